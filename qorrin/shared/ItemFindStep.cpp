/*
 * Runs one step of the find window against the owner's item table, keeping the place to go on from
 * in the window itself.
 */
#include "qorrin/shared/ItemFindStep.h"

#include "common/frmSearchFor.h"
#include "common/mLanguage.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

#include <QCheckBox>
#include <QPushButton>

namespace qorrin {

QList<FindServices::Column> ItemFindStep::FindColumns() const
{
    return {{260, QStringLiteral("&Title")}, {261, QStringLiteral("&Path")}};
}

void ItemFindStep::FindNextString(frmSearchFor& frm)
{
    if (!frm.cmdFindNext->isEnabled()) {
        platform::ui::beep();
        return;
    }
    const QString text = frm.SearchText();
    const int hit = m_owner.FindString(text, frm.mlngSearchStartPosition, SearchColumn, frm.WholeWord());
    // With a last index of 9, a hit at 9 makes the next start 10; that search finds nothing,
    // returns a number above 9 and resets the start to 0, so the step after it begins at the top
    // again.
    if (hit <= m_owner.LastItemIndex()) {
        frm.mlngSearchStartPosition = hit + 1;
        return;
    }
    frm.mlngSearchStartPosition = 0;
    platform::ui::msgBox(GetResourceString(259) + QStringLiteral(" \"") + text + QLatin1Char('"'),
                         platform::ui::Buttons::OK, platform::ui::MessageIcon::Information, 1,
                         m_owner.FindMessageTitle());
}

} // namespace qorrin
