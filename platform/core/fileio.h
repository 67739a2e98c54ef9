#pragma once

#include <QByteArray>
#include <QString>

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
// its folder takes no new file. Then a backup copy (beside it, or in the
// private temporary folder) is kept until the new content is flushed, and a
// failure puts the old content back and says so (should even that fail, the
// backup stays and the reason names it).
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

// An advisory lock on a file, held for the object's life. The lock file
// lives in the private per-user temporary folder, keyed by the canonical path
// of the file (of a link's final target), so that renaming the target does not
// lose the lock and no file of ours appears beside the user's. The
// constructor waits until the lock is free; it is not re-entrant: a second
// lock on the same file in the same process waits for ever. locked() is false
// when the file's folder or the temporary folder cannot be reached or the lock
// cannot be taken, and error() then says why.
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
    QString m_error;
};

} // namespace platform
