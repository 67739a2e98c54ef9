#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/result.h"
#include "platform/core/codec.h"

// The parsed form of one INI file. It keeps the file's bytes and an index of
// its lines; a change regenerates only the lines it touches, so everything
// else is written back byte for byte.
namespace platform::ini {

enum class LineKind : unsigned char { Blank, Other, Key, Header };

class Document {
public:
    // An empty new file: ANSI, CR LF line ends.
    explicit Document(std::shared_ptr<const Codec> ansi);
    // The file's bytes; a byte-order mark selects UTF-8 or UTF-16 LE, else
    // the ANSI code page applies. Any bytes parse.
    static Document parse(QByteArray bytes, std::shared_ptr<const Codec> ansi);

    const QByteArray& source() const { return m_source; }
    QByteArray serialize() const;
    // After serialize() was stored: `written` becomes the source and the
    // changed lines point into it, as a fresh parse of it would give.
    void rebase(QByteArray written);
    Encoding encoding() const { return m_encoding; }
    const std::shared_ptr<const Codec>& ansiCodec() const { return m_ansi; }
    // Heap memory the document holds.
    std::size_t memoryUsage() const;

    // The first section of that name, then its first key of that name: the
    // value trimmed and without one pair of enclosing quotes.
    std::optional<QString> value(QStringView section, QStringView key) const;
    bool hasSection(QStringView section) const { return findSection(section) >= 0; }
    // The read index's place while the document stays as it is, for a
    // caller that reads many times between changes it sees itself (every
    // change, and a parse, may move or drop the index): probe() then answers
    // a read again of a key from the index alone, without the document.
    class ReadView {
    public:
        bool valid() const { return m_table; }

    private:
        friend class Document;
        const void* m_table = nullptr;
        size_t m_mask = 0;
    };
    ReadView readView() const;
    enum class Probe { Found, Absent, Unsure }; // Unsure: value() decides
    // A read in two steps: the first hashes the names and sends the key's
    // slot on its way to the processor, so that its trip from memory
    // overlaps whatever the caller does meanwhile; the second answers.
    struct Lookup {
        QStringView section, key; // trimmed
        uint32_t hash = 0;
    };
    static Lookup lookUp(const ReadView& view, QStringView section, QStringView key);
    static Probe probe(const ReadView& view, const Lookup& lookup, QString* out);
    QStringList keyNames(QStringView section) const;    // non-empty names, line order
    QStringList sectionLines(QStringView section) const; // non-blank lines
    QStringList sectionNames() const;                   // non-empty names, file order
    // The lines sectionLines() gives, each handed out as it is made instead
    // of joined into "name=value": a key line's name and value (both trimmed,
    // quotes kept), any other line's text as its name with no value. For a
    // reader of every section, which would split the joined lines again.
    // False when there is no such section.
    using LineSink = void (*)(void* context, QString&& name, QString&& value, bool key);
    bool visitSectionLines(QStringView section, LineSink line, void* context) const;

    // Changes; on failure (a text that cannot be stored, a line end in a
    // name or value, a key name that would not read back as given) nothing
    // changes and the reason comes back.
    // A new key goes right after the key `after` of the section when it has
    // one, else after the section's last key line.
    Result<> setValue(QStringView section, QStringView key, QStringView value, QStringView after = {});
    bool removeKey(QStringView section, QStringView key); // true when a line went
    bool removeSection(QStringView section);
    Result<> replaceSection(QStringView section, const QStringList& lines);

private:
    struct Line {
        uint32_t off = 0;  // into m_source, or an index into m_owned
        uint32_t len = 0;  // bytes without the line end
        uint32_t hash = 0; // folded name, for keys and headers
        // Where the name and the value lie (bytes from the line's start), so
        // that a read need not scan the line again; kept for lines of up to
        // kSpanLimit bytes, longer ones are scanned.
        uint16_t nameBegin = 0, nameEnd = 0, valueBegin = 0, valueEnd = 0;
        uint8_t eol = 0;   // bytes of the line end
        LineKind kind = LineKind::Blank;
        bool owned = false;
    };
    static constexpr uint32_t kSpanLimit = 0xFFFF;
    struct Span {
        uint32_t begin = 0, end = 0;
    };
    struct Section {
        bool hasHeader = false; // false only for the lines before the first header
        Line header;
        // Made from the bytes [lazyBegin, lazyEnd) of the source at the
        // section's first use while `lazy` (see settle()).
        mutable std::vector<Line> body;
        mutable bool lazy = false;
        uint32_t lazyBegin = 0, lazyEnd = 0;
        // The key lines of a long section by name hash, open addressing
        // (body index + 1, 0 = free), in line order so that the first of a
        // name is met first. Made at the first lookup, dropped when lines
        // come or go.
        mutable std::vector<uint32_t> keyTable;
    };
    // Sections with fewer lines are searched line by line.
    static constexpr size_t kKeyTableFrom = 16;
    // A file of one byte per character whose bytes never hide a "[" (no
    // double-byte characters) is parsed in two steps: the parse finds the
    // section headers only, each section's lines are made at its first use,
    // so that a read of one key does not pay for every line of the file.
    // Every change, and a read of every key, settles all sections first.
    void settle(const Section& section) const;
    void settleAll() const;
    // The lines of [begin, end) appended to `body`, line ends counted.
    void parseLines(uint32_t begin, uint32_t end, std::vector<Line>& body) const;
    void decideEol() const;
    mutable uint32_t m_lazySections = 0;
    mutable uint32_t m_crlfCount = 0, m_lfCount = 0, m_crCount = 0;
    static void buildKeyTable(const Section& section);
    struct Shape {
        LineKind kind = LineKind::Blank;
        uint32_t nameBegin = 0, nameEnd = 0;   // bytes, trimmed
        uint32_t valueBegin = 0, valueEnd = 0; // bytes, trimmed (keys)
        uint32_t eqEnd = 0;                    // first byte after "="
        uint32_t afterEq = 0;                  // first byte after "=" and its blanks
    };

    // Every key of the first section of each name in one open-addressed
    // table by section and key name hash, each slot holding where its line
    // lies: a read goes from one slot to the line's bytes (and the section's
    // header, to check its name) instead of along a chain of tables and
    // lines, which after the stat of every read are far from the processor.
    // The section names are checked against a compact list of them, folded.
    // A cache of the lines: made after a run of reads without a change (16
    // after the parse, one per 16 keys after a change), so that neither a
    // program's first read of a file nor writes between reads pay for it;
    // meanwhile reads take the section and key tables.
    struct ReadSlot {
        uint32_t hash = 0;         // of the section's and the key's name hashes
        uint32_t section : 29 = 0; // its section's record in m_readSections + 1; 0: free
        uint32_t owned : 1 = 0;    // as Line::owned
        uint32_t spans : 1 = 0;    // the spans below hold (else the line is scanned)
        mutable uint32_t readOnce : 1 = 0; // read once, not kept
        uint32_t line = 0;         // index into the section's body
        uint32_t off = 0;          // as Line::off
        uint16_t nameBegin = 0, nameEnd = 0, valueBegin = 0, valueEnd = 0;
        // The value kept from its second read on: the block of a text in
        // m_kept (see keepValue), reached from the slot itself so that a read
        // again touches the slot and that block only.
        mutable QArrayData* kept = nullptr;
    };
    static uint32_t readHash(uint32_t sectionHash, uint32_t keyHash);
    void buildReadIndex() const;
    void changed();
    mutable std::vector<ReadSlot> m_readIndex;
    // The values kept, decoded, each block also holding the section's and
    // the key's names in lower case when they are ASCII: a read again
    // compares the names there and hands out the same shared text instead of
    // decoding the line (and allocating) anew. Only the keys read again take
    // room; gone with the index.
    mutable std::vector<QString> m_kept;
    void keepValue(const ReadSlot& slot, const uint32_t* record, const char* line, Span name, Span value) const;
    [[gnu::noinline]] bool readSlot(const ReadSlot& slot, QStringView section, uint32_t sectionHash, QStringView key,
                                    QString* out) const;
    [[gnu::noinline]] std::optional<QString> unindexedValue(QStringView section, QStringView key) const;
    static QString keptText(QArrayData* block);
    enum class Same { Yes, No, Unknown };
    // Whether a slot's kept names are these (Unknown: not kept with them, or
    // a name given holds other characters than ASCII).
    static Same keptNamesAre(const ReadSlot& slot, QStringView section, QStringView key);
    // A caller's name against a name in ASCII lower case.
    static Same foldedAsciiIs(QStringView name, const char* folded, uint32_t n);
    // Per indexed section: its index, the length of its name, and the name
    // in lower case when it is all ASCII (else kUnfolded and the header is
    // compared), packed in words.
    mutable std::vector<uint32_t> m_readSections;
    static constexpr uint32_t kUnfolded = 0xFFFFFFFF;
    bool readSectionIs(const uint32_t* record, uint32_t sectionHash, QStringView name) const;
    mutable uint32_t m_readsUnindexed = 0; // since the last change
    mutable uint32_t m_indexAfter = 16;
    // A value's text: decoded, without one pair of enclosing quotes.
    QString valueText(const char* p, uint32_t len) const;

    const char* bytes(const Line& line) const;
    const char* bytes(uint32_t off, bool owned) const;
    bool nameBytesAre(const char* b, uint32_t n, QStringView name) const; // ignoring case
    Shape shape(const char* p, uint32_t len) const;
    // A new line's kind, name hash and spans from its bytes.
    void describe(Line& line, const char* p) const;
    Span nameSpan(const Line& line) const;
    Span valueSpan(const Line& line) const;
    QString decode(const char* p, uint32_t len) const;
    // A name's bytes decoded, without the blanks that a double-byte
    // character cut by the line end can leave at its end.
    QString decodeName(const char* p, uint32_t len) const;
    uint32_t nameHash(const char* p, uint32_t len) const;
    QString lineName(const Line& line) const;
    bool nameIs(const Line& line, QStringView name) const; // ignoring case

    int findSection(QStringView name) const;
    int findKey(const Section& section, QStringView name, uint32_t hash) const;
    void rebuildSectionIndex();
    void indexSection(uint32_t index); // after it was appended

    // A new line from text in the file's encoding.
    Result<> makeLine(QStringView text, Line* out, QString* what);
    Line ownedLine(QByteArray content, bool withEol);
    void ensureEol(Line& line);
    void keepApart(Line& line, const Line& next);
    void keepLinesApart(Section& sec);
    void ensureLastLineEnded();

    std::shared_ptr<const Codec> m_ansi;
    std::shared_ptr<const Codec> m_codec;
    // Of m_codec, asked once: a read compares names without a call into it.
    bool m_asciiBytes = true; // one byte per unit, ASCII as itself
    bool m_leadBytes = false; // double-byte characters (a "]" may be a second byte)
    Encoding m_encoding = Encoding::Ansi;
    QByteArray m_source;
    QByteArray m_bom;
    QByteArray m_tail; // an odd last byte of a UTF-16 file
    mutable QByteArray m_eol; // the file's line end, encoded
    std::vector<Section> m_sections; // [0]: lines before the first header
    std::vector<QByteArray> m_owned;
    // Sections by name hash, open addressing (index into m_sections; 0, the
    // lines before the first header, marks a free slot), in file order so
    // that the first of a name is met first.
    std::vector<uint32_t> m_sectionIndex;
    uint32_t m_indexedSections = 0;
};

// Names compare ignoring case; the hash agrees with the comparison.
bool namesEqual(QStringView a, QStringView b);
uint32_t foldedHash(QStringView name);

} // namespace platform::ini
