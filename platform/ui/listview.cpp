/*
 * Implements a report-style list on top of a tree widget, with shared row handles that callers may
 * keep. Each row of the list is a RowItem in the tree that holds a reference to its ListItem,
 * while the ListItem points back without owning; removal cuts both links. Texts live in the tree
 * row, or in the model for rows of the model-backed list, and looks live in the ListItem, from
 * which RowItem::data() answers the painter. Changes flow from the handle to the row, which
 * repaints or, in a sorted list, moves. Column, row and position numbers are from 1 outside and
 * from 0 towards Qt.
 */
#include "platform/ui/listview.h"

#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QPainter>

#include <algorithm>

#include "platform/ui/modellistview.h"
#include "platform/ui/itemdelegate.h"
#include "platform/ui/screen.h"

namespace platform::ui {

namespace {
// Marks the rows made by add(), so that itemOf() can tell them from other tree items before it
// casts.
constexpr int kRowType = QTreeWidgetItem::UserType + 1;

// Sorting compares texts in the user's locale, letter case ignored (folded
// first: the C locale's collation knows no case setting).
const QCollator& SortCollator()
{
    // Built on first use and shared by all lists afterwards, since setting up a collator costs far
    // more than a comparison.
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// Folds the text just as RowItem's operator< does. The two must agree: applySort() orders by these
// keys, and sortedPosition() later searches that order with operator<.
QCollatorSortKey SortKeyOf(const QString& text)
{
    return SortCollator().sortKey(text.toCaseFolded());
}
} // namespace

// The list's row: draws its item's icon, fonts, colours and dimming, and
// reports check box changes made by the user. It owns its item, which
// lives on while handles to it are held.
class RowItem : public QTreeWidgetItem {
public:
    explicit RowItem(Item item) : QTreeWidgetItem(kRowType), item(std::move(item)) {}

    QVariant data(int column, int role) const override
    {
        // A row has no item once remove(), clear() or the list's destructor has cut it loose; Qt's
        // stored data then answers, and no list is touched.
        ListView* list = item ? item->m_list : nullptr;
        if (list) {
            switch (role) {
            case Qt::DecorationRole:
                if (column == 0 && list->m_icons) {
                    const QIcon icon = list->m_icons->icon(item->m_icon);
                    if (icon.isNull())
                        return {};
                    // The dimmed picture is rendered at the view's icon size, because a pixmap has
                    // to be asked for in a definite size.
                    if (item->m_ghosted)
                        return QIcon(icon.pixmap(list->iconSize(), QIcon::Disabled));
                    return icon;
                }
                return {};
            case Qt::ForegroundRole:
                // Dimming comes before the cell's own colour, so a ghosted row looks the same in
                // all columns whatever colours were set.
                if (item->m_ghosted)
                    return list->palette().brush(QPalette::Disabled, QPalette::Text);
                if (const auto* c = item->cell(column); c && c->fore.isValid())
                    return QBrush(c->fore);
                break;
            case Qt::FontRole:
                if (const auto* c = item->cell(column); c && c->bold) {
                    QFont f = list->font();
                    f.setBold(true);
                    return f;
                }
                break;
            case Qt::TextAlignmentRole:
                // The stored alignment holds just the horizontal part; vertical centring is added
                // here. A column with no entry falls through to Qt's own value.
                if (column < int(list->m_alignments.size()))
                    return QVariant::fromValue(list->m_alignments[size_t(column)] | Qt::AlignVCenter);
                break;
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    void setData(int column, int role, const QVariant& value) override
    {
        // The old state must be read before the base class overwrites it. Comparing it with the
        // state read back afterwards keeps a write of the same value from raising itemCheck, and
        // userCheckChange() keeps out the changes made through setChecked().
        const QVariant before = role == Qt::CheckStateRole ? data(column, role) : QVariant();
        QTreeWidgetItem::setData(column, role, value);
        ListView* list = item ? item->m_list : nullptr;
        if (role == Qt::CheckStateRole && list && list->userCheckChange() && before != data(column, role))
            emit list->itemCheck(item);
    }

    bool operator<(const QTreeWidgetItem& other) const override
    {
        // While a list sorts, every one of its rows holds its place.
        if (placing)
            return place < static_cast<const RowItem&>(other).place;
        // The list's sort key picks the column for both rows, so an item must have its m_list set
        // before its row is compared, as add() does.
        const ListView* list = item ? item->m_list : nullptr;
        const int col = list ? list->m_sortKey : 0;
        return SortCollator().compare(text(col).toCaseFolded(), other.text(col).toCaseFolded()) < 0;
    }

    // Opens Qt's protected notification to ListItem, whose looks change without passing through
    // setData().
    void refresh() { emitDataChanged(); }

    Item item;
    // Rank given by applySort(); it has a meaning just while placing is true.
    int place = 0;
    // One switch for the rows of all lists, so it may be on just for the length of the model's
    // sort. Left on, sortedPosition() would compare stale places instead of texts.
    static inline bool placing = false;
};

// ---------------------------------------------------------------- ListItem

ListItem::Cell* ListItem::cell(int i)
{
    // Callers test for null, so setting a colour, weight or tag on a negative column does nothing.
    if (i < 0)
        return nullptr;
    if (size_t(i) >= m_cells.size()) {
        // Room for every column at once: lists of tens of thousands of rows
        // set the columns' colours one after the other.
        const int columns = m_list ? m_list->columnCountShown() : m_model ? m_model->columnCountShown() : 0;
        // With 8 columns, the first cell asked for reserves 8 and sizes the vector to 1; cells 1
        // to 7 then grow it without another allocation. A returned pointer is good until the
        // vector next reallocates.
        if (columns > 0 && size_t(i) >= m_cells.capacity())
            m_cells.reserve(std::max(size_t(i) + 1, size_t(columns)));
        m_cells.resize(size_t(i) + 1);
    }
    return &m_cells[size_t(i)];
}

// The reading form leaves the vector as it is: null means that nothing was set for the column, and
// the getters turn that into their defaults.
const ListItem::Cell* ListItem::cell(int i) const
{
    return i >= 0 && size_t(i) < m_cells.size() ? &m_cells[size_t(i)] : nullptr;
}

void ListItem::changed()
{
    // A ListView's row repaints through its tree item, a model's row through its id. After removal
    // from a ListView there is no row, and nothing happens.
    if (m_row)
        m_row->refresh();
    else if (m_model)
        m_model->rowChanged(m_id);
}

bool ListItem::setKey(const QString& key)
{
    if (m_model)
        return m_model->setRowKey(m_id, key);
    if (!m_row || !m_list)
        return false;
    const QString folded = key.toCaseFolded();
    if (!key.isEmpty()) {
        // Finding this very row is no clash, so a key can change its letter case, for example from
        // "abc" to "ABC".
        const Item holder = m_list->m_byKey.value(folded);
        if (holder && holder.get() != this)
            return false;
    }
    // The old entry goes before the new one is added. In a change from "abc" to "ABC" both fold to
    // the same key, and removing last would drop the new entry.
    if (!m_key.isEmpty())
        m_list->m_byKey.remove(m_key.toCaseFolded());
    m_key = key;
    // The map holds owning handles, so the item needs a shared pointer to itself; add() stores the
    // weak one it is made from.
    if (!key.isEmpty())
        m_list->m_byKey.insert(folded, m_self.lock());
    return true;
}

void ListItem::setSmallIcon(const ImageRef& icon)
{
    m_icon = icon;
    changed();
}

QString ListItem::subItem(int i) const
{
    if (m_model)
        return m_model->text(m_id, i);
    // The text belongs to the tree row, so a handle kept after its row was removed reads as empty.
    return m_row && i >= 0 ? m_row->text(i) : QString();
}

void ListItem::setSubItem(int i, const QString& text)
{
    if (m_model) {
        m_model->setText(m_id, i, text);
        return;
    }
    if (!m_row || i < 0)
        return;
    m_row->setText(i, text);
    // A new text in the sort column can put the row out of order, and sortedPosition() relies on
    // the others being in order, so the row is placed again at once. Other columns don't affect
    // the order.
    if (m_list && m_list->m_sorted && i == m_list->m_sortKey)
        m_list->placeSorted(m_row);
}

QColor ListItem::subItemForeColor(int i) const
{
    const Cell* c = cell(i);
    return c ? c->fore : QColor();
}

void ListItem::setSubItemForeColor(int i, const QColor& c)
{
    if (Cell* cl = cell(i)) {
        cl->fore = c;
        changed();
    }
}

bool ListItem::subItemBold(int i) const
{
    const Cell* c = cell(i);
    return c && c->bold;
}

void ListItem::setSubItemBold(int i, bool bold)
{
    if (Cell* cl = cell(i)) {
        cl->bold = bold;
        changed();
    }
}

QVariant ListItem::subItemTag(int i) const
{
    const Cell* c = cell(i);
    return c ? c->tag : QVariant();
}

void ListItem::setSubItemTag(int i, const QVariant& tag)
{
    // A tag isn't drawn, so no repaint is asked for, unlike with the colour and the weight.
    if (Cell* cl = cell(i))
        cl->tag = tag;
}

void ListItem::setGhosted(bool on)
{
    m_ghosted = on;
    changed();
}

bool ListItem::checked() const { return m_row && m_row->checkState(0) == Qt::Checked; }

void ListItem::setChecked(bool on)
{
    if (!m_row || !m_list)
        return;
    // Goes through the quiet setter, so RowItem::setData() sees a change by code and raises no
    // itemCheck.
    m_list->setCheckQuietly(m_row, on ? Qt::Checked : Qt::Unchecked);
}

bool ListItem::selected() const
{
    if (m_model)
        return m_model->rowSelected(m_id);
    return m_row && m_row->isSelected();
}

void ListItem::setSelected(bool on)
{
    if (m_model)
        m_model->setRowSelected(m_id, on);
    else if (m_row)
        m_row->setSelected(on);
}

int ListItem::index() const
{
    if (m_model)
        return m_model->position(m_id) + 1;
    // Qt answers -1 for a row it doesn't find, which becomes 0, the same answer as for a removed
    // row.
    return m_row && m_list ? m_list->indexOfTopLevelItem(m_row) + 1 : 0;
}

void ListItem::ensureVisible()
{
    if (m_model)
        m_model->scrollToRow(m_id);
    else if (m_row && m_list)
        m_list->scrollToItem(m_row);
}

// ---------------------------------------------------------------- ListView

ListView::ListView(QWidget* parent) : ItemView(parent)
{
    // A tree widget starts out with a column of its own; dropping it makes Qt's columns match
    // m_columns, which starts at 0.
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setAllColumnsShowFocus(true);
    setItemDelegate(new RowDelegate<ListView>(this));
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    // The logical index stays with a column when its header is dragged elsewhere, so the number
    // reported is the one addColumn() returned.
    connect(header(), &QHeaderView::sectionClicked, this,
            [this](int logical) { emit columnClick(logical + 1); });
}

QString ListView::keyOfItem(QTreeWidgetItem* row) const
{
    const Item it = itemOf(row);
    return it ? it->key() : QString();
}

void ListView::setItemLabel(QTreeWidgetItem* row, const QString& text)
{
    // Takes the same path as a change by code, so a label edited in a list sorted by the item text
    // also moves the row to its new place.
    if (const Item it = itemOf(row))
        it->setText(text);
}

void ListView::itemClicked(QTreeWidgetItem* row, const QPoint&)
{
    emit itemClick(itemOf(row));
}

void ListView::itemSelectedByKey(QTreeWidgetItem* row)
{
    emit itemClick(itemOf(row));
}

ListView::~ListView()
{
    // The rows themselves are deleted later, by the base class, when this part of the object is
    // gone. Cutting the links now makes the handles still held invalid and keeps the rows from
    // reaching back into the list.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        auto* row = static_cast<RowItem*>(topLevelItem(i));
        row->item->m_row = nullptr;
        row->item->m_list = nullptr;
        row->item = nullptr;
    }
}

int ListView::addColumn(const QString& text, int widthPixels, Qt::Alignment alignment)
{
    const int col = m_columns++;
    setColumnCount(m_columns);
    // The count and the alignments must grow before the two setters below, which check the column
    // against m_columns and write into m_alignments.
    m_alignments.resize(size_t(m_columns), Qt::AlignLeft);
    headerItem()->setText(col, text);
    setColumnWidthPixels(col + 1, widthPixels);
    setColumnAlignment(col + 1, alignment);
    return col + 1;
}

int ListView::addColumnTwips(const QString& text, double widthTwips, Qt::Alignment alignment)
{
    return addColumn(text, twipsToPixelsX(widthTwips), alignment);
}

void ListView::clearColumns()
{
    m_columns = 0;
    m_alignments.clear();
    setColumnCount(0);
}

QString ListView::columnText(int column) const
{
    // Checked against m_columns rather than Qt's column count, because the List view may hold one
    // Qt column that nobody added.
    return column >= 1 && column <= m_columns ? headerItem()->text(column - 1) : QString();
}

void ListView::setColumnText(int column, const QString& text)
{
    if (column >= 1 && column <= m_columns)
        headerItem()->setText(column - 1, text);
}

int ListView::columnWidthPixels(int column) const
{
    return column >= 1 && column <= m_columns ? header()->sectionSize(column - 1) : 0;
}

void ListView::setColumnWidthPixels(int column, int pixels)
{
    if (column < 1 || column > m_columns)
        return;
    // A zero-wide section would be taken for a hidden one; keep it at zero width but shown.
    header()->setMinimumSectionSize(0);
    // A negative width counts as 0.
    header()->resizeSection(column - 1, std::max(0, pixels));
}

double ListView::columnWidthTwips(int column) const
{
    // Widths are held in whole pixels, so a width set in twips may read back slightly different.
    return pixelsToTwipsX(columnWidthPixels(column));
}

void ListView::setColumnWidthTwips(int column, double twips)
{
    setColumnWidthPixels(column, twipsToPixelsX(twips));
}

Qt::Alignment ListView::columnAlignment(int column) const
{
    return column >= 1 && column <= m_columns ? m_alignments[size_t(column - 1)] : Qt::AlignLeft;
}

void ListView::setColumnAlignment(int column, Qt::Alignment alignment)
{
    if (column < 1 || column > m_columns)
        return;
    // The first column is always left-aligned in a report view.
    const Qt::Alignment a = column == 1 ? Qt::AlignLeft : (alignment & Qt::AlignHorizontal_Mask);
    // The mask drops vertical flags given by the caller; the header here and RowItem::data() each
    // add the vertical centring themselves.
    m_alignments[size_t(column - 1)] = a;
    headerItem()->setTextAlignment(column - 1, a | Qt::AlignVCenter);
    viewport()->update();
}

int ListView::columnPosition(int column) const
{
    return column >= 1 && column <= m_columns ? header()->visualIndex(column - 1) + 1 : 0;
}

void ListView::setColumnPosition(int column, int position)
{
    if (column < 1 || column > m_columns || position < 1 || position > m_columns)
        return;
    // moveSection() takes display positions on both sides, so the column's present place is looked
    // up first. It works whether or not the user may drag headers.
    header()->moveSection(header()->visualIndex(column - 1), position - 1);
}

void ListView::setAllowColumnReorder(bool on)
{
    header()->setSectionsMovable(on);
    // QHeaderView keeps the first section under a switch of its own, so both are set for column 1
    // to follow along.
    header()->setFirstSectionMovable(on);
}

void ListView::setColumnIcon(int column, const ImageRef& icon)
{
    if (column < 1 || column > m_columns)
        return;
    // The picture is looked up once, at this moment, so setColumnHeaderIcons() has to come before
    // this call. The reference is recorded in any case and is what columnIcon() returns.
    headerItem()->setIcon(column - 1, m_headerIcons ? m_headerIcons->icon(icon) : QIcon());
    m_columnIcons[column] = icon;
}

ImageRef ListView::columnIcon(int column) const
{
    const auto at = m_columnIcons.find(column);
    return at == m_columnIcons.end() ? ImageRef() : at->second;
}

void ListView::setColumnHeaderIcons(ImageList* images)
{
    m_headerIcons = images;
}

Item ListView::itemOf(QTreeWidgetItem* row) const
{
    // The type check is what makes the cast below valid; null and items of another type give an
    // empty handle.
    if (!row || row->type() != kRowType)
        return {};
    return static_cast<RowItem*>(row)->item;
}

Item ListView::add(int index, const QString& key, const QString& text, const ImageRef& smallIcon)
{
    const QString folded = key.toCaseFolded();
    if (!key.isEmpty() && m_byKey.contains(folded))
        return {};
    // Position count() + 1 is allowed and means the end, as 0 does. Both refusals come before
    // anything is created.
    if (index < 0 || index > count() + 1)
        return {};
    auto item = std::make_shared<ListItem>();
    item->m_list = this;
    item->m_self = item;
    item->m_key = key;
    item->m_icon = smallIcon;
    // The tree row owns a reference to the item and the item a bare pointer to the row, so no
    // ownership cycle arises.
    auto* row = new RowItem(item);
    item->m_row = row;
    prepareItem(row, Qt::NoItemFlags);
    row->setText(0, text);
    // The text must be in place by now, since sortedPosition() compares it. Unsorted with 3 rows,
    // index 0 gives Qt position 3 and index 2 gives position 1. A sorted list ignores the index;
    // if it sorts by a sub-item, the row goes in with that text empty and moves when setSubItem()
    // fills it.
    insertTopLevelItem(m_sorted ? sortedPosition(row) : index == 0 ? count() : index - 1, row);
    if (!key.isEmpty())
        m_byKey.insert(folded, item);
    return item;
}

bool ListView::remove(const Item& handle)
{
    const Item item = handle; // the row's own reference goes below
    if (!item || !item->isValid() || item->m_list != this)
        return false;
    if (!item->m_key.isEmpty())
        m_byKey.remove(item->m_key.toCaseFolded());
    RowItem* row = item->m_row;
    // The links are cut before the deletion, because Qt may signal a new current row or ask for
    // data while the row goes; itemOf() then gives an empty handle for it.
    row->item = nullptr;
    item->m_row = nullptr;
    delete row;
    return true;
}

void ListView::clear()
{
    // The items are detached first, as the base class deletes the rows and handles held elsewhere
    // would be left with a dangling pointer.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        auto* row = static_cast<RowItem*>(topLevelItem(i));
        row->item->m_row = nullptr;
        row->item = nullptr;
    }
    QTreeWidget::clear();
    m_byKey.clear();
}

Item ListView::item(int index) const
{
    return index >= 1 && index <= count() ? itemOf(topLevelItem(index - 1)) : Item();
}

Item ListView::item(const QString& key) const
{
    // Rows without a key aren't in the map, so an empty key finds none of them.
    return key.isEmpty() ? Item() : m_byKey.value(key.toCaseFolded());
}

std::vector<Item> ListView::items() const
{
    std::vector<Item> out;
    out.reserve(size_t(count()));
    for (int i = 0; i < count(); ++i)
        out.push_back(itemOf(topLevelItem(i)));
    return out;
}

Item ListView::findItem(const QString& text, int column, int start, bool partial) const
{
    // A start below 1 searches from the first row. With partial set, an empty text matches the
    // first row looked at.
    for (int i = std::max(1, start); i <= count(); ++i) {
        const QString t = topLevelItem(i - 1)->text(column);
        if (partial ? t.startsWith(text, Qt::CaseInsensitive)
                    : t.compare(text, Qt::CaseInsensitive) == 0)
            return item(i);
    }
    return {};
}

// Reads the current row, not the selection; with multiple selection on, selectedItems() gives the
// full set.
Item ListView::selectedItem() const { return itemOf(currentItem()); }

void ListView::setSelectedItem(const Item& item)
{
    if (item && item->isValid() && item->m_list == this) {
        setCurrentItem(item->m_row);
        item->m_row->setSelected(true);
    } else {
        // An empty handle, a removed row or another list's row ends up here. Both states are
        // cleared, since selectedItem() reads the current row and selectedItems() the selection.
        setCurrentItem(nullptr);
        clearSelection();
    }
}

std::vector<Item> ListView::selectedItems() const
{
    std::vector<Item> out;
    for (int i = 0; i < count(); ++i)
        if (topLevelItem(i)->isSelected())
            out.push_back(itemOf(topLevelItem(i)));
    return out;
}

void ListView::setDropHighlight(const Item& item)
{
    setDropHighlightItem(item && item->isValid() && item->m_list == this ? item->m_row : nullptr);
}

Item ListView::hitTest(double xTwips, double yTwips) const
{
    return itemOf(itemAtTwips(xTwips, yTwips));
}

Item ListView::itemAtPixel(const QPoint& viewportPos) const
{
    return itemOf(itemAt(viewportPos));
}

void ListView::setSmallIcons(ImageList* images)
{
    // RowItem::data() draws from this pointer, which becomes null by itself when the image list is
    // destroyed; the rows then show no picture.
    m_icons = images;
    attachImages(images);
}

int ListView::sortedPosition(QTreeWidgetItem* row) const
{
    // Binary search among the sorted rows; equal texts keep their order of arrival.
    int lo = 0, hi = count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        // Needs rows already in order, with the new row not among them. Placing "b" into a, b, b,
        // c: mid 2 is not greater, so lo becomes 3; "b" comes before "c", so hi becomes 3, and the
        // row lands after its equals. Descending swaps the operands instead of negating the
        // result, which keeps equal texts in order of arrival there too.
        const bool before = m_sortOrder == Qt::AscendingOrder ? *row < *topLevelItem(mid)
                                                              : *topLevelItem(mid) < *row;
        if (before)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void ListView::placeSorted(QTreeWidgetItem* row)
{
    // Taking a row out of the tree loses its current and selected state, so both are noted first.
    // It must come out before the search, which would otherwise run over a row that is out of
    // order.
    const bool wasCurrent = currentItem() == row, wasSelected = row->isSelected();
    takeTopLevelItem(indexOfTopLevelItem(row));
    insertTopLevelItem(sortedPosition(row), row);
    if (wasCurrent)
        setCurrentItem(row);
    // Comes after setCurrentItem(), which may select the row, so the noted selection has the last
    // word.
    row->setSelected(wasSelected);
}

void ListView::applySort()
{
    if (!m_sorted || count() < 2)
        return;
    // A sort key beyond the last column uses the last one: key 5 with 3 columns gives 2. The inner
    // max keeps the upper bound from being -1 when there are no columns, as clamp needs its bounds
    // in order.
    const int column = std::clamp(m_sortKey, 0, std::max(0, columnCount() - 1));
    // Each row's key is made once, so a comparison is one of keys rather than
    // two text lookups; rows with equal keys keep their order either way.
    const int rows = count();
    struct Keyed {
        QCollatorSortKey key;
        RowItem* row;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(rows));
    for (int i = 0; i < rows; ++i) {
        auto* row = static_cast<RowItem*>(topLevelItem(i));
        keyed.push_back({SortKeyOf(row->text(column)), row});
    }
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    std::stable_sort(keyed.begin(), keyed.end(), [ascending](const Keyed& a, const Keyed& b) {
        // Swapping the operands for descending order, rather than reversing the result, lets the
        // stable sort keep rows with equal keys as they stood.
        return ascending ? a.key.compare(b.key) < 0 : b.key.compare(a.key) < 0;
    });
    // When the rows already stand in order, the model is left alone and sends no layout change to
    // the view.
    bool moved = false;
    for (int i = 0; i < rows && !moved; ++i)
        moved = keyed[size_t(i)].row != topLevelItem(i);
    if (!moved)
        return;
    // The rows get their places, which the model sorts by: it reorders its
    // rows in place and carries the current row and the selection along, so
    // no row is taken out and put back.
    for (int i = 0; i < rows; ++i)
        keyed[size_t(i)].row->place = i;
    keyed.clear();
    // From here operator< compares places. The sort below is ascending for both orders, because
    // the places already carry the direction: a, b, c sorted descending get places 2, 1, 0.
    RowItem::placing = true;
    model()->sort(column, Qt::AscendingOrder);
    RowItem::placing = false;
}

void ListView::setSorted(bool on)
{
    // Switching sorting off leaves the rows where they are; later additions then follow their
    // index.
    m_sorted = on;
    applySort();
}

void ListView::setSortKey(int key)
{
    m_sortKey = std::max(0, key);
    applySort();
}

void ListView::setSortOrder(Qt::SortOrder order)
{
    m_sortOrder = order;
    applySort();
}

void ListView::setFullRowSelect(bool on)
{
    m_fullRow = on;
    viewport()->update();
}

void ListView::setGridLines(bool on)
{
    m_grid = on;
    viewport()->update();
}

void ListView::setHideColumnHeaders(bool hide)
{
    m_headersHidden = hide;
    // The wish is kept apart from what is shown, so that setView() can hide the headers for the
    // List view and go back to the caller's choice for the Report view.
    setHeaderHidden(hide || m_view == View::List);
}

void ListView::setView(View view)
{
    m_view = view;
    setHeaderHidden(m_headersHidden || view == View::List);
    if (view == View::List) {
        // The item text needs a column even when none was added.
        if (columnCount() == 0)
            setColumnCount(1);
        for (int c = 1; c < columnCount(); ++c)
            setColumnHidden(c, true);
        // The one visible column fills the whole width, whatever width it was given.
        header()->setSectionResizeMode(0, QHeaderView::Stretch);
    } else {
        for (int c = 1; c < columnCount(); ++c)
            setColumnHidden(c, false);
        // Column 0 is sized by hand again. The check is needed because a header without sections
        // has no section 0 to set.
        if (columnCount() > 0)
            header()->setSectionResizeMode(0, QHeaderView::Interactive);
        // Takes back the column that the List view added for itself, so that Qt's count agrees
        // with m_columns again.
        if (m_columns == 0)
            setColumnCount(0);
    }
    viewport()->update();
}

void ListView::setHideSelection(bool hide)
{
    m_hideSelection = hide;
    QPalette p = palette();
    // Colours are taken from the application's palette rather than the list's own, which an
    // earlier call may have changed; otherwise switching hiding off couldn't bring the highlight
    // back.
    const QPalette base = QApplication::palette(this);
    // Hiding gives the inactive selection the plain background and text colours, so that it blends
    // in; showing gives it the active highlight.
    p.setBrush(QPalette::Inactive, QPalette::Highlight,
               hide ? base.brush(QPalette::Active, QPalette::Base) : base.brush(QPalette::Active, QPalette::Highlight));
    p.setBrush(QPalette::Inactive, QPalette::HighlightedText,
               hide ? base.brush(QPalette::Active, QPalette::Text)
                    : base.brush(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    viewport()->update();
}

void ListView::setMultiSelect(bool on)
{
    setSelectionMode(on ? ExtendedSelection : SingleSelection);
}


void ListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const
{
    // The row is painted first, so that the grid lines lie on top of the cell backgrounds and the
    // selection.
    ItemView::drawRow(painter, option, index);
    if (!m_grid)
        return;
    painter->save();
    painter->setPen(palette().color(QPalette::Mid));
    const QRect r = option.rect;
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    for (int col = 0; col < header()->count(); ++col) {
        // The line takes the last pixel within the section: one that starts at 100 and is 50 wide
        // gets it at 149. The header's viewport position already allows for scrolling and moved
        // columns.
        const int x = header()->sectionViewportPosition(col) + header()->sectionSize(col) - 1;
        painter->drawLine(x, r.top(), x, r.bottom());
    }
    painter->restore();
}

} // namespace platform::ui
