#include "platform/core/regstore.h"

#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/core/posixfile.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// Reads use the parsed tree while the file's identity (device, inode, size,
// modification and change time) is unchanged; every write takes the file's
// lock, parses the file afresh, applies the change and replaces the file
// atomically, so two processes writing different values lose neither.
//
// A damaged file: bad lines are skipped and everything else is readable.
// Before the first rewrite of a damaged file its bytes are kept beside it as
// "<file>.damaged-<time>".
namespace platform::registry::detail {

namespace {

using posix::encodeName;
using posix::errnoText;

struct FileId {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};

    bool operator==(const FileId& o) const
    {
        if (exists != o.exists)
            return false;
        return !exists
            || (dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec
                && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec
                && ctime.tv_nsec == o.ctime.tv_nsec);
    }
};

FileId fileId(const QString& path, int* err = nullptr)
{
    FileId id;
    struct stat st {};
    if (::stat(encodeName(path).constData(), &st) != 0) {
        if (err)
            *err = errno;
        return id;
    }
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtime = st.st_mtim;
    id.ctime = st.st_ctim;
    return id;
}

struct Loaded {
    std::unique_ptr<Store> store = std::make_unique<Store>();
    FileId id;
    QString error;           // first problem, "" when none
    bool damaged = false;    // parsed with errors
    bool unreadable = false; // could not be read at all: never rewrite it
    QByteArray raw;
};

Loaded loadStore(const QString& path)
{
    Loaded l;
    int err = 0;
    // The identity is taken before reading: a change in between makes the
    // next call read again, never miss the change.
    l.id = fileId(path, &err);
    if (!l.id.exists) {
        if (err != ENOENT) {
            l.unreadable = true;
            l.error = QStringLiteral("Cannot read the registry store \"%1\": %2.").arg(path, errnoText(err));
        }
        return l;
    }
    // Never a pipe or a device, never more than our own files can be.
    QString why;
    if (!posix::readRegularFile(path, &l.raw, posix::kOwnFileLimit, &why)) {
        l.unreadable = true;
        l.error = QStringLiteral("Cannot read the registry store \"%1\": %2.").arg(path, why);
        return l;
    }
    l.error = parseStoreText(path, l.raw, *l.store);
    l.damaged = !l.error.isEmpty();
    if (!l.damaged)
        l.raw.clear(); // kept only for the copy of a damaged file
    return l;
}

struct State {
    std::mutex mutex;
    QString path;
    bool valid = false;
    Loaded loaded;
};

State& state()
{
    static State s;
    return s;
}

// Caller holds the mutex.
Store& freshStore(State& s)
{
    const QString path = storePath();
    if (!s.valid || path != s.path || !(fileId(path) == s.loaded.id)) {
        s.loaded = loadStore(path);
        s.path = path;
        s.valid = true;
    }
    return *s.loaded.store;
}

Result<> keepDamagedCopy(const QString& path, const QByteArray& bytes)
{
    const QString base = path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    int err = 0;
    for (int n = 1; n < 1000; ++n) {
        const QString copy = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
        posix::FileDescriptor fd(::open(encodeName(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!fd.valid()) {
            err = errno;
            if (err == EEXIST)
                continue;
            break;
        }
        bool ok = posix::writeAll(fd.get(), bytes.constData(), bytes.size()) && ::fsync(fd.get()) == 0;
        err = errno;
        if (fd.close() != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (ok)
            return Result<>::success();
        ::unlink(encodeName(copy).constData());
        break;
    }
    return Result<>::failure(QStringLiteral("The registry store \"%1\" is damaged and a copy of it cannot be kept beside it: %2")
                               .arg(path, errnoText(err)));
}

// A read-only store is refused, as a read-only settings file is, also for a
// user (root) whom the file system would let through.
Result<> checkWritable(const QString& path)
{
    struct stat st {};
    const QByteArray native = encodeName(path);
    if (::stat(native.constData(), &st) != 0)
        return Result<>::success(); // a new file
    if ((st.st_mode & 0222) == 0)
        return Result<>::failure(QStringLiteral("Cannot save the registry store \"%1\": the file is read-only.").arg(path));
    if (::access(native.constData(), W_OK) != 0)
        return Result<>::failure(QStringLiteral("Cannot save the registry store \"%1\": %2.").arg(path, errnoText(errno)));
    return Result<>::success();
}

} // namespace

QString storePath()
{
    const QString env = qEnvironmentVariable("ORVANE_REGISTRY_FILE");
    if (!env.isEmpty())
        return env;
    return suiteConfigFolderHost() + QStringLiteral("/registry.reg");
}

void readStore(const std::function<void(Store&)>& read)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    read(freshStore(s));
}

Result<> modifyStore(const std::function<Result<>(Store&, bool&)>& change)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    const QString path = storePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return Result<>::failure(QStringLiteral("Cannot create the folder \"%1\" of the registry store.").arg(folder));
    FileLock lock(path);
    if (!lock.locked())
        return Result<>::failure(QStringLiteral("Cannot lock the registry store \"%1\".").arg(path));

    s.loaded = loadStore(path);
    s.path = path;
    s.valid = true;
    if (s.loaded.unreadable)
        return Result<>::failure(s.loaded.error);

    bool changed = false;
    // The change is made on the tree just read; if saving fails, the tree is
    // read again on the next call, so nothing unsaved is ever visible.
    const Result<> r = change(*s.loaded.store, changed);
    if (!r || !changed)
        return r;
    s.valid = false;
    if (const Result<> writable = checkWritable(path); !writable)
        return writable;
    if (s.loaded.damaged) {
        const Result<> copy = keepDamagedCopy(path, s.loaded.raw);
        if (!copy)
            return copy;
    }
    const Result<> saved = writeFileAtomicHost(path, serialiseStore(*s.loaded.store));
    if (!saved)
        return saved;
    s.loaded.id = fileId(path);
    s.loaded.error.clear();
    s.loaded.damaged = false;
    s.loaded.raw.clear();
    s.valid = true;
    return Result<>::success();
}

LoadState loadState()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    freshStore(s);
    return {s.path, s.loaded.error, s.loaded.damaged, s.loaded.unreadable};
}

} // namespace platform::registry::detail
