#pragma once

#include <QMainWindow>
#include <QPointer>

#include <memory>

#include "common/MainWindowServices.h"
#include "common/cSplitter.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/treeview.h"
#include "wendry/cHistoryStore.h"

class QAction;
class QFrame;
class QMenu;
class cRecentFiles;

namespace platform::ui {
class ImageList;
class MenuArray;
class Timer;
} // namespace platform::ui

namespace wendry {

class cSectionsData;
class cWendryProgram;
class HistoryList;

// Wendry's main window: the section tree beside the history list, the
// toolbar and menus, and the document, one pair of host settings files
// (wincmd.ini and wcx_ftp.ini) held in the list's store until saved. Its
// load step reads the settings and, when the program has a command line,
// runs the batch job instead of the editor: the window then stays hidden,
// off screen, and Timer1 unloads it, which ends the program.
class frmMain : public QMainWindow, public FindServices, public ToolbarServices, public HistoryProgress {
    Q_OBJECT
public:
    explicit frmMain(cWendryProgram& program);
    ~frmMain() override;

    // The load step; run once, before the window is shown.
    void Form_Load();
    // Works once: opens the host's pair and shows the overview.
    void Form_Activate();
    void Form_Resize();
    // Whether the load step ran a batch job.
    bool BatchRan() const { return m_batchRan; }
    // The history section table, made first in the load step.
    const cSectionsData& SectionsData() const { return *m_sections; }

    // ---- The document ------------------------------------------------------------
    void SetSaveButtonState(bool blnState);
    bool Changed() const { return m_changed; }
    // 0 when nothing changed; else 6 Yes (saved), 7 No, 2 Cancel (also after
    // a Yes whose save failed).
    int ConfirmSaveChanges();
    void OpenIniFiles(bool blnShowDialog, QString strWincmd, QString strWcxftp, bool blnAddToRecentFiles);
    const QString& WincmdFile() const { return m_wincmd; }
    const QString& WcxftpFile() const { return m_wcxftp; }
    cRecentFiles* RecentFiles() const { return m_recentFiles; }

    // ---- Commands ----------------------------------------------------------------
    void SetButtonsState(const QString& strSection);
    void SetUpDownButtonsState(bool blnEnabled);
    void CreateMainToolbar(bool blnReloadRecentFile) override;
    platform::ui::ImageList* ToolbarImages() const override { return ilsToolbar; }
    QString BuiltInToolbarLayout() const override;
    bool IsRootSelected(bool blnShowMessage);

    void mnuFileOpen_Click();
    // False when the save failed (the user was told).
    bool mnuFileSave_Click();
    bool mnuFileSavenRestartTC_Click();
    void mnuFileRecentFiles_Click(int Index);
    void mnuEditDelete_Click();
    void mnuEditRename_Click();
    void mnuSearchFind_Click();
    void mnuSearchFindNext_Click();
    void mnuViewToolbar_Click();
    void mnuViewVerticalPanels_Click();
    void mnuToolbarCustomize_Click();
    void mnuViewOptions_Click();
    // The options dialog while it is open.
    QWidget* OptionsWindow() const { return m_options; }
    // blnExport true: the selected section to a file; false: from one.
    void ImportExportSection(bool blnExport);
    // ---- Delete All, import and export of sections --------------------------------
    // blnRestore: the remembered selection instead of the shown section.
    void ShowDeleteAllDialog(bool blnRestore);
    void mnuFileExport_Click();
    void mnuFileImport_Click();
    // The progress window over reading or writing sections; the tree is
    // disabled meanwhile.
    void ShowProgressBar(const QString& strCaption, int lngMax);
    void HideProgressBar();
    // The store's progress display while it reads or saves.
    void ShowProgress(int lngCaptionId, int lngMaximum) override;
    void StepProgress() override;
    void HideProgress() override;
    // The pair the import and export dialog chose last in this run.
    QString mstrImportExportWincmd, mstrImportExportWcxftp;

    void Toolbar1_ButtonClick(const platform::ui::Button& Button);
    void Toolbar1_ButtonMenuClick(const platform::ui::Button& Button, const platform::ui::ButtonMenu& ButtonMenu);
    void Toolbar1_MouseUp(int Button, int Shift, double x, double y);
    void TreeView1_NodeClick(const platform::ui::Node& node);

    // ---- The find window's step ----------------------------------------------------
    QList<Column> FindColumns() const override;
    int FindStartPosition() const override;
    void FindNextString(frmSearchFor& frm) override;
    QWidget* FindFocusList() const override;
    QAction* FindNextMenuItem() const override { return mnuSearchFindNext; }

    // ---- Controls ----------------------------------------------------------------
    QWidget* Client = nullptr;
    platform::ui::Toolbar* Toolbar1 = nullptr;
    QFrame* picSpliterContainer = nullptr;
    platform::ui::TreeView* TreeView1 = nullptr;
    QFrame* Frame1 = nullptr;
    HistoryList* HistoryList1 = nullptr;
    platform::ui::Timer* Timer1 = nullptr;
    platform::ui::ImageList* ilsTreeIcons = nullptr;
    platform::ui::ImageList* ilsToolbar = nullptr;
    platform::ui::ImageList* ImageList3 = nullptr;
    cSplitter* Splitter() const { return m_splitter; }

    QMenu* mnuFile = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSavenRestartTC = nullptr;
    QAction* mnuFileExport = nullptr;
    QAction* mnuFileImport = nullptr;
    platform::ui::MenuArray* mnuFileRecentFiles = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuEditAddItem = nullptr;
    QAction* mnuEditMoveUp = nullptr;
    QAction* mnuEditMoveDown = nullptr;
    QAction* mnuEditDelete = nullptr;
    QAction* mnuEditDeleteAll = nullptr;
    QAction* mnuEditRename = nullptr;
    QMenu* mnuSearch = nullptr;
    QAction* mnuSearchFind = nullptr;
    QAction* mnuSearchFindNext = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuViewToolbar = nullptr;
    QAction* mnuViewVerticalPanels = nullptr;
    QAction* mnuViewOptions = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpHelpTopics = nullptr;
    QAction* mnuHelpAbout = nullptr;
    QMenu* mnuTree = nullptr;
    QAction* mnuTreeExport = nullptr;
    QAction* mnuTreeImport = nullptr;
    QMenu* mnuToolbar = nullptr;
    QAction* mnuToolbarCustomize = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildControls();
    void BuildMenus();
    void ConnectSectionsDialogs();
    // Ctrl+Shift+Del in the tree or the list: Delete All with the remembered
    // selection; the key goes no further.
    bool IsDeleteAllRestoredKey(QObject* watched, QEvent* e);
    void FillTreeIcons();
    void Timer1_Timer();
    void Form_Unload();
    void AddSaveAndRestartButtonMenu();
    void ShowOverview();
    QString SelectedSection() const;
    void TellFailure(const QString& text) const;

    cWendryProgram& m_program;
    std::unique_ptr<cSectionsData> m_sections;
    QPointer<cSplitter> m_splitter;
    cRecentFiles* m_recentFiles = nullptr;
    QString m_wincmd, m_wcxftp;
    QString m_lastSectionFile;
    bool m_batchRan = false;
    bool m_unloaded = false;
    bool m_loaded = false;
    bool m_activated = false;
    bool m_changed = false;
    bool m_findShown = false;
    QPointer<QWidget> m_options;
    // The window was the active one when the progress window came up.
    bool m_activeBeforeProgress = false;
};

} // namespace wendry
