#pragma once

#include <QPointer>

#include <memory>

#include "common/ProgramServices.h"
#include "fennox/frmMain.h"

namespace fennox {

class cDefaultStrings;

// What the common library asks of Fennox: its section, title and texts, its
// main window and the pieces of it the shared windows call.
class FennoxProgram : public ProgramServices {
public:
    FennoxProgram();
    ~FennoxProgram() override;

    void CreateDefaultStrings() override;
    void ReleaseDefaultStrings() override;
    // Makes the main window, runs its load step and shows it.
    void ShowMainWindow() override;
    void UnloadOptionsDialog() override {}
    QString ProgramSection() const override;
    QString ProgramTitle() const override;
    QString GetDefaultString(int lngID) const override;
    QWidget* MainWindow() const override;
    QWidget* OptionsDialog() const override { return m_Main ? m_Main->OptionsWindow.data() : nullptr; }
    // Fennox has no tree to rename in.
    bool ReadsOneClickToRenameItem() const override { return false; }
    FindServices* Find() const override;
    ToolbarServices* Toolbar() const override;

    frmMain* Main() const { return m_Main; }

private:
    std::unique_ptr<cDefaultStrings> m_Strings;
    QPointer<frmMain> m_Main;
};

} // namespace fennox
