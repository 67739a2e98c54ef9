// The bar-list button: the bars of the main bar, nested, in the bar list
// window or as a flat pop-up menu; choosing one shows it.
#include "velmot/frmMain.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mPaths.h"
#include "platform/ui/menus.h"
#include "velmot/frmBarList.h"

#include <QCursor>
#include <QMenu>

namespace velmot {

using platform::ui::Node;

// A click on the bar-list button copies the nested bars into the list window, then shows that
// window or builds a pop-up menu from its tree. The window object is therefore needed even when
// only the menu appears. Bar entries carry a node key as their data, and mnuBarsList_Click looks
// that key up in the main tree, so both trees must use the same keys. This setup is meant to run
// once, as each call makes another menu.
void frmMain::ConnectBarListEvents()
{
    mnuBars = new QMenu(this);
    mnuBars->setObjectName(QStringLiteral("mnuBars"));
    mnuBarsList = new platform::ui::MenuArray(mnuBars, QStringLiteral("mnuBarsList"), QStringLiteral("1"), this);
    if (QAction* separator = mnuBarsList->load(1)) {
        separator->setText(QString());
        separator->setSeparator(true);
    }
    connect(mnuBarsList, &platform::ui::MenuArray::click, this, &frmMain::mnuBarsList_Click);
    connect(tlbButtonBarList, &platform::ui::Toolbar::buttonClick, this, &frmMain::tlbButtonBarList_ButtonClick);
}

void frmMain::tlbButtonBarList_ButtonClick()
{
    if (!BarList)
        BarList = new frmBarList(*this);
    // Copied at each click and before the menu is built, because BuildBarListMenu takes its
    // entries from this copy.
    BarList->CopyNestedBars(Bars.mstrMainBarFile);
    // Read at each click; Velmot never writes it.
    const QString asMenu =
        Profile ? Profile->ReadValue(QStringLiteral("Velmot"), QStringLiteral("ShowBarListAsMenu"), QStringLiteral("0"),
                                     SuiteSettingsFile, 4096)
                : QStringLiteral("0");
    // Only the exact text "0" shows the window; another value, such as "1", gives the menu.
    if (asMenu == QLatin1String("0")) {
        SetMePos(-2);
        BarList->show();
        BarList->raise();
        BarList->activateWindow();
        SetMePos(-1);
    } else {
        BuildBarListMenu();
        mnuBars->popup(QCursor::pos());
    }
}

void frmMain::BuildBarListMenu()
{
    // Entries 0 and 1, the main bar and the separator, stay loaded.
    for (int i = mnuBarsList->upperBound(); i >= 2; --i)
        mnuBarsList->unload(i);
    QAction* first = mnuBarsList->item(0);
    first->setText(QStringLiteral("1- ") + GetFileNameFromPath(Bars.mstrMainBarFile));
    first->setData(mtvRootNode ? mtvRootNode->key() : QString());
    // The nesting is not shown: the nodes in the order they were added.
    if (BarList) {
        const std::vector<Node>& nodes = BarList->TreeView1->nodes();
        // Node 0 is left out, as entry 0 stands for the main bar. Node 1 becomes entry 2 with the
        // caption "2- " and its name.
        for (size_t i = 1; i < nodes.size(); ++i) {
            const int n = int(i) + 1;
            if (QAction* entry = mnuBarsList->load(n)) {
                entry->setSeparator(false);
                entry->setText(QString::number(n) + QStringLiteral("- ") + nodes[i]->text());
                entry->setData(nodes[i]->key());
            }
        }
    }
    const QString current = GetFileNameFromPath(mstrCurrentBarFile);
    bool checked = false;
    for (int i = 0; i <= mnuBarsList->upperBound(); ++i) {
        QAction* entry = mnuBarsList->item(i);
        if (!entry || entry->isSeparator())
            continue;
        const QString caption = entry->text();
        // The number is cut off at the first blank, so "3- tools.bar" is compared as "tools.bar".
        // Only the first match is checked, even if two bars share a file name.
        const bool match = !checked
            && caption.mid(caption.indexOf(QLatin1Char(' ')) + 1).trimmed().compare(current, Qt::CaseInsensitive) == 0;
        // Only the checked entry shows a mark; the others stay plain.
        entry->setCheckable(match);
        entry->setChecked(match);
        checked = checked || match;
    }
}

void frmMain::mnuBarsList_Click(int lngIndex)
{
    const QAction* entry = mnuBarsList->item(lngIndex);
    // A bar deleted since the menu was built has no node, and the click does nothing.
    const Node bar = entry ? TreeView1->node(entry->data().toString()) : Node();
    if (!bar)
        return;
    if (bar != mtvRootNode) {
        bar->setExpanded(true);
        TreeView1_Expand(bar);
    }
    const Node first = bar->child();
    if (!first)
        return;
    TreeView1_NodeClick(first);
    TreeView1->setSelectedItem(first);
    first->ensureVisible();
}

} // namespace velmot
