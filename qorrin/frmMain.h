#pragma once

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "common/MainWindowServices.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/treeview.h"
#include "qorrin/mCommandResolution.h"
#include "qorrin/mCommandTests.h"
#include "qorrin/mExport.h"
#include "qorrin/mMenuDocument.h"

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class cRecentFiles;
class QLineEdit;
class TotalcmdInc;
class CommandListOwner;
class frmChooseCommand;
class frmChooseParameter;

namespace platform::ui {
class ImageCombo;
class ImageList;
class MenuArray;
class Timer;
} // namespace platform::ui

namespace qorrin {

class cItemIcons;

// The window titles of the three modes.
QString ModeTitle(int mode);
// The main toolbar's border for the flat-interface and fixed-borders settings.
platform::ui::ToolbarBorder MainToolbarBorder(int flat, int fixed);
// The default toolbar layouts of the three modes.
QString ModeToolbarLayout(int mode);

// Qorrin's main window: the menu items of the current mode's document in the
// tree, the property pane below it, the main toolbar with the mode box. One
// program, three modes (1 start menu, 2 directory menu, 3 extended commands),
// each with its own settings section, title, toolbar and document.
class frmMain : public QMainWindow, public MenuDocumentHost, public ToolbarServices {
    Q_OBJECT
public:
    explicit frmMain(QStringList arguments, QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- Start-up and closing ---------------------------------------------------------
    void Form_Load();
    // Works once: locates the host settings file and the icon library, opens the document.
    void Form_Activate();
    // The layout of the tree and the property pane.
    void Form_Resize();
    // Whether the toolbar is on, whether or not the window shows yet.
    bool ToolbarShown() const;
    // True: the closing is cancelled.
    bool Form_QueryUnload();
    void Form_Unload();

    // ---- The document ---------------------------------------------------------------
    // 0 when nothing is to be saved or nothing was asked; else 6 Yes (saved),
    // 7 No, 2 Cancel (also after a Yes whose save failed).
    int AskSaveChanges();
    void SetDocumentChanged(bool blnChanged, const QString& strFileKey) override;
    bool DocumentChanged() const { return m_Changed; }
    bool UsercmdChanged() const { return m_UsercmdChanged; }
    bool CompanionChanged() const { return m_CompanionChanged; }
    void BeginProgress(const QString& strCaption, int lngMax) override;
    void StepProgress() override;
    void EndProgress() override;
    void NodeClick(const platform::ui::Node& node) override;
    void MarkUsedShortcutKeys() override;
    void ResetHotkeyRefs() override;
    void ReadStartMenuHotkeyRefs(const QString& hostSection) override;
    void AddRecentFile(const QString& file) override;
    void BeforeReadAgain() override;
    void AfterReadAgain(const std::vector<int>& newRecord) override;
    void LoadItemIcons(const platform::ui::Node& parent) override;
    // Writes the document; false when it was not saved (the user was told).
    bool Save();
    void RefreshLanguageTexts();
    // The properties of a file (blnIsFile) or folder, through the desktop.
    void ShowShellProperties(const QString& strPath, bool blnIsFile);
    void SelectNextCommand();
    static void GetHighWord(qint32 lngValue, qint32& lngResult);

    // ---- Modes and command line --------------------------------------------------------
    void ProcessCommandLine();
    void SetModeSwitchVisible(bool blnVisible);
    void LoadModeSettings();
    void SetupStartMenuMode();
    void SetupDirectoryMenuMode();
    void SetupExtendedCommandsMode();
    void SetMenuModeControlsVisible(bool blnVisible);
    void SwitchToStartMenu();
    void SwitchToDirectoryMenu();
    void SwitchToExtendedCommands();
    bool CheckHostRestriction(const QString& strFile, bool blnApply);
    bool CheckHostRestriction(const QString& file) override { return CheckHostRestriction(file, true); }
    void cboProgramMode_Click();
    void mnuViewStartMenu_Click();
    void mnuViewDirectoryMenu_Click();
    void mnuViewExtendedCommands_Click();

    // ---- Layout and view ----------------------------------------------------------------
    void ApplyFixedFieldFonts();
    // Does nothing while Always on Top is off.
    void SetMePos(bool blnTopmost);
    // The progress window's call: Qorrin keeps its controls as they are.
    void ShowControls(bool blnVisible) { (void)blnVisible; }
    void ShowCommandChooser();
    void ApplyMenuCaptionSuffixes();
    void mnuViewToolbar_Click();
    void mnuViewAlwaysOnTop_Click();
    void mnuHelpHelpTopics_Click();
    void mnuHelpAbout_Click();
    void mnuParamContextShowAsMenu_Click();

    // ---- Main toolbar -------------------------------------------------------------------
    void CreateMainToolbar(bool blnReloadRecentFile) override;
    platform::ui::ImageList* ToolbarImages() const override { return ilsToolBar; }
    QString BuiltInToolbarLayout() const override { return DefaultToolbarLayout; }
    void ApplyToolbarSettings(bool blnDefault, const QString& strLayout);
    void AddRestartButtonMenu();
    void PositionModeBox();
    void EnableEditing(bool blnEnabled);
    void Toolbar1_ButtonClick(const platform::ui::Button& Button);
    void Toolbar1_ButtonDropDown(const platform::ui::Button& Button);
    void Toolbar1_ButtonMenuClick(const platform::ui::Button& Button, const platform::ui::ButtonMenu& ButtonMenu);
    void Toolbar1_MouseUp(int Button, int Shift, double x, double y);
    void mnuToolbarCustomize_Click();

    // ---- File menu ----------------------------------------------------------------------
    void mnuFile_Click();
    void mnuFileOpen_Click();
    bool mnuFileSave_Click();
    bool mnuFileSavenRestartTC_Click();
    void mnuFileRecentFiles_Click(int Index);
    void mnuFileExit_Click();
    void mnuFileExportMenu_Click();
    void mnuFileImportMenu_Click();

    // ---- Export to the host's command list, hotkey references (frmMainSave.cpp) ------------
    void mnuFileExportToTotalcmdinc_Click();
    // True when the command list file was written.
    bool ExportToCommandList(bool blnShowDialog);
    // Whether a host settings file is open; when not, the user is told the menu has nowhere to go.
    bool SettingsFileOpen();
    void WriteStartMenuHotkeyRefs();
    HotkeyReferences HotkeyRefs;
    // While a save reads the menu again: the references as they were, which
    // then follow their items (the file's values still count in the old numbers).
    std::optional<HotkeyReferences> m_RefsBeforeReadAgain;
    // The item the last Cut took out, as the clipboard holds it: its first
    // paste is that item again (its entry as read), a later one a copy.
    struct CutItem {
        QString Text;
        int Generation = -1;
        MenuItemRecord Record; // as it was, the clipboard's form being lossy
        QString Caption;
    };
    std::optional<CutItem> m_CutItem;
    // The command chooser's list, once the window has one: the export reads
    // its command count and has it read the file again.
    TotalcmdInc* TcInc = nullptr;
    QString ExportFolder, ImportFolder;

    // ---- Command chooser and command parameters (frmMainChooser.cpp) -----------------------
    void ConnectChooserCommands();
    // The chooser, made at its first opening and kept until the window unloads.
    frmChooseCommand* ChooseCommandWindow();
    frmChooseParameter* ChooseParameterWindow();
    // The chooser list's colours and grid lines, and its font.
    void ApplyChooserLook();
    void ApplyChooserFont();
    void UnloadParameterDialog();
    void UnloadChooserWindows();
    void ReadParametersList();
    void InsertParam(const QString& strParam);
    void tlbParamList_ButtonClick();
    // Index is the array's element: entry 1 of the menu is element 0.
    void mnuParaList_Click(int Index);
    void mnuParamContextEdit_Click();
    void Timer2_Timer();
    platform::ui::ImageList* ilsCommandList = nullptr;
    // Picture 1 to 3 of ilsCommandList, drawn at the first ask.
    QPixmap CommandListPicture(int lngIndex);
    // The options dialog while it is open (frmMainOptions.cpp).
    void mnuViewOptions_Click();
    QPointer<QWidget> OptionsWindow;
    QPointer<frmChooseCommand> ChooseCommand;
    QPointer<frmChooseParameter> ChooseParameter;
    std::shared_ptr<CommandListOwner> CommandListOwnerPart;

    // ---- Shortcut key and window state boxes (frmMainSave.cpp) ----------------------------
    void cboShortcutKeys_LostFocus();
    void cboWindowState_Click();

    // ---- Editing the tree (frmMainEdit.cpp, frmMainClipboard.cpp, frmMainSort.cpp) ----------
    void ConnectEditCommands();
    void mnuEditAddMenu_Click();
    void mnuEditAddSubMenu_Click();
    void mnuEditAddseparator_Click();
    void mnuEditAddMe_Click();
    // False, adding nothing, when the item limit refuses the item.
    bool AddCommandItem(int position);
    void AddFileItem(const QString& path, bool addNew, bool asFolderLink, int position);
    void AddFolderItem(const QString& path, bool addNew, int position);
    void SelectNextOrNewItem();
    void BrowseForCommandFile();
    void BrowseForCommandFolder();
    void AddInternalCommand(const QString& strCmdText, const QString& strCmdDescription, const QString& strIconFile);
    // True when the command must not be added.
    bool ConfirmDuplicateCommand(const QString& command);
    void mnuEditDelete_Click();
    void mnuEditRename_Click();
    void DeleteSelectedItem();
    void DeleteChildItems(const platform::ui::Node& first);
    void MoveItem(bool down);
    // relation: 2 after the target, 3 before it, 4 its last child. False when
    // nothing moved.
    bool RecreateNodeAt(const platform::ui::Node& target, const platform::ui::Node& node, int relation);
    static bool IsMoveIntoOwnSubmenu(const platform::ui::Node& item, const platform::ui::Node& target);
    void mnuEditMoveTo_Click();
    void mnuEdit_Click();
    void CopyItemToClipboard();
    void mnuEditCopy_Click();
    void mnuEditCut_Click();
    void mnuEditPaste_Click();
    void mnuEditSortAllMenu_Click();
    void mnuEditSortSelectedMenu_Click();
    // The toolbar's editing buttons; false for a key that is none of them.
    bool EditButtonClick(const QString& key);
    void SaveNodeTexts();
    void PrepareSortTexts();
    void RestoreNodeTexts();
    // The selection state as the item click leaves it.
    platform::ui::Node CurrentMenu() const;
    int NewItemRelation() const;
    int SelectedItemIndex() const;
    // Makes the node the selection as a click does.
    void ClickNode(const platform::ui::Node& node);
    const cCommandResolver& EditResolver();
    QString RunningProgramFile() const;
    QString mstrLastMoveDestination;
    // The running program in Windows form (tests put their own).
    QString ProgramFile;

    // ---- State ----------------------------------------------------------------------------
    int Mode = 0;
    QString SettingsSection, ParamListSection, WindowTitle, DefaultToolbarLayout;
    QString RootCaption;
    QString IconLibraryPath;
    int MaxItems = 200;
    int StartMenuCodeStart = 701, StartMenuCodeEnd = 899;
    int ShowParamList = 0;
    int ShowFileIconInForce = 0;
    int ShowParametersAsMenu = 0;
    bool ParameterMenuReady = false;
    QString OpenInTCParam;
    CommandWordLists CommandWords;
    QString PreviousUserCommandPrefix, PreviousUserCommandCategory;
    bool ModeSwitchVisible = true;
    MenuDocument* Document() const { return m_Document.get(); }
    cRecentFiles* RecentFiles() const { return m_RecentFiles; }
    bool Activated() const { return m_Activated; }
    bool EditingEnabled() const { return m_EditingEnabled; }
    // How often the first activation opened a document (it does so once).
    int DocumentLoads = 0;
    // Replaces the desktop's properties sheet (tests).
    std::function<void(const QString& path, bool isFile)> PropertiesSheet;

    // ---- Property pane, item icons, Open in TC and Properties (frmMainPane.cpp) -------
    void PaneField_Change(QLineEdit* field);
    void PaneField_GotFocus(QLineEdit* field);
    // True when the key was taken (Enter).
    bool PaneField_KeyPress(QLineEdit* field, int key);
    void tlbBrowseForIcon_ButtonClick();
    void ClearfrmMainIcons();
    QString GetIconFile(const QString& strFile) const;
    void ApplyFormLook();
    // The two halves of the look: the window's controls, and the items of
    // the document in the tree.
    void ApplyWindowLook();
    void ApplyDocumentLook();
    void mnuEditOpenInTC_Click();
    void mnuEditProperties_Click();
    // The switches to put before the item's path: "/O /S /L" for "/O /S".
    static QString BuildOpenInHostSwitches(const QString& strSwitches);
    // The host's arguments for a command and a target path; none when
    // nothing is to be started.
    QStringList OpenInHostArguments(const QString& strCommand, const QString& strTargetPath);
    // The selection state the item click sets.
    platform::ui::Node mtvCurrentMenu;
    int mlngSelectedItemIndex = -1;
    // A typed command shows its picture once the typing pauses.
    QTimer* m_IconRefresh = nullptr;
    platform::ui::Node m_IconRefreshNode;
    int mlngNewItemRelation = 4;
    QString mstrLastPath;
    QString mstrShownShortcutKey;
    // Built at the first Open in TC of the run and kept.
    QString mstrOpenInHostSwitches;
    // Set while the mouse is down on the parameter button.
    bool mblnParamListMouseDown = false;
    cCommandResolver Resolver;
    cItemIcons* ItemIcons = nullptr;

    // ---- Tree events, Expand and Collapse Tree, find, mnemonic check (frmMainTree.cpp) --
    void TreeView1_BeforeLabelEdit(bool& cancel);
    void TreeView1_AfterLabelEdit(bool& cancel, QString& newText);
    void TreeView1_Collapse(const platform::ui::Node& node);
    void TreeView1_Expand(const platform::ui::Node& node);
    // The item's picture from its command (or its icon reference in mode 3),
    // as the expansion of its menu shows it.
    void RefreshItemIcon(const platform::ui::Node& node);
    void TreeView1_KeyDown(int& keyCode, int shift);
    void TreeView1_KeyUp(int& keyCode, int shift);
    void TreeView1_MouseDown(int button, int shift, double x, double y);
    void TreeView1_MouseUp(int button, int shift, double x, double y);
    void TreeView1_DblClick();
    void mnuViewExpandAll_Click();
    void mnuViewCollapseAll_Click();
    // The record index of the first hit from lngStartItem (column 0 the
    // caption, else the command), made the current item; MenuItemsCount + 1
    // when there is none.
    int FindString(const QString& strString, int lngStartItem, int lngColumnNo, int lngWholeWord);
    void mnuSearchFind_Click();
    void mnuSearchFindNext_Click();
    void mnuFileCheckMnemonics_Click();
    void DoMnemonicsCheck();
    void RemoveHighLight();
    void CheckDuplicateMnemonics();
    void CheckMissingMnemonics();
    void CheckNewCaptionMnemonic(const platform::ui::Node& item);
    FindServices* FindSteps();
    MnemonicServices* MnemonicChecks();
    platform::ui::Node mtvDragNode, mtvDropNode;
    // Set once the find window was shown; the language change translates it then.
    bool mblnFindWindowOpened = false;

    // ---- Drag and drop on the tree and the fields (frmMainDrag.cpp) -----------------------
    void TreeView1_OLEStartDrag(QMimeData* data, int& allowedEffects);
    void TreeView1_OLEDragOver(const QMimeData* data, int& effect, int button, int shift, double x, double y, int state);
    void TreeView1_OLEDragDrop(const QMimeData* data, int& effect, int button, int shift, double x, double y);
    void Timer1_Timer();
    void Field_OLEDragOver(QLineEdit* field, const QMimeData* data, int& effect);
    void Field_OLEDragDrop(QLineEdit* field, const QMimeData* data);
    // The editing routines the drops call (moving an item, adding a file or a
    // folder as a command); the editing part of the window fills them in.
    struct TreeEditRoutines {
        // Moves dragged with its children to target by the relation; false when it could not.
        std::function<bool(const platform::ui::Node& target, const platform::ui::Node& dragged,
                           platform::ui::Relation relation)>
            RecreateNodeAt;
        std::function<void(const QString& strPath, bool blnAddNew, int lngPosition)> AddFolderItem;
        std::function<void(const QString& strPath, bool blnAddNew, bool blnAsFolderLink, int lngPosition)> AddFileItem;
    };
    TreeEditRoutines EditRoutines;

    // ---- Controls -------------------------------------------------------------------------
    QWidget* Client = nullptr;
    platform::ui::Toolbar* Toolbar1 = nullptr;
    platform::ui::ImageCombo* cboProgramMode = nullptr;
    platform::ui::TreeView* TreeView1 = nullptr;
    QWidget* Picture1 = nullptr;
    QLabel* Label2[5] = {};
    QLineEdit* txtCommand = nullptr;
    QLineEdit* txtParameters = nullptr;
    QLineEdit* txtStartPath = nullptr;
    QLineEdit* txtIconFile = nullptr;
    QLineEdit* txtToolTip = nullptr;
    platform::ui::ImageCombo* cboShortcutKeys = nullptr;
    platform::ui::ImageCombo* cboWindowState = nullptr;
    platform::ui::Toolbar* Toolbar2 = nullptr;
    platform::ui::Toolbar* tlbParamList = nullptr;
    platform::ui::Toolbar* tlbBrowseForFolder = nullptr;
    platform::ui::Toolbar* tlbBrowseForIcon = nullptr;
    QLabel* Picture16 = nullptr;
    QLabel* Picture32 = nullptr;
    platform::ui::Timer* Timer1 = nullptr;
    platform::ui::Timer* Timer2 = nullptr;
    platform::ui::ImageList* ilsToolBar = nullptr;
    platform::ui::ImageList* ilsToolBarDisabled = nullptr;
    platform::ui::ImageList* ilsBrowse = nullptr;
    platform::ui::ImageList* ImageList1 = nullptr;
    platform::ui::ImageList* ilsToolbar2 = nullptr;
    platform::ui::ImageList* ilsShortcutKeys = nullptr;
    platform::ui::ImageList* ilsWindowState = nullptr;

    QMenu* mnuFile = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSavenRestartTC = nullptr;
    QAction* mnuFileSep1 = nullptr;
    QAction* mnuFileExportMenu = nullptr;
    QAction* mnuFileImportMenu = nullptr;
    QAction* mnuFileSep2 = nullptr;
    QAction* mnuFileExportToTotalcmdinc = nullptr;
    QAction* mnuFileCheckMnemonics = nullptr;
    QAction* mnuFileSep3 = nullptr;
    QMenu* mnuFileRecentGroup = nullptr;
    platform::ui::MenuArray* mnuFileRecentFiles = nullptr;
    QAction* mnuFileExit = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuEditAddMenu = nullptr;
    QAction* mnuEditAddSubMenu = nullptr;
    QAction* mnuEditAddseparator = nullptr;
    QAction* mnuEditAddCommand = nullptr;
    QAction* mnuEditAddMe = nullptr;
    QAction* mnuEditMoveUp = nullptr;
    QAction* mnuEditMoveDown = nullptr;
    QAction* mnuEditMoveTo = nullptr;
    QAction* mnuEditCut = nullptr;
    QAction* mnuEditCopy = nullptr;
    QAction* mnuEditPaste = nullptr;
    QAction* mnuEditSortAllMenu = nullptr;
    QAction* mnuEditSortSelectedMenu = nullptr;
    QAction* mnuEditOpenInTC = nullptr;
    QAction* mnuEditDelete = nullptr;
    QAction* mnuEditRename = nullptr;
    QAction* mnuEditProperties = nullptr;
    QMenu* mnuSearch = nullptr;
    QAction* mnuSearchFind = nullptr;
    QAction* mnuSearchFindNext = nullptr;
    QMenu* mnuView = nullptr;
    QAction* mnuViewToolbar = nullptr;
    QAction* mnuViewAlwaysOnTop = nullptr;
    QAction* mnuViewSep1 = nullptr;
    QAction* mnuViewStartMenu = nullptr;
    QAction* mnuViewDirectoryMenu = nullptr;
    QAction* mnuViewExtendedCommands = nullptr;
    QAction* mnuViewSep2 = nullptr;
    QAction* mnuViewExpandAll = nullptr;
    QAction* mnuViewCollapseAll = nullptr;
    QAction* mnuViewOptions = nullptr;
    QMenu* mnuHelp = nullptr;
    QAction* mnuHelpHelpTopics = nullptr;
    QAction* mnuHelpAbout = nullptr;
    QMenu* mnuParameters = nullptr;
    platform::ui::MenuArray* mnuParaList = nullptr;
    QMenu* mnuToolbar = nullptr;
    QAction* mnuToolbarCustomize = nullptr;
    QMenu* mnuParamContext = nullptr;
    QAction* mnuParamContextShowAsMenu = nullptr;
    QAction* mnuParamContextEdit = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void FillBoxes();
    void FillShortcutKeys();
    void SetModeIcon(int image);
    void SetRootCaption();
    void SyncDocumentSettings();
    void OpenModeDocument(bool addToRecentFiles);
    void AfterModeChange();
    // A function key that reached the window; true when it was taken.
    bool FunctionKey(int key);
    void SetSaveCommandsEnabled();
    void SetRestartEntryText(const QString& text);
    // The File menu's commands, the export and the boxes (frmMainSave.cpp).
    void ConnectSaveCommands();
    // Open and a recent file: the chosen host settings file becomes the document.
    void OpenChosenFile(const QString& file);
    // False, with the reason shown, when the file cannot be read or is no
    // settings file of the host; nothing of the document changes then.
    bool CheckChosenFile(const QString& file, bool settingsFile);
    void ApplyStoredAlwaysOnTop();
    void BuildPane();
    void BuildTreeEvents();
    void BuildDragAndDrop();
    struct TreeParts;
    std::shared_ptr<TreeParts> m_Tree;
    void SetPaneEnabled(bool blnEnabled);
    void SelectFieldText(QLineEdit* field);
    void SyncResolver();
    MenuItemRecord* SelectedRecord() const;
    struct PaneParts;
    std::shared_ptr<PaneParts> m_Pane;
    bool m_FillingPane = false;

    QStringList m_Arguments;
    std::unique_ptr<MenuDocument> m_Document;
    cRecentFiles* m_RecentFiles = nullptr;
    bool m_Changed = false;
    bool m_UsercmdChanged = false;
    bool m_CompanionChanged = false;
    bool m_Activated = false;
    bool m_Loaded = false;
    bool m_Unloaded = false;
    bool m_EditingEnabled = true;
    // The items' texts and keys while a sort runs.
    QStringList m_SortTexts, m_SortKeys;
};

} // namespace qorrin
