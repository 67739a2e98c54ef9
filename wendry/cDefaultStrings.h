#pragma once

#include "common/mDefaultStrings.h"

#include <QString>

namespace wendry {

// Wendry's built-in English texts: 112 rows of "id=text" in ascending order of
// id. One id means the same text in every program of the suite, so one
// language file serves them all.
class cDefaultStrings {
public:
    cDefaultStrings();

    // The text after the first "=" of the first row whose id (the text before
    // that "=") equals the id's decimal text, case ignored; empty when none does.
    QString GetDefaultString(int lngID) const;
    int Count() const { return int(m_Rows.size()); }

private:
    DefaultStringTable m_Rows;
};

} // namespace wendry
