#include "common/mCommonStrings.h"

#include "common/mDefaultStrings.h"

namespace {

const DefaultStringTable& Table()
{
    static const DefaultStringTable table{
        QStringLiteral("3700=The file %s was changed by another program since it was read.\\n\\nIt changed the same entry as this save: %s\\n\\nYes: overwrite the other program's change. No: keep the other program's change. Cancel: save nothing."),
        QStringLiteral("3711=This caption is %s characters long: it is shown shortened, cannot be renamed here and is kept whole."),
        QStringLiteral("3710=This value is %s characters long: it is shown shortened, cannot be edited here and is kept whole."),
    };
    return table;
}

} // namespace

QString CommonDefaultString(int lngID)
{
    return Table().find(lngID);
}
