// Cut, Copy and Paste of single buttons in the host's one-button clipboard
// text, so that buttons travel between the host's bars and Velmot's.
#include "velmot/frmMain.h"

#include "common/ProgramServices.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

#include <QMenu>
#include <QRegularExpression>

namespace velmot {

using platform::ui::Button;
using platform::ui::ButtonStyle;
using platform::ui::Node;

namespace {
const QString kMarker = QStringLiteral("TOTALCMD#BAR#DATA");

void ReportClipboardFailure()
{
    platform::ui::msgBox(GetResourceString(2151), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1,
                         Title());
}

// The lines of a clipboard text. Text copied on this system often ends its
// lines with LF alone, so CR LF, CR and LF all end a line; a final line end
// starts no further line.
QStringList ClipboardLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool IsButtonText(const QStringList& lines)
{
    return !lines.isEmpty() && lines.first().compare(kMarker, Qt::CaseInsensitive) == 0;
}

QString Stored(const QString& value)
{
    return IsDataNotFound(value) ? QString() : value;
}
} // namespace

bool frmMain::CopyButtonToClipboard()
{
    if (mlngSelectedIndex < 0 || mlngSelectedIndex > Bars.LastItemIndex) {
        ReportClipboardFailure();
        return false;
    }
    const ButtonItem& r = Bars.ItemTable[size_t(mlngSelectedIndex)];
    mstrCutText.clear();
    Bars.DropHeld();
    const QString crlf = QStringLiteral("\r\n");
    QString text = kMarker + crlf;
    for (const QString* value : {&r.Cmd, &r.Param, &r.Button, &r.Menu, &r.Path, &r.Iconic})
        text += Stored(*value) + crlf;
    text += QStringLiteral("-1") + crlf;
    platform::ui::clearClipboard();
    platform::ui::setClipboardText(text);
    // The copy counts only when the text is on the clipboard.
    if (platform::ui::clipboardText() != text) {
        ReportClipboardFailure();
        return false;
    }
    return true;
}

void frmMain::mnuEditCopy_Click()
{
    (void)CopyButtonToClipboard(); // a failure was shown
}

void frmMain::mnuEditCut_Click()
{
    // A copy that failed keeps the item: it would be lost otherwise.
    if (!CopyButtonToClipboard())
        return;
    mstrCutText = platform::ui::clipboardText();
    Bars.HoldCut(mtvSelectedNode);
    DeleteSelectedItem();
}

void frmMain::mnuEdit_Click()
{
    mnuEditPaste->setEnabled(false);
    mnuEditPaste->setEnabled(IsButtonText(ClipboardLines(platform::ui::clipboardText())));
}

void frmMain::mnuEditPaste_Click()
{
    const QStringList lines = ClipboardLines(platform::ui::clipboardText());
    if (!IsButtonText(lines))
        return;
    const int before = Bars.LastItemIndex;
    AddNewButton(mblnPasteBefore ? AddPosition::Before : AddPosition::After);
    if (Bars.LastItemIndex == before || !mtvSelectedNode || !mtvSelectedNode->isValid()) {
        ReportClipboardFailure();
        return;
    }
    const Node item = mtvSelectedNode;
    // The paste of a cut is the button cut, wherever it goes: its fields as
    // they were (an absent key stays absent) and its sub-bar as the user
    // left it.
    const bool cut = !mstrCutText.isNull() && platform::ui::clipboardText() == mstrCutText;
    mstrCutText.clear();
    if (cut && Bars.PasteHeld(item)) {
        // A separator keeps its picture; a button's is looked up as on a read.
        const QString tag = item->tag().toString();
        if (tag == TagButton || tag == TagSubBar)
            (void)Icons->SetItemImage(item, Bars.Record(item)->ButtonExpanded, Bars.Record(item)->CmdExpanded);
        FinishPaste(item);
        return;
    }
    Bars.DropHeld();
    ButtonItem& r = Bars.ItemTable[size_t(Bars.LastItemIndex)];
    const auto line = [&lines](int n) { return n < lines.size() ? std::optional<QString>(lines[n]) : std::nullopt; };
    if (const auto v = line(1)) {
        r.Cmd = *v;
        r.CmdExpanded = ExpandItemPath(*v);
    }
    if (const auto v = line(2))
        r.Param = *v;
    if (const auto v = line(3)) {
        r.Button = *v;
        r.ButtonExpanded = ExpandItemPath(*v);
    }
    if (const auto v = line(4))
        r.Menu = *v;
    if (const auto v = line(5))
        r.Path = *v;
    if (const auto v = line(6))
        r.Iconic = *v;
    if (IsDataNotFound(r.Menu) || r.Menu.isEmpty())
        r.Menu = GetFileNameFromPath(Stored(r.Cmd));

    item->setText(ShortCaption(r.Menu));
    (void)Icons->SetItemImage(item, r.ButtonExpanded, r.CmdExpanded); // a missing picture keeps "i8"
    FinishPaste(item);
}

void frmMain::FinishPaste(const Node& item)
{
    SyncPreviewImage(item);
    TreeView1_NodeClick(item);

    // A bar file pasted into the main bar is read under the item, unless it
    // is the main bar or loaded already: then the button only links it. A
    // cut sub-bar came back with its items.
    const QString file = Bars.Record(item)->CmdExpanded;
    if (item->tag().toString() != TagSubBar) {
        if (item->parent() != mtvRootNode || !IsBarFile(file))
            return;
        if (Bars.IsMainBar(file) || Bars.FindBarNode(file))
            return;
        Bars.ReadButtonBar(file, item);
        item->setTag(TagSubBar);
    }
    if (const Button old = tlbPreview->button(item->key())) {
        const int at = old->index();
        const platform::ui::ImageRef image = old->image();
        tlbPreview->remove(old);
        if (const Button menu = tlbPreview->add(at, item->key(), QString(), ButtonStyle::DropDown, image)) {
            const Node bar = Bars.FindBarNode(file);
            menu->addMenuEntry({bar ? bar->key() : item->key(), GetResourceString(2008), file, true, true});
        }
        UpdatePreviewBarWidth();
    }
    UpdateBarListButton();
}

} // namespace velmot
