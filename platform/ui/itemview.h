#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeWidget>

#include "platform/ui/dragdrop.h"
#include "platform/ui/imagelist.h"


namespace platform::ui {

// The most characters the in-place label editor holds: a longer text would
// come back from it cut.
constexpr int kLongestLabel = 32767;

// What the tree and the list share: label editing with cancel, key and
// mouse events in the windows' terms, drags decided by handlers, a drop
// highlight and repaint suppression.
class ItemView : public QTreeWidget {
    Q_OBJECT
public:
    enum LabelEditMode { Automatic = 0, Manual = 1 };

    explicit ItemView(QWidget* parent = nullptr);

    LabelEditMode labelEdit() const { return m_labelEdit; }
    // Automatic: a click on the selected entry starts editing its text.
    void setLabelEdit(LabelEditMode mode);
    // Starts editing the selected entry's text (raises the before-edit event).
    void startLabelEdit();
    // Ends an open label edit as Enter does: the typed text goes to the
    // after-edit event. Nothing happens when no edit is open.
    void endLabelEdit();

    // Check boxes before the entries; their changes by the user raise the check event.
    bool checkboxes() const { return m_checkboxes; }
    void setCheckboxes(bool on);

    // Repaint suppression for bulk changes; calls nest.
    void beginUpdate();
    void endUpdate();

    // Drags start from the control only when enabled; drops are offered to the handlers.
    void setOleDragEnabled(bool on) { setDragEnabled(on); }
    void setOleDropEnabled(bool on);
    // The data a drag from the control carries (the key of the entry pressed),
    // after the start-drag handler had its say; none when it allowed no effect.
    QMimeData* makeDragData(int& allowedEffects);

signals:
    void beforeLabelEdit(bool& cancel);
    // The handler may change newText (the entry then shows it) or cancel (the old text stays).
    void afterLabelEdit(bool& cancel, QString& newText);
    // Setting keyCode (keyAscii) to 0 consumes the key.
    void keyDown(int& keyCode, int shift);
    void keyPress(int& keyAscii);
    void keyUp(int& keyCode, int shift);
    // Positions are twips from the top left of the client area.
    void mouseDown(int button, int shift, double x, double y);
    void mouseMove(int button, int shift, double x, double y);
    void mouseUp(int button, int shift, double x, double y);
    void click();
    void dblClick();
    void oleStartDrag(QMimeData* data, int& allowedEffects);
    void oleCompleteDrag(int effect);
    // effect comes in as what the source offers; the handler leaves what it accepts.
    void oleDragOver(const QMimeData* data, int& effect, int button, int shift, double x,
                     double y, int state);
    void oleDragDrop(const QMimeData* data, int& effect, int button, int shift, double x,
                     double y);

protected:
    // Hooks of the concrete control.
    virtual QString keyOfItem(QTreeWidgetItem* item) const = 0;
    virtual void setItemLabel(QTreeWidgetItem* item, const QString& text) = 0;
    // A left click pressed and released on one entry.
    virtual void itemClicked(QTreeWidgetItem* item, const QPoint& pos) = 0;
    // The user moved the current entry with the keyboard.
    virtual void itemSelectedByKey(QTreeWidgetItem* item) = 0;
    virtual bool rightClickSelects() const { return true; }

    // The entry at a position of the client area in twips.
    QTreeWidgetItem* itemAtTwips(double x, double y) const;
    // Pictures come from this image list; the view repaints when it changes.
    void attachImages(ImageList* images);
    QTreeWidgetItem* dropHighlightItem() const;
    // Flags of a new entry, with its check box when the view shows them.
    void prepareItem(QTreeWidgetItem* item, Qt::ItemFlags extra);
    // Sets a check box by code, which raises no check event.
    void setCheckQuietly(QTreeWidgetItem* item, Qt::CheckState state);
    // True when a check change comes from the user.
    bool userCheckChange() const { return !m_settingCheck; }
    void setDropHighlightItem(QTreeWidgetItem* item);

    using QTreeWidget::edit;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void commitData(QWidget* editor) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                 const QModelIndex& index) const override;

private:
    DragOverReport overReport();
    // Whether a key event the view gets comes from its open label editor.
    bool keyOfEditor() const;

    LabelEditMode m_labelEdit = Automatic;
    bool m_editRequested = false;
    bool m_keyboardMove = false;
    int m_updateDepth = 0;
    QPersistentModelIndex m_editing;
    QPointer<QWidget> m_editor;
    QPersistentModelIndex m_pressed;
    QPersistentModelIndex m_dropHighlight;
    QPointer<ImageList> m_attached;
    bool m_checkboxes = false;
    bool m_settingCheck = false;
};

} // namespace platform::ui
