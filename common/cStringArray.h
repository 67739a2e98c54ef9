#pragma once

#include <QList>
#include <QString>

// A growable, zero-based list of texts. The store grows by a fixed step, so
// collecting many texts does not reallocate per item.
class cStringArray {
public:
    cStringArray();

    // The last index in use; -1 when empty.
    int ListCount() const { return m_ListCount; }
    // Sets the growth step; values below 1 become 1.
    void InitialCount(int lngValue);
    void AddItem(const QString& strValue);
    // Shrinks the store to the items in use; nothing when empty.
    void FreeExtraItems();
    // The text at the index; empty text for an index outside the store.
    QString List(int lngIndex) const;
    void Clear();
    // The first index from lngIndex to ListCount whose text equals strValue
    // ignoring case; -1 when none.
    int Find(const QString& strValue, int lngIndex) const;
    // Every item in use joined with CR LF (none after the last); empty text
    // for an empty list. Shrinks the store first, as FreeExtraItems does.
    QString ToString();

private:
    int m_GrowthStep = 200;
    int m_Capacity = 200; // highest index of the store
    int m_ListCount = -1;
    QList<QString> m_Store;
};
