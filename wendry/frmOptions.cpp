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
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace wendry {

namespace {

template <typename T>
T* Named(QWidget* parent, const char* name, int textId, const QRect& r)
{
    auto* w = new T(QString::number(textId), parent);
    w->setObjectName(QLatin1String(name));
    platform::ui::setTag(w, textId);
    w->setGeometry(r);
    return w;
}

QGroupBox* Frame(QWidget* parent, const char* name, int textId, const QRect& r)
{
    auto* box = new QGroupBox(QString::number(textId), parent);
    box->setObjectName(QLatin1String(name));
    platform::ui::setTag(box, textId);
    box->setGeometry(r);
    return box;
}

} // namespace

frmOptions::frmOptions(frmMain& main) : QDialog(&main), m_main(main)
{
    setObjectName(QStringLiteral("frmOptions"));
    platform::ui::setTag(this, 1001);
    setWindowTitle(QStringLiteral("1001"));
    resize(440, 330);

    tbsOptions = new platform::ui::TabStrip(this);
    tbsOptions->setObjectName(QStringLiteral("tbsOptions"));
    const int tabs[3] = {1002, 1005, 1006};
    for (int i = 0; i < 3; ++i) {
        tbsOptions->addTab(i + 1, QStringLiteral("Group%1").arg(i + 1), QString::number(tabs[i]));
        tbsOptions->setTabTag(i + 1, tabs[i]);
        picOptions[i] = new QWidget(this);
        picOptions[i]->setObjectName(QStringLiteral("picOptions"));
        picOptions[i]->setProperty("index", i);
        picOptions[i]->setGeometry(8, 34, 424, 250);
    }
    tbsOptions->setGeometry(8, 8, 424, 26);

    QGroupBox* effects = Frame(picOptions[0], "Frame1", 1021, {0, 0, 200, 110});
    chkShowgridlines = Named<QCheckBox>(effects, "chkShowgridlines", 1024, {8, 20, 185, 22});
    chkFixedBorders = Named<QCheckBox>(effects, "chkFixedBorders", 1025, {8, 46, 185, 22});
    chkFlatUserInterface = Named<QCheckBox>(effects, "chkFlatUserInterface", 1026, {8, 72, 185, 22});
    QGroupBox* colours = Frame(picOptions[0], "Frame2", 1051, {210, 0, 210, 110});
    const int swatchTexts[3] = {1052, 1053, 1061};
    for (int i = 0; i < 3; ++i) {
        Named<QLabel>(colours, "lblColor", swatchTexts[i], {8, 20 + 28 * i, 140, 22});
        lblColorChange[i] = new QLabel(colours);
        lblColorChange[i]->setObjectName(QStringLiteral("lblColorChange_%1").arg(i));
        lblColorChange[i]->setFrameShape(QFrame::Box);
        lblColorChange[i]->setAutoFillBackground(true);
        lblColorChange[i]->setGeometry(156, 20 + 28 * i, 44, 22);
        lblColorChange[i]->installEventFilter(this);
    }
    QGroupBox* font = Frame(picOptions[0], "Frame3", 1065, {0, 118, 200, 60});
    cmdChangeFont = Named<QPushButton>(font, "cmdChangeFont", 1044, {8, 22, 184, 28});

    QGroupBox* misc = Frame(picOptions[1], "Frame4", 1074, {0, 0, 420, 60});
    chkAlwaysRestartTC = Named<QCheckBox>(misc, "chkAlwaysRestartTC", 1121, {8, 22, 400, 22});

    QGroupBox* language = Frame(picOptions[2], "Frame5", 1089, {0, 0, 420, 110});
    optUseDefaultLanguage = Named<QRadioButton>(language, "optUseDefaultLanguage", 1090, {8, 20, 400, 22});
    optUseOtherLanguage = Named<QRadioButton>(language, "optUseOtherLanguage", 1091, {8, 46, 400, 22});
    txtLanguageFilePath = new QLineEdit(language);
    txtLanguageFilePath->setObjectName(QStringLiteral("txtLanguageFilePath"));
    txtLanguageFilePath->setGeometry(26, 74, 340, 24);
    cmdBrowseForLangFile = new QPushButton(QStringLiteral(">>"), language);
    cmdBrowseForLangFile->setObjectName(QStringLiteral("cmdBrowseForLangFile"));
    cmdBrowseForLangFile->setGeometry(372, 74, 40, 24);

    cmdOK = Named<QPushButton>(this, "cmdOK", 1008, {182, 294, 80, 28});
    cmdOK->setDefault(true);
    cmdCancel = Named<QPushButton>(this, "cmdCancel", 1009, {268, 294, 80, 28});
    cmdApply = Named<QPushButton>(this, "cmdApply", 1010, {354, 294, 80, 28});

    for (QCheckBox* box : {chkShowgridlines, chkFixedBorders, chkFlatUserInterface, chkAlwaysRestartTC})
        connect(box, &QCheckBox::clicked, this, [this] { cmdApply->setEnabled(true); });
    connect(txtLanguageFilePath, &QLineEdit::textChanged, this, [this] { cmdApply->setEnabled(true); });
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
    LanguageChoiceChanged();
    txtLanguageFilePath->setText(IsDataNotFound(LanguageFile) ? QString() : LanguageFile);
    cmdApply->setEnabled(false);
    tbsOptions->setSelectedIndex(SelectedOptionsPage + 1);
    ShowSelectedOptionsPage();
    CenterForm(this);
}

void frmOptions::SetSwatch(int Index, int lngValue)
{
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
    cmdApply->setEnabled(true);
}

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
    if (!txtLanguageFilePath->text().isEmpty())
        LanguageFile = txtLanguageFilePath->text();
    ApplyFormLook(m_main.TreeView1, m_main.picSpliterContainer, m_main.HistoryList1);
    SaveProgramSettings();
    cmdApply->setEnabled(false);
}

void frmOptions::cmdOK_Click()
{
    cmdApply_Click();
    accept();
}

void frmOptions::cmdCancel_Click()
{
    reject();
}

void frmOptions::keyPressEvent(QKeyEvent* e)
{
    // Ctrl+Tab: the next page, from the last back to the first.
    if (e->key() == Qt::Key_Tab && e->modifiers() == Qt::ControlModifier) {
        const int next = tbsOptions->selectedIndex() >= tbsOptions->count() ? 1 : tbsOptions->selectedIndex() + 1;
        tbsOptions->setSelectedIndex(next);
        return;
    }
    QDialog::keyPressEvent(e);
}

bool frmOptions::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease)
        for (int i = 0; i < 3; ++i)
            if (watched == lblColorChange[i]) {
                lblColorChange_Click(i);
                return true;
            }
    if (watched == txtLanguageFilePath && e->type() == QEvent::FocusIn)
        txtLanguageFilePath->selectAll();
    return QDialog::eventFilter(watched, e);
}

} // namespace wendry
