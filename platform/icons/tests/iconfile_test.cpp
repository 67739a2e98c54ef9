/*
 * Checks reading of icons from .ico files, PE libraries and 16-bit libraries, and the refusal of
 * damaged ones. Most inputs are built in memory by iconfix and writePeResourceLibrary, then opened
 * through IconFile under an invented name; a test picks an icon by index and compares pixels or
 * the error text. Solid colours tell the icons apart, so one pixel shows which came back. Some
 * damage shows only when an image is asked for, so the damage tests call images after a successful
 * open. The on-disk tests write into a sandbox and go through Windows paths instead.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QtEndian>

#include <fstream>
#include <algorithm>

#include <unistd.h>

#include "platform/core/paths.h"
#include "platform/icons/iconfile.h"
#include "platform/icons/resourcewriter.h"
#include "platform/icons/tests/fixtures.h"
#include "testsupport/result.h"
#include "testsupport/sandbox.h"

using platform::IconFile;
using platform::IconFileKind;
using platform::IconImage;
using platform::PeResource;

namespace {

// n must be at least 2, since n - 1 is a divisor. Up to n = 256 red rises with i, so no two
// colours are equal and dib's palette lookup finds the index meant. For n = 2 the colours are (0,
// 0, 255) and (255, 37, 0).
QList<QRgb> greyRamp(int n)
{
    QList<QRgb> p;
    for (int i = 0; i < n; ++i) p.append(qRgb(i * 255 / (n - 1), (i * 37) % 256, 255 - i * 255 / (n - 1)));
    return p;
}

QImage solid(int size, QRgb colour)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(colour);
    return img;
}

// A single-image icon of one colour, as group + image resources.
void addSolidIcon(QList<PeResource>& res, const QString& name, quint16 groupId, quint16 imageId, QRgb colour)
{
    // The DIB is stored as type 3, and the type 14 group names it by imageId, which therefore must
    // differ between the icons of one library. When name is not empty the writer ignores groupId.
    const QByteArray data = iconfix::dib(solid(16, colour), 32);
    res.append({3, QString(), imageId, 0x409, data});
    res.append({14, name, groupId, 0x409, iconfix::group({{data, 16, 16, 32}}, {imageId})});
}

// A failure gives 0, which has alpha 0 and so never equals an opaque qRgb colour. The image needs
// a side of at least 9 pixels.
QRgb centre(const IconFile& file, int index)
{
    const platform::Result<QList<IconImage>> images = file.images(index);
    if (!images || images->isEmpty()) return 0;
    return images->first().image.pixel(8, 8);
}

// Groups named and numbered out of order; the library writer sorts them.
QByteArray numberedLibrary(bool pe64)
{
    // Image ids run from 1 to 4 while the numbered groups are 9 and 2, so mixing up the two kinds
    // of id shows. Sorted, the groups are ALPHA, ZETA, 2, 9.
    QList<PeResource> res;
    addSolidIcon(res, QStringLiteral("zeta"), 0, 1, qRgb(200, 0, 0));
    addSolidIcon(res, QString(), 9, 2, qRgb(0, 200, 0));
    addSolidIcon(res, QStringLiteral("ALPHA"), 0, 3, qRgb(0, 0, 200));
    addSolidIcon(res, QString(), 2, 4, qRgb(200, 200, 0));
    return platform::writePeResourceLibrary(res, pe64);
}

QByteArray numberedNe()
{
    const QByteArray a = iconfix::dib(solid(16, qRgb(200, 0, 0)), 32);
    const QByteArray b = iconfix::dib(solid(16, qRgb(0, 200, 0)), 32);
    const QByteArray c = iconfix::dib(solid(16, qRgb(0, 0, 200)), 32);
    return iconfix::ne({
        {0x8002, 1, {}, QByteArray(40, 'x')}, // a bitmap: not an icon
        {0x8003, 1, {}, a},
        {0x8003, 2, {}, b},
        {0x8003, 3, {}, c},
        {0x800e, 0, "FIRST", iconfix::group({{a, 16, 16, 32}}, {1})},
        {0x800e, 7, {}, iconfix::group({{b, 16, 16, 32}}, {2})},
        {0x800e, 3, {}, iconfix::group({{c, 16, 16, 32}}, {3})},
    });
}

QByteArray depthIco()
{
    // 40 header bytes, 64 of palette, 3 rows of 20 and 3 mask rows of 8 make 188 bytes, after 22
    // of directory. The damage tests patch fields at offsets in this layout.
    const QImage img = iconfix::pattern(33, 3, greyRamp(16));
    return iconfix::ico({{iconfix::dib(img, 4, greyRamp(16)), 33, 3, 4}});
}

} // namespace

// Each stored depth decodes to the same picture; width 33 makes every row
// and mask stride need padding.
TEST(IconDecode, EachBitDepthWithMasks)
{
    struct Case {
        int bpp;
        int colours; // palette size, 0 for direct colour
        bool alpha;
    };
    // The 32-bit case without alpha has its transparency in the mask alone, and the last case has
    // a colour table shorter than 8 bits allow.
    for (const Case c : {Case{1, 2, true}, Case{4, 16, true}, Case{8, 256, true}, Case{24, 0, true},
                         Case{32, 0, false}, Case{8, 5, true}}) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bpp, " << c.colours << " colours, alpha " << c.alpha);
        const QList<QRgb> palette = c.colours ? greyRamp(c.colours) : QList<QRgb>{};
        const QImage source = iconfix::pattern(33, 3, c.colours ? palette : greyRamp(40));
        IconFile file;
        ASSERT_TRUE(file.openBytes(iconfix::ico({{iconfix::dib(source, c.bpp, palette, c.alpha), 33, 3, c.bpp}}),
                                   QStringLiteral("depth.ico")));
        EXPECT_EQ(file.kind(), IconFileKind::Ico);
        ASSERT_EQ(file.count(), 1);
        QList<IconImage> images;
        ASSERT_TRUE(takeValue(file.images(0), &images));
        ASSERT_EQ(images.size(), 1);
        EXPECT_EQ(images[0].bitCount, c.bpp);
        EXPECT_FALSE(images[0].png);
        const QImage& got = images[0].image;
        ASSERT_EQ(got.size(), QSize(33, 3));
        // The comparison covers alpha. The two clear pixels have to read back as 0 although index
        // 0 of the palette is blue.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 33; ++x) ASSERT_EQ(got.pixel(x, y), source.pixel(x, y)) << x << "," << y;
    }
}

TEST(IconDecode, ThirtyTwoBitAlphaWinsOverMask)
{
    QImage source(4, 2, QImage::Format_ARGB32);
    // dib sets the mask bit where alpha is 0 and nowhere else, so a reader going by the mask would
    // return alpha 255 for these half transparent pixels. Getting 128 back shows that the alpha
    // channel was used.
    source.fill(qRgba(10, 20, 30, 128));
    source.setPixel(1, 0, qRgba(0, 0, 0, 0));
    source.setPixel(2, 1, qRgba(250, 0, 5, 255));
    IconFile file;
    ASSERT_TRUE(file.openBytes(iconfix::ico({{iconfix::dib(source, 32), 4, 2, 32}}), QStringLiteral("a.ico")));
    QList<IconImage> images;
    ASSERT_TRUE(takeValue(file.images(0), &images));
    EXPECT_EQ(images[0].image.pixel(0, 0), qRgba(10, 20, 30, 128));
    EXPECT_EQ(qAlpha(images[0].image.pixel(1, 0)), 0);
    EXPECT_EQ(images[0].image.pixel(2, 1), qRgba(250, 0, 5, 255));
}

TEST(IconDecode, PngImagesInIcoAndLibrary)
{
    QImage source(48, 48, QImage::Format_ARGB32);
    source.fill(qRgba(0, 0, 0, 0));
    for (int i = 0; i < 48; ++i) source.setPixel(i, i, qRgba(255, 128, 0, 200));
    const QByteArray pngData = iconfix::png(source);
    const QByteArray small = iconfix::dib(solid(16, qRgb(1, 2, 3)), 24);

    IconFile ico;
    ASSERT_TRUE(ico.openBytes(iconfix::ico({{small, 16, 16, 24}, {pngData, 48, 48, 32}}), QStringLiteral("p.ico")));
    QList<IconImage> images;
    ASSERT_TRUE(takeValue(ico.images(0), &images));
    ASSERT_EQ(images.size(), 2);
    EXPECT_TRUE(images[1].png);
    EXPECT_EQ(images[1].image, source.convertToFormat(QImage::Format_ARGB32));

    QList<PeResource> res{{3, QString(), 1, 0, small}, {3, QString(), 2, 0, pngData},
                          {14, QString(), 1, 0, iconfix::group({{small, 16, 16, 24}, {pngData, 48, 48, 32}}, {1, 2})}};
    IconFile pe;
    ASSERT_TRUE(pe.openBytes(platform::writePeResourceLibrary(res, false), QStringLiteral("p.dll")));
    ASSERT_TRUE(takeValue(pe.images(0), &images));
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(images[1].image.pixel(10, 10), qRgba(255, 128, 0, 200));
}

class IconNumbering : public testing::TestWithParam<bool> {};

// Named groups come first in name order, then ids ascending; a negative
// index asks for a resource id.
TEST_P(IconNumbering, NamedFirstThenIdsAndNegativeIds)
{
    IconFile file;
    ASSERT_TRUE(file.openBytes(numberedLibrary(GetParam()), QStringLiteral("n.dll")));
    EXPECT_EQ(file.kind(), GetParam() ? IconFileKind::Pe64 : IconFileKind::Pe32);
    ASSERT_EQ(file.count(), 4);
    EXPECT_EQ(centre(file, 0), qRgb(0, 0, 200));   // ALPHA
    EXPECT_EQ(centre(file, 1), qRgb(200, 0, 0));   // ZETA
    EXPECT_EQ(centre(file, 2), qRgb(200, 200, 0)); // id 2
    EXPECT_EQ(centre(file, 3), qRgb(0, 200, 0));   // id 9
    EXPECT_EQ(centre(file, -9), qRgb(0, 200, 0));
    EXPECT_EQ(centre(file, -2), qRgb(200, 200, 0));
    // 4 is one past the last index. -3 and -1 ask for groups 3 and 1, which do not exist, though
    // images with those ids do, so a search among the wrong resource type would succeed.
    for (int missing : {4, -3, -1}) {
        const auto r = file.images(missing);
        EXPECT_FALSE(r) << missing;
        EXPECT_TRUE(r.error().contains(QLatin1String("n.dll"))) << r.error().toStdString();
    }
}
INSTANTIATE_TEST_SUITE_P(Pe, IconNumbering, testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Pe64" : "Pe32"; });

TEST(IconNumberingNe, TableOrderAndIds)
{
    IconFile file;
    ASSERT_TRUE(file.openBytes(numberedNe(), QStringLiteral("old.icl")));
    EXPECT_EQ(file.kind(), IconFileKind::Ne);
    // The bitmap that opens the file is not counted. Unlike in a PE library the groups are not
    // sorted, so id 7 keeps its place before id 3.
    ASSERT_EQ(file.count(), 3);
    EXPECT_EQ(centre(file, 0), qRgb(200, 0, 0)); // named FIRST
    EXPECT_EQ(centre(file, 1), qRgb(0, 200, 0)); // id 7
    EXPECT_EQ(centre(file, 2), qRgb(0, 0, 200)); // id 3
    EXPECT_EQ(centre(file, -3), qRgb(0, 0, 200));
    EXPECT_EQ(centre(file, -7), qRgb(0, 200, 0));
    QList<IconImage> images;
    EXPECT_FALSE(takeValue(file.images(3), &images));
}

TEST(IconSizes, QIconAndBestImageForASize)
{
    // The two 16-pixel images differ in colour: red at 1 bit comes first in the file, blue at 32
    // bits second, so getting blue shows that depth decided and not order.
    const QImage deep16 = solid(16, qRgb(0, 0, 250));
    const QList<QRgb> pal = {qRgb(0, 0, 0), qRgb(250, 0, 0)};
    const QImage shallow16 = solid(16, qRgb(250, 0, 0));
    const QImage big = solid(32, qRgb(0, 250, 0));
    const QByteArray a = iconfix::dib(shallow16, 1, pal), b = iconfix::dib(deep16, 32), c = iconfix::dib(big, 32);
    IconFile file;
    ASSERT_TRUE(file.openBytes(iconfix::ico({{a, 16, 16, 1}, {b, 16, 16, 32}, {c, 32, 32, 32}}), QStringLiteral("s.ico")));

    QIcon icon;
    ASSERT_TRUE(takeValue(file.icon(0), &icon));
    EXPECT_EQ(icon.availableSizes(), (QList<QSize>{QSize(16, 16), QSize(32, 32)}));
    EXPECT_EQ(icon.pixmap(16, 16).toImage().pixel(3, 3), qRgb(0, 0, 250)); // the deeper 16-pixel image

    QImage img;
    ASSERT_TRUE(takeValue(file.image(0, QSize(16, 16)), &img));
    EXPECT_EQ(img.pixel(3, 3), qRgb(0, 0, 250));
    ASSERT_TRUE(takeValue(file.image(0, QSize(24, 24)), &img)); // the next larger, scaled down
    EXPECT_EQ(img.size(), QSize(24, 24));
    EXPECT_EQ(img.pixel(12, 12), qRgb(0, 250, 0));
    ASSERT_TRUE(takeValue(file.image(0, QSize(64, 64)), &img)); // the largest, scaled up
    EXPECT_EQ(img.size(), QSize(64, 64));
    EXPECT_EQ(img.pixel(12, 12), qRgb(0, 250, 0));
}

// Every prefix of each fixture that lacks some of its data gives an error
// naming the file; none is read past its end (the sanitizer build checks).
TEST(IconDamage, EveryTruncationGivesAnError)
{
    // peDataEnd drops the file padding of the PE fixtures, for a cut inside it loses nothing and
    // would give no error. ne stores lengths in padded units, so its file is used whole.
    QList<std::pair<const char*, QByteArray>> fixtures{
        {"ico", depthIco()},
        {"pe32", numberedLibrary(false).left(iconfix::peDataEnd(numberedLibrary(false)))},
        {"pe64", numberedLibrary(true).left(iconfix::peDataEnd(numberedLibrary(true)))},
        {"ne", numberedNe()},
    };
    for (const auto& [what, whole] : fixtures) {
        SCOPED_TRACE(what);
        IconFile full;
        ASSERT_TRUE(full.openBytes(whole, QStringLiteral("whole")));
        for (qsizetype cut = 0; cut < whole.size(); ++cut) {
            IconFile file;
            const QByteArray part = whole.left(cut);
            platform::Result<> r = file.openBytes(part, QStringLiteral("cut.dll"));
            // The bound is the count of the whole file: should a cut one open with fewer icons,
            // asking for the absent index gives the error. A failed open skips the loop.
            for (int i = 0; r && i < full.count(); ++i)
                if (const auto images = file.images(i); !images) r = platform::Result<>::failure(images.error());
            ASSERT_FALSE(r) << "cut at " << cut;
            ASSERT_TRUE(r.error().startsWith(QLatin1String("cut.dll: "))) << r.error().toStdString();
        }
    }
}

namespace {

// Works on a copy, so the fixture stays intact, and writes the lowest byte of v first. With bytes
// = 2 only the low half of v is written.
QByteArray patched(QByteArray b, qsizetype at, quint32 v, int bytes = 4)
{
    for (int i = 0; i < bytes; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
    return b;
}

} // namespace

TEST(IconDamage, HostileValuesGiveTheReason)
{
    const QByteArray pe = numberedLibrary(false);
    const quint32 peAt = 0x80;
    const qsizetype section = peAt + 24 + 224;
    const QByteArray ico = depthIco();
    const qsizetype dibAt = 6 + 16; // the image of the single-entry .ico
    const QByteArray ne = numberedNe();
    const qsizetype neTable = 0x80;

    // A resource directory whose first type points back at the root.
    QByteArray loop = pe;
    // The section's data starts at 0x200. After the root's 16-byte header comes the first entry,
    // whose second field gets the subdirectory bit and offset 0, the root itself.
    loop = patched(loop, 0x200 + 16 + 4, 0x80000000u);

    struct Case {
        const char* what;
        QByteArray bytes;
        const char* reason; // a part of the error text
    };
    // In the .ico, 6 leads to the entry, with the size at +8 and the offset at +12; the DIB has
    // depth at +14, compression at +16 and colours used at +32. In the 16-bit table, 2 + 8 + 12 +
    // 8 passes the shift, the bitmap's type and entry and the icon type's head, reaching the first
    // icon's offset. The height 0xfffffffa is -6, the stored 6 negated.
    const QList<Case> cases{
        {"garbage", QByteArray("this is no icon at all"), "not an icon file"},
        {"new header beyond the end", patched(pe, 0x3c, 0xfffffff0u), "truncated"},
        {"unknown optional header", patched(pe, peAt + 24, 0x999, 2), "unknown kind"},
        {"section data far away", patched(pe, section + 20, 0xfffff000u), "outside the file"},
        {"too many directory entries", patched(pe, 0x200 + 14, 0xffff, 2), "damaged"},
        {"directory loop", loop, "damaged"},
        {"ico image offset beyond the end", patched(ico, 6 + 12, 0x7fffffffu), "truncated"},
        {"ico image size too large", patched(ico, 6 + 8, 0x10000u), "truncated"},
        {"16-bit colour", patched(ico, dibAt + 14, 16, 2), "colour depth"},
        {"zero width", patched(ico, dibAt + 4, 0), "invalid size"},
        {"enormous width", patched(ico, dibAt + 4, 100000), "invalid size"},
        {"negative height", patched(ico, dibAt + 8, 0xfffffffau), "invalid size"},
        {"compressed", patched(ico, dibAt + 16, 1), "compressed"},
        {"palette larger than the depth allows", patched(ico, dibAt + 32, 17), "colour table"},
        {"short header", patched(ico, dibAt, 12), "header"},
        {"ne shift too large", patched(ne, neTable, 30, 2), "resource table"},
        {"ne resource beyond the end", patched(ne, neTable + 2 + 8 + 12 + 8, 0xffff, 2), "outside the file"},
        {"png body broken", [] {
             QByteArray png = iconfix::png(solid(8, qRgb(1, 2, 3)));
             // The first 40 bytes and the last 12 stay, so the signature and IHDR still mark it as
             // a PNG and the damage lies behind them.
             for (qsizetype i = 40; i < png.size() - 12; ++i) png[i] = char(0xa5);
             return iconfix::ico({{png, 8, 8, 32}});
         }(),
         "PNG"},
        {"png claims a huge size", [] {
             QByteArray png = iconfix::png(solid(8, qRgb(1, 2, 3)));
             // patched writes 00 00 40 00, which the big-endian field reads as 0x4000. The width
             // follows 8 bytes of signature and 8 of chunk length and type.
             png = patched(png, 16, 0x00400000u); // width 16384 (big-endian field)
             return iconfix::ico({{png, 8, 8, 32}});
         }(),
         "PNG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IconFile file;
        platform::Result<> r = file.openBytes(c.bytes, QStringLiteral("bad.dll"));
        for (int i = 0; r && i < file.count(); ++i)
            if (const auto images = file.images(i); !images) r = platform::Result<>::failure(images.error());
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().startsWith(QLatin1String("bad.dll: "))) << r.error().toStdString();
        EXPECT_TRUE(r.error().contains(QLatin1String(c.reason))) << r.error().toStdString();
    }
}

TEST(IconDamage, GroupNamingAMissingImage)
{
    const QByteArray data = iconfix::dib(solid(16, qRgb(1, 1, 1)), 32);
    // The group names image 5 while the only image has id 1. Opening succeeds; the error comes
    // with the image.
    QList<PeResource> res{{3, QString(), 1, 0, data}, {14, QString(), 1, 0, iconfix::group({{data, 16, 16, 32}}, {5})}};
    IconFile file;
    ASSERT_TRUE(file.openBytes(platform::writePeResourceLibrary(res, true), QStringLiteral("m.dll")));
    const auto r = file.images(0);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().contains(QLatin1String("missing image"))) << r.error().toStdString();
}

namespace {

// An .ico of count entries that all name the one image after the directory.
QByteArray entriesNamingOneImage(const QByteArray& image, int count)
{
    // A directory with one entry serves as the pattern: its 6-byte head gets the new count, and
    // its 16-byte entry is repeated with the offset moved behind the longer directory, 646 for 40
    // entries.
    const QByteArray one = iconfix::ico({{image, 0, 0, 32}});
    QByteArray bytes = one.left(6);
    bytes[4] = char(count & 0xff);
    bytes[5] = char(count >> 8);
    for (int i = 0; i < count; ++i) bytes.append(patched(one.mid(6, 16), 12, quint32(6 + 16 * count)));
    bytes.append(image);
    return bytes;
}

quint32 crc32(const QByteArray& b)
{
    quint32 c = 0xffffffffu;
    for (char ch : b) {
        c ^= uchar(ch);
        // 0 - (c & 1) is all ones for a set low bit and 0 otherwise, so the polynomial is applied
        // without a branch.
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A small PNG carrying a large private chunk (valid, so a reader goes
// through all of it).
QByteArray pngWithLargeChunk(int chunkBytes)
{
    const QByteArray png = iconfix::png(solid(2, qRgb(1, 2, 3)));
    QByteArray chunk(4, '\0');
    // The length counts the data alone, while the checksum covers type and data. The lower-case
    // first letter of the type marks a chunk that a reader may skip if it does not know it.
    qToBigEndian<quint32>(quint32(chunkBytes), chunk.data());
    const QByteArray body = QByteArray("prVt") + QByteArray(chunkBytes, 'a');
    QByteArray crc(4, '\0');
    qToBigEndian<quint32>(crc32(body), crc.data());
    chunk += body + crc;
    return png.left(33) + chunk + png.mid(33); // after the signature and IHDR
}

} // namespace

// Many directory entries naming one large image are refused rather than
// decoded into unbounded memory, or decoded again and again: a PNG costs
// time in its bytes, so a tiny picture with a large chunk counts too.
TEST(IconDamage, ImageCountIsBounded)
{
    struct Case {
        const char* what;
        QByteArray image;
        int entries;
    };
    // 40 images of 1024 x 1024 make 40 Mi pixels against kMaxIconPixels of 16 Mi. 12 PNGs of a
    // little over 8 MiB have just 48 pixels together but make about 96 MiB against kMaxIconBytes
    // of 64 MiB.
    const QList<Case> cases{
        {"large DIB", iconfix::dib(solid(1024, qRgb(9, 9, 9)), 24), 40},
        {"small PNG with a large chunk", pngWithLargeChunk(8 * 1024 * 1024), 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        IconFile file;
        // One entry first proves that the image decodes, so the number of entries is what the
        // second file is refused for.
        ASSERT_TRUE(file.openBytes(entriesNamingOneImage(c.image, 1), QStringLiteral("one.ico")));
        QList<IconImage> images;
        ASSERT_TRUE(takeValue(file.images(0), &images)); // the image itself is fine
        ASSERT_TRUE(file.openBytes(entriesNamingOneImage(c.image, c.entries), QStringLiteral("many.ico")));
        // A failure carries no partial list of images.
        EXPECT_FALSE(takeValue(file.images(0), &images));
        EXPECT_TRUE(images.isEmpty());
        const auto r = file.images(0);
        ASSERT_FALSE(r);
        EXPECT_TRUE(r.error().contains(QLatin1String("too many images"))) << r.error().toStdString();
    }
}

class IconFileOnDisk : public orvane::test::SandboxTest {};

TEST_F(IconFileOnDisk, OpensAWindowsPathIgnoringCase)
{
    sandbox.writeFile(QStringLiteral("Icons/Lib.DLL"), numberedLibrary(false));
    const QString root = QStringLiteral("Z:") + QString(sandbox.root()).replace(QLatin1Char('/'), QLatin1Char('\\'));
    IconFile file;
    const platform::Result<> opened = file.open(root + QStringLiteral("\\icons\\lib.dll"));
    ASSERT_TRUE(opened) << opened.error().toStdString();
    EXPECT_EQ(file.count(), 4);

    // The error has to repeat the path as the caller gave it, not the host path. After the failure
    // the count is 0, so the four icons opened before are gone.
    const QString missing = QStringLiteral("Z:") + QString(sandbox.path(QStringLiteral("none.icl"))).replace('/', '\\');
    const platform::Result<> r = file.open(missing);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().contains(missing)) << r.error().toStdString();
    EXPECT_EQ(file.count(), 0);
}

// A device never ends: reading it whole would take all memory.
TEST_F(IconFileOnDisk, RefusesWhatIsNotAFile)
{
    IconFile file;
    const platform::Result<> r = file.open(QStringLiteral("Z:\\dev\\zero"));
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().contains(QLatin1String("not a file"))) << r.error().toStdString();
    EXPECT_EQ(file.count(), 0);
}

// The shell's program type: Windows programs give the version they are
// marked for, console and MS-DOS programs and anything else 0.
TEST_F(IconFileOnDisk, ProgramTypeFromTheHeaders)
{
    const auto optionalAt = [](const QByteArray& pe) { return qFromLittleEndian<quint32>(pe.constData() + 0x3c) + 24; };
    // An empty resource list still gives full headers, marked GUI subsystem and version 4.0; the
    // console and MS-DOS samples are made from these by patching.
    QByteArray gui = platform::writePeResourceLibrary({}, false);
    QByteArray gui64 = platform::writePeResourceLibrary({}, true);
    platform::set16(gui64, optionalAt(gui64) + 48, 6);
    platform::set16(gui64, optionalAt(gui64) + 50, 1);
    QByteArray console = gui;
    platform::set16(console, optionalAt(console) + 68, 3);
    // A header of 64 bytes whose offset field points at 0x40, where code follows and no PE or NE
    // signature.
    QByteArray dos = gui.left(0x40);
    platform::set32(dos, 0x3c, 0x40);
    dos.append("\xb4\x4c\xcd\x21", 4);
    QByteArray neProgram = iconfix::ne({});
    const quint32 neAt = qFromLittleEndian<quint32>(neProgram.constData() + 0x3c);
    platform::set16(neProgram, neAt + 0x3e, 0x030a);
    struct Row {
        const char* name;
        QByteArray bytes;
        quint16 expected;
    };
    // The expected value has the major version in its high byte: 6 and 1 give 0x0601. cut.exe ends
    // at 0x90, inside the COFF header that runs from 0x84 to 0x98.
    const Row rows[] = {
        {"gui.exe", gui, 0x0400},
        {"gui64.exe", gui64, 0x0601},
        {"console.exe", console, 0},
        {"dos.com", dos, 0},
        {"win16.exe", neProgram, 0x030a},
        {"text.txt", "MZ but no more", 0},
        {"cut.exe", gui.left(0x90), 0},
    };
    const QString root = QStringLiteral("Z:") + QString(sandbox.root()).replace(QLatin1Char('/'), QLatin1Char('\\'));
    for (const Row& row : rows) {
        sandbox.writeFile(QString::fromLatin1(row.name), row.bytes);
        EXPECT_EQ(platform::programWindowsVersion(root + QLatin1Char('\\') + QString::fromLatin1(row.name)),
                  row.expected)
            << row.name;
    }
    EXPECT_EQ(platform::programWindowsVersion(root + QStringLiteral("\\missing.exe")), 0);
    EXPECT_EQ(platform::programWindowsVersion(QStringLiteral("Z:\\dev\\zero")), 0);
}

// Resident memory of this process in bytes, from /proc.
static quint64 residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    quint64 pages = 0, resident = 0;
    // The second number is the resident set, in pages. If the file cannot be opened, both stay 0.
    statm >> pages >> resident;
    return resident * quint64(::sysconf(_SC_PAGESIZE));
}

// A program of several gigabytes costs what its icon costs: the file is
// mapped, and only the pages of its headers and its icon are read.
TEST_F(IconFileOnDisk, AHugeFileCostsOnlyItsIcon)
{
    constexpr qint64 kSize = 3ll << 30;
    const struct {
        const char* name;
        QByteArray start;
        int count;
    } files[] = {
        {"huge.exe", numberedLibrary(false), 4},
        {"huge.ico", depthIco(), 1},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const QString host = sandbox.writeFile(QString::fromLatin1(f.name), f.start);
        // truncate extends the file to 3 GiB; the fixture stays at its start, and the rest reads
        // as zeros.
        ASSERT_EQ(::truncate(QFile::encodeName(host).constData(), kSize), 0); // sparse: no disk taken
        const quint64 before = residentBytes();
        IconFile file;
        const platform::Result<> opened = file.open(platform::toWindowsPath(host));
        ASSERT_TRUE(opened) << opened.error().toStdString();
        EXPECT_EQ(file.count(), f.count);
        QImage img;
        ASSERT_TRUE(takeValue(file.image(0, QSize(16, 16)), &img));
        EXPECT_FALSE(img.isNull());
        const quint64 after = residentBytes();
        // min keeps the unsigned difference at 0 when memory shrank. 64 MiB lies far below the 3
        // GiB that holding the whole file would take.
        EXPECT_LT(after - std::min(after, before), 64ull << 20) << "grew by " << (after - before);
    }
}

