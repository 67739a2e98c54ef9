#include "tamrel/TamrelProgram.h"

#include "tamrel/cDefaultStrings.h"
#include "tamrel/frmOptions.h"
#include "platform/ui/responder.h"

#include <QCoreApplication>
#include <QTimer>

namespace tamrel {

TamrelProgram::TamrelProgram(QStringList arguments) : m_Arguments(std::move(arguments)) {}

TamrelProgram::~TamrelProgram()
{
    platform::ui::setProgramTitle(QString());
    delete m_Main.data();
}

void TamrelProgram::CreateDefaultStrings()
{
    m_Strings = std::make_unique<cDefaultStrings>();
}

void TamrelProgram::ReleaseDefaultStrings()
{
    m_Strings.reset();
}

void TamrelProgram::ShowMainWindow()
{
    if (m_Main)
        return;
    // Message boxes that name no title take the program's, so that every
    // box says the same as the title bar and About.
    platform::ui::setProgramTitle(ProgramTitle());
    m_Main = new frmMain();
    m_Main->setAttribute(Qt::WA_DeleteOnClose);
    m_Main->Arguments = m_Arguments;
    m_Main->SetOptionsDialog([main = m_Main.data()] { frmOptions::ShowOptions(main); });
    m_Main->Form_Load();
    if (!m_Main->EndAfterScript) {
        m_Main->show();
        return;
    }
    // The window never shows: its first activation ends the program.
    QTimer::singleShot(0, m_Main, [this] {
        m_Main->Form_Activate();
        QCoreApplication::quit();
    });
}

QWidget* TamrelProgram::OptionsDialog() const
{
    return frmOptions::OpenDialog();
}

QString TamrelProgram::GetDefaultString(int lngID) const
{
    if (!m_Strings)
        return cDefaultStrings().GetDefaultString(lngID);
    return m_Strings->GetDefaultString(lngID);
}

} // namespace tamrel
