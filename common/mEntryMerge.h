#pragma once

#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A three-way merge of a document of entries: the document as an editor read
// it (base), as the editor holds it now (ours) and as the file holds it now
// (theirs). A document is a list of entries in the order the host reads
// them; an entry may stand in a container entry (a submenu, a POPUP, a
// sub-bar, a file), so a document is a tree. Each entry is given as one text
// that holds everything the host reads of it (equal texts: equal entries,
// duplicates allowed), and may be given as fields (a caption, a command, a
// hotkey...) that merge one by one.
//
// Identity. Our side is known, never guessed: the editor tells which entry
// as read each of its entries is (or that it is new), through any rename,
// edit or move. Only the other program's entries are paired with the
// entries as read, over the whole document: by content first (in order,
// then wherever it put them: within the same container first, then one we
// left alone, the nearest first), then by likeness: a like entry between the
// same neighbours in the same container is that entry changed; a very like
// one (kStrongLikeness) is that entry wherever it stands. Among equal entries the pairing that
// leaves each side's change on its own entry wins.
//
// Moves. An entry moved into another container is moved; within its
// container a side keeps in place the longest run of its entries in the
// order as read (a tie keeps in place what the other side moved or removed,
// never deciding by a change of fields) and has moved the others. Entries
// neither side moved stand in their order as read; a moved entry or an
// insertion stands where its side put it among them (in one gap, theirs
// first; once where both put the same).
//
// What merges. Changes to different entries are all kept, and so are
// changes to different fields of one entry. A move and a change of one
// entry are both kept. The same change, the same move or both removing: once.
// Fields declared as one group (MergeInput::FieldGroups) are one field.
// A clash, asked about for that entry only: a field both changed
// differently, both moving it to different places (or into each other, a
// cycle), a change or move against a removal (also a removed container the
// other side put something into or changed something in). No merge holds
// an entry more than once.

enum class MergeSide { Base, Ours, Theirs };

// A likeness from here up pairs two entries wherever each side put them;
// below it, only entries that stand between the same neighbours in
// containers paired together (or both at the top).
constexpr int kStrongLikeness = 1 << 24;

// How alike an entry as read (base index) is to one of the other program's
// entries (index in that side): higher is more alike, 0 not the same entry.
using EntryLikeness = std::function<int(int base, MergeSide side, int index)>;

// Likeness of two texts: the length of their common start and common end.
int TextLikeness(QStringView a, QStringView b);

// What a side did to an entry as read.
enum EntryChange : unsigned {
    EntryKept = 0,
    EntryChanged = 1, // a field of it
    EntryMoved = 2,   // its place: another container, or its order among the entries as read
    EntryRemoved = 4,
    EntryHolds = 8,   // what a container holds (an entry put in, changed or moved there)
};

// An entry as read that the two sides treated differently.
struct MergeClash {
    int Base = -1;   // the entry as read
    int Ours = -1;   // our version; -1 where we removed it
    int Theirs = -1; // the other program's; -1 where it removed it
    unsigned OursDid = EntryKept;
    unsigned TheirsDid = EntryKept;
    // Both moved it, to different places (or into each other): each answer
    // puts it where that side has it.
    bool PlaceClash = false;
    // The fields both changed differently (bit f; fields from 63 on share
    // bit 63): the answer decides those, every other field merges.
    std::uint64_t Fields = 0;
};

// The three versions. Texts: each entry's whole text. Parent: by entry, the
// container it stands in (an earlier index of the same version), -1 the top;
// empty: a flat list. Fields: each entry's fields, a null one absent; empty:
// the text is the entry's one field.
struct MergeVersion {
    QStringList Texts;
    std::vector<int> Parent;
    std::vector<QStringList> Fields;
};

// How our entries are known.
enum class OursKnown {
    Given,    // OursBase says which entry as read each of ours is (-1: new)
    ByNumber, // ours k is the entry as read k (an editor that edits values where they stand)
};

// The keys an entry is known by (hashes of a caption, a command: what makes
// it kStrongLikeness alike to another), put into `keys`; side Base for an
// entry as read. Where lists are too long to weigh every pair, entries that
// share a key are still weighed wherever they stand.
using EntryKeys = std::function<void(MergeSide side, int index, std::vector<size_t>& keys)>;

struct MergeInput {
    MergeVersion Base, Ours, Theirs;
    OursKnown Known = OursKnown::Given;
    std::vector<int> OursBase; // Given: by our entry, its entry as read, -1 new
    // Pairs the other program's entries beyond equal texts; none: by content alone.
    EntryLikeness Likeness;
    EntryKeys Keys;
    // The text is the entry (a history): both sides' insertions of one text
    // are one entry wherever each put it, and the merged list holds a text no
    // more often than a side does. Else two insertions of one text are one
    // only where both put it in one gap (two submenu ends are two entries).
    bool TextIsIdentity = false;
    // Fields the host reads together (a command and its parameters), each a
    // mask of field bits: one field for the merge. A side that changed any of
    // them gives them all; both changing the group to different values is a clash.
    std::vector<std::uint64_t> FieldGroups;
};

struct MergePlan;

struct MergeResult {
    std::vector<MergeClash> Clashes;
    // Which entry as read each side's entry is; -1 for the side's insertions.
    std::vector<int> OursBase;
    std::vector<int> TheirsBase;
    std::shared_ptr<const MergePlan> Plan;
};

MergeResult MergeDocuments(const MergeInput& input);

// A flat list whose our entries are known by `oursBase` (empty: by number).
MergeResult MergeEntries(const QStringList& base, const QStringList& ours, const QStringList& theirs,
                         const std::vector<int>& oursBase, const EntryLikeness& likeness = {},
                         bool blnTextIsIdentity = false, const EntryKeys& keys = {});

// One entry of the merged document.
struct MergedEntry {
    MergeSide Side = MergeSide::Theirs; // the version that stands (never Base: unchanged is the file's)
    int Index = 0;
    // The other side's version, where fields of it are taken (bit f of
    // FromOther, as MergeClash::Fields counts them); -1 none.
    int Other = -1;
    std::uint64_t FromOther = 0;
    int Base = -1;   // the entry as read it is; -1 an insertion
    int Parent = -1; // the merged entry (index in the merged list) it stands in; -1 the top
};

// Field f's bit in a field mask.
inline std::uint64_t FieldBit(int field)
{
    return std::uint64_t(1) << (field < 63 ? field : 63);
}

// The merged document in the order the host reads it (a container before
// what it holds), each clash taking ours where oursFor (by the clash's index)
// says so, else theirs.
std::vector<MergedEntry> MergedEntries(const MergeResult& merge, const std::function<bool(int clash)>& oursFor);
std::vector<MergedEntry> MergedEntries(const MergeResult& merge, bool blnOurs);
