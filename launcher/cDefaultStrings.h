#pragma once

#include "common/mDefaultStrings.h"

#include <QString>

namespace launcher {

// The launcher's built-in English texts, rows of "id=text".
class cDefaultStrings {
public:
    cDefaultStrings();

    // The text of the first row whose id matches; empty when none does.
    QString GetDefaultString(int lngID) const;

private:
    DefaultStringTable m_Rows;
};

} // namespace launcher
