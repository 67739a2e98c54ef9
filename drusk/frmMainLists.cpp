// The main window's category and command lists, the View toggles that lay
// the panes out, and the progress steps the document calls.
#include "drusk/frmMain.h"

#include "common/cSplitter.h"
#include "common/ctlIcons.h"
#include "common/frmProgress.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "drusk/mProgramSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"

namespace drusk {

using platform::ui::Item;

// ---- Category list ----------------------------------------------------------

void frmMain::FillCategoryList()
{
    for (platform::ui::MenuArray* menu : {mnuCategoryListItems1, mnuCategoryListItems2})
        for (int i = menu->upperBound(); i >= 1; --i)
            menu->unload(i);
    ListView2->clear();
    if (Item all = ListView2->add(0, QString(), Catalogue.GetCategoryName(0)))
        all->setTag(Catalogue.GetCategoryIndex(0));
    for (int i = 1; i <= Catalogue.CategoryListCount(); ++i) {
        if (Item row = ListView2->add(0, QString(), Catalogue.GetCategoryName(i)))
            row->setTag(Catalogue.GetCategoryIndex(i));
        for (platform::ui::MenuArray* menu : {mnuCategoryListItems1, mnuCategoryListItems2}) {
            QAction* entry = i >= 2 ? menu->load(i - 1) : menu->item(0);
            if (!entry)
                continue;
            entry->setText(Catalogue.GetCategoryName(i));
            platform::ui::setTag(entry, Catalogue.GetCategoryIndex(i));
        }
    }
    csp2_Resize();
}

void frmMain::ListView2_ItemClick(const Item& item)
{
    if (!item || !item->isValid())
        return;
    item->setSelected(true);
    ListView2->setSelectedItem(item);
    item->ensureVisible();
    ShowCategoryCommands();
    int commands = 0;
    for (const Item& row : ListView1->items()) {
        bool number = false;
        row->tag().toString().toInt(&number);
        commands += number ? 1 : 0;
    }
    platform::ui::StatusPanel* panel = StatusBar1->panel(2);
    panel->setText(InsertText(InsertNumber(GetResourceString(3401), commands), item->text()));
    if (ctlIcons1->ImageList)
        panel->setPicture(ctlIcons1->ImageList->picture(CheckedIconKey));
    UpdateCategoryMenuState();
}

void frmMain::ShowCategoryCommands()
{
    const Item selected = ListView2->selectedItem();
    Catalogue.Look.SortedList = SortedList;
    ListView1->setSorted(false);
    if (!selected || selected->index() == 1)
        Catalogue.ShowCommands(0, true, *ListView1);
    else
        Catalogue.ShowCommands(selected->tag().toString().toInt() + 1, false, *ListView1);
    ApplyListSortSettings();
    UpdateCategoryMenuState();
    if (ListView1->count() > 0)
        mliCurrentListItem = ListView1->item(1);
}

void frmMain::ShowAllCategory()
{
    if (Item all = ListView2->item(1)) {
        ListView2->setSelectedItem(all);
        all->setSelected(true);
    }
    Catalogue.Look.SortedList = SortedList;
    ListView1->setSorted(false);
    Catalogue.ShowCommands(0, true, *ListView1);
    // The status bar stays as it was: row 1 becomes current without the
    // row click that would write it.
    ApplyListSortSettings(false);
}

void frmMain::UpdateCategoryMenuState()
{
    if (QAction* item = mnuListViewContextMenu->item(12))
        item->setEnabled(!(SortedList != 0 && CategoryListVisible == 0));
}

// ---- Command list -----------------------------------------------------------

void frmMain::ApplyListSortSettings(bool blnClickFirstRow)
{
    ListView1->setSorted(SortedList != 0);
    mnuViewSortList->setChecked(SortedList != 0);
    if (const platform::ui::Button sorted = Toolbar1->button(QStringLiteral("n")))
        sorted->setValue(SortedList != 0);
    if (SortedColumn < 1 || SortedColumn > 4)
        SortedColumn = 3;
    if (SortOrder < 0 || SortOrder > 1)
        SortOrder = 1;
    // The column click turns the list's order back to the remembered one.
    ListView1->setSortOrder((SortOrder + 1) % 2 == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    ListView1_ColumnClick(SortedColumn);
    if (ListView1->count() > 0) {
        if (Item selected = ListView1->selectedItem())
            selected->setSelected(false);
        const Item first = ListView1->item(1);
        if (blnClickFirstRow) {
            ListView1_ItemClick(first);
        } else {
            mliCurrentListItem = first;
            HideSortKeyColumn();
        }
        first->setSelected(true);
    }
}

void frmMain::ListView1_ItemClick(const Item& item)
{
    if (!item || !item->isValid())
        return;
    mliCurrentListItem = item;
    mblnCommandListActive = true;
    platform::ui::StatusPanel* panel = StatusBar1->panel(2);
    panel->setText(StatusCurrentMenuText());
    if (ctlIcons1->ImageList)
        panel->setPicture(ctlIcons1->ImageList->picture(FolderOpenedIconKey));
    HideSortKeyColumn();
}

void frmMain::ListView1_ColumnClick(int lngColumn)
{
    HideSortKeyColumn();
    if (lngColumn == 4 || lngColumn < 1 || lngColumn > 4 || SortedList == 0)
        return;
    for (int c = 1; c <= 4; ++c)
        ListView1->setColumnIcon(c, QVariant());
    ListView1->setSortKey(lngColumn == 1 ? 0 : lngColumn == 2 ? 1 : 3);
    // The sorted column reverses the list's order; another takes the remembered one.
    const int current = ListView1->sortOrder() == Qt::AscendingOrder ? 0 : 1;
    const int order = lngColumn == SortedColumn ? (current == 0 ? 1 : 0) : SortOrder;
    ListView1->setSortOrder(order == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    ListView1->setColumnIcon(lngColumn, order + 1);
    SortOrder = order;
    SortedColumn = lngColumn;
}

// ---- View -------------------------------------------------------------------

void frmMain::mnuViewToolbar_Click()
{
    ToolbarVisible = ToolbarVisible == 1 ? 0 : 1;
    Toolbar1->setVisible(ToolbarVisible == 1);
    mnuViewToolbar->setChecked(ToolbarVisible == 1);
    ResizeForm();
}

void frmMain::mnuViewStatusBar_Click()
{
    StatusBarVisible = StatusBarVisible == 1 ? 0 : 1;
    StatusBar1->setVisible(StatusBarVisible == 1);
    mnuViewStatusBar->setChecked(StatusBarVisible == 1);
    ResizeForm();
}

void frmMain::mnuViewShowCommandList_Click()
{
    const bool show = CmmandListVisible != 1;
    CmmandListVisible = show ? 1 : 0;
    mnuViewShowCommandList->setChecked(show);
    if (const platform::ui::Button list = Toolbar1->button(QStringLiteral("o")))
        list->setValue(show);
    for (QAction* item : {mnuViewVerticalPanels, mnuViewSwapPanels, mnuViewShowCategoryList})
        item->setEnabled(show);
    if (cSp->Swapped)
        cSp->SetLeftPanelVisible(show);
    else
        cSp->SetRightPanelVisible(show);
}

void frmMain::mnuViewShowCategoryList_Click()
{
    if (CategoryListVisible == 1) {
        CategoryListVisible = 0;
        mnuViewShowCategoryList->setChecked(false);
        csp2->SetLeftPanelVisible(false);
        const Item selected = ListView2->selectedItem();
        if (selected && selected->index() != 1)
            ShowAllCategory();
    } else {
        CategoryListVisible = 1;
        mnuViewShowCategoryList->setChecked(true);
        csp2->SetLeftPanelVisible(true);
    }
    UpdateCategoryMenuState();
}

void frmMain::mnuViewVerticalPanels_Click()
{
    int direction;
    if (VerticalPanels == 1) {
        VerticalPanels = 2;
        mnuViewVerticalPanels->setChecked(false);
        direction = 2;
    } else {
        VerticalPanels = 1;
        mnuViewVerticalPanels->setChecked(true);
        direction = 1;
    }
    QWidget* first = cSp->Swapped ? picSpliterContainer2 : static_cast<QWidget*>(TreeView1);
    QWidget* second = cSp->Swapped ? static_cast<QWidget*>(TreeView1) : picSpliterContainer2;
    cSp->CreateSplitter(picSpliterContainer, fraSpliter, first, second, direction, SplitPosition, 3, 0, 0, 0, 0);
}

void frmMain::mnuViewSwapPanels_Click()
{
    cSp->SwapPanels();
    SwapPanel = cSp->Swapped ? 1 : 0;
}

void frmMain::mnuViewSortList_Click()
{
    for (int c = 1; c <= 4; ++c)
        ListView1->setColumnIcon(c, QVariant());
    SortedList = SortedList == 0 ? 1 : 0;
    ShowCategoryCommands();
    platform::ui::StatusPanel* panel = StatusBar1->panel(2);
    panel->setText(StatusCurrentMenuText());
    if (ctlIcons1->ImageList)
        panel->setPicture(ctlIcons1->ImageList->picture(FolderOpenedIconKey));
}

// ---- The document's window steps ----------------------------------------------

void frmMain::SetStartMenuChecked(bool blnChecked)
{
    mnuEditInsertStartMenu->setChecked(blnChecked);
}

void frmMain::SetHelpBreakChecked(bool blnChecked)
{
    mnuEditInsertHelpBreak->setChecked(blnChecked);
}

void frmMain::ProgressStart(const QString& strCaption, int lngMax)
{
    ProgressWindow().Start(strCaption, lngMax);
}

void frmMain::ProgressIncrease()
{
    ProgressWindow().Increase();
}

void frmMain::ProgressFinish()
{
    ProgressWindow().Finish();
}

QString frmMain::GetIconKey(const QString& strCode, bool blnTicked) const
{
    return ctlIcons1->GetIconKey(strCode, blnTicked);
}

} // namespace drusk
