#pragma once

#include <QString>

// Finding the host's FTP settings file (wcx_ftp.ini), for the two editors that
// read it. Runs on the user-interface thread; reads the shared state of
// common/globals.h (CommanderPath, SuiteSettingsFile).
namespace tamrel {

// The FTP settings file in use: set by ResolveWcxFtpIniPath, and by the
// caller with what LocateWcxFtpIni returns.
extern QString WcxftpIni;
// [Common] UserDefinedWcxftp as stored (stored-path form), the FTP settings
// file the user chose once; DataNotFoundString when absent. The programs'
// settings readings fill it; LocateWcxFtpIni keeps it up to date.
extern QString UserDefinedWcxftp;

// True when the host's FtpIniName value names an existing file, which then
// becomes WcxftpIni; the path rule is the host settings file's
// (HostIniPathCandidate). A value naming no file leaves WcxftpIni alone.
bool ResolveWcxFtpIniPath(const QString& strValue);

// The FTP settings file to use. Sources in order: FtpIniName under
// HKEY_CURRENT_USER, or under HKEY_LOCAL_MACHINE only when the first is
// absent (ResolveWcxFtpIniPath); the user-defined file; the user's answer to
// text 3045 and an open dialog with filter lngFilter of the common table
// (kept in UserDefinedWcxftp and [Common] UserDefinedWcxftp); else an empty
// stand-by file strStandbyName made in the private temporary folder, kept
// there as well so that later runs take it silently. Empty text only when the
// stand-by file cannot be made.
QString LocateWcxFtpIni(const QString& strStandbyName, int lngFilter);

} // namespace tamrel
