// The View, Search and Help commands that are more than a flag toggle: the
// tree's Expand and Collapse, the find window, help and about, the toolbar's
// right click and its menu, and the command list's context menu.
#include "drusk/frmMain.h"

#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/frmAbout.h"
#include "common/frmSearchFor.h"
#include "common/frmToolbarCustomize.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "drusk/mProgramSettings.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

#include <QMenu>

namespace drusk {

using platform::ui::Button;
using platform::ui::Node;

namespace {

constexpr int kRoom = 4096;

int OnePixelX()
{
    return TwipsPerPixelX > 0 ? TwipsPerPixelX : platform::ui::twipsPerPixelX();
}

} // namespace

void frmMain::ConnectViewCommands()
{
    auto on = [this](const char* name, void (frmMain::*handler)()) {
        if (QAction* item = platform::ui::findMenuItem(this, QString::fromLatin1(name)))
            connect(item, &QAction::triggered, this, handler);
    };
    on("mnuViewExpandAll", &frmMain::mnuViewExpandAll_Click);
    on("mnuViewCollapseAll", &frmMain::mnuViewCollapseAll_Click);
    on("mnuSearchFind", &frmMain::mnuSearchFind_Click);
    on("mnuSearchFindNext", &frmMain::mnuSearchFindNext_Click);
    on("mnuHelpHelpTopics", &frmMain::mnuHelpHelpTopics_Click);
    on("mnuHelpAbout", &frmMain::mnuHelpAbout_Click);
    on("mnuToolbarCustomize", &frmMain::mnuToolbarCustomize_Click);
    on("mnuViewOptions", &frmMain::mnuViewOptions_Click);
    connect(Toolbar1, &platform::ui::Toolbar::mouseUp, this, &frmMain::Toolbar1_MouseUp);
    // Entries 0 to 7 of the command list's context menu; 9, 10 and 12 are the
    // whole-menu commands' own.
    const std::pair<int, void (frmMain::*)()> context[] = {
        {0, &frmMain::mnuListViewContextAdd_Click},        {1, &frmMain::mnuListViewContextRemove_Click},
        {3, &frmMain::mnuListViewContextSelectAll_Click},  {4, &frmMain::mnuListViewContextSelectActive_Click},
        {5, &frmMain::mnuListViewContextSelectInactive_Click}, {7, &frmMain::mnuListViewContextDefinition_Click}};
    for (const auto& [index, handler] : context)
        if (QAction* item = mnuListViewContextMenu->item(index))
            connect(item, &QAction::triggered, this, handler);
}

// Every node but the root expanded or collapsed; the tree is not drawn
// meanwhile. The root stays expanded.
void frmMain::SetAllExpanded(bool blnExpanded)
{
    TreeView1->beginUpdate();
    const Node& root = Document->mtvRootNode;
    for (const Node& node : TreeView1->nodes())
        if (node && node->isValid() && node != root && node->child())
            node->setExpanded(blnExpanded);
    if (root && root->isValid())
        root->setExpanded(true);
    TreeView1->endUpdate();
}

void frmMain::mnuViewExpandAll_Click()
{
    SetAllExpanded(true);
    if (const Node selected = TreeView1->selectedItem())
        selected->ensureVisible();
}

void frmMain::mnuViewCollapseAll_Click()
{
    SetAllExpanded(false);
    const Node& root = Document->mtvRootNode;
    if (!root || !root->isValid())
        return;
    if (const Node first = root->child()) {
        TreeView1->setSelectedItem(first);
        TreeNodeClick(first);
    }
}

void frmMain::mnuSearchFind_Click()
{
    ShowSearchWindow();
    mblnFindWindowOpened = true;
}

void frmMain::mnuSearchFindNext_Click()
{
    SearchWindow().FindNextString();
}

void frmMain::mnuHelpHelpTopics_Click()
{
    ShowHelpFile(this);
}

void frmMain::mnuHelpAbout_Click()
{
    frmAbout about(this);
    platform::ui::showModal(&about);
}

void frmMain::mnuToolbarCustomize_Click()
{
    frmToolbarCustomize dialog(this);
    platform::ui::showModal(&dialog);
}

void frmMain::Toolbar1_MouseUp(int button, int shift, double x, double y)
{
    Q_UNUSED(shift);
    Q_UNUSED(y); // only the horizontal position decides
    if (button != 2)
        return;
    // Read at each release, so a change in the file counts at once.
    const int ignore = WholeNumber(ProgramProfile().ReadValue(QStringLiteral("Drusk"),
                                                              QStringLiteral("ToolbarIgnoreRightClick"),
                                                              QStringLiteral("0"), SuiteSettingsFile, kRoom))
                           .value_or(0);
    const Button find = Toolbar1->button(QStringLiteral("q"));
    const bool onFind = find && x > find->leftTwips() + OnePixelX() &&
                        x < find->leftTwips() + find->widthTwips() - OnePixelX();
    if (onFind && ignore == 0) {
        if (mnuSearchFindNext->isEnabled())
            mnuSearchFindNext_Click();
        return;
    }
    (void)platform::ui::popupMenu(mnuToolbar);
}

void frmMain::mnuListViewContextAdd_Click()
{
    AddOrRemoveSelectedCommands(true);
}

void frmMain::mnuListViewContextRemove_Click()
{
    AddOrRemoveSelectedCommands(false);
}

void frmMain::mnuListViewContextSelectAll_Click()
{
    SelectCommandsByState(3);
}

void frmMain::mnuListViewContextSelectActive_Click()
{
    SelectCommandsByState(4);
}

void frmMain::mnuListViewContextSelectInactive_Click()
{
    SelectCommandsByState(5);
}

void frmMain::mnuListViewContextDefinition_Click()
{
    RunEditCommand(QStringLiteral("mnuEditDefinition"));
}

// ---- The find window's side ---------------------------------------------------

int frmMain::LinesCount() const
{
    return Catalogue.LinesCount();
}

CommandListFindStep::CategoryShown frmMain::ShownCategories() const
{
    const platform::ui::Item selected = ListView2->selectedItem();
    if (!selected)
        return CategoryShown::None;
    return selected->index() == 1 ? CategoryShown::All : CategoryShown::One;
}

QWidget* frmMain::FindFocusList() const
{
    return ListView1;
}

QAction* frmMain::FindNextMenuItem() const
{
    return mnuSearchFindNext;
}

} // namespace drusk
