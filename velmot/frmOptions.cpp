/*
 * Lets the user edit the program's settings on five tabbed pages and writes them back on Apply or
 * OK. The constructor builds the controls first and then loads them from the settings file by way
 * of the program's global variables. Most edits stay in the controls and in m_Colors until
 * ApplyOptions copies them to the globals, updates the main window and saves. The font and the
 * user icons reach the globals at once, so copies of them are kept for Cancel, and each apply
 * renews those copies. Filling the controls fires the same signals as the user does, which is why
 * loading runs under m_Loading and disables Apply last.
 */
#include "velmot/frmOptions.h"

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
#include "velmot/frmMain.h"
#include "velmot/mItemIcons.h"
#include "velmot/mProgramSettings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <cmath>

namespace velmot {

namespace {

constexpr int kLanguageFilter = 5;
constexpr int kPictureFilter = 8;
// The limit in pixels for either side of a chosen picture. It matters for ordinary pictures, as
// LoadPicture has already scaled an icon file to 16 or 32.
constexpr int kLargestPicture = 48;
// The order counts: CoupleSizes and cmdRestoreDefault_Click take index 0 to be 16, and any higher
// index to be a larger size.
const char* const kSizes[] = {"16", "24", "32", "48", "64", "96", "128", "256"};

// Packs a colour with red in the lowest byte, the form the colour settings use. Rgb(0, 128, 0)
// gives 256 * 128 = 32768.
constexpr qint32 Rgb(int red, int green, int blue)
{
    return red + 256 * green + 65536 * blue;
}

// The seven item kinds in the order of the user-icon entries 1 to 7.
struct Kind {
    // One key serves three places: the node in TreeView1, the picture in ImageList1 and the
    // built-in picture in the main window's lists.
    const char* key;
    int textId;
};
// Position n - 1 here belongs to UserIcons[n], and the digits in the key play no part: "i9" stands
// third, so its picture file is UserIcons[3]. Reordering the rows would attach stored pictures to
// other kinds.
constexpr Kind kKinds[7] = {{"i1", 3030}, {"i4", 3035}, {"i9", 2007}, {"i5", 3064},
                            {"i6", 3065}, {"i7", 3066}, {"i8", 1059}};

// Gives the address of a colour setting, so that Form_Load can read and ApplyOptions can write
// through the same table. The order is shared with m_Colors, lblColorChange, the boxes table in
// BuildControls and the defaults in cmdRestoreDefault_Click. Index must be 0 to 3; it is not
// checked.
int* ColorSetting(int Index)
{
    int* const settings[4] = {&ForegroundColor, &BackgroundColor, &BrokenLinkForeColor, &CommentForeColor};
    return settings[Index];
}

void Tint(QLineEdit* box, int systemColor)
{
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, platform::ui::colorFromValue(platform::ui::systemColorValue(systemColor)));
    box->setPalette(palette);
}

// A picture file as the dialog's picture box holds it: an icon file at the
// small or large icon size (its nearest image), any other picture as it is.
std::optional<QImage> LoadPicture(const QString& file, int size)
{
    platform::IconFile icons;
    // A file that does not open as an icon file, or is another kind of one, goes on to the general
    // picture loader below.
    if (icons.open(file) && icons.kind() == platform::IconFileKind::Ico) {
        const platform::Result<QList<platform::IconImage>> images = icons.images(0);
        if (!images || images->isEmpty())
            return std::nullopt;
        // The nearest width wins, and on a tie the earlier image stays because the comparison is
        // strict: for size 32, widths 24 and 40 are both 8 away and the first listed is taken.
        const platform::IconImage* best = nullptr;
        for (const platform::IconImage& image : *images)
            if (!best || std::abs(image.image.width() - size) < std::abs(best->image.width() - size))
                best = &image;
        // Scaled to an exact square even where the nearest image has another size, so the result
        // of an icon file is size by size.
        return best->image.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QImage picture;
    if (!platform::loadPicture(file, &picture) || picture.isNull())
        return std::nullopt;
    return picture;
}

} // namespace

frmOptions::frmOptions(frmMain* owner) : QDialog(owner), m_Owner(owner)
{
    SetUpOptionsDialog(this);
    // The controls must exist before Form_Load below fills them.
    BuildControls();
    // The common option routines find the dialog through the program.
    RegisterOptionsDialog(this, owner->OptionsWindow);
    Form_Load();
}

frmOptions::~frmOptions()
{
    // Undoes the registration made in the constructor. It reads m_Owner, so the main window must
    // still be there when the dialog goes.
    UnregisterOptionsDialog(this, m_Owner->OptionsWindow);
}

void frmOptions::BuildControls()
{
    // The size converted from twips, but at least 500 by 400 pixels. At 15 twips per pixel 6090
    // becomes 406 and 5475 becomes 365, so both minimums apply; at 10 twips per pixel the width is
    // 609.
    setFixedSize(std::max(platform::ui::twipsToPixelsX(6090), 500), std::max(platform::ui::twipsToPixelsY(5475), 400));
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

    // Icons.
    QGroupBox* icons = OptionsFrame(picOptions[1], "fraIconsStyle", 1041, QRect(0, 0, pageWidth, pageHeight - 8));
    chkUseDefaultIcons = check(icons, "chkUseDefaultIcons", 1042, 20);
    TreeView1 = OptionsControl<platform::ui::TreeView>(icons, "TreeView1");
    TreeView1->setGeometry(12, 48, pageWidth - 134, pageHeight - 130);
    TreeView1->setHeaderHidden(true);
    TreeView1->setRootIsDecorated(false);
    cmdChangeTvwIcon = OptionsControl<QPushButton>(icons, "cmdChangeTvwIcon", 1044);
    cmdChangeTvwIcon->setGeometry(pageWidth - 112, 48, 100, 26);
    const int sizeTop = pageHeight - 74;
    QLabel* treeSize = OptionsControl<QLabel>(icons, "lblIconsSize", 2211);
    treeSize->setGeometry(12, sizeTop, 150, 22);
    cboIconsSize = OptionsControl<QComboBox>(icons, "cboIconsSize");
    cboIconsSize->setGeometry(166, sizeTop, 70, 24);
    treeSize->setBuddy(cboIconsSize);
    QLabel* barSize = OptionsControl<QLabel>(icons, "lblButtonBarIconsSize", 2212);
    barSize->setGeometry(12, sizeTop + 30, 150, 22);
    cboButtonBarIconsSize = OptionsControl<QComboBox>(icons, "cboButtonBarIconsSize");
    cboButtonBarIconsSize->setGeometry(166, sizeTop + 30, 70, 24);
    barSize->setBuddy(cboButtonBarIconsSize);
    // The 16 is just a start value; ResetOptionsImageList sets the size that is shown.
    ImageList1 = new platform::ui::ImageList(this, 16);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    Picture1 = OptionsControl<QLabel>(icons, "Picture1");
    // Stays hidden and takes the picture last chosen in cmdChangeTvwIcon_Click.
    Picture1->hide();

    // Color and Font.
    QGroupBox* text = OptionsFrame(picOptions[2], "fraText", 1051, QRect(0, 0, pageWidth / 2 - 4, 76));
    QGroupBox* others = OptionsFrame(picOptions[2], "fraOtherItems", 1055, QRect(pageWidth / 2 + 4, 0, pageWidth / 2 - 4, 76));
    // The rows stand in the order of ColorSetting, since the loop index becomes the swatch's
    // index: i = 2 is the first row of the right-hand frame and edits BrokenLinkForeColor.
    const struct {
        QGroupBox* parent;
        int labelText, row;
    } boxes[4] = {{text, 1052, 0}, {text, 1053, 1}, {others, 1059, 0}, {others, 1056, 1}};
    for (int i = 0; i < 4; ++i) {
        QGroupBox* parent = boxes[i].parent;
        QLabel* label = OptionsControl<QLabel>(parent, "lblColor", boxes[i].labelText);
        label->setGeometry(12, 20 + boxes[i].row * 26, 120, 22);
        lblColorChange[size_t(i)] = OptionsSwatch(parent, i, QRect(parent->width() - 72, 20 + boxes[i].row * 26, 56, 22));
    }
    QGroupBox* font = OptionsFrame(picOptions[2], "fraFont", 1065, QRect(0, 84, pageWidth, 92));
    chkApplyFontToCmdProperty = check(font, "chkApplyFontToCmdProperty", 1066, 22);
    cmdChangeFont = OptionsControl<QPushButton>(font, "cmdChangeFont", 1044);
    cmdChangeFont->setGeometry(pageWidth - 112, 54, 100, 26);

    // Operation.
    QGroupBox* complete = OptionsFrame(picOptions[3], "fraAutoComplete", 1101, QRect(0, 0, pageWidth, 100));
    chkAutoChangeTitle = check(complete, "chkAutoChangeTitle", 1102, 20);
    chkRemoveExtension = check(complete, "chkRemoveExtension", 1103, 44);
    chkAutoCreateCommand = check(complete, "chkAutoCreateCommand", 1104, 68);
    QGroupBox* misc = OptionsFrame(picOptions[3], "fraMisc", 1074, QRect(0, 108, pageWidth, 100));
    chkSearchForNetworkPaths = check(misc, "chkSearchForNetworkPaths", 1107, 20);
    chkSearchForRemovablePaths = check(misc, "chkSearchForRemovablePaths", 1108, 44);
    chkAlwaysRestartTC = check(misc, "chkAlwaysRestartTC", 1121, 68);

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

    // Buttons.
    const int top = height() - 44;
    cmdRestoreDefault = OptionsControl<QPushButton>(this, "cmdRestoreDefault", 1007);
    cmdOK = OptionsControl<QPushButton>(this, "cmdOK", 1008);
    cmdOK->setDefault(true);
    cmdCancel = OptionsControl<QPushButton>(this, "cmdCancel", 1009);
    cmdApply = OptionsControl<QPushButton>(this, "cmdApply", 1010);
    // Placed from right to left, as each button takes its position from the one before. With a
    // width of 500, Apply stands at 408, Cancel at 318 and OK at 228.
    cmdApply->setGeometry(w - 8 - 84, top, 84, 28);
    cmdCancel->setGeometry(cmdApply->x() - 90, top, 84, 28);
    cmdOK->setGeometry(cmdCancel->x() - 90, top, 84, 28);

    connect(tbsOptions, &QTabBar::currentChanged, this, [this] { tbsOptions_Click(); });
    // These boxes only have to enable Apply. The signal is toggled, which also fires when code
    // changes a box, so loading and restoring defaults pass through here too.
    for (QCheckBox* box : {chkShowTreeLines, chkShowgridlines, chkFixedBorders, chkFlatUserInterface, chkShowFileIcon,
                           chkApplyFontToCmdProperty, chkRemoveExtension, chkAutoCreateCommand,
                           chkSearchForNetworkPaths, chkSearchForRemovablePaths, chkAlwaysRestartTC})
        connect(box, &QCheckBox::toggled, this, &frmOptions::EnableApply);
    // This box and the next two have handlers of their own because other controls depend on their
    // state.
    connect(chkShowTreeicons, &QCheckBox::toggled, this, &frmOptions::chkShowTreeicons_Click);
    connect(chkAutoChangeTitle, &QCheckBox::toggled, this, &frmOptions::chkAutoChangeTitle_Click);
    connect(chkUseDefaultIcons, &QCheckBox::toggled, this, &frmOptions::chkUseDefaultIcons_Click);
    connect(txtLanguageFilePath, &QLineEdit::textChanged, this, &frmOptions::EnableApply);
    connect(cboIconsSize, &QComboBox::currentIndexChanged, this, &frmOptions::cboIconsSize_Click);
    connect(cboButtonBarIconsSize, &QComboBox::currentIndexChanged, this, &frmOptions::cboButtonBarIconsSize_Click);
    connect(cmdChangeTvwIcon, &QPushButton::clicked, this, &frmOptions::cmdChangeTvwIcon_Click);
    connect(TreeView1, &platform::ui::TreeView::dblClick, this, &frmOptions::TreeView1_DblClick);
    connect(cmdChangeFont, &QPushButton::clicked, this, &frmOptions::cmdChangeFont_Click);
    // One of the two radio buttons is enough: they share a parent and exclude each other, so this
    // one toggles whenever the choice moves between them.
    connect(optUseDefaultLanguage, &QRadioButton::toggled, this, &frmOptions::optLanguage_Click);
    connect(cmdBrowseForLangFile, &QPushButton::clicked, this, &frmOptions::cmdBrowseForLangFile_Click);
    connect(cmdRestoreDefault, &QPushButton::clicked, this, &frmOptions::cmdRestoreDefault_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmOptions::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOptions::cmdCancel_Click);
    connect(cmdApply, &QPushButton::clicked, this, &frmOptions::cmdApply_Click);
}

// ---- Opening --------------------------------------------------------------------------

void frmOptions::Form_Load()
{
    // While set, tab changes do not switch the page and chkUseDefaultIcons_Click does not take the
    // focus. EnableApply is not held back by it.
    m_Loading = true;
    cmdRestoreDefault->setGeometry(tbsOptions->x(), cmdOK->y(), 120, cmdOK->height());
    CenterForm(this);
    // What the file holds; the view switches are the main window's and stay.
    const std::array<int, 4> view = {AlwaysOnTop, ButtonBarVisible, ButtonBarTreeVisible, ButtonBarOptionsVisible};
    // Overwrites the globals with the stored values, so the dialog starts from the file. The four
    // view switches are saved before and put back after, in the same order.
    ReadProgramSettings();
    AlwaysOnTop = view[0];
    ButtonBarVisible = view[1];
    ButtonBarTreeVisible = view[2];
    ButtonBarOptionsVisible = view[3];
    // The state Cancel returns to. It is taken after the read above, so it holds the file's values
    // and not those from before the dialog opened.
    m_FontName = FontName;
    m_FontScript = FontScript;
    m_FontSize = FontSize;
    m_FontStyle = FontStyle;
    m_UserIcons = UserIcons;
    ApplyLanguageToForm(this);
    for (QLabel* box : lblColorChange)
        box->clear();

    chkShowgridlines->setChecked(CommandListShowLines == 1);
    chkShowTreeicons->setChecked(MenuTreeShowIcons == 1);
    chkShowTreeLines->setChecked(MenuTreeShowLines == 1);
    // Must follow the tree icons box: when that box changes, its handler clears this one, and a
    // stored tick set earlier would be lost.
    chkShowFileIcon->setChecked(ShowFileIcon == 1);
    chkShowFileIcon->setEnabled(MenuTreeShowIcons != 0);
    chkFixedBorders->setChecked(FixedBorders == 1);
    chkFlatUserInterface->setChecked(FlatUserInterface == 1);

    // The order must be that of IconState, because ApplyOptions compares the two arrays as a
    // whole.
    m_AppliedIcons = std::array<int, 4>{UseDefaultIcons, IconsSize, ButtonBarIconsSize, ShowFileIcon};
    chkUseDefaultIcons->setChecked(UseDefaultIcons != 0);
    // Set here as well as in the box's handler, because a box that is already unchecked sends no
    // signal when it is unchecked again.
    cmdChangeTvwIcon->setEnabled(UseDefaultIcons == 0);
    for (QComboBox* box : {cboIconsSize, cboButtonBarIconsSize}) {
        box->clear();
        for (const char* size : kSizes)
            box->addItem(QString::fromLatin1(size));
    }
    // A size the file holds that is not offered shows no entry.
    cboIconsSize->setCurrentIndex(cboIconsSize->findText(QString::number(IconsSize)));
    // Both assignments can run CoupleSizes. A stored 16 for the bar beside a stored 32 for the
    // tree therefore comes up as 32 in both boxes.
    cboButtonBarIconsSize->setCurrentIndex(cboButtonBarIconsSize->findText(QString::number(ButtonBarIconsSize)));
    // The pictures are put in before FillKindList adds the nodes that refer to them by key.
    ResetOptionsImageList();
    FillOptionsImageList(UseDefaultIcons != 0);
    FillKindList();

    for (int i = 0; i < 4; ++i)
        SetSwatch(i, *ColorSetting(i));
    chkApplyFontToCmdProperty->setChecked(ApplyFontToCmdProperty == 1);

    chkAutoChangeTitle->setChecked(AutoChangeTitle == 1);
    chkRemoveExtension->setChecked(RemoveExtension == 1);
    // Only the enabled state follows the title box; unlike the file icon box, this one keeps its
    // tick while disabled.
    chkRemoveExtension->setEnabled(AutoChangeTitle == 1);
    chkAutoCreateCommand->setChecked(AutoCreateCommand == 1);
    chkSearchForNetworkPaths->setChecked(SearchForNetworkPaths == 1);
    chkSearchForRemovablePaths->setChecked(SearchForRemovablePaths == 1);
    chkAlwaysRestartTC->setChecked(AlwaysRestartTC == 1);

    const bool builtIn = UseDefaultLanguage != 0;
    optUseDefaultLanguage->setChecked(builtIn);
    optUseOtherLanguage->setChecked(!builtIn);
    // A setting that is absent or empty leaves the box empty, which ApplyOptions reads as no new
    // path.
    txtLanguageFilePath->setText(IsDataNotFound(LanguageFileSetting) || LanguageFileSetting.isEmpty()
                                     ? QString()
                                     : ExpandPath(LanguageFile));
    // Called directly because the default button, unchecked from the start, sends no toggled
    // signal when another language is in use.
    optLanguage_Click();

    // The stored page counts from 0 and the tabs count from 1: a stored 2 selects tab 3. A value
    // outside 0 to 4 opens the first tab.
    const int page = SelectedOptionsPage >= 0 && SelectedOptionsPage < 5 ? SelectedOptionsPage : 0;
    tbsOptions->setSelectedIndex(page + 1);
    m_Loading = false;
    // The tab change above was ignored under m_Loading, so the page is shown here.
    ShowSelectedOptionsPage();
    // Has to come last, as filling the controls has enabled the button through their signals.
    cmdApply->setEnabled(false);
}

void frmOptions::FillKindList()
{
    TreeView1->clear();
    TreeView1->setImageList(ImageList1);
    for (const Kind& kind : kKinds) {
        const QString key = QString::fromLatin1(kind.key);
        TreeView1->add({}, platform::ui::Relation::Last, key, GetResourceString(kind.textId),
                       platform::ui::ImageRef(key));
    }
    // Nodes count from 1. Selecting the first gives the Change button a kind to act on from the
    // start.
    if (const platform::ui::Node first = TreeView1->node(1))
        TreeView1->setSelectedItem(first);
}

// The chosen size, or the fallback when the box shows no entry. With a stored size of 20, which is
// not offered, the index is -1 and 20 is returned, so an apply writes back 20 instead of losing
// it.
int frmOptions::ShownSize(const QComboBox* box, int fallback) const
{
    return box->currentIndex() >= 0 ? box->currentText().toInt() : fallback;
}

// Leaves the list empty at the new size and the tree without a list. FillOptionsImageList has to
// follow, as it does at each call here, to fill the list and attach it again.
void frmOptions::ResetOptionsImageList()
{
    const int size = ShownSize(cboIconsSize, IconsSize);
    TreeView1->setImageList(nullptr);
    ImageList1->clear();
    ImageList1->setImageSize(size, size);
}

void frmOptions::FillOptionsImageList(bool blnDefault)
{
    const int shown = ShownSize(cboIconsSize, IconsSize);
    // Sizes up to 16 use the 16-pixel pictures and all larger ones the 32-pixel set: 24 and 48
    // both start from ilsDefault32, and user pictures are loaded to match.
    const platform::ui::ImageList* builtIn =
        shown <= 16 ? m_Owner->Icons->ilsDefault16 : m_Owner->Icons->ilsDefault32;
    const int pictureSize = shown <= 16 ? 16 : 32;
    TreeView1->setImageList(nullptr);
    ImageList1->clear();
    for (int n = 1; n <= 7; ++n) {
        const QString key = QString::fromLatin1(kKinds[n - 1].key);
        QPixmap picture = builtIn->picture(key);
        // Read from the global and not from m_UserIcons, so a picture chosen but not yet applied
        // survives a change of size. An entry that is absent, empty or names no existing file
        // leaves the built-in picture.
        const QString entry = UserIcons[size_t(n)];
        if (!blnDefault && !IsDataNotFound(entry) && !entry.isEmpty() && FileExists(ExpandPath(entry)))
            if (const std::optional<QImage> user = LoadPicture(ExpandPath(entry), pictureSize))
                picture = QPixmap::fromImage(*user); // one that no longer loads keeps the built-in one
        ImageList1->add(key, picture);
    }
    TreeView1->setImageList(ImageList1);
    // The list was rebuilt, so each node is given its picture again by key. On the first call from
    // Form_Load the tree has no nodes yet and the loop does nothing.
    for (const platform::ui::Node& node : TreeView1->nodes())
        node->setImage(node->key());
}

void frmOptions::SetSwatch(int Index, qint32 value)
{
    // The pending value; the program's own colour changes in ApplyOptions, so Cancel has nothing
    // to undo here.
    m_Colors[size_t(Index)] = value;
    QPalette palette = lblColorChange[size_t(Index)]->palette();
    palette.setColor(QPalette::Window, platform::ui::colorFromValue(value));
    lblColorChange[size_t(Index)]->setPalette(palette);
}

void frmOptions::EnableApply()
{
    cmdApply->setEnabled(true);
}

// ---- Events ---------------------------------------------------------------------------

bool frmOptions::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application, as its removal in cmdOK_Click and cmdCancel_Click shows,
    // so events of other windows also arrive and are passed on.
    if (!IsOptionsDialogEvent(this, watched))
        return false;
    // The one case that swallows the event; the others return false, so the control still gets its
    // focus or mouse event.
    if (OptionsTabKey(tbsOptions, event))
        return true;
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == txtLanguageFilePath)
            SelectTextOnFocus(watched, event);
        return false;
    case QEvent::MouseButtonRelease:
        // A negative index means the release was not a click on a swatch; 0 is a valid swatch,
        // hence the test for >= 0.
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
    // Cleared on either change of the tree icons box, so turning the tree icons off and on again
    // does not bring the tick back.
    chkShowFileIcon->setChecked(false);
    EnableApply();
}

void frmOptions::chkAutoChangeTitle_Click()
{
    chkRemoveExtension->setEnabled(chkAutoChangeTitle->isChecked());
    EnableApply();
}

void frmOptions::chkUseDefaultIcons_Click()
{
    const bool builtIn = chkUseDefaultIcons->isChecked();
    // The focus goes to the list for picking a kind, but only after the user's click and not while
    // the dialog loads.
    if (!builtIn && !m_Loading)
        TreeView1->setFocus();
    cmdChangeTvwIcon->setEnabled(!builtIn);
    ResetOptionsImageList();
    FillOptionsImageList(builtIn);
    EnableApply();
}

// Runs after a change in either size box, so the order of choosing does not matter: with the tree
// at 24, a bar set to 16 jumps to 24. Setting the bar's index calls this again through its signal,
// but the index is then above 0 and the second call changes nothing.
void frmOptions::CoupleSizes()
{
    // The preview bar never stays at 16 while the tree's pictures are larger.
    if (cboIconsSize->currentIndex() > 0 && cboButtonBarIconsSize->currentIndex() == 0)
        cboButtonBarIconsSize->setCurrentIndex(cboIconsSize->currentIndex());
}

void frmOptions::cboIconsSize_Click()
{
    CoupleSizes();
    ResetOptionsImageList();
    FillOptionsImageList(chkUseDefaultIcons->isChecked());
    EnableApply();
}

void frmOptions::cboButtonBarIconsSize_Click()
{
    CoupleSizes();
    EnableApply();
}

void frmOptions::TreeView1_DblClick()
{
    // A double click is a shortcut for the Change button and obeys the same condition that
    // disables it.
    if (!chkUseDefaultIcons->isChecked())
        cmdChangeTvwIcon_Click();
}

void frmOptions::cmdChangeTvwIcon_Click()
{
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, m_PictureFolder, QString(), kPictureFilter, QString(), true);
    if (!dialog.Success)
        return;
    const QString file = dialog.FileName;
    m_PictureFolder = GetFolderFromPath(file);
    EnableApply();
    // An empty value differs from every state, so the next ApplyOptions treats the icons as
    // changed even when none of its four numbers moved.
    m_AppliedIcons.reset();
    // The same split at 16 as in FillOptionsImageList, so the picture has the size it would get
    // when the list is refilled.
    const int size = ShownSize(cboIconsSize, IconsSize) <= 16 ? 16 : 32;
    const std::optional<QImage> picture = LoadPicture(ExpandPath(file), size);
    if (!picture) {
        platform::ui::msgBox(GetResourceString(3040), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
    } else if (picture->width() > kLargestPicture || picture->height() > kLargestPicture) {
        platform::ui::msgBox(GetResourceString(3039), platform::ui::Buttons::OK,
                             platform::ui::MessageIcon::Information);
    } else if (const platform::ui::Node node = TreeView1->selectedItem()) {
        Picture1->setPixmap(QPixmap::fromImage(*picture));
        const QString key = node->key();
        // Becomes the UserIcons entry for the selected kind: key "i5" stands at position 3 of
        // kKinds and gives 4. 0 means no match and leaves UserIcons alone.
        int number = 0;
        for (int n = 1; n <= 7; ++n)
            if (key == QLatin1String(kKinds[n - 1].key))
                number = n;
        // Must be read before the removal, which takes the key out of the list.
        const int at = ImageList1->indexOf(key);
        TreeView1->setImageList(nullptr);
        ImageList1->remove(key);
        // Puts the new picture where the old one was. After the removal the count is one lower, so
        // for the last of seven the test is 7 <= 6 + 1, which still holds.
        ImageList1->add(key, QPixmap::fromImage(*picture), at > 0 && at <= ImageList1->count() + 1 ? at : 0);
        TreeView1->setImageList(ImageList1);
        for (const platform::ui::Node& item : TreeView1->nodes())
            item->setImage(item->key());
        // Goes to the global at once, as the path the dialog returned; ApplyOptions stores it and
        // cmdCancel_Click puts the earlier entries back.
        if (number > 0)
            UserIcons[size_t(number)] = file;
    }
    TreeView1->setFocus();
}

void frmOptions::lblColorChange_Click(int Index)
{
    cCommonDialog& dialog = ProgramCommonDialog();
    // Only the text and background colours have a system colour name to hand to the dialog; the
    // other two pass an empty one.
    const QString systemName =
        Index == 0 ? QStringLiteral("WindowText") : Index == 1 ? QStringLiteral("Window") : QString();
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

void frmOptions::optLanguage_Click()
{
    const bool other = optUseOtherLanguage->isChecked();
    txtLanguageFilePath->setEnabled(other);
    cmdBrowseForLangFile->setEnabled(other);
    // Gives the disabled path box the colour of the dialog's face, and the normal window colour
    // when it can be edited.
    Tint(txtLanguageFilePath, other ? platform::ui::Window : platform::ui::ButtonFace);
    EnableApply();
}

void frmOptions::cmdBrowseForLangFile_Click()
{
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, ProgramFolder + QStringLiteral("Languages\\"), QString(), kLanguageFilter, QString(),
                          true);
    if (!dialog.Success)
        return;
    txtLanguageFilePath->setText(dialog.FileName);
    // Needed for a file equal to the one already shown: the text does not change then and sends no
    // signal.
    EnableApply();
}

void frmOptions::cmdRestoreDefault_Click()
{
    // Set directly, because controls that already hold their defaults send no signal. Only the
    // page that is open is reset, and apart from the font the defaults wait for an apply.
    cmdApply->setEnabled(true);
    cmdOK->setFocus();
    switch (tbsOptions->selectedIndex()) {
    case 1:
        chkShowgridlines->setChecked(false);
        chkShowTreeicons->setChecked(true);
        chkShowTreeLines->setChecked(true);
        chkShowFileIcon->setEnabled(true);
        chkShowFileIcon->setChecked(false);
        chkFixedBorders->setChecked(true);
        chkFlatUserInterface->setChecked(false);
        break;
    case 2:
        chkUseDefaultIcons->setChecked(true);
        // Index 0 is 16. The bar's size is left as it is, since CoupleSizes acts only when the
        // tree's size is above 16.
        cboIconsSize->setCurrentIndex(0);
        break;
    case 3: {
        // In the order of ColorSetting. The two system colours are stored as their present values,
        // so they do not follow a later change of the system's colours.
        const qint32 colors[4] = {platform::ui::systemColorValue(platform::ui::WindowText),
                                  platform::ui::systemColorValue(platform::ui::Window), 8421504, Rgb(0, 128, 0)};
        for (int i = 0; i < 4; ++i)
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
        chkRemoveExtension->setEnabled(true);
        chkRemoveExtension->setChecked(false);
        chkAutoCreateCommand->setChecked(true);
        chkSearchForNetworkPaths->setChecked(false);
        chkSearchForRemovablePaths->setChecked(false);
        chkAlwaysRestartTC->setChecked(false);
        break;
    case 5:
        optUseDefaultLanguage->setChecked(true);
        // Called directly for the case that the default button was already checked and sends no
        // signal. The path text is kept.
        optLanguage_Click();
        break;
    default:
        break;
    }
}

// ---- Apply, OK, Cancel ----------------------------------------------------------------

std::array<int, 4> frmOptions::IconState() const
{
    // Same order as the array Form_Load stores. The sizes go through ShownSize, so a stored size
    // that is not offered does not count as a change.
    return {chkUseDefaultIcons->isChecked() ? 1 : 0, ShownSize(cboIconsSize, IconsSize),
            ShownSize(cboButtonBarIconsSize, ButtonBarIconsSize), chkShowFileIcon->isChecked() ? 1 : 0};
}

void frmOptions::ApplyOptions()
{
    const auto on = [](const QCheckBox* box) { return box->isChecked() ? 1 : 0; };
    AutoChangeTitle = on(chkAutoChangeTitle);
    RemoveExtension = on(chkRemoveExtension);
    AutoCreateCommand = on(chkAutoCreateCommand);
    SearchForNetworkPaths = on(chkSearchForNetworkPaths);
    SearchForRemovablePaths = on(chkSearchForRemovablePaths);
    for (int i = 0; i < 4; ++i)
        *ColorSetting(i) = m_Colors[size_t(i)];
    AlwaysRestartTC = on(chkAlwaysRestartTC);
    CommandListShowLines = on(chkShowgridlines);
    MenuTreeShowIcons = on(chkShowTreeicons);
    MenuTreeShowLines = on(chkShowTreeLines);
    ShowFileIcon = on(chkShowFileIcon);
    FixedBorders = on(chkFixedBorders);
    FlatUserInterface = on(chkFlatUserInterface);
    const std::array<int, 4> icons = IconState();
    UseDefaultIcons = icons[0];
    IconsSize = icons[1];
    ButtonBarIconsSize = icons[2];
    // Any of the four changed, or a picture was chosen: not their sum, so
    // sizes that trade places count too.
    if (m_AppliedIcons != icons) {
        // The main window's icons are cleared on the spot only if file icons were off at its start
        // and are off now; in any other case a message is shown instead.
        if (m_Owner->StartShowFileIcon == 0 && ShowFileIcon == 0) {
            m_Owner->Icons->ClearfrmMainIcons(m_Owner->TreeView1, m_Owner->tlbPreview);
        } else {
            platform::ui::msgBox(GetResourceString(3063), platform::ui::Buttons::OK,
                                 platform::ui::MessageIcon::Information);
        }
    }
    // The new base for comparison, so a second apply without icon changes skips the branch above.
    m_AppliedIcons = icons;
    // From here on, and with the font copies below, Cancel returns to what was just applied and
    // not to the state at opening.
    m_UserIcons = UserIcons;
    ApplyFontToCmdProperty = on(chkApplyFontToCmdProperty);
    UseDefaultLanguage = optUseDefaultLanguage->isChecked() ? 1 : 0;
    // An empty box keeps the previous path, also when the other language is chosen.
    if (!txtLanguageFilePath->text().isEmpty())
        LanguageFile = txtLanguageFilePath->text();
    m_FontName = FontName;
    m_FontScript = FontScript;
    m_FontSize = FontSize;
    m_FontStyle = FontStyle;
    // Called once the globals above hold the new values, which are then saved.
    m_Owner->ApplyFormLook();
    if (const platform::Result<> stored = SaveProgramSettings(); !stored)
        platform::ui::msgBox(stored.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
    cmdApply->setEnabled(false);
}

void frmOptions::cmdApply_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ApplyOptions();
    QApplication::restoreOverrideCursor();
}

void frmOptions::cmdOK_Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A disabled Apply means nothing is pending, so OK then closes without writing the settings.
    if (cmdApply->isEnabled())
        ApplyOptions();
    QApplication::restoreOverrideCursor();
    qApp->removeEventFilter(this);
    accept();
}

void frmOptions::cmdCancel_Click()
{
    // The font and the user icons reached memory before any apply.
    FontName = m_FontName;
    FontScript = m_FontScript;
    FontSize = m_FontSize;
    FontStyle = m_FontStyle;
    UserIcons = m_UserIcons;
    qApp->removeEventFilter(this);
    // The base class is named on purpose: the dialog's own reject() calls this method, and calling
    // it here would never end.
    QDialog::reject();
}

// Escape and the window's close button arrive here, so they restore the font and the user icons
// just as the Cancel button does.
void frmOptions::reject()
{
    cmdCancel_Click();
}

} // namespace velmot
