/*
 * Loads the program's settings from the suite's settings file into global variables and writes
 * many of them back. Reading goes through ReadText, and numbers further through ReadNumber, so
 * that an absent or unusable number ends up as the default given at the call. Saving keeps going
 * after a failed write, flushes the profile at the end and returns the first failure met.
 * ReadProgramSettings has to run before SaveProgramSettings, because the save writes whatever the
 * globals hold at that moment.
 */
#include "drusk/mProgramSettings.h"

#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "drusk/mAssociation.h"

namespace drusk {

// The zeros and empty strings here are not the defaults; those stand in ReadProgramSettings. A
// save before the first read would write these zeros over the stored numbers.
int MenuTreeShowIcons = 0;
int MenuTreeShowLines = 0;
int ShowSaveMode = 0;
int CommandListFullRowSelect = 0;
QString SeparatorCaption;
int UseDefaultIcons = 0;
int IconsSize = 0;
int ShowInternalCommandIcon = 0;
int CommentForeColor = 0;
int CheckedCommandColor = 0;
int InactiveCommandColor = 0;
int CurrentMenuBackcolor = 0;
int CurrentMenuForecolor = 0;
int SeparatorLineForecolor = 0;
int ReadOtherTCincFile = 0;
QString OtherTCincFilePath;
int LoadLastFile = 0;
int AssociateFiles = 0;
int CommentsInGroup = 0;
int IndentSpaces = 0;
int AutoAppendHotkeys = 0;
int SplitPosition = 0;
int SplitPosition2 = 0;
QString ColumnHeadersPosition;
QString ColumnHeadersSize;
int SortOrder = 0;
int SortedColumn = 0;
QString NewFileTemplate;
int StatusBarVisible = 0;
int CmmandListVisible = 0;
int CategoryListVisible = 0;
int VerticalPanels = 0;
int SwapPanel = 0;
int SortedList = 0;
QString ModifiersSeparator;
QString MultiHotkeySeparator;

namespace {

const QString kDrusk = QStringLiteral("Drusk");
const QString kCommon = QStringLiteral("Common");
const QString kFennox = QStringLiteral("Fennox");
// The blank at the end is part of the key as it is passed on. Reading and saving share this
// constant, so a change here moves both to another key and leaves a stored template unread.
const QString kNewFileTemplateKey = QStringLiteral("NewFileTemplate ");
constexpr int kRoom = 4096;

// Red is the lowest byte and blue the highest, the order of a Windows COLORREF: Rgb(0, 128, 0) is
// 32768 and Rgb(0, 0, 160) is 10485760. Each part must lie in 0 to 255, or it spills into the
// next.
constexpr int Rgb(int red, int green, int blue)
{
    return red + 256 * green + 65536 * blue;
}

QString ReadText(const QString& section, const QString& key, const QString& defaultValue)
{
    return ProgramProfile().ReadValue(section, key, defaultValue, SuiteSettingsFile, kRoom);
}

// A value that is no 32-bit whole number gives the default, so that a bad
// key neither stops the reading nor leaves zeros for the next save to write.
int ReadNumber(const QString& key, int defaultValue, const QString& section = kDrusk)
{
    // The default goes in as text, so an absent key takes the same way through WholeNumber as a
    // stored value.
    return WholeNumber(ReadText(section, key, QString::number(defaultValue))).value_or(defaultValue);
}

// Cuts just the space character, so tabs stay. Text of blanks alone comes out empty, as the first
// loop runs to the end and the second then has nothing to do.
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

void ReadProgramSettings()
{
    ReadCommonSettings();

    MenuTreeShowIcons = ReadNumber(QStringLiteral("MenuTreeShowIcons"), 1);
    MenuTreeShowLines = ReadNumber(QStringLiteral("MenuTreeShowLines"), 1);
    ShowSaveMode = ReadNumber(QStringLiteral("ShowSaveMode"), 1);
    CommandListFullRowSelect = ReadNumber(QStringLiteral("CommandListFullRowSelect"), 1);
    SeparatorCaption = ReadText(kDrusk, QStringLiteral("SeparatorCaption"), QString(32, QLatin1Char('-')));
    UseDefaultIcons = ReadNumber(QStringLiteral("UseDefaultIcons"), 1);
    IconsSize = ReadNumber(QStringLiteral("IconsSize"), 16);
    ShowInternalCommandIcon = ReadNumber(QStringLiteral("ShowInternalCommandIcon"), 1);
    CommentForeColor = ReadNumber(QStringLiteral("CommentForeColor"), Rgb(0, 128, 0));
    CheckedCommandColor = ReadNumber(QStringLiteral("CheckedCommandColor"), Rgb(0, 0, 160));
    InactiveCommandColor = ReadNumber(QStringLiteral("InactiveCommandColor"), Rgb(192, 192, 192));
    CurrentMenuBackcolor = ReadNumber(QStringLiteral("CurrentMenuBackcolor"), Rgb(0, 0, 160));
    CurrentMenuForecolor = ReadNumber(QStringLiteral("CurrentMenuForecolor"), Rgb(0, 255, 255));
    SeparatorLineForecolor = ReadNumber(QStringLiteral("SeparatorLineForecolor"), Rgb(255, 0, 0));
    ReadOtherTCincFile = ReadNumber(QStringLiteral("ReadOtherTCincFile"), 0);
    // An absent key yields the marker and not an empty path, which keeps "never set" apart from
    // "set to nothing" until the save.
    OtherTCincFilePath = ExpandPath(ReadText(kDrusk, QStringLiteral("OtherTCincFilePath"), DataNotFoundString));
    LoadLastFile = ReadNumber(QStringLiteral("LoadLastFile"), 0);
    AssociateFiles = ReadNumber(QStringLiteral("AssociateFiles"), 1);
    // A registration that cannot be written costs only the file association;
    // reading the settings goes on without a word.
    (void)RegisterMnuAssociation(false);
    // From here on the settings are read after the registration call, which therefore runs while
    // they still hold their former values.
    CommentsInGroup = ReadNumber(QStringLiteral("CommentsInGroup"), 1);
    IndentSpaces = ReadNumber(QStringLiteral("IndentSpaces"), 4);
    // This key lies in the Common section, unlike the other numbers read here, and the save below
    // has no line of its own for it.
    OneClickToRenameItem = ReadNumber(QStringLiteral("OneClickToRenameItem"), 0, kCommon);
    AutoAppendHotkeys = ReadNumber(QStringLiteral("AutoAppendHotkeys"), 7);
    // The lower bound is the width of one pixel, so a stored 0 or negative number cannot give a
    // pane without width. Both values are in twips, as the bound is.
    SplitPosition = qMax(ReadNumber(QStringLiteral("SplitPosition"), 4000), TwipsPerPixelX);
    SplitPosition2 = qMax(ReadNumber(QStringLiteral("SplitPosition2"), 4000), TwipsPerPixelX);
    ColumnHeadersPosition = ReadText(kDrusk, QStringLiteral("ColumnHeadersPosition"), QStringLiteral("1,2,3"));
    ColumnHeadersSize = ReadText(kDrusk, QStringLiteral("ColumnHeadersSize"), QStringLiteral("5400,4500,1400"));
    SortOrder = ReadNumber(QStringLiteral("SortOrder"), 0);
    SortedColumn = ReadNumber(QStringLiteral("SortedColumn"), 3);
    NewFileTemplate = ReadText(kDrusk, kNewFileTemplateKey,
                               QStringLiteral("&Files |&Mark |&Commands |&Net |Sho&w |STARTMENU |HELP_BREAK |&Help"));
    StatusBarVisible = ReadNumber(QStringLiteral("StatusBarVisible"), 1);
    CmmandListVisible = ReadNumber(QStringLiteral("CmmandListVisible"), 1);
    CategoryListVisible = ReadNumber(QStringLiteral("CategoryListVisible"), 1);
    VerticalPanels = ReadNumber(QStringLiteral("VerticalPanels"), 0);
    SwapPanel = ReadNumber(QStringLiteral("SwapPanel"), 0);
    SortedList = ReadNumber(QStringLiteral("SortedList"), 0);

    // Only an absent key gives the default; an empty value joins the words directly.
    ModifiersSeparator = ReadText(kFennox, QStringLiteral("ModifiersSeparator"), DataNotFoundString);
    // Any other value is kept just as it was read, blanks included, whereas the joiner below is
    // trimmed and then padded.
    if (ModifiersSeparator.compare(DataNotFoundString, Qt::CaseInsensitive) == 0)
        ModifiersSeparator = QStringLiteral(" + ");
    QString joiner = TrimBlanks(ReadText(kFennox, QStringLiteral("MultiHotkeySeparator"), QStringLiteral("=")));
    if (joiner.isEmpty())
        joiner = QStringLiteral("=");
    // The joiner ends up with exactly one blank on each side: a stored ";" gives " ; ", and a
    // value of blanks alone gives " = ".
    MultiHotkeySeparator = QLatin1Char(' ') + joiner + QLatin1Char(' ');
}

platform::Result<> SaveProgramSettings()
{
    // A failure here does not stop the program's own settings from being written; it is only
    // remembered as the result. The split positions, column layout, sort order, panel switches and
    // both separators of the Fennox section are read above but have no line below, so a new
    // setting needs one in each function to last.
    platform::Result<> result = SaveCommonSettings();
    const auto text = [&result](const QString& key, const QString& value) {
        platform::Result<> r = ProgramProfile().WriteValue(kDrusk, key, value, SuiteSettingsFile);
        // Only the first failure is kept: once result holds an error, later ones are dropped, but
        // their keys are still tried. The numbers pass through this lambda too, so their failures
        // count alike.
        if (!r && result)
            result = r;
    };
    const auto number = [&text](const QString& key, int value) { text(key, QString::number(value)); };

    number(QStringLiteral("CommandListShowLines"), CommandListShowLines);
    number(QStringLiteral("CommandListFullRowSelect"), CommandListFullRowSelect);
    number(QStringLiteral("MenuTreeShowIcons"), MenuTreeShowIcons);
    number(QStringLiteral("MenuTreeShowLines"), MenuTreeShowLines);
    number(QStringLiteral("ShowSaveMode"), ShowSaveMode);
    number(QStringLiteral("ShowInternalCommandIcon"), ShowInternalCommandIcon);
    text(QStringLiteral("SeparatorCaption"), SeparatorCaption);
    number(QStringLiteral("UseDefaultIcons"), UseDefaultIcons);
    number(QStringLiteral("IconsSize"), IconsSize);
    number(QStringLiteral("CommentForeColor"), CommentForeColor);
    number(QStringLiteral("CheckedCommandColor"), CheckedCommandColor);
    number(QStringLiteral("InactiveCommandColor"), InactiveCommandColor);
    number(QStringLiteral("CurrentMenuBackcolor"), CurrentMenuBackcolor);
    number(QStringLiteral("CurrentMenuForecolor"), CurrentMenuForecolor);
    number(QStringLiteral("SeparatorLineForecolor"), SeparatorLineForecolor);
    number(QStringLiteral("ReadOtherTCincFile"), ReadOtherTCincFile);
    // The marker of an absent path is never written (cProfile skips it).
    text(QStringLiteral("OtherTCincFilePath"), UnExpandPath(OtherTCincFilePath));
    number(QStringLiteral("LoadLastFile"), LoadLastFile);
    number(QStringLiteral("AssociateFiles"), AssociateFiles);
    number(QStringLiteral("CommentsInGroup"), CommentsInGroup);
    number(QStringLiteral("IndentSpaces"), IndentSpaces);
    text(kNewFileTemplateKey, NewFileTemplate);
    number(QStringLiteral("AutoAppendHotkeys"), AutoAppendHotkeys);

    // The flush runs even after a failed write, so that the values that were accepted still get
    // their chance to reach the file. Its own error is returned only when nothing failed before
    // it.
    platform::Result<> flushed = ProgramProfile().Flush();
    if (!flushed && result)
        result = flushed;
    return result;
}

} // namespace drusk
