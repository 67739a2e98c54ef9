#include "qorrin/shared/BrowseForFolder.h"

#include "platform/ui/responder.h"

namespace qorrin {

QString ShowBrowseForFolder(const QString& strStartFolder, QWidget* lngOwner, const QString& strTitle)
{
    (void)lngOwner; // the responder parents the dialog to the active window
    platform::ui::FolderRequest request;
    request.title = strTitle;
    request.initialFolder = strStartFolder;
    const platform::ui::FolderResult result = platform::ui::browseForFolder(request);
    return result.accepted ? result.folder : QString();
}

} // namespace qorrin
