/*
 * Wraps the POSIX file calls for code that names files by QString and wants failures as text.
 * readRegularFile joins the pieces: openRegularFile hands over a checked descriptor, readAll
 * drains it under a limit, and errnoText or sizeText words the reason. The read and write loops
 * report through errno, which the caller must take before another call overwrites it.
 */
#include "platform/core/posixfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace platform::posix {

QByteArray encodeName(const QString& hostPath)
{
    return QFile::encodeName(hostPath);
}

QString decodeName(const QByteArray& name)
{
    return QFile::decodeName(name);
}

QString errnoText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

QString sizeText(qint64 bytes)
{
    // Only whole MiB are shortened, so no limit is rounded: 67108864 gives "64 MiB", 1572864 gives
    // "1572864 bytes".
    if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
        return QStringLiteral("%1 MiB").arg(bytes / (1024 * 1024));
    return QStringLiteral("%1 bytes").arg(bytes);
}

FileDescriptor::~FileDescriptor()
{
    close();
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    // Assigning to itself would otherwise close the descriptor that is to be kept.
    if (this != &other) {
        close();
        m_fd = other.release();
    }
    return *this;
}

int FileDescriptor::release() noexcept
{
    const int fd = m_fd;
    m_fd = -1;
    return fd;
}

int FileDescriptor::close() noexcept
{
    if (m_fd < 0)
        return 0;
    // No retry on EINTR: on Linux the descriptor is gone either way.
    const int r = ::close(m_fd);
    // Forgotten even when ::close fails, so the destructor cannot close a number the process has
    // since reused.
    m_fd = -1;
    return r;
}

bool writeAll(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, static_cast<size_t>(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // After a short write, say 4096 of 10000 bytes, the loop goes on with the remaining 5904.
        data += n;
        size -= n;
    }
    return true;
}

bool readAll(int fd, QByteArray* out, qint64 limit, qint64 sizeHint)
{
    QByteArray data;
    if (sizeHint > 0) {
        if (sizeHint > limit) {
            errno = EFBIG;
            return false;
        }
        data.reserve(qsizetype(sizeHint));
    }
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Checked per block as well, since the file may grow after its size was taken; `*out` is
        // untouched on failure.
        if (data.size() + n > limit) {
            errno = EFBIG;
            return false;
        }
        data.append(buf, qsizetype(n));
    }
    if (data.capacity() > data.size() + 4096)
        data.squeeze();
    *out = std::move(data);
    return true;
}

FileDescriptor openRegularFile(const QString& hostPath, struct stat* st, QString* why)
{
    FileDescriptor fd(::open(encodeName(hostPath).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid()) {
        *why = errnoText(errno);
        return fd;
    }
    // Asks about the open descriptor, not the path, so the answer holds even if the path is
    // replaced meanwhile.
    if (::fstat(fd.get(), st) != 0) {
        *why = errnoText(errno);
        return FileDescriptor();
    }
    if (!S_ISREG(st->st_mode)) {
        *why = QStringLiteral("it is not a file");
        return FileDescriptor();
    }
    // A regular file: reads may block as usual.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0)
        ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

bool readRegularFile(const QString& hostPath, QByteArray* out, qint64 limit, QString* why, struct stat* st)
{
    struct stat own {};
    if (!st)
        st = &own;
    const FileDescriptor fd = openRegularFile(hostPath, st, why);
    if (!fd.valid())
        return false;
    if (!readAll(fd.get(), out, limit, qint64(st->st_size))) {
        // Saved first: building the message may change errno.
        const int err = errno;
        *why = err == EFBIG ? QStringLiteral("it is larger than the limit of %1").arg(sizeText(limit))
                            : errnoText(err);
        return false;
    }
    return true;
}

} // namespace platform::posix
