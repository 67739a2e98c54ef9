/*
 * Loads Tamrel's options from the suite settings file into namespace-level variables, writes a
 * subset of them back, and derives a few names from host files and the screen. Reads pass through
 * ReadText and ReadNumber, writes through two lambdas in SaveProgramSettings. ReadProgramSettings
 * has to run before a save, and before LocateProgramWcxFtpIni, which falls back on the
 * UserDefinedWcxftp loaded here. The screen is measured through a replaceable source, so the
 * section name can be worked out for any metrics.
 */
#include "tamrel/mProgramSettings.h"

#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "platform/ui/screen.h"

namespace tamrel {

// The defaults exist only in the calls of ReadProgramSettings, so a save before the first reading
// would store these zeros, which means black for the colours.
int DescriptionForeColor = 0;
int DescriptionBackColor = 0;
int WincmdActiveKeyColor = 0;
int WcxftpActiveKeyColor = 0;
int InactiveKeyColor = 0;
int CategoryTreeLines = 0;
int AutoSelectNextKey = 0;
int AutoExpandTree = 0;
int ValueAligned = 0;
int ShowDefaultValue = 0;
int ShowTotalCommanderVersion = 0;
int DescriptionPanelHeight = 0;
int SplitPosition = 0;
int DescriptionVisible = 0;
int StatusBarVisible = 0;
int AdvancedKeysMode = 0;
int FavoritesOrganizeVisible = 0;
int CommandListFullRowSelect = 0;
int DescriptionTabWidth = 0;
QString DescriptionFontName;
int DescriptionFontScript = 0;
int DescriptionFontSize = 0;
int DescriptionFontStyle = 0;
QString ColumnHeadersSize;
QString ColumnHeadersPosition;
int SortedColumn = 0;
int SortOrder = 0;
int BranchView = 0;
int ReadOnlyListedKeys = 0;
int AutoShowBrowseValueDialog = 0;
int RememberLastKey = 0;
int ShowKeyTitle = 0;
QString FavoriteSeparator;
int UseDefaultIcons = 0;

QString CommentString;
int CommentStringLength = 0;
QString ResolutionSectionName;

namespace {

const QString kTamrel = QStringLiteral("Tamrel");
const QString kCommon = QStringLiteral("Common");
constexpr int kRoom = 4096;

// Red is the low byte: Rgb(255, 0, 0) is 255, Rgb(0, 0, 255) is 16711680 and Rgb(128, 128, 128) is
// 8421504. A part above 255 would carry into the next colour.
constexpr int Rgb(int red, int green, int blue)
{
    return red + 256 * green + 65536 * blue;
}

// A function-local static is built at the first call, so the source can be used whatever the order
// in which static objects are initialised.
std::function<ScreenMetrics()>& MetricsSource()
{
    static std::function<ScreenMetrics()> source;
    return source;
}

ScreenMetrics RealScreen()
{
    const QSize size = platform::ui::screenSizePixels();
    return {platform::ui::logicalDpiX(), size.width(), size.height()};
}

QString ReadText(const QString& section, const QString& key, const QString& defaultValue)
{
    return ProgramProfile().ReadValue(section, key, defaultValue, SuiteSettingsFile, kRoom);
}

// A value that is no 32-bit whole number (an empty one too) gives the
// default, so that a bad key neither stops the reading nor leaves a zero for
// the next save to write.
int ReadNumber(const QString& key, int defaultValue)
{
    return WholeNumber(ReadText(kTamrel, key, QString::number(defaultValue))).value_or(defaultValue);
}

// Removes spaces only; tabs stay, unlike with QString::trimmed. For "  ; " begin stops at 2 and
// end at 3, which leaves ";". In a text of spaces begin reaches end, the second loop does not run
// and the result is empty.
QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

std::function<ScreenMetrics()> SetScreenMetricsSource(std::function<ScreenMetrics()> source)
{
    // A moved-from std::function has an unspecified state, so the assignment that follows is
    // needed even when the new source is empty.
    std::function<ScreenMetrics()> previous = std::move(MetricsSource());
    MetricsSource() = std::move(source);
    return previous;
}

void ReadCommentString()
{
    CommentString = TrimBlanks(ReadText(kTamrel, QStringLiteral("CommentString"), QStringLiteral(",")));
    // The default given to ReadText does not help when the key holds only spaces, so the trimmed
    // text is tested again. CommentStringLength is taken afterwards and is thus at least 1.
    if (CommentString.isEmpty())
        CommentString = QStringLiteral(",");
    CommentStringLength = int(CommentString.size());
}

void ReadProgramSettings()
{
    // Common's settings come first because ForegroundColor and BackgroundColor serve as defaults
    // for the two description colours below.
    ReadCommonSettings();
    ReadCommentString();

    DescriptionForeColor = ReadNumber(QStringLiteral("DescriptionForeColor"), ForegroundColor);
    DescriptionBackColor = ReadNumber(QStringLiteral("DescriptionBackColor"), BackgroundColor);
    WincmdActiveKeyColor = ReadNumber(QStringLiteral("WincmdActiveKeyColor"), Rgb(0, 0, 255));
    WcxftpActiveKeyColor = ReadNumber(QStringLiteral("WcxftpActiveKeyColor"), Rgb(255, 0, 0));
    InactiveKeyColor = ReadNumber(QStringLiteral("InactiveKeyColor"), Rgb(128, 128, 128));
    CategoryTreeLines = ReadNumber(QStringLiteral("CategoryTreeLines"), 1);
    AutoSelectNextKey = ReadNumber(QStringLiteral("AutoSelectNextKey"), 0);
    AutoExpandTree = ReadNumber(QStringLiteral("AutoExpandTree"), 0);
    ValueAligned = ReadNumber(QStringLiteral("ValueAligned"), 1);
    ShowDefaultValue = ReadNumber(QStringLiteral("ShowDefaultValue"), 0);
    ShowTotalCommanderVersion = ReadNumber(QStringLiteral("ShowTotalCommanderVersion"), 1);
    // The marker default keeps an absent key distinct from an empty one; LocateWcxFtpIni passes
    // over both.
    UserDefinedWcxftp = ReadText(kCommon, QStringLiteral("UserDefinedWcxftp"), DataNotFoundString);
    DescriptionPanelHeight = ReadNumber(QStringLiteral("DescriptionPanelHeight"), 4000);
    SplitPosition = ReadNumber(QStringLiteral("SplitPosition"), 4000);
    DescriptionVisible = ReadNumber(QStringLiteral("DescriptionVisible"), 1);
    StatusBarVisible = ReadNumber(QStringLiteral("StatusBarVisible"), 1);
    AdvancedKeysMode = ReadNumber(QStringLiteral("AdvancedKeysMode"), 0);
    FavoritesOrganizeVisible = ReadNumber(QStringLiteral("FavoritesOrganizeVisible"), 0);
    CommandListFullRowSelect = ReadNumber(QStringLiteral("CommandListFullRowSelect"), 1);
    DescriptionTabWidth = ReadNumber(QStringLiteral("DescriptionTabWidth"), 4);
    DescriptionFontName = ReadText(kTamrel, QStringLiteral("DescriptionFontName"), QStringLiteral("MS Sans Serif"));
    DescriptionFontScript = ReadNumber(QStringLiteral("DescriptionFontScript"), 1);
    DescriptionFontSize = ReadNumber(QStringLiteral("DescriptionFontSize"), 10);
    DescriptionFontStyle = ReadNumber(QStringLiteral("DescriptionFontStyle"), 0);
    ColumnHeadersSize = ReadText(kTamrel, QStringLiteral("ColumnHeadersSize"), QStringLiteral("4000,1400"));
    ColumnHeadersPosition = ReadText(kTamrel, QStringLiteral("ColumnHeadersPosition"), QStringLiteral("1,2"));
    SortedColumn = ReadNumber(QStringLiteral("SortedColumn"), 1);
    SortOrder = ReadNumber(QStringLiteral("SortOrder"), 0);
    BranchView = ReadNumber(QStringLiteral("BranchView"), 0);
    ReadOnlyListedKeys = ReadNumber(QStringLiteral("ReadOnlyListedKeys"), 0);
    AutoShowBrowseValueDialog = ReadNumber(QStringLiteral("AutoShowBrowseValueDialog"), 0);
    RememberLastKey = ReadNumber(QStringLiteral("RememberLastKey"), 1);
    ShowKeyTitle = ReadNumber(QStringLiteral("ShowKeyTitle"), 1);
    FavoriteSeparator = ReadText(kTamrel, QStringLiteral("FavoriteSeparator"), QStringLiteral("<>"));
    UseDefaultIcons = ReadNumber(QStringLiteral("UseDefaultIcons"), 1);

    // Limits are applied once the raw values are in: a tab width of 0 becomes 2 and one of 100
    // becomes 32.
    DescriptionTabWidth = qBound(2, DescriptionTabWidth, 32);
    // With 15 twips per pixel, 14 becomes 0 and 15 stays; negative positions become 0 too.
    if (SplitPosition < TwipsPerPixelX)
        SplitPosition = 0;
    // With 15 twips per pixel the floor is 285, so a stored 100 is raised and the default 4000 is
    // kept.
    DescriptionPanelHeight = qMax(DescriptionPanelHeight, 19 * TwipsPerPixelY);
}

platform::Result<> SaveProgramSettings()
{
    platform::FirstFailure outcome;
    outcome.keep(SaveCommonSettings());
    // Each result goes into outcome and nothing returns early, so one failed key does not keep the
    // later ones from being written.
    const auto text = [&outcome](const QString& key, const QString& value) {
        outcome.keep(ProgramProfile().WriteValue(kTamrel, key, value, SuiteSettingsFile));
    };
    const auto number = [&text](const QString& key, int value) { text(key, QString::number(value)); };

    number(QStringLiteral("CommandListShowLines"), CommandListShowLines);
    number(QStringLiteral("CommandListFullRowSelect"), CommandListFullRowSelect);
    number(QStringLiteral("DescriptionForeColor"), DescriptionForeColor);
    number(QStringLiteral("DescriptionBackColor"), DescriptionBackColor);
    number(QStringLiteral("WincmdActiveKeyColor"), WincmdActiveKeyColor);
    number(QStringLiteral("WcxftpActiveKeyColor"), WcxftpActiveKeyColor);
    number(QStringLiteral("InactiveKeyColor"), InactiveKeyColor);
    number(QStringLiteral("AutoSelectNextKey"), AutoSelectNextKey);
    number(QStringLiteral("AutoExpandTree"), AutoExpandTree);
    number(QStringLiteral("DescriptionTabWidth"), DescriptionTabWidth);
    number(QStringLiteral("CategoryTreeLines"), CategoryTreeLines);
    number(QStringLiteral("ValueAligned"), ValueAligned);
    number(QStringLiteral("ShowDefaultValue"), ShowDefaultValue);
    number(QStringLiteral("ShowTotalCommanderVersion"), ShowTotalCommanderVersion);
    text(QStringLiteral("DescriptionFontName"), DescriptionFontName);
    number(QStringLiteral("DescriptionFontScript"), DescriptionFontScript);
    number(QStringLiteral("DescriptionFontSize"), DescriptionFontSize);
    number(QStringLiteral("DescriptionFontStyle"), DescriptionFontStyle);
    number(QStringLiteral("ReadOnlyListedKeys"), ReadOnlyListedKeys);
    number(QStringLiteral("UseDefaultIcons"), UseDefaultIcons);

    // The flush is attempted even after a failed write, so that the keys that did succeed still
    // reach the disk.
    outcome.keep(ProgramProfile().Flush());
    return outcome.result();
}

QString GetResolutionSectionName(const QString& strIniFile)
{
    const ScreenMetrics screen = MetricsSource() ? MetricsSource()() : RealScreen();
    const QString specific = ProgramProfile().ReadValue(QStringLiteral("Configuration"),
                                                        QStringLiteral("ResolutionSpecific"), DataNotFoundString,
                                                        strIniFile, kRoom);
    // Only "0" selects the shared section. An absent key yields the marker and, like any other
    // value, leads to a per-resolution name.
    if (specific.trimmed() == QStringLiteral("0"))
        return QStringLiteral("AllResolutions");
    // Tested after the shared section, which needs no measurements and is therefore returned even
    // when the screen gives none.
    if (screen.width <= 0 || screen.height <= 0 || screen.pixelsPerInchX <= 0)
        return DataNotFoundString;
    // A 1920 by 1080 screen at 120 pixels per inch gives "1920x1080 (10x20)"; at exactly 108 the
    // suffix is still " (8x16)".
    return QStringLiteral("%1x%2").arg(screen.width).arg(screen.height) +
           (screen.pixelsPerInchX > 108 ? QStringLiteral(" (10x20)") : QStringLiteral(" (8x16)"));
}

// Cuts at the first "=", so "a=b=c" gives "a" and "=b" gives an empty name. Blanks and a comment
// prefix stay in the result.
QString KeyNameOfRow(const QString& strRowText)
{
    const qsizetype equals = strRowText.indexOf(QLatin1Char('='));
    return equals < 0 ? strRowText : strRowText.left(equals);
}

// The assignment matters because LocateWcxFtpIni sets WcxftpIni itself only for a registry value;
// the other sources are merely returned. The call can show a message and a file dialog, and an
// empty result replaces the earlier path.
QString LocateProgramWcxFtpIni()
{
    // Filter 2 of the common dialog's table: "Wcx_ftp.ini (*.ini)".
    WcxftpIni = LocateWcxFtpIni(StandbyWcxftpName, 2);
    return WcxftpIni;
}

} // namespace tamrel
