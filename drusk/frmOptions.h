#pragma once

#include <QDialog>
#include <QMap>
#include <QString>

#include <array>
#include <optional>
#include <utility>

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

namespace drusk {

class frmMain;

// Drusk's options dialog: five pages over the settings of [Drusk] (and the
// language file of [Common]). It opens on what the settings file holds;
// Apply and OK take the controls into the settings, push them into the main
// window and store them; Cancel stores nothing. Made for one opening.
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
    QCheckBox* chkShowSaveMode = nullptr;
    QCheckBox* chkShowInternalCommandIcon = nullptr;
    QLineEdit* txtSeparatorCaption = nullptr;
    // Icons.
    QCheckBox* chkUseDefaultIcons = nullptr;
    QComboBox* cboIconsSize = nullptr;
    QPushButton* cmdChangeTvwIcon = nullptr;
    platform::ui::TreeView* TreeView1 = nullptr;
    platform::ui::ImageList* ImageList1 = nullptr;
    QLabel* Picture1 = nullptr;
    // Color and Font.
    std::array<QLabel*, 8> lblColorChange{};
    QLabel* lblFontPreview = nullptr;
    QPushButton* cmdChangeFont = nullptr;
    // Operation.
    std::array<QRadioButton*, 2> optReadDefaultTCinc{};
    QLineEdit* txtTCincPath = nullptr;
    QPushButton* cmdReadTcCommand = nullptr;
    QCheckBox* chkLoadLastFile = nullptr;
    QCheckBox* chkAssociateFiles = nullptr;
    QCheckBox* chkCommentsInGroup = nullptr;
    QCheckBox* chkAlwaysRestartTC = nullptr;
    QLineEdit* txtIndentSpaces = nullptr;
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

    // 0 the default command file, 1 the stored other file, 2 another path.
    int PendingCommandFileSource() const;
    // The colour value a swatch holds.
    qint32 SwatchColor(int Index) const { return m_Colors[size_t(Index)]; }

    void SetOperationTabSettings();

    // Event handlers.
    void tbsOptions_Click();
    void chkUseDefaultIcons_Click();
    void cboIconsSize_Click();
    void cmdChangeTvwIcon_Click();
    void TreeView1_DblClick();
    void lblColorChange_Click(int Index);
    void cmdChangeFont_Click();
    void optReadDefaultTCinc_Click(int Index);
    void cmdReadTcCommand_Click();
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
    void SetLayoutTabSettings();
    void SetColorTabSettings();
    void SetLanguageTabSettings();
    void FillIconsTree();
    void SetSwatch(int Index, qint32 value);
    void ShowFontPreview();
    void EnableApply();
    void SelectOperationTab();
    bool CheckIndentSpaces();
    bool CheckCommandFilePath();
    void ApplyCommandFileSource();
    void ApplyOptions();
    // The picture a chosen file gives at the size shown; none when it is no picture.
    std::optional<QImage> LoadItemPicture(const QString& file) const;

    frmMain* m_Owner = nullptr;
    // Icon size and default-icons flag in force; none after an item icon was chosen.
    std::optional<std::pair<int, int>> m_AppliedIcons;
    std::array<qint32, 8> m_Colors{};
    // The item pictures chosen in this opening, by item number: the icon
    // strip reads its stored paths again at each reload, so they are given
    // back to it after every reload until Apply stores them.
    QMap<int, QString> m_ChosenIcons;
    bool m_Loading = false;
};

} // namespace drusk
