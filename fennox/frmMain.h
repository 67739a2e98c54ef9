#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <array>
#include <memory>

#include "catalogue/CatalogueOwner.h"
#include "common/MainWindowServices.h"
#include "common/cSplitter.h"
#include "common/mSectionWriter.h"
#include "platform/core/result.h"
#include "platform/ui/listview.h"
#include "platform/ui/modellistview.h"
#include "platform/ui/toolbar.h"

class QAction;
class QCheckBox;
class QDialog;
class QComboBox;
class QFrame;
class QMenu;
class QPushButton;
class QRadioButton;
class cIncFile;
class cRecentFiles;

namespace platform::ui {
class ImageList;
class MenuArray;
class Timer;
} // namespace platform::ui

namespace fennox {

class ctlIcons;
class frmExportToClipboard;
class frmKeysList;

// One start-menu item's hotkey: the host gives item i the hotkey n by its
// key "key" + i in [user] (1 to 12 Ctrl+Alt+F1 to F12, 13 to 24 with Shift).
struct StartMenuHotkey {
    QString HotkeyText; // display form; empty: the entry is not in use
    QString MenuTitle;  // the item's caption ("menu" + i)
    QString KeyName;    // "key" + i
    bool Reassigned = false; // given to a command: Save deletes KeyName
};

// The hotkey of start-menu entry n (1 to 24) in the catalogue's stored form.
QString StartMenuInternalHotkey(int n);

// Fennox's main window: the host's commands by category with their default
// and user hotkeys and aliases, the document state of the open host settings
// file, its loading and its saving. The catalogue calls back through
// CatalogueOwner; the find window through FindServices.
class frmMain : public QMainWindow,
                public CatalogueOwner,
                public CommandListFindStep,
                public ToolbarServices {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- Start-up, layout, closing --------------------------------------------
    void Form_Load();
    // Works once: locates the host settings file and opens it.
    void Form_Activate();
    void Form_Resize();
    // True: the closing is cancelled.
    bool Form_QueryUnload();
    void Form_Unload();

    // ---- The document ---------------------------------------------------------
    // 0 when nothing changed; else the user's answer: 6 Yes (saved), 7 No,
    // 2 Cancel (also after a Yes whose save failed).
    int AskSaveChanges();
    void OpenHostSettingsFile(bool showDialog, QString fileName, bool addToRecentFiles);
    void LoadCatalogue();
    void ReadStartMenuHotkeys();
    void DetectSaveMode();
    // Writes what changed in the three shortcut sections in SaveMode, deletes
    // the start-menu keys of reassigned hotkeys and flushes; stops at the
    // first failure, and writes nothing when the user cancels at the question
    // about another program's change. The start-menu keys go as a change of
    // [user] against the section as read, so each follows its item when
    // another program renumbered the menu since.
    platform::Result<SectionWriteOutcome> SaveShortcuts(const QString& file);
    // After a save read the rows again from the file: the lists show them.
    void ShowListsAgain();
    void SetDocumentChanged(bool value);
    bool DocumentChanged() const { return m_Changed; }
    // True once a load has read the current shortcuts of the open file; until
    // then saving is disabled, so a partial catalogue never replaces them.
    bool LoadComplete() const { return m_LoadComplete; }
    void SetSaveButtonImage();
    void SetDummyColmunWidth();
    // The input row from its texts: each box as wide as its text needs.
    void LayoutInputRow();
    // The list's spare width shared among its columns by their widths.
    void FitColumnsToList();
    void CreateSaveModeMenu();
    void ResetHotkeyInput();
    void CreateMainToolbar(bool blnReloadRecentFile) override;
    platform::ui::ImageList* ToolbarImages() const override { return ilsToolbar; }
    QString BuiltInToolbarLayout() const override;
    void ApplyListStyles();
    void ApplyListFonts();
    // The language-change steps of the options command: texts, modifier words
    // in the hotkey cells and start-menu texts, fonts, columns, drop-downs.
    void ApplyLanguageChange();

    // ---- Menu and toolbar handlers ----------------------------------------------
    void mnuFile_Click();
    void mnuFileOpen_Click();
    // False when the save failed (the user was told).
    bool mnuFileSave_Click();
    bool mnuFileSavenRestartTC_Click();
    void mnuFileExportToMainMenu_Click();
    // Shows the list export beside the window (made at the first use).
    void mnuFileExportToClipboard_Click();
    // Writes the list export's rendering with its tail into its chosen file,
    // unloads the dialog and opens the file.
    void ExportToClipboard();
    // The list export while it is loaded, else null.
    frmExportToClipboard* ExportListWindow() const;
    // True while the window unloads the list export (its close box only hides it).
    bool ClosingExportList() const { return m_ClosingExportList; }
    // A command row holds a value in a ticked hotkey or alias column.
    bool ExportRowHasValue(const platform::ui::Item& row, bool blnDefault, bool blnUser, bool blnAlias) const;
    // A command row's default hotkeys for the list export: redefined ones
    // followed by a line feed.
    QString ExportDefaultHotkeys(const platform::ui::Item& row) const;
    // The current hotkeys into the captions of a main-menu file (empty: the
    // host's own, GetHostMenuOrLanguageFile) as ExportToMainMenuOptions says.
    void ExportToMainMenuFile(const QString& strMenuFile);
    // A default-hotkey field in display form: values some command holds as a
    // user hotkey dropped (strExportRedefined "0") or followed by a line
    // feed (strAddMark "1").
    QString GetOtherHotkeysValue(const QString& strHotkeys, const QString& strExportRedefined,
                                 const QString& strAddMark) const;
    void mnuFileRecentFiles_Click(int Index);
    void mnuFileExit_Click();
    void mnuHelpHelpTopics_Click();
    void mnuHelpAbout_Click();
    void mnuSearchFind_Click();
    void mnuSearchFindNext_Click();
    void mnuViewSortList_Click();
    void mnuViewShowCategoryList_Click();
    void mnuViewToolbar_Click();
    void mnuViewOptions_Click();
    // The open options dialog, for the common option routines.
    QPointer<QWidget> OptionsWindow;
    void mnuToolbarCustomize_Click();
    void mnuCategoryListItems1_Click(int Index);
    void Toolbar1_ButtonClick(const platform::ui::Button& Button);
    void Toolbar1_ButtonDropDown(const platform::ui::Button& Button);
    void Toolbar1_ButtonMenuClick(const platform::ui::Button& Button, const platform::ui::ButtonMenu& ButtonMenu);
    void Toolbar1_MouseUp(int Button, int Shift, double x, double y);

    // ---- The lists --------------------------------------------------------------
    void ListView2_ItemClick(const platform::ui::Item& Item);
    void ListView1_ItemClick(const platform::ui::Item& Item);
    // c from 1 to 7.
    void ListView1_ColumnClick(int c);
    void ListView1_MouseUp(int Button);
    void FillCategoryList();
    void SelectFirstCommand();
    void ShowAllCategory() override;
    void RefreshHotkeysList();
    void ReloadIcons();
    void csp2_Resize();
    void ReplaceInHotkeyTexts(const QString& strFind, const QString& strReplacement);
    // The entry boxes of the current input mode.
    void EnableInputPanel(bool blnEnabled);

    // ---- Hotkey and alias entry (frmMainInput.cpp) -----------------------------------
    // The key box and the pop-up key list from the setting KeysList.
    void FillKeyList();
    void EnableHotkeyInput(bool blnEnabled);
    void EnableAliasInput(bool blnEnabled);
    void FocusKeyBox();
    // Places the four modifier boxes in the ModifiersKeySequence order when
    // the setting ArrangeModifiersCheckBox is on.
    void ArrangeModifiersCheckBox();
    // The window's previews of every key (Windows key codes, shift bits 1
    // Shift, 2 Ctrl, 4 Alt). Form_KeyDown gives true when the key goes no further.
    bool Form_KeyDown(int KeyCode, int Shift);
    void Form_KeyUp(int KeyCode, int Shift);
    void Timer1_Timer();
    // The window's view of every key and focus event of its controls (an
    // application filter while the window lives); true: the event stops here.
    bool PreviewEvent(QObject* watched, QEvent* event);
    void optHotkey_Click();
    void optAlias_Click();
    void cboKeys_Click();
    void cboKeys_GotFocus();
    void cboKeys_LostFocus();
    void cboAlias_Change();
    void cmdAllList_Click();
    void Toolbar2_ButtonClick(const platform::ui::Button& Button);
    void Toolbar2_ButtonDropDown(const platform::ui::Button& Button);
    void Toolbar2_ButtonMenuClick(const platform::ui::Button& Button, const platform::ui::ButtonMenu& ButtonMenu);
    bool AliasMode() const { return m_AliasMode; }
    // The value each modifier box (Ctrl, Alt, Shift, Win) takes at the next
    // press of its key.
    const std::array<int, 4>& KeyToggles() const { return m_KeyToggles; }
    frmKeysList* KeysList() const { return m_KeysList; }

    // ---- Conflict checks and hotkey edits (frmMainEdit.cpp) ----------------------------
    void SetHotkeyOrAlias();
    void AddHotkeyOrAlias();
    void DeleteLastHotkeyOrAlias();
    void DeleteAllHotkeysOrAliases();
    // True: the user cancelled.
    bool CheckStartMenuConflict(const QString& strHotkey);
    bool CheckHotkeyConflict(const QString& strHotkey);
    bool CheckAliasConflict(const QString& strAlias);
    // Entry 1 to 24, -1 when none.
    int FindReassignedStartMenuHotkey(const QString& strHotkey) const;
    void FillAliasBox();
    void SelectNextCommand();
    // The hotkey of the key box and the modifier boxes in the stored form.
    QString EnteredHotkey() const;
    QString EnteredAlias() const;
    // The current row: the command-list row last clicked or handled as a click.
    platform::ui::Item CurrentItem() const { return m_CurrentItem; }

    // ---- CatalogueOwner -----------------------------------------------------------
    void SortCommandList() override;
    void SetSubItemsColor(const platform::ui::Item& lvItem) override;
    void RestoreStartMenuHotkey(const QString& strHotkey) override;
    QString GetIconKey(const QString& strCode, bool blnGetHasHotkeyIcon) const override;
    QString HasHotkeyIconKey() const override;
    QString HasNotHotkeyIconKey() const override;
    QString CommentIconKey() const override;
    const CatalogueDisplaySettings& DisplaySettings() const override;
    bool HostLanguageIsUtf8() const override;
    void SetLastFileWasUtf8(bool blnValue) override;

    // ---- The find window's step ---------------------------------------------------
    // Searches catalogue rows from lngStartItem; a hit shown in the list is
    // selected and gives its row + 1; a hit outside the shown category and
    // no hit give a number above LinesCount() + 1.
    int FindString(const QString& strString, int lngStartItem, int lngColumnNo, int lngWholeWord) override;
    int LinesCount() const override;
    CategoryShown ShownCategories() const override;
    QList<Column> FindColumns() const override;
    int FindStartPosition() const override { return 0; }
    QWidget* FindFocusList() const override;
    QAction* FindNextMenuItem() const override;

    // ---- State ------------------------------------------------------------------
    // 1 by name, 2 by decimal code, 3 by "$" and hexadecimal code.
    int SaveMode = 1;
    // Entries 1 to 24; entry 0 unused.
    std::array<StartMenuHotkey, 25> StartMenuHotkeys;
    bool FindWindowShown = false;
    cIncFile* IncFile() const { return m_IncFile.get(); }
    cSplitter* Splitter() const { return csp2; }
    cRecentFiles* RecentFiles() const { return m_RecentFiles; }

    // ---- Controls ---------------------------------------------------------------
    QWidget* Client = nullptr;
    platform::ui::Toolbar* Toolbar1 = nullptr;
    platform::ui::ImageList* ilsToolbar = nullptr;
    platform::ui::ImageList* ilsColumnHeader = nullptr;
    platform::ui::ImageList* ilsToolbar2 = nullptr;
    QWidget* picSpliterContainer2 = nullptr;
    platform::ui::ListView* ListView2 = nullptr;
    QFrame* Frame2 = nullptr;
    platform::ui::ModelListView* ListView1 = nullptr;
    QWidget* Picture1 = nullptr;
    QRadioButton* optHotkey = nullptr;
    QRadioButton* optAlias = nullptr;
    std::array<QCheckBox*, 4> chkCtrlAlt{};
    QComboBox* cboKeys = nullptr;
    QPushButton* cmdAllList = nullptr;
    QComboBox* cboAlias = nullptr;
    platform::ui::Toolbar* Toolbar2 = nullptr;
    platform::ui::Timer* Timer1 = nullptr;
    ctlIcons* ctlIcons1 = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSavenRestartTC = nullptr;
    QAction* mnuFileExportToClipboard = nullptr;
    QAction* mnuFileExportToMainMenu = nullptr;
    platform::ui::MenuArray* mnuFileRecentFiles = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuSearch = nullptr;
    QAction* mnuSearchFind = nullptr;
    QAction* mnuSearchFindNext = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuViewToolbar = nullptr;
    QAction* mnuViewShowCategoryList = nullptr;
    QAction* mnuViewSortList = nullptr;
    QAction* mnuViewOptions = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpHelpTopics = nullptr;
    QAction* mnuHelpAbout = nullptr;
    QMenu* mnuCategoryList = nullptr;
    platform::ui::MenuArray* mnuCategoryListItems1 = nullptr;
    QMenu* mnuToolbar = nullptr;
    QAction* mnuToolbarCustomize = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void CreateColumns();
    // Click handling of category row r (from 1).
    void ShowCategory(int r);
    // Enables Save, Save and Restart and the save-mode entries by m_LoadComplete.
    void UpdateSaveCommands();
    void SetColumnCaptions();
    void SetSaveModeEntryTexts();
    void TellSaveFailure(const QString& reason) const;
    void Save(bool blnRestart, bool* ok);
    void FillToolbarPictures();
    void ShowExportToMainMenu();
    // The hotkey text a menu line of the command gets; empty: none.
    QString MainMenuHotkeyText(const QString& strCommand, const QStringList& fields, const QString& strMark) const;

    std::unique_ptr<cIncFile> m_IncFile;
    QPointer<cSplitter> csp2;
    cRecentFiles* m_RecentFiles = nullptr;
    platform::ui::Item m_CurrentItem;
    mutable CatalogueDisplaySettings m_Display;
    bool m_Changed = false;
    bool m_LoadComplete = false;
    // The host's [user] section when the start-menu hotkeys were read or
    // last saved: what the deletion of their keys is a change of.
    QStringList m_UserAsRead;
    // A save from the Save button's form entries: every command in that form.
    bool m_RespellCommands = false;
    bool m_Activated = false;
    bool m_Loaded = false;
    bool m_Unloaded = false;
    bool m_AliasMode = false;
    std::array<int, 4> m_KeyToggles{1, 0, 1, 1};
    bool m_KeyBoxFocused = false;
    frmKeysList* m_KeysList = nullptr;
    QPointer<QDialog> m_ExportList;
    bool m_ClosingExportList = false;
    void UnloadExportList();
    // Sets the edit toolbar's entries and places it for the input mode.
    void ShowInputMode();
    void ConnectInputPanel();
    int CurrentCommandIndex() const;
    QString CurrentModeCell() const;
    // A question with Yes and No, No the default; true for Yes.
    bool AskYesNo(const QString& text) const;
    QObject* m_KeyPreview = nullptr;
    const QEvent* m_PreviewedEvent = nullptr;
    QPointer<QWidget> m_PreviewedWidget;
};

// The built-in layout of the main toolbar.
inline const QString DefaultToolbarLayout = QStringLiteral(
    "a,5,1,103,1|b,5,2,104,1|-,-,-,-,1|c,0,3,120,1|d,0,4,118,1|-,-,-,-,1|g,0,5,251,1|-,-,-,-,1|e,1,6,149,1|-,-,-,-,1|f,0,7,150,1");

} // namespace fennox
