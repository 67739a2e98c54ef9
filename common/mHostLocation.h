#pragma once

#include <QString>

// Where the host's files are: its settings file (wincmd.ini), its
// internal-command list and its current main-menu or language file, and
// whether the host runs. All run on the user-interface thread and read the
// shared state of globals.h (CommanderPath, WincmdIni, UserDefinedWincmd).

// The stand-by host settings file's name, made in the private temporary
// folder when the user names no host settings file.
inline const QString StandbyWincmdName = QStringLiteral("Orvane TC Editors Wincmd.ini");

// The host settings file to use; never empty. Sources in order, the first
// existing file wins: the environment variable Commander_INI; the registry
// value IniFileName under HKEY_CURRENT_USER, or under HKEY_LOCAL_MACHINE only
// when the first is absent (ResolveHostIniPath); the user-defined host
// settings file; the user's answer to text 3046 and an open dialog (kept in
// UserDefinedWincmd and [Common] UserDefinedWincmd); else the stand-by file,
// kept there as well so that later runs take it silently. The first two set
// WincmdIni themselves; for the others the caller sets it to the result.
// Empty text only when no private temporary folder can be had for the
// stand-by file.
QString FindWincmdIni();

// True when the IniFileName value names an existing file, which then becomes
// WincmdIni. The file is HostIniPathCandidate's.
bool ResolveHostIniPath(const QString& strIniFileName);

// The file a settings-file value of the host's registry (IniFileName,
// FtpIniName) names, expanded: ".\name" lies in the host folder; a value
// with neither a drive (second and third characters ":\") nor a UNC start
// ("\\") lies in the Windows folder (%windir%, else C:\Windows).
QString HostIniPathCandidate(const QString& strValue);

// The Windows folder with a trailing backslash: %windir%, else C:\Windows.
QString WindowsFolder();

// The host's internal-command list: Totalcmd.inc in the host folder, else
// [Common] TotalcmdIncFile, else the user's answer to text 3047 and an open
// dialog (then stored there); empty text when the user cancels.
QString FindTotalcmdInc();

// The host's current main-menu file ([Configuration] MainMenu of WincmdIni),
// or with blnLanguageFile its language file (LanguageIni); "WCMD_ENG.MNU"
// when the key is absent or empty. A bare name lies in the host folder's
// "Language\". blnWithIniExtension replaces the extension with ".ini".
QString GetHostMenuOrLanguageFile(bool blnWithIniExtension, bool blnLanguageFile);

// True when a host process of this user is running (the host's main window
// stands for it on this system).
bool FindCommanderWindow();
