#pragma once

#include "common/mDefaultStrings.h"

#include <QString>

namespace velmot {

// Velmot's built-in English texts: 220 rows of "id=text" in ascending id
// order. One id means the same text in every program of the suite, so one
// language file serves them all.
class cDefaultStrings {
public:
    cDefaultStrings();

    // The text after the first "=" of the first row whose id equals the id's
    // decimal text; empty when none does.
    QString GetDefaultString(int lngID) const;
    int RowCount() const { return int(m_Rows.size()); }

private:
    DefaultStringTable m_Rows;
};

} // namespace velmot
