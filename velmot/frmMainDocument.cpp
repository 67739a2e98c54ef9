// The main window's document road: the first activation, loading a main bar,
// reading sub-bars as items open, Open, the recent files, Import, the save
// question, Save and Save and Restart.
#include "velmot/frmMain.h"

#include "common/ProgramServices.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/cRecentFiles.h"
#include "common/frmProgress.h"
#include "common/globals.h"
#include "common/mHostLocation.h"
#include "common/mHostRestart.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "common/mCommonSubsLines.h"
#include "common/mCutOffSave.h"
#include "common/mSettingsFileCheck.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "qorrin/shared/mHostPaths.h"
#include "velmot/mProgramSettings.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QGuiApplication>

#include <algorithm>
#include <functional>

namespace velmot {

using platform::ui::Button;
using platform::ui::ButtonStyle;

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QString kSection = QStringLiteral("Velmot");
const QString kBarSection = QStringLiteral("Buttonbar");
constexpr int kBarFilesFilter = 14;

QString ReadSetting(const QString& key, const QString& fallback)
{
    return Profile ? Profile->ReadValue(kSection, key, fallback, SuiteSettingsFile, 4096) : fallback;
}

// The hourglass while sub-bars are read.
class BusyPointer {
public:
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};
} // namespace

QString frmMain::HostMainBar() const
{
    const QString fallback = AddBackslash(GetCommanderPath()) + QStringLiteral("default.bar");
    return ExpandPath(Profile->ReadValue(kBarSection, kBarSection, fallback, WincmdIni, 4096));
}

void frmMain::Form_Activate()
{
    if (m_Activated)
        return;
    m_Activated = true;

    // Its appearance keys are written into the host settings file: a save of
    // it that was cut off is told of before the file is judged or read. A
    // file of another kind found there is refused: no appearance key goes into it.
    if (WincmdIni.isEmpty() || !FileExists(WincmdIni)) {
        const QString found = FindWincmdIni();
        OfferCutOffSaveRestore(found);
        WincmdIni = TakeFoundSettingsFile(found);
    } else {
        OfferCutOffSaveRestore(WincmdIni);
    }
    for (QComboBox* box : {cboIconSize, cboPopupIconSize, cboIconSizeSmall}) {
        const QSignalBlocker quiet(box);
        for (const char* size : {"8", "16", "24", "32", "48", "96"})
            box->addItem(QString::fromLatin1(size));
    }
    ReadBarAppearance();
    // The appearance lives in the host's settings file: without one (a file
    // of another kind was refused) it is shown but cannot be changed, so no
    // Save meets a change it has nowhere to write.
    Frame1->setEnabled(!WincmdIni.isEmpty());
    Frame1->setToolTip(WincmdIni.isEmpty()
                           ? QStringLiteral("These settings are kept in the settings file of Total Commander, and none is in use.")
                           : QString());

    const QString folder = AddBackslash(GetCommanderPath());
    HostIconLibrary = folder + QStringLiteral("wciconex.dll");
    if (!FileExists(HostIconLibrary))
        HostIconLibrary = folder + QStringLiteral("wcmicons.dll");
    HostIconLibrary = qorrin::ContractHostPath(HostIconLibrary);

    QString start;
    if (m_CommandLine.isEmpty()) {
        start = HostMainBar();
    } else {
        start = ExpandPath(RemoveQuotes(m_CommandLine));
        if (!FileExists(start)) {
            for (QWidget* pane : {static_cast<QWidget*>(picBarFrame), Picture1, static_cast<QWidget*>(TreeView1),
                                  picBarOptions})
                pane->hide();
            ShowMissingFile(start, kCrLf);
            start = HostMainBar();
        } else if (RefuseBarFile(start)) {
            start = HostMainBar();
        }
    }
    LoadBarFile(start, true);

    // Each View command flips its switch: flip the stored value first, so
    // the command ends on it.
    AlwaysOnTop = AlwaysOnTop != 0 ? 0 : 1;
    mnuViewAlwaysOnTop_Click();
    ButtonBarVisible = (ButtonBarVisible + 1) % 2;
    mnuViewPreviewButtons_Click();
    ButtonBarTreeVisible = ButtonBarTreeVisible != 0 ? 0 : 1;
    ButtonBarVisible += 2;
    mnuViewShowTreeView_Click();
    ButtonBarVisible -= 2;
    ButtonBarOptionsVisible = (ButtonBarOptionsVisible + 1) % 2;
    mnuViewShowBarOptions_Click();
    ToolbarVisible = (ToolbarVisible + 1) % 2;
    mnuViewToolbar_Click();

    Form_Resize();
    mblnPaneFilled = true;
    mblnPreviewScrollSync = true;
    mblnAppearanceChanged = false;
    int lowest = (Toolbar1->isVisible() ? Toolbar1->height() : 0) + picBarFrame->height() + Picture1->height()
        + (height() - centralWidget()->height());
    if (height() < lowest) {
        if (ButtonBarTreeVisible != 0)
            lowest += platform::ui::twipsToPixelsY(2000);
        resize(width(), lowest);
    }
    FocusTreeOrPreview();
}

void frmMain::ShowMissingFile(const QString& strPath, const QString& strBreak)
{
    platform::ui::msgBox(GetResourceString(3021) + QLatin1Char(' ') + strPath + strBreak + strBreak
                             + GetResourceString(3022),
                         platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1, Title());
}

bool frmMain::RefuseBarFile(const QString& strFile)
{
    const QString why = CheckBarFile(strFile);
    if (why.isEmpty())
        return false;
    platform::ui::msgBox(why, platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1, Title());
    return true;
}

void frmMain::ShowBarNote(const QString& strNote)
{
    StatusBar1->panel(1)->setText(strNote);
    StatusBar1->setVisible(!strNote.isEmpty());
}

void frmMain::LoadBarFile(const QString& strFile, bool blnAddToRecent)
{
    Icons->ClearfrmMainIcons(TreeView1, tlbPreview);
    Bars.mstrMainBarFile = strFile;
    mstrCurrentBarFile = strFile;
    SetMainWindowTitle(strFile);
    for (QWidget* pane : {static_cast<QWidget*>(picBarFrame), Picture1, static_cast<QWidget*>(TreeView1), picBarOptions})
        pane->hide();
    TreeView1->clear();
    tlbPreview->clear();
    Bars.ResetItemTable();
    mtvSelectedNode.reset();

    mtvRootNode = TreeView1->add({}, platform::ui::Relation::Last, QStringLiteral("i1"), GetResourceString(2001),
                                 QStringLiteral("i1"));
    mtvRootNode->setTag(TagRoot);
    Bars.NewItemRecord(QStringLiteral("i1"));
    ButtonItem& root = Bars.ItemTable[0];
    root.Cmd = root.CmdExpanded = strFile;
    root.Menu = mtvRootNode->text();

    frmProgress& progress = ProgressWindow();
    progress.Start(GetResourceString(3250), 50);
    Bars.Progress = &progress;
    const bool read = Bars.ReadButtonBar(strFile, mtvRootNode);
    Bars.Progress = nullptr;
    // A bar the reader refused stays empty and unsaved: no seed, and the
    // status bar says so for as long as it is shown.
    ShowBarNote(!read                                 ? InsertText(GetResourceString(3854), strFile)
                    : Bars.ReadWithoutCount(mtvRootNode) ? GetResourceString(3853)
                                                         : QString());

    const bool hasItems = mtvRootNode->children() > 0;
    if (hasItems) {
        mstrPreviewBarKey = DataNotFoundString;
        mtvSelectedNode = mtvRootNode->child();
        mtvRootNode->setExpanded(true);
        TreeView1_Expand(mtvRootNode); // the expand event of a node set open by the program
        TreeView1_NodeClick(mtvSelectedNode);
        // No scroll to it: the tree not yet at its size would scroll the
        // root row out of sight, and it stays so once the tree grows. The
        // first item is in sight below the root row.
        const bool autoScroll = TreeView1->hasAutoScroll();
        TreeView1->setAutoScroll(false);
        TreeView1->setSelectedItem(mtvSelectedNode);
        TreeView1->setAutoScroll(autoScroll);
    } else if (read) {
        SeedEmptyBar(mtvRootNode);
    }
    SetDocumentChanged(false);
    Bars.ItemTable[0].Changed = 0;
    UpdateBarListButton();
    progress.Finish();
    ApplyFormLook();
    Form_Resize();
    ApplyReadAllBarsOnStartup();
    // Once the bar shows: a failure to store it is told over it.
    if (blnAddToRecent && hasItems) {
        RecentFiles->AddFile(strFile);
        if (const platform::Result<> saved = RecentFiles->SaveList(SuiteSettingsFile, kSection); !saved)
            platform::ui::msgBox(saved.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1,
                                 Title());
    }
}

void frmMain::SetDocumentChanged(bool blnChanged)
{
    mblnChanged = blnChanged;
    if (const Button save = Toolbar1->button(QStringLiteral("b")))
        save->setEnabled(blnChanged);
    mnuFileSave->setEnabled(blnChanged);
    mnuFileSavenRestartTC->setEnabled(blnChanged);
}

void frmMain::TreeView1_Expand(const platform::ui::Node& node)
{
    if (!node || node->children() == 0)
        return;
    ButtonItem* record = Bars.Record(node);
    if (!record || record->ExpandedOnce != 0)
        return;
    record->ExpandedOnce = -1;
    const BusyPointer busy;
    for (const platform::ui::Node& child : node->childNodes()) {
        const QString tag = child->tag().toString();
        if (tag != TagButton && tag != TagSubBar)
            continue;
        if (const ButtonItem* r = Bars.Record(child))
            (void)Icons->SetItemImage(child, r->ButtonExpanded, r->CmdExpanded); // a missing picture keeps "i6"
    }
    Bars.ReadSubBars(node);
    if (m_ExpandingAll)
        m_LookPending = true;
    else
        ApplyFormLook();
}

void frmMain::TreeView1_Collapse(const platform::ui::Node& node)
{
    // The root stays open.
    if (node && node->tag().toString() == TagRoot)
        node->setExpanded(true);
}

void frmMain::SeedEmptyBar(const platform::ui::Node& bar)
{
    const platform::ui::Node temporary =
        TreeView1->add(bar, platform::ui::Relation::Child, DataNotFoundString, QString());
    mtvSelectedNode = temporary;
    tlbPreview->add(0, DataNotFoundString);
    mnuEditAddseparator_Click();
    TreeView1->remove(temporary);
    if (const Button button = tlbPreview->button(DataNotFoundString))
        tlbPreview->remove(button);
}

void frmMain::UpdateBarListButton()
{
    bool any = false;
    if (mtvRootNode)
        for (const platform::ui::Node& child : mtvRootNode->childNodes())
            any = any || child->children() > 0;
    tlbButtonBarList->setVisible(any);
    LayoutPreviewFrame();
}

void frmMain::ApplyReadAllBarsOnStartup()
{
    if (ReadSetting(QStringLiteral("ReadAllBarsOnStartup"), QStringLiteral("0")).compare(QLatin1String("0"), Qt::CaseInsensitive) == 0)
        return;
    mnuViewExpandAll_Click();
    mnuViewCollapseAll_Click();
    TreeView1->setSelectedItem(mtvRootNode);
    TreeView1_NodeClick(mtvRootNode);
}

void frmMain::mnuViewExpandAll_Click()
{
    ExpandEveryItem();
    if (m_LookPending)
        ApplyFormLook(); // the items the walk read
    m_LookPending = false;
    PlaceTree();
    if (const platform::ui::Node selected = TreeView1->selectedItem())
        selected->ensureVisible();
    FocusTreeOrPreview();
}

void frmMain::ExpandEveryItem()
{
    // Expanding reads a sub-bar's file the first time, which adds items at
    // the end of the tree's collection; the count is taken again at each
    // step, so the walk reaches them too.
    const cButtonBars::BarLookupScope lookup(Bars);
    m_ExpandingAll = true;
    m_LookPending = false;
    for (int i = 0; i < TreeView1->count(); ++i) {
        const platform::ui::Node node = TreeView1->nodes().at(size_t(i));
        if (node->children() > 0) {
            node->setExpanded(true);
            TreeView1_Expand(node);
        }
    }
    m_ExpandingAll = false;
}

void frmMain::mnuViewCollapseAll_Click()
{
    for (const platform::ui::Node& node : TreeView1->nodes())
        node->setExpanded(false);
    if (!mtvRootNode)
        return;
    mtvRootNode->setExpanded(true);
    PlaceTree();
    FocusTreeOrPreview();
    if (const platform::ui::Node first = mtvRootNode->child()) {
        TreeView1->setSelectedItem(first);
        TreeView1_NodeClick(first);
    }
}

frmMain::SaveAnswer frmMain::AskSaveChanges()
{
    if (!mblnChanged)
        return SaveAnswer::NothingToAsk;
    const platform::ui::Answer answer =
        platform::ui::msgBox(GetResourceString(3020) + QLatin1Char(' ') + ChangedFilesList() + kCrLf,
                             platform::ui::Buttons::YesNoCancel, platform::ui::MessageIcon::Exclamation, 1, Title());
    if (answer == platform::ui::Answer::No)
        return SaveAnswer::No;
    if (answer != platform::ui::Answer::Yes)
        return SaveAnswer::Cancel;
    // A save that failed keeps the changes: whatever asked must not go on.
    return mnuFileSave_Click() ? SaveAnswer::Yes : SaveAnswer::Cancel;
}

QString frmMain::ChangedFilesList() const
{
    QStringList files;
    if (mblnAppearanceChanged)
        files << WincmdIni;
    for (const platform::ui::Node& node : TreeView1->nodes()) {
        if (node->children() == 0)
            continue;
        const int index = Bars.FindItemIndex(node->key());
        if (index <= Bars.LastItemIndex && Bars.ItemTable[size_t(index)].Changed == -1)
            files << Bars.ItemTable[size_t(index)].CmdExpanded;
    }
    QString list;
    for (const QString& file : files)
        list += file + kCrLf;
    if (files.size() >= 2)
        list = kCrLf + list;
    return list;
}

QString frmMain::DefaultButtonIcon(const ButtonItem& r) const
{
    if (!IsDataNotFound(r.Cmd) && !r.Cmd.trimmed().isEmpty()) {
        // The program's own icon, as the host takes icon 0 of a program file.
        const QString found = Resolution.ResolveCommandPath(r.Cmd.trimmed(), true);
        static const QStringList withIcons = {QStringLiteral("exe"), QStringLiteral("com"), QStringLiteral("dll"),
                                              QStringLiteral("cpl"), QStringLiteral("icl"), QStringLiteral("ico")};
        if (!IsDataNotFound(found) && withIcons.contains(GetFileExtension(found), Qt::CaseInsensitive))
            return qorrin::ContractHostPath(found);
    }
    return HostIconLibrary + QStringLiteral(",0");
}

void frmMain::GiveButtonsIcons()
{
    // The host reads a button without an icon as a separator: every button
    // of a bar about to be written gets one, so none turns into a separator.
    for (const platform::ui::Node& node : TreeView1->nodes()) {
        const QString tag = node->tag().toString();
        if (tag != TagButton && tag != TagSubBar)
            continue;
        const ButtonItem* bar = Bars.Record(node->parent());
        ButtonItem* r = Bars.Record(node);
        if (!bar || bar->Changed != -1 || !r || (!IsDataNotFound(r->Button) && !r->Button.trimmed().isEmpty()))
            continue;
        r->Button = DefaultButtonIcon(*r);
        r->ButtonExpanded = ExpandItemPath(r->Button);
        (void)Icons->SetItemImage(node, r->ButtonExpanded, r->CmdExpanded); // a missing picture keeps the old one
        SyncPreviewImage(node);
        if (node == mtvSelectedNode) {
            const QSignalBlocker quiet(txtIconFile);
            txtIconFile->setText(r->Button);
        }
    }
}

QStringList frmMain::SaveChangedBars()
{
    GiveButtonsIcons();
    // The window stays as it is while the save runs: a question about
    // another program's change is asked over the document it is about.
    m_Saving = true;
    StartProgress(GetResourceString(3251), TreeView1->count() + 2);
    Bars.Progress = &ProgressWindow();
    QStringList failures;
    std::vector<platform::ui::Node> reread;
    // The appearance keys go with the bars: one question for the save, and
    // the window shows the host's values when it changed them. Without a
    // host settings file there is nothing to write.
    std::vector<SectionAlongside> appearance;
    if (!WincmdIni.isEmpty())
        appearance.push_back(AppearanceSection());
    // A bar read again gets new items: what was open and selected is found
    // again by the buttons they were (by content where that is not known).
    const std::vector<TreePlace> selected = PlaceOf(mtvSelectedNode);
    const platform::ui::Node selectedNode = mtvSelectedNode;
    std::vector<platform::ui::Node> open;
    for (const platform::ui::Node& node : TreeView1->nodes())
        if (node->children() > 0 && node->expanded())
            open.push_back(node);
    std::vector<platform::ui::Node> holding; // the bars the selected item stands in
    for (platform::ui::Node at = selectedNode ? selectedNode->parent() : platform::ui::Node(); at; at = at->parent())
        holding.push_back(at);
    const platform::Result<SectionWriteOutcome> written =
        Bars.WriteButtonBars(TreeView1->nodes(), AskAboutClash, &reread, &appearance);
    if (!written)
        failures << written.error();
    else if (*written == SectionWriteOutcome::Cancelled)
        failures << QString(); // the user's choice: the changes stay, nothing to tell
    if (!appearance.empty() && appearance.front().Written)
        AppearanceSaved();
    Bars.Progress = nullptr;
    if (!reread.empty())
        ShowBarsReadAgain(reread, selected, open, holding, selectedNode);
    SetDocumentChanged(!failures.isEmpty());
    FinishProgress();
    m_Saving = false;
    return failures;
}

namespace {

QString ItemContent(cButtonBars& bars, const platform::ui::Node& node)
{
    QStringList texts{node->tag().toString()};
    if (const ButtonItem* r = bars.Record(node))
        texts << r->Button << r->Cmd << r->Param << r->Path << r->Iconic << r->Menu;
    else
        texts << node->text();
    return texts.join(QChar(0));
}

} // namespace

std::vector<frmMain::TreePlace> frmMain::PlaceOf(const platform::ui::Node& node)
{
    std::vector<TreePlace> place;
    for (platform::ui::Node at = node; at && at->isValid() && at->parent(); at = at->parent()) {
        TreePlace step{ItemContent(Bars, at), 0, 0};
        for (platform::ui::Node before = at->previous(); before; before = before->previous()) {
            ++step.Position;
            if (ItemContent(Bars, before) == step.Content)
                ++step.Occurrence;
        }
        place.insert(place.begin(), step);
    }
    return place;
}

platform::ui::Node frmMain::NodeAt(const std::vector<TreePlace>& place)
{
    platform::ui::Node at = mtvRootNode;
    for (std::size_t i = 0; at && i < place.size(); ++i) {
        // Its children's sub-bars as an expand reads them.
        TreeView1_Expand(at);
        const std::vector<platform::ui::Node> children = at->childNodes();
        platform::ui::Node found;
        int occurrence = place[i].Occurrence;
        for (const platform::ui::Node& child : children)
            if (ItemContent(Bars, child) == place[i].Content && occurrence-- == 0) {
                found = child;
                break;
            }
        // An item changed there: the one at its place, but only at the
        // last step; a bar that is gone leaves nothing to go into.
        if (!found && i + 1 == place.size() && !children.empty())
            found = children[std::size_t(qMin<int>(place[i].Position, int(children.size()) - 1))];
        if (!found)
            return {};
        at = found;
    }
    return at;
}

void frmMain::ShowBarsReadAgain(const std::vector<platform::ui::Node>& bars, const std::vector<TreePlace>& place,
                                const std::vector<platform::ui::Node>& open, const std::vector<platform::ui::Node>& holding,
                                const platform::ui::Node& selectedBefore)
{
    // The bars now hold what their files hold: their items get their
    // pictures and sub-bars as an expand gives them, the sub-bars that were
    // open open again where their buttons still stand, and the preview and
    // the pane show the bar anew.
    platform::ui::Node selected = mtvSelectedNode;
    std::function<void(const platform::ui::Node&)> reopen = [&](const platform::ui::Node& bar) {
        int position = 0;
        for (const platform::ui::Node& child : bar->childNodes()) {
            const platform::ui::Node was = Bars.ItemBefore(bar, position++);
            if (!was)
                continue;
            if (was == selectedBefore && (!selected || !selected->isValid()))
                selected = child;
            if (child->children() == 0)
                continue;
            // An open sub-bar opens again; one that holds the selected item is read.
            const bool wasOpen = std::find(open.begin(), open.end(), was) != open.end();
            if (wasOpen || std::find(holding.begin(), holding.end(), was) != holding.end()) {
                if (wasOpen)
                    child->setExpanded(true);
                TreeView1_Expand(child);
                reopen(child);
            }
        }
    };
    for (const platform::ui::Node& bar : bars) {
        if (!bar->isValid())
            continue;
        if (bar == mtvRootNode || bar->expanded())
            TreeView1_Expand(bar);
        reopen(bar);
    }
    if (!selected || !selected->isValid())
        selected = NodeAt(place);
    if (!selected || !selected->isValid()) {
        const platform::ui::Node bar = bars.front();
        selected = bar->child() ? bar->child() : bar;
    }
    mstrPreviewBarKey = DataNotFoundString;
    mtvSelectedNode = selected;
    TreeView1_NodeClick(selected);
    TreeView1->setSelectedItem(selected);
    UpdateBarListButton();
}

void frmMain::StartProgress(const QString& strCaption, int lngMax)
{
    SetMePos(-2);
    ProgressWindow().Start(strCaption, lngMax);
}

void frmMain::FinishProgress()
{
    ProgressWindow().Finish();
    SetMePos(-1);
}

bool frmMain::mnuFileSave_Click()
{
    if (!mblnChanged)
        return true;
    const bool restart = AlwaysRestartTC != 0;
    if (restart && CloseCommander(-1) == CloseCommanderResult::Cancelled)
        return false;
    QStringList failures = SaveChangedBars();
    // The host comes back whether or not every file was written.
    if (restart)
        (void)StartCommander({QStringLiteral("/i=") + WincmdIni}, -1);
    failures.removeAll(QString());
    if (!failures.isEmpty() || mblnChanged) {
        SetDocumentChanged(true);
        if (failures.isEmpty())
            return false;
        platform::ui::msgBox(failures.join(kCrLf), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1,
                             Title());
        return false;
    }
    return true;
}

void frmMain::mnuFileSavenRestartTC_Click()
{
    const int previous = AlwaysRestartTC;
    AlwaysRestartTC = 1;
    (void)mnuFileSave_Click();
    AlwaysRestartTC = previous;
}

void frmMain::mnuFile_Click()
{
    UpdateRestartCommandState(QStringLiteral("b"), 1);
}

void frmMain::mnuFileOpen_Click()
{
    if (AskSaveChanges() == SaveAnswer::Cancel)
        return;
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, GetCommanderPath(), QString(), kBarFilesFilter, QString(), false, QStringLiteral("bar"));
    if (!dialog.Success)
        return;
    const QString file = dialog.FileName;
    const bool shift = (platform::ui::currentShiftState() & platform::ui::ShiftMask) != 0;
    // A file that is no bar is left as it is, and never offered as the main bar.
    if (RefuseBarFile(file))
        return;
    if (IsSameBarFile(file, HostMainBar())) {
        LoadBarFile(file, true);
        return;
    }
    if (!FileExists(file)) {
        // A new bar of one separator.
        platform::Result<> made = Profile->WriteValue(kBarSection, QStringLiteral("Buttoncount"), QStringLiteral("1"), file);
        if (made)
            made = Profile->DeleteValue(kBarSection, QStringLiteral("button1"), file);
        if (made)
            made = Profile->WriteValue(kBarSection, QStringLiteral("iconic1"), QStringLiteral("0"), file);
        if (made)
            made = Profile->Flush();
        if (!made) {
            platform::ui::msgBox(made.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1, Title());
            return;
        }
    }
    LoadBarFile(file, true);
    // The main bar is a key of the host's settings file: without one there is no question.
    if (WincmdIni.isEmpty())
        return;
    if (ReadSetting(QStringLiteral("ShowMainBarMsg"), QStringLiteral("1")).compare(QLatin1String("0"), Qt::CaseInsensitive) == 0
        && !shift)
        return;
    if (platform::ui::msgBox(GetResourceString(2152), platform::ui::Buttons::YesNo, platform::ui::MessageIcon::Question,
                             1, Title())
        != platform::ui::Answer::Yes)
        return;
    platform::Result<> written = Profile->WriteValue(kBarSection, kBarSection, qorrin::ContractHostPath(file), WincmdIni);
    if (written)
        written = Profile->Flush();
    if (!written)
        platform::ui::msgBox(written.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1, Title());
}

void frmMain::OpenRecentFile(int lngIndex)
{
    if (lngIndex == RecentFiles->Max() + 2) {
        if (!RecentFiles->Clear())
            return;
    } else if (lngIndex >= 1 && lngIndex <= RecentFiles->Max()) {
        if (AskSaveChanges() == SaveAnswer::Cancel)
            return;
        const QString stored = RecentFiles->ListItems(lngIndex);
        const QString path = ExpandPath(stored);
        if (FileExists(path)) {
            if (!RefuseBarFile(path))
                LoadBarFile(path, true);
            return;
        }
        ShowMissingFile(stored, QStringLiteral("\n"));
        RecentFiles->RemoveFile(lngIndex, true);
    } else {
        return;
    }
    if (const platform::Result<> saved = RecentFiles->SaveList(SuiteSettingsFile, kSection); !saved)
        platform::ui::msgBox(saved.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1, Title());
}

void frmMain::mnuFileImport_Click()
{
    SetMePos(-2);
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, QString(), QString(), kBarFilesFilter, GetResourceString(1603), true);
    const platform::ui::Node bar = mtvSelectedNode ? mtvSelectedNode->parent() : platform::ui::Node();
    if (dialog.Success && bar) {
        frmProgress& progress = ProgressWindow();
        progress.Start(GetResourceString(3252), 10);
        const QString file = ExpandItemPath(dialog.FileName);
        Bars.Progress = &progress;
        Bars.ReadButtonBar(file, bar);
        Bars.Progress = nullptr;
        SetDocumentChanged(true);
        if (ButtonItem* r = Bars.Record(bar)) {
            r->Changed = -1;
            r->ExpandedOnce = 0;
        }
        TreeView1_Expand(bar);
        mstrPreviewBarKey = DataNotFoundString;
        if (const platform::ui::Node last = bar->child() ? bar->child()->lastSibling() : platform::ui::Node()) {
            TreeView1_NodeClick(last);
            TreeView1->setSelectedItem(last);
            last->ensureVisible();
        }
        progress.Finish();
    }
    SetMePos(-1);
}

} // namespace velmot
