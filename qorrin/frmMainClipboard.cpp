// Cut, Copy and Paste of command items through the system clipboard, as the
// button text the host's button bars exchange.
#include "qorrin/frmMain.h"

#include "common/globals.h"
#include "common/mLanguage.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "qorrin/mClipboard.h"
#include "qorrin/mItemIcons.h"

#include <QAction>

namespace qorrin {

using platform::ui::Node;

namespace {

bool IsCommand(const Node& node)
{
    // An empty Node, or one whose item is gone, gives false, so callers may pass the selection as
    // it is. The tag test ignores case.
    return node && node->isValid() && node->tag().toString().compare(QLatin1String("t2"), Qt::CaseInsensitive) == 0;
}

bool ClipboardHoldsButton()
{
    return SplitButtonText(platform::ui::clipboardText()).has_value();
}

void TellClipboardFailure()
{
    platform::ui::msgBox(GetResourceString(2151), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
}

} // namespace

void frmMain::mnuEdit_Click()
{
    // The menu can open before a document exists; an empty Node then stands for the selection and
    // leaves Cut and Copy disabled.
    const bool command = IsCommand(m_Document ? m_Document->mtvSelectedNode : Node());
    mnuEditCut->setEnabled(m_EditingEnabled && command);
    mnuEditCopy->setEnabled(m_EditingEnabled && command);
    mnuEditPaste->setEnabled(m_EditingEnabled && ClipboardHoldsButton());
}

void frmMain::CopyItemToClipboard()
{
    // An index above MenuItemsCount means that the selection has no record. The method then
    // returns without a message and leaves the clipboard as it was.
    const int index = SelectedItemIndex();
    if (index > m_Document->MenuItemsCount)
        return;
    const Node selected = m_Document->mtvSelectedNode;
    const QString text = ComposeButtonText(m_Document->MenuItems[index], Mode, m_Document->Caption(selected));
    platform::ui::clearClipboard();
    platform::ui::setClipboardText(text);
    // A clipboard that another program holds keeps its old text.
    if (platform::ui::clipboardText() != text)
        TellClipboardFailure();
}

void frmMain::mnuEditCopy_Click()
{
    // The keys reach this whatever the menu showed when it last opened.
    if (IsCommand(m_Document->mtvSelectedNode))
        CopyItemToClipboard();
}

void frmMain::mnuEditCut_Click()
{
    if (!IsCommand(m_Document->mtvSelectedNode))
        return;
    // The copy returns no result, so its success is tested below: the text is composed again from
    // the same record, Mode and caption and compared with the clipboard.
    CopyItemToClipboard();
    // An item that did not reach the clipboard is kept.
    const int index = SelectedItemIndex();
    const Node selected = m_Document->mtvSelectedNode;
    const QString text = index > m_Document->MenuItemsCount
                             ? QString()
                             : ComposeButtonText(m_Document->MenuItems[index], Mode, m_Document->Caption(selected));
    // A null text stands for a selection without a record. Leaving here also keeps the array
    // access below within MenuItemsCount.
    if (text.isNull() || platform::ui::clipboardText() != text)
        return;
    // The record and caption are taken before the deletion is triggered, while index and selected
    // still refer to the item. Generation ties the cut to this document's present state.
    m_CutItem = CutItem{text, m_Document->Generation, m_Document->MenuItems[index], m_Document->Caption(selected)};
    mnuEditDelete->trigger();
}

void frmMain::mnuEditPaste_Click()
{
    MenuDocument& doc = *m_Document;
    // 1.
    const std::optional<QStringList> lines = SplitButtonText(platform::ui::clipboardText());
    // The text is split before anything is added, so a clipboard without button text leaves the
    // tree untouched.
    if (!lines)
        return;
    // 2.
    if (!AddCommandItem(0))
        return;
    // AddCommandItem hands its new item over as the selection; the node and the record index are
    // both taken from there.
    const Node item = doc.mtvSelectedNode;
    const int index = SelectedItemIndex();
    if (!item || index > doc.MenuItemsCount) {
        TellClipboardFailure();
        return;
    }
    MenuItemRecord& record = doc.MenuItems[index];
    // A paste of what was cut is the item cut, moved: the entry it was read
    // as, with its values as they were. Once: a second paste is a copy.
    std::optional<CutItem> cut;
    // Both the generation and the exact text must match. If another text was copied after the cut,
    // the paste is an ordinary one built from the clipboard lines alone.
    if (m_CutItem && m_CutItem->Generation == doc.Generation && m_CutItem->Text == platform::ui::clipboardText())
        cut = std::move(m_CutItem);
    // Moving the value out leaves the optional engaged, so it needs the reset. A paste that did
    // not match drops the cut as well.
    m_CutItem.reset();
    // 3. and 4.
    ApplyButtonLines(record, *lines);
    // This has to follow ApplyButtonLines: the saved values overwrite what the clipboard lines put
    // into the same fields.
    if (cut) {
        const MenuItemRecord& was = cut->Record;
        record.ReadAs = was.ReadAs;
        record.SourceFile = was.SourceFile;
        record.Source = was.Source;
        record.Copy = was.Copy;
        record.Cmd = was.Cmd;
        record.Param = was.Param;
        record.Path = was.Path;
        record.ShortcutKey = was.ShortcutKey;
        record.Iconic = was.Iconic;
        record.Spelling = was.Spelling;
        // In the other modes Menu and Button stay as ApplyButtonLines left them.
        if (Mode == 3) {
            record.Menu = was.Menu;
            record.Button = was.Button;
        }
    }
    // 5.
    if (cut) {
        doc.SetCaption(item, MakeUniqueCommandName(cut->Caption, item->key(), doc.NamedItems(), Mode));
    } else if (Mode == 3) {
        // The name is put into extended form before the search for a unique one and again
        // afterwards, so the caption set is always a result of MakeExtendedCommandName.
        doc.SetCaption(item, MakeExtendedCommandName(
                                 MakeUniqueCommandName(MakeExtendedCommandName(record.Menu), QString(), doc.NamedItems(), Mode)));
    } else {
        doc.SetCaption(item, record.Menu);
    }
    // 6.
    const QString cmd = IsDataNotFound(record.Cmd) ? QString() : record.Cmd;
    const cCommandResolver& resolver = EditResolver();
    // The command decides the icon first: "cd c:\tools" is looked up as "c:\tools", its first
    // three characters dropped. Only a command with neither prefix falls back to the Button value
    // without its switches.
    if (cmd.startsWith(QLatin1String("cm_"), Qt::CaseInsensitive))
        resolver.SetItemIconFromCommand(item, cmd, ItemIcons);
    else if (cmd.startsWith(QLatin1String("cd "), Qt::CaseInsensitive))
        resolver.SetItemIconFromCommand(item, cmd.mid(3), ItemIcons);
    else
        resolver.SetItemIconFromCommand(item, GetCommandBeforeSwitches(IsDataNotFound(record.Button) ? QString() : record.Button),
                                        ItemIcons);
    // 7.
    ClickNode(item);
}

} // namespace qorrin
