#pragma once

#include <QStringList>

#include <functional>
#include <vector>

// The merge as it was before our entries were known; Qorrin's user
// commands still use it.
namespace legacymerge {

// A three-way merge of lists of entries, the way a version-control tool
// merges lines, with entries as the lines: the list as an editor read it
// (base), as the editor holds it now (ours) and as the file holds it now
// (theirs). Each entry is given as one text that holds everything the host
// reads of it; entries are equal when their texts are, duplicates allowed.
//
// Identity. Each side's entries are paired with the entries as read: by
// content first (in order where they kept it, then wherever the side put
// them), then by likeness, never by place: a side's entry that is like an
// entry as read, and stands between the same neighbours, is that entry
// changed; one that is very like it (kStrongLikeness) is that entry
// wherever it stands. A side's entry paired with none is its insertion, an
// entry as read paired with none on a side is that side's removal.
//
// Moves. A side keeps in place the longest run of its entries that keeps
// the order as read; its other paired entries are moved. Entries neither
// side moved stand in their order as read; a moved entry stands where its
// side put it among them, an insertion where its side put it (in one gap,
// theirs first, once where both put the same).
//
// What merges. Changes to different entries are all kept. A move and a
// change of one entry are both kept (the changed entry at its new place).
// Both making the same change, both moving an entry into one place, both
// removing it: once, no clash. An entry both changed differently, both moved
// to different places, or one changed or moved and the other removed, is a
// clash, and only that entry: the answer decides its version and its place.
// No merge holds an entry (an entry as read, or a side's insertion) more
// than once.

enum class MergeSide { Base, Ours, Theirs };

// A likeness from here up pairs two entries wherever each side put them;
// below it, only entries that stand between the same neighbours.
constexpr int kStrongLikeness = 1 << 24;

// How alike an entry as read (base index) is to one of a side's entries
// (index in that side): higher is more alike, 0 not the same entry.
using EntryLikeness = std::function<int(int base, MergeSide side, int index)>;

// Likeness of two texts: the length of their common start and common end.
int TextLikeness(QStringView a, QStringView b);

// What a side did to an entry as read.
enum EntryChange : unsigned {
    EntryKept = 0,
    EntryChanged = 1, // its text
    EntryMoved = 2,   // its place among the entries as read
    EntryRemoved = 4,
};

// An entry as read that the two sides treated differently.
struct MergeClash {
    int Base = -1;   // the entry as read
    int Ours = -1;   // our version; -1 where we removed it
    int Theirs = -1; // the other program's; -1 where it removed it
    unsigned OursDid = EntryKept;
    unsigned TheirsDid = EntryKept;
    // Both moved it, to different places: each version stands where its
    // side put it (else both versions stand side by side in one place).
    bool PlaceClash = false;
};

struct MergedEntry {
    MergeSide Side;
    int Index;
};

// One place of the merged list: the version of an entry that stands there.
// A clash's versions stand each where its side has the entry, and only when
// the clash is answered for that side.
struct MergeSlot {
    MergeSide Side = MergeSide::Theirs; // Ours or Theirs: what neither side changed is the file's
    int Index = 0;
    int Clash = -1; // >= 0: this version of that clash
};

struct MergeResult {
    std::vector<MergeSlot> Slots;
    std::vector<MergeClash> Clashes;
    // Which entry as read each side's entry is; -1 for the side's insertions.
    std::vector<int> OursBase;
    std::vector<int> TheirsBase;
};

// The keys an entry is known by (hashes of a caption, a command: what makes
// it kStrongLikeness alike to another), put into `keys`; side Base for an
// entry as read. Where lists are too long to weigh every pair, entries that
// share a key are still weighed wherever they stand.
using EntryKeys = std::function<void(MergeSide side, int index, std::vector<size_t>& keys)>;

// Without a likeness entries pair by content alone. blnTextIsIdentity: the
// text is the entry (a history), so both sides' insertions of one text are
// one entry wherever each put it (where theirs has it); else only where
// both put it in one gap (two submenu ends are two entries).
MergeResult MergeEntries(const QStringList& base, const QStringList& ours, const QStringList& theirs,
                         const EntryLikeness& likeness = {}, bool blnTextIsIdentity = false,
                         const EntryKeys& keys = {});

// The merged list entry by entry, each clash taking ours where oursFor (by
// the clash's index) says so, else theirs.
std::vector<MergedEntry> MergedEntries(const MergeResult& merge, const std::function<bool(int clash)>& oursFor);
std::vector<MergedEntry> MergedEntries(const MergeResult& merge, bool blnOurs);

} // namespace legacymerge
