// View > Options and the toolbar's options button: the options dialog, and
// the main window translated again when its language choice changed.
#include "drusk/frmMain.h"

#include "common/cRecentFiles.h"
#include "common/frmSearchFor.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "drusk/frmOptions.h"
#include "drusk/mCatalogueLoad.h"
#include "drusk/mProgramSettings.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

namespace drusk {

void frmMain::mnuViewOptions_Click()
{
    const int noted = UseDefaultLanguage;
    const QString notedFile = LanguageFile;
    {
        frmOptions dialog(this);
        platform::ui::showModal(&dialog);
    }
    if (LanguageFile.compare(notedFile, Qt::CaseInsensitive) != 0 || UseDefaultLanguage != noted)
        ApplyLanguageChange();
    if (Document->mtvRootNode && Document->mtvRootNode->isValid()) {
        Document->mtvRootNode->setForeColor(platform::ui::colorFromValue(ForegroundColor));
        Document->mtvRootNode->setBackColor(platform::ui::colorFromValue(BackgroundColor));
    }
}

void frmMain::ApplyLanguageChange()
{
    ApplyLanguageToForm(this);
    UpdateLocalizedCaptions();
    ApplyFixedCaptions();
    SetMainFonts();
    for (int column = 1; column <= 3; ++column)
        ListView1->setColumnText(column, GetResourceString(3002 + column));
    ListView2->setColumnText(1, GetResourceString(3220));
    if (const platform::ui::Button save = Toolbar1->button(QStringLiteral("c"))) {
        const std::pair<const char*, int> entries[] = {{"st", 3000}, {"sd", 3001}, {"sh", 3002}, {"sr", 116}};
        for (int i = 1; i <= save->menuCount(); ++i) {
            platform::ui::ButtonMenu entry = save->menuEntry(i);
            for (const auto& [key, id] : entries)
                if (entry.key.compare(QLatin1String(key), Qt::CaseInsensitive) == 0) {
                    entry.text = GetResourceString(id);
                    save->setMenuEntry(i, entry);
                }
        }
    }
    RecentFiles->ChangeLanguage();
    if (const platform::ui::Node selected = TreeView1->selectedItem())
        TreeNodeClick(selected);
    if (mblnFindWindowOpened)
        ApplyLanguageToForm(&SearchWindow());
}

void frmMain::ReloadCatalogue()
{
    CommandFileChoice choice{ReadOtherTCincFile, OtherTCincFilePath};
    (void)ReadTCinternalCommands(true, Catalogue, *Document, *this, choice);
    ReadOtherTCincFile = choice.ReadOtherTCincFile;
    HotkeyTexts.ReadCurrentShortcuts(Catalogue);
}

} // namespace drusk
