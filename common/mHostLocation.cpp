#include "common/mHostLocation.h"

#include "common/ProgramServices.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/cRegistry.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "platform/core/environment.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/host/hostcontrol.h"
#include "platform/ui/responder.h"

namespace {

const QString kCommon = QStringLiteral("Common");
const QString kConfiguration = QStringLiteral("Configuration");
const QString kHostKey = QStringLiteral("\\Software\\Ghisler\\Total Commander");
constexpr int kBufferSize = 4096;

QWidget* Owner()
{
    return LinkedProgram ? LinkedProgram->MainWindow() : nullptr;
}

// The host folder as a dialog's start folder; none when no source gave it.
QString HostFolderForDialog()
{
    return IsDataNotFound(CommanderPath) ? QString() : CommanderPath;
}

void StoreCommonPath(const QString& strKey, const QString& strPath)
{
    // A failed write leaves the key as it was; the path found is used all the same.
    (void)ProgramProfile().WriteValue(kCommon, strKey, UnExpandPath(strPath), SuiteSettingsFile);
}

// The stand-by file lives in the private temporary folder: a link put in its
// place is replaced, never followed; an existing plain file is kept with its keys.
bool PrepareStandbyFile(const QString& strPath)
{
    return platform::createFileExclusive(strPath).has_value();
}

QString StandbyWincmdIni()
{
    const QString folder = GetTempFolder();
    if (folder.isEmpty())
        return QString();
    const QString path = folder + StandbyWincmdName;
    if (!PrepareStandbyFile(path))
        return QString();
    cProfile& profile = ProgramProfile();
    // A stand-by file without its settings is none: as when it cannot be made.
    platform::FirstFailure written;
    written.keep(profile.WriteValue(kConfiguration, QStringLiteral("firstmnu"), QStringLiteral("512"), path));
    written.keep(profile.WriteValue(kConfiguration, QStringLiteral("PanelsVertical"), QStringLiteral("0"), path));
    return written.result() ? path : QString();
}

} // namespace

// Programs of this system run outside Wine and usually have no windir; the
// host's own is then C:\Windows.
QString WindowsFolder()
{
    const QString windir = platform::environmentValue(QStringLiteral("windir")).value_or(QString());
    return AddBackslash(windir.isEmpty() ? QStringLiteral("C:\\Windows") : windir);
}

QString FindWincmdIni()
{
    // A host path set outside Wine arrives in host form.
    QString environment = platform::environmentValue(QStringLiteral("Commander_INI")).value_or(QString());
    if (environment.startsWith(QLatin1Char('/')))
        environment = platform::toWindowsPath(environment);
    // A folder is no settings file: it counts as not found.
    if (!environment.isEmpty() && platform::fileExists(environment)) {
        WincmdIni = environment;
        return WincmdIni;
    }

    // The user's own value wins over the machine's, even when it names no file.
    cRegistry registry;
    const QString currentUser =
        registry.ReadValue(QStringLiteral("HKEY_CURRENT_USER") + kHostKey, QStringLiteral("IniFileName")).toString();
    const QString localMachine =
        registry.ReadValue(QStringLiteral("HKEY_LOCAL_MACHINE") + kHostKey, QStringLiteral("IniFileName")).toString();
    const QString registryValue = !IsDataNotFound(currentUser) ? currentUser : localMachine;
    if (!IsDataNotFound(registryValue) && ResolveHostIniPath(registryValue))
        return WincmdIni;

    const QString userDefined = ExpandPath(UserDefinedWincmd);
    if (platform::fileExists(userDefined))
        return userDefined;

    platform::ui::msgBox(GetResourceString(3046), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation,
                         1, LinkedProgramTitle());
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(Owner(), HostFolderForDialog(), QStringLiteral("Wincmd.ini"), 1, QString(), true);
    if (dialog.Success) {
        UserDefinedWincmd = dialog.FileName;
        StoreCommonPath(QStringLiteral("UserDefinedWincmd"), dialog.FileName);
        return ExpandPath(dialog.FileName);
    }

    // Cancelled: a small settings file of our own lets the editor go on, and
    // later runs find it silently while it exists.
    const QString standby = StandbyWincmdIni();
    if (standby.isEmpty())
        return standby;
    UserDefinedWincmd = standby;
    StoreCommonPath(QStringLiteral("UserDefinedWincmd"), standby);
    return standby;
}

bool ResolveHostIniPath(const QString& strIniFileName)
{
    const QString candidate = HostIniPathCandidate(strIniFileName);
    if (!platform::fileExists(candidate))
        return false;
    WincmdIni = candidate;
    return true;
}

QString HostIniPathCandidate(const QString& strValue)
{
    const QString value = ExpandPath(strValue);
    if (value.startsWith(QStringLiteral(".\\")))
        return ExpandPath(CommanderPath) + value.mid(2);
    if (value.mid(1, 2) != QStringLiteral(":\\") && !value.startsWith(QStringLiteral("\\\\")))
        return WindowsFolder() + value;
    return value;
}

QString FindTotalcmdInc()
{
    const QString inHostFolder = CommanderPath + QStringLiteral("Totalcmd.inc");
    if (FileExists(inHostFolder))
        return inHostFolder;

    const QString key = QStringLiteral("TotalcmdIncFile");
    const QString stored =
        ExpandPath(ProgramProfile().ReadValue(kCommon, key, DataNotFoundString, SuiteSettingsFile, kBufferSize));
    if (!IsDataNotFound(stored) && FileExists(stored))
        return stored;

    platform::ui::msgBox(GetResourceString(3047), platform::ui::Buttons::OK,
                         platform::ui::MessageIcon::Information, 1, LinkedProgramTitle());
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(Owner(), HostFolderForDialog(), QStringLiteral("Totalcmd.inc"), 3, QString(), true);
    if (!dialog.Success)
        return QString();
    StoreCommonPath(key, dialog.FileName);
    return dialog.FileName;
}

QString GetHostMenuOrLanguageFile(bool blnWithIniExtension, bool blnLanguageFile)
{
    const QString key = blnLanguageFile ? QStringLiteral("LanguageIni") : QStringLiteral("MainMenu");
    QString file = ExpandPath(ProgramProfile().ReadValue(kConfiguration, key, DataNotFoundString, WincmdIni, kBufferSize));
    if (IsDataNotFound(file) || file.isEmpty())
        file = QStringLiteral("WCMD_ENG.MNU");
    if (!file.contains(QLatin1Char('\\')))
        file = CommanderPath + QStringLiteral("Language\\") + file;
    if (blnWithIniExtension)
        file = RemoveExtension(file) + QStringLiteral(".ini");
    return file;
}

bool FindCommanderWindow()
{
    return platform::host::hostControl().isRunning();
}
