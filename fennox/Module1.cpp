/*
 * Holds the Fennox section's settings as namespace-level variables and moves them between those
 * variables and the suite settings file. Reading goes through ReadText and ReadNumber, saving
 * through the two Write overloads, so section and file name are fixed in one place.
 * ReadProgramSettings fills the variables after the common settings; SaveProgramSettings and
 * SaveViewState each write a different share of them back as they stand at that moment. The
 * remaining functions check a host settings file and turn a stored number into a colour.
 */
#include "fennox/Module1.h"

#include "catalogue/HotkeySettings.h"
#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "common/mSettingsFileCheck.h"
#include "platform/core/fileio.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace fennox {

// These starting values are not the settings' defaults: SortedColumn is 0 here, outside its range
// of 1 to 6, and becomes 4 only when a reading finds no usable value. Code that uses these
// variables therefore has to run after ReadProgramSettings.
QString ColumnHeadersPosition;
QString ColumnHeadersSize;
int CommandListFullRowSelect = 0;
int CommentForeColor = 0;
int CommandWithHotkeyColor = 0;
int CommandWithoutHotkeyColor = 0;
int UseContextMenuKey = 0;
int SortedList = 0;
int SortOrder = 0;
int SortedColumn = 0;
int ReverseOrderHotkey = 0;
QString MultiHotkeySeparator;
QString UndefinedHotkey;
int AlwaysExport = 0;
int AlwaysRemindMe = 0;
int ShowSaveMode = 0;
int CategoryListVisible = 0;
int SplitPosition2 = 0;
QString ExportToMainMenuOptions;
int AutoSelectNextCommand = 0;
int UseAltKeyOldBehavior = 0;
QString ModifiersKeySequence;
QString ModifiersSeparator;
int UseDefaultIcons = 0;
int ShowInternalCommandIcon = 0;

// Run-time state: neither the reading nor the saving functions here touch these three flags.
bool Utf8Flag = false;
bool FileHadBom = false;
bool ListRefreshNeeded = false;

namespace {

constexpr int kRoom = 4096;

QString ReadText(const QString& key, const QString& defaultValue)
{
    return ProgramProfile().ReadValue(ProgramSectionName, key, defaultValue, SuiteSettingsFile, kRoom);
}

// An empty or non-numeric value gives the key's default.
int ReadNumber(const QString& key, int defaultValue)
{
    // The default travels as text through the same parse as a stored value. With default 3000, an
    // absent key comes back as "3000" and parses to 3000, while a stored "abc" fails to parse and
    // value_or supplies 3000.
    return WholeNumber(ReadText(key, QString::number(defaultValue))).value_or(defaultValue);
}

platform::Result<> Write(const QString& key, const QString& value)
{
    return ProgramProfile().WriteValue(ProgramSectionName, key, value, SuiteSettingsFile);
}

// Stores plain decimal digits, the form ReadNumber parses back.
platform::Result<> Write(const QString& key, int value)
{
    return Write(key, QString::number(value));
}

} // namespace

void ReadProgramSettings()
{
    ReadProgramSettings(false);
}

void ReadProgramSettings(bool blnKeepViewState)
{
    // ToolbarVisible belongs to the common settings, so ReadCommonSettings may replace it; the
    // shown state is put aside first and restored afterwards.
    const int keptToolbar = ToolbarVisible;
    ReadCommonSettings();
    if (blnKeepViewState)
        ToolbarVisible = keptToolbar;

    ColumnHeadersPosition = ReadText(QStringLiteral("ColumnHeadersPosition"), QStringLiteral("1,2,3,4,5,6"));
    // Six widths, one for each column; at 15 twips per pixel the first, 3000, is 200 pixels.
    ColumnHeadersSize = ReadText(QStringLiteral("ColumnHeadersSize"), QStringLiteral("3000,2000,794,1649,1574,1065"));
    CommandListFullRowSelect = ReadNumber(QStringLiteral("CommandListFullRowSelect"), 1);
    // The colour defaults break down by red + 256 green + 65536 blue: 32768 is 128 * 256, a mid
    // green; 12582912 is 192 * 65536, a blue; 12632256 has 192 in all three parts, a light grey.
    CommentForeColor = ReadNumber(QStringLiteral("CommentForeColor"), 32768);
    CommandWithHotkeyColor = ReadNumber(QStringLiteral("CommandWithHotkeyColor"), 12582912);
    CommandWithoutHotkeyColor = ReadNumber(QStringLiteral("CommandWithoutHotkeyColor"), 12632256);
    UseContextMenuKey = ReadNumber(QStringLiteral("UseContextMenuKey"), 0);
    // Only the sorting and, further down, the category list are skipped when the view state is
    // kept. Column positions, widths and the splitter are read again in both modes.
    if (!blnKeepViewState) {
        SortedList = ReadNumber(QStringLiteral("SortedList"), 0);
        SortOrder = ReadNumber(QStringLiteral("SortOrder"), 0);
        SortedColumn = ReadNumber(QStringLiteral("SortedColumn"), 4);
    }
    ReverseOrderHotkey = ReadNumber(QStringLiteral("ReverseOrderHotkey"), 0);
    MultiHotkeySeparator = PaddedMultiHotkeySeparator(ReadText(QStringLiteral("MultiHotkeySeparator"), QStringLiteral("=")));
    UndefinedHotkey = UndefinedHotkeyFromSetting(ReadText(QStringLiteral("UndefinedHotkey"), QStringLiteral("---")));
    AlwaysExport = ReadNumber(QStringLiteral("AlwaysExport"), 0);
    AlwaysRemindMe = ReadNumber(QStringLiteral("AlwaysRemindMe"), 1);
    ShowSaveMode = ReadNumber(QStringLiteral("ShowSaveMode"), 1);
    if (!blnKeepViewState)
        CategoryListVisible = ReadNumber(QStringLiteral("CategoryListVisible"), 1);
    SplitPosition2 = ReadNumber(QStringLiteral("SplitPosition2"), 3000);
    // Falls back on 15 twips, one pixel at 96 dots per inch (1440 / 96), when no positive screen
    // value is set. The splitter is then held to at least that: a stored 0 or -200 becomes 15.
    const int onePixel = TwipsPerPixelX > 0 ? TwipsPerPixelX : 15;
    if (SplitPosition2 < onePixel)
        SplitPosition2 = onePixel;
    ExportToMainMenuOptions = ReadText(QStringLiteral("ExportToMainMenuOptions"), QStringLiteral("1,1,0,1,1,0, = ,0,0,1,1"));
    AutoSelectNextCommand = ReadNumber(QStringLiteral("AutoSelectNextCommand"), 1);
    UseAltKeyOldBehavior = ReadNumber(QStringLiteral("UseAltKeyOldBehavior"), 0);
    ModifiersKeySequence = ReadText(QStringLiteral("ModifiersKeySequence"), QStringLiteral("0|1|2|3"));
    // Only an absent key gives the default: an empty separator is a choice.
    const QString separator = ReadText(QStringLiteral("ModifiersSeparator"), DataNotFoundString);
    // The marker was passed as the default, so getting it back means the key is absent; a stored
    // empty text passes through unchanged.
    ModifiersSeparator = IsDataNotFound(separator) ? QStringLiteral(" + ") : separator;
    UseDefaultIcons = ReadNumber(QStringLiteral("UseDefaultIcons"), 1);
    ShowInternalCommandIcon = ReadNumber(QStringLiteral("ShowInternalCommandIcon"), 1);
}

platform::Result<> SaveProgramSettings()
{
    // Collects the outcome of each step without stopping, so one failed write does not keep the
    // later keys from being tried.
    platform::FirstFailure result;
    result.keep(SaveCommonSettings());
    result.keep(Write(QStringLiteral("CommandListShowLines"), CommandListShowLines));
    result.keep(Write(QStringLiteral("ShowSaveMode"), ShowSaveMode));
    result.keep(Write(QStringLiteral("CommandListFullRowSelect"), CommandListFullRowSelect));
    result.keep(Write(QStringLiteral("UseContextMenuKey"), UseContextMenuKey));
    result.keep(Write(QStringLiteral("UseAltKeyOldBehavior"), UseAltKeyOldBehavior));
    result.keep(Write(QStringLiteral("CommentForeColor"), CommentForeColor));
    result.keep(Write(QStringLiteral("CommandWithHotkeyColor"), CommandWithHotkeyColor));
    result.keep(Write(QStringLiteral("CommandWithoutHotkeyColor"), CommandWithoutHotkeyColor));
    // Written in its padded form, so the next reading hands text such as " = " to
    // PaddedMultiHotkeySeparator, which must accept that as well as a bare "=".
    result.keep(Write(QStringLiteral("MultiHotkeySeparator"), MultiHotkeySeparator));
    result.keep(Write(QStringLiteral("UndefinedHotkey"), UndefinedHotkey));
    result.keep(Write(QStringLiteral("ReverseOrderHotkey"), ReverseOrderHotkey));
    result.keep(Write(QStringLiteral("AlwaysExport"), AlwaysExport));
    result.keep(Write(QStringLiteral("AlwaysRemindMe"), AlwaysRemindMe));
    result.keep(Write(QStringLiteral("AutoSelectNextCommand"), AutoSelectNextCommand));
    result.keep(Write(QStringLiteral("ModifiersKeySequence"), ModifiersKeySequence));
    result.keep(Write(QStringLiteral("ModifiersSeparator"), ModifiersSeparator));
    result.keep(Write(QStringLiteral("ShowInternalCommandIcon"), ShowInternalCommandIcon));
    result.keep(Write(QStringLiteral("UseDefaultIcons"), UseDefaultIcons));
    // Runs even after a failed write, so the values that were accepted are still flushed. Its own
    // error is returned only if nothing failed earlier.
    result.keep(ProgramProfile().Flush());
    return result.result();
}

platform::Result<> SaveViewState()
{
    platform::FirstFailure result;
    // The window's current layout must already be in these variables, because nothing here asks
    // the window for it.
    result.keep(Write(QStringLiteral("ColumnHeadersPosition"), ColumnHeadersPosition));
    result.keep(Write(QStringLiteral("ColumnHeadersSize"), ColumnHeadersSize));
    result.keep(Write(QStringLiteral("SortedList"), SortedList));
    result.keep(Write(QStringLiteral("SortOrder"), SortOrder));
    result.keep(Write(QStringLiteral("SortedColumn"), SortedColumn));
    result.keep(Write(QStringLiteral("SplitPosition2"), SplitPosition2));
    result.keep(Write(QStringLiteral("CategoryListVisible"), CategoryListVisible));
    return result.result();
}

QString SettingsFileProblem(const QString& strFile)
{
    // Readable at all: its start is enough (the check reads a bounded start too).
    const platform::Result<QByteArray> bytes = platform::readFileStart(strFile, 1);
    // The message is text 3900 with the file name inserted, a blank line, then the reason given by
    // the read. Returning here keeps the content check for files that can be opened.
    if (!bytes)
        return InsertText(GetResourceString(3900), strFile) + QStringLiteral("\r\n\r\n") + bytes.error();
    const platform::Result<> usable = CheckHostSettingsFile(strFile, 3901);
    return usable ? QString() : usable.error();
}

QColor ColorOf(int lngValue)
{
    return platform::ui::colorFromValue(lngValue);
}

} // namespace fennox
