/*
 * Converts between the bytes of host files and QString through the system's code page, and asks
 * the user before characters are lost. A writer first calls StringToAnsi, which also reports what
 * does not fit, and hands that report to ConfirmAnsiLoss before it writes the bytes.
 */
#include "common/AnsiText.h"

#include "platform/core/codec.h"
#include "platform/ui/responder.h"

#include <QStringList>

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
    // Text that fits completely is done here; the slower walk below runs only after a failure.
    if (auto bytes = codec->encode(text, &missing))
        return *bytes;
    if (unencodable)
        *unencodable = missing;
    // Encode piece by piece around the characters that do not fit.
    QByteArray out;
    out.reserve(text.size());
    qsizetype start = 0;
    // Encodes the pending run from start up to end. For "aЖb" in windows-1252 it writes "a", then
    // "?" is added and start moves to 2, and the last call adds "b".
    const auto flush = [&](qsizetype end) {
        if (end > start)
            if (auto bytes = codec->encode(QStringView(text).mid(start, end - start), nullptr))
                out += *bytes;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is one character and so becomes one "?"; a lone half counts by itself.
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

QString CodePointList(const QString& characters)
{
    QStringList named;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const qsizetype len =
            characters.at(i).isHighSurrogate() && i + 1 < characters.size() && characters.at(i + 1).isLowSurrogate() ? 2 : 1;
        const QString one = characters.mid(i, len);
        named << QStringLiteral("%1 (U+%2)").arg(
            one, QString::number(one.toUcs4().value(0), 16).toUpper().rightJustified(4, QLatin1Char('0')));
        i += len - 1;
    }
    return named.join(QStringLiteral(", "));
}

bool ConfirmAnsiLoss(const QString& unencodable, const QString& strWhat, const QString& strTitle)
{
    if (unencodable.isEmpty())
        return true;
    // All three texts go into one arg call, so a "%1" within a file name is not replaced in turn.
    const QString message =
        QStringLiteral("The code page %1 cannot hold these characters of %2:\r\n%3\r\n\r\n"
                       "They will be written as \"?\". Continue?")
            .arg(AnsiCodePageName(), strWhat, CodePointList(unencodable));
    return platform::ui::msgBox(message, platform::ui::Buttons::OKCancel, platform::ui::MessageIcon::Exclamation, 2,
                                strTitle)
           == platform::ui::Answer::OK;
}
