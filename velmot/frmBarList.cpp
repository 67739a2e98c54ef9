/*
 * Shows the nested bars of the main window as a tree in a small tool window. CopyNestedBars
 * rebuilds the tree from the owner's nodes and gives each copy the key of its original; that key
 * is the link back when a choice is passed to the owner's SelectBar. Keys and clicks either choose
 * a bar and hide the list, or choose it and keep the list open with fresh content. Losing focus or
 * activation hides the window, and its place is kept in the profile between runs.
 */
#include "velmot/frmBarList.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mPaths.h"
#include "platform/ui/screen.h"
#include "velmot/frmMain.h"

#include <QEvent>
#include <QFocusEvent>
#include <QStringList>

#include <cmath>

namespace velmot {

using platform::ui::Node;
using platform::ui::Relation;

namespace {
const QString kSection = QStringLiteral("Velmot");
// The value holds top, left, height and width in twips, separated by commas.
const QString kPositionKey = QStringLiteral("BarListWindowPosition");
constexpr int kEnter = 13;
constexpr int kSpace = 32;
} // namespace

frmBarList::frmBarList(frmMain& owner)
    : QWidget(&owner), m_owner(owner)
{
    setObjectName(QStringLiteral("frmBarList"));
    TreeView1 = new platform::ui::TreeView(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    // Focus leaves the tree, not this window, so the loss can be seen only by filtering the tree's
    // events.
    TreeView1->installEventFilter(this);
    connect(TreeView1, &platform::ui::TreeView::keyUp, this, &frmBarList::TreeView1_KeyUp);
    connect(TreeView1, &platform::ui::TreeView::mouseUp, this, &frmBarList::TreeView1_MouseUp);
    Form_Load();
}

frmBarList::~frmBarList()
{
    // Needs only this window and Profile, not the owner, which may itself be in destruction as the
    // parent.
    Form_Unload();
}

void frmBarList::Form_Load()
{
    // A sizable tool window owned by the main window: never in the task bar,
    // no minimise or maximise box.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral(" "));
    resize(platform::ui::twipsToPixelsX(4000), platform::ui::twipsToPixelsY(6000));

    const platform::ui::TreeView* main = m_owner.TreeView1;
    TreeView1->setIndentation(std::max(1, platform::ui::twipsToPixelsX(100)));
    TreeView1->setFrameShape(main->frameShape());
    TreeView1->setFrameShadow(main->frameShadow());
    TreeView1->setStyleSheet(main->styleSheet());
    TreeView1->setIconSize(main->iconSize());
    TreeView1->setFont(main->font());
    TreeView1->setPalette(main->palette());
    // The selection stays visible while the tree has no focus.
    QPalette palette = TreeView1->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    TreeView1->setPalette(palette);
    TreeView1->setLabelEdit(platform::ui::ItemView::Manual);
    TreeView1->setImageList(main->imageList());
    // One pixel in from the corner; Form_Resize takes two off each dimension, which leaves a
    // one-pixel margin on all sides.
    static_cast<QWidget*>(TreeView1)->move(1, 1);
    // Comes after the first resize: the default position uses the window's height, and parts
    // missing from the stored value keep the current geometry.
    RestoreBarListPosition();
    Form_Resize();
}

// Gives the position in the stored format, so RestoreBarListPosition parses both alike. The left
// edge is 9 pixels past the right side of the list button: with the main window at 100, the frame
// at 5 and a button at 10 that is 20 wide, it is 144 pixels, returned in twips. The height and
// width repeat the size set in Form_Load.
QString frmBarList::DefaultPosition() const
{
    using platform::ui::pixelsToTwipsX;
    using platform::ui::pixelsToTwipsY;
    const platform::ui::TwipsRect main = platform::ui::geometryTwips(&m_owner);
    const QPoint frame = m_owner.picBarFrame->mapTo(&m_owner, QPoint(0, 0));
    const QRect list = m_owner.tlbButtonBarList->geometry();
    const double pixel = pixelsToTwipsX(1);
    const double left = main.left + pixelsToTwipsX(frame.x()) + pixelsToTwipsX(list.x())
        + pixelsToTwipsX(list.width()) + 9 * pixel;
    const double top = main.top + pixelsToTwipsY(frame.y()) + pixelsToTwipsY(m_owner.picBarFrame->height())
        - pixelsToTwipsY(height()) + 2 * pixelsToTwipsY(list.height()) - 20 * pixel;
    return QString::number(top) + QLatin1Char(',') + QString::number(left) + QStringLiteral(",6000,4000");
}

void frmBarList::RestoreBarListPosition()
{
    if (!Profile)
        return;
    const QStringList parts =
        Profile->ReadValue(kSection, kPositionKey, DefaultPosition(), SuiteSettingsFile, 4096).split(QLatin1Char(','));
    // Top, left, height, width; a missing or unreadable part keeps its value.
    platform::ui::TwipsRect place = platform::ui::geometryTwips(this);
    double* fields[] = {&place.top, &place.left, &place.height, &place.width};
    // Parts beyond the fourth are ignored. "100,,6000" sets top and height and leaves left and
    // width as they are.
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const double value = parts.at(i).trimmed().toDouble(&ok);
        if (ok && std::isfinite(value))
            *fields[i] = value;
    }
    platform::ui::setGeometryTwips(this, place);
}

void frmBarList::Form_Resize()
{
    // Clamped at zero for a window less than two pixels wide or high.
    TreeView1->resize(std::max(0, width() - 2), std::max(0, height() - 2));
}

void frmBarList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmBarList::Form_Unload()
{
    // The destructor calls this as well, so the flag keeps an earlier unload from being followed
    // by a second write.
    if (m_Unloaded)
        return;
    m_Unloaded = true;
    if (!Profile)
        return;
    // Whole twips, so the next run opens it here.
    const platform::ui::TwipsRect place = platform::ui::geometryTwips(this);
    // Cuts toward zero: 1234.9 becomes 1234 and -15.7 becomes -15.
    const auto whole = [](double twips) { return QString::number(qint64(std::trunc(twips))); };
    const QString value = whole(place.top) + QLatin1Char(',') + whole(place.left) + QLatin1Char(',')
        + whole(place.height) + QLatin1Char(',') + whole(place.width);
    // The main window's unload puts the file on disk and reports a failure.
    (void)Profile->WriteValue(kSection, kPositionKey, value, SuiteSettingsFile);
}

// Without a valid root in the owner, the list stays empty and takes no focus.
void frmBarList::CopyNestedBars(const QString& strRootCaption)
{
    TreeView1->clear();
    const Node root = m_owner.mtvRootNode;
    if (!root || !root->isValid())
        return;
    TreeView1->add({}, Relation::Last, root->key(), GetFileNameFromPath(strRootCaption), root->image(),
                   root->selectedImage());
    // The root must be in the tree by now, because the nested bars look up their parent there by
    // key.
    CopyNestedBarNodes(root->child());
    for (const Node& node : TreeView1->nodes())
        node->setExpanded(true);
    TreeView1->setFocus();
    // The bar the main window shows.
    const Node selected = m_owner.mtvSelectedNode;
    // The owner's selected node lies in a bar, so its parent is the bar to mark. With the root
    // itself selected there is no parent, and nothing is marked.
    const Node shown = selected && selected->isValid() && selected->parent()
        ? TreeView1->node(selected->parent()->key())
        : Node();
    if (shown) {
        TreeView1->setSelectedItem(shown);
        shown->ensureVisible();
    }
}

// Walks the siblings from the given node and goes down into each nested bar. A bar is added before
// its own children, so their lookup by parent key can succeed; nodes with another tag are passed
// over.
void frmBarList::CopyNestedBarNodes(const Node& first)
{
    for (Node item = first; item; item = item->next()) {
        if (item->tag().toString() != TagSubBar)
            continue;
        const Node parent = item->parent() ? TreeView1->node(item->parent()->key()) : Node();
        // A node without a record has no file name to show and is not added.
        const ButtonItem* record = m_owner.Bars.Record(item);
        if (parent && record)
            TreeView1->add(parent, Relation::Child, item->key(), GetFileNameFromPath(record->CmdExpanded),
                           item->image(), item->selectedImage());
        if (item->children() > 0)
            CopyNestedBarNodes(item->child());
    }
}

void frmBarList::ChooseSelectedBar()
{
    // Hides even when no bar is selected.
    hide();
    if (const Node selected = TreeView1->selectedItem())
        m_owner.SelectBar(selected->key());
}

void frmBarList::RefreshBarList()
{
    const Node selected = TreeView1->selectedItem();
    if (!selected)
        return;
    // Taken as a copy before CopyNestedBars clears the tree. The first node is the root, since it
    // is added first.
    const QString rootLabel = TreeView1->node(1) ? TreeView1->node(1)->text() : QString();
    // Must precede the copying, which reads the owner's selected node to decide which bar to mark.
    m_owner.SelectBar(selected->key());
    CopyNestedBars(rootLabel);
    show();
    raise();
    activateWindow();
    TreeView1->setFocus();
}

// Enter chooses and closes, Space chooses and keeps the list open. The code is set to 0 through
// the reference, so whoever raised the signal can see that the key was used.
void frmBarList::TreeView1_KeyUp(int& keyCode, int /*shift*/)
{
    if (keyCode == kEnter) {
        keyCode = 0;
        ChooseSelectedBar();
    } else if (keyCode == kSpace) {
        keyCode = 0;
        RefreshBarList();
    }
}

// The left button acts like Enter, the right and middle ones like Space.
void frmBarList::TreeView1_MouseUp(int button, int /*shift*/, double x, double y)
{
    if (button == platform::ui::LeftButton) {
        ChooseSelectedBar();
        return;
    }
    if (button != platform::ui::RightButton && button != platform::ui::MiddleButton)
        return;
    // The tree's right click leaves the selection: the bar under the pointer
    // is the one meant.
    if (const Node under = TreeView1->hitTest(x, y))
        TreeView1->setSelectedItem(under);
    // With no bar under the pointer, this works on the selection as it was.
    RefreshBarList();
}

void frmBarList::Form_LostFocus()
{
    hide();
}

void frmBarList::TreeView1_LostFocus()
{
    hide();
}

bool frmBarList::eventFilter(QObject* watched, QEvent* event)
{
    // The visibility test keeps the focus loss that follows hiding from being handled again.
    if (watched == TreeView1 && event->type() == QEvent::FocusOut && isVisible()) {
        // Only a focus that leaves the list for another window hides it.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // A popup or the menu bar takes the focus only for a while, so the list stays open.
        if (reason != Qt::PopupFocusReason && reason != Qt::MenuBarFocusReason)
            TreeView1_LostFocus();
    }
    // The event is passed on, so the tree still handles its own loss of focus.
    return QWidget::eventFilter(watched, event);
}

void frmBarList::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The event comes on activation as well as on deactivation; only the latter hides the list.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        Form_LostFocus();
}

} // namespace velmot
