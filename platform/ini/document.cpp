/*
 * Keeps an INI file as its original bytes plus sections whose lines are offsets into them, so that
 * an edit replaces single lines and serialize() copies the untouched ones byte for byte. parse()
 * finds the headers; in plain one-byte encodings a section's body is split into lines by settle()
 * on first use. Writers settle all sections, drop the read index through changed(), and make new
 * lines with ownedLine(), which stores their bytes in m_owned. Early reads use the section index
 * and the key tables; frequent ones use a single index over section and key that also keeps
 * decoded values.
 */
#include "platform/ini/document.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace platform::ini {

namespace {

// Start value and multiplier of 32-bit FNV-1a. mix() takes a whole folded code point per step
// instead of a byte. Hashes of file names and of caller names are compared directly, so every
// function that hashes a name must feed it the same code points.
constexpr uint32_t kFnvBasis = 2166136261u;
constexpr uint32_t kFnvPrime = 16777619u;

inline uint32_t mix(uint32_t h, uint32_t c)
{
    return (h ^ c) * kFnvPrime;
}

// Blanks in file content: space, tab and vertical tab.
inline bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\v';
}

// Names given by a caller lose spaces and tabs only.
inline bool isArgumentBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

// Returns a view into the caller's string, so the result must not outlive it. A vertical tab at
// either end stays, unlike in names read from the file. A name of blanks alone gives an empty
// view.
[[gnu::hot]] QStringView trimBlanks(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isArgumentBlank(s[b].unicode()))
        ++b;
    while (e > b && isArgumentBlank(s[e - 1].unicode()))
        --e;
    return s.mid(b, e - b);
}

// Walks the code points of a name, case-folded.
class FoldedCodePoints {
public:
    explicit FoldedCodePoints(QStringView s)
        : m_s(s)
    {
    }
    bool atEnd() const { return m_i >= m_s.size(); }
    // Must not be called at the end, since m_s[m_i] is read unchecked. A surrogate pair counts as
    // one code point and moves m_i by two; a surrogate without its partner is folded as it stands.
    char32_t next()
    {
        char32_t c = m_s[m_i].unicode();
        if (QChar::isHighSurrogate(c) && m_i + 1 < m_s.size() && m_s[m_i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(char16_t(c), m_s[m_i + 1].unicode());
            ++m_i;
        }
        ++m_i;
        return QChar::toCaseFolded(c);
    }

private:
    QStringView m_s;
    qsizetype m_i = 0;
};

// Unit i of a line: a byte for U == 1, a little-endian pair for U == 2. The pair is put together
// from bytes, so p needs no alignment, and the casts to unsigned char keep bytes from 0x80 up from
// turning negative.
template <int U>
inline char16_t unitAt(const char* p, uint32_t i)
{
    if constexpr (U == 1)
        return static_cast<unsigned char>(p[i]);
    else
        return char16_t(static_cast<unsigned char>(p[2 * i]) | (static_cast<unsigned char>(p[2 * i + 1]) << 8));
}

// Positions count units from the start of the line, and the ends are one past the last unit. For
// "key = 1 " the name is 0 to 3, eqEnd is 5 (right behind the "="), afterEq and valueBegin are 6
// and valueEnd is 7. Headers and odd lines fill the name fields alone.
struct RawShape {
    LineKind kind = LineKind::Blank;
    uint32_t nameBegin = 0, nameEnd = 0, valueBegin = 0, valueEnd = 0, eqEnd = 0, afterEq = 0;
};

// Where the name and value of a line lie, in units. A line whose first
// non-blank character is "[" is a header, named by the text up to the first
// "]" (the rest of the line is ignored) or, without a "]", by the rest of the
// line; else a line with "=" is a key; else it is an odd line, kept as it
// stands.
template <int U>
RawShape shapeOf(const char* p, uint32_t n, bool leadBytes, const Codec& codec)
{
    RawShape s;
    uint32_t i = 0;
    while (i < n && isBlank(unitAt<U>(p, i)))
        ++i;
    if (i == n)
        return s;
    // The line holds something other than blanks here, so end stops at i + 1 at the earliest.
    uint32_t end = n;
    while (end > i && isBlank(unitAt<U>(p, end - 1)))
        --end;
    if (unitAt<U>(p, i) == u'[') {
        uint32_t close = end;
        if constexpr (U == 1) {
            if (leadBytes) {
                // The second byte of a double-byte character may be "]".
                for (uint32_t j = i + 1; j < end;) {
                    const unsigned char c = static_cast<unsigned char>(p[j]);
                    if (c == ']') {
                        close = j;
                        break;
                    }
                    // A lead byte in the last place makes j jump past end. The loop then stops and
                    // close keeps its default, the end of the line.
                    j += codec.isLeadByte(c) ? 2 : 1;
                }
            } else if (end > i + 1) {
                if (const void* r = std::memchr(p + i + 1, ']', end - i - 1))
                    close = uint32_t(static_cast<const char*>(r) - p);
            }
        } else {
            for (uint32_t j = i + 1; j < end; ++j) {
                if (unitAt<U>(p, j) == u']') {
                    close = j;
                    break;
                }
            }
        }
        // For "[ a ]x" the "]" is at 4, so b moves from 1 to 2 and e from 4 to 3, which leaves
        // "a". A lone "[" has b and e both at 1: a header with an empty name.
        uint32_t b = i + 1;
        uint32_t e = close;
        while (b < e && isBlank(unitAt<U>(p, b)))
            ++b;
        while (e > b && isBlank(unitAt<U>(p, e - 1)))
            --e;
        s.kind = LineKind::Header;
        s.nameBegin = b;
        s.nameEnd = e;
        return s;
    }
    // The first "=" splits the line, so "a=b=c" is the key "a" with the value "b=c". A line that
    // starts with "=" is a key with an empty name.
    int64_t eq = -1;
    if constexpr (U == 1) {
        if (const void* r = std::memchr(p + i, '=', n - i))
            eq = static_cast<const char*>(r) - p;
    } else {
        for (uint32_t j = i; j < n; ++j) {
            if (unitAt<U>(p, j) == u'=') {
                eq = j;
                break;
            }
        }
    }
    if (eq < 0) {
        s.kind = LineKind::Other;
        s.nameBegin = i;
        s.nameEnd = end;
        return s;
    }
    const uint32_t e = static_cast<uint32_t>(eq);
    s.kind = LineKind::Key;
    s.nameBegin = i;
    s.nameEnd = e;
    while (s.nameEnd > s.nameBegin && isBlank(unitAt<U>(p, s.nameEnd - 1)))
        --s.nameEnd;
    uint32_t v = e + 1;
    s.eqEnd = v;
    while (v < n && isBlank(unitAt<U>(p, v)))
        ++v;
    s.afterEq = v;
    s.valueBegin = v;
    // When only blanks follow the "=", v runs to n while end lies right behind the "=". For "key=
    // " these are 6 and 4; taking the larger one gives an empty value instead of one that ends
    // before it begins.
    s.valueEnd = std::max(v, end);
    return s;
}

} // namespace

namespace {

// Names are nearly always ASCII, and a cached read is little more than
// hashing and comparing two of them: these take four UTF-16 units at a
// time, in 16-bit lanes, and tell whether any unit was other than ASCII
// only at the end (such a name then goes the long way).
constexpr uint64_t kNotAscii = 0xFF80FF80FF80FF80ull;

[[gnu::hot]] inline uint64_t fourUnits(const char16_t* p)
{
    // Copied instead of read through a cast pointer, because p may lie at any multiple of two
    // bytes.
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// ASCII letters in lower case, lane by lane; lanes other than ASCII come out
// changed, but their caller looks at none of them.
[[gnu::hot]] inline uint64_t foldedLanes(uint64_t w)
{
    // 'A' is 0x41 and 0x41 + 0x3F = 0x80 sets bit 7. 'Z' is 0x5A and 0x5A + 0x25 = 0x7F does not,
    // while '[' gives 0x80. Bit 7 of "from A and not past Z" shifted right by two is 0x20, the bit
    // that makes a letter lower case. An ASCII lane reaches at most 0x7F + 0x3F, so it does not
    // carry into the next one.
    const uint64_t fromA = w + 0x003F003F003F003Full;    // bit 7 of a lane: at least 'A'
    const uint64_t pastZ = w + 0x0025002500250025ull;    // bit 7 of a lane: past 'Z'
    return w | (((fromA & ~pastZ) & 0x0080008000800080ull) >> 2);
}

// Four bytes, each into the low half of a lane.
[[gnu::hot]] inline uint64_t bytesAsLanes(const char* p)
{
    uint32_t b;
    std::memcpy(&b, p, sizeof b);
    uint64_t x = b;
    // For b = 0x64636261 this step gives 0x0000646300006261 and the next one 0x0064006300620061:
    // the same layout that fourUnits() gives for the text "abcd" on a little-endian machine, so
    // that the two can be compared by xor.
    x = (x | (x << 16)) & 0x0000FFFF0000FFFFull;
    return (x | (x << 8)) & 0x00FF00FF00FF00FFull;
}

[[gnu::hot]] inline char16_t foldedUnit(char16_t c)
{
    // Below 'A' the difference turns into a huge unsigned number, so the single comparison covers
    // both ends of the range.
    return char16_t(c | (uint32_t(c - u'A') < 26u ? 0x20 : 0));
}

} // namespace

// A caller's name against a name in ASCII lower case: Unknown when the
// caller's name holds other characters (some fold to ASCII).
[[gnu::hot]] Document::Same Document::foldedAsciiIs(QStringView name, const char* folded, uint32_t n)
{
    const char16_t* c = name.utf16();
    const qsizetype size = name.size();
    const qsizetype common = std::min(size, qsizetype(n));
    uint64_t units = 0; // every unit or'ed in, for the test for ASCII
    uint64_t diff = 0;
    qsizetype i = 0;
    for (; i + 4 <= common; i += 4) {
        const uint64_t w = fourUnits(c + i);
        units |= w;
        diff |= foldedLanes(w) ^ bytesAsLanes(folded + i);
    }
    for (; i < common; ++i) {
        units |= c[i];
        diff |= foldedUnit(c[i]) ^ static_cast<unsigned char>(folded[i]);
    }
    // Units past the folded name's length still count for the ASCII test, since No may be answered
    // only for a name that is ASCII throughout.
    for (; i < size; ++i)
        units |= c[i];
    // Comes before any look at diff, which means nothing once a lane held more than ASCII. The
    // Kelvin sign U+212A, for one, folds to "k", so a difference seen here could still be an equal
    // name.
    if (units & kNotAscii)
        return Same::Unknown;
    return diff == 0 && size == qsizetype(n) ? Same::Yes : Same::No;
}

// Compares by simple case folding, one code point for one, after a quick loop over the ASCII
// start. This must agree with foldedHash(): names that are equal here have to hash alike, or the
// indexes would miss them.
bool namesEqual(QStringView a, QStringView b)
{
    // ASCII first: nearly every name is.
    const qsizetype n = std::min(a.size(), b.size());
    qsizetype i = 0;
    for (; i < n; ++i) {
        char16_t x = a[i].unicode();
        char16_t y = b[i].unicode();
        // One side alone is enough to leave the quick loop, because a character outside ASCII can
        // fold to an ASCII letter.
        if (x >= 0x80 || y >= 0x80)
            break;
        if (x >= u'A' && x <= u'Z')
            x += u'a' - u'A';
        if (y >= u'A' && y <= u'Z')
            y += u'a' - u'A';
        if (x != y)
            return false;
    }
    // All of the shorter name matched and was ASCII, so any further unit in the other name makes
    // them differ.
    if (i == n)
        return a.size() == b.size();
    // Everything before i was ASCII, so the cut cannot fall between the halves of a surrogate
    // pair.
    a = a.mid(i);
    b = b.mid(i);
    FoldedCodePoints x(a);
    FoldedCodePoints y(b);
    while (!x.atEnd() && !y.atEnd()) {
        if (x.next() != y.next())
            return false;
    }
    return x.atEnd() && y.atEnd();
}

namespace {

// foldedHash of a name that is all ASCII, the common case; false (and no
// hash) for one that is not.
[[gnu::hot]] inline bool asciiFoldedHash(QStringView name, uint32_t* hash)
{
    uint32_t h = kFnvBasis;
    char16_t units = 0;
    for (const QChar q : name) {
        const char16_t c = q.unicode();
        units |= c;
        h = mix(h, foldedUnit(c));
    }
    *hash = h;
    // The or of all units stays below 0x80 only if each unit does. When this is false, *hash has
    // been written but must not be used.
    return units < 0x80;
}

// Hashes the ASCII start unit by unit and the rest by folded code points. For an ASCII name this
// gives the same result as asciiFoldedHash(), so a name in the file and a caller's spelling meet
// at one hash whichever way each was computed.
uint32_t foldedHashOfAny(QStringView name)
{
    uint32_t h = kFnvBasis;
    qsizetype i = 0;
    for (; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80)
            break;
        h = mix(h, foldedUnit(c));
    }
    FoldedCodePoints it(name.mid(i));
    while (!it.atEnd())
        h = mix(h, it.next());
    return h;
}

// The two names of a read hashed side by side: each hash is a chain of
// multiplications, and two chains at once take little longer than one.
[[gnu::hot]] inline void foldedHashes(QStringView a, QStringView b, uint32_t* ha, uint32_t* hb)
{
    const char16_t* p = a.utf16();
    const char16_t* q = b.utf16();
    const qsizetype common = std::min(a.size(), b.size());
    uint32_t x = kFnvBasis;
    uint32_t y = kFnvBasis;
    char16_t units = 0;
    qsizetype i = 0;
    for (; i < common; ++i) {
        units |= p[i] | q[i];
        x = mix(x, foldedUnit(p[i]));
        y = mix(y, foldedUnit(q[i]));
    }
    for (qsizetype j = i; j < a.size(); ++j) {
        units |= p[j];
        x = mix(x, foldedUnit(p[j]));
    }
    for (qsizetype j = i; j < b.size(); ++j) {
        units |= q[j];
        y = mix(y, foldedUnit(q[j]));
    }
    // One character outside ASCII in either name throws both results away. The recomputed hash of
    // the ASCII name comes out the same, so this costs time but changes nothing.
    if (units >= 0x80) [[unlikely]] {
        x = foldedHashOfAny(a);
        y = foldedHashOfAny(b);
    }
    *ha = x;
    *hb = y;
}

} // namespace

[[gnu::hot]] uint32_t foldedHash(QStringView name)
{
    uint32_t h;
    if (asciiFoldedHash(name, &h)) [[likely]]
        return h;
    return foldedHashOfAny(name);
}

Document::Document(std::shared_ptr<const Codec> ansi)
    : m_ansi(std::move(ansi))
    , m_codec(m_ansi)
{
    // These two flags are derived from m_codec and choose between the byte paths and the decoding
    // ones, so they must be set again whenever m_codec changes, as parse() does.
    m_asciiBytes = m_codec->unitSize() == 1 && m_codec->asciiTransparent();
    m_leadBytes = m_codec->unitSize() == 1 && m_codec->isLeadByte(0x81);
    m_eol = *m_codec->encode(u"\r\n", nullptr);
    // Section 0 exists in every document, has no header and takes the lines before the first
    // header. The section index relies on it: index 0 is never stored there and so can mark a free
    // slot.
    m_sections.emplace_back();
}

// Picks the codec by the byte order mark, or ansi without one, then finds the sections. Plain
// one-byte encodings get a quick search for "[" that leaves the bodies unparsed; the others are
// split into lines at once.
Document Document::parse(QByteArray bytes, std::shared_ptr<const Codec> ansi)
{
    Document d(std::move(ansi));
    d.m_source = std::move(bytes);
    // Taken after the move, so it points into the document's own bytes. Lines store offsets and
    // not pointers, which lets the finished document be moved.
    const char* base = d.m_source.constData();
    const uint32_t size = static_cast<uint32_t>(std::min<qsizetype>(d.m_source.size(), std::numeric_limits<uint32_t>::max()));
    uint32_t begin = 0;
    uint32_t end = size;
    if (size >= 3 && std::memcmp(base, "\xEF\xBB\xBF", 3) == 0) {
        d.m_encoding = Encoding::Utf8Bom;
        d.m_codec = Codec::utf8();
        begin = 3;
    } else if (size >= 2 && std::memcmp(base, "\xFF\xFE", 2) == 0) {
        d.m_encoding = Encoding::Utf16LeBom;
        d.m_codec = Codec::utf16le();
        begin = 2;
        // An odd last byte is no whole UTF-16 unit. In a file of 7 bytes, 5 follow the mark: the
        // byte at 6 goes to m_tail and end becomes 6. serialize() writes it back behind the last
        // line.
        if ((end - begin) % 2) {
            d.m_tail = d.m_source.mid(end - 1);
            --end;
        }
    }
    d.m_bom = d.m_source.left(begin);
    // The constructor set these for the ansi codec, which a byte order mark may just have
    // replaced.
    d.m_asciiBytes = d.m_codec->unitSize() == 1 && d.m_codec->asciiTransparent();
    d.m_leadBytes = d.m_codec->unitSize() == 1 && d.m_codec->isLeadByte(0x81);
    // A search for the byte "[" would be misled here: 0x5B can be the second byte of a double-byte
    // character or half of a UTF-16 unit, as in U+5B57. These files are parsed in full and are
    // never lazy.
    if (d.m_codec->unitSize() != 1 || d.m_leadBytes) {
        d.parseLines(begin, end, d.m_sections.back().body);
        // Headers made lines of the section before: split them out.
        std::vector<Line> all = std::move(d.m_sections.back().body);
        d.m_sections.back().body.clear();
        for (const Line& line : all) {
            if (line.kind == LineKind::Header) {
                Section s;
                s.hasHeader = true;
                s.header = line;
                d.m_sections.push_back(std::move(s));
                // Must follow the push_back, as indexSection() reads the header's hash from
                // m_sections.
                d.indexSection(uint32_t(d.m_sections.size() - 1));
            } else {
                d.m_sections.back().body.push_back(line);
            }
        }
        d.decideEol();
        return d;
    }
    // A header is a line whose first character other than a blank is "[":
    // the search goes from one "[" to the next, and the lines between two
    // headers wait for their section's first use.
    auto closeSection = [&d](uint32_t from, uint32_t to) {
        // The range belongs to the last section so far, so this has to be called before the next
        // section is pushed. An empty range does not make the section lazy, and m_lazySections
        // counts the bodies still to be parsed.
        Section& last = d.m_sections.back();
        if (from < to) {
            last.lazy = true;
            last.lazyBegin = from;
            last.lazyEnd = to;
            ++d.m_lazySections;
        }
    };
    uint32_t bodyFrom = begin;
    uint32_t at = begin;
    while (at < end) {
        const void* found = std::memchr(base + at, '[', end - at);
        if (!found)
            break;
        const uint32_t bracket = uint32_t(static_cast<const char*>(found) - base);
        uint32_t lineStart = bracket;
        // Goes back over blanks to see what stands before the bracket. In "  [a]" it reaches the
        // line's start; in "x [a]" it stops at the "x", and the test below skips this bracket.
        // bodyFrom itself counts as a line start: it is the start of the text or the end of a
        // header line.
        while (lineStart > bodyFrom && isBlank(static_cast<unsigned char>(base[lineStart - 1])))
            --lineStart;
        if (lineStart > bodyFrom && base[lineStart - 1] != '\n' && base[lineStart - 1] != '\r') {
            at = bracket + 1;
            continue;
        }
        closeSection(bodyFrom, lineStart);
        std::vector<Line> header;
        // One line: it ends at the first line end after the bracket.
        const char* p = base + lineStart;
        // The LF is looked up first so that the search for a CR stays within the line. In "[a]" CR
        // LF the LF is at 4 and the CR at 3, so lineEnd is 3 + 2 = 5. A lone CR or LF adds 1, and
        // without either the line runs to end.
        const char* nl = static_cast<const char*>(std::memchr(p, '\n', end - lineStart));
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', (nl ? nl : base + end) - p));
        const uint32_t lineEnd = cr ? uint32_t(cr - base) + (cr + 1 == nl ? 2 : 1) : nl ? uint32_t(nl - base) + 1 : end;
        // The range was cut by the same rules parseLines() uses, so exactly one line comes out,
        // and since its first character other than a blank is "[", it is a header.
        d.parseLines(lineStart, lineEnd, header);
        Section s;
        s.hasHeader = true;
        s.header = header.front();
        d.m_sections.push_back(std::move(s));
        d.indexSection(uint32_t(d.m_sections.size() - 1));
        bodyFrom = at = lineEnd;
    }
    closeSection(bodyFrom, end);
    // With lazy sections the last settle() chooses the line end; without any, nothing else would.
    if (d.m_lazySections == 0)
        d.decideEol();
    return d;
}

// Splits the bytes from pos to end into lines without gaps, adds them to body and counts their
// line ends. It is const because settle() calls it from const reads; the counters are part of the
// lazy state.
void Document::parseLines(uint32_t pos, uint32_t end, std::vector<Line>& body) const
{
    const char* base = m_source.constData();
    const int unit = m_codec->unitSize();
    while (pos < end) {
        const char* p = base + pos;
        const uint32_t rem = end - pos;
        uint32_t len = rem;
        uint8_t eol = 0;
        if (unit == 1) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', rem));
            len = nl ? uint32_t(nl - p) : rem;
            // Looks for a CR before the LF only, so a lone CR ends a line of its own. "a", CR,
            // "b", LF gives "a" with one end byte and then "b" with one.
            if (const char* cr = static_cast<const char*>(std::memchr(p, '\r', len))) {
                len = uint32_t(cr - p);
                eol = (cr + 1 == nl) ? 2 : 1;
            } else if (nl) {
                eol = 1;
            }
        } else {
            const uint32_t units = rem / 2;
            uint32_t j = 0;
            while (j < units) {
                const char16_t c = unitAt<2>(p, j);
                if (c == u'\n' || c == u'\r')
                    break;
                ++j;
            }
            len = j * 2;
            if (j < units) {
                const bool crlf = unitAt<2>(p, j) == u'\r' && j + 1 < units && unitAt<2>(p, j + 1) == u'\n';
                eol = crlf ? 4 : 2;
            }
        }
        // eol counts bytes, so CR LF is 2 in a one-byte encoding and 4 in UTF-16. Otherwise the
        // byte at p[len] is the unit itself or its low half, which is enough to tell LF from CR.
        if (eol == 2 * unit)
            ++m_crlfCount;
        else if (eol && p[len] == '\n')
            ++m_lfCount;
        else if (eol)
            ++m_crCount;
        Line line;
        line.off = pos;
        line.len = len;
        line.eol = eol;
        describe(line, p);
        body.push_back(line);
        pos += len + eol;
    }
}

// Lines added later take the line end the file uses most: one stray lone CR
// must not decide it. CR LF on a tie and for a file without one.
void Document::decideEol() const
{
    const char16_t* most = u"\r\n";
    // Must lead on both sides: 3 LF against 1 CR LF and 1 CR give LF, but 2 LF against 2 CR give
    // CR LF.
    if (m_lfCount > m_crlfCount && m_lfCount > m_crCount)
        most = u"\n";
    else if (m_crCount > m_crlfCount && m_crCount > m_lfCount)
        most = u"\r";
    m_eol = *m_codec->encode(most, nullptr);
}

void Document::settle(const Section& section) const
{
    if (!section.lazy)
        return;
    // Cleared first, so that the section is parsed and counted once. A second pass would add its
    // lines to body again.
    section.lazy = false;
    parseLines(section.lazyBegin, section.lazyEnd, section.body);
    // The counts are complete only when no lazy section is left. That is why writers call
    // settleAll() before they make a line with m_eol.
    if (--m_lazySections == 0)
        decideEol();
}

void Document::settleAll() const
{
    if (m_lazySections == 0)
        return;
    for (const Section& s : m_sections)
        settle(s);
}

const char* Document::bytes(const Line& line) const
{
    return bytes(line.off, line.owned);
}

[[gnu::hot]] const char* Document::bytes(uint32_t off, bool owned) const
{
    // For an owned line off is an index into m_owned, not a byte offset. In both cases the line
    // end follows the content directly in memory, which serialize() relies on.
    return owned ? m_owned[off].constData() : m_source.constData() + off;
}

Document::Shape Document::shape(const char* p, uint32_t len) const
{
    RawShape r;
    int u = m_codec->unitSize();
    if (u == 1)
        r = shapeOf<1>(p, len, m_leadBytes, *m_codec);
    else
        r = shapeOf<2>(p, len / 2, false, *m_codec);
    // The parser counts units and the rest of the class counts bytes, hence the factor. In UTF-16
    // a name from unit 1 to 4 becomes bytes 2 to 8.
    Shape s;
    s.kind = r.kind;
    s.nameBegin = r.nameBegin * u;
    s.nameEnd = r.nameEnd * u;
    s.valueBegin = r.valueBegin * u;
    s.valueEnd = r.valueEnd * u;
    s.afterEq = r.afterEq * u;
    s.eqEnd = r.eqEnd * u;
    return s;
}

// Fills in the kind, the hash and the spans of a line whose len is set. The text is passed as p
// because a line under construction may not have its place in m_owned yet.
void Document::describe(Line& line, const char* p) const
{
    const Shape sh = shape(p, line.len);
    line.kind = sh.kind;
    if (sh.kind == LineKind::Header || sh.kind == LineKind::Key)
        line.hash = nameHash(p + sh.nameBegin, sh.nameEnd - sh.nameBegin);
    // Spans are kept in 16 bits, so kSpanLimit must not exceed 65535. Longer lines leave them
    // unset, and nameSpan() and valueSpan() work them out again on demand.
    if (line.len <= kSpanLimit) {
        line.nameBegin = uint16_t(sh.nameBegin);
        line.nameEnd = uint16_t(sh.nameEnd);
        line.valueBegin = uint16_t(sh.valueBegin);
        line.valueEnd = uint16_t(sh.valueEnd);
    }
}

Document::Span Document::nameSpan(const Line& line) const
{
    if (line.len <= kSpanLimit)
        return {line.nameBegin, line.nameEnd};
    const Shape sh = shape(bytes(line), line.len);
    return {sh.nameBegin, sh.nameEnd};
}

Document::Span Document::valueSpan(const Line& line) const
{
    if (line.len <= kSpanLimit)
        return {line.valueBegin, line.valueEnd};
    const Shape sh = shape(bytes(line), line.len);
    return {sh.valueBegin, sh.valueEnd};
}

QString Document::decode(const char* p, uint32_t len) const
{
    return m_codec->decode(p, len);
}

QString Document::decodeName(const char* p, uint32_t len) const
{
    QString s = decode(p, len);
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && isBlank(s[b].unicode()))
        ++b;
    while (e > b && isBlank(s[e - 1].unicode()))
        --e;
    if (b > 0 || e < s.size())
        s = s.mid(b, e - b);
    return s;
}

// Must give foldedHash() of the decoded name. ASCII is folded and hashed straight from the bytes;
// at the first other character the partial hash is dropped and the whole name is decoded.
uint32_t Document::nameHash(const char* p, uint32_t len) const
{
    // Names are nearly always ASCII: fold and hash the units directly.
    uint32_t h = kFnvBasis;
    if (m_asciiBytes) {
        for (uint32_t i = 0; i < len; ++i) {
            unsigned char c = static_cast<unsigned char>(p[i]);
            if (c >= 0x80)
                return foldedHash(decodeName(p, len));
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
            h = mix(h, c);
        }
        return h;
    }
    // Past this point units are two bytes wide and ASCII has its usual values, so the loop below
    // can read them without decoding.
    if (!m_codec->asciiTransparent() || m_codec->unitSize() == 1)
        return foldedHash(decodeName(p, len));
    for (uint32_t i = 0; i < len / 2; ++i) {
        char16_t c = unitAt<2>(p, i);
        if (c >= 0x80)
            return foldedHash(decodeName(p, len));
        if (c >= u'A' && c <= u'Z')
            c += u'a' - u'A';
        h = mix(h, c);
    }
    return h;
}

QString Document::lineName(const Line& line) const
{
    const Span name = nameSpan(line);
    return decodeName(bytes(line) + name.begin, name.end - name.begin);
}

bool Document::nameIs(const Line& line, QStringView name) const
{
    const Span span = nameSpan(line);
    return nameBytesAre(bytes(line) + span.begin, span.end - span.begin, name);
}

// Compares a name's bytes in the file with a caller's name, which must already be trimmed.
bool Document::nameBytesAre(const char* b, uint32_t n, QStringView name) const
{
    // The short way needs equal lengths. Unequal ones prove nothing, since a character may take
    // more bytes than units: U+00E9 is two bytes in UTF-8 and one unit here. Those go to the
    // decoded comparison.
    if (m_asciiBytes && n == uint32_t(name.size())) {
        // ASCII bytes against the name, without decoding.
        uint32_t i = 0;
        for (; i < n; ++i) {
            unsigned char x = static_cast<unsigned char>(b[i]);
            char16_t y = name[i].unicode();
            if (x >= 0x80 || y >= 0x80)
                break;
            if (x >= 'A' && x <= 'Z')
                x += 'a' - 'A';
            if (y >= u'A' && y <= u'Z')
                y += u'a' - u'A';
            if (x != y)
                return false;
        }
        if (i == n)
            return true;
    }
    return namesEqual(decodeName(b, n), name);
}

// Returns the first section of the name in file order, or -1. Sections enter the index in
// ascending order and the probe goes one slot at a time, so of two equal names the earlier one is
// met first.
int Document::findSection(QStringView name) const
{
    const QStringView n = trimBlanks(name);
    if (m_sectionIndex.empty())
        return -1;
    const uint32_t hash = foldedHash(n);
    const size_t mask = m_sectionIndex.size() - 1;
    // The loop ends at a free slot, and there is one because the index is kept at most half full.
    for (size_t slot = hash & mask; m_sectionIndex[slot]; slot = (slot + 1) & mask) {
        const uint32_t i = m_sectionIndex[slot];
        if (m_sections[i].header.hash == hash && nameIs(m_sections[i].header, n))
            return int(i);
    }
    return -1;
}

// The section must already be in m_sections: when the index is too small, the rebuild takes
// everything from there, this section included.
void Document::indexSection(uint32_t index)
{
    // With 16 slots and 8 entries a ninth gives 2 * 9 = 18 > 16. The rebuild then sees ten
    // sections, counting section 0, and doubles the size to 32.
    if (2 * (m_indexedSections + 1) > m_sectionIndex.size()) {
        rebuildSectionIndex();
        return;
    }
    const size_t mask = m_sectionIndex.size() - 1;
    size_t slot = m_sections[index].header.hash & mask;
    while (m_sectionIndex[slot])
        slot = (slot + 1) & mask;
    m_sectionIndex[slot] = index;
    ++m_indexedSections;
}

void Document::buildKeyTable(const Section& section)
{
    size_t keys = 0;
    for (const Line& l : section.body)
        keys += l.kind == LineKind::Key;
    // A power of two, so that a mask can replace the division, and at least twice the number of
    // keys, so that probes end. 20 keys need 40 and get 64 slots.
    size_t size = 8;
    while (size < 2 * keys)
        size *= 2;
    section.keyTable.assign(size, 0);
    const size_t mask = size - 1;
    for (size_t i = 0; i < section.body.size(); ++i) {
        const Line& l = section.body[i];
        if (l.kind != LineKind::Key)
            continue;
        size_t slot = l.hash & mask;
        while (section.keyTable[slot])
            slot = (slot + 1) & mask;
        // Holds the line's index plus one, which leaves 0 for a free slot. Going through body in
        // order puts equal names on the probe in line order.
        section.keyTable[slot] = uint32_t(i + 1);
    }
}

// Returns the index into body, not the number of the key, of the first key with this name, or -1.
// name must be trimmed and hash must be its foldedHash(). Settling just this section is what
// leaves the others lazy during reads without the read index.
int Document::findKey(const Section& section, QStringView name, uint32_t hash) const
{
    settle(section);
    if (section.body.size() >= kKeyTableFrom) {
        // An empty table means "not built". Whoever shifts lines in body must clear it, or the
        // indexes in it would point at the wrong lines. A table for a body without keys still has
        // 8 slots, so it is not built over and over.
        if (section.keyTable.empty())
            buildKeyTable(section);
        const size_t mask = section.keyTable.size() - 1;
        // Lines of one hash lie along the probe in line order.
        for (size_t slot = hash & mask; section.keyTable[slot]; slot = (slot + 1) & mask) {
            const uint32_t i = section.keyTable[slot] - 1;
            const Line& l = section.body[i];
            if (l.hash == hash && nameIs(l, name))
                return int(i);
        }
        return -1;
    }
    for (size_t i = 0; i < section.body.size(); ++i) {
        const Line& l = section.body[i];
        if (l.kind == LineKind::Key && l.hash == hash && nameIs(l, name))
            return int(i);
    }
    return -1;
}

void Document::rebuildSectionIndex()
{
    size_t size = 16;
    while (size < 2 * m_sections.size())
        size *= 2;
    m_sectionIndex.assign(size, 0);
    m_indexedSections = 0;
    const size_t mask = size - 1;
    // Starts at 1 because section 0 has no name. Going upwards keeps the first of several equal
    // names first on its probe.
    for (size_t i = 1; i < m_sections.size(); ++i) {
        size_t slot = m_sections[i].header.hash & mask;
        while (m_sectionIndex[slot])
            slot = (slot + 1) & mask;
        m_sectionIndex[slot] = uint32_t(i);
        ++m_indexedSections;
    }
}

[[gnu::hot]] uint32_t Document::readHash(uint32_t sectionHash, uint32_t keyHash)
{
    // The section's hash is multiplied and the key's is not, so the two cannot simply change
    // places. The shifts bring high bits down to the low ones, which are all that the table's mask
    // looks at.
    uint32_t h = sectionHash * 0x9E3779B1u + keyHash;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// Builds one table for reads over section and key. m_readSections holds a record per section: its
// index, the length of its name, then the folded name packed four characters to a word, or
// kUnfolded and no name if it is not ASCII. Slots refer to these records and repeat what a read
// needs of the line.
void Document::buildReadIndex() const
{
    settleAll();
    // Only the first section of a name is ever read.
    std::vector<std::pair<uint32_t, uint32_t>> first; // section, its record
    size_t keys = 0;
    m_readSections.clear();
    for (uint32_t i = 1; i < m_sections.size(); ++i) {
        const QString name = lineName(m_sections[i].header);
        // findSection() answers with the first section of a name, so later ones of the same name
        // drop out here.
        if (findSection(name) != int(i))
            continue;
        const bool ascii = std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; });
        first.emplace_back(i, uint32_t(m_readSections.size()));
        m_readSections.push_back(i);
        m_readSections.push_back(ascii ? uint32_t(name.size()) : kUnfolded);
        if (ascii) {
            const size_t at = m_readSections.size();
            // Rounded up to whole words: 5 characters take 2. The pointer below is taken after the
            // resize, which may move the records.
            m_readSections.resize(at + (size_t(name.size()) + 3) / 4, 0);
            char* folded = reinterpret_cast<char*>(m_readSections.data() + at);
            for (qsizetype c = 0; c < name.size(); ++c)
                folded[c] = char(QChar::toLower(name[c].unicode()));
        }
        for (const Line& l : m_sections[i].body)
            keys += l.kind == LineKind::Key;
    }
    // More than 4/3 of the keys, so the table stays under three quarters full and each probe meets
    // a free slot: 100 keys need 134 and get 256. It is not empty even without keys, so an empty
    // m_readIndex means that no index was built.
    size_t size = 8;
    while (size < keys + keys / 3 + 1)
        size *= 2;
    m_readIndex.assign(size, ReadSlot{});
    std::vector<QString>().swap(m_kept);
    const size_t mask = size - 1;
    for (const auto& [i, record] : first) {
        const Section& sec = m_sections[i];
        for (uint32_t j = 0; j < sec.body.size(); ++j) {
            const Line& l = sec.body[j];
            if (l.kind != LineKind::Key)
                continue;
            ReadSlot r;
            r.hash = readHash(sec.header.hash, l.hash);
            // The start of the record plus one, so that 0 can mark a free slot.
            r.section = record + 1;
            r.owned = l.owned;
            // False for a line over kSpanLimit, whose 16-bit spans are unset; readSlot() then goes
            // back to the line itself through r.line.
            r.spans = l.len <= kSpanLimit;
            r.line = j;
            r.off = l.off;
            r.nameBegin = l.nameBegin;
            r.nameEnd = l.nameEnd;
            r.valueBegin = l.valueBegin;
            r.valueEnd = l.valueEnd;
            // In line order, so that the first key of a name is met first.
            size_t slot = r.hash & mask;
            while (m_readIndex[slot].section)
                slot = (slot + 1) & mask;
            m_readIndex[slot] = r;
        }
    }
    m_readsUnindexed = 0;
    // Sets how long reads go without an index after the next change. With 1600 keys this is 116,
    // so the 117th read builds it.
    m_indexAfter = uint32_t(std::min<size_t>(keys / 16 + 16, std::numeric_limits<uint32_t>::max()));
}

// record points at the section's index; its length and folded name follow. An ASCII name is
// settled from the record alone, without touching m_sections.
bool Document::readSectionIs(const uint32_t* record, uint32_t sectionHash, QStringView name) const
{
    const uint32_t n = record[1];
    if (n != kUnfolded) {
        // ASCII against the folded name; a name of other characters (some
        // fold to ASCII) goes the long way.
        const char* folded = reinterpret_cast<const char*>(record + 2);
        qsizetype i = 0;
        bool other = false;
        for (; i < name.size(); ++i) {
            char16_t c = name[i].unicode();
            if (c >= 0x80) {
                other = true;
                break;
            }
            if (c >= u'A' && c <= u'Z')
                c += u'a' - u'A';
            if (i >= qsizetype(n) || c != char16_t(folded[i]))
                return false;
        }
        if (!other)
            return i == qsizetype(n);
    }
    const Line& header = m_sections[record[0]].header;
    return header.hash == sectionHash && nameIs(header, name);
}

namespace {

// A kept value's block (see keepValue): from its start, the lengths of the
// two names (kUnnamed: not kept), the text's length in two units, the names,
// then the text and its NUL.
using Block = QTypedArrayData<char16_t>;
// Cannot be mistaken for a pair of lengths: with kNamesRoom at 254 the largest pair is 0xFEFE.
// Raising the limit to 255 would break that.
constexpr char16_t kUnnamed = 0xFFFF;
constexpr uint32_t kNamesRoom = 254; // per name

[[gnu::hot]] inline char16_t* blockStart(QArrayData* block)
{
    return Block::dataStart(block, alignof(Block::AlignmentDummy));
}

[[gnu::hot]] inline uint32_t textOffset(char16_t lengths)
{
    // In units of two bytes. A section name of 4 and a key name of 5 give lengths 0x0504 and 9
    // bytes of names, which take 5 units, so the text starts at 3 + 5 = 8.
    const uint32_t names = lengths == kUnnamed ? 0 : (lengths & 0xFFu) + (lengths >> 8);
    return 3 + (names + 1) / 2;
}

} // namespace

// Decodes the value and stores it with both folded names in one block, so that later reads can be
// answered by keptNamesAre() and keptText() alone. Names that do not fit this form are left out
// and the text is kept without them.
void Document::keepValue(const ReadSlot& r, const uint32_t* record, const char* p, Span name, Span value) const
{
    const QString text = valueText(p + value.begin, value.end - value.begin);
    const uint32_t sectionLength = record[1];
    const uint32_t keyLength = name.end - name.begin;
    char names[2 * kNamesRoom];
    char16_t lengths = kUnnamed;
    // The limits on both lengths keep the names inside the array and the lengths inside a byte
    // each. m_asciiBytes is needed because the key's bytes are taken as characters.
    if (sectionLength != kUnfolded && m_asciiBytes && sectionLength <= kNamesRoom && keyLength <= kNamesRoom) {
        bool ascii = true;
        for (uint32_t i = 0; i < keyLength && ascii; ++i) {
            const unsigned char c = static_cast<unsigned char>(p[name.begin + i]);
            ascii = c < 0x80;
            // The key goes right behind the place for the section's name, which is filled in only
            // once the key has proved to be ASCII.
            names[sectionLength + i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
        }
        if (ascii) {
            std::memcpy(names, record + 2, sectionLength);
            lengths = char16_t(sectionLength | (keyLength << 8));
        }
    }
    // The text goes into a block of our own making, with the names before
    // it, so that the names lie beside the text's reference count, which a
    // read hands out anyway. The block is an ordinary string's: a caller's
    // copy shares it and detaches from it before any change.
    const uint32_t at = textOffset(lengths);
    const qsizetype n = text.size();
    auto [block, start] = Block::allocate(at + n + 1);
    if (!block)
        qBadAlloc();
    start[0] = lengths;
    // The length is split into two units, low half first: 70000 is 0x11170 and is stored as 0x1170
    // and 1. keptText() joins them again.
    start[1] = char16_t(uint32_t(n) & 0xFFFFu);
    start[2] = char16_t(uint32_t(n) >> 16);
    if (lengths != kUnnamed)
        std::memcpy(start + 3, names, sectionLength + keyLength);
    std::memcpy(start + at, text.constData(), size_t(n) * sizeof(char16_t));
    start[at + n] = 0;
    // This string takes over the block's first reference. As long as it is in m_kept the block
    // stays alive, and a caller's copy is shared and so detaches before it writes. r.kept is a
    // bare pointer and must go whenever m_kept does.
    m_kept.emplace_back(QString::DataPointer(block, start + at, n));
    r.kept = block;
}

// Yes and No are final. Unknown means that nothing is kept yet, that the kept block has no names,
// or that the caller's name is not ASCII; the caller then has to compare in the slower way.
[[gnu::hot]] Document::Same Document::keptNamesAre(const ReadSlot& r, QStringView s, QStringView k)
{
    // The names lie in the kept text's block: a read again touches the slot
    // and that block only.
    if (!r.kept)
        return Same::Unknown;
    const char16_t* start = blockStart(r.kept);
    if (start[0] == kUnnamed)
        return Same::Unknown;
    const char* names = reinterpret_cast<const char*>(start + 3);
    const uint32_t sectionLength = start[0] & 0xFFu;
    const Same sameSection = foldedAsciiIs(s, names, sectionLength);
    if (sameSection != Same::Yes)
        return sameSection;
    return foldedAsciiIs(k, names + sectionLength, start[0] >> 8);
}

// The view points into m_readIndex and is good only until the next change or rebuild. Without an
// index its table is not set.
Document::ReadView Document::readView() const
{
    ReadView view;
    if (!m_readIndex.empty()) {
        view.m_table = m_readIndex.data();
        view.m_mask = m_readIndex.size() - 1;
    }
    return view;
}

// First half of a read through a view: trims and hashes the names and needs nothing from the
// document. The prefetch starts loading the slot early, so that probe() need not wait as long for
// it; it has no effect on the result.
[[gnu::hot]] Document::Lookup Document::lookUp(const ReadView& view, QStringView section, QStringView key)
{
    Lookup l;
    l.key = trimBlanks(key);
    l.section = trimBlanks(section);
    uint32_t sectionHash, keyHash;
    foldedHashes(l.section, l.key, &sectionHash, &keyHash);
    l.hash = readHash(sectionHash, keyHash);
    __builtin_prefetch(static_cast<const ReadSlot*>(view.m_table) + (l.hash & view.m_mask));
    return l;
}

// Second half of such a read. The view must have a table, as its slots are read unchecked. Only
// the table and the kept blocks are touched and nothing is changed: a value that is not kept yet
// gives Unsure, which leaves the answer to a full read such as value().
[[gnu::hot]] Document::Probe Document::probe(const ReadView& view, const Lookup& l, QString* out)
{
    const auto* table = static_cast<const ReadSlot*>(view.m_table);
    for (size_t slot = l.hash & view.m_mask; table[slot].section; slot = (slot + 1) & view.m_mask) {
        const ReadSlot& r = table[slot];
        if (r.hash != l.hash)
            continue;
        const Same same = keptNamesAre(r, l.section, l.key);
        if (same == Same::No)
            continue;
        if (same == Same::Unknown)
            return Probe::Unsure;
        *out = keptText(r.kept);
        return Probe::Found;
    }
    return Probe::Absent;
}

[[gnu::hot]] QString Document::keptText(QArrayData* block)
{
    char16_t* start = blockStart(block);
    const qsizetype n = qsizetype(start[1] | (uint32_t(start[2]) << 16));
    // The new reference belongs to the string returned below, which gives it up when it is
    // destroyed. No text is copied.
    block->ref();
    return QString(QString::DataPointer(static_cast<Block*>(block), start + textOffset(start[0]), n));
}

// Has to be called when lines change, since slots hold line numbers, offsets and decoded values.
// Swapping with empty vectors frees the memory as well, and the count of reads towards the next
// index starts again.
void Document::changed()
{
    std::vector<ReadSlot>().swap(m_readIndex);
    std::vector<QString>().swap(m_kept);
    std::vector<uint32_t>().swap(m_readSections);
    m_readsUnindexed = 0;
}

QString Document::valueText(const char* p, uint32_t len) const
{
    QString v = decode(p, len);
    // Takes off one pair of equal quotes: "a" in double quotes gives a, and a doubled pair loses
    // the outer one. A single quote mark, or two of different kinds, stays.
    if (v.size() >= 2 && v.front() == v.back() && (v.front() == u'"' || v.front() == u'\'')) {
        // In place: the string is ours alone.
        v.chop(1);
        v.remove(0, 1);
    }
    return v;
}

// A slot whose kept value could not tell its names (not kept yet, or names
// that are not plain ASCII): the section and the line are compared.
bool Document::readSlot(const ReadSlot& r, QStringView s, uint32_t sectionHash, QStringView k, QString* out) const
{
    const uint32_t* record = m_readSections.data() + (r.section - 1);
    if (!readSectionIs(record, sectionHash, s))
        return false;
    const char* p = bytes(r.off, r.owned);
    Span name{r.nameBegin, r.nameEnd};
    Span value{r.valueBegin, r.valueEnd};
    if (!r.spans) {
        // Needed for long lines only. The record gives the section and r.line the place in its
        // body.
        const Line& l = m_sections[record[0]].body[r.line];
        name = nameSpan(l);
        value = valueSpan(l);
    }
    if (!nameBytesAre(p + name.begin, name.end - name.begin, k))
        return false;
    // Kept from the second read on: a program reading every key once at its
    // start must not hold a second copy of the file's values.
    if (!r.kept && !r.readOnce) {
        // The first read marks the slot, the second keeps the value, and from the third on
        // keptNamesAre() can answer for ASCII names without coming here.
        r.readOnce = 1;
        *out = valueText(p + value.begin, value.end - value.begin);
        return true;
    }
    if (!r.kept)
        keepValue(r, record, p, name, value);
    *out = keptText(r.kept);
    return true;
}

// A read by the section index and findKey(). Section or key missing gives nullopt, which differs
// from a key with an empty value. k must be trimmed; findSection() trims the section itself.
std::optional<QString> Document::unindexedValue(QStringView section, QStringView k) const
{
    const int s = findSection(section);
    if (s < 0)
        return std::nullopt;
    const int i = findKey(m_sections[s], k, foldedHash(k));
    if (i < 0)
        return std::nullopt;
    const Line& l = m_sections[s].body[i];
    const Span span = valueSpan(l);
    return valueText(bytes(l) + span.begin, span.end - span.begin);
}

// Although const, a read may parse sections, build the index, mark slots and keep values, so calls
// from several threads need a lock around them.
[[gnu::hot]] std::optional<QString> Document::value(QStringView section, QStringView key) const
{
    // The index is made only once reads outnumber what it costs: after a
    // change one read per 16 keys (a write between every two reads must not
    // pay for it), after the parse 16 reads (a program's first read of a
    // file, often its only one, must not pay for every key).
    if (m_readIndex.empty() && ++m_readsUnindexed > m_indexAfter)
        buildReadIndex();
    const QStringView k = trimBlanks(key);
    if (m_readIndex.empty())
        return unindexedValue(section, k);
    const QStringView s = trimBlanks(section);
    uint32_t sectionHash, keyHash;
    foldedHashes(s, k, &sectionHash, &keyHash);
    const uint32_t h = readHash(sectionHash, keyHash);
    const size_t mask = m_readIndex.size() - 1;
    for (size_t slot = h & mask; m_readIndex[slot].section; slot = (slot + 1) & mask) {
        const ReadSlot& r = m_readIndex[slot];
        if (r.hash != h)
            continue;
        const Same same = keptNamesAre(r, s, k);
        if (same == Same::No)
            continue;
        if (same == Same::Yes)
            return keptText(r.kept);
        QString text;
        // Equal hashes do not prove equal names. When the names turn out to differ, the probe goes
        // on to the next slot.
        if (readSlot(r, s, sectionHash, k, &text))
            return text;
    }
    return std::nullopt;
}

// Names come in file order and with the file's spelling. A name that occurs twice is listed twice,
// and keys without a name, such as "=x", are left out.
QStringList Document::keyNames(QStringView section) const
{
    QStringList out;
    const int s = findSection(section);
    if (s < 0)
        return out;
    settle(m_sections[s]);
    for (const Line& l : m_sections[s].body) {
        if (l.kind != LineKind::Key)
            continue;
        QString name = lineName(l);
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

QStringList Document::sectionLines(QStringView section) const
{
    QStringList out;
    visitSectionLines(
        section,
        [](void* context, QString&& name, QString&& value, bool key) {
            auto& lines = *static_cast<QStringList*>(context);
            // Key lines are put together again from their trimmed parts, so a = "1" comes out as
            // a="1": the spacing goes, the quotes stay.
            lines << (key ? name + u'=' + value : std::move(name));
        },
        &out);
    return out;
}

// Passes the lines of the first section of the name to the callback, without the blank ones. An
// odd line comes whole in the name argument with key false. Returns false only if there is no such
// section, so an empty one can be told from a missing one. The callback must not change the
// document, whose lines are being walked.
bool Document::visitSectionLines(QStringView section, LineSink line, void* context) const
{
    const int s = findSection(section);
    if (s < 0)
        return false;
    settle(m_sections[s]);
    for (const Line& l : m_sections[s].body) {
        if (l.kind == LineKind::Blank)
            continue;
        const char* p = bytes(l);
        const Span name = nameSpan(l);
        if (l.kind == LineKind::Key) {
            const Span value = valueSpan(l);
            line(context, decodeName(p + name.begin, name.end - name.begin),
                 decode(p + value.begin, value.end - value.begin), true);
        } else {
            // An odd line goes through decode() and not decodeName(), as it is text and not a
            // name.
            line(context, decode(p + name.begin, name.end - name.begin), QString(), false);
        }
    }
    return true;
}

// Section 0 has no header and is passed over. Repeated names are repeated here, although reads
// look at the first such section only.
QStringList Document::sectionNames() const
{
    QStringList out;
    for (size_t i = 1; i < m_sections.size(); ++i) {
        QString name = lineName(m_sections[i].header);
        if (!name.isEmpty())
            out << name;
    }
    return out;
}

// Makes a line whose bytes live in m_owned. Entries are only added until rebase() clears them, so
// the indexes in other lines stay good; the bytes of replaced lines remain until then.
Document::Line Document::ownedLine(QByteArray content, bool withEol)
{
    Line l;
    l.owned = true;
    l.len = uint32_t(content.size());
    // Runs before the line end is appended, so that neither len nor the spans include it.
    describe(l, content.constData());
    if (withEol) {
        content += m_eol;
        l.eol = uint8_t(m_eol.size());
    }
    l.off = uint32_t(m_owned.size());
    m_owned.push_back(std::move(content));
    return l;
}

void Document::ensureEol(Line& line)
{
    // Only the last line of a file can lack a line end. It needs one before anything is put behind
    // it, or the two would read as one line.
    if (line.eol)
        return;
    const Line old = line;
    line = ownedLine(QByteArray(bytes(old), old.len), true);
}

void Document::keepApart(Line& line, const Line& next)
{
    // A line that ends in a lone CR before one that begins with LF would run
    // into it (the two bytes read as one line end): it ends in CR LF instead.
    // Every encoding here writes CR with that byte first.
    if (line.eol == 0 || bytes(line)[line.len] != '\r' || next.len + next.eol == 0)
        return;
    const QByteArray cr = *m_codec->encode(u"\r", nullptr);
    const QByteArray lf = *m_codec->encode(u"\n", nullptr);
    const char* p = bytes(line);
    // The quick test above also lets CR LF endings through, as they begin with CR too. Comparing
    // the whole line end sorts them out.
    if (QByteArrayView(p + line.len, line.eol) != QByteArrayView(cr) ||
        !QByteArrayView(bytes(next), next.len + next.eol).startsWith(QByteArrayView(lf)))
        return;
    Line l = ownedLine(QByteArray(p, line.len), false);
    m_owned[l.off] += cr + lf;
    l.eol = uint8_t(cr.size() + lf.size());
    line = l;
}

void Document::keepLinesApart(Section& sec)
{
    // Taking lines out can bring a CR and an LF together. From "a=1" CR, "b=2" LF and an empty
    // line with LF, removing b would leave CR LF after a, and the empty line would be gone.
    for (size_t i = 0; i < sec.body.size(); ++i)
        keepApart(i == 0 ? sec.header : sec.body[i - 1], sec.body[i]);
}

void Document::ensureLastLineEnded()
{
    // An unparsed section has an empty body and would be passed over in the search below.
    settleAll();
    for (auto it = m_sections.rbegin(); it != m_sections.rend(); ++it) {
        if (!it->body.empty()) {
            ensureEol(it->body.back());
            return;
        }
        if (it->hasHeader) {
            ensureEol(it->header);
            return;
        }
    }
}

// Encodes text and makes an owned line with the file's line end. Success means only that the
// characters fit the encoding; callers must look at out->kind and the name to see what the line
// reads as. On failure out is untouched.
Result<> Document::makeLine(QStringView text, Line* out, QString* what)
{
    QString bad;
    const auto encoded = m_codec->encode(text, &bad);
    if (!encoded) {
        *what = QStringLiteral("\"%1\" holds characters that %2 cannot hold: %3").arg(text.toString(), m_codec->name(), bad);
        return Result<>::failure(*what);
    }
    *out = ownedLine(*encoded, true);
    return Result<>::success();
}

namespace {

// A line end inside the text would turn one line into two when the file is read again.
Result<> checkNoLineEnd(QStringView text, const QString& what)
{
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n')
            return Result<>::failure(QStringLiteral("The %1 \"%2\" holds a line end.").arg(what, text.toString()));
    }
    return Result<>::success();
}

} // namespace

// Changes the first key of the name in the first section of the name. A missing section is added
// at the end, a missing key behind the key `after` or else behind the last key. settleAll() comes
// first because m_eol is final only after it. A failure drops the read index but leaves the file's
// lines as they were.
Result<> Document::setValue(QStringView section, QStringView key, QStringView value, QStringView after)
{
    settleAll();
    changed();
    const QStringView s = trimBlanks(section);
    const QStringView k = trimBlanks(key);
    for (const auto& [text, what] : {std::pair{s, QStringLiteral("section name")}, std::pair{k, QStringLiteral("key name")},
                                     std::pair{value, QStringLiteral("value")}}) {
        if (Result<> r = checkNoLineEnd(text, what); !r)
            return r;
    }
    const uint32_t keyHash = foldedHash(k);
    // The new line must read back as this key, or it would change the file's
    // structure (a name holding "=", a line that reads as a header).
    auto readsBackAs = [&](const Line& l) { return l.kind == LineKind::Key && lineName(l) == k; };

    QString why;
    const int si = findSection(s);
    if (si < 0) {
        Line header;
        Line line;
        if (Result<> r = makeLine(u'[' + s.toString() + u']', &header, &why); !r)
            return r;
        // The name "a]b" would give the line "[a]b]", which reads as section "a". A name starting
        // with a vertical tab fails too, since such blanks are trimmed from file names but not
        // from a caller's.
        if (header.kind != LineKind::Header || lineName(header) != s)
            return Result<>::failure(QStringLiteral("The section name \"%1\" cannot be stored in an INI file.").arg(s.toString()));
        if (Result<> r = makeLine(k.toString() + u'=' + value.toString(), &line, &why); !r)
            return r;
        if (!readsBackAs(line))
            return Result<>::failure(QStringLiteral("The key name \"%1\" cannot be stored in an INI file.").arg(k.toString()));
        // Both lines have passed their checks here, so the first change to the existing lines
        // happens only when nothing can be refused any more.
        ensureLastLineEnded();
        Section sec;
        sec.hasHeader = true;
        sec.header = header;
        sec.body.push_back(line);
        m_sections.push_back(std::move(sec));
        indexSection(uint32_t(m_sections.size() - 1));
        return Result<>::success();
    }

    Section& sec = m_sections[si];
    const int ki = findKey(sec, k, keyHash);
    if (ki >= 0) {
        // Keep the line's own spelling of the name and its spacing around "=".
        const Line old = sec.body[ki];
        const char* p = bytes(old);
        // Worked out anew because a Line does not store eqEnd and afterEq.
        const Shape sh = shape(p, old.len);
        QString bad;
        const auto encoded = m_codec->encode(value, &bad);
        if (!encoded)
            return Result<>::failure(QStringLiteral("The value \"%1\" holds characters that %2 cannot hold: %3")
                                       .arg(value.toString(), m_codec->name(), bad));
        // Setting 2 in "a = 1" gives "a = 2"; setting an empty value gives "a =", without the
        // blank that would trail behind it. Blanks after the old value are not carried over.
        const uint32_t prefix = value.isEmpty() ? sh.eqEnd : sh.afterEq;
        QByteArray content;
        content.reserve(prefix + encoded->size() + old.eol);
        content.append(p, prefix);
        content += *encoded;
        Line l = ownedLine(content, false);
        // The bytes up to "=" are the old ones, so a key line still has its name.
        if (l.kind != LineKind::Key)
            return Result<>::failure(QStringLiteral("The value \"%1\" cannot be stored for the key \"%2\" in an INI file.")
                                       .arg(value.toString(), k.toString()));
        // The replaced line keeps its own line end, or its lack of one on the last line. p still
        // holds although ownedLine() may have moved the array: the bytes of a QByteArray stay
        // where they are when it is moved.
        m_owned[l.off].append(p + old.len, old.eol);
        l.eol = old.eol;
        // The key table stays valid, as the line keeps its index and its name, and with the name
        // its hash.
        sec.body[ki] = l;
        return Result<>::success();
    }

    Line line;
    if (Result<> r = makeLine(k.toString() + u'=' + value.toString(), &line, &why); !r)
        return r;
    if (!readsBackAs(line))
        return Result<>::failure(QStringLiteral("The key name \"%1\" cannot be stored in an INI file.").arg(k.toString()));
    // Without a usable anchor the line goes behind the last key: with key, odd line, key, blank,
    // blank, pos is 3, so the blank lines still close the section. In a section without keys it
    // stays 0, directly below the header.
    size_t pos = 0;
    const QStringView anchor = trimBlanks(after);
    const int ai = anchor.isEmpty() ? -1 : findKey(sec, anchor, foldedHash(anchor));
    if (ai >= 0) {
        pos = size_t(ai) + 1;
    } else {
        for (size_t i = sec.body.size(); i > 0; --i) {
            if (sec.body[i - 1].kind == LineKind::Key) {
                pos = i;
                break;
            }
        }
    }
    ensureEol(pos == 0 ? sec.header : sec.body[pos - 1]);
    sec.body.insert(sec.body.begin() + pos, line);
    // Only the line behind needs this check: the new one holds at least "=" and so cannot begin
    // with LF itself.
    if (pos + 1 < sec.body.size())
        keepApart(sec.body[pos], sec.body[pos + 1]);
    // The lines behind pos have moved by one, so the indexes in the table are off.
    sec.keyTable.clear();
    return Result<>::success();
}

// Takes out all keys of the name in the first section of the name, not just the first: otherwise
// an earlier duplicate's removal would bring a later one to light. The read index is dropped only
// if something was removed.
bool Document::removeKey(QStringView section, QStringView key)
{
    settleAll();
    const int si = findSection(section);
    if (si < 0)
        return false;
    const QStringView k = trimBlanks(key);
    const uint32_t h = foldedHash(k);
    auto& body = m_sections[si].body;
    const auto end = std::remove_if(body.begin(), body.end(),
                                    [&](const Line& l) { return l.kind == LineKind::Key && l.hash == h && nameIs(l, k); });
    const bool removed = end != body.end();
    body.erase(end, body.end());
    if (removed) {
        changed();
        m_sections[si].keyTable.clear();
        keepLinesApart(m_sections[si]);
    }
    return removed;
}

// Takes out every section of the name, so that no second one takes its place in later reads.
bool Document::removeSection(QStringView section)
{
    settleAll();
    const QStringView s = trimBlanks(section);
    if (findSection(s) < 0)
        return false;
    changed();
    const uint32_t h = foldedHash(s);
    // Section 0 is left out of the search, as it has no header to compare and must stay at the
    // front.
    m_sections.erase(std::remove_if(m_sections.begin() + 1, m_sections.end(),
                                    [&](const Section& sec) { return sec.header.hash == h && nameIs(sec.header, s); }),
                     m_sections.end());
    // The sections behind have new indexes. Lines need no keepLinesApart(): what follows a gap is
    // a header line, which begins with a blank or "[" and not with LF.
    rebuildSectionIndex();
    return true;
}

// Replaces the body of the first section of the name, or adds the section at the end. All new
// lines are made and checked before the old ones are touched, so a refused line leaves the section
// as it was.
Result<> Document::replaceSection(QStringView section, const QStringList& lines)
{
    settleAll();
    changed();
    const QStringView s = trimBlanks(section);
    if (Result<> r = checkNoLineEnd(s, QStringLiteral("section name")); !r)
        return r;
    std::vector<Line> fresh;
    fresh.reserve(size_t(lines.size()));
    QString why;
    for (const QString& text : lines) {
        if (Result<> r = checkNoLineEnd(text, QStringLiteral("line")); !r)
            return r;
        Line l;
        if (Result<> r = makeLine(text, &l, &why); !r)
            return r;
        // Other kinds are let through: blank lines and lines without "=" are stored as given. A
        // header would hand the lines after it to another section on the next parse.
        if (l.kind == LineKind::Header)
            return Result<>::failure(QStringLiteral("The line \"%1\" would begin a new section.").arg(text));
        fresh.push_back(l);
    }
    const int si = findSection(s);
    if (si < 0) {
        Line header;
        if (Result<> r = makeLine(u'[' + s.toString() + u']', &header, &why); !r)
            return r;
        if (header.kind != LineKind::Header || lineName(header) != s)
            return Result<>::failure(QStringLiteral("The section name \"%1\" cannot be stored in an INI file.").arg(s.toString()));
        ensureLastLineEnded();
        Section sec;
        sec.hasHeader = true;
        sec.header = header;
        sec.body = std::move(fresh);
        m_sections.push_back(std::move(sec));
        indexSection(uint32_t(m_sections.size() - 1));
        return Result<>::success();
    }
    Section& sec = m_sections[si];
    // The blank lines that part this section from the next one stay.
    size_t keepFrom = sec.body.size();
    // Finds the blank lines at the end of the old body. If it was "a=1" and two blank lines, the
    // single new line "b=2" ends up with the same two behind it.
    while (keepFrom > 0 && sec.body[keepFrom - 1].kind == LineKind::Blank)
        --keepFrom;
    fresh.insert(fresh.end(), sec.body.begin() + keepFrom, sec.body.end());
    sec.body = std::move(fresh);
    sec.keyTable.clear();
    // The header may have been the last line of the file, without a line end.
    ensureEol(sec.header);
    keepLinesApart(sec);
    return Result<>::success();
}

QByteArray Document::serialize() const
{
    settleAll();
    QByteArray out;
    // Adds up the exact size first, so that the output is allocated once.
    qsizetype total = m_bom.size() + m_tail.size();
    for (const Section& s : m_sections) {
        if (s.hasHeader)
            total += s.header.len + s.header.eol;
        for (const Line& l : s.body)
            total += l.len + l.eol;
    }
    out.reserve(total);
    out += m_bom;
    for (const Section& s : m_sections) {
        if (s.hasHeader)
            out.append(bytes(s.header), s.header.len + s.header.eol);
        for (const Line& l : s.body)
            out.append(bytes(l), l.len + l.eol);
    }
    out += m_tail;
    return out;
}

// Makes the document refer to the bytes just written and frees the owned ones. written must be
// what serialize() gave for the present lines, since offsets are counted from the lengths alone.
// Sections must be settled first, as their lazy ranges refer to the old source.
void Document::rebase(QByteArray written)
{
    settleAll();
    changed();
    // The lines lie in `written` in order, as serialize() put them there.
    uint32_t off = uint32_t(m_bom.size());
    // Spans and hashes can stay, because spans count from the start of the line and the content is
    // the same.
    auto move = [&](Line& l) {
        l.off = off;
        l.owned = false;
        off += l.len + l.eol;
    };
    for (Section& s : m_sections) {
        if (s.hasHeader)
            move(s.header);
        for (Line& l : s.body)
            move(l);
    }
    m_source = std::move(written);
    m_owned.clear();
    m_owned.shrink_to_fit();
}

// An estimate from capacities, so reserved but unused room counts too. It settles nothing: lazy
// sections are counted as they are now.
std::size_t Document::memoryUsage() const
{
    std::size_t n = size_t(m_source.capacity()) + size_t(m_bom.capacity() + m_tail.capacity() + m_eol.capacity());
    n += m_sections.capacity() * sizeof(Section);
    for (const Section& s : m_sections)
        n += s.body.capacity() * sizeof(Line) + s.keyTable.capacity() * sizeof(uint32_t);
    n += m_owned.capacity() * sizeof(QByteArray);
    for (const QByteArray& b : m_owned)
        n += size_t(b.capacity()) + 32;
    // Node-based map: a node per entry plus the bucket array.
    n += m_sectionIndex.capacity() * sizeof(uint32_t);
    n += m_readIndex.capacity() * sizeof(ReadSlot) + m_readSections.capacity() * sizeof(uint32_t);
    n += m_kept.capacity() * sizeof(QString);
    // The allocated capacity of the block and not the text's length, so that the lengths and names
    // in front of the text are included.
    for (const QString& v : m_kept)
        n += size_t(v.data_ptr().constAllocatedCapacity()) * sizeof(QChar) + 32;
    return n;
}

} // namespace platform::ini
