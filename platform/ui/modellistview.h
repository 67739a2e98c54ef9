#pragma once

#include <QHash>
#include <QPointer>
#include <QTreeView>

#include <memory>
#include <vector>

#include "platform/ui/imagelist.h"
#include "platform/ui/listview.h"

namespace platform::ui {

class ListRowModel;

// A report-view list for lists of tens of thousands of rows, with the
// row API of ListView (rows are the same Item handles). The rows live in
// arrays of the list rather than in one object per row, and each column's
// sort order is kept until one of its texts changes, so that a sort costs
// about as much per row at any size. Rows are not removed one by one; no
// check boxes, label editing or drags.
class ModelListView : public QTreeView {
    Q_OBJECT
public:
    explicit ModelListView(QWidget* parent = nullptr);
    ~ModelListView() override;

    // --- Columns (numbered from 1) ---
    int addColumn(const QString& text, int widthPixels = 100, Qt::Alignment alignment = Qt::AlignLeft);
    int addColumnTwips(const QString& text, double widthTwips, Qt::Alignment alignment = Qt::AlignLeft);
    int columnCountShown() const { return int(m_headers.size()); }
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
    void setColumnIcon(int column, const ImageRef& icon);
    void setColumnHeaderIcons(ImageList* images);

    // --- Rows, as in ListView ---
    Item add(int index = 0, const QString& key = {}, const QString& text = {}, const ImageRef& smallIcon = {});
    void clear();
    int count() const { return int(m_order.size()); }
    Item item(int index) const;
    Item item(const QString& key) const;
    std::vector<Item> items() const;
    Item findItem(const QString& text, int column = 0, int start = 1, bool partial = false) const;
    Item selectedItem() const;
    void setSelectedItem(const Item& item);
    // The row's rectangle in the viewport (an empty one for none).
    QRect visualItemRect(const Item& item) const;

    // --- Behaviour and looks ---
    ImageList* smallIcons() const { return m_icons; }
    void setSmallIcons(ImageList* images);
    // Sorting by one column's text, letter case ignored, in the locale's
    // order; rows of equal text keep their order. sortKey 0 is the item
    // text, n sub-item n.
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

signals:
    void itemClick(const platform::ui::Item& item);
    void columnClick(int column);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    friend class ListItem;
    friend class ListRowModel;

    // A row's texts are stored by column: m_texts[column][row id].
    const QString& text(int id, int column) const;
    void setText(int id, int column, const QString& text);
    void rowChanged(int id);
    bool rowSelected(int id) const;
    void setRowSelected(int id, bool on);
    int position(int id) const { return m_place[size_t(id)]; }
    void scrollToRow(int id);
    bool setRowKey(int id, const QString& key);

    bool before(int a, int b, int column) const;
    int sortedPosition(int id) const;
    void placeSorted(int id);
    const std::vector<quint32>& ranks(int column);
    void applySort();
    void forgetRanks();

    ListRowModel* m_model = nullptr;
    std::vector<QString> m_headers;
    std::vector<Qt::Alignment> m_alignments;
    std::vector<ImageRef> m_columnIcons;
    QPointer<ImageList> m_icons;
    QPointer<ImageList> m_headerIcons;

    // Row ids index m_items and each column of m_texts.
    std::vector<Item> m_items;
    std::vector<std::vector<QString>> m_texts;
    std::vector<int> m_order; // position → id
    std::vector<int> m_place; // id → position
    QHash<QString, Item> m_byKey;
    // Per column: each row's rank in the column's text order; empty until
    // asked for, dropped when a text of the column changes or rows come or go.
    std::vector<std::vector<quint32>> m_ranks;

    bool m_sorted = false;
    int m_sortKey = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    bool m_fullRow = false;
    bool m_grid = false;
    bool m_keyboardMove = false;
    QPersistentModelIndex m_pressed;
};

} // namespace platform::ui
