/*
 * Lets the user pick a start folder in the folder browser and puts it into the property pane's
 * field, expanded on the way into the browser and contracted on the way back.
 */
#include "qorrin/mFolderButton.h"

#include "common/mPaths.h"
#include "common/mStoredPaths.h"
#include "qorrin/shared/BrowseForFolder.h"
#include "qorrin/shared/mHostPaths.h"

#include <QLineEdit>

namespace qorrin {

void tlbBrowseForFolder_ButtonClick(QLineEdit* txtStartPath, const QString& strCommandPath, QWidget* frmMain)
{
    if (!txtStartPath)
        return;
    const QString start = ExpandPath(!txtStartPath->text().isEmpty() ? txtStartPath->text()
                                                                     : GetFolderFromPath(strCommandPath));
    const QString folder = ShowBrowseForFolder(start, frmMain, start);
    // The field's change handler stores the folder in the item.
    if (!folder.isEmpty())
        txtStartPath->setText(ContractHostPath(folder));
    // An empty result from the browser skips the text change but still gets here.
    txtStartPath->setCursorPosition(int(txtStartPath->text().size()));
    txtStartPath->setFocus();
}

} // namespace qorrin
