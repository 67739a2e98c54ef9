// Adding items: buttons, separators, line breaks, sub-bars, Add Me, and the
// files and folders dropped or picked as a button's command. Each new item
// is made in the tree, the item table and the preview together.
#include "velmot/frmMain.h"

#include "common/ProgramServices.h"
#include "common/cCommonDialog.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "platform/core/environment.h"
#include "platform/core/paths.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/responder.h"
#include "qorrin/shared/BrowseForFolder.h"
#include "qorrin/shared/mHostPaths.h"
#include "velmot/mProgramSettings.h"

#include <QLayout>
#include <QLineEdit>
#include <QScrollBar>

#include <cmath>

namespace velmot {

using platform::ui::Button;
using platform::ui::ButtonStyle;
using platform::ui::Node;
using platform::ui::Relation;

namespace {
// Each item is tied together by one key shared between its tree node, its table record and its
// preview button. AddNewButton and AddBreakItem create all three and end in FinishAddition, which
// selects the result. AddFileItem and AddFolderItem build on that: they fill the selected item,
// new or old, through the edit fields. A record just made is reached through Bars.LastItemIndex,
// so it must be filled before another one is added. Sub-bars take a longer way, since the bar file
// is read under the new node and may get a button leading back to the main bar.
constexpr int kProgramsFilter = 9;
constexpr int kBarFilesFilter = 14;
// Blanks as the caption, so that a separator or line break shows its picture and no words in the
// tree.
const QString kBlankText(32, QLatin1Char(' '));

// The null test comes first, so a missing node matches no tag.
bool Is(const Node& node, const QString& tag)
{
    return node && node->tag().toString().compare(tag, Qt::CaseInsensitive) == 0;
}

// The blank is part of the test: "CD c:\work" matches, "cdrom" does not. Callers cut the three
// characters off with mid(3).
bool StartsWithCd(const QString& text)
{
    return text.left(3).compare(QLatin1String("cd "), Qt::CaseInsensitive) == 0;
}
} // namespace

// ---- Buttons, separators, line breaks ----------------------------------------------

void frmMain::FinishAddition(const Node& item)
{
    // Callers of AddNewButton take the new item from mtvSelectedNode afterwards, so the selection
    // has to have moved to it by the time this method returns.
    TreeView1_NodeClick(item);
    item->ensureVisible();
    FocusTreeOrPreview();
    TreeView1->setSelectedItem(item);
    SetDocumentChanged(true);
    Bars.MarkBarChanged(mtvSelectedNode);
}

// Adds a sibling of the selected item. The root is refused, because a sibling of it would lie
// outside the main bar. Nothing is returned or shown when no button is made.
void frmMain::AddNewButton(AddPosition position)
{
    if (!mtvSelectedNode || !mtvSelectedNode->isValid() || mtvSelectedNode == mtvRootNode)
        return;
    const QString key = Bars.NewItemKey();
    // The number is the bar's item count plus one, not a position: in a bar of four items the new
    // button gets 5, even if it is placed first. Without a current bar it is 1.
    const int number = (mtvCurrentBar ? mtvCurrentBar->children() : 0) + 1;
    const QString text = InsertNumber(GetResourceString(2003), number);
    const Node item = TreeView1->add(mtvSelectedNode, position == AddPosition::After ? Relation::Next : Relation::Previous,
                                     key, text, QStringLiteral("i8"));
    if (!item)
        return;
    // The preview changes only if it holds the selected item. Beside a button with index 3, the
    // new one is inserted at 4 for After and at 3 for Before.
    if (const Button selected = tlbPreview->button(mtvSelectedNode->key())) {
        const int at = selected->index() + (position == AddPosition::After ? 1 : 0);
        tlbPreview->add(at, key, QString(), ButtonStyle::Default, item->image());
        UpdatePreviewBarWidth();
    }
    item->setTag(TagButton);
    Bars.NewItemRecord(key);
    Bars.ItemTable[size_t(Bars.LastItemIndex)].Menu = text;
    FinishAddition(item);
}

// Separators and line breaks differ in picture and tag, and a line break also carries the command
// "-2". Both go after the selected item; there is no Before form.
void frmMain::AddBreakItem(bool blnLineBreak)
{
    if (!mtvSelectedNode || !mtvSelectedNode->isValid() || mtvSelectedNode == mtvRootNode)
        return;
    const QString key = Bars.NewItemKey();
    const QString image = blnLineBreak ? QStringLiteral("i9") : QStringLiteral("i4");
    const Node item = TreeView1->add(mtvSelectedNode, Relation::Next, key, kBlankText, image);
    if (!item)
        return;
    if (const Button selected = tlbPreview->button(mtvSelectedNode->key())) {
        tlbPreview->add(selected->index() + 1, key, QString(), ButtonStyle::Default, image);
        UpdatePreviewBarWidth();
    }
    item->setTag(blnLineBreak ? TagLineBreak : TagSeparator);
    Bars.NewItemRecord(key);
    ButtonItem& r = Bars.ItemTable[size_t(Bars.LastItemIndex)];
    // The record names no icon file. The picture comes from the image key given to the tree and
    // the preview above.
    r.Button.clear();
    r.ButtonExpanded.clear();
    r.Iconic = QStringLiteral("0");
    if (blnLineBreak)
        r.Cmd = r.CmdExpanded = QStringLiteral("-2");
    FinishAddition(item);
}

void frmMain::mnuEditAddseparator_Click()
{
    AddBreakItem(false);
}

void frmMain::mnuEditAddLineBreak_Click()
{
    AddBreakItem(true);
}

void frmMain::mnuEditAddCommand_Click()
{
    AddNewButton(AddPosition::After);
}

// ---- Sub-bars ----------------------------------------------------------------------------

void frmMain::mnuEditAddSubBar_Click()
{
    // Each way out of this method, cancel and failure included, undoes this with SetMePos(-1). A
    // new return must do the same.
    SetMePos(-2);
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, GetCommanderPath(), QString(), kBarFilesFilter, QString(), false, QStringLiteral("bar"));
    if (!dialog.Success || !mtvSelectedNode || !mtvSelectedNode->isValid() || mtvSelectedNode == mtvRootNode) {
        SetMePos(-1);
        return;
    }
    const QString file = dialog.FileName;
    // A bar that is loaded already is linked, not read again: two items for
    // one file would write it once per copy at the next save.
    const bool isMainBar = Bars.IsMainBar(file);
    // Null means the file is not loaded yet. From here on this node decides between a plain button
    // that links and a sub-bar whose file is read.
    const Node loaded = isMainBar ? mtvRootNode : Bars.FindBarNode(file);

    SetDocumentChanged(true);
    const QString key = Bars.NewItemKey();
    const Node item = TreeView1->add(mtvSelectedNode, Relation::Next, key, GetFileNameFromPath(file));
    if (!item) {
        SetMePos(-1);
        return;
    }
    // The old selection still serves here, as the new item is its sibling and so belongs to the
    // same bar.
    Bars.MarkBarChanged(mtvSelectedNode);
    item->setTag(loaded ? TagButton : TagSubBar);
    Bars.NewItemRecord(key);
    {
        ButtonItem& r = Bars.ItemTable[size_t(Bars.LastItemIndex)];
        // The path is kept in two forms: Cmd holds the contracted one, CmdExpanded the full one
        // that the picture lookup uses.
        r.CmdExpanded = file;
        r.Cmd = qorrin::ContractHostPath(file);
        r.Menu = item->text();
        r.Button = HostIconLibrary + QStringLiteral(",14");
        r.ButtonExpanded = ExpandItemPath(HostIconLibrary) + QStringLiteral(",14");
        r.Iconic = QStringLiteral("1");
    }
    TreeView1_NodeClick(item);
    TreeView1->setSelectedItem(item);
    item->ensureVisible();
    FocusTreeOrPreview();
    // The record is looked up again by its node, so no reference into the table is held while the
    // bar file is read.
    if (const ButtonItem* r = Bars.Record(item))
        (void)Icons->SetItemImage(item, r->ButtonExpanded, r->CmdExpanded); // a missing picture keeps none

    if (!loaded) {
        // Reading comes before the search for a link back, which goes through the node's children.
        Bars.ReadButtonBar(file, item);
        const QString backKey = Bars.NewItemKey();
        bool linksBack = false;
        // A bar that leads back to the main bar already gets no second link. Commands are expanded
        // before the comparison, so a contracted path is recognised too.
        for (const Node& child : item->childNodes())
            if (const ButtonItem* c = Bars.Record(child);
                c && Bars.IsMainBar(ExpandPath(c->Cmd))) {
                linksBack = true;
                break;
            }
        if (!linksBack) {
            const QString text = GetResourceString(2006);
            // The link back becomes the first item of the sub-bar, or its single child if the file
            // gave no items.
            const Node back = item->child() ? TreeView1->add(item->child(), Relation::Previous, backKey, text)
                                            : TreeView1->add(item, Relation::Child, backKey, text);
            if (back) {
                back->setTag(TagButton);
                Bars.NewItemRecord(backKey);
                ButtonItem& b = Bars.ItemTable[size_t(Bars.LastItemIndex)];
                b.CmdExpanded = Bars.mstrMainBarFile;
                b.Cmd = qorrin::ContractHostPath(Bars.mstrMainBarFile);
                b.Menu = text;
                b.Button = HostIconLibrary + QStringLiteral(",15");
                b.ButtonExpanded = ExpandItemPath(HostIconLibrary) + QStringLiteral(",15");
                (void)Icons->SetItemImage(back, b.ButtonExpanded, b.CmdExpanded); // a missing picture keeps none
                // The added link is not in the bar's file yet, so the sub-bar itself counts as
                // changed, besides the bar that holds it.
                if (ButtonItem* bar = Bars.Record(item))
                    bar->Changed = -1;
            }
        }
    }
    UpdateBarListButton();
    if (const Node holder = item->parent())
        BuildPreviewBar(holder);
    // For a linked bar this opens the node that already holds the items; the new button has no
    // children to show.
    OpenLinkedBar(loaded ? loaded : item);
    SetMePos(-1);
}

// Selects the first item of the bar, not the bar's own node. An empty bar is expanded, but the
// selection stays where it was.
void frmMain::OpenLinkedBar(const Node& bar)
{
    if (!bar || !bar->isValid())
        return;
    if (bar != mtvRootNode) {
        bar->setExpanded(true);
        TreeView1_Expand(bar); // the expand event of a node the program opens
    }
    const Node first = bar->child();
    if (!first)
        return;
    TreeView1_NodeClick(first);
    TreeView1->setSelectedItem(first);
    first->ensureVisible();
}

// ---- Add Me ------------------------------------------------------------------------------

void frmMain::mnuEditAddMe_Click()
{
    if (!mtvRootNode)
        return;
    // Selecting the last item of the main bar makes both additions land at its end, whatever was
    // selected before. A bar of A and B becomes A, B, separator, new button; a bar that ends in a
    // separator gets no second one.
    if (const Node first = mtvRootNode->child()) {
        mtvSelectedNode = first->lastSibling();
        if (!Is(mtvSelectedNode, TagSeparator))
            mnuEditAddseparator_Click();
    }
    // An unchanged index afterwards is the sign that no button was made. Without that test the
    // lines below would overwrite the record of another item.
    const int before = Bars.LastItemIndex;
    AddNewButton(AddPosition::After);
    if (Bars.LastItemIndex == before || !mtvSelectedNode)
        return;
    const Node item = mtvSelectedNode;
    item->setText(GetResourceString(2002));
    // No ".exe" on this system: the program is its bare name.
    const QString folder = platform::programFolder();
    ButtonItem& r = Bars.ItemTable[size_t(Bars.LastItemIndex)];
    // Names are appended without a separator, so the folder has to end in one. Both forms of the
    // command hold the same full path here.
    r.Cmd = r.CmdExpanded = folder + QStringLiteral("Velmot");
    r.Button = r.ButtonExpanded = folder + QStringLiteral("Orvane TC Editors.icl,42");
    r.Path = folder;
    r.Menu = Title();
    (void)Icons->SetItemImage(item, r.ButtonExpanded, r.CmdExpanded); // a missing picture keeps "i8"
    SyncPreviewImage(item);
    // AddNewButton clicked the item while its record was still bare, so it is clicked again now
    // that the fields are filled.
    TreeView1_NodeClick(item);
}

// ---- Files and folders ---------------------------------------------------------------

void frmMain::AddFileItem(const QString& strPath, bool blnAddNew, bool blnAsFolderCommand)
{
    const QString command = qorrin::ContractHostPath(strPath);
    // Asked before anything changes, so a refusal leaves the bar as it was. The path is compared
    // as it came in, not in its contracted form.
    if (ConfirmDuplicateCommand(strPath))
        return;
    if (blnAddNew)
        AddNewButton(AddPosition::After);
    // These fields belong to the selected item: the button just made if blnAddNew is set,
    // otherwise the user's own choice, whose command is replaced.
    txtCommand->setText(blnAsFolderCommand ? QStringLiteral("cd ") + command : command);
    txtIconFile->setText(command);
    txtStartPath->setText(GetFolderFromPath(command));
    if (AutoChangeTitle != 0 && mtvSelectedNode) {
        QString title = GetFileNameFromPath(command);
        // The plain name is the setting; the leading :: picks the function of the same name.
        if (RemoveExtension != 0)
            title = ::RemoveExtension(title);
        // The tree gets the shortened caption, while the tooltip field keeps the whole title.
        mtvSelectedNode->setText(ShortCaption(title));
        txtToolTip->setText(title);
    }
    if (mtvSelectedNode) {
        // With file icons off the lookup is not even tried. A failed lookup ends in "i6" as well.
        if (ShowFileIcon == 0 || !Icons->SetItemImage(mtvSelectedNode, strPath, strPath))
            mtvSelectedNode->setImage(QStringLiteral("i6"));
        SyncPreviewImage(mtvSelectedNode);
    }
    // Only filling an existing item moves the selection on. After an added button this could leave
    // a spare empty one behind it.
    if (!blnAddNew)
        SelectNextOrAddButton();
    SetDocumentChanged(true);
    // The selection may have moved by now, but only to a sibling, so it still stands for the same
    // bar.
    Bars.MarkBarChanged(mtvSelectedNode);
}

void frmMain::AddFolderItem(const QString& strPath, bool blnAddNew)
{
    if (ConfirmDuplicateCommand(strPath))
        return;
    if (blnAddNew)
        AddNewButton(AddPosition::After);
    txtCommand->setText(QStringLiteral("cd ") + qorrin::ContractHostPath(strPath));
    if (AutoChangeTitle != 0 && mtvSelectedNode) {
        QString path = strPath;
        // A closing backslash would leave no name behind it: "c:\work\" is cut to "c:\work" and
        // gives the title "work".
        if (path.endsWith(QLatin1Char('\\')))
            path.chop(1);
        const QString title = GetFileNameFromPath(path);
        mtvSelectedNode->setText(ShortCaption(title));
        txtToolTip->setText(title);
    }
    txtIconFile->setText(QStringLiteral("%Commander_Path%\\Totalcmd.exe,1"));
    if (mtvSelectedNode) {
        // AddFileItem looks the picture up by the picked path; here the paths come from the item's
        // record, so the lookup follows the field changes above.
        const ButtonItem* r = Bars.Record(mtvSelectedNode);
        if (ShowFileIcon == 0)
            mtvSelectedNode->setImage(QStringLiteral("i7"));
        else if (r)
            (void)Icons->SetItemImage(mtvSelectedNode, r->ButtonExpanded, r->CmdExpanded); // a missing picture keeps the old
        SyncPreviewImage(mtvSelectedNode);
    }
    if (!blnAddNew)
        SelectNextOrAddButton();
    SetDocumentChanged(true);
    Bars.MarkBarChanged(mtvSelectedNode);
}

// Carries a run of picks from one item to the next, and adds a button when the filled item was the
// last in its bar. It does nothing while AutoCreateCommand is 0. A following item is selected as
// it is, even if it has a command already.
void frmMain::SelectNextOrAddButton()
{
    if (AutoCreateCommand == 0 || !mtvSelectedNode)
        return;
    const Node next = mtvSelectedNode->next();
    if (!next) {
        AddNewButton(AddPosition::After);
        return;
    }
    TreeView1_NodeClick(next);
    TreeView1->setSelectedItem(next);
}

// The start folder is that of the command's file if it exists, else that of the file
// ResolveCommandPath finds. Failing both, it is the rest of a "cd " command or the folder of
// mstrCommandPath. Items with the picture "i5" skip this and start from the windir variable.
void frmMain::BrowseForCommandFile()
{
    const QString p = ExpandPath(CutAtSlash(txtCommand->text()));
    QString start = StartsWithCd(p) ? p.mid(3) : GetFolderFromPath(mstrCommandPath);
    const bool internal =
        mtvSelectedNode && mtvSelectedNode->image().toString().compare(QLatin1String("i5"), Qt::CaseInsensitive) == 0;
    if (!internal) {
        if (!p.isEmpty() && FileExists(p)) {
            start = GetFolderFromPath(p);
        } else if (const QString found = Resolution.ResolveCommandPath(p, true); !IsDataNotFound(found)) {
            start = GetFolderFromPath(found);
        }
    } else {
        start = GetFolderFromPath(platform::environmentValue(QStringLiteral("windir")).value_or(QString()));
    }
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, start, QString(), kProgramsFilter, QString(), true, QString());
    // The picked file replaces the command of the selected item, and a cancelled dialog changes
    // nothing.
    if (dialog.Success)
        AddFileItem(dialog.FileName, false, false);
}

void frmMain::BrowseForCommandFolder()
{
    const QString text = txtCommand->text();
    const QString start = StartsWithCd(text) ? text.mid(3) : GetFolderFromPath(mstrCommandPath);
    QString folder = Resolution.ResolveCommandPath(start, false);
    // The marker for a path not found must not reach the dialog as a folder name, so it becomes an
    // empty one.
    if (IsDataNotFound(folder))
        folder.clear();
    const QString chosen = qorrin::ShowBrowseForFolder(folder, this, folder);
    if (!chosen.isEmpty())
        AddFolderItem(chosen, false);
}

// True tells the caller to stop: the command is in use and the user did not answer Yes. A command
// not yet in use gives false without a question.
bool frmMain::ConfirmDuplicateCommand(const QString& strCommand)
{
    const int index = Bars.FindItemByCommand(strCommand);
    if (index < 0)
        return false;
    QString barText;
    // A record can outlive its node. The brackets in the question then stay empty.
    if (const Node found = TreeView1->node(Bars.ItemTable[size_t(index)].Key))
        if (const Node bar = found->parent())
            barText = bar == mtvRootNode ? GetResourceString(2001) : bar->text();
    const QString text = strCommand + QStringLiteral("\n\n") + GetResourceString(3057) + QStringLiteral(" [") + barText
        + QStringLiteral("]\n\n") + GetResourceString(3058);
    return platform::ui::msgBox(text, platform::ui::Buttons::YesNo, platform::ui::MessageIcon::Question, 2, Title())
        != platform::ui::Answer::Yes;
}

// Works in two passes: the toolbar is first widened so that its buttons are laid out and can be
// measured, then set to the width they need, which may be smaller again.
void frmMain::UpdatePreviewBarWidth()
{
    // The buttons placed now, all in the row, so that their widths and
    // places read true; Qt's widths hold a drop-down button's arrow already.
    QLayout* row = tlbPreview->layout();
    tlbPreview->resize(std::max(tlbPreview->width(), tlbPreview->sizeHint().width()), tlbPreview->height());
    if (row)
        row->activate();
    int total = 0;
    int buttonWidth = 0;
    for (int n = 1; n <= tlbPreview->count(); ++n) {
        const Button b = tlbPreview->button(n);
        const int width = b->rect().width();
        total += width;
        if (b->style() == ButtonStyle::Default)
            buttonWidth = std::max(buttonWidth, width);
    }
    // Without a measured button of the default style the icon size stands in: icons of 32 give 40.
    // It also keeps the division below from meeting zero.
    if (buttonWidth <= 0)
        buttonWidth = ButtonBarIconsSize + 8;
    // Never below what the toolbar needs for every button (its margins and
    // spacing too): a narrower toolbar hides the last ones behind its arrow.
    tlbPreview->resize(std::max(total, tlbPreview->sizeHint().width()), tlbPreview->height());
    if (row)
        row->activate();
    // The scroll bar counts buttons, not pixels. A page is the number of widest buttons that fit,
    // rounded to the nearest: 600 pixels at 40 each give 15. It is held at 1 or more, so a narrow
    // window can still page.
    HScroll1->setMaximum(tlbPreview->count());
    const int n = int(std::lround(double(centralWidget()->width()) / buttonWidth));
    HScroll1->setPageStep(n >= 1 ? n : 1);
}

} // namespace velmot
