#pragma once

#include <QString>

#include <optional>

#include "platform/core/result.h"

// Windows-form paths inside the programs, host (POSIX) paths at the file
// system. Drive Z: is "/"; other letters come from the drive map, which the
// environment variable ORVANE_DRIVE_MAP ("C:=/host/folder;D:=/other") and the
// file drives.ini in the suite's XDG config folder set; C: defaults to the
// drive_c of the Wine prefix ($WINEPREFIX, else ~/.wine) when it exists.
namespace platform {

// Windows form -> host form. Relative paths are taken against the current
// folder. Fails (with a reason) for an unmapped drive or a UNC path.
std::optional<QString> toHostPath(const QString& windowsPath, QString* error = nullptr);

// Like toHostPath, then resolves each missing component ignoring case, so
// "%COMMANDER_PATH%\WCMICONS.DLL" finds "wcmicons.dll". Components that exist
// nowhere keep the case given.
std::optional<QString> resolveHostPath(const QString& windowsPath, QString* error = nullptr);

// Host form -> Windows form: a path under a mapped drive gets that letter
// (the longest mapping wins), anything else goes under Z:.
QString toWindowsPath(const QString& hostPath);

// The folder of the running program in Windows form, with a trailing backslash.
QString programFolder();

// The private per-user temporary folder (mode 0700, created exclusively,
// never through a link), Windows form with a trailing backslash.
std::optional<QString> tempFolder(QString* error = nullptr);

// File-system queries on Windows-form paths (resolved ignoring case).
bool fileExists(const QString& windowsPath);
bool folderExists(const QString& windowsPath);

} // namespace platform
