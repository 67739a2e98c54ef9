#include "common/mSettings.h"

#include "common/NumberText.h"
#include "common/ProgramServices.h"
#include "common/cProfile.h"
#include "common/cRegistry.h"
#include "common/globals.h"
#include "common/mCommonSubs.h"
#include "platform/core/environment.h"
#include "platform/core/paths.h"
#include "platform/ui/screen.h"

#include <QStringList>
#include <QWidget>

#include <cmath>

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

} // namespace

cProfile& CreateProfile(const QString& strProgramSection)
{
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

    const QString section = ProgramSection();
    CommandListShowLines = ReadNumber(section, QStringLiteral("CommandListShowLines"), 0);
    FixedBorders = ReadNumber(section, QStringLiteral("FixedBorders"), 1);
    FlatUserInterface = ReadNumber(section, QStringLiteral("FlatUserInterface"), 1);
    ForegroundColor = ReadNumber(section, QStringLiteral("ForegroundColor"),
                                 platform::ui::systemColorValue(platform::ui::WindowText));
    BackgroundColor = ReadNumber(section, QStringLiteral("BackgroundColor"),
                                 platform::ui::systemColorValue(platform::ui::Window));
    FontName = ReadText(section, QStringLiteral("FontName"), QStringLiteral("MS Sans Serif"));
    FontScript = ReadNumber(section, QStringLiteral("FontScript"), 1);
    FontSize = ReadNumber(section, QStringLiteral("FontSize"), 10);
    FontStyle = ReadNumber(section, QStringLiteral("FontStyle"), 0);
    UseDefaultLanguage = ReadNumber(section, QStringLiteral("UseDefaultLanguage"), 1);

    LanguageFileSetting = ReadText(kCommon, QStringLiteral("LanguageFile"), DataNotFoundString);

    ReadMainWindowPosition();

    ToolbarVisible = ReadNumber(section, QStringLiteral("ToolbarVisible"), 1);
    AlwaysRestartTC = ReadNumber(section, QStringLiteral("AlwaysRestartTC"), 0);

    CommanderPath = GetCommanderPath();
    CurrentCommanderPath = RemoveBackslash(CommanderPath);
    // Expanded once the host folder is known: a language file kept under it
    // is stored with "%Commander_Path%".
    LanguageFile = ExpandPath(LanguageFileSetting);

    OverrideCommanderPath = ReadNumber(kCommon, QStringLiteral("OverrideCommanderPath"), 1);
    UserDefinedWincmd = ReadText(kCommon, QStringLiteral("UserDefinedWincmd"), DataNotFoundString);
    // Not as the read's default: that would lose its last blank.
    RecentFilesSeparator = ReadText(kCommon, QStringLiteral("RecentFilesSeparator"), DataNotFoundString);
    if (IsDataNotFound(RecentFilesSeparator))
        RecentFilesSeparator = QStringLiteral(" <> ");
    NumberOfRecentFiles = Clamp(ReadNumber(kCommon, QStringLiteral("NumberOfRecentFiles"), 9), 2, 16);
    ShowBkColor = ReadNumber(kCommon, QStringLiteral("ShowBkColor"), 0);
    UnExpandPaths = Clamp(ReadNumber(kCommon, QStringLiteral("UnExpandPaths"), 3), 0, 3);
    FullPathInTitleBar = ReadNumber(kCommon, QStringLiteral("FullPathInTitleBar"), 2);
    CloseOnEsc = ReadNumber(kCommon, QStringLiteral("CloseOnEsc"), 0);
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
        (void)ProgramProfile().WriteValue(kCommon, key, folder, SuiteSettingsFile);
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
    MainWindowMaximized = ReadNumber(section, QStringLiteral("MainWindowMaxmized"), 1);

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
    QList<double> numbers = pieces(ReadText(section, QStringLiteral("MainWindowPosition"), kDefaultPosition));
    if (numbers.isEmpty())
        numbers = pieces(kDefaultPosition);
    MainWindowTop = numbers.at(0);
    MainWindowLeft = numbers.at(1);
    MainWindowHeight = numbers.at(2);
    MainWindowWidth = numbers.at(3);
}

platform::Result<> SaveCommonSettings()
{
    const QString section = ProgramSection();
    platform::FirstFailure write;
    write.keep(WriteNumber(section, QStringLiteral("FixedBorders"), FixedBorders));
    write.keep(WriteNumber(section, QStringLiteral("FlatUserInterface"), FlatUserInterface));
    write.keep(WriteNumber(section, QStringLiteral("ForegroundColor"), ForegroundColor));
    write.keep(WriteNumber(section, QStringLiteral("BackgroundColor"), BackgroundColor));
    write.keep(WriteText(section, QStringLiteral("FontName"), FontName));
    write.keep(WriteNumber(section, QStringLiteral("FontScript"), FontScript));
    write.keep(WriteNumber(section, QStringLiteral("FontSize"), FontSize));
    write.keep(WriteNumber(section, QStringLiteral("FontStyle"), FontStyle));
    write.keep(WriteNumber(section, QStringLiteral("UseDefaultLanguage"), UseDefaultLanguage));

    // An unchanged language file goes back in the form it was read; an
    // absent one stays absent (the marker is never written).
    if (ExpandPath(LanguageFileSetting).compare(LanguageFile, Qt::CaseInsensitive) != 0)
        LanguageFileSetting = LanguageFile;
    write.keep(WriteText(kCommon, QStringLiteral("LanguageFile"), UnExpandPath(LanguageFileSetting)));

    write.keep(SaveMainWindowPosition());
    write.keep(WriteNumber(kCommon, QStringLiteral("NumberOfRecentFiles"), NumberOfRecentFiles));
    // Qorrin's directory-menu mode has no host restart of its own.
    if (section.compare(QStringLiteral("Pashko"), Qt::CaseInsensitive) != 0)
        write.keep(WriteNumber(section, QStringLiteral("AlwaysRestartTC"), AlwaysRestartTC));
    write.keep(WriteNumber(kCommon, QStringLiteral("UnExpandPaths"), UnExpandPaths));
    write.keep(WriteNumber(kCommon, QStringLiteral("OneClickToRenameItem"), OneClickToRenameItem));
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
        write.keep(WriteNumber(section, QStringLiteral("MainWindowMaxmized"), MainWindowMaximized));
    } else {
        const QStringList numbers = {StoredTwips(MainWindowTop), StoredTwips(MainWindowLeft),
                                     StoredTwips(MainWindowHeight), StoredTwips(MainWindowWidth)};
        write.keep(WriteText(section, QStringLiteral("MainWindowPosition"), numbers.join(QLatin1Char(','))));
        write.keep(WriteText(section, QStringLiteral("MainWindowMaxmized"), QStringLiteral("0")));
    }
    write.keep(WriteNumber(section, QStringLiteral("ToolbarVisible"), ToolbarVisible));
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
