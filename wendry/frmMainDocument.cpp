// Wendry's main window: the document (the file pair, save, recent pairs) and
// the commands of its menus, toolbar and keys.
#include "wendry/frmMain.h"

#include "common/NumberText.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/cRecentFiles.h"
#include "common/cSplitter.h"
#include "common/frmSearchFor.h"
#include "common/frmToolbarCustomize.h"
#include "common/globals.h"
#include "common/mCutOffSave.h"
#include "common/mHostRestart.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mStoredPaths.h"
#include "common/mSettings.h"
#include "common/mSettingsFileCheck.h"
#include "common/mToolbar.h"
#include "platform/core/environment.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "tamrel/shared/frmSelectIniFile.h"
#include "tamrel/shared/mWcxFtpIni.h"
#include "wendry/HistoryList.h"
#include "wendry/cSectionsData.h"
#include "wendry/frmOptions.h"
#include "wendry/mModule1.h"

#include <QFrame>
#include <QPushButton>

namespace wendry {

namespace {

// Section of SuiteSettingsFile that holds the recent pairs and the toolbar's right-click setting.
const QString kWendry = QStringLiteral("Wendry");
// Entries are separated by bars, fields by commas. In "b,5,2,104,1" b is the key that
// Toolbar1_ButtonClick compares, 2 is the second toolbar picture and 104 is the string number that
// the Save menu item uses too. Entries made of dashes separate groups.
const QString kDefaultToolbar = QStringLiteral(
    "a,5,1,103,1|b,5,2,104,1|-,-,-,-,1|c,0,3,138,1|d,0,4,129,1|e,0,5,130,1|-,-,-,-,1|j,0,6,251,1|f,0,7,133,1|"
    "-,-,-,-,1|g,0,8,132,1|h,0,9,139,1|-,-,-,-,1|i,0,10,150,1");

// Section names are compared without regard to case, as they are elsewhere in this window; an
// empty list of names gives false.
bool IsOneOf(const QString& section, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (section.compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The recent list is a convenience, so a failed write is only reported and the command that caused
// it goes on.
void TellSaveListFailure(const platform::Result<>& saved)
{
    if (!saved)
        platform::ui::msgBox(saved.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
}

} // namespace

// ---- The document -------------------------------------------------------------------

void frmMain::SetSaveButtonState(bool blnState)
{
    // m_changed, the menu item and the button change together here, so that what the user sees
    // agrees with what ConfirmSaveChanges tests.
    m_changed = blnState;
    mnuFileSave->setEnabled(blnState);
    // The user can customize the toolbar, so button b need not be there.
    if (const platform::ui::Button save = Toolbar1->button(QStringLiteral("b")))
        save->setEnabled(blnState);
}

// Answering No leaves m_changed set; it is up to the caller to go on and replace or drop the
// document.
int frmMain::ConfirmSaveChanges()
{
    if (!m_changed)
        return 0;
    const platform::ui::Answer answer =
        platform::ui::msgBox(GetResourceString(3020) + QStringLiteral("\r\n") + HistoryList1->GetFilesChanged(),
                             platform::ui::Buttons::YesNoCancel, platform::ui::MessageIcon::Exclamation);
    switch (answer) {
    case platform::ui::Answer::Yes:
        // A save that failed keeps the document: the user was told why.
        return mnuFileSave_Click() ? 6 : 2;
    case platform::ui::Answer::No:
        return 7;
    // Anything but Yes or No counts as Cancel, so an unexpected answer never discards changes.
    default:
        return 2;
    }
}

// Makes a pair of files the document. Until both files have passed their checks nothing of the
// current document is touched, so each early return leaves it as it was, apart from a save the
// user agreed to at the first question.
void frmMain::OpenIniFiles(bool blnShowDialog, QString strWincmd, QString strWcxftp, bool blnAddToRecentFiles)
{
    // 1.
    if (ConfirmSaveChanges() == 2)
        return;
    // 2. Open asks for existing files.
    if (blnShowDialog) {
        const QPixmap root = ilsTreeIcons->picture(QStringLiteral("root"));
        const QPixmap ftp = ilsTreeIcons->picture(QStringLiteral("ftp"));
        // The given paths are the dialog's starting values; the paths it returns replace them only
        // when it was confirmed.
        const tamrel::IniFilePair pair = tamrel::AskIniFilePair(this, tamrel::RecentPairs(*m_recentFiles), root, ftp,
                                                                strWincmd, strWcxftp, 1605, false);
        if (!pair.blnOK)
            return;
        strWincmd = pair.strWincmd;
        strWcxftp = pair.strWcxftp;
    }
    // 3.
    if (strWincmd.isEmpty())
        return;
    // Comes before the checks, so that they judge the files as they are after the user has
    // answered the offer.
    OfferCutOffSaveRestore(strWincmd);
    OfferCutOffSaveRestore(strWcxftp);
    // A file that cannot be read, or is not a settings file (a bar, a pipe,
    // garbage), never becomes the document: the user hears which and why.
    platform::Result<> usable = CheckHostSettingsFile(strWincmd, 3953);
    // The FTP file is checked only if it exists. A missing one is no obstacle: its path is still
    // kept as part of the pair.
    if (usable && FileExists(strWcxftp))
        usable = CheckFtpSettingsFileKind(strWcxftp);
    if (!usable) {
        TellFailure(usable.error());
        return;
    }
    // 4. to 7.
    m_wincmd = strWincmd;
    m_wcxftp = strWcxftp;
    // The shared tamrel code has its own copy of the FTP path, which must follow each change of
    // document.
    tamrel::WcxftpIni = strWcxftp;
    HistoryList1->ReadAllHistorySections(m_wincmd, m_wcxftp);
    // After the read, so that a change signalled while the list was being filled does not leave a
    // fresh document marked as changed.
    SetSaveButtonState(false);
    // Both the title and the recent list use this joined form; mnuFileRecentFiles_Click takes it
    // apart at the same separator.
    const QString pairText = m_wincmd + RecentFilesSeparator + m_wcxftp;
    SetMainWindowTitle(pairText);
    ShowOverview();
    // 8.
    if (blnAddToRecentFiles) {
        m_recentFiles->AddFile(pairText);
        TellSaveListFailure(m_recentFiles->SaveList(SuiteSettingsFile, kWendry));
    }
}

void frmMain::mnuFileOpen_Click()
{
    // The current pair is passed as the dialog's starting point.
    OpenIniFiles(true, m_wincmd, m_wcxftp, true);
}

void frmMain::mnuFileRecentFiles_Click(int Index)
{
    // Index Max + 2 is the command that clears the list: with Max at 5 it is 7. The list is saved
    // only if Clear reports success.
    if (Index == m_recentFiles->Max() + 2) {
        if (m_recentFiles->Clear())
            TellSaveListFailure(m_recentFiles->SaveList(SuiteSettingsFile, kWendry));
        return;
    }
    // An index without a stored entry gives the "not found" marker, and the click is ignored.
    const QString entry = m_recentFiles->ListItems(Index);
    if (IsDataNotFound(entry))
        return;
    // Splits at the first separator: if it is one character long and stands at index 10, the first
    // path is left(10) and the second starts at 11. Without a separator the whole entry is the
    // first path.
    const int at = entry.indexOf(RecentFilesSeparator);
    const QString wincmd = ExpandPath(at < 0 ? entry : entry.left(at));
    const QString wcxftp = at < 0 ? QString() : ExpandPath(entry.mid(at + RecentFilesSeparator.size()));
    // Remembered for the message below, which names one file: the first if that is missing,
    // otherwise the second.
    const bool wincmdFound = FileExists(wincmd);
    if (wincmdFound && FileExists(wcxftp)) {
        OpenIniFiles(false, wincmd, wcxftp, true);
        return;
    }
    platform::ui::msgBox(GetResourceString(3021) + QLatin1Char(' ') + (wincmdFound ? wcxftp : wincmd) +
                             QStringLiteral("\r\n\r\n") + GetResourceString(3022),
                         platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
    // A pair that can no longer be opened leaves the menu, and the shortened list is stored at
    // once.
    m_recentFiles->RemoveFile(Index, true);
    TellSaveListFailure(m_recentFiles->SaveList(SuiteSettingsFile, kWendry));
}

// Writes the changed sections and returns true only if none remains marked. With restart on,
// Commander is closed before the write and started after it; cancelling that close ends the
// command with nothing written.
bool frmMain::mnuFileSave_Click()
{
    const bool restart = AlwaysRestartTC != 0;
    if (restart && CloseCommander(-1) == CloseCommanderResult::Cancelled)
        return false;
    // A changed FTP section has no file to go to while the pair names none.
    const bool ftpLeft = m_wcxftp.isEmpty() && HistoryList1->ListView2().IsSectionChanged(QStringLiteral("OldConnections"));
    // The result alone does not decide: sections can remain unsaved for lack of an FTP file, so
    // the marks are examined afterwards.
    const platform::Result<> saved = HistoryList1->SaveAllHistorySections(m_wincmd, m_wcxftp);
    // What failed stays marked; the document stays changed until all is on disk.
    QStringList left;
    // The bound includes index SectionsCount itself, so the list is read one entry beyond that
    // count.
    for (int i = 0; i < cSectionsData::SectionsCount + 1; ++i)
        if (HistoryList1->ListView2().IsSectionChanged(m_sections->SectionsList(i)))
            left << m_sections->SectionsList(i);
    // Save stays enabled after a partial failure, and another attempt is possible.
    SetSaveButtonState(!left.isEmpty());
    // A save the user cancelled at the question about another program's
    // changes wrote nothing and needs no word.
    const bool cancelled = !saved && saved.error().isEmpty() && !ftpLeft;
    if (!left.isEmpty() && !cancelled) {
        const QString files = HistoryList1->GetFilesChanged();
        // With an FTP section left over, string 3045 takes the place of the file names; otherwise
        // the changed files come first and the save's own error follows.
        QString text = files.isEmpty() || ftpLeft ? QString() : files + QStringLiteral("\r\n");
        if (ftpLeft)
            text += GetResourceString(3045) + QStringLiteral("\r\n");
        if (!saved)
            text += saved.error();
        // The parts end in line breaks, and trimming removes the last one when no error text
        // follows.
        platform::ui::msgBox(text.trimmed(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
    }
    // Also reached after a failed or cancelled save, because Commander was closed above and has to
    // come back.
    if (restart) {
        // Each switch is one argument of its own, so the paths need no quotes.
        QStringList parameters{QStringLiteral("/i=") + m_wincmd};
        if (!m_wcxftp.isEmpty())
            parameters << QStringLiteral("/f=") + m_wcxftp;
        (void)StartCommander(parameters, -1); // StartCommander tells the user its failures
    }
    return left.isEmpty();
}

// Borrows the normal save by switching the restart setting on for the length of the call, then
// puts the user's value back whatever the result.
bool frmMain::mnuFileSavenRestartTC_Click()
{
    const int kept = AlwaysRestartTC;
    AlwaysRestartTC = 1;
    const bool ok = mnuFileSave_Click();
    AlwaysRestartTC = kept;
    return ok;
}

// ---- Commands ---------------------------------------------------------------------

QString frmMain::SelectedSection() const
{
    // With nothing selected the root's key is returned, so callers always get a section name and
    // treat that state as the overview.
    const platform::ui::Node node = TreeView1->selectedItem();
    return node ? node->key() : m_sections->RootNode();
}

void frmMain::ShowOverview()
{
    // The tree may still be empty, in which case there is nothing to show.
    const platform::ui::Node root = TreeView1->node(m_sections->RootNode());
    if (!root)
        return;
    TreeView1->setSelectedItem(root);
    // The click handler is called directly, so the list is filled without relying on the selection
    // change to raise a click.
    TreeView1_NodeClick(root);
}

void frmMain::TreeView1_NodeClick(const platform::ui::Node& node)
{
    if (!node)
        return;
    // The list comes first: SetButtonsState reads its item count, which must belong to the section
    // just shown.
    HistoryList1->ShowSelectedSection(node->key(), false);
    SetButtonsState(node->key());
}

// Guard for commands that need a real section. Handlers that act in the background pass false to
// stay silent; Delete and Rename pass true, so the user learns why nothing happens.
bool frmMain::IsRootSelected(bool blnShowMessage)
{
    if (SelectedSection().compare(m_sections->RootNode(), Qt::CaseInsensitive) != 0)
        return false;
    if (blnShowMessage)
        platform::ui::msgBox(GetResourceString(3092), platform::ui::Buttons::OK, platform::ui::MessageIcon::Information);
    return true;
}

void frmMain::SetButtonsState(const QString& strSection)
{
    // Sections named here have no order to change and take no new items. LeftTabs and RightTabs
    // can be reordered but not added to: with three tabs, Add is off and the move commands are on.
    const bool move = !IsOneOf(strSection, {"RootNode", "AttrPlugin", "SyncOptions", "Searches", "Rename"});
    const bool add = move && !IsOneOf(strSection, {"LeftTabs", "RightTabs"});
    mnuEditAddItem->setEnabled(add);
    if (const platform::ui::Button button = Toolbar1->button(QStringLiteral("c")))
        button->setEnabled(add);
    // An empty list has nothing to move, even in a section that allows it.
    SetUpDownButtonsState(move && HistoryList1->mlngListCount != 0);
}

void frmMain::SetUpDownButtonsState(bool blnEnabled)
{
    mnuEditMoveUp->setEnabled(blnEnabled);
    mnuEditMoveDown->setEnabled(blnEnabled);
    // Either button may have been removed by customizing, so each is tested for itself; the menu
    // items are always there.
    for (const QString& key : {QStringLiteral("d"), QStringLiteral("e")})
        if (const platform::ui::Button button = Toolbar1->button(key))
            button->setEnabled(blnEnabled);
}

void frmMain::mnuEditDelete_Click()
{
    if (!IsRootSelected(true))
        HistoryList1->DeleteSelectedItem();
}

void frmMain::mnuEditRename_Click()
{
    if (!IsRootSelected(true))
        HistoryList1->RenameSelectedItem();
}

void frmMain::ImportExportSection(bool blnExport)
{
    const platform::ui::Node node = TreeView1->selectedItem();
    // The overview is not a section of its own and can be neither exported nor imported.
    if (!node || node->key() == m_sections->RootNode())
        return;
    const QString section = node->key();
    // Starts in the folder of the last file used in this run, then in the one named by
    // Commander_Path, and with an empty path if neither is known.
    const QString folder = m_lastSectionFile.isEmpty()
                               ? platform::environmentValue(QStringLiteral("Commander_Path")).value_or(QString())
                               : GetFolderFromPath(m_lastSectionFile);
    // OldConnections is the section kept in the FTP file, so it gets that default name and the
    // second file filter.
    const bool ftp = section.compare(QLatin1String("OldConnections"), Qt::CaseInsensitive) == 0;
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, folder, ftp ? QStringLiteral("Wcx_ftp.ini") : QStringLiteral("Wincmd.ini"), ftp ? 2 : 1,
                          GetResourceString(blnExport ? 1604 : 1603) + QLatin1Char(' ') + node->text(), !blnExport);
    if (!dialog.Success)
        return;
    const QString file = dialog.FileName;
    // Remembered as soon as the dialog is confirmed, so the next dialog opens in this folder even
    // if the transfer fails.
    m_lastSectionFile = file;
    if (blnExport) {
        cHistoryStore& store = HistoryList1->ListView2();
        // The chosen file fills both file arguments, so the section ends up there whichever of the
        // two it belongs to. Export does not change the document's state.
        platform::Result<> written = store.SaveHistorySection(section, file, file);
        if (written)
            written = ProgramProfile().Flush();
        // An empty error text means there is nothing to tell, so no message box appears.
        if (!written && !written.error().isEmpty())
            TellFailure(file + QStringLiteral("\r\n\r\n") + written.error());
        return;
    }
    HistoryList1->ImportSection(section, file, file);
    // Shows the imported items and updates the buttons. The import exists only in memory until
    // saved, so Save is enabled next.
    TreeView1_NodeClick(node);
    SetSaveButtonState(true);
}

void frmMain::mnuSearchFind_Click()
{
    ShowSearchWindow();
    // Opening the find window starts a new search from the first row.
    SearchWindow().mlngSearchStartPosition = 1;
    // Lets mnuViewOptions_Click translate the find window only if it has been opened in this run.
    m_findShown = true;
}

void frmMain::mnuSearchFindNext_Click()
{
    SearchWindow().FindNextString();
}

QList<FindServices::Column> frmMain::FindColumns() const
{
    // This list offers no columns to choose from.
    return {};
}

int frmMain::FindStartPosition() const
{
    return 1;
}

void frmMain::FindNextString(frmSearchFor& frm)
{
    // Find Next can also be reached by F3 or the toolbar while the window's button is disabled; a
    // beep then replaces the search.
    if (!frm.cmdFindNext->isEnabled()) {
        platform::ui::beep();
        return;
    }
    const QString text = frm.SearchText();
    frm.mlngSearchStartPosition = HistoryList1->FindString(text, frm.mlngSearchStartPosition, frm.WholeWord());
    // A result beyond count + 1 means no match: with 10 rows, 11 still counts as found and 12 does
    // not. The position is then reset to 1, so the next search begins at the top.
    if (frm.mlngSearchStartPosition <= HistoryList1->ListView1->count() + 1)
        return;
    platform::ui::msgBox(GetResourceString(259) + QStringLiteral(" \"") + text + QLatin1Char('"'), platform::ui::Buttons::OK,
                         platform::ui::MessageIcon::Information);
    frm.mlngSearchStartPosition = 1;
}

QWidget* frmMain::FindFocusList() const
{
    return HistoryList1->ListView1;
}

void frmMain::mnuViewToolbar_Click()
{
    // Anything but 1 counts as hidden, so the setting only ever becomes 0 or 1 here.
    ToolbarVisible = ToolbarVisible == 1 ? 0 : 1;
    Toolbar1->setVisible(ToolbarVisible == 1);
    // A click has already switched the tick, but the call from Form_Load has not, so it is set
    // from the value in both cases.
    mnuViewToolbar->setChecked(ToolbarVisible == 1);
    Form_Resize();
}

// Swaps between the values 1 and 2 and sets the splitter up anew for the new arrangement; 1 is the
// ticked state.
void frmMain::mnuViewVerticalPanels_Click()
{
    VerticalPanels = VerticalPanels == 1 ? 2 : 1;
    mnuViewVerticalPanels->setChecked(VerticalPanels == 1);
    const int onePixel = TwipsPerPixelX > 0 ? TwipsPerPixelX : platform::ui::twipsPerPixelX();
    // The live position is preferred; while the splitter has none, as in the first call during
    // loading, the stored setting is used.
    const double position = m_splitter->SplitPosition() > 0 ? m_splitter->SplitPosition() : SplitPosition;
    m_splitter->CreateSplitter(picSpliterContainer, Frame1, TreeView1, HistoryList1, VerticalPanels,
                               static_cast<int>(position), 3 * onePixel, 0, 0, 0, 0);
    m_splitter->Swapped = false;
    Form_Resize();
}

void frmMain::mnuViewOptions_Click()
{
    // Both language settings are noted before the dialog can change them, to tell afterwards
    // whether the texts need renewing.
    const int defaultLanguage = UseDefaultLanguage;
    const QString languageFile = LanguageFile;
    {
        frmOptions dialog(*this);
        // A QPointer, so it turns null by itself when the dialog is destroyed at the end of this
        // block.
        m_options = &dialog;
        dialog.Form_Load();
        platform::ui::showModal(&dialog);
    }
    if (defaultLanguage == UseDefaultLanguage && languageFile.compare(LanguageFile, Qt::CaseInsensitive) == 0)
        return;
    ApplyLanguageToForm(this);
    SetMainFonts(TreeView1);
    m_recentFiles->ChangeLanguage();
    HistoryList1->ChangeLanguage();
    // The nodes are rebuilt to get their captions in the new language. This loses the selection,
    // so the overview is shown afterwards.
    TreeView1->clear();
    BuildSectionsTree(*TreeView1, *m_sections);
    ShowOverview();
    if (const platform::ui::Button save = Toolbar1->button(QStringLiteral("b")))
        for (int i = 1; i <= save->menuCount(); ++i) {
            // entry is a local copy, so the new text takes effect only through setMenuEntry.
            // Entries count from 1.
            platform::ui::ButtonMenu entry = save->menuEntry(i);
            if (entry.key.compare(QLatin1String("sr"), Qt::CaseInsensitive) == 0) {
                entry.text = GetResourceString(116);
                save->setMenuEntry(i, entry);
            }
        }
    if (m_findShown)
        ApplyLanguageToForm(&SearchWindow());
}

void frmMain::mnuToolbarCustomize_Click()
{
    frmToolbarCustomize dialog(this);
    platform::ui::showModal(&dialog);
    // If the dialog rebuilt the toolbar, its buttons are new, and CreateMainToolbar restores only
    // the state of Save; Add and the move buttons get theirs here.
    SetButtonsState(SelectedSection());
}

// ---- The toolbar --------------------------------------------------------------------

QString frmMain::BuiltInToolbarLayout() const
{
    return kDefaultToolbar;
}

// Rebuilds the buttons from scratch, which drops their state, tooltips and drop-down menus; the
// steps below put these back.
void frmMain::CreateMainToolbar(bool blnReloadRecentFile)
{
    Toolbar1->clear();
    CreateToolbarButtons(Toolbar1, ilsToolbar, kDefaultToolbar);
    Toolbar1->setDisabledImageList(ImageList3);
    for (int i = 1; i <= Toolbar1->count(); ++i) {
        const platform::ui::Button button = Toolbar1->button(i);
        // The tag holds the string number of the tooltip. Separators have no key and are passed
        // over, as are tags that are not whole numbers.
        const std::optional<int> id = WholeNumber(button->tag().toString());
        if (id && !button->key().isEmpty())
            button->setToolTipText(GetResourceString(*id));
    }
    // The menu item survives the rebuild, so it supplies the state for the new button.
    if (const platform::ui::Button save = Toolbar1->button(QStringLiteral("b")))
        save->setEnabled(mnuFileSave->isEnabled());
    // True for a rebuild at run time, when the drop-downs of a and b must be attached again.
    // Form_Load passes false and does this itself once the language is applied.
    if (blnReloadRecentFile) {
        m_recentFiles->Setup(NumberOfRecentFiles, mnuFileRecentFiles, GetResourceString(108), GetResourceString(109),
                             GetResourceString(3009), Toolbar1->button(QStringLiteral("a")), QStringLiteral("RecentFiles"));
        m_recentFiles->ReadList(SuiteSettingsFile, kWendry);
        AddSaveAndRestartButtonMenu();
    }
    Form_Resize();
}

void frmMain::AddSaveAndRestartButtonMenu()
{
    const platform::ui::Button save = Toolbar1->button(QStringLiteral("b"));
    if (!save)
        return;
    // Cleared first, so that repeated calls do not pile up entries.
    save->clearMenu();
    platform::ui::ButtonMenu entry;
    entry.key = QStringLiteral("sr");
    entry.text = mnuFileSavenRestartTC->text();
    save->addMenuEntry(entry);
}

// A missing button gives an empty key, which matches no branch. Where trigger is used, a disabled
// menu item blocks the command too, because Qt ignores a trigger on a disabled action.
void frmMain::Toolbar1_ButtonClick(const platform::ui::Button& Button)
{
    const QString key = Button ? Button->key().toLower() : QString();
    if (key == QLatin1String("a"))
        mnuFileOpen_Click();
    else if (key == QLatin1String("b"))
        (void)mnuFileSave_Click(); // a failure was told to the user
    else if (key == QLatin1String("c"))
        mnuEditAddItem->trigger();
    else if (key == QLatin1String("d"))
        mnuEditMoveUp->trigger();
    else if (key == QLatin1String("e"))
        mnuEditMoveDown->trigger();
    else if (key == QLatin1String("j"))
        mnuSearchFind_Click();
    else if (key == QLatin1String("f"))
        mnuEditRename_Click();
    else if (key == QLatin1String("g"))
        mnuEditDelete_Click();
    else if (key == QLatin1String("h"))
        mnuEditDeleteAll->trigger();
    else if (key == QLatin1String("i"))
        mnuViewOptions->trigger();
}

void frmMain::Toolbar1_ButtonMenuClick(const platform::ui::Button& Button, const platform::ui::ButtonMenu& ButtonMenu)
{
    Q_UNUSED(Button);
    // "sr" is the key that AddSaveAndRestartButtonMenu gives its entry.
    if (ButtonMenu.key.compare(QLatin1String("sr"), Qt::CaseInsensitive) == 0)
        (void)mnuFileSavenRestartTC_Click(); // a failure was told to the user
    // The recent files' entries raise their own click.
}

// A right-click on the Find button repeats the search; elsewhere on the toolbar it opens the
// customize menu.
void frmMain::Toolbar1_MouseUp(int Button, int Shift, double x, double y)
{
    Q_UNUSED(Shift);
    Q_UNUSED(y);
    if (Button != 2)
        return;
    // Read at each click, so a changed setting works at once. A missing or non-numeric value
    // counts as 0, which leaves the shortcut on.
    const int ignore = WholeNumber(ProgramProfile().ReadValue(kWendry, QStringLiteral("ToolbarIgnoreRightClick"),
                                                              QStringLiteral("0"), SuiteSettingsFile, 4096))
                           .value_or(0);
    const int onePixel = TwipsPerPixelX > 0 ? TwipsPerPixelX : platform::ui::twipsPerPixelX();
    const platform::ui::Button find = Toolbar1->button(QStringLiteral("j"));
    // One pixel at each edge does not count. With the button at 3000, 360 wide and 15 twips per
    // pixel, x must lie strictly between 3015 and 3345.
    if (find && ignore == 0 && x > find->leftTwips() + onePixel && x < find->leftTwips() + find->widthTwips() - onePixel) {
        if (mnuSearchFindNext->isEnabled())
            mnuSearchFindNext_Click();
        // Returns even when Find Next is disabled, so the customize menu does not appear over this
        // button unless the setting turns the shortcut off.
        return;
    }
    platform::ui::popupMenu(mnuToolbar);
}

} // namespace wendry
