/*
 * Builds the editor's main window, places its panes by hand in pixels, applies the stored look and
 * settings, and takes the window down on closing. The constructor only makes and connects controls
 * and menus; Form_Load then opens the profile, reads the settings and leaves the panes hidden
 * until ShowControls shows them. Layout runs from the bottom up: Form_Resize puts the properties
 * pane at the lower edge, LayoutPreviewFrame sets the button preview on top of it, and the tree
 * gets the height above. The global switches such as ButtonBarVisible and ButtonBarTreeVisible
 * steer both layout and visibility. Closing first asks about unsaved changes, then Form_Unload
 * stores the window's place and frees the shared objects last.
 */
#include "velmot/frmMain.h"
#include "velmot/frmBarList.h"

#include "common/ProgramServices.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/cRecentFiles.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStartup.h"
#include "common/mToolbar.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "velmot/mProgramSettings.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QScrollBar>

#include <cmath>

namespace velmot {

using platform::ui::Button;
using platform::ui::ButtonMenu;
using platform::ui::ButtonStyle;

// Entries are split by "|" and fields by commas. The third field runs from 1 to 13, matching the
// thirteen entries of ToolbarIconList, and the fourth repeats the number of the matching menu
// item: 103 is mnuFileOpen, 104 mnuFileSave. The keys a and b must stay, because the recent-file
// list and the save-and-restart entry look their buttons up by them.
const QString frmMain::DefaultToolbarLayout = QStringLiteral(
    "a,5,1,103,1|b,5,2,104,1|-,-,-,-,1|c,0,3,2101,1|d,0,4,2103,1|e,0,5,124,1|f,0,6,2102,1|-,-,-,-,1|g,0,7,251,1|"
    "h,0,8,132,1|i,0,9,133,1|-,-,-,-,1|j,0,10,129,1|k,0,11,130,1|l,0,12,131,1|-,-,-,-,1|m,0,13,150,1|-,-,-,-,1");

// Find takes 21, as in every other editor: a 34 here would shift each
// picture from Find on to its left neighbour's.
const QString frmMain::ToolbarIconList = QStringLiteral("1,2,44,42,9,43,21,11,13,15,17,19,24");

namespace {

// A global of zero or less counts as not set, and the platform's own value is used. That matters
// in the constructor, which converts sizes before Form_Load has called InitializeGlobals, and it
// keeps a zero global from becoming the divisor in PixelsX.
int PxX()
{
    return TwipsPerPixelX > 0 ? TwipsPerPixelX : platform::ui::twipsPerPixelX();
}
int PxY()
{
    return TwipsPerPixelY > 0 ? TwipsPerPixelY : platform::ui::twipsPerPixelY();
}
// Rounds to the nearest pixel instead of cutting off. At 15 twips per pixel 1590 gives 106, and
// 100 gives 7, not 6.
int PixelsX(double twips)
{
    return int(std::lround(twips / PxX()));
}
int PixelsY(double twips)
{
    return int(std::lround(twips / PxY()));
}

// A picture of ours: a rounded square with a sign, at 32 pixels.
QPixmap Drawn(const QColor& colour, const QString& sign)
{
    QPixmap pixmap(32, 32);
    // A new pixmap's contents are undefined, so it is cleared before anything is painted;
    // otherwise the corners outside the square could show stray pixels.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour.darker(150), 2));
    p.setBrush(colour);
    // The 2-pixel pen straddles the edge, so the square from 3 to 29 covers 2 to 30 and its
    // outline is not cut off by the 32-pixel picture.
    p.drawRoundedRect(QRectF(3, 3, 26, 26), 5, 5);
    QFont f = p.font();
    f.setBold(true);
    f.setPixelSize(17);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, sign);
    return pixmap;
}

// The bare number goes in as the caption, for example "103". The readable text comes later, when
// InitializeMainWindow runs ApplyLanguageToForm.
QAction* Item(QMenu* menu, const char* name, int id, const QKeySequence& shortcut = {})
{
    return platform::ui::addMenuItem(menu, QString::fromLatin1(name), QString::number(id), shortcut);
}

void Separator(QMenu* menu)
{
    platform::ui::addMenuItem(menu, QString(), QStringLiteral("-"));
}

// The number is both the first text and the Tag property, so it can still be read from the label
// once the text has been replaced.
QLabel* Caption(QWidget* parent, const char* name, int id)
{
    auto* label = new QLabel(QString::number(id), parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setProperty("Tag", QString::number(id));
    return label;
}

platform::ui::Toolbar* SmallBar(QWidget* parent, const char* name)
{
    auto* bar = new platform::ui::Toolbar(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setIconSize(QSize(16, 16));
    return bar;
}

} // namespace

// The controls come first because the connecting calls after them need the objects to exist. No
// setting is read here; that waits for Form_Load.
frmMain::frmMain(const QString& strCommandLine, QWidget* parent) : QMainWindow(parent), m_CommandLine(strCommandLine)
{
    setObjectName(QStringLiteral("frmMain"));
    CreateControls();
    CreateMenus();
    // These reach the Edit menu's items too, so they come after the menus.
    ConnectMoveEvents();
    ConnectPreviewEvents();
    ConnectBarListEvents();
    CreateParameterMenus();
    ConnectCommands();
}


// Makes the tree at the first call and returns the same one afterwards. The window is its first
// parent; CreateControls moves it into the client area, and connects its signals only after that.
platform::ui::TreeView* frmMain::TreeViewPlaceholder()
{
    if (!TreeView1) {
        TreeView1 = new platform::ui::TreeView(this);
        TreeView1->setObjectName(QStringLiteral("TreeView1"));
        TreeView1->setHeaderHidden(true);
    }
    return TreeView1;
}

// The central widget must be set before the two pane builders run, since both take centralWidget()
// as the parent of what they make. Positions given here are provisional, as Form_Resize sets the
// final ones. The toolbars' pictures are attached later, in Form_Load.
void frmMain::CreateControls()
{
    resize(PixelsX(11370), PixelsY(6090));
    Toolbar1 = new platform::ui::Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setMovable(false);
    addToolBar(Qt::TopToolBarArea, Toolbar1);
    StatusBar1 = new platform::ui::StatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->addPanel(QStringLiteral("note"), QString(), platform::ui::StatusPanel::Spring);
    setStatusBar(StatusBar1);
    StatusBar1->hide();

    // The panes are placed by Form_Resize: no layouts below this.
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("picClient"));
    setCentralWidget(client);
    TreeViewPlaceholder()->setParent(client);

    picBarFrame = new QFrame(client);
    picBarFrame->setObjectName(QStringLiteral("picBarFrame"));
    Shape1 = new QFrame(picBarFrame);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameShape(QFrame::Box);
    picPreview = new QWidget(picBarFrame);
    picPreview->setObjectName(QStringLiteral("picPreview"));
    tlbPreview = new platform::ui::Toolbar(picPreview);
    tlbPreview->setObjectName(QStringLiteral("tlbPreview"));
    HScroll1 = new QScrollBar(Qt::Horizontal, picPreview);
    HScroll1->setObjectName(QStringLiteral("HScroll1"));
    tlbButtonBarList = SmallBar(picPreview, "tlbButtonBarList");

    CreatePropertiesPane();
    CreateAppearancePane();

    Icons = new cItemIcons(Resolution, this);
    Icons->setObjectName(QStringLiteral("Icons"));
    // These pictures have no keys, so their order is fixed: Form_Load asks for them by position,
    // counted from one, with 1 for the parameter list, 2 for both browse buttons and 5 for the bar
    // list. A picture put in between would shift the later ones.
    ImageList1 = new platform::ui::ImageList(this, 16);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    ImageList1->add(QString(), Drawn(QColor(60, 120, 190), QStringLiteral("%")));   // parameter list
    ImageList1->add(QString(), Drawn(QColor(200, 150, 40), QStringLiteral("…")));   // browse
    ImageList1->add(QString(), Drawn(QColor(150, 150, 150), QStringLiteral("%")));  // parameter list, off
    ImageList1->add(QString(), Drawn(QColor(150, 150, 150), QStringLiteral("…")));  // browse, off
    ImageList1->add(QString(), Drawn(QColor(90, 90, 160), QStringLiteral("≡")));    // bar list
    ilsBrowse = new platform::ui::ImageList(this, 16);
    ilsBrowse->setObjectName(QStringLiteral("ilsBrowse"));
    // Each button's picture, then its picture while the pane is off.
    ilsBrowse->add(QStringLiteral("p"), Drawn(QColor(40, 150, 60), QStringLiteral("▶")));
    ilsBrowse->add(QStringLiteral("pd"), Drawn(QColor(150, 150, 150), QStringLiteral("▶")));
    ilsBrowse->add(QStringLiteral("f"), Drawn(QColor(230, 180, 60), QStringLiteral("F")));
    ilsBrowse->add(QStringLiteral("fd"), Drawn(QColor(150, 150, 150), QStringLiteral("F")));
    ilsBrowse->add(QStringLiteral("c"), Drawn(QColor(50, 110, 200), QStringLiteral("◆")));
    ilsBrowse->add(QStringLiteral("cd"), Drawn(QColor(150, 150, 150), QStringLiteral("◆")));
    ilsWindowState = new platform::ui::ImageList(this, 16);
    ilsWindowState->setObjectName(QStringLiteral("ilsWindowState"));
    ilsWindowState->add(QStringLiteral("n"), Drawn(QColor(120, 120, 120), QStringLiteral("□")));
    ilsWindowState->add(QStringLiteral("m"), Drawn(QColor(120, 120, 120), QStringLiteral("_")));
    ilsWindowState->add(QStringLiteral("x"), Drawn(QColor(120, 120, 120), QStringLiteral("■")));
    ilsWindowState->add(QStringLiteral("b"), Drawn(QColor(120, 120, 120), QStringLiteral("▬")));
    ilsWindowState->add(QStringLiteral("u"), Drawn(QColor(120, 120, 120), QStringLiteral("☰")));
    ilsToolBar = new platform::ui::ImageList(this, 32);
    ilsToolBar->setObjectName(QStringLiteral("ilsToolBar"));
    // One sign for each button of DefaultToolbarLayout, in the same order: the fifth, "|", goes
    // with the separator command and the sixth with the line break. The loop takes one QChar per
    // picture, so a sign that needs a surrogate pair would be split in two.
    const QString signs = QStringLiteral("OS▤B|↵FXRUDTO");
    for (int i = 0; i < signs.size(); ++i)
        ilsToolBar->add(QString(), Drawn(QColor(40, 110, 180), signs.mid(i, 1)));
    ilsToolBarDisabled = new platform::ui::ImageList(this, 32);
    ilsToolBarDisabled->setObjectName(QStringLiteral("ilsToolBarDisabled"));
    Timer1 = new platform::ui::Timer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer2 = new platform::ui::Timer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));

    connect(Toolbar1, &platform::ui::Toolbar::buttonClick, this, &frmMain::Toolbar1_ButtonClick);
    connect(Toolbar1, &platform::ui::Toolbar::buttonMenuClick, this, &frmMain::Toolbar1_ButtonMenuClick);
    connect(TreeView1, &platform::ui::TreeView::expand, this, &frmMain::TreeView1_Expand);
    connect(TreeView1, &platform::ui::TreeView::collapse, this, &frmMain::TreeView1_Collapse);
    connect(TreeView1, &platform::ui::TreeView::nodeClick, this, &frmMain::TreeView1_NodeClick);
    ConnectPaneEvents();
}

void frmMain::CreatePropertiesPane()
{
    Picture1 = new QWidget(centralWidget());
    Picture1->setObjectName(QStringLiteral("Picture1"));
    // The index is not the row: index 4 captions the icon file in the fourth row and index 3 the
    // tool tip in the fifth. The buddies below and labelOf in Form_Resize repeat this pairing, so
    // a change here must be made in all three places.
    const struct {
        int index;
        int id;
    } labels[] = {{0, 301}, {1, 302}, {2, 303}, {4, 307}, {3, 308}};
    for (const auto& l : labels) {
        Label2[l.index] = Caption(Picture1, "Label2", l.id);
        Label2[l.index]->setProperty("index", l.index);
        // Only the left edge counts here; Form_Resize keeps it and sets the top of each row.
        Label2[l.index]->move(PixelsX(120), 0);
    }
    const auto field = [this](const char* name) {
        auto* edit = new QLineEdit(Picture1);
        edit->setObjectName(QString::fromLatin1(name));
        // All fields share this left edge, 106 pixels at 15 twips per pixel. Form_Resize reads it
        // back from txtCommand to work out the widths.
        edit->move(PixelsX(1590), 0);
        return edit;
    };
    txtCommand = field("txtCommand");
    txtParameters = field("txtParameters");
    txtStartPath = field("txtStartPath");
    txtIconFile = field("txtIconFile");
    txtToolTip = field("txtToolTip");
    Toolbar2 = SmallBar(Picture1, "Toolbar2");
    // The keys p, f and c are also the picture keys in ilsBrowse; Form_Load assigns the pictures
    // once the image list is attached.
    Toolbar2->add(0, QStringLiteral("p"), QString(), ButtonStyle::Default);
    Toolbar2->add(0, QStringLiteral("f"), QString(), ButtonStyle::Default);
    Toolbar2->add(0, QStringLiteral("c"), QString(), ButtonStyle::Default);
    tlbParamList = SmallBar(Picture1, "tlbParamList");
    tlbBrowseForFolder = SmallBar(Picture1, "tlbBrowseForFolder");
    tlbBrowseForIcon = SmallBar(Picture1, "tlbBrowseForIcon");
    cboWindowState = new platform::ui::ImageCombo(Picture1);
    cboWindowState->setObjectName(QStringLiteral("cboWindowState"));
    cboWindowState->setEditable(false);
    // The captions' access keys lead to their fields.
    Label2[0]->setBuddy(txtCommand);
    Label2[1]->setBuddy(txtParameters);
    Label2[2]->setBuddy(txtStartPath);
    Label2[4]->setBuddy(txtIconFile);
    Label2[3]->setBuddy(txtToolTip);
}

// The pane has a fixed size, 195 by 145 pixels at 15 twips per pixel, and its controls never move
// within it. Form_Resize only moves the pane as a whole and narrows the properties pane to make
// room.
void frmMain::CreateAppearancePane()
{
    picBarOptions = new QWidget(centralWidget());
    picBarOptions->setObjectName(QStringLiteral("picBarOptions"));
    picBarOptions->resize(PixelsX(2925), PixelsY(2175));
    Frame1 = new QGroupBox(QStringLiteral("2201"), picBarOptions);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    Frame1->setProperty("Tag", QStringLiteral("2201"));
    Frame1->setGeometry(0, 0, PixelsX(2925), PixelsY(2175));
    const auto combo = [this](const char* name, int left, int top) {
        auto* box = new QComboBox(Frame1);
        box->setObjectName(QString::fromLatin1(name));
        box->setEditable(true);
        box->setGeometry(PixelsX(left), PixelsY(top), PixelsX(675), box->sizeHint().height());
        return box;
    };
    const auto check = [this](const char* name, int id, int top) {
        auto* box = new QCheckBox(QString::number(id), Frame1);
        box->setObjectName(QString::fromLatin1(name));
        box->setProperty("Tag", QString::number(id));
        // Partially checked is a real third state of these boxes, so code reading them must
        // compare with Qt::Checked and not just test for nonzero.
        box->setTristate(true);
        box->move(PixelsX(210), PixelsY(top));
        return box;
    };
    Label1 = Caption(Frame1, "Label1", 2202);
    Label1->move(PixelsX(210), PixelsY(330));
    cboIconSize = combo("cboIconSize", 2100, 360);
    chkSmallIcons = check("chkSmallIcons", 2205, 750);
    cboIconSizeSmall = combo("cboIconSizeSmall", 2100, 720);
    chkXP = check("chkXP", 2203, 1080);
    chkFlatIcons = check("chkFlatIcons", 2204, 1410);
    // Shares the Label2 array with the properties pane, which uses indexes 0 to 4, but lives in
    // Frame1 and is left out of Form_Resize's row loop.
    Label2[5] = Caption(Frame1, "Label2", 2206);
    Label2[5]->setProperty("index", 5);
    Label2[5]->move(PixelsX(210), PixelsY(1710));
    cboPopupIconSize = combo("cboPopupIconSize", 2100, 1710);
    Label1->setBuddy(cboIconSize);
    Label2[5]->setBuddy(cboPopupIconSize);

    for (QComboBox* box : {cboIconSize, cboIconSizeSmall, cboPopupIconSize}) {
        // editTextChanged fires for text set by code as well as for typing, and activated fires
        // even when the entry already shown is picked. One pick can therefore call
        // AppearanceChanged twice.
        connect(box, &QComboBox::editTextChanged, this, &frmMain::AppearanceChanged);
        connect(box, qOverload<int>(&QComboBox::activated), this, &frmMain::AppearanceChanged);
    }
    for (QCheckBox* box : {chkXP, chkFlatIcons, chkSmallIcons})
        connect(box, &QCheckBox::stateChanged, this, [this, box] {
            // The small size can be edited only while its box is fully checked; the partial state
            // disables it just as unchecked does.
            if (box == chkSmallIcons)
                cboIconSizeSmall->setEnabled(chkSmallIcons->checkState() == Qt::Checked);
            AppearanceChanged();
        });
}

void frmMain::CreateMenus()
{
    using platform::ui::addMenu;
    using platform::ui::addSubmenu;
    QMenuBar* bar = menuBar();

    mnuFile = addMenu(bar, QStringLiteral("mnuFile"), QStringLiteral("101"));
    mnuFileOpen = Item(mnuFile, "mnuFileOpen", 103, QKeySequence(Qt::CTRL | Qt::Key_O));
    mnuFileSave = Item(mnuFile, "mnuFileSave", 104, QKeySequence(Qt::CTRL | Qt::Key_S));
    mnuFileSavenRestartTC = Item(mnuFile, "mnuFileSavenRestartTC", 116, QKeySequence(Qt::CTRL | Qt::Key_Q));
    Separator(mnuFile);
    mnuFileImport = Item(mnuFile, "mnuFileImport", 113, QKeySequence(Qt::CTRL | Qt::Key_I));
    Separator(mnuFile);
    QMenu* recent = addSubmenu(mnuFile, QStringLiteral("mnuFileRecentGroup"), QStringLiteral("107"));
    mnuFileRecentFiles = new platform::ui::MenuArray(recent, QStringLiteral("mnuFileRecentFiles"),
                                                     QStringLiteral("108"), this);
    Separator(mnuFile);
    mnuFileExit = Item(mnuFile, "mnuFileExit", 110);
    // aboutToShow comes before the menu is drawn, so mnuFile_Click can still bring its items up to
    // date each time it opens.
    connect(mnuFile, &QMenu::aboutToShow, this, &frmMain::mnuFile_Click);
    connect(mnuFileOpen, &QAction::triggered, this, &frmMain::mnuFileOpen_Click);
    // The lambda drops the result of mnuFileSave_Click, which a menu command has no use for.
    connect(mnuFileSave, &QAction::triggered, this, [this] { (void)mnuFileSave_Click(); });
    connect(mnuFileSavenRestartTC, &QAction::triggered, this, &frmMain::mnuFileSavenRestartTC_Click);
    connect(mnuFileImport, &QAction::triggered, this, &frmMain::mnuFileImport_Click);
    // Goes through QWidget::close, so leaving by the menu passes closeEvent and its question about
    // unsaved changes like any other way of closing.
    connect(mnuFileExit, &QAction::triggered, this, &QWidget::close);

    // The editing commands come with their own work; their items are here so
    // the menu shows the editor's whole command set and its shortcuts.
    QMenu* edit = addMenu(bar, QStringLiteral("mnuEdit"), QStringLiteral("121"));
    mnuEdit = edit;
    mnuEditAddSubBar = Item(edit, "mnuEditAddSubBar", 2101, QKeySequence(Qt::CTRL | Qt::Key_G));
    mnuEditAddseparator = Item(edit, "mnuEditAddseparator", 124, QKeySequence(Qt::CTRL | Qt::Key_L));
    mnuEditAddLineBreak = Item(edit, "mnuEditAddLineBreak", 2102, QKeySequence(Qt::CTRL | Qt::Key_B));
    mnuEditAddCommand = Item(edit, "mnuEditAddCommand", 2103, QKeySequence(Qt::CTRL | Qt::Key_W));
    mnuEditAddMe = Item(edit, "mnuEditAddMe", 136);
    Separator(edit);
    mnuEditCut = Item(edit, "mnuEditCut", 2111, QKeySequence(Qt::CTRL | Qt::Key_X));
    mnuEditCopy = Item(edit, "mnuEditCopy", 2112, QKeySequence(Qt::CTRL | Qt::Key_C));
    mnuEditPaste = Item(edit, "mnuEditPaste", 2113, QKeySequence(Qt::CTRL | Qt::Key_V));
    Separator(edit);
    mnuEditMoveUp = Item(edit, "mnuEditMoveUp", 129, QKeySequence(Qt::CTRL | Qt::Key_U));
    mnuEditMoveDown = Item(edit, "mnuEditMoveDown", 130, QKeySequence(Qt::CTRL | Qt::Key_Y));
    mnuEditMoveTo = Item(edit, "mnuEditMoveTo", 131, QKeySequence(Qt::CTRL | Qt::Key_T));
    Separator(edit);
    mnuEditOpenInTC = Item(edit, "mnuEditOpenInTC", 306, QKeySequence(Qt::Key_F8));
    Separator(edit);
    mnuEditDelete = Item(edit, "mnuEditDelete", 132);
    mnuEditRename = Item(edit, "mnuEditRename", 133, QKeySequence(Qt::CTRL | Qt::Key_R));
    Separator(edit);
    mnuEditProperties = Item(edit, "mnuEditProperties", 137, QKeySequence(Qt::CTRL | Qt::Key_P));
    connect(mnuEditAddseparator, &QAction::triggered, this, &frmMain::mnuEditAddseparator_Click);
    connect(mnuEditAddSubBar, &QAction::triggered, this, &frmMain::mnuEditAddSubBar_Click);
    connect(mnuEditAddLineBreak, &QAction::triggered, this, &frmMain::mnuEditAddLineBreak_Click);
    connect(mnuEditAddCommand, &QAction::triggered, this, &frmMain::mnuEditAddCommand_Click);
    connect(mnuEditAddMe, &QAction::triggered, this, &frmMain::mnuEditAddMe_Click);
    connect(mnuEditProperties, &QAction::triggered, this, &frmMain::mnuEditProperties_Click);

    QMenu* search = addMenu(bar, QStringLiteral("mnuSearch"), QStringLiteral("250"));
    Item(search, "mnuSearchFind", 251, QKeySequence(Qt::CTRL | Qt::Key_F));
    mnuSearchFindNext = Item(search, "mnuSearchFindNext", 252, QKeySequence(Qt::Key_F3));

    QMenu* view = addMenu(bar, QStringLiteral("mnuView"), QStringLiteral("141"));
    mnuViewToolbar = Item(view, "mnuViewToolbar", 142);
    mnuViewAlwaysOnTop = Item(view, "mnuViewAlwaysOnTop", 155);
    Separator(view);
    mnuViewPreviewButtons = Item(view, "mnuViewPreviewButtons", 2122);
    mnuViewShowTreeView = Item(view, "mnuViewShowTreeView", 2123);
    mnuViewShowBarOptions = Item(view, "mnuViewShowBarOptions", 2124);
    Separator(view);
    mnuViewExpandAll = Item(view, "mnuViewExpandAll", 147, QKeySequence(Qt::CTRL | Qt::Key_F1));
    mnuViewCollapseAll = Item(view, "mnuViewCollapseAll", 148, QKeySequence(Qt::CTRL | Qt::Key_F2));
    Separator(view);
    Item(view, "mnuViewOptions", 150);
    for (QAction* toggle : {mnuViewToolbar, mnuViewAlwaysOnTop, mnuViewPreviewButtons, mnuViewShowTreeView,
                            mnuViewShowBarOptions})
        toggle->setCheckable(true);
    // A click on a checkable item flips its mark before triggered arrives, so the handlers see the
    // new state. setChecked does not emit triggered, so code can set a mark without running the
    // command.
    connect(mnuViewToolbar, &QAction::triggered, this, &frmMain::mnuViewToolbar_Click);
    connect(mnuViewAlwaysOnTop, &QAction::triggered, this, &frmMain::mnuViewAlwaysOnTop_Click);
    connect(mnuViewPreviewButtons, &QAction::triggered, this, &frmMain::mnuViewPreviewButtons_Click);
    connect(mnuViewShowTreeView, &QAction::triggered, this, &frmMain::mnuViewShowTreeView_Click);
    connect(mnuViewShowBarOptions, &QAction::triggered, this, &frmMain::mnuViewShowBarOptions_Click);
    connect(mnuViewExpandAll, &QAction::triggered, this, &frmMain::mnuViewExpandAll_Click);
    connect(mnuViewCollapseAll, &QAction::triggered, this, &frmMain::mnuViewCollapseAll_Click);

    QMenu* help = addMenu(bar, QStringLiteral("mnuHelp"), QStringLiteral("161"));
    Item(help, "mnuHelpHelpTopics", 162, QKeySequence(Qt::Key_F1));
    Separator(help);
    Item(help, "mnuHelpAbout", 163);

    // Belongs to the window but is not on the menu bar; it has to be popped up by code.
    mnuToolbar = new QMenu(this);
    mnuToolbar->setObjectName(QStringLiteral("mnuToolbar"));
    Item(mnuToolbar, "mnuToolbarCustomize", 601);
}

// ---- Start-up ---------------------------------------------------------------

void frmMain::Form_Load()
{
    // The order matters. The profile and RecentFiles must exist before InitializeMainWindow, which
    // reads settings through the one and fills the other, and the toolbar pictures must be loaded
    // before it builds the toolbar from ilsToolBar.
    InitializeGlobals();
    CreateProfile(QStringLiteral("Velmot"));
    centralWidget()->installEventFilter(this); // the preview's wheel, until unload
    RecentFiles = new cRecentFiles(this);
    connect(RecentFiles, &cRecentFiles::Click, this, &frmMain::OpenRecentFile, Qt::UniqueConnection);
    Icons->ReadShellSettings();
    // Runs while the captions are still the numbers given in CreateMenus; ApplyLanguageToForm,
    // called later from InitializeMainWindow, replaces them.
    StoreMenuCaptionsInTags();
    LoadToolbarIconLibrary(ilsToolBar, ToolbarIconList);
    ilsToolBarDisabled->add(QString(), QPixmap(32, 32));
    LoadToolbarIconLibrary(ilsToolBarDisabled, QStringLiteral("-,3"));
    InitializeMainWindow();
    Resolution.BuildSearchFolders();

    tlbParamList->setImageList(ImageList1);
    tlbParamList->add(0, QStringLiteral("p"), QString(), ButtonStyle::DropDown, 1);
    for (platform::ui::Toolbar* browse : {tlbBrowseForFolder, tlbBrowseForIcon}) {
        browse->setImageList(ImageList1);
        browse->add(0, QStringLiteral("b"), QString(), ButtonStyle::Default, 2);
    }
    tlbButtonBarList->setImageList(ImageList1);
    if (const Button list = tlbButtonBarList->add(0, QStringLiteral("l"), QString(), ButtonStyle::Default, 5))
        list->setToolTipText(GetResourceString(2009));
    Toolbar2->setImageList(ilsBrowse);
    // One string serves as button key and picture key alike. A key without a button is passed
    // over.
    for (const char* key : {"p", "f", "c"})
        if (const Button b = Toolbar2->button(QString::fromLatin1(key)))
            b->setImage(QString::fromLatin1(key));
    // Off until the first item is shown.
    mblnPaneFilled = false;
    cboWindowState->setImageList(ilsWindowState);
    CreateCommonDialog(GetCommanderPath());
    mnuSearchFindNext->setEnabled(false);
    ApplyFormLook();
    SyncMainWindowPosition(true);
    // Every pane ends up hidden, including Picture1, which InitializeMainWindow has just shown for
    // its layout. ShowControls brings them back, the preview and the appearance pane only if their
    // switches are 1.
    for (QWidget* pane : {static_cast<QWidget*>(picBarFrame), Picture1, static_cast<QWidget*>(TreeView1), picBarOptions})
        pane->hide();
}

// Builds the toolbar, reads the settings, then applies everything that depends on them: captions,
// size limits, the recent-file list and the look. The layout comes last because it needs the final
// field heights.
void frmMain::InitializeMainWindow()
{
    Picture1->hide();
    // False leaves out the recent-file list. It is set up further down, once ReadProgramSettings
    // has run.
    CreateMainToolbar(false);
    AddSaveAndRestartEntry();
    ReadProgramSettings();
    if (const Button save = Toolbar1->button(QStringLiteral("b")))
        if (save->menuCount() >= 1) {
            // AddSaveAndRestartEntry copied its text from a menu item that ApplyLanguageToForm has
            // not reached yet, so the entry gets its string here. The entry is a copy and must be
            // written back to take effect.
            ButtonMenu entry = save->menuEntry(1);
            entry.text = GetResourceString(116);
            save->setMenuEntry(1, entry);
        }
    StartShowFileIcon = ShowFileIcon;
    // Spaces around the commas are dropped, so "one, two" gives "one" and "two". Empty parts are
    // kept.
    PathCommands.clear();
    for (const QString& name : CmdWithPathParam.split(QLatin1Char(',')))
        PathCommands << name.trimmed();
    // Holds the opposite of the stored value for a moment, because the click handler below toggles
    // it: a stored 0 becomes 1 here and 0 again after the call. Text that is not a number counts
    // as 0.
    mlngShowParametersAsMenu =
        (Profile->ReadValue(QStringLiteral("Velmot"), QStringLiteral("ShowParametersAsMenu"), QStringLiteral("0"),
                            SuiteSettingsFile, 4096)
             .toInt()
         + 1)
        % 2;
    // Flips it back, sets the check mark and writes the key as 0 or 1.
    mnuParamContextShowAsMenu_Click();
    OpenInTCParam = Profile
                        ->ReadValue(QStringLiteral("Velmot"), QStringLiteral("OpenInTCParam"), QStringLiteral("/O /S"),
                                    SuiteSettingsFile, 4096)
                        .trimmed();
    ApplyLanguageToForm(this);
    // This and the next captions are set after ApplyLanguageToForm, so that its pass cannot
    // overwrite them.
    Label2[2]->setText(GetResourceString(303));
    Label2[3]->setText(GetResourceString(308));
    // Qt shows the text after the tab in the menu's shortcut column. It is only a label: the
    // action itself has no shortcut set, so this caption does not make the key work.
    mnuEditDelete->setText(GetResourceString(132) + QStringLiteral("\tDel"));
    mnuParamContextEdit->setText(GetResourceString(121) + QStringLiteral("..."));
    Timer1->setEnabled(false);
    Timer1->setInterval(1200);
    // A stored 0 becomes 16 and a stored 5000 becomes 256, before ApplyFormLook uses the size for
    // the tree's pictures.
    IconsSize = std::clamp(IconsSize, 16, 256);
    // An image list of no pixels or of thousands is no picture at all.
    ButtonBarIconsSize = std::clamp(ButtonBarIconsSize, 16, 256);
    PlaceTree();
    Icons->ClearfrmMainIcons(TreeView1, tlbPreview);
    TreeView1->setIndentation(std::max(1, PixelsX(100) + 10));
    TreeView1->raise();
    mstrCurrentBarFile.clear();
    SetMainWindowTitle(QString());
    RecentFiles->RestartClass();
    // Takes the toolbar's button a, so the toolbar must already be built. The list is read only
    // after this, when the menu and the button it belongs to are known.
    RecentFiles->Setup(NumberOfRecentFiles, mnuFileRecentFiles, GetResourceString(108), GetResourceString(109),
                       GetResourceString(3009), Toolbar1->button(QStringLiteral("a")), QStringLiteral("RecentFiles"));
    RecentFiles->ReadList(SuiteSettingsFile, QStringLiteral("Velmot"));
    // Must come before Form_Resize: it ends in SetMainFonts, which fixes the field heights that
    // the whole layout is computed from.
    ApplyFormLook();
    Picture1->show();
    Form_Resize();
}

// Clears and rebuilds the bar from the layout. Whatever was attached to the old buttons is gone
// afterwards, so the tips, the state of Save and, on request, the drop-down menus are put back
// here.
void frmMain::CreateMainToolbar(bool blnReloadRecentFile)
{
    Toolbar1->clear();
    CreateToolbarButtons(Toolbar1, ilsToolBar, DefaultToolbarLayout);
    for (int n = 1; n <= Toolbar1->count(); ++n) {
        const Button button = Toolbar1->button(n);
        bool ok = false;
        const int id = button->tag().toString().toInt(&ok);
        // Buttons whose tag is not a number, such as one tagged "-", get no tip.
        if (ok)
            button->setToolTipText(GetResourceString(id));
    }
    // The rebuilt button would otherwise not follow the menu item, whose state is the one kept
    // across a rebuild.
    if (const Button save = Toolbar1->button(QStringLiteral("b")))
        save->setEnabled(mnuFileSave->isEnabled());
    // Pass true when rebuilding a running window: RecentFiles still refers to the old button a,
    // and the new button b has no menu entry. Start-up passes false and does both steps itself.
    if (blnReloadRecentFile) {
        RecentFiles->Setup(NumberOfRecentFiles, mnuFileRecentFiles, GetResourceString(108), GetResourceString(109),
                           GetResourceString(3009), Toolbar1->button(QStringLiteral("a")),
                           QStringLiteral("RecentFiles"));
        RecentFiles->ReadList(SuiteSettingsFile, QStringLiteral("Velmot"));
        AddSaveAndRestartEntry();
    }
}

void frmMain::AddSaveAndRestartEntry()
{
    if (const Button save = Toolbar1->button(QStringLiteral("b"))) {
        // Emptied first, so that repeated calls leave one entry and not several.
        save->clearMenu();
        save->addMenuEntry({QStringLiteral("sr"), mnuFileSavenRestartTC->text(), {}});
    }
}

void frmMain::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Qt can send a show event again when the window is shown anew or restored, so Form_Activate
    // may run more than once.
    Form_Activate();
}

// ---- Layout -----------------------------------------------------------------

void frmMain::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

// Works from the bottom edge upwards: the properties pane, then the preview frame above it, then
// the tree in what is left. Each size is applied only when it is not negative, so in a very small
// window a control keeps its last size. Nothing can be placed before the central widget and the
// properties pane exist.
void frmMain::Form_Resize()
{
    QWidget* client = centralWidget();
    if (!client || !Picture1)
        return;
    const int px = 1; // the layout counts in pixels
    const int scaleWidth = client->width();
    const int scaleHeight = client->height();
    // Room kept free on the right for the appearance pane, 200 pixels for a pane of 195. isHidden
    // is used because isVisible is also false while the window itself is not yet shown.
    const int O = !picBarOptions->isHidden() ? picBarOptions->width() + 5 * px : 0;
    // Pushes each caption down by a quarter of the field's height to line it up with the text: 5
    // pixels for a field of 22.
    const int L = txtCommand->height() / 4;

    // The five rows, 12 pixels above them, 3 between them and 5 below:
    // the pane ends at the client area's bottom edge.
    Picture1->resize(Picture1->width(), txtCommand->height() + txtParameters->height() + txtStartPath->height()
                                            + txtIconFile->height() + cboWindowState->height() + 29 * px);
    if (const int w = scaleWidth - 4 * px - O; w >= 0)
        Picture1->resize(w, Picture1->height());
    Picture1->move(PixelsX(90), scaleHeight - Picture1->height());
    // Only the top is set. The left edge belongs to PlaceTree, which puts a switched-off tree far
    // outside the window.
    static_cast<QWidget*>(TreeView1)->move(TreeView1->x(), 1 * px);
    const int visible = ButtonBarVisible & 1; // raised by 2 only while the first activation applies the switches
    // With the pane's top at 461 and a frame 80 high, the tree gets 461 + 5 - 88 = 378 and ends 2
    // pixels above the frame. With the preview off it gets 466 and reaches slightly into the empty
    // strip above the first row.
    if (const int h = Picture1->y() + 5 * px - (picBarFrame->height() + 8 * px) * visible; h >= 0)
        TreeView1->resize(TreeView1->width(), h);
    if (const int w = scaleWidth - 2 * px; w >= 0)
        TreeView1->resize(w, TreeView1->height());

    QLineEdit* fields[] = {txtCommand, txtParameters, txtStartPath, txtIconFile, txtToolTip};
    const int labelOf[] = {0, 1, 2, 4, 3};
    int top = 12 * px;
    // With fields 22 high the rows start at 12, 37, 62, 87 and 112.
    for (int i = 0; i < 5; ++i) {
        fields[i]->move(fields[i]->x(), top);
        Label2[labelOf[i]]->move(Label2[labelOf[i]]->x(), top + L);
        top += fields[i]->height() + 3 * px;
    }
    const int X = txtCommand->x();
    // The buttons are taken as square, so the bar's height stands for the width of one, and three
    // times that is kept free beside txtCommand.
    const int bw = Toolbar2->sizeHint().height();
    Toolbar2->move(Toolbar2->x(), txtCommand->y() - 1 * px);
    tlbParamList->move(tlbParamList->x(), txtParameters->y());
    tlbBrowseForFolder->move(tlbBrowseForFolder->x(), txtStartPath->y());
    tlbBrowseForIcon->move(tlbBrowseForIcon->x(), txtIconFile->y());
    cboWindowState->move(cboWindowState->x(), txtToolTip->y());
    txtToolTip->resize(txtToolTip->width(), cboWindowState->height());
    const int paramWidth = tlbParamList->sizeHint().width();
    if (const int w = Picture1->width() - X - 3 * bw - 6 * px; w >= 0)
        txtCommand->resize(w, txtCommand->height());
    // The last row is split between the tool tip and the window state. A width of 600 gives 300
    // and 296; with 3 pixels between them the pair ends 1 pixel short of the fields above.
    if (const int w = Picture1->width() - X - paramWidth - 6 * px; w >= 0) {
        for (QLineEdit* e : {txtParameters, txtStartPath, txtIconFile})
            e->resize(w, e->height());
        txtToolTip->resize(w / 2, txtToolTip->height());
        if (w / 2 - 4 * px >= 0)
            cboWindowState->resize(w / 2 - 4 * px, cboWindowState->height());
    }
    // The buttons follow the fields' right edges, so they can be moved only after the widths are
    // set.
    Toolbar2->move(X + txtCommand->width() + 2 * px, Toolbar2->y());
    tlbParamList->move(X + txtParameters->width() + 2 * px, tlbParamList->y());
    tlbBrowseForFolder->move(tlbParamList->x(), tlbBrowseForFolder->y());
    tlbBrowseForIcon->move(tlbParamList->x(), tlbBrowseForIcon->y());
    cboWindowState->move(X + txtToolTip->width() + 3 * px, cboWindowState->y());

    LayoutPreviewFrame();
    // The frame ends where the properties pane begins, so this puts the appearance pane beside the
    // properties pane, in the strip that O kept free. It must follow LayoutPreviewFrame, which
    // moves the frame.
    picBarOptions->move(scaleWidth - picBarOptions->width() - 4 * px, picBarFrame->y() + picBarFrame->height() + 1 * px);

    if (ButtonBarTreeVisible != 0)
        return;
    // Tree hidden: the window holds exactly the toolbar, the preview frame
    // and the properties pane, and no more.
    const int H = Picture1->height() + picBarFrame->height() + (height() - scaleHeight);
    // Left maximized, the window could not properly take the smaller height.
    if (isMaximized())
        showNormal();
    // Only ever shrinks the window. The resize leads back into Form_Resize, where the height is no
    // longer above H, so the nesting ends there.
    if (height() > H)
        resize(width(), H);
}

// Relies on the current top of Picture1, so the properties pane must be placed first. All widths
// follow the client area, and differences that could turn negative are held at zero or skipped.
void frmMain::LayoutPreviewFrame()
{
    QWidget* client = centralWidget();
    const int px = 1;
    // The preview's own height: one row of buttons, then the scroll bar and
    // the bar-list button, whichever is higher, inside the frame's margins.
    const int buttonHeight = std::max(tlbPreview->sizeHint().height(), ButtonBarIconsSize + 8);
    // A hidden bar-list button takes no height. With buttons 40 high, a scroll bar of 17 and a
    // list button of 30, the frame becomes 40 + max(37, 42) = 82.
    const int listHeight = tlbButtonBarList->isHidden() ? 0 : tlbButtonBarList->sizeHint().height();
    picBarFrame->resize(picBarFrame->width(),
                        buttonHeight + std::max(HScroll1->sizeHint().height() + 20 * px, listHeight + 12 * px));
    if (const int w = client->width() - 4 * px; w >= 0)
        picBarFrame->resize(w, picBarFrame->height());
    picBarFrame->move(2 * px, Picture1->y() - picBarFrame->height());
    Shape1->setGeometry(1 * px, 1 * px, std::max(0, picBarFrame->width() - 2 * px),
                        std::max(0, picBarFrame->height() - 2 * px));
    picPreview->setGeometry(7 * px, 2 * px, std::max(0, picBarFrame->width() - 14 * px),
                            std::max(0, picBarFrame->height() - 4 * px));
    // The bar can be wider than picPreview, which then clips it. Each layout puts it back to the
    // left edge.
    tlbPreview->setGeometry(0, 0, std::max(tlbPreview->sizeHint().width(), picPreview->width()), buttonHeight);
    const int listWidth = tlbButtonBarList->sizeHint().width() + 2 * px;
    // Both branches leave 3 pixels at the right. In a preview 700 wide with 30 for the list
    // button, the scroll bar runs from 36 to 697; without the button it runs from 3 to 697.
    if (!tlbButtonBarList->isHidden()) {
        HScroll1->resize(std::max(0, picPreview->width() - 9 * px - listWidth), HScroll1->sizeHint().height());
        HScroll1->move(listWidth + 6 * px, HScroll1->y());
    } else {
        HScroll1->resize(std::max(0, picPreview->width() - 6 * px), HScroll1->sizeHint().height());
        HScroll1->move(3 * px, HScroll1->y());
    }
    HScroll1->move(HScroll1->x(), tlbPreview->y() + tlbPreview->height() + 8 * px);
    tlbButtonBarList->setGeometry(0, HScroll1->y() - 3 * px, listWidth, tlbButtonBarList->sizeHint().height());
}

// Changes only the left edge, so the height and top set by Form_Resize stay. Expand and collapse
// are switched off with the tree, as their effect could not be seen.
void frmMain::PlaceTree()
{
    // A hidden tree goes off the window, so it keeps its items and state.
    const bool on = ButtonBarTreeVisible != 0;
    static_cast<QWidget*>(TreeView1)->move(on ? 1 : -2000000 / PxX(), TreeView1->y());
    mnuViewExpandAll->setEnabled(on);
    mnuViewCollapseAll->setEnabled(on);
}

// A switched-off tree is merely outside the window and could still take the focus, and the keys
// would go to something unseen; the preview's scroll bar gets it instead.
void frmMain::FocusTreeOrPreview()
{
    if (ButtonBarTreeVisible != 0)
        TreeView1->setFocus();
    else
        HScroll1->setFocus();
}

void frmMain::ShowControls(bool blnVisible)
{
    // A save's progress window hides nothing: the user answers its
    // questions looking at the document.
    if (m_Saving)
        return;
    // The tree is placed before it is shown, so a switched-off tree appears outside the window and
    // not at its old spot.
    PlaceTree();
    TreeView1->setVisible(blnVisible);
    FocusTreeOrPreview();
    // Compares with 1 exactly, so a switch that is off, or raised by 2 during the first
    // activation, leaves the frame as it is.
    if (ButtonBarVisible == 1)
        picBarFrame->setVisible(blnVisible);
    if (ButtonBarOptionsVisible == 1)
        picBarOptions->setVisible(blnVisible);
    Picture1->setVisible(blnVisible);
}

// -1 asks for the window to stay on top, any other value for the normal order. Nothing happens if
// the window already is as asked or AlwaysOnTop is 0, so a call to lower the window must come
// while that setting is still nonzero.
void frmMain::SetMePos(int lngPos)
{
    if (AlwaysOnTop == 0 || windowFlags().testFlag(Qt::WindowStaysOnTopHint) == (lngPos == -1))
        return;
    platform::ui::setAlwaysOnTop(this, lngPos == -1);
}

// ---- Look -------------------------------------------------------------------

void frmMain::ApplyFormLook()
{
    // Form_Load and InitializeMainWindow both run this, so it must bear being repeated: it sets
    // each property from the current globals and adds nothing up.
    const QColor fore = platform::ui::colorFromValue(ForegroundColor);
    const QColor back = platform::ui::colorFromValue(BackgroundColor);
    const QColor broken = platform::ui::colorFromValue(BrokenLinkForeColor);

    // The tree: a fixed single border or none; flat or sunken.
    TreeView1->setFrameShape(FixedBorders == 1 ? QFrame::Box : QFrame::NoFrame);
    // A FlatUserInterface of 1 gives the plain shadow, 0 the sunken one.
    TreeView1->setFrameShadow((FlatUserInterface + 1) % 2 == 0 ? QFrame::Plain : QFrame::Sunken);
    TreeView1->setIndentation(std::max(1, PixelsX(100) + 10));
    // The style numbers: 2 plus/minus and text, 6 with lines, 3 with
    // pictures, 7 with both; any other sum keeps the style.
    static const int kStyles[] = {2, 6, 3, 7};
    // Pictures on and lines off give 2, which picks style 3. The sum is also the index into
    // kStyles, so the range test keeps an odd setting from reading outside the table.
    if (const int sum = MenuTreeShowIcons * 2 + MenuTreeShowLines; sum >= 0 && sum <= 3) {
        const bool pictures = MenuTreeShowIcons == 1;
        const int side = std::max(16, IconsSize);
        TreeView1->setProperty("Style", kStyles[sum]);
        TreeView1->setIconSize(pictures ? QSize(side, side) : QSize(0, 0));
        TreeView1->setLinesVisible(MenuTreeShowLines == 1);
    }
    QPalette palette = TreeView1->palette();
    palette.setColor(QPalette::Text, fore);
    palette.setColor(QPalette::Base, back);
    TreeView1->setPalette(palette);
    for (const platform::ui::Node& node : TreeView1->nodes()) {
        // Each node is given its own colours, so those already in the tree are recoloured one by
        // one. The picture key i8, in either case, is what marks a broken link here.
        const bool isBroken = node->image().toString().compare(QLatin1String("i8"), Qt::CaseInsensitive) == 0;
        node->setForeColor(isBroken ? broken : fore);
        node->setBackColor(back);
    }
    // The toolbar pairs the two settings the other way round.
    const bool toolbarBorder = (FlatUserInterface + 1) % 2 == 1;
    const bool toolbarFlat = FixedBorders == 0;
    Toolbar1->setProperty("BorderStyle", toolbarBorder ? 1 : 0);
    Toolbar1->setProperty("Appearance", FixedBorders);
    using platform::ui::ToolbarBorder;
    // FlatUserInterface at 0 gives the box whatever FixedBorders says. At 1, FixedBorders decides:
    // 0 gives the standard border and any other value the bottom line.
    Toolbar1->setBorder(toolbarBorder ? ToolbarBorder::Box : toolbarFlat ? ToolbarBorder::Standard : ToolbarBorder::Bottom);
    SetMainFonts();
}

void frmMain::SetMainFonts()
{
    QLineEdit* fields[] = {txtCommand, txtParameters, txtStartPath, txtToolTip, txtIconFile};
    for (QLineEdit* field : fields) {
        QFont f = field->font();
        f.setPointSize(8);
        field->setFont(f);
        // This fixed height, 22 pixels at 15 twips per pixel, sets the row height in Form_Resize,
        // so a new layout has to follow any change to it.
        field->setFixedHeight(PixelsY(330));
    }
    // The tree is passed true without condition, while the fields and the window-state box depend
    // on ApplyFontToCmdProperty.
    ApplyFontToControl(TreeView1, true, 0);
    for (QWidget* control : {static_cast<QWidget*>(txtCommand), static_cast<QWidget*>(txtParameters),
                             static_cast<QWidget*>(txtStartPath), static_cast<QWidget*>(txtToolTip),
                             static_cast<QWidget*>(txtIconFile), static_cast<QWidget*>(cboWindowState)})
        ApplyFontToControl(control, ApplyFontToCmdProperty != 0, 8);
}

// ---- Close ------------------------------------------------------------------

void frmMain::closeEvent(QCloseEvent* event)
{
    // True means the user wants to stay. The event is then ignored before anything has been stored
    // or freed, and the window goes on as it was.
    if (Form_QueryUnload()) {
        event->ignore();
        return;
    }
    Form_Unload();
    event->accept();
}

// Returns true to stop the closing, not to allow it. Only the answer Cancel does so.
bool frmMain::Form_QueryUnload()
{
    return AskSaveChanges() == SaveAnswer::Cancel;
}

// Runs once; later calls return at the flag. The order matters: the bar list stores its place and
// the window's place is written before Flush, and UnloadCommonObjects comes last because the steps
// above still need the profile.
void frmMain::Form_Unload()
{
    if (m_Unloaded)
        return;
    m_Unloaded = true;
    centralWidget()->removeEventFilter(this);
    if (BarList)
        BarList->Form_Unload();
    UnloadChooserDialogs();
    SyncMainWindowPosition(false);
    // The first failure is kept: if storing the place fails, Flush is not tried. The error is
    // shown in one message and the unloading goes on, so a failed write cannot keep the window
    // open.
    platform::Result<> written = SaveMainWindowPosition();
    if (written.has_value())
        written = Profile->Flush();
    if (!written.has_value())
        platform::ui::msgBox(written.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1,
                             Title());
    UnloadCommonObjects();
}

// A free function and not a member, so code without a frmMain at hand can use the same caption for
// its messages.
QString Title()
{
    return LinkedProgramTitle();
}

} // namespace velmot
