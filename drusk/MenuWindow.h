#pragma once

#include <QString>

#include <memory>

namespace platform::ui {
class TreeNode;
using Node = std::shared_ptr<TreeNode>;
} // namespace platform::ui

namespace drusk {

// The main window's steps that reading, writing and decorating a menu call.
// The main window implements it; tests fake it.
class MenuWindow {
public:
    virtual ~MenuWindow() = default;

    // The progress window: opened with a caption and a maximum, advanced per
    // line or node, closed on every path.
    virtual void ProgressStart(const QString& strCaption, int lngMax) = 0;
    virtual void ProgressIncrease() = 0;
    virtual void ProgressFinish() = 0;

    // The tree's click handling for a node: the selection look and the current menu.
    virtual void TreeNodeClick(const platform::ui::Node& node) = 0;
    // The status bar's command counts.
    virtual void UpdateCommandCountStatus() = 0;
    // Selects row 1 (All) of the category list and runs its click.
    virtual void ShowAllCategory() = 0;
    // The save button shows the document's save mode.
    virtual void SetSaveButtonImage() = 0;
    // The check marks of Edit > Insert start menu and Edit > Insert help break.
    virtual void SetStartMenuChecked(bool blnChecked) = 0;
    virtual void SetHelpBreakChecked(bool blnChecked) = 0;
    // Starts a new document as File > New does, without asking to save.
    virtual void NewDocument() = 0;
    // Fills the category list and the category menus from the catalogue.
    virtual void FillCategoryList() = 0;
    // Puts the file at the top of the recent files and stores the list.
    virtual void AddRecentFile(const QString& strFile) = 0;
    // Reads the document again from its file, as File > Open of it would,
    // after a save that left the file other than the tree (another
    // program's version kept).
    virtual void ReopenFile(const QString& strFile) = 0;
};

} // namespace drusk
