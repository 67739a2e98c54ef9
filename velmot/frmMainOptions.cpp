// View > Options and the toolbar's options button: the options dialog, then
// the root's colours, the window's texts after a language change and the
// command chooser's look.
#include "velmot/frmMain.h"

#include "commandlist/TotalcmdInc.h"
#include "commandlist/frmChooseCommand.h"
#include "common/frmSearchFor.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "platform/ui/controls.h"
#include "platform/ui/responder.h"
#include "velmot/frmOptions.h"
#include "velmot/mProgramSettings.h"

namespace velmot {

// Blocks until the dialog is closed. The caller then reads the settings from the globals, as
// nothing is returned here.
void frmMain::ShowOptionsDialog()
{
    frmOptions dialog(this);
    platform::ui::showModal(&dialog);
}

void frmMain::mnuViewOptions_Click()
{
    // These values are kept from before the dialog, to tell afterwards what was changed. The
    // language path is expanded, so a different spelling of the same file does not count as a new
    // language.
    const int useDefaultLanguage = UseDefaultLanguage;
    const int commentColour = CommentForeColor;
    const QString languageFile = ExpandPath(LanguageFile);
    SetMePos(-2);
    ShowOptionsDialog();
    if (mtvRootNode) {
        mtvRootNode->setForeColor(platform::ui::colorFromValue(ForegroundColor));
        mtvRootNode->setBackColor(platform::ui::colorFromValue(BackgroundColor));
    }
    if (ExpandPath(LanguageFile).compare(languageFile, Qt::CaseInsensitive) != 0
        || UseDefaultLanguage != useDefaultLanguage) {
        // Texts first, then fonts, then the parts the window fills itself. The search window
        // follows only if mblnSearchShown is set.
        ApplyLanguageToForm(this);
        SetMainFonts();
        RetranslateMainWindow();
        if (mblnSearchShown)
            ApplyLanguageToForm(&SearchWindow());
    }
    SetMePos(-1);
    // The command chooser may not exist yet. If it does, its colours and lines are always set
    // again, but SelectAllCategory runs only for a changed comment colour.
    if (m_ChooseCommand) {
        TotalcmdInc* list = m_ChooseCommand->TcInc;
        list->SetForeColor(platform::ui::colorFromValue(ForegroundColor));
        list->SetBackColor(platform::ui::colorFromValue(BackgroundColor));
        list->ShowGridLines(CommandListShowLines == 1);
        list->SetBorderStyle();
        if (CommentForeColor != commentColour)
            m_ChooseCommand->TcInc->SelectAllCategory();
    }
    // Runs whatever was changed, so the layout fits new texts and fonts.
    Form_Resize();
}

} // namespace velmot
