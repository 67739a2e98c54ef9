#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/host/hostcontrol.h"
#include "platform/host/tests/fakehost.h"
#include "testsupport/sandbox.h"

#include <optional>
#include <utility>
#include <vector>

namespace orvane::test {

// The host control over the real process table that finds only this test's
// fake host (platform/host/tests/fake_host.cpp, linked into the sandbox under
// a name of its own). Every start is recorded; with `launch` on, the fake
// host runs in place of the program asked for, with exactly the arguments
// given. A fake host without a window on a display can only be ended: the
// question before that is answered with endAnswer here (and recorded), so
// the editors' tests go on as the user who agrees; the question itself is
// the host control's own test's.
class FakeHostControl : public platform::host::ProcessHostControl {
public:
    FakeHostControl(const QString& name, QString fakeHostWindowsPath);
    platform::Result<> start(const QString& windowsProgramPath, const QStringList& arguments) override;
    // Starts the fake host itself, recorded nowhere.
    platform::Result<> launchFakeHost(const QStringList& arguments);

    bool launch = true;
    // Program path (Windows form) and arguments of each start, in order.
    std::vector<std::pair<QString, QStringList>> starts;
    // The questions before a host was ended without its close request.
    QStringList endQuestions;
    bool endAnswer = true;

private:
    QString m_fakeHost;
};

// The host process for one test: while it lives a FakeHostControl is the
// program-wide host control (platform::host::hostControl()), so the editors'
// restart closes and starts the fake host. At the end every fake host still
// running is killed and the default control comes back.
//
//   FakeHost host{sandbox};
//   ASSERT_TRUE(host.runAsUser());          // the host runs, as if the user started it
//   host.recordNextStart("restart");        // the next start writes its arguments there
//   ... the program saves and restarts ...
//   EXPECT_EQ(host.recorded("restart"), QStringList{"/i=C:\\TC\\wincmd.ini"});
class FakeHost {
public:
    explicit FakeHost(const Sandbox& sandbox);
    ~FakeHost();
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    FakeHostControl& control() const { return *m_control; }
    bool isRunning() const { return m_control->isRunning(); }
    // Starts the fake host (in FAKE_HOST_MODE `mode`: "" runs until asked to
    // close, "stubborn" ignores that) and waits until it runs.
    bool runAsUser(const char* mode = "");
    // Sets the mode of the fake hosts started from now on.
    void setMode(const char* mode);
    // The fake hosts started from now on show a window on $DISPLAY, as Wine
    // shows the host's, that answers its close request ("closes") or
    // ignores it ("ignores"); "" for none. What happens to them is logged
    // (see log()).
    void setWindow(const char* behaviour);
    // The lines the fake hosts logged ("<pid> close request", "<pid> terminated", ...).
    QStringList log() const;
    // The next fake host started writes its arguments to sandbox file `name`.
    void recordNextStart(const QString& name);
    // The arguments recorded in sandbox file `name`, waiting for them; none
    // when no host wrote it in time.
    std::optional<QStringList> recorded(const QString& name, int timeoutMs = 10000) const;
    // Kills every running fake host of this test and waits for its end.
    void killAll();

    const QString name = uniqueProgramName("fakehost");

private:
    const Sandbox& m_sandbox;
    FakeHostControl* m_control = nullptr;
    ScopedEnv m_env;
};

} // namespace orvane::test
