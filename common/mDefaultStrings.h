#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <initializer_list>

// A program's built-in table of "id=text" rows. Windows ask for hundreds of
// texts as they start, so each id's row is found through an index.
class DefaultStringTable {
public:
    DefaultStringTable(std::initializer_list<QString> rows);

    // The text after the first "=" of the first row whose id (the text before
    // that "=") is the id's decimal text; empty when no row holds it.
    QString find(int lngID) const;
    qsizetype size() const { return m_Rows.size(); }

private:
    QStringList m_Rows;
    QHash<int, qsizetype> m_Index;
};
