/*
 * Shortens long cell texts in the style option only, so the model keeps them whole: a text of 300
 * characters shows 260 and an ellipsis.
 */
#include "platform/ui/itemdelegate.h"

namespace platform::ui {

QString shortCaption(const QString& text)
{
    if (text.size() <= kCaptionRoom)
        return text;
    return text.first(kCaptionRoom) + QChar(0x2026);
}

void ItemDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (option->text.size() > kCaptionRoom)
        option->text = shortCaption(option->text);
}

} // namespace platform::ui
