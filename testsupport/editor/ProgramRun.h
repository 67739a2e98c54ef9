#pragma once

#include <QPointer>
#include <QWidget>

class ProgramServices;

namespace orvane::test {

// A program of the suite started in-process the way its main() starts it:
// through common's Main, which shows the main window (its load step runs)
// and returns. The suite settings file is the test's SuiteSettingsFile: it
// is stored as the registry's IniFileName first, since Main locates the file
// anew. The test then drives the window; close() closes it as the user
// would (its unload runs; questions go to the test's script).
//
// At the end a window still open is closed, the loader window unloaded and
// the program linked before comes back. After the window's unload released
// the shared settings object, a new one is made for the program's section so
// the test can read what was stored.
class ProgramRun {
public:
    explicit ProgramRun(ProgramServices& program);
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    // The main window while it is open, else null.
    QWidget* mainWindow() const;
    // Closes the main window as the user's close button does; true when it
    // is gone (false when its close question was answered Cancel).
    bool close();

private:
    ProgramServices& m_program;
    ProgramServices* m_previous;
    QPointer<QWidget> m_window;
};

} // namespace orvane::test
