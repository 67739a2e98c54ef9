/*
 * Shows and edits the program's options in a modal dialog with five pages. The constructor builds
 * the controls, then loads them from the settings file by way of the global settings. Most edits
 * stay in the controls and in m_Colors until Apply copies them to the globals, has the main window
 * take them up and saves them; the description font goes to its globals as soon as it is chosen.
 * While the controls are being filled, m_Loading keeps their change signals from enabling Apply.
 */
#include "tamrel/frmOptions.h"

#include "common/NumberText.h"
#include "common/cCommonDialog.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mOptionsDialog.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"
#include "tamrel/ctlIcons.h"
#include "tamrel/frmMain.h"
#include "tamrel/mProgramSettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>

namespace tamrel {

namespace {

constexpr int kLanguageFilter = 5;

// Set by the constructor and cleared by the destructor, so OpenDialog gives null when no options
// dialog exists.
QPointer<frmOptions> g_Open;

// Swatch n holds this setting.
int* SwatchSetting(int Index)
{
    // The order here is the contract for swatch numbers: lblColorChange, m_Colors and the swatch
    // calls in BuildControls use the same ones. The index is not checked and must be 0 to 6.
    int* const settings[7] = {&ForegroundColor,      &BackgroundColor,      &WincmdActiveKeyColor, &WcxftpActiveKeyColor,
                              &InactiveKeyColor,     &DescriptionForeColor, &DescriptionBackColor};
    return settings[Index];
}

// Base is the palette role a QLineEdit fills its text area with.
void Tint(QLineEdit* box, int systemColor)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, platform::ui::colorFromValue(platform::ui::systemColorValue(systemColor)));
    box->setPalette(palette);
}

// What the main window holds of its view while the dialog reads the
// settings file again: the window stores these itself when it closes, so
// the stored ones must not replace what it shows now.
struct ViewState {
    // The initialisers copy the globals at the moment a ViewState is created. It must therefore be
    // created before the settings are read, and restore() called after. A view setting added to
    // the program needs a line in both places.
    int toolbar = ToolbarVisible, description = DescriptionVisible, statusBar = StatusBarVisible,
        advanced = AdvancedKeysMode, branch = BranchView, favorites = FavoritesOrganizeVisible, column = SortedColumn,
        order = SortOrder, split = SplitPosition, panel = DescriptionPanelHeight;
    void restore() const
    {
        ToolbarVisible = toolbar;
        DescriptionVisible = description;
        StatusBarVisible = statusBar;
        AdvancedKeysMode = advanced;
        BranchView = branch;
        FavoritesOrganizeVisible = favorites;
        SortedColumn = column;
        SortOrder = order;
        SplitPosition = split;
        DescriptionPanelHeight = panel;
    }
};

} // namespace

frmOptions* frmOptions::OpenDialog()
{
    return g_Open.data();
}

// The dialog lives on the stack: the call returns when it is closed, and its destructor runs then.
void frmOptions::ShowOptions(frmMain* owner)
{
    frmOptions dialog(owner);
    platform::ui::showModal(&dialog);
}

frmOptions::frmOptions(frmMain* owner) : QDialog(owner), m_Owner(owner)
{
    // The order matters: Form_Load writes into controls that BuildControls creates.
    SetUpOptionsDialog(this);
    setWindowTitle(QStringLiteral("Options"));
    BuildControls();
    // The common option routines find the dialog through the program.
    g_Open = this;
    Form_Load();
}

frmOptions::~frmOptions()
{
    // Clears the pointer only if it still refers to this dialog, so another one registered since
    // would stay known.
    if (g_Open == this)
        g_Open = nullptr;
}

// Creates, places and connects the controls but gives the settings' values to none of them. The
// signals are live from here on, so Form_Load has to guard itself with m_Loading while it fills
// them in.
void frmOptions::BuildControls()
{
    setFixedSize(480, 400);
    const int w = width();
    // The fixed size makes the pages 480 - 32 = 448 wide and 400 - 100 = 300 high; the positions
    // below are worked out from these.
    const int pageWidth = w - 32;
    const int pageHeight = height() - 100;
    tbsOptions = BuildOptionsTabs(this, picOptions, pageHeight);
    const auto check = [pageWidth](QWidget* parent, const char* name, int id, int top) {
        return OptionsCheck(parent, name, id, top, pageWidth - 24);
    };
    const auto label = [](QWidget* parent, const char* name, int id, const QRect& place) {
        QLabel* text = OptionsControl<QLabel>(parent, name, id);
        text->setGeometry(place);
        return text;
    };
    const auto swatch = [this](QWidget* parent, int Index, int left, int top) {
        QLabel* box = OptionsSwatch(parent, Index, QRect(left, top, 56, 22));
        box->setCursor(Qt::PointingHandCursor);
        // The filter is installed on all children again further down. Qt keeps a filter object
        // only once per widget, so each event still arrives once.
        box->installEventFilter(this);
        lblColorChange[size_t(Index)] = box;
    };

    // Layout.
    QGroupBox* effects = OptionsFrame(picOptions[0], "fraVisualEffects", 1021, QRect(0, 0, pageWidth, 196));
    chkShowTreeLines = check(effects, "chkShowTreeLines", 1023, 20);
    chkShowgridlines = check(effects, "chkShowgridlines", 1024, 44);
    chkFixedBorders = check(effects, "chkFixedBorders", 1025, 68);
    chkFlatUserInterface = check(effects, "chkFlatUserInterface", 1026, 92);
    chkValueAligned = check(effects, "chkValueAligned", 1029, 116);
    chkShowDefaultValue = check(effects, "chkShowDefaultValue", 1030, 140);
    chkShowTotalCommanderVersion = check(effects, "chkShowTotalCommanderVersion", 3407, 164);

    // Icons.
    QGroupBox* icons = OptionsFrame(picOptions[1], "fraIconsStyle", 1041, QRect(0, 0, pageWidth, 120));
    chkUseDefaultIcons = check(icons, "chkUseDefaultIcons", 1042, 20);
    // The dialog's own icon strip, apart from the main window's ctlIcons1; cmdApply_Click passes
    // its IconsChanged on to that one.
    ctlIcons1 = new ctlIcons(icons);
    ctlIcons1->setObjectName(QStringLiteral("ctlIcons1"));
    ctlIcons1->setGeometry(12, 50, pageWidth - 24, 40);

    // Color and Font.
    const int right = pageWidth - 72;
    QGroupBox* text = OptionsFrame(picOptions[2], "fraText", 1051, QRect(0, 0, pageWidth / 2 - 4, 76));
    label(text, "lblForeground", 1052, QRect(12, 20, 120, 22));
    swatch(text, 0, text->width() - 68, 20);
    label(text, "lblBackground", 1053, QRect(12, 46, 120, 22));
    swatch(text, 1, text->width() - 68, 46);
    QWidget* keys = picOptions[2];
    label(keys, "lblWincmdActiveKey", 1063, QRect(pageWidth / 2 + 8, 8, pageWidth / 2 - 80, 22));
    // The swatch starts at 376 + 12 = 388 and is 56 wide, so it ends at 444, just inside the 448
    // of the page.
    swatch(keys, 2, right + 12, 8);
    label(keys, "lblWcxftpActiveKey", 1064, QRect(pageWidth / 2 + 8, 32, pageWidth / 2 - 80, 22));
    swatch(keys, 3, right + 12, 32);
    label(keys, "lblInactiveKey", 1062, QRect(pageWidth / 2 + 8, 56, pageWidth / 2 - 80, 22));
    swatch(keys, 4, right + 12, 56);
    label(keys, "lblFont", 1065, QRect(0, 92, 100, 26));
    cmdChangeFont = OptionsControl<QPushButton>(keys, "cmdChangeFont", 1044);
    cmdChangeFont->setGeometry(pageWidth - 112, 92, 100, 26);
    QGroupBox* description = OptionsFrame(keys, "fraDescription", 1067, QRect(0, 128, pageWidth, 124));
    label(description, "lblDescriptionForeground", 1052, QRect(12, 20, 120, 22));
    swatch(description, 5, 140, 20);
    label(description, "lblDescriptionBackground", 1053, QRect(12, 46, 120, 22));
    swatch(description, 6, 140, 46);
    QLabel* tabLabel = label(description, "lblDescriptionTabWidth", 1035, QRect(pageWidth / 2 + 8, 20, 100, 22));
    txtDescriptionTabWidth = OptionsControl<QLineEdit>(description, "txtDescriptionTabWidth");
    txtDescriptionTabWidth->setGeometry(pageWidth - 72, 20, 56, 24);
    txtDescriptionTabWidth->installEventFilter(this);
    // Lets the label's mnemonic, if its text has one, move the focus to the field.
    tabLabel->setBuddy(txtDescriptionTabWidth);
    label(description, "lblDescriptionFont", 1065, QRect(12, 84, 100, 26));
    cmdChangeDesFont = OptionsControl<QPushButton>(description, "cmdChangeDesFont", 1044);
    cmdChangeDesFont->setGeometry(pageWidth - 112, 84, 100, 26);

    // Operation.
    QGroupBox* misc = OptionsFrame(picOptions[3], "fraMisc", 1074, QRect(0, 0, pageWidth, 124));
    chkAutoSelectnextkey = check(misc, "chkAutoSelectnextkey", 1120, 20);
    chkAutoExpandTree = check(misc, "chkAutoExpandTree", 1125, 44);
    chkAlwaysRestartTC = check(misc, "chkAlwaysRestartTC", 1121, 68);
    chkReadOnlyListedKeys = check(misc, "chkReadOnlyListedKeys", 1127, 92);

    // Language.
    QGroupBox* language = OptionsFrame(picOptions[4], "fraChangeLanguage", 1089, QRect(0, 0, pageWidth, 80));
    // Both radio buttons have the same parent, so Qt lets only one of them be checked at a time.
    optUseDefaultLanguage = OptionsControl<QRadioButton>(language, "optUseDefaultLanguage", 1090);
    optUseDefaultLanguage->setGeometry(12, 20, pageWidth - 24, 22);
    optUseOtherLanguage = OptionsControl<QRadioButton>(language, "optUseOtherLanguage", 1091);
    optUseOtherLanguage->setGeometry(12, 46, 96, 22);
    txtLanguageFilePath = OptionsControl<QLineEdit>(language, "txtLanguageFilePath");
    txtLanguageFilePath->setGeometry(110, 46, pageWidth - 170, 24);
    txtLanguageFilePath->installEventFilter(this);
    cmdBrowseForLangFile = OptionsControl<QPushButton>(language, "cmdBrowseForLangFile");
    cmdBrowseForLangFile->setText(QStringLiteral(">>"));
    cmdBrowseForLangFile->setGeometry(pageWidth - 54, 46, 36, 24);

    // Buttons.
    const int top = height() - 44;
    cmdOK = OptionsControl<QPushButton>(this, "cmdOK", 1008);
    cmdOK->setDefault(true);
    cmdCancel = OptionsControl<QPushButton>(this, "cmdCancel", 1009);
    cmdApply = OptionsControl<QPushButton>(this, "cmdApply", 1010);
    // The buttons are placed from right to left, each from the one before: Apply at 480 - 8 - 84 =
    // 388, Cancel at 298, OK at 208.
    cmdApply->setGeometry(w - 8 - 84, top, 84, 28);
    cmdCancel->setGeometry(cmdApply->x() - 90, top, 84, 28);
    cmdOK->setGeometry(cmdCancel->x() - 90, top, 84, 28);

    // Ctrl+Tab goes to the next tab wherever the focus is.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    connect(tbsOptions, &QTabBar::currentChanged, this, [this] { tbsOptions_Click(); });
    for (QCheckBox* box : {chkShowTreeLines, chkShowgridlines, chkFixedBorders, chkFlatUserInterface, chkValueAligned,
                           chkShowDefaultValue, chkShowTotalCommanderVersion, chkAutoSelectnextkey, chkAutoExpandTree,
                           chkAlwaysRestartTC, chkReadOnlyListedKeys})
        connect(box, &QCheckBox::toggled, this, &frmOptions::EnableApply);
    // Not in the list above because its handler must also reload the icon strip; it calls
    // EnableApply itself.
    connect(chkUseDefaultIcons, &QCheckBox::toggled, this, &frmOptions::chkUseDefaultIcons_Click);
    for (QLineEdit* box : {txtDescriptionTabWidth, txtLanguageFilePath})
        connect(box, &QLineEdit::textChanged, this, &frmOptions::EnableApply);
    connect(cmdChangeFont, &QPushButton::clicked, this, &frmOptions::cmdChangeFont_Click);
    connect(cmdChangeDesFont, &QPushButton::clicked, this, &frmOptions::cmdChangeDesFont_Click);
    // When the choice moves, toggled fires for both buttons. Only the one that was switched on may
    // act, or the two handlers would undo each other.
    connect(optUseDefaultLanguage, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optUseDefaultLanguage_Click();
    });
    connect(optUseOtherLanguage, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            optUseOtherLanguage_Click();
    });
    connect(cmdBrowseForLangFile, &QPushButton::clicked, this, &frmOptions::cmdBrowseForLangFile_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmOptions::cmdApply_Click);
}

// ---- Opening --------------------------------------------------------------------------------

void frmOptions::Form_Load()
{
    // Setting the controls below fires their change signals. With this flag up they neither enable
    // Apply nor run the page change.
    m_Loading = true;
    // 1.
    ApplyLanguageToForm(this);
    // 2. What the file holds, not what an earlier cancelled visit left in
    // memory; the main window's view stays as it is.
    const ViewState view;
    ReadProgramSettings();
    view.restore();
    // 3.
    const auto set = [](QCheckBox* box, int value) { box->setChecked(value != 0); };
    set(chkShowTreeLines, CategoryTreeLines);
    set(chkShowgridlines, CommandListShowLines);
    set(chkFixedBorders, FixedBorders);
    set(chkFlatUserInterface, FlatUserInterface);
    set(chkValueAligned, (ValueAligned + 1) % 2);
    set(chkShowDefaultValue, ShowDefaultValue);
    set(chkShowTotalCommanderVersion, ShowTotalCommanderVersion);
    set(chkAutoSelectnextkey, AutoSelectNextKey);
    set(chkAutoExpandTree, AutoExpandTree);
    set(chkAlwaysRestartTC, AlwaysRestartTC);
    set(chkReadOnlyListedKeys, ReadOnlyListedKeys);
    // A number outside the allowed range is not corrected here; the box shows what the settings
    // reading left in DescriptionTabWidth.
    txtDescriptionTabWidth->setText(QString::number(DescriptionTabWidth));
    for (int i = 0; i < 7; ++i)
        SetSwatch(i, *SwatchSetting(i));
    // The click handlers are called directly as well, because setChecked emits toggled only when
    // the state changes. The path box and browse button thus get their enabled state in every
    // case.
    if (UseDefaultLanguage != 0) {
        optUseDefaultLanguage->setChecked(true);
        optUseDefaultLanguage_Click();
    } else {
        optUseOtherLanguage->setChecked(true);
        optUseOtherLanguage_Click();
    }
    // The not-found marker is shown as an empty box. cmdApply_Click in turn ignores an empty box,
    // so the marker is not overwritten by that.
    txtLanguageFilePath->setText(IsDataNotFound(LanguageFile) ? QString() : LanguageFile);
    // 4.
    chkUseDefaultIcons->setChecked(UseDefaultIcons != 0);
    // Called directly because a new check box is already unchecked: with UseDefaultIcons at 0,
    // setChecked emits nothing and the icon strip would never be initialised.
    chkUseDefaultIcons_Click();
    // 5.
    const int page = SelectedOptionsPage >= 0 && SelectedOptionsPage < 5 ? SelectedOptionsPage : 0;
    // Pages count from 0 and this selection from 1, so page 2 selects index 3. A stored page
    // outside 0 to 4 opens the first one.
    tbsOptions->setSelectedIndex(page + 1);
    // Must be lowered before the next call, which returns at once while loading. The signal from
    // the tab selection above was dropped for that reason, so the page is shown by this call.
    m_Loading = false;
    tbsOptions_Click();
    CenterForm(this);
    // Comes last, so the dialog opens with nothing to apply whatever the steps before it did to
    // the button.
    cmdApply->setEnabled(false);
}

// Keeps the colour as pending and shows it. The setting itself changes only when cmdApply_Click
// copies m_Colors back through SwatchSetting.
void frmOptions::SetSwatch(int Index, int value)
{
    m_Colors[size_t(Index)] = value;
    QPalette palette = lblColorChange[size_t(Index)]->palette();
    palette.setColor(QPalette::Window, platform::ui::colorFromValue(value));
    lblColorChange[size_t(Index)]->setPalette(palette);
}

void frmOptions::EnableApply()
{
    if (!m_Loading)
        cmdApply->setEnabled(true);
}

// ---- Events ---------------------------------------------------------------------------------

bool frmOptions::eventFilter(QObject* watched, QEvent* event)
{
    // Tested before anything else, and true stops the event, so the focused control does not also
    // act on the key. All other events are passed on with false and keep their normal effect.
    if (OptionsTabKey(tbsOptions, event))
        return true;
    switch (event->type()) {
    case QEvent::FocusIn:
        SelectTextOnFocus(watched, event);
        return false;
    // A release that is not a click on a swatch gives a negative number and is left to the widget.
    case QEvent::MouseButtonRelease:
        if (const int swatch = ClickedOptionsSwatch(watched, event); swatch >= 0)
            lblColorChange_Click(swatch);
        return false;
    default:
        return false;
    }
}

void frmOptions::tbsOptions_Click()
{
    if (m_Loading)
        return;
    // The height follows the strip's current icons; the floor of 1 keeps it from being sized to
    // nothing.
    ctlIcons1->resize(ctlIcons1->width(), qMax(1, ctlIcons1->ToolbarHeight));
    ShowSelectedOptionsPage();
}

void frmOptions::lblColorChange_Click(int Index)
{
    cCommonDialog& dialog = ProgramCommonDialog();
    // The two text colours (0 and 5) and the two backgrounds (1 and 6) each hand the dialog the
    // name of a system colour. The key colours 2 to 4 have none.
    const QString systemName = Index == 0 || Index == 5   ? QStringLiteral("WindowText")
                               : Index == 1 || Index == 6 ? QStringLiteral("Window")
                                                          : QString();
    dialog.ShowColorDialog(this, m_Colors[size_t(Index)], systemName);
    if (!dialog.Success)
        return;
    // If the dialog's text is not a number, the swatch keeps its present colour.
    SetSwatch(Index, WholeNumber(dialog.Color).value_or(m_Colors[size_t(Index)]));
    cmdApply->setEnabled(true);
}

void frmOptions::cmdChangeFont_Click()
{
    ShowOptionsFontDialog();
}

// The choice goes straight into the global settings, not into a pending copy as the swatches do.
// Cancel does not take it back; the next Form_Load replaces it by reading the file again.
void frmOptions::cmdChangeDesFont_Click()
{
    cCommonDialog& dialog = ProgramCommonDialog();
    // Seeds the dialog with the present font, so accepting it unchanged gives the same font back.
    dialog.FontName = DescriptionFontName;
    dialog.FontScript = DescriptionFontScript;
    dialog.FontSize = DescriptionFontSize;
    dialog.FontStyle = DescriptionFontStyle;
    dialog.ShowFontDialog(this);
    if (!dialog.Success)
        return;
    cmdApply->setEnabled(true);
    DescriptionFontName = dialog.FontName;
    DescriptionFontScript = dialog.FontScript;
    DescriptionFontSize = dialog.FontSize;
    DescriptionFontStyle = dialog.FontStyle;
}

void frmOptions::chkUseDefaultIcons_Click()
{
    // Form_Load calls this handler too; EnableApply then does nothing because m_Loading is set.
    EnableApply();
    const bool builtIn = chkUseDefaultIcons->isChecked();
    ctlIcons1->SetEnabled(!builtIn);
    ctlIcons1->Init(builtIn ? -1 : 0);
    // Done after Init, so that the height is the one that belongs to the icons just loaded.
    ctlIcons1->resize(ctlIcons1->width(), qMax(1, ctlIcons1->ToolbarHeight));
}

void frmOptions::optUseDefaultLanguage_Click()
{
    // The path stays in the box, greyed out, and is there again if the user switches back.
    // cmdApply_Click stores it in either case.
    txtLanguageFilePath->setEnabled(false);
    Tint(txtLanguageFilePath, platform::ui::ButtonFace);
    cmdBrowseForLangFile->setEnabled(false);
    EnableApply();
}

void frmOptions::optUseOtherLanguage_Click()
{
    txtLanguageFilePath->setEnabled(true);
    Tint(txtLanguageFilePath, platform::ui::Window);
    cmdBrowseForLangFile->setEnabled(true);
    EnableApply();
}

void frmOptions::cmdBrowseForLangFile_Click()
{
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, ProgramFolder + QStringLiteral("Languages\\"), QString(), kLanguageFilter, QString(), true);
    if (!dialog.Success)
        return;
    txtLanguageFilePath->setText(dialog.FileName);
    // Needed although setText reports changes: picking the path that is already in the box emits
    // no textChanged.
    cmdApply->setEnabled(true);
}

// ---- Apply, OK, Cancel ----------------------------------------------------------------------

void frmOptions::cmdApply_Click()
{
    // 1.
    const auto on = [](const QCheckBox* box) { return box->isChecked() ? 1 : 0; };
    // All globals are written before ApplySettings and SaveProgramSettings run, since neither is
    // passed any values and both must find the new ones in place.
    CategoryTreeLines = on(chkShowTreeLines);
    CommandListShowLines = on(chkShowgridlines);
    FixedBorders = on(chkFixedBorders);
    FlatUserInterface = on(chkFlatUserInterface);
    // The box shows the opposite of the setting: checked stores (1 + 1) % 2 = 0, unchecked stores
    // 1. Form_Load uses the same formula the other way, so the two must be changed together.
    ValueAligned = (on(chkValueAligned) + 1) % 2;
    ShowDefaultValue = on(chkShowDefaultValue);
    ShowTotalCommanderVersion = on(chkShowTotalCommanderVersion);
    AutoSelectNextKey = on(chkAutoSelectnextkey);
    AutoExpandTree = on(chkAutoExpandTree);
    AlwaysRestartTC = on(chkAlwaysRestartTC);
    ReadOnlyListedKeys = on(chkReadOnlyListedKeys);
    // The swatches' pending colours become the real settings here, in the order of SwatchSetting.
    for (int i = 0; i < 7; ++i)
        *SwatchSetting(i) = m_Colors[size_t(i)];
    // A text that is no number stores 0 (held to 2 at the next reading).
    const double width = LeadingNumber(txtDescriptionTabWidth->text()).value_or(0);
    // Infinity and NaN are sorted out before the conversion and store 0, as does a number for
    // which WholeNumber has no result.
    DescriptionTabWidth = std::isfinite(width) ? WholeNumber(width).value_or(0) : 0;
    // 2.
    UseDefaultIcons = on(chkUseDefaultIcons);
    // Has to be set before ApplySettings, so that the main window's strip already carries the mark
    // when the settings are applied.
    m_Owner->ctlIcons1->IconsChanged = ctlIcons1->IconsChanged;
    // 3.
    UseDefaultLanguage = optUseDefaultLanguage->isChecked() ? 1 : 0;
    // An emptied box does not clear the setting: LanguageFile keeps its earlier path.
    if (!txtLanguageFilePath->text().isEmpty())
        LanguageFile = txtLanguageFilePath->text();
    // 4.
    m_Owner->ApplySettings();
    // 5.
    if (const platform::Result<> stored = SaveProgramSettings(); !stored)
        platform::ui::msgBox(stored.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
    // 6.
    cmdApply->setEnabled(false);
}

void frmOptions::cmdOK_Click()
{
    // The dialog closes even if saving failed; the message from cmdApply_Click has been shown by
    // then, and the settings remain in effect in memory.
    cmdApply_Click();
    accept();
}

void frmOptions::cmdCancel_Click()
{
    // The class name is needed here. A plain reject() would call the override below, which calls
    // this method again without end.
    QDialog::reject();
}

void frmOptions::reject()
{
    // Esc and the close box act as Cancel.
    cmdCancel_Click();
}

} // namespace tamrel
