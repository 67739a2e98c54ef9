#include "platform/core/fileio.h"

#include "platform/core/paths.h"
#include "platform/core/posixfile.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<WriteStep> g_failAt{WriteStep::None};

using posix::encodeName;
using posix::errnoText;
using posix::writeAll;

QByteArray encodeHost(const QString& path)
{
    return encodeName(path);
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QStringLiteral(".");
    if (slash == 0)
        return QStringLiteral("/");
    return path.left(slash);
}

QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Follows a chain of links to the file that is finally written (which may
// not exist yet). Fails on a loop.
bool finalTarget(const QString& path, QString* target, int* err)
{
    QString p = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(encodeHost(p).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = p;
            return true;
        }
        QByteArray buf(4096, '\0');
        const ssize_t n = ::readlink(encodeHost(p).constData(), buf.data(), buf.size());
        if (n < 0) {
            *err = errno;
            return false;
        }
        buf.truncate(static_cast<int>(n));
        const QString link = posix::decodeName(buf);
        p = link.startsWith(QLatin1Char('/')) ? link : folderOf(p) + QLatin1Char('/') + link;
    }
    *err = ELOOP;
    return false;
}

} // namespace

Result<QByteArray> readFileHost(const QString& hostPath)
{
    QByteArray data;
    QString why;
    if (!posix::readRegularFile(hostPath, &data, posix::kNoLimit, &why))
        return Result<QByteArray>::failure(QStringLiteral("Cannot read \"%1\": %2").arg(hostPath, why));
    return data;
}

Result<QByteArray> readFile(const QString& windowsPath)
{
    const auto host = resolveHostPath(windowsPath);
    if (!host)
        return Result<QByteArray>::failure(QStringLiteral("Cannot read \"%1\": %2").arg(windowsPath, host.error()));
    auto bytes = readFileHost(*host);
    if (!bytes) {
        QString why = bytes.error();
        why.replace(*host, windowsPath); // name the file as the user knows it
        return Result<QByteArray>::failure(why);
    }
    return bytes;
}

Result<> createFileExclusive(const QString& windowsPath)
{
    const auto host = resolveHostPath(windowsPath);
    if (!host)
        return Result<>::failure(QStringLiteral("Cannot create \"%1\": %2").arg(windowsPath, host.error()));
    auto failure = [&](const QString& what) {
        return Result<>::failure(QStringLiteral("Cannot create \"%1\": %2").arg(windowsPath, what));
    };
    const QByteArray path = encodeHost(*host);
    struct stat st {};
    if (::lstat(path.constData(), &st) == 0) {
        if (S_ISREG(st.st_mode))
            return Result<>::success();
        if (!S_ISLNK(st.st_mode))
            return failure(QStringLiteral("it is not a file"));
        if (::unlink(path.constData()) != 0 && errno != ENOENT)
            return failure(errnoText(errno));
    }
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return failure(errnoText(errno));
    ::close(fd);
    return Result<>::success();
}

QString accessProblem(const QByteArray& path, const struct stat& st, bool folder)
{
    const QString what = folder ? QStringLiteral("its folder") : QStringLiteral("the file");
    const QString reach = folder ? QStringLiteral("entered") : QStringLiteral("read");
    auto denied = [&](const QString& verb) { return QStringLiteral("permission denied: %1 cannot be %2.").arg(what, verb); };
    if ((st.st_mode & (folder ? 0111 : 0444)) == 0)
        return denied(reach);
    if ((st.st_mode & 0222) == 0)
        return QStringLiteral("%1 is read-only.").arg(what);
    const std::pair<int, QString> needs[] = {{folder ? X_OK : R_OK, reach}, {W_OK, QStringLiteral("written")}};
    for (const auto& [mode, verb] : needs) {
        if (::access(path.constData(), mode) == 0)
            continue;
        const int err = errno;
        if (err == EACCES || err == EPERM)
            return denied(verb);
        return QStringLiteral("%1: %2.").arg(what, QString::fromLocal8Bit(std::strerror(err)));
    }
    return {};
}

void failNextAtomicWriteAt(WriteStep step)
{
    g_failAt.store(step);
}

Result<> writeFileAtomicHost(const QString& hostPath, const QByteArray& bytes, ReadOnlyTarget readOnly)
{
    // An armed fault belongs to this write, whatever step it reaches.
    const WriteStep fault = g_failAt.exchange(WriteStep::None);
    auto failure = [&](const QString& what, int err) {
        return Result<>::failure(QStringLiteral("Cannot save \"%1\": %2: %3").arg(hostPath, what, errnoText(err)));
    };

    QString target;
    int err = 0;
    if (!finalTarget(hostPath, &target, &err))
        return failure(QStringLiteral("the link cannot be followed"), err);

    struct stat st {};
    const QByteArray targetEncoded = encodeHost(target);
    const bool exists = ::stat(targetEncoded.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return failure(QStringLiteral("it is a folder"), EISDIR);
    // A device, pipe or socket is no file to replace: the rename would put a
    // text file in its place.
    auto refused = [&](const QString& why) {
        return Result<>::failure(QStringLiteral("Cannot save \"%1\": %2").arg(hostPath, why));
    };
    if (exists && !S_ISREG(st.st_mode))
        return refused(QStringLiteral("it is not a file."));
    // The rename would replace a read-only file as if it were writable.
    if (exists && readOnly == ReadOnlyTarget::Refuse) {
        if (const QString problem = accessProblem(targetEncoded, st, false); !problem.isEmpty())
            return refused(problem);
    }

    const QString folder = folderOf(target);
    // The temporary name must fit where the target's own name just fits:
    // only the start of the target's name goes into it.
    QString stem = nameOf(target);
    while (encodeHost(stem).size() > 200) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    const QString prefix = folder + QStringLiteral("/.") + stem + QStringLiteral(".tmp-");
    QString temp;
    int fd = -1;
    if (fault == WriteStep::CreateTemp) {
        return failure(QStringLiteral("the temporary file cannot be created"), EIO);
    }
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = prefix + QString::number(QRandomGenerator::global()->generate64(), 36);
        // New files get the usual mode (umask applies); an existing file's
        // mode is copied below.
        fd = ::open(encodeHost(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return failure(QStringLiteral("the temporary file cannot be created"), errno);

    auto abandon = [&](const QString& what, int e) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(encodeHost(temp).constData());
        return failure(what, e);
    };

    // Owner and group first: a change of owner clears the set-id bits the
    // mode then restores. Where the owner cannot be kept the file stays
    // as it is rather than passing to whoever saves it.
    if (exists) {
        struct stat made {};
        if (::fstat(fd, &made) != 0)
            return abandon(QStringLiteral("the temporary file cannot be examined"), errno);
        if ((made.st_uid != st.st_uid || made.st_gid != st.st_gid) && ::fchown(fd, st.st_uid, st.st_gid) != 0)
            return abandon(QStringLiteral("its owner and group cannot be kept"), errno);
    }
    if (exists && ::fchmod(fd, st.st_mode & 07777) != 0)
        return abandon(QStringLiteral("the mode cannot be kept"), errno);
    if (fault == WriteStep::Write) {
        // A short write: part of the data reaches the temporary file only.
        writeAll(fd, bytes.constData(), bytes.size() / 2);
        return abandon(QStringLiteral("writing failed"), ENOSPC);
    }
    if (!writeAll(fd, bytes.constData(), bytes.size()))
        return abandon(QStringLiteral("writing failed"), errno);
    if (fault == WriteStep::Flush)
        return abandon(QStringLiteral("flushing to disk failed"), EIO);
    if (::fsync(fd) != 0)
        return abandon(QStringLiteral("flushing to disk failed"), errno);
    const int closeResult = ::close(fd);
    fd = -1;
    if (closeResult != 0)
        return abandon(QStringLiteral("closing failed"), errno);
    if (fault == WriteStep::Rename)
        return abandon(QStringLiteral("replacing the file failed"), EIO);
    if (::rename(encodeHost(temp).constData(), targetEncoded.constData()) != 0)
        return abandon(QStringLiteral("replacing the file failed"), errno);

    // Make the rename itself durable; a failure here loses nothing already
    // written, so it is not reported.
    const int dirFd = ::open(encodeHost(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return Result<>::success();
}

Result<> writeFileAtomic(const QString& windowsPath, const QByteArray& bytes, ReadOnlyTarget readOnly)
{
    const auto host = resolveHostPath(windowsPath);
    if (!host)
        return Result<>::failure(QStringLiteral("Cannot save \"%1\": %2").arg(windowsPath, host.error()));
    const Result<> r = writeFileAtomicHost(*host, bytes, readOnly);
    if (!r) // name the file as the user knows it
        return Result<>::failure(QString(r.error()).replace(*host, windowsPath));
    return r;
}

// The lock is a file in the private per-user temporary folder named after a
// hash of the file's canonical path, so nothing of ours appears beside the
// user's files, and every name of one file (a link, "..") meets the same
// lock. Lock files are never
// removed: removing one would let two holders lock two different files.
// flock waits until the lock is free; it is not re-entrant (a second
// FileLock on the same file in one thread waits for ever).
FileLock::FileLock(const QString& hostPath)
{
    QString target;
    int err = 0;
    if (!finalTarget(hostPath, &target, &err)) {
        m_error = errnoText(err);
        return;
    }
    // The file itself may not exist yet; its folder must.
    char* real = ::realpath(encodeHost(folderOf(target)).constData(), nullptr);
    if (!real) {
        m_error = errnoText(errno);
        return;
    }
    QByteArray canonical(real);
    std::free(real);
    if (!canonical.endsWith('/'))
        canonical += '/';
    canonical += encodeHost(nameOf(target));

    const auto tempWindows = tempFolder();
    if (!tempWindows) {
        m_error = tempWindows.error();
        return;
    }
    const auto temp = resolveHostPath(*tempWindows);
    if (!temp) {
        m_error = temp.error();
        return;
    }
    const QByteArray lockPath = encodeHost(*temp) + "/lock-"
        + QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex();
    const int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = errnoText(errno);
        return;
    }
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            m_error = errnoText(errno);
            ::close(fd);
            return;
        }
    }
    m_fd = fd;
}

FileLock::~FileLock()
{
    if (m_fd >= 0) {
        ::flock(m_fd, LOCK_UN);
        ::close(m_fd);
    }
}

} // namespace platform
