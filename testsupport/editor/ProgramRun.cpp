/*
 * Keeps a program running inside the test process for the lifetime of one object. The window is
 * held by a QPointer, which turns null once the window is deleted; the destructor and close() use
 * that to tell whether anything is left to close.
 */
#include "testsupport/editor/ProgramRun.h"

#include "common/ProgramServices.h"
#include "common/cProfile.h"
#include "common/cRegistry.h"
#include "common/frmXpStyleLoader.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "common/mStartup.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace orvane::test {

ProgramRun::ProgramRun(ProgramServices& program) : m_program(program), m_previous(LinkedProgram)
{
    EXPECT_TRUE(cRegistry().WriteValue(SuiteRegistryKey, QStringLiteral("IniFileName"), SuiteSettingsFile, 1));
    Main(program);
    m_window = program.MainWindow();
    EXPECT_NE(m_window, nullptr) << "Main showed no main window";
}

ProgramRun::~ProgramRun()
{
    if (m_window) {
        EXPECT_TRUE(close()) << "the main window would not close";
    }
    frmXpStyleLoader::Unload();
    LinkedProgram = m_previous;
    if (!Profile)
        CreateProfile(m_program.ProgramSection());
}

QWidget* ProgramRun::mainWindow() const
{
    return m_window.data();
}

bool ProgramRun::close()
{
    if (!m_window)
        return true;
    const bool closed = m_window->close();
    // A deletion posted while closing is delivered now, so m_window is already null when the
    // caller next asks for it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!Profile)
        CreateProfile(m_program.ProgramSection());
    return closed;
}

} // namespace orvane::test
