/*
 * Serves keys of the Wine prefix from one parsed tree per root, kept in process-wide state behind
 * a mutex. A request first goes through freshHive, which compares the file's stat data with that
 * of the last reading and replaces the tree when they differ; findFollowingLinks then walks it. A
 * file that cannot be read leaves an empty tree and an error text, so lookups simply find nothing.
 * Since a later request may replace the tree, a key pointer must not outlive the callback that
 * receives it.
 */
#include "platform/core/regprefix.h"

#include "platform/core/paths.h"
#include "platform/core/posixfile.h"

#include <QSet>

#include <cerrno>
#include <memory>
#include <mutex>

#include <sys/stat.h>

namespace platform::registry::detail {

namespace {

// These numbers index Store::roots and are handed to the parser, so they must match the root order
// used there.
constexpr int kUser = 1;    // HKEY_CURRENT_USER
constexpr int kMachine = 2; // HKEY_LOCAL_MACHINE

// `store` is null only until the first freshHive, which makes that call load whatever the other
// fields say.
struct Hive {
    QString path;
    bool present = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime{};
    timespec ctime{};
    std::unique_ptr<Store> store;
    QString error;
};

struct State {
    std::mutex mutex;
    Hive hives[2];
    QSet<QString> reported; // problems already told, once each
};

State& state()
{
    static State s;
    return s;
}

bool sameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Caller holds the mutex. The hive of `root` as its file is now.
Hive& freshHive(State& s, int root)
{
    Hive& h = s.hives[root == kUser ? 0 : 1];
    const QString prefix = winePrefixHost();
    const QString path = prefix.isEmpty() ? QString() : prefix + (root == kUser ? QStringLiteral("/user.reg") : QStringLiteral("/system.reg"));
    struct stat st {};
    int err = 0;
    // The comma expression keeps the errno of a failed stat and yields false; without a prefix
    // `err` stays 0.
    const bool present = !path.isEmpty() && (::stat(posix::encodeName(path).constData(), &st) == 0 || ((err = errno), false));
    // A file that stays absent counts as unchanged. The change time also shows a rewrite that kept
    // the size and put the modification time back.
    if (h.store && path == h.path && present == h.present
        && (!present
            || (st.st_dev == h.dev && st.st_ino == h.ino && st.st_size == h.size && sameTime(st.st_mtim, h.mtime)
                && sameTime(st.st_ctim, h.ctime))))
        return h;
    h = Hive{};
    h.path = path;
    h.present = present;
    h.store = std::make_unique<Store>();
    if (present) {
        // The identity is taken before reading: a change in between is read
        // at the next call.
        h.dev = st.st_dev;
        h.ino = st.st_ino;
        h.size = st.st_size;
        h.mtime = st.st_mtim;
        h.ctime = st.st_ctim;
        QByteArray bytes;
        QString why;
        if (!posix::readRegularFile(path, &bytes, posix::kOwnFileLimit, &why)) {
            h.error = QStringLiteral("Cannot read the Wine registry file \"%1\": %2.").arg(path, why);
        } else {
            h.error = parseWineRegistryText(path, bytes, *h.store, root);
            // A file that does not parse at all is not the prefix's registry:
            // the suite goes on with its own store alone.
            if (!h.error.isEmpty() && h.store->roots[root].children().empty() && h.store->roots[root].values().empty())
                h.store = std::make_unique<Store>();
        }
    } else if (!path.isEmpty() && err != ENOENT) {
        h.error = QStringLiteral("Cannot read the Wine registry file \"%1\": %2.").arg(path, posix::errnoText(err));
    }
    // Keyed by the whole text: the same problem after another reading stays quiet, a different one
    // is warned about.
    if (!h.error.isEmpty() && !s.reported.contains(h.error)) {
        s.reported.insert(h.error);
        qWarning("%s", qUtf8Printable(h.error));
    }
    return h;
}

// The target of a Wine link key ("SymbolicLinkValue", type 6, a path such as
// "\REGISTRY\Machine\System\ControlSet001") below the same hive.
std::optional<QStringList> linkTarget(const Key& k, int root)
{
    const NamedValue* nv = k.value(QStringLiteral("SymbolicLinkValue"));
    if (!nv || static_cast<uint32_t>(nv->value.type) != 6)
        return std::nullopt;
    const QByteArray& b = nv->value.bytes;
    // The bytes are UTF-16, two to a unit, hence half the size; closing zero units are cut next,
    // or the last component would match no key.
    QString target = QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2);
    while (target.endsWith(QChar(0)))
        target.chop(1);
    const QString hive = root == kUser ? QStringLiteral("\\REGISTRY\\User\\") : QStringLiteral("\\REGISTRY\\Machine\\");
    if (!target.startsWith(hive, Qt::CaseInsensitive))
        return std::nullopt;
    QStringList parts = target.mid(hive.size()).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (root == kUser && !parts.isEmpty())
        parts.removeFirst(); // the user's SID: user.reg is relative to it
    return parts;
}

const Key* findFollowingLinks(const Store& store, int root, QStringList parts)
{
    // Starting at the root means that an empty path yields the root key.
    const Key* k = &store.roots[root];
    int links = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        k = k->child(parts[i]);
        if (!k)
            return nullptr;
        if (const auto target = linkTarget(*k, root)) {
            if (++links > 8)
                return nullptr; // a loop
            // The walk restarts with the link replaced: System, CurrentControlSet, Services
            // becomes System, ControlSet001, Services when the link is met at i = 1. Setting i to
            // -1 lets the loop's increment begin again at 0.
            parts = *target + parts.mid(i + 1);
            k = &store.roots[root];
            i = -1;
        }
    }
    return k;
}

} // namespace

void readPrefixKey(const KeyPath& kp, const std::function<void(const Key*)>& read)
{
    // The callback runs here too, with nullptr, so callers get exactly one call for each root.
    if (kp.root != kUser && kp.root != kMachine) {
        read(nullptr);
        return;
    }
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    Hive& h = freshHive(s, kp.root);
    // Runs under the mutex, so `read` must not call back into this module.
    read(findFollowingLinks(*h.store, kp.root, kp.parts));
}

QStringList prefixProblems()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    QStringList out;
    for (int root : {kUser, kMachine}) {
        const Hive& h = freshHive(s, root);
        if (!h.error.isEmpty())
            out << h.error;
    }
    return out;
}

} // namespace platform::registry::detail
