// Rearranging the tree: Delete, Move Up and Down, the move engine the
// preview shares, Rename's refusals, drag and drop inside the tree and files
// dropped from a file manager; tree, records, preview and changed marks in
// step, and Save writing exactly the bars that changed.
#include "velmot/tests/VelmotFixture.h"

#include "common/mSettings.h"
#include "platform/core/paths.h"
#include "platform/ui/controls.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/screen.h"
#include "drusk/shared/frmMoveTo.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

using platform::ui::Answer;
using platform::ui::Node;
using velmot::frmMain;
using velmot::test::VelmotWindowTest;

const QByteArray kFive = "[Buttonbar]\r\nButtoncount=5\r\n"
                         "button1=a.ico\r\ncmd1=C:\\Tools\\a.exe\r\nmenu1=A\r\n"
                         "button2=b.ico\r\ncmd2=C:\\Bars\\sub.bar\r\nmenu2=Sub\r\n"
                         "button3=c.ico\r\ncmd3=C:\\Tools\\c.exe\r\nmenu3=C\r\n"
                         "button4=\r\niconic4=0\r\n"
                         "button5=e.ico\r\ncmd5=C:\\Tools\\e.exe\r\nmenu5=E\r\n";
const QByteArray kSub = "[Buttonbar]\r\nButtoncount=2\r\nbutton1=x.ico\r\ncmd1=cm_X\r\nmenu1=X\r\n"
                        "button2=y.ico\r\ncmd2=cm_Y\r\nmenu2=Y\r\n";

class VelmotMove : public VelmotWindowTest {
protected:
    frmMain& startFive(const QByteArray& velmotKeys = "ShowFileIcon=0\r\n")
    {
        put("Bars\\five.bar", kFive);
        put("Bars\\sub.bar", kSub);
        putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\n" + velmotKeys);
        frmMain& w = start(QStringLiteral("C:\\Bars\\five.bar"));
        beeps = 0;
        previousBeep = platform::ui::setBeepHandler([this] { ++beeps; });
        return w;
    }
    void TearDown() override
    {
        platform::ui::setBeepHandler(previousBeep);
        VelmotWindowTest::TearDown();
    }
    Node item(int n) const { return window().mtvRootNode->childNodes().at(size_t(n - 1)); }
    Node sub() const { return window().TreeView1->node(subKey); }
    void select(const Node& node)
    {
        window().TreeView1->setSelectedItem(node);
        window().TreeView1_NodeClick(node);
    }
    velmot::ButtonItem& record(const Node& node) { return *window().Bars.Record(node); }
    QStringList preview() const
    {
        QStringList out;
        for (int n = 1; n <= window().tlbPreview->count(); ++n) {
            const Node node = window().TreeView1->node(window().tlbPreview->button(n)->key());
            out << (node ? node->text().trimmed() : QStringLiteral("?"));
        }
        return out;
    }
    static QStringList texts(const Node& bar)
    {
        QStringList out;
        for (const Node& child : bar->childNodes())
            out << child->text().trimmed();
        return out;
    }
    void openSub()
    {
        Node s = item(2);
        subKey = s->key();
        s->setExpanded(true);
        window().TreeView1_Expand(s);
    }
    void clearMarks()
    {
        for (velmot::ButtonItem& r : window().Bars.ItemTable)
            r.Changed = 0;
        window().SetDocumentChanged(false);
    }
    // A point of the tree's client area on the node's label.
    QPoint pointOf(const Node& n) const
    {
        platform::ui::TreeView* tree = window().TreeView1;
        n->ensureVisible();
        for (int x = 4; x < tree->viewport()->width(); x += 6)
            for (int y = 1; y < tree->viewport()->height(); y += 2)
                if (tree->nodeAtPixel({x, y}) == n)
                    return {x, y};
        ADD_FAILURE() << "node not shown: " << n->text().toStdString();
        return {};
    }
    // A drag of a tree item: the press that makes it the drag source, the
    // tree's own drag data, one move and the drop, all at the target.
    int dragNode(const Node& from, const Node& to)
    {
        frmMain& w = window();
        QWidget* viewport = w.TreeView1->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, pointOf(from));
        int allowed = 0;
        std::unique_ptr<QMimeData> data(w.TreeView1->makeDragData(allowed));
        EXPECT_EQ(allowed, platform::ui::DropEffectMove);
        const QPoint at = pointOf(to);
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted() ? platform::ui::effectsFromActions(drop.dropAction()) : 0;
    }
    // Files from a file manager dropped at the node; the effect it sees.
    int dropFiles(QWidget* target, const QPoint& at, const QStringList& windowsPaths, bool ctrl)
    {
        QStringList host;
        for (const QString& p : windowsPaths)
            host << platform::resolveHostPath(p).value_or(p);
        std::unique_ptr<QMimeData> data(platform::ui::makeFileData(host));
        const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, mods);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, mods);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted() ? platform::ui::effectsFromActions(drop.dropAction()) : 0;
    }

    QString subKey;
    int beeps = 0;
    std::function<void()> previousBeep;
};

// Delete, step by step: the next item selected, the previous one at the end,
// a separator seeded into an emptied bar, a sub-bar gone with its items;
// only the bar that held the item is marked; Save writes exactly those bars.
TEST_F(VelmotMove, DeleteKeepsTreePreviewMarksAndSelection)
{
    frmMain& w = startFive();
    openSub();
    clearMarks();
    const Node x = sub()->child();
    const Node y = x->next();
    const QString yKey = y->key();

    // Any other item: the next one is selected.
    select(x);
    w.DeleteSelectedItem();
    EXPECT_EQ(texts(sub()), QStringList{"Y"});
    EXPECT_EQ(w.mtvSelectedNode, y);
    EXPECT_EQ(w.TreeView1->selectedItem(), y);
    EXPECT_EQ(preview(), QStringList{"Y"});
    EXPECT_EQ(record(sub()).Changed, -1);
    EXPECT_EQ(w.Bars.ItemTable[0].Changed, 0) << "the main bar stays";
    EXPECT_TRUE(w.mblnChanged);

    // The only item: a separator seeded and selected.
    w.DeleteSelectedItem();
    ASSERT_EQ(sub()->children(), 1);
    EXPECT_EQ(sub()->child()->tag().toString(), "t1");
    EXPECT_EQ(w.mtvSelectedNode, sub()->child());
    EXPECT_EQ(w.tlbPreview->count(), 1);
    EXPECT_EQ(w.tlbPreview->button(1)->key(), sub()->child()->key());
    EXPECT_EQ(w.Bars.FindItemIndex(yKey), w.Bars.LastItemIndex + 1) << "the record lost its key";

    // The last of several: the previous one is selected.
    select(item(5));
    w.DeleteSelectedItem();
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "Sub", "C", ""}));
    EXPECT_EQ(w.mtvSelectedNode, item(4));
    EXPECT_EQ(preview(), (QStringList{"A", "Sub", "C", ""}));
    EXPECT_EQ(w.Bars.ItemTable[0].Changed, -1);

    // Root: nothing.
    w.mtvSelectedNode = w.mtvRootNode;
    w.DeleteSelectedItem();
    EXPECT_TRUE(w.mtvRootNode->isValid());
    EXPECT_EQ(w.mtvRootNode->children(), 4);

    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(bytesOf("C:\\Bars\\five.bar"),
              "[Buttonbar]\r\nButtoncount=4\r\n"
              "button1=a.ico\r\ncmd1=C:\\Tools\\a.exe\r\nmenu1=A\r\n"
              "button2=b.ico\r\ncmd2=C:\\Bars\\sub.bar\r\nmenu2=Sub\r\n"
              "button3=c.ico\r\ncmd3=C:\\Tools\\c.exe\r\nmenu3=C\r\n"
              "button4=\r\niconic4=0\r\n");
    EXPECT_EQ(bytesOf("C:\\Bars\\sub.bar"), "[Buttonbar]\r\nButtoncount=1\r\nbutton1=\r\niconic1=0\r\n");
}

// Deleting a sub-bar: its subtree leaves the tree, the bar-list button hides,
// its file stays as it was, and none of its items is met again.
TEST_F(VelmotMove, DeleteASubBar)
{
    frmMain& w = startFive();
    openSub();
    clearMarks();
    ASSERT_TRUE(w.tlbButtonBarList->isVisible());
    const QStringList keys = {subKey, sub()->child()->key(), sub()->child()->next()->key()};
    select(sub());
    w.DeleteSelectedItem();
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "C", "", "E"}));
    EXPECT_EQ(w.mtvSelectedNode, item(2)) << "the item that followed";
    EXPECT_FALSE(w.tlbButtonBarList->isVisible());
    for (const QString& key : keys)
        EXPECT_EQ(w.TreeView1->node(key), nullptr);
    EXPECT_LT(w.Bars.FindItemByCommand("cm_Y"), 0) << "the duplicate question never meets it";
    EXPECT_EQ(preview(), (QStringList{"A", "C", "", "E"}));
    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(bytesOf("C:\\Bars\\sub.bar"), kSub);
    EXPECT_FALSE(bytesOf("C:\\Bars\\five.bar").contains("sub.bar"));
}

// Move Up and Down: one place, over any kind, never out of the bar; nothing
// at the ends and no beep; a beep on the root; a sub-bar moves with its items
// and only the bar holding it is marked.
TEST_F(VelmotMove, MoveUpAndDown)
{
    frmMain& w = startFive();
    openSub();
    clearMarks();
    const struct Case {
        const char* name;
        int selected;
        bool down;
        QStringList after;
    } cases[] = {
        {"up on the first: nothing", 1, false, {"A", "Sub", "C", "", "E"}},
        {"down on the last: nothing", 5, true, {"A", "Sub", "C", "", "E"}},
        {"down over a sub-bar, not into it", 1, true, {"Sub", "A", "C", "", "E"}},
        {"down over a separator", 3, true, {"Sub", "A", "", "C", "E"}},
        {"up: the sub-bar with its items", 1, true, {"A", "Sub", "", "C", "E"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Node moved = item(c.selected);
        select(moved);
        w.MoveItem(c.down);
        EXPECT_EQ(texts(w.mtvRootNode), c.after);
        EXPECT_EQ(preview(), c.after);
        EXPECT_EQ(w.mtvSelectedNode, moved);
        EXPECT_EQ(w.TreeView1->selectedItem(), moved);
    }
    EXPECT_EQ(beeps, 0);
    EXPECT_EQ(texts(sub()), (QStringList{"X", "Y"}));
    EXPECT_EQ(record(sub()).Changed, 0) << "the sub-bar's own file stays";
    EXPECT_EQ(w.Bars.ItemTable[0].Changed, -1);
    EXPECT_EQ(w.tlbPreview->button(subKey)->style(), platform::ui::ButtonStyle::DropDown);
    w.mtvSelectedNode = w.mtvRootNode;
    w.MoveItem(true);
    EXPECT_EQ(beeps, 1);
    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(bytesOf("C:\\Bars\\sub.bar"), kSub);
    EXPECT_EQ(barAsHostReads("C:\\Bars\\five.bar"),
              "Buttoncount=5\r\n"
              "button1=a.ico\r\ncmd1=C:\\Tools\\a.exe\r\nmenu1=A\r\n"
              "button2=b.ico\r\ncmd2=C:\\Bars\\sub.bar\r\nmenu2=Sub\r\n"
              "button3=\r\niconic3=0\r\n"
              "button4=c.ico\r\ncmd4=C:\\Tools\\c.exe\r\nmenu4=C\r\n"
              "button5=e.ico\r\ncmd5=C:\\Tools\\e.exe\r\nmenu5=E\r\n");
}

// The engine the preview's drag calls: after or before a relative, the
// preview in the tree's order, a drop onto the item below moves it down,
// onto itself or into its own contents nothing.
TEST_F(VelmotMove, RecreateNodeAt)
{
    using Place = frmMain::Place;
    frmMain& w = startFive();
    openSub();
    select(item(1));
    clearMarks();
    const Node a = item(1);
    w.RecreateNodeAt(item(4), a, Place::After);
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"Sub", "C", "", "A", "E"}));
    EXPECT_EQ(preview(), texts(w.mtvRootNode));
    EXPECT_EQ(w.mtvSelectedNode, a);
    EXPECT_EQ(w.mtvCurrentBar, w.mtvRootNode);
    EXPECT_TRUE(w.mblnChanged);
    EXPECT_EQ(w.Bars.ItemTable[0].Changed, -1);

    w.RecreateNodeAt(item(1), a, Place::Before);
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "Sub", "C", "", "E"}));
    EXPECT_EQ(preview(), texts(w.mtvRootNode));
    w.RecreateNodeAt(item(2), a, Place::Before); // the item right below: one place down
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"Sub", "A", "C", "", "E"}));
    EXPECT_EQ(preview(), texts(w.mtvRootNode));
    EXPECT_EQ(w.tlbPreview->button(subKey)->style(), platform::ui::ButtonStyle::DropDown);

    w.RecreateNodeAt(a, a, Place::Before);
    w.RecreateNodeAt(sub()->child(), sub(), Place::Before);
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"Sub", "A", "C", "", "E"}));
    EXPECT_EQ(texts(sub()), (QStringList{"X", "Y"}));

    // Into another bar: the preview loses the button; the bar left keeps a
    // separator when it empties, and both bars are marked.
    clearMarks();
    const Node x = sub()->child();
    const Node y = x->next();
    w.RecreateNodeAt(item(5), x, Place::After);
    w.RecreateNodeAt(item(5), y, Place::After);
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"Sub", "A", "C", "", "E", "Y", "X"}));
    ASSERT_EQ(sub()->children(), 1);
    EXPECT_EQ(sub()->child()->tag().toString(), "t1");
    EXPECT_EQ(record(sub()).Changed, -1);
    EXPECT_EQ(w.Bars.ItemTable[0].Changed, -1);
    EXPECT_EQ(w.mtvSelectedNode, y);
    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(bytesOf("C:\\Bars\\sub.bar"), "[Buttonbar]\r\nButtoncount=1\r\nbutton1=\r\niconic1=0\r\n");
    EXPECT_TRUE(bytesOf("C:\\Bars\\five.bar").endsWith("button6=y.ico\r\ncmd6=cm_Y\r\nmenu6=Y\r\n"
                                                      "button7=x.ico\r\ncmd7=cm_X\r\nmenu7=X\r\n"));
}

// Drag and drop of tree items through the tree's drag events: below one
// place down, above one place up, the root before the first item, into its
// own sub-bar nothing; the source always sees None.
TEST_F(VelmotMove, DraggingTreeItems)
{
    frmMain& w = startFive();
    w.resize(900, 700);
    openSub();
    const struct Case {
        const char* name;
        int from;
        int to; // 0: the root
        QStringList after;
    } cases[] = {
        {"onto the item below: one place down", 3, 4, {"A", "Sub", "", "C", "E"}},
        {"onto the item above: one place up", 4, 3, {"A", "Sub", "C", "", "E"}},
        {"onto the root: before the first item", 5, 0, {"E", "A", "Sub", "C", ""}},
        {"the first onto the root: nothing", 1, 0, {"E", "A", "Sub", "C", ""}},
        {"onto itself: nothing", 2, 2, {"E", "A", "Sub", "C", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Node moved = item(c.from);
        EXPECT_EQ(dragNode(moved, c.to == 0 ? w.mtvRootNode : item(c.to)), 0);
        EXPECT_EQ(texts(w.mtvRootNode), c.after);
        EXPECT_EQ(preview(), c.after);
        if (c.from != c.to && !(c.from == 1 && c.to == 0)) {
            EXPECT_EQ(w.mtvSelectedNode, moved);
        }
        EXPECT_EQ(w.TreeView1->selectedItem(), w.mtvSelectedNode);
        EXPECT_EQ(w.TreeView1->dropHighlight(), nullptr);
    }
    EXPECT_EQ(dragNode(sub(), sub()->child()->next()), 0);
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"E", "A", "Sub", "C", ""}));
    EXPECT_EQ(texts(sub()), (QStringList{"X", "Y"}));

    // Into a sub-bar through one of its items: both bars marked, the preview
    // rebuilt for the bar the item entered.
    clearMarks();
    const Node c = item(4);
    dragNode(c, sub()->child()->next());
    EXPECT_EQ(texts(sub()), (QStringList{"X", "C", "Y"}));
    EXPECT_EQ(preview(), (QStringList{"X", "C", "Y"}));
    EXPECT_EQ(record(sub()).Changed, -1);
    EXPECT_EQ(w.Bars.ItemTable[0].Changed, -1);
    script.expectMessage("Save changes to", Answer::No);
}

// Holding a drag over a collapsed sub-bar opens it when Timer1 fires; over
// no node the timer stops; near the edges the tree scrolls one line.
TEST_F(VelmotMove, DragOverOpensSubBarsAndScrolls)
{
    frmMain& w = startFive();
    EXPECT_EQ(w.Timer1->interval(), 1200);
    const Node s = item(2);
    ASSERT_FALSE(s->expanded());
    QTest::mousePress(w.TreeView1->viewport(), Qt::LeftButton, {}, pointOf(item(1)));
    int allowed = 0;
    std::unique_ptr<QMimeData> data(w.TreeView1->makeDragData(allowed));
    QDragEnterEvent enter(pointOf(item(1)), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(w.TreeView1->viewport(), &enter);
    QDragMoveEvent over(pointOf(s), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(w.TreeView1->viewport(), &over);
    EXPECT_TRUE(over.isAccepted());
    EXPECT_TRUE(w.Timer1->enabled());
    EXPECT_EQ(w.TreeView1->dropHighlight(), s);
    w.Timer1_Timer();
    EXPECT_FALSE(w.Timer1->enabled());
    EXPECT_TRUE(s->expanded());
    EXPECT_EQ(texts(s), (QStringList{"X", "Y"}));

    w.Timer1->setEnabled(true);
    const QPoint empty(5, w.TreeView1->viewport()->height() - 2);
    QDragMoveEvent nothing(empty, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(w.TreeView1->viewport(), &nothing);
    EXPECT_FALSE(nothing.isAccepted());
    EXPECT_FALSE(w.Timer1->enabled());

    // Scrolling: a short tree with many items.
    for (int n = 0; n < 30; ++n) {
        select(item(1));
        w.mnuEditAddseparator_Click();
    }
    w.TreeView1->scrollToTop();
    QScrollBar* bar = w.TreeView1->verticalScrollBar();
    const int top = bar->value();
    const int h = w.TreeView1->viewport()->height();
    int effect = platform::ui::DropEffectMove;
    const double twipsY = TwipsPerPixelY;
    w.TreeView1_OLEDragOver(data.get(), effect, 1, 0, 10 * 15.0, (h - 3) * twipsY, platform::ui::DragOver);
    EXPECT_EQ(bar->value(), top + 1);
    w.TreeView1_OLEDragOver(data.get(), effect, 1, 0, 10 * 15.0, (h / 2) * twipsY, platform::ui::DragOver);
    EXPECT_EQ(bar->value(), top + 1) << "the middle does not scroll";
    w.TreeView1_OLEDragOver(data.get(), effect, 1, 0, 10 * 15.0, 3 * twipsY, platform::ui::DragOver);
    EXPECT_EQ(bar->value(), top);
    script.expectMessage("Save changes to", Answer::No);
}

// Files from a file manager: buttons after the target in list order, "cd "
// commands with Ctrl, the effect None so the source keeps them; the same
// through AddDroppedFiles, the preview's road.
TEST_F(VelmotMove, FilesDroppedFromAFileManager)
{
    frmMain& w = startFive();
    put("Drop\\one.exe", "MZ");
    put("Drop\\two.txt", "2");
    put("Drop\\three.exe", "MZ");
    const QStringList files = {"C:\\Drop\\one.exe", "C:\\Drop\\two.txt", "C:\\Drop\\three.exe"};
    const Node c = item(3);
    EXPECT_EQ(dropFiles(w.TreeView1->viewport(), pointOf(c), files, false), 0);
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "Sub", "C", "one.exe", "two.txt", "three.exe", "", "E"}));
    EXPECT_EQ(preview(), texts(w.mtvRootNode));
    EXPECT_EQ(record(item(4)).Cmd, "C:\\Drop\\one.exe");
    EXPECT_EQ(record(item(6)).Cmd, "C:\\Drop\\three.exe");
    EXPECT_EQ(w.mtvSelectedNode, item(6));

    put("Drop\\four.exe", "MZ");
    put("Drop\\five.exe", "MZ");
    EXPECT_EQ(dropFiles(w.TreeView1->viewport(), pointOf(w.mtvRootNode),
                        {"C:\\Drop\\four.exe", "C:\\Drop\\five.exe"}, true),
              0);
    EXPECT_EQ(texts(w.mtvRootNode).mid(0, 4), (QStringList{"A", "four.exe", "five.exe", "Sub"}));
    EXPECT_EQ(record(item(2)).Cmd, "cd C:\\Drop\\four.exe");
    EXPECT_EQ(record(item(3)).Cmd, "cd C:\\Drop\\five.exe");

    // The preview's road: the call alone, after the selection.
    put("Drop\\six.exe", "MZ");
    select(item(1));
    std::unique_ptr<QMimeData> data(
        platform::ui::makeFileData({platform::resolveHostPath("C:\\Drop\\six.exe").value_or(QString())}));
    w.AddDroppedFiles(data.get(), platform::ui::CtrlMask);
    EXPECT_EQ(texts(w.mtvRootNode).mid(0, 3), (QStringList{"A", "six.exe", "four.exe"}));
    EXPECT_EQ(record(item(2)).Cmd, "cd C:\\Drop\\six.exe");
    script.expectMessage("Save changes to", Answer::No);
}

// Rename: refused with a beep on the root, separators and line breaks;
// OneClickToRenameItem 1 selects on the press; a blank label keeps the old.
TEST_F(VelmotMove, Rename)
{
    frmMain& w = startFive();
    for (const Node& node : {w.mtvRootNode, item(4)}) {
        w.TreeView1->setSelectedItem(node);
        bool cancel = false;
        w.TreeView1_BeforeLabelEdit(cancel);
        EXPECT_TRUE(cancel) << node->text().toStdString();
    }
    EXPECT_EQ(beeps, 2);
    select(item(5));
    w.mnuEditAddLineBreak_Click();
    bool cancel = false;
    w.TreeView1_BeforeLabelEdit(cancel);
    EXPECT_TRUE(cancel) << "a line break";
    select(item(3));
    cancel = false;
    w.TreeView1_BeforeLabelEdit(cancel);
    EXPECT_FALSE(cancel);
    EXPECT_EQ(beeps, 3);

    QString blank = "   ";
    w.TreeView1_AfterLabelEdit(cancel, blank);
    EXPECT_EQ(blank, "C");
    EXPECT_EQ(record(item(3)).Menu, "C");

    OneClickToRenameItem = 1;
    QTest::mousePress(w.TreeView1->viewport(), Qt::LeftButton, {}, pointOf(item(1)));
    EXPECT_EQ(w.TreeView1->selectedItem(), item(1));
    EXPECT_EQ(w.mtvDragSource, item(1));
    QTest::mouseRelease(w.TreeView1->viewport(), Qt::LeftButton, {}, pointOf(item(1)));
    EXPECT_EQ(w.mtvDragSource, nullptr);
    OneClickToRenameItem = 0;
    script.expectMessage("Save changes to", Answer::No);
}

// The Edit menu's items reach their commands.
TEST_F(VelmotMove, TheEditMenuReachesTheCommands)
{
    frmMain& w = startFive();
    select(item(1));
    w.mnuEditMoveDown->trigger();
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"Sub", "A", "C", "", "E"}));
    w.mnuEditMoveUp->trigger();
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "Sub", "C", "", "E"}));
    select(item(3));
    w.mnuEditDelete->trigger();
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "Sub", "", "E"}));
    script.expectMessage("Save changes to", Answer::No);
}

// Move To through the dialog: the chooser offers the main bar and the sub-bars
// read so far; the chosen bar gets the item first; Cancel changes nothing;
// a sub-bar is refused; a bar left empty gets its separator; a remembered
// bar that is gone preselects the main bar.
class VelmotMoveTo : public VelmotMove {
protected:
    // Answers the dialog: the bar captioned `choice` (empty: Cancel). What
    // it offered, preselected and showed is kept.
    void moveTo(const QString& choice, bool fromMenu = false)
    {
        ++dialogs;
        script.expectDialog(QStringLiteral("frmMoveTo"), [this, choice](QDialog& dialog) {
            auto& frm = static_cast<drusk::frmMoveTo&>(dialog);
            offered.clear();
            for (const Node& n : frm.TreeView1->nodes())
                offered << n->text();
            preselected = frm.mtvChosenNode ? frm.mtvChosenNode->text() : QString();
            look = {frm.windowTitle(), frm.Label1->text()};
            okEnabled = frm.cmdOK->isEnabled();
            if (choice.isEmpty()) {
                frm.cmdCancel_Click();
                return;
            }
            for (const Node& n : frm.TreeView1->nodes())
                if (n->text() == choice)
                    frm.TreeView1_NodeClick(n);
            frm.cmdOK_Click();
        });
        if (fromMenu)
            window().mnuEditMoveTo->trigger();
        else
            window().mnuEditMoveTo_Click();
        EXPECT_EQ(script.pending(), 0);
    }
    int dialogs = 0;
    QStringList offered, look;
    QString preselected;
    bool okEnabled = false;
};

TEST_F(VelmotMoveTo, IntoTheMainBarAndASubBar)
{
    frmMain& w = startFive();
    openSub();
    clearMarks();
    const QString root = w.mtvRootNode->text();

    // The main bar preselected, OK at once: the item first in the main bar.
    const Node c = item(3);
    select(c);
    moveTo(root, true);
    EXPECT_EQ(offered, (QStringList{root, "Sub"}));
    EXPECT_EQ(preselected, root);
    EXPECT_TRUE(okEnabled);
    EXPECT_EQ(look, (QStringList{"Move To", "Move [C] to..."}));
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"C", "A", "Sub", "", "E"}));
    EXPECT_EQ(preview(), texts(w.mtvRootNode)) << "the preview in the new order";
    EXPECT_EQ(w.mtvSelectedNode, item(4)) << "the item that followed it";
    EXPECT_EQ(w.TreeView1->selectedItem(), item(4));
    EXPECT_EQ(w.Bars.ItemTable[0].Changed, -1);
    EXPECT_EQ(record(sub()).Changed, 0);
    EXPECT_TRUE(w.mblnChanged);

    // Into the sub-bar: first there, its button gone from the preview.
    select(item(5));
    moveTo(QStringLiteral("Sub"));
    EXPECT_EQ(texts(sub()), (QStringList{"E", "X", "Y"}));
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"C", "A", "Sub", ""}));
    EXPECT_EQ(preview(), texts(w.mtvRootNode));
    EXPECT_EQ(w.mtvSelectedNode, item(4)) << "the last item: the previous one";
    EXPECT_EQ(record(sub()).Changed, -1) << "the bar it entered";
    EXPECT_EQ(w.Bars.ItemTable[0].Changed, -1) << "the bar it left";

    // Cancel: nothing; the remembered bar is kept and preselected again.
    const QStringList before = texts(w.mtvRootNode);
    select(item(1));
    moveTo(QString());
    EXPECT_EQ(preselected, "Sub");
    EXPECT_EQ(texts(w.mtvRootNode), before);
    EXPECT_EQ(texts(sub()), (QStringList{"E", "X", "Y"}));
    select(item(1));
    moveTo(QString());
    EXPECT_EQ(preselected, "Sub");

    // A sub-bar: a beep and no dialog.
    select(sub());
    const int shown = int(script.messages().size());
    w.mnuEditMoveTo_Click();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(int(script.messages().size()), shown);
    EXPECT_EQ(script.pending(), 0);

    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(bytesOf("C:\\Bars\\five.bar"),
              "[Buttonbar]\r\nButtoncount=4\r\n"
              "button1=c.ico\r\ncmd1=C:\\Tools\\c.exe\r\nmenu1=C\r\n"
              "button2=a.ico\r\ncmd2=C:\\Tools\\a.exe\r\nmenu2=A\r\n"
              "button3=b.ico\r\ncmd3=C:\\Bars\\sub.bar\r\nmenu3=Sub\r\n"
              "button4=\r\niconic4=0\r\n");
    EXPECT_EQ(bytesOf("C:\\Bars\\sub.bar"),
              "[Buttonbar]\r\nButtoncount=3\r\n"
              "button1=e.ico\r\ncmd1=C:\\Tools\\e.exe\r\nmenu1=E\r\n"
              "button2=x.ico\r\ncmd2=cm_X\r\nmenu2=X\r\n"
              "button3=y.ico\r\ncmd3=cm_Y\r\nmenu3=Y\r\n");
}

TEST_F(VelmotMoveTo, AnEmptiedBarAndAGoneDestination)
{
    frmMain& w = startFive();
    openSub();
    clearMarks();
    const QString root = w.mtvRootNode->text();
    const Node x = sub()->child();
    const Node y = x->next();
    select(x);
    moveTo(root);
    select(y);
    moveTo(root);
    EXPECT_EQ(texts(w.mtvRootNode).mid(0, 3), (QStringList{"Y", "X", "A"}));
    // The bar left empty holds one separator, which is selected.
    ASSERT_EQ(sub()->children(), 1);
    EXPECT_EQ(sub()->child()->tag().toString(), "t1");
    EXPECT_EQ(w.mtvSelectedNode, sub()->child());
    EXPECT_EQ(preview(), QStringList{""});
    EXPECT_EQ(record(sub()).Changed, -1);

    // Into the sub-bar, which is then deleted: the main bar is preselected.
    select(item(1));
    moveTo(QStringLiteral("Sub"));
    EXPECT_EQ(texts(sub()), (QStringList{"Y", ""}));
    select(sub());
    w.DeleteSelectedItem();
    select(item(1));
    moveTo(QString());
    EXPECT_EQ(preselected, root);
    EXPECT_EQ(offered, QStringList{root});
    EXPECT_EQ(dialogs, 4);
    script.expectMessage("Save changes to", Answer::No);
}

} // namespace
