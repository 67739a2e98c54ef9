#pragma once

#include <QDialog>
#include <QString>

#include <vector>

#include "commandlist/ParameterLists.h"
#include "platform/core/result.h"
#include "platform/ui/listview.h"
#include "platform/ui/toolbar.h"

class CommandListOwner;
class QAction;
class QCheckBox;
class QMenu;
class QPushButton;

// The parameter list in force (built-in or the user's), in one of two modes
// chosen by Init each time it opens:
// - edit mode, modal: the Default box switches between the two lists, the
//   user's list is edited (add, add separator, edit, delete, move, drag) and
//   OK stores it;
// - pick mode, modeless, without toolbar and buttons: a row picked goes to
//   the main window's parameter box; the dialog hides when it loses the focus.
// Loaded once and shown and hidden; the rows stay between openings until OK
// or the Default box reads the store again. The main window calls
// Form_Unload before deleting it.
class frmChooseParameter : public QDialog {
    Q_OBJECT
public:
    explicit frmChooseParameter(CommandListOwner& owner, QWidget* parent = nullptr);

    // Prepares edit mode (true) or pick mode (false); the caller then shows it.
    void Init(bool blnEdit);
    // Stores the column widths (ParamHeadersSize).
    [[nodiscard]] platform::Result<> Form_Unload();

    platform::ui::Toolbar* Toolbar1 = nullptr;
    platform::ui::ImageList* ImageList1 = nullptr;
    QCheckBox* chkDefault = nullptr;
    platform::ui::ListView* ListView1 = nullptr;
    QWidget* Picture1 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;
    QMenu* mnuContext = nullptr;
    QAction* mnuContextMoveUp = nullptr;
    QAction* mnuContextMoveDown = nullptr;
    QAction* mnuContextAdd = nullptr;
    QAction* mnuContextAddSeparator = nullptr;
    QAction* mnuContextDelete = nullptr;
    QAction* mnuContextRename = nullptr;

    bool EditMode = false;
    bool ListChanged = false;
    platform::ui::Item CurrentItem;
    platform::ui::Item DraggedItem;
    platform::ui::Item DropTargetItem;

    // Commands (usable while the user list is shown in edit mode).
    void MoveUp();
    void MoveDown();
    void AddParameter();
    void AddSeparator();
    void DeleteParameter();
    void EditCurrentParameter();
    // Inserts the current row's parameter into the main window; hides the
    // dialog when asked.
    void PickCurrentParameter(bool blnHide);

    // Event handlers.
    void Toolbar1_ButtonClick(const platform::ui::Button& button);
    void chkDefault_Click();
    void cmdOK_Click();
    void cmdCancel_Click();
    void ListView1_ItemClick(const platform::ui::Item& item);
    void ListView1_KeyDown(int& KeyCode, int Shift);
    void ListView1_DblClick();
    void ListView1_MouseDown(int Button, double x, double y);
    void ListView1_MouseUp(int Button, double x, double y);
    void ListView1_OLEStartDrag(int& AllowedEffects);
    void ListView1_OLEDragOver(int& Effect, double x, double y);
    void ListView1_OLEDragDrop(int& Effect);
    void Form_Deactivate();

protected:
    bool event(QEvent* event) override;
    void setVisible(bool visible) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void Form_Load();
    void FillParameterList();
    void LayOut();
    void RestoreParameterWindowPosition();
    bool Editable() const;
    void MakeCurrent(const platform::ui::Item& item);
    void Changed();
    void MoveParameterItem(const platform::ui::Item& target, const platform::ui::Item& source);
    platform::ui::Item AddRow(int index, const QString& parameter, const QString& description, bool withSubItem);
    // Runs frmEditParam; false when it came back without a parameter.
    bool RunEditParam(int captionId, QString& parameter, QString& description);
    std::vector<ParameterRow> Rows() const;
    QString PositionKey() const;

    CommandListOwner& m_owner;
    // The Default box's state at Init, to tell at OK whether it changed.
    bool m_defaultAtInit = true;
    bool m_closing = false;
    // Hiding the dialog ourselves is no loss of focus.
    bool m_hiding = false;
};
