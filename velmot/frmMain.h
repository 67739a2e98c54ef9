#pragma once

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include "common/MainWindowServices.h"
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
class QScrollBar;
class cRecentFiles;

namespace platform::ui {
class ImageCombo;
class ImageList;
class MenuArray;
class Timer;
} // namespace platform::ui

namespace velmot {

// Velmot's main window: the tree of the main bar and its sub-bars, the
// preview frame of the selected bar, the properties pane and the pane of the
// host's bar appearance keys, with the main toolbar and the menus.
//
// Life: the program makes it, runs Form_Load and shows it; the first show is
// the first activation (Form_Activate), which opens the bar of the command
// line or the host's main bar. Closing asks to save (Form_QueryUnload) and
// stores the placement (Form_Unload).
class frmMain : public QMainWindow, public ToolbarServices {
    Q_OBJECT
public:
    // strCommandLine: the bar file to start with, in Windows form (empty:
    // the host's main bar).
    explicit frmMain(const QString& strCommandLine, QWidget* parent = nullptr);
    ~frmMain() override;

    // ---- Controls, each under its name ----
    platform::ui::Toolbar* Toolbar1 = nullptr;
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
    QAction* mnuFileOpen = nullptr;
    QAction* mnuFileSave = nullptr;
    QAction* mnuFileSavenRestartTC = nullptr;
    QAction* mnuFileImport = nullptr;
    platform::ui::MenuArray* mnuFileRecentFiles = nullptr;
    QAction* mnuFileExit = nullptr;
    QAction* mnuEditAddseparator = nullptr;
    QAction* mnuEditDelete = nullptr;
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
    void SetDocumentChanged(bool blnChanged);
    SaveAnswer AskSaveChanges();
    QString ChangedFilesList() const;
    // Writes every changed bar; the failures, one line each (file and
    // reason), or nothing.
    QStringList SaveChangedBars();
    void SeedEmptyBar(const platform::ui::Node& bar);
    void UpdateBarListButton();
    void ApplyReadAllBarsOnStartup();
    void TreeView1_Expand(const platform::ui::Node& node);
    void TreeView1_Collapse(const platform::ui::Node& node);
    void TreeView1_NodeClick(const platform::ui::Node& node);
    void BuildPreviewBar(const platform::ui::Node& bar);
    void mnuEditAddseparator_Click();
    void mnuFileOpen_Click();
    void OpenRecentFile(int lngIndex);
    void mnuFileImport_Click();
    // True when nothing was left unsaved.
    bool mnuFileSave_Click();
    void mnuFileSavenRestartTC_Click();
    void mnuFile_Click();
    // The host's main bar as its settings file names it.
    QString HostMainBar() const;

    // ---- Appearance ----
    void ReadBarAppearance();
    [[nodiscard]] platform::Result<> WriteBarAppearance();
    void AppearanceChanged();
    void mnuViewShowBarOptions_Click();

    // ---- View ----
    void mnuViewToolbar_Click();
    void mnuViewAlwaysOnTop_Click();
    void mnuViewPreviewButtons_Click();
    void mnuViewShowTreeView_Click();
    void mnuViewExpandAll_Click();
    void mnuViewCollapseAll_Click();

    // ---- Toolbar ----
    void Toolbar1_ButtonClick(const platform::ui::Button& button);
    void Toolbar1_ButtonMenuClick(const platform::ui::Button& button, const platform::ui::ButtonMenu& entry);
    platform::ui::ImageList* ToolbarImages() const override { return ilsToolBar; }
    QString BuiltInToolbarLayout() const override { return DefaultToolbarLayout; }

    static const QString DefaultToolbarLayout;
    // Which icons of the suite's library the toolbar pictures 1 to 13 take.
    static const QString ToolbarIconList;

protected:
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
    // The height the window had before the tree was hidden.
    int m_RememberedHeight = 0;
};

} // namespace velmot
