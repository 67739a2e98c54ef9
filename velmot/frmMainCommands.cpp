// The window's command surface: the keys it sees before its controls, the
// tree's keys, the toolbar's right click and drop-down arrow, Find and Find
// Next with FindString, Help, About, the toolbar's Customize and Options.
#include "velmot/frmMain.h"

#include "commandlist/TotalcmdInc.h"
#include "commandlist/frmChooseCommand.h"
#include "common/NumberText.h"
#include "common/ProgramServices.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/cRecentFiles.h"
#include "common/frmAbout.h"
#include "common/frmSearchFor.h"
#include "common/frmToolbarCustomize.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "qorrin/shared/ItemFindStep.h"
#include "velmot/mProgramSettings.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace velmot {

using platform::ui::Button;
using platform::ui::Node;

namespace {
// ConnectCommands ties input to the handlers: menu items found by name, signals of the tree and
// the toolbar, and an application-wide filter that passes keys to Form_KeyDown. The shared find
// step knows the window only through FindLink, whose search call ends in FindString; that walks
// the item table and selects the hit in the tree. FindLink and KeyPreview keep plain references to
// the window, so neither may outlive it.
constexpr int kRoom = 4096;
// Key codes as the tree reports them.
constexpr int kEnter = 13, kEscape = 27, kLeft = 37, kUp = 38, kRight = 39, kDown = 40, kDelete = 46,
              kContextMenuKey = 93;
// The icon-file filter of the common open dialog.
constexpr int kIconFilter = 10;

// Falls back to the platform's value while the global one is zero or less.
int OnePixelX()
{
    return TwipsPerPixelX > 0 ? TwipsPerPixelX : platform::ui::twipsPerPixelX();
}

// What the shared find step needs of the window.
class FindLink : public ItemFindOwner {
public:
    explicit FindLink(frmMain& window) : m_window(window) {}
    int FindString(const QString& strString, int lngStartItem, int lngColumnNo, int lngWholeWord) override
    {
        return m_window.FindString(strString, lngStartItem, lngColumnNo, lngWholeWord);
    }
    int LastItemIndex() const override { return m_window.Bars.LastItemIndex; }
    QWidget* FindFocusList() const override { return m_window.TreeView1; }
    QAction* FindNextMenuItem() const override { return m_window.mnuSearchFindNext; }
    QString FindMessageTitle() const override { return Title(); }

private:
    frmMain& m_window;
};

// The window sees F2 and F9 to F12 before the control that has the focus
// (the key preview), whichever control that is.
class KeyPreview : public QObject {
public:
    // The window is the parent, so the filter is deleted with it, and Qt then stops calling it.
    explicit KeyPreview(frmMain& window) : QObject(&window), m_window(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // An application filter also sees keys meant for dialogs, which must keep their own F
        // keys. Qt offers a key press to the native window object first; that is no widget, so it
        // is passed over and the key is not handled twice.
        if (!widget || widget->window() != &m_window)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        return m_window.Form_KeyDown(widget, key->key());
    }

private:
    frmMain& m_window;
};
} // namespace

void frmMain::ConnectCommands()
{
    // The link has to exist first, because the find step is built on it.
    m_FindLink = std::make_unique<FindLink>(*this);
    m_FindStep = std::make_unique<qorrin::ItemFindStep>(*m_FindLink);
    qApp->installEventFilter(new KeyPreview(*this));
    auto on = [this](const char* name, void (frmMain::*handler)()) {
        // A name without a menu item is skipped silently, so a misspelt one shows only as a
        // command that does nothing.
        if (QAction* item = platform::ui::findMenuItem(this, QString::fromLatin1(name)))
            connect(item, &QAction::triggered, this, handler);
    };
    on("mnuSearchFind", &frmMain::mnuSearchFind_Click);
    on("mnuSearchFindNext", &frmMain::mnuSearchFindNext_Click);
    on("mnuHelpHelpTopics", &frmMain::mnuHelpHelpTopics_Click);
    on("mnuHelpAbout", &frmMain::mnuHelpAbout_Click);
    on("mnuToolbarCustomize", &frmMain::mnuToolbarCustomize_Click);
    on("mnuViewOptions", &frmMain::mnuViewOptions_Click);
    connect(Toolbar1, &platform::ui::Toolbar::mouseUp, this, &frmMain::Toolbar1_MouseUp);
    connect(Toolbar1, &platform::ui::Toolbar::buttonDropDown, this, &frmMain::mnuFile_Click);
    connect(TreeView1, &platform::ui::TreeView::keyDown, this, &frmMain::TreeView1_KeyDown);
    connect(TreeView1, &platform::ui::TreeView::keyUp, this, &frmMain::TreeView1_KeyUp);
}

// The window keeps ownership, and the result is null until ConnectCommands has run.
FindServices* frmMain::FindSteps() const
{
    return m_FindStep.get();
}

// ---- Keys -------------------------------------------------------------------------

bool frmMain::Form_KeyDown(QWidget* target, int lngKeyCode)
{
    // Only while the selected item's command may be edited; modifiers do not count.
    if (!Toolbar2->isEnabled() || !isVisible())
        return false;
    // A handled key returns true even if its dialog was cancelled, so the focused control does not
    // act on it as well.
    switch (lngKeyCode) {
    case Qt::Key_F2:
        mnuEditRename_Click();
        return true;
    case Qt::Key_F9:
        // The field with the focus decides: F9 picks an icon file in the icon field and a command
        // file elsewhere. F10 makes the same split for the start path.
        if (target == txtIconFile) {
            cCommonDialog& dialog = ProgramCommonDialog();
            dialog.ShowOpenDialog(this, QString(), QString(), kIconFilter, QString(), true, QString());
            if (dialog.Success)
                txtIconFile->setText(dialog.FileName);
        } else {
            BrowseForCommandFile();
        }
        return true;
    case Qt::Key_F10:
        // Consumed either way, so the menu bar never opens on it.
        if (target == txtStartPath)
            tlbBrowseForFolder_ButtonClick();
        else
            BrowseForCommandFolder();
        return true;
    case Qt::Key_F11:
        ShowCommandChooser();
        return true;
    case Qt::Key_F12:
        tlbParamList_ButtonClick();
        return true;
    default:
        return false;
    }
}

// Modifiers are tested in a fixed order, Alt before Ctrl or Shift, and each branch returns. So
// Shift+Delete does not delete, and Alt with an arrow key moves nothing, even if Ctrl is held too.
void frmMain::TreeView1_KeyDown(int& keyCode, int shift)
{
    if (CloseOnEsc != 0 && keyCode == kEscape) {
        UnloadOnEscape(this, keyCode);
        return;
    }
    const int code = keyCode;
    if (shift & platform::ui::AltMask) {
        if (code == kEnter && mnuEditProperties->isEnabled())
            mnuEditProperties_Click();
        return;
    }
    if (shift & (platform::ui::CtrlMask | platform::ui::ShiftMask)) {
        if (keyCode == kUp || keyCode == kLeft) {
            MoveItem(false);
            // The code is passed by reference; zero marks the key as used, so the tree does not
            // also move its selection.
            keyCode = 0;
        } else if (keyCode == kDown || keyCode == kRight) {
            MoveItem(true);
            keyCode = 0;
        }
        return;
    }
    if (code == kEnter)
        mnuEditOpenInTC_Click();
    else if (keyCode == kDelete)
        DeleteSelectedItem();
}

void frmMain::TreeView1_KeyUp(int& keyCode, int /*shift*/)
{
    if (keyCode == kContextMenuKey)
        (void)platform::ui::popupMenu(mnuEdit);
}

// ---- The toolbar ---------------------------------------------------------------------

void frmMain::Toolbar1_MouseUp(int button, int /*shift*/, double x, double /*y*/)
{
    if (button != 2)
        return;
    // Read at each release, so that a change in the file counts at once.
    const int ignore = WholeNumber(Profile->ReadValue(QStringLiteral("Velmot"),
                                                      QStringLiteral("ToolbarIgnoreRightClick"),
                                                      QStringLiteral("0"), SuiteSettingsFile, kRoom))
                           .value_or(0);
    const Button find = Toolbar1->button(QStringLiteral("g"));
    // One pixel at each edge does not count. At 15 twips a pixel, a button at 300 that is 345 wide
    // is hit between 315 and 630. Only x is tested.
    const bool onFind = find && x > find->leftTwips() + OnePixelX()
                        && x < find->leftTwips() + find->widthTwips() - OnePixelX();
    // A setting of 0, or one that is no whole number, makes a right click on Find repeat the
    // search. While Find Next is disabled that click does nothing and opens no menu.
    if (onFind && ignore == 0) {
        if (mnuSearchFindNext->isEnabled())
            mnuSearchFindNext_Click();
        return;
    }
    (void)platform::ui::popupMenu(mnuToolbar);
}

void frmMain::mnuToolbarCustomize_Click()
{
    SetMePos(-2);
    frmToolbarCustomize dialog(this);
    platform::ui::showModal(&dialog);
    SetMePos(-1);
    PlaceTree();
}

// ---- Search ---------------------------------------------------------------------------

void frmMain::mnuSearchFind_Click()
{
    frmSearchFor& frm = SearchWindow();
    // A main window kept on top would cover the search window, so that one is raised to the same
    // level before it is shown.
    if (mnuViewAlwaysOnTop->isChecked())
        platform::ui::setAlwaysOnTop(&frm, true);
    ShowSearchWindow();
    mblnSearchShown = true;
}

void frmMain::mnuSearchFindNext_Click()
{
    SearchWindow().FindNextString();
}

// Returns the index of the hit, which is also selected, or a number above LastItemIndex if there
// is none. Column 0 searches Menu, another value Cmd. Hits come in the order of the table, which
// need not be that of the tree.
int frmMain::FindString(const QString& strString, int lngStartItem, int lngColumnNo, int lngWholeWord)
{
    const int last = std::min(Bars.LastItemIndex, int(Bars.ItemTable.size()) - 1);
    // Whole words are found by putting a blank at both ends of the text and the field: " bar " is
    // in " my bar " but not in " toolbar ". Only blanks bound a word, so "bar," does not match.
    const QString wanted = lngWholeWord == 1 ? QLatin1Char(' ') + strString + QLatin1Char(' ') : strString;
    for (int index = std::max(lngStartItem, 0); index <= last; ++index) {
        const ButtonItem& record = Bars.ItemTable[size_t(index)];
        // A record without a key cannot be looked up in the tree, so it is passed over.
        if (record.Key.isEmpty())
            continue;
        QString field = lngColumnNo == 0 ? record.Menu : record.Cmd;
        if (lngWholeWord == 1)
            field = QLatin1Char(' ') + field + QLatin1Char(' ');
        if (!field.contains(wanted, Qt::CaseInsensitive))
            continue;
        // A record whose item went with a deleted sub-bar keeps its key.
        const Node node = TreeView1->node(record.Key);
        if (!node)
            continue;
        // The holding bar is handled first, so that a hit inside a sub-bar is selected with its
        // bar opened.
        if (const Node parent = node->parent())
            TreeView1_Expand(parent);
        TreeView1->setSelectedItem(node);
        TreeView1_NodeClick(node);
        node->ensureVisible();
        return index;
    }
    // Nothing found: never below the start, so a later start is not searched twice.
    return std::max(lngStartItem, Bars.LastItemIndex + 1);
}

// ---- Help -------------------------------------------------------------------------------

void frmMain::mnuHelpHelpTopics_Click()
{
    ShowHelpFile(this);
}

void frmMain::mnuHelpAbout_Click()
{
    SetMePos(-2);
    frmAbout about(this);
    platform::ui::showModal(&about);
    SetMePos(-1);
}

// ---- Language ----------------------------------------------------------------------

void frmMain::RetranslateMainWindow()
{
    // The two forms of the list use different strings: two entries take 2004 and 2005, three take
    // 3068 to 3070. Replacing the texts in place keeps the user's choice.
    if (cboWindowState->count() == 2) {
        cboWindowState->setItemText(0, GetResourceString(2004));
        cboWindowState->setItemText(1, GetResourceString(2005));
    } else if (cboWindowState->count() >= 3) {
        for (int i = 0; i < 3; ++i)
            cboWindowState->setItemText(i, GetResourceString(3068 + i));
    }
    RecentFiles->ChangeLanguage();
    Label2[2]->setText(GetResourceString(303));
    Label2[3]->setText(GetResourceString(308));
    // The chooser is translated here only if it has been created.
    if (m_ChooseCommand)
        m_ChooseCommand->SwitchLanguage();
    if (const Button save = Toolbar1->button(QStringLiteral("b")))
        if (save->menuCount() >= 1) {
            // Menu entries count from 1. A copy is changed and written back, so the entry's other
            // fields stay as they are.
            platform::ui::ButtonMenu entry = save->menuEntry(1);
            entry.text = GetResourceString(116);
            save->setMenuEntry(1, entry);
        }
    ReadParametersList();
    if (mtvRootNode)
        mtvRootNode->setText(GetResourceString(2001));
    // Qt shows the part after the tab as the shortcut. It is display text only; the key itself is
    // handled in TreeView1_KeyDown.
    mnuEditDelete->setText(GetResourceString(132) + QStringLiteral("\tDel"));
    mnuParamContextEdit->setText(GetResourceString(121) + QStringLiteral("..."));
}

} // namespace velmot
