#include "platform/ini/profile.h"

#include "platform/core/environment.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/core/posixfile.h"
#include "platform/ini/document.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QPointer>
#include <QtDebug>

#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform::profile {

namespace {

using ini::Document;

// What a stat() says of a file; any difference means the file changed.
struct Identity {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    int64_t mtimeNs = 0;
    int64_t ctimeNs = 0;
    mode_t mode = 0;
    bool operator==(const Identity&) const = default;
};

[[gnu::hot]] Identity identityOf(const struct stat& st);

[[gnu::hot]] Identity identityOf(const char* hostPath)
{
    struct stat st {};
    if (::stat(hostPath, &st) != 0)
        return Identity{};
    return identityOf(st);
}

[[gnu::hot]] Identity identityOf(const struct stat& st)
{
    Identity id;
    id.exists = true;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.ctimeNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    id.mode = st.st_mode;
    return id;
}

// Reads a whole file (never a pipe or device, never more than the limit of
// our own files); *id describes the file the bytes came from (not a file
// renamed over it meanwhile).
std::optional<QByteArray> readWhole(const QString& hostPath, Identity* id, QString* error)
{
    QByteArray data;
    struct stat st {};
    if (!posix::readRegularFile(hostPath, &data, posix::kOwnFileLimit, error, &st))
        return std::nullopt;
    *id = identityOf(st);
    return data;
}

// Whether the file holds exactly `expected`, compared piece by piece so that
// the usual answer (yes) costs no buffer of the file's size.
bool holdsExactly(const QString& hostPath, const QByteArray& expected)
{
    struct stat st {};
    QString why;
    const posix::FileDescriptor fd = posix::openRegularFile(hostPath, &st, &why);
    bool same = fd.valid() && st.st_size == expected.size();
    qsizetype at = 0;
    static thread_local char buf[65536];
    while (same) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            same = n == 0 && at == expected.size();
            break;
        }
        same = at + n <= expected.size() && std::memcmp(buf, expected.constData() + at, size_t(n)) == 0;
        at += n;
    }
    return same;
}

enum class OpType { SetValue, DeleteKey, DeleteSection, WriteSection };

// A write queued for the disk, kept so that it can be applied again to the
// file's new contents when another program changed it.
struct Op {
    OpType type;
    QString section;
    QString key;
    QString value;
    QStringList lines;
    QString after; // SetValue of a new key: the key it follows, when there
};

Result<> apply(Document& doc, const Op& op)
{
    switch (op.type) {
    case OpType::SetValue:
        return doc.setValue(op.section, op.key, op.value, op.after);
    case OpType::DeleteKey:
        doc.removeKey(op.section, op.key);
        return Result<>::success();
    case OpType::DeleteSection:
        doc.removeSection(op.section);
        return Result<>::success();
    case OpType::WriteSection:
        return doc.replaceSection(op.section, op.lines);
    }
    return Result<>::success();
}

struct Entry {
    QString host;
    QByteArray hostEncoded;
    QString windows; // as first named, for messages
    Identity id;
    std::optional<Document> doc;
    std::deque<Op> pending; // no relocation as a burst grows
    QString unreported; // failure of an automatic flush not yet returned
};

struct Entry;

struct PathMapping {
    QString host;
    uint64_t context = 0;
};

// The entry a file's name led to last: the programs read one file many times
// in a row, and this spares the two hash lookups of name and host path.
struct LastFile {
    QString file;
    uint64_t context = 0;
    std::shared_ptr<Entry> entry;
};

struct State {
    QHash<QString, PathMapping> paths;
    LastFile last;
    QHash<QString, std::shared_ptr<Entry>> entries;
    bool flushQueued = false;
    int flushHolds = 0; // QueuedFlushHold objects alive
    bool exitHooked = false;
    bool exitFlushed = false;            // the exit flush has run: later writes go to the disk at once
    QPointer<QCoreApplication> hookedApp; // the application whose end flushes
    WriteFailureHandler handler;
};

// Never destroyed: the exit flush runs after static objects are gone.
State& state()
{
    static State* s = new State;
    return *s;
}

// The engine's lock, recursive (a write-failure handler may call the engine
// again). Its common case touches only itself and the thread's control
// block, where a library mutex also runs its own code, each page of it one
// more walk of the page tables after the stat of every read; a contended
// lock sleeps in the kernel.
class EngineLock {
public:
    constexpr EngineLock() = default;
    [[gnu::hot]] void lock()
    {
        const void* self = threadSelf();
        if (m_owner.load(std::memory_order_relaxed) == self) {
            ++m_depth;
            return;
        }
        uint32_t c = 0;
        if (!m_word.compare_exchange_strong(c, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
            if (c != 2)
                c = m_word.exchange(2, std::memory_order_acquire);
            while (c != 0) {
                ::syscall(SYS_futex, &m_word, FUTEX_WAIT_PRIVATE, 2u, nullptr, nullptr, 0);
                c = m_word.exchange(2, std::memory_order_acquire);
            }
        }
        m_owner.store(self, std::memory_order_relaxed);
        m_depth = 1;
    }
    [[gnu::hot]] void unlock()
    {
        if (--m_depth)
            return;
        m_owner.store(nullptr, std::memory_order_relaxed);
        if (m_word.exchange(0, std::memory_order_release) == 2)
            ::syscall(SYS_futex, &m_word, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
    }

private:
    static const void* threadSelf() { return __builtin_thread_pointer(); }
    std::atomic<uint32_t> m_word{0}; // 0 free, 1 held, 2 held and waited for
    std::atomic<const void*> m_owner{nullptr};
    uint32_t m_depth = 0; // the owner's alone
};

constexpr size_t kHostRoom = 1024;

// What a read of the last file touches besides the file's entry, in one page
// of its own: after the stat of every read each page touched costs a walk of
// the page tables on machines whose system calls empty the translation
// cache, and a cached read is little else.
struct alignas(4096) Hot {
    // In the order a read of the last file takes them, so that it touches
    // few lines of the page too.
    EngineLock lock;
    // State::last again, for the read of the last file: its name's
    // characters by address (kept alive by State::last), the entry and the
    // host path as stat() takes it (empty when it does not fit).
    const QChar* lastFileData = nullptr;
    qsizetype lastFileSize = -1;
    Entry* lastEntry = nullptr;
    uint64_t lastContext = 0;
    // What the mapping of a drive path depends on besides the path itself
    // (a hash of it), taken again only when the environment changed.
    uint64_t context = 0;
    // The last entry's identity and read index as a read left them (see
    // Document::ReadView); invalid after anything else the engine does to
    // an entry (invalidate()), so that a read again of an unchanged file
    // touches neither the entry nor its document.
    Document::ReadView view;
    Identity lastId;
    uint32_t lastHostSize = 0;
    char lastHost[kHostRoom] = {};
    EnvironmentWatch environment;
};
static_assert(sizeof(Hot) <= 4096);
// Nothing to destroy: the exit flush and static objects' destructors still
// take the lock.
static_assert(std::is_trivially_destructible_v<Hot>);
constinit Hot hot;

using Guard = std::lock_guard<EngineLock>;

void invalidate()
{
    hot.view = Document::ReadView();
}

QString saveFailure(const QString& file, const QString& why)
{
    return QStringLiteral("Cannot save \"%1\": %2").arg(file, why);
}

// What the mapping of a drive path depends on besides the path itself.
[[gnu::hot]] uint64_t mappingContext()
{
    if (!hot.environment.changed())
        return hot.context;
    uint64_t h = 0;
    for (const char* name : {"ORVANE_DRIVE_MAP", "WINEPREFIX", "HOME", "XDG_CONFIG_HOME"}) {
        const char* v = std::getenv(name);
        const uint64_t part = v ? std::hash<std::string_view>{}(std::string_view(v)) : 0x9e3779b97f4a7c15ull;
        h = (h ^ part) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
    }
    hot.context = h;
    return h;
}

bool isAbsoluteDrivePath(const QString& p)
{
    return p.size() >= 3 && p.at(1) == u':' && (p.at(2) == u'\\' || p.at(2) == u'/') && p.at(0).isLetter();
}

// Mapping a path costs far more than a cached read; absolute drive paths are
// remembered while the drive map's inputs stay the same.
Result<QString> hostPathOf(const QString& file, bool fresh)
{
    State& st = state();
    const bool cacheable = isAbsoluteDrivePath(file);
    uint64_t context = 0;
    if (cacheable) {
        context = mappingContext();
        if (!fresh) {
            const auto it = st.paths.constFind(file);
            if (it != st.paths.cend() && it->context == context)
                return it->host;
        }
    }
    const auto host = resolveHostPath(file);
    if (host && cacheable)
        st.paths.insert(file, PathMapping{*host, context});
    return host;
}

void notify(const QString& file, const QString& reason)
{
    State& st = state();
    if (st.handler)
        st.handler(file, reason);
    else
        qWarning().noquote() << reason;
}

void dropPending(Entry& e)
{
    invalidate();
    e.pending.clear();
    e.doc.reset(); // the next call reads what the disk really holds
    e.id = Identity{};
}

// Reads the file again; queued writes are applied again to new contents.
[[gnu::noinline]] void reload(Entry& e, const Identity& now)
{
    invalidate();
    QByteArray bytes;
    Identity id = now;
    if (now.exists) {
        QString error;
        if (auto read = readWhole(e.host, &id, &error))
            bytes = std::move(*read);
        else
            id = Identity{}; // unreadable: reads see an empty file; try again next time
    }
    const auto ansi = e.doc ? e.doc->ansiCodec() : Codec::systemAnsi();
    Document doc = Document::parse(std::move(bytes), ansi);
    for (const Op& op : e.pending) {
        if (Result<> r = apply(doc, op); !r) {
            // The file changed so that a queued write no longer fits (its
            // encoding changed): that write cannot happen.
            const QString why = saveFailure(e.windows, r.error());
            e.pending.clear();
            doc = Document::parse(doc.source(), ansi);
            e.unreported = why;
            notify(e.windows, why);
            break;
        }
    }
    e.doc = std::move(doc);
    e.id = id;
}

// Brings the cached document up to the file on disk; `hostPath` is the
// entry's, encoded.
[[gnu::hot]] void refresh(Entry& e, const char* hostPath)
{
    const Identity now = identityOf(hostPath);
    if (!e.doc || now != e.id)
        reload(e, now);
}

void refresh(Entry& e)
{
    refresh(e, e.hostEncoded.constData());
}

void rememberLast(State& st, LastFile last)
{
    invalidate();
    st.last = std::move(last);
    hot.lastFileData = st.last.file.constData();
    hot.lastFileSize = st.last.file.size();
    hot.lastContext = st.last.context;
    hot.lastEntry = st.last.entry.get();
    const QByteArray& host = hot.lastEntry->hostEncoded;
    hot.lastHostSize = host.size() < qsizetype(kHostRoom) ? uint32_t(host.size()) : 0;
    if (hot.lastHostSize)
        std::memcpy(hot.lastHost, host.constData(), size_t(host.size()) + 1);
}

void forgetLast(State& st)
{
    invalidate();
    st.last = LastFile{};
    hot.lastFileData = nullptr;
    hot.lastFileSize = -1;
    hot.lastEntry = nullptr;
    hot.lastHostSize = 0;
}

[[gnu::noinline]] Entry* entryFor(const QString& file, const QString& host, bool cacheable)
{
    State& st = state();
    auto it = st.entries.find(host);
    if (it == st.entries.end()) {
        auto e = std::make_shared<Entry>();
        e->host = host;
        e->hostEncoded = posix::encodeName(host);
        e->windows = file;
        it = st.entries.insert(host, e);
    }
    if (cacheable)
        rememberLast(st, LastFile{file, hot.context, *it});
    return it->get();
}

// The entry of a file's name other than the last one read.
[[gnu::noinline]] Result<Entry*> lookUp(const QString& file, bool cacheable)
{
    State& st = state();
    const bool lastFile = st.last.entry && st.last.file == file;
    if (cacheable && lastFile && mappingContext() == st.last.context)
        return st.last.entry.get();
    const auto host = hostPathOf(file, false);
    if (!host)
        return Result<Entry*>::failure(host.error());
    return entryFor(file, *host, cacheable);
}

// A remembered mapping of a missing file may be stale: the file may exist
// now in another case.
[[gnu::noinline]] Entry* lookUpMissing(const QString& file, Entry* e)
{
    const auto again = hostPathOf(file, true);
    if (again && *again != e->host) {
        e = entryFor(file, *again, true);
        refresh(*e);
    }
    return e;
}

// The entry of a file, up to date; a failure when the path cannot be mapped.
// `forWrite`: a write queued behind other queued writes of the file needs no
// check of the disk, because the flush applies the queue to whatever the
// file holds then.
[[gnu::hot]] Result<Entry*> open(const QString& file, bool forWrite = false)
{
    Entry* e = nullptr;
    bool cacheable = true;
    // The remembered mapping holds while the context it was made in does
    // (hostPathOf keeps the same rule). A caller names its file with the
    // same string each time: the same characters in memory need no
    // comparison (nor a look at them).
    if (file.constData() == hot.lastFileData && file.size() == hot.lastFileSize && mappingContext() == hot.lastContext) {
        e = hot.lastEntry;
        if (forWrite && e->doc && !e->pending.empty())
            return e;
        refresh(*e, hot.lastHostSize ? hot.lastHost : e->hostEncoded.constData());
    } else {
        cacheable = isAbsoluteDrivePath(file);
        const Result<Entry*> found = lookUp(file, cacheable);
        if (!found)
            return found;
        e = *found;
        if (forWrite && e->doc && !e->pending.empty())
            return e;
        refresh(*e);
    }
    if (!e->id.exists && e->pending.empty() && cacheable)
        e = lookUpMissing(file, e);
    return e;
}

// A file or folder that cannot be read and written is refused, as the system
// refuses it, also for a user (root) whom the file system would let through.
Result<> checkWritable(const Entry& e)
{
    QString target = e.host;
    if (e.id.exists) {
        const QString canonical = QFileInfo(e.host).canonicalFilePath();
        if (!canonical.isEmpty())
            target = canonical;
    }
    const qsizetype slash = target.lastIndexOf(u'/');
    const QString folder = slash <= 0 ? QStringLiteral("/") : target.left(slash);
    const QByteArray folderEncoded = posix::encodeName(folder);
    struct stat st {};
    if (::stat(folderEncoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Result<>::failure(saveFailure(e.windows, QStringLiteral("its folder does not exist.")));
    const QByteArray targetEncoded = posix::encodeName(target);
    struct stat fileSt {};
    const bool fileExists = ::stat(targetEncoded.constData(), &fileSt) == 0;
    // A folder that takes no new file still lets an existing file be
    // written (the writer then writes it in place); a new file needs it.
    if (const QString problem = accessProblem(folderEncoded, st, true);
        !problem.isEmpty() && !(fileExists && ::access(folderEncoded.constData(), X_OK) == 0 && (st.st_mode & 0111) != 0))
        return Result<>::failure(saveFailure(e.windows, problem));
    st = fileSt;
    if (fileExists) {
        if (!S_ISREG(st.st_mode))
            return Result<>::failure(saveFailure(e.windows, QStringLiteral("it is not a file.")));
        if (const QString problem = accessProblem(targetEncoded, st, false); !problem.isEmpty())
            return Result<>::failure(saveFailure(e.windows, problem));
    }
    return Result<>::success();
}

Result<> flushEntry(Entry& e)
{
    invalidate();
    if (e.pending.empty())
        return Result<>::success();
    if (Result<> r = checkWritable(e); !r) {
        dropPending(e);
        return r;
    }
    // Held from the re-read to the rename, so that two programs writing one
    // file apply their changes one after the other.
    FileLock lock(e.host);
    if (!lock.locked()) {
        dropPending(e);
        return Result<>::failure(saveFailure(e.windows, QStringLiteral("the file cannot be locked: %1.").arg(lock.error())));
    }
    const auto ansi = e.doc->ansiCodec();
    // The file is read again under the lock, whatever its time stamps say:
    // they are too coarse to tell two quick writes of one size apart.
    const bool existed = ::access(e.hostEncoded.constData(), F_OK) == 0;
    const bool unchanged = existed ? holdsExactly(e.host, e.doc->source()) : e.doc->source().isEmpty();
    if (!unchanged) {
        QByteArray current;
        if (existed) {
            QString error;
            Identity ignored;
            auto read = readWhole(e.host, &ignored, &error);
            if (!read) {
                dropPending(e);
                return Result<>::failure(saveFailure(e.windows, error));
            }
            current = std::move(*read);
        }
        // Another program wrote the file since it was read: our changes go
        // onto what it holds now.
        Document doc = Document::parse(std::move(current), ansi);
        for (const Op& op : e.pending) {
            if (Result<> r = apply(doc, op); !r) {
                dropPending(e);
                return Result<>::failure(saveFailure(e.windows, r.error()));
            }
        }
        e.doc = std::move(doc);
    }
    const QByteArray out = e.doc->serialize();
    if (const Result<> r = writeFileAtomicHost(e.host, out); !r) {
        dropPending(e);
        return Result<>::failure(QString(r.error()).replace(e.host, e.windows));
    }
    e.pending.clear();
    e.doc->rebase(out);
    e.id = identityOf(e.hostEncoded.constData());
    return Result<>::success();
}

void flushQueued()
{
    State& st = state();
    Guard guard(hot.lock);
    st.flushQueued = false;
    std::vector<std::pair<QString, QString>> failures;
    for (const auto& e : std::as_const(st.entries)) {
        if (e->pending.empty())
            continue;
        if (Result<> r = flushEntry(*e); !r) {
            e->unreported = r.error();
            failures.emplace_back(e->windows, r.error());
        }
    }
    for (const auto& [file, why] : failures)
        notify(file, why);
}

// The event loop's flush point: passed by while a QueuedFlushHold lives.
void flushAtEventLoop()
{
    State& st = state();
    Guard guard(hot.lock);
    if (st.flushHolds > 0) {
        st.flushQueued = false;
        return;
    }
    flushQueued();
}

void flushAtExit()
{
    flushQueued();
    state().exitFlushed = true;
}

void queueFlush()
{
    State& st = state();
    if (!st.exitHooked) {
        st.exitHooked = true;
        std::atexit(flushAtExit);
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (app && st.hookedApp != app) {
        // Each application's end flushes; a flush queued on an earlier one
        // went with it.
        st.hookedApp = app;
        st.flushQueued = false;
        qAddPostRoutine(flushQueued);
    }
    if (st.flushQueued)
        return;
    if (app) {
        st.flushQueued = true;
        QMetaObject::invokeMethod(app, &flushAtEventLoop, Qt::QueuedConnection);
    }
}

// One write call: checked, applied to the cache, queued for the disk.
Result<> write(const QString& file, Op op)
{
    State& st = state();
    Guard guard(hot.lock);
    invalidate();
    const Result<Entry*> opened = open(file, true);
    if (!opened)
        return Result<>::failure(saveFailure(file, opened.error()));
    Entry* e = *opened;
    // A burst of writes checks once; the flush checks again.
    if (e->pending.empty()) {
        // Only a fresh cache can tell that there is nothing to delete: behind
        // queued writes it may miss what another program added since.
        if (op.type == OpType::DeleteKey && !e->doc->value(op.section, op.key))
            return Result<>::success();
        if (op.type == OpType::DeleteSection && !e->doc->hasSection(op.section))
            return Result<>::success();
        if (Result<> r = checkWritable(*e); !r)
            return r;
    }
    if (Result<> r = apply(*e->doc, op); !r)
        return Result<>::failure(saveFailure(file, r.error()));
    e->pending.push_back(std::move(op));
    if (st.exitFlushed) {
        // No flush point is left (a write from a destructor run after the
        // exit flush): the write reaches the disk now or reports why not.
        Result<> r = flushEntry(*e);
        if (r && !e->unreported.isEmpty())
            r = Result<>::failure(e->unreported);
        e->unreported.clear();
        return r;
    }
    queueFlush();
    return Result<>::success();
}

QString defaultText(const QString& defaultValue)
{
    qsizetype n = defaultValue.size();
    while (n > 0 && (defaultValue.at(n - 1) == u' ' || defaultValue.at(n - 1) == u'\t'))
        --n;
    return defaultValue.left(n);
}

// NUL-ended entries in `room` characters, cut as the system cuts them: when
// the rest does not fit, the last entry is shortened and the count is
// room - 2 (the buffer would end in two NULs).
QString packList(const QStringList& entries, int room)
{
    QString out;
    if (room <= 2)
        return out;
    qsizetype left = room - 1;
    for (const QString& entry : entries) {
        const qsizetype need = entry.size() + 1;
        if (need >= left) {
            out += QStringView(entry).left(left - 1);
            return out;
        }
        out += entry;
        out += QChar(0);
        left -= need;
    }
    return out;
}

} // namespace

namespace {

[[gnu::hot]] QString readStringFrom(const Document* doc, const QString& section, const QString& key, const QString& defaultValue,
                       int room)
{
    if (room <= 0)
        return {};
    std::optional<QString> value;
    if (doc)
        value = doc->value(section, key);
    QString text = value ? std::move(*value) : defaultText(defaultValue);
    if (text.size() >= room)
        text.truncate(room - 1);
    return text;
}

} // namespace

namespace {
QString readStringAgain(const QString& section, const QString& key, const QString& defaultValue, int room,
                        const QString& file);
} // namespace

[[gnu::hot]] QString readString(const QString& section, const QString& key, const QString& defaultValue, int room,
                   const QString& file)
{
    if (room <= 0)
        return {};
    Guard guard(hot.lock);
    // The last file read, unchanged since (as open() would find it): the
    // read index alone answers a key read before.
    if (hot.view.valid() && file.constData() == hot.lastFileData && file.size() == hot.lastFileSize) {
        const Document::Lookup lookup = Document::lookUp(hot.view, section, key);
        if (mappingContext() != hot.lastContext)
            return readStringAgain(section, key, defaultValue, room, file);
        // The answer is taken before the stat confirms that the file is
        // still the one it came from: each page a read touches after a
        // system call costs a walk of the page tables on machines whose
        // system calls empty the translation cache.
        QString text;
        const Document::Probe found = Document::probe(hot.view, lookup, &text);
        if (identityOf(hot.lastHost) != hot.lastId)
            return readStringAgain(section, key, defaultValue, room, file);
        switch (found) {
        case Document::Probe::Found:
            return text.size() < room ? text : text.left(room - 1);
        case Document::Probe::Absent:
            return readStringFrom(nullptr, section, key, defaultValue, room);
        case Document::Probe::Unsure:
            return readStringFrom(&*hot.lastEntry->doc, section, key, defaultValue, room);
        }
    }
    return readStringAgain(section, key, defaultValue, room, file);
}

namespace {

// readString through open(), which brings the file's entry up to date.
[[gnu::noinline]] QString readStringAgain(const QString& section, const QString& key, const QString& defaultValue, int room,
                                          const QString& file)
{
    const auto e = open(file);
    if (!e)
        return readStringFrom(nullptr, section, key, defaultValue, room);
    const QString text = readStringFrom(&*(*e)->doc, section, key, defaultValue, room);
    if (*e == hot.lastEntry && hot.lastHostSize && (*e)->id.exists) {
        hot.lastId = (*e)->id;
        hot.view = (*e)->doc->readView();
    }
    return text;
}

} // namespace

QString FileView::readString(const QString& section, const QString& key, const QString& defaultValue, int room) const
{
    return readStringFrom(static_cast<const Document*>(m_document), section, key, defaultValue, room);
}

QStringList FileView::sectionNames() const
{
    return m_document ? static_cast<const Document*>(m_document)->sectionNames() : QStringList();
}

void FileView::readSectionLinesWith(const QString& section, void (*line)(void*, QString&&, QString&&, bool),
                                    void* context) const
{
    if (m_document)
        static_cast<const Document*>(m_document)->visitSectionLines(section, line, context);
}

QStringView unquotedValue(QStringView value)
{
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == u'"' || value.front() == u'\''))
        return value.sliced(1, value.size() - 2);
    return value;
}

QStringView withoutBlanks(QStringView text)
{
    // The document's blanks in file content.
    auto blank = [](QChar c) { return c == u' ' || c == u'\t' || c == u'\v'; };
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.sliced(b, e - b);
}

QStringView valueAsRead(QStringView value)
{
    return unquotedValue(withoutBlanks(value));
}

void readFileWith(const QString& file, void (*call)(void* context, const FileView& view), void* context)
{
    Guard guard(hot.lock);
    const auto e = open(file);
    call(context, FileView(e ? &*(*e)->doc : nullptr));
}

QString readKeyNames(const QString& section, const QString& defaultValue, int room, const QString& file)
{
    if (room <= 0)
        return {};
    Guard guard(hot.lock);
    QStringList names;
    if (const auto e = open(file))
        names = (*e)->doc->keyNames(section);
    if (names.isEmpty())
        return defaultText(defaultValue).left(room - 1);
    return packList(names, room);
}

QString readSection(const QString& section, int room, const QString& file)
{
    Guard guard(hot.lock);
    if (const auto e = open(file))
        return packList((*e)->doc->sectionLines(section), room);
    return {};
}

QStringList readSectionLines(const QString& section, const QString& file)
{
    Guard guard(hot.lock);
    if (const auto e = open(file))
        return (*e)->doc->sectionLines(section);
    return {};
}

QString readSectionNames(int room, const QString& file)
{
    Guard guard(hot.lock);
    if (const auto e = open(file))
        return packList((*e)->doc->sectionNames(), room);
    return {};
}

Result<> writeString(const QString& section, const QString& key, const QString& value, const QString& file,
                     const QString& after)
{
    return write(file, Op{OpType::SetValue, section, key, value, {}, after});
}

Result<> deleteKey(const QString& section, const QString& key, const QString& file)
{
    return write(file, Op{OpType::DeleteKey, section, key, {}, {}});
}

Result<> deleteSection(const QString& section, const QString& file)
{
    return write(file, Op{OpType::DeleteSection, section, {}, {}, {}});
}

Result<> writeSection(const QString& section, const QStringList& lines, const QString& file)
{
    return write(file, Op{OpType::WriteSection, section, {}, {}, lines});
}

Result<> flush(const QString& file)
{
    State& st = state();
    Guard guard(hot.lock);
    const auto host = hostPathOf(file, false);
    if (!host)
        return Result<>::success();
    const auto it = st.entries.constFind(*host);
    if (it == st.entries.cend())
        return Result<>::success();
    Entry& e = **it;
    Result<> r = flushEntry(e);
    if (r && !e.unreported.isEmpty())
        r = Result<>::failure(e.unreported);
    e.unreported.clear();
    return r;
}

Result<> flushAll()
{
    State& st = state();
    Guard guard(hot.lock);
    FirstFailure first;
    for (const auto& e : std::as_const(st.entries)) {
        first.keep(flushEntry(*e));
        if (!e->unreported.isEmpty())
            first.keep(Result<>::failure(e->unreported));
        e->unreported.clear();
    }
    return first.result();
}

void setWriteFailureHandler(WriteFailureHandler handler)
{
    State& st = state();
    Guard guard(hot.lock);
    st.handler = std::move(handler);
}

CacheInfo cacheInfo(const QString& file)
{
    State& st = state();
    Guard guard(hot.lock);
    CacheInfo info;
    const auto host = hostPathOf(file, false);
    if (!host)
        return info;
    const auto it = st.entries.constFind(*host);
    if (it == st.entries.cend() || !(*it)->doc)
        return info;
    info.cached = true;
    info.fileBytes = size_t((*it)->doc->source().size());
    info.heapBytes = (*it)->doc->memoryUsage();
    info.pending = !(*it)->pending.empty();
    return info;
}

void discardAll()
{
    State& st = state();
    Guard guard(hot.lock);
    for (const auto& e : std::as_const(st.entries)) {
        if (!e->pending.empty())
            dropPending(*e);
        e->unreported.clear();
    }
}

void discard(const QString& file)
{
    State& st = state();
    Guard guard(hot.lock);
    const auto host = hostPathOf(file, false);
    if (!host)
        return;
    const auto it = st.entries.constFind(*host);
    if (it == st.entries.cend())
        return;
    if (!(*it)->pending.empty())
        dropPending(**it);
    (*it)->unreported.clear();
}

QStringList pendingFiles()
{
    State& st = state();
    Guard guard(hot.lock);
    QStringList files;
    for (const auto& e : std::as_const(st.entries))
        if (!e->pending.empty())
            files << e->windows;
    return files;
}

QueuedFlushHold::QueuedFlushHold()
{
    State& st = state();
    Guard guard(hot.lock);
    ++st.flushHolds;
}

QueuedFlushHold::~QueuedFlushHold()
{
    State& st = state();
    Guard guard(hot.lock);
    if (--st.flushHolds > 0)
        return;
    // What the hold kept back goes at the next turn, as a write would.
    for (const auto& e : std::as_const(st.entries))
        if (!e->pending.empty()) {
            queueFlush();
            break;
        }
}

Result<> clearCache()
{
    State& st = state();
    Guard guard(hot.lock);
    Result<> r = flushAll();
    st.entries.clear();
    st.paths.clear();
    forgetLast(st);
    return r;
}

} // namespace platform::profile
