#pragma once

#include <QString>
#include <QStringList>

#include "platform/core/result.h"

// Whether a file may become an editor's host settings file, checked before
// it is read as one: a wrong file (a bar, a menu, a pipe) taken as the
// settings file would get settings sections written into it.

// The sections by which the host's main settings file (wincmd.ini) shows
// itself: those the host and the editors write into it (settings, panels,
// folder tabs, menus, shortcuts, histories). None of them is a section of
// the host's other files (a bar's [Buttonbar], a user-command file's em_
// sections, the FTP settings file's connections; a menu file has none).
const QStringList& HostSettingsSections();

// The suite's text for a file that is no main settings file, for an editor
// without one of its own.
constexpr int kNotASettingsFileText = 3712;

// The file is there, a regular file, readable, and either empty (blanks and
// a byte-order mark at most) or holding one of `sections` (names compared
// ignoring case and the blanks around them). The failure names the file and
// says why: the read's reason, or strNotOfKind with "%s" replaced by the file.
platform::Result<> CheckSettingsFileKind(const QString& strPath, const QStringList& sections,
                                         const QString& strNotOfKind);

// The one check of a main settings file in every editor: CheckSettingsFileKind
// with HostSettingsSections and the program's text lngNotOfKindId.
platform::Result<> CheckHostSettingsFile(const QString& strPath, int lngNotOfKindId = kNotASettingsFileText);

// The main settings file an editor found at start (FindWincmdIni) as the
// editor takes it: the path when CheckHostSettingsFile passes; else the user
// is told which file and why, the program's WincmdIni no longer names it,
// and an empty path comes back, so that nothing is read from the wrong file
// as settings and nothing is written into it.
QString TakeFoundSettingsFile(const QString& strPath, int lngNotOfKindId = kNotASettingsFileText);

// The FTP settings file, whose sections are the user's own connections: only
// that it is a readable regular file. An empty path (no FTP settings file)
// passes.
platform::Result<> CheckFtpSettingsFileKind(const QString& strPath);
