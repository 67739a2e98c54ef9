// The window's command surface: keys, toolbar buttons and right clicks
// routed to their commands; the view switches; Expand and Collapse Tree;
// FindString and Find Next through the find window.
#include "velmot/tests/VelmotFixture.h"

#include "common/cProfile.h"
#include "common/frmSearchFor.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using platform::ui::Answer;
using platform::ui::Node;
using velmot::frmMain;
using velmot::test::VelmotWindowTest;

const QByteArray kNested = "[Buttonbar]\r\nButtoncount=3\r\n"
                           "button1=a.ico\r\ncmd1=notepad.exe\r\nmenu1=Edit text\r\n"
                           "button2=b.ico\r\ncmd2=C:\\Bars\\sub.bar\r\nmenu2=Sub\r\n"
                           "button3=c.ico\r\ncmd3=cm_SrcShort\r\nmenu3=(brief) view\r\n";
const QByteArray kSub = "[Buttonbar]\r\nButtoncount=2\r\nbutton1=x.ico\r\ncmd1=C:\\Bars\\deep.bar\r\nmenu1=Deep\r\n"
                        "button2=y.ico\r\ncmd2=cm_Y\r\nmenu2=The brief one\r\n";
const QByteArray kDeep = "[Buttonbar]\r\nButtoncount=2\r\nbutton1=z.ico\r\ncmd1=cm_Z\r\nmenu1=brief\r\n"
                         "button2=w.ico\r\ncmd2=cm_W\r\nmenu2=Short, brief.\r\n";

class VelmotCommands : public VelmotWindowTest {
protected:
    frmMain& startNested(const QByteArray& velmotKeys = {})
    {
        put("Bars\\nested.bar", kNested);
        put("Bars\\sub.bar", kSub);
        put("Bars\\deep.bar", kDeep);
        putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\nShowFileIcon=0\r\n" + velmotKeys);
        frmMain& w = start(QStringLiteral("C:\\Bars\\nested.bar"));
        w.activateWindow();
        return w;
    }
    Node item(int n) const { return window().mtvRootNode->childNodes().at(size_t(n - 1)); }
    void select(const Node& node)
    {
        window().TreeView1->setSelectedItem(node);
        window().TreeView1_NodeClick(node);
    }
    QStringList titles() const
    {
        QStringList out;
        for (const Node& child : window().mtvRootNode->childNodes())
            out << child->text().trimmed();
        return out;
    }
    // A key pressed in a control; true when the window consumed it.
    static bool press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        return QApplication::sendEvent(target, &event) && event.isAccepted();
    }
    QString stored(const char* key) const
    {
        return Profile->ReadValue(QStringLiteral("Velmot"), QString::fromLatin1(key), QStringLiteral("?"),
                                  SuiteSettingsFile, 4096);
    }
};

TEST_F(VelmotCommands, KeysReachTheirCommandsWhileTheCommandMayBeEdited)
{
    frmMain& w = startNested("ShowParametersAsMenu=1\r\n");
    select(item(1));
    ASSERT_TRUE(w.Toolbar2->isEnabled());
    const struct Case {
        const char* name;
        QWidget* target;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::function<void()> expect;
    } cases[] = {
        {"F9 in the icon field: an icon file", w.txtIconFile, Qt::Key_F9, {},
         [&] { script.expectOpen(std::nullopt); }},
        {"F9 elsewhere: a program for the command", w.txtParameters, Qt::Key_F9, {},
         [&] { script.expectOpen(std::nullopt); }},
        {"F10 in the start path: the folder browser", w.txtStartPath, Qt::Key_F10, {},
         [&] { script.expectFolder(std::nullopt); }},
        {"Shift+F10 elsewhere: a folder for the command", w.txtCommand, Qt::Key_F10, Qt::ShiftModifier,
         [&] { script.expectFolder(std::nullopt); }},
        {"F11: the command chooser", w.TreeView1, Qt::Key_F11, {},
         [&] { script.expectDialog(QStringLiteral("frmChooseCommand"), [](QDialog& d) { d.hide(); }); }},
        {"F12: the parameter list", w.txtCommand, Qt::Key_F12, {},
         [&] { script.expectPopup(QStringLiteral("mnuParameters"), std::nullopt); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.expect();
        // Consumed, so F10 never reaches the menu bar.
        EXPECT_TRUE(press(c.target, c.key, c.modifiers));
        EXPECT_EQ(script.pending(), 0);
    }
    // The icon file chosen with F9 becomes the field's text.
    script.expectOpen(QStringLiteral("C:\\TC\\my.ico"));
    press(w.txtIconFile, Qt::Key_F9);
    EXPECT_EQ(w.txtIconFile->text(), "C:\\TC\\my.ico");

    // A separator: its command may not be edited, the keys do nothing.
    w.mnuEditAddseparator_Click();
    ASSERT_FALSE(w.Toolbar2->isEnabled());
    for (Qt::Key key : {Qt::Key_F9, Qt::Key_F10, Qt::Key_F11, Qt::Key_F12})
        EXPECT_FALSE(press(w.TreeView1, key));
    script.expectMessage(QStringLiteral("Save changes to"), Answer::No);
}

TEST_F(VelmotCommands, TreeKeysAndToolbarButtonsMoveDeleteAndOpenMenus)
{
    frmMain& w = startNested();
    select(item(3));
    // Ctrl is looked at before Shift; the tree does not move its selection.
    QTest::keyClick(w.TreeView1, Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(titles(), (QStringList{"Edit text", "(brief) view", "Sub"}));
    EXPECT_EQ(w.TreeView1->selectedItem()->text().trimmed(), "(brief) view");
    QTest::keyClick(w.TreeView1, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(titles(), (QStringList{"Edit text", "Sub", "(brief) view"}));
    // The toolbar's Move Up and Delete buttons.
    emit w.Toolbar1->buttonClick(w.Toolbar1->button(QStringLiteral("j")));
    EXPECT_EQ(titles(), (QStringList{"Edit text", "(brief) view", "Sub"}));
    select(item(1));
    emit w.Toolbar1->buttonClick(w.Toolbar1->button(QStringLiteral("h")));
    EXPECT_EQ(titles(), (QStringList{"(brief) view", "Sub"}));
    // Alt+Enter with Properties off does nothing (no move, no message).
    w.mnuEditProperties->setEnabled(false);
    QTest::keyClick(w.TreeView1, Qt::Key_Return, Qt::AltModifier);
    EXPECT_EQ(titles(), (QStringList{"(brief) view", "Sub"}));
    // The context-menu key, on its release: the Edit menu.
    script.expectPopup(QStringLiteral("mnuEdit"), std::nullopt);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Menu, Qt::NoModifier);
    QApplication::sendEvent(w.TreeView1, &release);
    EXPECT_EQ(script.pending(), 0);
    script.expectMessage(QStringLiteral("Save changes to"), Answer::No);
}

TEST_F(VelmotCommands, MenuItemsReachTheirCommands)
{
    frmMain& w = startNested();
    select(item(3));
    const auto closeIt = [](QDialog& d) { d.reject(); };
    const struct Case {
        const char* item;
        std::function<void()> expect;
        std::function<void()> check;
    } cases[] = {
        {"mnuEditMoveUp", {}, [&] { EXPECT_EQ(titles(), (QStringList{"Edit text", "(brief) view", "Sub"})); }},
        {"mnuEditMoveDown", {}, [&] { EXPECT_EQ(titles(), (QStringList{"Edit text", "Sub", "(brief) view"})); }},
        {"mnuSearchFind", {}, [&] { EXPECT_TRUE(w.mblnSearchShown); }},
        {"mnuViewOptions", [&] { script.expectDialog(QStringLiteral("frmOptions"), closeIt); }, {}},
        {"mnuHelpAbout", [&] { script.expectDialog(QStringLiteral("frmAbout"), closeIt); }, {}},
        {"mnuToolbarCustomize", [&] { script.expectDialog(QStringLiteral("frmToolbarCustomize"), closeIt); }, {}},
        {"mnuEditDelete", {}, [&] { EXPECT_EQ(titles(), (QStringList{"Edit text", "Sub"})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* action = platform::ui::findMenuItem(&w, QString::fromLatin1(c.item));
        ASSERT_NE(action, nullptr);
        if (c.expect)
            c.expect();
        action->setEnabled(true);
        action->trigger();
        EXPECT_EQ(script.pending(), 0);
        if (c.check)
            c.check();
    }
    script.expectMessage(QStringLiteral("Save changes to"), Answer::No);
}

TEST_F(VelmotCommands, RightClicksOnTheToolbar)
{
    frmMain& w = startNested();
    const platform::ui::Button find = w.Toolbar1->button(QStringLiteral("g"));
    ASSERT_TRUE(find);
    const double left = find->leftTwips();
    const double width = find->widthTwips();
    const double px = TwipsPerPixelX > 0 ? TwipsPerPixelX : 15;
    const struct Case {
        const char* name;
        const char* ignore;
        double x;
        bool menu;
    } cases[] = {
        {"inside the Find button: Find Next", "0", left + width / 2, false},
        {"on its first pixel column", "0", left + px, true},
        {"on its last pixel column", "0", left + width - px, true},
        {"outside", "0", left + width + 10 * px, true},
        {"inside, right clicks ignored", "1", left + width / 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Profile->WriteValue(QStringLiteral("Velmot"), QStringLiteral("ToolbarIgnoreRightClick"),
                                        QString::fromLatin1(c.ignore), SuiteSettingsFile));
        if (c.menu)
            script.expectPopup(QStringLiteral("mnuToolbar"), std::nullopt);
        emit w.Toolbar1->mouseUp(2, 0, c.x, 0);
        EXPECT_EQ(script.pending(), 0);
    }
}

TEST_F(VelmotCommands, ViewSwitchesKeepOneOfTreeAndPreviewAndWriteAtOnce)
{
    frmMain& w = startNested();
    w.showNormal();
    w.resize(800, 600);
    // The preview hidden, then the tree: the preview comes back.
    w.mnuViewPreviewButtons_Click();
    EXPECT_EQ(stored("ButtonBarVisible"), "0");
    w.mnuViewShowTreeView_Click();
    EXPECT_EQ(velmot::ButtonBarTreeVisible, 0);
    EXPECT_EQ(velmot::ButtonBarVisible, 1);
    EXPECT_TRUE(w.mnuViewPreviewButtons->isChecked());
    EXPECT_EQ(stored("ButtonBarVisible"), "1");
    EXPECT_EQ(stored("ButtonBarTreeVisible"), "0");
    // The tree hidden, then the preview: the tree comes back, as high as
    // the window was before it was hidden.
    const int remembered = 600;
    w.mnuViewPreviewButtons_Click();
    EXPECT_EQ(velmot::ButtonBarVisible, 0);
    EXPECT_EQ(velmot::ButtonBarTreeVisible, 1);
    EXPECT_EQ(stored("ButtonBarTreeVisible"), "1");
    EXPECT_EQ(w.height(), remembered);
    w.mnuViewPreviewButtons_Click();

    // Shown from a maximised window: back to normal first; a window already
    // as high as the remembered height grows by 4000 twips.
    w.mnuViewShowTreeView_Click();
    w.showMaximized();
    w.mnuViewShowTreeView_Click();
    EXPECT_FALSE(w.isMaximized());
    w.resize(800, 100);
    w.mnuViewShowTreeView_Click();
    // Not lower than the remembered height: the inner height and 4000 twips.
    const int low = w.height();
    ASSERT_GE(low, 100);
    w.mnuViewShowTreeView_Click();
    const int px = TwipsPerPixelY > 0 ? TwipsPerPixelY : 15;
    EXPECT_EQ(w.height(), low + 4000 / px);
}

TEST_F(VelmotCommands, ExpandTreeReadsEveryNestedBarAndCollapseSelectsTheFirstItem)
{
    frmMain& w = startNested();
    const Node sub = item(2);
    ASSERT_EQ(sub->tag().toString(), "t3");
    w.mnuViewExpandAll_Click();
    ASSERT_EQ(sub->children(), 2);
    const Node deep = sub->childNodes().at(0);
    ASSERT_EQ(deep->children(), 2);
    EXPECT_EQ(deep->childNodes().at(0)->text().trimmed(), "brief");
    EXPECT_TRUE(deep->expanded());
    select(deep->childNodes().at(0));
    w.mnuViewCollapseAll_Click();
    EXPECT_FALSE(sub->expanded());
    EXPECT_FALSE(deep->expanded());
    EXPECT_TRUE(w.mtvRootNode->expanded());
    EXPECT_EQ(w.mtvSelectedNode, item(1));
}

// Expand Tree colours the items it reads in one pass at its end; the tree
// then looks as if each had been coloured as it appeared: the broken-link
// colour for a picture that cannot be read, the chosen colours elsewhere.
TEST_F(VelmotCommands, ExpandTreeGivesTheItemsItReadsTheLook)
{
    put("Bars\\nested.bar", kNested);
    put("Bars\\sub.bar", kSub);
    put("Bars\\deep.bar", "[Buttonbar]\r\nButtoncount=2\r\nbutton1=C:\\missing.dll,3\r\ncmd1=cm_Z\r\nmenu1=brief\r\n"
                          "button2=w.ico\r\ncmd2=cm_W\r\nmenu2=Short\r\n");
    putSettings(commonSettings()
                + "[Velmot]\r\nMainWindowMaxmized=0\r\nShowFileIcon=1\r\nForegroundColor=255\r\n"
                  "BackgroundColor=65280\r\nBrokenLinkForeColor=16711680\r\n");
    frmMain& w = start(QStringLiteral("C:\\Bars\\nested.bar"));
    const int before = w.TreeView1->count();
    w.mnuViewExpandAll_Click();
    ASSERT_GT(w.TreeView1->count(), before);
    int broken = 0;
    for (const Node& node : w.TreeView1->nodes()) {
        SCOPED_TRACE(node->text().toStdString());
        const bool isBroken = node->image().toString() == "i8";
        broken += isBroken ? 1 : 0;
        EXPECT_EQ(node->foreColor(), isBroken ? QColor(0, 0, 255) : QColor(255, 0, 0));
        EXPECT_EQ(node->backColor(), QColor(0, 255, 0));
    }
    EXPECT_EQ(broken, 1);
}

TEST_F(VelmotCommands, FindStringOverTitleAndPath)
{
    frmMain& w = startNested();
    w.mnuViewExpandAll_Click();
    const auto title = [&](int index) { return w.Bars.ItemTable[size_t(index)].Menu; };
    const int last = w.Bars.LastItemIndex;
    // Whole words: bounded by blanks or the ends; a full stop or brackets are part of the word.
    const int brief = w.FindString(QStringLiteral("brief"), 0, 0, 1);
    ASSERT_LE(brief, last);
    EXPECT_EQ(title(brief), "The brief one");
    EXPECT_EQ(w.mtvSelectedNode->text().trimmed(), "The brief one");
    const int next = w.FindString(QStringLiteral("brief"), brief + 1, 0, 1);
    ASSERT_LE(next, last);
    EXPECT_EQ(title(next), "brief");
    EXPECT_EQ(w.FindString(QStringLiteral("brief"), next + 1, 0, 1), last + 1);
    // Not whole: "(brief) view" too.
    EXPECT_EQ(title(w.FindString(QStringLiteral("BRIEF"), 0, 0, 0)), "(brief) view");
    // The path column: the command as stored.
    EXPECT_EQ(title(w.FindString(QStringLiteral("deep.bar"), 0, 1, 0)), "Deep");
    // A start beyond the table comes back unchanged.
    EXPECT_EQ(w.FindString(QStringLiteral("brief"), last + 5, 0, 0), last + 5);
    // Deleted items are passed over, those of a deleted sub-bar too.
    select(w.TreeView1->node(w.Bars.ItemTable[size_t(w.FindString(QStringLiteral("Sub"), 0, 0, 1))].Key));
    w.DeleteSelectedItem();
    EXPECT_EQ(w.FindString(QStringLiteral("brief"), 0, 0, 1), last + 1);
    script.expectMessage(QStringLiteral("Save changes to"), Answer::No);
}

TEST_F(VelmotCommands, FindNextThroughTheFindWindow)
{
    frmMain& w = startNested();
    w.mnuSearchFind_Click();
    EXPECT_TRUE(w.mblnSearchShown);
    frmSearchFor& find = SearchWindow();
    find.cboFindWhat->setEditText(QStringLiteral("brief"));
    find.chkWholeWord->setChecked(true);
    find.hide();
    // The sub-bars are read as the search opens their items.
    w.mnuViewExpandAll_Click();
    const struct Step {
        const char* found; // empty: the message
    } steps[] = {{"The brief one"}, {"brief"}, {""}, {"The brief one"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.found);
        if (*s.found == 0)
            script.expectMessage(QStringLiteral("Cannot find \"brief\""), Answer::OK);
        w.mnuSearchFindNext_Click();
        EXPECT_EQ(script.pending(), 0);
        if (*s.found != 0) {
            EXPECT_EQ(w.mtvSelectedNode->text().trimmed(), s.found);
        }
    }
}

} // namespace
