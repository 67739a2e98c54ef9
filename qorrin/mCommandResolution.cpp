/*
 * Finds the file or folder a command text names and gives menu items the image and colour that
 * show the outcome. A lookup strips quote marks, swaps a plugin root for the plugin's file, then
 * tries the text as written, expanded, and joined to the host folder and the PATH folders. Each of
 * these tries passes a drive type check before the disk is asked. BuildPathFolderList has to run
 * before the PATH folders can take part. While a Run object lives, the checks share its probe.
 */
#include "qorrin/mCommandResolution.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mHostLocation.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "platform/core/environment.h"
#include "platform/core/paths.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/screen.h"
#include "qorrin/shared/mHostPaths.h"

namespace qorrin {

namespace {

const QString kDriveSeparator = QStringLiteral(":\\");
// The order is the order of the tries: with both present in one folder, "tool.exe" is found before
// "tool.bat".
const QStringList kProgramExtensions = {QStringLiteral(".exe"), QStringLiteral(".com"), QStringLiteral(".bat"),
                                        QStringLiteral(".pif"), QStringLiteral(".cmd")};

bool StartsWithNoCase(const QString& text, const QString& start)
{
    return text.startsWith(start, Qt::CaseInsensitive);
}

} // namespace

QString StripQuoteMarks(const QString& strText)
{
    QString t = strText.trimmed();
    // The two tests run one after the other, so a text that is a single quote mark becomes empty
    // at the first and the second finds nothing to cut.
    if (t.startsWith(QLatin1Char('"')))
        t.remove(0, 1);
    if (t.endsWith(QLatin1Char('"')))
        t.chop(1);
    return t;
}

void cCommandResolver::BuildPathFolderList()
{
    QString path = platform::environmentValue(QStringLiteral("PATH")).value_or(QString());
    if (!path.contains(kDriveSeparator)) {
        const QString windows = WindowsFolder();
        path = windows + QStringLiteral("system32;") + RemoveBackslash(windows);
    }
    // Split at ":\": the last character of a piece is the next folder's
    // drive letter, and the two characters before a piece's end are the
    // separator and that letter.
    const QStringList pieces = path.split(kDriveSeparator);
    const int n = int(pieces.size()) - 1;
    m_PathFolders.clear();
    // "C:\Win;D:\Bin" gives the pieces "C", "Win;D" and "Bin". Piece 1 takes drive "C" from piece
    // 0 and loses ";D"; piece 2 takes drive "D" and, being the last, stays whole.
    for (int i = 1; i <= n; ++i) {
        const QString drive = pieces.at(i - 1).right(1);
        // A piece of one character would make the length negative, for which left() returns the
        // whole text; the lower bound of 0 gives an empty rest instead.
        const QString rest = i < n ? pieces.at(i).left(std::max<qsizetype>(0, pieces.at(i).size() - 2)) : pieces.at(i);
        m_PathFolders << AddBackslash(drive + kDriveSeparator + rest);
    }
}

QStringList cCommandResolver::SearchFolders() const
{
    QStringList folders;
    // Read at each search: the list is made before the host folder is known.
    folders << (IsDataNotFound(CommanderPath) ? QString() : CommanderPath);
    folders << m_PathFolders;
    return folders;
}

cCommandResolver::Run::Run(const cCommandResolver& resolver) : m_resolver(resolver)
{
    // Only a run that finds no probe in force installs one. A nested run keeps m_probe null, so
    // its end leaves the outer probe in place. The resolver must outlive the run, which holds a
    // reference to it.
    if (!resolver.m_Run.Probe) {
        m_probe = std::make_unique<platform::PathProbe>();
        resolver.m_Run.Probe = m_probe.get();
    }
}

cCommandResolver::Run::~Run()
{
    if (m_probe)
        m_resolver.m_Run.Probe = nullptr;
}

bool cCommandResolver::Exists(const QString& strPath, bool blnFileMode) const
{
    if (platform::PathProbe* probe = m_Run.Probe)
        return blnFileMode ? probe->pathExists(strPath) : probe->folderExists(strPath);
    return blnFileMode ? platform::pathExists(strPath) : platform::folderExists(strPath);
}

bool cCommandResolver::IsReachable(const QString& strPath, bool blnFileMode) const
{
    // The root, such as "D:\", is judged first, so a drive type the settings exclude is refused
    // without an existence check on the path.
    switch (m_Run.Probe ? m_Run.Probe->driveType(strPath.left(3)) : platform::driveType(strPath.left(3))) {
    case platform::DriveType::Fixed:
    case platform::DriveType::RamDisk:
        break;
    case platform::DriveType::Removable:
    case platform::DriveType::CdRom:
        if (Settings.SearchForRemovablePaths == 0)
            return false;
        break;
    case platform::DriveType::Network:
        if (Settings.SearchForNetworkPaths == 0)
            return false;
        break;
    case platform::DriveType::NoRoot:
        // A bare or relative name: a file is looked for in the current
        // folder, a folder never.
        if (!blnFileMode)
            return false;
        break;
    }
    return Exists(blnFileMode ? strPath : AddBackslash(strPath), blnFileMode);
}

bool cCommandResolver::IsFileReachable(const QString& strPath) const
{
    return IsReachable(strPath, true);
}

bool cCommandResolver::IsFolderReachable(const QString& strPath) const
{
    return IsReachable(strPath, false);
}

// Returns the first candidate that can be reached, so the order of the tries is the order of
// preference. A text reachable as written comes back without its quote marks but otherwise
// unchanged, so it may still be relative.
QString cCommandResolver::ResolveCommandPath(const QString& strText, bool blnFileMode) const
{
    QString t = StripQuoteMarks(strText);
    if (t.startsWith(QStringLiteral("\\\\\\"))) {
        // The root of a file-system plugin: the plugin's own file.
        const qsizetype next = t.indexOf(QLatin1Char('\\'), 3);
        const QString name = next < 0 ? t.mid(3) : t.mid(3, next - 3);
        if (!Profile)
            return DataNotFoundString;
        t = Profile->ReadValue(QStringLiteral("FileSystemPlugins"), name, DataNotFoundString, HostSettingsFile, 32767);
        if (IsDataNotFound(t))
            return DataNotFoundString;
        // The settings value names a file, so the search goes on in file mode even when the caller
        // asked for a folder.
        blnFileMode = true;
    }
    if (IsReachable(t, blnFileMode))
        return t;

    // The plain name goes before the extensions, which are tried in file mode only. An empty
    // result means that nothing was reachable.
    auto firstReachable = [&](const QString& base) -> QString {
        if (IsReachable(base, blnFileMode))
            return base;
        if (blnFileMode)
            for (const QString& extension : kProgramExtensions)
                if (IsReachable(base + extension, true))
                    return base + extension;
        return {};
    };
    if (const QString found = firstReachable(ExpandPath(t)); !found.isEmpty())
        return found;
    // The search folders are joined with the text as written.
    for (const QString& folder : SearchFolders()) {
        // The host entry is empty while that folder is unknown; joined with the text it would only
        // repeat the bare name.
        if (folder.isEmpty())
            continue;
        if (const QString found = firstReachable(folder + t); !found.isEmpty())
            return found;
    }
    return DataNotFoundString;
}

QString cCommandResolver::GetIconFile(const QString& strFile) const
{
    QString file = strFile;
    // "tools.dll,3" becomes "tools.dll": the number after the comma is no part of the file name.
    if (const qsizetype comma = file.lastIndexOf(QLatin1Char(',')); comma >= 0)
        file.truncate(comma);
    if (file.isEmpty() || file.contains(QLatin1Char(':')))
        return file;
    // Only a file will do: an empty name or a folder's name must not turn
    // into a search folder itself.
    for (const QString& folder : SearchFolders())
        if (!folder.isEmpty() && (m_Run.Probe ? m_Run.Probe->fileExists(folder + file) : platform::fileExists(folder + file)))
            return folder + file;
    return file;
}

void cCommandResolver::SetItemIconFromCommand(const platform::ui::Node& item, const QString& strCommand,
                                              ItemFileIcons* icons) const
{
    if (!item)
        return;
    const QColor normal = platform::ui::colorFromValue(ForegroundColor);
    const QColor broken = platform::ui::colorFromValue(Settings.BrokenLinkForeColor);
    const int p = GetPathParamStart(strCommand, Words);
    const int s = GetSettingParamStart(strCommand, Words);

    QString image;
    QColor fore = normal;
    bool resolve = false;
    // Words that take a path are tested first, because "cm_List" is among the default ones: its
    // parameter has to be resolved before the "cm_" test could make it an internal command.
    if (p > 0)
        resolve = true;
    else if (StartsWithNoCase(strCommand.left(3), QStringLiteral("cm_"))
             || StartsWithNoCase(strCommand.left(3), QStringLiteral("em_")) || s > 0)
        image = ImageInternalCommand;
    else if (IsDataNotFound(strCommand)) {
        image = ImageBrokenLink;
        fore = broken;
    } else if (StartsWithNoCase(strCommand, QStringLiteral("http")) || StartsWithNoCase(strCommand, QStringLiteral("www."))
               || StartsWithNoCase(strCommand, QStringLiteral("ftps")) || StartsWithNoCase(strCommand, QStringLiteral("ftp:")))
        image = ImageExternalCommand;
    else
        resolve = true;

    if (resolve) {
        QString found;
        // p counts from 1 and mid() from 0: for "cd C:\Work" p is 4, and mid(3) begins at
        // "C:\Work".
        const QString parameter = p > 0 ? strCommand.mid(p - 1).trimmed() : QString();
        if (p > 0 && StartsWithNoCase(strCommand, QStringLiteral("cd"))) {
            // The parameter is tried as a folder and then as a file, so a "cd" to something that
            // is only found in file mode is resolved too.
            found = ResolveCommandPath(parameter, false);
            if (IsDataNotFound(found))
                found = ResolveCommandPath(parameter, true);
            // A folder that is not there still counts as a folder link.
            if (IsDataNotFound(found))
                image = ImageFolderLink;
        } else {
            found = ResolveCommandPath(p > 0 ? parameter : strCommand, true);
        }
        // An image is already set here only for a "cd" whose target was not found; it keeps the
        // normal colour instead of the broken one.
        if (image.isEmpty()) {
            if (IsDataNotFound(found)) {
                image = ImageBrokenLink;
                fore = broken;
            } else if (!IsNotFolder(found)) {
                image = ImageFolderLink;
            } else if (Settings.ShowFileIcon != 0 && icons) {
                image = icons->GetItemFileIcon(found);
            } else {
                image = ImageExternalCommand;
            }
        }
    }

    // A key the image list lacks (after the list was rebuilt) shows a folder link.
    const platform::ui::ImageList* images = item->treeView() ? item->treeView()->imageList() : nullptr;
    // Index 0 is taken as "no such key". An item without a tree or an image list gets the folder
    // link as well; the fore colour chosen above stays in each case.
    if (!images || images->indexOf(image) == 0)
        image = ImageFolderLink;
    item->setImage(image);
    item->setForeColor(fore);
    item->setBackColor(platform::ui::colorFromValue(BackgroundColor));
}

QString FindIconLibraryPath()
{
    // The file names are joined without a separator, so CommanderPath has to end in a backslash.
    // With no host folder known, the bare library name is what gets contracted.
    const QString host = IsDataNotFound(CommanderPath) ? QString() : CommanderPath;
    QString library = host + QStringLiteral("wciconex.dll");
    if (!FileExists(library))
        library = host + QStringLiteral("wcmicons.dll");
    return ContractHostPath(library);
}

} // namespace qorrin
