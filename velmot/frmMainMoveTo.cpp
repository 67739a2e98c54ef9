// Move To: the selected button into the main bar or a loaded sub-bar, chosen
// in the suite's move-to dialog, as the first item of that bar.
#include "velmot/frmMain.h"

#include "common/globals.h"
#include "drusk/shared/frmMoveTo.h"
#include "platform/ui/controls.h"
#include "platform/ui/responder.h"

#include <QPushButton>

namespace velmot {

using platform::ui::Button;
using platform::ui::Node;
using platform::ui::Relation;

namespace {
bool IsTagged(const Node& node, const QString& tag)
{
    return node && node->tag().toString().compare(tag, Qt::CaseInsensitive) == 0;
}
} // namespace

bool frmMain::IsMoveDestination(const Node& node) const
{
    return node && node->isValid() && (node == mtvRootNode || IsTagged(node, TagSubBar));
}

QString frmMain::ChooseMoveToDestination(const QString& strCaption)
{
    drusk::MoveToParameters parameters;
    parameters.mtvRootNode = mtvRootNode;
    parameters.strMovedCaption = strCaption;
    parameters.strCancelValue = DataNotFoundString;
    // The main bar and every sub-bar read so far; the dialog's own look
    // (the user's font, borders, flat look, the tree's pictures) is Velmot's.
    parameters.strMenuTag = TagSubBar;
    parameters.blnPreselectRoot = true;
    parameters.NodeClick = [](drusk::frmMoveTo& frm, const Node& node) {
        frm.cmdOK->setEnabled(true);
        frm.mtvChosenNode = node;
    };
    // A remembered bar that is gone (deleted, or another bar file opened)
    // preselects the main bar, as when nothing is remembered.
    const Node remembered = TreeView1->node(mstrLastMoveDestination);
    const QString preselect = IsMoveDestination(remembered) ? mstrLastMoveDestination : mtvRootNode->key();
    drusk::frmMoveTo frm(parameters, this);
    frm.CopyfrmMainTree(preselect);
    platform::ui::showModal(&frm);
    return frm.mstrDestinationMenu;
}

void frmMain::mnuEditMoveTo_Click()
{
    const Node item = mtvSelectedNode;
    if (!item || !item->isValid() || !mtvRootNode || item == mtvRootNode || !item->parent())
        return;
    // 1. Sub-bars move only by Move Up, Move Down and dragging.
    if (IsTagged(item, TagSubBar)) {
        platform::ui::beep();
        return;
    }
    // 2. to 4.
    SetMePos(-2);
    const QString dest = ChooseMoveToDestination(item->text());
    SetMePos(-1);
    // 5. OK only ever gives a bar of the chooser; anything else reads as cancelled.
    const Node target = dest == DataNotFoundString ? Node() : TreeView1->node(dest);
    if (!IsMoveDestination(target) || !item->isValid()) {
        FocusTreeOrPreview();
        return;
    }
    // 6. and 7.
    mstrLastMoveDestination = dest;
    const Node bar = item->parent();
    SetDocumentChanged(true);
    if (ButtonItem* r = Bars.Record(target))
        r->Changed = -1;
    if (ButtonItem* r = Bars.Record(bar))
        r->Changed = -1;
    // 8.
    Node selectAfter = item->next();
    if (!selectAfter)
        selectAfter = item->previous();
    // 9. The first item of the target bar, also when it is the item's own.
    TreeView1->beginUpdate();
    if (const Node first = target->child(); first != item)
        (void)(first ? TreeView1->move(item, first, Relation::Previous)
                     : TreeView1->move(item, target, Relation::Child));
    // 10.
    if (target->key().compare(mstrPreviewBarKey, Qt::CaseInsensitive) == 0) {
        BuildPreviewBar(target);
    } else if (const Button button = tlbPreview->button(item->key())) {
        tlbPreview->remove(button);
        UpdatePreviewBarWidth();
    }
    // A bar left without items gets its separator as Delete gives it: a bar
    // without items is not written, and its file would keep the moved item.
    if (bar->isValid() && bar->children() == 0) {
        SeedEmptyBar(bar);
        selectAfter = mtvSelectedNode;
    }
    TreeView1->endUpdate();
    // 11.
    PlaceTree();
    if (!selectAfter || !selectAfter->isValid())
        selectAfter = bar;
    TreeView1_NodeClick(selectAfter);
    TreeView1->setSelectedItem(selectAfter);
    selectAfter->ensureVisible();
    // 12.
    FocusTreeOrPreview();
}

} // namespace velmot
