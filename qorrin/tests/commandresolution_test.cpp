/*
 * Runs cCommandResolver against a sandbox of drives and files, from splitting PATH into search
 * folders to choosing the image and colour of a tree item. BuildPathFolderList reads the
 * environment and comes before any search by bare name; ResolveCommandPath then turns command text
 * into a full path or kMarker, and SetItemIconFromCommand shows the outcome on a node. The tests
 * share global state with the code, such as CommanderPath, the colours and environment values,
 * while the drive and icon options sit in the resolver's Settings and can change between calls.
 */
#include "common/globals.h"
#include "common/mSettings.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/screen.h"
#include "platform/ui/treeview.h"
#include "qorrin/mCommandResolution.h"
#include "qorrin/tests/QorrinTest.h"

#include <gtest/gtest.h>

namespace {

using namespace qorrin;

// A sandbox world: C: fixed with the host folder C:\TC\ and C:\Windows, D:
// a CD-ROM, E: removable, N: a network drive, each holding x.exe; PATH
// names the Windows folder and its System32.
class CommandResolution : public qorrin::test::QorrinTest {
protected:
    void SetUp() override
    {
        QorrinTest::SetUp();
        // Some names clash on purpose: tool.exe exists in the host and the Windows folder, and run
        // exists as .bat and .cmd, so a result shows which one is tried first.
        for (const char* file : {"c/Windows/notepad.exe", "c/Windows/System32/calc.exe", "c/Windows/tool.exe",
                                 "c/TC/tool.exe", "c/TC/plugins/my.wfx", "c/archive.zip", "c/Tools/run.cmd",
                                 "c/Tools/run.bat", "c/Tools/prog", "d/x.exe", "e/x.exe", "n/x.exe"})
            sandbox.writeFile(QString::fromLatin1(file), "MZ");
        sandbox.mapDrive('D', sandbox.path("d"), "cdrom");
        sandbox.mapDrive('E', sandbox.path("e"), "removable");
        sandbox.mapDrive('N', sandbox.path("n"), "network");
        // Has to be set before BuildPathFolderList, which takes the search folders from it.
        platform::setEnvironmentValue("PATH", "C:\\Windows;C:\\Windows\\System32");
        resolver.BuildPathFolderList();
        // The plugin section lets a path such as "\\\MyPlugin" be traced to its plugin file.
        resolver.HostSettingsFile = put("TC\\wincmd.ini", "[FileSystemPlugins]\r\nMyPlugin=C:\\TC\\plugins\\my.wfx\r\n");
    }
    cCommandResolver resolver;
};

TEST_F(CommandResolution, SearchFoldersFromAWindowsOrALinuxPath)
{
    struct Row {
        const char* path;
        const char* windir; // empty: unset
        QStringList expected; // after the host folder
    };
    // A semicolon splits the list only where a drive letter follows, so "C:\A;\\srv\share;D:\B;"
    // yields two folders, not three. A closing backslash is added only where it is missing, as
    // "D:\" shows. When no entry has a drive, the system32 folder and then the Windows folder of
    // windir are used, or C:\Windows if windir is unset.
    const Row rows[] = {
        {"C:\\Windows;C:\\Windows\\System32;D:\\Tools", "C:\\Windows",
         {"C:\\Windows\\", "C:\\Windows\\System32\\", "D:\\Tools\\"}},
        // A share or relative entry is no entry of its own; a trailing ";" stays.
        {"C:\\A;\\\\srv\\share;D:\\B;", "C:\\Windows", {"C:\\A;\\\\srv\\share\\", "D:\\B;\\"}},
        {"C:\\A\\;rel\\dir;D:\\", "C:\\Windows", {"C:\\A\\;rel\\dir\\", "D:\\"}},
        {"noDrive;other", "C:\\Windows", {"C:\\Windows\\system32\\", "C:\\Windows\\"}},
        // This system's own PATH stands for the Windows folders.
        {"/usr/local/bin:/usr/bin:/bin", "W:\\Win", {"W:\\Win\\system32\\", "W:\\Win\\"}},
        {"/usr/bin", "", {"C:\\Windows\\system32\\", "C:\\Windows\\"}},
    };
    for (const Row& row : rows) {
        platform::setEnvironmentValue("PATH", QString::fromLatin1(row.path));
        // windir is removed rather than left alone, since the row before has set it to W:\Win and
        // that value would carry over.
        if (*row.windir)
            platform::setEnvironmentValue("windir", QString::fromLatin1(row.windir));
        else
            qunsetenv("windir");
        // A new resolver for each row, because the fixture's own has already built its list in
        // SetUp.
        cCommandResolver r;
        r.BuildPathFolderList();
        EXPECT_EQ(r.SearchFolders(), QStringList{"C:\\TC\\"} + row.expected) << row.path;
    }
    // The list is made once, before the host folder is known; a search
    // takes the host folder as it is then.
    cCommandResolver early;
    CommanderPath = DataNotFoundString;
    early.BuildPathFolderList();
    CommanderPath = "C:\\Host\\";
    EXPECT_EQ(early.SearchFolders().constFirst(), "C:\\Host\\");
}

TEST_F(CommandResolution, ResolutionOrderAndDriveOptions)
{
    struct Row {
        const char* text;
        bool fileMode;
        int removable, network;
        const char* expected; // null: not found
    };
    // Text is tried as written before extensions are added, so "C:\Tools\prog" stays as it is. A
    // bare name goes through the search folders with the host folder first, which is why tool
    // gives C:\TC\tool.exe. A plugin path yields the plugin's file even in folder mode, and the
    // rest of the path is dropped. The removable option also covers CD-ROMs, and neither option
    // opens the drives of the other.
    const Row rows[] = {
        {"C:\\Windows\\notepad.exe", true, 0, 0, "C:\\Windows\\notepad.exe"},
        {"  \"C:\\Windows\\notepad.exe\"  ", true, 0, 0, "C:\\Windows\\notepad.exe"}, // quotes
        {"\"C:\\Windows", true, 0, 0, "C:\\Windows"},                                     // a folder satisfies file mode
        {"\\\\\\MyPlugin\\sub\\dir", false, 0, 0, "C:\\TC\\plugins\\my.wfx"},             // plugin root, then a file
        {"\\\\\\myplugin", true, 0, 0, "C:\\TC\\plugins\\my.wfx"},
        {"\\\\\\Unknown\\x", true, 0, 0, nullptr},
        {"%windir%\\notepad.exe", true, 0, 0, "C:\\Windows\\notepad.exe"},                // expansion
        {"%Commander_Path%\\tool.exe", true, 0, 0, "C:\\TC\\tool.exe"},
        {"C:\\Windows\\notepad", true, 0, 0, "C:\\Windows\\notepad.exe"},                 // extensions
        {"C:\\Tools\\run", true, 0, 0, "C:\\Tools\\run.bat"},                             // .bat before .cmd
        {"C:\\Tools\\prog", true, 0, 0, "C:\\Tools\\prog"},                               // as written first
        {"notepad", true, 0, 0, "C:\\Windows\\notepad.exe"},                              // search folders
        {"calc.exe", true, 0, 0, "C:\\Windows\\System32\\calc.exe"},
        {"tool.exe", true, 0, 0, "C:\\TC\\tool.exe"},                                     // the host folder first
        {"tool", true, 0, 0, "C:\\TC\\tool.exe"},
        {"System32", false, 0, 0, "C:\\Windows\\System32"},
        {"C:\\Windows\\notepad.exe", false, 0, 0, nullptr},                              // not a folder
        {"Q:\\nowhere", false, 0, 0, nullptr},
        {"missing.exe", true, 0, 0, nullptr},
        {"D:\\x.exe", true, 0, 0, nullptr},                                              // CD-ROM
        {"D:\\x.exe", true, 1, 0, "D:\\x.exe"},
        {"E:\\x.exe", true, 0, 1, nullptr},                                              // removable
        {"E:\\x.exe", true, 1, 0, "E:\\x.exe"},
        {"E:\\", false, 1, 0, "E:\\"},
        {"N:\\x.exe", true, 1, 0, nullptr},                                              // network drive
        {"N:\\x.exe", true, 0, 1, "N:\\x.exe"},
        {"\\\\server\\share\\x.exe", true, 1, 1, nullptr},                               // no host form
    };
    for (const Row& row : rows) {
        // The options are read at each call, so one resolver serves all rows without building its
        // list again.
        resolver.Settings.SearchForRemovablePaths = row.removable;
        resolver.Settings.SearchForNetworkPaths = row.network;
        EXPECT_EQ(resolver.ResolveCommandPath(QString::fromLatin1(row.text), row.fileMode),
                  row.expected ? QString::fromLatin1(row.expected) : kMarker)
            << row.text << " file mode " << row.fileMode << " options " << row.removable << row.network;
    }
    // The existence tests themselves.
    resolver.Settings = {};
    // x.exe exists on this drive, but with the settings back at their defaults a CD-ROM is
    // refused. The last table row had left both options on.
    EXPECT_FALSE(resolver.IsFileReachable("D:\\x.exe"));
    EXPECT_FALSE(resolver.IsFolderReachable("N:\\"));
    EXPECT_FALSE(resolver.IsFolderReachable("Windows")); // a bare name is never a folder
    // Letter case does not matter, although the folder was created as Windows.
    EXPECT_TRUE(resolver.IsFolderReachable("c:\\windows"));
    // A folder passes the file test as well, which is why "C:\Windows" resolves in file mode
    // above.
    EXPECT_TRUE(resolver.IsFileReachable("C:\\Windows"));
}

TEST_F(CommandResolution, IconFilesOfReferences)
{
    put("TC\\wcmicons.dll", "MZ");
    // The icon number after the last comma is cut off before the file is searched for.
    EXPECT_EQ(resolver.GetIconFile("wcmicons.dll,3"), "C:\\TC\\wcmicons.dll");
    EXPECT_EQ(resolver.GetIconFile("notepad.exe"), "C:\\Windows\\notepad.exe");
    // Only the last comma separates the number, so the one inside the file name stays.
    EXPECT_EQ(resolver.GetIconFile("C:\\Lib\\a,b.dll,2"), "C:\\Lib\\a,b.dll");
    // A file that cannot be found comes back as written, without its number, and not as kMarker.
    EXPECT_EQ(resolver.GetIconFile("missing.dll,1"), "missing.dll");
    EXPECT_EQ(resolver.GetIconFile(""), "");
}

TEST_F(CommandResolution, TheIconLibraryOfFirstActivation)
{
    EXPECT_EQ(FindIconLibraryPath(), "%Commander_Path%\\wcmicons.dll"); // named even when missing
    // Written in upper case, while the answer below uses the lower-case name in its stored form.
    // Once this library exists it is preferred to wcmicons.dll.
    put("TC\\WCICONEX.DLL", "MZ");
    EXPECT_EQ(FindIconLibraryPath(), "%Commander_Path%\\wciconex.dll");
}

// Replaces the real source of file icons: it answers with one fixed key and records the paths it
// was asked for.
class FileIcons : public ItemFileIcons {
public:
    QString GetItemFileIcon(const QString& strPath) override
    {
        asked << strPath;
        return "file";
    }
    QStringList asked;
};

TEST_F(CommandResolution, ClassifiesCommandItems)
{
    ForegroundColor = 0x102030;
    BackgroundColor = 0xF0F0F0;
    // Declared before the tree that points to it, so that it is destroyed after the tree.
    platform::ui::ImageList images;
    // Each key the rows expect must be in the list, since a missing one would show as i7 and hide
    // the real choice.
    for (const char* key : {"i5", "i6", "i7", "i8", "file"})
        images.add(key, QPixmap(16, 16));
    platform::ui::TreeView tree;
    tree.setImageList(&images);
    FileIcons icons;
    const QColor normal = platform::ui::colorFromValue(ForegroundColor);
    const QColor grey(128, 128, 128);

    struct Row {
        QString command;
        int showFileIcon;
        const char* image;
        bool broken;
    };
    // Known prefixes are decided first and without any search, which is why "httpd.exe" counts as
    // a web address. Other commands are resolved: a folder gives i7, a file gives i6 or its own
    // icon when ShowFileIcon is on, and a failed search gives i8 in grey. A cd command never
    // becomes broken, as "cd Q:\nowhere" shows.
    const Row rows[] = {
        {"cm_Exit", 0, "i5", false},
        {"em_MyCommand", 0, "i5", false},
        {"ftpOpen MyServer", 0, "i5", false},
        {"LoadSearch x", 0, "i5", false},
        {"www.example.org", 0, "i6", false},
        {"HTTP://example.org", 0, "i6", false},
        {"ftp://host", 0, "i6", false},
        {"FTPS://host", 0, "i6", false},
        {"httpd.exe", 0, "i6", false}, // the prefix decides, no search
        {kMarker, 0, "i8", true},      // no command
        {"cd C:\\Windows", 0, "i7", false},
        {"cd Q:\\nowhere", 0, "i7", false}, // a missing folder is still a folder link
        {"cd C:\\archive.zip", 0, "i6", false},
        {"cd C:\\archive.zip", 1, "file", false},
        {"OpenBar C:\\bars\\my.bar", 0, "i8", true},
        {"OpenBar C:\\archive.zip", 0, "i6", false},
        {"notepad", 0, "i6", false},
        {"notepad", 1, "file", false},
        {"\"C:\\Windows\\notepad.exe\"", 0, "i6", false},
        {"%windir%\\notepad.exe", 0, "i6", false},
        {"C:\\Windows", 1, "i7", false},
        {"nothing.exe", 0, "i8", true},
        {"D:\\x.exe", 0, "i8", true}, // on a CD-ROM while the option is off
    };
    for (const Row& row : rows) {
        // A fresh node for each row keeps the grey of a broken command from reaching the next one.
        const platform::ui::Node item = tree.add({}, platform::ui::Relation::Last, {}, row.command);
        resolver.Settings.ShowFileIcon = row.showFileIcon;
        resolver.SetItemIconFromCommand(item, row.command, &icons);
        EXPECT_EQ(item->image().toString(), row.image) << row.command.toStdString();
        EXPECT_EQ(item->foreColor(), row.broken ? grey : normal) << row.command.toStdString();
        EXPECT_EQ(item->backColor(), platform::ui::colorFromValue(BackgroundColor)) << row.command.toStdString();
    }
    // Three rows turn ShowFileIcon on, but the folder C:\Windows asks for no file icon. The paths
    // arrive resolved: notepad was asked for as C:\Windows\notepad.exe.
    EXPECT_EQ(icons.asked, QStringList({"C:\\archive.zip", "C:\\Windows\\notepad.exe"}));

    // A key the image list lacks shows a folder link.
    images.remove(QStringLiteral("i6"));
    // The node's text differs from the command passed below, and it is the command that decides
    // the image.
    const platform::ui::Node item = tree.add({}, platform::ui::Relation::Last, {}, "web");
    resolver.SetItemIconFromCommand(item, "www.example.org", &icons);
    EXPECT_EQ(item->image().toString(), "i7");
}

} // namespace
