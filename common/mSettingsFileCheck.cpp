#include "common/mSettingsFileCheck.h"

#include "common/cProfile.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/core/fileio.h"

const QStringList& HostSettingsSections()
{
    static const QStringList sections{QStringLiteral("Configuration"), QStringLiteral("Layout"),
                                      QStringLiteral("Left"), QStringLiteral("Right")};
    return sections;
}

platform::Result<> CheckSettingsFileKind(const QString& strPath, const QStringList& sections,
                                         const QString& strNotOfKind)
{
    // Names the file and why: missing, not a regular file, not readable.
    const platform::Result<QByteArray> bytes = platform::readFile(strPath);
    if (!bytes)
        return platform::Result<>::failure(bytes.error());
    // A new, empty settings file is one; anything else shows itself by a section of the host's.
    if (bytes->trimmed().isEmpty() || *bytes == QByteArray("\xEF\xBB\xBF") || *bytes == QByteArray("\xFF\xFE"))
        return platform::Result<>::success();
    cProfile& profile = ProgramProfile();
    profile.ReadFileSectionsName(strPath);
    for (int i = 0; i <= profile.FileSectionsNameCount; ++i)
        if (sections.contains(profile.FileSectionsNameList(i).trimmed(), Qt::CaseInsensitive))
            return platform::Result<>::success();
    return platform::Result<>::failure(InsertText(strNotOfKind, strPath));
}

platform::Result<> CheckFtpSettingsFileKind(const QString& strPath)
{
    if (strPath.isEmpty())
        return platform::Result<>::success();
    const platform::Result<QByteArray> bytes = platform::readFile(strPath);
    if (!bytes)
        return platform::Result<>::failure(bytes.error());
    return platform::Result<>::success();
}
