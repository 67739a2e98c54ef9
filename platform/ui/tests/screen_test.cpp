/*
 * Checks how stored Windows-style values turn into Qt ones and back: twips, colour numbers, fonts
 * and key codes, along with modifier state, clipboard, beep and the picture list. Many of these
 * functions come in pairs and are tested there and back. The beep handler and the clipboard writer
 * are shared by the whole process, so each test that installs one puts the previous one back.
 * Window tests process events after show(), because the frame's size is not known before.
 */
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include "platform/ui/tests/qt_print.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/screen.h"

using namespace platform::ui;

TEST(Screen, TwipsFollowTheLogicalDpi)
{
    const int tpp = twipsPerPixelX();
    // A twip is 1/1440 of an inch: at 96 dpi a pixel is 1440 / 96 = 15 twips, and 100 pixels are
    // 1500.
    EXPECT_EQ(tpp, int(std::lround(1440.0 / logicalDpiX())));
    EXPECT_EQ(twipsToPixelsX(tpp * 100), 100);
    EXPECT_EQ(pixelsToTwipsY(10), 10.0 * twipsPerPixelY());

    QWidget parent;
    QWidget child(&parent);
    // A child widget has no frame, so its outer rectangle equals geometry(), placed relative to
    // the parent.
    const TwipsRect r{30.0 * tpp, 20.0 * twipsPerPixelY(), 200.0 * tpp, 50.0 * twipsPerPixelY()};
    setGeometryTwips(&child, r);
    EXPECT_EQ(child.geometry(), QRect(30, 20, 200, 50));
    EXPECT_EQ(geometryTwips(&child), r);
}

// A main window is placed from the settings before it is first shown, when
// its frame is not known yet; it must open at the stored outer size and keep
// it through any number of save and restore cycles.
TEST(Screen, WindowPlacedBeforeShowKeepsItsOuterSizeAcrossRestores)
{
    const double tx = twipsPerPixelX(), ty = twipsPerPixelY();
    const TwipsRect stored{100 * tx, 80 * ty, 400 * tx, 300 * ty};
    TwipsRect r = stored;
    // Each round places a new window from what the last one reported. An error the size of the
    // frame would add up, and comparing with stored instead of the last value shows it at once.
    for (int cycle = 0; cycle < 3; ++cycle) {
        QWidget window;
        setGeometryTwips(&window, r);
        window.show();
        QApplication::processEvents();
        // Without a frame the inner and outer sizes would be equal and the test would prove
        // nothing.
        ASSERT_NE(window.frameGeometry().size(), window.geometry().size())
            << "the test platform gives top-level windows a frame";
        r = geometryTwips(&window);
        EXPECT_EQ(r, stored) << "cycle " << cycle;
    }

    // Placed again before the first show: the last placement counts.
    QWidget window;
    setGeometryTwips(&window, {0, 0, 200 * tx, 200 * ty});
    // The frame is still unknown, so this placement must replace the waiting one completely; none
    // of the 200 by 200 size may remain.
    setGeometryTwips(&window, stored);
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(geometryTwips(&window), stored);
    // Once the frame is known, a new placement is taken as it is.
    const TwipsRect later{50 * tx, 40 * ty, 500 * tx, 350 * ty};
    setGeometryTwips(&window, later);
    QApplication::processEvents();
    EXPECT_EQ(geometryTwips(&window), later);

    // Placed, then maximized before the first show: restored, it has the placed outer size.
    QWidget maximized;
    setGeometryTwips(&maximized, stored);
    // The first geometry on screen is the maximized one, so the placed rectangle has to be kept
    // aside until showNormal().
    maximized.setWindowState(Qt::WindowMaximized);
    maximized.show();
    QApplication::processEvents();
    ASSERT_TRUE(maximized.isMaximized());
    maximized.showNormal();
    QApplication::processEvents();
    EXPECT_EQ(geometryTwips(&maximized), stored);

    // Sized by code after the placement: that size stands.
    QWidget resized;
    setGeometryTwips(&resized, stored);
    // size() leaves the frame out, so the check below wants 250 by 150 inside it. A correction for
    // the frame at the first show must not bring the placed size back.
    resized.resize(250, 150);
    resized.show();
    QApplication::processEvents();
    EXPECT_EQ(resized.size(), QSize(250, 150));
}

TEST(Screen, StoredColourNumbersMapToRgbOrToThePalette)
{
    const QPalette pal = QApplication::palette();
    struct Case {
        // Needs 64 bits: the same system colour can come as a negative 32-bit number or as its
        // unsigned form above 0x7FFFFFFF.
        qint64 value;
        QColor expected;
    };
    // System colours have the top bit set and an index in the low bits: -2147483635 is 0x8000000D,
    // index 13. Other values hold red in the lowest byte, so 0x123456 is red 0x56, green 0x34,
    // blue 0x12.
    const Case cases[] = {
        {-2147483640, pal.color(QPalette::Active, QPalette::Text)},  // window text
        {-2147483643, pal.color(QPalette::Active, QPalette::Base)},  // window background
        {-2147483633, pal.color(QPalette::Active, QPalette::Button)}, // button face
        {-2147483635, pal.color(QPalette::Active, QPalette::Highlight)},
        {0x8000000DLL, pal.color(QPalette::Active, QPalette::Highlight)}, // the same, unsigned
        {-2147483631, pal.color(QPalette::Disabled, QPalette::Text)},  // grey text
        {255, QColor(255, 0, 0)},
        {65280, QColor(0, 255, 0)},
        {0xFF0000, QColor(0, 0, 255)},
        {0x123456, QColor(0x56, 0x34, 0x12)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(colorFromValue(c.value), c.expected) << c.value;
    EXPECT_EQ(colorToValue(QColor(0x56, 0x34, 0x12)), 0x123456);
    EXPECT_EQ(systemColorValue(WindowText), -2147483640);
    EXPECT_TRUE(isSystemColorValue(-2147483640));
    // White is the largest plain colour and must not pass for a system one.
    EXPECT_FALSE(isSystemColorValue(0x00FFFFFF));
}

TEST(Screen, FontsKeepTheirStylesAndCharset)
{
    const FontSpec spec{"DejaVu Sans", 9, true, true, true, true, 204};
    // A QFont has no place for the charset number, so the caller has to hand it back in.
    const FontSpec back = fromQFont(toQFont(spec), spec.charset);
    EXPECT_EQ(back, spec);
}

TEST(Screen, QtKeysMapToVirtualKeyCodesAndBack)
{
    // Letters and digits have the same code on both sides; the others need a table or an offset,
    // such as F2 at 113 and F7 five further at 118.
    const std::pair<int, int> keys[] = {
        {Qt::Key_Return, 13}, {Qt::Key_Escape, 27}, {Qt::Key_Up, 38},   {Qt::Key_Delete, 46},
        {Qt::Key_A, 65},      {Qt::Key_5, 53},      {Qt::Key_F2, 113},  {Qt::Key_F7, 118},
        {Qt::Key_Menu, 93},   {Qt::Key_Insert, 45}, {Qt::Key_Space, 32}, {Qt::Key_PageDown, 34},
    };
    for (auto [qt, vk] : keys) {
        EXPECT_EQ(keyCodeFromQt(qt), vk) << qt;
        EXPECT_EQ(qtKeyFromKeyCode(vk), qt) << vk;
    }
    // A key without a counterpart gives 0, which none of the codes above uses.
    EXPECT_EQ(keyCodeFromQt(Qt::Key_unknown), 0);
    EXPECT_EQ(shiftState(Qt::ShiftModifier | Qt::AltModifier), ShiftMask | AltMask);
    EXPECT_EQ(mouseButtons(Qt::RightButton), RightButton);
}

TEST(Screen, CurrentShiftStateIsWhatTheUserHoldsNow)
{
    // Key and mouse events carry the modifiers held when they happen; the
    // query gives those of the last one.
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("OK"), &window);
    window.show();
    QTest::keyPress(button, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(currentShiftState(), CtrlMask);
    QTest::keyPress(button, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(currentShiftState(), CtrlMask | ShiftMask);
    // The modifiers passed with a release are those still held after it, hence Ctrl alone.
    QTest::keyRelease(button, Qt::Key_Shift, Qt::ControlModifier);
    EXPECT_EQ(currentShiftState(), CtrlMask);
    QTest::keyRelease(button, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(currentShiftState(), 0);
    // A mouse event updates the state as well, without any key event for Alt.
    QTest::mouseClick(button, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(currentShiftState(), AltMask);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(currentShiftState(), 0);
}

TEST(Screen, BeepGoesToTheInstalledHandler)
{
    int beeps = 0;
    const auto previous = setBeepHandler([&] { ++beeps; });
    beep();
    beep();
    EXPECT_EQ(beeps, 2);
    // Setting a handler returns the one it replaces, here the counting lambda, hence true. It must
    // be taken out before beeps goes out of scope, as it holds a reference to it; the third beep
    // then leaves the count at 2.
    EXPECT_TRUE(setBeepHandler(previous));
    beep();
    EXPECT_EQ(beeps, 2);
}

TEST(Screen, ClipboardText)
{
    setClipboardText("cm_Copy\r\n");
    EXPECT_EQ(clipboardText(), "cm_Copy\r\n");
    clearClipboard();
    // A null and an empty QString compare equal, so either result passes.
    EXPECT_EQ(clipboardText(), QString());
}

TEST(ImageListTest, PicturesAreKeyedAndNumberedFromOne)
{
    ImageList images(nullptr, 32);
    QPixmap grey(16, 16), red(32, 32);
    grey.fill(QColor(192, 192, 192));
    red.fill(Qt::red);
    EXPECT_EQ(images.add("a", red), 1);
    EXPECT_EQ(images.add("c", red), 2);
    // Inserting at 2 moves "c" from 2 to 3. Numbers are places and not lasting identities, so a
    // caller that keeps one must expect it to shift; the key stays.
    EXPECT_EQ(images.add("b", red, 2), 2) << "inserted pictures push the later ones up";
    EXPECT_EQ(images.indexOf("c"), 3);
    EXPECT_EQ(images.add("A", red), 0) << "keys are unique ignoring case";
    EXPECT_EQ(images.indexOf("C"), 3);
    // With three pictures, 9 lies past the end: the call returns 0, the sign of failure, and adds
    // nothing.
    EXPECT_EQ(images.add("x", red, 9), 0);
    EXPECT_EQ(images.key(2), "b");
    EXPECT_EQ(images.indexOf(3), 3);
    EXPECT_EQ(images.indexOf(0), 0);
    EXPECT_EQ(images.indexOf(QString()), 0);
    EXPECT_TRUE(images.picture("missing").isNull());
    EXPECT_FALSE(images.setImageSize(16, 16)) << "a filled list keeps its size";

    // Pictures take the list's size; the mask colour becomes transparent.
    images.setUseMaskColor(true);
    // The test sets no mask colour, so this grey has to be the list's default one. The 16 pixel
    // picture is also brought to the list's 32.
    EXPECT_EQ(images.add("masked", grey), 4);
    const QImage img = images.picture("masked").toImage();
    EXPECT_EQ(img.size(), QSize(32, 32));
    EXPECT_EQ(img.pixelColor(5, 5).alpha(), 0);

    EXPECT_TRUE(images.remove("b"));
    EXPECT_EQ(images.indexOf("c"), 2);
    EXPECT_EQ(images.indexOf("b"), 0);
    // The removed key is free again. Three pictures are left, so the new one becomes number 4, at
    // the end and not in the old place.
    EXPECT_EQ(images.add("B", red), 4);
    EXPECT_EQ(images.indexOf("b"), 4);
    images.clear();
    EXPECT_EQ(images.count(), 0);
    EXPECT_EQ(images.indexOf("a"), 0);
    // Clearing forgets the keys too and numbering starts again at 1.
    EXPECT_EQ(images.add("a", red), 1);
    EXPECT_EQ(images.indexOf("A"), 1);
}

TEST(ImageListTest, ARenamedPictureKeepsItsPlaceAndFreesItsOldKey)
{
    ImageList images(nullptr, 16);
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    images.add("a", red);
    // This picture has no key and can be reached only by its number until setKey names it.
    images.add(QString(), blue);
    images.add("c", red);
    int changes = 0;
    QObject::connect(&images, &ImageList::changed, [&] { ++changes; });

    EXPECT_TRUE(images.setKey(2, "Blue"));
    EXPECT_EQ(images.indexOf("BLUE"), 2);
    EXPECT_EQ(images.picture("blue").toImage().pixelColor(3, 3), QColor(Qt::blue));
    EXPECT_EQ(images.count(), 3);
    EXPECT_EQ(changes, 1) << "the controls showing the list redraw";

    EXPECT_FALSE(images.setKey(2, "C")) << "another picture bears it";
    EXPECT_TRUE(images.setKey(2, "BLUE")) << "its own key in other case";
    // Valid numbers here are 1 to 3, so both 0 and 4 are refused.
    EXPECT_FALSE(images.setKey(0, "x"));
    EXPECT_FALSE(images.setKey(4, "x"));

    EXPECT_TRUE(images.setKey(1, "first"));
    EXPECT_EQ(images.indexOf("a"), 0) << "the old key names nothing";
    EXPECT_EQ(images.add("A", blue), 4) << "and can be taken again";
    // After a removal the lookup is rebuilt; a rename then still counts.
    EXPECT_TRUE(images.remove("first"));
    // Removing the first picture leaves "BLUE" at 1, "c" at 2 and "A" at 3, so it is "A" that is
    // renamed here.
    EXPECT_TRUE(images.setKey(3, "last"));
    EXPECT_EQ(images.indexOf("last"), 3);
    EXPECT_EQ(images.indexOf("a"), 0);
    EXPECT_EQ(images.indexOf("c"), 2);
}

TEST(Screen, AnInstalledWriterTakesTheClipboardText)
{
    // Gives the clipboard a known text, so the check below can show that the writer took the next
    // one instead of the clipboard.
    setClipboardText("before");
    QStringList taken;
    const auto previous = setClipboardWriter([&](const QString& text) { taken << text; });
    setClipboardText("refused");
    EXPECT_EQ(taken, QStringList{"refused"});
    EXPECT_EQ(clipboardText(), "before");
    // As with the beep handler, the call returns the lambda being replaced, and the lambda must
    // not outlive taken.
    EXPECT_TRUE(setClipboardWriter(previous));
    setClipboardText("after");
    EXPECT_EQ(clipboardText(), "after");
}
