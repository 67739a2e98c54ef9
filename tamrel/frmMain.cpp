/*
 * Runs the main window from start-up to closing: controls and menus, the two documents, the pane
 * layout and the storing of the view settings. The constructor only builds; Form_Load then creates
 * the document, the splitters and the toolbar, and the first show queues Form_Activate, which
 * opens the data file. Changes to the host files and to the data file are tracked apart, in
 * m_HostFilesChanged and m_DataFileModified, and each is asked about before it is replaced.
 * Form_Resize does the layout, held back by m_LayoutSuppressed during start-up. Closing asks
 * first, then stores, then releases the objects.
 */
#include "tamrel/frmMain.h"

#include "common/NumberText.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/cRecentFiles.h"
#include "common/frmProgress.h"
#include "common/frmToolbarCustomize.h"
#include "common/globals.h"
#include "common/mCutOffSave.h"
#include "common/mHostLocation.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStartup.h"
#include "common/mStoredPaths.h"
#include "common/mToolbar.h"
#include "common/mSettingsFileCheck.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "tamrel/ctlIcons.h"
#include "tamrel/frmOrganizeFavorites.h"
#include "tamrel/mCommandLine.h"
#include "tamrel/mFileTypes.h"
#include "tamrel/mProgramSettings.h"
#include "tamrel/shared/frmSelectIniFile.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <cmath>

namespace tamrel {

namespace {

const QString kSection = QStringLiteral("Tamrel");
constexpr int kDataFileFilter = 6;
constexpr int kRoom = 4096;

// The global value may still be 0 before it is set, so the screen's own value steps in. Form_Load
// divides by the result, which therefore must not be 0.
int OnePixelX()
{
    return TwipsPerPixelX > 0 ? TwipsPerPixelX : platform::ui::twipsPerPixelX();
}

int OnePixelY()
{
    return TwipsPerPixelY > 0 ? TwipsPerPixelY : platform::ui::twipsPerPixelY();
}

// Takes a result straight from a call and stays silent on success, so a failed write is told but
// stops nothing.
void TellFailure(const platform::Result<>& result)
{
    if (!result)
        platform::ui::msgBox(result.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
}

} // namespace

frmMain::frmMain(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    BuildControls();
    BuildMenus();
}

frmMain::~frmMain() = default;

// ---- Controls ---------------------------------------------------------------------

void frmMain::BuildControls()
{
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(Client);

    ilsToolbar = new platform::ui::ImageList(this, 24);
    ilsToolbarDisabled = new platform::ui::ImageList(this, 24);
    ilsTreeView = new platform::ui::ImageList(this, 16);
    ilsListView = new platform::ui::ImageList(this, 16);

    Toolbar1 = new platform::ui::Toolbar(Client);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setIconSize(QSize(24, 24));

    Picture1 = new QWidget(Client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // The panes nest: Picture1 holds picSpliterContainer over txtDescriptionBox with Frame2 as the
    // bar between, and the container holds TreeView1 beside ListView1 with Frame1 between.
    // cSpDescription divides the outer pair and cSp the inner one.
    picSpliterContainer = new QWidget(Picture1);
    picSpliterContainer->setObjectName(QStringLiteral("picSpliterContainer"));
    TreeView1 = new platform::ui::TreeView(picSpliterContainer);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    Frame1 = new QFrame(picSpliterContainer);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    ListView1 = new platform::ui::ListView(picSpliterContainer);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    Frame2 = new QFrame(Picture1);
    Frame2->setObjectName(QStringLiteral("Frame2"));
    txtDescriptionBox = new QPlainTextEdit(Picture1);
    txtDescriptionBox->setObjectName(QStringLiteral("txtDescriptionBox"));
    Toolbar2 = new platform::ui::Toolbar(txtDescriptionBox);
    Toolbar2->setObjectName(QStringLiteral("Toolbar2"));

    // Children of the container like the list, not of the list itself, so they can be laid over a
    // row whose value is edited.
    txtInplaceEdit = new QLineEdit(picSpliterContainer);
    txtInplaceEdit->setObjectName(QStringLiteral("txtInplaceEdit"));
    cmdBrowse = new QPushButton(QStringLiteral(">>"), picSpliterContainer);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    txtInplaceEdit->hide();
    cmdBrowse->hide();

    picColorSample = new QWidget(Client);
    picColorSample->setObjectName(QStringLiteral("picColorSample"));
    picColorSample->resize(16, 16);
    File1 = new platform::ui::FileListBox(Client);
    File1->setObjectName(QStringLiteral("File1"));
    File1->hide();

    StatusBar1 = new platform::ui::StatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    setStatusBar(StatusBar1);
    // ShowDataFilePanel addresses a panel by its number, so the order of these calls matters.
    StatusBar1->addPanel(QStringLiteral("count"), QString(), platform::ui::StatusPanel::Contents);
    StatusBar1->addPanel(QStringLiteral("file"), QString(), platform::ui::StatusPanel::Contents);
    StatusBar1->addPanel(QStringLiteral("section"), QString(), platform::ui::StatusPanel::Contents);
    StatusBar1->addPanel(QStringLiteral("host"), QString(), platform::ui::StatusPanel::Contents);
    StatusBar1->addPanel(QStringLiteral("version"), QString(), platform::ui::StatusPanel::Spring);

    Timer1 = new platform::ui::Timer(this);
    Timer2 = new platform::ui::Timer(this);
    tmrFavoriteLoadDelay = new platform::ui::Timer(this);
    ctlIcons1 = new ctlIcons(Client);
    ctlIcons1->hide();

    // eventFilter reacts to a resize of Client, to the focus reaching the list, the tree or the
    // description box, and to a press on Frame2; FilterKeyEvent is offered the events of them all.
    Client->installEventFilter(this);
    ListView1->installEventFilter(this);
    TreeView1->installEventFilter(this);
    txtDescriptionBox->installEventFilter(this);
    Frame2->installEventFilter(this);
    connect(TreeView1, &platform::ui::TreeView::nodeClick, this, &frmMain::TreeView1_NodeClick);
    connect(ListView1, &platform::ui::ListView::itemClick, this, &frmMain::ListView1_ItemClick);
    connect(ListView1, &platform::ui::ListView::dblClick, this, &frmMain::ListView1_DblClick);
    connect(ListView1, &platform::ui::ListView::keyDown, this, &frmMain::ListView1_KeyDown);
    connect(TreeView1, &platform::ui::TreeView::keyDown, this, &frmMain::TreeView1_KeyDown);
    connect(Toolbar1, &platform::ui::Toolbar::buttonClick, this, &frmMain::Toolbar1_ButtonClick);
    connect(Toolbar1, &platform::ui::Toolbar::mouseUp, this, &frmMain::Toolbar1_MouseUp);
    connect(Toolbar2, &platform::ui::Toolbar::buttonClick, this, [this] { mnuFileSaveDataFile_Click(); });
    BuildKeyControls();
}

void frmMain::BuildMenus()
{
    using platform::ui::addMenu;
    using platform::ui::addMenuItem;
    QMenuBar* bar = menuBar();
    // The captions are text ids written as digits: "115" is the id whose text Form_Load also uses
    // as the tooltip of the data file's save button. Form_Load calls StoreMenuCaptionsInTags
    // before ApplyLanguageToForm.
    mnuFile = addMenu(bar, QStringLiteral("mnuFile"), QStringLiteral("101"));
    mnuFileOpen = addMenuItem(mnuFile, QStringLiteral("mnuFileOpen"), QStringLiteral("103"), QKeySequence(QStringLiteral("Ctrl+O")));
    mnuFileOpenDataFile = addMenuItem(mnuFile, QStringLiteral("mnuFileOpenDataFile"), QStringLiteral("114"));
    addMenuItem(mnuFile, QStringLiteral("mnuFileSep1"), QStringLiteral("-"));
    mnuFileSave = addMenuItem(mnuFile, QStringLiteral("mnuFileSave"), QStringLiteral("104"), QKeySequence(QStringLiteral("Ctrl+S")));
    mnuFileSavenRestartTC = addMenuItem(mnuFile, QStringLiteral("mnuFileSavenRestartTC"), QStringLiteral("116"));
    mnuFileSaveDataFile = addMenuItem(mnuFile, QStringLiteral("mnuFileSaveDataFile"), QStringLiteral("115"));
    addMenuItem(mnuFile, QStringLiteral("mnuFileSep2"), QStringLiteral("-"));
    QMenu* recent = platform::ui::addSubmenu(mnuFile, QStringLiteral("mnuFileRecent"), QStringLiteral("107"));
    mnuFileRecentFiles = new platform::ui::MenuArray(recent, QStringLiteral("mnuFileRecentFiles"), QStringLiteral("108"), this);
    addMenuItem(mnuFile, QStringLiteral("mnuFileSep3"), QStringLiteral("-"));
    mnuFileExit = addMenuItem(mnuFile, QStringLiteral("mnuFileExit"), QStringLiteral("110"));

    mnuEdit = addMenu(bar, QStringLiteral("mnuEdit"), QStringLiteral("121"));
    mnuEditEditItem = addMenuItem(mnuEdit, QStringLiteral("mnuEditEditItem"), QStringLiteral("192"));
    mnuEditSetValue1 = addMenuItem(mnuEdit, QStringLiteral("mnuEditSetValue1"), QStringLiteral("193"));
    mnuEditSetValue0 = addMenuItem(mnuEdit, QStringLiteral("mnuEditSetValue0"), QStringLiteral("194"));
    mnuEditBrowseValue = addMenuItem(mnuEdit, QStringLiteral("mnuEditBrowseValue"), QStringLiteral("195"));
    addMenuItem(mnuEdit, QStringLiteral("mnuEditSep1"), QStringLiteral("-"));
    mnuEditComment = addMenuItem(mnuEdit, QStringLiteral("mnuEditComment"), QStringLiteral("140"));
    mnuEditDelete = addMenuItem(mnuEdit, QStringLiteral("mnuEditDelete"), QStringLiteral("132"));
    mnuEditRename = addMenuItem(mnuEdit, QStringLiteral("mnuEditRename"), QStringLiteral("221"));

    mnuSearch = addMenu(bar, QStringLiteral("mnuSearch"), QStringLiteral("250"));
    mnuSearchFind = addMenuItem(mnuSearch, QStringLiteral("mnuSearchFind"), QStringLiteral("251"), QKeySequence(QStringLiteral("Ctrl+F")));
    mnuSearchFindNext = addMenuItem(mnuSearch, QStringLiteral("mnuSearchFindNext"), QStringLiteral("252"), QKeySequence(Qt::Key_F3));

    mnuView = addMenu(bar, QStringLiteral("mnuView"), QStringLiteral("141"));
    mnuViewToolbar = addMenuItem(mnuView, QStringLiteral("mnuViewToolbar"), QStringLiteral("142"));
    mnuViewDescription = addMenuItem(mnuView, QStringLiteral("mnuViewDescription"), QStringLiteral("151"));
    mnuViewStatusBar = addMenuItem(mnuView, QStringLiteral("mnuViewStatusBar"), QStringLiteral("143"));
    addMenuItem(mnuView, QStringLiteral("mnuViewSep1"), QStringLiteral("-"));
    mnuViewAllKeys = addMenuItem(mnuView, QStringLiteral("mnuViewAllKeys"), QStringLiteral("152"));
    mnuViewActiveKeys = addMenuItem(mnuView, QStringLiteral("mnuViewActiveKeys"), QStringLiteral("153"));
    mnuViewInactiveKeys = addMenuItem(mnuView, QStringLiteral("mnuViewInactiveKeys"), QStringLiteral("154"));
    addMenuItem(mnuView, QStringLiteral("mnuViewSep2"), QStringLiteral("-"));
    mnuViewAdvancedKeys = addMenuItem(mnuView, QStringLiteral("mnuViewAdvancedKeys"), QStringLiteral("158"));
    mnuViewBranchView = addMenuItem(mnuView, QStringLiteral("mnuViewBranchView"), QStringLiteral("159"));
    mnuViewSortedList = addMenuItem(mnuView, QStringLiteral("mnuViewSortedList"), QStringLiteral("149"));
    addMenuItem(mnuView, QStringLiteral("mnuViewSep3"), QStringLiteral("-"));
    mnuViewOptions = addMenuItem(mnuView, QStringLiteral("mnuViewOptions"), QStringLiteral("150"));
    // A checkable action turns its own mark before triggered is emitted. The toolbar, description
    // and status bar handlers therefore set the mark again from their own variable.
    for (QAction* item : {mnuViewToolbar, mnuViewDescription, mnuViewStatusBar, mnuViewAllKeys, mnuViewActiveKeys,
                          mnuViewInactiveKeys, mnuViewAdvancedKeys, mnuViewBranchView, mnuViewSortedList})
        item->setCheckable(true);

    mnuHelp = addMenu(bar, QStringLiteral("mnuHelp"), QStringLiteral("161"));
    mnuHelpAbout = addMenuItem(mnuHelp, QStringLiteral("mnuHelpAbout"), QStringLiteral("163"));

    mnuTree = new QMenu(this);
    mnuTree->setObjectName(QStringLiteral("mnuTree"));
    mnuToolbar = new QMenu(this);
    mnuToolbar->setObjectName(QStringLiteral("mnuToolbar"));
    mnuToolbarCustomize = addMenuItem(mnuToolbar, QStringLiteral("mnuToolbarCustomize"), QStringLiteral("601"));

    connect(mnuFileOpen, &QAction::triggered, this, &frmMain::mnuFileOpen_Click);
    connect(mnuFileOpenDataFile, &QAction::triggered, this, &frmMain::mnuFileOpenDataFile_Click);
    connect(mnuFileSaveDataFile, &QAction::triggered, this, &frmMain::mnuFileSaveDataFile_Click);
    connect(mnuFileExit, &QAction::triggered, this, &frmMain::mnuFileExit_Click);
    connect(mnuViewToolbar, &QAction::triggered, this, &frmMain::mnuViewToolbar_Click);
    connect(mnuViewDescription, &QAction::triggered, this, &frmMain::mnuViewDescription_Click);
    connect(mnuViewStatusBar, &QAction::triggered, this, &frmMain::mnuViewStatusBar_Click);
    connect(mnuViewAllKeys, &QAction::triggered, this, [this] { SetKeyFilter(KeyFilter::All); });
    connect(mnuViewActiveKeys, &QAction::triggered, this, [this] { SetKeyFilter(KeyFilter::Active); });
    connect(mnuViewInactiveKeys, &QAction::triggered, this, [this] { SetKeyFilter(KeyFilter::Inactive); });
    // These two take their new state from their check mark, which the menu
    // has turned already: it is turned back first.
    connect(mnuViewAdvancedKeys, &QAction::triggered, this, [this](bool checked) {
        mnuViewAdvancedKeys->setChecked(!checked);
        ToggleAdvancedKeys(true);
    });
    connect(mnuViewBranchView, &QAction::triggered, this, [this](bool checked) {
        mnuViewBranchView->setChecked(!checked);
        ToggleBranchView(true);
    });
    connect(mnuViewSortedList, &QAction::triggered, this, [this] { ToggleSortedList(true); });
    connect(mnuToolbarCustomize, &QAction::triggered, this, &frmMain::mnuToolbarCustomize_Click);

    // The commands whose windows and work come with their own parts of the
    // program stay off until then.
    for (QAction* item : {mnuFileSave, mnuFileSavenRestartTC, mnuViewOptions, mnuEditRename})
        item->setEnabled(false);
    BuildKeyCommands();
    BuildValueDialogCommands();
    BuildKeyMenus();
    BuildFavoriteCommands();
}

// ---- Start-up -----------------------------------------------------------------------

void frmMain::Form_Load()
{
    // 1.
    InitializeGlobals();
    CreateProfile(kSection);
    // KeyStates is given the document and so is created after it; Form_Unload releases the two in
    // reverse order.
    m_Document = std::make_unique<DataDocument>(*this);
    m_KeyStates = std::make_unique<KeyStates>(*m_Document, *this);
    // The records are followed by address, so both lists have to live as long as KeyStates does.
    m_KeyStates->FollowUndoRecords(&UndoList, &RedoList);
    cSp = new cSplitter(this);
    cSpDescription = new cSplitter(this);
    m_RecentFiles = new cRecentFiles(this);
    connect(m_RecentFiles, &cRecentFiles::Click, this, &frmMain::mnuFileRecentFiles_Click);
    CreateCommonDialog(CommanderPath);
    // Holds Form_Resize back while the panes are still being set up; the view switches of step 17
    // call it. Form_Activate lifts this.
    m_LayoutSuppressed = true;
    // 2.
    ReadProgramSettings();
    // 3.
    // A file of another kind found there is refused as one the user names.
    WincmdIni = TakeFoundSettingsFile(FindWincmdIni(), 3953);
    LocateProgramWcxFtpIni();
    // Worked out from the settings file, so it follows the search for it. OpenHostFiles does it
    // again for another pair.
    ResolutionSectionName = GetResolutionSectionName(WincmdIni);
    // 4.
    const CommandLineResult commandLine = ProcessCommandLine(Arguments);
    // Only kept here: Form_Activate expands the path and opens the file once the window shows.
    m_StoredDataFile = commandLine.DataFile;
    DataFileFromCommandLine = commandLine.DataFileFromCommandLine;
    if (commandLine.ScriptExecuted) {
        // The window is never shown; the first activation's place is taken
        // by the end of the start-up (TamrelProgram).
        EndAfterScript = true;
        // Marks loading as finished though steps 5 to 19 are skipped. closeEvent then asks nothing
        // and Form_Unload stores nothing, since both test EndAfterScript.
        m_Loaded = true;
        return;
    }
    // 5.
    DialogKinds = {QString(),
                   QStringLiteral("Open File"),
                   QStringLiteral("Open Folder"),
                   QStringLiteral("Color"),
                   QStringLiteral("Font"),
                   QStringLiteral("Bits Sum"),
                   QStringLiteral("Icon Library Preview"),
                   QStringLiteral("Dialogs List")};
    StoreMenuCaptionsInTags();
    ApplyIconSets(false);
    HideInplaceEditor();
    // 6. Stand-ins first, so that a missing library leaves pictures.
    const QStyle::StandardPixmap pictures[13] = {
        QStyle::SP_DialogOpenButton, QStyle::SP_DialogSaveButton, QStyle::SP_TrashIcon,
        QStyle::SP_FileDialogContentsView, QStyle::SP_FileDialogDetailedView, QStyle::SP_ArrowBack,
        QStyle::SP_ArrowForward, QStyle::SP_FileDialogInfoView, QStyle::SP_DirOpenIcon,
        QStyle::SP_FileDialogListView, QStyle::SP_DialogYesButton, QStyle::SP_DialogNoButton,
        QStyle::SP_ComputerIcon};
    // Each picture goes into both lists at the same place, the second time drawn disabled, so one
    // image number fits both.
    for (const QStyle::StandardPixmap picture : pictures) {
        ilsToolbar->add(QString(), style()->standardIcon(picture));
        ilsToolbarDisabled->add(QString(), style()->standardIcon(picture, nullptr, this).pixmap(24, QIcon::Disabled));
    }
    LoadToolbarIconLibrary(ilsToolbar, QStringLiteral("1,2,11,21,13,25,27,29,30,31,32,33,24"));
    LoadToolbarIconLibrary(ilsToolbarDisabled, QStringLiteral("-,3,12,-,14,26,28"));
    CreateMainToolbar(false);
    // 7.
    SetKeyFilter(KeyFilter::All);
    // Comes after CreateMainToolbar, because SetModified also sets the state of the toolbar's save
    // button.
    SetModified(false);
    // 8.
    TreeView1->QWidget::move(30 / OnePixelX(), TreeView1->y());
    for (platform::ui::Timer* timer : {Timer1, Timer2}) {
        timer->setEnabled(false);
        timer->setInterval(200);
    }
    // Only prepared here; OpenDataFile and OpenHostFiles switch it on once their files are in.
    tmrFavoriteLoadDelay->setEnabled(false);
    tmrFavoriteLoadDelay->setInterval(1000);
    // 9.
    m_SortedList = WholeNumber(ProgramProfile().ReadValue(kSection, QStringLiteral("SortedList"), QStringLiteral("0"),
                                                          SuiteSettingsFile, kRoom))
                       .value_or(0);
    // 10.
    ApplyLanguageToForm(this);
    // 11.
    FillListColumns();
    // 12.
    AddToolbarDropDownEntries();
    // Needs the toolbar button "a", so it comes after CreateMainToolbar; the stored list is read
    // once the menu is connected.
    m_RecentFiles->Setup(NumberOfRecentFiles, mnuFileRecentFiles, GetResourceString(108), GetResourceString(109),
                         GetResourceString(3009), Toolbar1->button(QStringLiteral("a")), QStringLiteral("RecentFiles"));
    m_RecentFiles->ReadList(SuiteSettingsFile, kSection);
    // 13.
    AppendShortcutHints();
    ApplySettings();
    SyncMainWindowPosition(true);
    m_FillingDescription = true;
    txtDescriptionBox->clear();
    m_FillingDescription = false;
    // 14.
    Picture1->setGeometry(1, Toolbar1->height() + 1, Client->width(), Client->height());
    // 15.
    cSp->MinLeftPanelWidth = -2 * OnePixelX();
    // Splitter measures are in twips: 180 pixels make 2700 at 15 twips a pixel, the least width
    // left to the list.
    cSp->MinRightPanelWidth = 180 * OnePixelX();
    // SplitPosition starts the bar at the stored place. cSp_Resize is connected only afterwards,
    // so creating the splitter does not call it.
    cSp->CreateSplitter(picSpliterContainer, Frame1, TreeView1, ListView1, 1, SplitPosition, 3 * OnePixelX(), 0, 0, 0, 0);
    connect(cSp.data(), qOverload<>(&cSplitter::Resize), this, &frmMain::cSp_Resize);
    // 16.
    cSpDescription->MinLeftPanelWidth = 19 * OnePixelY();
    // A window smaller than the stored place of the description still shows some of it.
    cSpDescription->FarPaneKeptOnResize = 64 * OnePixelY();
    // Here the left pane is the upper one with tree and list, and the right pane is the
    // description box; mnuViewDescription_Click shows or hides it as the right panel.
    cSpDescription->CreateSplitter(Picture1, Frame2, picSpliterContainer, txtDescriptionBox, 0, DescriptionPanelHeight,
                                   3 * OnePixelY(), 0, 0, 0, 0);
    // 17. Each switch runs once from the inverted value, which turns it back.
    ToolbarVisible = ToolbarVisible == 1 ? 0 : 1;
    // A stored 1 becomes 0 above and 1 again in the handler, which sets the bar and its check mark
    // by it. Any other value ends as 0: a 5 becomes 1 and then 0.
    mnuViewToolbar_Click();
    DescriptionVisible = DescriptionVisible == 1 ? 0 : 1;
    mnuViewDescription_Click();
    StatusBarVisible = StatusBarVisible == 1 ? 0 : 1;
    mnuViewStatusBar_Click();
    // 18.
    ClearDataFileModified();
    // Toolbar2 gets this one button, and a click on it saves the data file whatever its key.
    // MarkDataFileModified and ClearDataFileModified show and hide the bar.
    Toolbar2->setImageList(ilsToolbar);
    Toolbar2->clear();
    if (const platform::ui::Button save = Toolbar2->add(0, QString(), QString(), platform::ui::ButtonStyle::Default,
                                                        QStringLiteral("b")))
        save->setToolTipText(GetResourceString(115));
    // 19.
    TellFailure(RegisterFileTypes());
    ProgramCommonDialog().Setup(CurrentCommanderPath);
    mnuSearchFindNext->setEnabled(false);
    picColorSample->hide();
    picColorSample->move(picColorSample->x(), 90 / OnePixelY());
    File1->hide();
    // Set last: without a script to end after, Form_Activate returns at once while this is false.
    m_Loaded = true;
}

void frmMain::FillListColumns()
{
    ListView1->clearColumns();
    for (const int id : {196, 197, 198})
        ListView1->addColumnTwips(GetResourceString(id), 2000);
    ListView1->setView(platform::ui::ListView::View::Report);
    ListView1->setHideColumnHeaders(true);
    ListView1->setAllowColumnReorder(true);
    // Values are edited in txtInplaceEdit over the row, so the list's own editing is off.
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

void frmMain::showEvent(QShowEvent* event)
{
    // Form_Activate may show messages or close the window, so it waits for the event loop instead
    // of running inside the show. Shown twice before that, the second call ends at the m_Activated
    // test.
    QMainWindow::showEvent(event);
    if (!m_Activated)
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void frmMain::Form_Activate()
{
    // 1.
    if (EndAfterScript) {
        // The script has done its work in Form_Load; the window only has to end.
        close();
        return;
    }
    if (m_Activated || !m_Loaded)
        return;
    // 2.
    m_LayoutSuppressed = false;
    // One layout is let through to give the panes their first sizes; the next waits until the data
    // file is open.
    Form_Resize();
    m_LayoutSuppressed = true;
    // From here on closing asks about changes and stores the settings, also when the data file's
    // load is cancelled below.
    m_Activated = true;
    // 3.
    QString dataFile = ExpandPath(m_StoredDataFile);
    if (!FileExists(dataFile)) {
        platform::ui::msgBox(GetResourceString(3074) + QStringLiteral("\r\n\r\n") + dataFile, platform::ui::Buttons::OK,
                             platform::ui::MessageIcon::Critical);
        cCommonDialog& dialog = ProgramCommonDialog();
        dialog.ShowOpenDialog(this, ProgramFolder + QStringLiteral("data files"), QStringLiteral("English.vorq"),
                              kDataFileFilter, QString(), true);
        if (!dialog.Success) {
            close();
            return;
        }
        dataFile = dialog.FileName;
        // A data file named on the command line holds for this run only, so the stored start-up
        // file is left alone.
        if (!DataFileFromCommandLine) {
            m_StoredDataFile = UnExpandPath(dataFile);
            TellFailure(ProgramProfile().WriteValue(kSection, QStringLiteral("StartUpDataFile"), m_StoredDataFile,
                                                    SuiteSettingsFile));
        }
    }
    // 4.
    setEnabled(false);
    SetTitle();
    // 5.
    m_LastKey = ProgramProfile().ReadValue(kSection, QStringLiteral("LastKey"),
                                           QStringLiteral("Wincmd.ini<>Layout<>ButtonBar"), SuiteSettingsFile, kRoom);
    // 6. The data file's load reads the host's files.
    OfferCutOffSaveRestore(WincmdIni);
    OfferCutOffSaveRestore(WcxftpIni);
    if (!OpenDataFile(false, dataFile)) {
        // The window was disabled for the load, and both ways out of this step have to enable it
        // again.
        setEnabled(true);
        close();
        return;
    }
    // 7.
    ShowDataFilePanel();
    // 8.
    if (m_SortedList == 1) {
        // The toggle turns the value round, so it starts from 0 to end at 1.
        m_SortedList = 0;
        ToggleSortedList(false);
    }
    // 9.
    if (ValueAligned == 0)
        ListView1->setColumnWidthPixels(1, qMax(0, ListView1->width() - 25));
    // 10.
    // The list was filled in these views already; the toggles show them.
    if (AdvancedKeysMode == 1)
        ToggleAdvancedKeys(false);
    if (BranchView == 1)
        ToggleBranchView(false);
    // 11.
    ApplyStatusBarLayout();
    // From here on resizes of Client reach the layout through eventFilter.
    m_LayoutSuppressed = false;
    Form_Resize();
    setEnabled(true);
    activateWindow();
    ListView1->setFocus();
    // 12.
    GoToClipboardKey();
    // 13.
    cSp->CheckSplitterPos = true;
    cSpDescription->CheckSplitterPos = true;
    // The first start's window may be smaller than the stored places of the bars.
    Form_Resize();
}

void frmMain::SetTitle()
{
    SetMainWindowTitle(WincmdIni + RecentFilesSeparator + WcxftpIni);
}

void frmMain::ShowDataFilePanel()
{
    StatusBar1->panel(2)->setText(GetResourceString(3078) + QStringLiteral("  ") + GetFileNameFromPath(m_DataFile) +
                                  QStringLiteral("   "));
}

// ---- Layout -----------------------------------------------------------------------------

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // Keys are tried first; what FilterKeyEvent takes is gone for the rest. The steps below only
    // react and pass the event on to the base class.
    if (FilterKeyEvent(watched, event))
        return true;
    if (watched == Client && event->type() == QEvent::Resize)
        Form_Resize();
    if ((watched == ListView1 || watched == TreeView1 || watched == txtDescriptionBox) &&
        event->type() == QEvent::FocusIn)
        HideInplaceEditor();
    // Frame2_MouseDown: the description bar.
    if (watched == Frame2 && event->type() == QEvent::MouseButtonPress)
        HideInplaceEditor();
    return QMainWindow::eventFilter(watched, event);
}

void frmMain::Form_Resize()
{
    // Resize events can arrive before Form_Load has made the splitters; m_LayoutSuppressed covers
    // the start-up after that.
    if (m_LayoutSuppressed || !cSp || !cSpDescription)
        return;
    // Within the window: the layout also runs before the window first shows.
    const int toolbar = Toolbar1->isVisibleTo(this) ? Toolbar1->sizeHint().height() : 0;
    Toolbar1->setGeometry(0, 0, Client->width(), toolbar);
    // The status bar lies outside the client area of this window.
    const double height = (Client->height() - 2 - toolbar) * OnePixelY();
    // Both sizes go to the splitter in twips. A client area of 800 by 600 pixels with a toolbar of
    // 40 gives 798 * 15 = 11970 and 558 * 15 = 8370 at 15 twips a pixel.
    const double width = (Client->width() - 2) * OnePixelX();
    // A window shrunk to nothing gives zero or negative sizes, which are not handed to the
    // splitter.
    if (height > 0 && width > 0)
        cSpDescription->Resize(height, width);
    // Second, because the outer splitter has just given picSpliterContainer the size that is
    // divided here.
    if (picSpliterContainer->height() > 0 && picSpliterContainer->width() > 0)
        cSp->Resize(picSpliterContainer->height() * OnePixelY(), picSpliterContainer->width() * OnePixelX());
    Picture1->move(Picture1->x(), toolbar);
    HideInplaceEditor();
    PlaceDescriptionToolbar(txtDescriptionBox->height());
    // The sample sits 6 pixels from the right edge: 800 - 16 - 6 = 778. If button "m" ends at 780,
    // the sample is pushed to 782 instead of covering it.
    int left = Client->width() - picColorSample->width() - 6;
    if (const platform::ui::Button options = Toolbar1->button(QStringLiteral("m")))
        left = qMax(left, options->rect().right() + 2);
    picColorSample->move(left, picColorSample->y());
    File1->hide();
}

void frmMain::cSp_Resize()
{
    // Without aligned values column 1 takes the whole list but 25 pixels: a viewport of 400 gives
    // 375, and one under 25 gives 0.
    if (ValueAligned == 0)
        ListView1->setColumnWidthPixels(1, qMax(0, ListView1->viewport()->width() - 25));
    // An open value editor follows its row.
    if (txtInplaceEdit->isVisible())
        ShowInplaceEditor();
    File1->hide();
}

// ---- Closing ----------------------------------------------------------------------------

void frmMain::closeEvent(QCloseEvent* event)
{
    // A further close after the unloading is accepted at once, since the documents are gone and
    // the settings stored.
    if (m_Unloaded) {
        event->accept();
        return;
    }
    // A window that never got to its activation, or that ends after a script, closes without
    // questions. True from Form_QueryUnload keeps it open and nothing is unloaded.
    if (!EndAfterScript && m_Activated && Form_QueryUnload()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

// The host files are asked about first; a cancel there, or a save that failed, spares the second
// question. Host files saved by the first answer stay saved even if the second is cancelled.
bool frmMain::Form_QueryUnload()
{
    if (AskSaveHostChanges() == 2)
        return true;
    return AskSaveDataFile() == 2;
}

void frmMain::Form_Unload()
{
    if (m_Unloaded)
        return;
    // Set before the work, so that a close arriving during the unloading does not start it again.
    m_Unloaded = true;
    // After an ending script nothing is written.
    const bool store = !EndAfterScript && m_Activated;
    if (store) {
        // Each write is tried whatever became of the one before, and the user gets a single
        // message at the end.
        platform::FirstFailure stored;
        cProfile& profile = ProgramProfile();
        // The window, the splitters and the columns are read while they still exist, so this block
        // stays ahead of the deletions below.
        SyncMainWindowPosition(false);
        if (cSpDescription)
            DescriptionPanelHeight = int(std::trunc(cSpDescription->SplitPosition()));
        if (cSp)
            SplitPosition = int(std::trunc(cSp->SplitPosition()));
        stored.keep(SaveMainWindowPosition());
        auto write = [&](const char* key, const QString& value) {
            stored.keep(profile.WriteValue(kSection, QString::fromLatin1(key), value, SuiteSettingsFile));
        };
        // The column layout is stored only for aligned values, as the width is otherwise worked
        // out from the list's size in cSp_Resize.
        if (ValueAligned == 1) {
            QStringList sizes, positions;
            for (int c = 1; c <= 3; ++c) {
                const qint64 width = qint64(std::trunc(ListView1->columnWidthTwips(c)));
                // The first two columns are stored at 1000 twips or more, so neither comes back
                // too narrow to see; widths of 400, 2500 and 300 become 1000, 2500 and 300.
                sizes << QString::number(c <= 2 ? qMax<qint64>(width, 1000) : width);
                positions << QString::number(ListView1->columnPosition(c));
            }
            write("ColumnHeadersSize", sizes.join(QLatin1Char(',')));
            write("ColumnHeadersPosition", positions.join(QLatin1Char(',')));
            // Stored one higher than the sort key: key 0 is written as 1.
            write("SortedColumn", QString::number(ListView1->sortKey() + 1));
            write("SortOrder", QString::number(ListView1->sortOrder() == Qt::DescendingOrder ? 1 : 0));
        }
        write("DescriptionPanelHeight", QString::number(DescriptionPanelHeight));
        write("SplitPosition", QString::number(SplitPosition));
        write("DescriptionVisible", QString::number(DescriptionVisible));
        write("StatusBarVisible", QString::number(StatusBarVisible));
        write("AdvancedKeysMode", QString::number(AdvancedKeysMode));
        write("BranchView", QString::number(BranchView));
        write("FavoritesOrganizeVisible", QString::number(FavoritesOrganizeVisible));
        write("SortedList", QString::number(m_SortedList));
        // With remembering off the entry is deleted. With it on but nothing selected, the entry
        // from before stays.
        if (RememberLastKey == 0)
            stored.keep(profile.DeleteValue(kSection, QStringLiteral("LastKey"), SuiteSettingsFile));
        else if (mlvSelectedItem && mlvSelectedItem->isValid() && m_CurrentKey)
            write("LastKey", m_LastKey);
        // Written out before the failure check, so that a failed flush is told as well.
        stored.keep(profile.Flush());
        TellFailure(stored.result());
    }
    // After the flag above was stored, so the window opens again at the next start.
    if (m_OrganizeFavorites)
        m_OrganizeFavorites->close();
    delete m_RecentFiles;
    m_RecentFiles = nullptr;
    delete cSp.data();
    delete cSpDescription.data();
    // The selection is dropped before list and tree are emptied, and KeyStates goes before the
    // document it was given.
    mlvSelectedItem.reset();
    m_CurrentKey = {};
    ListView1->clear();
    TreeView1->clear();
    m_KeyStates.reset();
    m_Document.reset();
    UnloadCommonObjects();
}

// ---- The documents ----------------------------------------------------------------------

int frmMain::AskSaveHostChanges()
{
    // Results in the manner of a message box: 0 nothing to ask, 6 saved, 7 changes given up, 2
    // stay and keep the changes. The callers here only test for 2.
    if (!m_HostFilesChanged)
        return 0;
    QString text = GetResourceString(3020) + QStringLiteral("\r\n");
    // Only files with a changed key are named: a non-empty pchanged attribute marks the key, and
    // its file attribute, compared without case, tells the file.
    bool wincmd = false, wcxftp = false;
    if (m_Document)
        for (const pugi::xml_node& key : m_Document->KeyElements()) {
            if (m_Document->GetAttributeValue(key, QStringLiteral("pchanged")).isEmpty())
                continue;
            const QString file = m_Document->GetAttributeValue(key, QStringLiteral("file"));
            wincmd = wincmd || file.compare(QLatin1String("Wincmd.ini"), Qt::CaseInsensitive) == 0;
            wcxftp = wcxftp || file.compare(QLatin1String("Wcx_ftp.ini"), Qt::CaseInsensitive) == 0;
        }
    if (wincmd)
        text += WincmdIni + QStringLiteral("\r\n");
    if (wcxftp)
        text += WcxftpIni;
    switch (platform::ui::msgBox(text, platform::ui::Buttons::YesNoCancel, platform::ui::MessageIcon::Exclamation)) {
    case platform::ui::Answer::Yes:
        // A save that wrote nothing keeps the window and the changes.
        return Save() ? 6 : 2;
    case platform::ui::Answer::No:
        return 7;
    default:
        return 2;
    }
}

int frmMain::AskSaveDataFile()
{
    if (!m_DataFileModified)
        return 0;
    const platform::ui::Answer answer = platform::ui::msgBox(
        GetResourceString(3076), platform::ui::Buttons::YesNoCancel, platform::ui::MessageIcon::Exclamation);
    // A failed save counts as a cancel, so unsaved definitions are not lost by closing or opening
    // another file.
    if (answer == platform::ui::Answer::Yes)
        return m_Document->SaveDataFile(m_DataFile) ? 6 : 2;
    return answer == platform::ui::Answer::No ? 7 : 2;
}

bool frmMain::OpenDataFile(bool blnShowDialog, QString strPath)
{
    for (;;) {
        // 1.
        File1->hide();
        HideInplaceEditor();
        // 2.
        if (AskSaveHostChanges() == 2 || AskSaveDataFile() == 2)
            return false;
        // 3.
        if (blnShowDialog) {
            cCommonDialog& dialog = ProgramCommonDialog();
            dialog.ShowOpenDialog(this, ProgramFolder + QStringLiteral("data files"), GetFileNameFromPath(m_DataFile),
                                  kDataFileFilter, QString(), true);
            // A cancelled dialog leaves the path empty, which ends the loop below with m_DataFile
            // unchanged.
            strPath = dialog.Success ? dialog.FileName : QString();
        }
        // 4.
        if (strPath.isEmpty())
            return false;
        // 5. A file that does not load asks for another, until the user cancels.
        if (m_Document->LoadDataFile(strPath))
            break;
        blnShowDialog = true;
    }
    // 6.
    m_DataFile = strPath;
    if (!DataFileFromCommandLine) {
        // A stored spelling that expands to this very file is kept as it stands; otherwise
        // UnExpandPath makes the form to store.
        const QString stored = ExpandPath(m_StoredDataFile).compare(strPath, Qt::CaseInsensitive) == 0
                                   ? m_StoredDataFile
                                   : UnExpandPath(strPath);
        m_StoredDataFile = stored;
        // The name the settings already hold is not written again: a write
        // replaces the whole settings file.
        const QString key = QStringLiteral("StartUpDataFile");
        // A missing entry reads as DataNotFoundString, which differs from the path, and so it is
        // written.
        if (ProgramProfile().ReadValue(kSection, key, DataNotFoundString, SuiteSettingsFile, 4096) != stored)
            TellFailure(ProgramProfile().WriteValue(kSection, key, stored, SuiteSettingsFile));
    }
    // 7.
    ClearDataFileModified();
    ShowDataFilePanel();
    // Freshly loaded values match the host files, so nothing is left to save.
    SetModified(false);
    SetTitle();
    tmrFavoriteLoadDelay->setEnabled(true);
    return true;
}

IniFilePair frmMain::SelectIniFilePair(const QString& strWincmd, const QString& strWcxftp, int lngCaptionId,
                                      bool blnExport, frmSelectIniFile::PairCheck check)
{
    HideInplaceEditor();
    // Tree images 1 and 4 are the pictures of the two files.
    return AskIniFilePair(this, RecentPairs(*m_RecentFiles), ilsTreeView->picture(1), ilsTreeView->picture(4), strWincmd,
                          strWcxftp, lngCaptionId, blnExport, std::move(check));
}

void frmMain::OpenHostFiles(bool blnShowDialog, const QString& strWincmd, const QString& strWcxftp, bool blnAddToRecent)
{
    // 1. The data file is not asked about.
    HideInplaceEditor();
    if (AskSaveHostChanges() == 2)
        return;
    // 2.
    QString wincmd = strWincmd, wcxftp = strWcxftp;
    if (blnShowDialog) {
        const IniFilePair pair = SelectIniFilePair(wincmd, wcxftp, 1605, false);
        if (!pair.blnOK)
            return;
        wincmd = pair.strWincmd;
        wcxftp = pair.strWcxftp;
    }
    if (wincmd.isEmpty())
        return;
    // Offered before the check, so that the check sees the files as they are after a restore.
    OfferCutOffSaveRestore(wincmd);
    OfferCutOffSaveRestore(wcxftp);
    // A bar or another wrong file never becomes the document: a save would write settings into it.
    if (const platform::Result<> usable = CheckHostFilePair(wincmd, wcxftp); !usable) {
        // No global has been changed so far, so a refused pair leaves the present one in force.
        TellFailure(usable);
        return;
    }
    // 3.
    WincmdIni = wincmd;
    // The names are taken over first, as the steps below work from WincmdIni.
    WcxftpIni = wcxftp;
    RestoreCommanderPath();
    UseInstallDirOfIni(WincmdIni);
    SetTitle();
    ResolutionSectionName = GetResolutionSectionName(WincmdIni);
    // 4.
    if (m_Document && m_Document->IsLoaded()) {
        // The data file stays loaded, with its unsaved changes. What was generated for the former
        // pair is removed before the new values are read, and the tree is built after both.
        m_Document->RemoveGeneratedElements();
        m_Document->ReadHostValues();
        BuildCategoryTree();
        ClearChangeMarks();
    }
    SetModified(false);
    tmrFavoriteLoadDelay->setEnabled(true);
    // 5.
    if (blnAddToRecent) {
        // Both names make one entry, joined as in the window title.
        m_RecentFiles->AddFile(WincmdIni + RecentFilesSeparator + WcxftpIni);
        TellFailure(m_RecentFiles->SaveList(SuiteSettingsFile, kSection));
    }
}

void frmMain::SetModified(bool blnValue)
{
    m_HostFilesChanged = blnValue;
    mnuFileSave->setEnabled(blnValue);
    mnuFileSavenRestartTC->setEnabled(blnValue);
    // The toolbar may lack the button, so it is looked up each time and skipped when absent.
    if (const platform::ui::Button save = Toolbar1->button(QStringLiteral("b")))
        save->setEnabled(mnuFileSave->isEnabled());
}

void frmMain::MarkDataFileModified()
{
    m_DataFileModified = true;
    // It lies on the description box, so it hides with the box.
    Toolbar2->show();
    PlaceDescriptionToolbar(txtDescriptionBox->height());
    mnuFileSaveDataFile->setEnabled(true);
}

void frmMain::ClearDataFileModified()
{
    m_DataFileModified = false;
    Toolbar2->hide();
    mnuFileSaveDataFile->setEnabled(false);
}

void frmMain::ProgressStart(const QString& strCaption, int lngMax)
{
    // Most loads and saves end in a blink: the window shows only for work
    // that takes longer (its show and paint would cost more than the work).
    ProgressWindow().Start(strCaption, lngMax, 400);
}

void frmMain::ProgressIncrease()
{
    ProgressWindow().Increase();
}

void frmMain::ProgressFinish()
{
    ProgressWindow().Finish();
}

void frmMain::ResetUndoRedo()
{
    // Emptied in place, since KeyStates follows these very lists by address. UpdateUndoCommands
    // comes last, when both are empty.
    UndoList.clear();
    RedoList.clear();
    UpdateUndoCommands();
}

// ---- Menu commands ----------------------------------------------------------------------

void frmMain::mnuFileOpen_Click()
{
    // The present pair is proposed in the dialog; the chosen one joins the recent list.
    OpenHostFiles(true, WincmdIni, WcxftpIni, true);
}

void frmMain::mnuFileOpenDataFile_Click()
{
    (void)OpenDataFile(true, m_DataFile); // a failure was shown by the load, a cancel needs nothing
}

void frmMain::mnuFileSaveDataFile_Click()
{
    HideInplaceEditor();
    (void)m_Document->SaveDataFile(m_DataFile); // the document tells the user why a save failed
}

void frmMain::mnuFileExit_Click()
{
    // Goes through closeEvent, so the questions and the storing of the settings are not passed by.
    close();
}

void frmMain::mnuViewToolbar_Click()
{
    // The variable leads, not the check mark the menu has already turned, so Form_Load can call
    // the three view switches directly with the same result.
    ToolbarVisible = ToolbarVisible == 1 ? 0 : 1;
    Toolbar1->setVisible(ToolbarVisible == 1);
    mnuViewToolbar->setChecked(ToolbarVisible == 1);
    Form_Resize();
}

void frmMain::mnuViewDescription_Click()
{
    DescriptionVisible = DescriptionVisible == 1 ? 0 : 1;
    mnuViewDescription->setChecked(DescriptionVisible == 1);
    if (cSpDescription)
        cSpDescription->SetRightPanelVisible(DescriptionVisible == 1);
    Form_Resize();
}

void frmMain::mnuViewStatusBar_Click()
{
    StatusBarVisible = StatusBarVisible == 1 ? 0 : 1;
    mnuViewStatusBar->setChecked(StatusBarVisible == 1);
    StatusBar1->setVisible(StatusBarVisible == 1);
    // The bar lies outside Client, so showing or hiding it changes the height that the layout
    // divides.
    Form_Resize();
}

void frmMain::mnuToolbarCustomize_Click()
{
    frmToolbarCustomize dialog(this);
    platform::ui::showModal(&dialog);
}

} // namespace tamrel
