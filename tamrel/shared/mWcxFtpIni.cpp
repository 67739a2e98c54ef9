#include "tamrel/shared/mWcxFtpIni.h"

#include "common/ProgramServices.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/cRegistry.h"
#include "common/globals.h"
#include "common/mHostLocation.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/ui/responder.h"

namespace tamrel {

QString WcxftpIni;
QString UserDefinedWcxftp;

namespace {

const QString kCommon = QStringLiteral("Common");
const QString kUserDefinedKey = QStringLiteral("UserDefinedWcxftp");
const QString kHostKey = QStringLiteral("\\Software\\Ghisler\\Total Commander");
const QString kValueName = QStringLiteral("FtpIniName");

void RememberUserDefined(const QString& strPath)
{
    UserDefinedWcxftp = UnExpandPath(strPath);
    // A failed write leaves the key as it was; the file found is used all the same.
    (void)ProgramProfile().WriteValue(kCommon, kUserDefinedKey, UserDefinedWcxftp, SuiteSettingsFile);
}

// An empty settings file of ours in the private temporary folder: made
// exclusively (a link in its place is replaced, never followed; an existing
// plain file is kept), then given the empty section the host expects.
QString StandbyWcxftpIni(const QString& strStandbyName)
{
    const QString folder = GetTempFolder();
    if (folder.isEmpty() || strStandbyName.isEmpty())
        return QString();
    const QString path = folder + strStandbyName;
    if (!platform::createFileExclusive(path))
        return QString();
    cProfile& profile = ProgramProfile();
    const QString section = QStringLiteral("General");
    platform::FirstFailure written;
    written.keep(profile.WriteValue(section, QStringLiteral("01"), QStringLiteral("02"), path));
    written.keep(profile.DeleteValue(section, QStringLiteral("01"), path));
    written.keep(profile.Flush());
    return written.result() ? path : QString();
}

} // namespace

bool ResolveWcxFtpIniPath(const QString& strValue)
{
    const QString candidate = HostIniPathCandidate(strValue);
    if (!platform::fileExists(candidate))
        return false;
    WcxftpIni = candidate;
    return true;
}

QString LocateWcxFtpIni(const QString& strStandbyName, int lngFilter)
{
    // The user's own value wins over the machine's, even when it names no file.
    cRegistry registry;
    const QString currentUser =
        registry.ReadValue(QStringLiteral("HKEY_CURRENT_USER") + kHostKey, kValueName).toString();
    const QString localMachine =
        registry.ReadValue(QStringLiteral("HKEY_LOCAL_MACHINE") + kHostKey, kValueName).toString();
    const QString registryValue = !IsDataNotFound(currentUser) ? currentUser : localMachine;
    if (!IsDataNotFound(registryValue) && ResolveWcxFtpIniPath(registryValue))
        return WcxftpIni;

    if (!IsDataNotFound(UserDefinedWcxftp) && !UserDefinedWcxftp.isEmpty()) {
        const QString userDefined = ExpandPath(UserDefinedWcxftp);
        if (platform::fileExists(userDefined))
            return userDefined;
    }

    const QString title = LinkedProgramTitle();
    platform::ui::msgBox(GetResourceString(3045), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation,
                         1, title);
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(LinkedProgram ? LinkedProgram->MainWindow() : nullptr,
                          IsDataNotFound(CommanderPath) ? QString() : CommanderPath, QStringLiteral("Wcx_ftp.ini"),
                          lngFilter, QString(), true);
    if (dialog.Success) {
        RememberUserDefined(dialog.FileName);
        return ExpandPath(dialog.FileName);
    }

    // Cancelled: an empty settings file of our own lets the program go on,
    // and later runs find it silently while it exists.
    const QString standby = StandbyWcxftpIni(strStandbyName);
    if (!standby.isEmpty())
        RememberUserDefined(standby);
    return standby;
}

} // namespace tamrel
