/*
 * Indexes "id=text" rows by number when the table is built, then cuts a row's text out on each
 * look-up. The index holds positions in m_Rows, so the rows must not change afterwards.
 */
#include "common/mDefaultStrings.h"

DefaultStringTable::DefaultStringTable(std::initializer_list<QString> rows) : m_Rows(rows)
{
    m_Index.reserve(m_Rows.size());
    for (qsizetype i = 0; i < m_Rows.size(); ++i) {
        const qsizetype equals = m_Rows[i].indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString id = m_Rows[i].left(equals);
        bool number = false;
        // Turning the number back into text must give the same id, and the first row of an id is
        // kept.
        const int value = id.toInt(&number);
        // "012" or "+12" is not the id 12's text.
        if (number && QString::number(value) == id && !m_Index.contains(value))
            m_Index.insert(value, i);
    }
}

QString DefaultStringTable::find(int lngID) const
{
    const auto row = m_Index.constFind(lngID);
    if (row == m_Index.cend())
        return {};
    const QString& text = m_Rows[*row];
    return text.mid(text.indexOf(QLatin1Char('=')) + 1);
}
