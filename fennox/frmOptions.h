#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace platform::ui {
class ImageList;
class TabStrip;
class Toolbar;
class ToolbarButton;
} // namespace platform::ui

namespace fennox {

class frmMain;

// Fennox's options dialog: five pages over the settings of [Fennox] (and the
// language file of [Common]). It shows what is stored when it opens; Apply
// and OK copy the controls into the settings, apply them to the main window
// and store them; Cancel stores nothing more.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(frmMain* owner);
    ~frmOptions() override;

    platform::ui::TabStrip* tbsOptions = nullptr;
    std::array<QWidget*, 5> picOptions{};
    QCheckBox* chkShowgridlines = nullptr;
    QCheckBox* chkFixedBorders = nullptr;
    QCheckBox* chkFlatUserInterface = nullptr;
    QCheckBox* chkShowSaveMode = nullptr;
    QCheckBox* chkReverseOrderHotkey = nullptr;
    QCheckBox* chkShowInternalCommandIcon = nullptr;
    QListWidget* List1 = nullptr;
    QComboBox* cboModifiersSep = nullptr;
    QCheckBox* chkUseDefaultIcons = nullptr;
    platform::ui::Toolbar* Toolbar1 = nullptr;
    platform::ui::ImageList* ImageList1 = nullptr;
    std::array<QLabel*, 5> lblColorChange{};
    QPushButton* cmdChangeFont = nullptr;
    QCheckBox* chkAlwaysRestartTC = nullptr;
    QCheckBox* chkAutoSelectNextCommand = nullptr;
    QCheckBox* chkAlwaysExport = nullptr;
    QCheckBox* chkAlwaysRemindMe = nullptr;
    QRadioButton* optUseDefaultLanguage = nullptr;
    QRadioButton* optUseOtherLanguage = nullptr;
    QLineEdit* txtLanguageFilePath = nullptr;
    QPushButton* cmdBrowseForLangFile = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

    // The working modifier order ("0|1|2|3").
    QString ModifiersOrder() const { return m_Order; }
    // The stored colour number a field shows.
    qint32 FieldColor(int i) const { return m_Colors[i]; }

    // Event handlers.
    void tbsOptions_Click();
    void cboModifiersSep_Click();
    void chkBox_Click(QCheckBox* box);
    void optLanguage_Click();
    void lblColorChange_Click(int Index);
    void cmdChangeFont_Click();
    void cmdBrowseForLangFile_Click();
    void Toolbar1_ButtonClick(int Index);
    // The drag in the modifier strip, positions in pixels of the list.
    void List1_MouseDown(const QPoint& pos);
    void List1_MouseMove(const QPoint& pos);
    void List1_MouseUp();
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void Form_Load();
    void ShowOptionValues();
    void ShowColors();
    void ShowLanguageChoice();
    void FillModifiersOrderList();
    void LoadIconButtons();
    void ApplyOptions();
    void EnableApply() const;
    QString ChosenSeparator() const;
    void SetFieldColor(int i, qint32 value);

    frmMain* m_Owner = nullptr;
    QString m_Order;
    int m_IconState = 0;
    std::array<qint32, 5> m_Colors{};
    int m_DragRow = -1;
    bool m_Loading = false;
};

} // namespace fennox
