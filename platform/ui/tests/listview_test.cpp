/*
 * Drives a ListView through its calls and through simulated mouse, key and drag events, and checks
 * the rows, order, events and drawing data that result. The fixture tests start from the same
 * three keyed rows in three columns, while the others build a list of their own. Items are handles
 * that stay readable after their row is gone, so many checks hold one across a removal or a sort.
 * Item indexes and column numbers count from 1, but sub-items, sort keys and the Qt model count
 * from 0. Tests that click, type or drag must show the list first, since they work out pixel
 * positions from the rows on screen.
 */
#include <QApplication>
#include <algorithm>
#include <functional>
#include <QHeaderView>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/tests/qt_print.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/listview.h"
#include "platform/ui/testing/label_editor.h"
#include "platform/ui/screen.h"

using namespace platform::ui;

namespace {

// One column's texts in the present row order, so that a single comparison checks both the
// contents and the order. Column 0 is the item's own text and the later ones are its sub-items.
QStringList texts(const ListView& list, int column = 0)
{
    QStringList out;
    for (const Item& it : list.items())
        out << it->subItem(column);
    return out;
}

// Gives each test a fresh list with the rows k1, k2 and k3, unsorted and not yet shown. The
// captions differ in letter case and the codes in length, which the search and sort tests rely on.
struct ListFixture : ::testing::Test {
    ListView list;
    void SetUp() override
    {
        list.setObjectName("ListView1");
        list.addColumn("Description", 120);
        list.addColumn("Command", 80);
        list.addColumn("Code", 60, Qt::AlignRight);
        const char* rows[][3] = {{"Copy", "cm_Copy", "3101"},
                                 {"delete", "cm_Delete", "908"},
                                 {"Bold move", "cm_Move", "3102"}};
        int n = 0;
        for (auto& r : rows) {
            // The counter goes up before it is used, so the keys run from k1 to k3 and match the
            // rows' first indexes.
            Item it = list.add(0, QString("k%1").arg(++n), r[0]);
            it->setSubItem(1, r[1]);
            it->setSubItem(2, r[2]);
        }
    }
    // Needed before pointOf or a simulated click, because rows have no place on screen until the
    // window is exposed. The assertion leaves only this helper: a failure is recorded but the
    // calling test runs on.
    void showList()
    {
        list.resize(400, 200);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    }
    // Finds a row by probing downwards, pixel by pixel, 10 pixels in from the column's left edge.
    // The first hit is the row's top edge, so the point returned lies 2 pixels lower, inside the
    // row. A row scrolled out of view fails the test and gives a null point.
    QPoint pointOf(const Item& it, int column = 0)
    {
        for (int y = 1; y < list.viewport()->height(); ++y) {
            const int x = list.header()->sectionViewportPosition(column) + 10;
            if (list.itemAtPixel({x, y}) == it)
                return {x, y + 2};
        }
        ADD_FAILURE() << "row not on screen";
        return {};
    }
};

} // namespace

TEST_F(ListFixture, RowsHaveKeysIndexesSubItemsAndTheirOwnLooks)
{
    EXPECT_EQ(list.count(), 3);
    EXPECT_EQ(list.add(0, "K2", "dup"), nullptr) << "keys are unique ignoring case";
    Item second = list.item("k2");
    ASSERT_NE(second, nullptr);
    // Indexes count from 1: k2 was added second and so has index 2.
    EXPECT_EQ(second->index(), 2);
    EXPECT_EQ(second->subItem(1), "cm_Delete");

    // Inserting at place 1 pushes the rows below down by one, and the handle held for k2 follows
    // its row from index 2 to 3.
    Item first = list.add(1, "k0", "Alias");
    EXPECT_EQ(first->index(), 1);
    EXPECT_EQ(second->index(), 3);
    // With four rows in the list, place 9 leaves a gap, so the row is refused with a null handle
    // and not appended.
    EXPECT_EQ(list.add(9, "k9", "beyond the end"), nullptr);

    second->setTag(12);
    // Looks set on a sub-item belong to that cell alone: the row's own bold stays off and its own
    // colour is set apart from the cell's.
    second->setSubItemForeColor(2, Qt::red);
    second->setSubItemBold(2, true);
    second->setSubItemTag(2, "cm_");
    second->setForeColor(Qt::blue);
    EXPECT_EQ(list.item(3)->tag().toInt(), 12);
    EXPECT_EQ(second->subItemForeColor(2), QColor(Qt::red));
    EXPECT_TRUE(second->subItemBold(2));
    EXPECT_FALSE(second->bold());
    EXPECT_EQ(second->subItemTag(2).toString(), "cm_");
    EXPECT_EQ(second->foreColor(), QColor(Qt::blue));
    // The colours reach the view's data.
    const QModelIndex cell = list.model()->index(2, 2);
    // Model rows count from 0, so model row 2 is the item at index 3. The column number is the
    // same on both sides.
    EXPECT_EQ(list.model()->data(cell, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_TRUE(list.model()->data(cell, Qt::FontRole).value<QFont>().bold());
    // The row still has its blue text colour here, so this also shows that ghosting wins over it
    // in the first column.
    second->setGhosted(true);
    EXPECT_EQ(list.model()->data(list.model()->index(2, 0), Qt::ForegroundRole).value<QBrush>().color(),
              list.palette().color(QPalette::Disabled, QPalette::Text));

    // A removed row leaves its handle non-null but invalid, with index 0, which no live row has.
    // Its key is free again at once.
    ASSERT_TRUE(list.remove(second));
    EXPECT_FALSE(second->isValid());
    EXPECT_EQ(second->index(), 0);
    EXPECT_EQ(list.item("k2"), nullptr);
    EXPECT_NE(list.add(0, "k2", "again"), nullptr);
    list.clear();
    EXPECT_EQ(list.count(), 0);
    // Clearing the list makes handles held from before invalid too, just as removing a single row
    // does.
    EXPECT_FALSE(first->isValid());
}

// A key change either succeeds as a whole or leaves the row and the lookup as they were. The
// refused change to K1 is followed by checks on both rows for that reason.
TEST_F(ListFixture, ARowTakesAnotherKeyThatNoOtherRowHolds)
{
    const Item second = list.item("k2");
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(second->setKey("K1")) << "held by another row, ignoring case";
    EXPECT_EQ(second->key(), "k2");
    EXPECT_EQ(list.item("k1")->index(), 1);
    EXPECT_TRUE(second->setKey("K2")) << "its own key in another case";
    // After the change the row is found by the new key only, again ignoring case, and the old key
    // can be given to another row.
    ASSERT_TRUE(second->setKey("cm_7;12"));
    EXPECT_EQ(list.item("CM_7;12"), second);
    EXPECT_EQ(list.item("k2"), nullptr);
    EXPECT_NE(list.add(0, "k2", "the old key is free"), nullptr);
    EXPECT_EQ(list.add(0, "cm_7;12", "dup"), nullptr);
    // An empty key takes the row out of the key lookup only. It keeps its place, so index 2 still
    // gives the same handle.
    ASSERT_TRUE(second->setKey({}));
    EXPECT_EQ(list.item("cm_7;12"), nullptr);
    EXPECT_EQ(list.item(2), second) << "a row without a key stays in the list";
    ASSERT_TRUE(list.remove(second));
    // A handle whose row was removed refuses a key, and the refused key must not turn up in the
    // lookup.
    EXPECT_FALSE(second->setKey("k9"));
    EXPECT_EQ(list.item("k9"), nullptr);
}

// Comment rows are added without a key and their handle dropped at once;
// the list must still hold them with everything set on them.
TEST_F(ListFixture, RowsWithoutAKeyLiveOnAfterTheirHandleIsDropped)
{
    // The handle goes out of scope at the end of each round, so what is read back below can only
    // come from what the list itself holds.
    for (const char* text : {"; a comment", "; another"}) {
        Item it = list.add(0, {}, text);
        it->setTag("ci");
        it->setSubItem(1, "x");
        it->setBold(true);
    }
    ASSERT_EQ(list.count(), 5);
    // The two new rows follow the three of the fixture, so they are at indexes 4 and 5.
    for (int i : {4, 5}) {
        const Item it = list.item(i);
        ASSERT_NE(it, nullptr) << i;
        EXPECT_EQ(it->tag(), "ci");
        EXPECT_EQ(it->subItem(1), "x");
        EXPECT_TRUE(it->bold());
    }
    EXPECT_EQ(list.findItem("; another")->index(), 5);
    EXPECT_EQ(texts(list, 1), (QStringList{"cm_Copy", "cm_Delete", "cm_Move", "x", "x"}));

    // Removed through a fresh handle: the row goes, the handle turns invalid.
    const Item gone = list.item(4);
    // Once row 4 is gone the last row moves up from 5 to 4, which the text check below confirms.
    EXPECT_TRUE(list.remove(gone));
    EXPECT_FALSE(gone->isValid());
    EXPECT_EQ(list.item(4)->text(), "; another");
    list.clear();
    EXPECT_EQ(list.count(), 0);
}

// The arguments after the text are the column, the index to start from and whether the start of a
// text is enough. Without them the search looks through the first column from the first row for a
// whole text.
TEST_F(ListFixture, FindsRowsByTextInAColumnIgnoringCase)
{
    EXPECT_EQ(list.findItem("DELETE")->key(), "k2");
    EXPECT_EQ(list.findItem("cm_move", 1)->key(), "k3");
    // All three commands begin with cm_, so the start index decides the answer: from 2 it is k2,
    // from 1 it is k1. The row at the start index is itself looked at.
    EXPECT_EQ(list.findItem("cm_", 1, 2, true)->key(), "k2");
    EXPECT_EQ(list.findItem("cm_", 1, 1, true)->key(), "k1");
    EXPECT_EQ(list.findItem("Cop"), nullptr) << "an exact search wants the whole text";
    // Copy is in row 1. A search from row 2 runs to the end and does not start over at the top.
    EXPECT_EQ(list.findItem("Copy", 0, 2), nullptr);
}

// Sorting is a lasting state, not a single act: while it is on, a new row or a changed text in the
// sort column moves the row to its place at once.
TEST_F(ListFixture, SortsByOneColumnsTextAndKeepsNewAndChangedRowsInPlace)
{
    list.setSortKey(0);
    list.setSorted(true);
    EXPECT_EQ(texts(list), (QStringList{"Bold move", "Copy", "delete"}));
    list.setSortOrder(Qt::DescendingOrder);
    EXPECT_EQ(texts(list), (QStringList{"delete", "Copy", "Bold move"}));

    list.setSortOrder(Qt::AscendingOrder);
    list.setSortKey(2); // the code column, compared as text
    EXPECT_EQ(texts(list, 2), (QStringList{"3101", "3102", "908"}));
    list.setSelectedItem(list.item("k3"));
    // The row is added before its code is set, so the list has to place it again when 0001
    // arrives, ahead of 3101.
    Item added = list.add(0, "k4", "Added");
    added->setSubItem(2, "0001");
    EXPECT_EQ(texts(list, 2), (QStringList{"0001", "3101", "3102", "908"}));
    // The code goes from 908, last when compared as text, to 1000, which belongs between 0001 and
    // 3101.
    list.item("k2")->setSubItem(2, "1000");
    EXPECT_EQ(texts(list, 2), (QStringList{"0001", "1000", "3101", "3102"}));
    EXPECT_EQ(list.selectedItem()->key(), "k3") << "the current row stays current";

    // With sorting off the requested place counts again: the new row stays first although its code
    // 9999 would sort last.
    list.setSorted(false);
    list.add(1, "k5", "First")->setSubItem(2, "9999");
    EXPECT_EQ(list.item(1)->key(), "k5");
}

// Checks that the sort is stable in both directions, and that handles and the selection follow
// their rows when these move.
TEST(ListViewSort, EqualKeysKeepTheirOrderBothWaysAndRowsStayValid)
{
    ListView list;
    list.addColumn("Name");
    list.addColumn("Group");
    const char* rows[][2] = {{"one", "b"}, {"two", "A"}, {"three", "B"}, {"four", "a"}, {"five", "b"}};
    for (const auto& r : rows)
        list.add(0, r[0], r[0])->setSubItem(1, r[1]);
    list.setSelectedItem(list.item("three"));
    const Item three = list.item("three");
    list.setSortKey(1);
    list.setSorted(true);
    // Letter case ignored; rows of one group in the order they came.
    EXPECT_EQ(texts(list), (QStringList{"two", "four", "one", "three", "five"}));
    // Descending order swaps the groups but not the rows within them. Merely reversing the
    // ascending list would give five, three, one, four, two.
    list.setSortOrder(Qt::DescendingOrder);
    EXPECT_EQ(texts(list), (QStringList{"one", "three", "five", "two", "four"}));
    EXPECT_TRUE(three->isValid());
    // The handle was taken before the sorts; its row now stands second, after one.
    EXPECT_EQ(three->index(), 2);
    EXPECT_EQ(list.selectedItem(), three) << "the selection moves with its row";
    EXPECT_EQ(list.item("five")->subItem(1), "b");
}

TEST(ListViewSort, ASortKeepsTheCurrentRowAndAManyRowSelectionAndRaisesNoEvents)
{
    ListView list;
    list.addColumn("Name");
    list.addColumn("Code");
    list.setMultiSelect(true);
    // 7 and 40 share no factor, so i * 7 % 40 takes each value from 0 to 39 once and the codes are
    // distinct, from 961 to 1000. Row k5, for example, gets 1000 - 35 = 965.
    for (int i = 0; i < 40; ++i)
        list.add(0, QString("k%1").arg(i), QString("row %1").arg(i))->setSubItem(1, QString::number(1000 - i * 7 % 40));
    // Selecting the current row comes first; the two others are then added to the selection
    // without replacing it.
    list.setSelectedItem(list.item("k5"));
    list.item("k17")->setSelected(true);
    list.item("k30")->setSelected(true);
    // The handlers are connected after the selection is made, so the counters see only what the
    // three sort calls raise.
    int clicks = 0, selectionChanges = 0, currentChanges = 0;
    QObject::connect(&list, &ListView::itemClick, [&] { ++clicks; });
    QObject::connect(&list, &QTreeWidget::itemSelectionChanged, [&] { ++selectionChanges; });
    QObject::connect(&list, &QTreeWidget::currentItemChanged, [&] { ++currentChanges; });
    list.setSortKey(1);
    list.setSorted(true);
    list.setSortOrder(Qt::DescendingOrder);
    QStringList codes = texts(list, 1);
    QStringList wanted = codes;
    // The codes are strings here as well, so the expected order is that of text: 999 comes first
    // and 1000 last.
    std::sort(wanted.begin(), wanted.end(), std::greater<>());
    EXPECT_EQ(codes, wanted);
    EXPECT_EQ(list.selectedItem()->key(), "k5");
    QStringList selected;
    for (const Item& row : list.selectedItems())
        selected << row->key();
    // Only which rows are selected matters here, not the order they come in, so the keys are put
    // in text order first, where k30 comes before k5.
    selected.sort();
    EXPECT_EQ(selected, (QStringList{"k17", "k30", "k5"}));
    EXPECT_EQ(list.item(list.selectedItem()->index()), list.item("k5")) << "the row's index follows it";
    // The counters only go up, so a sum of zero means that none of the three signals was raised.
    EXPECT_EQ(clicks + selectionChanges + currentChanges, 0);
}

// A column keeps its number when it is moved: position and number are separate things, and texts,
// widths and icons go by the number.
TEST_F(ListFixture, ColumnsTakeTwipsAlignmentAndAUserOrder)
{
    const int tpp = twipsPerPixelX();
    const int col = list.addColumnTwips("Alias", 1800);
    EXPECT_EQ(col, 4);
    // Twips become whole pixels by the screen's ratio, so the expected width is worked out from
    // it. At 15 twips per pixel, 1800 twips would be 120 pixels.
    EXPECT_EQ(list.columnWidthPixels(4), 1800 / tpp);
    list.setColumnWidthTwips(4, 0);
    EXPECT_EQ(list.columnWidthPixels(4), 0);
    EXPECT_EQ(list.columnAlignment(3), Qt::AlignRight);
    list.setColumnAlignment(1, Qt::AlignRight);
    EXPECT_EQ(list.columnAlignment(1), Qt::AlignLeft) << "the first column is always left-aligned";

    list.setAllowColumnReorder(true);
    // Column 3 moves to the front and pushes column 1 to position 2, yet column 3 is still the one
    // named Code.
    list.setColumnPosition(3, 1);
    EXPECT_EQ(list.columnPosition(3), 1);
    EXPECT_EQ(list.columnPosition(1), 2);
    EXPECT_EQ(list.columnText(3), "Code");

    // Sort marks come from the column-header image list.
    ImageList marks(nullptr, 16);
    QPixmap up(16, 16);
    up.fill(Qt::black);
    marks.add("up", up);
    list.setColumnHeaderIcons(&marks);
    // Column 2 gets picture 1 of the image list, both counted from 1. The header item counts from
    // 0, so the icon is read at 1. An empty value takes it off again.
    list.setColumnIcon(2, 1);
    EXPECT_FALSE(list.headerItem()->icon(1).isNull());
    list.setColumnIcon(2, {});
    EXPECT_TRUE(list.headerItem()->icon(1).isNull());
}

TEST_F(ListFixture, ClicksAndKeysRaiseItemAndColumnClicks)
{
    showList();
    std::vector<QString> log;
    QObject::connect(&list, &ListView::itemClick, [&](const Item& it) { log.push_back("item " + it->key()); });
    QObject::connect(&list, &ListView::columnClick, [&](int c) { log.push_back(QString("column %1").arg(c)); });
    // Lets the same handler pass the first key and swallow the second.
    bool consume = false;
    // The key code comes by reference, and setting it to 0 stops the list from acting on the key.
    QObject::connect(&list, &ListView::keyDown, [&](int& code, int) {
        if (consume)
            code = 0;
    });

    // The click lands on the second column, without full-row selection being asked for, and must
    // still select the row and raise its click.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, pointOf(list.item("k2"), 1));
    EXPECT_EQ(list.selectedItem()->key(), "k2");
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Down);
    consume = true;
    // This key is swallowed: the selection stays on k3 and the log gets no entry for a move back
    // to k2.
    QTest::keyClick(&list, Qt::Key_Up);
    EXPECT_EQ(list.selectedItem()->key(), "k3");

    const QHeaderView* h = list.header();
    // Header section 2, counted from 0, is reported as column 3.
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                      QPoint(h->sectionViewportPosition(2) + 5, h->height() / 2));
    EXPECT_EQ(log, (std::vector<QString>{"item k2", "item k3", "column 3"}));
}

TEST_F(ListFixture, MultiSelectAndCheckBoxes)
{
    showList();
    list.setMultiSelect(true);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, pointOf(list.item("k1")));
    // The Ctrl click adds k3 to the selection and leaves k1 selected.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, pointOf(list.item("k3")));
    std::vector<Item> sel = list.selectedItems();
    ASSERT_EQ(sel.size(), 2u);
    EXPECT_EQ(sel[0]->key(), "k1");
    EXPECT_EQ(sel[1]->key(), "k3");

    list.setMultiSelect(false);
    list.setCheckboxes(true);
    std::vector<QString> checks;
    QObject::connect(&list, &ListView::itemCheck, [&](const Item& it) { checks.push_back(it->key()); });
    list.item("k1")->setChecked(true);
    EXPECT_TRUE(checks.empty()) << "a change by code raises no event";
    list.setFocus();
    // Space acts on the current row, so k2 has to be selected and the list focused before the key
    // is sent.
    list.setSelectedItem(list.item("k2"));
    // A tick set by the user raises the event, unlike the one set by code on k1, so k2 is the only
    // entry.
    QTest::keyClick(&list, Qt::Key_Space);
    EXPECT_TRUE(list.item("k2")->checked());
    EXPECT_EQ(checks, std::vector<QString>{"k2"});
}

// A handler can cancel the edit before the field opens and can change the typed text before it is
// stored. Both work through reference arguments.
TEST_F(ListFixture, LabelEditWorksOnTheItemTextWithCancel)
{
    showList();
    bool refuse = true;
    // Reads the flag at each edit, so the one handler refuses the first attempt and allows the
    // second.
    QObject::connect(&list, &ListView::beforeLabelEdit, [&](bool& cancel) { cancel = refuse; });
    QObject::connect(&list, &ListView::afterLabelEdit, [&](bool&, QString& text) { text = text.trimmed(); });
    Item it = list.item("k2");
    list.setSelectedItem(it);
    list.startLabelEdit();
    EXPECT_EQ(list.viewport()->findChild<QLineEdit*>(), nullptr);

    refuse = false;
    // A click on the selected row, on another column, edits the item's own text.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, pointOf(it, 2));
    QLineEdit* editor = nullptr;
    // An edit begun by a click does not open at once, so the field is polled for, for up to three
    // seconds. The condition also stores the pointer for use below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = list.viewport()->findChild<QLineEdit*>()) != nullptr; }, 3000));
    EXPECT_EQ(editor->text(), "delete");
    editor->setText("  Remove  ");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    // The spaces around the typed text were cut by the afterLabelEdit handler before the item took
    // it.
    EXPECT_EQ(it->text(), "Remove");
    EXPECT_EQ(it->subItem(2), "908");
}

// The label editor holds kLongestLabel characters: a longer text is not
// edited (a beep) rather than coming back cut; one at the limit is.
TEST_F(ListFixture, ATextTheLabelEditorWouldCutIsNotEdited)
{
    showList();
    int beeps = 0;
    // The handler refers to a local counter, so the previous one must be put back before the test
    // returns.
    const auto restore = setBeepHandler([&beeps] { ++beeps; });
    // The text that is too long comes first and beeps once. The count must still be 1 after the
    // second round, which shows that a text at the limit opens the field without a beep.
    for (const int length : {kLongestLabel + 1, kLongestLabel}) {
        SCOPED_TRACE(length);
        Item it = list.item("k2");
        it->setText(QString(length, QLatin1Char('z')));
        list.setSelectedItem(it);
        list.startLabelEdit();
        QApplication::processEvents();
        const QLineEdit* editor = openLabelEditor(list);
        EXPECT_EQ(editor != nullptr, length <= kLongestLabel);
        EXPECT_EQ(beeps, 1);
        if (editor)
            EXPECT_EQ(editor->text().size(), length);
    }
    setBeepHandler(restore);
}

// The list only reports the drag; the handlers here move the row. The events are made by hand and
// sent to the viewport, so no real drag loop runs.
TEST_F(ListFixture, RowsDraggedInsideTheListAreMovedByTheDropHandler)
{
    showList();
    list.setOleDragEnabled(true);
    list.setOleDropEnabled(true);
    // Set on the mouse press and read on the drop, since the drop event does not tell the handler
    // which row was taken.
    Item dragged;
    QObject::connect(&list, &ListView::mouseDown, [&](int, int, double x, double y) { dragged = list.hitTest(x, y); });
    QObject::connect(&list, &ListView::oleDragOver,
                     [&](const QMimeData*, int& effect, int, int, double x, double y, int state) {
                         if (state == DragLeave)
                             return;
                         Item target = list.hitTest(x, y);
                         list.setDropHighlight(target);
                         effect = target ? DropEffectMove : DropEffectNone;
                     });
    QObject::connect(&list, &ListView::oleDragDrop, [&](const QMimeData*, int& effect, int, int, double x, double y) {
        Item target = list.hitTest(x, y);
        list.setDropHighlight({});
        // The handler moves the row itself and so reports that nothing was done, which the sender
        // sees as an ignored drop. This also covers the early return below.
        effect = DropEffectNone;
        if (!target || !dragged || target == dragged)
            return;
        // The place, key and text are read before the removal, after which the dragged handle is
        // no longer valid. The row must also go before the new one is added, as its key is still
        // taken until then. Here k3 goes to place 1, giving Bold move, Copy, delete.
        const int at = target->index();
        const QString key = dragged->key(), text = dragged->text();
        list.remove(dragged);
        list.add(at, key, text);
    });

    // The press makes the mouseDown handler note k3 as the dragged row, so it has to come before
    // the drag events.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, pointOf(list.item("k3")));
    int allowed = 0;
    // The events below keep a bare pointer to this data, so it has to outlive them both.
    std::unique_ptr<QMimeData> data(list.makeDragData(allowed));
    ASSERT_NE(data, nullptr);
    QDragEnterEvent enter(pointOf(list.item("k1")), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(list.viewport(), &enter);
    EXPECT_EQ(list.dropHighlight()->key(), "k1");
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    QDropEvent drop(pointOf(list.item("k1")), Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(list.viewport(), &drop);
    EXPECT_EQ(texts(list), (QStringList{"Bold move", "Copy", "delete"}));
    EXPECT_EQ(list.dropHighlight(), nullptr);
    EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction);
}

// The list view of an icon picker: texts and pictures in one column at the
// image list's size, no headers or sub-items; back in the report view the
// columns return.
TEST(ListViewList, ShowsTextsAndPicturesInOneColumnAtTheImageListsSize)
{
    // Declared before the list that uses it, so that it is destroyed after the list.
    ImageList cache(nullptr, 32);
    QPixmap red(32, 32);
    red.fill(Qt::red);
    cache.add("file0", red);
    ListView list;
    // No column is ever added to this list: the list view has to show the rows without any.
    list.setView(ListView::View::List);
    list.setSmallIcons(&cache);
    list.setHideSelection(false);
    Item first = list.add(0, {}, "0", "file0");
    list.add(0, {}, "1");
    list.resize(200, 300);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));

    EXPECT_TRUE(list.isHeaderHidden());
    EXPECT_EQ(list.iconSize(), QSize(32, 32));
    const QModelIndex index = list.model()->index(0, 0);
    EXPECT_EQ(index.data(Qt::DisplayRole).toString(), "0");
    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    ASSERT_FALSE(icon.isNull());
    // Samples a pixel inside the picture to show that the row carries the very image stored as
    // file0, and not just some icon.
    EXPECT_EQ(icon.pixmap(32, 32).toImage().pixelColor(5, 5), QColor(Qt::red));
    EXPECT_GE(list.visualRect(index).height(), 32);
    EXPECT_GT(list.visualRect(index).width(), 150); // the one column fills the list

    // The selection stays visible without the focus.
    first->setSelected(true);
    // A selection that stays visible is checked through the palette: the inactive highlight equals
    // the active one when it is kept, and differs when it is hidden.
    EXPECT_EQ(list.palette().brush(QPalette::Inactive, QPalette::Highlight),
              list.palette().brush(QPalette::Active, QPalette::Highlight));
    list.setHideSelection(true);
    EXPECT_NE(list.palette().brush(QPalette::Inactive, QPalette::Highlight),
              list.palette().brush(QPalette::Active, QPalette::Highlight));

    ListView report;
    report.addColumn("Description");
    report.addColumn("Command");
    Item row = report.add(0, {}, "Copy");
    row->setSubItem(1, "cm_Copy");
    // The columns and the sub-item exist before the switch, so the list view has to hide them and
    // not drop them. Model column 1 is the second column, Command.
    report.setView(ListView::View::List);
    EXPECT_TRUE(report.isHeaderHidden());
    EXPECT_TRUE(report.isColumnHidden(1));
    report.setView(ListView::View::Report);
    EXPECT_FALSE(report.isHeaderHidden());
    EXPECT_FALSE(report.isColumnHidden(1));
    EXPECT_EQ(report.columnCountShown(), 2);
}
