/*
 * Runs batch jobs on files in a sandbox and checks the traces they leave: the backup file, both
 * settings files, messages, standard error, the exit status and the starts of the host. BatchTest
 * fixes the clock and the locale, so that a backup can be compared byte for byte, and puts a fake
 * host in place. Jobs takes a table of cases through ProcessCommandLine; the other fixture tests
 * cover restarting, a file that cannot be written and saves that were cut off. The parser's tests
 * need no files and call ParseBatchCommandLine directly. The clock, the locale and an armed write
 * failure reach beyond one job, so they are put back after use.
 */
#include "wendry/mBatch.h"

#include "common/tests/printers.h"
#include "platform/core/fileio.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/cutoffsave.h"
#include "testsupport/editor/FakeHost.h"
#include "wendry/tests/WendryTest.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;
using wendry::ProcessCommandLine;

// [Configuration] is no history section, so it has to survive the jobs; the other three sections
// are what a job can clear here.
const QByteArray kWincmd = "[Configuration]\r\nfirstmnu=1\r\n[Command line history]\r\n0=dir\r\n1=ls\r\n"
                           "[SearchIn]\r\n0=C:\\\r\n[LeftTabs]\r\n0_path=C:\\a\\\r\nActiveTab=0\r\n";
const QByteArray kWcxftp = "[General]\r\nx=1\r\n[OldConnections]\r\n0=ftp://a\r\n";
// What each section of the sample files adds to a backup: its name, its lines and an empty line. A
// change to the sample files has to be made here too.
const QByteArray kCommandLines = "[Command line history]\r\n0=dir\r\n1=ls\r\n\r\n";
const QByteArray kSearchIn = "[SearchIn]\r\n0=C:\\\r\n\r\n";
const QByteArray kLeftTabs = "[LeftTabs]\r\n0_path=C:\\a\\\r\nActiveTab=0\r\n\r\n";
const QByteArray kOldConnections = "[OldConnections]\r\n0=ftp://a\r\n\r\n";

// One job's block with the fixed clock of the tests.
QByteArray block(const QByteArray& sections)
{
    // The date is the one the fixed clock of BatchTest::SetUp gives, in US English form; clock,
    // locale and this text must change together. The sections already end with an empty line, and
    // one more CR LF stands before the closing line.
    return "; ===\r\n; === Total Commander history [12/14/26 1:02:03 AM]\r\n; ===\r\n" + sections + "\r\n; " +
           QByteArray(90, '|') + "\r\n\r\n";
}

// What the call writes to standard error.
std::string standardError(const std::function<void()>& call)
{
    std::ostringstream captured;
    // Only text sent through this process's std::cerr is caught. The old buffer is put back before
    // captured goes out of scope, or std::cerr would be left writing to a destroyed buffer.
    std::streambuf* const old = std::cerr.rdbuf(captured.rdbuf());
    call();
    std::cerr.rdbuf(old);
    return captured.str();
}

// ASCII text as UTF-16 LE.
QByteArray utf16(const QByteArray& ascii)
{
    // Each byte is followed by a zero byte, which is right for ASCII only: "a" becomes 61 00. No
    // mark is added, so the caller puts FF FE before the start of a file and can append further
    // text without one.
    QByteArray out;
    for (const char c : ascii)
        out.append(c).append('\0');
    return out;
}

// Adds to WendryTest what a whole job needs: a backup folder, a host program to close and start,
// and a fixed time. Tests write the settings files themselves with putHost, since the jobs change
// them.
class BatchTest : public WendryTest {
protected:
    void SetUp() override
    {
        WendryTest::SetUp();
        // block() expects the date in US English form, so the locale is fixed and not taken from
        // the machine the test runs on.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        wendry::SetBatchClock([] { return QDateTime(QDate(2026, 12, 14), QTime(1, 2, 3)); });
        // WincmdIni is a global, so its value is kept here and TearDown puts it back whatever a
        // job did to it.
        m_savedWincmd = WincmdIni;
        // The empty file is there to make the folder C:\B exist; without the folder a job stops
        // before it writes a backup.
        put(QStringLiteral("B\\.keep"), {});
        // The program that the restart test expects to see started; its path must match the one
        // compared there.
        put(QStringLiteral("TC\\Totalcmd.exe"), "MZ");
        putSettings("[Common]\r\nTCRestartDelay=100\r\n");
        fakeHost = std::make_unique<FakeHost>(sandbox);
        host = &fakeHost->control();
    }
    void TearDown() override
    {
        // Undone in reverse: the fake host was built on the sandbox, so it goes before the base
        // class is torn down.
        fakeHost.reset();
        wendry::SetBatchClock({});
        QLocale::setDefault(QLocale::system());
        WincmdIni = m_savedWincmd;
        WendryTest::TearDown();
    }

    // The files come first, so a switch of the same name in more would override them.
    QStringList job(const QStringList& more) const
    {
        return QStringList{QStringLiteral("/i=") + wincmd, QStringLiteral("/f=") + wcxftp} + more;
    }
    // No value means that the file does not exist, which differs from an empty array for an empty
    // file. Tests need this to tell a backup that was never made from one that was made empty.
    std::optional<QByteArray> backupFile()
    {
        const QString path = sandbox.path(QStringLiteral("c/B/h.txt"));
        if (!QFile::exists(path))
            return std::nullopt;
        return sandbox.readFile(QStringLiteral("c/B/h.txt"));
    }
    // Starts the fake host as if the user had; as it closes it appends
    // textOnClose to the test's main settings file.
    void runHost(const char* mode, const QByteArray& textOnClose = {})
    {
        // A process gets its environment when it starts, so both variables must be set before
        // runAsUser.
        env.set("FAKE_HOST_CLOSE_FILE", sandbox.path(QStringLiteral("c/H/wincmd.ini")));
        env.set("FAKE_HOST_CLOSE_TEXT", QString::fromLatin1(textOnClose));
        ASSERT_TRUE(fakeHost->runAsUser(mode));
        // The running host keeps its own copy of the environment. Emptying the variable now keeps
        // the host that the job starts later from being told to append the text a second time.
        env.set("FAKE_HOST_CLOSE_FILE", QString());
        // The job's own start of the host leaves a record under this name, which sets it apart
        // from the start made above.
        fakeHost->recordNextStart(QStringLiteral("second run"));
    }

    const QString backup = QStringLiteral("/b=C:\\B\\h.txt");
    std::unique_ptr<FakeHost> fakeHost;
    // Points into the object fakeHost owns, so it must not be used after TearDown has reset that.
    FakeHostControl* host = nullptr;
    ScopedEnv env;

private:
    QString m_savedWincmd;
};

// One case of the Jobs table, filled by position, so a new field belongs at the end with a
// default. The FTP settings file has no field for its content before the job: it starts as kWcxftp
// in each case.
struct Row {
    const char* name;
    QStringList arguments;                 // after /i= and /f= of the test's files, unless noFiles
    std::optional<QByteArray> before;      // the backup file before the job; none: absent
    std::optional<QByteArray> after;       // and after it
    QByteArray wincmdAfter, wcxftpAfter;
    // Also decides the expected outcome: with no messages the exit status must be 0 and standard
    // error empty, with at least one the status must be 1.
    QStringList messages = {};             // parts of the messages shown, in order
    QByteArray wincmdBefore = kWincmd;
    // Set when the case brings its own /i= and /f=, or leaves one out; arguments is then the whole
    // command line.
    bool noFiles = false;
    bool failBackupWrite = false;
};

TEST_F(BatchTest, Jobs)
{
    // The main file once its three history sections are gone.
    const QByteArray cleared = "[Configuration]\r\nfirstmnu=1\r\n";
    const QByteArray allSections = kCommandLines + kSearchIn + kLeftTabs + kOldConnections;
    // Cyrillic letters in UTF-8 after the UTF-8 mark, for the cases where an ANSI code page cannot
    // hold the text. The block has no mark, because a mark belongs at the start of a file: a new
    // backup needs it added, an appended block must not have it. When the only section is cleared,
    // the mark alone stays in the settings file.
    const QByteArray russian = "\xEF\xBB\xBF[Command line history]\r\n0=\xD0\x96\xD1\x83\xD0\xBA\r\n";
    const QByteArray russianBlock = block("[Command line history]\r\n0=\xD0\x96\xD1\x83\xD0\xBA\r\n\r\n");
    // The limit cases ask for 1000, which is raised to 65536: 70000 bytes have reached it, so the
    // file is replaced, while 60000 have not, so it grows to 60000 bytes plus the block. In
    // "/s=2;1;1" section 2 has no lines and section 1 counts once, which leaves one section in the
    // block. In "/s=1;20;x" the first wrong number, 20, is the one named, and section 1 is kept
    // although its number is good.
    const std::vector<Row> rows = {
        {"/s=all /b= creates the backup", {QStringLiteral("/s=all"), backup}, {}, block(allSections), cleared,
         "[General]\r\nx=1\r\n"},
        {"/s=all/b= joined in one argument", {QStringLiteral("/s=all") + backup}, {}, block(allSections), cleared,
         "[General]\r\nx=1\r\n"},
        {"every switch joined in one argument",
         {QStringLiteral("/i=C:\\H\\wincmd.ini/f=C:\\H\\wcx_ftp.ini/s=1;19") + backup}, {},
         block(kCommandLines + kOldConnections),
         "[Configuration]\r\nfirstmnu=1\r\n[SearchIn]\r\n0=C:\\\r\n[LeftTabs]\r\n0_path=C:\\a\\\r\nActiveTab=0\r\n",
         "[General]\r\nx=1\r\n", {}, kWincmd, true},
        {"/s=all /b= appends to it", {QStringLiteral("/S=ALL"), backup}, "earlier\r\n",
         "earlier\r\n" + block(allSections), cleared, "[General]\r\nx=1\r\n"},
        {"/s=1;19 on two files, in that order", {QStringLiteral("/s=1;19"), backup}, {},
         block(kCommandLines + kOldConnections),
         "[Configuration]\r\nfirstmnu=1\r\n[SearchIn]\r\n0=C:\\\r\n[LeftTabs]\r\n0_path=C:\\a\\\r\nActiveTab=0\r\n",
         "[General]\r\nx=1\r\n"},
        {"a section named twice is backed up once", {QStringLiteral("/s=2;1;1"), backup}, {}, block(kCommandLines),
         "[Configuration]\r\nfirstmnu=1\r\n[SearchIn]\r\n0=C:\\\r\n[LeftTabs]\r\n0_path=C:\\a\\\r\nActiveTab=0\r\n",
         kWcxftp},
        // A mistyped section number is told and clears nothing, not even the good ones.
        {"/s=99", {QStringLiteral("/s=99"), backup}, {}, {}, kWincmd, kWcxftp,
         {QStringLiteral("/s=99: \"99\" is not a section number from 1 to 19 nor \"all\". Nothing was changed.")}},
        {"/s=0", {QStringLiteral("/s=0"), backup}, {}, {}, kWincmd, kWcxftp, {QStringLiteral("/s=0: \"0\" is not")}},
        {"/s=-1", {QStringLiteral("/s=-1"), backup}, {}, {}, kWincmd, kWcxftp, {QStringLiteral("/s=-1: \"-1\" is not")}},
        {"/s=abc", {QStringLiteral("/s=abc"), backup}, {}, {}, kWincmd, kWcxftp,
         {QStringLiteral("/s=abc: \"abc\" is not")}},
        {"/s=1;20;x", {QStringLiteral("/s=1;20;x"), backup}, {}, {}, kWincmd, kWcxftp,
         {QStringLiteral("/s=1;20;x: \"20\" is not")}},
        {"no known switch changes nothing",
         {QStringLiteral("/restart"), QStringLiteral("/overwrite"), QStringLiteral("/x=1"), QStringLiteral("s=all"),
          backup},
         "earlier\r\n", "earlier\r\n", kWincmd, kWcxftp},
        {"/m=1000 is 65536: a file of 70000 bytes is replaced",
         {QStringLiteral("/s=4"), backup, QStringLiteral("/m=1000")}, QByteArray(70000, 'x'), block(kSearchIn),
         "[Configuration]\r\nfirstmnu=1\r\n[Command line history]\r\n0=dir\r\n1=ls\r\n"
         "[LeftTabs]\r\n0_path=C:\\a\\\r\nActiveTab=0\r\n",
         kWcxftp},
        {"/m=1000 is 65536: a file of 60000 bytes grows",
         {QStringLiteral("/s=4"), backup, QStringLiteral("/m=1000")}, QByteArray(60000, 'x'),
         QByteArray(60000, 'x') + block(kSearchIn),
         "[Configuration]\r\nfirstmnu=1\r\n[Command line history]\r\n0=dir\r\n1=ls\r\n"
         "[LeftTabs]\r\n0_path=C:\\a\\\r\nActiveTab=0\r\n",
         kWcxftp},
        {"/o starts a new file", {QStringLiteral("/s=19"), backup, QStringLiteral("/O")}, "earlier\r\n",
         block(kOldConnections), kWincmd, "[General]\r\nx=1\r\n"},
        {"nothing to back up: the backup file is not touched", {QStringLiteral("/s=2;3"), backup}, {}, {},
         "[Configuration]\r\nfirstmnu=1\r\n[Command line history]\r\n0=dir\r\n1=ls\r\n"
         "[LeftTabs]\r\n0_path=C:\\a\\\r\nActiveTab=0\r\n",
         kWcxftp, {}, "[Configuration]\r\nfirstmnu=1\r\n[Command line history]\r\n0=dir\r\n1=ls\r\n"
                      "[LeftTabs]\r\n0_path=C:\\a\\\r\nActiveTab=0\r\n"},
        {"a missing backup folder stops the job and is named", {QStringLiteral("/s=all"), QStringLiteral("/b=C:\\Nope\\h.txt")},
         {}, {}, kWincmd, kWcxftp, {QStringLiteral("C:\\Nope\\h.txt: Cannot find the folder C:\\Nope")}},
        {"a missing i= file stops the job",
         {QStringLiteral("/i=C:\\H\\gone.ini"), QStringLiteral("/f=") + QStringLiteral("C:\\H\\wcx_ftp.ini"),
          QStringLiteral("/s=all"), backup},
         {}, {}, kWincmd, kWcxftp, {QStringLiteral("C:\\H\\gone.ini: Cannot find this file")}, kWincmd, true},
        {"an i= value in quotes is not found",
         {QStringLiteral("/i=\"C:\\H\\wincmd.ini\""), QStringLiteral("/s=all"), backup}, {}, {}, kWincmd, kWcxftp,
         {QStringLiteral("\"C:\\H\\wincmd.ini\": Cannot find this file")}, kWincmd, true},
        {"a backup that cannot be written clears nothing", {QStringLiteral("/s=all"), backup}, "earlier\r\n",
         "earlier\r\n", kWincmd, kWcxftp, {QStringLiteral("h.txt")}, kWincmd, false, true},
        {"an ANSI backup that cannot hold the block clears nothing", {QStringLiteral("/s=1"), backup}, "earlier\r\n",
         "earlier\r\n", russian, kWcxftp, {QStringLiteral("cannot hold")}, russian},
        {"a new backup that the code page cannot hold is UTF-8", {QStringLiteral("/s=1"), backup}, {},
         "\xEF\xBB\xBF" + russianBlock, "\xEF\xBB\xBF", kWcxftp, {}, russian},
        {"an empty backup file is as good as new", {QStringLiteral("/s=1"), backup}, QByteArray(),
         "\xEF\xBB\xBF" + russianBlock, "\xEF\xBB\xBF", kWcxftp, {}, russian},
        {"a UTF-8 backup goes on in UTF-8", {QStringLiteral("/s=1"), backup}, "\xEF\xBB\xBF" "earlier\r\n",
         "\xEF\xBB\xBF" "earlier\r\n" + russianBlock, "\xEF\xBB\xBF", kWcxftp, {}, russian},
        {"a UTF-16 backup goes on in UTF-16", {QStringLiteral("/s=4"), backup}, "\xFF\xFE" + utf16("earlier\r\n"),
         "\xFF\xFE" + utf16("earlier\r\n") + utf16(block(kSearchIn)),
         "[Configuration]\r\nfirstmnu=1\r\n[Command line history]\r\n0=dir\r\n1=ls\r\n"
         "[LeftTabs]\r\n0_path=C:\\a\\\r\nActiveTab=0\r\n",
         kWcxftp},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The case before has changed the files, so both settings files are written anew and its
        // backup is removed; otherwise a case that expects no backup would find the old one.
        putHost(row.wincmdBefore, kWcxftp);
        QFile::remove(sandbox.path(QStringLiteral("c/B/h.txt")));
        if (row.before)
            put(QStringLiteral("B\\h.txt"), *row.before);
        // Armed after the files are in place, so that the failure meets the job's first atomic
        // write. That is the backup, which is written before any section is cleared.
        if (row.failBackupWrite)
            platform::failNextAtomicWriteAt(platform::WriteStep::Rename);

        ScriptedResponder script;
        for (const QString& message : row.messages)
            script.expectMessage(message, Answer::OK);
        const std::string errors = standardError([&] {
            // True only says that there was a command line; a job that stopped returns it too.
            // Success and failure are told apart by the exit status below.
            EXPECT_TRUE(ProcessCommandLine(row.noFiles ? row.arguments : job(row.arguments), sections));
        });
        EXPECT_EQ(script.pending(), 0);
        // What a script sees: the messages on standard error, a failure in the exit status.
        EXPECT_EQ(wendry::BatchExitStatus(), row.messages.isEmpty() ? 0 : 1);
        for (const QString& message : row.messages)
            EXPECT_NE(errors.find(message.toStdString()), std::string::npos) << errors;
        if (row.messages.isEmpty()) {
            EXPECT_EQ(errors, std::string());
        }
        // pending() shows that no expected message is left over; the equal counts show that no
        // other message came.
        EXPECT_EQ(int(script.messages().size()), int(row.messages.size()));
        for (const auto& m : script.messages()) {
            EXPECT_EQ(m.icon, platform::ui::MessageIcon::Critical);
            EXPECT_EQ(m.title, program.title);
        }
        EXPECT_EQ(backupFile(), row.after);
        EXPECT_EQ(hostFile("wincmd.ini"), row.wincmdAfter);
        EXPECT_EQ(hostFile("wcx_ftp.ini"), row.wcxftpAfter);
        // No case has the switch r ("/restart" is not one), so a start of the host would be wrong
        // in each of them.
        EXPECT_TRUE(host->starts.empty());
        // A job that stopped before its write would leave the failure armed for the next case.
        platform::failNextAtomicWriteAt(platform::WriteStep::None);
    }
}

// A list with one empty argument counts as no command line too: the result is false, the editor
// opens as usual and the files stay as they are.
TEST_F(BatchTest, AnEmptyCommandLineRunsNoJob)
{
    putHost(kWincmd, kWcxftp);
    ScriptedResponder silent;
    EXPECT_FALSE(ProcessCommandLine({}, sections));
    EXPECT_FALSE(ProcessCommandLine({QString()}, sections));
    EXPECT_EQ(hostFile("wincmd.ini"), kWincmd);
}

// With r the host closes before the sections are read, so what it writes as
// it closes is backed up and cleared too; it is started again with the two
// files, also after a failed backup.
TEST_F(BatchTest, RestartClosesTheHostFirstAndStartsItAfterSuccessAndFailure)
{
    for (const bool fail : {false, true}) {
        SCOPED_TRACE(fail ? "after a failure" : "after success");
        putHost(kWincmd, kWcxftp);
        // The first round leaves a backup, a record and a list of starts, and each of them would
        // make the second round's checks pass or fail for the wrong reason.
        QFile::remove(sandbox.path(QStringLiteral("c/B/h.txt")));
        QFile::remove(sandbox.path(QStringLiteral("second run")));
        host->starts.clear();
        // Section 15 is not in kWincmd; the host adds it only as it closes. Finding it in the
        // backup therefore proves that the host was closed before the sections were read.
        runHost("", "[MkDirHistory]\r\n0=C:\\last\\\r\n");
        if (fail)
            platform::failNextAtomicWriteAt(platform::WriteStep::Rename);

        ScriptedResponder script;
        if (fail)
            script.expectMessage(QStringLiteral("h.txt"), Answer::OK);
        EXPECT_TRUE(ProcessCommandLine(job({QStringLiteral("/s=1;15"), backup, QStringLiteral("/r")}), sections));
        EXPECT_EQ(script.pending(), 0);
        platform::failNextAtomicWriteAt(platform::WriteStep::None);

        if (fail) {
            EXPECT_EQ(backupFile(), std::nullopt);
            // The host's last write is in the file even after the failure, and neither section was
            // cleared.
            EXPECT_EQ(hostFile("wincmd.ini"), kWincmd + "[MkDirHistory]\r\n0=C:\\last\\\r\n");
        } else {
            EXPECT_EQ(backupFile(), block(kCommandLines + "[MkDirHistory]\r\n0=C:\\last\\\r\n\r\n"));
            EXPECT_EQ(hostFile("wincmd.ini"),
                      "[Configuration]\r\nfirstmnu=1\r\n[SearchIn]\r\n0=C:\\\r\n[LeftTabs]\r\n0_path=C:\\a\\\r\n"
                      "ActiveTab=0\r\n");
        }
        // Must hold before starts[0] is read. The start made by runAsUser is not in this list, so
        // the single entry is the job's restart.
        ASSERT_EQ(host->starts.size(), 1u);
        EXPECT_EQ(host->starts[0].first, QStringLiteral("C:\\TC\\Totalcmd.exe"));
        EXPECT_EQ(host->starts[0].second,
                  (QStringList{QStringLiteral("/i=") + wincmd, QStringLiteral("/f=") + wcxftp}));
        // The list shows what was asked for; the record shows that the started program really ran.
        EXPECT_TRUE(fakeHost->recorded(QStringLiteral("second run")).has_value());
        // The host that the job started would otherwise still be running when the next round
        // begins.
        fakeHost->killAll();
    }
}

// A host that will not close, and a user who will not go on: nothing is
// cleared and no second host is started.
TEST_F(BatchTest, AHostThatWillNotCloseKeepsEverything)
{
    putHost(kWincmd, kWcxftp);
    // In this mode the fake host stays open when it is asked to close, which leads to the question
    // answered with No below.
    runHost("stubborn");
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("still running"), Answer::No);
    EXPECT_TRUE(ProcessCommandLine(job({QStringLiteral("/s=all"), backup, QStringLiteral("/r")}), sections));
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(backupFile(), std::nullopt);
    EXPECT_EQ(hostFile("wincmd.ini"), kWincmd);
    EXPECT_EQ(hostFile("wcx_ftp.ini"), kWcxftp);
    EXPECT_TRUE(host->starts.empty());
    // The one process left is the stubborn host itself.
    EXPECT_EQ(host->hostProcesses().size(), 1);
}

// A settings file that cannot be written: the backup holds the sections,
// the file keeps them, and the user is told.
TEST_F(BatchTest, ASectionThatCannotBeClearedIsTold)
{
    putHost(kWincmd, kWcxftp);
    // Section 1 is in this file and section 19 in the other, which stays writable. One job thus
    // meets both outcomes.
    QFile::setPermissions(sandbox.path(QStringLiteral("c/H/wincmd.ini")), QFileDevice::ReadOwner);
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("wincmd.ini"), Answer::OK);
    EXPECT_TRUE(ProcessCommandLine(job({QStringLiteral("/s=1;19"), backup}), sections));
    EXPECT_EQ(script.pending(), 0);
    // Both sections are in the backup, as it was complete before the first clearing was tried. The
    // failure in one file does not keep the other from being cleared.
    EXPECT_EQ(backupFile(), block(kCommandLines + kOldConnections));
    EXPECT_EQ(hostFile("wincmd.ini"), kWincmd);
    EXPECT_EQ(hostFile("wcx_ftp.ini"), "[General]\r\nx=1\r\n");
    QFile::setPermissions(sandbox.path(QStringLiteral("c/H/wincmd.ini")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// A settings file whose last save was cut off: the job says so on its
// error output and in its exit status, names the backup and runs no further;
// the file, its backup and the history backup file stay as they are.
TEST_F(BatchTest, AFileWhoseLastSaveWasCutOffStopsTheJob)
{
    // Each file is torn in turn while the other is whole, so the job has to check both before it
    // goes on.
    for (const char* name : {"wincmd.ini", "wcx_ftp.ini"}) {
        SCOPED_TRACE(name);
        putHost(kWincmd, kWcxftp);
        const QString file = sandbox.path(QStringLiteral("c/H/") + QLatin1String(name));
        // A second name makes the save write the file in place.
        QFile::remove(file + QStringLiteral("-link"));
        ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(file + QStringLiteral("-link")).constData()), 0);
        // Content that differs from the file's first bytes: the cut leaves it torn.
        ASSERT_TRUE(saveCutOffAt(platform::WriteStep::Rename, file, "[Layout]\r\n"));
        // What the cut leaves is read back and not written out here, so the test needs to know
        // only that the job does not change it.
        const QByteArray torn = hostFile(name);
        const QStringList left = platform::leftOverBackupsHost(file);
        // Must hold before left.front() is used below.
        ASSERT_EQ(left.size(), 1);

        ScriptedResponder script;
        script.expectMessage(QStringLiteral("was cut off"), Answer::OK);
        const std::string error = standardError(
            [&] { EXPECT_TRUE(ProcessCommandLine(job({QStringLiteral("/s=all"), backup}), sections)); });
        EXPECT_EQ(script.pending(), 0);
        EXPECT_NE(error.find("was cut off"), std::string::npos) << error;
        // The message has to name the backup, so that the user can find the old content; only the
        // file name is compared, not the folder.
        EXPECT_NE(error.find(QFileInfo(left.front()).fileName().toStdString()), std::string::npos) << error;
        EXPECT_EQ(wendry::BatchExitStatus(), 1);
        EXPECT_EQ(hostFile(name), torn);
        EXPECT_EQ(hostFile("wincmd.ini"), std::string(name) == "wincmd.ini" ? torn : kWincmd);
        EXPECT_EQ(hostFile("wcx_ftp.ini"), std::string(name) == "wcx_ftp.ini" ? torn : kWcxftp);
        EXPECT_EQ(platform::leftOverBackupsHost(file), left);
        EXPECT_EQ(backupFile(), std::nullopt);
        // Left in place, the backup of wincmd.ini would still lie beside it in the second round,
        // where only wcx_ftp.ini is meant to be torn.
        ASSERT_TRUE(QFile::remove(left.front()));
    }
}

// A save of either file killed while it copied the file's old content
// (before a byte of it, midway, or whole but not yet a backup) never touched
// the file: the job runs on it as on any whole file, without a word, and the
// copy goes. The job's own saves then write both files in place.
TEST_F(BatchTest, ASaveKilledWhileCopyingTheOldContentDoesNotStopTheJob)
{
    const QByteArray allSections = kCommandLines + kSearchIn + kLeftTabs + kOldConnections;
    for (const char* name : {"wincmd.ini", "wcx_ftp.ini"}) {
        // Two files at three steps make six runs, each from fresh files and with no history
        // backup.
        for (const platform::WriteStep step : {platform::WriteStep::BackupCreated, platform::WriteStep::BackupHalf,
                                               platform::WriteStep::BackupCopied}) {
            SCOPED_TRACE(std::string(name) + " at step " + std::to_string(int(step)));
            putHost(kWincmd, kWcxftp);
            QFile::remove(sandbox.path(QStringLiteral("c/B/h.txt")));
            const QString file = sandbox.path(QStringLiteral("c/H/") + QLatin1String(name));
            // link() fails when the new name exists, so the link of the run before is removed
            // first. As above, the second name makes the save write in place, and such a save
            // copies the old content first.
            QFile::remove(file + QStringLiteral("-link"));
            ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(file + QStringLiteral("-link")).constData()), 0);
            ASSERT_TRUE(saveCutOffAt(step, file, "[Layout]\r\n"));
            // A function, because the folder is read once before the job and once after it. It
            // searches by name and includes hidden files, so it also sees copies that do not count
            // as backups yet.
            const auto copies = [&] {
                return QDir(sandbox.path(QStringLiteral("c/H"))).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".bak-"));
            };
            ASSERT_EQ(copies().size(), 1);
            // Shows that the cut came before the file itself was touched, which is why the job may
            // go on.
            ASSERT_EQ(hostFile(name), std::string(name) == "wincmd.ini" ? kWincmd : kWcxftp);

            ScriptedResponder script; // any message fails the test
            const std::string error = standardError(
                [&] { EXPECT_TRUE(ProcessCommandLine(job({QStringLiteral("/s=all"), backup}), sections)); });
            EXPECT_EQ(error, std::string());
            EXPECT_EQ(wendry::BatchExitStatus(), 0);
            EXPECT_EQ(backupFile(), block(allSections));
            EXPECT_EQ(hostFile("wincmd.ini"), "[Configuration]\r\nfirstmnu=1\r\n");
            EXPECT_EQ(hostFile("wcx_ftp.ini"), "[General]\r\nx=1\r\n");
            // The unfinished copy must be gone, and the job's own saves in place must not have
            // left one either.
            EXPECT_EQ(copies(), QStringList());
            EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList());
        }
    }
}

TEST(BatchCommandLine, Switches)
{
    // The second "/I=" wins over the first "/i=", as case does not matter and the later one
    // counts. "/ r " is the switch r once its blanks are removed, while "/restart" and "plain" are
    // ignored.
    const wendry::BatchCommandLine line = wendry::ParseBatchCommandLine(
        {QStringLiteral("/i= C:\\a b\\wincmd.ini "), QStringLiteral("/I=C:\\later.ini"), QStringLiteral("/F=x"),
         QStringLiteral("/ r "), QStringLiteral("/restart"), QStringLiteral("/m=70000.6"), QStringLiteral("plain")});
    EXPECT_EQ(line.wincmd, QStringLiteral("C:\\later.ini"));
    EXPECT_EQ(line.wcxftp, QStringLiteral("x"));
    EXPECT_TRUE(line.restart);
    EXPECT_FALSE(line.overwrite);
    EXPECT_FALSE(line.sections.has_value());
    // 70000.6 is rounded to the nearest whole number, 70001, and is above the least limit; -5
    // below is raised to 65536.
    EXPECT_EQ(line.sizeLimit, 70001);
    EXPECT_EQ(wendry::ParseBatchCommandLine({QStringLiteral("/o")}).sizeLimit, 67108864);
    EXPECT_EQ(wendry::ParseBatchCommandLine({QStringLiteral("/m=-5")}).sizeLimit, 65536);
    EXPECT_FALSE(wendry::ParseBatchCommandLine({QStringLiteral("/overwrite")}).overwrite);
}

// Joined switches choose what the same switches apart choose; a value in
// host form runs to the end of its argument.
TEST(BatchCommandLine, JoinedSwitchesChooseAsSeparateOnes)
{
    // Compares field by field, so a new field of BatchCommandLine has to be added here or a
    // difference in it goes unnoticed.
    const auto same = [](const wendry::BatchCommandLine& a, const wendry::BatchCommandLine& b) {
        return a.wincmd == b.wincmd && a.wcxftp == b.wcxftp && a.sections == b.sections && a.backup == b.backup &&
               a.sizeLimit == b.sizeLimit && a.restart == b.restart && a.overwrite == b.overwrite;
    };
    // A value that begins with "/" is a path in host form and is not taken apart: in
    // "/b=/home/u/s=1/r" the ends "/s=1" and "/r" belong to the path. A value such as "C:\a.ini"
    // ends where the next switch begins, so "/F=" after it is read as a switch.
    const std::pair<QStringList, QStringList> cases[] = {
        {{"/s=all/b=C:\\h.txt"}, {"/s=all", "/b=C:\\h.txt"}},
        {{"/r/o/m=70000", "/I=C:\\a.ini/F=C:\\b.ini"}, {"/r", "/o", "/m=70000", "/I=C:\\a.ini", "/F=C:\\b.ini"}},
        {{"/s=1;2/b=/home/u/s=1/r"}, {"/s=1;2", "/b=/home/u/s=1/r"}},
        {{"/b=/srv/d/o"}, {"/b=/srv/d/o"}},
    };
    for (const auto& [joined, apart] : cases) {
        SCOPED_TRACE(joined.join(QLatin1Char(' ')).toStdString());
        const wendry::BatchCommandLine line = wendry::ParseBatchCommandLine(joined);
        EXPECT_TRUE(same(line, wendry::ParseBatchCommandLine(apart)));
        // Comparing two parses would not show a mistake made in both. This checks the switch r on
        // its own: true for the second case, false for the path that merely ends in "/r".
        EXPECT_TRUE(line.restart == apart.contains(QStringLiteral("/r")));
    }
    EXPECT_EQ(wendry::ParseBatchCommandLine({QStringLiteral("/s=1;2/b=/home/u/s=1/r")}).backup,
              QStringLiteral("/home/u/s=1/r"));
}

} // namespace
