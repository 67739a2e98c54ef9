/*
 * Tests ctlIcons, which builds an image list of nine icons, a1 to a9, and appends the host
 * library's command icons as b0, b1 and so on. ReadIcons makes the list and LoadWCMICONS extends
 * it, so they are called in that order before GetIconKey turns a command number into a key. The
 * helpers build libraries and pictures in solid colours, so that one pixel tells which icon and
 * which size was taken. The fixture's settings object is shared with the code under test, and a
 * changed field takes effect at the next ReadIcons.
 */
#include "common/MainWindowServices.h"
#include "common/ctlIcons.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "common/tests/TestDoubles.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"
#include "platform/icons/resourcewriter.h"
#include "platform/ui/imagelist.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

using orvane::test::SuiteSettingsTest;
using orvane::test::TestIconSettings;

// Icon n of a test library: small icons in one colour, large in another.
QColor SmallColour(int n)
{
    // Since 37 and 360 have no common factor, the hue repeats only after 360 icons, well beyond
    // the 40 used here. Icon 7 gets hue 259.
    return QColor::fromHsv((n * 37) % 360, 255, 200);
}
// Half a turn away from the small icon's hue, with other saturation and brightness: icon 7 gets
// (259 + 180) % 360 = 79. A wrong size is thus seen as a wrong colour.
QColor LargeColour(int n)
{
    return QColor::fromHsv((n * 37 + 180) % 360, 200, 255);
}

// An icon library of count icons, each with a 32 and a 16 pixel image.
QByteArray Library(int count)
{
    // Every icon yields three resources: two images of type 3 and one directory of type 14 that
    // refers to them by id.
    QList<platform::PeResource> resources;
    for (int n = 0; n < count; ++n) {
        QList<platform::GroupIconImage> images;
        for (int side : {32, 16}) {
            QImage image(side, side, QImage::Format_ARGB32);
            image.fill(side == 32 ? LargeColour(n) : SmallColour(n));
            // Two ids for each icon, so none collide: icon 7 has 1014 for 32 pixels and 1015 for
            // 16. The directory entry must carry the same id as its image.
            const quint16 id = quint16(1000 + n * 2 + (side == 16 ? 1 : 0));
            const QByteArray dib = platform::encodeDib32(image);
            resources.append({3, QString(), id, 0x409, dib});
            images.append({id, dib, side, side, 32});
        }
        // Directory ids begin at 1 while the b keys begin at 0, so the icon behind b7 has the
        // directory id 8.
        resources.append({14, QString(), quint16(n + 1), 0x409, platform::groupIconDirectory(images)});
    }
    return platform::writePeResourceLibrary(resources, false);
}

// At 24 pixels the picture fits neither list size, so it has to be scaled to 16 before it can be
// shown there.
QByteArray Png(const QColor& colour)
{
    QImage image(24, 24, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into bytes, which therefore holds the finished file when save
    // returns.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One pixel is enough because the test pictures are filled with a single colour; the middle keeps
// clear of edges changed by scaling.
QRgb Centre(const platform::ui::ImageList& list, const QString& key)
{
    const QImage image = list.picture(key).toImage();
    return image.pixel(image.width() / 2, image.height() / 2);
}

class IconStripTest : public SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        // A global that outlives the test; TearDown restores it.
        m_savedBack = BackgroundColor;
        BackgroundColor = 0xFFFFFF;
        // Hands over a pointer to the member, so tests change size or useDefault in place without
        // registering it again.
        program.iconStrip = &settings;
        CommanderPath = QStringLiteral("C:\\Host\\");
        CurrentCommanderPath = QStringLiteral("C:\\Host");
        put(QStringLiteral("Pics\\red.png"), Png(Qt::red));
        // Named like a picture but holding plain text, to tell an unreadable file from a missing
        // one.
        put(QStringLiteral("Pics\\notes.png"), "no picture in here");
    }
    void TearDown() override
    {
        BackgroundColor = m_savedBack;
        SuiteSettingsTest::TearDown();
    }
    // Lists the keys in image order, counting from 1, so a comparison checks order as well as
    // content.
    static QStringList keys(const platform::ui::ImageList& list)
    {
        QStringList out;
        for (int i = 1; i <= list.count(); ++i)
            out << list.key(i);
        return out;
    }

    TestIconSettings settings;
    ctlIcons icons;

private:
    int m_savedBack = 0;
};

// A missing file or an absent path falls back to the built-in icon, but a file that exists and is
// no picture leaves a gap at a3. With useDefault at 1 the stored path has no effect on the icon.
// Size 16 takes the small set and 17 already the 32 pixel one.
TEST_F(IconStripTest, TreeIconsBuiltInOrChosen)
{
    const QStringList all = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"};
    struct Row {
        const char* name;
        int useDefault, size;
        const char* icon3; // stored Icon3; null: absent
        int side;
        QStringList keys;
        bool redA3;
    } rows[] = {
        {"built in, 16", 1, 16, "C:\\Pics\\red.png", 16, all, false},
        {"built in, 17 takes the large set", 1, 17, "C:\\Pics\\red.png", 32, all, false},
        {"chosen picture", 0, 16, "C:\\Pics\\red.png", 16, all, true},
        {"missing picture gives the built-in one", 0, 16, "C:\\Pics\\gone.png", 16, all, false},
        {"no stored path gives the built-in one", 0, 32, nullptr, 32, all, false},
        {"not a picture leaves a3 missing", 0, 16, "C:\\Pics\\notes.png", 16,
         {"a1", "a2", "a4", "a5", "a6", "a7", "a8", "a9"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putSettings(row.icon3 ? "[Drusk]\r\nIcon3=" + QByteArray(row.icon3) + "\r\n" : QByteArray("[Drusk]\r\n"));
        settings.useDefault = row.useDefault;
        settings.size = row.size;
        icons.ReadIcons();
        ASSERT_NE(icons.ImageList, nullptr);
        EXPECT_EQ(icons.ImageList->imageWidth(), row.side);
        EXPECT_EQ(keys(*icons.ImageList), row.keys);
        const platform::ui::ImageList& builtIn = row.side == 16 ? *icons.Default16 : *icons.Default32;
        // The built-in set stays complete even in the row where a3 is missing from the list in
        // use.
        EXPECT_EQ(keys(builtIn), all);
        if (row.redA3) {
            EXPECT_EQ(Centre(*icons.ImageList, QStringLiteral("a3")), qRgb(255, 0, 0));
        } else if (row.keys.contains(QStringLiteral("a3"))) {
            // The whole image is compared here, since the built-in icons are not of one known
            // colour.
            EXPECT_EQ(icons.ImageList->picture(QStringLiteral("a3")).toImage(),
                      builtIn.picture(QStringLiteral("a3")).toImage());
        }
    }
}

// Command 2001 leads through the map to an icon number and from there to a key: "7" gives b7, the
// library's icon 7. When both libraries exist, wciconex supplies icons and map, so the same number
// gives b1 and the list holds 3 command icons instead of 40.
TEST_F(IconStripTest, CommandIconsFromTheHostsLibraryAndItsMap)
{
    struct Row {
        const char* name;
        bool iconex, micons, iconexMap, mironsMap;
        int size, show;
        int commandIcons;
        const char* key2001; // GetIconKey("2001", false)
        // Ties the key to the picture: a correct b7 showing the image of another icon would still
        // fail.
        int iconOf2001;      // whose colour b-key of 2001 shows; -1 none
    } rows[] = {
        {"wcmicons with its map", false, true, false, true, 16, 1, 40, "b7", 7},
        {"large icons at 32", false, true, false, true, 32, 1, 40, "b7", 7},
        {"wciconex over wcmicons", true, true, true, true, 16, 1, 3, "b1", 1},
        {"no map", false, true, false, false, 16, 1, 40, "a5", -1},
        {"no library", false, false, false, false, 16, 1, 0, "a5", -1},
        {"command icons off", false, true, false, true, 16, 0, 0, "a5", -1},
    };
    // Files are added and not removed, so a shared folder would let a library from one row be
    // found in the next.
    int folder = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A host folder of its own for each row.
        const QString host = QStringLiteral("Host%1\\").arg(++folder);
        CommanderPath = QStringLiteral("C:\\") + host;
        // Creates the folder even for the row that puts neither library nor map into it.
        put(host + QStringLiteral(".keep"), {});
        if (row.iconex)
            put(host + QStringLiteral("WCICONEX.DLL"), Library(3));
        if (row.iconexMap)
            put(host + QStringLiteral("wciconex.inc"), "[mappings]\r\n2001=1\r\n");
        if (row.micons)
            put(host + QStringLiteral("wcmicons.dll"), Library(40));
        // Blanks around the equals sign and quotes around the number must not matter, nor the case
        // of the section name, which differs from the other map.
        if (row.mironsMap)
            put(host + QStringLiteral("wcmicons.inc"), "[Mappings]\r\n100 = 3\r\n2001=\"7\"\r\n");
        settings.size = row.size;
        settings.showCommandIcons = row.show;
        icons.ReadIcons();
        icons.LoadWCMICONS();
        QStringList expected = {"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9"};
        // 40 icons give b0 to b39, following the nine a keys.
        for (int n = 0; n < row.commandIcons; ++n)
            expected << QStringLiteral("b%1").arg(n);
        EXPECT_EQ(keys(*icons.ImageList), expected);
        // The checked flag matters only for a number the map lacks.
        EXPECT_EQ(icons.GetIconKey(QStringLiteral("2001"), false), QString::fromLatin1(row.key2001));
        // For a mapped number both values of the flag give the same key. Without a mapping, true
        // gives a4 and false gives a5.
        if (row.iconOf2001 >= 0) {
            EXPECT_EQ(icons.GetIconKey(QStringLiteral("2001"), true), QString::fromLatin1(row.key2001));
            const QColor colour = row.size < 17 ? SmallColour(row.iconOf2001) : LargeColour(row.iconOf2001);
            EXPECT_EQ(Centre(*icons.ImageList, QString::fromLatin1(row.key2001)), colour.rgb());
        } else {
            EXPECT_EQ(icons.GetIconKey(QStringLiteral("2001"), true), QStringLiteral("a4"));
        }
        EXPECT_EQ(icons.GetIconKey(QStringLiteral("999"), true), QStringLiteral("a4"));
    }
    // Optional output for looking at the result, skipped unless the variable names a folder. It
    // reuses Host1, left by the first row with its 40 icons and map.
    if (const QByteArray dir = qgetenv("ORVANE_RENDER_DIR"); !dir.isEmpty()) {
        CommanderPath = QStringLiteral("C:\\Host1\\");
        settings.size = 16;
        settings.showCommandIcons = 1;
        icons.ReadIcons();
        icons.LoadWCMICONS();
        // Each 16 pixel icon sits in a cell of 18 with one pixel of margin: 9 + 40 icons make a
        // strip 882 pixels wide.
        QPixmap strip(icons.ImageList->count() * 18, 18);
        strip.fill(Qt::white);
        QPainter p(&strip);
        for (int i = 1; i <= icons.ImageList->count(); ++i)
            p.drawPixmap((i - 1) * 18 + 1, 1, icons.ImageList->picture(i));
        p.end();
        strip.save(QString::fromLocal8Bit(dir) + QStringLiteral("/ctlIcons.png"), "PNG");
    }
}

// Paths are read and kept even while the built-in icons are in use, so a save does not lose the
// user's choices. Icon4 names a file that does not exist and must survive too.
TEST_F(IconStripTest, PathsSurviveASaveAndSetIconPathChangesOne)
{
    putSettings("[Drusk]\r\nIcon1=C:\\Pics\\red.png\r\nIcon4=C:\\Pics\\gone.png\r\n");
    settings.useDefault = 1;
    icons.ReadIcons();
    // Lies under the program folder, so that its stored form differs from the full path and the
    // conversion on saving can be seen.
    const QString picked = QStringLiteral("C:\\Program\\Pics\\mine.png");
    EXPECT_TRUE(icons.SetIconPath(2, picked).has_value());
    EXPECT_EQ(icons.IconPath(2), picked);
    // Numbers outside the set are refused with an error; 10 is the first one past the nine icons.
    EXPECT_FALSE(icons.SetIconPath(10, picked).has_value());
    EXPECT_FALSE(icons.SetIconPath(-1, picked).has_value());
    icons.SaveIconPaths();
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("Icon1")), QStringLiteral("C:\\Pics\\red.png"));
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("Icon4")), QStringLiteral("C:\\Pics\\gone.png"));
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("Icon2")), UnExpandPath(picked));
    EXPECT_NE(UnExpandPath(picked), picked); // under the program folder: its stored form
    // Icon3 was not in the settings and was not set, so the save must leave the key absent instead
    // of writing an empty one.
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("Icon3")), kMarker);
    // The next GetIcons reads the stored paths again.
    EXPECT_TRUE(icons.SetIconPath(2, QStringLiteral("C:\\elsewhere.png")).has_value());
    // Drops the path just set but not saved. IconPath then returns the text as stored, not the
    // full path passed to SetIconPath earlier.
    icons.GetIcons(icons.ImageList, 16, false);
    EXPECT_EQ(icons.IconPath(2), UnExpandPath(picked));
}

} // namespace
