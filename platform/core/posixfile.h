#pragma once

#include <QByteArray>
#include <QString>

#include <limits>

#include <sys/stat.h>
#include <sys/types.h>

// The layer's few POSIX building blocks, written once: host-name encoding,
// errno texts, a descriptor owner, and reads and writes that retry on EINTR.
namespace platform::posix {

// A host path as the file system takes it, and back.
QByteArray encodeName(const QString& hostPath);
QString decodeName(const QByteArray& name);

// The system's text for an errno value.
QString errnoText(int err);

// "64 MiB": a size limit as messages name it.
QString sizeText(qint64 bytes);

// Owns one open descriptor and closes it at the end of its life.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) noexcept : m_fd(fd) {}
    ~FileDescriptor();
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() noexcept;
    // Closes now and returns close()'s result (0 when nothing was open), for
    // writers that must see a failed close; errno tells why.
    int close() noexcept;

private:
    int m_fd = -1;
};

// Writes all bytes, retrying on EINTR and after short writes. On failure
// errno tells why.
bool writeAll(int fd, const char* data, qsizetype size);

// Reads to the end, retrying on EINTR. `sizeHint` (the file's size, or -1)
// lets the buffer be allocated once. More than `limit` bytes fail with
// EFBIG without reading further. On failure errno tells why.
bool readAll(int fd, QByteArray* out, qint64 limit, qint64 sizeHint = -1);

// No limit beyond what memory holds.
constexpr qint64 kNoLimit = std::numeric_limits<qint64>::max();

// The limit for reading our own stores and settings files: far above any real
// one, low enough that a wrong file cannot eat the memory.
constexpr qint64 kOwnFileLimit = qint64(64) * 1024 * 1024;

// Opens a file for reading without blocking (a named pipe or a device never
// hangs the open) and not inherited by child processes, then refuses what is
// not a regular file. `*st` describes what was opened. On failure `*why` is
// the reason without the file's name ("it is not a file", or errno's text).
FileDescriptor openRegularFile(const QString& hostPath, struct stat* st, QString* why);

// openRegularFile, then readAll with `limit`. `*why` as above; a file over
// the limit gives "it is larger than the limit of 64 MiB".
bool readRegularFile(const QString& hostPath, QByteArray* out, qint64 limit, QString* why,
                     struct stat* st = nullptr);

} // namespace platform::posix
