// The main window's commands on a whole menu or the whole tree: Sort
// Selected Menu, Import Captions, Create Full Menu, Customize Totalcmd.inc,
// and a category chosen in the category menus.
#include "drusk/frmMain.h"

#include "common/ProgramServices.h"
#include "common/cCommonDialog.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mShortCaption.h"
#include "common/mTextLines.h"
#include "drusk/frmCustomize.h"
#include "drusk/frmImportOption.h"
#include "drusk/mProgramSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"

#include <QHash>
#include <QRadioButton>

#include <optional>

namespace drusk {

using platform::ui::Item;
using platform::ui::Node;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kMenuFilesFilter = 4;

bool TagIs(const Node& node, const QString& tag)
{
    return node && node->isValid() && node->tag().toString().compare(tag, Qt::CaseInsensitive) == 0;
}

QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

// The selected item when it is the root or a menu, else its parent.
Node MenuOfSelection(const MenuDocument& document)
{
    const Node& selected = document.mtvSelectedNode;
    if (!selected || !selected->isValid())
        return document.mtvRootNode;
    if (TagIs(selected, TagRoot) || TagIs(selected, TagPopup))
        return selected;
    return selected->parent() ? selected->parent() : document.mtvRootNode;
}

// The captions the other file gives, by catalogue row; the first line naming
// a command wins.
using ImportedCaptions = QHash<int, QString>;

} // namespace

void frmMain::ConnectWholeMenuCommands()
{
    const auto on = [this](const char* name, void (frmMain::*handler)()) {
        if (QAction* item = platform::ui::findMenuItem(this, QString::fromLatin1(name)))
            connect(item, &QAction::triggered, this, handler);
    };
    on("mnuFileCreateFullMemu", &frmMain::mnuFileCreateFullMemu_Click);
    on("mnuFileCustomizeTotalcmdinc", &frmMain::mnuFileCustomizeTotalcmdinc_Click);
    on("mnuEditSortSelectedMenu", &frmMain::mnuEditSortSelectedMenu_Click);
    on("mnuEditImportCaptions", &frmMain::mnuEditImportCaptions_Click);
    // The command list's context menu: entry 9 Create Full Menu, 10 Customize.
    if (QAction* full = mnuListViewContextMenu->item(9))
        connect(full, &QAction::triggered, this, &frmMain::mnuFileCreateFullMemu_Click);
    if (QAction* customize = mnuListViewContextMenu->item(10))
        connect(customize, &QAction::triggered, this, &frmMain::mnuFileCustomizeTotalcmdinc_Click);
    connect(mnuCategoryListItems1, &platform::ui::MenuArray::click, this, &frmMain::mnuCategoryListItems1_Click);
    connect(mnuCategoryListItems2, &platform::ui::MenuArray::click, this, &frmMain::mnuCategoryListItems2_Click);
}

// ---- Sort Selected Menu ----------------------------------------------------------

void frmMain::mnuEditSortSelectedMenu_Click()
{
    // Every item shows its sort text meanwhile; the texts come back after.
    std::vector<std::pair<Node, QString>> saved;
    saved.reserve(TreeView1->nodes().size());
    for (const Node& node : TreeView1->nodes())
        saved.emplace_back(node, node->text());

    // In the order the items were added, so a separator sees the item
    // before it already prepared.
    for (const Node& node : TreeView1->nodes()) {
        QString text = node->text();
        text.remove(QLatin1Char('&'));
        text = TrimBlanks(text);
        if (TagIs(node, TagSeparator))
            if (const Node before = node->previous())
                text = before->text() + text;
        node->setText(text);
    }

    Node menu;
    if (mtvSelectedCommentNode && mtvSelectedCommentNode->isValid())
        menu = TagIs(mtvSelectedCommentNode, TagCommentBlock) ? mtvSelectedCommentNode : mtvSelectedCommentNode->parent();
    else
        menu = MenuOfSelection(*Document);
    // The tree's own sort: case folded, equal texts keep their order, one
    // level only; later additions are not sorted in.
    if (menu && menu->isValid())
        menu->sortChildren();
    Document->mblnDocumentChanged = true;

    for (const auto& [node, text] : saved)
        if (node->isValid())
            node->setText(text);
}

// ---- Import Captions ----------------------------------------------------------------

void frmMain::mnuEditImportCaptions_Click()
{
    const Node menu = MenuOfSelection(*Document);
    bool hasCommand = false;
    if (menu && menu->isValid())
        for (Node child = menu->child(); child && !hasCommand; child = child->next())
            hasCommand = TagIs(child, TagCommand);
    if (!ImportOptionDialog)
        ImportOptionDialog = new frmImportOption([this] { DoImportCaptions(); }, this);
    frmImportOption* dialog = ImportOptionDialog;
    dialog->optImportSelectedMenu->setEnabled(hasCommand);
    if (!hasCommand)
        dialog->optImportAll->setChecked(true);
    QString name = menu && menu->isValid() ? menu->text() : QString();
    dialog->SetIntialValues(name.remove(QLatin1Char('&')));
    platform::ui::showModal(dialog);
}

namespace {

// The other file's captions; none when the user cancelled or the file
// has a line that cannot be read (the user was told which).
std::optional<ImportedCaptions> ImportMenuCaptions(frmMain& frm, int lngExtraCount)
{
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(&frm, QString(), QString(), kMenuFilesFilter, GetResourceString(1605), true);
    // A cancelled choice imports nothing, and leaves the document as it was.
    if (!dialog.Success)
        return std::nullopt;
    const QString file = dialog.FileName;
    const QStringList lines = ReadTextFileLines(file);
    frm.ProgressStart(GetResourceString(3252), lngExtraCount + int(lines.size()) - 1);
    ImportedCaptions captions;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        frm.ProgressIncrease();
        const QString line = TrimBlanks(lines.at(i));
        if (line.left(8).compare(QLatin1String("menuitem"), Qt::CaseInsensitive) != 0)
            continue;
        const int row = frm.Catalogue.FindCommand(GetMenuItemCommand(line));
        if (row < 0)
            continue;
        const std::optional<QString> caption = GetQuotedCaption(line);
        if (!caption) {
            platform::ui::msgBox(GetResourceString(3015) + QLatin1Char(' ') + file + kCrLf + GetResourceString(3016)
                                     + QLatin1Char(' ') + QString::number(i + 1) + kCrLf + ShortCaption(line) + kCrLf
                                     + kCrLf,
                                 platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1, LinkedProgramTitle());
            return std::nullopt;
        }
        if (!captions.contains(row))
            captions.insert(row, *caption);
    }
    return captions;
}

void ApplyImportedCaption(frmMain& frm, const Node& node, const ImportedCaptions& captions)
{
    if (!TagIs(node, TagCommand))
        return;
    frm.ProgressIncrease();
    // Items of commands the catalogue lacks carry no row and never match.
    const int row = NodeKeyRow(node->key());
    const auto found = captions.constFind(row);
    if (row < 0 || found == captions.constEnd())
        return;
    node->setText(*found);
    if (const Item item = frm.ListView1->item(node->key()))
        item->setText(*found);
    // A refill of the command list shows the imported caption too.
    frm.Catalogue.SetCommandMenuDescription(row, *found);
}

} // namespace

void frmMain::DoImportCaptions()
{
    if (ImportOptionDialog)
        ImportOptionDialog->done(QDialog::Accepted);
    const bool all = !ImportOptionDialog || ImportOptionDialog->optImportAll->isChecked();
    if (all) {
        if (const std::optional<ImportedCaptions> captions = ImportMenuCaptions(*this, TreeView1->count())) {
            for (const Node& node : TreeView1->nodes())
                ApplyImportedCaption(*this, node, *captions);
            Document->mblnDocumentChanged = true;
        }
    } else {
        const Node menu = MenuOfSelection(*Document);
        if (const std::optional<ImportedCaptions> captions =
                ImportMenuCaptions(*this, menu && menu->isValid() ? menu->children() : 0)) {
            for (Node child = menu ? menu->child() : Node(); child; child = child->next())
                ApplyImportedCaption(*this, child, *captions);
            Document->mblnDocumentChanged = true;
        }
    }
    ProgressFinish();
}

// ---- Create Full Menu -----------------------------------------------------------------

void frmMain::mnuFileCreateFullMemu_Click()
{
    if (AskSaveChanges() == SaveAnswer::Cancel)
        return;
    ProgressStart(GetResourceString(3254), Catalogue.LinesCount());
    // The menu's companion commands stay in the catalogue: the full menu
    // holds them, and the category list keeps their file's name.
    StartNewDocument(true);

    TreeView1->beginUpdate();
    TreeView1->clear();
    Document->mstrStartMenuNodeKey.clear();
    Document->mstrHelpBreakNodeKey.clear();
    mnuEditInsertStartMenu->setChecked(false);
    mnuEditInsertHelpBreak->setChecked(false);
    const Node root = TreeView1->add({}, platform::ui::Relation::Last, Document->MakeNodeKey(QString()),
                                     mstrRootCaption, RootIconKey);
    root->setTag(TagRoot);
    root->setSelectedImage(RootIconKey);
    Document->mtvRootNode = root;
    Document->mtvCurrentMenuNode = root;
    Document->mtvSelectedNode = root;
    mlngInsertRelation = 4;

    int lastCategory = -1;
    bool lastCategoryHasCommands = false;
    for (int i = 0; i <= Catalogue.LinesCount(); ++i) {
        const int type = Catalogue.GetCommandType(i);
        if (type == CategoryRow) {
            lastCategory = i;
            lastCategoryHasCommands = false;
        } else if (type == InternalCommandRow || type == UserCommandRow) {
            lastCategoryHasCommands = true;
        }
    }
    bool inCategory = false;
    for (int i = 0; i <= Catalogue.LinesCount(); ++i) {
        ProgressIncrease();
        const int type = Catalogue.GetCommandType(i);
        if (type == CategoryRow && i == lastCategory && !lastCategoryHasCommands) {
            // A companion file without commands gives no empty menu.
            inCategory = false;
            continue;
        }
        if (type == CategoryRow) {
            const Node menu = TreeView1->add(root, platform::ui::Relation::Child, Document->MakeNodeKey(QString()),
                                             Catalogue.GetCommandName(i), FolderClosedIconKey, FolderOpenedIconKey);
            if (!menu)
                continue;
            menu->setTag(TagPopup);
            TreeNodeClick(menu);
            inCategory = true;
        } else if (type == InternalCommandRow || type == UserCommandRow) {
            const Item row = ListView1->item(Catalogue.GetCommandListItemKey(i));
            if (!row)
                continue;
            if (!inCategory) {
                // Commands before the first category stand under the root, in order.
                const Node last = root->children() > 0 ? root->child()->lastSibling() : Node();
                Document->mtvSelectedNode = last ? last : root;
                mlngInsertRelation = last ? 2 : 4;
            }
            mliCurrentListItem = row;
            ToggleCommandInMenu(false);
        }
    }

    // Every menu closed, the root open.
    for (const Node& node : TreeView1->nodes())
        node->setExpanded(false);
    root->setExpanded(true);
    TreeView1->endUpdate();
    if (const Node first = root->child()) {
        TreeView1->setSelectedItem(first);
        TreeNodeClick(first);
    }
    ProgressFinish();
}

// ---- Customize Totalcmd.inc -----------------------------------------------------------

void frmMain::mnuFileCustomizeTotalcmdinc_Click()
{
    // The categorized view finds the menu's commands in the whole list.
    ShowAllCategory();
    auto* dialog = new frmCustomizeTotalcmdinc(Catalogue, *ListView1, Document->mtvRootNode, this);
    platform::ui::showModal(dialog);
    delete dialog;
}

// ---- Category menus ---------------------------------------------------------------------

void frmMain::mnuCategoryListItems1_Click(int lngIndex)
{
    const Item selected = ListView2->selectedItem();
    if (SortedList == 0 && selected && selected->index() == 1) {
        // The All view stays: the category's header row goes to the top.
        const QAction* entry = mnuCategoryListItems1->item(lngIndex);
        const Item header =
            entry ? ListView1->item(QStringLiteral("cm_") + platform::ui::tag(entry).toString()) : Item();
        if (!header)
            return;
        if (ListView1->count() > 0)
            ListView1->item(ListView1->count())->ensureVisible();
        for (const Item& row : ListView1->selectedItems())
            row->setSelected(false);
        ListView1->setSelectedItem(header);
        header->setSelected(true);
        ListView1->scrollToItem(ListView1->topLevelItem(header->index() - 1), QAbstractItemView::PositionAtTop);
        ListView1_ItemClick(header);
        return;
    }
    if (const Item row = ListView2->item(lngIndex + 2))
        ListView2_ItemClick(row);
}

void frmMain::mnuCategoryListItems2_Click(int lngIndex)
{
    mnuCategoryListItems1_Click(lngIndex);
}

} // namespace drusk
