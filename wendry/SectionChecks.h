#pragma once

#include <QString>
#include <QStringList>

#include "platform/ui/treeview.h"

namespace wendry {

class frmMain;

// The section tree with check boxes that the Delete All and the import and
// export dialogs share: a copy of the main window's tree (its pictures, the
// root and the nineteen sections) whose root stays expanded.
class SectionChecks {
public:
    // Fills the tree, gives it check boxes, the indentation of 100 twips and
    // the main window's border look, and selects the node selected in the
    // main window; that node's key comes back.
    static QString Prepare(platform::ui::TreeView& tree, const frmMain& main);
    // A section checked or unchecked clears the root's check; the root gives
    // every section its state.
    static void ApplyCheckRule(platform::ui::TreeView& tree, const platform::ui::Node& node);
    static bool IsRoot(const platform::ui::Node& node);
    // The checked sections (children of the root) in tree order.
    static QStringList CheckedSections(const platform::ui::TreeView& tree);
    // Checked nodes of the whole tree, the root included.
    static int CheckedNodes(const platform::ui::TreeView& tree);
};

} // namespace wendry
