// Save, Save and Restart, the recent host-file pairs, and import and export
// between pairs: the window's side of them; the key states and the writes
// are the engine's (mKeyStates).
#include "tamrel/frmMain.h"

#include "common/cRecentFiles.h"
#include "common/frmAbout.h"
#include "common/globals.h"
#include "common/mHostRestart.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "platform/ui/responder.h"
#include "tamrel/frmImportExport.h"
#include "tamrel/mCommandLine.h"
#include "tamrel/mProgramSettings.h"

#include <QCheckBox>
#include <functional>

namespace tamrel {

namespace {

void TellSaveFailure(const platform::Result<>& result)
{
    // No text: the user cancelled at the clash question.
    if (!result && !result.error().isEmpty())
        platform::ui::msgBox(result.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
}

} // namespace

bool frmMain::Save()
{
    // 1.
    HideInplaceEditor();
    // 2. A host that would not close and the user's No: nothing is written.
    const bool restart = AlwaysRestartTC != 0;
    if (restart && CloseCommander(-1) == CloseCommanderResult::Cancelled)
        return false;
    // 3. to 9.
    const platform::Result<> saved = m_KeyStates->SaveChangedKeys({WincmdIni, WcxftpIni});
    if (saved)
        SetModified(false);
    else
        TellSaveFailure(saved);
    // The window shows the files, whatever the answer: keys another program
    // changed, sections and keys it added or removed.
    if (m_KeyStates->SaveTookFileSections())
        BuildCategoryTreeAgain();
    else if (m_KeyStates->SaveTookFileValues())
        ShowCategoryKeysAgain();
    // Undo records of entries the save took out of their lists are gone.
    UpdateUndoCommands();
    // 10. The host closed for the save comes back, whatever was written.
    if (restart) {
        QStringList parameters{QStringLiteral("/i=") + WincmdIni};
        if (!WcxftpIni.isEmpty())
            parameters << QStringLiteral("/f=") + WcxftpIni;
        (void)StartCommander(parameters, -1); // StartCommander tells the user its failures
    }
    return bool(saved);
}

void frmMain::mnuFileSave_Click()
{
    (void)Save(); // a failure was told; the keys stay changed
}

void frmMain::mnuFileSavenRestartTC_Click()
{
    const int kept = AlwaysRestartTC;
    AlwaysRestartTC = 1;
    (void)Save();
    AlwaysRestartTC = kept;
}

void frmMain::mnuFileRecentFiles_Click(int Index)
{
    const auto saveList = [this] {
        if (const platform::Result<> saved = m_RecentFiles->SaveList(SuiteSettingsFile, QStringLiteral("Tamrel")); !saved)
            platform::ui::msgBox(saved.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
    };
    // 1.
    if (Index == m_RecentFiles->Max() + 2) {
        if (m_RecentFiles->Clear())
            saveList();
        return;
    }
    // 2.
    const QString entry = m_RecentFiles->ListItems(Index);
    if (IsDataNotFound(entry))
        return;
    const qsizetype at = RecentFilesSeparator.isEmpty() ? -1 : entry.indexOf(RecentFilesSeparator, 0, Qt::CaseInsensitive);
    const QString wincmd = ExpandPath(at < 0 ? entry : entry.left(at));
    const QString wcxftp = at < 0 ? QString() : ExpandPath(entry.mid(at + RecentFilesSeparator.size()));
    // 3. A pair saved without an FTP file needs none.
    const bool wincmdFound = FileExists(wincmd);
    const bool wcxftpFound = wcxftp.isEmpty() || FileExists(wcxftp);
    if (wincmdFound && wcxftpFound) {
        OpenHostFiles(false, wincmd, wcxftp, true);
        return;
    }
    // 4.
    platform::ui::msgBox(GetResourceString(3021) + QLatin1Char(' ') + (wincmdFound ? wcxftp : wincmd) +
                             QStringLiteral("\r\n\r\n") + GetResourceString(3022),
                         platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
    m_RecentFiles->RemoveFile(Index, true);
    saveList();
}

void frmMain::mnuHelpHelpTopics_Click()
{
    ShowHelpFile(this);
}

void frmMain::mnuHelpAbout_Click()
{
    frmAbout about(this);
    platform::ui::showModal(&about);
}

// ---- Import and export ----------------------------------------------------------------------

void frmMain::mnuFileExport_Click()
{
    TransferKeys(true);
}

void frmMain::mnuFileImport_Click()
{
    TransferKeys(false);
}

void frmMain::TransferKeys(bool blnExport)
{
    if (!m_Document || !m_Document->IsLoaded())
        return;
    HideInplaceEditor();
    frmImportExport dialog(*TreeView1, this);
    const platform::ui::Node selected = TreeView1->selectedItem();
    dialog.Init(blnExport, selected ? selected->key() : QString());
    platform::ui::showModal(&dialog);
    if (!dialog.mblnOKPressed)
        return;
    HostFilePair& stored = blnExport ? ExportPair : ImportPair;
    // An export would write settings into a wrong file, an import read none
    // from it: the pair dialog refuses such a pair and stays open.
    const auto usable = [this, blnExport](const QString& strWincmd, const QString& strWcxftp) {
        return m_KeyStates->CheckTransferPair({strWincmd, strWcxftp}, blnExport);
    };
    const IniFilePair pair =
        SelectIniFilePair(stored.Wincmd, stored.Wcxftp, blnExport ? 1604 : 1603, blnExport, usable);
    if (!pair.blnOK)
        return;
    stored = {pair.strWincmd, pair.strWcxftp};
    TransferOptions options;
    options.Active = dialog.chkImportExport[0]->isChecked();
    options.Inactive = dialog.chkImportExport[1]->isChecked();
    options.ExcludeRedirection = dialog.chkImportExport[2]->isChecked();
    // The dialog's nodes in tree order, each category before its own.
    std::vector<TransferNode> nodes;
    std::function<void(const platform::ui::Node&, int)> walk = [&](const platform::ui::Node& node, int parent) {
        nodes.push_back({node->key(), node->checked(), parent});
        const int self = int(nodes.size()) - 1;
        for (const platform::ui::Node& child : node->childNodes())
            walk(child, self);
    };
    for (const platform::ui::Node& node : dialog.TreeView1->nodes())
        if (!node->parent())
            walk(node, -1);
    // The transfer moves the host folder to the other pair's and back to the
    // start-up one; the open pair's folder is put back after it.
    const auto restoreFolder = [] { UseInstallDirOfIni(WincmdIni); };
    if (blnExport) {
        for (HostFilePair target = stored;;) {
            const platform::Result<> exported = m_KeyStates->Export(nodes, target, options);
            restoreFolder();
            TellSaveFailure(exported);
            // An export into the open files, whatever the answer: the window shows them.
            if (m_KeyStates->SaveTookFileSections())
                BuildCategoryTreeAgain();
            else if (m_KeyStates->SaveTookFileValues())
                ShowCategoryKeysAgain();
            UpdateUndoCommands();
            // Done, or cancelled at the question about another program's change.
            if (exported || exported.error().isEmpty())
                return;
            // A pair the system refused: another one for the same choice of keys.
            const IniFilePair again = SelectIniFilePair(target.Wincmd, target.Wcxftp, 1604, true, usable);
            if (!again.blnOK)
                return;
            target = stored = {again.strWincmd, again.strWcxftp};
        }
    }
    const int position = selected ? selected->index() : 1;
    const platform::Result<> imported = m_KeyStates->Import(nodes, stored, options);
    restoreFolder();
    if (!imported) {
        platform::ui::msgBox(imported.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
        return;
    }
    BuildCategoryTree();
    if (const platform::ui::Node again = TreeView1->node(position))
        SelectTreeNode(again);
    SetModified(true);
    ResetUndoRedo();
}

} // namespace tamrel
