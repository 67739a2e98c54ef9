/*
 * Runs a five-tab options dialog whose controls hold pending values until they are applied. The
 * constructor builds the controls, registers the dialog and then loads it: Form_Load re-reads the
 * stored settings and fills the pages. A user's change enables Apply, and ApplyOptions copies the
 * controls into the shared settings, refreshes the owner window and saves. Item picture paths and
 * the restored default font bypass that path and reach the shared values at once. While m_Loading
 * is set, the change and tab handlers do nothing; m_IconSum is compared with the new sum to decide
 * whether the icons need a refresh.
 */
#include "qorrin/frmOptions.h"

#include "common/cCommonDialog.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mOptionsDialog.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "platform/icons/iconfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "platform/ui/treeview.h"
#include "qorrin/frmMain.h"
#include "qorrin/mItemIcons.h"
#include "qorrin/mProgramSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace qorrin {

namespace {

constexpr int kLanguageFilter = 5;
constexpr int kPictureFilter = 8;
// Limit for each side in pixels: a picture of 48 by 48 is accepted, one 49 wide or 49 high is
// refused.
constexpr int kLargestPicture = 48;

// The folder of the item picture chosen last, for the rest of the run.
QString LastPictureFolder;

// Packs a colour with red in the lowest byte, then green, then blue: Rgb(0, 0, 160) is 160 * 65536
// = 10485760. Each part has to stay within 0 to 255, or it carries into the next one.
constexpr qint32 Rgb(int red, int green, int blue)
{
    return red + 256 * green + 65536 * blue;
}

// Swatch n holds this setting.
int* SwatchSetting(int Index)
{
    // One table serves both directions: ShowColorSettings reads through these pointers and
    // ApplyOptions writes through them. The order must match the swatch numbers in BuildControls
    // and the default colours in cmdRestoreDefault_Click. Index is not checked and has to be 0 to
    // 6.
    int* const settings[7] = {&ForegroundColor,
                              &BackgroundColor,
                              &Settings.CurrentMenuForecolor,
                              &Settings.CurrentMenuBackcolor,
                              &Settings.SeparatorLineForecolor,
                              &Settings.BrokenLinkForeColor,
                              &Settings.CommentForeColor};
    return settings[Index];
}

// The rows of the icon list: image number and text; the extended-commands
// mode has no separator row and calls its external commands extended ones.
struct IconRow {
    int number;
    int textId;
};
QList<IconRow> IconRows(int mode)
{
    // The number names the picture (key "i" plus number) and the slot in Settings.Icon, so it must
    // not be renumbered when a row is left out.
    QList<IconRow> rows = {{1, 3030}, {2, 3031}, {3, 3032}, {4, 3035},
                           {5, 3064}, {6, mode == 3 ? 3111 : 3065}, {7, 3066}, {8, 1059}};
    // Index 3 is the row with number 4. What remains is 1, 2, 3, 5, 6, 7, 8, so from the fourth
    // row on the number is one more than the row's position.
    if (mode == 3)
        rows.removeAt(3);
    return rows;
}

// Changes the Base role alone, the background of a text field, on a copy of the box's palette, so
// its other colours stay as they are.
void Tint(QLineEdit* box, int systemColor)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, platform::ui::colorFromValue(platform::ui::systemColorValue(systemColor)));
    box->setPalette(palette);
}

// A chosen picture file as the dialog measures it: an icon file at the side
// asked for (its best image, scaled), any other picture as it is; a null
// picture when the file is none.
QImage LoadPictureAt(const QString& file, int side)
{
    platform::IconFile icons;
    if (icons.open(file) && icons.kind() == platform::IconFileKind::Ico) {
        // A file that opens as an icon is decided here: if its image cannot be had, the result is
        // null and the general loader below is not tried.
        const platform::Result<QImage> image = icons.image(0, QSize(side, side));
        return image ? *image : QImage();
    }
    QImage picture;
    // These pictures keep their own size whatever side was asked for, which is why
    // cmdChangeTvwIcon_Click measures the result before using it.
    if (!platform::loadPicture(file, &picture))
        return QImage();
    return picture;
}

// Check states are stored as the integers 1 and 0, the form the Show...Settings methods compare
// against.
int On(const QCheckBox* box)
{
    return box->isChecked() ? 1 : 0;
}

} // namespace

// The mode is copied once, so the dialog loads and saves under the mode it was opened in. The
// controls must exist before Form_Load, which fills them without testing the pointers.
frmOptions::frmOptions(frmMain* owner) : QDialog(owner), m_Owner(owner), m_Mode(owner->Mode)
{
    SetUpOptionsDialog(this);
    BuildControls();
    // The common option routines find the dialog through the program.
    RegisterOptionsDialog(this, owner->OptionsWindow);
    Form_Load();
}

frmOptions::~frmOptions()
{
    // Undoes the registration made in the constructor, with the same OptionsWindow argument.
    UnregisterOptionsDialog(this, m_Owner->OptionsWindow);
}

void frmOptions::BuildControls()
{
    // Wider than its twips where this platform's font needs the room for
    // the five tabs and the long operation texts.
    setFixedSize(std::max(platform::ui::twipsToPixelsX(6090), 520), std::max(platform::ui::twipsToPixelsY(5475), 400));
    // Has to follow setFixedSize, since the layout below is computed from the size just fixed. At
    // the minimum of 520 by 400 a page is 488 wide and 300 high.
    const int w = width();
    const int pageWidth = w - 32;
    const int pageHeight = height() - 100;
    tbsOptions = BuildOptionsTabs(this, picOptions, pageHeight);
    const auto check = [pageWidth](QWidget* parent, const char* name, int id, int top) {
        return OptionsCheck(parent, name, id, top, pageWidth - 24);
    };

    // Layout.
    QGroupBox* effects = OptionsFrame(picOptions[0], "fraVisualEffects", 1021, QRect(0, 0, pageWidth, 176));
    chkShowTreeicons = check(effects, "chkShowTreeicons", 1022, 20);
    chkShowTreeLines = check(effects, "chkShowTreeLines", 1023, 44);
    chkShowgridlines = check(effects, "chkShowgridlines", 1024, 68);
    chkFixedBorders = check(effects, "chkFixedBorders", 1025, 92);
    chkFlatUserInterface = check(effects, "chkFlatUserInterface", 1026, 116);
    chkShowFileIcon = check(effects, "chkShowFileIcon", 1028, 140);
    lblSeparatorCaption = OptionsControl<QLabel>(picOptions[0], "lblSeparatorCaption", 1034);
    lblSeparatorCaption->setGeometry(0, 190, 120, 22);
    txtSeparatorCaption = OptionsControl<QLineEdit>(picOptions[0], "txtSeparatorCaption");
    txtSeparatorCaption->setGeometry(124, 188, pageWidth - 124, 24);
    lblSeparatorCaption->setBuddy(txtSeparatorCaption);

    // Icons.
    QGroupBox* icons = OptionsFrame(picOptions[1], "fraIconsStyle", 1041, QRect(0, 0, pageWidth, pageHeight - 8));
    chkUseDefaultIcons = check(icons, "chkUseDefaultIcons", 1042, 20);
    QLabel* sizeLabel = OptionsControl<QLabel>(icons, "lblIconsSize", 1043);
    sizeLabel->setGeometry(12, 50, 60, 22);
    cboIconsSize = OptionsControl<QComboBox>(icons, "cboIconsSize");
    cboIconsSize->setGeometry(76, 48, 70, 24);
    sizeLabel->setBuddy(cboIconsSize);
    cmdChangeTvwIcon = OptionsControl<QPushButton>(icons, "cmdChangeTvwIcon", 1044);
    // With a page width of 488 the button starts at 376, while the tree below ends at 12 + 354 =
    // 366, leaving a gap of 10. Changing one of the two widths means changing the other.
    cmdChangeTvwIcon->setGeometry(pageWidth - 112, 80, 100, 26);
    TreeView1 = OptionsControl<platform::ui::TreeView>(icons, "TreeView1");
    TreeView1->setGeometry(12, 80, pageWidth - 134, pageHeight - 100);
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    // The size given here is provisional: LoadIconPreview sets it again, to 16 or 32, before it
    // adds pictures.
    ImageList1 = new platform::ui::ImageList(this, 16);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    // Measures a chosen picture; never shown.
    Picture1 = OptionsControl<QLabel>(icons, "Picture1");
    Picture1->hide();

    // Color and Font: frame, label, swatch, row.
    const struct {
        // The swatch number is the index shared with SwatchSetting and m_Colors; the row is just
        // the place inside the frame. The two differ in the third frame, where swatches 6, 5 and 4
        // stand from top to bottom. The frame text number also selects the parent frame in the
        // loop.
        int frameText, labelText, swatch, row;
    } swatches[7] = {{1051, 1052, 0, 0}, {1051, 1053, 1, 1}, {1054, 1052, 2, 0}, {1054, 1053, 3, 1},
                     {1055, 1056, 6, 0}, {1055, 1059, 5, 1}, {1055, 1057, 4, 2}};
    QGroupBox* text = OptionsFrame(picOptions[2], "fraText", 1051, QRect(0, 0, pageWidth / 2 - 4, 76));
    QGroupBox* current = OptionsFrame(picOptions[2], "fraCurrentMenu", 1054, QRect(pageWidth / 2 + 4, 0, pageWidth / 2 - 4, 76));
    QGroupBox* others = OptionsFrame(picOptions[2], "fraOtherItems", 1055, QRect(0, 82, pageWidth, 102));
    for (const auto& s : swatches) {
        QGroupBox* parent = s.frameText == 1051 ? text : s.frameText == 1054 ? current : others;
        QLabel* label = OptionsControl<QLabel>(parent, "lblColor", s.labelText);
        label->setGeometry(12, 20 + s.row * 26, 150, 22);
        // This label is kept because Form_Load hides it together with swatch 4 in mode 3.
        if (s.swatch == 4)
            lblSeparatorColor = label;
        // Stored under the swatch number and not under the table position, so table entries can be
        // reordered without mixing up the colours.
        lblColorChange[size_t(s.swatch)] = OptionsSwatch(parent, s.swatch, QRect(parent->width() - 72, 20 + s.row * 26, 56, 22));
    }
    QGroupBox* font = OptionsFrame(picOptions[2], "fraFont", 1065, QRect(0, 190, pageWidth, 84));
    chkApplyFontToCmdProperty = check(font, "chkApplyFontToCmdProperty", 1066, 20);
    cmdChangeFont = OptionsControl<QPushButton>(font, "cmdChangeFont", 1044);
    cmdChangeFont->setGeometry(pageWidth - 112, 48, 100, 26);

    // Operation.
    QGroupBox* complete = OptionsFrame(picOptions[3], "fraAutoComplete", 1101, QRect(0, 0, pageWidth, 92));
    chkAutoChangeTitle = check(complete, "chkAutoChangeTitle", 1102, 18);
    chkRemoveExtension = check(complete, "chkRemoveExtension", 1103, 42);
    chkAutoCreateCommand = check(complete, "chkAutoCreateCommand", 1104, 66);
    QGroupBox* misc = OptionsFrame(picOptions[3], "fraMisc", 1074, QRect(0, 96, pageWidth, 92));
    chkSearchForNetworkPaths = check(misc, "chkSearchForNetworkPaths", 1107, 18);
    chkSearchForRemovablePaths = check(misc, "chkSearchForRemovablePaths", 1108, 42);
    chkAlwaysRestartTC = check(misc, "chkAlwaysRestartTC", 1121, 66);
    fraExport = OptionsFrame(picOptions[3], "fraExport", 1111, QRect(0, 192, pageWidth, 68));
    chkAlwaysExport = check(fraExport, "chkAlwaysExport", 1112, 18);
    chkAlwaysRemindMe = check(fraExport, "chkAlwaysRemindMe", 1113, 42);

    // Language.
    QGroupBox* language = OptionsFrame(picOptions[4], "fraChangeLanguage", 1089, QRect(0, 0, pageWidth, 80));
    optUseDefaultLanguage = OptionsControl<QRadioButton>(language, "optUseDefaultLanguage", 1090);
    optUseDefaultLanguage->setGeometry(12, 20, pageWidth - 24, 22);
    optUseOtherLanguage = OptionsControl<QRadioButton>(language, "optUseOtherLanguage", 1091);
    optUseOtherLanguage->setGeometry(12, 46, 96, 22);
    txtLanguageFilePath = OptionsControl<QLineEdit>(language, "txtLanguageFilePath");
    txtLanguageFilePath->setGeometry(110, 46, pageWidth - 170, 24);
    cmdBrowseForLangFile = OptionsControl<QPushButton>(language, "cmdBrowseForLangFile");
    cmdBrowseForLangFile->setText(QStringLiteral(">>"));
    cmdBrowseForLangFile->setGeometry(pageWidth - 54, 46, 36, 24);

    // Buttons: Page Default at the strip's left edge, level with OK.
    const int top = height() - 44;
    cmdRestoreDefault = OptionsControl<QPushButton>(this, "cmdRestoreDefault", 1007);
    cmdOK = OptionsControl<QPushButton>(this, "cmdOK", 1008);
    cmdOK->setDefault(true);
    cmdCancel = OptionsControl<QPushButton>(this, "cmdCancel", 1009);
    cmdApply = OptionsControl<QPushButton>(this, "cmdApply", 1010);
    cmdApply->setGeometry(w - 8 - 84, top, 84, 28);
    // The buttons are placed from right to left, each 90 left of the one before, which leaves 6
    // between them: at a width of 520 Apply is at 428, Cancel at 338 and OK at 248.
    cmdCancel->setGeometry(cmdApply->x() - 90, top, 84, 28);
    cmdOK->setGeometry(cmdCancel->x() - 90, top, 84, 28);

    // currentChanged is also sent when code selects a tab, so its handler has to test m_Loading.
    // The clicked, textEdited and activated signals below come from the user alone; code that
    // calls setChecked or setText must therefore update dependent controls and the Apply button
    // itself.
    connect(tbsOptions, &QTabBar::currentChanged, this, [this] { tbsOptions_Click(); });
    // These boxes have no dependent controls, so a click just marks the dialog as changed. The
    // four with side effects get handlers of their own below.
    for (QCheckBox* box : {chkShowTreeLines, chkShowgridlines, chkFixedBorders, chkFlatUserInterface, chkShowFileIcon,
                           chkApplyFontToCmdProperty, chkRemoveExtension, chkAutoCreateCommand,
                           chkSearchForNetworkPaths, chkSearchForRemovablePaths, chkAlwaysRestartTC, chkAlwaysRemindMe})
        connect(box, &QCheckBox::clicked, this, &frmOptions::EnableApply);
    connect(chkShowTreeicons, &QCheckBox::clicked, this, &frmOptions::chkShowTreeicons_Click);
    connect(chkAutoChangeTitle, &QCheckBox::clicked, this, &frmOptions::chkAutoChangeTitle_Click);
    connect(chkAlwaysExport, &QCheckBox::clicked, this, &frmOptions::chkAlwaysExport_Click);
    connect(chkUseDefaultIcons, &QCheckBox::clicked, this, &frmOptions::chkUseDefaultIcons_Click);
    for (QLineEdit* box : {txtSeparatorCaption, txtLanguageFilePath})
        connect(box, &QLineEdit::textEdited, this, &frmOptions::EnableApply);
    connect(cboIconsSize, &QComboBox::activated, this, &frmOptions::cboIconsSize_Click);
    connect(cmdChangeTvwIcon, &QPushButton::clicked, this, &frmOptions::cmdChangeTvwIcon_Click);
    connect(TreeView1, &platform::ui::TreeView::dblClick, this, &frmOptions::TreeView1_DblClick);
    connect(cmdChangeFont, &QPushButton::clicked, this, &frmOptions::cmdChangeFont_Click);
    connect(optUseDefaultLanguage, &QRadioButton::clicked, this, &frmOptions::optLanguage_Click);
    connect(optUseOtherLanguage, &QRadioButton::clicked, this, &frmOptions::optLanguage_Click);
    connect(cmdBrowseForLangFile, &QPushButton::clicked, this, &frmOptions::cmdBrowseForLangFile_Click);
    connect(cmdRestoreDefault, &QPushButton::clicked, this, &frmOptions::cmdRestoreDefault_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmOptions::cmdApply_Click);
}

// ---- Opening --------------------------------------------------------------------------

void frmOptions::Form_Load()
{
    // Holds back tbsOptions_Click and EnableApply while the controls are filled.
    // optLanguage_Click, which ShowLanguageSettings calls, would otherwise count as a change.
    m_Loading = true;
    // 1.
    cmdRestoreDefault->setGeometry(tbsOptions->x(), cmdOK->y(), 120, cmdOK->height());
    CenterForm(this);
    // 2. What the file holds, not what an earlier visit left in memory; the
    // window's Always on Top state is written only at its close.
    const int onTop = Settings.AlwaysOnTop;
    ReadProgramSettings(m_Mode);
    Settings.AlwaysOnTop = onTop;
    // 3.
    ApplyLanguageToForm(this);
    // Outside mode 1 the export boxes are hidden but still loaded, and ApplyOptions writes them
    // back, so their settings survive a visit in another mode.
    fraExport->setVisible(m_Mode == 1);
    // 4.
    ShowLayoutSettings();
    // 5.
    m_IconSum = Settings.IconsSize + Settings.UseDefaultIcons + Settings.ShowFileIcon;
    // 6.
    chkUseDefaultIcons->setChecked(Settings.UseDefaultIcons != 0);
    // Pictures can be changed only while the built-in ones are off. Here any value but 0 counts as
    // on, unlike the tests against 1 used for most other boxes.
    cmdChangeTvwIcon->setEnabled(Settings.UseDefaultIcons == 0);
    // 8. A stored size other than 16 and 32 shows as a third entry.
    cboIconsSize->clear();
    cboIconsSize->addItems({QStringLiteral("16"), QStringLiteral("32")});
    const QString size = QString::number(Settings.IconsSize);
    if (cboIconsSize->findText(size) < 0)
        cboIconsSize->addItem(size);
    // Must come before FillIconList, because IconSize reads the size from the text selected here.
    // A stored 24 has been added as the third entry, so the lookup finds it at index 2.
    cboIconsSize->setCurrentIndex(cboIconsSize->findText(size));
    // 6. and 7.
    FillIconList();
    // 9. to 11.
    ShowColorSettings();
    ShowOperationSettings();
    ShowLanguageSettings();
    // 12.
    const int page = SelectedOptionsPage >= 0 && SelectedOptionsPage < 5 ? SelectedOptionsPage : 0;
    // Pages count from 0 and tabs from 1: page 4 selects tab 5, and a remembered page outside 0 to
    // 4 has been replaced by 0 and selects tab 1.
    tbsOptions->setSelectedIndex(page + 1);
    m_Loading = false;
    // The page has to be shown explicitly: the tab handler was held back during loading, and
    // selecting a tab that is already current sends no signal at all.
    ShowSelectedOptionsPage();
    // 13.
    cmdApply->setEnabled(false);
    // 14.
    const bool separators = m_Mode != 3;
    // Hides the separator's caption and colour where the mode has no separators. Their values are
    // still loaded and applied.
    for (QWidget* control : {static_cast<QWidget*>(txtSeparatorCaption), static_cast<QWidget*>(lblSeparatorCaption),
                             static_cast<QWidget*>(lblSeparatorColor), static_cast<QWidget*>(lblColorChange[4])})
        control->setVisible(separators);
}

// For these boxes only the value 1 shows as checked; any other number shows as cleared and becomes
// 0 when the options are applied.
void frmOptions::ShowLayoutSettings()
{
    chkShowTreeicons->setChecked(Settings.MenuTreeShowIcons == 1);
    chkShowTreeLines->setChecked(Settings.MenuTreeShowLines == 1);
    chkShowgridlines->setChecked(CommandListShowLines == 1);
    chkFixedBorders->setChecked(FixedBorders == 1);
    chkFlatUserInterface->setChecked(FlatUserInterface == 1);
    chkShowFileIcon->setChecked(Settings.ShowFileIcon == 1);
    // File icons depend on the tree showing icons; chkShowTreeicons_Click keeps the same rule once
    // the user changes the box.
    chkShowFileIcon->setEnabled(Settings.MenuTreeShowIcons == 1);
    txtSeparatorCaption->setText(Settings.SeparatorCaption);
}

// SetSwatch fills m_Colors as well as the display, so this has to run before ApplyOptions may copy
// m_Colors back into the settings.
void frmOptions::ShowColorSettings()
{
    for (int i = 0; i < 7; ++i)
        SetSwatch(i, *SwatchSetting(i));
    chkApplyFontToCmdProperty->setChecked(Settings.ApplyFontToCmdProperty == 1);
}

void frmOptions::ShowOperationSettings()
{
    chkAutoChangeTitle->setChecked(Settings.AutoChangeTitle == 1);
    chkRemoveExtension->setChecked(Settings.RemoveExtension == 1);
    chkAutoCreateCommand->setChecked(Settings.AutoCreateCommand == 1);
    chkSearchForNetworkPaths->setChecked(Settings.SearchForNetworkPaths == 1);
    chkSearchForRemovablePaths->setChecked(Settings.SearchForRemovablePaths == 1);
    chkAlwaysExport->setChecked(Settings.AlwaysExport == 1);
    chkAlwaysRemindMe->setChecked(Settings.AlwaysRemindMe == 1);
    chkAlwaysRestartTC->setChecked(AlwaysRestartTC == 1);
    // The two dependent boxes follow their masters: removing the extension needs the automatic
    // title, and the reminder is available only while automatic export is off.
    chkRemoveExtension->setEnabled(Settings.AutoChangeTitle == 1);
    chkAlwaysRemindMe->setEnabled(Settings.AlwaysExport != 1);
}

void frmOptions::ShowLanguageSettings()
{
    const bool builtIn = UseDefaultLanguage != 0;
    optUseDefaultLanguage->setChecked(builtIn);
    optUseOtherLanguage->setChecked(!builtIn);
    // The box stays empty when the setting was not found. ApplyOptions skips an empty box, so
    // LanguageFile is then left alone.
    txtLanguageFilePath->setText(IsDataNotFound(LanguageFileSetting) ? QString() : LanguageFile);
    // Called for its enabling and tinting of the path box; its EnableApply has no effect while
    // m_Loading is set.
    optLanguage_Click();
}

int frmOptions::IconSize() const
{
    return cboIconsSize->currentText().toInt();
}

void frmOptions::FillIconList()
{
    LoadIconPreview(chkUseDefaultIcons->isChecked());
}

// Rebuilds the preview from Settings.Icon at the size selected in the combo box. With blnDefault
// set the chosen files are passed over but their paths stay in the settings, so clearing the box
// brings them back.
void frmOptions::LoadIconPreview(bool blnDefault)
{
    // ClearIconPreview: the list lets its pictures go first.
    const platform::ui::Node selected = TreeView1->selectedItem();
    // The key is remembered instead of the node, because clearing the tree removes the nodes while
    // the rebuilt rows get the same keys.
    const QString selectedKey = selected ? selected->key() : QString();
    TreeView1->clear();
    TreeView1->setImageList(nullptr);
    // Two picture sizes are used: 16 or less gives 16, anything larger gives 32, so a stored size
    // of 24 is previewed at 32.
    const int side = IconSize() > 16 ? 32 : 16;
    ImageList1->clear();
    ImageList1->setImageSize(side, side);
    cItemIcons* icons = m_Owner->ItemIcons;
    // Stays null when the owner has no item icons. A number without a usable file then gets no
    // picture, and its row is added without one.
    const platform::ui::ImageList* defaults = icons ? (IconSize() <= 16 ? icons->ilsDefault16 : icons->ilsDefault32) : nullptr;
    // Covers all eight numbers in each mode, even the one that has no row in mode 3.
    for (int n = 1; n <= 8; ++n) {
        const QString key = QStringLiteral("i") + QString::number(n);
        const QString file = ExpandPath(Settings.Icon[n]);
        // A null picture stands for all the reasons to fall back: built-in icons wanted, no path
        // stored, file gone, or file not readable as a picture.
        const QImage picture = blnDefault || IsDataNotFound(Settings.Icon[n]) || !FileExists(file)
                                   ? QImage()
                                   : LoadPictureAt(file, side);
        if (!picture.isNull())
            ImageList1->add(key, QPixmap::fromImage(picture));
        else if (defaults)
            ImageList1->add(key, defaults->picture(key));
    }
    TreeView1->setImageList(ImageList1);
    for (const IconRow& row : IconRows(m_Mode)) {
        const QString key = QStringLiteral("i") + QString::number(row.number);
        // Positions in the image list count from 1, so a result above 0 means the key was added.
        TreeView1->add({}, platform::ui::Relation::Last, key, GetResourceString(row.textId),
                       ImageList1->indexOf(key) > 0 ? platform::ui::ImageRef(key) : platform::ui::ImageRef());
    }
    // Selects the former row again, or the first one if there was none, so that
    // cmdChangeTvwIcon_Click has a row to work on.
    platform::ui::Node again = selectedKey.isEmpty() ? platform::ui::Node() : TreeView1->node(selectedKey);
    if (!again)
        again = TreeView1->node(1);
    if (again)
        TreeView1->setSelectedItem(again);
}

void frmOptions::SetSwatch(int Index, qint32 value)
{
    // Keeps the value exactly as given; ApplyOptions stores this number and does not read the
    // colour back from the palette.
    m_Colors[size_t(Index)] = value;
    QPalette palette = lblColorChange[size_t(Index)]->palette();
    palette.setColor(QPalette::Window, platform::ui::colorFromValue(value));
    lblColorChange[size_t(Index)]->setPalette(palette);
}

// The enabled state of Apply doubles as the changed mark: cmdOK_Click applies the options only
// when the button is enabled.
void frmOptions::EnableApply()
{
    if (!m_Loading)
        cmdApply->setEnabled(true);
}

// ---- Events ---------------------------------------------------------------------------

bool frmOptions::eventFilter(QObject* watched, QEvent* event)
{
    if (!IsOptionsDialogEvent(this, watched))
        return false;
    // A key that switches tabs is used up here. The other branches return false, so the control
    // concerned still receives its event.
    if (OptionsTabKey(tbsOptions, event))
        return true;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == txtLanguageFilePath || watched == txtSeparatorCaption)
            SelectTextOnFocus(watched, event);
        return false;
    case QEvent::MouseButtonRelease:
        // Swatches count from 0, so the test has to be >= 0; a negative result means the click was
        // not on a swatch.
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

void frmOptions::chkShowTreeicons_Click()
{
    chkShowFileIcon->setEnabled(chkShowTreeicons->isChecked());
    // Cleared in both directions: switching the tree icons off and on again does not bring an
    // earlier check mark back.
    chkShowFileIcon->setChecked(false);
    EnableApply();
}

void frmOptions::chkAutoChangeTitle_Click()
{
    // Disabling leaves the check mark in place, and ApplyOptions reads the mark and not the
    // enabled state, so a disabled but checked box is still stored as 1.
    chkRemoveExtension->setEnabled(chkAutoChangeTitle->isChecked());
    EnableApply();
}

void frmOptions::chkAlwaysExport_Click()
{
    const bool always = chkAlwaysExport->isChecked();
    chkAlwaysRemindMe->setEnabled(!always);
    // The reminder becomes the opposite of automatic export: switching export on clears and
    // disables it, switching export off checks and enables it.
    chkAlwaysRemindMe->setChecked(!always);
    EnableApply();
}

void frmOptions::chkUseDefaultIcons_Click()
{
    const bool builtIn = chkUseDefaultIcons->isChecked();
    cmdChangeTvwIcon->setEnabled(!builtIn);
    LoadIconPreview(builtIn);
    if (!builtIn)
        TreeView1->setFocus();
    EnableApply();
}

void frmOptions::cboIconsSize_Click()
{
    // The pictures are loaded for one particular size, so a new size means loading them again.
    LoadIconPreview(chkUseDefaultIcons->isChecked());
    EnableApply();
}

void frmOptions::TreeView1_DblClick()
{
    // A double click obeys the same condition that disables the Change button while the built-in
    // icons are in use.
    if (!chkUseDefaultIcons->isChecked())
        cmdChangeTvwIcon_Click();
}

void frmOptions::cmdChangeTvwIcon_Click()
{
    // 1.
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, LastPictureFolder, QString(), kPictureFilter, QString(), true);
    if (!dialog.Success)
        return;
    // 2.
    const QString file = dialog.FileName;
    LastPictureFolder = GetFolderFromPath(file);
    EnableApply();
    // Makes the comparison in ApplyOptions fail: a new sum that includes a size of 16 or 32 cannot
    // be 0, so the icons are dealt with even if size and check boxes are unchanged.
    m_IconSum = 0;
    // 3. The row's key names its image: rows 4 to 7 of the extended
    // commands, which have no separator row, are images 5 to 8.
    const platform::ui::Node row = TreeView1->selectedItem();
    // 4. to 7.
    const QImage picture = LoadPictureAt(file, IconSize() > 16 ? 32 : 16);
    if (picture.isNull()) {
        platform::ui::msgBox(GetResourceString(3040), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
    } else if (picture.width() > kLargestPicture || picture.height() > kLargestPicture) {
        // Reached by pictures that are not icon files, which were loaded at their own size. The
        // settings and the list stay as they were.
        platform::ui::msgBox(GetResourceString(3039), platform::ui::Buttons::OK, platform::ui::MessageIcon::Information);
    } else if (row) {
        Picture1->setPixmap(QPixmap::fromImage(picture));
        const QString key = row->key();
        // The position is taken before the removal so the new picture can go back to the same
        // place. Afterwards count() + 1 is the old count: the eighth of eight pictures leaves 7,
        // and 8 <= 7 + 1 still permits position 8. A key that was not in the list passes 0 instead
        // of a position.
        const int at = ImageList1->indexOf(key);
        // The tree is detached while pictures are removed and inserted, and gets the list back
        // before the row is given its image.
        TreeView1->setImageList(nullptr);
        ImageList1->remove(key);
        ImageList1->add(key, QPixmap::fromImage(picture), at > 0 && at <= ImageList1->count() + 1 ? at : 0);
        TreeView1->setImageList(ImageList1);
        row->setImage(key);
        // The key "i5" gives slot 5. The path goes into the shared settings at once, where
        // LoadIconPreview finds it if the size is changed later; it is written to storage when
        // ApplyOptions saves.
        Settings.Icon[key.mid(1).toInt()] = file;
    }
    TreeView1->setFocus();
}

// Called from eventFilter and not through a signal. The dialog starts from the pending colour in
// m_Colors, so repeated changes build on each other before they are applied.
void frmOptions::lblColorChange_Click(int Index)
{
    cCommonDialog& dialog = ProgramCommonDialog();
    // The first two swatches pass the name of the system colour they stand for by default; the
    // other five have none and pass an empty string.
    const QString systemName = Index == 0 ? QStringLiteral("WindowText") : Index == 1 ? QStringLiteral("Window") : QString();
    dialog.ShowColorDialog(this, m_Colors[size_t(Index)], systemName);
    if (!dialog.Success)
        return;
    SetSwatch(Index, dialog.Color.toInt());
    EnableApply();
}

void frmOptions::cmdChangeFont_Click()
{
    ShowOptionsFontDialog();
}

// Serves both radio buttons, and is also called directly after code has set them, so it looks at
// the button's state and not at who called. The path text is kept while the box is disabled.
void frmOptions::optLanguage_Click()
{
    const bool other = optUseOtherLanguage->isChecked();
    txtLanguageFilePath->setEnabled(other);
    cmdBrowseForLangFile->setEnabled(other);
    Tint(txtLanguageFilePath, other ? platform::ui::Window : platform::ui::ButtonFace);
    EnableApply();
}

void frmOptions::cmdBrowseForLangFile_Click()
{
    cCommonDialog& dialog = ProgramCommonDialog();
    // The folder name is appended without a separator, so ProgramFolder has to end in one.
    dialog.ShowOpenDialog(this, ProgramFolder + QStringLiteral("Languages\\"), QString(), kLanguageFilter, QString(), true);
    if (!dialog.Success)
        return;
    // Setting the text from code does not send textEdited, so Apply has to be enabled by hand
    // afterwards.
    txtLanguageFilePath->setText(dialog.FileName);
    EnableApply();
}

void frmOptions::cmdRestoreDefault_Click()
{
    cmdApply->setEnabled(true);
    cmdOK->setFocus();
    // Resets the page in front and leaves the other four alone. setChecked does not send clicked,
    // so each case also sets the dependent controls that the click handlers would normally adjust.
    switch (tbsOptions->selectedIndex()) {
    case 1:
        chkShowgridlines->setChecked(false);
        chkShowTreeicons->setChecked(true);
        chkShowTreeLines->setChecked(true);
        chkShowFileIcon->setChecked(false);
        chkShowFileIcon->setEnabled(true);
        chkFixedBorders->setChecked(true);
        chkFlatUserInterface->setChecked(false);
        txtSeparatorCaption->setText(QString(32, QLatin1Char('-')));
        break;
    case 2:
        chkUseDefaultIcons->setChecked(true);
        // Index 0 is the size 16. It has to be selected before LoadIconPreview, which reads the
        // size from the combo box.
        cboIconsSize->setCurrentIndex(0);
        cmdChangeTvwIcon->setEnabled(false);
        LoadIconPreview(true);
        break;
    case 3: {
        // Listed in the order of SwatchSetting. The first two take the system's current colours,
        // so they vary with the desktop's theme. SetSwatch makes all seven pending; the settings
        // change when they are applied.
        const qint32 colors[7] = {platform::ui::systemColorValue(platform::ui::WindowText),
                                  platform::ui::systemColorValue(platform::ui::Window),
                                  Rgb(0, 255, 255),
                                  Rgb(0, 0, 160),
                                  Rgb(255, 0, 0),
                                  Rgb(128, 128, 128),
                                  Rgb(0, 128, 0)};
        for (int i = 0; i < 7; ++i)
            SetSwatch(i, colors[i]);
        // The font is the program's at once, as a font chosen through Change... is.
        FontName = QStringLiteral("MS Sans Serif");
        FontSize = 10;
        FontStyle = 0;
        FontScript = 1;
        chkApplyFontToCmdProperty->setChecked(true);
        break;
    }
    case 4:
        chkAutoChangeTitle->setChecked(true);
        chkRemoveExtension->setChecked(false);
        chkRemoveExtension->setEnabled(true);
        chkAutoCreateCommand->setChecked(true);
        chkSearchForNetworkPaths->setChecked(false);
        chkSearchForRemovablePaths->setChecked(false);
        chkAlwaysExport->setChecked(false);
        chkAlwaysRemindMe->setChecked(true);
        chkAlwaysRemindMe->setEnabled(true);
        chkAlwaysRestartTC->setChecked(false);
        break;
    case 5:
        optUseDefaultLanguage->setChecked(true);
        // Needed because setChecked sends no clicked signal; without it the path box would stay
        // enabled.
        optLanguage_Click();
        break;
    default:
        break;
    }
}

// ---- Apply, OK, Cancel --------------------------------------------------------------

void frmOptions::ApplyOptions()
{
    // 1.
    ProgramSettings& s = Settings;
    // Takes the values of all five pages, whichever is in front, including controls that are
    // hidden or disabled. The settings must be complete before the icon comparison, the refresh of
    // the owner window and the save that follow.
    s.AutoChangeTitle = On(chkAutoChangeTitle);
    s.RemoveExtension = On(chkRemoveExtension);
    s.AutoCreateCommand = On(chkAutoCreateCommand);
    s.SearchForNetworkPaths = On(chkSearchForNetworkPaths);
    s.SearchForRemovablePaths = On(chkSearchForRemovablePaths);
    for (int i = 0; i < 7; ++i)
        *SwatchSetting(i) = m_Colors[size_t(i)];
    s.AlwaysExport = On(chkAlwaysExport);
    s.AlwaysRemindMe = On(chkAlwaysRemindMe);
    AlwaysRestartTC = On(chkAlwaysRestartTC);
    CommandListShowLines = On(chkShowgridlines);
    s.MenuTreeShowIcons = On(chkShowTreeicons);
    s.MenuTreeShowLines = On(chkShowTreeLines);
    s.ShowFileIcon = On(chkShowFileIcon);
    FixedBorders = On(chkFixedBorders);
    FlatUserInterface = On(chkFlatUserInterface);
    s.SeparatorCaption = txtSeparatorCaption->text();
    s.UseDefaultIcons = On(chkUseDefaultIcons);
    s.IconsSize = IconSize();
    // 2. File icons shown since the mode's set-up are only replaced at the next start.
    if (s.UseDefaultIcons + s.IconsSize + s.ShowFileIcon != m_IconSum) {
        // Reached when the sum differs from the last one loaded or applied: 16 + 1 + 0 = 17
        // against 32 + 1 + 0 = 33, or against the 0 left by a chosen picture. The owner's icons
        // are cleared at once only if file icons are neither in force nor wanted.
        if (m_Owner->ShowFileIconInForce != 0 || s.ShowFileIcon != 0)
            platform::ui::msgBox(GetResourceString(3063), platform::ui::Buttons::OK, platform::ui::MessageIcon::Information);
        else
            m_Owner->ClearfrmMainIcons();
    }
    // 3.
    m_IconSum = s.IconsSize + s.UseDefaultIcons + s.ShowFileIcon;
    // 4.
    s.ApplyFontToCmdProperty = On(chkApplyFontToCmdProperty);
    UseDefaultLanguage = optUseDefaultLanguage->isChecked() ? 1 : 0;
    // An empty box keeps the previous LanguageFile. A path is taken over even while the built-in
    // language is selected, so it is there when the user switches back.
    if (!txtLanguageFilePath->text().isEmpty())
        LanguageFile = ExpandPath(txtLanguageFilePath->text());
    // 5.
    m_Owner->ApplyFormLook();
    // 6.
    if (const platform::Result<> stored = SaveProgramSettings(m_Mode); !stored)
        platform::ui::msgBox(stored.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
    // 7.
    cmdApply->setEnabled(false);
}

void frmOptions::cmdApply_Click()
{
    // Override cursors form a stack, so each one set needs its restore; a return added between the
    // two calls would leave the wait cursor showing.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ApplyOptions();
    QApplication::restoreOverrideCursor();
}

void frmOptions::cmdOK_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // With nothing changed since loading or the last Apply, OK closes without touching the
    // settings or saving them.
    if (cmdApply->isEnabled())
        ApplyOptions();
    QApplication::restoreOverrideCursor();
    // The filter is taken off the application object before closing, so eventFilter is no longer
    // handed events from the rest of the program.
    qApp->removeEventFilter(this);
    accept();
}

void frmOptions::cmdCancel_Click()
{
    qApp->removeEventFilter(this);
    // Names the base class on purpose: a plain reject() would reach the override below, which
    // calls this method again without end.
    QDialog::reject();
}

void frmOptions::reject()
{
    // Escape and the window's close button arrive here through QDialog. Passing them on to Cancel
    // makes sure the event filter is removed on those ways out too.
    cmdCancel_Click();
}

} // namespace qorrin
