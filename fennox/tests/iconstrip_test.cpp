/*
 * Tests Fennox's icon strip with icon libraries and PNG pictures made in code, each in one colour,
 * so that a single pixel tells which picture was loaded. The fixture puts a library and its code
 * map in the host's folder; a test may add files or change the global switches, and load() then
 * fills the strip. The strip keeps pictures under keys: a1 to a3 for the states, b0 and up for the
 * library's icons. GetIconKey turns a command code and a hotkey flag into one of them. Files and
 * switches have to be in place before load().
 */
#include "common/globals.h"
#include "common/mSettings.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "fennox/Module1.h"
#include "fennox/ctlIcons.h"
#include "platform/icons/resourcewriter.h"
#include "platform/ui/imagelist.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

namespace {

using orvane::test::SuiteSettingsTest;

// An icon library of count icons in one colour each, made by the platform's
// resource writer: a 32 and a 16 pixel image per icon.
QByteArray Library(int count, int hue)
{
    QList<platform::PeResource> resources;
    for (int n = 0; n < count; ++n) {
        QList<platform::GroupIconImage> images;
        for (int side : {32, 16}) {
            QImage image(side, side, QImage::Format_ARGB32);
            // Hues lie 40 degrees apart: Library(3, 0) gives 0, 40 and 80, so b2 has hue 80. The
            // remainder keeps the hue below 360; from the tenth icon on the colours repeat.
            image.fill(QColor::fromHsv((hue + n * 40) % 360, 255, 220));
            // Each image needs an id of its own, as the group directory refers to images by id:
            // icon 2 gets 1004 for 32 pixels and 1005 for 16.
            const quint16 id = quint16(1000 + n * 2 + (side == 16 ? 1 : 0));
            const QByteArray dib = platform::encodeDib32(image);
            resources.append({3, QString(), id, 0x409, dib});
            images.append({id, dib, side, side, 32});
        }
        // Group ids count from 1, while the strip's b keys count from 0: group 3 is b2.
        resources.append({14, QString(), quint16(n + 1), 0x409, platform::groupIconDirectory(images)});
    }
    return platform::writePeResourceLibrary(resources, false);
}

QByteArray Png(const QColor& colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Gives both sides of a comparison one pixel format, since QImage's equality also looks at the
// format.
QImage PictureOf(const platform::ui::ImageList* list, const QString& key)
{
    return list->picture(key).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Fennox's strip over a host in C:\TC\ holding a small icon library of
// three icons (wcmicons.dll, map: code 303 is icon 2).
class FennoxIconStrip : public SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        program.section = fennox::ProgramSectionName;
        CreateProfile(program.section);
        m_savedBack = BackgroundColor;
        BackgroundColor = 0xFFFFFF;
        fennox::UseDefaultIcons = 1;
        fennox::ShowInternalCommandIcon = 1;
        CommanderPath = QStringLiteral("C:\\TC\\");
        CurrentCommanderPath = QStringLiteral("C:\\TC");
        put(QStringLiteral("TC\\wcmicons.dll"), Library(3, 0));
        // 304 has no line here, so it has to fall back to a state icon. 501 is mapped for the
        // tests where this map must not be used.
        put(QStringLiteral("TC\\wcmicons.inc"), "[mappings]\r\n303=2\r\n501=0\r\n");
        put(QStringLiteral("Pics\\red.png"), Png(Qt::red));
        put(QStringLiteral("Pics\\blue.png"), Png(Qt::blue));
    }
    void TearDown() override
    {
        BackgroundColor = m_savedBack;
        SuiteSettingsTest::TearDown();
    }
    void load()
    {
        // ReadIcons goes first: the state icons take places 1 to 3 and the library's icons follow,
        // so b0 is at 4.
        strip.ReadIcons();
        strip.LoadWCMICONS();
    }

    fennox::ctlIcons strip;

private:
    int m_savedBack = 0;
};

TEST_F(FennoxIconStrip, StateIconsHostIconsAndKeys)
{
    load();
    const platform::ui::ImageList* list = strip.ImageList;
    ASSERT_EQ(list->count(), 6);
    for (const char* key : {"a1", "a2", "a3", "b0", "b1", "b2"})
        EXPECT_GT(list->indexOf(QString::fromLatin1(key)), 0) << key;
    EXPECT_EQ(list->key(4), QStringLiteral("b0")); // appended after the state icons
    // The host icon of a mapped code whatever the hotkey state; else by the state.
    EXPECT_EQ(strip.GetIconKey(QStringLiteral("303"), false), QStringLiteral("b2"));
    EXPECT_EQ(strip.GetIconKey(QStringLiteral("303"), true), QStringLiteral("b2"));
    EXPECT_EQ(strip.GetIconKey(QStringLiteral("304"), true), QStringLiteral("a2"));
    EXPECT_EQ(strip.GetIconKey(QStringLiteral("304"), false), QStringLiteral("a3"));
    // The library's own picture, drawn at 16 pixels on the background.
    EXPECT_EQ(QColor(PictureOf(list, QStringLiteral("b2")).pixel(8, 8)).rgb(), QColor::fromHsv(80, 255, 220).rgb());
}

TEST_F(FennoxIconStrip, WithoutCommandIconsEveryCodeShowsItsState)
{
    fennox::ShowInternalCommandIcon = 0;
    load();
    // Only the state icons: the library's icons are not added at all, so mapped codes fall back
    // too.
    EXPECT_EQ(strip.ImageList->count(), 3);
    EXPECT_EQ(strip.GetIconKey(QStringLiteral("303"), true), QStringLiteral("a2"));
    EXPECT_EQ(strip.GetIconKey(QStringLiteral("501"), false), QStringLiteral("a3"));
}

TEST_F(FennoxIconStrip, TheExtendedLibraryAndItsMapWin)
{
    put(QStringLiteral("TC\\wciconex.dll"), Library(5, 200));
    put(QStringLiteral("TC\\wciconex.inc"), "[mappings]\r\n303=4\r\n");
    load();
    // Three state icons and the five of wciconex.dll; with the three of wcmicons.dll as well there
    // would be 11.
    EXPECT_EQ(strip.ImageList->count(), 3 + 5);
    EXPECT_EQ(strip.GetIconKey(QStringLiteral("303"), false), QStringLiteral("b4"));
    // wcmicons.inc is not read.
    EXPECT_EQ(strip.GetIconKey(QStringLiteral("501"), false), QStringLiteral("a3"));
}

TEST_F(FennoxIconStrip, UserPicturesAndTheirFallbacks)
{
    putSettings("[Fennox]\r\nIcon1=C:\\Pics\\red.png\r\nIcon2=C:\\Pics\\missing.png\r\nIcon3=C:\\Pics\\blue.png\r\n");
    // Built-in pictures, although the files exist.
    load();
    const QImage builtIn1 = PictureOf(strip.Default16, QStringLiteral("a1"));
    EXPECT_EQ(PictureOf(strip.ImageList, QStringLiteral("a1")), builtIn1);

    // Only the switch changes between the two loads, so the difference in the pictures comes from
    // it.
    fennox::UseDefaultIcons = 0;
    load();
    EXPECT_EQ(QColor(PictureOf(strip.ImageList, QStringLiteral("a1")).pixel(8, 8)), QColor(Qt::red));
    EXPECT_EQ(QColor(PictureOf(strip.ImageList, QStringLiteral("a3")).pixel(8, 8)), QColor(Qt::blue));
    // A missing file: the built-in picture of that state.
    EXPECT_EQ(PictureOf(strip.ImageList, QStringLiteral("a2")), PictureOf(strip.Default16, QStringLiteral("a2")));
}

TEST_F(FennoxIconStrip, SavingLeavesNoKeyForAnUnsetPath)
{
    putSettings("[Fennox]\r\nIcon1=C:\\Pics\\red.png\r\nIcon3=C:\\Pics\\blue.png\r\n");
    load();
    strip.SetIconPath(2, QStringLiteral("C:\\Program\\mine.png"));
    // DataNotFoundString means no path here: saving removes the Icon3 key that the settings held
    // before.
    strip.SetIconPath(3, DataNotFoundString);
    strip.SaveIconPaths();
    EXPECT_EQ(stored(QStringLiteral("Fennox"), QStringLiteral("Icon1")), QStringLiteral("C:\\Pics\\red.png"));
    // Under the program folder: stored in the suite's form.
    EXPECT_EQ(stored(QStringLiteral("Fennox"), QStringLiteral("Icon2")), QStringLiteral("kelvaro:\\mine.png"));
    EXPECT_EQ(stored(QStringLiteral("Fennox"), QStringLiteral("Icon3")), kMarker);
}

} // namespace
