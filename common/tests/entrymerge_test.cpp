#include "common/mEntryMerge.h"

#include <gtest/gtest.h>

#include <algorithm>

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

// Entries as written in a history: one per word.
QStringList Words(const char* words)
{
    return QString::fromLatin1(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

// Likeness by the entries' texts, as the section writer gives it for a history.
EntryLikeness ByText(const QStringList& base, const QStringList& ours, const QStringList& theirs)
{
    return [&](int b, MergeSide side, int i) {
        return TextLikeness(base[b], (side == MergeSide::Ours ? ours : theirs)[i]);
    };
}

// The merge written out: a clash as "<ours|theirs>".
QString Merged(const char* base, const char* ours, const char* theirs, bool blnLikeness = true)
{
    const QStringList b = Entries(base), o = Entries(ours), t = Entries(theirs);
    QString out;
    for (const MergePiece& piece : MergeEntries(b, o, t, blnLikeness ? ByText(b, o, t) : EntryLikeness())) {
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
    for (const Case& c : cases) {
        EXPECT_EQ(Merged(c.base, c.ours, c.theirs), QString::fromLatin1(c.merged)) << c.what;
        // A caller that pairs clashing entries itself gets the same where
        // nothing clashes.
        if (!QByteArray(c.merged).contains('<'))
            EXPECT_EQ(Merged(c.base, c.ours, c.theirs, false), QString::fromLatin1(c.merged)) << c.what;
    }
}

TEST(EntryMerge, AnInsertionBesideAClashingEntryIsKeptWhateverTheAnswer)
{
    // A history: an entry both changed is the only clash; what either side
    // put beside its own change stays, and the answer decides that entry.
    struct Row {
        const char* what;
        const char* base;
        const char* ours;
        const char* theirs;
        const char* yes; // Yes: ours for the clashing entry
        const char* no;  // No: theirs for it
    };
    const Row rows[] = {
        {"ours changed one and added one after it, theirs changed it", "alpha beta gamma", "alpha betax new gamma",
         "alpha betay gamma", "alpha betax new gamma", "alpha betay new gamma"},
        {"ours added one before its change", "alpha beta gamma", "alpha new betax gamma", "alpha betay gamma",
         "alpha new betax gamma", "alpha new betay gamma"},
        {"theirs added one after its change", "alpha beta gamma", "alpha betax gamma", "alpha betay host gamma",
         "alpha betax host gamma", "alpha betay host gamma"},
        {"both added one beside their change", "alpha beta gamma", "alpha mine betax gamma",
         "alpha betay host gamma", "alpha mine betax host gamma", "alpha mine betay host gamma"},
        {"ours changed one and removed the next, theirs changed the first", "alpha beta gamma delta",
         "alpha betax delta", "alpha betay gamma delta", "alpha betax delta", "alpha betay delta"},
        {"ours changed one and added one, theirs removed it", "alpha beta gamma", "alpha betax new gamma",
         "alpha gamma", "alpha betax new gamma", "alpha new gamma"},
        {"ours removed one, theirs changed it and added one", "alpha beta gamma", "alpha gamma",
         "alpha host betay gamma", "alpha host gamma", "alpha host betay gamma"},
        {"the likeliest is the changed one, not the first", "alpha beta", "new alphax beta", "alphay beta",
         "new alphax beta", "new alphay beta"},
        {"at the list's end", "alpha beta", "alpha betax new", "alpha betay host", "alpha betax host new",
         "alpha betay host new"},
    };
    for (const Row& row : rows) {
        const QStringList base = Words(row.base), ours = Words(row.ours), theirs = Words(row.theirs);
        const std::vector<MergePiece> pieces = MergeEntries(base, ours, theirs, ByText(base, ours, theirs));
        EXPECT_EQ(MergeClashCount(pieces), 1) << row.what;
        for (const MergePiece& piece : pieces)
            if (piece.Clash) {
                // The clash is the one entry both changed.
                EXPECT_EQ(piece.BaseEnd - piece.BaseBegin, 1) << row.what;
                EXPECT_LE(piece.OursEnd - piece.OursBegin, 1) << row.what;
                EXPECT_LE(piece.TheirsEnd - piece.TheirsBegin, 1) << row.what;
            }
        for (const bool blnOurs : {true, false}) {
            QStringList merged;
            for (const MergedEntry& e : MergedEntries(pieces, blnOurs))
                merged << (e.Side == MergeSide::Base ? base : e.Side == MergeSide::Ours ? ours : theirs)[e.Index];
            EXPECT_EQ(merged.join(QLatin1Char(' ')), QString::fromLatin1(blnOurs ? row.yes : row.no))
                << row.what << (blnOurs ? " (Yes)" : " (No)");
        }
    }
}

TEST(EntryMerge, WithoutALikenessTheRunBothChangedIsOneClash)
{
    // For a caller whose texts stand for entries (numbers) and that pairs
    // them itself.
    const QStringList base = Words("alpha beta gamma"), ours = Words("alpha betax new gamma"),
                      theirs = Words("alpha betay gamma");
    const std::vector<MergePiece> pieces = MergeEntries(base, ours, theirs);
    ASSERT_EQ(MergeClashCount(pieces), 1);
    const auto clash = std::find_if(pieces.begin(), pieces.end(), [](const MergePiece& p) { return p.Clash; });
    EXPECT_EQ(clash->OursEnd - clash->OursBegin, 2);
    EXPECT_EQ(clash->TheirsEnd - clash->TheirsBegin, 1);
}

TEST(EntryMerge, TheMapTellsWhichEntryEachSideChanged)
{
    const QStringList base = Words("alpha beta gamma"), ours = Words("new alphax beta"),
                      theirs = Words("alpha beta gamma host");
    MergeMap map;
    MergeEntries(base, ours, theirs, ByText(base, ours, theirs), &map);
    EXPECT_EQ(map.OursBase, (std::vector<int>{-1, 0, 1}));
    EXPECT_EQ(map.TheirsBase, (std::vector<int>{0, 1, 2, -1}));
}

TEST(EntryMerge, TextLikenessCountsTheCommonStartAndEnd)
{
    EXPECT_EQ(TextLikeness(u"C:\\work", u"C:\\work2"), 7);
    EXPECT_EQ(TextLikeness(u"abcXdef", u"abcYdef"), 6);
    EXPECT_EQ(TextLikeness(u"aaa", u"aa"), 2); // never more than the shorter
    EXPECT_EQ(TextLikeness(u"", u"x"), 0);
    EXPECT_EQ(TextLikeness(u"new", u"beta"), 0);
}

TEST(EntryMerge, EachClashTakesTheAnsweredSide)
{
    const QStringList base = Entries("abcdef");
    const QStringList ours = Entries("XbcdEf");
    const QStringList theirs = Entries("YbcdeZ");
    const std::vector<MergePiece> pieces = MergeEntries(base, ours, theirs, ByText(base, ours, theirs));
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
    const std::vector<MergePiece> pieces = MergeEntries(base, ours, theirs, ByText(base, ours, theirs));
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
