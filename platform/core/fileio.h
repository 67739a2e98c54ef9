#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "platform/core/result.h"

struct stat;

// Whole-file reads and atomic replacement. These take host paths: they are the
// layer's own building blocks; programs reach them through Windows-form APIs.
namespace platform {

// The whole file; a failure names the file and the reason. Never blocks on a
// named pipe or a device: what is not a regular file is refused ("it is not a file").
Result<QByteArray> readFileHost(const QString& hostPath);

// A whole file named in Windows form, resolved ignoring case. A failure names
// the file as given.
Result<QByteArray> readFile(const QString& windowsPath);

// Makes sure a plain file is at a Windows-form path, never through a link:
// an existing regular file is kept as it is; a link in its place is removed,
// not followed; otherwise an empty file is created exclusively (a link or
// file put there meanwhile makes the creation fail instead of being used).
// Anything else in its place (a folder, a pipe) is refused. For our own
// files in shared folders, such as the private temporary folder.
Result<> createFileExclusive(const QString& windowsPath);

// What stands in the way of reading and replacing a file (or of writing in a
// folder), judged by its mode as the system judges it, also for a user (root)
// whom the file system would let through: nobody may read it (enter the
// folder) -> permission denied; nobody may write it -> read-only; else what
// the system says for this user. Empty when nothing does. `st` is the
// stat() of the encoded host path `path`.
QString accessProblem(const QByteArray& path, const struct stat& st, bool folder);

// What an atomic write does with a target whose mode says read-only.
// Refuse: as every save of a user's file (the same message as the INI
// engine's). Replace: for the few writers whose steps say to clear the
// read-only attribute, write and set it again; the mode is kept, so the new
// file is read-only too.
enum class ReadOnlyTarget { Refuse, Replace };

// Saves the file so that it stays the user's. A file reached through a link
// is written through to its target. A target that is not a regular file, or
// (unless `readOnly` says Replace) that accessProblem() refuses, is refused
// untouched.
// The usual road replaces the file atomically: a temporary file in the same
// folder gets the old file's owner, group, mode and extended attributes (the
// ACL among them), is written, flushed and renamed over the target. Where the
// new file could not carry all of that, the target is written in place
// instead: when it has other names (hard links), when its owner or group
// cannot be given to a new file, when an attribute cannot be copied, or when
// its folder takes no new file. Then a backup copy is made first and kept
// until the new content is whole and flushed: beside the file
// (".<name>.bak-<13 letters or digits>"), or where its folder takes no new
// file in the suite's state folder ("backups/<SHA-256 of the canonical
// path>.bak-<13>"); "backups/<SHA-256>.path" there records that path while
// the file has a backup. The writer holds an advisory lock on the backup for
// as long as it writes, so a backup whose lock is free was left by a save
// that was cut off (see leftOverBackups). A failure puts the old content back
// and says so (should even that fail, the backup stays and the reason names
// it). A state folder that cannot be had fails the save in place.
// On any failure the old file is whole, no file of ours is left and the
// reason, naming the file, comes back. A new file gets the usual mode (umask).
Result<> writeFileAtomicHost(const QString& hostPath, const QByteArray& bytes,
                             ReadOnlyTarget readOnly = ReadOnlyTarget::Refuse);

// The same for a Windows-form path (text files, exports, backups); the path
// is resolved ignoring case, so an existing file keeps its name's case.
Result<> writeFileAtomic(const QString& windowsPath, const QByteArray& bytes,
                         ReadOnlyTarget readOnly = ReadOnlyTarget::Refuse);

// Fault injection for tests: the next atomic write fails at this step (the
// fault is spent by that write, whichever step it reaches). Written in place,
// CreateTemp fails the backup copy and Rename the cut to the new length.
enum class WriteStep { None, CreateTemp, Write, Flush, Rename };
void failNextAtomicWriteAt(WriteStep step);

// For tests in a child process: the next write in place ends the process
// (SIGKILL, nothing cleaned up) at this step, as a crash or a power loss
// would: CreateTemp right after the backup copy is on the disk, Write with
// half of the new content written, Rename before the cut to the new length,
// Flush before the new content is flushed. The replacing road ignores it.
void killNextAtomicWriteAt(WriteStep step);

// The suite's persistent state folder in host form, where the locks and the
// backups of saves in place live: $XDG_STATE_HOME/orvane-tc-editors, else
// ~/.local/state/orvane-tc-editors. Unlike the private temporary folder it is
// the same for every process of the user (whatever its login, runtime folder
// or terminal) and outlives a logout and a restart. Read from the
// environment at each call, not created.
QString suiteStateFolderHost();

// The backups of saves in place of this file that were cut off (their
// writer died before the new content was whole and flushed): host paths,
// the newest first. A save still running is not one; neither is anything the
// file's folder or the state folder hold that is no such backup. Empty when
// there is none or the folders cannot be read.
QStringList leftOverBackupsHost(const QString& hostPath);
// The same for a Windows-form path; the backups in Windows form.
QStringList leftOverBackups(const QString& windowsPath);

// Puts a left-over backup's content back into its file (saved as any save,
// under the file's lock) and removes the backup once the file is whole and
// flushed. Refused, with nothing changed, for a path that is not one of the
// file's left-over backups now. A failure names the file and the reason; the
// backup then stays.
Result<> restoreLeftOverBackupHost(const QString& hostPath, const QString& backupHostPath);
Result<> restoreLeftOverBackup(const QString& windowsPath, const QString& backupWindowsPath);

// An advisory lock on a file, held for the object's life: one lock per file
// for every program of ours, whatever its login, runtime folder or terminal.
// The lock file is "locks/lock-<SHA-256 of the canonical path>" in the
// suite's state folder (of a link's final target), so that replacing the
// file does not lose the lock, every name of the file through links or ".."
// meets the same lock, and no file of ours appears beside the user's. It is a
// flock: the kernel lets it go when its holder dies, so a program that
// crashed never blocks a save. The constructor waits until the lock is free;
// a second lock on the same file in the same thread shares the first one's
// hold (the file stays locked until the last of them ends), so a writer that
// holds a file's lock may call a step that takes it again (the INI engine's
// flush); another thread or process waits. locked() is false when the file's
// folder or the state folder cannot be reached or the lock cannot be taken,
// and error() then says why.
class FileLock {
public:
    explicit FileLock(const QString& hostPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return m_fd >= 0; }
    const QString& error() const { return m_error; }

private:
    int m_fd = -1;
    QByteArray m_lockPath;
    QString m_error;
};

} // namespace platform
