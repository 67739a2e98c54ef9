/*
 * Collects the definition of one data file key, or just a key's name, in two small modal dialogs.
 * For a definition the caller runs Init, then PreFill if an existing key is changed, and after OK
 * StoreKeyDefinition copies the fields into the key's XML element. Changes of the fields run
 * CheckRequiredFields, which decides whether OK can be pressed. Cancel, Esc and the close box
 * empty the name field in both dialogs, so an empty name means no answer. AskNewKeyName and
 * AskKeyRename wrap the name dialog from creation to deletion.
 */
#include "tamrel/frmKeyDialogs.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "tamrel/mDataFile.h"
#include "tamrel/mProgramSettings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include <array>

using platform::ui::twipsToPixelsX;
using platform::ui::twipsToPixelsY;

namespace tamrel {

namespace {

// The index is the position in cmbDialog, whose entries Init takes from texts 542 to 549, so
// position 0 is 542 and "Dialogs List" at 7 is 549. A further kind needs a word here, a text there
// and a higher DialogKindCount.
const std::array<QString, DialogKindCount> kDialogKinds = {
    QString(),
    QStringLiteral("Open File"),
    QStringLiteral("Open Folder"),
    QStringLiteral("Color"),
    QStringLiteral("Font"),
    QStringLiteral("Bits Sum"),
    QStringLiteral("Icon Library Preview"),
    QStringLiteral("Dialogs List"),
};

const QString kWincmdSectionsDefault = QStringLiteral(
    "Configuration,Layout,Packer,Lister,Colors,ButtonBar,Confirmation,DriveHints,Tabstops,[%Screen_Resolution%]");

QLabel* MakeLabel(QWidget* parent, const char* name, int lngTextId, QWidget* buddy)
{
    auto* label = platform::ui::makeControl<QLabel>(parent, name);
    platform::ui::setTag(label, lngTextId);
    label->setBuddy(buddy);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, int lngTextId)
{
    auto* button = platform::ui::makeControl<QPushButton>(parent, name);
    button->setText(text);
    platform::ui::setTag(button, lngTextId);
    // Buttons in a QDialog take over as default when focused; this is switched off, so Enter keeps
    // pressing the button made default explicitly.
    button->setAutoDefault(false);
    return button;
}

void MakeFixedDialog(QDialog* dialog, const char* name, int width, int height)
{
    dialog->setObjectName(QString::fromLatin1(name));
    // Fixed, no minimise or maximise box; owned, so not in the task bar.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setModal(true);
    dialog->setFixedSize(twipsToPixelsX(width), twipsToPixelsY(height));
}

} // namespace

QString DialogKindWord(int lngPosition)
{
    // The bounds test also takes the -1 of an empty selection, which like 0 gives no word.
    return lngPosition > 0 && lngPosition < DialogKindCount ? kDialogKinds[std::size_t(lngPosition)] : QString();
}

int DialogKindPosition(const QString& strWord)
{
    // Starts behind the empty entry. "open folder" gives 2, while an unknown or empty word falls
    // through to 0, which is no dialog.
    for (int i = 1; i < DialogKindCount; ++i)
        if (strWord.compare(kDialogKinds[std::size_t(i)], Qt::CaseInsensitive) == 0)
            return i;
    return 0;
}

// ---- Key definition ---------------------------------------------------------

frmAddNewDataKey::frmAddNewDataKey(QWidget* owner)
    : QDialog(owner)
{
    MakeFixedDialog(this, "frmAddNewDataKey", 6240, 5700);

    txtName = platform::ui::makeControl<QLineEdit>(this, "txtName");
    cmbFile = platform::ui::makeControl<QComboBox>(this, "cmbFile");
    cmbSection = platform::ui::makeControl<QComboBox>(this, "cmbSection");
    cmbSection->setEditable(true);
    // A section typed with Enter stays in the edit field and does not join the suggestions.
    cmbSection->setInsertPolicy(QComboBox::NoInsert);
    txtVersion = platform::ui::makeControl<QLineEdit>(this, "txtVersion");
    txtDefault = platform::ui::makeControl<QLineEdit>(this, "txtDefault");
    cmbAdvanced = platform::ui::makeControl<QComboBox>(this, "cmbAdvanced");
    cmbDialog = platform::ui::makeControl<QComboBox>(this, "cmbDialog");
    txtDescription = platform::ui::makeControl<QPlainTextEdit>(this, "txtDescription");
    txtDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtDescription->setTabChangesFocus(false);

    lblName = MakeLabel(this, "lblName", 531, txtName);
    lblFile = MakeLabel(this, "lblFile", 532, cmbFile);
    lblSection = MakeLabel(this, "lblSection", 533, cmbSection);
    lblVersion = MakeLabel(this, "lblVersion", 538, txtVersion);
    lblDefault = MakeLabel(this, "lblDefault", 534, txtDefault);
    lblAdvanced = MakeLabel(this, "lblAdvanced", 535, cmbAdvanced);
    lblDialog = MakeLabel(this, "lblDialog", 536, cmbDialog);
    lblDescription = MakeLabel(this, "lblDescription", 537, txtDescription);

    const std::pair<QLabel*, QWidget*> rows[] = {
        {lblName, txtName},       {lblFile, cmbFile},         {lblSection, cmbSection}, {lblVersion, txtVersion},
        {lblDefault, txtDefault}, {lblAdvanced, cmbAdvanced}, {lblDialog, cmbDialog},
    };
    // Seven rows of 420 twips bring top from 120 to 3060; the description box then runs from 3345
    // to 5055, just above the buttons at 5160. Another row would push it into them unless the
    // dialog grows.
    int top = 120;
    for (const auto& [label, field] : rows) {
        platform::ui::placeTwips(label, 120, top + 45, 1500, 255);
        platform::ui::placeTwips(field, 1680, top, 4440, 315);
        top += 420;
    }
    platform::ui::placeTwips(lblDescription, 120, top, 3000, 255);
    platform::ui::placeTwips(txtDescription, 120, top + 285, 6000, 1710);

    cmdOK = MakeButton(this, "cmdOK", QStringLiteral("OK"), 1008);
    platform::ui::placeTwips(cmdOK, 3360, 5160, 1335, 375);
    cmdOK->setDefault(true);
    cmdCancel = MakeButton(this, "cmdCancel", QStringLiteral("Cancel"), 1009);
    platform::ui::placeTwips(cmdCancel, 4785, 5160, 1335, 375);

    auto check = [this] { CheckRequiredFields(); };
    connect(txtName, &QLineEdit::textChanged, this, check);
    connect(cmbSection, &QComboBox::editTextChanged, this, check);
    connect(txtDefault, &QLineEdit::textChanged, this, check);
    connect(txtDescription, &QPlainTextEdit::textChanged, this, check);
    connect(txtVersion, &QLineEdit::textChanged, this, check);
    connect(cmbAdvanced, &QComboBox::currentIndexChanged, this, check);
    connect(cmbDialog, &QComboBox::currentIndexChanged, this, check);
    // A new file replaces the section text, so the suggestions are filled before the fields are
    // checked.
    connect(cmbFile, &QComboBox::currentIndexChanged, this, [this] {
        FillSectionSuggestions();
        CheckRequiredFields();
    });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    txtDescription->installEventFilter(this);
}

frmAddNewDataKey::~frmAddNewDataKey() = default;

void frmAddNewDataKey::Init(int lngCaptionID)
{
    platform::ui::setTag(this, lngCaptionID);
    CenterForm(this);
    ApplyLanguageToForm(this);
    // Follows the language pass, so the key hint goes on the end of the translated text.
    cmdOK->setText(cmdOK->text() + QStringLiteral(" (F2)"));
    platform::ui::setTabStops(txtDescription, DescriptionTabWidth * 4);

    txtName->clear();
    txtDescription->clear();
    txtVersion->clear();
    txtDefault->setText(QStringLiteral("0"));

    // Filling the list would emit currentIndexChanged and refill the suggestions along the way.
    // The blocker lasts to the end of Init, hence the direct calls of FillSectionSuggestions and
    // CheckRequiredFields.
    const QSignalBlocker quiet(cmbFile); // the suggestions follow once, below
    cmbFile->clear();
    cmbFile->addItems({QStringLiteral("Wincmd.ini"), QStringLiteral("Wcx_ftp.ini")});
    cmbFile->setCurrentIndex(0);
    FillSectionSuggestions();

    cmbAdvanced->clear();
    // Entry 0 stands for advanced: StoreKeyDefinition writes "Yes" for it and PreFill picks it
    // only for "Yes".
    cmbAdvanced->addItems({GetResourceString(540), GetResourceString(541)});
    cmbAdvanced->setCurrentIndex(0);
    cmbDialog->clear();
    for (int id = 542; id <= 549; ++id)
        cmbDialog->addItem(GetResourceString(id));
    cmbDialog->setCurrentIndex(0);
    CheckRequiredFields();
}

void frmAddNewDataKey::PreFill(const KeyDefinition& definition)
{
    txtName->setText(definition.Name);
    txtName->setCursorPosition(int(definition.Name.size()));
    // An unknown file name leaves -1: no file is chosen, the suggestions are emptied and OK stays
    // off until one is picked.
    int file = -1;
    for (int i = 0; i < cmbFile->count(); ++i)
        if (cmbFile->itemText(i).compare(definition.File, Qt::CaseInsensitive) == 0)
            file = i;
    cmbFile->setCurrentIndex(file);
    // Set after the file, because a change of file puts the first suggestion into the section
    // field.
    cmbSection->setEditText(definition.Section);
    txtVersion->setText(definition.Version);
    txtDefault->setText(definition.Default);
    cmbAdvanced->setCurrentIndex(definition.Advanced.compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0 ? 0 : 1);
    cmbDialog->setCurrentIndex(DialogKindPosition(definition.Dialog));
    txtDescription->setPlainText(definition.Description);
}

void frmAddNewDataKey::FillSectionSuggestions()
{
    cmbSection->clear();
    if (cmbFile->currentIndex() < 0)
        return;
    const bool wincmd = cmbFile->currentIndex() == 0;
    // The list can be changed in the settings file, one entry for each host file; the built-in
    // list serves when it is absent. "General,,Layout" would give two sections, as empty parts are
    // dropped.
    const QString value = ProgramProfile().ReadValue(
        QStringLiteral("Tamrel"),
        wincmd ? QStringLiteral("AddNewDataKeyWincmdSections") : QStringLiteral("AddNewDataKeyWcxftpSections"),
        wincmd ? kWincmdSectionsDefault : QStringLiteral("General"), SuiteSettingsFile, cProfile::WholeSectionRoom);
    for (const QString& part : value.split(QLatin1Char(',')))
        if (!part.isEmpty())
            cmbSection->addItem(part);
    if (cmbSection->count() > 0)
        cmbSection->setCurrentIndex(0);
    cmbSection->setEditText(cmbSection->count() > 0 ? cmbSection->itemText(0) : QString());
}

void frmAddNewDataKey::CheckRequiredFields()
{
    // Version, the advanced choice and the dialog kind are optional and so not tested.
    cmdOK->setEnabled(!txtName->text().isEmpty() && !cmbSection->currentText().isEmpty()
                      && !txtDefault->text().isEmpty() && !txtDescription->toPlainText().isEmpty()
                      && cmbFile->currentIndex() >= 0);
}

void frmAddNewDataKey::cmdOK_Click()
{
    done(QDialog::Accepted);
}

void frmAddNewDataKey::cmdCancel_Click()
{
    txtName->clear();
    done(QDialog::Rejected);
}

void frmAddNewDataKey::reject()
{
    cmdCancel_Click();
}

bool frmAddNewDataKey::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txtDescription) {
        // Enter breaks the line here, so OK is no default while the box has the focus.
        if (event->type() == QEvent::FocusIn)
            cmdOK->setDefault(false);
        else if (event->type() == QEvent::FocusOut)
            cmdOK->setDefault(true);
        else if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            // Enter on the number pad carries KeypadModifier, so without the mask Ctrl with that
            // key would not equal ControlModifier.
            const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
            if ((key->key() == Qt::Key_F2 && mods == Qt::NoModifier) || (enter && mods == Qt::ControlModifier)) {
                if (cmdOK->isEnabled())
                    cmdOK_Click();
                // Swallowed even while OK is off, so neither shortcut reaches the text box.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAddNewDataKey::changeEvent(QEvent* event)
{
    // PreFill can enable OK through the change signals before the dialog shows; activation takes
    // that back, and the next edit runs CheckRequiredFields again.
    QDialog::changeEvent(event);
    // A definition opened for a change cannot be confirmed before something changed.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        cmdOK->setEnabled(false);
}

void frmAddNewDataKey::closeEvent(QCloseEvent* event)
{
    // The close box: a cancel, and the form stays for its caller.
    cmdCancel_Click();
    event->ignore();
}

void StoreKeyDefinition(DataDocument& document, pugi::xml_node xKey, const frmAddNewDataKey& frm)
{
    document.SetAttributeValue(xKey, QStringLiteral("name"), frm.txtName->text());
    document.SetAttributeValue(xKey, QStringLiteral("file"), frm.cmbFile->currentText());
    document.SetAttributeValue(xKey, QStringLiteral("section"), frm.cmbSection->currentText());
    document.SetAttributeValue(xKey, QStringLiteral("default"), frm.txtDefault->text());
    // No attribute is written for the second entry; PreFill takes an empty value as that entry
    // again. The description is not stored here either.
    if (frm.cmbAdvanced->currentIndex() == 0)
        document.SetAttributeValue(xKey, QStringLiteral("advanced"), QStringLiteral("Yes"));
    if (frm.cmbDialog->currentIndex() > 0)
        document.SetAttributeValue(xKey, QStringLiteral("dialog"), DialogKindWord(frm.cmbDialog->currentIndex()));
    if (!frm.txtVersion->text().trimmed().isEmpty())
        document.SetAttributeValue(xKey, QStringLiteral("version"), frm.txtVersion->text());
}

void RemoveKeyDefinition(DataDocument& document, pugi::xml_node xKey)
{
    // StoreKeyDefinition leaves out optional attributes, so an old version or dialog word would
    // survive a change if it were not removed first. The element and its other content stay.
    for (const char* name : {"name", "file", "section", "version", "default", "advanced", "dialog"})
        document.RemoveAttribute(xKey, QString::fromLatin1(name));
}

// ---- Key name -----------------------------------------------------------------

frmAddNewIniKey::frmAddNewIniKey(QWidget* owner)
    : QDialog(owner)
{
    MakeFixedDialog(this, "frmAddNewIniKey", 4680, 1500);
    Text1 = platform::ui::makeControl<QLineEdit>(this, "Text1");
    Label1 = MakeLabel(this, "Label1", 224, Text1);
    Label1->setText(QStringLiteral("Key &name:"));
    platform::ui::placeTwips(Label1, 120, 120, 4440, 255);
    platform::ui::placeTwips(Text1, 120, 405, 4440, 315);
    cmdOK = MakeButton(this, "cmdOK", QStringLiteral("OK"), 1008);
    platform::ui::placeTwips(cmdOK, 1920, 900, 1275, 375);
    cmdOK->setDefault(true);
    cmdCancel = MakeButton(this, "cmdCancel", QStringLiteral("Cancel"), 1009);
    platform::ui::placeTwips(cmdCancel, 3285, 900, 1275, 375);

    // An empty name cannot be confirmed, which keeps it free to mean cancelled in AskKeyName's
    // result.
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString& text) { cmdOK->setEnabled(!text.isEmpty()); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // Below and right of the main window's corner, not centred.
    if (owner) {
        // frameGeometry of the owner's top-level window is in screen coordinates, as move() needs
        // for a dialog. At 15 twips a pixel the offset is 93 pixels right and 120 down.
        const QPoint corner = owner->window()->frameGeometry().topLeft();
        move(corner + QPoint(twipsToPixelsX(1400), twipsToPixelsY(1800)));
    }
    // Text1 starts empty and has sent no change signal yet, so the state is set by hand.
    cmdOK->setEnabled(false);
}

frmAddNewIniKey::~frmAddNewIniKey() = default;

void frmAddNewIniKey::cmdOK_Click()
{
    done(QDialog::Accepted);
}

void frmAddNewIniKey::cmdCancel_Click()
{
    Text1->clear();
    done(QDialog::Rejected);
}

void frmAddNewIniKey::reject()
{
    cmdCancel_Click();
}

void frmAddNewIniKey::closeEvent(QCloseEvent* event)
{
    cmdCancel_Click();
    event->ignore();
}

namespace {

// Shared way of both questions: oldName is null for a new key and points to the present name for a
// rename. Returns the text left in Text1, empty after a cancel because cmdCancel_Click cleared it.
QString AskKeyName(QWidget* owner, int lngCaptionId, const QString* oldName)
{
    // The owner deletes its child dialogs; if that happens while the modal loop runs, the pointer
    // turns null and the empty name reads as cancelled.
    QPointer<frmAddNewIniKey> frm = new frmAddNewIniKey(owner);
    platform::ui::setTag(frm.data(), lngCaptionId);
    if (!oldName)
        frm->Text1->clear();
    ApplyLanguageToForm(frm);
    if (oldName) {
        frm->Text1->setText(*oldName);
        frm->Text1->selectAll();
    }
    platform::ui::showModal(frm);
    QString name;
    if (frm) {
        name = frm->Text1->text();
        delete frm.data();
    }
    return name;
}

} // namespace

QString AskNewKeyName(QWidget* owner)
{
    return AskKeyName(owner, 222, nullptr);
}

QString AskKeyRename(QWidget* owner, const QString& strOldName)
{
    const QString name = AskKeyName(owner, 223, &strOldName);
    // Changing "ButtonBar" to "buttonbar" thus counts as no rename, and the caller sees the same
    // empty result as after a cancel.
    return name.compare(strOldName, Qt::CaseInsensitive) == 0 ? QString() : name;
}

} // namespace tamrel
