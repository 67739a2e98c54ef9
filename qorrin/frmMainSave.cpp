// The main window's File menu (open, save, restart, export and import of the
// menu, recent files), the export to the host's command list with the hotkey
// references that follow it, and the shortcut-key and window-state boxes.
#include "qorrin/frmMain.h"

#include "commandlist/TotalcmdInc.h"
#include "common/AnsiText.h"
#include "common/NumberText.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/cRecentFiles.h"
#include "common/globals.h"
#include "common/mHostLocation.h"
#include "common/mHostRestart.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mSectionWriter.h"
#include "common/mStoredPaths.h"
#include "common/mSettingsFileCheck.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "qorrin/frmExport.h"
#include "qorrin/mProgramSettings.h"

#include <QAction>
#include <QFocusEvent>
#include <QKeyEvent>

namespace qorrin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kUsercmdKey = QStringLiteral("Usercmd.ini");
const QString kCompanionKey = QStringLiteral("Wcmd_Eng.ini");

int ReadNumberSetting(const QString& section, const QString& key, int defaultValue)
{
    const QString value = ProgramProfile().ReadValue(section, key, QString::number(defaultValue), SuiteSettingsFile, 4096);
    return WholeNumber(value).value_or(defaultValue);
}

void TellFailure(const platform::Result<>& result, const QString& title)
{
    if (!result)
        platform::ui::msgBox(result.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1, title);
}

bool Present(const QString& value)
{
    return value.compare(DataNotFoundString, Qt::CaseInsensitive) != 0;
}

// Both paths name one file (the file system decides the case of names).
bool IsSameFile(const QString& a, const QString& b)
{
    const platform::Result<QString> first = platform::resolveHostPath(a);
    const platform::Result<QString> second = platform::resolveHostPath(b);
    return first && second && *first == *second;
}

// The focus leaving a box and the keys typed into it.
class BoxEvents : public QObject {
public:
    BoxEvents(QObject* parent, std::function<void()> lostFocus, std::function<void(int)> key)
        : QObject(parent), m_lostFocus(std::move(lostFocus)), m_key(std::move(key))
    {
    }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusOut && m_lostFocus)
            m_lostFocus();
        else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            m_key(27);
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_lostFocus;
    std::function<void(int)> m_key;
};

} // namespace

void frmMain::ConnectSaveCommands()
{
    connect(mnuFileExportMenu, &QAction::triggered, this, &frmMain::mnuFileExportMenu_Click);
    connect(mnuFileImportMenu, &QAction::triggered, this, &frmMain::mnuFileImportMenu_Click);
    connect(mnuFileExportToTotalcmdinc, &QAction::triggered, this, &frmMain::mnuFileExportToTotalcmdinc_Click);
    // Chosen by the user only: the pane setting the boxes for an item changes nothing.
    connect(cboWindowState, &QComboBox::activated, this, [this](int) { cboWindowState_Click(); });
    const auto escape = [this](int key) { UnloadOnEscape(this, key); };
    cboShortcutKeys->installEventFilter(new BoxEvents(cboShortcutKeys, [this] { cboShortcutKeys_LostFocus(); }, escape));
    cboWindowState->installEventFilter(new BoxEvents(cboWindowState, {}, escape));
}

// ---- File menu -----------------------------------------------------------------------------

void frmMain::mnuFile_Click()
{
    if (mnuFileSave->isEnabled())
        UpdateRestartCommandState(QStringLiteral("b"), 1);
}

bool frmMain::CheckChosenFile(const QString& file, bool settingsFile)
{
    const platform::Result<QByteArray> bytes = platform::readFile(file);
    if (!bytes) {
        platform::ui::msgBox(GetResourceString(3800) + kCrLf + bytes.error(), platform::ui::Buttons::OK,
                             platform::ui::MessageIcon::Critical, 1, WindowTitle);
        return false;
    }
    if (!settingsFile)
        return true;
    // A button bar, a menu file or a user-command file is no settings file:
    // taken as one, a save would write menu sections into it.
    if (const platform::Result<> usable = CheckHostSettingsFile(file, 3801); !usable) {
        platform::ui::msgBox(usable.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1,
                             WindowTitle);
        return false;
    }
    return true;
}

void frmMain::OpenChosenFile(const QString& file)
{
    if (!CheckChosenFile(file, true))
        return;
    // 3.
    WincmdIni = file;
    SetMainWindowTitle(WincmdIni, WindowTitle);
    // 4.
    m_Document->ResetNodeKeyCounter();
    ++DocumentLoads;
    SyncDocumentSettings();
    SyncResolver();
    ClearfrmMainIcons();
    // 5.
    if (Mode == 3)
        m_Document->LoadExtendedCommandFiles(WincmdIni, true,
                                             ProgramProfile().ReadValue(SettingsSection, QStringLiteral("AutoExpand"),
                                                                        QStringLiteral("0"), SuiteSettingsFile, 4096)
                                                 == QLatin1String("1"));
    else
        m_Document->ReadMenuSection(WincmdIni, true, 3027);
    SetDocumentChanged(false, QString());
}

void frmMain::mnuFileOpen_Click()
{
    if (AskSaveChanges() == 2)
        return;
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, CommanderPath, QString(), 1, GetResourceString(1605), true);
    if (!dialog.Success)
        return;
    OpenChosenFile(dialog.FileName);
}

void frmMain::mnuFileRecentFiles_Click(int Index)
{
    // 1.
    if (Index == m_RecentFiles->Max() + 2) {
        if (m_RecentFiles->Clear())
            TellFailure(m_RecentFiles->SaveList(SuiteSettingsFile, SettingsSection), WindowTitle);
        return;
    }
    // 2.
    if (AskSaveChanges() == 2)
        return;
    // 3.
    const QString stored = m_RecentFiles->ListItems(Index);
    if (IsDataNotFound(stored) || stored.isEmpty())
        return;
    const QString path = ExpandPath(stored);
    if (FileExists(path)) {
        OpenChosenFile(path);
        return;
    }
    // 4.
    platform::ui::msgBox(GetResourceString(3021) + QLatin1Char(' ') + stored + kCrLf + kCrLf + GetResourceString(3022),
                         platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1, WindowTitle);
    m_RecentFiles->RemoveFile(Index, true);
    TellFailure(m_RecentFiles->SaveList(SuiteSettingsFile, SettingsSection), WindowTitle);
}

bool frmMain::mnuFileSave_Click()
{
    return Save();
}

bool frmMain::mnuFileSavenRestartTC_Click()
{
    const int kept = AlwaysRestartTC;
    AlwaysRestartTC = 1;
    const bool saved = Save();
    AlwaysRestartTC = kept;
    return saved;
}

bool frmMain::Save()
{
    // 1.
    if (!m_Changed)
        return true;
    // The host forbids this menu in its file: nothing of the window may
    // replace it. Its message says so again; there is nothing to keep.
    if (!m_EditingEnabled) {
        (void)CheckHostRestriction(WincmdIni, false); // shows why
        SetDocumentChanged(false, QString());
        return true;
    }
    // The settings file found at start was refused: the menu has no file
    // to go to, and the user is told so rather than a failure about a path.
    if (Mode != 3 && !SettingsFileOpen())
        return false;
    // 2. A close the user called off writes nothing.
    const bool restart = AlwaysRestartTC != 0;
    if (restart && CloseCommander(-1) == CloseCommanderResult::Cancelled)
        return false;
    bool saved = true;
    if (Mode == 3) {
        // 3. The two files are one document, saved together.
        BeginProgress(GetResourceString(3251), TreeView1->count() + 2);
        std::array<bool, kCommandFiles> leftOut{};
        bool refused = false;
        for (const QString& key : {kUsercmdKey, kCompanionKey}) {
            const bool usercmd = key == kUsercmdKey;
            const ExtendedCommandFile& read = usercmd ? m_Document->UsercmdFile : m_Document->CompanionFile;
            const QString path = usercmd ? m_Document->UsercmdPath : m_Document->CompanionPath;
            // A file that was there but could not be read was shown empty:
            // writing it would lose every command it holds.
            if (read.ReadError.isEmpty() || !FileExists(path))
                continue;
            leftOut[usercmd ? 0 : 1] = true;
            if (!(usercmd ? m_UsercmdChanged : m_CompanionChanged))
                continue;
            platform::ui::msgBox(QStringLiteral("I/O error!") + kCrLf
                                     + QStringLiteral("The file could not be read when it was opened, so it is not written over: ")
                                     + read.ReadError + kCrLf + path,
                                 platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1, WindowTitle);
            refused = true;
        }
        saved = !refused && m_Document->SaveExtendedCommands(leftOut);
        // 4. What was not written stays changed.
        if (saved) {
            SetDocumentChanged(false, QString());
        } else if (!refused) {
            const std::array<bool, kCommandFiles>& holds = m_Document->LastCommandFilesSaved;
            const bool usercmd = m_UsercmdChanged && !holds[0];
            const bool companion = m_CompanionChanged && !holds[1];
            if (usercmd || companion) {
                SetDocumentChanged(true, QString());
                m_UsercmdChanged = usercmd;
                m_CompanionChanged = companion;
            }
        }
        EndProgress();
    } else {
        // 4.
        saved = m_Document->SaveMenuSection(WincmdIni);
        // The export must match the menu the host has: none after a failed
        // save. The reminder asks about the user's changes, so only after a
        // save that wrote some (not one that kept the other program's menu).
        if (saved && Mode == 1) {
            if (Settings.AlwaysExport != 0) {
                (void)ExportToCommandList(false); // its failures were told
            } else if (Settings.AlwaysRemindMe != 0 && m_Document->LastSaveWrote) {
                if (platform::ui::msgBox(GetResourceString(3050), platform::ui::Buttons::YesNo,
                                         platform::ui::MessageIcon::Question, 1, GetResourceString(3049))
                    == platform::ui::Answer::Yes)
                    (void)ExportToCommandList(false); // likewise
            }
        }
    }
    // 5. Also after a failed write: the host finds its files whole.
    if (restart)
        (void)StartCommander({QStringLiteral("/i=") + WincmdIni}, -1); // StartCommander tells its failures
    return saved;
}

void frmMain::mnuFileExportMenu_Click()
{
    // 1.
    if (ExportFolder.isEmpty())
        ExportFolder = CommanderPath;
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, ExportFolder, QString(), 1, GetResourceString(1604), true);
    if (!dialog.Success)
        return;
    const QString file = dialog.FileName;
    // 2.
    if (CheckHostRestriction(file, false))
        return;
    // 3. As Save replaces the section in the host settings file.
    if (const platform::ui::Node bad = m_Document->FindUnsavableItem()) {
        platform::ui::msgBox(InsertText(GetResourceString(3811), bad->text()),
                             platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1, WindowTitle);
        return;
    }
    // Into the open settings file the export is a save of the section: the
    // same merge with another program's change, the same questions. The
    // window then shows what the file holds; its changed state stays.
    if (IsSameFile(file, WincmdIni)) {
        const bool changed = m_Changed;
        (void)m_Document->SaveMenuSection(WincmdIni, true); // its failures were told
        SetDocumentChanged(changed, QString());
        return;
    }
    // Elsewhere the file's section becomes the menu, every item new there;
    // only the lines that differ are written.
    const QString section = m_Document->HostSection();
    Profile->ReadSectionKeysNameAndValue(section, file, cProfile::WholeSectionRoom);
    QStringList present;
    for (int i = 0; i <= Profile->SectionKeysNameAndValueCount; ++i)
        present << Profile->SectionKeysNameAndValueList(i);
    BeginProgress(GetResourceString(3253), TreeView1->count() + 2);
    const QStringList lines = m_Document->MenuLines();
    EndProgress();
    const platform::Result<SectionWriteOutcome> outcome = WriteMenuSection(section, present, lines, file, AskAboutClash);
    platform::Result<> result = outcome ? Profile->Flush() : platform::Result<>::failure(outcome.error());
    if (!result) {
        Profile->Discard();
        platform::ui::msgBox(QStringLiteral("I/O error!") + kCrLf + result.error() + kCrLf + file, platform::ui::Buttons::OK,
                             platform::ui::MessageIcon::Critical, 1, WindowTitle);
    }
    // 4. The document stays as it was.
}

void frmMain::mnuFileImportMenu_Click()
{
    // 1.
    if (ImportFolder.isEmpty())
        ImportFolder = CommanderPath;
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, ImportFolder, QString(), 1, GetResourceString(1603), true);
    if (!dialog.Success)
        return;
    const QString file = dialog.FileName;
    // 2.
    if (CheckHostRestriction(file, false))
        return;
    if (!CheckChosenFile(file, false))
        return;
    // 3.
    m_Document->ResetNodeKeyCounter();
    SyncDocumentSettings();
    ClearfrmMainIcons();
    // 4.
    m_Document->ReadMenuSection(file, false, 3252);
    // The save compares with the host settings file's section, not the
    // imported one, to which every imported item is new.
    m_Document->RememberSection(WincmdIni);
    m_Document->ForgetEntriesAsRead();
    // 5. The next Save writes the imported menu into the host settings file.
    SetDocumentChanged(true, QString());
}

void frmMain::mnuFileExit_Click()
{
    close();
}

// ---- Export to the host's command list ------------------------------------------------------

void frmMain::mnuFileExportToTotalcmdinc_Click()
{
    if (!m_Changed) {
        (void)ExportToCommandList(true); // its failures were told
        return;
    }
    const platform::ui::Answer answer =
        platform::ui::msgBox(GetResourceString(3051) + kCrLf + kCrLf + GetResourceString(3052), platform::ui::Buttons::YesNo,
                             platform::ui::MessageIcon::Question, 2, WindowTitle);
    if (answer != platform::ui::Answer::Yes)
        return;
    // Only a menu the host has may be exported.
    if (SettingsFileOpen() && m_Document->SaveMenuSection(WincmdIni))
        (void)ExportToCommandList(true); // likewise
}

bool frmMain::SettingsFileOpen()
{
    if (!WincmdIni.isEmpty())
        return true;
    platform::ui::msgBox(GetResourceString(3802), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1,
                         WindowTitle);
    return false;
}

bool frmMain::ExportToCommandList(bool blnShowDialog)
{
    // 1.
    const bool first199Only = ReadNumberSetting(SettingsSection, QStringLiteral("ExportFirst199Only"), 1) != 0;
    // 2.
    const QString file = FindTotalcmdInc();
    if (file.isEmpty()) {
        platform::ui::msgBox(GetResourceString(3047), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1,
                             WindowTitle);
        return false;
    }
    // 3.
    frmExport dialog(*this);
    if (blnShowDialog) {
        SetMePos(false);
        platform::ui::showModal(&dialog);
        SetMePos(true);
    } else {
        dialog.mblnCancel = false;
    }
    // 4.
    bool written = false;
    if (!dialog.mblnCancel) {
        // 5.
        BeginProgress(GetResourceString(3253), (TcInc ? TcInc->CommandCount() : 0) + 5);
        // 6. to 10. A replacement of the whole file keeps its mode and name,
        // so a read-only or hidden file stays so, and a failure leaves it whole.
        QString failure;
        CommandListRewrite rewrite;
        if (platform::Result<QByteArray> bytes = platform::readFile(file)) {
            CommandListExport block;
            block.Category = Settings.UserCommandCategory;
            block.LastCategory = PreviousUserCommandCategory;
            block.LastPrefix = PreviousUserCommandPrefix;
            block.IdentifyByCode = Settings.IdentifyUsermenuByCode != 0;
            block.CodeStart = StartMenuCodeStart;
            block.CodeEnd = StartMenuCodeEnd;
            block.Rows = dialog.BlockRows();
            block.First199Only = first199Only;
            rewrite = RewriteCommandList(*bytes, block, [this] { StepProgress(); });
        } else {
            failure = bytes.error();
        }
        EndProgress();
        if (failure.isEmpty() && ConfirmAnsiLoss(rewrite.Unencodable, file, WindowTitle)) {
            if (const platform::Result<> saved = platform::writeFileAtomic(file, rewrite.Bytes, platform::ReadOnlyTarget::Replace))
                written = true;
            else
                failure = saved.error();
        }
        if (!failure.isEmpty())
            platform::ui::msgBox(QStringLiteral("I/O error!") + kCrLf + failure + kCrLf + file, platform::ui::Buttons::OK,
                                 platform::ui::MessageIcon::Critical, 1, WindowTitle);
        // 11.
        if (written) {
            if (TcInc)
                TcInc->SetListLoaded(false);
            if (HotkeyRefs.Found && Settings.UpdateMainHotkeys != 0)
                WriteStartMenuHotkeyRefs();
        }
    }
    // 12. After a failure the old block is still the one to look for.
    if (dialog.mblnCancel || written) {
        PreviousUserCommandPrefix = Settings.UserCommandPrefix;
        PreviousUserCommandCategory = Settings.UserCommandCategory;
    }
    return written;
}

// ---- Hotkey references -----------------------------------------------------------------------

void frmMain::ResetHotkeyRefs()
{
    if (!m_RefsBeforeReadAgain)
        HotkeyRefs.Clear();
}

void frmMain::BeforeReadAgain()
{
    ClearfrmMainIcons();
    m_RefsBeforeReadAgain = HotkeyRefs;
}

void frmMain::AfterReadAgain(const std::vector<int>& newRecord)
{
    if (!m_RefsBeforeReadAgain)
        return;
    HotkeyRefs = std::move(*m_RefsBeforeReadAgain);
    m_RefsBeforeReadAgain.reset();
    HotkeyRefs.FollowRecords(newRecord);
}

void frmMain::ReadStartMenuHotkeyRefs(const QString& hostSection)
{
    if (Mode != 1 || !m_Document || m_RefsBeforeReadAgain)
        return;
    HotkeyRefs.ReadSection(hostSection, WincmdIni, Settings.UserCommandPrefix, StartMenuCodeStart, StartMenuCodeEnd,
                           m_Document->MenuItemsCount);
}

void frmMain::WriteStartMenuHotkeyRefs()
{
    // Through the section writer against the sections as read: a binding
    // another program changed since is kept or asked about, never
    // overwritten unseen.
    const auto removed = [this](int record) {
        return record > m_Document->MenuItemsCount || m_Document->MenuItems[record].NodeKey.isEmpty();
    };
    const std::vector<HotkeyReferences::SectionLines> sections = HotkeyRefs.Lines(removed);
    cSectionWriter writer(*Profile, m_Document->Ask);
    for (const HotkeyReferences::SectionLines& section : sections)
        writer.Add(section.Section, section.AsRead, section.New, WincmdIni);
    platform::FirstFailure written;
    const platform::Result<SectionWriteOutcome> outcome = writer.Commit();
    if (!outcome)
        Profile->Discard();
    written.keep(outcome ? Profile->Flush() : platform::Result<>::failure(outcome.error()));
    TellFailure(written.result(), WindowTitle);
    // Cancelled or failed: nothing changed on disk, the references keep
    // their new values for the next export.
    if (!written.result() || *outcome == SectionWriteOutcome::Cancelled)
        return;
    bool differs = false;
    for (std::size_t i = 0; i < sections.size(); ++i)
        differs = differs || writer.FileDiffers(i);
    if (differs) {
        HotkeyRefs.ReadAgain(WincmdIni, Settings.UserCommandPrefix, StartMenuCodeStart, StartMenuCodeEnd);
        return;
    }
    std::vector<HotkeyReference> kept;
    for (HotkeyReference& ref : HotkeyRefs.References) {
        if (ref.Record < 0 || removed(ref.Record))
            continue;
        if (!IsDataNotFound(ref.NewValue) && !ref.NewValue.isEmpty())
            ref.Value = ref.NewValue;
        kept.push_back(ref);
    }
    HotkeyRefs.References = std::move(kept);
    for (std::size_t i = 0; i < sections.size(); ++i)
        HotkeyRefs.AsRead[i].second = sections[i].New;
}

// ---- The shortcut-key and window-state boxes -----------------------------------------------

void frmMain::MarkUsedShortcutKeys()
{
    for (int entry = 2; entry <= cboShortcutKeys->count(); ++entry)
        cboShortcutKeys->setImage(entry, 3);
    if (!m_Document)
        return;
    for (int i = 0; i <= m_Document->MenuItemsCount; ++i) {
        const MenuItemRecord& r = m_Document->MenuItems[i];
        if (r.NodeKey.isEmpty() || !Present(r.ShortcutKey))
            continue;
        const int v = LeadingWholeNumber(r.ShortcutKey);
        if (v >= 1 && v <= 24)
            cboShortcutKeys->setImage(v + 1, 1);
    }
}

void frmMain::cboShortcutKeys_LostFocus()
{
    // 1.
    if (cboShortcutKeys->currentText().compare(mstrShownShortcutKey, Qt::CaseInsensitive) == 0)
        return;
    const int selected = mlngSelectedItemIndex;
    if (!m_Document || selected < 0 || selected > m_Document->MenuItemsCount)
        return;
    // 2.
    const int k = cboShortcutKeys->selectedIndex() - 1;
    // 3.
    if (k > 0) {
        for (int i = 0; i <= m_Document->MenuItemsCount; ++i) {
            MenuItemRecord& other = m_Document->MenuItems[i];
            if (other.NodeKey.isEmpty() || i == selected || !Present(other.ShortcutKey)
                || LeadingWholeNumber(other.ShortcutKey) != k)
                continue;
            const QString text = GetResourceString(3059) + kCrLf + other.Caption + kCrLf + kCrLf + GetResourceString(3060)
                                 + kCrLf + m_Document->MenuItems[selected].Caption;
            if (platform::ui::msgBox(text, platform::ui::Buttons::YesNo, platform::ui::MessageIcon::Exclamation, 2, WindowTitle)
                == platform::ui::Answer::Yes) {
                other.ShortcutKey = DataNotFoundString;
                continue;
            }
            // No: the item keeps no key, and that counts as a change now.
            cboShortcutKeys->setSelectedIndex(1);
            m_Document->MenuItems[selected].ShortcutKey = DataNotFoundString;
            SetDocumentChanged(true, QString());
            MarkUsedShortcutKeys();
            mstrShownShortcutKey = cboShortcutKeys->currentText();
            return;
        }
    }
    // 4.
    m_Document->MenuItems[selected].ShortcutKey = k > 0 ? QString::number(k) : DataNotFoundString;
    // 5.
    SetDocumentChanged(true, QString());
    MarkUsedShortcutKeys();
    mstrShownShortcutKey = cboShortcutKeys->currentText();
}

void frmMain::cboWindowState_Click()
{
    const int selected = mlngSelectedItemIndex;
    if (!m_Document || selected < 0 || selected > m_Document->MenuItemsCount)
        return;
    const int entry = cboWindowState->selectedIndex();
    m_Document->MenuItems[selected].Iconic = entry == 2 ? QStringLiteral("1") : entry == 3 ? QStringLiteral("-1") : DataNotFoundString;
    SetDocumentChanged(true, QString());
}

} // namespace qorrin
