/*
 * Drives the Delete All dialog through a running main window and checks what is ticked when it
 * opens, what OK empties, and what reaches the settings and the host ini files. Each test starts
 * the window, then hands a fixture helper two callbacks: a command that opens the dialog and the
 * actions to take in it. The assertions after that look at the main window's section lists.
 * Shift+Del and the toolbar button tick boxes according to the section shown, while Ctrl+Shift+Del
 * ticks them from the stored DelAllSelection numbers. The host ini files stay as they were until
 * Save.
 */
#include "platform/ui/testing/scripted_responder.h"
#include "wendry/frmDeleteAll.h"
#include "wendry/tests/WendryWindow.h"

#include <QCheckBox>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::Node;

// Ticks or clears a node's box as a click on it does.
void UserChecks(platform::ui::TreeView* tree, const QString& key, bool on)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (tree->nodeOf(*it)->key() == key) {
            (*it)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
            // Stops at the first match. The tick may already have changed other boxes, as the
            // root's does, so the walk does not go on.
            return;
        }
    // Reached when no node has the key. The failure is not fatal, so the test carries on with the
    // tree unchanged.
    ADD_FAILURE() << "no node " << key.toStdString();
}

// The keys come in the order of nodes(), so comparing the result with a list checks order as well
// as membership. The root is listed too when its own box is ticked.
QStringList Checked(const platform::ui::TreeView* tree)
{
    QStringList keys;
    for (const Node& node : tree->nodes())
        if (node->checked())
            keys << node->key();
    return keys;
}

// The order matters: a key's position, counted from 0, is its number in DelAllSelection. "3,13"
// means SearchName and LeftHistory, and "11,12" means LeftTabs and RightTabs. Position 0 is the
// root, which is why the tests use mid(1) to get the sections alone.
const QStringList kAllNodes = {"RootNode", "Command line history", "Selection", "SearchName", "SearchIn",
                               "SearchText", "Searches", "RenameTemplates", "RenameSearchFind",
                               "RenameSearchReplace", "Rename", "LeftTabs", "RightTabs", "LeftHistory",
                               "RightHistory", "MkDirHistory", "SyncOptions", "AttrPlugin", "SplitPerFile",
                               "OldConnections"};

class WendryDeleteAll : public WendryWindow {
protected:
    // Runs a command that opens Delete All; `user` acts in it.
    void deleteAll(const std::function<void()>& command, const std::function<void(wendry::frmDeleteAll&)>& user)
    {
        // The script has to exist before the command runs, because the dialog is answered while
        // the command is still executing. Each `user` callback ends with OK or Cancel so that the
        // dialog closes.
        platform::ui::ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmDeleteAll"),
                            [&](QDialog& d) { user(static_cast<wendry::frmDeleteAll&>(d)); });
        command();
        // Zero pending shows that the dialog really opened; otherwise the checks inside `user`
        // would be skipped unnoticed.
        EXPECT_EQ(script.pending(), 0);
    }
    // The keys reach the main window while it is the active one.
    void activate()
    {
        w()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w()));
    }
    void shiftDel()
    {
        activate();
        QTest::keyClick(w()->HistoryList1->ListView1, Qt::Key_Delete, Qt::ShiftModifier);
    }
    void ctrlShiftDel()
    {
        activate();
        QTest::keyClick(w()->HistoryList1->ListView1, Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier);
    }
    int entries(const QString& section) const
    {
        // Both ends are inclusive, so a section at 4 to 6 has 6 - 4 + 1 = 3 entries. A negative
        // start means the section has none.
        const auto [start, end] = w()->HistoryList1->ListView2().GetStartEnd(section);
        return start < 0 ? 0 : end - start + 1;
    }
};

TEST_F(WendryDeleteAll, ShiftDelOnTheOverviewEmptiesEverySectionAndNothingIsWrittenBeforeSave)
{
    start();
    const QByteArray wincmdBefore = tcFile("wincmd.ini");
    const QByteArray wcxftpBefore = tcFile("wcx_ftp.ini");
    deleteAll([this] { shiftDel(); }, [](wendry::frmDeleteAll& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Delete All"));
        EXPECT_EQ(d.Label1->text(), QStringLiteral("Check section(s) you want delete."));
        EXPECT_EQ(d.Check1->text(), QStringLiteral("&Also delete locked tabs"));
        EXPECT_EQ(d.TreeView1->count(), 20);
        EXPECT_EQ(Checked(d.TreeView1), kAllNodes);
        EXPECT_TRUE(d.Check1->isEnabled());
        EXPECT_TRUE(d.cmdOK->isEnabled());
        QTest::mouseClick(d.cmdOK, Qt::LeftButton);
    });
    for (const QString& section : kAllNodes.mid(1))
        EXPECT_EQ(entries(section), 0) << section.toStdString();
    // The root's own number 0 is stored along with the 19 sections.
    EXPECT_EQ(stored(QStringLiteral("Wendry"), QStringLiteral("DelAllSelection")),
              QStringLiteral("0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19"));
    // The overview is shown again, empty; the host files wait for Save.
    EXPECT_EQ(w()->HistoryList1->CurrentSection(), QStringLiteral("RootNode"));
    EXPECT_TRUE(w()->Changed());
    EXPECT_EQ(tcFile("wincmd.ini"), wincmdBefore);
    EXPECT_EQ(tcFile("wcx_ftp.ini"), wcxftpBefore);
    {
        // Closing with unsaved deletions asks first and names both host files. Cancel makes
        // close() return false and keeps the window and its changes for the Save below.
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("Save changes to\r\nC:\\TC\\wincmd.ini\r\nC:\\TC\\wcx_ftp.ini\r\n"),
                             Answer::Cancel);
        EXPECT_FALSE(run->close());
        EXPECT_EQ(script.pending(), 0);
    }
    // Save writes the emptied sections: no history section is left.
    ASSERT_TRUE(w()->mnuFileSave_Click());
    const QByteArray wincmd = tcFile("wincmd.ini");
    for (const char* section : {"[LeftHistory]", "[Selection]", "[SearchName]", "[Command line history]",
                                "[Searches]", "[MkDirHistory]", "[SplitPerFile]"})
        EXPECT_FALSE(wincmd.contains(section)) << section;
    // Sections that are not in the tree survive the save, here and in wcx_ftp.ini.
    EXPECT_TRUE(wincmd.contains("[Configuration]"));
    EXPECT_FALSE(tcFile("wcx_ftp.ini").contains("[OldConnections]"));
    EXPECT_TRUE(tcFile("wcx_ftp.ini").contains("[Example server]"));
}

// With one section on display, the stored "3,13" is neither used for the ticks nor overwritten at
// OK. LeftHistory, number 13, therefore keeps its 3 entries.
TEST_F(WendryDeleteAll, OneSectionShownChecksItAloneAndKeepsTheStoredSelection)
{
    putSettings("[Common]\r\nUserDefinedWcxftp=C:\\TC\\wcx_ftp.ini\r\n[Wendry]\r\nDelAllSelection=3,13\r\n");
    start();
    showSection(QStringLiteral("SearchName"));
    // The toolbar's button opens it as Shift+Del does.
    deleteAll([this] { w()->Toolbar1_ButtonClick(w()->Toolbar1->button(QStringLiteral("h"))); },
              [](wendry::frmDeleteAll& d) {
                  EXPECT_EQ(Checked(d.TreeView1), QStringList{QStringLiteral("SearchName")});
                  EXPECT_EQ(d.TreeView1->selectedItem()->key(), QStringLiteral("SearchName"));
                  // Check1 depends on the two tab sections, and neither is ticked here.
                  EXPECT_FALSE(d.Check1->isEnabled());
                  d.cmdOK_Click();
              });
    EXPECT_EQ(entries(QStringLiteral("SearchName")), 0);
    EXPECT_EQ(entries(QStringLiteral("LeftHistory")), 3);
    EXPECT_EQ(w()->HistoryList1->ListView1->count(), 0);
    EXPECT_EQ(w()->HistoryList1->CurrentSection(), QStringLiteral("SearchName"));
    EXPECT_EQ(stored(QStringLiteral("Wendry"), QStringLiteral("DelAllSelection")), QStringLiteral("3,13"));
    EXPECT_TRUE(w()->HistoryList1->ListView2().IsSectionChanged(QStringLiteral("SearchName")));
    EXPECT_FALSE(w()->HistoryList1->ListView2().IsSectionChanged(QStringLiteral("LeftHistory")));

    // Cancel changes nothing; an already empty section is still marked at OK.
    deleteAll([this] { shiftDel(); }, [](wendry::frmDeleteAll& d) { d.cmdCancel_Click(); });
    EXPECT_EQ(entries(QStringLiteral("LeftHistory")), 3);
    ASSERT_TRUE(w()->mnuFileSave_Click());
    // Save resets the changed mark, so the mark seen after the next OK can come only from that OK,
    // although SearchName had nothing left to delete.
    EXPECT_FALSE(w()->HistoryList1->ListView2().IsSectionChanged(QStringLiteral("SearchName")));
    deleteAll([this] { shiftDel(); }, [](wendry::frmDeleteAll& d) { d.cmdOK_Click(); });
    EXPECT_TRUE(w()->HistoryList1->ListView2().IsSectionChanged(QStringLiteral("SearchName")));
    EXPECT_TRUE(w()->Changed());
}

TEST_F(WendryDeleteAll, CtrlShiftDelAndAMiddleClickBringTheStoredSelectionBack)
{
    start();
    // No stored selection: nothing checked, OK disabled.
    deleteAll([this] { ctrlShiftDel(); }, [](wendry::frmDeleteAll& d) {
        EXPECT_TRUE(Checked(d.TreeView1).isEmpty());
        EXPECT_FALSE(d.cmdOK->isEnabled());
        EXPECT_FALSE(d.Check1->isEnabled());
        d.cmdCancel_Click();
    });
    // Opening the dialog and cancelling it does not mark the window as changed.
    EXPECT_FALSE(w()->Changed());

    (void)ProgramProfile().WriteValue(QStringLiteral("Wendry"), QStringLiteral("DelAllSelection"),
                                      QStringLiteral("1,12,13"), SuiteSettingsFile);
    // The selection was written after start() and is still found, so it is read when the dialog
    // opens. The section shown here is not in it and must stay unticked.
    showSection(QStringLiteral("SearchText"));
    deleteAll([this] { ctrlShiftDel(); }, [](wendry::frmDeleteAll& d) {
        EXPECT_EQ(Checked(d.TreeView1), (QStringList{"Command line history", "RightTabs", "LeftHistory"}));
        EXPECT_EQ(d.TreeView1->selectedItem()->key(), QStringLiteral("RootNode"));
        EXPECT_TRUE(d.Check1->isEnabled());
        EXPECT_TRUE(d.cmdOK->isEnabled());
        // The root stays open.
        d.TreeView1->node(1)->setExpanded(false);
        // Lets queued events run first, so the check also holds if the root is reopened later than
        // the collapse itself.
        QCoreApplication::processEvents();
        EXPECT_TRUE(d.TreeView1->node(1)->expanded());
        // Changed by hand, then back with the middle button.
        UserChecks(d.TreeView1, QStringLiteral("RightTabs"), false);
        UserChecks(d.TreeView1, QStringLiteral("LeftHistory"), false);
        UserChecks(d.TreeView1, QStringLiteral("SearchIn"), true);
        // RightTabs was the only tab section ticked, so clearing it disables Check1.
        EXPECT_FALSE(d.Check1->isEnabled());
        // Mouse events of a scrolling view arrive at its viewport, so the click is sent there. It
        // replaces the ticks rather than adding to them: SearchIn, ticked by hand, is off again.
        QTest::mouseClick(d.TreeView1->viewport(), Qt::MiddleButton, {}, {5, 5});
        EXPECT_EQ(Checked(d.TreeView1), (QStringList{"Command line history", "RightTabs", "LeftHistory"}));
        EXPECT_TRUE(d.Check1->isEnabled());
        d.cmdOK_Click();
    });
    EXPECT_EQ(entries(QStringLiteral("Command line history")), 0);
    EXPECT_EQ(entries(QStringLiteral("LeftHistory")), 0);
    EXPECT_EQ(entries(QStringLiteral("SearchText")), 1);
    // The main window still shows the section it showed.
    EXPECT_EQ(w()->HistoryList1->CurrentSection(), QStringLiteral("SearchText"));
    EXPECT_EQ(stored(QStringLiteral("Wendry"), QStringLiteral("DelAllSelection")), QStringLiteral("1,12,13"));
}

TEST_F(WendryDeleteAll, TheRootAndTheLockedTabsRules)
{
    // Left: the active tab B and D unlocked, A and C locked either way;
    // right: the active tab E unlocked, F locked.
    put(QStringLiteral("TC\\wincmd.ini"),
        "[Left]\r\npath=C:\\B\\\r\nShowAllDetails=1\r\nSortOrder=0\r\nnegative Sortorder=0\r\n"
        "[LeftTabs]\r\n0_path=C:\\A\\\r\n0_options=1|0|0|0|0|1|0\r\n1_path=C:\\C\\\r\n1_options=1|0|0|0|0|2|0\r\n"
        "2_path=C:\\D\\\r\n2_options=1|0|0|0|0|0|0\r\nActiveTab=1\r\nActiveCaption=\r\n"
        "[Right]\r\npath=C:\\E\\\r\n"
        "[RightTabs]\r\n0_path=C:\\F\\\r\n0_options=1|0|0|0|0|1|0\r\nActiveTab=0\r\nActiveCaption=\r\n"
        "[SearchName]\r\n0=*.ini\r\n");
    start();
    deleteAll([this] { shiftDel(); }, [](wendry::frmDeleteAll& d) {
        // The root gives its state to every section.
        UserChecks(d.TreeView1, QStringLiteral("RootNode"), false);
        EXPECT_TRUE(Checked(d.TreeView1).isEmpty());
        EXPECT_FALSE(d.cmdOK->isEnabled());
        EXPECT_FALSE(d.Check1->isEnabled());
        UserChecks(d.TreeView1, QStringLiteral("RootNode"), true);
        EXPECT_EQ(Checked(d.TreeView1), kAllNodes);
        // A section changed after it clears the root's check alone.
        UserChecks(d.TreeView1, QStringLiteral("SearchName"), false);
        // The pattern drops only the exact key SearchName; SearchIn, SearchText and Searches stay.
        // mid(1) leaves out the root, whose tick has gone as well.
        EXPECT_EQ(Checked(d.TreeView1), kAllNodes.mid(1).filter(QRegularExpression("^(?!SearchName$)")));
        UserChecks(d.TreeView1, QStringLiteral("SearchName"), true);
        // Ticking the last missing section does not tick the root again.
        EXPECT_EQ(Checked(d.TreeView1), kAllNodes.mid(1));
        // Both tab sections off: Check1 disabled and cleared.
        d.Check1->setChecked(true);
        UserChecks(d.TreeView1, QStringLiteral("LeftTabs"), false);
        EXPECT_TRUE(d.Check1->isEnabled());
        UserChecks(d.TreeView1, QStringLiteral("RightTabs"), false);
        EXPECT_FALSE(d.Check1->isEnabled());
        EXPECT_FALSE(d.Check1->isChecked());
        // Only the tab sections, locked tabs kept.
        UserChecks(d.TreeView1, QStringLiteral("RootNode"), true);
        // The root was already clear, and setting an unchanged state signals nothing. It is
        // therefore ticked first, so that clearing it is a real change that reaches every section.
        UserChecks(d.TreeView1, QStringLiteral("RootNode"), false);
        UserChecks(d.TreeView1, QStringLiteral("LeftTabs"), true);
        UserChecks(d.TreeView1, QStringLiteral("RightTabs"), true);
        EXPECT_TRUE(d.Check1->isEnabled());
        EXPECT_FALSE(d.Check1->isChecked());
        d.cmdOK_Click();
    });
    // The left tabs are A, B, C, D, with B active at position 1. Deleting the unlocked B and D
    // leaves A and C. On the right E goes and F stays.
    EXPECT_EQ(entries(QStringLiteral("LeftTabs")), 2);
    EXPECT_EQ(entries(QStringLiteral("RightTabs")), 1);
    EXPECT_EQ(entries(QStringLiteral("SearchName")), 1);
    EXPECT_EQ(stored(QStringLiteral("Wendry"), QStringLiteral("DelAllSelection")), QStringLiteral("11,12"));
    // The first locked tab left becomes the active one; only the keys that
    // changed are written, in place, and no panel key gets a default.
    ASSERT_TRUE(w()->mnuFileSave_Click());
    // A becomes the active left tab, so its path moves to [Left] and its lock to ActiveLocked,
    // while C is renumbered from 1 to 0. F was the only tab left on the right, so [RightTabs]
    // keeps no numbered keys.
    EXPECT_EQ(tcFile("wincmd.ini"),
              QByteArray("[Left]\r\npath=C:\\A\\\r\nShowAllDetails=1\r\nSortOrder=0\r\nnegative Sortorder=0\r\n"
                         "[LeftTabs]\r\n0_path=C:\\C\\\r\n0_options=1|0|0|0|0|2|0\r\nActiveTab=0\r\nActiveLocked=1\r\n"
                         "[Right]\r\npath=C:\\F\\\r\n"
                         "[RightTabs]\r\nActiveTab=0\r\nActiveLocked=1\r\n"
                         "[SearchName]\r\n0=*.ini\r\n"));

    // With Check1 on, every tab goes.
    deleteAll([this] { ctrlShiftDel(); }, [](wendry::frmDeleteAll& d) {
        // These ticks come from the "11,12" stored by the previous OK.
        EXPECT_EQ(Checked(d.TreeView1), (QStringList{"LeftTabs", "RightTabs"}));
        // click() does nothing on a disabled box, so this relies on the ticked tab sections having
        // enabled Check1.
        d.Check1->click();
        d.cmdOK_Click();
    });
    EXPECT_EQ(entries(QStringLiteral("LeftTabs")), 0);
    EXPECT_EQ(entries(QStringLiteral("RightTabs")), 0);
}

} // namespace
