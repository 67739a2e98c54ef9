// The category tree, the key list and the services the window's commands
// share; the toolbar, the status bar and the icon sets.
#include "tamrel/frmMain.h"

#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/cRecentFiles.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "common/mToolbar.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"
#include "tamrel/ctlIcons.h"
#include "tamrel/mProgramSettings.h"

#include <QAction>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cstring>

namespace tamrel {

namespace {

using platform::ui::Item;
using platform::ui::Node;

// Key of the ".." row. It differs from the "d" of key rows and the "c" of generated categories, so
// ApplyKeyFilter leaves the row in place and GoBackInKeyList can tell it from the rest.
const QString kUpRowKey = QStringLiteral("g");

// Element names are compared exactly, letter case included; attribute texts that may vary in case
// go through Same instead.
bool Named(const pugi::xml_node& node, const char* name)
{
    return std::strcmp(node.name(), name) == 0;
}

bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Callers divide by this result, so it must not be zero: while the shared TwipsPerPixelX is not
// positive, the screen is asked instead.
int OnePixelX()
{
    return TwipsPerPixelX > 0 ? TwipsPerPixelX : platform::ui::twipsPerPixelX();
}

// Reads a stored colour, which RecolourKeys writes as a decimal number. Empty or unreadable text
// counts as 0 rather than failing.
QColor ColorOf(const QString& value)
{
    bool ok = false;
    const qint64 number = value.toLongLong(&ok);
    return platform::ui::colorFromValue(ok ? number : 0);
}

// The keys below an element at any depth, in document order.
void CollectKeys(const pugi::xml_node& element, std::vector<pugi::xml_node>& out)
{
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        // A key is taken whole and not searched further; any other element is descended into, so
        // keys come out in reading order whatever the depth of their category.
        if (Named(child, "key"))
            out.push_back(child);
        else
            CollectKeys(child, out);
    }
}

} // namespace

// ---- The tree ---------------------------------------------------------------------------

pugi::xml_node frmMain::ElementOfTreeKey(const QString& id) const
{
    // Without a document the result is an empty node, which callers test before use.
    return m_Document ? m_Document->GetXmlNodeByID(id) : pugi::xml_node();
}

// Looks through all levels below the element and stops at the first key, so a category whose keys
// sit in a nested subcategory counts as holding one.
bool frmMain::HoldsKey(const pugi::xml_node& element) const
{
    return bool(element.find_node([](const pugi::xml_node& n) { return Named(n, "key"); }));
}

// Rebuilds the tree from the document, which must be loaded: m_Document is used here without a
// test. The remembered row, key element and category are dropped along with the old nodes, and a
// selection is made at the end, which fills the key list through SelectKeyElement or
// SelectTreeNode.
void frmMain::BuildCategoryTree()
{
    // 1. Only the viewports' repaints wait: the frames and scroll bars repaint
    // themselves when they change, and a whole control let paint again
    // repaints all of them.
    TreeView1->viewport()->setUpdatesEnabled(false);
    TreeView1->clear();
    ListView1->clear();
    // These refer to rows and elements of the previous filling. Clearing m_ShownTreeKey also keeps
    // TreeView1_NodeClick from taking a new node for the one already shown.
    mlvSelectedItem.reset();
    m_CurrentKey = {};
    m_ShownTreeKey.clear();
    m_KeyListPath.clear();
    // 2.
    const pugi::xml_node root = m_Document->Document().document_element();
    TreeView1->beginBatch();
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling()) {
        // Top-level nodes come from main_category elements directly below the root; other children
        // of the root are passed over.
        if (!Named(child, "main_category"))
            continue;
        const auto [id, title] = m_Document->GetIdAndTitle(child);
        const Node node = TreeView1->add({}, platform::ui::Relation::Last, id, title, 1, 1);
        if (node)
            AddTreeChildren(node, child);
    }
    TreeView1->endBatch();
    // 3.
    if (const pugi::xml_node key = FindKeyNodeByPath(m_LastKey))
        SelectKeyElement(key);
    else if (const Node first = TreeView1->node(1))
        SelectTreeNode(first);
    // 4.
    TreeView1->viewport()->setUpdatesEnabled(true);
}

// Adds the categories and separators below an element in document order and calls itself for
// ordinary categories, so the tree nests just as the document does.
void frmMain::AddTreeChildren(const Node& parent, const pugi::xml_node& element)
{
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        // Keys are most of the children (a generated category holds a whole
        // section's): they are no tree nodes, so their texts are not asked
        // for, and their first letter turns them away.
        if (child.type() != pugi::node_element)
            continue;
        const char first = *child.name();
        if (first != 'c' && first != 's')
            continue;
        // The first letter was just a quick test; an element that merely starts with c or s is
        // turned away here by its full name.
        const bool category = Named(child, "category");
        if (!category && !Named(child, "separator"))
            continue;
        const auto [id, title] = m_Document->GetIdAndTitle(child);
        if (category) {
            // With ReadOnlyListedKeys set, a category without a key at any depth is left out
            // together with everything below it. ShowCategoryKeys applies the same rule to its
            // category rows, so tree and list agree.
            if (ReadOnlyListedKeys == 1 && !HoldsKey(child))
                continue;
            // The first letter of the id marks a generated category. It decides the pair of images
            // here and, further down, whether the children are visited at all.
            const bool generated = id.startsWith(QLatin1Char('c'));
            const Node node = TreeView1->add(parent, platform::ui::Relation::Child, id, title, generated ? 6 : 2,
                                             generated ? 7 : 3);
            // Without a node there is nothing to hang the children on, so the whole branch is
            // skipped.
            if (!node)
                continue;
            if (AutoExpandTree == 1)
                node->setExpanded(true);
            // A generated category holds its section's keys and nothing else.
            if (!generated)
                AddTreeChildren(node, child);
        } else {
            TreeView1->add(parent, platform::ui::Relation::Child, id, title, 5, 5);
        }
    }
}

// Selects a node from code and fills the list even if that node is shown already. The filter and
// view switches rely on this to refresh the current category.
void frmMain::SelectTreeNode(const Node& node)
{
    if (!node)
        return;
    // TreeView1_NodeClick returns early when the node's key equals m_ShownTreeKey. Putting the
    // marker text there first defeats that test, so the list is filled again.
    m_ShownTreeKey = DataNotFoundString;
    node->setExpanded(true);
    TreeView1->setSelectedItem(node);
    node->ensureVisible();
    TreeView1_NodeClick(node);
}

// Brings the list in line with a chosen node. A click on the category already shown changes
// nothing, so the selected row and its description stay as they are.
void frmMain::TreeView1_NodeClick(const Node& node)
{
    if (!node || node->key() == m_ShownTreeKey)
        return;
    // New Key adds to a generated category; Rename waits for a key row.
    mnuEditNewKey->setEnabled(node->key().startsWith(QLatin1Char('c')));
    // For a generated category Rename is left alone at this point: ListView1_ItemClick sets it by
    // the row selected, or ShowCategoryKeys turns it off if the list is empty.
    if (!node->key().startsWith(QLatin1Char('c')))
        mnuEditRename->setEnabled(false);
    // The editor lies over a row that is about to be removed, so it goes before the list is
    // filled.
    HideInplaceEditor();
    ListView1->viewport()->setUpdatesEnabled(false);
    ShowCategoryKeys(node->key());
    ListView1->viewport()->setUpdatesEnabled(true);
}

// ---- The key list -----------------------------------------------------------------------

void frmMain::ShowDescription(const QString& id, bool enabled)
{
    // setPlainText signals a text change just as typing does; the flag is up during the fill so
    // that the two can be told apart.
    m_FillingDescription = true;
    txtDescriptionBox->setPlainText(id.isEmpty() ? QString() : m_Document->GetDescription(id));
    txtDescriptionBox->setEnabled(enabled);
    m_FillingDescription = false;
}

// Empties the panels for the section, the file and the version. Panel 1 with the key count is not
// touched, as the count also holds for an empty list.
void frmMain::ClearKeyPanels()
{
    for (int p : {3, 4, 5}) {
        StatusBar1->panel(p)->setText(QString());
        StatusBar1->panel(p)->setPicture(QPixmap());
    }
}

// Fills the list for one tree id in a fixed order: category rows, key rows, filter, sorting, then
// the selection. The filter works on rows that are already there, and the selection comes last
// because it takes the first row as finally placed.
void frmMain::ShowCategoryKeys(const QString& id)
{
    // 1.
    m_ShownTreeKey = id;
    ListView1->clear();
    ListView1->setEnabled(true);
    mlvSelectedItem.reset();
    m_CurrentKey = {};
    // Done before the element is looked up, so an id that is not found leaves an empty list and an
    // empty description instead of the previous category's text.
    ShowDescription(QString(), true);
    const pugi::xml_node element = ElementOfTreeKey(id);
    if (!element)
        return;
    // 2.
    const QString letter = id.left(1);
    // An id starting with "e" has nothing to list: list and description are disabled, the key
    // commands are switched off and the count reads 0.
    if (letter == QLatin1String("e")) {
        txtDescriptionBox->setEnabled(false);
        ListView1->setEnabled(false);
        EnableKeyCommands(false);
        ClearKeyPanels();
        // The count of the category shown before would stand beside an empty list.
        StatusBar1->panel(1)->setText(QStringLiteral("   ") + GetResourceString(3077).replace(QLatin1String("%i"), QStringLiteral("0")));
        return;
    }
    const bool generated = letter == QLatin1String("c");
    // For "a" the description is disabled and for "c" the category's own text is shown; other ids
    // keep the empty, enabled box from the first step. Selecting a row later sets the box again.
    if (letter == QLatin1String("a"))
        txtDescriptionBox->setEnabled(false);
    else if (generated)
        ShowDescription(id, true);
    // 3.
    if (BranchView != 1) {
        // In branch view there are neither category rows nor a "..", since the keys of all levels
        // are listed together. Otherwise ".." is added first, except for an "a" category.
        if (letter != QLatin1String("a"))
            ListView1->add(0, kUpRowKey, QStringLiteral(".."), 3);
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
            if (!Named(child, "category") || (ReadOnlyListedKeys == 1 && !HoldsKey(child)))
                continue;
            const QString childId = m_Document->GetAttributeValue(child, QStringLiteral("pid"));
            ListView1->add(0, childId, m_Document->GetAttributeValue(child, QStringLiteral("title")),
                           childId.startsWith(QLatin1Char('c')) ? 2 : 1);
        }
    }
    // 4.
    std::vector<pugi::xml_node> keys;
    // Branch view gathers keys from every depth; the normal view takes the direct children, as the
    // deeper ones are reached through their category rows.
    if (BranchView == 1)
        CollectKeys(element, keys);
    else
        for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling())
            if (Named(child, "key"))
                keys.push_back(child);
    // Starts with the keys found and is lowered for those left out. With 10 keys, 3 refused by the
    // advanced mode and 2 removed by the filter, the status bar shows 10 - 3 - 2 = 5. Category
    // rows and ".." are never part of it.
    int count = int(keys.size());
    for (const pugi::xml_node& key : keys) {
        // While this mode is on, the list holds just the keys whose "advanced" attribute is Yes in
        // any letter case; a key without the attribute is left out.
        if (AdvancedKeysMode == 1 && !Same(m_Document->GetAttributeValue(key, QStringLiteral("advanced")), QStringLiteral("Yes"))) {
            --count;
            continue;
        }
        AddKeyRow(key);
    }
    // 5.
    count -= ApplyKeyFilter();
    // 6.
    if (m_SortedList == 1) {
        // SortedColumn counts from 1 and the sort key from 0: column 3 gives 2. The lower bound
        // turns a stored 0 into the first column.
        ListView1->setSortKey(qMax(0, SortedColumn - 1));
        ListView1->setSortOrder(SortOrder == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
        ListView1->setSorted(true);
        if (BranchView != 1 && letter != QLatin1String("a")) {
            // Sorting places ".." by its text like any other row. It is switched off again so that
            // the row can be put back at the top and stay there, while the others keep the order
            // they have just been given.
            ListView1->setSorted(false);
            if (const Item up = ListView1->item(kUpRowKey); up && up->index() != 1) {
                ListView1->remove(up);
                ListView1->add(1, kUpRowKey, QStringLiteral(".."), 3);
            }
        }
    }
    // 7.
    const Item first = ListView1->item(1);
    // The first real row is preferred: if ".." stands first and something follows it, row 2 is
    // selected. With ".." alone, that row is selected so that the list still has a selection.
    if (first && first->key() != kUpRowKey) {
        SelectListItem(first);
    } else if (first && ListView1->count() > 1) {
        SelectListItem(ListView1->item(2));
    } else if (first) {
        SelectListItem(first);
        // Selecting ".." has emptied and disabled the description, so the generated category's own
        // text is put back.
        if (generated)
            ShowDescription(id, true);
    } else {
        // With no rows there is no click to set the panels and commands, so that is done here. A
        // generated category keeps its description; for others the box is emptied and disabled.
        ShowDescription(generated ? id : QString(), generated);
        mlvSelectedItem.reset();
        m_CurrentKey = {};
        mnuEditRename->setEnabled(false);
        EnableKeyCommands(false);
        ClearKeyPanels();
    }
    // 8.
    StatusBar1->panel(1)->setText(QStringLiteral("   ") + GetResourceString(3077).replace(QLatin1String("%i"), QString::number(count)));
}

// Adds one row for a key. With ValueAligned 0 the name and value share one text, "name=value";
// with 1 the name stands alone and the value and section go into columns of their own.
void frmMain::AddKeyRow(const pugi::xml_node& key)
{
    const DataDocument& doc = *m_Document;
    // 1. to 3.
    const QString title = doc.GetAttributeValue(key, QStringLiteral("title"));
    // The title replaces the name just when ShowKeyTitle is 1 and the key has one, so a row's text
    // is never blank for lack of a title.
    const QString name = ShowKeyTitle == 1 && !title.isEmpty() ? title : doc.GetAttributeValue(key, QStringLiteral("name"));
    const QString section = DataDocument::ResolveSectionName(doc.GetAttributeValue(key, QStringLiteral("section")));
    QString value = doc.GetAttributeValue(key, QStringLiteral("pvalue"));
    // The not-found marker is an internal text and must not appear in the list; it is shown as an
    // empty value.
    if (IsDataNotFound(value))
        value.clear();
    const QString state = doc.GetAttributeValue(key, QStringLiteral("pcstate"));
    // In states 2 and 4 the stored value is not shown; the default stands in for it if
    // ShowDefaultValue is 1.
    const bool absent = state == QLatin1String("2") || state == QLatin1String("4");
    const QString defaultValue = ShowDefaultValue == 1 ? doc.GetAttributeValue(key, QStringLiteral("default")) : QString();
    // 4. and 5.
    QString text = name;
    // For a key Foo with value 5 and default 1: state 1 gives "Foo=5", state 2 gives "Foo=1" with
    // ShowDefaultValue at 1 and plain "Foo" without it.
    if (ValueAligned == 0) {
        if (!absent)
            text += QLatin1Char('=') + value;
        else if (ShowDefaultValue == 1)
            text += QLatin1Char('=') + defaultValue;
    }
    // An icon attribute that is missing or not a number gives a row without a picture instead of
    // picture 0.
    bool iconOk = false;
    const int icon = doc.GetAttributeValue(key, QStringLiteral("picon")).toInt(&iconOk);
    // The row carries the key's pid. ListView1_ItemClick and ApplyKeyFilter use it to get back to
    // the element, so no pointer into the document is kept in the list.
    const Item row = ListView1->add(0, doc.GetAttributeValue(key, QStringLiteral("pid")), text,
                                    iconOk ? platform::ui::ImageRef(icon) : platform::ui::ImageRef());
    if (!row)
        return;
    // 6.
    const QColor color = ColorOf(doc.GetAttributeValue(key, QStringLiteral("pcolor")));
    row->setForeColor(color);
    if (ValueAligned == 1) {
        // Sub-item 1 is the value and 2 the section. SetValueAndRowText writes to sub-item 1 as
        // well, so the numbering must stay the same in both.
        row->setSubItem(1, absent ? defaultValue : value);
        row->setSubItem(2, section);
        row->setSubItemForeColor(1, color);
        row->setSubItemForeColor(2, color);
    }
}

// Takes rows out of the filled list by their state and returns how many, so that ShowCategoryKeys
// can correct its count. A state in neither set is dropped by both filters.
int frmMain::ApplyKeyFilter()
{
    if (m_Filter == KeyFilter::All)
        return 0;
    // By state, not by colour: two equal colours in the options cannot make
    // the filter drop the wrong keys or the rows that lead out.
    const QStringList kept = m_Filter == KeyFilter::Active
                                 ? QStringList{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("7")}
                                 : QStringList{QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6")};
    int removed = 0;
    // Runs from the last row to the first, because removing a row moves the later ones up. If row
    // 3 of 4 goes, the old row 4 becomes 3, and it has been tested already.
    for (int r = ListView1->count(); r >= 1; --r) {
        const Item row = ListView1->item(r);
        // Only key rows are tested; category rows and ".." stay, so one can still move through the
        // categories under a filter.
        if (!row->key().startsWith(QLatin1Char('d')))
            continue;
        const pugi::xml_node key = m_Document->GetXmlNodeByID(row->key());
        if (!kept.contains(m_Document->GetAttributeValue(key, QStringLiteral("pcstate")))) {
            ListView1->remove(row);
            ++removed;
        }
    }
    return removed;
}

// Chooses which keys are shown. Menu marks and buttons are set on every call, but the list is
// filled again just when the choice has really changed and m_Activated is set.
void frmMain::SetKeyFilter(KeyFilter filter)
{
    // 1.
    File1->hide();
    // 2. The menu has turned the item's mark already: it is set back.
    const bool same = m_FilterChosen && filter == m_Filter;
    // 3.
    m_Filter = filter;
    m_FilterChosen = true;
    const std::pair<const char*, QAction*> views[3] = {
        {"j", mnuViewAllKeys}, {"k", mnuViewActiveKeys}, {"l", mnuViewInactiveKeys}};
    // The position in the table is compared with the number of the filter, so the rows must stand
    // in the order of the KeyFilter values.
    for (int i = 0; i < 3; ++i) {
        const bool on = int(filter) == i;
        views[i].second->setChecked(on);
        if (const platform::ui::Button button = Toolbar1->button(QString::fromLatin1(views[i].first)))
            button->setValue(on);
    }
    // 4.
    if (m_Activated && !same)
        SelectTreeNode(TreeView1->selectedItem());
}

// Brings commands, panels and description in line with a row. Everything is switched off first and
// then enabled by the kind of row; since ".." and category rows return early, nothing from the key
// selected before can remain enabled for them.
void frmMain::ListView1_ItemClick(const Item& item)
{
    if (!item || !item->isValid())
        return;
    // 1. to 5.
    mlvSelectedItem = item;
    m_CurrentKey = {};
    ShowDescription(QString(), false);
    EnableKeyCommands(false);
    for (QAction* command : {mnuEditDataFileAddKey, mnuEditDataFileModifyKey, mnuEditDataFileDeleteKey,
                             mnuFavoritesItemList->item(0)})
        command->setEnabled(false);
    mnuEditDataFile->setEnabled(false);
    // 4.
    const Node shown = TreeView1->selectedItem();
    // Rename needs both a key row and a generated category as the selected tree node.
    mnuEditRename->setEnabled(item->key().startsWith(QLatin1Char('d')) && shown && shown->key().startsWith(QLatin1Char('c')));
    StatusBar1->panel(3)->setText(GetResourceString(3079) + QStringLiteral("   "));
    StatusBar1->panel(4)->setText(QString());
    StatusBar1->panel(4)->setPicture(QPixmap());
    StatusBar1->panel(5)->setText(QString());
    const QString id = item->key();
    // 6. A generated category's row.
    if (id.startsWith(QLatin1Char('c'))) {
        // A category row offers its description and version but sets no m_CurrentKey, so value
        // commands have no key to work on.
        ShowDescription(id, true);
        ShowKeyVersion(m_Document->GetXmlNodeByID(id));
        return;
    }
    // 7.
    if (!id.startsWith(QLatin1Char('d')))
        return;
    // 8. A key row.
    const pugi::xml_node key = m_Document->GetXmlNodeByID(id);
    // Set for key rows and nothing else; SetValueAndRowText does nothing while it is empty.
    m_CurrentKey = key;
    // A key written in the data file itself has its definition commands.
    if (m_Document->GetAttributeValue(key, QStringLiteral("psid")).isEmpty()) {
        mnuEditDataFile->setEnabled(true);
        for (QAction* command : {mnuEditDataFileAddKey, mnuEditDataFileModifyKey, mnuEditDataFileDeleteKey})
            command->setEnabled(true);
    }
    const QString file = m_Document->GetAttributeValue(key, QStringLiteral("file"));
    const QString section = m_Document->GetAttributeValue(key, QStringLiteral("section"));
    // Same layout that FindKeyNodeByPath takes apart. The section goes in as stored, not in the
    // resolved form shown in the status bar, so that the later search matches the document.
    m_LastKey = file + FavoriteSeparator + section + FavoriteSeparator + m_Document->GetAttributeValue(key, QStringLiteral("name"));
    ShowDescription(id, true);
    const QString state = m_Document->GetAttributeValue(key, QStringLiteral("pcstate"));
    // Three nested groups of states: 1 and 5 allow commenting, deleting and editing; 6 allows
    // deleting and editing; 2 and 4 allow editing alone. Any other state leaves these menu
    // commands disabled.
    const bool present = state == QLatin1String("1") || state == QLatin1String("5");
    const bool values = present || state == QLatin1String("2") || state == QLatin1String("4") || state == QLatin1String("6");
    const bool removable = present || state == QLatin1String("6");
    for (QAction* command : {mnuEditEditItem, mnuEditSetValue1, mnuEditSetValue0, mnuEditBrowseValue})
        command->setEnabled(values);
    mnuEditDelete->setEnabled(removable);
    mnuEditComment->setEnabled(present);
    if (const platform::ui::Button remove = Toolbar1->button(QStringLiteral("c"))) {
        remove->setEnabled(removable);
        for (int i = 1; i <= remove->menuCount(); ++i) {
            // The entry is a local object, so the changed flag takes effect only once it is
            // written back with setMenuEntry.
            platform::ui::ButtonMenu entry = remove->menuEntry(i);
            if (entry.key == QLatin1String("b")) {
                entry.enabled = present;
                remove->setMenuEntry(i, entry);
            }
        }
    }
    if (const platform::ui::Button edit = Toolbar1->button(QStringLiteral("e")))
        edit->setEnabled(true);
    StatusBar1->panel(3)->setText(GetResourceString(3079) + QStringLiteral("  [") +
                                  DataDocument::ResolveSectionName(section) + QStringLiteral("]   "));
    ShowKeyVersion(key);
    // Decides both the file name and the picture in panel 4; the comparison ignores case, and any
    // other file name is treated as the main settings file.
    const bool ftp = Same(file, QStringLiteral("Wcx_ftp.ini"));
    StatusBar1->panel(4)->setText(GetFileNameFromPath(ftp ? WcxftpIni : WincmdIni));
    // Tree image 1 is the settings file's picture, 4 the FTP file's.
    StatusBar1->panel(4)->setPicture(ilsTreeView->picture(ftp ? 4 : 1));
    mnuFavoritesItemList->item(0)->setEnabled(true);
    // The value dialog of the key's kind.
    const int kind = GetValueDialogKind();
    // The sample shows for kind 3, whose value is read as a colour. For other kinds it is hidden,
    // so no colour of an earlier key stays on view.
    picColorSample->setVisible(kind == 3);
    if (kind == 3) {
        const QString value = m_Document->GetAttributeValue(key, QStringLiteral("pvalue"));
        bool ok = false;
        // Text after "$" is hexadecimal: "$0000FF" gives 255. Other text is read as a decimal
        // number and rounded by adding 0.5 and cutting off: 12.7 becomes 13.2, then 13. No number
        // at all gives 0.
        const qint64 colour = value.startsWith(QLatin1Char('$')) ? value.mid(1).toLongLong(&ok, 16)
                                                                 : qint64(LeadingNumber(value).value_or(0) + 0.5);
        QPalette palette = picColorSample->palette();
        // A "$" followed by something that is not hexadecimal is painted black.
        palette.setColor(QPalette::Window, value.startsWith(QLatin1Char('$')) && !ok ? QColor(Qt::black)
                                                                                     : platform::ui::colorFromValue(colour));
        // A plain widget does not paint its Window colour by itself, so without this the palette
        // change would not show.
        picColorSample->setAutoFillBackground(true);
        picColorSample->setPalette(palette);
        picColorSample->raise();
    }
    // A data-file key lacking a field is reported and opened for correction.
    ReportMissingKeyFields();
}

// Fills the list again for the same category without touching the tree. The selected row is
// remembered by key, as the row itself is gone after the filling; if its key no longer appears,
// the selection ShowCategoryKeys made is kept.
void frmMain::ShowCategoryKeysAgain()
{
    if (m_ShownTreeKey.isEmpty())
        return;
    const Item was = ListView1->selectedItem();
    const QString row = was ? was->key() : QString();
    ShowCategoryKeys(m_ShownTreeKey);
    if (const Item again = row.isEmpty() ? Item() : ListView1->item(row))
        SelectListItem(again);
}

// Rebuilds the tree and returns to the same node and row. Both are remembered as keys, because the
// rebuild destroys the nodes and rows. If the node is missing afterwards, the choice
// BuildCategoryTree made stands.
void frmMain::BuildCategoryTreeAgain()
{
    const Node shown = TreeView1->selectedItem();
    const QString node = shown ? shown->key() : QString();
    const Item was = ListView1->selectedItem();
    const QString row = was ? was->key() : QString();
    BuildCategoryTree();
    if (const Node again = node.isEmpty() ? Node() : TreeView1->node(node)) {
        SelectTreeNode(again);
        if (const Item item = row.isEmpty() ? Item() : ListView1->item(row))
            SelectListItem(item);
    }
}

// Selecting from code runs the same handler as a click, so m_CurrentKey, commands and panels
// follow the selection. An empty item is ignored, which lets callers pass the result of a lookup
// directly.
void frmMain::SelectListItem(const Item& item)
{
    if (!item)
        return;
    ListView1->setSelectedItem(item);
    item->ensureVisible();
    ListView1_ItemClick(item);
}

// Goes one level up by selecting ".." and running the double-click on it, then selects the row the
// path names last. Without a ".." in first place there is no level to return to and nothing
// happens.
void frmMain::GoBackInKeyList()
{
    // 1.
    const Item first = ListView1->item(1);
    if (!first || first->key() != kUpRowKey)
        return;
    // 2.
    SelectListItem(first);
    ListView1_DblClick();
    // 3.
    QStringList parts = m_KeyListPath.mid(1).split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return;
    // 4.
    if (const Item row = ListView1->item(parts.last())) {
        SelectListItem(row);
        parts.removeLast();
        m_KeyListPath.clear();
        for (const QString& part : parts)
            m_KeyListPath += QLatin1Char('\\') + part;
    }
}

// Reverses the menu mark and gives the button and BranchView the same state. With blnRefresh false
// the list keeps its present rows.
void frmMain::ToggleBranchView(bool blnRefresh)
{
    const bool on = !mnuViewBranchView->isChecked();
    mnuViewBranchView->setChecked(on);
    if (const platform::ui::Button button = Toolbar1->button(QStringLiteral("i")))
        button->setValue(on);
    BranchView = on ? 1 : 0;
    // Goes through SelectTreeNode because a plain click on the node already shown would be
    // ignored.
    if (blnRefresh)
        SelectTreeNode(TreeView1->selectedItem());
}

// Works like ToggleBranchView for the mode that limits the list to advanced keys; the rows change
// with the next filling, which blnRefresh brings about at once.
void frmMain::ToggleAdvancedKeys(bool blnRefresh)
{
    const bool on = !mnuViewAdvancedKeys->isChecked();
    AdvancedKeysMode = on ? 1 : 0;
    mnuViewAdvancedKeys->setChecked(on);
    if (const platform::ui::Button button = Toolbar1->button(QStringLiteral("h")))
        button->setValue(AdvancedKeysMode == 1);
    if (blnRefresh)
        SelectTreeNode(TreeView1->selectedItem());
}

// Looks for a name among the rows now in the list, not in the whole document, so filtered rows are
// not seen. Letter case does not matter.
bool frmMain::KeyNameExistsInList(const QString& strName) const
{
    for (const Item& row : ListView1->items()) {
        const QString text = row->text();
        if (ValueAligned == 1) {
            // With aligned values the row text is the bare name. Otherwise the part before the
            // first "=" is compared, so "Foo=5" matches "foo", and rows without "=" are passed
            // over.
            if (Same(text, strName))
                return true;
        } else if (const qsizetype equals = text.indexOf(QLatin1Char('=')); equals >= 0) {
            if (Same(text.left(equals), strName))
                return true;
        }
    }
    return false;
}

// Splits a path at its first two separators into file, section and name. With "|" as separator,
// "a.ini|Sec|Key" has them at 5 and 9: the section is the 9 - 5 - 1 = 3 characters from position
// 6, and the name is all from 10 on, further separators included.
pugi::xml_node frmMain::FindKeyNodeByPath(const QString& strPath) const
{
    // An empty separator would be found at position 0 of any text and split nothing, so it is
    // refused.
    if (!m_Document || FavoriteSeparator.isEmpty())
        return {};
    const qsizetype first = strPath.indexOf(FavoriteSeparator);
    if (first < 0)
        return {};
    const qsizetype second = strPath.indexOf(FavoriteSeparator, first + FavoriteSeparator.size());
    if (second < 0)
        return {};
    const QString file = strPath.left(first);
    const QString section = strPath.mid(first + FavoriteSeparator.size(), second - first - FavoriteSeparator.size());
    const QString name = strPath.mid(second + FavoriteSeparator.size());
    const std::vector<pugi::xml_node> found = m_Document->FindKeyElements(file, section, name);
    // Several keys may share one path; the first one found is taken.
    return found.empty() ? pugi::xml_node() : found.front();
}

// Jumps to the key whose path is on the clipboard and does nothing if there is no such key.
void frmMain::GoToClipboardKey()
{
    QString text = platform::ui::clipboardText();
    // Text of 200 characters or more is not taken for a path and is dropped before any search.
    if (text.isEmpty() || text.size() >= 200)
        return;
    // Accepts paths written with backslashes, such as file\section\name, by turning them into the
    // form FindKeyNodeByPath expects.
    text.replace(QLatin1Char('\\'), FavoriteSeparator);
    if (const pugi::xml_node key = FindKeyNodeByPath(text))
        SelectKeyElement(key);
}

// Carries value, icon and colour from one key to every key with the same file, section and name,
// since the same setting can stand in several categories. The three texts are read before the loop
// writes anything.
void frmMain::CopyValueToDuplicates(const pugi::xml_node& element)
{
    DataDocument& doc = *m_Document;
    const QString value = doc.GetAttributeValue(element, QStringLiteral("pvalue"));
    const QString icon = doc.GetAttributeValue(element, QStringLiteral("picon"));
    const QString color = doc.GetAttributeValue(element, QStringLiteral("pcolor"));
    for (const pugi::xml_node& key : doc.FindKeyElements(doc.GetAttributeValue(element, QStringLiteral("file")),
                                                         doc.GetAttributeValue(element, QStringLiteral("section")),
                                                         doc.GetAttributeValue(element, QStringLiteral("name")))) {
        doc.SetAttributeValue(key, QStringLiteral("pvalue"), value);
        doc.SetAttributeValue(key, QStringLiteral("picon"), icon);
        doc.SetAttributeValue(key, QStringLiteral("pcolor"), color);
    }
}

// Writes new colours into the document after the colour settings change. Rows already in the list
// keep theirs until it is filled again, because AddKeyRow is what reads the attribute.
void frmMain::RecolourKeys()
{
    DataDocument& doc = *m_Document;
    const QString inactive = QString::number(InactiveKeyColor);
    const QString wcxftp = QString::number(WcxftpActiveKeyColor);
    const QString wincmd = QString::number(WincmdActiveKeyColor);
    for (const pugi::xml_node& key : doc.KeyElements()) {
        const QString state = doc.GetAttributeValue(key, QStringLiteral("pcstate"));
        // States 2, 4 and 6 get the inactive colour, the same set the inactive filter keeps; every
        // other state is coloured by the file the key belongs to.
        const bool off = state == QLatin1String("2") || state == QLatin1String("4") || state == QLatin1String("6");
        doc.SetAttributeValue(key, QStringLiteral("pcolor"),
                              off ? inactive
                                  : Same(doc.GetAttributeValue(key, QStringLiteral("file")), QStringLiteral("Wcx_ftp.ini"))
                                  ? wcxftp
                                  : wincmd);
    }
}

void frmMain::ClearChangeMarks()
{
    DataDocument& doc = *m_Document;
    // Only keys carry the mark.
    for (const pugi::xml_node& key : doc.KeyElements())
        doc.RemoveAttribute(key, QStringLiteral("pchanged"));
}

// Switches all key commands together in menu and toolbar. ListView1_ItemClick calls it with false
// and then enables single commands by the key's state, so it has to come before them.
void frmMain::EnableKeyCommands(bool blnEnabled)
{
    for (QAction* item : {mnuEditEditItem, mnuEditSetValue1, mnuEditSetValue0, mnuEditBrowseValue, mnuEditComment, mnuEditDelete})
        item->setEnabled(blnEnabled);
    for (const char* key : {"e", "c"})
        if (const platform::ui::Button button = Toolbar1->button(QString::fromLatin1(key)))
            button->setEnabled(blnEnabled);
    if (const platform::ui::Button remove = Toolbar1->button(QStringLiteral("c")))
        for (int i = 1; i <= remove->menuCount(); ++i) {
            platform::ui::ButtonMenu entry = remove->menuEntry(i);
            // The comment entry in the drop-down of button "c" has an enabled flag of its own,
            // apart from that of the button.
            if (entry.key == QLatin1String("b")) {
                entry.enabled = blnEnabled;
                remove->setMenuEntry(i, entry);
            }
        }
}

// Keys shared by the window's controls: 27 closes, 113 acts like a double-click on the list while
// editing is enabled, and 115 goes to the key on the clipboard.
void frmMain::HandleCommonKeys(int keyCode)
{
    if (keyCode == 27)
        UnloadOnEscape(this, 27);
    else if (keyCode == 113 && mnuEditEditItem->isEnabled())
        ListView1_DblClick();
    else if (keyCode == 115)
        GoToClipboardKey();
}

// Lays the editor, and the browse button if it is enabled, over the selected row. Positions are
// worked out in twips and divided by px at the end, as setGeometry takes pixels.
void frmMain::ShowInplaceEditor()
{
    if (!mlvSelectedItem || !mlvSelectedItem->isValid())
        return;
    const int px = OnePixelX();
    // List items count from 1 and model rows from 0.
    const QRect row = ListView1->visualRect(ListView1->model()->index(mlvSelectedItem->index() - 1, 0));
    const QPoint origin = ListView1->viewport()->mapTo(picSpliterContainer, row.topLeft());
    // In twips, as the list measures its rows.
    const double listLeft = ListView1->x() * px;
    // The editor starts 30 twips above the row and is 30 lower than it. At 15 twips per pixel, a
    // row at 100 with a height of 17 gives a top of 1470 / 15 = 98 and a height of 225 / 15 = 15
    // pixels.
    const double top = origin.y() * px - 30;
    // Normally 19 pixels in from the row's left edge. If the list is scrolled sideways, that edge
    // lies outside the view, so the editor starts 2 pixels in from the list instead.
    double left = row.left() >= 0 ? listLeft + row.left() * px + 19 * px : listLeft + 2 * px;
    const double height = row.height() * px - 30;
    double width = ListView1->width() * px - ScrollBarWidth;
    double limit;
    // Whether the button is enabled decides if it takes part: it is placed first and the editor
    // moves right by its width, giving up the same amount of its own limit.
    if (cmdBrowse->isEnabled()) {
        limit = std::round(ListView1->width() * px - 45 * px - cmdBrowse->width() * px);
        cmdBrowse->setGeometry(int(left / px), int(top / px), cmdBrowse->width(), int(height / px));
        left += cmdBrowse->width() * px;
    } else {
        limit = std::round(ListView1->width() * px - 45.0 * px);
    }
    // With a list of 300 pixels and a button of 20, the limit is 300 - 45 - 20 = 235. In a list of
    // 50 it would be -15, so 20 pixels are used as the least limit.
    width = qMin(width, qMax(limit, 20.0 * px));
    txtInplaceEdit->setGeometry(int(left / px), int(top / px), int(width / px), int(height / px));
    cmdBrowse->setVisible(cmdBrowse->isEnabled());
    cmdBrowse->raise();
    txtInplaceEdit->show();
    txtInplaceEdit->setFocus();
    txtInplaceEdit->raise();
}

// Merely hides the two controls; the text in the editor is neither read nor stored.
void frmMain::HideInplaceEditor()
{
    txtInplaceEdit->hide();
    cmdBrowse->hide();
}

// Stores a new value for the current key and returns the text its row should carry: the name alone
// with aligned values, else "name=value". Without a current key nothing is stored and the result
// is empty.
QString frmMain::SetValueAndRowText(const QString& strValue)
{
    if (!m_CurrentKey)
        return QString();
    DataDocument& doc = *m_Document;
    const QString title = doc.GetAttributeValue(m_CurrentKey, QStringLiteral("title"));
    const QString name = ShowKeyTitle == 1 && !title.isEmpty() ? title : doc.GetAttributeValue(m_CurrentKey, QStringLiteral("name"));
    QString value = strValue;
    // A whole row text is accepted too: everything up to the first "=" is dropped, so "Foo=a=b"
    // stores "a=b".
    if (const qsizetype equals = value.indexOf(QLatin1Char('=')); equals >= 0)
        value = value.mid(equals + 1);
    // The document receives the path in its unexpanded form, and the value column shows that same
    // form.
    const QString stored = UnExpandPath(value);
    doc.SetAttributeValue(m_CurrentKey, QStringLiteral("pvalue"), stored);
    if (ValueAligned == 1) {
        if (mlvSelectedItem && mlvSelectedItem->isValid())
            mlvSelectedItem->setSubItem(1, stored);
        return name;
    }
    return name + QLatin1Char('=') + value;
}

// ---- Toolbar, status bar, icons ---------------------------------------------------------

QString frmMain::BuiltInToolbarLayout() const
{
    return DefaultToolbarLayout;
}

// Builds the toolbar anew. The new buttons know nothing of the window's state, so it is applied to
// them afterwards. With blnReloadRecentFile false, neither the recent files nor the drop-down
// entries are filled in here.
void frmMain::CreateMainToolbar(bool blnReloadRecentFile)
{
    // 1. to 3.
    Toolbar1->clear();
    CreateToolbarButtons(Toolbar1, ilsToolbar, DefaultToolbarLayout);
    for (int i = 1; i <= Toolbar1->count(); ++i) {
        const platform::ui::Button button = Toolbar1->button(i);
        // A button's tag holds the number of its tool tip text. Buttons without a key, or with a
        // tag that is not a whole number, are left as created.
        if (const std::optional<int> id = WholeNumber(button->tag().toString()); id && !button->key().isEmpty())
            button->setToolTipText(GetResourceString(*id));
    }
    // 4. The buttons that show a state take it again.
    UpdateToolbarStates();
    // 5.
    if (blnReloadRecentFile && m_RecentFiles) {
        // The recent files also hang on button "a", which has just been replaced, so the list must
        // be connected to the new button before it is read.
        m_RecentFiles->Setup(NumberOfRecentFiles, mnuFileRecentFiles, GetResourceString(108), GetResourceString(109),
                             GetResourceString(3009), Toolbar1->button(QStringLiteral("a")), QStringLiteral("RecentFiles"));
        m_RecentFiles->ReadList(SuiteSettingsFile, QStringLiteral("Tamrel"));
        AddToolbarDropDownEntries();
    }
    Form_Resize();
}

// Copies the state of menus, undo lists and filter onto the buttons. Each button is tested first,
// because the layout decides which ones exist.
void frmMain::UpdateToolbarStates()
{
    if (const platform::ui::Button save = Toolbar1->button(QStringLiteral("b")))
        save->setEnabled(mnuFileSave->isEnabled());
    if (const platform::ui::Button undo = Toolbar1->button(QStringLiteral("f")))
        undo->setEnabled(!UndoList.empty());
    if (const platform::ui::Button redo = Toolbar1->button(QStringLiteral("g")))
        redo->setEnabled(!RedoList.empty());
    const std::pair<const char*, bool> pressed[5] = {{"h", mnuViewAdvancedKeys->isChecked()},
                                                     {"i", mnuViewBranchView->isChecked()},
                                                     {"j", m_Filter == KeyFilter::All},
                                                     {"k", m_Filter == KeyFilter::Active},
                                                     {"l", m_Filter == KeyFilter::Inactive}};
    for (const auto& [key, on] : pressed)
        if (const platform::ui::Button button = Toolbar1->button(QString::fromLatin1(key)))
            button->setValue(on);
    if (const platform::ui::Button find = Toolbar1->button(QStringLiteral("d")))
        find->setEnabled(mnuSearchFind->isEnabled());
    if (const platform::ui::Button options = Toolbar1->button(QStringLiteral("m")))
        options->setEnabled(mnuViewOptions->isEnabled());
    if (const platform::ui::Button edit = Toolbar1->button(QStringLiteral("e")))
        edit->setEnabled(mnuEditEditItem->isEnabled());
    if (const platform::ui::Button remove = Toolbar1->button(QStringLiteral("c")))
        remove->setEnabled(mnuEditDelete->isEnabled());
}

// Adds the second command of the save and delete buttons. The key "b" given to the comment entry
// is the one EnableKeyCommands and ListView1_ItemClick search for, so it must match there.
void frmMain::AddToolbarDropDownEntries()
{
    if (const platform::ui::Button save = Toolbar1->button(QStringLiteral("b"))) {
        platform::ui::ButtonMenu entry;
        entry.key = QStringLiteral("a");
        entry.text = mnuFileSavenRestartTC->text();
        entry.enabled = mnuFileSavenRestartTC->isEnabled();
        save->addMenuEntry(entry);
    }
    if (const platform::ui::Button remove = Toolbar1->button(QStringLiteral("c"))) {
        platform::ui::ButtonMenu entry;
        entry.key = QStringLiteral("b");
        entry.text = GetResourceString(140);
        entry.enabled = mnuEditComment->isEnabled();
        remove->addMenuEntry(entry);
    }
}

// Exactly one of panels 4 and 5 stretches: the version panel when it is shown, else the file
// panel, so the free width of the bar is always taken up.
void frmMain::ApplyStatusBarLayout()
{
    platform::ui::StatusPanel* files = StatusBar1->panel(4);
    platform::ui::StatusPanel* version = StatusBar1->panel(5);
    const bool shown = ShowTotalCommanderVersion != 0;
    version->setVisible(shown);
    version->setAutoSize(shown ? platform::ui::StatusPanel::Spring : platform::ui::StatusPanel::Contents);
    files->setAutoSize(shown ? platform::ui::StatusPanel::Contents : platform::ui::StatusPanel::Spring);
    files->setSizePolicy(shown ? QSizePolicy::Preferred : QSizePolicy::Expanding, QSizePolicy::Preferred);
    version->setSizePolicy(shown ? QSizePolicy::Expanding : QSizePolicy::Preferred, QSizePolicy::Preferred);
}

// Shows the version text of a key or generated category; without a version the panel is emptied,
// so no earlier text remains.
void frmMain::ShowKeyVersion(const pugi::xml_node& key)
{
    const QString version = m_Document->GetAttributeValue(key, QStringLiteral("version"));
    QString text;
    if (!version.isEmpty()) {
        text = GetResourceString(3406);
        // Replaces by position and once only, so a "%s" inside the version text itself would be
        // left as it is.
        if (const qsizetype at = text.indexOf(QLatin1String("%s")); at >= 0)
            text.replace(at, 2, version);
    }
    StatusBar1->panel(5)->setText(text);
}

// Fills both image lists again from the chosen icon set. The list view is detached from its images
// first and connected again when they are complete.
void frmMain::ApplyIconSets(bool blnReinitialise)
{
    // 1.
    ListView1->setSmallIcons(nullptr);
    ctlIcons1->hide();
    // 2. and 3.
    if (blnReinitialise)
        ctlIcons1->Init(UseDefaultIcons == 0 ? 1 : 0);
    ctlIcons1->Init(UseDefaultIcons);
    // 4. and 5.
    ctlIcons1->GetIcons(ilsTreeView, QStringLiteral("1,3,4,2,7,5,6"));
    ctlIcons1->GetIcons(ilsListView, QStringLiteral("3,5,13,12,10,8,11,9,7"));
    TreeView1->setImageList(ilsTreeView);
    ListView1->setSmallIcons(ilsListView);
    // 6.
    StatusBar1->setMinimumHeight(ilsTreeView->imageHeight() + 4);
}

// Applies the stored options to the existing controls. The fonts are set before the tab width is
// measured, and the status bar panels come last.
void frmMain::ApplySettings()
{
    // Both forms show the plus and minus signs; the lines between the nodes
    // follow the setting.
    TreeView1->setRootIsDecorated(true);
    TreeView1->setLinesVisible(CategoryTreeLines == 1);
    // The indentation of 100 twips becomes whole pixels: 100 / 15 = 6. The lower bound keeps it at
    // 1 or more at very high resolutions.
    TreeView1->setIndentation(qMax(1, 100 / OnePixelX()));
    const QColor fore = platform::ui::colorFromValue(ForegroundColor);
    const QColor back = platform::ui::colorFromValue(BackgroundColor);
    for (QWidget* view : {static_cast<QWidget*>(TreeView1), static_cast<QWidget*>(ListView1)}) {
        auto* frame = static_cast<QFrame*>(view);
        frame->setFrameShape(FixedBorders == 1 ? QFrame::StyledPanel : QFrame::NoFrame);
        frame->setFrameShadow(FlatUserInterface == 1 ? QFrame::Plain : QFrame::Sunken);
        QPalette palette = view->palette();
        palette.setColor(QPalette::Text, fore);
        palette.setColor(QPalette::Base, back);
        view->setPalette(palette);
    }
    for (const Node& node : TreeView1->nodes())
        node->setForeColor(fore);
    ListView1->setGridLines(CommandListShowLines == 1);
    ListView1->setFullRowSelect(CommandListFullRowSelect == 1);
    if (ValueAligned == 1) {
        // Widths and positions are comma-separated, one entry per column. Missing, unreadable or
        // out-of-range entries are skipped and that column stays as it is.
        const QStringList sizes = ColumnHeadersSize.split(QLatin1Char(','));
        const QStringList positions = ColumnHeadersPosition.split(QLatin1Char(','));
        for (int c = 1; c <= 3; ++c)
            if (c <= sizes.size())
                if (const std::optional<double> width = LeadingNumber(sizes.at(c - 1)); width && *width >= 0)
                    ListView1->setColumnWidthTwips(c, *width);
        for (int c = 1; c <= 3; ++c)
            if (c <= positions.size())
                if (const std::optional<int> place = WholeNumber(positions.at(c - 1)); place && *place >= 1 && *place <= 3)
                    ListView1->setColumnPosition(c, *place);
        ListView1->setHideColumnHeaders(false);
    } else {
        // Name and value share the first column here, so it takes the width of the view less 25
        // pixels, while the other two shrink to nothing and the headings go.
        ListView1->setColumnWidthPixels(1, qMax(0, ListView1->viewport()->width() - 25));
        ListView1->setColumnWidthPixels(2, 0);
        ListView1->setColumnWidthPixels(3, 0);
        ListView1->setHideColumnHeaders(true);
    }
    txtDescriptionBox->setFrameShape(FixedBorders == 1 ? QFrame::StyledPanel : QFrame::NoFrame);
    QPalette description = txtDescriptionBox->palette();
    description.setColor(QPalette::Text, platform::ui::colorFromValue(DescriptionForeColor));
    description.setColor(QPalette::Base, platform::ui::colorFromValue(DescriptionBackColor));
    txtDescriptionBox->setPalette(description);
    QPalette files = File1->palette();
    files.setColor(QPalette::Base, back);
    File1->setPalette(files);
    ApplyFontSettings();
    // The tab width is given in spaces, so it depends on the font just applied: 8 spaces of 4
    // pixels make 32.
    txtDescriptionBox->setTabStopDistance(QFontMetricsF(txtDescriptionBox->font()).horizontalAdvance(QLatin1Char(' ')) *
                                          DescriptionTabWidth);
    // With aligned values the section has its own column, so the panel that names it is needed
    // just for the one-column form.
    StatusBar1->panel(3)->setVisible(ValueAligned == 0);
    ApplyStatusBarLayout();
}

// The description box is left out of the loop because it has font settings of its own.
void frmMain::ApplyFontSettings()
{
    for (QWidget* control : {static_cast<QWidget*>(TreeView1), static_cast<QWidget*>(ListView1),
                             static_cast<QWidget*>(txtInplaceEdit), static_cast<QWidget*>(StatusBar1),
                             static_cast<QWidget*>(File1)})
        ApplyFontToControl(control, true, 0);
    ApplyDescriptionFont(txtDescriptionBox);
}

void frmMain::ApplyDescriptionFont(QWidget* control)
{
    // A size of 0 or less is not passed on, as Qt accepts positive point sizes only; the font then
    // keeps its default size.
    QFont font(DescriptionFontName);
    if (DescriptionFontSize > 0)
        font.setPointSize(DescriptionFontSize);
    // The style is a sum of bits: 1 bold, 2 italic, 4 struck out, 8 underlined. A value of 5 is
    // therefore bold and struck out.
    font.setBold((DescriptionFontStyle & 1) != 0);
    font.setItalic((DescriptionFontStyle & 2) != 0);
    font.setStrikeOut((DescriptionFontStyle & 4) != 0);
    font.setUnderline((DescriptionFontStyle & 8) != 0);
    control->setFont(font);
}

// Adds to whatever the captions hold, so it must run once after they are set; a second run would
// append the hints again. Qt menus show the part after the tab in the shortcut column.
void frmMain::AppendShortcutHints()
{
    // The list handles these keys itself; the captions only name them.
    mnuEditDelete->setText(mnuEditDelete->text() + QStringLiteral("\tDel"));
    mnuEditComment->setText(mnuEditComment->text() + QStringLiteral("\tShift+Del"));
    mnuTreeExport->setText(mnuTreeExport->text() + QStringLiteral("\tCtrl+E"));
    mnuTreeImport->setText(mnuTreeImport->text() + QStringLiteral("\tCtrl+I"));
}

} // namespace tamrel
