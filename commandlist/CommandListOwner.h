#pragma once

#include <QColor>
#include <QString>

// What the command list control needs of the program window that holds it.
// Velmot's main window offers its button items; Qorrin its menu items.
class CommandListOwner {
public:
    virtual ~CommandListOwner() = default;

    // The program's own section of the suite settings file, which keeps the
    // control's layout keys.
    virtual QString OwnerSection() const = 0;

    // The owner's item table, entries 0 to ItemLastIndex() (-1 when empty).
    virtual int ItemLastIndex() const = 0;
    // The entry's tree-node key; empty for a deleted entry.
    virtual QString ItemNodeKey(int index) const = 0;
    // The entry's command as stored: a cm_ or em_ name, a decimal or
    // "$"-hexadecimal number, a program path or command line, or
    // DataNotFoundString when the entry has no command.
    virtual QString ItemCommand(int index) const = 0;

    // The colour of header rows, as the owner holds it now.
    virtual QColor HeaderRowColor() const = 0;
};
