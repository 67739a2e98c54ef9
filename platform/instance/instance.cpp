#include "platform/instance/instance.h"

#include "platform/core/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QThread>
#include <QWidget>

#include <unistd.h>

namespace platform::instance {

namespace {

const QByteArray kRequest = "activate\n";
const QByteArray kAnswer = "ok\n";

// How long a probe waits for a listener that a connect has reached.
constexpr int probeWaitMs = 1000;

// The private per-user folder when it can be had; else a per-user name in
// the system's temporary folder.
QString socketName(const QString& leaf)
{
    if (const auto folder = platform::tempFolder())
        if (const auto host = platform::toHostPath(*folder))
            return *host + QLatin1Char('/') + leaf;
    return QStringLiteral("orvane-%1-%2").arg(::getuid()).arg(leaf);
}

// True when a listener answers the connect (a socket file left by a crashed
// process refuses it).
bool someoneListens(const QString& name, const QByteArray& request = {})
{
    QLocalSocket probe;
    probe.connectToServer(name);
    if (!probe.waitForConnected(probeWaitMs))
        return false;
    if (!request.isEmpty()) {
        probe.write(request);
        probe.waitForBytesWritten(probeWaitMs);
    }
    probe.disconnectFromServer();
    return true;
}

} // namespace

QString programSocketName(const QString& program)
{
    return socketName(QStringLiteral("instance-") + program);
}

QString processSocketName(qint64 processId)
{
    return socketName(QStringLiteral("process-%1").arg(processId));
}

quint64 processStartTime(qint64 processId)
{
    if (processId <= 0)
        return 0;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // The name in parentheses may hold anything; the fields after it are
    // plain, and the start time is the 20th of them.
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = text.mid(close + 1).simplified().split(' ');
    // A process that has ended but not been reaped yet is no process any more.
    if (fields.isEmpty() || fields.at(0) == "Z" || fields.at(0) == "X")
        return 0;
    return fields.size() > 19 ? fields.at(19).toULongLong() : 0;
}

ActivateResult activateProcess(qint64 processId, quint64 startTime, int timeoutMs)
{
    if (processId <= 0 || (startTime != 0 && processStartTime(processId) != startTime))
        return ActivateResult::NoSuchProcess;
    QElapsedTimer clock;
    clock.start();
    QLocalSocket socket;
    const QString name = processSocketName(processId);
    for (;;) {
        socket.connectToServer(name);
        if (socket.waitForConnected(timeoutMs))
            break;
        // The process we started may not listen yet (pressed again while it
        // starts up): it gets the time allowed to begin. One that ends, or
        // never listens (not ours), is no process of ours.
        if (startTime == 0 || clock.elapsed() >= timeoutMs || processStartTime(processId) != startTime)
            return ActivateResult::NoSuchProcess;
        socket.abort();
        QThread::msleep(20);
    }
    socket.write(kRequest);
    clock.restart(); // the answer gets the whole timeout of its own
    while (!socket.canReadLine()) {
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || !socket.waitForReadyRead(left))
            // A listener that went away while asked is a process that ended.
            return socket.state() == QLocalSocket::UnconnectedState ? ActivateResult::NoSuchProcess
                                                                    : ActivateResult::NoAnswer;
    }
    return socket.readLine() == kAnswer ? ActivateResult::Activated : ActivateResult::NoAnswer;
}

Listener::Listener(QObject* parent)
    : QObject(parent)
{
}

Listener::~Listener()
{
    if (m_server)
        m_server->close();
}

void Listener::setWindow(QWidget* window)
{
    m_window = window;
}

bool Listener::isListening() const
{
    return m_server && m_server->isListening();
}

bool Listener::listenOn(const QString& name)
{
    m_name = name;
    if (!m_server) {
        m_server = new QLocalServer(this);
        m_server->setSocketOptions(QLocalServer::UserAccessOption);
        connect(m_server, &QLocalServer::newConnection, this, &Listener::onNewConnection);
    }
    if (m_server->listen(name))
        return true;
    if (m_server->serverError() != QAbstractSocket::AddressInUseError || someoneListens(name))
        return false;
    // Left behind by a process that ended without closing it.
    QLocalServer::removeServer(name);
    return m_server->listen(name);
}

void Listener::onNewConnection()
{
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            while (socket->canReadLine()) {
                if (socket->readLine() != kRequest)
                    continue;
                bringForward();
                emit activationRequested();
                socket->write(kAnswer);
                socket->flush();
            }
        });
    }
}

void Listener::bringForward()
{
    if (!m_window)
        return;
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

ProcessListener::ProcessListener(QWidget* window, QObject* parent)
    : Listener(parent)
{
    setWindow(window);
    // The id is this process's now, so a socket of that name is a dead one's.
    const QString name = processSocketName(QCoreApplication::applicationPid());
    QLocalServer::removeServer(name);
    listenOn(name);
}

SingleInstance::SingleInstance(const QString& program, QObject* parent)
    : Listener(parent)
    , m_program(program)
{
}

bool SingleInstance::claim()
{
    const QString name = programSocketName(m_program);
    // Two instances starting at once must not both take a stale name over.
    const QString lockPath = QDir::isAbsolutePath(name) ? name : QDir::tempPath() + QLatin1Char('/') + name;
    QLockFile lock(lockPath + QStringLiteral(".lock"));
    lock.tryLock(probeWaitMs * 5);
    if (someoneListens(name, kRequest))
        return false;
    if (listenOn(name))
        return true;
    // The name cannot be used at all: run without the guard rather than not at all.
    return !someoneListens(name, kRequest);
}

} // namespace platform::instance
