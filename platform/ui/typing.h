#pragma once

#include <functional>

class QAction;
class QKeyEvent;
class QWidget;

// Text being typed is the user's: no command of a menu throws it away.
namespace platform::ui {

// A field whose typed text takes effect only at Enter (an in-place editor,
// an input box) gives the step Enter takes. A menu item (addMenuItem,
// MenuArray) runs that step first when the field has the focus and the
// user changed its text since it was last filled or taken.
void whenTypingEnds(QWidget* field, std::function<void()> asEnter);

// Ends the typing where the keyboard focus is, as Enter does: a tree's or
// list's open label edit, or a field given whenTypingEnds. Every menu item
// calls it before the program's own handlers run.
void endFocusedTyping();

// Whether a key is one a text field keeps as it does everywhere: typing,
// moving and selecting, deleting, Enter, Esc and Tab, and Ctrl with A, C,
// V, X, Z, Insert, Backspace, Delete, the arrows, Home and End. Any other
// key (Ctrl+U, Ctrl+K, F3, Alt+a letter) is the window's when one of its
// menu items has it as a shortcut.
bool isTextFieldKey(const QKeyEvent* e);

// The enabled menu item or action of `window` that the key runs as its
// shortcut; none when no such action would answer it there.
QAction* windowShortcutFor(QWidget* window, const QKeyEvent* e);

// From the first menu item on, in every field the user types in (line and
// text boxes, spin boxes, editable combo boxes, label editors) a key that
// is no text field's own and that an enabled menu item of the window holds
// ends the typing and runs the item: a platform's own field binding
// (Ctrl+U empties an X11 field) never takes a command's key. The key of a
// disabled item ends typed text that only Enter takes as well (the text may
// be what enables the item, as a typed value enables Save); the item runs
// when it is enabled then.
void guardTypingKeys();

} // namespace platform::ui
