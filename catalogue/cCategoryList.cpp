/*
 * Packs each category into one string and takes it apart at the first semicolon, so a caption may
 * hold semicolons of its own.
 */
#include "catalogue/cCategoryList.h"

void cCategoryList::Reset(const QString& strAllCaption)
{
    m_Entries.clear();
    m_Entries.reserve(101);
    m_Entries << QLatin1Char(';') + strAllCaption;
}

void cCategoryList::Add(int lngRow, const QString& strCaption)
{
    m_Entries << QString::number(lngRow) + QLatin1Char(';') + strCaption;
}

QString cCategoryList::GetCategoryName(int lngIndex) const
{
    const QString entry = Entry(lngIndex);
    return entry.mid(entry.indexOf(QLatin1Char(';')) + 1);
}

QString cCategoryList::GetCategoryIndex(int lngIndex) const
{
    const QString entry = Entry(lngIndex);
    // Without a semicolon indexOf gives -1, and left would return the whole entry for a negative
    // count; the floor of 0 makes the result empty.
    return entry.left(qMax<qsizetype>(entry.indexOf(QLatin1Char(';')), 0));
}

QString cCategoryList::Entry(int lngIndex) const
{
    return lngIndex >= 0 && lngIndex < m_Entries.size() ? m_Entries.at(lngIndex) : QString();
}

void cCategoryList::SetEntry(int lngIndex, const QString& strEntry)
{
    if (lngIndex >= 0 && lngIndex < m_Entries.size())
        m_Entries[lngIndex] = strEntry;
}
