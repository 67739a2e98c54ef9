/*
 * Builds the main window, brings the stored settings and the first document into it, and stores
 * the layout again when it closes. The constructor makes only controls, menus and the document;
 * Form_Load reads the settings and needs them, and Form_Activate, run by the first show event,
 * needs what Form_Load created. Global settings are the shared state: SyncDocumentSettings copies
 * them into the document and the catalogue, ApplyFormLook paints them. A resize passes from
 * ResizeForm through the outer splitter to the inner one. Closing asks about unsaved changes first
 * and then runs Form_Unload once.
 */
#include "drusk/frmMain.h"

#include "common/ProgramServices.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/cRecentFiles.h"
#include "common/cSplitter.h"
#include "common/ctlIcons.h"
#include "common/frmMnemonics.h"
#include "common/frmProgress.h"
#include "common/globals.h"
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
#include "drusk/frmImportOption.h"
#include "drusk/mCatalogueLoad.h"
#include "drusk/mGlobals.h"
#include "drusk/mProgramSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>

#include <cmath>

namespace drusk {

using platform::ui::Button;
using platform::ui::ButtonMenu;
using platform::ui::ButtonStyle;

// Entries are parted by bars and their fields by commas. The first field is the button's key,
// which Toolbar1_ButtonClick tests, the third its picture number and the fourth the text id of the
// matching menu item: a has 102, as mnuFileNew does. Button q comes after m and so has picture 14,
// while n, o and p have 15 to 17.
const QString frmMain::DefaultToolbarLayout = QStringLiteral(
    "a,0,1,102,1|b,5,2,103,1|c,5,3,104,1|-,-,-,-,1|d,0,4,122,1|e,0,5,123,1|f,0,6,124,1|g,0,7,125,1|-,-,-,-,1|"
    "h,0,8,132,1|i,0,9,133,1|-,-,-,-,1|j,0,10,129,1|k,0,11,130,1|l,0,12,131,1|-,-,-,-,1|m,0,13,134,1|"
    "q,0,14,251,1|-,-,-,-,1|n,1,15,149,1|o,1,16,144,1|-,-,-,-,1|p,0,17,150,1");

namespace {

// Which icons of the suite's library the toolbar pictures 1 to 20 take.
const QString kToolbarIconList = QStringLiteral("0,1,2,7,8,9,10,11,13,15,17,19,20,21,22,23,24,4,5,6");

// Falls back to the screen's own value while the global is still 0; otherwise the minimum pane
// sizes computed from it would become 0.
int PixelX()
{
    return TwipsPerPixelX > 0 ? TwipsPerPixelX : platform::ui::twipsPerPixelX();
}

// A built-in toolbar picture: a coloured square with a letter, replaced by
// the icon library's picture when the library is there.
QPixmap DrawnPicture(const QColor& colour, const QString& letter)
{
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined contents, so it must be filled before anything is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(150), 2));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(3, 3, 26, 26), 5, 5);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(17);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, letter);
    return pixmap;
}

// Pixel rows count downwards: the descending mark has its tip at row 11 and points down, the
// ascending one has it at row 6 and points up.
QPixmap SortMark(bool blnDescending)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 96, 96));
    QPolygonF triangle;
    if (blnDescending)
        triangle << QPointF(4, 6) << QPointF(12, 6) << QPointF(8, 11);
    else
        triangle << QPointF(4, 11) << QPointF(12, 11) << QPointF(8, 6);
    p.drawPolygon(triangle);
    return pixmap;
}

// A menu item whose caption is its text id until the window is translated.
QAction* Item(QMenu* menu, const char* name, int id, const QKeySequence& shortcut = {})
{
    return platform::ui::addMenuItem(menu, QString::fromLatin1(name), QString::number(id), shortcut);
}

// A caption of a single hyphen stands for a separator line.
void Separator(QMenu* menu)
{
    platform::ui::addMenuItem(menu, QString(), QStringLiteral("-"));
}

} // namespace

// The order matters: the document works on TreeView1, and ConnectEditCommands looks up menu items
// by name, so controls and menus must be there first.
frmMain::frmMain(const QString& strCommandLine, QWidget* parent) : QMainWindow(parent), m_CommandLine(strCommandLine)
{
    setObjectName(QStringLiteral("frmMain"));
    CreateControls();
    CreateMenus();
    Document = std::make_unique<MenuDocument>(*TreeView1, Catalogue, *this);
    ConnectEditCommands();
}

frmMain::~frmMain() = default;

// The window contains an outer pane with the tree and a second container, and that container holds
// the category list and the command list. Each of the two levels has its own splitter frame, which
// Form_Load and the view commands put to use.
void frmMain::CreateControls()
{
    Toolbar1 = new platform::ui::Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    addToolBar(Qt::TopToolBarArea, Toolbar1);

    StatusBar1 = new platform::ui::StatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    // Panels are later addressed by number in this order: 1 shows the command count, 2 the current
    // menu.
    StatusBar1->addPanel(QStringLiteral("count"), QString(), platform::ui::StatusPanel::Contents);
    StatusBar1->addPanel(QStringLiteral("menu"), QString(), platform::ui::StatusPanel::Spring);

    // The splitters place the panes themselves: no layouts below this.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("picClient"));
    setCentralWidget(client);
    picSpliterContainer = new QWidget(client);
    picSpliterContainer->setObjectName(QStringLiteral("picSpliterContainer"));
    TreeView1 = new platform::ui::TreeView(picSpliterContainer);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    fraSpliter = new QFrame(picSpliterContainer);
    fraSpliter->setObjectName(QStringLiteral("fraSpliter"));
    picSpliterContainer2 = new QWidget(picSpliterContainer);
    picSpliterContainer2->setObjectName(QStringLiteral("picSpliterContainer2"));
    ListView2 = new platform::ui::ListView(picSpliterContainer2);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    fraSpliter2 = new QFrame(picSpliterContainer2);
    fraSpliter2->setObjectName(QStringLiteral("fraSpliter2"));
    ListView1 = new platform::ui::ListView(picSpliterContainer2);
    ListView1->setObjectName(QStringLiteral("ListView1"));

    ctlIcons1 = new ctlIcons(this);
    ctlIcons1->setObjectName(QStringLiteral("ctlIcons1"));
    Picture32 = new QLabel(this);
    Picture32->setObjectName(QStringLiteral("Picture32"));
    Picture32->hide();
    Timer1 = new platform::ui::Timer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    ilsToolBar = new platform::ui::ImageList(this, 32);
    ilsToolBar->setObjectName(QStringLiteral("ilsToolBar"));
    ilsColumnHeader = new platform::ui::ImageList(this, 16);
    ilsColumnHeader->setObjectName(QStringLiteral("ilsColumnHeader"));
    // The marks are drawn in code, so the sort direction shows without an icon file.
    ilsColumnHeader->add(QStringLiteral("up"), SortMark(false));
    ilsColumnHeader->add(QStringLiteral("down"), SortMark(true));
    LoadBuiltInToolbarImages();

    connect(Toolbar1, &platform::ui::Toolbar::buttonClick, this, &frmMain::Toolbar1_ButtonClick);
    connect(Toolbar1, &platform::ui::Toolbar::buttonMenuClick, this, &frmMain::Toolbar1_ButtonMenuClick);
    // A button's drop-down runs the same handler as the opening of the File menu, so both are
    // prepared in the same way.
    connect(Toolbar1, &platform::ui::Toolbar::buttonDropDown, this, [this](const Button&) { mnuFile_Click(); });
    connect(ListView2, &platform::ui::ListView::itemClick, this, &frmMain::ListView2_ItemClick);
    connect(ListView1, &platform::ui::ListView::itemClick, this, &frmMain::ListView1_ItemClick);
    connect(ListView1, &platform::ui::ListView::columnClick, this, &frmMain::ListView1_ColumnClick);
    connect(TreeView1, &platform::ui::TreeView::nodeClick, this, &frmMain::TreeNodeClick);
    connect(TreeView1, &platform::ui::TreeView::beforeLabelEdit, this, &frmMain::TreeView1_BeforeLabelEdit);
    connect(TreeView1, &platform::ui::TreeView::afterLabelEdit, this, &frmMain::TreeView1_AfterLabelEdit);
    connect(TreeView1, &platform::ui::TreeView::collapse, this, &frmMain::TreeView1_Collapse);
    ConnectListAndTreeEvents();
}

void frmMain::LoadBuiltInToolbarImages()
{
    // Pictures 1 to 17 are the buttons a to q in the layout's order, 18 to
    // 20 the save modes (name, decimal, hexadecimal).
    const QString letters = QStringLiteral("NOSMUPCDRUDTFQLCO");
    const QColor colours[] = {QColor(40, 110, 180), QColor(200, 140, 30), QColor(40, 140, 70)};
    // The letters follow the picture numbers, not the alphabet of the button keys: the fourteenth
    // is Q, for the find button. The three colours take turns.
    for (int i = 0; i < letters.size(); ++i)
        ilsToolBar->add(QString(), DrawnPicture(colours[i % 3], letters.mid(i, 1)));
    // These three pictures must stay the last ones and in this order, because SetSaveButtonImage
    // counts them from the end of the list.
    ilsToolBar->add(QString(), DrawnPicture(QColor(40, 140, 70), QStringLiteral("T")));
    ilsToolBar->add(QString(), DrawnPicture(QColor(40, 140, 70), QStringLiteral("#")));
    ilsToolBar->add(QString(), DrawnPicture(QColor(40, 140, 70), QStringLiteral("$")));
}

// Items are created with text ids as captions; Form_Load translates them later. Their object names
// are part of the contract, since commands are found and run by name.
void frmMain::CreateMenus()
{
    using platform::ui::addMenu;
    using platform::ui::addSubmenu;
    QMenuBar* bar = menuBar();

    mnuFile = addMenu(bar, QStringLiteral("mnuFile"), QStringLiteral("101"));
    mnuFileNew = Item(mnuFile, "mnuFileNew", 102, QKeySequence(Qt::CTRL | Qt::Key_N));
    mnuFileOpen = Item(mnuFile, "mnuFileOpen", 103, QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileSave = Item(mnuFile, "mnuFileSave", 104, QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFileSaveAs = Item(mnuFile, "mnuFileSaveAs", 105);
    mnuFileSavenRestartTC = Item(mnuFile, "mnuFileSavenRestartTC", 116, QKeySequence(Qt::CTRL | Qt::Key_Q));
    Separator(mnuFile);
    Item(mnuFile, "mnuFileCreateFullMemu", 119);
    Item(mnuFile, "mnuFileCheckMnemonics", 3321);
    Separator(mnuFile);
    Item(mnuFile, "mnuFileCustomizeTotalcmdinc", 106);
    Separator(mnuFile);
    QMenu* recent = addSubmenu(mnuFile, QStringLiteral("mnuFileRecentGroup"), QStringLiteral("107"));
    mnuFileRecentFiles = new platform::ui::MenuArray(recent, QStringLiteral("mnuFileRecentFiles"),
                                                     QStringLiteral("108"), this);
    Separator(mnuFile);
    mnuFileExit = Item(mnuFile, "mnuFileExit", 110);
    connect(mnuFile, &QMenu::aboutToShow, this, &frmMain::mnuFile_Click);
    connect(mnuFileNew, &QAction::triggered, this, &frmMain::mnuFileNew_Click);
    connect(mnuFileOpen, &QAction::triggered, this, &frmMain::mnuFileOpen_Click);
    // The save commands return a result that a menu click has no use for, so it is dropped in a
    // lambda.
    connect(mnuFileSave, &QAction::triggered, this, [this] { (void)mnuFileSave_Click(); });
    connect(mnuFileSaveAs, &QAction::triggered, this, [this] { (void)mnuFileSaveAs_Click(); });
    connect(mnuFileSavenRestartTC, &QAction::triggered, this, &frmMain::mnuFileSavenRestartTC_Click);
    connect(mnuFileExit, &QAction::triggered, this, &frmMain::mnuFileExit_Click);

    // ConnectEditCommands (frmMainEdit.cpp) finds these items by name.
    QMenu* edit = addMenu(bar, QStringLiteral("mnuEdit"), QStringLiteral("121"));
    Item(edit, "mnuEditAddMenu", 122, QKeySequence(Qt::CTRL | Qt::Key_M));
    Item(edit, "mnuEditAddSubMenu", 123, QKeySequence(Qt::CTRL | Qt::Key_G));
    Item(edit, "mnuEditAddseparator", 124, QKeySequence(Qt::CTRL | Qt::Key_L));
    Item(edit, "mnuEditAddComment", 125, QKeySequence(Qt::CTRL | Qt::Key_W));
    Item(edit, "mnuEditRepeat", 126, QKeySequence(Qt::CTRL | Qt::Key_E));
    Separator(edit);
    mnuEditInsertStartMenu = Item(edit, "mnuEditInsertStartMenu", 127, QKeySequence(Qt::CTRL | Qt::Key_J));
    mnuEditInsertStartMenu->setCheckable(true);
    mnuEditInsertHelpBreak = Item(edit, "mnuEditInsertHelpBreak", 128, QKeySequence(Qt::CTRL | Qt::Key_K));
    mnuEditInsertHelpBreak->setCheckable(true);
    Separator(edit);
    Item(edit, "mnuEditMoveUp", 129, QKeySequence(Qt::CTRL | Qt::Key_U));
    Item(edit, "mnuEditMoveDown", 130, QKeySequence(Qt::CTRL | Qt::Key_Y));
    Item(edit, "mnuEditMoveTo", 131, QKeySequence(Qt::CTRL | Qt::Key_T));
    Separator(edit);
    Item(edit, "mnuEditSortSelectedMenu", 157);
    Separator(edit);
    Item(edit, "mnuEditImportCaptions", 3341, QKeySequence(Qt::CTRL | Qt::Key_I));
    Separator(edit);
    Item(edit, "mnuEditDelete", 132, QKeySequence(Qt::Key_Delete));
    Item(edit, "mnuEditRename", 133, QKeySequence(Qt::CTRL | Qt::Key_R));
    Separator(edit);
    Item(edit, "mnuEditDefinition", 134, QKeySequence(Qt::CTRL | Qt::Key_D));

    QMenu* search = addMenu(bar, QStringLiteral("mnuSearch"), QStringLiteral("250"));
    Item(search, "mnuSearchFind", 251, QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuSearchFindNext = Item(search, "mnuSearchFindNext", 252, QKeySequence(Qt::Key_F3));

    QMenu* view = addMenu(bar, QStringLiteral("mnuView"), QStringLiteral("141"));
    mnuViewToolbar = Item(view, "mnuViewToolbar", 142);
    mnuViewStatusBar = Item(view, "mnuViewStatusBar", 143);
    mnuViewShowCommandList = Item(view, "mnuViewShowCommandList", 144);
    mnuViewShowCategoryList = Item(view, "mnuViewShowCategoryList", 177);
    Separator(view);
    mnuViewVerticalPanels = Item(view, "mnuViewVerticalPanels", 145);
    mnuViewSwapPanels = Item(view, "mnuViewSwapPanels", 146);
    Separator(view);
    Item(view, "mnuViewExpandAll", 147, QKeySequence(Qt::CTRL | Qt::Key_F1));
    Item(view, "mnuViewCollapseAll", 148, QKeySequence(Qt::CTRL | Qt::Key_F2));
    Separator(view);
    mnuViewSortList = Item(view, "mnuViewSortList", 149);
    Separator(view);
    Item(view, "mnuViewOptions", 150);
    // Swapping the panels is an action without a tick, so it is missing from this list.
    for (QAction* toggle : {mnuViewToolbar, mnuViewStatusBar, mnuViewShowCommandList, mnuViewShowCategoryList,
                            mnuViewVerticalPanels, mnuViewSortList})
        toggle->setCheckable(true);
    // Only starting values: Form_Load runs the commands of these items, which bring the window to
    // the stored state.
    mnuViewToolbar->setChecked(true);
    mnuViewVerticalPanels->setChecked(true);
    connect(mnuViewToolbar, &QAction::triggered, this, &frmMain::mnuViewToolbar_Click);
    connect(mnuViewStatusBar, &QAction::triggered, this, &frmMain::mnuViewStatusBar_Click);
    connect(mnuViewShowCommandList, &QAction::triggered, this, &frmMain::mnuViewShowCommandList_Click);
    connect(mnuViewShowCategoryList, &QAction::triggered, this, &frmMain::mnuViewShowCategoryList_Click);
    connect(mnuViewVerticalPanels, &QAction::triggered, this, &frmMain::mnuViewVerticalPanels_Click);
    connect(mnuViewSwapPanels, &QAction::triggered, this, &frmMain::mnuViewSwapPanels_Click);
    connect(mnuViewSortList, &QAction::triggered, this, &frmMain::mnuViewSortList_Click);

    QMenu* help = addMenu(bar, QStringLiteral("mnuHelp"), QStringLiteral("161"));
    Item(help, "mnuHelpHelpTopics", 162, QKeySequence(Qt::Key_F1));
    Separator(help);
    Item(help, "mnuHelpAbout", 163);

    // The pop-up menus the program shows; never in the menu bar.
    mnuListViewContext = new QMenu(this);
    mnuListViewContext->setObjectName(QStringLiteral("mnuListViewContext"));
    mnuListViewContextMenu = new platform::ui::MenuArray(mnuListViewContext, QStringLiteral("mnuListViewContextMenu"),
                                                         QStringLiteral("171"), this);
    // The position in this table is the item number, counted from 1, and other code relies on it:
    // item 7 (176) is captioned again in UpdateLocalizedCaptions and item 12 (177) receives the
    // category submenu below. An id of 0 makes a separator, which takes up a number as well.
    const struct {
        int id;
        QKeySequence shortcut;
    } context[] = {{172, {}},
                   {0, {}},
                   {173, QKeySequence(Qt::CTRL | Qt::Key_A)},
                   {178, QKeySequence(Qt::CTRL | Qt::Key_F7)},
                   {179, QKeySequence(Qt::CTRL | Qt::Key_F8)},
                   {0, {}},
                   {176, {}},
                   {0, {}},
                   {119, {}},
                   {106, {}},
                   {0, {}},
                   {177, {}}};
    int index = 1;
    for (const auto& entry : context) {
        QAction* item = mnuListViewContextMenu->load(index++);
        item->setText(entry.id == 0 ? QStringLiteral("-") : QString::number(entry.id));
        item->setSeparator(entry.id == 0);
        // Shown as the caption's shortcut text; the list's keys run them.
        if (!entry.shortcut.isEmpty())
            item->setText(item->text() + QLatin1Char('\t') + entry.shortcut.toString(QKeySequence::NativeText));
    }
    auto* categories2 = new QMenu(this);
    categories2->setObjectName(QStringLiteral("mnuCategoryList2"));
    // Turns the last entry into a submenu. The same categories also have a pop-up of their own,
    // mnuCategoryList, with a separate item array.
    mnuListViewContextMenu->item(12)->setMenu(categories2);
    mnuCategoryListItems2 = new platform::ui::MenuArray(categories2, QStringLiteral("mnuCategoryListItems2"),
                                                        QString(), this);
    mnuCategoryList = new QMenu(this);
    mnuCategoryList->setObjectName(QStringLiteral("mnuCategoryList"));
    mnuCategoryListItems1 = new platform::ui::MenuArray(mnuCategoryList, QStringLiteral("mnuCategoryListItems1"),
                                                        QString(), this);
    mnuToolbar = new QMenu(this);
    mnuToolbar->setObjectName(QStringLiteral("mnuToolbar"));
    Item(mnuToolbar, "mnuToolbarCustomize", 601);
    // Comes after the pop-up menus, so that every item made in this method exists when the
    // commands are connected.
    ConnectWholeMenuCommands();
    ConnectViewCommands();
}

// ---- Start-up ---------------------------------------------------------------

void frmMain::Form_Load()
{
    // Globals and profile come first, because reading the settings depends on both.
    InitializeGlobals();
    CreateProfile(QStringLiteral("Drusk"));
    RecentFiles = new cRecentFiles(this);
    cSp = new cSplitter(this);
    csp2 = new cSplitter(this);
    // Each splitter reports a new layout through its signal; the outer one passes the space on to
    // the inner one, which then fits the category column.
    connect(cSp, qOverload<>(&cSplitter::Resize), this, &frmMain::cSp_Resize);
    connect(csp2, qOverload<>(&cSplitter::Resize), this, &frmMain::csp2_Resize);

    // Has to run while the captions are still the text ids, because ApplyLanguageToForm replaces
    // them with real texts.
    StoreMenuCaptionsInTags();
    ReadProgramSettings();
    SyncDocumentSettings();
    ApplyLanguageToForm(this);
    UpdateLocalizedCaptions();

    // Runs before the buttons are made, so that they are created with the library's pictures where
    // it supplies them.
    LoadToolbarIconLibrary(ilsToolBar, kToolbarIconList);
    // The recent files are not set up yet, hence false; RecentFiles->Setup follows further down,
    // once the button it needs exists.
    CreateMainToolbar(false);
    CreateSaveModeMenu();

    ListView1->addColumnTwips(GetResourceString(3003), 3000);
    ListView1->addColumnTwips(GetResourceString(3004), 2000);
    ListView1->addColumnTwips(GetResourceString(3005), 1400);
    // The fourth column holds the sort key. It has no caption and no width, and HideSortKeyColumn
    // keeps it that way.
    ListView1->addColumnTwips(QString(), 0);
    ListView1->setAllowColumnReorder(true);
    ListView1->setColumnHeaderIcons(ilsColumnHeader);
    const QStringList positions = ColumnHeadersPosition.split(QLatin1Char(','));
    const QStringList sizes = ColumnHeadersSize.split(QLatin1Char(','));
    // Columns count from 1 and the split lists from 0. An entry that is missing, not a number or
    // out of range leaves the column as it was created, so a damaged setting cannot hide or
    // misplace it. A stored position of "2,1,3" moves column 1 to place 2 and then column 2 to
    // place 1.
    for (int k = 1; k <= 3; ++k) {
        bool ok = false;
        if (const int position = positions.value(k - 1).trimmed().toInt(&ok); ok && position >= 1 && position <= 4)
            ListView1->setColumnPosition(k, position);
        if (const double width = sizes.value(k - 1).trimmed().toDouble(&ok); ok && width >= 0)
            ListView1->setColumnWidthTwips(k, width);
    }
    ListView1->setMultiSelect(true);
    ListView1->setLabelEdit(platform::ui::ItemView::Manual);

    ListView2->setFullRowSelect(true);
    ListView2->setLabelEdit(platform::ui::ItemView::Manual);
    ListView2->addColumnTwips(GetResourceString(3220), 2000);

    // The far pane keeps room for a list's header, a row and its scroll bar
    // when the window is smaller than the stored split position.
    cSp->FarPaneKeptOnResize = 64 * PixelX();
    // The splitter takes twips: 180 pixels at 15 twips each are 2700.
    csp2->MinRightPanelWidth = 180 * PixelX();
    csp2->CreateSplitter(picSpliterContainer2, fraSpliter2, ListView2, ListView1, 1, SplitPosition2, 3, 0, 0, 0, 0);
    SyncMainWindowPosition(true);
    CreateCommonDialog(AddBackslash(GetCommanderPath()) + QStringLiteral("LANGUAGE\\"));
    ApplyFormLook();

    // State of an empty document without a file, as long as Form_Activate has not opened or
    // created one.
    Document->SaveMode = 1;
    Document->mblnDocumentChanged = false;
    Document->mblnDocumentHasFile = false;
    Timer1->setEnabled(false);
    Timer1->setInterval(1500);
    // Needs the toolbar button b. When the toolbar is rebuilt later, CreateMainToolbar repeats
    // this call for the new button.
    RecentFiles->Setup(NumberOfRecentFiles, mnuFileRecentFiles, GetResourceString(108), GetResourceString(109),
                       GetResourceString(3009), Toolbar1->button(QStringLiteral("b")), QStringLiteral("RecentFiles"));
    RecentFiles->ReadList(SuiteSettingsFile, QStringLiteral("Drusk"));
    connect(RecentFiles, &cRecentFiles::Click, this, &frmMain::OpenRecentFile, Qt::UniqueConnection);
    UpdateWindowTitle();

    // Each View command toggles its flag: flip the stored value first, so
    // the command ends on it.
    VerticalPanels = (VerticalPanels + 1) % 2;
    mnuViewVerticalPanels_Click();
    ToolbarVisible = (ToolbarVisible + 1) % 2;
    mnuViewToolbar_Click();
    StatusBarVisible = (StatusBarVisible + 1) % 2;
    mnuViewStatusBar_Click();
    CmmandListVisible = (CmmandListVisible + 1) % 2;
    mnuViewShowCommandList_Click();
    CategoryListVisible = (CategoryListVisible + 1) % 2;
    mnuViewShowCategoryList_Click();
    // The panes start unswapped and this command has no tick to correct, so it runs only when a
    // swap was stored.
    if (SwapPanel == 1)
        mnuViewSwapPanels_Click();
    mnuSearchFindNext->setEnabled(false);
}

void frmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Runs at each showing of the window; the flag in Form_Activate lets only the first one
    // through.
    Form_Activate();
}

// Finds the host's settings file, chooses the start document, loads icons and the command
// catalogue, and then opens the document. That order matters, because reading a menu relies on the
// catalogue, and the catalogue is read with the host's language setting already known.
void frmMain::Form_Activate()
{
    if (m_Activated)
        return;
    // Set before the work starts, so that a further show event during a message box cannot begin
    // it a second time.
    m_Activated = true;

    // Whichever source found it, the host settings file serves the whole
    // run; keys are written into it, so a save of it that was cut off is
    // told of before it is judged or read. A file of another kind found
    // there is refused.
    const QString found = FindWincmdIni();
    OfferCutOffSaveRestore(found);
    mstrHostIniFile = TakeFoundSettingsFile(found);
    // An empty result means that no usable file was found, and WincmdIni then keeps the value it
    // had.
    if (!mstrHostIniFile.isEmpty())
        WincmdIni = mstrHostIniFile;

    // The command line wins over the last file, and that over the host's own menu. If start stays
    // empty or names no existing file, a new menu is begun instead.
    QString start;
    bool addToRecent = true;
    if (!m_CommandLine.isEmpty()) {
        start = m_CommandLine; // its quotes went with CommandLineDocument
    } else if (LoadLastFile != 0) {
        const QString first = RecentFiles->ListItems(1);
        if (!IsDataNotFound(first)) {
            // The list can hold paths with variables in them, so the path is expanded before the
            // test and before use.
            const QString expanded = ExpandPath(first);
            if (FileExists(expanded)) {
                start = expanded;
            } else {
                // The file has gone, so its entry leaves the list, and the list is stored at once.
                // No other recent file is tried.
                RecentFiles->RemoveFile(1, true);
                (void)RecentFiles->SaveList(SuiteSettingsFile, QStringLiteral("Drusk"));
            }
        }
    } else {
        start = ExpandPath(GetHostMenuOrLanguageFile(false, false));
        // The host's own menu was not chosen by the user and so does not enter the recent files.
        addToRecent = false;
    }

    ReloadIcons();
    gblnUseUtf8 = IsHostLanguageUtf8();
    // Passed in with the stored choice and read back afterwards, because the load may change
    // whether the other command file is used.
    CommandFileChoice choice{ReadOtherTCincFile, OtherTCincFilePath};
    (void)ReadTCinternalCommands(false, Catalogue, *Document, *this, choice);
    ReadOtherTCincFile = choice.ReadOtherTCincFile;
    // The shortcuts are matched to catalogue entries and so can be read only after the catalogue.
    HotkeyTexts.ReadCurrentShortcuts(Catalogue);

    // Tested again because the paths from the command line and from the host have not been checked
    // yet.
    if (!start.isEmpty() && FileExists(start)) {
        gstrCurrentFile = start;
        OpenMenuFile(false, start, addToRecent, false, false);
    } else {
        mnuFileNew_Click();
    }
    // The root node is made with the document, so it can be coloured only now.
    if (Document->mtvRootNode && Document->mtvRootNode->isValid()) {
        Document->mtvRootNode->setForeColor(platform::ui::colorFromValue(ForegroundColor));
        Document->mtvRootNode->setBackColor(platform::ui::colorFromValue(BackgroundColor));
    }
    csp2_Resize();
    ShowStatusBarIcons();
    // Switched on only after the lists are filled and the document is open; the ResizeForm below
    // is then the first layout with the check in force.
    cSp->CheckSplitterPos = true;
    csp2->CheckSplitterPos = true;
    ResizeForm();
}

// Replaces the icons while the window may already be in use. The views let go of the image list
// first, ctlIcons1 reads the icons again, and the views take the list back before nodes and rows
// are given their pictures. The call from Form_Activate comes before the catalogue is loaded and
// therefore only prepares the list.
void frmMain::ReloadIcons()
{
    TreeView1->setImageList(nullptr);
    ListView1->setSmallIcons(nullptr);
    ctlIcons1->ReadIcons();
    ctlIcons1->LoadWCMICONS();
    // Before the first catalogue load there are no rows or items to redraw.
    const bool loaded = Catalogue.LinesCount() > 0;
    if (loaded) {
        if (ShowInternalCommandIcon != 0)
            Catalogue.ShowInternalCommandIcons();
        else
            Catalogue.HideInternalCommandIcons();
    }
    TreeView1->setImageList(ctlIcons1->ImageList);
    ListView1->setSmallIcons(ctlIcons1->ImageList);
    if (loaded) {
        // Needs the new list to be attached, since nodes and rows refer to their pictures in it.
        Document->DecorateMenuTree();
        ShowCategoryCommands();
    }
}

void frmMain::ShowStatusBarIcons()
{
    if (platform::ui::ImageList* icons = ctlIcons1->ImageList) {
        StatusBar1->panel(1)->setPicture(icons->picture(CheckedIconKey));
        StatusBar1->panel(2)->setPicture(icons->picture(FolderOpenedIconKey));
        // Leaves 3 pixels beyond the icon: 16-pixel icons give a bar at least 19 high.
        StatusBar1->setMinimumHeight(icons->imageHeight() + 3);
    }
}

// Document and catalogue work with copies of these settings, turned into colours where needed. A
// changed global reaches them only through this call, so it must follow each change; ApplyFormLook
// ends with it for that reason.
void frmMain::SyncDocumentSettings()
{
    MenuFileSettings& s = Document->Settings;
    s.CommentsInGroup = CommentsInGroup;
    s.IndentSpaces = IndentSpaces;
    s.SeparatorCaption = SeparatorCaption;
    s.ForegroundColor = platform::ui::colorFromValue(ForegroundColor);
    s.BackgroundColor = platform::ui::colorFromValue(BackgroundColor);
    s.CommentForeColor = platform::ui::colorFromValue(CommentForeColor);
    s.SeparatorLineForecolor = platform::ui::colorFromValue(SeparatorLineForecolor);
    s.CurrentMenuForecolor = platform::ui::colorFromValue(CurrentMenuForecolor);
    s.CurrentMenuBackcolor = platform::ui::colorFromValue(CurrentMenuBackcolor);
    Catalogue.Look.CheckedCommandColor = platform::ui::colorFromValue(CheckedCommandColor);
    Catalogue.Look.InactiveCommandColor = platform::ui::colorFromValue(InactiveCommandColor);
    Catalogue.Look.CommentForeColor = s.CommentForeColor;
    // The catalogue takes the sort flag here too, so its list is in step with the View command
    // after the settings were read.
    Catalogue.Look.SortedList = SortedList;
}

// Fetches the texts that code writes itself and the form translation does not reach. It must run
// again after a change of language, before ApplyFixedCaptions puts the new captions on the nodes.
void frmMain::UpdateLocalizedCaptions()
{
    HotkeyTexts.UpdateLocalizedConstants();
    mstrRootCaption = GetResourceString(500);
    mstrStartMenuCaption = GetResourceString(501);
    mstrHelpBreakCaption = GetResourceString(502);
    // This entry shows the key of the Edit menu's definition command. The tab character sets it in
    // the shortcut column.
    if (QAction* definition = mnuListViewContextMenu->item(7))
        definition->setText(GetResourceString(176) + QStringLiteral("\tCtrl+D"));
}

// Renames the three nodes whose texts belong to the program and not to the user's menu. A node
// that the document does not have is passed over: the root by its validity, the others by an empty
// key or a lookup without a result.
void frmMain::ApplyFixedCaptions()
{
    if (Document->mtvRootNode && Document->mtvRootNode->isValid())
        Document->mtvRootNode->setText(mstrRootCaption);
    if (!Document->mstrStartMenuNodeKey.isEmpty())
        if (platform::ui::Node node = TreeView1->node(Document->mstrStartMenuNodeKey))
            node->setText(mstrStartMenuCaption);
    if (!Document->mstrHelpBreakNodeKey.isEmpty())
        if (platform::ui::Node node = TreeView1->node(Document->mstrHelpBreakNodeKey))
            node->setText(mstrHelpBreakCaption);
}

// ---- Layout -----------------------------------------------------------------

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    ResizeForm();
}

void frmMain::ResizeForm()
{
    // Qt sends resize events before Form_Load has created the splitters; there is nothing to lay
    // out then.
    if (!cSp || !centralWidget())
        return;
    // The toolbar and the status bar take their room in the window's own
    // layout; the panes get the client area inside a one-pixel margin.
    const QWidget* client = centralWidget();
    picSpliterContainer->move(1, 1);
    // The 2 is the one-pixel margin on both sides. A client area of 800 by 600 leaves 798 by 598,
    // passed as height first and in twips.
    cSp->Resize(platform::ui::pixelsToTwipsY(client->height() - 2), platform::ui::pixelsToTwipsX(client->width() - 2));
    HideSortKeyColumn();
}

void frmMain::cSp_Resize()
{
    // The second container is a pane of the outer splitter, so its new size is the whole room of
    // the inner one.
    csp2->Resize(platform::ui::pixelsToTwipsY(picSpliterContainer2->height()),
                 platform::ui::pixelsToTwipsX(picSpliterContainer2->width()));
}

void frmMain::csp2_Resize()
{
    const int bar = ScrollBarWidthIfNeeded(ListView2, ListView2->count());
    // The single column fills the list without a horizontal scroll bar. A list 200 wide with a
    // 17-pixel scroll bar gets 200 - (17 + 8) = 175; a very narrow one is held at 0.
    ListView2->setColumnWidthPixels(1, std::max(0, ListView2->width() - (bar + 8)));
}

// The user can drag columns and widen them, which could bring the sort key into view. This sets
// its width back to 0 and its place back to the end, so that the three visible columns hold places
// 1 to 3.
void frmMain::HideSortKeyColumn()
{
    if (ListView1->columnCountShown() < 4)
        return;
    if (ListView1->columnWidthPixels(4) > 0)
        ListView1->setColumnWidthPixels(4, 0);
    if (ListView1->columnPosition(4) <= 3)
        ListView1->setColumnPosition(4, 4);
}

// Showing again respects the user's choice: the status bar and the category list come back only if
// their own setting is on.
void frmMain::ShowControls(bool blnVisible)
{
    TreeView1->setVisible(blnVisible);
    ListView1->setVisible(blnVisible);
    StatusBar1->setVisible(blnVisible && StatusBarVisible == 1);
    ListView2->setVisible(blnVisible && CategoryListVisible == 1);
}

// ---- Title, toolbar and status bar -----------------------------------------

void frmMain::UpdateWindowTitle()
{
    SetMainWindowTitle(gstrCurrentFile);
}

QString frmMain::BuiltInToolbarLayout() const
{
    return DefaultToolbarLayout;
}

// Rebuilds the buttons from the layout. Clearing removes the old ones along with their menus, so a
// rebuild after start-up passes true to attach the recent files, the save menu and the save
// picture to the new buttons.
void frmMain::CreateMainToolbar(bool blnReloadRecentFile)
{
    Toolbar1->clear();
    CreateToolbarButtons(Toolbar1, ilsToolBar, DefaultToolbarLayout);
    for (int n = 1; n <= Toolbar1->count(); ++n) {
        const Button button = Toolbar1->button(n);
        bool ok = false;
        const int id = button->tag().toString().toInt(&ok);
        // Only a tag that is a number is a text id; separators have none and are skipped.
        if (ok)
            button->setToolTipText(GetResourceString(id));
    }
    if (blnReloadRecentFile) {
        RecentFiles->Setup(NumberOfRecentFiles, mnuFileRecentFiles, GetResourceString(108), GetResourceString(109),
                           GetResourceString(3009), Toolbar1->button(QStringLiteral("b")),
                           QStringLiteral("RecentFiles"));
        RecentFiles->ReadList(SuiteSettingsFile, QStringLiteral("Drusk"));
        CreateSaveModeMenu();
        SetSaveButtonImage();
    }
}

void frmMain::CreateSaveModeMenu()
{
    // The button is looked up and tested each time, because a toolbar need not contain it. The
    // entry keys must match those in Toolbar1_ButtonMenuClick.
    if (const Button save = Toolbar1->button(QStringLiteral("c"))) {
        save->clearMenu();
        save->addMenuEntry({QStringLiteral("st"), GetResourceString(3000), {}});
        save->addMenuEntry({QStringLiteral("sd"), GetResourceString(3001), {}});
        save->addMenuEntry({QStringLiteral("sh"), GetResourceString(3002), {}});
        save->addMenuEntry({QStringLiteral("s1"), QStringLiteral("-"), {}});
        // Takes the menu item's present text, so the menu must be translated before this runs.
        save->addMenuEntry({QStringLiteral("sr"), mnuFileSavenRestartTC->text(), {}});
    }
    if (const Button list = Toolbar1->button(QStringLiteral("o")))
        list->setValue(true);
}

void frmMain::SetSaveButtonImage()
{
    const Button save = Toolbar1->button(QStringLiteral("c"));
    if (!save)
        return;
    const int mode = Document->SaveMode;
    // The tool tip repeats the text of the chosen drop-down entry: mode 2 gives 2999 + 2 = 3001,
    // the text of sd.
    if (mode >= 1 && mode <= 3)
        save->setToolTipText(GetResourceString(2999 + mode));
    // The three mode pictures are the last in the list. With 20 pictures, mode 2 shows number 2 +
    // 17 = 19. With the option off, the button keeps its plain picture.
    if (ShowSaveMode == 1)
        save->setImage(mode + (ilsToolBar->count() - 3));
    else
        save->setImage(QStringLiteral("c"));
}

void frmMain::UpdateCommandCountStatus()
{
    StatusBar1->panel(1)->setText(QStringLiteral("  %1 / %2    ").arg(Document->mlngCommandsInMenu).arg(Catalogue.CommandCount()));
}

QString frmMain::StatusCurrentMenuText() const
{
    const platform::ui::Node& menu = Document->mtvCurrentMenuNode;
    // The node may be unset or already removed from the tree; the panel then gets just the two
    // leading spaces.
    return QStringLiteral("  ") + (menu && menu->isValid() ? menu->text() : QString());
}

namespace {

// The Edit menu item a toolbar button's key runs; null for other keys.
const char* EditButtonCommand(const QString& key)
{
    // The names must be the object names given in CreateMenus, because the click handler runs the
    // command by that name.
    static const std::pair<const char*, const char*> buttons[] = {
        {"d", "mnuEditAddMenu"},      {"e", "mnuEditAddSubMenu"}, {"f", "mnuEditAddseparator"},
        {"g", "mnuEditAddComment"},   {"h", "mnuEditDelete"},     {"i", "mnuEditRename"},
        {"j", "mnuEditMoveUp"},       {"k", "mnuEditMoveDown"},   {"l", "mnuEditMoveTo"},
        {"m", "mnuEditDefinition"}};
    for (const auto& [k, name] : buttons)
        if (key == QLatin1String(k))
            return name;
    return nullptr;
}

} // namespace

void frmMain::Toolbar1_ButtonClick(const Button& button)
{
    // Compared in lower case, so a layout may write its keys either way. Keys that are not handled
    // here directly are looked up among the Edit commands, and an unknown key does nothing.
    const QString key = button->key().toLower();
    if (key == QLatin1String("a"))
        mnuFileNew_Click();
    else if (key == QLatin1String("b"))
        mnuFileOpen_Click();
    else if (key == QLatin1String("c"))
        (void)mnuFileSave_Click();
    else if (key == QLatin1String("n"))
        mnuViewSortList_Click();
    else if (key == QLatin1String("o"))
        mnuViewShowCommandList_Click();
    else if (key == QLatin1String("q"))
        mnuSearchFind_Click();
    else if (key == QLatin1String("p"))
        mnuViewOptions_Click();
    else if (const char* edit = EditButtonCommand(key))
        RunEditCommand(QString::fromLatin1(edit));
}

void frmMain::Toolbar1_ButtonMenuClick(const Button& button, const ButtonMenu& entry)
{
    if (button->key().compare(QLatin1String("c"), Qt::CaseInsensitive) != 0)
        return; // the open button's entries are the recent files' own
    const QString key = entry.key.toLower();
    // Turns the entry into the save mode, with 0 for entries that are not a mode. The mode is set
    // before the save starts, so that this save already uses it.
    const int mode = key == QLatin1String("st") ? 1 : key == QLatin1String("sd") ? 2 : key == QLatin1String("sh") ? 3 : 0;
    if (mode != 0) {
        Document->SaveMode = mode;
        (void)mnuFileSave_Click();
    } else if (key == QLatin1String("sr")) {
        mnuFileSavenRestartTC_Click();
    }
}

// ---- Look -------------------------------------------------------------------

void frmMain::ApplyFormLook()
{
    const bool flat = FlatUserInterface == 1;
    const QFrame::Shape shape = FixedBorders == 1 ? (flat ? QFrame::Box : QFrame::StyledPanel) : QFrame::NoFrame;
    const QColor fore = platform::ui::colorFromValue(ForegroundColor);
    const QColor back = platform::ui::colorFromValue(BackgroundColor);
    // Changes only text and background in a copy of the widget's palette; its other colours stay.
    auto colour = [&](QWidget* w) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, fore);
        p.setColor(QPalette::Base, back);
        w->setPalette(p);
    };

    TreeView1->setFrameShape(shape);
    TreeView1->setIndentation(std::max(1, platform::ui::twipsToPixelsX(100) + 10));
    const int style = MenuTreeShowIcons * 2 + MenuTreeShowLines;
    if (style >= 0 && style <= 3) {
        TreeView1->setRootIsDecorated(true);
        // Only two sizes are drawn: a setting below 17 gives 16 pixels, a larger one 32. An empty
        // size hides the icons.
        TreeView1->setIconSize(MenuTreeShowIcons == 1 ? QSize(IconsSize < 17 ? 16 : 32, IconsSize < 17 ? 16 : 32)
                                                      : QSize(0, 0));
        TreeView1->setLinesVisible(MenuTreeShowLines == 1);
    }
    colour(TreeView1);
    for (const platform::ui::Node& node : TreeView1->nodes()) {
        const QString tag = node->tag().toString();
        if (tag.compare(TagCommentLine, Qt::CaseInsensitive) == 0 || tag.compare(TagCommentBlock, Qt::CaseInsensitive) == 0) {
            node->setForeColor(platform::ui::colorFromValue(CommentForeColor));
            node->setBackColor(back);
        } else if (tag.compare(TagSeparator, Qt::CaseInsensitive) == 0) {
            // The text is set again as well, since the separator caption is itself a setting and
            // may have changed.
            node->setText(SeparatorCaption);
            node->setForeColor(platform::ui::colorFromValue(SeparatorLineForecolor));
        } else {
            node->setBackColor(back);
            node->setForeColor(fore);
        }
    }
    // Must come after the loop above, which has just given these nodes the ordinary colours. The
    // parent is marked too, and a missing selection gives an empty node that the test skips.
    for (const platform::ui::Node& node : {Document->mtvSelectedNode,
                                           Document->mtvSelectedNode ? Document->mtvSelectedNode->parent() : platform::ui::Node()})
        if (node && node->isValid()) {
            node->setForeColor(platform::ui::colorFromValue(CurrentMenuForecolor));
            node->setBackColor(platform::ui::colorFromValue(CurrentMenuBackcolor));
        }

    ListView2->setFrameShape(shape);
    colour(ListView2);
    ListView1->setGridLines(CommandListShowLines != 0);
    ListView1->setFullRowSelect(CommandListFullRowSelect != 0);
    ListView1->setFrameShape(shape);
    colour(ListView1);
    for (const platform::ui::Item& row : ListView1->items()) {
        const QString tag = row->tag().toString();
        if (tag.compare(TagCommentLine, Qt::CaseInsensitive) == 0 || tag.compare(TagCommentBlock, Qt::CaseInsensitive) == 0) {
            row->setForeColor(platform::ui::colorFromValue(CommentForeColor));
            continue;
        }
        // The tag of a row that is not a comment is its command number, and the colour tells
        // whether that command is used in the menu. The sort key column needs no colour, so three
        // columns are enough.
        const QColor c = platform::ui::colorFromValue(Catalogue.GetCommandExistInMenu(tag.toInt()) ? CheckedCommandColor
                                                                                                    : InactiveCommandColor);
        for (int i = 0; i <= 2; ++i)
            row->setSubItemForeColor(i, c);
    }
    for (int i = 1; i <= StatusBar1->count(); ++i)
        if (auto* panel = qobject_cast<QFrame*>(StatusBar1->panel(i)))
            panel->setFrameShadow(flat ? QFrame::Plain : QFrame::Sunken);
    Toolbar1->setStyleSheet(flat ? QString() : QStringLiteral("QToolBar { border: 1px outset palette(mid); }"));
    // Goes through the same globals that were painted above, so anything added later matches what
    // is on screen.
    SyncDocumentSettings();
    SetMainFonts();
}

void frmMain::SetMainFonts()
{
    for (QWidget* control : {static_cast<QWidget*>(TreeView1), static_cast<QWidget*>(ListView2),
                             static_cast<QWidget*>(ListView1), static_cast<QWidget*>(StatusBar1)})
        ApplyFontToControl(control, true, 0);
}

// ---- Close ------------------------------------------------------------------

void frmMain::closeEvent(QCloseEvent* event)
{
    // A cancelled question keeps the window open, with nothing stored or unloaded yet.
    if (Form_QueryUnload()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

bool frmMain::Form_QueryUnload()
{
    // Only Cancel stops the closing; every other answer lets it go on.
    return AskSaveChanges() == SaveAnswer::Cancel;
}

void frmMain::Form_Unload()
{
    // A further close event must not store the layout or unload the common objects a second time.
    if (m_Unloaded)
        return;
    m_Unloaded = true;
    // Puts the sort key last before the places are read, so that the stored ones describe the
    // visible columns only.
    HideSortKeyColumn();
    QStringList positions, sizes;
    for (int k = 1; k <= 3; ++k) {
        positions << QString::number(ListView1->columnPosition(k));
        // Stored as whole twips joined by commas, in the form that Form_Load splits again.
        sizes << QString::number(static_cast<qint64>(ListView1->columnWidthTwips(k)));
    }
    ColumnHeadersPosition = positions.join(QLatin1Char(','));
    ColumnHeadersSize = sizes.join(QLatin1Char(','));
    SplitPosition = static_cast<int>(std::lround(cSp->SplitPosition()));
    SplitPosition2 = static_cast<int>(std::lround(csp2->SplitPosition()));
    SyncMainWindowPosition(false);
    SwapPanel = cSp->Swapped ? 1 : 0;

    // One result is carried through all writes. After the first failure the remaining keys and the
    // flush are skipped, yet the windows are still taken down and the user is told once.
    platform::Result<> written = SaveMainWindowPosition();
    const std::pair<const char*, QString> keys[] = {
        {"SplitPosition", QString::number(SplitPosition)},
        {"SplitPosition2", QString::number(SplitPosition2)},
        {"ColumnHeadersPosition", ColumnHeadersPosition},
        {"ColumnHeadersSize", ColumnHeadersSize},
        {"SortOrder", QString::number(SortOrder)},
        {"SortedColumn", QString::number(SortedColumn)},
        {"StatusBarVisible", QString::number(StatusBarVisible)},
        {"CmmandListVisible", QString::number(CmmandListVisible)},
        {"CategoryListVisible", QString::number(CategoryListVisible)},
        {"VerticalPanels", QString::number(VerticalPanels)},
        {"SwapPanel", QString::number(SwapPanel)},
        {"SortedList", QString::number(SortedList)},
    };
    for (const auto& [key, value] : keys)
        if (written.has_value())
            written = Profile->WriteValue(QStringLiteral("Drusk"), QString::fromLatin1(key), value, SuiteSettingsFile);
    // The tool windows go before the settings reach the disk, so that the
    // result window's position goes with them.
    UnloadDuplicateMnemonics();
    UnloadMnemonicsOption();
    // The dialog deletes itself on Cancel, so the pointer may be null by now, which delete
    // accepts.
    delete ImportOptionDialog.data();
    if (written.has_value())
        written = Profile->Flush();
    if (!written.has_value())
        platform::ui::msgBox(written.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1,
                             LinkedProgramTitle());

    // Comes last, as the writes and the message above still use the common objects.
    UnloadCommonObjects();
}

} // namespace drusk
