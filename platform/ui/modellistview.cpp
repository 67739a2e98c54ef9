/*
 * Shows a report list in a tree view without copying its rows into the model. A row has a fixed
 * id, its slot in m_items and in every text column, while m_order maps display positions to ids
 * and m_place maps ids back. Adding, retexting and sorting change these arrays between the model's
 * begin and end calls or layout signals, so the view's current row and selection follow. Sorting
 * the whole list goes through cached ranks per column, while a single new or changed row is placed
 * by binary search. Callers count rows and columns from 1, the model from 0, and text columns
 * start at 0 with the row's own text.
 */
#include "platform/ui/modellistview.h"

#include <QAbstractTableModel>
#include <QCollator>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <numeric>

#include "platform/ui/itemdelegate.h"
#include "platform/ui/screen.h"

namespace platform::ui {

namespace {

// Texts compare in the user's locale, letter case ignored (folded first: the
// C locale's collation knows no case setting), as in ListView.
const QCollator& SortCollator()
{
    // Built once on first use, so a default locale set later does not change the sort order.
    static const QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

const QString& NoText()
{
    // text() returns a reference, so the empty answer needs an object that outlives the call.
    static const QString none;
    return none;
}

} // namespace

// The view's window onto the list's arrays: a row of the model is a
// position in the list's display order.
class ListRowModel : public QAbstractTableModel {
public:
    explicit ListRowModel(ModelListView* list) : QAbstractTableModel(list), m_list(list) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_list->count();
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : m_list->columnCountShown();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= m_list->count())
            return {};
        // The view asks by display row; everything stored for a row is found by its id, so this
        // step must come first.
        const int id = m_list->m_order[size_t(index.row())];
        const int column = index.column();
        const ListItem& item = *m_list->m_items[size_t(id)];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return m_list->text(id, column);
        case Qt::DecorationRole:
            if (column == 0 && m_list->m_icons) {
                const QIcon icon = m_list->m_icons->icon(item.m_icon);
                if (icon.isNull())
                    return {};
                // A ghosted row gets its icon in the disabled look, rendered at the view's icon
                // size.
                if (item.m_ghosted)
                    return QIcon(icon.pixmap(m_list->iconSize(), QIcon::Disabled));
                return icon;
            }
            return {};
        case Qt::ForegroundRole:
            // Ghosting comes first, so a ghosted row ignores the colours set on its cells.
            if (item.m_ghosted)
                return m_list->palette().brush(QPalette::Disabled, QPalette::Text);
            if (const auto* c = item.cell(column); c && c->fore.isValid())
                return QBrush(c->fore);
            return {};
        case Qt::FontRole:
            if (const auto* c = item.cell(column); c && c->bold) {
                QFont f = m_list->font();
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::TextAlignmentRole:
            if (column < m_list->columnCountShown())
                return QVariant::fromValue(m_list->m_alignments[size_t(column)] | Qt::AlignVCenter);
            return {};
        default:
            return {};
        }
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= m_list->columnCountShown())
            return {};
        switch (role) {
        case Qt::DisplayRole:
            return m_list->m_headers[size_t(section)];
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(m_list->m_alignments[size_t(section)] | Qt::AlignVCenter);
        case Qt::DecorationRole:
            if (m_list->m_headerIcons) {
                const QIcon icon = m_list->m_headerIcons->icon(m_list->m_columnIcons[size_t(section)]);
                if (!icon.isNull())
                    return icon;
            }
            return {};
        default:
            return {};
        }
    }

    // For the list, which changes its arrays between these calls.
    using QAbstractTableModel::beginInsertColumns;
    using QAbstractTableModel::beginInsertRows;
    using QAbstractTableModel::beginMoveRows;
    using QAbstractTableModel::beginRemoveColumns;
    using QAbstractTableModel::beginResetModel;
    using QAbstractTableModel::changePersistentIndexList;
    using QAbstractTableModel::endInsertColumns;
    using QAbstractTableModel::endInsertRows;
    using QAbstractTableModel::endMoveRows;
    using QAbstractTableModel::endRemoveColumns;
    using QAbstractTableModel::endResetModel;
    using QAbstractTableModel::persistentIndexList;

private:
    ModelListView* m_list;
};

ModelListView::ModelListView(QWidget* parent) : QTreeView(parent), m_model(new ListRowModel(this))
{
    setModel(m_model);
    // With equal heights the view can measure one row instead of all of them, which matters in
    // long lists.
    setUniformRowHeights(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(NoEditTriggers);
    setItemDelegate(new RowDelegate<ModelListView>(this));
    header()->setSectionsClickable(true);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
    // Lets setColumnWidthPixels() shrink a column to 0, which a larger minimum would prevent.
    header()->setMinimumSectionSize(0);
    connect(header(), &QHeaderView::sectionClicked, this, [this](int logical) { emit columnClick(logical + 1); });
    // Setting the model gave the view a new selection model, so this connection has to come after
    // setModel(). It reports moves made while a key press is handled; clicks are reported by
    // mouseReleaseEvent(), and other changes of the current row outside a key press stay quiet.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (m_keyboardMove && current.isValid())
            emit itemClick(m_items[size_t(m_order[size_t(current.row())])]);
    });
}

ModelListView::~ModelListView()
{
    // Items are shared, so a caller may hold one longer than the list lives. Cutting the link here
    // tells such an item that it has no row any more.
    for (const Item& item : m_items) {
        item->m_model = nullptr;
        item->m_id = -1;
    }
    // The model reads the arrays, which go before the view's own teardown.
    delete m_model;
}

// ---------------------------------------------------------------- Columns

int ModelListView::addColumn(const QString& text, int widthPixels, Qt::Alignment alignment)
{
    // The three column arrays grow together, one entry per column. Width and alignment are set
    // after the insertion ends, because the header has no section to resize before that.
    const int col = columnCountShown();
    m_model->beginInsertColumns({}, col, col);
    m_headers.push_back(text);
    m_alignments.push_back(Qt::AlignLeft);
    m_columnIcons.emplace_back();
    m_model->endInsertColumns();
    setColumnWidthPixels(col + 1, widthPixels);
    setColumnAlignment(col + 1, alignment);
    return col + 1;
}

int ModelListView::addColumnTwips(const QString& text, double widthTwips, Qt::Alignment alignment)
{
    return addColumn(text, twipsToPixelsX(widthTwips), alignment);
}

void ModelListView::clearColumns()
{
    // With no columns the range below would run from 0 to -1, which the model does not accept. The
    // row texts are kept, so columns added later show them again.
    if (m_headers.empty())
        return;
    m_model->beginRemoveColumns({}, 0, columnCountShown() - 1);
    m_headers.clear();
    m_alignments.clear();
    m_columnIcons.clear();
    m_model->endRemoveColumns();
}

QString ModelListView::columnText(int column) const
{
    return column >= 1 && column <= columnCountShown() ? m_headers[size_t(column - 1)] : QString();
}

void ModelListView::setColumnText(int column, const QString& text)
{
    if (column < 1 || column > columnCountShown())
        return;
    m_headers[size_t(column - 1)] = text;
    emit m_model->headerDataChanged(Qt::Horizontal, column - 1, column - 1);
}

int ModelListView::columnWidthPixels(int column) const
{
    return column >= 1 && column <= columnCountShown() ? header()->sectionSize(column - 1) : 0;
}

void ModelListView::setColumnWidthPixels(int column, int pixels)
{
    if (column >= 1 && column <= columnCountShown())
        header()->resizeSection(column - 1, std::max(0, pixels));
}

double ModelListView::columnWidthTwips(int column) const
{
    return pixelsToTwipsX(columnWidthPixels(column));
}

void ModelListView::setColumnWidthTwips(int column, double twips)
{
    setColumnWidthPixels(column, twipsToPixelsX(twips));
}

Qt::Alignment ModelListView::columnAlignment(int column) const
{
    return column >= 1 && column <= columnCountShown() ? m_alignments[size_t(column - 1)] : Qt::AlignLeft;
}

void ModelListView::setColumnAlignment(int column, Qt::Alignment alignment)
{
    // Just the horizontal part of the alignment is stored, since the model adds the vertical
    // centring itself.
    if (column < 1 || column > columnCountShown())
        return;
    // The first column is always left-aligned in a report view.
    m_alignments[size_t(column - 1)] = column == 1 ? Qt::AlignLeft : (alignment & Qt::AlignHorizontal_Mask);
    emit m_model->headerDataChanged(Qt::Horizontal, column - 1, column - 1);
    viewport()->update();
}

int ModelListView::columnPosition(int column) const
{
    return column >= 1 && column <= columnCountShown() ? header()->visualIndex(column - 1) + 1 : 0;
}

void ModelListView::setColumnPosition(int column, int position)
{
    const int columns = columnCountShown();
    if (column < 1 || column > columns || position < 1 || position > columns)
        return;
    // Both arguments are visual places, not column numbers. Moving column 3 from its original
    // place to position 1 calls moveSection(2, 0), and the column is still number 3 afterwards.
    header()->moveSection(header()->visualIndex(column - 1), position - 1);
}

void ModelListView::setAllowColumnReorder(bool on)
{
    header()->setSectionsMovable(on);
    // A tree view keeps its first section fixed by default, so it has to be released separately.
    header()->setFirstSectionMovable(on);
}

void ModelListView::setColumnIcon(int column, const ImageRef& icon)
{
    if (column < 1 || column > columnCountShown())
        return;
    m_columnIcons[size_t(column - 1)] = icon;
    emit m_model->headerDataChanged(Qt::Horizontal, column - 1, column - 1);
}

void ModelListView::setColumnHeaderIcons(ImageList* images)
{
    m_headerIcons = images;
}

// ---------------------------------------------------------------- Rows

const QString& ModelListView::text(int id, int column) const
{
    // Text columns are made when a text is first put in them, so a column beyond the last one
    // reads as empty. The id is not checked and must belong to a row of this list.
    if (column < 0 || size_t(column) >= m_texts.size())
        return NoText();
    return m_texts[size_t(column)][size_t(id)];
}

void ModelListView::setText(int id, int column, const QString& text)
{
    if (column < 0)
        return;
    // Every text column must be as long as m_items. With 3 rows and just column 0 present, setting
    // column 2 first adds columns 1 and 2 with 3 empty texts each.
    while (m_texts.size() <= size_t(column))
        m_texts.emplace_back(m_items.size());
    m_texts[size_t(column)][size_t(id)] = text;
    // An emptied rank list no longer matches the row count, which makes ranks() build it again at
    // the next sort.
    if (size_t(column) < m_ranks.size())
        m_ranks[size_t(column)].clear();
    // A text may be stored for a column that has no header yet; there is no cell to repaint then.
    if (column < columnCountShown()) {
        const QModelIndex cell = m_model->index(position(id), column);
        emit m_model->dataChanged(cell, cell);
    }
    if (m_sorted && column == m_sortKey)
        placeSorted(id);
}

void ModelListView::rowChanged(int id)
{
    // Without columns the last index below would have column -1.
    if (columnCountShown() == 0)
        return;
    const int row = position(id);
    emit m_model->dataChanged(m_model->index(row, 0), m_model->index(row, columnCountShown() - 1));
}

bool ModelListView::setRowKey(int id, const QString& key)
{
    ListItem& item = *m_items[size_t(id)];
    const QString folded = key.toCaseFolded();
    if (!key.isEmpty()) {
        // Keys are compared without letter case. An item may take its own key in another case,
        // such as "abc" to "ABC", but a key held by another row is refused and nothing changes.
        const Item holder = m_byKey.value(folded);
        if (holder && holder.get() != &item)
            return false;
    }
    // The old entry goes before the new one is inserted. When both fold to the same text, the
    // reverse order would remove the new entry.
    if (!item.m_key.isEmpty())
        m_byKey.remove(item.m_key.toCaseFolded());
    item.m_key = key;
    if (!key.isEmpty())
        m_byKey.insert(folded, m_items[size_t(id)]);
    return true;
}

Item ModelListView::add(int index, const QString& key, const QString& text, const ImageRef& smallIcon)
{
    // Both refusals come before any array is touched, so a failed add leaves the list as it was.
    // Index 0 appends and 1 to count() + 1 inserts at that place: with 4 rows, 0 and 5 both
    // append, 2 becomes row 1 of the model, and 6 is refused.
    const QString folded = key.toCaseFolded();
    if (!key.isEmpty() && m_byKey.contains(folded))
        return {};
    if (index < 0 || index > count() + 1)
        return {};
    const int id = int(m_items.size());
    auto item = std::make_shared<ListItem>();
    item->m_model = this;
    item->m_id = id;
    item->m_self = item;
    item->m_key = key;
    item->m_icon = smallIcon;
    m_items.push_back(item);
    if (m_texts.empty())
        m_texts.emplace_back();
    for (auto& column : m_texts)
        column.emplace_back();
    m_texts[0][size_t(id)] = text;
    // A placeholder that keeps m_place as long as m_items; the loop below fills in the real
    // position.
    m_place.push_back(-1);
    for (auto& ranks : m_ranks)
        ranks.clear();
    // In a sorted list the index is ignored. The text has to be stored by now because
    // sortedPosition() reads it. When the sort is on a later column, the row is placed by an empty
    // text and setText() moves it once the real one arrives.
    const int at = m_sorted ? sortedPosition(id) : index == 0 ? count() : index - 1;
    m_model->beginInsertRows({}, at, at);
    m_order.insert(m_order.begin() + at, id);
    // The rows from the insertion point on moved down by one, so their places are written again.
    for (size_t i = size_t(at); i < m_order.size(); ++i)
        m_place[size_t(m_order[i])] = int(i);
    m_model->endInsertRows();
    if (!key.isEmpty())
        m_byKey.insert(folded, item);
    return item;
}

void ModelListView::clear()
{
    m_model->beginResetModel();
    // Items still held by callers are detached, since their ids would otherwise point at rows
    // added later: ids start from 0 again. Columns and sort settings stay.
    for (const Item& item : m_items) {
        item->m_model = nullptr;
        item->m_id = -1;
    }
    m_items.clear();
    m_texts.clear();
    m_order.clear();
    m_place.clear();
    m_ranks.clear();
    m_byKey.clear();
    m_model->endResetModel();
}

Item ModelListView::item(int index) const
{
    return index >= 1 && index <= count() ? m_items[size_t(m_order[size_t(index - 1)])] : Item();
}

Item ModelListView::item(const QString& key) const
{
    return key.isEmpty() ? Item() : m_byKey.value(key.toCaseFolded());
}

std::vector<Item> ModelListView::items() const
{
    std::vector<Item> out;
    out.reserve(m_order.size());
    for (const int id : m_order)
        out.push_back(m_items[size_t(id)]);
    return out;
}

Item ModelListView::findItem(const QString& text, int column, int start, bool partial) const
{
    // Searches in display order from a position counted from 1; a smaller start begins at the
    // first row. With partial set, a row matches when its text begins with the given one, so an
    // empty text matches the first row looked at.
    for (int i = std::max(1, start); i <= count(); ++i) {
        const QString& t = this->text(m_order[size_t(i - 1)], column);
        if (partial ? t.startsWith(text, Qt::CaseInsensitive) : t.compare(text, Qt::CaseInsensitive) == 0)
            return item(i);
    }
    return {};
}

Item ModelListView::selectedItem() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? item(current.row() + 1) : Item();
}

void ModelListView::setSelectedItem(const Item& item)
{
    // An item that was cleared away or belongs to another list counts as no item, and the
    // selection is emptied.
    if (item && item->m_model == this) {
        const QModelIndex index = m_model->index(position(item->m_id), 0);
        setCurrentIndex(index);
        selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    } else {
        setCurrentIndex({});
        clearSelection();
    }
}

bool ModelListView::rowSelected(int id) const
{
    return selectionModel()->isSelected(m_model->index(position(id), 0));
}

void ModelListView::setRowSelected(int id, bool on)
{
    selectionModel()->select(m_model->index(position(id), 0),
                             (on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect)
                                 | QItemSelectionModel::Rows);
}

void ModelListView::scrollToRow(int id)
{
    scrollTo(m_model->index(position(id), 0));
}

QRect ModelListView::visualItemRect(const Item& item) const
{
    if (!item || item->m_model != this || columnCountShown() == 0)
        return {};
    const int row = position(item->m_id);
    // Columns can be dragged into another order, so the outermost ones are looked up by place on
    // screen. Header positions count from the visible edge: with an offset of 40 and a length of
    // 300 the lookups are at -40 and 259. A lookup that hits no column gives -1, which is raised
    // to 0.
    const int first = header()->logicalIndexAt(-header()->offset());
    const int last = header()->logicalIndexAt(header()->length() - header()->offset() - 1);
    return visualRect(m_model->index(row, std::max(0, first))) | visualRect(m_model->index(row, std::max(0, last)));
}

// ---------------------------------------------------------------- Sorting

bool ModelListView::before(int a, int b, int column) const
{
    // Strictly less: equal texts give false both ways round, and sortedPosition() relies on this
    // to put a row after its equals.
    return SortCollator().compare(text(a, column).toCaseFolded(), text(b, column).toCaseFolded()) < 0;
}

int ModelListView::sortedPosition(int id) const
{
    // Binary search among the sorted rows, which do not hold id; equal texts
    // keep their order of arrival.
    int lo = 0, hi = count();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const int other = m_order[size_t(mid)];
        // Descending order swaps the operands instead of negating the result, so equals still go
        // first. For c among a, c, c, e the search tries position 2, then 3, and returns 3, behind
        // both equals.
        const bool first = m_sortOrder == Qt::AscendingOrder ? before(id, other, m_sortKey) : before(other, id, m_sortKey);
        if (first)
            hi = mid;
        else
            lo = mid + 1;
    }
    return lo;
}

void ModelListView::placeSorted(int id)
{
    // The row is taken out for the search, as sortedPosition() expects, then put back, because the
    // model must still show the old order when the move is announced.
    const int from = position(id);
    m_order.erase(m_order.begin() + from);
    const int to = sortedPosition(id);
    m_order.insert(m_order.begin() + from, id);
    // A move onto itself is not a valid model move. For a real one, beginMoveRows() counts the
    // destination before the row is taken out: moving from 1 to 3 passes 4, moving from 3 to 1
    // passes 1.
    if (to == from)
        return;
    // The model carries the current row and the selection along.
    m_model->beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_order.erase(m_order.begin() + from);
    m_order.insert(m_order.begin() + to, id);
    // Rows outside the stretch between the two places keep their positions.
    for (int i = std::min(from, to); i <= std::max(from, to); ++i)
        m_place[size_t(m_order[size_t(i)])] = i;
    m_model->endMoveRows();
}

const std::vector<quint32>& ModelListView::ranks(int column)
{
    if (m_ranks.size() <= size_t(column))
        m_ranks.resize(size_t(column) + 1);
    std::vector<quint32>& ranks = m_ranks[size_t(column)];
    const size_t rows = m_items.size();
    // A full-length list is still valid, because add() and setText() empty the lists they make
    // outdated.
    if (ranks.size() == rows)
        return ranks;
    ranks.assign(rows, 0);
    if (size_t(column) >= m_texts.size())
        return ranks; // no row has a text there
    // Each text's key is made once and the rows ordered by it; a row's rank
    // is the number of texts before its own, equal texts sharing one.
    const std::vector<QString>& texts = m_texts[size_t(column)];
    std::vector<QCollatorSortKey> keys;
    keys.reserve(rows);
    for (const QString& text : texts)
        keys.push_back(SortCollator().sortKey(text.toCaseFolded()));
    std::vector<int> ids(rows);
    std::iota(ids.begin(), ids.end(), 0);
    // This sort may shuffle equal texts, which does no harm: they get the same rank, and
    // applySort() settles their order.
    std::sort(ids.begin(), ids.end(), [&keys](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    quint32 rank = 0;
    // The texts b, a, B, c get the ranks 1, 0, 1, 3: b and B share 1, and c skips to 3 because
    // three texts come before it.
    for (size_t i = 1; i < rows; ++i) {
        if (keys[size_t(ids[i - 1])].compare(keys[size_t(ids[i])]) != 0)
            rank = quint32(i);
        ranks[size_t(ids[i])] = rank;
    }
    return ranks;
}

void ModelListView::applySort()
{
    const int rows = count();
    if (!m_sorted || rows < 2)
        return;
    // A key beyond the last column sorts by the last one, so key 5 with 3 columns uses column 2;
    // without columns it is 0.
    const int column = std::clamp(m_sortKey, 0, std::max(0, columnCountShown() - 1));
    const std::vector<quint32>& rank = ranks(column);
    // A counting sort over the ranks, taking the rows in their present order,
    // so that rows of equal text keep it either way.
    const bool ascending = m_sortOrder == Qt::AscendingOrder;
    // Descending order mirrors the ranks: among 4 rows, rank 1 goes to bucket 2. Buckets stay
    // within 0 to rows - 1.
    const auto bucketOf = [&](int id) {
        return ascending ? size_t(rank[size_t(id)]) : size_t(rows) - 1 - size_t(rank[size_t(id)]);
    };
    // Counts are stored one slot further on, so that their running sum gives each bucket's first
    // position. Ranks 1, 0, 1, 3 in ascending order give 0, 1, 3, 3, 4, and the ids 0 to 3 come
    // out as 1, 0, 2, 3.
    std::vector<int> start(size_t(rows) + 1, 0);
    for (const int id : m_order)
        ++start[bucketOf(id) + 1];
    std::partial_sum(start.begin(), start.end(), start.begin());
    std::vector<int> order(static_cast<size_t>(rows));
    for (const int id : m_order)
        order[size_t(start[bucketOf(id)]++)] = id;
    if (order == m_order)
        return;
    // The rows take their new places in one layout change; the current row,
    // the selection and every other held index go along, without events.
    emit m_model->layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Fetched after the signal above, because views may create persistent indexes of their own in
    // answer to it.
    const QModelIndexList held = m_model->persistentIndexList();
    QModelIndexList moved;
    moved.reserve(held.size());
    // After the swap, order holds the old arrangement. The loop over held indexes needs it to get
    // from an old row to its id, and from there through m_place to the new row.
    m_order.swap(order);
    for (int i = 0; i < rows; ++i)
        m_place[size_t(m_order[size_t(i)])] = i;
    for (const QModelIndex& index : held)
        moved.append(m_model->index(m_place[size_t(order[size_t(index.row())])], index.column()));
    m_model->changePersistentIndexList(held, moved);
    emit m_model->layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ModelListView::setSorted(bool on)
{
    // Switching sorting off leaves the rows where they are; later additions go by their index
    // again.
    m_sorted = on;
    applySort();
}

void ModelListView::setSortKey(int key)
{
    m_sortKey = std::max(0, key);
    applySort();
}

void ModelListView::setSortOrder(Qt::SortOrder order)
{
    m_sortOrder = order;
    applySort();
}

// ---------------------------------------------------------------- Looks and events

void ModelListView::setSmallIcons(ImageList* images)
{
    // Without this the former image list would go on repainting the view whenever it changes.
    if (m_icons)
        disconnect(m_icons, nullptr, viewport(), nullptr);
    m_icons = images;
    if (images) {
        setIconSize(QSize(images->imageWidth(), images->imageHeight()));
        connect(images, &ImageList::changed, viewport(), qOverload<>(&QWidget::update));
    }
    viewport()->update();
}

void ModelListView::setFullRowSelect(bool on)
{
    m_fullRow = on;
    viewport()->update();
}

void ModelListView::setGridLines(bool on)
{
    m_grid = on;
    viewport()->update();
}

void ModelListView::keyPressEvent(QKeyEvent* e)
{
    // The current row changes inside the base class call, so the flag covers exactly the moves
    // this key causes.
    m_keyboardMove = true;
    QTreeView::keyPressEvent(e);
    m_keyboardMove = false;
}

void ModelListView::mousePressEvent(QMouseEvent* e)
{
    m_pressed = indexAt(e->position().toPoint());
    QTreeView::mousePressEvent(e);
}

void ModelListView::mouseReleaseEvent(QMouseEvent* e)
{
    QTreeView::mouseReleaseEvent(e);
    // The press is copied and cleared before the signal goes out, so it does not linger into the
    // next click. Being persistent, the index follows its row if the list is reordered while the
    // button is down.
    const QPersistentModelIndex pressed = m_pressed;
    m_pressed = QPersistentModelIndex();
    // A left click pressed and released on one row.
    if (e->button() == Qt::LeftButton && pressed.isValid()
        && indexAt(e->position().toPoint()).row() == pressed.row())
        emit itemClick(item(pressed.row() + 1));
}

void ModelListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row is painted first, so that the grid lines lie on top of its background and cells.
    QTreeView::drawRow(painter, option, index);
    if (!m_grid)
        return;
    painter->save();
    painter->setPen(palette().color(QPalette::Mid));
    const QRect r = option.rect;
    painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    for (int col = 0; col < header()->count(); ++col) {
        // The position already includes scrolling and column order. A column starting at 100 with
        // width 80 gets its line at 179, its own last pixel.
        const int x = header()->sectionViewportPosition(col) + header()->sectionSize(col) - 1;
        painter->drawLine(x, r.top(), x, r.bottom());
    }
    painter->restore();
}

} // namespace platform::ui
