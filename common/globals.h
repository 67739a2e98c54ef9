#pragma once

#include <QString>

#include <memory>

class ProgramServices;
class cProfile;

// State shared by the whole library, one copy per program. Start-up sets the
// marker, screen metrics, program folder and settings file; the shared
// settings reading sets the host folders and UnExpandPaths; host location sets
// the host settings files. Everything else only reads them.

// Not-found marker: the default of every read whose absence must be told from
// an empty value; never written to a settings file.
extern QString DataNotFoundString;
// Whether a text is the not-found marker (compared ignoring case, as the
// settings functions compare what they give back).
bool IsDataNotFound(const QString& strText);

// True on NT-based systems; chooses the INI section buffer size.
extern bool WindowsNT;

// The screen's twips per pixel, as whole numbers.
extern int TwipsPerPixelX;
extern int TwipsPerPixelY;

// Width of a vertical scroll bar, twips.
extern int ScrollBarWidth;

// Folder of the running program, with a trailing backslash; what "kelvaro:\" stands for.
extern QString ProgramFolder;

// Full path of the suite settings file.
extern QString SuiteSettingsFile;

// One double quote, and two.
extern QString Quote;
extern QString DoubleQuote;

// The host's install folder with a trailing backslash, or DataNotFoundString
// when no source gives it.
extern QString CommanderPath;
// The same without the trailing backslash; what "%Commander_Path%" stands for.
extern QString CurrentCommanderPath;

// Sum of flags for storing paths: 1 = under the program folder as
// "kelvaro:\", 2 = under the host folder as "%Commander_Path%".
extern int UnExpandPaths;

// The host settings file in use, and the one the user named.
extern QString WincmdIni;
extern QString UserDefinedWincmd;

// The program that linked the library (set by Main; null in a program that
// starts without it).
extern ProgramServices* LinkedProgram;
// Its title, for message boxes and windows; empty without one.
QString LinkedProgramTitle();

// The program's one INI access object: made by CreateProfile (mSettings.h) in
// the main window's load step, right after InitializeGlobals; null before.
extern std::unique_ptr<cProfile> Profile;
