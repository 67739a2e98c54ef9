#pragma once

#include <QString>

namespace launcher {

class frmMain;

// The program's title, shown in its caption and message boxes.
inline const QString AppTitle = QStringLiteral("Orvane TC Editors");

// Start-up: loads the hidden loader window, which shows frmMain. Returns the
// main window, or null when another instance runs (the user has been told,
// and the program ends).
frmMain* Main();

// Major version, ".", then minor and revision run together.
QString GetAppVersion();

// The launcher's own folder (Windows form); tests put it elsewhere with
// SetProgramFolder (empty: the real one again).
QString LauncherFolder();
void SetProgramFolder(const QString& windowsFolder);

} // namespace launcher
