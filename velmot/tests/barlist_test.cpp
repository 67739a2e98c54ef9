// The bar list: the bars nested as in the main tree in a small tool window,
// or flat in a pop-up menu; choosing a bar shows it; the window's place
// kept across runs.
#include "velmot/tests/VelmotFixture.h"

#include "common/cProfile.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"
#include "velmot/frmBarList.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QTest>

namespace {

using platform::ui::Answer;
using platform::ui::Node;
using velmot::frmBarList;
using velmot::frmMain;
using velmot::test::VelmotWindowTest;

// Three levels below the main bar, and a second bar of the same file name
// in another folder.
const QByteArray kMain = "[Buttonbar]\r\nButtoncount=3\r\n"
                         "button1=a.ico\r\ncmd1=C:\\Tools\\a.exe\r\nmenu1=A\r\n"
                         "button2=a.ico\r\ncmd2=C:\\Bars\\one.bar\r\nmenu2=One\r\n"
                         "button3=a.ico\r\ncmd3=C:\\Else\\one.bar\r\nmenu3=Other\r\n";
const QByteArray kOne = "[Buttonbar]\r\nButtoncount=2\r\nbutton1=x.ico\r\ncmd1=cm_X\r\nmenu1=X\r\n"
                        "button2=a.ico\r\ncmd2=C:\\Bars\\two.bar\r\nmenu2=Two\r\n";
const QByteArray kTwo = "[Buttonbar]\r\nButtoncount=2\r\nbutton1=y.ico\r\ncmd1=cm_Y\r\nmenu1=Y\r\n"
                        "button2=a.ico\r\ncmd2=C:\\Bars\\three.bar\r\nmenu2=Three\r\n";
const QByteArray kThree = "[Buttonbar]\r\nButtoncount=1\r\nbutton1=z.ico\r\ncmd1=cm_Z\r\nmenu1=Z\r\n";
const QByteArray kElse = "[Buttonbar]\r\nButtoncount=1\r\nbutton1=q.ico\r\ncmd1=cm_Q\r\nmenu1=Q\r\n";

class VelmotBarList : public VelmotWindowTest {
protected:
    frmMain& startNested(const QByteArray& velmotKeys = {})
    {
        put("Bars\\main.bar", kMain);
        put("Bars\\one.bar", kOne);
        put("Bars\\two.bar", kTwo);
        put("Bars\\three.bar", kThree);
        put("Else\\one.bar", kElse);
        putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\nShowFileIcon=0\r\nReadAllBarsOnStartup=1\r\n"
                    + velmotKeys);
        frmMain& w = start(QStringLiteral("C:\\Bars\\main.bar"));
        w.TreeView1->setSelectedItem(w.mtvRootNode->child());
        w.TreeView1_NodeClick(w.mtvRootNode->child());
        return w;
    }
    void clickListButton()
    {
        frmMain& w = window();
        emit w.tlbButtonBarList->buttonClick(w.tlbButtonBarList->button(1));
    }
    frmBarList& list() const { return *window().BarList; }
    QString shown() const { return window().mtvSelectedNode->text().trimmed(); }
    // The bar list tree as "label" lines, indented by depth.
    QStringList listTree() const
    {
        QStringList out;
        for (const Node& n : list().TreeView1->nodes()) {
            int depth = 0;
            for (Node p = n->parent(); p; p = p->parent())
                ++depth;
            out << QString(depth * 2, QLatin1Char(' ')) + n->text();
        }
        return out;
    }
    Node listNode(int index) const { return list().TreeView1->node(index); }
    // The main tree's node of a bar, by its first item's text.
    Node barOf(const QString& firstItem) const
    {
        for (const Node& n : window().TreeView1->nodes())
            if (n->text().trimmed() == firstItem)
                return n->parent();
        return {};
    }
    QPoint pointOf(const Node& n) const
    {
        platform::ui::TreeView* tree = list().TreeView1;
        n->ensureVisible();
        for (int y = 1; y < tree->viewport()->height(); y += 2)
            for (int x = 4; x < tree->viewport()->width(); x += 6)
                if (tree->nodeAtPixel({x, y}) == n)
                    return {x, y};
        ADD_FAILURE() << "node not shown: " << n->text().toStdString();
        return {};
    }
    QStringList menuEntries() const
    {
        QStringList out;
        for (QAction* a : window().mnuBars->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isChecked() ? QStringLiteral(" *") : QString()));
        return out;
    }
};

// The window: three levels nested, all expanded, the shown bar selected;
// the menu: the same bars flat, numbered depth first, the shown one checked.
TEST_F(VelmotBarList, WindowAndMenuListTheNestedBars)
{
    frmMain& w = startNested();
    ASSERT_TRUE(w.tlbButtonBarList->isVisible());
    EXPECT_EQ(w.tlbButtonBarList->button(1)->toolTipText(), "Button bar files list");
    w.SelectBar(barOf("Y")->key());
    ASSERT_EQ(shown(), "Y");

    clickListButton();
    ASSERT_NE(w.BarList, nullptr);
    frmBarList& l = list();
    EXPECT_TRUE(l.isVisible());
    EXPECT_TRUE(l.isWindow());
    EXPECT_TRUE(l.windowFlags().testFlag(Qt::Tool));
    EXPECT_EQ(l.windowTitle(), " ");
    EXPECT_EQ(l.parentWidget(), &w);
    EXPECT_EQ(listTree(), (QStringList{"main.bar", "  one.bar", "    two.bar", "      three.bar", "  one.bar"}));
    for (const Node& n : l.TreeView1->nodes()) {
        EXPECT_TRUE(n->expanded()) << n->text().toStdString();
        EXPECT_EQ(n->image(), w.TreeView1->node(n->key())->image());
    }
    EXPECT_EQ(listNode(1)->key(), w.mtvRootNode->key());
    EXPECT_EQ(l.TreeView1->selectedItem()->key(), barOf("Y")->key());
    EXPECT_EQ(l.TreeView1->imageList(), w.TreeView1->imageList());
    l.hide();

    // As a menu: read at each click.
    ASSERT_TRUE(Profile->WriteValue("Velmot", "ShowBarListAsMenu", "1", SuiteSettingsFile).has_value());
    clickListButton();
    EXPECT_FALSE(l.isVisible());
    EXPECT_TRUE(w.mnuBars->isVisible());
    EXPECT_EQ(menuEntries(), (QStringList{"1- main.bar", "-", "2- one.bar", "3- two.bar *", "4- three.bar", "5- one.bar"}));
    w.mnuBars->hide();
    w.mnuBarsList->item(4)->trigger();
    EXPECT_EQ(shown(), "Z");
    EXPECT_EQ(w.TreeView1->selectedItem(), w.mtvSelectedNode);
    w.mnuBarsList_Click(0);
    EXPECT_EQ(shown(), "A");

    // Two bars of one file name: the first entry is checked for either.
    w.SelectBar(barOf("Q")->key());
    w.BuildBarListMenu();
    EXPECT_EQ(menuEntries(), (QStringList{"1- main.bar", "-", "2- one.bar *", "3- two.bar", "4- three.bar", "5- one.bar"}));
    w.mnuBarsList_Click(5);
    EXPECT_EQ(shown(), "Q");
}

// Left click or Enter shows the bar and hides the list; right click or
// Space shows it and keeps the list open; losing the focus hides it.
TEST_F(VelmotBarList, ChoosingABar)
{
    frmMain& w = startNested();
    clickListButton();
    frmBarList& l = list();
    QWidget* viewport = l.TreeView1->viewport();
    const struct Case {
        const char* name;
        int node; // in the list, from 1
        std::function<void(const QPoint&)> act;
        const char* shown;
        bool open;
    } cases[] = {
        {"left click", 4, [&](const QPoint& p) { QTest::mouseClick(viewport, Qt::LeftButton, {}, p); }, "Z", false},
        {"Enter", 5,
         [&](const QPoint&) {
             l.TreeView1->setSelectedItem(listNode(5));
             QTest::keyClick(l.TreeView1, Qt::Key_Return);
         },
         "Q", false},
        {"right click", 3, [&](const QPoint& p) { QTest::mouseClick(viewport, Qt::RightButton, {}, p); }, "Y", true},
        {"Space", 2,
         [&](const QPoint&) {
             l.TreeView1->setSelectedItem(listNode(2));
             QTest::keyClick(l.TreeView1, Qt::Key_Space);
         },
         "X", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!l.isVisible())
            clickListButton();
        ASSERT_TRUE(l.isVisible());
        c.act(pointOf(listNode(c.node)));
        EXPECT_EQ(shown(), QString::fromLatin1(c.shown));
        EXPECT_EQ(l.isVisible(), c.open);
        if (c.open) {
            EXPECT_EQ(listTree().size(), 5);
            EXPECT_EQ(l.TreeView1->selectedItem()->key(), w.mtvSelectedNode->parent()->key());
        }
    }

    // The focus going to another window hides the list; it stays loaded.
    ASSERT_TRUE(l.isVisible());
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(l.TreeView1, &out);
    EXPECT_FALSE(l.isVisible());
    EXPECT_EQ(w.BarList, &l);
}

// With nothing stored the list opens 6000 twips high and 4000 wide beside
// the button; the place the user gives it is stored in whole twips when
// Velmot closes and taken at the next start; a short value keeps the rest.
TEST_F(VelmotBarList, ThePlaceIsKeptAcrossRuns)
{
    startNested();
    clickListButton();
    platform::ui::TwipsRect place = platform::ui::geometryTwips(&list());
    EXPECT_NEAR(place.height, 6000, 15);
    EXPECT_NEAR(place.width, 4000, 15);
    const QStringList beside = list().DefaultPosition().split(',');
    ASSERT_EQ(beside.size(), 4);
    // Computed at the load, before the window's layout settled.
    EXPECT_NEAR(place.top, beside[0].toDouble(), 150);
    EXPECT_NEAR(place.left, beside[1].toDouble(), 150);
    EXPECT_EQ(beside.mid(2), (QStringList{"6000", "4000"}));

    list().setGeometry(77, 123, 300, 280);
    const platform::ui::TwipsRect moved = platform::ui::geometryTwips(&list());
    stop();
    const QByteArray settings = settingsOnDisk();
    const QByteArray expected = "BarListWindowPosition=" + QByteArray::number(qint64(moved.top)) + ","
        + QByteArray::number(qint64(moved.left)) + "," + QByteArray::number(qint64(moved.height)) + ","
        + QByteArray::number(qint64(moved.width)) + "\r\n";
    EXPECT_TRUE(settings.contains(expected)) << settings.toStdString();

    frmMain& again = start(QStringLiteral("C:\\Bars\\main.bar"));
    emit again.tlbButtonBarList->buttonClick(again.tlbButtonBarList->button(1));
    EXPECT_EQ(platform::ui::geometryTwips(again.BarList), moved);

    // Top and left alone, one with a fractional part: the size stays.
    stop();
    putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\nBarListWindowPosition=1500.5,3000\r\n");
    frmMain& third = start(QStringLiteral("C:\\Bars\\main.bar"));
    emit third.tlbButtonBarList->buttonClick(third.tlbButtonBarList->button(1));
    place = platform::ui::geometryTwips(third.BarList);
    EXPECT_NEAR(place.top, 1500, 15);
    EXPECT_NEAR(place.left, 3000, 15);
    EXPECT_NEAR(place.height, 6000, 15);
    EXPECT_NEAR(place.width, 4000, 15);
}

// The button is there only while some item of the main bar has items.
TEST_F(VelmotBarList, TheButtonHidesWhileEverySubBarIsEmpty)
{
    put("Bars\\main.bar", "[Buttonbar]\r\nButtoncount=2\r\nbutton1=a.ico\r\ncmd1=C:\\Tools\\a.exe\r\nmenu1=A\r\n"
                          "button2=a.ico\r\ncmd2=C:\\Bars\\empty.bar\r\nmenu2=Empty\r\n");
    put("Bars\\empty.bar", "[Buttonbar]\r\nButtoncount=0\r\n");
    putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\nReadAllBarsOnStartup=1\r\n");
    frmMain& w = start(QStringLiteral("C:\\Bars\\main.bar"));
    EXPECT_FALSE(w.tlbButtonBarList->isVisible());
}

} // namespace
