/*
 * Converts registry text between bytes and a tree of keys and named values, and looks up, adds and
 * removes entries in that tree. Reading splits the bytes into decoded lines, then walks them in
 * order: a key line chooses the current key and the value lines after it fill that key. A second
 * dialect, Wine's, shares this walk but has its own key lines, escapes and text forms. Bad lines
 * are counted and skipped, so a caller can get both a filled tree and an error text. Writing walks
 * the tree depth first and encodes the text as the store's encoding says.
 */
#include "platform/core/regtext.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform::registry::detail {

// A root's position here is its number: rootIndex returns it, KeyPath::root holds it and
// Store::roots is indexed by it. The order also sets the order of roots in the saved file.
const std::array<QLatin1String, 6> kRoots = {
    QLatin1String("HKEY_CLASSES_ROOT"),   QLatin1String("HKEY_CURRENT_USER"),
    QLatin1String("HKEY_LOCAL_MACHINE"),  QLatin1String("HKEY_USERS"),
    QLatin1String("HKEY_CURRENT_CONFIG"), QLatin1String("HKEY_DYN_DATA"),
};

namespace {

const QLatin1String kHeader("Windows Registry Editor Version 5.00");
const QLatin1String kWineHeader("WINE REGISTRY Version 2");

} // namespace

// Only the full names match, in either case: "hkey_users" gives 3, while a short form such as
// "HKU" gives -1.
int rootIndex(const QString& name)
{
    for (size_t i = 0; i < kRoots.size(); ++i) {
        if (name.compare(kRoots[i], Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// ---- the tree ---------------------------------------------------------------

Key* Key::child(const QString& n) const
{
    // The index maps the folded name to a position in m_children, so spellings that fold alike
    // find the same key.
    const auto it = m_childIndex.constFind(fold(n));
    return it == m_childIndex.cend() ? nullptr : m_children[*it].get();
}

Key* Key::ensureChild(const QString& n)
{
    if (Key* c = child(n))
        return c;
    // The size before the push is the position the new child will get, so the index entry has to
    // be made first. An existing child keeps the spelling it was created with.
    m_childIndex.insert(fold(n), m_children.size());
    m_children.push_back(std::make_unique<Key>());
    m_children.back()->name = n;
    return m_children.back().get();
}

bool Key::removeChild(const QString& n)
{
    const auto it = m_childIndex.constFind(fold(n));
    if (it == m_childIndex.cend())
        return false;
    // The position is copied out because erasing the index entry invalidates the iterator.
    const size_t at = *it;
    m_childIndex.erase(it);
    m_children.erase(m_children.begin() + qsizetype(at));
    // Children behind the gap have moved down by one, so their index entries must follow: with A,
    // B, C and B removed, C goes from 2 to 1. Skipping this would make later lookups return the
    // wrong child.
    for (size_t i = at; i < m_children.size(); ++i)
        m_childIndex[fold(m_children[i]->name)] = i;
    return true;
}

// The result points into m_values, so adding or removing a value can leave it dangling. Don't keep
// it across a change.
const NamedValue* Key::value(const QString& n) const
{
    const auto it = m_valueIndex.constFind(fold(n));
    return it == m_valueIndex.cend() ? nullptr : &m_values[*it];
}

void Key::setValue(const QString& n, const Value& v)
{
    const QString folded = fold(n);
    const auto it = m_valueIndex.constFind(folded);
    // A known name gets its data replaced in place, so it keeps its position and first spelling,
    // and a name repeated in a file ends with its last data.
    if (it != m_valueIndex.cend()) {
        m_values[*it].value = v;
        return;
    }
    m_valueIndex.insert(folded, m_values.size());
    m_values.push_back({n, v});
}

bool Key::removeValue(const QString& n)
{
    const auto it = m_valueIndex.constFind(fold(n));
    if (it == m_valueIndex.cend())
        return false;
    const size_t at = *it;
    m_valueIndex.erase(it);
    m_values.erase(m_values.begin() + qsizetype(at));
    // As with children, the positions after the removed value have shifted down by one and are
    // written again.
    for (size_t i = at; i < m_values.size(); ++i)
        m_valueIndex[fold(m_values[i].name)] = i;
    return true;
}

// The file format is made of lines, so a name holding a line break could not be written back. An
// empty name passes here; parseKeyPath refuses it for keys, while for values it means the one
// written as "@".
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
    // "HKEY_USERS\a\" loses its last backslash and gives the one part "a". "HKEY_USERS\" leaves
    // nothing, so parts stays empty and the path means the root itself. The empty check matters
    // because splitting an empty text yields one empty part, which the loop below would refuse.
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

// kp.root is used as an index without a check, so it must come from a successful parseKeyPath or
// be a valid position in kRoots. A path without parts gives the root.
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

// `created` is only ever set to true, so the caller must set it to false beforehand. It reports a
// new key at any level of the path, not just the last.
Key* ensureKey(Store& store, const KeyPath& kp, bool* created)
{
    Key* k = &store.roots[kp.root];
    for (const QString& part : kp.parts) {
        // The test has to come before ensureChild, after which the child exists in either case.
        if (created && !k->child(part))
            *created = true;
        k = k->ensureChild(part);
    }
    return k;
}

// Roots cannot be removed and give false, as does a missing key or parent. The parent owns its
// children, so the whole subtree goes and pointers to keys in it become invalid.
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

namespace {

QString fromUtf16Le(const QByteArray& bytes)
{
    // The size is halved to count characters, so an odd last byte is left out: 5 bytes give 2
    // characters.
    QString s = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    // The one terminating character 0 goes; any other is part of the text,
    // as the writer stores it (a text ending in a 0 gets its own terminator).
    if (s.endsWith(QChar(0)))
        s.chop(1);
    return s;
}

// Writes the low byte first whatever the host's byte order: "A" becomes 41 00 00 00, the last two
// bytes being the terminator that fromUtf16Le takes off again.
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

// Reads one text into a Store it doesn't own. Lines, errors and position build up in the members,
// so an object serves for a single parse call. Values go straight into the store, so what was read
// before an error stays there.
class Parser {
public:
    Parser(const QString& file, Store& store) : m_file(file), m_store(store) {}
    // Wine's dialect: key paths relative to the root `wineRoot`.
    Parser(const QString& file, Store& store, int wineRoot) : m_file(file), m_store(store), m_wineRoot(wineRoot) {}

    // Returns the first error ("" when none).
    QString parse(const QByteArray& bytes)
    {
        // Must run first: it fills m_lines and m_badLine and sets the encoding that the error text
        // below names.
        splitLines(bytes);
        bool headerSeen = false;
        // Together with skipValues this gives three states: a key is set and takes values; no key
        // and skipValues false means no key line has come yet, which makes a value an error; no
        // key and skipValues true means values are dropped without one.
        Key* current = nullptr;
        bool skipValues = false; // under a bad or deleted key
        // The position is a member because parseValueLine moves it on over the continuation lines
        // of hex data.
        for (m_index = 0; m_index < m_lines.size(); ++m_index) {
            if (m_badLine[m_index]) {
                error(m_index, QStringLiteral("the text is not valid %1").arg(m_store.encoding == Encoding::Utf16LeBom ? QStringLiteral("UTF-16") : QStringLiteral("UTF-8")));
                continue;
            }
            const QString line = m_lines[m_index].trimmed();
            if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
                continue;
            // Wine's "#time=", "#arch=", "#class=", "#link" lines carry
            // nothing a reader needs.
            if (wine() && line.startsWith(QLatin1Char('#')))
                continue;
            // Blank and comment lines were passed over above, so they may stand before the header.
            // A text made only of such lines never gets here and gives no error.
            if (!headerSeen) {
                const QLatin1String header = wine() ? kWineHeader : kHeader;
                if (line != header) {
                    error(m_index, QStringLiteral("the file does not begin with \"%1\"").arg(header));
                    return m_firstError; // not this format at all: take nothing from it
                }
                headerSeen = true;
                continue;
            }
            // Handled before the ordinary key line, since a Wine key line may end in a number
            // after the "]" and would fail the test for a closing bracket.
            if (wine() && line.startsWith(QLatin1Char('['))) {
                QString why;
                current = parseWineKeyLine(line, &why);
                skipValues = current == nullptr;
                if (!current)
                    error(m_index, why);
                else
                    current->reserveValues(valueLinesAhead());
                continue;
            }
            if (line.startsWith(QLatin1Char('['))) {
                // Cleared before any check, so each early `continue` below leaves the values under
                // this line to be dropped instead of landing in the key before it.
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
                // Removing a key that isn't there is no error. No pointer into the removed subtree
                // is left, since `current` is already null.
                if (remove) {
                    removeKey(m_store, *kp);
                    continue;
                }
                // A key listed twice gets its existing entry back, so the values of both sections
                // end up merged.
                current = ensureKey(m_store, *kp);
                current->reserveValues(valueLinesAhead());
                skipValues = false;
                continue;
            }
            if (line.startsWith(QLatin1Char('@')) || line.startsWith(QLatin1Char('"'))) {
                // Hex data may run over several lines and move m_index, so the first line is kept
                // for the error to name.
                const qsizetype startLine = m_index;
                QString why;
                if (!parseValueLine(line, current, skipValues, &why))
                    error(startLine, why);
                continue;
            }
            error(m_index, QStringLiteral("the line is neither a key nor a value"));
        }
        // With three bad lines the result is the first error followed by " 2 more lines cannot be
        // read."
        if (m_errorCount > 1)
            return m_firstError + QStringLiteral(" %1 more lines cannot be read.").arg(m_errorCount - 1);
        return m_firstError;
    }

private:
    // The lines after the current one up to the next key line that begin
    // as a value does.
    qsizetype valueLinesAhead() const
    {
        // Only a size for reserveValues, so lines that later fail to parse may be counted too. The
        // scan stops at the next key line, which keeps the total work over all keys in proportion
        // to the file.
        qsizetype values = 0;
        for (qsizetype i = m_index + 1; i < m_lines.size(); ++i) {
            const QString& l = m_lines[i];
            qsizetype at = 0;
            while (at < l.size() && l[at].isSpace())
                ++at;
            if (at == l.size())
                continue;
            if (l[at] == QLatin1Char('['))
                break;
            values += l[at] == QLatin1Char('"') || l[at] == QLatin1Char('@') ? 1 : 0;
        }
        return values;
    }

    void splitLines(const QByteArray& bytes)
    {
        // UTF-16 has to be decoded before it is split: the byte 0a can be half of another
        // character, such as U+0A05, stored as 05 0a.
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
            // The decoder tells only that something was wrong, not where, so the last line carries
            // the mark. parse then reports one error there and still reads the other lines.
            if (bad && !m_badLine.empty())
                m_badLine.back() = true;
            return;
        }
        // Without a byte order mark, m_store.encoding stays as the caller set it.
        QByteArray body = bytes;
        if (body.startsWith("\xef\xbb\xbf")) {
            m_store.encoding = Encoding::Utf8Bom;
            body.remove(0, 3);
        }
        // Each line decoded where it stands in the file's bytes.
        const QByteArrayView text(body);
        m_lines.reserve(text.count('\n') + 1);
        // In UTF-8 the byte for a line break never occurs inside another character, so the raw
        // bytes can be split first and a decoding error pinned to its own line.
        for (qsizetype start = 0;;) {
            const qsizetype end = text.indexOf('\n', start);
            QByteArrayView l = text.sliced(start, (end < 0 ? text.size() : end) - start);
            if (l.endsWith('\r'))
                l.chop(1);
            // A fresh decoder for each line keeps an error in one from marking the next.
            QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
            // The decoding happens as the result is turned into a QString for the list, so
            // hasError must be asked after this line.
            m_lines << dec(l);
            m_badLine.push_back(dec.hasError());
            if (end < 0)
                break;
            start = end + 1;
        }
    }

    bool wine() const { return m_wineRoot >= 0; }

    // "[Software\\Ghisler\\Total Commander] 1797198468": the path relative to
    // the hive in Wine's escapes, then (in most files) the time it was written.
    Key* parseWineKeyLine(const QString& line, QString* why)
    {
        qsizetype pos = 1;
        QString path;
        if (!parseWineText(line, pos, QLatin1Char(']'), &path)) {
            *why = QStringLiteral("a key line must end with \"]\"");
            return nullptr;
        }
        // "] 1797198468" leaves only digits. An empty tail passes as well, since the loop then has
        // nothing to refuse.
        const QString tail = line.mid(pos).trimmed();
        bool numeric = true;
        for (QChar c : tail)
            numeric = numeric && c.isDigit();
        if (!numeric) {
            *why = QStringLiteral("only a number may follow the key name");
            return nullptr;
        }
        KeyPath kp;
        kp.root = m_wineRoot;
        // Splitting comes after unescaping, when each doubled backslash has become the single one
        // that separates names. "[]" gives no parts and means the root that was passed in.
        if (!path.isEmpty())
            kp.parts = path.split(QLatin1Char('\\'));
        for (const QString& part : std::as_const(kp.parts)) {
            if (part.isEmpty() || !validName(part)) {
                *why = QStringLiteral("the key path \"%1\" holds an empty or invalid key name").arg(path);
                return nullptr;
            }
        }
        return ensureKey(m_store, kp);
    }

    // Text in Wine's escapes from `pos` (after the opening delimiter) to the
    // unescaped `close`; `pos` ends after it. Escapes: \\a \\b \\e \\f \\n \\r
    // \\t \\v, \\x and up to 4 hexadecimal digits, \\ and up to 3 octal
    // digits, and \\ before any other character for that character.
    static bool parseWineText(const QString& s, qsizetype& pos, QChar close, QString* out)
    {
        // Gives a digit's value, or -1 if it isn't one in this base. A digit of another script
        // passes isDigit, but its code less '0' is far above 16, so it gives -1 too.
        auto digitValue = [](QChar c, int base) {
            const int v = c.isDigit() ? c.unicode() - '0'
                : (c.toLower() >= QLatin1Char('a') && c.toLower() <= QLatin1Char('f')) ? c.toLower().unicode() - 'a' + 10
                                                                                          : 99;
            return v < base ? v : -1;
        };
        while (pos < s.size()) {
            const QChar c = s.at(pos++);
            if (c == close)
                return true;
            if (c != QLatin1Char('\\')) {
                *out += c;
                continue;
            }
            // A backslash as the last character escapes nothing and leaves no closing delimiter,
            // so the text is refused.
            if (pos >= s.size())
                return false;
            const QChar e = s.at(pos++);
            switch (e.unicode()) {
            case 'a': *out += QChar(7); break;
            case 'b': *out += QChar(8); break;
            case 'e': *out += QChar(0x1b); break;
            case 'f': *out += QChar(12); break;
            case 'n': *out += QChar(10); break;
            case 'r': *out += QChar(13); break;
            case 't': *out += QChar(9); break;
            case 'v': *out += QChar(11); break;
            case 'x': {
                // "\x41g" reads 4 and 1, stops at "g" and gives "A", with the "g" read next as
                // plain text. With no digit after it, "\x" gives a plain "x".
                uint v = 0;
                int n = 0;
                for (; n < 4 && pos < s.size() && digitValue(s.at(pos), 16) >= 0; ++n)
                    v = v * 16 + uint(digitValue(s.at(pos++), 16));
                *out += n ? QChar(char16_t(v)) : QChar(QLatin1Char('x'));
                break;
            }
            default:
                // The first digit is already taken, so at most two more follow: "\101" is 1*64 +
                // 0*8 + 1 = 65, "A". Anything else, such as "\\" or "\]", stands for the character
                // itself.
                if (digitValue(e, 8) >= 0) {
                    uint v = uint(digitValue(e, 8));
                    for (int n = 1; n < 3 && pos < s.size() && digitValue(s.at(pos), 8) >= 0; ++n)
                        v = v * 8 + uint(digitValue(s.at(pos++), 8));
                    *out += QChar(char16_t(v));
                } else {
                    *out += e;
                }
                break;
            }
        }
        return false;
    }

    void error(qsizetype index, const QString& why)
    {
        // Only the first error keeps its text; later ones are just counted for the sentence parse
        // adds. The index counts from 0 and the message from 1.
        ++m_errorCount;
        if (m_firstError.isEmpty())
            m_firstError = QString::fromLatin1(wine() ? "The Wine registry file \"%1\" cannot be read at line %2: %3."
                                                      : "The registry store \"%1\" cannot be read at line %2: %3.")
                               .arg(m_file)
                               .arg(index + 1)
                               .arg(why);
    }

    // A quoted text with \\ and \" escapes from position `pos` (at the
    // opening quote); `pos` ends after the closing quote.
    static bool parseQuoted(const QString& s, qsizetype& pos, QString* out)
    {
        ++pos;
        // Most texts have no escape: taken whole, in one piece.
        const qsizetype close = s.indexOf(QLatin1Char('"'), pos);
        const qsizetype escape = s.indexOf(QLatin1Char('\\'), pos);
        // A backslash after the closing quote belongs to later text and doesn't matter: in
        // "Path"="C:\\x" the name is still taken whole.
        if (close >= 0 && (escape < 0 || escape > close)) {
            *out += QStringView(s).mid(pos, close - pos);
            pos = close + 1;
            return true;
        }
        // What is left of the line is enough room, as an escape takes two characters and adds one.
        out->reserve(out->size() + s.size() - pos);
        while (pos < s.size()) {
            const QChar c = s.at(pos);
            // A backslash before any other character is kept as it stands, so "C:\dir" reads the
            // same as "C:\\dir".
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
        // An empty text splits into one empty item, which is also the last, so "hex:" is valid and
        // gives no bytes. On false, `out` may hold the bytes before the bad item.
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

    // Returns false with `why` set when the line is bad. A line under a skipped key is parsed in
    // full as well: its hex continuation lines have to be consumed, or parse would report them as
    // unknown lines.
    bool parseValueLine(const QString& line, Key* current, bool skipValues, QString* why)
    {
        qsizetype pos = 0;
        QString name;
        // "@" leaves the name empty. For a quoted name the two readers start differently:
        // parseWineText after the opening quote, hence the ++pos, and parseQuoted on it.
        if (line.at(0) == QLatin1Char('@')) {
            pos = 1;
        } else if (!(wine() ? parseWineText(line, ++pos, QLatin1Char('"'), &name) : parseQuoted(line, pos, &name))) {
            *why = QStringLiteral("the value name has no closing quote");
            return false;
        }
        // Wine's escapes can produce such characters, for example "\n", although the line itself
        // holds none.
        if (!validName(name)) {
            *why = QStringLiteral("the value name holds a line break or a character 0");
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
            // "hex:01,\" followed by "  02" becomes "hex:01,02". Both lines arrive trimmed, so the
            // backslash is really the last character.
            while (data.endsWith(QLatin1Char('\\'))) {
                data.chop(1);
                // A key or value line never continues hex data: a damaged
                // continuation must not swallow it.
                const QString next = m_index + 1 < m_lines.size() ? m_lines[m_index + 1].trimmed() : QString();
                if (next.isEmpty() || next.startsWith(QLatin1Char('[')) || next.startsWith(QLatin1Char('"'))
                    || next.startsWith(QLatin1Char('@'))) {
                    *why = QStringLiteral("the hexadecimal data has no continuation line");
                    // m_index hasn't moved onto the key or value line found here, so parse reads
                    // that line next in its own right.
                    return false;
                }
                ++m_index;
                data += next;
            }
        }

        Value value;
        bool remove = false;
        // Wine's own forms of texts: str(2):"..." expandable, str(7):"..."
        // several texts, each ended by \0.
        int wineStrType = 0;
        if (wine() && data.startsWith(QLatin1String("str("), Qt::CaseInsensitive)) {
            const qsizetype close = data.indexOf(QLatin1String("):\""));
            bool ok = false;
            // In str(2):"abc" the "):" starts at 5, so the type is the one character at 4, and
            // removing 5 + 2 = 7 characters leaves the quoted text. "str():" has it at 4, which
            // leaves no type and is refused.
            wineStrType = close > 4 ? data.mid(4, close - 4).toInt(&ok, 16) : 0;
            if (!ok || (wineStrType != 1 && wineStrType != 2 && wineStrType != 7)) {
                *why = QStringLiteral("the value type \"%1\" is not understood").arg(data.left(close > 0 ? close + 1 : 4));
                return false;
            }
            data.remove(0, close + 2);
        }
        if (data == QLatin1String("-") && !wine()) {
            remove = true;
        } else if (data.startsWith(QLatin1Char('"'))) {
            qsizetype p = 1;
            if (!(wine() ? parseWineText(data, p, QLatin1Char('"'), &value.text) : parseQuoted(data, --p, &value.text))) {
                *why = QStringLiteral("the string value has no closing quote");
                return false;
            }
            // After the closing quote only blanks or a comment beginning with ";" may follow.
            const QString tail = data.mid(p).trimmed();
            if (!tail.isEmpty() && !tail.startsWith(QLatin1Char(';'))) {
                *why = QStringLiteral("text follows the closing quote");
                return false;
            }
            value.type = ValueType::String;
            if (wineStrType == 2) {
                value.type = ValueType::ExpandString;
            } else if (wineStrType == 7) {
                // Kept as bytes, the form hex(7) data also gets below, so the writer treats both
                // alike. "a\0b\0" becomes 61 00 00 00 62 00 00 00 and the added 00 00, which ends
                // the list.
                value.type = static_cast<ValueType>(7);
                value.bytes = toUtf16LeWithNul(value.text);
                value.text.clear();
            }
        } else if (wineStrType) {
            *why = QStringLiteral("the text after \"str(%1):\" is not quoted").arg(wineStrType);
            return false;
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
            // Plain "hex:" means type 3; a number in brackets replaces it below.
            uint32_t type = 3;
            qsizetype colon = data.indexOf(QLatin1Char(':'));
            if (colon < 0) {
                *why = QStringLiteral("\":\" is missing after \"hex\"");
                return false;
            }
            const QString kind = data.left(colon);
            if (kind.size() > 3) {
                bool ok = false;
                // "hex(1a)" has 7 characters, so the 2 from position 4 are read as hexadecimal,
                // giving 26. "hex()" is too short and is refused, as is any other text between
                // "hex" and the colon.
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
                // The lowest byte comes first: 01 02 00 00 is 1 + 2*256 = 513. The cast to uint8_t
                // comes first because a signed char of ff would otherwise spread its sign over the
                // upper bits.
                value.number = static_cast<uint32_t>(static_cast<uint8_t>(bytes[0]))
                    | static_cast<uint32_t>(static_cast<uint8_t>(bytes[1])) << 8
                    | static_cast<uint32_t>(static_cast<uint8_t>(bytes[2])) << 16
                    | static_cast<uint32_t>(static_cast<uint8_t>(bytes[3])) << 24;
                break;
            // Other types keep their number and raw bytes, so appendValue can write them back
            // under the same type.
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
        // Done only after the whole line has parsed, so a bad line changes nothing in the key.
        // Removing an absent value is no error.
        if (remove)
            current->removeValue(name);
        else
            current->setValue(name, value);
        return true;
    }

    QString m_file;
    // Held by reference, so the store must outlive the parser.
    Store& m_store;
    QStringList m_lines;
    // Runs parallel to m_lines: splitLines adds to both together, and parse uses one index for the
    // two.
    std::vector<bool> m_badLine;
    // -1 means the ordinary dialect. From 0 up it is a position in kRoots, so 0 is a valid Wine
    // root.
    int m_wineRoot = -1;
    qsizetype m_index = 0;
    QString m_firstError;
    int m_errorCount = 0;
};

// ---- writing the file -------------------------------------------------------

QString quoted(const QString& text)
{
    // The reverse of parseQuoted: C:\a is written as "C:\\a". Line breaks are not escaped, so
    // callers must keep them out.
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

// `line` is taken by value and used as the buffer of the line being built; it comes in holding the
// name and type. With no bytes it is written alone, which parseHexBytes reads back as empty.
void appendHex(QString& out, QString line, const QByteArray& bytes)
{
    // Wrapped the way registry exports wrap: about 80 columns, a backslash
    // at the end of each full line, continuation lines indented by two.
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        line += QStringLiteral("%1").arg(static_cast<uint8_t>(bytes[i]), 2, 16, QLatin1Char('0'));
        // The last byte gets neither comma nor backslash, so the data can't end in a continuation
        // with nothing after it.
        if (i + 1 < bytes.size()) {
            line += QLatin1Char(',');
            // Checked after each "xx,": a continuation line breaks at 2 + 25*3 = 77 characters, so
            // it holds 25 bytes. A line of 76 still takes one more byte and, with the backslash,
            // ends at 80.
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
    // An empty name is written as "@", the form parseValueLine reads back as empty.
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
        // The type number is written in hexadecimal, as the parser reads it: type 11 becomes
        // "hex(b):".
        appendHex(out, lead + QStringLiteral("hex(%1):").arg(static_cast<uint32_t>(v.type), 0, 16), v.bytes);
        break;
    }
}

// Writes a key before its children. Each key below a root gets its own line even without values,
// since an empty key would otherwise be lost on saving. A false writeHeader leaves out only this
// key's line and values, not its children.
void appendKey(QString& out, const QString& path, const Key& key, bool writeHeader)
{
    if (writeHeader) {
        out += QLatin1Char('[') + path + QStringLiteral("]\r\n");
        for (const NamedValue& nv : key.values())
            appendValue(out, nv);
        out += QStringLiteral("\r\n");
    }
    for (const auto& child : key.children())
        appendKey(out, path + QLatin1Char('\\') + child->name, *child, true);
}

QByteArray serialise(const Store& store)
{
    QString text = kHeader + QStringLiteral("\r\n\r\n");
    for (size_t i = 0; i < kRoots.size(); ++i) {
        const Key& root = store.roots[i];
        // A root gets a line of its own only if it has values; its subkeys carry the root's name
        // in their paths anyway.
        appendKey(text, kRoots[i], root, !root.values().empty());
    }
    switch (store.encoding) {
    case Encoding::Utf16LeBom: {
        // The encoder writes no byte order mark by default, so the two bytes are put in front by
        // hand; splitLines needs them to recognise UTF-16.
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

} // namespace

// Adds to what `store` already holds and doesn't clear it. A returned error doesn't mean the store
// is empty: except after a wrong header, the good lines are in it.
QString parseStoreText(const QString& file, const QByteArray& bytes, Store& store)
{
    return Parser(file, store).parse(bytes);
}

// `root` must be a position in kRoots, as the file's key paths carry no root name. A negative one
// would select the ordinary dialect.
QString parseWineRegistryText(const QString& file, const QByteArray& bytes, Store& store, int root)
{
    return Parser(file, store, root).parse(bytes);
}

// The result has the ordinary header and form, even for a store filled from Wine's dialect.
QByteArray serialiseStore(const Store& store)
{
    return serialise(store);
}

} // namespace platform::registry::detail
