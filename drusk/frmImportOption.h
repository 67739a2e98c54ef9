#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QPushButton;
class QRadioButton;

namespace drusk {

// The small dialog that asks whether Import Captions works on every command
// item of the tree or on those of the selected menu. OK hands over to the
// main window (which hides the dialog and imports); Cancel unloads it. A
// hidden dialog keeps its choice for the next opening.
class frmImportOption : public QDialog {
    Q_OBJECT
public:
    // onOK: the main window's DoImportCaptions.
    frmImportOption(std::function<void()> onOK, QWidget* owner = nullptr);

    QRadioButton* optImportAll = nullptr;
    QRadioButton* optImportSelectedMenu = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // Translates the texts afresh, centres the dialog, gives it the
    // program's title and puts the menu's name into the second option.
    void SetIntialValues(const QString& strMenuName);
    void cmdOK_Click();
    void cmdCancel_Click();
    void reject() override;

private:
    std::function<void()> m_OnOK;
};

} // namespace drusk
