#pragma once

#include <QString>

#include "platform/core/result.h"

class cProfile;

// The settings every editor shares, the main window's placement and its
// caption. All keys live in the suite settings file and go through the
// program's cProfile (Profile, globals.h): some in the program's own section
// (LinkedProgram->ProgramSection(), asked anew at each call), the others in
// section [Common].
//
// The values are held in memory under the names of their keys, numbers as
// 32-bit whole numbers. ReadCommonSettings fills them (the program's own
// settings reading calls it first); SaveCommonSettings writes those the
// options dialog changes. Until the first reading every number is 0 and every
// text empty. UnExpandPaths, UserDefinedWincmd and the host folders
// CommanderPath and CurrentCommanderPath are in globals.h; ReadCommonSettings
// sets them too.

// ---- The program's own section -----------------------------------------------
extern int CommandListShowLines;  // 1 = grid lines in the command list (default 0)
extern int FixedBorders;          // tree and list border: 1 fixed single, 0 none (default 1)
extern int FlatUserInterface;     // 1 flat, 0 three-dimensional (default 1)
extern int ForegroundColor;       // text colour of trees and lists (default: system window text)
extern int BackgroundColor;       // their background (default: system window background)
extern QString FontName;          // the user font (default "MS Sans Serif")
extern int FontScript;            // character set (default 1)
extern int FontSize;              // points (default 10)
extern int FontStyle;             // sum of 1 bold, 2 italic, 4 strikeout, 8 underline (default 0)
extern int UseDefaultLanguage;    // non-zero: built-in texts; 0: the language file (default 1)
extern int ToolbarVisible;        // 1 = the main toolbar is shown (default 1)
extern int AlwaysRestartTC;       // 1 = saving closes and restarts the host (default 0)

// ---- Section [Common] ------------------------------------------------------
// The language file as stored (may begin with "kelvaro:\" or hold
// "%Commander_Path%"; DataNotFoundString when the key is absent), and its
// expansion, the path the language texts are read from. The options dialog
// sets LanguageFile; SaveCommonSettings works out the stored form.
extern QString LanguageFileSetting;
extern QString LanguageFile;
extern int OverrideCommanderPath;   // 1 = Tamrel takes the host folder from the host settings (default 1)
extern QString RecentFilesSeparator; // between two paths shown as one entry (default " <> ")
extern int NumberOfRecentFiles;     // places of the recent-files list, 2 to 16 (default 9)
extern int ShowBkColor;             // 1 = some controls take BackgroundColor (default 0)
extern int FullPathInTitleBar;      // 0 file name, 1 whole path, 2 long paths shortened (default 2)
extern int CloseOnEsc;              // 1 = Esc in a main window's tree or list closes it (default 0)
// 1 = the main tree selects an item on mouse press (default 0). Read by the
// programs' own settings readings, written by SaveCommonSettings.
extern int OneClickToRenameItem;

// ---- The main window's remembered placement ----------------------------------
// Twips. Stored in MainWindowPosition as "top,left,height,width", each number
// ten times the whole twips (a "0" appended).
extern double MainWindowTop;
extern double MainWindowLeft;
extern double MainWindowHeight;
extern double MainWindowWidth;
// 1 = the main window opens maximised (key MainWindowMaxmized, spelled so).
extern int MainWindowMaximized;

// ---- Routines ----------------------------------------------------------------

// Makes the program's INI access object (Profile), replacing an earlier one.
// The main window's load step calls it right after InitializeGlobals, since
// the object reads its own settings from the suite settings file; a save of
// that file that was cut off is offered for putting back first
// (OfferCutOffSaveRestore), before anything reads or writes it.
cProfile& CreateProfile(const QString& strProgramSection);
// Profile, made for the program's section on first use when the load step
// has not made it yet.
cProfile& ProgramProfile();

// Creates the suite settings file with an empty [Common] when it is missing,
// then reads every shared setting into memory and sets the host folders. A
// value that is not a whole number where one is read gives that key's
// default; the reading goes on with the next key. NumberOfRecentFiles and
// UnExpandPaths are brought into their ranges; other numbers are held as read.
void ReadCommonSettings();

// The host folder with a trailing backslash, or DataNotFoundString. Sources in
// order: the environment variable Commander_Path, InstallDir under
// HKEY_CURRENT_USER then HKEY_LOCAL_MACHINE "Software\Ghisler\Total Commander"
// (both expanded); the first that gives a folder is written to [Common]
// TCInstallDir as given. Without one, TCInstallDir itself (expanded).
QString GetCommanderPath();

// Reads MainWindowMaxmized and MainWindowPosition into the remembered
// placement. A position with fewer than four pieces leaves the placement as
// it was; a piece that does not begin with a number gives 0.
void ReadMainWindowPosition();

// Writes the settings the options dialog changes, then the placement
// (SaveMainWindowPosition). Returns the first failed write; the writes stay
// pending until the caller, after writing its own keys, calls Profile->Flush().
platform::Result<> SaveCommonSettings();

// Writes the remembered placement (only the maximised flag while the window
// was maximised) and ToolbarVisible. Returns the first failed write.
platform::Result<> SaveMainWindowPosition();

// true: moves the main window to the remembered placement (and maximises it
// when so remembered); false: remembers the main window's placement when it
// is in its normal state, and whether it is maximised.
void SyncMainWindowPosition(bool blnApply);

// The main window's caption: the title (the program's title when empty), " ",
// the version, " - " and the path(s) as FullPathInTitleBar asks.
void SetMainWindowTitle(const QString& strPath, const QString& strTitle = QString());

// The path text as the caption shows it: each of two paths joined by
// RecentFilesSeparator shortened by itself (further pieces dropped).
QString FormatPathsForTitle(const QString& strPaths, int lngMode);

// One path as the caption shows it: mode 0 the file name; mode 2 a path of
// more than 80 characters with its middle cut out; otherwise the whole path.
QString ShortenPath(const QString& strPath, int lngMode);
