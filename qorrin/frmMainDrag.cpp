// Drag and drop: items moved inside the tree, files and folders dropped from
// the file manager onto the tree or onto four fields of the property pane,
// with scrolling at the tree's edges and the hovered submenu opened by Timer1.
// The source of a drop is never told to delete anything.

#include "qorrin/frmMain.h"

#include "common/globals.h"
#include "common/mPaths.h"
#include "platform/core/paths.h"
#include "platform/ui/controls.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/screen.h"
#include "qorrin/mProgramSettings.h"
#include "qorrin/shared/mHostPaths.h"

#include <QEvent>
#include <QLineEdit>

namespace qorrin {

using platform::ui::Node;

namespace {

bool Valid(const Node& node)
{
    return node && node->isValid();
}

bool HasTag(const Node& node, const char* tag)
{
    return Valid(node) && node->tag().toString().compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}

// Whether node lies inside menu (at any depth).
bool LiesInside(const Node& node, const Node& menu)
{
    // The walk starts at the parent, so a node does not lie inside itself; the drop handler tests
    // that case separately. An invalid node gives false.
    for (Node up = Valid(node) ? node->parent() : Node(); up; up = up->parent())
        if (up == menu)
            return true;
    return false;
}

// The four fields' drag events, reported to the window.
class FieldDrops : public QObject {
public:
    // The window owns the filter as its QObject parent. One instance serves all four fields, and
    // the watched object tells which of them an event belongs to.
    explicit FieldDrops(frmMain* window) : QObject(window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (!field)
            return false;
        const auto over = [this, field](const QMimeData* data, int& effect, int, int, double, double, int state) {
            if (state != platform::ui::DragLeave)
                m_window->Field_OLEDragOver(field, data, effect);
        };
        // Returning true ends the event here, so QLineEdit's own handling of dropped text does not
        // run for these three types. Every other event goes on to the field.
        switch (event->type()) {
        case QEvent::DragEnter:
            platform::ui::reportDragEnter(static_cast<QDragEnterEvent*>(event), over);
            return true;
        case QEvent::DragMove:
            platform::ui::reportDragMove(static_cast<QDragMoveEvent*>(event), over);
            return true;
        case QEvent::Drop:
            platform::ui::reportDrop(static_cast<QDropEvent*>(event),
                                     [this, field](const QMimeData* data, int& effect, int, int, double, double) {
                                         m_window->Field_OLEDragDrop(field, data);
                                         effect = platform::ui::DropEffectNone;
                                     });
            return true;
        default:
            return false;
        }
    }

private:
    frmMain* m_window;
};

} // namespace

void frmMain::BuildDragAndDrop()
{
    TreeView1->setOleDragEnabled(true);
    TreeView1->setOleDropEnabled(true);
    connect(TreeView1, &platform::ui::TreeView::oleStartDrag, this, &frmMain::TreeView1_OLEStartDrag);
    connect(TreeView1, &platform::ui::TreeView::oleDragOver, this, &frmMain::TreeView1_OLEDragOver);
    connect(TreeView1, &platform::ui::TreeView::oleDragDrop, this, &frmMain::TreeView1_OLEDragDrop);
    connect(Timer1, &platform::ui::Timer::timer, this, &frmMain::Timer1_Timer);
    auto* drops = new FieldDrops(this);
    for (QLineEdit* field : {txtCommand, txtIconFile, txtParameters, txtStartPath}) {
        field->setAcceptDrops(true);
        field->installEventFilter(drops);
    }
}

void frmMain::TreeView1_OLEStartDrag(QMimeData* data, int& allowedEffects)
{
    // The whole "or" is the condition of the choice: a dragged tree item or files allow a move,
    // anything else allows nothing. mtvDragNode must therefore be set before this handler runs.
    allowedEffects = Valid(mtvDragNode) || platform::ui::hasFiles(data) ? platform::ui::DropEffectMove
                                                                        : platform::ui::DropEffectNone;
}

void frmMain::TreeView1_OLEDragOver(const QMimeData* data, int& effect, int button, int shift, double x, double y,
                                     int state)
{
    (void)button;
    (void)shift;
    if (state == platform::ui::DragLeave)
        return;
    // 1. Two thirds of an item picture's height at either edge scroll the tree.
    const double zone = Settings.IconsSize * double(platform::ui::twipsPerPixelY()) / 1.5;
    // The height is converted because y and the zone are in twips. With 16-pixel icons and 15
    // twips per pixel the zone is 16 * 15 / 1.5 = 160 twips, about 10.7 pixels. The scrolling
    // comes before the checks below, so a drag that is refused still scrolls.
    const double height = platform::ui::pixelsToTwipsY(TreeView1->viewport()->height());
    if (y > 0 && y < zone)
        TreeView1->scrollLines(-1);
    else if (y > height - zone && y < height)
        TreeView1->scrollLines(1);
    // 2. A restricted menu takes no drop at all.
    if (!m_EditingEnabled || (!Valid(mtvDragNode) && !platform::ui::hasFiles(data))) {
        // Without this a timer started over an earlier submenu would still fire and open it during
        // a refused drag.
        Timer1->setEnabled(false);
        effect = platform::ui::DropEffectNone;
        return;
    }
    // 3.
    mtvDropNode = TreeView1->hitTest(x, y);
    // Empty space below the items is no target, and no submenu may open while the pointer is
    // there.
    if (!Valid(mtvDropNode)) {
        Timer1->setEnabled(false);
        effect = platform::ui::DropEffectNone;
        return;
    }
    // 4. A running timer runs on.
    TreeView1->setDropHighlight(mtvDropNode);
    // Only a submenu starts the timer. The node is not stored with it: the tick works on whatever
    // mtvDropNode holds by then.
    if (HasTag(mtvDropNode, "t3") && !Timer1->enabled())
        Timer1->setEnabled(true);
}

void frmMain::Timer1_Timer()
{
    if (Valid(mtvDropNode) && !mtvDropNode->expanded())
        mtvDropNode->setExpanded(true);
    // The timer repeats by nature, so it is switched off after one tick; the next drag move over a
    // submenu starts it again.
    Timer1->setEnabled(false);
}

void frmMain::TreeView1_OLEDragDrop(const QMimeData* data, int& effect, int button, int shift, double x, double y)
{
    (void)button;
    (void)shift;
    // Set ahead of the first return, so that every way out reports no effect to the source.
    effect = platform::ui::DropEffectNone;
    if (!m_Document)
        return;
    MenuDocument& document = *m_Document;
    // The target found during the last drag move is preferred; the hit test is used only when that
    // one is missing or no longer valid.
    if (!Valid(mtvDropNode))
        mtvDropNode = TreeView1->hitTest(x, y);
    Node temporary;
    if (m_EditingEnabled && Valid(mtvDropNode)) {
        document.ResetTreeHighlight();
        if (!platform::ui::hasFiles(data)) {
            // An item of this tree: never onto itself or into its own submenu.
            const Node dragged = mtvDragNode;
            if (Valid(dragged) && mtvDropNode != dragged && !LiesInside(mtvDropNode, dragged)) {
                // The item normally goes in front of the target. On the root it goes in front of
                // the first child and so becomes the first item; on an empty submenu it becomes
                // its child. A submenu that has items gets it in front of itself, not inside. A
                // root without children yields no valid target, and nothing moves.
                Node target = mtvDropNode;
                platform::ui::Relation relation = platform::ui::Relation::Previous;
                if (HasTag(target, "t4"))
                    target = target->child();
                else if (HasTag(target, "t3") && target->children() == 0)
                    relation = platform::ui::Relation::Child;
                if (Valid(target) && EditRoutines.RecreateNodeAt)
                    (void)EditRoutines.RecreateNodeAt(target, dragged, relation); // a refusal has beeped
            }
        } else {
            // Files from outside: added, never moved.
            if (HasTag(mtvDropNode, "t4")) {
                const Node root = mtvDropNode;
                // Files dropped on the root go to the end of the menu. If the last entry is an
                // ordinary item, it serves as the target itself. An empty root, or one ending in a
                // submenu, gets a temporary node at the top level instead, so that the files do
                // not land inside that submenu. The clean-up removes it.
                const Node last = root->children() > 0 ? root->child()->lastSibling() : Node();
                if (Mode == 3) {
                    // The root stands for Usercmd.ini, as a click on it does.
                    if (const Node usercmd = TreeView1->node(QStringLiteral("Usercmd.ini")))
                        mtvDropNode = usercmd;
                } else if (!Valid(last)) {
                    temporary = TreeView1->add(root, platform::ui::Relation::Child, DataNotFoundString, QString());
                    mtvDropNode = temporary;
                } else if (HasTag(last, "t3")) {
                    temporary = TreeView1->add(last, platform::ui::Relation::Next, DataNotFoundString, QString());
                    mtvDropNode = temporary;
                } else {
                    mtvDropNode = last;
                }
            }
            // The adding routines are given no target node, so the drop target is made the current
            // one before the loop.
            document.mtvSelectedNode = mtvDropNode;
            // Read once before the loop, so releasing Ctrl during a long drop does not treat the
            // later files differently.
            const bool asFolderLink = platform::ui::currentShiftState() & platform::ui::CtrlMask;
            const QStringList files = platform::ui::droppedFiles(data);
            bool anyAdded = false;
            for (int i = 1; i <= files.size(); ++i) {
                if (document.CheckItemLimit(1))
                    break;
                // The adding routine checks and counts the line itself.
                document.mlngMenuLineCount -= 1;
                const QString& path = files[i - 1];
                const Node before = document.mtvSelectedNode;
                // The position stays 1 until a file has really been added and is the file's own
                // number afterwards. If the first of three files is refused and the second added,
                // the positions are 1, 1 and 3.
                const int position = anyAdded ? i : 1;
                if (platform::folderExists(path)) {
                    if (EditRoutines.AddFolderItem)
                        EditRoutines.AddFolderItem(path, true, position);
                } else if (EditRoutines.AddFileItem) {
                    EditRoutines.AddFileItem(path, true, asFolderLink, position);
                }
                // The result of the adding routines is not looked at; a changed selection is the
                // sign that an item was added.
                anyAdded = anyAdded || document.mtvSelectedNode != before;
            }
        }
    }
    // Clean-up.
    Timer1->setEnabled(false);
    // Both nodes are cleared after refused drops too. A dragged node left over would make the next
    // drag from outside look like a move inside the tree.
    mtvDragNode = Node();
    mtvDropNode = Node();
    if (temporary) {
        // A drop that added nothing leaves the root current, never the removed item.
        if (document.mtvSelectedNode == temporary)
            document.mtvSelectedNode = document.mtvRootNode;
        // The node goes only after the selection and the drop target have let go of it.
        TreeView1->remove(temporary);
    }
    // Selecting the node in the tree is followed by NodeClick, so the window handles the item as
    // if it had been clicked.
    if (Valid(document.mtvSelectedNode)) {
        TreeView1->setSelectedItem(document.mtvSelectedNode);
        NodeClick(document.mtvSelectedNode);
    }
    TreeView1->setDropHighlight(Node());
}

void frmMain::Field_OLEDragOver(QLineEdit* field, const QMimeData* data, int& effect)
{
    (void)field;
    // With files and editing allowed the proposed effect is left as it came.
    if (!m_EditingEnabled || !platform::ui::hasFiles(data))
        effect = platform::ui::DropEffectNone;
}

void frmMain::Field_OLEDragDrop(QLineEdit* field, const QMimeData* data)
{
    // The drag-over check does not look at the field's own state, so a disabled field is turned
    // away here.
    if (!m_EditingEnabled || !field->isEnabled() || !platform::ui::hasFiles(data))
        return;
    const QStringList files = platform::ui::droppedFiles(data);
    if (files.isEmpty())
        return;
    // A field holds one path, so further files of the same drop are ignored.
    const QString& path = files.first();
    const bool folder = platform::folderExists(path);
    // A drop on the command field goes through the same routines as a drop on the tree, but with
    // false and position 0, and Ctrl is read at the drop.
    if (field == txtCommand) {
        if (folder) {
            if (EditRoutines.AddFolderItem)
                EditRoutines.AddFolderItem(path, false, 0);
        } else if (EditRoutines.AddFileItem) {
            EditRoutines.AddFileItem(path, false, platform::ui::currentShiftState() & platform::ui::CtrlMask, 0);
        }
    } else if (field == txtIconFile || field == txtParameters) {
        // These two fields take the path exactly as dropped, while the start path below is
        // contracted first.
        field->setText(path);
    } else if (field == txtStartPath) {
        // A folder is taken whole. For a file only its folder is wanted, cut from the path after
        // the contraction.
        field->setText(folder ? ContractHostPath(path) : GetFolderFromPath(ContractHostPath(path)));
    }
}

} // namespace qorrin
