#pragma once

#include <QString>
#include <QStyledItemDelegate>

namespace platform::ui {

// A tree or list cell shows at most this many characters of its text and an
// ellipsis: a text of megabytes would be laid out whole at every repaint
// and size query. The item's data stays whole.
constexpr int kCaptionRoom = 260;
QString shortCaption(const QString& text);

// Draws the cells of the tree and list views, long texts shortened.
class ItemDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

// Draws a report list's rows; without full-row selection only the first
// column shows the highlight. List: a list with fullRowSelect().
template <class List>
class RowDelegate : public ItemDelegate {
public:
    explicit RowDelegate(List* list) : ItemDelegate(list), m_list(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        ItemDelegate::initStyleOption(option, index);
        if (!m_list->fullRowSelect() && index.column() > 0)
            option->state &= ~QStyle::State_Selected;
    }

private:
    List* m_list;
};

} // namespace platform::ui
