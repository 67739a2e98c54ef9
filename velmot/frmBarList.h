#pragma once

#include <QString>
#include <QWidget>

#include "platform/ui/treeview.h"

namespace velmot {

class frmMain;

// The bar list: a small tool window with a tree of the bar files, the main
// bar and every sub-bar read so far, nested as in the main window's tree.
// Choosing a bar shows it in the main window.
//
// Life: made at the first click on the bar-list button (Form_Load places it
// where it was last), hidden between uses, unloaded with the main window
// (Form_Unload stores its place).
class frmBarList : public QWidget {
    Q_OBJECT
public:
    explicit frmBarList(frmMain& owner);
    ~frmBarList() override;

    platform::ui::TreeView* TreeView1 = nullptr;

    // Rebuilds the tree; the root's label is the file name part of
    // strRootCaption. Selects the bar of the main window's selection.
    void CopyNestedBars(const QString& strRootCaption);
    void RestoreBarListPosition();
    // Shows the selected bar and keeps the list open, now with the sub-bars
    // that showing it read.
    void RefreshBarList();

    void Form_Resize();
    void Form_Unload();
    void Form_LostFocus();
    // Setting keyCode to 0 consumes the key.
    void TreeView1_KeyUp(int& keyCode, int shift);
    void TreeView1_LostFocus();
    void TreeView1_MouseUp(int button, int shift, double x, double y);

    // The stored place's default: top and left beside the bar-list button,
    // then 6000 twips high and 4000 wide.
    QString DefaultPosition() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Form_Load();
    void CopyNestedBarNodes(const platform::ui::Node& first);
    // Hides the list and shows the selected bar.
    void ChooseSelectedBar();

    frmMain& m_owner;
    bool m_Unloaded = false;
};

} // namespace velmot
