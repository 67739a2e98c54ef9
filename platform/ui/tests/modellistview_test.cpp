// The model-based list against ListView: the same steps give the same rows,
// order, looks and events.
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTest>
#include <gtest/gtest.h>

#include "platform/ui/listview.h"
#include "platform/ui/modellistview.h"
#include "platform/ui/screen.h"
#include "platform/ui/tests/qt_print.h"

using namespace platform::ui;

namespace {

// A template, since the two list classes are compared through the same calls. It reads one column
// in row order, with column 0 as the item's own text.
template <class List>
QStringList texts(const List& list, int column = 0)
{
    QStringList out;
    for (const Item& it : list.items())
        out << it->subItem(column);
    return out;
}

// Where a row shows, for a click on it.
QPoint centreOf(ListView& list, const Item& row, int column)
{
    // Probes each pixel line of the viewport and keeps the first and last one that hit the row.
    // Hits from 20 to 39, for example, give 29. A row that is not on screen leaves both at -1, and
    // the point then lies above the viewport.
    const int x = list.header()->sectionViewportPosition(column) + 10;
    int top = -1, bottom = -1;
    for (int y = 0; y < list.viewport()->height(); ++y)
        if (list.itemAtPixel({x, y}) == row) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    return {x, (top + bottom) / 2};
}

// This list gives a row's rectangle directly, so no probing is needed. The overloads let one typed
// test click in either list.
QPoint centreOf(ModelListView& list, const Item& row, int column)
{
    return {list.header()->sectionViewportPosition(column) + 10, list.visualItemRect(row).center().y()};
}

// Runs each typed test once for each list class, on a fresh list with the same three rows. A
// difference in behaviour shows as a test that fails for one class only.
template <class List>
struct BothLists : ::testing::Test {
    List list;
    void SetUp() override
    {
        list.addColumn("Description", 120);
        list.addColumn("Command", 80);
        list.addColumn("Code", 60, Qt::AlignRight);
        const char* rows[][3] = {{"Copy", "cm_Copy", "3101"}, {"delete", "cm_Delete", "908"}, {"Bold move", "cm_Move", "3102"}};
        int n = 0;
        for (auto& r : rows) {
            Item it = list.add(0, QString("k%1").arg(++n), r[0]);
            it->setSubItem(1, r[1]);
            it->setSubItem(2, r[2]);
        }
    }
};

using ListTypes = ::testing::Types<ListView, ModelListView>;
TYPED_TEST_SUITE(BothLists, ListTypes);

} // namespace

TYPED_TEST(BothLists, RowsHaveUniqueKeysPlacesTextsAndLooks)
{
    // The base class depends on the template parameter, so the member is reachable only through
    // this.
    auto& list = this->list;
    // The model is read through its abstract interface, the one view of the data that both classes
    // share.
    QAbstractItemModel* const m = list.model();
    EXPECT_EQ(list.add(0, "K2", "dup"), nullptr) << "keys are unique ignoring case";
    EXPECT_EQ(list.add(9, "k9", "beyond the end"), nullptr);
    const Item second = list.item("k2");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->subItem(1), "cm_Delete");
    EXPECT_EQ(second->subItem(5), "") << "a column no row has";
    // The new row takes place 1, so k2 moves from index 2 to 3 and is model row 2 in the checks
    // below.
    const Item first = list.add(1, "k0", "Alias");
    EXPECT_EQ(first->index(), 1);
    EXPECT_EQ(second->index(), 3);
    EXPECT_EQ(list.item(3), second) << "the same handle every time";

    EXPECT_FALSE(second->setKey("K1"));
    ASSERT_TRUE(second->setKey("cm_7"));
    EXPECT_EQ(list.item("CM_7"), second);
    EXPECT_EQ(list.item("k2"), nullptr);

    second->setSubItemForeColor(2, Qt::red);
    second->setSubItemBold(2, true);
    second->setSubItemTag(2, "cm_");
    second->setTag(12);
    const QModelIndex cell = m->index(2, 2);
    EXPECT_EQ(m->data(cell, Qt::DisplayRole).toString(), "908");
    EXPECT_EQ(m->data(cell, Qt::ForegroundRole).value<QBrush>().color(), QColor(Qt::red));
    EXPECT_TRUE(m->data(cell, Qt::FontRole).value<QFont>().bold());
    // The column gives the horizontal part of the alignment; the vertical centring is added to it.
    EXPECT_EQ(Qt::Alignment(m->data(cell, Qt::TextAlignmentRole).toInt()), Qt::AlignRight | Qt::AlignVCenter);
    // The next cell of the same row stays plain: bold was set for one sub-item only.
    EXPECT_FALSE(m->data(m->index(2, 1), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(second->subItemTag(2).toString(), "cm_");
    EXPECT_EQ(list.item(3)->tag().toInt(), 12);
    second->setGhosted(true);
    EXPECT_EQ(m->data(m->index(2, 0), Qt::ForegroundRole).value<QBrush>().color(),
              list.palette().color(QPalette::Disabled, QPalette::Text));

    EXPECT_EQ(list.findItem("DELETE"), second) << "letter case ignored";
    EXPECT_EQ(list.findItem("Del"), nullptr) << "the whole text unless partial";
    // The search starts with row 3 itself, which is the row held here, after Copy and Alias.
    EXPECT_EQ(list.findItem("cm_", 1, 3, true), second);
    EXPECT_EQ(list.findItem("cm_move", 1)->key(), "k3");
    // Copy stands in row 1, and a search from row 3 does not go back to the top.
    EXPECT_EQ(list.findItem("Copy", 0, 3), nullptr);

    list.clear();
    EXPECT_EQ(list.count(), 0);
    EXPECT_FALSE(second->isValid());
    EXPECT_EQ(second->index(), 0);
    // A handle whose row is gone answers with empty values, so code that still holds one can read
    // it.
    EXPECT_EQ(second->subItem(1), "");
    EXPECT_NE(list.add(0, "k2", "again"), nullptr);
}

// Goes further than the plain sort check: rows are also changed and added while sorting is off,
// and switching it on again must take them all into account.
TYPED_TEST(BothLists, SortsByOneColumnAndKeepsNewAndChangedRowsInPlace)
{
    auto& list = this->list;
    list.setSortKey(0);
    list.setSorted(true);
    EXPECT_EQ(texts(list), (QStringList{"Bold move", "Copy", "delete"}));
    list.setSortOrder(Qt::DescendingOrder);
    EXPECT_EQ(texts(list), (QStringList{"delete", "Copy", "Bold move"}));

    list.setSortOrder(Qt::AscendingOrder);
    list.setSortKey(2); // the code column, compared as text
    EXPECT_EQ(texts(list, 2), (QStringList{"3101", "3102", "908"}));
    list.setSelectedItem(list.item("k3"));
    // The code is set only after the row is in the list, so the row is placed a second time when
    // its text changes.
    list.add(0, "k4", "Added")->setSubItem(2, "0001");
    EXPECT_EQ(texts(list, 2), (QStringList{"0001", "3101", "3102", "908"}));
    list.item("k2")->setSubItem(2, "1000");
    EXPECT_EQ(texts(list, 2), (QStringList{"0001", "1000", "3101", "3102"}));
    EXPECT_EQ(list.selectedItem()->key(), "k3") << "the current row stays current";

    // Texts changed while unsorted count at the next sort.
    list.setSorted(false);
    // The list is not sorted now, so this row keeps its place until sorting is switched on again.
    list.item("k4")->setSubItem(2, "5000");
    list.add(1, "k5", "First")->setSubItem(2, "2000");
    EXPECT_EQ(list.item(1)->key(), "k5");
    list.setSorted(true);
    EXPECT_EQ(texts(list, 2), (QStringList{"1000", "2000", "3101", "3102", "5000"}));
    list.setSortOrder(Qt::DescendingOrder);
    EXPECT_EQ(texts(list, 2), (QStringList{"5000", "3102", "3101", "2000", "1000"}));
    // The codes now run 5000, 3102, 3101, 2000, 1000, and the selected k3 holds 3102, the second.
    EXPECT_EQ(list.selectedItem()->index(), 2);
}

TYPED_TEST(BothLists, ASortKeepsTheCurrentRowAndRaisesNoEvents)
{
    auto& list = this->list;
    QAbstractItemModel* const m = list.model();
    // Adds 37 rows to the fixture's three. The part i * 7 % 40 differs for each of them, so their
    // codes do too: k5 gets 965 and k40 gets 1000.
    for (int i = 4; i <= 40; ++i)
        list.add(0, QString("k%1").arg(i), QString("row %1").arg(i))->setSubItem(2, QString::number(1000 - i * 7 % 40));
    list.setSelectedItem(list.item("k5"));
    int events = 0;
    QObject::connect(&list, &TypeParam::itemClick, [&] { ++events; });
    // The selection model is watched because both lists have one, whatever signals of their own
    // they offer. It is connected after k5 is selected, so only the sorts are counted.
    QObject::connect(list.selectionModel(), &QItemSelectionModel::selectionChanged, [&] { ++events; });
    QObject::connect(list.selectionModel(), &QItemSelectionModel::currentChanged, [&] { ++events; });
    list.setSortKey(2);
    list.setSorted(true);
    list.setSortOrder(Qt::DescendingOrder);
    QStringList codes = texts(list, 2);
    QStringList wanted = codes;
    // Strings are compared, so the expected order is by text, in which 908 comes before 3102 when
    // descending.
    std::sort(wanted.begin(), wanted.end(), std::greater<>());
    EXPECT_EQ(codes, wanted);
    const Item current = list.selectedItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->key(), "k5");
    EXPECT_TRUE(current->selected());
    EXPECT_EQ(list.item(current->index()), current) << "the row's index follows it";
    // The view's own current index must agree with the handle: item indexes count from 1 and model
    // rows from 0.
    EXPECT_EQ(m->index(current->index() - 1, 0), list.currentIndex());
    EXPECT_EQ(events, 0);
}

TYPED_TEST(BothLists, ColumnsTakeTwipsAlignmentOrderAndHeaderPictures)
{
    auto& list = this->list;
    QAbstractItemModel* const m = list.model();
    const int col = list.addColumnTwips("Alias", 1800);
    EXPECT_EQ(col, 4);
    EXPECT_EQ(list.columnCountShown(), 4);
    EXPECT_EQ(list.columnWidthPixels(4), 1800 / twipsPerPixelX());
    list.setColumnWidthPixels(4, 0);
    EXPECT_EQ(list.columnWidthPixels(4), 0);
    // Section 3 is column 4. A view may treat zero width as hidden, but here the column has to
    // remain a shown one.
    EXPECT_FALSE(list.header()->isSectionHidden(3)) << "zero wide, yet shown";
    list.setColumnAlignment(1, Qt::AlignRight);
    EXPECT_EQ(list.columnAlignment(1), Qt::AlignLeft) << "the first column is always left-aligned";
    list.setColumnText(3, "Number");
    EXPECT_EQ(m->headerData(2, Qt::Horizontal).toString(), "Number");

    list.setAllowColumnReorder(true);
    // Moving column 3 to the front pushes column 1 to position 2. The numbers used in later calls
    // stay the same, so column 2 is still Command.
    list.setColumnPosition(3, 1);
    EXPECT_EQ(list.columnPosition(3), 1);
    EXPECT_EQ(list.columnPosition(1), 2);

    ImageList marks(nullptr, 16);
    QPixmap up(16, 16);
    up.fill(Qt::black);
    marks.add("up", up);
    list.setColumnHeaderIcons(&marks);
    list.setColumnIcon(2, 1);
    // Column 2 is header section 1, as sections count from 0.
    EXPECT_FALSE(m->headerData(1, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());
    list.setColumnIcon(2, {});
    EXPECT_TRUE(m->headerData(1, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());

    // Without columns, asking for a column's text gives an empty string, and the rows still hold
    // theirs for columns added later.
    list.clearColumns();
    EXPECT_EQ(list.columnCountShown(), 0);
    EXPECT_EQ(list.columnText(1), "");
    EXPECT_EQ(list.item("k2")->subItem(1), "cm_Delete") << "rows keep their texts";
}

TYPED_TEST(BothLists, ClicksAndKeysRaiseItemAndColumnClicks)
{
    auto& list = this->list;
    list.resize(400, 200);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    std::vector<QString> log;
    QObject::connect(&list, &TypeParam::itemClick, [&](const Item& it) { log.push_back("item " + it->key()); });
    QObject::connect(&list, &TypeParam::columnClick, [&](int c) { log.push_back(QString("column %1").arg(c)); });

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, list.item("k2"), 1));
    EXPECT_EQ(list.selectedItem()->key(), "k2");
    list.setFocus();
    // Moving by key counts as a click on the new row, so the log gets an entry for k3.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.selectedItem()->key(), "k3");
    list.setSelectedItem(list.item("k1")); // by code: no event
    EXPECT_TRUE(list.item("k1")->selected());
    EXPECT_FALSE(list.item("k3")->selected());

    const QHeaderView* h = list.header();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(2) + 5, h->height() / 2));
    EXPECT_EQ(log, (std::vector<QString>{"item k2", "item k3", "column 3"}));
    // An empty handle clears the selection, leaving no current item.
    list.setSelectedItem({});
    EXPECT_EQ(list.selectedItem(), nullptr);
    EXPECT_FALSE(list.item("k1")->selected());
}

// Many rows with repeated texts in several letter cases, sorted, edited and
// sorted again in both lists: the orders match at every step.
TEST(ModelListView, SortsAsListViewThroughAChainOfSortsAndEdits)
{
    ListView old;
    ModelListView model;
    for (int c = 0; c < 3; ++c) {
        old.addColumn(QString::number(c));
        model.addColumn(QString::number(c));
    }
    // Words that differ only in case, an empty one and an accented one: the places where two sorts
    // are most likely to disagree.
    const char* words[] = {"alpha", "Beta", "beta", "Gamma", "ALPHA", "delta", "", "Épée", "epee", "zeta"};
    // Fills both lists from the same formulas, so equal row numbers mean equal rows. The range
    // lets more rows be added later under new keys.
    const auto fill = [&](auto& list, int from, int to) {
        for (int i = from; i < to; ++i) {
            // 7 shares no factor with 10, so ten rows in a row use each word once, and 300 rows
            // repeat each word 30 times. Ties are therefore frequent.
            const Item row = list.add(0, QString("k%1").arg(i), words[(i * 7) % 10]);
            // Each number from 0 to 49 comes up six times in 300 rows, so this column has ties as
            // well.
            row->setSubItem(1, QString::number((i * 37) % 50));
            row->setSubItem(2, words[(i * 3) % 10]);
        }
    };
    fill(old, 0, 300);
    fill(model, 0, 300);
    // Compares keys and not texts: the texts repeat, and only the unique keys show in what order
    // equal rows stand.
    const auto keys = [](const auto& list) {
        QStringList out;
        for (const Item& row : list.items())
            out << row->key();
        return out;
    };
    // One step of the chain, written once so that both lists get exactly the same call. The steps
    // build on each other, so their order matters.
    const auto step = [](auto& l, int s) {
        switch (s) {
        case 0: l.setSorted(true); break;
        case 1: l.setSortOrder(Qt::DescendingOrder); break;
        case 2: l.setSortKey(2); break;
        case 3: l.setSortKey(1); break;
        case 4: l.setSortOrder(Qt::AscendingOrder); break;
        // The text was 17 * 37 % 50 = 29. Column 1 is the sort column since step 3, so the row has
        // to move at once.
        case 5: l.item("k17")->setSubItem(1, "3"); break; // moves while sorted
        case 6: l.setSorted(false); break;
        // The word was alpha, so only its case changes, and it changes while sorting is off.
        case 7: l.item("k40")->setSubItem(2, "Alpha"); break;
        case 8: l.setSortKey(2); break;
        case 9: l.setSorted(true); break;
        default: l.setSortKey(7); break; // beyond the columns: the last one
        }
    };
    // Runs to 10 so that the default case is reached too.
    for (int s = 0; s <= 10; ++s) {
        step(old, s);
        step(model, s);
        // Stops at the first difference, as the later steps would only carry it on.
        ASSERT_EQ(keys(model), keys(old)) << "step " << s;
    }
    // Sorting is switched off first so that the 20 new rows go in at the end and are sorted in
    // together with the others.
    old.setSorted(false);
    model.setSorted(false);
    fill(old, 300, 320);
    fill(model, 300, 320);
    old.setSorted(true);
    model.setSorted(true);
    EXPECT_EQ(keys(model), keys(old)) << "rows added while unsorted";
    EXPECT_EQ(model.count(), 320);
}

// Pictures, colours and the highlight as drawn: without full-row selection
// only the first column shows the selected row.
TYPED_TEST(BothLists, DrawsPicturesAndTheHighlightAsAskedFor)
{
    // Hides the fixture's list: this test needs its own columns and rows with pictures.
    TypeParam list;
    ImageList images(nullptr, 16);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    images.add("red", red);
    list.setSmallIcons(&images);
    list.addColumn("Description", 120);
    list.addColumn("Command", 120);
    for (int i = 0; i < 3; ++i)
        list.add(0, QString("k%1").arg(i), QString("Row %1").arg(i), "red")->setSubItem(1, "cm");
    list.resize(300, 150);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    const Item second = list.item(2);
    list.setSelectedItem(second);
    // Only the height matters: a rectangle one pixel high has its centre at its own y.
    const QRect row(0, centreOf(list, second, 0).y(), 1, 1);
    // The columns are 120 pixels wide, so 110 is near the right end of the first and 235 near that
    // of the second, away from the short texts at the left.
    const QPoint inFirst(110, row.center().y()), inSecond(235, row.center().y());
    // Takes a new picture at each call, so the same points can be compared before and after
    // full-row selection is switched on.
    const auto colourAt = [&](QPoint p) { return list.viewport()->grab().toImage().pixelColor(p); };
    const QColor base = list.palette().color(QPalette::Base);

    EXPECT_NE(colourAt(inFirst), base);
    EXPECT_NE(colourAt(inSecond), colourAt(inFirst));
    list.setFullRowSelect(true);
    EXPECT_NE(colourAt(inSecond), base);
    // With full-row selection both columns must show the same highlight, not merely something
    // other than the background.
    EXPECT_EQ(colourAt(inSecond), colourAt(inFirst));

    // The row's picture, left in the first column.
    const QImage shot = list.viewport()->grab().toImage();
    const QRect firstRow(0, centreOf(list, list.item(1), 0).y(), 1, 1);
    // Counts pure red along one pixel line. The picture is 16 pixels wide, so more than 8 means
    // that over half of it is drawn, wherever exactly it starts.
    int redPixels = 0;
    for (int x = 0; x < 30; ++x)
        redPixels += shot.pixelColor(x, firstRow.center().y()) == QColor(Qt::red);
    EXPECT_GT(redPixels, 8);
}
