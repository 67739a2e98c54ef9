#pragma once

#include <QStyledItemDelegate>

namespace platform::ui {

// Draws a report list's rows; without full-row selection only the first
// column shows the highlight. List: a list with fullRowSelect().
template <class List>
class RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(List* list) : QStyledItemDelegate(list), m_list(list) {}

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!m_list->fullRowSelect() && index.column() > 0)
            option->state &= ~QStyle::State_Selected;
    }

private:
    List* m_list;
};

} // namespace platform::ui
