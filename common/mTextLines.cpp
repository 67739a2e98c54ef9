#include "common/mTextLines.h"

#include "common/AnsiText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommonSubs.h"
#include "common/mCommonSubsLines.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/ini/codec.h"

#include <optional>

namespace {

std::optional<QByteArray> ReadFileBytes(const QString& fileName)
{
    if (fileName.isEmpty())
        return std::nullopt;
    const auto host = platform::resolveHostPath(fileName);
    if (!host)
        return std::nullopt;
    return platform::readFileHost(*host);
}


} // namespace

QStringList ReadTextLinesUtf8Aware(const QString& fileName, bool useUtf8, bool* hadUtf8Mark)
{
    if (hadUtf8Mark)
        *hadUtf8Mark = false;
    const auto bytes = ReadFileBytes(fileName);
    if (!bytes)
        return {};

    if (bytes->startsWith("\xEF\xBB\xBF")) {
        if (hadUtf8Mark)
            *hadUtf8Mark = true;
        return SplitTextLines(Utf8ToString(bytes->mid(3)), LineEndRule::Decoded);
    }
    if (bytes->startsWith("\xFF\xFE")) {
        const QString text = platform::ini::Codec::utf16le()->decode(bytes->constData() + 2, bytes->size() - 2);
        return SplitTextLines(text, LineEndRule::LineByLine);
    }
    if (useUtf8)
        return SplitTextLines(Utf8ToString(*bytes), LineEndRule::Decoded);
    return SplitTextLines(AnsiToString(*bytes), LineEndRule::LineByLine);
}

bool IsHostLanguageUtf8()
{
    if (!Profile || WincmdIni.isEmpty())
        return false;
    QString file = Profile->ReadValue(QStringLiteral("Configuration"), QStringLiteral("LanguageIni"),
                                      DataNotFoundString, WincmdIni, 4096);
    if (file.compare(DataNotFoundString, Qt::CaseInsensitive) == 0)
        return false;
    if (!file.contains(QLatin1Char('\\')))
        file = CommanderPath + QStringLiteral("Language\\") + file;
    file = ExpandPath(file);
    if (!FileExists(file))
        return false;

    for (const QString& raw : ReadTextFileLines(file)) {
        const QString line = raw.trimmed();
        if (!line.startsWith(QLatin1String("codepage"), Qt::CaseInsensitive))
            continue;
        const QString value = GetLineValue(line);
        return value.compare(QLatin1String("65001"), Qt::CaseInsensitive) == 0
            || value.compare(QLatin1String("$FDE9"), Qt::CaseInsensitive) == 0;
    }
    return false;
}
