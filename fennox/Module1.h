#pragma once

#include <QColor>
#include <QString>

#include "platform/core/result.h"

class QWidget;

// Fennox's settings: the keys of section [Fennox] of the suite settings file
// held for the run, the program-wide flags, and the routines that read,
// write and apply them. The keys every editor shares (borders, colours, font,
// placement, toolbar, restart) are common's (common/mSettings.h). Until the
// first reading every number is 0 and every text empty.
namespace fennox {

inline const QString ProgramSectionName = QStringLiteral("Fennox");

// ---- Read by ReadProgramSettings, in its order --------------------------------
extern QString ColumnHeadersPosition;  // display positions of columns 1 to 6 ("1,2,3,4,5,6")
extern QString ColumnHeadersSize;      // their widths in twips
extern int CommandListFullRowSelect;   // not 0: whole rows selected (default 1)
extern int CommentForeColor;           // red + 256 green + 65536 blue (default 32768)
extern int CommandWithHotkeyColor;     // (default 12582912)
extern int CommandWithoutHotkeyColor;  // (default 12632256)
extern int UseContextMenuKey;          // (default 0)
extern int SortedList;                 // not 0: the command list is sorted (default 0)
extern int SortOrder;                  // 0 ascending, 1 descending (default 0)
extern int SortedColumn;               // 1 to 6 (default 4)
extern int ReverseOrderHotkey;         // (default 0)
extern QString MultiHotkeySeparator;   // padded: " = " by default
extern QString UndefinedHotkey;        // trimmed, never empty ("---")
extern int AlwaysExport;               // (default 0)
extern int AlwaysRemindMe;             // (default 1)
extern int ShowSaveMode;               // 1: the Save button shows the save mode (default 1)
extern int CategoryListVisible;        // (default 1)
extern int SplitPosition2;             // twips, at least one pixel (default 3000)
extern QString ExportToMainMenuOptions;
extern int AutoSelectNextCommand;      // (default 1)
extern int UseAltKeyOldBehavior;       // (default 0)
extern QString ModifiersKeySequence;   // "0|1|2|3"
extern QString ModifiersSeparator;     // not trimmed; only an absent key gives " + "
extern int UseDefaultIcons;            // (default 1)
extern int ShowInternalCommandIcon;    // (default 1)

// ---- Program-wide flags ---------------------------------------------------------
// A text file without a byte-order mark is read as UTF-8 (set at the main
// window's first activation from the host's language).
extern bool Utf8Flag;
// The file read last began with the UTF-8 byte-order mark.
extern bool FileHadBom;
// The options dialog asks for the command list to be drawn again.
extern bool ListRefreshNeeded;

// Reads common's shared settings, then the keys above in their order. A key
// that is absent, empty or not a number where a number is read gives its
// default; every other key is still read.
void ReadProgramSettings();

// With blnKeepViewState the view state the window holds (SortedList,
// SortOrder, SortedColumn, CategoryListVisible, ToolbarVisible) is left as
// it is: the options dialog's re-read must not undo what the window shows.
void ReadProgramSettings(bool blnKeepViewState);

// Writes common's shared settings, then the option keys of [Fennox] in their
// fixed order, and flushes. The first failure comes back.
platform::Result<> SaveProgramSettings();

// Writes the view state the main window keeps (at closing): the given column
// positions and widths, the sorting, the splitter and the category list.
platform::Result<> SaveViewState();

// Why the file cannot be Fennox's host settings file, as a message naming it
// (in the form given) and the reason: it cannot be read (missing, a folder, a
// pipe, no permission) or holds none of the host's settings sections (a
// button bar, a menu, anything else). Empty when it can: an empty file
// counts as a new settings file.
QString SettingsFileProblem(const QString& strFile);

// A stored colour (red + 256 green + 65536 blue, or a system colour) as a colour.
QColor ColorOf(int lngValue);

} // namespace fennox
