#pragma once

#include <QString>

class QLineEdit;
class QWidget;

namespace qorrin {

// The folder button beside the property pane's start-path field (F10 in
// the field runs it too): the folder browser opens at the field's folder,
// else at the folder of the item's command path (the command without a
// leading "cd "), expanded and shown as the browser's title; a chosen
// folder enters the field with a leading host folder as
// "%Commander_Path%". In every case the caret goes to the field's end and
// the field takes the focus.
void tlbBrowseForFolder_ButtonClick(QLineEdit* txtStartPath, const QString& strCommandPath, QWidget* frmMain);

} // namespace qorrin
