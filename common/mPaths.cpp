/*
 * Splits and joins backslash-separated paths as plain text; only FileExists and GetTempFolder go
 * beyond the text. The splitting functions share two helpers that locate the file name and its
 * extension's dot.
 */
#include "common/mPaths.h"

#include "platform/core/paths.h"

namespace {

const QChar kBackslash = QLatin1Char('\\');

// Without a backslash lastIndexOf gives -1, so the name starts at 0; "C:\a.txt" gives 3.
qsizetype FileNameStart(const QString& path)
{
    return path.lastIndexOf(kBackslash) + 1;
}

qsizetype ExtensionDot(const QString& path)
{
    // The last dot counts only within the file name: in "C:\a.b\c" it is at 4 but the name starts
    // at 7, so the result is -1.
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= FileNameStart(path) ? dot : -1;
}

} // namespace

QString AddBackslash(const QString& strPath)
{
    return strPath.endsWith(kBackslash) ? strPath : strPath + kBackslash;
}

QString RemoveBackslash(const QString& strPath)
{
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
    // A name ending in a dot also gives empty text.
    return dot < 0 ? QString() : strPath.mid(dot + 1);
}

bool FileExists(const QString& strPath)
{
    if (strPath.isEmpty())
        return false;
    return platform::pathExists(strPath);
}

QString GetTempFolder()
{
    const auto folder = platform::tempFolder();
    return folder ? AddBackslash(*folder) : QString();
}
