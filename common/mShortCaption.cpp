#include "common/mShortCaption.h"

QString ShortCaption(const QString& strText)
{
    if (strText.size() <= CaptionRoom)
        return strText;
    return strText.first(CaptionRoom) + QChar(0x2026);
}
