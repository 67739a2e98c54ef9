#pragma once

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace platform::ui {
class TabStrip;
}

namespace wendry {

class frmMain;

// Wendry's options dialog: the look of tree and list, the colours (the
// locked tabs' among them), the host restart on save and the language, on
// three tabbed pages. Every opening reads the settings again; Apply and OK
// apply the look to the main window at once and write the settings.
class frmOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmOptions(frmMain& main);
    ~frmOptions() override;

    platform::ui::TabStrip* tbsOptions = nullptr;
    std::array<QWidget*, 3> picOptions{};
    QCheckBox* chkShowgridlines = nullptr;
    QCheckBox* chkFixedBorders = nullptr;
    QCheckBox* chkFlatUserInterface = nullptr;
    // The swatches: text, background and locked-tab colours.
    std::array<QLabel*, 3> lblColorChange{};
    QPushButton* cmdChangeFont = nullptr;
    QCheckBox* chkAlwaysRestartTC = nullptr;
    QRadioButton* optUseDefaultLanguage = nullptr;
    QRadioButton* optUseOtherLanguage = nullptr;
    QLineEdit* txtLanguageFilePath = nullptr;
    QPushButton* cmdBrowseForLangFile = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdApply = nullptr;

    // Reads the settings into the controls; run once the dialog is the
    // program's options dialog.
    void Form_Load();
    void cmdOK_Click();
    void cmdCancel_Click();
    void cmdApply_Click();
    void lblColorChange_Click(int Index);
    void cmdBrowseForLangFile_Click();
    // The colour a swatch holds, as a stored number.
    int SwatchValue(int Index) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void SetSwatch(int Index, int lngValue);
    void LanguageChoiceChanged();

    frmMain& m_main;
};

} // namespace wendry
