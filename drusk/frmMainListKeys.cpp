// The command list in use: its keys, mouse and focus, the label edit of a
// description, the search the find window runs through it, and the
// selection helpers that act on several rows at once.
#include "drusk/frmMain.h"

#include "common/ctlIcons.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "common/mShortCaption.h"
#include "drusk/mProgramSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"

namespace drusk {

using platform::ui::Item;
using platform::ui::Node;
using namespace platform::ui::keys;

namespace {


bool RowTagIs(const Item& row, const QString& tag)
{
    return row && row->isValid() && row->tag().toString().compare(tag, Qt::CaseInsensitive) == 0;
}

// The catalogue row a list row stands for; -1 for header and comment rows.
int CommandRowOf(const Item& row)
{
    if (!row || !row->isValid())
        return -1;
    bool numeric = false;
    const int r = row->tag().toString().toInt(&numeric);
    return numeric ? r : -1;
}

} // namespace

void frmMain::RunEditCommand(const QString& strName)
{
    // The Edit menu's items carry the editing commands; keys and mouse run
    // the same commands through them.
    if (QAction* action = platform::ui::findMenuItem(this, strName))
        action->trigger();
}

// ---- Selection helpers ------------------------------------------------------

bool frmMain::HasMultipleSelection() const
{
    int selected = 0;
    for (int i = 1; i <= ListView1->count(); ++i)
        if (ListView1->item(i)->selected() && ++selected == 2)
            return true;
    return false;
}

void frmMain::ToggleSelectedCommands()
{
    if (!HasMultipleSelection()) {
        ToggleCommandInMenu(true);
        return;
    }
    const int rows = ListView1->count();
    for (int i = 1; i <= rows; ++i) {
        const Item row = ListView1->item(i);
        if (row && row->selected()) {
            mliCurrentListItem = row;
            ToggleCommandInMenu(true);
        }
    }
}

void frmMain::SelectCommandsByState(int lngMode)
{
    int count = 0;
    for (const Item& row : ListView1->items()) {
        const int r = CommandRowOf(row);
        // Only command rows are chosen: a header or comment row selected
        // before would otherwise ride along with the rows counted and acted on.
        if (r < 0) {
            row->setSelected(false);
            continue;
        }
        bool select = true;
        if (lngMode == 4)
            select = Catalogue.GetCommandExistInMenu(r);
        else if (lngMode == 5)
            select = !Catalogue.GetCommandExistInMenu(r);
        row->setSelected(select);
        count += select ? 1 : 0;
    }
    platform::ui::StatusPanel* panel = StatusBar1->panel(2);
    panel->setText(InsertNumber(GetResourceString(3023), count));
    const QString picture = lngMode == 4 ? CheckedIconKey : lngMode == 5 ? UnCheckedIconKey : RootIconKey;
    if (ctlIcons1->ImageList)
        panel->setPicture(ctlIcons1->ImageList->picture(picture));
}

void frmMain::ToggleCommandAndStepNext()
{
    const Item current = mliCurrentListItem;
    const bool valid = current && current->isValid();
    const int step = !valid || current->index() == ListView1->count() ? 0 : 1;
    ToggleCommandInMenu(true);
    if (!valid)
        return;
    current->setSelected(false);
    const Item next = ListView1->item(current->index() + step);
    if (!next)
        return;
    ListView1_ItemClick(next);
    next->setSelected(true);
    next->ensureVisible();
}

// ---- Find -------------------------------------------------------------------

int frmMain::FindString(const QString& strString, int lngStartItem, int lngColumnNo, int lngWholeWord)
{
    const QString sought = lngWholeWord == 1 ? QLatin1Char(' ') + strString + QLatin1Char(' ') : strString;
    const int last = Catalogue.LinesCount();
    int i = std::max(lngStartItem, 0);
    for (; i <= last; ++i) {
        const int type = Catalogue.GetCommandType(i);
        if (type != 0 && type != 1)
            continue;
        QString field = lngColumnNo == 0   ? Catalogue.GetCommandMenuDescription(i)
                        : lngColumnNo == 1 ? Catalogue.GetCommandName(i)
                                           : Catalogue.GetCommandCode(i);
        if (lngWholeWord == 1)
            field = QLatin1Char(' ') + field + QLatin1Char(' ');
        if (!field.contains(sought, Qt::CaseInsensitive))
            continue;
        // The row that shows command i; its key follows the item holding
        // the command, so every key the row may carry is tried.
        Item hit;
        for (const QString& key : {Catalogue.GetCommandListItemKey(i), Catalogue.GetCommandTreeNodeKey(i),
                                   QStringLiteral("cm_") + QString::number(i)}) {
            const Item row = key.isEmpty() ? Item() : ListView1->item(key);
            if (CommandRowOf(row) == i) {
                hit = row;
                break;
            }
        }
        if (!hit) {
            // Another category holds the hit: above every row, so the find
            // window shows all categories and searches again.
            return last + 2;
        }
        // The hit becomes the only selection and the current row, so the
        // commands that follow act on it alone.
        ListView1->clearSelection();
        ListView1->setSelectedItem(hit);
        ListView1_ItemClick(hit);
        hit->ensureVisible();
        return i + 1;
    }
    // No hit: past the end, so the find window ends the search.
    return std::max(lngStartItem, last + 1) + 1;
}

// ---- Keys -------------------------------------------------------------------

void frmMain::ListView1_KeyDown(int& keyCode, int shift)
{
    UnloadOnEscape(this, keyCode);
    if (keyCode == kKeyEsc)
        return;
    const bool ctrl = (shift & platform::ui::CtrlMask) != 0;
    const bool alt = (shift & platform::ui::AltMask) != 0;
    if (keyCode == kKeyF2) {
        mblnCommandListActive = true;
        RunEditCommand(QStringLiteral("mnuEditRename"));
    } else if (ctrl && (keyCode == kKeyC || keyCode == kKeyInsert)) {
        // The key-up copies; the control's own copy would fill the clipboard first.
        keyCode = 0;
    } else if (ctrl && keyCode == kKeyUp) {
        keyCode = 0;
        RunEditCommand(QStringLiteral("mnuEditMoveUp"));
    } else if (ctrl && keyCode == kKeyDown) {
        keyCode = 0;
        RunEditCommand(QStringLiteral("mnuEditMoveDown"));
    } else if (ctrl && keyCode == kKeyRight) {
        keyCode = 0;
        RunEditCommand(QStringLiteral("mnuEditMoveTo"));
    } else if (ctrl && keyCode == kKeyA) {
        // The key-up selects the command rows only, not the list's every row.
        keyCode = 0;
    } else if (alt && (keyCode == kKeyUp || keyCode == kKeyDown)) {
        RunEditCommand(QStringLiteral("mnuEditDefinition"));
        TreeView1->setFocus();
    }
}

void frmMain::ListView1_KeyUp(int& keyCode, int shift)
{
    const bool ctrl = (shift & platform::ui::CtrlMask) != 0;
    if (keyCode == kKeySpace) {
        if (ctrl)
            ToggleCommandAndStepNext();
        else
            ToggleSelectedCommands();
    } else if (keyCode == kKeyApps) {
        (void)platform::ui::popupMenu(RowTagIs(mliCurrentListItem, TagCommentBlock) ? mnuCategoryList
                                                                                      : mnuListViewContext);
    } else if (ctrl && keyCode == kKeyA) {
        SelectCommandsByState(3);
    } else if (ctrl && keyCode == kKeyF7) {
        SelectCommandsByState(4);
    } else if (ctrl && keyCode == kKeyF8) {
        SelectCommandsByState(5);
    } else if (ctrl && (keyCode == kKeyC || keyCode == kKeyInsert)) {
        if (mliCurrentListItem && mliCurrentListItem->isValid())
            CopyListItemToClipboard(mliCurrentListItem, 2);
    }
}

void frmMain::ListView2_KeyDown(int& keyCode, int)
{
    UnloadOnEscape(this, keyCode);
}

// ---- Mouse and focus --------------------------------------------------------

void frmMain::ListView1_MouseDown(int, int, double, double)
{
    // The rows already selected stay so: a press on them starts the drag
    // of all of them.
    mblnCommandListActive = true;
}

void frmMain::ListView1_MouseUp(int button, int shift, double x, double y)
{
    if (button == platform::ui::RightButton) {
        // A right click makes the row under the mouse current, as a left one does.
        if (const Item row = ListView1->hitTest(x, y))
            ListView1_ItemClick(row);
        const Item row = mliCurrentListItem;
        if (RowTagIs(row, TagCommentLine))
            return;
        (void)platform::ui::popupMenu(RowTagIs(row, TagCommentBlock) ? mnuCategoryList : mnuListViewContext);
    } else if (shift == platform::ui::AltMask) {
        RunEditCommand(QStringLiteral("mnuEditDefinition"));
    }
}

void frmMain::ListView1_DblClick()
{
    ToggleCommandInMenu(true);
}

void frmMain::ListView1_GotFocus()
{
    mblnCommandListActive = true;
}

// ---- Label edit of a description --------------------------------------------

void frmMain::ListView1_BeforeLabelEdit(bool& cancel)
{
    // The editor would cut a longer text, and the rename keep the cut one.
    if (CommandRowOf(mliCurrentListItem) < 0 || TooLongToEditInPlace(mliCurrentListItem->text(), LinkedProgramTitle()))
        cancel = true;
}

void frmMain::ListView1_AfterLabelEdit(bool& cancel, QString& newText)
{
    if (cancel)
        return;
    const int r = CommandRowOf(mliCurrentListItem);
    if (r < 0)
        return;
    // Every item of the command takes the text; "x" items name no row.
    for (const Node& node : TreeView1->nodes()) {
        if (NodeKeyRow(node->key()) == r) {
            node->setText(newText);
            Document->mblnDocumentChanged = true;
        }
    }
    mliCurrentListItem->setText(newText);
}

} // namespace drusk
