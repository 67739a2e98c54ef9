#pragma once

#include <QProcess>
#include <QString>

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

} // namespace orvane::test
