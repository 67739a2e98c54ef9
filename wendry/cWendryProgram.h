#pragma once

#include <QPointer>
#include <QStringList>

#include "common/ProgramServices.h"
#include "common/MainWindowServices.h"

#include <functional>
#include <memory>

namespace wendry {

class cDefaultStrings;
class frmMain;

// Wendry as the common library sees it: its section, title, built-in texts
// and main window. One object lives for the whole run.
class cWendryProgram : public ProgramServices {
public:
    cWendryProgram();
    ~cWendryProgram() override;

    void CreateDefaultStrings() override;
    void ReleaseDefaultStrings() override;
    void ShowMainWindow() override;
    void UnloadOptionsDialog() override {}
    QString ProgramSection() const override;
    QString ProgramTitle() const override;
    QString GetDefaultString(int lngID) const override;
    QWidget* MainWindow() const override;
    QWidget* OptionsDialog() const override;
    FindServices* Find() const override;
    ToolbarServices* Toolbar() const override;
    // Wendry has no tree to rename in: the tree editors' choice stays theirs.
    bool ReadsOneClickToRenameItem() const override { return false; }

    // The program's arguments, without its own name.
    QStringList Arguments;
    // What ends the program once its main window has unloaded (the
    // application's quit; tests watch it instead).
    std::function<void()> ProgramEnded;
    // How long the hidden window waits after a batch run before it unloads;
    // tests shorten it.
    int BatchUnloadDelay = 30000;

    frmMain* Main() const { return m_main; }

private:
    std::unique_ptr<cDefaultStrings> m_strings;
    QPointer<frmMain> m_main;
};

} // namespace wendry
