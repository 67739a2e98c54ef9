// libFuzzer target for whole editing sessions of the two user-command files
// (Usercmd.ini and its companion, one document of commands by name), driven
// through the window's document (MenuDocument of /e: its tree, its records
// and SaveExtendedCommands), against a model whose commands carry hidden
// identities. The files as first read are made from the fuzzed bytes. Each
// round the other program rewrites the files from its version (renames, key
// changes, keys emptied, moves within a file and into the other one, the
// move to the top, deletions, insertions, equal commands under other names,
// both sides giving one name, a failed save's leftover copy changed or
// deleted, now and then a whole file deleted) and the user edits the tree
// as the window does (rename, key edits, moves, delete, new); then a save
// answered Yes (OK where a file was deleted), No or Cancel,
// sometimes failing part way (one file's write fails) or refused (a file
// read-only). The next round starts from what the window holds after that
// save, never from a fresh read. Checked for each save against the
// identities: no name twice in the files written, none gone unless a side
// removed it (or an answer about one name left it out), every key change of
// a side on its own command, a question exactly where the rule asks one,
// each answer giving that side's version, the window showing each file
// written as it now is. After a failed save the user saves again: with
// nothing changed in between it asks nothing and finishes what the failed
// save meant (or, failing once more, leaves the files it wrote so); with
// the other program's edits in between it asks nothing the user already
// answered.
// A first byte of odd value instead reads the rest as one file (any bytes):
// written back unchanged it is the file as read, and a byte the other
// program changed stands.
#include "common/globals.h"
#include "common/mEntryMerge.h"
#include "common/mSettings.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "qorrin/mExtendedCommands.h"
#include "qorrin/mMenuDocument.h"
#include "qorrin/tests/QuietHost.h"
#include "platform/ui/responder.h"
#include "platform/ui/treeview.h"
#include "testsupport/fuzz.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

using platform::ui::Node;
using platform::ui::Relation;
using qorrin::ExtendedCommand;
using qorrin::ExtendedCommandFile;
using qorrin::kCommandFiles;
using qorrin::MenuDocument;
using qorrin::MenuItemRecord;
using qorrin::QuietHost;

using orvane::fuzz::Bytes;
using orvane::fuzz::Disk;
using orvane::fuzz::Put;

bool Show()
{
    static const bool show = qEnvironmentVariableIsSet("FUZZ_SHOW");
    return show;
}

// A command of the model: its hidden identity, its name and six keys
// (cmd, param, path, iconic, menu, button; empty: absent). Stale: the copy
// a save that wrote only the other file left behind, the command having
// moved into that file (the other program may change or delete it while
// leaving the command alone where the save put it).
struct Cmd {
    int Id = 0;
    QString Name;
    std::array<QString, 6> Keys;
    bool Stale = false;
    QString Field(int f) const { return f == 0 ? Name : Keys[std::size_t(f - 1)]; }
    bool operator==(const Cmd& o) const { return Id == o.Id && Name == o.Name && Keys == o.Keys && Stale == o.Stale; }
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
            if (files[std::size_t(f)][k].Id == id && !files[std::size_t(f)][k].Stale)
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
Files Current(const Files& files)
{
    Files out;
    for (int f = 0; f < kCommandFiles; ++f)
        for (const Cmd& c : files[std::size_t(f)])
            if (!c.Stale)
                out[std::size_t(f)].push_back(c);
    return out;
}

// One edit as the window makes it (Kind as Model::Edit; -1 none).
struct Op {
    int Kind = -1;
    int File = 0, At = 0;     // the command edited
    int ToFile = 0, ToAt = 0; // a move's or a new command's place (after the command left its place)
    int Key = 0;
    QString Value;
    Cmd Made;
};

struct Model {
    int NextId = 0;
    int NextName = 0;
    QSet<int> Copies; // ids made as equal copies of another, and those copied
    // The other program's: ids it edited where they stand (never a stale
    // copy of those after), and ids whose stale copy it edited (never the
    // command where it stands after).
    QSet<int> TheirsTouched, LeftoverEdited;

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

    // The other program's edit of a stale copy (renamed, a key changed or
    // emptied, deleted) of a command it left alone where the save put it,
    // the copy as that command then: which copy is the command is the
    // window's to find.
    void EditLeftover(Files& side, Bytes& in, QHash<int, int>& changed)
    {
        std::vector<std::pair<int, int>> stale;
        for (int f = 0; f < kCommandFiles; ++f)
            for (int k = 0; k < int(side[std::size_t(f)].size()); ++k) {
                const Cmd& c = side[std::size_t(f)][std::size_t(k)];
                const Found live = Find(side, c.Id);
                if (!c.Stale || live.File < 0 || TheirsTouched.contains(c.Id))
                    continue;
                const Cmd& there = side[std::size_t(live.File)][std::size_t(live.At)];
                if (LeftoverEdited.contains(c.Id) || (there.Name == c.Name && there.Keys == c.Keys))
                    stale.emplace_back(f, k);
            }
        if (stale.empty())
            return;
        const auto [file, at] = stale[std::size_t(in.next(int(stale.size())))];
        std::vector<Cmd>& list = side[std::size_t(file)];
        Cmd& c = list[std::size_t(at)];
        const int id = c.Id;
        switch (in.next(3)) {
        case 0:
            if (changed[id] & ~1)
                return;
            c.Name = NameFor(side, in, QStringLiteral("t"));
            changed[id] |= 1;
            break;
        case 1: { // a key changed or emptied
            if (changed[id] & 1)
                return;
            const int k = in.next(6);
            const bool blnEmptied = in.next(2) == 0;
            c.Keys[std::size_t(k)] = blnEmptied ? QString() : c.Keys[std::size_t(k)] + QStringLiteral("s");
            changed[id] |= 2 << k;
            break;
        }
        default:
            list.erase(list.begin() + at);
            break;
        }
        LeftoverEdited.insert(id);
    }

    // One edit of a side. The other program keeps what pairs a command
    // again: a renamed command keeps its keys, a changed one its name.
    Op Edit(Files& side, Bytes& in, bool blnTheirs, QHash<int, int>& changed)
    {
        Op op;
        if (blnTheirs && in.next(4) == 0) {
            EditLeftover(side, in, changed);
            return op;
        }
        std::vector<std::pair<int, int>> all; // (file, place)
        for (int f = 0; f < kCommandFiles; ++f)
            for (int k = 0; k < int(side[std::size_t(f)].size()); ++k)
                if (!side[std::size_t(f)][std::size_t(k)].Stale)
                    all.emplace_back(f, k);
        const int kind = in.next(10);
        if (all.empty() && kind != 5)
            return op;
        const auto [file, at] = all.empty() ? std::pair(in.next(kCommandFiles), 0) : all[std::size_t(in.next(int(all.size())))];
        op.File = file;
        op.At = at;
        std::vector<Cmd>& list = side[std::size_t(file)];
        Cmd* c = all.empty() ? nullptr : &list[std::size_t(at)];
        if (blnTheirs && c && LeftoverEdited.contains(c->Id))
            return op;
        const int id = c ? c->Id : -1; // c goes with an insertion
        const QString mark = blnTheirs ? QStringLiteral("t") : QStringLiteral("o");
        // Never two sections of one name in a file: not into a file that
        // still holds a stale copy of it.
        auto staleIn = [&](int f) {
            return c && std::any_of(side[std::size_t(f)].begin(), side[std::size_t(f)].end(),
                                    [&](const Cmd& s) { return s.Stale && s.Id == c->Id; });
        };
        if ((kind == 3 && staleIn(1 - file)) || (kind >= 8 && staleIn(0)))
            return op;
        switch (kind) {
        case 0: { // rename
            if (blnTheirs && (changed[c->Id] & ~1))
                return op;
            c->Name = NameFor(side, in, mark);
            changed[c->Id] |= 1;
            op.Value = c->Name;
            break;
        }
        case 1:   // a key changed
        case 7: { // a key emptied
            if (blnTheirs && (changed[c->Id] & 1))
                return op;
            const int k = in.next(6);
            c->Keys[std::size_t(k)] = kind == 7 ? QString() : c->Keys[std::size_t(k)] + mark + QString::number(in.next(3));
            changed[c->Id] |= 2 << k;
            op.Key = k;
            op.Value = c->Keys[std::size_t(k)];
            break;
        }
        case 2: { // moved within its file
            Cmd moved = *c;
            list.erase(list.begin() + at);
            op.ToFile = file;
            op.ToAt = in.next(int(list.size()) + 1);
            list.insert(list.begin() + op.ToAt, moved);
            break;
        }
        case 3: { // moved into the other file
            Cmd moved = *c;
            list.erase(list.begin() + at);
            op.ToFile = 1 - file;
            std::vector<Cmd>& other = side[std::size_t(op.ToFile)];
            op.ToAt = in.next(int(other.size()) + 1);
            other.insert(other.begin() + op.ToAt, moved);
            break;
        }
        case 4: // deleted
            list.erase(list.begin() + at);
            break;
        case 5: { // a new command
            Cmd made = Make(in);
            made.Name = NameFor(side, in, mark);
            made.Keys[0] = QStringLiteral("n") + QString::number(made.Id) + QStringLiteral(".exe");
            op.ToFile = file;
            op.ToAt = in.next(int(list.size()) + 1);
            list.insert(list.begin() + op.ToAt, made);
            op.Made = made;
            break;
        }
        case 6: { // an equal copy under another name, a new command
            Cmd copy = *c;
            copy.Id = NextId++;
            copy.Name = NameFor(side, in, mark);
            Copies.insert(copy.Id);
            Copies.insert(c->Id);
            op.ToFile = file;
            op.ToAt = in.next(int(list.size()) + 1);
            list.insert(list.begin() + op.ToAt, copy);
            op.Made = copy;
            break;
        }
        default: { // the move to the top of Usercmd.ini
            Cmd moved = *c;
            list.erase(list.begin() + at);
            side[0].insert(side[0].begin(), moved);
            op.ToFile = 0;
            op.ToAt = 0;
            break;
        }
        }
        if (blnTheirs && id >= 0)
            TheirsTouched.insert(id);
        op.Kind = kind;
        return op;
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

// Both versions of one command: what each side did to it, as the rule reads
// it. The command and its parameters run as one line: one field to the merge.
bool FieldsDiffer(const Cmd& a, const Cmd& b, int f)
{
    if (f == 1 || f == 2)
        return a.Field(1) != b.Field(1) || a.Field(2) != b.Field(2);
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

// What a save should come to, by identity.
struct Expectation {
    bool Mine = true;
    QHash<int, Cmd> Expected;
    QHash<int, int> File;
    QSet<int> Uncertain; // present or not as the merge reads a move within a file
    QSet<int> Unsure;    // look-alikes, and ids a name of another is contested with
    QSet<int> EitherFile; // where its leftover copy or where the failed save put it, as the merge reads a move
    int Split = 0;       // ids whose versions the merge cannot pair: each may be two commands
};

// The questions of a save checked, and what it should write. `answered`:
// names asked about by a failed save before, whose answer may stand.
Expectation Expect(const Files& baseAll, const Files& ours, const Files& theirsAll, const Model& model,
                   const std::vector<ClashEntry>& asked, bool mine, bool cancelled, const QSet<QString>& answered)
{
    // A command a failed save moved into the file it wrote, whose copy
    // there the other program removed while keeping the old one where the
    // window read it: the other program's version is that old copy, as
    // read, and the move the user's (the merge pairs it by its first read
    // till both files are written).
    Files baseNow = baseAll, theirsNow = theirsAll;
    QSet<int> copyChanged; // a leftover copy the other program changed: the merge may read the command there
    {
        QSet<int> kept;
        for (const auto& file : theirsAll)
            for (const Cmd& c : file)
                if (c.Stale && Find(theirsAll, c.Id).File < 0)
                    kept.insert(c.Id);
        for (Files* side : {&baseNow, &theirsNow})
            for (auto& file : *side) {
                file.erase(std::remove_if(file.begin(), file.end(),
                                          [&](const Cmd& c) { return kept.contains(c.Id) && !c.Stale; }),
                           file.end());
                for (Cmd& c : file)
                    if (kept.contains(c.Id))
                        c.Stale = false;
            }
        // A stale copy the other program changed: its change is to the
        // command, where the save put it.
        for (const auto& file : theirsNow)
            for (const Cmd& c : file) {
                const Found live = Find(theirsNow, c.Id);
                if (!c.Stale || live.File < 0)
                    continue;
                for (const auto& was : baseNow)
                    for (const Cmd& w : was)
                        if (w.Stale && w.Id == c.Id && (w.Name != c.Name || w.Keys != c.Keys)) {
                            copyChanged.insert(c.Id);
                            Cmd& there = theirsNow[std::size_t(live.File)][std::size_t(live.At)];
                            there.Name = c.Name;
                            there.Keys = c.Keys;
                        }
            }
    }
    const Files base = Current(baseNow), theirs = Current(theirsNow);
    Expectation x;
    x.Mine = mine;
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
        // A command without cmd= the other program renamed has nothing it
        // is known by there: its version is a command of its own.
        for (auto it = t.begin(); it != t.end(); ++it)
            if (b.contains(it.key()) && b[it.key()].Keys[0].isEmpty() &&
                b[it.key()].Name.compare(it.value().Name, Qt::CaseInsensitive) != 0) {
                ambiguous << it.key();
                ++x.Split;
            }
        // The host knows a command by its name: another command the other
        // program put under a name as read is that command to the merge.
        for (auto it = b.begin(); it != b.end(); ++it)
            for (auto th = t.begin(); th != t.end(); ++th)
                if (th.key() != it.key() && th.value().Name.compare(it.value().Name, Qt::CaseInsensitive) == 0)
                    ambiguous << it.key() << th.key();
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
    // A failed save's leftover copy is a section of its file to the other
    // program: a move past it is a move there, and which of the two moved
    // is the merge's reading.
    auto leftoverReordered = [&](int id) {
        for (int f = 0; f < kCommandFiles; ++f) {
            const auto key = [](const Cmd& c) { return c.Id * 2 + int(c.Stale); };
            const auto has = [&](const std::vector<Cmd>& file, int k) {
                return std::any_of(file.begin(), file.end(), [&](const Cmd& c) { return key(c) == k; });
            };
            const std::vector<Cmd>& was = baseNow[std::size_t(f)];
            const std::vector<Cmd>& now = theirsNow[std::size_t(f)];
            if (std::none_of(was.begin(), was.end(), [](const Cmd& c) { return c.Stale; }) ||
                std::none_of(was.begin(), was.end(), [&](const Cmd& c) { return c.Id == id; }))
                continue;
            std::vector<int> a, b;
            for (const Cmd& c : was)
                if (has(now, key(c)))
                    a.push_back(key(c));
            for (const Cmd& c : now)
                if (has(was, key(c)))
                    b.push_back(key(c));
            if (a != b)
                return true;
        }
        return false;
    };
    // Moved by a save that failed before it wrote the file it moved out
    // of: to the merge the user's move still, from where that copy is.
    auto leftoverMoved = [&](int id) {
        return std::any_of(baseNow.begin(), baseNow.end(), [&](const std::vector<Cmd>& file) {
                   return std::any_of(file.begin(), file.end(), [&](const Cmd& c) { return c.Stale && c.Id == id; });
               }) &&
               leftoverReordered(id);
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
        if (ambiguous.contains(id) || answered.contains(b[id].Name.toCaseFolded()))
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
    auto askedAboutName = [&](const QString& name) {
        return std::any_of(asked.begin(), asked.end(),
                           [&](const ClashEntry& e) { return e.Name.compare(name, Qt::CaseInsensitive) == 0; });
    };

    // The versions every id comes to, as the rule has it.
    for (const int id : ids) {
        const bool inB = b.contains(id), inO = o.contains(id), inT = t.contains(id);
        if (!inB) {
            x.Expected[id] = inO ? o[id] : t[id];
            x.File[id] = inO ? of[id] : tf[id];
            continue;
        }
        if (!inO && !inT)
            continue;
        // A name a failed save asked about may be answered again unasked:
        // as asked, and where it ends is checked by the save right after
        // a failed one only.
        const bool remembered = answered.contains(b[id].Name.toCaseFolded());
        if (remembered)
            x.Unsure.insert(id);
        const bool askedAbout = askedAboutName(b[id].Name) || remembered;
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
            x.Expected[id] = c;
            // Both moved it, into other places: where the answer's side
            // has it. Which entry a move within a file moved is the
            // merge's reading, told in the question; a move into the
            // other file is a move, certainly. A question about a field
            // alone leaves it where the one side that moved it put it.
            bool bothMoved = false;
            // A name another command came to on either side may be asked
            // about as that name (which of them holds it), not as this one.
            QSet<int> sameName;
            for (const QHash<int, Cmd>* side : {&o, &t})
                for (auto it = side->begin(); it != side->end(); ++it)
                    if (it.value().Name.compare(b[id].Name, Qt::CaseInsensitive) == 0)
                        sameName.insert(it.key());
            for (const ClashEntry& e : asked)
                if (e.Name.compare(b[id].Name, Qt::CaseInsensitive) == 0 && sameName.size() < 2) {
                    // (Ours is known; the other program's version of a
                    // command with look-alikes may be another's.)
                    check(of[id] == bf[id] || (e.OursDid & EntryMoved));
                    check(ambiguous.contains(id) || tf[id] == bf[id] || (e.TheirsDid & EntryMoved));
                    bothMoved = (e.OursDid & EntryMoved) && (e.TheirsDid & EntryMoved);
                }
            // The other program's version may be the leftover copy, moved
            // past; the answer's side has it in that copy's file or the other.
            if (askedAbout && bothMoved && leftoverMoved(id))
                x.EitherFile.insert(id);
            // Moved by the other program into the file that holds its
            // leftover copy: to the merge that copy, where it was, as well.
            for (int f = 0; f < kCommandFiles; ++f)
                if (f == tf[id] && tf[id] != bf[id] &&
                    std::any_of(baseNow[std::size_t(f)].begin(), baseNow[std::size_t(f)].end(),
                                [&](const Cmd& c) { return c.Stale && c.Id == id; }))
                    x.EitherFile.insert(id);
            x.File[id] = askedAbout && bothMoved && of[id] != tf[id] ? (mine ? of[id] : tf[id])
                         : of[id] != bf[id]                          ? of[id]
                                                                     : tf[id];
            // Answered by a failed save before: its question (a move
            // against a move) is not told again, so either side's file.
            if (remembered && of[id] != tf[id])
                x.EitherFile.insert(id);
            continue;
        }
        // One side removed it: it stands where the other side changed
        // or moved it and the answer is that side's. Of look-alikes, which
        // one a side removed is the merge's reading: the other may stay.
        if (ambiguous.contains(id))
            ++x.Split;
        if (!askedAbout) {
            if (required.contains(id))
                check(false);
            continue;
        }
        if (mine == inO) {
            x.Expected[id] = inO ? o[id] : t[id];
            x.File[id] = inO ? of[id] : tf[id];
            if (!required.contains(id))
                x.Uncertain.insert(id);
        }
    }
    // The other program's change of a leftover copy is its version of the
    // command; the answer's side may keep it in that copy's file.
    for (const int id : copyChanged)
        if (x.Expected.contains(id))
            x.EitherFile.insert(id);
    // Names more than one id comes to: one of them holds it, the other
    // gives way to the name its answer's side gives it or goes (asked),
    // or they are one command where the keys agree. Any name of such an
    // id's versions may be where that ends.
    QHash<QString, int> nameCount;
    for (auto it = x.Expected.begin(); it != x.Expected.end(); ++it)
        ++nameCount[it.value().Name.toCaseFolded()];
    QHash<QString, QSet<int>> nameIds;
    for (auto it = x.Expected.begin(); it != x.Expected.end(); ++it)
        for (const QHash<int, Cmd>* side : {&b, &o, &t, &x.Expected})
            if (side->contains(it.key()))
                nameIds[side->value(it.key()).Name.toCaseFolded()].insert(it.key());
    for (auto it = x.Expected.begin(); it != x.Expected.end(); ++it) {
        const int id = it.key();
        bool contested = ambiguous.contains(id);
        for (const QHash<int, Cmd>* side : {&b, &o, &t, &x.Expected})
            if (side->contains(id) && nameIds.value(side->value(id).Name.toCaseFolded()).size() > 1)
                contested = true;
        if (contested)
            x.Unsure.insert(id);
    }
    // One name two commands of other keys came to is asked about (after
    // the answers that bring it about: not where the user cancelled).
    for (auto it = nameCount.begin(); it != nameCount.end(); ++it) {
        if (it.value() < 2 || answered.contains(it.key()) || cancelled)
            continue;
        std::vector<int> holders;
        for (auto e = x.Expected.begin(); e != x.Expected.end(); ++e)
            if (e.value().Name.toCaseFolded() == it.key())
                holders.push_back(e.key());
        if (std::any_of(holders.begin(), holders.end(), [&](int id) { return ambiguous.contains(id); }))
            continue;
        bool differ = false;
        for (const int id : holders)
            differ = differ || x.Expected[id].Keys != x.Expected[holders.front()].Keys;
        if (differ)
            check(askedAboutName(it.key()));
    }
    // A question exactly where the rule asks one.
    for (const int id : required)
        check(askedAboutName(b[id].Name));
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
                due = fieldConflict(id) || leftoverMoved(id) ||
                      (reordered(ours, id) && (reordered(theirs, id) || orderUnsure(id) || leftoverReordered(id)));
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
            // Of look-alikes, which one a side gave that name is the
            // merge's reading: it may see two commands come to it.
            due = due || std::any_of(named.begin(), named.end(), [&](int id) { return ambiguous.contains(id); });
        }
        if (!due && Show())
            std::fprintf(stderr, "not due: %s, id %d\n", qPrintable(e.Name), id);
        check(due);
    }
    return x;
}

// The files a save left holding the merge, read back: each as written,
// every command where the expectation puts it, nothing more.
void CheckWritten(const Expectation& x, const std::array<std::optional<QByteArray>, kCommandFiles>& held)
{
    QHash<QString, std::pair<int, ExtendedCommand>> written; // folded name: file, command
    for (int f = 0; f < kCommandFiles; ++f) {
        if (!held[std::size_t(f)])
            continue;
        ExtendedCommandFile again;
        again.ReadBytes(*held[std::size_t(f)]);
        check(again.Compose(again.Commands()) == again.Text());
        for (const ExtendedCommandFile::Section& s : again.Sections)
            if (s.Name.startsWith(QLatin1String("em_"))) {
                // No name twice: in one file or in the two.
                check(!written.contains(s.Name.toCaseFolded()));
                written.insert(s.Name.toCaseFolded(), {f, s.AsRead});
            }
    }
    int due = 0;
    for (auto it = x.Expected.begin(); it != x.Expected.end(); ++it) {
        const int id = it.key();
        if (!held[std::size_t(x.File[id])] && !(x.EitherFile.contains(id) && (held[0] || held[1]))) {
            // A look-alike the merge took for its twin in the file written may stand there instead.
            if (x.Unsure.contains(id))
                ++due;
            continue;
        }
        ++due;
        if (x.Unsure.contains(id))
            continue;
        const Cmd& c = it.value();
        const auto w = written.constFind(c.Name.toCaseFolded());
        if (x.Uncertain.contains(id) && w == written.constEnd())
            continue;
        // In either file, and one of them not written: it may be in that one.
        if (x.EitherFile.contains(id) && !(held[0] && held[1]) && w == written.constEnd())
            continue;
        // None gone unless a side removed it; every key change kept.
        check(w != written.constEnd());
        check(w->first == x.File[id] || x.EitherFile.contains(id));
        check(w->second.Name == c.Name);
        const QString values[] = {w->second.Cmd, w->second.Param, w->second.Path,
                                  w->second.Iconic, w->second.Menu, w->second.Button};
        for (int k = 0; k < 6; ++k)
            check((values[k] == DataNotFoundString ? QString() : values[k]) == c.Keys[std::size_t(k)]);
    }
    // Nothing written that no side has.
    check(written.size() <= due + x.Split);
}

// ---- The window ---------------------------------------------------------------

struct World {
    QTemporaryDir dir;
    QString usercmd, companion; // host paths
    World()
    {
        static int argc = 1;
        static char name[] = "qorrin_usercmd_fuzz";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QApplication* app = new QApplication(argc, argv);
        (void)app;
        static orvane::fuzz::AgreeingResponder responder;
        platform::ui::setResponder(&responder);
        qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
        DataNotFoundString = QStringLiteral("QzXwTr004217mnbvcx");
        UseDefaultLanguage = 1;
        check(QDir(dir.path()).mkpath(QStringLiteral("TC/Language")));
        CommanderPath = platform::toWindowsPath(dir.filePath(QStringLiteral("TC"))) + QLatin1Char('\\');
        CurrentCommanderPath = platform::toWindowsPath(dir.filePath(QStringLiteral("TC")));
        const QString wincmd = dir.filePath(QStringLiteral("TC/wincmd.ini"));
        Put(wincmd, "[Configuration]\r\nMainMenu=WCMD_ENG.MNU\r\n");
        WincmdIni = platform::toWindowsPath(wincmd);
        CreateProfile(QStringLiteral("Qorrin"));
        usercmd = dir.filePath(QStringLiteral("TC/Usercmd.ini"));
        companion = dir.filePath(QStringLiteral("TC/Language/WCMD_ENG.ini"));
    }
    QString path(int f) const { return f == 0 ? usercmd : companion; }
};

World& TheWorld()
{
    static World world;
    return world;
}

// The document as the window holds it, and each node's hidden identity.
struct Window {
    platform::ui::TreeView tree;
    QuietHost host;
    std::unique_ptr<MenuDocument> doc;
    QHash<QString, int> ids; // node key: id
    int nextKey = 0;

    Window()
    {
        qorrin::MenuDocumentSettings settings;
        settings.Mode = 3;
        doc = std::make_unique<MenuDocument>(tree, host, settings);
        doc->ResetTree();
    }
    Node fileNode(int f) const { return tree.node(f == 0 ? QStringLiteral("Usercmd.ini") : QStringLiteral("Wcmd_Eng.ini")); }
    std::vector<Node> children(int f) const
    {
        std::vector<Node> out;
        for (Node n = fileNode(f)->child(); n; n = n->next())
            out.push_back(n);
        return out;
    }
    MenuItemRecord& record(const Node& n) { return doc->MenuItems[doc->FindItemIndex(n->key())]; }
    static QString* key(MenuItemRecord& r, int k)
    {
        QString* keys[] = {&r.Cmd, &r.Param, &r.Path, &r.Iconic, &r.Menu, &r.Button};
        return keys[k];
    }
    // What the window shows of file f: names and keys (ids -1).
    std::vector<Cmd> shown(int f)
    {
        std::vector<Cmd> out;
        for (const Node& n : children(f)) {
            Cmd c;
            c.Id = ids.value(n->key(), -1);
            c.Name = doc->Caption(n);
            MenuItemRecord& r = record(n);
            for (int k = 0; k < 6; ++k)
                c.Keys[std::size_t(k)] = *key(r, k) == DataNotFoundString ? QString() : *key(r, k);
            out.push_back(c);
        }
        return out;
    }
    // The node in its place among the file's other commands.
    void place(const Node& node, int f, int at)
    {
        std::vector<Node> others;
        for (const Node& n : children(f))
            if (n != node)
                others.push_back(n);
        bool moved = at < int(others.size()) ? tree.move(node, others[std::size_t(at)], Relation::Previous)
                     : others.empty()       ? tree.move(node, fileNode(f), Relation::Child)
                                            : tree.move(node, others.back(), Relation::Next);
        check(moved || (!others.empty() && at < int(others.size()) && others[std::size_t(at)] == node));
    }
    void apply(const Op& op)
    {
        if (op.Kind < 0)
            return;
        const std::vector<Node> list = children(op.File);
        const Node node = op.Kind == 5 && list.empty() ? Node() : list.at(std::size_t(op.At));
        switch (op.Kind) {
        case 0:
            doc->SetCaption(node, op.Value);
            return;
        case 1:
        case 7:
            *key(record(node), op.Key) = op.Value;
            return;
        case 4:
            ids.remove(node->key());
            tree.remove(node);
            return;
        case 5:
        case 6: {
            const QString k = QStringLiteral("fz") + QString::number(nextKey++);
            doc->NewItemRecord(k, op.Made.Name);
            MenuItemRecord& r = doc->MenuItems[doc->MenuItemsCount];
            for (int i = 0; i < 6; ++i)
                *key(r, i) = op.Made.Keys[std::size_t(i)].isEmpty() ? DataNotFoundString : op.Made.Keys[std::size_t(i)];
            const Node made = tree.add(fileNode(op.ToFile), Relation::Child, k, op.Made.Name);
            check(bool(made));
            made->setTag(QStringLiteral("t2"));
            doc->SetCaption(made, op.Made.Name);
            ids.insert(k, op.Made.Id);
            place(made, op.ToFile, op.ToAt);
            return;
        }
        default:
            place(node, op.ToFile, op.ToAt);
            return;
        }
    }
};

bool SameShown(const std::vector<Cmd>& a, const std::vector<Cmd>& b, bool withIds)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].Name != b[i].Name || a[i].Keys != b[i].Keys || (withIds && a[i].Id != b[i].Id))
            return false;
    return true;
}

void Dump(const char* what, const Files& files)
{
    if (!Show())
        return;
    for (int f = 0; f < kCommandFiles; ++f) {
        std::fprintf(stderr, "%s file %d:", what, f);
        for (const Cmd& c : files[std::size_t(f)]) {
            std::fprintf(stderr, " %s#%d%s[", qPrintable(c.Name), c.Id, c.Stale ? "(stale)" : "");
            for (const QString& k : c.Keys)
                std::fprintf(stderr, "%s,", qPrintable(k));
            std::fprintf(stderr, "]");
        }
        std::fprintf(stderr, "\n");
    }
}

// ---- The session ----------------------------------------------------------------

struct Session {
    World& world = TheWorld();
    Model model;
    Window window;
    Files disk, base, win; // the files as they are, as the window read them, as it shows them

    void WriteTheirs(int f)
    {
        Put(world.path(f), FileText(disk[std::size_t(f)], f == 0 ? int(disk[0].size()) / 2 : -1, f == 1).toLatin1());
    }

    struct Saved {
        bool ok = false, cancelled = false, failed = false;
        std::array<bool, kCommandFiles> fileAsked{}; // deleted by the other program: OK writes ours whole
        int cancelledAtFile = -1;                    // Cancel given at that file's question
        std::vector<ClashEntry> asked;
        std::array<bool, kCommandFiles> held{};
        std::array<QByteArray, kCommandFiles> before, after;
    };
    // A save through the window: every question answered `answer` (0 No,
    // 1 Yes, 2 Cancel); `failing` (-1 none) the file whose write fails at
    // `step`, or (step None) that is read-only.
    Saved Save(int answer, int failing, platform::WriteStep step)
    {
        Saved s;
        for (int f = 0; f < kCommandFiles; ++f)
            s.before[std::size_t(f)] = Disk(world.path(f));
        window.doc->Ask = [&](const SectionClash& clash) {
            if (clash.What == OtherChange::FileDeleted) {
                const int f = clash.File == window.doc->UsercmdPath ? 0 : 1;
                s.fileAsked[std::size_t(f)] = true;
                if (answer == 2)
                    s.cancelledAtFile = f;
                return answer == 2 ? ClashAnswer::Cancel : ClashAnswer::Overwrite;
            }
            check(clash.What == OtherChange::Entries);
            for (const ClashEntry& e : clash.Entries)
                s.asked.push_back(e);
            return answer == 1 ? ClashAnswer::Overwrite : answer == 0 ? ClashAnswer::KeepTheirs : ClashAnswer::Cancel;
        };
        if (Show())
            for (int f = 0; f < kCommandFiles; ++f)
                for (const Node& n : window.children(f)) {
                    const MenuItemRecord& r = window.record(n);
                    std::fprintf(stderr, "window file %d: %s from %d/%d copy %d\n", f, qPrintable(window.doc->Caption(n)),
                                 r.SourceFile, r.Source, r.Copy);
                }
        const bool readOnly = failing >= 0 && step == platform::WriteStep::None;
        if (readOnly)
            QFile::setPermissions(world.path(failing), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        else if (failing >= 0)
            platform::failNextAtomicWriteOf(world.path(failing), step);
        s.ok = window.doc->SaveExtendedCommands();
        platform::failNextAtomicWriteOf(world.dir.filePath(QStringLiteral("none")), platform::WriteStep::None);
        if (readOnly)
            QFile::setPermissions(world.path(failing), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        s.cancelled = answer == 2 && (!s.asked.empty() || s.fileAsked[0] || s.fileAsked[1]);
        s.failed = !s.ok && !s.cancelled;
        check(!(s.ok && s.cancelled));
        check(!s.failed || failing >= 0);
        s.held = window.doc->LastCommandFilesSaved;
        for (int f = 0; f < kCommandFiles; ++f) {
            s.after[std::size_t(f)] = Disk(world.path(f));
            // A file not holding the merge is as it was.
            if (!s.held[std::size_t(f)])
                check(s.after[std::size_t(f)] == s.before[std::size_t(f)]);
            if (s.ok)
                check(s.held[std::size_t(f)]);
        }
        if (Show()) {
            for (const ClashEntry& e : s.asked)
                std::fprintf(stderr, "asked: %s (ours %s did %u, theirs %s did %u)\n", qPrintable(e.Name),
                             qPrintable(e.Ours), e.OursDid, qPrintable(e.Theirs), e.TheirsDid);
            std::fprintf(stderr, "save: answer %d, failing %d: ok %d held %d %d\n", answer, failing, s.ok, s.held[0],
                         s.held[1]);
            for (int f = 0; f < kCommandFiles; ++f)
                std::fprintf(stderr, "file %d:\n%s\n", f, s.after[std::size_t(f)].constData());
        }
        return s;
    }

    // The model after a save that was not cancelled: each file holding the
    // merge is what the window shows and reads from, its commands known by
    // the expectation; a file not written keeps its read and the window's
    // edits, and a command the save moved out of it into the file written
    // leaves its old copy there, stale, until that file is written.
    void Rebase(const Expectation& x, const Saved& s)
    {
        QSet<int> used;
        for (int f = 0; f < kCommandFiles; ++f) {
            if (!s.held[std::size_t(f)])
                continue;
            ExtendedCommandFile file;
            file.ReadBytes(s.after[std::size_t(f)]);
            std::vector<Cmd> list;
            for (const ExtendedCommand& e : file.Commands()) {
                Cmd c;
                c.Name = e.Name;
                const QString values[] = {e.Cmd, e.Param, e.Path, e.Iconic, e.Menu, e.Button};
                for (int k = 0; k < 6; ++k)
                    c.Keys[std::size_t(k)] = values[k] == DataNotFoundString ? QString() : values[k];
                c.Id = -1;
                for (auto it = x.Expected.begin(); it != x.Expected.end(); ++it)
                    if (x.File.value(it.key()) == f && !used.contains(it.key()) &&
                        it.value().Name.compare(c.Name, Qt::CaseInsensitive) == 0)
                        c.Id = it.key();
                if (c.Id < 0)
                    c.Id = model.NextId++;
                used.insert(c.Id);
                list.push_back(c);
            }
            // The window shows the file as it is now.
            const std::vector<Cmd> shown = window.shown(f);
            check(SameShown(shown, list, false));
            const std::vector<Node> nodes = window.children(f);
            for (std::size_t i = 0; i < nodes.size(); ++i)
                window.ids.insert(nodes[i]->key(), list[i].Id);
            disk[std::size_t(f)] = list;
            base[std::size_t(f)] = list;
            win[std::size_t(f)] = list;
        }
        for (int g = 0; g < kCommandFiles; ++g) {
            if (s.held[std::size_t(g)])
                continue;
            const int f = 1 - g;
            win[std::size_t(g)] = window.shown(g);
            if (!s.held[std::size_t(f)]) {
                for (const Cmd& c : win[std::size_t(g)])
                    check(c.Id >= 0);
                continue;
            }
            // Written only the other: this one shows what the save meant for
            // it, read as the other program left it.
            const std::vector<Node> nodes = window.children(g);
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                Cmd& c = win[std::size_t(g)][i];
                c.Id = -1;
                for (auto it = x.Expected.begin(); it != x.Expected.end(); ++it)
                    if (x.File.value(it.key()) == g && !used.contains(it.key()) &&
                        it.value().Name.compare(c.Name, Qt::CaseInsensitive) == 0)
                        c.Id = it.key();
                if (c.Id < 0)
                    c.Id = model.NextId++;
                used.insert(c.Id);
                window.ids.insert(nodes[i]->key(), c.Id);
            }
            base[std::size_t(g)] = disk[std::size_t(g)];
            QSet<int> there;
            for (const Cmd& c : base[std::size_t(f)])
                there.insert(c.Id);
            for (Files* side : {&base, &disk})
                for (Cmd& c : (*side)[std::size_t(g)])
                    if (there.contains(c.Id))
                        c.Stale = true;
        }
    }

    void Run(Bytes& in)
    {
        const int count = in.next(13);
        for (int i = 0; i < count; ++i)
            disk[std::size_t(in.next(kCommandFiles))].push_back(model.Make(in));
        for (int f = 0; f < kCommandFiles; ++f)
            WriteTheirs(f);
        window.doc->ResetNodeKeyCounter();
        window.doc->LoadExtendedCommandFiles(WincmdIni, false, false);
        base = win = disk;
        for (int f = 0; f < kCommandFiles; ++f) {
            const std::vector<Node> nodes = window.children(f);
            check(nodes.size() == disk[std::size_t(f)].size());
            for (std::size_t i = 0; i < nodes.size(); ++i)
                window.ids.insert(nodes[i]->key(), disk[std::size_t(f)][i].Id);
        }
        QSet<QString> answered; // asked by a failed save, its answer standing
        std::array<bool, kCommandFiles> fileAnswered{}; // likewise a deleted file's OK
        int forced = -1;        // that save's answer
        // What the other program changed since the window's read: kept
        // till a save that writes both files, so that its version still
        // pairs by name or by keys.
        QHash<int, int> theirsChanged;
        const int rounds = 1 + in.next(4);
        for (int round = 0; round < rounds && in.more(); ++round) {
            // The other program edits a command or its leftover copy, never
            // both, while that copy is there (failed saves between them too).
            if (std::none_of(disk.begin(), disk.end(), [](const std::vector<Cmd>& file) {
                    return std::any_of(file.begin(), file.end(), [](const Cmd& c) { return c.Stale; });
                })) {
                model.TheirsTouched.clear();
                model.LeftoverEdited.clear();
            }
            // The other program's edits, written where a file changed.
            const Files was = disk;
            QHash<int, int> oursChanged;
            // Now and then, with nothing else of theirs pending, the other
            // program deletes a file instead.
            int deleted = -1;
            if (disk == base && in.next(8) == 0) {
                deleted = in.next(kCommandFiles);
                disk[std::size_t(deleted)].clear();
                QFile::remove(world.path(deleted));
            }
            const int theirsEdits = deleted >= 0 ? 0 : in.next(5);
            for (int i = 0; i < theirsEdits; ++i)
                model.Edit(disk, in, true, theirsChanged);
            for (int f = 0; f < kCommandFiles; ++f)
                if (disk[std::size_t(f)] != was[std::size_t(f)] && f != deleted)
                    WriteTheirs(f);
            // The user's, through the window.
            const int oursEdits = in.next(5);
            for (int i = 0; i < oursEdits; ++i) {
                const Op op = model.Edit(win, in, false, oursChanged);
                window.apply(op);
            }
            for (int f = 0; f < kCommandFiles; ++f)
                check(SameShown(window.shown(f), win[std::size_t(f)], true));
            Dump("base", base);
            Dump("ours", win);
            Dump("theirs", disk);
            const int answer = forced >= 0 ? forced : in.next(3);
            const int fault = in.next(5);
            const int failing = fault < 3 ? -1 : fault - 3;
            const platform::WriteStep steps[] = {platform::WriteStep::CreateTemp, platform::WriteStep::Write,
                                                 platform::WriteStep::Rename, platform::WriteStep::None};
            const platform::WriteStep step = steps[in.next(4)];
            std::array<bool, kCommandFiles> missing{};
            for (int f = 0; f < kCommandFiles; ++f)
                missing[std::size_t(f)] = !QFile::exists(world.path(f));
            const Saved s = Save(answer, failing, step);
            // Asked about a deleted file (where both the file as read and
            // the window hold commands of it), OK writes the window's part
            // of it whole: as if the other program had left it. An OK a
            // failed save was given stands, unasked; Cancel at another
            // deleted file's question ends the save before this one.
            Files seen = disk;
            for (int f = 0; f < kCommandFiles; ++f) {
                const std::size_t i = std::size_t(f);
                check(!s.fileAsked[i] || missing[i]);
                check(!s.fileAsked[i] || !fileAnswered[i]);
                if (f == deleted && !base[i].empty() && !win[i].empty())
                    check(s.fileAsked[i] || fileAnswered[i] || (s.cancelledAtFile >= 0 && s.cancelledAtFile != f));
                if (s.fileAsked[i] || (fileAnswered[i] && missing[i]))
                    seen[i] = base[i];
            }
            // A read-only file is refused before any question about
            // commands (a deleted file's may come first); Cancel at a
            // deleted file's question comes before any other.
            const bool refused = s.failed && step == platform::WriteStep::None && s.asked.empty() &&
                                 !s.held[0] && !s.held[1];
            const Expectation x = (s.cancelled || refused) && s.asked.empty()
                                      ? Expectation()
                                      : Expect(base, win, seen, model, s.asked, answer == 1, s.cancelled, answered);
            if (s.cancelled || refused) {
                // Nothing written, the window as it was.
                for (int f = 0; f < kCommandFiles; ++f) {
                    check(s.after[std::size_t(f)] == s.before[std::size_t(f)]);
                    check(SameShown(window.shown(f), win[std::size_t(f)], true));
                }
                // A refusal comes after a deleted file's question: its OK stands.
                if (refused)
                    for (int f = 0; f < kCommandFiles; ++f)
                        fileAnswered[std::size_t(f)] = fileAnswered[std::size_t(f)] || s.fileAsked[std::size_t(f)];
                continue;
            }
            std::array<std::optional<QByteArray>, kCommandFiles> held;
            for (int f = 0; f < kCommandFiles; ++f)
                if (s.held[std::size_t(f)])
                    held[std::size_t(f)] = s.after[std::size_t(f)];
            CheckWritten(x, held);
            Rebase(x, s);
            if (s.ok)
                theirsChanged.clear();
            // The window keeps its answers through saves that fail, till one
            // that does not.
            if (!s.failed) {
                answered.clear();
                fileAnswered = {};
                forced = -1;
                continue;
            }
            if (const int retry = in.next(4); retry != 0) {
                // Saved again at once, nothing changed on either side:
                // nothing asked, the files as the failed save meant them;
                // where a write fails once more, those it left holding
                // the merge.
                const int failingAgain = retry == 3 ? in.next(kCommandFiles) : -1;
                const Saved again = Save(answer, failingAgain, steps[in.next(4)]);
                check(again.asked.empty() && !again.fileAsked[0] && !again.fileAsked[1]);
                check(again.ok || failingAgain >= 0);
                std::array<std::optional<QByteArray>, kCommandFiles> all;
                for (int f = 0; f < kCommandFiles; ++f)
                    if (again.held[std::size_t(f)])
                        all[std::size_t(f)] = again.after[std::size_t(f)];
                CheckWritten(x, all);
                Rebase(x, again);
                if (again.ok) {
                    theirsChanged.clear();
                    answered.clear();
                    fileAnswered = {};
                    forced = -1;
                    continue;
                }
            }
            // Else the next round's save may take the answers given (and
            // those of failed saves before).
            for (const ClashEntry& e : s.asked)
                answered.insert(e.Name.toCaseFolded());
            for (int f = 0; f < kCommandFiles; ++f)
                fileAnswered[std::size_t(f)] = fileAnswered[std::size_t(f)] || s.fileAsked[std::size_t(f)];
            if (!s.asked.empty())
                forced = answer;
        }
    }
};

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
    TheWorld();
    if (size > 0 && (data[0] & 1)) {
        RawBytes(data + 1, size - 1);
        return 0;
    }
    Bytes in{data, size, 1};
    Session session;
    session.Run(in);
    return 0;
}
