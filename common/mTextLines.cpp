/*
 * Turns text files into lines, choosing the encoding from the leading mark or, without one, from
 * the caller's flag. One function does the reading, decoding and splitting; the simpler line
 * readers wrap it and turn a failure into an empty list. The check of the host's language file
 * reads with that flag off, so it does not depend on the answer it is working out.
 */
#include "common/mTextLines.h"

#include "common/AnsiText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mPaths.h"
#include "common/mStoredPaths.h"
#include "platform/core/codec.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"

#include <QStringDecoder>

bool HasUtf8Bom(const QString& strPath)
{
    if (strPath.isEmpty())
        return false;
    const auto bytes = platform::readFile(strPath);
    return bytes && bytes->startsWith("\xEF\xBB\xBF");
}

QString Utf8ToString(const QByteArray& bytes)
{
    // A byte-order mark is text like any other here: callers drop it themselves.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QStringList ReadTextFileLines(const QString& strPath)
{
    return ReadTextLinesUtf8Aware(strPath, false);
}

std::optional<TextFileLines> ReadTextLinesDetailed(const QString& fileName, bool useUtf8, QString* error)
{
    if (fileName.isEmpty()) {
        if (error)
            *error = QStringLiteral("No file name given");
        return std::nullopt;
    }
    const auto host = platform::resolveHostPath(fileName);
    if (!host) {
        if (error)
            *error = host.error();
        return std::nullopt;
    }
    const auto bytes = platform::readFileHost(*host);
    if (!bytes) {
        if (error)
            *error = bytes.error();
        return std::nullopt;
    }

    TextFileLines out;
    // A mark outranks useUtf8, which decides only for files without one. The split differs too:
    // "a" followed by CR LF gives "a" and an empty line as UTF-8, but just "a" as UTF-16 or ANSI.
    if (bytes->startsWith("\xEF\xBB\xBF")) {
        out.encoding = TextFileEncoding::Utf8Bom;
        out.lines = SplitTextLines(Utf8ToString(bytes->mid(3)), LineEndRule::Decoded);
    } else if (bytes->startsWith("\xFF\xFE")) {
        out.encoding = TextFileEncoding::Utf16LeBom;
        const QString text = platform::Codec::utf16le()->decode(bytes->constData() + 2, bytes->size() - 2);
        out.lines = SplitTextLines(text, LineEndRule::LineByLine);
    } else if (useUtf8) {
        out.encoding = TextFileEncoding::Utf8;
        out.lines = SplitTextLines(Utf8ToString(*bytes), LineEndRule::Decoded);
    } else {
        // The encoding keeps its default, Ansi; an empty file ends up here too when useUtf8 is
        // off.
        out.lines = SplitTextLines(AnsiToString(*bytes), LineEndRule::LineByLine);
    }
    return out;
}

QStringList ReadTextLinesUtf8Aware(const QString& fileName, bool useUtf8, bool* hadUtf8Mark)
{
    auto read = ReadTextLinesDetailed(fileName, useUtf8);
    // A failed read also stores false, so the caller's variable keeps no earlier value.
    if (hadUtf8Mark)
        *hadUtf8Mark = read && read->encoding == TextFileEncoding::Utf8Bom;
    return read ? std::move(read->lines) : QStringList();
}

bool IsHostLanguageUtf8()
{
    if (!Profile || WincmdIni.isEmpty())
        return false;
    QString file = Profile->ReadValue(QStringLiteral("Configuration"), QStringLiteral("LanguageIni"),
                                      DataNotFoundString, WincmdIni, 4096);
    if (IsDataNotFound(file))
        return false;
    // A bare x.lng becomes CommanderPath followed by Language\x.lng; a value with a backslash,
    // such as %Commander_Path%\x.lng, is left for ExpandPath to resolve.
    if (!file.contains(QLatin1Char('\\')))
        file = CommanderPath + QStringLiteral("Language\\") + file;
    file = ExpandPath(file);
    if (!FileExists(file))
        return false;

    for (const QString& raw : ReadTextFileLines(file)) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1String("codepage"), Qt::CaseInsensitive))
            continue;
        // The first matching line settles the answer even when it names another code page; later
        // ones are not looked at. $FDE9 is 65001 in hexadecimal.
        const QString value = GetLineValue(line);
        return value.compare(QLatin1String("65001"), Qt::CaseInsensitive) == 0
            || value.compare(QLatin1String("$FDE9"), Qt::CaseInsensitive) == 0;
    }
    return false;
}
