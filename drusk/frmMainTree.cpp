// The menu tree's events: the node click that decides the selection, the
// current menu and where new commands go; the label edit of a caption and
// what it does to the catalogue and the command list; the root kept open.
#include "drusk/frmMain.h"

#include "common/ctlIcons.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mShortCaption.h"
#include "drusk/cIncFile.h"
#include "drusk/mMnemonics.h"
#include "drusk/mProgramSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <vector>

namespace drusk {

using platform::ui::Item;
using platform::ui::Node;

namespace {

bool TagIs(const Node& node, const QString& tag)
{
    return node && node->isValid() && node->tag().toString().compare(tag, Qt::CaseInsensitive) == 0;
}

bool IsComment(const Node& node)
{
    return TagIs(node, TagCommentBlock) || TagIs(node, TagCommentLine);
}

} // namespace

void frmMain::CountCommandItems(const Node& first)
{
    // The nodes still to visit, without recursion: menus nest as deep as
    // the file says. Siblings are taken at once: stepping to the next one
    // costs a search through them.
    if (!first || !first->isValid())
        return;
    const Node parent = first->parent();
    std::vector<Node> pending = parent ? parent->childNodes() : std::vector<Node>{first};
    pending.erase(pending.begin(), std::find(pending.begin(), pending.end(), first));
    std::reverse(pending.begin(), pending.end());
    while (!pending.empty()) {
        const Node node = pending.back();
        pending.pop_back();
        if (TagIs(node, TagCommand))
            ++mlngSubtreeCommandCount;
        if (node->children() > 0) {
            const std::vector<Node> children = node->childNodes();
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
    }
}

void frmMain::TreeNodeClick(const Node& node)
{
    if (!node || !node->isValid())
        return;
    mblnCommandListActive = false;
    Document->RestoreNodeColours();
    Document->RestoreFolderIcons();
    if (IsComment(node)) {
        // The anchor for new items stays the last item that is no comment.
        mtvSelectedCommentNode = node;
        return;
    }
    mtvSelectedCommentNode = Node();

    platform::ui::StatusPanel* panel = StatusBar1->panel(2);
    const Node parent = node->parent();
    Node openFolder;
    bool highlight = true;
    if (TagIs(node, TagPopup)) {
        Document->mtvSelectedNode = node;
        Document->mtvCurrentMenuNode = node;
        mlngInsertRelation = 4;
        mlngSubtreeCommandCount = 0;
        if (node->children() > 0)
            CountCommandItems(node->child());
        panel->setText(InsertText(InsertNumber(GetResourceString(3024), mlngSubtreeCommandCount), node->text()));
    } else if (TagIs(node, TagCommand) || TagIs(node, TagSeparator)) {
        Document->mtvSelectedNode = node;
        if (parent)
            Document->mtvCurrentMenuNode = parent;
        mlngInsertRelation = 2;
        openFolder = parent;
        if (TagIs(node, TagCommand))
            panel->setText(StatusCurrentMenuText());
    } else if (TagIs(node, TagRoot)) {
        Document->mtvSelectedNode = Document->mtvRootNode;
        Document->mtvCurrentMenuNode = node;
        mlngInsertRelation = 4;
        openFolder = node;
        panel->setText(StatusCurrentMenuText());
    } else {
        // STARTMENU and HELP_BREAK: the current menu stays, shown plain.
        Document->mtvSelectedNode = node;
        mlngInsertRelation = 2;
        openFolder = parent;
        highlight = false;
        panel->setText(QStringLiteral("  ") + (parent ? parent->text() : QString()));
    }
    if (openFolder && openFolder->isValid())
        openFolder->setImage(FolderOpenedIconKey);

    if (highlight) {
        const QColor fore = platform::ui::colorFromValue(CurrentMenuForecolor);
        const QColor back = platform::ui::colorFromValue(CurrentMenuBackcolor);
        for (const Node& lit : {Document->mtvSelectedNode, Document->mtvCurrentMenuNode}) {
            if (lit && lit->isValid()) {
                lit->setForeColor(fore);
                lit->setBackColor(back);
            }
        }
        if (Document->mtvCurrentMenuNode && Document->mtvCurrentMenuNode->isValid())
            Document->mtvCurrentMenuNode->setBold(true);
        if (ctlIcons1->ImageList)
            panel->setPicture(ctlIcons1->ImageList->picture(FolderOpenedIconKey));
    }

    // Shift finds the command's row in the list, when the list shows it;
    // Alt shows the command's definition.
    const int shift = platform::ui::currentShiftState();
    if (TagIs(node, TagCommand) && (shift & platform::ui::ShiftMask)) {
        if (const Item row = ListView1->item(node->key())) {
            mliCurrentListItem = row;
            row->setSelected(true);
            row->ensureVisible();
        }
    } else if (TagIs(node, TagCommand) && (shift & platform::ui::AltMask) && !mblnDefinitionRunning) {
        RunEditCommand(QStringLiteral("mnuEditDefinition"));
    }
}

void frmMain::TreeView1_BeforeLabelEdit(bool& cancel)
{
    const bool comment = mtvSelectedCommentNode && mtvSelectedCommentNode->isValid();
    // The editor would cut a longer text, and the rename keep the cut one.
    const Node& edited = comment ? mtvSelectedCommentNode : Document->mtvSelectedNode;
    if (edited && edited->isValid() && TooLongToEditInPlace(edited->text(), LinkedProgramTitle())) {
        cancel = true;
        return;
    }
    // A comment's text may always be edited.
    if (comment)
        return;
    const Node& node = Document->mtvSelectedNode;
    if (TagIs(node, TagRoot) || TagIs(node, TagStartMenu) || TagIs(node, TagHelpBreak) || TagIs(node, TagSeparator)) {
        cancel = true;
        platform::ui::beep();
    }
}

void frmMain::TreeView1_AfterLabelEdit(bool& cancel, QString& newText)
{
    if (cancel)
        return;
    Document->mblnDocumentChanged = true;
    if (mtvSelectedCommentNode && mtvSelectedCommentNode->isValid())
        return;
    const Node node = Document->mtvSelectedNode;
    if (!node || !node->isValid())
        return;
    if (const Item row = ListView1->item(node->key()))
        row->setText(newText);
    if (TagIs(node, TagCommand)) {
        const int row = NodeKeyRow(node->key());
        if (row >= 0)
            Catalogue.SetCommandMenuDescription(row, newText);
    }
    node->setText(newText);
    CheckRenamedItemMnemonic(*TreeView1, node);
}

void frmMain::TreeView1_Collapse(const Node& node)
{
    // The root is never shown collapsed.
    if (node && node->isValid() && node == Document->mtvRootNode)
        node->setExpanded(true);
}

} // namespace drusk
