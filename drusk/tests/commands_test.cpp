// The View commands, the save drop-down and the recent files, as one table
// from what the user works (menu item, key, toolbar button, drop-down entry)
// to what the window then shows.
#include "drusk/tests/SmallMenuFixture.h"

#include "common/cRecentFiles.h"
#include "common/cSplitter.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "drusk/mProgramSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "testsupport/editor/FakeHost.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace drusk::test {
namespace {

using platform::ui::Answer;
using platform::ui::Button;
using platform::ui::ButtonMenu;
using platform::ui::Node;

// Works the running window through its menu items, shortcuts, toolbar buttons and drop-down
// entries, and reads the results back from the widgets. The tests below describe each step as a
// Trigger, hand it to work() and then check the window, the settings globals or the files written.
class DruskCommandTable : public DruskSmallMenuTest {
protected:
    frmMain& startOnMenu(const QByteArray& drusk = {})
    {
        // The extra text is appended directly behind the last [Drusk] key, so it has to be whole
        // key lines, each ended by \r\n. The settings are put down before start(), so they are in
        // place when the window comes up.
        putSettings(commonSettings() + "[Drusk]\r\nMainWindowMaxmized=0\r\n" + drusk);
        frmMain& frm = start(m_menu);
        frm.resize(900, 700);
        return frm;
    }
    QAction* item(const QString& name) const { return platform::ui::findMenuItem(&window(), name); }
    Button button(const QString& key) const { return window().Toolbar1->button(key); }
    // The entry of a drop-down button by its key.
    ButtonMenu entry(const QString& buttonKey, const QString& entryKey) const
    {
        const Button b = button(buttonKey);
        // Menu entries count from 1, so the last index is menuCount() itself.
        for (int i = 1; i <= b->menuCount(); ++i)
            if (b->menuEntry(i).key == entryKey)
                return b->menuEntry(i);
        // This marks the test as failed but does not stop it; the caller goes on with a
        // default-made entry.
        ADD_FAILURE() << "no entry " << entryKey.toStdString();
        return {};
    }

    // How a step is worked.
    struct Trigger {
        enum Kind { Menu, Key, ToolbarButton, DropDown } kind;
        QString name;     // menu item; button key; drop-down button key
        // The defaults let most steps give only kind and name. A Key step passes {} here to reach
        // the shortcut behind it.
        QString entry = {};    // drop-down entry key
        QKeySequence key = {}; // Key: the item's shortcut, pressed on the window
    };
    // An ASSERT that fails in here leaves only this function, so the calling test still runs the
    // checks that follow the step.
    void work(const Trigger& t)
    {
        frmMain& frm = window();
        switch (t.kind) {
        case Trigger::Menu:
            ASSERT_TRUE(item(t.name)) << t.name.toStdString();
            item(t.name)->trigger();
            break;
        case Trigger::Key: {
            ASSERT_TRUE(item(t.name));
            // Checked before the key is sent, so a changed shortcut is reported as such and not
            // just as a command that had no effect.
            EXPECT_EQ(item(t.name)->shortcut(), t.key);
            frm.activateWindow();
            // Qt matches a window's shortcuts only while that window is active, so without this
            // the key press could pass without triggering the item.
            QApplication::setActiveWindow(&frm);
            // Only the first combination is sent, so a shortcut made of several key strokes in a
            // row cannot be tested this way.
            const QKeyCombination combination = t.key[0];
            QTest::keyClick(frm.TreeView1, combination.key(), combination.keyboardModifiers());
            break;
        }
        case Trigger::ToolbarButton: {
            const Button b = button(t.name);
            ASSERT_TRUE(b) << t.name.toStdString();
            // A check button changes its own state before the click reaches the window.
            if (b->style() == platform::ui::ButtonStyle::Check)
                b->setValue(!b->value());
            emit frm.Toolbar1->buttonClick(b);
            break;
        }
        case Trigger::DropDown:
            // Opening comes first, as it does for a user, because the window brings entries up to
            // date at that moment. The entry is fetched in the next statement and so carries the
            // refreshed state.
            emit frm.Toolbar1->buttonDropDown(button(t.name));
            emit frm.Toolbar1->buttonMenuClick(button(t.name), entry(t.name, t.entry));
            break;
        }
    }
    // Panes next to each other share the same top edge; panes one above the other cannot.
    bool sideBySide() const
    {
        return window().TreeView1->geometry().top() == window().picSpliterContainer2->geometry().top();
    }
    // "First" depends on the layout: further left when the panes are side by side, higher up when
    // they are stacked.
    bool listsFirst() const
    {
        const QRect tree = window().TreeView1->geometry();
        const QRect lists = window().picSpliterContainer2->geometry();
        return sideBySide() ? lists.left() < tree.left() : lists.top() < tree.top();
    }
};

// All steps run on one window, and each starts from what the one before it left behind. The swap,
// for example, is still in force when the panels go back to one above the other, so steps cannot
// be reordered or removed singly.
TEST_F(DruskCommandTable, TheViewCommands)
{
    frmMain& frm = startOnMenu();
    const Node file = frm.Document->mtvRootNode->child();
    // Children count from 0, so this is the third entry of the first menu.
    const Node tools = file->childNodes().at(2);
    // The selection starts two levels below the first menu, so the collapse step has to move it
    // up.
    frm.TreeView1->setSelectedItem(tools->child());
    using T = Trigger;
    struct Step {
        const char* name;
        Trigger trigger;
        std::function<void()> check;
    };
    // These three items depend on the command list: they are disabled while it is hidden and
    // enabled again once it is back.
    const auto listItemsEnabled = [&](bool on) {
        for (QAction* a : {frm.mnuViewVerticalPanels, frm.mnuViewSwapPanels, frm.mnuViewShowCategoryList})
            EXPECT_EQ(a->isEnabled(), on) << a->objectName().toStdString();
    };
    const Step steps[] = {
        {"Toolbar off", {T::Menu, "mnuViewToolbar"}, [&] {
             EXPECT_FALSE(frm.Toolbar1->isVisible());
             EXPECT_FALSE(frm.mnuViewToolbar->isChecked());
             EXPECT_EQ(ToolbarVisible, 0);
         }},
        {"Toolbar on", {T::Menu, "mnuViewToolbar"}, [&] {
             EXPECT_TRUE(frm.Toolbar1->isVisible());
             EXPECT_TRUE(frm.mnuViewToolbar->isChecked());
         }},
        {"Status bar off", {T::Menu, "mnuViewStatusBar"}, [&] {
             EXPECT_FALSE(frm.StatusBar1->isVisible());
             EXPECT_FALSE(frm.mnuViewStatusBar->isChecked());
             EXPECT_EQ(StatusBarVisible, 0);
         }},
        {"Status bar on", {T::Menu, "mnuViewStatusBar"}, [&] {
             EXPECT_TRUE(frm.StatusBar1->isVisible());
             EXPECT_TRUE(frm.mnuViewStatusBar->isChecked());
         }},
        {"Command list off from the menu", {T::Menu, "mnuViewShowCommandList"}, [&] {
             EXPECT_FALSE(frm.picSpliterContainer2->isVisible());
             // Until the panels are swapped, the lists are the splitter's right pane.
             EXPECT_FALSE(frm.cSp->RightPanelVisible());
             EXPECT_FALSE(frm.mnuViewShowCommandList->isChecked());
             // The menu item and the button show one state, so working either has to update the
             // other.
             EXPECT_FALSE(button("o")->value());
             listItemsEnabled(false);
         }},
        {"Command list on from button o", {T::ToolbarButton, "o"}, [&] {
             EXPECT_TRUE(frm.picSpliterContainer2->isVisible());
             EXPECT_TRUE(frm.mnuViewShowCommandList->isChecked());
             EXPECT_TRUE(button("o")->value());
             EXPECT_EQ(CmmandListVisible, 1);
             listItemsEnabled(true);
         }},
        {"Category list off", {T::Menu, "mnuViewShowCategoryList"}, [&] {
             EXPECT_FALSE(frm.ListView2->isVisible());
             EXPECT_FALSE(frm.mnuViewShowCategoryList->isChecked());
             EXPECT_EQ(CategoryListVisible, 0);
         }},
        {"Category list on", {T::Menu, "mnuViewShowCategoryList"}, [&] {
             EXPECT_TRUE(frm.ListView2->isVisible());
             EXPECT_TRUE(frm.mnuViewShowCategoryList->isChecked());
         }},
        {"Vertical panels: side by side", {T::Menu, "mnuViewVerticalPanels"}, [&] {
             EXPECT_TRUE(sideBySide());
             EXPECT_TRUE(frm.mnuViewVerticalPanels->isChecked());
             EXPECT_EQ(VerticalPanels, 1);
             // Turning the panels does not swap them: the tree is still first, now on the left.
             EXPECT_FALSE(listsFirst());
         }},
        {"Swap panels", {T::Menu, "mnuViewSwapPanels"}, [&] {
             EXPECT_TRUE(listsFirst());
             EXPECT_EQ(SwapPanel, 1);
             // The swap item carries no check mark, so its state shows only in SwapPanel and in
             // the positions.
             EXPECT_FALSE(frm.mnuViewSwapPanels->isCheckable());
         }},
        {"Swapped, then the command list off: the left pane goes", {T::Menu, "mnuViewShowCommandList"}, [&] {
             // After the swap the lists sit in the splitter's left pane, so hiding them must take
             // that one and leave the tree visible on the right.
             EXPECT_FALSE(frm.cSp->LeftPanelVisible());
             EXPECT_TRUE(frm.cSp->RightPanelVisible());
             EXPECT_FALSE(frm.picSpliterContainer2->isVisible());
             EXPECT_TRUE(frm.TreeView1->isVisible());
             listItemsEnabled(false);
         }},
        {"and on again", {T::ToolbarButton, "o"}, [&] {
             EXPECT_TRUE(frm.picSpliterContainer2->isVisible());
             EXPECT_TRUE(listsFirst());
         }},
        {"Vertical panels: one above the other, still swapped", {T::Menu, "mnuViewVerticalPanels"}, [&] {
             EXPECT_FALSE(sideBySide());
             EXPECT_FALSE(frm.mnuViewVerticalPanels->isChecked());
             // The setting is 1 for side by side and 2 for one above the other, not 1 and 0 as
             // with the on/off settings above.
             EXPECT_EQ(VerticalPanels, 2);
             EXPECT_TRUE(listsFirst());
         }},
        {"Sorted list from the menu", {T::Menu, "mnuViewSortList"}, [&] {
             EXPECT_TRUE(frm.ListView1->sorted());
             EXPECT_TRUE(frm.mnuViewSortList->isChecked());
             EXPECT_TRUE(button("n")->value());
             EXPECT_EQ(SortedList, 1);
             EXPECT_EQ(frm.StatusBar1->panel(2)->text(), QStringLiteral("  ") + frm.Document->mtvCurrentMenuNode->text());
         }},
        {"Sorted list off from button n", {T::ToolbarButton, "n"}, [&] {
             EXPECT_FALSE(frm.ListView1->sorted());
             EXPECT_FALSE(frm.mnuViewSortList->isChecked());
             EXPECT_FALSE(button("n")->value());
             EXPECT_EQ(SortedList, 0);
         }},
        {"Collapse tree by Ctrl+F2", {T::Key, "mnuViewCollapseAll", {}, QKeySequence(Qt::CTRL | Qt::Key_F2)}, [&] {
             EXPECT_FALSE(file->expanded());
             EXPECT_TRUE(frm.Document->mtvRootNode->expanded());
             // The node selected at the start now lies inside a collapsed branch, so the selection
             // has moved up to the menu that still shows.
             EXPECT_EQ(frm.TreeView1->selectedItem(), file);
         }},
        {"Expand tree by Ctrl+F1", {T::Key, "mnuViewExpandAll", {}, QKeySequence(Qt::CTRL | Qt::Key_F1)}, [&] {
             EXPECT_TRUE(file->expanded());
             // Expanding reaches nested menus too, not just the top level.
             EXPECT_TRUE(tools->expanded());
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        work(s.trigger);
        s.check();
    }
}

TEST_F(DruskCommandTable, TheSaveModesKeepTheirMode)
{
    frmMain& frm = startOnMenu();
    struct Step {
        const char* name;
        Trigger trigger;
        const char* written; // how cm_Copy (3101) is written
        int mode;
    };
    using T = Trigger;
    // Order matters: the plain saves follow a save with a chosen mode and must repeat it. $C1D is
    // the same command in hexadecimal: 12*256 + 1*16 + 13 = 3101.
    const Step steps[] = {
        {"st", {T::DropDown, "c", "st"}, "cm_Copy", 1},
        {"sh", {T::DropDown, "c", "sh"}, "$C1D", 3},
        {"plain save keeps hexadecimal", {T::ToolbarButton, "c"}, "$C1D", 3},
        {"sd", {T::DropDown, "c", "sd"}, "3101", 2},
        {"Ctrl+S keeps decimal", {T::Menu, "mnuFileSave"}, "3101", 2},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Each save clears the flag, so it is set anew for every step; otherwise the check below
        // would pass without a save.
        frm.Document->mblnDocumentChanged = true;
        work(s.trigger);
        EXPECT_EQ(frm.Document->SaveMode, s.mode);
        EXPECT_FALSE(frm.Document->mblnDocumentChanged);
        const QByteArray bytes = bytesOf(m_menu);
        // The line end is part of the pattern, so a longer value that merely begins with the
        // expected one does not match.
        EXPECT_TRUE(bytes.contains(QByteArray("\"&Copy\\tF5\", ") + s.written + "\r\n")) << bytes.constData();
        // The tooltip follows the mode: 1 gives resource 3000, 2 gives 3001 and 3 gives 3002.
        EXPECT_EQ(button("c")->toolTipText(), GetResourceString(2999 + s.mode));
    }
}

TEST_F(DruskCommandTable, SaveAndRestartFromTheDropDown)
{
    put(QStringLiteral("TC\\Totalcmd.exe"), "MZ");
    frmMain& frm = startOnMenu();
    ASSERT_TRUE(Profile->WriteValue(QStringLiteral("Common"), QStringLiteral("TCRestartDelay"), QStringLiteral("100"),
                                    SuiteSettingsFile));
    // Opening the drop-down enables sr exactly while the host runs.
    emit frm.Toolbar1->buttonDropDown(button("c"));
    EXPECT_FALSE(entry("c", "sr").enabled);
    orvane::test::FakeHost host{sandbox};
    ASSERT_TRUE(host.runAsUser());
    // The enabled state is worked out on opening, so the drop-down has to be opened again after
    // the host has started.
    emit frm.Toolbar1->buttonDropDown(button("c"));
    EXPECT_TRUE(entry("c", "sr").enabled);

    frm.Document->mtvRootNode->child()->setText(QStringLiteral("&Changed"));
    // The text was changed directly on the node, past the window's own editing, so the flag is set
    // by hand.
    frm.Document->mblnDocumentChanged = true;
    // Recording has to be set up before the click, since the restart happens within work().
    host.recordNextStart(QStringLiteral("restart"));
    work({Trigger::DropDown, "c", "sr"});
    EXPECT_TRUE(bytesOf(m_menu).contains("&Changed"));
    const auto arguments = host.recorded(QStringLiteral("restart"));
    // Stops the test if no restart was recorded, as the next line dereferences the optional.
    ASSERT_TRUE(arguments.has_value());
    EXPECT_EQ(*arguments, QStringList{QStringLiteral("/i=C:\\TC\\wincmd.ini")});
    EXPECT_TRUE(host.isRunning());
}

TEST_F(DruskCommandTable, TheRecentFilesFromTheOpenDropDown)
{
    const QString two = put(QStringLiteral("Menus\\two.mnu"), "POPUP \"&Two\"\r\nEND_POPUP\r\n");
    frmMain& frm = startOnMenu("RecentFiles1=C:\\Menus\\two.mnu\r\n");
    // The settings named two.mnu as the first recent file, but opening m_menu at the start put
    // that in front and moved two.mnu to place 2.
    ASSERT_EQ(frm.RecentFiles->ListItems(1), m_menu);
    ASSERT_EQ(frm.RecentFiles->ListItems(2), two);
    // Only the last seven characters, the length of "two.mnu", are compared, so whatever stands
    // before the file name is left open.
    EXPECT_EQ(entry("b", "2").text.right(7), QStringLiteral("two.mnu"));

    work({Trigger::DropDown, "b", "2"});
    EXPECT_EQ(frm.gstrCurrentFile, two);
    EXPECT_EQ(frm.Document->mtvRootNode->child()->text(), QStringLiteral("&Two"));
    // Opening a file from the list moves it to the front.
    EXPECT_EQ(frm.RecentFiles->ListItems(1), two);

    // Clear List, the last entry: asked first, Yes empties the list and the stored one.
    const QString clear = QString::number(frm.RecentFiles->Max() + 2);
    // Confirms that the computed key, Max() plus 2, really names this entry before it is clicked.
    EXPECT_EQ(entry("b", clear).text, QStringLiteral("Clear List"));
    // The answer has to be queued before the click, because the question comes up while work() is
    // running.
    script.expectMessage(QStringLiteral("Are you sure?"), Answer::Yes);
    work({Trigger::DropDown, "b", clear});
    // Nothing left pending means the question was really asked.
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(IsDataNotFound(frm.RecentFiles->ListItems(1)));
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("RecentFiles1")), kMarker);
    // Clearing the list leaves the open file as it is.
    EXPECT_EQ(frm.gstrCurrentFile, two);
}

} // namespace
} // namespace drusk::test
