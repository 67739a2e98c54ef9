#include "qorrin/shared/mHostPaths.h"

#include "common/globals.h"

namespace qorrin {

QString ContractHostPath(const QString& strPath)
{
    const QString& host = CommanderPath; // with its trailing backslash
    if (host.isEmpty() || IsDataNotFound(host))
        return strPath;
    const QString withBackslash = strPath + QLatin1Char('\\');
    if (withBackslash.left(host.size()).compare(host, Qt::CaseInsensitive) != 0)
        return strPath;
    // From the host folder's closing backslash on.
    return QStringLiteral("%Commander_Path%") + strPath.mid(host.size() - 1);
}

} // namespace qorrin
