#pragma once

#include <QString>
#include <QStringList>

namespace velmot {

// Finds the file or folder a button's command names: as written, expanded,
// with the program extensions, then along the search folders (the host
// folder, then PATH's). Removable, CD and network places are looked at only
// when the settings SearchForRemovablePaths and SearchForNetworkPaths allow.
class cCommandResolution {
public:
    // Entry 0 the host folder (empty while none is known), then the
    // drive-rooted folders of PATH; each ends with a backslash. A PATH
    // without ":\" is this system's own and stands for the Windows folder's
    // "system32" and the Windows folder.
    void BuildSearchFolders();
    const QStringList& SearchFolders() const { return mstrSearchFolders; }

    bool IsFileReachable(const QString& strPath) const;
    bool IsFolderReachable(const QString& strPath) const;
    // The existing file (blnWantFile) or folder the command names;
    // DataNotFoundString when none. "\\\name" is the plugin's file of
    // [FileSystemPlugins] in the host settings file, always as a file.
    QString ResolveCommandPath(const QString& strCommand, bool blnWantFile) const;
    // The file of an icon reference (before its last comma); a name without
    // ":" is taken from the first search folder that holds it.
    QString GetIconFile(const QString& strFile) const;

private:
    bool IsReachable(const QString& strPath, bool blnFile) const;
    QStringList mstrSearchFolders;
};

// The text after the last comma, untrimmed; DataNotFoundString without one.
QString GetIconIndex(const QString& strFile);

} // namespace velmot
