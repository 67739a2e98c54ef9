/*
 * Shows the program's options on five tabbed pages and writes the edited values back to the shared
 * settings. The constructor builds the controls, registers the dialog and then loads the values,
 * with m_Loading holding back the handlers meanwhile. Edits wait in the controls, m_Order and
 * m_Colors until ApplyOptions copies them out, has the main window take them up and saves them.
 * Apply and OK both go through that step, while Cancel skips it. ListRefreshNeeded records that a
 * change concerns the hotkey list, and Apply refreshes that list when it is set.
 */
#include "fennox/frmOptions.h"

#include "common/cCommonDialog.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mLanguage.h"
#include "common/mOptionsDialog.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "fennox/Module1.h"
#include "fennox/ctlIcons.h"
#include "fennox/frmMain.h"
#include "platform/icons/iconfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

namespace fennox {

namespace {

const QString kSeparators[4] = {QStringLiteral(" + "), QStringLiteral("+ "), QStringLiteral(" +"), QStringLiteral("+")};
// The index is the modifier code used in the order string, so the four words must stay in code
// order.
constexpr int kModifierWords[4] = {404, 405, 406, 416};
constexpr int kLanguageFilter = 5;
constexpr int kPictureFilter = 8;

// The folder of the picture chosen last, for the whole run.
QString LastPictureFolder;

// The quotes make leading and trailing blanks visible in the separator box; ChosenSeparator takes
// them off again.
QString Quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The order's valid codes 0 to 3, each once, then the missing ones.
QString ValidOrder(const QString& order)
{
    // "2|x|2|7|0" keeps 2 and 0, drops the text, the duplicate and the 7, and gains 1 and 3: the
    // result is "2|0|1|3". An empty order gives "0|1|2|3". The result thus holds four different
    // codes that can index kModifierWords.
    QList<int> codes;
    for (const QString& part : order.split(QLatin1Char('|'))) {
        bool ok = false;
        const int code = part.trimmed().toInt(&ok);
        if (ok && code >= 0 && code <= 3 && !codes.contains(code))
            codes << code;
    }
    for (int code = 0; code <= 3; ++code)
        if (!codes.contains(code))
            codes << code;
    QStringList parts;
    for (int code : codes)
        parts << QString::number(code);
    return parts.join(QLatin1Char('|'));
}

} // namespace

frmOptions::frmOptions(frmMain* owner) : QDialog(owner), m_Owner(owner)
{
    SetUpOptionsDialog(this);
    // The controls have to exist before Form_Load, which writes the stored values into them.
    BuildControls();
    // The common option routines find the dialog through the program.
    RegisterOptionsDialog(this, owner->OptionsWindow);
    Form_Load();
}

frmOptions::~frmOptions()
{
    UnregisterOptionsDialog(this, m_Owner->OptionsWindow);
}

void frmOptions::BuildControls()
{
    using platform::ui::setTag;
    // The controls below are placed at fixed pixel positions, so the dialog does not resize.
    setFixedSize(470, 360);
    tbsOptions = BuildOptionsTabs(this, picOptions, 270);
    const auto check = [](QWidget* parent, const char* name, int id, int top) {
        return OptionsCheck(parent, name, id, top, 400);
    };
    // Layout.
    QGroupBox* effects = OptionsFrame(picOptions[0], "fraVisualEffects", 1021, QRect(0, 0, 438, 170));
    chkShowgridlines = check(effects, "chkShowgridlines", 1024, 20);
    chkFixedBorders = check(effects, "chkFixedBorders", 1025, 44);
    chkFlatUserInterface = check(effects, "chkFlatUserInterface", 1026, 68);
    chkShowSaveMode = check(effects, "chkShowSaveMode", 1027, 92);
    chkReverseOrderHotkey = check(effects, "chkReverseOrderHotkey", 1123, 116);
    chkShowInternalCommandIcon = check(effects, "chkShowInternalCommandIcon", 1031, 140);
    QGroupBox* modifiers = OptionsFrame(picOptions[0], "fraModifiers", 412, QRect(0, 176, 438, 90));
    auto* lblSequence = OptionsControl<QLabel>(modifiers, "lblSequence", 413);
    lblSequence->setGeometry(12, 22, 90, 22);
    List1 = OptionsControl<QListWidget>(modifiers, "List1");
    // The label's mnemonic goes to its control, and shows underlined.
    lblSequence->setBuddy(List1);
    List1->setGeometry(104, 20, 320, 26);
    List1->setFlow(QListView::LeftToRight);
    List1->setWrapping(false);
    List1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Four cells of 78 pixels take 312 of the list's 320, so the modifiers fit side by side
    // without the scroll bars turned off above.
    List1->setGridSize(QSize(78, 22));
    auto* lblSeparator = OptionsControl<QLabel>(modifiers, "lblSeparator", 414);
    lblSeparator->setGeometry(12, 54, 90, 22);
    cboModifiersSep = OptionsControl<QComboBox>(modifiers, "cboModifiersSep");
    cboModifiersSep->setGeometry(104, 52, 120, 24);
    lblSeparator->setBuddy(cboModifiersSep);
    // Icons.
    QGroupBox* icons = OptionsFrame(picOptions[1], "fraIconsStyle", 1041, QRect(0, 0, 438, 100));
    chkUseDefaultIcons = check(icons, "chkUseDefaultIcons", 1042, 20);
    ImageList1 = new platform::ui::ImageList(this, 16);
    Toolbar1 = OptionsControl<platform::ui::Toolbar>(icons, "Toolbar1");
    Toolbar1->setGeometry(12, 50, 120, 30);
    // The buttons are numbered from 1 in the order added; LoadIconButtons and Toolbar1_ButtonClick
    // use those numbers as icon numbers.
    for (int i = 1; i <= 3; ++i)
        Toolbar1->add(0, QStringLiteral("i%1").arg(i));
    // Color and Font.
    QGroupBox* text = OptionsFrame(picOptions[2], "fraText", 1051, QRect(0, 0, 438, 170));
    // The order must match the colours array in ShowColors and the m_Colors indexes in
    // ApplyOptions: foreground, background, comment, command with a hotkey, command without one.
    const int colorTexts[5] = {1052, 1053, 1056, 3404, 3405};
    for (int i = 0; i < 5; ++i) {
        OptionsControl<QLabel>(text, "lblColor", colorTexts[i])->setGeometry(12, 22 + i * 28, 220, 22);
        // The swatch number comes back from ClickedOptionsSwatch and is the index into m_Colors.
        // Rows are 28 pixels apart, so swatch 2 has its top at 22 + 56 = 78.
        lblColorChange[i] = OptionsSwatch(text, i, QRect(240, 22 + i * 28, 60, 22));
    }
    QGroupBox* font = OptionsFrame(picOptions[2], "fraFont", 1065, QRect(0, 176, 438, 60));
    cmdChangeFont = OptionsControl<QPushButton>(font, "cmdChangeFont", 1044);
    cmdChangeFont->setGeometry(12, 22, 120, 26);
    // Operation.
    QGroupBox* misc = OptionsFrame(picOptions[3], "fraMisc", 1074, QRect(0, 0, 438, 76));
    chkAlwaysRestartTC = check(misc, "chkAlwaysRestartTC", 1121, 20);
    chkAutoSelectNextCommand = check(misc, "chkAutoSelectNextCommand", 1126, 44);
    QGroupBox* exportFrame = OptionsFrame(picOptions[3], "fraExport", 1111, QRect(0, 82, 438, 76));
    chkAlwaysExport = check(exportFrame, "chkAlwaysExport", 1124, 20);
    chkAlwaysRemindMe = check(exportFrame, "chkAlwaysRemindMe", 1113, 44);
    // Language.
    QGroupBox* language = OptionsFrame(picOptions[4], "fraChangeLanguage", 1089, QRect(0, 0, 438, 100));
    optUseDefaultLanguage = OptionsControl<QRadioButton>(language, "optUseDefaultLanguage", 1090);
    optUseDefaultLanguage->setGeometry(12, 20, 400, 22);
    optUseOtherLanguage = OptionsControl<QRadioButton>(language, "optUseOtherLanguage", 1091);
    optUseOtherLanguage->setGeometry(12, 46, 90, 22);
    txtLanguageFilePath = OptionsControl<QLineEdit>(language, "txtLanguageFilePath");
    txtLanguageFilePath->setGeometry(104, 46, 280, 24);
    cmdBrowseForLangFile = OptionsControl<QPushButton>(language, "cmdBrowseForLangFile");
    cmdBrowseForLangFile->setText(QStringLiteral(">>"));
    cmdBrowseForLangFile->setGeometry(388, 46, 36, 24);
    // Buttons.
    cmdOK = OptionsControl<QPushButton>(this, "cmdOK", 1008);
    cmdOK->setGeometry(214, 322, 78, 28);
    cmdOK->setDefault(true);
    cmdCancel = OptionsControl<QPushButton>(this, "cmdCancel", 1009);
    cmdCancel->setGeometry(298, 322, 78, 28);
    cmdApply = OptionsControl<QPushButton>(this, "cmdApply", 1010);
    cmdApply->setGeometry(382, 322, 78, 28);

    // This signal also fires when code selects a tab, and so tbsOptions_Click checks m_Loading.
    connect(tbsOptions, &QTabBar::currentChanged, this, [this] { tbsOptions_Click(); });
    connect(cboModifiersSep, &QComboBox::activated, this, &frmOptions::cboModifiersSep_Click);
    // The clicked signal does not fire for setChecked, so filling the boxes in ShowOptionValues
    // does not count as a change by the user.
    for (QCheckBox* box : {chkShowgridlines, chkFixedBorders, chkFlatUserInterface, chkShowSaveMode, chkReverseOrderHotkey,
                           chkShowInternalCommandIcon, chkUseDefaultIcons, chkAlwaysRestartTC, chkAutoSelectNextCommand,
                           chkAlwaysExport, chkAlwaysRemindMe})
        connect(box, &QCheckBox::clicked, this, [this, box] { chkBox_Click(box); });
    connect(optUseDefaultLanguage, &QRadioButton::clicked, this, &frmOptions::optLanguage_Click);
    connect(optUseOtherLanguage, &QRadioButton::clicked, this, &frmOptions::optLanguage_Click);
    connect(txtLanguageFilePath, &QLineEdit::textChanged, this, [this] {
        // Unlike clicked, textChanged also fires for setText, and ShowLanguageChoice fills this
        // box while loading.
        if (!m_Loading)
            EnableApply();
    });
    connect(cmdChangeFont, &QPushButton::clicked, this, &frmOptions::cmdChangeFont_Click);
    connect(cmdBrowseForLangFile, &QPushButton::clicked, this, &frmOptions::cmdBrowseForLangFile_Click);
    // An empty button is passed on as index 0, which Toolbar1_ButtonClick ignores.
    connect(Toolbar1, &platform::ui::Toolbar::buttonClick, this,
            [this](const platform::ui::Button& button) { Toolbar1_ButtonClick(button ? button->index() : 0); });
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmOptions::cmdApply_Click);
}

// ---- Loading ------------------------------------------------------------------------

void frmOptions::Form_Load()
{
    // While this is true, the tab, language and path handlers neither show a page nor enable
    // Apply.
    m_Loading = true;
    ApplyLanguageToForm(this);
    // This has to come before the copies below, which take what the shared settings then hold.
    ReadProgramSettings(true);
    // Dragging changes this working copy; ModifiersKeySequence itself stays as it is until
    // ApplyOptions.
    m_Order = ModifiersKeySequence;
    ShowOptionValues();
    ShowColors();
    ShowLanguageChoice();
    // Two flags in one number: 1 for the default icons, 2 for the internal command icons, so both
    // on gives 3. ApplyOptions builds the same sum from the boxes and reloads the icons if it
    // differs.
    m_IconState = UseDefaultIcons + 2 * ShowInternalCommandIcon;
    chkUseDefaultIcons->setChecked(UseDefaultIcons != 0);
    Toolbar1->setEnabled(UseDefaultIcons == 0);
    LoadIconButtons();
    // The stored values count as choices, as if clicked.
    if (cboModifiersSep->currentIndex() >= 0 || chkShowInternalCommandIcon->isChecked() || chkReverseOrderHotkey->isChecked()
        || chkUseDefaultIcons->isChecked())
        ListRefreshNeeded = true;
    // A remembered page outside 0 to 4 falls back to the first. The tab bar counts from 1, so page
    // 2 selects tab 3.
    const int page = SelectedOptionsPage >= 0 && SelectedOptionsPage < 5 ? SelectedOptionsPage : 0;
    tbsOptions->setSelectedIndex(page + 1);
    // The tab's change signal is ignored up to this point, and the direct call below shows the
    // page instead.
    m_Loading = false;
    ShowSelectedOptionsPage();
    CenterForm(this);
    cmdApply->setEnabled(false);
}

void frmOptions::ShowOptionValues()
{
    chkShowgridlines->setChecked(CommandListShowLines != 0);
    chkFixedBorders->setChecked(FixedBorders != 0);
    chkFlatUserInterface->setChecked(FlatUserInterface != 0);
    chkShowSaveMode->setChecked(ShowSaveMode != 0);
    chkReverseOrderHotkey->setChecked(ReverseOrderHotkey != 0);
    chkShowInternalCommandIcon->setChecked(ShowInternalCommandIcon != 0);
    chkAlwaysRestartTC->setChecked(AlwaysRestartTC != 0);
    chkAutoSelectNextCommand->setChecked(AutoSelectNextCommand != 0);
    chkAlwaysExport->setChecked(AlwaysExport != 0);
    chkAlwaysRemindMe->setChecked(AlwaysRemindMe != 0);
    // The reminder can be chosen only while automatic export is off; chkBox_Click keeps to the
    // same rule.
    chkAlwaysRemindMe->setEnabled(AlwaysExport == 0);
    cboModifiersSep->clear();
    for (const QString& separator : kSeparators)
        cboModifiersSep->addItem(Quoted(separator));
    // findText matches the whole text and its case by default, so "+ " and "+" stay different
    // choices.
    int chosen = cboModifiersSep->findText(Quoted(ModifiersSeparator));
    // A hand-edited separator stays a choice of its own.
    if (chosen < 0) {
        cboModifiersSep->addItem(Quoted(ModifiersSeparator));
        chosen = cboModifiersSep->count() - 1;
    }
    cboModifiersSep->setCurrentIndex(chosen);
    // This comes after the separator is selected, because the text of each modifier ends with it.
    FillModifiersOrderList();
}

void frmOptions::ShowColors()
{
    const qint32 colors[5] = {ForegroundColor, BackgroundColor, CommentForeColor, CommandWithHotkeyColor,
                              CommandWithoutHotkeyColor};
    for (int i = 0; i < 5; ++i)
        SetFieldColor(i, colors[i]);
}

void frmOptions::SetFieldColor(int i, qint32 value)
{
    // ApplyOptions reads the value from m_Colors; the palette merely shows it.
    m_Colors[i] = value;
    QPalette palette = lblColorChange[i]->palette();
    palette.setColor(QPalette::Window, platform::ui::colorFromValue(value));
    lblColorChange[i]->setPalette(palette);
}

void frmOptions::ShowLanguageChoice()
{
    const bool builtIn = UseDefaultLanguage != 0;
    optUseDefaultLanguage->setChecked(builtIn);
    optUseOtherLanguage->setChecked(!builtIn);
    txtLanguageFilePath->setText(IsDataNotFound(LanguageFileSetting) ? QString() : LanguageFile);
    // Checking an option by code raises no clicked signal, so the handler is called here to set
    // the path box and the browse button. Apply stays off because m_Loading is still true.
    optLanguage_Click();
}

QString frmOptions::ChosenSeparator() const
{
    return RemoveQuotes(cboModifiersSep->currentText());
}

void frmOptions::FillModifiersOrderList()
{
    // Cleaning up the order first ensures that each code below is a valid index into
    // kModifierWords.
    m_Order = ValidOrder(m_Order);
    List1->clear();
    const QString separator = ChosenSeparator();
    for (const QString& part : m_Order.split(QLatin1Char('|'))) {
        const int code = part.toInt();
        auto* entry = new QListWidgetItem(GetResourceString(kModifierWords[code]).trimmed() + separator);
        // The code is stored beside the text, so List1_MouseMove can rebuild the order without
        // reading the translated word.
        entry->setData(Qt::UserRole, code);
        List1->addItem(entry);
    }
}

void frmOptions::LoadIconButtons()
{
    // The image list is off the toolbar while GetIcons refills it, and back on before the buttons
    // choose pictures 1 to 3. The box's current state is passed, not the stored setting, so the
    // toolbar previews a choice before it is applied.
    Toolbar1->setImageList(nullptr);
    m_Owner->ctlIcons1->GetIcons(ImageList1, 16, chkUseDefaultIcons->isChecked());
    Toolbar1->setImageList(ImageList1);
    for (int i = 1; i <= 3 && i <= Toolbar1->count(); ++i)
        Toolbar1->button(i)->setImage(i);
}

void frmOptions::EnableApply() const
{
    cmdApply->setEnabled(true);
}

// ---- Events ---------------------------------------------------------------------------

bool frmOptions::eventFilter(QObject* watched, QEvent* event)
{
    // Events that do not belong to this dialog are let through untouched.
    if (!IsOptionsDialogEvent(this, watched))
        return false;
    if (OptionsTabKey(tbsOptions, event))
        return true;
    switch (event->type()) {
    case QEvent::KeyPress: {
        // The other Ctrl+Tab keys go nowhere.
        const auto* key = static_cast<QKeyEvent*>(event);
        return (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (key->modifiers() & Qt::ControlModifier);
    }
    case QEvent::MouseButtonPress:
        // A list widget receives its mouse events on the viewport, not on itself, and indexAt
        // expects viewport coordinates. Returning false afterwards leaves the list its own
        // handling.
        if (watched == List1->viewport())
            List1_MouseDown(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    case QEvent::MouseMove:
        // Moves without a held button are no drag.
        if (watched == List1->viewport() && static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
            List1_MouseMove(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    case QEvent::MouseButtonRelease:
        if (watched == List1->viewport())
            List1_MouseUp();
        // The swatches have no clicked signal connected, so a release on one is recognised here; a
        // negative number means that no swatch was hit.
        if (const int swatch = ClickedOptionsSwatch(watched, event); swatch >= 0)
            lblColorChange_Click(swatch);
        return false;
    default:
        return false;
    }
}

void frmOptions::tbsOptions_Click()
{
    if (!m_Loading)
        ShowSelectedOptionsPage();
}

void frmOptions::cboModifiersSep_Click()
{
    // The separator is part of each entry's text, so the list is filled again; the order in
    // m_Order is kept.
    FillModifiersOrderList();
    ListRefreshNeeded = true;
    EnableApply();
}

void frmOptions::chkBox_Click(QCheckBox* box)
{
    if (box == chkReverseOrderHotkey || box == chkShowInternalCommandIcon)
        ListRefreshNeeded = true;
    if (box == chkUseDefaultIcons) {
        // The icon buttons choose the user's own pictures and have no use while the default icons
        // are on.
        Toolbar1->setEnabled(!chkUseDefaultIcons->isChecked());
        LoadIconButtons();
        ListRefreshNeeded = true;
    }
    if (box == chkAlwaysExport) {
        // Ticking export unticks and locks the reminder; unticking export ticks and frees it.
        // setChecked raises no clicked signal, so this does not run the handler again.
        chkAlwaysRemindMe->setChecked(!chkAlwaysExport->isChecked());
        chkAlwaysRemindMe->setEnabled(!chkAlwaysExport->isChecked());
    }
    EnableApply();
}

void frmOptions::optLanguage_Click()
{
    // ShowLanguageChoice calls this too, so the state comes from the option button and not from
    // which button sent the signal.
    const bool other = optUseOtherLanguage->isChecked();
    QPalette palette = txtLanguageFilePath->palette();
    palette.setColor(QPalette::Base, platform::ui::colorFromValue(platform::ui::systemColorValue(
                                         other ? platform::ui::Window : platform::ui::ButtonFace)));
    txtLanguageFilePath->setPalette(palette);
    txtLanguageFilePath->setEnabled(other);
    cmdBrowseForLangFile->setEnabled(other);
    if (!m_Loading)
        EnableApply();
}

void frmOptions::lblColorChange_Click(int Index)
{
    ListRefreshNeeded = true;
    cCommonDialog& dialog = ProgramCommonDialog();
    // The first two colours pass a system colour name to the dialog; the other three pass an empty
    // one.
    const QString systemName = Index == 0 ? QStringLiteral("WindowText") : Index == 1 ? QStringLiteral("Window") : QString();
    dialog.ShowColorDialog(this, m_Colors[Index], systemName);
    if (!dialog.Success)
        return;
    // The new colour goes to m_Colors and the swatch; the shared colour settings change in
    // ApplyOptions.
    SetFieldColor(Index, dialog.Color.toInt());
    EnableApply();
}

void frmOptions::cmdChangeFont_Click()
{
    ShowOptionsFontDialog();
}

void frmOptions::cmdBrowseForLangFile_Click()
{
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, ProgramFolder + QStringLiteral("Languages\\"), QString(), kLanguageFilter, QString(), true);
    if (!dialog.Success)
        return;
    txtLanguageFilePath->setText(dialog.FileName);
    // Choosing the path already shown raises no textChanged signal, so Apply is enabled here as
    // well.
    EnableApply();
}

void frmOptions::Toolbar1_ButtonClick(int Index)
{
    if (Index < 1 || Index > 3)
        return;
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, LastPictureFolder, QString(), kPictureFilter, QString(), true);
    if (!dialog.Success)
        return;
    const QString file = dialog.FileName;
    // The folder is remembered before the picture is checked, so the next attempt opens there even
    // if this file is refused.
    LastPictureFolder = GetFolderFromPath(file);
    QImage picture;
    if (!platform::loadPicture(file, &picture) || picture.isNull()) {
        platform::ui::msgBox(GetResourceString(3040), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        return;
    }
    // A side of 48 pixels is still accepted; 49 is refused, whichever side it is.
    if (picture.width() > 48 || picture.height() > 48) {
        platform::ui::msgBox(GetResourceString(3039), platform::ui::Buttons::OK, platform::ui::MessageIcon::Information);
        return;
    }
    // The path goes to the main window's icon control at once, because LoadIconButtons takes the
    // new picture from there. SaveIconPaths follows in ApplyOptions.
    m_Owner->ctlIcons1->SetIconPath(Index, file);
    // The two boxes add up to 3 at most, so adding 4 makes the comparison in ApplyOptions fail for
    // certain: a state of 1 becomes 5, and the icons are saved and reloaded even if neither box
    // changed.
    m_IconState += 4;
    LoadIconButtons();
    EnableApply();
}

void frmOptions::List1_MouseDown(const QPoint& pos)
{
    const QModelIndex index = List1->indexAt(pos);
    // A row of -1 means that nothing is held, and List1_MouseMove then does nothing.
    m_DragRow = index.isValid() ? index.row() : -1;
    if (m_DragRow >= 0)
        List1->setCurrentRow(m_DragRow);
}

void frmOptions::List1_MouseMove(const QPoint& pos)
{
    if (m_DragRow < 0)
        return;
    const QModelIndex index = List1->indexAt(pos);
    if (!index.isValid() || index.row() == m_DragRow)
        return;
    // The held entry trades places with the one under the pointer, text and code together, and
    // m_DragRow follows it. With 0|1|2|3, dragging the first entry over the second gives 1|0|2|3,
    // and on over the third 1|2|0|3.
    QListWidgetItem* held = List1->item(m_DragRow);
    QListWidgetItem* other = List1->item(index.row());
    const QString text = held->text();
    const QVariant code = held->data(Qt::UserRole);
    held->setText(other->text());
    held->setData(Qt::UserRole, other->data(Qt::UserRole));
    other->setText(text);
    other->setData(Qt::UserRole, code);
    m_DragRow = index.row();
    List1->setCurrentRow(m_DragRow);
    QStringList codes;
    for (int i = 0; i < List1->count(); ++i)
        codes << QString::number(List1->item(i)->data(Qt::UserRole).toInt());
    m_Order = codes.join(QLatin1Char('|'));
}

void frmOptions::List1_MouseUp()
{
    // An entry dragged away and back to its old place leaves the order equal to the stored one,
    // and Apply is then not enabled.
    if (m_DragRow >= 0 && m_Order != ModifiersKeySequence)
        EnableApply();
    m_DragRow = -1;
}

// ---- Apply, OK, Cancel ----------------------------------------------------------------------

void frmOptions::ApplyOptions()
{
    // The settings are kept as numbers, 1 for on and 0 for off.
    const auto on = [](const QCheckBox* box) { return box->isChecked() ? 1 : 0; };
    CommandListShowLines = on(chkShowgridlines);
    FixedBorders = on(chkFixedBorders);
    FlatUserInterface = on(chkFlatUserInterface);
    ShowSaveMode = on(chkShowSaveMode);
    if (on(chkUseDefaultIcons) + 2 * on(chkShowInternalCommandIcon) != m_IconState) {
        // Both settings are stored before ReloadIcons, which gets no arguments and so cannot be
        // told the new choice directly.
        ShowInternalCommandIcon = on(chkShowInternalCommandIcon);
        UseDefaultIcons = on(chkUseDefaultIcons);
        m_Owner->ctlIcons1->SaveIconPaths();
        m_Owner->ReloadIcons();
    }
    ShowInternalCommandIcon = on(chkShowInternalCommandIcon);
    UseDefaultIcons = on(chkUseDefaultIcons);
    // This must be stored before ArrangeModifiersCheckBox runs further down, since that method
    // places the main window's modifier boxes by it.
    ModifiersKeySequence = m_Order;
    ModifiersSeparator = ChosenSeparator();
    AlwaysRestartTC = on(chkAlwaysRestartTC);
    ReverseOrderHotkey = on(chkReverseOrderHotkey);
    AutoSelectNextCommand = on(chkAutoSelectNextCommand);
    ForegroundColor = m_Colors[0];
    BackgroundColor = m_Colors[1];
    CommentForeColor = m_Colors[2];
    CommandWithHotkeyColor = m_Colors[3];
    CommandWithoutHotkeyColor = m_Colors[4];
    AlwaysExport = on(chkAlwaysExport);
    AlwaysRemindMe = on(chkAlwaysRemindMe);
    m_Owner->SetSaveButtonImage();
    m_Owner->ArrangeModifiersCheckBox();
    UseDefaultLanguage = optUseDefaultLanguage->isChecked() ? 1 : 0;
    // An empty box keeps the earlier language file.
    if (!txtLanguageFilePath->text().isEmpty())
        LanguageFile = txtLanguageFilePath->text();
    m_Owner->ApplyListStyles();
    // If saving fails, the message is shown and the values stay in effect for this run; OK still
    // closes the dialog afterwards.
    if (const platform::Result<> stored = SaveProgramSettings(); !stored)
        platform::ui::msgBox(stored.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
    cmdApply->setEnabled(false);
}

void frmOptions::cmdApply_Click()
{
    ApplyOptions();
    // The list is refreshed after ApplyOptions, so that it is built from the new settings.
    if (ListRefreshNeeded)
        m_Owner->RefreshHotkeysList();
}

void frmOptions::cmdOK_Click()
{
    // Unlike Apply, OK does not refresh the list itself and leaves ListRefreshNeeded as it stands.
    ApplyOptions();
    // With the filter removed first, the closed dialog no longer sees the application's events.
    qApp->removeEventFilter(this);
    accept();
}

void frmOptions::cmdCancel_Click()
{
    ListRefreshNeeded = false;
    qApp->removeEventFilter(this);
    // The base class is named on purpose: reject() is overridden to call this method, and an
    // unqualified call would recurse without end.
    QDialog::reject();
}

void frmOptions::reject()
{
    // Qt calls reject() for Esc and for closing the window, so both take the same path as the
    // Cancel button.
    cmdCancel_Click();
}

} // namespace fennox
