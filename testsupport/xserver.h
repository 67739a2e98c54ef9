#pragma once

#include <QProcess>
#include <QString>

#include <thread>
#include <vector>

namespace orvane::test {

// An X server of a test's own (Xvfb), on a display number Xvfb picks free,
// stopped when the object ends. Tests that need X skip when Xvfb is not
// installed:
//
//   XServer x;
//   if (!x.installed()) GTEST_SKIP() << XServer::notInstalled;
//   ASSERT_TRUE(x.start()) << x.error().toStdString();
//   env.set("DISPLAY", x.display());
class XServer {
public:
    XServer() = default;
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    static constexpr const char* notInstalled = "Xvfb is not installed (Debian package xvfb); this test needs an X server";
    static bool installed();
    // Starts the server and waits until it takes connections.
    bool start();
    // The display name (":5") once started.
    QString display() const { return m_display; }
    QString error() const { return m_error; }

private:
    QProcess m_server;
    QString m_display;
    QString m_error;
};

// Tests whose behaviour depends on the desktop platform (key bindings of
// text fields, focus, shortcuts as X delivers them) run once more on an X
// server of their own: the test executable is started again with the xcb
// platform on a fresh Xvfb, for the tests `gtestFilter` names.
//
//   TEST(RenameOnX, ...) {
//       if (runningOnX()) GTEST_SKIP() << "this run is the one on X";
//       if (!XServer::installed()) GTEST_SKIP() << XServer::notInstalled;
//       const TestsOnX run = runTestsOnX("Rename.*");
//       EXPECT_TRUE(run.passed) << run.output.toStdString();
//   }
struct TestsOnX {
    bool passed = false;
    int count = 0;      // tests that ran and passed
    QString output;     // what the run printed, or why it did not run
};
TestsOnX runTestsOnX(const QString& gtestFilter);
// Whether this process draws on X (a run started by runTestsOnX).
bool runningOnX();

// A display that takes connections and then falls silent, as a frozen X
// server or a stalled forwarded display does: it never answers the
// connection's setup (Stall::Setup), or answers it and then no request
// (Stall::Requests). It listens on an abstract socket under a free display
// number, so no file of it is left; stopping it closes every connection.
//
//   StalledXServer x(StalledXServer::Stall::Setup);
//   ASSERT_TRUE(x.start()) << x.error().toStdString();
//   env.set("DISPLAY", x.display());
class StalledXServer {
public:
    enum class Stall { Setup, Requests };
    explicit StalledXServer(Stall stall) : m_stall(stall) {}
    ~StalledXServer();
    StalledXServer(const StalledXServer&) = delete;
    StalledXServer& operator=(const StalledXServer&) = delete;

    bool start();
    QString display() const { return m_display; }
    QString error() const { return m_error; }

private:
    void serve();

    Stall m_stall;
    int m_listener = -1;
    int m_stop[2] = {-1, -1};
    std::thread m_thread;
    QString m_display;
    QString m_error;
};

} // namespace orvane::test
