#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>

#include "commandlist/CommandListOwner.h"
#include "qorrin/shared/ItemFindStep.h"
#include "common/MainWindowServices.h"
#include "qorrin/shared/IconChooserOwner.h"
#include "platform/core/result.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/treeview.h"
#include "velmot/mButtonBar.h"
#include "velmot/mCommandResolution.h"
#include "velmot/mItemIcons.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QScrollBar;
class cRecentFiles;

namespace platform::ui {
class ImageCombo;
class StatusBar;
class ImageList;
class MenuArray;
class Timer;
} // namespace platform::ui

namespace qorrin {
class frmChooseIcon;
}

class frmChooseCommand;
class frmChooseParameter;

namespace velmot {

class frmBarList;

// Velmot's main window: the tree of the main bar and its sub-bars, the
// preview frame of the selected bar, the properties pane and the pane of the
// host's bar appearance keys, with the main toolbar and the menus.
//
// Life: the program makes it, runs Form_Load and shows it; the first show is
// the first activation (Form_Activate), which opens the bar of the command
// line or the host's main bar. Closing asks to save (Form_QueryUnload) and
// stores the placement (Form_Unload).
// The program's title for message boxes.
QString Title();

class frmMain : public QMainWindow, public ToolbarServices {
    Q_OBJECT
public:
    // strCommandLine: the bar file to start with, in Windows form (empty:
    // the host's main bar).
    explicit frmMain(const QString& strCommandLine, QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- Controls, each under its name ----
    platform::ui::Toolbar* Toolbar1 = nullptr;
    // One panel, shown only while it has a note about the loaded bar.
    platform::ui::StatusBar* StatusBar1 = nullptr;
    platform::ui::TreeView* TreeView1 = nullptr;
    QFrame* picBarFrame = nullptr;
    QFrame* Shape1 = nullptr;
    QWidget* picPreview = nullptr;
    platform::ui::Toolbar* tlbPreview = nullptr;
    QScrollBar* HScroll1 = nullptr;
    platform::ui::Toolbar* tlbButtonBarList = nullptr;
    // The properties pane, five rows.
    QWidget* Picture1 = nullptr;
    QLabel* Label2[6] = {};
    QLineEdit* txtCommand = nullptr;
    QLineEdit* txtParameters = nullptr;
    QLineEdit* txtStartPath = nullptr;
    QLineEdit* txtIconFile = nullptr;
    QLineEdit* txtToolTip = nullptr;
    platform::ui::Toolbar* Toolbar2 = nullptr;
    platform::ui::Toolbar* tlbParamList = nullptr;
    platform::ui::Toolbar* tlbBrowseForFolder = nullptr;
    platform::ui::Toolbar* tlbBrowseForIcon = nullptr;
    platform::ui::ImageCombo* cboWindowState = nullptr;
    // The appearance pane.
    QWidget* picBarOptions = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* cboIconSize = nullptr;
    QCheckBox* chkSmallIcons = nullptr;
    QComboBox* cboIconSizeSmall = nullptr;
    QCheckBox* chkXP = nullptr;
    QCheckBox* chkFlatIcons = nullptr;
    QComboBox* cboPopupIconSize = nullptr;
    platform::ui::ImageList* ImageList1 = nullptr;
    platform::ui::ImageList* ilsToolBar = nullptr;
    platform::ui::ImageList* ilsToolBarDisabled = nullptr;
    platform::ui::ImageList* ilsBrowse = nullptr;
    platform::ui::ImageList* ilsWindowState = nullptr;
    platform::ui::Timer* Timer1 = nullptr;
    platform::ui::Timer* Timer2 = nullptr;
    cRecentFiles* RecentFiles = nullptr;

    // ---- Menus (the names the code uses) ----
    QMenu* mnuFile = nullptr;
    QMenu* mnuEdit = nullptr;
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSavenRestartTC = nullptr;
    QAction* mnuFileImport = nullptr;
    platform::ui::MenuArray* mnuFileRecentFiles = nullptr;
    QAction* mnuFileExit = nullptr;
    QAction* mnuEditAddSubBar = nullptr;
    QAction* mnuEditAddseparator = nullptr;
    QAction* mnuEditAddLineBreak = nullptr;
    QAction* mnuEditAddCommand = nullptr;
    QAction* mnuEditAddMe = nullptr;
    QAction* mnuEditCut = nullptr;
    QAction* mnuEditCopy = nullptr;
    QAction* mnuEditOpenInTC = nullptr;
    QAction* mnuEditProperties = nullptr;
    QAction* mnuEditDelete = nullptr;
    QAction* mnuEditPaste = nullptr;
    QAction* mnuEditMoveUp = nullptr;
    QAction* mnuEditMoveDown = nullptr;
    QAction* mnuEditMoveTo = nullptr;
    QAction* mnuEditRename = nullptr;
    QAction* mnuSearchFindNext = nullptr;
    QAction* mnuViewToolbar = nullptr;
    QAction* mnuViewAlwaysOnTop = nullptr;
    QAction* mnuViewPreviewButtons = nullptr;
    QAction* mnuViewShowTreeView = nullptr;
    QAction* mnuViewShowBarOptions = nullptr;
    QAction* mnuViewExpandAll = nullptr;
    QAction* mnuViewCollapseAll = nullptr;
    QMenu* mnuToolbar = nullptr;

    // ---- The document ----
    cButtonBars Bars{*TreeViewPlaceholder()};
    cCommandResolution Resolution;
    cItemIcons* Icons = nullptr;
    bool mblnChanged = false;
    bool mblnAppearanceChanged = false;
    QString mstrCurrentBarFile;
    QString mstrPreviewBarKey;
    platform::ui::Node mtvRootNode;
    platform::ui::Node mtvSelectedNode;
    // The node whose title the in-place editor holds whole, shown short again when it closes.
    platform::ui::Node mtvWholeTitleEdit;
    // The bar of the selection: the selected sub-bar or root itself, else
    // the selected item's parent.
    platform::ui::Node mtvCurrentBar;
    // ItemTable index of the selected item's record.
    int mlngSelectedIndex = 0;
    // The pane shows the selection: the fields' store rules may write.
    bool mblnPaneFilled = false;
    // A press on the preview drives the selection.
    bool mblnPreviewPress = false;
    // Paste goes before the item the preview's right click was on.
    bool mblnPasteBefore = false;
    // The path part of the command last typed (after "cd " for a cd command).
    QString mstrCommandPath;
    // The parameter-list button is pressed or inserting.
    bool mblnParamMenuActive = false;
    // The host's command icon library, stored form.
    QString HostIconLibrary;
    QString OpenInTCParam;
    QStringList PathCommands;
    int mlngShowParametersAsMenu = 0;

    // ---- Start-up, layout and close ----
    void Form_Load();
    void Form_Activate();
    // The save question; true when the close is cancelled.
    bool Form_QueryUnload();
    void Form_Unload();
    void Form_Resize();
    void LayoutPreviewFrame();
    void PlaceTree();
    void FocusTreeOrPreview();
    void ShowControls(bool blnVisible);
    // lngPos -1 top-most, -2 not: only while AlwaysOnTop is on.
    void SetMePos(int lngPos);
    void CreateMainToolbar(bool blnReloadRecentFile) override;
    void ApplyFormLook();
    void SetMainFonts();

    // ---- Document ----
    enum class SaveAnswer { NothingToAsk = 0, Yes = 6, No = 7, Cancel = 2 };
    void LoadBarFile(const QString& strFile, bool blnAddToRecent);
    // Tells why a file is no bar to open (naming it) and answers true; false
    // for a bar, or a missing or empty file, which becomes a new bar.
    bool RefuseBarFile(const QString& strFile);
    // The status bar's note about the loaded bar; empty hides it.
    void ShowBarNote(const QString& strNote);
    void SetDocumentChanged(bool blnChanged);
    SaveAnswer AskSaveChanges();
    QString ChangedFilesList() const;
    // Writes every changed bar; the failures, one line each (file and
    // reason), or nothing.
    QStringList SaveChangedBars();
    // Where an item stands, from the root down: each step is an item's
    // content, which of the items of that content among its siblings it is,
    // and its position there.
    struct TreePlace {
        QString Content;
        int Occurrence = 0;
        int Position = 0;
    };
    std::vector<TreePlace> PlaceOf(const platform::ui::Node& node);
    // The item at that place in the tree as it is now, found by content as
    // a merge matches entries; else the item at its position; none when
    // nothing is left there.
    platform::ui::Node NodeAt(const std::vector<TreePlace>& place);
    // After a save read bars again from their files: the window shows them,
    // the sub-bars that were `open` open again and the item selected before
    // (in the bars `holding` it) selected again where their buttons still
    // stand; where that is not known, the selection found at `selected`.
    void ShowBarsReadAgain(const std::vector<platform::ui::Node>& bars, const std::vector<TreePlace>& selected,
                           const std::vector<platform::ui::Node>& open, const std::vector<platform::ui::Node>& holding,
                           const platform::ui::Node& selectedBefore);
    // The icon reference a button without one gets on save: its program's
    // own icon, else the host's icon library.
    QString DefaultButtonIcon(const ButtonItem& r) const;
    void GiveButtonsIcons();
    void SeedEmptyBar(const platform::ui::Node& bar);
    void UpdateBarListButton();
    void ApplyReadAllBarsOnStartup();
    void TreeView1_Expand(const platform::ui::Node& node);
    void TreeView1_Collapse(const platform::ui::Node& node);
    void BuildPreviewBar(const platform::ui::Node& bar);
    void mnuFileOpen_Click();
    void OpenRecentFile(int lngIndex);
    void mnuFileImport_Click();
    // True when nothing was left unsaved.
    bool mnuFileSave_Click();
    void mnuFileSavenRestartTC_Click();
    void mnuFile_Click();
    // The host's main bar as its settings file names it.
    QString HostMainBar() const;

    // ---- The properties pane and its fields (frmMainPane.cpp) ----
    // Shows an item: selection members, pane, Edit items, title, preview.
    void TreeView1_NodeClick(const platform::ui::Node& node);
    void txtCommand_Change();
    void txtParameters_Change();
    void txtStartPath_Change();
    void txtIconFile_Change();
    void txtToolTip_Change();
    void cboWindowState_Click();
    // Esc and Enter in a text field; true when the key was consumed.
    bool TextField_KeyPress(QLineEdit* field, int lngKeyAscii);
    void TextField_GotFocus(QLineEdit* field);
    // A list of files dropped on one of the four fields; bCtrl: Ctrl held.
    void TextField_OLEDragDrop(QLineEdit* field, const QStringList& files, bool bCtrl);
    void Toolbar2_ButtonClick(const platform::ui::Button& button);
    void tlbBrowseForIcon_ButtonClick();
    void tlbBrowseForFolder_ButtonClick();
    void TreeView1_AfterLabelEdit(bool& cancel, QString& newText);
    void TreeView1_DblClick();
    void mnuEditProperties_Click();
    void SelectNextButton();
    // Where the path argument of a CmdWithPathParam command starts (from 1); 0 for none.
    int PathArgumentStart(const QString& strText) const;
    static bool IsNotFolder(const QString& strPath);
    static void ShowShellProperties(const QString& strPath, bool blnIsFile);
    qorrin::frmChooseIcon* IconChooser();

    // ---- Adding items (frmMainAdd.cpp) ----
    enum class AddPosition { After, Before };
    void AddNewButton(AddPosition position);
    void mnuEditAddseparator_Click();
    void mnuEditAddLineBreak_Click();
    void mnuEditAddCommand_Click();
    void mnuEditAddSubBar_Click();
    void mnuEditAddMe_Click();
    void AddFileItem(const QString& strPath, bool blnAddNew, bool blnAsFolderCommand);
    void AddFolderItem(const QString& strPath, bool blnAddNew);
    void SelectNextOrAddButton();
    void BrowseForCommandFile();
    void BrowseForCommandFolder();
    // True when the caller must not add (the user said No).
    bool ConfirmDuplicateCommand(const QString& strCommand);
    void UpdatePreviewBarWidth();
    // Opens a loaded bar as its preview entry "Edit linked button bar" does:
    // expanded, its first item shown and selected.
    void OpenLinkedBar(const platform::ui::Node& bar);

    // ---- Moving, deleting, renaming and dragging (frmMainMove.cpp) ----
    enum class Place { After, Before };
    void DeleteSelectedItem();
    // down false: up.
    void MoveItem(bool blnDown);
    // Moves a node with its contents next to another one, in the tree and
    // in the preview when the preview shows the relative's bar; selects it.
    void RecreateNodeAt(const platform::ui::Node& relative, const platform::ui::Node& node, Place place);
    // True when target lies anywhere below node.
    static bool IsMoveIntoOwnSubmenu(const platform::ui::Node& node, const platform::ui::Node& target);
    // The files of a drop as new buttons after the selection, in their
    // order; Ctrl in lngShift makes files "cd " commands.
    void AddDroppedFiles(const QMimeData* data, int lngShift);
    void mnuEditRename_Click();
    void TreeView1_BeforeLabelEdit(bool& cancel);
    void TreeView1_MouseDown(int button, int shift, double x, double y);
    void TreeView1_MouseUp(int button, int shift, double x, double y);
    void TreeView1_OLEStartDrag(QMimeData* data, int& allowedEffects);
    void TreeView1_OLEDragOver(const QMimeData* data, int& effect, int button, int shift, double x, double y, int state);
    void TreeView1_OLEDragDrop(const QMimeData* data, int& effect, int button, int shift, double x, double y);
    void Timer1_Timer();
    // The node under the pointer at the last press on the tree, and under
    // the pointer during a drag.
    platform::ui::Node mtvDragSource;
    platform::ui::Node mtvDropTarget;

    // ---- Move To (frmMainMoveTo.cpp) ----
    void mnuEditMoveTo_Click();
    // The key the chooser returned, or DataNotFoundString.
    QString ChooseMoveToDestination(const QString& strCaption);
    // The main bar or a sub-bar of the tree.
    bool IsMoveDestination(const platform::ui::Node& node) const;
    // The bar the last completed Move To of this run went to.
    QString mstrLastMoveDestination;

    // ---- The button clipboard (frmMainClipboard.cpp) ----
    // False when the text did not reach the clipboard (the message is shown).
    // The text the last Cut put on the clipboard (Bars holds the button):
    // the first paste of that text is that button again; a copy, a later
    // paste or another text is a new one.
    QString mstrCutText;
    bool CopyButtonToClipboard();
    void mnuEditCopy_Click();
    void mnuEditCut_Click();
    void mnuEditPaste_Click();
    // The preview and selection of a pasted item; a bar file pasted into
    // the main bar is read under it.
    void FinishPaste(const platform::ui::Node& item);
    // Enables Paste by the clipboard's first line.
    void mnuEdit_Click();

    // ---- The preview bar (frmMainPreview.cpp) ----
    void BuildPreviewBar(const platform::ui::Node& bar, const QString& strBarFile, bool blnForced);
    void MarkPreviewButton(const QString& strKey);
    // The button whose span holds x (twips), else the last one.
    platform::ui::Button PreviewButtonAt(double x) const;
    void ScrollPreviewToItem(const QString& strKey);
    void SelectItemByKey(const QString& strKey, bool blnRunNodeClick);
    // Shows the first item of the bar item strKey (the bar list).
    void SelectBar(const QString& strKey);
    void tlbPreview_ButtonClick(const platform::ui::Button& button);
    void tlbPreview_ButtonMenuClick(const platform::ui::ButtonMenu& entry);
    // True when the key was consumed.
    bool HScroll1_KeyDown(int lngKeyCode, Qt::KeyboardModifiers shift);
    void HScroll1_Change();
    void clsMouseWheel_MouseWheel(int lngDirection);
    void tlbPreview_OLEDragOver(const QMimeData* data, int& effect, double x, int state);
    void tlbPreview_OLEDragDrop(const QMimeData* data, int shift);
    // Index of the preview button the file drag last selected; 0 between drags.
    int mintDragOverIndex = 0;
    // The previewed bar's file; empty before the first build.
    QString mstrPreviewBarFile;
    // HScroll1 moves the toolbar.
    bool mblnPreviewScrollSync = false;
    // Highlight strips framing the selected item's button.
    QWidget* picUp = nullptr;
    QWidget* picDn = nullptr;
    QWidget* picL = nullptr;
    QWidget* picR = nullptr;

    // ---- The preview's drag (frmMainPreviewDrag.cpp) ----
    void tlbPreview_MouseMove(int button, int shift, double x, double y);
    // Keeps the dragged button in view after a drag step.
    void FollowDraggedButton(const platform::ui::Button& button);
    // The uniform button width the scrolling counts in, pixels.
    int PreviewButtonWidth() const;
    // One drag step runs; RecreateNodeAt then hands over the new button.
    bool mblnPreviewDragStep = false;
    // The preview button the last press went down on.
    platform::ui::Button mbtnPreviewDragged;

    // ---- The bar list (frmMainBarList.cpp, frmBarList) ----
    void tlbButtonBarList_ButtonClick();
    void BuildBarListMenu();
    void mnuBarsList_Click(int lngIndex);
    // Made at the first click on the bar-list button; unloaded with the window.
    frmBarList* BarList = nullptr;
    // The pop-up of the bars, never in the menu bar: 0 the main bar, 1 a
    // separator, 2 and up the nested bars.
    QMenu* mnuBars = nullptr;
    platform::ui::MenuArray* mnuBarsList = nullptr;

    // ---- Open in host (frmMainOpenInHost.cpp) ----
    void mnuEditOpenInTC_Click();
    // The host switches with the panel letter moved to the end.
    static QString NormalizeOpenParam(const QString& strText);
    // The host's arguments: one per switch, the path after the last one's "=".
    static QStringList OpenInHostArguments(const QString& strOpenParam, const QString& strPath);
    // The switches of this run, fixed at the first Open in host.
    QString mstrOpenParam;

    // ---- Parameters and the command chooser (frmMainParams.cpp) ----
    // The parameter list in force as the items of mnuParaList.
    void ReadParametersList();
    // strParam in place of txtParameters' selection, the caret after it.
    void InsertParam(const QString& strParam);
    // A command picked in the chooser into the selected item.
    void AddInternalCommand(const QString& strCmdText, const QString& strCmdDescription, const QString& strIconFile);
    void ShowCommandChooser();
    void tlbParamList_ButtonClick();
    void tlbParamList_ButtonDropDown();
    void mnuParaList_Click(int lngIndex);
    void mnuParamContextShowAsMenu_Click();
    void mnuParamContextEdit_Click();
    void Timer2_Timer();
    // The placeholders a parameter text uses, as the menu's captions are
    // searched for them ("%P", "%UL", "%%"; "\r" for a piece that matches none).
    static QStringList ParameterSearchTexts(const QString& strText);
    // Made at first use, kept for the run.
    frmChooseCommand* ChooseCommandDialog();
    frmChooseParameter* ChooseParameterDialog();
    QMenu* mnuParameters = nullptr;
    platform::ui::MenuArray* mnuParaList = nullptr;
    QMenu* mnuParamContext = nullptr;
    QAction* mnuParamContextShowAsMenu = nullptr;
    QAction* mnuParamContextEdit = nullptr;
    // The command list's pictures: used command, not in use, header row.
    platform::ui::ImageList* ilsCommandList = nullptr;
    bool mblnParamListLoaded = false;

    // ---- Commands, views and search (frmMainCommands.cpp) ----
    // The window's own keys, before the control target's; true when consumed.
    bool Form_KeyDown(QWidget* target, int lngKeyCode);
    void TreeView1_KeyDown(int& keyCode, int shift);
    void TreeView1_KeyUp(int& keyCode, int shift);
    void Toolbar1_MouseUp(int button, int shift, double x, double y);
    void mnuToolbarCustomize_Click();
    void mnuSearchFind_Click();
    void mnuSearchFindNext_Click();
    // Searches the item table from lngStartItem for the title (column 0) or
    // the command (1), shows the hit and returns its index; when none,
    // LastItemIndex + 1, or lngStartItem when that is higher.
    int FindString(const QString& strString, int lngStartItem, int lngColumnNo, int lngWholeWord);
    void mnuHelpHelpTopics_Click();
    void mnuHelpAbout_Click();
    void mnuViewOptions_Click();
    // The options dialog, modal, for one opening (frmMainOptions.cpp).
    void ShowOptionsDialog();
    // The open options dialog, for the common option routines.
    QPointer<QWidget> OptionsWindow;
    // ShowFileIcon as the window started with it.
    int StartShowFileIcon = 0;
    // The texts a language change leaves to the window itself.
    void RetranslateMainWindow();
    FindServices* FindSteps() const;
    // The find window was shown: a language change translates it too.
    bool mblnSearchShown = false;

    // ---- Appearance ----
    // Fills the six controls from the host settings file and takes its
    // [Buttonbar] lines as what the next save compares with.
    void ReadBarAppearance();
    // The [Buttonbar] section of the host settings file for a save: its
    // lines as read, and the same with the keys whose control now gives
    // another value than when they were read, and with a key the file lacks
    // whose default would now give the host another value than the control
    // shows (PopupIconSize, which follows the button size); every other key
    // stays as the file has it (another program's included).
    SectionAlongside AppearanceSection() const;
    // The six keys in the order they are written, with the values the
    // controls give them.
    std::vector<std::pair<QString, QString>> AppearanceValues() const;
    // After a save: the controls show the file again, and its lines are the
    // next save's baseline.
    void AppearanceSaved();
    void AppearanceChanged();
    void mnuViewShowBarOptions_Click();

    // ---- View ----
    void mnuViewToolbar_Click();
    void mnuViewAlwaysOnTop_Click();
    void mnuViewPreviewButtons_Click();
    void mnuViewShowTreeView_Click();
    void mnuViewExpandAll_Click();
    // Expand Tree's walk: every item expanded, so every nested bar read.
    void ExpandEveryItem();
    void mnuViewCollapseAll_Click();

    // ---- Toolbar ----
    void Toolbar1_ButtonClick(const platform::ui::Button& button);
    void Toolbar1_ButtonMenuClick(const platform::ui::Button& button, const platform::ui::ButtonMenu& entry);
    platform::ui::ImageList* ToolbarImages() const override { return ilsToolBar; }
    QString BuiltInToolbarLayout() const override { return DefaultToolbarLayout; }

    static const QString DefaultToolbarLayout;
    // Which icons of the suite's library the toolbar pictures 1 to 13 take.
    static const QString ToolbarIconList;

signals:
    // The double-click asks for Open in host; the command chooser's button
    // asks for the chooser. Both are commands of their own.
    void OpenInHostRequested();
    void ChooseCommandRequested();
    // Files dropped on the preview, to be added after the selection.
    void PreviewFilesDropped(const QMimeData* data, int shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The tree exists before the item table that keeps it.
    platform::ui::TreeView* TreeViewPlaceholder();
    void CreateControls();
    void CreateMenus();
    void CreateAppearancePane();
    void CreatePropertiesPane();
    // The pane's events (frmMainPane.cpp).
    void ConnectPaneEvents();
    void ConnectMoveEvents();
    void ConnectPreviewEvents();
    void ConnectBarListEvents();
    void CreateParameterMenus();
    void ConnectCommands();
    void UnloadChooserDialogs();
    bool PreviewWheelFilter(QObject* watched, QEvent* event);
    void EnablePane(bool blnEnabled);
    void FillWindowStateList(const ButtonItem& record);
    // The item's picture on its preview button too.
    void SyncPreviewImage(const platform::ui::Node& item);
    // The common end of an addition: shown, selected, document and bar marked.
    void FinishAddition(const platform::ui::Node& item);
    // Adds a separator or line break after the selection.
    void AddBreakItem(bool blnLineBreak);
    void InitializeMainWindow();
    void AddSaveAndRestartEntry();
    void ShowMissingFile(const QString& strPath, const QString& strBreak);
    void StartProgress(const QString& strCaption, int lngMax);
    void FinishProgress();

    QString m_CommandLine;
    bool m_Activated = false;
    bool m_Unloaded = false;
    // Set while the controls are filled from the host file.
    bool m_Reading = false;
    // Set while the appearance controls are filled: no change of the user's.
    bool m_ReadingAppearance = false;
    // [Buttonbar] of the host settings file as last read or saved, and the
    // six keys' values the controls gave then.
    QStringList m_AppearanceAsRead;
    std::vector<std::pair<QString, QString>> m_AppearanceBase;
    // Whether the file held PopupIconSize when it was read: without it the
    // host's value follows the button size.
    bool m_PopupIconSizeInFile = false;
    // Set while a save runs: its progress window leaves the controls shown,
    // so the user sees the document a question asks about.
    bool m_Saving = false;
    // Set during Expand Tree: each expansion leaves the look to one pass at
    // the walk's end (a pass per expansion recolours the whole tree each time).
    bool m_ExpandingAll = false;
    bool m_LookPending = false;
    // The height the window had before the tree was hidden.
    int m_RememberedHeight = 0;
    // The icon chooser, made at its first use, and its view of this window.
    std::unique_ptr<qorrin::IconChooserOwner> m_IconChooserLink;
    // The double-click detector of the preview's buttons.
    qint64 m_FirstClickTime = -1;
    int mintClickCount = 0;
    // Wheel angle not yet turned into a notch.
    int m_WheelRest = 0;
    qorrin::frmChooseIcon* m_IconChooser = nullptr;
    // The command list's dialogs and their view of this window.
    std::unique_ptr<CommandListOwner> m_CommandListLink;
    frmChooseCommand* m_ChooseCommand = nullptr;
    frmChooseParameter* m_ChooseParameter = nullptr;
    // The find window's step over the item table.
    std::unique_ptr<ItemFindOwner> m_FindLink;
    std::unique_ptr<FindServices> m_FindStep;
};

} // namespace velmot
