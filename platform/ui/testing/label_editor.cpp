/*
 * Searches the view's descendants at any depth and returns the first visible line edit.
 */
#include "platform/ui/testing/label_editor.h"

#include <QLineEdit>

namespace platform::ui {

QLineEdit* openLabelEditor(const QWidget& view)
{
    for (QLineEdit* editor : view.findChildren<QLineEdit*>())
        if (editor->isVisible())
            return editor;
    return nullptr;
}

} // namespace platform::ui
