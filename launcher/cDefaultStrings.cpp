#include "launcher/cDefaultStrings.h"

namespace launcher {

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
    const QString id = QString::number(lngID);
    for (const QString& row : m_Rows) {
        const qsizetype equals = row.indexOf(QLatin1Char('='));
        if (equals >= 0 && row.left(equals).compare(id, Qt::CaseInsensitive) == 0)
            return row.mid(equals + 1);
    }
    return {};
}

} // namespace launcher
