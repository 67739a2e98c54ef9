#include "common/AnsiText.h"

#include <QStringDecoder>

QString AnsiToString(const QByteArray& bytes)
{
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        return QString::fromLatin1(bytes);
    return decoder.decode(bytes);
}
