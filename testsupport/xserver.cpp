#include "testsupport/xserver.h"

#include <QStandardPaths>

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

} // namespace orvane::test
