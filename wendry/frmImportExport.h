#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include "platform/ui/treeview.h"

class QLabel;
class QPushButton;

namespace wendry {

class frmMain;
class HistoryList;

// Copies the checked history sections between the open document and another
// pair of host files chosen in the file-pair dialog. Export writes the
// store's sections into the other pair at once and changes nothing in
// memory; import replaces the sections in the store with the other pair's and
// marks them changed for the next Save. The checks of each direction are
// remembered ("ExportSelection", "ImportSelection"), the pair for the run
// (in the main window).
class frmImportExport : public QDialog {
    Q_OBJECT
public:
    frmImportExport(frmMain& owner, bool blnFormIsExport);
    ~frmImportExport() override;

    const bool mblnFormIsExport;

    void Form_Load();
    void SetOKButtonState();
    void cmdOK_Click();
    void cmdCancel_Click();
    void TreeView1_NodeCheck(const platform::ui::Node& node);

    QLabel* Label1 = nullptr;
    platform::ui::TreeView* TreeView1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void CopyCheckedSections(const QString& strWincmd, const QString& strWcxftp);
    void ExportSections(const QStringList& sections, const QString& strWincmd, const QString& strWcxftp);
    void ImportSections(const QStringList& sections, const QString& strWincmd, const QString& strWcxftp);

    frmMain& m_main;
    QPointer<HistoryList> m_list;
};

} // namespace wendry
