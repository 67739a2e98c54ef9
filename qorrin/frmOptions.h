#pragma once

#include <QDialog>
#include <QString>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform::ui {
class ImageList;
class TabStrip;
class TreeView;
} // namespace platform::ui

namespace qorrin {

class frmMain;

// Qorrin's options dialog over the settings of the current mode (and the
// common ones): five pages. It opens on what the settings file holds; Apply,
// and OK while Apply is enabled, take the controls into the settings, refresh
// the main window and store them; Cancel stores nothing. Made for one opening.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(frmMain* owner);
    ~frmOptions() override;

    platform::ui::TabStrip* tbsOptions = nullptr;
    std::array<QWidget*, 5> picOptions{};
    // Layout.
    QCheckBox* chkShowTreeicons = nullptr;
    QCheckBox* chkShowTreeLines = nullptr;
    QCheckBox* chkShowgridlines = nullptr;
    QCheckBox* chkFixedBorders = nullptr;
    QCheckBox* chkFlatUserInterface = nullptr;
    QCheckBox* chkShowFileIcon = nullptr;
    QLabel* lblSeparatorCaption = nullptr;
    QLineEdit* txtSeparatorCaption = nullptr;
    // Icons.
    QCheckBox* chkUseDefaultIcons = nullptr;
    QComboBox* cboIconsSize = nullptr;
    QPushButton* cmdChangeTvwIcon = nullptr;
    platform::ui::TreeView* TreeView1 = nullptr;
    platform::ui::ImageList* ImageList1 = nullptr;
    QLabel* Picture1 = nullptr;
    // Color and Font.
    std::array<QLabel*, 7> lblColorChange{};
    QLabel* lblSeparatorColor = nullptr;
    QCheckBox* chkApplyFontToCmdProperty = nullptr;
    QPushButton* cmdChangeFont = nullptr;
    // Operation.
    QCheckBox* chkAutoChangeTitle = nullptr;
    QCheckBox* chkRemoveExtension = nullptr;
    QCheckBox* chkAutoCreateCommand = nullptr;
    QCheckBox* chkSearchForNetworkPaths = nullptr;
    QCheckBox* chkSearchForRemovablePaths = nullptr;
    QCheckBox* chkAlwaysRestartTC = nullptr;
    QGroupBox* fraExport = nullptr;
    QCheckBox* chkAlwaysExport = nullptr;
    QCheckBox* chkAlwaysRemindMe = nullptr;
    // Language.
    QRadioButton* optUseDefaultLanguage = nullptr;
    QRadioButton* optUseOtherLanguage = nullptr;
    QLineEdit* txtLanguageFilePath = nullptr;
    QPushButton* cmdBrowseForLangFile = nullptr;
    // Buttons.
    QPushButton* cmdRestoreDefault = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

    // The colour value a swatch holds.
    qint32 SwatchColor(int Index) const { return m_Colors[size_t(Index)]; }
    // IconsSize + UseDefaultIcons + ShowFileIcon as last loaded or applied; 0
    // after an item icon file was chosen.
    int IconSettingsSum() const { return m_IconSum; }

    // Event handlers.
    void tbsOptions_Click();
    void chkShowTreeicons_Click();
    void chkAutoChangeTitle_Click();
    void chkAlwaysExport_Click();
    void chkUseDefaultIcons_Click();
    void cboIconsSize_Click();
    void cmdChangeTvwIcon_Click();
    void TreeView1_DblClick();
    void lblColorChange_Click(int Index);
    void cmdChangeFont_Click();
    void optLanguage_Click();
    void cmdBrowseForLangFile_Click();
    void cmdRestoreDefault_Click();
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void Form_Load();
    void ShowLayoutSettings();
    void ShowColorSettings();
    void ShowOperationSettings();
    void ShowLanguageSettings();
    void FillIconList();
    void LoadIconPreview(bool blnDefault);
    int IconSize() const;
    void SetSwatch(int Index, qint32 value);
    void EnableApply();
    void ApplyOptions();

    frmMain* m_Owner = nullptr;
    int m_Mode = 1;
    int m_IconSum = 0;
    std::array<qint32, 7> m_Colors{};
    bool m_Loading = false;
};

} // namespace qorrin
