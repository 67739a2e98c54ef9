// Rearranging the tree of bars: Delete, Move Up and Down, the move engine
// shared with the preview's drag, Rename, and drag and drop in the tree,
// including files dropped from a file manager. Every command keeps tree,
// item table, preview and the bars' changed marks in step.
#include "velmot/frmMain.h"

#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/screen.h"
#include "velmot/mProgramSettings.h"

#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QMenu>
#include <QCursor>

#include <algorithm>
#include <utility>

namespace velmot {

using platform::ui::Button;
using platform::ui::ButtonStyle;
using platform::ui::Node;
using platform::ui::Relation;

namespace {
// A null node matches no tag, so callers may pass the result of a hit test or parent lookup
// unchecked. Case is ignored.
bool Is(const Node& node, const QString& tag)
{
    return node && node->tag().toString().compare(tag, Qt::CaseInsensitive) == 0;
}

// Lists the node itself first and then its descendants, depth first, in tree order. The node must
// not be null, since the recursion reads its children at once.
void CollectSubtree(const Node& node, std::vector<Node>& out)
{
    out.push_back(node);
    for (const Node& child : node->childNodes())
        CollectSubtree(child, out);
}
} // namespace

// Binds the Edit menu, the tree's label editing and drag events and the timer that opens bars
// during a drag. Move Up and Move Down share MoveItem, where false means up.
void frmMain::ConnectMoveEvents()
{
    connect(mnuEditDelete, &QAction::triggered, this, &frmMain::DeleteSelectedItem);
    connect(mnuEditMoveUp, &QAction::triggered, this, [this] { MoveItem(false); });
    connect(mnuEditMoveDown, &QAction::triggered, this, [this] { MoveItem(true); });
    connect(mnuEditRename, &QAction::triggered, this, &frmMain::mnuEditRename_Click);
    connect(mnuEditMoveTo, &QAction::triggered, this, &frmMain::mnuEditMoveTo_Click);
    connect(mnuEditCopy, &QAction::triggered, this, &frmMain::mnuEditCopy_Click);
    connect(mnuEditCut, &QAction::triggered, this, &frmMain::mnuEditCut_Click);
    connect(mnuEditPaste, &QAction::triggered, this, &frmMain::mnuEditPaste_Click);
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmMain::mnuEdit_Click);
    connect(TreeView1, &platform::ui::TreeView::beforeLabelEdit, this, &frmMain::TreeView1_BeforeLabelEdit);
    // However the edit ends, a title given whole to the editor shows short again.
    connect(TreeView1->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        // The remembered node is cleared as it is read, so a later edit of some other item finds
        // nothing to shorten. The node may have gone in the meantime, hence the validity test
        // before its record is looked up.
        const Node node = std::exchange(mtvWholeTitleEdit, Node());
        if (const ButtonItem* r = node && node->isValid() ? Bars.Record(node) : nullptr; r && !IsDataNotFound(r->Menu))
            node->setText(ShortCaption(r->Menu));
    });
    connect(TreeView1, &platform::ui::TreeView::mouseDown, this, &frmMain::TreeView1_MouseDown);
    connect(TreeView1, &platform::ui::TreeView::mouseUp, this, &frmMain::TreeView1_MouseUp);
    connect(TreeView1, &platform::ui::TreeView::oleStartDrag, this, &frmMain::TreeView1_OLEStartDrag);
    connect(TreeView1, &platform::ui::TreeView::oleDragOver, this, &frmMain::TreeView1_OLEDragOver);
    connect(TreeView1, &platform::ui::TreeView::oleDragDrop, this, &frmMain::TreeView1_OLEDragDrop);
    connect(Timer1, &platform::ui::Timer::timer, this, &frmMain::Timer1_Timer);
    TreeView1->setOleDragEnabled(true);
    TreeView1->setOleDropEnabled(true);
}

// ---- Delete ------------------------------------------------------------------------------

void frmMain::DeleteSelectedItem()
{
    const Node item = mtvSelectedNode;
    // The root and a node without a parent cannot be deleted, because the steps below need the bar
    // that holds the item.
    if (!item || !item->isValid() || item == mtvRootNode || !item->parent())
        return;
    // The bar and the neighbours are read before the removal, while the item still has its place
    // in the tree. The next item is preferred for the new selection, then the previous one.
    const Node bar = item->parent();
    Node selectAfter = item->next();
    if (!selectAfter)
        selectAfter = item->previous();
    // No neighbour on either side means the item is the last one, so the bar will be empty after
    // the removal.
    const bool emptied = !selectAfter;
    const bool wasSubBar = Is(item, TagSubBar);

    // Every record of the subtree loses its key, so that the search, the
    // duplicate question and the used marks never meet a deleted item.
    std::vector<Node> subtree;
    // Deleting a sub-bar also takes everything loaded below it, so the whole subtree is gathered
    // while it can still be walked.
    CollectSubtree(item, subtree);
    for (const Node& node : subtree)
        if (ButtonItem* r = Bars.Record(node))
            r->Key.clear();

    // The preview finds its button by the item's key, which is why this comes before the node is
    // removed. An item of a bar that is not on show has no button here.
    if (const Button button = tlbPreview->button(item->key())) {
        tlbPreview->remove(button);
        UpdatePreviewBarWidth();
    }
    TreeView1->remove(item);
    if (wasSubBar)
        UpdateBarListButton();
    // The bar gets a filler item, and the selection is then read back from mtvSelectedNode. If
    // that gives no usable node, the bar itself is selected.
    if (emptied) {
        SeedEmptyBar(bar);
        selectAfter = mtvSelectedNode;
    }
    if (!selectAfter || !selectAfter->isValid())
        selectAfter = bar;
    // Showing the root moves on to its first item, so the tree's selection is taken from
    // mtvSelectedNode afterwards and not from selectAfter.
    TreeView1_NodeClick(selectAfter);
    TreeView1->setSelectedItem(mtvSelectedNode);
    mtvSelectedNode->ensureVisible();
    SetDocumentChanged(true);
    if (ButtonItem* r = Bars.Record(bar))
        r->Changed = -1;
}

// ---- Move Up and Down ------------------------------------------------------------------

void frmMain::MoveItem(bool blnDown)
{
    const Node item = mtvSelectedNode;
    if (!item || !item->isValid())
        return;
    if (item == mtvRootNode || Is(item, TagRoot)) {
        platform::ui::beep();
        return;
    }
    // A bar whose record still has ExpandedOnce at 0 runs through the expand handler before it
    // moves, and is then closed again. RecreateNodeAt sets the mark back to 0, so each further
    // move repeats this.
    if (item->children() > 0)
        if (const ButtonItem* r = Bars.Record(item); r && r->ExpandedOnce == 0) {
            item->setExpanded(true);
            TreeView1_Expand(item);
            item->setExpanded(false);
        }
    // The neighbour comes from the same bar, so these commands never carry an item into another
    // bar. The first item cannot go up, nor the last one down. In A, B, C, moving B down places it
    // after C and gives A, C, B.
    const Node relative = blnDown ? item->next() : item->previous();
    if (!relative)
        return;
    RecreateNodeAt(relative, item, blnDown ? Place::After : Place::Before);
    item->ensureVisible();
    TreeView1->setSelectedItem(item);
    ScrollPreviewToItem(item->key());
}

// ---- The move engine -------------------------------------------------------------------

void frmMain::RecreateNodeAt(const Node& relative, const Node& node, Place place)
{
    // Refuses a move next to itself, a move of the root and a move below itself, which would cut
    // the subtree off from the tree. Nothing has been changed yet at this point.
    if (!relative || !node || !relative->isValid() || !node->isValid() || relative == node
        || IsMoveIntoOwnSubmenu(node, relative) || node == mtvRootNode)
        return;
    TreeView1->beginUpdate();
    // The old bar has to be marked before the move, because afterwards node->parent() is the new
    // bar.
    if (ButtonItem* from = Bars.Record(node->parent()))
        from->Changed = -1;
    const QString key = node->key();
    // An item directly before its target would stay where it is if placed before it, so it goes
    // after it instead. In A, B, C, dropping A on B gives B, A, C, while dropping C on A gives C,
    // A, B.
    if (node->next() == relative)
        place = Place::After;

    // The preview keeps one button per item of its bar, in the tree's order.
    if (const Button old = tlbPreview->button(key)) {
        // Style and picture are copied out first, as the old button is removed before the new one
        // is made.
        const ButtonStyle style = old->style();
        const platform::ui::ImageRef image = old->image();
        tlbPreview->remove(old);
        // The target has a button only if it lies in the bar on show. Otherwise the item has left
        // that bar and its button is simply not made again. The index is read after the removal,
        // so it already counts without the old button: moving A behind C in A, B, C finds C at 2
        // and inserts at 3.
        if (const Button anchor = tlbPreview->button(relative->key())) {
            const int at = anchor->index() + (place == Place::After ? 1 : 0);
            const Button made = tlbPreview->add(at, key, QString(), style, image);
            if (made && style == ButtonStyle::DropDown)
                made->addMenuEntry({key, GetResourceString(2008), {}, true, true});
            // The preview's drag goes on with the new button.
            if (made && mblnPreviewDragStep)
                mbtnPreviewDragged = made;
        }
        UpdatePreviewBarWidth();
        if (mblnPreviewDragStep && mbtnPreviewDragged && mbtnPreviewDragged->isValid())
            MarkPreviewButton(key);
    }

    // The tree's move keeps key, tag, pictures, colours, bold, check state
    // and the children in their order.
    const Node left = node->parent();
    // The former parent was saved just above, since the check for an emptied bar needs it once the
    // node has moved.
    TreeView1->move(node, relative, place == Place::After ? Relation::Next : Relation::Previous);
    node->setExpanded(false);
    // A bar left without items gets its separator as Delete gives it: a bar
    // without items is not written, and its file would keep the moved item.
    if (left && left->isValid() && left->children() == 0) {
        SeedEmptyBar(left);
        if (ButtonItem* r = Bars.Record(left))
            r->Changed = -1;
    }
    // Set after the emptied bar was seeded, because seeding can change the selection, as Delete
    // relies on. The moved item has to end up selected.
    mtvSelectedNode = node;
    mtvCurrentBar = node->parent();
    if (ButtonItem* r = Bars.Record(node))
        r->ExpandedOnce = 0;
    SetDocumentChanged(true);
    // Called after the move, so it concerns the bar the node has arrived in. The bar it left was
    // marked at the start.
    Bars.MarkBarChanged(node);
    TreeView1->endUpdate();
    PlaceTree();
}

// True if target lies at any depth below node. The node itself does not count, so callers compare
// the two separately.
bool frmMain::IsMoveIntoOwnSubmenu(const Node& node, const Node& target)
{
    if (!node || !target)
        return false;
    for (const Node& child : node->childNodes())
        if (child == target || IsMoveIntoOwnSubmenu(child, target))
            return true;
    return false;
}

// ---- Files dropped from other programs ----------------------------------------------

void frmMain::AddDroppedFiles(const QMimeData* data, int lngShift)
{
    const bool ctrl = (lngShift & platform::ui::CtrlMask) != 0;
    for (const QString& path : platform::ui::droppedFiles(data)) {
        // The flag is true for drops on the tree, while the pane's command field passes false to
        // the same two functions. No position is passed, so the caller sets mtvSelectedNode first.
        if (!IsNotFolder(path))
            AddFolderItem(path, true);
        else
            AddFileItem(path, true, ctrl);
    }
}

// ---- Rename ------------------------------------------------------------------------------

void frmMain::mnuEditRename_Click()
{
    // With the tree hidden there is no label to edit, so the tooltip field takes over. Its change
    // handler stores the title and updates the node's caption.
    if (ButtonBarTreeVisible != 0) {
        TreeView1->setSelectedItem(mtvSelectedNode);
        TreeView1->startLabelEdit();
    } else {
        txtToolTip->setFocus();
    }
}

// Refuses the edit for the root, separators and line breaks. For other items with a stored title
// the editor may get the whole title in place of the short caption, and the node is then
// remembered for the closeEditor handler.
void frmMain::TreeView1_BeforeLabelEdit(bool& cancel)
{
    const Node node = TreeView1->selectedItem();
    if (!node || Is(node, TagRoot) || Is(node, TagSeparator) || Is(node, TagLineBreak)) {
        cancel = true;
        platform::ui::beep();
        return;
    }
    const ButtonItem* r = Bars.Record(node);
    if (r && !IsDataNotFound(r->Menu) && GiveWholeCaptionToEditor(node, r->Menu, Title(), cancel))
        mtvWholeTitleEdit = node;
}

// ---- Drag and drop in the tree -----------------------------------------------------

void frmMain::TreeView1_MouseDown(int /*button*/, int /*shift*/, double x, double y)
{
    // Null over empty space. OLEStartDrag, OLEDragOver and OLEDragDrop take a set source as the
    // sign of a drag from the tree itself, so it has to be cleared when the press or the drop
    // ends.
    mtvDragSource = TreeView1->hitTest(x, y);
    if (mtvDragSource && OneClickToRenameItem == 1)
        TreeView1->setSelectedItem(mtvDragSource);
}

void frmMain::TreeView1_MouseUp(int button, int /*shift*/, double /*x*/, double /*y*/)
{
    TreeView1->setDropHighlight({});
    mtvDragSource.reset();
    mtvDropTarget.reset();
    if (button == 2) // the right button
        mnuEdit->popup(QCursor::pos());
}

void frmMain::TreeView1_OLEStartDrag(QMimeData* data, int& allowedEffects)
{
    // A drag of the tree's own item is allowed without looking at its data. Anything else must
    // carry files.
    if (mtvDragSource)
        allowedEffects = platform::ui::DropEffectMove;
    else
        allowedEffects = platform::ui::hasFiles(data) ? platform::ui::DropEffectMove : platform::ui::DropEffectNone;
}

void frmMain::TreeView1_OLEDragOver(const QMimeData* data, int& effect, int /*button*/, int /*shift*/, double x,
                                    double y, int state)
{
    if (state == platform::ui::DragLeave)
        return;
    // Near an edge the tree scrolls, one line per report.
    const double zone = double(std::clamp(IconsSize, 16, 256)) * TwipsPerPixelY / 1.5;
    // Positions are in twips, so the pixel height is converted. With IconsSize 24 the edge zone is
    // 24 / 1.5 = 16 pixels high, and the clamp keeps it between about 11 and 171 pixels.
    const double height = double(TreeView1->viewport()->height()) * TwipsPerPixelY;
    if (y > 0 && y < zone)
        TreeView1->scrollLines(-1);
    else if (y > height - zone && y < height)
        TreeView1->scrollLines(1);

    // Neither an item of the tree nor files: the drop is refused, and the timer is stopped so that
    // no bar opens under such a drag.
    if (!mtvDragSource && !platform::ui::hasFiles(data)) {
        effect = platform::ui::DropEffectNone;
        Timer1->setEnabled(false);
        return;
    }
    // Tested after the scrolling above, so the target is the row that is under the pointer now.
    mtvDropTarget = TreeView1->hitTest(x, y);
    if (!mtvDropTarget) {
        effect = platform::ui::DropEffectNone;
        Timer1->setEnabled(false);
        return;
    }
    TreeView1->setDropHighlight(mtvDropTarget);
    // Started only when idle. Drag reports keep coming, and restarting the timer with each one
    // would put off the opening for as long as the pointer moves.
    if (Is(mtvDropTarget, TagSubBar) && !Timer1->enabled())
        Timer1->setEnabled(true);
}

void frmMain::Timer1_Timer()
{
    // Switched off first, so one start opens at most one bar. The target is whatever the drag last
    // reported, and it may have been removed or opened since.
    Timer1->setEnabled(false);
    if (mtvDropTarget && mtvDropTarget->isValid() && !mtvDropTarget->expanded()) {
        mtvDropTarget->setExpanded(true);
        TreeView1_Expand(mtvDropTarget);
    }
}

void frmMain::TreeView1_OLEDragDrop(const QMimeData* data, int& effect, int /*button*/, int shift, double x, double y)
{
    // A file manager that sees Move would delete its files.
    effect = platform::ui::DropEffectNone;
    const bool files = platform::ui::hasFiles(data);
    // If the pointer is over no row at the drop, the last row reported by the drag counts as the
    // target.
    Node target = TreeView1->hitTest(x, y);
    if (!target)
        target = mtvDropTarget;
    const Node dragged = mtvDragSource;

    if (target && target->isValid() && (files || (dragged && dragged->isValid()))) {
        // RecreateNodeAt would refuse this move as well, but testing here also keeps the preview's
        // key from being reset for nothing.
        if (files || !IsMoveIntoOwnSubmenu(dragged, target)) {
            // A drop on the root means a drop before its first item. An empty root has no child,
            // and then nothing is dropped.
            if (target == mtvRootNode)
                target = mtvRootNode->child();
            if (target) {
                const bool otherBar = !files && target->parent() != dragged->parent();
                // With this value the comparison in TreeView1_NodeClick fails, so the click at the
                // end builds the preview anew. A move within one bar does not need that, as
                // RecreateNodeAt has already moved the button.
                if (files || otherBar)
                    mstrPreviewBarKey = DataNotFoundString;
                if (files) {
                    mtvSelectedNode = target;
                    AddDroppedFiles(data, shift);
                } else if (target != dragged) {
                    RecreateNodeAt(target, dragged, Place::Before);
                }
            }
        }
    }
    // Everything from here on also runs after a refused drop, so no drag state survives into the
    // next drag.
    Timer1->setEnabled(false);
    mtvDragSource.reset();
    mtvDropTarget.reset();
    if (mtvSelectedNode && mtvSelectedNode->isValid()) {
        TreeView1->setSelectedItem(mtvSelectedNode);
        TreeView1_NodeClick(mtvSelectedNode);
    }
    TreeView1->setDropHighlight({});
}

} // namespace velmot
