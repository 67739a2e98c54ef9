#pragma once

#include <QDialog>
#include <QPointer>

#include "platform/ui/treeview.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace wendry {

class frmMain;
class HistoryList;

// Delete All: empties the checked sections of the open pair in the history
// list's store in one step and marks them changed; the files change at the
// next Save. Locked tabs go only when Check1 says so. A selection of more
// than one node is remembered as "DelAllSelection" and comes back with
// Ctrl+Shift+Del or a middle click on the tree.
class frmDeleteAll : public QDialog {
    Q_OBJECT
public:
    explicit frmDeleteAll(frmMain& owner);
    ~frmDeleteAll() override;

    // Prepares the dialog before it is shown: the remembered selection
    // checked, or the section shown in the main window (the overview checks
    // every section).
    void RestoreSelection(bool blnRestore);
    void SetControlsState();

    void cmdOK_Click();
    void cmdCancel_Click();
    void TreeView1_NodeCheck(const platform::ui::Node& node);

    QLabel* Label1 = nullptr;
    platform::ui::TreeView* TreeView1 = nullptr;
    QCheckBox* Check1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    frmMain& m_main;
    QPointer<HistoryList> m_list;
};

} // namespace wendry
