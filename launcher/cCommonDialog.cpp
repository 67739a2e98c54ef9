#include "launcher/cCommonDialog.h"

#include "platform/core/paths.h"
#include "platform/ui/responder.h"

namespace launcher {

void cCommonDialog::Setup()
{
    m_Filters.clear();
    // The one entry the launcher asks with: its editors' program files.
    m_Filters.insert(9, QStringLiteral("All Files (*.*)|*.*|Programs (*.EXE;*.COM;*.BAT;*.PIF)|*.EXE;*.COM;*.BAT;*.PIF"));
}

void cCommonDialog::ShowOpenDialog(QWidget* lngOwnerFormHwnd, const QString& strInitDir, const QString& strFileName,
                                   int lngFilter, const QString& strTitle, bool blnFileMustExist)
{
    // The responder parents its dialogs to the active window, which is the owner.
    Q_UNUSED(lngOwnerFormHwnd);
    platform::ui::FileRequest request;
    request.kind = platform::ui::FileRequest::Open;
    request.title = strTitle.isEmpty() ? QStringLiteral("Open") : strTitle;
    request.filter = m_Filters.value(lngFilter);
    request.filterIndex = 1;
    request.initialFolder = strInitDir;
    request.fileName = strFileName;
    request.fileMustExist = blnFileMustExist;
    request.pathMustExist = blnFileMustExist;

    const platform::ui::FileResult result = platform::ui::showOpen(request);
    Success = result.accepted && !result.fileName.isEmpty();
    if (!Success)
        return;
    // Paths are in Windows form inside the program, whatever form the dialog gave.
    FileName = result.fileName.startsWith(QLatin1Char('/')) ? platform::toWindowsPath(result.fileName)
                                                            : result.fileName;
}

} // namespace launcher
