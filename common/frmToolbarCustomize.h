#pragma once

#include <QDialog>
#include <QString>

#include "platform/ui/listview.h"
#include "platform/ui/toolbar.h"

class QCheckBox;
class QPushButton;

// The toolbar customisation dialog: one row per item of the main toolbar's
// layout (the row's tag holds the item's text), reordered by the toolbar's
// buttons, keys and drags, hidden and shown by double clicks. Every change is
// stored in the program's section at once (DefaultToolbar, ToolbarButtons)
// and shown on the main toolbar; Cancel writes back what was stored at load.
// The main window shows it modally (exec()).
class frmToolbarCustomize : public QDialog {
    Q_OBJECT
public:
    explicit frmToolbarCustomize(QWidget* owner = nullptr);

    platform::ui::Toolbar* Toolbar1 = nullptr;
    platform::ui::ImageList* ImageList1 = nullptr;
    platform::ui::ImageList* ImageList2 = nullptr;
    QCheckBox* chkDefault = nullptr;
    platform::ui::ListView* ListView1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

    // The row the commands act on; none when the list is empty.
    platform::ui::Item CurrentItem() const { return m_current; }

    // Commands.
    void MoveItemUp();
    void MoveItemDown();
    void AddSeparatorItem();
    void DeleteOrHideItem();
    void HideOrShowItem();

    // Event handlers.
    void Toolbar1_ButtonClick(const platform::ui::Button& button);
    void chkDefault_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void ListView1_ItemClick(const platform::ui::Item& item);
    void ListView1_KeyDown(int& KeyCode, int Shift);
    void ListView1_DblClick();
    void ListView1_MouseUp();
    void ListView1_OLEStartDrag(int& AllowedEffects);
    void ListView1_OLEDragOver(int& Effect, double x, double y);
    void ListView1_OLEDragDrop(int& Effect, double x, double y);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Load();
    void FillButtonList(bool blnDefault);
    void ApplyToolbarSettings();
    void Changed();
    void MoveListItem(const platform::ui::Item& target, const platform::ui::Item& moved);
    void MakeCurrent(const platform::ui::Item& item);
    void SetHiddenLook(const platform::ui::Item& item, bool hidden);
    void SizeColumn();
    QString BuildToolbarButtonsString() const;

    // ToolbarButtons as read at load (DataNotFoundString when absent), and
    // whether this dialog wrote the key since.
    QString m_SavedLayout;
    bool m_LayoutWritten = false;
    int m_SavedSwitch = 1;
    bool m_Loading = false;
    bool m_Closing = false;
    platform::ui::Item m_current;
    platform::ui::Item m_dragged;
    platform::ui::Item m_target;
};
