// libFuzzer target for Wendry's saved searches over a whole session of the
// window, against a model whose searches carry hidden identities. A
// [Searches] section is made from the fuzzed bytes and read by the history
// list; then several rounds, each: the user's edits through the list as the
// window makes them (renames to any name, the label edit's refusals
// included, deletions, an import of another file's searches, whose search of
// a name the list holds is that search: key changes, new searches), the
// host's edits of the file (renames, key changes and removals, deletions,
// new searches, another order), a save answered Yes, No or Cancel, sometimes failing as
// its write does (refused read-only, or cut off at a step of the write). The
// next round goes on from what the window holds after that save, never a
// fresh read. The host's searches stay knowable, as the merge pairs them: by
// name, or renamed with every key as read. Checked against the identities
// at every save: no search twice, none gone unless a side removed it, every
// key change of one side kept, a question exactly where both changed a key
// differently, one changed what the other removed, or a name both gave to
// different searches; each answer giving that side's version; a failed or
// cancelled save writing nothing and keeping the user's edits; the store and
// the list showing the file. Last, a search renamed and saved, then a second
// save asking nothing and writing exactly the next rename.
#include "common/globals.h"
#include "common/mSectionWriter.h"
#include "common/mSettings.h"
#include "platform/core/fileio.h"
#include "platform/ini/profile.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "testsupport/editor/TestProgram.h"
#include "testsupport/fuzz.h"
#include "wendry/HistoryList.h"
#include "wendry/cHistoryStore.h"
#include "wendry/cSectionsData.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

namespace {

constexpr int kFields = 5;
const char* const kSuffixes[kFields] = {"_SearchFor", "_SearchIn", "_SearchText", "_SearchFlags", "_Plugin"};

using orvane::fuzz::Bytes;

struct Search {
    int Id = -1;
    QString Name;
    std::array<QString, kFields> Keys; // null: no such key
};
using Doc = std::vector<Search>;

const Search* Find(const Doc& doc, int id)
{
    for (const Search& s : doc)
        if (s.Id == id)
            return &s;
    return nullptr;
}

bool Taken(const Doc& doc, const QString& name, int except = -2)
{
    for (const Search& s : doc)
        if (s.Id != except && s.Name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString Value(Bytes& in)
{
    static const char* const values[] = {"", "x", "y", "z"};
    QString value = QString::fromLatin1(values[in.next(4)]);
    return value.isNull() ? QStringLiteral("") : value;
}

QByteArray Lines(const Doc& doc)
{
    QByteArray out;
    for (const Search& s : doc)
        for (int f = 0; f < kFields; ++f)
            if (!s.Keys[std::size_t(f)].isNull())
                out += (s.Name + QLatin1String(kSuffixes[f]) + QLatin1Char('=') + s.Keys[std::size_t(f)]).toUtf8() + "\r\n";
    return out;
}

// Two values alike: an absent key is no empty one.
bool Same(const QString& a, const QString& b)
{
    return a.isNull() == b.isNull() && a == b;
}
template <std::size_t N>
bool Same(const std::array<QString, N>& a, const std::array<QString, N>& b)
{
    for (std::size_t k = 0; k < N; ++k)
        if (!Same(a[k], b[k]))
            return false;
    return true;
}

// A search's fields with its name first, as the merge weighs them.
std::array<QString, kFields + 1> Fields(const Search& s)
{
    std::array<QString, kFields + 1> out;
    out[0] = s.Name;
    for (int f = 0; f < kFields; ++f)
        out[std::size_t(f) + 1] = s.Keys[std::size_t(f)];
    return out;
}

// Every field of `f` is as read or taken out, and the name is kept.
bool TakesOnlyOut(const std::array<QString, kFields + 1>& f, const std::array<QString, kFields + 1>& before)
{
    for (std::size_t k = 0; k < f.size(); ++k)
        if (!Same(f[k], before[k]) && (k == 0 || !f[k].isNull()))
            return false;
    return true;
}

// The merged searches for one answer of the question, and what it names.
struct Outcome {
    Doc Merged;
    QSet<QString> Named; // the searches the question names (folded)
    bool Clashes = false;
};

// The rule over the identities: a search both kept merges key by key (its
// name one of its keys); a key both changed differently, a change against a
// removal is asked about and `yes` decides it. A name only one side gave
// and one only the other gave to another search is one search where they
// are equal, else asked about too: the answer's side keeps the name, the
// other search takes that side's version (or goes, where it has none).
Outcome Merge(const Doc& base, const Doc& oursMade, const Doc& theirs, bool yes, bool blnNameCollisions)
{
    Outcome out;
    // A search we made anew equal to one read that we took out, its name
    // spelled as read: the file cannot tell them apart, so it is that one.
    Doc ours = oursMade;
    for (Search& o : ours)
        if (!Find(base, o.Id))
            for (const Search& b : base)
                if (!Find(ours, b.Id) && Same(Fields(b), Fields(o))) {
                    o.Id = b.Id;
                    break;
                }
    struct Made {
        Search S;
        int NameFrom = 0; // 1 ours, 2 theirs, 0 both (never one of two of a name)
        int Base = -1;    // the id as read, -1 new
    };
    std::vector<Made> made;
    for (const Search& b : base) {
        const Search* o = Find(ours, b.Id);
        const Search* t = Find(theirs, b.Id);
        const auto bf = Fields(b);
        std::array<QString, kFields + 1> of{}, tf{};
        bool oc = false, tc = false;
        if (o) {
            of = Fields(*o);
            for (std::size_t k = 0; k < of.size(); ++k)
                oc = oc || !Same(of[k], bf[k]);
        }
        if (t) {
            tf = Fields(*t);
            for (std::size_t k = 0; k < tf.size(); ++k)
                tc = tc || !Same(tf[k], bf[k]);
        }
        if (!o && !t)
            continue;
        bool clash = false;
        if (!o || !t) {
            // A removal against a change is asked about; else it goes. A
            // change that only takes keys out loses nothing to the removal.
            clash = (!o && tc && !TakesOnlyOut(tf, bf)) || (!t && oc && !TakesOnlyOut(of, bf));
            if (clash) {
                out.Named.insert(b.Name.toCaseFolded());
                out.Clashes = true;
            }
            if (clash && (yes ? o : t))
                made.push_back({yes ? *o : *t, yes ? 1 : 2, b.Id});
            continue;
        }
        Search m = b;
        std::array<QString, kFields + 1> mf = bf;
        int nameFrom = 0;
        for (std::size_t k = 0; k < mf.size(); ++k) {
            const bool ochanged = !Same(of[k], bf[k]);
            const bool tchanged = !Same(tf[k], bf[k]);
            if (ochanged && tchanged && !Same(of[k], tf[k])) {
                clash = true;
                mf[k] = yes ? of[k] : tf[k];
                if (k == 0)
                    nameFrom = yes ? 1 : 2;
            } else if (ochanged) {
                mf[k] = of[k];
                if (k == 0)
                    nameFrom = tchanged ? 0 : 1;
            } else if (tchanged) {
                mf[k] = tf[k];
                if (k == 0)
                    nameFrom = 2;
            }
        }
        if (clash) {
            out.Named.insert(b.Name.toCaseFolded());
            out.Clashes = true;
        }
        m.Name = mf[0];
        for (int f = 0; f < kFields; ++f)
            m.Keys[std::size_t(f)] = mf[std::size_t(f) + 1];
        made.push_back({m, nameFrom, b.Id});
    }
    for (const Search& o : ours)
        if (!Find(base, o.Id))
            made.push_back({o, 1, -1});
    for (const Search& t : theirs)
        if (!Find(base, t.Id))
            made.push_back({t, 2, -1});
    QSet<int> gone;
    for (std::size_t round = 0; round <= made.size(); ++round) {
        std::optional<std::pair<std::size_t, std::size_t>> pair;
        QHash<QString, std::size_t> named;
        for (std::size_t k = 0; k < made.size() && !pair; ++k) {
            if (gone.contains(int(k)))
                continue;
            const QString folded = made[k].S.Name.toCaseFolded();
            if (const auto it = named.constFind(folded); it != named.cend())
                pair.emplace(*it, k);
            else
                named.insert(folded, k);
        }
        if (!pair)
            break;
        std::size_t mine = pair->first, yours = pair->second;
        check(made[mine].NameFrom != 0 && made[yours].NameFrom != 0 && made[mine].NameFrom != made[yours].NameFrom);
        if (made[mine].NameFrom != 1)
            std::swap(mine, yours);
        if (Same(made[mine].S.Keys, made[yours].S.Keys)) {
            gone.insert(int(yours));
            continue;
        }
        if (blnNameCollisions && !out.Clashes)
            out.Named.insert(made[mine].S.Name.toCaseFolded());
        const std::size_t loser = yes ? yours : mine;
        const Search* version = made[loser].Base < 0 ? nullptr : Find(yes ? ours : theirs, made[loser].Base);
        if (!version) {
            gone.insert(int(loser));
            continue;
        }
        made[loser].S = *version;
        made[loser].NameFrom = yes ? 1 : 2;
    }
    for (std::size_t k = 0; k < made.size(); ++k)
        if (!gone.contains(int(k)))
            out.Merged.push_back(made[k].S);
    return out;
}

// The searches a file's [Searches] holds, by folded name: name and keys.
QHash<QString, Search> Read(const QString& file)
{
    QHash<QString, Search> out;
    const QStringList lines = platform::profile::readSection(QStringLiteral("Searches"), 0x7FFFFFFF, file)
                                  .split(QChar(0), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString key = line.left(eq);
        for (int f = 0; f < kFields; ++f)
            if (key.endsWith(QLatin1String(kSuffixes[f]), Qt::CaseInsensitive)) {
                const QString name = key.chopped(qsizetype(qstrlen(kSuffixes[f])));
                Search& s = out[name.toCaseFolded()];
                if (s.Name.isNull())
                    s.Name = name;
                check(s.Name == name); // one spelling of a search's name
                const QString value = line.mid(eq + 1);
                s.Keys[std::size_t(f)] = value.isNull() ? QStringLiteral("") : value;
            }
    }
    return out;
}

bool SameSearches(const QHash<QString, Search>& file, const Doc& doc)
{
    if (file.size() != qsizetype(doc.size()))
        return false;
    for (const Search& s : doc) {
        const auto it = file.constFind(s.Name.toCaseFolded());
        if (it == file.cend() || it->Name != s.Name || !Same(it->Keys, s.Keys))
            return false;
    }
    return true;
}

const QString kSection = QStringLiteral("Searches");

// The file as the host writes it: a new file in the old one's place.
QByteArray FileOf(const Doc& doc, bool blnNote)
{
    return "[Configuration]\r\nx=1\r\n[Searches]\r\n" + QByteArray(blnNote ? "note=kept\r\n" : "") + Lines(doc) +
           "[SearchIn]\r\n0=C:\\\r\n";
}

struct World {
    QApplication* app = nullptr;
    QTemporaryDir dir;
    orvane::fuzz::AgreeingResponder responder;
    orvane::test::TestProgram program;
    wendry::cSectionsData sections;
    wendry::HistoryList* list = nullptr;
    World()
    {
        static int argc = 1;
        static char name[] = "wendry_searches_fuzz";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        platform::ui::setResponder(&responder);
        (void)platform::ui::setBeepHandler([] {});
        DataNotFoundString = QStringLiteral("QzXwTr004217mnbvcx");
        WindowsNT = true;
        program.section = program.title = QStringLiteral("Wendry");
        ProgramFolder = windows(dir.path()) + QLatin1Char('\\');
        SuiteSettingsFile = ProgramFolder + QStringLiteral("orvane tc editors.ini");
        CreateProfile(program.section);
        // The window's list, its edits marking the section changed as the
        // main window does.
        list = new wendry::HistoryList(sections);
        list->ChangeLanguage();
        list->SetNewSettings();
        QObject::connect(list, &wendry::HistoryList::ListChange, [this] { list->SetSaveFlag(kSection); });
        list->resize(400, 300);
        list->show();
    }
    static QString windows(const QString& host)
    {
        return QStringLiteral("Z:") + QString(host).replace(QLatin1Char('/'), QLatin1Char('\\'));
    }
    QString hostFile() const { return dir.filePath(QStringLiteral("wincmd.ini")); }
    QString file() const { return windows(hostFile()); }
    QString importHost() const { return dir.filePath(QStringLiteral("import.ini")); }
    QByteArray bytes() const
    {
        check(platform::profile::flushAll().has_value());
        return orvane::fuzz::Disk(hostFile());
    }
    void put(const QString& path, const QByteArray& bytes) const
    {
        check(platform::profile::flushAll().has_value());
        orvane::fuzz::Put(path, bytes);
    }

    // ---- The window's edits -----------------------------------------------------
    wendry::cHistoryStore& store() const { return list->ListView2(); }
    // The row of that entry made current, as a click on it does.
    void select(const QString& key) const
    {
        const platform::ui::Item row = list->ListView1->item(key);
        check(row);
        list->ListView1->setSelectedItem(row);
        emit list->ListView1->itemClick(row);
    }
    // The label edit the list started ended with `text` typed and Enter, or
    // with Esc (null text).
    void endLabelEdit(const QString& text) const
    {
        QLineEdit* editor = nullptr;
        for (QLineEdit* open : list->ListView1->findChildren<QLineEdit*>())
            if (open->isVisible())
                editor = open;
        check(editor);
        if (text.isNull()) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(editor, &escape);
        } else {
            editor->setText(text);
            list->ListView1->endLabelEdit();
        }
        QCoreApplication::processEvents();
    }
};

bool Show()
{
    static const bool show = qEnvironmentVariableIsSet("WENDRY_FUZZ_SHOW");
    return show;
}

// A session's documents: as the window knows the file read (base), as the
// user has it (ours), as the file holds it (theirs).
struct Session {
    Doc base, ours, theirs;
    int nextId = 0;
    bool note = false;
    // The host's renames and key changes since base: a search it renamed
    // keeps every key as read, so that the merge can know it.
    QSet<int> renamed, changed;
    // The store's entries by key, and each one's identity.
    QHash<QString, int> idOf;
};

QString KeyOf(const Session& s, int id)
{
    for (auto it = s.idOf.cbegin(); it != s.idOf.cend(); ++it)
        if (it.value() == id)
            return it.key();
    check(false);
    return {};
}

// The store's section as a document, each entry's identity by its key.
Doc Shown(const World& world, const Session& s)
{
    Doc out;
    const auto [start, end] = world.store().GetStartEnd(kSection);
    for (int p = start; start > 0 && p <= end; ++p) {
        const wendry::HistoryItem& item = world.store().Item(p);
        Search search;
        search.Id = s.idOf.value(item.key, -1);
        search.Name = item.text;
        for (int f = 0; f < kFields; ++f)
            if (item.hasCol(f + 2) && !IsDataNotFound(item.col(f + 2)))
                search.Keys[std::size_t(f)] = item.col(f + 2).isNull() ? QStringLiteral("") : item.col(f + 2);
        out.push_back(search);
    }
    return out;
}

// The store holds `doc`, entry by entry as the identities say, and the list
// shows the store.
void CheckShown(const World& world, const Session& s, const Doc& doc)
{
    const Doc shown = Shown(world, s);
    check(shown.size() == doc.size());
    for (const Search& held : shown) {
        const Search* want = Find(doc, held.Id);
        check(want && want->Name == held.Name && Same(want->Keys, held.Keys));
    }
    const auto [start, end] = world.store().GetStartEnd(kSection);
    check(world.list->ListView1->count() == int(shown.size()));
    for (int p = start; start > 0 && p <= end; ++p) {
        const platform::ui::Item row = world.list->ListView1->item(world.store().Item(p).key);
        if (Show() && row && row->text() != world.store().Item(p).text)
            std::fprintf(stderr, "row %s, entry %s\n", qPrintable(row->text()), qPrintable(world.store().Item(p).text));
        check(row && row->text() == world.store().Item(p).text);
    }
}

// After a save: the store's entries known by their names in `doc`.
void KnowByName(const World& world, Session& s, const Doc& doc)
{
    s.idOf.clear();
    const auto [start, end] = world.store().GetStartEnd(kSection);
    for (int p = start; start > 0 && p <= end; ++p)
        for (const Search& search : doc)
            if (search.Name == world.store().Item(p).text)
                s.idOf.insert(world.store().Item(p).key, search.Id);
}

// File > Import of the searches of another file, as the window does it: a
// search of a name the list held is that search.
void Import(World& world, Session& s, const Doc& imported)
{
    world.put(world.importHost(), "[Searches]\r\n" + Lines(imported));
    const QString from = World::windows(world.importHost());
    world.list->ImportSection(kSection, from, from);
    world.list->ShowSelectedSection(kSection, true);
    Doc now;
    for (Search search : imported) {
        const auto held = std::find_if(s.ours.cbegin(), s.ours.cend(), [&](const Search& h) {
            return h.Name.compare(search.Name, Qt::CaseInsensitive) == 0;
        });
        search.Id = held != s.ours.cend() ? held->Id : s.nextId++;
        now.push_back(search);
    }
    s.ours = now;
    KnowByName(world, s, now);
}

// The user's edits of one round, through the list.
void UserEdits(Bytes& in, World& world, Session& s)
{
    static const char* const ourNames[] = {"a", "b", "c", "A", "B", "p", "q", "s", "t", "m"};
    for (int edits = in.next(5); edits > 0; --edits) {
        const int kind = in.next(3);
        if (s.ours.empty() && kind < 2)
            continue;
        const std::size_t at = s.ours.empty() ? 0 : std::size_t(in.next(int(s.ours.size())));
        switch (kind) {
        case 0: { // renamed with the label editor: refused where another search has the name
            Search& search = s.ours[at];
            const QString name = QString::fromLatin1(ourNames[in.next(10)]);
            world.select(KeyOf(s, search.Id));
            world.list->RenameSelectedItem();
            world.endLabelEdit(name);
            if (!Taken(s.ours, name, search.Id))
                search.Name = name;
            break;
        }
        case 1: // deleted
            world.select(KeyOf(s, s.ours[at].Id));
            world.list->DeleteSelectedItem();
            s.ours.erase(s.ours.begin() + qsizetype(at));
            break;
        case 2: { // an import of another file's searches
            static const char* const importNames[] = {"a", "B", "c", "p", "s", "m", "n", "A"};
            Doc imported;
            for (int n = in.next(5); n > 0; --n) {
                Search search;
                search.Name = QString::fromLatin1(importNames[in.next(8)]);
                if (Taken(imported, search.Name))
                    continue;
                search.Keys[0] = Value(in);
                for (int f = 1; f < kFields; ++f)
                    if (in.next(3) != 0)
                        search.Keys[std::size_t(f)] = Value(in);
                imported.push_back(search);
            }
            Import(world, s, imported);
            break;
        }
        }
    }
    CheckShown(world, s, s.ours);
}

// The host's edits of one round: a search renamed keeps its keys (or its
// name but for letter case), names it gives are none read nor held, new ones
// have their own SearchFor. Whether it wrote the file.
bool HostEdits(Bytes& in, Session& s)
{
    static const char* const hostNames[] = {"p", "q", "r"};
    static const char* const newNames[] = {"s", "t", "u", "v"};
    const int count = in.next(5);
    for (int edits = count; edits > 0; --edits) {
        const int kind = in.next(5);
        if (s.theirs.empty() && kind != 3)
            continue;
        Search* t = s.theirs.empty() ? nullptr : &s.theirs[std::size_t(in.next(int(s.theirs.size())))];
        const Search* read = t ? Find(s.base, t->Id) : nullptr;
        switch (kind) {
        case 0: { // renamed, or its name's letter case changed
            if (!read)
                break;
            if (in.next(2) == 0) {
                t->Name = t->Name.front().isLower() ? t->Name.toUpper() : t->Name.toLower();
                break;
            }
            const QString name = QString::fromLatin1(hostNames[in.next(3)]);
            bool alike = false; // another search as read with the same keys: no rename to know
            for (const Search& other : s.base)
                alike = alike || (other.Id != t->Id && Same(other.Keys, read->Keys));
            if (alike || s.changed.contains(t->Id) || Taken(s.theirs, name) || Taken(s.base, name))
                break;
            t->Name = name;
            s.renamed.insert(t->Id);
            break;
        }
        case 1: { // a key changed, or one but SearchFor taken out
            if (!read || s.renamed.contains(t->Id))
                break;
            const int f = in.next(kFields);
            t->Keys[std::size_t(f)] = f > 0 && in.next(4) == 0 ? QString() : Value(in);
            s.changed.insert(t->Id);
            break;
        }
        case 2: // deleted
            s.theirs.erase(s.theirs.begin() + (t - s.theirs.data()));
            break;
        case 3: { // a new search
            Search made;
            made.Id = s.nextId++;
            made.Name = QString::fromLatin1(newNames[in.next(4)]);
            if (Taken(s.theirs, made.Name) || Taken(s.base, made.Name))
                break;
            made.Keys[0] = QStringLiteral("t%1").arg(made.Id);
            for (int f = 1; f < kFields; ++f)
                made.Keys[std::size_t(f)] = Value(in);
            s.theirs.push_back(made);
            break;
        }
        case 4: // another order (the host writes a rename at the end)
            std::rotate(s.theirs.begin(), s.theirs.begin() + in.next(int(s.theirs.size())), s.theirs.end());
            break;
        }
    }
    return count > 0;
}

// One save, answered and failing as the bytes say, checked against the
// model; the session then holds what the window holds after it. Whether
// it wrote the file.
bool SaveRound(Bytes& in, World& world, Session& s, bool blnPlain)
{
    const QByteArray theirsFile = world.bytes();
    const int choice = blnPlain ? 1 : in.next(5);
    const ClashAnswer answer = choice == 0 ? ClashAnswer::Cancel : choice <= 2 ? ClashAnswer::Overwrite : ClashAnswer::KeepTheirs;
    // Sometimes the write fails: refused read-only, or at a step of it.
    const int fault = blnPlain ? 0 : std::max(0, in.next(8) - 3);
    static const platform::WriteStep steps[] = {platform::WriteStep::CreateTemp, platform::WriteStep::Write,
                                                platform::WriteStep::Rename};
    const QByteArray host = QFile::encodeName(world.hostFile());
    if (fault == 1)
        check(::chmod(host.constData(), 0444) == 0);
    else if (fault > 1)
        platform::failNextAtomicWriteOf(world.hostFile(), steps[fault - 2]);
    if (Show())
        std::fprintf(stderr, "== save, answer %d, fault %d\nbase:\n%sours:\n%stheirs:\n%s", int(answer), fault,
                     Lines(s.base).constData(), Lines(s.ours).constData(), Lines(s.theirs).constData());

    // A section without an edit since the last save is not written, and the
    // window shows it as it did.
    const bool flagged = world.store().IsSectionChanged(kSection);
    std::vector<SectionClash> asked;
    world.store().SetClashQuestion([&](const SectionClash& clash) {
        asked.push_back(clash);
        return answer;
    });
    const platform::Result<> saved = world.list->SaveAllHistorySections(world.file(), QString());
    ::chmod(host.constData(), 0644);
    platform::failNextAtomicWriteOf(world.hostFile(), platform::WriteStep::None);
    if (Show()) {
        std::fprintf(stderr, "saved %d (%s), asked %d:", int(saved.has_value()),
                     saved ? "" : qPrintable(saved.error()), int(asked.size()));
        for (const SectionClash& clash : asked)
            for (const ClashEntry& entry : clash.Entries)
                std::fprintf(stderr, " [%s]", qPrintable(entry.Name));
        std::fprintf(stderr, "\nfile:\n%s\nstore:", world.bytes().constData());
        for (const Search& shown : Shown(world, s))
            std::fprintf(stderr, " %d:%s", shown.Id, qPrintable(shown.Name));
        std::fprintf(stderr, "\n");
    }

    if (!flagged) {
        check(asked.empty() && saved.has_value() && world.bytes() == theirsFile);
        CheckShown(world, s, s.ours);
        return false;
    }
    // What the rule asks: the clashes of both answers name the same searches.
    const bool yes = answer == ClashAnswer::Overwrite;
    Outcome ifYes = Merge(s.base, s.ours, s.theirs, true, true);
    Outcome ifNo = Merge(s.base, s.ours, s.theirs, false, true);
    QSet<QString> named = ifYes.Named;
    if (!ifYes.Clashes)
        named.unite(ifNo.Named);
    check(asked.size() <= 1);
    // A save that wrote nothing: the file as the host left it, the window
    // still holding the user's edits, the next save asking again.
    const auto nothingWritten = [&] {
        check(!saved);
        check(world.bytes() == theirsFile);
        check(world.store().IsSectionChanged(kSection));
        CheckShown(world, s, s.ours);
        return false;
    };
    // The host left the section without a line: it removed it. Ours whole
    // or nothing, unless ours holds no search either. Ours holds a key line
    // the file as read did not (its name spelled as there): not only taken out.
    bool oursAdds = false;
    for (const Search& o : s.ours)
        for (int f = 0; f < kFields; ++f) {
            const QString& value = o.Keys[std::size_t(f)];
            oursAdds = oursAdds || (!value.isNull() && std::none_of(s.base.begin(), s.base.end(), [&](const Search& b) {
                           return b.Name == o.Name && Same(b.Keys[std::size_t(f)], value);
                       }));
        }
    // A section the window read without a line the host removed nothing of.
    const bool removed = s.theirs.empty() && !s.note && !s.base.empty();
    if (removed) {
        check(asked.empty() == !oursAdds);
        if (!asked.empty()) {
            check(asked.front().What == OtherChange::SectionRemoved);
            if (!yes) {
                check(saved.error().isEmpty());
                return nothingWritten();
            }
        }
        named.clear();
        ifYes.Merged = ifNo.Merged = oursAdds ? s.ours : s.theirs;
    }
    check(asked.empty() == named.isEmpty() || removed);
    if (!asked.empty() && !named.isEmpty()) {
        QSet<QString> names;
        for (const ClashEntry& entry : asked.front().Entries) {
            check(entry.Section == kSection);
            names.insert(entry.Name.toCaseFolded());
        }
        check(names == named);
    }
    if (!asked.empty() && answer == ClashAnswer::Cancel) {
        check(saved.error().isEmpty());
        return nothingWritten();
    }
    // A write that failed: nothing written, the reason given.
    const Doc expected = (asked.empty() || yes ? ifYes : ifNo).Merged;
    if (fault > 0 && !saved) {
        check(!saved.error().isEmpty());
        return nothingWritten();
    }
    check(saved.has_value());
    if (Show())
        std::fprintf(stderr, "expected:\n%s", Lines(expected).constData());
    const QHash<QString, Search> written = Read(world.file());
    check(SameSearches(written, expected));
    // Every other line as it was (a section left without a line goes, as the host drops one).
    const QByteArray now = world.bytes();
    // (A section the save makes anew goes at the end.)
    QByteArray others;
    bool inSearches = false;
    for (const QByteArray& line : now.split('\n')) {
        if (line.startsWith('['))
            inSearches = line == "[Searches]\r";
        if (!inSearches && !line.isEmpty())
            others += line + '\n';
    }
    check(others == "[Configuration]\r\nx=1\r\n[SearchIn]\r\n0=C:\\\r\n");
    check(!s.note || now.contains("[Searches]\r\nnote=kept\r\n"));
    check(!world.store().IsSectionChanged(kSection));

    // The window holds the file: the next round goes on from there.
    KnowByName(world, s, expected);
    CheckShown(world, s, expected);
    s.base = s.ours = s.theirs = expected;
    s.renamed.clear();
    s.changed.clear();
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    Bytes in{data, size};
    Session s;
    // The searches as read: names a to h, each its own SearchFor, so the
    // host's rename of one with every key as read is that one.
    static const char* const names[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    for (int n = 1 + in.next(5); n > 0; --n) {
        Search search;
        search.Id = s.nextId++;
        search.Name = QString::fromLatin1(names[in.next(8)]);
        if (Taken(s.base, search.Name))
            continue;
        search.Keys[0] = QStringLiteral("f%1").arg(search.Id);
        for (int f = 1; f < kFields; ++f)
            if (in.next(4) != 0)
                search.Keys[std::size_t(f)] = Value(in);
        s.base.push_back(search);
    }
    s.note = in.next(2) != 0;
    world.put(world.hostFile(), FileOf(s.base, s.note));
    world.list->ReadAllHistorySections(world.file(), QString());
    world.list->ShowSelectedSection(kSection, true);
    s.ours = s.theirs = s.base;
    KnowByName(world, s, s.base);
    CheckShown(world, s, s.base);

    for (int rounds = 1 + in.next(4); rounds > 0; --rounds) {
        UserEdits(in, world, s);
        if (HostEdits(in, s))
            world.put(world.hostFile(), FileOf(s.theirs, s.note));
        (void)SaveRound(in, world, s, false);
    }

    // The session ends with a search renamed zz (or imported as zz) and saved,
    // Yes to any question; then a second save, the host changing nothing:
    // nothing asked, exactly the next rename written.
    const auto renameFirst = [&](const QString& name) {
        Search& first = s.ours.front();
        world.select(KeyOf(s, first.Id));
        world.list->RenameSelectedItem();
        world.endLabelEdit(name);
        first.Name = name;
    };
    if (s.ours.empty()) {
        Search made;
        made.Name = QStringLiteral("zz");
        made.Keys[0] = QStringLiteral("z");
        Import(world, s, {made});
    } else {
        renameFirst(QStringLiteral("zz"));
    }
    check(SaveRound(in, world, s, true));
    if (s.ours.empty())
        return 0;
    renameFirst(QStringLiteral("zy"));
    world.store().SetClashQuestion([](const SectionClash&) {
        check(false);
        return ClashAnswer::Cancel;
    });
    check(world.list->SaveAllHistorySections(world.file(), QString()).has_value());
    check(SameSearches(Read(world.file()), s.ours));
    CheckShown(world, s, s.ours);
    return 0;
}
