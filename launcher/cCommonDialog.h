#pragma once

#include <QMap>
#include <QString>

class QWidget;

namespace launcher {

// The launcher's open dialog: one table of file filters, a chosen file name
// and whether the user chose one.
class cCommonDialog {
public:
    QString FileName;
    bool Success = false;

    // Builds the table of filters.
    void Setup();

    // Shows the open dialog (through the responder). strInitDir and the
    // result are Windows-form paths; an empty title means "Open".
    void ShowOpenDialog(QWidget* lngOwnerFormHwnd, const QString& strInitDir, const QString& strFileName,
                        int lngFilter, const QString& strTitle, bool blnFileMustExist);

private:
    // Entry number -> "description|patterns|description|patterns".
    QMap<int, QString> m_Filters;
};

} // namespace launcher
