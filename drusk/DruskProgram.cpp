/*
 * Owns the default texts and the main window, and hands the window out under the interfaces that
 * shared code asks for. Until ShowMainWindow has run, those accessors return null and ShowControls
 * does nothing.
 */
#include "drusk/DruskProgram.h"

#include "drusk/cDefaultStrings.h"
#include "drusk/frmMain.h"
#include "drusk/mProgramSettings.h"
#include "platform/core/paths.h"

#include <utility>

namespace drusk {

QString CommandLineDocument(const QStringList& arguments)
{
    // A path with a space may arrive in pieces: "/home/my" and "file.txt" become one line again.
    QString line = arguments.join(QLatin1Char(' '));
    // A lone quote both starts and ends the line, so the length check leaves it alone. Quotes go
    // first, so that a quoted host path is converted too.
    if (line.size() >= 2 && line.startsWith(QLatin1Char('"')) && line.endsWith(QLatin1Char('"')))
        line = line.mid(1, line.size() - 2);
    // The desktop hands over host paths; inside, every path is in Windows form.
    if (line.startsWith(QLatin1Char('/')))
        line = platform::toWindowsPath(line);
    return line;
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
    // Texts asked before the table exists or after it went (a message at
    // exit) still come from the built-in table.
    if (!m_Strings) {
        static const cDefaultStrings builtIn;
        return builtIn.GetDefaultString(lngID);
    }
    return m_Strings->GetDefaultString(lngID);
}

void Program::ShowMainWindow()
{
    m_Window = std::make_unique<frmMain>(m_CommandLine);
    // The form is loaded before it is shown, so it does not appear half filled.
    m_Window->Form_Load();
    m_Window->show();
}

QWidget* Program::MainWindow() const
{
    return m_Window.get();
}

QWidget* Program::OptionsDialog() const
{
    return m_Window ? m_Window->OptionsWindow.data() : nullptr;
}

void Program::ShowControls(bool blnVisible)
{
    if (m_Window)
        m_Window->ShowControls(blnVisible);
}

FindServices* Program::Find() const
{
    return m_Window.get();
}

ToolbarServices* Program::Toolbar() const
{
    return m_Window.get();
}

MnemonicServices* Program::Mnemonics() const
{
    return m_Window ? m_Window->MnemonicChecks() : nullptr;
}

int Program::UseDefaultIcons() const
{
    // The namespace is needed, because inside the class the bare name means this method.
    return drusk::UseDefaultIcons;
}

int Program::IconsSize() const
{
    return drusk::IconsSize;
}

int Program::ShowInternalCommandIcon() const
{
    return drusk::ShowInternalCommandIcon;
}

} // namespace drusk
