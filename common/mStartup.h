#pragma once

#include <QString>

class ProgramServices;

// Start-up and unloading of a program of the suite.

// The suite settings file's default name, in the suite's config folder.
inline const QString DefaultSettingsFileName = QStringLiteral("orvane tc editors.ini");
// Where the suite keeps the settings file's location (value IniFileName).
inline const QString SuiteRegistryKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Orvane_TC_Editors\\Common");

// The program's entry: notes the kind of system, creates the program's table
// of built-in texts and loads the hidden loader window, which shows the main
// window. Returns at once; the program then runs on its window events.
void Main(ProgramServices& program);

// First step of the main window's load: the not-found marker, screen metrics,
// quote texts and the suite settings file.
void InitializeGlobals();

void DetectWindowsNT();

// Sets the scroll-bar width, the program folder and the suite settings file
// path. Never fails: the fallback is the default file in the suite's config
// folder.
void LocateSettingsFile();

// Last step of the main window's unload: unloads the shared windows and
// releases the shared objects.
void UnloadCommonObjects();
