/*
 * Translates between Qt's drag, drop and key events and handlers that work with effect numbers,
 * twips and values they change by reference. For a drag-over or drop, the possible actions become
 * an effect, the handler alters it, and applyEffect turns the result into the answer Qt sees.
 * runDrag does the same translation for the source side, around QDrag.
 */
#include "platform/ui/dragdrop.h"

#include <QDrag>
#include <QWidget>
#include <QKeyEvent>
#include <QUrl>

#include "platform/core/paths.h"

namespace platform::ui {

int effectsFromActions(Qt::DropActions actions)
{
    int e = DropEffectNone;
    if (actions & Qt::CopyAction) e |= DropEffectCopy;
    if (actions & Qt::MoveAction) e |= DropEffectMove;
    return e;
}

Qt::DropActions actionsFromEffects(int effects)
{
    Qt::DropActions a;
    if (effects & DropEffectCopy) a |= Qt::CopyAction;
    if (effects & DropEffectMove) a |= Qt::MoveAction;
    return a;
}

bool hasFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    for (const QUrl& u : data->urls())
        if (u.isLocalFile())
            return true;
    return false;
}

QStringList droppedFiles(const QMimeData* data)
{
    QStringList out;
    if (!data)
        return out;
    for (const QUrl& u : data->urls())
        if (u.isLocalFile())
            out << platform::toWindowsPath(u.toLocalFile());
    return out;
}

QMimeData* makeFileData(const QStringList& hostPaths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : hostPaths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

void applyEffect(QDropEvent* event, int effect)
{
    // Effects the source does not offer drop out here, so a handler that leaves Move on a
    // copy-only drag gets a refusal.
    const Qt::DropActions wanted = actionsFromEffects(effect) & event->possibleActions();
    if (!wanted) {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
        return;
    }
    // The proposed action wins if the handler left it; otherwise Move goes before Copy. With Copy
    // proposed and only Move left, the action becomes Move.
    Qt::DropAction action = event->proposedAction();
    if (!(wanted & action))
        action = (wanted & Qt::MoveAction) ? Qt::MoveAction : Qt::CopyAction;
    event->setDropAction(action);
    event->accept();
}

} // namespace platform::ui

#include "platform/ui/screen.h"

namespace platform::ui {

DragInfo dragInfo(const QDropEvent* e)
{
    const QPoint p = e->position().toPoint();
    return {mouseButtons(e->buttons()), shiftState(e->modifiers()), pixelsToTwipsX(p.x()),
            pixelsToTwipsY(p.y())};
}

} // namespace platform::ui

namespace platform::ui {

namespace {

int reportOver(QDropEvent* e, int state, const DragOverReport& report)
{
    const DragInfo d = dragInfo(e);
    int effect = effectsFromActions(e->possibleActions());
    report(e->mimeData(), effect, d.button, d.shift, d.x, d.y, state);
    applyEffect(e, effect);
    return effect;
}

} // namespace

void reportDragEnter(QDragEnterEvent* e, const DragOverReport& report)
{
    reportOver(e, DragEnter, report);
    // Has to come after reportOver, since applyEffect ignores the event when no effect is left.
    e->accept();
}

void reportDragMove(QDragMoveEvent* e, const DragOverReport& report)
{
    reportOver(e, DragOver, report);
}

void reportDragLeave(const DragOverReport& report)
{
    // A leave has no data or position to report, and the effect the handler leaves is discarded.
    int effect = DropEffectNone;
    report(nullptr, effect, 0, currentShiftState(), 0, 0, DragLeave);
}

void reportDrop(QDropEvent* e, const DropReport& report)
{
    const DragInfo d = dragInfo(e);
    int effect = effectsFromActions(e->possibleActions());
    report(e->mimeData(), effect, d.button, d.shift, d.x, d.y);
    applyEffect(e, effect);
    // applyEffect has set IgnoreAction, and accepting does not change that, so the source still
    // learns that nothing was done.
    if (effect == DropEffectNone)
        e->accept();
}

int runDrag(QWidget* source, QMimeData* data, int allowedEffects)
{
    auto* drag = new QDrag(source);
    drag->setMimeData(data);
    return effectsFromActions(drag->exec(actionsFromEffects(allowedEffects)));
}

bool reportKeyPress(QKeyEvent* e, const std::function<void(int&, int)>& keyDown,
                    const std::function<void(int&)>& keyPress)
{
    if (int code = keyCodeFromQt(e->key())) {
        keyDown(code, shiftState(e->modifiers()));
        // Only zero consumes the key; any other changed code is dropped and the event goes on as
        // it was.
        if (code == 0) {
            e->accept();
            return true;
        }
    }
    // Keys without text, such as the arrows, skip this step; of a longer text only the first
    // UTF-16 unit is reported.
    if (!e->text().isEmpty()) {
        int ascii = e->text().at(0).unicode();
        keyPress(ascii);
        if (ascii == 0) {
            e->accept();
            return true;
        }
    }
    return false;
}

} // namespace platform::ui
