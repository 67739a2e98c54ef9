#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "platform/core/result.h"

// The host is a Windows program that runs under Wine here, so it has no
// window class to look for. Its running processes of this user stand for
// its main window; their windows on the X display are closed and brought to
// the front the way a window manager does it, which Wine hands to the host
// as its own window messages.
namespace platform::host {

namespace x11 {
struct TopLevel;
}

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

// The host control over the process table (/proc) and the X display.
class ProcessHostControl : public HostControl {
public:
    struct Options {
        // Program file names of the host, compared ignoring case.
        QStringList programNames{QStringLiteral("totalcmd.exe"), QStringLiteral("totalcmd64.exe")};
        // Root of the process table; tests give a folder of their own.
        QString procRoot = QStringLiteral("/proc");
        // Only processes of this user count; -1 means the user running us.
        qint64 uid = -1;
        // The X display the host's windows are on; empty: $DISPLAY.
        QString display;
        // Asked before a host is ended without its close message, with the
        // question that says why and what is lost; true ends it. Unset: the
        // program's message box asks the user.
        std::function<bool(const QString& question)> confirmEnd;
        // How long a host that was ended gets to go, in milliseconds.
        int endWaitMs = 3000;
    };

    ProcessHostControl();
    explicit ProcessHostControl(Options options);

    // Process ids of the running host processes of this user, ascending.
    QList<qint64> hostProcesses() const;

    bool isRunning() override;
    // Sends each of the host's windows on the display the close request of
    // its close button, so that the host saves what it keeps and ends. A
    // window is the host's by its _NET_WM_PID, or by its WM_CLASS when it
    // names no process; a window of another process is left alone. Ending a
    // process (SIGTERM, which under Wine ends it at once, unsaved) is the
    // last resort where no window could be asked: only when the user agrees,
    // else this fails with the reason.
    Result<> askToClose() override;
    // Waits as the interface says; when a host whose window was asked is
    // still running then, the user may have it ended (the last resort), and
    // it gets endWaitMs more to go.
    Result<> waitForExit(int timeoutMs) override;
    // Makes the host's main window the active one (_NET_ACTIVE_WINDOW to the
    // root as a pager; raised where no window manager runs). Fails with the
    // reason when the host or its window cannot be found.
    Result<> bringToFront() override;
    Result<> start(const QString& windowsProgramPath, const QStringList& arguments) override;

    // What the last askToClose did, a line for each window asked and each
    // process ended.
    const QStringList& closeReport() const { return m_report; }

private:
    bool isHostProcess(const QString& pidFolder) const;
    bool matchesName(const QString& programText) const;
    bool isHostWindow(const x11::TopLevel& window, const QList<qint64>& pids) const;
    bool confirmEnd(const QString& reason);
    Result<> end(const QList<qint64>& pids, const QString& reason);
    Result<> waitUntilGone(int timeoutMs);

    Options m_options;
    // Hosts whose window was asked to close and that were not ended yet.
    QList<qint64> m_asked;
    QStringList m_report;
};

// The program-wide host control: a ProcessHostControl unless replaced.
HostControl& hostControl();
// Replaces the program-wide host control (tests); nullptr restores the default.
void setHostControl(std::unique_ptr<HostControl> control);

} // namespace platform::host
