/*
 * Decides whether a file can serve as the main or the FTP settings file by handing its path, and
 * for the main file the accepted section names, to the shared checks.
 */
#include "wendry/mSettingsFile.h"

#include "common/mLanguage.h"
#include "common/mSettingsFileCheck.h"
#include "wendry/cSectionsData.h"

namespace wendry {

platform::Result<> CheckFtpSettingsFile(const QString& strPath)
{
    return CheckFtpSettingsFileKind(strPath);
}

platform::Result<> CheckSettingsFile(const QString& strPath, const cSectionsData& sections)
{
    // A file holding only history lists is one too.
    QStringList known = HostSettingsSections();
    for (int i = 0; i < cSectionsData::SectionsCount; ++i)
        known << sections.SectionsList(i);
    return CheckSettingsFileKind(strPath, known, GetResourceString(3953));
}

} // namespace wendry
