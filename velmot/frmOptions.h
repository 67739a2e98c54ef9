#pragma once

#include <QDialog>
#include <QString>

#include <array>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform::ui {
class ImageList;
class TabStrip;
class TreeView;
} // namespace platform::ui

namespace velmot {

class frmMain;

// Velmot's options dialog: five pages over the settings of [Velmot] (and the
// language file of [Common]). It reads the settings file when it opens;
// Apply and OK take the controls into the settings, bring the main window up
// to date and store them; Cancel stores nothing and puts back what the
// dialog had already changed in memory (the font, the user icons). Made for
// one opening.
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
    // Icons.
    QCheckBox* chkUseDefaultIcons = nullptr;
    platform::ui::TreeView* TreeView1 = nullptr;
    QPushButton* cmdChangeTvwIcon = nullptr;
    QComboBox* cboIconsSize = nullptr;
    QComboBox* cboButtonBarIconsSize = nullptr;
    platform::ui::ImageList* ImageList1 = nullptr;
    QLabel* Picture1 = nullptr;
    // Color and Font.
    std::array<QLabel*, 4> lblColorChange{};
    QCheckBox* chkApplyFontToCmdProperty = nullptr;
    QPushButton* cmdChangeFont = nullptr;
    // Operation.
    QCheckBox* chkAutoChangeTitle = nullptr;
    QCheckBox* chkRemoveExtension = nullptr;
    QCheckBox* chkAutoCreateCommand = nullptr;
    QCheckBox* chkSearchForNetworkPaths = nullptr;
    QCheckBox* chkSearchForRemovablePaths = nullptr;
    QCheckBox* chkAlwaysRestartTC = nullptr;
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

    // The colour value a box holds.
    qint32 SwatchColor(int Index) const { return m_Colors[size_t(Index)]; }

    // Event handlers.
    void tbsOptions_Click();
    void chkShowTreeicons_Click();
    void chkAutoChangeTitle_Click();
    void chkUseDefaultIcons_Click();
    void cboIconsSize_Click();
    void cboButtonBarIconsSize_Click();
    void TreeView1_DblClick();
    void cmdChangeTvwIcon_Click();
    void lblColorChange_Click(int Index);
    void cmdChangeFont_Click();
    void optLanguage_Click();
    void cmdBrowseForLangFile_Click();
    void cmdRestoreDefault_Click();
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

    // ImageList1 emptied and sized as the tree size box shows, when it holds pictures.
    void ResetOptionsImageList();
    // One picture per kind: the built-in ones, or the user icons where they load.
    void FillOptionsImageList(bool blnDefault);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void Form_Load();
    void FillKindList();
    void SetSwatch(int Index, qint32 value);
    void EnableApply();
    void CoupleSizes();
    // The number a size box shows; the setting's value when it shows none.
    int ShownSize(const QComboBox* box, int fallback) const;
    std::array<int, 4> IconState() const;
    void ApplyOptions();

    frmMain* m_Owner = nullptr;
    // The icon settings as loaded or last applied; none after a picture was chosen.
    std::optional<std::array<int, 4>> m_AppliedIcons;
    std::array<qint32, 4> m_Colors{};
    // What Cancel puts back.
    QString m_FontName;
    int m_FontScript = 0, m_FontSize = 0, m_FontStyle = 0;
    std::array<QString, 8> m_UserIcons;
    // The folder of the last picture chosen in this opening.
    QString m_PictureFolder;
    bool m_Loading = false;
};

} // namespace velmot
