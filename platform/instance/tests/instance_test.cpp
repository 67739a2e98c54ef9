#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/instance/instance.h"
#include "testsupport/sandbox.h"

namespace inst = platform::instance;

namespace {

// Waits end as soon as the peer answers; the bound only has to hold on a
// slow, busy machine.
constexpr int kWaitMs = 30000;

// A peer process (another program of ours) and the lines it prints.
class Peer {
public:
    explicit Peer(const QStringList& args)
    {
        m_process.start(QStringLiteral(ORVANE_INSTANCE_PEER), args);
    }
    ~Peer()
    {
        m_process.kill();
        m_process.waitForFinished(kWaitMs);
    }
    // The next line it prints; empty when none comes in time.
    QString nextLine(int timeoutMs = kWaitMs)
    {
        while (!m_process.canReadLine())
            if (!m_process.waitForReadyRead(timeoutMs))
                return {};
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }
    qint64 pid() const { return m_process.processId(); }
    QProcess& process() { return m_process; }

private:
    QProcess m_process;
};

} // namespace

class Instance : public orvane::test::SandboxTest {};

TEST_F(Instance, NamesLiveInThePrivatePerUserFolder)
{
    const QString runtime = sandbox.path(QStringLiteral("runtime/orvane-tc-editors/"));
    EXPECT_EQ(inst::programSocketName(QStringLiteral("launcher")), runtime + QStringLiteral("instance-launcher"));
    EXPECT_EQ(inst::processSocketName(4242), runtime + QStringLiteral("process-4242"));
}

TEST_F(Instance, ALaterInstanceFindsTheFirstAndAsksItForward)
{
    Peer first({QStringLiteral("claim"), QStringLiteral("prog")});
    ASSERT_EQ(first.nextLine(), QStringLiteral("ready"));

    inst::SingleInstance second(QStringLiteral("prog"));
    EXPECT_FALSE(second.claim());
    EXPECT_FALSE(second.isListening());
    EXPECT_EQ(first.nextLine(), QStringLiteral("activated"));

    // Another program's name is free.
    inst::SingleInstance other(QStringLiteral("other"));
    EXPECT_TRUE(other.claim());
    EXPECT_TRUE(other.isListening());
}

TEST_F(Instance, TheFirstInstanceIsToldWhenALaterOneStarts)
{
    inst::SingleInstance first(QStringLiteral("prog"));
    ASSERT_TRUE(first.claim());
    QSignalSpy asked(&first, &inst::Listener::activationRequested);

    Peer second({QStringLiteral("claim"), QStringLiteral("prog")});
    EXPECT_EQ(second.nextLine(), QStringLiteral("second"));
    ASSERT_TRUE(second.process().waitForFinished(kWaitMs));
    EXPECT_EQ(second.process().exitCode(), 3);
    EXPECT_TRUE(asked.count() == 1 || asked.wait(kWaitMs));
}

TEST_F(Instance, ASocketLeftByACrashedInstanceIsTakenOver)
{
    const QString name = inst::programSocketName(QStringLiteral("prog"));
    {
        Peer crashed({QStringLiteral("claim"), QStringLiteral("prog")});
        ASSERT_EQ(crashed.nextLine(), QStringLiteral("ready"));
        crashed.process().kill(); // no chance to clean up
        crashed.process().waitForFinished(kWaitMs);
    }
    ASSERT_TRUE(QFileInfo::exists(name));

    inst::SingleInstance next(QStringLiteral("prog"));
    EXPECT_TRUE(next.claim());
    EXPECT_TRUE(next.isListening());
}

TEST_F(Instance, AProcessOfOursIsBroughtForwardByItsId)
{
    Peer editor({QStringLiteral("process")});
    ASSERT_EQ(editor.nextLine(), QStringLiteral("ready"));
    EXPECT_EQ(inst::activateProcess(editor.pid()), inst::ActivateResult::Activated);
    EXPECT_EQ(editor.nextLine(), QStringLiteral("activated"));
    EXPECT_EQ(inst::activateProcess(editor.pid()), inst::ActivateResult::Activated);
    EXPECT_EQ(editor.nextLine(), QStringLiteral("activated"));

    // A process that got the id later is not the one that started then.
    const quint64 started = inst::processStartTime(editor.pid());
    ASSERT_NE(started, 0u);
    EXPECT_EQ(inst::activateProcess(editor.pid(), started), inst::ActivateResult::Activated);
    EXPECT_EQ(editor.nextLine(), QStringLiteral("activated"));
    EXPECT_EQ(inst::activateProcess(editor.pid(), started + 1), inst::ActivateResult::NoSuchProcess);
    EXPECT_EQ(editor.nextLine(300), QString());

    // Gone without cleaning up: its socket file is left, but nobody answers.
    const qint64 pid = editor.pid();
    editor.process().kill();
    editor.process().waitForFinished(kWaitMs);
    ASSERT_TRUE(QFileInfo::exists(inst::processSocketName(pid)));
    EXPECT_EQ(inst::activateProcess(pid), inst::ActivateResult::NoSuchProcess);
}

TEST_F(Instance, AProcessThatIsNotOursIsNeverReached)
{
    QProcess stranger;
    stranger.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(stranger.waitForStarted(kWaitMs));
    EXPECT_EQ(inst::activateProcess(stranger.processId()), inst::ActivateResult::NoSuchProcess);
    EXPECT_EQ(inst::activateProcess(0), inst::ActivateResult::NoSuchProcess);
    // Known by its start time, it is waited for a while and then given up.
    const quint64 started = inst::processStartTime(stranger.processId());
    ASSERT_NE(started, 0u);
    EXPECT_EQ(inst::activateProcess(stranger.processId(), started, 300), inst::ActivateResult::NoSuchProcess);
    stranger.kill();
    stranger.waitForFinished(kWaitMs);
}

TEST_F(Instance, AProcessAskedWhileItStartsUpComesForwardOnceItListens)
{
    // Asked at once: it cannot listen yet.
    Peer editor({QStringLiteral("process")});
    ASSERT_TRUE(editor.process().waitForStarted(kWaitMs));
    const quint64 started = inst::processStartTime(editor.pid());
    ASSERT_NE(started, 0u);
    EXPECT_EQ(inst::activateProcess(editor.pid(), started, kWaitMs), inst::ActivateResult::Activated);
    EXPECT_EQ(editor.nextLine(), QStringLiteral("ready"));
    EXPECT_EQ(editor.nextLine(), QStringLiteral("activated"));
}

TEST_F(Instance, AnEndedProcessNotYetReapedHasNoStartTime)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    // Not waited for: it stays in the process table as ended.
    siginfo_t info{};
    ASSERT_EQ(::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(inst::processStartTime(child), 0u);
    EXPECT_EQ(inst::activateProcess(child, 12345), inst::ActivateResult::NoSuchProcess);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(inst::processStartTime(child), 0u);
    EXPECT_NE(inst::processStartTime(::getpid()), 0u);
}
