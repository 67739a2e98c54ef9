// The command list in use (keys, mouse, find, the description edit) and the
// tree's drag and drop, driven through the controls' own events.
#include "drusk/tests/DruskWindowFixture.h"

#include "drusk/shared/frmMoveTo.h"

#include "common/cRecentFiles.h"
#include "common/mSettings.h"
#include "drusk/mMenuFile.h"
#include "drusk/mProgramSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/label_editor.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <QTimer>

#include <gtest/gtest.h>

namespace drusk::test {
namespace {

using platform::ui::Answer;
using platform::ui::Item;
using platform::ui::Node;

// Fixture for tests that drive a shown main window. Its lookups return an empty handle when
// nothing matches instead of failing, so a test that depends on a result has to check it before
// dereferencing it.
class DruskCommandListTest : public DruskWindowTest {
protected:
    // Starts the window at a fixed size and waits until it is active. The size matters to the
    // helpers that search for pixels, and the activation to the focus checks: Qt reports
    // hasFocus() as true only for a widget in the active window.
    frmMain& startShown()
    {
        frmMain& frm = start();
        frm.resize(900, 700);
        frm.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frm));
        return frm;
    }
    // Returns the first tree item with this tag, compared without regard to case, and exactly this
    // caption. The captions passed in hold a backslash and the letter t before the hotkey, not a
    // tab character, which is why the sources write "\\t". Once a test changes a caption, the old
    // text no longer finds the item.
    Node find(const QString& tag, const QString& text) const
    {
        for (const Node& node : window().TreeView1->nodes())
            if (node->tag().toString().compare(tag, Qt::CaseInsensitive) == 0 && node->text() == text)
                return node;
        return {};
    }
    // Looks the command up by its name in sub-item 1, not by the row's caption, so it still works
    // after a description edit. It sees the rows now in the list and nothing else: a command of a
    // category that is not shown gives an empty handle.
    Item row(const QString& name) const { return window().ListView1->findItem(name, 1); }
    // Header and comment rows carry a tag constant, while a command row carries its row number in
    // the catalogue as text. This finds the first row of one of the constant kinds.
    Item firstRowTagged(const QString& tag) const
    {
        for (const Item& r : window().ListView1->items())
            if (r->tag().toString() == tag)
                return r;
        return {};
    }
    // Finds a clickable pixel by probing downwards at x = 20 until the row is hit, then goes 2
    // pixels further in to stay off the border. A row first hit at y = 37 gives (20, 39). The list
    // may scroll on the way, so a point taken earlier can belong to another row afterwards. A miss
    // records a failure and returns (0, 0), and the test goes on.
    QPoint pointOf(const Item& it)
    {
        platform::ui::ListView& list = *window().ListView1;
        it->ensureVisible();
        for (int y = 1; y < list.viewport()->height(); ++y)
            if (list.itemAtPixel({20, y}) == it)
                return {20, y + 2};
        ADD_FAILURE() << "row not on screen";
        return {};
    }
    // A point on the node away from the edge zones, where a drag scrolls.
    QPoint pointOf(const Node& n)
    {
        platform::ui::TreeView& tree = *window().TreeView1;
        n->ensureVisible();
        // The multiplication comes first to keep the integer division from losing the fraction
        // early: an IconsSize of 16 would give 32 / 3 = 10, plus 2, so 12 pixels are kept free at
        // the top and bottom.
        const int margin = IconsSize * 2 / 3 + 2;
        // The first try leaves the view where ensureVisible put it. A node that then lies in an
        // edge zone is brought inwards by shifts of 2, 4 and 6 lines in both directions. A shift
        // that works stays in effect, so the tree may be scrolled differently on return and
        // earlier points may be stale.
        for (int shift : {0, -2, 2, -4, 4, -6, 6}) {
            tree.scrollLines(shift);
            // Several columns are probed because a node may answer to a part of the row's width
            // only, depending on its depth and the length of its caption.
            for (int x : {60, 100, 40, 140, 20})
                for (int y = margin; y < tree.viewport()->height() - margin; ++y)
                    if (tree.nodeAtPixel({x, y}) == n)
                        return {x, y + 2};
            // Takes the shift back before the next one is tried, so that the shifts do not add up.
            tree.scrollLines(-shift);
        }
        ADD_FAILURE() << "node not on screen: " << n->text().toStdString();
        return {};
    }
    void key(QWidget* w, Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(w, k, m); }
    // Every command row is marked exactly while a tree item holds it.
    void expectMarksMatchTree() const
    {
        const frmMain& frm = window();
        // A set, because one command may stand in several tree items and its row is still marked
        // just once. Items whose key yields no catalogue row give a negative number and are left
        // out.
        QSet<int> held;
        for (const Node& node : frm.TreeView1->nodes())
            if (node->tag().toString() == TagCommand && NodeKeyRow(node->key()) >= 0)
                held.insert(NodeKeyRow(node->key()));
        // LinesCount() is the index of the last row, not the number of rows, so the loop includes
        // it.
        for (int r = 0; r <= frm.Catalogue.LinesCount(); ++r) {
            const int type = frm.Catalogue.GetCommandType(r);
            // Rows of other types are not compared, so a mark on one of them would go unnoticed
            // here.
            if (type == 0 || type == 1) {
                EXPECT_EQ(frm.Catalogue.GetCommandExistInMenu(r), held.contains(r))
                    << frm.Catalogue.GetCommandName(r).toStdString();
            }
        }
        // Unlike the marks, this counter goes by tree items: a command held by two items adds two
        // here but one entry to the set above. Command items without a catalogue row count as
        // well.
        EXPECT_EQ(frm.Document->mlngCommandsInMenu, int(std::count_if(frm.TreeView1->nodes().begin(),
                                                                      frm.TreeView1->nodes().end(),
                                                                      [](const Node& n) {
                                                                          return n->tag().toString() == TagCommand;
                                                                      })));
    }
};

// Runs the list's shortcuts and right clicks in one window. The steps build on each other: the
// spies keep counting, and each block sets the current row with ListView1_ItemClick before it
// presses a key.
TEST_F(DruskCommandListTest, ListKeysAndMouse)
{
    frmMain& frm = startShown();
    platform::ui::ListView& list = *frm.ListView1;
    // The spies sit on the menu actions, so a count of 1 shows that the key went through the menu
    // command and not through some separate path.
    QSignalSpy renames(platform::ui::findMenuItem(&frm, QStringLiteral("mnuEditRename")), &QAction::triggered);
    QSignalSpy definitions(platform::ui::findMenuItem(&frm, QStringLiteral("mnuEditDefinition")), &QAction::triggered);
    const Item header = firstRowTagged(TagCommentBlock);
    const Item comment = firstRowTagged(TagCommentLine);
    const Item split = row(QStringLiteral("cm_SplitFile"));
    const Item pack = row(QStringLiteral("cm_PackFiles"));
    ASSERT_TRUE(header && comment && split && pack);
    // The expected counts are taken from the list itself, so the test holds for whatever command
    // file is loaded. The numeric flag tells commands from headers and comments; it also keeps the
    // 0 that toInt returns for a non-number from being used as a catalogue row.
    int commands = 0, inMenu = 0;
    for (const Item& r : list.items()) {
        bool numeric = false;
        const int i = r->tag().toString().toInt(&numeric);
        commands += numeric ? 1 : 0;
        inMenu += numeric && frm.Catalogue.GetCommandExistInMenu(i) ? 1 : 0;
    }
    // Counts the selected command rows and checks that each has the wanted mark. Other kinds of
    // rows are skipped here, so the result is compared along with the size of the whole selection,
    // which would be larger if a header had stayed selected.
    const auto selectedCommands = [&list](bool marked, const frmMain& f) {
        int n = 0;
        for (const Item& r : list.items()) {
            bool numeric = false;
            const int i = r->tag().toString().toInt(&numeric);
            if (numeric && r->selected()) {
                EXPECT_EQ(f.Catalogue.GetCommandExistInMenu(i), marked) << r->subItem(1).toStdString();
                ++n;
            }
        }
        return n;
    };

    // F2 on a header: Rename runs, and the header's edit is refused before it starts.
    frm.ListView1_ItemClick(header);
    key(&list, Qt::Key_F2);
    EXPECT_EQ(renames.count(), 1);
    EXPECT_TRUE(frm.mblnCommandListActive);
    // Starts the edit on the control directly, without the menu, so the refusal has to come from
    // the handler of the edit itself.
    list.setSelectedItem(header);
    list.startLabelEdit();
    // Tests for visibility and not for existence, since a hidden editor widget left in the list
    // would not mean that an edit is open.
    for (const QLineEdit* editor : list.findChildren<QLineEdit*>())
        EXPECT_FALSE(editor->isVisible()) << "no edit started";

    // Ctrl+A, Ctrl+F7, Ctrl+F8: the counts in panel 2 are the whole
    // selection: a header or comment row selected before is deselected.
    const auto selection = [&] { return int(list.selectedItems().size()); };
    header->setSelected(true);
    key(&list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selection(), commands);
    EXPECT_FALSE(header->selected());
    EXPECT_EQ(frm.StatusBar1->panel(2)->text(), QStringLiteral("%1 Command(s) selected").arg(commands));
    header->setSelected(true);
    comment->setSelected(true);
    key(&list, Qt::Key_F7, Qt::ControlModifier);
    EXPECT_EQ(selectedCommands(true, frm), inMenu);
    EXPECT_EQ(selection(), inMenu);
    EXPECT_EQ(frm.StatusBar1->panel(2)->text(), QStringLiteral("%1 Command(s) selected").arg(inMenu));
    EXPECT_FALSE(header->selected());
    EXPECT_FALSE(comment->selected());
    header->setSelected(true);
    // Ctrl+F8 is the complement of Ctrl+F7. With 10 commands of which 4 are in the menu, Ctrl+F7
    // selects 4 and Ctrl+F8 the other 6.
    key(&list, Qt::Key_F8, Qt::ControlModifier);
    EXPECT_EQ(selection(), commands - inMenu);
    EXPECT_EQ(selectedCommands(false, frm), commands - inMenu);
    EXPECT_EQ(frm.StatusBar1->panel(2)->text(), QStringLiteral("%1 Command(s) selected").arg(commands - inMenu));

    // Ctrl+C: the row's text, name and code; a header's text and empty sub-items.
    frm.ListView1_ItemClick(split);
    key(&list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(platform::ui::clipboardText(), QStringLiteral("Split a file into parts\r\ncm_SplitFile\r\n560\r\n"));
    frm.ListView1_ItemClick(header);
    // Ctrl+Insert is the second shortcut for copying. Each of the three fields ends in its own
    // line break even when it is empty, so a header gives its text followed by three breaks.
    key(&list, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_EQ(platform::ui::clipboardText(), header->text() + QStringLiteral("\r\n\r\n\r\n"));

    // Alt+Up: Definition, then the tree has the focus.
    frm.ListView1_ItemClick(pack);
    key(&list, Qt::Key_Up, Qt::AltModifier);
    EXPECT_EQ(definitions.count(), 1);
    EXPECT_TRUE(frm.TreeView1->hasFocus());

    // The right click by row kind: the category chooser, nothing, the context menu.
    script.expectPopup(QStringLiteral("mnuCategoryList"), std::nullopt);
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, pointOf(header));
    EXPECT_EQ(frm.mliCurrentListItem, header);
    // No popup is announced for this click, and the one for the context menu is announced only
    // after it, so a menu opening here would not match an expectation. The row still becomes the
    // current one.
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, pointOf(comment));
    EXPECT_EQ(frm.mliCurrentListItem, comment);
    script.expectPopup(QStringLiteral("mnuListViewContext"), std::nullopt);
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, pointOf(split));
    EXPECT_EQ(frm.mliCurrentListItem, split);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(frm.mblnCommandListActive);
    // The right clicks above moved the current row but must not have toggled the command.
    EXPECT_FALSE(frm.Catalogue.GetCommandExistInMenu(split->tag().toInt()));
}

// The tree's counterpart of the list test. It presses keys and buttons on real widgets where the
// events carry the modifiers, and emits nodeClick directly where just a change of the current item
// is needed.
TEST_F(DruskCommandListTest, TreeKeysAndMouse)
{
    frmMain& frm = startShown();
    platform::ui::TreeView& tree = *frm.TreeView1;
    // QSignalSpy can be neither copied nor moved, so the helper hands it out through a pointer.
    // The counts run on through the test and are not reset between the blocks.
    const auto spy = [&frm](const char* name) {
        return std::make_unique<QSignalSpy>(platform::ui::findMenuItem(&frm, QString::fromLatin1(name)),
                                            &QAction::triggered);
    };
    const auto renames = spy("mnuEditRename");
    const auto moveUps = spy("mnuEditMoveUp");
    const auto moveTos = spy("mnuEditMoveTo");
    const auto definitions = spy("mnuEditDefinition");
    const Node files = find(TagPopup, QStringLiteral("&Files"));
    const Node pack = find(TagCommand, QStringLiteral("&Pack...\\tAlt+F5"));
    const Node unpack = find(TagCommand, QStringLiteral("&Unpack...\\tAlt+F9"));
    files->setExpanded(true);
    // The keyboard's modifiers count only where the events carry them.
    const auto noKeys = platform::ui::setShiftStateSource([] { return 0; });

    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, pointOf(unpack));
    ASSERT_EQ(frm.Document->mtvSelectedNode, unpack);
    // A press on a node records it as a possible drag source. A plain click has to clear that
    // again, or a later drag over the tree would find a stale source.
    EXPECT_FALSE(frm.mtvDragNode) << "the release ends what the press began";
    key(&tree, Qt::Key_F2);
    EXPECT_EQ(renames->count(), 1);
    // The rename's field takes the keys while it is open: Esc closes it.
    QLineEdit* field = platform::ui::openLabelEditor(tree);
    ASSERT_TRUE(field);
    QTest::keyClick(field, Qt::Key_Escape);
    // Lets the closing of the field finish before the tree gets the next key; an open field would
    // take it instead.
    QApplication::processEvents();
    key(&tree, Qt::Key_Up, Qt::ControlModifier);
    // Move To's dialog, cancelled as soon as it shows.
    QTimer::singleShot(0, &frm, [&frm] {
        // The timer is queued before the key is pressed, because the dialog holds up the key call
        // below until it is closed. With no delay it fires in the dialog's own event loop, where
        // the dialog can be found as a child of the window.
        if (drusk::frmMoveTo* dialog = frm.findChild<drusk::frmMoveTo*>())
            dialog->cmdCancel_Click();
    });
    key(&tree, Qt::Key_Right, Qt::ControlModifier);
    // The window active again once the dialog is gone.
    frm.activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(moveUps->count(), 1);
    EXPECT_EQ(moveTos->count(), 1);
    // Unconsumed, Ctrl+Up and Ctrl+Right would also reach the tree view's own navigation and could
    // move the selection away.
    EXPECT_EQ(tree.selectedItem(), unpack) << "the keys were consumed";

    // Ctrl+C: the command's description, name and code; nothing for a menu or an "x" item.
    const int r = NodeKeyRow(pack->key());
    emit tree.nodeClick(pack);
    key(&tree, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(platform::ui::clipboardText(),
              frm.Catalogue.GetCommandMenuDescription(r) + QStringLiteral("\r\ncm_PackFiles\r\n508\r\n"));
    EXPECT_TRUE(frm.Catalogue.GetCommandMenuDescription(r).startsWith(QStringLiteral("&Pack")));
    // Gives the item a key with an "x" in front, which ties it to no catalogue row although its
    // tag still says command. The result is asserted because setKey can refuse a key.
    ASSERT_TRUE(unpack->setKey(QLatin1Char('x') + frm.Document->MakeNodeKey(QStringLiteral("cm_UnpackFiles"))));
    for (const Node& node : {files, unpack}) {
        // The clipboard is filled with a known text first, so an unchanged clipboard proves that
        // nothing was written, not even an empty string.
        platform::ui::setClipboardText(QStringLiteral("kept"));
        emit tree.nodeClick(node);
        key(&tree, Qt::Key_Insert, Qt::ControlModifier);
        EXPECT_EQ(platform::ui::clipboardText(), QStringLiteral("kept"));
    }

    // Ctrl+F7 selects in the command list and gives it the focus.
    tree.setFocus();
    // Moving the focus to the tree has to clear the flag; the check also makes sure that the true
    // seen below comes from Ctrl+F7.
    EXPECT_FALSE(frm.mblnCommandListActive);
    key(&tree, Qt::Key_F7, Qt::ControlModifier);
    EXPECT_TRUE(frm.ListView1->hasFocus());
    EXPECT_TRUE(frm.mblnCommandListActive);
    EXPECT_TRUE(frm.StatusBar1->panel(2)->text().endsWith(QStringLiteral("Command(s) selected")));

    // The Application key and the right button: the Edit menu; the selection stays.
    emit tree.nodeClick(pack);
    tree.setSelectedItem(pack);
    script.expectPopup(QStringLiteral("mnuEdit"), std::nullopt);
    key(&tree, Qt::Key_Menu);
    script.expectPopup(QStringLiteral("mnuEdit"), std::nullopt);
    // The click lands on the Files menu while Pack is current. The popup opens all the same, and
    // the last check shows that a right click does not change the current item.
    QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, pointOf(files));
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(frm.Document->mtvSelectedNode, pack);

    // Definition: Alt with a click, a double click on a command item, Alt at a node click.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::AltModifier, pointOf(pack));
    // The spy's count adds up over the block: 1 after the click with Alt, 2 after the double
    // click, still 2 for the menu item, and 3 after the node click with Alt reported as held.
    EXPECT_EQ(definitions->count(), 1);
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, pointOf(pack));
    EXPECT_EQ(definitions->count(), 2);
    // nodeClick makes the menu the current item, and the double-click handler is then called
    // directly, without a mouse event in between that could change it.
    emit tree.nodeClick(files);
    frm.TreeView1_DblClick();
    EXPECT_EQ(definitions->count(), 2) << "not for a menu";
    // An emitted nodeClick carries no modifiers, so the handler has to ask the shift state source.
    // This one reports Alt as held.
    platform::ui::setShiftStateSource([] { return int(platform::ui::AltMask); });
    emit tree.nodeClick(pack);
    EXPECT_EQ(definitions->count(), 3);
    // noKeys is not the lambda returning 0 but the value that the first setShiftStateSource call
    // handed back. Passing it in again ends the substitution made by this test.
    platform::ui::setShiftStateSource(noKeys);
    // Resets the flag so that the teardown finds an unchanged document. Other tests that alter the
    // tree end the same way.
    frm.Document->mblnDocumentChanged = false;
}

TEST_F(DruskCommandListTest, ToggleOnAnEmptyRootAndWithAnOwnIcon)
{
    frmMain& frm = startShown();
    const Node root = frm.Document->mtvRootNode;
    // Removes the first child until none is left. The assertion also ends the test if a removal is
    // refused, as the loop would otherwise not come to an end.
    while (root->children() > 0)
        ASSERT_TRUE(frm.TreeView1->remove(root->child()));
    const Item split = row(QStringLiteral("cm_SplitFile"));
    emit frm.TreeView1->nodeClick(root);
    // ToggleCommandInMenu works on the row in mliCurrentListItem, so the row is set before each
    // call and not assumed to be unchanged by the previous one.
    frm.mliCurrentListItem = split;
    frm.ToggleCommandInMenu(true);
    ASSERT_EQ(root->children(), 1);
    // The shared key is the link between a list row and its tree item: a row in the menu names the
    // node it stands for.
    EXPECT_EQ(root->child()->key(), split->key());

    // A command's own icon stays when it is taken out; only the tick turns.
    split->setSmallIcon(QStringLiteral("b7"));
    frm.mliCurrentListItem = split;
    frm.ToggleCommandInMenu(true);
    EXPECT_EQ(root->children(), 0);
    EXPECT_EQ(split->smallIcon(), platform::ui::ImageRef(QStringLiteral("b7")));
    EXPECT_FALSE(frm.Catalogue.GetCommandExistInMenu(split->tag().toInt()));
    frm.Document->mblnDocumentChanged = false;
}

TEST_F(DruskCommandListTest, ApplyFixedCaptions)
{
    frmMain& frm = startShown();
    // The nodes are looked up while they still have their old captions. The handles stay usable
    // after the change, whereas a search by the old text would come up empty.
    const Node startMenu = find(TagStartMenu, frm.mstrStartMenuCaption);
    const Node helpBreak = find(TagHelpBreak, frm.mstrHelpBreakCaption);
    ASSERT_TRUE(startMenu && helpBreak);
    frm.mstrRootCaption = QStringLiteral("Hauptmenü");
    frm.mstrStartMenuCaption = QStringLiteral("STARTMENÜ");
    frm.mstrHelpBreakCaption = QStringLiteral("Hilfe_Umbruch");
    frm.ApplyFixedCaptions();
    EXPECT_EQ(frm.Document->mtvRootNode->text(), QStringLiteral("Hauptmenü"));
    EXPECT_EQ(startMenu->text(), QStringLiteral("STARTMENÜ"));
    EXPECT_EQ(helpBreak->text(), QStringLiteral("Hilfe_Umbruch"));

    // An item that is gone is passed over; none left takes another's caption.
    ASSERT_TRUE(frm.TreeView1->remove(helpBreak));
    // Another round with the HELP_BREAK node gone. The root's new caption proves that the call did
    // its work, and the loop below checks that the caption without an owner was not given to some
    // other node.
    frm.mstrRootCaption = QStringLiteral("Main");
    frm.ApplyFixedCaptions();
    EXPECT_EQ(frm.Document->mtvRootNode->text(), QStringLiteral("Main"));
    for (const Node& node : frm.TreeView1->nodes())
        EXPECT_NE(node->text(), QStringLiteral("Hilfe_Umbruch"));
    // The node was removed directly from the tree, so the document still records its key. Clearing
    // it brings the two into step again.
    frm.Document->mstrHelpBreakNodeKey.clear();
    frm.Document->mblnDocumentChanged = false;
}

// A hit in catalogue row i returns i + 1, which is also the row to start the next search from. A
// miss returns one more than the position after the last row, so last + 2. The two cannot be
// confused: a hit in the last row gives last + 1. A start beyond the end is not clamped, so last +
// 5 returns last + 6.
TEST_F(DruskCommandListTest, FindString)
{
    frmMain& frm = startShown();
    const cIncFile& cat = frm.Catalogue;
    const int last = cat.LinesCount();
    const auto rowOf = [&](const QString& name) {
        for (int i = 0; i <= last; ++i)
            if (cat.GetCommandName(i) == name)
                return i;
        return -1;
    };
    // One search and its outcome. start is the first catalogue row examined, column picks the
    // description (0), name (1) or code (2), and whole set to 1 demands a whole word.
    struct Case {
        const char* name;
        QString text;
        int start, column, whole;
        int expected; // the result
        QString hit;  // the command selected; empty: none
    };
    const int hidSys = rowOf(QStringLiteral("cm_SwitchHidSys"));
    const int split = rowOf(QStringLiteral("cm_SplitFile"));
    const int pack = rowOf(QStringLiteral("cm_PackFiles"));
    const int multi = rowOf(QStringLiteral("cm_MultiRenameFiles"));
    ASSERT_TRUE(hidSys > 0 && split > 0 && pack > 0 && multi > 0);
    // The first two cases differ by the whole-word flag. "FILES" passes over "Split a file into
    // parts" and stops at cm_SwitchHidSys, while "file" as part of a word stops at cm_SplitFile,
    // which comes earlier. Upper and lower case make no difference. The two searches for 2400 show
    // that feeding a hit's result back in as the start does not find the same row again.
    const Case cases[] = {
        {"whole word", QStringLiteral("FILES"), 0, 0, 1, hidSys + 1, QStringLiteral("cm_SwitchHidSys")},
        {"part of a word", QStringLiteral("file"), 0, 0, 0, split + 1, QStringLiteral("cm_SplitFile")},
        // In the menu: its caption is the description sought.
        {"menu description", QStringLiteral("&Pack..."), 0, 0, 0, pack + 1, QStringLiteral("cm_PackFiles")},
        {"the description the menu replaced", QStringLiteral("Pack the selected"), 0, 0, 0, last + 2, {}},
        {"name", QStringLiteral("multirename"), 0, 1, 0, multi + 1, QStringLiteral("cm_MultiRenameFiles")},
        {"code", QStringLiteral("2400"), 0, 2, 1, multi + 1, QStringLiteral("cm_MultiRenameFiles")},
        {"from after the hit", QStringLiteral("2400"), multi + 1, 2, 1, last + 2, {}},
        // Category headers and comment lines of the command file are passed over.
        {"header", QStringLiteral("_____"), 0, 0, 0, last + 2, {}},
        {"comment line", QStringLiteral("example host"), 0, 0, 0, last + 2, {}},
        {"last row", cat.GetCommandName(last), 0, 1, 0, last + 1, cat.GetCommandName(last)},
        {"then the end", cat.GetCommandName(last), last + 1, 1, 0, last + 2, {}},
        {"started past the end", QStringLiteral("cm_"), last + 5, 1, 0, last + 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the list back to its full contents before each case, so the cases do not depend on
        // each other. The current row and the selection are read after this call, and front()
        // needs the selected row that it leaves behind.
        frm.ShowAllCategory();
        const Item current = frm.mliCurrentListItem;
        const Item selectedBefore = frm.ListView1->selectedItems().front();
        EXPECT_EQ(frm.FindString(c.text, c.start, c.column, c.whole), c.expected);
        const auto selected = frm.ListView1->selectedItems();
        ASSERT_EQ(selected.size(), 1u);
        if (c.hit.isEmpty()) {
            // Nothing found: the selection and the current row stay.
            EXPECT_EQ(selected.front(), selectedBefore);
            EXPECT_EQ(frm.mliCurrentListItem, current);
        } else {
            // The hit is the only selection and the row the commands act on.
            EXPECT_EQ(selected.front(), row(c.hit));
            EXPECT_EQ(frm.mliCurrentListItem, row(c.hit));
        }
    }

    // A hit in another category is above every row: the find window widens the search.
    frm.ListView2_ItemClick(frm.ListView2->findItem(QStringLiteral("Help")));
    // Confirms the setup: the command is in the catalogue but has no row in the list now shown, so
    // the search has to pass over it and report a miss.
    ASSERT_FALSE(row(QStringLiteral("cm_SrcTree")));
    EXPECT_EQ(frm.FindString(QStringLiteral("cm_SrcTree"), 0, 1, 0), last + 2);
    EXPECT_EQ(frm.ListView1->selectedItems().size(), 1u);
}

TEST_F(DruskCommandListTest, DescriptionEdit)
{
    frmMain& frm = startShown();
    // Plays an edit without an editor by emitting the two signals in the order the control would.
    // The handler of the first can set cancel, and then the second is not sent. Returns whether
    // the edit was allowed. The click comes first because the handlers work on the current row.
    const auto edit = [&frm](const Item& r, QString text) {
        frm.ListView1_ItemClick(r);
        bool cancel = false;
        emit frm.ListView1->beforeLabelEdit(cancel);
        if (!cancel)
            emit frm.ListView1->afterLabelEdit(cancel, text);
        return !cancel;
    };
    // A command in two items: both captions change.
    const Item split = row(QStringLiteral("cm_SplitFile"));
    const int r = split->tag().toInt();
    emit frm.TreeView1->nodeClick(find(TagCommand, QStringLiteral("&Pack...\\tAlt+F5")));
    frm.mliCurrentListItem = split;
    frm.ToggleCommandInMenu(true);
    // Toggling a marked command would take it out again. Clearing the mark by hand makes the next
    // toggle add a second item, which leaves the command in two places.
    frm.Catalogue.SetCommandExistInMenu(r, false);
    emit frm.TreeView1->nodeClick(find(TagPopup, QStringLiteral("&Mark")));
    frm.mliCurrentListItem = split;
    frm.ToggleCommandInMenu(true);
    // An "x" item whose command text reads as the same row never matches.
    const Node stranger = frm.TreeView1->add(find(TagPopup, QStringLiteral("&Net")), platform::ui::Relation::Child,
                                             QLatin1Char('x') + frm.Document->MakeNodeKey(QString::number(r)),
                                             QStringLiteral("Stranger"));
    stranger->setTag(TagCommand);
    // Adding the items set the flag. It is cleared here so that the check further down can credit
    // the change to the edit alone.
    frm.Document->mblnDocumentChanged = false;
    ASSERT_TRUE(edit(split, QStringLiteral("&Split it")));
    int items = 0;
    for (const Node& node : frm.TreeView1->nodes())
        items += node->text() == QStringLiteral("&Split it") ? 1 : 0;
    // Two, from the item placed at Pack and the one placed in Mark. The caption of the x item has
    // its own check below.
    EXPECT_EQ(items, 2);
    EXPECT_EQ(stranger->text(), QStringLiteral("Stranger"));
    EXPECT_EQ(split->text(), QStringLiteral("&Split it"));
    EXPECT_TRUE(frm.Document->mblnDocumentChanged);

    // Not in the menu: the row's text only. Header and comment rows are not edited.
    frm.Document->mblnDocumentChanged = false;
    const Item combine = row(QStringLiteral("cm_CombineFiles"));
    ASSERT_TRUE(edit(combine, QStringLiteral("Combine")));
    EXPECT_EQ(combine->text(), QStringLiteral("Combine"));
    // A command without a tree item changes nothing in the menu document, so its edit must not
    // mark the document as changed.
    EXPECT_FALSE(frm.Document->mblnDocumentChanged);
    EXPECT_FALSE(edit(firstRowTagged(TagCommentBlock), QStringLiteral("x")));
    EXPECT_FALSE(edit(firstRowTagged(TagCommentLine), QStringLiteral("x")));
    frm.Document->mblnDocumentChanged = false;
}

// Space toggles the selected rows, each according to its own mark, and Ctrl+Space toggles the
// current row and moves on. The marks are compared with the tree after both.
TEST_F(DruskCommandListTest, SpaceAndCtrlSpace)
{
    frmMain& frm = startShown();
    platform::ui::ListView& list = *frm.ListView1;
    const Item split = row(QStringLiteral("cm_SplitFile"));
    const Item combine = row(QStringLiteral("cm_CombineFiles"));
    const Item properties = row(QStringLiteral("cm_Properties"));
    const Node exit = find(TagCommand, QStringLiteral("E&xit\\tAlt+F4"));
    ASSERT_TRUE(split && combine && properties && exit);
    // Makes Exit the current tree item, which is the place the new commands are inserted after.
    emit frm.TreeView1->nodeClick(exit);
    const int inMenu = frm.Document->mlngCommandsInMenu;

    // Three rows, one in the menu: that one goes, the others follow each other after Exit.
    list.setSelectedItem(split);
    EXPECT_FALSE(frm.HasMultipleSelection());
    for (const Item& r : {combine, properties})
        r->setSelected(true);
    ASSERT_TRUE(frm.HasMultipleSelection());
    // Copied before the key press, because a row's key can change when its item is taken out, and
    // the check needs the name of the node that has gone.
    const QString propertiesKey = properties->key();
    key(&list, Qt::Key_Space);
    EXPECT_FALSE(frm.TreeView1->node(propertiesKey));
    ASSERT_TRUE(exit->next() && exit->next()->next()) << treeLines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(exit->next()->text(), split->text());
    EXPECT_EQ(exit->next()->next()->text(), combine->text());
    // Two commands went in and one came out, so the count rises by 2 - 1 = 1.
    EXPECT_EQ(frm.Document->mlngCommandsInMenu, inMenu + 1);
    EXPECT_FALSE(frm.Catalogue.GetCommandExistInMenu(properties->tag().toInt()));
    expectMarksMatchTree();

    // Ctrl+Space on the last row: it toggles and stays current.
    const Item last = list.item(list.count());
    frm.ListView1_ItemClick(last);
    // The old state is remembered and compared for a difference, so it does not matter whether the
    // last command is in the menu to begin with.
    const bool was = frm.Catalogue.GetCommandExistInMenu(last->tag().toInt());
    key(&list, Qt::Key_Space, Qt::ControlModifier);
    EXPECT_NE(frm.Catalogue.GetCommandExistInMenu(last->tag().toInt()), was);
    EXPECT_EQ(frm.mliCurrentListItem, last);
    EXPECT_TRUE(last->selected());
    // On another row it steps to the next one.
    frm.ListView1_ItemClick(split);
    key(&list, Qt::Key_Space, Qt::ControlModifier);
    // split was not the last row, so there is a row after it to step to. The row left behind loses
    // its selection.
    EXPECT_EQ(frm.mliCurrentListItem, list.item(split->index() + 1));
    EXPECT_FALSE(split->selected());
    expectMarksMatchTree();
    frm.Document->mblnDocumentChanged = false;
}

// ---- Drag and drop ----------------------------------------------------------

class DruskDragTest : public DruskCommandListTest {
protected:
    // A press on d, then its drag dropped on t.
    void dragNode(const Node& d, const Node& t)
    {
        frmMain& frm = window();
        QWidget* viewport = frm.TreeView1->viewport();
        // The press tells the window which node is to be dragged. makeDragData then does what the
        // start of a drag would do, without entering the platform's drag loop, which would block
        // the test.
        QTest::mousePress(viewport, Qt::LeftButton, {}, pointOf(d));
        int allowed = 0;
        std::unique_ptr<QMimeData> data(frm.TreeView1->makeDragData(allowed));
        // In a helper, a failed ASSERT leaves just the helper; the calling test runs on and meets
        // its own checks.
        ASSERT_TRUE(data);
        EXPECT_EQ(allowed, platform::ui::DropEffectMove);
        // Determined after the press because finding the target may scroll the tree. The source's
        // point is no longer needed by then, and the release uses this one.
        const QPoint at = pointOf(t);
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &enter);
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &drop);
        EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction) << "the source deletes nothing";
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
    }
    // The rows pressed in the list and dropped on t.
    void dragRows(const std::vector<Item>& rows, const Node& t)
    {
        frmMain& frm = window();
        platform::ui::ListView& list = *frm.ListView1;
        // The click makes the first row the current one and starts a fresh selection; the loop
        // then adds the others. The vector must not be empty, as front() would have no element.
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, pointOf(rows.front()));
        for (const Item& r : rows)
            r->setSelected(true);
        // The data is left empty on purpose of the check: what is inserted can only come from the
        // rows selected in the list, not from the dragged data.
        std::unique_ptr<QMimeData> data(new QMimeData);
        const QPoint at = pointOf(t);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(frm.TreeView1->viewport(), &enter);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(frm.TreeView1->viewport(), &drop);
    }
};

// A table of single-node drops, each checked for where the node ends up, its key, the changed flag
// and the cleared drag state. The cases share one tree and run in order, so a new case sees the
// moves of those before it.
TEST_F(DruskDragTest, TheDropRules)
{
    frmMain& frm = startShown();
    const Node root = frm.Document->mtvRootNode;
    const Node files = find(TagPopup, QStringLiteral("&Files"));
    const Node commands = find(TagPopup, QStringLiteral("&Commands"));
    const Node more = find(TagPopup, QStringLiteral("&More"));
    const Node pack = find(TagCommand, QStringLiteral("&Pack...\\tAlt+F5"));
    const Node unpack = find(TagCommand, QStringLiteral("&Unpack...\\tAlt+F9"));
    const Node selectAll = find(TagCommand, QStringLiteral("Select &all\\tCtrl+Num +"));
    const Node mark = find(TagPopup, QStringLiteral("&Mark"));
    const Node startMenu = find(TagStartMenu, frm.mstrStartMenuCaption);
    const Node helpBreak = find(TagHelpBreak, frm.mstrHelpBreakCaption);
    const Node block = find(TagCommentBlock, QStringLiteral("Comments"));
    ASSERT_TRUE(root && files && commands && more && pack && unpack && selectAll && mark && startMenu && helpBreak && block);
    const Node line = block->child();
    ASSERT_TRUE(line && line->tag().toString() == TagCommentLine);
    // A menu without children, needed for the rule that a drop on an empty menu goes inside it.
    const Node empty = frm.TreeView1->add(find(TagPopup, QStringLiteral("&Net")), platform::ui::Relation::Next,
                                          frm.Document->MakeNodeKey(QStringLiteral("p")), QStringLiteral("&Empty"));
    empty->setTag(TagPopup);
    // A second comment line in the block.
    const Node line2 = frm.TreeView1->add(line, platform::ui::Relation::Next, frm.Document->MakeNodeKey(QStringLiteral("c")),
                                          QStringLiteral("; second"));
    line2->setTag(TagCommentLine);
    const Node ftpConnect = find(TagCommand, QStringLiteral("FTP &connect...\\tCtrl+F"));
    const Node ftpNew = find(TagCommand, QStringLiteral("&New FTP connection...\\tCtrl+N"));
    const Node ftpDisconnect = find(TagCommand, QStringLiteral("FTP &disconnect"));
    ASSERT_TRUE(ftpConnect && ftpNew && ftpDisconnect);
    // Opens the menus that hold the sources and targets, so that these have rows on the screen to
    // press and drop on.
    for (const Node& menu : {files, mark, commands, more, startMenu->parent(), ftpNew->parent()})
        menu->setExpanded(true);

    enum Where { Stays, Before, After, Child };
    struct Case {
        const char* name;
        Node d, t;
        Where where;
        Node at;          // the item d ends up before, after or under
        QString message;  // expected message
    };
    // Order counts in places. Pack must still be in its menu when HELP_BREAK is dropped on it, and
    // only then moves into the empty menu. The sibling cases show why the direction matters:
    // putting a node before its next sibling would change nothing, so connect, new becomes new,
    // connect.
    const Case cases[] = {
        {"1 into its own subtree", commands, more, Stays, {}, {}},
        {"2 on itself", files, files, Stays, {}, {}},
        {"3 an item on a comment line in a block", selectAll, line, Before, block, {}},
        {"3 a comment line there stays in the block", line2, line, Before, line, {}},
        {"4 on STARTMENU", unpack, startMenu, Before, startMenu, {}},
        {"4 on HELP_BREAK", mark, helpBreak, Before, helpBreak, {}},
        {"5 on the root", pack, root, Stays, {}, {}},
        {"6 HELP_BREAK on a top-level item", helpBreak, files, Before, files, {}},
        {"7 HELP_BREAK into a menu", helpBreak, pack, Stays, {}, QStringLiteral("Help_Break cannot placed into a menu.")},
        {"8 on an empty menu", pack, empty, Child, empty, {}},
        {"9 on a menu with children", unpack, commands, Before, commands, {}},
        {"9 on its next sibling: after it", ftpConnect, ftpNew, After, ftpNew, {}},
        {"9 on its previous sibling: before it", ftpDisconnect, ftpConnect, Before, ftpConnect, {}},
        {"9 on an item", startMenu, selectAll, Before, selectAll, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The snapshot of the whole tree lets a refused drop be checked for side effects anywhere,
        // and the copied key shows that a moved node keeps its identity.
        const QStringList before = treeLines();
        const QString key = c.d->key();
        // The message is announced only for the case that expects one. pending() is 0 afterwards
        // if it really appeared.
        if (!c.message.isEmpty())
            script.expectMessage(c.message, Answer::OK);
        frm.Document->mblnDocumentChanged = false;
        dragNode(c.d, c.t);
        EXPECT_EQ(script.pending(), 0);
        ASSERT_TRUE(c.d->isValid());
        EXPECT_EQ(c.d->key(), key);
        switch (c.where) {
        case Stays:
            EXPECT_EQ(treeLines(), before);
            EXPECT_FALSE(frm.Document->mblnDocumentChanged);
            break;
        case Before:
            EXPECT_EQ(c.d->next(), c.at);
            break;
        case After:
            EXPECT_EQ(c.d->previous(), c.at);
            break;
        case Child:
            EXPECT_EQ(c.d->parent(), c.at);
            // The target was empty before, so the dropped node must be its one child. A second
            // drop into the same menu would not meet this.
            EXPECT_EQ(c.at->children(), 1);
            break;
        }
        if (c.where != Stays) {
            EXPECT_TRUE(frm.Document->mblnDocumentChanged);
            // For a moved comment line the test does not require the line itself to be selected,
            // only that the tree and the document agree on the selection. Any other moved node
            // must be the selected item.
            EXPECT_EQ(frm.TreeView1->selectedItem(), c.d->tag().toString() == TagCommentLine ? frm.Document->mtvSelectedNode : c.d);
        }
        // Checked for refused drops too: whatever the outcome, no drag source may remain and the
        // hover timer must be stopped.
        EXPECT_FALSE(frm.mtvDragNode);
        EXPECT_FALSE(frm.Timer1->enabled());
    }
    // The fixed items keep their keys, so the document still finds them.
    EXPECT_EQ(frm.TreeView1->node(frm.Document->mstrStartMenuNodeKey), startMenu);
    EXPECT_EQ(frm.TreeView1->node(frm.Document->mstrHelpBreakNodeKey), helpBreak);
    expectMarksMatchTree();
    frm.Document->mblnDocumentChanged = false;
}

TEST_F(DruskDragTest, ThreeCommandsDroppedOnAnItemAMenuAndTheRoot)
{
    frmMain& frm = startShown();
    const Item a = row(QStringLiteral("cm_SplitFile"));
    const Item b = row(QStringLiteral("cm_CombineFiles"));
    const Item c = row(QStringLiteral("cm_CreateShortcut"));
    const QStringList names{QStringLiteral("cm_SplitFile"), QStringLiteral("cm_CombineFiles"),
                            QStringLiteral("cm_CreateShortcut")};
    // Collects up to n command names along the siblings, forwards or backwards. It stops at the
    // end of the siblings, so a missing item gives a shorter list and the comparison fails instead
    // of running past the end.
    const auto namesFrom = [&frm](Node node, int n, bool forward) {
        QStringList out;
        for (int i = 0; i < n && node; ++i, node = forward ? node->next() : node->previous())
            out << frm.Catalogue.GetCommandName(NodeKeyRow(node->key()));
        return out;
    };
    // Toggles the three commands, which removes them only while they are in the menu. It has to
    // follow a successful drop; on commands that are out it would add them.
    const auto takeOut = [&] {
        for (const Item& r : {a, b, c}) {
            frm.mliCurrentListItem = r;
            frm.ToggleCommandInMenu(true);
        }
    };
    const int inMenu = frm.Document->mlngCommandsInMenu;

    // On a command item: directly after it, in reverse list order.
    const Node pack = find(TagCommand, QStringLiteral("&Pack...\\tAlt+F5"));
    find(TagPopup, QStringLiteral("&Files"))->setExpanded(true);
    dragRows({a, b, c}, pack);
    // Each row is inserted directly after the target and pushes the earlier ones down: Pack, a,
    // then Pack, b, a, then Pack, c, b, a.
    EXPECT_EQ(namesFrom(pack->next(), 3, true),
              (QStringList{names[2], names[1], names[0]}));
    EXPECT_EQ(frm.Document->mlngCommandsInMenu, inMenu + 3);
    expectMarksMatchTree();
    EXPECT_EQ(frm.Document->mtvSelectedNode, pack) << "the new items do not become the selection";
    takeOut();

    // On a menu: at its end, in list order.
    const Node mark = find(TagPopup, QStringLiteral("&Mark"));
    dragRows({a, b, c}, mark);
    // This walk starts at the last child and goes backwards, so reading c, b, a here means that
    // the menu ends in a, b, c.
    EXPECT_EQ(namesFrom(mark->childNodes().back(), 3, false), (QStringList{names[2], names[1], names[0]}));
    takeOut();

    // On the root: before the first top-level item, in list order.
    const Node root = frm.Document->mtvRootNode;
    // Remembered before the drop, as the first child is a different node afterwards. It must then
    // come fourth, right behind the three new items.
    const Node firstTop = root->child();
    dragRows({a, b, c}, root);
    EXPECT_EQ(namesFrom(root->child(), 3, true), names);
    EXPECT_EQ(root->child()->next()->next()->next(), firstTop);
    takeOut();
    // Every drop was undone, so the counter has to be back at its starting value; a leftover item
    // from one of the rounds would show here.
    EXPECT_EQ(frm.Document->mlngCommandsInMenu, inMenu);
    expectMarksMatchTree();
    frm.Document->mblnDocumentChanged = false;
}

TEST_F(DruskDragTest, HoverOpensAMenuAndTheEdgesScroll)
{
    frmMain& frm = startShown();
    EXPECT_EQ(frm.Timer1->interval(), 1500);
    const Node pack = find(TagCommand, QStringLiteral("&Pack...\\tAlt+F5"));
    const Node net = find(TagPopup, QStringLiteral("&Net"));
    QWidget* viewport = frm.TreeView1->viewport();
    // The press gives the window a drag source, without which a drag over the tree is refused. A
    // node other than the menu under test is taken, so that the menu is a foreign target.
    QTest::mousePress(viewport, Qt::LeftButton, {}, pointOf(net->previous()));
    std::unique_ptr<QMimeData> data(new QMimeData);
    // Sends one drag move and returns whether it was accepted. Each call counts as a separate
    // event, which the scrolling checks below rely on.
    const auto over = [&](const QPoint& at) {
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &move);
        return move.isAccepted();
    };
    QDragEnterEvent enter(pointOf(net), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &enter);
    ASSERT_FALSE(net->expanded());
    EXPECT_TRUE(frm.Timer1->enabled());
    EXPECT_EQ(frm.TreeView1->dropHighlight(), net);
    // Timer1's tick, 1500 ms later, opens the menu.
    emit frm.Timer1->timer();
    EXPECT_TRUE(net->expanded());
    EXPECT_FALSE(frm.Timer1->enabled());

    // The root and command items start no timer; empty space stops it and refuses.
    EXPECT_TRUE(over(pointOf(frm.Document->mtvRootNode)));
    EXPECT_FALSE(frm.Timer1->enabled());
    find(TagPopup, QStringLiteral("&Files"))->setExpanded(true);
    EXPECT_TRUE(over(pointOf(pack)));
    EXPECT_FALSE(frm.Timer1->enabled());
    EXPECT_TRUE(over(pointOf(find(TagPopup, QStringLiteral("&Show")))));
    EXPECT_TRUE(frm.Timer1->enabled());
    // With the menus closed the tree is short enough to leave empty space below its last item.
    // Scrolling far up then puts the view at its top.
    for (const Node& node : frm.TreeView1->nodes())
        node->setExpanded(false);
    frm.TreeView1->scrollLines(-100);
    // lastSibling() of the first top-level item is the last one, and 30 pixels below it is past
    // its row. The assertion confirms that no node lies there and prints the position if the
    // window is too small.
    const QPoint below = pointOf(frm.Document->mtvRootNode->child()->lastSibling()) + QPoint(0, 30);
    ASSERT_FALSE(frm.TreeView1->nodeAtPixel(below)) << below.y() << " of " << viewport->height();
    EXPECT_FALSE(over(below));
    EXPECT_FALSE(frm.Timer1->enabled());

    // Near the bottom edge each event scrolls one line down, near the top one up.
    for (const Node& node : frm.TreeView1->nodes())
        node->setExpanded(true);
    // A low window and an open tree give the scroll bar some range. More than 3 lines are
    // required, so that the steps below are not cut off at the end of the range.
    frm.resize(900, 300);
    QCoreApplication::processEvents();
    QScrollBar* bar = frm.TreeView1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 3);
    bar->setValue(0);
    over(QPoint(40, viewport->height() - 3));
    over(QPoint(40, viewport->height() - 3));
    // The bar's value can be followed through: 0, then two events at the bottom make 2, one at the
    // top makes 1, and one in the middle leaves it at 1.
    EXPECT_EQ(bar->value(), 2);
    over(QPoint(40, 3));
    EXPECT_EQ(bar->value(), 1);
    over(QPoint(40, viewport->height() / 2));
    EXPECT_EQ(bar->value(), 1);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(40, viewport->height() / 2));
}

TEST_F(DruskDragTest, FilesDropped)
{
    frmMain& frm = startShown();
    const QString menu = QStringLiteral("C:\\TC\\LANGUAGE\\WCMD_ENG.MNU");
    const auto host = platform::resolveHostPath(menu);
    const auto folder = platform::resolveHostPath(QStringLiteral("C:\\TC\\LANGUAGE"));
    ASSERT_TRUE(host && folder);
    // Emptied so that a file opened by mistake shows up as a non-empty name in the checks below.
    frm.gstrCurrentFile.clear();
    // Sends the whole sequence of enter, move and drop and returns whether the move was accepted.
    // The drop is sent even after a refusal, so the drop handler is tested on its own account as
    // well.
    const auto dropOn = [](QWidget* viewport, const QStringList& paths) {
        std::unique_ptr<QMimeData> data(platform::ui::makeFileData(paths));
        const QPoint at(30, 10);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &move);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &drop);
        return move.isAccepted();
    };
    // A folder first is refused over the tree and both lists, and opens nothing.
    for (QWidget* viewport : {frm.TreeView1->viewport(), frm.ListView1->viewport(), frm.ListView2->viewport()}) {
        // The folder comes first and a valid menu file second: the first entry decides, and the
        // file behind it is not picked up instead.
        EXPECT_FALSE(dropOn(viewport, {*folder, *host}));
        EXPECT_TRUE(frm.gstrCurrentFile.isEmpty());
    }
    // The first of several files opens, as a recent file does.
    const int nodes = frm.TreeView1->count();
    // Changes a caption in memory only. Finding the old caption again afterwards is possible only
    // if the tree was rebuilt from the file.
    find(TagPopup, QStringLiteral("&Files"))->setText(QStringLiteral("changed"));
    EXPECT_TRUE(dropOn(frm.ListView1->viewport(), {*host, *folder}));
    // Dropped files come in the Windows form of their host path.
    const QString opened = platform::toWindowsPath(*host);
    EXPECT_EQ(frm.gstrCurrentFile, opened);
    EXPECT_TRUE(find(TagPopup, QStringLiteral("&Files"))) << "the file was read again";
    // An equal count shows that the loaded items replaced the old ones and were not added to them.
    EXPECT_EQ(frm.TreeView1->count(), nodes);
    EXPECT_EQ(frm.RecentFiles->ListItems(1), opened);
    expectMarksMatchTree();
}

TEST_F(DruskDragTest, RemoveSelectedCommandsAndRefusedDrags)
{
    frmMain& frm = startShown();
    const Item split = row(QStringLiteral("cm_SplitFile"));
    const Item combine = row(QStringLiteral("cm_CombineFiles"));
    const int r = split->tag().toInt();
    // cm_SplitFile in two items.
    emit frm.TreeView1->nodeClick(find(TagCommand, QStringLiteral("&Pack...\\tAlt+F5")));
    frm.mliCurrentListItem = split;
    // Called with true, this adds the command even when it is already in the menu, where a toggle
    // would remove it. That is how the second item comes about.
    frm.AddOrRemoveSelectedCommands(true);
    const Node first = frm.TreeView1->node(split->key());
    emit frm.TreeView1->nodeClick(find(TagPopup, QStringLiteral("&Mark")));
    frm.mliCurrentListItem = split;
    frm.AddOrRemoveSelectedCommands(true);
    // The same lookup now gives another node: the row's key names the item added last, which is
    // the one a later removal takes first.
    const Node second = frm.TreeView1->node(split->key());
    ASSERT_TRUE(first && second && first != second);
    expectMarksMatchTree();

    // Remove with two rows: the item the row names goes, the other holds the
    // mark; a row not in the menu only stays unmarked.
    frm.ListView1->setSelectedItem(split);
    // A second selected row makes this a removal over several rows, and since this one is not in
    // the menu, it also covers the row with nothing to remove.
    combine->setSelected(true);
    frm.AddOrRemoveSelectedCommands(false);
    EXPECT_FALSE(second->isValid());
    EXPECT_TRUE(first->isValid());
    EXPECT_TRUE(frm.Catalogue.GetCommandExistInMenu(r));
    // With the newer item gone, the row's key points to the remaining one. Without that the row
    // would be marked as in the menu but name a node that no longer exists.
    EXPECT_EQ(split->key(), first->key());
    EXPECT_FALSE(frm.Catalogue.GetCommandExistInMenu(combine->tag().toInt()));
    EXPECT_FALSE(split->selected() || combine->selected());
    expectMarksMatchTree();

    // Nothing to move: a press on empty space starts no drag, and a drag of
    // an item without one is refused.
    QWidget* viewport = frm.TreeView1->viewport();
    frm.TreeView1->scrollLines(-100);
    for (const Node& node : frm.TreeView1->nodes())
        node->setExpanded(false);
    const QPoint below = pointOf(frm.Document->mtvRootNode->child()->lastSibling()) + QPoint(0, 30);
    ASSERT_FALSE(frm.TreeView1->nodeAtPixel(below));
    // The point is below the last item, so the press finds no node and leaves the window without a
    // drag source for the checks that follow.
    QTest::mousePress(viewport, Qt::LeftButton, {}, below);
    int allowed = 0;
    EXPECT_EQ(frm.TreeView1->makeDragData(allowed), nullptr);
    std::unique_ptr<QMimeData> data(new QMimeData);
    // The pointer is over a closed menu, which would start the hover timer in a real drag. Without
    // a source the move has to be refused and the timer left alone.
    QDragMoveEvent move(pointOf(find(TagPopup, QStringLiteral("&Net"))), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(viewport, &move);
    EXPECT_FALSE(move.isAccepted());
    EXPECT_FALSE(frm.Timer1->enabled());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, below);
    frm.Document->mblnDocumentChanged = false;
}

TEST_F(DruskDragTest, EverySelectedRowOfASortedListGoesIn)
{
    frmMain& frm = startShown();
    // Rows of one caption, sorted: a row whose caption gains its hotkey as
    // it goes in moves below the others, past rows still to come.
    frm.ListView1->setSortKey(0);
    frm.ListView1->setSortOrder(Qt::AscendingOrder);
    frm.ListView1->setSorted(true);
    // Keeps handles and not positions, because the rows change places in a sorted list. Collecting
    // them first also means that the captions are not changed while the list is being walked.
    std::vector<Item> chosen;
    for (const Item& r : frm.ListView1->items()) {
        bool numeric = false;
        const int tag = r->tag().toString().toInt(&numeric);
        if (numeric && !frm.Catalogue.GetCommandExistInMenu(tag))
            chosen.push_back(r);
    }
    ASSERT_GE(chosen.size(), 3u);
    // Equal captions make all these rows tie in the sort order, so a single caption that grows is
    // enough to reorder them in the middle of the insertion.
    for (const Item& r : chosen)
        r->setText(QStringLiteral("Same caption"));
    emit frm.TreeView1->nodeClick(find(TagPopup, QStringLiteral("&Mark")));
    for (const Item& r : chosen)
        r->setSelected(true);
    const int items = frm.Document->mlngCommandsInMenu;
    frm.AddOrRemoveSelectedCommands(true);
    int moved = 0;
    for (const Item& r : chosen) {
        // A loop over positions would skip rows as others move past it; each chosen row is
        // therefore checked for its mark and for having been deselected.
        EXPECT_TRUE(frm.Catalogue.GetCommandExistInMenu(r->tag().toInt())) << r->subItem(1).toStdString();
        EXPECT_FALSE(r->selected());
        moved += r->text() != QLatin1String("Same caption") ? 1 : 0;
    }
    EXPECT_GT(moved, 0) << "no caption changed: the case this test is for did not arise";
    // Each chosen command must have gone in exactly once: a skipped row would make the count too
    // low, and one handled twice would not add up either.
    EXPECT_EQ(frm.Document->mlngCommandsInMenu, items + int(chosen.size()));
    expectMarksMatchTree();
    frm.Document->mblnDocumentChanged = false;
}

TEST_F(DruskDragTest, TreeHelpers)
{
    frmMain& frm = startShown();
    const Node commands = find(TagPopup, QStringLiteral("&Commands"));
    const Node more = find(TagPopup, QStringLiteral("&More"));
    const Node files = find(TagPopup, QStringLiteral("&Files"));
    const Node notes = more->child();
    // The ancestor is the first argument and the node in question the second. The relation reaches
    // over several levels, does not hold the other way round, and a node is not its own
    // descendant.
    EXPECT_TRUE(frm.IsDescendantNode(commands, more));
    EXPECT_TRUE(frm.IsDescendantNode(commands, notes));
    EXPECT_FALSE(frm.IsDescendantNode(more, commands));
    EXPECT_FALSE(frm.IsDescendantNode(commands, commands));
    EXPECT_FALSE(frm.IsDescendantNode(notes, files));

    // Children under another item in their order; the subtree comes along.
    const QStringList order = [&] {
        QStringList out;
        for (const Node& n : commands->childNodes())
            out << n->text();
        return out;
    }();
    const Node fresh = frm.TreeView1->add(files, platform::ui::Relation::Next, frm.Document->MakeNodeKey(QStringLiteral("p")),
                                          QStringLiteral("&Fresh"));
    frm.MoveChildNodes(commands, fresh);
    EXPECT_EQ(commands->children(), 0);
    QStringList moved;
    for (const Node& n : fresh->childNodes())
        moved << n->text();
    EXPECT_EQ(moved, order);
    // Only the direct children were compared above; these two checks show that a grandchild is
    // still under its own parent, which now stands under the new one.
    EXPECT_EQ(notes->parent(), more);
    EXPECT_EQ(more->parent(), fresh);

    // A refused move beeps and changes nothing.
    int beeps = 0;
    const auto previous = platform::ui::setBeepHandler([&beeps] { ++beeps; });
    const QStringList before = treeLines();
    // The refusal is seen in three ways: the result is false, there is a single beep, and the tree
    // reads as it did before the call. The beep handler is put back afterwards so that later tests
    // do not call into this one's counter.
    EXPECT_FALSE(frm.RecreateNodeAt(notes, fresh, 3));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(treeLines(), before);
    platform::ui::setBeepHandler(previous);
    frm.Document->mblnDocumentChanged = false;
}

} // namespace
} // namespace drusk::test
