#pragma once

#include <QDialog>

#include "platform/ui/listview.h"

class QPushButton;
class QRadioButton;

// The mnemonic check's option dialog: which check the main window runs.
// Modal; OK leaves it loaded (hidden), so the next opening shows the choice
// made last; Cancel, Esc and the close box unload it.
class frmMnemonicsOption : public QDialog {
    Q_OBJECT
public:
    explicit frmMnemonicsOption(QWidget* owner = nullptr);

    QRadioButton* optDuplicate = nullptr;
    QRadioButton* optDoesNotContain = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};

// The findings of a mnemonic check, a tool window beside the main window. A
// click on a row highlights, selects and shows the row's item of the menu
// tree; rows tagged as group rows belong to no item and are stepped over.
class frmDuplicateMnemonics : public QDialog {
    Q_OBJECT
public:
    explicit frmDuplicateMnemonics(QWidget* owner = nullptr);

    // Called after the list is filled: drops a trailing group row when asked
    // and makes row 1 current.
    void ShowResult(bool blnRemoveLastRow);

    platform::ui::ListView* ListView1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The row whose tree item carries the highlight; none before ShowResult.
    platform::ui::Item CurrentRow() const { return m_current; }
    QColor HighlightColor() const { return m_highlight; }

    void ListView1_ItemClick(const platform::ui::Item& item);
    void cmdOK_Click();
    void cmdCancel_Click();
    // Unloads from code: stores the position, no colours change.
    void Unload();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Form_Load();
    void SavePosition();
    // Wide enough for the caption and every row without shortening them;
    // at the default place, over the owner.
    void FitContents();

    platform::ui::Item m_current;
    QColor m_highlight;
    bool m_unloading = false;
    bool m_defaultPlace = false;
};

// The option dialog, loaded hidden (owned by the main window) on first use.
frmMnemonicsOption& MnemonicsOptionWindow();
bool MnemonicsOptionLoaded();
// The main window's menu entry: shows the option dialog modally.
void ShowMnemonicsOption();
void UnloadMnemonicsOption();

// The result window, loaded hidden (owned by the main window) on first use.
frmDuplicateMnemonics& DuplicateMnemonicsWindow();
bool DuplicateMnemonicsLoaded();
void UnloadDuplicateMnemonics();
