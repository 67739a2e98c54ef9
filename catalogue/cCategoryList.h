#pragma once

#include <QString>
#include <QStringList>

// The category list of a command catalogue: entry 0 is ";" and the All
// caption; every further entry is the row index of one category row in
// decimal, ";" and that row's caption, in row order. Every entry holds a ";".
class cCategoryList {
public:
    // Entry 0 alone, for the All caption.
    void Reset(const QString& strAllCaption);
    // Appends the entry of the category row lngRow.
    void Add(int lngRow, const QString& strCaption);

    // The upper index: the number of categories; -1 before the first Reset.
    int CategoryListCount() const { return static_cast<int>(m_Entries.size()) - 1; }
    // The entry's text after its first ";" (entry 0: the All caption).
    QString GetCategoryName(int lngIndex) const;
    // The entry's text before its first ";": the category row's index in
    // decimal (entry 0: empty).
    QString GetCategoryIndex(int lngIndex) const;

    // The whole entry, and its replacement (for translated captions).
    QString Entry(int lngIndex) const;
    void SetEntry(int lngIndex, const QString& strEntry);

private:
    QStringList m_Entries;
};
