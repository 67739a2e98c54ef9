#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace qorrin {

class frmMain;

// The export to the host's command list: a preview of the block the start
// menu becomes, the prefix of its command names, its category and options.
// Loading it builds the preview from the stored options, so an export
// without the dialog loads it without showing it.
class frmExport : public QDialog {
    Q_OBJECT
public:
    explicit frmExport(frmMain& owner);

    // True when the dialog was cancelled or closed.
    bool mblnCancel = true;
    // Builds the preview again.
    void AddUserMenu();
    // The block's lines (the preview without its category row).
    QStringList BlockRows() const;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QListWidget* List1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* txtCmdPrefix = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* txtCmdCategory = nullptr;
    QCheckBox* chkExportCommandOnly = nullptr;
    QCheckBox* chkAddCodeToDescription = nullptr;
    QCheckBox* chkUpdateMainHotkeys = nullptr;
    QPushButton* cmdOk = nullptr;
    QPushButton* cmdCancel = nullptr;

    void txtCmdPrefix_Change();
    void txtCmdCategory_Change();
    void chkOption_Click();
    void cmdOk_Click();
    void cmdCancel_Click();

    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void Form_Load();

    frmMain& m_Owner;
    bool m_Loaded = false;
    int m_ExportCommandOnly = 1;
    int m_AddCode = 0;
    int m_CodeBase = 700;
    QString m_CategoryRow;
    // The block's rows whole; the list shows them shortened.
    QStringList m_Rows;
    // The prefix in force when the dialog was loaded, back after Cancel.
    QString m_PrefixAtLoad;
};

} // namespace qorrin
