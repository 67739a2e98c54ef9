#include "common/mCommonStrings.h"

#include "common/mDefaultStrings.h"

namespace {

const DefaultStringTable& Table()
{
    static const DefaultStringTable table{
        QStringLiteral("3700=The file %s was changed by another program since it was read, also where this save changes it (entries changed there: %s; the first: %s).\\n\\nYes: overwrite them with mine. No: keep the other program's version (my changes to them are dropped). Cancel: save nothing."),
        QStringLiteral("3701=The file %s was deleted by another program since it was read.\\n\\nOK: write the whole document as a new file. Cancel: save nothing."),
        QStringLiteral("3702=The file %s was emptied by another program since it was read.\\n\\nOK: write the whole document into it again. Cancel: save nothing."),
        QStringLiteral("3703=The file %s was cut short by another program since it was read: its end is missing.\\n\\nOK: write the whole document over it. Cancel: save nothing."),
        QStringLiteral("3704=The section %s was removed from the file %s by another program since it was read.\\n\\nOK: write the whole section again. Cancel: save nothing."),
        QStringLiteral("3705=\\n\\nThe other program also rewrote the file's encoding or line ends; a save keeps its new form."),
        QStringLiteral("3712=%s\\n\\nis not a settings file of Total Commander: it has none of its sections ([Configuration], [Layout], [Left], [Right], [Shortcuts], [user], a history and the like). It was not opened, and nothing is written to it."),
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
