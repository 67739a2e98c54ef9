#pragma once

#include <QDialog>
#include <QString>

#include <functional>

#include "platform/ui/treeview.h"

class QFrame;
class QLabel;
class QPushButton;

namespace drusk {

class frmMoveTo;

// What a program gives the move-to dialog. The defaults are Drusk's; Qorrin
// and Velmot change the cancel value and the tag, and may put their own steps
// in place of the dialog's through the hooks.
struct MoveToParameters {
    // The main tree's root: the chooser's root copies its key, caption and
    // pictures, and the chooser shows the pictures of its tree's image list.
    platform::ui::Node mtvRootNode;
    // The caption of the item to be moved, shown in Label1.
    QString strMovedCaption;
    // What mstrDestinationMenu holds when no menu was chosen (Cancel, Esc,
    // the close box, OK without a choice): Drusk "Cancel", the others
    // DataNotFoundString.
    QString strCancelValue = QStringLiteral("Cancel");
    // The tag of the main tree's items that the chooser offers (ignoring case).
    QString strMenuTag = QStringLiteral("popup");
    // When the chooser lacks the key to preselect: true selects the root,
    // false leaves nothing chosen.
    bool blnPreselectRoot = true;

    // In place of the load step's look: the chooser tree's font, border,
    // appearance and image list, and the label's font. frmMoveTo::DefaultLook
    // is the dialog's own, for a hook that changes only a part of it.
    std::function<void(frmMoveTo& frm)> Look;
    // In place of copying the menus into the chooser: gets the main root's
    // first child (none when the root has none); the root is already there,
    // and expanding and preselecting follow. frmMoveTo::AddCopyOf adds one item.
    std::function<void(frmMoveTo& frm, const platform::ui::Node& firstChild)> CopyNodes;
    // In place of the item click (also run on the preselected item); the
    // dialog's own makes the item mtvChosenNode.
    std::function<void(frmMoveTo& frm, const platform::ui::Node& node)> NodeClick;
};

// The modal dialog in which the user picks the menu that Move To moves the
// selected item into. It only chooses: the caller moves. Loaded by its
// constructor, filled by CopyfrmMainTree, shown modally, read and unloaded
// (ChooseMoveDestination does all of that).
class frmMoveTo : public QDialog {
    Q_OBJECT
public:
    explicit frmMoveTo(MoveToParameters parameters, QWidget* owner = nullptr);
    ~frmMoveTo() override;

    QFrame* Picture1 = nullptr;
    QLabel* Label1 = nullptr;
    platform::ui::TreeView* TreeView1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The key of the chosen menu, or the cancel value.
    QString mstrDestinationMenu;
    // Ctrl alone was held when OK was given.
    bool gblnCtrlDown = false;
    // The chooser item OK returns: the preselected one, then the last clicked.
    platform::ui::Node mtvChosenNode;

    const MoveToParameters& Parameters() const { return m_parameters; }

    // Fills the chooser with the main tree's menus, expands everything and
    // preselects the item with the given key.
    void CopyfrmMainTree(const QString& strSelectedNodeKey);
    // Adds a copy of a main-tree item (key, caption, pictures) as the last
    // child of the chooser item keyed as the item's parent. None when that
    // item is missing or the key is already in the chooser.
    platform::ui::Node AddCopyOf(const platform::ui::Node& source);
    // The dialog's own look (see MoveToParameters::Look).
    void DefaultLook();

    void TreeView1_NodeClick(const platform::ui::Node& node);
    void cmdOK_Click();
    void cmdCancel_Click();
    // Enter runs OK; a handled key comes back as 0.
    void Form_KeyDown(int& KeyCode, int Shift);
    // Esc: as Cancel.
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void Form_Unload();
    void CopyMenus(const platform::ui::Node& first);

    MoveToParameters m_parameters;
};

// The result of one Move To dialog.
struct MoveToChoice {
    QString mstrDestinationMenu;
    bool gblnCtrlDown = false;
};

// One whole use of the dialog: loads it, fills it with CopyfrmMainTree
// (strSelectedNodeKey), shows it modally over the owner, reads the result and
// unloads it, so every Move To starts with a fresh dialog.
MoveToChoice ChooseMoveDestination(QWidget* owner, const MoveToParameters& parameters,
                                   const QString& strSelectedNodeKey);

} // namespace drusk
