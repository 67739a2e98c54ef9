// libFuzzer target for the three-way entry merge: from fuzzed lists as read,
// ours and theirs, the merge keeps what its rule promises, with a likeness
// and without, and stays about linear on a few thousand entries.
#include "common/mEntryMerge.h"
#include "testsupport/fuzz.h"

#include <QSet>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

// Entries alike in part, so that the likeness has something to weigh.
const char* const kWords[] = {"a", "b", "c", "d", "ab", "abc", "abd", "xbc", "notes", "notes2",
                              "cmd", "cmd /c", "", " ", "a ", "zz"};

// The fuzzed bytes as lists: a byte 0xFF starts the next list, any other
// names one entry.
void ReadLists(const uint8_t* data, size_t size, QStringList (&lists)[3])
{
    int list = 0;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF) {
            if (++list == 3)
                return;
            continue;
        }
        lists[list].append(QString::fromLatin1(kWords[data[i] % 16]) +
                           (data[i] >= 0x80 ? QString::number(data[i] >> 4) : QString()));
    }
}

struct Side {
    const QStringList* list;
    MergeSide side;
};

QStringList Texts(const std::vector<MergedEntry>& merged, const QStringList& base, const QStringList& ours,
                  const QStringList& theirs)
{
    QStringList out;
    for (const MergedEntry& e : merged) {
        const QStringList& list = e.Side == MergeSide::Base ? base : e.Side == MergeSide::Ours ? ours : theirs;
        check(e.Index >= 0 && e.Index < list.size());
        out.append(list[e.Index]);
    }
    return out;
}

// `part` stands in `whole` in its order.
bool InOrder(const QStringList& part, const QStringList& whole)
{
    qsizetype at = 0;
    for (const QString& entry : part) {
        while (at < whole.size() && whole[at] != entry)
            ++at;
        if (at == whole.size())
            return false;
        ++at;
    }
    return true;
}

void CheckPieces(const std::vector<MergePiece>& pieces, const QStringList& base, const QStringList& ours,
                 const QStringList& theirs)
{
    for (const MergePiece& p : pieces) {
        if (p.Clash) {
            check(0 <= p.BaseBegin && p.BaseBegin <= p.BaseEnd && p.BaseEnd <= base.size());
            check(0 <= p.OursBegin && p.OursBegin <= p.OursEnd && p.OursEnd <= ours.size());
            check(0 <= p.TheirsBegin && p.TheirsBegin <= p.TheirsEnd && p.TheirsEnd <= theirs.size());
            continue;
        }
        const QStringList& list = p.Side == MergeSide::Base ? base : p.Side == MergeSide::Ours ? ours : theirs;
        check(0 <= p.Begin && p.Begin < p.End && p.End <= list.size());
    }
}

void Merge(const QStringList& base, const QStringList& ours, const QStringList& theirs, bool blnLikeness)
{
    const EntryLikeness likeness = [&](int b, MergeSide side, int i) {
        check(b >= 0 && b < base.size());
        const QStringList& list = side == MergeSide::Ours ? ours : theirs;
        check(side != MergeSide::Base && i >= 0 && i < list.size());
        return TextLikeness(base[b], list[i]);
    };
    MergeMap map;
    const auto pieces = MergeEntries(base, ours, theirs, blnLikeness ? likeness : EntryLikeness(), &map);
    CheckPieces(pieces, base, ours, theirs);
    check(map.OursBase.size() == std::size_t(ours.size()));
    check(map.TheirsBase.size() == std::size_t(theirs.size()));
    const int clashes = MergeClashCount(pieces);
    const QStringList asOurs = Texts(MergedEntries(pieces, true), base, ours, theirs);
    const QStringList asTheirs = Texts(MergedEntries(pieces, false), base, ours, theirs);

    // One side alone changed the list, or both the same way: no clash.
    if (ours == base || ours == theirs) {
        check(clashes == 0);
        check(asOurs == theirs);
    }
    if (theirs == base) {
        check(clashes == 0);
        check(asOurs == ours);
    }
    if (clashes == 0)
        check(asOurs == asTheirs);

    // Entries neither side touched are kept, in order.
    QStringList untouched;
    std::vector<int> baseOurs(std::size_t(base.size()), -1), baseTheirs(std::size_t(base.size()), -1);
    for (int i = 0; i < ours.size(); ++i)
        if (map.OursBase[std::size_t(i)] >= 0) {
            check(map.OursBase[std::size_t(i)] < base.size());
            baseOurs[std::size_t(map.OursBase[std::size_t(i)])] = i;
        }
    for (int i = 0; i < theirs.size(); ++i)
        if (map.TheirsBase[std::size_t(i)] >= 0) {
            check(map.TheirsBase[std::size_t(i)] < base.size());
            baseTheirs[std::size_t(map.TheirsBase[std::size_t(i)])] = i;
        }
    for (int b = 0; b < base.size(); ++b) {
        const int o = baseOurs[std::size_t(b)], t = baseTheirs[std::size_t(b)];
        if (o >= 0 && t >= 0 && ours[o] == base[b] && theirs[t] == base[b])
            untouched.append(base[b]);
    }
    check(InOrder(untouched, asOurs));
    check(InOrder(untouched, asTheirs));

    // With a likeness an entry paired with none as read is the side's
    // insertion: it stays whatever the answer (once, where both put it).
    if (!blnLikeness)
        return;
    for (const QStringList* merged : {&asOurs, &asTheirs}) {
        const QSet<QString> in(merged->begin(), merged->end());
        for (const Side& s : {Side{&ours, MergeSide::Ours}, Side{&theirs, MergeSide::Theirs}}) {
            const std::vector<int>& sideBase = s.side == MergeSide::Ours ? map.OursBase : map.TheirsBase;
            for (int i = 0; i < s.list->size(); ++i)
                if (sideBase[std::size_t(i)] < 0)
                    check(in.contains((*s.list)[i]));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // First byte: bits 0-1 which lists are given (three, or two with ours,
    // theirs or both as read); bits 2-5 all set: the lists repeated to two
    // thousand entries.
    const uint8_t mode = data[0];
    QStringList lists[3];
    ReadLists(data + 1, size - 1, lists);
    switch (mode & 3) {
    case 1: lists[1] = lists[0]; break;
    case 2: lists[2] = lists[0]; break;
    case 3: lists[2] = lists[1]; break;
    default: break;
    }
    if ((mode & 0x3C) == 0x3C && !lists[0].isEmpty()) {
        for (QStringList& list : lists) {
            const QStringList once = list;
            for (int i = 1; list.size() < 2000 && i < 2000; ++i)
                for (const QString& entry : once)
                    list.append(entry + QString::number(i % 7));
        }
    }
    Merge(lists[0], lists[1], lists[2], true);
    Merge(lists[0], lists[1], lists[2], false);
    return 0;
}
