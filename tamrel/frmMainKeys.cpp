// What the key list does with its rows (opening, keys, mouse, sorting), the
// searches of the find window, the go-to-key operation, the View commands
// that are not plain toggles, and the handlers of the toolbar, status bar,
// timers, tree, description box and value editor.
#include "tamrel/frmMain.h"

#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/cRecentFiles.h"
#include "common/frmSearchFor.h"
#include "common/globals.h"
#include "common/mHostRestart.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mShortCaption.h"
#include "common/NumberText.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "platform/ui/typing.h"
#include "tamrel/ctlIcons.h"
#include "tamrel/frmOrganizeFavorites.h"
#include "tamrel/mProgramSettings.h"

#include <QAction>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextCursor>

#include <cmath>
#include <cstring>

namespace tamrel {

namespace {

using platform::ui::Item;
using platform::ui::Node;
namespace keys = platform::ui::keys;

// Rows are told apart by the first letter of their key: "b" and "c" open a tree node and "d" is a
// key. The up row needs a key outside these.
const QString kUpRowKey = QStringLiteral("g");
constexpr int kKeyBackspace = 8;
constexpr int kKeyDelete = 46;
// Bits of the shift argument, combined by adding: Ctrl with Alt is 6.
constexpr int kShift = 1, kCtrl = 2, kAlt = 4;

bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The platform's value stands in until the global one is set; callers divide by the result, so
// zero must not get through.
int OnePixelY()
{
    return TwipsPerPixelY > 0 ? TwipsPerPixelY : platform::ui::twipsPerPixelY();
}

// The text a search looks in: whole words only pads it with two blanks on
// each side; a line break counts as two blanks either way, so positions in
// it are positions in the text.
QString SearchedText(QString text, bool wholeWord)
{
    // Two characters are replaced by two, which keeps every later position unchanged.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("  "));
    return wholeWord ? QStringLiteral("  ") + text + QStringLiteral("  ") : text;
}

// The blanks around the wanted text make it a whole word: " cat " is found in "  cat  " but not in
// "  cats  ". Punctuation is no blank, so "cat," does not match either.
QString SearchedFor(const QString& text, bool wholeWord)
{
    return wholeWord ? QLatin1Char(' ') + text + QLatin1Char(' ') : text;
}

// A description element's text as the search and the box see it: each line
// end (and the data file's "\n") as CR LF.
QString DescriptionText(const pugi::xml_node& description)
{
    // The order of the replacements matters. Line ends are first brought down to a single LF and
    // then widened; widening a CR LF directly would give CR CR LF.
    QString text = QString::fromUtf8(description.child_value());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // This is the written form, a backslash followed by the letter n in either case, and not a
    // line end character.
    text.replace(QStringLiteral("\\n"), QStringLiteral("\n"), Qt::CaseInsensitive);
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return text;
}

} // namespace

// ---- Controls and menus of this part ------------------------------------------------------

void frmMain::BuildKeyControls()
{
    File1->setPattern(QStringLiteral("*.vorq;*.xml"));
    ListView1->setLabelEdit(platform::ui::ItemView::Manual);
    ilsColumnHeader = new platform::ui::ImageList(this, 16);
    // ApplyColumnSort picks these images by position, 1 for up and 2 for down, so they must be
    // added in this order.
    ilsColumnHeader->add(QStringLiteral("up"), style()->standardIcon(QStyle::SP_ArrowUp));
    ilsColumnHeader->add(QStringLiteral("down"), style()->standardIcon(QStyle::SP_ArrowDown));
    ListView1->setColumnHeaderIcons(ilsColumnHeader);
    // Key presses in the editor reach txtInplaceEdit_KeyDown and txtInplaceEdit_KeyPress through
    // FilterKeyEvent.
    txtInplaceEdit->installEventFilter(this);
    // A command chosen while a value is typed (Value = 0, Save) takes the
    // typed value first, as Enter does, and then acts.
    platform::ui::whenTypingEnds(txtInplaceEdit, [this] { ApplyNewValue(txtInplaceEdit->text(), false); });
    // The sample has no click connection here; FilterKeyEvent turns a released left button into
    // picColorSample_Click.
    picColorSample->installEventFilter(this);

    connect(ListView1, &platform::ui::ListView::columnClick, this, &frmMain::ListView1_ColumnClick);
    connect(ListView1, &platform::ui::ListView::mouseDown, this, &frmMain::ListView1_MouseDown);
    connect(ListView1, &platform::ui::ListView::mouseUp, this, &frmMain::ListView1_MouseUp);
    connect(ListView1, &platform::ui::ListView::oleDragOver, this, &frmMain::ListView1_OLEDragOver);
    connect(TreeView1, &platform::ui::TreeView::beforeLabelEdit, this, &frmMain::TreeView1_BeforeLabelEdit);
    connect(TreeView1, &platform::ui::TreeView::afterLabelEdit, this, &frmMain::TreeView1_AfterLabelEdit);
    connect(TreeView1, &platform::ui::TreeView::mouseUp, this, &frmMain::TreeView1_MouseUp);
    connect(Toolbar1, &platform::ui::Toolbar::buttonDropDown, this, &frmMain::Toolbar1_ButtonDropDown);
    connect(Toolbar1, &platform::ui::Toolbar::buttonMenuClick, this, &frmMain::Toolbar1_ButtonMenuClick);
    connect(StatusBar1, &platform::ui::StatusBar::panelClick, this, &frmMain::StatusBar1_PanelClick);
    connect(StatusBar1, &platform::ui::StatusBar::panelDblClick, this, &frmMain::StatusBar1_PanelDblClick);
    connect(File1, &platform::ui::FileListBox::click, this, &frmMain::File1_Click);
    connect(File1, &platform::ui::FileListBox::lostFocus, this, &frmMain::File1_LostFocus);
    connect(Timer1, &platform::ui::Timer::timer, this, &frmMain::Timer1_Timer);
    connect(Timer2, &platform::ui::Timer::timer, this, &frmMain::Timer2_Timer);
    connect(tmrFavoriteLoadDelay, &platform::ui::Timer::timer, this, &frmMain::tmrFavoriteLoadDelay_Timer);
    connect(txtDescriptionBox, &QPlainTextEdit::textChanged, this, &frmMain::txtDescriptionBox_Change);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmMain::cmdBrowse_Click);
}

void frmMain::BuildKeyMenus()
{
    using platform::ui::addMenuItem;
    addMenuItem(mnuEdit, QStringLiteral("mnuEditSep2"), QStringLiteral("-"));
    mnuEditDataFile = platform::ui::addSubmenu(mnuEdit, QStringLiteral("mnuEditDataFile"), QStringLiteral("560"));
    mnuEditDataFileAddKey = addMenuItem(mnuEditDataFile, QStringLiteral("mnuEditDataFileAddKey"), QStringLiteral("561"),
                                        QKeySequence(QStringLiteral("Shift+F4")));
    mnuEditDataFileModifyKey = addMenuItem(mnuEditDataFile, QStringLiteral("mnuEditDataFileModifyKey"), QStringLiteral("562"),
                                           QKeySequence(QStringLiteral("Ctrl+Shift+F4")));
    mnuEditDataFileDeleteKey = addMenuItem(mnuEditDataFile, QStringLiteral("mnuEditDataFileDeleteKey"), QStringLiteral("563"));

    mnuFavorites = platform::ui::addMenu(menuBar(), QStringLiteral("mnuFavorites"), QStringLiteral("200"));
    // addMenu has put the menu at the end of the bar. Inserting it again moves it to the left of
    // Help.
    menuBar()->insertMenu(mnuHelp->menuAction(), mnuFavorites);
    // The array starts with item 0, the add command. mnuFavoritesItemList_Click goes by index, so
    // the order in which items are loaded is fixed.
    mnuFavoritesItemList = new platform::ui::MenuArray(mnuFavorites, QStringLiteral("mnuFavoritesItemList"), QStringLiteral("201"), this);
    mnuFavoritesItemList->item(0)->setShortcut(QKeySequence(QStringLiteral("Ctrl+T")));
    if (QAction* organise = mnuFavoritesItemList->load(1)) {
        organise->setText(QStringLiteral("202"));
        organise->setShortcut(QKeySequence(QStringLiteral("Ctrl+M")));
    }

    addMenuItem(mnuTree, QStringLiteral("mnuTreeSep1"), QStringLiteral("-"));
    mnuTreeRename = addMenuItem(mnuTree, QStringLiteral("mnuTreeRename"), QStringLiteral("221"));

    mnuViewAllKeys->setShortcut(QKeySequence(Qt::Key_F5));
    mnuViewActiveKeys->setShortcut(QKeySequence(Qt::Key_F6));
    mnuViewInactiveKeys->setShortcut(QKeySequence(Qt::Key_F7));
    mnuViewAdvancedKeys->setShortcut(QKeySequence(Qt::Key_F8));

    connect(mnuSearchFind, &QAction::triggered, this, &frmMain::mnuSearchFind_Click);
    connect(mnuSearchFindNext, &QAction::triggered, this, &frmMain::mnuSearchFindNext_Click);
    connect(mnuViewOptions, &QAction::triggered, this, &frmMain::mnuViewOptions_Click);
    connect(mnuTreeRename, &QAction::triggered, this, &frmMain::mnuTreeRename_Click);
    // Their commands come with the data file's key definitions and the favourites.
    for (QAction* item : {mnuEditDataFileAddKey, mnuEditDataFileModifyKey, mnuEditDataFileDeleteKey,
                          mnuFavoritesItemList->item(0)})
        item->setEnabled(false);
    mnuEditDataFile->setEnabled(false);
}

// An empty function is allowed: it disables the Options command and the toolbar button "m"
// together, and mnuViewOptions_Click then does nothing.
void frmMain::SetOptionsDialog(std::function<void()> show)
{
    ShowOptionsDialog = std::move(show);
    mnuViewOptions->setEnabled(bool(ShowOptionsDialog));
    if (const platform::ui::Button options = Toolbar1->button(QStringLiteral("m")))
        options->setEnabled(mnuViewOptions->isEnabled());
}

// ---- Opening a row ------------------------------------------------------------------------

void frmMain::ListView1_DblClick()
{
    // 1.
    if (ListView1->count() == 0) {
        platform::ui::beep();
        return;
    }
    const Item row = mlvSelectedItem;
    if (!row || !row->isValid())
        return;
    // Kept as a copy, because selecting a tree node refills the list and the row may be gone by
    // then.
    const QString key = row->key();
    // 2.
    if (key.startsWith(QLatin1Char('b')) || key.startsWith(QLatin1Char('c'))) {
        // The step is noted before the tree selection moves; each opened category adds "\" and its
        // key to the path.
        m_KeyListPath += QLatin1Char('\\') + key;
        SelectTreeNode(TreeView1->node(key));
        return;
    }
    // 3.
    if (key == kUpRowKey) {
        // The up row leads to the parent node. At a node without a parent nothing happens.
        const Node selected = TreeView1->selectedItem();
        if (selected && selected->parent())
            SelectTreeNode(selected->parent());
        return;
    }
    // 4.
    OpenKeyRow();
}

// Opens a key in one of two ways: the value dialog, if it is set to show by itself and the key has
// one, or else the in-place editor with the text "name=value".
void frmMain::OpenKeyRow()
{
    if (!m_CurrentKey)
        return;
    if (AutoShowBrowseValueDialog == 1 && mnuEditBrowseValue->isEnabled()) {
        mnuEditBrowseValue->trigger();
        return;
    }
    // Started before it is known whether the editor will open. That does no harm, since the first
    // tick turns the timer off when no editor is visible.
    Timer2->setEnabled(true);
    // Scrolls first, because the editor is laid over the row and Timer2_Timer closes it as soon as
    // the row is elsewhere.
    mlvSelectedItem->ensureVisible();
    QString value = m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("pvalue"));
    // A key absent from the host file offers its default value for editing.
    if (IsDataNotFound(value))
        value = m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("default"));
    const QString text = m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("name")) + QLatin1Char('=') + value;
    // The editor would cut a longer value, and Enter store the cut one.
    if (TooLongToEditInPlace(value, QString(), EditedText::Value) || text.size() > LongestEditedCaption)
        return;
    txtInplaceEdit->setText(text);
    const int equals = int(text.indexOf(QLatin1Char('=')));
    // Selects the value alone, so typing replaces it and leaves the name. In "Width=80" the "=" is
    // at 5, so the selection starts at 6 and is 8 - 5 - 1 = 2 long.
    txtInplaceEdit->setSelection(equals + 1, int(text.size()) - equals - 1);
    ShowInplaceEditor();
}

// Rows count from 1, so a row whose index equals the count is the last one and the selection stays
// there. Timer1_Timer relies on this to end its chain.
void frmMain::SelectNextRow(bool blnOpenEditor)
{
    // 1.
    if (!mlvSelectedItem || !mlvSelectedItem->isValid() || mlvSelectedItem->index() >= ListView1->count())
        return;
    // 2.
    const Item next = ListView1->item(mlvSelectedItem->index() + 1);
    // The row has to be selected before ListView1_DblClick, which acts on the selected row and
    // takes no argument.
    SelectListItem(next);
    // 3.
    if (blnOpenEditor)
        ListView1_DblClick();
    else
        next->ensureVisible();
}

// ---- Keys and mouse in the list -----------------------------------------------------------

void frmMain::ListView1_KeyDown(int& keyCode, int shift)
{
    // Other bits are dropped, so the comparisons below mean exactly these modifiers and no more.
    const int modifiers = shift & (kShift | kCtrl | kAlt);
    switch (keyCode) {
    // Delete alone, with Shift and with Alt are three commands; any other combination does
    // nothing. The last one goes through its action, which ignores a trigger while disabled.
    case kKeyDelete:
        // The commands themselves skip a disabled Delete or Comment and
        // still move on to the next key when asked.
        if (modifiers == 0)
            mnuEditDelete_Click();
        else if (modifiers == kShift)
            mnuEditComment_Click();
        else if (modifiers == kAlt)
            mnuEditDataFileDeleteKey->trigger();
        break;
    case keys::kKeyApps:
        platform::ui::popupMenu(mnuEdit);
        break;
    case keys::kKeyReturn:
        ListView1_DblClick();
        break;
    case kKeyBackspace:
        GoBackInKeyList();
        break;
    // Without Ctrl these keys end here and are not passed on to HandleCommonKeys.
    case keys::kKeyC:
    case keys::kKeyInsert:
        if (modifiers == kCtrl)
            emit CopyScriptReferenceRequested(mlvSelectedItem && mlvSelectedItem->isValid() ? mlvSelectedItem->key() : QString(),
                                              QString());
        else if (modifiers == (kCtrl | kShift))
            emit CopyScriptLinesRequested(true);
        else if (modifiers == (kCtrl | kAlt))
            emit CopyScriptLinesRequested(false);
        break;
    default:
        HandleCommonKeys(keyCode);
    }
}

// Copying a tree node differs by prefix: Ctrl gives the plain reference, Ctrl+Shift puts "Import "
// before it and Ctrl+Alt "Delete ". With no node selected the id sent is empty.
void frmMain::TreeView1_KeyDown(int& keyCode, int shift)
{
    const int modifiers = shift & (kShift | kCtrl | kAlt);
    if (keyCode == keys::kKeyC || keyCode == keys::kKeyInsert) {
        const Node node = TreeView1->selectedItem();
        const QString id = node ? node->key() : QString();
        if (modifiers == kCtrl)
            emit CopyScriptReferenceRequested(id, QString());
        else if (modifiers == (kCtrl | kShift))
            emit CopyScriptReferenceRequested(id, QStringLiteral("Import "));
        else if (modifiers == (kCtrl | kAlt))
            emit CopyScriptReferenceRequested(id, QStringLiteral("Delete "));
        return;
    }
    if (keyCode == keys::kKeyApps) {
        platform::ui::popupMenu(mnuTree);
        return;
    }
    HandleCommonKeys(keyCode);
}

void frmMain::ListView1_MouseDown(int button, int shift, double x, double y)
{
    Q_UNUSED(button);
    Q_UNUSED(shift);
    Q_UNUSED(x);
    Q_UNUSED(y);
    HideInplaceEditor();
    // Tells ListView1_OLEDragOver that a drag began in this list; ListView1_MouseUp takes it back.
    m_MouseDown = true;
    // A key row may be dragged out only while the favourites window shows.
    const bool dragKey = mlvSelectedItem && mlvSelectedItem->isValid() && mlvSelectedItem->key().startsWith(QLatin1Char('d')) &&
                         FavoritesOrganizeVisible == 1;
    // Decided anew at each press, since the selected row or the state of the favourites window may
    // have changed since the last one.
    ListView1->setOleDragEnabled(dragKey);
    ListView1->setOleDropEnabled(dragKey);
}

void frmMain::ListView1_MouseUp(int button, int shift, double x, double y)
{
    Q_UNUSED(shift);
    Q_UNUSED(x);
    Q_UNUSED(y);
    if (button == 2)
        platform::ui::popupMenu(mnuEdit);
    m_MouseDown = false;
}

// An effect of 0 refuses the drop. A drag that began in this list keeps the effect it came with.
void frmMain::ListView1_OLEDragOver(const QMimeData* data, int& effect, int button, int shift, double x, double y, int state)
{
    Q_UNUSED(data);
    Q_UNUSED(button);
    Q_UNUSED(shift);
    Q_UNUSED(x);
    Q_UNUSED(y);
    Q_UNUSED(state);
    // Nothing from elsewhere is dropped on the list.
    if (!m_MouseDown)
        effect = 0;
}

// ---- Sorting ------------------------------------------------------------------------------

void frmMain::ListView1_ColumnClick(int column)
{
    // 1.
    if (m_SortedList == 0 || column < 1 || column > 3)
        return;
    // 2. to 5.
    ApplyColumnSort(column);
    // 6. The up row stays first.
    const Node selected = TreeView1->selectedItem();
    // Branch view and the top nodes, whose keys begin with "a", are left as sorted.
    if (BranchView != 1 && selected && !selected->key().startsWith(QLatin1Char('a'))) {
        if (const Item up = ListView1->item(kUpRowKey)) {
            // Read before the removal, after which the selected item is no longer valid.
            const bool wasSelected = mlvSelectedItem && mlvSelectedItem->isValid() && mlvSelectedItem->key() == kUpRowKey;
            // The sort has put ".." among the other rows, so the row is taken out and added again
            // at position 1. Sorting must be off before that, or the list would sort the new row
            // in once more. The rows keep the order they already have.
            ListView1->remove(up);
            ListView1->setSorted(false);
            const Item again = ListView1->add(1, kUpRowKey, QStringLiteral(".."), 3);
            if (wasSelected)
                SelectListItem(again);
        }
    }
}

// A click on the sorted column reverses the order, a click on another one keeps it. With column 2
// ascending, clicking 2 gives descending; clicking 3 after that sorts column 3 descending as well.
void frmMain::ApplyColumnSort(int column)
{
    ListView1->setSorted(true);
    for (int c = 1; c <= 3; ++c)
        ListView1->setColumnIcon(c, {});
    // The sort key counts from 0, the columns from 1.
    ListView1->setSortKey(column - 1);
    Qt::SortOrder order = SortOrder == 1 ? Qt::DescendingOrder : Qt::AscendingOrder;
    // Reverses what the list has now and not the stored SortOrder. Callers that want a certain
    // order therefore set its opposite on the list first.
    if (column == SortedColumn)
        order = ListView1->sortOrder() == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
    ListView1->setSortOrder(order);
    ListView1->setColumnIcon(column, platform::ui::ImageRef(order == Qt::DescendingOrder ? 2 : 1));
    // SortOrder holds 1 for descending and 0 for ascending; the code that restores a sort reads it
    // back the same way.
    SortOrder = order == Qt::DescendingOrder ? 1 : 0;
    SortedColumn = column;
}

void frmMain::ToggleSortedList(bool blnRefresh)
{
    // 1.
    if (ValueAligned == 1)
        for (int c = 1; c <= 3; ++c)
            ListView1->setColumnIcon(c, {});
    if (m_SortedList == 1) {
        // 2.
        m_SortedList = 0;
        mnuViewSortedList->setChecked(false);
        ListView1->setSorted(false);
    } else {
        // 3. From the opposite order, which the click on the stored column turns back.
        m_SortedList = 1;
        // m_SortedList is already 1 here, as it must be: ListView1_ColumnClick returns at once
        // while it is 0.
        mnuViewSortedList->setChecked(true);
        if (ValueAligned == 1) {
            // With a stored SortOrder of 1 the list is set to ascending, and the click below
            // reverses it to descending, the order that was stored.
            ListView1->setSortOrder(SortOrder == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
            // A stored column outside the range is brought into it: 0 becomes 1. That differs from
            // SortedColumn, so ApplyColumnSort does not reverse and takes SortOrder as it is.
            ListView1_ColumnClick(std::clamp(SortedColumn, 1, 3));
        } else {
            // Without the separate value columns there is one order, by the first column
            // ascending, and no arrow.
            ListView1->setSortKey(0);
            ListView1->setSortOrder(Qt::AscendingOrder);
            ListView1->setSorted(true);
        }
    }
    // 4.
    if (!blnRefresh)
        return;
    // Turning sorting off does not bring back the former row order, so the list is filled again. A
    // selected key is found again afterwards; for other rows the tree node is selected.
    if (m_CurrentKey && mlvSelectedItem && mlvSelectedItem->isValid() && mlvSelectedItem->key().startsWith(QLatin1Char('d')))
        SelectKeyElement(m_CurrentKey);
    else
        SelectTreeNode(TreeView1->selectedItem());
}

// ---- Going to a key -----------------------------------------------------------------------

void frmMain::SelectKeyElement(const pugi::xml_node& key)
{
    // Makes a key visible and selects it. Views that could hide its row are switched off first,
    // then the tree node fills the list, and the row is looked up by the key's "pid". The find
    // commands, the favourites and the key definition commands all come through here.
    if (!key || !m_Document)
        return;
    // 1.
    if (!Same(m_Document->GetAttributeValue(key, QStringLiteral("advanced")), QStringLiteral("Yes")) &&
        mnuViewAdvancedKeys->isChecked())
        ToggleAdvancedKeys(false);
    // 2.
    if (m_Filter != KeyFilter::All)
        SetKeyFilter(KeyFilter::All);
    // 3. The nearest element above the key that the tree shows.
    Node node;
    // The direct parent may have no node of its own, so the search climbs until an ancestor is
    // found in the tree.
    for (pugi::xml_node up = key.parent(); up && !node; up = up.parent())
        node = TreeView1->node(m_Document->GetAttributeValue(up, QStringLiteral("pid")));
    if (!node)
        return;
    // Has to precede the row lookup: the rows exist only once the list was filled for this node.
    SelectTreeNode(node);
    // 4.
    if (const Item row = ListView1->item(m_Document->GetAttributeValue(key, QStringLiteral("pid"))))
        SelectListItem(row);
}

// ---- Find -----------------------------------------------------------------------------------

QList<FindServices::Column> frmMain::FindColumns() const
{
    // The order is tied to SearchColumn: FindNextString takes 1 as the description and FindString
    // takes 2 as the value, anything else as the name.
    return {{256, QStringLiteral("&Key name")}, {257, QStringLiteral("Key &description")}, {262, QStringLiteral("Key &value")}};
}

void frmMain::FindNextString(frmSearchFor& frm)
{
    if (!frm.cmdFindNext->isEnabled()) {
        platform::ui::beep();
        return;
    }
    if (SearchColumn == 1)
        FindStringInDescription(frm.SearchText(), frm.WholeWord());
    else
        FindString(frm.SearchText(), frm.WholeWord());
}

// Goes through the keys of the whole document from mlngSearchStartIndex on. A hit at index 4
// stores 5, so the next call continues behind it; a search that finds nothing sets 0 and the next
// one begins at the top. A document must be loaded.
void frmMain::FindString(const QString& strString, int lngWholeWord)
{
    const std::vector<pugi::xml_node>& keys = m_Document->KeyElements();
    const bool whole = lngWholeWord == 1;
    const QString wanted = SearchedFor(strString, whole);
    const QString attribute = SearchColumn == 2 ? QStringLiteral("pvalue") : QStringLiteral("name");
    // 2. to 4.
    for (size_t i = size_t(std::max(0, mlngSearchStartIndex)); i < keys.size(); ++i) {
        QString text = m_Document->GetAttributeValue(keys[i], attribute);
        // An absent value holds a marker text. It is emptied here so that a search cannot hit the
        // marker.
        if (IsDataNotFound(text))
            text.clear();
        if (!SearchedText(text, whole).contains(wanted, Qt::CaseInsensitive))
            continue;
        // 5.
        mlngSearchStartIndex = int(i) + 1;
        // May switch off a key filter or the advanced view, since the search also covers keys that
        // the list does not show.
        SelectKeyElement(keys[i]);
        return;
    }
    // 6.
    mlngSearchStartIndex = 0;
    platform::ui::msgBox(GetResourceString(259) + QStringLiteral(" \"") + SearchWindow().SearchText() + QLatin1Char('"'),
                         platform::ui::Buttons::OK, platform::ui::MessageIcon::Information);
}

// Works like FindString, with mlngSearchStartIndex counting description elements instead of keys.
// In addition it selects the hit in the description box. One hit is reported for each description,
// the first in its text.
void frmMain::FindStringInDescription(const QString& strString, int lngWholeWord)
{
    // 1. Taken anew: an edit may have added one.
    std::vector<pugi::xml_node> descriptions;
    for (const pugi::xpath_node& found : m_Document->Document().select_nodes("//description"))
        descriptions.push_back(found.node());
    const bool whole = lngWholeWord == 1;
    const QString wanted = SearchedFor(strString, whole);
    for (size_t i = size_t(std::max(0, mlngSearchStartIndex)); i < descriptions.size(); ++i) {
        const QString text = DescriptionText(descriptions[i]);
        const qsizetype at = SearchedText(text, whole).indexOf(wanted, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        // 3. Where the hit begins in the text itself.
        mlngSearchStartIndex = int(i) + 1;
        // Fills the description box, so it must come before the cursor is placed in it.
        SelectDescriptionOwner(descriptions[i]);
        // Two blanks were put before the text and one before the wanted word. For the text "a cat"
        // the padded " cat " is found at 3, and 3 - 1 = 2 is where "cat" begins in the text.
        const qsizetype start = whole ? at - 1 : at;
        // The box holds one character per line end.
        const int position = int(start - text.left(start).count(QStringLiteral("\r\n")));
        // The position no longer counts CR LF as two: in "ab", line end, "cd" the hit on "cd" is
        // at 4 in the text and at 3 in the box.
        QTextCursor cursor = txtDescriptionBox->textCursor();
        // A Qt document counts a closing paragraph mark as a character, so the last valid cursor
        // position is one less. Clamping to it keeps both ends of the selection inside the box.
        const int end = txtDescriptionBox->document()->characterCount() - 1;
        cursor.setPosition(std::clamp(position, 0, end));
        // KeepAnchor leaves the anchor at the start of the hit, which makes the move a selection.
        // The length is that of the text as typed, without the added blanks.
        cursor.setPosition(std::clamp(position + int(strString.size()), 0, end), QTextCursor::KeepAnchor);
        txtDescriptionBox->setTextCursor(cursor);
        return;
    }
    // 4.
    mlngSearchStartIndex = 0;
    platform::ui::msgBox(GetResourceString(259) + QStringLiteral(" \"") + SearchWindow().SearchText() + QLatin1Char('"'),
                         platform::ui::Buttons::OK, platform::ui::MessageIcon::Information);
}

// A key's description leads to the category that holds the key and then to its row. A template
// section is reached through the element before it. Descriptions of other elements select nothing.
void frmMain::SelectDescriptionOwner(const pugi::xml_node& description)
{
    const pugi::xml_node owner = description.parent();
    if (std::strcmp(owner.name(), "key") == 0) {
        SelectTreeNode(TreeView1->node(m_Document->GetAttributeValue(owner.parent(), QStringLiteral("pid"))));
        if (const Item row = ListView1->item(m_Document->GetAttributeValue(owner, QStringLiteral("pid"))))
            SelectListItem(row);
    } else if (std::strcmp(owner.name(), "section") == 0) {
        // The last category made from the template lies just before it.
        pugi::xml_node before = owner.previous_sibling();
        // Skips text between the elements, such as line breaks.
        while (before && before.type() != pugi::node_element)
            before = before.previous_sibling();
        if (before)
            SelectTreeNode(TreeView1->node(m_Document->GetAttributeValue(before, QStringLiteral("pid"))));
    }
}

void frmMain::mnuSearchFind_Click()
{
    // Opening the find window starts the search from the top again, whatever was found before.
    mlngSearchStartIndex = 0;
    ShowSearchWindow();
    // TranslateWindow reads this to leave the find window alone until it has been shown once.
    m_FindWindowShown = true;
}

void frmMain::mnuSearchFindNext_Click()
{
    File1->hide();
    SearchWindow().FindNextString();
}

// ---- The data-file list and the description toolbar ------------------------------------------

void frmMain::File1_Click()
{
    // The flag is also set while SyncDataFileList moves the selection; without the check, marking
    // the current file could open it again.
    if (m_FillingDescription || File1->listIndex() < 0)
        return;
    QString folder = File1->path();
    if (!folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');
    const QString file = folder + File1->fileName(File1->listIndex());
    File1->hide();
    (void)OpenDataFile(false, file); // a file that does not load was shown by the load
}

void frmMain::File1_LostFocus()
{
    File1->hide();
}

// Marks the loaded data file in the list without opening it. Paths are compared without regard to
// case.
void frmMain::SyncDataFileList()
{
    m_FillingDescription = true;
    QString folder = File1->path();
    if (!folder.endsWith(QLatin1Char('\\')))
        folder += QLatin1Char('\\');
    int found = -1;
    for (int i = 0; i < File1->count() && found < 0; ++i)
        if (Same(folder + File1->fileName(i), m_DataFile))
            found = i;
    // The index is -1 when the loaded file is not in the folder shown, and then no entry is
    // marked.
    File1->setListIndex(found);
    m_FillingDescription = false;
}

void frmMain::PlaceDescriptionToolbar(int lngHeight)
{
    // The toolbar lies on the box, in its bottom right corner.
    Toolbar2->adjustSize();
    // Leaves 20 pixels at the right and 4 below, measured after adjustSize: in a box 400 wide with
    // lngHeight 100, a toolbar of 60 by 24 goes to x 320 and y 72.
    Toolbar2->move(txtDescriptionBox->width() - Toolbar2->width() - 20, lngHeight - Toolbar2->height() - 4);
    Toolbar2->raise();
}

// ---- Toolbar -------------------------------------------------------------------------------

void frmMain::Toolbar1_ButtonClick(const platform::ui::Button& button)
{
    HideInplaceEditor();
    File1->hide();
    // Buttons that trigger an action follow its enabled state, because a disabled action ignores
    // the call. The others call the window's methods directly.
    const QString key = button->key();
    if (key == QLatin1String("a"))
        mnuFileOpen->trigger();
    else if (key == QLatin1String("b"))
        mnuFileSave->trigger();
    else if (key == QLatin1String("c"))
        mnuEditDelete_Click();
    else if (key == QLatin1String("d"))
        mnuSearchFind->trigger();
    else if (key == QLatin1String("e"))
        mnuEditEditItem->trigger();
    else if (key == QLatin1String("f"))
        mnuEditUndo->trigger();
    else if (key == QLatin1String("g"))
        mnuEditRedo->trigger();
    else if (key == QLatin1String("h"))
        ToggleAdvancedKeys(true);
    else if (key == QLatin1String("i"))
        ToggleBranchView(true);
    else if (key == QLatin1String("j"))
        SetKeyFilter(KeyFilter::All);
    else if (key == QLatin1String("k"))
        SetKeyFilter(KeyFilter::Active);
    else if (key == QLatin1String("l"))
        SetKeyFilter(KeyFilter::Inactive);
    else if (key == QLatin1String("m"))
        mnuViewOptions->trigger();
}

void frmMain::Toolbar1_ButtonDropDown(const platform::ui::Button& button)
{
    Q_UNUSED(button);
    // The entry's state is brought up to date as the menu opens, before it can be seen.
    UpdateRestartCommandState(QStringLiteral("b"), 1);
}

void frmMain::Toolbar1_ButtonMenuClick(const platform::ui::Button& button, const platform::ui::ButtonMenu& entry)
{
    Q_UNUSED(button);
    if (entry.key == QLatin1String("a"))
        mnuFileSavenRestartTC->trigger();
    else if (entry.key == QLatin1String("b"))
        mnuEditComment_Click();
    // The recent files' entries raise their own click.
}

// A right click on the find or delete button is a shortcut to a related command; anywhere else it
// opens the toolbar's menu. The x position is compared with button edges given in twips.
void frmMain::Toolbar1_MouseUp(int button, int shift, double x, double y)
{
    Q_UNUSED(shift);
    Q_UNUSED(y);
    if (button != 2)
        return;
    // Read at each click, so a changed setting works at once. A missing or non-numeric value
    // counts as 0, which leaves the shortcuts on; any other number gives the menu everywhere.
    const int ignore = WholeNumber(ProgramProfile().ReadValue(QStringLiteral("Tamrel"), QStringLiteral("ToolbarIgnoreRightClick"),
                                                              QStringLiteral("0"), SuiteSettingsFile, 4096))
                           .value_or(0);
    if (ignore == 0) {
        const int onePixel = TwipsPerPixelX > 0 ? TwipsPerPixelX : platform::ui::twipsPerPixelX();
        // One pixel at either edge does not count. With a left edge of 300, a width of 360 and 15
        // twips per pixel, x must lie between 315 and 645.
        auto inside = [&](const char* key) {
            const platform::ui::Button b = Toolbar1->button(QString::fromLatin1(key));
            return b && b->visible() && x > b->leftTwips() + onePixel && x < b->leftTwips() + b->widthTwips() - onePixel;
        };
        // Returns even when the command is disabled, so the menu does not open over this button.
        if (inside("d")) {
            if (mnuSearchFindNext->isEnabled())
                mnuSearchFindNext->trigger();
            return;
        }
        if (inside("c")) {
            if (mnuEditComment->isEnabled())
                mnuEditComment->trigger();
            return;
        }
    }
    platform::ui::popupMenu(mnuToolbar);
}

void frmMain::cmdBrowse_Click()
{
    mnuEditBrowseValue->trigger();
}

void frmMain::picColorSample_Click()
{
    mnuEditBrowseValue->trigger();
}

// ---- Status bar -----------------------------------------------------------------------------

void frmMain::StatusBar1_PanelClick(int index)
{
    if (index != 2) {
        File1->hide();
        return;
    }
    // The list is placed in the coordinates of Client, while the panel and the status bar have
    // their own; going through screen coordinates joins the two.
    const platform::ui::StatusPanel* panel = StatusBar1->panel(2);
    const int left = Client->mapFromGlobal(panel->mapToGlobal(QPoint(0, 0))).x();
    const int bottom = Client->mapFromGlobal(StatusBar1->mapToGlobal(QPoint(0, 0))).y();
    // The list stands on the upper edge of the status bar: with that edge at 600 it covers 400 to
    // 600.
    File1->setGeometry(left, bottom - 200, panel->width(), 200);
    // An unreadable data folder shows the program folder.
    if (!File1->setPath(ProgramFolder + QStringLiteral("data files\\")))
        (void)File1->setPath(ProgramFolder); // the list stays as it was when this fails too
    // Comes after the folder is set, since the current file is looked for among the names of that
    // folder.
    SyncDataFileList();
    File1->show();
    File1->raise();
    // Without the focus the list could not lose it, and File1_LostFocus is what closes the list
    // when the user turns elsewhere.
    File1->setFocus();
}

void frmMain::StatusBar1_PanelDblClick(int index)
{
    // The clicks that make up a double click may have opened the list, so it is closed before the
    // file dialog comes up.
    File1->hide();
    if (index == 2)
        mnuFileOpenDataFile->trigger();
}

// ---- Timers ---------------------------------------------------------------------------------

void frmMain::Timer1_Timer()
{
    // Off while this step's dialog is open, so no second step starts under it.
    Timer1->setEnabled(false);
    // Cleared before the step, so that an OK from an earlier dialog cannot keep the chain going.
    // At the last row no dialog opens, the flag stays false and the timer remains off.
    ValueDialogAccepted = false;
    SelectNextRow(true);
    // The chain of value dialogs goes on after an OK and stops at any
    // cancel, also of a dialog that leaves the common dialog's Success alone.
    Timer1->setEnabled(AutoShowBrowseValueDialog == 1 && mnuEditBrowseValue->isEnabled() && ValueDialogAccepted);
}

void frmMain::Timer2_Timer()
{
    // The timer ends itself once the editor or its row is gone, so the places that hide the editor
    // need not stop it.
    if (!txtInplaceEdit->isVisible() || !mlvSelectedItem || !mlvSelectedItem->isValid()) {
        Timer2->setEnabled(false);
        return;
    }
    // The row moved (the list scrolled): the editor goes, its text unapplied.
    const QRect rowRect = ListView1->visualRect(ListView1->model()->index(mlvSelectedItem->index() - 1, 0));
    // The row's rectangle belongs to the list's viewport, the editor's position to the container,
    // so one is mapped to the other before they are compared.
    const QPoint origin = ListView1->viewport()->mapTo(picSpliterContainer, rowRect.topLeft());
    // The 30 twips must agree with where the editor is placed, or it would close at the first
    // tick. At 15 twips per pixel a row at y 40 gives (600 - 30) / 15 = 38.
    const int top = int(std::round((origin.y() * OnePixelY() - 30.0) / OnePixelY()));
    if (txtInplaceEdit->y() != top) {
        HideInplaceEditor();
        Timer2->setEnabled(false);
    }
}

void frmMain::tmrFavoriteLoadDelay_Timer()
{
    // Turned off before the signal, because LoadFavorites may show a message box and the timer
    // would fire again while it is open.
    tmrFavoriteLoadDelay->setEnabled(false);
    emit FavoritesLoadDue();
}

// ---- Tree -----------------------------------------------------------------------------------

void frmMain::TreeView1_BeforeLabelEdit(bool& cancel)
{
    const Node node = TreeView1->selectedItem();
    if (!node)
        return;
    const pugi::xml_node element = ElementOfTreeKey(node->key());
    // Refuses a category whose "ptemp" is "0" before the editor opens; other nodes may be edited,
    // and TreeView1_AfterLabelEdit decides what is stored.
    if (node->key().startsWith(QLatin1Char('c')) && m_Document->GetAttributeValue(element, QStringLiteral("ptemp")) == QLatin1String("0")) {
        platform::ui::beep();
        cancel = true;
    }
}

void frmMain::TreeView1_AfterLabelEdit(bool& cancel, QString& newText)
{
    // A cancelled or emptied edit keeps the old title.
    if (cancel || newText.isEmpty()) {
        cancel = true;
        return;
    }
    const Node node = TreeView1->selectedItem();
    if (!node)
        return;
    // An edit that leaves the title as it was (a click on the selected node starts one) changes no data file.
    if (newText == node->text())
        return;
    const QString id = node->key();
    pugi::xml_node element = ElementOfTreeKey(id);
    // The title of a "c" node is written to the element its "psid" names and not to the node's own
    // element.
    if (id.startsWith(QLatin1Char('c')))
        element = m_Document->GetXmlNodeByID(m_Document->GetAttributeValue(element, QStringLiteral("psid")));
    else if (!id.startsWith(QLatin1Char('a')) && !id.startsWith(QLatin1Char('b')) && !id.startsWith(QLatin1Char('e')))
        return;
    if (!element)
        return;
    // Changes the document in memory; marking it as modified is what tells the user that the data
    // file is still to be saved.
    m_Document->SetAttributeValue(element, QStringLiteral("title"), newText);
    MarkDataFileModified();
}

void frmMain::TreeView1_MouseUp(int button, int shift, double x, double y)
{
    Q_UNUSED(shift);
    Q_UNUSED(x);
    Q_UNUSED(y);
    if (button == 2)
        platform::ui::popupMenu(mnuTree);
}

void frmMain::mnuTreeRename_Click()
{
    TreeView1->startLabelEdit();
}

// ---- Description box and value editor --------------------------------------------------------

void frmMain::txtDescriptionBox_Change()
{
    // Typing a description ends any value edit. Changes made while the program fills the box are
    // then ignored, or mere selecting would mark the data file as modified.
    HideInplaceEditor();
    if (m_FillingDescription || !m_Document || !m_Document->IsLoaded())
        return;
    // The owner of the text is sought in this order: the current key, a category selected in the
    // tree, a category row selected in the list.
    QString id;
    const Node node = TreeView1->selectedItem();
    if (m_CurrentKey)
        id = m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("pid"));
    else if (node && node->key().startsWith(QLatin1Char('c')))
        id = node->key();
    else if (mlvSelectedItem && mlvSelectedItem->isValid() && mlvSelectedItem->key().startsWith(QLatin1Char('c')))
        id = mlvSelectedItem->key();
    if (!id.isEmpty())
        m_Document->SetDescription(id, txtDescriptionBox->toPlainText());
    MarkDataFileModified();
}

// Setting keyCode to 0 uses the key up. Enter stores the value, and so does Alt+Enter; Ctrl+Enter
// does the same but passes true to ApplyNewValue. Shift+Enter is used up without storing anything.
void frmMain::txtInplaceEdit_KeyDown(int& keyCode, int shift)
{
    const int modifiers = shift & (kShift | kCtrl | kAlt);
    if (keyCode == keys::kKeyReturn) {
        // Enter with two or more modifiers is left to whatever else handles it.
        if (modifiers != 0 && modifiers != kCtrl && modifiers != kAlt && modifiers != kShift)
            return;
        keyCode = 0;
        if (modifiers != kShift)
            ApplyNewValue(txtInplaceEdit->text(), modifiers == kCtrl);
    } else if (keyCode == keys::kKeyEsc) {
        // The focus moves first, because hiding a focused field would let Qt choose the next
        // widget.
        ListView1->setFocus();
        HideInplaceEditor();
        keyCode = 0;
    }
}

// Drops the characters of Enter (13) and Esc (27), whose work was done in txtInplaceEdit_KeyDown.
void frmMain::txtInplaceEdit_KeyPress(int& keyAscii)
{
    if (keyAscii == 13 || keyAscii == 27)
        keyAscii = 0;
}

// ---- View > Options ---------------------------------------------------------------------------

void frmMain::mnuViewOptions_Click()
{
    if (!ShowOptionsDialog)
        return;
    // 1.
    const int wcxftp = WcxftpActiveKeyColor, inactive = InactiveKeyColor, wincmd = WincmdActiveKeyColor;
    // The dialog works on the global settings themselves, so the old values are copied to tell
    // afterwards which parts of the window need renewing.
    const int aligned = ValueAligned, defaults = ShowDefaultValue, defaultLanguage = UseDefaultLanguage, icons = UseDefaultIcons;
    const QString language = LanguageFile;
    // Cleared so that only icon changes made in this run of the dialog count.
    ctlIcons1->IconsChanged = false;
    // 2.
    ShowOptionsDialog();
    // Remembers that the list was already filled, which saves the last step from doing it once
    // more.
    bool refilled = false;
    // 3.
    if (icons != UseDefaultIcons || ctlIcons1->IconsChanged) {
        // The new icons must be in place before the node is selected again and its rows are
        // rebuilt.
        ApplyIconSets(true);
        SelectTreeNode(TreeView1->selectedItem());
        refilled = true;
    }
    // 4.
    if (!Same(language, LanguageFile) || defaultLanguage != UseDefaultLanguage)
        TranslateWindow();
    // 5.
    if (wcxftp != WcxftpActiveKeyColor || inactive != InactiveKeyColor || wincmd != WincmdActiveKeyColor) {
        // The keys carry their colour as an attribute, so they are recoloured first and the rows
        // then take the new colours.
        RecolourKeys();
        SelectTreeNode(TreeView1->selectedItem());
        refilled = true;
    }
    // 6.
    if (aligned == ValueAligned && defaults == ShowDefaultValue)
        return;
    ApplySettings();
    if (!refilled)
        SelectTreeNode(TreeView1->selectedItem());
    if (ValueAligned == 1 && m_SortedList == 1) {
        // The opposite of the stored order is set because the click reverses it: with SortOrder 0
        // the list goes to descending and the click returns it to ascending.
        ListView1->setSortOrder(SortOrder == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
        ListView1_ColumnClick(std::clamp(SortedColumn, 1, 3));
    }
}

// The general pass over the form comes first. Texts put together at run time, such as the row
// count, the section name and the shortcut hints, are set after it so that it cannot overwrite
// them.
void frmMain::TranslateWindow()
{
    ApplyLanguageToForm(this);
    ApplyFontSettings();
    ShowDataFilePanel();
    StatusBar1->panel(1)->setText(QStringLiteral("   ") + InsertNumber(GetResourceString(3077), ListView1->count()));
    QString section = GetResourceString(3079);
    if (m_CurrentKey)
        section += QStringLiteral("  [") +
                   DataDocument::ResolveSectionName(m_Document->GetAttributeValue(m_CurrentKey, QStringLiteral("section"))) +
                   QStringLiteral("]   ");
    StatusBar1->panel(3)->setText(section);
    if (const platform::ui::Button save = Toolbar2->button(1))
        save->setToolTipText(GetResourceString(115));
    ListView1->setColumnText(1, GetResourceString(196));
    if (ValueAligned == 1) {
        ListView1->setColumnText(2, GetResourceString(197));
        ListView1->setColumnText(3, GetResourceString(198));
    }
    if (m_RecentFiles)
        m_RecentFiles->ChangeLanguage();
    AppendShortcutHints();
    SetDropDownEntryText(QStringLiteral("b"), QStringLiteral("a"), GetResourceString(116));
    SetDropDownEntryText(QStringLiteral("c"), QStringLiteral("b"), GetResourceString(140));
    // The find window is asked for only after it was shown, so a language change does not bring
    // one into being.
    if (m_FindWindowShown)
        ApplyLanguageToForm(&SearchWindow());
    // Puts the favourites' own captions back into the menu after the language pass. Nothing was
    // added, so false keeps the last entry from being appended to the organise window again.
    CreateFavoritesList(false);
    if (frmOrganizeFavorites* organise = OrganizeFavoritesWindow())
        ApplyLanguageToForm(organise);
}

// Finds the entry by its key and not by position. A button that the toolbar does not have is
// passed over.
void frmMain::SetDropDownEntryText(const QString& buttonKey, const QString& entryKey, const QString& text)
{
    const platform::ui::Button button = Toolbar1->button(buttonKey);
    if (!button)
        return;
    for (int i = 1; i <= button->menuCount(); ++i) {
        // This is a copy; the new text reaches the button through setMenuEntry.
        platform::ui::ButtonMenu entry = button->menuEntry(i);
        if (entry.key == entryKey) {
            entry.text = text;
            button->setMenuEntry(i, entry);
        }
    }
}

// ---- Events the window filters ------------------------------------------------------------------

bool frmMain::FilterKeyEvent(QObject* watched, QEvent* event)
{
    // Acts on release, as a button does, and returns true so that the event goes no further.
    if (event->type() == QEvent::MouseButtonRelease && watched == picColorSample &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        picColorSample_Click();
        return true;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The value editor gets both steps, the key code first and then the character, and either
    // handler can use a key up by setting it to 0.
    if (watched == txtInplaceEdit)
        return platform::ui::reportKeyPress(
            key, [this](int& code, int shift) { txtInplaceEdit_KeyDown(code, shift); },
            [this](int& ascii) { txtInplaceEdit_KeyPress(ascii); });
    // The description box passes its key codes to the common shortcuts; characters are left alone,
    // so normal typing is not disturbed.
    if (watched == txtDescriptionBox)
        return platform::ui::reportKeyPress(
            key, [this](int& code, int shift) {
                Q_UNUSED(shift);
                HandleCommonKeys(code);
            },
            [](int&) {});
    return false;
}

} // namespace tamrel
