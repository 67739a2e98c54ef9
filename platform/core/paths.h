#pragma once

#include <QString>

#include <memory>

#include "platform/core/result.h"

// Windows-form paths inside the programs, host (POSIX) paths at the file
// system. Drive Z: is "/"; other letters come from the drive map, which the
// environment variable ORVANE_DRIVE_MAP ("C:=/host/folder;D:=/other") and the
// file drives.ini in the suite's XDG config folder set; under them lies Wine's
// own map, the drive links in the prefix's dosdevices folder ("c:" ->
// "../drive_c"), and without a link for C: the prefix's drive_c when it
// exists. The environment wins over drives.ini ("[Drives]", lines
// "C=/host/folder"), which wins over the prefix; all are read at each call
// (drives.ini and dosdevices through caches checked against their identity).
// Z: cannot be mapped. An entry may give the drive's type after the colon,
// "D:cdrom=/media/cd" (fixed, removable, cdrom, network, ramdisk; fixed when
// absent), which driveType reports.
namespace platform {

// What kind of medium a drive stands for, as the programs ask before they
// search slow media.
enum class DriveType { NoRoot, Fixed, Removable, CdRom, Network, RamDisk };

// The type of the drive named by the path's first three characters ("C:\"):
// a mapped drive's type; NoRoot for an unmapped drive and for anything that
// does not begin with a drive letter, ":" and a backslash (a bare or relative
// name). A path beginning with two backslashes is Network.
DriveType driveType(const QString& path);

// Windows form -> host form. Relative paths are taken against the current
// folder ("\x" against the current drive's root, "C:x" against the current
// folder when it is on C:, else C:'s root). "/" is a separator too; "." and
// ".." are applied to the text (".." stops at the drive's root); the host
// form has no trailing "/". Fails (with the reason) for an unmapped drive, a
// UNC or device path ("\\server\share", "\\?\...") and an empty path.
Result<QString> toHostPath(const QString& windowsPath);

// Like toHostPath, then resolves each missing component ignoring case, so
// "%COMMANDER_PATH%\WCMICONS.DLL" finds "wcmicons.dll". Components that exist
// nowhere keep the case given. An exact name wins; among several names that
// differ only in case, the first in byte order. A component with more after
// it counts only where it is a folder. Nothing is cached.
Result<QString> resolveHostPath(const QString& windowsPath);

// Host form -> Windows form: a path under a mapped drive gets that letter
// (the longest mapping wins), anything else goes under Z:. A relative host
// path is taken against the current folder.
QString toWindowsPath(const QString& hostPath);

// The folder of the running program in Windows form, with a trailing backslash.
QString programFolder();

// The private per-user temporary folder (mode 0700, created exclusively,
// never through a link), Windows form with a trailing backslash:
// $XDG_RUNTIME_DIR/orvane-tc-editors, else $TMPDIR (or /tmp)/orvane-tc-editors-<uid>.
// An existing one must be a real folder of this user with mode 0700, else
// the call fails with the reason.
Result<QString> tempFolder();

// File-system queries on Windows-form paths (resolved ignoring case; links
// are followed, so a link to a folder is a folder).
bool fileExists(const QString& windowsPath);
bool folderExists(const QString& windowsPath);
// A file or a folder: one resolution instead of the two that asking both
// would cost (a missing name reads its folder to look for it ignoring case).
bool pathExists(const QString& windowsPath);

// The same questions for a run of many paths in few folders (the items of a
// menu looked for along the same search folders): each folder is read once,
// and a name it does not hold ignoring case is answered from that reading;
// every other path gets the full check above, as does a folder that cannot
// be read. The drive types are taken once per drive. For one step of the
// user, not kept: what changes meanwhile is seen by the next probe.
class PathProbe {
public:
    PathProbe();
    ~PathProbe();
    PathProbe(const PathProbe&) = delete;
    PathProbe& operator=(const PathProbe&) = delete;
    bool fileExists(const QString& windowsPath);
    bool folderExists(const QString& windowsPath);
    bool pathExists(const QString& windowsPath);
    DriveType driveType(const QString& path);

private:
    // False only where the folder's reading shows the path is not there.
    bool mayExist(const QString& windowsPath);
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// Whether a file name matches a pattern ("*" any run, "?" one character),
// ignoring case.
bool matchesPattern(const QString& name, const QString& pattern);
// The names of the regular files (or links to them) in a Windows-form folder
// that match one of the patterns separated by ";" ("*.vorq;*.xml"), sorted
// by name ignoring case. Fails with the reason when the folder cannot be read.
Result<QStringList> listFiles(const QString& windowsFolder, const QString& patterns);

// The host's Wine prefix in host form: $WINEPREFIX, else ~/.wine, when it
// holds system.reg; empty otherwise. Read from the environment at each call.
QString winePrefixHost();

// The suite's own XDG config folder in host form
// ($XDG_CONFIG_HOME/orvane-tc-editors, else ~/.config/orvane-tc-editors);
// read from the environment at each call, not created.
QString suiteConfigFolderHost();

// The same folder in Windows form with a trailing backslash, made (with its
// parents, mode 0700) when missing. A folder that cannot be made shows at the
// first write to a file in it, which names the file and the reason.
QString suiteConfigFolder();

} // namespace platform
