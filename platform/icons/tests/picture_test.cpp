/*
 * Checks that pictures, icons and cursors load from files, that file types follow from the
 * extension, and that a library's icons can be drawn as a list of pictures. The file tests write
 * through host paths under the sandbox folder c and read back through Windows paths on drive C,
 * which the fixture maps to that folder. Expected sizes and pixels come from the same in-memory
 * patterns that were encoded into the files. The last test needs no drive, since it opens its
 * library straight from bytes.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>

#include "platform/icons/iconfile.h"
#include "platform/icons/resourcewriter.h"
#include "platform/icons/tests/fixtures.h"
#include "testsupport/result.h"
#include "testsupport/sandbox.h"

namespace {

class PictureTest : public orvane::test::SandboxTest {
protected:
    // Runs before each test body, so the C: paths used there already lead to the sandbox folder c.
    void SetUp() override { sandbox.mapDrive(QLatin1Char('C'), sandbox.path(QStringLiteral("c"))); }
};

// Encodes in memory. The format is named because a buffer has no file suffix to choose it from,
// and bytes is declared before the buffer that writes into it, so it outlives it.
QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST_F(PictureTest, PicturesIconsAndWhatIsNoPicture)
{
    const QImage small = iconfix::pattern(16, 16, {qRgb(255, 0, 0), qRgb(0, 0, 255)});
    const QImage large = iconfix::pattern(32, 32, {qRgb(0, 128, 0)});
    sandbox.writeFile(QStringLiteral("c/Pics/Red.png"), pngOf(small));
    // The 16 pixel image comes first and the 32 pixel one second; the row below expects width 32,
    // so taking simply the first image would fail.
    sandbox.writeFile(QStringLiteral("c/Pics/two.ico"),
                      iconfix::ico({{iconfix::dib(small, 32), 16, 16, 32}, {iconfix::dib(large, 32), 32, 32, 32}}));
    sandbox.writeFile(QStringLiteral("c/Pics/notes.txt"), "not a picture at all");
    // Writing a file inside it creates Folder, which gives the rows a path that exists but is a
    // directory.
    sandbox.writeFile(QStringLiteral("c/Pics/Folder/.keep"), {});

    // The first path differs in case from the file written, Red.png, so the lookup has to ignore
    // case. Width and pixel mean nothing where ok is false.
    struct Row {
        const char* path;
        bool ok;
        int width;
        QRgb pixel; // at 1,0
    } rows[] = {
        {"C:\\pics\\RED.PNG", true, 16, small.pixel(1, 0)},
        {"C:\\Pics\\two.ico", true, 32, large.pixel(1, 0)},
        {"C:\\Pics\\notes.txt", false, 0, 0},
        {"C:\\Pics\\missing.png", false, 0, 0},
        {"C:\\Pics\\Folder", false, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        QImage image;
        const platform::Result<> r = platform::loadPicture(QString::fromLatin1(row.path), &image);
        EXPECT_EQ(r.has_value(), row.ok) << r.error().toStdString();
        if (!row.ok) {
            // A refusal has to carry a message; the remaining checks apply only to a loaded image.
            EXPECT_FALSE(r.error().isEmpty());
            continue;
        }
        EXPECT_EQ(image.width(), row.width);
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32).pixel(1, 0), row.pixel);
    }
}

// A cursor file is an icon file with type 2 and hot spots in place of
// planes and depth; it reads as one.
TEST_F(PictureTest, CursorFilesReadAsIconFiles)
{
    const QImage image = iconfix::pattern(32, 32, {qRgb(0, 0, 200), qRgb(200, 200, 0)});
    QByteArray cursor = iconfix::ico({{iconfix::dib(image, 32), 32, 32, 32}});
    // The low byte of the type field, which follows two reserved bytes. The header is 6 bytes
    // long, so the first entry's planes are at 6 + 4 = 10 and its depth at 6 + 6 = 12.
    cursor[2] = 2;
    cursor[10] = 5; // hot spot x where an icon keeps its planes
    cursor[12] = 7; // hot spot y where an icon keeps its depth
    sandbox.writeFile(QStringLiteral("c/Pics/arrow.cur"), cursor);
    QByteArray strange = cursor;
    // Neither icon (1) nor cursor (2). All other bytes match the readable cursor, so only the type
    // can make the open fail.
    strange[2] = 3;
    sandbox.writeFile(QStringLiteral("c/Pics/strange.cur"), strange);

    platform::IconFile file;
    ASSERT_TRUE(file.open(QStringLiteral("C:\\Pics\\arrow.cur")));
    EXPECT_EQ(file.kind(), platform::IconFileKind::Ico);
    QImage read;
    ASSERT_TRUE(takeValue(file.image(0, QSize(32, 32)), &read));
    // The right colour shows that the 7 in the depth field was not taken for the image's bit
    // depth.
    EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32).pixel(1, 0), image.pixel(1, 0));
    QImage picture;
    EXPECT_TRUE(platform::loadPicture(QStringLiteral("C:\\Pics\\arrow.cur"), &picture));
    EXPECT_EQ(picture.width(), 32);
    EXPECT_FALSE(platform::IconFile().open(QStringLiteral("C:\\Pics\\strange.cur")));
}

// Types by extension alone: files of one extension share type and picture,
// whatever their case and whether they exist; a shortcut is a type of its own.
TEST_F(PictureTest, FileTypesByExtension)
{
    sandbox.writeFile(QStringLiteral("c/notes.txt"), "text");
    // The link leads to a text file, yet its type must come from its own extension and not from
    // the target's.
    QFile::link(sandbox.path(QStringLiteral("c/notes.txt")), sandbox.path(QStringLiteral("c/notes.lnk")));

    const platform::FileType text = platform::fileTypeByExtension(QStringLiteral("C:\\notes.txt"));
    EXPECT_FALSE(text.typeName.isEmpty());
    // The fixture maps no drive D and nothing writes this file, so the answer can rest only on the
    // extension, here in upper case.
    EXPECT_EQ(platform::fileTypeByExtension(QStringLiteral("D:\\missing\\READ.TXT")).typeName, text.typeName);
    const platform::FileType shortcut = platform::fileTypeByExtension(QStringLiteral("C:\\notes.lnk"));
    EXPECT_NE(shortcut.typeName, text.typeName);
    // An unknown extension is named by its own letters in upper case, followed by "File".
    EXPECT_EQ(platform::fileTypeByExtension(QStringLiteral("x.qqqzz")).typeName, QStringLiteral("QQQZZ File"));
    // The dot belongs to the folder dir.x, not to the file name, so there is no extension and the
    // name is plain "File".
    EXPECT_EQ(platform::fileTypeByExtension(QStringLiteral("C:\\dir.x\\Makefile")).typeName, QStringLiteral("File"));
    for (const char* name : {"a.txt", "b.qqqzz", "Makefile", "c.exe", "d.lnk"}) {
        const QIcon icon = platform::fileTypeByExtension(QString::fromLatin1(name)).icon;
        EXPECT_FALSE(icon.isNull()) << name;
        // An icon that is not null can still yield no pixmap, so it is rendered as well.
        EXPECT_FALSE(icon.pixmap(32, 32).toImage().isNull()) << name;
    }
}

} // namespace

namespace {

// The pictures the icon choosers list: drawn over the background, in order,
// ending at the first icon that cannot be read.
TEST(IconPictures, DrawnOverTheBackgroundUpToTheFirstBrokenIcon)
{
    const QImage red = iconfix::pattern(16, 16, {qRgb(255, 0, 0)});
    const QImage blue = iconfix::pattern(32, 32, {qRgb(0, 0, 255)});
    const QByteArray redDib = platform::encodeDib32(red);
    const QByteArray blueDib = platform::encodeDib32(blue);
    // Types 3 and 14 are the Windows icon image and icon group. A group finds its images by the
    // number that opens each entry: group 1 names image 1, while group 3 names image 9.
    QList<platform::PeResource> resources{
        {3, QString(), 1, 0x0409, redDib},
        {14, QString(), 1, 0x0409, platform::groupIconDirectory({{1, redDib, 16, 16, 32}})},
        {3, QString(), 2, 0x0409, blueDib},
        {14, QString(), 2, 0x0409, platform::groupIconDirectory({{2, blueDib, 32, 32, 32}})},
        // Names an image that is not there.
        {14, QString(), 3, 0x0409, platform::groupIconDirectory({{9, blueDib, 32, 32, 32}})},
        {3, QString(), 4, 0x0409, blueDib},
        {14, QString(), 4, 0x0409, platform::groupIconDirectory({{4, blueDib, 32, 32, 32}})}};
    platform::IconFile file;
    ASSERT_TRUE(file.openBytes(platform::writePeResourceLibrary(resources, false), QStringLiteral("four.dll")));
    // The group without its image still counts as an icon; it fails only when its picture is read.
    ASSERT_EQ(file.count(), 4);

    const QColor background(10, 20, 30);
    const QList<QImage> pictures = platform::iconPictures(file, QSize(32, 32), background);
    // Icons 1 and 2 are drawn, 3 ends the list, and 4 is left out although its image is present.
    ASSERT_EQ(pictures.size(), 2);
    for (const QImage& picture : pictures)
        EXPECT_EQ(picture.size(), QSize(32, 32));
    // The 16-pixel icon stretched; its transparent corner shows the background.
    EXPECT_EQ(pictures[0].pixelColor(0, 0), background);
    // A 16 pixel icon left unscaled at the top left would end at 15 and show the background here.
    EXPECT_EQ(pictures[0].pixelColor(16, 16), QColor(255, 0, 0));
    EXPECT_EQ(pictures[1].pixelColor(31, 31), background);
    EXPECT_EQ(pictures[1].pixelColor(5, 5), QColor(0, 0, 255));

    // A file that was never opened gives an empty list.
    EXPECT_TRUE(platform::iconPictures(platform::IconFile(), QSize(32, 32), background).isEmpty());
}

} // namespace
