/*
 * Builds the main window, loads its settings, lays it out and takes it down again. Form_Load makes
 * the shared objects, controls and menus in a fixed order and then tries the command line. If a
 * batch job ran, the window stays off screen until Timer1 closes it; otherwise the first show
 * event queues Form_Activate, which fills the section tree and opens the settings files. Menu,
 * toolbar, tree and list signals are wired here to handlers that work on the selected section.
 * Closing goes through closeEvent, which may ask about unsaved changes, and then Form_Unload,
 * which stores the layout and reports the program's end.
 */
#include "wendry/frmMain.h"

#include "common/NumberText.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/cRecentFiles.h"
#include "common/cSplitter.h"
#include "common/frmAbout.h"
#include "common/frmSearchFor.h"
#include "common/frmToolbarCustomize.h"
#include "common/globals.h"
#include "common/mHostLocation.h"
#include "common/mHostRestart.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "common/mSettingsFileCheck.h"
#include "common/mStartup.h"
#include "common/mToolbar.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "tamrel/shared/mWcxFtpIni.h"
#include "wendry/HistoryList.h"
#include "wendry/cSectionsData.h"
#include "wendry/cWendryProgram.h"
#include "wendry/mBatch.h"
#include "wendry/mModule1.h"

#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMenuBar>
#include <QStyle>
#include <QTimer>

namespace wendry {

namespace {

// Section name under which this window's own values are kept in SuiteSettingsFile.
const QString kWendry = QStringLiteral("Wendry");

const QString kDefaultToolbar = QStringLiteral(
    "a,5,1,103,1|b,5,2,104,1|-,-,-,-,1|c,0,3,138,1|d,0,4,129,1|e,0,5,130,1|-,-,-,-,1|j,0,6,251,1|f,0,7,133,1|"
    "-,-,-,-,1|g,0,8,132,1|h,0,9,139,1|-,-,-,-,1|i,0,10,150,1");

using namespace platform::ui::keys;

// Twips per horizontal pixel. The global wins once it is positive; until then the screen is asked,
// so a caller never multiplies by zero.
int OnePixelX()
{
    return TwipsPerPixelX > 0 ? TwipsPerPixelX : platform::ui::twipsPerPixelX();
}

int OnePixelY()
{
    return TwipsPerPixelY > 0 ? TwipsPerPixelY : platform::ui::twipsPerPixelY();
}

} // namespace

// Makes only the timer. Controls, menus and the section table stay null until Form_Load, so
// nothing else may be called on the window before that.
frmMain::frmMain(cWendryProgram& program) : m_program(program)
{
    setObjectName(QStringLiteral("frmMain"));
    Timer1 = new platform::ui::Timer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &platform::ui::Timer::timer, this, &frmMain::Timer1_Timer);
}

// Defined here and not in the header, because m_sections is a unique_ptr to a class that the
// header only declares; its deletion needs the full type included above.
frmMain::~frmMain() = default;

// Needs m_sections, since HistoryList takes a reference to it. The splitter does not exist yet, so
// a resize that reaches the filter during this step must find Form_Resize prepared for that.
void frmMain::BuildControls()
{
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(Client);

    ilsTreeIcons = new platform::ui::ImageList(this, 16);
    ilsToolbar = new platform::ui::ImageList(this, 24);
    ImageList3 = new platform::ui::ImageList(this, 24);
    FillTreeIcons();

    Toolbar1 = new platform::ui::Toolbar(Client);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setIconSize(QSize(24, 24));

    // Tree, list and Frame1 share this container as their parent; mnuViewVerticalPanels_Click
    // later hands all four to the splitter, which arranges them inside it.
    picSpliterContainer = new QFrame(Client);
    picSpliterContainer->setObjectName(QStringLiteral("picSpliterContainer"));
    TreeView1 = new platform::ui::TreeView(picSpliterContainer);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setImageList(ilsTreeIcons);
    Frame1 = new QFrame(picSpliterContainer);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    HistoryList1 = new HistoryList(*m_sections, picSpliterContainer);
    HistoryList1->setObjectName(QStringLiteral("HistoryList1"));
    HistoryList1->SetSectionsTree(TreeView1);

    // Client reports its resizes, while the tree and the list's view report keys. The tree's
    // viewport is watched as well, because in a Qt scroll area mouse events arrive at the viewport
    // and not at the widget.
    Client->installEventFilter(this);
    TreeView1->installEventFilter(this);
    TreeView1->viewport()->installEventFilter(this);
    HistoryList1->ListView1->installEventFilter(this);
    connect(TreeView1, &platform::ui::TreeView::nodeClick, this, &frmMain::TreeView1_NodeClick);
    connect(TreeView1, &platform::ui::TreeView::collapse, this, [this](const platform::ui::Node& node) {
        // The tree stays open.
        if (node && node->key() == m_sections->RootNode())
            QTimer::singleShot(0, this, [this] {
                // Looked up again by key, not captured from the signal: a language change clears
                // and rebuilds the tree, and the node may be gone when the queued call runs. The
                // call is queued so that the collapse has finished before the root is expanded
                // again.
                if (const platform::ui::Node root = TreeView1->node(m_sections->RootNode()))
                    root->setExpanded(true);
            });
    });
    // An edit marks two things: the document, which enables Save, and the selected section in the
    // list's store, which mnuFileSave_Click later checks for sections that are still unsaved.
    connect(HistoryList1, &HistoryList::ListChange, this, [this] {
        SetSaveButtonState(true);
        HistoryList1->SetSaveFlag(SelectedSection());
    });
    connect(HistoryList1, &HistoryList::SectionSwitched, this, &frmMain::SetButtonsState);
    connect(HistoryList1, &HistoryList::UpDownButtonsState, this, &frmMain::SetUpDownButtonsState);
    // Ctrl+Up and Ctrl+Down move the selected item. On the overview there is nothing to move, so
    // the key is left as it is there.
    connect(HistoryList1, &HistoryList::KeyDown, this, [this](int& keyCode, int shift) {
        const bool ctrl = (shift & 2) != 0;
        if (ctrl && (keyCode == kKeyUp || keyCode == kKeyDown) && !IsRootSelected(false)) {
            if (keyCode == kKeyUp)
                HistoryList1->MoveSelectedItemUp();
            else
                HistoryList1->MoveSelectedItemDown();
            // keyCode is a reference, so the zero goes back to the list that raised the signal and
            // the arrow key no longer counts there.
            keyCode = 0;
        } else if (keyCode == kKeyEsc) {
            UnloadOnEscape(this, 27);
        }
    });
    // The menu key opens the Edit menu as a context menu and Return switches to the section's
    // window. The popup is queued so that it opens after the key event has been dealt with, and
    // the root test runs at that later moment.
    connect(HistoryList1, &HistoryList::KeyUp, this, [this](int& keyCode, int) {
        if (keyCode == kKeyApps)
            QTimer::singleShot(0, this, [this] {
                if (!IsRootSelected(false))
                    platform::ui::popupMenu(mnuEdit);
            });
        else if (keyCode == kKeyReturn)
            HistoryList1->SwitchToSectionWindow();
    });
    // Button 2 is the right button. The popup is queued for the same reason as with the menu key.
    connect(HistoryList1, &HistoryList::MouseUp, this, [this](int button, int, double, double) {
        if (button == 2 && !IsRootSelected(false))
            QTimer::singleShot(0, this, [this] { platform::ui::popupMenu(mnuEdit); });
    });
    connect(Toolbar1, &platform::ui::Toolbar::buttonClick, this, &frmMain::Toolbar1_ButtonClick);
    connect(Toolbar1, &platform::ui::Toolbar::buttonMenuClick, this, &frmMain::Toolbar1_ButtonMenuClick);
    // Refreshes the restart entry of button b just before a drop-down opens; the File menu does
    // the same in its aboutToShow.
    connect(Toolbar1, &platform::ui::Toolbar::buttonDropDown, this,
            [](const platform::ui::Button&) { UpdateRestartCommandState(QStringLiteral("b"), 1); });
    connect(Toolbar1, &platform::ui::Toolbar::mouseUp, this, &frmMain::Toolbar1_MouseUp);
}

// Tree pictures are found by key, toolbar pictures by position, so the order of the toolbar array
// matters while that of the key list does not.
void frmMain::FillTreeIcons()
{
    // The tree's and the list's pictures by key, built into the program.
    for (const char* key : {"root", "ftp", "cmdline", "selection", "search", "rename", "left", "right", "lefthistory",
                            "righthistory", "mkdirhistory", "syncoptions", "attrplugin", "splitperfile",
                            "oldconnections", "item"})
        ilsTreeIcons->add(QLatin1String(key), QPixmap(QStringLiteral(":/wendry/icons/") + QLatin1String(key) +
                                                      QStringLiteral(".png")));
    // Toolbar stand-ins, replaced by the icon library's pictures at load.
    const QStyle::StandardPixmap toolbar[10] = {
        QStyle::SP_DialogOpenButton,  QStyle::SP_DialogSaveButton,  QStyle::SP_FileDialogNewFolder,
        QStyle::SP_ArrowUp,           QStyle::SP_ArrowDown,         QStyle::SP_FileDialogContentsView,
        QStyle::SP_FileDialogDetailedView, QStyle::SP_TrashIcon,    QStyle::SP_DialogDiscardButton,
        QStyle::SP_FileDialogInfoView};
    // Ten pictures in the order of the third field of the default toolbar layout, which runs from
    // 1 to 10. Inserting one in the middle would shift the picture of each later button.
    for (const QStyle::StandardPixmap picture : toolbar)
        ilsToolbar->add(QString(), style()->standardIcon(picture));
    // Only the first six have a greyed version, the same number as in the list of disabled
    // pictures that Form_Load passes to the icon library.
    for (int i = 0; i < 6; ++i)
        ImageList3->add(QString(), style()->standardIcon(toolbar[i], nullptr, nullptr).pixmap(24, QIcon::Disabled));
}

// Captions are string numbers, not text, and "-" makes a separator. Form_Load first stores these
// numbers in the tags and later applies the language, so a new item needs a number that exists as
// a resource string.
void frmMain::BuildMenus()
{
    using platform::ui::addMenu;
    using platform::ui::addMenuItem;
    const auto key = [](const char* text) { return QKeySequence(QLatin1String(text)); };
    QMenuBar* bar = menuBar();
    mnuFile = addMenu(bar, QStringLiteral("mnuFile"), QStringLiteral("101"));
    mnuFileOpen = addMenuItem(mnuFile, QStringLiteral("mnuFileOpen"), QStringLiteral("103"), key("Ctrl+O"));
    mnuFileSave = addMenuItem(mnuFile, QStringLiteral("mnuFileSave"), QStringLiteral("104"), key("Ctrl+S"));
    mnuFileSavenRestartTC = addMenuItem(mnuFile, QStringLiteral("mnuFileSavenRestartTC"), QStringLiteral("116"), key("Ctrl+Q"));
    addMenuItem(mnuFile, QStringLiteral("mnuFileSep1"), QStringLiteral("-"));
    mnuFileExport = addMenuItem(mnuFile, QStringLiteral("mnuFileExport"), QStringLiteral("112"), key("Ctrl+E"));
    mnuFileImport = addMenuItem(mnuFile, QStringLiteral("mnuFileImport"), QStringLiteral("113"), key("Ctrl+I"));
    addMenuItem(mnuFile, QStringLiteral("mnuFileSep2"), QStringLiteral("-"));
    QMenu* recent = platform::ui::addSubmenu(mnuFile, QStringLiteral("mnuFileRecentGroup"), QStringLiteral("107"));
    // One recent entry is made here as a template with its own number; cRecentFiles receives the
    // array in Setup and reports clicks by index.
    mnuFileRecentFiles = new platform::ui::MenuArray(recent, QStringLiteral("mnuFileRecentFiles"), QStringLiteral("108"), this);
    addMenuItem(mnuFile, QStringLiteral("mnuFileSep3"), QStringLiteral("-"));
    mnuFileExit = addMenuItem(mnuFile, QStringLiteral("mnuFileExit"), QStringLiteral("110"));

    mnuEdit = addMenu(bar, QStringLiteral("mnuEdit"), QStringLiteral("121"));
    mnuEditAddItem = addMenuItem(mnuEdit, QStringLiteral("mnuEditAddItem"), QStringLiteral("138"), key("Ctrl+W"));
    addMenuItem(mnuEdit, QStringLiteral("mnuEditSep1"), QStringLiteral("-"));
    mnuEditMoveUp = addMenuItem(mnuEdit, QStringLiteral("mnuEditMoveUp"), QStringLiteral("129"), key("Ctrl+U"));
    mnuEditMoveDown = addMenuItem(mnuEdit, QStringLiteral("mnuEditMoveDown"), QStringLiteral("130"), key("Ctrl+Y"));
    addMenuItem(mnuEdit, QStringLiteral("mnuEditSep2"), QStringLiteral("-"));
    mnuEditDelete = addMenuItem(mnuEdit, QStringLiteral("mnuEditDelete"), QStringLiteral("132"), QKeySequence(Qt::Key_Delete));
    mnuEditDeleteAll = addMenuItem(mnuEdit, QStringLiteral("mnuEditDeleteAll"), QStringLiteral("139"), key("Shift+Del"));
    addMenuItem(mnuEdit, QStringLiteral("mnuEditSep3"), QStringLiteral("-"));
    mnuEditRename = addMenuItem(mnuEdit, QStringLiteral("mnuEditRename"), QStringLiteral("133"), key("Ctrl+R"));

    mnuSearch = addMenu(bar, QStringLiteral("mnuSearch"), QStringLiteral("250"));
    mnuSearchFind = addMenuItem(mnuSearch, QStringLiteral("mnuSearchFind"), QStringLiteral("251"), key("Ctrl+F"));
    mnuSearchFindNext = addMenuItem(mnuSearch, QStringLiteral("mnuSearchFindNext"), QStringLiteral("252"), QKeySequence(Qt::Key_F3));

    mnuView = addMenu(bar, QStringLiteral("mnuView"), QStringLiteral("141"));
    mnuViewToolbar = addMenuItem(mnuView, QStringLiteral("mnuViewToolbar"), QStringLiteral("142"));
    // Checkable items switch their own tick when clicked. The two view handlers set the tick again
    // from the setting, so the setting decides.
    mnuViewToolbar->setCheckable(true);
    addMenuItem(mnuView, QStringLiteral("mnuViewSep1"), QStringLiteral("-"));
    mnuViewVerticalPanels = addMenuItem(mnuView, QStringLiteral("mnuViewVerticalPanels"), QStringLiteral("145"));
    mnuViewVerticalPanels->setCheckable(true);
    addMenuItem(mnuView, QStringLiteral("mnuViewSep2"), QStringLiteral("-"));
    mnuViewOptions = addMenuItem(mnuView, QStringLiteral("mnuViewOptions"), QStringLiteral("150"));

    mnuHelp = addMenu(bar, QStringLiteral("mnuHelp"), QStringLiteral("161"));
    mnuHelpHelpTopics = addMenuItem(mnuHelp, QStringLiteral("mnuHelpHelpTopics"), QStringLiteral("162"), QKeySequence(Qt::Key_F1));
    addMenuItem(mnuHelp, QStringLiteral("mnuHelpSep1"), QStringLiteral("-"));
    mnuHelpAbout = addMenuItem(mnuHelp, QStringLiteral("mnuHelpAbout"), QStringLiteral("163"));

    // The context menus are menus of the window that never show in its bar.
    mnuTree = new QMenu(this);
    mnuTree->setObjectName(QStringLiteral("mnuTree"));
    // Uses the same string numbers as Export and Import in the File menu, but acts on the selected
    // section alone through ImportExportSection.
    mnuTreeExport = addMenuItem(mnuTree, QStringLiteral("mnuTreeExport"), QStringLiteral("112"));
    addMenuItem(mnuTree, QStringLiteral("mnuTreeSep1"), QStringLiteral("-"));
    mnuTreeImport = addMenuItem(mnuTree, QStringLiteral("mnuTreeImport"), QStringLiteral("113"));
    mnuToolbar = new QMenu(this);
    mnuToolbar->setObjectName(QStringLiteral("mnuToolbar"));
    mnuToolbarCustomize = addMenuItem(mnuToolbar, QStringLiteral("mnuToolbarCustomize"), QStringLiteral("601"));

    // The restart command's state is determined each time the menu opens, not once at start.
    connect(mnuFile, &QMenu::aboutToShow, this, [] { UpdateRestartCommandState(QStringLiteral("b"), 1); });
    connect(mnuFileOpen, &QAction::triggered, this, &frmMain::mnuFileOpen_Click);
    connect(mnuFileSave, &QAction::triggered, this, [this] { (void)mnuFileSave_Click(); }); // a failure was told to the user
    connect(mnuFileSavenRestartTC, &QAction::triggered, this, [this] { (void)mnuFileSavenRestartTC_Click(); }); // likewise
    // Exit only asks the window to close, so the question about unsaved changes in closeEvent
    // applies to it too.
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);
    connect(mnuEditAddItem, &QAction::triggered, this, [this] { HistoryList1->AddNewItem(SelectedSection()); });
    connect(mnuEditMoveUp, &QAction::triggered, this, [this] { HistoryList1->MoveSelectedItemUp(); });
    connect(mnuEditMoveDown, &QAction::triggered, this, [this] { HistoryList1->MoveSelectedItemDown(); });
    connect(mnuEditDelete, &QAction::triggered, this, &frmMain::mnuEditDelete_Click);
    connect(mnuEditRename, &QAction::triggered, this, &frmMain::mnuEditRename_Click);
    connect(mnuSearchFind, &QAction::triggered, this, &frmMain::mnuSearchFind_Click);
    connect(mnuSearchFindNext, &QAction::triggered, this, &frmMain::mnuSearchFindNext_Click);
    connect(mnuViewToolbar, &QAction::triggered, this, &frmMain::mnuViewToolbar_Click);
    connect(mnuViewVerticalPanels, &QAction::triggered, this, &frmMain::mnuViewVerticalPanels_Click);
    connect(mnuViewOptions, &QAction::triggered, this, &frmMain::mnuViewOptions_Click);
    connect(mnuHelpHelpTopics, &QAction::triggered, this, [this] { ShowHelpFile(this); });
    connect(mnuHelpAbout, &QAction::triggered, this, [this] {
        frmAbout about(this);
        about.exec();
    });
    // One handler serves both directions: true writes the selected section to a file, false reads
    // it from one.
    connect(mnuTreeExport, &QAction::triggered, this, [this] { ImportExportSection(true); });
    connect(mnuTreeImport, &QAction::triggered, this, [this] { ImportExportSection(false); });
    connect(mnuToolbarCustomize, &QAction::triggered, this, &frmMain::mnuToolbarCustomize_Click);
    ConnectSectionsDialogs();
}

// ---- Start-up ---------------------------------------------------------------------

void frmMain::Form_Load()
{
    // 1. and 2.
    m_sections = std::make_unique<cSectionsData>();
    // The order of these steps counts: the section table exists before BuildControls dereferences
    // it, and the recent files and the splitter exist before the steps below that use them.
    InitializeGlobals();
    CreateProfile(m_program.ProgramSection());
    BuildControls();
    BuildMenus();
    m_recentFiles = new cRecentFiles(this);
    connect(m_recentFiles, &cRecentFiles::Click, this, &frmMain::mnuFileRecentFiles_Click);
    m_splitter = new cSplitter(this);
    // Without a known Commander folder the dialog object starts with an empty path, so the "not
    // found" marker is never used as a folder.
    CreateCommonDialog(IsDataNotFound(CommanderPath) ? QString() : CommanderPath);
    // 3.
    StoreMenuCaptionsInTags();
    ReadProgramSettings();
    ApplyFormLook(TreeView1, picSpliterContainer, HistoryList1);
    SyncMainWindowPosition(true);
    // 4.
    picSpliterContainer->move(1, picSpliterContainer->y());
    // The splitter measures in twips: at 15 twips per pixel, 180 pixels give 2700.
    m_splitter->MinRightPanelWidth = 180 * OnePixelX();
    // 5.
    LoadToolbarIconLibrary(ilsToolbar, QStringLiteral("1,2,39,15,17,21,13,11,41,24"));
    // Both lists must match FillTreeIcons in length and order: ten entries for the normal
    // pictures, six for the disabled ones.
    LoadToolbarIconLibrary(ImageList3, QStringLiteral("-,3,40,16,18,14"));
    // False leaves out the recent files and the Save drop-down, which are set up further down once
    // the captions are translated. The menus must exist already, because the Save button copies
    // its state from mnuFileSave.
    CreateMainToolbar(false);
    // 6.
    SetMainWindowTitle(QString());
    // 7. Each switch runs once from the opposite value, which turns it back.
    VerticalPanels = VerticalPanels == 1 ? 2 : 1;
    // The double switch also cleans the value: 1 becomes 2 and then 1 again, while a stray 0
    // becomes 1 and then 2. The click creates the splitter as well, so it cannot be left out.
    mnuViewVerticalPanels_Click();
    // The same for the toolbar: a value other than 1 becomes 1 and the click then makes it 0, that
    // is hidden.
    ToolbarVisible = ToolbarVisible == 1 ? 0 : 1;
    mnuViewToolbar_Click();
    // 8.
    SetSaveButtonState(false);
    ApplyLanguageToForm(this);
    // Must follow the language step, since it copies the translated text of the menu item into the
    // Save button's drop-down.
    AddSaveAndRestartButtonMenu();
    // 9.
    m_recentFiles->Setup(NumberOfRecentFiles, mnuFileRecentFiles, GetResourceString(108), GetResourceString(109),
                         GetResourceString(3009), Toolbar1->button(QStringLiteral("a")), QStringLiteral("RecentFiles"));
    // Read after Setup, which gives the list its menu array and the drop-down button a; that
    // button exists only since CreateMainToolbar.
    m_recentFiles->ReadList(SuiteSettingsFile, kWendry);
    // 10.
    picSpliterContainer->hide();
    // Nothing has been searched for yet. The find window reaches this item through
    // FindNextMenuItem.
    mnuSearchFindNext->setEnabled(false);
    Timer1->setEnabled(false);
    Timer1->setInterval(30000);
    setWindowTitle(windowTitle().isEmpty() ? m_program.ProgramTitle() : windowTitle());
    // From here on Form_Activate may run and Form_Unload has a layout worth storing.
    m_loaded = true;

    // 11.
    if (ProcessCommandLine(m_program.Arguments, *m_sections)) {
        // Set before the window can be shown, because showEvent, Form_Activate and closeEvent all
        // decide by it.
        m_batchRan = true;
        // Hidden and far off screen until Timer1 unloads it.
        move(-100000, -100000);
        hide();
        // The delay replaces the default interval before the timer starts; when it fires,
        // Timer1_Timer closes the window.
        Timer1->setInterval(m_program.BatchUnloadDelay);
        Timer1->setEnabled(true);
    }
}

// After a batch job, a show request is undone: the window goes off screen at once and is hidden as
// soon as the show event is over.
void frmMain::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (m_batchRan) {
        move(-100000, -100000);
        QTimer::singleShot(0, this, [this] { hide(); });
        return;
    }
    // The first activation runs once the window is up.
    if (!m_activated)
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

// First activation: fills the tree, locates the two settings files and opens them without a dialog
// and without adding them to the recent list.
void frmMain::Form_Activate()
{
    // Several show events can each queue a call before the first one runs, so the test is repeated
    // here. Setting the flag first also stops a second run while a message box below is open.
    if (m_activated || !m_loaded || m_batchRan)
        return;
    m_activated = true;
    HistoryList1->SetImageList(ilsTreeIcons);
    HistoryList1->ListView2().SetProgress(this);
    // The tree must be filled before the files are opened, since ShowOverview does nothing when it
    // finds no root node.
    BuildSectionsTree(*TreeView1, *m_sections);
    picSpliterContainer->show();
    const QString wincmd = TakeFoundSettingsFile(FindWincmdIni(), 3953);
    const QString wcxftp = tamrel::LocateWcxFtpIni(QStringLiteral("wcx_ftp.ini"), 2);
    OpenIniFiles(false, wincmd, wcxftp, false);
    // OpenIniFiles returns early when no path was found or a file was refused, and then has not
    // shown the overview itself.
    ShowOverview();
    m_splitter->CheckSplitterPos = true;
    Form_Resize();
    HistoryList1->ChangeLanguage();
}

// Puts the toolbar on top and gives the rest to the splitter, converting pixels to twips on the
// way.
void frmMain::Form_Resize()
{
    // Client's resizes arrive before the splitter is made and can still arrive after Form_Unload
    // has deleted it; m_splitter is a QPointer and is null in both cases.
    if (!m_splitter || !Toolbar1)
        return;
    // Within the window: the layout also runs before the window first shows.
    const int t = Toolbar1->isVisibleTo(this) ? Toolbar1->sizeHint().height() : 0;
    Toolbar1->setGeometry(0, 0, Client->width(), t);
    picSpliterContainer->move(picSpliterContainer->x(), t + 1);
    // With a client area of 800 by 600 pixels, a toolbar of 30 and 15 twips per pixel, height is
    // (600 - 30 - 2) * 15 = 8520 and width (800 - 2) * 15 = 11970.
    const double height = (Client->height() - t - 2) * OnePixelY();
    const double width = (Client->width() - 2) * OnePixelX();
    // A window smaller than the toolbar plus its margins would give a negative size, so the
    // splitter then keeps its last layout.
    if (height > 0 && width > 0)
        m_splitter->Resize(height, width);
}

// Sees events before the watched control does. Returning true for F2 and the Delete All key keeps
// them from the control; the rest goes on to it.
bool frmMain::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == Client && e->type() == QEvent::Resize)
        Form_Resize();
    // The window previews F2, with any modifiers, for Rename.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F2 && HistoryList1 &&
        (watched == TreeView1 || watched == HistoryList1->ListView1)) {
        mnuEditRename_Click();
        return true;
    }
    if (IsDeleteAllRestoredKey(watched, e))
        return true;
    if (TreeView1 && (watched == TreeView1 || watched == TreeView1->viewport())) {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape)
            UnloadOnEscape(this, 27);
        // The tree has not handled the release yet at this point, so the popup is queued and opens
        // after it. Whether the root is selected is then tested on the up-to-date selection.
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton)
            QTimer::singleShot(0, this, [this] {
                if (!IsRootSelected(false))
                    platform::ui::popupMenu(mnuTree);
            });
    }
    return QMainWindow::eventFilter(watched, e);
}

// ---- Closing ------------------------------------------------------------------------

void frmMain::Timer1_Timer()
{
    // Stopped first, so that the close is requested only once.
    Timer1->setEnabled(false);
    close();
}

// A close is refused only when the user cancels, which includes answering Yes to a save that then
// failed.
void frmMain::closeEvent(QCloseEvent* e)
{
    if (m_unloaded) {
        e->accept();
        return;
    }
    // The batch test comes first, so a hidden window never asks a question that nobody would see.
    // 2 is Cancel.
    if (!m_batchRan && ConfirmSaveChanges() == 2) {
        e->ignore();
        return;
    }
    Form_Unload();
    QMainWindow::closeEvent(e);
}

void frmMain::Form_Unload()
{
    if (m_unloaded)
        return;
    // Set before the writes: the message box below lets events through, and a second close
    // arriving then is simply accepted in closeEvent.
    m_unloaded = true;
    if (m_loaded) {
        SyncMainWindowPosition(false);
        if (m_splitter)
            SplitPosition = static_cast<int>(m_splitter->SplitPosition());
        // A batch run stores nothing, so it cannot overwrite the layout of the last normal
        // session.
        if (!m_batchRan) {
            // Each write is tried even if an earlier one failed, and the user gets a single
            // message at the end.
            platform::FirstFailure stored;
            stored.keep(SaveMainWindowPosition());
            stored.keep(ProgramProfile().WriteValue(kWendry, QStringLiteral("SplitPosition"), QString::number(SplitPosition),
                                                    SuiteSettingsFile));
            stored.keep(ProgramProfile().WriteValue(kWendry, QStringLiteral("VerticalPanels"),
                                                    QString::number(VerticalPanels == 1 ? 1 : 2), SuiteSettingsFile));
            stored.keep(ProgramProfile().Flush());
            if (!stored.result())
                TellFailure(stored.result().error());
        }
        // The QPointer clears itself when the splitter is deleted; the plain pointer to the recent
        // files has to be cleared by hand.
        delete m_splitter.data();
        delete m_recentFiles;
        m_recentFiles = nullptr;
    }
    UnloadCommonObjects();
    // Deferred, because closeEvent is still running on this object and calls the base class
    // afterwards.
    deleteLater();
    // A hidden window's close does not end the application by itself.
    if (m_program.ProgramEnded)
        m_program.ProgramEnded();
}

void frmMain::TellFailure(const QString& text) const
{
    platform::ui::msgBox(text, platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
}

} // namespace wendry
