#include "common/mSectionWriter.h"

#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mEntryMerge.h"
#include "common/mLanguage.h"
#include "common/mLockedRewrite.h"
#include "common/mShortCaption.h"
#include "common/ProgramServices.h"
#include "platform/ui/responder.h"

#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/ini/profile.h"

#include <algorithm>
#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

// Names compare ignoring case; a section of thousands of keys is diffed at
// every save, so names and values are views into the caller's lines.
struct FoldedHash {
    std::size_t operator()(QStringView name) const noexcept
    {
        // By code point, as a comparison folds a letter outside the BMP.
        std::size_t h = 1469598103934665603ull;
        for (qsizetype i = 0; i < name.size(); ++i) {
            char32_t c = name[i].unicode();
            if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate())
                c = QChar::surrogateToUcs4(char16_t(c), name[++i].unicode());
            h = (h ^ QChar::toCaseFolded(c)) * 1099511628211ull;
        }
        return h;
    }
};
struct FoldedEqual {
    bool operator()(QStringView a, QStringView b) const noexcept
    {
        return a.compare(b, Qt::CaseInsensitive) == 0;
    }
};

struct Entry {
    QStringView Name;
    QStringView Value;
};

// A line's key; none for a line without "=" or without a name.
std::optional<Entry> KeyOf(const QString& line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    if (equals < 0)
        return std::nullopt;
    const QStringView name = platform::profile::withoutBlanks(QStringView(line).left(equals));
    if (name.isEmpty())
        return std::nullopt;
    return Entry{name, QStringView(line).mid(equals + 1)};
}

// The key lines of a section by name, first of a name wins (as the host
// reads), in line order.
struct KeyLines {
    std::vector<Entry> Order;
    std::unordered_map<QStringView, std::size_t, FoldedHash, FoldedEqual> Index;

    explicit KeyLines(const QStringList& lines)
    {
        Order.reserve(std::size_t(lines.size()));
        Index.reserve(std::size_t(lines.size()));
        for (const QString& line : lines) {
            const std::optional<Entry> entry = KeyOf(line);
            if (entry && Index.emplace(entry->Name, Order.size()).second)
                Order.push_back(*entry);
        }
    }

    const Entry* find(QStringView name) const
    {
        const auto it = Index.find(name);
        return it == Index.end() ? nullptr : &Order[it->second];
    }
};

// A line the user switched off with a comment mark: never deleted on a
// save, since an editor that does not show comments drops it from its lines.
bool IsCommentName(QStringView name)
{
    return name.startsWith(QLatin1Char(';'));
}

struct Change {
    QString Name;
    QString Old;  // null: not in the section as read
    QString Ours; // null: delete
    QString Respelled; // the name as read, when only its letter case changes
};

// Beyond this many differing lines, indexing both sections is cheaper than
// looking back for earlier keys of each differing line's name.
constexpr std::size_t kFewDifferingLines = 32;

// The usual save of a large section: a few values edited, every name where
// it was. Then only the differing lines can differ in value, and a line
// counts when no earlier line has its name. False when the lines are not of
// that form.
bool DifferencesInPlace(const QStringList& oldLines, const QStringList& newLines, std::vector<Change>& changes)
{
    if (oldLines.size() != newLines.size())
        return false;
    struct Edited {
        qsizetype Line;
        Entry Old, New;
    };
    std::vector<Edited> edited;
    for (qsizetype i = 0; i < oldLines.size(); ++i) {
        // Mostly the very line the editor was given: its text is not read.
        const QString& before = oldLines[i];
        const QString& after = newLines[i];
        if ((before.constData() == after.constData() && before.size() == after.size()) || before == after)
            continue;
        const std::optional<Entry> old = KeyOf(before);
        const std::optional<Entry> ours = KeyOf(after);
        if (old.has_value() != ours.has_value() || (old && old->Name.compare(ours->Name, Qt::CaseInsensitive) != 0))
            return false;
        if (!old || old->Value == ours->Value)
            continue;
        if (edited.size() == kFewDifferingLines)
            return false;
        edited.push_back({i, *old, *ours});
    }
    if (edited.empty())
        return true;
    // Both sections have the same names line by line, so the old lines
    // alone tell which name comes earlier.
    std::vector<bool> hidden(edited.size(), false);
    auto letter = [](char16_t c) { return (c | 0x20) >= u'a' && (c | 0x20) <= u'z'; };
    for (qsizetype j = 0; j < edited.back().Line; ++j) {
        // A line that begins with another ASCII letter than every edited
        // name holds none of them.
        const QString& line = oldLines[j];
        const char16_t first = line.isEmpty() ? 0 : line.front().unicode();
        if (letter(first) && std::none_of(edited.begin(), edited.end(), [&](const Edited& e) {
                const char16_t own = e.Old.Name.front().unicode();
                return !letter(own) || (own | 0x20) == (first | 0x20);
            }))
            continue;
        const std::optional<Entry> earlier = KeyOf(line);
        if (!earlier)
            continue;
        for (std::size_t e = 0; e < edited.size(); ++e)
            if (edited[e].Line > j && earlier->Name.compare(edited[e].Old.Name, Qt::CaseInsensitive) == 0)
                hidden[e] = true;
    }
    for (std::size_t e = 0; e < edited.size(); ++e)
        if (!hidden[e])
            changes.push_back({edited[e].New.Name.toString(), edited[e].Old.Value.toString(), edited[e].New.Value.toString(), {}});
    return true;
}

std::vector<Change> Differences(const QStringList& oldLines, const QStringList& newLines, bool blnRespell,
                                bool blnCommentKeys)
{
    std::vector<Change> changes;
    // Respelled names are looked for line by line below.
    if (!blnRespell && DifferencesInPlace(oldLines, newLines, changes))
        return changes;
    const KeyLines before(oldLines);
    const KeyLines after(newLines);
    for (const Entry& entry : after.Order) {
        const Entry* old = before.find(entry.Name);
        const bool respelled = blnRespell && old && old->Name != entry.Name;
        if (old && old->Value == entry.Value && !respelled)
            continue;
        changes.push_back({entry.Name.toString(), old ? old->Value.toString() : QString(), entry.Value.toString(),
                           respelled ? old->Name.toString() : QString()});
    }
    for (const Entry& entry : before.Order) {
        if ((IsCommentName(entry.Name) && !blnCommentKeys) || after.find(entry.Name))
            continue;
        changes.push_back({entry.Name.toString(), entry.Value.toString(), QString(), {}});
    }
    return changes;
}

// A value as the reader gives it; null stays null (a missing key).
QString AsRead(QStringView value)
{
    return value.isNull() ? QString() : platform::profile::valueAsRead(value).toString();
}

// Two values (null: missing) read the same.
bool ReadSame(QStringView a, QStringView b)
{
    return a.isNull() == b.isNull() && (a.isNull() || platform::profile::valueAsRead(a) == platform::profile::valueAsRead(b));
}

struct Write {
    QString Name;
    QString Value;     // null: delete
    QString Respelled; // the line's name as read, deleted first (the engine keeps a line's own spelling)
    bool Added = false; // a list's key the file's section lacked when planned: placed in its item's block
};

bool DecimalFrom(QStringView digits, bool zero)
{
    if (digits.isEmpty() || digits.size() > 9 || (digits.front() == u'0' && (!zero || digits.size() > 1)))
        return false;
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

int Decimal(QStringView digits)
{
    int n = 0;
    for (const QChar c : digits)
        n = n * 10 + (c.unicode() - u'0');
    return n;
}

// ---- The list's shape ----------------------------------------------------------

constexpr std::size_t kMostFields = 6;
const char* const kMenuFields[] = {"menu", "cmd", "param", "path", "key", "iconic"};
const char* const kBarFields[] = {"button", "cmd", "param", "path", "iconic", "menu"};
const char* const kTabFields[] = {"_path", "_options", "_caption"};
// A command and its parameters (cmdN, paramN): the host runs them as one line.
constexpr std::uint64_t kCommandGroup = (std::uint64_t(1) << 1) | (std::uint64_t(1) << 2);
const QString kButtonCount = QStringLiteral("Buttoncount");
const QString kActiveTab = QStringLiteral("ActiveTab");
const QString kActiveCaption = QStringLiteral("ActiveCaption");
const QString kActiveLocked = QStringLiteral("ActiveLocked");
// A count beyond any bar the host shows: its entries are not made one by one.
constexpr int kMostBarEntries = 100000;

int FieldCount(ListShape shape)
{
    switch (shape) {
    case ListShape::History:
        return 1;
    case ListShape::Menu:
    case ListShape::Bar:
        return 6;
    case ListShape::Tabs:
        return 3;
    case ListShape::None:
        break;
    }
    return 0;
}

// The number of the list's first entry.
int FirstNumber(ListShape shape)
{
    return shape == ListShape::Menu || shape == ListShape::Bar ? 1 : 0;
}

// The host reads on until an entry is missing (not up to a count): the
// number after the last entry must stay missing.
bool ReadsUntilMissing(ListShape shape)
{
    return shape != ListShape::Bar;
}

QString FieldName(ListShape shape, int field, int number)
{
    switch (shape) {
    case ListShape::Menu:
        return QLatin1StringView(kMenuFields[field]) + QString::number(number);
    case ListShape::Bar:
        return QLatin1StringView(kBarFields[field]) + QString::number(number);
    case ListShape::Tabs:
        return QString::number(number) + QLatin1StringView(kTabFields[field]);
    default:
        return QString::number(number);
    }
}

// A numbered key of the list: its field and number; none for any other name.
struct ListName {
    int Field = -1;
    int Number = -1;
};

ListName ParseListName(ListShape shape, QStringView name)
{
    switch (shape) {
    case ListShape::History:
        if (DecimalFrom(name, true))
            return {0, Decimal(name)};
        break;
    case ListShape::Menu:
    case ListShape::Bar: {
        const char* const* fields = shape == ListShape::Menu ? kMenuFields : kBarFields;
        for (int f = 0; f < int(kMostFields); ++f) {
            const QLatin1StringView prefix(fields[f]);
            if (name.size() > prefix.size() && name.startsWith(prefix, Qt::CaseInsensitive) &&
                DecimalFrom(name.sliced(prefix.size()), false))
                return {f, Decimal(name.sliced(prefix.size()))};
        }
        break;
    }
    case ListShape::Tabs: {
        const qsizetype underscore = name.indexOf(u'_');
        if (underscore < 0 || !DecimalFrom(name.first(underscore), true))
            break;
        for (int f = 0; f < 3; ++f)
            if (name.sliced(underscore).compare(QLatin1StringView(kTabFields[f]), Qt::CaseInsensitive) == 0)
                return {f, Decimal(name.first(underscore))};
        break;
    }
    case ListShape::None:
        break;
    }
    return {};
}

bool SameName(QStringView name, const QString& key)
{
    return name.compare(key, Qt::CaseInsensitive) == 0;
}

QString Line(QStringView name, QStringView value)
{
    QString line = name.toString();
    line += QLatin1Char('=');
    line += value;
    return line;
}

// One entry of a list as a version of the section holds it.
struct ListEntry {
    bool Active = false; // the active tab: its fields are ActiveCaption and ActiveLocked
    // The active tab known by its folder (ActiveFolderIn): its fields are
    // then a numbered tab's, the folder, ActiveLocked and ActiveCaption.
    bool ByFolder = false;
    std::array<QStringView, kMostFields> Raw{}; // each field's value as its line holds it; null: no such key
};

// A version's list as the host reads it.
struct ListRead {
    std::vector<ListEntry> Entries;
    QStringList Texts; // each entry's fields as read, for matching
    int Numbered = 0;  // the numbered entries (all but the active tab)
    bool HasCount = false; // Buttoncount, which the host reads as the count
    // The active tab known by its folder: the options it has as a numbered
    // tab, its lock aside, where a version holds it so.
    std::optional<QString> ActiveRest;
};

// The leading number of a count (ASCII digits), held at `most` + 1.
int LeadingCount(QStringView text, int most)
{
    qint64 n = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        n = std::min<qint64>(n * 10 + (c.unicode() - u'0'), qint64(most) + 1);
    }
    return int(n);
}

// ActiveTab's number: its leading number rounded; nothing when it begins with none.
std::optional<int> ActiveNumber(QStringView value)
{
    const std::optional<double> number = LeadingNumber(platform::profile::valueAsRead(value).toString());
    return number ? WholeNumber(*number) : std::nullopt;
}

// Where the active tab stands among the numbered ones as the list is read:
// out of range at the nearer end, no number at the start.
int ActivePosition(QStringView value, int numbered)
{
    return std::clamp(ActiveNumber(value).value_or(0), 0, numbered);
}

// An entry's text: every field as read, absent ones marked, so that two
// entries are equal exactly when the host reads them the same.
QString EntryText(ListShape shape, const ListEntry& entry)
{
    if (shape == ListShape::History)
        return platform::profile::valueAsRead(entry.Raw[0]).toString();
    QString text = entry.Active ? QStringLiteral("*") : QString();
    for (int f = 0; f < FieldCount(shape); ++f) {
        if (entry.Raw[std::size_t(f)].isNull()) {
            text += QLatin1Char('-');
            continue;
        }
        const QStringView value = platform::profile::valueAsRead(entry.Raw[std::size_t(f)]);
        text += QString::number(value.size()) + QLatin1Char(':');
        text += value;
    }
    return text;
}

// ---- A tab known by its folder ------------------------------------------------

// The active tab of a list that does not know its folder: an entry of its own.
bool OldActive(const ListEntry& entry)
{
    return entry.Active && !entry.ByFolder;
}

// A tab's lock state: the active tab's ActiveLocked, a numbered tab's
// options field 5.
int TabLock(const ListEntry& entry)
{
    QStringView field = platform::profile::valueAsRead(entry.Raw[1]);
    if (!entry.Active)
        for (int f = 0; f < 5; ++f) {
            const qsizetype bar = field.indexOf(u'|');
            if (bar < 0)
                return 0;
            field = field.sliced(bar + 1);
        }
    return LeadingCount(field, 9);
}

// A tab's options without their lock state (field 5).
QString OptionsRest(QStringView options)
{
    QString rest;
    int field = 0;
    for (const QStringView part : options.split(u'|')) {
        if (field++ == 5)
            continue;
        if (field > 1)
            rest += QLatin1Char('|');
        rest += part;
    }
    return rest;
}

// A numbered tab's options: the rest of them with the lock state put back;
// without a rest, what the host gives a tab without options.
QString TabOptions(const std::optional<QString>& rest, int lock)
{
    QStringList fields = rest ? rest->split(QLatin1Char('|')) : QString::fromLatin1("1|0|0|0|0|0").split(QLatin1Char('|'));
    while (fields.size() < 5)
        fields << QStringLiteral("0");
    fields.insert(5, QString::number(lock));
    return fields.join(QLatin1Char('|'));
}

// A tab's text where its list knows the active tab's folder: the folder,
// caption and lock as the host reads them, and the other options (the
// active tab's from where a version holds it numbered), so that one tab
// reads the same active or not.
QString TabText(const ListEntry& entry, const std::optional<QString>& activeRest)
{
    QString text;
    auto add = [&](QStringView value) {
        text += QString::number(value.size()) + QLatin1Char(':');
        text += value;
    };
    if (entry.Raw[0].isNull())
        text += QLatin1Char('-');
    else
        add(platform::profile::valueAsRead(entry.Raw[0]));
    add(platform::profile::valueAsRead(entry.Raw[2]));
    text += QString::number(TabLock(entry)) + QLatin1Char('|');
    if (!entry.Active)
        add(OptionsRest(platform::profile::valueAsRead(entry.Raw[1])));
    else if (activeRest)
        add(*activeRest);
    else
        text += QLatin1Char('?');
    return text;
}

// `folder`: the active tab's folder, for a tab list that knows it.
ListRead ReadList(ListShape shape, const KeyLines& keys, const QString* folder = nullptr)
{
    ListRead list;
    const int fields = FieldCount(shape);
    auto value = [&](const QString& name) {
        const Entry* entry = keys.find(name);
        return entry ? entry->Value : QStringView();
    };
    auto read = [&](int number) {
        ListEntry entry;
        for (int f = 0; f < fields; ++f)
            entry.Raw[std::size_t(f)] = value(FieldName(shape, f, number));
        list.Entries.push_back(entry);
    };
    const int first = FirstNumber(shape);
    list.Entries.reserve(keys.Order.size() + 1);
    if (shape == ListShape::Bar) {
        int count = 0;
        if (const Entry* entry = keys.find(kButtonCount)) {
            list.HasCount = true;
            count = LeadingCount(platform::profile::valueAsRead(entry->Value), kMostBarEntries);
        } else {
            // Without a count the highest numbered key decides.
            for (const Entry& key : keys.Order)
                count = std::max(count, ParseListName(shape, key.Name).Number);
        }
        count = std::min(count, kMostBarEntries);
        for (int n = first; n < first + count; ++n)
            read(n);
    } else {
        for (int n = first; !value(FieldName(shape, 0, n)).isNull(); ++n)
            read(n);
    }
    list.Numbered = int(list.Entries.size());
    if (shape == ListShape::Tabs)
        if (const Entry* active = keys.find(kActiveTab)) {
            ListEntry entry;
            entry.Active = true;
            if (folder) {
                entry.ByFolder = true;
                entry.Raw[0] = *folder;
                entry.Raw[1] = value(kActiveLocked);
                entry.Raw[2] = value(kActiveCaption);
            } else {
                entry.Raw[0] = value(kActiveCaption);
                entry.Raw[1] = value(kActiveLocked);
            }
            list.Entries.insert(list.Entries.begin() + ActivePosition(active->Value, list.Numbered), entry);
        }
    list.Texts.reserve(qsizetype(list.Entries.size()));
    for (const ListEntry& entry : list.Entries)
        list.Texts.append(EntryText(shape, entry));
    return list;
}

// An entry as the user sees it named: a caption, else what stands for it.
QString EntryCaption(ListShape shape, const ListEntry& entry)
{
    auto field = [&](int f) { return platform::profile::valueAsRead(entry.Raw[std::size_t(f)]).toString(); };
    switch (shape) {
    case ListShape::Bar:
        // The tooltip, else the command, else the icon; a separator has none.
        for (int f : {5, 1, 0})
            if (!field(f).isEmpty())
                return field(f);
        return QStringLiteral("-");
    case ListShape::Tabs:
        if (OldActive(entry))
            return field(0).isEmpty() ? QString(kActiveTab) : field(0);
        return field(2).isEmpty() ? field(0) : field(2);
    case ListShape::Menu:
        // A submenu by its name, as the editors show it.
        if (const QString caption = field(0); caption.size() > 1 && caption.startsWith(u'-') && !caption.startsWith(u"--"))
            return caption.mid(1);
        return field(0);
    default:
        return field(0);
    }
}

// A text with each "%s" filled in turn; what is filled in is not looked at
// again (a file or value may hold "%s" itself).
QString Filled(const QString& text, std::initializer_list<QString> inserts)
{
    QString result;
    qsizetype from = 0;
    for (const QString& insert : inserts) {
        const qsizetype at = text.indexOf(QLatin1String("%s"), from, Qt::CaseInsensitive);
        if (at < 0)
            break;
        result += QStringView(text).sliced(from, at - from);
        result += insert;
        from = at + 2;
    }
    result += QStringView(text).sliced(from);
    return result;
}

// A tab's lock state as the user sees it.
QString LockText(QStringView state)
{
    const int lock = LeadingCount(state, 9);
    return GetResourceString(lock == 0 ? 3741 : lock == 1 ? 3742 : 3743);
}

// The field that holds an entry's caption; -1: it is the whole entry.
int CaptionField(ListShape shape, const ListEntry& entry)
{
    switch (shape) {
    case ListShape::Menu:
        return 0;
    case ListShape::Bar:
        // As EntryCaption names a button: its tooltip, else its command, else its icon.
        for (int f : {5, 1, 0})
            if (!platform::profile::valueAsRead(entry.Raw[std::size_t(f)]).isEmpty())
                return f;
        return 5;
    case ListShape::Tabs:
        if (OldActive(entry))
            return 0;
        return platform::profile::valueAsRead(entry.Raw[2]).isEmpty() ? 0 : 2;
    default:
        return -1;
    }
}

// What tells an entry's version from another (null: from none), as the
// user sees it: each other field that differs, named.
QString EntryDetail(ListShape shape, const ListEntry& entry, const ListEntry* other)
{
    if (shape == ListShape::History || shape == ListShape::None)
        return QString();
    auto value = [](const ListEntry& e, int f) { return platform::profile::valueAsRead(e.Raw[std::size_t(f)]); };
    auto quoted = [](QStringView text) { return QLatin1Char('"') + ShortCaption(text.toString()) + QLatin1Char('"'); };
    QString detail;
    auto add = [&](int label, const QString& text) {
        detail += QStringLiteral(", ") + (label ? GetResourceString(label) + QLatin1Char(' ') : QString()) + text;
    };
    const int caption = CaptionField(shape, entry);
    for (int f = 0; f < FieldCount(shape); ++f) {
        if (f == caption || (other && other->Active == entry.Active && value(*other, f) == value(entry, f)))
            continue;
        if (shape == ListShape::Tabs) {
            if (OldActive(entry)) {
                if (f == 1)
                    add(0, LockText(value(entry, 1)));
                continue;
            }
            if (f == 0) {
                if (!other || OldActive(*other) || value(*other, 0) != value(entry, 0))
                    add(3744, quoted(value(entry, 0)));
            } else if (f == 1) {
                // The options the user sees: the lock state.
                if (!other || OldActive(*other) || TabLock(entry) != TabLock(*other))
                    add(0, LockText(QString::number(TabLock(entry))));
            }
            continue;
        }
        static const int kMenuLabels[] = {0, 3733, 3734, 3735, 3736, 3737};
        static const int kBarLabels[] = {3738, 3733, 3734, 3735, 3737, 3739};
        const int label = (shape == ListShape::Menu ? kMenuLabels : kBarLabels)[f];
        const QStringView shown = value(entry, f);
        if (!other && shown.isEmpty())
            continue;
        if (label == 3737) {
            // The window a command starts in, as the editors name it.
            const std::optional<double> number = LeadingNumber(shown.toString());
            const int state = number ? WholeNumber(*number).value_or(0) : 0;
            add(label, GetResourceString(state == 1 ? 3746 : state == -1 ? 3747 : 3748));
        } else if (shown.isEmpty()) {
            add(0, Filled(GetResourceString(3745), {GetResourceString(label)}));
        } else {
            add(label, quoted(shown));
        }
    }
    return detail;
}

// The list's keys of two versions read the same: the same names (folded)
// with values that read the same.
bool SameList(const KeyLines& a, const KeyLines& b, ListShape shape)
{
    std::size_t count = 0;
    for (const Entry& entry : a.Order) {
        if (!IsListKey(shape, entry.Name))
            continue;
        ++count;
        const Entry* other = b.find(entry.Name);
        if (!other || !ReadSame(entry.Value, other->Value))
            return false;
    }
    return count == std::size_t(std::count_if(b.Order.begin(), b.Order.end(),
                                               [&](const Entry& entry) { return IsListKey(shape, entry.Name); }));
}

// The writes that make the list of `now` the list of `ours`: keys that read
// the same keep their lines, keys ours lacks go.
std::vector<Write> ListWrites(const KeyLines& ours, const KeyLines& now, ListShape shape)
{
    std::vector<Write> writes;
    for (const Entry& entry : ours.Order) {
        if (!IsListKey(shape, entry.Name))
            continue;
        const Entry* there = now.find(entry.Name);
        if (!there || !ReadSame(there->Value, entry.Value))
            writes.push_back({entry.Name.toString(), entry.Value.toString(), {}, !there});
    }
    for (const Entry& entry : now.Order)
        if (IsListKey(shape, entry.Name) && !ours.find(entry.Name))
            writes.push_back({entry.Name.toString(), QString(), {}});
    return writes;
}

// The fields by which an entry is known wherever it stands: a menu item's
// caption or command, a button's command or tooltip, a tab's folder.
bool IdentityField(ListShape shape, int field)
{
    switch (shape) {
    case ListShape::Menu:
        return field == 0 || field == 1;
    case ListShape::Bar:
        return field == 1 || field == 5;
    case ListShape::Tabs:
        return field == 0;
    default:
        return false;
    }
}

// How alike an entry as read is to a side's entry: fields both hold with
// the same text count most, then how much of each field's text they share;
// one that keeps a field it is known by is that entry wherever it stands.
int Likeness(ListShape shape, const ListEntry& a, const ListEntry& b)
{
    if (OldActive(a) != OldActive(b))
        return 0;
    constexpr int kSameField = 1 << 20;
    constexpr int kMostShared = 1 << 16;
    int likeness = 0;
    bool known = false;
    for (int f = 0; f < FieldCount(shape); ++f) {
        const QStringView x = platform::profile::valueAsRead(a.Raw[std::size_t(f)]);
        const QStringView y = platform::profile::valueAsRead(b.Raw[std::size_t(f)]);
        if (!x.isEmpty() && x == y) {
            likeness += kSameField;
            known = known || IdentityField(shape, f);
        } else {
            likeness += std::min(TextLikeness(x, y), kMostShared);
        }
    }
    // The active tab of two versions between the same neighbours: one tab,
    // its folder changed (the host's panel went elsewhere).
    if (a.ByFolder && b.ByFolder)
        ++likeness;
    return known ? kStrongLikeness + likeness : likeness;
}

// A menu's line as the host tells it by its menuN value.
enum class MenuLine { Item, Open, Close };

MenuLine MenuLineOf(const ListEntry& entry)
{
    const QStringView caption = platform::profile::valueAsRead(entry.Raw[0]);
    if (caption.startsWith(QLatin1StringView("--")))
        return MenuLine::Close;
    if (caption.startsWith(u'-') && caption.size() > 1)
        return MenuLine::Open;
    return MenuLine::Item;
}

// A value as a field of the merge: absent keys are told from empty ones.
const QString kAbsent = QString(QChar(0xFFFF));
QString Present(QStringView value)
{
    return value.isNull() ? QStringLiteral("") : value.toString();
}
QString FieldValue(QStringView raw)
{
    return raw.isNull() ? kAbsent : Present(platform::profile::valueAsRead(raw));
}

// One section's list in the three versions, a part of the document merged.
// Built in place (never moved): the views point into Now.
struct ListPart {
    std::size_t Section = 0;
    QStringList Now;
    KeyLines There;
    // A tab list that knows its active tab's folder (as read, ours, the
    // file's now): each tab is one entry by its folder, active or not.
    std::array<QString, 3> Folders;
    bool ByFolder = false;
    ListRead Base, Ours, Theirs;

    ListPart(ListShape shape, std::size_t section, const KeyLines& before, const KeyLines& after, QStringList now,
             const std::array<QString, 3>* folders)
        : Section(section)
        , Now(std::move(now))
        , There(Now)
        , Folders(folders ? *folders : std::array<QString, 3>{})
        , ByFolder(folders != nullptr)
        , Base(ReadList(shape, before, ByFolder ? &Folders[0] : nullptr))
        , Ours(ReadList(shape, after, ByFolder ? &Folders[1] : nullptr))
        , Theirs(ReadList(shape, There, ByFolder ? &Folders[2] : nullptr))
    {
        if (ByFolder)
            KnowTabsByFolder();
    }

    // Each version's active tab takes its other options from where another
    // version holds that folder as a numbered tab (the list as read first),
    // so that a switch of the active tab changes neither tab; then every
    // tab's text is made alike, active or not. Last, from a numbered tab of
    // the same folder in the version itself: two tabs of one folder are
    // then equal entries, so which one a side closed is weighed as such.
    void KnowTabsByFolder()
    {
        ListRead* const versions[] = {&Base, &Ours, &Theirs};
        const ListRead* const lookIn[] = {&Base, &Theirs, &Ours};
        for (ListRead* version : versions) {
            const auto active = std::find_if(version->Entries.begin(), version->Entries.end(),
                                             [](const ListEntry& e) { return e.Active; });
            if (active == version->Entries.end() || active->Raw[0].isNull())
                continue;
            const QStringView folder = platform::profile::valueAsRead(active->Raw[0]);
            const ListRead* const order[] = {lookIn[0], lookIn[1], lookIn[2], version};
            for (std::size_t i = 0; i < std::size(order); ++i) {
                const ListRead* other = order[i];
                if (other == version && i + 1 < std::size(order))
                    continue;
                const auto numbered = std::find_if(other->Entries.begin(), other->Entries.end(), [&](const ListEntry& e) {
                    return !e.Active && platform::profile::valueAsRead(e.Raw[0]).compare(folder, Qt::CaseInsensitive) == 0;
                });
                if (numbered != other->Entries.end()) {
                    version->ActiveRest = OptionsRest(platform::profile::valueAsRead(numbered->Raw[1]));
                    break;
                }
            }
        }
        for (ListRead* version : versions) {
            version->Texts.clear();
            for (const ListEntry& entry : version->Entries)
                version->Texts.append(TabText(entry, version->ActiveRest));
        }
    }

    const ListRead& Of(MergeSide side) const
    {
        return side == MergeSide::Ours ? Ours : side == MergeSide::Theirs ? Theirs : Base;
    }
};

// A tab's fields where its list knows the active tab's folder: the folder,
// caption, lock and the other options, alike whether it is active or not.
QStringList TabFields(const ListEntry& entry, const std::optional<QString>& activeRest)
{
    QStringList fields;
    // A tab without a caption key reads as one with an empty caption.
    fields << FieldValue(entry.Raw[0]) << Present(platform::profile::valueAsRead(entry.Raw[2]))
           << QString::number(TabLock(entry));
    if (!entry.Active)
        fields << Present(OptionsRest(platform::profile::valueAsRead(entry.Raw[1])));
    else
        fields << (activeRest ? Present(*activeRest) : QStringLiteral("?"));
    return fields;
}

// Where one document entry comes from: a part's list entry, or the part
// itself (Entry -1), which holds its section's entries where several
// sections are one document.
struct DocEntry {
    int Part = 0;
    int Entry = -1;
};

// One version of the document: the sections' lists, each a tree where a
// menu's submenu holds its entries (its closing line is no entry).
struct DocVersion {
    std::vector<DocEntry> At;
    std::vector<std::vector<int>> Index; // by part, by list entry: its document entry (-1: a closing line)
    std::vector<bool> Closed;            // by document entry: a submenu that has its closing line
    MergeVersion Merge;
};

// The menu entry that closes a submenu, as a merged list writes it.
const ListEntry& Closer()
{
    static const ListEntry closer = [] {
        ListEntry entry;
        entry.Raw[0] = u"--";
        return entry;
    }();
    return closer;
}

// A merged list's entry: the version written, where it comes from.
struct Composed {
    const ListEntry* Entry = nullptr;
    MergeSide Side = MergeSide::Theirs;
    int Index = -1; // its entry in that side's list of its part; -1 a closing line made here
    int Part = 0;
    int Base = -1;  // the entry as read (part, entry) it is, -1 none
    int BasePart = -1;
};

// The lists both sides changed, of one section or of several that are one
// document, and how they merge.
struct ListMerge {
    ListShape Shape = ListShape::None;
    std::vector<std::unique_ptr<ListPart>> Parts;
    std::array<DocVersion, 3> Docs; // base, ours, theirs
    MergeResult Result;
    std::size_t Owner = 0; // the section whose plan asks about the clashes
    // By clash: 1 or 0 where both sides agree after all (ours or theirs
    // stands), -1 where the user is asked. A side that only took fields out
    // of an entry the other removed wanted none of it either: it goes.
    std::vector<int> Agreed;

    static int V(MergeSide side) { return side == MergeSide::Base ? 0 : side == MergeSide::Ours ? 1 : 2; }
    const DocVersion& Doc(MergeSide side) const { return Docs[std::size_t(V(side))]; }
    bool Grouped() const { return Parts.size() > 1; }

    const ListEntry* EntryAt(MergeSide side, int doc) const
    {
        const DocEntry& at = Doc(side).At[std::size_t(doc)];
        return at.Entry < 0 ? nullptr : &Parts[std::size_t(at.Part)]->Of(side).Entries[std::size_t(at.Entry)];
    }

    // Builds each version's document and merges them. `origins`: by part, by
    // our list entry, where it was read (part, entry; part -1 new); none
    // for a part: by number.
    void Merge(const std::vector<std::optional<std::vector<std::pair<int, int>>>>& origins)
    {
        const bool fields = Shape == ListShape::Menu || Shape == ListShape::Bar ||
                            (Shape == ListShape::Tabs && Parts.front()->ByFolder);
        for (const MergeSide side : {MergeSide::Base, MergeSide::Ours, MergeSide::Theirs}) {
            DocVersion& doc = Docs[std::size_t(V(side))];
            doc.Index.resize(Parts.size());
            auto add = [&](int part, int entry, int parent, const QString& text, QStringList entryFields) {
                doc.At.push_back({part, entry});
                doc.Merge.Texts.append(text);
                doc.Merge.Parent.push_back(parent);
                if (fields)
                    doc.Merge.Fields.push_back(std::move(entryFields));
                doc.Closed.push_back(false);
                return int(doc.At.size()) - 1;
            };
            for (std::size_t p = 0; p < Parts.size(); ++p) {
                const ListRead& list = Parts[p]->Of(side);
                int top = -1;
                if (Grouped()) {
                    const QString text = QChar(0x1E) + QString::number(p);
                    top = add(int(p), -1, -1, text, {text});
                }
                doc.Index[p].assign(list.Entries.size(), -1);
                std::vector<int> open;
                for (std::size_t k = 0; k < list.Entries.size(); ++k) {
                    const ListEntry& entry = list.Entries[k];
                    const MenuLine line = Shape == ListShape::Menu ? MenuLineOf(entry) : MenuLine::Item;
                    if (line == MenuLine::Close && !open.empty()) {
                        doc.Closed[std::size_t(open.back())] = true;
                        open.pop_back();
                        continue;
                    }
                    QStringList entryFields;
                    if (Shape == ListShape::Tabs && fields)
                        entryFields = TabFields(entry, list.ActiveRest);
                    else if (fields)
                        for (int f = 0; f < FieldCount(Shape); ++f)
                            entryFields << FieldValue(entry.Raw[std::size_t(f)]);
                    // The host runs a command with its parameters: the two
                    // merge as one field, so both sides changing either is a clash.
                    if (fields && (Shape == ListShape::Menu || Shape == ListShape::Bar) && entryFields.size() > 2 &&
                        !(entryFields[1].isNull() && entryFields[2].isNull()))
                        entryFields[1] = entryFields[2] = entryFields[1] + QChar(0x1F) + entryFields[2];
                    const int at = add(int(p), int(k), open.empty() ? top : open.back(), list.Texts[qsizetype(k)],
                                       std::move(entryFields));
                    doc.Index[p][k] = at;
                    if (line == MenuLine::Open)
                        open.push_back(at);
                }
            }
        }
        MergeInput in;
        in.Base = Docs[0].Merge;
        in.Ours = Docs[1].Merge;
        in.Theirs = Docs[2].Merge;
        in.TextIsIdentity = Shape == ListShape::History;
        if (Shape == ListShape::Menu || Shape == ListShape::Bar)
            in.FieldGroups = {kCommandGroup};
        in.OursBase.assign(Docs[1].At.size(), -1);
        for (std::size_t d = 0; d < Docs[1].At.size(); ++d) {
            const DocEntry& at = Docs[1].At[d];
            if (at.Entry < 0) {
                in.OursBase[d] = Docs[0].Index.empty() ? -1 : int(std::find_if(Docs[0].At.begin(), Docs[0].At.end(), [&](const DocEntry& e) {
                                                                return e.Entry < 0 && e.Part == at.Part;
                                                            }) - Docs[0].At.begin());
                continue;
            }
            const auto& known = origins[std::size_t(at.Part)];
            int part = at.Part;
            int entry = at.Entry;
            if (known) {
                if (std::size_t(at.Entry) >= known->size())
                    continue;
                std::tie(part, entry) = (*known)[std::size_t(at.Entry)];
            }
            if (part < 0 || std::size_t(part) >= Parts.size() || entry < 0 ||
                std::size_t(entry) >= Docs[0].Index[std::size_t(part)].size())
                continue;
            in.OursBase[d] = Docs[0].Index[std::size_t(part)][std::size_t(entry)];
        }
        const ListShape shape = Shape;
        in.Likeness = [this, shape](int b, MergeSide side, int i) {
            const ListEntry* x = EntryAt(MergeSide::Base, b);
            const ListEntry* y = EntryAt(side, i);
            if (!x || !y)
                return 0;
            if (shape == ListShape::History)
                return TextLikeness(Docs[0].Merge.Texts[b], Doc(side).Merge.Texts[i]);
            return Likeness(shape, *x, *y);
        };
        in.Keys = [this, shape](MergeSide side, int i, std::vector<size_t>& keys) {
            const ListEntry* x = EntryAt(side, i);
            if (!x)
                return;
            for (int f = 0; f < FieldCount(shape); ++f)
                if (IdentityField(shape, f))
                    if (const QStringView v = platform::profile::valueAsRead(x->Raw[std::size_t(f)]); !v.isEmpty())
                        keys.push_back(qHash(v, size_t(f) + 1));
        };
        Result = MergeDocuments(in);
        for (const MergeClash& c : Result.Clashes) {
            auto onlyTakesOut = [&](MergeSide side, int index) {
                const ListEntry* version = EntryAt(side, index);
                const ListEntry* base = EntryAt(MergeSide::Base, c.Base);
                return version && base && OnlyTakesOut(shape, *version, *base);
            };
            const bool oursRemoved = c.Ours < 0 && c.TheirsDid == EntryChanged && onlyTakesOut(MergeSide::Theirs, c.Theirs);
            const bool theirsRemoved = c.Theirs < 0 && c.OursDid == EntryChanged && onlyTakesOut(MergeSide::Ours, c.Ours);
            Agreed.push_back(oursRemoved ? 1 : theirsRemoved ? 0 : -1);
        }
    }

    // The entry's version differs from the one as read only by fields it no
    // longer has.
    static bool OnlyTakesOut(ListShape shape, const ListEntry& version, const ListEntry& base)
    {
        if (shape == ListShape::History || version.Active != base.Active)
            return false;
        // An active tab unlocked loses its ActiveLocked key: a change of its lock all the same.
        if (shape == ListShape::Tabs && TabLock(version) != TabLock(base))
            return false;
        for (int f = 0; f < FieldCount(shape); ++f) {
            const QStringView v = version.Raw[std::size_t(f)];
            if (!v.isNull() && (base.Raw[std::size_t(f)].isNull() ||
                                platform::profile::valueAsRead(v) != platform::profile::valueAsRead(base.Raw[std::size_t(f)])))
                return false;
        }
        return true;
    }

    // Every clash taking its answer (agreed ones as agreed).
    std::vector<MergedEntry> Merged(const std::function<bool(std::size_t)>& oursFor) const
    {
        return MergedEntries(Result, [&](int c) {
            return Agreed[std::size_t(c)] < 0 ? oursFor(std::size_t(c)) : Agreed[std::size_t(c)] > 0;
        });
    }

    // The entry as read a side's list entry of a part is: (part, entry), or (-1, -1).
    std::pair<int, int> BaseOf(MergeSide side, int part, int entry) const
    {
        if (side == MergeSide::Base)
            return {part, entry};
        const int doc = Doc(side).Index[std::size_t(part)][std::size_t(entry)];
        if (doc < 0)
            return {-1, -1};
        const int b = (side == MergeSide::Ours ? Result.OursBase : Result.TheirsBase)[std::size_t(doc)];
        if (b < 0)
            return {-1, -1};
        const DocEntry& at = Docs[0].At[std::size_t(b)];
        return {at.Part, at.Entry};
    }

    // A merged entry's version, its fields taken from both sides where both changed some.
    const ListEntry* Version(const MergedEntry& e, std::deque<ListEntry>& made, std::deque<QString>& texts) const
    {
        const ListEntry* entry = EntryAt(e.Side, e.Index);
        if (!entry || e.Other < 0 || !e.FromOther)
            return entry;
        const MergeSide otherSide = e.Side == MergeSide::Ours ? MergeSide::Theirs : MergeSide::Ours;
        const ListEntry* other = EntryAt(otherSide, e.Other);
        if (!other)
            return entry;
        auto from = [&](int f) { return (e.FromOther & FieldBit(f)) ? other : entry; };
        if (Shape == ListShape::Tabs && Parts.front()->ByFolder) {
            // Folder, caption, lock and the other options: a numbered tab made of them.
            const ListRead& mine = Parts.front()->Of(e.Side);
            const ListRead& theirs = Parts.front()->Of(otherSide);
            auto rest = [&](const ListEntry* x) -> std::optional<QString> {
                if (!x->Active)
                    return OptionsRest(platform::profile::valueAsRead(x->Raw[1]));
                return x == other ? theirs.ActiveRest : mine.ActiveRest;
            };
            ListEntry tab;
            tab.Raw[0] = from(0)->Raw[0];
            tab.Raw[2] = from(1)->Raw[2];
            const int lock = TabLock(*from(2));
            const std::optional<QString> options = rest(from(3));
            const ListEntry* restFrom = from(3);
            if (!restFrom->Active && TabLock(*restFrom) == lock)
                tab.Raw[1] = restFrom->Raw[1];
            else
                tab.Raw[1] = texts.emplace_back(TabOptions(options, lock));
            return &made.emplace_back(tab);
        }
        ListEntry mixed = *entry;
        for (int f = 0; f < FieldCount(Shape); ++f)
            mixed.Raw[std::size_t(f)] = from(f)->Raw[std::size_t(f)];
        return &made.emplace_back(mixed);
    }

    // The merged entries of one part, in the order its list is written: a
    // submenu's entries after it and its closing line after them (none at
    // the list's end where the version written had none).
    std::vector<Composed> PartList(const std::vector<MergedEntry>& merged, int part, std::deque<ListEntry>& made,
                                   std::deque<QString>& texts) const
    {
        std::vector<Composed> out;
        // Which merged entries are in this part: under its own entry, or all.
        std::vector<int> partOf(merged.size(), Grouped() ? -1 : 0);
        struct Open {
            int At;      // merged index
            bool Closed; // its version has its closing line
        };
        std::vector<Open> open;
        auto close = [&](bool blnAtEnd) {
            if (!blnAtEnd || open.back().Closed)
                out.push_back({&Closer(), MergeSide::Theirs, -1, part, -1, -1});
            open.pop_back();
        };
        for (std::size_t k = 0; k < merged.size(); ++k) {
            const MergedEntry& e = merged[k];
            const DocEntry& at = Doc(e.Side).At[std::size_t(e.Index)];
            if (Grouped())
                partOf[k] = at.Entry < 0 ? at.Part : e.Parent >= 0 ? partOf[std::size_t(e.Parent)] : -1;
            if (partOf[k] != part || at.Entry < 0)
                continue;
            while (!open.empty() && open.back().At != e.Parent)
                close(false);
            Composed c;
            c.Entry = Version(e, made, texts);
            c.Side = e.Side;
            c.Index = at.Entry;
            c.Part = at.Part;
            if (e.Base >= 0) {
                c.BasePart = Docs[0].At[std::size_t(e.Base)].Part;
                c.Base = Docs[0].At[std::size_t(e.Base)].Entry;
            }
            out.push_back(c);
            if (Shape == ListShape::Menu && MenuLineOf(*c.Entry) == MenuLine::Open)
                open.push_back({int(k), Doc(e.Side).Closed[std::size_t(e.Index)]});
        }
        while (!open.empty())
            close(true);
        return out;
    }

    // By entry of a part's merged list, our entry it is: (part, entry), or
    // (-1, -1) for the other program's alone and a closing line made here.
    std::vector<std::pair<int, int>> OursOf(const std::vector<Composed>& list) const
    {
        std::vector<int> oursOfBase(Docs[0].At.size(), -1);
        for (std::size_t d = 0; d < Result.OursBase.size(); ++d)
            if (const int b = Result.OursBase[d]; b >= 0)
                oursOfBase[std::size_t(b)] = int(d);
        std::vector<std::pair<int, int>> out;
        out.reserve(list.size());
        for (const Composed& c : list) {
            int doc = -1;
            if (c.Index >= 0 && c.Side == MergeSide::Ours)
                doc = Docs[1].Index[std::size_t(c.Part)][std::size_t(c.Index)];
            else if (c.Index >= 0 && c.BasePart >= 0)
                if (const int b = Docs[0].Index[std::size_t(c.BasePart)][std::size_t(c.Base)]; b >= 0)
                    doc = oursOfBase[std::size_t(b)];
            const DocEntry at = doc >= 0 ? Docs[1].At[std::size_t(doc)] : DocEntry{-1, -1};
            out.emplace_back(at.Entry < 0 ? -1 : at.Part, at.Entry);
        }
        return out;
    }
};

// The merged tab list's active tab, where the list knows it by its folder:
// the other program's, unless only this save changed which tab is active,
// found by its entry, else by its folder; else the first tab. -1: none.
int MergedActive(const ListMerge& merge, const std::vector<Composed>& from)
{
    const ListPart& part = *merge.Parts.front();
    auto activeOf = [&](MergeSide side) {
        const std::vector<ListEntry>& entries = part.Of(side).Entries;
        const auto it = std::find_if(entries.begin(), entries.end(), [](const ListEntry& e) { return e.Active; });
        return it == entries.end() ? -1 : int(it - entries.begin());
    };
    const int base = activeOf(MergeSide::Base);
    const int ours = activeOf(MergeSide::Ours);
    const int theirs = activeOf(MergeSide::Theirs);
    auto baseOf = [&](MergeSide side, int index) { return index < 0 ? -1 : merge.BaseOf(side, 0, index).second; };
    bool oursSwitched = baseOf(MergeSide::Ours, ours) != base || (ours < 0) != (base < 0);
    // Our switch that came of removing the active tab is none where the
    // answer kept that tab: it stays active as the other side has it.
    if (oursSwitched && base >= 0 && std::any_of(from.begin(), from.end(), [&](const Composed& c) {
            return c.BasePart == 0 && c.Base == base;
        })) {
        const std::vector<ListEntry>& mine = part.Of(MergeSide::Ours).Entries;
        bool held = false;
        for (int k = 0; k < int(mine.size()) && !held; ++k)
            held = baseOf(MergeSide::Ours, k) == base;
        oursSwitched = held;
    }
    const bool theirsSwitched = baseOf(MergeSide::Theirs, theirs) != base || (theirs < 0) != (base < 0);
    const std::pair<MergeSide, int> order[] = {
        oursSwitched && !theirsSwitched ? std::pair(MergeSide::Ours, ours) : std::pair(MergeSide::Theirs, theirs),
        oursSwitched && !theirsSwitched ? std::pair(MergeSide::Theirs, theirs) : std::pair(MergeSide::Ours, ours)};
    for (const auto& [side, index] : order) {
        if (index < 0)
            continue;
        const int wanted = baseOf(side, index);
        for (std::size_t k = 0; k < from.size(); ++k) {
            const bool same = wanted >= 0 ? from[k].Base == wanted : from[k].Side == side && from[k].Index == index;
            if (same)
                return int(k);
        }
        const QStringView folder = part.Of(side).Entries[std::size_t(index)].Raw[0];
        for (std::size_t k = 0; k < from.size() && !folder.isNull(); ++k)
            if (platform::profile::valueAsRead(from[k].Entry->Raw[0])
                    .compare(platform::profile::valueAsRead(folder), Qt::CaseInsensitive) == 0)
                return int(k);
    }
    return from.empty() || (base < 0 && ours < 0 && theirs < 0) ? -1 : 0;
}

// The writes that turn the file's list of a part into the merged one,
// numbered again. `place` gets the merged list's lines in order, where a
// new key finds its block. A tab list known by its folder gives its active
// tab's folder in `activeFolder` (null: no active tab).
std::vector<Write> MergedListWrites(ListShape shape, const ListMerge& merge, int partIndex,
                                    const std::function<bool(std::size_t)>& oursFor, QStringList& place,
                                    QString* activeFolder = nullptr)
{
    const ListPart& part = *merge.Parts[std::size_t(partIndex)];
    std::deque<ListEntry> made;
    std::deque<QString> texts;
    std::vector<Composed> from = merge.PartList(merge.Merged(oursFor), partIndex, made, texts);
    // One active tab where the list does not know it by its folder: the first that stands.
    if (!part.ByFolder) {
        bool active = false;
        from.erase(std::remove_if(from.begin(), from.end(),
                                  [&](const Composed& c) { return OldActive(*c.Entry) && std::exchange(active, true); }),
                   from.end());
    }
    std::vector<const ListEntry*> merged;
    for (const Composed& c : from)
        merged.push_back(c.Entry);
    // Which tab is active: where the list knows its folder, a state of the
    // list beside its entries.
    int activeIndex = -1;
    if (part.ByFolder) {
        activeIndex = MergedActive(merge, from);
        // A tab that reads the same on the other side, in the form its place
        // here takes (numbered, or active): written as that side has it.
        for (std::size_t k = 0; k < merged.size(); ++k) {
            if (merged[k]->Active == (int(k) == activeIndex) || from[k].Index < 0 || from[k].Base < 0)
                continue;
            const MergeSide other = from[k].Side == MergeSide::Ours ? MergeSide::Theirs : MergeSide::Ours;
            const ListRead& otherList = part.Of(other);
            for (std::size_t j = 0; j < otherList.Entries.size(); ++j)
                if (otherList.Entries[j].Active == (int(k) == activeIndex) &&
                    merge.BaseOf(other, 0, int(j)).second == from[k].Base &&
                    otherList.Texts[qsizetype(j)] == TabText(*merged[k], part.Of(from[k].Side).ActiveRest)) {
                    merged[k] = &otherList.Entries[j];
                    from[k].Side = other;
                    from[k].Index = int(j);
                    break;
                }
        }
        // A tab is one entry by its folder: never more tabs of one folder
        // than a side holds (a side's tab moved to the folder of the other's
        // new one), the active one kept.
        auto folded = [](const ListEntry* e) { return platform::profile::valueAsRead(e->Raw[0]).toString().toCaseFolded(); };
        std::unordered_map<QString, int> most;
        for (const MergeSide side : {MergeSide::Ours, MergeSide::Theirs}) {
            std::unordered_map<QString, int> held;
            for (const ListEntry& e : part.Of(side).Entries)
                if (!e.Raw[0].isNull())
                    ++held[folded(&e)];
            for (const auto& [folder, count] : held)
                most[folder] = std::max(most[folder], count);
        }
        std::unordered_map<QString, std::vector<std::size_t>> kept;
        std::vector<bool> dropped(merged.size(), false);
        for (std::size_t k = 0; k < merged.size(); ++k) {
            if (merged[k]->Raw[0].isNull())
                continue;
            std::vector<std::size_t>& same = kept[folded(merged[k])];
            same.push_back(k);
            if (int(same.size()) <= most[folded(merged[k])])
                continue;
            // One too many: drop this one, or an earlier one where this is the active tab.
            const std::size_t drop = int(k) == activeIndex ? same.front() : k;
            dropped[drop] = true;
            same.erase(std::find(same.begin(), same.end(), drop));
        }
        std::size_t to = 0;
        for (std::size_t k = 0; k < merged.size(); ++k) {
            if (dropped[k])
                continue;
            if (int(k) == activeIndex)
                activeIndex = int(to);
            merged[to] = merged[k];
            from[to++] = from[k];
        }
        merged.resize(to);
        from.resize(to);
    } else if (const auto it = std::find_if(merged.begin(), merged.end(), [](const ListEntry* e) { return e->Active; });
               it != merged.end()) {
        activeIndex = int(it - merged.begin());
    }

    const KeyLines& there = part.There;
    const int first = FirstNumber(shape);
    const int fields = FieldCount(shape);
    const int numbered = int(merged.size()) - (activeIndex >= 0 ? 1 : 0);
    std::vector<Write> writes;

    // Keys of the list's names the host does not read now: kept, and moved
    // on past the merged list when it grows up to them.
    struct Unread {
        int Number;
        const Entry* Key;
        int Field;
    };
    std::vector<Unread> unread;
    for (const Entry& key : there.Order) {
        const ListName name = ParseListName(shape, key.Name);
        if (name.Number >= first + part.Theirs.Numbered)
            unread.push_back({name.Number, &key, name.Field});
    }
    const int end = first + numbered;
    const int free = end + (ReadsUntilMissing(shape) ? 1 : 0);
    // Read once the list is merged: a key within it, or at the number after
    // it the field whose presence reads on (the others there stay unread).
    const bool wouldRead = std::any_of(unread.begin(), unread.end(), [&](const Unread& key) {
        return key.Number < end || (key.Number == end && key.Field == 0 && ReadsUntilMissing(shape));
    });
    std::unordered_set<QStringView, FoldedHash, FoldedEqual> moved;
    if (wouldRead) {
        const int lowest = std::min_element(unread.begin(), unread.end(), [](const Unread& a, const Unread& b) {
                               return a.Number < b.Number;
                           })->Number;
        // From the highest down, so that no key is written over one not yet moved.
        std::stable_sort(unread.begin(), unread.end(), [](const Unread& a, const Unread& b) { return a.Number > b.Number; });
        for (const Unread& key : unread) {
            moved.insert(key.Key->Name);
            writes.push_back({key.Key->Name.toString(), QString(), {}});
            writes.push_back({FieldName(shape, key.Field, key.Number + free - lowest), key.Key->Value.toString(), {}, true});
        }
    }
    auto held = [&](const QString& name) {
        const Entry* entry = there.find(name);
        return entry && !moved.count(entry->Name) ? entry : nullptr;
    };
    auto put = [&](const QString& name, QStringView value) {
        const Entry* now = held(name);
        if (!value.isNull())
            place.append(Line(name, value));
        if (value.isNull()) {
            if (now)
                writes.push_back({name, QString(), {}});
        } else if (!now || !ReadSame(now->Value, value)) {
            writes.push_back({name, value.toString(), {}, !now});
        }
    };

    if (shape == ListShape::Bar) {
        // The count is the number of buttons; the line stays while it reads so.
        // A bar without one gets it where ours has it, as a save of ours alone gives it.
        const Entry* count = held(kButtonCount);
        const bool same = count ? LeadingCount(platform::profile::valueAsRead(count->Value), kMostBarEntries) == numbered
                                : part.Theirs.Numbered == numbered && !part.Ours.HasCount;
        if (same && count)
            place.append(Line(count->Name, count->Value));
        else if (!same)
            put(kButtonCount, QString::number(numbered));
    }
    int number = first;
    int position = 0;
    const ListEntry* activeEntry = nullptr;
    int activeAt = 0;
    for (std::size_t k = 0; k < merged.size(); ++k) {
        const ListEntry* entry = merged[k];
        if (int(k) == activeIndex) {
            activeEntry = entry;
            activeAt = position++;
            continue;
        }
        if (entry->ByFolder) {
            // The active tab of its version, a numbered one here: its options
            // as that version holds them numbered elsewhere, with its lock.
            put(FieldName(shape, 0, number), entry->Raw[0]);
            put(FieldName(shape, 1, number), TabOptions(part.Of(from[k].Side).ActiveRest, TabLock(*entry)));
            put(FieldName(shape, 2, number), entry->Raw[2]);
        } else {
            for (int f = 0; f < fields; ++f)
                put(FieldName(shape, f, number), entry->Raw[std::size_t(f)]);
        }
        ++number;
        ++position;
    }
    // The file's entries past the merged list go.
    for (int n = number; n < first + part.Theirs.Numbered; ++n)
        for (int f = 0; f < fields; ++f)
            put(FieldName(shape, f, n), QStringView());
    if (shape == ListShape::Tabs) {
        // ActiveTab follows its tab: its position in the merged list.
        const Entry* at = held(kActiveTab);
        if (!activeEntry)
            put(kActiveTab, QStringView());
        else if (at && ActiveNumber(at->Value) == activeAt)
            place.append(Line(at->Name, at->Value));
        else
            put(kActiveTab, QString::number(activeAt));
        if (activeEntry && !activeEntry->Active) {
            // A numbered tab of its version, the active one here: its caption
            // and lock (no key for none, or the file's line while it reads the same).
            const QStringView caption = activeEntry->Raw[2];
            put(kActiveCaption, caption.isNull() ? QStringView(u"") : caption);
            const int lock = TabLock(*activeEntry);
            const Entry* locked = held(kActiveLocked);
            if (locked && LeadingCount(platform::profile::valueAsRead(locked->Value), 9) == lock)
                place.append(Line(locked->Name, locked->Value));
            else
                put(kActiveLocked, lock ? QString::number(lock) : QString());
        } else if (activeEntry && activeEntry->ByFolder) {
            put(kActiveCaption, activeEntry->Raw[2]);
            put(kActiveLocked, activeEntry->Raw[1]);
        } else {
            put(kActiveCaption, activeEntry ? activeEntry->Raw[0] : QStringView());
            put(kActiveLocked, activeEntry ? activeEntry->Raw[1] : QStringView());
        }
        if (activeFolder)
            *activeFolder = activeEntry && part.ByFolder ? activeEntry->Raw[0].toString() : QString();
    }
    return writes;
}

// Whether the list of the file, after `writes`, reads as ours.
bool ListEndsAsOurs(ListShape shape, const KeyLines& there, const std::vector<Write>& writes, const KeyLines& ours)
{
    std::unordered_map<QStringView, QStringView, FoldedHash, FoldedEqual> result;
    for (const Entry& entry : there.Order)
        if (IsListKey(shape, entry.Name))
            result.emplace(entry.Name, entry.Value);
    for (const Write& w : writes) {
        if (w.Value.isNull())
            result.erase(w.Name);
        else
            result.insert_or_assign(QStringView(w.Name), QStringView(w.Value));
    }
    std::size_t count = 0;
    for (const Entry& entry : ours.Order) {
        if (!IsListKey(shape, entry.Name))
            continue;
        ++count;
        const auto it = result.find(entry.Name);
        if (it == result.end() || !ReadSame(it->second, entry.Value))
            return false;
    }
    return count == result.size();
}

// Where a side's version of a document entry stands, as the user sees it:
// the submenu (or the section, where several are one document) and the
// place in it counting from 1.
std::pair<QString, int> PlaceOf(ListShape shape, const ListMerge& merge, const std::vector<QString>& sectionNames,
                                MergeSide side, int doc)
{
    const MergeVersion& version = merge.Doc(side).Merge;
    const int parent = version.Parent[std::size_t(doc)];
    int place = 1;
    for (int k = doc - 1; k > parent; --k)
        if (version.Parent[std::size_t(k)] == parent)
            ++place;
    QString in;
    if (parent >= 0) {
        if (const ListEntry* menu = merge.EntryAt(side, parent))
            in = EntryCaption(shape, *menu);
        else
            in = sectionNames[std::size_t(merge.Doc(side).At[std::size_t(parent)].Part)];
    }
    return {in, place};
}

// The clashing entry of a merge's clash, with its versions as the user sees them.
ClashEntry ClashEntryOf(ListShape shape, const ListMerge& merge, const MergeClash& clash,
                        const std::vector<QString>& partSections, const std::vector<QString>& partFiles)
{
    const ListEntry& base = *merge.EntryAt(MergeSide::Base, clash.Base);
    const ListEntry* ours = clash.Ours >= 0 ? merge.EntryAt(MergeSide::Ours, clash.Ours) : nullptr;
    const ListEntry* theirs = clash.Theirs >= 0 ? merge.EntryAt(MergeSide::Theirs, clash.Theirs) : nullptr;
    ClashEntry entry;
    entry.Name = EntryCaption(shape, base);
    const std::size_t part = std::size_t(merge.Docs[0].At[std::size_t(clash.Base)].Part);
    entry.Section = partSections[part];
    entry.File = partFiles[part];
    std::vector<QString> sectionNames;
    for (const QString& file : partFiles)
        sectionNames.push_back(file.section(QLatin1Char('\\'), -1));
    entry.OursDid = clash.OursDid;
    entry.TheirsDid = clash.TheirsDid;
    const bool history = shape == ListShape::History;
    if (ours) {
        entry.Ours = history ? merge.Docs[1].Merge.Texts[clash.Ours] : EntryCaption(shape, *ours);
        entry.OursDetail = EntryDetail(shape, *ours, theirs ? theirs : &base);
        if (clash.OursDid & EntryMoved)
            std::tie(entry.OursPlace, entry.OursAt) = PlaceOf(shape, merge, sectionNames, MergeSide::Ours, clash.Ours);
    }
    if (theirs) {
        entry.Theirs = history ? merge.Docs[2].Merge.Texts[clash.Theirs] : EntryCaption(shape, *theirs);
        entry.TheirsDetail = EntryDetail(shape, *theirs, ours ? ours : &base);
        if (clash.TheirsDid & EntryMoved)
            std::tie(entry.TheirsPlace, entry.TheirsAt) = PlaceOf(shape, merge, sectionNames, MergeSide::Theirs, clash.Theirs);
    }
    // Asked about its place alone: each side's other changes are kept
    // whatever the answer, so the versions show where each put it, and a
    // new name only to tell which entry it is.
    if (clash.PlaceClash && !clash.Fields && ours && theirs) {
        entry.OursDetail.clear();
        entry.TheirsDetail.clear();
        if (entry.Ours == entry.Name)
            entry.OursDid &= ~unsigned(EntryChanged);
        if (entry.Theirs == entry.Name)
            entry.TheirsDid &= ~unsigned(EntryChanged);
    }
    return entry;
}
} // namespace

bool IsListKey(ListShape shape, QStringView name)
{
    if (ParseListName(shape, name).Field >= 0)
        return true;
    if (shape == ListShape::Bar)
        return SameName(name, kButtonCount);
    if (shape == ListShape::Tabs)
        return SameName(name, kActiveTab) || SameName(name, kActiveCaption) || SameName(name, kActiveLocked);
    return false;
}

namespace {

// The entries named in the question; a count stands for the rest.
constexpr std::size_t kNamedEntries = 10;

} // namespace

ClashAnswer AskAboutClash(const SectionClash& clash)
{
    QString text;
    switch (clash.What) {
    case OtherChange::Entries: {
        // Each entry shown short: a name or value may be a line of megabytes.
        auto version = [](const QString& value, const QString& detail, unsigned did, const QString& in, int at) {
            // Where a move put it, where known: the place in its list or submenu.
            const QString moved = at <= 0     ? GetResourceString(3730)
                                  : in.isEmpty() ? Filled(GetResourceString(3725), {QString::number(at)})
                                                 : Filled(GetResourceString(3726), {ShortCaption(in), QString::number(at)});
            if (value.isNull())
                return did & EntryMoved ? moved : GetResourceString(3707);
            if ((did & (EntryMoved | EntryChanged)) == EntryMoved && detail.isEmpty())
                return moved;
            QString shown = QLatin1Char('"') + ShortCaption(value) + QLatin1Char('"') + detail;
            if (did & EntryHolds)
                shown = Filled(GetResourceString(3728), {shown});
            if (!(did & EntryMoved))
                return shown;
            return at <= 0 ? Filled(GetResourceString(3731), {shown}) : Filled(GetResourceString(3727), {shown, moved});
        };
        // Files named with their entries where the question spans several.
        const bool files = std::any_of(clash.Entries.begin(), clash.Entries.end(), [&](const ClashEntry& e) {
            return !e.File.isEmpty() && e.File.compare(clash.File, Qt::CaseInsensitive) != 0;
        });
        QString entries;
        for (std::size_t i = 0; i < clash.Entries.size() && i < kNamedEntries; ++i) {
            const ClashEntry& entry = clash.Entries[i];
            QString name = entry.Section.isEmpty()
                               ? ShortCaption(entry.Name)
                               : QStringLiteral("[%1] %2").arg(ShortCaption(entry.Section), ShortCaption(entry.Name));
            if (files)
                name = (entry.File.isEmpty() ? clash.File : entry.File) + QLatin1Char(' ') + name;
            if (entry.WholeList)
                entries += Filled(GetResourceString(3732), {name});
            // A whole document asked about as one entry has no versions to show.
            else if (entry.Ours.isNull() && entry.Theirs.isNull() && !entry.OursDid && !entry.TheirsDid)
                entries += QLatin1Char('\n') + name;
            else
                entries += Filled(GetResourceString(3706),
                                  {name, version(entry.Ours, entry.OursDetail, entry.OursDid, entry.OursPlace, entry.OursAt),
                                   version(entry.Theirs, entry.TheirsDetail, entry.TheirsDid, entry.TheirsPlace, entry.TheirsAt)});
        }
        if (clash.Entries.size() > kNamedEntries)
            entries += Filled(GetResourceString(3708), {QString::number(clash.Entries.size() - kNamedEntries)});
        QStringList named{clash.File};
        if (files)
            for (const ClashEntry& entry : clash.Entries)
                if (!entry.File.isEmpty() && !named.contains(entry.File, Qt::CaseInsensitive))
                    named << entry.File;
        text = Filled(GetResourceString(3700), {named.join(QStringLiteral(", ")), QString::number(clash.Count), entries});
        break;
    }
    case OtherChange::FileDeleted:
    case OtherChange::FileEmptied:
    case OtherChange::FileTruncated:
        text = Filled(GetResourceString(clash.What == OtherChange::FileDeleted   ? 3701
                                        : clash.What == OtherChange::FileEmptied ? 3702
                                                                                 : 3703),
                      {clash.File});
        break;
    case OtherChange::SectionRemoved:
        text = Filled(GetResourceString(3704), {ShortCaption(clash.Section), clash.File});
        break;
    }
    if (clash.FormRewritten)
        text += GetResourceString(3705);
    const bool whole = clash.What != OtherChange::Entries;
    const platform::ui::Buttons buttons = whole ? platform::ui::Buttons::OKCancel : platform::ui::Buttons::YesNoCancel;
    const QString title = LinkedProgramTitle();
    const platform::ui::Answer answer =
        platform::ui::msgBox(text, buttons, platform::ui::MessageIcon::Exclamation, whole ? 2 : 3, title);
    switch (answer) {
    case platform::ui::Answer::Yes:
    case platform::ui::Answer::OK:
        return ClashAnswer::Overwrite;
    case platform::ui::Answer::No:
        return whole ? ClashAnswer::Cancel : ClashAnswer::KeepTheirs;
    default:
        return ClashAnswer::Cancel;
    }
}

cSectionWriter::cSectionWriter(cProfile& profile, ClashQuestion ask)
    : m_Profile(profile)
    , m_Ask(std::move(ask))
{
}

std::size_t cSectionWriter::Add(const QString& strSection, const QStringList& oldLines, const QStringList& newLines,
                                const QString& strFile, ListShape list, bool blnRespell, KeyUnits units,
                                bool blnUnredirected)
{
    Pending section;
    section.Section = strSection;
    section.OldLines = oldLines;
    section.NewLines = newLines;
    section.File = strFile;
    section.List = list;
    section.Respell = blnRespell;
    section.Units = std::move(units);
    section.Unredirected = blnUnredirected;
    m_Sections.push_back(std::move(section));
    return m_Sections.size() - 1;
}

void cSectionWriter::KnownAs(std::size_t index, const std::vector<int>& entries)
{
    std::vector<ListOrigin> origins;
    origins.reserve(entries.size());
    for (const int entry : entries)
        origins.push_back({entry, index});
    KnownAs(index, std::move(origins));
}

void cSectionWriter::KnownAs(std::size_t index, std::vector<ListOrigin> origins)
{
    for (ListOrigin& origin : origins)
        if (origin.Section == std::size_t(-1))
            origin.Section = index;
    m_Sections[index].Origins = std::move(origins);
}

void cSectionWriter::UnitsKnownAs(std::size_t index, UnitNames fields, std::function<QString(QStringView unit)> readAs)
{
    m_Sections[index].UnitFields = std::move(fields);
    m_Sections[index].UnitReadAs = std::move(readAs);
}

void cSectionWriter::OneDocument(const std::vector<std::size_t>& sections)
{
    if (sections.size() < 2)
        return;
    for (const std::size_t i : sections)
        m_Sections[i].Group = sections.front();
}

namespace {

// A unit both sides changed, with what writing ours takes.
// The keys of each unit of a section's lines, as the user sees them: a
// unit's name and its fields, keyed by the unit's id.
struct UnitVersion {
    QString Name;
    std::vector<std::pair<QString, QStringView>> Fields; // label, value
};
std::unordered_map<QString, UnitVersion> UnitVersions(const KeyLines& lines, const KeyUnits& units, const UnitNames& names)
{
    std::unordered_map<QString, UnitVersion> versions;
    for (const Entry& entry : lines.Order) {
        const UnitKeyShown shown = names(entry.Name);
        UnitVersion& version = versions[QLatin1Char('=') + units(entry.Name).toCaseFolded()];
        if (version.Fields.empty())
            version.Name = shown.Unit;
        version.Fields.emplace_back(shown.Field, entry.Value);
    }
    return versions;
}

// A unit's version named for a question: null where the side holds none of
// its keys; else its name and each field the other version lacks or holds
// otherwise.
QString UnitShown(const UnitVersion* version, const UnitVersion* other, QString* detail)
{
    if (!version)
        return QString();
    for (const auto& field : version->Fields) {
        const QString& label = field.first;
        const QStringView value = field.second;
        const bool same = other && std::any_of(other->Fields.begin(), other->Fields.end(), [&](const auto& theirs) {
            return theirs.first.compare(label, Qt::CaseInsensitive) == 0 && ReadSame(theirs.second, value);
        });
        if (!same)
            *detail += QStringLiteral(", ") + (label.isEmpty() ? QString() : label + QLatin1Char(' ')) + QLatin1Char('"') +
                       ShortCaption(AsRead(value)) + QLatin1Char('"');
    }
    return version->Name;
}

struct ClashUnit {
    QString Id; // within its section: "=" + folded key, or "#" and the texts of a list's clash
    SectionClash Clash;
    std::vector<Write> Ours; // a key's; a list's come from its merge
    int Piece = -1;          // a list's clash: its place among the merge's clashes
};

// ---- Units that are entries the user renames (UnitsKnownAs) -------------------

// A version's units: each with its name as its first key spells it and its
// keys by field (0 is the name; fields from 1 by their folded labels).
struct UnitKeys {
    QString Name;
    std::vector<std::pair<int, const Entry*>> Keys;

    const Entry* Key(int field) const
    {
        for (const auto& [f, key] : Keys)
            if (f == field)
                return key;
        return nullptr;
    }
};
struct UnitTable {
    std::vector<UnitKeys> Units; // in line order
    std::unordered_map<QString, int> ByName; // folded name
};

struct UnitMergeOutcome {
    std::vector<Write> Writes;
    std::vector<ClashUnit> Asked; // not yet answered: nothing is written before they are
    bool TheirsStay = false;
};

// The units of three versions merged as entries: ours known through
// `readAs`, theirs paired by name, else by the same fields under another
// name. `answered` gives the answer a clash (by its id) already has.
UnitMergeOutcome MergeUnits(const KeyLines& before, const KeyLines& after, const KeyLines& there, const UnitNames& fields,
                            const std::function<QString(QStringView)>& readAs, bool blnRespell, const QString& section,
                            const QString& file, const std::function<std::optional<ClashAnswer>(const QString&)>& answered)
{
    UnitMergeOutcome out;
    std::unordered_map<QString, int> labels; // folded label: field
    auto table = [&](const KeyLines& lines) {
        UnitTable t;
        for (const Entry& e : lines.Order) {
            const UnitKeyShown shown = fields(e.Name);
            if (shown.Unit.isEmpty())
                continue;
            const auto [at, fresh] = t.ByName.emplace(shown.Unit.toCaseFolded(), int(t.Units.size()));
            if (fresh)
                t.Units.push_back({shown.Unit, {}});
            const int field = labels.emplace(shown.Field.toCaseFolded(), int(labels.size()) + 1).first->second;
            UnitKeys& unit = t.Units[std::size_t(at->second)];
            if (!unit.Key(field))
                unit.Keys.emplace_back(field, &e);
        }
        return t;
    };
    const UnitTable base = table(before);
    UnitTable ours = table(after);
    const UnitTable theirs = table(there);
    const int fieldCount = int(labels.size()) + 1;

    // Ours in the order as read (so none of ours moved), new ones after.
    std::vector<int> oursBase(ours.Units.size(), -1);
    std::vector<bool> claimed(base.Units.size(), false);
    for (std::size_t u = 0; u < ours.Units.size(); ++u) {
        const QString read = readAs(ours.Units[u].Name);
        if (read.isNull())
            continue;
        const auto at = base.ByName.find(read.toCaseFolded());
        if (at != base.ByName.end() && !claimed[std::size_t(at->second)]) {
            claimed[std::size_t(at->second)] = true;
            oursBase[u] = at->second;
        }
    }
    std::vector<int> order(ours.Units.size());
    for (std::size_t u = 0; u < order.size(); ++u)
        order[u] = int(u);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int x = oursBase[std::size_t(a)] < 0 ? int(base.Units.size()) : oursBase[std::size_t(a)];
        const int y = oursBase[std::size_t(b)] < 0 ? int(base.Units.size()) : oursBase[std::size_t(b)];
        return x < y;
    });
    {
        UnitTable sorted;
        std::vector<int> known;
        for (const int u : order) {
            sorted.ByName.emplace(ours.Units[std::size_t(u)].Name.toCaseFolded(), int(sorted.Units.size()));
            sorted.Units.push_back(ours.Units[std::size_t(u)]);
            known.push_back(oursBase[std::size_t(u)]);
        }
        ours = std::move(sorted);
        oursBase = std::move(known);
    }

    const UnitTable* const tables[] = {&base, &ours, &theirs};
    auto of = [&](MergeSide side) -> const UnitTable& { return *tables[side == MergeSide::Base ? 0 : side == MergeSide::Ours ? 1 : 2]; };
    auto fieldsOf = [&](const UnitKeys& unit) {
        QStringList values;
        values << unit.Name;
        for (int f = 1; f < fieldCount; ++f) {
            const Entry* key = unit.Key(f);
            values << (key ? Present(platform::profile::valueAsRead(key->Value)) : kAbsent);
        }
        return values;
    };
    MergeInput in;
    for (const MergeSide side : {MergeSide::Base, MergeSide::Ours, MergeSide::Theirs}) {
        MergeVersion& version = side == MergeSide::Base ? in.Base : side == MergeSide::Ours ? in.Ours : in.Theirs;
        for (const UnitKeys& unit : of(side).Units) {
            version.Fields.push_back(fieldsOf(unit));
            version.Texts.append(version.Fields.back().join(QChar(0x1F)));
        }
    }
    in.Known = OursKnown::Given;
    in.OursBase = oursBase;
    // By name wherever it stands; under another name with every field the
    // same (a rename). The name weighs more: a copy under a new name is new.
    in.Likeness = [&](int b, MergeSide side, int i) {
        const QStringList& x = in.Base.Fields[std::size_t(b)];
        const QStringList& y = (side == MergeSide::Ours ? in.Ours : in.Theirs).Fields[std::size_t(i)];
        int same = 0;
        bool held = false;
        for (int f = 1; f < fieldCount; ++f) {
            if (x[f] == y[f]) {
                ++same;
                held = held || x[f] != kAbsent;
            }
        }
        if (x[0].compare(y[0], Qt::CaseInsensitive) == 0)
            return kStrongLikeness + 2 * fieldCount + same;
        return held && same == fieldCount - 1 ? kStrongLikeness + same : 0;
    };
    in.Keys = [&](MergeSide side, int i, std::vector<size_t>& keys) {
        const QStringList& x = (side == MergeSide::Base ? in.Base : side == MergeSide::Ours ? in.Ours : in.Theirs).Fields[std::size_t(i)];
        keys.push_back(qHash(x[0].toCaseFolded(), 1));
        keys.push_back(qHash(x.mid(1).join(QChar(0x1F)), 2));
    };
    const MergeResult result = MergeDocuments(in);

    // Which version of each unit as read a side holds.
    std::vector<int> oursOf(base.Units.size(), -1), theirsOf(base.Units.size(), -1);
    for (std::size_t u = 0; u < result.OursBase.size(); ++u)
        if (result.OursBase[u] >= 0)
            oursOf[std::size_t(result.OursBase[u])] = int(u);
    for (std::size_t u = 0; u < result.TheirsBase.size(); ++u)
        if (result.TheirsBase[u] >= 0)
            theirsOf[std::size_t(result.TheirsBase[u])] = int(u);
    auto textOf = [&](MergeSide side, int index) {
        return index < 0 ? QStringLiteral("-")
                         : (side == MergeSide::Ours ? in.Ours : side == MergeSide::Theirs ? in.Theirs : in.Base).Texts[index];
    };
    // A side's unit as the question shows it.
    auto shown = [&](MergeSide side, int index) {
        std::optional<UnitVersion> version;
        if (index < 0)
            return version;
        const UnitKeys& unit = of(side).Units[std::size_t(index)];
        version.emplace();
        version->Name = unit.Name;
        for (const auto& [f, key] : unit.Keys)
            version->Fields.emplace_back(fields(key->Name).Field, key->Value);
        return version;
    };
    auto clashEntry = [&](const QString& name, MergeSide oursSide, int oursIndex, unsigned oursDid, int theirsIndex,
                          unsigned theirsDid, MergeSide baseSide, int baseIndex) {
        const std::optional<UnitVersion> o = shown(oursSide, oursIndex);
        const std::optional<UnitVersion> t = shown(MergeSide::Theirs, theirsIndex);
        const std::optional<UnitVersion> b = shown(baseSide, baseIndex);
        ClashEntry entry;
        entry.Name = name;
        entry.Section = section;
        entry.File = file;
        entry.OursDid = oursDid;
        entry.TheirsDid = theirsDid;
        entry.Ours = UnitShown(o ? &*o : nullptr, t ? &*t : b ? &*b : nullptr, &entry.OursDetail);
        entry.Theirs = UnitShown(t ? &*t : nullptr, o ? &*o : b ? &*b : nullptr, &entry.TheirsDetail);
        ClashUnit unit;
        unit.Clash.File = file;
        unit.Clash.Section = section;
        unit.Clash.Entries = {entry};
        unit.Piece = -2; // decided in the merge, never written as a key's
        return unit;
    };

    // By clash: agreed (1 ours, 0 theirs) or asked (-1). Order means
    // nothing in such a section: a move alone is no change.
    const auto takesOut = [&](MergeSide side, int index, int b) {
        const QStringList& x = (side == MergeSide::Ours ? in.Ours : in.Theirs).Fields[std::size_t(index)];
        const QStringList& y = in.Base.Fields[std::size_t(b)];
        if (x[0] != y[0])
            return false;
        for (int f = 1; f < fieldCount; ++f)
            if (x[f] != kAbsent && x[f] != y[f])
                return false;
        return true;
    };
    std::vector<int> agreed;
    std::vector<QString> ids;
    for (const MergeClash& c : result.Clashes) {
        const unsigned od = c.OursDid & ~unsigned(EntryMoved);
        const unsigned td = c.TheirsDid & ~unsigned(EntryMoved);
        int decided = -1;
        if (c.Ours < 0)
            decided = td == 0 || takesOut(MergeSide::Theirs, c.Theirs, c.Base) ? 1 : -1;
        else if (c.Theirs < 0)
            decided = od == 0 || takesOut(MergeSide::Ours, c.Ours, c.Base) ? 0 : -1;
        else if (c.Fields == 0)
            decided = 0;
        agreed.push_back(decided);
        ids.push_back(QStringLiteral("@") + textOf(MergeSide::Base, c.Base) + QChar(0x1E) + textOf(MergeSide::Ours, c.Ours) +
                      QChar(0x1E) + textOf(MergeSide::Theirs, c.Theirs));
    }

    // A merged unit: the version that stands and the fields taken from the other.
    struct Final {
        MergeSide Side;
        int Index;
        int Other;
        std::uint64_t FromOther;
        int Base;
        bool Gone = false;
    };
    auto other = [](MergeSide side) { return side == MergeSide::Ours ? MergeSide::Theirs : MergeSide::Ours; };
    auto sourceOf = [&](const Final& f, int field) {
        const bool fromOther = f.Other >= 0 && (f.FromOther & FieldBit(field));
        return std::pair<MergeSide, int>{fromOther ? other(f.Side) : f.Side, fromOther ? f.Other : f.Index};
    };
    auto versionOf = [&](MergeSide side, const Final& f) {
        if (f.Side == side)
            return f.Index;
        if (f.Other >= 0)
            return f.Other;
        return f.Base < 0 ? -1 : (side == MergeSide::Ours ? oursOf : theirsOf)[std::size_t(f.Base)];
    };
    auto composed = [&](const Final& f) {
        QStringList values;
        for (int field = 0; field < fieldCount; ++field) {
            const auto [side, index] = sourceOf(f, field);
            values << (side == MergeSide::Ours ? in.Ours : in.Theirs).Fields[std::size_t(index)][field];
        }
        return values;
    };
    // The merge for a set of answers (pending ones as `blnOurs`); the units
    // it asks about first go into `asked`.
    std::vector<std::pair<QString, ClashUnit>> asked;
    // A name both sides give only for some answer to the clashes asked
    // about goes with that answer (asked along, not named).
    const bool entriesAsked = std::any_of(ids.begin(), ids.end(), [&](const QString& id) {
        return agreed[std::size_t(&id - ids.data())] < 0 && !answered(id);
    });
    auto merge = [&](bool blnOurs) {
        auto answer = [&](const QString& id, const std::function<ClashUnit()>& unit, bool blnNamed) {
            if (const std::optional<ClashAnswer> given = answered(id))
                return *given == ClashAnswer::Overwrite;
            if (std::none_of(asked.begin(), asked.end(), [&](const auto& a) { return a.first == id; })) {
                asked.emplace_back(id, unit());
                if (!blnNamed) {
                    asked.back().second.Clash.Entries.clear();
                    asked.back().second.Clash.Count = 0;
                }
            }
            return blnOurs;
        };
        std::vector<Final> finals;
        for (const MergedEntry& e : MergedEntries(result, [&](int c) {
                 const MergeClash& clash = result.Clashes[std::size_t(c)];
                 if (agreed[std::size_t(c)] >= 0)
                     return agreed[std::size_t(c)] > 0;
                 return answer(ids[std::size_t(c)], [&] {
                     return clashEntry(base.Units[std::size_t(clash.Base)].Name, MergeSide::Ours, clash.Ours,
                                       clash.OursDid & ~unsigned(EntryMoved), clash.Theirs, clash.TheirsDid & ~unsigned(EntryMoved),
                                       MergeSide::Base, clash.Base);
                 }, true);
             }))
            finals.push_back({e.Side, e.Index, e.Other, e.Other >= 0 ? e.FromOther : 0, e.Base});
        // One name is one unit in the file: where one side's name of a unit
        // is the other's name of another, the two are one (the same fields)
        // or a clash; the answer's side keeps the name, the other unit goes
        // back to that side's version of it (or goes, where that side has none).
        for (std::size_t round = 0; round <= finals.size(); ++round) {
            std::unordered_map<QString, std::size_t> named;
            std::optional<std::pair<std::size_t, std::size_t>> clash;
            for (std::size_t k = 0; k < finals.size() && !clash; ++k) {
                if (finals[k].Gone)
                    continue;
                const auto [side, index] = sourceOf(finals[k], 0);
                const QString name = (side == MergeSide::Ours ? in.Ours : in.Theirs).Fields[std::size_t(index)][0].toCaseFolded();
                const auto [at, fresh] = named.emplace(name, k);
                if (!fresh)
                    clash.emplace(at->second, k);
            }
            if (!clash)
                break;
            std::size_t mine = clash->first, yours = clash->second;
            if (sourceOf(finals[mine], 0).first != MergeSide::Ours)
                std::swap(mine, yours);
            const QStringList a = composed(finals[mine]);
            const QStringList b = composed(finals[yours]);
            bool same = a[0].compare(b[0], Qt::CaseInsensitive) == 0;
            for (int f = 1; same && f < fieldCount; ++f)
                same = a[f] == b[f];
            if (same) {
                finals[yours].Gone = true;
                continue;
            }
            const int oursIndex = sourceOf(finals[mine], 0).second;
            const int theirsIndex = sourceOf(finals[yours], 0).second;
            const QString id = QStringLiteral("!") + a[0].toCaseFolded() + QChar(0x1E) + a.join(QChar(0x1F)) + QChar(0x1E) +
                               b.join(QChar(0x1F));
            const bool oursWins = answer(id, [&] {
                return clashEntry(in.Ours.Fields[std::size_t(oursIndex)][0], MergeSide::Ours, oursIndex, EntryChanged,
                                  theirsIndex, EntryChanged, MergeSide::Base, -1);
            }, !entriesAsked);
            const MergeSide keep = oursWins ? MergeSide::Ours : MergeSide::Theirs;
            Final& loser = finals[oursWins ? yours : mine];
            const int version = versionOf(keep, loser);
            if (version < 0)
                loser.Gone = true;
            else
                loser = {keep, version, -1, 0, loser.Base};
        }
        return finals;
    };
    const std::vector<Final> mergedOurs = merge(true);
    const std::vector<Final> mergedTheirs = merge(false);
    for (auto& [id, unit] : asked) {
        unit.Id = id;
        out.Asked.push_back(std::move(unit));
    }
    if (!out.Asked.empty())
        return out;

    // Every answer known: the file's unit keys become the merged ones.
    struct KeyOut {
        QString Name;
        QStringView Value;
    };
    std::unordered_map<QString, KeyOut> keys; // folded name
    std::vector<QString> written;
    for (const Final& f : mergedOurs) {
        if (f.Gone)
            continue;
        const auto [nameSide, nameIndex] = sourceOf(f, 0);
        const QString name = of(nameSide).Units[std::size_t(nameIndex)].Name;
        for (int field = 1; field < fieldCount; ++field) {
            const auto [side, index] = sourceOf(f, field);
            const Entry* key = of(side).Units[std::size_t(index)].Key(field);
            if (!key)
                continue;
            const QString spelled = name + key->Name.mid(fields(key->Name).Unit.size()).toString();
            if (keys.emplace(spelled.toCaseFolded(), KeyOut{spelled, key->Value}).second)
                written.push_back(spelled.toCaseFolded());
        }
    }
    auto differs = [&](const Entry* held, const KeyOut& want) {
        return !held || !ReadSame(held->Value, want.Value) || (blnRespell && held->Name != want.Name);
    };
    for (const Entry& e : there.Order)
        if (!fields(e.Name).Unit.isEmpty() && !keys.count(e.Name.toString().toCaseFolded()))
            out.Writes.push_back({e.Name.toString(), QString(), {}});
    for (const QString& folded : written) {
        const KeyOut& want = keys.at(folded);
        const Entry* held = there.find(want.Name);
        if (!differs(held, want))
            continue;
        const bool respelled = held && held->Name != want.Name;
        out.Writes.push_back({want.Name, want.Value.toString(), respelled ? held->Name.toString() : QString()});
    }
    // The file keeps what is not ours: the window reads it again.
    std::size_t oursKeys = 0;
    for (const Entry& e : after.Order) {
        if (fields(e.Name).Unit.isEmpty())
            continue;
        ++oursKeys;
        const auto it = keys.find(e.Name.toString().toCaseFolded());
        out.TheirsStay = out.TheirsStay || it == keys.end() || differs(&e, it->second);
    }
    out.TheirsStay = out.TheirsStay || oursKeys != keys.size();
    return out;
}

struct SectionPlan {
    bool Read = false;         // the file's section was looked at
    QString Holding;           // the file that holds it
    bool Gone = false;         // had lines as read, has none now
    bool Empty = false;        // has no lines now
    OtherChange GoneWhat = OtherChange::SectionRemoved;
    std::vector<Write> Writes; // ours, no question needed
    std::vector<ClashUnit> Clashes;
    bool TheirsStay = false;   // the file keeps a change of the other program
    bool TheirList = false;    // the file keeps the other program's list, not merged
    std::shared_ptr<const ListMerge> Merge; // the list both sides changed
    int Part = 0;                            // this section's part of it
};

// A list's clash, known again when the file is read anew after a question.
QString ClashId(const ListMerge& merge, const MergeClash& clash)
{
    QString id = QStringLiteral("#") + merge.Docs[0].Merge.Texts[clash.Base] + QChar(0x1E);
    auto add = [&](const DocVersion& side, int index, unsigned did) {
        id += QString::number(did) + QChar(0x1F);
        if (index >= 0)
            id += side.Merge.Texts[index];
        id += QChar(0x1E);
    };
    add(merge.Docs[1], clash.Ours, clash.OursDid);
    add(merge.Docs[2], clash.Theirs, clash.TheirsDid);
    return id;
}

// Every key of `after` is in `before` and reads the same there.
// blnRespell: a name spelled with other letter case is no key taken out.
bool OnlyTakesKeysOut(const QStringList& before, const QStringList& after, bool blnRespell)
{
    const KeyLines old(before);
    for (const QString& line : after)
        if (const std::optional<Entry> key = KeyOf(line)) {
            const Entry* was = old.find(key->Name);
            if (!was || !ReadSame(was->Value, key->Value) || (blnRespell && was->Name != key->Name))
                return false;
        }
    return true;
}

bool HasKeyLine(const QStringList& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const QString& line) { return KeyOf(line).has_value(); });
}

} // namespace

namespace {

// The locks of the files a commit writes, taken together in the one order
// (cSaveLocks) and let go for every question. A commit of a save whose
// caller holds the locks (Flush::Later) takes none: a file the caller does
// not hold goes into `notHeld` and the commit fails, for the caller to take
// it with the others and commit again.
class HeldFiles {
public:
    explicit HeldFiles(QStringList* notHeld) : m_NotHeld(notHeld) {}
    // False: the user cancelled at the question about a busy file.
    platform::Result<bool> Take(const std::vector<QString>& files)
    {
        if (!m_NotHeld)
            return m_Locks.Take(QStringList(files.begin(), files.end()));
        for (const QString& file : files) {
            const platform::Result<QString> host = platform::resolveHostPath(file);
            if (!host)
                return platform::Result<bool>::failure(host.error());
            if (!platform::holdsFileLock(*host) && !m_NotHeld->contains(file, Qt::CaseInsensitive))
                m_NotHeld->append(file);
        }
        if (m_NotHeld->isEmpty())
            return true;
        return platform::Result<bool>::failure(
            QStringLiteral("%1: the save does not hold the file's lock.").arg(m_NotHeld->join(QStringLiteral(", "))));
    }
    void Release() { m_Locks.Release(); }

private:
    QStringList* m_NotHeld;
    cSaveLocks m_Locks;
};

} // namespace

platform::Result<SectionWriteOutcome> cSectionWriter::Commit(Flush when)
{
    using Outcome = platform::Result<SectionWriteOutcome>;
    m_Flushed.clear();
    m_Differs.assign(m_Sections.size(), false);
    m_Written.assign(m_Sections.size(), std::nullopt);
    m_TheirsHeld.assign(m_Sections.size(), {});

    // What differs between our lines is fixed; the file is read anew at each plan.
    std::vector<std::vector<Change>> ours(m_Sections.size());
    bool any = false;
    for (std::size_t i = 0; i < m_Sections.size(); ++i) {
        ours[i] = Differences(m_Sections[i].OldLines, m_Sections[i].NewLines, m_Sections[i].Respell,
                              bool(m_Sections[i].Units));
        any = any || !ours[i].empty();
    }

    // A section's lines where it is read and written: through the
    // redirection, or in its given file alone.
    auto linesOf = [&](const Pending& section, QString* holding) {
        if (!section.Unredirected)
            return m_Profile.SectionLines(section.Section, section.File, holding);
        if (holding)
            *holding = section.File;
        return platform::profile::readSectionLines(section.Section, section.File);
    };
    auto asRead = [&](const Pending& section, QString* holding) {
        return section.Unredirected ? linesOf(section, holding) == section.OldLines
                                    : m_Profile.SectionLinesAre(section.Section, section.File, section.OldLines, holding);
    };
    // A section our lines leave as read still shows the file: whether
    // another program changed it. Not looked at for one the caller added
    // unchanged (the same list twice), which is there for a gone file only.
    auto changedThere = [&](std::size_t i) {
        const Pending& section = m_Sections[i];
        return !(section.OldLines.isSharedWith(section.NewLines) && !section.OldLines.isEmpty()) &&
               !asRead(section, nullptr);
    };
    if (!any) {
        for (std::size_t i = 0; i < m_Sections.size(); ++i)
            if ((m_Differs[i] = changedThere(i)))
                m_Written[i].emplace();
        return SectionWriteOutcome::Unchanged;
    }
    // A tab list's active folder (ActiveFolderIn): as read, ours, the file's now.
    auto folderIn = [](const QStringList& lines, const QString& key) {
        for (const QString& line : lines)
            if (const std::optional<Entry> entry = KeyOf(line); entry && SameName(entry->Name, key))
                return entry->Value.toString();
        return QString();
    };
    auto folders = [&](std::size_t i) -> std::optional<std::array<QString, 3>> {
        const Pending& list = m_Sections[i];
        if (list.List != ListShape::Tabs || list.FolderHolder >= m_Sections.size())
            return std::nullopt;
        const Pending& holder = m_Sections[list.FolderHolder];
        return std::array<QString, 3>{folderIn(holder.OldLines, list.FolderKey), folderIn(holder.NewLines, list.FolderKey),
                                      folderIn(linesOf(holder, nullptr), list.FolderKey)};
    };
    auto look = [&](std::size_t i, SectionPlan& plan) {
        const Pending& section = m_Sections[i];
        const QStringList now = linesOf(section, &plan.Holding);
        plan.Read = true;
        plan.Empty = now.isEmpty();
        return now;
    };

    // Answers by unit: the section's index, then its unit; gone files by name.
    std::unordered_map<QString, ClashAnswer> answered;
    std::unordered_map<QString, ClashAnswer> goneAnswered;
    auto unitKey = [](std::size_t i, const QString& id) { return QString::number(i) + QLatin1Char(' ') + id; };
    auto fileKey = [](const QString& file) { return file.toCaseFolded(); };

    // The members of a section's document: itself alone, or the sections
    // that are one document with it.
    auto membersOf = [&](std::size_t i) {
        std::vector<std::size_t> members;
        const std::size_t group = m_Sections[i].Group;
        for (std::size_t j = 0; j < m_Sections.size(); ++j)
            if (j == i || (group != std::size_t(-1) && m_Sections[j].Group == group))
                members.push_back(j);
        return members;
    };
    // A document's lists merged, the first version of each list being the
    // one read now; `folder` for a tab list that knows its active folder.
    auto mergeOf = [&](const std::vector<std::size_t>& members, const std::vector<QStringList>& nows,
                       const std::array<QString, 3>* folder) {
        auto merge = std::make_shared<ListMerge>();
        merge->Shape = m_Sections[members.front()].List;
        merge->Owner = members.front();
        std::vector<std::optional<std::vector<std::pair<int, int>>>> origins;
        for (std::size_t k = 0; k < members.size(); ++k) {
            const Pending& member = m_Sections[members[k]];
            merge->Parts.push_back(std::make_unique<ListPart>(member.List, members[k], KeyLines(member.OldLines),
                                                              KeyLines(member.NewLines), nows[k], folder));
            std::optional<std::vector<std::pair<int, int>>> known;
            if (member.Origins) {
                known.emplace();
                for (const ListOrigin& origin : *member.Origins) {
                    const auto at = std::find(members.begin(), members.end(), origin.Section);
                    known->emplace_back(at == members.end() || origin.Entry < 0 ? -1 : int(at - members.begin()),
                                        origin.Entry);
                }
            }
            origins.push_back(std::move(known));
        }
        merge->Merge(origins);
        return std::shared_ptr<const ListMerge>(std::move(merge));
    };
    // This round's merges of documents of several sections, by their first
    // section; null where no merge is needed (one side alone changed their lists).
    std::unordered_map<std::size_t, std::shared_ptr<const ListMerge>> documentMerges;
    auto documentMerge = [&](std::size_t i) -> std::shared_ptr<const ListMerge> {
        const std::size_t group = m_Sections[i].Group;
        if (const auto it = documentMerges.find(group); it != documentMerges.end())
            return it->second;
        const std::vector<std::size_t> members = membersOf(i);
        const ListShape shape = m_Sections[i].List;
        bool oursChanged = false;
        bool theirsChanged = false;
        std::vector<QStringList> nows;
        for (const std::size_t j : members) {
            nows.push_back(linesOf(m_Sections[j], nullptr));
            const KeyLines before(m_Sections[j].OldLines);
            oursChanged = oursChanged || !SameList(before, KeyLines(m_Sections[j].NewLines), shape);
            theirsChanged = theirsChanged || !SameList(before, KeyLines(nows.back()), shape);
        }
        std::shared_ptr<const ListMerge> merge;
        if (oursChanged && theirsChanged)
            merge = mergeOf(members, nows, nullptr);
        documentMerges.emplace(group, merge);
        return merge;
    };
    // A list clash of a merge asked about in the plan of the section that owns it.
    auto addMergeClashes = [&](SectionPlan& plan, const ListMerge& merge) {
        std::vector<QString> sections;
        std::vector<QString> files;
        for (const auto& part : merge.Parts) {
            sections.push_back(m_Sections[part->Section].Section);
            files.push_back(m_Sections[part->Section].File);
        }
        for (std::size_t c = 0; c < merge.Result.Clashes.size(); ++c) {
            if (merge.Agreed[c] >= 0)
                continue;
            ClashUnit unit;
            unit.Id = ClashId(merge, merge.Result.Clashes[c]);
            unit.Piece = int(c);
            unit.Clash.File = files.front();
            unit.Clash.Section = sections.front();
            unit.Clash.Entries = {ClashEntryOf(merge.Shape, merge, merge.Result.Clashes[c], sections, files)};
            unit.Clash.Count = 1;
            plan.Clashes.push_back(std::move(unit));
        }
    };

    auto planSection = [&](std::size_t i) {
        SectionPlan plan;
        const Pending& section = m_Sections[i];
        const std::vector<Change>& changes = ours[i];
        const std::optional<std::array<QString, 3>> folder = folders(i);
        const bool oursFolder = folder && !ReadSame((*folder)[0], (*folder)[1]);
        const bool theirsFolder = folder && !ReadSame((*folder)[0], (*folder)[2]);
        // A document of several sections both sides changed: merged whole,
        // its sections we left alone too (an answer may change them, and an
        // entry the other program moved there takes our change of it along).
        const std::shared_ptr<const ListMerge> document =
            section.Group != std::size_t(-1) && section.List != ListShape::None ? documentMerge(i) : nullptr;
        if (changes.empty() && !oursFolder && !document)
            return plan;
        // The usual save: the other program left the section alone.
        if (!theirsFolder && !document && asRead(section, &plan.Holding)) {
            plan.Read = true;
            plan.Empty = section.OldLines.isEmpty();
            for (const Change& change : changes)
                if (!ReadSame(change.Old, change.Ours) || !change.Respelled.isNull())
                    plan.Writes.push_back({change.Name, change.Ours, change.Respelled,
                                           change.Old.isNull() && IsListKey(section.List, change.Name)});
            return plan;
        }
        const QStringList now = look(i, plan);
        // A section of a document we left alone that is gone there stays so.
        if (document && changes.empty() && plan.Empty) {
            plan.TheirsStay = HasKeyLine(section.OldLines);
            if (document->Owner == i)
                addMergeClashes(plan, *document);
            return plan;
        }
        // Gone there, and our lines hold no key either: both removed it.
        if (plan.Empty && HasKeyLine(section.OldLines) && !HasKeyLine(section.NewLines))
            return plan;
        if (plan.Empty && HasKeyLine(section.OldLines)) {
            plan.Gone = true;
            if (!platform::fileExists(plan.Holding))
                plan.GoneWhat = OtherChange::FileDeleted;
            else if (platform::profile::readSectionNames(3, plan.Holding).isEmpty())
                plan.GoneWhat = OtherChange::FileEmptied;
            // The section alone removed while we only took keys out of it:
            // both wanted them gone. (A deleted or emptied file is the whole
            // document or nothing.)
            else if (OnlyTakesKeysOut(section.OldLines, section.NewLines, section.Respell)) {
                plan.Gone = false;
                plan.TheirsStay = true;
            }
            return plan;
        }
        const ListShape shape = section.List;
        auto list = [shape](QStringView name) { return IsListKey(shape, name); };
        const KeyLines before(section.OldLines);
        const KeyLines after(section.NewLines);
        const KeyLines there(now);
        // Keys of units merged as entries (UnitsKnownAs) are merged below.
        auto ofUnit = [&](QStringView name) { return section.UnitFields && !section.UnitFields(name).Unit.isEmpty(); };
        // Key-value units: ours, theirs or a clash, key by key.
        for (const Change& change : changes) {
            if (list(change.Name) || ofUnit(change.Name))
                continue;
            const Entry* entry = there.find(change.Name);
            const QStringView theirs = entry ? entry->Value : QStringView();
            // A respelled name is written even where the value is the same.
            if (ReadSame(theirs, change.Ours) && change.Respelled.isNull())
                continue; // the file holds ours already
            if (ReadSame(theirs, change.Old)) {
                plan.Writes.push_back({change.Name, change.Ours, change.Respelled});
                continue;
            }
            SectionClash clash;
            clash.File = section.File;
            clash.Section = section.Section;
            ClashEntry key;
            key.Name = change.Name;
            key.Ours = AsRead(change.Ours);
            key.Theirs = entry ? AsRead(entry->Value) : QString();
            key.Section = section.Section;
            key.File = section.File;
            clash.Entries = {key};
            plan.Clashes.push_back(
                {QLatin1Char('=') + change.Name.toCaseFolded(), clash, {{change.Name, change.Ours, change.Respelled}}});
        }
        // Names of one unit: a clash of one holds back the others' writes.
        if (section.Units) {
            std::vector<ClashUnit> merged;
            for (ClashUnit& unit : plan.Clashes) {
                unit.Id = QLatin1Char('=') + section.Units(unit.Clash.Entries.front().Name).toCaseFolded();
                auto same = std::find_if(merged.begin(), merged.end(), [&](const ClashUnit& m) { return m.Id == unit.Id; });
                if (same == merged.end())
                    merged.push_back(std::move(unit));
                else
                    same->Ours.insert(same->Ours.end(), unit.Ours.begin(), unit.Ours.end());
            }
            for (auto w = plan.Writes.begin(); w != plan.Writes.end();) {
                const QString id = QLatin1Char('=') + section.Units(w->Name).toCaseFolded();
                auto held = std::find_if(merged.begin(), merged.end(), [&](const ClashUnit& m) { return m.Id == id; });
                if (held == merged.end()) {
                    ++w;
                    continue;
                }
                held->Ours.push_back(std::move(*w));
                w = plan.Writes.erase(w);
            }
            plan.Clashes = std::move(merged);
            if (section.Names && !plan.Clashes.empty()) {
                const auto read = UnitVersions(before, section.Units, section.Names);
                const auto mine = UnitVersions(after, section.Units, section.Names);
                const auto other = UnitVersions(there, section.Units, section.Names);
                auto find = [](const auto& versions, const QString& id) -> const UnitVersion* {
                    const auto it = versions.find(id);
                    return it == versions.end() ? nullptr : &it->second;
                };
                for (ClashUnit& unit : plan.Clashes) {
                    const UnitVersion* asRead = find(read, unit.Id);
                    const UnitVersion* ours = find(mine, unit.Id);
                    const UnitVersion* theirs = find(other, unit.Id);
                    ClashEntry& entry = unit.Clash.Entries.front();
                    const UnitVersion* named = asRead ? asRead : theirs ? theirs : ours;
                    if (named)
                        entry.Name = named->Name;
                    entry.OursDetail.clear();
                    entry.TheirsDetail.clear();
                    entry.Ours = UnitShown(ours, theirs ? theirs : asRead, &entry.OursDetail);
                    entry.Theirs = UnitShown(theirs, ours ? ours : asRead, &entry.TheirsDetail);
                }
            }
        }
        // Keys only the other program changed stay theirs.
        std::unordered_set<QStringView, FoldedHash, FoldedEqual> ourNames;
        for (const Change& change : changes)
            ourNames.insert(change.Name);
        auto decided = [&](QStringView name) { return ourNames.count(name) > 0; };
        for (const KeyLines* side : {&there, &before})
            for (const Entry& entry : side->Order) {
                if (plan.TheirsStay || list(entry.Name) || decided(entry.Name) || ofUnit(entry.Name))
                    continue;
                const Entry* other = (side == &there ? before : there).find(entry.Name);
                if (!other || !ReadSame(entry.Value, other->Value))
                    plan.TheirsStay = true;
            }
        if (section.UnitFields) {
            UnitMergeOutcome units = MergeUnits(
                before, after, there, section.UnitFields, section.UnitReadAs, section.Respell, section.Section, section.File,
                [&](const QString& id) -> std::optional<ClashAnswer> {
                    const auto it = answered.find(unitKey(i, id));
                    return it == answered.end() ? std::nullopt : std::optional<ClashAnswer>(it->second);
                });
            plan.Writes.insert(plan.Writes.end(), units.Writes.begin(), units.Writes.end());
            for (ClashUnit& unit : units.Asked)
                plan.Clashes.push_back(std::move(unit));
            plan.TheirsStay = plan.TheirsStay || units.TheirsStay;
        }
        // The list: ours where only we changed it, merged entry by entry
        // where both did.
        if (document) {
            plan.Merge = document;
            const std::vector<std::size_t> members = membersOf(i);
            plan.Part = int(std::find(members.begin(), members.end(), i) - members.begin());
            if (document->Owner == i)
                addMergeClashes(plan, *document);
        } else if (shape != ListShape::None) {
            const bool oursChanged = !SameList(before, after, shape) || oursFolder;
            const bool theirsChanged = !SameList(before, there, shape) || theirsFolder;
            if (!oursChanged) {
                plan.TheirsStay = plan.TheirsStay || theirsChanged;
                plan.TheirList = theirsChanged;
            } else if (!SameList(there, after, shape) || (folder && !ReadSame((*folder)[1], (*folder)[2]))) {
                if (!theirsChanged) {
                    std::vector<Write> writes = ListWrites(after, there, shape);
                    plan.Writes.insert(plan.Writes.end(), writes.begin(), writes.end());
                } else {
                    auto merge = mergeOf({i}, {now}, folder ? &*folder : nullptr);
                    addMergeClashes(plan, *merge);
                    plan.Merge = std::move(merge);
                }
            }
        }
        return plan;
    };

    // Read, decide and write under the locks of the files this commit
    // changes: nothing planned from a read outside them is written. A
    // question lets them go; the files are then read and planned again.
    std::vector<QString> lockFiles;
    auto lockFile = [&](const QString& file) {
        if (!file.isEmpty() &&
            std::none_of(lockFiles.begin(), lockFiles.end(),
                         [&](const QString& f) { return f.compare(file, Qt::CaseInsensitive) == 0; }))
            lockFiles.push_back(file);
    };
    for (std::size_t i = 0; i < m_Sections.size(); ++i) {
        if (!ours[i].empty())
            lockFile(m_Sections[i].File);
        // A tab list whose active folder this save changes is merged too.
        if (const std::size_t holder = m_Sections[i].FolderHolder;
            holder < m_Sections.size() && (!ours[i].empty() || !ours[holder].empty())) {
            lockFile(m_Sections[i].File);
            lockFile(m_Sections[holder].File);
        }
    }
    m_NotHeld.clear();
    HeldFiles held(when == Flush::Later ? &m_NotHeld : nullptr);
    std::vector<SectionPlan> plans;
    for (;;) {
        const platform::Result<bool> taken = held.Take(lockFiles);
        if (!taken)
            return Outcome::failure(taken.error());
        if (!*taken)
            return SectionWriteOutcome::Cancelled;
        plans.clear();
        // A document is merged from its files as this round reads them.
        documentMerges.clear();
        for (std::size_t i = 0; i < m_Sections.size(); ++i)
            plans.push_back(planSection(i));
        // A section another file holds (a redirection): its file is locked too.
        const std::size_t locked = lockFiles.size();
        for (std::size_t i = 0; i < plans.size(); ++i)
            if (!ours[i].empty() || plans[i].Merge)
                lockFile(plans[i].Holding);
        if (lockFiles.size() != locked)
            continue;
        // A tab list merged with its active folder writes that key itself.
        for (std::size_t i = 0; i < plans.size(); ++i) {
            if (!plans[i].Merge || !plans[i].Merge->Parts.front()->ByFolder)
                continue;
            const QString& key = m_Sections[i].FolderKey;
            SectionPlan& holder = plans[m_Sections[i].FolderHolder];
            auto named = [&](const Write& w) { return SameName(w.Name, key); };
            holder.Writes.erase(std::remove_if(holder.Writes.begin(), holder.Writes.end(), named), holder.Writes.end());
            for (ClashUnit& unit : holder.Clashes)
                unit.Ours.erase(std::remove_if(unit.Ours.begin(), unit.Ours.end(), named), unit.Ours.end());
            holder.Clashes.erase(std::remove_if(holder.Clashes.begin(), holder.Clashes.end(),
                                                [&](const ClashUnit& unit) {
                                                    return unit.Piece < 0 && unit.Ours.empty() &&
                                                           SameName(unit.Clash.Entries.front().Name, key);
                                                }),
                                 holder.Clashes.end());
        }

        // A file or section that is gone: write it whole or not at all.
        const SectionPlan* gone = nullptr;
        for (const SectionPlan& plan : plans)
            if (plan.Gone && !goneAnswered.count(fileKey(plan.Holding) + QLatin1Char('\n') +
                                                 (plan.GoneWhat == OtherChange::SectionRemoved
                                                      ? m_Sections[std::size_t(&plan - plans.data())].Section.toCaseFolded()
                                                      : QString()))) {
                gone = &plan;
                break;
            }
        if (gone) {
            const std::size_t i = std::size_t(gone - plans.data());
            SectionClash clash;
            clash.File = gone->GoneWhat == OtherChange::SectionRemoved ? m_Sections[i].File : gone->Holding;
            clash.Section = m_Sections[i].Section;
            clash.What = gone->GoneWhat;
            held.Release();
            const ClashAnswer answer = m_Ask ? m_Ask(clash) : ClashAnswer::Cancel;
            if (answer != ClashAnswer::Overwrite)
                return SectionWriteOutcome::Cancelled;
            // The answer covers every gone section of that file.
            for (std::size_t j = 0; j < plans.size(); ++j)
                if (plans[j].Gone && fileKey(plans[j].Holding) == fileKey(gone->Holding))
                    goneAnswered[fileKey(plans[j].Holding) + QLatin1Char('\n') +
                                 (plans[j].GoneWhat == OtherChange::SectionRemoved ? m_Sections[j].Section.toCaseFolded()
                                                                                   : QString())] = answer;
            continue;
        }

        // Clashing entries not yet asked about: one question names them all.
        SectionClash question;
        int count = 0;
        for (std::size_t i = 0; i < plans.size(); ++i)
            for (const ClashUnit& unit : plans[i].Clashes) {
                if (answered.count(unitKey(i, unit.Id)))
                    continue;
                if (const std::optional<ClashAnswer> before = m_Before ? m_Before(unit.Clash) : std::nullopt;
                    before && *before != ClashAnswer::Cancel) {
                    answered.emplace(unitKey(i, unit.Id), *before);
                    continue;
                }
                if (count == 0) {
                    question.File = unit.Clash.File;
                    question.Section = unit.Clash.Section;
                }
                question.Entries.insert(question.Entries.end(), unit.Clash.Entries.begin(), unit.Clash.Entries.end());
                count += unit.Clash.Count;
            }
        if (count == 0)
            break;
        question.Count = count;
        held.Release();
        const ClashAnswer answer = m_Ask ? m_Ask(question) : ClashAnswer::Cancel;
        if (answer == ClashAnswer::Cancel)
            return SectionWriteOutcome::Cancelled;
        for (std::size_t i = 0; i < plans.size(); ++i)
            for (const ClashUnit& unit : plans[i].Clashes)
                answered.emplace(unitKey(i, unit.Id), answer);
        // The file may have changed while the question was open: plan again.
    }

    // Where the other program's version of each entry as read stands.
    for (std::size_t i = 0; i < plans.size(); ++i) {
        if (!plans[i].Merge || plans[i].Merge->Owner != i)
            continue;
        const ListMerge& merge = *plans[i].Merge;
        for (std::size_t u = 0; u < merge.Result.TheirsBase.size(); ++u) {
            const int b = merge.Result.TheirsBase[u];
            if (b < 0)
                continue;
            const DocEntry& read = merge.Docs[0].At[std::size_t(b)];
            const DocEntry& there = merge.Docs[2].At[u];
            if (read.Entry < 0 || there.Entry < 0)
                continue;
            std::vector<std::size_t>& held = m_TheirsHeld[merge.Parts[std::size_t(read.Part)]->Section];
            if (held.size() <= std::size_t(read.Entry))
                held.resize(std::size_t(read.Entry) + 1, kNoSection);
            held[std::size_t(read.Entry)] = merge.Parts[std::size_t(there.Part)]->Section;
        }
    }

    // Files written whole: every section of this commit in a deleted or
    // emptied file, and each removed section.
    std::unordered_map<QString, bool> wholeFiles;
    for (const SectionPlan& plan : plans)
        if (plan.Gone && plan.GoneWhat != OtherChange::SectionRemoved)
            wholeFiles[fileKey(plan.Holding)] = true;

    // A new key of the list goes after the nearest earlier key line of our
    // lines that the file holds (or this commit wrote before it), so that a
    // renumbered item's keys stay in its block; when that line is a later
    // one of its name, which a name cannot point at, after the section's
    // last key. Looked at only once a section adds such a key.
    struct Placing {
        QStringList Lines; // the file's section when the first key was added
        std::unordered_set<QStringView, FoldedHash, FoldedEqual> Held;
        std::vector<std::optional<Entry>> Keys; // of our lines, by line
        std::vector<bool> First;                // the line is the first of its name
        std::unordered_map<QStringView, std::size_t, FoldedHash, FoldedEqual> Line;
    };
    std::vector<std::optional<Placing>> placing(m_Sections.size());
    // A merged list's lines in order: where its new keys find their block.
    std::vector<QStringList> merged(m_Sections.size());
    std::vector<std::vector<Write>> mergedWrites(m_Sections.size());
    std::vector<std::pair<std::size_t, QString>> mergedFolders; // a tab list's merged active folder
    auto anchorOf = [&](std::size_t i, const Write& w) {
        const Pending& section = m_Sections[i];
        std::optional<Placing>& p = placing[i];
        if (!p) {
            p.emplace();
            p->Lines = linesOf(section, nullptr);
            for (const QString& line : p->Lines)
                if (const std::optional<Entry> entry = KeyOf(line))
                    p->Held.insert(entry->Name);
            for (const QString& line : merged[i].isEmpty() ? section.NewLines : merged[i]) {
                p->Keys.push_back(KeyOf(line));
                p->First.push_back(p->Keys.back() && p->Line.emplace(p->Keys.back()->Name, p->Keys.size() - 1).second);
            }
        }
        const auto at = p->Line.find(w.Name);
        if (at != p->Line.end())
            for (std::size_t k = at->second; k > 0; --k)
                if (const std::optional<Entry>& entry = p->Keys[k - 1]; entry && p->Held.count(entry->Name))
                    return p->First[k - 1] ? entry->Name.toString() : QString();
        return QString();
    };
    bool written = false;
    auto remove = [&](const Pending& section, const QString& name) {
        return section.Unredirected ? platform::profile::deleteKey(section.Section, name, section.File)
                                    : m_Profile.DeleteValue(section.Section, name, section.File);
    };
    auto set = [&](const Pending& section, const Write& w, const QString& after) {
        if (!section.Unredirected)
            return m_Profile.WriteValueAsItIs(section.Section, w.Name, w.Value, section.File, after);
        if (IsDataNotFound(w.Value))
            return platform::Result<>::success();
        return platform::profile::writeString(section.Section, w.Name, w.Value, section.File, after);
    };
    auto write = [&](std::size_t i, const Write& w) {
        const Pending& section = m_Sections[i];
        if (!w.Respelled.isNull() && !w.Value.isNull())
            if (platform::Result<> deleted = remove(section, w.Respelled); !deleted)
                return deleted;
        platform::Result<> result = platform::Result<>::success();
        if (w.Value.isNull())
            result = remove(section, w.Name);
        else
            result = set(section, w, w.Added ? anchorOf(i, w) : QString());
        if (std::optional<Placing>& p = placing[i]; p && result) {
            if (w.Value.isNull())
                p->Held.erase(w.Name);
            else
                p->Held.insert(w.Name);
        }
        written = written || result.has_value();
        return result;
    };
    for (std::size_t i = 0; i < plans.size(); ++i) {
        SectionPlan& plan = plans[i];
        const Pending& section = m_Sections[i];
        if (!plan.Read && !wholeFiles.empty())
            look(i, plan);
        const bool whole = plan.Gone || (plan.Empty && wholeFiles.count(fileKey(plan.Holding)));
        if (!whole && ours[i].empty() && !plan.Merge) {
            m_Differs[i] = changedThere(i);
            if (m_Differs[i])
                m_Written[i].emplace();
            continue;
        }
        if (plan.TheirList)
            m_Written[i].emplace();
        if (whole) {
            // The section becomes exactly our lines: nothing to read again.
            if (section.NewLines.isEmpty())
                continue;
            if (platform::Result<> result =
                    section.Unredirected
                        ? platform::profile::writeSection(section.Section, section.NewLines, section.File)
                        : m_Profile.WriteSection(section.Section, section.NewLines.join(QStringLiteral("\r\n")),
                                                 section.File);
                !result)
                return Outcome::failure(result.error());
            written = true;
            // A tab list written whole takes its active folder as ours.
            if (section.List == ListShape::Tabs && section.FolderHolder < m_Sections.size())
                mergedFolders.emplace_back(i, folderIn(m_Sections[section.FolderHolder].NewLines, section.FolderKey));
            continue;
        }
        m_Differs[i] = plan.TheirsStay;
        for (const Write& w : plan.Writes)
            if (platform::Result<> result = write(i, w); !result)
                return Outcome::failure(result.error());
        // A list's clashes by index, as answered in the plan of the section
        // that owns them (agreed ones the merge knows).
        std::vector<bool> oursFor;
        if (plan.Merge) {
            oursFor.assign(plan.Merge->Result.Clashes.size(), false);
            const std::size_t owner = plan.Merge->Owner;
            for (const ClashUnit& unit : plans[owner].Clashes)
                if (unit.Piece >= 0 && std::size_t(unit.Piece) < oursFor.size())
                    oursFor[std::size_t(unit.Piece)] = answered.at(unitKey(owner, unit.Id)) == ClashAnswer::Overwrite;
        }
        for (const ClashUnit& unit : plan.Clashes) {
            if (unit.Piece >= 0)
                continue;
            const bool overwrite = answered.at(unitKey(i, unit.Id)) == ClashAnswer::Overwrite;
            if (!overwrite) {
                m_Differs[i] = true;
                continue;
            }
            for (const Write& w : unit.Ours)
                if (platform::Result<> result = write(i, w); !result)
                    return Outcome::failure(result.error());
        }
        if (plan.Merge) {
            QString folder;
            mergedWrites[i] = MergedListWrites(section.List, *plan.Merge, plan.Part,
                                               [&](std::size_t clash) { return bool(oursFor[clash]); }, merged[i], &folder);
            if (!ListEndsAsOurs(section.List, plan.Merge->Parts[std::size_t(plan.Part)]->There, mergedWrites[i],
                                KeyLines(section.NewLines)))
                m_Differs[i] = true;
            for (const Write& w : mergedWrites[i])
                if (platform::Result<> result = write(i, w); !result)
                    return Outcome::failure(result.error());
            // Which of our entries each written one is (a tab list drops and
            // turns entries as it writes them: not told).
            m_Written[i].emplace();
            if (section.List != ListShape::Tabs) {
                std::deque<ListEntry> made;
                std::deque<QString> texts;
                const ListMerge& merge = *plan.Merge;
                const std::vector<Composed> list = merge.PartList(
                    merge.Merged([&](std::size_t clash) { return bool(oursFor[clash]); }), plan.Part, made, texts);
                for (const auto& [part, entry] : merge.OursOf(list))
                    m_Written[i]->push_back(
                        {entry, part < 0 ? std::size_t(-1) : merge.Parts[std::size_t(part)]->Section});
            }
            if (plan.Merge->Parts[std::size_t(plan.Part)]->ByFolder)
                mergedFolders.emplace_back(i, folder);
        }
    }
    // A merged tab list's active folder goes into its holder (after the
    // holder's own writes, which leave that key to the list to merge).
    for (const auto& [i, folder] : mergedFolders) {
        const Pending& list = m_Sections[i];
        const std::size_t holder = list.FolderHolder;
        const QString now = folderIn(linesOf(m_Sections[holder], nullptr), list.FolderKey);
        if (!folder.isNull() && !ReadSame(now, folder))
            if (platform::Result<> result = write(holder, {list.FolderKey, folder, {}}); !result)
                return Outcome::failure(result.error());
        if (!ReadSame(folder.isNull() ? now : folder, folderIn(m_Sections[holder].NewLines, list.FolderKey))) {
            m_Differs[i] = true;
            m_Differs[holder] = true;
        }
    }
    // Sections left without a line go with their header, where asked.
    for (std::size_t i = 0; i < plans.size(); ++i) {
        const Pending& section = m_Sections[i];
        if (!section.DropEmpty || ours[i].empty() || !linesOf(section, nullptr).isEmpty())
            continue;
        if (platform::Result<> dropped = section.Unredirected
                                             ? platform::profile::deleteSection(section.Section, section.File)
                                             : m_Profile.DeleteSection(section.Section, section.File);
            !dropped)
            return Outcome::failure(dropped.error());
    }
    // On disk before the locks go (the caller's flush, for Later).
    if (written && when == Flush::Now)
        if (platform::Result<> flushed = FlushSaveFiles(QStringList(lockFiles.begin(), lockFiles.end()), &m_Flushed);
            !flushed)
            return Outcome::failure(flushed.error());
    return written ? SectionWriteOutcome::Written : SectionWriteOutcome::Unchanged;
}

std::vector<int> ListNumbersAsRead(ListShape shape, const QStringList& oldLines, const QStringList& newLines,
                                   const QStringList& nowLines)
{
    ListMerge merge;
    merge.Shape = shape;
    merge.Parts.push_back(std::make_unique<ListPart>(shape, 0, KeyLines(oldLines), KeyLines(newLines), nowLines, nullptr));
    merge.Merge({std::nullopt});
    // A list entry's number: its place among the numbered ones.
    const auto numbers = [&](const ListRead& list) {
        std::vector<int> numbered(list.Entries.size(), -1);
        int n = FirstNumber(shape);
        for (std::size_t k = 0; k < list.Entries.size(); ++k)
            if (!list.Entries[k].Active)
                numbered[k] = n++;
        return numbered;
    };
    const ListPart& part = *merge.Parts.front();
    const std::vector<int> baseNumbers = numbers(part.Base);
    std::vector<int> read;
    for (std::size_t k = 0; k < part.Theirs.Entries.size(); ++k) {
        if (part.Theirs.Entries[k].Active)
            continue;
        const int b = merge.BaseOf(MergeSide::Theirs, 0, int(k)).second;
        read.push_back(b < 0 ? -1 : baseNumbers[std::size_t(b)]);
    }
    return read;
}

std::vector<ListOrigin> cSectionWriter::WrittenAs(std::size_t index) const
{
    if (index < m_Written.size() && m_Written[index])
        return *m_Written[index];
    if (index >= m_Sections.size() || m_Sections[index].List == ListShape::None)
        return {};
    // The file holds our list: each entry is ours at its place.
    const Pending& section = m_Sections[index];
    const std::size_t count = ReadList(section.List, KeyLines(section.NewLines)).Entries.size();
    std::vector<ListOrigin> origins;
    origins.reserve(count);
    for (std::size_t k = 0; k < count; ++k)
        origins.push_back({int(k), index});
    return origins;
}

std::size_t cSectionWriter::TheirsHeldIn(std::size_t index, int entry) const
{
    if (index >= m_TheirsHeld.size() || entry < 0 || std::size_t(entry) >= m_TheirsHeld[index].size())
        return kNoSection;
    return m_TheirsHeld[index][std::size_t(entry)];
}

platform::Result<SectionWriteOutcome> WriteSectionDifference(cProfile& profile, const QString& strSection,
                                                             const QStringList& oldLines,
                                                             const QStringList& newLines, const QString& strFile,
                                                             ClashQuestion ask, ListShape list)
{
    cSectionWriter writer(profile, std::move(ask));
    writer.Add(strSection, oldLines, newLines, strFile, list);
    return writer.Commit();
}
