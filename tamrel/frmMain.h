#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include <pugixml.hpp>

#include "common/MainWindowServices.h"
#include "common/cSplitter.h"
#include "platform/ui/controls.h"
#include "platform/ui/listview.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/treeview.h"
#include "tamrel/mDataFile.h"
#include "tamrel/mFavorites.h"
#include "tamrel/mKeyStates.h"
#include "tamrel/shared/frmSelectIniFile.h"

class QAction;
class QFrame;
class QLineEdit;
class QListWidget;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class cRecentFiles;

namespace platform::ui {
class ImageList;
class MenuArray;
} // namespace platform::ui

namespace tamrel {

class ctlIcons;
class frmOrganizeFavorites;

// Which keys the key list shows (toolbar buttons "j", "k", "l").
enum class KeyFilter { All = 0, Active = 1, Inactive = 2 };

// Tamrel's main window: the category tree of the data file beside the key
// list of the selected category, the description box below, the toolbar and
// the status bar; the document state of the host-file pair and of the data
// file, their opening and the closing questions.
class frmMain : public QMainWindow, public DataFileWindow, public ToolbarServices, public FindServices {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);
    ~frmMain() override;

    // The command-line step's result, given before Form_Load.
    QStringList Arguments;

    // ---- Start-up, layout, closing ----------------------------------------------
    void Form_Load();
    // Works once: opens the data file and shows the first category.
    void Form_Activate();
    void Form_Resize();
    // True: the closing is cancelled.
    bool Form_QueryUnload();
    void Form_Unload();
    void cSp_Resize();

    // ---- The documents ------------------------------------------------------------
    bool OpenDataFile(bool blnShowDialog, QString strPath);
    void OpenHostFiles(bool blnShowDialog, const QString& strWincmd, const QString& strWcxftp, bool blnAddToRecent);
    // The file-pair dialog for Open (1605), Import (1603) and Export (1604,
    // the export flag set): the trimmed pair, or two empty paths and OK false.
    IniFilePair SelectIniFilePair(const QString& strWincmd, const QString& strWcxftp, int lngCaptionId, bool blnExport,
                                  frmSelectIniFile::PairCheck check = {});
    // 0 when nothing changed, else 6 Yes, 7 No, 2 Cancel.
    int AskSaveHostChanges();
    int AskSaveDataFile();
    // Writes the changed keys (closing and restarting the host when
    // AlwaysRestartTC asks); false when a key was not written, which the
    // user is told, or the host's closing was cancelled.
    bool Save();
    void SetModified(bool blnValue);
    bool HostFilesChanged() const { return m_HostFilesChanged; }
    void MarkDataFileModified();
    void ClearDataFileModified() override;
    bool DataFileModified() const { return m_DataFileModified; }
    QString DataFile() const { return m_DataFile; }
    DataDocument& Document() { return *m_Document; }
    // The undo and redo records, newest last.
    UndoRecords UndoList;
    UndoRecords RedoList;
    KeyStates& States() { return *m_KeyStates; }

    // ---- Key edits, undo and redo (frmMainEdit.cpp) ----------------------------------
    // Sets the selected key's value: the value editor's text loses its part
    // up to the first "=" (blnEditorText); other values are taken whole.
    void ApplyNewValue(const QString& strValue, bool blnAutoSelNext, bool blnEditorText = true);
    void PushUndoRecord(bool blnIsComment);
    // Undo and Redo (menu and buttons "f", "g") follow their lists.
    void UpdateUndoCommands();
    void mnuEditUndo_Click();
    void mnuEditRedo_Click();
    void mnuEditEditItem_Click();
    void mnuEditSetValue1_Click();
    void mnuEditSetValue0_Click();
    void mnuEditDelete_Click();
    void mnuEditComment_Click();
    void mnuEditNewKey_Click();
    void mnuEditRenameKey_Click();

    // ---- Value dialogs (frmMainValueDialogs.cpp) ---------------------------------------
    // The selected key's dialog kind, 0 to 7 (the index in DialogKinds);
    // enables Browse Value and ">>" by it.
    int GetValueDialogKind();
    // Opens the dialog of kind 1 to 6 for the selected key and applies its result.
    void ShowValueDialog(int lngKind);
    void mnuEditBrowseValue_Click();
    void mnuChooseDialogItem_Click(int Index);
    void BrowseFolderValue();
    void BrowseFontValue();
    void BrowseIconLibraryValue();
    // pvalue, or default when pvalue is empty or not found.
    QString GetKeyValueOrDefault(const pugi::xml_node& key) const;
    // The selected key's value (else default) expanded; with blnFolderOnly its folder.
    QString GetKeyPathValue(bool blnFolderOnly) const;
    QMenu* mnuChooseDialog = nullptr;
    // The last value dialog ended with OK (also an OK that changed nothing).
    bool ValueDialogAccepted = false;

    // ---- Save, import and export (frmMainSave.cpp) -----------------------------------
    void mnuFileSave_Click();
    void mnuFileSavenRestartTC_Click();
    void mnuFileExport_Click();
    void mnuFileImport_Click();
    void mnuHelpHelpTopics_Click();
    void mnuHelpAbout_Click();
    // The pairs the last export and import used (empty at first).
    HostFilePair ExportPair;
    HostFilePair ImportPair;

    // ---- DataFileWindow -----------------------------------------------------------
    void ProgressStart(const QString& strCaption, int lngMax) override;
    void ProgressIncrease() override;
    void ProgressFinish() override;
    void BuildCategoryTree() override;
    void ResetUndoRedo() override;

    // ---- Tree and list ------------------------------------------------------------
    void AddTreeChildren(const platform::ui::Node& parent, const pugi::xml_node& element);
    void ShowCategoryKeys(const QString& id);
    // The shown category listed anew after a save, on the row the user stood on.
    void ShowCategoryKeysAgain();
    // The tree made anew from the document, the category and row shown kept where they still are.
    void BuildCategoryTreeAgain();
    void AddKeyRow(const pugi::xml_node& key);
    // Removes the key rows the pressed filter hides; returns how many.
    int ApplyKeyFilter();
    void SetKeyFilter(KeyFilter filter);
    KeyFilter CurrentKeyFilter() const { return m_Filter; }
    void SelectTreeNode(const platform::ui::Node& node);
    void SelectListItem(const platform::ui::Item& item);
    // Shows any key element: All Keys, Advanced Keys Only left when the key
    // is not advanced, its category in the tree and its row.
    void SelectKeyElement(const pugi::xml_node& key);
    void GoBackInKeyList();
    void ToggleBranchView(bool blnRefresh);
    void ToggleAdvancedKeys(bool blnRefresh);
    void ToggleSortedList(bool blnRefresh);
    bool KeyNameExistsInList(const QString& strName) const;
    pugi::xml_node FindKeyNodeByPath(const QString& strPath) const;
    void GoToClipboardKey();
    void CopyValueToDuplicates(const pugi::xml_node& element);
    void RecolourKeys();
    void ClearChangeMarks();
    void EnableKeyCommands(bool blnEnabled);
    void HandleCommonKeys(int keyCode);
    void ShowInplaceEditor();
    void HideInplaceEditor();
    QString SetValueAndRowText(const QString& strValue);
    QString ShownTreeKey() const { return m_ShownTreeKey; }
    QString KeyListPath() const { return m_KeyListPath; }
    pugi::xml_node CurrentKey() const { return m_CurrentKey; }
    QString RememberedKey() const { return m_LastKey; }

    // ---- Toolbar, status bar, icons -----------------------------------------------
    void CreateMainToolbar(bool blnReloadRecentFile) override;
    platform::ui::ImageList* ToolbarImages() const override { return ilsToolbar; }
    QString BuiltInToolbarLayout() const override;
    void AddToolbarDropDownEntries();
    void ApplyStatusBarLayout();
    void ShowKeyVersion(const pugi::xml_node& key);
    void ApplyIconSets(bool blnReinitialise);
    void ApplySettings();
    void ApplyFontSettings();
    void ApplyDescriptionFont(QWidget* control);
    void AppendShortcutHints();

    // ---- Event handlers -----------------------------------------------------------
    void TreeView1_NodeClick(const platform::ui::Node& node);
    void ListView1_ItemClick(const platform::ui::Item& item);
    void ListView1_DblClick();
    void ListView1_KeyDown(int& keyCode, int shift);
    void TreeView1_KeyDown(int& keyCode, int shift);
    void Toolbar1_ButtonClick(const platform::ui::Button& button);
    void Toolbar1_MouseUp(int button, int shift, double x, double y);
    void mnuFileOpen_Click();
    void mnuFileOpenDataFile_Click();
    void mnuFileSaveDataFile_Click();
    void mnuFileRecentFiles_Click(int Index);
    void mnuFileExit_Click();
    void mnuViewToolbar_Click();
    void mnuViewDescription_Click();
    void mnuViewStatusBar_Click();
    void mnuToolbarCustomize_Click();

    // ---- State --------------------------------------------------------------------
    // The window never shows: a script on the command line ended the program.
    bool EndAfterScript = false;
    bool DataFileFromCommandLine = false;
    // The dialog-kind list, index 0 to 7.
    QStringList DialogKinds;
    cSplitter* Splitter() const { return cSp; }
    cSplitter* DescriptionSplitter() const { return cSpDescription; }
    cRecentFiles* RecentFiles() const { return m_RecentFiles; }

    // ---- Controls -----------------------------------------------------------------
    QWidget* Client = nullptr;
    platform::ui::Toolbar* Toolbar1 = nullptr;
    platform::ui::ImageList* ilsToolbar = nullptr;
    platform::ui::ImageList* ilsToolbarDisabled = nullptr;
    platform::ui::ImageList* ilsTreeView = nullptr;
    platform::ui::ImageList* ilsListView = nullptr;
    QWidget* Picture1 = nullptr;
    QWidget* picSpliterContainer = nullptr;
    platform::ui::TreeView* TreeView1 = nullptr;
    QFrame* Frame1 = nullptr;
    platform::ui::ListView* ListView1 = nullptr;
    QFrame* Frame2 = nullptr;
    QPlainTextEdit* txtDescriptionBox = nullptr;
    platform::ui::Toolbar* Toolbar2 = nullptr;
    QLineEdit* txtInplaceEdit = nullptr;
    QPushButton* cmdBrowse = nullptr;
    QWidget* picColorSample = nullptr;
    platform::ui::FileListBox* File1 = nullptr;
    platform::ui::StatusBar* StatusBar1 = nullptr;
    platform::ui::Timer* Timer1 = nullptr;
    platform::ui::Timer* Timer2 = nullptr;
    platform::ui::Timer* tmrFavoriteLoadDelay = nullptr;
    ctlIcons* ctlIcons1 = nullptr;
    QMenu* mnuFile = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileOpenDataFile = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSavenRestartTC = nullptr;
    QAction* mnuFileSaveDataFile = nullptr;
    platform::ui::MenuArray* mnuFileRecentFiles = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuEditEditItem = nullptr;
    QAction* mnuEditSetValue1 = nullptr;
    QAction* mnuEditSetValue0 = nullptr;
    QAction* mnuEditBrowseValue = nullptr;
    QAction* mnuEditComment = nullptr;
    QAction* mnuEditDelete = nullptr;
    QAction* mnuEditRename = nullptr;
    QAction* mnuEditUndo = nullptr;
    QAction* mnuEditRedo = nullptr;
    QAction* mnuEditNewKey = nullptr;
    QAction* mnuFileImport = nullptr;
    QAction* mnuFileExport = nullptr;
    QAction* mnuTreeImport = nullptr;
    QAction* mnuTreeExport = nullptr;
    QMenu* mnuSearch = nullptr;
    QAction* mnuSearchFind = nullptr;
    QAction* mnuSearchFindNext = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuViewToolbar = nullptr;
    QAction* mnuViewDescription = nullptr;
    QAction* mnuViewStatusBar = nullptr;
    QAction* mnuViewAllKeys = nullptr;
    QAction* mnuViewActiveKeys = nullptr;
    QAction* mnuViewInactiveKeys = nullptr;
    QAction* mnuViewAdvancedKeys = nullptr;
    QAction* mnuViewBranchView = nullptr;
    QAction* mnuViewSortedList = nullptr;
    QAction* mnuViewOptions = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpAbout = nullptr;
    QAction* mnuHelpHelpTopics = nullptr;
    QMenu* mnuTree = nullptr;
    QMenu* mnuToolbar = nullptr;
    QAction* mnuToolbarCustomize = nullptr;

    // ---- Key list rows, find, View and the window's controls (frmMainKeys.cpp)
    // Where the next search starts in its sequence (from 0).
    int mlngSearchStartIndex = 0;
    // Searches key names or values (the find window's choice) from
    // mlngSearchStartIndex; 1 in lngWholeWord: whole words only.
    void FindString(const QString& strString, int lngWholeWord);
    void FindStringInDescription(const QString& strString, int lngWholeWord);
    void SelectDescriptionOwner(const pugi::xml_node& description);
    void SelectNextRow(bool blnOpenEditor);
    void SyncDataFileList();
    void PlaceDescriptionToolbar(int lngHeight);
    bool KeyFilterChosen() const { return m_FilterChosen; }
    // The options dialog, shown modally; it stores what the user applies.
    // Until the dialog exists View > Options stays disabled.
    std::function<void()> ShowOptionsDialog;
    void SetOptionsDialog(std::function<void()> show);
    void ListView1_ColumnClick(int column);
    void ListView1_MouseDown(int button, int shift, double x, double y);
    void ListView1_MouseUp(int button, int shift, double x, double y);
    void ListView1_OLEDragOver(const QMimeData* data, int& effect, int button, int shift, double x, double y, int state);
    void File1_Click();
    void File1_LostFocus();
    void Toolbar1_ButtonDropDown(const platform::ui::Button& button);
    void Toolbar1_ButtonMenuClick(const platform::ui::Button& button, const platform::ui::ButtonMenu& entry);
    void StatusBar1_PanelClick(int index);
    void StatusBar1_PanelDblClick(int index);
    void Timer1_Timer();
    void Timer2_Timer();
    void tmrFavoriteLoadDelay_Timer();
    void TreeView1_BeforeLabelEdit(bool& cancel);
    void TreeView1_AfterLabelEdit(bool& cancel, QString& newText);
    void TreeView1_MouseUp(int button, int shift, double x, double y);
    void txtDescriptionBox_Change();
    void txtInplaceEdit_KeyDown(int& keyCode, int shift);
    void txtInplaceEdit_KeyPress(int& keyAscii);
    void cmdBrowse_Click();
    void picColorSample_Click();
    void mnuViewOptions_Click();
    void mnuTreeRename_Click();
    void mnuSearchFind_Click();
    void mnuSearchFindNext_Click();
    // FindServices: names, descriptions or values.
    QList<Column> FindColumns() const override;
    void FindNextString(frmSearchFor& frm) override;
    void SearchOptionsChanged() override { mlngSearchStartIndex = 0; }
    QWidget* FindFocusList() const override { return ListView1; }
    QAction* FindNextMenuItem() const override { return mnuSearchFindNext; }

    // Menu items whose commands come with the data file's key definitions
    // and the favourites.
    QMenu* mnuEditDataFile = nullptr;
    QAction* mnuEditDataFileAddKey = nullptr;
    QAction* mnuEditDataFileModifyKey = nullptr;
    QAction* mnuEditDataFileDeleteKey = nullptr;
    QMenu* mnuFavorites = nullptr;
    platform::ui::MenuArray* mnuFavoritesItemList = nullptr;
    QAction* mnuTreeRename = nullptr;
    platform::ui::ImageList* ilsColumnHeader = nullptr;

    // ---- Favourites (frmMainFavorites.cpp) ----------------------------------------------
    // The entries of the Favorites menu (items 3 and up), FavoritesCount of them.
    std::array<FavoriteEntry, MaxFavoriteEntries> FavoriteEntries;
    int FavoritesCount = 0;
    // Set by frmFavoriteAdd: false after OK, true after Cancel.
    bool mblnFavoritesCancel = false;
    void CreateFavoritesList(bool blnUpdateFavorite);
    // Shows the key of a definition (text 204 when there is none).
    void FavoriteDefinition(const QString& strFavorite);
    bool IsFavoriteExist(const QString& strFavorite) const;
    pugi::xml_node FindKeyByDefinition(const QString& strFavorite) const { return FindKeyNodeByPath(strFavorite); }
    // file, FavoriteSeparator, section, FavoriteSeparator, name of a key element.
    QString FavoriteDefinitionOf(const pugi::xml_node& key) const;
    void mnuFavoritesItemList_Click(int Index);
    // The start-up load: the old list converted, the menu built, the
    // organise window shown again when it was open at the last exit.
    void LoadFavorites();
    frmOrganizeFavorites* OrganizeFavoritesWindow() const;
    void ShowOrganizeFavorites();
    // The selected key-list row, which the organise window takes on a drop.
    platform::ui::Item SelectedRow() const { return mlvSelectedItem; }
    // A drag from the key list is under way (its mouse button is down).
    bool KeyDragActive() const { return m_MouseDown; }
    void EndKeyDrag() { m_MouseDown = false; }

    // ---- Key definitions of the data file (frmMainKeyDefinitions.cpp) -------------------
    void AddDataKeyDefinition();
    void ModifyDataKeyDefinition();
    void DeleteDataKeyDefinition();

    // ---- Script text and the missing-field report (frmMainScript.cpp) ------------------
    void CopyItemAsScriptText(const QString& strId, const QString& strWord);
    void CopyListAsScript(bool blnValueForm);
    void ReportMissingKeyFields();

signals:
    // Calls into the script text and the favourites, which other parts of
    // the program answer: a row's or node's script reference with its
    // prefix, the script lines of the whole list (set or delete lines), and
    // the due load of the favourites.
    void CopyScriptReferenceRequested(const QString& strId, const QString& strPrefix);
    void CopyScriptLinesRequested(bool blnSetLines);
    void FavoritesLoadDue();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Connects the favourites, key-definition and script-text commands.
    void BuildFavoriteCommands();
    QPointer<frmOrganizeFavorites> m_OrganizeFavorites;
    void BuildControls();
    void BuildMenus();
    // The key-edit, undo, save and import/export commands' menu items.
    void BuildKeyCommands();
    // The dialog-choice menu and the Browse Value triggers.
    void BuildValueDialogCommands();
    // New Key and Rename follow the tree's and the list's selection.
    void EnableGeneratedKeyCommands();
    // The row shows the key's icon and colour.
    void ShowRowState(const platform::ui::Item& row, const pugi::xml_node& key);
    // Import (false) or export (true) through the dialog and the file pair.
    void TransferKeys(bool blnExport);
    void SetTitle();
    void ShowDataFilePanel();
    void FillListColumns();
    void UpdateToolbarStates();
    void ClearKeyPanels();
    void ShowDescription(const QString& id, bool enabled);
    pugi::xml_node ElementOfTreeKey(const QString& id) const;
    bool HoldsKey(const pugi::xml_node& element) const;
    void BuildKeyControls();
    void BuildKeyMenus();
    void OpenKeyRow();
    void TranslateWindow();
    void ApplyColumnSort(int column);
    // The value editor's and description box's keys, the colour sample's click.
    bool FilterKeyEvent(QObject* watched, QEvent* event);
    void SetDropDownEntryText(const QString& buttonKey, const QString& entryKey, const QString& text);

    std::unique_ptr<DataDocument> m_Document;
    std::unique_ptr<KeyStates> m_KeyStates;
    QPointer<cSplitter> cSp;
    QPointer<cSplitter> cSpDescription;
    cRecentFiles* m_RecentFiles = nullptr;
    QString m_DataFile;
    // StartUpDataFile as read (or the command line's data file).
    QString m_StoredDataFile;
    QString m_LastKey;
    QString m_ShownTreeKey;
    QString m_KeyListPath;
    platform::ui::Item mlvSelectedItem;
    pugi::xml_node m_CurrentKey;
    KeyFilter m_Filter = KeyFilter::All;
    bool m_FilterChosen = false;
    bool m_MouseDown = false;
    bool m_FindWindowShown = false;
    int m_SortedList = 0;
    bool m_HostFilesChanged = false;
    bool m_DataFileModified = false;
    bool m_LayoutSuppressed = true;
    bool m_Activated = false;
    bool m_Loaded = false;
    bool m_Unloaded = false;
    bool m_FillingDescription = false;
};

// The icon-library exchange text: the start path going into the icon
// library choice, the chosen library coming out, empty when cancelled.
extern QString IconLibraryFile;

// The built-in layout of the main toolbar.
inline const QString DefaultToolbarLayout = QStringLiteral(
    "a,5,1,103,1|b,5,2,104,1|-,-,-,-,1|c,5,3,132,1|-,-,-,-,1|d,0,4,251,1|e,0,5,192,1|-,-,-,-,1|f,0,6,190,1|"
    "g,0,7,191,1|-,-,-,-,1|h,1,8,158,1|i,1,9,159,1|-,-,-,-,1|j,2,10,152,1|k,2,11,153,1|l,2,12,154,1|-,-,-,-,1|"
    "m,0,13,150,1");

} // namespace tamrel
