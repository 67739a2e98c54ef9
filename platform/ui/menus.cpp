/*
 * Builds named menus and menu items, finds them again by name, and manages arrays of items whose
 * members come and go at run time. Single items and array elements alike get a handler that ends
 * typing before any other handler sees the click. A MenuArray makes element 0 through addMenuItem,
 * then uses it as the model for each element it loads, and reports all of them through one click
 * signal with the index.
 */
#include "platform/ui/menus.h"

#include <QCursor>

#include "platform/ui/typing.h"
#include "platform/ui/responder.h"

namespace platform::ui {

namespace {

// A command chosen while text is being typed (a tree's or list's label
// edit, a value editor) runs with the typed text taken: the typing ends
// first, as Enter ends it. Connected before the program's own handlers, so
// it runs first.
void EndTypingFirst(QAction* action)
{
    guardTypingKeys();
    // Slots run in the order they were connected, so this must be done before the action is handed
    // to code that connects its own handler.
    QObject::connect(action, &QAction::triggered, action, [] { endFocusedTyping(); });
}

} // namespace

QMenu* addMenu(QMenuBar* bar, const QString& name, const QString& caption)
{
    QMenu* m = bar->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    return m;
}

QMenu* addSubmenu(QMenu* parent, const QString& name, const QString& caption)
{
    QMenu* m = parent->addMenu(caption);
    m->setObjectName(name);
    m->menuAction()->setObjectName(name);
    return m;
}

QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption,
                     const QKeySequence& shortcut)
{
    QAction* a = caption == QLatin1String("-") ? menu->addSeparator() : menu->addAction(caption);
    a->setObjectName(name);
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    EndTypingFirst(a);
    return a;
}

QAction* findMenuItem(const QObject* window, const QString& name)
{
    if (QAction* a = window->findChild<QAction*>(name))
        return a;
    if (QMenu* m = window->findChild<QMenu*>(name))
        return m->menuAction();
    return nullptr;
}

QAction* popupMenu(QMenu* menu, std::optional<QPoint> globalPos)
{
    return responder().popup(menu, globalPos.value_or(QCursor::pos()));
}

MenuArray::MenuArray(QMenu* menu, const QString& name, const QString& caption, QObject* parent)
    : QObject(parent), m_menu(menu)
{
    setObjectName(name);
    QAction* first = addMenuItem(menu, name, caption);
    first->setProperty("index", 0);
    m_items[0] = first;
    connect(first, &QAction::triggered, this, [this] { emit click(0); });
}

QAction* MenuArray::item(int index) const
{
    // Null means either that the index is not loaded or that the action was deleted elsewhere,
    // which clears the QPointer.
    auto it = m_items.find(index);
    return it == m_items.end() ? nullptr : it->second.data();
}

int MenuArray::upperBound() const
{
    // The map is ordered by index and may have gaps: with 0, 2 and 5 loaded this is 5, while
    // count() is 3.
    return m_items.empty() ? -1 : m_items.rbegin()->first;
}

QAction* MenuArray::load(int index)
{
    if (index < 0 || m_items.count(index) || !m_menu)
        return nullptr;
    QAction* model = item(0);
    auto* a = new QAction(model ? model->text() : QString(), m_menu);
    a->setObjectName(objectName());
    a->setProperty("index", index);
    if (model) {
        a->setCheckable(model->isCheckable());
        a->setChecked(model->isChecked());
        a->setEnabled(model->isEnabled());
    }
    // Right after the element with the next lower index, else before the next higher one.
    auto next = m_items.upper_bound(index);
    // A null position appends to the menu. With 0, 1 and 4 loaded, index 3 goes before whatever
    // follows element 1, so unrelated items further down stay below the array.
    QAction* before = nullptr;
    if (next != m_items.begin()) {
        QAction* prev = std::prev(next)->second;
        const QList<QAction*> actions = m_menu->actions();
        const qsizetype at = actions.indexOf(prev);
        before = at >= 0 && at + 1 < actions.size() ? actions[at + 1] : nullptr;
    } else if (next != m_items.end()) {
        before = next->second;
    }
    m_menu->insertAction(before, a);
    m_items[index] = a;
    EndTypingFirst(a);
    connect(a, &QAction::triggered, this, [this, index] { emit click(index); });
    return a;
}

bool MenuArray::unload(int index)
{
    auto it = m_items.find(index);
    // Element 0 is refused because load() copies its caption and state.
    if (index == 0 || it == m_items.end())
        return false;
    // Deleting the action also takes it out of the menu.
    delete it->second.data();
    m_items.erase(it);
    return true;
}

int MenuArray::indexOf(const QAction* action) const
{
    for (const auto& [index, a] : m_items)
        if (a == action)
            return index;
    return -1;
}

} // namespace platform::ui
