// View > Options and the toolbar's options button: the options dialog, then
// what it cannot apply itself: the language, the chooser's borders and the
// comment colour of its list.
#include "qorrin/frmMain.h"

#include "commandlist/TotalcmdInc.h"
#include "common/frmSearchFor.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "qorrin/frmOptions.h"
#include "qorrin/mProgramSettings.h"

namespace qorrin {

void frmMain::mnuViewOptions_Click()
{
    // 1.
    const int notedLanguage = UseDefaultLanguage;
    const int notedComment = Settings.CommentForeColor;
    const QString notedFile = LanguageFile;
    // 2. and 3.
    SetMePos(false);
    {
        frmOptions dialog(this);
        platform::ui::showModal(&dialog);
    }
    // 4.
    if (m_Document && m_Document->mtvRootNode && m_Document->mtvRootNode->isValid()) {
        m_Document->mtvRootNode->setForeColor(platform::ui::colorFromValue(ForegroundColor));
        m_Document->mtvRootNode->setBackColor(platform::ui::colorFromValue(BackgroundColor));
    }
    // 5.
    if (LanguageFile.compare(notedFile, Qt::CaseInsensitive) != 0 || UseDefaultLanguage != notedLanguage) {
        ApplyLanguageToForm(this);
        ApplyFixedFieldFonts();
        RefreshLanguageTexts();
        if (mblnFindWindowOpened)
            ApplyLanguageToForm(&SearchWindow());
    }
    // 6.
    SetMePos(true);
    // 7. and 8.
    if (TcInc) {
        TcInc->SetBorderStyle();
        if (Settings.CommentForeColor != notedComment)
            TcInc->SelectAllCategory();
    }
    // 9.
    Form_Resize();
}

} // namespace qorrin
