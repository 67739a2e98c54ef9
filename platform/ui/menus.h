#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>

#include <map>
#include <optional>

// Menus by name: each menu and item carries its name as objectName, so a
// window finds them the way its code names them (mnuFileSave).
namespace platform::ui {

// A top-level menu of a menu bar, or a submenu of a menu.
QMenu* addMenu(QMenuBar* bar, const QString& name, const QString& caption);
QMenu* addSubmenu(QMenu* parent, const QString& name, const QString& caption);
// An item; a caption "-" makes a separator. Text after a tab shows as the shortcut's text.
QAction* addMenuItem(QMenu* menu, const QString& name, const QString& caption,
                     const QKeySequence& shortcut = {});
// The item or menu of that name anywhere in a window (a menu is found by its action).
QAction* findMenuItem(const QObject* window, const QString& name);

// Shows a menu at a screen position (the pointer when none) through the
// responder, so tests answer it; returns the item chosen.
QAction* popupMenu(QMenu* menu, std::optional<QPoint> globalPos = std::nullopt);

// The elements of one item array of a menu: element 0 is made with the
// window, the others are loaded and unloaded while it runs. Each element is
// named like the array and carries its index.
class MenuArray : public QObject {
    Q_OBJECT
public:
    MenuArray(QMenu* menu, const QString& name, const QString& caption, QObject* parent = nullptr);

    QString name() const { return objectName(); }
    QAction* item(int index) const;
    int count() const { return int(m_items.size()); }
    // The highest index loaded.
    int upperBound() const;
    // Loads an element right after the one with the next lower index; it
    // takes the caption, check mark and enabled state of element 0. None
    // when the index is taken or negative.
    QAction* load(int index);
    // Element 0 stays: it belongs to the window.
    bool unload(int index);
    // The index of an element, -1 for an action not in the array.
    int indexOf(const QAction* action) const;

signals:
    void click(int index);

private:
    QPointer<QMenu> m_menu;
    std::map<int, QPointer<QAction>> m_items;
};

} // namespace platform::ui
