/*
 * Finds the running host program in the process table, closes it, waits for it, brings its window
 * forward or starts it. Processes come from a /proc folder and windows from the X display, and a
 * window is tied to a process by its process id or, when it has none, by its class. Closing takes
 * two calls in order: askToClose sends the requests and notes in m_asked which processes got one,
 * then waitForExit waits and deals with those that did not answer. A process that cannot be asked,
 * or does not answer, gets SIGTERM only after the user agrees. m_report collects what was done
 * during one such round.
 */
#include "platform/host/hostcontrol.h"

#include "platform/host/process.h"
#include "platform/host/x11windows.h"
#include "platform/ui/responder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace platform::host {

namespace {

// Gives at most 64 KiB, and an empty array when the file cannot be opened. A process may end
// between two reads, so callers take empty as "nothing known" and not as an error.
QByteArray readSmallFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(64 * 1024);
}

// The real user id and the state letter from /proc/PID/status.
bool readStatus(const QString& pidFolder, qint64& uid, QChar& state)
{
    const QByteArray status = readSmallFile(pidFolder + QStringLiteral("/status"));
    bool haveUid = false;
    // Stays when there is no State line; the caller then treats the process as neither ended nor
    // dead.
    state = QLatin1Char('?');
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith("Uid:")) {
            // The line holds four ids separated by tabs, the real one first:
            // "Uid:\t1000\t1000\t1000\t1000" becomes "1000 1000 1000 1000", and field 0 gives
            // 1000.
            const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
            bool ok = false;
            uid = fields.value(0).toLongLong(&ok);
            haveUid = ok;
        } else if (line.startsWith("State:")) {
            const QByteArray v = line.mid(6).trimmed();
            if (!v.isEmpty())
                state = QLatin1Char(v.at(0));
        }
    }
    // Success rests on the user id alone, as a process without a known owner must not be taken for
    // the user's own.
    return haveUid;
}

// The file-name part of a program path in either form.
QString fileNamePart(const QString& path)
{
    // The later of the two separators counts: in "C:\a\b.exe" the last backslash is at 4, so the
    // name starts at 5. Without a separator both searches give -1 and the whole text is returned.
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

// The kernel keeps at most 15 characters of a program name.
constexpr int commLength = 15;

// Hands out the pointer itself by reference, so that hostControl can fill it on first use and
// setHostControl can replace it.
std::unique_ptr<HostControl>& currentControl()
{
    static std::unique_ptr<HostControl> control;
    return control;
}

} // namespace

ProcessHostControl::ProcessHostControl()
    : ProcessHostControl(Options{})
{
}

ProcessHostControl::ProcessHostControl(Options options)
    : m_options(std::move(options))
{
    // A negative id stands for the user who runs this program; getuid gives the real id, the same
    // kind that readStatus takes from the process table.
    if (m_options.uid < 0)
        m_options.uid = static_cast<qint64>(getuid());
}

bool ProcessHostControl::matchesName(const QString& programText) const
{
    const QString name = fileNamePart(programText);
    for (const QString& wanted : m_options.programNames) {
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ProcessHostControl::isHostProcess(const QString& pidFolder) const
{
    qint64 uid = -1;
    QChar state;
    if (!readStatus(pidFolder, uid, state) || uid != m_options.uid)
        return false;
    // A process that has ended but is not yet reaped is no longer running.
    if (state == QLatin1Char('Z') || state == QLatin1Char('X'))
        return false;

    // Under Wine the first argument is the program's Windows path
    // ("C:\tc\TOTALCMD64.EXE"); while Wine's loader is still starting it,
    // the program path follows the loader's own.
    const QList<QByteArray> argv = readSmallFile(pidFolder + QStringLiteral("/cmdline")).split('\0');
    // For "/usr/bin/wine64-preloader", "/usr/bin/wine64", "C:\a\b.exe" the first two are passed
    // over as loaders and the third is compared. Three arguments are looked at at most.
    for (int i = 0; i < argv.size() && i < 3; ++i) {
        const QString arg = QString::fromLocal8Bit(argv.at(i));
        if (matchesName(arg))
            return true;
        // The first argument that is neither the host nor a loader ends the search. Otherwise an
        // editor started with the host's program file as its argument would be taken for the host.
        if (!fileNamePart(arg).startsWith(QLatin1String("wine"), Qt::CaseInsensitive))
            break;
    }

    // The fallback when the arguments do not tell; the file ends in a line feed, which has to go
    // before the length is compared.
    const QString comm = QString::fromLocal8Bit(readSmallFile(pidFolder + QStringLiteral("/comm")).trimmed());
    if (comm.isEmpty())
        return false;
    // A name cut by the kernel is accepted as a beginning, but only at full length: for a wanted
    // "ABCDEFGH12345678.EXE" the kernel's "ABCDEFGH1234567" matches, while a shorter "ABCDEFGH"
    // does not.
    for (const QString& wanted : m_options.programNames) {
        if (comm.compare(wanted, Qt::CaseInsensitive) == 0 ||
            (comm.size() == commLength && wanted.startsWith(comm, Qt::CaseInsensitive)))
            return true;
    }
    return false;
}

QList<qint64> ProcessHostControl::hostProcesses() const
{
    QList<qint64> found;
    const qint64 self = QCoreApplication::applicationPid();
    const QDir root(m_options.procRoot);
    // The process folders are those with a number for a name; others in the same place are
    // skipped, and so is this program itself.
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric || pid <= 0 || pid == self)
            continue;
        if (isHostProcess(root.filePath(entry)))
            found << pid;
    }
    // The folder list is ordered as text, where "10" comes before "9"; callers get the ids in
    // numeric order.
    std::sort(found.begin(), found.end());
    return found;
}

bool ProcessHostControl::isRunning()
{
    return !hostProcesses().isEmpty();
}

// A process id of 0 or more decides alone, by membership in pids. Only a window with a negative
// id, which names no process, is judged by its instance or class name.
bool ProcessHostControl::isHostWindow(const x11::TopLevel& window, const QList<qint64>& pids) const
{
    // A window of another process (another user's host, another program) is
    // never the host's, whatever its class.
    if (window.pid >= 0)
        return pids.contains(window.pid);
    return matchesName(window.instance) || matchesName(window.windowClass);
}

bool ProcessHostControl::confirmEnd(const QString& reason)
{
    const QString crLf = QStringLiteral("\r\n");
    const QString question =
        QStringLiteral("Total Commander cannot be closed the way its close button does: %1.").arg(reason) + crLf +
        crLf +
        QStringLiteral("It can only be ended. Then what it keeps until it closes is lost: the changes to its "
                       "history lists, the folders of its panels and its window layout since it was started.") +
        crLf + crLf + QStringLiteral("End Total Commander anyway?");
    // A callback in the options takes the place of the message box, so the question can be
    // answered without a window.
    if (m_options.confirmEnd)
        return m_options.confirmEnd(question);
    return platform::ui::msgBox(question, platform::ui::Buttons::YesNo, platform::ui::MessageIcon::Exclamation, 2) ==
           platform::ui::Answer::Yes;
}

// Sends SIGTERM and does not wait: success means the signals were sent or the process was already
// gone, so the caller still has to wait for the exit. When the user declines, nothing is signalled
// and the failure carries the reason.
Result<> ProcessHostControl::end(const QList<qint64>& pids, const QString& reason)
{
    if (!confirmEnd(reason))
        return Result<>::failure(QStringLiteral("Total Commander was not closed: %1.").arg(reason));
    QStringList failed;
    for (const qint64 pid : pids) {
        m_asked.removeAll(pid);
        // ESRCH means the process ended by itself in the meantime, which is the result wanted.
        // Another error is noted and the loop goes on, so one process that cannot be signalled
        // does not spare the rest.
        if (::kill(static_cast<pid_t>(pid), SIGTERM) != 0 && errno != ESRCH)
            failed << QStringLiteral("%1 (%2)").arg(pid).arg(QString::fromLocal8Bit(std::strerror(errno)));
        else
            m_report << QStringLiteral("process %1 ended: %2").arg(pid).arg(reason);
    }
    if (!failed.isEmpty())
        return Result<>::failure(QStringLiteral("Cannot end Total Commander: process %1.")
                                   .arg(failed.join(QStringLiteral(", "))));
    return Result<>::success();
}

Result<> ProcessHostControl::askToClose()
{
    // Both lists describe one round; ids left from an earlier one could otherwise make a process
    // count as asked when it was not.
    m_asked.clear();
    m_report.clear();
    // Every instance is asked: one left running would write its old
    // settings back over the changed files when it ends.
    const QList<qint64> pids = hostProcesses();
    if (pids.isEmpty())
        return Result<>::success();

    QString reason;
    bool askedUnknown = false;
    // When the display cannot be opened, reason keeps the explanation from open, no process counts
    // as asked, and all of them go to end below.
    if (const auto display = x11::Display::open(m_options.display, &reason)) {
        const QList<x11::TopLevel> windows = display->topLevels();
        for (const x11::TopLevel& window : windows) {
            if (!isHostWindow(window, pids))
                continue;
            // Each window of the host gets its request, also several of one process; m_asked still
            // holds that process once.
            display->askToClose(window.id);
            m_report << QStringLiteral("window 0x%1 (%2) asked to close")
                            .arg(window.id, 0, 16)
                            .arg(window.pid < 0 ? QStringLiteral("its class") : QStringLiteral("process %1").arg(window.pid));
            if (window.pid < 0)
                askedUnknown = true;
            else if (!m_asked.contains(window.pid))
                m_asked << window.pid;
        }
        // Set even when windows were found, because it is used only for processes left without a
        // request.
        reason = QStringLiteral("no window of it was found on the X display %1").arg(display->name());
        // A display that stops answering is no display: whether a request
        // reached a window is unknown, so none counts as asked.
        if (!display->sync()) {
            reason = display->failure();
            m_asked.clear();
            m_report.clear();
            askedUnknown = false;
        }
    }
    // A window that names no process may be any of them: each gets its time.
    if (askedUnknown)
        m_asked = pids;
    // With processes 10 and 20 and a window of 10 only, m_asked is {10} and 20 is put to the user
    // for ending. Had there been a window without a process id as well, m_asked would be {10, 20}
    // and nobody would be ended here.
    QList<qint64> unreached;
    for (const qint64 pid : pids) {
        if (!m_asked.contains(pid))
            unreached << pid;
    }
    if (unreached.isEmpty())
        return Result<>::success();
    return end(unreached, reason);
}

Result<> ProcessHostControl::waitUntilGone(int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    constexpr int stepMs = 25;
    // Pending events run at least once, however long a look at the process
    // table takes.
    bool eventsRan = false;
    while (isRunning()) {
        const qint64 left = timeoutMs - clock.elapsed();
        // A limit of 0 still gets one step, since the time being up counts only after events have
        // run.
        if (left <= 0 && eventsRan)
            return Result<>::failure(
                QStringLiteral("Total Commander did not close within %1 milliseconds.").arg(timeoutMs));
        // The step never passes the limit by much: 400 left gives 25, 7 left gives 7, and 0 or
        // less gives 1, so the timer always has a positive time.
        const int step = static_cast<int>(std::clamp<qint64>(left, 1, stepMs));
        // With an application object a local event loop does the waiting, so windows keep painting
        // and timers keep firing; other code of the program can therefore run before this returns.
        // Without one there are no events to serve and a plain sleep is enough.
        if (QCoreApplication::instance()) {
            QEventLoop loop;
            QTimer::singleShot(step, &loop, &QEventLoop::quit);
            loop.exec();
        } else {
            QThread::msleep(static_cast<unsigned long>(step));
        }
        eventsRan = true;
    }
    return Result<>::success();
}

// Second half of closing, after askToClose. Only processes that were asked and are still there are
// offered for ending; with 10 asked and 10 and 20 running, that is 10 alone. If none of the asked
// ones remains, the result of the first wait is returned as it is.
Result<> ProcessHostControl::waitForExit(int timeoutMs)
{
    const Result<> gone = waitUntilGone(timeoutMs);
    QList<qint64> unanswered;
    if (!gone.has_value()) {
        for (const qint64 pid : hostProcesses()) {
            if (m_asked.contains(pid))
                unanswered << pid;
        }
    }
    // The round is over whatever follows, so a later wait without new requests offers nothing for
    // ending.
    m_asked.clear();
    if (unanswered.isEmpty())
        return gone;
    // The limit is shown in seconds with its fraction: 1500 milliseconds reads as "1.5 seconds".
    const Result<> ended =
        end(unanswered, QStringLiteral("it did not answer its close request within %1 seconds").arg(timeoutMs / 1000.0));
    if (!ended.has_value())
        return ended;
    // SIGTERM leaves the process time to finish, so the exit is awaited again with a limit of its
    // own. This wait covers all host processes, not just those signalled.
    return waitUntilGone(m_options.endWaitMs);
}

Result<> ProcessHostControl::bringToFront()
{
    const QString cannot = QStringLiteral("Cannot bring Total Commander's window to the front: %1.");
    const QList<qint64> pids = hostProcesses();
    if (pids.isEmpty())
        return Result<>::failure(cannot.arg(QStringLiteral("it is not running")));
    QString reason;
    const auto display = x11::Display::open(m_options.display, &reason);
    if (!display)
        return Result<>::failure(cannot.arg(reason));
    std::optional<x11::TopLevel> main;
    const QList<x11::TopLevel> windows = display->topLevels();
    // Checked before the search, so that a display that failed while listing is reported as such
    // and not as a missing window.
    if (!display->failure().isEmpty())
        return Result<>::failure(cannot.arg(display->failure()));
    for (const x11::TopLevel& window : windows) {
        // The first host window is kept as a fallback and gives way only to a shown one without an
        // owner. From a hidden A, a shown dialog B and a shown, unowned C, the choice goes from A
        // to C; a later window like C no longer replaces it.
        if (!isHostWindow(window, pids))
            continue;
        // The main window is shown and belongs to no other window.
        if (!main || (window.viewable && !window.transient && (!main->viewable || main->transient)))
            main = window;
    }
    if (!main)
        return Result<>::failure(
            cannot.arg(QStringLiteral("no window of it was found on the X display %1").arg(display->name())));
    display->activate(main->id);
    // The request is confirmed only by the display still answering; without this a lost connection
    // would pass for success.
    if (!display->sync())
        return Result<>::failure(cannot.arg(display->failure()));
    return Result<>::success();
}

Result<> ProcessHostControl::start(const QString& windowsProgramPath, const QStringList& arguments)
{
    return process::startProgram(windowsProgramPath, arguments);
}

// Makes the process-based control on first use unless another was set before. The reference is
// good only until setHostControl replaces the object.
HostControl& hostControl()
{
    auto& control = currentControl();
    if (!control)
        control = std::make_unique<ProcessHostControl>();
    return *control;
}

// Takes ownership and destroys the control held so far. A null pointer brings back the default,
// which the next hostControl call creates afresh.
void setHostControl(std::unique_ptr<HostControl> control)
{
    currentControl() = std::move(control);
}

} // namespace platform::host
