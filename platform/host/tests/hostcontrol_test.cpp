/*
 * Checks how ProcessHostControl finds the host's processes, asks them to close and waits for their
 * end when there is no usable X display. The first two tests start the fake host, take the display
 * away or let it stall, and answer the resulting question through a ScriptedResponder. That
 * responder has to exist before askToClose runs, and the process ids have to be read while the
 * host still lives, because later checks and the final SIGKILL need them. The last test starts no
 * process and reads a made-up proc folder through the procRoot option.
 */
#include "platform/host/hostcontrol.h"
#include "platform/host/tests/fakehost.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/sandbox.h"
#include "testsupport/xserver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <csignal>
#include <gtest/gtest.h>

namespace {

using namespace orvane::test;
using platform::host::ProcessHostControl;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;

// googletest builds a new fixture for each test, so the program name and the saved environment
// belong to one test alone.
class HostControlTest : public SandboxTest {
protected:
    // Starts the fake host under a name of its own through the control and
    // waits until it runs; returns that name.
    QString startFake(ProcessHostControl& control, const char* mode)
    {
        // A record left by an earlier row would satisfy waitForRecord at once, before the new
        // process has done anything.
        QFile::remove(sandbox.path(QStringLiteral("record")));
        env.set("FAKE_HOST_RECORD", sandbox.path(QStringLiteral("record")));
        env.set("FAKE_HOST_MODE", QString::fromLatin1(mode));
        const QString program = linkFakeHost(sandbox, QStringLiteral("Host Folder"), name);
        const auto started = control.start(windowsForm(program), {QStringLiteral("/i=C:\\x y\\wincmd.ini")});
        EXPECT_TRUE(started.has_value()) << started.error().toStdString();
        const auto recorded = waitForRecord(sandbox.path(QStringLiteral("record")));
        EXPECT_TRUE(recorded.has_value());
        if (recorded) {
            EXPECT_EQ(*recorded, QStringList{QStringLiteral("/i=C:\\x y\\wincmd.ini")});
        }
        return program;
    }

    // Searches for this test's program alone, so a real host the developer has open is neither
    // counted nor closed. A link named fakehost0000beef is looked up as FAKEHOST0000BEEF.
    ProcessHostControl::Options options() const
    {
        ProcessHostControl::Options o;
        o.programNames = {name.toUpper()}; // found ignoring case
        return o;
    }

    const QString name = uniqueProgramName("fakehost");
    ScopedEnv env;
};

// With no display to reach the host's window on, ending the process is the
// only way left, and the user decides. A display that takes the connection
// but does not answer in time (a frozen X server, a stalled forwarded
// display) counts as none, whether it stalls at once or after the setup.
TEST_F(HostControlTest, WithoutDisplayTheHostIsEndedOnlyWithTheUsersWord)
{
    StalledXServer silent(StalledXServer::Stall::Setup);
    ASSERT_TRUE(silent.start()) << silent.error().toStdString();
    StalledXServer stalled(StalledXServer::Stall::Requests);
    ASSERT_TRUE(stalled.start()) << stalled.error().toStdString();
    // These 300 ms appear as 0.3 seconds in the expected reason below; change both together.
    env.set("ORVANE_X_TIMEOUT_MS", QStringLiteral("300"));
    auto noAnswer = [](const StalledXServer& x) {
        return QStringLiteral("the X display %1 did not answer within 0.3 seconds").arg(x.display());
    };
    struct Row {
        const char* name;
        QString display;
        QString reason;
        Answer answer;
    } rows[] = {
        {"no display set, ended", QString(), QStringLiteral("no X display is set"), Answer::Yes},
        {"display unreachable, left running", QStringLiteral(":65000"),
         QStringLiteral("the X display :65000 cannot be reached"), Answer::No},
        {"display that never answers the connection, ended", silent.display(), noAnswer(silent), Answer::Yes},
        {"display that answers no request, left running", stalled.display(), noAnswer(stalled), Answer::No},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A null QString sets DISPLAY to an empty value and does not remove it, so the first row
        // shows that an empty value counts as no display.
        env.set("DISPLAY", row.display);
        ProcessHostControl control(options());
        EXPECT_FALSE(control.isRunning());
        EXPECT_TRUE(control.askToClose().has_value()); // nothing to close, nobody asked

        startFake(control, "");
        const QList<qint64> pids = control.hostProcesses();
        ASSERT_EQ(pids.size(), 1);

        // Bringing the host to the front gives the same reason.
        const auto front = control.bringToFront();
        ASSERT_FALSE(front.has_value());
        EXPECT_EQ(front.error(), QStringLiteral("Cannot bring Total Commander's window to the front: %1.").arg(row.reason));

        ScriptedResponder script;
        script.expectMessage(row.reason, row.answer);
        QElapsedTimer clock;
        clock.start();
        const auto asked = control.askToClose();
        // A silent display is given up after its limit, far below this.
        EXPECT_LT(clock.elapsed(), 20000);
        // Zero pending means the question was put inside askToClose itself and not left to
        // waitForExit.
        EXPECT_EQ(script.pending(), 0);
        if (row.answer == Answer::Yes) {
            ASSERT_TRUE(asked.has_value()) << asked.error().toStdString();
            EXPECT_EQ(control.closeReport().join(u'\n').toStdString(),
                      QStringLiteral("process %1 ended: %2").arg(pids[0]).arg(row.reason).toStdString());
            const auto waited = control.waitForExit(10000);
            EXPECT_TRUE(waited.has_value()) << waited.error().toStdString();
            EXPECT_FALSE(control.isRunning());
        } else {
            ASSERT_FALSE(asked.has_value());
            EXPECT_TRUE(asked.error().contains(row.reason)) << asked.error().toStdString();
            EXPECT_TRUE(control.isRunning());
            ::kill(static_cast<pid_t>(pids[0]), SIGKILL);
            // The next row starts by expecting no running host, so the killed one has to be gone
            // first.
            EXPECT_TRUE(control.waitForExit(10000).has_value());
        }
    }
}

TEST_F(HostControlTest, HostThatDoesNotCloseWithinTheBoundIsReported)
{
    ProcessHostControl control(options());
    startFake(control, "stubborn");
    const QList<qint64> pids = control.hostProcesses();
    ASSERT_EQ(pids.size(), 1);

    env.set("DISPLAY", QString());
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("End Total Commander anyway?"), Answer::Yes);
    // Success says that the host was told to end, not that it has ended; the stubborn one stays.
    ASSERT_TRUE(control.askToClose().has_value());
    // Events of the program keep running during the wait.
    bool eventRan = false;
    // A zero timer fires when events are processed, and nothing between here and waitForExit does
    // that, so the flag proves that the wait lets events through.
    QTimer::singleShot(0, [&] { eventRan = true; });
    const auto waited = control.waitForExit(300);
    EXPECT_FALSE(waited.has_value());
    EXPECT_TRUE(waited.error().contains(QLatin1String("did not close"))) << waited.error().toStdString();
    EXPECT_TRUE(eventRan);
    EXPECT_TRUE(control.isRunning());

    ::kill(static_cast<pid_t>(pids.first()), SIGKILL);
    EXPECT_TRUE(control.waitForExit(10000).has_value());
}

// A process table of our own making: which entries count as the host.
TEST_F(HostControlTest, OnlyThisUsersHostProcessesAreFound)
{
    const qint64 me = 4242;
    const qint64 other = 4343;
    // The command lines need their explicit lengths: they hold NUL bytes, at which a plain
    // conversion from a C string would stop. Entry 104 counts 26 + 19 + 5 = 50 bytes for its three
    // arguments.
    struct Proc { const char* pid; qint64 uid; const char* state; QByteArray cmdline; const char* comm; };
    // An entry counts by the file name of its program, or of what a Wine loader runs: 104 matches
    // through its second argument, while 106 is an editor that has a file of that name as its
    // argument. 102 fails because the name goes on after .exe, 103 because it is a zombie.
    const Proc table[] = {
        {"100", me, "S (sleeping)", QByteArray("C:\\totalcmd\\TOTALCMD64.EXE\0", 27), "TOTALCMD64.EXE"},
        {"101", other, "S (sleeping)", QByteArray("C:\\totalcmd\\TOTALCMD64.EXE\0", 27), "TOTALCMD64.EXE"},
        {"102", me, "S (sleeping)", QByteArray("/usr/bin/totalcmd.exe.bak\0", 26), "totalcmd.exe.ba"},
        {"103", me, "Z (zombie)", QByteArray(), "totalcmd.exe"},
        {"104", me, "R (running)", QByteArray("/usr/bin/wine64-preloader\0C:\\TC\\Totalcmd.exe\0/i=x\0", 50),
         "wine64-preload"},
        {"105", me, "S (sleeping)", QByteArray("/home/u/.wine/drive_c/tc/totalcmd.EXE\0", 38), "totalcmd.EXE"},
        {"106", me, "S (sleeping)", QByteArray("/usr/bin/editor\0C:\\tc\\totalcmd.exe\0", 35), "editor"},
        {"107", me, "S (sleeping)", QByteArray(), "totalcmd64.exe"}, // name only in comm
        {"108", other, "S (sleeping)", QByteArray(), "totalcmd.exe"},
        {"self", me, "S (sleeping)", QByteArray("totalcmd.exe\0", 13), "totalcmd.exe"},
        {"109", me, "S (sleeping)", QByteArray("bash\0", 5), "bash"},
    };
    for (const Proc& p : table) {
        const QString dir = QStringLiteral("proc/") + QString::fromLatin1(p.pid);
        // The Uid line has four columns as in /proc; the last two are 0 here, so the owner must
        // come from one of the first two.
        sandbox.writeFile(dir + QStringLiteral("/status"),
                          QByteArray("Name:\tx\nState:\t") + p.state + "\nTgid:\t1\nUid:\t" +
                              QByteArray::number(p.uid) + "\t" + QByteArray::number(p.uid) + "\t0\t0\n");
        sandbox.writeFile(dir + QStringLiteral("/cmdline"), p.cmdline);
        sandbox.writeFile(dir + QStringLiteral("/comm"), QByteArray(p.comm) + "\n");
    }
    sandbox.writeFile(QStringLiteral("proc/110/comm"), "totalcmd.exe\n"); // no status: unknown owner

    // programNames keeps its default, which therefore has to cover both totalcmd.exe and
    // totalcmd64.exe.
    ProcessHostControl::Options o;
    o.procRoot = sandbox.path(QStringLiteral("proc"));
    o.uid = me;
    ProcessHostControl control(o);
    // Lists compare in order, so the ids are expected ascending. 107 has an empty command line and
    // is found by its comm name instead.
    EXPECT_EQ(control.hostProcesses(), (QList<qint64>{100, 104, 105, 107}));
    EXPECT_TRUE(control.isRunning());

    o.uid = other;
    EXPECT_EQ(ProcessHostControl(o).hostProcesses(), (QList<qint64>{101, 108}));

    o.uid = me;
    // Given names replace the default ones instead of adding to them: the table has no other.exe,
    // so nothing is found.
    o.programNames = {QStringLiteral("other.exe")};
    EXPECT_FALSE(ProcessHostControl(o).isRunning());
}

} // namespace
