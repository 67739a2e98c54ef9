#include "launcher/Module1.h"

#include "common/ProgramServices.h"
#include "common/cRegistry.h"
#include "common/frmXpStyleLoader.h"
#include "common/mAppVersion.h"
#include "launcher/cDefaultStrings.h"
#include "launcher/frmMain.h"
#include "platform/core/paths.h"
#include "platform/ui/responder.h"

#include <QPointer>

namespace launcher {

namespace {

QString& programFolderOverride()
{
    static QString folder;
    return folder;
}

// What the loader window calls back: it shows the main window.
class LauncherProgram : public ProgramServices {
public:
    void CreateDefaultStrings() override {}  // frmMain makes its own table in its load step
    void ReleaseDefaultStrings() override {}
    void UnloadOptionsDialog() override {}   // the launcher has none
    QString ProgramSection() const override { return QStringLiteral("OrvaneTCEditors"); }
    QString ProgramTitle() const override { return AppTitle; }
    QString GetDefaultString(int lngID) const override { return m_Texts.GetDefaultString(lngID); }
    QWidget* MainWindow() const override { return m_Form; }
    QWidget* OptionsDialog() const override { return nullptr; }

    void ShowMainWindow() override
    {
        auto* form = new frmMain;
        if (!form->Form_Load()) {
            delete form;
            return;
        }
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        m_Form = form;
    }

    QPointer<frmMain> m_Form;
    cDefaultStrings m_Texts;
};

} // namespace

frmMain* Main()
{
    platform::ui::setProgramTitle(AppTitle);
    static LauncherProgram program;
    program.m_Form = nullptr;
    // The loader stays loaded until the main window unloads it; a second start
    // needs it fresh.
    frmXpStyleLoader::Unload();
    ShowRegistryStoreProblem(program.ProgramTitle());
    frmXpStyleLoader::Show(program);
    if (!program.m_Form)
        frmXpStyleLoader::Unload();
    return program.m_Form;
}

QString GetAppVersion()
{
    return ::GetAppVersion();
}

QString LauncherFolder()
{
    return programFolderOverride().isEmpty() ? platform::programFolder() : programFolderOverride();
}

void SetProgramFolder(const QString& windowsFolder)
{
    programFolderOverride() = windowsFolder;
}

} // namespace launcher
