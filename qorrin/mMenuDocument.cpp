#include "qorrin/mMenuDocument.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSectionWriter.h"
#include "common/mSequenceMatch.h"
#include "common/mShortCaption.h"
#include "common/mCommonSubsLines.h"
#include "common/mCutOffSave.h"
#include "common/mHostLocation.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/ui/responder.h"
#include "qorrin/shared/cIniSection.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <vector>

namespace qorrin {

using platform::ui::Node;
using platform::ui::Relation;

namespace {

const QString kCrLf = QStringLiteral("\r\n");
constexpr int kRoomStep = 200;

QString TagOf(const Node& node)
{
    return node ? node->tag().toString() : QString();
}

bool IsTag(const QString& tag, const char* name)
{
    return tag.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool HasTag(const Node& node, const char* tag)
{
    return IsTag(TagOf(node), tag);
}

// A caption the format cannot carry: its value reads back as a submenu, a
// separator or a level end.
bool IsUnsavable(const QString& tag, const QString& caption)
{
    if (!caption.isEmpty() && !caption.startsWith(QLatin1Char('-')))
        return false;
    if (IsTag(tag, "t2"))
        return caption.startsWith(QLatin1Char('-'));
    if (IsTag(tag, "t3"))
        return caption.isEmpty() || caption.startsWith(QLatin1Char('-'));
    return false;
}

// Equal texts; one text shared by both is not read. A save compares every
// item with the lines it made last time, and the texts are mostly shared.
bool SameText(const QString& a, const QString& b)
{
    return (a.constData() == b.constData() && a.size() == b.size()) || a == b;
}

// "nameN=value" in one allocation: a save builds a line per key of the menu.
QString KeyLine(QLatin1String name, int number, QStringView value)
{
    char16_t digits[12];
    char16_t* const end = std::end(digits);
    char16_t* first = end;
    const bool negative = number < 0;
    unsigned n = negative ? 0u - unsigned(number) : unsigned(number);
    do {
        *--first = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    if (negative)
        *--first = u'-';
    QString line;
    line.reserve(name.size() + (end - first) + 1 + value.size());
    line.append(name).append(QStringView(first, end)).append(QLatin1Char('=')).append(value);
    return line;
}

// The fields of MenuItemRecord::Spelling, in the order of an item's keys.
enum SpelledField { kSpellMenu, kSpellCmd, kSpellParam, kSpellPath, kSpellKey, kSpellIconic, kSpelledFields };
const char* const kSpelledNames[kSpelledFields] = {"menu", "cmd", "param", "path", "key", "iconic"};

// A stored value as the reader gives it.
QString SpelledValueAsRead(const QString& stored)
{
    cIniSection section;
    section.AddKey(QStringLiteral("v=") + stored);
    return section.GetKeyValue(QStringLiteral("v"));
}

// A value as a save writes it: the file's spelling while it reads as the
// value, else quoted where needed (`quote`) or as it stands.
QString Spelled(const MenuItemRecord& r, int field, const QString& value, bool quote)
{
    if (!r.Spelling.isEmpty()) {
        const QString& stored = r.Spelling.at(field);
        if (!stored.isNull() && SpelledValueAsRead(stored) == value)
            return stored;
    }
    return quote ? QuoteValueIfNeeded(value) : value;
}

void ShowInfo(const QString& text, const QString& title)
{
    platform::ui::msgBox(text, platform::ui::Buttons::OK, platform::ui::MessageIcon::Information, 1, title);
}

} // namespace

MenuDocument::MenuDocument(platform::ui::TreeView& tree, MenuDocumentHost& host, MenuDocumentSettings settings)
    : Tree(tree), Settings(std::move(settings)), m_host(host)
{
    if (Settings.MaxItems < 200)
        Settings.MaxItems = 200;
}

QString MenuDocument::HostSection() const
{
    return Settings.Mode == 2 ? QStringLiteral("DirMenu") : QStringLiteral("user");
}

// The first record made with a key. Records are only appended and editing
// only empties keys, so while that record still holds the key it is the first.
void MenuDocument::Remember(int index)
{
    if (!MenuItems[index].NodeKey.isEmpty() && !m_keyIndex.contains(MenuItems[index].NodeKey.toCaseFolded()))
        m_keyIndex.insert(MenuItems[index].NodeKey.toCaseFolded(), index);
}

int MenuDocument::FindItemIndex(const QString& nodeKey) const
{
    // The tree's keys are mostly in folded form already: a save looks up
    // every node's key.
    auto hint = m_keyIndex.constFind(nodeKey);
    if (hint == m_keyIndex.constEnd())
        hint = m_keyIndex.constFind(nodeKey.toCaseFolded());
    if (hint != m_keyIndex.constEnd() && *hint <= MenuItemsCount
        && MenuItems[*hint].NodeKey.compare(nodeKey, Qt::CaseInsensitive) == 0)
        return *hint;
    for (int i = 0; i <= MenuItemsCount; ++i)
        if (MenuItems[i].NodeKey.compare(nodeKey, Qt::CaseInsensitive) == 0)
            return i;
    return MenuItemsCount + 1;
}

void MenuDocument::NextRecordIndex()
{
    ++MenuItemsCount;
    if (MenuItemsCount > 0 && MenuItemsCount % kRoomStep == 0)
        MenuItems.resize(MenuItemsCount + kRoomStep + 1);
}

void MenuDocument::NewItemRecord(const QString& nodeKey, const QString& caption)
{
    NextRecordIndex();
    MenuItemRecord record;
    for (QString* f : {&record.Cmd, &record.Param, &record.Path, &record.ShortcutKey, &record.Iconic,
                       &record.ShortcutsRefKey, &record.ShortcutsRefValue, &record.ShortcutsWinRefKey,
                       &record.ShortcutsWinRefValue, &record.AliasRefKey, &record.AliasRefValue, &record.Menu,
                       &record.Button})
        *f = DataNotFoundString;
    record.NodeKey = nodeKey;
    record.Caption = caption;
    MenuItems[MenuItemsCount] = std::move(record);
    Remember(MenuItemsCount);
}

QString MenuDocument::Caption(const Node& node) const
{
    if (!node)
        return {};
    QString shown = node->text();
    // Only a text of the shortened length can stand for a longer one.
    if (shown.size() != CaptionRoom + 1)
        return shown;
    const int index = FindItemIndex(node->key());
    if (index <= MenuItemsCount && ShortCaption(MenuItems[index].WholeCaption) == shown)
        return MenuItems[index].WholeCaption;
    return shown;
}

void MenuDocument::SetCaption(const Node& node, const QString& caption)
{
    if (!node)
        return;
    const int index = FindItemIndex(node->key());
    if (index <= MenuItemsCount)
        MenuItems[index].WholeCaption = caption;
    node->setText(ShortCaption(caption));
}

std::vector<NamedItem> MenuDocument::NamedItems() const
{
    std::vector<NamedItem> items;
    items.reserve(Tree.nodes().size());
    for (const Node& node : Tree.nodes())
        items.push_back({node->key(), Caption(node), HasTag(node, "t2")});
    return items;
}

void MenuDocument::ResetTree()
{
    Tree.setVisible(false);
    Tree.clear();
    MenuItemsCount = -1;
    m_keyIndex.clear();
    m_trailingLevelEnds.clear();
    m_openAtEnd = 0;
    m_itemLines.clear();
    MenuItems.assign(kRoomStep + 1, MenuItemRecord());
    const QString caption = Settings.RootCaption.isEmpty() ? GetResourceString(509 + Settings.Mode) : Settings.RootCaption;
    mtvRootNode = Tree.add({}, Relation::Last, QStringLiteral("i1"), caption, QStringLiteral("i1"));
    mtvRootNode->setTag(QStringLiteral("t4"));
    mtvRootNode->setExpanded(true);
    mtvSelectedNode = mtvRootNode;
    NewItemRecord(QStringLiteral("i1"), caption);
    MenuItems[MenuItemsCount].WholeCaption = caption;
    m_host.NodeClick(mtvRootNode);
    mtvRootNode->setImage(QStringLiteral("i1"));
    Tree.setVisible(true);
}

void MenuDocument::RecountItems()
{
    int count = -1;
    for (const Node& node : Tree.nodes())
        count += HasTag(node, "t3") ? (Settings.Mode == 3 ? 0 : 2) : 1;
    mlngMenuLineCount = count;
}

bool MenuDocument::CheckItemLimit(int lines)
{
    if (Settings.Mode == 3 || mlngMenuLineCount + lines < Settings.MaxItems) {
        mlngMenuLineCount += lines;
        return false;
    }
    QString text = GetResourceString(Settings.Mode == 1 ? 3054 : 3053);
    text.replace(QStringLiteral("199"), QString::number(Settings.MaxItems - 1), Qt::CaseInsensitive);
    ShowInfo(text, Settings.Title);
    return true;
}

void MenuDocument::ResetTreeHighlight()
{
    for (const Node& node : Tree.nodes()) {
        const Node parent = node->parent();
        if (HasTag(node, "t1")) {
            node->setForeColor(Settings.SeparatorLineForecolor);
        } else {
            const bool broken = node->image().toString().compare(QLatin1String("i8"), Qt::CaseInsensitive) == 0;
            node->setForeColor(broken ? Settings.BrokenLinkForeColor : Settings.ForegroundColor);
            if (parent)
                parent->setForeColor(Settings.ForegroundColor);
            if (parent)
                parent->setBackColor(Settings.BackgroundColor);
        }
        node->setBackColor(Settings.BackgroundColor);
        if (parent)
            parent->setBold(false);
        if (HasTag(node, "t1") || HasTag(node, "t2")) {
            if (parent)
                parent->setImage(QStringLiteral("i2"));
        } else {
            node->setImage(QStringLiteral("i2"));
        }
    }
    if (mtvRootNode)
        mtvRootNode->setImage(QStringLiteral("i1"));
}

void MenuDocument::ReadMenuSection(const QString& file, bool addToRecentFiles, int progressTextId)
{
    ResetTree();
    ++Generation;
    ReadError.clear();
    OfferCutOffSaveRestore(file);
    // The INI engine reads a file it cannot open as an empty one: say why
    // instead of "does not contain", and keep the file from being saved over.
    if (platform::pathExists(file))
        if (const platform::Result<QByteArray> bytes = platform::readFile(file); !bytes) {
            ReadError = bytes.error();
            platform::ui::msgBox(GetResourceString(3800) + kCrLf + ReadError, platform::ui::Buttons::OK,
                                 platform::ui::MessageIcon::Critical, 1, Settings.Title);
            m_host.SetDocumentChanged(false, {});
            return;
        }
    if (m_host.CheckHostRestriction(file))
        return;
    Node parent = mtvRootNode;
    bool nothingRead = true;
    Profile->ReadSectionKeysNameAndValue(HostSection(), file, cProfile::WholeSectionRoom);
    SectionAsRead.clear();
    for (int i = 0; i <= Profile->SectionKeysNameAndValueCount; ++i)
        SectionAsRead << Profile->SectionKeysNameAndValueList(i);
    cIniSection section;
    // Values in quotes of the user's own, by folded name: few or none.
    QHash<QString, QString> quoted;
    for (const QString& line : SectionAsRead) {
        section.AddKey(line);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QStringView raw = equals > 0 ? QStringView(line).sliced(equals + 1).trimmed() : QStringView();
        auto isQuote = [](QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\''); };
        if (!raw.isEmpty() && (isQuote(raw.front()) || isQuote(raw.back()))) {
            const QString name = QStringView(line).first(equals).trimmed().toString().toCaseFolded();
            if (!quoted.contains(name))
                quoted.insert(name, raw.toString());
        }
    }
    QStringList strays;
    int depth = 0;
    m_host.BeginProgress(GetResourceString(progressTextId), section.Keys().Count() + 1);
    for (;;) {
        m_host.StepProgress();
        const int n = ++mlngNodeKeyCounter;
        const QString number = QString::number(n);
        const QString value = section.GetKeyValue(QStringLiteral("menu") + number);
        if (value == DataNotFoundString)
            break;
        NextRecordIndex();
        MenuItemRecord& record = MenuItems[n];
        record = MenuItemRecord();
        record.ReadAs = n - 1;
        const QString key = QStringLiteral("k") + number;
        record.NodeKey = key;
        Remember(n);
        record.Caption = value;
        record.Cmd = section.GetKeyValue(QStringLiteral("cmd") + number);
        record.Param = section.GetKeyValue(QStringLiteral("param") + number);
        record.Path = section.GetKeyValue(QStringLiteral("path") + number);
        record.ShortcutKey = section.GetKeyValue(QStringLiteral("key") + number);
        record.Iconic = section.GetKeyValue(QStringLiteral("iconic") + number);
        for (QString* f : {&record.ShortcutsRefKey, &record.ShortcutsRefValue, &record.ShortcutsWinRefKey,
                           &record.ShortcutsWinRefValue, &record.AliasRefKey, &record.AliasRefValue, &record.Menu,
                           &record.Button})
            *f = DataNotFoundString;
        if (!quoted.isEmpty()) {
            const QString* values[kSpelledFields] = {&record.Caption, &record.Cmd, &record.Param,
                                                     &record.Path, &record.ShortcutKey, &record.Iconic};
            for (int f = 0; f < kSpelledFields; ++f) {
                const auto hit = quoted.constFind(QLatin1String(kSpelledNames[f]) + number);
                if (hit == quoted.constEnd() || SpelledValueAsRead(*hit) != *values[f]
                    || QuoteValueIfNeeded(*values[f]) == *hit)
                    continue;
                if (record.Spelling.isEmpty())
                    record.Spelling = QStringList(kSpelledFields);
                record.Spelling[f] = *hit;
            }
        }

        if (value.startsWith(QLatin1String("--"))) {
            // A level end at the top level ends nothing; it is kept for the
            // next top-level item, so that a save leaves it where it was.
            if (parent != mtvRootNode) {
                const int closed = FindItemIndex(parent->key());
                if (closed <= MenuItemsCount)
                    MenuItems[closed].LevelEnd = value;
                parent = parent->parent();
                --depth;
                nothingRead = false;
            } else {
                strays << value;
            }
            continue;
        }
        if (parent == mtvRootNode)
            record.StrayLevelEnds.swap(strays);
        if (value == QLatin1String("-")) {
            record.WholeCaption = Settings.SeparatorCaption;
            const Node node = Tree.add(parent, Relation::Child, key, ShortCaption(Settings.SeparatorCaption), QStringLiteral("i4"));
            node->setTag(QStringLiteral("t1"));
            node->setForeColor(Settings.SeparatorLineForecolor);
            node->setBackColor(Settings.BackgroundColor);
        } else if (value.startsWith(QLatin1Char('-'))) {
            if (depth >= platform::ui::kMaxTreeDepth) {
                // Refused whole, and never saved over: a save would write
                // the part read.
                ResetTree();
                ReadError = InsertText(GetResourceString(3812), QString::number(platform::ui::kMaxTreeDepth));
                m_host.EndProgress();
                platform::ui::msgBox(GetResourceString(3800) + kCrLf + ReadError, platform::ui::Buttons::OK,
                                     platform::ui::MessageIcon::Critical, 1, Settings.Title);
                m_host.SetDocumentChanged(false, {});
                return;
            }
            record.WholeCaption = value.mid(1);
            const Node node = Tree.add(parent, Relation::Child, key, ShortCaption(record.WholeCaption), QStringLiteral("i2"),
                                       QStringLiteral("i3"));
            node->setTag(QStringLiteral("t3"));
            node->setForeColor(Settings.ForegroundColor);
            node->setBackColor(Settings.BackgroundColor);
            parent = node;
            ++depth;
        } else {
            record.WholeCaption = value;
            const Node node = Tree.add(parent, Relation::Child, key, ShortCaption(value), QStringLiteral("i6"));
            node->setTag(QStringLiteral("t2"));
        }
        nothingRead = false;
    }
    m_trailingLevelEnds = strays;
    m_openAtEnd = depth;
    if (nothingRead)
        ShowInfo(GetResourceString(Settings.Mode == 1 ? 3062 : 3061), Settings.Title);
    mtvRootNode->setExpanded(true);
    if (const Node first = mtvRootNode->child()) {
        mtvSelectedNode = first;
        m_host.NodeClick(first);
        Tree.setSelectedItem(first);
        if (HasTag(first, "t3"))
            first->setImage(QStringLiteral("i3"));
    }
    if (addToRecentFiles)
        m_host.AddRecentFile(file);
    m_host.SetDocumentChanged(false, {});
    m_host.MarkUsedShortcutKeys();
    m_host.ResetHotkeyRefs();
    for (const char* hostSection : {"Shortcuts", "ShortcutsWin", "Alias"})
        m_host.ReadStartMenuHotkeyRefs(QString::fromLatin1(hostSection));
    RecountItems();
    m_host.EndProgress();
    Tree.setFocus();
}

Node MenuDocument::FindUnsavableItem() const
{
    for (const Node& node : Tree.nodes())
        if (IsUnsavable(TagOf(node), Caption(node)))
            return node;
    return {};
}

QStringList MenuDocument::MenuLines()
{
    m_lines.clear();
    m_closings.clear();
    m_entryRecords.clear();
    m_lineNumber = 0;
    m_nodesWalked = 0;
    m_unsavableWalked = false;
    if (mtvRootNode && mtvRootNode->child())
        WriteMenuLines(mtvRootNode->child());
    for (const QString& value : m_trailingLevelEnds) {
        m_lines << KeyLine(QLatin1String("menu"), ++m_lineNumber, value);
        m_closings.push_back(false);
        m_entryRecords.push_back(-1);
    }
    // The end of the section closed these when the menu was read; the host
    // reads the same without their level ends, so none are added.
    for (int open = m_openAtEnd; open > 0 && !m_closings.empty() && m_closings.back(); --open) {
        m_lines.removeLast();
        m_closings.pop_back();
        m_entryRecords.pop_back();
    }
    QStringList lines;
    lines.swap(m_lines);
    m_closings.clear();
    return lines;
}

std::vector<int> MenuDocument::KnownEntries() const
{
    std::vector<int> known;
    known.reserve(m_entryRecords.size());
    std::vector<bool> taken;
    for (const int record : m_entryRecords) {
        int entry = record >= 0 && record <= MenuItemsCount ? MenuItems[std::size_t(record)].ReadAs : -1;
        if (entry >= 0) {
            if (taken.size() <= std::size_t(entry))
                taken.resize(std::size_t(entry) + 1, false);
            // Never one entry as read twice: a second is new.
            if (taken[std::size_t(entry)])
                entry = -1;
            else
                taken[std::size_t(entry)] = true;
        }
        known.push_back(entry);
    }
    return known;
}

void MenuDocument::RenumberAsWritten()
{
    ++Generation;
    for (int r = 0; r <= MenuItemsCount; ++r)
        MenuItems[std::size_t(r)].ReadAs = -1;
    for (std::size_t e = 0; e < m_entryRecords.size(); ++e)
        if (const int record = m_entryRecords[e]; record >= 0 && record <= MenuItemsCount)
            MenuItems[std::size_t(record)].ReadAs = int(e);
}

void MenuDocument::ForgetEntriesAsRead()
{
    ++Generation;
    for (int r = 0; r <= MenuItemsCount; ++r)
        MenuItems[std::size_t(r)].ReadAs = -1;
}

int MenuDocument::LinesBefore(const Node& node) const
{
    if (!node || node->parent() != mtvRootNode)
        return 0;
    const int index = FindItemIndex(node->key());
    return index <= MenuItemsCount ? int(MenuItems[index].StrayLevelEnds.size()) : 0;
}

const QStringList& MenuDocument::ItemLines(int index, int n, const QString& caption)
{
    const MenuItemRecord& r = MenuItems[index];
    if (m_itemLines.size() <= std::size_t(index))
        m_itemLines.resize(std::size_t(index) + 1);
    ItemLinesMade& made = m_itemLines[std::size_t(index)];
    if (made.Number == n && SameText(made.Caption, caption) && SameText(made.Cmd, r.Cmd)
        && SameText(made.Param, r.Param) && SameText(made.Path, r.Path) && SameText(made.ShortcutKey, r.ShortcutKey)
        && SameText(made.Iconic, r.Iconic) && SameText(made.NotFound, DataNotFoundString))
        return made.Lines;
    made = {n, caption, r.Cmd, r.Param, r.Path, r.ShortcutKey, r.Iconic, DataNotFoundString, {}};
    auto present = [](const QString& v) { return v.compare(DataNotFoundString, Qt::CaseInsensitive) != 0; };
    made.Lines << KeyLine(QLatin1String("menu"), n, Spelled(r, kSpellMenu, caption, true));
    if (present(r.Cmd))
        made.Lines << KeyLine(QLatin1String("cmd"), n, Spelled(r, kSpellCmd, r.Cmd, true));
    if (present(r.Param))
        made.Lines << KeyLine(QLatin1String("param"), n, Spelled(r, kSpellParam, r.Param, true));
    if (present(r.Path))
        made.Lines << KeyLine(QLatin1String("path"), n, Spelled(r, kSpellPath, r.Path, true));
    if (present(r.ShortcutKey))
        made.Lines << KeyLine(QLatin1String("key"), n, Spelled(r, kSpellKey, r.ShortcutKey, false));
    if (present(r.Iconic))
        made.Lines << KeyLine(QLatin1String("iconic"), n, Spelled(r, kSpellIconic, r.Iconic, false));
    return made.Lines;
}

void MenuDocument::WriteMenuLines(const Node& first)
{
    // A menuN line, the entry of record `record` (-1: a level end).
    auto add = [this](const char* key, int n, const QString& value, int record) {
        m_lines << KeyLine(QLatin1String(key), n, value);
        m_closings.push_back(false);
        m_entryRecords.push_back(record);
    };
    // The submenu's own level end as read, else "--" (one the writer made up).
    auto close = [this](const Node& submenu) {
        const int index = FindItemIndex(submenu->key());
        const QString read = index <= MenuItemsCount ? MenuItems[index].LevelEnd : QString();
        m_lines << KeyLine(QLatin1String("menu"), ++m_lineNumber, read.isEmpty() ? QStringView(u"--") : QStringView(read));
        m_closings.push_back(read.isEmpty());
        m_entryRecords.push_back(-1);
    };
    const Node parent = first->parent();
    const bool topLevel = parent == mtvRootNode;
    // The level as a list: a step to the next sibling looks for the node
    // among its parent's children.
    const std::vector<Node> level = parent ? parent->childNodes() : std::vector<Node>{first};
    for (const Node& node : level) {
        m_host.StepProgress();
        const int index = FindItemIndex(node->key());
        if (topLevel && index <= MenuItemsCount)
            for (const QString& value : MenuItems[index].StrayLevelEnds)
                add("menu", ++m_lineNumber, value, -1);
        const int n = ++m_lineNumber;
        const int record = index <= MenuItemsCount ? index : -1;
        const QString tag = TagOf(node);
        ++m_nodesWalked;
        if (IsTag(tag, "t1")) {
            add("menu", n, QStringLiteral("-"), record);
            continue;
        }
        const QString caption = Caption(node);
        m_unsavableWalked = m_unsavableWalked || IsUnsavable(tag, caption);
        if (IsTag(tag, "t3")) {
            // Quoted when the caption ends with blanks, so that they survive.
            add("menu", n,
                index <= MenuItemsCount ? Spelled(MenuItems[index], kSpellMenu, QLatin1Char('-') + caption, true)
                                        : QuoteValueIfNeeded(QLatin1Char('-') + caption),
                record);
            if (node->child())
                WriteMenuLines(node->child());
            else
                close(node);
        } else if (index <= MenuItemsCount) {
            const QStringList& lines = ItemLines(index, n, caption);
            m_lines.append(lines);
            m_closings.insert(m_closings.end(), std::size_t(lines.size()), false);
            m_entryRecords.push_back(record);
        } else {
            add("menu", n, QuoteValueIfNeeded(caption), -1);
        }
    }
    if (parent && !topLevel)
        close(parent);
}

void MenuDocument::RememberSection(const QString& hostSettingsFile)
{
    Profile->ReadSectionKeysNameAndValue(HostSection(), hostSettingsFile, cProfile::WholeSectionRoom);
    SectionAsRead.clear();
    for (int i = 0; i <= Profile->SectionKeysNameAndValueCount; ++i)
        SectionAsRead << Profile->SectionKeysNameAndValueList(i);
}

bool MenuDocument::SaveMenuSection(const QString& hostSettingsFile, bool blnExport)
{
    // Only the lines that differ from the section as read are written, so
    // the rest of the user's section, and another program's changes to it,
    // stay as they are.
    m_host.BeginProgress(GetResourceString(blnExport ? 3253 : 3026), Tree.count() + 2);
    const QStringList lines = MenuLines();
    m_host.EndProgress();
    // The walk that made the lines checked every caption when it met every
    // node but the root; else, or when it met a bad one, the tree is
    // searched for the first.
    const bool allChecked = m_nodesWalked + 1 == Tree.count() && mtvRootNode
                           && !IsUnsavable(TagOf(mtvRootNode), Caption(mtvRootNode));
    if (const Node bad = allChecked && !m_unsavableWalked ? Node() : FindUnsavableItem()) {
        mtvSelectedNode = bad;
        Tree.setSelectedItem(bad);
        m_host.NodeClick(bad);
        platform::ui::msgBox(InsertText(GetResourceString(3810), bad->text()),
                             platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1, Settings.Title);
        return false;
    }
    if (!ReadError.isEmpty()) {
        platform::ui::msgBox(GetResourceString(3800) + kCrLf + ReadError, platform::ui::Buttons::OK,
                             platform::ui::MessageIcon::Critical, 1, Settings.Title);
        return false;
    }
    QStringList written;
    bool differs = false;
    LastSaveWrote = false;
    const std::vector<int> known = KnownEntries();
    std::vector<int> writtenAs;
    const platform::Result<SectionWriteOutcome> outcome = WriteMenuSection(
        HostSection(), SectionAsRead, lines, hostSettingsFile, Ask, &written, &differs, &known, &writtenAs);
    platform::Result<> result;
    if (!outcome)
        result = platform::Result<>::failure(outcome.error());
    else if (*outcome == SectionWriteOutcome::Cancelled)
        return false;
    if (result)
        result = Profile->Flush();
    if (!result) {
        Profile->Discard();
        platform::ui::msgBox(QStringLiteral("I/O error!") + kCrLf + result.error() + kCrLf + hostSettingsFile,
                             platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1, Settings.Title);
        return false;
    }
    LastSaveWrote = *outcome == SectionWriteOutcome::Written;
    if (differs) {
        // The file's section is not the tree's (the other program's version
        // kept or merged in): the window shows the file, and the next save
        // compares with it. What refers to an item by its record follows it
        // there: by the merge, which knows each entry written; else found by
        // what the file holds of it.
        std::vector<int> newRecord(std::size_t(std::max(MenuItemsCount, 0)) + 1, 0);
        for (int r = 1; r <= MenuItemsCount; ++r)
            if (MenuItems[std::size_t(r)].NodeKey.isEmpty())
                newRecord[std::size_t(r)] = -1;
        const std::vector<std::pair<int, QString>> before = writtenAs.empty() ? ItemTexts() : std::vector<std::pair<int, QString>>();
        // Open submenus and the selection stay on their entries.
        std::vector<int> open;
        for (const Node& node : Tree.nodes())
            if (node != mtvRootNode && node->expanded() && node->children() > 0)
                open.push_back(FindItemIndex(node->key()));
        const int selected = mtvSelectedNode && mtvSelectedNode->isValid() && mtvSelectedNode != mtvRootNode
                                 ? FindItemIndex(mtvSelectedNode->key())
                                 : -1;
        m_host.BeforeReadAgain();
        ResetNodeKeyCounter();
        ReadMenuSection(hostSettingsFile, !blnExport, 3027);
        if (!writtenAs.empty()) {
            // Record n holds the file's menuN: the written entry n - 1.
            for (std::size_t k = 0; k < writtenAs.size(); ++k) {
                const int entry = writtenAs[k];
                if (entry < 0 || std::size_t(entry) >= m_entryRecords.size())
                    continue;
                const int record = m_entryRecords[std::size_t(entry)];
                if (record > 0 && record < int(newRecord.size()) && int(k) + 1 <= MenuItemsCount)
                    newRecord[std::size_t(record)] = int(k) + 1;
            }
        } else {
            const std::vector<std::pair<int, QString>> after = ItemTexts();
            std::vector<size_t> a, b;
            a.reserve(before.size());
            b.reserve(after.size());
            for (const auto& item : before)
                a.push_back(qHash(item.second));
            for (const auto& item : after)
                b.push_back(qHash(item.second));
            for (const auto& [i, j] : MatchSequences(a, b, [&](int i, int j) {
                     return before[std::size_t(i)].second == after[std::size_t(j)].second;
                 }))
                if (before[std::size_t(i)].first < int(newRecord.size()))
                    newRecord[std::size_t(before[std::size_t(i)].first)] = after[std::size_t(j)].first;
        }
        auto nodeOf = [&](int record) {
            const int now = record > 0 && record < int(newRecord.size()) ? newRecord[std::size_t(record)] : 0;
            return now > 0 && now <= MenuItemsCount && !MenuItems[std::size_t(now)].NodeKey.isEmpty()
                       ? Tree.node(MenuItems[std::size_t(now)].NodeKey)
                       : Node();
        };
        for (const int record : open)
            if (const Node node = nodeOf(record); node && node->children() > 0)
                node->setExpanded(true);
        if (const Node node = nodeOf(selected)) {
            mtvSelectedNode = node;
            Tree.setSelectedItem(node);
            node->ensureVisible();
            m_host.NodeClick(node);
        }
        m_host.AfterReadAgain(newRecord);
        return true;
    }
    // The next save compares with what this one wrote.
    SectionAsRead = written;
    RenumberAsWritten();
    if (blnExport)
        return true;
    m_host.SetDocumentChanged(false, {});
    m_host.AddRecentFile(hostSettingsFile);
    return true;
}

std::vector<std::pair<int, QString>> MenuDocument::ItemTexts() const
{
    std::vector<std::pair<int, QString>> items;
    if (!mtvRootNode)
        return items;
    const QChar unit(0x1f);
    std::vector<Node> pending;
    for (Node node = mtvRootNode->child(); node;) {
        const int r = FindItemIndex(node->key());
        if (r >= 1 && r <= MenuItemsCount) {
            const MenuItemRecord& record = MenuItems[std::size_t(r)];
            items.push_back({r, TagOf(node) + unit + Caption(node) + unit + record.Cmd + unit + record.Param + unit
                                    + record.Path + unit + record.ShortcutKey + unit + record.Iconic});
        }
        // Depth first, as the lines run.
        if (const Node child = node->child()) {
            pending.push_back(node);
            node = child;
            continue;
        }
        node = node->next();
        while (!node && !pending.empty()) {
            node = pending.back()->next();
            pending.pop_back();
        }
    }
    return items;
}

void MenuDocument::ReadExtendedCommands(ExtendedCommandFile& file, const QString& path, const Node& fileNode)
{
    OfferCutOffSaveRestore(path);
    file.Read(path);
    AddExtendedCommandNodes(file, fileNode);
}

void MenuDocument::AddExtendedCommandNodes(const ExtendedCommandFile& file, const Node& fileNode)
{
    const int index = &file == &UsercmdFile ? 0 : 1;
    for (const ExtendedCommand& c : file.Commands()) {
        m_host.StepProgress();
        const QString key = QStringLiteral("k") + QString::number(++mlngNodeKeyCounter);
        NewItemRecord(key, c.Name);
        MenuItemRecord& r = MenuItems[MenuItemsCount];
        r.Cmd = c.Cmd;
        r.Param = c.Param;
        r.Path = c.Path;
        r.Iconic = c.Iconic;
        r.Menu = c.Menu;
        r.Button = c.Button;
        r.Source = c.Source;
        r.SourceFile = index;
        r.WholeCaption = c.Name;
        const Node node = Tree.add(fileNode, Relation::Child, key, ShortCaption(c.Name), QStringLiteral("i6"));
        node->setTag(QStringLiteral("t2"));
    }
}

void MenuDocument::LoadExtendedCommandFiles(const QString& hostSettingsFile, bool addToRecentFiles, bool autoExpand)
{
    ResetTree();
    ++Generation;
    CommandFilesAnswered.clear();
    auto addFileNode = [this](const QString& key, const QString& caption) {
        const Node node = Tree.add(mtvRootNode, Relation::Child, key, caption, QStringLiteral("i2"), QStringLiteral("i3"));
        node->setTag(QStringLiteral("t3"));
        NewItemRecord(key, caption);
        SetCaption(node, caption);
        return node;
    };
    const Node usercmd = addFileNode(QStringLiteral("Usercmd.ini"), QStringLiteral("Usercmd.ini"));
    m_host.BeginProgress(GetResourceString(3250), 100);
    UsercmdPath = GetFolderFromPath(hostSettingsFile) + QStringLiteral("Usercmd.ini");
    ReadExtendedCommands(UsercmdFile, UsercmdPath, usercmd);
    CompanionPath = GetHostMenuOrLanguageFile(true, false);
    const Node companion = addFileNode(QStringLiteral("Wcmd_Eng.ini"), CompanionPath.mid(CompanionPath.lastIndexOf(QLatin1Char('\\')) + 1));
    ReadExtendedCommands(CompanionFile, CompanionPath, companion);
    mtvRootNode->setExpanded(true);
    mtvSelectedNode = autoExpand && usercmd->child() ? usercmd->child() : usercmd;
    m_host.NodeClick(mtvSelectedNode);
    Tree.setSelectedItem(mtvSelectedNode);
    m_host.SetDocumentChanged(false, {});
    Tree.setFocus();
    if (addToRecentFiles)
        m_host.AddRecentFile(hostSettingsFile);
    RecountItems();
    m_host.EndProgress();
}

bool MenuDocument::SaveExtendedCommands(const std::array<bool, kCommandFiles>& leftOut)
{
    const QString keys[kCommandFiles] = {QStringLiteral("Usercmd.ini"), QStringLiteral("Wcmd_Eng.ini")};
    ExtendedCommandFile* files[kCommandFiles] = {&UsercmdFile, &CompanionFile};
    const std::array<QString, kCommandFiles> paths = {UsercmdPath, CompanionPath};
    std::array<Node, kCommandFiles> fileNodes;
    std::array<std::vector<ExtendedCommand>, kCommandFiles> commands;
    std::array<const ExtendedCommandFile*, kCommandFiles> read{};
    LastCommandFilesSaved = {};
    // The selected command: its file and place there.
    int selectedFile = -1;
    std::size_t selectedAt = 0;
    for (int f = 0; f < kCommandFiles; ++f) {
        fileNodes[std::size_t(f)] = Tree.node(keys[f]);
        if (!fileNodes[std::size_t(f)])
            return false;
        if (!leftOut[std::size_t(f)])
            read[std::size_t(f)] = files[f];
        for (Node child = fileNodes[std::size_t(f)]->child(); child; child = child->next()) {
            const int index = FindItemIndex(child->key());
            if (index > MenuItemsCount)
                continue;
            const MenuItemRecord& r = MenuItems[index];
            if (child == mtvSelectedNode) {
                selectedFile = f;
                selectedAt = commands[std::size_t(f)].size();
            }
            commands[std::size_t(f)].push_back(
                {Caption(child), r.Cmd, r.Param, r.Path, r.Iconic, r.Menu, r.Button, r.Source, r.SourceFile, r.Copy});
        }
    }
    const CommandFilesSaved saved = WriteCommandFiles(paths, read, commands, Settings.Title, Ask, CommandFilesAnswered);
    if (saved.Cancelled)
        return false;
    CommandFilesAnswered = saved.Failed ? saved.Answered : decltype(CommandFilesAnswered)();
    LastCommandFilesSaved = saved.Holds;
    // Where the selected command stands now.
    int selectFile = -1;
    QString selectName;
    if (selectedFile >= 0 && selectedAt < saved.Commands[std::size_t(selectedFile)].size()) {
        const CommandFilesMerge::Landed& landed = saved.Commands[std::size_t(selectedFile)][selectedAt];
        selectFile = landed.File;
        selectName = landed.Name;
    }
    // A command moved into a file this save wrote from one it did not write,
    // which still holds it as read: it stays that command (the next save
    // takes it out there), and is its copy here too.
    struct Moved {
        int File;
        QString Name;
        int From, Source;
    };
    // A file not written while the other was becomes what the save meant
    // for it, read as it was found: the next save finishes that save, and
    // a command the merge put into it, took out of it or let the other
    // program keep there is that command, by the merge's pairing.
    std::array<bool, kCommandFiles> rebased{};
    for (int f = 0; f < kCommandFiles; ++f)
        rebased[std::size_t(f)] = saved.Failed && !saved.Holds[std::size_t(f)] && saved.Holds[std::size_t(1 - f)] &&
                                  read[std::size_t(f)] && !saved.Meant[std::size_t(f)].isNull();
    std::vector<Moved> moved;
    for (int f = 0; f < kCommandFiles; ++f)
        for (std::size_t i = 0; i < commands[std::size_t(f)].size() && i < saved.Commands[std::size_t(f)].size(); ++i) {
            const ExtendedCommand& c = commands[std::size_t(f)][i];
            const CommandFilesMerge::Landed& landed = saved.Commands[std::size_t(f)][i];
            if (c.SourceFile >= 0 && c.SourceFile < kCommandFiles && c.Source >= 0 && landed.File >= 0 &&
                landed.File != c.SourceFile && saved.Holds[std::size_t(landed.File)] &&
                !saved.Holds[std::size_t(c.SourceFile)]) {
                // The copy left there: as read, or as found where that file is read again.
                const int source = !rebased[std::size_t(c.SourceFile)]    ? c.Source
                                   : landed.TheirsFile == c.SourceFile ? landed.TheirsSection
                                                                         : -1;
                if (source >= 0)
                    moved.push_back({landed.File, landed.Name, c.SourceFile, source});
            } else if (c.Source >= 0 && landed.File >= 0 && landed.File == c.SourceFile && saved.Holds[std::size_t(landed.File)] &&
                       landed.TheirsFile >= 0 && landed.TheirsFile != landed.File && landed.TheirsSection >= 0 &&
                       !saved.Holds[std::size_t(landed.TheirsFile)] && rebased[std::size_t(landed.TheirsFile)]) {
                // Written where the user has it while the other program's
                // version, moved into the file not written, stays there: that
                // copy is the command too, as after a move the save finished
                // in one file.
                moved.push_back({landed.File, landed.Name, landed.TheirsFile, landed.TheirsSection});
            }
        }
    // A command the save meant for a file read again as found: the section
    // of the other program's version the merge paired it with (its own
    // command, or the other program's alone under that name), else new.
    int rebasedFile = -1;
    auto SourceAsFound = [&](const QString& name) {
        const int f = rebasedFile;
        for (int from = 0; from < kCommandFiles; ++from)
            for (const CommandFilesMerge::Landed& landed : saved.Commands[std::size_t(from)])
                if (landed.File == f && landed.Name.compare(name, Qt::CaseInsensitive) == 0)
                    return landed.TheirsFile == f ? landed.TheirsSection : -1;
        const std::vector<ExtendedCommandFile::Section>& sections = files[f]->Sections;
        for (std::size_t s = 0; s < sections.size(); ++s)
            if (sections[s].IsCommand && sections[s].Name.compare(name, Qt::CaseInsensitive) == 0)
                return int(s);
        return -1;
    };
    bool rebuilt = false;
    for (int f = 0; f < kCommandFiles; ++f) {
        rebasedFile = f;
        if (!saved.Holds[std::size_t(f)] && !rebased[std::size_t(f)])
            continue;
        ++Generation;
        // The next save compares with the file as this one left it (our own
        // write, not another program's change), and the window shows it:
        // what the other program changed and the user kept comes in.
        ExtendedCommandFile& file = *files[f];
        file.ReadError.clear();
        ExtendedCommandFile meant;
        if (rebased[std::size_t(f)]) {
            file.ReadBytes(saved.Found[std::size_t(f)].value_or(QByteArray()));
            meant.ReadText(saved.Meant[std::size_t(f)], file.Encoding);
        } else {
            file.ReadBytes(saved.AsWritten[std::size_t(f)].value_or(QByteArray()));
        }
        const ExtendedCommandFile& shows = rebased[std::size_t(f)] ? meant : file;
        const std::vector<ExtendedCommand> onDisk = shows.Commands();
        const std::vector<ExtendedCommand>& shown = commands[std::size_t(f)];
        bool same = onDisk.size() == shown.size();
        for (std::size_t i = 0; same && i < shown.size(); ++i)
            same = SameCommand(onDisk[i], shown[i]);
        const Node fileNode = fileNodes[std::size_t(f)];
        if (same) {
            std::size_t i = 0;
            for (Node child = fileNode->child(); child; child = child->next()) {
                const int index = FindItemIndex(child->key());
                if (index > MenuItemsCount)
                    continue;
                MenuItemRecord& r = MenuItems[index];
                const ExtendedCommand& there = onDisk[i++];
                r.Source = rebased[std::size_t(f)] ? SourceAsFound(there.Name) : there.Source;
                r.SourceFile = r.Source >= 0 ? f : -1;
                r.Copy = -1;
            }
            continue;
        }
        rebuilt = true;
        if (mtvSelectedNode && mtvSelectedNode->parent() == fileNode)
            mtvSelectedNode = fileNode;
        while (const Node child = fileNode->child()) {
            const int index = FindItemIndex(child->key());
            if (index <= MenuItemsCount)
                MenuItems[index].NodeKey.clear();
            Tree.remove(child);
        }
        AddExtendedCommandNodes(shows, fileNode);
        if (const int r = FindItemIndex(fileNode->key()); r >= 0 && r <= MenuItemsCount && MenuItems[r].IconsLoaded) {
            if (fileNode->expanded())
                m_host.LoadItemIcons(fileNode);
            else
                MenuItems[r].IconsLoaded = false;
        }
        if (rebased[std::size_t(f)])
            for (Node child = fileNode->child(); child; child = child->next()) {
                const int index = FindItemIndex(child->key());
                if (index > MenuItemsCount)
                    continue;
                MenuItemRecord& r = MenuItems[index];
                r.Source = SourceAsFound(Caption(child));
                r.SourceFile = r.Source >= 0 ? f : -1;
            }
    }
    for (const Moved& m : moved)
        for (Node child = fileNodes[std::size_t(m.File)]->child(); child; child = child->next()) {
            const int index = FindItemIndex(child->key());
            if (index > MenuItemsCount || Caption(child).compare(m.Name, Qt::CaseInsensitive) != 0)
                continue;
            MenuItemRecord& r = MenuItems[index];
            r.Copy = r.SourceFile == m.File ? r.Source : -1;
            r.SourceFile = m.From;
            r.Source = m.Source;
            break;
        }
    // A file not written still shows the user's edits; what of it was read
    // from a file that now holds the merge is new to that file.
    for (int f = 0; f < kCommandFiles; ++f) {
        if (saved.Holds[std::size_t(f)] || rebased[std::size_t(f)])
            continue;
        for (Node child = fileNodes[std::size_t(f)]->child(); child; child = child->next()) {
            const int index = FindItemIndex(child->key());
            if (index > MenuItemsCount)
                continue;
            MenuItemRecord& r = MenuItems[index];
            if (r.SourceFile >= 0 && r.SourceFile < kCommandFiles && saved.Holds[std::size_t(r.SourceFile)]) {
                r.Source = -1;
                r.SourceFile = -1;
            }
        }
    }
    if (rebuilt) {
        RecountItems();
        // The selection stays on the command it was on, where it stands now.
        if (selectFile >= 0 && (saved.Holds[std::size_t(selectFile)] || rebased[std::size_t(selectFile)]))
            for (Node child = fileNodes[std::size_t(selectFile)]->child(); child; child = child->next())
                if (Caption(child).compare(selectName, Qt::CaseInsensitive) == 0)
                    mtvSelectedNode = child;
        if (!mtvSelectedNode || !mtvSelectedNode->isValid())
            mtvSelectedNode = fileNodes[0];
        Tree.setSelectedItem(mtvSelectedNode);
        m_host.NodeClick(mtvSelectedNode);
    }
    return !saved.Failed;
}

QString GetCommandBeforeSwitches(const QString& text)
{
    const qsizetype slash = text.indexOf(QLatin1Char('/'));
    return slash < 0 ? text : text.left(slash).trimmed();
}

} // namespace qorrin

namespace qorrin {

namespace {

// The keys a menu line owns: menuN and the five keys of its command.
struct OwnedKey {
    int Prefix = -1; // 0: menuN
    int Number = 0;  // 0: not an owned key
};

OwnedKey OwnedKeyOf(QStringView name)
{
    static const char* const prefixes[] = {"menu", "cmd", "param", "path", "key", "iconic"};
    if (name.isEmpty())
        return {};
    // Most names of a large section are passed over by their first letter; a
    // letter outside ASCII may still fold to one of the prefixes.
    if (const char16_t c = name.front().unicode(); c < 0x80) {
        const char16_t lower = c | 0x20;
        if (lower != u'm' && lower != u'c' && lower != u'p' && lower != u'k' && lower != u'i')
            return {};
    }
    // The prefixes are lower-case letters: an ASCII letter matches in
    // either case; a letter outside ASCII is folded as a comparison does.
    auto startsWith = [name](const char* prefix, qsizetype length) {
        for (qsizetype i = 0; i < length; ++i) {
            const char16_t c = name[i].unicode();
            if (c >= 0x80)
                return name.startsWith(QLatin1String(prefix, length), Qt::CaseInsensitive);
            if (char16_t(c | 0x20) != char16_t(prefix[i]))
                return false;
        }
        return true;
    };
    for (int p = 0; p < int(std::size(prefixes)); ++p) {
        const qsizetype length = qsizetype(qstrlen(prefixes[p]));
        if (name.size() <= length || !startsWith(prefixes[p], length))
            continue;
        // Digits only, as the host looks keys up by their name: "menu01",
        // "menu+1" and "menu 1" are no lines.
        const QStringView digits = name.mid(length);
        if (digits.front() == QLatin1Char('0'))
            return {};
        qint64 n = 0;
        for (const QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return {};
            n = n * 10 + (c.unicode() - u'0');
            if (n > std::numeric_limits<int>::max())
                return {};
        }
        return {p, int(n)};
    }
    return {};
}

int OwnedLineNumber(QStringView name)
{
    return OwnedKeyOf(name).Number;
}

// A line of the section as read, taken apart once.
struct ReadLine {
    qsizetype Equals = -1;
    QStringView Name; // without blanks; null when no name comes before "="
    OwnedKey Key;
};

QString ValueAsRead(const QString& line)
{
    cIniSection section;
    section.AddKey(line);
    const cIniKey* key = section.Keys().Item(0);
    return key ? key->Value : QString();
}

} // namespace

platform::Result<SectionWriteOutcome> WriteMenuSection(const QString& section, const QStringList& asRead,
                                                       const QStringList& treeLines, const QString& file,
                                                       const ClashQuestion& ask, QStringList* written, bool* differs,
                                                       const std::vector<int>* known, std::vector<int>* writtenAs)
{
    const QStringList lines = MenuSectionLines(treeLines, asRead);
    cSectionWriter writer(*Profile, ask);
    const std::size_t index = writer.Add(section, asRead, lines, file, ListShape::Menu);
    // Our entries are known: the writer merges another program's change
    // against them, never against a guess.
    std::vector<int> entries = known ? *known : std::vector<int>();
    if (!known)
        for (const QString& line : treeLines)
            if (OwnedKeyOf(QStringView(line).left(line.indexOf(QLatin1Char('=')))).Prefix == 0)
                entries.push_back(-1);
    writer.KnownAs(index, entries);
    // A menu emptied to its root leaves no empty section behind.
    if (treeLines.isEmpty())
        writer.DropWhenEmptied(index);
    platform::Result<SectionWriteOutcome> outcome = writer.Commit();
    if (written)
        *written = lines;
    if (differs)
        *differs = outcome && *outcome != SectionWriteOutcome::Cancelled && writer.FileDiffers(index);
    if (writtenAs) {
        writtenAs->clear();
        if (outcome && *outcome != SectionWriteOutcome::Cancelled)
            for (const ListOrigin& origin : writer.WrittenAs(index))
                writtenAs->push_back(origin.Section == index ? origin.Entry : -1);
    }
    return outcome;
}

namespace {

// The tree line's part of the section's new lines: the old line where it
// reads the same (the user's own quoting and spelling), else the tree line.
void AddTreeLine(QStringList& lines, const QString& line, const QString* old)
{
    if (old && (*old == line || ValueAsRead(*old) == ValueAsRead(line)))
        lines << *old;
    else
        lines << line;
}

// The usual save: the tree's lines stand where the section as read has
// lines of the same names, each name once, so each tree line's old line is
// the one at its place, found without indexing the section. Adds the tree's
// part of the new lines and gives the highest menuN among them; nothing
// when the lines are not of that form.
std::optional<int> AddTreeLinesInPlace(QStringList& lines, const QStringList& treeLines, const QStringList& oldLines,
                                       const std::vector<ReadLine>& old)
{
    if (treeLines.size() > oldLines.size())
        return std::nullopt;
    // Per number, a bit per prefix: a name met twice is no longer the first.
    std::vector<std::uint8_t> seen(std::size_t(oldLines.size()) + 1, 0);
    int written = 0;
    for (qsizetype i = 0; i < treeLines.size(); ++i) {
        const QString& tree = treeLines[i];
        const ReadLine& line = old[std::size_t(i)];
        if (line.Key.Number <= 0 || line.Key.Number > oldLines.size())
            return std::nullopt;
        // Names match when the lines do and the name has no blanks around
        // it, or when the tree's name is the old line's in another case.
        const bool same = tree == oldLines[i];
        if (same ? line.Name.size() != line.Equals
                 : QStringView(tree).left(tree.indexOf(QLatin1Char('='))).compare(line.Name, Qt::CaseInsensitive) != 0)
            return std::nullopt;
        std::uint8_t& bits = seen[std::size_t(line.Key.Number)];
        const std::uint8_t bit = std::uint8_t(1u << line.Key.Prefix);
        if (bits & bit)
            return std::nullopt;
        bits |= bit;
        // The names match, so the tree line's number is the old line's.
        if (line.Key.Prefix == 0 && tree.startsWith(QLatin1String("menu")))
            written = std::max(written, line.Key.Number);
        if (same)
            lines << oldLines[i];
        else
            AddTreeLine(lines, tree, &oldLines[i]);
    }
    return written;
}

} // namespace

QStringList MenuSectionLines(const QStringList& treeLines, const QStringList& oldLines)
{
    std::vector<ReadLine> old(std::size_t(oldLines.size()));
    // The menuN keys present, by number.
    std::vector<bool> menus(std::size_t(oldLines.size()) + 2, false);
    for (qsizetype i = 0; i < oldLines.size(); ++i) {
        ReadLine& line = old[std::size_t(i)];
        line.Equals = oldLines[i].indexOf(QLatin1Char('='));
        if (line.Equals <= 0)
            continue;
        line.Name = QStringView(oldLines[i]).left(line.Equals).trimmed();
        line.Key = OwnedKeyOf(line.Name);
        if (line.Key.Prefix == 0 && line.Key.Number < qsizetype(menus.size()))
            menus[std::size_t(line.Key.Number)] = true;
    }
    int read = 0; // the lines the host reads: up to the first missing menuN
    while (read + 1 < int(menus.size()) && menus[std::size_t(read + 1)])
        ++read;

    QStringList lines;
    lines.reserve(treeLines.size() + oldLines.size());
    std::optional<int> inPlace = AddTreeLinesInPlace(lines, treeLines, oldLines, old);
    if (!inPlace) {
        lines.clear();
        // The first old line of each name counts.
        QHash<QString, qsizetype> firstOld; // by case-folded name
        for (qsizetype i = oldLines.size() - 1; i >= 0; --i)
            if (old[std::size_t(i)].Equals > 0)
                firstOld[old[std::size_t(i)].Name.toString().toCaseFolded()] = i;
        for (const QString& line : treeLines) {
            const qsizetype o = firstOld.value(line.left(line.indexOf(QLatin1Char('='))).toCaseFolded(), -1);
            AddTreeLine(lines, line, o >= 0 ? &oldLines[o] : nullptr);
        }
    }
    int written = 0;
    if (inPlace)
        written = *inPlace;
    else
        for (const QString& line : treeLines)
            if (line.startsWith(QLatin1String("menu")))
                written = std::max(written, OwnedLineNumber(QStringView(line).left(line.indexOf(QLatin1Char('=')))));
    const int owned = std::max(read, written);

    // Keys after the gap: moved on when the menu grew up to them.
    int firstAfterGap = 0;
    for (const ReadLine& line : old) {
        const int n = line.Key.Number;
        if (n > owned && (firstAfterGap == 0 || n < firstAfterGap))
            firstAfterGap = n;
    }
    const int shift = firstAfterGap > 0 && firstAfterGap <= written + 1 ? written + 2 - firstAfterGap : 0;
    for (qsizetype i = 0; i < oldLines.size(); ++i) {
        const QString& text = oldLines[i];
        const ReadLine& line = old[std::size_t(i)];
        const int n = line.Key.Number;
        if (line.Equals <= 0 || n == 0) {
            lines << text;
        } else if (n > owned) {
            if (shift == 0) {
                lines << text;
            } else {
                const QStringView prefix = line.Name.left(line.Name.size() - QString::number(n).size());
                lines << prefix.toString() + QString::number(n + shift) + text.mid(line.Equals);
            }
        }
    }
    return lines;
}

} // namespace qorrin
