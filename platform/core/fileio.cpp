#include "platform/core/fileio.h"

#include "platform/core/paths.h"
#include "platform/core/posixfile.h"

#include <QByteArrayList>
#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace platform {

namespace {

std::atomic<WriteStep> g_failAt{WriteStep::None};
std::atomic<WriteStep> g_killAt{WriteStep::None};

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

void killNextAtomicWriteAt(WriteStep step)
{
    g_killAt.store(step);
}

QString suiteStateFolderHost()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!base.startsWith(QLatin1Char('/')))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base) + QStringLiteral("/orvane-tc-editors");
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

// The random part of the names of our files beside the user's: 13 base-36
// digits (a 64-bit number), so that a name of ours is told from a user's.
constexpr int kRandomLength = 13;

QString randomPart()
{
    return QStringLiteral("%1").arg(QRandomGenerator::global()->generate64(), kRandomLength, 36, QLatin1Char('0'));
}

bool isRandomPart(const QByteArray& text)
{
    return text.size() == kRandomLength
        && std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
}

// Creates a file of ours (0600) named `prefix` plus a random part.
posix::FileDescriptor createUnique(const QString& prefix, QString* made)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        *made = prefix + randomPart();
        posix::FileDescriptor fd(::open(encodeHost(*made).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.valid() || errno != EEXIST)
            return fd;
    }
    return posix::FileDescriptor();
}

// The name cut to at most `bytes` bytes, never inside a character.
QString cutName(const QString& name, qsizetype bytes)
{
    QString stem = name;
    while (encodeHost(stem).size() > bytes) {
        stem.chop(1);
        if (!stem.isEmpty() && stem.back().isHighSurrogate())
            stem.chop(1);
    }
    return stem;
}

// The start of a file's name for a file of ours beside it: short enough that
// the whole name fits where the target's own name just fits.
QString stemOf(const QString& target)
{
    return cutName(nameOf(target), 200);
}

QByteArray hashHex(const QByteArray& text)
{
    return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
}

// The start of the name of a backup beside the file, ".<name>.bak-". A name
// too long for that is cut and marked with a hash of the whole, so that the
// backup still names its own file alone.
QString besideBackupPrefix(const QString& target)
{
    const QString name = nameOf(target);
    QString stem = name;
    if (encodeHost(name).size() > 200)
        stem = cutName(name, 180) + QLatin1Char('~') + QString::fromLatin1(hashHex(encodeHost(name)).left(16));
    return folderOf(target) + QStringLiteral("/.") + stem + QStringLiteral(".bak-");
}

// The folder of the backups whose file's folder takes none.
QString stateBackupFolder()
{
    return suiteStateFolderHost() + QStringLiteral("/backups");
}

// In the state folder a backup is named by a hash of its file's canonical
// path; "<hash>.path" records that path for whoever looks there.
QString stateBackupPrefix(const QByteArray& canonical)
{
    return stateBackupFolder() + QLatin1Char('/') + QString::fromLatin1(hashHex(canonical)) + QStringLiteral(".bak-");
}

QString stateRecordOf(const QByteArray& canonical)
{
    return stateBackupFolder() + QLatin1Char('/') + QString::fromLatin1(hashHex(canonical)) + QStringLiteral(".path");
}

// Follows the links of `hostPath` to the file finally named and gives its
// canonical path (the file itself need not exist; its folder must).
bool canonicalTarget(const QString& hostPath, QString* target, QByteArray* canonical, int* err)
{
    if (!finalTarget(hostPath, target, err))
        return false;
    char* real = ::realpath(encodeHost(folderOf(*target)).constData(), nullptr);
    if (!real) {
        *err = errno;
        return false;
    }
    *canonical = QByteArray(real);
    std::free(real);
    if (!canonical->endsWith('/'))
        *canonical += '/';
    *canonical += encodeHost(nameOf(*target));
    return true;
}

// Makes a folder of ours (0700) or checks the one there: a link, anything
// that is no folder, another user's folder or one others may write in is
// refused. Empty, or the reason.
QString ownFolder(const QString& folder)
{
    const QByteArray native = encodeHost(folder);
    const bool created = ::mkdir(native.constData(), 0700) == 0;
    if (!created && errno != EEXIST)
        return QStringLiteral("Cannot create the folder \"%1\": %2").arg(folder, errnoText(errno));
    posix::FileDescriptor fd(::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) {
        const int err = errno;
        if (err == ELOOP || err == ENOTDIR)
            return QStringLiteral("The folder \"%1\" is not a real folder (a link or a file is in its place).").arg(folder);
        return QStringLiteral("Cannot open the folder \"%1\": %2").arg(folder, errnoText(err));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return QStringLiteral("Cannot examine the folder \"%1\": %2").arg(folder, errnoText(errno));
    if (st.st_uid != ::geteuid())
        return QStringLiteral("The folder \"%1\" belongs to another user.").arg(folder);
    // A folder we just made may carry the umask's cut; ours to fix.
    if ((st.st_mode & 022) != 0 && !(created && ::fchmod(fd.get(), 0700) == 0))
        return QStringLiteral("Others may write in the folder \"%1\"; it must be the user's alone.").arg(folder);
    return {};
}

// A folder of the state folder (with the state folder and the folders above
// it, made 0700 where missing); the reason when it cannot be had.
Result<QString> stateFolder(const QString& sub)
{
    const QString top = suiteStateFolderHost();
    // The folders above are the user's, made as the base directory rules ask.
    struct stat st {};
    if (::stat(encodeHost(top).constData(), &st) != 0) {
        QString above;
        for (const QString& part : folderOf(top).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            above += QLatin1Char('/') + part;
            ::mkdir(encodeHost(above).constData(), 0700);
        }
    }
    for (const QString& folder : {top, top + QLatin1Char('/') + sub}) {
        if (const QString why = ownFolder(folder); !why.isEmpty())
            return Result<QString>::failure(why);
    }
    return top + QLatin1Char('/') + sub;
}

void syncFolder(const QString& folder)
{
    const int fd = ::open(encodeHost(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The backups of saves in place of the file, beside it and in the state
// folder, whatever their state.
QStringList backupCandidates(const QString& target, const QByteArray& canonical)
{
    QStringList found;
    for (const QString& prefix : {besideBackupPrefix(target), stateBackupPrefix(canonical)}) {
        const QString folder = folderOf(prefix);
        const QByteArray start = encodeHost(nameOf(prefix));
        DIR* dir = ::opendir(encodeHost(folder).constData());
        if (!dir)
            continue;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (!name.startsWith(start) || !isRandomPart(name.mid(start.size())))
                continue;
            const QString path = folder + QLatin1Char('/') + posix::decodeName(name);
            struct stat st {};
            if (::lstat(encodeHost(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
                found << path;
        }
        ::closedir(dir);
    }
    return found;
}

// The candidates whose writer is gone (it held the backup's lock while it
// lived), the newest first.
QStringList leftOver(const QString& target, const QByteArray& canonical)
{
    std::vector<std::pair<struct timespec, QString>> found;
    for (const QString& path : backupCandidates(target, canonical)) {
        posix::FileDescriptor fd(::open(encodeHost(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (!fd.valid() || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || ::flock(fd.get(), LOCK_SH | LOCK_NB) != 0)
            continue;
        found.emplace_back(st.st_mtim, path);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec > b.first.tv_sec : a.first.tv_nsec > b.first.tv_nsec;
    });
    QStringList paths;
    for (const auto& entry : found)
        paths << entry.second;
    return paths;
}

// Removes a backup whose content is no longer needed; the record of its
// file goes with the file's last backup.
void dropBackup(const QString& backup, const QString& target, const QByteArray& canonical)
{
    ::unlink(encodeHost(backup).constData());
    if (backupCandidates(target, canonical).isEmpty())
        ::unlink(encodeHost(stateRecordOf(canonical)).constData());
}

bool writeAt(int fd, const QByteArray& bytes)
{
    return ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, bytes.constData(), bytes.size());
}

// The backup of a save in place: beside the file where its folder takes one,
// else in the state folder. First the state folder gets the record of the
// file's canonical path (`*canonical`): where there is none, no backup of the
// file is left, and the check at every open costs one look. The writer holds
// the backup's lock until it is removed, so that a backup whose lock is free
// tells of a save cut off. The copy and its name are on the disk when this
// returns; else `*why` says why there is none.
posix::FileDescriptor makeBackup(const QString& target, const QByteArray& old, QString* backup, QByteArray* canonical,
                                 QString* why)
{
    QString unused;
    int err = 0;
    if (!canonicalTarget(target, &unused, canonical, &err)) {
        *why = errnoText(err);
        return posix::FileDescriptor();
    }
    if (const auto folder = stateFolder(QStringLiteral("backups")); !folder) {
        *why = folder.error();
        return posix::FileDescriptor();
    }
    const QString record = stateRecordOf(*canonical);
    QByteArray recorded;
    QString unreadable;
    if (!posix::readRegularFile(record, &recorded, posix::kOwnFileLimit, &unreadable) || recorded != *canonical + '\n') {
        if (const Result<> written = writeFileAtomicHost(record, *canonical + '\n'); !written) {
            *why = written.error();
            return posix::FileDescriptor();
        }
    }
    posix::FileDescriptor copy = createUnique(besideBackupPrefix(target), backup);
    err = errno;
    if (!copy.valid() && (err == EACCES || err == EPERM || err == EROFS)) {
        copy = createUnique(stateBackupPrefix(*canonical), backup);
        err = errno;
    }
    if (copy.valid()) {
        ::flock(copy.get(), LOCK_EX | LOCK_NB);
        if (writeAll(copy.get(), old.constData(), old.size()) && ::fsync(copy.get()) == 0) {
            syncFolder(folderOf(*backup));
            return copy;
        }
        err = errno;
        ::unlink(encodeHost(*backup).constData());
    }
    *why = errnoText(err);
    return posix::FileDescriptor();
}

// Writes the file where it is, for a file a new one would not replace
// without loss (other names, an owner or attribute the new file cannot
// get). A backup copy, made first, stays until the new content is on the
// disk; a failure puts the old content back.
Result<> writeInPlace(const QString& hostPath, const QString& target, const QByteArray& bytes, ReadOnlyTarget readOnly,
                      WriteStep fault)
{
    // An armed crash belongs to the next write in place.
    const WriteStep kill = g_killAt.exchange(WriteStep::None);
    const QByteArray native = encodeHost(target);
    auto failure = [&](const QString& what, int err) {
        return Result<>::failure(QStringLiteral("Cannot save \"%1\": %2: %3").arg(hostPath, what, errnoText(err)));
    };
    // A crash at this step, for the tests of what the next start finds.
    auto crashAt = [kill](WriteStep step) {
        if (kill == step)
            ::raise(SIGKILL);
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

    QString backup;
    QByteArray canonical;
    QString why = errnoText(EIO);
    posix::FileDescriptor copy;
    if (fault != WriteStep::CreateTemp)
        copy = makeBackup(target, old, &backup, &canonical, &why);
    if (!copy.valid())
        return Result<>::failure(QStringLiteral("Cannot save \"%1\": the backup copy cannot be made: %2").arg(hostPath, why));
    crashAt(WriteStep::CreateTemp);

    // New content over the old, cut to its length, on the disk.
    QString what;
    int err = 0;
    auto stop = [&](const QString& text, int e) {
        what = text;
        err = e;
    };
    if (fault == WriteStep::Write || kill == WriteStep::Write) {
        // A short write: half of the new content over the old.
        writeAt(fd.get(), bytes.left(bytes.size() / 2));
        crashAt(WriteStep::Write);
        stop(QStringLiteral("writing failed"), ENOSPC);
    } else if (!writeAt(fd.get(), bytes)) {
        stop(QStringLiteral("writing failed"), errno);
    } else {
        crashAt(WriteStep::Rename);
        if (fault == WriteStep::Rename || ::ftruncate(fd.get(), off_t(bytes.size())) != 0) {
            stop(QStringLiteral("cutting the file to its new length failed"), fault == WriteStep::Rename ? EIO : errno);
        } else {
            crashAt(WriteStep::Flush);
            if (fault == WriteStep::Flush || ::fsync(fd.get()) != 0)
                stop(QStringLiteral("flushing to disk failed"), fault == WriteStep::Flush ? EIO : errno);
        }
    }
    if (what.isEmpty()) {
        dropBackup(backup, target, canonical);
        return Result<>::success();
    }

    // Put the old content back; the backup goes only once that holds.
    const bool restored = writeAt(fd.get(), old) && ::ftruncate(fd.get(), off_t(old.size())) == 0 && ::fsync(fd.get()) == 0;
    QString reason = QStringLiteral("Cannot save \"%1\": %2: %3").arg(hostPath, what, errnoText(err));
    if (restored) {
        dropBackup(backup, target, canonical);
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

QStringList leftOverBackupsHost(const QString& hostPath)
{
    QString target;
    QByteArray canonical;
    int err = 0;
    struct stat st {};
    if (!canonicalTarget(hostPath, &target, &canonical, &err)
        || ::stat(encodeHost(stateRecordOf(canonical)).constData(), &st) != 0
        || backupCandidates(target, canonical).isEmpty())
        return {};
    // A save of ours makes its backup and locks it in two steps; under the
    // file's lock no save of ours is between them.
    FileLock lock(hostPath);
    return leftOver(target, canonical);
}

QStringList leftOverBackups(const QString& windowsPath)
{
    const auto host = resolveHostPath(windowsPath);
    if (!host)
        return {};
    QStringList backups = leftOverBackupsHost(*host);
    for (QString& backup : backups)
        backup = toWindowsPath(backup);
    return backups;
}

Result<> restoreLeftOverBackupHost(const QString& hostPath, const QString& backupHostPath)
{
    auto failure = [&](const QString& why) {
        return Result<>::failure(
            QStringLiteral("Cannot put the content of \"%1\" back into \"%2\": %3").arg(backupHostPath, hostPath, why));
    };
    QString target;
    QByteArray canonical;
    int err = 0;
    if (!canonicalTarget(hostPath, &target, &canonical, &err))
        return failure(errnoText(err));
    FileLock lock(hostPath);
    if (!lock.locked())
        return failure(QStringLiteral("the file cannot be locked: %1.").arg(lock.error()));
    if (!leftOver(target, canonical).contains(backupHostPath))
        return failure(QStringLiteral("it is no backup that a save of that file left."));
    // Held until the backup is gone, so that no other program of ours takes
    // it for left over meanwhile.
    const QByteArray backupNative = encodeHost(backupHostPath);
    posix::FileDescriptor held(::open(backupNative.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    QByteArray old;
    if (!held.valid() || ::fstat(held.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return failure(errnoText(held.valid() ? errno : EINVAL));
    if (::flock(held.get(), LOCK_EX | LOCK_NB) != 0)
        return failure(QStringLiteral("another program is using the backup."));
    if (!posix::readAll(held.get(), &old, posix::kNoLimit, qint64(st.st_size)))
        return failure(errnoText(errno));
    if (const Result<> written = writeFileAtomicHost(hostPath, old); !written)
        return Result<>::failure(written.error() + QStringLiteral(" The backup \"%1\" is kept.").arg(backupHostPath));
    dropBackup(backupHostPath, target, canonical);
    return Result<>::success();
}

Result<> restoreLeftOverBackup(const QString& windowsPath, const QString& backupWindowsPath)
{
    const auto host = resolveHostPath(windowsPath);
    const auto backup = resolveHostPath(backupWindowsPath);
    if (!host || !backup)
        return Result<>::failure(QStringLiteral("Cannot put the content of \"%1\" back into \"%2\": %3")
                                     .arg(backupWindowsPath, windowsPath, host ? backup.error() : host.error()));
    const Result<> r = restoreLeftOverBackupHost(*host, *backup);
    if (!r) // name the files as the user knows them
        return Result<>::failure(QString(r.error()).replace(*backup, backupWindowsPath).replace(*host, windowsPath));
    return r;
}

// The lock is a file in the suite's state folder named after a hash of the
// file's canonical path: every process of the user reaches that folder,
// whatever its runtime folder, and every name of one file (a link, "..")
// meets the same lock. Lock files are never removed: removing one would let
// two holders lock two different files. flock waits until the lock is free;
// it is not re-entrant (a second FileLock on the same file in one thread
// waits for ever).
namespace {

// The locks this thread holds, by lock file: a second lock on a file shares
// the first one's hold, so that a writer holding a file's lock may call a
// step that takes it again.
struct HeldLock {
    int fd = -1;
    int count = 0;
};
thread_local std::unordered_map<std::string, HeldLock> tHeldLocks;
// The process those holds belong to: a child made by fork holds none of them.
thread_local pid_t tHeldBy = 0;

std::unordered_map<std::string, HeldLock>& HeldLocks()
{
    if (tHeldBy != ::getpid()) {
        tHeldLocks.clear();
        tHeldBy = ::getpid();
    }
    return tHeldLocks;
}

} // namespace

FileLock::FileLock(const QString& hostPath)
{
    QString target;
    QByteArray canonical;
    int err = 0;
    if (!canonicalTarget(hostPath, &target, &canonical, &err)) {
        // The folder is what is missing (another program removed it), not the file.
        m_error = err == ENOENT ? QStringLiteral("its folder does not exist") : errnoText(err);
        return;
    }
    const auto folder = stateFolder(QStringLiteral("locks"));
    if (!folder) {
        m_error = folder.error();
        return;
    }
    const QByteArray lockPath = encodeHost(*folder) + "/lock-" + hashHex(canonical);
    if (const auto held = HeldLocks().find(lockPath.toStdString()); held != HeldLocks().end()) {
        ++held->second.count;
        m_fd = held->second.fd;
        m_lockPath = lockPath;
        return;
    }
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
    m_lockPath = lockPath;
    HeldLocks()[lockPath.toStdString()] = {fd, 1};
}

FileLock::~FileLock()
{
    if (m_fd < 0)
        return;
    auto& locks = HeldLocks();
    const auto held = locks.find(m_lockPath.toStdString());
    if (held == locks.end()) {
        // Taken before a fork: the parent's hold, not ours to let go.
        ::close(m_fd);
        return;
    }
    if (--held->second.count > 0)
        return;
    locks.erase(held);
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}

} // namespace platform
