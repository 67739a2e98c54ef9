/*
 * Builds small icon files and resource blocks in memory as test input. A picture becomes image
 * bytes through dib or png; ico and group put a directory in front of such images or beside them,
 * locating them by file offset or by resource id, and ne packs groups and images into a 16-bit
 * library. versionResource nests versionBlock results from the inside out. The functions share no
 * state; ne and versionBlock write zeros for values not yet known and patch them later.
 */
#include "platform/icons/tests/fixtures.h"

#include "platform/icons/resourcewriter.h"

#include <QBuffer>
#include <QtEndian>

namespace iconfix {

using platform::padTo;
using platform::put16;
using platform::put32;
using platform::set16;

QImage pattern(int w, int h, const QList<QRgb>& colours)
{
    QImage img(w, h, QImage::Format_ARGB32);
    // With 16 colours, pixel (3, 2) takes colour 7. colours must not be empty, as its size is the
    // divisor, and any alpha in it is overruled.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, colours[(x + 2 * y) % colours.size()] | 0xff000000u);
    img.setPixel(0, 0, qRgba(0, 0, 0, 0));
    img.setPixel(w - 1, h - 1, qRgba(0, 0, 0, 0));
    return img;
}

QByteArray dib(const QImage& img, int bpp, const QList<QRgb>& palette, bool alpha)
{
    const int w = img.width(), h = img.height();
    // Rows are padded to whole 32-bit units: width 33 takes 20 bytes at 4 bits and 100 bytes at 24
    // bits.
    const int xorStride = (w * bpp + 31) / 32 * 4;
    const int andStride = (w + 31) / 32 * 4;
    QByteArray b;
    put32(b, 40);
    put32(b, quint32(w));
    put32(b, quint32(2 * h));
    put16(b, 1);
    put16(b, quint16(bpp));
    put32(b, 0);
    put32(b, quint32((xorStride + andStride) * h));
    put32(b, 0);
    put32(b, 0);
    // A palette shorter than the depth allows, such as 5 colours at 8 bits, is counted as it is,
    // so the pixel rows begin right after those entries.
    put32(b, bpp <= 8 ? quint32(palette.size()) : 0);
    put32(b, 0);
    for (QRgb c : palette) {
        b.append(char(qBlue(c)));
        b.append(char(qGreen(c)));
        b.append(char(qRed(c)));
        b.append('\0');
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(xorStride, '\0');
        for (int x = 0; x < w; ++x) {
            const QRgb c = img.pixel(x, y);
            const bool clear = qAlpha(c) == 0;
            if (bpp <= 8) {
                // A clear pixel has no palette colour of its own; it takes index 0 and the mask
                // bit written below hides it.
                const int index = clear ? 0 : int(palette.indexOf(c | 0xff000000u));
                Q_ASSERT(index >= 0);
                const int bit = x * bpp;
                // Fills a byte from its high bits down: at 4 bits x = 0 shifts by 4 and x = 1 by
                // 0, both in byte 0.
                row[bit / 8] = char(uchar(row[bit / 8]) | (index << (8 - bpp - bit % 8)));
            } else {
                const int at = x * (bpp / 8);
                // Left black: at 24 bits the mask alone carries transparency.
                if (clear && bpp == 24) continue;
                row[at] = char(qBlue(c));
                row[at + 1] = char(qGreen(c));
                row[at + 2] = char(qRed(c));
                if (bpp == 32) row[at + 3] = alpha ? char(qAlpha(c)) : '\0';
            }
        }
        b.append(row);
    }
    for (int y = h - 1; y >= 0; --y) {
        QByteArray row(andStride, '\0');
        for (int x = 0; x < w; ++x)
            if (qAlpha(img.pixel(x, y)) == 0) row[x / 8] = char(uchar(row[x / 8]) | (0x80 >> (x % 8)));
        b.append(row);
    }
    return b;
}

QByteArray png(const QImage& img)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return out;
}

// Writes the 12 bytes that both directory kinds have in common. ico adds a 4-byte file offset for
// 16 in all, group a 2-byte id for 14.
static void putEntryHead(QByteArray& b, const Image& img)
{
    b.append(char(img.width >= 256 ? 0 : img.width));
    b.append(char(img.height >= 256 ? 0 : img.height));
    b.append(char(img.bpp < 8 ? 1 << img.bpp : 0));
    b.append('\0');
    put16(b, 1);
    put16(b, quint16(img.bpp));
    put32(b, quint32(img.data.size()));
}

QByteArray ico(const QList<Image>& images)
{
    QByteArray b;
    put16(b, 0);
    put16(b, 1);
    put16(b, quint16(images.size()));
    // Image data follows the whole directory: with two images, the first of 100 bytes, the offsets
    // are 38 and 138.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (const Image& img : images) {
        putEntryHead(b, img);
        put32(b, offset);
        offset += quint32(img.data.size());
    }
    for (const Image& img : images) b.append(img.data);
    return b;
}

QByteArray group(const QList<Image>& images, const QList<quint16>& ids)
{
    QByteArray b;
    put16(b, 0);
    put16(b, 1);
    put16(b, quint16(images.size()));
    // ids needs at least as many entries as images.
    for (int i = 0; i < images.size(); ++i) {
        putEntryHead(b, images[i]);
        put16(b, ids[i]);
    }
    return b;
}

QByteArray ne(const QList<NeResource>& resources, int shift)
{
    // Types in first-seen order, resources of a type in the order given.
    QList<quint16> types;
    for (const NeResource& r : resources)
        if (!types.contains(r.type)) types.append(r.type);

    const int neAt = 0x40;
    const int tableRel = 0x40;
    QByteArray table;
    put16(table, quint16(shift));
    QList<qsizetype> offsetSlots; // where each resource's offset/length go, in resources order
    QList<int> order;
    QByteArray names;
    QList<qsizetype> nameSlots;
    QList<int> nameOwners;
    for (quint16 type : types) {
        int count = 0;
        for (const NeResource& r : resources) count += r.type == type;
        put16(table, type);
        put16(table, quint16(count));
        put32(table, 0);
        for (int i = 0; i < resources.size(); ++i) {
            const NeResource& r = resources[i];
            if (r.type != type) continue;
            order.append(i);
            offsetSlots.append(table.size());
            // Offset and length are unknown until the data is appended; the last loop patches them
            // through offsetSlots.
            put16(table, 0);
            put16(table, 0);
            put16(table, 0x30); // moveable, pure
            if (r.name.isEmpty()) {
                // The high bit marks a number. A named entry instead gets the offset of its name,
                // counted from the table's start, once the names are placed.
                put16(table, quint16(0x8000 | r.id));
            } else {
                nameSlots.append(table.size());
                nameOwners.append(i);
                put16(table, 0);
            }
            put16(table, 0);
            put16(table, 0);
        }
    }
    // A zero type ends the list of types, and the names follow it.
    put16(table, 0);
    for (int k = 0; k < nameSlots.size(); ++k) {
        set16(table, nameSlots[k], quint16(table.size()));
        const QByteArray& n = resources[nameOwners[k]].name;
        // The length is one byte, so a name can have at most 255 bytes.
        table.append(char(n.size()));
        table.append(n);
    }
    table.append('\0');

    QByteArray file(neAt, '\0');
    file[0] = 'M';
    file[1] = 'Z';
    qToLittleEndian<quint32>(neAt, file.data() + 0x3c);
    QByteArray header(tableRel, '\0');
    header[0] = 'N';
    header[1] = 'E';
    set16(header, 0x24, quint16(tableRel));
    set16(header, 0x26, quint16(tableRel + table.size()));
    file.append(header);
    const qsizetype tableAt = file.size();
    file.append(table);
    const int unit = 1 << shift;
    for (int k = 0; k < order.size(); ++k) {
        const NeResource& r = resources[order[k]];
        // Offsets and lengths are stored in units, so both ends are padded. With shift 4, 40 bytes
        // placed at 0x200 become offset 0x20 and length 3.
        padTo(file, unit);
        const qsizetype at = file.size();
        file.append(r.data);
        padTo(file, unit);
        set16(file, tableAt + offsetSlots[k], quint16(at >> shift));
        set16(file, tableAt + offsetSlots[k] + 2, quint16((file.size() - at) >> shift));
    }
    return file;
}

static QByteArray versionBlock(const QString& key, const QByteArray& value, bool text, quint16 valueLength,
                               const QList<QByteArray>& children)
{
    QByteArray b(6, '\0');
    for (QChar c : key) put16(b, c.unicode());
    put16(b, 0);
    padTo(b, 4);
    b.append(value);
    // Padding is counted from this block's start and still holds inside the parent, which places a
    // child on a multiple of 4. Padding after a child belongs to the parent and is not in the
    // child's length.
    for (const QByteArray& child : children) {
        padTo(b, 4);
        b.append(child);
    }
    set16(b, 0, quint16(b.size()));
    // The caller gives the value length because its unit varies: characters for text, bytes for
    // binary.
    set16(b, 2, valueLength);
    set16(b, 4, text ? 1 : 0);
    return b;
}

QByteArray versionResource(std::array<quint16, 4> fileVersion, std::array<quint16, 4> productVersion,
                           const QString& language, const QList<std::pair<QString, QString>>& strings)
{
    QByteArray fixed;
    put32(fixed, 0xFEEF04BDu);
    put32(fixed, 0x00010000u);
    // Two parts share a field, the first in the high half: 6 and 1 give 0x00060001.
    put32(fixed, quint32(fileVersion[0]) << 16 | fileVersion[1]);
    put32(fixed, quint32(fileVersion[2]) << 16 | fileVersion[3]);
    put32(fixed, quint32(productVersion[0]) << 16 | productVersion[1]);
    put32(fixed, quint32(productVersion[2]) << 16 | productVersion[3]);
    put32(fixed, 0x3f);
    put32(fixed, 0);
    put32(fixed, 0x40004); // NT, Windows 32-bit
    put32(fixed, 2);       // a library
    put32(fixed, 0);
    put32(fixed, 0);
    put32(fixed, 0);

    QList<QByteArray> strs;
    for (const auto& [name, value] : strings) {
        QByteArray v;
        for (QChar c : value) put16(v, c.unicode());
        put16(v, 0);
        strs.append(versionBlock(name, v, true, quint16(value.size() + 1), {}));
    }
    const QByteArray table = versionBlock(language, {}, true, 0, strs);
    const QByteArray stringInfo = versionBlock(QStringLiteral("StringFileInfo"), {}, true, 0, {table});
    QByteArray translation;
    // Fixed, whatever language is given for the string table.
    put32(translation, 0x04b00409);
    const QByteArray var = versionBlock(QStringLiteral("Translation"), translation, false, 4, {});
    const QByteArray varInfo = versionBlock(QStringLiteral("VarFileInfo"), {}, true, 0, {var});
    return versionBlock(QStringLiteral("VS_VERSION_INFO"), fixed, false, 52, {stringInfo, varInfo});
}

qsizetype peDataEnd(const QByteArray& pe)
{
    const quint32 peAt = qFromLittleEndian<quint32>(pe.constData() + 0x3c);
    const quint16 optionalSize = qFromLittleEndian<quint16>(pe.constData() + peAt + 4 + 16);
    // 4 bytes of signature and 20 of COFF header precede the optional header, whose stored size
    // differs between 32-bit and 64-bit files.
    const qsizetype section = peAt + 24 + optionalSize;
    const quint32 virtualSize = qFromLittleEndian<quint32>(pe.constData() + section + 8);
    const quint32 rawAt = qFromLittleEndian<quint32>(pe.constData() + section + 20);
    return qsizetype(rawAt) + virtualSize;
}

} // namespace iconfix
