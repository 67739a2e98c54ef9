#include "velmot/VelmotProgram.h"

#include "platform/core/paths.h"
#include "velmot/cDefaultStrings.h"
#include "velmot/frmMain.h"

#include <QDialog>

#include <utility>

namespace velmot {

QString CommandLineDocument(const QStringList& arguments)
{
    if (arguments.isEmpty())
        return {};
    QString file = arguments.first();
    // The desktop hands over host paths; inside, every path is in Windows form.
    if (file.startsWith(QLatin1Char('/')))
        file = platform::toWindowsPath(file);
    return file;
}

Program::Program(QString strCommandLine) : m_CommandLine(std::move(strCommandLine)) {}

Program::~Program() = default;

void Program::CreateDefaultStrings()
{
    m_Strings = std::make_unique<cDefaultStrings>();
}

void Program::ReleaseDefaultStrings()
{
    m_Strings.reset();
}

QString Program::GetDefaultString(int lngID) const
{
    // Texts asked before the table exists or after it went still come from
    // the built-in table.
    if (!m_Strings) {
        static const cDefaultStrings builtIn;
        return builtIn.GetDefaultString(lngID);
    }
    return m_Strings->GetDefaultString(lngID);
}

void Program::ShowMainWindow()
{
    m_Window = std::make_unique<frmMain>(m_CommandLine);
    m_Window->Form_Load();
    m_Window->show();
}

QWidget* Program::MainWindow() const
{
    return m_Window.get();
}

void Program::ShowControls(bool blnVisible)
{
    if (m_Window)
        m_Window->ShowControls(blnVisible);
}

ToolbarServices* Program::Toolbar() const
{
    return m_Window.get();
}

QWidget* Program::OptionsDialog() const
{
    return m_Window ? m_Window->OptionsWindow.data() : nullptr;
}

FindServices* Program::Find() const
{
    return m_Window ? m_Window->FindSteps() : nullptr;
}

} // namespace velmot
