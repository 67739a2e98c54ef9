// Writes the icon fuzz target's seed corpus: small, valid PE (32 and 64 bit),
// NE and ICO files with icons of several depths, a PNG image and a version
// resource. From an empty corpus the fuzzer never gets past the headers.
//   platform_icons_seeds <folder>

#include <QDir>
#include <QFile>

#include <cstdio>

#include "platform/icons/resourcewriter.h"
#include "platform/icons/tests/fixtures.h"

namespace {

// The divisor is n - 1, so n must be at least 2. palette(2) gives the colours (0, 0, 255) and
// (255, 91, 0): the ends of the red and blue ramps, with green stepping by 91 modulo 256.
QList<QRgb> palette(int n)
{
    QList<QRgb> p;
    for (int i = 0; i < n; ++i) p.append(qRgb(i * 255 / (n - 1), (i * 91) % 256, 255 - i * 255 / (n - 1)));
    return p;
}

// True only when the file opened and write() took the full length. Truncate matters when a longer
// seed from an earlier run has the same name.
bool save(const QString& folder, const char* name, const QByteArray& bytes)
{
    QFile file(folder + QLatin1Char('/') + QLatin1String(name));
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: platform_icons_seeds <folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }

    const QImage small = iconfix::pattern(16, 16, palette(16));
    const QImage odd = iconfix::pattern(7, 5, palette(2));
    // The three numbers after each image must repeat the size and depth its bytes were made with.
    // The 7 x 5 image at 1 bit has rows that do not fill a byte, so row padding is covered too.
    const QList<iconfix::Image> images = {
        {iconfix::dib(odd, 1, palette(2)), 7, 5, 1},
        {iconfix::dib(small, 4, palette(16)), 16, 16, 4},
        {iconfix::dib(small, 8, palette(16)), 16, 16, 8},
        {iconfix::dib(small, 32, {}, false), 16, 16, 32},
        {iconfix::png(iconfix::pattern(20, 20, palette(16))), 20, 20, 32},
    };
    const QByteArray version = iconfix::versionResource(
        {1, 2, 3, 4}, {1, 2, 0, 0}, QStringLiteral("040904B0"),
        {{QStringLiteral("FileVersion"), QStringLiteral("1.2.3.4")}, {QStringLiteral("ProductName"), QStringLiteral("Seed")}});

    // Programs: every image as RT_ICON, two groups (one named), a version.
    QList<platform::PeResource> pe;
    QList<iconfix::NeResource> ne;
    QList<quint16> ids;
    // Ids run from 1 and follow the order of images, because the groups below name their images by
    // these ids. The same bytes go into both formats: type 3 in the PE list is 0x8003 in the NE
    // list.
    for (int i = 0; i < images.size(); ++i) {
        const quint16 id = quint16(i + 1);
        ids.append(id);
        pe.append({3, QString(), id, 0x409, images[i].data});
        ne.append({0x8003, id, {}, images[i].data});
    }
    const QByteArray all = iconfix::group(images, ids);
    // The image and its id must come from the same position: images[3], the 32-bit one, was stored
    // under id 4.
    const QByteArray one = iconfix::group({images[3]}, {ids[3]});
    pe.append({14, QStringLiteral("MAIN"), 0, 0x409, all});
    pe.append({14, QString(), 7, 0x409, one});
    pe.append({16, QString(), 1, 0x409, version});
    ne.append({0x800e, 0, "MAIN", all});
    ne.append({0x800e, 7, {}, one});

    // The chain stops at the first file that fails, so a failed run may leave some seeds written.
    const bool ok = save(folder, "library32.dll", platform::writePeResourceLibrary(pe, false))
        && save(folder, "library64.dll", platform::writePeResourceLibrary(pe, true))
        && save(folder, "library16.icl", iconfix::ne(ne))
        && save(folder, "icon.ico", iconfix::ico(images));
    if (!ok) {
        std::fprintf(stderr, "cannot write the seeds into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
