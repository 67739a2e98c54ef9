/*
 * Turns the text of a button's command or icon reference into a file or folder that exists.
 * BuildSearchFolders has to run first, and again after PATH or the host folder changes, because
 * ResolveCommandPath and GetIconFile only read the list it leaves behind. Command lookups all pass
 * through IsReachable, which applies the drive settings before it touches the disk. The icon
 * helpers split a reference at its last comma, one returning the file part and the other the index
 * part.
 */
#include "velmot/mCommandResolution.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mHostLocation.h"
#include "common/mPaths.h"
#include "common/mStoredPaths.h"
#include "platform/core/environment.h"
#include "platform/core/paths.h"
#include "velmot/mProgramSettings.h"

namespace velmot {

namespace {

const QString kDriveSeparator = QStringLiteral(":\\");
const QStringList kProgramExtensions = {QStringLiteral(".exe"), QStringLiteral(".com"), QStringLiteral(".bat"),
                                        QStringLiteral(".pif"), QStringLiteral(".cmd")};

} // namespace

void cCommandResolution::BuildSearchFolders()
{
    QString path = platform::environmentValue(QStringLiteral("PATH")).value_or(QString());
    // The replacement has the form of a PATH, for example "C:\Windows\system32;C:\Windows", so the
    // splitting below handles both cases alike.
    if (!path.contains(kDriveSeparator)) {
        const QString windows = AddBackslash(WindowsFolder());
        path = windows + QStringLiteral("system32;") + RemoveBackslash(windows);
    }
    mstrSearchFolders.clear();
    // The host folder's entry is added even when empty, so PATH's folders start at entry 1; the
    // lookups skip an empty entry.
    mstrSearchFolders << (IsDataNotFound(CommanderPath) ? QString() : AddBackslash(CommanderPath));
    // Each piece after a ":\" begins a folder whose drive letter ends the
    // piece before; a piece's last two characters are ";" and that letter.
    const QStringList pieces = path.split(kDriveSeparator);
    // "C:\a;D:\b" splits into "C", "a;D" and "b", so m is 2: k = 1 joins "C" with "a", and k = 2
    // joins "D" with the whole of "b".
    const int m = int(pieces.size()) - 1;
    for (int k = 1; k <= m; ++k) {
        const QString& piece = pieces.at(k);
        // The last piece has no following drive letter to cut off. The clamp matters because
        // left() with a negative count returns the whole text.
        const QString rest = k < m ? piece.left(std::max<qsizetype>(0, piece.size() - 2)) : piece;
        mstrSearchFolders << AddBackslash(pieces.at(k - 1).right(1) + kDriveSeparator + rest);
    }
}

bool cCommandResolution::IsReachable(const QString& strPath, bool blnFile) const
{
    if (strPath.isEmpty() || IsDataNotFound(strPath))
        return false;
    // The first three characters are the root, such as "C:\". There is no default case, so a drive
    // kind not listed goes straight on to the existence test.
    switch (platform::driveType(strPath.left(3))) {
    case platform::DriveType::Fixed:
    case platform::DriveType::RamDisk:
        break;
    case platform::DriveType::Removable:
    case platform::DriveType::CdRom:
        if (SearchForRemovablePaths == 0)
            return false;
        break;
    case platform::DriveType::Network:
        if (SearchForNetworkPaths == 0)
            return false;
        break;
    case platform::DriveType::NoRoot:
        // A bare or relative name is a file of the current folder, never a folder.
        if (!blnFile)
            return false;
        break;
    }
    if (blnFile)
        return platform::pathExists(strPath);
    return platform::folderExists(AddBackslash(strPath));
}

bool cCommandResolution::IsFileReachable(const QString& strPath) const
{
    return IsReachable(strPath, true);
}

bool cCommandResolution::IsFolderReachable(const QString& strPath) const
{
    return IsReachable(strPath, false);
}

QString cCommandResolution::ResolveCommandPath(const QString& strCommand, bool blnWantFile) const
{
    QString c = RemoveQuotes(strCommand.trimmed());
    // Three leading backslashes mark a plugin; a network path has only two. "\\\Net\docs" has its
    // next backslash at 6, so the name is the three characters from 3, "Net".
    if (c.startsWith(QStringLiteral("\\\\\\"))) {
        const qsizetype next = c.indexOf(QLatin1Char('\\'), 3);
        const QString name = next < 0 ? c.mid(3) : c.mid(3, next - 3);
        c = Profile ? Profile->ReadValue(QStringLiteral("FileSystemPlugins"), name, DataNotFoundString, WincmdIni, 4096)
                    : DataNotFoundString;
        if (IsDataNotFound(c))
            return DataNotFoundString;
        // From here the caller's wish for a folder no longer counts.
        blnWantFile = true;
    }
    // A match as written is returned unchanged, so a bare file name found in the current folder
    // stays relative.
    if (IsReachable(c, blnWantFile))
        return c;

    // Tries the exact name before the extensions, whose list order decides between, say,
    // "tool.exe" and "tool.bat". An empty result means nothing was found.
    const auto firstReachable = [&](const QString& base) -> QString {
        if (IsReachable(base, blnWantFile))
            return base;
        if (blnWantFile)
            for (const QString& extension : kProgramExtensions)
                if (IsReachable(base + extension, true))
                    return base + extension;
        return {};
    };
    if (QString found = firstReachable(ExpandPath(c)); !found.isEmpty())
        return found;
    // The search folders take the command as written, unexpanded.
    for (const QString& folder : mstrSearchFolders) {
        if (folder.isEmpty())
            continue;
        if (QString found = firstReachable(folder + c); !found.isEmpty())
            return found;
    }
    return DataNotFoundString;
}

QString cCommandResolution::GetIconFile(const QString& strFile) const
{
    const qsizetype comma = strFile.lastIndexOf(QLatin1Char(','));
    const QString rest = comma < 0 ? strFile : strFile.left(comma);
    // Text with a drive or scheme colon is returned without a look at the disk. A name that no
    // folder holds also comes back as it is, so a result does not prove that the file exists.
    if (rest.contains(QLatin1Char(':')) || rest.isEmpty())
        return rest;
    for (const QString& folder : mstrSearchFolders)
        if (!folder.isEmpty() && FileExists(folder + rest))
            return folder + rest;
    return rest;
}

QString GetIconIndex(const QString& strFile)
{
    // Splits at the same comma as GetIconFile. A reference ending in a comma gives empty text, not
    // DataNotFoundString.
    const qsizetype comma = strFile.lastIndexOf(QLatin1Char(','));
    return comma < 0 ? DataNotFoundString : strFile.mid(comma + 1);
}

} // namespace velmot
