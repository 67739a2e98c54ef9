#include "common/mEntryMerge.h"

#include <gtest/gtest.h>

#include <QHash>

#include <algorithm>

namespace {

// Entries as written in a list: one per word.
QStringList Words(const char* words)
{
    return QString::fromLatin1(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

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

struct Merge {
    QStringList base, ours, theirs;
    MergeResult result;

    Merge(const char* b, const char* o, const char* t, Likeness likeness, bool blnTextIsIdentity = false)
        : base(Words(b))
        , ours(Words(o))
        , theirs(Words(t))
    {
        result = MergeEntries(base, ours, theirs, [&](int i, MergeSide side, int j) {
            return likeness(base[i], (side == MergeSide::Ours ? ours : theirs)[j]);
        }, blnTextIsIdentity);
    }

    QString Text(bool blnOurs) const
    {
        QStringList out;
        for (const MergedEntry& e : MergedEntries(result, blnOurs))
            out << (e.Side == MergeSide::Base ? base : e.Side == MergeSide::Ours ? ours : theirs)[e.Index];
        return out.join(QLatin1Char(' '));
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
        EXPECT_EQ(merge.Text(true), QString::fromLatin1(row.yes)) << row.what << " (Yes)";
        EXPECT_EQ(merge.Text(false), QString::fromLatin1(row.no ? row.no : row.yes)) << row.what << " (No)";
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
        {"duplicates match by content", "a a b a a", "a a b x a", "m a a b a a", "m a a b x a", nullptr, 0},
        {"from nothing", "", "x", "y", "y x", nullptr, 0},
        {"all removed by ours, theirs unchanged", "a b c", "", "a b c", "", nullptr, 0},
        {"both changed one entry differently", "a b c d", "a b2 c d", "a b3 c d", "a b2 c d", "a b3 c d", 1},
        {"ours changed, theirs removed", "a b c d", "a b2 c d", "a c d", "a b2 c d", "a c d", 1},
        {"ours removed, theirs changed", "a b c d", "a c d", "a b3 c d", "a c d", "a b3 c d", 1},
        {"a clash leaves the other changes alone", "a b c d e f", "a2 b c d e2 f", "a3 b c d e f3",
         "a2 b c d e2 f3", "a3 b c d e2 f3", 1},
    };
    Check(rows, std::size(rows), ByLetter);
}

TEST(EntryMerge, AMovedEntryIsTheSameEntryAtItsNewPlace)
{
    static const Row rows[] = {
        // A move and a change of one entry: both kept, no question.
        {"theirs put one first, ours changed it", "x y z", "x y z2", "z x y", "z2 x y", nullptr, 0},
        {"ours put one first, theirs changed it", "a b c d", "d a b c", "a b c d3", "d3 a b c", nullptr, 0},
        {"ours moved one up, theirs changed the one it passed", "a b c", "b a c", "a3 b c", "b a3 c", nullptr, 0},
        {"ours moved one up, theirs changed it", "a b c", "b a c", "a b3 c", "b3 a c", nullptr, 0},
        {"ours moved and changed one, theirs changed another", "a b c d", "d2 a b c", "a b3 c d", "d2 a b3 c",
         nullptr, 0},
        {"ours moved one, theirs swapped two others", "a b c n d", "a b c d n", "b a c n d", "b a c d n", nullptr,
         0},
        {"both moved other entries", "a b c d e", "b a c d e", "a b c e d", "b a c e d", nullptr, 0},
        // Both moving one entry.
        {"both moved one the same way: once", "a b c d e", "d a b c e", "d a b c e", "d a b c e", nullptr, 0},
        {"both moved it the same way, each changed another", "a b c d e", "d a2 b c e", "d a b c e3",
         "d a2 b c e3", nullptr, 0},
        {"both moved it to different places", "a b c d e f", "d a b c e f", "a b c e f d", "d a b c e f",
         "a b c e f d", 1},
        {"both moved it apart, each changed it", "a b c d e f", "d2 a b c e f", "a b c e f d3", "d2 a b c e f",
         "a b c e f d3", 1},
        {"ours put one first, theirs swapped it with the next: both kept", "a b c d e", "d a b c e", "a b c e d",
         "d a b c e", nullptr, 0},
        {"both swapped two entries alike", "a b c", "b a c", "b a c", "b a c", nullptr, 0},
        // A move against a removal is asked about.
        {"ours removed it, theirs moved it first", "a b c d", "a b c", "d a b c", "a b c", "d a b c", 1},
        {"ours moved it first, theirs removed it", "a b c d", "d a b c", "a b c", "d a b c", "a b c", 1},
        {"ours removed one, theirs moved another", "a b c d", "a b d", "d a b c", "d a b", nullptr, 0},
        {"a move up against a removal of the one it passed", "a b c", "b a c", "b c", "b c", nullptr, 0},
    };
    Check(rows, std::size(rows), ByLetter);
}

TEST(EntryMerge, AHistoryPairsByLikenessNeverByPlace)
{
    // Histories have one field: an entry changed in place is the one like
    // it between the same neighbours; the host puts a used entry first.
    static const Row rows[] = {
        {"renamed by ours, put first by the host", R"(C:\Projects\src\ C:\Projects\ C:\)",
         R"(C:\Projects\src\ C:\Projects\ D:\Mine\)", R"(C:\ C:\Projects\src\ C:\Projects\)",
         R"(D:\Mine\ C:\Projects\src\ C:\Projects\)", nullptr, 0},
        {"removed by ours, put first by the host", R"(C:\Projects\src\ C:\Projects\ C:\)",
         R"(C:\Projects\src\ C:\Projects\)", R"(C:\ C:\Projects\src\ C:\Projects\)",
         R"(C:\Projects\src\ C:\Projects\)", R"(C:\ C:\Projects\src\ C:\Projects\)", 1},
        {"a run the host rewrote keeps each entry's identity", R"(c:\a\ c:\b\ c:\c\ c:\d\ c:\e\)",
         R"(c:\a\ c:\b\ c:\d\ c:\e\)", R"(C:\new\ C:\a\ C:\b\ C:\c\ C:\d\)", R"(C:\new\ C:\a\ C:\b\ C:\d\)",
         R"(C:\new\ C:\a\ C:\b\ C:\c\ C:\d\)", 1},
        {"ours changed one and added one after it, theirs changed it", "alpha beta gamma",
         "alpha betax new gamma", "alpha betay gamma", "alpha betax new gamma", "alpha betay new gamma", 1},
        {"ours changed one and removed the next, theirs changed the first", "alpha beta gamma delta",
         "alpha betax delta", "alpha betay gamma delta", "alpha betax delta", "alpha betay delta", 1},
        {"ours removed one, theirs changed it and added one", "alpha beta gamma", "alpha gamma",
         "alpha host betay gamma", "alpha host gamma", "alpha host betay gamma", 1},
        {"the likeliest is the changed one, not the first", "alpha beta", "new alphax beta", "alphay beta",
         "new alphax beta", "new alphay beta", 1},
        {"one folder added by both in two places: once, where the host has it", "alpha beta", "alpha new beta",
         "new alpha beta", "new alpha beta", nullptr, 0},
    };
    Check(rows, std::size(rows), ByText);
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
    // The map tells which entry as read each side's entry is.
    EXPECT_EQ(both.result.OursBase, (std::vector<int>{3, 0, 1, 2, 4, 5}));
    EXPECT_EQ(both.result.TheirsBase, (std::vector<int>{0, 1, 2, 4, 5, 3}));
}

TEST(EntryMerge, EachClashTakesItsOwnAnswer)
{
    const Merge merge("a b c d", "a b2 c d2", "a b3 c", ByLetter);
    ASSERT_EQ(merge.result.Clashes.size(), 2u); // b both changed; d ours changed, theirs removed
    auto render = [&](bool first, bool second) {
        QStringList out;
        for (const MergedEntry& e : MergedEntries(merge.result, [&](int c) { return c == 0 ? first : second; }))
            out << (e.Side == MergeSide::Ours ? merge.ours : merge.theirs)[e.Index];
        return out.join(QLatin1Char(' '));
    };
    EXPECT_EQ(render(true, false), QStringLiteral("a b2 c"));
    EXPECT_EQ(render(false, true), QStringLiteral("a b3 c d2"));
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
    const MergeResult result = MergeEntries(base, ours, theirs, [&](int b, MergeSide side, int i) {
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

} // namespace

namespace {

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
        const MergeResult result = MergeEntries(base, base, theirs, likeness, false, blnKeys ? keys : EntryKeys());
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
