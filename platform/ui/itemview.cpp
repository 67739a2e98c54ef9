#include "platform/ui/itemview.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include "platform/ui/itemdelegate.h"
#include "platform/ui/screen.h"
#include "platform/ui/typing.h"

namespace platform::ui {

namespace {
const char* const kItemKeyMime = "application/x-orvane-item-key";
}

ItemView::ItemView(QWidget* parent) : QTreeWidget(parent)
{
    setItemDelegate(new ItemDelegate(this));
    setUniformRowHeights(true);
    setDropIndicatorShown(false);
    setLabelEdit(Automatic);
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur) {
        if (m_keyboardMove && cur)
            itemSelectedByKey(cur);
    });
}

void ItemView::setLabelEdit(LabelEditMode mode)
{
    m_labelEdit = mode;
    setEditTriggers(mode == Automatic ? QAbstractItemView::SelectedClicked
                                      : QAbstractItemView::NoEditTriggers);
}

void ItemView::startLabelEdit()
{
    if (state() == EditingState) {
        // An editor is still closing (e.g. from the end-of-edit handler): start once it is gone.
        QTimer::singleShot(0, this, [this] { startLabelEdit(); });
        return;
    }
    QTreeWidgetItem* item = currentItem();
    if (!item)
        return;
    m_editRequested = true;
    edit(indexFromItem(item, 0));
    m_editRequested = false;
}

bool ItemView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // Every label edit, asked for or started by a click on the selected
    // entry (after the double-click wait), arrives here with AllEditTriggers.
    if (trigger != AllEditTriggers || !index.isValid() || state() == EditingState)
        return QTreeWidget::edit(index, trigger, event);
    if (m_labelEdit == Manual && !m_editRequested)
        return false;
    bool cancel = false;
    emit beforeLabelEdit(cancel);
    if (cancel)
        return false;
    // Only the entry's own text is edited, whichever column was clicked.
    const QModelIndex first = index.siblingAtColumn(0);
    // An owner that did not refuse a text the editor would cut is refused here.
    if (first.data(Qt::EditRole).toString().size() > kLongestLabel) {
        beep();
        return false;
    }
    m_editing = first;
    if (!QTreeWidget::edit(first, trigger, event))
        return false;
    // Which keys stay the field's while it is open the typing guard decides;
    // a menu item ends the edit first (endLabelEdit).
    guardTypingKeys();
    m_editor = indexWidget(first);
    return true;
}

void ItemView::endLabelEdit()
{
    const QPointer<QWidget> editor = m_editor;
    if (!editor || state() != EditingState)
        return;
    // As the delegate ends an edit on Enter, but at once: a command that
    // runs next finds the item with the typed text. The handler of the
    // edit's end may have let the editor go already.
    commitData(editor);
    if (editor)
        closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
}

void ItemView::commitData(QWidget* editor)
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    const QPersistentModelIndex index = m_editing;
    m_editing = QPersistentModelIndex();
    if (!line || !index.isValid())
        return;
    QString newText = line->text();
    // The handler may show a window (a message) that takes the focus: the
    // delegate would then queue a second close for an editor that is gone by
    // the time it runs. This edit is ending already.
    line->removeEventFilter(itemDelegateForIndex(index));
    bool cancel = false;
    emit afterLabelEdit(cancel, newText);
    if (!cancel && index.isValid())
        setItemLabel(itemFromIndex(index), newText);
}

void ItemView::keyPressEvent(QKeyEvent* e)
{
    // A key the label editor left reaches the view as its parent: it is
    // the editor's key, not one of the view's (a view's key command would
    // act on the item under the open edit).
    if (keyOfEditor()) {
        e->ignore();
        return;
    }
    if (reportKeyPress(
            e, [this](int& code, int shift) { emit keyDown(code, shift); },
            [this](int& ascii) { emit keyPress(ascii); }))
        return;
    m_keyboardMove = true;
    QTreeWidget::keyPressEvent(e);
    m_keyboardMove = false;
}

bool ItemView::keyOfEditor() const
{
    if (state() != EditingState || !m_editor)
        return false;
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == m_editor || m_editor->isAncestorOf(focus));
}

void ItemView::keyReleaseEvent(QKeyEvent* e)
{
    if (keyOfEditor()) {
        e->ignore();
        return;
    }
    if (int code = keyCodeFromQt(e->key()))
        emit keyUp(code, shiftState(e->modifiers()));
    QTreeWidget::keyReleaseEvent(e);
}

void ItemView::mousePressEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    m_pressed = indexAt(p);
    emit mouseDown(mouseButtons(e->button()), shiftState(e->modifiers()), pixelsToTwipsX(p.x()),
                   pixelsToTwipsY(p.y()));
    if (e->button() == Qt::RightButton && !rightClickSelects()) {
        e->accept();
        return;
    }
    QTreeWidget::mousePressEvent(e);
}

void ItemView::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    emit mouseMove(mouseButtons(e->buttons()), shiftState(e->modifiers()), pixelsToTwipsX(p.x()),
                   pixelsToTwipsY(p.y()));
    QTreeWidget::mouseMoveEvent(e);
}

void ItemView::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint p = e->position().toPoint();
    if (e->button() != Qt::RightButton || rightClickSelects())
        QTreeWidget::mouseReleaseEvent(e);
    const QPersistentModelIndex pressed = m_pressed;
    m_pressed = QPersistentModelIndex();
    if (e->button() == Qt::LeftButton) {
        QTreeWidgetItem* item = pressed.isValid() ? itemFromIndex(pressed) : nullptr;
        if (item && itemAt(p) == item)
            itemClicked(item, p);
        emit click();
    }
    emit mouseUp(mouseButtons(e->button()), shiftState(e->modifiers()), pixelsToTwipsX(p.x()),
                 pixelsToTwipsY(p.y()));
}

void ItemView::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTreeWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        emit dblClick();
}

QMimeData* ItemView::makeDragData(int& allowedEffects)
{
    auto* data = new QMimeData;
    QTreeWidgetItem* from = m_pressed.isValid() ? itemFromIndex(m_pressed) : currentItem();
    data->setData(kItemKeyMime, from ? keyOfItem(from).toUtf8() : QByteArray());
    allowedEffects = DropEffectCopy | DropEffectMove;
    emit oleStartDrag(data, allowedEffects);
    if (allowedEffects == DropEffectNone) {
        delete data;
        return nullptr;
    }
    return data;
}

void ItemView::startDrag(Qt::DropActions)
{
    int allowed = 0;
    QMimeData* data = makeDragData(allowed);
    if (!data)
        return;
    emit oleCompleteDrag(runDrag(this, data, allowed));
}

void ItemView::setOleDropEnabled(bool on)
{
    setAcceptDrops(on);
    viewport()->setAcceptDrops(on);
}

DragOverReport ItemView::overReport()
{
    return [this](const QMimeData* data, int& effect, int button, int shift, double x, double y, int state) {
        emit oleDragOver(data, effect, button, shift, x, y, state);
    };
}

void ItemView::dragEnterEvent(QDragEnterEvent* e)
{
    reportDragEnter(e, overReport());
}

void ItemView::dragMoveEvent(QDragMoveEvent* e)
{
    reportDragMove(e, overReport());
}

void ItemView::dragLeaveEvent(QDragLeaveEvent* e)
{
    reportDragLeave(overReport());
    e->accept();
}

void ItemView::dropEvent(QDropEvent* e)
{
    reportDrop(e, [this](const QMimeData* data, int& effect, int button, int shift, double x, double y) {
        emit oleDragDrop(data, effect, button, shift, x, y);
    });
}

QTreeWidgetItem* ItemView::itemAtTwips(double x, double y) const
{
    return itemAt(QPoint(twipsToPixelsX(x), twipsToPixelsY(y)));
}

void ItemView::attachImages(ImageList* images)
{
    if (m_attached)
        disconnect(m_attached, nullptr, viewport(), nullptr);
    m_attached = images;
    if (images) {
        setIconSize(QSize(images->imageWidth(), images->imageHeight()));
        connect(images, &ImageList::changed, viewport(), qOverload<>(&QWidget::update));
    }
    viewport()->update();
}

void ItemView::prepareItem(QTreeWidgetItem* item, Qt::ItemFlags extra)
{
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable
                   | Qt::ItemIsDragEnabled | extra
                   | (m_checkboxes ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
    if (m_checkboxes)
        setCheckQuietly(item, Qt::Unchecked);
}

void ItemView::setCheckQuietly(QTreeWidgetItem* item, Qt::CheckState state)
{
    m_settingCheck = true;
    item->setCheckState(0, state);
    m_settingCheck = false;
}

void ItemView::setCheckboxes(bool on)
{
    m_checkboxes = on;
    m_settingCheck = true;
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        QTreeWidgetItem* item = *it;
        item->setFlags(on ? item->flags() | Qt::ItemIsUserCheckable
                          : item->flags() & ~Qt::ItemIsUserCheckable);
        if (on)
            item->setCheckState(0, Qt::Unchecked);
        else
            item->setData(0, Qt::CheckStateRole, QVariant());
    }
    m_settingCheck = false;
}

QTreeWidgetItem* ItemView::dropHighlightItem() const
{
    return m_dropHighlight.isValid() ? itemFromIndex(m_dropHighlight) : nullptr;
}

void ItemView::setDropHighlightItem(QTreeWidgetItem* item)
{
    m_dropHighlight = item ? QPersistentModelIndex(indexFromItem(item, 0)) : QPersistentModelIndex();
    viewport()->update();
}

void ItemView::drawRow(QPainter* painter, const QStyleOptionViewItem& option,
                       const QModelIndex& index) const
{
    if (m_dropHighlight.isValid() && index.row() == m_dropHighlight.row()
        && index.parent() == m_dropHighlight.parent()) {
        QStyleOptionViewItem opt(option);
        opt.state |= QStyle::State_Selected;
        QTreeWidget::drawRow(painter, opt, index);
        return;
    }
    QTreeWidget::drawRow(painter, option, index);
}

void ItemView::beginUpdate()
{
    if (m_updateDepth++ == 0)
        setUpdatesEnabled(false);
}

void ItemView::endUpdate()
{
    if (m_updateDepth > 0 && --m_updateDepth == 0)
        setUpdatesEnabled(true);
}

} // namespace platform::ui
