// The View, Search and Help commands, the toolbar's buttons and right click,
// and the command list's context menu, run as a user runs them.
#include "drusk/tests/SmallMenuFixture.h"

#include "common/frmSearchFor.h"
#include "common/globals.h"
#include "drusk/mMenuFile.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"

#include <QAction>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace drusk::test {
namespace {

using platform::ui::Answer;
using platform::ui::Button;
using platform::ui::Item;
using platform::ui::Node;

// Looks things up the way the tests name them: menu items by object name, tree nodes by caption,
// list rows by command name.
class DruskViewTest : public DruskSmallMenuTest {
protected:
    // Gives each test the same menu file and the same window size to start from.
    frmMain& startOnMenu()
    {
        frmMain& frm = start(m_menu);
        frm.resize(900, 700);
        return frm;
    }
    // EXPECT reports a wrong name but does not stop the test; the null pointer is then returned as
    // it is.
    QAction* action(const char* name) const
    {
        QAction* item = platform::ui::findMenuItem(&window(), QString::fromLatin1(name));
        EXPECT_TRUE(item) << name;
        return item;
    }
    // The caption must match in full, including the mnemonic and the hotkey text behind it.
    Node node(const QString& text) const
    {
        for (const Node& n : window().TreeView1->nodes())
            if (n->text() == text)
                return n;
        return {};
    }
    // Column 1 of the command list holds the command name.
    Item row(const QString& name) const { return window().ListView1->findItem(name, 1); }
    // The tag is parsed just for the success flag; the comma expression drops the number, so
    // catalogue row 0 counts as well. Rows whose tag is not a number fall out.
    QStringList selectedNames() const
    {
        QStringList out;
        // Command rows only (their tag is the catalogue row).
        for (const Item& r : window().ListView1->selectedItems())
            if (bool numeric = false; (r->tag().toString().toInt(&numeric), numeric))
                out << r->subItem(1);
        // Sorted, so that expected lists do not depend on the order of the rows.
        out.sort();
        return out;
    }
};

// Collapse All closes the menus but not the root and moves the selection to the first top-level
// item; Expand All opens everything and leaves the selection alone.
TEST_F(DruskViewTest, ExpandAndCollapseTree)
{
    frmMain& frm = startOnMenu();
    const Node file = node(QStringLiteral("&File\\tAlt+F"));
    const Node tools = node(QStringLiteral("&Tools"));
    ASSERT_TRUE(file && tools);
    const Node zip = tools->child();
    // The control's selection and the window's own state are set separately, so both start on an
    // item inside a menu that is about to close.
    frm.TreeView1->setSelectedItem(zip);
    frm.TreeNodeClick(zip);

    action("mnuViewCollapseAll")->trigger();
    EXPECT_TRUE(frm.Document->mtvRootNode->expanded());
    EXPECT_FALSE(file->expanded());
    EXPECT_FALSE(tools->expanded());
    // The first item under the root is selected as by a click: it is the current menu.
    EXPECT_EQ(frm.TreeView1->selectedItem(), file);
    EXPECT_EQ(frm.Document->mtvSelectedNode, file);

    // Puts the selection back on the inner item, to show that Expand All does not move it.
    frm.TreeView1->setSelectedItem(zip);
    action("mnuViewExpandAll")->trigger();
    for (const Node& n : frm.TreeView1->nodes()) {
        // Items without children have nothing to open and are left out.
        if (n->child()) {
            EXPECT_TRUE(n->expanded()) << n->text().toStdString();
        }
    }
    EXPECT_EQ(frm.TreeView1->selectedItem(), zip);
    EXPECT_EQ(action("mnuViewExpandAll")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F1));
    EXPECT_EQ(action("mnuViewCollapseAll")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F2));

    // An empty tree: both skip what fails.
    action("mnuFileNew")->trigger();
    // With only the root left, Collapse All finds no first item to select.
    for (const Node& n : frm.TreeView1->nodes())
        if (n != frm.Document->mtvRootNode)
            frm.TreeView1->remove(n);
    action("mnuViewCollapseAll")->trigger();
    action("mnuViewExpandAll")->trigger();
    EXPECT_TRUE(frm.Document->mtvRootNode->expanded());
}

// Walks the hits in the order cm_Copy, cm_Delete, cm_Zip, first with the dialog's button, then
// with Find Next, the last time with the dialog hidden.
TEST_F(DruskViewTest, FindFromTheToolbarAndFindNext)
{
    frmMain& frm = startOnMenu();
    EXPECT_FALSE(frm.mnuSearchFindNext->isEnabled());
    EXPECT_FALSE(frm.mblnFindWindowOpened);
    // The search goes over the rows of the list, so all categories are shown first.
    frm.ShowAllCategory();

    emit frm.Toolbar1->buttonClick(frm.Toolbar1->button(QStringLiteral("q")));
    // The same window object serves the whole test. Hiding it keeps the text and the position from
    // which the next search goes on.
    frmSearchFor& find = SearchWindow();
    EXPECT_TRUE(find.isVisible());
    EXPECT_EQ(find.parentWidget(), &frm);
    EXPECT_TRUE(frm.mblnFindWindowOpened);

    // The name column; "cm_" + "files" finds cm_Copy... in catalogue order.
    find.optColumn[1]->click();
    // Find Next was disabled at the start; entering a text is enough to enable it, before any
    // search has run.
    find.cboFindWhat->setEditText(QStringLiteral("files"));
    EXPECT_TRUE(frm.mnuSearchFindNext->isEnabled());
    find.cboFindWhat->setEditText(QStringLiteral("cm_"));
    // Each hit becomes the only selection and the current row, whatever was selected before.
    frm.ListView1->setSelectedItem(row(QStringLiteral("cm_Zip")));
    // The search starts from its own position, not from the selected row: with cm_Zip selected the
    // first hit is still cm_Copy.
    QTest::mouseClick(find.cmdFindNext, Qt::LeftButton);
    EXPECT_EQ(selectedNames(), QStringList{"cm_Copy"});
    EXPECT_EQ(frm.mliCurrentListItem, row(QStringLiteral("cm_Copy")));
    // F3 searches on from the hit, also with the window hidden.
    frm.mnuSearchFindNext->trigger();
    EXPECT_EQ(selectedNames(), QStringList{"cm_Delete"});
    // Counts all selected rows, also those without a numeric tag, which selectedNames() leaves
    // out.
    EXPECT_EQ(frm.ListView1->selectedItems().size(), 1u);
    EXPECT_EQ(frm.mliCurrentListItem, row(QStringLiteral("cm_Delete")));
    find.hide();
    frm.mnuSearchFindNext->trigger();
    EXPECT_EQ(selectedNames(), QStringList{"cm_Zip"});

    // Ctrl+F opens it again from the top, text selected.
    action("mnuSearchFind")->trigger();
    EXPECT_TRUE(find.isVisible());
    // Position 0 makes the next search begin at the top again, although the last hit was cm_Zip.
    EXPECT_EQ(find.mlngSearchStartPosition, 0);
    EXPECT_EQ(action("mnuSearchFind")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_F));
    find.hide();
}

// A right click on the Find button runs Find Next, unless ToolbarIgnoreRightClick is 1; elsewhere
// on the toolbar it pops up the toolbar menu.
TEST_F(DruskViewTest, RightClickOnTheToolbar)
{
    frmMain& frm = startOnMenu();
    frm.ShowAllCategory();
    const Button find = frm.Toolbar1->button(QStringLiteral("q"));
    ASSERT_TRUE(find);
    // The global factor is used once it is set; otherwise the platform's value stands in, so that
    // no offset becomes zero.
    const double px = TwipsPerPixelX > 0 ? TwipsPerPixelX : platform::ui::twipsPerPixelX();
    const double left = find->leftTwips();
    const double right = left + find->widthTwips();

    // Find Next armed with a search text that hits cm_Copy.
    SearchWindow().optColumn[1]->click();
    SearchWindow().cboFindWhat->setEditText(QStringLiteral("cm_Copy"));
    // Find Next has to work from the stored text while the search window is hidden.
    SearchWindow().hide();
    frm.ListView1->setSelectedItem(row(QStringLiteral("cm_Zip")));

    struct Case {
        const char* name;
        const char* ignore; // ToolbarIgnoreRightClick; null: absent
        // Mouse button as passed to mouseUp: 2 is the right one, 1 the left one.
        int button;
        // In twips, the unit of the button's position and width.
        double x;
        bool findNextEnabled;
        bool menu;   // the toolbar menu pops up
        bool found;  // Find Next ran
    };
    // The sensitive area is narrower than the button. With 15 twips to a pixel and a button from
    // 300 to 600, x = 330 counts as on it, while 315 and 585 bring up the menu. A setting that is
    // absent or not a number acts like 0. With Find Next disabled, a click on the button does
    // nothing at all.
    const Case cases[] = {
        {"on Find, key absent", nullptr, 2, (left + right) / 2, true, false, true},
        {"on Find, 0", "0", 2, left + 2 * px, true, false, true},
        {"on Find, 1", "1", 2, (left + right) / 2, true, true, false},
        {"on Find, not a number", "x", 2, (left + right) / 2, true, false, true},
        {"on Find, Find Next disabled", "0", 2, (left + right) / 2, false, false, false},
        {"on the left edge plus a pixel", "0", 2, left + px, true, true, false},
        {"on the right edge minus a pixel", "0", 2, right - px, true, true, false},
        {"elsewhere", "0", 2, right + 20 * px, true, true, false},
        {"left button", "0", 1, (left + right) / 2, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for every case after the window has started, so the click has to read the
        // setting at that moment. Without a value the key is missing, not left over from the case
        // before.
        QByteArray settings = commonSettings() + "[Drusk]\r\nMainWindowMaxmized=0\r\n";
        if (c.ignore)
            settings += QByteArray("ToolbarIgnoreRightClick=") + c.ignore + "\r\n";
        putSettings(settings);
        frm.mnuSearchFindNext->setEnabled(c.findNextEnabled);
        // Back to the top, so that a search hits cm_Copy whatever the previous case did.
        SearchWindow().mlngSearchStartPosition = 0;
        frm.ListView1->setSelectedItem(row(QStringLiteral("cm_Zip")));
        // Leaves cm_Zip as the only selected row; if cm_Copy is selected afterwards, this click's
        // search did it.
        for (const Item& r : frm.ListView1->items())
            r->setSelected(r == row(QStringLiteral("cm_Zip")));
        // The popup is closed without a choice; the pending count after the click shows that it
        // did appear.
        if (c.menu)
            script.expectPopup(QStringLiteral("mnuToolbar"), std::nullopt);
        emit frm.Toolbar1->mouseUp(c.button, 0, c.x, 10);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(row(QStringLiteral("cm_Copy"))->selected(), c.found);
    }

    // The toolbar menu's one item opens the customiser over the main window.
    bool shown = false;
    // Both answers are queued before the click, because popup and dialog run inside the mouseUp
    // call. The menu choice comes first, then the dialog it opens.
    script.expectPopup(QStringLiteral("mnuToolbar"), QStringLiteral("mnuToolbarCustomize"));
    script.expectDialog(QStringLiteral("frmToolbarCustomize"), [&](QDialog& dlg) {
        shown = true;
        EXPECT_EQ(dlg.parentWidget(), &frm);
        dlg.reject();
    });
    emit frm.Toolbar1->mouseUp(2, 0, right + 20 * px, 10);
    // Proves that the dialog callback ran; otherwise its check of the parent would be skipped
    // unnoticed.
    EXPECT_TRUE(shown);
}

// Pairs each toolbar key with the Edit menu item it must trigger, and counts that one trigger.
TEST_F(DruskViewTest, ToolbarButtonsRunTheirEditCommands)
{
    frmMain& frm = startOnMenu();
    const std::pair<const char*, const char*> buttons[] = {
        {"d", "mnuEditAddMenu"},    {"e", "mnuEditAddSubMenu"}, {"f", "mnuEditAddseparator"},
        {"g", "mnuEditAddComment"}, {"h", "mnuEditDelete"},     {"i", "mnuEditRename"},
        {"j", "mnuEditMoveUp"},     {"k", "mnuEditMoveDown"},   {"l", "mnuEditMoveTo"},
        {"m", "mnuEditDefinition"}};
    for (const auto& [key, name] : buttons) {
        SCOPED_TRACE(key);
        QAction* item = action(name);
        ASSERT_TRUE(item);
        // Only which command runs is shown here; the commands' effects are the Edit tests'.
        QObject::disconnect(item, &QAction::triggered, nullptr, nullptr);
        // Created after the disconnect, which cuts all receivers of the signal and would cut the
        // spy as well.
        QSignalSpy spy(item, &QAction::triggered);
        // Asked for in upper case, "D" for the table's "d", whereas the Find button is fetched
        // elsewhere as lower-case "q".
        const Button button = frm.Toolbar1->button(QString::fromLatin1(key).toUpper());
        ASSERT_TRUE(button) << "default layout holds the button";
        emit frm.Toolbar1->buttonClick(button);
        EXPECT_EQ(spy.count(), 1);
    }
}

// Goes through the entries by index: 3 selects all commands, 4 those in the menu, 5 those not in
// it, 0 adds the selected ones, 1 removes them, 7 opens the definition.
TEST_F(DruskViewTest, TheCommandListsContextMenu)
{
    frmMain& frm = startOnMenu();
    frm.ShowAllCategory();
    const auto entry = [&](int index) { frm.mnuListViewContextMenu->item(index)->trigger(); };
    entry(3);
    const QStringList all = selectedNames();
    for (const char* name : {"cm_Copy", "cm_Brief", "cm_Odd", "em_notes", "em_console"})
        EXPECT_TRUE(all.contains(QLatin1String(name))) << name;
    entry(4);
    const QStringList active = selectedNames();
    // The names come sorted, which puts cm_2Panels before cm_Copy.
    EXPECT_EQ(active, QStringList({QStringLiteral("cm_2Panels"), QStringLiteral("cm_Copy"), QStringLiteral("cm_Zip"),
                                   QStringLiteral("em_notes")}));
    entry(5);
    const QStringList inactive = selectedNames();
    // Together with the loop below this shows a clean split: no command is in both selections and
    // none is missing from both.
    EXPECT_EQ(active.size() + inactive.size(), all.size());
    for (const QString& name : active)
        EXPECT_FALSE(inactive.contains(name)) << name.toStdString();

    // Add: the selected rows' commands go into the menu; Remove takes them out.
    frm.ListView1->setSelectedItem(row(QStringLiteral("cm_Brief")));
    // Selects exactly two rows, both not yet in the menu, so the counter must rise by 2.
    for (const Item& r : frm.ListView1->items())
        r->setSelected(r == row(QStringLiteral("cm_Brief")) || r == row(QStringLiteral("cm_Delete")));
    const int before = frm.Document->mlngCommandsInMenu;
    entry(0);
    EXPECT_EQ(frm.Document->mlngCommandsInMenu, before + 2);
    EXPECT_TRUE(frm.Catalogue.GetCommandExistInMenu(row(QStringLiteral("cm_Brief"))->tag().toInt()));
    entry(4);
    // Four commands were in the menu, so six must be selected now.
    EXPECT_EQ(selectedNames().size(), active.size() + 2) << selectedNames().join(QLatin1Char(',')).toStdString();
    // Entry 4 has just selected all six, and Remove works on the selection; without choosing the
    // two again it would take out the others too.
    frm.ListView1->setSelectedItem(row(QStringLiteral("cm_Brief")));
    for (const Item& r : frm.ListView1->items())
        r->setSelected(r == row(QStringLiteral("cm_Brief")) || r == row(QStringLiteral("cm_Delete")));
    entry(1);
    EXPECT_EQ(frm.Document->mlngCommandsInMenu, before);
    EXPECT_FALSE(frm.Catalogue.GetCommandExistInMenu(row(QStringLiteral("cm_Brief"))->tag().toInt()));

    // Definition runs the Edit menu's item.
    QAction* definition = action("mnuEditDefinition");
    QObject::disconnect(definition, &QAction::triggered, nullptr, nullptr);
    // As with the toolbar buttons, the spy is attached after the real receivers are cut, so no
    // definition dialog opens.
    QSignalSpy spy(definition, &QAction::triggered);
    entry(7);
    EXPECT_EQ(spy.count(), 1);
    script.expectMessage(QString(), Answer::No); // the save question at the close
}

// The missing help file must lead to a message, and the About box must open over the main window.
TEST_F(DruskViewTest, HelpAndAbout)
{
    frmMain& frm = startOnMenu();
    // No help file beside the program.
    script.expectMessage(QStringLiteral("File not found."), Answer::OK);
    action("mnuHelpHelpTopics")->trigger();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(action("mnuHelpHelpTopics")->shortcut(), QKeySequence(Qt::Key_F1));

    bool shown = false;
    script.expectDialog(QStringLiteral("frmAbout"), [&](QDialog& dlg) {
        shown = true;
        EXPECT_EQ(dlg.parentWidget(), &frm);
        // The dialog is modal, so it has to be closed from inside the callback before trigger()
        // can return.
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    action("mnuHelpAbout")->trigger();
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace drusk::test
