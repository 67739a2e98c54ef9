/*
 * Builds a check-box copy of the main window's section tree and reads the user's choice back from
 * it. Prepare comes first, because the other functions find the root as node 1 of the filled tree.
 * Nothing is stored here: the checks live in the tree, where ApplyCheckRule adjusts them and the
 * two query functions read them.
 */
#include "wendry/SectionChecks.h"

#include "common/mSettings.h"
#include "platform/ui/screen.h"
#include "wendry/cSectionsData.h"
#include "wendry/frmMain.h"
#include "wendry/mModule1.h"

#include <QTimer>

namespace wendry {

QString SectionChecks::Prepare(platform::ui::TreeView& tree, const frmMain& main)
{
    const platform::ui::Node mainSelected = main.TreeView1->selectedItem();
    // With nothing selected in the main window, the root's key stands in.
    const QString selectedKey = mainSelected ? mainSelected->key() : main.SectionsData().RootNode();
    tree.clear();
    tree.setImageList(main.ilsTreeIcons);
    BuildSectionsTree(tree, main.SectionsData());
    tree.setCheckboxes(true);
    tree.setLabelEdit(platform::ui::ItemView::Manual);
    tree.setIndentation(platform::ui::twipsToPixelsX(100));
    tree.setFrameShape(FixedBorders != 0 ? QFrame::StyledPanel : QFrame::NoFrame);
    tree.setFrameShadow(FlatUserInterface != 0 ? QFrame::Plain : QFrame::Sunken);
    if (const platform::ui::Node node = tree.node(selectedKey))
        tree.setSelectedItem(node);
    // The root stays open; the collapse has finished when the timer runs.
    QObject::connect(&tree, &platform::ui::TreeView::collapse, &tree, [&tree](const platform::ui::Node& node) {
        if (IsRoot(node))
            QTimer::singleShot(0, &tree, [&tree] {
                // Looked up when the timer runs, so a tree emptied meanwhile is skipped.
                if (const platform::ui::Node root = tree.node(1))
                    root->setExpanded(true);
            });
    });
    return selectedKey;
}

bool SectionChecks::IsRoot(const platform::ui::Node& node)
{
    return node && !node->parent();
}

void SectionChecks::ApplyCheckRule(platform::ui::TreeView& tree, const platform::ui::Node& node)
{
    if (!node)
        return;
    const platform::ui::Node root = tree.node(1);
    if (!root)
        return;
    if (!IsRoot(node)) {
        // Checking the last unchecked section also leaves the root clear; the root is not derived
        // from its children.
        root->setChecked(false);
        return;
    }
    for (const platform::ui::Node& section : root->childNodes())
        section->setChecked(root->checked());
}

QStringList SectionChecks::CheckedSections(const platform::ui::TreeView& tree)
{
    QStringList sections;
    if (const platform::ui::Node root = tree.node(1))
        for (const platform::ui::Node& section : root->childNodes())
            if (section->checked())
                sections << section->key();
    return sections;
}

int SectionChecks::CheckedNodes(const platform::ui::TreeView& tree)
{
    int n = 0;
    // With the root and nineteen sections checked this gives 20; unchecking one section through
    // ApplyCheckRule gives 18, as the root is cleared too.
    for (const platform::ui::Node& node : tree.nodes())
        n += node->checked() ? 1 : 0;
    return n;
}

} // namespace wendry
