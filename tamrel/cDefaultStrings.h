#pragma once

#include "common/mDefaultStrings.h"

#include <QString>

namespace tamrel {

// Tamrel's built-in English texts: 192 rows of "id=text", in a fixed order.
// One id means the same text in every program of the suite, so one language
// file serves them all. A "\n" in a text stays two characters here; the
// language lookup turns it into a line break.
class cDefaultStrings {
public:
    cDefaultStrings();

    // The text after the first "=" of the first row whose id (the text before
    // that "=") equals the id's decimal text, case ignored; empty when none does.
    QString GetDefaultString(int lngID) const;

    // The number of rows.
    int Count() const { return int(m_Rows.size()); }

private:
    DefaultStringTable m_Rows;
};

} // namespace tamrel
