#pragma once

#include <QString>

#include "common/MainWindowServices.h"

// The find window's side in a tree editor whose items stand in an item
// table (Qorrin's menu items, Velmot's buttons): two search columns, title
// and path, and the step that runs the window's FindString and tells when
// nothing more is found.
class ItemFindOwner {
public:
    virtual ~ItemFindOwner() = default;
    // Searches the item table from lngStartItem on, shows the hit and
    // returns its index, or a number above LastItemIndex() when none.
    virtual int FindString(const QString& strString, int lngStartItem, int lngColumnNo, int lngWholeWord) = 0;
    virtual int LastItemIndex() const = 0;
    // The tree that gets the focus back when the find window hides.
    virtual QWidget* FindFocusList() const = 0;
    virtual QAction* FindNextMenuItem() const = 0;
    // The title of the "Cannot find" message.
    virtual QString FindMessageTitle() const = 0;
};

namespace qorrin {

class ItemFindStep : public FindServices {
public:
    explicit ItemFindStep(ItemFindOwner& owner) : m_owner(owner) {}
    // Text 260 "&Title" (column 0) and 261 "&Path" (column 1).
    QList<Column> FindColumns() const override;
    // Beeps without a search text; after a hit the next search starts behind
    // it, after none "Cannot find" is shown and the next one starts at 0.
    void FindNextString(frmSearchFor& frm) override;
    QWidget* FindFocusList() const override { return m_owner.FindFocusList(); }
    QAction* FindNextMenuItem() const override { return m_owner.FindNextMenuItem(); }

private:
    ItemFindOwner& m_owner;
};

} // namespace qorrin
