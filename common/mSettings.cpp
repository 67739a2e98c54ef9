#include "common/mSettings.h"

#include "common/NumberText.h"
#include "common/ProgramServices.h"
#include "common/cProfile.h"
#include "common/cRegistry.h"
#include "common/globals.h"
#include "common/mAppVersion.h"
#include "common/mCutOffSave.h"
#include "common/mPaths.h"
#include "common/mStoredPaths.h"
#include "platform/core/environment.h"
#include "platform/core/paths.h"
#include "platform/ui/screen.h"

#include <QStringList>
#include <QWidget>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

int CommandListShowLines = 0;
int FixedBorders = 0;
int FlatUserInterface = 0;
int ForegroundColor = 0;
int BackgroundColor = 0;
QString FontName;
int FontScript = 0;
int FontSize = 0;
int FontStyle = 0;
int UseDefaultLanguage = 0;
int ToolbarVisible = 0;
int AlwaysRestartTC = 0;

QString LanguageFileSetting;
QString LanguageFile;
int OverrideCommanderPath = 0;
QString RecentFilesSeparator;
int NumberOfRecentFiles = 0;
int ShowBkColor = 0;
int FullPathInTitleBar = 0;
int CloseOnEsc = 0;
int OneClickToRenameItem = 0;

double MainWindowTop = 0;
double MainWindowLeft = 0;
double MainWindowHeight = 0;
double MainWindowWidth = 0;
int MainWindowMaximized = 0;

namespace {

const QString kCommon = QStringLiteral("Common");
constexpr int kRoom = 4096;
const QString kDefaultPosition = QStringLiteral("19800,2400,47100,115000");
const QString kHostKeyPath = QStringLiteral("\\Software\\Ghisler\\Total Commander");

QString ProgramSection()
{
    return LinkedProgram ? LinkedProgram->ProgramSection() : QString();
}

QString ReadText(const QString& section, const QString& key, const QString& defaultValue)
{
    return ProgramProfile().ReadValue(section, key, defaultValue, SuiteSettingsFile, kRoom);
}

// A number setting; a value that is not a whole number gives the key's default.
int ReadNumber(const QString& section, const QString& key, int defaultValue)
{
    return WholeNumber(ReadText(section, key, QString::number(defaultValue))).value_or(defaultValue);
}

int Clamp(int value, int low, int high)
{
    return value < low ? low : (value > high ? high : value);
}

// One key of the suite settings file.
platform::Result<> WriteText(const QString& section, const QString& key, const QString& value)
{
    return ProgramProfile().WriteValue(section, key, value, SuiteSettingsFile);
}

platform::Result<> WriteNumber(const QString& section, const QString& key, int value)
{
    return WriteText(section, key, QString::number(value));
}

enum class WindowState { Normal, Minimised, Maximised };

// One state, as a window has at a time: minimised wins over the maximised
// state it will come back to.
WindowState StateOf(const QWidget* window)
{
    if (window->isMinimized())
        return WindowState::Minimised;
    if (window->isMaximized())
        return WindowState::Maximised;
    return WindowState::Normal;
}

// The whole twips as stored: the whole part with a "0" appended.
QString StoredTwips(double twips)
{
    return QString::number(static_cast<qint64>(std::trunc(twips))) + QLatin1Char('0');
}

const QString kMaximizedKey = QStringLiteral("MainWindowMaxmized"); // spelled so
const QString kPositionKey = QStringLiteral("MainWindowPosition");
const QString kToolbarVisibleKey = QStringLiteral("ToolbarVisible");

// The shared settings, each key named once. Numbers and texts are read into
// their globals by ReadCommonSettings and, where saved, written back by
// SaveCommonSettings in this order. The language file and the placement have
// rules of their own and sit in the order where they are written.
enum class Place { Program, Common };
enum class Use { ReadAndSave, Read, Save };
enum class Kind { Number, Text, LanguageFile, Placement };

struct SettingKey {
    SettingKey(Kind k, Place p, QString n, Use u) : kind(k), place(p), name(std::move(n)), use(u) {}
    Kind kind;
    Place place;
    QString name;
    Use use;
    int* number = nullptr;
    std::function<int()> numberDefault;
    int low = std::numeric_limits<int>::min();
    int high = std::numeric_limits<int>::max();
    QString* text = nullptr;
    std::function<QString()> textDefault;
    // AlwaysRestartTC: saved only where the program's mode keeps it.
    bool restartSetting = false;
    // OneClickToRenameItem: saved only by the programs that read it.
    bool treeEditorSetting = false;
};

std::function<int()> Fixed(int value)
{
    return [value] { return value; };
}

std::function<QString()> FixedText(const QString& value)
{
    return [value] { return value; };
}

SettingKey Number(Place place, const QString& name, Use use, int* value, std::function<int()> defaultValue,
                  int low = std::numeric_limits<int>::min(), int high = std::numeric_limits<int>::max())
{
    SettingKey key{Kind::Number, place, name, use};
    key.number = value;
    key.numberDefault = std::move(defaultValue);
    key.low = low;
    key.high = high;
    return key;
}

SettingKey Text(Place place, const QString& name, Use use, QString* value, std::function<QString()> defaultValue)
{
    SettingKey key{Kind::Text, place, name, use};
    key.text = value;
    key.textDefault = std::move(defaultValue);
    return key;
}

const std::vector<SettingKey>& SettingKeys()
{
    using platform::ui::systemColorValue;
    const auto marker = [] { return DataNotFoundString; };
    static const std::vector<SettingKey> keys = [&] {
        std::vector<SettingKey> k;
        k.push_back(Number(Place::Program, QStringLiteral("CommandListShowLines"), Use::Read, &CommandListShowLines, Fixed(0)));
        k.push_back(Number(Place::Program, QStringLiteral("FixedBorders"), Use::ReadAndSave, &FixedBorders, Fixed(1)));
        k.push_back(Number(Place::Program, QStringLiteral("FlatUserInterface"), Use::ReadAndSave, &FlatUserInterface, Fixed(1)));
        k.push_back(Number(Place::Program, QStringLiteral("ForegroundColor"), Use::ReadAndSave, &ForegroundColor,
                           [] { return systemColorValue(platform::ui::WindowText); }));
        k.push_back(Number(Place::Program, QStringLiteral("BackgroundColor"), Use::ReadAndSave, &BackgroundColor,
                           [] { return systemColorValue(platform::ui::Window); }));
        k.push_back(Text(Place::Program, QStringLiteral("FontName"), Use::ReadAndSave, &FontName,
                         FixedText(QStringLiteral("MS Sans Serif"))));
        k.push_back(Number(Place::Program, QStringLiteral("FontScript"), Use::ReadAndSave, &FontScript, Fixed(1)));
        k.push_back(Number(Place::Program, QStringLiteral("FontSize"), Use::ReadAndSave, &FontSize, Fixed(10)));
        k.push_back(Number(Place::Program, QStringLiteral("FontStyle"), Use::ReadAndSave, &FontStyle, Fixed(0)));
        k.push_back(Number(Place::Program, QStringLiteral("UseDefaultLanguage"), Use::ReadAndSave, &UseDefaultLanguage, Fixed(1)));
        // Absent stays absent: the marker is never written.
        SettingKey language = Text(Place::Common, QStringLiteral("LanguageFile"), Use::ReadAndSave, &LanguageFileSetting, marker);
        language.kind = Kind::LanguageFile;
        k.push_back(language);
        k.push_back(SettingKey{Kind::Placement, Place::Program, kPositionKey, Use::ReadAndSave});
        // Written with the placement.
        k.push_back(Number(Place::Program, kToolbarVisibleKey, Use::Read, &ToolbarVisible, Fixed(1)));
        k.push_back(Number(Place::Common, QStringLiteral("NumberOfRecentFiles"), Use::ReadAndSave, &NumberOfRecentFiles, Fixed(9), 2, 16));
        SettingKey restart = Number(Place::Program, QStringLiteral("AlwaysRestartTC"), Use::ReadAndSave, &AlwaysRestartTC, Fixed(0));
        restart.restartSetting = true;
        k.push_back(restart);
        k.push_back(Number(Place::Common, QStringLiteral("UnExpandPaths"), Use::ReadAndSave, &UnExpandPaths, Fixed(3), 0, 3));
        // Read by the programs' own settings readings.
        SettingKey oneClick = Number(Place::Common, QStringLiteral("OneClickToRenameItem"), Use::Save, &OneClickToRenameItem, Fixed(0));
        oneClick.treeEditorSetting = true;
        k.push_back(oneClick);
        k.push_back(Number(Place::Common, QStringLiteral("OverrideCommanderPath"), Use::Read, &OverrideCommanderPath, Fixed(1)));
        k.push_back(Text(Place::Common, QStringLiteral("UserDefinedWincmd"), Use::Read, &UserDefinedWincmd, marker));
        k.push_back(Text(Place::Common, QStringLiteral("RecentFilesSeparator"), Use::Read, &RecentFilesSeparator,
                         FixedText(QStringLiteral(" <> "))));
        k.push_back(Number(Place::Common, QStringLiteral("ShowBkColor"), Use::Read, &ShowBkColor, Fixed(0)));
        k.push_back(Number(Place::Common, QStringLiteral("FullPathInTitleBar"), Use::Read, &FullPathInTitleBar, Fixed(2)));
        k.push_back(Number(Place::Common, QStringLiteral("CloseOnEsc"), Use::Read, &CloseOnEsc, Fixed(0)));
        return k;
    }();
    return keys;
}

QString SectionOf(const SettingKey& key)
{
    return key.place == Place::Common ? kCommon : ProgramSection();
}

} // namespace

cProfile& CreateProfile(const QString& strProgramSection)
{
    // The suite settings file is read from here on and written by every
    // program: a save of it cut off is told of first.
    OfferCutOffSaveRestore(SuiteSettingsFile);
    Profile = std::make_unique<cProfile>(strProgramSection);
    return *Profile;
}

cProfile& ProgramProfile()
{
    if (!Profile)
        CreateProfile(ProgramSection());
    return *Profile;
}

void ReadCommonSettings()
{
    cProfile& profile = ProgramProfile();
    if (!FileExists(SuiteSettingsFile)) {
        // Leaves the new file with an empty [Common], at once, so that the
        // other programs of the suite find it too. Only a courtesy to them:
        // reading goes on with the defaults, and a file that cannot be
        // written is reported when the settings are saved.
        (void)profile.WriteValue(kCommon, QStringLiteral("test"), QStringLiteral("1"), SuiteSettingsFile);
        (void)profile.DeleteValue(kCommon, QStringLiteral("test"), SuiteSettingsFile);
        (void)profile.Flush();
    }

    for (const SettingKey& key : SettingKeys()) {
        if (key.use == Use::Save)
            continue;
        switch (key.kind) {
        case Kind::Number:
            *key.number = Clamp(ReadNumber(SectionOf(key), key.name, key.numberDefault()), key.low, key.high);
            break;
        case Kind::Text:
        case Kind::LanguageFile: {
            // Read with the marker as the default, not the key's default: the
            // read would lose a default's last blank.
            const QString value = ReadText(SectionOf(key), key.name, DataNotFoundString);
            *key.text = value.compare(DataNotFoundString, Qt::CaseInsensitive) == 0 ? key.textDefault() : value;
            break;
        }
        case Kind::Placement:
            ReadMainWindowPosition();
            break;
        }
    }

    CommanderPath = GetCommanderPath();
    CurrentCommanderPath = RemoveBackslash(CommanderPath);
    // Expanded once the host folder is known: a language file kept under it
    // is stored with "%Commander_Path%".
    LanguageFile = ExpandPath(LanguageFileSetting);
}

QString GetCommanderPath()
{
    cRegistry registry;
    QString environment = platform::environmentValue(QStringLiteral("Commander_Path")).value_or(QString());
    // A folder set outside Wine arrives in host form.
    if (environment.startsWith(QLatin1Char('/')))
        environment = platform::toWindowsPath(environment);
    const QString currentUser = ExpandPath(
        registry.ReadValue(QStringLiteral("HKEY_CURRENT_USER") + kHostKeyPath, QStringLiteral("InstallDir")).toString());
    const QString localMachine = ExpandPath(
        registry.ReadValue(QStringLiteral("HKEY_LOCAL_MACHINE") + kHostKeyPath, QStringLiteral("InstallDir")).toString());

    const QString key = QStringLiteral("TCInstallDir");
    auto found = [&](const QString& folder) {
        // Only remembered for the next search; the folder found is used all the same.
        (void)ProgramProfile().WriteValueIfChanged(kCommon, key, folder, SuiteSettingsFile);
        return AddBackslash(folder);
    };
    if (!environment.isEmpty())
        return found(environment);
    if (!IsDataNotFound(currentUser))
        return found(currentUser);
    if (!IsDataNotFound(localMachine))
        return found(localMachine);
    const QString last = ExpandPath(ReadText(kCommon, key, DataNotFoundString));
    if (!IsDataNotFound(last))
        return AddBackslash(last);
    return DataNotFoundString;
}

void ReadMainWindowPosition()
{
    const QString section = ProgramSection();
    MainWindowMaximized = ReadNumber(section, kMaximizedKey, 1);

    // Four pieces, each beginning with a number of 32-bit twips; anything
    // else would put the window nowhere or make it zero-sized, and could not
    // be written back, so it takes the default.
    auto pieces = [](const QString& text) {
        QList<double> numbers;
        const QStringList parts = text.split(QLatin1Char(','));
        if (parts.size() < 4)
            return numbers;
        for (int i = 0; i < 4; ++i) {
            const std::optional<double> n = StoredPositionTwips(parts.at(i));
            if (!n)
                return QList<double>();
            numbers << *n;
        }
        return numbers;
    };
    QList<double> numbers = pieces(ReadText(section, kPositionKey, kDefaultPosition));
    if (numbers.isEmpty())
        numbers = pieces(kDefaultPosition);
    MainWindowTop = numbers.at(0);
    MainWindowLeft = numbers.at(1);
    MainWindowHeight = numbers.at(2);
    MainWindowWidth = numbers.at(3);
}

platform::Result<> SaveCommonSettings()
{
    platform::FirstFailure write;
    for (const SettingKey& key : SettingKeys()) {
        if (key.use == Use::Read)
            continue;
        if (key.restartSetting && LinkedProgram && !LinkedProgram->KeepsAlwaysRestartTC())
            continue;
        // A program that never reads the key would overwrite the tree editors' choice.
        if (key.treeEditorSetting && LinkedProgram && !LinkedProgram->ReadsOneClickToRenameItem())
            continue;
        switch (key.kind) {
        case Kind::Number:
            write.keep(WriteNumber(SectionOf(key), key.name, *key.number));
            break;
        case Kind::Text:
            write.keep(WriteText(SectionOf(key), key.name, *key.text));
            break;
        case Kind::LanguageFile:
            // An unchanged language file goes back in the form it was read.
            if (ExpandPath(LanguageFileSetting).compare(LanguageFile, Qt::CaseInsensitive) != 0)
                LanguageFileSetting = LanguageFile;
            write.keep(WriteText(SectionOf(key), key.name, UnExpandPath(LanguageFileSetting)));
            break;
        case Kind::Placement:
            write.keep(SaveMainWindowPosition());
            break;
        }
    }
    return write.result();
}

platform::Result<> SaveMainWindowPosition()
{
    const QString section = ProgramSection();
    const QWidget* window = LinkedProgram ? LinkedProgram->MainWindow() : nullptr;
    const bool maximised = window ? StateOf(window) == WindowState::Maximised : MainWindowMaximized != 0;
    platform::FirstFailure write;
    if (maximised) {
        // The normal placement stays as stored.
        write.keep(WriteNumber(section, kMaximizedKey, MainWindowMaximized));
    } else {
        const QStringList numbers = {StoredTwips(MainWindowTop), StoredTwips(MainWindowLeft),
                                     StoredTwips(MainWindowHeight), StoredTwips(MainWindowWidth)};
        write.keep(WriteText(section, kPositionKey, numbers.join(QLatin1Char(','))));
        write.keep(WriteText(section, kMaximizedKey, QStringLiteral("0")));
    }
    write.keep(WriteNumber(section, kToolbarVisibleKey, ToolbarVisible));
    return write.result();
}

void SyncMainWindowPosition(bool blnApply)
{
    QWidget* window = LinkedProgram ? LinkedProgram->MainWindow() : nullptr;
    if (!window)
        return;
    if (blnApply) {
        platform::ui::setGeometryTwips(window, {MainWindowLeft, MainWindowTop, MainWindowWidth, MainWindowHeight});
        if (MainWindowMaximized == 1)
            window->setWindowState((window->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
        return;
    }
    const WindowState state = StateOf(window);
    if (state == WindowState::Normal) {
        const platform::ui::TwipsRect r = platform::ui::geometryTwips(window);
        MainWindowTop = std::trunc(r.top);
        MainWindowLeft = std::trunc(r.left);
        MainWindowHeight = std::trunc(r.height);
        MainWindowWidth = std::trunc(r.width);
    }
    MainWindowMaximized = state == WindowState::Maximised ? 1 : 0;
}

void SetMainWindowTitle(const QString& strPath, const QString& strTitle)
{
    QWidget* window = LinkedProgram ? LinkedProgram->MainWindow() : nullptr;
    if (!window)
        return;
    const QString title = strTitle.isEmpty() ? LinkedProgram->ProgramTitle() : strTitle;
    window->setWindowTitle(title + QLatin1Char(' ') + GetAppVersion() + QStringLiteral(" - ")
                           + FormatPathsForTitle(strPath, FullPathInTitleBar));
}

QString FormatPathsForTitle(const QString& strPaths, int lngMode)
{
    // An empty separator would split every path apart.
    if (RecentFilesSeparator.isEmpty() || !strPaths.contains(RecentFilesSeparator, Qt::CaseInsensitive))
        return ShortenPath(strPaths, lngMode);
    const QStringList pieces = strPaths.split(RecentFilesSeparator, Qt::KeepEmptyParts, Qt::CaseInsensitive);
    return ShortenPath(pieces.at(0), lngMode) + RecentFilesSeparator + ShortenPath(pieces.at(1), lngMode);
}

QString ShortenPath(const QString& strPath, int lngMode)
{
    if (lngMode == 0)
        return GetFileNameFromPath(strPath);
    if (lngMode != 2 || strPath.size() <= 80)
        return strPath;
    const QStringList p = strPath.split(QLatin1Char('\\'));
    const qsizetype n = p.size() - 1;
    const QString bs = QStringLiteral("\\");
    const QString cut = QStringLiteral("\\...\\");
    if (n == 0)
        return strPath;
    if (n == 1)
        return p[0] + bs + p[1].left(16) + QStringLiteral("......") + p[1].right(16);
    if (n == 2)
        return p[0] + bs + p[1].left(16) + cut + p[2].right(16);
    if (n <= 4)
        return p[0] + bs + p[1] + cut + p[n];
    return p[0] + bs + p[1] + cut + p[n - 1] + bs + p[n];
}
