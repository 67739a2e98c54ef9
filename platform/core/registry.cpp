#include "platform/core/registry.h"

#include "platform/core/fileio.h"
#include "platform/core/paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

// The store is one text file in the registry export format, parsed into a
// tree. Reads use the parsed tree while the file's identity (device, inode,
// size, modification time) is unchanged; every write takes the file's lock,
// parses the file afresh, applies the change and replaces the file
// atomically, so two processes writing different values lose neither.
//
// A damaged file: the first bad line is reported by loadError() (file and
// line); bad lines are skipped (the values under a bad key line with them)
// and everything else is readable. Before the first rewrite of a damaged
// file, its bytes are kept beside it as "<file>.damaged-<time>".
// Comments in the file are not kept when it is rewritten.
namespace platform::registry {

namespace {

const std::array<QLatin1String, 6> kRoots = {
    QLatin1String("HKEY_CLASSES_ROOT"),   QLatin1String("HKEY_CURRENT_USER"),
    QLatin1String("HKEY_LOCAL_MACHINE"),  QLatin1String("HKEY_USERS"),
    QLatin1String("HKEY_CURRENT_CONFIG"), QLatin1String("HKEY_DYN_DATA"),
};

const QLatin1String kHeader("Windows Registry Editor Version 5.00");

QByteArray encodeHost(const QString& path)
{
    return QFile::encodeName(path);
}

int rootIndex(const QString& name)
{
    for (size_t i = 0; i < kRoots.size(); ++i) {
        if (name.compare(kRoots[i], Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

struct NamedValue {
    QString name;
    Value value;
};

struct Key {
    QString name;
    std::vector<NamedValue> values;
    std::vector<std::unique_ptr<Key>> children;

    Key* child(const QString& n) const
    {
        for (const auto& c : children) {
            if (c->name.compare(n, Qt::CaseInsensitive) == 0)
                return c.get();
        }
        return nullptr;
    }
    Key* ensureChild(const QString& n)
    {
        if (Key* c = child(n))
            return c;
        children.push_back(std::make_unique<Key>());
        children.back()->name = n;
        return children.back().get();
    }
    bool removeChild(const QString& n)
    {
        for (auto it = children.begin(); it != children.end(); ++it) {
            if ((*it)->name.compare(n, Qt::CaseInsensitive) == 0) {
                children.erase(it);
                return true;
            }
        }
        return false;
    }
    NamedValue* value(const QString& n)
    {
        for (NamedValue& v : values) {
            if (v.name.compare(n, Qt::CaseInsensitive) == 0)
                return &v;
        }
        return nullptr;
    }
    void setValue(const QString& n, const Value& v)
    {
        if (NamedValue* existing = value(n))
            existing->value = v; // the name keeps the case first written
        else
            values.push_back({n, v});
    }
    bool removeValue(const QString& n)
    {
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it->name.compare(n, Qt::CaseInsensitive) == 0) {
                values.erase(it);
                return true;
            }
        }
        return false;
    }
};

enum class Encoding { Utf8, Utf8Bom, Utf16LeBom };

struct Store {
    std::array<Key, kRoots.size()> roots;
    Encoding encoding = Encoding::Utf8;
};

struct KeyPath {
    int root = -1;
    QStringList parts;
};

bool validName(const QString& n)
{
    return !n.contains(QChar(0)) && !n.contains(QLatin1Char('\n')) && !n.contains(QLatin1Char('\r'));
}

// "ROOT\sub\key": the root before the first backslash, the subkey path after
// it. One trailing backslash is allowed; empty names inside are not.
std::optional<KeyPath> parseKeyPath(const QString& path, QString* error)
{
    const qsizetype slash = path.indexOf(QLatin1Char('\\'));
    const QString rootName = slash < 0 ? path : path.left(slash);
    KeyPath kp;
    kp.root = rootIndex(rootName);
    if (kp.root < 0) {
        if (error)
            *error = QStringLiteral("\"%1\" does not begin with a registry root key name.").arg(path);
        return std::nullopt;
    }
    if (slash >= 0) {
        QString rest = path.mid(slash + 1);
        if (rest.endsWith(QLatin1Char('\\')))
            rest.chop(1);
        if (!rest.isEmpty())
            kp.parts = rest.split(QLatin1Char('\\'));
    }
    for (const QString& part : kp.parts) {
        if (part.isEmpty() || !validName(part)) {
            if (error)
                *error = QStringLiteral("The registry key path \"%1\" holds an empty or invalid key name.").arg(path);
            return std::nullopt;
        }
    }
    return kp;
}

Key* findKey(Store& store, const KeyPath& kp)
{
    Key* k = &store.roots[kp.root];
    for (const QString& part : kp.parts) {
        k = k->child(part);
        if (!k)
            return nullptr;
    }
    return k;
}

Key* ensureKey(Store& store, const KeyPath& kp, bool* created = nullptr)
{
    Key* k = &store.roots[kp.root];
    for (const QString& part : kp.parts) {
        if (created && !k->child(part))
            *created = true;
        k = k->ensureChild(part);
    }
    return k;
}

bool removeKey(Store& store, const KeyPath& kp)
{
    if (kp.parts.isEmpty())
        return false;
    KeyPath parentPath = kp;
    parentPath.parts.removeLast();
    Key* parent = findKey(store, parentPath);
    return parent && parent->removeChild(kp.parts.last());
}

// ---- reading the file -------------------------------------------------------

QString fromUtf16Le(const QByteArray& bytes)
{
    QString s = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    // The terminating character 0 goes; one inside the text is part of it,
    // as the writer stores it.
    while (s.endsWith(QChar(0)))
        s.chop(1);
    return s;
}

QByteArray toUtf16LeWithNul(const QString& text)
{
    QByteArray out;
    out.reserve((text.size() + 1) * 2);
    for (QChar c : text) {
        out.append(static_cast<char>(c.unicode() & 0xff));
        out.append(static_cast<char>(c.unicode() >> 8));
    }
    out.append('\0');
    out.append('\0');
    return out;
}

class Parser {
public:
    Parser(const QString& file, Store& store) : m_file(file), m_store(store) {}

    // Returns the first error ("" when none).
    QString parse(const QByteArray& bytes)
    {
        splitLines(bytes);
        bool headerSeen = false;
        Key* current = nullptr;
        bool skipValues = false; // under a bad or deleted key
        for (m_index = 0; m_index < m_lines.size(); ++m_index) {
            if (m_badLine[m_index]) {
                error(m_index, QStringLiteral("the text is not valid %1").arg(m_store.encoding == Encoding::Utf16LeBom ? QStringLiteral("UTF-16") : QStringLiteral("UTF-8")));
                continue;
            }
            const QString line = m_lines[m_index].trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            if (!headerSeen) {
                if (line != kHeader) {
                    error(m_index, QStringLiteral("the file does not begin with \"%1\"").arg(kHeader));
                    return m_firstError; // not this format at all: take nothing from it
                }
                headerSeen = true;
                continue;
            }
            if (line.startsWith(QLatin1Char('['))) {
                current = nullptr;
                skipValues = true;
                if (!line.endsWith(QLatin1Char(']'))) {
                    error(m_index, QStringLiteral("a key line must end with \"]\""));
                    continue;
                }
                QString inner = line.mid(1, line.size() - 2);
                const bool remove = inner.startsWith(QLatin1Char('-'));
                if (remove)
                    inner.remove(0, 1);
                QString why;
                const auto kp = parseKeyPath(inner, &why);
                if (!kp) {
                    error(m_index, why);
                    continue;
                }
                if (remove) {
                    removeKey(m_store, *kp);
                    continue;
                }
                current = ensureKey(m_store, *kp);
                skipValues = false;
                continue;
            }
            if (line.startsWith(QLatin1Char('@')) || line.startsWith(QLatin1Char('"'))) {
                const qsizetype startLine = m_index;
                QString why;
                if (!parseValueLine(line, current, skipValues, &why))
                    error(startLine, why);
                continue;
            }
            error(m_index, QStringLiteral("the line is neither a key nor a value"));
        }
        if (m_errorCount > 1)
            return m_firstError + QStringLiteral(" %1 more lines cannot be read.").arg(m_errorCount - 1);
        return m_firstError;
    }

private:
    void splitLines(const QByteArray& bytes)
    {
        if (bytes.startsWith("\xff\xfe")) {
            m_store.encoding = Encoding::Utf16LeBom;
            QStringDecoder dec(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
            const QString text = dec(bytes.mid(2));
            const bool bad = dec.hasError() || (bytes.size() % 2) != 0;
            for (QString l : text.split(QLatin1Char('\n'))) {
                if (l.endsWith(QLatin1Char('\r')))
                    l.chop(1);
                m_lines << l;
                m_badLine.push_back(false);
            }
            if (bad && !m_badLine.empty())
                m_badLine.back() = true;
            return;
        }
        QByteArray body = bytes;
        if (body.startsWith("\xef\xbb\xbf")) {
            m_store.encoding = Encoding::Utf8Bom;
            body.remove(0, 3);
        }
        for (QByteArray l : body.split('\n')) {
            if (l.endsWith('\r'))
                l.chop(1);
            QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            m_lines << dec(l);
            m_badLine.push_back(dec.hasError());
        }
    }

    void error(qsizetype index, const QString& why)
    {
        ++m_errorCount;
        if (m_firstError.isEmpty())
            m_firstError = QStringLiteral("The registry store \"%1\" cannot be read at line %2: %3.")
                               .arg(m_file)
                               .arg(index + 1)
                               .arg(why);
    }

    // A quoted text with \\ and \" escapes from position `pos` (at the
    // opening quote); `pos` ends after the closing quote.
    static bool parseQuoted(const QString& s, qsizetype& pos, QString* out)
    {
        ++pos;
        while (pos < s.size()) {
            const QChar c = s.at(pos);
            if (c == QLatin1Char('\\') && pos + 1 < s.size()
                && (s.at(pos + 1) == QLatin1Char('\\') || s.at(pos + 1) == QLatin1Char('"'))) {
                *out += s.at(pos + 1);
                pos += 2;
                continue;
            }
            if (c == QLatin1Char('"')) {
                ++pos;
                return true;
            }
            *out += c;
            ++pos;
        }
        return false;
    }

    static bool parseHexBytes(const QString& text, QByteArray* out)
    {
        const QStringList items = text.split(QLatin1Char(','));
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString item = items.at(i).trimmed();
            if (item.isEmpty()) {
                if (i == items.size() - 1)
                    break; // a trailing comma
                return false;
            }
            bool ok = false;
            const uint b = item.toUInt(&ok, 16);
            if (!ok || item.size() > 2 || b > 0xff)
                return false;
            out->append(static_cast<char>(b));
        }
        return true;
    }

    bool parseValueLine(const QString& line, Key* current, bool skipValues, QString* why)
    {
        qsizetype pos = 0;
        QString name;
        if (line.at(0) == QLatin1Char('@')) {
            pos = 1;
        } else if (!parseQuoted(line, pos, &name)) {
            *why = QStringLiteral("the value name has no closing quote");
            return false;
        }
        while (pos < line.size() && line.at(pos).isSpace())
            ++pos;
        if (pos >= line.size() || line.at(pos) != QLatin1Char('=')) {
            *why = QStringLiteral("\"=\" is missing after the value name");
            return false;
        }
        ++pos;
        while (pos < line.size() && line.at(pos).isSpace())
            ++pos;
        QString data = line.mid(pos);

        // Long hex data continues on the next lines after a backslash.
        if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            while (data.endsWith(QLatin1Char('\\'))) {
                data.chop(1);
                // A key or value line never continues hex data: a damaged
                // continuation must not swallow it.
                const QString next = m_index + 1 < m_lines.size() ? m_lines[m_index + 1].trimmed() : QString();
                if (next.isEmpty() || next.startsWith(QLatin1Char('[')) || next.startsWith(QLatin1Char('"'))
                    || next.startsWith(QLatin1Char('@'))) {
                    *why = QStringLiteral("the hexadecimal data has no continuation line");
                    return false;
                }
                ++m_index;
                data += next;
            }
        }

        Value value;
        bool remove = false;
        if (data == QLatin1String("-")) {
            remove = true;
        } else if (data.startsWith(QLatin1Char('"'))) {
            qsizetype p = 0;
            if (!parseQuoted(data, p, &value.text)) {
                *why = QStringLiteral("the string value has no closing quote");
                return false;
            }
            const QString tail = data.mid(p).trimmed();
            if (!tail.isEmpty() && !tail.startsWith(QLatin1Char(';'))) {
                *why = QStringLiteral("text follows the closing quote");
                return false;
            }
            value.type = ValueType::String;
        } else if (data.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            const QString digits = data.mid(6).trimmed();
            bool ok = false;
            value.number = digits.toUInt(&ok, 16);
            if (!ok || digits.isEmpty() || digits.size() > 8) {
                *why = QStringLiteral("the number is not 1 to 8 hexadecimal digits");
                return false;
            }
            value.type = ValueType::Dword;
        } else if (data.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) {
            uint32_t type = 3;
            qsizetype colon = data.indexOf(QLatin1Char(':'));
            if (colon < 0) {
                *why = QStringLiteral("\":\" is missing after \"hex\"");
                return false;
            }
            const QString kind = data.left(colon);
            if (kind.size() > 3) {
                bool ok = false;
                if (kind.size() > 5 && kind.at(3) == QLatin1Char('(') && kind.endsWith(QLatin1Char(')')))
                    type = kind.mid(4, kind.size() - 5).toUInt(&ok, 16);
                if (!ok) {
                    *why = QStringLiteral("the value type \"%1\" is not understood").arg(kind);
                    return false;
                }
            }
            QByteArray bytes;
            if (!parseHexBytes(data.mid(colon + 1), &bytes)) {
                *why = QStringLiteral("the hexadecimal bytes are not understood");
                return false;
            }
            value.type = static_cast<ValueType>(type);
            switch (value.type) {
            case ValueType::String:
            case ValueType::ExpandString:
                value.text = fromUtf16Le(bytes);
                break;
            case ValueType::Dword:
                if (bytes.size() != 4) {
                    *why = QStringLiteral("a number value must have 4 bytes");
                    return false;
                }
                value.number = static_cast<uint32_t>(static_cast<uint8_t>(bytes[0]))
                    | static_cast<uint32_t>(static_cast<uint8_t>(bytes[1])) << 8
                    | static_cast<uint32_t>(static_cast<uint8_t>(bytes[2])) << 16
                    | static_cast<uint32_t>(static_cast<uint8_t>(bytes[3])) << 24;
                break;
            default:
                value.bytes = bytes;
                break;
            }
        } else {
            *why = QStringLiteral("the value data is not understood");
            return false;
        }

        if (!current) {
            if (skipValues)
                return true; // under a bad or deleted key: dropped with it
            *why = QStringLiteral("a value comes before any key");
            return false;
        }
        if (remove)
            current->removeValue(name);
        else
            current->setValue(name, value);
        return true;
    }

    QString m_file;
    Store& m_store;
    QStringList m_lines;
    std::vector<bool> m_badLine;
    qsizetype m_index = 0;
    QString m_firstError;
    int m_errorCount = 0;
};

// ---- writing the file -------------------------------------------------------

QString quoted(const QString& text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            out += QLatin1Char('\\');
        out += c;
    }
    out += QLatin1Char('"');
    return out;
}

void appendHex(QString& out, QString line, const QByteArray& bytes)
{
    // Wrapped the way registry exports wrap: about 80 columns, a backslash
    // at the end of each full line, continuation lines indented by two.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        line += QStringLiteral("%1").arg(static_cast<uint8_t>(bytes[i]), 2, 16, QLatin1Char('0'));
        if (i + 1 < bytes.size()) {
            line += QLatin1Char(',');
            if (line.size() > 76) {
                out += line + QStringLiteral("\\\r\n");
                line = QStringLiteral("  ");
            }
        }
    }
    out += line + QStringLiteral("\r\n");
}

void appendValue(QString& out, const NamedValue& nv)
{
    const QString lead = (nv.name.isEmpty() ? QStringLiteral("@") : quoted(nv.name)) + QLatin1Char('=');
    const Value& v = nv.value;
    switch (v.type) {
    case ValueType::String:
        if (v.text.contains(QChar(0)) || v.text.contains(QLatin1Char('\n')) || v.text.contains(QLatin1Char('\r')))
            appendHex(out, lead + QStringLiteral("hex(1):"), toUtf16LeWithNul(v.text)); // not one quoted line
        else
            out += lead + quoted(v.text) + QStringLiteral("\r\n");
        break;
    case ValueType::ExpandString:
        appendHex(out, lead + QStringLiteral("hex(2):"), toUtf16LeWithNul(v.text));
        break;
    case ValueType::Dword:
        out += lead + QStringLiteral("dword:%1\r\n").arg(v.number, 8, 16, QLatin1Char('0'));
        break;
    case ValueType::Binary:
        appendHex(out, lead + QStringLiteral("hex:"), v.bytes);
        break;
    default:
        appendHex(out, lead + QStringLiteral("hex(%1):").arg(static_cast<uint32_t>(v.type), 0, 16), v.bytes);
        break;
    }
}

void appendKey(QString& out, const QString& path, const Key& key, bool writeHeader)
{
    if (writeHeader) {
        out += QLatin1Char('[') + path + QStringLiteral("]\r\n");
        for (const NamedValue& nv : key.values)
            appendValue(out, nv);
        out += QStringLiteral("\r\n");
    }
    for (const auto& child : key.children)
        appendKey(out, path + QLatin1Char('\\') + child->name, *child, true);
}

QByteArray serialise(const Store& store)
{
    QString text = kHeader + QStringLiteral("\r\n\r\n");
    for (size_t i = 0; i < kRoots.size(); ++i) {
        const Key& root = store.roots[i];
        appendKey(text, kRoots[i], root, !root.values.empty());
    }
    switch (store.encoding) {
    case Encoding::Utf16LeBom: {
        QStringEncoder enc(QStringEncoder::Utf16LE);
        return QByteArray("\xff\xfe", 2) + QByteArray(enc(text));
    }
    case Encoding::Utf8Bom:
        return QByteArray("\xef\xbb\xbf") + text.toUtf8();
    case Encoding::Utf8:
        break;
    }
    return text.toUtf8();
}

// ---- the cached store -------------------------------------------------------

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
    if (::stat(encodeHost(path).constData(), &st) != 0) {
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
            l.error = QStringLiteral("Cannot read the registry store \"%1\": %2").arg(path, QString::fromLocal8Bit(std::strerror(err)));
        }
        return l;
    }
    QString why;
    const auto bytes = readFileHost(path, &why);
    if (!bytes) {
        l.unreadable = true;
        l.error = QStringLiteral("Cannot read the registry store: %1").arg(why);
        return l;
    }
    l.raw = *bytes;
    Parser parser(path, *l.store);
    l.error = parser.parse(l.raw);
    l.damaged = !l.error.isEmpty();
    return l;
}

QString storePath()
{
    const QString env = qEnvironmentVariable("ORVANE_REGISTRY_FILE");
    if (!env.isEmpty())
        return env;
    return suiteConfigFolderHost() + QStringLiteral("/registry.reg");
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

Result keepDamagedCopy(const QString& path, const QByteArray& bytes)
{
    const QString base = path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    for (int n = 1; n < 1000; ++n) {
        const QString copy = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
        const int fd = ::open(encodeHost(copy).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        qsizetype done = 0;
        bool ok = true;
        while (done < bytes.size()) {
            const ssize_t w = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                ok = false;
                break;
            }
            done += w;
        }
        ok = ok && ::fsync(fd) == 0;
        ok = ::close(fd) == 0 && ok;
        if (ok)
            return Result::success();
        ::unlink(encodeHost(copy).constData());
        break;
    }
    return Result::failure(QStringLiteral("The registry store \"%1\" is damaged and a copy of it cannot be kept beside it: %2")
                               .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
}

// Applies a change under the file's lock to the file as it is now, and saves.
// `change` returns whether it changed anything.
Result modify(const std::function<Result(Store&, bool&)>& change)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    const QString path = storePath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return Result::failure(QStringLiteral("Cannot create the folder \"%1\" of the registry store.").arg(folder));
    FileLock lock(path);
    if (!lock.locked())
        return Result::failure(QStringLiteral("Cannot lock the registry store \"%1\".").arg(path));

    s.loaded = loadStore(path);
    s.path = path;
    s.valid = true;
    if (s.loaded.unreadable)
        return Result::failure(s.loaded.error);

    bool changed = false;
    // The change is made on the tree just read; if saving fails, the tree is
    // read again on the next call, so nothing unsaved is ever visible.
    const Result r = change(*s.loaded.store, changed);
    if (!r || !changed)
        return r;
    s.valid = false;
    if (s.loaded.damaged) {
        const Result copy = keepDamagedCopy(path, s.loaded.raw);
        if (!copy)
            return copy;
    }
    const Result saved = writeFileAtomicHost(path, serialise(*s.loaded.store));
    if (!saved)
        return saved;
    s.loaded.id = fileId(path);
    s.loaded.error.clear();
    s.loaded.damaged = false;
    s.loaded.raw.clear();
    s.valid = true;
    return Result::success();
}

template<typename F>
auto withStore(F f)
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    return f(freshStore(s));
}

} // namespace

bool isRootName(const QString& name)
{
    return rootIndex(name) >= 0;
}

bool keyExists(const QString& keyPath)
{
    const auto kp = parseKeyPath(keyPath, nullptr);
    return kp && withStore([&](Store& st) { return findKey(st, *kp) != nullptr; });
}

std::optional<Value> queryValue(const QString& keyPath, const QString& valueName)
{
    const auto kp = parseKeyPath(keyPath, nullptr);
    if (!kp)
        return std::nullopt;
    return withStore([&](Store& st) -> std::optional<Value> {
        Key* k = findKey(st, *kp);
        if (!k)
            return std::nullopt;
        const NamedValue* nv = k->value(valueName);
        if (!nv)
            return std::nullopt;
        return nv->value;
    });
}

namespace {

// The names of a key's values or subkeys, in their stored order and case.
template<typename Collect>
QStringList namesUnder(const QString& keyPath, Collect collect)
{
    const auto kp = parseKeyPath(keyPath, nullptr);
    if (!kp)
        return {};
    return withStore([&](Store& st) {
        QStringList names;
        if (Key* k = findKey(st, *kp))
            collect(*k, names);
        return names;
    });
}

} // namespace

QStringList valueNames(const QString& keyPath)
{
    return namesUnder(keyPath, [](const Key& k, QStringList& names) {
        for (const NamedValue& nv : k.values)
            names << nv.name;
    });
}

QStringList subkeyNames(const QString& keyPath)
{
    return namesUnder(keyPath, [](const Key& k, QStringList& names) {
        for (const auto& c : k.children)
            names << c->name;
    });
}

Result createKey(const QString& keyPath)
{
    QString why;
    const auto kp = parseKeyPath(keyPath, &why);
    if (!kp)
        return Result::failure(why);
    return modify([&](Store& st, bool& changed) {
        ensureKey(st, *kp, &changed);
        return Result::success();
    });
}

Result setValue(const QString& keyPath, const QString& valueName, const Value& value)
{
    QString why;
    const auto kp = parseKeyPath(keyPath, &why);
    if (!kp)
        return Result::failure(why);
    if (!validName(valueName))
        return Result::failure(QStringLiteral("The registry value name \"%1\" holds a line break or a character 0.").arg(valueName));
    return modify([&](Store& st, bool& changed) {
        ensureKey(st, *kp)->setValue(valueName, value);
        changed = true;
        return Result::success();
    });
}

Result deleteValue(const QString& keyPath, const QString& valueName)
{
    QString why;
    const auto kp = parseKeyPath(keyPath, &why);
    if (!kp)
        return Result::failure(why);
    return modify([&](Store& st, bool& changed) {
        Key* k = findKey(st, *kp);
        changed = k && k->removeValue(valueName);
        if (!changed)
            return Result::failure(QStringLiteral("The registry value \"%1\" of \"%2\" does not exist.").arg(valueName, keyPath));
        return Result::success();
    });
}

Result deleteKey(const QString& keyPath)
{
    QString why;
    const auto kp = parseKeyPath(keyPath, &why);
    if (!kp)
        return Result::failure(why);
    if (kp->parts.isEmpty())
        return Result::failure(QStringLiteral("The registry root key \"%1\" cannot be deleted.").arg(keyPath));
    return modify([&](Store& st, bool& changed) {
        changed = removeKey(st, *kp);
        if (!changed)
            return Result::failure(QStringLiteral("The registry key \"%1\" does not exist.").arg(keyPath));
        return Result::success();
    });
}

Result flush()
{
    // Every write is on disk (written, flushed, renamed) before it returns;
    // there is nothing pending to flush.
    return Result::success();
}

QString loadError()
{
    State& s = state();
    std::lock_guard<std::mutex> guard(s.mutex);
    freshStore(s);
    return s.loaded.error;
}

} // namespace platform::registry
