// The Edit menu's key commands and their undo and redo: the engine
// (mKeyStates) changes the key element, this file redraws the selected row
// and keeps the commands in step.
#include "tamrel/frmMain.h"

#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "common/mHostRestart.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "platform/ui/controls.h"
#include "platform/ui/toolbar.h"
#include "tamrel/frmKeyDialogs.h"
#include "tamrel/mDataFile.h"
#include "tamrel/mProgramSettings.h"

#include <QLineEdit>
#include <QMenu>

namespace tamrel {

namespace {

using platform::ui::Item;

QString Attr(const DataDocument& doc, const pugi::xml_node& key, const char* name)
{
    return doc.GetAttributeValue(key, QString::fromLatin1(name));
}

// toLongLong gives 0 for text that is not a whole number, so a key without a readable colour
// number is drawn with the colour of 0 and does not keep the row's earlier one.
QColor ColorOfNumber(const QString& text)
{
    return platform::ui::colorFromValue(text.toLongLong());
}

// Button "c" has its commands in a drop-down menu, and entry "b" there is the counterpart of
// mnuEditComment. The button may be missing from the toolbar, so an empty handle is accepted.
void EnableCommentEntry(const platform::ui::Button& remove, bool blnEnabled)
{
    if (!remove)
        return;
    // Menu entries count from 1 up to and including menuCount().
    for (int i = 1; i <= remove->menuCount(); ++i) {
        // The entry is edited as a local object, so the new state reaches the button only through
        // setMenuEntry.
        platform::ui::ButtonMenu entry = remove->menuEntry(i);
        if (entry.key == QLatin1String("b")) {
            entry.enabled = blnEnabled;
            remove->setMenuEntry(i, entry);
        }
    }
}

} // namespace

// Adds the menu items that the earlier menu set-up lacks, moves them to their places and connects
// the commands. The items used as anchors, such as mnuEditEditItem, mnuEditRename,
// mnuFileSaveDataFile and mnuHelpAbout, must exist before this runs.
void frmMain::BuildKeyCommands()
{
    using platform::ui::addMenuItem;
    QAction* first = mnuEditEditItem;
    mnuEditUndo = addMenuItem(mnuEdit, QStringLiteral("mnuEditUndo"), QStringLiteral("190"), QKeySequence(QStringLiteral("Ctrl+Z")));
    mnuEditRedo = addMenuItem(mnuEdit, QStringLiteral("mnuEditRedo"), QStringLiteral("191"), QKeySequence(QStringLiteral("Ctrl+Y")));
    QAction* separator = addMenuItem(mnuEdit, QStringLiteral("mnuEditSep0"), QStringLiteral("-"));
    // Each item goes directly before the same anchor, so the list order becomes the menu order:
    // Undo, Redo, separator, then mnuEditEditItem. The same pattern places the File items below.
    for (QAction* item : {mnuEditUndo, mnuEditRedo, separator}) {
        mnuEdit->removeAction(item);
        mnuEdit->insertAction(first, item);
    }
    mnuEditEditItem->setShortcut(QKeySequence(QStringLiteral("Ctrl+R")));
    mnuEditSetValue1->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    mnuEditSetValue0->setShortcut(QKeySequence(QStringLiteral("Ctrl+D")));
    mnuEditBrowseValue->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    mnuEditNewKey = addMenuItem(mnuEdit, QStringLiteral("mnuEditNewKey"), QStringLiteral("220"));
    mnuEdit->removeAction(mnuEditNewKey);
    mnuEdit->insertAction(mnuEditRename, mnuEditNewKey);

    mnuFileExport = addMenuItem(mnuFile, QStringLiteral("mnuFileExport"), QStringLiteral("112"), QKeySequence(QStringLiteral("Ctrl+E")));
    mnuFileImport = addMenuItem(mnuFile, QStringLiteral("mnuFileImport"), QStringLiteral("113"), QKeySequence(QStringLiteral("Ctrl+I")));
    QAction* fileSeparator = addMenuItem(mnuFile, QStringLiteral("mnuFileSep4"), QStringLiteral("-"));
    // Behind Save Data File.
    const QList<QAction*> fileItems = mnuFile->actions();
    const qsizetype after = fileItems.indexOf(mnuFileSaveDataFile);
    // A null anchor makes insertAction append, so the items land at the end of the menu when
    // mnuFileSaveDataFile is not found or is the last action.
    QAction* before = after >= 0 && after + 1 < fileItems.size() ? fileItems.at(after + 1) : nullptr;
    for (QAction* item : {fileSeparator, mnuFileExport, mnuFileImport}) {
        mnuFile->removeAction(item);
        mnuFile->insertAction(before, item);
    }
    mnuHelpHelpTopics = addMenuItem(mnuHelp, QStringLiteral("mnuHelpHelpTopics"), QStringLiteral("162"), QKeySequence(Qt::Key_F1));
    mnuHelp->removeAction(mnuHelpHelpTopics);
    mnuHelp->insertAction(mnuHelpAbout, mnuHelpHelpTopics);
    mnuTreeExport = addMenuItem(mnuTree, QStringLiteral("mnuTreeExport"), QStringLiteral("112"));
    mnuTreeImport = addMenuItem(mnuTree, QStringLiteral("mnuTreeImport"), QStringLiteral("113"));

    // These start disabled because there is nothing to undo and no category chosen yet.
    // UpdateUndoCommands later switches the first two, EnableGeneratedKeyCommands the third.
    for (QAction* item : {mnuEditUndo, mnuEditRedo, mnuEditNewKey})
        item->setEnabled(false);

    connect(mnuFileSave, &QAction::triggered, this, &frmMain::mnuFileSave_Click);
    connect(mnuFileSavenRestartTC, &QAction::triggered, this, &frmMain::mnuFileSavenRestartTC_Click);
    connect(mnuFileExport, &QAction::triggered, this, &frmMain::mnuFileExport_Click);
    connect(mnuFileImport, &QAction::triggered, this, &frmMain::mnuFileImport_Click);
    // The tree's context items share the File menu's handlers, so a change to export or import
    // there affects both places.
    connect(mnuTreeExport, &QAction::triggered, this, &frmMain::mnuFileExport_Click);
    connect(mnuTreeImport, &QAction::triggered, this, &frmMain::mnuFileImport_Click);
    connect(mnuEditUndo, &QAction::triggered, this, &frmMain::mnuEditUndo_Click);
    connect(mnuEditRedo, &QAction::triggered, this, &frmMain::mnuEditRedo_Click);
    connect(mnuEditEditItem, &QAction::triggered, this, &frmMain::mnuEditEditItem_Click);
    connect(mnuEditSetValue1, &QAction::triggered, this, &frmMain::mnuEditSetValue1_Click);
    connect(mnuEditSetValue0, &QAction::triggered, this, &frmMain::mnuEditSetValue0_Click);
    connect(mnuEditDelete, &QAction::triggered, this, &frmMain::mnuEditDelete_Click);
    connect(mnuEditComment, &QAction::triggered, this, &frmMain::mnuEditComment_Click);
    connect(mnuEditNewKey, &QAction::triggered, this, &frmMain::mnuEditNewKey_Click);
    connect(mnuEditRename, &QAction::triggered, this, &frmMain::mnuEditRenameKey_Click);
    connect(mnuHelpHelpTopics, &QAction::triggered, this, &frmMain::mnuHelpHelpTopics_Click);
    connect(mnuHelpAbout, &QAction::triggered, this, &frmMain::mnuHelpAbout_Click);
    // New Key and Rename are worked out when the Edit menu opens, so selection changes need not
    // update them. The handlers still check the selection themselves.
    connect(mnuEdit, &QMenu::aboutToShow, this, &frmMain::EnableGeneratedKeyCommands);
    // Save-and-restart has no state of its own here; it copies that of mnuFileSave each time the
    // File menu opens.
    connect(mnuFile, &QMenu::aboutToShow, this, [this] { mnuFileSavenRestartTC->setEnabled(mnuFileSave->isEnabled()); });
}

void frmMain::EnableGeneratedKeyCommands()
{
    const platform::ui::Node node = TreeView1->selectedItem();
    // Only tree nodes whose key begins with "c" accept new or renamed keys; mnuEditNewKey_Click
    // and mnuEditRenameKey_Click repeat this test.
    const bool generated = node && node->key().startsWith(QLatin1Char('c'));
    mnuEditNewKey->setEnabled(generated);
    // Rename needs more than the node: a current key and a row that is still in the list.
    mnuEditRename->setEnabled(generated && m_CurrentKey && mlvSelectedItem && mlvSelectedItem->isValid());
}

void frmMain::ShowRowState(const Item& row, const pugi::xml_node& key)
{
    // A row handle can be empty, or can outlive its row when the list is refilled, so both are
    // tested before the row is touched.
    if (!row || !row->isValid())
        return;
    const DataDocument& doc = *m_Document;
    bool ok = false;
    // The icon changes only when picon holds a number; otherwise the row keeps the one it has.
    const int icon = Attr(doc, key, "picon").toInt(&ok);
    if (ok)
        row->setSmallIcon(platform::ui::ImageRef(icon));
    const QColor color = ColorOfNumber(Attr(doc, key, "pcolor"));
    row->setForeColor(color);
    // With aligned values the row has separate columns, and each sub-item carries its own colour,
    // so columns 1 and 2 are coloured along with the row.
    if (ValueAligned == 1) {
        row->setSubItemForeColor(1, color);
        row->setSubItemForeColor(2, color);
    }
}

// ---- Undo and redo ----------------------------------------------------------------------

void frmMain::PushUndoRecord(bool blnIsComment)
{
    // A record describes the current key, so without one both lists and their commands stay as
    // they are.
    if (!m_CurrentKey)
        return;
    // The engine gets both lists because a new edit concerns the redo list as well as the undo
    // list; the commands are refreshed from both afterwards.
    m_KeyStates->PushUndoRecord(UndoList, RedoList, m_CurrentKey, blnIsComment);
    UpdateUndoCommands();
}

void frmMain::UpdateUndoCommands()
{
    mnuEditUndo->setEnabled(!UndoList.empty());
    mnuEditRedo->setEnabled(!RedoList.empty());
    // The user can customise the toolbar, so button "f" or "g" may be absent while the menu items
    // are always there.
    if (const platform::ui::Button undo = Toolbar1->button(QStringLiteral("f")))
        undo->setEnabled(!UndoList.empty());
    if (const platform::ui::Button redo = Toolbar1->button(QStringLiteral("g")))
        redo->setEnabled(!RedoList.empty());
}

// Undo and redo are the same replay with the two lists swapped: the first list gives the record,
// the second receives its counterpart. An empty source list ends the command before the document
// is marked as changed.
void frmMain::mnuEditUndo_Click()
{
    if (UndoList.empty())
        return;
    SetModified(true);
    // The value editor belongs to the row selected now, so it is closed before the replay moves
    // the selection to another key.
    HideInplaceEditor();
    // Showing the key refills the list and takes the commands of its state
    // (a key restored as pending deletion cannot be deleted).
    if (const pugi::xml_node key = m_KeyStates->ReplayUndoRecord(UndoList, RedoList))
        SelectKeyElement(key);
    // Runs last and also when the replay returned no key, since the lists may have changed either
    // way.
    UpdateUndoCommands();
}

void frmMain::mnuEditRedo_Click()
{
    if (RedoList.empty())
        return;
    SetModified(true);
    HideInplaceEditor();
    if (const pugi::xml_node key = m_KeyStates->ReplayUndoRecord(RedoList, UndoList))
        SelectKeyElement(key);
    UpdateUndoCommands();
}

// ---- Values ---------------------------------------------------------------------------------

void frmMain::ApplyNewValue(const QString& strValue, bool blnAutoSelNext, bool blnEditorText)
{
    // 1.
    if (ListView1->count() == 0) {
        platform::ui::beep();
        return;
    }
    // 2. and 3.
    HideInplaceEditor();
    // Row and key are held in local copies, so the steps below keep working on the same pair even
    // if the selection members change meanwhile.
    const Item row = mlvSelectedItem;
    if (!m_CurrentKey || !row || !row->isValid())
        return;
    const pugi::xml_node key = m_CurrentKey;
    // 4.
    PushUndoRecord(false);
    // 5. The host reads the value as stored; a path under the host folder
    // may take "%Commander_Path%".
    const QString typed = blnEditorText ? KeyStates::EditorValue(strValue) : strValue;
    // 6. and 7.
    m_KeyStates->SetValue(key, KeyStates::HostValueForm(typed));
    // The title replaces the name only when ShowKeyTitle is 1 and the title is not empty;
    // otherwise the name is shown.
    const QString title = m_Document->GetAttributeValue(key, QStringLiteral("title"));
    const QString name = ShowKeyTitle == 1 && !title.isEmpty() ? title : m_Document->GetAttributeValue(key, QStringLiteral("name"));
    // For a key Foo set to 1, aligned rows show "Foo" with "1" in column 1, while plain rows show
    // the single text "Foo=1".
    if (ValueAligned == 1) {
        row->setText(name);
        row->setSubItem(1, m_Document->GetAttributeValue(key, QStringLiteral("pvalue")));
    } else {
        row->setText(name + QLatin1Char('=') + typed);
    }
    // 8.
    ShowRowState(row, key);
    // 9.
    mnuEditDelete->setEnabled(true);
    // A key that was just given a value can be deleted or commented again, so this takes back the
    // disabling done by mnuEditDelete_Click and mnuEditComment_Click, in the menu and on the
    // toolbar alike.
    mnuEditComment->setEnabled(true);
    if (const platform::ui::Button remove = Toolbar1->button(QStringLiteral("c"))) {
        remove->setEnabled(true);
        EnableCommentEntry(remove, true);
    }
    SetModified(true);
    // 10. The next-key timer selects the following row.
    if (AutoSelectNextKey == 1 || blnAutoSelNext)
        Timer1->setEnabled(true);
    // 11.
    ListView1->setFocus();
}

void frmMain::mnuEditEditItem_Click()
{
    // Editing is offered only for keys of the two host files, compared without regard to case; for
    // a key of another file the command does nothing.
    if (!m_CurrentKey)
        return;
    const QString file = m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("file"));
    if (file.compare(QLatin1String("Wincmd.ini"), Qt::CaseInsensitive) == 0 ||
        file.compare(QLatin1String("Wcx_ftp.ini"), Qt::CaseInsensitive) == 0)
        ListView1_DblClick();
}

void frmMain::mnuEditSetValue1_Click()
{
    // The text is no editor line, so the last argument is false and the value is taken whole
    // instead of being cut at an "=".
    ApplyNewValue(QStringLiteral("1"), false, false);
}

void frmMain::mnuEditSetValue0_Click()
{
    ApplyNewValue(QStringLiteral("0"), false, false);
}

// ---- Delete and Comment -------------------------------------------------------------------

void frmMain::mnuEditDelete_Click()
{
    // 1. and 2.
    if (txtInplaceEdit->isVisible())
        return;
    if (ListView1->count() == 0) {
        platform::ui::beep();
        return;
    }
    // 3.
    const Item row = mlvSelectedItem;
    // The menu item's enabled state doubles as the mark that the key can be deleted. A repeated
    // call on a deleted key therefore changes nothing, though the step to the next row below still
    // happens.
    if (mnuEditDelete->isEnabled() && m_CurrentKey && row && row->isValid()) {
        const pugi::xml_node key = m_CurrentKey;
        PushUndoRecord(false);
        m_KeyStates->Delete(key);
        // Delete leaves the element in the document, which is why its name and default can still
        // be read here to redraw the row.
        const QString name = m_Document->GetAttributeValue(key, QStringLiteral("name"));
        const QString defaultValue = m_Document->GetAttributeValue(key, QStringLiteral("default"));
        if (ShowDefaultValue != 1)
            row->setText(name);
        else if (ValueAligned != 1)
            row->setText(name + QLatin1Char('=') + defaultValue);
        // For a key Foo with default 0: when defaults are shown, a plain row reads "Foo=0" and an
        // aligned row keeps its name and gets "0" in column 1. When they are not shown, the row
        // reads "Foo" and column 1 is emptied.
        if (ValueAligned == 1)
            row->setSubItem(1, ShowDefaultValue == 1 ? defaultValue : QString());
        ShowRowState(row, key);
        // Stays off for this key until ApplyNewValue gives it a value again or another selection
        // sets the commands anew.
        mnuEditDelete->setEnabled(false);
        if (const platform::ui::Button remove = Toolbar1->button(QStringLiteral("c")))
            remove->setEnabled(false);
        SetModified(true);
    }
    // 4.
    if (AutoSelectNextKey == 1)
        SelectNextRow(false);
}

void frmMain::mnuEditComment_Click()
{
    if (ListView1->count() == 0) {
        platform::ui::beep();
        return;
    }
    const Item row = mlvSelectedItem;
    // As with Delete, the enabled state guards against commenting the same key twice; it is
    // switched off below once the key is commented.
    if (mnuEditComment->isEnabled() && m_CurrentKey && row && row->isValid()) {
        m_KeyStates->Comment(m_CurrentKey);
        ShowRowState(row, m_CurrentKey);
        SetModified(true);
        mnuEditComment->setEnabled(false);
        EnableCommentEntry(Toolbar1->button(QStringLiteral("c")), false);
        PushUndoRecord(true);
    }
    // 3.
    if (AutoSelectNextKey == 1)
        SelectNextRow(false);
}

// ---- New Key and Rename ----------------------------------------------------------------------

void frmMain::mnuEditNewKey_Click()
{
    const platform::ui::Node node = TreeView1->selectedItem();
    if (!node || !node->key().startsWith(QLatin1Char('c')))
        return;
    // The tree node's key is also the ID of its category element, which is what links the tree to
    // the document.
    const pugi::xml_node category = m_Document->GetXmlNodeByID(node->key());
    const QString name = AskNewKeyName(this);
    if (name.isEmpty())
        return;
    NameCheck check = NameCheck::Nothing;
    const pugi::xml_node key = m_KeyStates->NewKey(category, name, &check);
    // Only a name already in use is reported to the user. Any other refusal leaves the key empty
    // and ends the command quietly at the next test.
    if (check == NameCheck::Taken) {
        platform::ui::msgBox(GetResourceString(225), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        return;
    }
    if (!key)
        return;
    // The row is added and selected first, because the edit command at the end works on the
    // current key and not on the local one.
    AddKeyRow(key);
    SelectKeyElement(key);
    SetModified(true);
    Delay(200);
    mnuEditEditItem_Click();
}

void frmMain::mnuEditRenameKey_Click()
{
    const platform::ui::Node node = TreeView1->selectedItem();
    if (!m_CurrentKey || !node || !node->key().startsWith(QLatin1Char('c')))
        return;
    // The element is held locally so that the rename applies to the key the dialog was opened for.
    const pugi::xml_node key = m_CurrentKey;
    const QString name = AskKeyRename(this, m_Document->GetAttributeValue(key, QStringLiteral("name")));
    if (name.isEmpty())
        return;
    const NameCheck check = m_KeyStates->Rename(key, name);
    if (check == NameCheck::Taken) {
        platform::ui::msgBox(GetResourceString(225), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        return;
    }
    // Whatever the engine did not accept leaves the row and the modified state untouched.
    if (check != NameCheck::Accepted)
        return;
    if (const Item row = mlvSelectedItem; row && row->isValid()) {
        // The name is read back from the element, so the row shows what was stored and not what
        // was typed.
        const QString newName = m_Document->GetAttributeValue(key, QStringLiteral("name"));
        if (ValueAligned == 1) {
            row->setText(newName);
        } else {
            QString value = m_Document->GetAttributeValue(key, QStringLiteral("pvalue"));
            // A missing pvalue comes back as a marker text, which must not appear in the list;
            // such a key Foo is shown as "Foo=".
            if (IsDataNotFound(value))
                value.clear();
            row->setText(newName + QLatin1Char('=') + value);
        }
        ShowRowState(row, key);
    }
    // Outside the row test, because the document has changed even when there is no valid row to
    // redraw.
    SetModified(true);
}

} // namespace tamrel
