/*
 * Builds the options dialog, fills its controls from the program-wide settings and writes them
 * back on Apply or OK. The constructor lays out and connects the controls but loads no values;
 * Form_Load has to run before the dialog is shown. Until Apply, edits live only in the controls,
 * so closing the dialog needs no undo. The Apply button doubles as the sign of an edit: handlers
 * enable it, and loading or applying disables it again.
 */
#include "wendry/frmOptions.h"

#include "common/cCommonDialog.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mOptionsDialog.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"
#include "wendry/HistoryList.h"
#include "wendry/frmMain.h"
#include "wendry/mModule1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace wendry {

namespace {

// The three tabs: layout, operation, language.
constexpr OptionsTab kTabs[3] = {{1002, "Group1"}, {1005, "Group2"}, {1006, "Group3"}};

} // namespace

frmOptions::frmOptions(frmMain& main) : QDialog(&main), m_main(main)
{
    SetUpOptionsDialog(this);
    setWindowTitle(QStringLiteral("1001"));
    // Fixed: a window manager's frame taken off a free size cut the buttons.
    setFixedSize(440, 330);
    // The tabs come first: this call fills picOptions, and the first page's width then sizes the
    // frames on all three pages.
    tbsOptions = BuildOptionsTabs(this, kTabs, picOptions, 250);
    const int pageWidth = picOptions[0]->width();

    QGroupBox* effects = OptionsFrame(picOptions[0], "Frame1", 1021, {0, 0, 200, 110});
    chkShowgridlines = OptionsCheck(effects, "chkShowgridlines", 1024, 20, 180);
    chkFixedBorders = OptionsCheck(effects, "chkFixedBorders", 1025, 46, 180);
    chkFlatUserInterface = OptionsCheck(effects, "chkFlatUserInterface", 1026, 72, 180);
    QGroupBox* colours = OptionsFrame(picOptions[0], "Frame2", 1051, {208, 0, pageWidth - 208, 110});
    const int swatchTexts[3] = {1052, 1053, 1061};
    // Rows are 28 apart and 22 high, so the tops fall at 20, 48 and 76 and the last row ends at
    // 98, inside the 110 high frame.
    for (int i = 0; i < 3; ++i) {
        OptionsControl<QLabel>(colours, "lblColor", swatchTexts[i])->setGeometry(12, 20 + 28 * i, 124, 22);
        lblColorChange[i] = OptionsSwatch(colours, i, {colours->width() - 56, 20 + 28 * i, 44, 22});
        // A QLabel has no click signal, so clicks on a swatch are picked up in eventFilter.
        lblColorChange[i]->installEventFilter(this);
    }
    QGroupBox* font = OptionsFrame(picOptions[0], "Frame3", 1065, {0, 118, 200, 60});
    cmdChangeFont = OptionsControl<QPushButton>(font, "cmdChangeFont", 1044);
    cmdChangeFont->setGeometry(8, 22, 184, 28);

    QGroupBox* misc = OptionsFrame(picOptions[1], "Frame4", 1074, {0, 0, pageWidth, 60});
    chkAlwaysRestartTC = OptionsCheck(misc, "chkAlwaysRestartTC", 1121, 22, pageWidth - 24);

    QGroupBox* language = OptionsFrame(picOptions[2], "Frame5", 1089, {0, 0, pageWidth, 110});
    optUseDefaultLanguage = OptionsControl<QRadioButton>(language, "optUseDefaultLanguage", 1090);
    optUseDefaultLanguage->setGeometry(12, 20, pageWidth - 24, 22);
    optUseOtherLanguage = OptionsControl<QRadioButton>(language, "optUseOtherLanguage", 1091);
    optUseOtherLanguage->setGeometry(12, 46, pageWidth - 24, 22);
    txtLanguageFilePath = OptionsControl<QLineEdit>(language, "txtLanguageFilePath");
    txtLanguageFilePath->setGeometry(30, 74, pageWidth - 84, 24);
    cmdBrowseForLangFile = OptionsControl<QPushButton>(language, "cmdBrowseForLangFile");
    cmdBrowseForLangFile->setText(QStringLiteral(">>"));
    cmdBrowseForLangFile->setGeometry(pageWidth - 48, 74, 36, 24);

    const int top = height() - 36;
    cmdOK = OptionsControl<QPushButton>(this, "cmdOK", 1008);
    cmdOK->setDefault(true);
    cmdCancel = OptionsControl<QPushButton>(this, "cmdCancel", 1009);
    cmdApply = OptionsControl<QPushButton>(this, "cmdApply", 1010);
    // Placed from right to left, since each button takes its x from its neighbour: in the 440 wide
    // dialog Apply lands at 352, Cancel at 266 and OK at 180, with gaps of 6.
    cmdApply->setGeometry(width() - 8 - 80, top, 80, 28);
    cmdCancel->setGeometry(cmdApply->x() - 86, top, 80, 28);
    cmdOK->setGeometry(cmdCancel->x() - 86, top, 80, 28);

    // clicked comes from the user alone, not from setChecked. The text and radio signals below
    // also fire when code sets the value, which is why Form_Load disables Apply after filling the
    // controls.
    for (QCheckBox* box : {chkShowgridlines, chkFixedBorders, chkFlatUserInterface, chkAlwaysRestartTC})
        connect(box, &QCheckBox::clicked, this, [this] { cmdApply->setEnabled(true); });
    connect(txtLanguageFilePath, &QLineEdit::textChanged, this, [this] { cmdApply->setEnabled(true); });
    // One connection covers both radio buttons: they exclude each other, so choosing either one
    // toggles this one.
    connect(optUseDefaultLanguage, &QRadioButton::toggled, this, &frmOptions::LanguageChoiceChanged);
    connect(tbsOptions, &platform::ui::TabStrip::click, this, [] { ShowSelectedOptionsPage(); });
    connect(cmdChangeFont, &QPushButton::clicked, this, [] { ShowOptionsFontDialog(); });
    connect(cmdBrowseForLangFile, &QPushButton::clicked, this, &frmOptions::cmdBrowseForLangFile_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmOptions::cmdApply_Click);
    txtLanguageFilePath->installEventFilter(this);
}

frmOptions::~frmOptions() = default;

void frmOptions::Form_Load()
{
    ApplyLanguageToForm(this);
    ReadProgramSettings();
    chkShowgridlines->setChecked(CommandListShowLines != 0);
    chkFixedBorders->setChecked(FixedBorders != 0);
    chkFlatUserInterface->setChecked(FlatUserInterface != 0);
    chkAlwaysRestartTC->setChecked(AlwaysRestartTC != 0);
    SetSwatch(0, ForegroundColor);
    SetSwatch(1, BackgroundColor);
    SetSwatch(2, LockedTabForeColor);
    (UseDefaultLanguage != 0 ? optUseDefaultLanguage : optUseOtherLanguage)->setChecked(true);
    // Called directly because toggled stays silent when the state does not change, as when a fresh
    // dialog loads with UseDefaultLanguage at 0.
    LanguageChoiceChanged();
    // The marker for a missing setting is shown as an empty field, not as a path.
    txtLanguageFilePath->setText(IsDataNotFound(LanguageFile) ? QString() : LanguageFile);
    // Has to follow the assignments above, which enable Apply through their signals.
    cmdApply->setEnabled(false);
    // The tab strip counts from 1 and SelectedOptionsPage from 0: page 0 selects tab 1.
    tbsOptions->setSelectedIndex(SelectedOptionsPage + 1);
    ShowSelectedOptionsPage();
    CenterForm(this);
}

void frmOptions::SetSwatch(int Index, int lngValue)
{
    // The number is kept beside the painted colour, so SwatchValue returns exactly what was stored
    // and nothing is converted back from the palette.
    lblColorChange[Index]->setProperty("value", lngValue);
    QPalette palette = lblColorChange[Index]->palette();
    palette.setColor(QPalette::Window, platform::ui::colorFromValue(lngValue));
    lblColorChange[Index]->setPalette(palette);
}

int frmOptions::SwatchValue(int Index) const
{
    return lblColorChange[Index]->property("value").toInt();
}

void frmOptions::LanguageChoiceChanged()
{
    const bool other = optUseOtherLanguage->isChecked();
    txtLanguageFilePath->setEnabled(other);
    cmdBrowseForLangFile->setEnabled(other);
    QPalette palette = txtLanguageFilePath->palette();
    palette.setColor(QPalette::Base,
                     platform::ui::colorFromValue(platform::ui::systemColorValue(other ? platform::ui::Window
                                                                                       : platform::ui::ButtonFace)));
    txtLanguageFilePath->setPalette(palette);
    cmdApply->setEnabled(true);
}

// Index must be 0 to 2; it picks both the swatch and the name handed to the colour dialog.
void frmOptions::lblColorChange_Click(int Index)
{
    static const QString names[3] = {QStringLiteral("WindowText"), QStringLiteral("Window"), QString()};
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowColorDialog(this, SwatchValue(Index), names[Index]);
    if (!dialog.Success)
        return;
    SetSwatch(Index, dialog.Color.toInt());
    cmdApply->setEnabled(true);
}

void frmOptions::cmdBrowseForLangFile_Click()
{
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, ProgramFolder + QStringLiteral("Languages\\"), QString(), 5, QString(), true);
    if (!dialog.Success)
        return;
    txtLanguageFilePath->setText(dialog.FileName);
    // Picking the file already shown changes no text and sends no textChanged, so Apply is enabled
    // here as well.
    cmdApply->setEnabled(true);
}

// Copies the controls into the settings before the look is applied and saved, as neither of those
// calls is handed the values.
void frmOptions::cmdApply_Click()
{
    CommandListShowLines = chkShowgridlines->isChecked() ? 1 : 0;
    FixedBorders = chkFixedBorders->isChecked() ? 1 : 0;
    FlatUserInterface = chkFlatUserInterface->isChecked() ? 1 : 0;
    AlwaysRestartTC = chkAlwaysRestartTC->isChecked() ? 1 : 0;
    ForegroundColor = SwatchValue(0);
    BackgroundColor = SwatchValue(1);
    LockedTabForeColor = SwatchValue(2);
    UseDefaultLanguage = optUseDefaultLanguage->isChecked() ? 1 : 0;
    // An empty field leaves LanguageFile as it was. With the default language chosen, a path still
    // in the disabled field is stored too.
    if (!txtLanguageFilePath->text().isEmpty())
        LanguageFile = txtLanguageFilePath->text();
    ApplyFormLook(m_main.TreeView1, m_main.picSpliterContainer, m_main.HistoryList1);
    SaveProgramSettings();
    cmdApply->setEnabled(false);
}

void frmOptions::cmdOK_Click()
{
    // Runs even while the Apply button is disabled, so OK writes the settings with or without an
    // edit.
    cmdApply_Click();
    accept();
}

void frmOptions::cmdCancel_Click()
{
    // Drops only what was edited since the last Apply; settings applied earlier stay.
    reject();
}

void frmOptions::keyPressEvent(QKeyEvent* e)
{
    // The tab strip gets the key first; what it does not take goes to QDialog, which handles Enter
    // and Esc.
    if (OptionsTabKey(tbsOptions, e))
        return;
    QDialog::keyPressEvent(e);
}

bool frmOptions::eventFilter(QObject* watched, QEvent* e)
{
    // 0 is a valid swatch, so the test is against negative values, which mean no swatch was
    // clicked.
    if (const int swatch = ClickedOptionsSwatch(watched, e); swatch >= 0) {
        lblColorChange_Click(swatch);
        return true;
    }
    // The event still goes on to the base class, so the field handles its focus as usual.
    if (watched == txtLanguageFilePath)
        SelectTextOnFocus(watched, e);
    return QDialog::eventFilter(watched, e);
}

} // namespace wendry
