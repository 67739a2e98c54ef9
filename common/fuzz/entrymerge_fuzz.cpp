// libFuzzer target for the three-way entry merge: from fuzzed lists as read,
// ours and theirs, the merge keeps what its rule promises, with a likeness
// and without, and stays about linear on a few thousand entries.
#include "common/mEntryMerge.h"
#include "testsupport/fuzz.h"

#include <QSet>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <vector>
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

QStringList Texts(const std::vector<MergedEntry>& merged, const QStringList& ours, const QStringList& theirs)
{
    QStringList out;
    for (const MergedEntry& e : merged) {
        check(e.Side != MergeSide::Base);
        const QStringList& list = e.Side == MergeSide::Ours ? ours : theirs;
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

// Each entry (an entry as read, a side's insertion) at most once, and each
// side's own version where only that side changed the entry.
void CheckIdentity(const std::vector<MergedEntry>& merged, const MergeResult& r, const QStringList& base,
                   const QStringList& ours, const QStringList& theirs)
{
    std::vector<int> baseSeen(std::size_t(base.size()), 0);
    std::vector<int> oursSeen(std::size_t(ours.size()), 0);
    std::vector<int> theirsSeen(std::size_t(theirs.size()), 0);
    for (const MergedEntry& e : merged) {
        std::vector<int>& seen = e.Side == MergeSide::Ours ? oursSeen : theirsSeen;
        check(++seen[std::size_t(e.Index)] == 1);
        const int b = (e.Side == MergeSide::Ours ? r.OursBase : r.TheirsBase)[std::size_t(e.Index)];
        if (b >= 0)
            check(++baseSeen[std::size_t(b)] == 1);
    }
    std::vector<int> baseOurs(std::size_t(base.size()), -1), baseTheirs(std::size_t(base.size()), -1);
    for (int i = 0; i < ours.size(); ++i)
        if (const int b = r.OursBase[std::size_t(i)]; b >= 0) {
            check(b < base.size() && baseOurs[std::size_t(b)] < 0);
            baseOurs[std::size_t(b)] = i;
        }
    for (int i = 0; i < theirs.size(); ++i)
        if (const int b = r.TheirsBase[std::size_t(i)]; b >= 0) {
            check(b < base.size() && baseTheirs[std::size_t(b)] < 0);
            baseTheirs[std::size_t(b)] = i;
        }
    // An edit of one side lands on its own entry: its version is there,
    // the other side's is not.
    for (int b = 0; b < base.size(); ++b) {
        const int o = baseOurs[std::size_t(b)], t = baseTheirs[std::size_t(b)];
        if (o < 0 || t < 0)
            continue;
        const bool oursChanged = ours[o] != base[b], theirsChanged = theirs[t] != base[b];
        if (oursChanged && !theirsChanged) {
            check(oursSeen[std::size_t(o)] == 1 && theirsSeen[std::size_t(t)] == 0);
        } else if (theirsChanged && !oursChanged) {
            check(theirsSeen[std::size_t(t)] == 1 && oursSeen[std::size_t(o)] == 0);
        }
    }
    // A side's insertion is kept (as itself, or once as the same entry of the other side).
    const QSet<QString> theirsKept = [&] {
        QSet<QString> kept;
        for (int t = 0; t < theirs.size(); ++t)
            if (theirsSeen[std::size_t(t)] && r.TheirsBase[std::size_t(t)] < 0)
                kept.insert(theirs[t]);
        return kept;
    }();
    for (int o = 0; o < ours.size(); ++o)
        if (r.OursBase[std::size_t(o)] < 0)
            check(oursSeen[std::size_t(o)] == 1 || theirsKept.contains(ours[o]));
    for (int t = 0; t < theirs.size(); ++t)
        if (r.TheirsBase[std::size_t(t)] < 0)
            check(theirsSeen[std::size_t(t)] == 1);
}

void Merge(const QStringList& base, const QStringList& ours, const QStringList& theirs, bool blnLikeness,
           bool blnTextIsIdentity)
{
    const EntryLikeness likeness = [&](int b, MergeSide side, int i) {
        check(b >= 0 && b < base.size());
        const QStringList& list = side == MergeSide::Ours ? ours : theirs;
        check(side != MergeSide::Base && i >= 0 && i < list.size());
        return TextLikeness(base[b], list[i]);
    };
    const MergeResult r = MergeEntries(base, ours, theirs, blnLikeness ? likeness : EntryLikeness(), blnTextIsIdentity);
    check(r.OursBase.size() == std::size_t(ours.size()));
    check(r.TheirsBase.size() == std::size_t(theirs.size()));
    const int clashes = int(r.Clashes.size());
    for (const MergeSlot& slot : r.Slots)
        check(slot.Clash < clashes);
    const std::vector<MergedEntry> yes = MergedEntries(r, true);
    const std::vector<MergedEntry> no = MergedEntries(r, false);
    const QStringList asOurs = Texts(yes, ours, theirs);
    const QStringList asTheirs = Texts(no, ours, theirs);
    CheckIdentity(yes, r, base, ours, theirs);
    CheckIdentity(no, r, base, ours, theirs);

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
        if (r.OursBase[std::size_t(i)] >= 0)
            baseOurs[std::size_t(r.OursBase[std::size_t(i)])] = i;
    for (int i = 0; i < theirs.size(); ++i)
        if (r.TheirsBase[std::size_t(i)] >= 0)
            baseTheirs[std::size_t(r.TheirsBase[std::size_t(i)])] = i;
    for (int b = 0; b < base.size(); ++b) {
        const int o = baseOurs[std::size_t(b)], t = baseTheirs[std::size_t(b)];
        if (o >= 0 && t >= 0 && ours[o] == base[b] && theirs[t] == base[b])
            untouched.append(base[b]);
    }
    // Where neither side moved an entry, they stay in their order.
    auto keepsOrder = [](const std::vector<int>& toBase) {
        int last = -1;
        for (const int b : toBase)
            if (b >= 0) {
                if (b < last)
                    return false;
                last = b;
            }
        return true;
    };
    if (keepsOrder(r.OursBase) && keepsOrder(r.TheirsBase)) {
        check(InOrder(untouched, asOurs));
        check(InOrder(untouched, asTheirs));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // First byte: bits 0-1 which lists are given (three, or two with ours,
    // theirs or both as read); bits 2-5 all set: the lists repeated to two
    // thousand entries; bit 6: the text is the entry (a history).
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
    Merge(lists[0], lists[1], lists[2], true, (mode & 0x40) != 0);
    Merge(lists[0], lists[1], lists[2], false, (mode & 0x40) != 0);
    return 0;
}
