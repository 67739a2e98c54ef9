#pragma once

#include <QDialog>
#include <QString>

#include <vector>

#include "drusk/mCustomisedFile.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace platform::ui {
class ListView;
class ProgressBar;
class TabStrip;
} // namespace platform::ui

namespace drusk {

class cIncFile;

// The command-file customiser: three views of the customised command file
// (categorized by the menu, alphabetic, host order) on a tab strip, four
// separator rows with their style texts, three options, a preview and the
// save. It reads the menu tree, the catalogue and the main window's command
// list (showing every category) and changes none of them; its lasting effects
// are the written file and the style texts stored in the section Drusk.
class frmCustomizeTotalcmdinc : public QDialog {
    Q_OBJECT
public:
    frmCustomizeTotalcmdinc(const cIncFile& catalogue, const platform::ui::ListView& commandList,
                            const platform::ui::Node& root, QWidget* owner = nullptr);
    ~frmCustomizeTotalcmdinc() override;

    platform::ui::TabStrip* TabStrip1 = nullptr;
    QGroupBox* fraStyle = nullptr;
    QCheckBox* chkSepLineNo[4] = {};
    QLineEdit* txtSepLine1 = nullptr;
    QLineEdit* txtSepLine2L = nullptr;
    QLineEdit* txtSepLine2R = nullptr;
    QLineEdit* txtSepLine3 = nullptr;
    QLineEdit* txtSepLine4L = nullptr;
    QLineEdit* txtSepLine4R = nullptr;
    QLineEdit* Text1[2] = {};
    QGroupBox* fraOptions = nullptr;
    QCheckBox* chkAddSubmenuSep = nullptr;
    QCheckBox* chkUseMenuCaption = nullptr;
    QCheckBox* chkAddCodeToDescription = nullptr;
    QGroupBox* fraPreview = nullptr;
    QListWidget* List1 = nullptr;
    platform::ui::ProgressBar* ProgressBar1 = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdClose = nullptr;
    QPushButton* cmdPreview = nullptr;

    // The file lines of the last build (the preview shows the other list).
    const QStringList& FileLines() const { return m_Lines.FileLines; }

    void TabStrip1_Click();
    // Ctrl+Tab alone selects the next tab, the last one the first; a handled
    // key comes back as 0.
    void Form_KeyDown(int& KeyCode, int Shift);
    void cmdPreview_Click();
    void cmdSave_Click();
    void cmdClose_Click();
    void chkAddSubmenuSep_Click();
    void chkSepLineNo_Click(int lngIndex);
    void UpdateStyleBoxes();
    void ReadSeparatorStyles();
    // False (the user was told) when the settings file refused the texts.
    bool SaveSeparatorStyles();
    // Esc: as Close.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void ShowCategorizedView();
    void ShowAlphabeticView();
    // The arrow keys in the style boxes; true when the focus moved.
    bool StyleBoxKeyDown(QLineEdit* box, int KeyCode);
    void BuildLines();
    CustomisedFileSettings CurrentSettings() const;
    SeparatorStyles BoxStyles() const;
    void SetBoxStyles(const SeparatorStyles& styles);
    void SetCheck(QCheckBox* box, bool on);

    const cIncFile& m_Catalogue;
    cCustomisedLines m_Lines;
    std::vector<AlphabeticEntry> m_Alphabetic;
    bool m_AlphabeticFilled = false;
    int m_LastTab = 4;
    bool m_SuppressPreview = false;
};

} // namespace drusk
