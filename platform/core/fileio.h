#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

#include "platform/core/result.h"

// Whole-file reads and atomic replacement. These take host paths: they are the
// layer's own building blocks; programs reach them through Windows-form APIs.
namespace platform {

std::optional<QByteArray> readFileHost(const QString& hostPath, QString* error = nullptr);

// Replaces the file atomically: a temporary file in the same folder, written,
// flushed, then renamed over the target, keeping the target's mode. A file
// reached through a link is written through to its target. On any failure the
// old file is untouched and the reason comes back.
Result writeFileAtomicHost(const QString& hostPath, const QByteArray& bytes);

// The same for a Windows-form path (text files, exports, backups).
Result writeFileAtomic(const QString& windowsPath, const QByteArray& bytes);

// Fault injection for tests: the next atomic write fails at this step.
enum class WriteStep { None, CreateTemp, Write, Flush, Rename };
void failNextAtomicWriteAt(WriteStep step);

// An advisory lock on a file (a lock file beside it, so that renaming the
// target does not lose the lock). Held for the object's life.
class FileLock {
public:
    explicit FileLock(const QString& hostPath);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool locked() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

} // namespace platform
