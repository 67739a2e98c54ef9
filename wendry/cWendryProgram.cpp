/*
 * Owns the main window and the built-in texts and hands them to the common library. Texts come
 * back empty outside the span from CreateDefaultStrings to ReleaseDefaultStrings, and the window
 * getters give null until ShowMainWindow has made the window.
 */
#include "wendry/cWendryProgram.h"

#include "wendry/cDefaultStrings.h"
#include "wendry/frmMain.h"

namespace wendry {

cWendryProgram::cWendryProgram() = default;

cWendryProgram::~cWendryProgram()
{
    // The QPointer is already null if the window was deleted elsewhere, so it is not deleted
    // twice.
    delete m_main;
}

void cWendryProgram::CreateDefaultStrings()
{
    m_strings = std::make_unique<cDefaultStrings>();
}

void cWendryProgram::ReleaseDefaultStrings()
{
    m_strings.reset();
}

void cWendryProgram::ShowMainWindow()
{
    if (m_main)
        return;
    m_main = new frmMain(*this);
    m_main->Form_Load();
    // After a batch run the window stays hidden, which is known only once Form_Load is done.
    if (!m_main->BatchRan())
        m_main->show();
}

QString cWendryProgram::ProgramSection() const
{
    return QStringLiteral("Wendry");
}

QString cWendryProgram::ProgramTitle() const
{
    return QStringLiteral("Orvane TC Wendry");
}

QString cWendryProgram::GetDefaultString(int lngID) const
{
    return m_strings ? m_strings->GetDefaultString(lngID) : QString();
}

QWidget* cWendryProgram::OptionsDialog() const
{
    return m_main ? m_main->OptionsWindow() : nullptr;
}

FindServices* cWendryProgram::Find() const
{
    return m_main;
}

ToolbarServices* cWendryProgram::Toolbar() const
{
    return m_main;
}

QWidget* cWendryProgram::MainWindow() const
{
    return m_main;
}

} // namespace wendry
