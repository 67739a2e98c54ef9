// Drusk from start to the host's restart, as a user works it on a copy of
// the example host: the files the host then reads are compared byte for byte
// with the expected ones under drusk/tests/expected/endtoend/.
#include "drusk/tests/DruskWindowFixture.h"

#include "common/frmMnemonics.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "drusk/frmCustomize.h"
#include "drusk/mGlobals.h"
#include "drusk/shared/frmMoveTo.h"
#include "platform/ui/menus.h"
#include "platform/ui/testing/label_editor.h"
#include "testsupport/editor/FakeHost.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace drusk::test {
namespace {

using platform::ui::Answer;
using platform::ui::Item;
using platform::ui::Node;

// Reads one expected file of this test. ORVANE_SOURCE_DIR, when set, decides the source tree at
// run time; otherwise the path compiled in as ORVANE_SOURCE_TREE is used. A file that does not
// open is reported as a failure, but the caller still goes on and compares against empty bytes.
QByteArray Expected(const QString& name)
{
    const QByteArray source = qgetenv("ORVANE_SOURCE_DIR");
    QFile file((source.isEmpty() ? QStringLiteral(ORVANE_SOURCE_TREE) : QString::fromLocal8Bit(source))
               + QStringLiteral("/drusk/tests/expected/endtoend/") + name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll();
}

class DruskEndToEnd : public DruskWindowTest {
protected:
    void TearDown() override
    {
        // Both dialogs are reached through free functions, not through the main window, so they
        // are unloaded here, before the base fixture's own teardown.
        UnloadDuplicateMnemonics();
        UnloadMnemonicsOption();
        DruskWindowTest::TearDown();
    }
    // Gives the first node with exactly this caption. A miss is only a non-fatal failure and
    // yields an empty node, so a test that goes on to dereference the result should assert on it
    // first.
    Node find(const QString& text) const
    {
        for (const Node& n : window().TreeView1->nodes())
            if (n->text() == text)
                return n;
        ADD_FAILURE() << "no item " << text.toStdString();
        return {};
    }
    void click(const Node& n) const
    {
        // The selection is set before the signal goes out, so a handler that reads the tree's
        // selected item finds n there.
        window().TreeView1->setSelectedItem(n);
        emit window().TreeView1->nodeClick(n);
    }
    // Triggers a menu item by its name. The handler runs inside trigger(), so for an item that
    // opens a modal dialog run() returns only after the dialog has closed; whatever works that
    // dialog has to be queued before the call. The ASSERT leaves run() only, not the calling test.
    void run(const char* item) const
    {
        QAction* action = platform::ui::findMenuItem(&window(), QString::fromLatin1(item));
        ASSERT_TRUE(action) << item;
        action->trigger();
    }
    QPoint pointOf(const Item& it) const
    {
        platform::ui::ListView& list = *window().ListView1;
        it->ensureVisible();
        // Walks down the viewport one pixel at a time until the hit test gives this row, then goes
        // two pixels further, so that the point lies inside the row and not on its upper edge.
        for (int y = 1; y < list.viewport()->height(); ++y)
            if (list.itemAtPixel({20, y}) == it)
                return {20, y + 2};
        ADD_FAILURE() << "row not on screen";
        return {};
    }
    QPoint pointOf(const Node& n) const
    {
        platform::ui::TreeView& tree = *window().TreeView1;
        n->ensureVisible();
        // Items differ in indentation and caption width, so one column may miss some of them;
        // several are tried, and the first hit counts. Two pixels are added as for list rows.
        for (int x : {60, 100, 40, 140, 20})
            for (int y = 2; y < tree.viewport()->height() - 2; ++y)
                if (tree.nodeAtPixel({x, y}) == n)
                    return {x, y + 2};
        ADD_FAILURE() << "item not on screen: " << n->text().toStdString();
        return {};
    }
};

// One long session in which every step works on the tree the step before left. The single
// comparison of the saved menu file at the end therefore covers all of the edits, and a changed
// step needs a changed expected file.
TEST_F(DruskEndToEnd, EditSaveAsHexadecimalAndRestartTheHost)
{
    put(QStringLiteral("TC\\Totalcmd.exe"), "MZ");
    // The file exists only to make the folder C:\Out, into which the customised command file is
    // saved at the end.
    put(QStringLiteral("Out\\.keep"), {});
    // Written before start(), so the program finds the value whenever it reads it.
    ASSERT_TRUE(Profile->WriteValue(QStringLiteral("Common"), QStringLiteral("TCRestartDelay"), QStringLiteral("100"),
                                    SuiteSettingsFile));
    orvane::test::FakeHost host{sandbox};
    ASSERT_TRUE(host.runAsUser());
    frmMain& frm = start();
    frm.resize(1000, 800);
    frm.activateWindow();
    // The label edit further down is driven by key presses, which need a window that is really
    // active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frm));
    const QString menuFile = QStringLiteral("C:\\TC\\Language\\WCMD_ENG.MNU");
    ASSERT_EQ(frm.gstrCurrentFile, menuFile);

    // A command dragged from the list onto an item of &Net: it follows that item.
    const Item split = frm.ListView1->findItem(QStringLiteral("cm_SplitFile"), 1);
    ASSERT_TRUE(split);
    const Node disconnect = find(QStringLiteral("FTP &disconnect"));
    // The click selects the command in the list. The mime data of the drag below stays empty, so
    // the drop can learn what was dragged only from the list.
    QTest::mouseClick(frm.ListView1->viewport(), Qt::LeftButton, {}, pointOf(split));
    {
        QMimeData data;
        const QPoint at = pointOf(disconnect);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(frm.TreeView1->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QCoreApplication::sendEvent(frm.TreeView1->viewport(), &drop);
    }
    ASSERT_TRUE(disconnect->next());
    EXPECT_EQ(disconnect->next()->text(), split->text());

    // A new menu, renamed in its label edit.
    run("mnuEditAddMenu");
    QLineEdit* editor = platform::ui::openLabelEditor(*frm.TreeView1);
    ASSERT_TRUE(editor) << "the new menu's label edit is open";
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("&Tools"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents(); // the edit ends once the editor has closed
    const Node tools = find(QStringLiteral("&Tools"));
    ASSERT_TRUE(tools);
    EXPECT_EQ(tools->parent(), frm.Document->mtvRootNode);

    // Move To: Thumbnails into the new menu.
    click(find(QStringLiteral("T&humbnails")));
    // Queued before the menu item is run: the zero timer fires in the dialog's own event loop,
    // while run() is still waiting for the dialog to close. The key is captured by value and
    // looked up in the dialog's tree, which uses the same keys as the main one.
    QTimer::singleShot(0, &frm, [&frm, key = tools->key()] {
        frmMoveTo* dialog = frm.findChild<frmMoveTo*>();
        ASSERT_TRUE(dialog && dialog->isVisible());
        dialog->TreeView1_NodeClick(dialog->TreeView1->node(key));
        dialog->cmdOK_Click();
    });
    run("mnuEditMoveTo");
    EXPECT_EQ(find(QStringLiteral("T&humbnails"))->parent(), tools);

    // The duplicate-mnemonic check lists the clashes of the edited menu and
    // changes nothing.
    QTimer::singleShot(0, &frm, [] {
        ASSERT_TRUE(MnemonicsOptionLoaded() && MnemonicsOptionWindow().isVisible());
        MnemonicsOptionWindow().optDuplicate->setChecked(true);
        MnemonicsOptionWindow().cmdOK->click();
    });
    run("mnuFileCheckMnemonics");
    ASSERT_TRUE(DuplicateMnemonicsLoaded());
    QStringList listed;
    // Rows that part two groups are told by their tag and listed as "-". The groups expected below
    // share the letters S, C and M in turn.
    for (const Item& row : DuplicateMnemonicsWindow().ListView1->items())
        listed << (row->tag().toString() == TagSeparator ? QStringLiteral("-") : row->text());
    EXPECT_EQ(listed.join(QLatin1Char('|')), QStringLiteral("&Show|&Start|-|&Compare folders|Compare by &content...|-|"
                                                            "&Multi-rename...\\tCtrl+M|&More"));
    DuplicateMnemonicsWindow().cmdCancel->click();
    QCoreApplication::processEvents();

    // One menu sorted: &Mark.
    click(find(QStringLiteral("&Mark")));
    run("mnuEditSortSelectedMenu");
    // Only the first item is looked at here; the order of the others is covered by the comparison
    // of the saved file.
    EXPECT_EQ(find(QStringLiteral("&Mark"))->child()->text(), QStringLiteral("&Invert selection\\tNum *"));

    // Saved with hexadecimal command numbers from the save drop-down, then
    // Save and Restart: the host is closed and started again on its settings.
    const platform::ui::Button save = frm.Toolbar1->button(QStringLiteral("c"));
    // Looks an entry up by key at the moment of the call and returns a copy, so its enabled state
    // has to be asked for after buttonDropDown has been emitted. Entries count from 1; an unknown
    // key gives a default entry.
    const auto entry = [&save](const char* key) {
        for (int i = 1; i <= save->menuCount(); ++i)
            if (save->menuEntry(i).key == QLatin1String(key))
                return save->menuEntry(i);
        return platform::ui::ButtonMenu{};
    };
    emit frm.Toolbar1->buttonDropDown(save);
    emit frm.Toolbar1->buttonMenuClick(save, entry("sh"));
    EXPECT_FALSE(frm.Document->mblnDocumentChanged);
    // Has to be armed before the entry is clicked, since the start happens during that click.
    host.recordNextStart(QStringLiteral("restart"));
    emit frm.Toolbar1->buttonDropDown(save);
    ASSERT_TRUE(entry("sr").enabled);
    emit frm.Toolbar1->buttonMenuClick(save, entry("sr"));
    const auto arguments = host.recorded(QStringLiteral("restart"));
    ASSERT_TRUE(arguments.has_value());
    EXPECT_EQ(*arguments, QStringList{QStringLiteral("/i=C:\\TC\\wincmd.ini")});
    EXPECT_TRUE(host.isRunning());
    EXPECT_EQ(bytesOf(menuFile), Expected(QStringLiteral("WCMD_ENG.MNU")));

    // The customised command file of this menu.
    bool customised = false;
    // Registered before the menu item runs, because the handler is called while the dialog is
    // shown. The save dialog is announced inside it, just before the click that opens it. The flag
    // proves that the handler ran, and pending() that no expected dialog was left over.
    script.expectDialog(QStringLiteral("frmCustomizeTotalcmdinc"), [&](QDialog& shown) {
        auto& dialog = static_cast<frmCustomizeTotalcmdinc&>(shown);
        script.expectSave(QStringLiteral("C:\\Out\\custom.inc"));
        QTest::mouseClick(dialog.cmdSave, Qt::LeftButton);
        QTest::mouseClick(dialog.cmdClose, Qt::LeftButton);
        customised = true;
    });
    run("mnuFileCustomizeTotalcmdinc");
    EXPECT_TRUE(customised);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(bytesOf(QStringLiteral("C:\\Out\\custom.inc")), Expected(QStringLiteral("custom.inc")));
}

} // namespace
} // namespace drusk::test
