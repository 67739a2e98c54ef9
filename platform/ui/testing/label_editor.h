#pragma once

class QLineEdit;
class QWidget;

namespace platform::ui {

// The in-place label editor a tree or list view has open, or null. A closed
// editor lingers hidden until it is deleted, so only a visible one counts.
QLineEdit* openLabelEditor(const QWidget& view);

} // namespace platform::ui
