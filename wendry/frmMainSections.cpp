// Wendry's main window: Delete All and the import and export of sections,
// with the progress window they run under.
#include "wendry/frmMain.h"

#include "common/frmProgress.h"
#include "common/mLanguage.h"
#include "platform/ui/responder.h"
#include "wendry/HistoryList.h"
#include "wendry/cSectionsData.h"
#include "wendry/frmDeleteAll.h"
#include "wendry/frmImportExport.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>

namespace wendry {

void frmMain::ConnectSectionsDialogs()
{
    connect(mnuEditDeleteAll, &QAction::triggered, this, [this] { ShowDeleteAllDialog(false); });
    connect(mnuFileExport, &QAction::triggered, this, &frmMain::mnuFileExport_Click);
    connect(mnuFileImport, &QAction::triggered, this, &frmMain::mnuFileImport_Click);
}

bool frmMain::IsDeleteAllRestoredKey(QObject* watched, QEvent* e)
{
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride)
        return false;
    if (!TreeView1 || (watched != TreeView1 && watched != HistoryList1->ListView1))
        return false;
    const auto* key = static_cast<QKeyEvent*>(e);
    const Qt::KeyboardModifiers both = Qt::ControlModifier | Qt::ShiftModifier;
    if (key->key() != Qt::Key_Delete || (key->modifiers() & both) != both)
        return false;
    // The override keeps the menu's Shift+Del from taking the key first.
    if (e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    ShowDeleteAllDialog(true);
    return true;
}

void frmMain::ShowDeleteAllDialog(bool blnRestore)
{
    {
        frmDeleteAll dialog(*this);
        dialog.RestoreSelection(blnRestore);
        platform::ui::showModal(&dialog);
    }
    const platform::ui::Node node = TreeView1->selectedItem();
    const QString key = node ? node->key() : m_sections->RootNode();
    HistoryList1->ShowSelectedSection(key, true);
    SetButtonsState(key);
}

void frmMain::mnuFileExport_Click()
{
    frmImportExport dialog(*this, true);
    dialog.Form_Load();
    platform::ui::showModal(&dialog);
}

void frmMain::mnuFileImport_Click()
{
    {
        frmImportExport dialog(*this, false);
        dialog.Form_Load();
        platform::ui::showModal(&dialog);
    }
    // The imported entries appear.
    if (const platform::ui::Node node = TreeView1->selectedItem())
        TreeView1_NodeClick(node);
}

void frmMain::ShowProgressBar(const QString& strCaption, int lngMax)
{
    m_activeBeforeProgress = isActiveWindow();
    // Before the window lets pending events run: no other section can be chosen then.
    TreeView1->setEnabled(false);
    ProgressWindow().Start(strCaption, lngMax < 10 ? 10 : lngMax);
}

void frmMain::HideProgressBar()
{
    frmProgress& progress = ProgressWindow();
    const bool progressActive = QApplication::activeWindow() == &progress;
    progress.Finish();
    TreeView1->setEnabled(true);
    // The closed tool window does not always hand the activation back, and
    // the menu keys need it.
    if (isVisible() && (m_activeBeforeProgress || progressActive || !QApplication::activeWindow()))
        activateWindow();
}

void frmMain::ShowProgress(int lngCaptionId, int lngMaximum)
{
    ShowProgressBar(GetResourceString(lngCaptionId), lngMaximum);
}

void frmMain::StepProgress()
{
    ProgressWindow().Increase();
}

void frmMain::HideProgress()
{
    HideProgressBar();
}

} // namespace wendry
