#include "common/mEntryMerge.h"

#include <gtest/gtest.h>

namespace {

// Each letter is an entry.
QStringList Entries(const char* letters)
{
    QStringList out;
    for (const char* c = letters; *c; ++c)
        out << QString(QLatin1Char(*c));
    return out;
}

QString Join(const QStringList& list, int begin, int end)
{
    QString out;
    for (int i = begin; i < end; ++i)
        out += list[i];
    return out;
}

// The merge written out: a clash as "<ours|theirs>".
QString Merged(const char* base, const char* ours, const char* theirs)
{
    const QStringList b = Entries(base), o = Entries(ours), t = Entries(theirs);
    QString out;
    for (const MergePiece& piece : MergeEntries(b, o, t)) {
        if (piece.Clash) {
            EXPECT_EQ(Join(b, piece.BaseBegin, piece.BaseEnd).size(), piece.BaseEnd - piece.BaseBegin);
            out += QLatin1Char('<') + Join(o, piece.OursBegin, piece.OursEnd) + QLatin1Char('|') +
                   Join(t, piece.TheirsBegin, piece.TheirsEnd) + QLatin1Char('>');
            continue;
        }
        const QStringList& side = piece.Side == MergeSide::Base ? b : piece.Side == MergeSide::Ours ? o : t;
        EXPECT_LT(piece.Begin, piece.End);
        out += Join(side, piece.Begin, piece.End);
    }
    return out;
}

struct Case {
    const char* what;
    const char* base;
    const char* ours;
    const char* theirs;
    const char* merged;
};

TEST(EntryMerge, KeepsEveryChangeThatTouchesAnotherEntry)
{
    const Case cases[] = {
        {"nobody changed anything", "abcd", "abcd", "abcd", "abcd"},
        {"only ours", "abcd", "aXcd", "abcd", "aXcd"},
        {"only theirs", "abcd", "abcd", "abYd", "abYd"},
        {"both changed other entries", "abcd", "aXcd", "abcY", "aXcY"},
        {"ours renamed, theirs put one first", "abcd", "aXcd", "Mabcd", "MaXcd"},
        {"history: theirs moved one to the top", "abcmd", "aXcmd", "mabcd", "maXcd"},
        {"ours changed the first, theirs inserted before it", "abcd", "Xbcd", "Mabcd", "MXbcd"},
        {"ours changed the last, theirs appended", "abcd", "abcX", "abcdN", "abcXN"},
        {"two appends keep both, theirs first", "abc", "abcX", "abcY", "abcYX"},
        {"two inserts into one gap, theirs first", "abc", "aXbc", "aYbc", "aYXbc"},
        {"the same insert is kept once", "abc", "aXbc", "aXbc", "aXbc"},
        {"both made the same change", "abcd", "aXcd", "aXcd", "aXcd"},
        {"both removed the same", "abcd", "acd", "acd", "acd"},
        {"overlapping removals", "abcde", "ade", "abe", "ae"},
        {"ours removed, theirs changed another", "abcd", "acd", "abcY", "acY"},
        {"ours moved one, theirs swapped two others", "abcNd", "abcdN", "bacNd", "bacdN"},
        {"theirs inserted between entries ours removed", "abcd", "ad", "abXcd", "aXd"},
        {"duplicates match by content", "aabaa", "aabXa", "Maabaa", "MaabXa"},
        {"from nothing", "", "X", "Y", "YX"},
        {"all removed by ours, theirs unchanged", "abc", "", "abc", ""},
        {"both changed one entry differently", "abcd", "aXcd", "aYcd", "a<X|Y>cd"},
        {"ours changed, theirs removed", "abcd", "aXcd", "acd", "a<X|>cd"},
        {"ours removed, theirs changed", "abcd", "acd", "aYcd", "a<|Y>cd"},
        {"a clash leaves the other changes alone", "abcdef", "XbcdEf", "YbcdeZ", "<X|Y>bcdEZ"},
        {"changes side by side are no clash", "abcdef", "XbcdEf", "aYcdeZ", "XYcdEZ"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Merged(c.base, c.ours, c.theirs), QString::fromLatin1(c.merged)) << c.what;
}

TEST(EntryMerge, EachClashTakesTheAnsweredSide)
{
    const QStringList base = Entries("abcdef");
    const QStringList ours = Entries("XbcdEf");
    const QStringList theirs = Entries("YbcdeZ");
    const std::vector<MergePiece> pieces = MergeEntries(base, ours, theirs);
    EXPECT_EQ(MergeClashCount(pieces), 1);
    auto render = [&](bool blnOurs) {
        QString out;
        for (const MergedEntry& e : MergedEntries(pieces, blnOurs))
            out += (e.Side == MergeSide::Base ? base : e.Side == MergeSide::Ours ? ours : theirs)[e.Index];
        return out;
    };
    EXPECT_EQ(render(true), QStringLiteral("XbcdEZ"));
    EXPECT_EQ(render(false), QStringLiteral("YbcdEZ"));
}

TEST(EntryMerge, LargeListsWithScatteredChangesMergeWithoutClash)
{
    // A long history: ours edits every 100th entry, theirs puts new ones
    // first and drops from the end, as the host does.
    QStringList base;
    for (int i = 0; i < 20000; ++i)
        base << QStringLiteral("C:\\folder %1").arg(i);
    QStringList ours = base;
    for (int i = 50; i < ours.size() - 100; i += 100)
        ours[i] += QStringLiteral(" edited");
    QStringList theirs = base;
    for (int i = 0; i < 30; ++i)
        theirs.prepend(QStringLiteral("D:\\new %1").arg(i));
    theirs.erase(theirs.end() - 30, theirs.end());
    const std::vector<MergePiece> pieces = MergeEntries(base, ours, theirs);
    ASSERT_EQ(MergeClashCount(pieces), 0);
    QStringList merged;
    for (const MergedEntry& e : MergedEntries(pieces, true))
        merged << (e.Side == MergeSide::Base ? base : e.Side == MergeSide::Ours ? ours : theirs)[e.Index];
    QStringList expected = theirs;
    for (int i = 50; i < base.size() - 100; i += 100)
        expected[i + 30] += QStringLiteral(" edited");
    EXPECT_EQ(merged, expected);
}

} // namespace
