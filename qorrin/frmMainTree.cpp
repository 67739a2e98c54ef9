// The tree as the user handles it directly: label editing, expanding (item
// icons at a menu's first expansion), keys, mouse buttons and double clicks,
// Expand and Collapse Tree; finding items; the mnemonic checks.

#include "qorrin/frmMain.h"

#include "common/NumberText.h"
#include "common/ProgramServices.h"
#include "common/cProfile.h"
#include "common/frmMnemonics.h"
#include "common/frmSearchFor.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "common/mShortCaption.h"
#include "common/mStoredPaths.h"
#include "platform/ui/controls.h"
#include "platform/ui/listview.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "qorrin/mExtendedCommands.h"
#include "qorrin/mItemIcons.h"
#include "qorrin/mMnemonics.h"
#include "qorrin/mProgramSettings.h"
#include "qorrin/shared/ItemFindStep.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <utility>

namespace qorrin {

using platform::ui::Node;

namespace {

// A null or removed node counts as having no tag, so callers can pass a selection or the result of
// a lookup without checking it first. Letter case is ignored: "T2" passes for "t2".
bool HasTag(const Node& node, const char* tag)
{
    return node && node->isValid() && node->tag().toString().compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}

// Key codes as the tree reports them.
constexpr int kEnter = 13, kUp = 38, kRight = 39, kDown = 40, kDelete = 46, kContextMenu = 93;

// Shows the wait cursor for the length of a scope. Qt keeps override cursors on a stack, so each
// one set needs its own restore; the destructor sees to that on every way out, early returns
// included. Copying is ruled out because a copy would restore a second time and take off a cursor
// set elsewhere.
class BusyPointer {
public:
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// What the shared find step needs of this window: the item table and the
// title of its "Cannot find" message.
class TreeFindLink : public ItemFindOwner {
public:
    explicit TreeFindLink(frmMain& frm) : m_frm(frm) {}
    int FindString(const QString& strString, int lngStartItem, int lngColumnNo, int lngWholeWord) override
    {
        return m_frm.FindString(strString, lngStartItem, lngColumnNo, lngWholeWord);
    }
    // Item indices start at 0, so -1 stands for an empty range while no document is there.
    int LastItemIndex() const override { return m_frm.Document() ? m_frm.Document()->MenuItemsCount : -1; }
    QWidget* FindFocusList() const override { return m_frm.TreeView1; }
    QAction* FindNextMenuItem() const override { return m_frm.mnuSearchFindNext; }
    QString FindMessageTitle() const override
    {
        // The title of the linked program goes first; the window's own title serves when there is
        // none.
        return LinkedProgram ? LinkedProgram->ProgramTitle() : m_frm.WindowTitle;
    }

private:
    frmMain& m_frm;
};

// The tree as the shared mnemonic windows see it.
class TreeMnemonics : public MnemonicServices {
public:
    explicit TreeMnemonics(frmMain& frm) : m_frm(frm) {}
    void DoMnemonicsCheck() override { m_frm.DoMnemonicsCheck(); }
    void RemoveHighLight() override { m_frm.RemoveHighLight(); }
    platform::ui::TreeView* TreeView1() const override { return m_frm.TreeView1; }
    // Handed out by reference, so whoever assigns to it moves the document's own selection. A
    // document must be there before this is called.
    Node& mtvSelectedNode() override { return m_frm.Document()->mtvSelectedNode; }
    // Must stay the same tag that ShowMnemonicRows puts on the group rows, or those rows are no
    // longer told apart from item rows.
    QString GroupRowTag() const override { return QStringLiteral("i4"); }
    // Every listed item stays marked in the tree, so the user sees all the
    // items of a clash while stepping through them.
    bool MarksListedItems() const override { return true; }

private:
    frmMain& m_frm;
};

} // namespace

// The order of the members counts: they are built in the order of declaration, and the find step
// takes a reference to the link above it, so the link has to stay in front.
struct frmMain::TreeParts {
    explicit TreeParts(frmMain& frm) : findLink(frm), find(findLink), mnemonics(frm) {}
    TreeFindLink findLink;
    ItemFindStep find;
    TreeMnemonics mnemonics;
    // The node whose editor started from its whole caption; it shows the
    // caption short again when the editor closes, however it closes.
    Node wholeCaptionEdit;
};

FindServices* frmMain::FindSteps()
{
    // The pointer leads into m_Tree, so it can be had only after BuildTreeEvents has run, and it
    // holds only as long as those parts live. The same goes for the mnemonic services below.
    return &m_Tree->find;
}

MnemonicServices* frmMain::MnemonicChecks()
{
    return &m_Tree->mnemonics;
}

// To be called once for a window: a second call would connect each handler again, so that one key
// press or double click acted twice, and would replace the parts that FindSteps and MnemonicChecks
// have handed out pointers to.
void frmMain::BuildTreeEvents()
{
    // Made before the connections, because the label handlers and the editor's closing reach into
    // it.
    m_Tree = std::make_shared<TreeParts>(*this);
    // Renaming starts from F2 or the menu only: a second click on the selected
    // item started it unasked, and the Del that followed emptied the label
    // instead of deleting the item.
    TreeView1->setLabelEdit(platform::ui::ItemView::Manual);
    connect(TreeView1, &platform::ui::TreeView::beforeLabelEdit, this, &frmMain::TreeView1_BeforeLabelEdit);
    connect(TreeView1, &platform::ui::TreeView::afterLabelEdit, this, &frmMain::TreeView1_AfterLabelEdit);
    // The delegate reports the closing of an accepted and of a cancelled edit alike. The exchange
    // empties the field as it reads it, so a later edit that did not start from a whole caption
    // finds nothing to put back. Setting the caption to what the record already holds changes no
    // data, only the shown label.
    connect(TreeView1->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        const Node node = std::exchange(m_Tree->wholeCaptionEdit, Node());
        if (m_Document && node && node->isValid())
            m_Document->SetCaption(node, m_Document->Caption(node));
    });
    connect(TreeView1, &platform::ui::TreeView::collapse, this, &frmMain::TreeView1_Collapse);
    connect(TreeView1, &platform::ui::TreeView::expand, this, &frmMain::TreeView1_Expand);
    connect(TreeView1, &platform::ui::TreeView::keyDown, this, &frmMain::TreeView1_KeyDown);
    connect(TreeView1, &platform::ui::TreeView::keyUp, this, &frmMain::TreeView1_KeyUp);
    connect(TreeView1, &platform::ui::TreeView::mouseDown, this, &frmMain::TreeView1_MouseDown);
    connect(TreeView1, &platform::ui::TreeView::mouseUp, this, &frmMain::TreeView1_MouseUp);
    connect(TreeView1, &platform::ui::TreeView::dblClick, this, &frmMain::TreeView1_DblClick);
    connect(mnuViewExpandAll, &QAction::triggered, this, &frmMain::mnuViewExpandAll_Click);
    connect(mnuViewCollapseAll, &QAction::triggered, this, &frmMain::mnuViewCollapseAll_Click);
    connect(mnuSearchFind, &QAction::triggered, this, &frmMain::mnuSearchFind_Click);
    connect(mnuSearchFindNext, &QAction::triggered, this, &frmMain::mnuSearchFindNext_Click);
    mnuFileCheckMnemonics->setProperty("qorrinLater", false);
    mnuFileCheckMnemonics->setEnabled(true);
    connect(mnuFileCheckMnemonics, &QAction::triggered, this, &frmMain::mnuFileCheckMnemonics_Click);
}

// ---- Label editing -----------------------------------------------------------------------

void frmMain::TreeView1_BeforeLabelEdit(bool& cancel)
{
    // The signal brings no node, so the edited item is taken to be the document's selected one;
    // TreeView1_AfterLabelEdit relies on the same.
    const Node node = m_Document ? m_Document->mtvSelectedNode : Node();
    // Items tagged t4 and t1 can't be renamed in any mode, those tagged t3 only outside mode 3.
    if (HasTag(node, "t4") || HasTag(node, "t1") || (Mode == 3 && HasTag(node, "t3"))) {
        cancel = true;
        platform::ui::beep();
        return;
    }
    if (m_Document && GiveWholeCaptionToEditor(node, m_Document->Caption(node), WindowTitle, cancel))
        m_Tree->wholeCaptionEdit = node;
}

// newText works both ways: it comes in as the typed text and goes out as the label to show. The
// record gets the whole caption through SetCaption, while the label handed back is the node's text
// as it stands after that.
void frmMain::TreeView1_AfterLabelEdit(bool& cancel, QString& newText)
{
    if (cancel || !m_Document)
        return;
    const Node node = m_Document->mtvSelectedNode;
    if (!node || !node->isValid())
        return;
    // 1.
    if (newText.trimmed().isEmpty()) {
        // A blank entry, such as three spaces, brings the old label back; the record stays as it
        // is and the document is not marked as changed.
        newText = node->text();
        return;
    }
    // An edit that leaves the caption as it was renames nothing.
    const QString before = m_Document->Caption(node);
    // Compared before mode 3 reshapes the typed text. The later test looks at the final name as
    // well, so a name left as it was by the user but altered to make it valid or unique still
    // marks the document as changed.
    const bool renamed = newText != before;
    if (Mode == 3) {
        // 2.
        newText = MakeUniqueCommandName(MakeExtendedCommandName(newText), node->key(), m_Document->NamedItems(), Mode);
        // Only a blank tooltip is filled, so one the user wrote stays. The first three characters
        // are dropped and underscores become blanks: "em_copy_files" gives "copy files".
        if (txtToolTip->text().trimmed().isEmpty())
            txtToolTip->setText(newText.mid(3).replace(QLatin1Char('_'), QLatin1Char(' ')));
        m_Document->SetCaption(node, newText);
    } else {
        // 3.
        m_Document->SetCaption(node, newText);
        // Comes after SetCaption because the check reads captions from the document, not from the
        // tree; called earlier it would judge the old caption.
        CheckNewCaptionMnemonic(node);
    }
    // 4.
    if (renamed || newText != before)
        SetDocumentChanged(true, mtvCurrentMenu ? mtvCurrentMenu->key() : QString());
    // The tree shows the caption short; the record holds it whole.
    newText = node->text();
}

// ---- Expanding ---------------------------------------------------------------------------

void frmMain::TreeView1_Collapse(const Node& node)
{
    // An item tagged t4 never stays closed: it is opened again at once. Collapse Tree leaves these
    // items out for the same reason.
    if (HasTag(node, "t4"))
        node->setExpanded(true);
}

// Gives one item its picture anew; items without the tag t2 are left alone. LoadItemIcons uses it
// for each item of a menu.
void frmMain::RefreshItemIcon(const Node& node)
{
    if (!m_Document || !node || !node->isValid() || !HasTag(node, "t2"))
        return;
    const int record = m_Document->FindItemIndex(node->key());
    if (record < 0 || record > m_Document->MenuItemsCount)
        return;
    const MenuItemRecord& item = m_Document->MenuItems[size_t(record)];
    // In mode 3 a picture named in the record wins, with the command passed along. In other modes,
    // or when the record names none, the picture is derived from the command without its switches.
    if (Mode == 3 && !IsDataNotFound(item.Button) && !item.Button.isEmpty())
        ItemIcons->SetItemIconFromReference(node, ExpandPath(item.Button), ExpandPath(item.Cmd));
    else
        Resolver.SetItemIconFromCommand(node, GetCommandBeforeSwitches(item.Cmd), ItemIcons);
}

// Pictures are found when a menu opens, not for the whole tree at the start, and once for each
// menu: IconsLoaded in the menu's record remembers it. An item whose command changes later
// therefore needs RefreshItemIcon; opening the menu again does not renew its picture.
void frmMain::TreeView1_Expand(const Node& node)
{
    // 1. and 2.
    if (!m_Document || !node || !node->isValid() || node->children() == 0)
        return;
    MenuDocument& document = *m_Document;
    const int index = document.FindItemIndex(node->key());
    if (index < 0 || index >= int(document.MenuItems.size()) || document.MenuItems[size_t(index)].IconsLoaded)
        return;
    // Set before the loading starts, so a further expand signal for this menu in the meantime
    // returns at once.
    document.MenuItems[size_t(index)].IconsLoaded = true;
    // 3.
    LoadItemIcons(node);
    // 4.
    const QColor fore = platform::ui::colorFromValue(Settings.CurrentMenuForecolor);
    const QColor back = platform::ui::colorFromValue(Settings.CurrentMenuBackcolor);
    // Done last, so that the selected item and the current menu end up in their own colours, even
    // where LoadItemIcons has just put an earlier background back.
    for (const Node& shown : {document.mtvSelectedNode, mtvCurrentMenu})
        if (shown && shown->isValid()) {
            shown->setForeColor(fore);
            shown->setBackColor(back);
        }
}

// Handles the direct children only; a menu inside this one gets its pictures when it is opened
// itself.
void frmMain::LoadItemIcons(const Node& node)
{
    if (!m_Document || !node || !node->isValid())
        return;
    const MenuDocument& document = *m_Document;
    const BusyPointer busy;
    const cCommandResolver::Run run(Resolver);
    for (const Node& child : node->childNodes()) {
        if (!HasTag(child, "t2"))
            continue;
        const int record = document.FindItemIndex(child->key());
        if (record < 0 || record >= int(document.MenuItems.size()))
            continue;
        // The picture is new, a mark on the item stays: a find or a
        // mnemonic check may open the menu to show an item it marked.
        const QColor mark = child->backColor();
        RefreshItemIcon(child);
        if (mark.isValid())
            child->setBackColor(mark);
    }
}

void frmMain::mnuViewExpandAll_Click()
{
    // Changed out of sight, so the tree is drawn once, not item by item;
    // the search folders are read once for all the menus.
    const cCommandResolver::Run run(Resolver);
    TreeView1->beginUpdate();
    for (const Node& node : TreeView1->nodes())
        if (node->children() > 0)
            node->setExpanded(true);
    TreeView1->endUpdate();
    // The rows have moved with the expansion, so the selected item is brought back into view.
    if (m_Document && m_Document->mtvSelectedNode && m_Document->mtvSelectedNode->isValid())
        m_Document->mtvSelectedNode->ensureVisible();
    TreeView1->setFocus();
}

void frmMain::mnuViewCollapseAll_Click()
{
    TreeView1->beginUpdate();
    // The root is closed here with the rest and opened again below, which leaves its direct
    // children in view.
    for (const Node& node : TreeView1->nodes())
        if (node->children() > 0 && !HasTag(node, "t4"))
            node->setExpanded(false);
    const Node root = m_Document ? m_Document->mtvRootNode : Node();
    if (root && root->isValid())
        root->setExpanded(true);
    TreeView1->endUpdate();
    TreeView1->setFocus();
    if (root && root->isValid())
        if (const Node first = root->child()) {
            TreeView1->setSelectedItem(first);
            NodeClick(first);
        }
}

// ---- Keys and mouse ----------------------------------------------------------------------

void frmMain::TreeView1_KeyDown(int& keyCode, int shift)
{
    UnloadOnEscape(this, keyCode);
    const bool alt = shift & platform::ui::AltMask;
    const bool ctrl = shift & platform::ui::CtrlMask;
    // Alt is tested first, so with Alt and Ctrl held together only the Alt branch counts. Shift is
    // not looked at: Shift+Enter does what Enter does.
    if (alt) {
        if (keyCode == kEnter && mnuEditProperties->isEnabled())
            mnuEditProperties_Click();
    } else if (ctrl) {
        // The move commands are the Edit menu's; their entries carry them out.
        QAction* entry = keyCode == kUp ? mnuEditMoveUp : keyCode == kDown ? mnuEditMoveDown
                                        : keyCode == kRight ? mnuEditMoveTo : nullptr;
        if (entry) {
            if (entry->isEnabled())
                entry->trigger();
            // Cleared for a disabled entry too, so Ctrl+Up counts as handled even when the item
            // can't move.
            keyCode = 0;
        }
    } else if (keyCode == kEnter) {
        mnuEditOpenInTC_Click();
    } else if (keyCode == kDelete) {
        if (mnuEditDelete->isEnabled())
            mnuEditDelete->trigger();
    }
}

void frmMain::TreeView1_KeyUp(int& keyCode, int shift)
{
    (void)shift;
    if (keyCode == kContextMenu && platform::ui::tag(TreeView1).toString() == QLatin1String("True"))
        platform::ui::popupMenu(mnuEdit);
}

void frmMain::TreeView1_MouseDown(int button, int shift, double x, double y)
{
    (void)button;
    (void)shift;
    // May be empty when the press hits no item; the selection then stays as it is.
    mtvDragNode = TreeView1->hitTest(x, y);
    if (OneClickToRenameItem != 0 && mtvDragNode)
        TreeView1->setSelectedItem(mtvDragNode);
}

void frmMain::TreeView1_MouseUp(int button, int shift, double x, double y)
{
    (void)shift;
    (void)x;
    (void)y;
    // The drag state is dropped for any button and before the menu pops up, so no highlight or
    // dragged item outlasts the release.
    TreeView1->setDropHighlight(Node());
    mtvDragNode = Node();
    mtvDropNode = Node();
    if (button == 2 && platform::ui::tag(TreeView1).toString() == QLatin1String("True"))
        platform::ui::popupMenu(mnuEdit);
}

void frmMain::TreeView1_DblClick()
{
    // Read at every double click: the options dialog may have changed it.
    const QString value = ProgramProfile().ReadValue(SettingsSection, QStringLiteral("DoubleClickON"), QStringLiteral("1"),
                                                     SuiteSettingsFile, 4096);
    // Only "0", with or without blanks around it, turns the double click off; any other value, an
    // empty one included, leaves it on.
    if (value.trimmed() != QLatin1String("0"))
        mnuEditOpenInTC_Click();
}

// ---- Find ----------------------------------------------------------------------------------

int frmMain::FindString(const QString& strString, int lngStartItem, int lngColumnNo, int lngWholeWord)
{
    if (!m_Document)
        return 0;
    MenuDocument& document = *m_Document;
    // MenuItemsCount serves as the index of the last item, but the table may be shorter. With a
    // count of 10 and 8 records the search ends at index 7.
    const int last = std::min(document.MenuItemsCount, int(document.MenuItems.size()) - 1);
    // Whole words are found by putting blanks around both the wanted and the searched text. " copy
    // " is in " copy files " but not in " copying files ", and the added blanks let a word at
    // either end match too. Only blanks bound a word.
    const QString wanted = lngWholeWord == 1 ? QLatin1Char(' ') + strString + QLatin1Char(' ') : strString;
    for (int index = std::max(lngStartItem, 0); index <= last; ++index) {
        const MenuItemRecord& record = document.MenuItems[size_t(index)];
        // A record without a key has no item in the tree to show, so it can't be a hit.
        if (record.NodeKey.isEmpty())
            continue;
        QString text = lngColumnNo == 0 ? record.Caption : record.Cmd;
        if (lngWholeWord == 1)
            text = QLatin1Char(' ') + text + QLatin1Char(' ');
        if (!text.contains(wanted, Qt::CaseInsensitive))
            continue;
        const Node node = TreeView1->node(record.NodeKey);
        if (!node)
            continue;
        TreeView1->setSelectedItem(node);
        NodeClick(node);
        node->ensureVisible();
        return index;
    }
    // One past the index that LastItemIndex reports, so it can't be mistaken for a hit.
    return document.MenuItemsCount + 1;
}

void frmMain::mnuSearchFind_Click()
{
    frmSearchFor& frm = SearchWindow();
    if (mnuViewAlwaysOnTop->isChecked())
        platform::ui::setAlwaysOnTop(&frm, true);
    // Opening the window starts the search over from the first item; Find Next goes on in the same
    // window.
    frm.mlngSearchStartPosition = 0;
    frm.PreSelectText();
    frm.show();
    frm.raise();
    mblnFindWindowOpened = true;
}

void frmMain::mnuSearchFindNext_Click()
{
    SearchWindow().FindNextString();
}

// ---- Mnemonic check -------------------------------------------------------------------------

void frmMain::mnuFileCheckMnemonics_Click()
{
    SetMePos(false);
    ShowMnemonicsOption();
    // The main window goes back on top while the View menu still shows the mark.
    SetMePos(true);
}

void frmMain::DoMnemonicsCheck()
{
    // Reached from the option window through TreeMnemonics. The window is only hidden, so its
    // choice can still be read afterwards.
    frmMnemonicsOption& option = MnemonicsOptionWindow();
    option.hide();
    if (option.optDuplicate->isChecked())
        CheckDuplicateMnemonics();
    else
        CheckMissingMnemonics();
}

namespace {

// The function returned keeps a reference to the document, not a copy, so it must not outlive it.
// The callers here use it up within one call.
CaptionOf CaptionsOf(const MenuDocument& document)
{
    return [&document](const Node& node) { return document.Caption(node); };
}

// Rows are added to whatever the list holds, so the caller has to run RemoveHighLight first.
// Without rows the result window is unloaded and a message shown in its place.
void ShowMnemonicRows(const std::vector<MnemonicRow>& rows, bool blnDuplicates, int lngNoneTextId, const QString& title)
{
    if (rows.empty()) {
        UnloadDuplicateMnemonics();
        platform::ui::msgBox(GetResourceString(lngNoneTextId), platform::ui::Buttons::OK,
                             platform::ui::MessageIcon::Information, 1, title);
        return;
    }
    frmDuplicateMnemonics& frm = DuplicateMnemonicsWindow();
    for (const MnemonicRow& row : rows) {
        const platform::ui::Item item = frm.ListView1->add(0, row.Key, ShortCaption(row.Text));
        if (item && row.GroupRow)
            item->setTag(QStringLiteral("i4"));
    }
    frm.ShowResult(blnDuplicates);
    frm.show();
}

} // namespace

void frmMain::CheckDuplicateMnemonics()
{
    RemoveHighLight();
    ShowMnemonicRows(CollectDuplicateMnemonics(*TreeView1, m_Document->Settings.SeparatorCaption, CaptionsOf(*m_Document)),
                     true, 3322, WindowTitle);
}

void frmMain::CheckMissingMnemonics()
{
    RemoveHighLight();
    ShowMnemonicRows(CollectMissingMnemonics(*TreeView1, CaptionsOf(*m_Document)), false, 3327, WindowTitle);
}

void frmMain::RemoveHighLight()
{
    // Emptying the list here is what lets the next check start with no rows of the one before.
    if (DuplicateMnemonicsLoaded()) {
        DuplicateMnemonicsWindow().hide();
        DuplicateMnemonicsWindow().ListView1->clear();
    }
    const QColor fore = m_Document->Settings.ForegroundColor;
    const QColor back = m_Document->Settings.BackgroundColor;
    // Takes in the selected item and the current menu as well: if they are tagged t2 or t3, they
    // lose their special colours too.
    for (const Node& node : TreeView1->nodes())
        if (HasTag(node, "t2") || HasTag(node, "t3")) {
            node->setForeColor(fore);
            node->setBackColor(back);
        }
}

void frmMain::CheckNewCaptionMnemonic(const Node& item)
{
    const QString message = NewCaptionMnemonicWarning(item, CaptionsOf(*m_Document));
    if (message.isEmpty())
        return;
    platform::ui::msgBox(message, platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1, WindowTitle);
    // The new caption is already stored by now. The editor opens again to offer another try, and
    // cancelling it keeps the caption the warning was about.
    TreeView1->startLabelEdit();
}

} // namespace qorrin
