/*
 * Exercises the closing of the host program, the change to its ini file and the new start, against
 * a fake host whose processes run for a sandboxed C: drive. The fixture points the global paths at
 * that drive, and the tests then call CloseCommander, StartCommander, Delay or
 * UpdateRestartCommandState. What was started is read back from the starts list of the fake's
 * control, or from the arguments a started process recorded under a label. The order in the full
 * cycle matters: close, write, start, because a start is turned down while a host still runs.
 */
#include "common/mHostRestart.h"

#include "testsupport/editor/FakeHost.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "platform/host/hostcontrol.h"
#include "platform/ui/menus.h"
#include "platform/ui/testing/scripted_responder.h"
#include "platform/ui/toolbar.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

#include <csignal>
#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using namespace orvane::test;
using platform::Result;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;

// Drusk with its host in C:\Host Folder (holding Totalcmd.exe and
// wincmd.ini) and a restart delay of 100 ms.
class HostRestartTest : public SuiteSettingsTest {
protected:
    // The base fixture has to be set up first, since the fake host is built on its sandbox. The
    // paths come before any test body, so each test starts with one 32-bit program in the host
    // folder and no running host.
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        // WincmdIni is a global that outlives the test, so its old value is kept for TearDown.
        m_savedWincmd = WincmdIni;
        // These two texts make up the message about a missing program: the first, then the path,
        // an empty line, and the second. The expected text in the missing program test depends on
        // them.
        program.defaultStrings = {
            {3021, QStringLiteral("Cannot find this file")},
            {3022, QStringLiteral("Please verify that the correct path and file name are given.")}};
        // The current folder is kept without a trailing backslash and CommanderPath with one. Both
        // name the same folder here; the missing program test pulls them apart.
        CurrentCommanderPath = QStringLiteral("C:\\Host Folder");
        CommanderPath = QStringLiteral("C:\\Host Folder\\");
        WincmdIni = QStringLiteral("C:\\Host Folder\\wincmd.ini");
        // Two bytes are enough for the program to be found on disk. They cannot run, so a real
        // start has to go through the fake host.
        put(QStringLiteral("Host Folder\\Totalcmd.exe"), "MZ");
        putSettings("[Common]\r\nTCRestartDelay=100\r\n");
        fakeHost = std::make_unique<FakeHost>(sandbox);
        host = &fakeHost->control();
    }

    // Undoes SetUp in reverse: the fake host was given the sandbox and must go before the base
    // class tears down. After the reset the host pointer is no longer valid.
    void TearDown() override
    {
        fakeHost.reset();
        WincmdIni = m_savedWincmd;
        SuiteSettingsTest::TearDown();
    }

    // Replaces the whole ini file from outside the profile code. The flush comes first so that a
    // write still pending from an earlier step cannot land on top of the new text.
    void putWincmd(const QByteArray& text)
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        put(QStringLiteral("Host Folder\\wincmd.ini"), text);
    }

    // Starts the fake host as if the user had, and waits until it runs.
    void runHost(const char* mode) { ASSERT_TRUE(fakeHost->runAsUser(mode)); }

    // Owns the fake; host below is a borrowed pointer into it.
    std::unique_ptr<FakeHost> fakeHost;
    FakeHostControl* host = nullptr;

private:
    QString m_savedWincmd;
};

// Runs the full cycle with real fake processes. The right panel is locked with the value 2 and its
// history entry 0 is C:\Down loads\, so one /R= switch is expected after the /i= the caller
// passes.
TEST_F(HostRestartTest, RestartClosesTheHostBeforeTheWriteAndStartsItWithExactlyItsSwitches)
{
    putWincmd("[RightTabs]\r\nActiveLocked=2\r\n[RightHistory]\r\n0=C:\\Down loads\\\r\n");
    runHost("");

    EXPECT_EQ(CloseCommander(-1), CloseCommanderResult::Closed);
    EXPECT_FALSE(host->isRunning()); // gone before anything is written

    // Written through the profile code, as a caller would between close and start. The test later
    // reads the file itself to see that this value reached the disk by then.
    ASSERT_TRUE(Profile->WriteValue(QStringLiteral("Shortcuts"), QStringLiteral("F2"), QStringLiteral("cm_RenameOnly"),
                                    WincmdIni).has_value());
    // Has to be set before the start; the same label is used below to fetch the arguments.
    fakeHost->recordNextStart(QStringLiteral("second run"));
    EXPECT_EQ(StartCommander({QStringLiteral("/i=") + WincmdIni}, -1), StartCommanderResult::Started);

    ASSERT_EQ(host->starts.size(), 1u);
    EXPECT_EQ(host->starts[0].first, QStringLiteral("C:\\Host Folder\\Totalcmd.exe"));
    // These are the arguments as the new process received them, so a path split at its blank or a
    // stray quote would show up here.
    const auto recorded = fakeHost->recorded(QStringLiteral("second run"));
    ASSERT_TRUE(recorded.has_value());
    // Each switch one argument, paths with blanks and a trailing backslash whole, no quotes.
    EXPECT_EQ(*recorded, (QStringList{QStringLiteral("/i=C:\\Host Folder\\wincmd.ini"),
                                      QStringLiteral("/R=C:\\Down loads\\")}));
    // The write was on disk when the host started.
    EXPECT_TRUE(sandbox.readFile(QStringLiteral("c/Host Folder/wincmd.ini")).contains("F2=cm_RenameOnly"));
    EXPECT_TRUE(host->isRunning());
}

TEST_F(HostRestartTest, A64BitInstallationWithOnlyItsOwnProgramIsStarted)
{
    // Drive C: of the test paths is the folder c of the sandbox. Removing the program from SetUp
    // leaves the 64-bit one as the sole candidate.
    ASSERT_TRUE(QFile::remove(sandbox.path(QStringLiteral("c/Host Folder/Totalcmd.exe"))));
    put(QStringLiteral("Host Folder\\totalcmd64.exe"), "MZ");
    fakeHost->recordNextStart(QStringLiteral("64-bit run"));
    EXPECT_EQ(StartCommander({QStringLiteral("/i=") + WincmdIni}, 0), StartCommanderResult::Started);
    ASSERT_EQ(host->starts.size(), 1u);
    // Compared in upper case, so the test does not depend on how the 64-bit name is spelled in the
    // started path.
    EXPECT_EQ(host->starts[0].first.toUpper(), QStringLiteral("C:\\HOST FOLDER\\TOTALCMD64.EXE"));
    const auto recorded = fakeHost->recorded(QStringLiteral("64-bit run"));
    ASSERT_TRUE(recorded.has_value());
    // This test puts no locked panels into wincmd.ini, so nothing is added to the one switch
    // given.
    EXPECT_EQ(*recorded, QStringList{QStringLiteral("/i=C:\\Host Folder\\wincmd.ini")});
    EXPECT_TRUE(host->isRunning());

    // Both present: the 32-bit name is the one the restart has always used.
    for (const qint64 pid : host->hostProcesses())
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    // The killed process must be gone before the next call, which would otherwise return
    // AlreadyRunning instead of choosing a program.
    ASSERT_TRUE(host->waitForExit(5000));
    put(QStringLiteral("Host Folder\\Totalcmd.exe"), "MZ");
    // From here on just the choice of the program counts, so no process is needed. The list of
    // starts is not cleared, which is why the second start is at index 1.
    host->launch = false;
    EXPECT_EQ(StartCommander({}, 0), StartCommanderResult::Started);
    ASSERT_EQ(host->starts.size(), 2u);
    EXPECT_EQ(host->starts[1].first, QStringLiteral("C:\\Host Folder\\Totalcmd.exe"));
}

// The stubborn mode keeps the fake alive when it is asked to close. Answering No gives Cancelled,
// answering Yes gives StillRunning, and in both cases the one process stays.
TEST_F(HostRestartTest, HostThatWillNotCloseIsWrittenUnderOnlyWithTheUsersWordAndNeverStartedTwice)
{
    runHost("stubborn");

    ScriptedResponder script;
    script.expectMessage(QStringLiteral("still running"), Answer::No);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(CloseCommander(-1), CloseCommanderResult::Cancelled);
    // The wait has its floor although TCRestartDelay is 100.
    EXPECT_GE(clock.elapsed(), MinimumHostCloseWait);
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_EQ(script.messages()[0].defaultButton, 2); // No is the default
    EXPECT_TRUE(host->isRunning());

    script.expectMessage(QStringLiteral("still running"), Answer::Yes);
    EXPECT_EQ(CloseCommander(0), CloseCommanderResult::StillRunning);
    // A Yes permits the write, not a second host: the start is turned down and the list of starts
    // stays empty.
    EXPECT_EQ(StartCommander({QStringLiteral("/i=") + WincmdIni}, 0), StartCommanderResult::AlreadyRunning);
    EXPECT_TRUE(host->starts.empty());
    EXPECT_EQ(host->hostProcesses().size(), 1);
    EXPECT_EQ(script.pending(), 0);
}

// Each row gives the ini text, the switches passed in and the full list expected, order included.
// A lock value of 2 adds the side's history entry 0, while 1 adds nothing. With both sides at 2,
// {ini} becomes {ini, /R=C:\Downloads\, /L=C:\Projects\src\}.
TEST_F(HostRestartTest, LockedPanelsAddTheirNewestFolderUnlessTheSwitchIsGiven)
{
    // Without a real process, a row cannot find the host of the row before still running and get
    // AlreadyRunning.
    host->launch = false;
    const QByteArray histories = "[RightHistory]\r\n0=C:\\Downloads\\\r\n[LeftHistory]\r\n0=C:\\Projects\\src\\\r\n";
    const QString ini = QStringLiteral("/i=C:\\Host Folder\\wincmd.ini");
    struct Row {
        const char* name;
        QByteArray wincmd;
        QStringList parameters;
        QStringList expected;
    } rows[] = {
        {"right locked 2, left 1", "[RightTabs]\r\nActiveLocked=2\r\n[LeftTabs]\r\nActiveLocked=1\r\n" + histories,
         {ini}, {ini, QStringLiteral("/R=C:\\Downloads\\")}},
        {"both locked: /R= before /L=", "[LeftTabs]\r\nActiveLocked=2\r\n[RightTabs]\r\nActiveLocked=2\r\n" + histories,
         {ini}, {ini, QStringLiteral("/R=C:\\Downloads\\"), QStringLiteral("/L=C:\\Projects\\src\\")}},
        {"an /L= already given, in another case",
         "[LeftTabs]\r\nActiveLocked=2\r\n[RightTabs]\r\nActiveLocked=2\r\n" + histories,
         {ini, QStringLiteral("/l=D:\\Mine\\")},
         {ini, QStringLiteral("/l=D:\\Mine\\"), QStringLiteral("/R=C:\\Downloads\\")}},
        {"locked without history: c:\\", "[LeftTabs]\r\nActiveLocked=2\r\n", {ini}, {ini, QStringLiteral("/L=c:\\")}},
        {"no tab sections", "", {ini, QStringLiteral("/f=C:\\Ftp\\wcx_ftp.ini")},
         {ini, QStringLiteral("/f=C:\\Ftp\\wcx_ftp.ini")}},
        {"no settings file in use: the switches without a file left out", "",
         {QStringLiteral("/i="), QStringLiteral("/F=")}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putWincmd(row.wincmd);
        // Starts pile up across calls, so the list is emptied to let index 0 belong to this row.
        host->starts.clear();
        EXPECT_EQ(StartCommander(row.parameters, 0), StartCommanderResult::Started);
        ASSERT_EQ(host->starts.size(), 1u);
        EXPECT_EQ(host->starts[0].second, row.expected);
    }
}

// Separates the folder named in the message from the one used for the start. With C:\Elsewhere as
// current folder the message names that path, yet the program in CommanderPath is then started and
// the result is Started. A quote in a switch is refused although the program exists.
TEST_F(HostRestartTest, MissingProgramOrQuotedPathIsToldOnceAndNothingWrongStarts)
{
    host->launch = false;
    const QString ini = QStringLiteral("/i=") + WincmdIni;
    struct Row {
        const char* name;
        QString currentHostFolder;
        bool programInHostFolder;
        QStringList parameters;
        const char* message; // the one message expected
        StartCommanderResult result;
        QString started; // empty: nothing started
    } rows[] = {
        {"one folder, no program", QStringLiteral("C:\\Host Folder"), false, {ini},
         "Cannot find this file C:\\Host Folder\\Totalcmd.exe\r\n\r\nPlease verify",
         StartCommanderResult::ProgramMissing, {}},
        {"current folder without it, host folder with it", QStringLiteral("C:\\Elsewhere"), true, {ini},
         "Cannot find this file C:\\Elsewhere\\Totalcmd.exe", StartCommanderResult::Started,
         QStringLiteral("C:\\Host Folder\\Totalcmd.exe")},
        {"a double quote in a path", QStringLiteral("C:\\Host Folder"), true,
         {QStringLiteral("/i=\"C:\\Host Folder\\wincmd.ini\"")}, "double quote", StartCommanderResult::Refused, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // CommanderPath keeps its value from SetUp, so just the current folder differs between
        // rows.
        CurrentCommanderPath = row.currentHostFolder;
        // A path in the real file system; this local hides the program object that SetUp fills.
        const QString program = sandbox.path(QStringLiteral("c/Host Folder/Totalcmd.exe"));
        // Rows share the sandbox, so the file is put back or removed for each. The result of the
        // removal does not matter, as the file may already be gone.
        if (row.programInHostFolder)
            put(QStringLiteral("Host Folder\\Totalcmd.exe"), "MZ");
        else
            QFile::remove(program);
        host->starts.clear();
        // A fresh responder for each row, so the count of messages below starts at zero.
        ScriptedResponder script;
        script.expectMessage(QString::fromLatin1(row.message), Answer::OK);
        EXPECT_EQ(StartCommander(row.parameters, 0), row.result);
        EXPECT_EQ(script.messages().size(), 1u);
        if (row.started.isEmpty()) {
            EXPECT_TRUE(host->starts.empty());
        } else {
            ASSERT_EQ(host->starts.size(), 1u);
            EXPECT_EQ(host->starts[0].first, row.started);
        }
    }
}

// The lower bound is half of the delay and the upper bound the whole of it: 1200 must wait at
// least 600 ms and less than 1200, so a wait of the full value fails. A missing key or the text
// "soon" counts as 1000.
TEST_F(HostRestartTest, NegativeDelayWaitsHalfTheRestartDelayWhileEventsRun)
{
    struct Row {
        const char* name;
        QByteArray settings;
        int atLeast;
        int below;
    } rows[] = {
        {"no key: half of 1000", "[Common]\r\n", 500, 1000},
        {"TCRestartDelay 1200", "[Common]\r\nTCRestartDelay=1200\r\n", 600, 1200},
        {"no number: half of 1000", "[Common]\r\nTCRestartDelay=soon\r\n", 500, 1000},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putSettings(row.settings);
        bool eventRan = false;
        // A zero timer fires just when events are processed. Nothing else in the test runs an
        // event loop, so eventRan can become true only inside Delay.
        QTimer::singleShot(0, [&] { eventRan = true; });
        QElapsedTimer clock;
        clock.start();
        Delay(-1);
        const qint64 waited = clock.elapsed();
        EXPECT_GE(waited, row.atLeast);
        EXPECT_LT(waited, row.below);
        EXPECT_TRUE(eventRan);
    }
}

// Both places that offer the command are checked: the toolbar entry needs a running host, the File
// menu item needs a running host and an enabled Save.
TEST_F(HostRestartTest, SaveAndRestartIsOfferedOnlyWhileTheHostRuns)
{
    QMainWindow window;
    // UpdateRestartCommandState gets just a button key and an entry number, so the object names
    // set here and the main window are what it has to go by. Changing a name breaks the link.
    QMenu* file = platform::ui::addMenu(window.menuBar(), QStringLiteral("mnuFile"), QStringLiteral("&File"));
    QAction* save = platform::ui::addMenuItem(file, QStringLiteral("mnuFileSave"), QStringLiteral("&Save"));
    QAction* restart = platform::ui::addMenuItem(file, QStringLiteral("mnuFileSavenRestartTC"),
                                                 QStringLiteral("Save and Restart Total &Commander"));
    auto* bar = new platform::ui::Toolbar(&window);
    bar->setObjectName(QStringLiteral("Toolbar1"));
    const platform::ui::Button button =
        bar->add(0, QStringLiteral("b"), QString(), platform::ui::ButtonStyle::DropDown);
    // Added with both flags true, so the disabled state read below comes from the update. Entries
    // count from 1.
    button->addMenuEntry({QStringLiteral("restart"), QStringLiteral("Save and Restart"), {}, true, true});
    program.mainWindow = &window;

    UpdateRestartCommandState(QStringLiteral("b"), 1);
    EXPECT_FALSE(restart->isEnabled());
    EXPECT_FALSE(button->menuEntry(1).enabled);

    runHost("");
    // Host running but Save off: the case in which the two places differ.
    save->setEnabled(false);
    UpdateRestartCommandState(QStringLiteral("b"), 1);
    EXPECT_TRUE(button->menuEntry(1).enabled);
    EXPECT_FALSE(restart->isEnabled()); // follows Save
    save->setEnabled(true);
    UpdateRestartCommandState(QStringLiteral("b"), 1);
    EXPECT_TRUE(restart->isEnabled());
}

} // namespace
