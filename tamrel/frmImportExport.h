#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>

#include "platform/ui/treeview.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace tamrel {

// Tamrel's "Import" / "Export" dialog: a copy of the main window's category
// tree with a check box on every node, and the three key options. It only
// chooses; after OK the run asks for the other file pair and reads the
// ticked nodes and the options while the dialog is still loaded. Unloading
// (destroying) it stores its position.
class frmImportExport : public QDialog {
    Q_OBJECT
public:
    // mainTree: the main window's category tree, copied at Init and the
    // source of the pictures.
    frmImportExport(const platform::ui::TreeView& mainTree, QWidget* owner = nullptr);
    ~frmImportExport() override;

    QLabel* Label1 = nullptr;
    platform::ui::TreeView* TreeView1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    // 0 active keys, 1 inactive keys, 2 exclude the redirection keys.
    std::array<QCheckBox*, 3> chkImportExport{};
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    bool mblnOKPressed = false;

    // Prepares a use: the direction's texts, all options ticked, the stored
    // position, a fresh copy of the main tree with the selected category
    // ticked (not a separator's key).
    void Init(bool blnFormIsExport, const QString& strSelectedNodeKey);
    // The keys of the ticked nodes, in tree order.
    QStringList CheckedNodeKeys() const;

    // A node ticked or cleared: its branch follows it.
    void TreeView1_NodeCheck(const platform::ui::Node& node);
    void chkImportExport_Click(int lngIndex);
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CopyCategoryTree();
    void CopyTreeBranch(const platform::ui::Node& source, const platform::ui::Node& parent);
    platform::ui::Node CopyTreeNode(const platform::ui::Node& source, const platform::ui::Node& parent);
    void SetBranchChecked(const platform::ui::Node& node, bool blnChecked, bool blnExpanded);
    void UpdateOKButton();
    void RestoreImportExportWindowPosition();
    void SaveImportExportWindowPosition();

    const platform::ui::TreeView& m_mainTree;
};

} // namespace tamrel
