#pragma once

#include <QDialog>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The about box: program title and version, the maker, the web and mail
// addresses, the registered owner, and "INI-File?" telling where the suite
// settings file lies when it is not the default one. The main window shows it
// modally (exec()); OK, Enter and Esc close it.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* owner = nullptr);

    QGroupBox* Frame1 = nullptr;
    QLabel* lblProgrammedBy = nullptr;
    QLabel* lblAuthorName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblVersionNo = nullptr;
    QLabel* lblRegisteredTo = nullptr;
    QLabel* lblUserName = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* lblWebAddress = nullptr;
    QLabel* lblURL = nullptr;
    QLabel* lblEmail = nullptr;
    QLineEdit* txtMailAddress = nullptr;
    QPushButton* cmdIniFile = nullptr;
    QPushButton* cmdOK = nullptr;

    // Event handlers.
    void cmdIniFile_Click();
    void cmdOK_Click();
    void lblURL_Click();
    void txtMailAddress_GotFocus();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
};
