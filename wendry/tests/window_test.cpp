/*
 * Drives the whole window against a pair of settings files in a sandbox and checks both what it
 * shows and the bytes it leaves on disk. A typical test starts the program, edits through menus,
 * keys or toolbar, sometimes rewrites the file as the host would between the edit and the save,
 * and then compares file, rows and change state. Message boxes and dialogs are answered by a
 * ScriptedResponder, which must exist before the command that raises them. Some state is global
 * and outlives a window, such as AlwaysRestartTC and SelectedOptionsPage, so tests put it back.
 */
#include "common/cRecentFiles.h"
#include "common/cSplitter.h"
#include "common/cProfile.h"
#include "common/frmSearchFor.h"
#include "common/globals.h"
#include "common/mToolbar.h"
#include "platform/icons/iconfile.h"
#include "platform/ui/imagelist.h"
#include "testsupport/result.h"
#include "common/mOptionsDialog.h"
#include "common/mSettings.h"
#include "platform/core/fileio.h"
#include "platform/ui/menus.h"
#include "platform/ui/testing/label_editor.h"
#include "platform/ui/testing/scripted_responder.h"
#include "tamrel/shared/frmSelectIniFile.h"
#include "testsupport/editor/FakeHost.h"
#include "testsupport/editor/ProgramRun.h"
#include "wendry/HistoryList.h"
#include "wendry/cWendryProgram.h"
#include "wendry/frmMain.h"
#include "wendry/frmOptions.h"
#include "wendry/mModule1.h"
#include "wendry/tests/WendryWindow.h"

#include <QAction>
#include <QComboBox>
#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QImage>
#include <QMenuBar>
#include <QTest>
#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include "platform/ui/controls.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::Item;
// Two runs of the program: the first checks the fresh window and changes its layout, the second
// must show that layout again from the stored settings alone.
TEST_F(WendryWindow, TheHostPairOpensAtFirstActivationAndTheLayoutIsStoredAtClosing)
{
    start();
    EXPECT_EQ(w()->WincmdFile(), QStringLiteral("C:\\TC\\wincmd.ini"));
    EXPECT_EQ(w()->WcxftpFile(), QStringLiteral("C:\\TC\\wcx_ftp.ini"));
    EXPECT_TRUE(w()->windowTitle().contains(QStringLiteral("C:\\TC\\wincmd.ini <> C:\\TC\\wcx_ftp.ini")))
        << w()->windowTitle().toStdString();
    // The overview: every section's rows, the root selected, nothing to save.
    EXPECT_EQ(w()->HistoryList1->CurrentSection(), QStringLiteral("RootNode"));
    // The tree's selection and the list's current section are separate state and have to name the
    // same section.
    EXPECT_EQ(w()->TreeView1->selectedItem()->key(), QStringLiteral("RootNode"));
    EXPECT_GT(w()->HistoryList1->ListView1->count(), 20);
    EXPECT_FALSE(w()->mnuFileSave->isEnabled());
    EXPECT_TRUE(w()->picSpliterContainer->isVisible());
    // Not added to the recent files.
    EXPECT_TRUE(IsDataNotFound(w()->RecentFiles()->ListItems(1)));

    // A screenshot of the window holds more than one colour.
    const QImage shot = w()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    QSet<QRgb> colours;
    // Every fourth pixel in both directions, one in sixteen, is enough to tell a painted window
    // from a blank one.
    for (int y = 0; y < shot.height(); y += 4)
        for (int x = 0; x < shot.width(); x += 4)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 10);

    // One above the other, the tree's side moved; stored at closing.
    EXPECT_TRUE(w()->mnuViewVerticalPanels->isChecked());
    w()->mnuViewVerticalPanels->trigger();
    EXPECT_FALSE(w()->mnuViewVerticalPanels->isChecked());
    w()->Splitter()->SetSplitPosition(1500);
    w()->mnuViewToolbar->trigger();
    EXPECT_FALSE(w()->Toolbar1->isVisible());
    stop();
    // The option is stored as 2 when its menu item is unchecked, not as 0; the second run reads
    // the same 2 into wendry::VerticalPanels.
    EXPECT_EQ(stored(QStringLiteral("Wendry"), QStringLiteral("VerticalPanels")), QStringLiteral("2"));
    EXPECT_EQ(stored(QStringLiteral("Wendry"), QStringLiteral("SplitPosition")), QStringLiteral("1500"));

    // The window of the first run is gone, so the values checked below can come only from what its
    // closing stored or from the globals filled from it.
    start();
    EXPECT_FALSE(w()->mnuViewVerticalPanels->isChecked());
    EXPECT_EQ(wendry::VerticalPanels, 2);
    EXPECT_EQ(static_cast<int>(w()->Splitter()->SplitPosition()), 1500);
    EXPECT_FALSE(w()->Toolbar1->isVisible());
    EXPECT_FALSE(w()->mnuViewToolbar->isChecked());
}

// Each case answers Cancel and then No on the same edits. Cancel must leave them there for the
// second question, and No must bring the document back to the file's state, from which the next
// case starts.
TEST_F(WendryWindow, TheClosingQuestionNamesTheChangedFilesAndEachAnswerActs)
{
    start();
    // The bytes before the first edit: neither Cancel nor No may change the files, so one copy
    // serves the three cases.
    const QByteArray wincmdBefore = tcFile("wincmd.ini");
    const QByteArray wcxftpBefore = tcFile("wcx_ftp.ini");
    struct Case {
        const char* name;
        bool wincmd, wcxftp;
        QString text;
    };
    // With both files changed wincmd.ini is named first. When only wcx_ftp.ini changed its path
    // follows the heading directly, so a wincmd.ini line between them would not match the text.
    const std::vector<Case> cases = {
        {"wincmd.ini", true, false, QStringLiteral("Save changes to\r\nC:\\TC\\wincmd.ini\r\n")},
        {"wcx_ftp.ini", false, true, QStringLiteral("Save changes to\r\nC:\\TC\\wcx_ftp.ini\r\n")},
        {"both", true, true, QStringLiteral("Save changes to\r\nC:\\TC\\wincmd.ini\r\nC:\\TC\\wcx_ftp.ini\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.wincmd)
            editWincmd();
        if (c.wcxftp)
            editWcxftp();
        // Cancel keeps the window and the changes.
        {
            platform::ui::ScriptedResponder script;
            script.expectMessage(c.text, Answer::Cancel);
            // A false result means that the window refused to close.
            EXPECT_FALSE(run->close());
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_TRUE(w()->Changed());
        // No drops them: the opening of the same pair asks the same.
        {
            platform::ui::ScriptedResponder script;
            script.expectMessage(c.text, Answer::No);
            // Opening the pair that is already open still reads it again from disk, and that is
            // how the edits disappear after No.
            w()->OpenIniFiles(false, w()->WincmdFile(), w()->WcxftpFile(), false);
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_FALSE(w()->Changed());
        EXPECT_EQ(tcFile("wincmd.ini"), wincmdBefore);
        EXPECT_EQ(tcFile("wcx_ftp.ini"), wcxftpBefore);
    }

    // Yes saves and the window closes.
    editWincmd();
    editWcxftp();
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("Save changes to"), Answer::Yes);
        EXPECT_TRUE(run->close());
        EXPECT_EQ(script.pending(), 0);
    }
    // The edit removed the first pattern, so the remaining one moves from number 1 to 0; a line
    // left as 1=report*.doc would mean a gap in the host's list.
    EXPECT_FALSE(tcFile("wincmd.ini").contains("0=*.ini\r\n1=report*.doc"));
    EXPECT_TRUE(tcFile("wincmd.ini").contains("[SearchName]\r\n0=report*.doc\r\n"));
    EXPECT_TRUE(tcFile("wcx_ftp.ini").contains("[OldConnections]\r\n0=ftp.example.net\r\n"));
}

// Walks through three saves of one edit: two that fail, from the menu command and from the closing
// question, and one that succeeds. The edit has to survive both failures for the last save to have
// something to write.
TEST_F(WendryWindow, NothingIsAskedAfterSaveAndAFailedWriteKeepsTheChangesAndTheQuestion)
{
    start();
    const QByteArray before = tcFile("wincmd.ini");
    editWincmd();
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("C:\\TC\\wincmd.ini"), Answer::OK);
        // Arms a failure for the next atomic write only, which is why it is armed again for the
        // second attempt below. The rename is the step that puts the new file in place, so failing
        // there must leave the old bytes.
        platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
        EXPECT_FALSE(w()->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(tcFile("wincmd.ini"), before);
    EXPECT_TRUE(w()->Changed());
    EXPECT_TRUE(w()->mnuFileSave->isEnabled());
    // Yes whose save fails acts as Cancel.
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("Save changes to\r\nC:\\TC\\wincmd.ini"), Answer::Yes);
        // Two messages in this order: the question about the changes, then the report of the write
        // that failed.
        script.expectMessage(QStringLiteral("C:\\TC\\wincmd.ini"), Answer::OK);
        platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
        EXPECT_FALSE(run->close());
        EXPECT_EQ(script.pending(), 0);
    }
    // The refused close must have left the window alive. This is an assertion because the
    // following lines use the pointer.
    ASSERT_NE(w(), nullptr);
    // The toolbar's Save works, and then closing asks nothing.
    w()->Toolbar1_ButtonClick(w()->Toolbar1->button(QStringLiteral("b")));
    EXPECT_FALSE(w()->Changed());
    EXPECT_TRUE(tcFile("wincmd.ini").contains("[SearchName]\r\n0=report*.doc\r\n"));
    // An empty script: this close is expected to raise no message.
    platform::ui::ScriptedResponder none;
    EXPECT_TRUE(run->close());
}

// The host changes a history while Wendry deletes an entry of it: the
// history is merged entry by entry, a question comes only for the entry
// both changed, and after every answer the window and the next save are the
// file.
TEST_F(WendryWindow, AHistoryTheHostChangedIsMergedAndTheWindowShowsTheFileAfterEachAnswer)
{
    // The section as the window reads it. The other texts stand for what the host leaves there
    // before the save, so a merge has three versions: this one, the host's and the window's with
    // its first pattern deleted.
    const QByteArray read = "[SearchName]\r\n0=*.ini\r\n1=report*.doc\r\n";
    // The host put new*.txt first and moved the others up. An entry is therefore matched by its
    // text and not by its number: *.ini is deleted though it now has number 1, and new*.txt stays
    // though it has number 0.
    const QByteArray renumbered = "[SearchName]\r\n0=new*.txt\r\n1=*.ini\r\n2=report*.doc\r\n";
    // Deleting *.ini moves report*.doc to 0, so the host's entry must move from 2 to 1, or the
    // numbers would have a gap.
    const QByteArray appended = "[SearchName]\r\n0=*.ini\r\n1=report*.doc\r\n2=host*.log\r\n";
    // The entry the user deletes, changed by the host.
    const QByteArray changed = "[SearchName]\r\n0=*.cfg\r\n1=report*.doc\r\n";
    const QByteArray ours = "[SearchName]\r\n0=report*.doc\r\n";
    struct Row {
        const char* name;
        QByteArray theirs;
        std::optional<Answer> answer; // none: no question
        QByteArray expected;  // the section in the file after the save
        QStringList shown;    // the window's entries after it
        bool changed;         // Save still enabled
    };
    // Yes writes the window's version and No takes the host's into the window. Cancel is the one
    // row where file and window differ afterwards: the file keeps the host's text, the window
    // keeps its own, and the change is still there to save.
    const Row rows[] = {
        {"an entry inserted first: both kept", renumbered, std::nullopt, "[SearchName]\r\n0=new*.txt\r\n1=report*.doc\r\n",
         {QStringLiteral("new*.txt"), QStringLiteral("report*.doc")}, false},
        {"an entry appended: both kept, no gap", appended, std::nullopt,
         "[SearchName]\r\n0=report*.doc\r\n1=host*.log\r\n", {QStringLiteral("report*.doc"), QStringLiteral("host*.log")},
         false},
        {"the deleted entry changed there, overwrite", changed, Answer::Yes, ours, {QStringLiteral("report*.doc")}, false},
        {"the deleted entry changed there, keep theirs", changed, Answer::No, changed,
         {QStringLiteral("*.cfg"), QStringLiteral("report*.doc")}, false},
        {"the deleted entry changed there, cancel", changed, Answer::Cancel, changed, {QStringLiteral("report*.doc")},
         true},
    };
    start();
    // The expected files below are this text with the section exchanged. The assertion after it
    // matters because a replace that finds nothing returns the text unchanged, and the comparison
    // would then be about another section.
    const QByteArray original = tcFile("wincmd.ini");
    ASSERT_TRUE(original.contains(read));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Puts the file back and reads it again, so no row inherits the merge result of the one
        // before.
        openAgain(original);
        editWincmd();
        // Written after the edit and before the save: the window still holds what it read earlier,
        // which makes this a change by the host.
        put(QStringLiteral("TC\\wincmd.ini"), QByteArray(original).replace(read, row.theirs));
        {
            platform::ui::ScriptedResponder script;
            if (row.answer)
                script.expectMessage(QStringLiteral("*.ini: mine deleted, the other program's \"*.cfg\""), *row.answer);
            (void)w()->mnuFileSave_Click();
            EXPECT_EQ(script.pending(), 0);
        }
        // The whole file is compared, so a merge that disturbed a neighbouring section fails here
        // too.
        EXPECT_EQ(tcFile("wincmd.ini"), QByteArray(original).replace(read, row.expected));
        EXPECT_EQ(shownTexts(), row.shown);
        EXPECT_EQ(w()->Changed(), row.changed);
        // After Cancel the difference with the host is still open, so a silent second save cannot
        // be expected.
        if (row.changed)
            continue;
        // A second save: the first entry shown goes, nothing is asked.
        clickRow(1);
        w()->mnuEditDelete->trigger();
        // The save must now compare with the merged file. If it still compared with the text first
        // read, it would take the merged entries for a new change by the host and ask.
        platform::ui::ScriptedResponder none;
        EXPECT_TRUE(w()->mnuFileSave_Click());
        QStringList rest = row.shown.mid(1);
        QByteArray section = "[SearchName]\r\n";
        for (int i = 0; i < rest.size(); ++i)
            section += QByteArray::number(i) + "=" + rest[i].toUtf8() + "\r\n";
        // A history left without entries loses its header too, so the whole section is replaced by
        // nothing.
        EXPECT_EQ(tcFile("wincmd.ini"), QByteArray(original).replace(read, rest.isEmpty() ? QByteArray() : section));
        EXPECT_FALSE(w()->Changed());
    }
}

// The host rewrote a history the user did not touch: the save asks nothing,
// keeps it, and the window and the next save take it as the file holds it.
TEST_F(WendryWindow, AHistoryTheUserDidNotEditIsShownAsTheHostLeftItAfterASave)
{
    // The user's edit is in SearchName and the host's change in SearchIn, so the two do not meet
    // and no question is due.
    const QByteArray read = "[SearchIn]\r\n0=C:\\Projects\r\n";
    const QByteArray renumbered = "[SearchIn]\r\n0=C:\\Host\r\n1=C:\\Projects\r\n";
    start();
    const QByteArray original = tcFile("wincmd.ini");
    ASSERT_TRUE(original.contains(read));
    editWincmd();
    // Shown before the host writes, so the rows checked after the save prove that the save itself
    // refreshed an open section.
    showSection(QStringLiteral("SearchIn"));
    const QByteArray theirs = QByteArray(original).replace(read, renumbered);
    put(QStringLiteral("TC\\wincmd.ini"), theirs);
    {
        platform::ui::ScriptedResponder none;
        EXPECT_TRUE(w()->mnuFileSave_Click());
    }
    // The host's text with only the user's edit applied to it; the changed SearchIn must come
    // through untouched.
    const QByteArray saved =
        QByteArray(theirs).replace("[SearchName]\r\n0=*.ini\r\n1=report*.doc\r\n", "[SearchName]\r\n0=report*.doc\r\n");
    EXPECT_EQ(tcFile("wincmd.ini"), saved);
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("C:\\Host"), QStringLiteral("C:\\Projects")}));
    // The next save compares with the host's version: no question, the
    // entry the user sees first is the one that goes.
    clickRow(1);
    // Row 1 is now C:\Host, which the window learned from the save. Deleting it moves C:\Projects
    // back to number 0, so the section ends as it was at the start.
    w()->mnuEditDelete->trigger();
    platform::ui::ScriptedResponder none;
    EXPECT_TRUE(w()->mnuFileSave_Click());
    EXPECT_EQ(tcFile("wincmd.ini"), QByteArray(saved).replace(renumbered, "[SearchIn]\r\n0=C:\\Projects\r\n"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("C:\\Projects")});
}

// The folder tabs are merged tab by tab: the host inserted a tab while the
// user deleted another, both are kept and the active tab follows its place;
// the host changed the tab the user deleted: one question about that tab.
TEST_F(WendryWindow, TheFolderTabsAreMergedTabByTabAtASave)
{
    // Only tab 0 has a path here although the active tab is number 1: the active tab's folder is
    // the path key of the panel's own section, and the window lists it as a second row.
    const QByteArray read = "[LeftTabs]\r\n0_path=C:\\Projects\\\r\n0_options=1|0|0|0|0|0|0\r\nActiveTab=1\r\n"
                            "ActiveCaption=\r\n";
    // The host's new tab takes number 0, so the old one moves to 1 and the active tab from 1 to 2.
    const QByteArray inserted = "[LeftTabs]\r\n0_path=C:\\Host\\\r\n0_options=1|0|0|0|0|1|0\r\n"
                                "1_path=C:\\Projects\\\r\n1_options=1|0|0|0|0|0|0\r\nActiveTab=2\r\nActiveCaption=\r\n";
    // The tab the user deletes, locked by the host.
    const QByteArray locked = "[LeftTabs]\r\n0_path=C:\\Projects\\\r\n0_options=1|0|0|0|0|2|0\r\nActiveTab=1\r\n"
                              "ActiveCaption=\r\n";
    // The row that comes from the panel section. It stays in the list in each case, since only the
    // tab above it is deleted.
    const QString active = QStringLiteral("C:\\Projects\\src\\");
    struct Row {
        const char* name;
        QByteArray theirs;
        std::optional<Answer> answer; // none: no question
        QByteArray expected; // the section in the file after the save
        QStringList shown;
        bool changed;
    };
    // In the first row the host's ActiveTab=2 loses one for the deleted tab and becomes 1. In the
    // overwrite row no numbered tab is left, so the active tab gets number 0.
    const Row rows[] = {
        {"the host inserted a tab: both kept, the active tab follows", inserted, std::nullopt,
         "[LeftTabs]\r\n0_path=C:\\Host\\\r\n0_options=1|0|0|0|0|1|0\r\nActiveTab=1\r\nActiveCaption=\r\n",
         {QStringLiteral("C:\\Host\\"), active}, false},
        {"the host changed the deleted tab, overwrite", locked, Answer::Yes, "[LeftTabs]\r\nActiveTab=0\r\nActiveCaption=\r\n",
         {active}, false},
        {"the host changed the deleted tab, keep theirs", locked, Answer::No, locked,
         {QStringLiteral("C:\\Projects\\"), active}, false},
        {"the host changed the deleted tab, cancel", locked, Answer::Cancel, locked, {active}, true},
    };
    start();
    const QByteArray original = tcFile("wincmd.ini");
    ASSERT_TRUE(original.contains(read));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        openAgain(original);
        showSection(QStringLiteral("LeftTabs"));
        ASSERT_EQ(shownTexts(), (QStringList{QStringLiteral("C:\\Projects\\"), active}));
        clickRow(1);
        // Removes the tab with the path and options keys; both must go together, and the number of
        // the active tab depends on it.
        w()->mnuEditDelete->trigger();
        ASSERT_EQ(shownTexts(), QStringList{active});
        put(QStringLiteral("TC\\wincmd.ini"), QByteArray(original).replace(read, row.theirs));
        {
            platform::ui::ScriptedResponder script;
            if (row.answer)
                script.expectMessage(QStringLiteral("(1):\r\n[LeftTabs] C:\\Projects\\: mine deleted"), *row.answer);
            (void)w()->mnuFileSave_Click();
            EXPECT_EQ(script.pending(), 0);
            // pending() tells only that the expected message came; this count also tells that no
            // second one did.
            EXPECT_EQ(script.messages().size(), row.answer ? 1u : 0u);
        }
        EXPECT_EQ(tcFile("wincmd.ini"), QByteArray(original).replace(read, row.expected));
        EXPECT_EQ(shownTexts(), row.shown);
        EXPECT_EQ(w()->Changed(), row.changed);
    }

    // Only the host changed the tabs; the user changed the active tab's
    // folder (a key of the panel): both are kept, the window shows the file.
    openAgain(original);
    // The host's change is now confined to the tab section and the user's to the panel section, so
    // both can be kept without a question.
    showSection(QStringLiteral("LeftTabs"));
    clickRow(2);
    // Renaming works in an editor inside the list, so the window and the list are given activation
    // and focus before the command.
    w()->activateWindow();
    w()->HistoryList1->ListView1->setFocus();
    w()->mnuEditRename->trigger();
    QLineEdit* editor = nullptr;
    // The editor may not be there when the command returns, so it is polled for up to three
    // seconds. The assertion keeps a null pointer from being used below.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return (editor = platform::ui::openLabelEditor(*w()->HistoryList1->ListView1)) != nullptr; }, 3000));
    editor->setText(QStringLiteral("D:\\Mine\\"));
    // Return commits the new text; the events are then processed so that the change has reached
    // the document before the rows are checked.
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(shownTexts(), (QStringList{QStringLiteral("C:\\Projects\\"), QStringLiteral("D:\\Mine\\")}));
    ASSERT_TRUE(w()->Changed());
    put(QStringLiteral("TC\\wincmd.ini"), QByteArray(original).replace(read, inserted));
    {
        platform::ui::ScriptedResponder none;
        EXPECT_TRUE(w()->mnuFileSave_Click());
    }
    // Two independent replacements: the tab section exactly as the host wrote it, with
    // ActiveTab=2, and the new folder as the panel's path.
    EXPECT_EQ(tcFile("wincmd.ini"), QByteArray(original)
                                        .replace(read, inserted)
                                        .replace("[Left]\r\npath=C:\\Projects\\src\\\r\n", "[Left]\r\npath=D:\\Mine\\\r\n"));
    // The host's tab, the old tab, then the active one with the user's folder: the order of the
    // numbers 0, 1 and 2.
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("C:\\Host\\"), QStringLiteral("C:\\Projects\\"),
                                         QStringLiteral("D:\\Mine\\")}));
    EXPECT_FALSE(w()->Changed());
}

// The host moved the left panel while the user emptied Selection: the save
// keeps the host's panel keys and shows them, and a later save of the tabs
// writes no panel key the user did not change.
TEST_F(WendryWindow, APanelTheHostMovedStaysAfterSavesOfSelectionAndTheTabs)
{
    start();
    // The file pattern last used in the panel, which an emptied Selection takes along.
    const QByteArray panel = "[Left]\r\npath=C:\\Projects\\src\\\r\n";
    // The fixture's file has no userspec line, so one is added behind the panel's path before the
    // file is opened.
    const QByteArray original = tcFile("wincmd.ini").replace(panel, panel + "userspec=*.txt\r\n");
    // Only the header and the path are exchanged by this text. The userspec line behind them stays
    // in the host's version, so its removal later is the work of the save.
    const QByteArray moved = "[Left]\r\npath=C:\\Host\\\r\n";
    ASSERT_TRUE(original.contains(panel + "userspec"));
    openAgain(original);
    showSection(QStringLiteral("Selection"));
    // Row 1 is deleted twice, because the second entry moves up once the first is gone.
    for (int i = 0; i < 2; ++i) {
        clickRow(1);
        w()->mnuEditDelete->trigger();
    }
    ASSERT_TRUE(shownTexts().isEmpty());
    const QByteArray theirs = QByteArray(original).replace(panel, moved);
    put(QStringLiteral("TC\\wincmd.ini"), theirs);
    // Stays in force to the end of the test, so it covers both saves: neither may ask anything.
    platform::ui::ScriptedResponder none;
    EXPECT_TRUE(w()->mnuFileSave_Click());
    // Removed are the emptied section with its header and the pattern that went with it. The
    // host's path remains, although the window had read another one.
    const QByteArray emptied = QByteArray(theirs)
                                   .replace("[Selection]\r\n0=*.txt\r\n1=*.bar *.mnu\r\n", "")
                                   .replace("userspec=*.txt\r\n", "");
    EXPECT_EQ(tcFile("wincmd.ini"), emptied);
    showSection(QStringLiteral("LeftTabs"));
    // The second row comes from the panel's path and shows that the save brought the host's folder
    // into the window.
    EXPECT_EQ(shownTexts(), (QStringList{QStringLiteral("C:\\Projects\\"), QStringLiteral("C:\\Host\\")}));
    // The ordinary tab goes; the active one stays where the host put it.
    clickRow(1);
    w()->mnuEditDelete->trigger();
    EXPECT_TRUE(w()->mnuFileSave_Click());
    // The deleted tab takes its two keys along and the active tab goes from 1 to 0. The panel's
    // section is not part of the replacement, so a rewritten path would fail the comparison.
    EXPECT_EQ(tcFile("wincmd.ini"),
              QByteArray(emptied).replace("[LeftTabs]\r\n0_path=C:\\Projects\\\r\n0_options=1|0|0|0|0|0|0\r\nActiveTab=1\r\n",
                                          "[LeftTabs]\r\nActiveTab=0\r\n"));
    EXPECT_EQ(shownTexts(), QStringList{QStringLiteral("C:\\Host\\")});
    EXPECT_FALSE(w()->Changed());
}

// A wincmd.ini the host deleted: the whole document on OK, nothing on Cancel.
TEST_F(WendryWindow, ADeletedSettingsFileGetsTheWholeDocumentOrNothing)
{
    // The deletion comes after the edit, while the window already holds the contents, so the
    // document is the one remaining copy.
    start();
    const QByteArray original = tcFile("wincmd.ini");
    for (const Answer answer : {Answer::Cancel, Answer::OK}) {
        editWincmd();
        ASSERT_TRUE(QFile::remove(sandbox.path(QStringLiteral("c/TC/wincmd.ini"))));
        {
            platform::ui::ScriptedResponder script;
            script.expectMessage(QStringLiteral("C:\\TC\\wincmd.ini was deleted by another program"), answer);
            // The save counts as done only when the user agreed to write the file anew.
            EXPECT_EQ(w()->mnuFileSave_Click(), answer == Answer::OK);
            EXPECT_EQ(script.pending(), 0);
        }
        // Flushed before the disk is looked at, so that a write still held back would show up as a
        // file after Cancel.
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        if (answer == Answer::Cancel) {
            EXPECT_FALSE(QFile::exists(sandbox.path(QStringLiteral("c/TC/wincmd.ini"))));
            EXPECT_TRUE(w()->Changed());
            // Restores the file and drops the edit, so the OK round starts from the same state.
            openAgain(original);
            continue;
        }
        // Every history the document holds for the file, not only the edited one.
        const QByteArray written = tcFile("wincmd.ini");
        EXPECT_TRUE(written.contains("[SearchName]\r\n0=report*.doc\r\n"));
        EXPECT_TRUE(written.contains("[SearchIn]\r\n0=C:\\Projects\r\n"));
        EXPECT_TRUE(written.contains("[SearchText]\r\n0=TODO"));
        // The panels the tabs' active folders come from, as the window shows them.
        EXPECT_TRUE(written.contains("[Left]\r\npath=C:\\Projects\\src\\\r\nShowAllDetails=1\r\nSortOrder=0\r\n"
                                     "negative Sortorder=0\r\n"));
        EXPECT_TRUE(written.contains("[Right]\r\npath=C:\\Downloads\\\r\n"));
        EXPECT_FALSE(w()->Changed());
        platform::ui::ScriptedResponder none;
        // Deletes the one pattern left after the first edit. The next save must treat the file
        // just written as its base and ask nothing; the emptied section disappears while SearchIn
        // stays.
        clickRow(1);
        w()->mnuEditDelete->trigger();
        EXPECT_TRUE(w()->mnuFileSave_Click());
        EXPECT_TRUE(tcFile("wincmd.ini").contains("[SearchIn]\r\n0=C:\\Projects\r\n"));
        EXPECT_FALSE(tcFile("wincmd.ini").contains("[SearchName]"));
    }
}

// Covers both ways to a restart: the command, which saves and restarts whatever the setting is,
// and a plain save while AlwaysRestartTC is on.
TEST_F(WendryWindow, SaveAndRestartClosesTheHostAndStartsItOnThePair)
{
    start();
    FakeHost host{sandbox};
    // A host must be running first, since the command is to close it before it starts it anew.
    ASSERT_TRUE(host.runAsUser());
    editWincmd();
    // Keeps the arguments of the coming start under this label, where recorded() finds them later.
    host.recordNextStart(QStringLiteral("restart"));
    // Ctrl+Q.
    QTest::keyClick(w()->HistoryList1->ListView1, Qt::Key_Q, Qt::ControlModifier);
    ASSERT_EQ(host.control().starts.size(), 1u);
    EXPECT_EQ(host.recorded(QStringLiteral("restart")),
              (QStringList{QStringLiteral("/i=C:\\TC\\wincmd.ini"), QStringLiteral("/f=C:\\TC\\wcx_ftp.ini")}));
    EXPECT_TRUE(tcFile("wincmd.ini").contains("[SearchName]\r\n0=report*.doc\r\n"));
    EXPECT_FALSE(w()->Changed());
    // Still 0, so the restart came from the command and not from the setting.
    EXPECT_EQ(AlwaysRestartTC, 0);

    // A pair without an FTP file: the changed FTP section stays, the user is
    // told, and the restart passes no "/f=".
    w()->OpenIniFiles(false, QStringLiteral("C:\\TC\\wincmd.ini"), QString(), false);
    showSection(QStringLiteral("OldConnections"));
    {
        // Importing is the way to get a changed FTP section here, because the open pair has no FTP
        // file of its own to read it from.
        platform::ui::ScriptedResponder script;
        script.expectOpen(QStringLiteral("C:\\TC\\wcx_ftp.ini"));
        w()->mnuTreeImport->trigger();
    }
    ASSERT_EQ(w()->HistoryList1->ListView1->count(), 2);
    // Set directly on the global: with it on, an ordinary save also restarts the host.
    AlwaysRestartTC = 1;
    host.recordNextStart(QStringLiteral("second"));
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("Wcx_ftp.ini"), Answer::OK);
        // The result is false because one section found no file to go to, yet the host is still
        // started, as the recorded arguments below show.
        EXPECT_FALSE(w()->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    // Reset at once, because the global would otherwise make saves in later tests restart the
    // host.
    AlwaysRestartTC = 0;
    EXPECT_EQ(host.recorded(QStringLiteral("second")), (QStringList{QStringLiteral("/i=C:\\TC\\wincmd.ini")}));
    // The FTP section keeps its flag, so a later save to a pair with such a file can still write
    // it.
    EXPECT_TRUE(w()->Changed());
    EXPECT_TRUE(w()->HistoryList1->ListView2().IsSectionChanged(QStringLiteral("OldConnections")));
}

TEST_F(WendryWindow, RecentPairsAndOpen)
{
    put(QStringLiteral("H\\wincmd.ini"), "[SearchIn]\r\n0=C:\\H\r\n");
    put(QStringLiteral("H\\wcx_ftp.ini"), "[OldConnections]\r\n0=ftp://h\r\n");
    // Pair G gets no wcx_ftp.ini yet, which makes the first recent entry a pair that cannot be
    // opened; the file is added further down.
    put(QStringLiteral("G\\wincmd.ini"), "[SearchIn]\r\n0=C:\\G\r\n");
    putSettings("[Common]\r\nUserDefinedWcxftp=C:\\TC\\wcx_ftp.ini\r\n"
                "[Wendry]\r\nRecentFiles1=C:\\G\\wincmd.ini <> C:\\G\\wcx_ftp.ini\r\n"
                "RecentFiles2=C:\\H\\wincmd.ini <> C:\\H\\wcx_ftp.ini\r\n");
    start();
    // The pair whose wcx_ftp.ini is gone is refused and leaves the list.
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("Cannot find this file C:\\G\\wcx_ftp.ini\r\n\r\nPlease verify"), Answer::OK);
        w()->mnuFileRecentFiles_Click(1);
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(w()->WincmdFile(), QStringLiteral("C:\\TC\\wincmd.ini"));
    // With G removed H moves from place 2 to 1. The stored list is checked while the program still
    // runs, so the removal is written at once and not at closing.
    EXPECT_EQ(w()->RecentFiles()->ListItems(1), QStringLiteral("C:\\H\\wincmd.ini <> C:\\H\\wcx_ftp.ini"));
    EXPECT_EQ(stored(QStringLiteral("Wendry"), QStringLiteral("RecentFiles1")),
              QStringLiteral("C:\\H\\wincmd.ini <> C:\\H\\wcx_ftp.ini"));

    // Open through the pair dialog, offered the current pair: the new pair opens and goes to the top.
    put(QStringLiteral("G\\wcx_ftp.ini"), "[OldConnections]\r\n0=ftp://g\r\n");
    {
        platform::ui::ScriptedResponder script;
        // The callback acts while the dialog is open. It must finish it itself, here through OK,
        // before the key press below can return.
        script.expectDialog(QStringLiteral("frmSelectIniFile"), [](QDialog& d) {
            auto& dialog = static_cast<tamrel::frmSelectIniFile&>(d);
            EXPECT_EQ(dialog.cboWincmd->currentText(), QStringLiteral("C:\\TC\\wincmd.ini"));
            // The same dialog also serves exporting; the static flag has to be off when it is used
            // to open a pair.
            EXPECT_FALSE(tamrel::frmSelectIniFile::mblnExport);
            dialog.cboWincmd->setEditText(QStringLiteral("C:\\G\\wincmd.ini"));
            dialog.cboWcxftp->setEditText(QStringLiteral("C:\\G\\wcx_ftp.ini"));
            dialog.cmdOK_Click();
        });
        QTest::keyClick(w()->HistoryList1->ListView1, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(w()->WincmdFile(), QStringLiteral("C:\\G\\wincmd.ini"));
    EXPECT_EQ(w()->WcxftpFile(), QStringLiteral("C:\\G\\wcx_ftp.ini"));
    // G enters at the top and pushes H to place 2, which is the place the next step clicks.
    EXPECT_EQ(w()->RecentFiles()->ListItems(1), QStringLiteral("C:\\G\\wincmd.ini <> C:\\G\\wcx_ftp.ini"));
    EXPECT_EQ(w()->RecentFiles()->ListItems(2), QStringLiteral("C:\\H\\wincmd.ini <> C:\\H\\wcx_ftp.ini"));
    showSection(QStringLiteral("SearchIn"));
    // A single row from G's own file proves that the contents changed with the names; the count is
    // asserted because the next line reads row 1.
    ASSERT_EQ(w()->HistoryList1->ListView1->count(), 1);
    EXPECT_EQ(w()->HistoryList1->ListView1->item(1)->text(), QStringLiteral("C:\\G"));

    // A recent pair that exists opens and moves to the top.
    w()->mnuFileRecentFiles_Click(2);
    EXPECT_EQ(w()->WincmdFile(), QStringLiteral("C:\\H\\wincmd.ini"));
    // H was at place 2 and is now first: a pair that is opened again moves up in the list.
    EXPECT_EQ(w()->RecentFiles()->ListItems(1), QStringLiteral("C:\\H\\wincmd.ini <> C:\\H\\wcx_ftp.ini"));
}

TEST_F(WendryWindow, TheEnableRulesFollowTheSectionKind)
{
    // The file gives entries to LeftTabs, SearchName and SplitPerFile only. SearchText is thus an
    // empty history: adding is allowed there, but there is nothing to move.
    put(QStringLiteral("TC\\wincmd.ini"), "[LeftTabs]\r\n0_path=C:\\\r\n[SearchName]\r\n0=a\r\n[SplitPerFile]\r\n0=1457664\r\n");
    start();
    struct Case {
        const char* section;
        bool add, move;
    };
    // SearchName and SplitPerFile hold one entry each and have the Move commands on, so a single
    // entry is enough for them. LeftTabs can be reordered but takes no added items.
    const std::vector<Case> cases = {
        {"RootNode", false, false},   {"LeftTabs", false, true},      {"RightTabs", false, false},
        {"Searches", false, false},   {"Rename", false, false},       {"SyncOptions", false, false},
        {"AttrPlugin", false, false}, {"SearchName", true, true},     {"SplitPerFile", true, true}, {"SearchText", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        showSection(QLatin1String(c.section));
        EXPECT_EQ(w()->mnuEditAddItem->isEnabled(), c.add);
        // Menu and toolbar are separate controls for one command and must agree: button c goes
        // with adding, d and e with moving up and down.
        EXPECT_EQ(w()->Toolbar1->button(QStringLiteral("c"))->enabled(), c.add);
        for (QAction* item : {w()->mnuEditMoveUp, w()->mnuEditMoveDown})
            EXPECT_EQ(item->isEnabled(), c.move);
        for (const char* key : {"d", "e"})
            EXPECT_EQ(w()->Toolbar1->button(QLatin1String(key))->enabled(), c.move);
    }
}

TEST_F(WendryWindow, CommandsFromMenuToolbarAndKeys)
{
    start();
    // The overview refuses Delete and Rename with its message, from menu, toolbar and F2.
    for (const std::function<void()>& command : std::vector<std::function<void()>>{
             [this] { w()->mnuEditDelete->trigger(); },
             [this] { w()->Toolbar1_ButtonClick(w()->Toolbar1->button(QStringLiteral("g"))); },
             [this] { w()->Toolbar1_ButtonClick(w()->Toolbar1->button(QStringLiteral("f"))); },
             [this] { QTest::keyClick(w()->HistoryList1->ListView1, Qt::Key_F2, Qt::ShiftModifier); }}) {
        // A new script for each command, so a command that stayed silent leaves its own message
        // pending and cannot hide behind another one.
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("Preview panel. No edit here!"), Answer::OK);
        command();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_FALSE(w()->Changed());

    // Ctrl+Down and Ctrl+Up move the entry, even where the Move commands are disabled.
    showSection(QStringLiteral("Searches"));
    // Searches is shown first, with Move disabled, and then a section that has it enabled, so the
    // commands must follow the change of section.
    showSection(QStringLiteral("SearchName"));
    clickRow(1);
    QTest::keyClick(w()->HistoryList1->ListView1, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(w()->HistoryList1->ListView1->item(1)->text(), QStringLiteral("report*.doc"));
    EXPECT_TRUE(w()->Changed());
    // Button d moves up and undoes the key press: the order goes from report*.doc, *.ini back to
    // *.ini, report*.doc. The menu command after it moves the entry down once more.
    w()->Toolbar1_ButtonClick(w()->Toolbar1->button(QStringLiteral("d")));
    EXPECT_EQ(w()->HistoryList1->ListView1->item(1)->text(), QStringLiteral("*.ini"));
    w()->mnuEditMoveDown->trigger();
    EXPECT_EQ(w()->HistoryList1->ListView1->item(2)->text(), QStringLiteral("*.ini"));
    EXPECT_TRUE(w()->HistoryList1->ListView2().IsSectionChanged(QStringLiteral("SearchName")));
    // Toolbar Save writes; Find Next by a right click on Find once a text is entered.
    w()->Toolbar1_ButtonClick(w()->Toolbar1->button(QStringLiteral("b")));
    // The file gets the new order with numbers from 0, not the old numbers in a new sequence.
    EXPECT_TRUE(tcFile("wincmd.ini").contains("[SearchName]\r\n0=report*.doc\r\n1=*.ini\r\n"));

    w()->mnuSearchFind->trigger();
    // Typing the text alone enables Find Next; no first search is needed.
    SearchWindow().cboFindWhat->setEditText(QStringLiteral("ini"));
    ASSERT_TRUE(w()->mnuSearchFindNext->isEnabled());
    const platform::ui::Button find = w()->Toolbar1->button(QStringLiteral("j"));
    // The click position is measured in twips along the toolbar, so the middle is the button's
    // left edge plus half its width.
    const double middle = find->leftTwips() + find->widthTwips() / 2;
    // The first argument 2 stands for the right button. The click lands inside Find and searches
    // on, which selects *.ini, the entry containing the text.
    w()->Toolbar1_MouseUp(2, 0, middle, 0);
    EXPECT_EQ(w()->HistoryList1->ListView1->selectedItem()->text(), QStringLiteral("*.ini"));
    // The search window is shared by the program, so it is hidden here and does not stay in front
    // of what follows.
    SearchWindow().hide();
    // The outermost column, or the setting on: the toolbar's menu.
    for (const bool ignore : {false, true}) {
        // The first pass clicks the button's left edge with the setting off, the second its middle
        // with the setting on. The middle searched a moment ago, so the second pass shows that the
        // setting alone changes the result.
        if (ignore)
            (void)ProgramProfile().WriteValue(QStringLiteral("Wendry"), QStringLiteral("ToolbarIgnoreRightClick"),
                                              QStringLiteral("1"), SuiteSettingsFile);
        platform::ui::ScriptedResponder script;
        // No entry is chosen: the menu has to appear and is then dismissed.
        script.expectPopup(QStringLiteral("mnuToolbar"), std::nullopt);
        w()->Toolbar1_MouseUp(2, 0, ignore ? middle : find->leftTwips(), 0);
        EXPECT_EQ(script.pending(), 0);
    }
}

TEST_F(WendryWindow, OneSectionExportedAndImported)
{
    // Creates the folder X, so that the export has a place to write to.
    put(QStringLiteral("X\\.keep"), {});
    put(QStringLiteral("TC\\wincmd.ini"), "[SearchName]\r\n0=*.ini\r\n1=report*.doc\r\n[SearchText]\r\n");
    start();
    showSection(QStringLiteral("SearchName"));
    {
        platform::ui::ScriptedResponder script;
        // The context menu comes first and its Export entry then raises the file dialog, so both
        // are scripted in that order before the click.
        script.expectPopup(QStringLiteral("mnuTree"), QStringLiteral("mnuTreeExport"));
        script.expectOpen(QStringLiteral("C:\\X\\one.ini"), QStringLiteral("Export"));
        QTest::mouseClick(w()->TreeView1->viewport(), Qt::RightButton, {}, {5, 5});
        QCoreApplication::processEvents();
        EXPECT_EQ(script.pending(), 0);
    }
    // Only the shown section is exported, without the neighbouring SearchText header. Exporting
    // does not count as a change to the document.
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/X/one.ini")), QByteArray("[SearchName]\r\n0=*.ini\r\n1=report*.doc\r\n"));
    EXPECT_FALSE(w()->Changed());

    // This file has no SearchName section, while SearchName is the one shown.
    put(QStringLiteral("X\\other.ini"), "[SearchIn]\r\n0=C:\\\r\n");
    {
        platform::ui::ScriptedResponder script;
        script.expectOpen(QStringLiteral("C:\\X\\other.ini"), QStringLiteral("Import"));
        w()->mnuTreeImport->trigger();
        EXPECT_EQ(script.pending(), 0);
    }
    // The import replaces the shown section with what the file holds for it. That is nothing here,
    // so both patterns go and the section is flagged for the next save.
    EXPECT_EQ(w()->HistoryList1->ListView1->count(), 0);
    EXPECT_TRUE(w()->Changed());
    EXPECT_TRUE(w()->HistoryList1->ListView2().IsSectionChanged(QStringLiteral("SearchName")));
}

} // namespace

namespace {

using namespace orvane::test;
using platform::ui::Answer;

// Adds to the window fixture a way to run the options dialog: the menu command opens it, and the
// test's callback acts in it before the command returns.
class WendryOptions : public WendryWindow {
protected:
    // The page shown last lives for the run: each test starts on the first.
    void SetUp() override
    {
        WendryWindow::SetUp();
        // A leftover page number from another test would make the dialog open on that page.
        SelectedOptionsPage = 0;
    }
    // Runs the options command; `user` acts in the open dialog.
    void options(std::function<void(wendry::frmOptions&)> user)
    {
        // The script and the callback are used by reference while the command is blocked in the
        // dialog. Each callback in these tests ends with OK or Cancel, which lets the command
        // return.
        platform::ui::ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmOptions"),
                            [&](QDialog& d) { user(static_cast<wendry::frmOptions&>(d)); });
        w()->mnuViewOptions->trigger();
        EXPECT_EQ(script.pending(), 0);
    }
};

TEST_F(WendryOptions, StoredValuesApplyOkCancelAndTheLockedTabColour)
{
    // 65280 is 0x00FF00. Red is the lowest byte in these stored colours and green the middle one,
    // so the locked tab must appear as pure green.
    putSettings("[Common]\r\nUserDefinedWcxftp=C:\\TC\\wcx_ftp.ini\r\n"
                "[Wendry]\r\nFixedBorders=0\r\nAlwaysRestartTC=1\r\nCommandListShowLines=1\r\nLockedTabForeColor=65280\r\n");
    // The first tab has a 1 in the sixth field of its options, which makes it a locked tab; it is
    // the row whose colour is checked.
    put(QStringLiteral("TC\\wincmd.ini"), "[LeftTabs]\r\n0_path=C:\\A\\\r\n0_options=1|0|0|0|0|1|0\r\n"
                                          "1_path=C:\\B\\\r\nActiveTab=1\r\n");
    start();
    showSection(QStringLiteral("LeftTabs"));
    // Reads the item anew at each call, so it also sees the colour after the dialog has applied
    // another one.
    const auto lockedColour = [this] {
        return w()->HistoryList1->ListView1->item(1)->foreColor();
    };
    EXPECT_EQ(lockedColour(), QColor(0, 255, 0));

    // The stored values, Apply disabled; Cancel stores nothing.
    options([](wendry::frmOptions& d) {
        EXPECT_TRUE(d.chkShowgridlines->isChecked());
        EXPECT_FALSE(d.chkFixedBorders->isChecked());
        EXPECT_TRUE(d.chkFlatUserInterface->isChecked());
        EXPECT_TRUE(d.chkAlwaysRestartTC->isChecked());
        EXPECT_EQ(d.SwatchValue(2), 65280);
        EXPECT_TRUE(d.optUseDefaultLanguage->isChecked());
        EXPECT_FALSE(d.txtLanguageFilePath->isEnabled());
        EXPECT_FALSE(d.cmdApply->isEnabled());
        d.tbsOptions->setSelectedIndex(2);
        // A changed value is what enables Apply. Cancel then discards it, and the stored 1 stays.
        d.chkAlwaysRestartTC->click();
        EXPECT_TRUE(d.cmdApply->isEnabled());
        d.cmdCancel_Click();
    });
    EXPECT_EQ(stored(QStringLiteral("Wendry"), QStringLiteral("AlwaysRestartTC")), QStringLiteral("1"));

    // A new locked-tab colour through its swatch, applied at once; OK stores it.
    options([&](wendry::frmOptions& d) {
        // A second responder inside the dialog's callback answers the colour dialog that the
        // swatch opens.
        platform::ui::ScriptedResponder colour;
        colour.expectColor(QColor(0, 0, 255));
        d.tbsOptions->setSelectedIndex(1);
        QTest::mouseClick(d.lblColorChange[2], Qt::LeftButton);
        // Blue is the highest byte, so pure blue is 0xFF0000, which is stored as the decimal
        // 16711680.
        EXPECT_EQ(d.SwatchValue(2), 0xFF0000);
        d.tbsOptions->setSelectedIndex(2);
        d.chkAlwaysRestartTC->click();
        d.cmdApply_Click();
        EXPECT_FALSE(d.cmdApply->isEnabled());
        // The list behind the dialog has the new colour and the settings hold it while the dialog
        // is still open: Apply alone does both.
        EXPECT_EQ(lockedColour(), QColor(0, 0, 255));
        EXPECT_EQ(stored(QStringLiteral("Wendry"), QStringLiteral("LockedTabForeColor")), QStringLiteral("16711680"));
        d.tbsOptions->setSelectedIndex(1);
        // A change made after Apply, so that OK also has something of its own to store.
        d.chkShowgridlines->click();
        d.cmdOK_Click();
    });
    // Apply must change the running global as well as the stored value, since a save looks at the
    // global.
    EXPECT_EQ(AlwaysRestartTC, 0);
    EXPECT_EQ(stored(QStringLiteral("Wendry"), QStringLiteral("AlwaysRestartTC")), QStringLiteral("0"));
    // It was stored as 1, so the click on the grid lines box turned it off and OK wrote it.
    EXPECT_EQ(stored(QStringLiteral("Wendry"), QStringLiteral("CommandListShowLines")), QStringLiteral("0"));
}

TEST_F(WendryOptions, ALanguageChangeRebuildsTheTreeAndAFontChangeDoesNot)
{
    // Sets up a language file in use, so that leaving it for an empty path is a real change of
    // language.
    put(QStringLiteral("Program\\Languages\\x.lng"), "[Wendry]\r\n3081=All sections here\r\n");
    putSettings("[Common]\r\nUserDefinedWcxftp=C:\\TC\\wcx_ftp.ini\r\nLanguageFile=C:\\Program\\Languages\\x.lng\r\n");
    start();
    showSection(QStringLiteral("SearchName"));
    // Serves as a witness: a rebuilt tree has a new node under the same key, so comparing nodes
    // tells whether the tree was built again.
    const platform::ui::Node before = w()->TreeView1->node(QStringLiteral("SearchName"));

    // A font: the tree stays as it was.
    options([](wendry::frmOptions& d) {
        platform::ui::ScriptedResponder font;
        platform::ui::FontSpec chosen;
        chosen.name = QStringLiteral("Sans");
        chosen.size = 12;
        // The font dialog is scripted before the button that opens it is clicked.
        font.expectFont(chosen);
        d.cmdChangeFont->click();
        EXPECT_TRUE(d.cmdApply->isEnabled());
        d.cmdOK_Click();
    });
    EXPECT_EQ(w()->TreeView1->node(QStringLiteral("SearchName")), before);
    EXPECT_EQ(w()->HistoryList1->CurrentSection(), QStringLiteral("SearchName"));

    // "Other" with an empty path: LanguageFile stays, UseDefaultLanguage 0; the tree is rebuilt, the overview shown.
    const QString languageBefore = stored(QStringLiteral("Common"), QStringLiteral("LanguageFile"));
    options([](wendry::frmOptions& d) {
        d.tbsOptions->setSelectedIndex(3);
        d.optUseOtherLanguage->click();
        EXPECT_TRUE(d.txtLanguageFilePath->isEnabled());
        // The path field is usable only once the other language is chosen, hence the click and the
        // check before it is emptied.
        d.txtLanguageFilePath->clear();
        d.cmdOK_Click();
    });
    EXPECT_EQ(stored(QStringLiteral("Wendry"), QStringLiteral("UseDefaultLanguage")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("Common"), QStringLiteral("LanguageFile")), languageBefore);
    // The old node no longer matches, so the tree was rebuilt; the section shown before is not
    // selected again.
    EXPECT_NE(w()->TreeView1->node(QStringLiteral("SearchName")), before);
    EXPECT_EQ(w()->HistoryList1->CurrentSection(), QStringLiteral("RootNode"));
    EXPECT_EQ(w()->TreeView1->selectedItem()->key(), QStringLiteral("RootNode"));
}

TEST_F(WendryOptions, CtrlTabWrapsAndThePageIsKeptForTheRun)
{
    start();
    options([](wendry::frmOptions& d) {
        EXPECT_EQ(d.tbsOptions->selectedIndex(), 1);
        // From page 1 the keys lead to 2 and 3, wrap to 1 and stop at 2. Ending away from page 1
        // is what lets the second dialog prove that the page was kept.
        for (const int expected : {2, 3, 1, 2}) {
            QTest::keyClick(&d, Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(d.tbsOptions->selectedIndex(), expected);
        }
        d.cmdCancel_Click();
    });
    options([](wendry::frmOptions& d) {
        // The first dialog was cancelled, so the page is remembered apart from the options.
        EXPECT_EQ(d.tbsOptions->selectedIndex(), 2);
        // Pages count from 1 but picOptions from 0: page 2 is picOptions[1]. Only the current
        // page's container is enabled.
        EXPECT_TRUE(d.picOptions[1]->isEnabled());
        EXPECT_FALSE(d.picOptions[0]->isEnabled());
        d.cmdCancel_Click();
    });
}

} // namespace

namespace {

using namespace orvane::test;

// Each button shows its command's picture of the suite's icon library.
TEST_F(WendryWindow, EachToolbarButtonShowsItsCommandsIcon)
{
    // The path comes from the build, so the buttons and the test read the same library.
    const QString libraryPath = QStringLiteral(ORVANE_TOOLBAR_ICON_LIBRARY_WINDOWS);
    // Must be stored before start(), because the toolbar takes its pictures while the window is
    // set up.
    putSettings("[Common]\r\nUserDefinedWcxftp=C:\\TC\\wcx_ftp.ini\r\nToolbarIconLib=" + libraryPath.toLatin1() + "\r\n");
    platform::IconFile library;
    ASSERT_TRUE(library.open(libraryPath).has_value());
    start();
    // Pairs a button's key with the number of its icon in the library.
    const std::pair<const char*, int> table[] = {{"a", 1},  {"b", 2},  {"c", 39}, {"d", 15}, {"e", 17},
                                                 {"j", 21}, {"f", 13}, {"g", 11}, {"h", 41}, {"i", 24}};
    for (const auto& [key, icon] : table) {
        SCOPED_TRACE(key);
        QImage icon24;
        ASSERT_TRUE(takeValue(library.image(icon, QSize(24, 24)), &icon24));
        // Both sides are brought to one format, so that equal pixels have equal values.
        const QImage want = icon24.convertToFormat(QImage::Format_ARGB32);
        const platform::ui::Button button = w()->Toolbar1->button(QLatin1String(key));
        ASSERT_TRUE(button);
        const QImage shown = w()->ilsToolbar->picture(button->image()).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shown.size(), want.size());
        // The icon's opaque pixels as they are.
        int opaque = 0, same = 0;
        // Only fully opaque pixels are compared. Pixels that are partly transparent can be rounded
        // on the way through a pixmap and need not come back exactly.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (qAlpha(want.pixel(x, y)) == 255) {
                    ++opaque;
                    same += shown.pixel(x, y) == want.pixel(x, y);
                }
        // Without this an icon with no opaque pixel would pass with 0 equal to 0.
        EXPECT_GT(opaque, 0);
        EXPECT_EQ(same, opaque);
    }
    // A disabled button takes its picture from the second list: Save's is icon 3.
    ASSERT_EQ(w()->Toolbar1->disabledImageList(), w()->ImageList3);
    // Menu and toolbar have one Save, but its disabled picture is a separate icon in the library
    // and is loaded for itself.
    QImage save24;
    ASSERT_TRUE(takeValue(library.image(3, QSize(24, 24)), &save24));
    const QImage want = save24.convertToFormat(QImage::Format_ARGB32);
    // Picture i of the second list stands for picture i of the first.
    const int index = w()->ilsToolbar->indexOf(w()->Toolbar1->button(QStringLiteral("b"))->image());
    const QImage shown = w()->ImageList3->picture(index).toImage().convertToFormat(QImage::Format_ARGB32);
    // The sizes must agree before the loop, which reads both pictures at the same coordinates.
    ASSERT_EQ(shown.size(), want.size());
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            if (qAlpha(want.pixel(x, y)) == 255) {
                // An assertion, so a wrong picture stops at its first differing pixel and names
                // the place.
                ASSERT_EQ(shown.pixel(x, y), want.pixel(x, y)) << x << "," << y;
            }
}

} // namespace

namespace {

using namespace orvane::test;

// The tree's and the list's pictures are the icon theme's, by key.
TEST_F(WendryWindow, TheTreePicturesComeFromTheIconTheme)
{
    start();
    // Pairs a picture key of the tree with a file of the icon theme, given by folder and name
    // without its extension.
    const std::pair<const char*, const char*> table[] = {
        {"root", "devices/computer"},
        {"ftp", "places/folder-remote"},
        {"cmdline", "mimetypes/text-x-script"},
        {"selection", "actions/edit-select-all-symbolic.symbolic"},
        {"search", "places/folder-saved-search"},
        {"rename", "actions/edit-find-replace-symbolic.symbolic"},
        {"left", "actions/go-previous-symbolic.symbolic"},
        {"right", "actions/go-next-symbolic.symbolic"},
        {"lefthistory", "places/folder-open"},
        {"righthistory", "places/folder"},
        {"mkdirhistory", "places/folder-templates"},
        {"syncoptions", "actions/view-refresh-symbolic.symbolic"},
        {"attrplugin", "actions/document-properties-symbolic.symbolic"},
        {"splitperfile", "mimetypes/package-x-generic"},
        {"oldconnections", "places/network-server"},
        {"item", "mimetypes/text-x-generic"}};
    for (const auto& [key, icon] : table) {
        SCOPED_TRACE(key);
        const QImage want = QImage(QStringLiteral(WENDRY_ICON_THEME_DIR "/") + QLatin1String(icon) + QStringLiteral(".png"))
                                .convertToFormat(QImage::Format_ARGB32);
        // A missing or unreadable file gives a null image; this stops there instead of comparing
        // with nothing.
        ASSERT_FALSE(want.isNull());
        const QImage shown =
            w()->ilsTreeIcons->picture(QLatin1String(key)).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shown.size(), want.size());
        // Counts as the toolbar test does: opaque pixels must match exactly, and there has to be
        // at least one.
        int opaque = 0, same = 0;
        for (int y = 0; y < want.height(); ++y)
            for (int x = 0; x < want.width(); ++x)
                if (qAlpha(want.pixel(x, y)) == 255) {
                    ++opaque;
                    same += shown.pixel(x, y) == want.pixel(x, y);
                }
        EXPECT_GT(opaque, 0);
        EXPECT_EQ(same, opaque);
    }
    // Every node of the tree shows one of them.
    for (const platform::ui::Node& node : w()->TreeView1->nodes())
        EXPECT_FALSE(w()->ilsTreeIcons->picture(node->image()).isNull()) << node->key().toStdString();
}

} // namespace

namespace {

// Every control of the dialog, on each page, lies inside the dialog's
// visible area at its default size, and no text control is narrower or
// lower than its text needs. The area is what the dialog keeps whatever frame
// a window manager puts around it: its size, and never less than its minimum.
TEST_F(WendryOptions, EveryControlShowsWholeAtTheDefaultSize)
{
    start();
    options([](wendry::frmOptions& d) {
        // Takes the smaller of current and minimum size for width and height separately: a size of
        // 500 x 400 with a minimum of 480 x 420 would give 480 x 400.
        const QRect area(QPoint(0, 0), d.size().boundedTo(d.minimumSize()));
        for (int page = 1; page <= d.tbsOptions->count(); ++page) {
            d.tbsOptions->setSelectedIndex(page);
            // Brings the containers in line with the chosen tab; the events processed after it let
            // the new layout settle before anything is measured.
            ShowSelectedOptionsPage();
            QCoreApplication::processEvents();
            for (QWidget* child : d.findChildren<QWidget*>()) {
                // isVisibleTo asks whether the control would show together with the dialog, so
                // explicitly hidden ones are skipped. Children that are windows of their own have
                // no place inside the dialog's area.
                if (!child->isVisibleTo(&d) || child->isWindow())
                    continue;
                // The pages not shown wait outside the dialog.
                bool otherPage = false;
                // A control belongs to another page if it is that page's container or lies within
                // it. On page 2 those are the containers other than picOptions[1]; controls
                // outside the containers are checked on each page.
                for (int i = 0; i < int(std::size(d.picOptions)); ++i)
                    otherPage = otherPage || (i != page - 1 && (child == d.picOptions[i] || d.picOptions[i]->isAncestorOf(child)));
                if (otherPage)
                    continue;
                SCOPED_TRACE(child->objectName().toStdString() + " on page " + std::to_string(page));
                // Controls can be nested, so their corner is translated to the dialog's
                // coordinates before it is compared with the area.
                const QRect at(child->mapTo(&d, QPoint(0, 0)), child->size());
                EXPECT_TRUE(area.contains(at)) << "at " << at.x() << "," << at.y() << " " << at.width() << "x"
                                               << at.height() << " in " << area.width() << "x" << area.height();
                // A push button's hint holds the style's least width; its text is what must fit.
                if (auto* button = qobject_cast<QPushButton*>(child)) {
                    // The ampersand marks the shortcut letter and is not drawn, so it is removed
                    // before measuring. The button needs the text's width plus 8 pixels and the
                    // font's height plus 4.
                    EXPECT_GE(button->width(),
                              button->fontMetrics().horizontalAdvance(QString(button->text()).remove(QLatin1Char('&'))) + 8);
                    EXPECT_GE(button->height(), button->fontMetrics().height() + 4);
                } else if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QLabel*>(child)) {
                    // Reached by labels and by buttons that are no push buttons, such as check
                    // boxes. A push button is an abstract button too, so its own branch has to
                    // come first.
                    EXPECT_GE(child->width(), child->minimumSizeHint().width());
                    EXPECT_GE(child->height(), child->minimumSizeHint().height());
                }
            }
        }
        // Ends the dialog without storing anything, after the last page has been measured.
        d.cmdCancel->click();
    });
}

} // namespace
