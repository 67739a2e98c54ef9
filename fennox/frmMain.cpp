/*
 * Runs the main window: a category list beside a command list, with the hotkey and alias inputs
 * below, showing a catalogue built from the host's files. Form_Load prepares settings, toolbar,
 * columns and splitter; Form_Activate, run once after the first showing, opens the settings file.
 * LoadCatalogue keeps m_LoadComplete false until the current shortcuts are read, and saving and
 * exporting stay disabled until then. Save hands over to SaveShortcuts, which queues its sections
 * and flushes them together. The handlers share m_CurrentItem, the StartMenuHotkeys table and the
 * settings globals.
 */
#include "fennox/frmMain.h"

#include "catalogue/cIncFile.h"
#include "common/NumberText.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/cRecentFiles.h"
#include "common/cSplitter.h"
#include "common/frmAbout.h"
#include "common/frmProgress.h"
#include "common/frmSearchFor.h"
#include "common/frmToolbarCustomize.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mCutOffSave.h"
#include "common/mHostLocation.h"
#include "common/mHostRestart.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStartup.h"
#include "common/mStoredPaths.h"
#include "common/mTextLines.h"
#include "common/mToolbar.h"
#include "common/mSettingsFileCheck.h"
#include "fennox/Module1.h"
#include "fennox/ctlIcons.h"
#include "fennox/frmExportToClipboard.h"
#include "fennox/frmExportToMainMenu.h"
#include "fennox/frmKeysList.h"
#include "fennox/frmOptions.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTimer>

#include <cmath>

namespace fennox {

namespace {

using platform::ui::Item;

const QString kUserSection = QStringLiteral("user");
// A row's key is this prefix and its catalogue index, such as "cm_12". FindString and the category
// menu find rows by it, so it must match the keys the rows are given.
const QString kItemKeyPrefix = QStringLiteral("cm_");
constexpr int kRoom = 4096;

// Sub-items of a command row (column n is sub-item n - 1).
constexpr int SubName = 1;
constexpr int SubCode = 2;
constexpr int SubDefault = 3;
constexpr int SubUser = 4;
constexpr int SubAlias = 5;

// Text ids of the command list's column captions, columns 1 to 6.
constexpr int kColumnTexts[6] = {3003, 3004, 3005, 3200, 3201, 3221};
// Rows the key box's list shows at once.
constexpr int kKeyListRows = 16;
// Default widths in twips. The seventh column has no width and holds the padded codes that column
// 3 is sorted by.
constexpr double kColumnWidths[7] = {3500, 2200, 1500, 1800, 1800, 1800, 0};

// The global is used once it holds a value above zero; until then the screen's own figure stands
// in.
int OnePixelX()
{
    return TwipsPerPixelX > 0 ? TwipsPerPixelX : platform::ui::twipsPerPixelX();
}

int OnePixelY()
{
    return TwipsPerPixelY > 0 ? TwipsPerPixelY : platform::ui::twipsPerPixelY();
}

// A command row carries its catalogue index as an int tag. The test is on the type and not the
// value, so index 0 counts as a command too.
bool IsCommandRow(const Item& item)
{
    return item && item->isValid() && item->tag().typeId() == QMetaType::Int;
}

// The header pictures of a sorted column: an arrow up (ascending) and down.
QPixmap SortArrow(bool blnUp)
{
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(80, 80, 80));
    QPolygonF arrow;
    // Y grows downwards, so a tip at 5 above a base at 11 points up.
    if (blnUp)
        arrow << QPointF(4, 11) << QPointF(12, 11) << QPointF(8, 5);
    else
        arrow << QPointF(4, 5) << QPointF(12, 5) << QPointF(8, 11);
    p.drawPolygon(arrow);
    return picture;
}

platform::ui::ButtonMenu MenuEntry(const QString& key, const QString& text)
{
    platform::ui::ButtonMenu entry;
    entry.key = key;
    entry.text = text;
    return entry;
}

// Every occurrence of strFind, ignoring case.
QString ReplaceIgnoringCase(QString text, const QString& strFind, const QString& strReplacement)
{
    // An empty search text would match between all characters and put the replacement there.
    if (strFind.isEmpty())
        return text;
    return text.replace(strFind, strReplacement, Qt::CaseInsensitive);
}

} // namespace

// Only the controls and menus are made here. Settings, language and shared objects come in
// Form_Load, which has to be called before the window is of use.
frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    BuildControls();
    BuildMenus();
}

frmMain::~frmMain()
{
    // No event of the controls torn down below may reach a half-destroyed window.
    delete m_KeyPreview;
    m_KeyPreview = nullptr;
}

// ---- Controls -------------------------------------------------------------------

void frmMain::BuildControls()
{
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(Client);

    ilsToolbar = new platform::ui::ImageList(this, 24);
    ilsColumnHeader = new platform::ui::ImageList(this, 16);
    // The order counts: the up arrow is picture 1 and the down arrow picture 2, and
    // ListView1_ColumnClick picks one by SortOrder + 1.
    ilsColumnHeader->add(QString(), SortArrow(true));
    ilsColumnHeader->add(QString(), SortArrow(false));
    ilsToolbar2 = new platform::ui::ImageList(this, 16);
    ilsToolbar2->add(QString(), style()->standardIcon(QStyle::SP_DialogApplyButton));
    ilsToolbar2->add(QString(), style()->standardIcon(QStyle::SP_DialogDiscardButton));

    Toolbar1 = new platform::ui::Toolbar(Client);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setIconSize(QSize(24, 24));

    picSpliterContainer2 = new QWidget(Client);
    picSpliterContainer2->setObjectName(QStringLiteral("picSpliterContainer2"));
    ListView2 = new platform::ui::ListView(picSpliterContainer2);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    Frame2 = new QFrame(picSpliterContainer2);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    ListView1 = new platform::ui::ModelListView(picSpliterContainer2);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // Resizes and mouse releases reach the viewport, key presses reach the list itself, so the
    // filter is needed on both.
    ListView1->viewport()->installEventFilter(this);
    ListView1->installEventFilter(this);
    ListView2->installEventFilter(this);

    Picture1 = new QWidget(Client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->resize(600, 58);
    // The caption is the text id for now, the same number as the tag below it; Form_Load applies
    // the language later.
    optHotkey = new QRadioButton(QStringLiteral("400"), Picture1);
    optHotkey->setObjectName(QStringLiteral("optHotkey"));
    platform::ui::setTag(optHotkey, 400);
    optHotkey->setGeometry(4, 4, 90, 22);
    optHotkey->setChecked(true);
    optAlias = new QRadioButton(QStringLiteral("410"), Picture1);
    optAlias->setObjectName(QStringLiteral("optAlias"));
    platform::ui::setTag(optAlias, 410);
    optAlias->setGeometry(4, 32, 90, 22);
    const int modifierTexts[4] = {401, 402, 403, 415};
    for (int i = 0; i < 4; ++i) {
        chkCtrlAlt[i] = new QCheckBox(QString::number(modifierTexts[i]), Picture1);
        chkCtrlAlt[i]->setObjectName(QStringLiteral("chkCtrlAlt_%1").arg(i));
        platform::ui::setTag(chkCtrlAlt[i], modifierTexts[i]);
        chkCtrlAlt[i]->setGeometry(98 + i * 84, 4, 82, 22);
    }
    cboKeys = new QComboBox(Picture1);
    cboKeys->setObjectName(QStringLiteral("cboKeys"));
    cboKeys->setGeometry(436, 3, 130, 24);
    // A list of its own height, not one as tall as the screen, whatever the
    // style's habit for pop-ups.
    cboKeys->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    cboKeys->setMaxVisibleItems(kKeyListRows);
    cmdAllList = new QPushButton(QStringLiteral(">"), Picture1);
    cmdAllList->setObjectName(QStringLiteral("cmdAllList"));
    cboAlias = new QComboBox(Picture1);
    cboAlias->setObjectName(QStringLiteral("cboAlias"));
    cboAlias->setEditable(true);
    cboAlias->setGeometry(98, 31, 200, 24);
    Toolbar2 = new platform::ui::Toolbar(Picture1);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));
    Toolbar2->setImageList(ilsToolbar2);
    // The middle button is a separator, so the two buttons with menus are numbers 1 and 3, as
    // Form_Load and ApplyLanguageChange address them.
    Toolbar2->add(0, QString(), QString(), platform::ui::ButtonStyle::DropDown, 1);
    Toolbar2->add(0, QString(), QString(), platform::ui::ButtonStyle::Separator);
    Toolbar2->add(0, QString(), QString(), platform::ui::ButtonStyle::DropDown, 2);
    Toolbar2->setGeometry(572, 1, 90, 28);

    Timer1 = new platform::ui::Timer(this);
    ctlIcons1 = new ctlIcons(Client);

    // The layout follows Client and not the window, because Client's size already leaves out the
    // menu bar.
    Client->installEventFilter(this);
    connect(ListView1, &platform::ui::ModelListView::itemClick, this, &frmMain::ListView1_ItemClick);
    connect(ListView2, &platform::ui::ListView::itemClick, this, &frmMain::ListView2_ItemClick);
    connect(ListView1, &platform::ui::ModelListView::columnClick, this, &frmMain::ListView1_ColumnClick);
    connect(Toolbar1, &platform::ui::Toolbar::buttonClick, this, &frmMain::Toolbar1_ButtonClick);
    connect(Toolbar1, &platform::ui::Toolbar::buttonDropDown, this, &frmMain::Toolbar1_ButtonDropDown);
    connect(Toolbar1, &platform::ui::Toolbar::buttonMenuClick, this, &frmMain::Toolbar1_ButtonMenuClick);
    connect(Toolbar1, &platform::ui::Toolbar::mouseUp, this, &frmMain::Toolbar1_MouseUp);
    ConnectInputPanel();
}

// The captions are text ids. Form_Load calls StoreMenuCaptionsInTags before it applies the
// language, and that order must stay, since the numbers are gone from the captions afterwards.
void frmMain::BuildMenus()
{
    using platform::ui::addMenu;
    using platform::ui::addMenuItem;
    QMenuBar* bar = menuBar();
    mnuFile = addMenu(bar, QStringLiteral("mnuFile"), QStringLiteral("101"));
    mnuFileOpen = addMenuItem(mnuFile, QStringLiteral("mnuFileOpen"), QStringLiteral("103"), QKeySequence(QStringLiteral("Ctrl+O")));
    mnuFileSave = addMenuItem(mnuFile, QStringLiteral("mnuFileSave"), QStringLiteral("104"), QKeySequence(QStringLiteral("Ctrl+S")));
    mnuFileSavenRestartTC = addMenuItem(mnuFile, QStringLiteral("mnuFileSavenRestartTC"), QStringLiteral("116"),
                                        QKeySequence(QStringLiteral("Ctrl+Q")));
    addMenuItem(mnuFile, QStringLiteral("mnuFileSep1"), QStringLiteral("-"));
    mnuFileExportToClipboard = addMenuItem(mnuFile, QStringLiteral("mnuFileExportToClipboard"), QStringLiteral("120"));
    mnuFileExportToMainMenu = addMenuItem(mnuFile, QStringLiteral("mnuFileExportToMainMenu"), QStringLiteral("118"),
                                          QKeySequence(QStringLiteral("Ctrl+E")));
    addMenuItem(mnuFile, QStringLiteral("mnuFileSep2"), QStringLiteral("-"));
    QMenu* recent = platform::ui::addSubmenu(mnuFile, QStringLiteral("mnuFileRecent"), QStringLiteral("107"));
    mnuFileRecentFiles = new platform::ui::MenuArray(recent, QStringLiteral("mnuFileRecentFiles"), QStringLiteral("108"), this);
    addMenuItem(mnuFile, QStringLiteral("mnuFileSep3"), QStringLiteral("-"));
    mnuFileExit = addMenuItem(mnuFile, QStringLiteral("mnuFileExit"), QStringLiteral("110"));

    mnuSearch = addMenu(bar, QStringLiteral("mnuSearch"), QStringLiteral("250"));
    mnuSearchFind = addMenuItem(mnuSearch, QStringLiteral("mnuSearchFind"), QStringLiteral("251"), QKeySequence(QStringLiteral("Ctrl+F")));
    mnuSearchFindNext = addMenuItem(mnuSearch, QStringLiteral("mnuSearchFindNext"), QStringLiteral("252"), QKeySequence(Qt::Key_F3));

    mnuView = addMenu(bar, QStringLiteral("mnuView"), QStringLiteral("141"));
    mnuViewToolbar = addMenuItem(mnuView, QStringLiteral("mnuViewToolbar"), QStringLiteral("142"));
    mnuViewToolbar->setCheckable(true);
    mnuViewShowCategoryList = addMenuItem(mnuView, QStringLiteral("mnuViewShowCategoryList"), QStringLiteral("177"));
    mnuViewShowCategoryList->setCheckable(true);
    addMenuItem(mnuView, QStringLiteral("mnuViewSep1"), QStringLiteral("-"));
    mnuViewSortList = addMenuItem(mnuView, QStringLiteral("mnuViewSortList"), QStringLiteral("149"));
    mnuViewSortList->setCheckable(true);
    addMenuItem(mnuView, QStringLiteral("mnuViewSep2"), QStringLiteral("-"));
    mnuViewOptions = addMenuItem(mnuView, QStringLiteral("mnuViewOptions"), QStringLiteral("150"));

    mnuHelp = addMenu(bar, QStringLiteral("mnuHelp"), QStringLiteral("161"));
    mnuHelpHelpTopics = addMenuItem(mnuHelp, QStringLiteral("mnuHelpHelpTopics"), QStringLiteral("162"), QKeySequence(Qt::Key_F1));
    addMenuItem(mnuHelp, QStringLiteral("mnuHelpSep1"), QStringLiteral("-"));
    mnuHelpAbout = addMenuItem(mnuHelp, QStringLiteral("mnuHelpAbout"), QStringLiteral("163"));

    // The two pop-up menus are menus of the window that never show in its bar.
    mnuCategoryList = new QMenu(this);
    mnuCategoryList->setObjectName(QStringLiteral("mnuCategoryList"));
    mnuCategoryListItems1 = new platform::ui::MenuArray(mnuCategoryList, QStringLiteral("mnuCategoryListItems1"), QString(), this);
    mnuToolbar = new QMenu(this);
    mnuToolbar->setObjectName(QStringLiteral("mnuToolbar"));
    mnuToolbarCustomize = addMenuItem(mnuToolbar, QStringLiteral("mnuToolbarCustomize"), QStringLiteral("601"));

    // Runs just before the menu opens, so the restart command's state is fresh each time it is
    // seen.
    connect(mnuFile, &QMenu::aboutToShow, this, &frmMain::mnuFile_Click);
    connect(mnuFileOpen, &QAction::triggered, this, &frmMain::mnuFileOpen_Click);
    connect(mnuFileSave, &QAction::triggered, this, [this] { (void)mnuFileSave_Click(); }); // a failure was told to the user
    connect(mnuFileSavenRestartTC, &QAction::triggered, this, [this] { (void)mnuFileSavenRestartTC_Click(); }); // likewise
    connect(mnuFileExportToMainMenu, &QAction::triggered, this, &frmMain::mnuFileExportToMainMenu_Click);
    connect(mnuFileExit, &QAction::triggered, this, &frmMain::mnuFileExit_Click);
    connect(mnuSearchFind, &QAction::triggered, this, &frmMain::mnuSearchFind_Click);
    connect(mnuSearchFindNext, &QAction::triggered, this, &frmMain::mnuSearchFindNext_Click);
    connect(mnuViewToolbar, &QAction::triggered, this, &frmMain::mnuViewToolbar_Click);
    connect(mnuViewShowCategoryList, &QAction::triggered, this, &frmMain::mnuViewShowCategoryList_Click);
    connect(mnuViewSortList, &QAction::triggered, this, &frmMain::mnuViewSortList_Click);
    connect(mnuViewOptions, &QAction::triggered, this, &frmMain::mnuViewOptions_Click);
    connect(mnuHelpHelpTopics, &QAction::triggered, this, &frmMain::mnuHelpHelpTopics_Click);
    connect(mnuHelpAbout, &QAction::triggered, this, &frmMain::mnuHelpAbout_Click);
    connect(mnuToolbarCustomize, &QAction::triggered, this, &frmMain::mnuToolbarCustomize_Click);
    connect(mnuCategoryListItems1, &platform::ui::MenuArray::click, this, &frmMain::mnuCategoryListItems1_Click);

    connect(mnuFileExportToClipboard, &QAction::triggered, this, &frmMain::mnuFileExportToClipboard_Click);
}

void frmMain::FillToolbarPictures()
{
    // Stand-ins until the suite's icon library replaces them: open, save,
    // text export, main-menu export, find, sorted list, options, then the
    // save button in the three save modes.
    const QStyle::StandardPixmap pictures[10] = {
        QStyle::SP_DialogOpenButton,       QStyle::SP_DialogSaveButton,   QStyle::SP_FileDialogDetailedView,
        QStyle::SP_FileDialogListView,     QStyle::SP_FileDialogContentsView, QStyle::SP_ArrowDown,
        QStyle::SP_FileDialogInfoView,     QStyle::SP_DialogSaveButton,   QStyle::SP_DriveHDIcon,
        QStyle::SP_DriveFDIcon};
    // Emptied first so that the numbers start at 1 again. Pictures 8 to 10 belong to the save
    // modes, and SetSaveButtonImage reaches them as SaveMode + 7.
    ilsToolbar->clear();
    for (const QStyle::StandardPixmap picture : pictures)
        ilsToolbar->add(QString(), style()->standardIcon(picture));
}

// ---- Start-up ---------------------------------------------------------------------

void frmMain::Form_Load()
{
    // 1. The marker, screen metrics and the suite settings file.
    InitializeGlobals();
    // 2. The shared objects; the icon strip stays hidden.
    CreateProfile(ProgramSectionName);
    // The catalogue gets this window as its owner and asks it for display settings, icon keys and
    // the start menu's hotkeys, so the window must outlive it.
    m_IncFile = std::make_unique<cIncFile>(*this);
    m_RecentFiles = new cRecentFiles(this);
    connect(m_RecentFiles, &cRecentFiles::Click, this, &frmMain::mnuFileRecentFiles_Click);
    csp2 = new cSplitter(this);
    ctlIcons1->hide();
    // 3.
    StoreMenuCaptionsInTags();
    // 4.
    ReadProgramSettings();
    // 5. and 6.
    FillToolbarPictures();
    // Comes after FillToolbarPictures, whose ten pictures it can then replace: the list names ten
    // icons in the same order of use.
    LoadToolbarIconLibrary(ilsToolbar, QStringLiteral("1,2,37,38,21,22,24,4,5,6"));
    CreateMainToolbar(false);
    // 8.
    ApplyLanguageToForm(this);
    ApplyListStyles();
    // 9. and 10.
    CreateColumns();
    // 11.
    picSpliterContainer2->move(1, picSpliterContainer2->y());
    // The splitter works in twips, so the 180 pixels are converted first.
    csp2->MinRightPanelWidth = 180 * OnePixelX();
    csp2->CreateSplitter(picSpliterContainer2, Frame2, ListView2, ListView1, 1, SplitPosition2, 3 * OnePixelX(), 0, 0, 0, 0);
    connect(csp2.data(), qOverload<>(&cSplitter::Resize), this, &frmMain::csp2_Resize);
    // 12. The edit toolbar's entries; their texts follow the input mode.
    if (const platform::ui::Button set = Toolbar2->button(1))
        set->addMenuEntry(MenuEntry(QStringLiteral("a"), GetResourceString(3202) + QStringLiteral("\tInsert")));
    if (const platform::ui::Button remove = Toolbar2->button(3))
        remove->addMenuEntry(MenuEntry(QStringLiteral("b"), GetResourceString(3205)));
    // 13.
    CreateSaveModeMenu();
    // 14. Each switch runs once from the inverted value, which turns it back.
    ToolbarVisible = ToolbarVisible == 1 ? 0 : 1;
    // Going through the click handler sets the toolbar's visibility and the menu tick together
    // with the value, and lays the window out.
    mnuViewToolbar_Click();
    CategoryListVisible = CategoryListVisible == 1 ? 0 : 1;
    mnuViewShowCategoryList_Click();
    // 15.
    SetDocumentChanged(false);
    SyncMainWindowPosition(true);
    // 16.
    Timer1->setEnabled(false);
    Timer1->setInterval(50);
    // 17. The key-list button sits over the key box's arrow.
    Toolbar2->raise();
    cmdAllList->raise();
    QFont bold = cmdAllList->font();
    bold.setBold(true);
    cmdAllList->setFont(bold);
    LayoutInputRow();
    // The first key of a menu command's shortcut (Ctrl of Ctrl+O) ticked its
    // modifier box; the command ends that input, so no box stays ticked.
    for (QAction* action : findChildren<QAction*>())
        if (!action->shortcut().isEmpty())
            connect(action, &QAction::triggered, this, [this] {
                // Alias input, and a combination whose key is already chosen, are left as they
                // are.
                if (!m_AliasMode && cboKeys->currentIndex() < 0)
                    ResetHotkeyInput();
            });
    // 18.
    m_RecentFiles->Setup(NumberOfRecentFiles, mnuFileRecentFiles, GetResourceString(108), GetResourceString(109),
                         GetResourceString(3009), Toolbar1->button(QStringLiteral("a")), QStringLiteral("RecentFiles"));
    // Setup has just tied the list to toolbar button "a". CreateMainToolbar repeats both calls
    // when it replaces that button.
    m_RecentFiles->ReadList(SuiteSettingsFile, ProgramSectionName);
    // 19.
    CreateCommonDialog(CommanderPath);
    // 20.
    mnuSearchFindNext->setEnabled(false);
    cboAlias->setEditText(QString());
    ArrangeModifiersCheckBox();
    UpdateSaveCommands();
    // Form_Activate does nothing until this is set.
    m_Loaded = true;
}

// Stored widths and places are comma-joined lists in column order. An entry that is missing, not a
// number or out of range leaves that column at its default, so a short or damaged list does no
// harm to the others.
void frmMain::CreateColumns()
{
    ListView1->setColumnHeaderIcons(ilsColumnHeader);
    ListView1->clearColumns();
    for (int c = 0; c < 7; ++c)
        ListView1->addColumnTwips(c < 6 ? GetResourceString(kColumnTexts[c]) : QString(), kColumnWidths[c]);
    // The stored positions, applied in the order of the places they name.
    const QStringList positions = ColumnHeadersPosition.split(QLatin1Char(','));
    const QStringList sizes = ColumnHeadersSize.split(QLatin1Char(','));
    QList<std::pair<int, int>> wanted; // place, column
    for (int c = 1; c <= 6; ++c) {
        if (c <= sizes.size())
            if (const std::optional<double> width = LeadingNumber(sizes.at(c - 1)); width && *width >= 0)
                ListView1->setColumnWidthTwips(c, *width);
        if (c <= positions.size())
            if (const std::optional<int> place = WholeNumber(positions.at(c - 1)); place && *place >= 1 && *place <= 6)
                wanted.append({*place, c});
    }
    // Columns are placed from left to right, so a later move does not shift one already placed.
    // Stored places "2,1,3" become the pairs (2,1), (1,2), (3,3); sorted, column 2 goes to place 1
    // first, then column 1 to place 2, then column 3.
    std::stable_sort(wanted.begin(), wanted.end());
    for (const auto& [place, column] : wanted)
        ListView1->setColumnPosition(column, place);
    // The moves above may have pushed the seventh column forward; this puts it back at the end.
    SetDummyColmunWidth();
    ListView1->setFullRowSelect(CommandListFullRowSelect != 0);
    ListView1->setAllowColumnReorder(true);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);

    ListView2->clearColumns();
    ListView2->setFullRowSelect(true);
    ListView2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView2->addColumnTwips(GetResourceString(3220), 2000);
}

void frmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The first activation runs once the window is up and its events settle.
    if (!m_Activated)
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void frmMain::Form_Activate()
{
    // Two showings before the first timer fires queue two calls, and the second ends here.
    if (m_Activated || !m_Loaded)
        return;
    m_Activated = true;
    // A file of another kind found there is refused: no shortcut goes into it.
    const QString ini = TakeFoundSettingsFile(FindWincmdIni(), 3901);
    // Set before the file is opened, because the catalogue asks for it through HostLanguageIsUtf8
    // while reading.
    Utf8Flag = IsHostLanguageUtf8();
    // No file dialog, and a path found by the program itself does not enter the recent files.
    OpenHostSettingsFile(false, ini, false);
    // 4. and 5.
    FillKeyList();
    optHotkey_Click();
    csp2_Resize();
    csp2->CheckSplitterPos = true;
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // ListView1 is dereferenced below, so events that come before it exists go straight to the
    // base class.
    if (!ListView1)
        return QMainWindow::eventFilter(watched, event);
    if (watched == Client && event->type() == QEvent::Resize)
        Form_Resize();
    // The viewport has its new size by its own resize event.
    if (watched == ListView1->viewport() && event->type() == QEvent::Resize)
        FitColumnsToList();
    // Esc goes to UnloadOnEscape with the key code 27, but the event is not consumed and still
    // reaches the list.
    if (event->type() == QEvent::KeyPress && (watched == ListView1 || watched == ListView2)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape)
            UnloadOnEscape(this, 27);
    }
    if (watched == ListView1->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The pop-up menu waits until the release has been fully handled and the click has settled
        // the selection.
        if (mouse->button() == Qt::RightButton)
            QTimer::singleShot(0, this, [this] { ListView1_MouseUp(2); });
    }
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::Form_Resize()
{
    // Resizes also arrive before Form_Load has made the splitter, when there is nothing to lay out
    // yet.
    if (!csp2)
        return;
    // On within the window: the layout also runs before the window first shows.
    const int t = Toolbar1->isVisibleTo(this) ? Toolbar1->sizeHint().height() : 0;
    Toolbar1->setGeometry(0, 0, Client->width(), t);
    picSpliterContainer2->move(picSpliterContainer2->x(), t + 1);
    // What is left for the lists, in twips. With a client 600 pixels high, an input panel of 58
    // and a toolbar of 32, it is 600 - 58 - 32 - 4 = 506 pixels, or 7590 twips at 15 to the pixel.
    const double height = (Client->height() - Picture1->height() - t - 4) * OnePixelY();
    const double width = (Client->width() - 2) * OnePixelY();
    // A window too small to leave any room keeps the lists at their last size.
    if (height > 0 && width > 0)
        csp2->Resize(height, width);
    // Only after the splitter has resized its container is the container's lower edge known, and
    // the input panel hangs from it.
    Picture1->setGeometry(0, picSpliterContainer2->y() + picSpliterContainer2->height(), Client->width(), Picture1->height());
    // The small toolbar stands beside the row in use, the alias box or the key box.
    const int top = m_AliasMode ? cboAlias->y() : cboKeys->y();
    Toolbar2->move(Toolbar2->x(), top - 2);
    SetDummyColmunWidth();
}

// ---- Closing ------------------------------------------------------------------------

void frmMain::closeEvent(QCloseEvent* event)
{
    // Once Form_Unload has run, another close event is accepted without asking about changes
    // again.
    if (m_Unloaded) {
        event->accept();
        return;
    }
    if (Form_QueryUnload()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

// True means the window must stay open: the user cancelled, or the save failed.
bool frmMain::Form_QueryUnload()
{
    return AskSaveChanges() == 2;
}

void frmMain::Form_Unload()
{
    if (m_Unloaded)
        return;
    // Set before any work, so that a second call while this one is running, say during the message
    // below, returns at once.
    m_Unloaded = true;
    UnloadExportList();
    // Puts the seventh column back at the end, so that the places read next for columns 1 to 6 lie
    // between 1 and 6.
    SetDummyColmunWidth();
    QStringList positions, sizes;
    for (int c = 1; c <= 6; ++c) {
        positions << QString::number(ListView1->columnPosition(c));
        // Whole twips in column order, the same form that CreateColumns reads back.
        sizes << QString::number(static_cast<qint64>(std::trunc(ListView1->columnWidthTwips(c))));
    }
    ColumnHeadersPosition = positions.join(QLatin1Char(','));
    ColumnHeadersSize = sizes.join(QLatin1Char(','));
    if (csp2)
        SplitPosition2 = static_cast<int>(std::trunc(csp2->SplitPosition()));
    SyncMainWindowPosition(false);
    // Each write is tried even when an earlier one failed, and the user sees one message at most.
    platform::FirstFailure stored;
    stored.keep(SaveMainWindowPosition());
    stored.keep(SaveViewState());
    if (KeysList())
        stored.keep(KeysList()->Form_Unload());
    // Flushed after all the writes above, including the key list's size, which Form_Unload there
    // only queues.
    stored.keep(ProgramProfile().Flush());
    if (!stored.result())
        platform::ui::msgBox(stored.result().error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
    delete csp2.data();
    delete m_RecentFiles;
    m_RecentFiles = nullptr;
    // Last, as the writes and the flush above still use the shared profile.
    UnloadCommonObjects();
}

// ---- The document ------------------------------------------------------------------

int frmMain::AskSaveChanges()
{
    // The answers are 0 for nothing to save, 6 for saved, 7 for changes given up and 2 for stay.
    // Callers test for 2 alone and go on with the others.
    if (!m_Changed)
        return 0;
    const platform::ui::Answer answer =
        platform::ui::msgBox(GetResourceString(3020) + QStringLiteral("  ") + WincmdIni + QStringLiteral("\r\n"),
                             platform::ui::Buttons::YesNoCancel, platform::ui::MessageIcon::Exclamation);
    switch (answer) {
    case platform::ui::Answer::Yes:
        // A save that failed keeps the document open: the user was told why.
        return mnuFileSave_Click() ? 6 : 2;
    case platform::ui::Answer::No:
        return 7;
    // Cancel, and the box closed in any other way, keep the document.
    default:
        return 2;
    }
}

// Questions come before changes: unsaved work first, then the file dialog. Leaving at either point
// keeps the open document as it was.
void frmMain::OpenHostSettingsFile(bool showDialog, QString fileName, bool addToRecentFiles)
{
    if (AskSaveChanges() == 2)
        return;
    if (showDialog) {
        cCommonDialog& dialog = ProgramCommonDialog();
        dialog.ShowOpenDialog(this, CommanderPath, QString(), 1, QString(), true);
        if (!dialog.Success)
            return;
        fileName = dialog.FileName;
    }
    if (fileName.isEmpty())
        return;
    // Runs before the file is examined, so that whatever it restores is what gets checked below.
    OfferCutOffSaveRestore(fileName);
    // A file Fennox cannot read, or one that is no settings file, never
    // becomes the document: a save would write shortcut sections into it.
    if (const QString problem = SettingsFileProblem(fileName); !problem.isEmpty()) {
        platform::ui::msgBox(problem, platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        // WincmdIni has not been touched yet, so the document that was open stays the open one.
        UpdateSaveCommands();
        return;
    }
    // Must be set before LoadCatalogue, whose readers take the path from this global.
    WincmdIni = fileName;
    LoadCatalogue();
    SetMainWindowTitle(WincmdIni);
    // Whatever loading did to the lists does not count as a change by the user.
    SetDocumentChanged(false);
    if (addToRecentFiles) {
        m_RecentFiles->AddFile(WincmdIni);
        if (const platform::Result<> saved = m_RecentFiles->SaveList(SuiteSettingsFile, ProgramSectionName); !saved)
            platform::ui::msgBox(saved.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
    }
    SetSaveButtonImage();
    ListView1->setFocus();
}

void frmMain::LoadCatalogue()
{
    // Until the current shortcuts of this file are read, nothing may be saved.
    m_LoadComplete = false;
    UpdateSaveCommands();
    // 1.
    const QString commands = FindTotalcmdInc();
    // Without the command file nothing is loaded and m_LoadComplete stays false, so the save and
    // export commands remain disabled.
    if (commands.isEmpty() || !FileExists(commands))
        return;
    // 2.
    ListView1->setSmallIcons(nullptr);
    ctlIcons1->IconsSize = 16;
    ctlIcons1->ReadIcons();
    ctlIcons1->LoadWCMICONS();
    ListView1->setSmallIcons(ctlIcons1->ImageList);
    // 3. to 11.
    m_IncFile->UpdateLocalizedConstants();
    const QString companion = GetHostMenuOrLanguageFile(true, false);
    m_IncFile->ReadTotalcmdInc(commands);
    // Placed before the two ReadExtendedCommand calls, so it acts only on what the command file
    // has brought in.
    m_IncFile->RemoveCommandsWithParameters();
    // This file is looked for in the folder of the opened settings file, so another document may
    // bring other user commands.
    m_IncFile->ReadExtendedCommand(GetFolderFromPath(WincmdIni) + QStringLiteral("Usercmd.ini"));
    m_IncFile->ReadExtendedCommand(companion);
    m_IncFile->CreateCategoryList();
    m_IncFile->TranslateTotalcmdIncFile(RemoveExtension(GetHostMenuOrLanguageFile(false, true)) + QStringLiteral(".inc"));
    ProgressWindow().Finish();
    // 12. to 15.
    ReadStartMenuHotkeys();
    m_IncFile->ReadDefaultShortcuts();
    // DetectSaveMode below looks at the section lines this call leaves in the profile. No other
    // section may be read between the two.
    m_IncFile->ReadCurrentShortcuts();
    // From here on the catalogue holds the file's own shortcuts, and a save can no longer wipe
    // them. UpdateSaveCommands at the end enables the commands.
    m_LoadComplete = true;
    // Needs the default and the current shortcuts, so it follows both readers.
    m_IncFile->MarkUsedDefaultHotkey();
    // 16. to 20.
    FillCategoryList();
    if (const Item all = ListView2->item(1))
        ListView2->setSelectedItem(all);
    m_IncFile->ShowCommands(0, true, ListView1);
    SelectFirstCommand();
    DetectSaveMode();
    FillAliasBox();
    UpdateSaveCommands();
}

// The table has one slot for each of Ctrl+Alt+F1 to F12 and the same keys with Shift. A slot holds
// the display text, the menu item and the name of the key line it came from; slot 0 is unused.
void frmMain::ReadStartMenuHotkeys()
{
    // 1. The display texts from the words in force.
    std::array<QString, 25> texts;
    // Numbers above 12 add the Shift word and count from F1 again: 15 gives Ctrl, Alt, Shift and
    // F3.
    for (int n = 1; n <= 24; ++n) {
        QString text = m_IncFile->mstrCtrlWord + ModifiersSeparator + m_IncFile->mstrAltWord + ModifiersSeparator;
        if (n > 12)
            text += m_IncFile->mstrShiftWord + ModifiersSeparator;
        texts[n] = text + QLatin1Char('F') + QString::number(n > 12 ? n - 12 : n);
    }
    // 2.
    for (StartMenuHotkey& entry : StartMenuHotkeys)
        entry = StartMenuHotkey();
    // 3. The items run until the first missing "menu" key.
    cProfile& profile = ProgramProfile();
    // The lines are kept as read, so that SaveShortcuts can state its change against them.
    m_UserAsRead = profile.SectionLines(kUserSection, WincmdIni);
    for (int i = 1;; ++i) {
        const QString menu = profile.ReadValue(kUserSection, QStringLiteral("menu") + QString::number(i), DataNotFoundString,
                                               WincmdIni, kRoom);
        if (IsDataNotFound(menu))
            break;
        const QString keyName = QStringLiteral("key") + QString::number(i);
        const QString value = profile.ReadValue(kUserSection, keyName, DataNotFoundString, WincmdIni, kRoom);
        // An item without a hotkey is passed over, while a missing "menu" line ends the loop.
        if (IsDataNotFound(value))
            continue;
        // Values outside 1 to 24 have no slot. When two items name the same number, the later one
        // takes the slot.
        const std::optional<int> n = WholeNumber(value);
        if (!n || *n < 1 || *n > 24)
            continue;
        StartMenuHotkeys[*n] = StartMenuHotkey{texts[*n], menu, keyName, false};
    }
}

void frmMain::DetectSaveMode()
{
    // The lines the current-shortcut reader read last: [ShortcutsWin].
    const cProfile& profile = ProgramProfile();
    // A negative count means that the section has no line, and the first mode is taken.
    if (profile.SectionKeysNameAndValueCount < 0) {
        SaveMode = 1;
    } else {
        // The first line decides for the whole file: a value such as "540" gives mode 2, one that
        // begins with "$" gives mode 3, and a command name gives mode 1.
        const QString value = GetLineValue(profile.SectionKeysNameAndValueList(0));
        bool numeric = false;
        (void)value.toDouble(&numeric); // only whether it is a number counts
        if (value.startsWith(QLatin1Char('$')))
            SaveMode = 3;
        else if (numeric)
            SaveMode = 2;
        else
            SaveMode = 1;
    }
    SetSaveButtonImage();
}

// Gives a failure with its reason, Cancelled when the user turned the write down, or the outcome
// of the write. The tables in memory change only after the last flush has succeeded, so a save
// that failed can be tried again with the same data.
platform::Result<SectionWriteOutcome> frmMain::SaveShortcuts(const QString& file)
{
    using Outcome = platform::Result<SectionWriteOutcome>;
    cProfile& profile = ProgramProfile();
    // The save reaches the file whole or not at all: what was queued before
    // goes first, and a refused write drops the sections written before it.
    if (const platform::Result<> earlier = profile.Flush(); !earlier)
        return Outcome::failure(earlier.error());
    // The reassigned hotkeys' keys leave [user] in the same step and the
    // same question as the shortcuts: a change of the items as read, so it
    // reaches the item even where another program has renumbered the menu.
    cSectionWriter writer(profile, AskAboutClash);
    // The [user] lines in memory come from the opened file, so they may be changed only when that
    // same file is written. Windows paths are compared without case.
    const bool userHere = file.compare(WincmdIni, Qt::CaseInsensitive) == 0;
    std::vector<std::pair<QString, QString>> dropped;
    // A key line goes by the name it was read under: if slot 3 was found in "key5", it is "key5"
    // that is dropped.
    for (int n = 1; n <= 24; ++n)
        if (StartMenuHotkeys[n].Reassigned)
            dropped.push_back({StartMenuHotkeys[n].KeyName, QString()});
    const QStringList userNew = LinesWithValues(m_UserAsRead, dropped);
    // Fennox moves no item: each is the one read at its number, as the
    // writer takes a list it is told nothing of.
    const std::size_t user = userHere ? writer.Add(kUserSection, m_UserAsRead, userNew, file, ListShape::Menu) : 0;
    const Outcome written = m_IncFile->SaveHotkeys(writer, file, SaveMode, m_RespellCommands);
    if (!written) {
        // Throws away what was queued, so that a later flush for some other setting cannot write
        // half of this save.
        profile.Discard();
        return written;
    }
    if (*written == SectionWriteOutcome::Cancelled)
        return written;
    // On a failed flush the reassigned marks and m_UserAsRead are still untouched, and the next
    // save makes the same change again.
    if (const platform::Result<> flushed = profile.Flush(); !flushed)
        return Outcome::failure(flushed.error());
    // The call reports whether the rows on screen no longer match the catalogue.
    if (m_IncFile->AcceptSavedHotkeys())
        ShowListsAgain();
    // Only what is on disk ends the reassignment; where the file's start
    // menu is not the one this save made of it, the table is the file's.
    if (userHere && writer.FileDiffers(user)) {
        ReadStartMenuHotkeys();
        return written;
    }
    // The next save must work out its change from what the file holds now.
    if (userHere)
        m_UserAsRead = userNew;
    // The keys have left the start menu, so their slots are emptied and no longer stand for a menu
    // item.
    for (int n = 1; n <= 24; ++n)
        if (StartMenuHotkeys[n].Reassigned)
            StartMenuHotkeys[n] = StartMenuHotkey();
    return written;
}

// The key of the current row is copied first, because ShowCategory fills the list anew and moves
// m_CurrentItem to the first command. The old row is then looked up by that key and not by its old
// handle.
void frmMain::ShowListsAgain()
{
    // The rows were read again from the file: the list shows them, the
    // command the user stood on stays selected where it is still shown.
    const QString current = m_CurrentItem && m_CurrentItem->isValid() ? m_CurrentItem->key() : QString();
    const Item category = ListView2->selectedItem();
    ShowCategory(category && category->isValid() ? category->index() : 1);
    if (const Item again = current.isEmpty() ? Item() : ListView1->item(current)) {
        ListView1_ItemClick(again);
        ListView1->setSelectedItem(again);
    }
    FillAliasBox();
}

void frmMain::TellSaveFailure(const QString& reason) const
{
    platform::ui::msgBox(WincmdIni + QStringLiteral("\r\n\r\n") + reason, platform::ui::Buttons::OK,
                         platform::ui::MessageIcon::Critical);
}

// On every early way out ok stays false; it turns true only when the shortcuts have been written.
void frmMain::Save(bool blnRestart, bool* ok)
{
    *ok = false;
    if (!m_LoadComplete)
        return;
    // The host is closed before anything is written. A user who refuses that ends the save here,
    // with the file and the changed mark as they were.
    if (blnRestart && CloseCommander(-1) == CloseCommanderResult::Cancelled)
        return;
    const platform::Result<SectionWriteOutcome> outcome = SaveShortcuts(WincmdIni);
    // Cancelled at the question about another program's change: nothing was
    // written, and the document keeps its changes.
    const bool saved = outcome && *outcome != SectionWriteOutcome::Cancelled;
    if (saved)
        SetDocumentChanged(false);
    else if (!outcome)
        TellSaveFailure(outcome.error());
    SetSaveButtonImage();
    if (saved) {
        // The automatic export wins over the reminder, so at most one of the two runs, and neither
        // does after a failed or cancelled save.
        if (AlwaysExport != 0)
            ExportToMainMenuFile(QString());
        else if (AlwaysRemindMe != 0)
            ShowExportToMainMenu();
    }
    // Also runs when the user cancelled the write, because the host was already closed above.
    if (blnRestart) // a failed save wrote nothing, so the host finds its files whole
        (void)StartCommander({QStringLiteral("/i=") + WincmdIni}, -1); // StartCommander tells the user its failures
    *ok = saved;
}

bool frmMain::mnuFileSave_Click()
{
    bool ok = false;
    Save(AlwaysRestartTC != 0, &ok);
    return ok;
}

bool frmMain::mnuFileSavenRestartTC_Click()
{
    const int kept = AlwaysRestartTC;
    // The restart setting is forced on for this one save and put back afterwards, so the user's
    // own choice is kept.
    AlwaysRestartTC = 1;
    const bool ok = mnuFileSave_Click();
    AlwaysRestartTC = kept;
    return ok;
}

void frmMain::SetDocumentChanged(bool value)
{
    m_Changed = value;
}

// Call this after each change of m_LoadComplete and each time the toolbar or its menu is rebuilt,
// as new buttons know nothing of the state.
void frmMain::UpdateSaveCommands()
{
    mnuFileSave->setEnabled(m_LoadComplete);
    // The restart command is only switched off here. Its enabled state is otherwise the business
    // of UpdateRestartCommandState.
    if (!m_LoadComplete)
        mnuFileSavenRestartTC->setEnabled(false);
    if (const platform::ui::Button save = Toolbar1->button(QStringLiteral("b"))) {
        save->setEnabled(m_LoadComplete);
        for (int i = 1; i <= save->menuCount(); ++i) {
            platform::ui::ButtonMenu entry = save->menuEntry(i);
            // The separator has no key and needs no state.
            if (entry.key.isEmpty())
                continue;
            // Before loading is complete each entry is disabled. Afterwards the three save modes
            // are enabled, while "sr" keeps the state it has.
            if (!m_LoadComplete || entry.key.compare(QLatin1String("sr"), Qt::CaseInsensitive) != 0)
                entry.enabled = m_LoadComplete;
            save->setMenuEntry(i, entry);
        }
    }
    // The exports write the catalogue's hotkeys: only once they are read.
    mnuFileExportToClipboard->setEnabled(m_LoadComplete);
    mnuFileExportToMainMenu->setEnabled(m_LoadComplete);
    for (const QString& key : {QStringLiteral("c"), QStringLiteral("d")})
        if (const platform::ui::Button button = Toolbar1->button(key))
            button->setEnabled(m_LoadComplete);
}

void frmMain::SetSaveButtonImage()
{
    const platform::ui::Button save = Toolbar1->button(QStringLiteral("b"));
    if (!save)
        return;
    // Modes 1 to 3 give the texts 3000 to 3002, the same ones the drop-down menu shows.
    if (SaveMode >= 1 && SaveMode <= 3)
        save->setToolTipText(GetResourceString(2999 + SaveMode));
    // Mode 2 with the display switched on gives picture 9; in other cases the button has its plain
    // save picture.
    if (ShowSaveMode == 1 && SaveMode >= 1 && SaveMode <= 3)
        save->setImage(SaveMode + 7);
    else
        save->setImage(QStringLiteral("b"));
}

// The widths only grow from fixed minimums, so short texts keep the built places. With 90 for the
// mode buttons, the first box starts at 4 + 90 + 4 = 98; four boxes of 82 + 2 end at 434, and the
// key box stands at 436.
void frmMain::LayoutInputRow()
{
    // Fixed places cut a longer text ("Control +" ran into the Alt box).
    const int modeWidth = std::max({90, optHotkey->sizeHint().width(), optAlias->sizeHint().width()});
    optHotkey->resize(modeWidth, optHotkey->height());
    optAlias->resize(modeWidth, optAlias->height());
    int x = optHotkey->x() + modeWidth + 4;
    // The alias box starts where the modifier boxes do, since it stands in the second row below
    // them.
    cboAlias->move(x, cboAlias->y());
    for (QCheckBox* box : chkCtrlAlt) {
        const int width = std::max(82, box->sizeHint().width());
        box->setGeometry(x, box->y(), width, box->height());
        x += width + 2;
    }
    cboKeys->move(x + 2, cboKeys->y());
    // The key-list button sits over the key box's arrow.
    cmdAllList->setGeometry(cboKeys->x() + cboKeys->width() - 18 - 1, cboKeys->y() + 1, 18, 19);
    // Follows the key box, so it keeps its distance when wider texts push that box to the right.
    Toolbar2->move(cboKeys->x() + cboKeys->width() + 6, Toolbar2->y());
}

void frmMain::FitColumnsToList()
{
    // Columns narrower than the list: the spare width goes to them by their
    // widths, so that descriptions are not cut beside empty space. A list
    // narrower than its columns scrolls; the user's narrowing stays.
    const int available = ListView1->viewport()->width();
    int total = 0;
    for (int c = 1; c <= 6; ++c)
        total += ListView1->columnWidthPixels(c);
    // Stops when no column has a width, which would divide by zero, and when the columns already
    // fill the list.
    if (total <= 0 || available <= total)
        return;
    int given = 0;
    int last = 0;
    for (int c = 1; c <= 6; ++c) {
        const int width = ListView1->columnWidthPixels(c);
        // A column the user has closed stays closed.
        if (width <= 0)
            continue;
        // Widths of 100, 50 and 50 in a list of 301 become 150, 75 and 75, as the division rounds
        // down. The product is taken in 64 bits so that it cannot overflow.
        const int grown = int(qint64(width) * available / total);
        ListView1->setColumnWidthPixels(c, grown);
        given += grown;
        last = c;
    }
    // The pixel lost by rounding in that example goes to the last open column, 75 + 301 - 300 =
    // 76, so the row ends exactly at the edge.
    if (last > 0)
        ListView1->setColumnWidthPixels(last, ListView1->columnWidthPixels(last) + available - given);
}

// The user can drag the seventh column open or between the others. This shuts it and moves it back
// to the end, and does nothing until all seven columns exist.
void frmMain::SetDummyColmunWidth()
{
    if (ListView1->columnCountShown() < 7)
        return;
    if (ListView1->columnWidthPixels(7) > 0)
        ListView1->setColumnWidthPixels(7, 0);
    if (ListView1->columnPosition(7) <= 6)
        ListView1->setColumnPosition(7, 7);
}

// Entries are changed in place, so their enabled states survive. The separator's empty key matches
// none of the four.
void frmMain::SetSaveModeEntryTexts()
{
    const platform::ui::Button save = Toolbar1->button(QStringLiteral("b"));
    if (!save)
        return;
    const std::pair<QString, int> texts[] = {{QStringLiteral("svt"), 3000}, {QStringLiteral("svd"), 3001},
                                             {QStringLiteral("svh"), 3002}, {QStringLiteral("sr"), 116}};
    for (int i = 1; i <= save->menuCount(); ++i) {
        platform::ui::ButtonMenu entry = save->menuEntry(i);
        for (const auto& [key, id] : texts)
            if (entry.key.compare(key, Qt::CaseInsensitive) == 0)
                entry.text = GetResourceString(id);
        save->setMenuEntry(i, entry);
    }
}

void frmMain::CreateSaveModeMenu()
{
    const platform::ui::Button save = Toolbar1->button(QStringLiteral("b"));
    if (!save)
        return;
    // The order is fixed: the restart entry is the fifth, separator included, and
    // UpdateRestartCommandState is called with that number.
    save->clearMenu();
    save->addMenuEntry(MenuEntry(QStringLiteral("svt"), GetResourceString(3000)));
    save->addMenuEntry(MenuEntry(QStringLiteral("svd"), GetResourceString(3001)));
    save->addMenuEntry(MenuEntry(QStringLiteral("svh"), GetResourceString(3002)));
    save->addMenuEntry(MenuEntry(QString(), QStringLiteral("-")));
    save->addMenuEntry(MenuEntry(QStringLiteral("sr"), mnuFileSavenRestartTC->text()));
    UpdateSaveCommands();
}

QString frmMain::BuiltInToolbarLayout() const
{
    return DefaultToolbarLayout;
}

// Clearing the bar loses the buttons' menus and states, so a later rebuild passes true to set up
// the recent files and save modes again. Form_Load passes false, as it does both itself once the
// settings are ready.
void frmMain::CreateMainToolbar(bool blnReloadRecentFile)
{
    Toolbar1->clear();
    CreateToolbarButtons(Toolbar1, ilsToolbar, DefaultToolbarLayout);
    for (int i = 1; i <= Toolbar1->count(); ++i) {
        const platform::ui::Button button = Toolbar1->button(i);
        // The tag is the number of the button's tooltip text. Buttons without a key, such as
        // separators, get none.
        const std::optional<int> id = WholeNumber(button->tag().toString());
        if (id && !button->key().isEmpty())
            button->setToolTipText(GetResourceString(*id));
    }
    if (const platform::ui::Button sorted = Toolbar1->button(QStringLiteral("e")))
        sorted->setValue(SortedList != 0);
    if (blnReloadRecentFile) {
        m_RecentFiles->Setup(NumberOfRecentFiles, mnuFileRecentFiles, GetResourceString(108), GetResourceString(109),
                             GetResourceString(3009), Toolbar1->button(QStringLiteral("a")), QStringLiteral("RecentFiles"));
        m_RecentFiles->ReadList(SuiteSettingsFile, ProgramSectionName);
        CreateSaveModeMenu();
        SetSaveButtonImage();
    }
    UpdateSaveCommands();
    // The new bar may have another height, and the lists below must move with it.
    Form_Resize();
}

void frmMain::ApplyListStyles()
{
    for (QAbstractItemView* list : {static_cast<QAbstractItemView*>(ListView1), static_cast<QAbstractItemView*>(ListView2)}) {
        list->setFrameShape(FixedBorders != 0 ? QFrame::StyledPanel : QFrame::NoFrame);
        // FlatUserInterface 1 gives 2 % 2 = 0 and a plain frame, 0 gives 1 and a sunken one; -1
        // counts as flat too.
        list->setFrameShadow((FlatUserInterface + 1) % 2 == 0 ? QFrame::Plain : QFrame::Sunken);
        QPalette palette = list->palette();
        palette.setColor(QPalette::Text, ColorOf(ForegroundColor));
        palette.setColor(QPalette::Base, ColorOf(BackgroundColor));
        list->setPalette(palette);
    }
    ListView1->setGridLines(CommandListShowLines != 0);
    ListView1->setFullRowSelect(CommandListFullRowSelect != 0);
    ApplyListFonts();
}

void frmMain::ApplyListFonts()
{
    ApplyFontToControl(ListView1, true, FontSize);
    ApplyFontToControl(ListView2, true, FontSize);
}

void frmMain::SetColumnCaptions()
{
    for (int c = 1; c <= 6 && c <= ListView1->columnCountShown(); ++c)
        ListView1->setColumnText(c, GetResourceString(kColumnTexts[c - 1]));
    if (ListView2->columnCountShown() >= 1)
        ListView2->setColumnText(1, GetResourceString(3220));
}

// Brings a running window over to another language without reading the file again: captions, the
// modifier words inside the hotkey texts, and the drop-down entries.
void frmMain::ApplyLanguageChange()
{
    ApplyLanguageToForm(this);
    // The modifier words in the shown hotkey texts, then in the catalogue.
    const std::pair<int, QString*> words[] = {{404, &m_IncFile->mstrCtrlWord}, {405, &m_IncFile->mstrAltWord},
                                              {406, &m_IncFile->mstrShiftWord}, {416, &m_IncFile->mstrWinWord},
                                              {411, &m_IncFile->mstrNumWord}};
    for (const auto& [id, word] : words) {
        // The old word is still needed to find it in the texts, so the catalogue's word is
        // overwritten only after the replacement. If Ctrl becomes Strg, "Ctrl+A" in the list turns
        // into "Strg+A".
        const QString replacement = GetResourceString(id).trimmed();
        ReplaceInHotkeyTexts(*word, replacement);
        *word = replacement;
    }
    ApplyListFonts();
    SetColumnCaptions();
    if (const platform::ui::Button set = Toolbar2->button(1); set && set->menuCount() >= 1) {
        platform::ui::ButtonMenu entry = set->menuEntry(1);
        // The entry's text depends on the input mode, so the mode in force is looked at here. The
        // part after the tab is the shortcut shown beside it.
        entry.text = GetResourceString(m_AliasMode ? 3222 : 3202) + QStringLiteral("\tInsert");
        set->setMenuEntry(1, entry);
    }
    if (const platform::ui::Button remove = Toolbar2->button(3); remove && remove->menuCount() >= 1) {
        platform::ui::ButtonMenu entry = remove->menuEntry(1);
        entry.text = GetResourceString(m_AliasMode ? 3223 : 3205);
        remove->setMenuEntry(1, entry);
    }
    SetSaveModeEntryTexts();
    LayoutInputRow();
    m_RecentFiles->ChangeLanguage();
    if (FindWindowShown)
        ApplyLanguageToForm(&SearchWindow());
}

// ---- Menu and toolbar handlers ---------------------------------------------------------

void frmMain::mnuFile_Click()
{
    // The order matters: this call may enable the restart command, and the test after it must have
    // the last word while nothing is loaded.
    UpdateRestartCommandState(QStringLiteral("b"), 5);
    if (!m_LoadComplete)
        mnuFileSavenRestartTC->setEnabled(false);
}

void frmMain::mnuFileOpen_Click()
{
    OpenHostSettingsFile(true, QString(), true);
}

void frmMain::mnuFileExportToMainMenu_Click()
{
    // Unsaved changes stop the export with a message. Save goes straight to ShowExportToMainMenu,
    // having cleared the changed mark before.
    if (m_Changed) {
        platform::ui::msgBox(GetResourceString(3210), platform::ui::Buttons::OK, platform::ui::MessageIcon::Information);
        return;
    }
    ShowExportToMainMenu();
}

void frmMain::ShowExportToMainMenu()
{
    frmExportToMainMenu dialog(this);
    platform::ui::showModal(&dialog);
}

void frmMain::mnuFileRecentFiles_Click(int Index)
{
    // The entry two places past the last file is the one that clears the list; an emptied list is
    // stored at once.
    if (Index == m_RecentFiles->Max() + 2) {
        if (m_RecentFiles->Clear())
            if (const platform::Result<> saved = m_RecentFiles->SaveList(SuiteSettingsFile, ProgramSectionName); !saved)
                platform::ui::msgBox(saved.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
        return;
    }
    const QString path = ExpandPath(m_RecentFiles->ListItems(Index));
    if (IsDataNotFound(path))
        return;
    // A file that still exists is opened and moves through AddFile again. One that is gone is
    // reported, taken off the list, and the shorter list is stored.
    if (FileExists(path)) {
        OpenHostSettingsFile(false, path, true);
        return;
    }
    platform::ui::msgBox(GetResourceString(3021) + QLatin1Char(' ') + path + QStringLiteral("\r\n\r\n") + GetResourceString(3022),
                         platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
    m_RecentFiles->RemoveFile(Index, true);
    if (const platform::Result<> saved = m_RecentFiles->SaveList(SuiteSettingsFile, ProgramSectionName); !saved)
        platform::ui::msgBox(saved.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
}

void frmMain::mnuFileExit_Click()
{
    close();
}

void frmMain::mnuHelpHelpTopics_Click()
{
    ShowHelpFile(this);
}

void frmMain::mnuHelpAbout_Click()
{
    frmAbout about(this);
    about.exec();
}

void frmMain::mnuSearchFind_Click()
{
    ShowSearchWindow();
    // Until the text or an option changes, row 0 is skipped.
    SearchWindow().mlngSearchStartPosition = 1;
    FindWindowShown = true;
}

void frmMain::mnuSearchFindNext_Click()
{
    SearchWindow().FindNextString();
}

// The arrows come off all columns first. When sorting is switched on, SortCommandList puts one
// back on the sorted column.
void frmMain::mnuViewSortList_Click()
{
    for (int c = 1; c <= 6; ++c)
        ListView1->setColumnIcon(c, {});
    if (SortedList != 0) {
        SortedList = 0;
        mnuViewSortList->setChecked(false);
        if (const platform::ui::Button sorted = Toolbar1->button(QStringLiteral("e")))
            sorted->setValue(false);
        ListView1->setSorted(false);
    } else {
        SortedList = 1;
        SortCommandList();
    }
    // The rows are filled again, because the catalogue learns the new SortedList value through
    // DisplaySettings.
    RefreshHotkeysList();
}

void frmMain::mnuViewShowCategoryList_Click()
{
    if (CategoryListVisible == 1) {
        CategoryListVisible = 0;
        mnuViewShowCategoryList->setChecked(false);
        csp2->SetLeftPanelVisible(false);
        // Hiding the list while a single category is shown brings all the commands back.
        const Item selected = ListView2->selectedItem();
        if (selected && selected->index() != 1)
            ShowAllCategory();
    } else {
        CategoryListVisible = 1;
        mnuViewShowCategoryList->setChecked(true);
        csp2->SetLeftPanelVisible(true);
    }
}

void frmMain::mnuViewToolbar_Click()
{
    ToolbarVisible = ToolbarVisible != 1 ? 1 : 0;
    Toolbar1->setVisible(ToolbarVisible == 1);
    mnuViewToolbar->setChecked(ToolbarVisible == 1);
    Form_Resize();
}

void frmMain::mnuViewOptions_Click()
{
    // The language settings are copied before the dialog, which changes the globals directly;
    // comparing afterwards tells whether the texts must be renewed.
    const int useDefaultLanguage = UseDefaultLanguage;
    const QString languageFile = LanguageFile;
    ListRefreshNeeded = false;
    {
        // The inner block destroys the dialog before the lists and texts below are refreshed.
        frmOptions dialog(this);
        platform::ui::showModal(&dialog);
    }
    // The options can change how the modifiers are arranged, so a half-entered combination is
    // dropped before the boxes are placed anew.
    ResetHotkeyInput();
    ArrangeModifiersCheckBox();
    if (ListRefreshNeeded)
        RefreshHotkeysList();
    if (UseDefaultLanguage != useDefaultLanguage || LanguageFile.compare(languageFile, Qt::CaseInsensitive) != 0)
        ApplyLanguageChange();
}

void frmMain::mnuToolbarCustomize_Click()
{
    frmToolbarCustomize dialog(this);
    platform::ui::showModal(&dialog);
}

void frmMain::mnuCategoryListItems1_Click(int Index)
{
    // The tag is the catalogue index of the category's own row, put there by FillCategoryList.
    const QString tag = platform::ui::tag(mnuCategoryListItems1->item(Index)).toString();
    // Jumping to a row works only in the unsorted list of all commands. Otherwise the category is
    // shown alone; menu item 0 is row 2 of the category list, because row 1 is All.
    if (SortedList != 0 || ShownCategories() != CategoryShown::All) {
        ShowCategory(Index + 2);
        return;
    }
    // All shown: the category's own row comes to the top of the view.
    const Item row = ListView1->item(kItemKeyPrefix + tag);
    if (!row)
        return;
    // Scrolling to the end first means that the wanted row is then reached from below, and stops
    // at the top edge of the view instead of the bottom.
    if (const Item last = ListView1->item(ListView1->count()))
        last->ensureVisible();
    ListView1->setSelectedItem(row);
    row->ensureVisible();
    ListView1_ItemClick(row);
}

void frmMain::Toolbar1_ButtonClick(const platform::ui::Button& Button)
{
    // Lets pending events, such as the redrawing of the pressed button, finish before a command
    // that may take long or open a dialog.
    QCoreApplication::processEvents();
    const QString key = Button ? Button->key().toLower() : QString();
    if (key == QLatin1String("a"))
        mnuFileOpen_Click();
    else if (key == QLatin1String("b"))
        (void)mnuFileSave_Click(); // a failure was told to the user
    else if (key == QLatin1String("c"))
        mnuFileExportToClipboard_Click();
    else if (key == QLatin1String("d"))
        mnuFileExportToMainMenu_Click();
    else if (key == QLatin1String("g"))
        mnuSearchFind_Click();
    else if (key == QLatin1String("e"))
        mnuViewSortList_Click();
    else if (key == QLatin1String("f"))
        mnuViewOptions_Click();
}

void frmMain::Toolbar1_ButtonDropDown(const platform::ui::Button& Button)
{
    Q_UNUSED(Button);
    // The states are refreshed as the menu drops down, with UpdateSaveCommands last, so that
    // nothing is enabled while the file is not loaded.
    UpdateRestartCommandState(QStringLiteral("b"), 5);
    UpdateSaveCommands();
}

void frmMain::Toolbar1_ButtonMenuClick(const platform::ui::Button& Button, const platform::ui::ButtonMenu& ButtonMenu)
{
    Q_UNUSED(Button);
    const QString key = ButtonMenu.key.toLower();
    // The position in modeKeys is the save mode: "svt" is 1, "svd" is 2 and "svh" is 3. Place 0 is
    // empty and skipped, so the separator's empty key cannot match.
    const int modes[] = {0, 1, 2, 3};
    const QString modeKeys[] = {QString(), QStringLiteral("svt"), QStringLiteral("svd"), QStringLiteral("svh")};
    for (int mode : modes)
        if (mode > 0 && key == modeKeys[mode]) {
            // The mode must be set before the save, which reads it. It stays in force for later
            // saves, while the respelling holds for this one alone.
            SaveMode = mode;
            // The user chose the form: every command is written in it.
            m_RespellCommands = true;
            (void)mnuFileSave_Click(); // a failure was told to the user
            m_RespellCommands = false;
            return;
        }
    if (key == QLatin1String("sr"))
        (void)mnuFileSavenRestartTC_Click(); // likewise
    // The recent files' entries raise their own click.
}

void frmMain::Toolbar1_MouseUp(int Button, int Shift, double x, double y)
{
    Q_UNUSED(Shift);
    Q_UNUSED(y);
    // Only the right button, number 2, is handled here.
    if (Button != 2)
        return;
    const int ignore =
        WholeNumber(ProgramProfile().ReadValue(ProgramSectionName, QStringLiteral("ToolbarIgnoreRightClick"),
                                               QStringLiteral("0"), SuiteSettingsFile, kRoom))
            .value_or(0);
    const platform::ui::Button find = Toolbar1->button(QStringLiteral("g"));
    // A right click on the find button repeats the search, unless the setting
    // ToolbarIgnoreRightClick is other than 0. The position is in twips, and one pixel at each
    // edge is left out.
    if (find && ignore == 0 && x > find->leftTwips() + OnePixelX() && x < find->leftTwips() + find->widthTwips() - OnePixelX()) {
        if (mnuSearchFindNext->isEnabled())
            mnuSearchFindNext_Click();
        // Returns even when there is nothing to repeat, so the find button does not show the
        // toolbar's own menu.
        return;
    }
    platform::ui::popupMenu(mnuToolbar);
}

// ---- The lists ----------------------------------------------------------------------------

void frmMain::FillCategoryList()
{
    // The entries are unloaded from the top down to 1. Entry 0 is the array's first item and
    // stays, to be used again for the first category.
    for (int k = mnuCategoryListItems1->upperBound(); k > 0; --k)
        mnuCategoryListItems1->unload(k);
    ListView2->clear();
    if (const Item all = ListView2->add(0, QString(), m_IncFile->GetCategoryName(0)))
        all->setTag(m_IncFile->GetCategoryIndex(0));
    for (int i = 1; i <= m_IncFile->CategoryListCount(); ++i) {
        // Category i becomes menu entry i - 1 and list row i + 1, as All has row 1. The menu's
        // click handler relies on that distance of two.
        const int k = i - 1;
        QAction* item = k > 0 ? mnuCategoryListItems1->load(k) : mnuCategoryListItems1->item(0);
        const Item row = ListView2->add(0, QString(), m_IncFile->GetCategoryName(i));
        if (row)
            row->setTag(m_IncFile->GetCategoryIndex(i));
        if (item && row) {
            item->setText(row->text());
            platform::ui::setTag(item, row->tag());
        }
    }
}

// Row 1 shows everything. A row that does not exist changes nothing, which covers calls made while
// the list is still empty.
void frmMain::ShowCategory(int r)
{
    const Item row = ListView2->item(r);
    if (!row)
        return;
    ListView2->setSelectedItem(row);
    row->ensureVisible();
    if (r == 1)
        m_IncFile->ShowCommands(0, true, ListView1);
    else
        m_IncFile->ShowCommands(row->tag().toString().toInt() + 1, false, ListView1);
    SelectFirstCommand();
}

void frmMain::ListView2_ItemClick(const Item& Item)
{
    if (Item && Item->isValid())
        ShowCategory(Item->index());
}

// Also called by code that selects a row, since setting the selection alone does not update
// m_CurrentItem or the input panel. Heading rows become current too, but the panel is disabled for
// them.
void frmMain::ListView1_ItemClick(const Item& Item)
{
    if (!Item || !Item->isValid())
        return;
    m_CurrentItem = Item;
    cboAlias->setEditText(QString());
    EnableInputPanel(IsCommandRow(Item));
}

void frmMain::SelectFirstCommand()
{
    if (ListView1->count() == 0) {
        // With no rows left the handle is dropped, so that nothing acts on a row of an earlier
        // filling.
        m_CurrentItem.reset();
        EnableInputPanel(false);
        return;
    }
    // Headings are passed over: in the unsorted list the first row is often one, and it takes no
    // hotkey.
    for (const Item& row : ListView1->items())
        if (IsCommandRow(row)) {
            ListView1_ItemClick(row);
            ListView1->setSelectedItem(row);
            return;
        }
}

void frmMain::ShowAllCategory()
{
    ShowCategory(1);
}

void frmMain::RefreshHotkeysList()
{
    const Item selected = ListView2->selectedItem();
    ShowCategory(selected ? selected->index() : 1);
}

// A click does nothing while sorting is off. Otherwise the clicked column, the order and the arrow
// are stored in SortedColumn and SortOrder, which SortCommandList uses to sort the same way again.
void frmMain::ListView1_ColumnClick(int c)
{
    SetDummyColmunWidth();
    if (c == 7 || SortedList == 0)
        return;
    for (int col = 1; col <= 7; ++col)
        ListView1->setColumnIcon(col, {});
    // Codes sort by the padded key column, so 9 comes before 10.
    const int keyColumn = c == 3 ? 7 : c;
    Qt::SortOrder order;
    // A click on the sorted column turns the order round; another column takes over the order last
    // used.
    if (c == SortedColumn)
        order = ListView1->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    else
        order = SortOrder == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
    // Sorting is off while key and order change, so the rows are sorted once and not after each
    // step.
    ListView1->setSorted(false);
    // Sort keys count from 0: a click on column 3 sorts by column 7, which is key 6.
    ListView1->setSortKey(keyColumn - 1);
    ListView1->setSortOrder(order);
    ListView1->setSorted(true);
    SortOrder = order == Qt::DescendingOrder ? 1 : 0;
    // Ascending is picture 1, the arrow up, and descending picture 2.
    ListView1->setColumnIcon(c, SortOrder + 1);
    SortedColumn = c;
}

void frmMain::SortCommandList()
{
    if (SortedList == 0)
        return;
    // A stored column outside 1 to 6 becomes 4, and a stored order other than 0 or 1 becomes 1,
    // which is descending.
    if (SortedColumn < 1 || SortedColumn > 6)
        SortedColumn = 4;
    if (SortOrder < 0 || SortOrder > 1)
        SortOrder = 1;
    if (const platform::ui::Button sorted = Toolbar1->button(QStringLiteral("e")))
        sorted->setValue(true);
    mnuViewSortList->setChecked(true);
    // The click on the remembered column flips the order back to SortOrder.
    ListView1->setSorted(false);
    // With SortOrder 1 the list is set to ascending here, the click turns it to descending, and
    // SortOrder ends at 1 again.
    ListView1->setSortOrder(SortOrder == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
    ListView1_ColumnClick(SortedColumn);
    // The first row is made current and scrolled into view, as sorting has moved the former one.
    if (const Item first = ListView1->item(1)) {
        ListView1_ItemClick(first);
        first->ensureVisible();
        ListView1->setSelectedItem(first);
    }
}

// Call this after a command has gained or lost a hotkey: the icon and the colours both come from
// that one fact. Heading rows are left alone.
void frmMain::SetSubItemsColor(const Item& lvItem)
{
    if (!IsCommandRow(lvItem))
        return;
    const int i = lvItem->tag().toInt();
    const bool has = m_IncFile->GetCommandHasHotkey(i);
    const QColor color = ColorOf(has ? CommandWithHotkeyColor : CommandWithoutHotkeyColor);
    lvItem->setSmallIcon(ctlIcons1->GetIconKey(lvItem->subItem(SubCode), has));
    lvItem->setForeColor(color);
    for (int sub : {SubName, SubCode, SubUser, SubAlias})
        lvItem->setSubItemForeColor(sub, color);
    // A default-hotkey cell that has a tag keeps its own colour.
    if (lvItem->subItemTag(SubDefault).toString().isEmpty())
        lvItem->setSubItemForeColor(SubDefault, color);
}

void frmMain::ReloadIcons()
{
    // The view lets go of the image list while it is being filled again and takes it back when it
    // is complete.
    ListView1->setSmallIcons(nullptr);
    ctlIcons1->ReadIcons();
    ctlIcons1->LoadWCMICONS();
    ListView1->setSmallIcons(ctlIcons1->ImageList);
}

void frmMain::csp2_Resize()
{
    if (ListView2->columnCountShown() < 1)
        return;
    // A hidden or closed panel has a viewport without width, which gives a negative result below
    // and leaves the column as it is.
    const int pixels = ListView2->viewport()->width() > 0 ? ListView2->width() : 0;
    // A panel 200 pixels wide without a scroll bar gets a column of 192, so the single column
    // fills it without running past its edge.
    const int width = pixels - 8 - ScrollBarWidthIfNeeded(ListView2, ListView2->count());
    if (width > 0)
        ListView2->setColumnWidthPixels(1, width);
}

// Covers the start menu table and the rows now shown. The catalogue's own words are changed by the
// caller.
void frmMain::ReplaceInHotkeyTexts(const QString& strFind, const QString& strReplacement)
{
    for (int n = 1; n <= 24; ++n)
        if (!StartMenuHotkeys[n].HotkeyText.isEmpty())
            StartMenuHotkeys[n].HotkeyText = ReplaceIgnoringCase(StartMenuHotkeys[n].HotkeyText, strFind, strReplacement);
    for (const Item& row : ListView1->items())
        for (int sub : {SubDefault, SubUser}) {
            const QString text = row->subItem(sub);
            // The text for an undefined hotkey is a marker that is compared elsewhere, so it must
            // not be altered even if it contains the word.
            if (text.compare(UndefinedHotkey, Qt::CaseInsensitive) != 0)
                row->setSubItem(sub, ReplaceIgnoringCase(text, strFind, strReplacement));
        }
}

void frmMain::ListView1_MouseUp(int Button)
{
    if (Button != 2)
        return;
    // The category menu is held back only when the list is sorted and the category list is hidden
    // at the same time.
    if (SortedList == 0 || CategoryListVisible == 1)
        platform::ui::popupMenu(mnuCategoryList);
}

// ---- CatalogueOwner ---------------------------------------------------------------------------

void frmMain::RestoreStartMenuHotkey(const QString& strHotkey)
{
    // A result of 0 or less means that no reassigned slot has this hotkey. Clearing the mark keeps
    // the item's key line in [user] at the next save.
    const int n = FindReassignedStartMenuHotkey(strHotkey);
    if (n > 0)
        StartMenuHotkeys[n].Reassigned = false;
}

QString frmMain::GetIconKey(const QString& strCode, bool blnGetHasHotkeyIcon) const
{
    return ctlIcons1->GetIconKey(strCode, blnGetHasHotkeyIcon);
}

QString frmMain::HasHotkeyIconKey() const
{
    return ctlIcons1->HasHotkeyIconKey();
}

QString frmMain::HasNotHotkeyIconKey() const
{
    return ctlIcons1->HasNotHotkeyIconKey();
}

QString frmMain::CommentIconKey() const
{
    return ctlIcons1->CommentIconKey();
}

// The globals are copied into one member at each call. A caller that keeps the reference sees old
// values until the next call, and then the new ones.
const CatalogueDisplaySettings& frmMain::DisplaySettings() const
{
    m_Display.MultiHotkeySeparator = MultiHotkeySeparator;
    m_Display.UndefinedHotkey = UndefinedHotkey;
    m_Display.ModifiersSeparator = ModifiersSeparator;
    m_Display.ModifiersKeySequence = ModifiersKeySequence;
    m_Display.ReverseOrderHotkey = ReverseOrderHotkey;
    m_Display.SortedList = SortedList;
    m_Display.CommentForeColor = ColorOf(CommentForeColor);
    m_Display.CommandWithHotkeyColor = ColorOf(CommandWithHotkeyColor);
    m_Display.CommandWithoutHotkeyColor = ColorOf(CommandWithoutHotkeyColor);
    return m_Display;
}

bool frmMain::HostLanguageIsUtf8() const
{
    return Utf8Flag;
}

void frmMain::SetLastFileWasUtf8(bool blnValue)
{
    FileHadBom = blnValue;
}

// ---- The find window's step ----------------------------------------------------------------------

int frmMain::FindString(const QString& strString, int lngStartItem, int lngColumnNo, int lngWholeWord)
{
    const QString wanted = lngWholeWord == 1 ? QLatin1Char(' ') + strString + QLatin1Char(' ') : strString;
    const int last = m_IncFile->LinesCount();
    for (int i = std::max(0, lngStartItem); i <= last; ++i) {
        // Headings are not searched, only built-in and user commands.
        const int type = m_IncFile->GetCommandType(i);
        if (type != CommandRecord::TypeCommand && type != CommandRecord::TypeUserCommand)
            continue;
        QString field;
        switch (lngColumnNo) {
        case 0: field = m_IncFile->GetCommandDefaultDescription(i); break;
        case 1: field = m_IncFile->GetCommandName(i); break;
        case 2: field = m_IncFile->GetCommandCode(i); break;
        case 3: field = m_IncFile->GetCommandDefaultHotkey(i); break;
        case 4: field = m_IncFile->GetCommandUserHotkey(i); break;
        default: field = m_IncFile->GetCommandAliasHotkey(i); break;
        }
        // Spaces are put around the field as well, so a word at its start or end is found: " copy
        // " occurs in " copy files ". A word next to a comma is not matched, as only spaces bound
        // it.
        if (lngWholeWord == 1)
            field = QLatin1Char(' ') + field + QLatin1Char(' ');
        if (!field.contains(wanted, Qt::CaseInsensitive))
            continue;
        const Item row = ListView1->item(kItemKeyPrefix + QString::number(i));
        // A hit outside the shown category counts as none here: the caller
        // widens to All and searches again. (A hit on the last row gives
        // LinesCount + 1, so this must lie above it.)
        if (!row)
            return last + 2;
        // The hit becomes the current command just as if the user had clicked it, so the input
        // panel acts on it.
        ListView1_ItemClick(row);
        ListView1->setSelectedItem(row);
        row->ensureVisible();
        return i + 1;
    }
    // A start past the last line searches nothing and moves one further: 100 with 99 lines gives
    // 101, the same as no hit.
    return lngStartItem > last ? lngStartItem + 1 : last + 2;
}

int frmMain::LinesCount() const
{
    // Before Form_Load has made the catalogue the answer is -1, below the smallest valid index.
    return m_IncFile ? m_IncFile->LinesCount() : -1;
}

CommandListFindStep::CategoryShown frmMain::ShownCategories() const
{
    const Item selected = ListView2->selectedItem();
    // No selected row is told apart from a single category.
    if (!selected)
        return CategoryShown::None;
    return selected->index() == 1 ? CategoryShown::All : CategoryShown::One;
}

QList<FindServices::Column> frmMain::FindColumns() const
{
    // The order is that of lngColumnNo in FindString, from 0 for the description to 5 for the
    // alias. Moving an entry here without its case there would search the wrong field.
    return {{3241, QStringLiteral("&Description")},     {3242, QStringLiteral("Co&mmand")},
            {3243, QStringLiteral("&Code")},            {3244, QStringLiteral("D&efault hotkey")},
            {3245, QStringLiteral("&User-defined hotkey")}, {3246, QStringLiteral("&Alias")}};
}

QWidget* frmMain::FindFocusList() const
{
    return ListView1;
}

QAction* frmMain::FindNextMenuItem() const
{
    return mnuSearchFindNext;
}

} // namespace fennox
