/*
 * Checks the two ways between a full path and its stored form, where the program folder is written
 * as a prefix and the host folder as a variable. ExpandPath and UnExpandPath take no folders as
 * arguments but work from global variables, so the table test sets these for a row before it calls
 * them. The last test runs CommandLinePath, which expands the same stored forms and also accepts
 * paths with forward slashes.
 */
#include "common/globals.h"
#include "common/mPaths.h"
#include "common/mStartup.h"
#include "common/mStoredPaths.h"
#include "platform/core/paths.h"
#include "common/tests/printers.h"
#include "testsupport/sandbox.h"

#include <gtest/gtest.h>

namespace {

using orvane::test::SandboxTest;

enum class Op { Expand, UnExpand, RoundTrip };

struct Row {
    const char* what;
    Op op;
    // 1 allows the program form, 2 the host form, 3 both and 0 neither.
    int flags;          // UnExpandPaths
    QString programDir; // program folder
    QString hostDir;    // host folder; the current host folder is it without the backslash
    QString input;
    QString expected;
};

class StoredPathsTest : public SandboxTest {};

TEST_F(StoredPathsTest, ExpandAndUnExpand)
{
    qputenv("ORVANE_TEST_DATA", "D:\\Data");
    InitializeGlobals();
    // Read after InitializeGlobals, which makes it. Used as a host folder, it stands for one that
    // is not set.
    const QString marker = DataNotFoundString;
    const QString prog = QStringLiteral("C:\\Programs\\Orvane\\");
    const QString host = QStringLiteral("C:\\Totalcmd\\");
    const QString progInHost = QStringLiteral("C:\\Totalcmd\\Editors\\");

    // A folder has to match up to its backslash: comparing C:\TotalcmdOld\wincmd.ini with
    // C:\Totalcmd alone would give %Commander_Path%Old\wincmd.ini. Matching ignores case, but the
    // rest of the path keeps its own. The program form goes before the host form, so
    // C:\Totalcmd\Editors\x.ini becomes kelvaro:\x.ini with flags 3 and
    // %Commander_Path%\Editors\x.ini with flags 2. A path with the program prefix is expanded no
    // further, so variables in it stay.
    const std::vector<Row> rows = {
        // ExpandPath
        {"empty", Op::Expand, 3, prog, host, "", ""},
        {"program prefix", Op::Expand, 3, prog, host, "kelvaro:\\Lang\\de.lng", prog + "Lang\\de.lng"},
        {"program prefix in capitals keeps variables", Op::Expand, 3, prog, host, "KELVARO:\\%ORVANE_TEST_DATA%\\a.ini",
         prog + "%ORVANE_TEST_DATA%\\a.ini"},
        {"host prefix in small letters", Op::Expand, 3, prog, host, "%commander_path%\\wincmd.ini",
         "C:\\Totalcmd\\wincmd.ini"},
        {"host prefix twice", Op::Expand, 3, prog, host, "%Commander_Path%\\a;%COMMANDER_PATH%\\b",
         "C:\\Totalcmd\\a;C:\\Totalcmd\\b"},
        {"environment variable, any case", Op::Expand, 3, prog, host, "%orvane_test_data%\\b.ini", "D:\\Data\\b.ini"},
        {"unknown variable stays", Op::Expand, 3, prog, host, "%ORVANE_NOT_SET_X%\\c.ini", "%ORVANE_NOT_SET_X%\\c.ini"},
        {"host folder unset: the marker takes its place", Op::Expand, 3, prog, marker, "%Commander_Path%\\wincmd.ini",
         marker + "\\wincmd.ini"},
        {"host folder not read yet: empty", Op::Expand, 3, prog, "", "%Commander_Path%\\wincmd.ini", "\\wincmd.ini"},
        {"character 0 removed", Op::Expand, 3, prog, host, QStringLiteral("C:\\a") + QChar(0) + "b", "C:\\ab"},

        // UnExpandPath
        {"flags 3, under the program folder", Op::UnExpand, 3, prog, host, prog + "Lang\\de.lng",
         "kelvaro:\\Lang\\de.lng"},
        {"flags 3, host folder in other case keeps the rest's case", Op::UnExpand, 3, prog, host,
         "c:\\TOTALCMD\\Wincmd.INI", "%Commander_Path%\\Wincmd.INI"},
        {"flags 3, a folder that only begins like the host folder", Op::UnExpand, 3, prog, host,
         "C:\\TotalcmdOld\\wincmd.ini", "C:\\TotalcmdOld\\wincmd.ini"},
        {"flags 0, program path unchanged", Op::UnExpand, 0, prog, host, prog + "a.ini", prog + "a.ini"},
        {"flags 0, host path unchanged", Op::UnExpand, 0, prog, host, host + "a.ini", host + "a.ini"},
        {"flags 1, program path", Op::UnExpand, 1, prog, host, prog + "a.ini", "kelvaro:\\a.ini"},
        {"flags 1, host path unchanged", Op::UnExpand, 1, prog, host, host + "a.ini", host + "a.ini"},
        {"flags 2, program path unchanged", Op::UnExpand, 2, prog, host, prog + "a.ini", prog + "a.ini"},
        {"flags 2, host path", Op::UnExpand, 2, prog, host, host + "a.ini", "%Commander_Path%\\a.ini"},
        {"program folder inside host folder: program form wins", Op::UnExpand, 3, progInHost, host,
         progInHost + "x.ini", "kelvaro:\\x.ini"},
        {"program folder inside host folder, flags 2", Op::UnExpand, 2, progInHost, host, progInHost + "x.ini",
         "%Commander_Path%\\Editors\\x.ini"},
        {"the marker stays", Op::UnExpand, 3, prog, host, marker.toLower(), marker.toLower()},
        {"host folder unset", Op::UnExpand, 3, prog, marker, host + "a.ini", host + "a.ini"},

        // Round trip
        {"program form", Op::RoundTrip, 1, prog, host, "kelvaro:\\Lang\\de.lng", "kelvaro:\\Lang\\de.lng"},
        {"host form", Op::RoundTrip, 2, prog, host, "%Commander_Path%\\wincmd.ini", "%Commander_Path%\\wincmd.ini"},
        {"host form, program inside host", Op::RoundTrip, 3, progInHost, host, "%Commander_Path%\\usercmd.ini",
         "%Commander_Path%\\usercmd.ini"},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ProgramFolder = row.programDir;
        CommanderPath = row.hostDir;
        // A stored path has its own backslash after the variable, so the folder that replaces it
        // has none: C:\Totalcmd and \wincmd.ini join with a single one. The marker and an empty
        // text have no backslash to remove.
        CurrentCommanderPath = RemoveBackslash(row.hostDir);
        UnExpandPaths = row.flags;
        QString result;
        switch (row.op) {
        case Op::Expand: result = ExpandPath(row.input); break;
        case Op::UnExpand: result = UnExpandPath(row.input); break;
        case Op::RoundTrip: result = UnExpandPath(ExpandPath(row.input)); break;
        }
        EXPECT_EQ(result, row.expected) << row.input.toStdString();
    }
    // The environment and the globals outlast the test and would change the paths a later test in
    // the same process gets.
    qunsetenv("ORVANE_TEST_DATA");
    CommanderPath.clear();
    CurrentCommanderPath.clear();
    UnExpandPaths = 0;
}

// Command-line paths: stored forms expanded, host paths put in Windows form,
// Windows paths left as given.
TEST_F(StoredPathsTest, CommandLinePath)
{
    ProgramFolder = QStringLiteral("C:\\Editors\\");
    CurrentCommanderPath = QStringLiteral("C:\\Host");
    EXPECT_EQ(CommandLinePath(QStringLiteral("kelvaro:\\a.quib")), QStringLiteral("C:\\Editors\\a.quib"));
    EXPECT_EQ(CommandLinePath(QStringLiteral("%Commander_Path%\\wincmd.ini")), QStringLiteral("C:\\Host\\wincmd.ini"));
    EXPECT_EQ(CommandLinePath(QStringLiteral("D:\\x y\\b.vorq")), QStringLiteral("D:\\x y\\b.vorq"));
    // What stands before \tmp depends on how the platform maps the root, so the result is compared
    // with toWindowsPath, and the next check looks only at the end, where the slashes have become
    // backslashes.
    EXPECT_EQ(CommandLinePath(QStringLiteral("/tmp/a.quib")), platform::toWindowsPath(QStringLiteral("/tmp/a.quib")));
    EXPECT_TRUE(CommandLinePath(QStringLiteral("/tmp/a.quib")).endsWith(QStringLiteral("\\tmp\\a.quib")));
    ProgramFolder.clear();
    CurrentCommanderPath.clear();
}

} // namespace
