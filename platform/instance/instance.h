#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QWidget;

// Our programs' local sockets: one instance of a program per user, and
// bringing a process of ours to the front by its process id.
//
// The sockets live in the private per-user temporary folder (mode 0700), so
// no other user can take a name first or answer in our place. A request is
// one line, "activate"; the listener brings its window forward and answers
// "ok".
namespace platform::instance {

// Socket name of a program's single instance ("launcher", "drusk", ...).
QString programSocketName(const QString& program);
// Socket name of one process of ours.
QString processSocketName(qint64 processId);

enum class ActivateResult {
    Activated,     // the process answered and came forward
    NoSuchProcess, // nothing of ours listens for that id (ended, or the id is another program's now)
    NoAnswer,      // something listens but did not answer in time
};

// When the process with that id started (clock ticks since boot, from the
// kernel's process table), which tells it from a later process that gets the
// same id; 0 when no process has that id, or only an ended one not reaped yet.
quint64 processStartTime(qint64 processId);

// Asks the process of ours with that id to bring its main window forward.
// A process that is not ours is never reached, whatever its id. With a start
// time, only the process that started then is asked: another one that has
// got the id since counts as no such process, and while that process runs
// but does not listen yet (still starting), it is given the timeout to begin.
ActivateResult activateProcess(qint64 processId, quint64 startTime = 0, int timeoutMs = 3000);

// Listens on one name and brings a window forward on each request.
class Listener : public QObject {
    Q_OBJECT
public:
    explicit Listener(QObject* parent = nullptr);
    ~Listener() override;

    // The window raised on a request (none: only the signal is raised).
    void setWindow(QWidget* window);
    bool isListening() const;
    QString name() const { return m_name; }

signals:
    // A request came; the window, when set, is already in front.
    void activationRequested();

protected:
    // Listens on the name; a socket file that nobody answers on (left by a
    // process that crashed) is removed first. False when the name is taken
    // by a live listener or cannot be used.
    bool listenOn(const QString& name);

private:
    void onNewConnection();
    void bringForward();

    QLocalServer* m_server = nullptr;
    QPointer<QWidget> m_window;
    QString m_name;
};

// The listener every program of ours creates in its start-up, so that the
// launcher can bring it forward by its process id.
class ProcessListener : public Listener {
    Q_OBJECT
public:
    explicit ProcessListener(QWidget* window = nullptr, QObject* parent = nullptr);
};

// One instance of a program per user.
class SingleInstance : public Listener {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& program, QObject* parent = nullptr);

    // True when this process is now the program's instance (and listens, so
    // that a later start brings this one forward). False when another
    // instance runs; that one has been asked to come forward.
    bool claim();

private:
    QString m_program;
};

} // namespace platform::instance
