#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "platform/core/paths.h"
#include "platform/ui/treeview.h"
#include "qorrin/mCommandTests.h"

namespace qorrin {

// Tree image keys of classified command items.
inline const QString ImageInternalCommand = QStringLiteral("i5");
inline const QString ImageExternalCommand = QStringLiteral("i6");
inline const QString ImageFolderLink = QStringLiteral("i7");
inline const QString ImageBrokenLink = QStringLiteral("i8");

// The settings of the current mode that classification reads.
struct ResolutionSettings {
    int SearchForRemovablePaths = 0;
    int SearchForNetworkPaths = 0;
    int ShowFileIcon = 0;
    qint64 BrokenLinkForeColor = 8421504; // red, green and blue 128
};

// The icon of a found file: the main window's item icons give the image key.
class ItemFileIcons {
public:
    virtual ~ItemFileIcons() = default;
    virtual QString GetItemFileIcon(const QString& strPath) = 0;
};

// The text without blanks at its ends, then without one leading and then
// one trailing double quote.
QString StripQuoteMarks(const QString& strText);

// Finds what a command names (as written, expanded, with the program
// extensions, along the search folders) without touching slow media unless
// the drive options allow it, and classifies command items by it.
class cCommandResolver {
public:
    ResolutionSettings Settings;
    CommandWordLists Words{SplitCommandWords(DefaultCmdWithPathParam), SplitCommandWords(DefaultCmdWithSettingParam)};
    // The host settings file, whose [FileSystemPlugins] names the plugin roots.
    QString HostSettingsFile;

    // Takes the folders of the PATH variable, once per run. A value holding
    // ":\" is a Windows search path and is used as it stands; anything else
    // is this system's own and stands for the Windows folder's "system32"
    // and the Windows folder.
    void BuildPathFolderList();
    // Entry 0 the host folder as it is now (when one is known), then the
    // PATH folders; each ends in a backslash.
    QStringList SearchFolders() const;

    bool IsFileReachable(const QString& strPath) const;
    bool IsFolderReachable(const QString& strPath) const;
    // The file (file mode; a folder satisfies it too) or folder the text
    // names; DataNotFoundString when none.
    QString ResolveCommandPath(const QString& strText, bool blnFileMode) const;
    // The file of an icon reference: cut before its last comma; a name
    // without ":" is taken from the first search folder that holds a file of
    // that name, else returned as it is (an empty name stays empty).
    QString GetIconFile(const QString& strFile) const;
    // Sets the item's image, fore colour and back colour from its command.
    void SetItemIconFromCommand(const platform::ui::Node& item, const QString& strCommand,
                                ItemFileIcons* icons) const;

    // While a run lives, the resolver's checks read each folder once: for a
    // step that resolves many items along the same search folders. Runs
    // may nest; the outermost one holds the readings.
    class Run {
    public:
        explicit Run(const cCommandResolver& resolver);
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

    private:
        const cCommandResolver& m_resolver;
        std::unique_ptr<platform::PathProbe> m_probe; // null inside another run
    };

private:
    bool IsReachable(const QString& strPath, bool blnFileMode) const;
    bool Exists(const QString& strPath, bool blnFileMode) const;
    QStringList m_PathFolders;
    // The probe of the run in force; a copy of the resolver is outside it.
    struct ProbeOfRun {
        platform::PathProbe* Probe = nullptr;
        ProbeOfRun() = default;
        ProbeOfRun(const ProbeOfRun&) {}
        ProbeOfRun& operator=(const ProbeOfRun&) { return *this; }
    };
    mutable ProbeOfRun m_Run;
};

// The host's icon library in stored form: the host folder's wciconex.dll,
// else its wcmicons.dll whether that exists or not, contracted to
// "%Commander_Path%" form.
QString FindIconLibraryPath();

} // namespace qorrin
