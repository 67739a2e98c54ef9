// libFuzzer target for whole editing sessions of Tamrel's numbered lists,
// through the engine the window uses (KeyStates: value edits, deletions and
// comments of single keys, New Key, undo and redo records, Save, Export into
// another pair, Import of one section from another) against a model
// whose entries carry hidden identities. Three lists of the settings file: a
// history ([LeftHistory], its section sent to history.ini by a redirection
// key when the input says so), the start menu ([user]: menuN, cmdN, paramN)
// and another history ([Selection]).
//
// Every value holds its entry's token ("k<id>z") and the marks of the edits
// made to it, so an entry is known by its values wherever its number puts
// it. The other program rewrites the files from its own version of the
// lists (it puts entries first, moves, inserts, removes, changes fields);
// rounds of its edits and the user's end in a save the user answers with
// Yes, No or Cancel, or whose file fails to be written. Checked after each
// save: the question asks exactly about the entries the rule names (a
// command and its parameters are one field) and names the file holding the
// list; each list reads back as the host reads it, no entry twice, none
// gone unless a side removed it, every change of each side on its own entry
// (the answer deciding the asked ones), the other program's order kept, no
// key of the list past a gap; the window shows the file, and a second save
// asks nothing and writes nothing. A cancelled or failed save writes nothing
// of its file and the window keeps its edits, on their entries; the next
// save is checked the same way. Undo and redo land on the entry their edit
// was made on, and records of entries the file lost go with them.
//
// A side that only took fields out of an entry agrees with the other's
// removal of it (nothing asked); the user's removal of an entry the other
// program moved may be asked. After a save that did not write a list, the
// window shows the file with the edits waiting on their entries: an edited
// key keeps what it was edited from (a clash with it is asked again), the
// rest is the file's. A key switched off stands on its own entry's number.
// The keys an item keeps when the user deletes its caption (the last item's)
// stand past the list and are no entry. A list whose file holds a caption
// past a gap is saved key by key: its questions name entries, but may come
// where the rule asks none, and its result is checked for values on their
// own entries only; its undo records follow their entries all the same.
//
// The user's edits pick a row of the window (a key of the list's category)
// and know its entry by the token it shows. The other program's edits keep
// each entry known by content (a history text stays, an item keeps its
// caption or its command), and in one round it either puts entries in or
// takes them out, never both, so that its entries pair with the ones read
// by content alone (nor puts any into a list where an edit waits on an
// entry it took out before); it never empties a list.
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/ini/profile.h"
#include "tamrel/mCommandLine.h"
#include "tamrel/mDataFile.h"
#include "tamrel/mKeyStates.h"
#include "tamrel/mProgramSettings.h"
#include "tamrel/fuzz/FuzzApplication.h"
#include "testsupport/fuzz.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using namespace tamrel;
using orvane::fuzz::Bytes;

bool Show()
{
    static const bool show = qEnvironmentVariableIsSet("FUZZ_SHOW");
    return show;
}

struct World {
    QTemporaryDir dir;
    tamrel::fuzz::QuietWindow window;
    QString data;
    World()
    {
        tamrel::fuzz::StartApplication("tamrel_listsession_fuzz");
        WindowsNT = true;
        SuiteSettingsFile = windows(QStringLiteral("suite.ini"));
        UseDefaultLanguage = 1;
        CreateProfile(QStringLiteral("Tamrel"));
        CommentString = QStringLiteral(",");
        CommentStringLength = 1;
        ResolutionSectionName = QStringLiteral("1280x1024 (8x16)");
        WincmdActiveKeyColor = 16711680;
        WcxftpActiveKeyColor = 255;
        InactiveKeyColor = 8421504;
        ReadOnlyListedKeys = 0;
        FavoriteSeparator = QStringLiteral("<>");
        UnExpandPaths = 0;
        // Every section of the settings file as a category of its keys.
        const QByteArray vorq = "<orvane_tc_editors_data_file><main_category title=\"M\"><category title=\"All\">"
                                "<section name=\"[%Entire_File_Sections%]\" file=\"Wincmd.ini\"/>"
                                "</category></main_category></orvane_tc_editors_data_file>";
        data = host(QStringLiteral("lists.vorq"));
        QFile f(data);
        check(f.open(QIODevice::WriteOnly));
        check(f.write(vorq) == vorq.size());
    }
    QString host(const QString& name) const { return dir.filePath(name); }
    QString windows(const QString& name) const { return platform::toWindowsPath(dir.filePath(name)); }
};

World& TheWorld()
{
    static World world;
    return world;
}

using orvane::fuzz::Disk;
using orvane::fuzz::Put;

// ---- The model ------------------------------------------------------------------

enum class Kind { History, Menu };
struct SectionKind {
    const char* Name;
    Kind K;
};
const SectionKind kSections[3] = {{"LeftHistory", Kind::History}, {"user", Kind::Menu}, {"Selection", Kind::History}};
constexpr int kLists = 3;

int FieldCount(Kind k)
{
    return k == Kind::History ? 1 : 3;
}
const char* const kMenuFields[3] = {"menu", "cmd", "param"};

QString Token(int id)
{
    return QStringLiteral("k%1z").arg(id);
}

// The id whose token a value holds; -1 none.
int TokenId(QStringView value)
{
    for (qsizetype at = value.indexOf(u'k'); at >= 0; at = value.indexOf(u'k', at + 1)) {
        qsizetype end = at + 1;
        while (end < value.size() && value[end].isDigit())
            ++end;
        if (end > at + 1 && end < value.size() && value[end] == u'z')
            return value.sliced(at + 1, end - at - 1).toInt();
    }
    return -1;
}

QString Marked(const QString& value, const QString& mark)
{
    if (value.endsWith(QLatin1Char('\\')))
        return value.left(value.size() - 1) + mark + QLatin1Char('\\');
    return value + mark;
}

QString NewField(Kind k, int f, int id)
{
    if (k == Kind::History)
        return QStringLiteral("C:\\") + Token(id) + QLatin1Char('\\');
    return QLatin1Char("CXP"[f]) + Token(id);
}

// An entry as the host reads it: its fields, null where the key is absent.
struct Entry {
    int Id = -1;
    QStringList F;
};
using List = std::vector<Entry>;

const Entry* Find(const List& list, int id)
{
    for (const Entry& e : list)
        if (e.Id == id)
            return &e;
    return nullptr;
}
int IndexOf(const List& list, int id)
{
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].Id == id)
            return int(i);
    return -1;
}

// A field the user edited since the last save: the value it was edited
// from (the save's base for it) and what the window holds now.
struct FieldEdit {
    QString AsRead; // null: absent
    QString Now;
    bool Present = true;
    bool Commented = false;
    QString Host() const { return Present && !Commented ? Now : QString(); }
};

int NumberOf(Kind k, QStringView name, int* field);

struct ListModel {
    Kind K = Kind::History;
    List Base;                              // as the window last read or saved it
    List Disk;                              // the file now
    QHash<int, QHash<int, FieldEdit>> Edits; // by id, by field
    QSet<int> Lost; // edited entries the file lost, put after the list
    bool Unordered = false; // the window's order of this list is not known (an edited entry the file lost)
    List Added;             // entries the user put in (an import), after the list
    QHash<int, QHash<int, QString>> Commented; // by id, by field: the file's lines under the comment mark
    void TakeCommented(const QStringList& lines)
    {
        Commented.clear();
        for (const QString& line : lines) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            int field = 0;
            if (!line.startsWith(QLatin1Char(',')) || eq < 0 || NumberOf(K, QStringView(line).sliced(1, eq - 1), &field) < 0)
                continue;
            if (const int id = TokenId(QStringView(line).sliced(eq + 1)); id >= 0)
                Commented[id].insert(field, line.mid(eq + 1));
        }
    }
    // The save's base: the edited fields as they were edited from.
    List WriterBase() const
    {
        List out = Base;
        for (Entry& e : out)
            for (auto it = Edits.value(e.Id).cbegin(); it != Edits.value(e.Id).cend(); ++it)
                e.F[it.key()] = it->AsRead;
        return out;
    }
    // The window's list as the host would read it after a save of it alone:
    // a history closes up over the entries deleted, and is read up to one
    // switched off; an item list up to the first caption missing. gap: an
    // entry stands past that (the save goes key by key).
    List Ours(bool* gap = nullptr) const
    {
        List out;
        bool ended = false;
        if (gap)
            *gap = false;
        for (Entry e : Base) {
            bool off = false;
            for (auto it = Edits.value(e.Id).cbegin(); it != Edits.value(e.Id).cend(); ++it) {
                e.F[it.key()] = it->Host();
                off = off || (it.key() == 0 && it->Present && it->Commented);
            }
            if (ended) {
                if (gap && !e.F[0].isNull())
                    *gap = true;
                continue;
            }
            // One the file lost whose every key the user took out too is gone: no gap.
            if (Lost.contains(e.Id) && std::all_of(e.F.cbegin(), e.F.cend(), [](const QString& v) { return v.isNull(); }))
                continue;
            if (!e.F[0].isNull())
                out.push_back(std::move(e));
            else if (K == Kind::Menu || off)
                ended = true;
        }
        if (!ended)
            out.insert(out.end(), Added.begin(), Added.end());
        else if (gap && !Added.empty())
            *gap = true;
        return out;
    }
};

struct Record {
    int List = 0, Id = -1, Field = 0;
    UndoKind Kind = UndoKind::Value;
    QString Value;
    bool Off = false; // the value was switched off
};

QStringList LinesOf(Kind k, const List& list)
{
    QStringList lines;
    int n = k == Kind::Menu ? 1 : 0;
    for (const Entry& e : list) {
        if (k == Kind::History) {
            lines << QStringLiteral("%1=%2").arg(n).arg(e.F[0]);
        } else {
            for (int f = 0; f < 3; ++f)
                if (!e.F[f].isNull())
                    lines << QStringLiteral("%1%2=%3").arg(QLatin1String(kMenuFields[f])).arg(n).arg(e.F[f]);
        }
        ++n;
    }
    return lines;
}

// A key's number in the list and its field; -1 for any other name.
int NumberOf(Kind k, QStringView name, int* field)
{
    const auto digits = [](QStringView d, bool zero) {
        if (d.isEmpty() || d.size() > 6 || (d.front() == u'0' && (!zero || d.size() > 1)) ||
            !std::all_of(d.begin(), d.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
            return -1;
        return d.toInt();
    };
    *field = 0;
    if (k == Kind::History)
        return digits(name, true);
    for (int f = 0; f < 3; ++f) {
        const QLatin1StringView prefix(kMenuFields[f]);
        if (name.startsWith(prefix, Qt::CaseInsensitive)) {
            *field = f;
            return digits(name.sliced(prefix.size()), false);
        }
    }
    return -1;
}

// The list as the host reads it from a section's lines; whether each entry's
// fields hold its own token, and whether a key of the list stands past its end.
struct ReadBack {
    List L;
    bool Mixed = false;
    bool PastTheEnd = false;
};
ReadBack HostReads(Kind k, const QStringList& lines)
{
    QHash<QString, QString> keys; // folded name: the first value
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString name = line.left(eq).trimmed().toCaseFolded();
        if (!keys.contains(name))
            keys.insert(name, line.mid(eq + 1).trimmed());
    }
    ReadBack back;
    int n = k == Kind::Menu ? 1 : 0;
    const auto lead = [&](int at) { return k == Kind::History ? QString::number(at) : QStringLiteral("menu%1").arg(at); };
    for (; keys.contains(lead(n)); ++n) {
        Entry e;
        for (int f = 0; f < FieldCount(k); ++f) {
            const QString name = k == Kind::History ? QString::number(n) : QLatin1String(kMenuFields[f]) + QString::number(n);
            e.F << (keys.contains(name) ? keys.value(name) : QString());
        }
        e.Id = TokenId(e.F[0]);
        for (const QString& v : std::as_const(e.F))
            if (!v.isNull() && TokenId(v) != e.Id)
                back.Mixed = true;
        back.L.push_back(std::move(e));
    }
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        int field = 0;
        const int at = NumberOf(k, it.key(), &field);
        if (at >= n && field == 0)
            back.PastTheEnd = true;
        // A key switched off stands on its own entry's number, or past the list.
        if (it.key().startsWith(QLatin1Char(','))) {
            const int off = NumberOf(k, QStringView(it.key()).sliced(1), &field);
            const int first = k == Kind::Menu ? 1 : 0;
            const int id = TokenId(it.value()); // none: a key emptied before it was switched off
            if (off >= first && off < n && id >= 0 && id != back.L[std::size_t(off - first)].Id)
                back.Mixed = true;
        }
    }
    return back;
}

// ---- The session --------------------------------------------------------------------

struct Session {
    World& W = TheWorld();
    Bytes In;
    bool Redirected = false;
    ListModel L[kLists];
    std::vector<Record> Undo, Redo;
    int NextId = 0;
    int Marks = 0;
    DataDocument Doc{W.window};
    KeyStates States{Doc, W.window};
    UndoRecords TUndo, TRedo;
    // A list whose file as last read holds keys past its end: the save goes
    // key by key, and undo records do not follow another program's renumbering.
    bool KeyByKey[kLists] = {};
    void NoteKeyByKey(int s)
    {
        KeyByKey[s] = HostReads(L[s].K, ProgramProfile().SectionLines(QLatin1String(kSections[s].Name), Wincmd())).PastTheEnd;
    }

    explicit Session(Bytes in) : In(in) {}

    QString Wincmd() const { return W.windows(QStringLiteral("wincmd.ini")); }
    QString FileOf(int list) const
    {
        return list == 0 && Redirected ? QStringLiteral("history.ini") : QStringLiteral("wincmd.ini");
    }

    // The files as the model's disk lists make them; the other program writes them so.
    // The other program writes the lists it changed (`changed` null: all);
    // the others stay as the files hold them, lines it does not know kept.
    void WriteDisk(const bool* changed = nullptr)
    {
        const QByteArray files[2] = {Disk(W.host(QStringLiteral("wincmd.ini"))), Disk(W.host(QStringLiteral("history.ini")))};
        QByteArray wincmd = "[Configuration]\r\nUseLongNames=1\r\n";
        QByteArray history;
        for (int s = 0; s < kLists; ++s) {
            const QByteArray header = QByteArray("[") + kSections[s].Name + "]\r\n";
            QByteArray section = header;
            const QByteArray& file = files[s == 0 && Redirected ? 1 : 0];
            const qsizetype at = changed && !changed[s] ? file.indexOf(header) : -1;
            if (at >= 0) {
                const qsizetype from = at + header.size();
                const qsizetype next = file.indexOf("\r\n[", from - 2);
                section += file.mid(from, next < 0 ? -1 : next + 2 - from);
            } else {
                for (const QString& line : LinesOf(L[s].K, L[s].Disk))
                    section += line.toUtf8() + "\r\n";
            }
            if (s == 0 && Redirected) {
                wincmd += "[LeftHistory]\r\nRedirectSection=history.ini\r\n";
                history = section;
            } else {
                wincmd += section;
            }
        }
        check(platform::profile::flushAll().has_value());
        Put(W.host(QStringLiteral("wincmd.ini")), wincmd);
        if (Redirected)
            Put(W.host(QStringLiteral("history.ini")), history);
    }

    Entry Make(Kind k)
    {
        Entry e;
        e.Id = NextId++;
        for (int f = 0; f < FieldCount(k); ++f)
            e.F << NewField(k, f, e.Id);
        if (k == Kind::Menu && In.next(2))
            e.F[2] = QString();
        return e;
    }

    // ---- The window's keys --------------------------------------------------------

    std::vector<pugi::xml_node> KeysOf(int s) const
    {
        std::vector<pugi::xml_node> keys;
        for (const pugi::xml_node& key : Doc.KeyElements()) {
            if (!Doc.HasAttribute(key.parent(), QStringLiteral("ptemp")))
                continue;
            if (DataDocument::ResolveSectionName(Doc.GetAttributeValue(key, QStringLiteral("section")))
                    .compare(QLatin1String(kSections[s].Name), Qt::CaseInsensitive) != 0)
                continue;
            int field = 0;
            if (NumberOf(L[s].K, Doc.GetAttributeValue(key, QStringLiteral("name")), &field) < 0)
                continue;
            keys.push_back(key);
        }
        return keys;
    }
    QString State(const pugi::xml_node& key) const { return Doc.GetAttributeValue(key, QStringLiteral("pcstate")); }
    static bool Shown(const QString& state) { return state == QLatin1String("1") || state == QLatin1String("5") || state == QLatin1String("7"); }

    // The entry a key belongs to, by the token its value, its value as read
    // or a key of its number shows.
    int EntryOf(int s, const pugi::xml_node& key) const
    {
        if (const int id = TokenId(Doc.GetAttributeValue(key, QStringLiteral("pvalue"))); id >= 0)
            return id;
        if (const DataDocument::ReadValue* read = Doc.KeyAsRead(key))
            if (const int id = TokenId(read->Value); id >= 0)
                return id;
        int field = 0;
        const int n = NumberOf(L[s].K, Doc.GetAttributeValue(key, QStringLiteral("name")), &field);
        for (const pugi::xml_node& other : KeysOf(s)) {
            int f = 0;
            if (other == key || NumberOf(L[s].K, Doc.GetAttributeValue(other, QStringLiteral("name")), &f) != n)
                continue;
            if (const int id = TokenId(Doc.GetAttributeValue(other, QStringLiteral("pvalue"))); id >= 0)
                return id;
            if (const DataDocument::ReadValue* read = Doc.KeyAsRead(other))
                if (const int id = TokenId(read->Value); id >= 0)
                    return id;
        }
        return -1;
    }

    // The window's list as the host would read it once saved.
    List WindowList(int s) const
    {
        std::vector<std::pair<int, Entry>> byNumber;
        QHash<int, std::size_t> at;
        const Kind k = L[s].K;
        for (const pugi::xml_node& key : KeysOf(s)) {
            int field = 0;
            const int n = NumberOf(k, Doc.GetAttributeValue(key, QStringLiteral("name")), &field);
            if (!at.contains(n)) {
                at.insert(n, byNumber.size());
                Entry e;
                for (int f = 0; f < FieldCount(k); ++f)
                    e.F << QString();
                byNumber.emplace_back(n, e);
            }
            // (A new key holds no value until one is given.)
            if (const QString value = Doc.GetAttributeValue(key, QStringLiteral("pvalue")); Shown(State(key)) && !IsDataNotFound(value))
                byNumber[at.value(n)].second.F[field] = value;
        }
        // A key whose deletion an import queued has no row; the save closes
        // a history up over it, as over a key the user deleted.
        for (const DataDocument::QueuedDeletion& q : Doc.DeletionQueue()) {
            int field = 0;
            const int n = NumberOf(k, q.Name, &field);
            if (n < 0 || at.contains(n) ||
                DataDocument::ResolveSectionName(q.Section).compare(QLatin1String(kSections[s].Name), Qt::CaseInsensitive) != 0)
                continue;
            at.insert(n, byNumber.size());
            Entry e;
            for (int f = 0; f < FieldCount(k); ++f)
                e.F << QString();
            byNumber.emplace_back(n, e);
        }
        std::sort(byNumber.begin(), byNumber.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // The host reads an item list up to the first caption missing, a
        // history up to the first entry switched off; either up to a number
        // no key holds (a save key by key may leave one).
        QSet<int> leads, off;
        for (const pugi::xml_node& key : KeysOf(s)) {
            int field = 0;
            const int n = NumberOf(k, Doc.GetAttributeValue(key, QStringLiteral("name")), &field);
            if (field == 0 && Shown(State(key)))
                leads.insert(n);
            if (State(key) == QLatin1String("6"))
                off.insert(n);
        }
        List out;
        int expect = k == Kind::Menu ? 1 : 0;
        for (auto& [n, e] : byNumber) {
            if (n != expect++)
                break;
            if (k == Kind::Menu && !leads.contains(n))
                break;
            if (k == Kind::History && off.contains(n))
                break;
            if (!e.F[0].isNull()) {
                e.Id = TokenId(e.F[0]);
                out.push_back(std::move(e));
            }
        }
        return out;
    }

    static QString Text(const List& list)
    {
        QStringList parts;
        for (const Entry& e : list) {
            QStringList f;
            for (const QString& v : e.F)
                f << (v.isNull() ? QStringLiteral("-") : v);
            parts << QStringLiteral("#%1(%2)").arg(e.Id).arg(f.join(QLatin1Char(',')));
        }
        return parts.join(QLatin1Char(' '));
    }

    // The window shows the model's list: the same entries with the same fields (in order, where known).
    void CheckWindow(int s)
    {
        List shown = WindowList(s);
        List ours = L[s].Ours();
        if (Show())
            std::fprintf(stderr, "  window [%s]: %s\n  model: %s\n", kSections[s].Name, qPrintable(Text(shown)),
                         qPrintable(Text(ours)));
        if (L[s].Unordered) {
            const auto byId = [](const Entry& a, const Entry& b) { return a.Id < b.Id; };
            std::sort(shown.begin(), shown.end(), byId);
            std::sort(ours.begin(), ours.end(), byId);
        }
        check(shown.size() == ours.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            check(shown[i].Id == ours[i].Id);
            check(shown[i].F == ours[i].F);
        }
    }

    // ---- The user's edits -----------------------------------------------------------

    // The model field an edit of the key changes: its list's entry (one the
    // window holds for the host) and field; false when the key is none of those.
    bool Target(int s, const pugi::xml_node& key, int& id, int& field) const
    {
        if (NumberOf(L[s].K, Doc.GetAttributeValue(key, QStringLiteral("name")), &field) < 0)
            return false;
        id = EntryOf(s, key);
        // A history entry the user deleted comes back with a value; an item's keys need the item.
        const List ours = L[s].Ours();
        return id >= 0 && Find(L[s].Base, id) && (L[s].K == Kind::History || Find(ours, id));
    }
    FieldEdit& EditOf(int s, int id, int field)
    {
        QHash<int, FieldEdit>& edits = L[s].Edits[id];
        if (!edits.contains(field)) {
            const QString base = Find(L[s].Base, id)->F[field];
            FieldEdit e;
            e.AsRead = base;
            e.Now = base.isNull() ? QString() : base;
            e.Present = !base.isNull();
            if (base.isNull() && L[s].Commented.value(id).contains(field)) {
                e.Now = L[s].Commented.value(id).value(field);
                e.Present = e.Commented = true;
            }
            edits.insert(field, e);
        }
        return edits[field];
    }
    Record RecordOf(int s, int id, int field)
    {
        const FieldEdit& e = EditOf(s, id, field);
        return {s, id, field, e.Present ? UndoKind::Value : UndoKind::AbsentValue, e.Present ? e.Now : QString(),
                e.Present && e.Commented};
    }
    void Push(const Record& r)
    {
        Undo.push_back(r);
        Redo.clear();
    }

    void UserOp()
    {
        const int op = In.next(9);
        if (op == 6 || op == 7) {
            Replay(op == 6);
            return;
        }
        if (op == 8) {
            const int which = In.next(3);
            if (which == 1)
                NewParameters();
            else if (which == 2)
                ImportWhole();
            else
                ExportElsewhere();
            return;
        }
        const int s = In.next(kLists);
        const std::vector<pugi::xml_node> keys = KeysOf(s);
        if (keys.empty())
            return;
        const pugi::xml_node key = keys[std::size_t(In.next(int(keys.size())))];
        int id = -1, field = 0;
        if (!Target(s, key, id, field))
            return;
        const Kind k = L[s].K;
        const QString state = State(key);
        if (op <= 2) { // a value typed
            FieldEdit& e = EditOf(s, id, field);
            const QString from = e.Now.isEmpty() ? NewField(k, field, id) : e.Now;
            const QString typed = Marked(from, QStringLiteral("o%1").arg(++Marks));
            Push(RecordOf(s, id, field));
            States.PushUndoRecord(TUndo, TRedo, key, false);
            States.SetValue(key, typed);
            e.Now = typed;
            e.Present = true;
            e.Commented = false;
            if (Show())
                std::fprintf(stderr, "user: [%s] %s = %s\n", kSections[s].Name,
                             qPrintable(Doc.GetAttributeValue(key, QStringLiteral("name"))), qPrintable(typed));
        } else if (op <= 4) { // deleted: a history entry, an item's field, the last item's caption
            if (!Shown(state))
                return;
            Push(RecordOf(s, id, field));
            States.PushUndoRecord(TUndo, TRedo, key, false);
            States.Delete(key);
            FieldEdit& e = EditOf(s, id, field);
            e.Present = false;
            e.Commented = false;
            e.Now = QString();
            if (Show())
                std::fprintf(stderr, "user: [%s] %s deleted\n", kSections[s].Name,
                             qPrintable(Doc.GetAttributeValue(key, QStringLiteral("name"))));
        } else if (op == 5) { // an item's command or parameters, a history entry, commented
            if ((k == Kind::Menu && field == 0) || !Shown(state))
                return;
            States.Comment(key);
            States.PushUndoRecord(TUndo, TRedo, key, true);
            EditOf(s, id, field).Commented = true;
            Push({s, id, field, UndoKind::Comment, QString()});
            if (Show())
                std::fprintf(stderr, "user: [%s] %s commented\n", kSections[s].Name,
                             qPrintable(Doc.GetAttributeValue(key, QStringLiteral("name"))));
        }
        check(TUndo.size() == Undo.size());
    }

    // New Key as the window does it: an item without parameters gets a
    // paramN key of its number, and its value typed.
    void NewParameters()
    {
        const int s = 1;
        const List ours = L[s].Ours();
        if (ours.empty())
            return;
        const Entry& item = ours[std::size_t(In.next(int(ours.size())))];
        if (!item.F[2].isNull() || !Find(L[s].Base, item.Id))
            return;
        int number = -1;
        pugi::xml_node category;
        for (const pugi::xml_node& key : KeysOf(s)) {
            int field = 0;
            const int n = NumberOf(L[s].K, Doc.GetAttributeValue(key, QStringLiteral("name")), &field);
            category = key.parent();
            if (field == 0 && EntryOf(s, key) == item.Id)
                number = n;
        }
        if (number < 0)
            return;
        NameCheck named = NameCheck::Nothing;
        const pugi::xml_node key = States.NewKey(category, QStringLiteral("param%1").arg(number), &named);
        if (named != NameCheck::Accepted)
            return;
        check(key);
        FieldEdit& e = EditOf(s, item.Id, 2);
        const QString typed = Marked(NewField(Kind::Menu, 2, item.Id), QStringLiteral("n%1").arg(++Marks));
        Push(RecordOf(s, item.Id, 2));
        States.PushUndoRecord(TUndo, TRedo, key, false);
        States.SetValue(key, typed);
        e.Now = typed;
        e.Present = true;
        e.Commented = false;
        if (Show())
            std::fprintf(stderr, "user: [user] new key %s = %s\n", qPrintable(Doc.GetAttributeValue(key, QStringLiteral("name"))),
                         qPrintable(typed));
    }

    // Export of a list's category into another pair, as the window does it:
    // that pair's list reads as the window shows it; the open files, the
    // window's edits and its undo history stay as they are.
    void ExportElsewhere()
    {
        const int s = In.next(kLists);
        if (s == 0 && Redirected)
            return;
        const std::vector<pugi::xml_node> keys = KeysOf(s);
        if (keys.empty())
            return;
        const QString target = W.host(QStringLiteral("other.ini"));
        Put(target, "[Configuration]\r\nUseLongNames=1\r\n");
        const QByteArray before[2] = {Disk(W.host(QStringLiteral("wincmd.ini"))), Disk(W.host(QStringLiteral("history.ini")))};
        const std::size_t undo = TUndo.size(), redo = TRedo.size();
        check(States.Export({{Doc.GetAttributeValue(keys.front().parent(), QStringLiteral("pid")), true, -1}},
                            {W.windows(QStringLiteral("other.ini")), QString()}, {true, true, true})
                  .has_value());
        check(platform::profile::flushAll().has_value());
        check(Disk(W.host(QStringLiteral("wincmd.ini"))) == before[0]);
        check(Disk(W.host(QStringLiteral("history.ini"))) == before[1]);
        check(TUndo.size() == undo && TRedo.size() == redo);
        const ReadBack back = HostReads(L[s].K, ProgramProfile().SectionLines(QLatin1String(kSections[s].Name), W.windows(QStringLiteral("other.ini"))));
        List shown = WindowList(s);
        if (Show())
            std::fprintf(stderr, "user: export [%s]: %s\n  window %s\n", kSections[s].Name, qPrintable(Text(back.L)), qPrintable(Text(shown)));
        check(!back.Mixed);
        check(back.L.size() == shown.size());
        for (std::size_t i = 0; i < shown.size(); ++i) {
            check(back.L[i].Id == shown[i].Id);
            check(back.L[i].F == shown[i].F);
        }
        for (int l = 0; l < kLists; ++l)
            CheckWindow(l);
    }

    // Import of one section from another pair's settings file, as the window
    // does it (the ticked section made anew from it, undo and redo gone; the
    // other sections stay as the window holds them): key n of the list takes
    // the other file's value, an edit of the entry read at n; a key it lacks
    // is deleted, one it adds is new. The other file's lists are the
    // window's with values changed (each keeps its entry's token), a
    // parameter put in or taken out, the last entry gone or one put after.
    // Tried where the ticked section shows its file as read (no edit
    // waiting, no line under the comment mark, no key past the list), with no
    // redirection; the other sections may hold edits.
    void ImportWhole()
    {
        if (Redirected || !Doc.DeletionQueue().empty())
            return;
        const int ticked = In.next(kLists);
        const ListModel& t = L[ticked];
        if (!t.Edits.isEmpty() || !t.Added.empty() || t.Unordered || KeyByKey[ticked] || !t.Commented.isEmpty())
            return;
        const std::vector<pugi::xml_node> keys = KeysOf(ticked);
        if (keys.empty())
            return;
        List source[kLists];
        QByteArray file = "[Configuration]\r\nUseLongNames=1\r\n";
        for (int s = 0; s < kLists; ++s) {
            const Kind k = L[s].K;
            const List& base = L[s].Base;
            const int length = In.next(3);
            std::size_t count = base.size();
            if (length == 1 && count > 1)
                --count;
            for (std::size_t n = 0; n < count; ++n) {
                Entry e = base[n];
                for (int f = 0; f < FieldCount(k); ++f) {
                    const int change = In.next(3);
                    if (change == 1)
                        e.F[f] = Marked(e.F[f].isNull() ? NewField(k, f, e.Id) : e.F[f], QStringLiteral("i%1").arg(++Marks));
                    else if (change == 2 && f == 2)
                        e.F[f] = e.F[f].isNull() ? NewField(k, f, e.Id) : QString();
                }
                source[s].push_back(std::move(e));
            }
            if (length == 2)
                source[s].push_back(Make(k));
            file += QByteArray("[") + kSections[s].Name + "]\r\n";
            for (const QString& line : LinesOf(k, source[s]))
                file += line.toUtf8() + "\r\n";
        }
        Put(W.host(QStringLiteral("source.ini")), file);
        const QByteArray before[2] = {Disk(W.host(QStringLiteral("wincmd.ini"))), Disk(W.host(QStringLiteral("history.ini")))};
        std::vector<TransferNode> nodes{{Doc.GetAttributeValue(keys.front().parent(), QStringLiteral("pid")), true, -1}};
        check(States.Import(nodes, {W.windows(QStringLiteral("source.ini")), QString()}, {true, true, true}).has_value());
        UseInstallDirOfIni(WincmdIni);
        check(Disk(W.host(QStringLiteral("wincmd.ini"))) == before[0]);
        check(Disk(W.host(QStringLiteral("history.ini"))) == before[1]);
        TUndo.clear();
        TRedo.clear();
        Undo.clear();
        Redo.clear();
        ListModel& m = L[ticked];
        const List& from = source[ticked];
        for (std::size_t n = 0; n < m.Base.size(); ++n)
            for (int f = 0; f < FieldCount(m.K); ++f) {
                FieldEdit& e = EditOf(ticked, m.Base[n].Id, f);
                e.Now = n < from.size() ? from[n].F[f] : QString();
                e.Present = !e.Now.isNull();
                e.Commented = false;
            }
        for (std::size_t n = m.Base.size(); n < from.size(); ++n)
            m.Added.push_back(from[n]);
        if (Show())
            std::fprintf(stderr, "user: import [%s]: %s\n", kSections[ticked].Name, qPrintable(Text(from)));
        // The other sections stay as the window holds them.
        for (int s = 0; s < kLists; ++s)
            CheckWindow(s);
    }

    void Replay(bool blnUndo)
    {
        std::vector<Record>& from = blnUndo ? Undo : Redo;
        std::vector<Record>& to = blnUndo ? Redo : Undo;
        check((blnUndo ? TUndo : TRedo).size() == from.size());
        if (from.empty())
            return;
        const Record r = from.back();
        from.pop_back();
        const pugi::xml_node key =
            blnUndo ? States.ReplayUndoRecord(TUndo, TRedo) : States.ReplayUndoRecord(TRedo, TUndo);
        if (Show())
            std::fprintf(stderr, "user: %s of #%d field %d in [%s] -> %s\n", blnUndo ? "undo" : "redo", r.Id, r.Field,
                         kSections[r.List].Name,
                         key ? qPrintable(Doc.GetAttributeValue(key, QStringLiteral("name"))) : "nothing");
        // The record's key is its entry's.
        check(key);
        check(EntryOf(r.List, key) == r.Id);
        FieldEdit& e = EditOf(r.List, r.Id, r.Field);
        if (r.Kind == UndoKind::Comment) {
            to.push_back(r);
            if (e.Commented) {
                e.Commented = false;
                e.Present = true;
            } else {
                e.Commented = true;
            }
        } else {
            to.push_back(RecordOf(r.List, r.Id, r.Field));
            e.Now = r.Value;
            e.Present = r.Kind == UndoKind::Value;
            e.Commented = e.Present && r.Off;
        }
    }

    // ---- The other program ------------------------------------------------------------

    void TheirEdits()
    {
        const int count = In.next(5);
        if (count == 0)
            return;
        const bool putsIn = In.next(2) == 0;
        QStringList before[kLists];
        for (int s = 0; s < kLists; ++s)
            before[s] = LinesOf(L[s].K, L[s].Disk);
        for (int i = 0; i < count; ++i) {
            const int s = In.next(kLists);
            ListModel& m = L[s];
            List& d = m.Disk;
            const int kind = In.next(6);
            if (kind == 0 || d.empty()) {
                // An edit waiting on an entry it took out in an earlier round
                // still reads that entry: one put in its place would be it, changed.
                if (!putsIn || std::any_of(m.Base.begin(), m.Base.end(), [&](const Entry& e) { return !Find(d, e.Id); }))
                    continue;
                const int at = m.K == Kind::History && In.next(2) ? 0 : In.next(int(d.size()) + 1);
                d.insert(d.begin() + at, Make(m.K));
                continue;
            }
            const int at = In.next(int(d.size()));
            switch (kind) {
            case 1: // (a list it empties is another kind of question)
                if (!putsIn && d.size() > 1)
                    d.erase(d.begin() + at);
                break;
            case 2: { // to the top, as the host does with a folder it visits
                Entry e = d[std::size_t(at)];
                d.erase(d.begin() + at);
                d.insert(d.begin(), std::move(e));
                break;
            }
            case 3: {
                Entry e = d[std::size_t(at)];
                d.erase(d.begin() + at);
                d.insert(d.begin() + In.next(int(d.size()) + 1), std::move(e));
                break;
            }
            default: { // a field of an item; the item keeps its caption or its command
                if (m.K != Kind::Menu)
                    break;
                Entry& e = d[std::size_t(at)];
                const int f = kind - 3; // 1 caption, 2 command or parameters
                const QString mark = QStringLiteral("t%1").arg(++Marks);
                const List asRead = m.WriterBase();
                const Entry* read = Find(asRead, e.Id);
                if (f == 1) {
                    // (An item without a command is known by its caption alone.)
                    if (!read || (read->F[1] == e.F[1] && !e.F[1].isNull()))
                        e.F[0] = Marked(e.F[0], mark);
                } else if (In.next(2) == 0) {
                    if (!read || read->F[0] == e.F[0])
                        e.F[1] = Marked(e.F[1].isNull() ? NewField(m.K, 1, e.Id) : e.F[1], mark);
                } else {
                    e.F[2] = In.next(3) == 0 ? QString() : Marked(e.F[2].isNull() ? NewField(m.K, 2, e.Id) : e.F[2], mark);
                }
                break;
            }
            }
        }
        bool changed[kLists];
        for (int s = 0; s < kLists; ++s)
            changed[s] = LinesOf(L[s].K, L[s].Disk) != before[s];
        WriteDisk(changed);
    }

    // ---- Save ---------------------------------------------------------------------------

    // The fields of an entry that merge as one: a command and its parameters.
    static std::vector<std::vector<int>> Groups(Kind k)
    {
        if (k == Kind::History)
            return {{0}};
        return {{0}, {1, 2}};
    }
    static QStringList Pick(const QStringList& f, const std::vector<int>& g)
    {
        QStringList out;
        for (const int i : g)
            out << f[i];
        return out;
    }

    struct Rule {
        QSet<int> Ask, Maybe;
    };
    // The length of the longest order the two share.
    static int CommonOrder(const std::vector<int>& a, const std::vector<int>& b)
    {
        std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1, 0));
        for (std::size_t i = a.size(); i-- > 0;)
            for (std::size_t j = b.size(); j-- > 0;)
                d[i][j] = a[i] == b[j] ? d[i + 1][j + 1] + 1 : std::max(d[i + 1][j], d[i][j + 1]);
        return d[0][0];
    }

    Rule RuleOf(int s) const
    {
        Rule rule;
        const ListModel& m = L[s];
        const List base = m.WriterBase(), ours = m.Ours();
        // The other program's order of the entries as read.
        std::vector<int> baseOrder, theirOrder;
        for (const Entry& e : base)
            if (Find(m.Disk, e.Id))
                baseOrder.push_back(e.Id);
        for (const Entry& e : m.Disk)
            if (Find(base, e.Id))
                theirOrder.push_back(e.Id);
        for (const Entry& b : base) {
            const Entry* o = Find(ours, b.Id);
            const Entry* t = Find(m.Disk, b.Id);
            const auto changed = [&](const Entry* side, const std::vector<int>& g) {
                return side && Pick(side->F, g) != Pick(b.F, g);
            };
            // A side that only took fields out agrees with the other's removal.
            const auto takesOut = [&](const Entry* side) {
                for (int f = 0; f < side->F.size(); ++f)
                    if (!side->F[f].isNull() && side->F[f] != b.F[f])
                        return false;
                return true;
            };
            bool oursChanged = false, theirsChanged = false, clash = false;
            for (const std::vector<int>& g : Groups(m.K)) {
                const bool oc = changed(o, g), tc = changed(t, g);
                oursChanged = oursChanged || oc;
                theirsChanged = theirsChanged || tc;
                clash = clash || (oc && tc && Pick(o->F, g) != Pick(t->F, g));
            }
            if (o && t && clash)
                rule.Ask.insert(b.Id);
            else if (o && !t && oursChanged && !takesOut(o))
                rule.Ask.insert(b.Id);
            else if (!o && t && theirsChanged && !takesOut(t))
                rule.Ask.insert(b.Id);
            else if (!o && t) {
                // A move of an entry the user removed may be asked about:
                // one that some longest common order of the two leaves out
                // (in a list turned round, which entries moved is the
                // merge's reading).
                const auto without = [&](std::vector<int> order) {
                    order.erase(std::remove(order.begin(), order.end(), b.Id), order.end());
                    return order;
                };
                if (CommonOrder(without(baseOrder), without(theirOrder)) == CommonOrder(baseOrder, theirOrder))
                    rule.Maybe.insert(b.Id);
            }
        }
        return rule;
    }

    // The list the save should leave, given the entries asked about and the answer.
    List Expected(int s, const QSet<int>& asked, bool blnOurs) const
    {
        const ListModel& m = L[s];
        const List base = m.WriterBase(), ours = m.Ours();
        List out;
        for (const Entry& t : m.Disk) {
            const Entry* b = Find(base, t.Id);
            if (!b) {
                out.push_back(t);
                continue;
            }
            const Entry* o = Find(ours, t.Id);
            if (!o) {
                if (asked.contains(t.Id) && !blnOurs)
                    out.push_back(t);
                continue;
            }
            Entry e = *b;
            for (const std::vector<int>& g : Groups(m.K)) {
                const QStringList bo = Pick(b->F, g), oo = Pick(o->F, g), to = Pick(t.F, g);
                const QStringList& take = oo != bo && to != bo && oo != to ? (blnOurs ? oo : to) : oo != bo ? oo : to;
                for (std::size_t i = 0; i < g.size(); ++i)
                    e.F[g[i]] = take[qsizetype(i)];
            }
            out.push_back(std::move(e));
        }
        // Entries the other program removed that the answer keeps.
        for (const Entry& o : ours)
            if (Find(base, o.Id) && !Find(m.Disk, o.Id) && asked.contains(o.Id) && blnOurs)
                out.push_back(o);
        // The user's insertions.
        for (const Entry& o : ours)
            if (!Find(base, o.Id))
                out.push_back(o);
        return out;
    }

    void Save()
    {
        const int action = In.next(4);
        const ClashAnswer answer = action == 1 ? ClashAnswer::KeepTheirs : action == 2 ? ClashAnswer::Cancel : ClashAnswer::Overwrite;
        bool keyByKeyNow[kLists];
        for (int s = 0; s < kLists; ++s) {
            // A caption deleted or a history entry switched off before others.
            bool gap = false;
            (void)L[s].Ours(&gap);
            keyByKeyNow[s] = KeyByKey[s] || gap;
        }
        Rule rules[kLists];
        for (int s = 0; s < kLists; ++s) {
            rules[s] = RuleOf(s);
            // A list saved key by key is asked about by its keys, not its entries.
            // (An edited entry past the user's gap is asked about as any other.)
            if (keyByKeyNow[s]) {
                rules[s].Maybe.unite(rules[s].Ask);
                rules[s].Ask.clear();
                for (auto it = L[s].Edits.cbegin(); it != L[s].Edits.cend(); ++it)
                    rules[s].Maybe.insert(it.key());
            }
        }
        QByteArray theirs[2] = {Disk(W.host(QStringLiteral("wincmd.ini"))), Disk(W.host(QStringLiteral("history.ini")))};
        QSet<int> asked;
        int questions = 0;
        States.SetClashQuestion([&](const SectionClash& clash) {
            ++questions;
            check(clash.What == OtherChange::Entries);
            for (const ClashEntry& e : clash.Entries) {
                int id = -1;
                for (const QString* text : {&e.Name, &e.Ours, &e.Theirs, &e.OursDetail, &e.TheirsDetail})
                    if (id < 0)
                        id = TokenId(*text);
                if (Show())
                    std::fprintf(stderr, "asked: %s [%s] %s: ours %s theirs %s\n",
                                 qPrintable(e.File.isEmpty() ? clash.File : e.File), qPrintable(e.Section),
                                 qPrintable(e.Name), qPrintable(e.Ours), qPrintable(e.Theirs));
                check(id >= 0);
                // A line under the comment mark both sides changed is asked
                // about as a key: the host reads no entry's field of it.
                if (!e.Name.startsWith(QLatin1Char(',')))
                    asked.insert(id);
                // Named by the file that holds its list.
                const QString section = e.Section.isEmpty() ? clash.Section : e.Section;
                int s = 0;
                while (s < kLists && section.compare(QLatin1String(kSections[s].Name), Qt::CaseInsensitive) != 0)
                    ++s;
                check(s < kLists);
                const QString file = e.File.isEmpty() ? clash.File : e.File;
                check(file.endsWith(QLatin1Char('\\') + FileOf(s), Qt::CaseInsensitive));
            }
            return answer;
        });
        const QString failing = action == 3 ? W.host(In.next(2) && Redirected ? QStringLiteral("history.ini") : QStringLiteral("wincmd.ini"))
                                            : QString();
        if (!failing.isEmpty())
            platform::failNextAtomicWriteOf(failing, platform::WriteStep::Write);
        const platform::Result<> saved = States.SaveChangedKeys({Wincmd(), QString()});
        if (!failing.isEmpty())
            platform::failNextAtomicWriteOf(failing, platform::WriteStep::None);
        if (Show())
            std::fprintf(stderr, "save (answer %d%s): %s\n", int(answer), failing.isEmpty() ? "" : ", failing",
                         saved ? "saved" : qPrintable(QStringLiteral("failed: ") + saved.error()));
        if (Show())
            for (int s = 0; s < kLists; ++s)
                std::fprintf(stderr, "  [%s] now: %s\n", kSections[s].Name,
                             qPrintable(ProgramProfile().SectionLines(QLatin1String(kSections[s].Name), Wincmd()).join(QLatin1Char(' '))));
        check(questions <= 1);
        QSet<int> must, may;
        for (const Rule& r : rules) {
            must.unite(r.Ask);
            may.unite(r.Ask);
            may.unite(r.Maybe);
        }
        check(asked.contains(must));
        check(may.contains(asked));
        const bool cancelled = questions > 0 && answer == ClashAnswer::Cancel;
        if (cancelled)
            check(!saved && saved.error().isEmpty());
        else if (failing.isEmpty())
            check(saved.has_value());
        // Which files the save wrote.
        bool written[kLists];
        for (int s = 0; s < kLists; ++s) {
            const int f = FileOf(s) == QLatin1String("history.ini") ? 1 : 0;
            const QByteArray now = Disk(W.host(FileOf(s)));
            written[s] = !cancelled && (saved || now != theirs[f]);
            if (cancelled || failing == W.host(FileOf(s)))
                check(now == theirs[f]);
        }
        cProfile& profile = ProgramProfile();
        bool all = true;
        for (int s = 0; s < kLists; ++s) {
            ListModel& m = L[s];
            if (!written[s]) {
                all = false;
                Rebase(s);
                continue;
            }
            const ReadBack back = HostReads(m.K, profile.SectionLines(QLatin1String(kSections[s].Name), Wincmd()));
            const List expected = Expected(s, asked, answer != ClashAnswer::KeepTheirs);
            if (Show())
                std::fprintf(stderr, "[%s] base %s\n  ours %s\n  theirs %s\n  expected %s\n  file %s\n", kSections[s].Name,
                             qPrintable(Text(m.WriterBase())), qPrintable(Text(m.Ours())), qPrintable(Text(m.Disk)),
                             qPrintable(Text(expected)), qPrintable(Text(back.L)));
            // Every value on its own entry, no key of the list past a gap.
            check(!back.Mixed);
            // No entry twice, each as the rule and the answer say. (A list saved
            // key by key may leave the other program's new item behind the
            // caption the user deleted: not checked.)
            QSet<int> seen;
            for (const Entry& e : back.L) {
                check(!seen.contains(e.Id));
                seen.insert(e.Id);
            }
            if (!keyByKeyNow[s]) {
                check(!back.PastTheEnd);
                check(back.L.size() == expected.size());
                for (const Entry& e : expected) {
                    const Entry* got = Find(back.L, e.Id);
                    check(got);
                    check(got->F == e.F);
                }
                // The other program's order of the entries it holds.
                int last = -1;
                for (const Entry& e : back.L) {
                    const int at = IndexOf(m.Disk, e.Id);
                    if (at < 0)
                        continue;
                    check(at > last);
                    last = at;
                }
            }
            m.Base = back.L;
            m.Lost.clear();
            m.Disk = back.L;
            m.TakeCommented(profile.SectionLines(QLatin1String(kSections[s].Name), Wincmd()));
            m.Edits.clear();
            m.Added.clear();
            m.Unordered = false;
            CheckWindow(s);
        }
        // Undo records of entries the file lost go with them. (A comment's
        // record goes with its line, which the other program may drop: its
        // key is then absent as read.)
        const auto hasKey = [&](const Record& r) {
            for (const pugi::xml_node& key : KeysOf(r.List)) {
                int field = 0;
                if (NumberOf(L[r.List].K, Doc.GetAttributeValue(key, QStringLiteral("name")), &field) >= 0 &&
                    field == r.Field && EntryOf(r.List, key) == r.Id && State(key) != QLatin1String("2"))
                    return true;
            }
            return false;
        };
        for (std::vector<Record>* records : {&Undo, &Redo})
            records->erase(std::remove_if(records->begin(), records->end(),
                                          [&](const Record& r) {
                                              return !Find(L[r.List].Base, r.Id) || (r.Kind == UndoKind::Comment && !hasKey(r));
                                          }),
                           records->end());
        for (int s = 0; s < kLists; ++s)
            NoteKeyByKey(s);
        if (Show())
            std::fprintf(stderr, "undo %d/%d redo %d/%d\n", int(TUndo.size()), int(Undo.size()), int(TRedo.size()), int(Redo.size()));
        if (Show())
            for (const UndoRecord& r : TUndo) {
                const pugi::xml_node key = Doc.GetXmlNodeByID(r.Text.left(r.Text.indexOf(QStringLiteral("<>"))));
                std::fprintf(stderr, "  undo record: [%s] %s (%s)\n", qPrintable(Doc.GetAttributeValue(key, QStringLiteral("section"))),
                             qPrintable(Doc.GetAttributeValue(key, QStringLiteral("name"))), qPrintable(r.Text));
            }
        check(TUndo.size() == Undo.size());
        check(TRedo.size() == Redo.size());
        if (!all)
            return;
        // A second save on what the window shows asks nothing and writes nothing.
        const QByteArray before[2] = {Disk(W.host(QStringLiteral("wincmd.ini"))), Disk(W.host(QStringLiteral("history.ini")))};
        States.SetClashQuestion([](const SectionClash&) {
            check(false);
            return ClashAnswer::Cancel;
        });
        check(States.SaveChangedKeys({Wincmd(), QString()}).has_value());
        check(Disk(W.host(QStringLiteral("wincmd.ini"))) == before[0]);
        check(Disk(W.host(QStringLiteral("history.ini"))) == before[1]);
        for (int s = 0; s < kLists; ++s)
            CheckWindow(s);
    }

    // A list the save did not write: the window shows the file with the
    // user's edits on their entries; those edits keep what they were made from.
    void Rebase(int s)
    {
        ListModel& m = L[s];
        List base = m.Disk;
        m.Lost.clear();
        for (std::size_t i = 0; i < m.Base.size(); ++i) {
            const Entry& e = m.Base[i];
            if (Find(base, e.Id) || !m.Edits.contains(e.Id))
                continue;
            // An edited entry the file lost stays, after the list (where a
            // history entry switched off ends no entry the file holds).
            m.Unordered = true;
            base.push_back(e);
            m.Lost.insert(e.Id);
        }
        m.Base = base;
        m.TakeCommented(ProgramProfile().SectionLines(QLatin1String(kSections[s].Name), Wincmd()));
    }

    void Run()
    {
        Redirected = In.next(2) == 1;
        for (int s = 0; s < kLists; ++s) {
            L[s].K = kSections[s].K;
            const int count = In.next(6);
            for (int i = 0; i < count; ++i)
                L[s].Disk.push_back(Make(L[s].K));
            L[s].Base = L[s].Disk;
        }
        WriteDisk();
        WincmdIni = Wincmd();
        WcxftpIni.clear();
        check(Doc.LoadDataFile(W.windows(QStringLiteral("lists.vorq"))));
        States.FollowUndoRecords(&TUndo, &TRedo);
        for (int s = 0; s < kLists; ++s)
            NoteKeyByKey(s);
        for (int s = 0; s < kLists; ++s)
            CheckWindow(s);
        const int rounds = 1 + In.next(5);
        for (int round = 0; round < rounds && In.more(); ++round) {
            const int ops = 1 + In.next(6);
            for (int i = 0; i < ops && In.more(); ++i) {
                UserOp();
                for (int s = 0; s < kLists; ++s)
                    CheckWindow(s);
            }
            TheirEdits();
            Save();
            for (int s = 0; s < kLists; ++s)
                CheckWindow(s);
        }
        check(platform::profile::flushAll().has_value());
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)TheWorld();
    Session session(Bytes{data, size});
    session.Run();
    return 0;
}
