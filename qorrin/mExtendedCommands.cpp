#include "qorrin/mExtendedCommands.h"

#include "common/AnsiText.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mEntryMergeLegacy.h"
using namespace legacymerge;
#include "common/mLanguage.h"
#include "common/mLockedRewrite.h"
#include "common/mPaths.h"
#include "common/mShortCaption.h"
#include "common/mTextLines.h"
#include "platform/core/codec.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/ui/responder.h"
#include "qorrin/shared/cIniSection.h"

#include <QSet>

#include <algorithm>
#include <optional>

namespace qorrin {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const char* const kKeyNames[] = {"cmd", "param", "path", "iconic", "menu", "button"};

bool IsComment(const QString& line)
{
    return line.trimmed().startsWith(QLatin1Char(';'));
}

bool IsSectionLine(const QString& line, QString* name)
{
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return false;
    *name = t.mid(1, close - 1).trimmed();
    return true;
}

// The field a key line sets (-1: none of the six).
int KnownKey(const QString& line)
{
    if (IsComment(line))
        return -1;
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        return -1;
    const QString key = line.left(eq).trimmed();
    for (int k = 0; k < 6; ++k)
        if (key.compare(QLatin1String(kKeyNames[k]), Qt::CaseInsensitive) == 0)
            return k;
    return -1;
}

QString* Field(ExtendedCommand& c, int i)
{
    QString* fields[] = {&c.Cmd, &c.Param, &c.Path, &c.Iconic, &c.Menu, &c.Button};
    return fields[i];
}

const QString& Field(const ExtendedCommand& c, int i)
{
    return *Field(const_cast<ExtendedCommand&>(c), i);
}

bool IsPresent(const QString& value)
{
    return !value.isEmpty() && value.compare(DataNotFoundString, Qt::CaseInsensitive) != 0;
}

// Absent and empty mean the same in this format.
bool SameValue(const QString& a, const QString& b)
{
    return IsPresent(a) == IsPresent(b) && (!IsPresent(a) || a == b);
}

using Line = ExtendedCommandFile::Line;
using Section = ExtendedCommandFile::Section;

// What a save does with one command of the tree.
struct Plan {
    const ExtendedCommand* Ours = nullptr;
    const Section* Read = nullptr;   // its section as read (null: new)
    const Section* Now = nullptr;    // that section in the file now (null: none)
    bool Fields[6] = {};             // the keys to write
    bool Rename = false;
    bool BothRenamed = false;        // and the file now names it otherwise: asked
};

void AppendLine(std::vector<Line>& out, Line line, const QString& lineEnd)
{
    if (!out.empty() && out.back().End.isEmpty())
        out.back().End = lineEnd;
    out.push_back(std::move(line));
}

// True when the file sets its sections apart with a blank line.
bool BlankBeforeHeaders(const ExtendedCommandFile& file)
{
    for (const Section& s : file.Sections)
        if (s.Header > 0 && file.Lines[size_t(s.Header - 1)].Text.trimmed().isEmpty())
            return true;
    return false;
}

void EmitCommand(std::vector<Line>& out, const ExtendedCommandFile& now, const Plan& plan, const QString& lineEnd)
{
    const ExtendedCommand& c = *plan.Ours;
    auto keyLine = [&](int k) {
        return QLatin1String(kKeyNames[k]) + QLatin1Char('=') + QuoteValueIfNeeded(Field(c, k));
    };
    if (!plan.Now) {
        if (!out.empty() && !out.back().Text.trimmed().isEmpty() && BlankBeforeHeaders(now))
            AppendLine(out, {QString(), lineEnd}, lineEnd);
        AppendLine(out, {QLatin1Char('[') + c.Name + QLatin1Char(']'), lineEnd}, lineEnd);
        for (int k = 0; k < 6; ++k)
            if (IsPresent(Field(c, k)))
                AppendLine(out, {keyLine(k), lineEnd}, lineEnd);
        return;
    }
    const Section& s = *plan.Now;
    Line header = now.Lines[size_t(s.Header)];
    if (plan.Rename)
        header.Text = QLatin1Char('[') + c.Name + QLatin1Char(']');
    AppendLine(out, header, lineEnd);
    bool seen[6] = {};
    int lastKey = int(out.size()) - 1;
    for (int i = s.Header + 1; i < s.End; ++i) {
        Line line = now.Lines[size_t(i)];
        const int k = KnownKey(line.Text);
        // An emptied key goes with every copy: the host would read the next one.
        if (k >= 0 && plan.Fields[k] && !IsPresent(Field(c, k))) {
            seen[k] = true;
            continue;
        }
        if (k >= 0 && !seen[k]) {
            seen[k] = true;
            if (plan.Fields[k]) {
                const QString name = line.Text.left(line.Text.indexOf(QLatin1Char('='))).trimmed();
                line.Text = name + QLatin1Char('=') + QuoteValueIfNeeded(Field(c, k));
            }
        }
        AppendLine(out, line, lineEnd);
        if (!IsComment(line.Text) && line.Text.contains(QLatin1Char('=')))
            lastKey = int(out.size()) - 1;
    }
    // Keys the section did not have go after its last key.
    std::vector<Line> added;
    for (int k = 0; k < 6; ++k)
        if (plan.Fields[k] && !seen[k] && IsPresent(Field(c, k)))
            added.push_back({keyLine(k), lineEnd});
    if (added.empty())
        return;
    if (out[size_t(lastKey)].End.isEmpty())
        out[size_t(lastKey)].End = lineEnd;
    out.insert(out.begin() + lastKey + 1, added.begin(), added.end());
}

} // namespace

void ExtendedCommandFile::Read(const QString& strPath)
{
    Bytes.clear();
    ReadError.clear();
    if (const platform::Result<QByteArray> bytes = platform::readFile(strPath)) {
        ReadBytes(*bytes);
        return;
    } else if (FileExists(strPath)) {
        ReadError = bytes.error();
    }
    ReadText(QString());
}

void ExtendedCommandFile::ReadBytes(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        ReadText(Utf8ToString(bytes.mid(3)), TextFileEncoding::Utf8Bom);
    else if (bytes.startsWith("\xFF\xFE"))
        ReadText(platform::Codec::utf16le()->decode(bytes.constData() + 2, bytes.size() - 2), TextFileEncoding::Utf16LeBom);
    else
        ReadText(AnsiToString(bytes), TextFileEncoding::Ansi);
    Bytes = bytes;
}

void ExtendedCommandFile::ReadText(const QString& text, TextFileEncoding encoding)
{
    Encoding = encoding;
    Bytes.clear();
    Lines.clear();
    Sections.clear();
    for (qsizetype from = 0; from < text.size();) {
        qsizetype at = from;
        while (at < text.size() && text[at] != QLatin1Char('\r') && text[at] != QLatin1Char('\n'))
            ++at;
        qsizetype end = at;
        if (end < text.size())
            end += text[end] == QLatin1Char('\r') && end + 1 < text.size() && text[end + 1] == QLatin1Char('\n') ? 2 : 1;
        Lines.push_back({text.mid(from, at - from), text.mid(at, end - at)});
        from = end;
    }
    QSet<QString> seen;
    for (int i = 0; i < int(Lines.size()); ++i) {
        QString name;
        if (IsComment(Lines[size_t(i)].Text) || !IsSectionLine(Lines[size_t(i)].Text, &name))
            continue;
        if (!Sections.empty())
            Sections.back().End = i;
        Section s;
        s.Name = name;
        s.Header = i;
        // The host uses the first section of a name; a second one is kept
        // but is no command. Sections of other names (settings, plugins)
        // are no user commands either.
        const QString folded = name.toCaseFolded();
        s.IsCommand = name.startsWith(QLatin1String("em_"), Qt::CaseInsensitive) && !seen.contains(folded);
        seen.insert(folded);
        Sections.push_back(std::move(s));
    }
    if (!Sections.empty())
        Sections.back().End = int(Lines.size());
    for (int i = 0; i < int(Sections.size()); ++i) {
        Section& s = Sections[size_t(i)];
        if (!s.IsCommand)
            continue;
        cIniSection keys;
        for (int l = s.Header + 1; l < s.End; ++l)
            if (!IsComment(Lines[size_t(l)].Text))
                keys.AddKey(Lines[size_t(l)].Text);
        s.AsRead.Name = s.Name;
        s.AsRead.Source = i;
        for (int k = 0; k < 6; ++k)
            *Field(s.AsRead, k) = keys.GetKeyValue(QLatin1String(kKeyNames[k]));
    }
}

std::vector<ExtendedCommand> ExtendedCommandFile::Commands() const
{
    std::vector<ExtendedCommand> out;
    for (const Section& s : Sections)
        if (s.IsCommand)
            out.push_back(s.AsRead);
    return out;
}

QString ExtendedCommandFile::Text() const
{
    QString text;
    for (const Line& line : Lines)
        text += line.Text + line.End;
    return text;
}

QString ExtendedCommandFile::LineEnd() const
{
    int crlf = 0, lf = 0, cr = 0;
    for (const Line& line : Lines) {
        crlf += line.End == QLatin1String("\r\n");
        lf += line.End == QLatin1String("\n");
        cr += line.End == QLatin1String("\r");
    }
    if (lf > crlf && lf >= cr)
        return QStringLiteral("\n");
    if (cr > crlf && cr > lf)
        return QStringLiteral("\r");
    return kCrLf;
}

QString ExtendedCommandFile::Compose(const std::vector<ExtendedCommand>& commands, const ExtendedCommandFile& now,
                                     const QString& strPath, const ClashQuestion& ask) const
{
    return Compose(commands, now, strPath, [&ask](std::vector<SectionClash> clashes) -> std::optional<std::vector<ClashAnswer>> {
        SectionClash first = clashes.front();
        first.Count = int(clashes.size());
        for (size_t i = 1; i < clashes.size(); ++i)
            first.Entries.insert(first.Entries.end(), clashes[i].Entries.begin(), clashes[i].Entries.end());
        const ClashAnswer answer = ask ? ask(first) : ClashAnswer::Overwrite;
        if (answer == ClashAnswer::Cancel)
            return std::nullopt;
        return std::vector<ClashAnswer>(clashes.size(), answer);
    });
}

namespace {

// A command's text for the merge: who it is (the section as read it stands
// for, else its name), then everything the host reads of it.
QString MergeText(const QString& identity, const ExtendedCommand& c)
{
    QString text = identity + QChar(0x1E) + c.Name;
    for (int k = 0; k < 6; ++k) {
        text += QChar(0x1F);
        if (IsPresent(Field(c, k)))
            text += Field(c, k);
    }
    return text;
}

bool SameFields(const ExtendedCommand& a, const ExtendedCommand& b)
{
    for (int k = 0; k < 6; ++k)
        if (!SameValue(Field(a, k), Field(b, k)))
            return false;
    return true;
}

// What tells a version of a command from another, as the user sees it:
// each key that differs, named.
QString CommandDetail(const ExtendedCommand& c, const ExtendedCommand& other)
{
    static const int kLabels[] = {3733, 3734, 3735, 3737, 3739, 3738};
    QString detail;
    for (int k = 0; k < 6; ++k)
        if (!SameValue(Field(c, k), Field(other, k)))
            detail += QStringLiteral(", ") + GetResourceString(kLabels[k]) + QStringLiteral(" \"")
                      + ShortCaption(IsPresent(Field(c, k)) ? Field(c, k) : QString()) + QLatin1Char('"');
    return detail;
}

} // namespace

QString ExtendedCommandFile::Compose(const std::vector<ExtendedCommand>& commands, const ExtendedCommandFile& now,
                                     const QString& strPath, const ClashDecision& decide) const
{
    // The commands as read (base), the tree's (ours) and the file's now
    // (theirs) are merged as lists: a command is the section it was read
    // from (ours) or the command of that name (theirs), so that an edit, a
    // move or a deletion lands on the command it was made to, wherever
    // either side put it. What each side changed of one command merges key
    // by key below.
    std::vector<int> baseSection; // base index -> section as read
    std::vector<int> baseOf(Sections.size(), -1);
    QHash<QString, int> baseByName; // folded name -> base index
    for (int i = 0; i < int(Sections.size()); ++i)
        if (Sections[size_t(i)].IsCommand) {
            baseOf[size_t(i)] = int(baseSection.size());
            baseByName.insert(Sections[size_t(i)].Name.toCaseFolded(), int(baseSection.size()));
            baseSection.push_back(i);
        }
    std::vector<const Section*> theirSections;
    for (const Section& s : now.Sections)
        if (s.IsCommand)
            theirSections.push_back(&s);
    const int nb = int(baseSection.size());
    auto baseId = [](int b) { return QStringLiteral("b") + QString::number(b); };
    auto newId = [](const QString& name) { return QStringLiteral("n") + name.toCaseFolded(); };
    QStringList baseTexts, ourTexts, theirTexts;
    std::vector<bool> theirsHold(size_t(nb), false); // a command of that name is in the file now
    for (int b = 0; b < nb; ++b)
        baseTexts << MergeText(baseId(b), Sections[size_t(baseSection[size_t(b)])].AsRead);
    std::vector<int> ourId(commands.size(), -1);
    for (size_t o = 0; o < commands.size(); ++o) {
        const ExtendedCommand& c = commands[o];
        const int b = c.Source >= 0 && c.Source < int(Sections.size()) ? baseOf[size_t(c.Source)] : -1;
        ourId[o] = b;
        ourTexts << MergeText(b >= 0 ? baseId(b) : newId(c.Name), c);
    }
    std::vector<int> theirId(theirSections.size(), -1);
    for (size_t t = 0; t < theirSections.size(); ++t) {
        const int b = baseByName.value(theirSections[t]->Name.toCaseFolded(), -1);
        theirId[t] = b;
        if (b >= 0)
            theirsHold[size_t(b)] = true;
        theirTexts << MergeText(b >= 0 ? baseId(b) : newId(theirSections[t]->Name), theirSections[t]->AsRead);
    }
    const MergeResult merge = MergeEntries(baseTexts, ourTexts, theirTexts, [&](int b, MergeSide side, int i) {
        const int id = side == MergeSide::Ours ? ourId[size_t(i)] : theirId[size_t(i)];
        if (id == b)
            return 2 * kStrongLikeness;
        // Renamed there: no command of its name is left, one of another
        // name has every key it had.
        const ExtendedCommand& read = Sections[size_t(baseSection[size_t(b)])].AsRead;
        if (side == MergeSide::Theirs && id < 0 && !theirsHold[size_t(b)] && IsPresent(read.Cmd)
            && SameFields(read, theirSections[size_t(i)]->AsRead))
            return kStrongLikeness;
        return 0;
    });
    std::vector<int> baseOurs(size_t(nb), -1), baseTheirs(size_t(nb), -1);
    for (size_t o = 0; o < merge.OursBase.size(); ++o)
        if (merge.OursBase[o] >= 0)
            baseOurs[size_t(merge.OursBase[o])] = int(o);
    for (size_t t = 0; t < merge.TheirsBase.size(); ++t)
        if (merge.TheirsBase[t] >= 0)
            baseTheirs[size_t(merge.TheirsBase[t])] = int(t);

    // Each of our commands: what it writes over its section now.
    std::vector<Plan> plans;
    std::vector<SectionClash> clashes;
    struct ClashAt {
        int Plan = -1;  // a key or the name of this plan
        int Field = -1; // that key; -1: the name
        int Merge = -1; // else: the merge's clash (place, or against a deletion)
        int Name = -1;  // else: two commands of one name
    };
    std::vector<ClashAt> clashAt;
    for (size_t o = 0; o < commands.size(); ++o) {
        const ExtendedCommand& c = commands[o];
        Plan plan;
        plan.Ours = &c;
        if (const int b = merge.OursBase[o]; b >= 0) {
            plan.Read = &Sections[size_t(baseSection[size_t(b)])];
            plan.Now = baseTheirs[size_t(b)] >= 0 ? theirSections[size_t(baseTheirs[size_t(b)])] : nullptr;
        }
        for (int k = 0; k < 6; ++k)
            plan.Fields[k] = !plan.Read || !plan.Now || !SameValue(Field(c, k), Field(plan.Read->AsRead, k));
        plan.Rename = plan.Read && c.Name != plan.Read->Name;
        if (plan.Read && plan.Now) {
            for (int k = 0; k < 6; ++k) {
                const QString& theirs = Field(plan.Now->AsRead, k);
                if (plan.Fields[k] && !SameValue(theirs, Field(plan.Read->AsRead, k)) && !SameValue(theirs, Field(c, k))) {
                    ClashEntry key;
                    key.Name = QLatin1String(kKeyNames[k]);
                    key.Ours = Field(c, k);
                    key.Theirs = theirs;
                    key.Section = c.Name;
                    clashes.push_back({strPath, c.Name, {key}});
                    clashAt.push_back({int(plans.size()), k});
                }
            }
            // Both renamed it, each otherwise.
            plan.BothRenamed = plan.Rename && plan.Now->Name != plan.Read->Name && plan.Now->Name != c.Name;
            if (plan.BothRenamed) {
                ClashEntry name;
                name.Name = plan.Read->Name;
                name.Ours = c.Name;
                name.Theirs = plan.Now->Name;
                clashes.push_back({strPath, QString(), {name}});
                clashAt.push_back({int(plans.size()), -1});
            }
        }
        plans.push_back(plan);
    }

    // The host knows a command by its name: a name of ours (a new command,
    // a rename) that the file now gives another command makes the two one
    // entry. With the same keys it is written once, as the file has it;
    // otherwise it is asked, and the losing side's command gives way: back
    // to the name the other side has for it, or left out where it has none.
    std::vector<int> planOfTheirs(theirSections.size(), -1);
    for (size_t t = 0; t < theirSections.size(); ++t)
        if (const int b = merge.TheirsBase[t]; b >= 0 && baseOurs[size_t(b)] >= 0)
            planOfTheirs[t] = baseOurs[size_t(b)];
    // What the merge may write (each clash's versions both counted).
    std::vector<char> planWritten(plans.size(), 0), theirsWritten(theirSections.size(), 0);
    for (const MergeSlot& slot : merge.Slots) {
        if (slot.Side == MergeSide::Ours)
            planWritten[size_t(slot.Index)] = 1;
        else if (planOfTheirs[size_t(slot.Index)] >= 0)
            planWritten[size_t(planOfTheirs[size_t(slot.Index)])] = 1;
        else
            theirsWritten[size_t(slot.Index)] = 1;
    }
    QHash<QString, std::vector<int>> ourNames; // folded name -> plans
    for (size_t o = 0; o < plans.size(); ++o)
        ourNames[commands[o].Name.toCaseFolded()].push_back(int(o));
    // The keys a plan writes: ours where ours changed them, else the file's.
    auto written = [&](const Plan& plan) {
        ExtendedCommand c = *plan.Ours;
        if (plan.Now)
            for (int k = 0; k < 6; ++k)
                if (!plan.Fields[k])
                    *Field(c, k) = Field(plan.Now->AsRead, k);
        return c;
    };
    // The merge's clashes that decide whether a command is written at all:
    // ours changed what the other deleted, or the other way round.
    std::vector<int> planKept(plans.size(), -1), theirsKept(theirSections.size(), -1);
    for (size_t i = 0; i < merge.Clashes.size(); ++i) {
        const MergeClash& clash = merge.Clashes[i];
        if (clash.Theirs < 0)
            planKept[size_t(clash.Ours)] = int(i);
        else if (clash.Ours < 0)
            theirsKept[size_t(clash.Theirs)] = int(i);
    }
    struct OneName {
        int Ours = -1;   // the plan that gives the name
        int Theirs = -1; // the section now that has it
        int OursKept = -1, TheirsKept = -1; // the merge's clashes about writing them
        ClashEntry Asked;
    };
    std::vector<OneName> oneNames; // those whose keys differ
    std::vector<char> leftOut(plans.size(), 0), theirsLeftOut(theirSections.size(), 0);
    std::vector<bool> oursFor(merge.Clashes.size(), true);
    std::vector<char> settled(merge.Clashes.size(), 0); // decided by the name
    for (size_t t = 0; t < theirSections.size(); ++t) {
        const int p = planOfTheirs[t];
        if (p >= 0 ? !planWritten[size_t(p)] || (plans[size_t(p)].Rename && !plans[size_t(p)].BothRenamed)
                   : !theirsWritten[t])
            continue; // not written under its name now
        const auto named = ourNames.constFind(theirSections[t]->Name.toCaseFolded());
        if (named == ourNames.constEnd() || std::find(named->begin(), named->end(), p) != named->end())
            continue; // no other command of ours has its name
        const auto o = std::find_if(named->begin(), named->end(), [&](int o) {
            return planWritten[size_t(o)] && (!plans[size_t(o)].Now || plans[size_t(o)].Rename);
        });
        if (o == named->end())
            continue;
        const ExtendedCommand ours = written(plans[size_t(*o)]);
        const ExtendedCommand theirs = p >= 0 ? written(plans[size_t(p)]) : theirSections[t]->AsRead;
        if (SameFields(ours, theirs)) {
            // Theirs stands, whatever else either side did to the two.
            leftOut[size_t(*o)] = 1;
            if (p < 0 && theirsKept[t] >= 0) {
                settled[size_t(theirsKept[t])] = 1;
                oursFor[size_t(theirsKept[t])] = false;
            }
            continue;
        }
        ClashEntry entry;
        entry.Name = ours.Name;
        entry.Ours = ours.Name;
        entry.Theirs = theirSections[t]->Name;
        entry.OursDid = entry.TheirsDid = EntryChanged;
        entry.OursDetail = CommandDetail(ours, theirs);
        entry.TheirsDetail = CommandDetail(theirs, ours);
        oneNames.push_back({*o, int(t), planKept[size_t(*o)], p < 0 ? theirsKept[t] : -1, entry});
    }

    // Where the sides disagree about a command's place, or one moved or
    // changed what the other deleted: asked, and the answer decides it.
    for (size_t i = 0; i < merge.Clashes.size(); ++i) {
        const MergeClash& clash = merge.Clashes[i];
        if (clash.Ours >= 0 && clash.Theirs >= 0 && !clash.PlaceClash)
            continue; // both changed it: merged key by key
        if (settled[i] || (clash.Ours >= 0 && leftOut[size_t(clash.Ours)]))
            continue; // the name decided it
        const ExtendedCommand& read = Sections[size_t(baseSection[size_t(clash.Base)])].AsRead;
        ClashEntry entry;
        entry.Name = read.Name;
        entry.OursDid = clash.PlaceClash ? unsigned(EntryMoved) : clash.OursDid;
        entry.TheirsDid = clash.PlaceClash ? unsigned(EntryMoved) : clash.TheirsDid;
        if (clash.Ours >= 0) {
            entry.Ours = commands[size_t(clash.Ours)].Name;
            if (!clash.PlaceClash)
                entry.OursDetail = CommandDetail(commands[size_t(clash.Ours)], read);
        }
        if (clash.Theirs >= 0) {
            entry.Theirs = theirSections[size_t(clash.Theirs)]->Name;
            if (!clash.PlaceClash)
                entry.TheirsDetail = CommandDetail(theirSections[size_t(clash.Theirs)]->AsRead, read);
        }
        clashes.push_back({strPath, QString(), {entry}});
        clashAt.push_back({-1, -1, int(i)});
    }
    for (size_t i = 0; i < oneNames.size(); ++i) {
        clashes.push_back({strPath, QString(), {oneNames[i].Asked}});
        clashAt.push_back({-1, -1, -1, int(i)});
    }
    if (!clashes.empty()) {
        const std::optional<std::vector<ClashAnswer>> answers = decide(clashes);
        if (!answers || answers->size() != clashes.size())
            return QString();
        for (size_t i = 0; i < clashes.size(); ++i) {
            const bool ours = (*answers)[i] != ClashAnswer::KeepTheirs;
            const ClashAt& at = clashAt[i];
            if (at.Merge >= 0) {
                oursFor[size_t(at.Merge)] = ours;
            } else if (at.Name >= 0) {
                // Last, so that it holds over what was answered about either
                // command: one of the two has the name, the other gives way.
                const OneName& one = oneNames[size_t(at.Name)];
                Plan& giver = plans[size_t(one.Ours)];
                if (giver.Now)
                    giver.Rename = ours; // else the name the file has for it
                else
                    leftOut[size_t(one.Ours)] = !ours;
                if (const int p = planOfTheirs[size_t(one.Theirs)]; p >= 0)
                    plans[size_t(p)].Rename = ours; // the name we have for it, else the file's
                else
                    theirsLeftOut[size_t(one.Theirs)] = ours;
                for (const int m : {one.OursKept, one.TheirsKept})
                    if (m >= 0)
                        oursFor[size_t(m)] = ours;
            } else if (ours)
                continue;
            else if (at.Field < 0)
                plans[size_t(at.Plan)].Rename = false;
            else
                plans[size_t(at.Plan)].Fields[at.Field] = false;
        }
    }

    // The merged list: each entry one of our commands (its plan) or a
    // section of the file now that only the other program has.
    struct Item {
        int Of = -1; // the plan
        const Section* Theirs = nullptr;
    };
    std::vector<Item> items;
    auto nowOf = [&](const Item& item) { return item.Of >= 0 ? plans[size_t(item.Of)].Now : item.Theirs; };
    std::vector<char> placed(plans.size(), 0);
    for (const MergedEntry& e : MergedEntries(merge, [&](int clash) { return bool(oursFor[size_t(clash)]); })) {
        int plan = -1;
        if (e.Side == MergeSide::Ours) {
            plan = e.Index;
        } else if (planOfTheirs[size_t(e.Index)] >= 0) {
            plan = planOfTheirs[size_t(e.Index)];
        } else {
            if (!theirsLeftOut[size_t(e.Index)])
                items.push_back({-1, theirSections[size_t(e.Index)]});
            continue;
        }
        if (leftOut[size_t(plan)])
            continue;
        if (!std::exchange(placed[size_t(plan)], 1))
            items.push_back({plan, nullptr});
    }

    // A second section of a name the host reads once the first is gone: it
    // goes with the command deleted or renamed away.
    QSet<const Section*> kept;
    for (const Item& item : items)
        if (const Section* s = nowOf(item))
            kept.insert(s);
    QSet<QString> gone;
    for (const Section* s : theirSections)
        if (!kept.contains(s))
            gone.insert(s->Name.toCaseFolded());
    for (const Item& item : items)
        if (item.Of >= 0) {
            const Plan& plan = plans[size_t(item.Of)];
            if (plan.Now && plan.Rename && plan.Now->Name.compare(plan.Ours->Name, Qt::CaseInsensitive) != 0)
                gone.insert(plan.Now->Name.toCaseFolded());
        }

    // The file now, its command sections in the merged order; a command
    // without a section now goes after the entry before it (first when it
    // leads).
    std::vector<size_t> order; // items that have a section now
    std::vector<std::vector<size_t>> after(items.size());
    std::vector<size_t> leading;
    {
        std::vector<size_t>* group = &leading;
        for (size_t i = 0; i < items.size(); ++i) {
            if (nowOf(items[i])) {
                order.push_back(i);
                group = &after[i];
            } else {
                group->push_back(i);
            }
        }
    }
    const QString lineEnd = now.LineEnd();
    std::vector<Line> out;
    auto put = [&](size_t i) {
        const Item& item = items[i];
        if (item.Of >= 0) {
            EmitCommand(out, now, plans[size_t(item.Of)], lineEnd);
            return;
        }
        for (int l = item.Theirs->Header; l < item.Theirs->End; ++l)
            AppendLine(out, now.Lines[size_t(l)], lineEnd);
    };
    const int firstHeader = now.Sections.empty() ? int(now.Lines.size()) : now.Sections.front().Header;
    for (int i = 0; i < firstHeader; ++i)
        AppendLine(out, now.Lines[size_t(i)], lineEnd);
    size_t next = 0;
    for (const Section& s : now.Sections) {
        if (kept.contains(&s)) {
            if (next == 0)
                for (size_t i : leading)
                    put(i);
            const size_t i = order[next++];
            put(i);
            for (size_t j : after[i])
                put(j);
            continue;
        }
        if (s.IsCommand || gone.contains(s.Name.toCaseFolded()))
            continue;
        for (int i = s.Header; i < s.End; ++i)
            AppendLine(out, now.Lines[size_t(i)], lineEnd);
    }
    if (order.empty())
        for (size_t i : leading)
            put(i);
    QString text;
    for (const Line& line : out)
        text += line.Text + line.End;
    return text.isNull() ? QStringLiteral("") : text;
}

bool SameCommand(const ExtendedCommand& a, const ExtendedCommand& b)
{
    if (a.Name != b.Name)
        return false;
    for (int k = 0; k < 6; ++k)
        if (!SameValue(Field(a, k), Field(b, k)))
            return false;
    return true;
}

QString MakeExtendedCommandName(const QString& strName)
{
    QString name = strName;
    if (!name.startsWith(QLatin1String("em_"), Qt::CaseInsensitive))
        name.prepend(QLatin1String("em_"));
    name.replace(QLatin1Char(' '), QLatin1Char('_'));
    return name;
}

QString MakeUniqueCommandName(const QString& strName, const QString& strKey, const std::vector<NamedItem>& items, int mode)
{
    if (mode != 3)
        return strName;
    QString candidate = strName;
    for (int n = 2;; ++n) {
        bool clash = false;
        for (const NamedItem& item : items) {
            if (item.IsCommand && item.Key.compare(strKey, Qt::CaseInsensitive) != 0
                && item.Caption.compare(candidate, Qt::CaseInsensitive) == 0) {
                clash = true;
                break;
            }
        }
        if (!clash)
            return candidate;
        candidate = strName + QStringLiteral("_(") + QString::number(n) + QLatin1Char(')');
    }
}

namespace {

bool SameClash(const SectionClash& a, const SectionClash& b)
{
    return a.What == b.What && a.Section == b.Section
           && std::equal(a.Entries.begin(), a.Entries.end(), b.Entries.begin(), b.Entries.end(),
                         [](const ClashEntry& x, const ClashEntry& y) {
                             return x.Name == y.Name && x.Theirs == y.Theirs && x.Theirs.isNull() == y.Theirs.isNull()
                                    && x.Ours == y.Ours && x.Ours.isNull() == y.Ours.isNull()
                                    && x.OursDid == y.OursDid && x.TheirsDid == y.TheirsDid;
                         });
}

// Nothing but blanks and line ends: an emptied file.
bool HoldsNothing(const ExtendedCommandFile& file)
{
    for (const Line& line : file.Lines)
        if (!line.Text.trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

bool WriteExtendedCommands(const QString& strPath, const ExtendedCommandFile& original,
                           const std::vector<ExtendedCommand>& commands, const QString& strTitle, const ClashQuestion& ask)
{
    using namespace platform::ui;
    auto fail = [&](const QString& why) {
        msgBox(QStringLiteral("I/O error!") + kCrLf + why + kCrLf + strPath, Buttons::OK, MessageIcon::Critical, 1, strTitle);
        return false;
    };
    // Read, decide and write under the lock the INI engine takes, so that no
    // other writer comes between; every question is asked without it, and
    // the file is read again after it.
    std::vector<std::pair<SectionClash, ClashAnswer>> answered;
    bool wholeDocument = false; // the other program deleted or emptied the file: ours is written whole
    QString ansiAccepted;
    const platform::Result<RewriteOutcome> saved = RewriteUnderLock(strPath, [&](const std::optional<QByteArray>& bytes) {
        // The file as it is now: another program may have changed it since the read.
        ExtendedCommandFile changed;
        const ExtendedCommandFile* now = &original;
        bool gone = false;
        if (bytes) {
            if (*bytes != original.Bytes) {
                changed.ReadBytes(*bytes);
                now = &changed;
            }
        } else if (!original.Bytes.isEmpty()) {
            changed.ReadText(QString(), original.Encoding);
            now = &changed;
            gone = true;
        }
        const bool lost = now != &original && !HoldsNothing(original) && HoldsNothing(*now);
        if (lost && !wholeDocument && !commands.empty()) {
            SectionClash clash;
            clash.File = strPath;
            clash.What = gone ? OtherChange::FileDeleted : OtherChange::FileEmptied;
            return RewriteStep::Ask([&, clash] {
                if (ask && ask(clash) == ClashAnswer::Cancel)
                    return false;
                wholeDocument = true;
                return true;
            });
        }
        QString text;
        std::vector<SectionClash> fresh;
        if (lost && commands.empty())
            return RewriteStep::Nothing(); // nothing of ours to write
        if (lost) {
            // Every command as a new one, in the file's encoding as read.
            std::vector<ExtendedCommand> whole = commands;
            for (ExtendedCommand& c : whole)
                c.Source = -1;
            ExtendedCommandFile empty;
            empty.ReadText(QString(), original.Encoding);
            text = empty.Compose(whole, empty);
            changed.Encoding = original.Encoding;
        } else {
            text = original.Compose(commands, *now, strPath,
                                    [&](const std::vector<SectionClash>& clashes) -> std::optional<std::vector<ClashAnswer>> {
                                        std::vector<ClashAnswer> answers;
                                        for (const SectionClash& clash : clashes) {
                                            auto it = std::find_if(answered.begin(), answered.end(),
                                                                   [&](const auto& a) { return SameClash(a.first, clash); });
                                            if (it == answered.end())
                                                fresh.push_back(clash);
                                            else
                                                answers.push_back(it->second);
                                        }
                                        if (!fresh.empty())
                                            return std::nullopt;
                                        return answers;
                                    });
        }
        if (!fresh.empty()) {
            // Asked only about what was not answered before.
            return RewriteStep::Ask([&, fresh] {
                SectionClash first = fresh.front();
                first.Count = int(fresh.size());
                for (size_t i = 1; i < fresh.size(); ++i)
                    first.Entries.insert(first.Entries.end(), fresh[i].Entries.begin(), fresh[i].Entries.end());
                const ClashAnswer answer = ask ? ask(first) : ClashAnswer::Overwrite;
                if (answer == ClashAnswer::Cancel)
                    return false;
                for (const SectionClash& clash : fresh)
                    answered.emplace_back(clash, answer);
                return true;
            });
        }
        if (text.isNull())
            return RewriteStep::Cancel();
        if (text == now->Text() && !gone)
            return RewriteStep::Nothing(); // nothing differs: the file stays as it is
        QByteArray out;
        switch (now->Encoding) {
        case TextFileEncoding::Utf16LeBom: {
            QString missing;
            const auto encoded = platform::Codec::utf16le()->encode(text, &missing);
            if (!encoded)
                return RewriteStep::Fail(QStringLiteral("UTF-16 cannot hold ") + CodePointList(missing));
            out = QByteArray("\xFF\xFE", 2) + *encoded;
            break;
        }
        case TextFileEncoding::Utf8Bom:
            out = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
            break;
        case TextFileEncoding::Utf8:
            out = text.toUtf8();
            break;
        case TextFileEncoding::Ansi: {
            QString missing;
            out = StringToAnsi(text, &missing);
            bool accepted = true;
            for (const QChar c : missing)
                accepted = accepted && ansiAccepted.contains(c);
            if (!accepted)
                return RewriteStep::Ask([&, missing] {
                    if (!ConfirmAnsiLoss(missing, strPath, strTitle))
                        return false;
                    ansiAccepted += missing;
                    return true;
                });
            break;
        }
        }
        return RewriteStep::Write(std::move(out));
    });
    if (!saved)
        return fail(saved.error());
    return *saved != RewriteOutcome::Cancelled;
}

} // namespace qorrin
