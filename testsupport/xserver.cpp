#include "testsupport/xserver.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvane::test {

namespace {

QString xvfb()
{
    return QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
}

} // namespace

bool XServer::installed()
{
    return !xvfb().isEmpty();
}

bool XServer::start()
{
    // Xvfb writes the number of the display it took to the descriptor given,
    // once it takes connections: here its standard output.
    m_server.setProgram(xvfb());
    m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                           QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                           QStringLiteral("800x600x24")});
    m_server.setProcessChannelMode(QProcess::SeparateChannels);
    m_server.start();
    if (!m_server.waitForStarted(10000)) {
        m_error = QStringLiteral("Xvfb did not start: ") + m_server.errorString();
        return false;
    }
    QByteArray out;
    while (!out.contains('\n')) {
        if (!m_server.waitForReadyRead(20000)) {
            m_error = QStringLiteral("Xvfb gave no display number: ") +
                      QString::fromLocal8Bit(m_server.readAllStandardError());
            return false;
        }
        out += m_server.readAllStandardOutput();
    }
    bool ok = false;
    const int number = out.trimmed().toInt(&ok);
    if (!ok) {
        m_error = QStringLiteral("Xvfb gave no display number: ") + QString::fromLocal8Bit(out);
        return false;
    }
    m_display = QStringLiteral(":%1").arg(number);
    return true;
}

XServer::~XServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

TestsOnX runTestsOnX(const QString& gtestFilter)
{
    TestsOnX out;
    XServer x;
    if (!x.start()) {
        out.output = x.error();
        return out;
    }
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), x.display());
    // The X keyboard library the xcb platform loads reads atom names past
    // their end; the sanitizers' strict string checks would stop the run
    // there. The last setting of a name counts.
    if (env.contains(QStringLiteral("ASAN_OPTIONS")))
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":strict_string_checks=0"));
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + gtestFilter});
    if (!run.waitForFinished(240000)) {
        run.kill();
        run.waitForFinished(5000);
        out.output = QStringLiteral("the run on X did not end in time\n") + QString::fromLocal8Bit(run.readAll());
        return out;
    }
    out.output = QString::fromLocal8Bit(run.readAll());
    static const QRegularExpression passed(QStringLiteral("\\[  PASSED  \\] (\\d+) test"));
    const QRegularExpressionMatch m = passed.match(out.output);
    out.count = m.hasMatch() ? m.captured(1).toInt() : 0;
    out.passed = run.exitStatus() == QProcess::NormalExit && run.exitCode() == 0 && out.count > 0
              && !out.output.contains(QStringLiteral("[  SKIPPED ]"));
    return out;
}

bool runningOnX()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

namespace {

// The server's answer to a connection: success, protocol 11.0, one screen
// with no depths, no pixmap formats. Enough for a client to connect, in the
// byte order of this machine (the one the client announces).
QByteArray setupReply()
{
    QByteArray r;
    auto card8 = [&](quint8 v) { r.append(char(v)); };
    auto card16 = [&](quint16 v) { r.append(reinterpret_cast<const char*>(&v), 2); };
    auto card32 = [&](quint32 v) { r.append(reinterpret_cast<const char*>(&v), 4); };
    const QByteArray vendor("stalled\0", 8); // padded to four bytes
    card8(1); // success
    card8(0);
    card16(11);
    card16(0);
    card16(quint16((32 + vendor.size() + 40) / 4)); // what follows, in four-byte units
    card32(1);          // release
    card32(0x00200000); // resource id base
    card32(0x001fffff); // resource id mask
    card32(0);          // motion buffer
    card16(7);          // vendor length
    card16(0xffff);     // maximum request length
    card8(1);           // screens
    card8(0);           // pixmap formats
    card8(0);           // image byte order: LSB first
    card8(0);           // bitmap bit order
    card8(32);          // scanline unit
    card8(32);          // scanline pad
    card8(8);           // min keycode
    card8(255);         // max keycode
    card32(0);
    r.append(vendor);
    // The screen.
    card32(0x100); // root
    card32(0x20);  // colormap
    card32(0xffffff);
    card32(0);
    card32(0);
    card16(800);
    card16(600);
    card16(200);
    card16(150);
    card16(1);
    card16(1);
    card32(0x21); // root visual
    card8(0);
    card8(0);
    card8(24);
    card8(0); // depths
    return r;
}

} // namespace

bool StalledXServer::start()
{
    if (::pipe2(m_stop, O_CLOEXEC) != 0) {
        m_error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Display numbers far above those Xvfb takes; the first free one.
    for (int number = 7300; number < 7400; ++number) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            break;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
        std::memcpy(address.sun_path + 1, path.constData(), size_t(path.size())); // abstract: a leading zero byte
        const socklen_t length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + path.size());
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0 && ::listen(fd, 16) == 0) {
            m_listener = fd;
            m_display = QStringLiteral(":%1").arg(number);
            m_thread = std::thread([this] { serve(); });
            return true;
        }
        ::close(fd);
    }
    m_error = QStringLiteral("no free display number for the stalled X server: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

void StalledXServer::serve()
{
    const QByteArray reply = setupReply();
    std::vector<int> clients;
    std::vector<bool> answered;
    for (;;) {
        std::vector<pollfd> watched{{m_stop[0], POLLIN, 0}, {m_listener, POLLIN, 0}};
        for (const int c : clients)
            watched.push_back({c, POLLIN, 0});
        if (::poll(watched.data(), nfds_t(watched.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        if (watched[0].revents)
            break;
        // What a client sends is read and left unanswered (but for the
        // setup, where it is to be answered); one that hangs up is let go.
        for (size_t i = clients.size(); i-- > 0;) {
            if (!watched[i + 2].revents)
                continue;
            char buf[4096];
            const ssize_t n = ::read(clients[i], buf, sizeof buf);
            if (n <= 0 && !(n < 0 && errno == EINTR)) {
                ::close(clients[i]);
                clients.erase(clients.begin() + std::ptrdiff_t(i));
                answered.erase(answered.begin() + std::ptrdiff_t(i));
            } else if (n > 0 && m_stall == Stall::Requests && !answered[i]) {
                answered[i] = ::write(clients[i], reply.constData(), size_t(reply.size())) == reply.size();
            }
        }
        if (watched[1].revents & POLLIN) {
            const int c = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0) {
                clients.push_back(c);
                answered.push_back(false);
            }
        }
    }
    for (const int c : clients)
        ::close(c);
}

StalledXServer::~StalledXServer()
{
    if (m_thread.joinable()) {
        (void)!::write(m_stop[1], "x", 1);
        m_thread.join();
    }
    for (const int fd : {m_listener, m_stop[0], m_stop[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

} // namespace orvane::test
