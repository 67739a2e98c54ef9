/*
 * Supplies the built-in tooltip texts that frmMain falls back on when its language file gives
 * none.
 */
#include "launcher/cDefaultStrings.h"

namespace launcher {

// The ids must match those in frmMain's kEditors and kTopTextId; 3308, for one, labels the
// always-on-top button.
cDefaultStrings::cDefaultStrings()
    : m_Rows{
          QStringLiteral("3301=Run Drusk"),
          QStringLiteral("3302=Run Qorrin"),
          QStringLiteral("3303=Run Pashko"),
          QStringLiteral("3304=Run Lumbrel"),
          QStringLiteral("3305=Run Wendry"),
          QStringLiteral("3306=Run Tamrel"),
          QStringLiteral("3307=Run Fennox"),
          QStringLiteral("3308=Always on top"),
          QStringLiteral("3309=Run Velmot"),
      }
{
}

QString cDefaultStrings::GetDefaultString(int lngID) const
{
    return m_Rows.find(lngID);
}

} // namespace launcher
