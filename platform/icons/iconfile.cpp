/*
 * Finds icon groups, icon images and a version resource in PE, NE, ICO and CUR files and decodes
 * them on request. Opening a file maps it or keeps given bytes, and Data::parse picks a reader by
 * signature; the reader stores only offsets and sizes in Parsed. images() later follows those
 * spans back into the bytes, joins a group to its images and decodes them; icon() and image()
 * choose from its result. The spans mean nothing without the bytes in the same Data, so both are
 * replaced together. programWindowsVersion stands apart and reads a few header fields directly.
 */
#include "platform/icons/iconfile.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QPixmap>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/paths.h"
#include "platform/icons/internal.h"

namespace platform {

using namespace icons_detail;

namespace {

constexpr quint16 kRtIcon = 3;
constexpr quint16 kRtGroupIcon = 14;
constexpr quint16 kRtVersion = 16;

// A resource's bytes inside the file.
struct Span {
    quint64 offset = 0;
    quint64 size = 0;
};

// For PE and NE files data is the group directory, which names its images by id; for an ICO file
// it is the whole file. Position in Parsed::groups is the icon index callers use.
struct Group {
    bool named = false; // a named resource; else it has an id
    quint32 id = 0;
    Span data;
};

struct Parsed {
    IconFileKind kind = IconFileKind::None;
    QList<Group> groups;           // in extraction order
    // Filled with emplace, so when an id occurs twice the first span stays.
    std::map<quint32, Span> icons; // RT_ICON by id
    std::optional<Span> version;
};

// ---- PE ------------------------------------------------------------------

struct Section {
    quint32 va = 0, virtualSize = 0, rawSize = 0, rawAt = 0;
};

// Serves one parse() call. parse fills and sorts m_sections, then sets m_tree, and the directory
// helpers depend on that order: readDirectory reads m_tree, firstLanguageData needs both. The
// reader only views the file, and the spans it returns are file offsets, not offsets in the tree.
class PeReader {
public:
    explicit PeReader(ByteView file) : m_file(file) {}

    Result<Parsed> parse(quint32 peAt)
    {
        Parsed parsed;
        Parsed* out = &parsed;
        quint16 sectionCount = 0, optionalSize = 0, magic = 0;
        // Skips the 4-byte signature. The sum is 64-bit, so a header offset near the 32-bit limit
        // cannot wrap round to the start of the file.
        const quint64 coff = quint64(peAt) + 4;
        if (!m_file.u16(coff + 2, &sectionCount) || !m_file.u16(coff + 16, &optionalSize)
            || !m_file.u16(coff + 20, &magic))
            return fail(QStringLiteral("the program header is truncated"));
        const quint64 optional = coff + 20;
        quint64 dirsAt = 0, countAt = 0;
        // The two kinds differ in where the directory count and table lie, 16 bytes further on in
        // the 64-bit header; the rest of the walk is shared.
        if (magic == 0x10b) {
            out->kind = IconFileKind::Pe32;
            countAt = optional + 92;
            dirsAt = optional + 96;
        } else if (magic == 0x20b) {
            out->kind = IconFileKind::Pe64;
            countAt = optional + 108;
            dirsAt = optional + 112;
        } else {
            return fail(QStringLiteral("the program header is of an unknown kind"));
        }
        quint32 dirCount = 0, rsrcRva = 0, rsrcSize = 0;
        if (!m_file.u32(countAt, &dirCount)) return fail(QStringLiteral("the program header is truncated"));
        // The resource directory is the third 8-byte entry, so the count must be above 2 and three
        // entries must fit in the stated optional header: at least 96 + 24 = 120 bytes for Pe32.
        // Otherwise the program counts as having no resources.
        const bool hasRsrc = dirCount > 2 && dirsAt + 3 * 8 <= optional + optionalSize;
        if (hasRsrc && (!m_file.u32(dirsAt + 16, &rsrcRva) || !m_file.u32(dirsAt + 20, &rsrcSize)))
            return fail(QStringLiteral("the program header is truncated"));

        // The section table starts where the optional header's stated size ends, not at a fixed
        // place.
        const quint64 sectionsAt = optional + optionalSize;
        for (quint16 i = 0; i < sectionCount; ++i) {
            Section s;
            const quint64 at = sectionsAt + quint64(i) * 40;
            if (!m_file.u32(at + 8, &s.virtualSize) || !m_file.u32(at + 12, &s.va) || !m_file.u32(at + 16, &s.rawSize)
                || !m_file.u32(at + 20, &s.rawAt))
                return fail(QStringLiteral("the section table is truncated"));
            m_sections.append(s);
        }
        // mapRva's binary search needs this order. Being stable, the sort keeps file order among
        // equal addresses, so the search lands on the last of them.
        std::stable_sort(m_sections.begin(), m_sections.end(),
                         [](const Section& a, const Section& b) { return a.va < b.va; });
        // This is a success: the kind is set and the group list stays empty, so the file opens
        // with a count of 0.
        if (!hasRsrc || rsrcRva == 0 || rsrcSize == 0) return parsed; // no resources: no icons

        // The resource tree: offsets inside it are relative to its root and
        // must stay in the section that holds the root.
        quint64 rootAt = 0, avail = 0;
        // 16 bytes is the fixed part of a directory, the least a root can have.
        if (!mapRva(rsrcRva, 16, &rootAt, &avail)) return fail(QStringLiteral("the resource directory is outside the file"));
        // The view runs to the end of the section's bytes in the file, not just for rsrcSize
        // bytes.
        if (!m_file.sub(rootAt, avail, &m_tree)) return fail(QStringLiteral("the resource directory is outside the file"));

        // Level 1: types; level 2: names or ids; level 3: languages (the first is taken).
        const Result<QList<Entry>> types = readDirectory(0);
        if (!types) return fail(types.error());
        // A hostile file may list a type twice; only the first counts.
        bool seenIcon = false, seenGroup = false, seenVersion = false;
        for (const Entry& type : *types) {
            // The three wanted types are known by number, so a type with a name, or one that leads
            // straight to data, is passed over.
            if (type.named || !type.isDirectory) continue;
            bool* seen = type.id == kRtIcon ? &seenIcon
                : type.id == kRtGroupIcon   ? &seenGroup
                : type.id == kRtVersion     ? &seenVersion
                                            : nullptr;
            if (!seen || *seen) continue;
            *seen = true;
            const Result<QList<Entry>> names = readDirectory(type.offset);
            if (!names) return fail(names.error());
            for (const Entry& name : *names) {
                // Resolved before the kind of entry is looked at, so one damaged entry among these
                // types fails the whole file, even an entry that would not be kept.
                const Result<Span> found = firstLanguageData(name);
                if (!found) return fail(found.error());
                const Span data = *found;
                if (type.id == kRtGroupIcon) {
                    out->groups.append({name.named, name.id, data});
                } else if (type.id == kRtIcon) {
                    // Groups refer to images by number, so an image resource with a name could not
                    // be reached and is left out.
                    if (!name.named) out->icons.emplace(name.id, data);
                } else if (!out->version) {
                    out->version = data;
                }
            }
        }
        return parsed;
    }

private:
    struct Entry {
        bool named = false; // the name text is never needed, only that there is one
        quint32 id = 0;
        bool isDirectory = false;
        // Counted from the tree's root: another directory if isDirectory is set, else a data
        // entry.
        quint32 offset = 0;
    };

    static Result<Parsed> fail(const QString& why) { return Result<Parsed>::failure(why); }

    // File offset of an RVA, and how many bytes of the section follow it there.
    // Sections are searched by address (sorted once), so a file with many
    // sections and many resources cannot make the lookups quadratic;
    // overlapping sections, which no linker writes, are not looked through.
    bool mapRva(quint32 rva, quint64 need, quint64* offset, quint64* avail) const
    {
        // Finds the first section that starts beyond rva; the one before it is the candidate. With
        // sections at 0x1000 and 0x2000, rva 0x2010 picks the second, 0x10 bytes in. An address
        // below the first section has no candidate.
        auto it = std::upper_bound(m_sections.begin(), m_sections.end(), rva,
                                   [](quint32 v, const Section& s) { return v < s.va; });
        if (it == m_sections.begin()) return false;
        const Section& s = *(it - 1);
        const quint64 into = quint64(rva) - s.va;
        // Only rawSize bytes of a section are stored, so an address past them has no place in the
        // file even if it is valid in memory.
        if (into >= s.rawSize) return false;
        quint64 at = 0;
        if (!addChecked(s.rawAt, into, &at) || at >= m_file.size()) return false;
        quint64 left = quint64(s.rawSize) - into;
        // A section may claim more than the file holds; the rest is cut to the file's end before
        // it is compared with need.
        if (left > m_file.size() - at) left = m_file.size() - at;
        if (left < need) return false;
        *offset = at;
        *avail = left;
        return true;
    }

    Result<QList<Entry>> readDirectory(quint32 at) const
    {
        const auto damaged = [] { return Result<QList<Entry>>::failure(QStringLiteral("the resource directory is damaged")); };
        QList<Entry> entries;
        QList<Entry>* out = &entries;
        quint16 named = 0, ids = 0;
        if (!m_tree.u16(quint64(at) + 12, &named) || !m_tree.u16(quint64(at) + 14, &ids)) return damaged();
        // Named and numbered entries lie in one run of 8-byte records. The sum is made in 64 bits
        // because two 16-bit counts can exceed 65535.
        const quint64 total = quint64(named) + ids;
        if (!m_tree.has(quint64(at) + 16, total * 8)) return damaged();
        for (quint64 i = 0; i < total; ++i) {
            quint32 nameField = 0, dataField = 0;
            const quint64 e = quint64(at) + 16 + i * 8;
            // The has() check above covers the full run, so these two results need no test.
            m_tree.u32(e, &nameField);
            m_tree.u32(e + 4, &dataField);
            Entry entry;
            if (nameField & 0x80000000u) {
                const quint64 s = nameField & 0x7fffffffu;
                quint16 length = 0;
                // The length counts 16-bit characters, hence the doubling. An empty name, or one
                // that runs out of the tree, marks the directory as damaged.
                if (!m_tree.u16(s, &length) || length == 0 || !m_tree.has(s + 2, quint64(length) * 2))
                    return damaged();
                entry.named = true;
            } else {
                entry.id = nameField & 0xffffu;
            }
            // The high bit tells a subdirectory from data; the other 31 bits are the offset in
            // both cases.
            entry.isDirectory = dataField & 0x80000000u;
            entry.offset = dataField & 0x7fffffffu;
            out->append(entry);
        }
        return entries;
    }

    // Only the first language entry is read, so a shared hostile directory
    // cannot make the walk quadratic.
    Result<Span> firstLanguageData(const Entry& name) const
    {
        const auto damaged = [] { return Result<Span>::failure(QStringLiteral("the resource directory is damaged")); };
        quint16 named = 0, ids = 0;
        quint32 dataField = 0;
        const quint64 dirAt = name.offset;
        // The first entry starts 16 bytes in and its second field 4 bytes later. That field must
        // point to data: a high bit would mean a fourth level, which is refused, as is an empty
        // directory.
        if (!name.isDirectory || !m_tree.u16(dirAt + 12, &named) || !m_tree.u16(dirAt + 14, &ids)
            || quint32(named) + ids == 0 || !m_tree.u32(dirAt + 16 + 4, &dataField) || (dataField & 0x80000000u))
            return damaged();
        quint32 rva = 0, size = 0;
        const quint64 e = dataField;
        if (!m_tree.u32(e, &rva) || !m_tree.u32(e + 4, &size)) return damaged();
        quint64 at = 0, avail = 0;
        // Unlike the offsets in the tree, this address is relative to the loaded image, so it goes
        // through the sections and may lie in a different one from the tree. Asking for size bytes
        // means a resource cut short fails.
        if (!mapRva(rva, size, &at, &avail)) return Result<Span>::failure(QStringLiteral("a resource lies outside the file"));
        return Span{at, size};
    }

    ByteView m_file;
    ByteView m_tree;
    QList<Section> m_sections;
};

// ---- NE ------------------------------------------------------------------

Result<Parsed> parseNe(ByteView file, quint32 neAt)
{
    // Walks the one flat resource table, where each type record is an 8-byte head followed by
    // 12-byte entries, up to a type id of 0. Groups keep table order, which becomes the icon
    // index.
    auto fail = [](const QString& why) { return Result<Parsed>::failure(why); };
    Parsed parsed;
    Parsed* out = &parsed;
    out->kind = IconFileKind::Ne;
    quint16 tableRel = 0, residentRel = 0;
    if (!file.u16(quint64(neAt) + 0x24, &tableRel) || !file.u16(quint64(neAt) + 0x26, &residentRel))
        return fail(QStringLiteral("the program header is truncated"));
    // Both offsets count from the NE header. The table ends where the resident names begin, so
    // equal offsets mean an empty table, and the file opens with no icons.
    if (tableRel == residentRel) return parsed; // no resource table
    const quint64 table = quint64(neAt) + tableRel;
    const QString damaged = QStringLiteral("the resource table is damaged");
    quint16 shift = 0;
    // Offsets and lengths are stored in units of 1 << shift. The limit of 24 keeps a shifted
    // 16-bit value far inside 64 bits.
    if (!file.u16(table, &shift) || shift > 24) return fail(damaged);
    bool seenGroups = false;
    // Each type record takes at least 8 bytes, so the walk ends at the file's end.
    for (quint64 at = table + 2;;) {
        quint16 typeId = 0, count = 0;
        if (!file.u16(at, &typeId)) return fail(damaged);
        if (typeId == 0) break;
        // Checking the whole run of entries here lets the loop below ignore the results of its
        // reads.
        if (!file.u16(at + 2, &count) || !file.has(at + 8, quint64(count) * 12)) return fail(damaged);
        // Only the first group record counts, while entries from several icon records are merged.
        const bool isGroup = typeId == 0x800e && !seenGroups;
        const bool isIcon = typeId == 0x8003;
        for (quint16 i = 0; i < count; ++i) {
            const quint64 r = at + 8 + quint64(i) * 12;
            quint16 offset = 0, length = 0, idField = 0;
            file.u16(r, &offset);
            file.u16(r + 2, &length);
            file.u16(r + 6, &idField);
            if (!isGroup && !isIcon) continue;
            // With shift 4 a stored offset of 0x20 is byte 0x200 and a length of 3 is 48 bytes, so
            // a span may include padding after the real data.
            const Span data{quint64(offset) << shift, quint64(length) << shift};
            if (!file.has(data.offset, data.size)) return fail(QStringLiteral("a resource lies outside the file"));
            Group g;
            // The high bit marks a number: 0x8007 is id 7. Removing it makes ids match those in
            // the group directories.
            if (idField & 0x8000) {
                g.id = idField & 0x7fff;
            } else {
                // A name: a length-prefixed string at that offset in the table.
                quint8 n = 0;
                const quint64 s = table + idField;
                if (!file.u8(s, &n) || n == 0 || !file.has(s + 1, n)) return fail(damaged);
                g.named = true;
            }
            g.data = data;
            // Named icon images are dropped as in the PE reader, since a group can only ask for a
            // number.
            if (isGroup) out->groups.append(g);
            else if (!g.named) out->icons.emplace(g.id, data);
        }
        // Set after the entries are read, so it shuts out later group records and not this one.
        if (typeId == 0x800e) seenGroups = true;
        at += 8 + quint64(count) * 12;
    }
    return parsed;
}

// ---- ICO -----------------------------------------------------------------

// An icon file (type 1) or a cursor file (type 2): both hold one directory
// of DIB or PNG images; a cursor's hot spot sits where an icon keeps its
// planes and depth, which the images do not need.
bool looksLikeIco(ByteView file)
{
    // Only the first six bytes are judged here. A file can pass and open with one icon, and
    // images() still reports a damaged directory or image.
    quint16 reserved = 1, type = 0, count = 0;
    return file.u16(0, &reserved) && file.u16(2, &type) && file.u16(4, &count) && reserved == 0
        && (type == 1 || type == 2) && count > 0;
}

} // namespace

// The file's bytes: in memory (openBytes) or mapped from the file (open), so
// that a program of several gigabytes costs only the pages its headers and
// icons lie in.
struct IconFile::Data {
    Data() = default;
    // The destructor unmaps the file, so a copy would unmap the same range twice.
    Data(const Data&) = delete;
    Data& operator=(const Data&) = delete;
    ~Data()
    {
        if (mapped) ::munmap(const_cast<uchar*>(mapped), size_t(mappedSize));
    }

    QByteArray bytes;
    // Null for openBytes and for an empty file; view() then falls back to bytes.
    const uchar* mapped = nullptr;
    quint64 mappedSize = 0;
    QString name;
    Parsed parsed;

    ByteView view() const
    {
        // The view is valid only while this Data lives: another open() or openBytes() on the same
        // IconFile ends it.
        return mapped ? ByteView(mapped, mappedSize)
                      : ByteView(reinterpret_cast<const uchar*>(bytes.constData()), quint64(bytes.size()));
    }
    template <class T = void>
    Result<T> failure(const QString& why) const
    {
        return Result<T>::failure(QStringLiteral("%1: %2").arg(name, why));
    }
    Result<> parse();
};

// An unopened IconFile still has a Data, so kind() gives None and count() gives 0 without a null
// test.
IconFile::IconFile() : d(std::make_unique<Data>()) {}
IconFile::~IconFile() = default;
// Leaves the source with a null d. It may be destroyed, assigned to or opened again, but the
// reading methods need a Data.
IconFile::IconFile(IconFile&&) noexcept = default;
IconFile& IconFile::operator=(IconFile&&) noexcept = default;

Result<> IconFile::open(const QString& windowsPath)
{
    // The previous file is let go before the new one is tried, so a failed open leaves no icons
    // from the old file.
    d = std::make_unique<Data>();
    d->name = windowsPath;
    const Result<QString> host = resolveHostPath(windowsPath);
    if (!host) return Result<>::failure(QStringLiteral("Cannot read \"%1\": %2").arg(windowsPath, host.error()));
    // Opened without waiting and looked at before anything is read: a pipe
    // or a device (a path in a settings file may name /dev/zero) is refused.
    const int fd = ::open(QFile::encodeName(*host).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return Result<>::failure(
            QStringLiteral("Cannot read \"%1\": %2").arg(windowsPath, QString::fromLocal8Bit(std::strerror(errno))));
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Result<>::failure(QStringLiteral("Cannot read \"%1\": not a file").arg(windowsPath));
    }
    // mmap refuses a length of 0, so an empty file stays unmapped and parse() reports that it is
    // no icon file.
    if (st.st_size > 0) {
        void* at = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (at == MAP_FAILED) {
            // Saved first because close() may change errno.
            const int err = errno;
            ::close(fd);
            return Result<>::failure(
                QStringLiteral("Cannot read \"%1\": %2").arg(windowsPath, QString::fromLocal8Bit(std::strerror(err))));
        }
        // From here Data owns the mapping, so a failing parse() needs no cleanup of its own.
        d->mapped = static_cast<const uchar*>(at);
        d->mappedSize = quint64(st.st_size);
    }
    ::close(fd); // the mapping stays valid without it
    return d->parse();
}

Result<> IconFile::openBytes(const QByteArray& bytes, const QString& name)
{
    d = std::make_unique<Data>();
    d->name = name;
    d->bytes = bytes;
    return d->parse();
}

Result<> IconFile::Data::parse()
{
    const ByteView file = view();
    // Starts as a success holding an empty Parsed: the ICO branch fills it in place, the program
    // branches replace it.
    Result<Parsed> found = Parsed();

    quint16 magic = 0;
    quint32 newAt = 0;
    quint16 newMagic = 0;
    if (file.u16(0, &magic) && magic == 0x5a4d) {
        // The old MS-DOS header keeps the offset of the newer header at 0x3c. A file too short to
        // hold that field or the signature it points to is reported as truncated.
        if (!file.u32(0x3c, &newAt) || !file.u16(newAt, &newMagic))
            return failure(QStringLiteral("the program header is truncated"));
        quint32 peMagic = 0;
        // NE has a two-byte signature and PE a four-byte one, so two bytes are read first and the
        // full four only for PE. "PE" without the two zero bytes ends in the unknown kind.
        if (newMagic == 0x4550 && file.u32(newAt, &peMagic) && peMagic == 0x00004550) {
            found = PeReader(file).parse(newAt);
        } else if (newMagic == 0x454e) {
            found = parseNe(file, newAt);
        } else {
            return failure(QStringLiteral("the program is of an unknown kind"));
        }
    } else if (looksLikeIco(file)) {
        found->kind = IconFileKind::Ico;
        // The single group spans the whole file because ICO entries hold offsets from the file's
        // start.
        found->groups.append({false, 0, {0, file.size()}});
    } else {
        return failure(QStringLiteral("not an icon file, program or library"));
    }
    if (!found) return failure(found.error());
    // Reached only on success, so after a failed parse kind() stays None and count() 0.
    parsed = std::move(*found);
    return Result<>::success();
}

IconFileKind IconFile::kind() const { return d->parsed.kind; }

int IconFile::count() const { return int(d->parsed.groups.size()); }

// Finds the group by position or id, reads its directory, then locates and decodes each image in
// directory order. A success has at least one image, which icon() and image() rely on; one bad
// image fails the whole icon.
Result<QList<IconImage>> IconFile::images(int index) const
{
    using Images = QList<IconImage>;
    Images all;
    Images* out = &all;
    const Parsed& p = d->parsed;
    const Group* group = nullptr;
    if (index >= 0 && index < p.groups.size()) {
        group = &p.groups[index];
    } else if (index < 0 && p.kind != IconFileKind::Ico) {
        // Negated in 64 bits, since the lowest int has no positive counterpart. Index -7 asks for
        // id 7, and named groups are skipped because their id is only the default 0.
        const qint64 id = -qint64(index);
        for (const Group& g : p.groups)
            if (!g.named && g.id == id) {
                group = &g;
                break;
            }
    }
    if (!group) return d->failure<Images>(QStringLiteral("there is no icon %1").arg(index));

    const ByteView file = d->view();
    ByteView dir;
    quint16 reserved = 1, type = 0, count = 0;
    const bool ico = p.kind == IconFileKind::Ico;
    // Type 2, a cursor directory, is accepted only from a file of its own; a group resource must
    // be type 1.
    if (!file.sub(group->data.offset, group->data.size, &dir) || !dir.u16(0, &reserved) || !dir.u16(2, &type)
        || !dir.u16(4, &count) || reserved != 0 || !(type == 1 || (ico && type == 2)) || count == 0)
        return d->failure<Images>(QStringLiteral("icon %1 is damaged").arg(index));
    // The entries differ in their last field: a 4-byte file offset in an ICO file, a 2-byte image
    // id in a resource group.
    const quint64 entrySize = ico ? 16 : 14;
    if (!dir.has(6, quint64(count) * entrySize)) return d->failure<Images>(QStringLiteral("icon %1 is truncated").arg(index));

    quint64 pixels = 0, imageBytes = 0;
    for (quint16 i = 0; i < count; ++i) {
        const quint64 e = 6 + quint64(i) * entrySize;
        Span span;
        if (ico) {
            quint32 size = 0, offset = 0;
            // Covered by the has() check above, like the other entry reads, so the result is not
            // tested.
            dir.u32(e + 8, &size);
            dir.u32(e + 12, &offset);
            span = {offset, size};
        } else {
            quint16 id = 0;
            dir.u16(e + 12, &id);
            // An id with no stored image fails the icon instead of leaving a gap in the list.
            const auto it = p.icons.find(id);
            if (it == p.icons.end()) return d->failure<Images>(QStringLiteral("icon %1 names a missing image").arg(index));
            span = it->second;
        }
        ByteView imageView;
        if (!file.sub(span.offset, span.size, &imageView))
            return d->failure<Images>(QStringLiteral("icon %1 is truncated").arg(index));
        // Counted for each entry, even when several name the same image, and checked before
        // decoding so that repeats cannot cause unlimited work.
        imageBytes += span.size;
        if (imageBytes > kMaxIconBytes) return d->failure<Images>(QStringLiteral("icon %1 holds too many images").arg(index));
        Result<IconImage> decoded = decodeIconImage(imageView);
        if (!decoded) return d->failure<Images>(QStringLiteral("icon %1: %2").arg(index).arg(decoded.error()));
        const IconImage& img = *decoded;
        // Many entries may name one large image; bound the memory an icon takes.
        pixels += quint64(img.image.width()) * quint64(img.image.height());
        if (pixels > kMaxIconPixels) return d->failure<Images>(QStringLiteral("icon %1 holds too many images").arg(index));
        // Moves the picture out of decoded, which img refers to, so img must not be read after
        // this.
        out->append(std::move(*decoded));
    }
    return all;
}

Result<QIcon> IconFile::icon(int index) const
{
    const Result<QList<IconImage>> r = images(index);
    if (!r) return Result<QIcon>::failure(r.error());
    const QList<IconImage>& all = *r;
    // The deepest image of each size.
    QHash<QPair<int, int>, const IconImage*> best;
    for (const IconImage& img : all) {
        const QPair<int, int> key(img.image.width(), img.image.height());
        const IconImage*& slot = best[key];
        // A new slot is null and takes the first image; after that only a greater depth wins, so
        // the earlier of two equals stays. Of 16 x 16 images at 4, 8 and 32 bits, the last is
        // kept.
        if (!slot || img.bitCount > slot->bitCount) slot = &img;
    }
    QIcon icon;
    // Walks the list and not the hash, whose order is not fixed, so pixmaps are added in directory
    // order.
    for (const IconImage& img : all)
        if (best.value(QPair<int, int>(img.image.width(), img.image.height())) == &img)
            icon.addPixmap(QPixmap::fromImage(img.image));
    return icon;
}

Result<QImage> IconFile::image(int index, QSize size) const
{
    const Result<QList<IconImage>> r = images(index);
    if (!r) return Result<QImage>::failure(r.error());
    const QList<IconImage>& all = *r;
    // An exact size first (deepest), else the smallest larger one, else the largest.
    const IconImage* pick = nullptr;
    // The product is taken in 64 bits; among equal areas the passes below prefer the deeper image.
    auto area = [](const IconImage* i) { return qint64(i->image.width()) * i->image.height(); };
    for (const IconImage& img : all)
        if (img.image.size() == size && (!pick || img.bitCount > pick->bitCount)) pick = &img;
    if (!pick) {
        // Both sides must reach the request. With images of 7 x 5, 16 x 16 and 20 x 20, a request
        // for 18 x 18 takes the last and shrinks it.
        for (const IconImage& img : all)
            if (img.image.width() >= size.width() && img.image.height() >= size.height()
                && (!pick || area(&img) < area(pick) || (area(&img) == area(pick) && img.bitCount > pick->bitCount)))
                pick = &img;
    }
    if (!pick) {
        // Nothing is large enough, so the largest area is scaled up. The list is never empty here,
        // so pick is set after this loop.
        for (const IconImage& img : all)
            if (!pick || area(&img) > area(pick) || (area(&img) == area(pick) && img.bitCount > pick->bitCount))
                pick = &img;
    }
    // The aspect ratio is given up so that the result has exactly the requested size: a 7 x 5
    // image is stretched to fill a square.
    return pick->image.size() == size ? pick->image
                                      : pick->image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

Result<VersionInfo> IconFile::versionInfo() const
{
    // Only the PE reader stores a version span, so NE and ICO files end here.
    if (!d->parsed.version) return d->failure<VersionInfo>(QStringLiteral("the file holds no version information"));
    ByteView res;
    if (!d->view().sub(d->parsed.version->offset, d->parsed.version->size, &res))
        return d->failure<VersionInfo>(QStringLiteral("the version information is truncated"));
    Result<VersionInfo> info = icons_detail::parseVersionResource(res);
    if (!info) return d->failure<VersionInfo>(info.error());
    return info;
}

// Returns 0 for each failure as well as for programs of other kinds, so callers cannot tell a
// missing file from a console program.
quint16 programWindowsVersion(const QString& windowsPath)
{
    const Result<QString> host = resolveHostPath(windowsPath);
    if (!host) return 0;
    QFile file(*host);
    // A pipe or device named by a setting is no program: only regular files are opened.
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly)) return 0;
    // Builds the value from two bytes, low byte first, whatever the machine's byte order. A short
    // read gives false and leaves *v alone.
    const auto u16At = [&file](qint64 at, quint16* v) {
        uchar b[2];
        if (at < 0 || !file.seek(at) || file.read(reinterpret_cast<char*>(b), 2) != 2) return false;
        *v = quint16(b[0] | (b[1] << 8));
        return true;
    };
    quint16 mz = 0, lo = 0, hi = 0, magic = 0;
    if (!u16At(0, &mz) || mz != 0x5a4d || !u16At(0x3c, &lo) || !u16At(0x3e, &hi)) return 0;
    // The 32-bit offset was read as two halves. Joined in 64 bits it stays positive even with the
    // top bit set.
    const qint64 newAt = qint64(lo) | (qint64(hi) << 16);
    if (!u16At(newAt, &magic)) return 0;
    if (magic == 0x454e) { // NE: the expected Windows version at 0x3e
        quint16 version = 0;
        if (!u16At(newAt + 0x3e, &version)) return 0;
        // A stated version of 0 is raised to 1, because 0 already means that this is no Windows
        // program.
        return std::max<quint16>(version, 1);
    }
    quint16 peHigh = 0;
    // The two bytes after "PE" must be zero to complete the signature.
    if (magic != 0x4550 || !u16At(newAt + 2, &peHigh) || peHigh != 0) return 0;
    // The optional header: subsystem version at 48 and 50, subsystem at 68,
    // at the same places for 32- and 64-bit programs.
    const qint64 optional = newAt + 24;
    quint16 major = 0, minor = 0, subsystem = 0;
    if (!u16At(optional + 48, &major) || !u16At(optional + 50, &minor) || !u16At(optional + 68, &subsystem))
        return 0;
    if (subsystem != 2) return 0; // only the GUI subsystem is a Windows program
    // The major version goes in the high byte and the minor in the low one, each cut to 8 bits:
    // 4.10 gives 0x040a and 6.1 gives 0x0601. A result of 0 becomes 1, as for NE.
    return std::max<quint16>(quint16(((major & 0xff) << 8) | (minor & 0xff)), 1);
}

} // namespace platform
