#pragma once

#include <QStringList>

#include <vector>

// A three-way merge of lists of entries, the way a version-control tool
// merges lines, with entries as the lines: the list as an editor read it
// (base), as the editor holds it now (ours) and as the file holds it now
// (theirs). Each entry is given as one text that holds everything the host
// reads of it; entries are equal when their texts are, duplicates allowed.
// Entries are matched by content, never by position, at about linear cost.
//
// Changes that touch different entries are all kept, in the list's order: a
// side's new, removed, moved and changed entries. An insertion next to an
// entry the other side changed or removed touches nothing of it; two
// insertions into one gap keep both, theirs first. Both sides making the same
// change is no clash, nor are two removals. An entry both sides changed
// differently, or one changed and the other removed, is a clash.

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

// The merged list as pieces in order; base pieces are what neither side changed.
std::vector<MergePiece> MergeEntries(const QStringList& base, const QStringList& ours, const QStringList& theirs);

struct MergedEntry {
    MergeSide Side;
    int Index;
};

// The merged list entry by entry, each clash taking ours (blnOurs) or theirs.
std::vector<MergedEntry> MergedEntries(const std::vector<MergePiece>& pieces, bool blnOurs);

// How many pieces are clashes.
int MergeClashCount(const std::vector<MergePiece>& pieces);
