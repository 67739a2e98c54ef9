#pragma once

#include <QDialog>
#include <QString>

#include <pugixml.hpp>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tamrel {

class DataDocument;

// The dialog kinds a key of the data file can name in its `dialog`
// attribute, in the order of the key-definition dialog's list; position 0 is
// no dialog (no attribute).
inline constexpr int DialogKindCount = 8;
// The attribute's word of a position; empty for 0 and outside the table.
QString DialogKindWord(int lngPosition);
// The position of an attribute's word (case ignored); 0 when it is none of them.
int DialogKindPosition(const QString& strWord);

// What the key-definition dialog shows for a change: the key element's
// attributes and description.
struct KeyDefinition {
    QString Name;
    QString File;
    QString Section;
    QString Version;
    QString Default;
    QString Advanced;
    QString Dialog;
    QString Description;
};

// "Add new data key" / "Modify data key": the definition of one key of the
// data file. It only collects and checks the fields; the commands store them
// (StoreKeyDefinition). OK stays disabled while a required field is empty,
// and each time the dialog becomes active, until the next change.
class frmAddNewDataKey : public QDialog {
    Q_OBJECT
public:
    explicit frmAddNewDataKey(QWidget* owner = nullptr);
    ~frmAddNewDataKey() override;

    QLabel* lblName = nullptr;
    QLabel* lblFile = nullptr;
    QLabel* lblSection = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDefault = nullptr;
    QLabel* lblAdvanced = nullptr;
    QLabel* lblDialog = nullptr;
    QLabel* lblDescription = nullptr;
    QLineEdit* txtName = nullptr;
    QComboBox* cmbFile = nullptr;
    QComboBox* cmbSection = nullptr;
    QLineEdit* txtVersion = nullptr;
    QLineEdit* txtDefault = nullptr;
    QComboBox* cmbAdvanced = nullptr;
    QComboBox* cmbDialog = nullptr;
    QPlainTextEdit* txtDescription = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // An empty definition: 530 "Add new data key" or 529 "Modify data key"
    // is the caption's text id.
    void Init(int lngCaptionID);
    // The fields of a key to change (after Init).
    void PreFill(const KeyDefinition& definition);

    // The suggestions of the chosen file's sections; the first becomes the section.
    void FillSectionSuggestions();
    void CheckRequiredFields();
    void cmdOK_Click();
    // Empties the name: the caller reads that as cancelled.
    void cmdCancel_Click();
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

// Writes the dialog's fields into a key element: name, file, section and
// default as they are; advanced "Yes" for the first entry; the dialog kind's
// word unless none; the version (untrimmed) unless it is blank. The caller
// of a change removes the old attributes first (RemoveKeyDefinition).
void StoreKeyDefinition(DataDocument& document, pugi::xml_node xKey, const frmAddNewDataKey& frm);
// Removes name, file, section, version, default, advanced and dialog.
void RemoveKeyDefinition(DataDocument& document, pugi::xml_node xKey);

// "New Key" / "Rename": the name of a host key, taken as typed.
class frmAddNewIniKey : public QDialog {
    Q_OBJECT
public:
    explicit frmAddNewIniKey(QWidget* owner = nullptr);
    ~frmAddNewIniKey() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    void cmdOK_Click();
    // Empties the name: the caller reads that as cancelled.
    void cmdCancel_Click();
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
};

// The new key's name, as typed; empty when cancelled.
QString AskNewKeyName(QWidget* owner);
// The key's new name; empty when cancelled or when it equals the old name
// ignoring case (nothing to do).
QString AskKeyRename(QWidget* owner, const QString& strOldName);

} // namespace tamrel
