/*
 * Takes the host down before its files are written and brings it back afterwards, reporting
 * failures in message boxes. CloseCommander asks, waits and returns a result that tells the caller
 * whether to write. StartCommander pauses, checks that no host runs, builds and checks the
 * arguments, picks a program, flushes pending writes and only then starts it. Delay paces both and
 * keeps events running, so other handlers can run in the middle of either call. The paths come
 * from globals such as WincmdIni, CommanderPath and CurrentCommanderPath, which are read here and
 * never set.
 */
#include "common/mHostRestart.h"

#include "common/NumberText.h"
#include "common/ProgramServices.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mHostLocation.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "platform/host/hostcontrol.h"
#include "platform/ini/profile.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/toolbar.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

const QString kHostProgram = QStringLiteral("Totalcmd.exe");
const QString kHostProgram64 = QStringLiteral("TOTALCMD64.EXE"); // all a 64-bit installation holds

// The host program a folder holds (any case), or an empty text.
QString HostProgramIn(const QString& strFolder)
{
    // The order decides: a folder that holds both programs gives Totalcmd.exe.
    for (const QString& name : {kHostProgram, kHostProgram64}) {
        const QString program = AddBackslash(strFolder) + name;
        if (FileExists(program))
            return program;
    }
    return QString();
}
const QString kCrLf = QStringLiteral("\r\n");

platform::ui::Answer Tell(const QString& strText, platform::ui::Buttons buttons, platform::ui::MessageIcon icon,
                          int defaultButton = 1)
{
    return platform::ui::msgBox(strText, buttons, icon, defaultButton, LinkedProgramTitle());
}

// [Common] TCRestartDelay in milliseconds.
int RestartDelay()
{
    const QString value =
        ProgramProfile().ReadValue(QStringLiteral("Common"), QStringLiteral("TCRestartDelay"),
                                   QStringLiteral("1000"), SuiteSettingsFile, 4096);
    return WholeNumber(value).value_or(1000);
}

// [<section>] ActiveLocked of the host settings file holds 2: that panel's
// tab is locked, and the host would open its own folder there instead of
// the one the user was in.
bool PanelLocked(const QString& strSection)
{
    const QString value = ProgramProfile().ReadValue(strSection, QStringLiteral("ActiveLocked"),
                                                     QStringLiteral("0"), WincmdIni, 4096);
    const std::optional<double> n = LeadingNumber(value);
    // 2 has an exact double value, so plain equality is enough; text without a number counts as
    // not locked.
    return n && *n == 2.0;
}

bool HasSwitch(const QStringList& arguments, const QString& strSwitch)
{
    return std::any_of(arguments.begin(), arguments.end(),
                       [&](const QString& a) { return a.startsWith(strSwitch, Qt::CaseInsensitive); });
}

} // namespace

void Delay(double sngMilliseconds)
{
    double length = sngMilliseconds;
    // With the default of 1000 a negative length becomes 500 ms. Dividing by 2.0 keeps the half of
    // an odd delay: 1001 gives 500.5.
    if (length < 0)
        length = RestartDelay() / 2.0;

    QElapsedTimer clock; // monotonic: a wait over midnight or a clock change still ends
    clock.start();
    QCoreApplication::processEvents();
    for (;;) {
        const double left = length - double(clock.elapsed());
        // A length of 0 still makes one pass: at 0 ms elapsed, left is 0 and not below 0, so the
        // loop sleeps 1 ms and then ends. Without an application object no event loop can run, so
        // the wait is given up.
        if (left < 0 || !QCoreApplication::instance())
            break;
        // Sleep in the event loop rather than spin: events still run at once.
        QEventLoop loop;
        // Rounded up and at least 1, because cutting 0.4 ms down to 0 would make the loop spin.
        // The clock is read again after each sleep, so a timer that fires early only leads to
        // another short sleep.
        QTimer::singleShot(std::max(1, int(std::ceil(left))), Qt::PreciseTimer, &loop, &QEventLoop::quit);
        loop.exec();
    }
}

CloseCommanderResult CloseCommander(double sngMilliseconds)
{
    // With no host running the question is skipped, but the Delay at the end still runs.
    if (FindCommanderWindow()) {
        platform::host::HostControl& host = platform::host::hostControl();
        // Where the system cannot bring it forward, closing still works.
        (void)host.bringToFront();
        // A failed request does not end the attempt: the wait follows all the same, and the error
        // is only shown if the host is still there afterwards.
        const platform::Result<> asked = host.askToClose();
        // A TCRestartDelay of 1000 waits up to 5000 ms, one of 8000 up to 8000 ms.
        const platform::Result<> ended = host.waitForExit(std::max(RestartDelay(), MinimumHostCloseWait));
        // The host is looked for again because the wait can fail although the host has gone by
        // now; the user is asked only about one that still runs.
        if (!ended.has_value() && FindCommanderWindow()) {
            // Writing now would be lost or mixed up when the host writes its
            // own settings as it finally closes.
            QString text = QStringLiteral("Total Commander is still running: it did not close when asked.");
            if (!asked.has_value())
                text += kCrLf + asked.error();
            text += kCrLf + kCrLf +
                    QStringLiteral("If you go on, your changes are saved while it runs, it may overwrite them "
                                   "when it closes, and it is not started again.") +
                    kCrLf + kCrLf + QStringLiteral("Save anyway?");
            // Button 2, No, is the default, so a hasty Enter does not save over a running host.
            // Every answer but Yes counts as Cancelled.
            const platform::ui::Answer answer =
                Tell(text, platform::ui::Buttons::YesNo, platform::ui::MessageIcon::Exclamation, 2);
            if (answer != platform::ui::Answer::Yes)
                return CloseCommanderResult::Cancelled;
            Delay(sngMilliseconds);
            return CloseCommanderResult::StillRunning;
        }
    }
    Delay(sngMilliseconds);
    return CloseCommanderResult::Closed;
}

QString GetPanelHistoryPath(bool blnRightPanel)
{
    return ProgramProfile().ReadValue(blnRightPanel ? QStringLiteral("RightHistory") : QStringLiteral("LeftHistory"),
                                      QStringLiteral("0"), QStringLiteral("c:\\"), WincmdIni, 4096);
}

StartCommanderResult StartCommander(const QStringList& strParameters, double sngMilliseconds)
{
    // The wait comes before the check. The other way round, a host that the user starts during the
    // wait would be missed and a second one started.
    Delay(sngMilliseconds);
    if (FindCommanderWindow())
        return StartCommanderResult::AlreadyRunning;

    // A file switch with no file (no settings file in use) is left out: the
    // host would take the empty name as its file.
    QStringList arguments;
    // Only a bare switch is dropped: "/I=" goes, "/i=C:\wincmd.ini" stays.
    for (const QString& argument : strParameters)
        if (argument.compare(QLatin1String("/i="), Qt::CaseInsensitive) != 0
            && argument.compare(QLatin1String("/f="), Qt::CaseInsensitive) != 0)
            arguments << argument;
    // A folder given by the caller wins over the history. Otherwise, with ActiveLocked=2 in
    // [RightTabs] and 0=d:\data in [RightHistory], the host gets "/R=d:\data".
    if (!HasSwitch(arguments, QStringLiteral("/R=")) && PanelLocked(QStringLiteral("RightTabs")))
        arguments << QStringLiteral("/R=") + GetPanelHistoryPath(true);
    if (!HasSwitch(arguments, QStringLiteral("/L=")) && PanelLocked(QStringLiteral("LeftTabs")))
        arguments << QStringLiteral("/L=") + GetPanelHistoryPath(false);

    // No Windows path holds a double quote; one here would change how the
    // host splits its command line.
    for (const QString& argument : std::as_const(arguments)) {
        // This runs after the panel folders were added, so paths read from the settings file are
        // checked as well as the caller's arguments.
        if (argument.contains(QLatin1Char('"'))) {
            Tell(QStringLiteral("Total Commander is not started, because this value holds a double quote, "
                                "which no path can hold:") +
                     kCrLf + kCrLf + argument,
                 platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
            return StartCommanderResult::Refused;
        }
    }

    QString program = HostProgramIn(CurrentCommanderPath);
    if (program.isEmpty()) {
        Tell(GetResourceString(3021) + QLatin1Char(' ') + AddBackslash(CurrentCommanderPath) + kHostProgram + kCrLf +
                 kCrLf + GetResourceString(3022),
             platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
        // Both sides get a backslash and case is ignored, so "C:\tc" and "c:\TC\" are one folder.
        // In that case there is no second place to look.
        if (AddBackslash(CommanderPath).compare(AddBackslash(CurrentCommanderPath), Qt::CaseInsensitive) == 0)
            return StartCommanderResult::ProgramMissing;
        // Only the local program changes; CurrentCommanderPath keeps its value. The user has just
        // been told of the missing program, so a second miss adds no message.
        program = HostProgramIn(CommanderPath);
        if (program.isEmpty())
            return StartCommanderResult::ProgramMissing;
    }
    // Checked after the fallback, so it covers whichever folder supplied the program.
    if (program.contains(QLatin1Char('"'))) {
        Tell(QStringLiteral("Total Commander is not started, because its path holds a double quote:") + kCrLf +
                 kCrLf + program,
             platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
        return StartCommanderResult::Refused;
    }

    // The host reads its files as it starts: every pending write goes first.
    if (const platform::Result<> flushed = platform::profile::flushAll(); !flushed.has_value()) {
        // A host started now would read the old content, so a failed flush ends the attempt.
        Tell(QStringLiteral("Total Commander is not started, because the settings could not be saved:") + kCrLf +
                 kCrLf + flushed.error(),
             platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        return StartCommanderResult::Failed;
    }
    if (const platform::Result<> started = platform::host::hostControl().start(program, arguments); !started.has_value()) {
        Tell(started.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
        return StartCommanderResult::Failed;
    }
    return StartCommanderResult::Started;
}

void UpdateRestartCommandState(const QString& strButtonKey, int lngPosition)
{
    QWidget* frmMain = LinkedProgram ? LinkedProgram->MainWindow() : nullptr;
    if (!frmMain)
        return;
    // Read once, so that the drop-down entry and the menu item agree even if the host ends in
    // between.
    const bool running = FindCommanderWindow();

    if (auto* bar = frmMain->findChild<platform::ui::Toolbar*>(QStringLiteral("Toolbar1"))) {
        const platform::ui::Button button = bar->button(strButtonKey);
        // Positions outside the menu are ignored: with three entries, 0 and 4 change nothing.
        if (button && lngPosition >= 1 && lngPosition <= button->menuCount()) {
            platform::ui::ButtonMenu entry = button->menuEntry(lngPosition);
            entry.enabled = running;
            // The entry was changed in a local copy; handing it back is what applies the new state
            // to the button.
            button->setMenuEntry(lngPosition, entry);
        }
    }
    if (QAction* restart = platform::ui::findMenuItem(frmMain, QStringLiteral("mnuFileSavenRestartTC"))) {
        const QAction* save = platform::ui::findMenuItem(frmMain, QStringLiteral("mnuFileSave"));
        // Without a mnuFileSave item the command stays disabled, even while the host runs.
        restart->setEnabled(running && save && save->isEnabled());
    }
}
