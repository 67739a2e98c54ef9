// The preview bar: one row of buttons for the bar of the selection, the
// frame around the selected item's button, scrolling by scroll bar, keys and
// wheel, clicks that select, and drop-down buttons that open linked bars.
#include "velmot/frmMain.h"

#include "common/ProgramServices.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "velmot/mProgramSettings.h"

#include <QCursor>
#include <QElapsedTimer>
#include <QMenu>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWheelEvent>

namespace velmot {

using platform::ui::Button;
using platform::ui::ButtonMenu;
using platform::ui::ButtonStyle;
using platform::ui::Node;

namespace {
// Milliseconds on a clock that never goes back (midnight included).
qint64 MonotonicMs()
{
    // The clock starts with the first call, so its values are useful only as differences. Because
    // the first value can be 0, tlbPreview_ButtonClick takes a negative time, not zero, to mean
    // that there was no earlier click.
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}
} // namespace

void frmMain::ConnectPreviewEvents()
{
    // Files dropped on the preview become buttons after the one under the drop.
    connect(this, &frmMain::PreviewFilesDropped, this, &frmMain::AddDroppedFiles);
    // The loop runs over the addresses of the four members so that each new widget is stored in
    // its own member. As children of the toolbar the strips travel with it when it scrolls, and
    // being transparent to the mouse they let a press reach the button below.
    for (QWidget** strip : {&picUp, &picDn, &picL, &picR}) {
        *strip = new QWidget(tlbPreview);
        // Filled with the system highlight colour; inside a toolbar a child's
        // background would otherwise be the button colour.
        (*strip)->setAutoFillBackground(true);
        (*strip)->setBackgroundRole(QPalette::Highlight);
        (*strip)->setAttribute(Qt::WA_TransparentForMouseEvents);
        (*strip)->resize(3, 3);
    }
    picUp->setObjectName(QStringLiteral("picUp"));
    picDn->setObjectName(QStringLiteral("picDn"));
    picL->setObjectName(QStringLiteral("picL"));
    picR->setObjectName(QStringLiteral("picR"));
    // Scroll values count from 1, which is the unscrolled position: HScroll1_Change subtracts 1
    // before it works out the shift.
    HScroll1->setMinimum(1);
    HScroll1->setMaximum(1);
    HScroll1->installEventFilter(this);
    picBarFrame->installEventFilter(this);
    connect(HScroll1, &QScrollBar::valueChanged, this, &frmMain::HScroll1_Change);
    connect(tlbPreview, &platform::ui::Toolbar::buttonClick, this, &frmMain::tlbPreview_ButtonClick);
    connect(tlbPreview, &platform::ui::Toolbar::buttonDropDown, this, [this](const Button&) {
        mblnPreviewPress = false;
        mblnPreviewDragStep = false;
    });
    connect(tlbPreview, &platform::ui::Toolbar::buttonMenuClick, this,
            [this](const Button&, const ButtonMenu& entry) { tlbPreview_ButtonMenuClick(entry); });
    // Selects on the press, not on the release. The flag is set before the selection and keeps a
    // second mouse button from selecting again while the first is held. Since PreviewButtonAt
    // falls back to the last button, a press to the right of the row selects that one.
    connect(tlbPreview, &platform::ui::Toolbar::mouseDown, this, [this](int button, int, double x, double) {
        if (!mblnPreviewPress) {
            if (const Button b = PreviewButtonAt(x)) {
                mblnPreviewPress = true;
                mbtnPreviewDragged = b;
                SelectItemByKey(b->key(), true); // the press is set: the preview does not scroll
                MarkPreviewButton(b->key());
            }
        }
        if (button == platform::ui::RightButton)
            mblnPreviewDragStep = false;
    });
    connect(tlbPreview, &platform::ui::Toolbar::mouseMove, this, &frmMain::tlbPreview_MouseMove);
    connect(tlbPreview, &platform::ui::Toolbar::mouseUp, this, [this](int button, int, double x, double) {
        const Button b = PreviewButtonAt(x);
        if (button == 2 && b) {
            const QRect r = b->rect();
            // The half of the button under the cursor decides where a paste goes. For a button at
            // 30 with a width of 24, a click at 40 is 10 in, less than 12, so it pastes before; a
            // click at 44 pastes after. Right of the last button it is after as well.
            mblnPasteBefore = int(x / platform::ui::twipsPerPixelX()) - r.left() < r.width() / 2;
            mnuEdit->popup(QCursor::pos());
        }
        mblnPreviewPress = false;
        mblnPreviewDragStep = false;
        // Ends the press: the scroll bar may move the toolbar again, and it gets the focus so that
        // the arrow keys arrive in HScroll1_KeyDown.
        mblnPreviewScrollSync = true;
        HScroll1->setFocus();
    });
    tlbPreview->setOleDropEnabled(true);
    connect(tlbPreview, &platform::ui::Toolbar::oleDragOver, this,
            [this](const QMimeData* data, int& effect, int, int, double x, double, int state) {
                tlbPreview_OLEDragOver(data, effect, x, state);
            });
    connect(tlbPreview, &platform::ui::Toolbar::oleDragDrop, this,
            [this](const QMimeData* data, int&, int, int shift, double, double) {
                tlbPreview_OLEDragDrop(data, shift);
            });
    connect(mnuEditOpenInTC, &QAction::triggered, this, &frmMain::mnuEditOpenInTC_Click);
    connect(this, &frmMain::OpenInHostRequested, this, &frmMain::mnuEditOpenInTC_Click);
}

Button frmMain::PreviewButtonAt(double x) const
{
    // The position comes in twips and the button rectangles are in pixels, so it is converted
    // before the comparison. If no button holds the position the last one is returned, and the
    // result is null only for an empty bar.
    const int px = int(x / platform::ui::twipsPerPixelX());
    for (int n = 1; n <= tlbPreview->count(); ++n) {
        const QRect r = tlbPreview->button(n)->rect();
        if (px > r.left() && px < r.left() + r.width())
            return tlbPreview->button(n);
    }
    return tlbPreview->count() > 0 ? tlbPreview->button(tlbPreview->count()) : Button();
}

void frmMain::BuildPreviewBar(const Node& bar)
{
    // Takes the bar's file from its own record and forces the rebuild. A bar without a record is
    // built with an empty file name.
    const ButtonItem* record = Bars.Record(bar);
    BuildPreviewBar(bar, record ? record->CmdExpanded : QString(), true);
}

void frmMain::BuildPreviewBar(const Node& bar, const QString& strBarFile, bool blnForced)
{
    if (!bar)
        return;
    // Replaces the remembered name with the not-found marker, so that the comparison below does
    // not match and the bar is rebuilt even for the same file. Without force, a bar that is
    // already shown is left as it is, whatever the case of its name.
    if (blnForced)
        mstrPreviewBarFile = DataNotFoundString;
    if (strBarFile.compare(mstrPreviewBarFile, Qt::CaseInsensitive) == 0)
        return;
    mstrPreviewBarFile = strBarFile;
    mstrPreviewBarKey = bar->key();
    tlbPreview->clear();
    QString firstKey;
    // Each button gets the key of its tree node. Clicks, the frame and scrolling all go from one
    // to the other by that key. A node with some other tag gets no button.
    for (const Node& item : bar->childNodes()) {
        const QString tag = item->tag().toString();
        Button button;
        if (tag == TagSeparator) {
            button = tlbPreview->add(0, item->key(), QString(), ButtonStyle::Default, QStringLiteral("i4"));
        } else if (tag == TagLineBreak) {
            button = tlbPreview->add(0, item->key(), QString(), ButtonStyle::Default, QStringLiteral("i9"));
        } else if (tag == TagSubBar) {
            button = tlbPreview->add(0, item->key(), QString(), ButtonStyle::DropDown, item->image());
            if (button)
                button->addMenuEntry(ButtonMenu{item->key(), GetResourceString(2008), QVariant(), true, true});
        } else if (tag == TagButton) {
            const ButtonItem* record = Bars.Record(item);
            // A button counts as linked if its expanded command is a bar file other than the
            // current one. A link to the bar already open stays a plain button without a menu.
            const bool linked = record && IsBarFile(record->CmdExpanded)
                && !IsSameBarFile(record->CmdExpanded, mstrCurrentBarFile);
            button = tlbPreview->add(0, item->key(), QString(), linked ? ButtonStyle::DropDown : ButtonStyle::Default,
                                     item->image());
            if (button && linked) {
                // If the tree has no node for the linked file, the entry carries the not-found
                // marker as its key. tlbPreview_ButtonMenuClick then goes by the tag, which holds
                // the file name.
                const Node target = Bars.FindBarNode(record->CmdExpanded);
                button->addMenuEntry(ButtonMenu{target ? target->key() : DataNotFoundString, GetResourceString(2008),
                                                record->CmdExpanded, true, true});
            }
        }
        if (button && firstKey.isEmpty())
            firstKey = item->key();
    }
    UpdatePreviewBarWidth();
    // Brings the row back to its start. The flag is raised for the moment because HScroll1_Change
    // does nothing without it, and the handler is called directly because setValue sends no signal
    // when the value is already 1. The flag then gets its former value back.
    const bool sync = mblnPreviewScrollSync;
    mblnPreviewScrollSync = true;
    HScroll1->setValue(1);
    HScroll1_Change();
    mblnPreviewScrollSync = sync;
    MarkPreviewButton(firstKey);
    LayoutPreviewFrame();
}

void frmMain::MarkPreviewButton(const QString& strKey)
{
    // An unknown key leaves the frame where it was.
    const Button b = tlbPreview->button(strKey);
    if (!b)
        return;
    const QRect r = b->rect();
    const int strip = 3;
    // The horizontal strips end 4 pixels short of a plain button's width and 1 short of a
    // drop-down's. For a plain button at 48 with a width of 24 they are 20 wide, and the right
    // strip covers 68 to 70, leaving the last pixel free. The lower limit of 1 keeps a very narrow
    // button from giving an empty strip.
    const int width = b->style() == ButtonStyle::DropDown ? r.width() - 1 : r.width() - 4;
    picDn->setGeometry(r.left(), r.top() + r.height() - strip, std::max(1, width), strip);
    picUp->setGeometry(r.left(), r.top(), std::max(1, width), strip);
    picL->setGeometry(r.left(), r.top(), strip, r.height());
    picR->setGeometry(r.left() + r.width() - 4, r.top(), strip, r.height());
    for (QWidget* s : {picUp, picDn, picL, picR}) {
        s->show();
        // Raised at each marking so that the strips lie above buttons added after them.
        s->raise();
    }
}

void frmMain::ScrollPreviewToItem(const QString& strKey)
{
    MarkPreviewButton(strKey);
    const Button b = tlbPreview->button(strKey);
    if (!b)
        return;
    const QRect r = b->rect();
    const int left = tlbPreview->x() + r.left();
    const int width = r.width();
    // No scrolling while the button has at least its own width free on either side. With a window
    // 400 wide and a button of 30, a left edge from 30 to 340 stays put.
    if (left >= width && left <= centralWidget()->width() - 2 * width)
        return;
    const int index = b->index();
    // Puts the button third from the left, with two neighbours before it: button 10 gives the
    // value 8, which moves button 8 to the edge. The first two buttons give the start position.
    HScroll1->setValue(index <= 2 ? 1 : index - 2);
}

void frmMain::HScroll1_Change()
{
    if (!mblnPreviewScrollSync)
        return;
    // Value 1 puts the toolbar at 3, and each further step shifts it left by one button: value 4
    // with a width of 30 gives 3 - 90 = -87.
    tlbPreview->move(3 - (HScroll1->value() - 1) * PreviewButtonWidth(), tlbPreview->y());
}

int frmMain::PreviewButtonWidth() const
{
    // The uniform button width; a drop-down's arrow adds its own.
    for (int n = 1; n <= tlbPreview->count(); ++n)
        if (tlbPreview->button(n)->style() == ButtonStyle::Default)
            return tlbPreview->button(n)->rect().width();
    // Reached if the bar is empty or has no button of the default style to measure.
    return ButtonBarIconsSize + 8;
}

void frmMain::SelectItemByKey(const QString& strKey, bool blnRunNodeClick)
{
    const Node node = TreeView1->node(strKey);
    if (!node)
        return;
    // The click handler runs before the highlight moves. Without blnRunNodeClick only the
    // highlight and the scroll position of the tree change. An unknown key changes nothing.
    if (blnRunNodeClick)
        TreeView1_NodeClick(node);
    TreeView1->setSelectedItem(node);
    node->ensureVisible();
}

void frmMain::SelectBar(const QString& strKey)
{
    const Node bar = TreeView1->node(strKey);
    if (!bar)
        return;
    // Hidden while the selection moves, so that it does not repaint on the way.
    const bool updates = TreeView1->updatesEnabled();
    TreeView1->setUpdatesEnabled(false);
    // The root is left as it is; another bar is opened, and TreeView1_Expand runs for it before
    // its first child is looked up.
    if (bar != mtvRootNode) {
        bar->setExpanded(true);
        TreeView1_Expand(bar);
    }
    // The first item of the bar is selected, not the bar itself. A bar without children leaves the
    // selection alone.
    if (const Node first = bar->child()) {
        TreeView1->setSelectedItem(first);
        first->ensureVisible();
        TreeView1_NodeClick(first);
    }
    // Restores the former state instead of switching updates on, so a caller that had turned them
    // off keeps them off.
    TreeView1->setUpdatesEnabled(updates);
}

void frmMain::tlbPreview_ButtonClick(const Button& button)
{
    mblnPreviewDragStep = false;
    mblnPreviewPress = true;
    SelectItemByKey(button->key(), true);
    MarkPreviewButton(button->key());
    mblnPreviewPress = false;
    const qint64 now = MonotonicMs();
    // Two clicks within the double-click time open the linked bar. With 500 ms, clicks at 1000 and
    // 1300 count to 2 and open it, while a second click at 1600 starts a new count at 1. Half a
    // second is used if Icons is not set.
    const qint64 interval = qint64(double(Icons ? Icons->msngDoubleClickTime : 0.5f) * 1000.0);
    if (m_FirstClickTime < 0 || now - m_FirstClickTime > interval) {
        m_FirstClickTime = now;
        mintClickCount = 0;
    }
    ++mintClickCount;
    if (mintClickCount < 2)
        return;
    mintClickCount = 0;
    if (button->style() == ButtonStyle::DropDown && button->menuCount() >= 1)
        tlbPreview_ButtonMenuClick(button->menuEntry(1));
}

void frmMain::tlbPreview_ButtonMenuClick(const ButtonMenu& entry)
{
    mblnPreviewPress = false;
    mblnPreviewDragStep = false;
    // A known node is opened if it has children and ignored if it is empty. Without a node the tag
    // is tried as the main bar's file, and a name that fails there too is shown in a message.
    if (entry.key != DataNotFoundString) {
        const Node bar = TreeView1->node(entry.key);
        if (!bar || bar->children() == 0)
            return;
        OpenLinkedBar(bar);
    } else if (Bars.IsMainBar(entry.tag.toString())) {
        OpenLinkedBar(mtvRootNode);
    } else {
        platform::ui::msgBox(InsertText(GetResourceString(2153), entry.tag.toString()), platform::ui::Buttons::OK,
                             platform::ui::MessageIcon::Exclamation, 1, Title());
    }
}

bool frmMain::HScroll1_KeyDown(int lngKeyCode, Qt::KeyboardModifiers shift)
{
    if (shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false; // the tree's key handler comes with the Edit keys
    if (!mtvSelectedNode)
        return false;
    Node next;
    // The arrows move between siblings, so the selection stays within its bar. At either end the
    // result is false and the scroll bar gets the key itself, as PreviewWheelFilter passes this
    // result on.
    if (lngKeyCode == Qt::Key_Right || lngKeyCode == Qt::Key_Down)
        next = mtvSelectedNode->next();
    else if (lngKeyCode == Qt::Key_Left || lngKeyCode == Qt::Key_Up)
        next = mtvSelectedNode->previous();
    else
        return false;
    if (!next)
        return false;
    TreeView1_NodeClick(next);
    TreeView1->setSelectedItem(next);
    next->ensureVisible();
    return true;
}

void frmMain::clsMouseWheel_MouseWheel(int lngDirection)
{
    // The clamp keeps a step of three positions from passing either end of the row.
    HScroll1->setValue(std::clamp(HScroll1->value() + lngDirection, HScroll1->minimum(), HScroll1->maximum()));
}

void frmMain::tlbPreview_OLEDragOver(const QMimeData* data, int& effect, double x, int state)
{
    if (state == platform::ui::DragLeave) {
        mintDragOverIndex = 0; // a new drag selects the button under it again
        return;
    }
    if (!platform::ui::hasFiles(data)) {
        effect = platform::ui::DropEffectNone;
        return;
    }
    const int px = int(x / platform::ui::twipsPerPixelX());
    for (int n = 1; n <= tlbPreview->count(); ++n) {
        const QRect r = tlbPreview->button(n)->rect();
        // The remembered index keeps the repeated move events over one button from selecting it
        // again and again. Zero stands for no button, as the buttons count from 1.
        if (px > r.left() && px < r.left() + r.width() && n != mintDragOverIndex) {
            mintDragOverIndex = n;
            SelectItemByKey(tlbPreview->button(n)->key(), true);
        }
    }
}

void frmMain::tlbPreview_OLEDragDrop(const QMimeData* data, int shift)
{
    // A drop ends the drag as well, so the index is reset here just as on leaving.
    mintDragOverIndex = 0;
    if (platform::ui::hasFiles(data))
        emit PreviewFilesDropped(data, shift);
}

bool frmMain::PreviewWheelFilter(QObject* watched, QEvent* event)
{
    if (watched == HScroll1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        return HScroll1_KeyDown(key->key(), key->modifiers());
    }
    if (event->type() != QEvent::Wheel)
        return false;
    // Wheel events the tree or a field did not take reach the window; those
    // on the preview frame are taken here first.
    if (watched != centralWidget() && watched != picBarFrame)
        return false;
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    // Fine wheels send less than a full notch of 120 at a time, so the remainder is kept between
    // events: three events of -40 make one step of 3 to the right, and a single -150 makes one
    // step and leaves -30. Turning the other way uses up the remainder before it scrolls back.
    m_WheelRest += delta;
    while (m_WheelRest <= -120) {
        m_WheelRest += 120;
        clsMouseWheel_MouseWheel(3);
    }
    while (m_WheelRest >= 120) {
        m_WheelRest -= 120;
        clsMouseWheel_MouseWheel(-3);
    }
    return true;
}

} // namespace velmot
