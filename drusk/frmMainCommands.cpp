// Commands of the command list put into the menu tree and taken out again.
// A command may stand in several items; the catalogue keeps every item
// holding it, so the in-menu mark and the row's key follow the items.
#include "drusk/frmMain.h"

#include "common/ProgramServices.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "drusk/mProgramSettings.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

namespace drusk {

using platform::ui::Item;
using platform::ui::Node;

namespace {

bool TagIs(const Node& node, const QString& tag)
{
    return node && node->isValid() && node->tag().toString().compare(tag, Qt::CaseInsensitive) == 0;
}

void PaintRow(const Item& row, const QColor& colour)
{
    for (int i = 0; i <= 2; ++i)
        row->setSubItemForeColor(i, colour);
}

} // namespace

void frmMain::ToggleCommandInMenu(bool blnSelectNewItem)
{
    const Item row = mliCurrentListItem;
    if (!row || !row->isValid())
        return;
    const QString rowTag = row->tag().toString();
    if (rowTag.compare(TagCommentBlock, Qt::CaseInsensitive) == 0
        || rowTag.compare(TagCommentLine, Qt::CaseInsensitive) == 0)
        return;
    bool numeric = false;
    const int r = rowTag.toInt(&numeric);
    if (!numeric)
        return;

    Node anchor = Document->mtvSelectedNode;
    if (!anchor || !anchor->isValid())
        return;
    if (TagIs(anchor, TagRoot)) {
        if (anchor->children() > 0) {
            // Before the first top-level item.
            anchor = anchor->child();
            Document->mtvSelectedNode = anchor;
            mlngInsertRelation = 3;
        }
    } else if (TagIs(anchor->parent(), TagCommentBlock)) {
        platform::ui::msgBox(GetResourceString(3006), platform::ui::Buttons::OK,
                             platform::ui::MessageIcon::Information, 1,
                             LinkedProgramTitle());
        return;
    }
    Document->mblnDocumentChanged = true;

    if (!Catalogue.GetCommandExistInMenu(r)) {
        Catalogue.SetCommandExistInMenu(r, true);
        ++Document->mlngCommandsInMenu;
        const QString name = Catalogue.GetCommandName(r);
        const bool shift = platform::ui::currentShiftState() & platform::ui::ShiftMask;
        const QString caption = HotkeyTexts.GetHotkeyString(Catalogue, shift ? name : row->text(), name);
        row->setText(caption);
        const QString icon = GetIconKey(Catalogue.GetCommandCode(r), true);
        const Node item = TreeView1->add(anchor, static_cast<platform::ui::Relation>(mlngInsertRelation),
                                         Document->MakeNodeKey(QString::number(r)), caption, icon, icon);
        if (!item) {
            platform::ui::beep();
            return;
        }
        item->setTag(TagCommand);
        if (blnSelectNewItem) {
            item->ensureVisible();
            TreeNodeClick(item);
            TreeView1->setSelectedItem(item);
            Document->mtvSelectedNode = item;
        }
        row->setSmallIcon(icon);
        Catalogue.SetCommandIconKey(r, icon);
        PaintRow(row, platform::ui::colorFromValue(CheckedCommandColor));
        // The row belongs to the newest item holding its command.
        (void)row->setKey(item->key()); // keys of new items are never taken
        Catalogue.SetCommandTreeNodeKey(r, item->key());
        Catalogue.AddCommandHolder(r, item->key());
    } else {
        // The anchor loses its highlight.
        anchor->setForeColor(TagIs(anchor, TagSeparator) ? Document->Settings.SeparatorLineForecolor
                                                          : Document->Settings.ForegroundColor);
        if (!TagIs(anchor, TagSeparator))
            Document->RestoreFolderIcons();
        anchor->setBackColor(Document->Settings.BackgroundColor);

        const Node item = TreeView1->node(row->key());
        QStringList left = Catalogue.RemoveCommandHolder(r, row->key());
        if (item && TagIs(item, TagCommand)) {
            Document->mtvSelectedNode = item;
            --Document->mlngCommandsInMenu;
            RemoveSelectedNode(false);
        }
        left.removeIf([this](const QString& key) { return !TreeView1->node(key); });
        if (!left.isEmpty()) {
            // Another item still holds the command: it stays marked, and the
            // row names that item now.
            (void)row->setKey(left.first()); // the tree's keys are the rows' own
            Catalogue.SetCommandTreeNodeKey(r, left.first());
        } else {
            Catalogue.SetCommandExistInMenu(r, false);
            if (row->smallIcon() == platform::ui::ImageRef(CheckedIconKey)) {
                row->setSmallIcon(UnCheckedIconKey);
                Catalogue.SetCommandIconKey(r, UnCheckedIconKey);
            }
            PaintRow(row, platform::ui::colorFromValue(InactiveCommandColor));
        }
    }
    UpdateCommandCountStatus();
}

void frmMain::RemoveSelectedNode(bool blnPreferNext)
{
    const Node gone = Document->mtvSelectedNode;
    if (!gone || !gone->isValid())
        return;
    const Node next = gone->next();
    const Node previous = gone->previous();
    Node chosen;
    int relation = 4;
    if (!next && !previous) {
        chosen = gone->parent();
        relation = 4;
    } else if (blnPreferNext) {
        chosen = next ? next : previous;
        relation = next ? 2 : 3;
    } else {
        chosen = previous ? previous : next;
        relation = previous ? 3 : 2;
    }
    mlngInsertRelation = relation;
    (void)TreeView1->remove(gone); // the node is of this tree, checked above
    Document->mtvSelectedNode = chosen;
    if (chosen && chosen->isValid()) {
        TreeNodeClick(chosen);
        chosen->ensureVisible();
        TreeView1->setSelectedItem(chosen);
        // A menu left as the selection takes the next item after it, not into it.
        if (TagIs(chosen, TagPopup))
            mlngInsertRelation = 2;
    }
    Document->mblnDocumentChanged = true;
}

} // namespace drusk
