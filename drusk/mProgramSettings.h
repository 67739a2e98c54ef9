#pragma once

#include <QString>

#include "platform/core/result.h"

// Drusk's working copy of its settings: the keys of section [Drusk] of the
// suite settings file, the one of [Common] only Drusk reads
// (OneClickToRenameItem, kept by common's mSettings.h) and the two of
// [Fennox] that shape hotkey texts. The keys common reads for every editor
// (borders, colours, font, window placement, ...) are in common/mSettings.h.
// Until the first reading every number is 0 and every text empty.
namespace drusk {

extern int MenuTreeShowIcons;        // 1 = tree pictures (default 1)
extern int MenuTreeShowLines;        // 1 = tree lines (default 1)
extern int ShowSaveMode;             // 1 = the save button shows the save mode (default 1)
extern int CommandListFullRowSelect; // not 0 = full-row selection (default 1)
extern QString SeparatorCaption;     // label of separator items (default 32 "-")
extern int UseDefaultIcons;          // 1 = built-in tree icons (default 1)
extern int IconsSize;                // pixels (default 16)
extern int ShowInternalCommandIcon;  // not 0 = the host's command icons (default 1)
extern int CommentForeColor;         // RGB colours, red + 256 green + 65536 blue
extern int CheckedCommandColor;
extern int InactiveCommandColor;
extern int CurrentMenuBackcolor;
extern int CurrentMenuForecolor;
extern int SeparatorLineForecolor;
extern int ReadOtherTCincFile;       // 1 = commands from OtherTCincFilePath (default 0)
extern QString OtherTCincFilePath;   // expanded; DataNotFoundString when absent
extern int LoadLastFile;             // not 0 = start with the first recent file (default 0)
extern int AssociateFiles;           // not 0 = .mnu files open with Drusk (default 1)
extern int CommentsInGroup;          // 1 = runs of comment lines form blocks (default 1)
extern int IndentSpaces;             // blanks per menu level in saved files (default 4)
extern int AutoAppendHotkeys;        // bits 1 default, 2 host shortcuts, 4 aliases (default 7)
extern int SplitPosition;            // twips, at least one pixel (default 4000)
extern int SplitPosition2;
extern QString ColumnHeadersPosition; // default "1,2,3"
extern QString ColumnHeadersSize;     // default "5400,4500,1400"
extern int SortOrder;                 // 0 ascending, 1 descending (default 0)
extern int SortedColumn;              // 1 to 4 (default 3)
extern QString NewFileTemplate;       // key "NewFileTemplate " with its blank
extern int StatusBarVisible;          // default 1
extern int CmmandListVisible;         // spelled so in the file (default 1)
extern int CategoryListVisible;       // default 1
extern int VerticalPanels;            // 1 side by side; 0 or 2 tree above the lists
extern int SwapPanel;                 // default 0
extern int SortedList;                // default 0
// [Fennox]: read, never written by Drusk.
extern QString ModifiersSeparator;    // " + " only when the key is absent
extern QString MultiHotkeySeparator;  // padded joiner, " = " by default

// Reads common's shared settings, then Drusk's keys in their fixed order. A
// number that does not convert (an empty value too) gives that key's default
// and the reading goes on. Right after AssociateFiles the .mnu association is
// checked, not forced.
void ReadProgramSettings();

// Writes common's shared settings, then the options of the working copy (not
// the view state, which the main window stores at close, nor the [Fennox]
// keys), and puts them on disk. Returns the first failure.
[[nodiscard]] platform::Result<> SaveProgramSettings();

} // namespace drusk
