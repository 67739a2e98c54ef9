#include "wendry/mSettingsFile.h"

#include "common/cProfile.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/core/fileio.h"
#include "wendry/cSectionsData.h"

namespace wendry {

platform::Result<> CheckFtpSettingsFile(const QString& strPath)
{
    if (strPath.isEmpty())
        return platform::Result<>::success();
    // Names the file and why: missing, not a regular file, not readable.
    const platform::Result<QByteArray> bytes = platform::readFile(strPath);
    if (!bytes)
        return platform::Result<>::failure(bytes.error());
    return platform::Result<>::success();
}

platform::Result<> CheckSettingsFile(const QString& strPath, const cSectionsData& sections)
{
    const platform::Result<QByteArray> bytes = platform::readFile(strPath);
    if (!bytes)
        return platform::Result<>::failure(bytes.error());
    // A new, empty settings file is one; anything else shows itself by a section of the host's.
    if (bytes->trimmed().isEmpty() || *bytes == QByteArray("\xEF\xBB\xBF") || *bytes == QByteArray("\xFF\xFE"))
        return platform::Result<>::success();
    QStringList known{QStringLiteral("Configuration"), QStringLiteral("Layout"), QStringLiteral("Left"),
                      QStringLiteral("Right")};
    for (int i = 0; i < cSectionsData::SectionsCount; ++i)
        known << sections.SectionsList(i);
    cProfile& profile = ProgramProfile();
    profile.ReadFileSectionsName(strPath);
    for (int i = 0; i <= profile.FileSectionsNameCount; ++i)
        if (known.contains(profile.FileSectionsNameList(i).trimmed(), Qt::CaseInsensitive))
            return platform::Result<>::success();
    return platform::Result<>::failure(InsertText(GetResourceString(3953), strPath));
}

} // namespace wendry
