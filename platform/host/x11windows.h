#pragma once

#include <QList>
#include <QString>

#include <memory>

// The host's windows on the X display. Wine shows each top-level window of a
// Windows program as an X11 window whose WM_CLASS is the program's file name
// in lower case and whose _NET_WM_PID is its process id; closing and raising
// it the way a window manager does reaches the program as its own window
// messages. Only this file and its source speak the X protocol.
namespace platform::host::x11 {

struct TopLevel {
    quint32 id = 0;
    // The window's _NET_WM_PID; -1 when it carries none.
    qint64 pid = -1;
    // Both parts of WM_CLASS (instance, class).
    QString instance;
    QString windowClass;
    QString title;
    // Dialogs name the window they belong to (WM_TRANSIENT_FOR).
    bool transient = false;
    bool viewable = false;
};

// Every answer of the display is waited for a few seconds at most
// (ORVANE_X_TIMEOUT_MS overrides the limit): a display that takes the
// connection but does not answer is no display to reach.
class Display {
public:
    // Connects to the display (empty: $DISPLAY). None, with the reason in
    // *error, when no display is reachable or it does not answer in time.
    static std::unique_ptr<Display> open(const QString& name, QString* error);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // The name connected to (":1").
    QString name() const { return m_name; }
    // Whether a window manager following the desktop conventions runs.
    bool windowManagerRuns();
    // The client windows: the window manager's list where it keeps one, else
    // the shown children of the root.
    QList<TopLevel> topLevels();
    // Asks the window to close as its close button does: through the window
    // manager where one runs that offers it, else WM_DELETE_WINDOW directly.
    void askToClose(quint32 window);
    // Asks for the window to become the active one (as a pager, which window
    // managers honour); raises it where no window manager runs.
    void activate(quint32 window);
    // Waits until the display has handled every request sent; false when
    // it has not answered (failure() says why).
    bool sync();
    // Why the display stopped answering; empty while it answers. Once it
    // did, the lists above are empty and nothing more is sent.
    const QString& failure() const;

private:
    struct Impl;
    explicit Display(std::unique_ptr<Impl> impl, QString name);
    std::unique_ptr<Impl> d;
    QString m_name;
};

} // namespace platform::host::x11
