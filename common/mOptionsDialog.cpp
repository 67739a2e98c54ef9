#include "common/mOptionsDialog.h"

#include "common/ProgramServices.h"
#include "common/cCommonDialog.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"

#include <QMap>
#include <QWidget>

int SelectedOptionsPage = 0;

void ShowSelectedOptionsPage()
{
    QWidget* dialog = LinkedProgram ? LinkedProgram->OptionsDialog() : nullptr;
    if (!dialog)
        return;
    auto* tabs = dialog->findChild<platform::ui::TabStrip*>(QStringLiteral("tbsOptions"));
    if (!tabs)
        return;
    QMap<int, QWidget*> pages;
    for (QWidget* page : dialog->findChildren<QWidget*>(QStringLiteral("picOptions")))
        pages.insert(page->property("index").toInt(), page);

    const int selected = tabs->selectedIndex() - 1;
    const int shownLeft = tabs->x() + 8;
    const int hiddenLeft = platform::ui::twipsToPixelsX(-2000000);
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget* page = pages.value(i);
        if (!page)
            continue;
        if (i == selected) {
            page->move(shownLeft, page->y());
            page->setEnabled(true);
            page->raise();
        } else {
            page->move(hiddenLeft, page->y());
            page->setEnabled(false);
        }
    }
    SelectedOptionsPage = selected;
}

void ShowOptionsFontDialog()
{
    QWidget* dialog = LinkedProgram ? LinkedProgram->OptionsDialog() : nullptr;
    // The common dialog object keeps the suite's rules for what comes back:
    // sizes within 8 to 72 points, and bold only at a weight of exactly 700.
    cCommonDialog& common = ProgramCommonDialog();
    common.FontName = FontName;
    common.FontScript = FontScript;
    common.FontSize = FontSize;
    common.FontStyle = FontStyle;
    common.ShowFontDialog(dialog);
    if (!common.Success)
        return;
    if (dialog)
        if (QWidget* apply = dialog->findChild<QWidget*>(QStringLiteral("cmdApply")))
            apply->setEnabled(true);
    FontName = common.FontName;
    FontScript = common.FontScript;
    FontSize = common.FontSize;
    FontStyle = common.FontStyle;
}
