#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/core/result.h"

// The host is a Windows program that runs under Wine here, so it has no
// window class to look for. Its main window stands for the running host
// process of this user; closing the window becomes asking that process to
// end, and bringing it to the front is done where the system allows it.
namespace platform::host {

class HostControl {
public:
    virtual ~HostControl() = default;

    // Whether a host process of this user is running.
    virtual bool isRunning() = 0;
    // Asks every running host process of this user to close, the way a click
    // on the window's close button would. Succeeds at once when none runs.
    virtual Result<> askToClose() = 0;
    // Waits at most timeoutMs for the host to end, letting pending events of
    // the program run meanwhile. Fails, saying so, when it is still running.
    virtual Result<> waitForExit(int timeoutMs) = 0;
    // Brings the host's window to the front, where the system allows it.
    virtual Result<> bringToFront() = 0;
    // Starts the host program (Windows-form path) with this argument list.
    virtual Result<> start(const QString& windowsProgramPath, const QStringList& arguments) = 0;
};

// The host control over the process table (/proc).
class ProcessHostControl : public HostControl {
public:
    struct Options {
        // Program file names of the host, compared ignoring case.
        QStringList programNames{QStringLiteral("totalcmd.exe"), QStringLiteral("totalcmd64.exe")};
        // Root of the process table; tests give a folder of their own.
        QString procRoot = QStringLiteral("/proc");
        // Only processes of this user count; -1 means the user running us.
        qint64 uid = -1;
    };

    ProcessHostControl();
    explicit ProcessHostControl(Options options);

    // Process ids of the running host processes of this user, ascending.
    QList<qint64> hostProcesses() const;

    bool isRunning() override;
    // Sends SIGTERM: for a program under Wine, the nearest thing to the
    // close message that can be sent from outside its display connection.
    Result<> askToClose() override;
    Result<> waitForExit(int timeoutMs) override;
    // Not possible from outside the host's own display connection; always
    // fails with the reason, and callers go on as if it had been done.
    Result<> bringToFront() override;
    Result<> start(const QString& windowsProgramPath, const QStringList& arguments) override;

private:
    bool isHostProcess(const QString& pidFolder) const;
    bool matchesName(const QString& programText) const;

    Options m_options;
};

// The program-wide host control: a ProcessHostControl unless replaced.
HostControl& hostControl();
// Replaces the program-wide host control (tests); nullptr restores the default.
void setHostControl(std::unique_ptr<HostControl> control);

} // namespace platform::host
