/*
 * Runs a five-page settings dialog over the program's global settings. The constructor builds the
 * widgets by hand, then reads the settings file again and fills each page while m_Loading holds
 * back the handlers' side effects. Option and colour edits stay in the widgets and m_Colors until
 * Apply or OK, while a font change reaches the globals at once. Apply and OK run the same
 * sequence: check the typed values, switch the command file source, copy the rest into the
 * globals, refresh the main window and save. Cancel leaves without any of these steps.
 */
#include "drusk/frmOptions.h"

#include "common/cCommonDialog.h"
#include "common/ctlIcons.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mOptionsDialog.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "drusk/frmMain.h"
#include "drusk/mAssociation.h"
#include "drusk/mProgramSettings.h"
#include "platform/icons/iconfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "platform/ui/treeview.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace drusk {

namespace {

constexpr int kCommandFileFilter = 3;
constexpr int kLanguageFilter = 5;
constexpr int kPictureFilter = 8;
// One-based, as the tab strip counts; the widgets of this page sit in picOptions[3].
constexpr int kOperationTab = 4;
// Limit in pixels for either side of an item picture: 48 by 48 is accepted, 49 by 16 is refused.
constexpr int kLargestPicture = 48;

// The folder of the item picture chosen last, for the rest of the run.
QString LastIconFolder;

// Packs a colour with red in the lowest byte and blue in the third. Rgb(0, 128, 0) gives 256 * 128
// = 32768, and the largest value, 16777215, still fits a qint32.
constexpr qint32 Rgb(int red, int green, int blue)
{
    return red + 256 * green + 65536 * blue;
}

// The nine item icons of the tree, in the order the main window draws them.
struct ItemIcon {
    // The digit in each key is the item's one-based number, so entry n - 1 must hold "an".
    // FillIconsTree goes from number to key through the array index, and cmdChangeTvwIcon_Click
    // goes from key to number by dropping the first letter.
    int textId;
    const char* key;
};
constexpr ItemIcon kItemIcons[9] = {{3030, "a1"}, {3031, "a2"}, {3032, "a3"}, {3402, "a4"}, {3403, "a5"},
                                    {3035, "a6"}, {3036, "a7"}, {3037, "a8"}, {3038, "a9"}};

// Swatch n holds this setting.
int* SwatchSetting(int Index)
{
    // This order is shared by m_Colors, the swatch column of the table in BuildControls and the
    // default colours in cmdRestoreDefault_Click, so a change here has to be made there too. Index
    // is not checked and must be 0 to 7.
    int* const settings[8] = {&ForegroundColor,      &BackgroundColor,      &CommentForeColor,
                              &CheckedCommandColor,  &CurrentMenuBackcolor, &CurrentMenuForecolor,
                              &SeparatorLineForecolor, &InactiveCommandColor};
    return settings[Index];
}

// The number a text begins with, as the indentation box reads it: blanks
// first, then a number with an optional fraction; anything else reads as 0.
double LeadingNumber(const QString& text)
{
    // Text after the number is ignored: " 4 spaces" gives 4, "2.5x" gives 2.5 and "-3" gives -3.
    // Exponents are not read, so "1e1" gives 1. Being static, the pattern is compiled once.
    static const QRegularExpression number(QStringLiteral("^\\s*([+-]?(?:\\d+(?:\\.\\d*)?|\\.\\d+))"));
    const QRegularExpressionMatch m = number.match(text);
    return m.hasMatch() ? m.captured(1).toDouble() : 0.0;
}

// Replaces just the background colour, working on a copy of the box's palette so that its other
// colours stay. The path boxes use it to look greyed while their radio button is off.
void Tint(QLineEdit* box, int systemColor)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, platform::ui::colorFromValue(platform::ui::systemColorValue(systemColor)));
    box->setPalette(palette);
}

// The view state the main window keeps in memory while the dialog reads the
// settings file again.
struct ViewState {
    // The initialisers copy the globals at the moment the object is made, so it has to be
    // constructed before the settings are read again.
    int toolbar = ToolbarVisible, statusBar = StatusBarVisible, commandList = CmmandListVisible,
        categoryList = CategoryListVisible, vertical = VerticalPanels, swap = SwapPanel, sorted = SortedList,
        column = SortedColumn, order = SortOrder;
    void restore() const
    {
        ToolbarVisible = toolbar;
        StatusBarVisible = statusBar;
        CmmandListVisible = commandList;
        CategoryListVisible = categoryList;
        VerticalPanels = vertical;
        SwapPanel = swap;
        SortedList = sorted;
        SortedColumn = column;
        SortOrder = order;
    }
};

} // namespace

// Form_Load comes last because it fills the controls that BuildControls makes. Until then the
// widget pointers are null.
frmOptions::frmOptions(frmMain* owner) : QDialog(owner), m_Owner(owner)
{
    SetUpOptionsDialog(this);
    BuildControls();
    // The common option routines find the dialog through the program.
    RegisterOptionsDialog(this, owner->OptionsWindow);
    Form_Load();
}

frmOptions::~frmOptions()
{
    UnregisterOptionsDialog(this, m_Owner->OptionsWindow);
}

// Creates and places every widget in code, then connects the signals. No setting is read here; the
// values come in Form_Load.
void frmOptions::BuildControls()
{
    // 6090 by 5475 twips, widened where this platform's font needs the room
    // for the five tabs side by side.
    setFixedSize(std::max(platform::ui::twipsToPixelsX(6090), 470), std::max(platform::ui::twipsToPixelsY(5475), 390));
    // At the smallest size, 470 by 390, pages are 438 wide and 290 high. The 100 pixels taken off
    // the height leave room for the tabs above and the button row below.
    const int w = width();
    const int pageWidth = w - 32;
    const int pageHeight = height() - 100;
    // The frames below take their parents from picOptions, which starts out as null pointers, so
    // the tabs and pages have to be built first.
    tbsOptions = BuildOptionsTabs(this, picOptions, pageHeight);
    const auto check = [pageWidth](QWidget* parent, const char* name, int id, int top) {
        return OptionsCheck(parent, name, id, top, pageWidth - 24);
    };
    // Makes a path box with its browse button and returns both for std::tie. The box ends at
    // pageWidth - 60 and the button starts at pageWidth - 54, which leaves a gap of 6 pixels.
    const auto path = [pageWidth](QWidget* parent, const char* text, const char* button, int top) {
        QLineEdit* box = OptionsControl<QLineEdit>(parent, text);
        box->setGeometry(110, top, pageWidth - 170, 24);
        QPushButton* browse = OptionsControl<QPushButton>(parent, button);
        browse->setText(QStringLiteral(">>"));
        browse->setGeometry(pageWidth - 54, top, 36, 24);
        return std::make_pair(box, browse);
    };

    // Layout.
    QGroupBox* effects = OptionsFrame(picOptions[0], "fraVisualEffects", 1021, QRect(0, 0, pageWidth, 200));
    chkShowTreeicons = check(effects, "chkShowTreeicons", 1022, 20);
    chkShowTreeLines = check(effects, "chkShowTreeLines", 1023, 44);
    chkShowgridlines = check(effects, "chkShowgridlines", 1024, 68);
    chkFixedBorders = check(effects, "chkFixedBorders", 1025, 92);
    chkFlatUserInterface = check(effects, "chkFlatUserInterface", 1026, 116);
    chkShowSaveMode = check(effects, "chkShowSaveMode", 1027, 140);
    chkShowInternalCommandIcon = check(effects, "chkShowInternalCommandIcon", 1031, 164);
    QLabel* separatorLabel = OptionsControl<QLabel>(picOptions[0], "lblSeparatorCaption", 1034);
    separatorLabel->setGeometry(0, 212, 120, 22);
    txtSeparatorCaption = OptionsControl<QLineEdit>(picOptions[0], "txtSeparatorCaption");
    txtSeparatorCaption->setGeometry(124, 210, pageWidth - 124, 24);
    separatorLabel->setBuddy(txtSeparatorCaption);

    // Icons.
    QGroupBox* icons = OptionsFrame(picOptions[1], "fraIconsStyle", 1041, QRect(0, 0, pageWidth, pageHeight - 8));
    chkUseDefaultIcons = check(icons, "chkUseDefaultIcons", 1042, 20);
    QLabel* sizeLabel = OptionsControl<QLabel>(icons, "lblIconsSize", 1043);
    sizeLabel->setGeometry(12, 50, 60, 22);
    cboIconsSize = OptionsControl<QComboBox>(icons, "cboIconsSize");
    cboIconsSize->setGeometry(76, 48, 70, 24);
    sizeLabel->setBuddy(cboIconsSize);
    cmdChangeTvwIcon = OptionsControl<QPushButton>(icons, "cmdChangeTvwIcon", 1044);
    cmdChangeTvwIcon->setGeometry(pageWidth - 112, 80, 100, 26);
    TreeView1 = OptionsControl<platform::ui::TreeView>(icons, "TreeView1");
    TreeView1->setGeometry(12, 80, pageWidth - 134, pageHeight - 100);
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    ImageList1 = new platform::ui::ImageList(this, 16);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    // Stays hidden; it is handed the picture picked last and takes no part in the layout.
    Picture1 = OptionsControl<QLabel>(icons, "Picture1");
    Picture1->hide();

    // Color and Font.
    const struct {
        // The swatch column is the index into SwatchSetting and m_Colors, and row is the line
        // inside the frame. The two differ: swatch 5 is drawn in the first row of its frame and
        // swatch 4 below it.
        int frameText, labelText, swatch, row;
    } swatches[8] = {{1051, 1052, 0, 0}, {1051, 1053, 1, 1}, {1054, 1052, 5, 0}, {1054, 1053, 4, 1},
                     {1055, 1056, 2, 0}, {1055, 1057, 6, 1}, {1055, 3402, 3, 2}, {1055, 3403, 7, 3}};
    QGroupBox* text = OptionsFrame(picOptions[2], "fraText", 1051, QRect(0, 0, pageWidth / 2 - 4, 76));
    QGroupBox* current = OptionsFrame(picOptions[2], "fraCurrentMenu", 1054, QRect(pageWidth / 2 + 4, 0, pageWidth / 2 - 4, 76));
    QGroupBox* others = OptionsFrame(picOptions[2], "fraOtherItems", 1055, QRect(0, 82, pageWidth, 128));
    for (const auto& s : swatches) {
        // Frame 1055 needs no test of its own, as it is what remains after 1051 and 1054.
        QGroupBox* parent = s.frameText == 1051 ? text : s.frameText == 1054 ? current : others;
        OptionsControl<QLabel>(parent, "lblColor", s.labelText)->setGeometry(12, 20 + s.row * 26, 150, 22);
        lblColorChange[size_t(s.swatch)] = OptionsSwatch(parent, s.swatch, QRect(parent->width() - 72, 20 + s.row * 26, 56, 22));
    }
    QGroupBox* font = OptionsFrame(picOptions[2], "fraFont", 1065, QRect(0, 216, pageWidth, 64));
    lblFontPreview = OptionsControl<QLabel>(font, "lblFontPreview");
    lblFontPreview->setGeometry(12, 18, pageWidth - 140, 40);
    lblFontPreview->setAlignment(Qt::AlignCenter);
    cmdChangeFont = OptionsControl<QPushButton>(font, "cmdChangeFont", 1044);
    cmdChangeFont->setGeometry(pageWidth - 112, 24, 100, 26);

    // Operation.
    QGroupBox* source = OptionsFrame(picOptions[3], "fraReadCommands", 1071, QRect(0, 0, pageWidth, 76));
    // Both buttons get the same parent, which is what makes Qt treat them as exclusive; moving one
    // to another frame would allow both to be on.
    optReadDefaultTCinc[0] = OptionsControl<QRadioButton>(source, "optReadDefaultTCinc", 1072);
    optReadDefaultTCinc[0]->setGeometry(12, 20, pageWidth - 24, 22);
    optReadDefaultTCinc[1] = OptionsControl<QRadioButton>(source, "optReadDefaultTCinc", 1073);
    optReadDefaultTCinc[1]->setGeometry(12, 46, 96, 22);
    for (int i = 0; i < 2; ++i)
        optReadDefaultTCinc[size_t(i)]->setProperty("index", i);
    std::tie(txtTCincPath, cmdReadTcCommand) = path(source, "txtTCincPath", "cmdReadTcCommand", 46);
    QGroupBox* misc = OptionsFrame(picOptions[3], "fraMisc", 1074, QRect(0, 82, pageWidth, 160));
    chkLoadLastFile = check(misc, "chkLoadLastFile", 1075, 20);
    chkAssociateFiles = check(misc, "chkAssociateFiles", 1076, 44);
    chkCommentsInGroup = check(misc, "chkCommentsInGroup", 1077, 68);
    chkAlwaysRestartTC = check(misc, "chkAlwaysRestartTC", 1121, 92);
    QLabel* indentLabel = OptionsControl<QLabel>(misc, "lblIndentSpaces", 1078);
    indentLabel->setGeometry(12, 116, pageWidth - 90, 36);
    indentLabel->setWordWrap(true);
    txtIndentSpaces = OptionsControl<QLineEdit>(misc, "txtIndentSpaces");
    txtIndentSpaces->setGeometry(pageWidth - 70, 120, 50, 24);
    indentLabel->setBuddy(txtIndentSpaces);

    // Language.
    QGroupBox* language = OptionsFrame(picOptions[4], "fraChangeLanguage", 1089, QRect(0, 0, pageWidth, 80));
    optUseDefaultLanguage = OptionsControl<QRadioButton>(language, "optUseDefaultLanguage", 1090);
    optUseDefaultLanguage->setGeometry(12, 20, pageWidth - 24, 22);
    optUseOtherLanguage = OptionsControl<QRadioButton>(language, "optUseOtherLanguage", 1091);
    optUseOtherLanguage->setGeometry(12, 46, 96, 22);
    std::tie(txtLanguageFilePath, cmdBrowseForLangFile) = path(language, "txtLanguageFilePath", "cmdBrowseForLangFile", 46);

    // Buttons: Page Default at the strip's left edge, level with OK.
    const int top = height() - 44;
    cmdRestoreDefault = OptionsControl<QPushButton>(this, "cmdRestoreDefault", 1007);
    cmdOK = OptionsControl<QPushButton>(this, "cmdOK", 1008);
    cmdOK->setDefault(true);
    cmdCancel = OptionsControl<QPushButton>(this, "cmdCancel", 1009);
    cmdApply = OptionsControl<QPushButton>(this, "cmdApply", 1010);
    // Placed from the right edge inwards, each from its neighbour, so Apply must come first. With
    // a width of 470 they start at 378, 288 and 198.
    cmdApply->setGeometry(w - 8 - 84, top, 84, 28);
    cmdCancel->setGeometry(cmdApply->x() - 90, top, 84, 28);
    cmdOK->setGeometry(cmdCancel->x() - 90, top, 84, 28);

    // Unlike the clicked, textEdited and activated signals used below, currentChanged also fires
    // when code changes the tab. That is why tbsOptions_Click tests m_Loading.
    connect(tbsOptions, &QTabBar::currentChanged, this, [this] { tbsOptions_Click(); });
    // The clicked signal comes from the user and not from setChecked, so filling a page does not
    // enable Apply. Code that changes a box and needs the follow-up has to call the handler
    // itself.
    for (QCheckBox* box : {chkShowTreeicons, chkShowTreeLines, chkShowgridlines, chkFixedBorders, chkFlatUserInterface,
                           chkShowSaveMode, chkShowInternalCommandIcon, chkLoadLastFile, chkAssociateFiles,
                           chkCommentsInGroup, chkAlwaysRestartTC})
        connect(box, &QCheckBox::clicked, this, &frmOptions::EnableApply);
    connect(chkUseDefaultIcons, &QCheckBox::clicked, this, &frmOptions::chkUseDefaultIcons_Click);
    // The same holds for textEdited: setText does not raise it, so the browse handlers call
    // EnableApply themselves.
    for (QLineEdit* box : {txtSeparatorCaption, txtTCincPath, txtIndentSpaces, txtLanguageFilePath})
        connect(box, &QLineEdit::textEdited, this, &frmOptions::EnableApply);
    connect(cboIconsSize, &QComboBox::activated, this, &frmOptions::cboIconsSize_Click);
    connect(cmdChangeTvwIcon, &QPushButton::clicked, this, &frmOptions::cmdChangeTvwIcon_Click);
    connect(TreeView1, &platform::ui::TreeView::dblClick, this, &frmOptions::TreeView1_DblClick);
    connect(cmdChangeFont, &QPushButton::clicked, this, &frmOptions::cmdChangeFont_Click);
    // The index is captured by value, since the loop variable is gone by the time a button is
    // clicked.
    for (int i = 0; i < 2; ++i)
        connect(optReadDefaultTCinc[size_t(i)], &QRadioButton::clicked, this, [this, i] { optReadDefaultTCinc_Click(i); });
    connect(cmdReadTcCommand, &QPushButton::clicked, this, &frmOptions::cmdReadTcCommand_Click);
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
    // While this is set, EnableApply does nothing, a tab change shows no page and the path box
    // does not take the focus. It has to be cleared before ShowSelectedOptionsPage below.
    m_Loading = true;
    // This button gets its geometry here and not in BuildControls, lined up with the tab strip and
    // the OK button, which are both in place by now.
    cmdRestoreDefault->setGeometry(tbsOptions->x(), cmdOK->y(), 120, cmdOK->height());
    CenterForm(this);
    // What the file holds, not what an earlier cancelled visit left in memory;
    // the main window's view state stays as it is.
    const ViewState view;
    // Overwrites the globals, the view state among them, so the snapshot above and the restore
    // below must stay on either side of it.
    ReadProgramSettings();
    view.restore();
    ApplyLanguageToForm(this);
    SetLayoutTabSettings();
    // Remembers what the main window's icons were loaded with, so that ApplyOptions reloads them
    // only after a real change.
    m_AppliedIcons = std::make_pair(IconsSize, UseDefaultIcons);
    chkUseDefaultIcons->setChecked(UseDefaultIcons != 0);
    cmdChangeTvwIcon->setEnabled(UseDefaultIcons == 0);
    cboIconsSize->clear();
    cboIconsSize->addItems({QStringLiteral("16"), QStringLiteral("32")});
    // Maps the stored number to the list: 16 or less selects "16", anything larger selects "32".
    // This and the default-icons box must be set before FillIconsTree, which reads both.
    cboIconsSize->setCurrentIndex(IconsSize > 16 ? 1 : 0);
    FillIconsTree();
    SetColorTabSettings();
    SetOperationTabSettings();
    SetLanguageTabSettings();
    // SelectedOptionsPage counts from 0 and the tabs from 1. A stored value outside 0 to 4 falls
    // back to the first page.
    const int page = SelectedOptionsPage >= 0 && SelectedOptionsPage < 5 ? SelectedOptionsPage : 0;
    tbsOptions->setSelectedIndex(page + 1);
    m_Loading = false;
    // The tab change above was ignored because m_Loading was still set, so the page is shown
    // explicitly.
    ShowSelectedOptionsPage();
    // Done last, so that the dialog opens with nothing pending whatever the filling did.
    // cmdOK_Click takes the state of this button as its sign that there is something to apply.
    cmdApply->setEnabled(false);
}

void frmOptions::SetLayoutTabSettings()
{
    // Just the value 1 counts as on. Any other stored number shows as unchecked and is written as
    // 0 at the next Apply.
    chkShowTreeicons->setChecked(MenuTreeShowIcons == 1);
    chkShowTreeLines->setChecked(MenuTreeShowLines == 1);
    chkShowgridlines->setChecked(CommandListShowLines == 1);
    chkFixedBorders->setChecked(FixedBorders == 1);
    chkFlatUserInterface->setChecked(FlatUserInterface == 1);
    chkShowSaveMode->setChecked(ShowSaveMode == 1);
    chkShowInternalCommandIcon->setChecked(ShowInternalCommandIcon == 1);
    txtSeparatorCaption->setText(SeparatorCaption);
}

void frmOptions::SetColorTabSettings()
{
    // SetSwatch also copies each value into m_Colors, and later edits change that copy, so the
    // globals keep their colours until ApplyOptions.
    for (int i = 0; i < 8; ++i)
        SetSwatch(i, *SwatchSetting(i));
    ShowFontPreview();
}

void frmOptions::SetOperationTabSettings()
{
    const int chosen = ReadOtherTCincFile == 1 ? 1 : 0;
    optReadDefaultTCinc[size_t(chosen)]->setChecked(true);
    // setChecked raises no clicked signal, so the handler is called directly to enable or grey the
    // path box. When this method runs outside Form_Load, that call also enables Apply.
    optReadDefaultTCinc_Click(chosen);
    chkLoadLastFile->setChecked(LoadLastFile == 1);
    chkAssociateFiles->setChecked(AssociateFiles == 1);
    chkCommentsInGroup->setChecked(CommentsInGroup == 1);
    chkAlwaysRestartTC->setChecked(AlwaysRestartTC == 1);
    txtIndentSpaces->setText(QString::number(IndentSpaces).trimmed());
    // Shows the expanded path. PendingCommandFileSource expands both sides before comparing, so an
    // untouched box still counts as the stored file.
    txtTCincPath->setText(IsDataNotFound(OtherTCincFilePath) ? QString() : ExpandPath(OtherTCincFilePath));
}

void frmOptions::SetLanguageTabSettings()
{
    const bool builtIn = UseDefaultLanguage != 0;
    optUseDefaultLanguage->setChecked(builtIn);
    optUseOtherLanguage->setChecked(!builtIn);
    txtLanguageFilePath->setText(IsDataNotFound(LanguageFileSetting) ? QString() : LanguageFile);
    // Called by hand because setChecked raises no clicked signal; it reads the radio buttons, so
    // they must be set first.
    optLanguage_Click();
}

// Rebuilds the image list and the nine tree nodes from the size and default-icons controls, not
// from the stored settings, so the tree previews choices that are not applied yet. The selection
// goes back to the first item.
void frmOptions::FillIconsTree()
{
    TreeView1->clear();
    // The tree lets go of the list before the list is emptied and refilled, and gets it back once
    // the pictures are complete.
    TreeView1->setImageList(nullptr);
    const int size = cboIconsSize->currentText().toInt() > 16 ? 32 : 16;
    ImageList1->clear();
    ImageList1->setImageSize(size, size);
    ctlIcons& strip = *m_Owner->ctlIcons1;
    // Fills the list with the strip's own pictures for this size. Pictures chosen in this opening
    // are laid over them in the loop below, so the order matters.
    strip.GetIcons(ImageList1, size, chkUseDefaultIcons->isChecked());
    // The strip has read its stored paths again: give back this opening's choices.
    for (auto it = m_ChosenIcons.cbegin(); it != m_ChosenIcons.cend(); ++it) {
        (void)strip.SetIconPath(it.key(), it.value());
        // With default icons on, the chosen paths are still handed back to the strip, but the
        // preview keeps the default pictures.
        if (chkUseDefaultIcons->isChecked())
            continue;
        // A file that no longer gives a picture leaves the strip's image for that item in place.
        if (const std::optional<QImage> picture = LoadItemPicture(it.value())) {
            const QString key = QString::fromLatin1(kItemIcons[it.key() - 1].key);
            // The position is read before the removal so that the new picture can take the same
            // place. With nine images, replacing the last gives at = 9 and a count of 8
            // afterwards, and 9 <= 8 + 1 still allows it. A key that was not in the list gives 0.
            const int at = ImageList1->indexOf(key);
            ImageList1->remove(key);
            ImageList1->add(key, QPixmap::fromImage(*picture), at > 0 && at <= ImageList1->count() + 1 ? at : 0);
        }
    }
    TreeView1->setImageList(ImageList1);
    for (const ItemIcon& icon : kItemIcons) {
        const QString key = QString::fromLatin1(icon.key);
        // An item whose picture is not in the list gets a node without an image instead of a
        // reference to a missing key.
        TreeView1->add({}, platform::ui::Relation::Last, key, GetResourceString(icon.textId),
                       ImageList1->indexOf(key) > 0 ? platform::ui::ImageRef(key) : platform::ui::ImageRef());
    }
    if (const platform::ui::Node first = TreeView1->node(1))
        TreeView1->setSelectedItem(first);
}

void frmOptions::SetSwatch(int Index, qint32 value)
{
    // m_Colors holds the pending value that the colour dialog starts from and ApplyOptions stores;
    // the label's palette just displays it. Both are set here so that they cannot drift apart.
    m_Colors[size_t(Index)] = value;
    QPalette palette = lblColorChange[size_t(Index)]->palette();
    palette.setColor(QPalette::Window, platform::ui::colorFromValue(value));
    lblColorChange[size_t(Index)]->setPalette(palette);
}

void frmOptions::ShowFontPreview()
{
    // The font comes from the program's font settings, so callers change those first and then call
    // this.
    ApplyFontToControl(lblFontPreview, true, 0);
    lblFontPreview->setText(QStringLiteral("AaBbYyZz"));
}

void frmOptions::EnableApply()
{
    if (!m_Loading)
        cmdApply->setEnabled(true);
}

int frmOptions::PendingCommandFileSource() const
{
    // The path box is ignored while the default file is selected, whatever text it still holds.
    if (optReadDefaultTCinc[0]->isChecked())
        return 0;
    // Case and unexpanded parts of the path do not count as a difference. The result is 1 for the
    // stored path even if the stored flag is still 0, which lets ApplyCommandFileSource notice the
    // switch.
    return ExpandPath(txtTCincPath->text()).compare(ExpandPath(OtherTCincFilePath), Qt::CaseInsensitive) != 0 ? 2 : 1;
}

// ---- Events ---------------------------------------------------------------------------

bool frmOptions::eventFilter(QObject* watched, QEvent* event)
{
    // The filter is removed from the whole application on closing, so it sees events of other
    // windows too; those are passed on untouched.
    if (!IsOptionsDialogEvent(this, watched))
        return false;
    // The one case that swallows the event. The focus and mouse cases below return false, so the
    // widgets still handle those events themselves.
    if (OptionsTabKey(tbsOptions, event))
        return true;
    switch (event->type()) {
    case QEvent::FocusIn:
        SelectTextOnFocus(watched, event);
        return false;
    case QEvent::MouseButtonRelease:
        // A negative result means that the click hit no swatch.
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

void frmOptions::chkUseDefaultIcons_Click()
{
    cmdChangeTvwIcon->setEnabled(!chkUseDefaultIcons->isChecked());
    // Switching the flag changes all the pictures, so the preview is rebuilt at once; the setting
    // itself waits for Apply.
    FillIconsTree();
    EnableApply();
}

void frmOptions::cboIconsSize_Click()
{
    FillIconsTree();
    EnableApply();
}

void frmOptions::TreeView1_DblClick()
{
    // Turning default icons on disables the button but not the tree, so a double click has to make
    // the same test.
    if (!chkUseDefaultIcons->isChecked())
        cmdChangeTvwIcon_Click();
}

std::optional<QImage> frmOptions::LoadItemPicture(const QString& file) const
{
    // An icon file at the size the list shows (its nearest image when it
    // has none of that size); any other picture as it is.
    const int size = cboIconsSize->currentText().toInt() > 16 ? 32 : 16;
    platform::IconFile icons;
    // Just an icon file is handled in this branch. If it holds no readable image the result is
    // none, without a second try as an ordinary picture.
    if (icons.open(file) && icons.kind() == platform::IconFileKind::Ico) {
        const platform::Result<QList<platform::IconImage>> images = icons.images(0);
        if (!images || images->isEmpty())
            return std::nullopt;
        const platform::IconImage* best = nullptr;
        // The width nearest to the wanted size wins, and among equal widths the greater bit depth.
        // For size 16, images of 32, 16 at 4 bits and 16 at 8 bits end with the last one. Two
        // different widths equally far away, such as 24 and 40 for size 32, leave the earlier one
        // chosen.
        for (const platform::IconImage& image : *images)
            if (!best || std::abs(image.image.width() - size) < std::abs(best->image.width() - size) ||
                (image.image.width() == best->image.width() && image.bitCount > best->bitCount))
                best = &image;
        return best->image;
    }
    QImage picture;
    if (!platform::loadPicture(file, &picture) || picture.isNull())
        return std::nullopt;
    return picture;
}

void frmOptions::cmdChangeTvwIcon_Click()
{
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, LastIconFolder, QString(), kPictureFilter, QString(), true);
    // A cancelled dialog changes nothing, not even the remembered folder.
    if (!dialog.Success)
        return;
    const QString file = dialog.FileName;
    LastIconFolder = GetFolderFromPath(file);
    EnableApply();
    // An empty pair differs from any real one, so the next ApplyOptions reloads the main window's
    // icons even if size and flag are unchanged.
    m_AppliedIcons.reset();
    const std::optional<QImage> picture = LoadItemPicture(file);
    if (!picture) {
        platform::ui::msgBox(GetResourceString(3040), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
    } else if (picture->width() > kLargestPicture || picture->height() > kLargestPicture) {
        // An icon file gives its nearest image, so one that holds nothing smaller than 64 pixels
        // ends up here.
        platform::ui::msgBox(GetResourceString(3039), platform::ui::Buttons::OK, platform::ui::MessageIcon::Information);
    } else if (const platform::ui::Node node = TreeView1->selectedItem()) {
        Picture1->setPixmap(QPixmap::fromImage(*picture));
        const QString key = node->key();
        // "a4" gives 4, the one-based number that the icon strip and m_ChosenIcons use.
        const int number = key.mid(1).toInt();
        const int at = ImageList1->indexOf(key);
        // As in FillIconsTree, the tree is detached while the list changes and the new picture
        // takes the old one's position.
        TreeView1->setImageList(nullptr);
        ImageList1->remove(key);
        ImageList1->add(key, QPixmap::fromImage(*picture), at > 0 && at <= ImageList1->count() + 1 ? at : 0);
        TreeView1->setImageList(ImageList1);
        // Needed for a node that was added without an image because its key was missing from the
        // list then.
        node->setImage(key);
        // A second choice for the same item replaces the first. The map keeps the path across
        // reloads of the strip, while the call below gives it to the strip right away.
        m_ChosenIcons.insert(number, file);
        (void)m_Owner->ctlIcons1->SetIconPath(number, file);
    }
    TreeView1->setFocus();
}

void frmOptions::lblColorChange_Click(int Index)
{
    cCommonDialog& dialog = ProgramCommonDialog();
    const QString systemName = Index == 0 ? QStringLiteral("WindowText") : Index == 1 ? QStringLiteral("Window") : QString();
    // Starts from the pending colour, so reopening the dialog shows the last pick even before
    // Apply. System colour names are passed just for swatches 0 and 1.
    dialog.ShowColorDialog(this, m_Colors[size_t(Index)], systemName);
    if (!dialog.Success)
        return;
    SetSwatch(Index, dialog.Color.toInt());
    EnableApply();
}

void frmOptions::cmdChangeFont_Click()
{
    ShowOptionsFontDialog();
    // The preview is redrawn whether or not a font was picked.
    ShowFontPreview();
}

void frmOptions::optReadDefaultTCinc_Click(int Index)
{
    const bool other = Index == 1;
    txtTCincPath->setEnabled(other);
    cmdReadTcCommand->setEnabled(other);
    Tint(txtTCincPath, other ? platform::ui::Window : platform::ui::ButtonFace);
    // Puts the cursor in the path box when the user selects the other file, but not while the
    // pages are being filled.
    if (other && !m_Loading)
        txtTCincPath->setFocus();
    EnableApply();
}

void frmOptions::cmdReadTcCommand_Click()
{
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, GetCommanderPath(), QString(), kCommandFileFilter, QString(), true);
    if (!dialog.Success)
        return;
    EnableApply();
    txtTCincPath->setText(dialog.FileName);
}

void frmOptions::optLanguage_Click()
{
    // Both radio buttons share this handler, so it reads the state instead of being told which one
    // was clicked.
    const bool other = optUseOtherLanguage->isChecked();
    txtLanguageFilePath->setEnabled(other);
    cmdBrowseForLangFile->setEnabled(other);
    Tint(txtLanguageFilePath, other ? platform::ui::Window : platform::ui::ButtonFace);
    EnableApply();
}

void frmOptions::cmdBrowseForLangFile_Click()
{
    cCommonDialog& dialog = ProgramCommonDialog();
    // The folder name is joined without a separator, so ProgramFolder has to end with one.
    dialog.ShowOpenDialog(this, ProgramFolder + QStringLiteral("Languages\\"), QString(), kLanguageFilter, QString(), true);
    if (!dialog.Success)
        return;
    txtLanguageFilePath->setText(dialog.FileName);
    EnableApply();
}

// Resets the page on view and leaves the other four alone. Apart from the font, the defaults go
// into the controls and still need Apply or OK.
void frmOptions::cmdRestoreDefault_Click()
{
    cmdApply->setEnabled(true);
    cmdOK->setFocus();
    // Tab numbers here start at 1, so case 4 matches kOperationTab.
    switch (tbsOptions->selectedIndex()) {
    case 1:
        chkShowTreeicons->setChecked(true);
        chkShowTreeLines->setChecked(true);
        chkShowgridlines->setChecked(false);
        chkFixedBorders->setChecked(true);
        chkFlatUserInterface->setChecked(false);
        chkShowSaveMode->setChecked(true);
        txtSeparatorCaption->setText(QString(32, QLatin1Char('-')));
        break;
    case 2:
        chkUseDefaultIcons->setChecked(true);
        // Setting the index in code does not raise activated, so the tree is refilled by hand
        // below, once size and flag both have their new values.
        cboIconsSize->setCurrentIndex(0);
        cmdChangeTvwIcon->setEnabled(false);
        FillIconsTree();
        break;
    case 3: {
        // Listed in the order of SwatchSetting: entry 4 is the background of the current menu and
        // entry 5 its foreground, so they get Rgb(0, 0, 160) = 10485760 and Rgb(0, 255, 255) =
        // 16776960.
        const qint32 colors[8] = {platform::ui::systemColorValue(platform::ui::WindowText),
                                  platform::ui::systemColorValue(platform::ui::Window),
                                  Rgb(0, 128, 0),
                                  Rgb(0, 0, 160),
                                  Rgb(0, 0, 160),
                                  Rgb(0, 255, 255),
                                  Rgb(255, 0, 0),
                                  Rgb(192, 192, 192)};
        for (int i = 0; i < 8; ++i)
            SetSwatch(i, colors[i]);
        // The font is the program's at once, as a font chosen through Change... is.
        FontName = QStringLiteral("MS Sans Serif");
        FontSize = 10;
        FontStyle = 0;
        FontScript = 1;
        ShowFontPreview();
        break;
    }
    case 4:
        optReadDefaultTCinc[0]->setChecked(true);
        // Greys the path box, which setChecked alone would not do. The path text stays, so going
        // back to the other file needs no retyping.
        optReadDefaultTCinc_Click(0);
        chkLoadLastFile->setChecked(false);
        chkAssociateFiles->setChecked(true);
        chkCommentsInGroup->setChecked(true);
        chkAlwaysRestartTC->setChecked(false);
        txtIndentSpaces->setText(QStringLiteral("4"));
        break;
    case 5:
        optUseDefaultLanguage->setChecked(true);
        optLanguage_Click();
        break;
    default:
        break;
    }
}

// ---- Checks, Apply, OK, Cancel ------------------------------------------------------

void frmOptions::SelectOperationTab()
{
    tbsOptions->setSelectedIndex(kOperationTab);
    // Qt sends no change signal when the tab is already current, so the page is shown explicitly.
    ShowSelectedOptionsPage();
}

bool frmOptions::CheckIndentSpaces()
{
    const double spaces = LeadingNumber(txtIndentSpaces->text());
    // The range is tested before rounding: 0.6 and 32.4 are refused although they would round to 1
    // and 32. Empty or non-numeric text reads as 0 and is refused as well.
    if (spaces >= 1 && spaces <= 32)
        return true;
    // Brings the page with the box into view before the message, since the user may be on another
    // page.
    SelectOperationTab();
    platform::ui::msgBox(GetResourceString(3041), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
    // Puts back the value in force, so the refused text does not stay in the box.
    txtIndentSpaces->setText(QString::number(IndentSpaces));
    txtIndentSpaces->setFocus();
    return false;
}

bool frmOptions::CheckCommandFilePath()
{
    if (optReadDefaultTCinc[0]->isChecked())
        return true;
    const QString typed = txtTCincPath->text();
    // The path is expanded for the test just as it is when stored. An empty text is caught first
    // and gets its own message below.
    if (!typed.isEmpty() && FileExists(ExpandPath(typed)))
        return true;
    SelectOperationTab();
    if (typed.isEmpty())
        platform::ui::msgBox(GetResourceString(3042) + QStringLiteral("\r\n"), platform::ui::Buttons::OK,
                             platform::ui::MessageIcon::Critical);
    else
        platform::ui::msgBox(GetResourceString(3021) + QLatin1Char(' ') + typed + QStringLiteral("\r\n\r\n") +
                                 GetResourceString(3022),
                             platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
    QApplication::restoreOverrideCursor();
    return false;
}

void frmOptions::ApplyCommandFileSource()
{
    const int pending = PendingCommandFileSource();
    // Skips the costly catalogue reload when nothing changed. A result of 2 differs from both flag
    // values set here, so a new path is taken even if the other file was in use already.
    if (pending == ReadOtherTCincFile)
        return;
    if (pending == 0) {
        // OtherTCincFilePath is kept, so the path is still offered when the user comes back to it.
        ReadOtherTCincFile = 0;
    } else {
        ReadOtherTCincFile = 1;
        OtherTCincFilePath = ExpandPath(txtTCincPath->text());
    }
    // Reloads after the flag and path are set, so that the main window works from the new source.
    m_Owner->ReloadCatalogue();
}

// Expects the typed values to be checked already. It copies the controls into the globals,
// refreshes the main window as it goes and saves at the end, so the globals must be set before
// each refresh that depends on them.
void frmOptions::ApplyOptions()
{
    const auto on = [](const QCheckBox* box) { return box->isChecked() ? 1 : 0; };
    LoadLastFile = on(chkLoadLastFile);
    AssociateFiles = on(chkAssociateFiles);
    // Rounds to the nearest whole number, with halves going to the even neighbour in the default
    // rounding mode: 2.5 is stored as 2 and 3.5 as 4. The range check keeps the result within 1 to
    // 32.
    IndentSpaces = static_cast<int>(std::nearbyint(LeadingNumber(txtIndentSpaces->text())));
    AlwaysRestartTC = on(chkAlwaysRestartTC);
    // A failure is reported, but the remaining options are still applied.
    if (const platform::Result<> registered = RegisterMnuAssociation(true); !registered)
        platform::ui::msgBox(registered.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
    MenuTreeShowIcons = on(chkShowTreeicons);
    MenuTreeShowLines = on(chkShowTreeLines);
    CommandListShowLines = on(chkShowgridlines);
    FixedBorders = on(chkFixedBorders);
    FlatUserInterface = on(chkFlatUserInterface);
    CommentsInGroup = on(chkCommentsInGroup);
    ShowSaveMode = on(chkShowSaveMode);
    // Compared before it is stored, so that the icons are reloaded just when this option changed.
    if (on(chkShowInternalCommandIcon) != ShowInternalCommandIcon) {
        ShowInternalCommandIcon = on(chkShowInternalCommandIcon);
        m_Owner->ReloadIcons();
    }
    for (int i = 0; i < 8; ++i)
        *SwatchSetting(i) = m_Colors[size_t(i)];
    m_Owner->SetSaveButtonImage();
    SeparatorCaption = txtSeparatorCaption->text();
    UseDefaultIcons = on(chkUseDefaultIcons);
    IconsSize = cboIconsSize->currentText().toInt();
    ctlIcons& strip = *m_Owner->ctlIcons1;
    // The reload above may have made the strip read its stored paths again, so the choices are
    // given back once more before being saved.
    for (auto it = m_ChosenIcons.cbegin(); it != m_ChosenIcons.cend(); ++it)
        (void)strip.SetIconPath(it.key(), it.value());
    strip.SaveIconPaths();
    // The strip has the paths stored now, so they no longer need to be given back after a reload.
    m_ChosenIcons.clear();
    // True when size or flag changed, and also when the pair was reset by choosing an item
    // picture. It has to follow SaveIconPaths, since a reload takes the stored paths.
    if (m_AppliedIcons != std::make_pair(IconsSize, UseDefaultIcons))
        m_Owner->ReloadIcons();
    m_AppliedIcons = std::make_pair(IconsSize, UseDefaultIcons);
    m_Owner->ShowStatusBarIcons();
    m_Owner->ResizeForm();
    UseDefaultLanguage = optUseDefaultLanguage->isChecked() ? 1 : 0;
    // An empty box leaves the known language file in place.
    if (!txtLanguageFilePath->text().isEmpty())
        LanguageFile = txtLanguageFilePath->text();
    m_Owner->ApplyFormLook();
    // Comes after the last change to the globals, so that one save covers the command file source
    // as well. If it fails, the new values still hold in memory.
    if (const platform::Result<> stored = SaveProgramSettings(); !stored)
        platform::ui::msgBox(stored.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
    cmdApply->setEnabled(false);
}

void frmOptions::cmdApply_Click()
{
    // Both checks come before the first change, so a refused value leaves the settings untouched
    // and the dialog open.
    if (!CheckIndentSpaces())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!CheckCommandFilePath()) {
        QApplication::restoreOverrideCursor();
        return;
    }
    ApplyCommandFileSource();
    ApplyOptions();
    QApplication::restoreOverrideCursor();
}

void frmOptions::cmdOK_Click()
{
    // An enabled Apply button means that there are edits not applied yet. It is read before
    // ApplyOptions, which disables the button.
    const bool apply = cmdApply->isEnabled();
    // The indentation is checked even with nothing pending, the command file just when it is about
    // to be applied.
    if (!CheckIndentSpaces() || (apply && !CheckCommandFilePath()))
        return;
    hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (apply) {
        ApplyCommandFileSource();
        ApplyOptions();
    }
    QApplication::restoreOverrideCursor();
    // Stops the application's events from coming through this dialog as soon as it is done,
    // without waiting for its destruction.
    qApp->removeEventFilter(this);
    accept();
}

// No globals are put back here: the next opening reads the settings file again, and the pending
// values go away with the dialog.
void frmOptions::cmdCancel_Click()
{
    qApp->removeEventFilter(this);
    // The qualified call is needed: a plain reject() would reach the override below, which calls
    // this handler again without end.
    QDialog::reject();
}

void frmOptions::reject()
{
    // Qt calls reject for the Escape key and for closing the window, so those also remove the
    // event filter.
    cmdCancel_Click();
}

} // namespace drusk
