#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>

#include <array>
#include <utility>

// The tests' own writer of small icon files, programs and libraries, written
// from the formats independently of the reader under test.
namespace iconfix {

// A w x h picture: colour (x + 2y) mod n from colours, opaque, except the
// first and the last pixel, which are fully transparent.
QImage pattern(int w, int h, const QList<QRgb>& colours);

// The picture as a DIB with its AND mask. bpp 1, 4 or 8 uses the palette
// (every opaque pixel must be one of its colours); 32 writes the alpha
// channel unless alpha is false (then alpha bytes are 0 and the mask rules).
QByteArray dib(const QImage& img, int bpp, const QList<QRgb>& palette = {}, bool alpha = true);
QByteArray png(const QImage& img);

struct Image {
    QByteArray data;
    int width = 0;
    int height = 0;
    int bpp = 32;
};
QByteArray ico(const QList<Image>& images);
// The RT_GROUP_ICON bytes naming images by id (ids[i] for images[i]).
QByteArray group(const QList<Image>& images, const QList<quint16>& ids);

// A 16-bit library. A resource with a non-empty name is named, else it has id.
struct NeResource {
    quint16 type = 0; // 0x8003 icon, 0x800e group icon, others are skipped
    quint16 id = 0;
    QByteArray name;
    QByteArray data;
};
QByteArray ne(const QList<NeResource>& resources, int shift = 4);

// A VS_VERSIONINFO resource with one string table.
QByteArray versionResource(std::array<quint16, 4> fileVersion, std::array<quint16, 4> productVersion,
                           const QString& language, const QList<std::pair<QString, QString>>& strings);

// Offset one past the meaningful bytes of a PE library written by the
// library's writer (the section's virtual size; the rest is padding).
qsizetype peDataEnd(const QByteArray& pe);

} // namespace iconfix
