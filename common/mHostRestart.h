#pragma once

#include <QString>
#include <QStringList>

// Closing the host before an editor writes the host's files and starting it
// again afterwards, so that it reads them. A save that restarts the host
// runs CloseCommander, writes (only when it did not answer Cancelled), then
// StartCommander. Everything runs on the user-interface thread; the waits
// let pending window events run.

// The least time CloseCommander waits for the host to end, whatever
// [Common] TCRestartDelay says: a host under Wine takes a while to write its
// settings and go.
inline constexpr int MinimumHostCloseWait = 5000;

// Waits sngMilliseconds, letting pending window events run (at least once).
// A negative length waits half of [Common] TCRestartDelay of the suite
// settings file (default 1000; a value that is not a whole number counts as
// 1000). Measured on a clock that never goes back.
void Delay(double sngMilliseconds);

enum class CloseCommanderResult {
    // No host runs now: it closed, or none was running.
    Closed,
    // The host did not close, and the user chose to go on: the caller may
    // write its files; StartCommander will not start a second host.
    StillRunning,
    // The host did not close, and the user chose not to go on: the caller
    // writes nothing.
    Cancelled,
};

// Asks the running host to close and waits until it has ended, at most
// TCRestartDelay and never less than MinimumHostCloseWait. When it is still
// running then, asks the user whether to go on anyway. Then Delay with
// sngMilliseconds (not after Cancelled).
CloseCommanderResult CloseCommander(double sngMilliseconds);

enum class StartCommanderResult {
    Started,
    // A host runs already; a second one is never started.
    AlreadyRunning,
    // Neither host folder holds the host program; the user was told.
    ProgramMissing,
    // An argument or the program path holds a double quote; the user was told.
    Refused,
    // Pending settings could not be written, or the program did not start;
    // the user was told why.
    Failed,
};

// Delay with sngMilliseconds, then starts the host program with
// strParameters, each element one argument exactly as the host reads it
// ("/i=" followed by the settings file, no quotes around it; "/i=" or "/f="
// without a file is left out). Unless an
// argument already begins with "/R=" (any case), "/R=" and the right panel's
// newest folder are added when [RightTabs] ActiveLocked of the host settings
// file is 2; then the same with "/L=" and [LeftTabs]. The program is
// Totalcmd.exe in the current host folder, else in the host folder (the
// missing first one is reported). Pending settings writes go to disk first.
StartCommanderResult StartCommander(const QStringList& strParameters, double sngMilliseconds);

// The panel's newest folder from the host settings file ([RightHistory] or
// [LeftHistory] key 0, default "c:\"), as one argument needs it: unquoted.
QString GetPanelHistoryPath(bool blnRightPanel);

// Offers the save-and-restart command only while the host runs: enables
// entry lngPosition (from 1) of the drop-down menu of button strButtonKey of
// the main window's Toolbar1 and gives mnuFileSavenRestartTC the enabled
// state of mnuFileSave; with no host running, disables both.
void UpdateRestartCommandState(const QString& strButtonKey, int lngPosition);
