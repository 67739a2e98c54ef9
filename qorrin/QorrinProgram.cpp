#include "qorrin/QorrinProgram.h"

#include "qorrin/cDefaultStrings.h"
#include "qorrin/mProgramSettings.h"

namespace qorrin {

QorrinProgram::QorrinProgram(QStringList arguments) : m_Arguments(std::move(arguments)) {}

QorrinProgram::~QorrinProgram()
{
    delete m_Main.data();
}

void QorrinProgram::CreateDefaultStrings()
{
    m_Strings = std::make_unique<cDefaultStrings>();
}

void QorrinProgram::ReleaseDefaultStrings()
{
    m_Strings.reset();
}

void QorrinProgram::ShowMainWindow()
{
    if (m_Main)
        return;
    m_Main = new frmMain(m_Arguments);
    m_Main->setAttribute(Qt::WA_DeleteOnClose);
    m_Main->Form_Load();
    m_Main->show();
}

int QorrinProgram::CurrentMode() const
{
    // Before the command line is read, the start menu's section.
    return m_Main && m_Main->Mode != 0 ? m_Main->Mode : 1;
}

QString QorrinProgram::ProgramSection() const
{
    return ModeSection(CurrentMode());
}

QString QorrinProgram::ProgramTitle() const
{
    return ModeTitle(CurrentMode());
}

QString QorrinProgram::GetDefaultString(int lngID) const
{
    // Texts are asked for before and after the table's life: a table of the
    // same fixed texts answers then.
    if (!m_Strings) {
        static const cDefaultStrings outside;
        return outside.GetDefaultString(lngID);
    }
    return m_Strings->GetDefaultString(lngID);
}

QWidget* QorrinProgram::MainWindow() const
{
    return m_Main;
}

bool QorrinProgram::KeepsAlwaysRestartTC() const
{
    return CurrentMode() != 2;
}

void QorrinProgram::ShowControls(bool blnVisible)
{
    if (m_Main)
        m_Main->ShowControls(blnVisible);
}

ToolbarServices* QorrinProgram::Toolbar() const
{
    return m_Main;
}

FindServices* QorrinProgram::Find() const
{
    return m_Main ? m_Main->FindSteps() : nullptr;
}

MnemonicServices* QorrinProgram::Mnemonics() const
{
    return m_Main ? m_Main->MnemonicChecks() : nullptr;
}

} // namespace qorrin
