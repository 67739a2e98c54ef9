#pragma once

#include <QDropEvent>
#include <QMimeData>
#include <QStringList>

#include <functional>

class QKeyEvent;
class QWidget;

// Drag and drop between and inside windows: the effects a drag offers and a
// drop reports back, and the file lists other programs drop.
namespace platform::ui {

enum DropEffect { DropEffectNone = 0, DropEffectCopy = 1, DropEffectMove = 2 };
// State of a drag-over report.
enum DragOverState { DragEnter = 0, DragLeave = 1, DragOver = 2 };

int effectsFromActions(Qt::DropActions actions);
Qt::DropActions actionsFromEffects(int effects);

// True when the data carries a list of files (local URLs).
bool hasFiles(const QMimeData* data);
// The dropped files in Windows form, in the order of the list.
QStringList droppedFiles(const QMimeData* data);
// Data carrying a file list, as the file manager drops it.
QMimeData* makeFileData(const QStringList& hostPaths);

// Decides a drop or drag-over from the effect a handler left: accepts the
// event with the fitting action, or refuses it when the effect is none.
void applyEffect(QDropEvent* event, int effect);

} // namespace platform::ui

namespace platform::ui {

// What the drag events report besides the data: buttons, shift state and
// the position in twips from the top left of the client area.
struct DragInfo {
    int button = 0;
    int shift = 0;
    double x = 0;
    double y = 0;
};
DragInfo dragInfo(const QDropEvent* e);

} // namespace platform::ui

namespace platform::ui {

// The drag events of a control, reported to its handlers and answered with
// the effect they leave. An enter is always accepted, so that the moves after
// it are reported too; a drop refused with no effect still counts as handled.
using DragOverReport = std::function<void(const QMimeData* data, int& effect, int button,
                                          int shift, double x, double y, int state)>;
using DropReport = std::function<void(const QMimeData* data, int& effect, int button, int shift,
                                      double x, double y)>;
void reportDragEnter(QDragEnterEvent* e, const DragOverReport& report);
void reportDragMove(QDragMoveEvent* e, const DragOverReport& report);
void reportDragLeave(const DragOverReport& report);
void reportDrop(QDropEvent* e, const DropReport& report);

// Starts a drag from a control with the data and effects its start handler
// allowed; returns the effect the target reported.
int runDrag(QWidget* source, QMimeData* data, int allowedEffects);

// Key events as the handlers see them: key down with a virtual-key code and
// the shift state, then key press with the character. Returns true when a
// handler consumed the key (set the code or the character to 0).
bool reportKeyPress(QKeyEvent* e, const std::function<void(int&, int)>& keyDown,
                    const std::function<void(int&)>& keyPress);

} // namespace platform::ui
