// The Edit menu: adding menus, submenus, separators and comments, the two
// fixed items, Repeat, moving items up, down and into another menu, Delete,
// Rename and Definition. Every change marks the document changed.
#include "drusk/frmMain.h"

#include "common/ProgramServices.h"
#include "common/ctlIcons.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "drusk/mProgramSettings.h"
#include "drusk/shared/frmMoveTo.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <utility>

namespace drusk {

using platform::ui::Item;
using platform::ui::Node;
using platform::ui::Relation;

namespace {

// A null node, or a handle whose node has left the tree, simply gives false, so callers can test a
// kind without calling Valid first. Case is ignored in the comparison.
bool TagIs(const Node& node, const QString& tag)
{
    return node && node->isValid() && node->tag().toString().compare(tag, Qt::CaseInsensitive) == 0;
}

// A handle can outlive its node: it stays non-null after the node is removed, so both tests are
// needed before a kept node such as mtvSelectedCommentNode is used.
bool Valid(const Node& node)
{
    return node && node->isValid();
}

void Inform(const QString& text)
{
    platform::ui::msgBox(text, platform::ui::Buttons::OK, platform::ui::MessageIcon::Information, 1, LinkedProgramTitle());
}

// Where an item added beside the selected one goes: the selected item and
// the insert relation, or the root's end when the selected item is gone
// (taken out by a toggle of the fixed items).
std::pair<Node, Relation> InsertPlace(const frmMain& frm)
{
    // The relation is kept as a plain number and is meaningful only together with a live selected
    // item, which is why the two are returned as a pair and the fallback brings its own relation.
    if (Valid(frm.Document->mtvSelectedNode))
        return {frm.Document->mtvSelectedNode, static_cast<Relation>(frm.mlngInsertRelation)};
    return {frm.Document->mtvRootNode, Relation::Child};
}

} // namespace

// Ties menu items to their handlers by name. A name that findMenuItem does not resolve is skipped
// without a message, so renaming an item means changing its entry in this table too.
void frmMain::ConnectEditCommands()
{
    const struct {
        const char* name;
        void (frmMain::*run)();
    } commands[] = {
        {"mnuEditAddMenu", &frmMain::mnuEditAddMenu_Click},
        {"mnuEditAddSubMenu", &frmMain::mnuEditAddSubMenu_Click},
        {"mnuEditAddseparator", &frmMain::mnuEditAddseparator_Click},
        {"mnuEditAddComment", &frmMain::mnuEditAddComment_Click},
        {"mnuEditRepeat", &frmMain::mnuEditRepeat_Click},
        {"mnuEditInsertStartMenu", &frmMain::mnuEditInsertStartMenu_Click},
        {"mnuEditInsertHelpBreak", &frmMain::mnuEditInsertHelpBreak_Click},
        {"mnuEditMoveUp", &frmMain::mnuEditMoveUp_Click},
        {"mnuEditMoveDown", &frmMain::mnuEditMoveDown_Click},
        {"mnuEditMoveTo", &frmMain::mnuEditMoveTo_Click},
        {"mnuEditDelete", &frmMain::mnuEditDelete_Click},
        {"mnuEditRename", &frmMain::mnuEditRename_Click},
        {"mnuEditDefinition", &frmMain::mnuEditDefinition_Click},
        {"mnuFileCheckMnemonics", &frmMain::mnuFileCheckMnemonics_Click},
    };
    for (const auto& command : commands)
        if (QAction* item = platform::ui::findMenuItem(this, QString::fromLatin1(command.name))) {
            // The check marks are the toggles' own: a click must not flip them first.
            if (item->isCheckable())
                connect(item, &QAction::triggered, this, [this, item, run = command.run] {
                    // A checkable QAction has already flipped its mark when triggered arrives.
                    // Flipping it back lets the handler read the state from before the click: an
                    // unticked Insert item arrives ticked, is unticked here, and the handler then
                    // sees it as not yet inserted. setChecked does not emit triggered, so this
                    // does not call itself.
                    item->setChecked(!item->isChecked());
                    (this->*run)();
                });
            else
                connect(item, &QAction::triggered, this, command.run);
        }
}

// ---- Adding -----------------------------------------------------------------

void frmMain::mnuEditAddMenu_Click()
{
    Document->mblnDocumentChanged = true;
    // A menu goes under the root whatever is selected, unlike the other Add commands, which go
    // through InsertPlace. The counter is raised before use, so at 4 the caption reads "New Menu
    // 5".
    const Node menu = TreeView1->add(Document->mtvRootNode, Relation::Child, Document->MakeNodeKey(QString()),
                                     QStringLiteral("New Menu ") + QString::number(++mlngNewMenuCounter),
                                     FolderClosedIconKey, FolderOpenedIconKey);
    if (!menu)
        return;
    // The tag is what Delete, Repeat and Definition later read to tell what kind of item this is,
    // so it is set before the item is selected and the click handler runs.
    menu->setTag(TagPopup);
    menu->setExpanded(true);
    TreeView1->setSelectedItem(menu);
    TreeNodeClick(menu);
    menu->ensureVisible();
    // Focus goes to the tree before the editor opens; the other way round, the focus change could
    // take the keyboard away from the editor.
    TreeView1->setFocus();
    TreeView1->startLabelEdit();
}

void frmMain::mnuEditAddSubMenu_Click()
{
    Document->mblnDocumentChanged = true;
    const auto [anchor, relation] = InsertPlace(*this);
    const Node menu = TreeView1->add(anchor, relation, Document->MakeNodeKey(QString()),
                                     QStringLiteral("New Submenu ") + QString::number(++mlngNewSubmenuCounter),
                                     FolderClosedIconKey, FolderOpenedIconKey);
    if (!menu)
        return;
    menu->setTag(TagPopup);
    TreeView1->setSelectedItem(menu);
    TreeNodeClick(menu);
    menu->ensureVisible();
    TreeView1->setFocus();
    TreeView1->startLabelEdit();
}

// The caption and line colour come from the document's settings, not from the user, so unlike a
// new menu this item does not open for renaming.
void frmMain::mnuEditAddseparator_Click()
{
    Document->mblnDocumentChanged = true;
    const auto [anchor, relation] = InsertPlace(*this);
    const Node separator = TreeView1->add(anchor, relation, Document->MakeNodeKey(QString()),
                                          Document->Settings.SeparatorCaption, SeparatorIconKey);
    if (!separator)
        return;
    separator->setTag(TagSeparator);
    separator->setForeColor(Document->Settings.SeparatorLineForecolor);
    TreeView1->setSelectedItem(separator);
    TreeNodeClick(separator);
    separator->ensureVisible();
    TreeView1->setFocus();
}

// Takes one of three paths: a lone line when comments are not grouped, one more line when a
// comment is already selected, or else a new block with its first line inside.
void frmMain::mnuEditAddComment_Click()
{
    Document->mblnDocumentChanged = true;
    const MenuFileSettings& look = Document->Settings;
    // Gives a line its tag and text colour and returns null if the tree refuses it. The background
    // is left to the callers, because only grouped lines receive one.
    const auto addLine = [&](const Node& relative, Relation relation) {
        const Node line = TreeView1->add(relative, relation, Document->MakeNodeKey(QString()), GetResourceString(3161));
        if (line) {
            line->setTag(TagCommentLine);
            line->setForeColor(look.CommentForeColor);
        }
        return line;
    };
    const auto [selected, relation] = InsertPlace(*this);

    if (look.CommentsInGroup != 1) {
        // A single line beside the selected item, as a command would go.
        const Node line = addLine(selected, relation);
        if (!line)
            return;
        TreeView1->setSelectedItem(line);
        // While this node is valid, Move Up, Move Down, Move To and the tree side of Delete act on
        // it in preference to mtvSelectedNode.
        mtvSelectedCommentNode = line;
        TreeNodeClick(line);
        line->ensureVisible();
        TreeView1->setFocus();
        return;
    }

    const Node comment = mtvSelectedCommentNode;
    // A selected block takes the line as its child; a selected line takes it as the next sibling,
    // which keeps it in the same block.
    if (Valid(comment)) {
        // Another line of the selected block, or after the selected line.
        const Node line = TagIs(comment, TagCommentBlock) ? addLine(comment, Relation::Child)
                                                           : addLine(comment, Relation::Next);
        if (!line)
            return;
        line->setBackColor(look.BackgroundColor);
        TreeView1->setSelectedItem(line);
        TreeNodeClick(line);
        TreeView1->setFocus();
        TreeView1->startLabelEdit();
        return;
    }

    // The relation from InsertPlace is not used for a block: it goes in front of the selected
    // item. Nothing can stand beside the root, so there the block becomes a child instead.
    const bool atRoot = selected == Document->mtvRootNode;
    const Node block = TreeView1->add(selected, atRoot ? Relation::Child : Relation::Previous,
                                      Document->MakeNodeKey(QString()), GetResourceString(3160), CommentIconKey);
    if (!block)
        return;
    block->setTag(TagCommentBlock);
    block->setForeColor(look.CommentForeColor);
    block->setBackColor(look.BackgroundColor);
    // This may be null while the block itself was added; the block is then kept without a line,
    // and the last step checks for that.
    const Node line = addLine(block, Relation::Child);
    block->setExpanded(true);
    TreeView1->setSelectedItem(block);
    mtvSelectedCommentNode = block;
    TreeView1->setFocus();
    TreeView1->startLabelEdit();
    if (line) {
        line->setBackColor(look.BackgroundColor);
        TreeView1->setSelectedItem(line);
        TreeNodeClick(line);
    }
}

void frmMain::mnuEditRepeat_Click()
{
    // Repeat works on command items alone; with anything else selected, or nothing, the user gets
    // a message and the document stays unmarked.
    const Node original = Document->mtvSelectedNode;
    if (!TagIs(original, TagCommand)) {
        Inform(GetResourceString(3010));
        return;
    }
    const QString key = original->key();
    // An "x" item names its command by the whole text after the key's first
    // ";", which may itself hold ";".
    const bool unknown = key.startsWith(QLatin1Char('x'), Qt::CaseInsensitive);
    // Both branches build a fresh key naming the same command. The "x" has to be put back in
    // front, since it is what marks the item as unknown; without it, repeating the copy would take
    // the other branch.
    const QString copyKey = unknown ? QLatin1Char('x') + Document->MakeNodeKey(KeyCommandText(key))
                                    : Document->MakeNodeKey(GetKeySuffix(key));
    const Node copy = TreeView1->add(original, Relation::Next, copyKey, original->text(), original->image());
    if (!copy)
        return;
    copy->setTag(TagCommand);
    // The copy holds the command as much as the first item does: counted as
    // a reopened file counts it, and the command stays marked while either
    // is left. The row still names the first item.
    if (const int row = NodeKeyRow(copyKey); row >= 0) {
        // Holder and count go up together here and come down together in DropCommandItem, and both
        // places skip a key that names no row. Changing one side alone would leave the count wrong
        // after a delete.
        Catalogue.AddCommandHolder(row, copyKey);
        ++Document->mlngCommandsInMenu;
        UpdateCommandCountStatus();
    }
    copy->ensureVisible();
    TreeView1->setSelectedItem(copy);
    TreeNodeClick(copy);
    Document->mblnDocumentChanged = true;
}

void frmMain::mnuEditInsertStartMenu_Click()
{
    const QString before = Document->mstrStartMenuNodeKey;
    // A kept key whose item went with its menu: only the mark is cleared.
    const bool gone = mnuEditInsertStartMenu->isChecked() && !TreeView1->node(before);
    // The check mark and key have to be read before this call to know the old state; the tests
    // after it read the new one.
    ToggleFixedItem(true);
    if (gone)
        return;
    Document->mblnDocumentChanged = true;
    // Ticked now means the item was just put in, so it is looked up by the document's current key
    // and not by the one saved before the toggle.
    if (mnuEditInsertStartMenu->isChecked())
        if (const Node item = TreeView1->node(Document->mstrStartMenuNodeKey))
            item->ensureVisible();
}

// Same steps as for the start menu item; the argument to ToggleFixedItem chooses which of the two
// is meant.
void frmMain::mnuEditInsertHelpBreak_Click()
{
    const QString before = Document->mstrHelpBreakNodeKey;
    const bool gone = mnuEditInsertHelpBreak->isChecked() && !TreeView1->node(before);
    ToggleFixedItem(false);
    if (gone)
        return;
    Document->mblnDocumentChanged = true;
    if (mnuEditInsertHelpBreak->isChecked())
        if (const Node item = TreeView1->node(Document->mstrHelpBreakNodeKey))
            item->ensureVisible();
}

// ---- Moving -----------------------------------------------------------------

void frmMain::MoveItem(bool blnDown)
{
    const Node item = Valid(mtvSelectedCommentNode) ? mtvSelectedCommentNode : Document->mtvSelectedNode;
    if (!Valid(item) || item == Document->mtvRootNode)
        return;
    // The neighbour is a sibling, so an item does not leave its menu this way. With A, B, C,
    // moving B down targets C and moving it up targets A; moving C down finds no target and does
    // nothing.
    const Node target = blnDown ? item->next() : item->previous();
    if (!target)
        return;
    (void)RecreateNodeAt(target, item, blnDown ? 2 : 3); // a refused move beeps
}

void frmMain::mnuEditMoveUp_Click()
{
    MoveItem(false);
}

void frmMain::mnuEditMoveDown_Click()
{
    MoveItem(true);
}

void frmMain::mnuEditMoveTo_Click()
{
    const Node moved = Valid(mtvSelectedCommentNode) ? mtvSelectedCommentNode : Document->mtvSelectedNode;
    const Node root = Document->mtvRootNode;
    if (!Valid(moved) || !Valid(root))
        return;

    MoveToParameters parameters;
    parameters.mtvRootNode = root;
    parameters.strMovedCaption = moved->text();
    // The dialog is given the destination chosen last time, or the root's key when there is none
    // yet.
    const MoveToChoice choice = ChooseMoveDestination(
        this, parameters, mstrLastMoveDestination.isEmpty() ? root->key() : mstrLastMoveDestination);
    // Every way out after the dialog passes through here to give the tree the focus back.
    const auto done = [this] { TreeView1->setFocus(); };
    // A cancelled dialog answers with this word in place of a key. It is tested before the choice
    // is stored, so cancelling keeps the earlier destination.
    if (choice.mstrDestinationMenu.compare(QLatin1String("Cancel"), Qt::CaseInsensitive) == 0)
        return done();

    mstrLastMoveDestination = choice.mstrDestinationMenu;
    const Node destination = TreeView1->node(choice.mstrDestinationMenu);
    if (!Valid(destination))
        return done();
    // The item to select afterwards is picked before the move, because the moved item then has
    // other siblings. From A, B, C, moving B selects C and moving C selects B; an only child
    // leaves its old parent selected.
    Node after = moved->next();
    if (!after)
        after = moved->previous();
    if (!after)
        after = moved->parent();
    const auto selectAfter = [this, &after] {
        if (!Valid(after))
            return;
        TreeView1->setSelectedItem(after);
        TreeNodeClick(after);
        after->ensureVisible();
    };

    // A menu put into itself or into one of its own submenus would cut its branch off from the
    // root.
    if (destination == moved || IsDescendantNode(moved, destination)) {
        Inform(GetResourceString(3013));
        return done();
    }
    if (TagIs(moved, TagHelpBreak)) {
        Inform(GetResourceString(3007));
        selectAfter();
        return done();
    }

    TreeView1->beginUpdate();
    // With Ctrl down, a menu's contents are moved instead of the menu. An item without children
    // moves as a whole even then. Both branches fall through to endUpdate, which has to match
    // beginUpdate, so no early return belongs in between.
    if (choice.gblnCtrlDown && moved->children() > 0) {
        // The menu stays, empty; its items go last into the destination in their order.
        for (const Node& child : moved->childNodes())
            (void)TreeView1->move(child, destination, Relation::Child); // checked: not into itself
    } else {
        (void)TreeView1->move(moved, destination, Relation::Child); // checked above
    }
    TreeView1->endUpdate();
    Document->mblnDocumentChanged = true;
    selectAfter();
    done();
}

// ---- Deleting ---------------------------------------------------------------

void frmMain::DropCommandItem(const Node& item)
{
    // Releases one tree item's hold on its command in the catalogue and the list. The item must
    // still be in the tree, since its key is read throughout; callers remove it afterwards.
    const int r = NodeKeyRow(item->key());
    if (r < 0)
        return; // a command the catalogue does not hold is not counted
    // The count is of items, not of distinct commands, so each copy made by Repeat takes off one
    // of its own.
    --Document->mlngCommandsInMenu;
    // Keys whose items have already left the tree are dropped from the answer, so the row is not
    // handed to an item that is gone. If a menu holding two copies is deleted, dropping the first
    // passes the row to the second, and dropping the second finds nothing left and clears the
    // mark.
    QStringList left = Catalogue.RemoveCommandHolder(r, item->key());
    left.removeIf([this](const QString& key) { return !TreeView1->node(key); });
    // Looked up before any key changes. It is null when no row in the list carries this key, and
    // the catalogue is still updated then.
    const Item row = ListView1->item(item->key());
    if (!left.isEmpty()) {
        // Another item still holds the command: the row names that one now.
        if (Catalogue.GetCommandTreeNodeKey(r).compare(item->key(), Qt::CaseInsensitive) == 0)
            Catalogue.SetCommandTreeNodeKey(r, left.first());
        if (row)
            (void)row->setKey(left.first()); // the tree's keys are the rows' own
        return;
    }
    // The last holder is gone, so the command returns to its state outside the menu: the catalogue
    // first, then the icon and the three text columns of the row, if there is one.
    const QString icon = GetIconKey(Catalogue.GetCommandCode(r), false);
    Catalogue.SetCommandExistInMenu(r, false);
    Catalogue.SetCommandIconKey(r, icon);
    Catalogue.SetCommandTreeNodeKey(r, QString());
    if (row) {
        row->setSmallIcon(icon);
        const QColor inactive = platform::ui::colorFromValue(InactiveCommandColor);
        for (int i = 0; i <= 2; ++i)
            row->setSubItemForeColor(i, inactive);
    }
}

// Walks from the given item through its later siblings and everything below them, releasing each
// command. It removes no nodes and does not touch earlier siblings, so passing a menu's first
// child covers exactly that menu's contents.
void frmMain::UncheckNodes(const Node& first)
{
    if (!Valid(first))
        return;
    // The siblings taken at once: stepping to the next one costs a search
    // through them each time.
    const Node parent = first->parent();
    const std::vector<Node> run = parent ? parent->childNodes() : std::vector<Node>{first};
    // Children are handled before their parent's own test, and starting at the given item leaves
    // the siblings in front of it alone.
    for (auto node = std::find(run.begin(), run.end(), first); node != run.end(); ++node) {
        if ((*node)->children() > 0)
            UncheckNodes((*node)->child());
        if (TagIs(*node, TagCommand))
            DropCommandItem(*node);
    }
}

void frmMain::DeleteSelectedComment()
{
    const Node comment = mtvSelectedCommentNode;
    if (!Valid(comment))
        return;
    // Only a comment with lines inside asks first; a single line goes at once, and any answer but
    // Yes leaves everything as it was.
    if (comment->children() > 0
        && platform::ui::msgBox(GetResourceString(3012) + QStringLiteral(", ") + GetResourceString(3009),
                                platform::ui::Buttons::YesNo, platform::ui::MessageIcon::Information, 1, LinkedProgramTitle())
               != platform::ui::Answer::Yes)
        return;
    // The next selection is settled before the removal, while the comment still has siblings: the
    // following one, else the one before. With neither, the parent is taken, also beforehand.
    Node neighbour = comment->next();
    if (!neighbour)
        neighbour = comment->previous();
    if (!neighbour) {
        const Node parent = comment->parent();
        (void)TreeView1->remove(comment); // checked valid above
        if (Valid(parent))
            TreeNodeClick(parent);
        Document->mblnDocumentChanged = true;
        return;
    }
    (void)TreeView1->remove(comment); // checked valid above
    mtvSelectedCommentNode = neighbour;
    TreeView1->setSelectedItem(neighbour);
    TreeNodeClick(neighbour);
    Document->mblnDocumentChanged = true;
}

// Acts on the command list if that is in use, then on a selected comment, then on the selected
// tree item; the first that applies ends the call.
void frmMain::mnuEditDelete_Click()
{
    if (mblnCommandListActive) {
        const Item row = mliCurrentListItem;
        if (!row || !row->isValid())
            return;
        // toInt returns 0 for text that is not a number, and 0 could be read as a row, so the flag
        // is what tells command rows from header and comment rows.
        bool numeric = false;
        const int r = row->tag().toString().toInt(&numeric);
        if (numeric && Catalogue.GetCommandExistInMenu(r))
            AddOrRemoveSelectedCommands(false);
        return;
    }
    if (Valid(mtvSelectedCommentNode)) {
        DeleteSelectedComment();
        return;
    }
    const Node node = Document->mtvSelectedNode;
    if (!Valid(node))
        return;
    if (TagIs(node, TagStartMenu) || TagIs(node, TagHelpBreak)) {
        // Noted before the removal, because TagIs answers false for a node that is gone and the
        // wrong mark and key would then be cleared.
        const bool startMenu = TagIs(node, TagStartMenu);
        RemoveSelectedNode(true);
        (startMenu ? mnuEditInsertStartMenu : mnuEditInsertHelpBreak)->setChecked(false);
        (startMenu ? Document->mstrStartMenuNodeKey : Document->mstrHelpBreakNodeKey).clear();
    } else if (TagIs(node, TagRoot)) {
        TreeNodeClick(node);
        platform::ui::beep();
    } else if (TagIs(node, TagPopup) && node->children() > 0) {
        // Only a menu with something in it asks; an empty one falls to the last branch and goes
        // without a question.
        const QString question = node->text() + QStringLiteral("  ") + GetResourceString(3011) + QStringLiteral("\r\n")
                                 + GetResourceString(3009);
        if (platform::ui::msgBox(question, platform::ui::Buttons::YesNo, platform::ui::MessageIcon::Question, 1, LinkedProgramTitle())
            != platform::ui::Answer::Yes)
            return;
        // The catalogue lets go of every command inside; the menu then goes
        // with its whole subtree in one removal.
        UncheckNodes(node->child());
        UpdateCommandCountStatus();
        RemoveSelectedNode(true);
    } else if (TagIs(node, TagCommand)) {
        // The row shown for this item becomes the current one, and the
        // previous sibling is preferred then, as the toggle does.
        const Item row = ListView1->item(node->key());
        if (row)
            mliCurrentListItem = row;
        // Must come before the removal, as it reads the item's key. Whether a row was found is
        // decided earlier too, since dropping the item may give that row another key.
        DropCommandItem(node);
        RemoveSelectedNode(!row);
        UpdateCommandCountStatus();
    } else {
        RemoveSelectedNode(true);
    }
}

// ---- Rename, Definition, expansion -------------------------------------------

void frmMain::mnuEditRename_Click()
{
    // Renames whichever side is in use. In the list, the current row is made the selected one
    // before the editor opens, so the text edited belongs to the row the other commands act on.
    if (mblnCommandListActive) {
        ListView1->setFocus();
        if (mliCurrentListItem && mliCurrentListItem->isValid())
            ListView1->setSelectedItem(mliCurrentListItem);
        ListView1->startLabelEdit();
        return;
    }
    TreeView1->setFocus();
    TreeView1->startLabelEdit();
}

// Jumps between a command's two places: from the tree item to its row in the list, or from the row
// to its first item in the tree.
void frmMain::mnuEditDefinition_Click()
{
    if (CmmandListVisible != 1)
        return;
    if (!mblnCommandListActive) {
        const Node node = Document->mtvSelectedNode;
        if (!TagIs(node, TagCommand)) {
            platform::ui::beep();
            return;
        }
        // An "x" item names no row and never matches.
        const int r = NodeKeyRow(node->key());
        Item found;
        // Tags are compared as text, so row 12 matches the tag "12", while header rows with words
        // as tags just do not match.
        if (r >= 0)
            for (const Item& row : ListView1->items())
                if (row->tag().toString() == QString::number(r)) {
                    found = row;
                    break;
                }
        if (found) {
            if (mliCurrentListItem && mliCurrentListItem->isValid())
                mliCurrentListItem->setSelected(false);
            mliCurrentListItem = found;
            found->setSelected(true);
            found->ensureVisible();
            return;
        }
        // With no category selected, or the first one, a missing row is final and reported.
        // Otherwise all categories are shown and the search runs once more; ShowAllCategory must
        // leave the list in one of those two states, or the repeat would not end.
        const Item shown = ListView2->selectedItem();
        if (!shown || shown->index() == 1) {
            Inform(GetResourceString(3014) + QStringLiteral("\r\n\r\n") + node->text() + QString(8, QLatin1Char(' '))
                   + QStringLiteral("\r\n"));
            return;
        }
        ShowAllCategory();
        // The repeat has to start from the tree side again. ListView1 sets this flag when it gains
        // focus, and with it on the second run would search from row to item instead.
        mblnCommandListActive = false;
        mnuEditDefinition_Click();
        return;
    }

    const Item row = mliCurrentListItem;
    if (!row || !row->isValid())
        return;
    bool numeric = false;
    const int r = row->tag().toString().toInt(&numeric);
    if (!numeric)
        return;
    // The first item in the order the items came (not the order shown).
    for (const Node& node : TreeView1->nodes())
        if (TagIs(node, TagCommand) && NodeKeyRow(node->key()) == r) {
            TreeView1->setSelectedItem(node);
            // Up only while the click handler runs, and lowered before returning, so later clicks
            // are not taken for a jump from Definition.
            mblnDefinitionRunning = true;
            TreeNodeClick(node);
            mblnDefinitionRunning = false;
            return;
        }
    Inform(GetResourceString(3014) + QStringLiteral("\r\n\r\n") + row->subItem(1) + QString(8, QLatin1Char(' '))
           + QStringLiteral("\r\n"));
}

} // namespace drusk
