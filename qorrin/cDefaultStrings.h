#pragma once

#include "common/mDefaultStrings.h"

#include <QString>

namespace qorrin {

// Qorrin's built-in English texts: 260 rows of "id=text", in a fixed order
// (3024 before 3022). One id means the same text in every program of the
// suite. A "\n" in a text stays two characters here; the language lookup
// turns it into a line break.
class cDefaultStrings {
public:
    cDefaultStrings();

    // The text after the first "=" of the first row whose id equals the id's
    // decimal text, case ignored; empty when none does.
    QString GetDefaultString(int lngID) const;
    int Count() const { return static_cast<int>(m_Rows.size()); }

private:
    DefaultStringTable m_Rows;
};

} // namespace qorrin
