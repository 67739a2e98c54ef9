#include "common/mSectionWriter.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mShortCaption.h"
#include "common/ProgramServices.h"
#include "platform/ui/responder.h"

#include "platform/core/paths.h"
#include "platform/ini/profile.h"

#include <algorithm>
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

// The list's keys of `lines`, compared as a whole: the same names (folded)
// with values that read the same.
bool SameList(const KeyLines& a, const KeyLines& b, const ListKeys& list)
{
    std::size_t count = 0;
    for (const Entry& entry : a.Order) {
        if (!list(entry.Name))
            continue;
        ++count;
        const Entry* other = b.find(entry.Name);
        if (!other || !ReadSame(entry.Value, other->Value))
            return false;
    }
    return count == std::size_t(std::count_if(b.Order.begin(), b.Order.end(),
                                               [&](const Entry& entry) { return list(entry.Name); }));
}

// The writes that make the list of `now` the list of `ours`: keys that read
// the same keep their lines, keys ours lacks go.
std::vector<Write> ListWrites(const KeyLines& ours, const KeyLines& now, const ListKeys& list)
{
    std::vector<Write> writes;
    for (const Entry& entry : ours.Order) {
        if (!list(entry.Name))
            continue;
        const Entry* there = now.find(entry.Name);
        if (!there || !ReadSame(there->Value, entry.Value))
            writes.push_back({entry.Name.toString(), entry.Value.toString(), {}, !there});
    }
    for (const Entry& entry : now.Order)
        if (list(entry.Name) && !IsCommentName(entry.Name) && !ours.find(entry.Name))
            writes.push_back({entry.Name.toString(), QString(), {}});
    return writes;
}

bool DecimalFrom(QStringView digits, bool zero)
{
    if (digits.isEmpty() || digits.size() > 9 || (digits.front() == u'0' && (!zero || digits.size() > 1)))
        return false;
    return std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// A name of one of the prefixes (ASCII, either case) and a number from 1.
bool NumberedKey(QStringView name, std::initializer_list<const char*> prefixes)
{
    for (const char* prefix : prefixes) {
        const QLatin1StringView p(prefix);
        if (name.size() > p.size() && name.startsWith(p, Qt::CaseInsensitive) && DecimalFrom(name.sliced(p.size()), false))
            return true;
    }
    return false;
}

} // namespace

bool HistoryListKey(QStringView name)
{
    return DecimalFrom(name, true);
}

bool MenuListKey(QStringView name)
{
    return NumberedKey(name, {"menu", "cmd", "param", "path", "key", "iconic"});
}

bool BarListKey(QStringView name)
{
    return name.compare(QLatin1StringView("Buttoncount"), Qt::CaseInsensitive) == 0 ||
           NumberedKey(name, {"button", "cmd", "param", "path", "iconic", "menu"});
}

bool TabListKey(QStringView name)
{
    for (const char* active : {"ActiveTab", "ActiveCaption", "ActiveLocked"})
        if (name.compare(QLatin1StringView(active), Qt::CaseInsensitive) == 0)
            return true;
    const qsizetype underscore = name.indexOf(u'_');
    if (underscore < 0 || !DecimalFrom(name.first(underscore), true))
        return false;
    const QStringView field = name.sliced(underscore + 1);
    return field.compare(QLatin1StringView("path"), Qt::CaseInsensitive) == 0 ||
           field.compare(QLatin1StringView("options"), Qt::CaseInsensitive) == 0 ||
           field.compare(QLatin1StringView("caption"), Qt::CaseInsensitive) == 0;
}

ClashAnswer AskAboutClash(const SectionClash& clash)
{
    QString text;
    switch (clash.What) {
    case OtherChange::Entries: {
        // A whole menu line may stand as the key: a message box would lay a
        // line of megabytes out whole.
        const QString entry = clash.Section.isEmpty()
                                  ? ShortCaption(clash.Key)
                                  : QStringLiteral("[%1] %2").arg(ShortCaption(clash.Section), ShortCaption(clash.Key));
        text = InsertText(InsertText(InsertText(GetResourceString(3700), clash.File), QString::number(clash.Count)),
                          entry);
        break;
    }
    case OtherChange::FileDeleted:
    case OtherChange::FileEmptied:
    case OtherChange::FileTruncated:
        text = InsertText(GetResourceString(clash.What == OtherChange::FileDeleted   ? 3701
                                            : clash.What == OtherChange::FileEmptied ? 3702
                                                                                     : 3703),
                          clash.File);
        break;
    case OtherChange::SectionRemoved:
        text = InsertText(InsertText(GetResourceString(3704), ShortCaption(clash.Section)), clash.File);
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
                                const QString& strFile, ListKeys list, bool blnRespell, KeyUnits units,
                                bool blnUnredirected)
{
    m_Sections.push_back(
        {strSection, oldLines, newLines, strFile, std::move(list), blnRespell, std::move(units), blnUnredirected});
    return m_Sections.size() - 1;
}

namespace {

// A unit both sides changed, with what writing ours takes.
struct ClashUnit {
    QString Id; // within its section: "=" + folded key, or "#" for the list
    SectionClash Clash;
    std::vector<Write> Ours;
};

struct SectionPlan {
    bool Read = false;         // the file's section was looked at
    QString Holding;           // the file that holds it
    bool Gone = false;         // had lines as read, has none now
    bool Empty = false;        // has no lines now
    OtherChange GoneWhat = OtherChange::SectionRemoved;
    std::vector<Write> Writes; // ours, no question needed
    std::vector<ClashUnit> Clashes;
    bool TheirsStay = false;   // the file keeps a change of the other program
};

bool HasKeyLine(const QStringList& lines)
{
    return std::any_of(lines.begin(), lines.end(), [](const QString& line) { return KeyOf(line).has_value(); });
}

} // namespace

platform::Result<SectionWriteOutcome> cSectionWriter::Commit()
{
    using Outcome = platform::Result<SectionWriteOutcome>;
    m_Differs.assign(m_Sections.size(), false);
    const ListKeys noList = [](QStringView) { return false; };

    // What differs between our lines is fixed; the file is read anew at each plan.
    std::vector<std::vector<Change>> ours(m_Sections.size());
    bool any = false;
    for (std::size_t i = 0; i < m_Sections.size(); ++i) {
        ours[i] = Differences(m_Sections[i].OldLines, m_Sections[i].NewLines, m_Sections[i].Respell,
                              bool(m_Sections[i].Units));
        any = any || !ours[i].empty();
    }
    if (!any)
        return SectionWriteOutcome::Unchanged;

    // A section's lines where it is read and written: through the
    // redirection, or in its given file alone.
    auto linesOf = [&](const Pending& section, QString* holding) {
        if (!section.Unredirected)
            return m_Profile.SectionLines(section.Section, section.File, holding);
        if (holding)
            *holding = section.File;
        return platform::profile::readSectionLines(section.Section, section.File);
    };
    auto look = [&](std::size_t i, SectionPlan& plan) {
        const Pending& section = m_Sections[i];
        const QStringList now = linesOf(section, &plan.Holding);
        plan.Read = true;
        plan.Empty = now.isEmpty();
        return now;
    };

    auto planSection = [&](std::size_t i) {
        SectionPlan plan;
        const Pending& section = m_Sections[i];
        const std::vector<Change>& changes = ours[i];
        if (changes.empty())
            return plan;
        // The usual save: the other program left the section alone.
        if (section.Unredirected ? linesOf(section, &plan.Holding) == section.OldLines
                                 : m_Profile.SectionLinesAre(section.Section, section.File, section.OldLines,
                                                             &plan.Holding)) {
            plan.Read = true;
            plan.Empty = section.OldLines.isEmpty();
            for (const Change& change : changes)
                if (!ReadSame(change.Old, change.Ours) || !change.Respelled.isNull())
                    plan.Writes.push_back({change.Name, change.Ours, change.Respelled,
                                           change.Old.isNull() && section.List && section.List(change.Name)});
            return plan;
        }
        const QStringList now = look(i, plan);
        if (plan.Empty && HasKeyLine(section.OldLines)) {
            plan.Gone = true;
            if (!platform::fileExists(plan.Holding))
                plan.GoneWhat = OtherChange::FileDeleted;
            else if (platform::profile::readSectionNames(3, plan.Holding).isEmpty())
                plan.GoneWhat = OtherChange::FileEmptied;
            return plan;
        }
        const ListKeys& list = section.List ? section.List : noList;
        const KeyLines before(section.OldLines);
        const KeyLines after(section.NewLines);
        const KeyLines there(now);
        // Key-value units: ours, theirs or a clash, key by key.
        for (const Change& change : changes) {
            if (list(change.Name))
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
            SectionClash clash{section.File, section.Section, change.Name, entry ? AsRead(entry->Value) : QString(),
                               AsRead(change.Ours)};
            plan.Clashes.push_back(
                {QLatin1Char('=') + change.Name.toCaseFolded(), clash, {{change.Name, change.Ours, change.Respelled}}});
        }
        // Names of one unit: a clash of one holds back the others' writes.
        if (section.Units) {
            std::vector<ClashUnit> merged;
            for (ClashUnit& unit : plan.Clashes) {
                unit.Id = QLatin1Char('=') + section.Units(unit.Clash.Key).toCaseFolded();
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
        }
        // Keys only the other program changed stay theirs.
        std::unordered_set<QStringView, FoldedHash, FoldedEqual> ourNames;
        for (const Change& change : changes)
            ourNames.insert(change.Name);
        auto decided = [&](QStringView name) { return ourNames.count(name) > 0; };
        for (const KeyLines* side : {&there, &before})
            for (const Entry& entry : side->Order) {
                if (plan.TheirsStay || list(entry.Name) || decided(entry.Name))
                    continue;
                const Entry* other = (side == &there ? before : there).find(entry.Name);
                if (!other || !ReadSame(entry.Value, other->Value))
                    plan.TheirsStay = true;
            }
        // The list: one unit.
        if (section.List) {
            const bool oursChanged = !SameList(before, after, list);
            const bool theirsChanged = !SameList(before, there, list);
            if (!oursChanged) {
                plan.TheirsStay = plan.TheirsStay || theirsChanged;
            } else if (!SameList(there, after, list)) {
                std::vector<Write> writes = ListWrites(after, there, list);
                if (!theirsChanged) {
                    plan.Writes.insert(plan.Writes.end(), writes.begin(), writes.end());
                } else {
                    const Write& first = writes.front();
                    const Entry* entry = there.find(first.Name);
                    SectionClash clash{section.File, section.Section, first.Name,
                                       entry ? AsRead(entry->Value) : QString(), AsRead(first.Value)};
                    plan.Clashes.push_back({QStringLiteral("#"), clash, std::move(writes)});
                }
            }
        }
        return plan;
    };

    // Answers by unit: the section's index, then its unit; gone files by name.
    std::unordered_map<QString, ClashAnswer> answered;
    std::unordered_map<QString, ClashAnswer> goneAnswered;
    auto unitKey = [](std::size_t i, const QString& id) { return QString::number(i) + QLatin1Char(' ') + id; };
    auto fileKey = [](const QString& file) { return file.toCaseFolded(); };

    std::vector<SectionPlan> plans;
    for (;;) {
        plans.clear();
        for (std::size_t i = 0; i < m_Sections.size(); ++i)
            plans.push_back(planSection(i));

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
            SectionClash clash{gone->GoneWhat == OtherChange::SectionRemoved ? m_Sections[i].File : gone->Holding,
                               m_Sections[i].Section, QString(), QString(), QString(), 1, gone->GoneWhat};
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

        // Clashing units not yet asked about: one question for them all.
        SectionClash first;
        int count = 0;
        for (std::size_t i = 0; i < plans.size(); ++i)
            for (const ClashUnit& unit : plans[i].Clashes)
                if (!answered.count(unitKey(i, unit.Id)) && count++ == 0)
                    first = unit.Clash;
        if (count == 0)
            break;
        first.Count = count;
        const ClashAnswer answer = m_Ask ? m_Ask(first) : ClashAnswer::Cancel;
        if (answer == ClashAnswer::Cancel)
            return SectionWriteOutcome::Cancelled;
        for (std::size_t i = 0; i < plans.size(); ++i)
            for (const ClashUnit& unit : plans[i].Clashes)
                answered.emplace(unitKey(i, unit.Id), answer);
        // The file may have changed while the question was open: plan again.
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
    auto anchorOf = [&](std::size_t i, const Write& w) {
        const Pending& section = m_Sections[i];
        std::optional<Placing>& p = placing[i];
        if (!p) {
            p.emplace();
            p->Lines = linesOf(section, nullptr);
            for (const QString& line : p->Lines)
                if (const std::optional<Entry> entry = KeyOf(line))
                    p->Held.insert(entry->Name);
            for (const QString& line : section.NewLines) {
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
            continue;
        }
        m_Differs[i] = plan.TheirsStay;
        for (const Write& w : plan.Writes)
            if (platform::Result<> result = write(i, w); !result)
                return Outcome::failure(result.error());
        for (const ClashUnit& unit : plan.Clashes) {
            if (answered.at(unitKey(i, unit.Id)) != ClashAnswer::Overwrite) {
                m_Differs[i] = true;
                continue;
            }
            for (const Write& w : unit.Ours)
                if (platform::Result<> result = write(i, w); !result)
                    return Outcome::failure(result.error());
        }
    }
    return written ? SectionWriteOutcome::Written : SectionWriteOutcome::Unchanged;
}

platform::Result<SectionWriteOutcome> WriteSectionDifference(cProfile& profile, const QString& strSection,
                                                             const QStringList& oldLines,
                                                             const QStringList& newLines, const QString& strFile,
                                                             ClashQuestion ask, ListKeys list)
{
    cSectionWriter writer(profile, std::move(ask));
    writer.Add(strSection, oldLines, newLines, strFile, std::move(list));
    return writer.Commit();
}
