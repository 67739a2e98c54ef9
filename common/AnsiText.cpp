#include "common/AnsiText.h"

#include "platform/core/codec.h"

QString AnsiToString(const QByteArray& bytes)
{
    return platform::Codec::systemAnsi()->decode(bytes.constData(), bytes.size());
}

QByteArray StringToAnsi(const QString& text, QString* unencodable)
{
    if (unencodable)
        unencodable->clear();
    const auto codec = platform::Codec::systemAnsi();
    QString missing;
    if (auto bytes = codec->encode(text, &missing))
        return *bytes;
    if (unencodable)
        *unencodable = missing;
    // Encode piece by piece around the characters that do not fit.
    QByteArray out;
    out.reserve(text.size());
    qsizetype start = 0;
    const auto flush = [&](qsizetype end) {
        if (end > start)
            if (auto bytes = codec->encode(QStringView(text).mid(start, end - start), nullptr))
                out += *bytes;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype len = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
        if (!codec->encode(QStringView(text).mid(i, len), nullptr)) {
            flush(i);
            out += '?';
            start = i + len;
        }
        i += len - 1;
    }
    flush(text.size());
    return out;
}

QString AnsiCodePageName()
{
    return platform::Codec::systemAnsi()->name();
}
