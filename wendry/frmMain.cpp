#include "wendry/frmMain.h"

#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "common/mStartup.h"
#include "platform/ui/controls.h"
#include "tamrel/shared/mWcxFtpIni.h"
#include "wendry/cSectionsData.h"
#include "wendry/cWendryProgram.h"
#include "wendry/mBatch.h"

#include <QCloseEvent>
#include <QPointer>

namespace wendry {

frmMain::frmMain(cWendryProgram& program) : m_program(program)
{
    setObjectName(QStringLiteral("frmMain"));
    Timer1 = new platform::ui::Timer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    connect(Timer1, &platform::ui::Timer::timer, this, &frmMain::Timer1_Timer);
}

frmMain::~frmMain() = default;

void frmMain::Form_Load()
{
    m_sections = std::make_unique<cSectionsData>();
    InitializeGlobals();
    CreateProfile(m_program.ProgramSection());
    ReadCommonSettings();
    tamrel::UserDefinedWcxftp = ProgramProfile().ReadValue(QStringLiteral("Common"), QStringLiteral("UserDefinedWcxftp"),
                                                           DataNotFoundString, SuiteSettingsFile, 4096);
    CreateCommonDialog(IsDataNotFound(CommanderPath) ? QString() : CommanderPath);
    setWindowTitle(m_program.ProgramTitle());

    if (ProcessCommandLine(m_program.Arguments, *m_sections)) {
        m_batchRan = true;
        // Hidden and far off screen until Timer1 unloads it.
        move(-100000, -100000);
        hide();
        Timer1->setInterval(m_program.BatchUnloadDelay);
        Timer1->setEnabled(true);
    }
}

void frmMain::Timer1_Timer()
{
    Timer1->setEnabled(false);
    close();
}

void frmMain::closeEvent(QCloseEvent* e)
{
    Form_Unload();
    QMainWindow::closeEvent(e);
}

void frmMain::Form_Unload()
{
    if (m_unloaded)
        return;
    m_unloaded = true;
    UnloadCommonObjects();
    deleteLater();
    // A hidden window's close does not end the application by itself.
    if (m_program.ProgramEnded)
        m_program.ProgramEnded();
}

} // namespace wendry
