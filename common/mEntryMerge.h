#pragma once

#include <QStringList>

#include <functional>
#include <vector>

// A three-way merge of lists of entries, the way a version-control tool
// merges lines, with entries as the lines: the list as an editor read it
// (base), as the editor holds it now (ours) and as the file holds it now
// (theirs). Each entry is given as one text that holds everything the host
// reads of it; entries are equal when their texts are, duplicates allowed.
// Entries are matched by content, never by position, at about linear cost.
//
// Changes that touch different entries are all kept, in the list's order: a
// side's new, removed, moved and changed entries. Two insertions into one gap
// keep both, theirs first. Both sides making the same change is no clash, nor
// are two removals. An entry both sides changed differently, or one changed
// and the other removed, is a clash, and only that entry: where a side put
// more entries (or fewer) in place of a run of entries as read, the likeness
// tells which entry became which, and the rest are that side's insertions
// (or removals), never part of a clash.

enum class MergeSide { Base, Ours, Theirs };

struct MergePiece {
    bool Clash = false;
    // No clash: entries [Begin, End) of Side stand here in the merged list.
    MergeSide Side = MergeSide::Base;
    int Begin = 0, End = 0;
    // A clash: base's [BaseBegin, BaseEnd) became ours' [OursBegin, OursEnd)
    // on our side and theirs' [TheirsBegin, TheirsEnd) on theirs, differently.
    int BaseBegin = 0, BaseEnd = 0, OursBegin = 0, OursEnd = 0, TheirsBegin = 0, TheirsEnd = 0;
};

// How alike an entry as read (base index) is to one of a side's entries
// (index in that side): higher is more alike, 0 nothing in common.
using EntryLikeness = std::function<int(int base, MergeSide side, int index)>;

// Likeness of two texts: the length of their common start and common end.
int TextLikeness(QStringView a, QStringView b);

// Which base entry each of a side's entries stands for (matched, or changed
// from it); -1 for the side's insertions. Without a likeness only entries
// matched unchanged are told.
struct MergeMap {
    std::vector<int> OursBase;
    std::vector<int> TheirsBase;
};

// The merged list as pieces in order; base pieces are what neither side
// changed. With a likeness each clash piece is one entry as read, with each
// side's version (an empty range where it was removed). Without one, the
// entries both sides changed around together are one clash piece, for a
// caller that pairs them itself.
std::vector<MergePiece> MergeEntries(const QStringList& base, const QStringList& ours, const QStringList& theirs,
                                     const EntryLikeness& likeness = {}, MergeMap* map = nullptr);

struct MergedEntry {
    MergeSide Side;
    int Index;
};

// The merged list entry by entry, each clash taking ours (blnOurs) or theirs.
std::vector<MergedEntry> MergedEntries(const std::vector<MergePiece>& pieces, bool blnOurs);

// How many pieces are clashes.
int MergeClashCount(const std::vector<MergePiece>& pieces);
