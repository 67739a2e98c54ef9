#include "common/mSectionWriter.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mShortCaption.h"
#include "common/ProgramServices.h"
#include "platform/ui/responder.h"

#include "platform/ini/profile.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace {

// Names compare ignoring case; a section of thousands of keys is diffed at
// every save, so names and values are views into the caller's lines.
struct FoldedHash {
    std::size_t operator()(QStringView name) const noexcept
    {
        std::size_t h = 1469598103934665603ull;
        for (const QChar c : name)
            h = (h ^ c.toCaseFolded().unicode()) * 1099511628211ull;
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
    const QStringView name = QStringView(line).left(equals).trimmed();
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

std::vector<Change> Differences(const QStringList& oldLines, const QStringList& newLines, bool blnRespell)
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
        if (IsCommentName(entry.Name) || after.find(entry.Name))
            continue;
        changes.push_back({entry.Name.toString(), entry.Value.toString(), QString(), {}});
    }
    return changes;
}

// A value as a read gives it: without blanks at its ends and one pair of
// enclosing quotes; null stays null (a missing key).
QString AsRead(const QString& value)
{
    return value.isNull() ? QString() : platform::profile::unquotedValue(QStringView(value).trimmed()).toString();
}

// A value read from the file now against a line's value.
bool Holds(const QString& theirs, const QString& value)
{
    return theirs.isNull() == value.isNull() && theirs == AsRead(value);
}

} // namespace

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

void cSectionWriter::Add(const QString& strSection, const QStringList& oldLines, const QStringList& newLines,
                         const QString& strFile, bool blnRespell)
{
    m_Sections.push_back({strSection, oldLines, newLines, strFile, blnRespell});
}

platform::Result<SectionWriteOutcome> cSectionWriter::Commit()
{
    struct Planned {
        const Pending* Section;
        std::vector<Change> Changes;
        std::vector<bool> Clashes;
        std::vector<bool> Skips;
    };
    std::vector<Planned> plan;
    SectionClash first;
    int clashes = 0;
    for (const Pending& section : m_Sections) {
        std::vector<Change> changes = Differences(section.OldLines, section.NewLines, section.Respell);
        if (changes.empty())
            continue;
        // Each key as it is on disk now (the engine sees another program's
        // change at this read), as a read gives it.
        std::vector<bool> clash(changes.size(), false);
        std::vector<bool> skip(changes.size(), false);
        for (std::size_t i = 0; i < changes.size(); ++i) {
            QString theirs = m_Profile.ReadValue(section.Section, changes[i].Name, DataNotFoundString, section.File,
                                                 cProfile::WholeSectionRoom);
            if (IsDataNotFound(theirs))
                theirs = QString();
            // A respelled name is written even where the value is the same.
            if (Holds(theirs, changes[i].Ours) && changes[i].Respelled.isNull()) {
                // The file holds our value already (another program made
                // the same change): nothing to write.
                skip[i] = true;
                continue;
            }
            if (Holds(theirs, changes[i].Old))
                continue;
            clash[i] = true;
            if (clashes++ == 0)
                first = {section.File, section.Section, changes[i].Name, theirs, changes[i].Ours, 0};
        }
        plan.push_back({&section, std::move(changes), std::move(clash), std::move(skip)});
    }
    if (plan.empty())
        return SectionWriteOutcome::Unchanged;

    bool overwrite = true;
    if (clashes > 0) {
        first.Count = clashes;
        const ClashAnswer answer = m_Ask ? m_Ask(first) : ClashAnswer::Cancel;
        if (answer == ClashAnswer::Cancel)
            return SectionWriteOutcome::Cancelled;
        overwrite = answer == ClashAnswer::Overwrite;
    }

    bool written = false;
    for (const Planned& planned : plan) {
        for (std::size_t i = 0; i < planned.Changes.size(); ++i) {
            if (planned.Skips[i] || (planned.Clashes[i] && !overwrite))
                continue;
            const Change& change = planned.Changes[i];
            // The engine keeps a line's own spelling of its name: the line goes first.
            if (!change.Respelled.isNull() && !change.Ours.isNull())
                if (const platform::Result<> deleted =
                        m_Profile.DeleteValue(planned.Section->Section, change.Respelled, planned.Section->File);
                    !deleted)
                    return platform::Result<SectionWriteOutcome>::failure(deleted.error());
            const platform::Result<> result =
                change.Ours.isNull()
                    ? m_Profile.DeleteValue(planned.Section->Section, change.Name, planned.Section->File)
                    : m_Profile.WriteValueAsItIs(planned.Section->Section, change.Name, change.Ours,
                                                 planned.Section->File);
            if (!result)
                return platform::Result<SectionWriteOutcome>::failure(result.error());
            written = true;
        }
    }
    return written ? SectionWriteOutcome::Written : SectionWriteOutcome::Unchanged;
}

platform::Result<SectionWriteOutcome> WriteSectionDifference(cProfile& profile, const QString& strSection,
                                                             const QStringList& oldLines,
                                                             const QStringList& newLines, const QString& strFile,
                                                             ClashQuestion ask)
{
    cSectionWriter writer(profile, std::move(ask));
    writer.Add(strSection, oldLines, newLines, strFile);
    return writer.Commit();
}
