// The preview bar: one row of buttons for the bar of the selection, its
// drop-downs into linked bars, the frame around the selected item's button,
// and moving through it by click, keys and wheel.
#include "velmot/tests/VelmotFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "platform/ui/screen.h"
#include <QScrollBar>
#include <QThread>
#include <QWheelEvent>

namespace {

using platform::ui::Answer;
using platform::ui::Button;
using platform::ui::ButtonStyle;
using platform::ui::Node;
using velmot::frmMain;
using velmot::test::VelmotWindowTest;

// Three buttons, a separator, a line break, a sub-bar, a second link to the
// sub-bar, a link to the main bar itself and one to a missing bar.
const QByteArray kMain = "[Buttonbar]\r\nButtoncount=9\r\n"
                         "button1=a.ico\r\ncmd1=C:\\Tools\\a.exe\r\nmenu1=A\r\n"
                         "button2=a.ico\r\ncmd2=C:\\Tools\\b.exe\r\nmenu2=B\r\n"
                         "button3=a.ico\r\ncmd3=C:\\Tools\\c.exe\r\nmenu3=C\r\n"
                         "button4=\r\n"
                         "button5=\r\ncmd5=-2\r\n"
                         "button6=a.ico\r\ncmd6=C:\\Bars\\sub.bar\r\nmenu6=Sub\r\n"
                         "button7=a.ico\r\ncmd7=C:\\Bars\\sub.bar\r\nmenu7=Again\r\n"
                         "button8=a.ico\r\ncmd8=C:\\Bars\\main.bar\r\nmenu8=Self\r\n"
                         "button9=a.ico\r\ncmd9=%Commander_Path%\\gone.bar\r\nmenu9=Gone\r\n";
const QByteArray kSub = "[Buttonbar]\r\nButtoncount=3\r\nbutton1=x.ico\r\ncmd1=cm_X\r\nmenu1=X\r\n"
                        "button2=y.ico\r\ncmd2=cm_Y\r\nmenu2=Y\r\n"
                        "button3=z.ico\r\ncmd3=C:\\Bars\\main.bar\r\nmenu3=Back\r\n";

QByteArray Thirty()
{
    QByteArray out = "[Buttonbar]\r\nButtoncount=30\r\n";
    for (int n = 1; n <= 30; ++n)
        out += QByteArray("button") + QByteArray::number(n) + "=a.ico\r\ncmd" + QByteArray::number(n)
            + "=C:\\Tools\\t" + QByteArray::number(n) + ".exe\r\nmenu" + QByteArray::number(n) + "=T"
            + QByteArray::number(n) + "\r\n";
    return out;
}

class VelmotPreview : public VelmotWindowTest {
protected:
    frmMain& startBar(const QByteArray& bar)
    {
        put("Bars\\main.bar", bar);
        put("Bars\\sub.bar", kSub);
        putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\nShowFileIcon=0\r\n");
        return start(QStringLiteral("C:\\Bars\\main.bar"));
    }
    Node item(int n) const { return window().mtvRootNode->childNodes().at(size_t(n - 1)); }
    void select(const Node& node)
    {
        window().TreeView1->setSelectedItem(node);
        window().TreeView1_NodeClick(node);
    }
    QString shown() const { return window().mtvSelectedNode->text().trimmed(); }
    Button button(int n) const { return window().tlbPreview->button(n); }
    void wheel(int angle)
    {
        QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, angle), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(window().picBarFrame, &e);
    }
    bool key(int code)
    {
        QKeyEvent e(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(window().HScroll1, &e);
        return e.isAccepted();
    }
};

TEST_F(VelmotPreview, ButtonsAndLinkedBars)
{
    frmMain& w = startBar(kMain);
    ASSERT_EQ(w.tlbPreview->count(), 9);
    for (int n = 1; n <= 9; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(button(n)->key(), item(n)->key());
        EXPECT_TRUE(button(n)->caption().isEmpty());
        EXPECT_TRUE(button(n)->toolTipText().isEmpty());
    }
    EXPECT_EQ(button(1)->image(), item(1)->image());
    EXPECT_EQ(button(4)->image().toString(), "i4");
    EXPECT_EQ(button(5)->image().toString(), "i9");
    EXPECT_EQ(button(1)->style(), ButtonStyle::Default);
    // The main bar's own file is a plain button in the main bar.
    EXPECT_EQ(button(8)->style(), ButtonStyle::Default);
    for (int n : {6, 7, 9}) {
        ASSERT_EQ(button(n)->style(), ButtonStyle::DropDown);
        ASSERT_EQ(button(n)->menuCount(), 1);
        EXPECT_EQ(button(n)->menuEntry(1).text, "Edit linked button bar");
    }

    // The sub-bar's entry opens it; the back button leads to the main bar.
    w.tlbPreview_ButtonMenuClick(button(6)->menuEntry(1));
    EXPECT_EQ(shown(), "X");
    ASSERT_EQ(w.tlbPreview->count(), 3);
    ASSERT_EQ(button(3)->style(), ButtonStyle::DropDown);
    w.tlbPreview_ButtonMenuClick(button(3)->menuEntry(1));
    EXPECT_EQ(shown(), "A");
    EXPECT_EQ(w.TreeView1->selectedItem(), item(1));

    // The second link goes to the loaded sub-bar.
    w.tlbPreview_ButtonMenuClick(button(7)->menuEntry(1));
    EXPECT_EQ(shown(), "X");
    EXPECT_EQ(w.mtvSelectedNode->parent(), item(6));

    select(item(1));
    script.expectMessage(QStringLiteral("Cannot find linked button bar \"C:\\TC\\gone.bar\""), Answer::OK);
    w.tlbPreview_ButtonMenuClick(button(9)->menuEntry(1));
    EXPECT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(shown(), "A");

    // A bar without items leaves the toolbar empty.
    const Node empty = w.TreeView1->add(w.mtvRootNode, platform::ui::Relation::Child, "kEmpty", "Empty");
    w.BuildPreviewBar(empty);
    EXPECT_EQ(w.tlbPreview->count(), 0);
}

TEST_F(VelmotPreview, ClicksSelectAndFrameOnlyAnotherBarRebuilds)
{
    frmMain& w = startBar(kMain);
    const Button first = button(1);
    w.tlbPreview_ButtonClick(button(3));
    EXPECT_EQ(shown(), "C");
    EXPECT_EQ(w.TreeView1->selectedItem(), item(3));
    EXPECT_EQ(w.txtCommand->text(), "C:\\Tools\\c.exe");
    const QRect r = button(3)->rect();
    EXPECT_EQ(w.picUp->geometry().left(), r.left());
    EXPECT_EQ(w.picR->geometry().left(), r.left() + r.width() - 4);
    EXPECT_EQ(w.picDn->geometry().bottom(), r.bottom());
    // Drawn in the highlight colour over the button.
    const QImage drawn = w.tlbPreview->grab().toImage();
    EXPECT_EQ(drawn.pixelColor(w.picUp->geometry().center()), w.palette().color(QPalette::Highlight));
    EXPECT_EQ(drawn.pixelColor(w.picR->geometry().center()), w.palette().color(QPalette::Highlight));
    // Another item of the same bar moves the frame only.
    select(item(2));
    EXPECT_TRUE(first->isValid());
    EXPECT_EQ(w.picUp->geometry().left(), button(2)->rect().left());
    // Another bar rebuilds.
    select(item(6)->child());
    EXPECT_FALSE(first->isValid());
    EXPECT_EQ(w.tlbPreview->count(), 3);

    // A double click on a drop-down opens its bar; on a plain button it
    // selects. The clicks above are older than the interval first.
    select(item(1));
    QThread::msleep(unsigned(w.Icons->msngDoubleClickTime * 1000) + 50);
    w.tlbPreview_ButtonClick(button(2));
    w.tlbPreview_ButtonClick(button(2));
    EXPECT_EQ(shown(), "B");
    EXPECT_EQ(w.tlbPreview->count(), 9);
    w.tlbPreview_ButtonClick(button(7));
    w.tlbPreview_ButtonClick(button(7));
    EXPECT_EQ(shown(), "X");
}

TEST_F(VelmotPreview, KeysWheelAndScrollingIntoView)
{
    frmMain& w = startBar(Thirty());
    ASSERT_EQ(w.HScroll1->maximum(), 30);
    // Wheel: three buttons a notch, kept in range; small steps add up.
    const struct {
        int from, angle, to;
    } turns[] = {{1, -120, 4}, {29, -120, 30}, {2, 120, 1}, {10, -240, 16}};
    for (const auto& t : turns) {
        w.HScroll1->setValue(t.from);
        wheel(t.angle);
        EXPECT_EQ(w.HScroll1->value(), t.to) << t.from << " " << t.angle;
    }
    w.HScroll1->setValue(10);
    wheel(-60);
    EXPECT_EQ(w.HScroll1->value(), 10);
    wheel(-60);
    EXPECT_EQ(w.HScroll1->value(), 13);
    // The toolbar follows the scroll bar by whole buttons.
    EXPECT_EQ(w.tlbPreview->x(), 3 - 12 * button(1)->rect().width());

    // A selection out of view keeps two buttons to its left.
    w.HScroll1->setValue(1);
    select(item(25));
    EXPECT_EQ(w.HScroll1->value(), 23);
    select(item(2));
    EXPECT_EQ(w.HScroll1->value(), 1);
    // Move Up and Down bring the moved button back into view.
    select(item(25));
    w.HScroll1->setValue(1);
    w.MoveItem(true);
    EXPECT_EQ(w.HScroll1->value(), 24);
    EXPECT_EQ(w.picUp->geometry().left(), w.tlbPreview->button(26)->rect().left());
    w.HScroll1->setValue(1);
    w.MoveItem(false);
    EXPECT_EQ(w.HScroll1->value(), 23);
    w.SetDocumentChanged(false);
    select(item(2));

    // Arrow keys step through the siblings; at the end the scroll bar has the key.
    EXPECT_TRUE(key(Qt::Key_Right));
    EXPECT_EQ(shown(), "T3");
    EXPECT_TRUE(key(Qt::Key_Up));
    EXPECT_TRUE(key(Qt::Key_Left));
    EXPECT_EQ(shown(), "T1");
    key(Qt::Key_Left);
    EXPECT_EQ(shown(), "T1");
    select(item(30));
    const int value = w.HScroll1->value();
    key(Qt::Key_Down);
    EXPECT_EQ(shown(), "T30");
    EXPECT_EQ(w.HScroll1->value(), value + 1);
}

// The right-click half, and file drags that select the button under them
// once per button until the drag leaves.
TEST_F(VelmotPreview, RightClickHalvesAndFileDrags)
{
    frmMain& w = startBar(kMain);
    const int tw = platform::ui::twipsPerPixelX();
    const QRect r = button(2)->rect();
    emit w.tlbPreview->mouseDown(2, 0, double((r.left() + 2) * tw), 20);
    EXPECT_TRUE(w.mblnPreviewPress);
    EXPECT_EQ(shown(), "B");
    emit w.tlbPreview->mouseUp(2, 0, double((r.left() + 2) * tw), 20);
    EXPECT_TRUE(w.mblnPasteBefore);
    EXPECT_FALSE(w.mblnPreviewPress);
    w.mnuEdit->hide();
    emit w.tlbPreview->mouseUp(2, 0, double((r.right() - 2) * tw), 20);
    EXPECT_FALSE(w.mblnPasteBefore);
    w.mnuEdit->hide();

    QMimeData text;
    text.setText("words");
    int effect = 1;
    const double overThird = double((button(3)->rect().center().x()) * tw);
    w.tlbPreview_OLEDragOver(&text, effect, overThird, platform::ui::DragOver);
    EXPECT_EQ(effect, platform::ui::DropEffectNone);
    EXPECT_EQ(shown(), "B");

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(sandbox.path("x.txt"))});
    effect = 1;
    w.tlbPreview_OLEDragOver(&files, effect, overThird, platform::ui::DragOver);
    EXPECT_EQ(effect, 1);
    EXPECT_EQ(shown(), "C");
    select(item(1));
    w.tlbPreview_OLEDragOver(&files, effect, overThird, platform::ui::DragOver);
    EXPECT_EQ(shown(), "A");
    w.tlbPreview_OLEDragOver(&files, effect, overThird, platform::ui::DragLeave);
    w.tlbPreview_OLEDragOver(&files, effect, overThird, platform::ui::DragEnter);
    EXPECT_EQ(shown(), "C");

    // Only files are taken: they become a button after the one under the drop.
    int dropped = 0;
    QObject::connect(&w, &frmMain::PreviewFilesDropped, [&dropped](const QMimeData*, int) { ++dropped; });
    const int buttons = w.tlbPreview->count();
    w.tlbPreview_OLEDragDrop(&text, 0);
    EXPECT_EQ(w.tlbPreview->count(), buttons);
    w.tlbPreview_OLEDragDrop(&files, 0);
    EXPECT_EQ(dropped, 1);
    EXPECT_EQ(w.tlbPreview->count(), buttons + 1);
    EXPECT_EQ(shown(), "x.txt");
    EXPECT_EQ(w.mintDragOverIndex, 0);
    w.SetDocumentChanged(false);
}

// The preview's drag: past the neighbour's edge (16 pixels beyond the
// uniform width to the right, any distance to the left) the item moves one
// place a step, never out of its bar; the right button, the ends and a
// finished press do nothing.
TEST_F(VelmotPreview, DraggingAButtonMovesItsItemAPlaceAStep)
{
    frmMain& w = startBar(kMain);
    const int tw = platform::ui::twipsPerPixelX();
    const auto move = [&](int buttons, int px) { emit w.tlbPreview->mouseMove(buttons, 0, double(px * tw), 20.0); };
    const auto order = [&] {
        QStringList out;
        for (const Node& n : w.mtvRootNode->childNodes())
            out << n->text().trimmed();
        return out;
    };
    const auto previewOrder = [&] {
        QStringList out;
        for (int n = 1; n <= w.tlbPreview->count(); ++n)
            out << w.TreeView1->node(button(n)->key())->text().trimmed();
        return out;
    };
    const Node b = item(2);
    const int bw = w.PreviewButtonWidth();
    int left = button(2)->rect().left();
    emit w.tlbPreview->mouseDown(1, 0, double((left + 2) * tw), 20.0);
    w.Bars.ItemTable[0].Changed = 0;
    w.SetDocumentChanged(false);
    const QStringList start = order();

    move(1, left + bw + 16);
    EXPECT_EQ(order(), start) << "not yet past the threshold";
    move(1, left + bw + 17);
    EXPECT_EQ(order().mid(0, 3), (QStringList{"A", "C", "B"}));
    EXPECT_EQ(previewOrder(), order());
    EXPECT_EQ(w.mbtnPreviewDragged->key(), b->key());
    EXPECT_EQ(w.mbtnPreviewDragged->index(), 3);
    EXPECT_EQ(w.picUp->geometry().left(), button(3)->rect().left()) << "the frame follows";
    EXPECT_EQ(w.mtvSelectedNode, b);
    EXPECT_EQ(w.TreeView1->selectedItem(), b);
    EXPECT_TRUE(w.mblnChanged);
    EXPECT_EQ(w.Bars.ItemTable[0].Changed, -1);
    EXPECT_FALSE(w.mblnPreviewDragStep);

    // The same point again is short of the moved button's threshold.
    move(1, left + bw + 17);
    EXPECT_EQ(order().mid(0, 3), (QStringList{"A", "C", "B"}));
    // Leftwards: before the previous button, twice.
    left = w.mbtnPreviewDragged->rect().left();
    move(1, left - 1);
    EXPECT_EQ(order().mid(0, 3), (QStringList{"A", "B", "C"}));
    move(1, w.mbtnPreviewDragged->rect().left() - 1);
    EXPECT_EQ(order().mid(0, 3), (QStringList{"B", "A", "C"}));
    // The first button to the left: nothing; the right button alone: nothing.
    move(1, -5);
    EXPECT_EQ(order().mid(0, 3), (QStringList{"B", "A", "C"}));
    move(2, w.mbtnPreviewDragged->rect().left() + bw + 40);
    EXPECT_EQ(order().mid(0, 3), (QStringList{"B", "A", "C"}));
    emit w.tlbPreview->mouseUp(1, 0, 20.0, 20.0);
    move(1, w.mbtnPreviewDragged->rect().left() + bw + 40);
    EXPECT_EQ(order().mid(0, 3), (QStringList{"B", "A", "C"})) << "the press is over";

    // The last button to the right: nothing.
    const Button last = button(w.tlbPreview->count());
    emit w.tlbPreview->mouseDown(1, 0, double((last->rect().left() + 2) * tw), 20.0);
    const QStringList atEnd = order();
    move(1, last->rect().left() + bw + 40);
    EXPECT_EQ(order(), atEnd);
    emit w.tlbPreview->mouseUp(1, 0, 20.0, 20.0);
    w.mnuEdit->hide();
    script.expectMessage("Save changes to", Answer::No);
}

// A long drag keeps the dragged button in view: the scroll bar names it and
// the bar moves by a button when it comes near the right edge.
TEST_F(VelmotPreview, ADraggedButtonStaysInView)
{
    frmMain& w = startBar(Thirty());
    const int tw = platform::ui::twipsPerPixelX();
    const int bw = w.PreviewButtonWidth();
    const int inner = w.centralWidget()->width();
    emit w.tlbPreview->mouseDown(1, 0, double((button(1)->rect().left() + 2) * tw), 20.0);
    for (int step = 2; step <= 25; ++step) {
        SCOPED_TRACE(step);
        const Button b = w.mbtnPreviewDragged;
        emit w.tlbPreview->mouseMove(1, 0, double((b->rect().left() + bw + 17) * tw), 20.0);
        ASSERT_EQ(w.mbtnPreviewDragged->index(), step);
        EXPECT_EQ(w.HScroll1->value(), step);
        const int shownAt = w.tlbPreview->x() + w.mbtnPreviewDragged->rect().left();
        EXPECT_LE(shownAt, inner - 2 * bw);
        EXPECT_GE(shownAt, 0);
    }
    EXPECT_LT(w.tlbPreview->x(), 3) << "the bar moved with it";
    EXPECT_EQ(item(25)->text().trimmed(), "T1");
    emit w.tlbPreview->mouseUp(1, 0, 20.0, 20.0);
    script.expectMessage("Save changes to", Answer::No);
}

// The edits change single buttons; only Add Sub-bar rebuilds, for the new bar.
TEST_F(VelmotPreview, EditsKeepThePreviewInStep)
{
    frmMain& w = startBar(kMain);
    const Button first = button(1);
    select(item(2));
    w.mnuEditAddCommand_Click();
    ASSERT_EQ(w.tlbPreview->count(), 10);
    EXPECT_EQ(button(3)->key(), w.mtvSelectedNode->key()) << "right after the selected one";
    EXPECT_EQ(button(3)->image(), w.mtvSelectedNode->image());
    EXPECT_TRUE(first->isValid()) << "no rebuild";

    script.expectOpen(QStringLiteral("C:\\TC\\fresh.bar"), "Open");
    w.mnuEditAddSubBar_Click();
    EXPECT_FALSE(first->isValid());
    ASSERT_EQ(w.tlbPreview->count(), 1);
    EXPECT_EQ(button(1)->key(), w.mtvSelectedNode->key()) << "the new bar's back button";
    EXPECT_EQ(button(1)->style(), ButtonStyle::DropDown);
    EXPECT_EQ(w.mtvSelectedNode->parent()->text(), "fresh.bar");
    script.expectMessage("Save changes to", Answer::No);
}

} // namespace
