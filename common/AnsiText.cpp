#include "common/AnsiText.h"

#include "platform/ini/codec.h"

QString AnsiToString(const QByteArray& bytes)
{
    return platform::ini::Codec::systemAnsi()->decode(bytes.constData(), bytes.size());
}
