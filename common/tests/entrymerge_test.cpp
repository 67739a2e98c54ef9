#include "common/mEntryMerge.h"

#include <gtest/gtest.h>

#include <QHash>

#include <algorithm>
#include <functional>

namespace {

// A document written as words: "x" an entry, "x [ y z ]" a container x
// holding y and z. Our words may say which entry as read they are: "x@2" is
// the entry as read at index 2 (counting entries, not brackets), "x@-" a new one.
struct Doc {
    QStringList Texts;
    std::vector<int> Parent;
    std::vector<int> Known; // "@n", else -1
    bool Tree = false;

    explicit Doc(const char* words)
    {
        std::vector<int> open;
        for (const QString& word : QString::fromLatin1(words).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            if (word == QLatin1String("[")) {
                open.push_back(int(Texts.size()) - 1);
                Tree = true;
                continue;
            }
            if (word == QLatin1String("]")) {
                open.pop_back();
                continue;
            }
            const qsizetype at = word.lastIndexOf(QLatin1Char('@'));
            Texts << (at > 0 ? word.left(at) : word);
            // "x@-": a new entry like one as read.
            Known.push_back(at < 0 ? -1 : word.mid(at + 1) == QLatin1String("-") ? -2 : word.mid(at + 1).toInt());
            Parent.push_back(open.empty() ? -1 : open.back());
        }
    }
};

// An entry is known by its first letter wherever it stands ("d", "d2" and
// "d3" are versions of one entry), as a menu item is by a field it keeps.
int ByLetter(const QString& a, const QString& b)
{
    return !a.isEmpty() && !b.isEmpty() && a[0] == b[0] ? kStrongLikeness + TextLikeness(a, b) : 0;
}

// Likeness by the entries' texts alone, as the section writer gives it for a history.
int ByText(const QString& a, const QString& b)
{
    return TextLikeness(a, b);
}

using Likeness = int (*)(const QString&, const QString&);

// Our entries as the window knows them: "@n" where given, else the entry
// as read of the same first letter (ByLetter) or the same text, each once.
std::vector<int> OursKnownAs(const Doc& base, const Doc& ours, Likeness likeness)
{
    std::vector<int> known(ours.Texts.size(), -1);
    std::vector<bool> used(base.Texts.size(), false);
    for (std::size_t o = 0; o < known.size(); ++o)
        if (ours.Known[o] >= 0) {
            known[o] = ours.Known[o];
            used[std::size_t(known[o])] = true;
        }
    for (std::size_t o = 0; o < known.size(); ++o) {
        if (known[o] >= 0 || ours.Known[o] != -1)
            continue;
        for (int b = 0; b < base.Texts.size(); ++b)
            if (!used[std::size_t(b)] && (likeness == ByLetter ? base.Texts[b][0] == ours.Texts[qsizetype(o)][0]
                                                               : base.Texts[b] == ours.Texts[qsizetype(o)])) {
                known[o] = b;
                used[std::size_t(b)] = true;
                break;
            }
    }
    return known;
}

struct Merge {
    Doc base, ours, theirs;
    MergeResult result;

    Merge(const char* b, const char* o, const char* t, Likeness likeness, bool blnTextIsIdentity = false)
        : base(b)
        , ours(o)
        , theirs(t)
    {
        MergeInput in;
        in.Base.Texts = base.Texts;
        in.Ours.Texts = ours.Texts;
        in.Theirs.Texts = theirs.Texts;
        if (base.Tree || ours.Tree || theirs.Tree) {
            in.Base.Parent = base.Parent;
            in.Ours.Parent = ours.Parent;
            in.Theirs.Parent = theirs.Parent;
        }
        in.OursBase = OursKnownAs(base, ours, likeness);
        in.Likeness = [this, likeness](int i, MergeSide side, int j) {
            return likeness(base.Texts[i], (side == MergeSide::Ours ? ours : theirs).Texts[j]);
        };
        in.TextIsIdentity = blnTextIsIdentity;
        result = MergeDocuments(in);
    }

    QString Text(const std::function<bool(int)>& oursFor) const
    {
        const std::vector<MergedEntry> merged = MergedEntries(result, oursFor);
        std::vector<std::vector<int>> held(merged.size() + 1);
        for (std::size_t k = 0; k < merged.size(); ++k) {
            // A container comes before what it holds.
            EXPECT_LT(merged[k].Parent, int(k));
            held[std::size_t(merged[k].Parent + 1)].push_back(int(k));
        }
        QStringList out;
        std::function<void(int)> walk = [&](int parent) {
            for (const int k : held[std::size_t(parent + 1)]) {
                const MergedEntry& e = merged[std::size_t(k)];
                out << (e.Side == MergeSide::Ours ? ours : theirs).Texts[e.Index];
                if (!held[std::size_t(k + 1)].empty()) {
                    out << QStringLiteral("[");
                    walk(k);
                    out << QStringLiteral("]");
                }
            }
        };
        walk(-1);
        return out.join(QLatin1Char(' '));
    }
    QString TextAll(bool blnOurs) const
    {
        return Text(std::function<bool(int)>([blnOurs](int) { return blnOurs; }));
    }
};

struct Row {
    const char* what;
    const char* base;
    const char* ours;
    const char* theirs;
    const char* yes; // each clash answered with ours
    const char* no;  // each clash answered with theirs; null: as yes
    int clashes;
};

void Check(const Row* rows, std::size_t count, Likeness likeness)
{
    for (std::size_t i = 0; i < count; ++i) {
        const Row& row = rows[i];
        // A history's entry is its text.
        const Merge merge(row.base, row.ours, row.theirs, likeness, likeness == ByText);
        EXPECT_EQ(int(merge.result.Clashes.size()), row.clashes) << row.what;
        EXPECT_EQ(merge.TextAll(true), QString::fromLatin1(row.yes)) << row.what << " (Yes)";
        EXPECT_EQ(merge.TextAll(false), QString::fromLatin1(row.no ? row.no : row.yes)) << row.what << " (No)";
    }
}

TEST(EntryMerge, KeepsEveryChangeThatTouchesAnotherEntry)
{
    static const Row rows[] = {
        {"nobody changed anything", "a b c d", "a b c d", "a b c d", "a b c d", nullptr, 0},
        {"only ours", "a b c d", "a b2 c d", "a b c d", "a b2 c d", nullptr, 0},
        {"only theirs", "a b c d", "a b c d", "a b c3 d", "a b c3 d", nullptr, 0},
        {"both changed other entries", "a b c d", "a b2 c d", "a b c d3", "a b2 c d3", nullptr, 0},
        {"ours changed one, theirs put one first", "a b c d", "a b2 c d", "m a b c d", "m a b2 c d", nullptr, 0},
        {"two appends keep both, theirs first", "a b c", "a b c x", "a b c y", "a b c y x", nullptr, 0},
        {"two inserts into one gap, theirs first", "a b c", "a x b c", "a y b c", "a y x b c", nullptr, 0},
        {"the same insert is kept once", "a b c", "a x b c", "a x b c", "a x b c", nullptr, 0},
        {"the same insert in two places is two entries (two submenu ends)", "a b c", "x a b c", "a b c x",
         "x a b c x", nullptr, 0},
        {"both made the same change", "a b c d", "a b2 c d", "a b2 c d", "a b2 c d", nullptr, 0},
        {"both removed the same", "a b c d", "a c d", "a c d", "a c d", nullptr, 0},
        {"overlapping removals", "a b c d e", "a d e", "a b e", "a e", nullptr, 0},
        {"ours removed one, theirs changed another", "a b c d", "a c d", "a b c d3", "a c d3", nullptr, 0},
        {"theirs inserted between entries ours removed", "a b c d", "a d", "a b x c d", "a x d", nullptr, 0},
        {"equal entries: ours are known", "a a b a a", "a@0 a@1 b x a@4", "m a a b a a", "m a a b x a", nullptr, 0},
        {"from nothing", "", "x", "y", "y x", nullptr, 0},
        {"all removed by ours, theirs unchanged", "a b c", "", "a b c", "", nullptr, 0},
        {"ours removed one and added one in its place, theirs changed it", "a b c", "a n c", "a b3 c", "a n c",
         "a b3 n c", 1},
        {"both changed one entry differently", "a b c d", "a b2 c d", "a b3 c d", "a b2 c d", "a b3 c d", 1},
        {"ours changed, theirs removed", "a b c d", "a b2 c d", "a c d", "a b2 c d", "a c d", 1},
        {"ours removed, theirs changed", "a b c d", "a c d", "a b3 c d", "a c d", "a b3 c d", 1},
        {"a clash leaves the other changes alone", "a b c d e f", "a2 b c d e2 f", "a3 b c d e f3",
         "a2 b c d e2 f3", "a3 b c d e2 f3", 1},
    };
    Check(rows, std::size(rows), ByLetter);
}

TEST(EntryMerge, AmongEqualEntriesEachSidesChangeStaysOnItsOwn)
{
    // Two equal entries: which one the other program changed is not known,
    // so its change goes to the one we left alone.
    static const Row rows[] = {
        {"we removed the second, they changed the second", "x s s y", "x s@1 y", "x s s2 y", "x s2 y", nullptr, 0},
        {"we removed the first, they changed the second", "x s s y", "x s@2 y", "x s s2 y", "x s2 y", nullptr, 0},
        {"we removed the second, they removed the first", "s x s y", "s@0 x y", "x s y", "x y", nullptr, 0},
        {"we changed one, they changed the other", "x s s y", "x s@1 s9@2 y", "x s8 s y", "x s8 s9 y", nullptr, 0},
        {"two equal side by side, each side removed one: one stays", "x s s y", "x s@2 y", "x s y", "x s y", nullptr, 0},
        {"... we changed the one we kept", "x s s y", "x s7@1 y", "x s y", "x s7 y", nullptr, 0},
        {"... we changed the second and removed the first", "x s s y", "x s7@2 y", "x s y", "x s7 y", nullptr, 0},
        {"the same in a menu, they put a copy of the last elsewhere", "T [ x s s y ] U [ z ]", "T [ x@1 s@3 y@4 ] U [ z@6 ]", "T [ x s y ] U [ y z ]", "T [ x s y ] U [ y z ]", nullptr, 0},
    };
    for (const Row& row : rows) {
        // Equal texts, told apart by nothing but their place.
        const Merge merge(row.base, row.ours, row.theirs, [](const QString& a, const QString& b) {
            return a.left(1) == b.left(1) ? TextLikeness(a, b) + 1 : 0;
        });
        EXPECT_EQ(int(merge.result.Clashes.size()), row.clashes) << row.what;
        EXPECT_EQ(merge.TextAll(true), QString::fromLatin1(row.yes)) << row.what;
        EXPECT_EQ(merge.TextAll(false), QString::fromLatin1(row.yes)) << row.what;
    }
}

// Equal entries are told apart by their place alone: the other program's
// copies are paired within the same container first, the nearest first,
// and never so that an entry nobody moved looks moved.
TEST(EntryMerge, EqualEntriesArePairedNearestFirst)
{
    static const Row rows[] = {
        {"ours moved two of four equal entries and the one after them out, theirs changed the second",
         "T [ a a g a a ]", "T [ a@4 a@5 ] a@1 a@2 g@3", "T [ a a2 g a a ]", "T [ a a ] a a2 g", nullptr, 0},
        // Which of two equal entries theirs took out is not known: never
        // the reading that moves ours past an entry nobody moved.
        {"ours changed the second of two equal entries, theirs took one out", "s x s", "s@0 x s9@2", "s x",
         "s x s9", "s x", 1},
        {"ours moved one of two equal entries into a container, theirs removed theirs and kept one at the top",
         "e [ ] A [ s s ]", "e [ s@2 ] A [ s@3 ]", "e [ ] s", "e [ s ] s", "e s", 1},
        {"... theirs changed the fourth", "T [ a a g a a ]", "T [ a@4 a@5 ] a@1 a@2 g@3", "T [ a a g a2 a ]",
         "T [ a2 a ] a a g", nullptr, 0},
        // Which copy is the entry as read is not known: the one left where
        // it stood is, and the user's move goes with it.
        {"ours moved one into a container, theirs put it last and an equal copy where it stood", "a k b T [ x ]",
         "a b T [ x k@1 ]", "a k b T [ x ] k", "a b T [ x k ] k", nullptr, 0},
    };
    Check(rows, std::size(rows), ByLetter);

    // Which entry as read each of the other program's entries is (ours unchanged).
    struct Pairs {
        const char* what;
        const char* base;
        const char* theirs;
        std::vector<int> theirsBase;
    };
    static const Pairs pairs[] = {
        {"one of two equal entries moved one up: the nearer", "s a b c d e s", "a b c d s e", {1, 2, 3, 4, 6, 5}},
        {"... moved one down: the nearer", "s a b c d e s", "a s b c d e", {1, 0, 2, 3, 4, 5}},
        {"within the same container first", "T [ s a ] U [ b s ]", "T [ a ] U [ s b ] s", {0, 2, 3, 5, 4, 1}},
        {"... also where what the containers hold changed", "T [ s a ] U [ b s ]", "T [ a2 ] U [ s b2 ] s",
         {0, 2, 3, 5, 4, 1}},
    };
    for (const Pairs& row : pairs) {
        const Merge merge(row.base, row.base, row.theirs, ByLetter);
        EXPECT_EQ(merge.result.TheirsBase, row.theirsBase) << row.what;
        EXPECT_TRUE(merge.result.Clashes.empty()) << row.what;
    }
}

TEST(EntryMerge, AMovedEntryIsTheSameEntryAtItsNewPlace)
{
    static const Row rows[] = {
        // A move and a change of one entry: both kept, no question.
        {"theirs put one first, ours changed it", "x y z", "x y z2", "z x y", "z2 x y", nullptr, 0},
        {"ours put one first, theirs changed it", "a b c d", "d a b c", "a b c d3", "d3 a b c", nullptr, 0},
        {"ours moved one up, theirs changed the one it passed", "a b c", "b a c", "a3 b c", "b a3 c", nullptr, 0},
        {"ours moved one up, theirs changed it", "a b c", "b a c", "a b3 c", "b3 a c", nullptr, 0},
        // A one-step move is one entry moved past one that stayed: the other
        // side's change of either never decides which, so an entry the other
        // side put into the same gap keeps its place beside the one that stayed.
        {"ours moved the last up, theirs changed it and put another last", "n t c e", "n t e c", "t c e3 n",
         "t e3 c n", nullptr, 0},
        {"ours moved one down past the last, theirs changed that and put another last", "n t x y", "n t y x",
         "t x y3 n", "t y3 x n", nullptr, 0},
        {"theirs moved the last up, ours changed it and put another last", "n t c e", "t c e2 n", "n t e c",
         "t e2 c n", nullptr, 0},
        {"ours moved and changed one, theirs changed another", "a b c d", "d2 a b c", "a b3 c d", "d2 a b3 c",
         nullptr, 0},
        {"ours moved one, theirs swapped two others", "a b c n d", "a b c d n", "b a c n d", "b a c d n", nullptr,
         0},
        {"both moved other entries", "a b c d e", "b a c d e", "a b c e d", "b a c e d", nullptr, 0},
        {"ours moved one down, theirs put the one it passed first", "a b c d", "a c b d", "c a b d", "c a b d",
         nullptr, 0},
        // Both moving one entry.
        {"both moved one the same way: once", "a b c d e", "d a b c e", "d a b c e", "d a b c e", nullptr, 0},
        {"both moved it the same way, each changed another", "a b c d e", "d a2 b c e", "d a b c e3",
         "d a2 b c e3", nullptr, 0},
        {"both moved it to different places", "a b c d e f", "d a b c e f", "a b c e f d", "d a b c e f",
         "a b c e f d", 1},
        {"both moved it apart, each changed it", "a b c d e f", "d2 a b c e f", "a b c e f d3", "d2 a b c e f",
         "a b c e f d3", 1},
        {"both moved it apart, ours changed it: the change stays either way", "a b c d e f", "a d2 b c e f",
         "d a b c e f", "a d2 b c e f", "d2 a b c e f", 1},
        {"ours put one first, theirs swapped it with the next: both kept", "a b c d e", "d a b c e", "a b c e d",
         "d a b c e", nullptr, 0},
        {"both swapped two entries alike", "a b c", "b a c", "b a c", "b a c", nullptr, 0},
        // A move against a removal is asked about.
        {"ours removed it, theirs moved it first", "a b c d", "a b c", "d a b c", "a b c", "d a b c", 1},
        {"ours moved it first, theirs removed it", "a b c d", "d a b c", "a b c", "d a b c", "a b c", 1},
        {"ours removed one, theirs moved another", "a b c d", "a b d", "d a b c", "d a b", nullptr, 0},
        // Theirs' look-alike of c after d is c moved: never d, which ours removed.
        {"ours removed one, theirs moved the one before it past it and changed it", "c d", "c@0", "d c2", "c2",
         nullptr, 0},
        {"a move up against a removal of the one it passed", "a b c", "b a c", "b c", "b c", nullptr, 0},
    };
    Check(rows, std::size(rows), ByLetter);
}

TEST(EntryMerge, ATreeIsOneDocument)
{
    static const Row rows[] = {
        {"ours moved an entry into a container, theirs removed it", "k T [ x ]", "T [ k x ]", "T [ x ]",
         "T [ k x ]", "T [ x ]", 1},
        {"ours moved it in, theirs put it first", "a b k T [ x ]", "a b T [ k x ]", "k a b T [ x ]",
         "a b T [ k x ]", "k a b T [ x ]", 1},
        // A swap of two is a move of either: the one that leaves both changes standing.
        {"ours moved it in, theirs swapped it with the one before", "a k T [ x ]", "a T [ k x ]", "k a T [ x ]",
         "a T [ k x ]", nullptr, 0},
        {"ours moved it in, theirs added an entry beside it", "a k T [ x ]", "a T [ k x ]", "a n k T [ x ]",
         "a n T [ k x ]", nullptr, 0},
        {"ours moved the container up, theirs removed the entry it passed", "k T [ x ]", "T [ x ] k", "T [ x ]",
         "T [ x ]", nullptr, 0},
        {"both moved it into one container: once", "k T [ x ]", "T [ x k ]", "T [ x k ]", "T [ x k ]", nullptr, 0},
        {"ours moved it into a container, theirs changed it where it was", "M [ k b ] S [ c ]", "M [ b ] S [ c k ]",
         "M [ k2 b ] S [ c ]", "M [ b ] S [ c k2 ]", nullptr, 0},
        {"ours changed an entry inside, theirs moved its container", "a T [ x ]", "a T [ x2 ]", "T [ x ] a",
         "T [ x2 ] a", nullptr, 0},
        {"ours removed a container theirs added to", "a T [ x ]", "a", "a T [ x y ]", "a", "a T [ x y ]", 1},
        {"ours removed a container theirs left alone", "a T [ x ] b", "a b", "a2 T [ x ] b", "a2 b", nullptr, 0},
        {"moves into each other are asked about", "N [ a ] S [ b ]", "S [ b N [ a ] ]", "N [ a S [ b ] ]",
         "S [ b N [ a ] ]", "N [ a S [ b ] ]", 2},
        {"an entry moved out of a container the other side removed", "a T [ x y ]", "a x T [ y ]", "a", "a x",
         "a", 1},
        // Equal entries in and out of a container: the one moved and changed
        // within its own container is the one theirs kept, not the copy in the
        // container it removed.
        {"theirs removed a container and moved and changed an equal entry outside it", "T [ k ] a k b",
         "T [ k ] a k2@3 b", "a b k3", "a b k2", "a b k3", 1},
    };
    Check(rows, std::size(rows), ByLetter);
}

// Alike by the first letter alone (a weak likeness), known by the first
// two wherever it stands ("gx" and "gx2" are one entry).
int ByTwoLetters(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty() || a[0] != b[0])
        return 0;
    return a.size() > 1 && b.size() > 1 && a[1] == b[1] ? kStrongLikeness : 1 + TextLikeness(a, b);
}

TEST(EntryMerge, AlikeAloneIsTheSameEntryOnlyInTheSameContainer)
{
    // The document's order runs on from one container into the next: the
    // entry theirs removed from A is not the look-alike it put after A, nor
    // the first of the next container, even where both containers are
    // paired only by likeness.
    static const Row rows[] = {
        {"ours changed gx, theirs removed it and put gz after its container", "A [ gx ] B [ c ]",
         "A [ gy@1 ] B [ c ]", "A [ ] gz B [ c ]", "A [ gy ] gz B [ c ]", "A gz B [ c ]", 1},
        {"... put gz first in the next container, renamed", "A [ gx ] B [ c ]", "A [ gy@1 ] B [ c ]",
         "A [ ] Bn [ gz c ]", "A [ gy ] Bn [ gz c ]", "A Bn [ gz c ]", 1},
        {"... both containers renamed there", "A [ gx ] B [ c ]", "A [ gy@1 ] B [ c ]", "An [ ] Bn [ gz c ]",
         "An [ gy ] Bn [ gz c ]", "An Bn [ gz c ]", 1},
        // gz taken first for gx and undone: it is gw's, changed.
        {"... gz is the next container's gw changed", "A [ gx ] B [ gw c ]", "A [ gy@1 ] B [ gv@3 c ]",
         "An [ ] Bn [ gz c ]", "An [ gy ] Bn [ gv c ]", "An Bn [ gz c ]", 2},
        {"a look-alike in the same container is that entry changed", "A [ gx ] B [ c ]", "A [ gy@1 ] B [ c ]",
         "A [ gz ] B [ c ]", "A [ gy ] B [ c ]", "A [ gz ] B [ c ]", 1},
        {"... in the same container renamed there", "A [ gx ] B [ c ]", "A [ gy@1 ] B [ c ]", "An [ gz ] B [ c ]",
         "An [ gy ] B [ c ]", "An [ gz ] B [ c ]", 1},
        {"an entry known wherever it stands moved into the next container and changed", "A [ gx ] B [ c ]",
         "A [ gx ] B [ c2@3 ]", "A [ ] B [ gx2 c ]", "A B [ gx2 c2 ]", nullptr, 0},
        // The common end of the two documents pairs cb as read with the copy
        // theirs put after Qa, while neither container is paired yet.
        {"theirs took out one of two equal entries and put a copy of the last after the container, ours took out "
         "the other",
         "Pa [ Qa [ ca ca cb ] e ]", "Pa@0 [ Qa@1 [ ca@3 cb@4 ] e@5 ]", "Pa2 [ Qa2 [ ca cb ] cb e ]",
         "Pa2 [ Qa2 [ ca cb ] cb e ]", nullptr, 0},
    };
    Check(rows, std::size(rows), ByTwoLetters);
}

TEST(EntryMerge, AHistoryPairsByLikenessNeverByPlace)
{
    // Histories have one field: the other program's entry changed in place
    // is the one like it between the same neighbours; the host puts a used
    // entry first.
    static const Row rows[] = {
        {"renamed by ours, put first by the host", R"(C:\Projects\src\ C:\Projects\ C:\)",
         R"(C:\Projects\src\ C:\Projects\ D:\Mine\@2)", R"(C:\ C:\Projects\src\ C:\Projects\)",
         R"(D:\Mine\ C:\Projects\src\ C:\Projects\)", nullptr, 0},
        {"removed by ours, put first by the host", R"(C:\Projects\src\ C:\Projects\ C:\)",
         R"(C:\Projects\src\ C:\Projects\)", R"(C:\ C:\Projects\src\ C:\Projects\)",
         R"(C:\Projects\src\ C:\Projects\)", R"(C:\ C:\Projects\src\ C:\Projects\)", 1},
        {"ours removed one and renamed its parent, the host dropped the first",
         R"(C:\Projects\src\ C:\Projects\ C:\)", R"(C:\Projects\src2\@1 C:\)", R"(C:\Projects\ C:\)",
         R"(C:\Projects\src2\ C:\)", nullptr, 0},
        {"renamed to the folder the host just put first: once", R"(C:\x\ C:\y\ C:\z\)",
         R"(C:\x\ C:\new\@1 C:\z\)", R"(C:\new\ C:\x\ C:\y\ C:\z\)", R"(C:\new\ C:\x\ C:\z\)", nullptr, 0},
        {"renamed and moved up by us while the host puts it first", "aa bb cc dd", "aa dd2@3 bb cc",
         "dd aa bb cc", "aa dd2 bb cc", "dd2 aa bb cc", 1},
        {"a run the host rewrote keeps each entry's identity", R"(c:\a\ c:\b\ c:\c\ c:\d\ c:\e\)",
         R"(c:\a\ c:\b\ c:\d\ c:\e\)", R"(C:\new\ C:\a\ C:\b\ C:\c\ C:\d\)", R"(C:\new\ C:\a\ C:\b\ C:\d\)",
         R"(C:\new\ C:\a\ C:\b\ C:\c\ C:\d\)", 1},
        {"ours changed one and added one after it, theirs changed it", "alpha beta gamma",
         "alpha betax@1 new gamma", "alpha betay gamma", "alpha betax new gamma", "alpha betay new gamma", 1},
        {"ours changed one and removed the next, theirs changed the first", "alpha beta gamma delta",
         "alpha betax@1 delta", "alpha betay gamma delta", "alpha betax delta", "alpha betay delta", 1},
        {"ours removed one, theirs changed it and added one", "alpha beta gamma", "alpha gamma",
         "alpha host betay gamma", "alpha host gamma", "alpha host betay gamma", 1},
        {"the likeliest is the changed one, not the first", "alpha beta", "new alphax@0 beta", "alphay beta",
         "new alphax beta", "new alphay beta", 1},
        {"one folder added by both in two places: once, where the host has it", "alpha beta", "alpha new beta",
         "new alpha beta", "new alpha beta", nullptr, 0},
    };
    Check(rows, std::size(rows), ByText);
}

// Entries of fields "caption|command|hotkey": each field merges on its own.
struct FieldMerge {
    QStringList base, ours, theirs;
    MergeResult result;

    static std::vector<QStringList> Fields(const QStringList& texts)
    {
        std::vector<QStringList> out;
        for (const QString& text : texts)
            out.push_back(text.split(QLatin1Char('|')));
        return out;
    }

    FieldMerge(QStringList b, QStringList o, QStringList t, std::vector<std::uint64_t> groups = {})
        : base(std::move(b))
        , ours(std::move(o))
        , theirs(std::move(t))
    {
        MergeInput in;
        in.Base = {base, {}, Fields(base)};
        in.Ours = {ours, {}, Fields(ours)};
        in.Theirs = {theirs, {}, Fields(theirs)};
        for (int i = 0; i < ours.size(); ++i)
            in.OursBase.push_back(i < base.size() ? i : -1);
        in.FieldGroups = std::move(groups);
        in.Likeness = [this](int i, MergeSide side, int j) {
            const QStringList x = base[i].split(QLatin1Char('|'));
            const QStringList y = (side == MergeSide::Ours ? ours : theirs)[j].split(QLatin1Char('|'));
            return x[0] == y[0] || x[1] == y[1] ? kStrongLikeness : 0;
        };
        result = MergeDocuments(in);
    }

    QStringList Text(bool blnOurs) const
    {
        QStringList out;
        for (const MergedEntry& e : MergedEntries(result, blnOurs)) {
            QStringList fields = (e.Side == MergeSide::Ours ? ours : theirs)[e.Index].split(QLatin1Char('|'));
            if (e.Other >= 0) {
                const QStringList other = (e.Side == MergeSide::Ours ? theirs : ours)[e.Other].split(QLatin1Char('|'));
                for (int f = 0; f < fields.size(); ++f)
                    if (e.FromOther & FieldBit(f))
                        fields[f] = other[f];
            }
            out << fields.join(QLatin1Char('|'));
        }
        return out;
    }
};

TEST(EntryMerge, FieldsMergeOneByOne)
{
    {
        // Ours renamed it, theirs gave it another command: both kept.
        const FieldMerge m({"Calc|calc.exe|", "Notes|notes.exe|"}, {"Calculator|calc.exe|", "Notes|notes.exe|"},
                           {"Calc|calc2.exe|", "Notes|notes.exe|"});
        EXPECT_TRUE(m.result.Clashes.empty());
        EXPECT_EQ(m.Text(true), (QStringList{"Calculator|calc2.exe|", "Notes|notes.exe|"}));
    }
    {
        // A hotkey given away against a rename: both kept.
        const FieldMerge m({"Calc|calc.exe|F2"}, {"Calc|calc.exe|"}, {"Calculator|calc.exe|F2"});
        EXPECT_TRUE(m.result.Clashes.empty());
        EXPECT_EQ(m.Text(false), (QStringList{"Calculator|calc.exe|"}));
    }
    {
        // Both renamed it differently, theirs gave it a hotkey too: only
        // the caption is asked about; the hotkey is theirs either way.
        const FieldMerge m({"Calc|calc.exe|"}, {"Calculator|calc.exe|"}, {"Rechner|calc.exe|F5"});
        ASSERT_EQ(m.result.Clashes.size(), 1u);
        EXPECT_EQ(m.result.Clashes.front().Fields, FieldBit(0));
        EXPECT_EQ(m.Text(true), (QStringList{"Calculator|calc.exe|F5"}));
        EXPECT_EQ(m.Text(false), (QStringList{"Rechner|calc.exe|F5"}));
    }
}

TEST(EntryMerge, ACommandAndItsParametersMergeAsOneField)
{
    // caption|command|parameters|hotkey, command and parameters one group.
    struct Row {
        const char* What;
        QStringList Ours, Theirs;
        bool Asked;
        QStringList Yes, No; // the merged entry for each answer (one when not asked)
    };
    const QStringList base{"Calc|calc.exe||F2"};
    const Row rows[] = {
        {"ours the command, theirs the parameters", {"Calc|mspaint.exe||F2"}, {"Calc|calc.exe|/scientific|F2"}, true,
         {"Calc|mspaint.exe||F2"}, {"Calc|calc.exe|/scientific|F2"}},
        {"theirs the command, ours the parameters", {"Calc|calc.exe|/s|F2"}, {"Calc|calc2.exe||F2"}, true,
         {"Calc|calc.exe|/s|F2"}, {"Calc|calc2.exe||F2"}},
        {"both the command, apart, one the hotkey too", {"Calc|a.exe||F2"}, {"Calc|b.exe||F5"}, true,
         {"Calc|a.exe||F5"}, {"Calc|b.exe||F5"}},
        {"one side both, the other the caption", {"Calc|mspaint.exe|/x|F2"}, {"Calculator|calc.exe||F2"}, false,
         {"Calculator|mspaint.exe|/x|F2"}, {}},
        {"one side the parameters, the other the hotkey", {"Calc|calc.exe||F9"}, {"Calc|calc.exe|/s|F2"}, false,
         {"Calc|calc.exe|/s|F9"}, {}},
        {"both the same command and parameters", {"Calc|c.exe|/s|F2"}, {"Calc|c.exe|/s|F3"}, false,
         {"Calc|c.exe|/s|F3"}, {}},
        {"the same command, parameters only theirs", {"Calc|c.exe||F2"}, {"Calc|c.exe|/s|F2"}, true,
         {"Calc|c.exe||F2"}, {"Calc|c.exe|/s|F2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.What);
        const FieldMerge m(base, row.Ours, row.Theirs, {FieldBit(1) | FieldBit(2)});
        if (!row.Asked) {
            EXPECT_TRUE(m.result.Clashes.empty());
            EXPECT_EQ(m.Text(true), row.Yes);
            continue;
        }
        ASSERT_EQ(m.result.Clashes.size(), 1u);
        EXPECT_EQ(m.result.Clashes.front().Fields, FieldBit(1) | FieldBit(2));
        EXPECT_EQ(m.Text(true), row.Yes);
        EXPECT_EQ(m.Text(false), row.No);
    }
    // Without the group the fields mix: what neither side wrote.
    const FieldMerge mixed(base, {"Calc|mspaint.exe||F2"}, {"Calc|calc.exe|/scientific|F2"});
    EXPECT_TRUE(mixed.result.Clashes.empty());
    EXPECT_EQ(mixed.Text(true), (QStringList{"Calc|mspaint.exe|/scientific|F2"}));
}

TEST(EntryMerge, OursIsKnownNotGuessed)
{
    // Ours moved Bravo down one, theirs put Charlie first: no question, and
    // Bravo still after Charlie.
    const Merge moved("Alpha Bravo Charlie Delta", "Alpha Charlie Bravo Delta", "Charlie Alpha Bravo Delta", ByLetter);
    EXPECT_TRUE(moved.result.Clashes.empty());
    EXPECT_EQ(moved.TextAll(true), QStringLiteral("Charlie Alpha Bravo Delta"));
    // Ours replaced an entry by a look-alike new one: the new one is never the old one changed.
    const Merge replaced("a b c", "a b2@- c", "a b3 c", ByLetter);
    ASSERT_EQ(replaced.result.Clashes.size(), 1u);
    EXPECT_EQ(replaced.result.Clashes.front().Ours, -1);
    EXPECT_EQ(replaced.TextAll(false), QStringLiteral("a b3 b2 c"));
}

TEST(EntryMerge, AClashNamesWhatEachSideDid)
{
    const Merge moved("a b c d", "d a b c", "a b c", ByLetter);
    ASSERT_EQ(moved.result.Clashes.size(), 1u);
    const MergeClash& clash = moved.result.Clashes.front();
    EXPECT_EQ(clash.Base, 3);
    EXPECT_EQ(clash.Ours, 0);
    EXPECT_EQ(clash.Theirs, -1);
    EXPECT_EQ(clash.OursDid, unsigned(EntryMoved));
    EXPECT_EQ(clash.TheirsDid, unsigned(EntryRemoved));

    const Merge both("a b c d e f", "d2 a b c e f", "a b c e f d3", ByLetter);
    ASSERT_EQ(both.result.Clashes.size(), 1u);
    EXPECT_EQ(both.result.Clashes.front().OursDid, unsigned(EntryMoved | EntryChanged));
    EXPECT_EQ(both.result.Clashes.front().TheirsDid, unsigned(EntryMoved | EntryChanged));
    EXPECT_TRUE(both.result.Clashes.front().PlaceClash);
    // The map tells which entry as read each side's entry is.
    EXPECT_EQ(both.result.OursBase, (std::vector<int>{3, 0, 1, 2, 4, 5}));
    EXPECT_EQ(both.result.TheirsBase, (std::vector<int>{0, 1, 2, 4, 5, 3}));
}

TEST(EntryMerge, EachClashTakesItsOwnAnswer)
{
    const Merge merge("a b c d", "a b2 c d2", "a b3 c", ByLetter);
    ASSERT_EQ(merge.result.Clashes.size(), 2u); // b both changed; d ours changed, theirs removed
    EXPECT_EQ(merge.Text([](int c) { return c == 0; }), QStringLiteral("a b2 c"));
    EXPECT_EQ(merge.Text([](int c) { return c != 0; }), QStringLiteral("a b3 c d2"));
}

TEST(EntryMerge, LargeListsWithScatteredChangesMergeWithoutClash)
{
    // A long history: ours edits every 100th entry, theirs puts new ones
    // first, moves some used ones to the top and drops from the end, as the host does.
    QStringList base;
    for (int i = 0; i < 20000; ++i)
        base << QStringLiteral("C:\\folder %1\\").arg(i);
    QStringList ours = base;
    for (int i = 50; i < ours.size() - 100; i += 100)
        ours[i] += QStringLiteral("edited\\");
    QStringList theirs = base;
    for (int i = 0; i < 30; ++i)
        theirs.prepend(QStringLiteral("D:\\new %1\\").arg(i));
    for (const int used : {7050, 12050})
        theirs.move(used + 30, 0);
    theirs.erase(theirs.end() - 30, theirs.end());
    // Ours edited values where they stand: known by number.
    const MergeResult result = MergeEntries(base, ours, theirs, {}, [&](int b, MergeSide side, int i) {
        return TextLikeness(base[b], (side == MergeSide::Ours ? ours : theirs)[i]);
    });
    ASSERT_TRUE(result.Clashes.empty());
    QStringList merged;
    for (const MergedEntry& e : MergedEntries(result, true))
        merged << (e.Side == MergeSide::Ours ? ours : theirs)[e.Index];
    QHash<QString, int> at;
    for (int i = 0; i < base.size(); ++i)
        at.insert(base[i], i);
    QStringList expected = theirs;
    for (QString& entry : expected)
        if (const int i = at.value(entry, -1); i >= 50 && i % 100 == 50 && i < base.size() - 100)
            entry += QStringLiteral("edited\\");
    EXPECT_EQ(merged, expected);
}

TEST(EntryMerge, TextLikenessCountsTheCommonStartAndEnd)
{
    EXPECT_EQ(TextLikeness(u"C:\\work", u"C:\\work2"), 7);
    EXPECT_EQ(TextLikeness(u"abcXdef", u"abcYdef"), 6);
    EXPECT_EQ(TextLikeness(u"aaa", u"aa"), 2); // never more than the shorter
    EXPECT_EQ(TextLikeness(u"", u"x"), 0);
    EXPECT_EQ(TextLikeness(u"new", u"beta"), 0);
}

// Lists too long to weigh every pair: entries that share a key (a caption,
// a command) are still weighed wherever they stand, so one moved far and
// changed stays itself.
TEST(EntryMerge, AnEntryMovedFarInALongListIsKnownByItsKey)
{
    QStringList base;
    for (int i = 0; i < 1000; ++i)
        base << QStringLiteral("%1 item").arg(i);
    // The other program renamed every entry and moved the sixth to the end.
    QStringList theirs;
    for (int i = 0; i < 1000; ++i)
        if (i != 5)
            theirs << QStringLiteral("%1 entry").arg(i);
    theirs << QStringLiteral("5 entry");
    const auto number = [](const QString& text) { return text.section(QLatin1Char(' '), 0, 0); };
    const EntryLikeness likeness = [&](int b, MergeSide side, int i) {
        const QString& other = (side == MergeSide::Ours ? base : theirs)[i];
        return number(base[b]) == number(other) ? kStrongLikeness : 0;
    };
    const EntryKeys keys = [&](MergeSide side, int i, std::vector<size_t>& out) {
        out.push_back(qHash(number((side == MergeSide::Theirs ? theirs : base)[i])));
    };
    for (const bool blnKeys : {true, false}) {
        SCOPED_TRACE(blnKeys ? "with keys" : "without");
        const MergeResult result = MergeEntries(base, base, theirs, {}, likeness, false, blnKeys ? keys : EntryKeys());
        EXPECT_TRUE(result.Clashes.empty());
        // Only a key finds it that far away; without one it is a removal and an insertion.
        EXPECT_EQ(result.TheirsBase.back(), blnKeys ? 5 : -1);
        QStringList merged;
        for (const MergedEntry& e : MergedEntries(result, true))
            merged << (e.Side == MergeSide::Ours ? base : theirs)[e.Index];
        EXPECT_EQ(merged, theirs);
    }
}

} // namespace
