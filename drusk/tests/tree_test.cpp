/*
 * Drives the main window's tree through the control's own signals and checks what node clicks,
 * caption edits and command toggles leave in the document, the catalogue, the command list and the
 * status bar. The tests open a window with start(), find nodes by tag and caption, and read the
 * state back after each step. Document->mtvSelectedNode is the anchor for new items and
 * mtvCurrentMenuNode the menu around it, so a result depends on which node was clicked before. A
 * list row, its catalogue entry and its tree node are tied together by the node key.
 */
#include "drusk/tests/DruskWindowFixture.h"

#include "common/ctlIcons.h"
#include "drusk/mMenuFile.h"
#include "drusk/mProgramSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"

#include <gtest/gtest.h>

namespace drusk::test {
namespace {

using platform::ui::Answer;
using platform::ui::Node;

class DruskTreeTest : public DruskWindowTest {
protected:
    // The first item with this tag and caption.
    Node find(const QString& tag, const QString& text) const
    {
        // Tags are compared without regard to case, captions exactly, with mnemonic and hotkey
        // text. The first match in node order wins.
        for (const Node& node : window().TreeView1->nodes())
            if (node->tag().toString().compare(tag, Qt::CaseInsensitive) == 0 && node->text() == text)
                return node;
        return {};
    }
    // Passes an empty node through, so a chain of lookups can be built first and asserted once
    // afterwards.
    Node parentOf(const Node& node) const { return node ? node->parent() : Node(); }
    // Runs the window's click handler by emitting the signal; no mouse event is sent.
    void click(const Node& node) { emit window().TreeView1->nodeClick(node); }
    // A comment line inside a comment block.
    Node comment(frmMain& frm) const
    {
        // The parent is tested before its tag is read, because a node without a parent would
        // otherwise be dereferenced.
        for (const Node& node : frm.TreeView1->nodes())
            if (node->tag().toString() == TagCommentLine && node->parent()
                && node->parent()->tag().toString() == TagCommentBlock)
                return node;
        return {};
    }
};

// Table-driven: each case clicks &Pack first, then its own node, and compares anchor, current
// menu, insert relation, folder picture, status text and colours.
TEST_F(DruskTreeTest, TheNodeClickByTag)
{
    frmMain& frm = start();
    const QColor fore = platform::ui::colorFromValue(CurrentMenuForecolor);
    const QColor back = platform::ui::colorFromValue(CurrentMenuBackcolor);
    const Node root = frm.Document->mtvRootNode;
    const Node commands = find(TagPopup, QStringLiteral("&Commands"));
    const Node pack = find(TagCommand, QStringLiteral("&Pack...\\tAlt+F5"));
    const Node files = parentOf(pack);
    // The separator has no caption of its own to search for here; it is reached as the second
    // sibling after &Pack, and the tag check below confirms the position.
    const Node separator = pack ? pack->next()->next() : Node();
    const Node startMenu = find(TagStartMenu, frm.mstrStartMenuCaption);
    const Node comment = find(TagCommentBlock, QStringLiteral("Comments"));
    // Must come before the table, whose rows dereference root and the start menu's parent while
    // they are built.
    ASSERT_TRUE(root && commands && pack && separator && startMenu && comment);
    ASSERT_EQ(separator->tag().toString(), TagSeparator);

    struct Case {
        const char* name;
        Node node;
        // An empty current means that the click must leave the current menu as it was.
        Node selected, current;
        // Expected mlngInsertRelation: 4 when the clicked node is a menu or the root, 2 when it is
        // an entry inside a menu.
        int relation;
        // Left empty, the picture is not checked.
        Node openFolder;   // shows the opened folder picture
        QString status;    // panel 2; empty: unchanged
        // Covers the clicked node and the current menu alike. It is false for the STARTMENU case,
        // where &Files stays current but loses its bold face and its colour.
        bool highlighted;
    };
    const QString unchanged;
    const Case cases[] = {
        // Four command items in &Commands and two in its menu &More.
        {"menu", commands, commands, commands, 4, {}, QStringLiteral("6 Command(s) in [&Commands] menu"), true},
        {"command", pack, pack, files, 2, files, QStringLiteral("  &Files"), true},
        {"separator", separator, separator, files, 2, files, unchanged, true},
        {"root", root, root, root, 4, root, QStringLiteral("  ") + root->text(), true},
        {"STARTMENU", startMenu, startMenu, {}, 2, parentOf(startMenu), QStringLiteral("  ") + parentOf(startMenu)->text(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From a known state: the menu &Files current.
        click(pack);
        // A marker text: if it is still there after the click, the handler did not write to the
        // panel.
        frm.StatusBar1->panel(2)->setText(QStringLiteral("before"));
        const Node currentBefore = frm.Document->mtvCurrentMenuNode;
        click(c.node);
        EXPECT_EQ(frm.Document->mtvSelectedNode, c.selected);
        // For STARTMENU this resolves to &Files, the menu made current by the click on &Pack.
        const Node current = c.current ? c.current : currentBefore;
        EXPECT_EQ(frm.Document->mtvCurrentMenuNode, current);
        EXPECT_EQ(current->bold(), c.highlighted);
        EXPECT_EQ(frm.mlngInsertRelation, c.relation);
        EXPECT_FALSE(frm.mtvSelectedCommentNode);
        EXPECT_FALSE(frm.mblnCommandListActive);
        if (c.openFolder) {
            EXPECT_EQ(c.openFolder->image(), platform::ui::ImageRef(FolderOpenedIconKey));
        }
        EXPECT_EQ(frm.StatusBar1->panel(2)->text(), c.status.isEmpty() ? QStringLiteral("before") : c.status);
        // The whole comparison is one bool. When no highlight is expected, it is enough that one
        // of the two colours differs.
        EXPECT_EQ(c.node->foreColor() == fore && c.node->backColor() == back, c.highlighted);
        EXPECT_EQ(current->foreColor() == fore, c.highlighted);
        // The menu left behind is plain again, its folder closed.
        if (current != files && c.openFolder != files) {
            // Reached for the menu and root cases; in the other three &Files is still the current
            // menu.
            EXPECT_FALSE(files->bold());
            EXPECT_EQ(files->image(), platform::ui::ImageRef(FolderClosedIconKey));
            EXPECT_NE(pack->backColor(), back);
        }
    }

    // A comment is noted apart; the anchor for new items stays.
    click(pack);
    click(comment);
    EXPECT_EQ(frm.mtvSelectedCommentNode, comment);
    EXPECT_EQ(frm.Document->mtvSelectedNode, pack);
    EXPECT_EQ(frm.Document->mtvCurrentMenuNode, files);
}

// A click with Shift held makes the list row of the same command current and selected; row and
// node are matched by their common key.
TEST_F(DruskTreeTest, ShiftOnACommandItemFindsItsRow)
{
    frmMain& frm = start();
    const Node unpack = find(TagCommand, QStringLiteral("&Unpack...\\tAlt+F9"));
    ASSERT_TRUE(unpack);
    const auto previous = platform::ui::setShiftStateSource([] { return int(platform::ui::ShiftMask); });
    click(unpack);
    // Put back before the assertions, since a failing ASSERT leaves the test at once and Shift
    // would stay down for later tests.
    platform::ui::setShiftStateSource(previous);
    ASSERT_TRUE(frm.mliCurrentListItem);
    EXPECT_EQ(frm.mliCurrentListItem->key(), unpack->key());
    EXPECT_TRUE(frm.mliCurrentListItem->selected());

    // Without Shift the list stays as it is.
    const platform::ui::Item row = frm.mliCurrentListItem;
    // If this click moved the list too, the current row would now be the one of &Pack.
    click(find(TagCommand, QStringLiteral("&Pack...\\tAlt+F5")));
    EXPECT_EQ(frm.mliCurrentListItem, row);
}

// Follows a label edit through its three signals: the click that picks the node, beforeLabelEdit
// that may refuse, and afterLabelEdit that delivers the text.
TEST_F(DruskTreeTest, LabelEdits)
{
    frmMain& frm = start();
    int beeps = 0;
    // The handler refers to the local counter, so the earlier handler is put back at the end of
    // the test.
    const auto previousBeep = platform::ui::setBeepHandler([&beeps] { ++beeps; });
    // Returns the cancel flag: true means that the window refused the edit. The click comes first
    // because it decides which node the edit is for.
    const auto beforeEdit = [&frm](const Node& node) {
        emit frm.TreeView1->nodeClick(node);
        bool cancel = false;
        emit frm.TreeView1->beforeLabelEdit(cancel);
        return cancel;
    };
    // The cancel answer is dropped here; the tests judge the result by the node's text.
    const auto afterEdit = [&frm](QString text) {
        bool cancel = false;
        emit frm.TreeView1->afterLabelEdit(cancel, text);
    };

    const Node pack = find(TagCommand, QStringLiteral("&Pack...\\tAlt+F5"));
    const Node separator = pack->next()->next();
    const Node startMenu = find(TagStartMenu, frm.mstrStartMenuCaption);
    const Node helpBreak = find(TagHelpBreak, frm.mstrHelpBreakCaption);
    ASSERT_TRUE(startMenu && helpBreak);
    // Root, start menu, help break and separator have fixed captions. The counter is reset for
    // each, so every refusal must beep exactly once.
    for (const Node& fixed : {frm.Document->mtvRootNode, startMenu, helpBreak, separator}) {
        SCOPED_TRACE(fixed->text().toStdString());
        beeps = 0;
        EXPECT_TRUE(beforeEdit(fixed));
        EXPECT_EQ(beeps, 1);
    }
    // Checked before the first accepted edit, so that the changed flag seen after it can only come
    // from that edit.
    EXPECT_FALSE(frm.Document->mblnDocumentChanged);

    // A menu: its caption only.
    const Node mark = find(TagPopup, QStringLiteral("&Mark"));
    EXPECT_FALSE(beforeEdit(mark));
    afterEdit(QStringLiteral("Mar&king"));
    EXPECT_EQ(mark->text(), QStringLiteral("Mar&king"));
    EXPECT_TRUE(frm.Document->mblnDocumentChanged);

    // A command item: the row shows the caption, the catalogue keeps it.
    const int row = NodeKeyRow(pack->key());
    // The row comes out of the node key and is used as an index into the catalogue, so a negative
    // one has to end the test.
    ASSERT_GE(row, 0);
    EXPECT_FALSE(beforeEdit(pack));
    afterEdit(QStringLiteral("&Pack it"));
    EXPECT_EQ(pack->text(), QStringLiteral("&Pack it"));
    EXPECT_EQ(frm.Catalogue.GetCommandMenuDescription(row), QStringLiteral("&Pack it"));
    ASSERT_TRUE(frm.ListView1->item(pack->key()));
    EXPECT_EQ(frm.ListView1->item(pack->key())->text(), QStringLiteral("&Pack it"));

    // An "x" item (a command the catalogue does not hold) changes no row,
    // even when its command text reads as a row number.
    const Node unpack = find(TagCommand, QStringLiteral("&Unpack...\\tAlt+F9"));
    ASSERT_TRUE(unpack);
    // Read before the key is replaced, because the new key no longer stands for a catalogue row.
    const int unpackRow = NodeKeyRow(unpack->key());
    const QString unpackDescription = frm.Catalogue.GetCommandMenuDescription(unpackRow);
    // If the row were 12, the new key would be "x" followed by the key made from "12". Taking the
    // digits for a row number would wrongly rename catalogue row 12.
    ASSERT_TRUE(unpack->setKey(QLatin1Char('x') + frm.Document->MakeNodeKey(QString::number(unpackRow))));
    EXPECT_FALSE(beforeEdit(unpack));
    afterEdit(QStringLiteral("U&npack"));
    EXPECT_EQ(unpack->text(), QStringLiteral("U&npack"));
    EXPECT_EQ(frm.Catalogue.GetCommandMenuDescription(unpackRow), unpackDescription);

    // A comment keeps the text the control gave it; the anchor is untouched.
    const Node comment = find(TagCommentBlock, QStringLiteral("Comments"));
    // Makes &Pack the anchor. The click on the comment inside beforeEdit does not move it, so an
    // edit applied to the anchor would overwrite the caption of &Pack.
    click(pack);
    EXPECT_FALSE(beforeEdit(comment));
    afterEdit(QStringLiteral("Notes of mine"));
    EXPECT_EQ(frm.Document->mtvSelectedNode, pack);
    EXPECT_EQ(pack->text(), QStringLiteral("&Pack it"));

    // A mnemonic its siblings use already: the warning, then a fresh edit.
    int edits = 0;
    // A second listener on the same signal, which counts the edits the window starts by itself.
    QObject::connect(frm.TreeView1, &platform::ui::TreeView::beforeLabelEdit, &frm, [&edits](bool&) { ++edits; });
    // "&Repack" and its sibling "P&roperties" both use the letter r, and the warning has to name
    // that sibling.
    script.expectMessage(QStringLiteral("P&roperties"), Answer::OK);
    EXPECT_FALSE(beforeEdit(pack));
    // beforeEdit has just emitted the signal itself, so the counter is cleared to leave only the
    // edit that follows the warning.
    edits = 0;
    afterEdit(QStringLiteral("&Repack"));
    // The warning does not undo the edit: the new caption stays.
    EXPECT_EQ(pack->text(), QStringLiteral("&Repack"));
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(edits, 1);
    platform::ui::setBeepHandler(previousBeep);
    frm.Document->mblnDocumentChanged = false;
}

// The same call adds a command or removes it, depending on whether the menu holds it. Every
// placement is taken out again, so the item count returns to its starting value.
TEST_F(DruskTreeTest, ToggleCommandInMenuPutsInAndTakesOutWithTheMarks)
{
    frmMain& frm = start();
    const QColor checked = platform::ui::colorFromValue(CheckedCommandColor);
    const QColor inactive = platform::ui::colorFromValue(InactiveCommandColor);
    const platform::ui::Item split = frm.ListView1->findItem(QStringLiteral("cm_SplitFile"), 1);
    ASSERT_TRUE(split);
    // The tag of a command row is its row number in the catalogue.
    const int r = split->tag().toString().toInt();
    const int inMenu = frm.Document->mlngCommandsInMenu;
    const Node pack = find(TagCommand, QStringLiteral("&Pack...\\tAlt+F5"));
    // The command is taken from mliCurrentListItem, so that is set before every call. The Shift
    // state is fixed for the call in both directions, which keeps the real keyboard out of it.
    const auto toggle = [&frm, &split](bool shift = false) {
        frm.mliCurrentListItem = split;
        const auto previous = platform::ui::setShiftStateSource([shift] { return shift ? int(platform::ui::ShiftMask) : 0; });
        frm.ToggleCommandInMenu(true);
        platform::ui::setShiftStateSource(previous);
    };
    // Checks the places that must agree: catalogue flag, both colours of the row, item counter and
    // status panel. With 7 items and 100 commands the panel reads "  7 / 100    ".
    const auto expectMarked = [&](bool marked, int count) {
        EXPECT_EQ(frm.Catalogue.GetCommandExistInMenu(r), marked);
        EXPECT_EQ(split->foreColor(), marked ? checked : inactive);
        EXPECT_EQ(split->subItemForeColor(2), marked ? checked : inactive);
        EXPECT_EQ(frm.Document->mlngCommandsInMenu, count);
        EXPECT_EQ(frm.StatusBar1->panel(1)->text(),
                  QStringLiteral("  %1 / %2    ").arg(count).arg(frm.Catalogue.CommandCount()));
    };

    // After a command item, selected; then out again, the previous sibling selected.
    click(pack);
    toggle();
    // Adding gives the list row the key of the new node, which is how the node is found here.
    const Node item = frm.TreeView1->node(split->key());
    ASSERT_TRUE(item);
    EXPECT_EQ(pack->next(), item);
    EXPECT_EQ(item->tag().toString(), TagCommand);
    EXPECT_EQ(item->text(), split->text());
    EXPECT_EQ(frm.Document->mtvSelectedNode, item);
    EXPECT_EQ(frm.Catalogue.GetCommandTreeNodeKey(r), item->key());
    EXPECT_EQ(split->smallIcon(), platform::ui::ImageRef(CheckedIconKey));
    EXPECT_TRUE(frm.Document->mblnDocumentChanged);
    expectMarked(true, inMenu + 1);
    toggle();
    // The handle outlives its node; isValid() tells that the node has left the tree.
    EXPECT_FALSE(item->isValid());
    EXPECT_EQ(frm.Document->mtvSelectedNode, pack);
    EXPECT_EQ(split->smallIcon(), platform::ui::ImageRef(UnCheckedIconKey));
    expectMarked(false, inMenu);

    // Into a menu as its last child; on the root before the first top-level item.
    const Node mark = find(TagPopup, QStringLiteral("&Mark"));
    click(mark);
    toggle();
    EXPECT_EQ(mark->childNodes().back()->key(), split->key());
    toggle();
    const Node root = frm.Document->mtvRootNode;
    // Remembered before the insertion, to show that the new item lands in front of it.
    const Node firstTop = root->child();
    click(root);
    toggle();
    EXPECT_EQ(root->child()->key(), split->key());
    EXPECT_EQ(root->child()->next(), firstTop);
    toggle();
    expectMarked(false, inMenu);

    // Shift: the command's name is the caption.
    click(pack);
    toggle(true);
    EXPECT_EQ(frm.TreeView1->node(split->key())->text(), QStringLiteral("cm_SplitFile"));
    EXPECT_EQ(split->text(), QStringLiteral("cm_SplitFile"));
    toggle();

    // Next to a comment line inside a comment block: refused.
    const Node commentLine = comment(frm);
    ASSERT_TRUE(commentLine);
    // Set directly, because a click on a comment is noted in mtvSelectedCommentNode and need not
    // move the anchor.
    frm.Document->mtvSelectedNode = commentLine;
    // Cleared after the toggles above, so that the check below speaks for the refused one alone.
    frm.Document->mblnDocumentChanged = false;
    script.expectMessage(QStringLiteral("You cannot place a command here."), Answer::OK);
    toggle();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_FALSE(frm.Document->mblnDocumentChanged);
    expectMarked(false, inMenu);
}

TEST_F(DruskTreeTest, ACommandInTwoItemsStaysMarkedUntilTheLastGoes)
{
    frmMain& frm = start();
    const platform::ui::Item split = frm.ListView1->findItem(QStringLiteral("cm_SplitFile"), 1);
    ASSERT_TRUE(split);
    const int r = split->tag().toString().toInt();
    const int inMenu = frm.Document->mlngCommandsInMenu;
    const auto toggle = [&frm, &split] {
        frm.mliCurrentListItem = split;
        frm.ToggleCommandInMenu(true);
    };
    click(find(TagCommand, QStringLiteral("&Pack...\\tAlt+F5")));
    toggle();
    // Fetched now: after the next addition the row's key names the second item.
    const Node first = frm.TreeView1->node(split->key());
    // Adding asks for a new item also for a command in the menu already.
    frm.Catalogue.SetCommandExistInMenu(r, false);
    click(find(TagPopup, QStringLiteral("&Mark")));
    toggle();
    const Node second = frm.TreeView1->node(split->key());
    ASSERT_TRUE(first && second);
    ASSERT_NE(first, second);
    // The counter counts items, not different commands, so one command placed twice adds 2.
    EXPECT_EQ(frm.Document->mlngCommandsInMenu, inMenu + 2);

    // Takes out the item added last. Row and catalogue must then point back to the first item, or
    // the next toggle could not find it.
    toggle();
    EXPECT_FALSE(second->isValid());
    EXPECT_TRUE(first->isValid());
    EXPECT_TRUE(frm.Catalogue.GetCommandExistInMenu(r)) << "the other item still holds it";
    EXPECT_EQ(split->key(), first->key());
    EXPECT_EQ(frm.Catalogue.GetCommandTreeNodeKey(r), first->key());
    EXPECT_EQ(split->foreColor(), platform::ui::colorFromValue(CheckedCommandColor));
    EXPECT_EQ(frm.Document->mlngCommandsInMenu, inMenu + 1);

    toggle();
    EXPECT_FALSE(first->isValid());
    EXPECT_FALSE(frm.Catalogue.GetCommandExistInMenu(r));
    EXPECT_EQ(frm.Document->mlngCommandsInMenu, inMenu);
    // Nothing left to take out: the mark stays cleared and no item goes.
    const int nodes = frm.TreeView1->count();
    // Sets the mark without any item behind it, so the toggle takes the removal path and finds no
    // node.
    frm.Catalogue.SetCommandExistInMenu(r, true);
    toggle();
    EXPECT_EQ(frm.TreeView1->count(), nodes);
    EXPECT_FALSE(frm.Catalogue.GetCommandExistInMenu(r));
    frm.Document->mblnDocumentChanged = false;
}

// Closing the root is undone at once, so the top level of the menu cannot be hidden.
TEST_F(DruskTreeTest, TheRootStaysOpen)
{
    frmMain& frm = start();
    const Node root = frm.Document->mtvRootNode;
    root->setExpanded(false);
    EXPECT_TRUE(root->expanded());
}

} // namespace
} // namespace drusk::test
