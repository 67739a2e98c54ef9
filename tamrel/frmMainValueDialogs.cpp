// The value dialogs of the main window: the dialog kind of the selected key,
// Browse Value with its dialog choice, and the value each dialog produces.
#include "tamrel/frmMain.h"

#include "common/cCommonDialog.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mStoredPaths.h"
#include "common/NumberText.h"
#include "platform/ui/controls.h"
#include "platform/ui/listview.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "qorrin/shared/BrowseForFolder.h"
#include "tamrel/frmBitsSum.h"
#include "tamrel/frmChooseIcon.h"
#include "tamrel/mProgramSettings.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <cmath>

namespace tamrel {

using platform::ui::Item;

namespace {

// Used for dialog kinds and key names, where letter case makes no difference.
bool Same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

// Carries the path both ways: BrowseIconLibraryValue puts the starting path here before the
// frmChooseIcon dialog runs and takes the result from here afterwards. Empty afterwards means
// nothing was accepted.
QString IconLibraryFile;

// The six menu items carry the indexes 1 to 6, the same numbers ShowValueDialog switches on. Item
// 3, for instance, has the text of resource 545 and leads to the colour dialog.
void frmMain::BuildValueDialogCommands()
{
    mnuChooseDialog = new QMenu(this);
    mnuChooseDialog->setObjectName(QStringLiteral("mnuChooseDialog"));
    for (int i = 1; i <= 6; ++i) {
        QAction* item = mnuChooseDialog->addAction(GetResourceString(542 + i));
        item->setObjectName(QStringLiteral("mnuChooseDialogItem"));
        // mnuEditBrowseValue_Click reads this property back to learn which dialog was picked.
        item->setProperty("index", i);
        platform::ui::setTag(item, 542 + i);
    }
    connect(mnuEditBrowseValue, &QAction::triggered, this, [this] { mnuEditBrowseValue_Click(); });
    // The ">>" button and a click on the colour sample trigger this command (frmMainKeys.cpp).
}

// The kind is the position of the key's "dialog" attribute in DialogKinds, or 0 when no key is
// current or nothing matches. Calling it also enables or disables the menu command and the browse
// button, so it serves to refresh them after a change of key.
int frmMain::GetValueDialogKind()
{
    int kind = 0;
    if (m_CurrentKey) {
        const QString dialog = m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("dialog"));
        // Entry 0 is skipped because 0 is the result for "no dialog". The loop runs to the end, so
        // with duplicate entries the last one would win.
        for (int k = 1; k < DialogKinds.size(); ++k)
            if (Same(DialogKinds.at(k), dialog))
                kind = k;
    }
    mnuEditBrowseValue->setEnabled(kind != 0);
    cmdBrowse->setEnabled(mnuEditBrowseValue->isEnabled());
    return kind;
}

void frmMain::mnuEditBrowseValue_Click()
{
    // With no rows there is no key to edit, so the command only beeps.
    if (ListView1->count() == 0) {
        platform::ui::beep();
        return;
    }
    const int kind = GetValueDialogKind();
    // Kind 7 names no dialog of its own: the user picks one of the six from a menu. Closing the
    // menu without a choice opens nothing.
    if (kind == 7) {
        if (QAction* chosen = platform::ui::popupMenu(mnuChooseDialog))
            mnuChooseDialogItem_Click(chosen->property("index").toInt());
        return;
    }
    ShowValueDialog(kind);
}

void frmMain::mnuChooseDialogItem_Click(int Index)
{
    ShowValueDialog(Index);
}

// An empty value and an absent key both fall back to the definition's default, so a dialog has
// something to start from.
QString frmMain::GetKeyValueOrDefault(const pugi::xml_node& key) const
{
    const QString value = m_Document->GetAttributeValue(key, QStringLiteral("pvalue"));
    if (value.isEmpty() || IsDataNotFound(value))
        return m_Document->GetAttributeValue(key, QStringLiteral("default"));
    return value;
}

// Same fallback as GetKeyValueOrDefault, but on expanded paths. With blnFolderOnly the file name
// is cut off, which suits a dialog that needs a starting folder.
QString frmMain::GetKeyPathValue(bool blnFolderOnly) const
{
    QString path = ExpandPath(m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("pvalue")));
    // The test comes after the expansion, so it also catches a value that expands to nothing.
    if (IsDataNotFound(path) || path.isEmpty())
        path = ExpandPath(m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("default")));
    return blnFolderOnly ? GetFolderFromPath(path) : path;
}

void frmMain::ShowValueDialog(int lngKind)
{
    // Reset first, so that a missing key or an unknown kind reports "not accepted" instead of the
    // outcome of an earlier dialog.
    ValueDialogAccepted = false;
    if (!m_CurrentKey)
        return;
    cCommonDialog& dialog = ProgramCommonDialog();
    switch (lngKind) {
    case 1:
        dialog.ShowOpenDialog(this, GetKeyPathValue(true), QString(), 0, QString(), true);
        ValueDialogAccepted = dialog.Success;
        if (dialog.Success)
            ApplyNewValue(dialog.FileName, false, false);
        break;
    case 2:
        BrowseFolderValue();
        break;
    case 3: {
        // The starting colour is taken from the sample on the window, not read from the key.
        const qint32 start = platform::ui::colorToValue(picColorSample->palette().color(QPalette::Window));
        dialog.ShowColorDialog(this, start, QString());
        ValueDialogAccepted = dialog.Success;
        // dialog.Color is text. Its number is widened to 64 bits before the mask, so a negative
        // one loses its top bits cleanly: -2147483633 (0x8000000F) becomes 15. Text without a
        // number becomes 0.
        if (dialog.Success) {
            // Bit 31 marks system colours; a chosen colour is plain RGB.
            const qint64 colour = qint64(LeadingNumber(dialog.Color).value_or(0)) & 0x7FFFFFFF;
            ApplyNewValue(QString::number(colour), false, false);
            QPalette palette = picColorSample->palette();
            palette.setColor(QPalette::Window, platform::ui::colorFromValue(colour));
            // A plain child widget does not paint its own palette background in Qt unless this is
            // on, and the new colour would not show.
            picColorSample->setAutoFillBackground(true);
            picColorSample->setPalette(palette);
        }
        break;
    }
    case 4:
        BrowseFontValue();
        break;
    case 5: {
        const QString value = GetKeyValueOrDefault(m_CurrentKey);
        // The id is used to fetch the description that CheckBits gets. Without a valid selected
        // row the key's own pid stands in.
        const QString id = mlvSelectedItem && mlvSelectedItem->isValid() ? mlvSelectedItem->key()
                                                                          : m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("pid"));
        // The dialog hands its value back through the callback. Capturing this is sound because
        // the dialog is modal and deleted a few lines below, before the method ends.
        auto* bits = new frmBitsSum([this](const QString& strValue) { ApplyNewValue(strValue, false, false); }, this);
        bits->CheckBits(value, m_Document->GetDescription(id));
        ValueDialogAccepted = platform::ui::showModal(bits) == QDialog::Accepted;
        delete bits;
        break;
    }
    case 6:
        BrowseIconLibraryValue();
        break;
    default:
        break;
    }
}

void frmMain::BrowseFolderValue()
{
    const QString start = GetKeyPathValue(false);
    const QString folder = qorrin::ShowBrowseForFolder(start, this, start);
    // An empty result means no folder was chosen; the key then keeps its value.
    ValueDialogAccepted = !folder.isEmpty();
    if (!folder.isEmpty())
        ApplyNewValue(folder, false, false);
}

void frmMain::BrowseIconLibraryValue()
{
    QString path = ExpandPath(m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("pvalue")));
    // Unlike in GetKeyPathValue, only the not-found marker brings in the default here. If the path
    // is still empty or marked after that, the dialog starts at C:\.
    if (IsDataNotFound(path))
        path = ExpandPath(m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("default")));
    if (IsDataNotFound(path) || path.isEmpty())
        path = QStringLiteral("C:\\");
    IconLibraryFile = path;
    {
        // The dialog's return code is not used. What counts is the content of IconLibraryFile once
        // the dialog is gone.
        frmChooseIcon preview(this);
        platform::ui::showModal(&preview);
    }
    ValueDialogAccepted = !IconLibraryFile.isEmpty();
    if (!IconLibraryFile.isEmpty())
        ApplyNewValue(IconLibraryFile, false, false);
}

// A key whose name does not start with FontName takes just the font's name. Otherwise the keys
// next to it are edited as a group: FontName2 followed by FontSize2, FontWeight2 and FontCharset2
// are read into one font dialog and written back together.
void frmMain::BrowseFontValue()
{
    cCommonDialog& dialog = ProgramCommonDialog();
    const pugi::xml_node head = m_CurrentKey;
    const QString name = m_Document->GetAttributeValue(head, QStringLiteral("name"));
    // 1.
    if (!name.startsWith(QLatin1String("FontName"), Qt::CaseInsensitive)) {
        // 2.
        dialog.ShowFontDialog(this);
        ValueDialogAccepted = dialog.Success;
        if (dialog.Success)
            ApplyNewValue(dialog.FontName, false, false);
        return;
    }
    // "FontName" has 8 characters, so FontName2 leaves the suffix "2" and plain FontName leaves an
    // empty one. Members must carry the same suffix.
    const QString suffix = name.mid(8);
    // 3. The group: the key and its next siblings while they are members, at most five.
    std::vector<std::pair<pugi::xml_node, int>> members;
    const QString parts[] = {QStringLiteral("FontName"), QStringLiteral("FontSize"), QStringLiteral("FontWeight"),
                             QStringLiteral("FontCharset")};
    // Steps over comments and text between elements, and returns a null node after the last
    // sibling, which ends the loop below.
    auto nextElement = [](pugi::xml_node node) {
        do
            node = node.next_sibling();
        while (node && node.type() != pugi::node_element);
        return node;
    };
    pugi::xml_node element = head;
    for (int visited = 0; element && visited < 5; ++visited, element = nextElement(element)) {
        const QString member = m_Document->GetAttributeValue(element, QStringLiteral("name"));
        int part = -1;
        for (int i = 0; i < 4; ++i)
            if (Same(member, parts[i] + suffix))
                part = i;
        // The first sibling that is not a member ends the group, even if a matching key comes
        // later.
        if (part < 0)
            break;
        members.emplace_back(element, part);
        const QString value = GetKeyValueOrDefault(element);
        switch (part) {
        case 0: dialog.FontName = value; break;
        case 1: dialog.FontSize = WholeNumber(value).value_or(0); break;
        // Only a weight of 400 opens as regular; any other, or one that can't be read, opens as
        // bold. Writing back knows just 700 and 400, so a stored 600 becomes 700 if bold is still
        // set when the dialog is accepted.
        case 2: dialog.FontStyle = LeadingNumber(value).value_or(0) == 400 ? 0 : 1; break;
        default: dialog.FontScript = WholeNumber(value).value_or(0); break;
        }
    }
    // 4.
    dialog.ShowFontDialog(this);
    ValueDialogAccepted = dialog.Success;
    // Nothing has been written up to this point, so a cancelled dialog leaves all members as they
    // were.
    if (!dialog.Success)
        return;
    // 5. Each member by its own row; a member without a row (hidden by the
    // filter or the view) takes the same steps on its own element.
    for (const auto& [member, part] : members) {
        QString value;
        switch (part) {
        case 0: value = dialog.FontName; break;
        case 1: value = QString::number(dialog.FontSize); break;
        case 2: value = (dialog.FontStyle & 1) ? QStringLiteral("700") : QStringLiteral("400"); break;
        default: value = QString::number(dialog.FontScript); break;
        }
        // The pid is also the key of the member's list row, if it has one.
        const QString id = m_Document->GetAttributeValue(member, QStringLiteral("pid"));
        if (const Item row = ListView1->item(id)) {
            // ApplyNewValue is given no key, so the member's row has to be selected first. The
            // comparison holds the value back if the selection did not make this member the
            // current key.
            SelectListItem(row);
            if (m_CurrentKey == member)
                ApplyNewValue(value, false, false);
        } else {
            // The undo record is pushed while the member still holds its old value. After SetValue
            // it would be too late to record it.
            m_KeyStates->PushUndoRecord(UndoList, RedoList, member, false);
            m_KeyStates->SetValue(member, KeyStates::HostValueForm(value));
            UpdateUndoCommands();
            SetModified(true);
        }
    }
    // 6.
    if (const Item row = ListView1->selectedItem())
        SelectListItem(row);
}

} // namespace tamrel
