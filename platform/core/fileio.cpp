#include "platform/core/fileio.h"

#include "platform/core/paths.h"
#include "platform/core/posixfile.h"

#include <QByteArrayList>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>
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
// failNextAtomicWriteOf: the file's paths (as given, canonical) and the step.
std::mutex g_failOfMutex;
QStringList g_failOf;
WriteStep g_failOfStep = WriteStep::None;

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

Result<QByteArray> readFileStartHost(const QString& hostPath, qint64 maxBytes)
{
    auto failure = [&](const QString& why) {
        return Result<QByteArray>::failure(QStringLiteral("Cannot read \"%1\": %2").arg(hostPath, why));
    };
    struct stat st {};
    QString why;
    const posix::FileDescriptor fd = posix::openRegularFile(hostPath, &st, &why);
    if (!fd.valid())
        return failure(why);
    QByteArray data(qsizetype(std::clamp<qint64>(qint64(st.st_size), 0, maxBytes)), Qt::Uninitialized);
    qsizetype got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd.get(), data.data() + got, size_t(data.size() - got));
        if (n == 0)
            break;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failure(errnoText(errno));
        }
        got += qsizetype(n);
    }
    data.truncate(got);
    return data;
}

Result<QByteArray> readFileStart(const QString& windowsPath, qint64 maxBytes)
{
    const auto host = resolveHostPath(windowsPath);
    if (!host)
        return Result<QByteArray>::failure(QStringLiteral("Cannot read \"%1\": %2").arg(windowsPath, host.error()));
    auto bytes = readFileStartHost(*host, maxBytes);
    if (!bytes)
        return Result<QByteArray>::failure(QString(bytes.error()).replace(*host, windowsPath));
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

void failNextAtomicWriteOf(const QString& hostPath, WriteStep step)
{
    const std::lock_guard<std::mutex> hold(g_failOfMutex);
    g_failOf = QStringList{QDir::cleanPath(hostPath)};
    if (const QString canonical = QFileInfo(hostPath).canonicalFilePath(); !canonical.isEmpty())
        g_failOf << canonical;
    g_failOfStep = step;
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

// Creates a file of ours (0600) named `prefix` plus a random part plus
// `suffix`; with a suffix, the name without it is free too.
posix::FileDescriptor createUnique(const QString& prefix, QString* made, const QString& suffix = QString())
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = prefix + randomPart();
        struct stat st {};
        if (!suffix.isEmpty() && ::lstat(encodeHost(name).constData(), &st) == 0) {
            errno = EEXIST;
            continue;
        }
        *made = name + suffix;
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

// A backup's copy is made under its name plus this, which no look takes for
// a backup, and renamed to it once whole and flushed.
constexpr char kPartial[] = ".part";

// The backups of saves in place of the file, beside it and in the state
// folder, and the copies not yet whole, whatever their state or owner: only
// their names are looked at.
struct Candidate {
    QString path;
    QString random; // the 13 digits that name its save
    bool inStateFolder = false;
    bool partial = false; // a copy not yet named a backup
};

// The names in a host folder that `keep` takes; none when it cannot be read.
QList<QByteArray> namesIn(const QString& folder, const std::function<bool(const QByteArray&)>& keep)
{
    QList<QByteArray> names;
    DIR* dir = ::opendir(encodeHost(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        if (keep(name))
            names << name;
    }
    ::closedir(dir);
    return names;
}

std::vector<Candidate> backupCandidates(const QString& target, const QByteArray& canonical)
{
    std::vector<Candidate> found;
    for (const QString& prefix : {besideBackupPrefix(target), stateBackupPrefix(canonical)}) {
        const QString folder = folderOf(prefix);
        const QByteArray start = encodeHost(nameOf(prefix));
        DIR* dir = ::opendir(encodeHost(folder).constData());
        if (!dir)
            continue;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (!name.startsWith(start))
                continue;
            QByteArray rest = name.mid(start.size());
            const bool partial = rest.endsWith(kPartial);
            if (partial)
                rest.chop(qsizetype(sizeof kPartial) - 1);
            if (!isRandomPart(rest))
                continue;
            found.push_back({folder + QLatin1Char('/') + posix::decodeName(name), QString::fromLatin1(rest),
                             folder == stateBackupFolder(), partial});
        }
        ::closedir(dir);
    }
    return found;
}

// A save's record of its content: length and SHA-256 of the old content (the
// backup as it must be) and of the new one (the file once the save is done).
QString contentRecordOf(const QByteArray& canonical, const QString& random)
{
    return stateBackupPrefix(canonical) + random + QStringLiteral(".new");
}

struct Content {
    qint64 size = -1;
    QByteArray sha;
    bool heldBy(const QByteArray& bytes) const { return bytes.size() == size && hashHex(bytes) == sha; }
};
struct ContentRecord {
    Content old, now;
};

QByteArray contentLine(const QByteArray& old, const QByteArray& now)
{
    return QByteArray::number(old.size()) + ' ' + hashHex(old) + ' ' + QByteArray::number(now.size()) + ' '
        + hashHex(now) + '\n';
}

std::optional<ContentRecord> readContentRecord(const QString& path)
{
    QByteArray text;
    QString why;
    if (!posix::readRegularFile(path, &text, 4096, &why))
        return std::nullopt;
    const QList<QByteArray> parts = text.trimmed().split(' ');
    if (parts.size() != 4)
        return std::nullopt;
    ContentRecord record;
    Content* contents[] = {&record.old, &record.now};
    for (int i = 0; i < 2; ++i) {
        bool ok = false;
        contents[i]->size = parts[2 * i].toLongLong(&ok);
        contents[i]->sha = parts[2 * i + 1];
        if (!ok || contents[i]->size < 0 || contents[i]->sha.size() != 64)
            return std::nullopt;
    }
    return record;
}

// Writes a small file of ours in the state folder where it stands and
// flushes it: a write cut off leaves a torn record, which is written again or
// removed later, never a temporary file beside it.
bool writeRecord(const QString& path, const QByteArray& bytes)
{
    posix::FileDescriptor fd(
        ::open(encodeHost(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600));
    return fd.valid() && writeAll(fd.get(), bytes.constData(), bytes.size()) && ::fsync(fd.get()) == 0;
}

// A folder the user alone may write: the user's, without write permission
// for group or others. `follow`: the path may be a link to it.
bool privateFolder(const QString& folder, bool follow)
{
    struct stat st {};
    const QByteArray path = encodeHost(folder);
    return (follow ? ::stat(path.constData(), &st) : ::lstat(path.constData(), &st)) == 0 && S_ISDIR(st.st_mode)
        && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0;
}

// A backup as the user's own save leaves it: a regular file with no other
// name (a link to someone's file is another name of it), the user's, that no
// one else may write.
bool ownBackupFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 022) == 0 && st.st_nlink == 1;
}

// A backup found left over, held open (with a shared lock) while it is looked at.
struct Found {
    Candidate candidate;
    posix::FileDescriptor fd;
    struct stat st {};
};

// The candidates that are the user's own backups, or copies not yet whole,
// and whose writer is gone (it held the copy's lock from its making while it
// lived), the newest first. A file in the state folder is the user's where
// that folder is; one beside the file where its folder is the user's alone,
// or where a save of ours recorded it.
std::vector<Found> leftOver(const QString& target, const QByteArray& canonical)
{
    const bool stateOwn = privateFolder(suiteStateFolderHost(), false) && privateFolder(stateBackupFolder(), false);
    const bool besideOwn = privateFolder(folderOf(target), true);
    std::vector<Found> found;
    for (Candidate& candidate : backupCandidates(target, canonical)) {
        if (candidate.inStateFolder ? !stateOwn : !besideOwn) {
            struct stat record {};
            if (candidate.inStateFolder || !stateOwn
                || ::lstat(encodeHost(contentRecordOf(canonical, candidate.random)).constData(), &record) != 0
                || !S_ISREG(record.st_mode))
                continue;
        }
        posix::FileDescriptor fd(
            ::open(encodeHost(candidate.path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        Found f{std::move(candidate), std::move(fd), {}};
        if (!f.fd.valid() || ::fstat(f.fd.get(), &f.st) != 0 || !ownBackupFile(f.st)
            || ::flock(f.fd.get(), LOCK_SH | LOCK_NB) != 0)
            continue;
        found.push_back(std::move(f));
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        const struct timespec& x = a.st.st_mtim;
        const struct timespec& y = b.st.st_mtim;
        return x.tv_sec != y.tv_sec ? x.tv_sec > y.tv_sec : x.tv_nsec > y.tv_nsec;
    });
    return found;
}

// What the state folder holds for the file that nothing needs any more:
// records of saves whose backup is gone (a save cut off as it removed its
// backup), temporary files of records, and the record of the file's path
// once it has no backup.
void tidyState(const QString& target, const QByteArray& canonical)
{
    const QString folder = stateBackupFolder();
    const QByteArray hash = hashHex(canonical);
    const QList<QByteArray> names = namesIn(
        folder, [&](const QByteArray& name) { return name.startsWith(hash) || name.startsWith('.' + hash); });
    if (names.isEmpty())
        return;
    const std::vector<Candidate> backups = backupCandidates(target, canonical);
    QList<QByteArray> gone;
    for (const QByteArray& name : names) {
        if (name.startsWith('.' + hash + ".path.tmp-")) {
            gone << name;
        } else if (name.startsWith(hash + ".bak-") && name.endsWith(".new")) {
            const QByteArray random = name.mid(hash.size() + 5).chopped(4);
            if (std::none_of(backups.begin(), backups.end(),
                             [&](const Candidate& c) { return c.random == QLatin1String(random); }))
                gone << name;
        } else if (name == hash + ".path" && backups.empty()) {
            gone << name;
        }
    }
    for (const QByteArray& name : gone)
        ::unlink((encodeHost(folder) + '/' + name).constData());
}

// Removes a backup whose content is no longer needed, and its record.
void removeBackup(const QString& backup, const QString& random, const QByteArray& canonical)
{
    ::unlink(encodeHost(backup).constData());
    ::unlink(encodeHost(contentRecordOf(canonical, random)).constData());
}

// The same for a backup found left over: only while its name still names
// the file that was looked at.
void retire(const Found& found, const QByteArray& canonical)
{
    struct stat now {};
    if (::lstat(encodeHost(found.candidate.path).constData(), &now) != 0 || now.st_dev != found.st.st_dev
        || now.st_ino != found.st.st_ino)
        return;
    removeBackup(found.candidate.path, found.candidate.random, canonical);
}

// Takes out of what a look found the copies that saves cut off before they
// were whole left, and removes them: their saves never touched the file, so
// they hold nothing to put back (one whose writer still holds it belongs to
// a save running now and was never found). Whether there was one.
bool dropPartialCopies(std::vector<Found>* found, const QByteArray& canonical)
{
    std::vector<Found> kept;
    for (Found& f : *found) {
        if (f.candidate.partial)
            retire(f, canonical);
        else
            kept.push_back(std::move(f));
    }
    const bool dropped = kept.size() < found->size();
    *found = std::move(kept);
    return dropped;
}

// The start of the name of the temporary file a replacing save writes
// beside the file: ".<name>.tmp-", then base-36 digits.
QString tempPrefix(const QString& target)
{
    return folderOf(target) + QStringLiteral("/.") + stemOf(target) + QStringLiteral(".tmp-");
}

// Removes the temporary files of replacing saves of the file whose writer is
// gone (killed between its steps): the user's own (a regular file with no
// other name, the user's), whose lock is free. A writer holds its temporary
// file's lock from its making to its rename, so a save running now keeps its own.
void dropDeadTemps(const QString& target)
{
    const QString prefix = tempPrefix(target);
    const QString folder = folderOf(prefix);
    const QByteArray start = encodeHost(nameOf(prefix));
    const QList<QByteArray> names = namesIn(folder, [&](const QByteArray& name) {
        const QByteArray rest = name.mid(start.size());
        return name.startsWith(start) && !rest.isEmpty() && rest.size() <= kRandomLength
            && std::all_of(rest.begin(), rest.end(),
                           [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'); });
    });
    for (const QByteArray& name : names) {
        const QByteArray path = encodeHost(folder) + '/' + name;
        posix::FileDescriptor fd(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat held {};
        struct stat now {};
        if (!fd.valid() || ::fstat(fd.get(), &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != ::geteuid()
            || held.st_nlink != 1 || ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::lstat(path.constData(), &now) == 0 && now.st_dev == held.st_dev && now.st_ino == held.st_ino)
            ::unlink(path.constData());
    }
}

// After a save of the file that succeeded: the backups earlier saves left
// hold older content than it; they go, and so do copies never finished and
// the temporary files of saves cut off.
void retireEarlierBackups(const QString& target)
{
    dropDeadTemps(target);
    QString finalPath;
    QByteArray canonical;
    int err = 0;
    if (!canonicalTarget(target, &finalPath, &canonical, &err))
        return;
    for (const Found& found : leftOver(finalPath, canonical))
        retire(found, canonical);
    tidyState(finalPath, canonical);
}

// The whole content of a file held open; false when it cannot be read.
bool readHeld(int fd, QByteArray* out)
{
    struct stat st {};
    return ::lseek(fd, 0, SEEK_SET) == 0 && ::fstat(fd, &st) == 0
        && posix::readAll(fd, out, posix::kNoLimit, qint64(st.st_size));
}

// Drops the left-over backups that hold nothing to put back, going from the
// newest to the oldest with what came after each (the file now, then the
// content the next save began from): a backup that is not the whole old
// content its record names (the save was cut off while copying, before the
// file was touched); a save that finished (what came after holds the whole
// content it wrote), and with it every earlier one; a save that changed
// nothing (what came after is the backup's content).
void settle(std::vector<Found>* found, const QString& target, const QByteArray& canonical)
{
    QByteArray after;
    QString why;
    if (found->empty() || !posix::readRegularFile(target, &after, posix::kNoLimit, &why))
        return;
    std::vector<Found> kept;
    for (std::size_t i = 0; i < found->size(); ++i) {
        Found& backup = (*found)[i];
        QByteArray content;
        if (!readHeld(backup.fd.get(), &content)) {
            // Nothing more is known of this one and the earlier ones.
            for (std::size_t j = i; j < found->size(); ++j)
                kept.push_back(std::move((*found)[j]));
            break;
        }
        const std::optional<ContentRecord> record =
            readContentRecord(contentRecordOf(canonical, backup.candidate.random));
        if (record && !record->old.heldBy(content)) {
            retire(backup, canonical);
            continue;
        }
        if (record && record->now.heldBy(after)) {
            if (i == 0) {
                // The save's own flush may never have come.
                const posix::FileDescriptor file(
                    ::open(encodeHost(target).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
                if (file.valid())
                    ::fsync(file.get());
            }
            for (std::size_t j = i; j < found->size(); ++j)
                retire((*found)[j], canonical);
            break;
        }
        if (content == after) {
            retire(backup, canonical);
            continue;
        }
        after = std::move(content);
        kept.push_back(std::move(backup));
    }
    *found = std::move(kept);
    tidyState(target, canonical);
}

bool writeAt(int fd, const QByteArray& bytes)
{
    return ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, bytes.constData(), bytes.size());
}

// Ends the process at this step when a test armed it.
void crashAt(WriteStep armed, WriteStep step)
{
    if (armed == step)
        ::raise(SIGKILL);
}

// Gives the whole copy the backup's name; never over a file of that name.
bool nameBackup(const QString& partial, const QString& backup)
{
    const QByteArray from = encodeHost(partial);
    const QByteArray to = encodeHost(backup);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // A file system without the no-replace rename.
    struct stat st {};
    if (::lstat(to.constData(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

// The backup of a save in place: beside the file where its folder takes one,
// else in the state folder. First the state folder gets the record of the
// file's canonical path (`*canonical`): whoever looks there learns whose
// backups those are. The copy is made under a name no look takes for a
// backup (the backup's name plus ".part") and locked as it is made, held
// until the backup is removed, so that a copy or backup whose lock is free
// tells of a save cut off; then the record of the save's content (old and
// new), so that the next open knows the copy as ours and whether the backup
// is whole and whether the save finished. Only once the copy is whole and
// flushed does it get the backup's name, so a backup is never less than
// the old content, and the file is touched after that.
// The backup, its name and the record are on the disk when this returns
// (`*random` names the save); else `*why` says why there is none.
posix::FileDescriptor makeBackup(const QString& target, const QByteArray& old, const QByteArray& now, QString* backup,
                                 QString* random, QByteArray* canonical, WriteStep kill, QString* why)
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
        if (!writeRecord(record, *canonical + '\n')) {
            *why = QStringLiteral("Cannot save \"%1\": %2").arg(record, errnoText(errno));
            return posix::FileDescriptor();
        }
    }
    const QString partialSuffix = QString::fromLatin1(kPartial);
    QString partial;
    posix::FileDescriptor copy;
    for (int attempt = 0; attempt < 100 && !copy.valid(); ++attempt) {
        copy = createUnique(besideBackupPrefix(target), &partial, partialSuffix);
        err = errno;
        if (!copy.valid() && (err == EACCES || err == EPERM || err == EROFS)) {
            copy = createUnique(stateBackupPrefix(*canonical), &partial, partialSuffix);
            err = errno;
        }
        if (!copy.valid())
            break;
        // A look for left-over copies may have taken the new, empty file
        // before its lock (and removed it): then it is given up for another.
        struct stat made {}, named {};
        if (::flock(copy.get(), LOCK_EX | LOCK_NB) == 0 && ::fstat(copy.get(), &made) == 0 && made.st_nlink == 1
            && ::lstat(encodeHost(partial).constData(), &named) == 0 && named.st_dev == made.st_dev
            && named.st_ino == made.st_ino)
            break;
        if (::fstat(copy.get(), &made) == 0 && ::lstat(encodeHost(partial).constData(), &named) == 0
            && named.st_dev == made.st_dev && named.st_ino == made.st_ino)
            ::unlink(encodeHost(partial).constData());
        copy = posix::FileDescriptor();
        err = EAGAIN;
    }
    if (copy.valid()) {
        *backup = partial.chopped(partialSuffix.size());
        *random = backup->right(kRandomLength);
        bool named = false;
        if (writeRecord(contentRecordOf(*canonical, *random), contentLine(old, now))) {
            syncFolder(stateBackupFolder());
            crashAt(kill, WriteStep::BackupCreated);
            if (kill == WriteStep::BackupHalf) {
                writeAll(copy.get(), old.constData(), old.size() / 2);
                crashAt(kill, WriteStep::BackupHalf);
            }
            if (writeAll(copy.get(), old.constData(), old.size()) && ::fsync(copy.get()) == 0) {
                crashAt(kill, WriteStep::BackupCopied);
                named = nameBackup(partial, *backup);
            }
        }
        if (named) {
            syncFolder(folderOf(*backup));
            return copy;
        }
        err = errno;
        removeBackup(partial, *random, *canonical);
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
    auto crash = [kill](WriteStep step) { crashAt(kill, step); };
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
    QString random;
    QByteArray canonical;
    QString why = errnoText(EIO);
    posix::FileDescriptor copy;
    if (fault != WriteStep::CreateTemp)
        copy = makeBackup(target, old, bytes, &backup, &random, &canonical, kill, &why);
    if (!copy.valid())
        return Result<>::failure(QStringLiteral("Cannot save \"%1\": the backup copy cannot be made: %2").arg(hostPath, why));
    crash(WriteStep::CreateTemp);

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
        crash(WriteStep::Write);
        stop(QStringLiteral("writing failed"), ENOSPC);
    } else if (!writeAt(fd.get(), bytes)) {
        stop(QStringLiteral("writing failed"), errno);
    } else {
        crash(WriteStep::Rename);
        if (fault == WriteStep::Rename || ::ftruncate(fd.get(), off_t(bytes.size())) != 0) {
            stop(QStringLiteral("cutting the file to its new length failed"), fault == WriteStep::Rename ? EIO : errno);
        } else {
            crash(WriteStep::Flush);
            if (fault == WriteStep::Flush || ::fsync(fd.get()) != 0)
                stop(QStringLiteral("flushing to disk failed"), fault == WriteStep::Flush ? EIO : errno);
        }
    }
    if (what.isEmpty()) {
        crash(WriteStep::Cleanup);
        removeBackup(backup, random, canonical);
        retireEarlierBackups(target);
        return Result<>::success();
    }

    // Put the old content back; the backup goes only once that holds.
    const bool restored = writeAt(fd.get(), old) && ::ftruncate(fd.get(), off_t(old.size())) == 0 && ::fsync(fd.get()) == 0;
    QString reason = QStringLiteral("Cannot save \"%1\": %2: %3").arg(hostPath, what, errnoText(err));
    if (restored) {
        removeBackup(backup, random, canonical);
        tidyState(target, canonical);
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
    WriteStep fault = g_failAt.exchange(WriteStep::None);
    auto failure = [&](const QString& what, int err) {
        return Result<>::failure(QStringLiteral("Cannot save \"%1\": %2: %3").arg(hostPath, what, errnoText(err)));
    };

    QString target;
    int err = 0;
    if (!finalTarget(hostPath, &target, &err))
        return failure(QStringLiteral("the link cannot be followed"), err);
    if (fault == WriteStep::None) {
        const std::lock_guard<std::mutex> hold(g_failOfMutex);
        if (!g_failOf.isEmpty() &&
            (g_failOf.contains(QDir::cleanPath(hostPath)) || g_failOf.contains(QDir::cleanPath(target)) ||
             g_failOf.contains(QFileInfo(hostPath).canonicalFilePath()))) {
            fault = g_failOfStep;
            g_failOf.clear();
        }
    }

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
        temp = tempPrefix(target) + QString::number(QRandomGenerator::global()->generate64(), 36);
        fd = ::open(encodeHost(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
        if (fd < 0)
            continue;
        // Held while this save lives, so the next save tells it from a dead
        // one's; one another save's tidying took before the lock is made again.
        struct stat made {};
        struct stat named {};
        if (::flock(fd, LOCK_EX) != 0 || ::fstat(fd, &made) != 0
            || ::lstat(encodeHost(temp).constData(), &named) != 0 || named.st_ino != made.st_ino
            || named.st_dev != made.st_dev) {
            ::close(fd);
            fd = -1;
            errno = EEXIST;
        }
    }
    if (fd < 0) {
        err = errno;
        // A folder that takes no new file may still hold a writable file.
        if (exists && (err == EACCES || err == EPERM))
            return inPlace();
        return failure(QStringLiteral("the temporary file cannot be created"), err);
    }
    // The lock lives on past the close, up to the rename.
    const posix::FileDescriptor tempLock(::dup(fd));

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
    retireEarlierBackups(target);
    return Result<>::success();
}

Result<> checkWritableHost(const QString& hostPath)
{
    auto refused = [&](const QString& why) {
        return Result<>::failure(QStringLiteral("Cannot save \"%1\": %2").arg(hostPath, why));
    };
    QString target;
    int err = 0;
    if (!finalTarget(hostPath, &target, &err))
        return refused(QStringLiteral("the link cannot be followed: %1").arg(errnoText(err)));
    struct stat st {};
    const QByteArray targetEncoded = encodeHost(target);
    const bool exists = ::stat(targetEncoded.constData(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return refused(QStringLiteral("it is a folder: %1").arg(errnoText(EISDIR)));
    if (exists && !S_ISREG(st.st_mode))
        return refused(QStringLiteral("it is not a file."));
    if (exists)
        if (const QString problem = accessProblem(targetEncoded, st, false); !problem.isEmpty())
            return refused(problem);
    const QByteArray folder = encodeHost(folderOf(target));
    struct stat fst {};
    if (::stat(folder.constData(), &fst) != 0)
        return refused(QStringLiteral("its folder cannot be reached: %1").arg(errnoText(errno)));
    const QString folderProblem = accessProblem(folder, fst, true);
    if (!exists && !folderProblem.isEmpty())
        return refused(folderProblem);
    // Written in place, with its backup in the state folder.
    if (exists && !folderProblem.isEmpty())
        if (const Result<QString> backups = stateFolder(QStringLiteral("backups")); !backups)
            return refused(QStringLiteral("no backup of it can be made: %1").arg(backups.error()));
    return Result<>::success();
}

Result<> checkWritable(const QString& windowsPath)
{
    const auto host = resolveHostPath(windowsPath);
    if (!host)
        return Result<>::failure(QStringLiteral("Cannot save \"%1\": %2").arg(windowsPath, host.error()));
    const Result<> r = checkWritableHost(*host);
    if (!r)
        return Result<>::failure(QString(r.error()).replace(*host, windowsPath));
    return r;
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

std::vector<LeftOverBackup> findLeftOverBackupsHost(const QString& hostPath)
{
    QString target;
    QByteArray canonical;
    int err = 0;
    if (!canonicalTarget(hostPath, &target, &canonical, &err) || backupCandidates(target, canonical).empty())
        return {};
    // A save of ours makes its backup and locks it in two steps; under the
    // file's lock no save of ours is between them.
    FileLock lock(hostPath);
    std::vector<Found> found = leftOver(target, canonical);
    if (dropPartialCopies(&found, canonical) && found.empty())
        tidyState(target, canonical);
    settle(&found, target, canonical);
    std::vector<LeftOverBackup> backups;
    for (const Found& f : found)
        backups.push_back({f.candidate.path, QDateTime::fromMSecsSinceEpoch(qint64(f.st.st_mtim.tv_sec) * 1000
                                                                            + f.st.st_mtim.tv_nsec / 1000000)});
    return backups;
}

std::vector<LeftOverBackup> findLeftOverBackups(const QString& windowsPath)
{
    const auto host = resolveHostPath(windowsPath);
    if (!host)
        return {};
    std::vector<LeftOverBackup> backups = findLeftOverBackupsHost(*host);
    for (LeftOverBackup& backup : backups)
        backup.path = toWindowsPath(backup.path);
    return backups;
}

namespace {

QStringList pathsOf(const std::vector<LeftOverBackup>& backups)
{
    QStringList paths;
    for (const LeftOverBackup& backup : backups)
        paths << backup.path;
    return paths;
}

} // namespace

QStringList leftOverBackupsHost(const QString& hostPath)
{
    return pathsOf(findLeftOverBackupsHost(hostPath));
}

QStringList leftOverBackups(const QString& windowsPath)
{
    return pathsOf(findLeftOverBackups(windowsPath));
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
    // Only what a look would offer now: never a copy cut off before it was
    // whole, nor over a file its save finished or never changed.
    std::vector<Found> found = leftOver(target, canonical);
    if (dropPartialCopies(&found, canonical) && found.empty())
        tidyState(target, canonical);
    settle(&found, target, canonical);
    const auto listed = std::find_if(found.begin(), found.end(),
                                     [&](const Found& f) { return f.candidate.path == backupHostPath; });
    if (listed == found.end())
        return failure(QStringLiteral("it is no backup that a save of that file left, or the file needs nothing from it."));
    const Candidate candidate = listed->candidate;
    const struct stat seen = listed->st;
    found.clear(); // their shared locks go
    // Held until the backup is gone, so that no other program of ours takes
    // it for left over meanwhile; the very file that was looked at.
    posix::FileDescriptor held(
        ::open(encodeHost(backupHostPath).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat st {};
    QByteArray old;
    if (!held.valid() || ::fstat(held.get(), &st) != 0 || !ownBackupFile(st) || st.st_dev != seen.st_dev
        || st.st_ino != seen.st_ino)
        return failure(QStringLiteral("it is no backup that a save of that file left."));
    if (::flock(held.get(), LOCK_EX | LOCK_NB) != 0)
        return failure(QStringLiteral("another program is using the backup."));
    if (!readHeld(held.get(), &old))
        return failure(errnoText(errno));
    if (const auto record = readContentRecord(contentRecordOf(canonical, candidate.random));
        record && !record->old.heldBy(old))
        return failure(QStringLiteral("the backup is incomplete."));
    if (const Result<> written = writeFileAtomicHost(hostPath, old); !written)
        return Result<>::failure(written.error() + QStringLiteral(" The backup \"%1\" is kept.").arg(backupHostPath));
    removeBackup(backupHostPath, candidate.random, canonical);
    tidyState(target, canonical);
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
// two holders lock two different files. flock is not re-entrant (a second
// flock on the same file from one thread would wait for ever), hence the
// thread's own count of its holds.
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

std::atomic<int> gLockWaitMs{-1};

// The lock file of a file, or why there is none.
bool lockPathOf(const QString& hostPath, QByteArray* lockPath, QString* error)
{
    QString target;
    QByteArray canonical;
    int err = 0;
    if (!canonicalTarget(hostPath, &target, &canonical, &err)) {
        // The folder is what is missing (another program removed it), not the file.
        *error = err == ENOENT ? QStringLiteral("its folder does not exist") : errnoText(err);
        return false;
    }
    const auto folder = stateFolder(QStringLiteral("locks"));
    if (!folder) {
        *error = folder.error();
        return false;
    }
    *lockPath = encodeHost(*folder) + "/lock-" + hashHex(canonical);
    return true;
}

// Waits for the lock up to the deadline, polling: a blocking flock cannot be
// given a time limit. 0 when taken, ETIMEDOUT past the deadline, else errno.
int lockBefore(int fd, std::chrono::steady_clock::time_point deadline)
{
    auto pause = std::chrono::milliseconds(1);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return errno;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return ETIMEDOUT;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
        pause = std::min(pause * 2, std::chrono::milliseconds(20));
    }
}

} // namespace

int lockWaitMilliseconds()
{
    if (const int set = gLockWaitMs.load(); set >= 0)
        return set;
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("ORVANE_LOCK_WAIT_MS", &ok);
    return ok && ms >= 0 ? ms : 5000;
}

void setLockWaitMilliseconds(int ms)
{
    gLockWaitMs = ms;
}

FileLock::FileLock(const QString& hostPath, const LockBusy& busy)
{
    QByteArray lockPath;
    if (!lockPathOf(hostPath, &lockPath, &m_error))
        return;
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
    for (;;) {
        const int wait = lockWaitMilliseconds();
        const int err = lockBefore(fd, std::chrono::steady_clock::now() + std::chrono::milliseconds(wait));
        if (err == 0)
            break;
        if (err == ETIMEDOUT && busy && busy(hostPath))
            continue;
        m_busy = err == ETIMEDOUT;
        m_error = m_busy ? QStringLiteral("another program holds it (its lock was not free within %1 seconds)")
                               .arg(QString::number(wait / 1000.0))
                         : errnoText(err);
        ::close(fd);
        return;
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

FileLocks::FileLocks(const QStringList& hostPaths, const LockBusy& busy)
{
    std::vector<std::pair<QByteArray, QString>> files; // canonical path, host path
    for (const QString& hostPath : hostPaths) {
        QString target;
        QByteArray canonical;
        int err = 0;
        if (!canonicalTarget(hostPath, &target, &canonical, &err)) {
            m_failed = hostPath;
            m_error = err == ENOENT ? QStringLiteral("its folder does not exist") : errnoText(err);
            return;
        }
        files.emplace_back(canonical, hostPath);
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                files.end());
    for (const auto& file : files)
        m_order << file.second;
    for (;;) {
        bool again = false;
        for (const QString& hostPath : std::as_const(m_order)) {
            auto lock = std::make_unique<FileLock>(hostPath);
            if (lock->locked()) {
                m_locks.push_back(std::move(lock));
                continue;
            }
            const bool wasBusy = lock->busy();
            const QString why = lock->error();
            lock.reset();
            m_locks.clear(); // none held while the question is open
            if (wasBusy && busy && busy(hostPath)) {
                again = true;
                break;
            }
            m_failed = hostPath;
            m_error = why;
            m_busy = wasBusy;
            return;
        }
        if (!again) {
            m_locked = true;
            return;
        }
    }
}

bool holdsFileLock(const QString& hostPath)
{
    QByteArray lockPath;
    QString error;
    return lockPathOf(hostPath, &lockPath, &error) && HeldLocks().count(lockPath.toStdString()) > 0;
}

} // namespace platform
