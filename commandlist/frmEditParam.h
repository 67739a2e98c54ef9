#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Edits one parameter entry: the parameter and its description. The caller
// sets the caption and the boxes, shows it modally and reads the boxes
// afterwards; Cancel and the close box empty the parameter box, so the
// caller sees an empty parameter and changes nothing.
class frmEditParam : public QDialog {
    Q_OBJECT
public:
    explicit frmEditParam(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr; // the parameter
    QLabel* Label2 = nullptr;
    QLineEdit* Text2 = nullptr; // the description
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void Text_Change();
    void cmdOK_Click();
    void cmdCancel_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
};
