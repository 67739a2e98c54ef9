/*
 * Loads an XML data file with pugixml, lays the values of the host's two ini files over its keys,
 * and writes the document back without the elements generated at run time. LoadDataFile parses and
 * checks into a new document, swaps it in, numbers its elements and calls ReadHostValues, which
 * expands the section templates into categories and keys and then sets states, values, icons and
 * colours. These run-time attributes live in m_records, found through m_runTime by a node's
 * internal pointer, while m_byNumber and m_byOtherId lead from an id back to its node. Therefore a
 * node has to leave these indexes before it leaves the tree.
 */
#include "tamrel/mDataFile.h"

#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/ProgramServices.h"
#include "common/globals.h"
#include "common/mHostRestart.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/core/fileio.h"
#include "platform/ui/responder.h"
#include "tamrel/cIniCache.h"
#include "tamrel/mProgramSettings.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>

namespace tamrel {

namespace {

// pugixml's safe defaults (no DTD, predefined entities and character
// references only) plus everything that lets the text be written back as read.
// As a fragment, so that the line ends between the declaration, comments and
// the root are kept too; CheckSingleRoot asks what a document asks.
constexpr unsigned kParseOptions = (pugi::parse_default & ~pugi::parse_eol) | pugi::parse_comments |
                                   pugi::parse_declaration | pugi::parse_ws_pcdata | pugi::parse_pi |
                                   pugi::parse_doctype | pugi::parse_fragment;
// Written as read: no indentation added, the document's own declaration.
constexpr unsigned kSaveOptions = pugi::format_raw | pugi::format_no_declaration;

// The run-time attributes; their records keep them in this order.
const char* const kRunTimeNames[] = {"pid",    "psid",  "ptemp",  "pistate", "pcstate",
                                     "pvalue", "picon", "pcolor", "pchanged"};
// These are positions in kRunTimeNames and also bit numbers in a record's present mask, so their
// order must follow that array. The last name, pchanged, has index 8 without a constant; the
// quoted mark uses bit 31, clear of all nine.
constexpr int kPid = 0, kPsid = 1, kPtemp = 2, kPistate = 3, kPcstate = 4, kPvalue = 5, kPicon = 6, kPcolor = 7;
// A record's mark beside its attributes: the line holds pvalue in quotes.
constexpr uint32_t kQuotedMark = 1u << 31;

// Where a record keeps an attribute other than pid and pvalue.
constexpr int TextSlot(int index)
{
    // pid and pvalue have fields of their own, so the others close up: psid 1 becomes 0, pcstate 4
    // becomes 3, picon 6 becomes 4, pchanged 8 becomes 6. kPid would give -1 and kPvalue 3, the
    // slot of pcstate, which is why RunTimeText and SetRunTimeText deal with those two first.
    return index < kPvalue ? index - 1 : index - 2;
}

// The comparison respects case: "PID" gives -1 and is then handled as an ordinary attribute of the
// tree.
int RunTimeIndex(QStringView name)
{
    for (int i = 0; i < 9; ++i)
        if (name == QLatin1String(kRunTimeNames[i]))
            return i;
    return -1;
}

// strcmp() == 0 inline: element and attribute names are a few letters, and
// the walks over every element of a large document ask for one each.
inline bool NameIs(const char* name, const char* wanted)
{
    // A name that ends early meets its NUL against a letter of the wanted one and stops, so
    // nothing is read past its end. The test after the loop refuses a longer name, such as "keys"
    // for "key".
    for (; *wanted; ++name, ++wanted)
        if (*name != *wanted)
            return false;
    return *name == 0;
}

// Whether an attribute's UTF-8 name is a run-time one: those are ASCII
// names, all beginning with "p".
bool IsRunTimeName(const char* name)
{
    if (name[0] != 'p')
        return false;
    for (const char* runTime : kRunTimeNames)
        if (NameIs(name, runTime))
            return true;
    return false;
}

// The number of an id of a letter and decimal digits ("d17": 17); -1 otherwise.
int IdNumber(QStringView id)
{
    // Ten characters at most, a letter and nine digits, keep the number at 999999999 or below,
    // which fits an int. Leading zeros pass here: "d017" gives 17 just as "d17" does, so PidIs and
    // SetRunTimeText look for the zero themselves.
    if (id.size() < 2 || id.size() > 10 || !id.at(0).isLetter())
        return -1;
    int number = 0;
    for (qsizetype i = 1; i < id.size(); ++i) {
        const char16_t c = id.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

QString Q(const char* text)
{
    return QString::fromUtf8(text);
}

std::string U(const QString& text)
{
    return text.toStdString();
}

bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The text as UTF-8 into a buffer kept for many calls.
void ToUtf8(QStringView text, std::string& out)
{
    // One byte per character is right as long as the text is ASCII. The first character from 0x80
    // on discards the partial result and converts the whole text instead, so the buffer ends up
    // complete either way.
    out.resize(std::size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x80) {
            const QByteArray utf8 = text.toUtf8();
            out.assign(utf8.constData(), std::size_t(utf8.size()));
            return;
        }
        out[std::size_t(i)] = char(c);
    }
}

// Whether the text comes back unchanged from the UTF-8 of an attribute value
// read as a C string.
bool RoundTrips(QStringView text)
{
    // A NUL would cut the C string short and a lone surrogate has no UTF-8 form. A proper
    // surrogate pair is answered false as well; the callers then just take the slower way,
    // converting the text or leaving the key to the later state reading.
    for (const QChar c : text)
        if (c.unicode() == 0 || c.isSurrogate())
            return false;
    return true;
}

// The text an attribute set to it reads back as, given whether it round-trips.
QString AsStored(const QString& text, bool roundTrips)
{
    // The detour through c_str() cuts the text at its first NUL, exactly as writing it to an
    // attribute and reading it again would. A name kept in a record therefore equals the one a
    // tree attribute would give.
    return roundTrips ? text : Q(U(text).c_str());
}

QString AsStored(const QString& text)
{
    return AsStored(text, RoundTrips(text));
}

// The attributes a bulk-generated key keeps in its record, in the order the
// tree has them; the last three only when not empty.
enum KeyField { kTitle, kName, kFile, kSection, kVersion, kAdvanced, kDialog, kNoKeyField };
const char* const kKeyFieldNames[] = {"title", "name", "file", "section", "version", "advanced", "dialog"};

// A template so that GetAttributeValue can ask with a UTF-16 view and XmlAttribute with a Latin-1
// one, neither making a string. A name outside the seven gives kNoKeyField, on which KeyAttribute
// returns null and the caller goes on to the tree.
template <class Name>
KeyField KeyFieldOf(const Name& name)
{
    for (int i = 0; i < kNoKeyField; ++i)
        if (name == QLatin1StringView(kKeyFieldNames[i]))
            return KeyField(i);
    return kNoKeyField;
}

// Same() of an attribute's UTF-8 text and an ASCII name, without making a
// QString when the text is ASCII.

bool SameUtf8(const char* utf8, QLatin1StringView ascii)
{
    const char* p = utf8;
    qsizetype i = 0;
    for (; *p; ++p, ++i) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c >= 0x80)
            return Same(QString::fromUtf8(utf8), ascii);
        // The ASCII name has run out while the text goes on: "Wincmd.ini2" against "Wincmd.ini"
        // ends here. The opposite case, "Wincmd", leaves the loop and fails on the length compared
        // after it.
        if (i >= ascii.size())
            return false;
        unsigned char d = static_cast<unsigned char>(ascii[i].toLatin1());
        if (c >= 'A' && c <= 'Z')
            c += 'a' - 'A';
        if (d >= 'A' && d <= 'Z')
            d += 'a' - 'A';
        if (c != d)
            return false;
    }
    return i == ascii.size();
}

// The line feeds keep the parts apart: file "a" with section "bc" and file "ab" with section "c"
// give different keys. Folding the case lets spellings that differ in case alone share one entry.
QString PathKey(const QString& file, const QString& section, const QString& name)
{
    return (file + QLatin1Char('\n') + section + QLatin1Char('\n') + name).toCaseFolded();
}

// Every element below the node (not the node itself) in document order.
// A loop, not a recursion: a file's nesting must not reach the stack.
template <class F>
void ForEachElement(const pugi::xml_node& node, F&& f)
{
    // The visitor is called before the walk steps on from the element, so it may change the
    // element's attributes but must not remove the element, or the place is lost. Callers that add
    // or remove elements collect them first and act after the walk.
    pugi::xml_node at = node.first_child();
    while (at) {
        if (at.type() == pugi::node_element) {
            f(at);
            if (const pugi::xml_node child = at.first_child()) {
                at = child;
                continue;
            }
        }
        // Climbs until some ancestor has a next sibling. Reaching the start node ends the walk, so
        // the start node's own siblings are not visited.
        while (!at.next_sibling()) {
            at = at.parent();
            if (at == node)
                return;
        }
        at = at.next_sibling();
    }
}

// How deep the elements of a data file may nest. Real files nest a handful
// of levels; the tree, the lists and the copies made at a save walk the
// nesting by recursion, so a deeper file is refused before they see it.
constexpr int kMaxNesting = 1000;

// The first element nested deeper than kMaxNesting, or none.
pugi::xml_node TooDeep(const pugi::xml_node& root)
{
    // Counts the elements open above and at the current place. For <r><k/><k/></r> it goes 1 at r,
    // 2 at the first k, back to 1, 2 at the second k, back to 1, and 0 when r is left. An element
    // at level 1000 passes; one at level 1001 is returned.
    int depth = 0;
    pugi::xml_node at = root.first_child();
    while (at) {
        if (at.type() == pugi::node_element) {
            if (++depth > kMaxNesting)
                return at;
            if (const pugi::xml_node child = at.first_child()) {
                at = child;
                continue;
            }
            // An element without children closes at once. One with children stays counted until
            // the climb below leaves it.
            --depth;
        }
        while (!at.next_sibling()) {
            at = at.parent();
            if (at == root)
                return {};
            --depth;
        }
        at = at.next_sibling();
    }
    return {};
}

// The elements of `generated` below the root, in document order.
std::vector<pugi::xml_node> Collect(const pugi::xml_node& root, const std::function<bool(const pugi::xml_node&)>& generated)
{
    // Gathering first keeps the walk valid while the caller removes elements. An outer element
    // comes before those inside it, so a caller that removes them has to go through the list
    // backwards.
    std::vector<pugi::xml_node> found;
    ForEachElement(root, [&](const pugi::xml_node& e) {
        if (generated(e))
            found.push_back(e);
    });
    return found;
}

// The nodes of a deep copy that stand where the given nodes of the original stand.
void MatchCopy(const pugi::xml_node& original, const pugi::xml_node& copy,
               const std::function<bool(const pugi::xml_node&)>& wanted, std::vector<pugi::xml_node>& out)
{
    // Steps through both sibling lists side by side, which relies on the copy having the same
    // nodes in the same order as the original.
    pugi::xml_node c = copy.first_child();
    for (pugi::xml_node o = original.first_child(); o && c; o = o.next_sibling(), c = c.next_sibling()) {
        if (o.type() != pugi::node_element)
            continue;
        // Run-time records are keyed by the original's nodes, so the question is asked of the
        // original while the copy's node is noted. Nothing below a match is searched, since
        // removing the match takes its children along.
        if (wanted(o))
            out.push_back(c);
        else
            MatchCopy(o, c, wanted, out);
    }
}

class ByteWriter : public pugi::xml_writer {
public:
    // pugixml hands over its output in pieces; they are appended in the order they come.
    void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), qsizetype(size)); }
    QByteArray bytes;
};

// Line (from 1) and position in the line (from 1, in characters) of a byte
// offset of UTF-8 text.
std::pair<int, int> LineAndPosition(const QByteArray& utf8, qsizetype offset)
{
    offset = qBound<qsizetype>(0, offset, utf8.size());
    int line = 1;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < offset; ++i) {
        const char c = utf8.at(i);
        if (c == '\n' || (c == '\r' && (i + 1 >= utf8.size() || utf8.at(i + 1) != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    // The bytes are decoded before counting, so a letter that takes two bytes in UTF-8 moves the
    // position by one.
    return {line, int(QString::fromUtf8(utf8.mid(lineStart, offset - lineStart)).size()) + 1};
}

// A document holds one element at its top, and nothing but markup and
// blanks besides. Gives the offset and the reason of a fault.
std::optional<std::pair<std::ptrdiff_t, QString>> CheckSingleRoot(const pugi::xml_document& doc)
{
    // The fragment option makes the parser accept several top elements, none at all, or text
    // beside them, so these rules are checked here by hand.
    bool rootSeen = false;
    for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling()) {
        if (node.type() == pugi::node_element) {
            if (rootSeen)
                return std::pair{node.offset_debug(), QStringLiteral("Only one top level element is allowed")};
            rootSeen = true;
        } else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            const std::string_view text = node.value();
            // Blank text between the top nodes is allowed. For other text the offset moves on to
            // its first non-blank character, so the message points at the text itself and not at
            // the line breaks before it.
            const size_t first = text.find_first_not_of(" \t\r\n");
            if (first != std::string_view::npos)
                return std::pair{node.offset_debug() + std::ptrdiff_t(first),
                                 QStringLiteral("Text is not allowed outside the root element")};
        }
    }
    if (!rootSeen)
        return std::pair{std::ptrdiff_t(0), QStringLiteral("No document element found")};
    return std::nullopt;
}

} // namespace

int GetCorrectIcon(const QString& strValue, bool blnGhosted)
{
    // A leading number of zero counts as text unless the value is exactly "0". Numbers give 5 and
    // texts 6, and a ghosted key adds 2, so a ghosted text gives 8; the results 5 to 8 lie within
    // the nine icon numbers that ReadHostValues prepares.
    const std::optional<double> number = LeadingNumber(strValue);
    const bool isNumber = strValue == QStringLiteral("0") || (number && *number != 0.0);
    return (isNumber ? 5 : 6) + (blnGhosted ? 2 : 0);
}

DataDocument::DataDocument(DataFileWindow& window)
    : m_window(window)
    , m_doc(std::make_unique<pugi::xml_document>())
{
}

DataDocument::~DataDocument() = default;

// ---- Loading -------------------------------------------------------------------

void DataDocument::ShowLoadError(int lngLine, int lngPosition, const QString& strReason, const QString& strPath) const
{
    // The file is named: the dialog or the command line that chose it may be long gone.
    const QString text = InsertText(InsertNumber(InsertNumber(GetResourceString(3149), lngLine), lngPosition), strReason) +
                         InsertText(GetResourceString(3950), strPath);
    platform::ui::msgBox(text, platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1, LinkedProgramTitle());
}

// The new document is built and judged in local variables. Up to the swap after the last check,
// the open document and its indexes are not touched, so a refused file leaves them as they were
// and false tells the caller so.
bool DataDocument::LoadDataFile(const QString& strPath)
{
    platform::Result<QByteArray> bytes = platform::readFile(strPath);
    if (!bytes) {
        ShowLoadError(0, 0, bytes.error(), strPath);
        return false;
    }
    // Parsed where it was read, without a copy; the document's texts point
    // into it, so it lives as long as the document.
    QByteArray source = std::move(*bytes);
    // Looked at before the parse, which rewrites the buffer in place. SavedText puts the mark back
    // when the file had one; the three forms are those of UTF-8 and the two byte orders of UTF-16.
    const bool bom = source.startsWith("\xEF\xBB\xBF") || source.startsWith("\xFF\xFE") || source.startsWith("\xFE\xFF");
    // The parser ends the text with its last character: a NUL, as in the
    // copy it would make, so the file's own last character stays.
    source.append('\0');
    auto doc = std::make_unique<pugi::xml_document>();
    const pugi::xml_parse_result parsed =
        doc->load_buffer_inplace(source.data(), size_t(source.size()), kParseOptions, pugi::encoding_auto);
    std::optional<std::pair<std::ptrdiff_t, QString>> fault;
    if (!parsed)
        fault = std::pair{parsed.offset, Q(parsed.description())};
    else
        fault = CheckSingleRoot(*doc);
    // The depth is measured once the parse and the root check have passed, and before anything
    // that walks the nesting by recursion gets the document.
    if (!fault) {
        if (const pugi::xml_node deep = TooDeep(*doc))
            fault = std::pair{deep.offset_debug(), InsertNumber(GetResourceString(3951), kMaxNesting)};
    }
    if (fault) {
        // The parse changed the text it read; the line is counted in the
        // file as it stands.
        const platform::Result<QByteArray> again = platform::readFile(strPath);
        const QByteArray original = again ? *again : QByteArray();
        // The offset counts in the parser's UTF-8 text, which is the file's
        // own bytes only when the file is UTF-8.
        QByteArray utf8 = original;
        if (parsed.encoding == pugi::encoding_latin1)
            utf8 = QString::fromLatin1(original).toUtf8();
        else if (parsed.encoding == pugi::encoding_utf16_le || parsed.encoding == pugi::encoding_utf16_be ||
                 parsed.encoding == pugi::encoding_utf16)
            utf8 = QString::fromUtf16(reinterpret_cast<const char16_t*>(original.constData()), original.size() / 2).toUtf8();
        const auto [line, position] = LineAndPosition(utf8, qsizetype(qMax<std::ptrdiff_t>(0, fault->first)));
        ShowLoadError(line, position, fault->second, strPath);
        return false;
    }
    // Drops a namespace prefix: "x:name" is compared as "name". Without a colon indexOf gives -1,
    // so mid starts at 0 and the whole name stays.
    QString root = Q(doc->document_element().name());
    root = root.mid(root.indexOf(QLatin1Char(':')) + 1);
    if (!Same(root, Q(RootName))) {
        ShowLoadError(1, 1, QStringLiteral("The root element <") + root + QStringLiteral("> is invalid, it must be <") +
                                Q(RootName) + QStringLiteral(">"),
                      strPath);
        return false;
    }

    // Run-time attributes come from this program only.
    ForEachElement(*doc, [](pugi::xml_node e) {
        // The next attribute is fetched before the removal, because a removed attribute can no
        // longer be stepped on from.
        for (pugi::xml_attribute a = e.first_attribute(); a;) {
            const pugi::xml_attribute next = a.next_attribute();
            if (IsRunTimeName(a.name()))
                e.remove_attribute(a);
            a = next;
        }
    });
    // The old document is released here, before the next line lets go of the buffer its texts
    // point into. Moving a QByteArray hands over its heap block, so the pointers the new document
    // holds into the text stay valid.
    m_doc = std::move(doc);
    m_source = std::move(source);
    m_encoding = parsed.encoding;
    m_bom = bom;
    // These tables are keyed by node addresses and ids of the old document. They are emptied
    // before new ids are given out, since a new node could stand at an address an old one had.
    m_runTime.clear();
    m_records.clear();
    m_keySets.clear();
    m_byNumber.clear();
    // The counter runs on from one document to the next, so an id of an earlier document is not
    // given out again; only the bases move up to it.
    m_idBase = m_readBase = m_idCounter;
    m_fixedSlots = 0;
    m_byOtherId.clear();
    m_keys.clear();
    m_byPath.clear();
    m_byPathStale = true;
    // Ids come before the host values, because a generated category or key records its template's
    // pid as its psid. The window's tree is built last, once the generated elements and their
    // states exist.
    AssignRunTimeIds();
    // The number of ids held by the file's own elements: a counter of 500 before the numbering and
    // 620 after it gives 120. RemoveGeneratedElements cuts the id array back to these, since they
    // outlive a new reading of the host files.
    m_fixedSlots = m_idCounter - m_idBase;
    m_readBase = m_idCounter;
    ReadHostValues();
    m_window.BuildCategoryTree();
    return true;
}

// Walks the document once per kind while one counter runs through all five. From a counter of
// zero, two main categories and three categories get a1, a2, b3, b4 and b5. As no two letters
// share a number, the number alone can index m_byNumber.
void DataDocument::AssignRunTimeIds()
{
    static const std::pair<const char*, const char*> kinds[] = {
        {"main_category", "a"}, {"category", "b"}, {"section", "f"}, {"key", "d"}, {"separator", "e"}};
    for (const auto& kind : kinds) {
        const char* const name = kind.first;
        const char* const letter = kind.second;
        ForEachElement(*m_doc, [&](const pugi::xml_node& e) {
            if (NameIs(e.name(), name))
                SetAttributeValue(e, QStringLiteral("pid"), NewRunTimeId(Q(letter)));
        });
    }
}

QString DataDocument::NewRunTimeId(const QString& strLetter)
{
    // One allocation: tens of thousands are made at a load.
    char digits[12];
    int n = 0;
    // The digits come out lowest first and are read backwards below: 17 is stored as "7", "1" and
    // becomes "d17". A 32-bit number has ten digits at most, so the buffer suffices.
    for (unsigned v = unsigned(++m_idCounter); v; v /= 10)
        digits[n++] = char('0' + v % 10);
    QString id;
    id.reserve(strLetter.size() + n);
    id += strLetter;
    while (n > 0)
        id += QLatin1Char(digits[--n]);
    return id;
}

// ---- Access ----------------------------------------------------------------------

DataDocument::RunTime& DataDocument::Record(const pugi::xml_node& xNode)
{
    // Makes an empty record at the first request. The reference points into a vector that may move
    // its contents when another record is added, so it must not be held across a call that can
    // create one.
    const auto it = m_runTime.constFind(xNode.internal_object());
    if (it != m_runTime.cend())
        return m_records[*it];
    m_runTime.insert(xNode.internal_object(), quint32(m_records.size()));
    return m_records.emplace_back();
}

DataDocument::RunTime* DataDocument::FindRecord(const pugi::xml_node& xNode)
{
    const auto it = m_runTime.constFind(xNode.internal_object());
    return it == m_runTime.cend() ? nullptr : &m_records[*it];
}

const DataDocument::RunTime* DataDocument::FindRecord(const pugi::xml_node& xNode) const
{
    const auto it = m_runTime.constFind(xNode.internal_object());
    return it == m_runTime.cend() ? nullptr : &m_records[*it];
}

bool DataDocument::HasRunTime(const pugi::xml_node& xNode, int lngIndex) const
{
    const RunTime* record = FindRecord(xNode);
    return record && (record->present & (1u << lngIndex));
}

// Stores each distinct text once and names it by its position in m_texts, so a record holds a
// small number instead of a string. LoadDataFile leaves this table alone, which keeps numbers
// valid from one document to the next.
uint32_t DataDocument::TextNumber(const QString& strText)
{
    const auto it = m_textNumbers.constFind(strText);
    if (it != m_textNumbers.cend())
        return *it;
    m_texts.push_back(strText);
    m_textNumbers.insert(strText, uint32_t(m_texts.size() - 1));
    return uint32_t(m_texts.size() - 1);
}

QString DataDocument::RunTimeText(const RunTime& record, int lngIndex) const
{
    // Callers test the attribute's present bit first; without it the slot's number means nothing.
    // An id kept in short form is put together here: letter "d" and number 17 give "d17".
    if (lngIndex == kPid) {
        if (record.pidText)
            return m_texts[record.pid];
        return QChar(record.pidLetter) + QString::number(record.pid);
    }
    if (lngIndex == kPvalue)
        return record.value;
    return m_texts[record.texts[TextSlot(lngIndex)]];
}

void DataDocument::SetRunTimeText(RunTime& record, int lngIndex, const QString& strValue)
{
    if (lngIndex == kPid) {
        // "d17" splits into letter and number, while "d017", "17" or "abc" stay whole as a text
        // number, as putting them together again would give another text. The test for a negative
        // number stands first because it also stops texts too short for at(1).
        const int number = IdNumber(strValue);
        // Written back exactly: no leading zero, a letter of one unit.
        record.pidText = number < 0 || (strValue.at(1) == u'0' && strValue.size() > 2) ||
                         strValue.at(0).isSurrogate();
        if (record.pidText) {
            record.pid = TextNumber(strValue);
        } else {
            record.pidLetter = strValue.at(0).unicode();
            record.pid = uint32_t(number);
        }
    } else if (lngIndex == kPvalue) {
        record.value = strValue;
    } else {
        record.texts[TextSlot(lngIndex)] = TextNumber(strValue);
    }
    record.present |= 1u << lngIndex;
}

bool DataDocument::PidIs(const RunTime& record, QStringView strId) const
{
    // Compares without building the id's text. A zero after the letter with more digits behind it
    // is refused, so "d017" does not pass for d17, although IdNumber gives 17 for both.
    if (!(record.present & 1u))
        return false;
    if (record.pidText)
        return m_texts[record.pid] == strId;
    return strId.size() >= 2 && strId.at(0).unicode() == record.pidLetter && (strId.at(1) != u'0' || strId.size() == 2) &&
           IdNumber(strId) == int(record.pid);
}

void DataDocument::IndexId(const QString& strId, const pugi::xml_node& xNode, bool blnAdd)
{
    // Only numbers this run has given out index the array, so a stray id
    // cannot make it huge; any other id goes to the map. A removal looks in
    // both, since the counter may have passed a stray number since.
    const int number = IdNumber(strId);
    const std::size_t slot = IdSlot(number, true);
    // Slot 0 means that the number has no place in the array, so index 0 stays unused and every
    // use of a slot tests for more than 0.
    const bool inArray = slot > 0 && slot < m_byNumber.size();
    if (blnAdd) {
        if (IdSlot(number) > 0) {
            if (slot >= m_byNumber.size())
                m_byNumber.resize(slot + 1);
            m_byNumber[slot] = xNode;
        } else {
            m_byOtherId.insert(strId, xNode);
        }
        return;
    }
    // The entry is cleared only while it still names this element. If another element has taken
    // over the id since, its entry has to survive the removal of the earlier one. The same holds
    // for the map below.
    if (inArray && m_byNumber[slot] == xNode)
        m_byNumber[slot] = pugi::xml_node();
    if (m_byOtherId.value(strId) == xNode)
        m_byOtherId.remove(strId);
}

void DataDocument::SetRunTime(const pugi::xml_node& xNode, int lngIndex, const QString& strValue)
{
    RunTime& record = Record(xNode);
    // The old id leaves the index before the record is overwritten, because its text is read from
    // that record. Indexing adds no records, so the reference taken above stays valid.
    if (lngIndex == kPid) {
        if (record.present & 1u)
            IndexId(RunTimeText(record, kPid), xNode, false);
        IndexId(strValue, xNode, true);
    }
    SetRunTimeText(record, lngIndex, strValue);
}

QString DataDocument::GetAttributeValue(const pugi::xml_node& xNode, const QString& strAttributeName) const
{
    // Looks in three places in turn: the run-time record, the field set shared by bulk-generated
    // keys, and the tree. A missing attribute and an empty one both give an empty text, so a
    // caller that must tell them apart uses HasAttribute.
    const int index = RunTimeIndex(strAttributeName);
    if (index >= 0) {
        const RunTime* record = FindRecord(xNode);
        return record && (record->present & (1u << index)) ? RunTimeText(*record, index) : QString();
    }
    bool present = false;
    if (const QString* value = KeyAttribute(xNode, KeyFieldOf(QStringView(strAttributeName)), &present))
        return present ? *value : QString();
    return Q(xNode.attribute(U(strAttributeName).c_str()).value());
}

std::pair<QString, QString> DataDocument::GetIdAndTitle(const pugi::xml_node& xNode) const
{
    const RunTime* record = FindRecord(xNode);
    QString id = record && (record->present & (1u << kPid)) ? RunTimeText(*record, kPid) : QString();
    // A bulk-generated key has no title attribute in the tree; its name serves as the title. One
    // record lookup thus answers for both the id and the title.
    if (record && record->keySet)
        return {std::move(id), record->keyName};
    return {std::move(id), Q(xNode.attribute("title").value())};
}

bool DataDocument::HasAttribute(const pugi::xml_node& xNode, const QString& strName) const
{
    const int index = RunTimeIndex(strName);
    if (index >= 0)
        return HasRunTime(xNode, index);
    bool present = false;
    if (KeyAttribute(xNode, KeyFieldOf(QStringView(strName)), &present))
        return present;
    return bool(xNode.attribute(U(strName).c_str()));
}

QStringList DataDocument::AttributeNames(const pugi::xml_node& xNode) const
{
    QStringList names;
    for (int i = 0; i < kNoKeyField; ++i) {
        bool present = false;
        // For an element without a key set the first request already gives null, which ends the
        // loop, and the names come from the tree below. Run-time attributes are not listed in
        // either case.
        if (!KeyAttribute(xNode, i, &present))
            break;
        if (present)
            names << Q(kKeyFieldNames[i]);
    }
    for (pugi::xml_attribute a = xNode.first_attribute(); a; a = a.next_attribute())
        names << Q(a.name());
    return names;
}

const QString* DataDocument::KeyAttribute(const pugi::xml_node& xNode, int lngField, bool* present) const
{
    if (lngField == kNoKeyField)
        return nullptr;
    const RunTime* record = FindRecord(xNode);
    if (!record || !record->keySet)
        return nullptr;
    // keySet counts from 1 so that 0 can mean "attributes stand in the tree": a record with 3 uses
    // m_keySets[2].
    const KeySet& set = m_keySets[record->keySet - 1];
    const QString* value = nullptr;
    // Title and name share one text. File and section count as present even when empty; version,
    // advanced and dialog only with a text, matching AppendGeneratedKey, which writes no empty
    // attribute for these three.
    switch (KeyField(lngField)) {
    case kTitle:
    case kName: value = &record->keyName; break;
    case kFile: value = &set.File; break;
    case kSection: value = &set.Section; break;
    case kVersion: value = &set.Version; break;
    case kAdvanced: value = &set.Advanced; break;
    case kDialog: value = &set.Dialog; break;
    case kNoKeyField: return nullptr;
    }
    *present = value == &record->keyName || value == &set.File || value == &set.Section || !value->isEmpty();
    return value;
}

QString DataDocument::XmlAttribute(const pugi::xml_node& xNode, const char* name) const
{
    bool present = false;
    if (const QString* value = KeyAttribute(xNode, KeyFieldOf(QLatin1StringView(name)), &present))
        return present ? *value : QString();
    return Q(xNode.attribute(name).value());
}

// Moves the attributes of a bulk-generated key from its record into the tree, in the order of
// kKeyFieldNames, so that one of them can then be changed or removed. Without this step a new
// attribute would stay hidden behind the shared set. A key whose attributes already stand in the
// tree is left as it is.
void DataDocument::Materialize(const pugi::xml_node& xNode)
{
    RunTime* record = FindRecord(xNode);
    if (!record || !record->keySet)
        return;
    const KeySet& set = m_keySets[record->keySet - 1];
    const std::string name = U(record->keyName);
    pugi::xml_node key = xNode;
    key.append_attribute("title").set_value(name.c_str());
    key.append_attribute("name").set_value(name.c_str());
    key.append_attribute("file").set_value(U(set.File).c_str());
    key.append_attribute("section").set_value(U(set.Section).c_str());
    for (const auto& [attribute, value] :
         {std::pair{"version", &set.Version}, std::pair{"advanced", &set.Advanced}, std::pair{"dialog", &set.Dialog}})
        if (!value->isEmpty())
            key.append_attribute(attribute).set_value(U(*value).c_str());
    // From here on reads go to the tree. The shared set itself stays, because the other keys of
    // the category still refer to it by number.
    record->keySet = 0;
    record->keyName.clear();
}

void DataDocument::SetAttributeValue(pugi::xml_node xNode, const QString& strName, const QString& strValue)
{
    // A null node, or one that is no element, is ignored, so the result of a failed lookup can be
    // passed in directly.
    if (!xNode || xNode.type() != pugi::node_element)
        return;
    const int index = RunTimeIndex(strName);
    if (index >= 0) {
        SetRunTime(xNode, index, strValue);
        return;
    }
    Materialize(xNode);
    const std::string name = U(strName);
    pugi::xml_attribute attribute = xNode.attribute(name.c_str());
    if (!attribute)
        attribute = xNode.append_attribute(name.c_str());
    // m_byPath is built from these three attributes of a key, so a change to one makes it stale.
    // It is rebuilt at the next FindKeyElements, so many changes in a row cost one walk.
    if (std::strcmp(xNode.name(), "key") == 0 &&
        (strName == QStringLiteral("file") || strName == QStringLiteral("section") || strName == QStringLiteral("name")))
        m_byPathStale = true;
    attribute.set_value(U(strValue).c_str());
}

void DataDocument::RemoveAttribute(pugi::xml_node xNode, const QString& strName)
{
    const int index = RunTimeIndex(strName);
    if (index < 0) {
        Materialize(xNode);
        // Removing any attribute of a key marks the paths stale, even one that is not part of the
        // path; the price is a rebuild at the next lookup.
        if (xNode.remove_attribute(U(strName).c_str()) && std::strcmp(xNode.name(), "key") == 0)
            m_byPathStale = true;
        return;
    }
    RunTime* record = FindRecord(xNode);
    if (!record || !(record->present & (1u << index)))
        return;
    if (index == kPid)
        IndexId(RunTimeText(*record, kPid), xNode, false);
    // Clearing the bit is what removes the attribute. A text number may stay behind in its slot,
    // since it is not read without the bit; the value has its own string, which is emptied.
    record->present &= ~(1u << index);
    if (index == kPvalue)
        record->value.clear();
}

pugi::xml_node DataDocument::GetXmlNodeByID(const QString& strID) const
{
    const std::size_t slot = IdSlot(IdNumber(strID));
    // The number leaves out the letter, so PidIs confirms the whole id: asked for "b17" while 17
    // belongs to "d17", the array's entry is refused and the map decides. An id in neither gives a
    // null node.
    if (slot > 0 && slot < m_byNumber.size()) {
        const pugi::xml_node node = m_byNumber[slot];
        const RunTime* record = node ? FindRecord(node) : nullptr;
        if (record && PidIs(*record, strID))
            return node;
    }
    return m_byOtherId.value(strID);
}

QString DataDocument::GetChildText(const pugi::xml_node& xNode, const QString& strChildName)
{
    return Q(xNode.child(U(strChildName).c_str()).text().get());
}

void DataDocument::SetChildText(const QString& strID, const QString& strChildName, const QString& strText)
{
    pugi::xml_node element = GetXmlNodeByID(strID);
    if (!element)
        return;
    const std::string name = U(strChildName);
    pugi::xml_node child = element.child(name.c_str());
    if (!child) {
        // Saving adds no formatting of its own, so a line break is put in after a newly made
        // child. An existing child just gets the new text.
        child = element.append_child(name.c_str());
        element.append_child(pugi::node_pcdata).set_value("\r\n");
    }
    child.text().set(U(strText).c_str());
}

QString DataDocument::GetDescription(const QString& strID) const
{
    pugi::xml_node element = GetXmlNodeByID(strID);
    const QString templateId = GetAttributeValue(element, QStringLiteral("psid"));
    if (!templateId.isEmpty())
        element = GetXmlNodeByID(templateId);
    QString text = GetChildText(element, QStringLiteral("description"));
    // The data file writes a line break as a backslash and "n", in either case; "one\ntwo" becomes
    // two lines. A description of blanks alone counts as missing.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"), Qt::CaseInsensitive);
    if (text.trimmed().isEmpty())
        return GetResourceString(3080);
    return text;
}

void DataDocument::SetDescription(const QString& strID, const QString& strText)
{
    // Writes where GetDescription reads: for a generated element the text goes to the template,
    // and so changes for every element made from it.
    const QString templateId = GetAttributeValue(GetXmlNodeByID(strID), QStringLiteral("psid"));
    SetChildText(templateId.isEmpty() ? strID : templateId, QStringLiteral("description"), strText);
}

QString DataDocument::ResolveSectionName(const QString& strSection)
{
    // The placeholder stands for the section of the current screen resolution, found along with
    // the settings file. Where none is known the result is empty; other names come back unchanged.
    if (!Same(strSection, QStringLiteral("[%Screen_Resolution%]")))
        return strSection;
    return IsDataNotFound(ResolutionSectionName) ? QString() : ResolutionSectionName;
}

// Has to run before remove_child. The tables are keyed by the node's address, and a later node at
// that address would otherwise inherit the old record, old name, remembered value and edit order.
void DataDocument::UnindexSubtree(const pugi::xml_node& xNode)
{
    // The record stays in the deque, emptied; its element is gone.
    const auto drop = [this](const pugi::xml_node& e) {
        const auto it = m_runTime.constFind(e.internal_object());
        if (it == m_runTime.cend())
            return;
        RunTime& record = m_records[*it];
        if (record.present & 1u)
            IndexId(RunTimeText(record, kPid), e, false);
        record = RunTime();
        m_runTime.erase(it);
        m_oldNames.remove(e.internal_object());
        m_asRead.remove(e.internal_object());
        m_editOrder.remove(e.internal_object());
    };
    // ForEachElement leaves out the node it starts from, so that one is dropped by itself.
    drop(xNode);
    ForEachElement(xNode, drop);
}

// ---- Key states ---------------------------------------------------------------------

void DataDocument::CollectKeyElements()
{
    m_keys.clear();
    // Every key has a record: room for all at once, not by doubling.
    m_keys.reserve(std::size_t(m_runTime.size()));
    ForEachElement(*m_doc, [this](const pugi::xml_node& e) {
        if (NameIs(e.name(), "key"))
            m_keys.push_back(e);
    });
    m_byPathStale = true;
}

std::vector<pugi::xml_node> DataDocument::FindKeyElements(const QString& strFile, const QString& strSection,
                                                          const QString& strName) const
{
    // Rebuilt on demand, when a change has marked it stale. Sections are entered as the document
    // writes them, so a key under a placeholder is found by the placeholder and not by the
    // resolved name. Keys sharing one path are returned together, in document order.
    if (m_byPathStale) {
        m_byPath.clear();
        ForEachElement(*m_doc, [this](const pugi::xml_node& e) {
            if (NameIs(e.name(), "key"))
                m_byPath[PathKey(XmlAttribute(e, "file"), XmlAttribute(e, "section"), XmlAttribute(e, "name"))]
                    .push_back(e);
        });
        m_byPathStale = false;
    }
    return m_byPath.value(PathKey(strFile, strSection, strName));
}

// Null means that the key belongs to neither host file; such a key gets no state from the reading.
const cIniCache* DataDocument::CacheOf(const QString& strFile, const cIniCache& wincmd, const cIniCache& wcxftp) const
{
    if (Same(strFile, QStringLiteral("Wincmd.ini")))
        return &wincmd;
    if (Same(strFile, QStringLiteral("Wcx_ftp.ini")))
        return &wcxftp;
    return nullptr;
}

std::size_t DataDocument::NextStamped(std::size_t lngFrom) const
{
    // Gives the list's size when no stamped number is left, which callers take as the end.
    while (lngFrom < m_stampedIds.size() && !m_stampedIds[lngFrom])
        ++lngFrom;
    return lngFrom;
}

ListShape DataDocument::ListShapeOf(const QString& strFile, const QString& strSection)
{
    // The host's history lists, as Wendry knows them, and its two menus.
    static const QStringList histories{
        QStringLiteral("Command line history"), QStringLiteral("Selection"),        QStringLiteral("SearchName"),
        QStringLiteral("SearchIn"),             QStringLiteral("SearchText"),       QStringLiteral("RenameTemplates"),
        QStringLiteral("RenameSearchFind"),     QStringLiteral("RenameSearchReplace"), QStringLiteral("LeftHistory"),
        QStringLiteral("RightHistory"),         QStringLiteral("MkDirHistory"),     QStringLiteral("SplitPerFile"),
    };
    // Blanks around the name are dropped here as in ListPlace, so both agree on which section is
    // meant.
    const QString section = strSection.trimmed();
    if (Same(strFile, QStringLiteral("Wcx_ftp.ini")))
        return Same(section, QStringLiteral("OldConnections")) ? ListShape::History : ListShape::None;
    if (!Same(strFile, QStringLiteral("Wincmd.ini")))
        return ListShape::None;
    if (histories.contains(section, Qt::CaseInsensitive))
        return ListShape::History;
    if (Same(section, QStringLiteral("user")) || Same(section, QStringLiteral("DirMenu")))
        return ListShape::Menu;
    if (Same(section, QStringLiteral("LeftTabs")) || Same(section, QStringLiteral("RightTabs")))
        return ListShape::Tabs;
    return ListShape::None;
}

QString DataDocument::ListPlace(const QString& strFile, const QString& strSection)
{
    return (strFile + QLatin1Char('\n') + strSection.trimmed()).toCaseFolded();
}

QStringList DataDocument::ListAsRead(const QString& strFile, const QString& strSection) const
{
    return m_listsAsRead.value(ListPlace(strFile, strSection));
}

void DataDocument::SetListAsRead(const QString& strFile, const QString& strSection, const QStringList& lines)
{
    m_listsAsRead.insert(ListPlace(strFile, strSection), lines);
}

void DataDocument::TakeListsAsRead(const cIniCache& wincmd, const QString& strWincmd, const cIniCache& wcxftp,
                                   const QString& strWcxftp, const QSet<QString>& keep)
{
    // Lists named in keep, given as ListPlace texts, hold on to their earlier lines: they are
    // carried over first and skipped in the loop below. The others are read from the files again,
    // and for an empty path they are simply gone.
    QHash<QString, QStringList> kept;
    for (const QString& place : keep)
        if (const auto found = m_listsAsRead.constFind(place); found != m_listsAsRead.constEnd())
            kept.insert(place, *found);
    m_listsAsRead = std::move(kept);
    cProfile& profile = ProgramProfile();
    const auto take = [&](const cIniCache& cache, const QString& strFile, const QString& strPath) {
        if (strPath.isEmpty())
            return;
        for (const cIniSection& section : cache.Sections())
            if (ListShapeOf(strFile, section.Name()) != ListShape::None && !keep.contains(ListPlace(strFile, section.Name())))
                SetListAsRead(strFile, section.Name(), profile.SectionLines(section.Name(), strPath));
    };
    take(wincmd, QStringLiteral("Wincmd.ini"), strWincmd);
    take(wcxftp, QStringLiteral("Wcx_ftp.ini"), strWcxftp);
}

void DataDocument::ReadHostValues()
{
    // What was pending belongs to the files as they were: the values read
    // now replace it.
    m_deletionQueue.clear();
    m_oldNames.clear();
    m_asRead.clear();
    m_editOrder.clear();
    // Without a path a cache stays empty, and a key of that file then comes out as absent.
    cIniCache wincmd;
    cIniCache wcxftp;
    if (!WincmdIni.isEmpty())
        wincmd.Read(WincmdIni);
    if (!WcxftpIni.isEmpty())
        wcxftp.Read(WcxftpIni);
    TakeListsAsRead(wincmd, WincmdIni, wcxftp, WcxftpIni);
    // The same few states, icons and colours on every key.
    const uint32_t present = TextNumber(QStringLiteral("1")), absent = TextNumber(QStringLiteral("2")),
                   commented = TextNumber(QStringLiteral("6"));
    // Indexed by the icon number itself: GetCorrectIcon picks 5 to 8, and 4 marks a commented-out
    // key. Making the text numbers once here spares a lookup per key.
    uint32_t icons[9];
    for (int i = 0; i < 9; ++i)
        icons[i] = TextNumber(QString::number(i));
    const uint32_t wincmdColor = TextNumber(QString::number(WincmdActiveKeyColor));
    const uint32_t wcxftpColor = TextNumber(QString::number(WcxftpActiveKeyColor));
    const uint32_t inactiveColor = TextNumber(QString::number(InactiveKeyColor));
    // With this setting at 1 the templates are not expanded, and only the keys listed in the data
    // file are shown.
    if (ReadOnlyListedKeys != 1) {
        // Room for a record of every key a template of every section makes,
        // so the records are not moved again and again as they grow.
        qsizetype hostKeys = 0;
        // The extra one per section is for the category made around its keys.
        for (const cIniCache* cache : {&wincmd, &wcxftp})
            for (const cIniSection& section : cache->Sections())
                hostKeys += section.Keys().Count() + 1;
        m_records.reserve(m_records.size() + std::size_t(hostKeys));
        m_runTime.reserve(qsizetype(m_records.capacity()));
        m_byNumber.reserve(UsedSlots() + 1 + std::size_t(hostKeys));
        // A generated key has no default: the text image when present.
        const StateNumbers stamp{present,       commented,   icons[GetCorrectIcon(QString(), false)], icons[4],
                                 inactiveColor, wincmdColor, wcxftpColor};
        // Points to a local, so it is set for the expansion alone and cleared right after. While
        // it is null, AddGeneratedKeys leaves the values out, as happens when TakeFileSections
        // calls it later.
        m_stamp = &stamp;
        m_stampedIds.assign(UsedSlots() + 1 + std::size_t(hostKeys), false);
        ExpandSectionTemplates(wincmd, wcxftp);
        m_stamp = nullptr;
    }
    // Comes after the expansion, so that the list holds the generated keys as well as those of the
    // file.
    CollectKeyElements();

    // One progress step stands for a hundred keys: 2550 keys make 25 steps.
    m_window.ProgressStart(GetResourceString(3250), int(m_keys.size() / 100));
    const int istate = TextSlot(kPistate), cstate = TextSlot(kPcstate), icon = TextSlot(kPicon), color = TextSlot(kPcolor);
    int count = 0;
    // The stamped keys come in the list in the order they were made, which
    // is the order of their id numbers: each is known by the next stamped
    // number's element, without a look at its record.
    std::size_t stamped = NextStamped(0);
    for (pugi::xml_node& key : m_keys) {
        // A stamped key already has its value, state, icon and colour, so it is merely counted. A
        // key that is not the next stamped one goes through the full reading below without moving
        // the mark on.
        if (stamped < m_stampedIds.size() && m_byNumber[stamped] == key) {
            stamped = NextStamped(stamped + 1);
            if (++count % 100 == 0)
                m_window.ProgressIncrease();
            continue;
        }
        RunTime* const found = FindRecord(key);
        const cIniCache* cache = nullptr;
        QString name, section;
        // A key with a field set is bare in the tree, so its file, name and section come from the
        // record; asking the tree would find nothing and skip the key.
        if (found && found->keySet) {
            cache = CacheOf(m_keySets[found->keySet - 1].File, wincmd, wcxftp);
            name = found->keyName;
            section = m_keySets[found->keySet - 1].Section;
        } else {
            const char* const file = key.attribute("file").value();
            cache = SameUtf8(file, QLatin1StringView("Wincmd.ini"))    ? &wincmd
                    : SameUtf8(file, QLatin1StringView("Wcx_ftp.ini")) ? &wcxftp
                                                                        : nullptr;
            if (cache) {
                name = Q(key.attribute("name").value());
                section = Q(key.attribute("section").value());
            }
        }
        if (!cache)
            continue;
        // Resolved for the lookup only; the key's own attribute keeps the placeholder.
        section = ResolveSectionName(section);
        if (++count % 100 == 0)
            m_window.ProgressIncrease();

        const QString defaultValue = Q(key.attribute("default").value());
        const cIniKey* hostKey = cache->GetKey(section, name);
        RunTime& record = found ? *found : Record(key);
        // Cleared first, since a line that had quotes at the last reading may have none now.
        record.present &= ~kQuotedMark;
        if (hostKey && hostKey->Quoted)
            record.present |= kQuotedMark;
        if (!hostKey) {
            // State 2 is a key the host file lacks. Its icon is the ghosted one of its default: a
            // default of "5" gives 7, no default gives 8.
            record.texts[istate] = record.texts[cstate] = absent;
            record.value = DataNotFoundString;
            record.texts[icon] = icons[GetCorrectIcon(defaultValue, true)];
            record.texts[color] = inactiveColor;
        } else if (hostKey->Commented) {
            // A commented-out line keeps its value but has state 6, icon 4 and the inactive
            // colour, so it differs from both a present and an absent key.
            record.texts[istate] = record.texts[cstate] = commented;
            record.value = hostKey->Value;
            record.texts[icon] = icons[4];
            record.texts[color] = inactiveColor;
        } else {
            record.texts[istate] = record.texts[cstate] = present;
            record.value = hostKey->Value;
            record.texts[icon] = icons[GetCorrectIcon(defaultValue, false)];
            record.texts[color] = cache == &wincmd ? wincmdColor : wcxftpColor;
        }
        record.present |= (1u << kPistate) | (1u << kPcstate) | (1u << kPvalue) | (1u << kPicon) | (1u << kPcolor);
    }
    m_stampedIds = {};
    m_window.ProgressFinish();
    m_window.ResetUndoRedo();
}

// ---- Section templates --------------------------------------------------------------------

void DataDocument::ExpandSectionTemplates(const cIniCache& wincmd, const cIniCache& wcxftp)
{
    // Collected before the first expansion, because each expansion inserts categories beside its
    // template and would change the tree under the walk.
    std::vector<pugi::xml_node> templates;
    ForEachElement(*m_doc, [&](const pugi::xml_node& e) {
        if (NameIs(e.name(), "section"))
            templates.push_back(e);
    });
    for (const pugi::xml_node& t : templates)
        ExpandSectionTemplate(t, wincmd, wcxftp);
}

TemplateFields DataDocument::ReadTemplateFields(const pugi::xml_node& xTemplate) const
{
    TemplateFields fields;
    fields.Title = GetAttributeValue(xTemplate, QStringLiteral("title"));
    fields.Name = GetAttributeValue(xTemplate, QStringLiteral("name"));
    fields.File = GetAttributeValue(xTemplate, QStringLiteral("file"));
    // A template that names one real section is complete with this. For a placeholder,
    // ExpandSectionTemplate and TakeFileSections put each section's name over both title and
    // section.
    fields.Section = fields.Name;
    fields.Version = GetAttributeValue(xTemplate, QStringLiteral("version"));
    fields.Advanced = GetAttributeValue(xTemplate, QStringLiteral("advanced"));
    fields.Dialog = GetAttributeValue(xTemplate, QStringLiteral("dialog"));
    fields.Pid = GetAttributeValue(xTemplate, QStringLiteral("pid"));
    return fields;
}

void DataDocument::ExpandSectionTemplate(pugi::xml_node xTemplate, const cIniCache& wincmd, const cIniCache& wcxftp)
{
    TemplateFields fields = ReadTemplateFields(xTemplate);
    const std::optional<QStringList> sections = TemplateSections(fields, wincmd, wcxftp);
    // No list means a plain section name: one category is made, even when the host file lacks the
    // section, and marked "1". An empty list is different: a placeholder that matches nothing, for
    // which no category is made.
    if (!sections) {
        AddGeneratedCategory(fields, xTemplate, QStringLiteral("1"), wincmd, wcxftp);
        return;
    }
    for (const QString& section : *sections) {
        fields.Title = fields.Section = section;
        AddGeneratedCategory(fields, xTemplate, QStringLiteral("0"), wincmd, wcxftp);
    }
}

std::optional<QStringList> DataDocument::TemplateSections(const TemplateFields& fields, const cIniCache& wincmd,
                                                          const cIniCache& wcxftp)
{
    QStringList sections;
    const auto add = [&](const QString& section) { sections << section; };
    if (Same(fields.Name, QStringLiteral("[%Connection_Name%]"))) {
        // The values of this section name the sections wanted: a line "1=My server" leads to
        // section "My server". The entry "default" is no connection and is passed over.
        if (const cIniSection* connections = wcxftp.GetSection(QStringLiteral("Connections")))
            for (const cIniKey& key : connections->Keys())
                if (!Same(key.Name, QStringLiteral("default")))
                    add(key.Value);
    } else if (Same(fields.Name, QStringLiteral("[%CustomFields_WFX%]"))) {
        if (const cIniSection* plugins = wincmd.GetSection(QStringLiteral("FileSystemPlugins")))
            for (const cIniKey& key : plugins->Keys()) {
                // Here the key's name counts, not its value: a plugin "abc" leads to
                // "CustomFields_abc", taken only when that section exists.
                const QString section = QStringLiteral("CustomFields_") + key.Name;
                if (wincmd.GetSection(section))
                    add(section);
            }
    } else if (Same(fields.Name, QStringLiteral("[%Server_Type%]"))) {
        // A section counts as a server type when it has a key "template1".
        for (const cIniSection& section : wcxftp.Sections())
            if (section.GetKey(QStringLiteral("template1")))
                add(section.Name());
    } else if (Same(fields.Name, QStringLiteral("[%Entire_File_Sections%]"))) {
        // Anything but Wincmd.ini is looked up in the FTP settings file.
        const cIniCache& cache = Same(fields.File, QStringLiteral("Wincmd.ini")) ? wincmd : wcxftp;
        for (const cIniSection& section : cache.Sections())
            add(section.Name());
    } else {
        return std::nullopt;
    }
    return sections;
}

// Brings the generated categories and keys in line with the given caches while leaving those still
// wanted in place, with their nodes, ids and run-time attributes; values of existing keys are not
// refreshed. Elements with a key waiting to be saved stay even if the file lacks them, and keep
// can hold back further keys, though not categories. Returns whether the tree was changed.
bool DataDocument::TakeFileSections(const cIniCache& wincmd, const cIniCache& wcxftp,
                                    const std::function<bool(const pugi::xml_node&)>& keep)
{
    if (ReadOnlyListedKeys == 1)
        return false;
    std::vector<pugi::xml_node> templates;
    ForEachElement(*m_doc, [&](const pugi::xml_node& e) {
        if (NameIs(e.name(), "section"))
            templates.push_back(e);
    });
    bool changed = false;
    // Elements to drop are only noted, and taken out once the templates are done, so that the
    // sibling walks and the insertion points below stay valid.
    std::vector<pugi::xml_node> removed;
    // Whether an element holds a key waiting to be saved: it stays.
    const auto pending = [&](const pugi::xml_node& element) {
        if (NameIs(element.name(), "key"))
            return HasAttribute(element, QStringLiteral("pchanged"));
        for (pugi::xml_node key = element.child("key"); key; key = key.next_sibling("key"))
            if (HasAttribute(key, QStringLiteral("pchanged")))
                return true;
        return false;
    };
    // A category's keys as its section holds them now, in the file's order.
    const auto takeKeys = [&](pugi::xml_node category, const TemplateFields& fields) {
        const cIniCache* cache = CacheOf(fields.File, wincmd, wcxftp);
        const cIniSection* section = cache ? cache->GetSection(fields.Section) : nullptr;
        QHash<QString, pugi::xml_node> have;
        for (pugi::xml_node key = category.child("key"); key; key = key.next_sibling("key")) {
            const QString name = GetAttributeValue(key, QStringLiteral("name")).toCaseFolded();
            // With several keys of one name the first is the one that counts as the row for it.
            // Names are compared without case.
            if (!have.contains(name))
                have.insert(name, key);
            if ((!section || !section->GetKey(GetAttributeValue(key, QStringLiteral("name")))) && !pending(key) &&
                !(keep && keep(key)))
                removed.push_back(key);
        }
        if (!section)
            return;
        // A key whose deletion waits in the queue (an import took it out) gets no row.
        const auto queued = [&](const QString& name) {
            return std::any_of(m_deletionQueue.cbegin(), m_deletionQueue.cend(), [&](const QueuedDeletion& q) {
                return Same(q.File, fields.File) && Same(ResolveSectionName(q.Section), fields.Section) && Same(q.Name, name);
            });
        };
        pugi::xml_node before;
        // Goes from the last host key to the first, so the row that must follow a new one is
        // already known. With host keys A, B, C and rows for A and C, C is met first, B is
        // inserted before C, then A is met. While no row is known, a new key is appended.
        for (int i = section->Keys().Count() - 1; i >= 0; --i) {
            const QString& name = section->Keys().At(i).Name;
            if (const pugi::xml_node found = have.value(name.toCaseFolded())) {
                before = found;
                continue;
            }
            if (queued(name))
                continue;
            before = NewGeneratedKey(category, fields, name, before);
            changed = true;
        }
    };
    for (const pugi::xml_node& t : templates) {
        TemplateFields fields = ReadTemplateFields(t);
        const QString pid = fields.Pid;
        // Finds the categories this template made earlier: they stand beside it, carry ptemp and
        // name it in psid.
        std::vector<pugi::xml_node> made;
        for (pugi::xml_node e = t.parent().first_child(); e; e = e.next_sibling())
            if (NameIs(e.name(), "category") && HasRunTime(e, kPtemp) && GetAttributeValue(e, QStringLiteral("psid")) == pid)
                made.push_back(e);
        const std::optional<QStringList> sections = TemplateSections(fields, wincmd, wcxftp);
        // A plain section name has its category in any case, so only the keys inside are brought
        // in line.
        if (!sections) {
            for (const pugi::xml_node& category : made)
                takeKeys(category, fields);
            continue;
        }
        // Each section wanted finds its category; the others leave, unless
        // they hold a key waiting to be saved.
        std::vector<pugi::xml_node> matched(std::size_t(sections->size()));
        std::vector<bool> used(made.size(), false);
        // Each wanted section claims the first free category of its name. The used marks keep two
        // sections of equal name from claiming the same one.
        for (qsizetype i = 0; i < sections->size(); ++i)
            for (std::size_t k = 0; k < made.size(); ++k)
                if (!used[k] && Same(GetAttributeValue(made[k], QStringLiteral("section")), sections->at(i))) {
                    used[k] = true;
                    matched[std::size_t(i)] = made[k];
                    break;
                }
        for (std::size_t k = 0; k < made.size(); ++k)
            if (!used[k] && !pending(made[k])) {
                removed.push_back(made[k]);
                changed = true;
            }
        // Generated categories stand before their template, so the template is the first point to
        // insert at. As with the keys, the loop runs backwards.
        pugi::xml_node before = t;
        for (qsizetype i = sections->size() - 1; i >= 0; --i) {
            fields.Title = fields.Section = sections->at(i);
            if (pugi::xml_node category = matched[std::size_t(i)]) {
                takeKeys(category, fields);
                before = category;
                continue;
            }
            const pugi::xml_node category = GetXmlNodeByID(AddGeneratedCategory(fields, t, QStringLiteral("0"), wincmd, wcxftp));
            // A new category is made directly before the template, which is right for the last
            // section only. With sections X and Y, where Y has its category and X is new, X
            // arrives after Y and is moved before it.
            if (category && before != t)
                t.parent().insert_move_before(category, before);
            if (category)
                before = category;
            changed = true;
        }
    }
    changed = changed || !removed.empty();
    for (auto it = removed.rbegin(); it != removed.rend(); ++it) {
        UnindexSubtree(*it);
        it->parent().remove_child(*it);
    }
    if (changed) {
        // Dropped records leave emptied places behind. Moving the rest together waits until they
        // outweigh the live ones: with 1000 live records it starts above 6096.
        if (m_records.size() > 2 * std::size_t(m_runTime.size()) + 4096)
            CompactRecords();
        CollectKeyElements();
    }
    return changed;
}

QString DataDocument::AddGeneratedCategory(const TemplateFields& fields, pugi::xml_node xTemplate,
                                           const QString& strTemp, const cIniCache& wincmd, const cIniCache& wcxftp)
{
    pugi::xml_node parent = xTemplate.parent();
    if (!parent)
        return QString();
    // Inserted directly before the template, so categories made one after another stand in the
    // order of the calls.
    pugi::xml_node category = parent.insert_child_before("category", xTemplate);
    const QString id = NewRunTimeId(QStringLiteral("c"));
    category.append_attribute("title").set_value(U(fields.Title).c_str());
    category.append_attribute("file").set_value(U(fields.File).c_str());
    category.append_attribute("section").set_value(U(fields.Section).c_str());
    if (!fields.Version.isEmpty())
        category.append_attribute("version").set_value(U(fields.Version).c_str());
    SetRunTime(category, kPsid, fields.Pid);
    SetRunTime(category, kPid, id);
    // Having ptemp at all, whatever its value, is what marks the category as generated: SavedText
    // leaves it out and RemoveGeneratedElements removes it. Its keys carry no ptemp, as they go
    // with it.
    SetRunTime(category, kPtemp, strTemp);
    AddGeneratedKeys(category, fields, wincmd, wcxftp);
    return id;
}

void DataDocument::AddGeneratedKeys(pugi::xml_node xCategory, const TemplateFields& fields, const cIniCache& wincmd,
                                    const cIniCache& wcxftp)
{
    const cIniCache* cache = CacheOf(fields.File, wincmd, wcxftp);
    const cIniSection* section = cache ? cache->GetSection(fields.Section) : nullptr;
    // Without the section in the host file, the category stays without keys.
    if (!section)
        return;
    const GeneratedKeyTexts texts = KeyTexts(fields);
    // The keys are bare elements whose attributes live in their records,
    // all of them sharing one field set: tens of thousands are made at a load.
    m_keySets.push_back({AsStored(fields.File), AsStored(fields.Section), AsStored(fields.Version),
                         AsStored(fields.Advanced), AsStored(fields.Dialog)});
    // Taken after the push, so it is already the number counted from 1 that KeyAttribute expects.
    const uint32_t keySet = uint32_t(m_keySets.size());
    const GeneratedNumbers numbers{TextNumber(texts.Pid), TextNumber(QStringLiteral("2")), TextNumber(QStringLiteral("1")),
                                   TextNumber(QString::number(GetCorrectIcon(QString(), false)))};
    // Stamped here only when the key state reading would find this very key
    // again by the attributes it is given.
    const bool stamp = m_stamp && RoundTrips(fields.File) && RoundTrips(fields.Section) &&
                       ResolveSectionName(fields.Section) == fields.Section;
    const uint32_t activeColor = !stamp ? 0 : cache == &wincmd ? m_stamp->wincmdColor : m_stamp->wcxftpColor;
    for (const cIniKey& key : section->Keys()) {
        // One look at the name tells both its stored form and whether it is stamped.
        const bool roundTrips = RoundTrips(key.Name);
        AppendGeneratedKey(xCategory, texts, AsStored(key.Name, roundTrips), {}, keySet, &numbers);
        // A key not stamped here gets its value and colour from the loop in ReadHostValues
        // instead.
        if (!stamp || !roundTrips)
            continue;
        // AppendGeneratedKey adds exactly one record, so the last one belongs to the key just
        // made.
        RunTime& record = m_records.back();
        const std::size_t slot = IdSlot(record.pid);
        if (m_stampedIds.size() <= slot)
            m_stampedIds.resize(slot + 1, false);
        m_stampedIds[slot] = true;
        const uint32_t state = key.Commented ? m_stamp->commented : m_stamp->present;
        record.texts[TextSlot(kPistate)] = record.texts[TextSlot(kPcstate)] = state;
        record.value = key.Value;
        record.texts[TextSlot(kPicon)] = key.Commented ? m_stamp->commentedIcon : m_stamp->presentIcon;
        record.texts[TextSlot(kPcolor)] = key.Commented ? m_stamp->inactiveColor : activeColor;
        // The bits for states and icon were set when the key was made; value and colour are new
        // here, and the quoted mark joins them when the line had quotes.
        record.present |= (1u << kPvalue) | (1u << kPcolor) | (key.Quoted ? kQuotedMark : 0);
    }
}

DataDocument::GeneratedKeyTexts DataDocument::KeyTexts(const TemplateFields& fields)
{
    return {U(fields.File), U(fields.Section), U(fields.Version), U(fields.Advanced), U(fields.Dialog), fields.Pid};
}

pugi::xml_node DataDocument::NewGeneratedKey(pugi::xml_node xParent, const TemplateFields& fields,
                                             const QString& strKeyName, pugi::xml_node xBefore)
{
    return AppendGeneratedKey(xParent, KeyTexts(fields), strKeyName, xBefore);
}

pugi::xml_node DataDocument::AppendGeneratedKey(pugi::xml_node xParent, const GeneratedKeyTexts& texts,
                                                const QString& strKeyName, pugi::xml_node xBefore,
                                                uint32_t lngKeySet, const GeneratedNumbers* numbers)
{
    pugi::xml_node key = xBefore ? xParent.insert_child_before("key", xBefore) : xParent.append_child("key");
    // With key set 0 the attributes are written into the tree, in the order Materialize uses.
    // Otherwise the element stays bare and its record answers for them.
    if (!lngKeySet) {
        thread_local std::string name;
        ToUtf8(strKeyName, name);
        key.append_attribute("title").set_value(name.c_str());
        key.append_attribute("name").set_value(name.c_str());
        key.append_attribute("file").set_value(texts.File.c_str());
        key.append_attribute("section").set_value(texts.Section.c_str());
        if (!texts.Version.empty())
            key.append_attribute("version").set_value(texts.Version.c_str());
        if (!texts.Advanced.empty())
            key.append_attribute("advanced").set_value(texts.Advanced.c_str());
        if (!texts.Dialog.empty())
            key.append_attribute("dialog").set_value(texts.Dialog.c_str());
    }
    // A generated key has no default: the text image.
    static const QString textIcon = QString::number(GetCorrectIcon(QString(), false));
    // Its id, "d" and the next number, is made as text only when asked for.
    const uint32_t number = uint32_t(++m_idCounter);
    const std::size_t slot = IdSlot(number);
    if (m_byNumber.size() <= slot)
        m_byNumber.resize(slot + 1);
    // A fresh number cannot be taken yet, so the slot is filled directly, without the checks of
    // IndexId.
    m_byNumber[slot] = key;
    // A new element has no record yet (a removed one's entry went with it).
    m_runTime.insert(key.internal_object(), quint32(m_records.size()));
    RunTime& record = m_records.emplace_back();
    record.pidLetter = u'd';
    record.pid = number;
    // The caller of many keys looks the shared text numbers up once and passes them in; a single
    // key looks them up here. A key starts with pistate 2, absent from the file, and pcstate 1,
    // until a reading of the host values sets both.
    if (numbers) {
        record.texts[TextSlot(kPsid)] = numbers->psid;
        record.texts[TextSlot(kPistate)] = numbers->istate;
        record.texts[TextSlot(kPcstate)] = numbers->cstate;
        record.texts[TextSlot(kPicon)] = numbers->icon;
    } else {
        record.texts[TextSlot(kPsid)] = TextNumber(texts.Pid);
        record.texts[TextSlot(kPistate)] = TextNumber(QStringLiteral("2"));
        record.texts[TextSlot(kPcstate)] = TextNumber(QStringLiteral("1"));
        record.texts[TextSlot(kPicon)] = TextNumber(textIcon);
    }
    record.present |= (1u << kPid) | (1u << kPsid) | (1u << kPistate) | (1u << kPcstate) | (1u << kPicon);
    if (lngKeySet) {
        record.keySet = lngKeySet;
        record.keyName = strKeyName;
    }
    m_byPathStale = true;
    return key;
}

void DataDocument::RemoveGeneratedElements()
{
    const std::vector<pugi::xml_node> generated =
        Collect(*m_doc, [this](const pugi::xml_node& e) { return HasRunTime(e, kPtemp); });
    // Backwards, so that an element inside another is removed while the outer one still exists.
    for (auto it = generated.rbegin(); it != generated.rend(); ++it) {
        UnindexSubtree(*it);
        it->parent().remove_child(*it);
    }
    // A reload of the host files makes them all again, with new ids: the
    // array starts their run anew. What else was made since the last reading
    // (elements the user added) is found through the map from now on.
    for (std::size_t slot = std::size_t(m_fixedSlots) + 1; slot < m_byNumber.size(); ++slot) {
        const pugi::xml_node node = m_byNumber[slot];
        const RunTime* record = node ? FindRecord(node) : nullptr;
        if (record && (record->present & 1u))
            m_byOtherId.insert(RunTimeText(*record, kPid), node);
    }
    // Slot 0 is unused, hence the one more: with 120 fixed slots the array keeps 121 entries.
    if (m_byNumber.size() > std::size_t(m_fixedSlots) + 1)
        m_byNumber.resize(std::size_t(m_fixedSlots) + 1);
    m_readBase = m_idCounter;
    CompactRecords();
    // The list must not hold keys that no longer exist.
    CollectKeyElements();
}

void DataDocument::RemoveElement(pugi::xml_node xNode)
{
    // An element without a parent, a null node or a node of another kind is left alone.
    if (!xNode || xNode.type() != pugi::node_element || !xNode.parent())
        return;
    UnindexSubtree(xNode);
    xNode.parent().remove_child(xNode);
    if (m_records.size() > 2 * std::size_t(m_runTime.size()) + 4096)
        CompactRecords();
    CollectKeyElements();
}

void DataDocument::CompactRecords()
{
    // Moves the live records together and rewrites their positions in m_runTime. Pointers and
    // references to records taken before are invalid afterwards, so it runs after removals, when
    // none is in use.
    std::vector<RunTime> kept;
    kept.reserve(std::size_t(m_runTime.size()));
    bool keySetsUsed = false;
    for (auto it = m_runTime.begin(); it != m_runTime.end(); ++it) {
        kept.push_back(std::move(m_records[it.value()]));
        keySetsUsed |= kept.back().keySet != 0;
        it.value() = quint32(kept.size() - 1);
    }
    m_records = std::move(kept);
    // Records refer to field sets by number, so the sets can go only when no remaining record uses
    // one.
    if (!keySetsUsed)
        m_keySets.clear();
}

void DataDocument::SetOldName(const pugi::xml_node& xKey, const QString& strName)
{
    // An empty name means that there is no old name to remember.
    if (strName.isEmpty())
        m_oldNames.remove(xKey.internal_object());
    else
        m_oldNames.insert(xKey.internal_object(), strName);
}

const DataDocument::ReadValue* DataDocument::KeyAsRead(const pugi::xml_node& xKey) const
{
    const auto it = m_asRead.constFind(xKey.internal_object());
    // Null when nothing was remembered for the key. The pointer leads into the hash and holds
    // until that is changed.
    return it == m_asRead.constEnd() ? nullptr : &*it;
}

void DataDocument::SetKeyAsRead(const pugi::xml_node& xKey, bool blnPresent, const QString& strValue,
                                bool blnCommented)
{
    // Present wins when both flags are set, so the remembered state is one or the other. A key
    // that was neither gets an empty value, whatever was passed in.
    const bool valued = blnPresent || blnCommented;
    m_asRead.insert(xKey.internal_object(), {blnPresent, valued ? strValue : QString(), !blnPresent && blnCommented,
                                             GetAttributeValue(xKey, QStringLiteral("name"))});
}

void DataDocument::MarkKeyChanged(const pugi::xml_node& xKey)
{
    SetAttributeValue(xKey, QStringLiteral("pchanged"), QStringLiteral("1"));
    // The number rises with every edit, and a further edit replaces the earlier one, so a key
    // edited again moves to the end of the order.
    m_editOrder.insert(xKey.internal_object(), ++m_edits);
}

bool DataDocument::ValueQuoted(const pugi::xml_node& xKey) const
{
    const RunTime* record = FindRecord(xKey);
    return record && (record->present & kQuotedMark);
}

void DataDocument::SetValueQuoted(const pugi::xml_node& xKey, bool blnQuoted)
{
    // Setting the mark may create a record; clearing it does not, since a key without a record has
    // no mark.
    if (blnQuoted)
        Record(xKey).present |= kQuotedMark;
    else if (RunTime* record = FindRecord(xKey))
        record->present &= ~kQuotedMark;
}

QString DataDocument::LineValue(const pugi::xml_node& xKey) const
{
    const QString value = GetAttributeValue(xKey, QStringLiteral("pvalue"));
    // Puts back the quotes that pvalue leaves out: a marked value abc gives "abc" with its quotes,
    // as the line has it.
    return ValueQuoted(xKey) ? QLatin1Char('"') + value + QLatin1Char('"') : value;
}

DataDocument::ReadValue DataDocument::FileState(const pugi::xml_node& xKey) const
{
    // Takes the state from pistate, where 1 is present and 6 commented out, but the value from
    // pvalue. The result therefore describes the file only while the key is unedited, which is why
    // the deletion queue asks for it only without pchanged.
    const QString state = GetAttributeValue(xKey, QStringLiteral("pistate"));
    const bool present = state == QLatin1String("1"), commented = state == QLatin1String("6");
    return {present, present || commented ? LineValue(xKey) : QString(), commented,
            GetAttributeValue(xKey, QStringLiteral("name"))};
}

void DataDocument::QueueCategoryKeysForDeletion(pugi::xml_node xCategory)
{
    if (!xCategory)
        return;
    for (pugi::xml_node child = xCategory.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        QueuedDeletion key;
        key.Name = GetAttributeValue(child, QStringLiteral("name"));
        key.File = GetAttributeValue(child, QStringLiteral("file"));
        key.Section = GetAttributeValue(child, QStringLiteral("section"));
        // An edited key remembers its file's value; an unedited one holds it.
        if (const ReadValue* read = KeyAsRead(child))
            key.AsRead = *read;
        else if (!HasAttribute(child, QStringLiteral("pchanged")))
            key.AsRead = FileState(child);
        // A changed key without a remembered reading is queued with AsRead as constructed. The
        // texts are copied into the entry because the element and its record are gone after the
        // removal below.
        m_deletionQueue.push_back(std::move(key));
    }
    RemoveElement(xCategory);
}

// ---- Saving -----------------------------------------------------------------------------

QByteArray DataDocument::SavedText() const
{
    // Run-time attributes never enter the tree; only the generated elements
    // are left out of the copy.
    pugi::xml_document copy;
    copy.reset(*m_doc);
    std::vector<pugi::xml_node> generated;
    // Records know the original's nodes only, so the generated ones are found there and matched to
    // the copy. Bulk-generated keys, bare in the tree, stand inside such categories and leave the
    // copy with them.
    MatchCopy(*m_doc, copy, [this](const pugi::xml_node& e) { return HasRunTime(e, kPtemp); }, generated);
    for (pugi::xml_node& node : generated)
        node.parent().remove_child(node);
    ByteWriter writer;
    // Written in the encoding the file was read in, with a byte order mark only if it had one, and
    // without added formatting.
    copy.save(writer, "", kSaveOptions | (m_bom ? pugi::format_write_bom : 0u), m_encoding);
    return writer.bytes;
}

bool DataDocument::SaveDataFile(const QString& strPath)
{
    platform::Result<> written = platform::writeFileAtomic(strPath, SavedText());
    // Runs only after a good first write. If reading back or parsing fails, the first version
    // stays on disk and the failure is shown as for any other write.
    if (written && KeyDefinitionsAdded) {
        // Written, read back and written again, as the file is after a reload.
        Delay(250);
        const platform::Result<QByteArray> back = platform::readFile(strPath);
        pugi::xml_document reloaded;
        if (!back) {
            written = platform::Result<>::failure(back.error());
        } else if (const pugi::xml_parse_result parsed = reloaded.load_buffer(
                       back->constData(), size_t(back->size()), kParseOptions, pugi::encoding_auto);
                   !parsed) {
            written = platform::Result<>::failure(strPath + QStringLiteral(": ") + Q(parsed.description()));
        } else {
            Delay(250);
            ByteWriter writer;
            reloaded.save(writer, "", kSaveOptions | (m_bom ? pugi::format_write_bom : 0u), m_encoding);
            written = platform::writeFileAtomic(strPath, writer.bytes);
        }
    }
    if (!written) {
        platform::ui::msgBox(written.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1,
                             LinkedProgramTitle());
        return false;
    }
    // Reached only when the last write succeeded; after a failure the document still counts as
    // modified.
    m_window.ClearDataFileModified();
    return true;
}

} // namespace tamrel
