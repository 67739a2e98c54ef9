#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>

#include "platform/icons/iconfile.h"
#include "platform/icons/tests/fixtures.h"
#include "testsupport/sandbox.h"

namespace {

class PictureTest : public orvane::test::SandboxTest {
protected:
    void SetUp() override { sandbox.mapDrive(QLatin1Char('C'), sandbox.path(QStringLiteral("c"))); }
};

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
    sandbox.writeFile(QStringLiteral("c/Pics/two.ico"),
                      iconfix::ico({{iconfix::dib(small, 32), 16, 16, 32}, {iconfix::dib(large, 32), 32, 32, 32}}));
    sandbox.writeFile(QStringLiteral("c/Pics/notes.txt"), "not a picture at all");
    sandbox.writeFile(QStringLiteral("c/Pics/Folder/.keep"), {});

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
            EXPECT_FALSE(r.error().isEmpty());
            continue;
        }
        EXPECT_EQ(image.width(), row.width);
        EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32).pixel(1, 0), row.pixel);
    }
}

} // namespace
