#pragma once

#include <map>

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QTreeWidget>
#include <QVariant>

#include <memory>
#include <vector>

#include "platform/ui/imagelist.h"
#include "platform/ui/itemview.h"

namespace platform::ui {

class ListView;
class ListItem;
class RowItem;
class ModelListView;
class ListRowModel;

// A row handle; safe to hold after the row is removed (isValid() is then false).
using Item = std::shared_ptr<ListItem>;

// One row of a report-view list: its text (first column), sub-items (the
// other columns, numbered from 1), key, tag, small icon and looks. The row
// belongs to a ListView or to a ModelListView.
class ListItem {
public:
    bool isValid() const { return m_row != nullptr || m_model != nullptr; }
    // The ListView holding the row (none for a ModelListView's row).
    ListView* listView() const { return m_list; }

    QString key() const { return m_key; }
    // Gives the row another key (empty: none). Refused (false) when another
    // row of the list holds it, ignoring case.
    bool setKey(const QString& key);
    QString text() const { return subItem(0); }
    void setText(const QString& text) { setSubItem(0, text); }
    QVariant tag() const { return m_tag; }
    void setTag(const QVariant& tag) { m_tag = tag; }
    ImageRef smallIcon() const { return m_icon; }
    void setSmallIcon(const ImageRef& icon);

    // Sub-item i is column i + 1; 0 is the item's own text.
    QString subItem(int i) const;
    void setSubItem(int i, const QString& text);
    QColor subItemForeColor(int i) const;
    void setSubItemForeColor(int i, const QColor& c);
    bool subItemBold(int i) const;
    void setSubItemBold(int i, bool bold);
    QVariant subItemTag(int i) const;
    void setSubItemTag(int i, const QVariant& tag);

    // The item's own text; an invalid colour means the list's colour.
    QColor foreColor() const { return subItemForeColor(0); }
    void setForeColor(const QColor& c) { setSubItemForeColor(0, c); }
    bool bold() const { return subItemBold(0); }
    void setBold(bool bold) { setSubItemBold(0, bold); }
    // Drawn dimmed.
    bool ghosted() const { return m_ghosted; }
    void setGhosted(bool on);
    // A ModelListView's rows have no check box.
    bool checked() const;
    void setChecked(bool on);
    bool selected() const;
    void setSelected(bool on);

    // Position in the list as shown, from 1.
    int index() const;
    void ensureVisible();

private:
    friend class ListView;
    friend class RowItem;
    friend class ModelListView;
    friend class ListRowModel;
    struct Cell {
        QColor fore;
        bool bold = false;
        QVariant tag;
    };
    Cell* cell(int i);
    const Cell* cell(int i) const;
    void changed();

    ListView* m_list = nullptr;
    RowItem* m_row = nullptr;
    // A ModelListView's row: the list keeps its texts under the row's id.
    ModelListView* m_model = nullptr;
    int m_id = -1;
    std::weak_ptr<ListItem> m_self;
    QString m_key;
    QVariant m_tag;
    ImageRef m_icon;
    bool m_ghosted = false;
    std::vector<Cell> m_cells;
};

// A report-view list (details with column headers). Keys are unique
// ignoring case. Work with rows through this class, not through QTreeWidget's
// item functions.
class ListView : public ItemView {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    // --- Columns (numbered from 1) ---
    int addColumn(const QString& text, int widthPixels = 100,
                  Qt::Alignment alignment = Qt::AlignLeft);
    int addColumnTwips(const QString& text, double widthTwips, Qt::Alignment alignment = Qt::AlignLeft);
    int columnCountShown() const { return m_columns; }
    void clearColumns();
    QString columnText(int column) const;
    void setColumnText(int column, const QString& text);
    int columnWidthPixels(int column) const;
    void setColumnWidthPixels(int column, int pixels);
    double columnWidthTwips(int column) const;
    void setColumnWidthTwips(int column, double twips);
    Qt::Alignment columnAlignment(int column) const;
    void setColumnAlignment(int column, Qt::Alignment alignment);
    // Display position from 1; the user changes it by dragging a header when allowed.
    int columnPosition(int column) const;
    void setColumnPosition(int column, int position);
    void setAllowColumnReorder(bool on);
    // Header picture from the column-header image list (none: nothing).
    void setColumnIcon(int column, const ImageRef& icon);
    // The picture a column header shows (none: an invalid reference).
    ImageRef columnIcon(int column) const;
    void setColumnHeaderIcons(ImageList* images);
    void setHideColumnHeaders(bool hide);

    // --- Rows ---
    // Adds a row at a position from 1 (0: at the end; a sorted list sorts it in).
    // Returns none when the key is taken.
    Item add(int index = 0, const QString& key = {}, const QString& text = {},
             const ImageRef& smallIcon = {});
    bool remove(const Item& item);
    void clear();
    int count() const { return topLevelItemCount(); }
    Item item(int index) const;
    Item item(const QString& key) const;
    std::vector<Item> items() const;
    // First row at or after `start` (from 1) whose column text equals `text`
    // ignoring case (column 0: the item text); partial: begins with it.
    Item findItem(const QString& text, int column = 0, int start = 1, bool partial = false) const;
    Item selectedItem() const;
    void setSelectedItem(const Item& item);
    std::vector<Item> selectedItems() const;
    Item dropHighlight() const { return itemOf(dropHighlightItem()); }
    void setDropHighlight(const Item& item);
    Item hitTest(double xTwips, double yTwips) const;
    Item itemAtPixel(const QPoint& viewportPos) const;
    Item itemOf(QTreeWidgetItem* row) const;

    // --- Behaviour and looks ---
    ImageList* smallIcons() const { return m_icons; }
    void setSmallIcons(ImageList* images);
    // Sorting by one column's text, letter case ignored; sortKey 0 is the item text, n sub-item n.
    bool sorted() const { return m_sorted; }
    void setSorted(bool on);
    int sortKey() const { return m_sortKey; }
    void setSortKey(int key);
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    void setSortOrder(Qt::SortOrder order);
    void setFullRowSelect(bool on);
    bool fullRowSelect() const { return m_fullRow; }
    void setGridLines(bool on);
    bool gridLines() const { return m_grid; }
    void setMultiSelect(bool on);
    // Report: rows with columns under headers. List: the item texts with
    // their pictures in one column, no headers, sub-items not shown; the
    // pictures take the image list's size (32 x 32 for an icon cache).
    enum class View { List = 2, Report = 3 };
    View view() const { return m_view; }
    void setView(View view);
    // Whether the selection disappears while the list has no focus (it stays by default).
    bool hideSelection() const { return m_hideSelection; }
    void setHideSelection(bool hide);

signals:
    void itemClick(const platform::ui::Item& item);
    void itemCheck(const platform::ui::Item& item);
    void columnClick(int column);

protected:
    QString keyOfItem(QTreeWidgetItem* item) const override;
    void setItemLabel(QTreeWidgetItem* item, const QString& text) override;
    void itemClicked(QTreeWidgetItem* item, const QPoint& pos) override;
    void itemSelectedByKey(QTreeWidgetItem* item) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    friend class ListItem;
    friend class RowItem;
    void applySort();
    int sortedPosition(QTreeWidgetItem* row) const;
    void placeSorted(QTreeWidgetItem* row);

    QHash<QString, Item> m_byKey;
    std::vector<Qt::Alignment> m_alignments;
    int m_columns = 0;
    std::map<int, ImageRef> m_columnIcons;
    QPointer<ImageList> m_icons;
    QPointer<ImageList> m_headerIcons;
    bool m_sorted = false;
    int m_sortKey = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_fullRow = false;
    bool m_grid = false;
    bool m_headersHidden = false;
    bool m_hideSelection = false;
    View m_view = View::Report;
};

} // namespace platform::ui
