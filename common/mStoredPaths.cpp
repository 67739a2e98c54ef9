/*
 * Rewrites paths between their portable stored form and the real one by swapping prefixes for
 * folders held in shared globals; command-line paths take the expanding way too.
 */
#include "common/mStoredPaths.h"

#include "common/globals.h"
#include "platform/core/environment.h"
#include "platform/core/paths.h"

namespace {

const QString kProgramPrefix = QStringLiteral("kelvaro:\\");
const QString kHostPrefix = QStringLiteral("%Commander_Path%");

bool StartsWithIgnoringCase(const QString& text, const QString& prefix)
{
    // Every text starts with an empty prefix, so an unset folder would otherwise match any path.
    return !prefix.isEmpty() && text.startsWith(prefix, Qt::CaseInsensitive);
}

} // namespace

QString ExpandPath(const QString& strPath)
{
    if (strPath.isEmpty())
        return strPath;
    if (strPath.startsWith(kProgramPrefix, Qt::CaseInsensitive))
        return ProgramFolder + strPath.mid(kProgramPrefix.size());
    QString path = strPath;
    // Done before the environment step, which would otherwise meet %Commander_Path% as a variable
    // name.
    path.replace(kHostPrefix, CurrentCommanderPath, Qt::CaseInsensitive);
    path = platform::expandEnvironmentStrings(path);
    path.remove(QChar(0));
    return path;
}

QString UnExpandPath(const QString& strPath)
{
    if (IsDataNotFound(strPath))
        return strPath;
    if ((UnExpandPaths & 1) && StartsWithIgnoringCase(strPath, ProgramFolder))
        return kProgramPrefix + strPath.mid(ProgramFolder.size());
    // The host folder may be the marker when nothing gave it; no path lies under that.
    if ((UnExpandPaths & 2) && CommanderPath.endsWith(QLatin1Char('\\'))
        && StartsWithIgnoringCase(strPath, CommanderPath))
        return kHostPrefix + strPath.mid(CommanderPath.size() - 1);
    return strPath;
}

QString CommandLinePath(const QString& strValue)
{
    const QString expanded = ExpandPath(strValue);
    return expanded.startsWith(QLatin1Char('/')) ? platform::toWindowsPath(expanded) : expanded;
}
