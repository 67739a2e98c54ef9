/*
 * Keeps appended texts in a store with spare room: m_ListCount is the last index in use and
 * m_Capacity the highest one allocated, so the store holds m_Capacity + 1 slots.
 */
#include "common/cStringArray.h"

#include <algorithm>

cStringArray::cStringArray()
{
    m_Store.resize(m_Capacity + 1);
}

void cStringArray::InitialCount(int lngValue)
{
    m_GrowthStep = std::max(1, lngValue);
}

void cStringArray::AddItem(const QString& strValue)
{
    ++m_ListCount;
    // With the default step the slots 0 to 200 exist at first; the 202nd text gets index 201 and
    // raises the capacity to 400.
    if (m_ListCount > m_Capacity) {
        m_Capacity += m_GrowthStep;
        m_Store.resize(m_Capacity + 1);
    }
    m_Store[m_ListCount] = strValue;
}

void cStringArray::FreeExtraItems()
{
    if (m_ListCount == -1)
        return;
    m_Capacity = m_ListCount;
    m_Store.resize(m_Capacity + 1);
    m_Store.squeeze();
}

QString cStringArray::List(int lngIndex) const
{
    // The bound is the store, not the last item; a spare slot gives empty text too.
    if (lngIndex < 0 || lngIndex >= m_Store.size())
        return {};
    return m_Store.at(lngIndex);
}

void cStringArray::Clear()
{
    if (m_ListCount == -1)
        return;
    m_ListCount = -1;
    m_Capacity = m_GrowthStep;
    m_Store = QList<QString>(m_Capacity + 1);
}

int cStringArray::Find(const QString& strValue, int lngIndex) const
{
    for (int i = std::max(0, lngIndex); i <= m_ListCount; ++i) {
        if (m_Store.at(i).compare(strValue, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString cStringArray::ToString()
{
    FreeExtraItems();
    QString joined;
    for (int i = 0; i <= m_ListCount; ++i) {
        if (i > 0)
            joined += QStringLiteral("\r\n");
        joined += m_Store.at(i);
    }
    return joined;
}
