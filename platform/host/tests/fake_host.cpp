// A stand-in for the host program in tests. It writes its arguments, each
// ended by a NUL byte, to the file named by FAKE_HOST_RECORD (written whole
// under a temporary name, then renamed, so a reader never sees half of it),
// then behaves as FAKE_HOST_MODE says:
//   (unset)   runs until asked to close (SIGTERM);
//   stubborn  ignores SIGTERM;
//   exit      ends at once with the exit code in FAKE_HOST_EXIT (default 0).
// Asked to close, it first appends FAKE_HOST_CLOSE_TEXT to the file named by
// FAKE_HOST_CLOSE_FILE when both are set, as the host writes its settings
// when it closes. Whatever happens, it ends by itself after a minute, so a
// failed test leaves nothing running.
//
// With FAKE_HOST_WINDOW set it is the host as Wine shows it: a top-level
// window on the X display in $DISPLAY (Qt's xcb platform, whatever platform
// the tests use) whose WM_CLASS is FAKE_HOST_WM_CLASS (default
// "totalcmd64.exe") and whose title is FAKE_HOST_TITLE. The record is
// written once the window is shown. Then:
//   FAKE_HOST_WINDOW=closes   its close request is the close above (the
//                             text written), and it ends;
//   FAKE_HOST_WINDOW=ignores  it ignores its close request;
//   SIGTERM ends it at once without writing anything, as Wine does (unless
//   stubborn). FAKE_HOST_NO_PID=1 takes _NET_WM_PID off the window.
// FAKE_HOST_LOG names a file to which it appends a line for each thing that
// happens to it: "<pid> close request", "<pid> close request ignored",
// "<pid> terminated".
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QtGui/qguiapplication_platform.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

volatile std::sig_atomic_t closeAsked = 0;
int logFd = -1;

void log(const char* what)
{
    if (logFd < 0)
        return;
    const std::string line = std::to_string(getpid()) + " " + what + "\n";
    // One write to a file opened for appending: lines of several hosts never mix.
    (void)!write(logFd, line.data(), line.size());
}

void onTerm(int)
{
    closeAsked = 1;
}

// The line a signal handler logs, made before: it may not allocate.
char terminatedLine[64];
int terminatedLength = 0;

// Under Wine a SIGTERM ends the program at once; it saves nothing.
void onTermWindow(int)
{
    if (logFd >= 0)
        (void)!write(logFd, terminatedLine, size_t(terminatedLength));
    _exit(0);
}

bool writeRecord(const char* path, const std::vector<std::string>& args)
{
    const std::string tmp = std::string(path) + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f)
        return false;
    for (const std::string& a : args)
        std::fwrite(a.c_str(), 1, a.size() + 1, f);
    // FAKE_HOST_RECORD_ENV names a variable whose value ends the record.
    if (const char* name = std::getenv("FAKE_HOST_RECORD_ENV"); name && *name) {
        const char* value = std::getenv(name);
        const std::string item = value ? value : "<unset>";
        std::fwrite(item.c_str(), 1, item.size() + 1, f);
    }
    const bool ok = std::fclose(f) == 0;
    return ok && std::rename(tmp.c_str(), path) == 0;
}

bool record(const std::vector<std::string>& args)
{
    const char* path = std::getenv("FAKE_HOST_RECORD");
    return !path || !*path || writeRecord(path, args);
}

// What the host writes as it closes.
bool writeCloseText()
{
    const char* closeFile = std::getenv("FAKE_HOST_CLOSE_FILE");
    const char* closeText = std::getenv("FAKE_HOST_CLOSE_TEXT");
    if (!closeFile || !*closeFile || !closeText)
        return true;
    FILE* f = std::fopen(closeFile, "ab");
    if (!f)
        return false;
    std::fwrite(closeText, 1, std::strlen(closeText), f);
    return std::fclose(f) == 0;
}

std::string env(const char* name, const char* fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

class HostWindow : public QWidget {
public:
    explicit HostWindow(bool closes) : m_closes(closes) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!m_closes) {
            log("close request ignored");
            event->ignore();
            return;
        }
        log("close request");
        if (!writeCloseText())
            QCoreApplication::exit(3);
        event->accept();
    }

private:
    bool m_closes;
};

int runWindow(int argc, char** argv, const std::vector<std::string>& args, const std::string& mode)
{
    terminatedLength = std::snprintf(terminatedLine, sizeof terminatedLine, "%d terminated\n", int(getpid()));
    std::signal(SIGTERM, mode == "stubborn" ? SIG_IGN : onTermWindow);
    // Wine names both parts of the class after the program file, in lower case.
    const std::string wmClass = env("FAKE_HOST_WM_CLASS", "totalcmd64.exe");
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("RESOURCE_NAME", QByteArray::fromStdString(wmClass));
    QCoreApplication::setApplicationName(QString::fromStdString(wmClass));
    QApplication app(argc, argv);

    HostWindow window(env("FAKE_HOST_WINDOW", "") == "closes");
    window.setWindowTitle(QString::fromStdString(env("FAKE_HOST_TITLE", "Total Commander")));
    window.resize(320, 200);
    window.show();
    QCoreApplication::processEvents();

    auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
    if (!x11)
        return 4;
    xcb_connection_t* c = x11->connection();
    if (env("FAKE_HOST_NO_PID", "") == "1") {
        const char* name = "_NET_WM_PID";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        if (!atom)
            return 4;
        xcb_delete_property(c, xcb_window_t(window.winId()), atom->atom);
        std::free(atom);
    }
    // The window is on the display before anyone is told the host runs.
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    if (!record(args))
        return 2;
    return app.exec();
}

} // namespace

int main(int argc, char** argv)
{
    const std::string m = env("FAKE_HOST_MODE", "");
    const std::vector<std::string> args(argv + 1, argv + argc);
    alarm(60);
    if (const char* path = std::getenv("FAKE_HOST_LOG"); path && *path)
        logFd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);

    if (!env("FAKE_HOST_WINDOW", "").empty())
        return runWindow(argc, argv, args, m);

    // Signal handling is in place before the record appears: a test that
    // has seen the record may close the program at once.
    if (m == "stubborn")
        std::signal(SIGTERM, SIG_IGN);
    else
        std::signal(SIGTERM, onTerm);

    if (!record(args))
        return 2;
    if (m == "exit") {
        const char* code = std::getenv("FAKE_HOST_EXIT");
        return code ? std::atoi(code) : 0;
    }
    while (!closeAsked)
        pause();
    log("terminated");
    return writeCloseText() ? 0 : 3;
}
