// The Edit menu's commands that build the tree: adding menus, submenus,
// separators and commands (also from files, folders and picked internal
// commands), Add Me, deleting, renaming, moving up, down and into another
// menu. Every change marks the document changed, in extended-commands mode
// the file that holds the changed menu.
#include "qorrin/frmMain.h"

#include "common/cCommonDialog.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "drusk/shared/frmMoveTo.h"
#include "platform/core/environment.h"
#include "platform/core/paths.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "qorrin/mItemIcons.h"
#include "qorrin/mProgramSettings.h"
#include "qorrin/shared/BrowseForFolder.h"
#include "qorrin/shared/mHostPaths.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qorrin {

using platform::ui::Node;
using platform::ui::Relation;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A null node, or one already taken out of the tree, counts as not having the tag, so callers can
// test a parent or a selection without checking it first. The comparison ignores case.
bool TagIs(const Node& node, const char* tag)
{
    return node && node->isValid() && node->tag().toString().compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}

// Tags tell the node kinds apart: this unit gives t1 to separators, t2 to commands and t3 to
// menus, and t4 marks the root. Both t3 and t4 can hold items, so both pass here.
bool IsMenu(const Node& node)
{
    return TagIs(node, "t3") || TagIs(node, "t4");
}

// Turns the relation numbers kept in the form into the tree's own type. 3 places an item before
// its anchor and 4 inside it. 2 has no case of its own and takes the default, as would an
// unexpected number, so such an item lands after the anchor.
Relation ToRelation(int relation)
{
    switch (relation) {
    case 3: return Relation::Previous;
    case 4: return Relation::Child;
    default: return Relation::Next;
    }
}

// The next item of the node's menu, else the one before, else the menu.
Node Neighbour(const Node& node)
{
    if (Node next = node->next())
        return next;
    if (Node previous = node->previous())
        return previous;
    // Reached when the node is alone in its menu. For the root the result is a null node, which
    // ClickNode ignores. The node must still be in the tree when this is asked, because its links
    // are what is read.
    return node->parent();
}

// Keeps the tree from being drawn while it is rebuilt.
class TreeRebuild {
public:
    // Drawing is switched back on by the destructor, so an early return inside the block cannot
    // leave the tree frozen. The state before is not remembered: an inner TreeRebuild on the same
    // tree would turn drawing on while the outer one still runs, so don't nest them.
    explicit TreeRebuild(platform::ui::TreeView* tree) : m_tree(tree) { m_tree->setUpdatesEnabled(false); }
    ~TreeRebuild() { m_tree->setUpdatesEnabled(true); }
    TreeRebuild(const TreeRebuild&) = delete;
    TreeRebuild& operator=(const TreeRebuild&) = delete;

private:
    platform::ui::TreeView* m_tree;
};

} // namespace

// Joins the menu actions, the tree's drop routines and the second toolbar to their handlers. Each
// call adds connections to those already there, so a second call would make one click run a
// command twice.
void frmMain::ConnectEditCommands()
{
    const struct {
        QAction* item;
        void (frmMain::*run)();
    } commands[] = {
        {mnuEditAddMenu, &frmMain::mnuEditAddMenu_Click},
        {mnuEditAddSubMenu, &frmMain::mnuEditAddSubMenu_Click},
        {mnuEditAddseparator, &frmMain::mnuEditAddseparator_Click},
        {mnuEditAddMe, &frmMain::mnuEditAddMe_Click},
        {mnuEditMoveTo, &frmMain::mnuEditMoveTo_Click},
        {mnuEditDelete, &frmMain::mnuEditDelete_Click},
        {mnuEditRename, &frmMain::mnuEditRename_Click},
        {mnuEditCut, &frmMain::mnuEditCut_Click},
        {mnuEditCopy, &frmMain::mnuEditCopy_Click},
        {mnuEditPaste, &frmMain::mnuEditPaste_Click},
        {mnuEditSortAllMenu, &frmMain::mnuEditSortAllMenu_Click},
        {mnuEditSortSelectedMenu, &frmMain::mnuEditSortSelectedMenu_Click},
    };
    for (const auto& command : commands) {
        connect(command.item, &QAction::triggered, this, command.run);
        command.item->setProperty("qorrinLater", false);
        command.item->setEnabled(m_EditingEnabled);
    }
    // Lambdas serve here because these routines take an argument. Position 0 means the item does
    // not come from a drop, so it cannot match the test for the first dropped path in
    // AddCommandItem.
    connect(mnuEditAddCommand, &QAction::triggered, this, [this] { (void)AddCommandItem(0); }); // a refusal was told
    connect(mnuEditMoveUp, &QAction::triggered, this, [this] { MoveItem(false); });
    connect(mnuEditMoveDown, &QAction::triggered, this, [this] { MoveItem(true); });
    for (QAction* item : {mnuEditAddCommand, mnuEditMoveUp, mnuEditMoveDown}) {
        item->setProperty("qorrinLater", false);
        item->setEnabled(m_EditingEnabled);
    }
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmMain::mnuEdit_Click);
    // The states are the open menu's; the keys reach the commands, which test
    // their conditions themselves.
    connect(mnuEdit, &QMenu::aboutToHide, this, [this] {
        for (QAction* item : {mnuEditCut, mnuEditCopy, mnuEditPaste})
            item->setEnabled(m_EditingEnabled);
    });
    // The drops of the tree move items and add files and folders through these.
    EditRoutines.RecreateNodeAt = [this](const Node& target, const Node& dragged, platform::ui::Relation relation) {
        // The relation travels as a number and is turned back by ToRelation inside RecreateNodeAt.
        // That works as long as the values of Relation for Previous and Child are 3 and 4; a
        // change to the enumeration must be followed there.
        return RecreateNodeAt(target, dragged, int(relation));
    };
    EditRoutines.AddFolderItem = [this](const QString& path, bool addNew, int position) {
        AddFolderItem(path, addNew, position);
    };
    EditRoutines.AddFileItem = [this](const QString& path, bool addNew, bool asFolderLink, int position) {
        AddFileItem(path, addNew, asFolderLink, position);
    };
    // Button 1 picks a file and button 2 a folder for the selected item; other buttons of this
    // toolbar pass through without effect.
    connect(Toolbar2, &platform::ui::Toolbar::buttonClick, this, [this](const platform::ui::Button& button) {
        if (button->index() == 1)
            BrowseForCommandFile();
        else if (button->index() == 2)
            BrowseForCommandFolder();
    });
}

// Maps a toolbar button's key to its menu action and triggers it. The result says whether the key
// belongs to an edit command, not whether the command changed something: a refused deletion still
// gives true. The keys f1, f2 and f3 lead to the same action.
bool frmMain::EditButtonClick(const QString& key)
{
    static const std::pair<const char*, QAction* frmMain::*> buttons[] = {
        {"c", &frmMain::mnuEditAddMenu},     {"d", &frmMain::mnuEditAddSubMenu}, {"e", &frmMain::mnuEditAddseparator},
        {"f1", &frmMain::mnuEditAddCommand}, {"f2", &frmMain::mnuEditAddCommand}, {"f3", &frmMain::mnuEditAddCommand},
        {"g", &frmMain::mnuEditDelete},      {"h", &frmMain::mnuEditRename},     {"k", &frmMain::mnuEditMoveUp},
        {"l", &frmMain::mnuEditMoveDown},    {"m", &frmMain::mnuEditMoveTo},
    };
    for (const auto& [name, item] : buttons)
        if (key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
            // One road with the menu and its keys.
            (this->*item)->trigger();
            return true;
        }
    return false;
}

// ---- The selection as the item click leaves it ---------------------------------------

Node frmMain::CurrentMenu() const
{
    // The menu set by the last click or move goes first. A menu that has since been removed from
    // the tree fails isValid, and the answer is then worked out from the selection.
    if (mtvCurrentMenu && mtvCurrentMenu->isValid())
        return mtvCurrentMenu;
    Node selected = m_Document ? m_Document->mtvSelectedNode : Node();
    // Without a usable selection the root stands in, and without a document the result is a null
    // node, which CurrentMenuKey turns into an empty key.
    if (!selected || !selected->isValid())
        return m_Document ? m_Document->mtvRootNode : Node();
    // In extended-commands mode the root stands for the first file.
    if (Mode == 3 && TagIs(selected, "t4"))
        if (const Node usercmd = TreeView1->node(QStringLiteral("Usercmd.ini")))
            return usercmd;
    // A selected menu is its own current menu, while a command or separator gives the menu that
    // holds it.
    return IsMenu(selected) ? selected : selected->parent();
}

int frmMain::NewItemRelation() const
{
    return mlngNewItemRelation;
}

// Without a valid selection this gives MenuItemsCount + 1, one past the last record. Callers take
// an index above MenuItemsCount as "no record" and must test it before they use it on MenuItems.
int frmMain::SelectedItemIndex() const
{
    const Node selected = m_Document ? m_Document->mtvSelectedNode : Node();
    return selected && selected->isValid() ? m_Document->FindItemIndex(selected->key()) : m_Document->MenuItemsCount + 1;
}

// Selects a node from code with the same effects as a user's click. The adding and deleting
// commands end here so that the selection, the current menu and the edit fields agree with the
// tree. A null or removed node leaves the selection as it was.
void frmMain::ClickNode(const Node& node)
{
    if (!node || !node->isValid())
        return;
    m_Document->mtvSelectedNode = node;
    NodeClick(node);
    // The selection is read back from the document instead of using the argument, so the tree
    // shows whatever NodeClick left selected.
    TreeView1->setSelectedItem(m_Document->mtvSelectedNode);
    m_Document->mtvSelectedNode->ensureVisible();
}

// Synchronises the resolver on each call before handing it out. Ask for it again for a later
// lookup instead of keeping the reference, since a kept one skips that step.
const cCommandResolver& frmMain::EditResolver()
{
    SyncResolver();
    return Resolver;
}

namespace {

QString CurrentMenuKey(const Node& menu)
{
    return menu ? menu->key() : QString();
}

} // namespace

// ---- Adding ------------------------------------------------------------------------------

void frmMain::mnuEditAddMenu_Click()
{
    MenuDocument& doc = *m_Document;
    if (doc.CheckItemLimit(2))
        return;
    // The mark is set before the new node is added and clicked, while CurrentMenu still answers
    // for the old selection.
    SetDocumentChanged(true, CurrentMenuKey(CurrentMenu()));
    // The counter is raised before use and is not lowered when an item goes, so a deleted item's
    // key is not handed out again by these commands. Records find their nodes through this key.
    const QString key = QStringLiteral("k") + QString::number(++doc.mlngNodeKeyCounter);
    int n = 1;
    // Counts the menus directly under the root, not the nested ones. With two of them present n
    // ends at 3 and the new caption is "Menu 3".
    for (Node child = doc.mtvRootNode->child(); child; child = child->next())
        if (TagIs(child, "t3"))
            ++n;
    const QString caption = QStringLiteral("Menu ") + QString::number(n);
    const Node menu = TreeView1->add(doc.mtvRootNode, Relation::Child, key, caption, QStringLiteral("i2"), QStringLiteral("i3"));
    if (!menu)
        return;
    menu->setTag(QStringLiteral("t3"));
    menu->setForeColor(doc.Settings.ForegroundColor);
    menu->setBackColor(doc.Settings.BackgroundColor);
    // The record keeps the caption with a hyphen in front, as "-Menu 3", while the tree shows
    // "Menu 3". A separator's record is the hyphen alone. The record is made before SetCaption and
    // ClickNode, which work on an item that is expected to have one.
    doc.NewItemRecord(key, QLatin1Char('-') + caption);
    doc.SetCaption(menu, caption);
    ClickNode(menu);
    TreeView1->setFocus();
    // Label editing starts last, because the node has to be selected and the tree focused for the
    // user to type the name straight away.
    TreeView1->startLabelEdit();
}

void frmMain::mnuEditAddSubMenu_Click()
{
    MenuDocument& doc = *m_Document;
    if (doc.CheckItemLimit(2))
        return;
    SetDocumentChanged(true, CurrentMenuKey(CurrentMenu()));
    const QString key = QStringLiteral("k") + QString::number(++doc.mlngNodeKeyCounter);
    // Only nested submenus count: the top level has its own numbers.
    int n = 1;
    // Goes through the whole tree, whatever the depth, and counts a menu when its parent is a menu
    // too. One nested submenu anywhere makes the next one "Submenu 2".
    for (const Node& node : TreeView1->nodes())
        if (TagIs(node, "t3") && TagIs(node->parent(), "t3"))
            ++n;
    const QString caption = QStringLiteral("Submenu ") + QString::number(n);
    // Unlike a new top-level menu, this one is placed relative to the selected node, with the
    // relation held in mlngNewItemRelation.
    const Node menu = TreeView1->add(doc.mtvSelectedNode, ToRelation(NewItemRelation()), key, caption,
                                     QStringLiteral("i2"), QStringLiteral("i3"));
    if (!menu)
        return;
    menu->setTag(QStringLiteral("t3"));
    menu->setForeColor(doc.Settings.ForegroundColor);
    menu->setBackColor(doc.Settings.BackgroundColor);
    doc.NewItemRecord(key, QLatin1Char('-') + caption);
    doc.SetCaption(menu, caption);
    ClickNode(menu);
    TreeView1->setFocus();
    TreeView1->startLabelEdit();
}

void frmMain::mnuEditAddseparator_Click()
{
    MenuDocument& doc = *m_Document;
    if (doc.CheckItemLimit(1))
        return;
    SetDocumentChanged(true, CurrentMenuKey(CurrentMenu()));
    const QString key = QStringLiteral("k") + QString::number(++doc.mlngNodeKeyCounter);
    const Node separator = TreeView1->add(doc.mtvSelectedNode, ToRelation(NewItemRelation()), key,
                                          doc.Settings.SeparatorCaption, QStringLiteral("i4"));
    if (!separator)
        return;
    separator->setTag(QStringLiteral("t1"));
    separator->setForeColor(doc.Settings.SeparatorLineForecolor);
    separator->setBackColor(doc.Settings.BackgroundColor);
    // The record holds a bare hyphen, whereas the tree shows the separator caption from the
    // settings. The two texts differ on purpose and neither can be derived from the other.
    doc.NewItemRecord(key, QStringLiteral("-"));
    doc.SetCaption(separator, doc.Settings.SeparatorCaption);
    ClickNode(separator);
    TreeView1->setFocus();
}

// Adds an empty command and leaves it selected, so that the caller can fill in its record through
// SelectedItemIndex. False means that nothing was added and the selection is unchanged; callers
// must stop then, or they would overwrite the item selected before.
bool frmMain::AddCommandItem(int position)
{
    MenuDocument& doc = *m_Document;
    // 1.
    if (doc.CheckItemLimit(1))
        return false;
    // 2. A drop places the first path relative to the target, the others after it.
    int relation = NewItemRelation();
    // Take three files dropped on a menu: position 1 gives relation 4, inside the menu, and
    // positions 2 and 3 give relation 2, after the selected item, which by then is the one just
    // added. That keeps the files in their dropped order.
    if (mtvDropNode && mtvDropNode->isValid())
        relation = IsMenu(mtvDropNode) && position == 1 ? 4 : 2;
    // 3.
    SetDocumentChanged(true, CurrentMenuKey(CurrentMenu()));
    const QString key = QStringLiteral("k") + QString::number(++doc.mlngNodeKeyCounter);
    // 4.
    QString caption;
    // Extended commands are known by their names, so the numbered caption is first turned into a
    // command name and then made unique among the existing ones. The other two modes allow equal
    // captions. No key is passed, since the item has no node yet.
    if (Mode == 3) {
        caption = MakeExtendedCommandName(InsertNumber(GetResourceString(3173), doc.mlngMenuLineCount));
        caption = MakeUniqueCommandName(caption, QString(), doc.NamedItems(), Mode);
    } else {
        caption = InsertNumber(GetResourceString(Mode == 2 ? 3172 : 3171), doc.mlngMenuLineCount);
    }
    Node anchor = doc.mtvSelectedNode;
    if (!anchor || !anchor->isValid() || (Mode == 3 && TagIs(anchor, "t4"))) {
        // Commands live in the files, never under the root.
        anchor = Mode == 3 ? CurrentMenu() : doc.mtvRootNode;
        // With no selection, or with the root selected in extended-commands mode, the relation
        // worked out above no longer fits, so the item goes inside the replaced anchor. "After the
        // root" would not be a place in a menu.
        relation = 4;
    }
    const Node item = TreeView1->add(anchor, ToRelation(relation), key, caption, QStringLiteral("i8"));
    if (!item) {
        // The line count is taken back when the tree refuses the node, so that the number used for
        // the next caption does not skip one.
        --doc.mlngMenuLineCount;
        return false;
    }
    item->setTag(QStringLiteral("t2"));
    // A new command points to nothing yet and is drawn in the colour of a broken link. AddFileItem
    // and AddFolderItem change it to the normal colour once they have stored a target.
    item->setForeColor(platform::ui::colorFromValue(Settings.BrokenLinkForeColor));
    // 5.
    doc.NewItemRecord(key, caption);
    doc.SetCaption(item, caption);
    // The record just made is the last one, so MenuItemsCount is its index.
    if (Mode == 3)
        doc.MenuItems[doc.MenuItemsCount].Menu = QStringLiteral("Usercmd ") + QString::number(doc.mlngMenuLineCount);
    // 6.
    ClickNode(item);
    TreeView1->setFocus();
    return true;
}

QString frmMain::RunningProgramFile() const
{
    // ProgramFile wins when it is set. Otherwise the name after the last slash of the
    // application's path is put behind the program folder: "/opt/menus/editor" contributes
    // "editor". The folder has to end with its separator, as none is added here.
    if (!ProgramFile.isEmpty())
        return ProgramFile;
    return platform::programFolder() + QCoreApplication::applicationFilePath().section(QLatin1Char('/'), -1);
}

// Adds a command that starts this program itself, with a switch that depends on the mode. It first
// settles where the item goes, then lets AddCommandItem create it, and at last fills in the record
// and clicks the item again so that the fields show the finished values.
void frmMain::mnuEditAddMe_Click()
{
    MenuDocument& doc = *m_Document;
    // 1.
    doc.ResetTreeHighlight();
    // 2.
    mlngNewItemRelation = 4;
    // In extended-commands mode the item goes into the file that is being worked on: a selected
    // command is swapped for its menu, a selected file stays, and anything else falls back to
    // CurrentMenu.
    if (Mode == 3) {
        if (TagIs(doc.mtvSelectedNode, "t2"))
            doc.mtvSelectedNode = doc.mtvSelectedNode->parent();
        else if (!TagIs(doc.mtvSelectedNode, "t3"))
            doc.mtvSelectedNode = CurrentMenu();
    } else {
        doc.mtvSelectedNode = doc.mtvRootNode;
        // In the other modes the command goes to the top level, set apart by a separator. None is
        // added when the menu is empty or already ends with one. An added separator becomes the
        // selection and thereby the anchor for the command.
        const Node last = doc.mtvRootNode->child() ? doc.mtvRootNode->child()->lastSibling() : Node();
        if (last && !TagIs(last, "t1")) {
            // The separator command returns nothing, so an unchanged line count is the sign that
            // it was refused. Going on would ask for the command as well and repeat the refusal.
            const int separators = doc.mlngMenuLineCount;
            mnuEditAddseparator_Click();
            if (doc.mlngMenuLineCount == separators)
                return; // the limit refused it and said so
        }
    }
    // 3.
    if (!AddCommandItem(0))
        return;
    // 4. Our programs carry no extension; their pictures are in a library beside them.
    const QString programFile = RunningProgramFile();
    const QString F = RemoveExtension(programFile);
    // The record is looked up after AddCommandItem has succeeded and selected the new item; an
    // index taken earlier would belong to the previous selection.
    MenuItemRecord& record = doc.MenuItems[SelectedItemIndex()];
    const Node item = doc.mtvSelectedNode;
    if (Mode == 1) {
        doc.SetCaption(item, GetResourceString(3176));
        record.Cmd = programFile + QStringLiteral(" /s");
    } else if (Mode == 2) {
        doc.SetCaption(item, GetResourceString(3177));
        record.Cmd = programFile + QStringLiteral(" /d");
    } else {
        doc.SetCaption(item, MakeUniqueCommandName(MakeExtendedCommandName(GetResourceString(3178)), item->key(),
                                                   doc.NamedItems(), Mode));
        record.Cmd = programFile + QStringLiteral(" /e");
        record.Path = GetFolderFromPath(programFile);
        record.Menu = ModeTitle(3);
        // The switch and the picture are built from different forms of the path: Cmd uses the
        // program file as it is, while Button uses F, the path without extension, followed by
        // ".icl,3".
        record.Button = F + QStringLiteral(".icl,3");
    }
    // 5.
    EditResolver().SetItemIconFromCommand(item, programFile, ItemIcons);
    // 6.
    ClickNode(item);
}

// Stores a file as a command, either in a new item (addNew, used by drops) or in the selected one
// (used by the browse button). With asFolderLink the path is stored behind "cd ", so "C:\Tools"
// becomes a change of folder instead of a program start.
void frmMain::AddFileItem(const QString& path, bool addNew, bool asFolderLink, int position)
{
    MenuDocument& doc = *m_Document;
    // 1. to 3.
    const QString stored = ContractHostPath(path);
    // The contracted path is compared and stored, while the full path is kept for the caption and
    // the icon. The duplicate question comes before anything is added, so a No leaves the tree as
    // it was.
    const QString command = asFolderLink ? QStringLiteral("cd ") + stored : stored;
    if (ConfirmDuplicateCommand(command))
        return;
    // 4.
    if (addNew && !AddCommandItem(position))
        return;
    const Node item = doc.mtvSelectedNode;
    const int index = SelectedItemIndex();
    if (!item || index > doc.MenuItemsCount)
        return;
    // The reference is taken after AddCommandItem, which adds a record: one taken before could
    // point to the wrong item or into storage that has moved.
    MenuItemRecord& record = doc.MenuItems[index];
    // 5. The field's change stores it and the last path.
    txtCommand->setText(command);
    // Written directly as well, so that the record holds the command whether or not setting the
    // field reported a change.
    record.Cmd = command;
    // 6.
    SetDocumentChanged(true, CurrentMenuKey(CurrentMenu()));
    // 7.
    if (Settings.AutoChangeTitle != 0) {
        QString caption = GetFileNameFromPath(path);
        // Cuts at the last dot and keeps earlier ones: "backup.old.exe" becomes "backup.old". A
        // name without a dot is left alone, since lastIndexOf would give -1.
        if (Settings.RemoveExtension != 0 && caption.contains(QLatin1Char('.')))
            caption = caption.left(caption.lastIndexOf(QLatin1Char('.')));
        if (Mode == 3) {
            txtIconFile->setText(stored);
            txtStartPath->setText(GetFolderFromPath(stored));
            // The tooltip receives the readable file name before the next statement turns it into
            // a command name. Swapping the two would put the command name into the tooltip.
            txtToolTip->setText(caption);
            caption = MakeUniqueCommandName(MakeExtendedCommandName(caption), item->key(), doc.NamedItems(), Mode);
        }
        doc.SetCaption(item, caption);
    }
    // 8.
    item->setImage(ShowFileIconInForce != 0 && ItemIcons ? ItemIcons->GetItemFileIcon(path) : ImageExternalCommand);
    item->setForeColor(platform::ui::colorFromValue(ForegroundColor));
    // 9.
    if (!addNew)
        SelectNextOrNewItem();
}

// The counterpart of AddFileItem for folders, with the same order: ask about duplicates, add if
// wanted, fill in the record, then the caption and icon. The command is "cd " plus the contracted
// path.
void frmMain::AddFolderItem(const QString& path, bool addNew, int position)
{
    MenuDocument& doc = *m_Document;
    // 1. and 2.
    const QString command = QStringLiteral("cd ") + ContractHostPath(path);
    if (ConfirmDuplicateCommand(command))
        return;
    // 3.
    if (addNew && !AddCommandItem(position))
        return;
    const Node item = doc.mtvSelectedNode;
    const int index = SelectedItemIndex();
    if (!item || index > doc.MenuItemsCount)
        return;
    MenuItemRecord& record = doc.MenuItems[index];
    // 4.
    txtCommand->setText(command);
    // Set after the field, so that the full path of the folder stays as the last path whatever the
    // field's change has stored. The browse dialogs start from it later.
    mstrLastPath = path;
    record.Cmd = txtCommand->text();
    // 5.
    SetDocumentChanged(true, CurrentMenuKey(CurrentMenu()));
    // 6.
    QString caption = doc.Caption(item);
    if (Settings.AutoChangeTitle != 0) {
        QString folder = path;
        // A closing backslash would leave no name to take: "C:\Tools\" is cut to "C:\Tools" and
        // gives the caption "Tools".
        if (folder.endsWith(QLatin1Char('\\')))
            folder.chop(1);
        caption = GetFileNameFromPath(folder);
    }
    // 7.
    if (Mode == 3) {
        txtToolTip->setText(caption);
        caption = MakeUniqueCommandName(MakeExtendedCommandName(caption), item->key(), doc.NamedItems(), Mode);
        txtIconFile->setText(QStringLiteral("%Commander_Path%\\totalcmd.exe,1"));
    }
    doc.SetCaption(item, caption);
    // 8.
    item->setImage(ImageFolderLink);
    item->setForeColor(platform::ui::colorFromValue(ForegroundColor));
    // 9.
    if (!addNew)
        SelectNextOrNewItem();
}

// Moves on after an item has been filled, so that the user can fill a row of items one after
// another. It does nothing unless AutoCreateCommand is set. At the last item of a menu there is no
// next one, and a new command is added instead.
void frmMain::SelectNextOrNewItem()
{
    if (Settings.AutoCreateCommand == 0)
        return;
    const Node selected = m_Document->mtvSelectedNode;
    if (!selected || !selected->isValid())
        return;
    if (const Node next = selected->next())
        ClickNode(next);
    else
        (void)AddCommandItem(0); // a refusal was told
}

void frmMain::BrowseForCommandFile()
{
    // 1. and 2.
    const QString p = ExpandPath(GetCommandBeforeSwitches(txtCommand->text()));
    // The fallback is used further down when the command cannot be resolved. For a folder link it
    // is the folder after "cd ", otherwise the folder of the last path used.
    const QString fallback = p.startsWith(QLatin1String("cd "), Qt::CaseInsensitive) ? p.mid(3)
                                                                                      : GetFolderFromPath(mstrLastPath);
    // 3.
    QString start;
    const Node selected = m_Document->mtvSelectedNode;
    // An internal command names no file, so its text gives no starting folder. The dialog then
    // opens at the folder that holds the Windows folder, with "C:\Windows" assumed when the
    // environment doesn't name one.
    if (selected && selected->image().toString() == ImageInternalCommand) {
        QString windows = platform::environmentValue(QStringLiteral("windir")).value_or(QString());
        if (windows.isEmpty())
            windows = QStringLiteral("C:\\Windows");
        start = GetFolderFromPath(RemoveBackslash(windows));
    } else if (!p.isEmpty() && FileExists(p)) {
        start = GetFolderFromPath(p);
    } else {
        // The text may be a bare program name that does not exist as a path as it stands, so the
        // resolver is asked to find it before the fallback is taken.
        const QString found = EditResolver().ResolveCommandPath(p, true);
        start = IsDataNotFound(found) ? fallback : GetFolderFromPath(found);
    }
    // 4. and 5.
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, start, QString(), 9, QString(), true);
    if (dialog.Success)
        AddFileItem(dialog.FileName, false, false, 0);
}

void frmMain::BrowseForCommandFolder()
{
    const QString command = txtCommand->text();
    // For a folder link the search starts from the folder after "cd ". Otherwise it starts from
    // the folder of the last path. If neither can be resolved, the dialog gets an empty start.
    const QString p = command.startsWith(QLatin1String("cd "), Qt::CaseInsensitive) ? command.mid(3)
                                                                                    : GetFolderFromPath(mstrLastPath);
    QString start = EditResolver().ResolveCommandPath(p, false);
    if (IsDataNotFound(start))
        start.clear();
    const QString folder = ShowBrowseForFolder(start, this, start);
    if (!folder.isEmpty())
        AddFolderItem(folder, false, 0);
}

// Puts a picked internal command into the selected item. It adds none itself: without a selection
// that has a record it ends without storing anything.
void frmMain::AddInternalCommand(const QString& strCmdText, const QString& strCmdDescription, const QString& strIconFile)
{
    MenuDocument& doc = *m_Document;
    // 1. and 2.
    if (ConfirmDuplicateCommand(strCmdText))
        return;
    SetDocumentChanged(true, CurrentMenuKey(CurrentMenu()));
    const Node item = doc.mtvSelectedNode;
    const int index = SelectedItemIndex();
    if (!item || index > doc.MenuItemsCount)
        return;
    MenuItemRecord& record = doc.MenuItems[index];
    // 3.
    record.Cmd = strCmdText;
    record.Button = strIconFile;
    // 4.
    if (Mode == 3) {
        doc.SetCaption(item, MakeUniqueCommandName(MakeExtendedCommandName(strCmdDescription), item->key(),
                                                   doc.NamedItems(), Mode));
        // Parameters and start path belonged to the command held before and are cleared, so that
        // they are not carried over to the internal one.
        txtParameters->setText(QString());
        txtStartPath->setText(QString());
        txtIconFile->setText(strIconFile);
        txtToolTip->setText(strCmdDescription);
        if (ItemIcons)
            (void)ItemIcons->SetItemIconFromReference(item, strIconFile, strCmdText); // the key set, if held
    } else {
        doc.SetCaption(item, strCmdDescription);
        item->setImage(ImageInternalCommand);
        item->setForeColor(platform::ui::colorFromValue(ForegroundColor));
    }
    // 5. and 6.
    txtCommand->setText(strCmdText);
    record.Caption = strCmdText;
    // 7.
    SelectNextOrNewItem();
}

// True means stop: the command exists already and the user did not want it twice. Without a
// duplicate the answer is false and no question is put. Case is ignored, so "CD C:\Tools" matches
// "cd c:\tools".
bool frmMain::ConfirmDuplicateCommand(const QString& command)
{
    const MenuDocument& doc = *m_Document;
    for (int i = 0; i <= doc.MenuItemsCount; ++i) {
        const MenuItemRecord& record = doc.MenuItems[i];
        // Deleted items keep their place in MenuItems with an empty NodeKey; without this test a
        // command that was deleted would still be reported as a duplicate.
        if (record.NodeKey.isEmpty() || record.Cmd.compare(command, Qt::CaseInsensitive) != 0)
            continue;
        const Node holder = TreeView1->node(record.NodeKey);
        const QString menu = holder && holder->parent() ? holder->parent()->text() : QString();
        const platform::ui::Answer answer = platform::ui::msgBox(
            command + kCrLf + kCrLf + GetResourceString(3057) + QStringLiteral(" [") + menu + QLatin1Char(']') + kCrLf + kCrLf
                + GetResourceString(3058),
            platform::ui::Buttons::YesNo, platform::ui::MessageIcon::Question, 2, WindowTitle);
        // The first match decides. Further items with the same command bring no second question.
        return answer != platform::ui::Answer::Yes;
    }
    return false;
}

// ---- Deleting and renaming ------------------------------------------------------------------

void frmMain::mnuEditDelete_Click()
{
    MenuDocument& doc = *m_Document;
    const Node selected = doc.mtvSelectedNode;
    if (!selected || !selected->isValid())
        return;
    // 1.
    if (TagIs(selected, "t4")) {
        ClickNode(selected);
        platform::ui::beep();
        return;
    }
    if (TagIs(selected, "t3")) {
        if (selected->children() > 0) {
            // 2.
            const platform::ui::Answer answer = platform::ui::msgBox(
                selected->text() + QStringLiteral("  ") + GetResourceString(3011) + kCrLf + GetResourceString(3009),
                platform::ui::Buttons::YesNo, platform::ui::MessageIcon::Question, 1, WindowTitle);
            if (answer != platform::ui::Answer::Yes)
                return;
            {
                TreeRebuild rebuild(TreeView1);
                // The children go first, while drawing is off. In extended-commands mode this is
                // the whole deletion, since the menu is a file that must stay. It is marked as
                // changed here because DeleteSelectedItem, which otherwise does that, is not
                // called.
                DeleteChildItems(selected->child());
            }
            if (Mode == 3)
                SetDocumentChanged(true, CurrentMenuKey(CurrentMenu()));
            else
                DeleteSelectedItem();
        } else if (Mode == 3) {
            // 3. File nodes stay.
            platform::ui::beep();
            return;
        } else {
            DeleteSelectedItem();
        }
    } else {
        // 4.
        DeleteSelectedItem();
    }
    // 5.
    doc.RecountItems();
}

// Removes the selected node with everything below it and selects its neighbour. The neighbour is
// found first, because the links to it are gone once the node has left the tree. The root is left
// alone.
void frmMain::DeleteSelectedItem()
{
    MenuDocument& doc = *m_Document;
    const Node selected = doc.mtvSelectedNode;
    if (!selected || !selected->isValid() || selected == doc.mtvRootNode)
        return;
    // 1.
    const Node next = Neighbour(selected);
    // 2.
    const int index = doc.FindItemIndex(selected->key());
    // The record is kept and its key cleared, so the indexes of the other records stay valid. A
    // later search by key no longer finds it.
    if (index <= doc.MenuItemsCount)
        doc.MenuItems[index].NodeKey.clear();
    // 3.
    if (selected->children() > 0)
        DeleteChildItems(selected->child());
    TreeView1->remove(selected);
    // 4. and 5.
    ClickNode(next);
    // Marked after the click, when the selection is again a node that is still in the tree.
    SetDocumentChanged(true, CurrentMenuKey(CurrentMenu()));
}

// Deletes the given node and the siblings after it, each with its submenus, so pass the first
// child to empty a menu. A null node, as an empty menu gives, ends the loop at once.
void frmMain::DeleteChildItems(const Node& first)
{
    MenuDocument& doc = *m_Document;
    Node item = first;
    while (item && item->isValid()) {
        // Read before the removal, as a removed node no longer leads to its next sibling.
        const Node following = item->next();
        // Descendants are deleted one by one instead of letting them vanish with their parent,
        // because the record of each has to lose its key as well.
        if (const Node child = item->child())
            DeleteChildItems(child);
        const int index = doc.FindItemIndex(item->key());
        if (index <= doc.MenuItemsCount)
            doc.MenuItems[index].NodeKey.clear();
        TreeView1->remove(item);
        item = following;
    }
}

void frmMain::mnuEditRename_Click()
{
    const Node selected = m_Document->mtvSelectedNode;
    if (!selected || !selected->isValid())
        return;
    TreeView1->setSelectedItem(selected);
    TreeView1->setFocus();
    TreeView1->startLabelEdit();
}

// ---- Moving ------------------------------------------------------------------------------------

void frmMain::MoveItem(bool down)
{
    MenuDocument& doc = *m_Document;
    const Node selected = doc.mtvSelectedNode;
    if (!selected || !selected->isValid() || selected == doc.mtvRootNode)
        return;
    // 1.
    const Node target = down ? selected->next() : selected->previous();
    if (!target)
        return;
    // 2. and 3.
    if (!RecreateNodeAt(target, selected, down ? 2 : 3))
        return;
    TreeView1->setSelectedItem(doc.mtvSelectedNode);
    doc.mtvSelectedNode->ensureVisible();
}

// Moves a node next to or into a target, for the up and down commands and for drops in the tree.
// False means nothing was moved. On success the node is selected in the document, but selecting it
// in the tree view is left to the caller, as MoveItem does.
bool frmMain::RecreateNodeAt(const Node& target, const Node& node, int relation)
{
    MenuDocument& doc = *m_Document;
    if (!target || !node || !target->isValid() || !node->isValid())
        return false;
    // 1. Commands move only among commands this way.
    if (Mode == 3 && (TagIs(node, "t3") || TagIs(target, "t3")))
        return false;
    // 3.
    const Node oldMenu = node->parent();
    // 4. Before the item below it: the two change places.
    if (node->next() == target)
        relation = 2;
    bool moved = false;
    {
        // 2. and 10.
        TreeRebuild rebuild(TreeView1);
        // 5. to 7. The node keeps its key, so its record and its children's stay with it.
        moved = target != node && !IsMoveIntoOwnSubmenu(node, target) && TreeView1->move(node, target, ToRelation(relation));
    }
    if (!moved) {
        platform::ui::beep();
        return false;
    }
    // 8.
    doc.mtvSelectedNode = node;
    mtvCurrentMenu = node->parent();
    node->setExpanded(false);
    // 9.
    SetDocumentChanged(true, CurrentMenuKey(oldMenu));
    SetDocumentChanged(true, CurrentMenuKey(node->parent()));
    return true;
}

// Climbs from the target's parent to the root looking for the item. If menu A holds B and B holds
// C, moving A next to C meets A on the way up and gives true. The target itself is not compared,
// so callers test for equality separately.
bool frmMain::IsMoveIntoOwnSubmenu(const Node& item, const Node& target)
{
    if (!item || !target)
        return false;
    for (Node p = target->parent(); p; p = p->parent())
        if (p == item)
            return true;
    return false;
}

// Lets the user choose a menu in a dialog and moves the selected item to the top of it. When Ctrl
// was held and the item has children, those are moved instead and the item stays where it is.
void frmMain::mnuEditMoveTo_Click()
{
    MenuDocument& doc = *m_Document;
    const Node selected = doc.mtvSelectedNode;
    if (!selected || !selected->isValid())
        return;
    // 1.
    if (Mode == 3 && TagIs(selected, "t3")) {
        platform::ui::beep();
        return;
    }
    // 2. to 4.
    SetMePos(false);
    drusk::MoveToParameters parameters;
    parameters.mtvRootNode = doc.mtvRootNode;
    parameters.strMovedCaption = selected->text();
    // The cancel value is the same text that dest starts with, so a cancelled dialog and one that
    // set nothing both end without a move.
    parameters.strCancelValue = DataNotFoundString;
    parameters.strMenuTag = QStringLiteral("t3");
    parameters.blnPreselectRoot = false;
    platform::ui::ImageList* images = TreeView1->imageList();
    // Runs on the dialog to give it the look of the main window. Without an image list in the main
    // tree the fonts and frame are still set and the pictures left out.
    parameters.Look = [images](drusk::frmMoveTo& frm) {
        platform::ui::TreeView* tree = frm.TreeView1;
        // The user's font at the dialog's own size.
        ApplyFontToControl(tree, false, 8);
        ApplyFontToControl(frm.Label1, false, 8);
        tree->setFrameShape(FixedBorders == 1 ? QFrame::Box : QFrame::NoFrame);
        tree->setFrameShadow(FlatUserInterface == 0 ? QFrame::Sunken : QFrame::Plain);
        if (!images)
            return;
        // The dialog gets its own list, owned by the dialog and destroyed with it, holding copies
        // of the three pictures its tree needs.
        auto* copies = new platform::ui::ImageList(&frm, images->imageHeight());
        copies->setObjectName(QStringLiteral("ImageList1"));
        (void)copies->setImageSize(images->imageWidth(), images->imageHeight()); // the same size: never refused
        for (const char* key : {"i1", "i2", "i3"})
            if (const QPixmap picture = images->picture(QString::fromLatin1(key)); !picture.isNull())
                copies->add(QString::fromLatin1(key), picture);
        tree->setImageList(copies);
    };
    const int mode = Mode;
    // The mode is captured as a value, so the handler does not reach back into this form.
    parameters.NodeClick = [mode](drusk::frmMoveTo& frm, const Node& node) {
        frm.mtvChosenNode = node;
        // A command lives in one of the two files, never under the root.
        frm.cmdOK->setEnabled(!(mode == 3 && node && node->key().compare(QLatin1String("i1"), Qt::CaseInsensitive) == 0));
    };
    // The menu chosen last time may have been deleted since, or its key may belong to no menu. The
    // root, whose key is i1, is then preselected.
    const Node remembered = TreeView1->node(mstrLastMoveDestination);
    const QString preselect = IsMenu(remembered) ? mstrLastMoveDestination : QStringLiteral("i1");
    QString dest = DataNotFoundString;
    bool ctrlDown = false;
    {
        drusk::frmMoveTo frm(parameters, this);
        frm.CopyfrmMainTree(preselect);
        platform::ui::showModal(&frm);
        // The results are copied out before the block ends, because the dialog is destroyed there.
        dest = frm.mstrDestinationMenu;
        ctrlDown = frm.gblnCtrlDown;
    }
    SetMePos(true);
    // 5.
    if (dest != DataNotFoundString) {
        // 6.
        mstrLastMoveDestination = dest;
        const Node D = TreeView1->node(dest);
        // 7.
        const Node next = Neighbour(selected);
        // 8.
        if (!D || IsMoveIntoOwnSubmenu(selected, D) || selected == D) {
            platform::ui::msgBox(GetResourceString(3013), platform::ui::Buttons::OK, platform::ui::MessageIcon::Information, 1,
                                 WindowTitle);
        } else {
            // 9.
            const Node oldMenu = selected->parent();
            {
                TreeRebuild rebuild(TreeView1);
                const auto toTop = [this, &D](const Node& item) {
                    // The first child is looked up anew on each call, since the call before may
                    // have put another item at the top. An item that is already first stays, as it
                    // cannot be moved before itself. An empty menu has no first child, so the item
                    // goes in as its child.
                    const Node first = D->child();
                    if (first == item)
                        return;
                    // The item keeps its record: it is the entry it was read as, moved.
                    (void)(first ? TreeView1->move(item, first, Relation::Previous) : TreeView1->move(item, D, Relation::Child));
                };
                if (ctrlDown && selected->children() > 0) {
                    // The children are copied into a list first, because moving them changes the
                    // links a walk would follow. They are taken from last to first: with A, B, C,
                    // C goes to the top, then B before it, then A, and the order remains A, B, C.
                    const std::vector<Node> children = selected->childNodes();
                    for (auto it = children.rbegin(); it != children.rend(); ++it)
                        toTop(*it);
                } else {
                    toTop(selected);
                }
            }
            SetDocumentChanged(true, dest);
            // The old menu is marked too, unless the item was moved to the top of the menu it was
            // already in, which the line above has marked.
            if (oldMenu && oldMenu->key().compare(dest, Qt::CaseInsensitive) != 0)
                SetDocumentChanged(true, oldMenu->key());
            // The selection goes to the neighbour found before the move, so the user stays at the
            // old place and can move the next item.
            ClickNode(next);
        }
    }
    // 10.
    TreeView1->setFocus();
}

} // namespace qorrin
