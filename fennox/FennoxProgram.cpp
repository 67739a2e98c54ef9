#include "fennox/FennoxProgram.h"

#include "fennox/Module1.h"
#include "fennox/cDefaultStrings.h"
#include "fennox/frmMain.h"

#include "common/cSplitter.h"

namespace fennox {

FennoxProgram::FennoxProgram() = default;

FennoxProgram::~FennoxProgram()
{
    delete m_Main.data();
}

void FennoxProgram::CreateDefaultStrings()
{
    m_Strings = std::make_unique<cDefaultStrings>();
}

void FennoxProgram::ReleaseDefaultStrings()
{
    m_Strings.reset();
}

void FennoxProgram::ShowMainWindow()
{
    if (m_Main)
        return;
    m_Main = new frmMain();
    m_Main->setAttribute(Qt::WA_DeleteOnClose);
    m_Main->Form_Load();
    m_Main->show();
}

QString FennoxProgram::ProgramSection() const
{
    return ProgramSectionName;
}

QString FennoxProgram::ProgramTitle() const
{
    // The suite's form, as the other editors name themselves.
    return QStringLiteral("Orvane TC Fennox");
}

QString FennoxProgram::GetDefaultString(int lngID) const
{
    // Texts are asked for before and after the table's life (start-up
    // messages, the last unload): a fresh table answers then.
    if (!m_Strings)
        return cDefaultStrings().GetDefaultString(lngID);
    return m_Strings->GetDefaultString(lngID);
}

QWidget* FennoxProgram::MainWindow() const
{
    return m_Main;
}

FindServices* FennoxProgram::Find() const
{
    return m_Main;
}

ToolbarServices* FennoxProgram::Toolbar() const
{
    return m_Main;
}

} // namespace fennox
