// The host control against host windows on a real X server (Xvfb, started
// by each test): the fake host shows a window the way Wine shows the host's.
#include "platform/host/hostcontrol.h"
#include "platform/host/process.h"
#include "platform/host/tests/fakehost.h"
#include "platform/host/tests/xwatch.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/sandbox.h"
#include "testsupport/xserver.h"

#include <QFile>

#include <csignal>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using namespace orvane::test;
using platform::host::ProcessHostControl;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;

// Each test gets an X server of its own, an XWatch connected to it, and one log file that its fake
// hosts share. The list of started ids tells TearDown what to end, and its size numbers the record
// files.
class X11HostTest : public SandboxTest {
protected:
    void SetUp() override
    {
        if (!XServer::installed())
            GTEST_SKIP() << XServer::notInstalled;
        ASSERT_TRUE(x.start()) << x.error().toStdString();
        env.set("DISPLAY", x.display());
        env.set("FAKE_HOST_LOG", sandbox.path(QStringLiteral("log")));
        watch = std::make_unique<XWatch>(x.display());
        ASSERT_TRUE(watch->ok());
    }
    void TearDown() override
    {
        for (const qint64 pid : started)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        // Waits for both names, since options() leaves out the programs started under otherName.
        ProcessHostControl::Options o;
        o.programNames = {name, otherName};
        (void)ProcessHostControl(o).waitForExit(5000);
    }

    ProcessHostControl::Options options() const
    {
        ProcessHostControl::Options o;
        o.programNames = {name.toUpper()}; // found ignoring case
        return o;
    }

    // Starts the fake host linked under `program` with a window of this
    // title ("" for none) and waits until it shows; returns its process id.
    qint64 startFake(const QString& program, const char* window, const QString& title,
                     const QString& wmClass = {}, bool noPid = false)
    {
        // A record name of its own, as in record 0 and record 1, keeps a second host's wait from
        // being met by the first one's record.
        const QString record = sandbox.path(QStringLiteral("record %1").arg(started.size()));
        env.set("FAKE_HOST_RECORD", record);
        env.set("FAKE_HOST_WINDOW", QString::fromLatin1(window));
        env.set("FAKE_HOST_TITLE", title);
        // Wine names the window's class after the program file, in lower case.
        env.set("FAKE_HOST_WM_CLASS", wmClass.isEmpty() ? program.toLower() : wmClass);
        // The environment keeps its values between calls, so an empty value is set here to undo a
        // 1 from an earlier start.
        env.set("FAKE_HOST_NO_PID", noPid ? QStringLiteral("1") : QString());
        const QString link = linkFakeHost(sandbox, QStringLiteral("bin"), program);
        qint64 pid = -1;
        const auto ok = platform::process::startProgram(windowsForm(link), {QStringLiteral("/O")}, {}, &pid);
        EXPECT_TRUE(ok.has_value()) << ok.error().toStdString();
        started << pid;
        EXPECT_TRUE(waitForRecord(record).has_value()) << "the fake host did not show its window";
        return pid;
    }

    // The lines the fake hosts logged about process `pid`.
    QStringList logOf(qint64 pid) const
    {
        QStringList out;
        // The blank belongs to the prefix: without it, process 12 would also collect the lines of
        // process 123.
        const QString prefix = QString::number(pid) + QLatin1Char(' ');
        for (const QString& line : QString::fromUtf8(sandbox.readFile(QStringLiteral("log"))).split(QLatin1Char('\n')))
            if (line.startsWith(prefix))
                out << line.mid(prefix.size());
        return out;
    }

    // Running, not ended and waiting to be reaped.
    static bool alive(qint64 pid)
    {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        const QByteArray text = stat.readAll();
        // The state letter stands two places after the closing parenthesis of the program name.
        // The name may itself hold parentheses, hence the last one is taken: in 42 (a) b) S it is
        // at index 8 and the state at 10. With none found, -1 + 2 = 1 fails the check below.
        const qsizetype state = text.lastIndexOf(')') + 2;
        // An ended process keeps its entry until its parent reaps it, so the file alone does not
        // prove that it runs.
        return state > 1 && state < text.size() && text.at(state) != 'Z' && text.at(state) != 'X';
    }
    // Whether window a lies above window b.
    bool above(quint32 a, quint32 b)
    {
        // The stack is listed from bottom to top, so the higher window is found later. Both ids
        // must be in it, as a missing one compares like the topmost.
        const std::vector<quint32> s = watch->stack();
        return std::find(s.begin(), s.end(), a) > std::find(s.begin(), s.end(), b);
    }

    // Members are destroyed in reverse order, so watch goes before the server it is connected to.
    XServer x;
    ScopedEnv env;
    std::unique_ptr<XWatch> watch;
    QList<qint64> started;
    const QString name = uniqueProgramName("fakehost");
    const QString otherName = uniqueProgramName("otherprog");
};

TEST_F(X11HostTest, HostWindowsAreClosedByTheirCloseRequestAndTheHostsSave)
{
    struct Row {
        const char* name;
        int hosts;
        bool noPid;
    } rows[] = {
        {"one host", 1, false},
        {"two hosts, both", 2, false},
        {"a window naming no process, found by its class", 1, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The hosts add to this file as they close, so what an earlier row left would spoil the
        // count below.
        QFile::remove(sandbox.path(QStringLiteral("wincmd.ini")));
        env.set("FAKE_HOST_CLOSE_FILE", sandbox.path(QStringLiteral("wincmd.ini")));
        env.set("FAKE_HOST_CLOSE_TEXT", QStringLiteral("[LeftHistory]\n"));
        QList<qint64> pids;
        // With noPid the control has the window class to go by, which startFake sets to the
        // program name in lower case.
        for (int i = 0; i < row.hosts; ++i)
            pids << startFake(name, "closes", QStringLiteral("Total Commander"), {}, row.noPid);

        ProcessHostControl control(options());
        ASSERT_EQ(control.hostProcesses(), pids);
        // No ScriptedResponder is set up: hosts that answer their close request end without a
        // question.
        const auto asked = control.askToClose();
        ASSERT_TRUE(asked.has_value()) << asked.error().toStdString();
        const auto waited = control.waitForExit(10000);
        EXPECT_TRUE(waited.has_value()) << waited.error().toStdString();
        EXPECT_EQ(control.closeReport().size(), row.hosts) << control.closeReport().join(u'\n').toStdString();
        for (const qint64 pid : pids) {
            EXPECT_FALSE(alive(pid));
            // One request and no terminated line: the host was closed through its window, not by a
            // signal.
            EXPECT_EQ(logOf(pid), QStringList{QStringLiteral("close request")});
        }
        // Each host wrote what it keeps until it closes.
        EXPECT_EQ(sandbox.readFile(QStringLiteral("wincmd.ini")), QByteArray("[LeftHistory]\n").repeated(row.hosts));
    }
}

TEST_F(X11HostTest, WindowThatIgnoresItsCloseRequestIsEndedOnlyWithTheUsersWord)
{
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "ended" : "left running");
        const qint64 pid = startFake(name, "ignores", QStringLiteral("Total Commander"));
        ProcessHostControl control(options());
        // The request has been sent, and that counts as success; the question follows during
        // waitForExit, so the responder is set up in between.
        ASSERT_TRUE(control.askToClose().has_value());

        ScriptedResponder script;
        script.expectMessage(QStringLiteral("did not answer its close request"), answer);
        const auto waited = control.waitForExit(500);
        ASSERT_EQ(script.messages().size(), 1u);
        // What is lost is named, and not ending it is the default.
        EXPECT_TRUE(script.messages()[0].text.contains(QLatin1String("history lists")));
        EXPECT_EQ(script.messages()[0].defaultButton, 2);
        EXPECT_EQ(waited.has_value(), answer == Answer::Yes);
        EXPECT_EQ(alive(pid), answer == Answer::No);
        // The terminated line shows a signal the host could still handle: SIGKILL cannot be caught
        // and would leave no line.
        const QStringList expected = answer == Answer::Yes
                                         ? QStringList{QStringLiteral("close request ignored"), QStringLiteral("terminated")}
                                         : QStringList{QStringLiteral("close request ignored")};
        EXPECT_EQ(logOf(pid), expected);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        EXPECT_TRUE(control.waitForExit(5000).has_value()); // killed: no second question
    }
}

TEST_F(X11HostTest, HostWithoutAWindowIsEndedOnlyWithTheUsersWord)
{
    const qint64 pid = startFake(name, "", {});
    ProcessHostControl control(options());
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("no window of it was found on the X display ") + x.display(), Answer::Yes);
    ASSERT_TRUE(control.askToClose().has_value());
    EXPECT_TRUE(control.waitForExit(5000).has_value());
    EXPECT_FALSE(alive(pid));
    // With no window there is no close request in the log, just the end the user agreed to.
    EXPECT_EQ(logOf(pid), QStringList{QStringLiteral("terminated")});
    ASSERT_EQ(control.closeReport().size(), 1);
    EXPECT_TRUE(control.closeReport()[0].startsWith(QStringLiteral("process %1 ended").arg(pid)));
}

// A window that names its process is judged by that process: neither the host's title nor its
// class makes it the host's. The class counts for a window that names none, as in the noPid row
// above.
TEST_F(X11HostTest, WindowsOfOtherProcessesAreLeftAlone)
{
    const qint64 host = startFake(name, "closes", QStringLiteral("Total Commander"));
    // Another program whose title names the host and its program file.
    const qint64 editor = startFake(otherName, "closes", QStringLiteral("Total Commander - totalcmd64.exe"),
                                    QStringLiteral("texteditor"));
    // A process that is not this user's host (another user's, say) with the
    // host's window class.
    const qint64 foreign = startFake(otherName, "closes", QStringLiteral("Total Commander"), name.toLower());

    ProcessHostControl control(options());
    ASSERT_TRUE(control.askToClose().has_value());
    EXPECT_TRUE(control.waitForExit(10000).has_value());
    EXPECT_FALSE(alive(host));
    for (const qint64 pid : {editor, foreign}) {
        EXPECT_TRUE(alive(pid));
        EXPECT_TRUE(logOf(pid).isEmpty()) << logOf(pid).join(u',').toStdString();
    }
}

TEST_F(X11HostTest, BringToFrontActivatesTheHostsWindowAndRaisesItWithoutWindowManager)
{
    ProcessHostControl control(options());
    EXPECT_FALSE(control.bringToFront().has_value()); // not running

    startFake(name, "closes", QStringLiteral("Total Commander"));
    startFake(otherName, "closes", QStringLiteral("Notes"), QStringLiteral("notes"));
    const quint32 host = watch->windowTitled(QStringLiteral("Total Commander"));
    const quint32 other = watch->windowTitled(QStringLiteral("Notes"));
    ASSERT_NE(host, 0u);
    // Makes sure of the starting order, with the later window on top; otherwise the last check
    // could pass without a raise.
    ASSERT_TRUE(above(other, host));

    const auto brought = control.bringToFront();
    ASSERT_TRUE(brought.has_value()) << brought.error().toStdString();
    const auto messages = watch->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, QStringLiteral("_NET_ACTIVE_WINDOW"));
    EXPECT_EQ(messages[0].window, host);
    EXPECT_EQ(messages[0].data[0], 2u); // as a pager, which window managers follow
    // No window manager is there to act on the message, so the control has to raise the window
    // itself.
    EXPECT_TRUE(above(host, other));
}

TEST_F(X11HostTest, UnderAWindowManagerTheManagerIsAskedToCloseAndActivate)
{
    const qint64 pid = startFake(name, "closes", QStringLiteral("Total Commander"));
    startFake(otherName, "closes", QStringLiteral("Notes"), QStringLiteral("notes"));
    const quint32 host = watch->windowTitled(QStringLiteral("Total Commander"));
    const quint32 other = watch->windowTitled(QStringLiteral("Notes"));
    // From here on the test plays the window manager and announces the two messages it handles;
    // both windows must exist by now to be listed.
    ASSERT_TRUE(watch->becomeWindowManager({"_NET_CLOSE_WINDOW", "_NET_ACTIVE_WINDOW"}, {host, other}));

    ProcessHostControl control(options());
    ASSERT_TRUE(control.bringToFront().has_value());
    auto messages = watch->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].type, QStringLiteral("_NET_ACTIVE_WINDOW"));
    EXPECT_EQ(messages[0].window, host);
    EXPECT_TRUE(above(other, host)); // the manager raises, not we

    ASSERT_TRUE(control.askToClose().has_value());
    // The list keeps the earlier activation, so the close message is the second one.
    messages = watch->messages(2);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].type, QStringLiteral("_NET_CLOSE_WINDOW"));
    EXPECT_EQ(messages[1].window, host);
    // The source mark is the second value in this message, after the time stamp; in the activation
    // message it is the first.
    EXPECT_EQ(messages[1].data[1], 2u);
    EXPECT_TRUE(logOf(pid).isEmpty()); // nothing went past the manager
    // As the manager, the test now passes the request on; until then the host has heard nothing
    // and would go on running through the wait.
    watch->sendDeleteWindow(host);
    EXPECT_TRUE(control.waitForExit(10000).has_value());
    EXPECT_EQ(logOf(pid), QStringList{QStringLiteral("close request")});
}

} // namespace
