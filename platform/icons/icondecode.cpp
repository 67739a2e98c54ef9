/*
 * Turns the stored bytes of one icon image into an ARGB32 picture. decodeIconImage looks at the
 * first eight bytes and passes the view to the PNG path or, for anything else, to the DIB path.
 * Both refuse sides above kMaxImageSide before any pixels are decoded. The DIB path works out the
 * whole layout and checks its end against the input once; its pixel loops then read through a raw
 * pointer and rely on that check. Failure texts name neither file nor icon, so the caller has to
 * add them.
 */
#include <QBuffer>
#include <QImageReader>

#include "platform/icons/internal.h"

namespace platform::icons_detail {

namespace {

// With its terminator the literal is nine bytes long, so comparisons must state the length 8 and
// not use sizeof.
const char kPngSignature[] = "\x89PNG\r\n\x1a\n";

Result<IconImage> decodePng(ByteView bytes)
{
    IconImage decoded;
    IconImage* out = &decoded;
    // fromRawData does not copy: the viewed bytes must stay alive until the reader below is done.
    QByteArray raw = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
    QBuffer buffer(&raw);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    // The size is asked for before read(), so an oversized picture is refused before its pixels
    // are decoded.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1)
        return Result<IconImage>::failure(QStringLiteral("a PNG image is damaged"));
    if (size.width() > kMaxImageSide || size.height() > kMaxImageSide)
        return Result<IconImage>::failure(QStringLiteral("a PNG image is larger than %1 pixels").arg(kMaxImageSide));
    QImage img;
    if (!reader.read(&img) || img.isNull())
        return Result<IconImage>::failure(QStringLiteral("a PNG image is damaged"));
    out->image = img.convertToFormat(QImage::Format_ARGB32);
    // Set to 32 whatever depth the PNG stores, so choices by depth rank it level with a 32-bit
    // DIB.
    out->bitCount = 32;
    out->png = true;
    return decoded;
}

Result<IconImage> decodeDib(ByteView bytes)
{
    IconImage decoded;
    IconImage* out = &decoded;
    quint32 headerSize = 0, compression = 0, colorsUsed = 0;
    qint32 width = 0, heightTwice = 0;
    quint16 bitCount = 0;
    // A header of at least 40 bytes covers the fields read here; a longer one is accepted, and the
    // colour table then starts after its stated size.
    if (!bytes.u32(0, &headerSize) || headerSize < 40 || !bytes.has(0, headerSize) || !bytes.i32(4, &width)
        || !bytes.i32(8, &heightTwice) || !bytes.u16(14, &bitCount) || !bytes.u32(16, &compression)
        || !bytes.u32(32, &colorsUsed))
        return Result<IconImage>::failure(QStringLiteral("an image header is damaged"));
    // The stored height counts the colour rows and the mask rows together: 32 means a picture 16
    // high. A negative height ends up below 1 and is refused by the next check.
    const qint32 height = heightTwice / 2;
    if (width < 1 || height < 1 || width > kMaxImageSide || height > kMaxImageSide)
        return Result<IconImage>::failure(QStringLiteral("an image has an invalid size"));
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return Result<IconImage>::failure(QStringLiteral("an image has an unsupported colour depth (%1 bits)").arg(bitCount));
    if (compression != 0)
        return Result<IconImage>::failure(QStringLiteral("an image is compressed in an unsupported way"));
    quint32 paletteCount = 0;
    if (bitCount <= 8) {
        // Zero colours used means a full table, 16 entries at 4 bits. A smaller count is accepted
        // and moves the pixels forward; 20 entries at 4 bits are refused.
        paletteCount = colorsUsed ? colorsUsed : (1u << bitCount);
        if (paletteCount > (1u << bitCount))
            return Result<IconImage>::failure(QStringLiteral("an image has an invalid colour table"));
    }
    // All sizes are small (side <= kMaxImageSide), so 64-bit sums cannot overflow.
    const quint64 xorStride = ((quint64(width) * bitCount + 31) / 32) * 4;
    const quint64 andStride = ((quint64(width) + 31) / 32) * 4;
    const quint64 paletteAt = headerSize;
    const quint64 xorAt = paletteAt + quint64(paletteCount) * 4;
    const quint64 andAt = xorAt + xorStride * quint64(height);
    const quint64 end = andAt + andStride * quint64(height);
    // This one check covers each read in the loops below. The mask must be present even if it goes
    // unused: a 16 x 16 image at 32 bits with a 40-byte header needs 40 + 1024 + 64 = 1128 bytes.
    if (end > bytes.size())
        return Result<IconImage>::failure(QStringLiteral("an image is truncated"));
    const uchar* p = bytes.data();

    QList<QRgb> palette(paletteCount);
    for (quint32 i = 0; i < paletteCount; ++i) {
        // Table entries are stored blue, green, red and an unused byte, hence the reversed
        // indexes.
        const uchar* e = p + paletteAt + quint64(i) * 4;
        palette[i] = qRgb(e[2], e[1], e[0]);
    }

    QImage img(width, height, QImage::Format_ARGB32);
    if (img.isNull())
        return Result<IconImage>::failure(QStringLiteral("not enough memory for an image"));
    bool anyAlpha = false;
    for (qint32 y = 0; y < height; ++y) {
        // Rows are stored bottom-up.
        const uchar* row = p + xorAt + xorStride * quint64(height - 1 - y);
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (qint32 x = 0; x < width; ++x) {
            QRgb c = qRgb(0, 0, 0);
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const quint64 bit = quint64(x) * bitCount;
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 gives bit 8: byte
                // 1 shifted by 4, its high half; x = 3 gives bit 12: the same byte shifted by 0.
                const quint32 index = (row[bit / 8] >> (8 - bitCount - bit % 8)) & ((1u << bitCount) - 1);
                if (index < paletteCount) c = palette[index]; // out-of-table indexes draw black
                break;
            }
            case 24: {
                const uchar* px = row + quint64(x) * 3;
                c = qRgb(px[2], px[1], px[0]);
                break;
            }
            case 32: {
                const uchar* px = row + quint64(x) * 4;
                c = qRgba(px[2], px[1], px[0], px[3]);
                // One pixel with nonzero alpha is enough to make the image count as having its own
                // alpha.
                anyAlpha = anyAlpha || px[3] != 0;
                break;
            }
            }
            line[x] = c;
        }
    }
    // The AND mask makes pixels transparent, unless a 32-bit image carries
    // its own alpha: then the mask is only there for old systems.
    const bool useMask = bitCount != 32 || !anyAlpha;
    if (useMask) {
        for (qint32 y = 0; y < height; ++y) {
            const uchar* row = p + andAt + andStride * quint64(height - 1 - y);
            QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (qint32 x = 0; x < width; ++x) {
                const bool transparent = (row[x / 8] >> (7 - x % 8)) & 1;
                // Unmasked pixels are forced opaque. Without this a 32-bit image whose alpha bytes
                // are all zero would be invisible.
                line[x] = transparent ? qRgba(0, 0, 0, 0) : (line[x] | 0xff000000u);
            }
        }
    }
    out->image = img;
    out->bitCount = bitCount;
    out->png = false;
    return decoded;
}

} // namespace

// The length is tested before memcmp, so input shorter than eight bytes goes to decodeDib and
// fails there as a damaged header. A PNG that fails to decode is not tried again as a DIB.
Result<IconImage> decodeIconImage(ByteView bytes)
{
    if (bytes.has(0, 8) && memcmp(bytes.data(), kPngSignature, 8) == 0) return decodePng(bytes);
    return decodeDib(bytes);
}

} // namespace platform::icons_detail
