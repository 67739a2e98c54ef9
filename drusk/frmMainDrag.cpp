// The tree's keys and mouse, and drag and drop: items moved inside the tree,
// commands dragged from the command list onto it, files dropped on the tree
// or the lists; with scrolling at the tree's edges and the hovered menu
// opened by Timer1.
#include "drusk/frmMain.h"

#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "common/ProgramServices.h"
#include "drusk/mProgramSettings.h"
#include "platform/core/paths.h"
#include "platform/ui/controls.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

#include <QEvent>
#include <QMenu>

#include <utility>
#include <vector>

namespace drusk {

using platform::ui::Item;
using platform::ui::Node;
using namespace platform::ui::keys;

namespace {


bool TagIs(const Node& node, const QString& tag)
{
    return node && node->isValid() && node->tag().toString().compare(tag, Qt::CaseInsensitive) == 0;
}

bool Valid(const Node& node)
{
    return node && node->isValid();
}

// Runs a handler when the watched control gets the focus.
class FocusWatcher : public QObject {
public:
    FocusWatcher(QObject* parent, std::function<void()> onFocus) : QObject(parent), m_onFocus(std::move(onFocus)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_onFocus();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onFocus;
};

} // namespace

void frmMain::ConnectListAndTreeEvents()
{
    using platform::ui::ItemView;
    connect(ListView1, &ItemView::keyDown, this, &frmMain::ListView1_KeyDown);
    connect(ListView1, &ItemView::keyUp, this, &frmMain::ListView1_KeyUp);
    connect(ListView1, &ItemView::mouseDown, this, &frmMain::ListView1_MouseDown);
    connect(ListView1, &ItemView::mouseUp, this, &frmMain::ListView1_MouseUp);
    connect(ListView1, &ItemView::dblClick, this, &frmMain::ListView1_DblClick);
    connect(ListView1, &ItemView::beforeLabelEdit, this, &frmMain::ListView1_BeforeLabelEdit);
    connect(ListView1, &ItemView::afterLabelEdit, this, &frmMain::ListView1_AfterLabelEdit);
    connect(ListView1, &ItemView::oleDragOver, this, &frmMain::ListView_OLEDragOver);
    connect(ListView1, &ItemView::oleDragDrop, this, &frmMain::ListView_OLEDragDrop);
    connect(ListView2, &ItemView::keyDown, this, &frmMain::ListView2_KeyDown);
    connect(ListView2, &ItemView::oleDragOver, this, &frmMain::ListView_OLEDragOver);
    connect(ListView2, &ItemView::oleDragDrop, this, &frmMain::ListView_OLEDragDrop);
    connect(TreeView1, &ItemView::keyDown, this, &frmMain::TreeView1_KeyDown);
    connect(TreeView1, &ItemView::keyUp, this, &frmMain::TreeView1_KeyUp);
    connect(TreeView1, &ItemView::mouseDown, this, &frmMain::TreeView1_MouseDown);
    connect(TreeView1, &ItemView::mouseUp, this, &frmMain::TreeView1_MouseUp);
    connect(TreeView1, &ItemView::dblClick, this, &frmMain::TreeView1_DblClick);
    connect(TreeView1, &ItemView::oleStartDrag, this, &frmMain::TreeView1_OLEStartDrag);
    connect(TreeView1, &ItemView::oleDragOver, this, &frmMain::TreeView1_OLEDragOver);
    connect(TreeView1, &ItemView::oleDragDrop, this, &frmMain::TreeView1_OLEDragDrop);
    connect(Timer1, &platform::ui::Timer::timer, this, &frmMain::Timer1_Timer);
    ListView1->installEventFilter(new FocusWatcher(ListView1, [this] { ListView1_GotFocus(); }));
    TreeView1->installEventFilter(new FocusWatcher(TreeView1, [this] { mblnCommandListActive = false; }));

    // Rows leave the command list by its own drag; the tree moves its items;
    // all three take files.
    ListView1->setOleDragEnabled(true);
    TreeView1->setOleDragEnabled(true);
    for (platform::ui::ItemView* view : {static_cast<platform::ui::ItemView*>(ListView1),
                                         static_cast<platform::ui::ItemView*>(ListView2),
                                         static_cast<platform::ui::ItemView*>(TreeView1)})
        view->setOleDropEnabled(true);
}

// ---- Tree helpers -----------------------------------------------------------

bool frmMain::IsDescendantNode(const Node& a, const Node& b) const
{
    if (!Valid(a) || !Valid(b))
        return false;
    for (const Node& child : a->childNodes())
        if (child == b || IsDescendantNode(child, b))
            return true;
    return false;
}

void frmMain::MoveChildNodes(const Node& a, const Node& b)
{
    if (!Valid(a) || !Valid(b) || a == b || IsDescendantNode(a, b))
        return;
    // The last child first, each in front of the ones moved before it.
    while (a->children() > 0) {
        const Node last = a->child()->lastSibling();
        const bool moved = b->children() > 0 ? TreeView1->move(last, b->child(), platform::ui::Relation::Previous)
                                             : TreeView1->move(last, b, platform::ui::Relation::Child);
        if (!moved)
            return;
    }
}

bool frmMain::RecreateNodeAt(const Node& target, const Node& item, int relation)
{
    if (!Valid(target) || !Valid(item)) {
        platform::ui::beep();
        return false;
    }
    // Before its own next sibling means after it.
    if (item->next() == target)
        relation = 2;
    // One move keeps the key, so the list rows, the catalogue and the fixed
    // items' keys stay valid; a refused move changes nothing.
    if (!TreeView1->move(item, target, static_cast<platform::ui::Relation>(relation))) {
        platform::ui::beep();
        return false;
    }
    if (Valid(mtvSelectedCommentNode)) {
        mtvSelectedCommentNode = item;
    } else {
        Document->mtvSelectedNode = item;
        Document->mtvCurrentMenuNode = item->parent();
    }
    TreeView1->setSelectedItem(item);
    item->setExpanded(false);
    TreeNodeClick(item);
    Document->mblnDocumentChanged = true;
    return true;
}

void frmMain::AddOrRemoveSelectedCommands(bool blnAdd)
{
    // The mark set against the wish makes the toggle go the asked way.
    const auto toggle = [this, blnAdd](const Item& row, bool blnSelectNewItem) {
        bool numeric = false;
        const int r = row->tag().toString().toInt(&numeric);
        if (!numeric)
            return;
        Catalogue.SetCommandExistInMenu(r, !blnAdd);
        ToggleCommandInMenu(blnSelectNewItem);
    };
    if (HasMultipleSelection()) {
        const int rows = ListView1->count();
        // The selected rows are taken before any changes and deselected
        // together: one by one, Qt went over the whole selection for each
        // (a thousand rows cost twenty times a hundred), and a sorted list
        // moves a row whose caption changes past the ones still to come.
        std::vector<std::pair<int, Item>> chosen;
        for (int i = 1; i <= rows; ++i)
            if (const Item row = ListView1->item(i); row && row->selected())
                chosen.emplace_back(i, row);
        ListView1->clearSelection();
        ProgressStart(GetResourceString(blnAdd ? 3028 : 3029), rows);
        int passed = 0;
        const auto passRowsTo = [this, &passed](int index) {
            for (; passed < index; ++passed)
                ProgressIncrease();
        };
        for (const auto& [index, row] : chosen) {
            passRowsTo(index);
            if (!row->isValid())
                continue;
            mliCurrentListItem = row;
            toggle(row, false);
        }
        passRowsTo(rows);
        ProgressFinish();
    } else if (mliCurrentListItem && mliCurrentListItem->isValid()) {
        toggle(mliCurrentListItem, true);
    }
}

// ---- Tree keys, mouse and focus -----------------------------------------------

void frmMain::TreeView1_KeyDown(int& keyCode, int shift)
{
    UnloadOnEscape(this, keyCode);
    const bool ctrl = (shift & platform::ui::CtrlMask) != 0;
    if (keyCode == kKeyF2) {
        mblnCommandListActive = false;
        RunEditCommand(QStringLiteral("mnuEditRename"));
    } else if (ctrl && (keyCode == kKeyC || keyCode == kKeyInsert)) {
        // The key-up copies; the control's own copy would fill the clipboard first.
        keyCode = 0;
    } else if (ctrl && keyCode == kKeyUp) {
        keyCode = 0;
        RunEditCommand(QStringLiteral("mnuEditMoveUp"));
    } else if (ctrl && keyCode == kKeyDown) {
        keyCode = 0;
        RunEditCommand(QStringLiteral("mnuEditMoveDown"));
    } else if (ctrl && keyCode == kKeyRight) {
        keyCode = 0;
        RunEditCommand(QStringLiteral("mnuEditMoveTo"));
    }
}

void frmMain::TreeView1_KeyUp(int& keyCode, int shift)
{
    const bool ctrl = (shift & platform::ui::CtrlMask) != 0;
    const auto select = [this](int lngMode) {
        SelectCommandsByState(lngMode);
        if (ListView1->isVisible())
            ListView1->setFocus();
    };
    if (keyCode == kKeyApps) {
        if (QMenu* edit = findChild<QMenu*>(QStringLiteral("mnuEdit")))
            (void)platform::ui::popupMenu(edit);
    } else if (ctrl && keyCode == kKeyA) {
        select(3);
    } else if (ctrl && keyCode == kKeyF7) {
        select(4);
    } else if (ctrl && keyCode == kKeyF8) {
        select(5);
    } else if (ctrl && (keyCode == kKeyC || keyCode == kKeyInsert)) {
        const Node node = Document->mtvSelectedNode;
        const int r = TagIs(node, TagCommand) ? NodeKeyRow(node->key()) : -1;
        if (r < 0)
            return; // a command the catalogue does not hold leaves the clipboard as it was
        const QString lineEnd = QStringLiteral("\r\n");
        platform::ui::clearClipboard();
        platform::ui::setClipboardText(Catalogue.GetCommandMenuDescription(r) + lineEnd + Catalogue.GetCommandName(r)
                                       + lineEnd + Catalogue.GetCommandCode(r) + lineEnd);
    }
}

void frmMain::TreeView1_MouseDown(int, int, double x, double y)
{
    mtvDragNode = TreeView1->hitTest(x, y);
    // A single click on an item then counts as one on the selected item,
    // which lets one click start renaming.
    if (OneClickToRenameItem != 0 && Valid(mtvDragNode))
        TreeView1->setSelectedItem(mtvDragNode);
}

void frmMain::TreeView1_MouseUp(int button, int shift, double, double)
{
    TreeView1->setDropHighlight({});
    mtvDragNode = Node();
    mtvDropTargetNode = Node();
    if (button == platform::ui::RightButton) {
        if (QMenu* edit = findChild<QMenu*>(QStringLiteral("mnuEdit")))
            (void)platform::ui::popupMenu(edit);
    } else if (shift & platform::ui::AltMask) {
        RunEditCommand(QStringLiteral("mnuEditDefinition"));
    }
}

void frmMain::TreeView1_DblClick()
{
    if (TagIs(Document->mtvSelectedNode, TagCommand))
        RunEditCommand(QStringLiteral("mnuEditDefinition"));
}

// ---- Drag and drop ------------------------------------------------------------

bool frmMain::IsFileDrag(const QMimeData* data, int& effect) const
{
    if (!platform::ui::hasFiles(data))
        return false;
    const QStringList files = platform::ui::droppedFiles(data);
    const bool folder = files.isEmpty() || platform::folderExists(files.first());
    effect = folder ? platform::ui::DropEffectNone : platform::ui::DropEffectCopy;
    return true;
}

bool frmMain::OpenDroppedFile(const QMimeData* data)
{
    if (!platform::ui::hasFiles(data))
        return false;
    const QStringList files = platform::ui::droppedFiles(data);
    // Only the first file opens; a folder or a path that is gone ends the drop.
    if (files.isEmpty() || platform::folderExists(files.first()) || !platform::fileExists(files.first()))
        return true;
    OpenMenuFile(false, files.first(), true, true, true);
    return true;
}

void frmMain::ListView_OLEDragOver(const QMimeData* data, int& effect, int, int, double, double, int)
{
    if (!IsFileDrag(data, effect))
        effect = platform::ui::DropEffectNone;
}

void frmMain::ListView_OLEDragDrop(const QMimeData* data, int&, int, int, double, double)
{
    (void)OpenDroppedFile(data);
}

void frmMain::TreeView1_OLEStartDrag(QMimeData*, int& allowedEffects)
{
    allowedEffects = Valid(mtvDragNode) ? platform::ui::DropEffectMove : platform::ui::DropEffectNone;
}

void frmMain::TreeView1_OLEDragOver(const QMimeData* data, int& effect, int, int, double x, double y, int state)
{
    if (state == platform::ui::DragLeave)
        return;
    // Near the top or bottom edge the tree scrolls one line per event.
    const int pixelY = TwipsPerPixelY > 0 ? TwipsPerPixelY : platform::ui::twipsPerPixelY();
    const double edge = IconsSize * pixelY / 1.5;
    const double height = platform::ui::pixelsToTwipsY(TreeView1->viewport()->height());
    if (y > 0 && y < edge)
        TreeView1->scrollLines(-1);
    else if (y > height - edge && y < height)
        TreeView1->scrollLines(1);

    if (IsFileDrag(data, effect))
        return;
    const bool nothingToMove = mblnCommandListActive ? !(mliCurrentListItem && mliCurrentListItem->isValid())
                                                     : !Valid(mtvDragNode);
    if (nothingToMove) {
        Timer1->setEnabled(false);
        effect = platform::ui::DropEffectNone;
        return;
    }
    mtvDropTargetNode = TreeView1->hitTest(x, y);
    if (!Valid(mtvDropTargetNode)) {
        Timer1->setEnabled(false);
        effect = platform::ui::DropEffectNone;
        return;
    }
    TreeView1->setDropHighlight(mtvDropTargetNode);
    // A menu hovered long enough opens; switching on a running timer keeps its interval.
    if (TagIs(mtvDropTargetNode, TagPopup))
        Timer1->setEnabled(true);
}

void frmMain::Timer1_Timer()
{
    if (Valid(mtvDropTargetNode) && !mtvDropTargetNode->expanded())
        mtvDropTargetNode->setExpanded(true);
    Timer1->setEnabled(false);
}

void frmMain::TreeView1_OLEDragDrop(const QMimeData* data, int& effect, int, int, double x, double y)
{
    if (OpenDroppedFile(data)) {
        TreeView1->setDropHighlight({});
        return;
    }
    if (!Valid(mtvDropTargetNode))
        mtvDropTargetNode = TreeView1->hitTest(x, y);
    const Node target = mtvDropTargetNode;
    if (mblnCommandListActive) {
        // Commands from the list: into a menu or the root, else after the item.
        if (Valid(target)) {
            Document->RestoreNodeColours();
            Document->RestoreFolderIcons();
            Document->mtvSelectedNode = target;
            mlngInsertRelation = TagIs(target, TagPopup) || TagIs(target, TagRoot) ? 4 : 2;
            AddOrRemoveSelectedCommands(true);
        }
    } else {
        effect = platform::ui::DropEffectNone;
        Document->RestoreNodeColours();
        Document->RestoreFolderIcons();
        DropTreeItem(mtvDragNode, target);
    }
    Timer1->setEnabled(false);
    mtvDragNode = Node();
    mtvDropTargetNode = Node();
    const Node selected = Document->mtvSelectedNode;
    if (Valid(selected)) {
        TreeView1->setSelectedItem(selected);
        TreeNodeClick(selected);
    }
    TreeView1->setDropHighlight({});
}

void frmMain::DropTreeItem(const Node& d, const Node& t)
{
    if (!Valid(d) || !Valid(t))
        return;
    const Node parent = t->parent();
    constexpr int kBefore = 3;
    constexpr int kChild = 4;
    if (IsDescendantNode(d, t) || t == d)
        return;
    if (TagIs(parent, TagCommentBlock) && !TagIs(d, TagCommentLine)) {
        (void)RecreateNodeAt(parent, d, kBefore);
    } else if (TagIs(t, TagStartMenu) || TagIs(t, TagHelpBreak)) {
        (void)RecreateNodeAt(t, d, kBefore);
    } else if (TagIs(t, TagRoot)) {
        return;
    } else if (TagIs(d, TagHelpBreak) && TagIs(parent, TagRoot)) {
        (void)RecreateNodeAt(t, d, kBefore);
    } else if (TagIs(d, TagHelpBreak) && TagIs(parent, TagPopup)) {
        platform::ui::msgBox(GetResourceString(3007), platform::ui::Buttons::OK, platform::ui::MessageIcon::Information,
                             1, LinkedProgramTitle());
    } else if (TagIs(t, TagPopup) && t->children() == 0) {
        (void)RecreateNodeAt(t, d, kChild);
    } else {
        (void)RecreateNodeAt(t, d, kBefore);
    }
}

} // namespace drusk
