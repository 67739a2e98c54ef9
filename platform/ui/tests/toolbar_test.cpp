/*
 * Drives a Toolbar through the QToolButtons behind its buttons and checks what comes back through
 * the Button handles and the bar's signals. ToolbarFixture shows one bar with six buttons for each
 * test, and the indexes the tests expect count from that order. Clicks, drop-downs and hit tests
 * need the bar on the screen, so SetUp waits for its window first. The border tests use
 * BorderedWindow instead: two windows are built alike except for the look of the bar, then
 * compared by size, margins and pixels.
 */
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

#include "platform/ui/tests/qt_print.h"
#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"

using namespace platform::ui;

namespace {

struct ToolbarFixture : ::testing::Test {
    Toolbar bar;
    ImageList images{nullptr, 16};
    void SetUp() override
    {
        bar.setObjectName("tlbPreview");
        QPixmap p(16, 16);
        p.fill(Qt::darkGreen);
        // One picture that the buttons name in two ways: "new" by its key "i4", "sub" by its
        // number 1.
        images.add("i4", p);
        bar.setImageList(&images);
        // Index 0 appends, so the keys stand at 1 to 6 in the order of these calls.
        bar.add(0, "new", {}, ButtonStyle::Default, "i4");
        bar.add(0, "sep", {}, ButtonStyle::Separator);
        // The two group buttons stand side by side, between a separator and a check button; the
        // click test expects pressing one to release the other.
        bar.add(0, "left", {}, ButtonStyle::Group);
        bar.add(0, "right", {}, ButtonStyle::Group);
        bar.add(0, "sorted", {}, ButtonStyle::Check);
        bar.add(0, "sub", {}, ButtonStyle::DropDown, 1);
        bar.resize(400, 40);
        bar.show();
        // A fatal failure in SetUp makes gtest skip the test body, so no test clicks or measures a
        // bar that never came up.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&bar));
    }
    // Gives the real widget behind a key, for tests that send it mouse events or read its icon,
    // tool tip or menu. Use it for keys shown as tool buttons: qobject_cast gives null for a
    // widget of another class.
    QToolButton* widgetOf(const QString& key)
    {
        return qobject_cast<QToolButton*>(bar.button(key)->widget());
    }
};

} // namespace

TEST_F(ToolbarFixture, ButtonsHaveKeysPositionsAndSafeHandles)
{
    EXPECT_EQ(bar.count(), 6);
    EXPECT_EQ(bar.add(0, "NEW"), nullptr) << "keys are unique ignoring case";
    Button first = bar.add(1, "first", "First");
    // Indexes count from 1. Inserting at 1 pushes the others on, so "new" goes from 1 to 2 and
    // also moves to the right on the screen.
    EXPECT_EQ(first->index(), 1);
    EXPECT_EQ(bar.button("new")->index(), 2);
    EXPECT_LT(first->rect().left(), bar.button("new")->rect().left());
    EXPECT_FALSE(widgetOf("new")->icon().isNull()) << "the picture comes from the image list";

    Button holder = bar.add(3, "hold", {}, ButtonStyle::Placeholder);
    holder->setPlaceholderWidth(50);
    // A new width reaches the geometry through posted layout events; without this the rect read
    // next could still be the old one.
    QApplication::processEvents();
    EXPECT_EQ(holder->rect().width(), 50);
    // The same width in twips: at 15 twips a pixel, 50 pixels are 750.
    EXPECT_DOUBLE_EQ(holder->widthTwips(), 50.0 * twipsPerPixelX());

    ASSERT_TRUE(bar.remove(first));
    // The handle outlives its button and can still be asked. It answers index 0, which no button
    // in the bar has.
    EXPECT_FALSE(first->isValid());
    EXPECT_EQ(first->index(), 0);
    EXPECT_EQ(bar.button(1)->key(), "new");
    bar.clear();
    EXPECT_EQ(bar.count(), 0);
    EXPECT_FALSE(holder->isValid());
}

TEST_F(ToolbarFixture, ToolTipsShowTheCaptionWithoutItsMnemonicMarker)
{
    // A single & is dropped and a pair becomes one &, read from the left. In "&&&Copy" the first
    // two give "&" and the third is the marker, so "&Copy" is left. A marker at the very end has
    // no letter to mark and goes too.
    const struct {
        const char* caption;
        const char* shown;
    } cases[] = {
        {"&Open...", "Open..."},
        {"Save &As", "Save As"},
        {"Find && Replace", "Find & Replace"},
        {"&&&Copy", "&Copy"},
        {"Trailing&", "Trailing"},
        {"No marker", "No marker"},
    };
    for (const auto& c : cases) {
        bar.button("new")->setToolTipText(QString::fromLatin1(c.caption));
        EXPECT_EQ(widgetOf("new")->toolTip(), QString::fromLatin1(c.shown)) << c.caption;
    }
}

TEST_F(ToolbarFixture, ClicksRaiseButtonClickAndGroupsKeepOneButtonDown)
{
    // Every click is logged, also one that changes nothing, which is why "right" is expected
    // twice.
    std::vector<QString> clicks;
    QObject::connect(&bar, &Toolbar::buttonClick, [&](const Button& b) { clicks.push_back(b->key()); });
    QTest::mouseClick(widgetOf("sorted"), Qt::LeftButton);
    EXPECT_TRUE(bar.button("sorted")->value());
    QTest::mouseClick(widgetOf("left"), Qt::LeftButton);
    QTest::mouseClick(widgetOf("right"), Qt::LeftButton);
    QTest::mouseClick(widgetOf("right"), Qt::LeftButton);
    EXPECT_FALSE(bar.button("left")->value());
    EXPECT_TRUE(bar.button("right")->value()) << "a group button stays down when clicked again";
    // Setting a value by code releases the other group button as a click does, but raises no
    // buttonClick: the list checked at the end has no entry for it.
    bar.button("left")->setValue(true);
    EXPECT_FALSE(bar.button("right")->value());

    bar.button("new")->setEnabled(false);
    QTest::mouseClick(widgetOf("new"), Qt::LeftButton);
    EXPECT_EQ(clicks, (std::vector<QString>{"sorted", "left", "right", "right"}));
}

TEST_F(ToolbarFixture, DropDownRaisesItsEventAndTheChosenEntry)
{
    Button sub = bar.button("sub");
    sub->addMenuEntry({"b12", "Edit linked button bar", "c:\\bars\\x.bar"});
    sub->addMenuEntry({"b13", "Other", {}});
    std::vector<QString> log;
    QObject::connect(&bar, &Toolbar::buttonDropDown, [&](const Button& b) { log.push_back("drop " + b->key()); });
    QObject::connect(&bar, &Toolbar::buttonMenuClick, [&](const Button& b, const ButtonMenu& e) {
        log.push_back("menu " + b->key() + " " + e.key + " " + e.tag.toString());
    });
    // The menu runs its own loop; choose the first entry from inside it.
    QTimer::singleShot(0, [] {
        // With no popup open the cast gives null and nothing is chosen, so the comparison of the
        // log fails.
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            menu->actions().first()->trigger();
            // Triggering an action does not hide its menu. Without the close the menu's loop would
            // go on and showMenu() would not return.
            menu->close();
        }
    });
    widgetOf("sub")->showMenu();
    EXPECT_EQ(log, (std::vector<QString>{"drop sub", "menu sub b12 c:\\bars\\x.bar"}));
}

TEST_F(ToolbarFixture, DropDownDashEntryIsASeparatorLine)
{
    Button sub = bar.button("sub");
    sub->addMenuEntry({"a", "Open", {}});
    // The text "-" makes the separator, not the key.
    sub->addMenuEntry({"sep", "-", {}});
    sub->addMenuEntry({"b", "Close", {}});
    QMenu* menu = widgetOf("sub")->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_FALSE(menu->actions().at(0)->isSeparator());
    EXPECT_TRUE(menu->actions().at(1)->isSeparator());
    EXPECT_FALSE(menu->actions().at(2)->isSeparator());
}

TEST_F(ToolbarFixture, DropDownMenuFollowsEntriesChangedOneByOne)
{
    Button sub = bar.button("sub");
    std::vector<QString> chosen;
    QObject::connect(&bar, &Toolbar::buttonMenuClick,
                     [&](const Button&, const ButtonMenu& e) { chosen.push_back(e.key + " " + e.text); });
    for (const char* key : {"a", "b", "c"})
        sub->addMenuEntry({key, QString::fromLatin1(key).toUpper(), {}});
    // A changed copy does nothing until setMenuEntry() hands it back. Entries are numbered from 1,
    // so this is "b".
    ButtonMenu changed = sub->menuEntry(2);
    changed.key = "b2";
    changed.text = "-";
    sub->setMenuEntry(2, changed);
    changed = sub->menuEntry(3);
    changed.text = "Third";
    changed.enabled = false;
    sub->setMenuEntry(3, changed);
    changed = sub->menuEntry(1);
    changed.visible = false;
    sub->setMenuEntry(1, changed);
    sub->setMenuEntry(4, changed); // no such entry
    // Takes number 4, the place the call before it could not set, so the menu ends with four lines
    // and not five.
    sub->addMenuEntry({"d", "Fourth", {}});

    // Fetched once and used to the end: the later rename and clearMenu() must work on this same
    // menu, not put a new one in its place.
    QMenu* menu = widgetOf("sub")->menu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 4);
    // Each action becomes one string: the entry's key, carried as the object name, then the text
    // or "---", then the marks for disabled and hidden.
    std::vector<QString> shown;
    for (QAction* a : menu->actions())
        shown.push_back(QStringLiteral("%1 %2%3%4")
                            .arg(a->objectName(), a->isSeparator() ? QStringLiteral("---") : a->text(),
                                 a->isEnabled() ? QString() : QStringLiteral(" off"),
                                 a->isVisible() ? QString() : QStringLiteral(" hidden")));
    // Only visible was changed on "a", yet it reads "off" as well, because Qt reports an action
    // that is not visible as disabled.
    EXPECT_EQ(shown, (std::vector<QString>{"a A off hidden", "b2 ---", "c Third off", "d Fourth"}));
    // A line reports its entry as it is now.
    menu->actions().at(3)->trigger();
    sub->setMenuEntry(4, {"d2", "Renamed", {}});
    menu->actions().at(3)->trigger();
    EXPECT_EQ(chosen, (std::vector<QString>{"d Fourth", "d2 Renamed"}));
    sub->clearMenu();
    EXPECT_TRUE(menu->actions().isEmpty());
}

TEST_F(ToolbarFixture, MouseEventsOverButtonsCarryToolbarTwips)
{
    // Stays at -1 if the signal never comes, which no expected position matches.
    double downX = -1;
    QObject::connect(&bar, &Toolbar::mouseDown, [&](int, int, double x, double) { downX = x; });
    Button sorted = bar.button("sorted");
    QTest::mousePress(widgetOf("sorted"), Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseRelease(widgetOf("sorted"), Qt::LeftButton, {}, QPoint(3, 3));
    // The press is at 3 pixels inside the button, but the signal counts from the bar's left edge.
    // With the button at 100 pixels and 15 twips a pixel that is 1500 + 45 = 1545.
    EXPECT_DOUBLE_EQ(downX, sorted->leftTwips() + 3.0 * twipsPerPixelX());
    EXPECT_EQ(bar.buttonAtPixel(sorted->rect().center()), sorted);
    sorted->setVisible(false);
    QApplication::processEvents();
    // A hidden button must not be found any more, even at the place its own rect gives.
    EXPECT_NE(bar.buttonAtPixel(sorted->rect().center()), sorted);
}

namespace {

// The colour at the middle of a button's picture in one mode.
QColor IconColour(QToolButton* button, QIcon::Mode mode)
{
    // The ratio 1.0 keeps the picture at 16 by 16 pixels on a scaled screen too, so (8, 8) stays
    // its middle.
    const QImage image = button->icon().pixmap(QSize(16, 16), 1.0, mode).toImage();
    return image.pixelColor(8, 8);
}

} // namespace

TEST_F(ToolbarFixture, DisabledButtonsTakeThePictureOfTheSameNumber)
{
    ImageList disabled{nullptr, 16};
    QPixmap blank(16, 16);
    blank.fill(Qt::transparent);
    QPixmap grey(16, 16);
    // A strong red, which Qt's greying of the dark green picture would not give, so finding it
    // shows that the twin was used.
    grey.fill(QColor(200, 0, 0));
    disabled.add(QString(), grey);
    bar.setDisabledImageList(&disabled);
    // Picture 1 of the list ("i4") has its twin: shown only while disabled.
    EXPECT_EQ(IconColour(widgetOf("new"), QIcon::Disabled), QColor(200, 0, 0));
    EXPECT_EQ(IconColour(widgetOf("new"), QIcon::Normal), QColor(Qt::darkGreen));
    // A blank twin leaves the greyed picture Qt makes.
    disabled.clear();
    // The list is changed after the bar was given it, and the bar is not told again; the icons
    // must follow all the same.
    disabled.add(QString(), blank);
    // A blank twin taken as it is would give alpha 0 here.
    EXPECT_NE(IconColour(widgetOf("new"), QIcon::Disabled).alpha(), 0);
    EXPECT_NE(IconColour(widgetOf("new"), QIcon::Disabled), QColor(200, 0, 0));
}

namespace {

// A window holding a toolbar as the programs build theirs: buttons with
// pictures, a drop-down, a separator and a box of its own.
struct BorderedWindow {
    QWidget window;
    ImageList images{nullptr, 16};
    // A child of window, which deletes it.
    Toolbar* bar = new Toolbar(&window);
    explicit BorderedWindow(const std::function<void(Toolbar&)>& look)
    {
        QPixmap p(16, 16);
        p.fill(Qt::darkGreen);
        images.add("i", p);
        bar->setImageList(&images);
        bar->add(0, "new", {}, ButtonStyle::Default, "i");
        bar->add(0, "sep", {}, ButtonStyle::Separator);
        bar->add(0, "open", {}, ButtonStyle::DropDown, "i");
        auto* box = new QComboBox;
        box->addItems({"one", "two"});
        bar->addWidget(box);
        // Runs before the height is taken from sizeHint(), because a border changes that hint.
        look(*bar);
        window.resize(320, 60);
        bar->setGeometry(0, 0, 320, bar->sizeHint().height());
        window.show();
    }
    // One fixed format for both windows, so the comparison is of colours alone.
    QImage shot() { return window.grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

} // namespace

// The border the toolbar draws itself gives the window the same pixels and
// the same button places as the style sheet it replaces.
TEST(ToolbarBorderTest, LooksAsTheStyleSheetBorderDid)
{
    const struct {
        const char* sheet;
        ToolbarBorder border;
    } cases[] = {
        {"QToolBar { border: 1px solid palette(mid); }", ToolbarBorder::Box},
        {"QToolBar { border-bottom: 1px solid palette(mid); }", ToolbarBorder::Bottom},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        BorderedWindow sheet([&](Toolbar& bar) { bar.setStyleSheet(c.sheet); });
        BorderedWindow drawn([&](Toolbar& bar) { bar.setBorder(c.border); });
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet.window));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&drawn.window));
        EXPECT_EQ(drawn.bar->sizeHint(), sheet.bar->sizeHint());
        for (const char* key : {"new", "open"})
            EXPECT_EQ(drawn.bar->button(key)->rect(), sheet.bar->button(key)->rect()) << key;
        const QImage want = sheet.shot(), got = drawn.shot();
        // Fatal, because the loop below reads got at every position of want.
        ASSERT_EQ(got.size(), want.size());
        // Rebuilt from its 8-bit value, so that it compares equal to a colour read from a pixel.
        const QColor mid = QColor(drawn.bar->palette().color(QPalette::Mid).rgb());
        const int bottom = drawn.bar->height() - 1;
        EXPECT_EQ(got.pixelColor(10, bottom), mid) << "the line along the bottom";
        // Checks both ways: Box must have the line at the left edge and Bottom must not.
        EXPECT_EQ(got.pixelColor(0, 5) == mid, c.border == ToolbarBorder::Box) << "the left edge";
        // Counted into one number, so a wrong border gives one failure and not one for each pixel.
        int differing = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                differing += got.pixel(x, y) != want.pixel(x, y) ? 1 : 0;
        EXPECT_EQ(differing, 0);
    }
}

// Back to the standard look: the style's own margins and panel again, and a
// style change keeps a border's margins.
TEST(ToolbarBorderTest, StandardRestoresTheStyleAndAStyleChangeKeepsTheBorder)
{
    BorderedWindow plain([](Toolbar&) {});
    BorderedWindow toggled([](Toolbar& bar) {
        bar.setBorder(ToolbarBorder::Box);
        // Sent by hand, so the handling of a style change runs without a change of style.
        QEvent change(QEvent::StyleChange);
        QApplication::sendEvent(&bar, &change);
    });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&toggled.window));
    // Box has one pixel less on each side than the standard look: margins of 4 would become 3. Had
    // the style change brought the style's own margins back, the two would be equal.
    EXPECT_EQ(toggled.bar->layout()->contentsMargins(), plain.bar->layout()->contentsMargins() - QMargins(1, 1, 1, 1));
    toggled.bar->setBorder(ToolbarBorder::Standard);
    // The size hint may differ between the looks, so the height is taken again before the pictures
    // are compared.
    toggled.bar->setGeometry(0, 0, 320, toggled.bar->sizeHint().height());
    QApplication::processEvents();
    EXPECT_EQ(toggled.bar->layout()->contentsMargins(), plain.bar->layout()->contentsMargins());
    EXPECT_EQ(toggled.shot(), plain.shot());
}
