/*
 * Cuts backslash paths into their parts and answers simple questions about files. The path
 * functions work on the text alone and never look at the disk; they share FileNameStart and
 * ExtensionDot, so all agree on where a name and its extension begin. The file functions go
 * through the platform layer and turn its failures into false, empty text or no lines.
 */
#include "common/mCommonSubs.h"

#include "common/mTextLines.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"

#include <QStringDecoder>

#include <optional>

#ifndef ORVANE_VERSION_MAJOR
#error "the build stamps the program version through ORVANE_VERSION_MAJOR/MINOR/REVISION"
#endif

namespace {

const QChar kBackslash = QLatin1Char('\\');

// Every failure gives nullopt, which keeps it apart from a file that was read and holds no bytes.
std::optional<QByteArray> ReadWholeFile(const QString& path)
{
    if (path.isEmpty())
        return std::nullopt;
    const auto host = platform::resolveHostPath(path);
    if (!host)
        return std::nullopt;
    auto bytes = platform::readFileHost(*host);
    if (!bytes)
        return std::nullopt;
    return std::move(*bytes);
}

bool StartsWithUtf8Bom(const QByteArray& bytes)
{
    return bytes.size() >= 3 && bytes.startsWith("\xEF\xBB\xBF");
}

// Where the file name begins: after the last backslash.
qsizetype FileNameStart(const QString& path)
{
    // Without a backslash lastIndexOf gives -1, so the name begins at 0: the whole text is the
    // name.
    return path.lastIndexOf(kBackslash) + 1;
}

// The last dot of the file name; -1 when it has none.
qsizetype ExtensionDot(const QString& path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // In "C:\a.b\c" the last dot is at 4 but the name begins at 7, so the dot belongs to the
    // folder.
    return dot >= FileNameStart(path) ? dot : -1;
}

} // namespace

QString AddBackslash(const QString& strPath)
{
    // Empty text becomes a lone backslash.
    return strPath.endsWith(kBackslash) ? strPath : strPath + kBackslash;
}

QString RemoveBackslash(const QString& strPath)
{
    // Only one backslash goes: "C:\" becomes "C:".
    return strPath.endsWith(kBackslash) ? strPath.chopped(1) : strPath;
}

QString GetFileNameFromPath(const QString& strPath)
{
    return strPath.mid(FileNameStart(strPath));
}

QString GetFolderFromPath(const QString& strPath)
{
    const qsizetype start = FileNameStart(strPath);
    return start == 0 ? strPath : strPath.left(start);
}

QString RemoveExtension(const QString& strPath)
{
    const qsizetype dot = ExtensionDot(strPath);
    return dot < 0 ? strPath : strPath.left(dot);
}

QString GetFileExtension(const QString& strPath)
{
    const qsizetype dot = ExtensionDot(strPath);
    // A name that ends in a dot gives empty text too, just as one without a dot.
    return dot < 0 ? QString() : strPath.mid(dot + 1);
}

bool FileExists(const QString& strPath)
{
    if (strPath.isEmpty())
        return false;
    return platform::fileExists(strPath) || platform::folderExists(strPath);
}

QString GetTempFolder()
{
    const auto folder = platform::tempFolder();
    return folder ? AddBackslash(*folder) : QString();
}

QString GetAppVersion()
{
    return QStringLiteral("%1.%2%3").arg(ORVANE_VERSION_MAJOR).arg(ORVANE_VERSION_MINOR).arg(ORVANE_VERSION_REVISION);
}

bool HasUtf8Bom(const QString& strPath)
{
    const auto bytes = ReadWholeFile(strPath);
    return bytes && StartsWithUtf8Bom(*bytes);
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
