#pragma once

#include <QString>

class QWidget;

namespace qorrin {

// The folder browser: shows the platform's folder dialog (folders of the
// file system only) with the start folder selected and the title shown, and
// returns the chosen folder in Windows form, or an empty text when the user
// cancels. A start folder that does not exist opens without a selection.
// The dialog belongs to the active window, which is the owner when it asks.
QString ShowBrowseForFolder(const QString& strStartFolder, QWidget* lngOwner, const QString& strTitle);

} // namespace qorrin
