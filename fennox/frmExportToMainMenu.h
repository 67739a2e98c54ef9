#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace fennox {

class frmMain;

// The eleven fields of ExportToMainMenuOptions: a value of another count is
// cut or padded with empty fields, and then fields 9 and 10 become "1".
QStringList SplitExportOptions(const QString& strOptions);

// One export column: UndefinedHotkey when the column is off ("0"), else the
// text, or with the first-value switch on only its trimmed part before the
// first separator (trimmed, any case).
QString FilterExportColumn(const QString& strColumn, const QString& strFirstValue, const QString& strText,
                           const QString& strSeparator);

// The main-menu export's dialog: which columns go into the captions, in
// which order, and how they are joined. OK exports into the host's own menu
// file, Browse into a chosen one; both store the options first.
class frmExportToMainMenu : public QDialog {
    Q_OBJECT
public:
    explicit frmExportToMainMenu(frmMain* owner);

    std::array<QCheckBox*, 3> chkColumn{};
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QCheckBox* chkRemoveSpaces = nullptr;
    QCheckBox* chkExportRedefined = nullptr;
    QCheckBox* chkMarkRedefined = nullptr;
    QCheckBox* chkExportFirstValue = nullptr;
    QCheckBox* chkExportOneColumn = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* Combo1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text2 = nullptr; // the file OK writes, read-only
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdBrowse = nullptr;

    void cmdOK_Click();
    void cmdBrowse_Click();
    void Combo1_Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void Form_Load();
    void FillColumnsOrderList();
    void UpdateSeparatorState();
    void StoreOptionsAndExport(const QString& strFileName);
    void SetLabel1Caption();

    frmMain* m_Owner;
};

} // namespace fennox
