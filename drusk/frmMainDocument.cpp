// The main window's document commands: New, Open, the recent files, Save,
// Save As, Save and Restart, Exit and the save question.
#include "drusk/frmMain.h"

#include <QSet>


#include "common/ProgramServices.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/cRecentFiles.h"
#include "common/globals.h"
#include "common/mCutOffSave.h"
#include "common/mHostRestart.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "drusk/mGlobals.h"
#include "drusk/mProgramSettings.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

namespace drusk {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kSection = QStringLiteral("Drusk");
// The open and the save dialog both get this filter index, so the two must change together.
constexpr int kMenuFilesFilter = 4;

QString Title()
{
    return LinkedProgramTitle();
}
} // namespace

// Tells the caller whether it may drop the current document. Only Cancel means stop: NothingToAsk,
// No and Yes all let New or Open go on. Yes is returned only after the save has really taken
// place.
frmMain::SaveAnswer frmMain::AskSaveChanges()
{
    if (!Document->mblnDocumentChanged)
        return SaveAnswer::NothingToAsk;
    const platform::ui::Answer answer =
        platform::ui::msgBox(GetResourceString(3020) + QStringLiteral("  ") + GetFileNameFromPath(gstrCurrentFile) + kCrLf,
                             platform::ui::Buttons::YesNoCancel, platform::ui::MessageIcon::Exclamation, 1, Title());
    if (answer == platform::ui::Answer::No)
        return SaveAnswer::No;
    // An answer that is neither Yes nor No counts as Cancel, so the changes are kept when in
    // doubt.
    if (answer != platform::ui::Answer::Yes)
        return SaveAnswer::Cancel;
    // A save that did not happen (cancelled, or failed) keeps the changes:
    // whatever asked must not go on and lose them.
    (void)mnuFileSave_Click();
    // The changed flag decides here, not the return value of Save. WriteDocument does not clear
    // that flag itself, so a flag still set after the call means the changes are not on disk yet.
    return Document->mblnDocumentChanged ? SaveAnswer::Cancel : SaveAnswer::Yes;
}

void frmMain::mnuFileNew_Click()
{
    if (AskSaveChanges() == SaveAnswer::Cancel)
        return;
    NewDocument();
}

void frmMain::NewDocument()
{
    StartNewDocument(false);
}

// Puts the window, catalogue, tree and counters back to the state of an untitled document. With
// blnKeepCompanion the extended commands stay in the catalogue; New passes false and drops them
// before the category list is built again.
void frmMain::StartNewDocument(bool blnKeepCompanion)
{
    gstrCurrentFile = QStringLiteral("Untitled.mnu");
    UpdateWindowTitle();
    // Both marks must be off before BuildTemplateMenu runs. ToggleFixedItem goes by the mark, so
    // one left checked from the old document would make a startmenu piece of the template take the
    // removal branch and add nothing.
    mnuEditInsertStartMenu->setChecked(false);
    mnuEditInsertHelpBreak->setChecked(false);
    BuildTemplateMenu();
    Catalogue.UncheckAllCommandList();
    if (!blnKeepCompanion)
        Catalogue.RemoveExtendedCommands();
    Catalogue.CreateCategoryList();
    FillCategoryList();
    ShowAllCategory();
    Document->ForgetFile();
    // A fresh document counts as unchanged, so AskSaveChanges has nothing to ask until something
    // is edited.
    Document->mblnDocumentChanged = false;
    // Without a file, Save asks for a name first instead of writing to the placeholder name set
    // above.
    Document->mblnDocumentHasFile = false;
    Document->mlngCommandsInMenu = 0;
    mlngNewMenuCounter = 0;
    mlngNewSubmenuCounter = 0;
    UpdateCommandCountStatus();
    ApplyListSortSettings();
    // The catalogue forgot the host's own shortcuts and aliases with the old
    // document: commands put into the new one show them again.
    HotkeyTexts.ReadCurrentShortcuts(Catalogue);
}

// Adds or removes one of the two fixed items, the start menu or the help break. The check mark of
// the menu command is the state that picks the branch, and the node key held by the document is
// what finds the item again for removal. Mark and key must therefore change together.
void frmMain::ToggleFixedItem(bool blnStartMenu)
{
    QAction* mark = blnStartMenu ? mnuEditInsertStartMenu : mnuEditInsertHelpBreak;
    // A reference, so that both branches below write to the document's own field.
    QString& key = blnStartMenu ? Document->mstrStartMenuNodeKey : Document->mstrHelpBreakNodeKey;
    if (!mark->isChecked()) {
        key = Document->MakeNodeKey(QString());
        // The item goes under mtvRootNode, which must already belong to the current tree.
        if (platform::ui::Node item = TreeView1->add(Document->mtvRootNode, platform::ui::Relation::Child, key,
                                                     blnStartMenu ? mstrStartMenuCaption : mstrHelpBreakCaption,
                                                     blnStartMenu ? StartMenuIconKey : HelpBreakIconKey)) {
            item->setTag(blnStartMenu ? TagStartMenu : TagHelpBreak);
            item->setSelectedImage(item->image());
        }
        mark->setChecked(true);
    } else {
        // The item may be gone from the tree already; the key and the mark are reset all the same.
        if (platform::ui::Node item = TreeView1->node(key))
            TreeView1->remove(item);
        key.clear();
        mark->setChecked(false);
    }
}

// Fills the tree from the template text. The root comes first, then one child for each piece
// between the bars, and at the end the first child is selected and clicked so the window shows a
// current item.
void frmMain::BuildTemplateMenu()
{
    TreeView1->beginUpdate();
    TreeView1->clear();
    // The keys and the selected node refer to items that went with the clear.
    Document->mstrStartMenuNodeKey.clear();
    Document->mstrHelpBreakNodeKey.clear();
    Document->mtvSelectedNode.reset();
    platform::ui::Node root = TreeView1->add({}, platform::ui::Relation::Last, Document->MakeNodeKey(QString()),
                                             mstrRootCaption, RootIconKey);
    root->setTag(TagRoot);
    root->setSelectedImage(RootIconKey);
    // Set before the loop, because ToggleFixedItem adds its items under this node.
    Document->mtvRootNode = root;
    Document->mtvCurrentMenuNode = root;

    // The setting in memory serves both as the default for a missing entry and as the template
    // when there is no Profile.
    const QString templ = Profile ? Profile->ReadValue(kSection, QStringLiteral("NewFileTemplate "), NewFileTemplate,
                                                       SuiteSettingsFile, 4096)
                                  : NewFileTemplate;
    // The template "Files|help_break|startmenu" gives a menu called Files, then the help break,
    // then the start menu, in that order. The two reserved words match in upper or lower case;
    // other text becomes a menu caption.
    for (const QString& raw : templ.split(QLatin1Char('|'))) {
        const QString piece = raw.trimmed();
        if (piece.compare(QLatin1String("help_break"), Qt::CaseInsensitive) == 0) {
            ToggleFixedItem(false);
        } else if (piece.compare(QLatin1String("startmenu"), Qt::CaseInsensitive) == 0) {
            ToggleFixedItem(true);
        } else if (platform::ui::Node menu = TreeView1->add(root, platform::ui::Relation::Child,
                                                            Document->MakeNodeKey(QString()), piece,
                                                            FolderClosedIconKey, FolderOpenedIconKey)) {
            menu->setTag(TagPopup);
            Document->mtvSelectedNode = menu;
        }
    }
    root->setExpanded(true);
    root->setBold(true);
    Document->mtvCurrentMenuNode = root;
    TreeView1->endUpdate();
    if (platform::ui::Node first = root->child()) {
        TreeView1->setSelectedItem(first);
        TreeNodeClick(first);
    }
}

void frmMain::mnuFileOpen_Click()
{
    OpenMenuFile(true, QString(), true, true, true);
}

// The one way in for reading a menu file. Open, the recent files and dropped files pass true for
// blnUserOpen, which swaps the companion and the category lists; ReopenFile passes false for all
// the switches but the quiet one, so the catalogue's extended commands and the UTF-8 choice stay
// as they are. strPath is used only without the dialog.
void frmMain::OpenMenuFile(bool blnShowDialog, const QString& strPath, bool blnAddToRecent, bool blnUserOpen,
                           bool blnTakeShift, bool blnQuietInvalidLines)
{
    if (AskSaveChanges() == SaveAnswer::Cancel)
        return;
    QString path = strPath;
    if (blnShowDialog) {
        cCommonDialog& dialog = ProgramCommonDialog();
        dialog.ShowOpenDialog(this, QString(), QString(), kMenuFilesFilter, QString(), true);
        if (!dialog.Success)
            return;
        path = dialog.FileName;
    }
    if (path.isEmpty())
        return;
    // Must come before the parse, so that a file restored here is the one that gets read.
    OfferCutOffSaveRestore(path);
    if (blnUserOpen)
        Catalogue.UncheckAllCommandList();
    // Shift is read at this point, after the dialog has closed, and not when the command was
    // chosen. Without Shift a user's open switches UTF-8 off again.
    if (blnTakeShift)
        gblnUseUtf8 = (platform::ui::currentShiftState() & platform::ui::ShiftMask) != 0;
    gstrCurrentFile = path;
    UpdateWindowTitle();
    mnuEditInsertStartMenu->setChecked(false);
    mnuEditInsertHelpBreak->setChecked(false);
    // The companion has the menu file's name with another extension: wide.mnu goes with wide.ini.
    if (blnUserOpen) {
        // The opened file's companion takes the place of the last one, and
        // the category list and menus show it.
        Catalogue.ReplaceExtendedCommands(RemoveExtension(path) + QStringLiteral(".ini"));
        Catalogue.CreateCategoryList();
        FillCategoryList();
    }
    TreeView1->beginUpdate();
    const bool read = Document->ParseMenuFile(path, blnQuietInvalidLines);
    TreeView1->endUpdate();
    if (!read) {
        // The reader started a new document: it stays one, so "Untitled.mnu"
        // is never written without Save As.
        return;
    }
    // Reached only after a good read, so the flags never claim a file that could not be used.
    Document->mblnDocumentChanged = false;
    Document->mblnDocumentHasFile = true;
    mlngNewMenuCounter = 0;
    mlngNewSubmenuCounter = 0;
    if (blnAddToRecent)
        AddRecentFile(path);
    if (blnUserOpen)
        ShowAllCategory();
    ApplyListSortSettings();
    TreeView1->setFocus();
    // Old hotkey texts are blanked first, so that a row ReadCurrentShortcuts does not fill cannot
    // keep one from the last document.
    for (int row = 0; row <= Catalogue.LinesCount(); ++row)
        if (HotkeyFields* fields = Catalogue.Hotkeys(row))
            *fields = HotkeyFields();
    HotkeyTexts.ReadCurrentShortcuts(Catalogue);
    // Starts again from zero, so the last document's count is not carried into this one.
    Document->mlngCommandsInMenu = 0;
    Document->DecorateMenuTree();
    const platform::ui::Node& selected = Document->mtvSelectedNode;
    if (selected && selected->isValid() && selected->tag().toString() == TagPopup) {
        selected->setForeColor(platform::ui::colorFromValue(CurrentMenuForecolor));
        selected->setBackColor(platform::ui::colorFromValue(CurrentMenuBackcolor));
    }
}

// Entries count from 1 to Max, and Max + 2 is the command that clears the list. With a Max of 10,
// 12 clears, while 0, 11 and 13 do nothing.
void frmMain::OpenRecentFile(int lngIndex)
{
    if (lngIndex == RecentFiles->Max() + 2) {
        if (RecentFiles->Clear())
            (void)RecentFiles->SaveList(SuiteSettingsFile, kSection);
        return;
    }
    if (lngIndex < 1 || lngIndex > RecentFiles->Max())
        return;
    const QString path = ExpandPath(RecentFiles->ListItems(lngIndex));
    // A file that is gone is reported, taken off the list, and the shorter list is stored at once.
    if (FileExists(path)) {
        OpenMenuFile(false, path, true, true, true);
        return;
    }
    platform::ui::msgBox(GetResourceString(3021) + QLatin1Char(' ') + path + kCrLf + kCrLf + GetResourceString(3022),
                         platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1, Title());
    RecentFiles->RemoveFile(lngIndex, true);
    (void)RecentFiles->SaveList(SuiteSettingsFile, kSection);
}

// A list that cannot be stored is reported but does not undo the open.
void frmMain::AddRecentFile(const QString& strFile)
{
    RecentFiles->AddFile(strFile);
    const platform::Result<> saved = RecentFiles->SaveList(SuiteSettingsFile, kSection);
    if (!saved.has_value())
        platform::ui::msgBox(saved.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1, Title());
}

// Reads the file again and puts the view back. The state is collected before OpenMenuFile, because
// the read replaces the tree.
void frmMain::ReopenFile(const QString& strFile)
{
    // What a reopen keeps: the open menus and the selected item, found again
    // as the entries they are (wherever the save put them), else by their
    // captions from the root.
    const auto pathOf = [](platform::ui::Node node) {
        // The path leaves out the root, whose own path is empty. The control character between
        // captions keeps a caption with a slash from looking like two levels.
        QStringList path;
        for (; node && node->parent(); node = node->parent())
            path.prepend(node->text());
        return path.join(QChar(0x1F));
    };
    QSet<QString> expanded;
    std::vector<platform::ui::Node> open;
    for (const platform::ui::Node& node : TreeView1->nodes())
        if (node->children() > 0 && node->expanded()) {
            expanded.insert(pathOf(node));
            open.push_back(node);
        }
    // A copy, since the read changes the document's selected node.
    const platform::ui::Node before = Document->mtvSelectedNode;
    const QString selected = before && before->isValid() ? pathOf(before) : QString();

    // OpenMenuFile unchecks the commands only for a user's open, so it is done here.
    Catalogue.UncheckAllCommandList();
    // The user was told of lines the reader cannot use when the file was
    // opened; other failures of the read are told as always.
    OpenMenuFile(false, strFile, false, false, false, true);
    if (!Document->mblnDocumentHasFile)
        return;
    platform::ui::Node chosen = before ? Document->SuccessorOf(before) : platform::ui::Node();
    const bool known = bool(chosen);
    TreeView1->beginUpdate();
    for (const platform::ui::Node& node : open)
        if (const platform::ui::Node now = Document->SuccessorOf(node); now && now->children() > 0)
            now->setExpanded(true);
    for (const platform::ui::Node& node : TreeView1->nodes()) {
        const QString path = pathOf(node);
        // Captions are not unique. Of two menus called Pack side by side, one open and one closed,
        // both have the same path; leaving out carried entries keeps the closed one closed.
        if (node->children() > 0 && expanded.contains(path) && !Document->IsCarried(node))
            node->setExpanded(true);
        if (!chosen && !known && !selected.isEmpty() && path == selected)
            chosen = node;
    }
    TreeView1->endUpdate();
    if (chosen && chosen != Document->mtvSelectedNode) {
        TreeView1->setSelectedItem(chosen);
        TreeNodeClick(chosen);
    }
}

std::optional<QString> frmMain::ChooseSaveName()
{
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowSaveDialog(this, QString(), GetFileNameFromPath(gstrCurrentFile), kMenuFilesFilter,
                          GetResourceString(1607), QStringLiteral("mnu"));
    if (!dialog.Success)
        return std::nullopt;
    return dialog.FileName;
}

// True means the file was written, even where the document has since been replaced by a new one.
bool frmMain::WriteDocument(const QString& strFile)
{
    // The name, title and flags change only when the file was written: a
    // failed Save As leaves the document where it was.
    const SaveOutcome outcome = Document->SaveMenuFile(strFile, Document->SaveMode);
    if (outcome != SaveOutcome::Saved)
        return false;
    // The file read again after the save could not be used: a new document.
    if (!Document->mblnDocumentHasFile)
        return true;
    if (gstrCurrentFile != strFile) {
        gstrCurrentFile = strFile;
        UpdateWindowTitle();
    }
    return true;
}

bool frmMain::mnuFileSave_Click()
{
    // A tree with nothing under the root is not written.
    if (!Document->mtvRootNode || !Document->mtvRootNode->isValid() || Document->mtvRootNode->children() == 0) {
        platform::ui::msgBox(GetResourceString(3008), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1,
                             Title());
        return false;
    }
    // A missing entry reads as "1", so the question comes up until the setting is changed.
    if ((gblnUseUtf8 || gblnHadUtf8Mark)
        && Profile->ReadValue(kSection, QStringLiteral("UTF8Warning"), QStringLiteral("1"), SuiteSettingsFile, 4096)
               == QLatin1String("1")) {
        const QString warning = InsertText(GetResourceString(3350), gstrCurrentFile);
        if (platform::ui::msgBox(warning, platform::ui::Buttons::OKCancel, platform::ui::MessageIcon::Exclamation, 2,
                                 Title())
            != platform::ui::Answer::OK)
            return false;
    }
    // The name is settled before the host is closed: a cancelled Save As
    // leaves the host running.
    QString target = gstrCurrentFile;
    if (!Document->mblnDocumentHasFile) {
        const std::optional<QString> chosen = ChooseSaveName();
        if (!chosen)
            return false;
        target = *chosen;
    }
    // Taken once, so that closing and starting the host follow the same decision.
    const bool restart = AlwaysRestartTC == 1;
    // Only Cancelled stops the save; other outcomes of the closing go on to the write.
    if (restart && CloseCommander(-1) == CloseCommanderResult::Cancelled)
        return false;
    const bool saved = WriteDocument(target);
    // The host's files are whole whether or not the write succeeded: it
    // comes back either way.
    if (restart)
        (void)StartCommander({QStringLiteral("/i=") + WincmdIni}, -1);
    return saved;
}

// Always asks for a name, then writes directly: the UTF-8 question and the closing of the host
// belong to Save alone.
bool frmMain::mnuFileSaveAs_Click()
{
    if (!Document->mtvRootNode || !Document->mtvRootNode->isValid() || Document->mtvRootNode->children() == 0) {
        platform::ui::msgBox(GetResourceString(3008), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1,
                             Title());
        return false;
    }
    const std::optional<QString> chosen = ChooseSaveName();
    return chosen && WriteDocument(*chosen);
}

// Borrows Save by switching the restart setting on for one call. A setting of 0 is 1 while Save
// runs and 0 again afterwards, also when the save was cancelled.
void frmMain::mnuFileSavenRestartTC_Click()
{
    const int previous = AlwaysRestartTC;
    AlwaysRestartTC = 1;
    (void)mnuFileSave_Click();
    AlwaysRestartTC = previous;
}

void frmMain::mnuFile_Click()
{
    UpdateRestartCommandState(QStringLiteral("c"), 5);
}

void frmMain::mnuFileExit_Click()
{
    // Sends the window a close event, which its handler can still refuse.
    close();
}

} // namespace drusk
