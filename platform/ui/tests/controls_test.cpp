/*
 * Exercises the shared controls and their helpers on real widgets, which each test builds for
 * itself, running the event loop where timing matters. Keyed items are numbered from 1, and a
 * refused duplicate key gives 0 or null; Qt's own accessors on the same widgets, and the file
 * list, count from 0. Signals are counted by lambdas that capture local variables. The file list
 * test works in a sandbox folder mapped as drive C, and the fixed dialog test compares window
 * flags and sizes.
 */
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/tests/qt_print.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"
#include "testsupport/sandbox.h"

using namespace platform::ui;

TEST(Controls, TimerFiresWhileEnabledAndAHandlerCanStopIt)
{
    Timer timer;
    int fired = 0;
    QObject::connect(&timer, &Timer::timer, [&] {
        ++fired;
        timer.setEnabled(false); // one-shot use, as a hover timer does
    });
    timer.setEnabled(true); // no interval yet: never fires
    QTest::qWait(30);
    EXPECT_EQ(fired, 0);
    // The timer is still enabled, so setting the interval is enough to start it. The wait ends as
    // soon as the signal arrives and gives up after two seconds.
    timer.setInterval(5);
    EXPECT_TRUE(QTest::qWaitFor([&] { return fired == 1; }, 2000));
    // 30 ms would hold about six more intervals of 5 ms, so a timer that ran on after the
    // handler's stop would raise fired above 1.
    QTest::qWait(30);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(timer.enabled());
}

TEST(Controls, StatusBarPanelsAreKeyedAndNumbered)
{
    StatusBar bar;
    bar.setObjectName("StatusBar1");
    EXPECT_NE(bar.addPanel("p1", "Ready"), nullptr);
    StatusPanel* second = bar.addPanel("p2", {}, StatusPanel::Spring);
    // Keys ignore case, so "P1" collides with "p1" and nothing is added; the count below stays 2.
    EXPECT_EQ(bar.addPanel("P1"), nullptr);
    second->setText("  Main menu");
    EXPECT_EQ(bar.count(), 2);
    EXPECT_EQ(bar.panel(2), second);
    EXPECT_EQ(bar.panel("p2")->text(), "  Main menu");
    EXPECT_EQ(bar.panel(3), nullptr);
}

TEST(Controls, StatusBarPanelsReportClicksAndDoubleClicks)
{
    StatusBar bar;
    bar.addPanel("p1", "one");
    bar.addPanel("p2", "two");
    bar.resize(300, 24);
    bar.show();
    std::vector<std::pair<char, int>> seen;
    QObject::connect(&bar, &StatusBar::panelClick, [&](int index) { seen.emplace_back('c', index); });
    QObject::connect(&bar, &StatusBar::panelDblClick, [&](int index) { seen.emplace_back('d', index); });
    QTest::mouseClick(bar.panel(2), Qt::LeftButton);
    QTest::mouseClick(bar.panel(1), Qt::RightButton);
    EXPECT_EQ(seen, (std::vector<std::pair<char, int>>{{'c', 2}}));
    // A simulated double click also sends ordinary presses and releases, which may add 'c' entries
    // first, so only the last entry is compared.
    QTest::mouseDClick(bar.panel(1), Qt::LeftButton);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), std::make_pair('d', 1));
}

TEST(Controls, ImageComboAndTabStripItemsAreKeyedAndNumbered)
{
    ImageList images(nullptr, 16);
    QPixmap p(16, 16);
    p.fill(Qt::blue);
    images.add("left", p);

    ImageCombo combo;
    combo.setImageList(&images);
    // Position 0 appends and position 1 inserts at the front, so k0 pushes k1 to position 2. The
    // return value is the new item's position.
    EXPECT_EQ(combo.addItem(0, "k1", "Main bar", "left"), 1);
    EXPECT_EQ(combo.addItem(1, "k0", "First", {}, 2), 1);
    EXPECT_EQ(combo.addItem(0, "K1", "dup"), 0);
    EXPECT_EQ(combo.indexOfKey("k1"), 2);
    // itemText and itemIcon are Qt's and count from 0, so row 1 is k1. indentation, setImage and
    // image count from 1, so position 1 is k0, which was added with two steps.
    EXPECT_EQ(combo.itemText(1), "Main bar");
    EXPECT_EQ(combo.indentation(1), 2);
    EXPECT_FALSE(combo.itemIcon(1).isNull());
    combo.setImage(1, "left");
    EXPECT_EQ(combo.image(1).toString(), "left");
    EXPECT_FALSE(combo.itemIcon(0).isNull());
    combo.setImage(1, {});
    EXPECT_TRUE(combo.itemIcon(0).isNull());
    combo.setSelectedIndex(2);
    EXPECT_EQ(combo.key(combo.selectedIndex()), "k1");

    TabStrip tabs;
    int clicks = 0;
    QObject::connect(&tabs, &TabStrip::click, [&] { ++clicks; });
    tabs.addTab(0, "left", "Left");
    tabs.addTab(0, "right", "Right");
    tabs.setTabTag(2, "R");
    // The refused tab must not disturb the tag at position 2, which is read back below.
    EXPECT_EQ(tabs.addTab(0, "LEFT", "dup"), 0);
    tabs.setSelectedIndex(2);
    EXPECT_EQ(tabs.key(tabs.selectedIndex()), "right");
    EXPECT_EQ(tabs.tabTag(2).toString(), "R");
    EXPECT_EQ(clicks, 2); // the first tab became current when added, then the change
}

TEST(Controls, ImageComboListShowsPicturesAtTheListsSizeIndentedInStepsOfTenPixels)
{
    for (const int side : {16, 24}) {
        SCOPED_TRACE(side);
        ImageList images(nullptr, side);
        QPixmap red(side, side);
        red.fill(Qt::red);
        images.add("r", red);
        ImageCombo combo;
        combo.setImageList(&images);
        combo.addItem(0, "a", "Plain", "r");
        combo.addItem(0, "b", "Indented", "r", 2);
        combo.show();
        combo.showPopup();
        QAbstractItemView* list = combo.view();
        ASSERT_TRUE(list->isVisible());
        const QImage shot = list->viewport()->grab().toImage();
        // Where a row's picture starts and how wide it shows (the current
        // row's is tinted).
        const auto picture = [&](int row) {
            const QRect r = list->visualRect(list->model()->index(row, 0));
            int left = -1, width = 0;
            for (int x = r.left(); x <= r.right(); ++x) {
                const QColor c = shot.pixelColor(x, r.center().y());
                // Strong red with little green picks out the picture: white has green 255 and
                // black has red 0, so both fail, while a tinted red still passes.
                if (c.red() > 128 && c.green() < 100) {
                    // The first hit fixes the left edge. A row without red keeps -1, which
                    // ASSERT_GE below catches for the plain row.
                    if (left < 0)
                        left = x;
                    ++width;
                }
            }
            return std::make_pair(left, width);
        };
        const auto [plainLeft, plainWidth] = picture(0);
        const auto [indentedLeft, indentedWidth] = picture(1);
        ASSERT_GE(plainLeft, 0);
        EXPECT_EQ(plainWidth, side);
        EXPECT_EQ(indentedWidth, side);
        // Two steps of ten pixels: if the plain picture starts at x = 4, the indented one starts
        // at 24, for either picture size.
        EXPECT_EQ(indentedLeft - plainLeft, 20);
        combo.hidePopup();
    }
}

TEST(Controls, ImageComboTakesAFontBeforeItsListIsBuiltAsAfter)
{
    // `combo` has no pop-up list when its font changes, `built` has one:
    // their size hints and lists must agree. The font comes before any size
    // hint; after one was asked for; or after the box was shown in a hidden
    // window (which sizes it), the window shown next. Then another font once
    // the list was open.
    QFont big = QApplication::font();
    big.setPointSizeF(big.pointSizeF() * 2);
    QFont small = QApplication::font();
    small.setPointSizeF(small.pointSizeF() * 0.75);
    enum class Before { Nothing, Hint, ShownInHiddenWindow };
    for (const Before before : {Before::Nothing, Before::Hint, Before::ShownInHiddenWindow}) {
        SCOPED_TRACE(int(before));
        QWidget window;
        ImageCombo combo(&window), built(&window);
        for (ImageCombo* box : {&combo, &built})
            box->addItem(0, "a", "A rather long item text");
        (void)built.view();
        // Asking now makes both boxes work out a hint with the old font, so a stale cached value
        // would show in the comparison after the change.
        if (before == Before::Hint) {
            EXPECT_EQ(combo.sizeHint(), built.sizeHint());
        }
        if (before == Before::ShownInHiddenWindow) {
            combo.show();
            built.show();
            EXPECT_EQ(combo.size(), built.size());
        }
        combo.setFont(big);
        built.setFont(big);
        if (before == Before::ShownInHiddenWindow) {
            window.show();
            // Looked up with findChild, because calling view() here would itself build the list.
            EXPECT_FALSE(combo.findChild<QAbstractItemView*>()); // the list waits for the opening
        }
        EXPECT_EQ(combo.sizeHint(), built.sizeHint());
        EXPECT_EQ(combo.minimumSizeHint(), built.minimumSizeHint());
        EXPECT_NE(combo.sizeHint(), ImageCombo().sizeHint()); // the font counts
        for (ImageCombo* box : {&combo, &built}) {
            box->show();
            box->showPopup();
        }
        EXPECT_EQ(combo.view()->font(), big);
        EXPECT_EQ(combo.view()->sizeHintForRow(0), built.view()->sizeHintForRow(0));
        EXPECT_EQ(combo.view()->sizeHintForColumn(0), built.view()->sizeHintForColumn(0));
        for (ImageCombo* box : {&combo, &built}) {
            box->hidePopup();
            box->setFont(small);
        }
        // Both lists exist by now, so this change has to reach a list that is already built.
        EXPECT_EQ(combo.sizeHint(), built.sizeHint());
        EXPECT_EQ(combo.view()->font(), small);
    }
}

TEST(Controls, CheckBoxValuesTagsAndTabStops)
{
    QCheckBox box;
    // 0 comes last, so clearing is tried on a box that holds 2.
    for (int v : {1, 2, 0}) {
        setCheckValue(&box, v);
        EXPECT_EQ(checkValue(&box), v);
    }
    setTag(&box, "True");
    EXPECT_EQ(tag(&box).toString(), "True");
    QPlainTextEdit edit;
    EXPECT_FALSE(tag(&edit).isValid());
    setTabStops(&edit, 16);
    // Tab stops are given in quarters of the average character width, so 16 means four such
    // characters.
    EXPECT_DOUBLE_EQ(edit.tabStopDistance(), 16 * QFontMetricsF(edit.font()).averageCharWidth() / 4.0);

    QWidget form;
    auto* label = makeControl<QLabel>(&form, "lblName");
    EXPECT_EQ(label->parentWidget(), &form);
    EXPECT_EQ(label->objectName(), QStringLiteral("lblName"));
    placeTwips(label, 150, 300, 1500, 45);
    // At 15 twips per pixel this is 100 by 3 pixels at (10, 20). Going through the conversion
    // functions keeps the check valid at another DPI.
    EXPECT_EQ(label->geometry(), QRect(twipsToPixelsX(150), twipsToPixelsY(300), twipsToPixelsX(1500), twipsToPixelsY(45)));
}

namespace {

using FileListBoxTest = orvane::test::SandboxTest;

TEST_F(FileListBoxTest, ListsTheMatchingFilesAndRaisesClickForASelection)
{
    const QString c = sandbox.path(QStringLiteral("c"));
    // english.VORQ must match despite its case, notes.txt has the wrong extension and x.vorq lies
    // in another folder, so three of the five names are listed.
    for (const char* name : {"data files/Deutsch.vorq", "data files/english.VORQ", "data files/notes.txt",
                             "data files/Mine.xml", "other/x.vorq"})
        sandbox.writeFile(QStringLiteral("c/") + QString::fromLatin1(name), "x");
    sandbox.mapDrive(QLatin1Char('C'), c);
    FileListBox list;
    list.setPattern(QStringLiteral("*.vorq;*.xml"));
    // The folder is "data files" on disk; the path must find it despite the different case, and
    // path() gives back the spelling passed in.
    ASSERT_TRUE(list.setPath(QStringLiteral("C:\\Data Files\\")));
    EXPECT_EQ(list.path(), QStringLiteral("C:\\Data Files\\"));
    ASSERT_EQ(list.count(), 3);
    // The order ignores case: sorting by character code would put "english.VORQ" after "Mine.xml".
    EXPECT_EQ(list.fileName(0), QStringLiteral("Deutsch.vorq"));
    EXPECT_EQ(list.fileName(1), QStringLiteral("english.VORQ"));
    EXPECT_EQ(list.fileName(2), QStringLiteral("Mine.xml"));
    EXPECT_EQ(list.fileName(3), QString());
    EXPECT_EQ(list.listIndex(), -1);
    int clicks = 0;
    QObject::connect(&list, &FileListBox::click, [&] { ++clicks; });
    list.setListIndex(2);
    EXPECT_EQ(list.listIndex(), 2);
    EXPECT_EQ(clicks, 1);
    // A new file shows after a refresh, which drops the selection quietly.
    sandbox.writeFile(QStringLiteral("c/data files/Apple.xml"), "x");
    ASSERT_TRUE(list.refresh());
    EXPECT_EQ(list.fileName(0), QStringLiteral("Apple.xml"));
    EXPECT_EQ(list.listIndex(), -1);
    EXPECT_EQ(clicks, 1);
    // A folder that cannot be read keeps the list as it was.
    EXPECT_FALSE(list.setPath(QStringLiteral("C:\\gone")));
    EXPECT_EQ(list.path(), QStringLiteral("C:\\Data Files\\"));
    EXPECT_EQ(list.count(), 4);
    // Taking the focus with no entry chosen chooses none: the view's own
    // pick of the first entry would open that file.
    for (const Qt::FocusReason reason : {Qt::TabFocusReason, Qt::OtherFocusReason, Qt::ActiveWindowFocusReason}) {
        // Sent straight to the widget, so the check does not depend on the window system granting
        // the focus.
        QFocusEvent focusIn(QEvent::FocusIn, reason);
        QApplication::sendEvent(&list, &focusIn);
        EXPECT_EQ(list.listIndex(), -1) << reason;
    }
    EXPECT_EQ(clicks, 1);
    // A chosen entry stays chosen.
    list.setListIndex(1);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(&list, &focusIn);
    EXPECT_EQ(list.listIndex(), 1);
    // The second click came from setListIndex(1); the focus event added none.
    EXPECT_EQ(clicks, 2);
}

} // namespace

namespace {

// A fixed dialog offers neither minimise nor maximise, whatever the window
// manager reads: not in its flags, and not by a size that could grow.
TEST(FixedDialog, NoMinimiseNoMaximiseAndItsDefaultSizeKept)
{
    const auto check = [](QWidget& w, const char* what) {
        const Qt::WindowFlags flags = w.windowFlags();
        // The window type spans several bits, so it is masked out and compared whole instead of
        // being tested as a flag.
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog) << what;
        EXPECT_TRUE(flags & Qt::CustomizeWindowHint) << what; // only the hints asked for
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint) << what;
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)) << what;
        // Equal minimum, current and maximum sizes leave no room to grow or shrink.
        EXPECT_EQ(w.minimumSize(), w.size()) << what;
        EXPECT_EQ(w.maximumSize(), w.size()) << what;
    };
    {
        // Laid out: the size its contents give it at the first showing.
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(QStringLiteral("A label wide enough to set the width")));
        layout->addWidget(new QPushButton(QStringLiteral("OK")));
        setFixedDialog(&dialog);
        dialog.show();
        const QSize shown = dialog.size();
        EXPECT_EQ(shown, dialog.sizeHint());
        check(dialog, "laid out");
        dialog.resize(shown * 2);
        EXPECT_EQ(dialog.size(), shown);
        // Staying on top is a window flag too, so check runs again to see that changing it keeps
        // the other hints and the fixed size.
        setAlwaysOnTop(&dialog, true);
        check(dialog, "always on top");
        EXPECT_TRUE(dialog.windowFlags() & Qt::WindowStaysOnTopHint);
    }
    {
        // Already showing, at a size of its own.
        QDialog dialog;
        dialog.resize(321, 123);
        dialog.show();
        // Qt hides a visible window when setWindowFlags changes it, so visibility is checked after
        // the call. The size set by hand must also stay, instead of giving way to the size hint.
        setFixedDialog(&dialog);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.size(), QSize(321, 123));
        check(dialog, "shown before");
    }
}

} // namespace
