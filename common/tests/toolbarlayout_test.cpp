/*
 * Checks how layout text becomes toolbar buttons and how their pictures are replaced from an icon
 * library. CreateToolbarButtons reads the layout in force from the settings, falls back to a
 * built-in text, and names the pictures it uses in the image list. The library tests then load
 * icons by a list of numbers and compare the pictures one by one. Image lists start with four
 * plain colours, so a picture that was left alone can be told from a replaced or blanked one.
 */
#include "common/mToolbar.h"

#include "testsupport/editor/SuiteSettingsTest.h"
#include "platform/icons/iconfile.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/toolbar.h"
#include "testsupport/result.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

using namespace orvane::test;
using platform::ui::ButtonStyle;

// Picture k of a filled list, counted from 1, has the colour kDesign[k - 1].
const QColor kDesign[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};

// Adds the plain-coloured image list to the settings sandbox of the base fixture. The pictures get
// no key, so a key found later was set by the code under test.
class ToolbarLayoutTest : public SuiteSettingsTest {
protected:
    // An image list of 32-pixel pictures in plain design colours, none keyed.
    void fillDesign(platform::ui::ImageList& images)
    {
        for (const QColor& c : kDesign) {
            QPixmap p(32, 32);
            p.fill(c);
            images.add(QString(), p);
        }
    }
};

// The toolbar in one line: "-" separator, "_<pixels>" placeholder,
// key/style[v]/p<picture shown>/t<tag> for a button ("v": it has a drop-down
// arrow); "~" before a hidden one.
QString describe(const platform::ui::Toolbar& bar)
{
    QStringList out;
    for (int i = 1; i <= bar.count(); ++i) {
        const platform::ui::Button b = bar.button(i);
        QString s = b->visible() ? QString() : QStringLiteral("~");
        if (b->style() == ButtonStyle::Separator) {
            s += QLatin1Char('-');
        } else if (b->style() == ButtonStyle::Placeholder) {
            // A placeholder is known only by its width, read from the minimum width of its widget.
            s += QLatin1Char('_') + QString::number(b->widget()->minimumWidth());
        } else {
            const auto* tool = qobject_cast<const QToolButton*>(b->widget());
            // The item "b,5,2,103,1" comes out as "b/5v/p2/t103". A button whose picture is not in
            // the list shows p0, as for the item "a,0", which names no picture.
            s += QStringLiteral("%1/%2%3/p%4/t%5")
                     .arg(b->key())
                     .arg(int(b->style()))
                     .arg(tool && tool->menu() ? QStringLiteral("v") : QString())
                     .arg(bar.imageList() ? bar.imageList()->indexOf(b->image()) : 0)
                     .arg(b->tag().toString());
        }
        out << s;
    }
    return out.join(QLatin1Char(' '));
}

// Each row gives a settings text and the toolbar it must produce. A toolbar must not end up with
// nothing to see, so an empty layout or one with every item hidden gets a visible separator. A
// width of 500 twips at 15 twips to the pixel is 33.3, hence "_33".
TEST_F(ToolbarLayoutTest, LayoutInForceBecomesButtons)
{
    const QString builtIn = QStringLiteral("a,0,1,102,1|b,5,2,103,1|-,-,-,-,1|c,1,3,104,1");
    const QString asBuilt = QStringLiteral("a/0/p1/t102 b/5v/p2/t103 - c/1/p3/t104");
    // In the last row, the second "a" is dropped because its key is taken, and "e" because its
    // style is no number. "d" stays but without a picture, since 99 lies beyond the list. "a,0"
    // and "f" are shown, because a missing or unreadable visible field does not hide a button.
    struct Row {
        const char* name;
        QByteArray settings;
        QString expected;
    } rows[] = {
        {"DefaultToolbar missing: built-in, whatever ToolbarButtons holds",
         "[Drusk]\r\nToolbarButtons=x,0,1,1,1\r\n", asBuilt},
        {"DefaultToolbar 0 without ToolbarButtons: built-in", "[Drusk]\r\nDefaultToolbar=0\r\n", asBuilt},
        {"DefaultToolbar 0 with an empty ToolbarButtons: one separator",
         "[Drusk]\r\nDefaultToolbar=0\r\nToolbarButtons=\r\n", QStringLiteral("-")},
        {"every item hidden: one visible separator added at the end",
         "[Drusk]\r\nDefaultToolbar=0\r\nToolbarButtons=a,0,1,102,0|-,-,-,-,0|b,5,2,103,0\r\n",
         QStringLiteral("~a/0/p1/t102 ~- ~b/5v/p2/t103 -")},
        {"placeholder 500 twips wide; a letter in its place gives a separator",
         "[Drusk]\r\nDefaultToolbar=0\r\nToolbarButtons=a,0,1,102,1|-,500,-,-,1|-,x,-,-,1\r\n",
         QStringLiteral("a/0/p1/t102 _33 -")},
        {"user's drop-down button", "[Drusk]\r\nDefaultToolbar=0\r\nToolbarButtons=d,5,4,150,1\r\n",
         QStringLiteral("d/5v/p4/t150")},
        {"odd items: short, taken key, picture beyond the list, no style, visible no number",
         "[Drusk]\r\nDefaultToolbar=0\r\nToolbarButtons=a,0|a,0,2,9,1|d,0,99,7,1|e,x,1,1,1|f,0,2,8,x\r\n",
         QStringLiteral("a/0/p0/t d/0/p0/t7 f/0/p2/t8")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putSettings(row.settings);
        // Toolbar and image list are new for each row, because the keys given to pictures stay in
        // the list and would affect the next layout.
        platform::ui::Toolbar bar;
        platform::ui::ImageList images(nullptr, 32);
        fillDesign(images);
        CreateToolbarButtons(&bar, &images, builtIn);
        EXPECT_EQ(describe(bar), row.expected);
        EXPECT_EQ(images.count(), 4); // naming pictures keeps them all in place
    }
}

// A key stays with the picture that first got it. The first build names picture 1 "a"; clearing
// the toolbar removes the buttons but not that name. The second layout asks for picture 3, yet "a"
// must still show picture 1, and picture 3 must remain without a key.
TEST_F(ToolbarLayoutTest, RebuildWithOtherPictureNumbersShowsThePictureThatBearsTheKey)
{
    platform::ui::Toolbar bar;
    platform::ui::ImageList images(nullptr, 32);
    fillDesign(images);
    CreateToolbarButtons(&bar, &images, QStringLiteral("a,0,1,102,1|b,0,2,103,1"));
    bar.clear();
    CreateToolbarButtons(&bar, &images, QStringLiteral("a,0,3,102,1|b,0,2,103,1"));
    EXPECT_EQ(describe(bar), QStringLiteral("a/0/p1/t102 b/0/p2/t103"));
    EXPECT_EQ(images.key(3), QString());
}

// The suite's toolbar icon library as the build made it, beside the programs.
QString builtIconLibrary()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/Orvane TC Editors.icl"));
}

// True when the picture shows the icon drawn on the button face: its opaque
// pixels as they are, its clear pixels transparent through the mask.
::testing::AssertionResult showsIcon(const QPixmap& picture, const QImage& icon)
{
    // Both images are brought to the same format without premultiplied alpha, so the colour
    // channels can be compared directly.
    const QImage shown = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage want = icon.convertToFormat(QImage::Format_ARGB32);
    int opaque = 0, same = 0, clear = 0, seeThrough = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const QRgb w = want.pixel(x, y), s = shown.pixel(x, y);
            // Only fully opaque and fully clear pixels are counted; half-transparent ones have no
            // exact expected value here.
            if (qAlpha(w) == 255) {
                ++opaque;
                same += qAlpha(s) == 255 && qRed(s) == qRed(w) && qGreen(s) == qGreen(w) && qBlue(s) == qBlue(w);
            } else if (qAlpha(w) == 0) {
                ++clear;
                seeThrough += qAlpha(s) == 0;
            }
        }
    // At least 20 opaque pixels are required, so a nearly empty icon cannot pass by default. Nine
    // in ten of them must match: of 100, 90 pass and 89 fail. Clear pixels get no such allowance.
    if (opaque < 20 || same * 10 < opaque * 9 || seeThrough != clear)
        return ::testing::AssertionFailure()
               << same << " of " << opaque << " opaque pixels kept, " << seeThrough << " of " << clear << " clear";
    return ::testing::AssertionSuccess();
}

bool isPlain(const QPixmap& picture, const QColor& colour)
{
    // Looks at two opposite corners only, which is enough to tell a design colour from a blank
    // picture.
    const QImage shown = picture.toImage();
    return shown.pixelColor(0, 0) == colour && shown.pixelColor(31, 31) == colour;
}

bool isBlank(const QPixmap& picture)
{
    // Alpha alone decides; colour left under a clear pixel does not matter.
    const QImage shown = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (qAlpha(shown.pixel(x, y)) != 0)
                return false;
    return true;
}

// Loads icons into positions given by the list: entry n goes to picture n. The test is skipped
// where the library has not been built.
TEST_F(ToolbarLayoutTest, PicturesComeFromTheSuitesIconLibrary)
{
    const QString built = builtIconLibrary();
    if (!QFile::exists(built))
        GTEST_SKIP() << "the toolbar icon library was not built: " << built.toStdString();
    // Installed beside the program, where the default of ToolbarIconLib looks.
    ASSERT_TRUE(QFile::copy(built, sandbox.path(QStringLiteral("c/Program/Orvane TC Editors.icl"))));
    platform::IconFile library;
    // The sandbox folder c/Program is seen by the program as C:\Program. The library is opened
    // here independently, to get the icons the pictures are compared with.
    ASSERT_TRUE(library.open(QStringLiteral("C:\\Program\\Orvane TC Editors.icl")).has_value());
    QImage icon5, icon6;
    ASSERT_TRUE(takeValue(library.image(5, QSize(32, 32)), &icon5));
    ASSERT_TRUE(takeValue(library.image(6, QSize(32, 32)), &icon6));

    {
        SCOPED_TRACE("a number, a blank, an index the library lacks; the rest as designed");
        platform::ui::ImageList images(nullptr, 32);
        fillDesign(images);
        // Picture 1 takes icon 5, "-" blanks picture 2, and picture 3 keeps its colour because
        // there is no icon 9999. Picture 4 has no entry and stays as well.
        LoadToolbarIconLibrary(&images, QStringLiteral("5,-,9999"));
        ASSERT_EQ(images.count(), 4);
        EXPECT_TRUE(showsIcon(images.picture(1), icon5));
        EXPECT_TRUE(isBlank(images.picture(2)));
        EXPECT_TRUE(isPlain(images.picture(3), kDesign[2]));
        EXPECT_TRUE(isPlain(images.picture(4), kDesign[3]));
    }
    {
        SCOPED_TRACE("a list longer than the image list adds at the end");
        platform::ui::ImageList images(nullptr, 32);
        fillDesign(images);
        // Four entries replace the existing pictures, and the last two are appended as pictures 5
        // and 6.
        LoadToolbarIconLibrary(&images, QStringLiteral("0,1,2,3,4,6"));
        ASSERT_EQ(images.count(), 6);
        EXPECT_TRUE(showsIcon(images.picture(6), icon6));
    }
    {
        SCOPED_TRACE("ToolbarIconLib naming a missing file changes nothing");
        // The library beside the program is still installed, so the unchanged pictures also show
        // that a wrong setting does not fall back to it.
        putSettings("[Common]\r\nToolbarIconLib=kelvaro:\\Missing.icl\r\n");
        platform::ui::ImageList images(nullptr, 32);
        fillDesign(images);
        LoadToolbarIconLibrary(&images, QStringLiteral("5,-"));
        ASSERT_EQ(images.count(), 4);
        for (int k = 1; k <= 4; ++k)
            EXPECT_TRUE(isPlain(images.picture(k), kDesign[k - 1])) << k;
    }
}

// Opening the library and filling lists are separate steps: the object reads the file when
// constructed, and Load then works without the disk.
TEST_F(ToolbarLayoutTest, ALibraryOpenedOnceFillsEveryListFromWhatItRead)
{
    const QString built = builtIconLibrary();
    if (!QFile::exists(built))
        GTEST_SKIP() << "the toolbar icon library was not built: " << built.toStdString();
    const QString installed = sandbox.path(QStringLiteral("c/Program/Orvane TC Editors.icl"));
    ASSERT_TRUE(QFile::copy(built, installed));
    platform::IconFile reference;
    ASSERT_TRUE(reference.open(QStringLiteral("C:\\Program\\Orvane TC Editors.icl")).has_value());
    QImage icon5;
    ASSERT_TRUE(takeValue(reference.image(5, QSize(32, 32)), &icon5));

    const ToolbarIconLibrary library;
    // Gone from the disk after the opening: every later list still gets its icons.
    ASSERT_TRUE(QFile::remove(installed));
    // The same icon and blank in swapped places show that each Load follows its own list and keeps
    // nothing from the previous one.
    for (const char* list : {"5,-", "-,5"}) {
        SCOPED_TRACE(list);
        platform::ui::ImageList images(nullptr, 32);
        fillDesign(images);
        library.Load(&images, QString::fromLatin1(list));
        ASSERT_EQ(images.count(), 4);
        EXPECT_TRUE(showsIcon(images.picture(list[0] == '5' ? 1 : 2), icon5));
        EXPECT_TRUE(isBlank(images.picture(list[0] == '5' ? 2 : 1)));
        EXPECT_TRUE(isPlain(images.picture(3), kDesign[2]));
    }

    // Missing when looked up: no list changes.
    const ToolbarIconLibrary missing;
    platform::ui::ImageList images(nullptr, 32);
    fillDesign(images);
    // This object was constructed after the file was removed. Its lists stay unchanged, so nothing
    // read by the first object is shared with it.
    missing.Load(&images, QStringLiteral("5,-"));
    for (int k = 1; k <= 4; ++k)
        EXPECT_TRUE(isPlain(images.picture(k), kDesign[k - 1])) << k;
}

} // namespace
