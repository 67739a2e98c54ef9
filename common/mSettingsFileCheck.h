#pragma once

#include <QString>
#include <QStringList>

#include "platform/core/result.h"

// Whether a file may become an editor's host settings file, checked before
// it is read as one: a wrong file (a bar, a menu, a pipe) taken as the
// settings file would get settings sections written into it.

// The sections by which the host's main settings file (wincmd.ini) shows
// itself: those the host and the editors write into it (settings, panels,
// folder tabs, menus, shortcuts, histories, fonts). None of them is a section
// of the host's other files (a user-command file's em_ sections, the FTP
// settings file's connections; a menu file has none). Two more kinds show
// it too (CheckHostSettingsFile): a section kept per screen resolution
// ("1920x1080 (8x16)"), and a [Buttonbar] holding the main bar's name or its
// look (Buttonheight and the like, as Velmot writes it) but no key of a bar
// file's own [Buttonbar] (Buttoncount, button1, cmd1 and the like).
const QStringList& HostSettingsSections();

// The suite's text for a file that is no main settings file, for an editor
// without one of its own.
constexpr int kNotASettingsFileText = 3712;

// The suite's texts for a file that holds NUL bytes, for every editor: the
// whole refusal, and the note after the program's own text for a file that
// shows no settings file before them either.
constexpr int kNulBytesText = 3720;
constexpr int kNulBytesNote = 3721;

// The file is there, a regular file, readable, holds no NUL byte (outside a
// UTF-16 file, no NUL character in one: a crash or a full disk leaves blocks
// of zeros, and a save would write after them) and is either empty (blanks
// and a byte-order mark at most) or holding one of `sections` (names
// compared ignoring case and the blanks around them). Only the file's first
// MiB is read, however large it is. The failure names the file and says
// why: the read's reason, strNotOfKind with "%s" replaced by the file, for
// NUL bytes text kNulBytesText (the text before them holds a section) or
// strNotOfKind followed by text kNulBytesNote.
platform::Result<> CheckSettingsFileKind(const QString& strPath, const QStringList& sections,
                                         const QString& strNotOfKind);

// The one check of a main settings file in every editor: CheckSettingsFileKind
// with HostSettingsSections (and the two kinds of section above) and the
// program's text lngNotOfKindId.
platform::Result<> CheckHostSettingsFile(const QString& strPath, int lngNotOfKindId = kNotASettingsFileText);

// The main settings file an editor found at start (FindWincmdIni) as the
// editor takes it: the path when CheckHostSettingsFile passes; else the user
// is told which file and why, the program's WincmdIni no longer names it,
// and an empty path comes back, so that nothing is read from the wrong file
// as settings and nothing is written into it.
QString TakeFoundSettingsFile(const QString& strPath, int lngNotOfKindId = kNotASettingsFileText);

// The FTP settings file, whose sections are the user's own connections: only
// that it is a readable regular file without NUL bytes. An empty path (no
// FTP settings file) passes.
platform::Result<> CheckFtpSettingsFileKind(const QString& strPath);
