#include "qorrin/frmMain.h"

#include "commandlist/TotalcmdInc.h"
#include "commandlist/frmChooseCommand.h"
#include "commandlist/frmChooseParameter.h"
#include "common/NumberText.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/cRecentFiles.h"
#include "common/frmAbout.h"
#include "common/frmProgress.h"
#include "common/frmSearchFor.h"
#include "common/frmToolbarCustomize.h"
#include "common/globals.h"
#include "common/mHostLocation.h"
#include "common/mHostRestart.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStartup.h"
#include "common/mStoredPaths.h"
#include "common/mToolbar.h"
#include "common/mSettingsFileCheck.h"
#include "platform/host/properties.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "qorrin/mCommandLine.h"
#include "qorrin/mCommandResolution.h"
#include "qorrin/mFolderButton.h"
#include "qorrin/mItemIcons.h"
#include "qorrin/mProgramSettings.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QTimer>

#include <cmath>

namespace qorrin {

namespace {

const QString kCommon = QStringLiteral("Common");
const QString kUsercmdKey = QStringLiteral("Usercmd.ini");
const QString kCompanionKey = QStringLiteral("Wcmd_Eng.ini");
const QString kCrLf = QStringLiteral("\r\n");
constexpr int kRoom = 4096;

int px()
{
    return TwipsPerPixelX > 0 ? TwipsPerPixelX : platform::ui::twipsPerPixelX();
}

int py()
{
    return TwipsPerPixelY > 0 ? TwipsPerPixelY : platform::ui::twipsPerPixelY();
}

// Geometry in twips of a widget inside its parent.
struct Twips {
    static int left(const QWidget* w) { return w->x() * px(); }
    static int top(const QWidget* w) { return w->y() * py(); }
    static int width(const QWidget* w) { return w->width() * px(); }
    static int height(const QWidget* w) { return w->height() * py(); }
    static void setTop(QWidget* w, double twips) { w->move(w->x(), int(std::lround(twips / py()))); }
    static void setLeft(QWidget* w, double twips) { w->move(int(std::lround(twips / px())), w->y()); }
    static void setWidth(QWidget* w, double twips) { w->resize(int(std::lround(twips / px())), w->height()); }
    static void setHeight(QWidget* w, double twips) { w->resize(w->width(), int(std::lround(twips / py()))); }
};

QString ReadSetting(const QString& section, const QString& key, const QString& defaultValue)
{
    return ProgramProfile().ReadValue(section, key, defaultValue, SuiteSettingsFile, kRoom);
}

int ReadNumberSetting(const QString& section, const QString& key, int defaultValue)
{
    return WholeNumber(ReadSetting(section, key, QString::number(defaultValue))).value_or(defaultValue);
}

void TellFailure(const platform::Result<>& result)
{
    if (!result)
        platform::ui::msgBox(result.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
}

platform::ui::ButtonMenu MenuEntry(const QString& key, const QString& text)
{
    platform::ui::ButtonMenu entry;
    entry.key = key;
    entry.text = text;
    return entry;
}

QLineEdit* NewField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    return field;
}

platform::ui::Toolbar* NewSmallToolbar(QWidget* parent, const char* name)
{
    auto* bar = new platform::ui::Toolbar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setIconSize(QSize(16, 16));
    return bar;
}

} // namespace

QString ModeTitle(int mode)
{
    return mode == 2 ? QStringLiteral("Orvane TC Pashko")
                     : mode == 3 ? QStringLiteral("Orvane TC Lumbrel") : QStringLiteral("Orvane TC Qorrin");
}

QString ModeToolbarLayout(int mode)
{
    const QString tail = QStringLiteral("-,-,-,-,1|j,0,7,251,1|g,0,8,132,1|h,0,9,133,1|-,-,-,-,1|k,0,10,129,1|"
                                        "l,0,11,130,1|m,0,12,131,1|-,-,-,-,1|i,0,13,150,1|-,-,-,-,1");
    const QString head = QStringLiteral("a,5,1,103,1|b,5,2,104,1|-,-,-,-,1|");
    const QString adds = QStringLiteral("c,0,3,122,1|d,0,4,123,1|e,0,5,124,1|");
    if (mode == 3)
        return head + QStringLiteral("f3,0,15,135,1|") + tail;
    return head + adds + (mode == 2 ? QStringLiteral("f2,0,14,135,1|") : QStringLiteral("f1,0,6,135,1|")) + tail;
}

frmMain::frmMain(QStringList arguments, QWidget* parent) : QMainWindow(parent), m_Arguments(std::move(arguments))
{
    setObjectName(QStringLiteral("frmMain"));
    BuildControls();
    BuildMenus();
    BuildPane();
    BuildTreeEvents();
    BuildDragAndDrop();
}

frmMain::~frmMain() = default;

// ---- Controls -------------------------------------------------------------------------

void frmMain::BuildControls()
{
    Client = new QWidget(this);
    Client->setObjectName(QStringLiteral("Client"));
    setCentralWidget(Client);

    ilsToolBar = new platform::ui::ImageList(this, 24);
    ilsToolBar->setObjectName(QStringLiteral("ilsToolBar"));
    ilsToolBarDisabled = new platform::ui::ImageList(this, 24);
    ilsToolBarDisabled->setObjectName(QStringLiteral("ilsToolBarDisabled"));
    ilsBrowse = new platform::ui::ImageList(this, 16);
    ilsBrowse->setObjectName(QStringLiteral("ilsBrowse"));
    ImageList1 = new platform::ui::ImageList(this, 16);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    ilsToolbar2 = new platform::ui::ImageList(this, 16);
    ilsToolbar2->setObjectName(QStringLiteral("ilsToolbar2"));
    ilsShortcutKeys = new platform::ui::ImageList(this, 16);
    ilsShortcutKeys->setObjectName(QStringLiteral("ilsShortcutKeys"));
    ilsWindowState = new platform::ui::ImageList(this, 16);
    ilsWindowState->setObjectName(QStringLiteral("ilsWindowState"));
    // Our own pictures from the suite's icon library: the modes' window
    // icons (1 start menu, 3 directory menu, 7 extended commands), the
    // parameter and browse buttons, the command field's three buttons, the
    // window states and "(none)" of the shortcut keys.
    for (const auto& [list, count] : {std::pair{ilsBrowse, 7}, std::pair{ImageList1, 2}, std::pair{ilsToolbar2, 3},
                                      std::pair{ilsShortcutKeys, 2}, std::pair{ilsWindowState, 3}})
        for (int i = 0; i < count; ++i) {
            QPixmap blank(16, 16);
            blank.fill(Qt::transparent);
            list->add(QString(), blank);
        }

    Toolbar1 = new platform::ui::Toolbar(Client);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setIconSize(QSize(24, 24));
    // Born with the border the default settings give, so that applying
    // the look usually finds nothing to change.
    Toolbar1->setBorder(MainToolbarBorder(1, 1));
    cboProgramMode = new platform::ui::ImageCombo(Toolbar1);
    cboProgramMode->setObjectName(QStringLiteral("cboProgramMode"));
    cboProgramMode->setImageList(ilsBrowse);
    cboProgramMode->setMinimumWidth(170);

    TreeView1 = new platform::ui::TreeView(Client);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));

    Picture1 = new QWidget(Client);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    const int labelTexts[5] = {301, 302, 303, 305, 307};
    for (int i = 0; i < 5; ++i) {
        Label2[i] = new QLabel(QString::number(labelTexts[i]), Picture1);
        Label2[i]->setObjectName(QStringLiteral("Label2_%1").arg(i));
        platform::ui::setTag(Label2[i], labelTexts[i]);
        Label2[i]->resize(1400 / px(), 20);
        Twips::setLeft(Label2[i], 120);
    }
    txtCommand = NewField(Picture1, "txtCommand");
    txtParameters = NewField(Picture1, "txtParameters");
    txtStartPath = NewField(Picture1, "txtStartPath");
    txtIconFile = NewField(Picture1, "txtIconFile");
    txtToolTip = NewField(Picture1, "txtToolTip");
    cboShortcutKeys = new platform::ui::ImageCombo(Picture1);
    cboShortcutKeys->setObjectName(QStringLiteral("cboShortcutKeys"));
    cboShortcutKeys->setImageList(ilsShortcutKeys);
    cboWindowState = new platform::ui::ImageCombo(Picture1);
    cboWindowState->setObjectName(QStringLiteral("cboWindowState"));
    cboWindowState->setImageList(ilsWindowState);
    for (QWidget* field : {static_cast<QWidget*>(txtCommand), static_cast<QWidget*>(cboShortcutKeys),
                           static_cast<QWidget*>(txtToolTip)})
        Twips::setLeft(field, 1590);
    for (QLineEdit* field : {txtParameters, txtStartPath, txtIconFile})
        Twips::setLeft(field, 1590);

    Toolbar2 = NewSmallToolbar(Picture1, "Toolbar2");
    Toolbar2->setImageList(ilsToolbar2);
    for (int i = 1; i <= 3; ++i)
        Toolbar2->add(0, QStringLiteral("b%1").arg(i), QString(), platform::ui::ButtonStyle::Default, i);
    // Their "&" marks the key that reaches the field; the shortcut-key
    // label's field follows the mode (set with the labels' texts).
    Label2[0]->setBuddy(txtCommand);
    Label2[1]->setBuddy(txtParameters);
    Label2[2]->setBuddy(txtStartPath);
    Label2[3]->setBuddy(cboShortcutKeys);
    Label2[4]->setBuddy(txtIconFile);
    tlbParamList = NewSmallToolbar(Picture1, "tlbParamList");
    tlbBrowseForFolder = NewSmallToolbar(Picture1, "tlbBrowseForFolder");
    tlbBrowseForIcon = NewSmallToolbar(Picture1, "tlbBrowseForIcon");

    // The drawing boxes of the item icons stay hidden.
    Picture16 = new QLabel(Client);
    Picture16->setObjectName(QStringLiteral("Picture16"));
    Picture16->hide();
    Picture32 = new QLabel(Client);
    Picture32->setObjectName(QStringLiteral("Picture32"));
    Picture32->hide();

    Timer1 = new platform::ui::Timer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new platform::ui::Timer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));

    Client->installEventFilter(this);
    // Keys reach the window before the focused control.
    qApp->installEventFilter(this);
    cboProgramMode->installEventFilter(this);
    connect(cboProgramMode, qOverload<int>(&QComboBox::activated), this, [this] { cboProgramMode_Click(); });
    connect(Toolbar1, &platform::ui::Toolbar::buttonClick, this, &frmMain::Toolbar1_ButtonClick);
    connect(Toolbar1, &platform::ui::Toolbar::buttonDropDown, this, &frmMain::Toolbar1_ButtonDropDown);
    connect(Toolbar1, &platform::ui::Toolbar::buttonMenuClick, this, &frmMain::Toolbar1_ButtonMenuClick);
    connect(Toolbar1, &platform::ui::Toolbar::mouseUp, this, &frmMain::Toolbar1_MouseUp);
    connect(Toolbar2, &platform::ui::Toolbar::buttonClick, this, [this](const platform::ui::Button& button) {
        if (button->index() == 3)
            ShowCommandChooser();
    });
    connect(tlbBrowseForFolder, &platform::ui::Toolbar::buttonClick, this, [this] {
        tlbBrowseForFolder_ButtonClick(txtStartPath, txtCommand->text(), this);
    });
    connect(TreeView1, &platform::ui::TreeView::nodeClick, this, &frmMain::NodeClick);
}

void frmMain::BuildMenus()
{
    using platform::ui::addMenu;
    using platform::ui::addMenuItem;
    auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
    QMenuBar* bar = menuBar();
    mnuFile = addMenu(bar, QStringLiteral("mnuFile"), QStringLiteral("101"));
    mnuFileOpen = addMenuItem(mnuFile, QStringLiteral("mnuFileOpen"), QStringLiteral("103"), ctrl(Qt::Key_O));
    mnuFileSave = addMenuItem(mnuFile, QStringLiteral("mnuFileSave"), QStringLiteral("104"), ctrl(Qt::Key_S));
    mnuFileSavenRestartTC = addMenuItem(mnuFile, QStringLiteral("mnuFileSavenRestartTC"), QStringLiteral("116"), ctrl(Qt::Key_Q));
    mnuFileSep1 = addMenuItem(mnuFile, QStringLiteral("mnuFileSep1"), QStringLiteral("-"));
    mnuFileExportMenu = addMenuItem(mnuFile, QStringLiteral("mnuFileExportMenu"), QStringLiteral("112"), ctrl(Qt::Key_E));
    mnuFileImportMenu = addMenuItem(mnuFile, QStringLiteral("mnuFileImportMenu"), QStringLiteral("113"), ctrl(Qt::Key_I));
    mnuFileSep2 = addMenuItem(mnuFile, QStringLiteral("mnuFileSep2"), QStringLiteral("-"));
    mnuFileExportToTotalcmdinc = addMenuItem(mnuFile, QStringLiteral("mnuFileExportToTotalcmdinc"), QStringLiteral("111"));
    mnuFileCheckMnemonics = addMenuItem(mnuFile, QStringLiteral("mnuFileCheckMnemonics"), QStringLiteral("3321"));
    mnuFileSep3 = addMenuItem(mnuFile, QStringLiteral("mnuFileSep3"), QStringLiteral("-"));
    mnuFileRecentGroup = platform::ui::addSubmenu(mnuFile, QStringLiteral("mnuFileRecentGroup"), QStringLiteral("107"));
    mnuFileRecentFiles = new platform::ui::MenuArray(mnuFileRecentGroup, QStringLiteral("mnuFileRecentFiles"),
                                                     QStringLiteral("108"), this);
    addMenuItem(mnuFile, QStringLiteral("mnuFileSep4"), QStringLiteral("-"));
    mnuFileExit = addMenuItem(mnuFile, QStringLiteral("mnuFileExit"), QStringLiteral("110"));

    mnuEdit = addMenu(bar, QStringLiteral("mnuEdit"), QStringLiteral("121"));
    mnuEditAddMenu = addMenuItem(mnuEdit, QStringLiteral("mnuEditAddMenu"), QStringLiteral("122"), ctrl(Qt::Key_M));
    mnuEditAddSubMenu = addMenuItem(mnuEdit, QStringLiteral("mnuEditAddSubMenu"), QStringLiteral("123"), ctrl(Qt::Key_G));
    mnuEditAddseparator = addMenuItem(mnuEdit, QStringLiteral("mnuEditAddseparator"), QStringLiteral("124"), ctrl(Qt::Key_L));
    mnuEditAddCommand = addMenuItem(mnuEdit, QStringLiteral("mnuEditAddCommand"), QStringLiteral("135"), ctrl(Qt::Key_W));
    mnuEditAddMe = addMenuItem(mnuEdit, QStringLiteral("mnuEditAddMe"), QStringLiteral("136"));
    addMenuItem(mnuEdit, QStringLiteral("mnuEditSep1"), QStringLiteral("-"));
    mnuEditMoveUp = addMenuItem(mnuEdit, QStringLiteral("mnuEditMoveUp"), QStringLiteral("129"), ctrl(Qt::Key_U));
    mnuEditMoveDown = addMenuItem(mnuEdit, QStringLiteral("mnuEditMoveDown"), QStringLiteral("130"), ctrl(Qt::Key_Y));
    mnuEditMoveTo = addMenuItem(mnuEdit, QStringLiteral("mnuEditMoveTo"), QStringLiteral("131"), ctrl(Qt::Key_T));
    addMenuItem(mnuEdit, QStringLiteral("mnuEditSep2"), QStringLiteral("-"));
    mnuEditCut = addMenuItem(mnuEdit, QStringLiteral("mnuEditCut"), QStringLiteral("2111"), ctrl(Qt::Key_X));
    mnuEditCopy = addMenuItem(mnuEdit, QStringLiteral("mnuEditCopy"), QStringLiteral("2112"), ctrl(Qt::Key_C));
    mnuEditPaste = addMenuItem(mnuEdit, QStringLiteral("mnuEditPaste"), QStringLiteral("2113"), ctrl(Qt::Key_V));
    addMenuItem(mnuEdit, QStringLiteral("mnuEditSep3"), QStringLiteral("-"));
    mnuEditSortAllMenu = addMenuItem(mnuEdit, QStringLiteral("mnuEditSortAllMenu"), QStringLiteral("156"));
    mnuEditSortSelectedMenu = addMenuItem(mnuEdit, QStringLiteral("mnuEditSortSelectedMenu"), QStringLiteral("157"));
    addMenuItem(mnuEdit, QStringLiteral("mnuEditSep4"), QStringLiteral("-"));
    mnuEditOpenInTC = addMenuItem(mnuEdit, QStringLiteral("mnuEditOpenInTC"), QStringLiteral("306"), QKeySequence(Qt::Key_F8));
    addMenuItem(mnuEdit, QStringLiteral("mnuEditSep5"), QStringLiteral("-"));
    mnuEditDelete = addMenuItem(mnuEdit, QStringLiteral("mnuEditDelete"), QStringLiteral("132"));
    mnuEditRename = addMenuItem(mnuEdit, QStringLiteral("mnuEditRename"), QStringLiteral("133"), ctrl(Qt::Key_R));
    addMenuItem(mnuEdit, QStringLiteral("mnuEditSep6"), QStringLiteral("-"));
    mnuEditProperties = addMenuItem(mnuEdit, QStringLiteral("mnuEditProperties"), QStringLiteral("137"), ctrl(Qt::Key_P));

    mnuSearch = addMenu(bar, QStringLiteral("mnuSearch"), QStringLiteral("250"));
    mnuSearchFind = addMenuItem(mnuSearch, QStringLiteral("mnuSearchFind"), QStringLiteral("251"), ctrl(Qt::Key_F));
    mnuSearchFindNext = addMenuItem(mnuSearch, QStringLiteral("mnuSearchFindNext"), QStringLiteral("252"), QKeySequence(Qt::Key_F3));

    mnuView = addMenu(bar, QStringLiteral("mnuView"), QStringLiteral("141"));
    mnuViewToolbar = addMenuItem(mnuView, QStringLiteral("mnuViewToolbar"), QStringLiteral("142"));
    mnuViewToolbar->setCheckable(true);
    mnuViewToolbar->setChecked(true);
    mnuViewAlwaysOnTop = addMenuItem(mnuView, QStringLiteral("mnuViewAlwaysOnTop"), QStringLiteral("155"));
    mnuViewAlwaysOnTop->setCheckable(true);
    mnuViewSep1 = addMenuItem(mnuView, QStringLiteral("mnuViewSep1"), QStringLiteral("-"));
    mnuViewStartMenu = addMenuItem(mnuView, QStringLiteral("mnuViewStartMenu"), QStringLiteral("3071"), QKeySequence(Qt::Key_F5));
    mnuViewDirectoryMenu = addMenuItem(mnuView, QStringLiteral("mnuViewDirectoryMenu"), QStringLiteral("3072"), QKeySequence(Qt::Key_F6));
    mnuViewExtendedCommands = addMenuItem(mnuView, QStringLiteral("mnuViewExtendedCommands"), QStringLiteral("3110"),
                                          QKeySequence(Qt::Key_F7));
    for (QAction* entry : {mnuViewStartMenu, mnuViewDirectoryMenu, mnuViewExtendedCommands})
        entry->setCheckable(true);
    mnuViewSep2 = addMenuItem(mnuView, QStringLiteral("mnuViewSep2"), QStringLiteral("-"));
    mnuViewExpandAll = addMenuItem(mnuView, QStringLiteral("mnuViewExpandAll"), QStringLiteral("147"), ctrl(Qt::Key_F1));
    mnuViewCollapseAll = addMenuItem(mnuView, QStringLiteral("mnuViewCollapseAll"), QStringLiteral("148"), ctrl(Qt::Key_F2));
    addMenuItem(mnuView, QStringLiteral("mnuViewSep3"), QStringLiteral("-"));
    mnuViewOptions = addMenuItem(mnuView, QStringLiteral("mnuViewOptions"), QStringLiteral("150"));

    mnuHelp = addMenu(bar, QStringLiteral("mnuHelp"), QStringLiteral("161"));
    mnuHelpHelpTopics = addMenuItem(mnuHelp, QStringLiteral("mnuHelpHelpTopics"), QStringLiteral("162"), QKeySequence(Qt::Key_F1));
    addMenuItem(mnuHelp, QStringLiteral("mnuHelpSep1"), QStringLiteral("-"));
    mnuHelpAbout = addMenuItem(mnuHelp, QStringLiteral("mnuHelpAbout"), QStringLiteral("163"));

    // The pop-up menus never show in the bar.
    mnuParameters = new QMenu(this);
    mnuParameters->setObjectName(QStringLiteral("mnuParameters"));
    mnuParaList = new platform::ui::MenuArray(mnuParameters, QStringLiteral("mnuParaList"), QString(), this);
    mnuToolbar = new QMenu(this);
    mnuToolbar->setObjectName(QStringLiteral("mnuToolbar"));
    mnuToolbarCustomize = addMenuItem(mnuToolbar, QStringLiteral("mnuToolbarCustomize"), QStringLiteral("601"));
    mnuParamContext = new QMenu(this);
    mnuParamContext->setObjectName(QStringLiteral("mnuParamContext"));
    mnuParamContextShowAsMenu = addMenuItem(mnuParamContext, QStringLiteral("mnuParamContextShowAsMenu"), QStringLiteral("1288"));
    mnuParamContextShowAsMenu->setCheckable(true);
    addMenuItem(mnuParamContext, QStringLiteral("mnuParamContextSep1"), QStringLiteral("-"));
    mnuParamContextEdit = addMenuItem(mnuParamContext, QStringLiteral("mnuParamContextEdit"), QStringLiteral("121"));

    connect(mnuFile, &QMenu::aboutToShow, this, &frmMain::mnuFile_Click);
    connect(mnuFileOpen, &QAction::triggered, this, &frmMain::mnuFileOpen_Click);
    connect(mnuFileSave, &QAction::triggered, this, [this] { (void)mnuFileSave_Click(); }); // a failure was told
    connect(mnuFileSavenRestartTC, &QAction::triggered, this, [this] { (void)mnuFileSavenRestartTC_Click(); }); // likewise
    connect(mnuFileExit, &QAction::triggered, this, &frmMain::mnuFileExit_Click);
    ConnectSaveCommands();
    connect(mnuViewToolbar, &QAction::triggered, this, &frmMain::mnuViewToolbar_Click);
    connect(mnuViewAlwaysOnTop, &QAction::triggered, this, &frmMain::mnuViewAlwaysOnTop_Click);
    connect(mnuViewStartMenu, &QAction::triggered, this, &frmMain::mnuViewStartMenu_Click);
    connect(mnuViewDirectoryMenu, &QAction::triggered, this, &frmMain::mnuViewDirectoryMenu_Click);
    connect(mnuViewExtendedCommands, &QAction::triggered, this, &frmMain::mnuViewExtendedCommands_Click);
    connect(mnuHelpHelpTopics, &QAction::triggered, this, &frmMain::mnuHelpHelpTopics_Click);
    connect(mnuHelpAbout, &QAction::triggered, this, &frmMain::mnuHelpAbout_Click);
    connect(mnuToolbarCustomize, &QAction::triggered, this, &frmMain::mnuToolbarCustomize_Click);
    connect(mnuParamContextShowAsMenu, &QAction::triggered, this, &frmMain::mnuParamContextShowAsMenu_Click);
    connect(mnuViewOptions, &QAction::triggered, this, &frmMain::mnuViewOptions_Click);

    // The commands whose windows and editing steps come with later parts of
    // the program stay unavailable until then.
    for (QAction* later : {mnuFileCheckMnemonics, mnuEditAddMenu, mnuEditAddSubMenu, mnuEditAddseparator, mnuEditAddCommand, mnuEditAddMe,
                           mnuEditMoveUp, mnuEditMoveDown, mnuEditMoveTo, mnuEditCut, mnuEditCopy, mnuEditPaste,
                           mnuEditSortAllMenu, mnuEditSortSelectedMenu, mnuEditOpenInTC, mnuEditDelete, mnuEditRename,
                           mnuEditProperties})
    {
        later->setProperty("qorrinLater", true);
        later->setEnabled(false);
    }
    ConnectEditCommands();
    ConnectChooserCommands();
}

// ---- Start-up --------------------------------------------------------------------------

void frmMain::Form_Load()
{
    // 1. and 2.
    InitializeGlobals();
    CreateProfile(ModeSection(1));
    m_RecentFiles = new cRecentFiles(this);
    connect(m_RecentFiles, &cRecentFiles::Click, this, &frmMain::mnuFileRecentFiles_Click);
    MenuDocumentSettings documentSettings;
    m_Document = std::make_unique<MenuDocument>(*TreeView1, *this, documentSettings);
    // 3. and 4.
    Resolver.BuildPathFolderList();
    ItemIcons->ReadProgramTypeNames();
    // 5.
    StoreMenuCaptionsInTags();
    // 6.
    ProcessCommandLine();
    // 7. and 8.
    for (int i = 0; i < 15; ++i) {
        QPixmap blank(24, 24);
        blank.fill(Qt::transparent);
        ilsToolBar->add(QString(), blank);
    }
    // One look-up of the library for every list, the items' kind pictures too.
    const ToolbarIconLibrary library;
    library.Load(ilsToolBar, QStringLiteral("1,2,7,8,9,34,21,11,13,15,17,19,24,35,36"));
    for (int i = 0; i < 2; ++i) {
        QPixmap blank(24, 24);
        blank.fill(Qt::transparent);
        ilsToolBarDisabled->add(QString(), blank);
    }
    library.Load(ilsToolBarDisabled, QStringLiteral("-,3"));
    library.Load(ilsBrowse, QStringLiteral("45,-,46,-,-,-,47"));
    library.Load(ImageList1, QStringLiteral("48,35"));
    library.Load(ilsToolbar2, QStringLiteral("36,35,34"));
    library.Load(ilsShortcutKeys, QStringLiteral("49,53"));
    library.Load(ilsWindowState, QStringLiteral("50,51,52"));
    ItemIcons->LoadDefaultPictures(library);
    Toolbar1->setDisabledImageList(ilsToolBarDisabled);
    // 9.
    // Wide enough for its three buttons, so none hides behind an overflow mark.
    Toolbar2->adjustSize();
    Toolbar2->resize(Toolbar2->sizeHint().width() + 2, Toolbar2->height());
    // 11. comes before the mode's set-up here, which shows and hides these buttons' bars.
    for (platform::ui::Toolbar* small : {tlbParamList, tlbBrowseForFolder, tlbBrowseForIcon})
        small->setImageList(ImageList1);
    tlbParamList->add(0, QStringLiteral("p"), QString(), platform::ui::ButtonStyle::DropDown, 1);
    tlbBrowseForFolder->add(0, QStringLiteral("f"), QString(), platform::ui::ButtonStyle::Default, 2);
    tlbBrowseForIcon->add(0, QStringLiteral("i"), QString(), platform::ui::ButtonStyle::Default, 2);
    // 14. to 16. The boxes (their texts follow the language, RefreshLanguageTexts).
    FillBoxes();
    Twips::setTop(cboProgramMode, 120);
    // 10.
    LoadModeSettings();
    // 12.
    CreateCommonDialog(CommanderPath);
    // 13.
    PreviousUserCommandPrefix = Settings.UserCommandPrefix;
    PreviousUserCommandCategory = Settings.UserCommandCategory;
    // 17. The stored state is applied by running the command once from its inverse.
    ToolbarVisible = ToolbarVisible == 1 ? 0 : 1;
    mnuViewToolbar_Click();
    // 18.
    mnuSearchFindNext->setEnabled(false);
    // 19. The look just applied by the mode's settings set these fonts.
    // 20.
    SyncMainWindowPosition(true);
    SetDocumentChanged(false, QString());
    m_Loaded = true;
}

void frmMain::FillBoxes()
{
    cboShortcutKeys->setEditable(false);
    FillShortcutKeys();
    cboShortcutKeys->setSelectedIndex(1);
    cboWindowState->setEditable(false);
    cboWindowState->clear();
    cboWindowState->addItem(0, QString(), GetResourceString(3068), 1);
    cboWindowState->addItem(0, QString(), GetResourceString(3069), 2);
    cboWindowState->addItem(0, QString(), GetResourceString(3070), 3);
    cboWindowState->setSelectedIndex(1);
    const int selected = cboProgramMode->selectedIndex();
    cboProgramMode->clear();
    cboProgramMode->addItem(0, QString(), GetResourceString(3071), 1);
    cboProgramMode->addItem(0, QString(), GetResourceString(3072), 3);
    cboProgramMode->addItem(0, QString(), GetResourceString(3110), 7);
    if (selected >= 1)
        cboProgramMode->setSelectedIndex(selected);
    // As wide as its longest text in this language, so none is cut.
    cboProgramMode->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    cboProgramMode->resize(std::max(cboProgramMode->minimumWidth(), cboProgramMode->sizeHint().width()),
                           cboProgramMode->height());
}

void frmMain::FillShortcutKeys()
{
    const int selected = cboShortcutKeys->selectedIndex();
    cboShortcutKeys->clear();
    cboShortcutKeys->addItem(0, QString(), GetResourceString(3067), 2);
    const QString ctrlAlt = GetResourceString(404) + QLatin1Char('+') + GetResourceString(405) + QLatin1Char('+');
    for (int n = 1; n <= 12; ++n)
        cboShortcutKeys->addItem(0, QString(), ctrlAlt + QLatin1Char('F') + QString::number(n));
    for (int n = 1; n <= 12; ++n)
        cboShortcutKeys->addItem(0, QString(), ctrlAlt + GetResourceString(406) + QStringLiteral("+F") + QString::number(n));
    if (selected >= 1)
        cboShortcutKeys->setSelectedIndex(selected);
    MarkUsedShortcutKeys();
}

void frmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!m_Activated)
        QTimer::singleShot(0, this, [this] { Form_Activate(); });
}

void frmMain::Form_Activate()
{
    if (m_Activated || !m_Loaded)
        return;
    m_Activated = true;
    // 1.
    platform::ui::setTag(TreeView1, QStringLiteral("True"));
    // 2.
    if (WincmdIni.isEmpty() || !FileExists(WincmdIni))
        WincmdIni = FindWincmdIni();
    // A file of another kind, found or named, is refused: no menu goes into it.
    WincmdIni = TakeFoundSettingsFile(WincmdIni, 3801);
    // 3.
    IconLibraryPath = FindIconLibraryPath();
    // 4. to 6.
    SetRootCaption();
    cboProgramMode->setSelectedIndex(Mode == 1 ? 1 : Mode == 2 ? 2 : 3);
    SetMainWindowTitle(WincmdIni, WindowTitle);
    // 7. A refused file leaves an empty document that no save takes anywhere.
    if (WincmdIni.isEmpty()) {
        SyncDocumentSettings();
        m_Document->ResetTree();
    } else {
        OpenModeDocument(false);
    }
    // 8. and 9. The load step applied the window's look with these same
    // settings moments ago: only the document's items are new.
    ApplyDocumentLook();
    update();
    ApplyStoredAlwaysOnTop();
}

void frmMain::SetRootCaption()
{
    RootCaption = GetResourceString(Mode == 1 ? 510 : Mode == 2 ? 511 : 512);
    m_Document->Settings.RootCaption = RootCaption;
    if (m_Document->mtvRootNode && m_Document->mtvRootNode->isValid())
        m_Document->mtvRootNode->setText(RootCaption);
}

void frmMain::SyncDocumentSettings()
{
    MenuDocumentSettings& s = m_Document->Settings;
    s.Mode = Mode;
    s.Title = WindowTitle;
    s.RootCaption = RootCaption;
    s.SeparatorCaption = Settings.SeparatorCaption;
    s.SeparatorLineForecolor = platform::ui::colorFromValue(Settings.SeparatorLineForecolor);
    s.ForegroundColor = platform::ui::colorFromValue(ForegroundColor);
    s.BackgroundColor = platform::ui::colorFromValue(BackgroundColor);
    s.BrokenLinkForeColor = platform::ui::colorFromValue(Settings.BrokenLinkForeColor);
    s.MaxItems = MaxItems;
}

void frmMain::OpenModeDocument(bool addToRecentFiles)
{
    ++DocumentLoads;
    SyncDocumentSettings();
    SyncResolver();
    // Pictures of files never outlive their document.
    ClearfrmMainIcons();
    if (Mode == 3)
        m_Document->LoadExtendedCommandFiles(WincmdIni, false,
                                             ReadSetting(SettingsSection, QStringLiteral("AutoExpand"), QStringLiteral("0")) == QLatin1String("1"));
    else
        m_Document->ReadMenuSection(WincmdIni, addToRecentFiles, 3027);
    SetDocumentChanged(false, QString());
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    if (!Client)
        return QMainWindow::eventFilter(watched, event);
    if (watched == Client && event->type() == QEvent::Resize)
        Form_Resize();
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == cboProgramMode && key->key() == Qt::Key_Escape)
            UnloadOnEscape(this, 27);
        // Keys of this window's controls come here first.
        const auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this && FunctionKey(key->key()))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool frmMain::FunctionKey(int key)
{
    if (!Toolbar2->isEnabled())
        return false;
    switch (key) {
    case Qt::Key_F2:
        mnuEditRename_Click();
        return true;
    case Qt::Key_F9:
        if (txtIconFile->hasFocus()) {
            cCommonDialog& dialog = ProgramCommonDialog();
            dialog.ShowOpenDialog(this, QString(), QString(), 10, QString(), true);
            if (dialog.Success)
                txtIconFile->setText(dialog.FileName);
        } else {
            BrowseForCommandFile();
        }
        return true;
    case Qt::Key_F10:
        if (txtStartPath->hasFocus())
            tlbBrowseForFolder_ButtonClick(txtStartPath, txtCommand->text(), this);
        else
            BrowseForCommandFolder();
        // Consumed either way, so the menu bar does not take it.
        return true;
    case Qt::Key_F11:
        ShowCommandChooser();
        return true;
    case Qt::Key_F12:
        if (Mode == 2 && ShowParamList == 0)
            return true;
        if (const platform::ui::Button button = tlbParamList->button(1))
            emit tlbParamList->buttonClick(button);
        return true;
    default:
        return false;
    }
}

// ---- Layout -----------------------------------------------------------------------------

bool frmMain::ToolbarShown() const
{
    // Within the window: the layout also runs before the window first shows.
    return Toolbar1->isVisibleTo(this);
}

void frmMain::Form_Resize()
{
    if (!m_Document)
        return;
    const int X = px(), Y = py();
    const int innerWidth = Client->width() * X;
    const int innerHeight = Client->height() * Y;
    // The toolbar along the top, the mode box on it.
    if (ToolbarShown()) {
        Toolbar1->setGeometry(0, 0, Client->width(), Toolbar1->sizeHint().height());
        // The mode box follows the buttons as laid out now: before the
        // window first shows, their widths are not yet their own.
        if (QLayout* layout = Toolbar1->layout())
            layout->activate();
        PositionModeBox();
    }
    // The window keeps the toolbar's row whole: its buttons and the mode box.
    Client->setMinimumWidth(ToolbarShown() ? cboProgramMode->x() + cboProgramMode->width() + 2 : 0);
    // 1. and 2.
    const int T = ToolbarShown() ? Twips::height(Toolbar1) : 0;
    const int hC = Twips::height(txtCommand), hP = Twips::height(txtParameters), hS = Twips::height(txtStartPath),
              hI = Twips::height(txtIconFile), hK = Twips::height(cboShortcutKeys);
    const int Q = int(std::nearbyint(hC / 4.0));
    const bool noParams = Mode == 2 && ShowParamList == 0;
    // 3.
    int H;
    if (Mode == 1 || (Mode == 2 && !noParams))
        H = hC + hP + hS + hK + 29 * Y;
    else if (noParams)
        H = hC + hS + 22 * Y;
    else
        H = hC + hP + hS + hI + hK + 32 * Y;
    // 4. to 6.
    const int paneWidth = innerWidth - 4 * X;
    // The pane ends at the client area's bottom edge.
    const int paneTop = innerHeight - H;
    if (paneWidth > 0 && H > 0)
        Picture1->setGeometry(90 / X, paneTop / Y, paneWidth / X, H / Y);
    const int treeHeight = (paneTop - T) + 5 * Y;
    const int treeWidth = innerWidth - 2 * X;
    if (treeHeight > 0 && treeWidth > 0)
        TreeView1->setGeometry(1, (T + Y) / Y, treeWidth / X, treeHeight / Y);
    // 7. and 8.
    const int L = Twips::left(txtCommand);
    Twips::setTop(txtCommand, 12 * Y);
    Twips::setTop(Label2[0], Twips::top(txtCommand) + Q);
    Twips::setTop(Toolbar2, Twips::top(txtCommand) - Y);
    // 9.
    Twips::setTop(txtParameters, Twips::top(txtCommand) + hC + 3 * Y);
    Twips::setTop(Label2[1], Twips::top(txtParameters) + Q);
    Twips::setTop(tlbParamList, Twips::top(txtParameters));
    // 10.
    Twips::setTop(txtStartPath, noParams ? Twips::top(txtCommand) + hC + 3 * Y : Twips::top(txtParameters) + hP + 3 * Y);
    Twips::setTop(Label2[2], Twips::top(txtStartPath) + Q);
    Twips::setTop(tlbBrowseForFolder, Twips::top(txtStartPath));
    // 11.
    Twips::setTop(txtIconFile, Twips::top(txtStartPath) + hS + 3 * Y);
    Twips::setTop(Label2[4], Twips::top(txtIconFile) + Q);
    Twips::setTop(tlbBrowseForIcon, Twips::top(txtIconFile));
    // 12.
    const int bottom = H - Twips::height(cboWindowState) - 8 * Y;
    Twips::setTop(cboWindowState, bottom);
    Twips::setTop(cboShortcutKeys, bottom);
    Twips::setTop(txtToolTip, bottom);
    Twips::setHeight(txtToolTip, Twips::height(cboWindowState));
    Twips::setTop(Label2[3], Twips::top(txtToolTip) + Q);
    // 13. The button width of Toolbar2 is a third of its width less the two pixels.
    const int buttonWidth = (Twips::width(Toolbar2) - 2 * X) / 3;
    const int W = paneWidth - L - Twips::width(tlbParamList) - 6 * X;
    const int commandWidth = paneWidth - L - 3 * buttonWidth - 6 * X;
    if (commandWidth > 0)
        Twips::setWidth(txtCommand, commandWidth);
    if (W > 0) {
        for (QLineEdit* field : {txtParameters, txtStartPath, txtIconFile})
            Twips::setWidth(field, W);
        Twips::setWidth(txtToolTip, W / 2);
        Twips::setWidth(cboShortcutKeys, W / 2);
    }
    // 14.
    Twips::setLeft(Toolbar2, L + Twips::width(txtCommand) + 2 * X);
    Twips::setLeft(tlbParamList, L + W + 2 * X);
    Twips::setLeft(tlbBrowseForFolder, Twips::left(tlbParamList));
    Twips::setLeft(tlbBrowseForIcon, Twips::left(tlbParamList));
    // 15.
    if (Mode == 2 && !noParams) {
        Twips::setLeft(cboWindowState, L);
        if (W > 0)
            Twips::setWidth(cboWindowState, W);
    } else {
        Twips::setLeft(cboWindowState, L + W / 2 + 3 * X);
        if (W / 2 - 4 * X > 0)
            Twips::setWidth(cboWindowState, W / 2 - 4 * X);
    }
}

void frmMain::ApplyFixedFieldFonts()
{
    const QList<QLineEdit*> fields = {txtCommand, txtParameters, txtStartPath, txtToolTip, txtIconFile};
    // 1. Their font is the one of step 3, which replaces an 8 point font
    // set here: one font change per field.
    for (QLineEdit* field : fields)
        Twips::setHeight(field, 330);
    // 2.
    ApplyFontToControl(TreeView1, true, FontSize);
    TreeView1->setIndentation(100 / px());
    // 3.
    QList<QWidget*> controls(fields.begin(), fields.end());
    controls << cboShortcutKeys << cboWindowState;
    for (QWidget* control : controls)
        ApplyFontToControl(control, Settings.ApplyFontToCmdProperty != 0, 8);
    // 4.
    ApplyChooserFont();
}

void frmMain::SetMePos(bool blnTopmost)
{
    if (Settings.AlwaysOnTop == 0)
        return;
    platform::ui::setAlwaysOnTop(this, blnTopmost);
    show();
}

void frmMain::ApplyMenuCaptionSuffixes()
{
    mnuEditDelete->setText(GetResourceString(132) + QStringLiteral("\tDel"));
    mnuParamContextEdit->setText(GetResourceString(121) + QStringLiteral("..."));
}

void frmMain::mnuViewToolbar_Click()
{
    if (ToolbarVisible == 1) {
        Toolbar1->hide();
        cboProgramMode->hide();
        ToolbarVisible = 0;
    } else {
        Toolbar1->show();
        cboProgramMode->setVisible(ModeSwitchVisible);
        cboProgramMode->raise();
        ToolbarVisible = 1;
    }
    mnuViewToolbar->setChecked(ToolbarVisible == 1);
    // At start-up this stores the state it found: no rewrite of the file then.
    TellFailure(ProgramProfile().WriteValueIfChanged(SettingsSection, QStringLiteral("ToolbarVisible"),
                                                     QString::number(ToolbarVisible), SuiteSettingsFile));
    Form_Resize();
}

void frmMain::mnuViewAlwaysOnTop_Click()
{
    if (Settings.AlwaysOnTop == 1) {
        SetMePos(false);
        Settings.AlwaysOnTop = 0;
        mnuViewAlwaysOnTop->setChecked(false);
    } else {
        Settings.AlwaysOnTop = 1;
        SetMePos(true);
        mnuViewAlwaysOnTop->setChecked(true);
    }
}

void frmMain::ApplyStoredAlwaysOnTop()
{
    Settings.AlwaysOnTop = (Settings.AlwaysOnTop + 1) % 2;
    mnuViewAlwaysOnTop_Click();
}

void frmMain::mnuHelpHelpTopics_Click()
{
    ShowHelpFile(this);
}

void frmMain::mnuHelpAbout_Click()
{
    SetMePos(false);
    frmAbout about(this);
    platform::ui::showModal(&about);
    SetMePos(true);
}

void frmMain::mnuParamContextShowAsMenu_Click()
{
    ShowParametersAsMenu = ShowParametersAsMenu != 0 ? 0 : 1;
    mnuParamContextShowAsMenu->setChecked(ShowParametersAsMenu != 0);
    if (Mode != 2)
        TellFailure(ProgramProfile().WriteValueIfChanged(SettingsSection, QStringLiteral("ShowParametersAsMenu"),
                                                         QString::number(ShowParametersAsMenu), SuiteSettingsFile));
}

// ---- Closing --------------------------------------------------------------------------------

void frmMain::closeEvent(QCloseEvent* event)
{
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

bool frmMain::Form_QueryUnload()
{
    return AskSaveChanges() == 2;
}

void frmMain::Form_Unload()
{
    if (m_Unloaded)
        return;
    m_Unloaded = true;
    qApp->removeEventFilter(this);
    // 1. and 2.
    SyncMainWindowPosition(false);
    platform::FirstFailure stored;
    stored.keep(SaveMainWindowPosition());
    stored.keep(ProgramProfile().WriteValue(SettingsSection, QStringLiteral("AlwaysOnTop"),
                                            QString::number(Settings.AlwaysOnTop), SuiteSettingsFile));
    stored.keep(ProgramProfile().Flush());
    TellFailure(stored.result());
    // 3.
    UnloadChooserWindows();
    // 4.
    delete m_RecentFiles;
    m_RecentFiles = nullptr;
    UnloadCommonObjects();
}

// ---- The document ------------------------------------------------------------------------

int frmMain::AskSaveChanges()
{
    if (!m_Changed)
        return 0;
    QString text;
    if (Mode != 3) {
        text = GetResourceString(3020) + QStringLiteral("  ") + WincmdIni + kCrLf;
    } else {
        const QString usercmd = GetFolderFromPath(WincmdIni) + QStringLiteral("Usercmd.ini");
        const QString companion = m_Document->CompanionPath;
        if (m_UsercmdChanged && m_CompanionChanged)
            text = GetResourceString(3020) + kCrLf + kCrLf + usercmd + kCrLf + kCrLf + companion + kCrLf;
        else if (m_UsercmdChanged)
            text = GetResourceString(3020) + kCrLf + kCrLf + usercmd + kCrLf;
        else if (m_CompanionChanged)
            text = GetResourceString(3020) + kCrLf + kCrLf + companion + kCrLf;
        else
            return 0;
    }
    const platform::ui::Answer answer = platform::ui::msgBox(text, platform::ui::Buttons::YesNoCancel,
                                                             platform::ui::MessageIcon::Exclamation, 1, WindowTitle);
    switch (answer) {
    case platform::ui::Answer::Yes:
        // A save that failed keeps the document open: the user was told why.
        return Save() ? 6 : 2;
    case platform::ui::Answer::No:
        return 7;
    default:
        return 2;
    }
}

void frmMain::SetDocumentChanged(bool blnChanged, const QString& strFileKey)
{
    m_Changed = blnChanged;
    SetSaveCommandsEnabled();
    if (Mode == 3) {
        if (strFileKey.compare(kUsercmdKey, Qt::CaseInsensitive) == 0)
            m_UsercmdChanged = blnChanged;
        else if (strFileKey.compare(kCompanionKey, Qt::CaseInsensitive) == 0)
            m_CompanionChanged = blnChanged;
    }
    // Every load and save clears the files' flags with the document's.
    if (!blnChanged && strFileKey.isEmpty()) {
        m_UsercmdChanged = false;
        m_CompanionChanged = false;
    }
}

void frmMain::SetSaveCommandsEnabled()
{
    mnuFileSave->setEnabled(m_Changed);
    mnuFileSavenRestartTC->setEnabled(m_Changed);
    if (const platform::ui::Button save = Toolbar1->button(QStringLiteral("b")))
        save->setEnabled(m_Changed);
}

void frmMain::BeginProgress(const QString& strCaption, int lngMax)
{
    SetMePos(false);
    // Most documents load and save in a blink: the window shows only for
    // work that takes longer (its first show and paint would cost more
    // than the work).
    ProgressWindow().Start(strCaption, lngMax, 400);
}

void frmMain::StepProgress()
{
    ProgressWindow().Increase();
}

void frmMain::EndProgress()
{
    ProgressWindow().Finish();
    SetMePos(true);
}

void frmMain::AddRecentFile(const QString& file)
{
    m_RecentFiles->AddFile(file);
    TellFailure(m_RecentFiles->SaveList(SuiteSettingsFile, SettingsSection));
}

void frmMain::RefreshLanguageTexts()
{
    // 1. to 3.
    FillBoxes();
    // 4.
    m_RecentFiles->ChangeLanguage();
    SetModeFieldLabels(Label2, Mode);
    Label2[3]->setBuddy(Mode == 3 ? static_cast<QWidget*>(txtToolTip) : cboShortcutKeys);
    if (ChooseCommand)
        ChooseCommand->SwitchLanguage();
    // 5.
    if (Mode != 2) {
        SetRestartEntryText(GetResourceString(116));
        ReadParametersList();
    }
    // 6. and 7.
    SetRootCaption();
    ApplyMenuCaptionSuffixes();
}

void frmMain::ShowShellProperties(const QString& strPath, bool blnIsFile)
{
    // The desktop's answer is not awaited.
    if (PropertiesSheet)
        PropertiesSheet(strPath, blnIsFile);
    else
        platform::host::showItemProperties(strPath);
}

void frmMain::SelectNextCommand()
{
    const platform::ui::Node selected = TreeView1->selectedItem();
    if (!selected)
        return;
    for (platform::ui::Node next = selected->next(); next; next = next->next()) {
        const QString tag = next->tag().toString();
        if (tag.compare(QLatin1String("t3"), Qt::CaseInsensitive) == 0
            || tag.compare(QLatin1String("t1"), Qt::CaseInsensitive) == 0)
            continue;
        NodeClick(next);
        TreeView1->setSelectedItem(next);
        next->ensureVisible();
        return;
    }
}

void frmMain::GetHighWord(qint32 lngValue, qint32& lngResult)
{
    lngResult = qint32((quint32(lngValue) >> 16) & 0xFFFF);
}

// ---- Modes ---------------------------------------------------------------------------------

void frmMain::ProcessCommandLine()
{
    const CommandLineChoice choice = ParseCommandLine(m_Arguments);
    if (!choice.HostSettingsFile.isEmpty())
        WincmdIni = choice.HostSettingsFile;
    if (choice.Mode != 0) {
        Mode = choice.Mode;
        SetModeSwitchVisible(choice.ModeSwitchVisible);
        return;
    }
    // A number other than 1, 2 or 3 is no mode: the start menu.
    const int stored = ReadNumberSetting(kCommon, QStringLiteral("ProgramMode"), 1);
    Mode = stored >= 1 && stored <= 3 ? stored : 1;
}

void frmMain::SetModeSwitchVisible(bool blnVisible)
{
    ModeSwitchVisible = blnVisible;
    for (QAction* entry : {mnuViewStartMenu, mnuViewDirectoryMenu, mnuViewExtendedCommands, mnuViewSep2})
        entry->setVisible(blnVisible);
    cboProgramMode->setVisible(blnVisible && ToolbarShown());
}

void frmMain::LoadModeSettings()
{
    // 1. and 2.
    Picture1->hide();
    if (Mode == 1)
        SetupStartMenuMode();
    else if (Mode == 2)
        SetupDirectoryMenuMode();
    else
        SetupExtendedCommandsMode();
    // 3.
    ReadProgramSettings(Mode);
    // 4.
    SetRestartEntryText(GetResourceString(116));
    // 5.
    CommandWords = ReadCommandWordLists();
    // 6.
    ShowParametersAsMenu = ReadNumberSetting(SettingsSection, QStringLiteral("ShowParametersAsMenu"), 0) != 0 ? 0 : 1;
    mnuParamContextShowAsMenu_Click();
    // 7.
    OpenInTCParam = ReadSetting(SettingsSection, QStringLiteral("OpenInTCParam"), QStringLiteral("/O /S")).trimmed();
    // 8.
    MaxItems = 200;
    if (Mode == 1)
        MaxItems = ReadNumberSetting(SettingsSection, QStringLiteral("StartMenuMaxItems"), 200);
    else if (Mode == 2)
        MaxItems = ReadNumberSetting(SettingsSection, QStringLiteral("DirectoryMenuMaxItems"), 998);
    MaxItems = std::max(MaxItems, 200);
    // 9.
    StartMenuCodeStart = ReadNumberSetting(SettingsSection, QStringLiteral("StartMenuCodeStart"), 701);
    StartMenuCodeEnd = ReadNumberSetting(SettingsSection, QStringLiteral("StartMenuCodeEnd"), 899);
    // 10.
    ApplyLanguageToForm(this);
    SetModeFieldLabels(Label2, Mode);
    Label2[3]->setBuddy(Mode == 3 ? static_cast<QWidget*>(txtToolTip) : cboShortcutKeys);
    ApplyMenuCaptionSuffixes();
    // 11.
    ShowFileIconInForce = Settings.ShowFileIcon;
    // 12.
    Timer1->setEnabled(false);
    Timer1->setInterval(1200);
    // 13.
    Settings.IconsSize = std::clamp(Settings.IconsSize, 16, 64);
    // 14.
    TreeView1->QWidget::move(1, ToolbarShown() ? Toolbar1->height() + 1 : 1);
    // 15.
    for (QLabel* box : {Picture16, Picture32}) {
        box->resize(Settings.IconsSize, Settings.IconsSize);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Base));
        box->setPalette(palette);
        box->clear();
    }
    // 16.
    TreeView1->setIndentation(100 / px());
    TreeView1->raise();
    // 17.
    SetMainWindowTitle(WincmdIni, WindowTitle);
    // 18.
    m_RecentFiles->RestartClass();
    m_RecentFiles->Setup(NumberOfRecentFiles, mnuFileRecentFiles, GetResourceString(108), GetResourceString(109),
                         GetResourceString(3009), Toolbar1->button(QStringLiteral("a")), QStringLiteral("RecentFiles"));
    m_RecentFiles->ReadList(SuiteSettingsFile, SettingsSection);
    // 19. and 20.
    ApplyFormLook();
    Picture1->show();
    Form_Resize();
}

void frmMain::SetModeIcon(int image)
{
    setWindowIcon(ilsBrowse->icon(image));
}

void frmMain::SetupStartMenuMode()
{
    SetModeIcon(1);
    SettingsSection = ModeSection(1);
    ParamListSection = QStringLiteral("ParametersList");
    WindowTitle = ModeTitle(1);
    DefaultToolbarLayout = ModeToolbarLayout(1);
    CreateMainToolbar(false);
    AddRestartButtonMenu();
    SetMenuModeControlsVisible(true);
    for (QWidget* control : {static_cast<QWidget*>(tlbParamList), static_cast<QWidget*>(txtParameters),
                             static_cast<QWidget*>(cboWindowState), static_cast<QWidget*>(cboShortcutKeys),
                             static_cast<QWidget*>(Label2[1]), static_cast<QWidget*>(Label2[3])})
        control->show();
    mnuFileExportToTotalcmdinc->setVisible(true);
    mnuViewStartMenu->setChecked(true);
    mnuViewDirectoryMenu->setChecked(false);
    mnuViewExtendedCommands->setChecked(false);
    m_Document->ResetNodeKeyCounter();
}

void frmMain::SetupDirectoryMenuMode()
{
    SetModeIcon(3);
    SettingsSection = ModeSection(2);
    ParamListSection = QStringLiteral("ParametersList");
    WindowTitle = ModeTitle(2);
    DefaultToolbarLayout = ModeToolbarLayout(2);
    CreateMainToolbar(false);
    AddRestartButtonMenu();
    ShowParamList = ReadNumberSetting(ModeSection(2), QStringLiteral("ShowParamList"), 0);
    SetMenuModeControlsVisible(true);
    for (QWidget* control : {static_cast<QWidget*>(txtParameters), static_cast<QWidget*>(tlbParamList),
                             static_cast<QWidget*>(cboWindowState), static_cast<QWidget*>(Label2[1])})
        control->setVisible(ShowParamList != 0);
    cboShortcutKeys->hide();
    Label2[3]->hide();
    mnuFileExportToTotalcmdinc->setVisible(false);
    mnuViewStartMenu->setChecked(false);
    mnuViewDirectoryMenu->setChecked(true);
    mnuViewExtendedCommands->setChecked(false);
    m_Document->ResetNodeKeyCounter();
}

void frmMain::SetupExtendedCommandsMode()
{
    SetModeIcon(7);
    SettingsSection = ModeSection(3);
    ParamListSection = QStringLiteral("ExParametersList");
    WindowTitle = ModeTitle(3);
    DefaultToolbarLayout = ModeToolbarLayout(3);
    CreateMainToolbar(false);
    AddRestartButtonMenu();
    for (QWidget* control : {static_cast<QWidget*>(tlbParamList), static_cast<QWidget*>(txtParameters),
                             static_cast<QWidget*>(cboWindowState), static_cast<QWidget*>(Label2[1]),
                             static_cast<QWidget*>(Label2[3])})
        control->show();
    cboShortcutKeys->hide();
    SetMenuModeControlsVisible(false);
    mnuViewStartMenu->setChecked(false);
    mnuViewDirectoryMenu->setChecked(false);
    mnuViewExtendedCommands->setChecked(true);
    m_Document->ResetNodeKeyCounter();
}

void frmMain::SetMenuModeControlsVisible(bool blnVisible)
{
    for (QAction* entry : {mnuFileImportMenu, mnuFileExportMenu, mnuFileSep2, mnuFileExportToTotalcmdinc, mnuFileSep3,
                           mnuFileCheckMnemonics, mnuEditAddMenu, mnuEditAddSubMenu, mnuEditAddseparator})
        entry->setVisible(blnVisible);
    for (QWidget* control : {static_cast<QWidget*>(Label2[4]), static_cast<QWidget*>(txtIconFile),
                             static_cast<QWidget*>(tlbBrowseForIcon), static_cast<QWidget*>(txtToolTip)})
        control->setVisible(!blnVisible);
}

void frmMain::cboProgramMode_Click()
{
    // 1.
    const int chosen = cboProgramMode->selectedIndex();
    if (chosen == Mode) {
        TreeView1->setFocus();
        return;
    }
    // 2.
    if (AskSaveChanges() == 2) {
        cboProgramMode->setSelectedIndex(Mode);
        TreeView1->setFocus();
        Form_Resize();
        return;
    }
    // 3.
    if (chosen == 1)
        SwitchToStartMenu();
    else if (chosen == 2)
        SwitchToDirectoryMenu();
    else
        SwitchToExtendedCommands();
    AfterModeChange();
}

void frmMain::AfterModeChange()
{
    // 4.
    ParameterMenuReady = false;
    if (TcInc)
        TcInc->SetListLoaded(false);
    RefreshLanguageTexts();
    ApplyStoredAlwaysOnTop();
    UnloadSearchWindow();
    UnloadParameterDialog();
    // 5.
    Form_Resize();
}

void frmMain::mnuViewStartMenu_Click()
{
    cboProgramMode->setSelectedIndex(1);
    cboProgramMode_Click();
}

void frmMain::mnuViewDirectoryMenu_Click()
{
    cboProgramMode->setSelectedIndex(2);
    cboProgramMode_Click();
}

void frmMain::mnuViewExtendedCommands_Click()
{
    cboProgramMode->setSelectedIndex(3);
    cboProgramMode_Click();
}

void frmMain::SwitchToStartMenu()
{
    Mode = 1;
    SetRootCaption();
    TellFailure(ProgramProfile().WriteValue(kCommon, QStringLiteral("ProgramMode"), QStringLiteral("1"), SuiteSettingsFile));
    LoadModeSettings();
    OpenModeDocument(true);
}

void frmMain::SwitchToDirectoryMenu()
{
    Mode = 2;
    SetRootCaption();
    TellFailure(ProgramProfile().WriteValue(kCommon, QStringLiteral("ProgramMode"), QStringLiteral("2"), SuiteSettingsFile));
    LoadModeSettings();
    OpenModeDocument(true);
}

void frmMain::SwitchToExtendedCommands()
{
    EnableEditing(true);
    Mode = 3;
    SetRootCaption();
    TellFailure(ProgramProfile().WriteValue(kCommon, QStringLiteral("ProgramMode"), QStringLiteral("3"), SuiteSettingsFile));
    LoadModeSettings();
    OpenModeDocument(false);
}

bool frmMain::CheckHostRestriction(const QString& strFile, bool blnApply)
{
    bool restricted = false;
    if (Settings.RestrictEdit != 0) {
        const QString value = ProgramProfile().ReadValue(QStringLiteral("Configuration"), QStringLiteral("RestrictInterface"),
                                                         QStringLiteral("0"), strFile, kRoom);
        const int bits = WholeNumber(value).value_or(0);
        restricted = Mode == 2 ? (bits & 32) != 0 : (bits & 1) != 0;
        if (restricted)
            platform::ui::msgBox(GetResourceString(3120) + QLatin1Char(' ') + GetResourceString(Mode == 2 ? 3072 : 3071)
                                     + QLatin1Char(' ') + GetResourceString(3121),
                                 platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1, WindowTitle);
    }
    if (blnApply)
        EnableEditing(!restricted);
    return restricted;
}

// ---- Main toolbar --------------------------------------------------------------------------

void frmMain::CreateMainToolbar(bool blnReloadRecentFile)
{
    // 1. and 2.
    Toolbar1->clear();
    CreateToolbarButtons(Toolbar1, ilsToolBar, DefaultToolbarLayout);
    // 3.
    for (int i = 1; i <= Toolbar1->count(); ++i) {
        const platform::ui::Button button = Toolbar1->button(i);
        if (const std::optional<int> id = WholeNumber(button->tag().toString()); id && !button->key().isEmpty())
            button->setToolTipText(GetResourceString(*id));
    }
    // 4.
    SetSaveCommandsEnabled();
    // 5.
    if (blnReloadRecentFile) {
        m_RecentFiles->RestartClass();
        m_RecentFiles->Setup(NumberOfRecentFiles, mnuFileRecentFiles, GetResourceString(108), GetResourceString(109),
                             GetResourceString(3009), Toolbar1->button(QStringLiteral("a")), QStringLiteral("RecentFiles"));
        m_RecentFiles->ReadList(SuiteSettingsFile, SettingsSection);
        AddRestartButtonMenu();
    }
    // 6.
    PositionModeBox();
}

void frmMain::ApplyToolbarSettings(bool blnDefault, const QString& strLayout)
{
    cProfile& profile = ProgramProfile();
    TellFailure(profile.WriteValue(SettingsSection, QStringLiteral("DefaultToolbar"), blnDefault ? QStringLiteral("1") : QStringLiteral("0"),
                                   SuiteSettingsFile));
    if (!blnDefault)
        TellFailure(profile.WriteValue(SettingsSection, QStringLiteral("ToolbarButtons"), strLayout, SuiteSettingsFile));
    CreateMainToolbar(true);
}

void frmMain::AddRestartButtonMenu()
{
    const platform::ui::Button save = Toolbar1->button(QStringLiteral("b"));
    if (!save)
        return;
    // The entry stands once, whoever adds it last.
    for (int i = 1; i <= save->menuCount(); ++i)
        if (save->menuEntry(i).key.compare(QLatin1String("sr"), Qt::CaseInsensitive) == 0)
            return;
    save->addMenuEntry(MenuEntry(QStringLiteral("sr"), mnuFileSavenRestartTC->text()));
}

void frmMain::SetRestartEntryText(const QString& text)
{
    const platform::ui::Button save = Toolbar1->button(QStringLiteral("b"));
    if (!save)
        return;
    for (int i = 1; i <= save->menuCount(); ++i) {
        platform::ui::ButtonMenu entry = save->menuEntry(i);
        if (entry.key.compare(QLatin1String("sr"), Qt::CaseInsensitive) == 0) {
            entry.text = text;
            save->setMenuEntry(i, entry);
        }
    }
}

void frmMain::PositionModeBox()
{
    // After the last shown button: the toolkit puts spacing between buttons,
    // so their widths alone fall short of it.
    double right = 0;
    for (int i = 1; i <= Toolbar1->count(); ++i) {
        const platform::ui::Button button = Toolbar1->button(i);
        if (button->visible())
            right = std::max(right, std::round(button->leftTwips() + button->widthTwips()));
    }
    Twips::setLeft(cboProgramMode, right + 6 * px());
    // 8 pixels down where the toolbar is high enough, else in its middle.
    const int room = Toolbar1->height() - cboProgramMode->height();
    cboProgramMode->move(cboProgramMode->x(), room >= 8 ? 8 : std::max(0, room / 2));
}

void frmMain::EnableEditing(bool blnEnabled)
{
    m_EditingEnabled = blnEnabled;
    Toolbar1->setEnabled(blnEnabled);
    platform::ui::setTag(TreeView1, blnEnabled ? QStringLiteral("True") : QStringLiteral("False"));
    for (QAction* entry : {mnuFileExportMenu, mnuFileImportMenu, mnuFileExportToTotalcmdinc, mnuFileCheckMnemonics,
                           mnuViewExpandAll, mnuViewCollapseAll, mnuViewOptions})
        entry->setEnabled(blnEnabled && !entry->property("qorrinLater").toBool());
    for (QMenu* menu : {mnuEdit, mnuSearch})
        menu->setEnabled(blnEnabled);
    for (QAction* entry : mnuEdit->actions())
        if (!entry->isSeparator())
            entry->setEnabled(blnEnabled && !entry->property("qorrinLater").toBool());
}

void frmMain::Toolbar1_ButtonClick(const platform::ui::Button& Button)
{
    const QString key = Button->key().toLower();
    if (key == QLatin1String("a"))
        mnuFileOpen_Click();
    else if (key == QLatin1String("b"))
        (void)mnuFileSave_Click(); // a failure was told
    else if (key == QLatin1String("j"))
        mnuSearchFind_Click();
    else if (key == QLatin1String("i"))
        mnuViewOptions_Click();
    else
        (void)EditButtonClick(key);
}

void frmMain::Toolbar1_ButtonDropDown(const platform::ui::Button& Button)
{
    (void)Button;
    mnuFile_Click();
}

void frmMain::Toolbar1_ButtonMenuClick(const platform::ui::Button& Button, const platform::ui::ButtonMenu& ButtonMenu)
{
    (void)Button;
    if (ButtonMenu.key.compare(QLatin1String("sr"), Qt::CaseInsensitive) == 0)
        (void)mnuFileSavenRestartTC_Click(); // a failure was told
}

void frmMain::Toolbar1_MouseUp(int Button, int Shift, double x, double y)
{
    (void)Shift;
    (void)y;
    if (Button != 2)
        return;
    // 1.
    const int ignore = ReadNumberSetting(SettingsSection, QStringLiteral("ToolbarIgnoreRightClick"), 0);
    // 2.
    bool inside = false;
    if (const platform::ui::Button find = Toolbar1->button(QStringLiteral("j")); find && find->visible()) {
        const float low = float(find->leftTwips() + px());
        const float high = float(find->leftTwips() + find->widthTwips() - px());
        inside = low < x && x < high;
    }
    // 3. and 4.
    if (inside && ignore == 0) {
        if (mnuSearchFindNext->isEnabled())
            SearchWindow().FindNextString();
        return;
    }
    platform::ui::popupMenu(mnuToolbar);
}

void frmMain::mnuToolbarCustomize_Click()
{
    SetMePos(false);
    frmToolbarCustomize dialog(this);
    platform::ui::showModal(&dialog);
    SetMePos(true);
}

} // namespace qorrin
