// The main window's hotkey and alias edits and the questions that guard them.
#include "catalogue/cIncFile.h"
#include "common/mLanguage.h"
#include "fennox/Module1.h"
#include "fennox/frmMain.h"
#include "platform/ui/responder.h"

#include <QComboBox>
#include <QCheckBox>

namespace fennox {

namespace {

using platform::ui::Item;

// Sub-item numbers of the command list, one below the list's own column numbers: the default
// hotkey column 4 is sub-item 3.
constexpr int SubDefault = 3;
constexpr int SubUser = 4;
constexpr int SubAlias = 5;
const QString kCrLf = QStringLiteral("\r\n");

// Command rows carry their record index as an int tag. Other rows, such as those tagged with the
// string "ci", fail the type test, so their text is not taken for index 0.
bool IsCommandRow(const Item& item)
{
    return item && item->isValid() && item->tag().typeId() == QMetaType::Int;
}

} // namespace

// F1 to F12 serve twice, the second time with Shift: n = 3 gives "Ctrl + Alt + F3", n = 15 gives
// "Ctrl + Alt + Shift + F3". The wording has to match what EnteredHotkey builds, because the
// conflict check compares the two as text, ignoring case.
QString StartMenuInternalHotkey(int n)
{
    QString text = QStringLiteral("Ctrl + Alt + ");
    if (n > 12)
        text += QStringLiteral("Shift + ");
    return text + QLatin1Char('F') + QString::number(n > 12 ? n - 12 : n);
}

// Gives -1 when no command row is current. The edits test for that before they touch a record.
int frmMain::CurrentCommandIndex() const
{
    return IsCommandRow(m_CurrentItem) ? m_CurrentItem->tag().toInt() : -1;
}

// Reads the key box and the four modifier boxes. The result is in the stored form, with gray keys
// untranslated, so it can be compared with and written to the records. Text meant for display goes
// through ReverseHotkey first.
QString frmMain::EnteredHotkey() const
{
    const auto box = [this](int i) { return chkCtrlAlt[i]->isChecked() ? 1 : 0; };
    const QString hotkey = m_IncFile->CreateHotkey(cboKeys->currentText(), box(0), box(1), box(2), box(3));
    return m_IncFile->UntranslateGrayKeys(hotkey);
}

QString frmMain::EnteredAlias() const
{
    return cboAlias->currentText().trimmed();
}

// Any answer but Yes counts as a refusal, so dismissing the question leaves the binding in place.
bool frmMain::AskYesNo(const QString& text) const
{
    return platform::ui::msgBox(text, platform::ui::Buttons::YesNo, platform::ui::MessageIcon::Exclamation, 2)
        == platform::ui::Answer::Yes;
}

// ---- Conflict checks -----------------------------------------------------------------

bool frmMain::CheckStartMenuConflict(const QString& strHotkey)
{
    // The result true means that the user refused and the edit must stop. Slots run from 1 to 24,
    // and a slot that is empty or already given away raises no question.
    for (int n = 1; n <= 24; ++n) {
        StartMenuHotkey& entry = StartMenuHotkeys[n];
        // The entry's own hotkey counts, not its display text: words and
        // separator follow the language and the settings.
        if (entry.HotkeyText.isEmpty() || entry.Reassigned
            || StartMenuInternalHotkey(n).compare(strHotkey, Qt::CaseInsensitive) != 0)
            continue;
        const QString text = GetResourceString(3204) + QStringLiteral("  [") + entry.MenuTitle + QStringLiteral("] ")
                           + GetResourceString(3207) + kCrLf + kCrLf + GetResourceString(3060) + QStringLiteral("  ")
                           + m_IncFile->GetCommandName(CurrentCommandIndex());
        if (!AskYesNo(text))
            return true;
        // The slot keeps its text and title and is only flagged. The exports mark it by this flag,
        // and later checks skip it.
        entry.Reassigned = true;
        return false;
    }
    return false;
}

// Asks before a hotkey is taken from another command; true stops the edit. User hotkeys are looked
// up first, and a hit there settles the matter without a look at the defaults.
bool frmMain::CheckHotkeyConflict(const QString& strHotkey)
{
    const QString selected = m_IncFile->GetCommandName(CurrentCommandIndex());
    const int user = m_IncFile->IsHotkeyExistInUserHotkeysList(strHotkey);
    if (user >= 0) {
        const QString text = GetResourceString(3204) + QStringLiteral("  ") + m_IncFile->GetCommandName(user) + kCrLf
                           + kCrLf + GetResourceString(3060) + QStringLiteral("  ") + selected;
        if (!AskYesNo(text))
            return true;
        // The record changes whether or not its row is shown.
        m_IncFile->RemoveUserHotkey(strHotkey, user);
        return false;
    }
    const int byDefault = m_IncFile->IsHotkeyExistInDefaultHotkeysList(strHotkey);
    if (byDefault >= 0) {
        const QString text = GetResourceString(3203) + QStringLiteral("  ") + m_IncFile->GetCommandName(byDefault) + kCrLf
                           + kCrLf + GetResourceString(3060) + QStringLiteral("  ") + selected;
        if (!AskYesNo(text))
            return true;
        // A default hotkey is not deleted, only flagged as used by another command, unlike a user
        // hotkey, which is removed from its owner.
        m_IncFile->SetCommandDefaultHotkeyUsed(byDefault, true);
        // The command's row may be absent from the list just now, so the flag above is set first
        // and the red, bold marking is applied only if the row is found.
        if (const Item row = ListView1->item(QStringLiteral("cm_") + QString::number(byDefault))) {
            row->setSubItemForeColor(SubDefault, QColor(255, 0, 0));
            row->setSubItemBold(SubDefault, true);
            row->setSubItemTag(SubDefault, QStringLiteral("cm_"));
        }
    }
    return false;
}

// Works as CheckHotkeyConflict does, but an alias has one list to search, and consent removes it
// from its old owner at once.
bool frmMain::CheckAliasConflict(const QString& strAlias)
{
    const int found = m_IncFile->IsHotkeyExistInAliasHotkeysList(strAlias);
    if (found < 0)
        return false;
    const QString text = GetResourceString(3224) + QStringLiteral("  ") + m_IncFile->GetCommandName(found) + kCrLf + kCrLf
                       + GetResourceString(3225) + QStringLiteral("  ") + m_IncFile->GetCommandName(CurrentCommandIndex());
    if (!AskYesNo(text))
        return true;
    m_IncFile->RemoveAliasHotkey(strAlias, found);
    return false;
}

// Looks for a slot that was given away, the reverse of the test in CheckStartMenuConflict. Returns
// the slot number 1 to 24, or -1.
int frmMain::FindReassignedStartMenuHotkey(const QString& strHotkey) const
{
    for (int n = 1; n <= 24; ++n) {
        const StartMenuHotkey& entry = StartMenuHotkeys[n];
        if (!entry.HotkeyText.isEmpty() && entry.Reassigned
            && StartMenuInternalHotkey(n).compare(strHotkey, Qt::CaseInsensitive) == 0)
            return n;
    }
    return -1;
}

// ---- Edits -----------------------------------------------------------------------------

void frmMain::SetHotkeyOrAlias()
{
    // The index and the row are both fetched before any question is asked, and a missing command
    // row ends the edit without a change.
    const int i = CurrentCommandIndex();
    if (i < 0)
        return;
    const Item row = m_CurrentItem;
    if (m_AliasMode) {
        const QString alias = EnteredAlias();
        if (CheckAliasConflict(alias))
            return;
        m_IncFile->SetCommandAliasHotkey(i, alias);
        m_IncFile->SetCommandHasHotkey(i, true);
        row->setSubItem(SubAlias, alias);
        SetSubItemsColor(row);
        FillAliasBox();
    } else {
        const QString hotkey = EnteredHotkey();
        // The order matters: a refusal at the Start menu question skips the second check, so no
        // other command's hotkey is touched.
        if (CheckStartMenuConflict(hotkey) || CheckHotkeyConflict(hotkey))
            return;
        m_IncFile->SetCommandUserHotkey(i, hotkey);
        m_IncFile->SetCommandHasHotkey(i, true);
        // The record takes the stored form, the row the display form.
        row->setSubItem(SubUser, m_IncFile->ReverseHotkey(hotkey));
        SetSubItemsColor(row);
    }
    SetDocumentChanged(true);
    // Comes last, because it clicks another row, and the updates above belong to the row edited.
    SelectNextCommand();
}

// Runs the same checks as SetHotkeyOrAlias, but appends the entry to the command's hotkeys or
// aliases.
void frmMain::AddHotkeyOrAlias()
{
    const int i = CurrentCommandIndex();
    if (i < 0)
        return;
    if (m_AliasMode) {
        const QString alias = EnteredAlias();
        if (CheckAliasConflict(alias))
            return;
        m_IncFile->AppendAliasHotkey(alias, i);
    } else {
        const QString hotkey = EnteredHotkey();
        if (CheckStartMenuConflict(hotkey) || CheckHotkeyConflict(hotkey))
            return;
        m_IncFile->AppendUserHotkey(hotkey, i);
    }
    SetDocumentChanged(true);
    SelectNextCommand();
}

void frmMain::DeleteLastHotkeyOrAlias()
{
    const int i = CurrentCommandIndex();
    if (i < 0)
        return;
    const Item row = m_CurrentItem;
    if (m_AliasMode) {
        m_IncFile->DeleteAliasHotkey(i);
        FillAliasBox();
    } else {
        m_IncFile->DeleteUserHotkey(i);
    }
    // Moves on only once the column reads as undefined. While the row still shows a hotkey or
    // alias, it stays selected for a further delete.
    if (row->subItem(m_AliasMode ? SubAlias : SubUser).compare(UndefinedHotkey, Qt::CaseInsensitive) == 0)
        SelectNextCommand();
    SetDocumentChanged(true);
}

void frmMain::DeleteAllHotkeysOrAliases()
{
    const QString text = GetResourceString(m_AliasMode ? 3226 : 3206) + kCrLf + kCrLf + GetResourceString(3009);
    if (!AskYesNo(text))
        return;
    if (m_AliasMode) {
        m_IncFile->DeleteAllAliasHotkey();
        cboAlias->clear();
    } else {
        m_IncFile->DeleteAllUserHotkey();
    }
    SetDocumentChanged(true);
    // The file keeps the bindings of commands Fennox does not know: their
    // keys stay taken, which the user must hear.
    if (const int kept = m_IncFile->UnknownCommandBindings(m_AliasMode); kept > 0)
        platform::ui::msgBox(InsertNumber(GetResourceString(3905), kept), platform::ui::Buttons::OK,
                             platform::ui::MessageIcon::Information);
}

void frmMain::FillAliasBox()
{
    // The typed text stays: only the list of known aliases is refilled.
    const QString typed = cboAlias->currentText();
    // Clearing and refilling an editable box also changes its edit text, which is why the typed
    // text was saved first.
    cboAlias->clear();
    // The last index is LinesCount() itself, so the bound is inclusive.
    for (int i = 0; i <= m_IncFile->LinesCount(); ++i) {
        const QString aliases = m_IncFile->GetCommandAliasHotkey(i);
        if (aliases.isEmpty() || aliases.compare(UndefinedHotkey, Qt::CaseInsensitive) == 0)
            continue;
        cboAlias->addItems(aliases.split(MultiHotkeySeparator, Qt::KeepEmptyParts, Qt::CaseInsensitive));
    }
    // Dropping the selection empties the edit line, so the typed text must be put back after this
    // and not before.
    cboAlias->setCurrentIndex(-1);
    cboAlias->setEditText(typed);
}

void frmMain::SelectNextCommand()
{
    if (AutoSelectNextCommand == 0)
        return;
    const Item current = m_CurrentItem ? m_CurrentItem : ListView1->selectedItem();
    // Rows count from 1. With row 7 current the search starts at 8; with none it starts at the
    // top. There is no wrap, so after the last command the selection stays.
    const int from = current && current->isValid() ? current->index() + 1 : 1;
    for (int r = from; r <= ListView1->count(); ++r) {
        const Item row = ListView1->item(r);
        // Rows tagged "ci" hold no command and are passed over.
        if (!row || row->tag().toString() == QLatin1String("ci"))
            continue;
        ListView1_ItemClick(row);
        ListView1->setSelectedItem(row);
        row->ensureVisible();
        return;
    }
}

} // namespace fennox
