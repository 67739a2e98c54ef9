#include "platform/core/fileio.h"

#include "platform/core/paths.h"
#include "platform/core/posixfile.h"

#include <QByteArrayList>
#include <QCryptographicHash>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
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

namespace {

// One extended attribute; the ACL travels as "system.posix_acl_access".
struct Attribute {
    QByteArray name;
    QByteArray value;
};

// The names in a listxattr() buffer.
QList<QByteArray> attributeNames(const QByteArray& list)
{
    QList<QByteArray> names;
    for (const QByteArray& name : list.split('\0')) {
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

// Calls `get(buffer, size)` (a listxattr/getxattr of some kind) until the
// buffer holds the whole answer, which may grow meanwhile.
template <typename Get>
bool readSized(QByteArray* out, Get get)
{
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0)
            return false;
        out->resize(qsizetype(size));
        const ssize_t got = get(out->data(), size_t(size));
        if (got >= 0) {
            out->truncate(qsizetype(got));
            return true;
        }
        if (errno != ERANGE)
            return false;
    }
    errno = ERANGE;
    return false;
}

bool unsupported(int err)
{
    return err == ENOTSUP || err == ENODATA;
}

// Every extended attribute of the file at `path` (no link: the final target).
// A file system without attributes has none. False, errno set, when they
// cannot be read.
bool readAttributes(const QByteArray& path, std::vector<Attribute>* out)
{
    QByteArray list;
    if (!readSized(&list, [&](char* b, size_t n) { return ::listxattr(path.constData(), b, n); }))
        return unsupported(errno);
    for (const QByteArray& name : attributeNames(list)) {
        Attribute a{name, {}};
        if (!readSized(&a.value, [&](char* b, size_t n) { return ::getxattr(path.constData(), name.constData(), b, n); })) {
            if (errno == ENODATA)
                continue; // removed meanwhile
            return false;
        }
        out->push_back(std::move(a));
    }
    return true;
}

// Gives the new file exactly the old file's attributes: what it got from its
// folder (a default ACL) and the old one lacks goes. False when one cannot be
// set as it was: the new file would lose it.
bool copyAttributes(int fd, const std::vector<Attribute>& wanted)
{
    QByteArray list;
    if (!readSized(&list, [&](char* b, size_t n) { return ::flistxattr(fd, b, n); })) {
        if (!unsupported(errno))
            return false;
        list.clear();
    }
    for (const QByteArray& name : attributeNames(list)) {
        const bool kept = std::any_of(wanted.begin(), wanted.end(), [&](const Attribute& a) { return a.name == name; });
        if (!kept && ::fremovexattr(fd, name.constData()) != 0 && errno != ENODATA)
            return false;
    }
    for (const Attribute& a : wanted) {
        if (::fsetxattr(fd, a.name.constData(), a.value.constData(), size_t(a.value.size()), 0) == 0)
            continue;
        // A label the system gave the new file itself (a security module's)
        // may not be settable, yet already be the same.
        QByteArray has;
        if (!readSized(&has, [&](char* b, size_t n) { return ::fgetxattr(fd, a.name.constData(), b, n); }) || has != a.value)
            return false;
    }
    return true;
}

// The folder of the backup copy when the file's own folder takes none.
QString privateFolder()
{
    const auto windows = tempFolder();
    if (!windows)
        return {};
    const auto host = resolveHostPath(*windows);
    return host ? *host : QString();
}

// Creates a file of ours (0600) named `prefix` plus a random part.
posix::FileDescriptor createUnique(const QString& prefix, QString* made)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *made = prefix + QString::number(QRandomGenerator::global()->generate64(), 36);
        posix::FileDescriptor fd(::open(encodeHost(*made).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.valid() || errno != EEXIST)
            return fd;
    }
    return posix::FileDescriptor();
}

// The start of a file's name for a file of ours beside it: short enough that
// the whole name fits where the target's own name just fits.
QString stemOf(const QString& target)
{
    QString stem = nameOf(target);
    while (encodeHost(stem).size() > 200) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem;
}

bool writeAt(int fd, const QByteArray& bytes)
{
    return ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, bytes.constData(), bytes.size());
}

// Writes the file where it is, for a file a new one would not replace
// without loss (other names, an owner or attribute the new file cannot
// get). A backup copy, made first, stays until the new content is on the
// disk; a failure puts the old content back.
Result<> writeInPlace(const QString& hostPath, const QString& target, const QByteArray& bytes, ReadOnlyTarget readOnly,
                      WriteStep fault)
{
    const QByteArray native = encodeHost(target);
    auto failure = [&](const QString& what, int err) {
        return Result<>::failure(QStringLiteral("Cannot save \"%1\": %2: %3").arg(hostPath, what, errnoText(err)));
    };
    posix::FileDescriptor fd(::open(native.constData(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    // Whose steps clear the read-only mark clear it for the write (only the
    // owner may) and set it again.
    mode_t restoreMode = 0;
    if (!fd.valid() && errno == EACCES && readOnly == ReadOnlyTarget::Replace) {
        posix::FileDescriptor ro(::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
        struct stat st {};
        if (ro.valid() && ::fstat(ro.get(), &st) == 0 && (st.st_mode & 0200) == 0
            && ::fchmod(ro.get(), (st.st_mode & 07777) | 0200) == 0) {
            restoreMode = st.st_mode & 07777;
            fd = posix::FileDescriptor(::open(native.constData(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
            if (!fd.valid()) {
                const int err = errno;
                ::fchmod(ro.get(), restoreMode);
                errno = err;
            }
        } else {
            errno = EACCES;
        }
    }
    if (!fd.valid())
        return failure(QStringLiteral("the file cannot be written"), errno);
    auto setModeBack = qScopeGuard([&] {
        if (restoreMode)
            ::fchmod(fd.get(), restoreMode);
    });

    struct stat st {};
    QByteArray old;
    if (::fstat(fd.get(), &st) != 0 || !posix::readAll(fd.get(), &old, posix::kNoLimit, qint64(st.st_size)))
        return failure(QStringLiteral("the file cannot be read"), errno);

    // The backup: beside the file where its folder takes one, else in our
    // private folder.
    QString backup;
    posix::FileDescriptor copy;
    int err = EIO;
    if (fault != WriteStep::CreateTemp) {
        copy = createUnique(folderOf(target) + QStringLiteral("/.") + stemOf(target) + QStringLiteral(".bak-"), &backup);
        err = errno;
        if (!copy.valid() && (err == EACCES || err == EPERM || err == EROFS)) {
            if (const QString own = privateFolder(); !own.isEmpty()) {
                copy = createUnique(own + QStringLiteral("/") + stemOf(target) + QStringLiteral(".bak-"), &backup);
                err = errno;
            }
        }
    }
    if (!copy.valid())
        return failure(QStringLiteral("the backup copy cannot be made"), err);
    const QByteArray backupNative = encodeHost(backup);
    if (!writeAll(copy.get(), old.constData(), old.size()) || ::fsync(copy.get()) != 0 || copy.close() != 0) {
        err = errno;
        ::unlink(backupNative.constData());
        return failure(QStringLiteral("the backup copy cannot be made"), err);
    }

    // New content over the old, cut to its length, on the disk.
    QString what;
    if (fault == WriteStep::Write) {
        writeAt(fd.get(), bytes.left(bytes.size() / 2));
        what = QStringLiteral("writing failed");
        err = ENOSPC;
    } else if (!writeAt(fd.get(), bytes)) {
        what = QStringLiteral("writing failed");
        err = errno;
    } else if (fault == WriteStep::Rename || ::ftruncate(fd.get(), off_t(bytes.size())) != 0) {
        what = QStringLiteral("cutting the file to its new length failed");
        err = fault == WriteStep::Rename ? EIO : errno;
    } else if (fault == WriteStep::Flush || ::fsync(fd.get()) != 0) {
        what = QStringLiteral("flushing to disk failed");
        err = fault == WriteStep::Flush ? EIO : errno;
    } else {
        ::unlink(backupNative.constData());
        return Result<>::success();
    }

    // Put the old content back; the backup goes only once that holds.
    const bool restored = writeAt(fd.get(), old) && ::ftruncate(fd.get(), off_t(old.size())) == 0 && ::fsync(fd.get()) == 0;
    QString reason = QStringLiteral("Cannot save \"%1\": %2: %3").arg(hostPath, what, errnoText(err));
    if (restored) {
        ::unlink(backupNative.constData());
        reason += QStringLiteral("; the file was written in place and its old content was put back.");
    } else {
        reason += QStringLiteral("; the file was written in place and its old content could not be put back: "
                                 "it is kept in \"%1\".")
                      .arg(backup);
    }
    return Result<>::failure(reason);
}

} // namespace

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
    auto inPlace = [&] { return writeInPlace(hostPath, target, bytes, readOnly, fault); };
    // A new file would split the names of the file apart.
    if (exists && st.st_nlink > 1)
        return inPlace();

    // What the new file must carry to replace the old without loss.
    std::vector<Attribute> attributes;
    if (exists && !readAttributes(targetEncoded, &attributes))
        return inPlace();

    const QString folder = folderOf(target);
    if (fault == WriteStep::CreateTemp)
        return failure(QStringLiteral("the temporary file cannot be created"), EIO);
    QString temp;
    // New files get the usual mode (umask applies); an existing file's
    // mode is copied below.
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = folder + QStringLiteral("/.") + stemOf(target) + QStringLiteral(".tmp-")
            + QString::number(QRandomGenerator::global()->generate64(), 36);
        fd = ::open(encodeHost(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        err = errno;
        // A folder that takes no new file may still hold a writable file.
        if (exists && (err == EACCES || err == EPERM))
            return inPlace();
        return failure(QStringLiteral("the temporary file cannot be created"), err);
    }

    auto abandon = [&](const QString& what, int e) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(encodeHost(temp).constData());
        return failure(what, e);
    };
    auto abandonForInPlace = [&] {
        ::close(fd);
        ::unlink(encodeHost(temp).constData());
        return inPlace();
    };

    // Owner and group first: a change of owner clears the set-id bits the
    // mode then restores; the attributes (the ACL) last, so the mode does not
    // overwrite the ACL's mask. Whatever the new file cannot get as the old
    // one has it, the old file is written in place instead of replaced.
    if (exists) {
        struct stat made {};
        if (::fstat(fd, &made) != 0)
            return abandon(QStringLiteral("the temporary file cannot be examined"), errno);
        if ((made.st_uid != st.st_uid || made.st_gid != st.st_gid) && ::fchown(fd, st.st_uid, st.st_gid) != 0)
            return abandonForInPlace();
        if (::fchmod(fd, st.st_mode & 07777) != 0 || !copyAttributes(fd, attributes))
            return abandonForInPlace();
        if (::fstat(fd, &made) != 0)
            return abandon(QStringLiteral("the temporary file cannot be examined"), errno);
        if (made.st_uid != st.st_uid || made.st_gid != st.st_gid || (made.st_mode & 07777) != (st.st_mode & 07777))
            return abandonForInPlace();
    }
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
    if (::rename(encodeHost(temp).constData(), targetEncoded.constData()) != 0) {
        // A file mounted onto its name cannot be replaced, only written.
        if (errno == EBUSY && exists) {
            fd = -1;
            ::unlink(encodeHost(temp).constData());
            return inPlace();
        }
        return abandon(QStringLiteral("replacing the file failed"), errno);
    }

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
