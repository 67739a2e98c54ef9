#include "tamrel/tests/ScriptTest.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "tamrel/mCommandLine.h"
#include "testsupport/editor/FakeHost.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using platform::ui::Answer;
using platform::ui::MessageIcon;
using platform::ui::ScriptedResponder;
using tamrel::test::ScriptTest;

// Builds the expected bytes from the bytes before. A text that is not there fails the test, since
// the replacement would then change nothing and the expectation would quietly become "file
// unchanged". The check doesn't stop the test, and every occurrence of the text is replaced, so it
// must be long enough to be unique.
QByteArray replaced(QByteArray bytes, const QByteArray& from, const QByteArray& to)
{
    EXPECT_TRUE(bytes.contains(from)) << from.constData();
    return bytes.replace(from, to);
}

// Each statement on a fresh copy of the example host: the host files' bytes
// after the run against what they were.
TEST_F(ScriptTest, StatementsChangeTheHostFilesExactly)
{
    // The two functions turn the bytes before the run into those expected after it, one for each
    // host file, so a row also states what must happen to the file its script doesn't name.
    struct Row {
        const char* what;
        QStringList script;
        std::function<QByteArray(const QByteArray&)> wincmd;
        std::function<QByteArray(const QByteArray&)> wcxftp;
    };
    // For the file a row must leave alone: a statement that writes to the wrong host file fails
    // here.
    const auto same = [](const QByteArray& before) { return before; };
    const std::vector<Row> rows{
        {"Set, small letters, a value as written, and both escapes",
         {QStringLiteral("Script Main"), QStringLiteral("set wincmd.ini\\Shortcuts\\F2 = \"cm_RenameOnly\" "),
          QStringLiteral("Set Wincmd.ini\\x[OrvaneTCEditors0x3D]y\\a[orvanetceditors0x5c]b=v=1")},
         [](const QByteArray& b) {
             // F2 keeps its place and loses the blanks and quotes around its value. The other path
             // is split at its plain "\" and first plain "=", and the escapes are decoded after
             // that, in either letter case: section "x=y", key "a\b", value "v=1". Decoding first
             // would split the path in the wrong places. The new section goes to the end of the
             // file.
             return replaced(b, "F2=cm_MultiRenameFiles", "F2=cm_RenameOnly") + "[x=y]\r\na\\b=v=1\r\n";
         },
         same},
        {"Set of the FTP file, empty value",
         {QStringLiteral("Script Main"), QStringLiteral("Set Wcx_ftp.ini\\General\\FirewallType=")}, same,
         [](const QByteArray& b) { return replaced(b, "FirewallType=0", "FirewallType="); }},
        {"Comment, then UnComment: the key comes back last; absent targets untouched",
         {QStringLiteral("Script Main"), QStringLiteral("Comment Wincmd.ini\\Alias\\cmp"),
          QStringLiteral("Comment Wincmd.ini\\Alias\\absent"), QStringLiteral("UnComment Wincmd.ini\\Alias\\notes"),
          QStringLiteral("UnComment Wincmd.ini\\Alias\\cmp")},
         [](const QByteArray& b) {
             // The section starts as notes, cmp, find. Commenting cmp and taking the comment off
             // again puts it behind find, while "absent", which has no key, and notes, which has
             // no comment to take off, leave no trace.
             return replaced(b, "cmp=cm_CompareDirs\r\nfind=cm_SearchFor\r\n", "find=cm_SearchFor\r\ncmp=cm_CompareDirs\r\n");
         },
         same},
        {"Comment leaves the commented key in place of the key",
         {QStringLiteral("Script Main"), QStringLiteral("Comment Wincmd.ini\\Shortcuts\\F2")},
         [](const QByteArray& b) { return replaced(b, "\r\nF2=cm_MultiRenameFiles", "\r\n,F2=cm_MultiRenameFiles"); },
         same},
        {"Delete of a key and of a section",
         {QStringLiteral("Script Main"), QStringLiteral("Delete Wincmd.ini\\Alias\\cmp"),
          QStringLiteral("Delete Wcx_ftp.ini\\OldConnections")},
         [](const QByteArray& b) { return replaced(b, "cmp=cm_CompareDirs\r\n", ""); },
         [](const QByteArray& b) {
             // Deleting a section takes its header along with its keys, so no empty
             // [OldConnections] stays behind.
             return replaced(b, "[OldConnections]\r\n0=ftp://ftp.example.org/pub\r\n1=ftp.example.net\r\n", "");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The flush must come before the copy: a change of the row before that was still held back
        // could otherwise be written over the fresh files, or be read in place of them.
        ASSERT_TRUE(platform::profile::flushAll().has_value());
        orvane::test::copyExampleHost(sandbox, QStringLiteral("c/TC"));
        ScriptedResponder script;
        EXPECT_TRUE(run(row.script));
        // The bytes from before the first row serve for every row, because each row starts from
        // the same fresh copy.
        EXPECT_EQ(wincmd(), row.wincmd(wincmdBefore));
        EXPECT_EQ(wcxftp(), row.wcxftp(wcxftpBefore));
    }
}

TEST_F(ScriptTest, ImportAndExportCopySectionsAndKeys)
{
    // Gives the export an existing folder to write to; out.ini itself is not there yet and is
    // created by the first Export.
    put(QStringLiteral("Out\\.keep"), "");
    // ",x" and "X" count as one name, as neither the comment sign nor the letter case tells them
    // apart. That makes "X=3" the duplicate that is dropped.
    put(QStringLiteral("Src\\src.ini"), "[Alias]\r\n,x=1\r\ny=2\r\nX=3\r\n[Keys]\r\nk=from source\r\n");
    ScriptedResponder script;
    // Both Dims stand where they are first needed, one of them in the middle of the block, and
    // hold for the lines after them. Importing a whole section replaces the old one instead of
    // merging with it: notes, cmp and find are gone afterwards. A single key that the source lacks
    // still arrives, with an empty value, as "missing=".
    EXPECT_TRUE(run({QStringLiteral("Dim ImportWincmd=C:\\Src\\src.ini"), QStringLiteral("Script Main"),
                     QStringLiteral("Import Wincmd.ini\\Alias"), QStringLiteral("Import Wincmd.ini\\Keys\\k"),
                     QStringLiteral("Import Wincmd.ini\\Keys\\missing"),
                     QStringLiteral("Dim ExportWcxftp=C:\\Out\\out.ini"), QStringLiteral("Export Wcx_ftp.ini\\General"),
                     QStringLiteral("Export Wcx_ftp.ini\\Connections\\default"),
                     QStringLiteral("Export Wcx_ftp.ini\\Connections\\missing")}));
    // The first of two equal names is kept, commented as it was; the section
    // arrives whole at the end.
    EXPECT_EQ(wincmd(), replaced(wincmdBefore, "[Alias]\r\nnotes=em_notes\r\ncmp=cm_CompareDirs\r\nfind=cm_SearchFor\r\n", "") +
                            "[Alias]\r\n,x=1\r\ny=2\r\n[Keys]\r\nk=from source\r\nmissing=\r\n");
    EXPECT_EQ(onDisk(QStringLiteral("c/Out/out.ini")),
              QByteArray("[General]\r\nFirewallType=0\r\n[Connections]\r\ndefault=Example server\r\nmissing=\r\n"));
    // An export reads the host file and must not change it.
    EXPECT_EQ(wcxftp(), wcxftpBefore);
}

// Copies that name no file, or the same file on both sides, change nothing;
// the first are script errors.
TEST_F(ScriptTest, CopiesWithoutARealSourceOrTargetDoNothing)
{
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("Line: 1 --> Import Wincmd.ini\\Alias"), Answer::OK);
    script.expectMessage(QStringLiteral("Line: 2 --> Export Wincmd.ini\\Alias\\cmp"), Answer::OK);
    // The second source is wincmd.ini itself, spelled in other letter case, and the third doesn't
    // exist. As an import replaces the whole section, taking a missing source for an empty one
    // would wipe [Alias]; the comparison below would show that.
    EXPECT_TRUE(run({QStringLiteral("Script Main"), QStringLiteral("Import Wincmd.ini\\Alias"),
                     QStringLiteral("Export Wincmd.ini\\Alias\\cmp"), QStringLiteral("Dim ImportWincmd=c:\\tc\\WINCMD.INI"),
                     QStringLiteral("Import Wincmd.ini\\Alias"), QStringLiteral("Dim ImportWincmd=C:\\None\\x.ini"),
                     QStringLiteral("Import Wincmd.ini\\Alias")}));
    EXPECT_EQ(wincmd(), wincmdBefore);
}

TEST_F(ScriptTest, ResolutionPlaceholderFollowsTheDimOfWincmd)
{
    // ResolutionSpecific=0 is what makes the placeholder stand for [AllResolutions] once a script
    // turns to this file.
    put(QStringLiteral("Other\\wincmd.ini"), "[Configuration]\r\nResolutionSpecific=0\r\n");
    ScriptedResponder script;
    // Key a is set while the example host's own file decides, so it goes to [1280x1024 (8x16)].
    // Second then points Wincmd at the other file, and the name becomes AllResolutions. Back in
    // Main, c goes to the first wincmd.ini again but under the new name. The Delete of a key in a
    // section that isn't there must not create that section.
    EXPECT_TRUE(run({QStringLiteral("Script Main"), QStringLiteral("Set Wincmd.ini\\[%Screen_Resolution%]\\a=1"),
                     QStringLiteral("Call Second"), QStringLiteral("Set Wincmd.ini\\[%screen_resolution%]\\c=3"),
                     QStringLiteral("End"), QStringLiteral("Script Second"),
                     QStringLiteral("Dim Wincmd=C:\\Other\\wincmd.ini"),
                     QStringLiteral("Delete Wincmd.ini\\[%Screen_Resolution%]\\none"),
                     QStringLiteral("Set Wincmd.ini\\[%Screen_Resolution%]\\b=2")}));
    // The callee's Wincmd stays its own; the section name is the program's.
    EXPECT_EQ(wincmd(), wincmdBefore + "[1280x1024 (8x16)]\r\na=1\r\n[AllResolutions]\r\nc=3\r\n");
    EXPECT_EQ(onDisk(QStringLiteral("c/Other/wincmd.ini")),
              QByteArray("[Configuration]\r\nResolutionSpecific=0\r\n[AllResolutions]\r\nb=2\r\n"));
    // The name outlives the run, unlike the host folder, which is put back when a run ends.
    EXPECT_EQ(tamrel::ResolutionSectionName, QStringLiteral("AllResolutions"));
}

TEST_F(ScriptTest, NamedBlockRunsAloneAndKeepSwitchDecidesTheEnd)
{
    ScriptedResponder script;
    // The block is asked for as "second" and found as "Second", so letter case doesn't count. "End
    // Script" closes a block just as "End" does. With the switch "C" run gives false, where the
    // runs without it in the other tests give true.
    EXPECT_FALSE(run({QStringLiteral("Script First"), QStringLiteral("Set Wincmd.ini\\T\\first=1"),
                      QStringLiteral("End"), QStringLiteral("Script Second"), QStringLiteral("Set Wincmd.ini\\T\\second=1"),
                      QStringLiteral("End Script"),
                      QStringLiteral("Script Third"), QStringLiteral("Set Wincmd.ini\\T\\third=1")},
                     QStringLiteral("second"), QStringLiteral("C")));
    EXPECT_EQ(wincmd(), wincmdBefore + "[T]\r\nsecond=1\r\n");
}

// Six variables per block run, CommanderPath for the whole program until the
// run ends.
TEST_F(ScriptTest, CallScopesTheFileVariablesButNotTheHostFolder)
{
    put(QStringLiteral("Other\\wincmd.ini"), "");
    ScriptedResponder script;
    // There is no /f argument, because the preamble empties Wcxftp and both blocks inherit that.
    // The folder is the last one Inner chose, "kelvaro:\Host\", resolved to C:\Program\Host.
    script.expectMessage(QStringLiteral("C:\\Program\\Host\\Totalcmd.exe\n/i=C:\\Other\\wincmd.ini"), Answer::No);
    EXPECT_TRUE(run({QStringLiteral("Dim Wcxftp="), QStringLiteral("Script Main"),
                     QStringLiteral("Dim Wincmd=C:\\Other\\wincmd.ini"), QStringLiteral("Call Inner"),
                     QStringLiteral("Set Wincmd.ini\\S\\caller=1"), QStringLiteral("RunTC"), QStringLiteral("End"),
                     QStringLiteral("Script Inner"), QStringLiteral("Set Wincmd.ini\\S\\callee=1"),
                     QStringLiteral("Dim CommanderPath=C:\\TC\\"), QStringLiteral("Dim CommanderPath=kelvaro:\\Host\\"),
                     QStringLiteral("Dim Wincmd=C:\\Nowhere\\x.ini")}));
    // The callee started from the preamble's values, not the caller's Dim.
    EXPECT_EQ(wincmd(), wincmdBefore + "[S]\r\ncallee=1\r\n");
    // The caller's Dim survives the call: Inner ends with Wincmd at C:\Nowhere\x.ini, yet the next
    // Set of Main still goes to the other wincmd.ini.
    EXPECT_EQ(onDisk(QStringLiteral("c/Other/wincmd.ini")), QByteArray("[S]\r\ncaller=1\r\n"));
    // The caller's RunTC saw the callee's host folder: it asked, and No started nothing.
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(CurrentCommanderPath, QStringLiteral("C:\\TC"));
}

TEST_F(ScriptTest, EndAndANoReturnToTheCaller)
{
    ScriptedResponder script;
    // No ends just the block that asked. Asks stops before after_no, and Main goes on with its
    // MsgBoxOK, where "\N" becomes a line break and the quotes are dropped.
    script.expectMessage(QStringLiteral("Go on?"), Answer::No);
    script.expectMessage(QStringLiteral("Two\nLines"), Answer::OK);
    EXPECT_TRUE(run({QStringLiteral("Script Main"), QStringLiteral("Call Ends"), QStringLiteral("Call Asks"),
                     QStringLiteral("MsgBoxOK \"Two\\NLines\""), QStringLiteral("Set Wincmd.ini\\S\\main=1"),
                     QStringLiteral("End"), QStringLiteral("Script Ends"), QStringLiteral("Set Wincmd.ini\\S\\ends=1"),
                     QStringLiteral("End Script"), QStringLiteral("Set Wincmd.ini\\S\\after_end=1"),
                     QStringLiteral("Script Asks"), QStringLiteral("MsgBoxYesNo Go on?"),
                     QStringLiteral("Set Wincmd.ini\\S\\after_no=1")}));
    // after_end stands behind "End Script" but before the next header, so it belongs to no block
    // and must not run.
    EXPECT_EQ(wincmd(), wincmdBefore + "[S]\r\nends=1\r\nmain=1\r\n");
    EXPECT_EQ(script.messages().at(1).icon, MessageIcon::Information);
}

TEST_F(ScriptTest, ASelfCallRuns1024BlocksThenShowsTheLimitOnce)
{
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("Run-time error '28':\n\nOut of stack space"), Answer::OK);
    // The Sleep stands before the Call, so each block that starts leaves one entry in waits and
    // their number is the depth reached. The call that would start block 1025 is the one refused.
    // One message is queued for it, as the callers must not repeat the error while they return.
    EXPECT_TRUE(run({QStringLiteral("Script Again"), QStringLiteral("Sleep 250"), QStringLiteral("Call Again"),
                     QStringLiteral("Beep")}));
    EXPECT_EQ(waits.size(), 1024u);
    EXPECT_EQ(script.messages().back().icon, MessageIcon::Exclamation);
}

// Every error names its line from 0 and the trimmed text; the run goes on.
TEST_F(ScriptTest, ScriptErrorsNameTheirLine)
{
    struct Row {
        const char* what;
        QStringList script;
        QStringList messages; // "line|text", or a whole message
        QByteArray added;     // to wincmd.ini
    };
    const std::vector<Row> rows{
        {"no header: the block-not-found message with an empty name",
         {QStringLiteral("Dim Wincmd=C:\\TC\\wincmd.ini")},
         {QStringLiteral("Cannot find \"Script \"")},
         ""},
        {"a non-Dim preamble line, then the block runs",
         {QStringLiteral("\t Set Wincmd.ini\\S\\pre=1 \t"), QStringLiteral("// a comment"), QStringLiteral("Script A"),
          QStringLiteral("Set Wincmd.ini\\S\\a=1")},
         {QStringLiteral("0|Set Wincmd.ini\\S\\pre=1")},
         "[S]\r\na=1\r\n"},
        {"an unknown statement, a Set without \"=\", bad paths, an unknown Dim",
         {QStringLiteral("Script A"), QStringLiteral("Frobnicate"), QStringLiteral("Set Wincmd.ini\\S\\k"),
          QStringLiteral("Set Wincmd.ini\\S=1"), QStringLiteral("Delete Other.ini\\S"),
          QStringLiteral("Comment Wincmd.ini\\S\\k\\z"), QStringLiteral("Dim Nothing=1"), QStringLiteral("Sleep soon"),
          QStringLiteral("Set Wincmd.ini\\S\\a=1")},
         {QStringLiteral("1|Frobnicate"), QStringLiteral("2|Set Wincmd.ini\\S\\k"), QStringLiteral("3|Set Wincmd.ini\\S=1"),
          QStringLiteral("4|Delete Other.ini\\S"), QStringLiteral("5|Comment Wincmd.ini\\S\\k\\z"),
          QStringLiteral("6|Dim Nothing=1"), QStringLiteral("7|Sleep soon")},
         "[S]\r\na=1\r\n"},
        {"a bad block name: on the Call line; the caller goes on",
         {QStringLiteral("Script A"), QStringLiteral("Call 9lives"), QStringLiteral("Set Wincmd.ini\\S\\a=1"),
          QStringLiteral("Script 9lives"), QStringLiteral("Set Wincmd.ini\\S\\nine=1")},
         {QStringLiteral("1|Call 9lives"), QStringLiteral("3|Script 9lives")},
         "[S]\r\na=1\r\n"},
        {"a header inside a block ends it",
         {QStringLiteral("Script A"), QStringLiteral("Set Wincmd.ini\\S\\a=1"), QStringLiteral("Script B"),
          QStringLiteral("Set Wincmd.ini\\S\\b=1")},
         {QStringLiteral("2|Script B")},
         "[S]\r\na=1\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // As in the statements test, held changes go out before the files are replaced.
        ASSERT_TRUE(platform::profile::flushAll().has_value());
        orvane::test::copyExampleHost(sandbox, QStringLiteral("c/TC"));
        scriptPath = QStringLiteral("C:\\Scripts\\test.quib");
        ScriptedResponder script;
        for (const QString& message : row.messages) {
            const qsizetype bar = message.indexOf(QLatin1Char('|'));
            script.expectMessage(bar < 0 ? message : scriptError(message.left(bar).toInt(), message.mid(bar + 1)),
                                 Answer::OK);
        }
        // Script errors don't make the run count as not executed, not even when no block was
        // found.
        EXPECT_TRUE(run(row.script));
        EXPECT_EQ(wincmd(), wincmdBefore + row.added);
        for (const auto& message : script.messages())
            EXPECT_EQ(message.icon, MessageIcon::Critical);
    }
}

TEST_F(ScriptTest, SleepAsksDelayForItsTimeLessTheRestartWait)
{
    ScriptedResponder script;
    EXPECT_TRUE(run({QStringLiteral("Script A"), QStringLiteral("Sleep 100"), QStringLiteral("SLEEP 250"),
                     QStringLiteral("Sleep 1000")}));
    // 250 is taken off each time: 100 gives -150, 250 gives 0 and 1000 gives 750. A negative
    // result is passed on as it is, so whatever does the waiting has to cope with it.
    EXPECT_EQ(waits, (std::vector<double>{-150, 0, 750}));
}

TEST_F(ScriptTest, MissingScriptIsToldAndTheProgramStartsNormally)
{
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("Cannot find this file C:\\Scripts\\none.quib\n\nPlease verify"), Answer::OK);
    // The parser is used directly here, since there are no lines to run. ScriptExecuted must stay
    // false, because it tells the caller to go on with a normal start.
    tamrel::cScriptParser parser;
    parser.RunScript(QStringLiteral("C:\\Scripts\\none.quib"), {}, {});
    EXPECT_FALSE(parser.ScriptExecuted);
}

TEST_F(ScriptTest, RunTCPassesEachArgumentWhole)
{
    ScriptedResponder script;
    // Quotes hold "/L=C:\My Files" together as one argument and are then dropped, while \" stands
    // for a quote that belongs to the argument, giving "x with its quote. Emptying Wcxftp before
    // the second start drops its /f argument.
    EXPECT_TRUE(run({QStringLiteral("Script A"), QStringLiteral("CloseTC"),
                     QStringLiteral("RunTC /O /S \"/L=C:\\My Files\" \\\"x"), QStringLiteral("Dim Wcxftp="),
                     QStringLiteral("runtc")}));
    ASSERT_EQ(closes.size(), 1u);
    // The count must be fatal if wrong, as the lines below index into the list.
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_EQ(starts[0], (QStringList{QStringLiteral("/i=C:\\TC\\wincmd.ini"), QStringLiteral("/f=C:\\TC\\wcx_ftp.ini"),
                                      QStringLiteral("/O"), QStringLiteral("/S"), QStringLiteral("/L=C:\\My Files"),
                                      QStringLiteral("\"x")}));
    EXPECT_EQ(starts[1], QStringList{QStringLiteral("/i=C:\\TC\\wincmd.ini")});
}

TEST_F(ScriptTest, AScriptChosenHostFolderIsShownBeforeTheHostStarts)
{
    ScriptedResponder script;
    // The question shows the program and its arguments, one to a line. The Yes covers this start
    // alone: the second RunTC asks again and gets No.
    script.expectMessage(QStringLiteral("C:\\Elsewhere\\Totalcmd.exe\n/i=C:\\TC\\wincmd.ini\n/f=C:\\TC\\wcx_ftp.ini\n/O"),
                         Answer::Yes);
    script.expectMessage(QStringLiteral("C:\\Elsewhere\\Totalcmd.exe"), Answer::No);
    EXPECT_TRUE(run({QStringLiteral("Script A"), QStringLiteral("Dim CommanderPath=C:\\Elsewhere\\"),
                     QStringLiteral("RunTC /O"), QStringLiteral("RunTC")}));
    ASSERT_EQ(starts.size(), 1u);
    // The one start recorded is the one that was answered with Yes, known by its /O.
    EXPECT_EQ(starts[0].last(), QStringLiteral("/O"));
    EXPECT_EQ(CurrentCommanderPath, QStringLiteral("C:\\TC"));
}

TEST_F(ScriptTest, ACancelledCloseEndsTheRun)
{
    // A cancelled close ends more than the block it stands in. Besides b and RunTC in block B, the
    // caller's Set after the Call must not run either, unlike after a No to MsgBoxYesNo.
    closeResult = CloseCommanderResult::Cancelled;
    ScriptedResponder script;
    EXPECT_TRUE(run({QStringLiteral("Script A"), QStringLiteral("Call B"), QStringLiteral("Set Wincmd.ini\\S\\a=1"),
                     QStringLiteral("Script B"), QStringLiteral("CloseTC"), QStringLiteral("Set Wincmd.ini\\S\\b=1"),
                     QStringLiteral("RunTC")}));
    EXPECT_EQ(wincmd(), wincmdBefore);
    EXPECT_TRUE(starts.empty());
}

TEST_F(ScriptTest, ARefusedWriteIsReportedAndTheRunGoesOn)
{
    ASSERT_TRUE(QFile::setPermissions(sandbox.path(QStringLiteral("c/TC/wcx_ftp.ini")),
                                      QFileDevice::ReadOwner | QFileDevice::ReadUser));
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("Line: 1 --> Set Wcx_ftp.ini\\S\\k=1"), Answer::OK);
    EXPECT_TRUE(run({QStringLiteral("Script A"), QStringLiteral("Set Wcx_ftp.ini\\S\\k=1"),
                     QStringLiteral("Set Wincmd.ini\\S\\k=1")}));
    EXPECT_EQ(wincmd(), wincmdBefore + "[S]\r\nk=1\r\n");
    EXPECT_EQ(wcxftp(), wcxftpBefore);
    // The reason follows the line.
    ASSERT_EQ(script.messages().size(), 1u);
    // The queued text is just a part of the message, so the length shows that something follows
    // the line.
    EXPECT_GT(script.messages()[0].text.size(), scriptError(1, QStringLiteral("Set Wcx_ftp.ini\\S\\k=1")).size());
}

// The real close and start against the fake host: the host goes, and comes
// back with exactly the script's argument list.
TEST_F(ScriptTest, CloseTCAndRunTCRestartTheFakeHost)
{
    // Drops the recording actions of the fixture, so CloseTC and RunTC do their real work from
    // here on.
    tamrel::SetScriptHostActions({});
    put(QStringLiteral("TC\\Totalcmd.exe"), "MZ");
    putSettings("[Common]\r\nTCRestartDelay=100\r\n");
    orvane::test::FakeHost fakeHost{sandbox};
    // The host has to be running before the script starts, or CloseTC would have nothing to close.
    // The recording is asked for beforehand too, as the start happens inside run.
    ASSERT_TRUE(fakeHost.runAsUser());
    fakeHost.recordNextStart(QStringLiteral("run"));

    // An argument with a quote of its own is refused and told, never passed on.
    ScriptedResponder script;
    // The refusal belongs to the real start: the recording action accepted an argument with a
    // quote in it. The run goes on afterwards, so the second RunTC is the one that starts the
    // host.
    script.expectMessage(QStringLiteral("double quote"), Answer::OK);
    EXPECT_TRUE(run({QStringLiteral("Dim Wcxftp="), QStringLiteral("Script A"), QStringLiteral("CloseTC"),
                     QStringLiteral("Set Wincmd.ini\\S\\k=1"), QStringLiteral("RunTC a\\\"b"),
                     QStringLiteral("RunTC /O \"/L=C:\\My Files\" a\\b")}));

    ASSERT_EQ(fakeHost.control().starts.size(), 1u);
    EXPECT_EQ(fakeHost.control().starts[0].first, QStringLiteral("C:\\TC\\Totalcmd.exe"));
    const auto recorded = fakeHost.recorded(QStringLiteral("run"));
    ASSERT_TRUE(recorded.has_value());
    // The refused a"b is absent, the path with a blank arrives as one argument, and the backslash
    // in a\b stays because no quote follows it.
    EXPECT_EQ(*recorded, (QStringList{QStringLiteral("/i=C:\\TC\\wincmd.ini"), QStringLiteral("/O"),
                                      QStringLiteral("/L=C:\\My Files"), QStringLiteral("a\\b")}));
    // The write was on disk before the host started.
    EXPECT_TRUE(sandbox.readFile(QStringLiteral("c/TC/wincmd.ini")).endsWith("[S]\r\nk=1\r\n"));
}

} // namespace
