#pragma once

#include <QByteArray>
#include <QString>

#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/result.h"

namespace platform {
class FileLocks;
}

// The locks of our saves. A save takes the locks of every file it writes at
// once, in the one order every program of ours keeps (platform::FileLocks:
// by the files' canonical paths), writes and flushes under them and lets
// them go; it holds none while a question is open, and takes no other lock
// while it holds them. So no two saves of ours wait on each other in a
// circle. A lock another program keeps past the wait (platform::
// lockWaitMilliseconds) is asked about: text 3709 names the file, Retry
// waits again, Cancel gives the save up before it writes anything.
bool AskToWaitForLockedFile(const QString& hostPath);

// The locks of one save's files (Windows form), held until Release or the end.
class cSaveLocks {
public:
    cSaveLocks();
    ~cSaveLocks();
    cSaveLocks(const cSaveLocks&) = delete;
    cSaveLocks& operator=(const cSaveLocks&) = delete;

    // Lets go of what it holds, then takes the locks of all these files
    // together. True when they are held; false when the user cancelled at
    // the question about a busy file (none held then); a failure names the
    // file whose lock cannot be taken.
    platform::Result<bool> Take(const QStringList& files);
    void Release();
    // The files held, in the order their locks were taken (as first given).
    const QStringList& Files() const { return m_Files; }

private:
    std::unique_ptr<platform::FileLocks> m_Locks;
    QStringList m_Files;
};

// Before the first file of a save is written: each of its files (Windows
// form) can be written now (platform::checkWritable: the file and its
// folder, the backup a write in place needs) and this thread holds its lock.
// The failure is the first file's reason, naming it; `failed` receives that
// file. Every save of several files calls it before it writes any.
platform::Result<> CheckSaveFiles(const QStringList& files, QString* failed = nullptr);

// The files of a save in the order they are written: those not on disk yet
// first (a key of another file may send the host to one: it is written only
// once that file is there), then the others in the order given.
QStringList SaveWriteOrder(const QStringList& files);

// A save refused before any file was written: its reason, which names the
// file refused, and where the save spans several changed files the line that
// none of them was written (text 3714), unless the reason says so already.
QString RefusedBeforeAnyWrite(const QString& reason, const QStringList& changedFiles);

// What one save of several files did, file by file (Windows form, as the
// save named them). A file written holds the bytes recorded, read back under
// the save's lock: the next save takes them as the file as read, our own
// write, never another program's change. A file not written (also one the
// save failed to create) stays as it was read: AsRead gives that back, so a
// new file is still the save's to create, never one another program deleted.
class cSaveRecord {
public:
    void Wrote(const QString& file, const QByteArray& bytes);
    void NotWritten(const QString& file);
    void Clear();
    const QStringList& WrittenFiles() const { return m_Written; }
    // Left as they were, the file that failed or was refused first.
    const QStringList& NotWrittenFiles() const { return m_NotWritten; }
    // Whether this save wrote the file (any spelling of its path).
    bool Holds(const QString& file) const;
    // The file as the next save reads it as: what this save wrote, else
    // `read` (its bytes as read before; nullopt: there was none).
    std::optional<QByteArray> AsRead(const QString& file, const std::optional<QByteArray>& read) const;
    // What a failure adds to its reason where the save spans several files:
    // the files written and those left as they were (texts 3713 and 3714);
    // nothing where every file was written, or none was and one was not.
    QString Told() const;

private:
    qsizetype IndexOf(const QString& file) const;
    QStringList m_Written;
    QStringList m_Hosts; // the written files' host paths
    QList<QByteArray> m_Bytes;
    QStringList m_NotWritten;
};

// Flushes the queued changes of one save's files (Windows form), under the
// locks the caller holds: first every file is checked (CheckSaveFiles; also
// one whose write was refused as it was queued), and one that cannot be
// written refuses the save with nothing written; then
// they go in SaveWriteOrder, and the first failure stops the save: the
// changes of the files after it are dropped. Where the save spans several
// files the failure names what was written and what was not (texts 3713
// and 3714); `written` receives the files written, `record` what each holds.
platform::Result<> FlushSaveFiles(const QStringList& files, QStringList* written = nullptr);
platform::Result<> FlushSaveFiles(const QStringList& files, cSaveRecord* record);

// The same for files an editor writes whole: each file with the bytes it is
// to hold, under the locks the caller holds; every file checked first, then
// written in SaveWriteOrder (platform::writeFileAtomic), the first failure
// stopping the save. `record` receives what was and was not written; the
// failure is the failed file's own reason (Told() names the rest).
struct SaveFileBytes {
    QString File;
    QByteArray Bytes;
};
platform::Result<> WriteSaveFiles(const std::vector<SaveFileBytes>& files, cSaveRecord& record);

// The save of a file an editor writes whole (a menu file, Usercmd.ini):
// read, decide and write under the lock the INI engine takes, so that no
// other writer of ours comes between the read and the write, with the lock
// let go for every question the save asks the user.
//
// RewriteUnderLock resolves the file, then loops: it takes the lock, reads
// the file as it is now (nullopt when there is none) and hands the bytes to
// the caller's decide step, which answers with one RewriteStep:
//   - Write: these bytes become the file (replaced atomically, still under
//     the lock); bytes equal to the file's leave it untouched, time and all;
//   - Ask: the lock is let go and the question asked; true goes round again
//     (the file read anew, decide run on what it holds then, since another
//     program may have written it meanwhile), false cancels;
//   - Nothing: there is nothing to write; the file stays as it is;
//   - Cancel: the save stops, nothing written (the caller has told the user);
//   - Fail: the save stops with this reason, nothing written.
// A question's function runs after decide has returned and the lock is let
// go: it captures what it needs by value or from the caller's scope, never
// decide's own locals. What the caller keeps from one round to the next (the
// answers given) lives in the caller's scope.
class RewriteStep {
public:
    enum class Kind { Write, Ask, Nothing, Cancel, Fail };

    static RewriteStep Write(QByteArray bytes) { return RewriteStep(Kind::Write, std::move(bytes)); }
    static RewriteStep Ask(std::function<bool()> question)
    {
        RewriteStep step(Kind::Ask);
        step.m_Question = std::move(question);
        return step;
    }
    static RewriteStep Nothing() { return RewriteStep(Kind::Nothing); }
    static RewriteStep Cancel() { return RewriteStep(Kind::Cancel); }
    static RewriteStep Fail(QString why)
    {
        RewriteStep step(Kind::Fail);
        step.m_Why = std::move(why);
        return step;
    }

    Kind kind() const { return m_Kind; }
    const QByteArray& bytes() const { return m_Bytes; }
    const std::function<bool()>& question() const { return m_Question; }
    const QString& why() const { return m_Why; }

private:
    explicit RewriteStep(Kind kind, QByteArray bytes = {}) : m_Kind(kind), m_Bytes(std::move(bytes)) {}
    Kind m_Kind;
    QByteArray m_Bytes;
    std::function<bool()> m_Question;
    QString m_Why;
};

// The file as it is now: its bytes, nullopt when there is no file.
using RewriteDecide = std::function<RewriteStep(const std::optional<QByteArray>& now)>;

enum class RewriteOutcome {
    Written,   // the file holds the bytes of the last Write (written now or already so)
    Unchanged, // decide found nothing to write
    Cancelled, // a question was answered false, or decide cancelled
};

// The failure names the file or the step that failed: the path cannot be
// resolved, the lock cannot be taken, the file exists but cannot be read,
// the write fails, or decide's own Fail reason. A lock held by another
// program past the wait is asked about (AskToWaitForLockedFile); its Cancel
// is Cancelled.
platform::Result<RewriteOutcome> RewriteUnderLock(const QString& strFile, const RewriteDecide& decide);
