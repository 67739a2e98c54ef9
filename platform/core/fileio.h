#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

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

// The first `maxBytes` bytes of a file (all of a shorter one), read as
// readFileHost reads; the rest is never read, so a look at the start of a
// huge file costs no more than at a small one.
Result<QByteArray> readFileStartHost(const QString& hostPath, qint64 maxBytes);
Result<QByteArray> readFileStart(const QString& windowsPath, qint64 maxBytes);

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
// the file has a backup, and "backups/<SHA-256>.bak-<13>.new" the length and
// SHA-256 of the old content and of the content the save writes, so that the
// next open knows whether the backup is whole and whether the save finished.
// The copy is written under the backup's name plus ".part", which nothing
// takes for a backup, and gets the backup's name only once it is whole and
// flushed, before the file is touched. The writer holds an advisory lock on
// the copy from its making for as long as it writes, so a backup whose lock
// is free was left by a save that was cut off (see leftOverBackups), and a
// ".part" copy whose lock is free by one cut off before it touched the file.
// A failure puts the old content back
// and says so (should even that fail, the backup stays and the reason names
// it). A state folder that cannot be had fails the save in place.
// A save that succeeds, by either road, removes the backups earlier saves of
// the file left (with their records): its content is newer than theirs.
// On any failure the old file is whole, no file of ours is left and the
// reason, naming the file, comes back. The temporary file of the replacing
// road is locked while its save lives; one left by a save that was killed
// (its lock free) goes with the next save of the file that succeeds. A new file gets the usual mode (umask).
Result<> writeFileAtomicHost(const QString& hostPath, const QByteArray& bytes,
                             ReadOnlyTarget readOnly = ReadOnlyTarget::Refuse);

// Whether writeFileAtomicHost could write the file now, judged before a
// save of several files writes any: a link that cannot be followed, a folder
// or anything else that is no file, a file accessProblem() refuses, a new
// file whose folder is missing or takes no new file, and an existing one
// whose folder takes no new file while the state folder, where its backup
// would go, cannot be had. The failure is worded as the write's own.
Result<> checkWritableHost(const QString& hostPath);
Result<> checkWritable(const QString& windowsPath);

// The same for a Windows-form path (text files, exports, backups); the path
// is resolved ignoring case, so an existing file keeps its name's case.
Result<> writeFileAtomic(const QString& windowsPath, const QByteArray& bytes,
                         ReadOnlyTarget readOnly = ReadOnlyTarget::Refuse);

// Fault injection for tests: the next atomic write fails at this step (the
// fault is spent by that write, whichever step it reaches). Written in place,
// CreateTemp fails the backup copy and Rename the cut to the new length.
// Cleanup and the Backup steps are steps for killNextAtomicWriteAt only; as
// a fault they are spent without effect.
enum class WriteStep { None, CreateTemp, Write, Flush, Rename, Cleanup, BackupCreated, BackupHalf, BackupCopied };
void failNextAtomicWriteAt(WriteStep step);
// The same for the next atomic write of this file (host path, or the file a
// link names) alone: writes of other files pass, so a test of a save of
// several files can fail the second one.
void failNextAtomicWriteOf(const QString& hostPath, WriteStep step);

// For tests in a child process: the next write in place ends the process
// (SIGKILL, nothing cleaned up) at this step, as a crash or a power loss
// would: BackupCreated with the copy made and recorded but not a byte in
// it, BackupHalf with half of the old content copied, BackupCopied with the
// copy whole and flushed but not yet named a backup, CreateTemp right after
// the backup is named and on the disk, Write with half of the new content
// written, Rename before the cut to the new length, Flush before the new
// content is flushed, Cleanup after that, before the backup is removed. The
// replacing road ignores it.
void killNextAtomicWriteAt(WriteStep step);

// The suite's persistent state folder in host form, where the locks and the
// backups of saves in place live: $XDG_STATE_HOME/orvane-tc-editors, else
// ~/.local/state/orvane-tc-editors. Unlike the private temporary folder it is
// the same for every process of the user (whatever its login, runtime folder
// or terminal) and outlives a logout and a restart. Read from the
// environment at each call, not created.
QString suiteStateFolderHost();

// A backup that a save in place of a file left when it was cut off.
struct LeftOverBackup {
    QString path;   // host form; Windows form from findLeftOverBackups
    QDateTime made; // when its save made it, as the save began
};

// The backups of saves in place of this file that were cut off (their
// writer died before the new content was whole and flushed) and that still
// hold something the file lacks, the newest first. Only the user's own
// backups count: a regular file with no other name, the user's, that no one
// else may write, and either recorded by a save of ours in this state folder
// or lying in the state folder or beside the file in a folder that the user
// alone may write (so the user's own backup there is found from any state
// folder). Anything else of such a name is never read, listed or removed;
// neither is a backup whose save is still running.
// Under the file's lock, backups that hold nothing to put back go on the
// way (with their records): a copy cut off before it was whole (a ".part"
// one whose writer is gone, or one that is not the old content its record
// names), a save that finished (the file, or the backup of the next save,
// holds the whole content it wrote; the earlier backups go too, as after any
// save that succeeded), or one that never changed the file (which still
// holds the backup's content). Empty when there is none or the folders
// cannot be read.
std::vector<LeftOverBackup> findLeftOverBackupsHost(const QString& hostPath);
// The same for a Windows-form path; the backups in Windows form.
std::vector<LeftOverBackup> findLeftOverBackups(const QString& windowsPath);
// Their paths alone.
QStringList leftOverBackupsHost(const QString& hostPath);
QStringList leftOverBackups(const QString& windowsPath);

// Puts a left-over backup's content back into its file (saved as any save,
// under the file's lock, so the file's other left-over backups go) and
// removes the backup once the file is whole and flushed. Refused, with
// nothing written, for a path that is not one of the file's left-over
// backups now (by the rules above, so never over a file that its save did
// not touch or finished). A failure names the file and the reason; the
// backup then stays.
Result<> restoreLeftOverBackupHost(const QString& hostPath, const QString& backupHostPath);
Result<> restoreLeftOverBackup(const QString& windowsPath, const QString& backupWindowsPath);

// How long a lock is waited for before the waiter hears that its file is
// busy: ORVANE_LOCK_WAIT_MS (milliseconds), else five seconds. Our own
// writers hold a lock only while they read and write, never across a
// question, so a longer wait means a program that stopped or hangs.
int lockWaitMilliseconds();
// For tests: the wait in milliseconds; a negative value gives the
// environment's (or the default) back.
void setLockWaitMilliseconds(int ms);

// Asked, with the file's host path, when its lock was not free within the
// wait: true waits that long again, false gives up.
using LockBusy = std::function<bool(const QString& hostPath)>;

// An advisory lock on a file, held for the object's life: one lock per file
// for every program of ours, whatever its login, runtime folder or terminal.
// The lock file is "locks/lock-<SHA-256 of the canonical path>" in the
// suite's state folder (of a link's final target), so that replacing the
// file does not lose the lock, every name of the file through links or ".."
// meets the same lock, and no file of ours appears beside the user's. It is a
// flock: the kernel lets it go when its holder dies, so a program that
// crashed never blocks a save. The constructor waits for the lock up to
// lockWaitMilliseconds(), then asks `busy` whether to wait again; without
// `busy`, or when it says no, the lock is not taken, busy() is true and
// error() says that another program holds the file. A second lock on the
// same file in the same thread shares the first one's hold at once (the file
// stays locked until the last of them ends), so a writer that holds a file's
// lock may call a step that takes it again (the INI engine's flush); another
// thread or process waits. locked() is false when the file's folder or the
// state folder cannot be reached or the lock cannot be taken, and error()
// then says why.
//
// A save that writes several files takes them together with FileLocks, in
// the one order every program of ours keeps; a thread that holds a lock takes
// no other one outside such a set, so no two writers ever wait on each other
// in a circle.
class FileLock {
public:
    explicit FileLock(const QString& hostPath, const LockBusy& busy = {});
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return m_fd >= 0; }
    bool busy() const { return m_busy; }
    const QString& error() const { return m_error; }

private:
    int m_fd = -1;
    bool m_busy = false;
    QByteArray m_lockPath;
    QString m_error;
};

// The locks of several files taken together, in the order of the files'
// canonical paths (byte by byte; every name of one file is one lock). No
// lock is held while `busy` is asked: a file whose lock stays taken past the
// wait lets go of those taken before it, the question comes, and on "wait"
// all are taken again from the first. Locks this thread holds already are
// shared, as FileLock shares them.
class FileLocks {
public:
    explicit FileLocks(const QStringList& hostPaths, const LockBusy& busy = {});
    FileLocks(const FileLocks&) = delete;
    FileLocks& operator=(const FileLocks&) = delete;
    bool locked() const { return m_locked; }
    // Not locked: the file whose lock failed (host form), why, and whether
    // it was busy (the wait given up).
    const QString& failedPath() const { return m_failed; }
    const QString& error() const { return m_error; }
    bool busy() const { return m_busy; }
    // The files in the order their locks were taken (host form).
    const QStringList& order() const { return m_order; }

private:
    std::vector<std::unique_ptr<FileLock>> m_locks;
    QStringList m_order;
    QString m_failed;
    QString m_error;
    bool m_busy = false;
    bool m_locked = false;
};

// Whether this thread holds the lock of the file (through any of its names).
bool holdsFileLock(const QString& hostPath);

} // namespace platform
