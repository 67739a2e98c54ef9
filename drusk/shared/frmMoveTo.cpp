/*
 * Shows a modal chooser holding a copy of part of a main tree and hands back the key of the item
 * the user picks. The constructor builds the controls and adds the root; CopyfrmMainTree must
 * follow, since each copied item is hung under the chooser item with its parent's key. Clicks and
 * the preselection take the same route through TreeView1_NodeClick, which sets the chosen node,
 * and OK turns that node into the result. ChooseMoveDestination runs the whole sequence and copies
 * the result before the dialog is deleted.
 */
#include "drusk/shared/frmMoveTo.h"

#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

using platform::ui::Node;
using platform::ui::Relation;
using platform::ui::twipsToPixelsX;
using platform::ui::twipsToPixelsY;

namespace drusk {

namespace {

// The text id is kept as the control's tag, the number of its caption among the language strings
// (1008 for OK, 1009 for Cancel). Form_Load applies the language after the buttons exist.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, int lngTextId)
{
    auto* button = platform::ui::makeControl<QPushButton>(parent, name);
    button->setText(text);
    platform::ui::setTag(button, lngTextId);
    return button;
}

} // namespace

frmMoveTo::frmMoveTo(MoveToParameters parameters, QWidget* owner)
    : QDialog(owner), m_parameters(std::move(parameters))
{
    setObjectName(QStringLiteral("frmMoveTo"));
    setWindowTitle(QStringLiteral("Move To"));
    platform::ui::setTag(this, 1251);
    // A fixed dialog border without minimise and maximise boxes; owned, so
    // not in the task bar.
    platform::ui::setFixedDialog(this);
    setModal(true);
    // Sizes are in twips, 1440 to the inch: at 96 dpi, 15 to the pixel, 5595 twips make 373
    // pixels.
    setFixedSize(twipsToPixelsX(5595), twipsToPixelsY(5595));

    Picture1 = platform::ui::makeControl<QFrame>(this, "Picture1");
    platform::ui::placeTwips(Picture1, 45, 45, 5505, 435);
    Picture1->setAutoFillBackground(true);
    QPalette strip = Picture1->palette();
    // The strip takes the highlight colours, so the caption bar looks like a selected item. The
    // palette is a copy and has no effect until it is set on the frame and the label.
    strip.setColor(QPalette::Window, strip.color(QPalette::Highlight));
    strip.setColor(QPalette::WindowText, strip.color(QPalette::HighlightedText));
    Picture1->setPalette(strip);

    Label1 = platform::ui::makeControl<QLabel>(Picture1, "Label1");
    platform::ui::placeTwips(Label1, 45, 30, 5370, 315);
    Label1->setAutoFillBackground(true);
    Label1->setPalette(strip);
    // The text contains the moved item's caption, which the user wrote. Plain format shows
    // HTML-like text in it literally.
    Label1->setTextFormat(Qt::PlainText);

    TreeView1 = platform::ui::makeControl<platform::ui::TreeView>(this, "TreeView1");
    platform::ui::placeTwips(TreeView1, 30, 525, 5535, 4485);
    // A chooser: its captions are copies and never edited here.
    TreeView1->setLabelEdit(platform::ui::ItemView::Manual);

    cmdOK = MakeButton(this, "cmdOK", QStringLiteral("OK"), 1008);
    platform::ui::placeTwips(cmdOK, 3015, 5145, 1200, 345);
    cmdOK->setDefault(true);
    cmdCancel = MakeButton(this, "cmdCancel", QStringLiteral("Cancel"), 1009);
    platform::ui::placeTwips(cmdCancel, 4305, 5145, 1200, 345);
    cmdCancel->setAutoDefault(false);

    connect(TreeView1, &platform::ui::TreeView::nodeClick, this,
            [this](const Node& node) { TreeView1_NodeClick(node); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // The form sees every key before its controls.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    // Starts as cancelled, so a dialog that ends without OK needs no special case.
    mstrDestinationMenu = m_parameters.strCancelValue;
    Form_Load();
}

frmMoveTo::~frmMoveTo()
{
    Form_Unload();
}

void frmMoveTo::Form_Load()
{
    ApplyLanguageToForm(this);
    if (m_parameters.Look)
        m_parameters.Look(*this);
    else
        DefaultLook();
    // The choice stays visible while the buttons have the focus.
    QPalette palette = TreeView1->palette();
    // Read after the look has been applied, so highlight colours that a Look hook sets are the
    // ones copied to the inactive state.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    TreeView1->setPalette(palette);

    // The root is added whatever its tag. Without a valid main root the chooser stays empty, and
    // AddCopyOf then finds no parent for anything.
    if (const Node& root = m_parameters.mtvRootNode; root && root->isValid())
        TreeView1->add({}, Relation::Last, root->key(), root->text(), root->image(), root->selectedImage());

    CenterForm(this);
    // For the caption "&Open" and the default strings this gives "Move [&Open] to...".
    Label1->setText(GetResourceString(1252) + m_parameters.strMovedCaption + GetResourceString(1253));
}

void frmMoveTo::DefaultLook()
{
    ApplyFontToControl(TreeView1, true, 0);
    TreeView1->setFrameShape(FixedBorders == 1 ? QFrame::Box : QFrame::NoFrame);
    // Odd values give the plain shadow and even ones the sunken: 1 + 1 = 2 leaves no remainder, 0
    // + 1 = 1 does.
    TreeView1->setFrameShadow((FlatUserInterface + 1) % 2 == 0 ? QFrame::Plain : QFrame::Sunken);
    const Node& root = m_parameters.mtvRootNode;
    // The copied items name their pictures as the main tree does, so they need that tree's own
    // image list.
    if (root && root->isValid() && root->treeView())
        TreeView1->setImageList(root->treeView()->imageList());
    ApplyFontToControl(Label1, true, 0);
}

// The main root has no parent and so gives none, which keeps it from being added twice. The tag is
// not copied: a hook that needs an item's kind must ask the main-tree item.
Node frmMoveTo::AddCopyOf(const Node& source)
{
    if (!source || !source->isValid() || !source->parent())
        return {};
    const Node parent = TreeView1->node(source->parent()->key());
    if (!parent)
        return {};
    return TreeView1->add(parent, Relation::Child, source->key(), source->text(), source->image(),
                          source->selectedImage());
}

void frmMoveTo::CopyMenus(const Node& first)
{
    // Depth first in tree order; only menus are entered, so a menu inside a
    // comment block or behind any other kind never appears.
    for (Node item = first; item; item = item->next()) {
        if (item->tag().toString().compare(m_parameters.strMenuTag, Qt::CaseInsensitive) != 0)
            continue;
        (void)AddCopyOf(item);
        // The menu itself was added just before, so its children find their parent by key. The
        // recursion goes as deep as the menus are nested.
        if (item->children() > 0)
            CopyMenus(item->child());
    }
}

void frmMoveTo::CopyfrmMainTree(const QString& strSelectedNodeKey)
{
    const Node& root = m_parameters.mtvRootNode;
    // With no valid root, or a root without children, the first item is none and the copy loop
    // does nothing.
    const Node first = root && root->isValid() ? root->child() : Node();
    if (m_parameters.CopyNodes)
        m_parameters.CopyNodes(*this, first);
    else
        CopyMenus(first);

    for (const Node& node : TreeView1->nodes())
        node->setExpanded(true);

    // The key can be missing because the menu was removed or is of a kind the chooser does not
    // offer. Numbering starts at 1, so node 1 is the root added by Form_Load.
    Node chosen = TreeView1->node(strSelectedNodeKey);
    if (!chosen && m_parameters.blnPreselectRoot && TreeView1->count() > 0)
        chosen = TreeView1->node(1);
    if (!chosen)
        return;
    chosen->ensureVisible();
    TreeView1->setSelectedItem(chosen);
    // Runs the click step for the preselected item too, so OK works at once and a NodeClick hook
    // can react to it.
    TreeView1_NodeClick(chosen);
}

void frmMoveTo::TreeView1_NodeClick(const Node& node)
{
    // A hook replaces the assignment below. It must set mtvChosenNode itself, or OK returns the
    // earlier choice.
    if (m_parameters.NodeClick)
        m_parameters.NodeClick(*this, node);
    else
        mtvChosenNode = node;
}

void frmMoveTo::cmdOK_Click()
{
    // Without a choice (none preselected, or the item is gone) OK reads as
    // cancelled, so the caller never gets a key the chooser lacks.
    if (mtvChosenNode && mtvChosenNode->isValid() && mtvChosenNode->treeView() == TreeView1) {
        mstrDestinationMenu = mtvChosenNode->key();
        // An equality, not a bit test: Ctrl with Shift gives false. The keys are read at the
        // moment OK runs.
        gblnCtrlDown = platform::ui::currentShiftState() == platform::ui::CtrlMask;
    } else {
        mstrDestinationMenu = m_parameters.strCancelValue;
        gblnCtrlDown = false;
    }
    // Accepted even without a choice, so callers must judge by mstrDestinationMenu and not by the
    // dialog code.
    done(QDialog::Accepted);
}

void frmMoveTo::cmdCancel_Click()
{
    mstrDestinationMenu = m_parameters.strCancelValue;
    gblnCtrlDown = false;
    // Ends through done, because reject is overridden to call this method and would recurse.
    done(QDialog::Rejected);
}

void frmMoveTo::Form_KeyDown(int& KeyCode, int Shift)
{
    (void)Shift; // the Ctrl flag is taken when OK is given
    if (KeyCode != 13)
        return;
    // Marked as handled before the enabled test, so Enter goes no further even when OK is
    // disabled. As the filter sits on the buttons too, Enter on Cancel also means OK.
    KeyCode = 0;
    // A program may keep OK disabled for some items; Enter then does nothing.
    if (cmdOK->isEnabled())
        cmdOK_Click();
}

bool frmMoveTo::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && isVisible()) {
        auto* key = static_cast<QKeyEvent*>(event);
        int keyCode = platform::ui::keyCodeFromQt(key->key());
        Form_KeyDown(keyCode, platform::ui::shiftState(key->modifiers()));
        if (keyCode == 0)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Gets the keys sent to the dialog itself and those its controls leave unhandled. The base class
// turns Esc into reject, and so into Cancel.
void frmMoveTo::keyPressEvent(QKeyEvent* event)
{
    int keyCode = platform::ui::keyCodeFromQt(event->key());
    Form_KeyDown(keyCode, platform::ui::shiftState(event->modifiers()));
    if (keyCode != 0)
        QDialog::keyPressEvent(event);
}

void frmMoveTo::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

void frmMoveTo::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The event comes on losing activation as well, hence the test. Coming back to the window puts
    // the focus on the tree, even if a button had it.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        Form_Activate();
}

void frmMoveTo::Form_Activate()
{
    TreeView1->setFocus(Qt::ActiveWindowFocusReason);
}

// Also run by the destructor, so the result must be read before the dialog is deleted.
void frmMoveTo::Form_Unload()
{
    mstrDestinationMenu = m_parameters.strCancelValue;
    gblnCtrlDown = false;
}

void frmMoveTo::reject()
{
    cmdCancel_Click();
}

void frmMoveTo::closeEvent(QCloseEvent* event)
{
    // The close box: read as cancelled.
    Form_Unload();
    done(QDialog::Rejected);
    event->accept();
}

MoveToChoice ChooseMoveDestination(QWidget* owner, const MoveToParameters& parameters,
                                   const QString& strSelectedNodeKey)
{
    // exec runs an event loop in which the owner, and the dialog with it, may be destroyed. The
    // guarded pointer is then null and the result reads as cancelled.
    QPointer<frmMoveTo> frm = new frmMoveTo(parameters, owner);
    frm->CopyfrmMainTree(strSelectedNodeKey);
    frm->exec();
    MoveToChoice choice;
    if (frm) {
        choice.mstrDestinationMenu = frm->mstrDestinationMenu;
        choice.gblnCtrlDown = frm->gblnCtrlDown;
        delete frm.data();
    } else {
        choice.mstrDestinationMenu = parameters.strCancelValue;
    }
    return choice;
}

} // namespace drusk
