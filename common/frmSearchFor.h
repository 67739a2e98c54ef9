#pragma once

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The search column the find window's options chose (from 0); kept for the
// run, outside the window.
extern int SearchColumn;

// The small modeless find window. The window, its history (Find1 to Find20,
// newest first) and its options (FindOptions) in the program's section are
// shared; the search step and the column options are the program's
// (ProgramServices::Find). Loaded on first use, hidden between uses; Cancel,
// Esc and the close box hide it.
class frmSearchFor : public QDialog {
    Q_OBJECT
public:
    explicit frmSearchFor(QWidget* owner = nullptr);

    // Where the next search starts (0: from the top).
    int mlngSearchStartPosition = 0;

    // Runs the program's search step.
    void FindNextString();
    // Selects the whole search text.
    void PreSelectText();

    // The search text and the whole-word value (0 or 1).
    QString SearchText() const;
    int WholeWord() const;

    QLabel* Label1 = nullptr;
    QComboBox* cboFindWhat = nullptr;
    QGroupBox* Frame1 = nullptr;
    QList<QRadioButton*> optColumn;
    QCheckBox* chkWholeWord = nullptr;
    QPushButton* cmdFindNext = nullptr;
    QPushButton* cmdCancel = nullptr;
    QPushButton* cmdClearList = nullptr;

    // Event handlers.
    void cboFindWhat_Change();
    void chkWholeWord_Click();
    void optColumn_Click(int Index);
    void cmdFindNext_Click();
    void cmdClearList_Click();
    void cmdCancel_Click();

    // Writes FindOptions: the history's selected index (-1 when none), the
    // search column and the whole-word value.
    void SaveFindOptions();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Form_Load();
    void ReadFindOptions();
    void SaveHistory();
};

// The program's find window, loaded hidden (owned by the main window) on first use.
frmSearchFor& SearchWindow();
// The main window's Find command: search from the top, text selected, window shown.
void ShowSearchWindow();
// Writes the options and unloads the find window when it is loaded (at exit).
void UnloadSearchWindow();
