/*
 * Builds, byte by byte, a PE library whose one section is a resource tree, along with the icon
 * directories and DIB bytes that can go into it as data. writePeResourceLibrary sorts and groups
 * its input, computes the size of the tables before writing them, then fills them through the set
 * helpers and appends the data. The section holds directories, data entries, names and data, in
 * that order. groupIconDirectory and encodeDib32 keep no state and depend only on their arguments.
 */
#include "platform/icons/resourcewriter.h"

#include <QtEndian>

#include <algorithm>
#include <map>
#include <tuple>

namespace platform {

void put16(QByteArray& b, quint16 v)
{
    b.append(char(v & 0xff));
    b.append(char(v >> 8));
}
void put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v & 0xffff));
    put16(b, quint16(v >> 16));
}
// The bytes must already be in the buffer: this overwrites them and never grows it, unlike put16.
void set16(QByteArray& b, qsizetype at, quint16 v) { qToLittleEndian<quint16>(v, b.data() + at); }
void set32(QByteArray& b, qsizetype at, quint32 v) { qToLittleEndian<quint32>(v, b.data() + at); }
void padTo(QByteArray& b, qsizetype alignment)
{
    while (b.size() % alignment) b.append('\0');
}

namespace {

// Rounds up by integer division: alignUp(0x201, 0x200) gives 0x400, and a multiple such as 0x200
// stays as it is.
quint32 alignUp(quint32 v, quint32 a) { return (v + a - 1) / a * a; }

// Names first (compared as Windows does, upper-cased), then ids.
bool keyLess(const PeResource* a, const PeResource* b)
{
    const bool an = !a->name.isEmpty(), bn = !b->name.isEmpty();
    if (an != bn) return an;
    if (an) return a->name.toUpper() < b->name.toUpper();
    return a->id < b->id;
}

} // namespace

QByteArray writePeResourceLibrary(const QList<PeResource>& resources, bool pe64)
{
    constexpr quint32 kRsrcRva = 0x1000;
    constexpr quint32 kFileAlign = 0x200;
    constexpr quint32 kSectionAlign = 0x1000;

    // type -> names -> languages, sorted as the loader expects.
    std::map<quint16, QList<const PeResource*>> byType;
    for (const PeResource& r : resources) byType[r.type].append(&r);
    for (auto& [type, list] : byType)
        std::stable_sort(list.begin(), list.end(), [](const PeResource* a, const PeResource* b) {
            // Language decides only within one key; entries equal in that too keep the caller's
            // order and are both written.
            if (keyLess(a, b)) return true;
            if (keyLess(b, a)) return false;
            return a->language < b->language;
        });

    // Sizes of the directory part: root, one table per type, one per name.
    struct NameGroup {
        QList<const PeResource*> languages;
    };
    std::map<quint16, QList<NameGroup>> tree;
    for (auto& [type, list] : byType) {
        QList<NameGroup>& names = tree[type];
        for (const PeResource* r : list) {
            // The list is sorted, so equal keys are neighbours and a key greater than the last
            // group's begins a new group.
            if (names.isEmpty() || keyLess(names.last().languages.first(), r)) names.append(NameGroup{});
            names.last().languages.append(r);
        }
    }
    // A table takes 16 bytes plus 8 per entry. One type with one unnamed resource in one language
    // needs 24 + 24 + 24 = 72 bytes, which puts its data entry at 72 and its data at 88.
    quint32 dirBytes = 16 + 8 * quint32(tree.size());
    for (auto& [type, names] : tree) {
        dirBytes += 16 + 8 * quint32(names.size());
        for (const NameGroup& n : names) dirBytes += 16 + 8 * quint32(n.languages.size());
    }
    const quint32 dataEntriesAt = dirBytes;
    const quint32 stringsAt = dataEntriesAt + 16 * quint32(resources.size());

    QByteArray strings;
    std::map<const PeResource*, quint32> stringOffset;
    for (auto& [type, names] : tree)
        for (const NameGroup& n : names) {
            const PeResource* r = n.languages.first();
            if (r->name.isEmpty()) continue;
            const QString upper = r->name.toUpper();
            // The languages of a group share one stored name; the 16-bit count before it is in
            // UTF-16 units, and no terminator follows.
            for (const PeResource* l : n.languages) stringOffset[l] = stringsAt + quint32(strings.size());
            put16(strings, quint16(upper.size()));
            for (QChar c : upper) put16(strings, c.unicode());
            padTo(strings, 4);
        }
    const quint32 blobsAt = alignUp(stringsAt + quint32(strings.size()), 8);

    QByteArray rsrc(blobsAt, '\0');
    rsrc.replace(stringsAt, strings.size(), strings);
    QByteArray blobs;
    // nextDir advances by the same table sizes that were summed into dirBytes, so the last table
    // ends where the data entries begin. A change to one computation needs the same change in the
    // other.
    quint32 nextDir = 0, nextData = dataEntriesAt;
    auto writeDirHeader = [&](quint32 at, quint16 named, quint16 ids) {
        set16(rsrc, at + 12, named);
        set16(rsrc, at + 14, ids);
    };
    auto countNamed = [](const auto& list, auto isNamed) {
        return quint16(std::count_if(list.begin(), list.end(), isNamed));
    };

    const quint32 root = nextDir;
    nextDir += 16 + 8 * quint32(tree.size());
    writeDirHeader(root, 0, quint16(tree.size()));
    quint32 typeSlot = root + 16;
    for (auto& [type, names] : tree) {
        const quint32 typeDir = nextDir;
        nextDir += 16 + 8 * quint32(names.size());
        set32(rsrc, typeSlot, type);
        // The high bit says that the offset leads to another table; language entries leave it
        // clear because theirs lead to data entries. Both offsets count from the start of the
        // section.
        set32(rsrc, typeSlot + 4, 0x80000000u | typeDir);
        typeSlot += 8;
        const quint16 named = countNamed(names, [](const NameGroup& n) { return !n.languages.first()->name.isEmpty(); });
        writeDirHeader(typeDir, named, quint16(names.size() - named));
        quint32 nameSlot = typeDir + 16;
        for (const NameGroup& n : names) {
            const PeResource* first = n.languages.first();
            const quint32 langDir = nextDir;
            nextDir += 16 + 8 * quint32(n.languages.size());
            set32(rsrc, nameSlot, first->name.isEmpty() ? first->id : (0x80000000u | stringOffset[first]));
            set32(rsrc, nameSlot + 4, 0x80000000u | langDir);
            nameSlot += 8;
            writeDirHeader(langDir, 0, quint16(n.languages.size()));
            quint32 langSlot = langDir + 16;
            for (const PeResource* r : n.languages) {
                set32(rsrc, langSlot, r->language);
                set32(rsrc, langSlot + 4, nextData);
                langSlot += 8;
                // Padding comes before the address is taken; with blobsAt a multiple of 8, this
                // keeps the blobs aligned. Data entries hold addresses relative to the image, not
                // to the section, hence kRsrcRva.
                padTo(blobs, 8);
                set32(rsrc, nextData, kRsrcRva + blobsAt + quint32(blobs.size()));
                set32(rsrc, nextData + 4, quint32(r->data.size()));
                nextData += 16;
                blobs.append(r->data);
            }
        }
    }
    rsrc.append(blobs);
    // Taken before padding: this exact size becomes the section's virtual size, while the padded
    // one is its raw size.
    const quint32 rsrcSize = quint32(rsrc.size());
    padTo(rsrc, kFileAlign);

    // Headers: DOS stub header, PE signature, COFF header, optional header, one section.
    QByteArray h(kFileAlign, '\0');
    h[0] = 'M';
    h[1] = 'Z';
    const quint32 peAt = 0x80;
    set32(h, 0x3c, peAt);
    set32(h, peAt, 0x00004550);
    const quint32 coff = peAt + 4;
    // Fixed fields of 112 or 96 bytes plus 16 data directories of 8 bytes.
    const quint16 optionalSize = pe64 ? 240 : 224;
    set16(h, coff, pe64 ? 0x8664 : 0x14c);
    set16(h, coff + 2, 1);
    set16(h, coff + 16, optionalSize);
    set16(h, coff + 18, pe64 ? 0x2022 : 0x2102); // DLL, executable image (32-bit machine / large address aware)
    const quint32 opt = coff + 20;
    set16(h, opt, pe64 ? 0x20b : 0x10b);
    set32(h, opt + 8, alignUp(rsrcSize, kFileAlign)); // initialised data
    set32(h, opt + 20, kRsrcRva);                      // base of code
    if (pe64) {
        set32(h, opt + 24, 0x80000000u); // image base (64-bit field, low half)
        set32(h, opt + 28, 0x1);
    } else {
        set32(h, opt + 24, kRsrcRva); // base of data
        set32(h, opt + 28, 0x10000000u);
    }
    set32(h, opt + 32, kSectionAlign);
    set32(h, opt + 36, kFileAlign);
    set16(h, opt + 40, 4); // OS version
    set16(h, opt + 48, 4); // subsystem version
    set32(h, opt + 56, kRsrcRva + alignUp(rsrcSize, kSectionAlign)); // size of image
    set32(h, opt + 60, kFileAlign);                                   // size of headers
    set16(h, opt + 68, 2);                                            // GUI subsystem
    const quint32 dirCountAt = pe64 ? opt + 108 : opt + 92;
    if (pe64) {
        // These stack and heap sizes are 64-bit fields here, so they lie 8 bytes apart and their
        // high halves stay zero; the 32-bit form has them 4 apart.
        set32(h, opt + 72, 0x100000);
        set32(h, opt + 80, 0x1000);
        set32(h, opt + 88, 0x100000);
        set32(h, opt + 96, 0x1000);
    } else {
        set32(h, opt + 72, 0x100000);
        set32(h, opt + 76, 0x1000);
        set32(h, opt + 80, 0x100000);
        set32(h, opt + 84, 0x1000);
    }
    set32(h, dirCountAt, 16);
    // Entry 2 of the data directories is the resource table.
    set32(h, dirCountAt + 4 + 2 * 8, kRsrcRva);
    set32(h, dirCountAt + 4 + 2 * 8 + 4, rsrcSize);
    // At most 0x80 + 24 + 240 = 0x188, so the 40-byte section header ends by 0x1b0, inside the
    // 0x200 header bytes.
    const quint32 section = opt + optionalSize;
    h.replace(section, 6, ".rsrc\0", 6);
    set32(h, section + 8, rsrcSize);
    set32(h, section + 12, kRsrcRva);
    set32(h, section + 16, quint32(rsrc.size()));
    set32(h, section + 20, kFileAlign);
    set32(h, section + 36, 0x40000040u); // initialised data, readable
    return h + rsrc;
}

QByteArray groupIconDirectory(const QList<GroupIconImage>& images)
{
    QByteArray b;
    put16(b, 0);
    put16(b, 1);
    put16(b, quint16(images.size()));
    for (const GroupIconImage& img : images) {
        // 256 does not fit in a byte and is stored as 0.
        b.append(char(img.width >= 256 ? 0 : img.width));
        b.append(char(img.height >= 256 ? 0 : img.height));
        b.append(char(img.bitCount < 8 ? (1 << img.bitCount) : 0));
        b.append('\0');
        put16(b, 1);
        put16(b, quint16(img.bitCount));
        put32(b, quint32(img.data.size()));
        put16(b, img.id);
    }
    return b;
}

QByteArray encodeDib32(const QImage& source)
{
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    // Mask rows are padded to 32 bits: width 33 takes 8 bytes.
    const int andStride = (w + 31) / 32 * 4;
    QByteArray b;
    put32(b, 40);
    put32(b, quint32(w));
    // The height counts colour rows and mask rows together; both are stored from the bottom up.
    put32(b, quint32(h * 2));
    put16(b, 1);
    put16(b, 32);
    put32(b, 0);
    put32(b, quint32(w * h * 4 + andStride * h));
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0);
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            b.append(char(qBlue(line[x])));
            b.append(char(qGreen(line[x])));
            b.append(char(qRed(line[x])));
            b.append(char(qAlpha(line[x])));
        }
    }
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        QByteArray row(andStride, '\0');
        for (int x = 0; x < w; ++x)
            if (qAlpha(line[x]) == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        b.append(row);
    }
    return b;
}

} // namespace platform
