/*
 * Tests the menu editor's main window by calling its command handlers and comparing the resulting
 * tree, selection, command count, catalogue marks and saved bytes with what is expected. A fixture
 * writes a small menu file, opens it and turns the tree into a one-line text, so an expected
 * result can be written as a string. One large test runs a table of cases, each on a freshly
 * reopened document; the others follow longer sequences where one command depends on what an
 * earlier one left behind. Message boxes are announced to `script` before the command that raises
 * them, and modal dialogs are operated from a timer queued before they open. A second fixture adds
 * the mnemonic check with its option dialog and result window.
 */
#include "drusk/tests/DruskWindowFixture.h"

#include "common/frmMnemonics.h"
#include "common/tests/printers.h"
#include "drusk/mMenuFile.h"
#include "drusk/mProgramSettings.h"
#include "drusk/shared/frmMoveTo.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace drusk::test {
namespace {

using platform::ui::Answer;
using platform::ui::Item;
using platform::ui::Node;

// Small enough to spell out in each expectation, yet it holds a separator, a nested menu, two
// adjacent comment lines and a command outside the catalogue whose text contains a semicolon. Four
// items count as catalogue commands: &Pack, &Unpack, &Split and &All. &Tool does not count, so
// repeating or deleting it leaves the command count alone.
const QByteArray kSmallMenu = "POPUP \"&Files\"\r\n"
                              "    MENUITEM \"&Pack\", cm_PackFiles\r\n"
                              "    MENUITEM \"&Unpack\", cm_UnpackFiles\r\n"
                              "    MENUITEM SEPARATOR\r\n"
                              "    MENUITEM \"&Tool\", my;odd command\r\n"
                              "END_POPUP\r\n"
                              "POPUP \"&Mark\"\r\n"
                              "    MENUITEM \"&Split\", cm_SplitFile\r\n"
                              "    POPUP \"&Deep\"\r\n"
                              "        MENUITEM \"&All\", cm_SelectAll\r\n"
                              "    END_POPUP\r\n"
                              "END_POPUP\r\n"
                              ";first\r\n"
                              ";second\r\n";
// kSmallMenu in the notation of shape(). The two comment lines appear as one Comments node with
// two children because comments are read in groups. Cases that add something at the root's end
// append to this string, so a change to the menu above must be repeated here and in the cases that
// spell the tree out.
const QString kBase = QStringLiteral("&Files(&Pack|&Unpack|-|&Tool)|&Mark(&Split|&Deep(&All))|Comments(first|second)");

// Base for the edit tests. Call startSmall() first: it opens the window and sets `file`, which
// reopen() and the save test rely on.
class DruskEditTest : public DruskWindowTest {
protected:
    frmMain& startSmall(const QByteArray& menu = kSmallMenu)
    {
        // The path is kept in `file` so that reopen() can load the same unedited bytes again after
        // a test has changed the tree.
        file = put(QStringLiteral("Menus\\small.mnu"), menu);
        return start(file);
    }
    // The document read again from the file, nothing selected in the lists.
    void reopen()
    {
        // Drops the edits of the case before: the changed flag is cleared ahead of the open, so
        // they do not count as unsaved work.
        frmMain& frm = window();
        frm.Document->mblnDocumentChanged = false;
        // Both the global setting and the document's copy are put back, because one case sets the
        // document's copy to 0. Without this the comment lines of later cases might not be read as
        // one Comments block and kBase would not match.
        CommentsInGroup = 1;
        frm.Document->Settings.CommentsInGroup = 1;
        frm.OpenMenuFile(false, file, false, true, false);
        // Delete and Definition work from the selected list row when this flag is set. Clearing it
        // makes the commands start from the tree.
        frm.mblnCommandListActive = false;
    }

    // The tree below the root: captions, a separator as "-", children in brackets.
    static QString shape(const Node& first)
    {
        // Walks the siblings and recurses into children, so &Deep holding &All becomes
        // "&Deep(&All)". A menu without children gets no brackets and looks like a plain item, as
        // in the case where &Files is emptied. A null first node gives an empty string.
        QStringList parts;
        for (Node node = first; node; node = node->next()) {
            QString text = node->tag().toString() == TagSeparator ? QStringLiteral("-") : node->text();
            if (node->children() > 0)
                text += QLatin1Char('(') + shape(node->child()) + QLatin1Char(')');
            parts << text;
        }
        return parts.join(QLatin1Char('|'));
    }
    // Starts at the root's first child, so the root's own caption does not appear in the text.
    QString shape() const { return shape(window().Document->mtvRootNode->child()); }

    // The item the commands act on: the comment when one is selected.
    QString acting() const
    {
        const frmMain& frm = window();
        const Node node = frm.mtvSelectedCommentNode && frm.mtvSelectedCommentNode->isValid()
                              ? frm.mtvSelectedCommentNode
                              : frm.Document->mtvSelectedNode;
        if (!node || !node->isValid())
            return QStringLiteral("<none>");
        return node->tag().toString() == TagSeparator ? QStringLiteral("-") : node->text();
    }

    // The catalogue marks exactly the commands that items hold, each marked
    // row names an item of its command, a shown row is keyed by one, and the
    // count is the number of such items.
    void expectMarksTrue() const
    {
        // Rebuilds the expected marks from the tree alone and then compares three places that must
        // agree with it: the document's counter, the catalogue and the rows now in the list. Call
        // it after a command that adds, moves or removes items.
        const frmMain& frm = window();
        // Maps a catalogue row to the keys of the tree items that hold its command. After &Pack is
        // repeated, its row has two keys, and the catalogue may name either of them.
        QHash<int, QStringList> holders;
        int items = 0;
        for (const Node& node : frm.TreeView1->nodes())
            if (node->tag().toString() == TagCommand && NodeKeyRow(node->key()) >= 0) {
                // A negative row means that the key points to no catalogue command, so such items
                // are neither collected nor counted.
                holders[NodeKeyRow(node->key())] << node->key();
                ++items;
            }
        EXPECT_EQ(frm.Document->mlngCommandsInMenu, items);
        // The bound is inclusive: LinesCount() is itself used as a row index here.
        for (int r = 0; r <= frm.Catalogue.LinesCount(); ++r) {
            SCOPED_TRACE(frm.Catalogue.GetCommandName(r).toStdString());
            EXPECT_EQ(frm.Catalogue.GetCommandExistInMenu(r), holders.contains(r));
            if (holders.contains(r)) {
                EXPECT_TRUE(holders[r].contains(frm.Catalogue.GetCommandTreeNodeKey(r)));
            }
        }
        // List rows carry their catalogue row number as the tag. Rows with a tag that is not a
        // number are passed over, and so are rows of commands that no tree item holds, since their
        // keys have nothing in the tree to match.
        for (const Item& row : frm.ListView1->items()) {
            bool number = false;
            const int r = row->tag().toString().toInt(&number);
            if (number && holders.contains(r)) {
                EXPECT_TRUE(holders[r].contains(row->key())) << row->text().toStdString();
            }
        }
    }

    // Shows a category whose rows do not hold this command.
    void showCategoryWithout(const QString& command)
    {
        // Starts at 2 because item 1 is the All category. The search looks in sub-item 1, which
        // holds the command name, and returns at the first category without a match, leaving that
        // category on display for the caller.
        frmMain& frm = window();
        for (int i = 2; i <= frm.ListView2->count(); ++i) {
            frm.ListView2_ItemClick(frm.ListView2->item(i));
            if (!frm.ListView1->findItem(command, 1))
                return;
        }
        // Reached when the loop found no suitable category; the test would then go on with a list
        // that does show the command, so it is reported here.
        ADD_FAILURE() << "every category shows " << command.toStdString();
    }

    // Runs Move To; `user` acts in the open dialog and closes it.
    void moveTo(const std::function<void(frmMoveTo&)>& user)
    {
        // The Move To command opens its dialog and comes back after it has closed, so the user's
        // part has to be queued beforehand. The zero timer fires once the dialog's event loop
        // runs, while mnuEditMoveTo_Click is still on the stack.
        frmMain& frm = window();
        QTimer::singleShot(0, &frm, [&frm, user] {
            frmMoveTo* dialog = frm.findChild<frmMoveTo*>();
            if (!dialog || !dialog->isVisible()) {
                ADD_FAILURE() << "the move-to dialog is not shown";
                return;
            }
            // `user` gets the live dialog and is expected to close it, with OK or Cancel.
            user(*dialog);
            // Covers a callback that returned early, for example after a failed ASSERT inside it,
            // which leaves just the callback. Rejecting the dialog lets the command return, so the
            // test fails and does not hang.
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the move-to dialog is still open";
                dialog->reject();
            }
        });
        frm.mnuEditMoveTo_Click();
    }
    // Moves into the menu of that caption, with Ctrl held when OK is given or not.
    void moveInto(const QString& caption, bool ctrl = false)
    {
        // An empty caption stands for the root. The key is taken from the main tree before the
        // dialog opens and then looked up in the dialog's tree, which uses the same keys.
        const QString key = caption.isEmpty() ? window().Document->mtvRootNode->key() : find(caption)->key();
        moveTo([key, ctrl](frmMoveTo& dialog) {
            const Node choice = dialog.TreeView1->node(key);
            ASSERT_TRUE(choice);
            dialog.TreeView1_NodeClick(choice);
            // The keyboard state is replaced just around the OK click, since that is where Ctrl is
            // read, and the previous source is put back straight after. With Ctrl the contents of
            // the selected menu move and the menu itself stays behind, empty.
            const auto previous = platform::ui::setShiftStateSource([ctrl] { return ctrl ? int(platform::ui::CtrlMask) : 0; });
            dialog.cmdOK_Click();
            platform::ui::setShiftStateSource(previous);
        });
    }

    // Path of the menu file under test, set by startSmall().
    QString file;
};

// Runs the whole table in one window. A case names the item to click, the action, and the state
// expected afterwards; the loop at the end makes the same checks for each of them.
TEST_F(DruskEditTest, TheEditCommandsOnASmallMenu)
{
    frmMain& frm = startSmall();
    ASSERT_EQ(shape(), kBase);
    // Counted by the handler below, which holds a reference to this local. The previous handler
    // must therefore be restored before the test ends.
    int beeps = 0;
    const auto previousBeep = platform::ui::setBeepHandler([&beeps] { ++beeps; });
    const QString sep = QStringLiteral("-");
    const auto toggleStart = [&frm] { frm.mnuEditInsertStartMenu_Click(); };

    // The expected values describe the state after `act`, measured against a freshly opened
    // kSmallMenu.
    struct Case {
        const char* name;
        QString select;                    // clicked first (empty: nothing)
        std::function<void()> act;
        // Written in the notation of shape().
        QString after;                     // the tree afterwards
        // Compared with acting(), so a selected comment line is named here in preference to a tree
        // node.
        QString selected;                  // the item the commands act on afterwards
        // Relative to the count right after reopening. Deleting &Mark gives -2, for &Split and
        // &All, so four commands become two.
        int count;                         // change of the command count
        bool changed;
        // Defaults to 0 so that a case may leave it out; deleting the root is the one that expects
        // a beep.
        int beeps = 0;
    };
    // The actions capture by reference and run later in the loop, so the locals above must outlive
    // it. Messages are announced inside the action, right before the command that shows them. As
    // each case starts from a reopened file, cases can be added or reordered without touching the
    // others, and names such as "New Menu 1" start at 1 each time.
    const Case cases[] = {
        // Adding.
        {"add menu, deep inside", QStringLiteral("&All"), [&] { frm.mnuEditAddMenu_Click(); frm.mnuEditAddMenu_Click(); },
         kBase + QStringLiteral("|New Menu 1|New Menu 2"), QStringLiteral("New Menu 2"), 0, true},
        {"add submenu after a command", QStringLiteral("&Pack"), [&] { frm.mnuEditAddSubMenu_Click(); },
         QStringLiteral("&Files(&Pack|New Submenu 1|&Unpack|-|&Tool)|&Mark(&Split|&Deep(&All))|Comments(first|second)"),
         QStringLiteral("New Submenu 1"), 0, true},
        {"add submenu into a menu", QStringLiteral("&Mark"), [&] { frm.mnuEditAddSubMenu_Click(); },
         QStringLiteral("&Files(&Pack|&Unpack|-|&Tool)|&Mark(&Split|&Deep(&All)|New Submenu 1)|Comments(first|second)"),
         QStringLiteral("New Submenu 1"), 0, true},
        {"add separator", QStringLiteral("&Unpack"), [&] { frm.mnuEditAddseparator_Click(); },
         QStringLiteral("&Files(&Pack|&Unpack|-|-|&Tool)|&Mark(&Split|&Deep(&All))|Comments(first|second)"), sep, 0, true},
        {"add comment block before a command", QStringLiteral("&Split"), [&] { frm.mnuEditAddComment_Click(); },
         QStringLiteral("&Files(&Pack|&Unpack|-|&Tool)|&Mark(Comments(Type your comment here)|&Split|&Deep(&All))|"
                        "Comments(first|second)"),
         QStringLiteral("Type your comment here"), 0, true},
        {"add comment block at the root's end", QString(),
         [&] { emit frm.TreeView1->nodeClick(frm.Document->mtvRootNode); frm.mnuEditAddComment_Click(); },
         kBase + QStringLiteral("|Comments(Type your comment here)"), QStringLiteral("Type your comment here"), 0, true},
        {"add comment line after a line", QStringLiteral("first"), [&] { frm.mnuEditAddComment_Click(); },
         QStringLiteral("&Files(&Pack|&Unpack|-|&Tool)|&Mark(&Split|&Deep(&All))|Comments(first|Type your comment here|second)"),
         QStringLiteral("Type your comment here"), 0, true},
        {"add comment line into a block", QStringLiteral("Comments"), [&] { frm.mnuEditAddComment_Click(); },
         QStringLiteral("&Files(&Pack|&Unpack|-|&Tool)|&Mark(&Split|&Deep(&All))|Comments(first|second|Type your comment here)"),
         QStringLiteral("Type your comment here"), 0, true},
        {"add single comment line (CommentsInGroup 0)", QStringLiteral("&Pack"),
         [&] { frm.Document->Settings.CommentsInGroup = 0; frm.mnuEditAddComment_Click(); },
         QStringLiteral("&Files(&Pack|Type your comment here|&Unpack|-|&Tool)|&Mark(&Split|&Deep(&All))|Comments(first|second)"),
         QStringLiteral("Type your comment here"), 0, true},
        // Repeat.
        {"repeat a command", QStringLiteral("&Pack"), [&] { frm.mnuEditRepeat_Click(); },
         QStringLiteral("&Files(&Pack|&Pack|&Unpack|-|&Tool)|&Mark(&Split|&Deep(&All))|Comments(first|second)"),
         QStringLiteral("&Pack"), 1, true},
        {"repeat an unknown command holding ;", QStringLiteral("&Tool"), [&] { frm.mnuEditRepeat_Click(); },
         QStringLiteral("&Files(&Pack|&Unpack|-|&Tool|&Tool)|&Mark(&Split|&Deep(&All))|Comments(first|second)"),
         QStringLiteral("&Tool"), 0, true},
        {"repeat a menu", QStringLiteral("&Mark"),
         [&] { script.expectMessage(QStringLiteral("Sorry you cannot repeat this item"), Answer::OK); frm.mnuEditRepeat_Click(); },
         kBase, QStringLiteral("&Mark"), 0, false},
        // The fixed items.
        {"start menu, three toggles", QStringLiteral("&Pack"), [&] { toggleStart(); toggleStart(); toggleStart(); },
         kBase + QStringLiteral("|STARTMENU"), QStringLiteral("&Pack"), 0, true},
        {"help break", QStringLiteral("&Pack"), [&] { frm.mnuEditInsertHelpBreak_Click(); },
         kBase + QStringLiteral("|Help_Break"), QStringLiteral("&Pack"), 0, true},
        {"a submenu after the selected start menu item was toggled out", QString(),
         [&] {
             // The first toggle adds STARTMENU, the click selects it and the second toggle takes
             // the selected node away. Adding a submenu must then cope with a selection that has
             // gone; it lands at the end of the root.
             toggleStart();
             click(QStringLiteral("STARTMENU"));
             toggleStart();
             frm.mnuEditAddSubMenu_Click();
         },
         kBase + QStringLiteral("|New Submenu 1"), QStringLiteral("New Submenu 1"), 0, true},
        {"start menu whose item is gone", QStringLiteral("&Pack"),
         [&] {
             // Adds the item, then the next line removes its node from the tree directly, so the
             // document still holds a key that leads nowhere.
             toggleStart();
             (void)frm.TreeView1->remove(frm.TreeView1->node(frm.Document->mstrStartMenuNodeKey));
             // Cleared so that the final check sees the second toggle alone, which is expected not
             // to count as a change.
             frm.Document->mblnDocumentChanged = false;
             // With no node left to remove, the toggle just clears the check mark and forgets the
             // key; no new STARTMENU appears.
             toggleStart();
             EXPECT_FALSE(frm.mnuEditInsertStartMenu->isChecked());
             EXPECT_TRUE(frm.Document->mstrStartMenuNodeKey.isEmpty());
         },
         kBase, QStringLiteral("&Pack"), 0, false},
        // Move Up and Down.
        {"move up the first", QStringLiteral("&Pack"), [&] { frm.mnuEditMoveUp_Click(); }, kBase, QStringLiteral("&Pack"), 0, false},
        {"move down the last", QStringLiteral("&Tool"), [&] { frm.mnuEditMoveDown_Click(); }, kBase, QStringLiteral("&Tool"), 0, false},
        {"move down", QStringLiteral("&Pack"), [&] { frm.mnuEditMoveDown_Click(); },
         QStringLiteral("&Files(&Unpack|&Pack|-|&Tool)|&Mark(&Split|&Deep(&All))|Comments(first|second)"),
         QStringLiteral("&Pack"), 0, true},
        {"move up a submenu", QStringLiteral("&Deep"),
         [&] {
             // Expanded first, so that the check after the move shows that moving a submenu leaves
             // it collapsed.
             find(QStringLiteral("&Deep"))->setExpanded(true);
             frm.mnuEditMoveUp_Click();
             EXPECT_FALSE(find(QStringLiteral("&Deep"))->expanded());
         },
         QStringLiteral("&Files(&Pack|&Unpack|-|&Tool)|&Mark(&Deep(&All)|&Split)|Comments(first|second)"),
         QStringLiteral("&Deep"), 0, true},
        {"move down the last comment line", QStringLiteral("second"), [&] { frm.mnuEditMoveDown_Click(); }, kBase,
         QStringLiteral("second"), 0, false},
        {"move up a comment line", QStringLiteral("second"), [&] { frm.mnuEditMoveUp_Click(); },
         QStringLiteral("&Files(&Pack|&Unpack|-|&Tool)|&Mark(&Split|&Deep(&All))|Comments(second|first)"),
         QStringLiteral("second"), 0, true},
        // Move To.
        {"move to its own submenu", QStringLiteral("&Mark"),
         [&] { script.expectMessage(QStringLiteral("You cannot move a Menu to its own subMenu !!!"), Answer::OK); moveInto(QStringLiteral("&Deep")); },
         kBase, QStringLiteral("&Mark"), 0, false},
        {"move to itself", QStringLiteral("&Mark"),
         [&] { script.expectMessage(QStringLiteral("own subMenu"), Answer::OK); moveInto(QStringLiteral("&Mark")); },
         kBase, QStringLiteral("&Mark"), 0, false},
        {"move a help break", QString(),
         [&] {
             // The help break has to exist before it can be selected and moved. Inserting it marks
             // the document changed, so the flag is cleared below to show that the refused move
             // changes nothing.
             frm.mnuEditInsertHelpBreak_Click();
             click(QStringLiteral("Help_Break"));
             frm.Document->mblnDocumentChanged = false;
             // The move is refused and the tree keeps Help_Break at the root's end, but the
             // selection is expected on Comments, the item before it.
             script.expectMessage(QStringLiteral("Help_Break cannot placed into a menu."), Answer::OK);
             moveInto(QStringLiteral("&Files"));
         },
         kBase + QStringLiteral("|Help_Break"), QStringLiteral("Comments"), 0, false},
        {"move a command", QStringLiteral("&Pack"), [&] { moveInto(QStringLiteral("&Mark")); },
         QStringLiteral("&Files(&Unpack|-|&Tool)|&Mark(&Split|&Deep(&All)|&Pack)|Comments(first|second)"),
         QStringLiteral("&Unpack"), 0, true},
        {"move the last item of a menu", QStringLiteral("&Tool"), [&] { moveInto(QString()); },
         QStringLiteral("&Files(&Pack|&Unpack|-)|&Mark(&Split|&Deep(&All))|Comments(first|second)|&Tool"), sep, 0, true},
        {"move with Ctrl empties a menu", QStringLiteral("&Files"), [&] { moveInto(QStringLiteral("&Deep"), true); },
         QStringLiteral("&Files|&Mark(&Split|&Deep(&All|&Pack|&Unpack|-|&Tool))|Comments(first|second)"),
         QStringLiteral("&Mark"), 0, true},
        {"move cancelled", QStringLiteral("&Pack"), [&] { moveTo([](frmMoveTo& dialog) { dialog.cmdCancel_Click(); }); },
         kBase, QStringLiteral("&Pack"), 0, false},
        // Delete.
        {"delete a menu with items, No", QStringLiteral("&Mark"),
         [&] { script.expectMessage(QStringLiteral("&Mark  Menu is not empty\r\nAre you sure?"), Answer::No); frm.mnuEditDelete_Click(); },
         kBase, QStringLiteral("&Mark"), 0, false},
        {"delete a menu with items, Yes", QStringLiteral("&Mark"),
         [&] { script.expectMessage(QStringLiteral("Menu is not empty"), Answer::Yes); frm.mnuEditDelete_Click(); },
         QStringLiteral("&Files(&Pack|&Unpack|-|&Tool)|Comments(first|second)"), QStringLiteral("Comments"), -2, true},
        {"delete an empty menu", QString(),
         [&] { frm.mnuEditAddMenu_Click(); click(QStringLiteral("New Menu 1")); frm.mnuEditDelete_Click(); },
         kBase, QStringLiteral("Comments"), 0, true},
        {"delete the root", QString(),
         [&] { emit frm.TreeView1->nodeClick(frm.Document->mtvRootNode); frm.mnuEditDelete_Click(); },
         kBase, frm.mstrRootCaption, 0, false, 1},
        {"delete a command its row shows", QStringLiteral("&Unpack"), [&] { frm.mnuEditDelete_Click(); },
         QStringLiteral("&Files(&Pack|-|&Tool)|&Mark(&Split|&Deep(&All))|Comments(first|second)"),
         QStringLiteral("&Pack"), -1, true},
        {"delete a command its row does not show", QString(),
         [&] {
             // With no visible row for the command, the deletion has to clear the mark in the
             // catalogue itself. The selection also differs from the case above: here it goes to
             // the separator after &Unpack, there to &Pack before it.
             showCategoryWithout(QStringLiteral("cm_UnpackFiles"));
             click(QStringLiteral("&Unpack"));
             frm.mnuEditDelete_Click();
         },
         QStringLiteral("&Files(&Pack|-|&Tool)|&Mark(&Split|&Deep(&All))|Comments(first|second)"), sep, -1, true},
        {"delete an unknown command", QStringLiteral("&Tool"), [&] { frm.mnuEditDelete_Click(); },
         QStringLiteral("&Files(&Pack|&Unpack|-)|&Mark(&Split|&Deep(&All))|Comments(first|second)"), sep, 0, true},
        {"delete one of two items of a command", QStringLiteral("&Pack"),
         [&] { frm.mnuEditRepeat_Click(); click(QStringLiteral("&Pack")); frm.mnuEditDelete_Click(); },
         QStringLiteral("&Files(&Pack|&Unpack|-|&Tool)|&Mark(&Split|&Deep(&All))|Comments(first|second)"),
         QStringLiteral("&Pack"), 0, true},
        {"delete a separator", QStringLiteral("-"), [&] { frm.mnuEditDelete_Click(); },
         QStringLiteral("&Files(&Pack|&Unpack|&Tool)|&Mark(&Split|&Deep(&All))|Comments(first|second)"),
         QStringLiteral("&Tool"), 0, true},
        {"delete a comment block, No", QStringLiteral("Comments"),
         [&] { script.expectMessage(QStringLiteral("This comment block is not empty, Are you sure?"), Answer::No); frm.mnuEditDelete_Click(); },
         kBase, QStringLiteral("Comments"), 0, false},
        {"delete a comment block, Yes", QStringLiteral("Comments"),
         [&] { script.expectMessage(QStringLiteral("comment block is not empty"), Answer::Yes); frm.mnuEditDelete_Click(); },
         QStringLiteral("&Files(&Pack|&Unpack|-|&Tool)|&Mark(&Split|&Deep(&All))"), QStringLiteral("&Mark"), 0, true},
        {"delete a comment line", QStringLiteral("first"), [&] { frm.mnuEditDelete_Click(); },
         QStringLiteral("&Files(&Pack|&Unpack|-|&Tool)|&Mark(&Split|&Deep(&All))|Comments(second)"),
         QStringLiteral("second"), 0, true},
        {"delete the start menu item", QString(),
         [&] {
             // Deleting the item with the ordinary Delete command must leave the same state as
             // toggling it off: no check mark and no remembered key. Otherwise the next toggle
             // would look for a node that has gone.
             toggleStart();
             click(QStringLiteral("STARTMENU"));
             frm.mnuEditDelete_Click();
             EXPECT_FALSE(frm.mnuEditInsertStartMenu->isChecked());
             EXPECT_TRUE(frm.Document->mstrStartMenuNodeKey.isEmpty());
         },
         kBase, QStringLiteral("Comments"), 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the count is read, since the edits of the case before have changed the
        // counter.
        reopen();
        const int count = frm.Document->mlngCommandsInMenu;
        // Cases with an empty name do their own selecting inside the action.
        if (!c.select.isEmpty())
            click(c.select);
        // Reset after the click, so that just the action's beeps are counted.
        beeps = 0;
        c.act();
        EXPECT_EQ(shape().toStdString(), c.after.toStdString());
        EXPECT_EQ(acting().toStdString(), c.selected.toStdString());
        EXPECT_EQ(frm.Document->mlngCommandsInMenu, count + c.count);
        // The status panel shows the command count before a slash. The part in front of it is cut
        // out and trimmed, so a text like "5 / n" is compared as "5".
        EXPECT_EQ(frm.StatusBar1->panel(1)->text().section(QLatin1Char('/'), 0, 0).trimmed(),
                  QString::number(count + c.count));
        EXPECT_EQ(frm.Document->mblnDocumentChanged, c.changed);
        EXPECT_EQ(beeps, c.beeps);
        // A message that was announced but did not appear stays pending; checking here ties it to
        // the case that caused it.
        EXPECT_EQ(script.pending(), 0);
        expectMarksTrue();
        // A label edit a command started ends here.
        frm.TreeView1->setSelectedItem(Node());
    }
    // The handler refers to the local `beeps`, which ends with this test.
    platform::ui::setBeepHandler(previousBeep);
    frm.Document->mblnDocumentChanged = false;
}

// Follows one command's list row through deletes and repeats. A row stays marked as long as some
// tree item holds its command, and its key must name an item that still exists.
TEST_F(DruskEditTest, TheCatalogueFollowsDeletesAndRepeats)
{
    frmMain& frm = startSmall();
    // Column 1 holds the command name, which identifies a row; column 0 shows other text.
    const Item pack = frm.ListView1->findItem(QStringLiteral("cm_PackFiles"), 1);
    const Item split = frm.ListView1->findItem(QStringLiteral("cm_SplitFile"), 1);
    ASSERT_TRUE(pack && split);
    // Kept as a number, because the list items may be replaced when another category is shown.
    const int packRow = pack->tag().toString().toInt();
    const QColor inactive = platform::ui::colorFromValue(InactiveCommandColor);

    // A deleted menu unmarks its commands' rows, shown or not.
    showCategoryWithout(QStringLiteral("cm_SplitFile"));
    click(QStringLiteral("&Mark"));
    script.expectMessage(QStringLiteral("Menu is not empty"), Answer::Yes);
    frm.mnuEditDelete_Click();
    expectMarksTrue();
    frm.ShowAllCategory();
    // Looked up again because the list has been refilled twice since `split` was fetched.
    const Item splitAgain = frm.ListView1->findItem(QStringLiteral("cm_SplitFile"), 1);
    ASSERT_TRUE(splitAgain);
    EXPECT_EQ(splitAgain->foreColor(), inactive);

    // Repeat, then delete the first item: the row names the copy and stays marked.
    reopen();
    click(QStringLiteral("&Pack"));
    // Both keys are saved because the original and its copy have the same caption and cannot be
    // told apart by it later.
    const QString first = frm.Document->mtvSelectedNode->key();
    frm.mnuEditRepeat_Click();
    const QString copy = frm.Document->mtvSelectedNode->key();
    // The key suffix ties an item to its command, so a repeated item must carry the same one.
    EXPECT_EQ(GetKeySuffix(copy), GetKeySuffix(first));
    // Repeating does not redirect the row: it still names the original.
    EXPECT_EQ(frm.ListView1->findItem(QStringLiteral("cm_PackFiles"), 1)->key(), first);
    // Two items are called &Pack now, so the original is selected by key. The click signal is
    // emitted by hand to run the window's own handling of a click on that node.
    frm.TreeView1->setSelectedItem(frm.TreeView1->node(first));
    emit frm.TreeView1->nodeClick(frm.TreeView1->node(first));
    frm.mnuEditDelete_Click();
    // The copy still holds the command, so the mark has to survive and the row's key has to switch
    // from `first` to `copy`.
    EXPECT_TRUE(frm.Catalogue.GetCommandExistInMenu(packRow));
    EXPECT_EQ(frm.ListView1->findItem(QStringLiteral("cm_PackFiles"), 1)->key(), copy);
    expectMarksTrue();
    // And the copy: now the row is unmarked.
    click(QStringLiteral("&Pack"));
    frm.mnuEditDelete_Click();
    // The last item holding the command has gone, so the mark goes too and the row turns to the
    // inactive colour.
    EXPECT_FALSE(frm.Catalogue.GetCommandExistInMenu(packRow));
    EXPECT_EQ(frm.ListView1->findItem(QStringLiteral("cm_PackFiles"), 1)->foreColor(), inactive);
    expectMarksTrue();

    // From the command list: the row's item goes.
    reopen();
    // Delete needs both values here: the current row says which tree item to remove, and the flag
    // says that the list is the active side.
    frm.mliCurrentListItem = frm.ListView1->findItem(QStringLiteral("cm_SplitFile"), 1);
    frm.mblnCommandListActive = true;
    frm.mnuEditDelete_Click();
    EXPECT_EQ(shape(), QStringLiteral("&Files(&Pack|&Unpack|-|&Tool)|&Mark(&Deep(&All))|Comments(first|second)"));
    expectMarksTrue();
    frm.Document->mblnDocumentChanged = false;
}

// New menus and new submenus are numbered separately, and File > New must restart both counters.
TEST_F(DruskEditTest, NewRestartsTheMenuNumbers)
{
    frmMain& frm = startSmall();
    frm.mnuEditAddMenu_Click();
    frm.mnuEditAddSubMenu_Click();
    EXPECT_EQ(frm.Document->mtvSelectedNode->text(), QStringLiteral("New Submenu 1"));
    // Clears the edits made so far, so that New starts from a document without unsaved changes.
    frm.Document->mblnDocumentChanged = false;
    frm.mnuFileNew_Click();
    frm.mnuEditAddMenu_Click();
    frm.mnuEditAddSubMenu_Click();
    // Had the numbering gone on, the caption would be "New Menu 2" and this lookup would not find
    // the menu.
    EXPECT_EQ(find(QStringLiteral("New Menu 1"))->parent(), frm.Document->mtvRootNode);
    EXPECT_EQ(frm.Document->mtvSelectedNode->text(), QStringLiteral("New Submenu 1"));
    frm.Document->mblnDocumentChanged = false;
}

// The host's own shortcuts and aliases stay known after New: a command put
// into the new menu shows them as before.
TEST_F(DruskEditTest, NewKeepsTheHostsShortcutsInCaptions)
{
    frmMain& frm = startSmall();
    const QString before = frm.HotkeyTexts.GetHotkeyString(frm.Catalogue, QStringLiteral("&Tree"), QStringLiteral("cm_SrcTree"));
    // Guards the comparison below: if the text held no shortcut to begin with, an equal text after
    // New would prove nothing.
    ASSERT_TRUE(before.contains(QStringLiteral("D"))) << before.toStdString();
    frm.Document->mblnDocumentChanged = false;
    frm.mnuFileNew_Click();
    EXPECT_EQ(frm.HotkeyTexts.GetHotkeyString(frm.Catalogue, QStringLiteral("&Tree"), QStringLiteral("cm_SrcTree")),
              before);
    // Looks at the stored data as well as the finished caption, using a second command that has
    // both a shortcut and an alias.
    const int row = frm.Catalogue.FindCommand(QStringLiteral("cm_SearchFor"));
    ASSERT_TRUE(frm.Catalogue.Hotkeys(row));
    EXPECT_FALSE(frm.Catalogue.Hotkeys(row)->ShortcutsWinHotkeys.isEmpty());
    EXPECT_FALSE(frm.Catalogue.Hotkeys(row)->AliasNames.isEmpty());
}

// Goes through the real menu items and a toolbar button, not the handlers, so a missing or doubled
// connection shows up in the final tree.
TEST_F(DruskEditTest, TheMenuItemsAndToolbarButtonsRunTheCommands)
{
    frmMain& frm = startSmall();
    // Finds the item by its object name. A failed ASSERT leaves just this lambda, and the test
    // goes on with the next step.
    const auto trigger = [&frm](const char* name) {
        QAction* item = platform::ui::findMenuItem(&frm, QString::fromLatin1(name));
        ASSERT_TRUE(item) << name;
        item->trigger();
    };
    click(QStringLiteral("&Pack"));
    trigger("mnuEditMoveDown");
    trigger("mnuEditRepeat");
    // A check-mark item toggles once per click.
    trigger("mnuEditInsertStartMenu");
    EXPECT_TRUE(frm.mnuEditInsertStartMenu->isChecked());
    // Triggered twice, on and off again, so the final tree has no Help_Break. A handler that ran
    // twice per click would show in the STARTMENU check above.
    trigger("mnuEditInsertHelpBreak");
    trigger("mnuEditInsertHelpBreak");
    EXPECT_FALSE(frm.mnuEditInsertHelpBreak->isChecked());
    // The button with the key "d" adds a menu, which gives "New Menu 1" at the end of the tree.
    emit frm.Toolbar1->buttonClick(frm.Toolbar1->button(QStringLiteral("d")));
    // Moving &Pack down puts it after &Unpack, and repeating it gives the second &Pack; then
    // follow STARTMENU and the new menu, in the order they were added.
    EXPECT_EQ(shape().toStdString(),
              "&Files(&Unpack|&Pack|&Pack|-|&Tool)|&Mark(&Split|&Deep(&All))|Comments(first|second)|STARTMENU|New Menu 1");
    frm.TreeView1->setSelectedItem(Node());
    frm.Document->mblnDocumentChanged = false;
}

// The destination is remembered by key between calls. Each step checks which node the dialog
// offers before the user chooses anything.
TEST_F(DruskEditTest, MoveToRemembersTheDestination)
{
    frmMain& frm = startSmall();
    QString preselected;
    // Records the node chosen when the dialog opens, then accepts it unchanged, so the move goes
    // to the offered destination.
    const auto okAsOffered = [&preselected](frmMoveTo& dialog) {
        preselected = dialog.mtvChosenNode ? dialog.mtvChosenNode->key() : QString();
        dialog.cmdOK_Click();
    };
    // At first the root is offered.
    click(QStringLiteral("&Pack"));
    // Accepting the root moves &Pack to the end of the top level, after Comments.
    moveTo(okAsOffered);
    EXPECT_EQ(preselected, frm.Document->mtvRootNode->key());

    // The menu chosen last is offered next, also after Open.
    click(QStringLiteral("&Unpack"));
    moveInto(QStringLiteral("&Deep"));
    const QString deep = find(QStringLiteral("&Deep"))->key();
    click(QStringLiteral("&Split"));
    // &Split follows &Unpack into &Deep without a choice being made, which shows that the offer is
    // really used as the destination.
    moveTo(okAsOffered);
    EXPECT_EQ(preselected, deep);
    EXPECT_EQ(shape(), QStringLiteral("&Files(-|&Tool)|&Mark(&Deep(&All|&Unpack|&Split))|Comments(first|second)|&Pack"));
    expectMarksTrue();

    // A destination that is gone: the root is offered.
    click(QStringLiteral("&Deep"));
    script.expectMessage(QStringLiteral("Menu is not empty"), Answer::Yes);
    // Removes &Deep, the remembered destination, together with the three items it holds by now.
    frm.mnuEditDelete_Click();
    click(QStringLiteral("&Tool"));
    moveTo(okAsOffered);
    EXPECT_EQ(preselected, frm.Document->mtvRootNode->key());
    // A cancelled dialog keeps the remembered one.
    moveInto(QStringLiteral("&Files"));
    // Read after a completed move into &Files, to compare with the value after a cancelled dialog.
    const QString files = frm.mstrLastMoveDestination;
    moveTo([](frmMoveTo& dialog) { dialog.cmdCancel_Click(); });
    EXPECT_EQ(frm.mstrLastMoveDestination, files);
    EXPECT_EQ(script.pending(), 0);
    frm.Document->mblnDocumentChanged = false;
}

// Definition jumps from a tree item to its row in the command list, or from a row to a tree item,
// depending on which side is active.
TEST_F(DruskEditTest, Definition)
{
    frmMain& frm = startSmall();
    int beeps = 0;
    const auto previousBeep = platform::ui::setBeepHandler([&beeps] { ++beeps; });
    // Fetches the row anew on each use, since showing another category can replace the rows.
    const auto rowOf = [&frm](const QString& command) { return frm.ListView1->findItem(command, 1); };

    // Tree to list.
    click(QStringLiteral("&Pack"));
    frm.mnuEditDefinition_Click();
    ASSERT_TRUE(frm.mliCurrentListItem);
    EXPECT_EQ(frm.mliCurrentListItem->subItem(1), QStringLiteral("cm_PackFiles"));
    EXPECT_TRUE(frm.mliCurrentListItem->selected());
    // Through All when the category shown lacks it.
    showCategoryWithout(QStringLiteral("cm_SplitFile"));
    click(QStringLiteral("&Split"));
    frm.mnuEditDefinition_Click();
    // Item 1 is the All category. The command switches to it because the category on display has
    // no row for cm_SplitFile.
    EXPECT_EQ(frm.ListView2->selectedItem(), frm.ListView2->item(1));
    ASSERT_TRUE(frm.mliCurrentListItem);
    EXPECT_EQ(frm.mliCurrentListItem->subItem(1), QStringLiteral("cm_SplitFile"));
    // A menu beeps; an unknown command matches no row, all categories shown.
    beeps = 0;
    // A menu has no command to look up, so the answer is a beep and no message.
    click(QStringLiteral("&Mark"));
    frm.mnuEditDefinition_Click();
    EXPECT_EQ(beeps, 1);
    click(QStringLiteral("&Tool"));
    script.expectMessage(QStringLiteral("Cannot find command\r\n\r\n&Tool        \r\n"), Answer::OK);
    frm.mnuEditDefinition_Click();
    EXPECT_EQ(script.pending(), 0);

    // List to tree: the first item in the order the items came.
    frm.mblnCommandListActive = true;
    frm.mliCurrentListItem = rowOf(QStringLiteral("cm_SelectAll"));
    frm.mnuEditDefinition_Click();
    EXPECT_EQ(frm.Document->mtvSelectedNode->text(), QStringLiteral("&All"));
    // Set again so that the second call starts from the list too, whatever the first one left.
    frm.mblnCommandListActive = true;
    frm.mliCurrentListItem = rowOf(QStringLiteral("cm_Exit"));
    // cm_Exit has a row in the list but no item in the menu, so the search through the tree must
    // fail.
    ASSERT_TRUE(frm.mliCurrentListItem);
    script.expectMessage(QStringLiteral("Cannot find command\r\n\r\ncm_Exit        \r\n"), Answer::OK);
    frm.mnuEditDefinition_Click();
    // A failed search leaves the selection where the jump before had put it.
    EXPECT_EQ(frm.Document->mtvSelectedNode->text(), QStringLiteral("&All"));
    EXPECT_EQ(script.pending(), 0);

    // With the command list hidden nothing happens.
    const int visible = CmmandListVisible;
    CmmandListVisible = 0;
    frm.mblnCommandListActive = false;
    beeps = 0;
    click(QStringLiteral("&Mark"));
    frm.mnuEditDefinition_Click();
    // The same click on &Mark gave one beep above, so the silence comes from the hidden list.
    EXPECT_EQ(beeps, 0);
    CmmandListVisible = visible;
    platform::ui::setBeepHandler(previousBeep);
}

// Combines several edits and compares the saved file byte for byte, including line ends and
// indentation.
TEST_F(DruskEditTest, EditedMenuSavesToTheExpectedFile)
{
    frmMain& frm = startSmall();
    click(QStringLiteral("&Tool"));
    frm.mnuEditRepeat_Click();
    // The selection is still inside &Files, yet the new menu goes to the end of the root, after
    // the comments.
    frm.mnuEditAddMenu_Click();
    click(QStringLiteral("&Pack"));
    moveInto(QStringLiteral("New Menu 1"));
    click(QStringLiteral("&Unpack"));
    frm.mnuEditDelete_Click();
    click(QStringLiteral("&Split"));
    // &Split is followed by &Deep, so it ends up behind that submenu and its item in the file.
    frm.mnuEditMoveDown_Click();
    frm.mnuEditInsertStartMenu_Click();
    expectMarksTrue();
    // Saves to the path the menu was opened from, so the bytes can be read back from `file`.
    ASSERT_TRUE(frm.mnuFileSave_Click());
    // The file's menus stand without blank lines between them: what the
    // edits add gets none either.
    EXPECT_EQ(bytesOf(file).toStdString(), std::string("POPUP \"&Files\"\r\n"
                                        "    MENUITEM SEPARATOR\r\n"
                                        "    MENUITEM \"&Tool\", my;odd command\r\n"
                                        "    MENUITEM \"&Tool\", my;odd command\r\n"
                                        "END_POPUP\r\n"
                                        "POPUP \"&Mark\"\r\n"
                                        "    POPUP \"&Deep\"\r\n"
                                        "        MENUITEM \"&All\", cm_SelectAll\r\n"
                                        "    END_POPUP\r\n"
                                        "    MENUITEM \"&Split\", cm_SplitFile\r\n"
                                        "END_POPUP\r\n"
                                        ";first\r\n"
                                        ";second\r\n"
                                        "POPUP \"New Menu 1\"\r\n"
                                        "    MENUITEM \"&Pack\", cm_PackFiles\r\n"
                                        "END_POPUP\r\n"
                                        "STARTMENU\r\n"));
}

// ---- Mnemonic checks ----------------------------------------------------------

const QByteArray kMnemonicMenu = "POPUP \"&Files\"\r\n"
                                 "    MENUITEM \"&Pack\", cm_PackFiles\r\n"
                                 "    MENUITEM \"&Properties\", cm_Properties\r\n"
                                 "    POPUP \"Inner\"\r\n"
                                 "        MENUITEM \"&Split\", cm_SplitFile\r\n"
                                 "    END_POPUP\r\n"
                                 "END_POPUP\r\n"
                                 "POPUP \"&Fine\"\r\n"
                                 "    MENUITEM \"Unpack\", cm_UnpackFiles\r\n"
                                 "END_POPUP\r\n";

// Adds the option dialog and the result window to the edit fixture. In the menu above, &Files and
// &Fine share F at the top level and &Pack and &Properties share P inside &Files, while Inner and
// Unpack have no mnemonic.
class DruskMnemonicWindowsTest : public DruskEditTest {
protected:
    void TearDown() override
    {
        // Both windows are reached through free functions and are not held by the fixture, so they
        // are unloaded here, before the base class tears down.
        UnloadDuplicateMnemonics();
        UnloadMnemonicsOption();
        DruskEditTest::TearDown();
    }
    // File > Check Mnemonics with this option and OK.
    void check(bool duplicates)
    {
        // Uses the same pattern as moveTo(): the timer is queued first and works the option dialog
        // while the menu item's trigger is still running.
        frmMain& frm = window();
        QTimer::singleShot(0, &frm, [duplicates] {
            if (!MnemonicsOptionLoaded() || !MnemonicsOptionWindow().isVisible()) {
                ADD_FAILURE() << "the option dialog is not shown";
                return;
            }
            (duplicates ? MnemonicsOptionWindow().optDuplicate : MnemonicsOptionWindow().optDoesNotContain)->setChecked(true);
            // A real button click closes the dialog, which lets the trigger below return.
            MnemonicsOptionWindow().cmdOK->click();
        });
        platform::ui::findMenuItem(&frm, QStringLiteral("mnuFileCheckMnemonics"))->trigger();
        EXPECT_FALSE(MnemonicsOptionWindow().isVisible());
    }
    QStringList rows() const
    {
        // Lists the result window's rows from top to bottom, with "-" between groups. Without a
        // loaded window the list is empty.
        QStringList out;
        if (DuplicateMnemonicsLoaded())
            for (const Item& row : DuplicateMnemonicsWindow().ListView1->items())
                out << (row->tag().toString() == TagSeparator ? QStringLiteral("-") : row->text());
        return out;
    }
    bool plain(const QString& caption) const
    {
        // True when both colours are the normal ones, so the node is neither marked nor
        // highlighted. The caption must exist in the tree.
        const Node node = find(caption);
        return node->foreColor() == platform::ui::colorFromValue(ForegroundColor)
               && node->backColor() == platform::ui::colorFromValue(BackgroundColor);
    }
};

// Takes the result window through its three ways of closing, OK, Cancel and the close box, and
// compares the colours left in the tree after each.
TEST_F(DruskMnemonicWindowsTest, BothChecksThroughTheFileMenu)
{
    frmMain& frm = startSmall(kMnemonicMenu);
    const QColor highlight = platform::ui::colorFromValue(255);

    // A marked item has the normal foreground and background colours swapped; the highlighted one
    // is recognised by its own background colour.
    const auto marked = [this](const QString& caption) {
        const Node node = find(caption);
        return node->foreColor() == platform::ui::colorFromValue(BackgroundColor)
               && node->backColor() == platform::ui::colorFromValue(ForegroundColor);
    };

    // Duplicates: the root's group, then &Files' group; row 1 highlighted,
    // the other listed items marked.
    check(true);
    // The result window stays open after the check has returned, so it can be read and operated
    // directly.
    ASSERT_TRUE(DuplicateMnemonicsLoaded());
    EXPECT_TRUE(DuplicateMnemonicsWindow().isVisible());
    // Mnemonics are compared among items of the same menu. F is shared by &Files and &Fine, P by
    // &Pack and &Properties; &Split is alone in its submenu and is not listed.
    EXPECT_EQ(rows(), QStringList({QStringLiteral("&Files"), QStringLiteral("&Fine"), QStringLiteral("-"),
                                   QStringLiteral("&Pack"), QStringLiteral("&Properties")}));
    EXPECT_EQ(find(QStringLiteral("&Files"))->backColor(), highlight);
    EXPECT_TRUE(marked(QStringLiteral("&Fine")) && marked(QStringLiteral("&Pack")) && marked(QStringLiteral("&Properties")));
    EXPECT_TRUE(plain(QStringLiteral("Inner")));
    // The first row is also selected in the main tree.
    EXPECT_EQ(frm.Document->mtvSelectedNode, find(QStringLiteral("&Files")));
    // A click on row 4 moves the highlight; OK keeps it.
    DuplicateMnemonicsWindow().ListView1_ItemClick(DuplicateMnemonicsWindow().ListView1->item(4));
    // Rows count from 1 and the separator between the groups takes row 3, so row 4 is &Pack.
    EXPECT_EQ(find(QStringLiteral("&Pack"))->backColor(), highlight);
    DuplicateMnemonicsWindow().cmdOK->click();
    // The window is unloaded through the event loop, so the events have to run before its state is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_FALSE(DuplicateMnemonicsLoaded());
    // After OK the colours stay: &Pack remains highlighted, and &Files, highlighted at first, is
    // now merely marked.
    EXPECT_EQ(find(QStringLiteral("&Pack"))->backColor(), highlight);
    EXPECT_TRUE(marked(QStringLiteral("&Files")) && marked(QStringLiteral("&Properties")));

    // The next check starts afresh; Cancel and the close box remove the highlight.
    check(true);
    EXPECT_TRUE(marked(QStringLiteral("&Pack")));
    // The highlight is back on the first row, so nothing of the earlier click on &Pack carries
    // over.
    EXPECT_EQ(find(QStringLiteral("&Files"))->backColor(), highlight);
    DuplicateMnemonicsWindow().cmdCancel->click();
    QCoreApplication::processEvents();
    EXPECT_FALSE(DuplicateMnemonicsLoaded());
    // Cancel also returns the items that were merely marked to the normal colours.
    EXPECT_TRUE(plain(QStringLiteral("&Files")) && plain(QStringLiteral("&Fine")) && plain(QStringLiteral("&Pack")));
    check(true);
    DuplicateMnemonicsWindow().close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(DuplicateMnemonicsLoaded());
    EXPECT_TRUE(plain(QStringLiteral("&Files")));

    // Missing: the items without a mnemonic, the whole tree expanded; the
    // option dialog shows the choice made last.
    frm.SetAllExpanded(false);
    // The tree was collapsed just before, so the expanded nodes found below must come from this
    // check.
    check(false);
    EXPECT_TRUE(MnemonicsOptionWindow().optDoesNotContain->isChecked());
    EXPECT_EQ(rows(), QStringList({QStringLiteral("Inner"), QStringLiteral("Unpack")}));
    for (const Node& node : frm.TreeView1->nodes())
        if (node->children() > 0) {
            EXPECT_TRUE(node->expanded()) << node->text().toStdString();
        }
    // Colours and expansion are display state, so a check must not make the document count as
    // edited.
    EXPECT_FALSE(frm.Document->mblnDocumentChanged);
}

// When nothing is found, a message takes the place of the result window.
TEST_F(DruskMnemonicWindowsTest, NothingFoundSaysSoWithoutAWindow)
{
    // Each menu here has a single item and each caption has a mnemonic, so both kinds of check
    // come out empty.
    frmMain& frm = startSmall("POPUP \"&Files\"\r\n"
                              "    POPUP \"&Inner\"\r\n"
                              "        MENUITEM \"&Split\", cm_SplitFile\r\n"
                              "    END_POPUP\r\n"
                              "END_POPUP\r\n");
    script.expectMessage(QStringLiteral("No duplicate mnemonics have been found."), Answer::OK);
    check(true);
    EXPECT_FALSE(DuplicateMnemonicsLoaded());
    // Collapsed so that the later check on &Inner means something: the search for missing
    // mnemonics expands the tree even when it finds none.
    frm.SetAllExpanded(false);
    script.expectMessage(QStringLiteral("All items contains mnemonic."), Answer::OK);
    check(false);
    EXPECT_FALSE(DuplicateMnemonicsLoaded());
    EXPECT_TRUE(find(QStringLiteral("&Inner"))->expanded());
    EXPECT_EQ(script.pending(), 0);
}

} // namespace
} // namespace drusk::test
