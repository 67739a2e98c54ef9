#include "platform/ui/typing.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>

#include "platform/ui/itemview.h"

namespace platform::ui {

namespace {

QLineEdit* LineOf(QWidget* field)
{
    if (auto* combo = qobject_cast<QComboBox*>(field))
        return combo->lineEdit();
    return qobject_cast<QLineEdit*>(field);
}

// The step Enter takes in a field, kept as a child of the field.
class TypingEnd : public QObject {
public:
    TypingEnd(QWidget* field, std::function<void()> asEnter) : QObject(field), m_asEnter(std::move(asEnter)) {}

    static TypingEnd* of(const QWidget* field)
    {
        for (QObject* child : field->children())
            if (auto* end = dynamic_cast<TypingEnd*>(child))
                return end;
        return nullptr;
    }

    // Whether the field holds text the user changed since it was last
    // filled or taken: a field filled by the program and left as it was
    // holds nothing typed.
    static bool typedIn(QWidget* field)
    {
        const QLineEdit* line = LineOf(field);
        return !line || line->isModified();
    }

    void take(QWidget* field)
    {
        if (!typedIn(field))
            return;
        if (QLineEdit* line = LineOf(field))
            line->setModified(false);
        // The step may end the field itself.
        const std::function<void()> asEnter = m_asEnter;
        asEnter();
    }

private:
    std::function<void()> m_asEnter;
};

// Where typing ends for the widget with the focus: the field given a step
// for Enter, or the view whose label edit it is; neither for a field whose
// text is stored as it changes.
struct Typing {
    QWidget* field = nullptr;
    TypingEnd* end = nullptr;
    ItemView* view = nullptr;
};

Typing FocusedTyping()
{
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (TypingEnd* end = TypingEnd::of(w))
            return {w, end, nullptr};
        if (auto* view = qobject_cast<ItemView*>(w))
            return {focus, nullptr, view};
        if (w->isWindow())
            break;
    }
    return {};
}

// Whether the focus holds typed text that only Enter would take.
bool TypedTextWaits()
{
    const Typing typing = FocusedTyping();
    if (typing.end)
        return TypingEnd::typedIn(typing.field);
    const auto* editor = qobject_cast<const QLineEdit*>(typing.field);
    return typing.view && editor && editor->isModified();
}

// Whether an enabled or disabled menu item of the window holds the key.
QAction* ItemHolding(QWidget* window, const QKeyEvent* e, bool enabledOnly);

// Whether the user types text in the widget that has the focus.
bool TakesTyping(const QWidget* w)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(w))
        return !line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w))
        return !plain->isReadOnly();
    if (const auto* rich = qobject_cast<const QTextEdit*>(w))
        return !rich->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return !spin->isReadOnly();
    if (const auto* combo = qobject_cast<const QComboBox*>(w))
        return combo->isEditable();
    return false;
}

// Sees every key a widget may claim before the window's shortcuts do.
class TypingGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ShortcutOverride || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (widget != QApplication::focusWidget() || !TakesTyping(widget))
            return false;
        auto* e = static_cast<QKeyEvent*>(event);
        // A text field's own keys act on the text, whatever the window's
        // shortcuts; the field decides (it claims the key or lets it go).
        if (isTextFieldKey(e))
            return false;
        // A menu item holds the key: it runs after the typing has ended
        // with the typed text. Some platforms' fields would claim the key
        // themselves (Ctrl+U empties the field on X11): they never see it.
        // An item still disabled ends typed text that only Enter takes as
        // well, since that text may be what it waits for (Save).
        if (!windowShortcutFor(widget->window(), e)
            && !(TypedTextWaits() && ItemHolding(widget->window(), e, false)))
            return false;
        endFocusedTyping();
        e->ignore();
        return true;
    }
};

// Whether an action's shortcut answers in `window`: it is shown in a visible
// widget of that window, or in a menu reached from one (a menu bar's menu).
bool ShortcutAnswersIn(const QAction* action, const QWidget* window, int depth = 0)
{
    if (depth > 16)
        return false;
    for (QObject* object : action->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(object)) {
            if (ShortcutAnswersIn(menu->menuAction(), window, depth + 1))
                return true;
        } else if (auto* widget = qobject_cast<QWidget*>(object)) {
            if (widget->isVisible() && widget->isEnabled()
                && (action->shortcutContext() == Qt::ApplicationShortcut || widget->window() == window))
                return true;
        }
    }
    return false;
}

} // namespace

void whenTypingEnds(QWidget* field, std::function<void()> asEnter)
{
    delete TypingEnd::of(field);
    if (asEnter)
        new TypingEnd(field, std::move(asEnter));
    guardTypingKeys();
}

void endFocusedTyping()
{
    const Typing typing = FocusedTyping();
    if (typing.end)
        typing.end->take(typing.field);
    else if (typing.view)
        typing.view->endLabelEdit();
}

void guardTypingKeys()
{
    // One guard for the whole program, gone with the application object.
    static QPointer<QObject> guard;
    if (guard || !qApp)
        return;
    guard = new TypingGuard(qApp);
    qApp->installEventFilter(guard);
}

bool isTextFieldKey(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods & (Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int key = e->key();
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return false;
    if (!(mods & Qt::ControlModifier))
        return true;
    switch (key) {
    case Qt::Key_A:
    case Qt::Key_C:
    case Qt::Key_V:
    case Qt::Key_X:
    case Qt::Key_Z:
    case Qt::Key_Insert:
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

QAction* windowShortcutFor(QWidget* window, const QKeyEvent* e)
{
    return ItemHolding(window, e, true);
}

namespace {

QAction* ItemHolding(QWidget* window, const QKeyEvent* e, bool enabledOnly)
{
    if (!window || e->key() == 0 || e->key() == Qt::Key_unknown)
        return nullptr;
    const QKeySequence pressed(QKeyCombination(e->modifiers() & ~Qt::KeypadModifier, Qt::Key(e->key())));
    for (QAction* action : window->findChildren<QAction*>()) {
        if ((enabledOnly && !action->isEnabled()) || action->shortcutContext() == Qt::WidgetShortcut
            || !action->shortcuts().contains(pressed))
            continue;
        if (ShortcutAnswersIn(action, window))
            return action;
    }
    return nullptr;
}

} // namespace

} // namespace platform::ui
