// libFuzzer target for the merge of Wendry's saved searches, against a
// model whose searches carry hidden identities. A [Searches] section is made
// from the fuzzed bytes; the user edits it in the store as the window does
// (renames to any free name, key changes, deletions, new searches) while
// the host edits the file (renames, key changes, deletions, new searches,
// another order), then the save is answered Yes, No or Cancel. The host's
// searches stay knowable, as the merge pairs them: by name, or renamed with
// every key as read. Checked against the identities: no search twice, none
// gone unless a side removed it, every key change of one side kept, a
// question exactly where both changed a key differently, one changed what
// the other removed, or a name both gave to different searches; each answer
// giving that side's version; the store showing the file; a second save
// asking nothing.
#include "common/globals.h"
#include "common/mSectionWriter.h"
#include "common/mSettings.h"
#include "platform/ini/profile.h"
#include "testsupport/editor/TestProgram.h"
#include "testsupport/fuzz.h"
#include "wendry/cHistoryStore.h"
#include "wendry/cSectionsData.h"

#include <QApplication>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>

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
Outcome Merge(const Doc& base, const Doc& ours, const Doc& theirs, bool yes, bool blnNameCollisions)
{
    Outcome out;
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
            // A removal against a change is asked about; else it goes.
            clash = (!o && tc) || (!t && oc);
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

struct World {
    QApplication* app = nullptr;
    QTemporaryDir dir;
    orvane::fuzz::AgreeingResponder responder;
    orvane::test::TestProgram program;
    World()
    {
        static int argc = 1;
        static char name[] = "wendry_searches_fuzz";
        static char* argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = new QApplication(argc, argv);
        platform::ui::setResponder(&responder);
        DataNotFoundString = QStringLiteral("QzXwTr004217mnbvcx");
        WindowsNT = true;
        program.section = program.title = QStringLiteral("Wendry");
        ProgramFolder = QStringLiteral("Z:") + QString(dir.path()).replace(QLatin1Char('/'), QLatin1Char('\\')) + QLatin1Char('\\');
        SuiteSettingsFile = ProgramFolder + QStringLiteral("orvane tc editors.ini");
        CreateProfile(program.section);
    }
    QString hostFile() const { return dir.filePath(QStringLiteral("wincmd.ini")); }
    QString file() const { return QStringLiteral("Z:") + QString(hostFile()).replace(QLatin1Char('/'), QLatin1Char('\\')); }
    void put(const QByteArray& bytes) const
    {
        check(platform::profile::flushAll().has_value());
        QFile f(hostFile());
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(f.write(bytes) == bytes.size());
    }
    QByteArray bytes() const
    {
        check(platform::profile::flushAll().has_value());
        QFile f(hostFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

QByteArray FileOf(const Doc& doc, bool blnNote)
{
    return "[Configuration]\r\nx=1\r\n[Searches]\r\n" + QByteArray(blnNote ? "note=kept\r\n" : "") + Lines(doc) +
           "[SearchIn]\r\n0=C:\\\r\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static World world;
    Bytes in{data, size};
    int nextId = 0;
    // The searches as read: names a to h, each its own SearchFor, so the
    // host's rename of one with every key as read is that one.
    static const char* const names[] = {"a", "b", "c", "d", "e", "f", "g", "h"};
    Doc base;
    for (int n = 1 + in.next(5); n > 0; --n) {
        Search s;
        s.Id = nextId++;
        s.Name = QString::fromLatin1(names[in.next(8)]);
        if (Taken(base, s.Name))
            continue;
        s.Keys[0] = QStringLiteral("f%1").arg(s.Id);
        for (int f = 1; f < kFields; ++f)
            if (in.next(4) != 0)
                s.Keys[std::size_t(f)] = Value(in);
        base.push_back(s);
    }
    const bool note = in.next(2) != 0;
    world.put(FileOf(base, note));

    wendry::cSectionsData sections;
    wendry::cHistoryStore store(sections);
    const QString file = world.file();
    store.ReadAllHistorySections(file, QString());
    const QString section = QStringLiteral("Searches");
    // The store's entries by key, and each one's identity.
    QHash<QString, int> idOf;
    {
        const auto [start, end] = store.GetStartEnd(section);
        for (int p = start; start > 0 && p <= end; ++p) {
            const QString name = store.Item(p).text;
            for (const Search& s : base)
                if (s.Name == name)
                    idOf.insert(store.Item(p).key, s.Id);
        }
        check(idOf.size() == qsizetype(base.size()));
    }
    auto positionOf = [&](int id) {
        const auto [start, end] = store.GetStartEnd(section);
        for (int p = start; start > 0 && p <= end; ++p)
            if (idOf.value(store.Item(p).key, -1) == id)
                return p;
        return 0;
    };

    // The user's edits, in the store as the window makes them.
    Doc ours = base;
    static const char* const ourNames[] = {"a", "b", "c", "A", "B", "p", "q", "s", "t", "m"};
    for (int edits = in.next(5); edits > 0; --edits) {
        const int kind = in.next(4);
        if (ours.empty() && kind != 3)
            continue;
        Search* s = ours.empty() ? nullptr : &ours[std::size_t(in.next(int(ours.size())))];
        switch (kind) {
        case 0: { // rename: refused where another search has the name
            const QString name = QString::fromLatin1(ourNames[in.next(10)]);
            if (Taken(ours, name, s->Id))
                break;
            s->Name = name;
            store.Item(positionOf(s->Id)).text = name;
            break;
        }
        case 1: { // a key changed
            const int f = in.next(kFields);
            s->Keys[std::size_t(f)] = Value(in);
            store.Item(positionOf(s->Id)).setCol(f + 2, s->Keys[std::size_t(f)]);
            break;
        }
        case 2: // deleted
            store.Remove(positionOf(s->Id));
            ours.erase(ours.begin() + (s - ours.data()));
            break;
        case 3: { // a new search, as an import brings one
            Search made;
            made.Id = nextId++;
            made.Name = QString::fromLatin1(ourNames[in.next(10)]);
            if (Taken(ours, made.Name))
                break;
            wendry::HistoryItem item;
            item.key = store.NewKey();
            item.tag = section;
            item.text = made.Name;
            for (int f = 0; f < kFields; ++f) {
                made.Keys[std::size_t(f)] = Value(in);
                item.setCol(f + 2, made.Keys[std::size_t(f)]);
            }
            store.Insert(store.GetStartEnd(section).second + 1, item);
            idOf.insert(item.key, made.Id);
            ours.push_back(made);
            break;
        }
        }
    }
    store.SetSaveFlag(section);

    // The host's edits: a search renamed keeps its keys (or its name but
    // for letter case), names it gives are none read, new ones have their own SearchFor.
    Doc theirs = base;
    QSet<int> renamed, changed;
    static const char* const hostNames[] = {"p", "q", "r"};
    static const char* const newNames[] = {"s", "t", "u"};
    for (int edits = in.next(5); edits > 0; --edits) {
        const int kind = in.next(5);
        if (theirs.empty() && kind != 3)
            continue;
        Search* s = theirs.empty() ? nullptr : &theirs[std::size_t(in.next(int(theirs.size())))];
        const bool read = s && Find(base, s->Id);
        switch (kind) {
        case 0: { // renamed, or its name's letter case changed
            if (!read)
                break;
            if (in.next(2) == 0) {
                const QString name = s->Name.front().isLower() ? s->Name.toUpper() : s->Name.toLower();
                s->Name = name;
                break;
            }
            const QString name = QString::fromLatin1(hostNames[in.next(3)]);
            if (changed.contains(s->Id) || Taken(theirs, name))
                break;
            s->Name = name;
            renamed.insert(s->Id);
            break;
        }
        case 1: { // a key changed
            if (!read || renamed.contains(s->Id))
                break;
            const int f = in.next(kFields);
            s->Keys[std::size_t(f)] = Value(in);
            changed.insert(s->Id);
            break;
        }
        case 2: // deleted
            theirs.erase(theirs.begin() + (s - theirs.data()));
            break;
        case 3: { // a new search
            Search made;
            made.Id = nextId++;
            made.Name = QString::fromLatin1(newNames[in.next(3)]);
            if (Taken(theirs, made.Name))
                break;
            made.Keys[0] = QStringLiteral("t%1").arg(made.Id);
            for (int f = 1; f < kFields; ++f)
                made.Keys[std::size_t(f)] = Value(in);
            theirs.push_back(made);
            break;
        }
        case 4: // another order (the host writes a rename at the end)
            std::rotate(theirs.begin(), theirs.begin() + in.next(int(theirs.size())), theirs.end());
            break;
        }
    }
    const QByteArray theirsFile = FileOf(theirs, note);
    world.put(theirsFile);

    // Run by hand with WENDRY_FUZZ_SHOW set, a case shows its documents.
    if (qEnvironmentVariableIsSet("WENDRY_FUZZ_SHOW"))
        std::fprintf(stderr, "base:\n%sours:\n%stheirs:\n%s", Lines(base).constData(), Lines(ours).constData(),
                     Lines(theirs).constData());

    // The save, answered as the bytes say.
    const int choice = in.next(5);
    const ClashAnswer answer = choice == 0 ? ClashAnswer::Cancel : choice <= 2 ? ClashAnswer::Overwrite : ClashAnswer::KeepTheirs;
    std::vector<SectionClash> asked;
    store.SetClashQuestion([&](const SectionClash& clash) {
        asked.push_back(clash);
        return answer;
    });
    const platform::Result<> saved = store.SaveAllHistorySections(file, QString());
    if (qEnvironmentVariableIsSet("WENDRY_FUZZ_SHOW")) {
        std::fprintf(stderr, "answer %d, asked %d:", int(answer), int(asked.size()));
        for (const SectionClash& clash : asked)
            for (const ClashEntry& entry : clash.Entries)
                std::fprintf(stderr, " [%s]", qPrintable(entry.Name));
        std::fprintf(stderr, "\nfile:\n%s\nstore:", world.bytes().constData());
        const auto [start, end] = store.GetStartEnd(section);
        for (int p = start; start > 0 && p <= end; ++p)
            for (int c = 2; c <= 6; ++c)
                std::fprintf(stderr, " %s_%d=%s", qPrintable(store.Item(p).text), c, qPrintable(store.Item(p).col(c)));
        std::fprintf(stderr, "\nread again: %s\n", qPrintable(store.SectionsReadAgain().join(QLatin1Char(','))));
    }

    // What the rule asks: the clashes of both answers name the same searches.
    const bool yes = answer == ClashAnswer::Overwrite;
    Outcome ifYes = Merge(base, ours, theirs, true, true);
    Outcome ifNo = Merge(base, ours, theirs, false, true);
    QSet<QString> named = ifYes.Named;
    if (!ifYes.Clashes)
        named.unite(ifNo.Named);
    check(asked.size() <= 1);
    // The host left the section without a line: it removed it. Ours whole
    // or nothing, unless ours holds no search either.
    // Ours holds a key the file as read did not: not only taken out.
    bool oursAdds = false;
    for (const Search& s : ours) {
        const Search* b = Find(base, s.Id);
        oursAdds = oursAdds || !b || !Same(Fields(*b), Fields(s));
    }
    if (theirs.empty() && !note) {
        check(asked.empty() == !oursAdds);
        if (!asked.empty()) {
            check(asked.front().What == OtherChange::SectionRemoved);
            if (!yes) {
                check(!saved && saved.error().isEmpty() && world.bytes() == theirsFile);
                return 0;
            }
        }
        named.clear();
        ifYes.Merged = ifNo.Merged = oursAdds ? ours : theirs;
    }
    check(asked.empty() == named.isEmpty() || (theirs.empty() && !note));
    if (!asked.empty() && !named.isEmpty()) {
        QSet<QString> names;
        for (const ClashEntry& entry : asked.front().Entries) {
            check(entry.Section == section);
            names.insert(entry.Name.toCaseFolded());
        }
        check(names == named);
    }
    if (!asked.empty() && answer == ClashAnswer::Cancel) {
        check(!saved && saved.error().isEmpty());
        check(world.bytes() == theirsFile);
        check(store.IsSectionChanged(section));
        return 0;
    }
    check(saved.has_value());
    const Doc expected = (asked.empty() || yes ? ifYes : ifNo).Merged;
    if (qEnvironmentVariableIsSet("WENDRY_FUZZ_SHOW"))
        std::fprintf(stderr, "expected:\n%s", Lines(expected).constData());
    const QHash<QString, Search> written = Read(file);
    check(SameSearches(written, expected));
    // Every other line as it was (a section left without a line goes, as the host drops one).
    const QByteArray now = world.bytes();
    check(now.startsWith("[Configuration]\r\nx=1\r\n") && now.endsWith("\r\n[SearchIn]\r\n0=C:\\\r\n"));
    check(!note || now.contains("[Searches]\r\nnote=kept\r\n"));

    // The store shows the file.
    QHash<QString, wendry::HistoryItem> shown;
    {
        const auto [start, end] = store.GetStartEnd(section);
        for (int p = start; start > 0 && p <= end; ++p)
            shown.insert(store.Item(p).text.toCaseFolded(), store.Item(p));
        check(shown.size() == written.size());
        for (const Search& s : expected) {
            const auto it = shown.constFind(s.Name.toCaseFolded());
            check(it != shown.cend() && it->text == s.Name);
            for (int f = 0; f < kFields; ++f)
                check(s.Keys[std::size_t(f)].isNull() ? IsDataNotFound(it->col(f + 2)) : it->col(f + 2) == s.Keys[std::size_t(f)]);
        }
    }

    // A second save, a search renamed: nothing asked, exactly that written.
    if (expected.empty())
        return 0;
    const auto [start, end] = store.GetStartEnd(section);
    check(start > 0);
    wendry::HistoryItem& first = store.Item(start);
    Doc again = expected;
    for (Search& s : again)
        if (s.Name.compare(first.text, Qt::CaseInsensitive) == 0)
            s.Name = QStringLiteral("zz");
    first.text = QStringLiteral("zz");
    store.SetSaveFlag(section);
    store.SetClashQuestion([](const SectionClash&) {
        check(false);
        return ClashAnswer::Cancel;
    });
    check(store.SaveAllHistorySections(file, QString()).has_value());
    check(SameSearches(Read(file), again));
    return 0;
}
