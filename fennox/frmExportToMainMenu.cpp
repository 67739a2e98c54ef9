/*
 * Lets the user pick which of three columns go into menu captions, in which order and how they are
 * joined, then hands the export to the main window. The constructor builds the controls and loads
 * the stored options into them; a click on a column box rebuilds the order list and works out
 * again which other controls are enabled. OK and Browse both end in StoreOptionsAndExport, which
 * saves the options, hides the dialog and calls the owner's export. The options are one
 * comma-joined text known by position alone, so Form_Load and StoreOptionsAndExport must agree on
 * the place of each field.
 */
#include "fennox/frmExportToMainMenu.h"

#include "common/NumberText.h"
#include "common/cCommonDialog.h"
#include "common/globals.h"
#include "common/mHostLocation.h"
#include "common/mLanguage.h"
#include "common/cProfile.h"
#include "common/mSettings.h"
#include "fennox/Module1.h"
#include "fennox/frmMain.h"
#include "platform/ui/controls.h"
#include "platform/ui/responder.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace fennox {

namespace {

constexpr int kMenuFilesFilter = 4;
// Texts of the column names: default, user, alias.
constexpr int kColumnNames[3] = {3200, 3201, 3221};
// Rows of the full order list: the columns of each row, -1 for a spacer.
constexpr int kOrders[8][3] = {{0, 1, 2}, {0, 2, 1}, {-1, -1, -1}, {1, 0, 2},
                               {1, 2, 0}, {-1, -1, -1}, {2, 0, 1}, {2, 1, 0}};

// The control is a child of parent, so Qt deletes it with the parent. A textId of 0 leaves it
// untagged, as for Combo1 and the two edit boxes.
template <class T>
T* Named(QWidget* parent, const char* name, int textId = 0)
{
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    if (textId > 0)
        platform::ui::setTag(control, textId);
    return control;
}

QString BoxValue(const QCheckBox* box)
{
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

// Refuses a typed comma (the options text is joined by commas) and selects
// the whole separator when it gets the focus.
class SeparatorFilter : public QObject {
public:
    using QObject::QObject;
    // The cast to QLineEdit holds because BuildControls installs this filter on Text1 alone.
    // Returning true for the comma keeps the key press from reaching the box.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* box = static_cast<QLineEdit*>(watched);
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->text() == QLatin1String(",")) {
            QApplication::beep();
            return true;
        }
        // The box handles the focus event after this filter and may place its cursor then, so the
        // selection waits for the next turn of the event loop. With the box as context, the call
        // is dropped if the box is deleted first.
        if (event->type() == QEvent::FocusIn)
            QTimer::singleShot(0, box, [box] { box->selectAll(); });
        return false;
    }
};

} // namespace

// Callers may index 0 to 10 without a check. For example "1,1,0" splits into three fields, eight
// empty ones are appended, and fields 9 and 10 are then set to "1". A text of exactly eleven
// fields passes through unchanged.
QStringList SplitExportOptions(const QString& strOptions)
{
    QStringList fields = strOptions.split(QLatin1Char(','));
    if (fields.size() != 11) {
        while (fields.size() > 11)
            fields.removeLast();
        while (fields.size() < 11)
            fields.append(QString());
        fields[9] = QStringLiteral("1");
        fields[10] = QStringLiteral("1");
    }
    return fields;
}

// With the switch on, the text "Ctrl+A; Ctrl+B" and the separator "; ", the search is for ";",
// found at 6, and the result is "Ctrl+A". A text without the separator comes back whole.
QString FilterExportColumn(const QString& strColumn, const QString& strFirstValue, const QString& strText,
                           const QString& strSeparator)
{
    if (strColumn == QLatin1String("0"))
        return UndefinedHotkey;
    if (LeadingNumber(strFirstValue).value_or(0) == 0)
        return strText;
    const QString separator = strSeparator.trimmed();
    // An empty separator would match at position 0 and cut the whole text away, so it counts as
    // not found.
    const int at = separator.isEmpty() ? -1 : strText.indexOf(separator, 0, Qt::CaseInsensitive);
    if (at < 0)
        return strText;
    return strText.left(at).trimmed();
}

frmExportToMainMenu::frmExportToMainMenu(frmMain* owner) : QDialog(owner), m_Owner(owner)
{
    setObjectName(QStringLiteral("frmExportToMainMenu"));
    platform::ui::setTag(this, 420);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    BuildControls();
    Form_Load();
}

// The check boxes are connected to clicked, which setChecked does not raise, so Form_Load can tick
// them without running the handlers. The signals of Combo1 and Text1 do fire on changes made by
// code.
void frmExportToMainMenu::BuildControls()
{
    setFixedSize(330, 430);
    Frame1 = Named<QGroupBox>(this, "Frame1", 407);
    Frame1->setGeometry(8, 8, 314, 96);
    const char* columnNames[3] = {"chkColumn(0)", "chkColumn(1)", "chkColumn(2)"};
    const int columnTexts[3] = {3244, 3245, 3246};
    for (int i = 0; i < 3; ++i) {
        chkColumn[i] = Named<QCheckBox>(Frame1, columnNames[i], columnTexts[i]);
        chkColumn[i]->setGeometry(12, 20 + 24 * i, 290, 22);
        connect(chkColumn[i], &QCheckBox::clicked, this, [this] { FillColumnsOrderList(); });
    }
    Frame2 = Named<QGroupBox>(this, "Frame2", 1000);
    Frame2->setGeometry(8, 110, 314, 226);
    chkRemoveSpaces = Named<QCheckBox>(Frame2, "chkRemoveSpaces", 427);
    chkRemoveSpaces->setGeometry(12, 20, 290, 22);
    chkExportRedefined = Named<QCheckBox>(Frame2, "chkExportRedefined", 428);
    chkExportRedefined->setGeometry(12, 44, 290, 22);
    chkMarkRedefined = Named<QCheckBox>(Frame2, "chkMarkRedefined", 429);
    chkMarkRedefined->setGeometry(32, 68, 270, 22);
    chkExportFirstValue = Named<QCheckBox>(Frame2, "chkExportFirstValue", 421);
    chkExportFirstValue->setGeometry(12, 92, 290, 22);
    chkExportOneColumn = Named<QCheckBox>(Frame2, "chkExportOneColumn", 422);
    chkExportOneColumn->setGeometry(12, 116, 290, 22);
    Label1 = Named<QLabel>(Frame2, "Label1");
    Label1->setGeometry(12, 144, 290, 18);
    Combo1 = Named<QComboBox>(Frame2, "Combo1");
    Combo1->setGeometry(12, 164, 290, 24);
    Label1->setBuddy(Combo1);
    Label2 = Named<QLabel>(Frame2, "Label2", 425);
    Label2->setGeometry(12, 196, 120, 22);
    Text1 = Named<QLineEdit>(Frame2, "Text1");
    Text1->setGeometry(136, 196, 80, 22);
    Label2->setBuddy(Text1);
    // The filter is a child of the box it watches and is deleted with it.
    Text1->installEventFilter(new SeparatorFilter(Text1));
    // The file OK writes, named before the user commits to it.
    Label3 = Named<QLabel>(this, "Label3", 3904);
    Label3->setGeometry(8, 342, 314, 18);
    Text2 = Named<QLineEdit>(this, "Text2");
    Text2->setGeometry(8, 362, 314, 22);
    Text2->setReadOnly(true);
    cmdOK = Named<QPushButton>(this, "cmdOK", 1008);
    cmdOK->setGeometry(8, 396, 96, 26);
    cmdOK->setDefault(true);
    cmdCancel = Named<QPushButton>(this, "cmdCancel", 1009);
    cmdCancel->setGeometry(116, 396, 96, 26);
    cmdBrowse = Named<QPushButton>(this, "cmdBrowse", 426);
    cmdBrowse->setGeometry(226, 396, 96, 26);

    // The switch changes both the label and, with two columns ticked, the wording of the entries,
    // so the list is built anew and its first row is selected again.
    connect(chkExportOneColumn, &QCheckBox::clicked, this, [this] {
        SetLabel1Caption();
        FillColumnsOrderList();
    });
    connect(chkExportFirstValue, &QCheckBox::clicked, this, [this] { UpdateSeparatorState(); });
    connect(chkExportRedefined, &QCheckBox::clicked, this,
            [this] { chkMarkRedefined->setEnabled(chkExportRedefined->isChecked()); });
    connect(Combo1, &QComboBox::currentIndexChanged, this, [this] { Combo1_Click(); });
    // A box the user empties takes the program's separator back, selected so that typing replaces
    // it. The setText call enters this handler a second time and returns at once, as the text is
    // no longer empty.
    connect(Text1, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!text.isEmpty())
            return;
        Text1->setText(MultiHotkeySeparator);
        Text1->selectAll();
    });
    connect(cmdOK, &QPushButton::clicked, this, &frmExportToMainMenu::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmExportToMainMenu::cmdBrowse_Click);
}

// The column boxes and chkExportOneColumn must be ticked before FillColumnsOrderList, which builds
// its rows from them, and the stored row can be chosen only once those rows exist. Field 5, the
// order code, is not read here: the row in field 7 restores the choice.
void frmExportToMainMenu::Form_Load()
{
    ApplyLanguageToForm(this);
    CenterForm(this);
    const QStringList fields = SplitExportOptions(ExportToMainMenuOptions);
    const auto tick = [](QCheckBox* box, const QString& value) {
        box->setChecked(LeadingNumber(value).value_or(0) != 0);
    };
    for (int i = 0; i < 3; ++i)
        tick(chkColumn[i], fields[i]);
    tick(chkExportFirstValue, fields[3]);
    tick(chkExportOneColumn, fields[4]);
    tick(chkRemoveSpaces, fields[8]);
    tick(chkExportRedefined, fields[9]);
    tick(chkMarkRedefined, fields[10]);
    SetLabel1Caption();
    const QString menu = GetHostMenuOrLanguageFile(false, false);
    Text2->setText(menu);
    Text2->setToolTip(menu);
    // Shows the start of a path that is longer than the box.
    Text2->setCursorPosition(0);
    FillColumnsOrderList();
    bool ok = false;
    const int row = fields[7].trimmed().toInt(&ok);
    // The list has 0, 2 or 8 rows depending on the ticks. A stored row that does not fit, such as
    // the -1 kept for an empty list, leaves the first row selected.
    if (ok && row >= 0 && row < Combo1->count())
        Combo1->setCurrentIndex(row);
    // Set after the list: an empty field fills itself with the separator.
    Text1->setText(fields[6]);
}

void frmExportToMainMenu::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QTimer::singleShot(500, this, [this] { activateWindow(); });
}

void frmExportToMainMenu::SetLabel1Caption()
{
    Label1->setText(GetResourceString(chkExportOneColumn->isChecked() ? 424 : 423));
}

// Three ticked columns give eight rows, two give two, one or none gives an empty list. Each row
// carries as its data the index of its order in kOrders, so the code means the same whatever the
// number of rows.
void frmExportToMainMenu::FillColumnsOrderList()
{
    // Clearing and filling would raise currentIndexChanged on a half-built list. Combo1_Click is
    // called once by hand below instead.
    const QSignalBlocker quiet(Combo1);
    Combo1->clear();
    const auto name = [](int column) { return GetResourceString(kColumnNames[column]); };
    const QString joiner = QStringLiteral("  >");
    QList<int> ticked;
    for (int i = 0; i < 3; ++i)
        if (chkColumn[i]->isChecked())
            ticked << i;
    const int k = int(ticked.size());
    if (k == 3) {
        for (int row = 0; row < 8; ++row) {
            QString text;
            if (kOrders[row][0] >= 0)
                text = name(kOrders[row][0]) + joiner + name(kOrders[row][1]) + joiner + name(kOrders[row][2]);
            Combo1->addItem(text, row);
        }
    } else if (k == 2) {
        // The codes of the two orders of each pair: D,U 0 and 3; D,A 1 and 6; U,A 4 and 7.
        const int a = ticked[0], b = ticked[1];
        // A code names the row of kOrders that gives the wanted order once the unticked column is
        // left out. With default and alias ticked, code 1 is {0, 2, 1} and reads 0, 2 without the
        // user column; code 6 is {2, 0, 1} and reads 2, 0.
        const int first = a == 0 ? (b == 1 ? 0 : 1) : 4;
        const int second = a == 0 ? (b == 1 ? 3 : 6) : 7;
        const bool one = chkExportOneColumn->isChecked();
        Combo1->addItem(one ? name(a) : name(a) + joiner + name(b), first);
        Combo1->addItem(one ? name(b) : name(b) + joiner + name(a), second);
    }
    if (Combo1->count() > 0)
        Combo1->setCurrentIndex(0);
    Combo1_Click();

    const bool several = k > 1;
    chkExportOneColumn->setEnabled(several);
    Label1->setEnabled(several);
    Combo1->setEnabled(several);
    Frame2->setEnabled(k > 0);
    chkExportFirstValue->setEnabled(k > 0);
    chkRemoveSpaces->setEnabled(chkColumn[0]->isChecked() || chkColumn[1]->isChecked());
    chkExportRedefined->setEnabled(chkColumn[0]->isChecked());
    chkMarkRedefined->setEnabled(chkExportRedefined->isEnabled() && chkExportRedefined->isChecked());
    // Must come last: it reads isEnabled, which also depends on Frame2 being enabled, and so needs
    // the states set above.
    UpdateSeparatorState();
}

// Rows 2 and 5 are blank entries only in the eight-row list, hence the test of the count. An empty
// list has row -1 and leaves both buttons enabled.
void frmExportToMainMenu::Combo1_Click()
{
    const int row = Combo1->currentIndex();
    const bool spacer = Combo1->count() == 8 && (row == 2 || row == 5);
    cmdOK->setEnabled(!spacer);
    cmdBrowse->setEnabled(!spacer);
}

// With two columns ticked and only first values wanted, the box is open, since two values are
// joined; ticking one column as well shuts it. With a single column, chkExportOneColumn is
// disabled and the box is open only while all its values are taken.
void frmExportToMainMenu::UpdateSeparatorState()
{
    const bool first = chkExportFirstValue->isChecked(), one = chkExportOneColumn->isChecked();
    const bool firstOn = chkExportFirstValue->isEnabled(), oneOn = chkExportOneColumn->isEnabled();
    // Open exactly when more than one value can reach a caption.
    const bool shut = (first && one) || (!firstOn && !oneOn) || (first && !oneOn);
    Text1->setEnabled(!shut);
    Label2->setEnabled(!shut);
}

void frmExportToMainMenu::cmdOK_Click()
{
    StoreOptionsAndExport(QString());
}

void frmExportToMainMenu::cmdBrowse_Click()
{
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, CommanderPath, QString(), kMenuFilesFilter, QString(), true);
    if (!dialog.Success)
        return;
    // The export of another file may change these two globals, which describe the document open in
    // the main window. They are put back once it returns; the dialog object still exists then, as
    // accept only closes it.
    const bool utf8 = Utf8Flag, hadBom = FileHadBom;
    // Only a byte-order mark makes a chosen file UTF-8.
    Utf8Flag = false;
    StoreOptionsAndExport(dialog.FileName);
    Utf8Flag = utf8;
    FileHadBom = hadBom;
}

void frmExportToMainMenu::StoreOptionsAndExport(const QString& strFileName)
{
    // With default and alias ticked, the second row chosen, ";" as separator and only
    // chkExportRedefined ticked below, the stored text is "1,0,1,0,0,6,;,1,0,1,0". An empty list
    // stores -1 both as code and as row.
    const QString code = Combo1->count() > 0 ? Combo1->currentData().toString() : QStringLiteral("-1");
    const QStringList fields = {BoxValue(chkColumn[0]),      BoxValue(chkColumn[1]),
                                BoxValue(chkColumn[2]),      BoxValue(chkExportFirstValue),
                                BoxValue(chkExportOneColumn), code,
                                Text1->text(),               QString::number(Combo1->currentIndex()),
                                BoxValue(chkRemoveSpaces),   BoxValue(chkExportRedefined),
                                BoxValue(chkMarkRedefined)};
    ExportToMainMenuOptions = fields.join(QLatin1Char(','));
    const platform::Result<> stored =
        ProgramProfile().WriteValue(ProgramSectionName, QStringLiteral("ExportToMainMenuOptions"),
                                    ExportToMainMenuOptions, SuiteSettingsFile);
    if (stored)
        (void)ProgramProfile().Flush();
    // The dialog leaves the screen and the main window comes forward before the export starts;
    // accept then sets the dialog's result.
    hide();
    m_Owner->activateWindow();
    m_Owner->ExportToMainMenuFile(strFileName);
    accept();
}

} // namespace fennox
