#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace platform::ui {
class TabStrip;
} // namespace platform::ui

namespace tamrel {

class ctlIcons;
class frmMain;

// Tamrel's options dialog: five pages (layout, icons, colour and font,
// operation, language) over the settings of [Tamrel] (and the language file
// of [Common]). Every opening reads the settings file again; Apply and OK
// take the controls into the settings, let the main window apply them and
// store them; Cancel stores nothing. Made for one opening.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(frmMain* owner);
    ~frmOptions() override;

    // The dialog open now, for common's option routines; null when none is.
    static frmOptions* OpenDialog();
    // Shows the dialog modally over the main window (View > Options).
    static void ShowOptions(frmMain* owner);

    platform::ui::TabStrip* tbsOptions = nullptr;
    std::array<QWidget*, 5> picOptions{};
    // Layout.
    QCheckBox* chkShowTreeLines = nullptr;
    QCheckBox* chkShowgridlines = nullptr;
    QCheckBox* chkFixedBorders = nullptr;
    QCheckBox* chkFlatUserInterface = nullptr;
    QCheckBox* chkValueAligned = nullptr;
    QCheckBox* chkShowDefaultValue = nullptr;
    QCheckBox* chkShowTotalCommanderVersion = nullptr;
    // Icons.
    QCheckBox* chkUseDefaultIcons = nullptr;
    ctlIcons* ctlIcons1 = nullptr;
    // Color and Font: swatches 0 and 1 the text, 2 to 4 the keys, 5 and 6 the description.
    std::array<QLabel*, 7> lblColorChange{};
    QPushButton* cmdChangeFont = nullptr;
    QPushButton* cmdChangeDesFont = nullptr;
    QLineEdit* txtDescriptionTabWidth = nullptr;
    // Operation.
    QCheckBox* chkAutoSelectnextkey = nullptr;
    QCheckBox* chkAutoExpandTree = nullptr;
    QCheckBox* chkAlwaysRestartTC = nullptr;
    QCheckBox* chkReadOnlyListedKeys = nullptr;
    // Language.
    QRadioButton* optUseDefaultLanguage = nullptr;
    QRadioButton* optUseOtherLanguage = nullptr;
    QLineEdit* txtLanguageFilePath = nullptr;
    QPushButton* cmdBrowseForLangFile = nullptr;
    // Buttons.
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

    // The colour value a swatch holds.
    int SwatchColor(int Index) const { return m_Colors[size_t(Index)]; }

    void tbsOptions_Click();
    void lblColorChange_Click(int Index);
    void cmdChangeFont_Click();
    void cmdChangeDesFont_Click();
    void chkUseDefaultIcons_Click();
    void optUseDefaultLanguage_Click();
    void optUseOtherLanguage_Click();
    void cmdBrowseForLangFile_Click();
    void cmdApply_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void BuildControls();
    void Form_Load();
    void SetSwatch(int Index, int value);
    void EnableApply();

    frmMain* m_Owner = nullptr;
    std::array<int, 7> m_Colors{};
    bool m_Loading = false;
};

} // namespace tamrel
