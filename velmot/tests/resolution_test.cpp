/*
 * Checks how a command or an icon reference is turned into a path, against drives and files laid
 * out in a sandbox. SetUp points the shared settings at that layout, then built() puts a PATH in
 * the environment and returns a resolver whose search folders come from it. Each test runs a table
 * of rows through such resolvers. The environment and the two drive gates belong to the whole
 * process, so TearDown puts back what SetUp saved.
 */
#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"
#include "velmot/mCommandResolution.h"
#include "velmot/mProgramSettings.h"

#include <gtest/gtest.h>

namespace {

using velmot::cCommandResolution;

// C: fixed with the host folder C:\TC\ and the PATH folders C:\Win and
// C:\bin; D: a network drive; E: a CD drive.
class Resolution : public orvane::test::SuiteSettingsTest {
protected:
    void SetUp() override
    {
        // The base class goes first here and last in TearDown, so the sandbox is used only between
        // the two.
        SuiteSettingsTest::SetUp();
        for (const char* name : {"PATH", "windir"})
            m_env.emplace_back(name, qgetenv(name));
        // The fallback rows of SearchFoldersFromPath expect C:\Windows; a windir from the machine
        // running the test could change that.
        qunsetenv("windir");
        sandbox.mapDrive('D', sandbox.path("d"), "network");
        sandbox.mapDrive('E', sandbox.path("e"), "cdrom");
        // notepad exists with two extensions to show which one wins, and .keep is there to make
        // Sub a folder.
        for (const char* file : {"c/TC/tool.exe", "c/Win/notepad.com", "c/Win/notepad.exe", "c/bin/script.bat",
                                 "c/Win/Sub/.keep", "c/plugins/ftp.wfx", "d/tools/x.exe", "e/x.exe"})
            sandbox.writeFile(file, "x");
        WincmdIni = put("TC\\wincmd.ini", "[FileSystemPlugins]\r\nFTP=C:\\plugins\\ftp.wfx\r\n");
        CommanderPath = "C:\\TC\\";
        CurrentCommanderPath = "C:\\TC";
        m_network = velmot::SearchForNetworkPaths;
        m_removable = velmot::SearchForRemovablePaths;
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_env)
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        velmot::SearchForNetworkPaths = m_network;
        velmot::SearchForRemovablePaths = m_removable;
        WincmdIni.clear();
        SuiteSettingsTest::TearDown();
    }
    cCommandResolution built(const char* path)
    {
        // PATH must be in place before BuildSearchFolders reads it.
        qputenv("PATH", path);
        cCommandResolution r;
        r.BuildSearchFolders();
        return r;
    }

private:
    std::vector<std::pair<const char*, QByteArray>> m_env;
    int m_network = 0, m_removable = 0;
};

TEST_F(Resolution, FindsCommandsInTheFixedOrderBehindTheDriveGates)
{
    const cCommandResolution r = built("C:\\Win;C:\\bin");
    struct Row {
        const char* command;
        bool wantFile;
        int network, removable;
        QString expected; // empty: not found
    };
    // Each gate opens its own kind of drive: D:\tools\x.exe exists but stays unfound with only the
    // removable gate open, and E:\x.exe with only the network gate.
    const Row rows[] = {
        {"notepad", true, 0, 0, "C:\\Win\\notepad.exe"},          // .exe before .com
        {" \"tool\" ", true, 0, 0, "C:\\TC\\tool.exe"},           // host folder first, quotes off
        {"%commander_path%\\tool", true, 0, 0, "C:\\TC\\tool.exe"}, // expanded, then extensions
        {"script", true, 0, 0, "C:\\bin\\script.bat"},
        {"Sub", false, 0, 0, "C:\\Win\\Sub"},                     // a bare folder name, through PATH
        {"Sub", true, 0, 0, "C:\\Win\\Sub"},                      // a folder satisfies a file search
        {"C:\\TC\\tool.exe", false, 0, 0, ""},                    // a file is no folder
        {"\\\\\\FTP\\site", false, 0, 0, "C:\\plugins\\ftp.wfx"}, // plugin: always as a file
        {"\\\\\\ftp", true, 0, 0, "C:\\plugins\\ftp.wfx"},
        {"\\\\\\nope\\x", true, 0, 0, ""},
        {"D:\\tools\\x.exe", true, 0, 1, ""},
        {"D:\\tools\\x", true, 1, 0, "D:\\tools\\x.exe"},
        {"D:\\tools", false, 1, 0, "D:\\tools"},
        {"E:\\x.exe", true, 1, 0, ""},
        {"E:\\x.exe", true, 0, 1, "E:\\x.exe"},
        {"missing", true, 1, 1, ""},
    };
    for (const Row& row : rows) {
        // Set after the resolver was built, so the gates have to take effect at the lookup.
        velmot::SearchForNetworkPaths = row.network;
        velmot::SearchForRemovablePaths = row.removable;
        EXPECT_EQ(r.ResolveCommandPath(row.command, row.wantFile), row.expected.isEmpty() ? kMarker : row.expected)
            << row.command << " file " << row.wantFile << " net " << row.network << " rem " << row.removable;
    }
}

TEST_F(Resolution, SearchFoldersFromPath)
{
    struct Row {
        const char* path;
        QStringList folders; // after the host folder
    };
    const Row rows[] = {
        {"C:\\WINDOWS\\system32;C:\\WINDOWS;D:\\Tools", {"C:\\WINDOWS\\system32\\", "C:\\WINDOWS\\", "D:\\Tools\\"}},
        {"C:\\a;\\\\srv\\b;D:\\c", {"C:\\a;\\\\srv\\b\\", "D:\\c\\"}}, // only drive-rooted entries divide
        {"C:\\x;D:\\", {"C:\\x\\", "D:\\"}},
        {"/usr/local/bin:/usr/bin", {"C:\\Windows\\system32\\", "C:\\Windows\\"}}, // this system's own PATH
        {"", {"C:\\Windows\\system32\\", "C:\\Windows\\"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(built(row.path).SearchFolders(), QStringList{"C:\\TC\\"} + row.folders) << row.path;
}

TEST_F(Resolution, IconFileAndIndexOfAReference)
{
    const cCommandResolution r = built("C:\\Win");
    struct Row {
        const char* reference;
        QString file, index; // index empty: none
    };
    // The last comma divides: "a,b, 7" gives the file "a,b" and the index " 7", blank kept. A file
    // that is not found comes back as written, without its index.
    const Row rows[] = {
        {"tool.exe,14", "C:\\TC\\tool.exe", "14"},
        {"NOTEPAD.EXE", "C:\\Win\\NOTEPAD.EXE", ""},
        {"d:x.ico", "d:x.ico", ""},
        {"C:\\x\\y.dll,3", "C:\\x\\y.dll", "3"},
        {"missing.dll,-2", "missing.dll", "-2"},
        {"a,b, 7", "a,b", " 7"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(r.GetIconFile(row.reference), row.file) << row.reference;
        EXPECT_EQ(velmot::GetIconIndex(row.reference), row.index.isEmpty() ? kMarker : row.index) << row.reference;
    }
}

} // namespace
