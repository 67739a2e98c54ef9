// libFuzzer target for the two user-command files (Usercmd.ini and its
// companion) merged as one document, against a model whose commands carry
// hidden identities. The files as read are made from the fuzzed bytes, and
// both sides edit them as users and the host's other programs do: renames,
// key changes, keys emptied, moves within a file and into the other one,
// the move to the top, deletions, insertions, equal commands under other
// names, and both sides giving one name. Our side is told to the merge by
// identity; the other program's must be paired by name, keys and likeness.
// Checked against the identities, for each answer: no name twice in the two
// files, none gone unless a side removed it (or an answer about one name
// left it out), every key change of one side kept, a question exactly where
// the rule asks one, each answer giving that side's version, the written
// files reading back as written. A first byte of odd value instead reads
// the rest as one file (any bytes): written back unchanged it is the file
// as read, and a byte the other program changed stands.
#include "common/globals.h"
#include "common/mEntryMerge.h"
#include "qorrin/mExtendedCommands.h"
#include "testsupport/fuzz.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using qorrin::ExtendedCommand;
using qorrin::ExtendedCommandFile;
using qorrin::kCommandFiles;

using orvane::fuzz::Bytes;

// A command of the model: its hidden identity, its name and six keys
// (cmd, param, path, iconic, menu, button; empty: absent).
struct Cmd {
    int Id = 0;
    QString Name;
    std::array<QString, 6> Keys;
    QString Field(int f) const { return f == 0 ? Name : Keys[std::size_t(f - 1)]; }
};
using Files = std::array<std::vector<Cmd>, kCommandFiles>;

struct Found {
    int File = -1;
    int At = -1;
};
Found Find(const Files& files, int id)
{
    for (int f = 0; f < kCommandFiles; ++f)
        for (std::size_t k = 0; k < files[std::size_t(f)].size(); ++k)
            if (files[std::size_t(f)][k].Id == id)
                return {f, int(k)};
    return {};
}
bool NameTaken(const Files& files, const QString& name)
{
    for (const auto& file : files)
        for (const Cmd& c : file)
            if (c.Name.compare(name, Qt::CaseInsensitive) == 0)
                return true;
    return false;
}

struct Model {
    int NextId = 0;
    int NextName = 0;
    QSet<int> Copies; // ids made as equal copies of another, and those copied

    Cmd Make(Bytes& in)
    {
        Cmd c;
        c.Id = NextId++;
        const QString n = QString::number(c.Id);
        c.Name = QStringLiteral("em_c") + n;
        c.Keys[0] = QStringLiteral("m") + n + QStringLiteral(".exe");
        const int extra = in.next(8);
        if (extra & 1)
            c.Keys[1] = QStringLiteral("p") + n;
        if (extra & 2)
            c.Keys[2] = QStringLiteral("C:\\d") + n;
        if (extra & 4)
            c.Keys[4] = QStringLiteral("tip ") + n;
        return c;
    }

    // A name for a side: a fresh one, or one of a few both sides may pick.
    QString NameFor(const Files& side, Bytes& in, const QString& mark)
    {
        if (in.next(3) == 0) {
            const QString shared = QStringLiteral("em_z") + QString::number(in.next(3));
            if (!NameTaken(side, shared))
                return shared;
        }
        return QStringLiteral("em_") + mark + QString::number(NextName++);
    }

    // One edit of a side. The other program keeps what pairs a command
    // again: a renamed command keeps its keys, a changed one its name.
    void Edit(Files& side, Bytes& in, bool blnTheirs, QHash<int, int>& changed)
    {
        std::vector<std::pair<int, int>> all; // (file, place)
        for (int f = 0; f < kCommandFiles; ++f)
            for (int k = 0; k < int(side[std::size_t(f)].size()); ++k)
                all.emplace_back(f, k);
        const int kind = in.next(10);
        if (all.empty() && kind != 5)
            return;
        const auto [file, at] = all.empty() ? std::pair(in.next(kCommandFiles), 0) : all[std::size_t(in.next(int(all.size())))];
        std::vector<Cmd>& list = side[std::size_t(file)];
        Cmd* c = all.empty() ? nullptr : &list[std::size_t(at)];
        const QString mark = blnTheirs ? QStringLiteral("t") : QStringLiteral("o");
        switch (kind) {
        case 0: { // rename
            if (blnTheirs && (changed[c->Id] & ~1))
                return;
            c->Name = NameFor(side, in, mark);
            changed[c->Id] |= 1;
            return;
        }
        case 1:   // a key changed
        case 7: { // a key emptied
            if (blnTheirs && (changed[c->Id] & 1))
                return;
            const int k = in.next(6);
            c->Keys[std::size_t(k)] = kind == 7 ? QString() : c->Keys[std::size_t(k)] + mark + QString::number(in.next(3));
            changed[c->Id] |= 2 << k;
            return;
        }
        case 2: { // moved within its file
            Cmd moved = *c;
            list.erase(list.begin() + at);
            list.insert(list.begin() + in.next(int(list.size()) + 1), moved);
            return;
        }
        case 3: { // moved into the other file
            Cmd moved = *c;
            list.erase(list.begin() + at);
            std::vector<Cmd>& other = side[std::size_t(1 - file)];
            other.insert(other.begin() + in.next(int(other.size()) + 1), moved);
            return;
        }
        case 4: // deleted
            list.erase(list.begin() + at);
            return;
        case 5: { // a new command
            Cmd made = Make(in);
            made.Name = NameFor(side, in, mark);
            made.Keys[0] = QStringLiteral("n") + QString::number(made.Id) + QStringLiteral(".exe");
            list.insert(list.begin() + in.next(int(list.size()) + 1), made);
            return;
        }
        case 6: { // an equal copy under another name, a new command
            Cmd copy = *c;
            copy.Id = NextId++;
            copy.Name = NameFor(side, in, mark);
            Copies.insert(copy.Id);
            Copies.insert(c->Id);
            list.insert(list.begin() + in.next(int(list.size()) + 1), copy);
            return;
        }
        default: { // the move to the top of Usercmd.ini
            Cmd moved = *c;
            list.erase(list.begin() + at);
            side[0].insert(side[0].begin(), moved);
            return;
        }
        }
    }
};

QString FileText(const std::vector<Cmd>& commands, int settingsAt, bool blnComment)
{
    static const char* const names[] = {"cmd", "param", "path", "iconic", "menu", "button"};
    QString text = blnComment ? QStringLiteral("; user commands\r\n") : QString();
    for (std::size_t k = 0; k <= commands.size(); ++k) {
        if (int(k) == settingsAt)
            text += QStringLiteral("[Settings]\r\nx=1\r\n");
        if (k == commands.size())
            break;
        const Cmd& c = commands[k];
        text += QLatin1Char('[') + c.Name + QStringLiteral("]\r\n");
        for (int f = 0; f < 6; ++f)
            if (!c.Keys[std::size_t(f)].isEmpty())
                text += QLatin1String(names[f]) + QLatin1Char('=') + c.Keys[std::size_t(f)] + QStringLiteral("\r\n");
    }
    return text;
}

// Both versions of one command: what each side did to it, as the rule reads it.
bool FieldsDiffer(const Cmd& a, const Cmd& b, int f)
{
    return a.Field(f) != b.Field(f);
}
bool OnlyTakesOut(const Cmd& version, const Cmd& read)
{
    if (version.Name != read.Name)
        return false;
    for (int k = 0; k < 6; ++k)
        if (!version.Keys[std::size_t(k)].isEmpty() && version.Keys[std::size_t(k)] != read.Keys[std::size_t(k)])
            return false;
    return true;
}
// The ids of a file in order, those as read only.
std::vector<int> OrderOf(const std::vector<Cmd>& file, const QSet<int>& read)
{
    std::vector<int> out;
    for (const Cmd& c : file)
        if (read.contains(c.Id))
            out.push_back(c.Id);
    return out;
}

void CheckMerge(const Files& base, const Files& ours, const Files& theirs, const Model& model)
{
    const std::array<QString, kCommandFiles> paths = {QStringLiteral("C:\\TC\\usercmd.ini"),
                                                      QStringLiteral("C:\\TC\\Language\\wcmd_eng.ini")};
    std::array<ExtendedCommandFile, kCommandFiles> read, now;
    for (int f = 0; f < kCommandFiles; ++f) {
        read[std::size_t(f)].ReadText(FileText(base[std::size_t(f)], f == 0 ? 1 : -1, f == 1));
        now[std::size_t(f)].ReadText(FileText(theirs[std::size_t(f)], f == 0 ? int(theirs[0].size()) / 2 : -1, f == 1));
    }
    // Ours, known by the section each was read from.
    std::array<std::vector<ExtendedCommand>, kCommandFiles> commands;
    for (int f = 0; f < kCommandFiles; ++f)
        for (const Cmd& c : ours[std::size_t(f)]) {
            ExtendedCommand e;
            e.Name = c.Name;
            QString* keys[] = {&e.Cmd, &e.Param, &e.Path, &e.Iconic, &e.Menu, &e.Button};
            for (int k = 0; k < 6; ++k)
                *keys[k] = c.Keys[std::size_t(k)].isEmpty() ? DataNotFoundString : c.Keys[std::size_t(k)];
            if (const Found b = Find(base, c.Id); b.File >= 0) {
                e.SourceFile = b.File;
                const QString name = base[std::size_t(b.File)][std::size_t(b.At)].Name;
                for (std::size_t s = 0; s < read[std::size_t(b.File)].Sections.size(); ++s)
                    if (read[std::size_t(b.File)].Sections[s].Name == name)
                        e.Source = int(s);
            }
            commands[std::size_t(f)].push_back(e);
        }

    // What the model knows of each identity.
    QSet<int> ids, readIds;
    QHash<int, Cmd> b, o, t;
    QHash<int, int> bf, of, tf;
    for (int f = 0; f < kCommandFiles; ++f) {
        for (const Cmd& c : base[std::size_t(f)])
            b[c.Id] = c, bf[c.Id] = f, ids.insert(c.Id), readIds.insert(c.Id);
        for (const Cmd& c : ours[std::size_t(f)])
            o[c.Id] = c, of[c.Id] = f, ids.insert(c.Id);
        for (const Cmd& c : theirs[std::size_t(f)])
            t[c.Id] = c, tf[c.Id] = f, ids.insert(c.Id);
    }
    // Ids the other program's version cannot tell apart: equal keys under
    // other names.
    QSet<int> ambiguous = model.Copies;
    {
        QHash<QString, QSet<int>> byKeys;
        for (const QHash<int, Cmd>* side : {&b, &o, &t})
            for (const Cmd& c : *side)
                byKeys[QStringList(c.Keys.begin(), c.Keys.end()).join(QChar(0x1F))].insert(c.Id);
        for (const QSet<int>& same : byKeys)
            if (same.size() > 1)
                ambiguous.unite(same);
    }
    // Did a side move it into the other file, or change the order of the
    // file it stands in (the merge tells which of those it moved)?
    auto reordered = [&](const Files& side, int id) {
        const Found at = Find(side, id);
        const Found was = Find(base, id);
        if (at.File < 0 || was.File < 0)
            return false;
        if (at.File != was.File)
            return true;
        QSet<int> both;
        for (const Cmd& c : side[std::size_t(at.File)])
            both.insert(c.Id);
        QSet<int> read;
        for (const Cmd& c : base[std::size_t(was.File)])
            read.insert(c.Id);
        both.intersect(read);
        return OrderOf(side[std::size_t(at.File)], both) != OrderOf(base[std::size_t(was.File)], both);
    };
    auto touched = [&](const QHash<int, Cmd>& side, const Files& files, int id) {
        for (int f = 0; f < 7; ++f)
            if (FieldsDiffer(side[id], b[id], f))
                return true;
        return reordered(files, id);
    };
    auto fieldConflict = [&](int id) {
        for (int f = 0; f < 7; ++f)
            if (FieldsDiffer(o[id], b[id], f) && FieldsDiffer(t[id], b[id], f) && FieldsDiffer(o[id], t[id], f))
                return true;
        return false;
    };
    // The clashes the rule asks for, certainly.
    QSet<int> required;
    for (const int id : readIds) {
        if (ambiguous.contains(id))
            continue;
        const bool inO = o.contains(id), inT = t.contains(id);
        if (inO && inT && fieldConflict(id))
            required.insert(id);
        if (inO != inT) {
            const Cmd& kept = inO ? o[id] : t[id];
            const int keptFile = inO ? of[id] : tf[id];
            bool changedField = false;
            for (int f = 0; f < 7; ++f)
                changedField = changedField || FieldsDiffer(kept, b[id], f);
            if ((changedField && !OnlyTakesOut(kept, b[id])) || keptFile != bf[id])
                required.insert(id);
        }
    }

    for (const int answer : {1, 0, 2}) { // 1 every clash ours, 0 theirs, 2 cancel
        std::vector<ClashEntry> asked;
        const std::optional<qorrin::CommandFilesMerge> merged = qorrin::ComposeCommandFiles(
            {&read[0], &read[1]}, {&now[0], &now[1]}, commands, paths,
            [&](const std::vector<SectionClash>& clashes) -> std::optional<std::vector<ClashAnswer>> {
                for (const SectionClash& clash : clashes) {
                    check(clash.Entries.size() == 1);
                    asked.push_back(clash.Entries.front());
                }
                if (answer == 2)
                    return std::nullopt;
                return std::vector<ClashAnswer>(clashes.size(), answer == 1 ? ClashAnswer::Overwrite : ClashAnswer::KeepTheirs);
            });
        if (qEnvironmentVariableIsSet("FUZZ_SHOW")) {
            for (const ClashEntry& e : asked)
                std::fprintf(stderr, "asked: %s (ours %s did %u, theirs %s did %u)\n", qPrintable(e.Name),
                             qPrintable(e.Ours), e.OursDid, qPrintable(e.Theirs), e.TheirsDid);
            if (merged)
                for (int f = 0; f < kCommandFiles; ++f)
                    std::fprintf(stderr, "answer %d, file %d:\n%s\n", answer, f, qPrintable(merged->Text[std::size_t(f)]));
        }
        if (answer == 2) {
            check(merged.has_value() == asked.empty());
            continue;
        }
        check(merged.has_value());
        // Read back as written, and composing again gives the same.
        std::array<ExtendedCommandFile, kCommandFiles> again;
        QHash<QString, std::pair<int, ExtendedCommand>> written; // folded name: file, command
        for (int f = 0; f < kCommandFiles; ++f) {
            const QString& text = merged->Text[std::size_t(f)];
            check(!text.isNull());
            again[std::size_t(f)].ReadText(text);
            check(again[std::size_t(f)].Compose(again[std::size_t(f)].Commands()) == text);
            for (const ExtendedCommandFile::Section& s : again[std::size_t(f)].Sections)
                if (s.Name.startsWith(QLatin1String("em_"))) {
                    // No name twice: in one file or in the two.
                    check(!written.contains(s.Name.toCaseFolded()));
                    written.insert(s.Name.toCaseFolded(), {f, s.AsRead});
                }
        }
        // The versions every id comes to, as the rule has it.
        QHash<int, Cmd> expected;
        QHash<int, int> expectedFile;
        QSet<int> uncertain; // present or not as the merge reads a move within a file
        const bool mine = answer == 1;
        for (const int id : ids) {
            const bool inB = b.contains(id), inO = o.contains(id), inT = t.contains(id);
            if (!inB) {
                expected[id] = inO ? o[id] : t[id];
                expectedFile[id] = inO ? of[id] : tf[id];
                continue;
            }
            if (!inO && !inT)
                continue;
            const bool askedAbout = std::any_of(asked.begin(), asked.end(), [&](const ClashEntry& e) {
                return e.Name.compare(b[id].Name, Qt::CaseInsensitive) == 0;
            });
            if (inO && inT) {
                Cmd c = b[id];
                for (int f = 0; f < 7; ++f) {
                    const bool oc = FieldsDiffer(o[id], b[id], f), tc = FieldsDiffer(t[id], b[id], f);
                    const QString v = oc && tc ? (mine ? o[id] : t[id]).Field(f) : oc ? o[id].Field(f) : t[id].Field(f);
                    if (f == 0)
                        c.Name = v;
                    else
                        c.Keys[std::size_t(f - 1)] = v;
                }
                expected[id] = c;
                // Both moved it, into other places: where the answer's side
                // has it. Which entry a move within a file moved is the
                // merge's reading, told in the question; a move into the
                // other file is a move, certainly. A question about a field
                // alone leaves it where the one side that moved it put it.
                bool bothMoved = false;
                for (const ClashEntry& e : asked)
                    if (e.Name.compare(b[id].Name, Qt::CaseInsensitive) == 0) {
                        // (Ours is known; the other program's version of a
                        // command with look-alikes may be another's.)
                        check(of[id] == bf[id] || (e.OursDid & EntryMoved));
                        check(ambiguous.contains(id) || tf[id] == bf[id] || (e.TheirsDid & EntryMoved));
                        bothMoved = (e.OursDid & EntryMoved) && (e.TheirsDid & EntryMoved);
                    }
                expectedFile[id] = askedAbout && bothMoved && of[id] != tf[id] ? (mine ? of[id] : tf[id])
                                   : of[id] != bf[id]              ? of[id]
                                                                   : tf[id];
                continue;
            }
            // One side removed it: it stands where the other side changed
            // or moved it and the answer is that side's.
            if (!askedAbout) {
                if (required.contains(id))
                    check(false);
                continue;
            }
            if (mine == inO) {
                expected[id] = inO ? o[id] : t[id];
                expectedFile[id] = inO ? of[id] : tf[id];
                if (!required.contains(id))
                    uncertain.insert(id);
            }
        }
        // Names more than one id comes to: one of them holds it, the other
        // gives way to the name its answer's side gives it or goes (asked),
        // or they are one command where the keys agree. Any name of such an
        // id's versions may be where that ends.
        QHash<QString, int> nameCount;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            ++nameCount[it.value().Name.toCaseFolded()];
        QHash<QString, QSet<int>> nameIds;
        for (auto it = expected.begin(); it != expected.end(); ++it)
            for (const QHash<int, Cmd>* side : {&b, &o, &t, &expected})
                if (side->contains(it.key()))
                    nameIds[side->value(it.key()).Name.toCaseFolded()].insert(it.key());
        auto contested = [&](int id) {
            for (const QHash<int, Cmd>* side : {&b, &o, &t, &expected})
                if (side->contains(id) && nameIds.value(side->value(id).Name.toCaseFolded()).size() > 1)
                    return true;
            return false;
        };
        // One name two commands of other keys came to is asked about.
        for (auto it = nameCount.begin(); it != nameCount.end(); ++it) {
            if (it.value() < 2)
                continue;
            std::vector<int> holders;
            for (auto e = expected.begin(); e != expected.end(); ++e)
                if (e.value().Name.toCaseFolded() == it.key())
                    holders.push_back(e.key());
            if (std::any_of(holders.begin(), holders.end(), [&](int id) { return ambiguous.contains(id); }))
                continue;
            bool differ = false;
            for (const int id : holders)
                differ = differ || expected[id].Keys != expected[holders.front()].Keys;
            if (differ)
                check(std::any_of(asked.begin(), asked.end(),
                                  [&](const ClashEntry& e) { return e.Name.toCaseFolded() == it.key(); }));
        }
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const int id = it.key();
            if (ambiguous.contains(id) || contested(id))
                continue;
            const Cmd& c = it.value();
            const auto w = written.constFind(c.Name.toCaseFolded());
            if (uncertain.contains(id) && w == written.constEnd())
                continue;
            // None gone unless a side removed it; every key change kept.
            check(w != written.constEnd());
            check(w->first == expectedFile[id]);
            check(w->second.Name == c.Name);
            const QString values[] = {w->second.Cmd, w->second.Param, w->second.Path,
                                      w->second.Iconic, w->second.Menu, w->second.Button};
            for (int k = 0; k < 6; ++k)
                check((values[k] == DataNotFoundString ? QString() : values[k]) == c.Keys[std::size_t(k)]);
        }
        // Nothing written that no side has.
        check(written.size() <= expected.size());
        // A question exactly where the rule asks one.
        for (const int id : required) {
            const bool found = std::any_of(asked.begin(), asked.end(), [&](const ClashEntry& e) {
                return e.Name.compare(b[id].Name, Qt::CaseInsensitive) == 0;
            });
            check(found);
        }
        for (const ClashEntry& e : asked) {
            int id = -1;
            for (const int r : readIds)
                if (b[r].Name.compare(e.Name, Qt::CaseInsensitive) == 0)
                    id = r;
            // The other program's order within a file is read from its
            // pairing: where that file holds look-alikes of other commands,
            // which of them moved is the merge's reading.
            auto orderUnsure = [&](int id) {
                for (const int f : {Find(theirs, id).File, Find(base, id).File})
                    for (const Files* side : {&base, &theirs})
                        if (f >= 0)
                            for (const Cmd& c : (*side)[std::size_t(f)])
                                if (c.Id != id && ambiguous.contains(c.Id))
                                    return true;
                return false;
            };
            bool due = false;
            if (id >= 0 && !ambiguous.contains(id)) {
                const bool inO = o.contains(id), inT = t.contains(id);
                if (inO && inT)
                    due = fieldConflict(id) || (reordered(ours, id) && (reordered(theirs, id) || orderUnsure(id)));
                else if (inO != inT)
                    due = inO ? touched(o, ours, id) : touched(t, theirs, id) || orderUnsure(id);
            } else if (id >= 0) {
                due = true;
            }
            // Else a name two commands came to, of other keys; every
            // question is asked before any answer, so a name the two
            // sides' versions give two commands is asked whatever the
            // answers make of them.
            if (!due)
                due = nameIds.value(e.Name.toCaseFolded()).size() > 1;
            if (!due) {
                QSet<int> named;
                for (const QHash<int, Cmd>* side : {&o, &t})
                    for (auto it = side->begin(); it != side->end(); ++it)
                        if (it.value().Name.compare(e.Name, Qt::CaseInsensitive) == 0)
                            named.insert(it.key());
                due = named.size() > 1;
            }
            if (!due && qEnvironmentVariableIsSet("FUZZ_SHOW"))
                std::fprintf(stderr, "not due: %s, id %d\n", qPrintable(e.Name), id);
            check(due);
        }
    }
}

void RawBytes(const uint8_t* data, size_t size)
{
    if (size < 3)
        return;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    ExtendedCommandFile file;
    file.ReadBytes(bytes);
    std::vector<ExtendedCommand> commands = file.Commands();
    check(file.Compose(commands) == file.Text());
    QByteArray theirBytes = bytes;
    if (!theirBytes.isEmpty())
        theirBytes[data[1] % theirBytes.size()] = char(data[2]);
    ExtendedCommandFile now;
    now.ReadBytes(theirBytes);
    // Nothing of ours changed: the file as the other program left it.
    check(file.Compose(commands, now, QStringLiteral("C:\\usercmd.ini"),
                       [](const SectionClash&) { return ClashAnswer::Cancel; }) == now.Text());
    // One command of ours changed: what comes out reads back as itself.
    if (!commands.empty())
        commands[std::size_t(data[1]) % commands.size()].Cmd = QStringLiteral("cm_Fuzz");
    for (const ClashAnswer answer : {ClashAnswer::Overwrite, ClashAnswer::KeepTheirs}) {
        const QString text = file.Compose(commands, now, QStringLiteral("C:\\usercmd.ini"),
                                          [answer](const SectionClash&) { return answer; });
        check(!text.isNull());
        ExtendedCommandFile again;
        again.ReadText(text, now.Encoding);
        check(again.Compose(again.Commands()) == text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QCoreApplication* app = [] {
        static int argc = 1;
        static char name[] = "qorrin_usercmd_fuzz";
        static char* argv[] = {name, nullptr};
        return new QCoreApplication(argc, argv);
    }();
    (void)app;
    if (size > 0 && (data[0] & 1)) {
        RawBytes(data + 1, size - 1);
        return 0;
    }
    Bytes in{data, size, 1};
    Model model;
    Files base;
    const int count = in.next(20);
    for (int i = 0; i < count; ++i)
        base[std::size_t(in.next(kCommandFiles))].push_back(model.Make(in));
    Files ours = base, theirs = base;
    QHash<int, int> oursChanged, theirsChanged;
    const int oursEdits = in.next(7);
    const int theirsEdits = in.next(7);
    for (int i = 0; i < oursEdits && in.more(); ++i)
        model.Edit(ours, in, false, oursChanged);
    for (int i = 0; i < theirsEdits && in.more(); ++i)
        model.Edit(theirs, in, true, theirsChanged);
    if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
        for (const Files* side : {&base, &ours, &theirs})
            for (int f = 0; f < kCommandFiles; ++f)
                std::fprintf(stderr, "%s file %d:\n%s\n", side == &base ? "base" : side == &ours ? "ours" : "theirs", f,
                             qPrintable(FileText((*side)[std::size_t(f)], -1, false)));
    if (qEnvironmentVariableIsSet("FUZZ_SHOW"))
        for (const Files* side : {&base, &ours, &theirs})
            for (int f = 0; f < kCommandFiles; ++f)
                for (const Cmd& c : (*side)[std::size_t(f)])
                    std::fprintf(stderr, "%s file %d: %s is %d\n", side == &base ? "base" : side == &ours ? "ours" : "theirs",
                                 f, qPrintable(c.Name), c.Id);
    CheckMerge(base, ours, theirs, model);
    return 0;
}
