#pragma once

#include <QString>
#include <QStringList>

#include "platform/core/result.h"

// Whether a file may become an editor's host settings file, checked before
// it is read as one: a wrong file (a bar, a menu, a pipe) taken as the
// settings file would get settings sections written into it.

// The sections the host writes into every main settings file (wincmd.ini).
const QStringList& HostSettingsSections();

// The file is there, a regular file, readable, and either empty or holding
// one of `sections` (names compared ignoring case and the blanks around
// them). The failure names the file and says why: the read's reason, or
// strNotOfKind with "%s" replaced by the file.
platform::Result<> CheckSettingsFileKind(const QString& strPath, const QStringList& sections,
                                         const QString& strNotOfKind);

// The FTP settings file, whose sections are the user's own connections: only
// that it is a readable regular file. An empty path (no FTP settings file)
// passes.
platform::Result<> CheckFtpSettingsFileKind(const QString& strPath);
