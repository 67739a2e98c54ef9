#pragma once

#include <QPointer>
#include <QStringList>

#include <memory>

#include "common/ProgramServices.h"
#include "tamrel/frmMain.h"

namespace tamrel {

class cDefaultStrings;

// What the common library asks of Tamrel: its section, title and texts, its
// main window and the pieces of it the shared windows call.
class TamrelProgram : public ProgramServices {
public:
    // The program's arguments, without its own name.
    explicit TamrelProgram(QStringList arguments = {});
    ~TamrelProgram() override;

    void CreateDefaultStrings() override;
    void ReleaseDefaultStrings() override;
    // Makes the main window and runs its load step; shows it unless a script
    // on the command line ended the program.
    void ShowMainWindow() override;
    void UnloadOptionsDialog() override {}
    QString ProgramSection() const override { return QStringLiteral("Tamrel"); }
    // The suite's form, as the other editors name themselves.
    QString ProgramTitle() const override { return QStringLiteral("Orvane TC Tamrel"); }
    QString GetDefaultString(int lngID) const override;
    QWidget* MainWindow() const override { return m_Main; }
    // The options dialog while it is open.
    QWidget* OptionsDialog() const override;
    ToolbarServices* Toolbar() const override { return m_Main; }
    FindServices* Find() const override { return m_Main; }

    frmMain* Main() const { return m_Main; }

private:
    QStringList m_Arguments;
    std::unique_ptr<cDefaultStrings> m_Strings;
    QPointer<frmMain> m_Main;
};

} // namespace tamrel
