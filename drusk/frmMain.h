#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <memory>

#include "common/MainWindowServices.h"
#include "drusk/IconKeySource.h"
#include "drusk/MenuWindow.h"
#include "drusk/cIncFile.h"
#include "drusk/mHotkeyTexts.h"
#include "drusk/mMenuFile.h"
#include "platform/ui/listview.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/treeview.h"

class QFrame;
class QLabel;
class QMenu;
class QMimeData;
class cRecentFiles;
class cSplitter;
class ctlIcons;
namespace drusk {
class frmImportOption;
}

namespace platform::ui {
class ImageList;
class MenuArray;
class StatusBar;
class Timer;
} // namespace platform::ui

namespace drusk {

// Drusk's main window: the menu tree beside the command catalogue's category
// and command lists, with the main toolbar, the status bar and the menus.
// The window is the document's MenuWindow, the catalogue's icon source and
// the toolbar customiser's ToolbarServices.
//
// Life: the program makes it, runs Form_Load and shows it; the first show is
// the first activation (Form_Activate), which finds the host's files, loads
// the catalogue and opens the start document. Closing asks to save
// (Form_QueryUnload) and stores the layout (Form_Unload).
class frmMain : public QMainWindow,
               public MenuWindow,
               public IconKeySource,
               public ToolbarServices,
               public CommandListFindStep {
    Q_OBJECT
public:
    // strCommandLine: the document to start with, as CommandLineDocument
    // gives it (empty: the last file or the host's main menu, as the
    // settings say).
    explicit frmMain(const QString& strCommandLine, QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- Controls, each under its name ----
    platform::ui::Toolbar* Toolbar1 = nullptr;
    platform::ui::StatusBar* StatusBar1 = nullptr;
    QWidget* picSpliterContainer = nullptr;
    platform::ui::TreeView* TreeView1 = nullptr;
    QFrame* fraSpliter = nullptr;
    QWidget* picSpliterContainer2 = nullptr;
    platform::ui::ListView* ListView2 = nullptr;
    QFrame* fraSpliter2 = nullptr;
    platform::ui::ListView* ListView1 = nullptr;
    ctlIcons* ctlIcons1 = nullptr;
    QLabel* Picture32 = nullptr;
    platform::ui::Timer* Timer1 = nullptr;
    platform::ui::ImageList* ilsToolBar = nullptr;
    platform::ui::ImageList* ilsColumnHeader = nullptr;
    cSplitter* cSp = nullptr;
    cSplitter* csp2 = nullptr;
    cRecentFiles* RecentFiles = nullptr;

    // ---- Menus (the names the code uses) ----
    QMenu* mnuFile = nullptr;
    QAction* mnuFileNew = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSaveAs = nullptr;
    QAction* mnuFileSavenRestartTC = nullptr;
    QAction* mnuFileExit = nullptr;
    platform::ui::MenuArray* mnuFileRecentFiles = nullptr;
    QAction* mnuEditInsertStartMenu = nullptr;
    QAction* mnuEditInsertHelpBreak = nullptr;
    QAction* mnuSearchFindNext = nullptr;
    QAction* mnuViewToolbar = nullptr;
    QAction* mnuViewStatusBar = nullptr;
    QAction* mnuViewShowCommandList = nullptr;
    QAction* mnuViewShowCategoryList = nullptr;
    QAction* mnuViewVerticalPanels = nullptr;
    QAction* mnuViewSwapPanels = nullptr;
    QAction* mnuViewSortList = nullptr;
    QMenu* mnuListViewContext = nullptr;
    platform::ui::MenuArray* mnuListViewContextMenu = nullptr;
    QMenu* mnuCategoryList = nullptr;
    platform::ui::MenuArray* mnuCategoryListItems1 = nullptr;
    platform::ui::MenuArray* mnuCategoryListItems2 = nullptr;
    QMenu* mnuToolbar = nullptr;

    // ---- The document and the catalogue ----
    cIncFile Catalogue{*this};
    std::unique_ptr<MenuDocument> Document;
    cHotkeyTexts HotkeyTexts;
    QString gstrCurrentFile;
    // The host settings file found at the first activation.
    QString mstrHostIniFile;
    // The command list's current row and whether the list is the pane in use.
    platform::ui::Item mliCurrentListItem;
    bool mblnCommandListActive = false;
    // The captions of the tree's fixed items in the language in use.
    QString mstrRootCaption, mstrStartMenuCaption, mstrHelpBreakCaption;
    // The selected comment block or line; none while another kind is selected.
    platform::ui::Node mtvSelectedCommentNode;
    // Where a new command item goes beside the selected item: 2 after it,
    // 4 as its last child.
    int mlngInsertRelation = 4;
    // CountCommandItems adds to it; the caller sets it to 0 first.
    int mlngSubtreeCommandCount = 0;
    int mlngNewMenuCounter = 0;
    int mlngNewSubmenuCounter = 0;

    // ---- Start-up, layout and close ----
    void Form_Load();
    // The first call finds the host's files and opens the start document;
    // every later call does nothing.
    void Form_Activate();
    // The save question; true when the close is cancelled.
    bool Form_QueryUnload();
    void Form_Unload();
    void ResizeForm();
    void cSp_Resize();
    void csp2_Resize();
    void ShowControls(bool blnVisible);
    void CreateMainToolbar(bool blnReloadRecentFile) override;
    void CreateSaveModeMenu();
    void SetSaveButtonImage() override;
    void UpdateWindowTitle();
    void UpdateCommandCountStatus() override;
    // blnClickFirstRow false: row 1 becomes current without its row click,
    // which would write the status bar.
    void ApplyListSortSettings(bool blnClickFirstRow = true);
    void HideSortKeyColumn();
    // The icon strip read again and given to the tree and the command list;
    // once the catalogue is loaded, its rows' icons and the tree redrawn too.
    void ReloadIcons();
    // Panel 1 and 2 pictures and the bar's height from the icon strip.
    void ShowStatusBarIcons();
    void ApplyFormLook();
    void SetMainFonts();
    void UpdateLocalizedCaptions();
    void ApplyFixedCaptions();

    // ---- Document commands ----
    enum class SaveAnswer { NothingToAsk, Yes, No, Cancel };
    SaveAnswer AskSaveChanges();
    void NewDocument() override;
    // New; keeping the companion file's user commands (Create Full Menu puts
    // them into the full menu under their file's name).
    void StartNewDocument(bool blnKeepCompanion);
    void BuildTemplateMenu();
    // `blnQuietInvalidLines`: lines the reader cannot use are not told again
    // (the reopen after a save).
    void OpenMenuFile(bool blnShowDialog, const QString& strPath, bool blnAddToRecent, bool blnUserOpen,
                      bool blnTakeShift, bool blnQuietInvalidLines = false);
    void OpenRecentFile(int lngIndex);
    void mnuFile_Click();
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    // True when the document was written.
    bool mnuFileSave_Click();
    bool mnuFileSaveAs_Click();
    void mnuFileSavenRestartTC_Click();
    void mnuFileExit_Click();

    // ---- The lists ----
    void FillCategoryList() override;
    void ListView2_ItemClick(const platform::ui::Item& item);
    void ShowCategoryCommands();
    void ShowAllCategory() override;
    void UpdateCategoryMenuState();
    void ListView1_ItemClick(const platform::ui::Item& item);
    void ListView1_ColumnClick(int lngColumn);

    // ---- The tree ----
    // Adds the command items of the run of siblings from `first` on, and of
    // their subtrees, to mlngSubtreeCommandCount.
    void CountCommandItems(const platform::ui::Node& first);
    // Cancels the edit of the root, STARTMENU, HELP_BREAK and a separator.
    void TreeView1_BeforeLabelEdit(bool& cancel);
    void TreeView1_AfterLabelEdit(bool& cancel, QString& newText);
    void TreeView1_Collapse(const platform::ui::Node& node);

    // ---- Commands into the menu and out ----
    // Puts the command of the current list row into the menu beside the
    // selected item, or takes out the item its row names.
    void ToggleCommandInMenu(bool blnSelectNewItem);
    // Removes the selected item with its subtree and selects a neighbour
    // (blnPreferNext: the next sibling before the previous one).
    void RemoveSelectedNode(bool blnPreferNext);

    // ---- Command list in use (frmMainListKeys.cpp) ----
    // Searches the catalogue rows from lngStartItem for the text in column
    // lngColumnNo (0 description, 1 name, 2 code) and selects the hit's row:
    // the row after the hit; LinesCount() + 2 or more when nothing more is
    // found or the hit's row is not shown.
    int FindString(const QString& strString, int lngStartItem, int lngColumnNo, int lngWholeWord) override;
    bool HasMultipleSelection() const;
    void ToggleSelectedCommands();
    // 3 every command row, 4 those in the menu, 5 those not in it; other rows are deselected.
    void SelectCommandsByState(int lngMode);
    void ToggleCommandAndStepNext();
    void ListView1_KeyDown(int& keyCode, int shift);
    void ListView1_KeyUp(int& keyCode, int shift);
    void ListView1_MouseDown(int button, int shift, double x, double y);
    void ListView1_MouseUp(int button, int shift, double x, double y);
    void ListView1_DblClick();
    void ListView1_GotFocus();
    void ListView1_BeforeLabelEdit(bool& cancel);
    void ListView1_AfterLabelEdit(bool& cancel, QString& newText);
    void ListView2_KeyDown(int& keyCode, int shift);

    // ---- Tree keys, mouse, drag and drop (frmMainDrag.cpp) ----
    // True when b lies anywhere in a's subtree.
    bool IsDescendantNode(const platform::ui::Node& a, const platform::ui::Node& b) const;
    // Every child of a, with its subtree and in its order, under b.
    void MoveChildNodes(const platform::ui::Node& a, const platform::ui::Node& b);
    // Moves item with its subtree to relation 2 (after), 3 (before) or 4
    // (last child) of target and selects it; false (with a beep) when refused.
    bool RecreateNodeAt(const platform::ui::Node& target, const platform::ui::Node& item, int relation);
    // Puts the selected rows' commands into the menu (blnAdd) or takes them out.
    void AddOrRemoveSelectedCommands(bool blnAdd);
    bool IsFileDrag(const QMimeData* data, int& effect) const;
    // True for a drop of files; the first one opens unless it is a folder.
    bool OpenDroppedFile(const QMimeData* data);
    void TreeView1_KeyDown(int& keyCode, int shift);
    void TreeView1_KeyUp(int& keyCode, int shift);
    void TreeView1_MouseDown(int button, int shift, double x, double y);
    void TreeView1_MouseUp(int button, int shift, double x, double y);
    void TreeView1_DblClick();
    void TreeView1_OLEStartDrag(QMimeData* data, int& allowedEffects);
    void TreeView1_OLEDragOver(const QMimeData* data, int& effect, int button, int shift, double x, double y,
                               int state);
    void TreeView1_OLEDragDrop(const QMimeData* data, int& effect, int button, int shift, double x, double y);
    void ListView_OLEDragOver(const QMimeData* data, int& effect, int button, int shift, double x, double y,
                              int state);
    void ListView_OLEDragDrop(const QMimeData* data, int& effect, int button, int shift, double x, double y);
    void Timer1_Timer();
    // The item a press on the tree hit, and the item under a drag.
    platform::ui::Node mtvDragNode, mtvDropTargetNode;

    // ---- Whole-menu commands (frmMainCustomised.cpp) ----
    void ConnectWholeMenuCommands();
    void mnuEditSortSelectedMenu_Click();
    void mnuEditImportCaptions_Click();
    // OK of frmImportOption: hides it and imports as it says.
    void DoImportCaptions();
    void mnuFileCreateFullMemu_Click();
    void mnuFileCustomizeTotalcmdinc_Click();
    // A category chosen in mnuCategoryList or the context menu's Category List (entry index from 0).
    void mnuCategoryListItems1_Click(int lngIndex);
    void mnuCategoryListItems2_Click(int lngIndex);
    // Loaded on first use; OK hides it with its choice kept, Cancel unloads it.
    QPointer<frmImportOption> ImportOptionDialog;
    // ---- Edit commands (frmMainEdit.cpp) ----
    void mnuEditAddMenu_Click();
    void mnuEditAddSubMenu_Click();
    void mnuEditAddseparator_Click();
    void mnuEditAddComment_Click();
    void mnuEditRepeat_Click();
    void mnuEditInsertStartMenu_Click();
    void mnuEditInsertHelpBreak_Click();
    void mnuEditMoveUp_Click();
    void mnuEditMoveDown_Click();
    void mnuEditMoveTo_Click();
    void mnuEditDelete_Click();
    void mnuEditRename_Click();
    void mnuEditDefinition_Click();
    // Deletes the selected comment block (asking when it holds lines) or line.
    void DeleteSelectedComment();
    // Moves the selected item (or comment) one place down or up among its siblings.
    void MoveItem(bool blnDown);
    // The key of the menu chosen in the last Move To; kept across documents.
    QString mstrLastMoveDestination;
    // Definition clicks the item it found: Alt, still held from the key
    // that ran it, must not run it again from the click.
    bool mblnDefinitionRunning = false;

    // ---- Mnemonic checks (frmMainMnemonics.cpp) ----
    void mnuFileCheckMnemonics_Click();
    void DoMnemonicsCheck();
    void RemoveHighLight();
    // What the shared mnemonic windows call in this window.
    MnemonicServices* MnemonicChecks();

    // ---- View ----
    void mnuViewToolbar_Click();
    void mnuViewStatusBar_Click();
    void mnuViewShowCommandList_Click();
    void mnuViewShowCategoryList_Click();
    void mnuViewVerticalPanels_Click();
    void mnuViewSwapPanels_Click();
    void mnuViewSortList_Click();

    // ---- View, Search, Help, the toolbar's menu (frmMainView.cpp) ----
    void ConnectViewCommands();
    // Every item expanded (true) or collapsed (false); the root stays open.
    void SetAllExpanded(bool blnExpanded);
    void mnuViewExpandAll_Click();
    void mnuViewCollapseAll_Click();
    void mnuSearchFind_Click();
    void mnuSearchFindNext_Click();
    void mnuHelpHelpTopics_Click();
    void mnuHelpAbout_Click();
    void mnuToolbarCustomize_Click();
    // Right button: Find Next on the Find button (unless ToolbarIgnoreRightClick),
    // else the toolbar menu.
    void Toolbar1_MouseUp(int button, int shift, double x, double y);
    void mnuListViewContextAdd_Click();
    void mnuListViewContextRemove_Click();
    void mnuListViewContextSelectAll_Click();
    void mnuListViewContextSelectActive_Click();
    void mnuListViewContextSelectInactive_Click();
    void mnuListViewContextDefinition_Click();
    // The find window has been shown in this run.
    bool mblnFindWindowOpened = false;

    // ---- Options (frmMainOptions.cpp) ----
    // The options dialog, then the window translated again when the language changed.
    void mnuViewOptions_Click();
    // The main window's texts in the language now chosen.
    void ApplyLanguageChange();
    // The catalogue read again from the command file the settings choose,
    // the open menu's items bound to their commands' new rows.
    void ReloadCatalogue();
    // The options dialog while it is open (the common option routines find it).
    QPointer<QWidget> OptionsWindow;

    // ---- CommandListFindStep ----
    int LinesCount() const override;
    CategoryShown ShownCategories() const override;
    QWidget* FindFocusList() const override;
    QAction* FindNextMenuItem() const override;

    // ---- Toolbar ----
    void Toolbar1_ButtonClick(const platform::ui::Button& button);
    void Toolbar1_ButtonMenuClick(const platform::ui::Button& button, const platform::ui::ButtonMenu& entry);

    // ---- MenuWindow ----
    void ProgressStart(const QString& strCaption, int lngMax) override;
    void ProgressIncrease() override;
    void ProgressFinish() override;
    void TreeNodeClick(const platform::ui::Node& node) override;
    void SetStartMenuChecked(bool blnChecked) override;
    void SetHelpBreakChecked(bool blnChecked) override;
    void AddRecentFile(const QString& strFile) override;
    void ReopenFile(const QString& strFile) override;

    // ---- IconKeySource, ToolbarServices ----
    QString GetIconKey(const QString& strCode, bool blnTicked) const override;
    platform::ui::ImageList* ToolbarImages() const override { return ilsToolBar; }
    QString BuiltInToolbarLayout() const override;

    // Drusk's built-in toolbar layout.
    static const QString DefaultToolbarLayout;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void CreateControls();
    void ConnectListAndTreeEvents();
    // Runs an Edit menu command by its item's name.
    void RunEditCommand(const QString& strName);
    // The first drop rule that fits decides where item d goes on target t.
    void DropTreeItem(const platform::ui::Node& d, const platform::ui::Node& t);
    void CreateMenus();
    void LoadBuiltInToolbarImages();
    // The document's and the catalogue's copies of the settings.
    void SyncDocumentSettings();
    // Writes the document, with the name chosen already; false when nothing
    // was written (the user was told why).
    bool WriteDocument(const QString& strFile);
    // The Save As dialog; the chosen name (with ".mnu"), or none.
    std::optional<QString> ChooseSaveName();
    void ToggleFixedItem(bool blnStartMenu);
    // Connects the Edit menu and File > Check Mnemonics to their commands.
    void ConnectEditCommands();
    // The catalogue's side of taking out the command items of a run of
    // siblings and their subtrees (the items stay).
    void UncheckNodes(const platform::ui::Node& first);
    // The catalogue's side of taking out one command item: the count, the
    // command's holders, and the row's mark once no item holds it.
    void DropCommandItem(const platform::ui::Node& item);
    std::shared_ptr<MnemonicServices> m_MnemonicChecks;
    QString StatusCurrentMenuText() const;

    QString m_CommandLine;
    bool m_Activated = false;
    bool m_Unloaded = false;
};

} // namespace drusk
