/*
 * Answers a number with a built-in English text. CommonDefaultString hands the id to the one table
 * that Table builds on its first call and keeps until the program ends; find then cuts the text
 * out of the matching "id=text" row. The texts come back raw: "\\n" in a row's source is a
 * backslash and an n in the text, not a line end, and each %s still stands in its place.
 */
#include "common/mCommonStrings.h"

#include "common/mDefaultStrings.h"

namespace {

// A local static is built when first asked for, once even if several threads ask together, so the
// table does not depend on the order in which other globals are set up.
const DefaultStringTable& Table()
{
    // Rows may stand in any order, since each is found by its id and not by its place. The id must
    // be plain decimal digits right before the "="; for an id given twice the first row wins and
    // the later one is never found. The %s marks carry no numbers, so only their order tells them
    // apart: in 3706 the name comes first, then my value, then the other program's.
    static const DefaultStringTable table{
        QStringLiteral("3700=The file %s was changed by another program since it was read. Entries that both this save and the other program changed (%s):%s\\n\\nYes: keep my version of these entries. No: keep the other program's version of these entries. All other changes, mine and the other program's, are kept either way. Cancel: save nothing."),
        QStringLiteral("3701=The file %s was deleted by another program since it was read.\\n\\nOK: write the whole document as a new file. Cancel: save nothing."),
        QStringLiteral("3702=The file %s was emptied by another program since it was read.\\n\\nOK: write the whole document into it again. Cancel: save nothing."),
        QStringLiteral("3703=The file %s was cut short by another program since it was read: its end is missing.\\n\\nOK: write the whole document over it. Cancel: save nothing."),
        QStringLiteral("3704=The section %s was removed from the file %s by another program since it was read.\\n\\nOK: write the whole section again. Cancel: save nothing."),
        QStringLiteral("3705=\\n\\nThe other program also rewrote the file's encoding or line ends; a save keeps its new form."),
        QStringLiteral("3706=\\n%s: mine %s, the other program's %s"),
        QStringLiteral("3707=deleted"),
        QStringLiteral("3708=\\n... and %s more"),
        QStringLiteral("3709=The file %s is in use: another program is saving it and has kept it locked for several seconds.\\n\\nRetry: wait for it again. Cancel: save nothing."),
        QStringLiteral("3713=\\n\\nThese files were written: %s."),
        QStringLiteral("3714=\\n\\nThese files were not written and are as they were: %s."),
        QStringLiteral("3730=moved"),
        QStringLiteral("3731=%s, moved"),
        QStringLiteral("3732=\\n%s: the two versions of this list do not fit together entry by entry. Yes writes my list as it stands, No keeps the other program's list: either way the other side's changes to this list are not kept."),
        QStringLiteral("3733=command"),
        QStringLiteral("3734=parameters"),
        QStringLiteral("3735=start folder"),
        QStringLiteral("3736=hotkey"),
        QStringLiteral("3737=window"),
        QStringLiteral("3738=icon"),
        QStringLiteral("3739=tooltip"),
        QStringLiteral("3741=not locked"),
        QStringLiteral("3742=locked"),
        QStringLiteral("3743=locked, folder changes allowed"),
        QStringLiteral("3744=folder"),
        QStringLiteral("3745=no %s"),
        QStringLiteral("3746=minimized"),
        QStringLiteral("3747=maximized"),
        QStringLiteral("3748=normal"),
        QStringLiteral("3725=moved to place %s"),
        QStringLiteral("3726=moved into %s, place %s"),
        QStringLiteral("3727=%s, %s"),
        QStringLiteral("3728=%s with other entries in it"),
        QStringLiteral("3712=%s\\n\\nis not a settings file of Total Commander: it has none of its sections ([Configuration], [Layout], [Left], [Right], [Shortcuts], [user], a history and the like). It was not opened, and nothing is written to it."),
        QStringLiteral("3711=This caption is %s characters long: it is shown shortened, cannot be renamed here and is kept whole."),
        QStringLiteral("3720=%s\\n\\nis not a settings file of Total Commander: it holds NUL bytes (bytes of value zero), which a settings file, being text, never holds; a crash or a full disk can leave a file so. It was not opened, and nothing is written to it."),
        QStringLiteral("3721=It holds NUL bytes (bytes of value zero), which a settings file, being text, never holds; a crash or a full disk can leave a file so."),
        QStringLiteral("3710=This value is %s characters long: it is shown shortened, cannot be edited here and is kept whole."),
    };
    return table;
}

} // namespace

// An id without a row gives empty text and no error, so a caller has to allow for that.
QString CommonDefaultString(int lngID)
{
    return Table().find(lngID);
}
