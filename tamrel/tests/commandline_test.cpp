/*
 * Feeds argument vectors to tamrel::ProcessCommandLine inside a sandbox and checks both the
 * returned result and the globals it may change: the host folder, the paths of the two settings
 * files and the resolution section. Whether a script ran, and which block of it, is read from the
 * [S] section it appends to wincmd.ini, compared with the bytes kept in wincmdBefore. Message
 * boxes are answered by a ScriptedResponder that must be set up before the call. The globals
 * outlive a call, so a test that changes them sets them back before its next row or in TearDown.
 */
#include "tamrel/tests/ScriptTest.h"

#include "common/globals.h"
#include "common/mSettings.h"
#include "tamrel/mCommandLine.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::ui::Answer;
using platform::ui::ScriptedResponder;
using tamrel::test::ScriptTest;

// The example host, a script of two blocks in C:\Scripts (a.quib, and the
// same as A.QUIB) and a host settings file of its own resolution rule.
class CommandLineTest : public ScriptTest {
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        // Both blocks write the same key with different values, so the value of ran tells which
        // block was chosen: "first" also when no /sn= is given, "second" for /sn=Second.
        const QByteArray blocks = "Script First\r\nSet Wincmd.ini\\S\\ran=first\r\nEnd\r\n"
                                  "Script Second\r\nSet Wincmd.ini\\S\\ran=second\r\n";
        put(QStringLiteral("Scripts\\a.quib"), blocks);
        put(QStringLiteral("Scripts\\A.QUIB"), blocks);
        // The bare name c makes the host form of this path end in "/c", the same characters as the
        // switch that keeps the program running. One row uses it to show that a path is not cut
        // there.
        put(QStringLiteral("Scripts\\c"), blocks);
        // ResolutionSpecific=0 is what turns the section name into AllResolutions in the rows that
        // pass this file with i=.
        put(QStringLiteral("Other\\wincmd.ini"), "[Configuration]\r\nResolutionSpecific=0\r\n");
        m_override = OverrideCommanderPath;
    }
    void TearDown() override
    {
        OverrideCommanderPath = m_override;
        ScriptTest::TearDown();
    }

private:
    // The value found at set-up. One test sets the global to 0 and then 1, and the next test must
    // not inherit that.
    int m_override = 0;
};

TEST_F(CommandLineTest, ArgumentVectorsChooseFilesFoldersAndScripts)
{
    const QString startUp = QStringLiteral("C:\\Program\\data files\\English.vorq");
    // The defaults of the last four fields are the values the loop sets before the call, so a row
    // spells out just what its arguments change.
    struct Row {
        const char* what;
        QStringList arguments;
        bool asked;          // the association question, answered Yes
        QByteArray ran;      // the block the script ran, empty: none
        // Not the same as ran being filled: the rows with /C run the second block and still expect
        // false here.
        bool executed;       // the program ends
        QString dataFile;
        bool fromCommandLine;
        QString host = QStringLiteral("C:\\TC");
        QString wincmd = QStringLiteral("C:\\TC\\wincmd.ini");
        QString wcxftp = QStringLiteral("C:\\TC\\wcx_ftp.ini");
        QString resolution = QStringLiteral("1280x1024 (8x16)");
    };
    // The order inside a vector matters. In the tc= row, /DF= is expanded while the host folder is
    // still C:\TC and gives C:\TC\d.vorq; /tc= then sets C:\Elsewhere, losing its trailing
    // backslash; /f= comes after it and gives C:\Elsewhere\wcx_ftp.ini. The path of wincmd.ini was
    // set before and stays in C:\TC.
    const std::vector<Row> rows{
        {"empty", {}, false, "", false, startUp, false},
        {"a bare script path in quotes ending .QUIB", {QStringLiteral("\"C:\\Scripts\\A.QUIB\"")}, true, "first", true,
         startUp, false},
        {"a bare host path in host form",
         {sandbox.path(QStringLiteral("c/Scripts/a.quib"))}, true, "first", true, startUp, false},
        {"a bare data file", {QStringLiteral("C:\\Data\\x.vorq")}, false, "", false, QStringLiteral("C:\\Data\\x.vorq"), true},
        {"a bare path without a dot", {QStringLiteral("C:\\Data\\noext")}, false, "", false,
         QStringLiteral("C:\\Data\\noext"), true},
        {"each switch in either case, the later one winning; c keeps the program",
         {QStringLiteral("/SF=C:\\Scripts\\none.quib"), QStringLiteral("/sf=\"C:\\Scripts\\a.quib\" "),
          QStringLiteral("/sn=First"), QStringLiteral("/Sn=Second"), QStringLiteral("/C")},
         false, "second", false, startUp, false},
        {"the same switches joined in one argument",
         {QStringLiteral("/SF=C:\\Scripts\\none.quib/sf=\"C:\\Scripts\\a.quib\" /sn=First/Sn=Second/C")}, false,
         "second", false, startUp, false},
        {"a script path in host form runs to the end of its argument, \"/c\" in it too",
         {QStringLiteral("/sf=") + sandbox.path(QStringLiteral("c/Scripts/c")), QStringLiteral("/sn=Second")}, false,
         "second", true, startUp, false},
        {"a data file and the files joined",
         {QStringLiteral("/df=C:\\Data\\x.vorq/i=C:\\Other\\wincmd.ini/f=C:\\TC\\wcx_ftp.ini")}, false, "",
         false, QStringLiteral("C:\\Data\\x.vorq"), true, QStringLiteral("C:\\TC"),
         QStringLiteral("C:\\Other\\wincmd.ini"), QStringLiteral("C:\\TC\\wcx_ftp.ini"),
         QStringLiteral("AllResolutions")},
        {"\"c\" followed by a blank is no switch", {QStringLiteral("/sf=C:\\Scripts\\a.quib"), QStringLiteral("/c ")},
         false, "first", true, startUp, false},
        {"sn= alone runs nothing", {QStringLiteral("/sn=Second")}, false, "", false, startUp, false},
        {"tc= changes %Commander_Path% only for later values",
         {QStringLiteral("/DF=%Commander_Path%\\d.vorq"), QStringLiteral("/tc=C:\\Elsewhere\\"),
          QStringLiteral("/f=%Commander_Path%\\wcx_ftp.ini")},
         false, "", false, QStringLiteral("C:\\TC\\d.vorq"), true, QStringLiteral("C:\\Elsewhere"),
         QStringLiteral("C:\\TC\\wincmd.ini"), QStringLiteral("C:\\Elsewhere\\wcx_ftp.ini")},
        {"i= works out the resolution section anew", {QStringLiteral("/I=C:\\Other\\wincmd.ini")}, false, "", false,
         startUp, false, QStringLiteral("C:\\TC"), QStringLiteral("C:\\Other\\wincmd.ini"),
         QStringLiteral("C:\\TC\\wcx_ftp.ini"), QStringLiteral("AllResolutions")},
        {"df= from the program folder sets the flag", {QStringLiteral("/df=kelvaro:\\data files\\Other.vorq")}, false,
         "", false, QStringLiteral("C:\\Program\\data files\\Other.vorq"), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Writes still held from the row before go to disk first; flushed later, they would land
        // on the fresh copies of the host files.
        ASSERT_TRUE(platform::profile::flushAll().has_value());
        orvane::test::copyExampleHost(sandbox, QStringLiteral("c/TC"));
        // Rows change these four globals, so each row starts from the values that Row has as
        // defaults.
        WincmdIni = QStringLiteral("C:\\TC\\wincmd.ini");
        tamrel::WcxftpIni = QStringLiteral("C:\\TC\\wcx_ftp.ini");
        CurrentCommanderPath = QStringLiteral("C:\\TC");
        tamrel::ResolutionSectionName = QStringLiteral("1280x1024 (8x16)");
        ScriptedResponder script;
        if (row.asked)
            script.expectMessage(QStringLiteral("C:\\Scripts\\"), Answer::Yes);

        const tamrel::CommandLineResult result = tamrel::ProcessCommandLine(row.arguments);

        EXPECT_EQ(result.ScriptExecuted, row.executed);
        EXPECT_EQ(result.DataFile, row.dataFile);
        EXPECT_EQ(result.DataFileFromCommandLine, row.fromCommandLine);
        // Comparing the whole file also shows that nothing else in it moved. For the value second,
        // the file must be the old bytes followed by [S] and ran=second.
        EXPECT_EQ(wincmd(), row.ran.isEmpty() ? wincmdBefore : wincmdBefore + "[S]\r\nran=" + row.ran + "\r\n");
        // A script's run ends with the start-up host folder.
        EXPECT_EQ(CurrentCommanderPath, row.ran.isEmpty() ? row.host : QStringLiteral("C:\\TC"));
        EXPECT_EQ(WincmdIni, row.wincmd);
        EXPECT_EQ(tamrel::WcxftpIni, row.wcxftp);
        EXPECT_EQ(tamrel::ResolutionSectionName, row.resolution);
    }
}

TEST_F(CommandLineTest, StartUpDataFileIsReadFromTheSettings)
{
    putSettings("[Tamrel]\r\nStartUpDataFile=C:\\Data\\mine.vorq\r\n");
    // With no arguments the stored setting replaces the built-in English.vorq that the table above
    // expects.
    EXPECT_EQ(tamrel::ProcessCommandLine({}).DataFile, QStringLiteral("C:\\Data\\mine.vorq"));
}

TEST_F(CommandLineTest, AnAssociationScriptDeclinedRunsNothingAndTheProgramEnds)
{
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("C:\\Scripts\\a.quib\r\n\r\nchanges the settings of Total Commander"), Answer::No);
    const tamrel::CommandLineResult result = tamrel::ProcessCommandLine({QStringLiteral("C:\\Scripts\\a.quib")});
    // The flag tells the program to end, not that a block ran: it is true here although both host
    // files keep their bytes.
    EXPECT_TRUE(result.ScriptExecuted);
    EXPECT_EQ(wincmd(), wincmdBefore);
    EXPECT_EQ(wcxftp(), wcxftpBefore);
}

TEST_F(CommandLineTest, AFileOfAnotherKindIsToldAndNotTaken)
{
    const QByteArray bar = "[Buttonbar]\r\nButtoncount=1\r\nbutton1=notepad.exe\r\n";
    put(QStringLiteral("Bars\\wrong.bar"), bar);
    put(QStringLiteral("Folder\\x"), "");
    // Taken once for the whole loop, because a refused file must leave both paths alone and so no
    // row needs a reset.
    const QString settings = WincmdIni, ftp = tamrel::WcxftpIni;
    struct Row {
        const char* name;
        QStringList arguments;
        QString told;
        bool ends; // a script was named: it does not run on other files
    };
    const std::vector<Row> rows = {
        {"a bar as the settings file", {QStringLiteral("/i=C:\\Bars\\wrong.bar")},
         QStringLiteral("C:\\Bars\\wrong.bar\r\n\r\nis not a settings file of Total Commander"), false},
        {"a folder as the FTP settings file", {QStringLiteral("/f=C:\\Folder")}, QStringLiteral("Folder"), false},
        {"with a script", {QStringLiteral("/i=C:\\Bars\\wrong.bar"), QStringLiteral("/sf=C:\\Scripts\\a.quib"),
                           QStringLiteral("/sn=First")},
         QStringLiteral("is not a settings file"), true},
    };
    // In the third row the refused /i= also stops the script: the result says the program ends,
    // yet wincmd.ini is unchanged. Going on would have run the block on the files in use before,
    // not on those the user named.
    for (const Row& row : rows) {
        ScriptedResponder script;
        script.expectMessage(row.told, Answer::OK);
        EXPECT_EQ(tamrel::ProcessCommandLine(row.arguments).ScriptExecuted, row.ends) << row.name;
        EXPECT_EQ(script.pending(), 0) << row.name;
        EXPECT_EQ(WincmdIni, settings) << row.name;
        EXPECT_EQ(tamrel::WcxftpIni, ftp) << row.name;
        // The refused file is compared too, since it was opened to find out its kind and must not
        // be rewritten by that.
        EXPECT_EQ(onDisk(QStringLiteral("c/Bars/wrong.bar")), bar) << row.name;
        EXPECT_EQ(wincmd(), wincmdBefore) << row.name;
    }
}

TEST_F(CommandLineTest, AMissingScriptIsToldAndTheWindowOpens)
{
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("Cannot find this file C:\\Scripts\\gone.quib"), Answer::OK);
    // Unlike a declined script, a missing one gives false, so the program goes on to its window.
    EXPECT_FALSE(tamrel::ProcessCommandLine({QStringLiteral("C:\\Scripts\\gone.quib")}).ScriptExecuted);
    EXPECT_EQ(wincmd(), wincmdBefore);
}

TEST_F(CommandLineTest, InstallDirOfAnotherPairIsTheHostFolderOnlyWhenAllowed)
{
    // The stored folder ends in a backslash; the host folder taken from it below does not.
    put(QStringLiteral("Pair\\wincmd.ini"), "[Configuration]\r\nInstallDir=C:\\Pair Host\\\r\n");
    OverrideCommanderPath = 0;
    tamrel::UseInstallDirOfIni(QStringLiteral("C:\\Pair\\wincmd.ini"));
    EXPECT_EQ(CurrentCommanderPath, QStringLiteral("C:\\TC"));

    OverrideCommanderPath = 1;
    // The file without InstallDir is tried first, while the host folder is still C:\TC, so the
    // check shows that a missing entry keeps the current folder and does not empty it.
    tamrel::UseInstallDirOfIni(QStringLiteral("C:\\Other\\wincmd.ini")); // has none
    EXPECT_EQ(CurrentCommanderPath, QStringLiteral("C:\\TC"));
    tamrel::UseInstallDirOfIni(QStringLiteral("C:\\Pair\\wincmd.ini"));
    EXPECT_EQ(CurrentCommanderPath, QStringLiteral("C:\\Pair Host"));

    // The folder taken from the other pair is temporary; this puts back the one from the start.
    tamrel::RestoreCommanderPath();
    EXPECT_EQ(CurrentCommanderPath, QStringLiteral("C:\\TC"));
}

} // namespace
