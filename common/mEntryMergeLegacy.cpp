#include "common/mEntryMergeLegacy.h"

#include "common/mSequenceMatch.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

namespace legacymerge {

namespace {

std::vector<size_t> Hashes(const QStringList& entries)
{
    std::vector<size_t> hashes;
    hashes.reserve(std::size_t(entries.size()));
    for (const QString& entry : entries)
        hashes.push_back(qHash(entry));
    return hashes;
}

// Beyond this many pairs in one group, an entry is weighed only against the
// entries near its own rank, so that a merge stays about linear however many
// entries a side replaced at once.
constexpr long long kMostWeighed = 1 << 16;
constexpr int kWindow = 32;

// One side's entries paired with the entries as read.
struct Pairing {
    std::vector<int> BaseSide; // by base entry: the side's entry, -1 removed
    std::vector<int> SideBase; // by side entry: the base entry, -1 inserted
};

struct Candidate {
    int Likeness;
    bool SameGap;
    int Distance;
    int Base;
    int Side;
};

// Pairs what is left of `bases` and `sides` (indices, in order) by
// likeness, most alike first.
void PairByLikeness(std::vector<Candidate>& candidates, Pairing& p)
{
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
        if (x.Likeness != y.Likeness)
            return x.Likeness > y.Likeness;
        if (x.SameGap != y.SameGap)
            return x.SameGap;
        if (x.Distance != y.Distance)
            return x.Distance < y.Distance;
        if (x.Base != y.Base)
            return x.Base < y.Base;
        return x.Side < y.Side;
    });
    for (const Candidate& c : candidates) {
        if (p.BaseSide[std::size_t(c.Base)] >= 0 || p.SideBase[std::size_t(c.Side)] >= 0)
            continue;
        p.BaseSide[std::size_t(c.Base)] = c.Side;
        p.SideBase[std::size_t(c.Side)] = c.Base;
    }
}

// Every pair of `bases` × `sides` worth weighing: all of them in a small
// group, else those near each other by rank.
template <class Add>
void Weigh(const std::vector<int>& bases, const std::vector<int>& sides, Add&& add)
{
    const auto nb = static_cast<long long>(bases.size());
    const auto ns = static_cast<long long>(sides.size());
    if (nb == 0 || ns == 0)
        return;
    if (nb * ns <= kMostWeighed) {
        for (long long i = 0; i < nb; ++i)
            for (long long j = 0; j < ns; ++j)
                add(bases[std::size_t(i)], sides[std::size_t(j)], int(std::abs(i - j)));
        return;
    }
    for (long long i = 0; i < nb; ++i) {
        const long long at = i * ns / nb;
        for (long long j = std::max(0LL, at - kWindow); j < std::min(ns, at + kWindow + 1); ++j)
            add(bases[std::size_t(i)], sides[std::size_t(j)], int(std::abs(i - j)));
    }
}

Pairing Pair(const QStringList& base, const std::vector<size_t>& baseHashes, const QStringList& side, MergeSide which,
             const EntryLikeness& likeness, const EntryKeys& keys)
{
    Pairing p;
    p.BaseSide.assign(std::size_t(base.size()), -1);
    p.SideBase.assign(std::size_t(side.size()), -1);
    const std::vector<size_t> sideHashes = Hashes(side);
    // Equal entries in their order...
    for (const auto& [b, s] : MatchSequences(baseHashes, sideHashes, [&](int i, int j) { return base[i] == side[j]; })) {
        p.BaseSide[std::size_t(b)] = s;
        p.SideBase[std::size_t(s)] = b;
    }
    // ... then wherever the side moved them, the nearest first.
    {
        QHash<QString, std::vector<int>> left; // text: base entries not yet paired, last first
        for (int b = base.size() - 1; b >= 0; --b)
            if (p.BaseSide[std::size_t(b)] < 0)
                left[base[b]].push_back(b);
        if (!left.isEmpty())
            for (int s = 0; s < side.size(); ++s) {
                if (p.SideBase[std::size_t(s)] >= 0)
                    continue;
                const auto it = left.find(side[s]);
                if (it == left.end() || it->empty())
                    continue;
                const int b = it->back();
                it->pop_back();
                p.BaseSide[std::size_t(b)] = s;
                p.SideBase[std::size_t(s)] = b;
            }
    }
    if (!likeness)
        return p;

    // What is left: alike entries between the same neighbours (the nearest
    // paired entry before each), or very alike ones anywhere.
    std::vector<int> gapOfSide(std::size_t(side.size()), -1);
    std::vector<std::vector<int>> gapBases(std::size_t(side.size()) + 1);
    std::vector<std::vector<int>> gapSides(std::size_t(side.size()) + 1);
    std::vector<int> allBases;
    std::vector<int> allSides;
    int last = -1;
    for (int b = 0; b < base.size(); ++b) {
        if (p.BaseSide[std::size_t(b)] >= 0) {
            last = p.BaseSide[std::size_t(b)];
            continue;
        }
        gapBases[std::size_t(last + 1)].push_back(b);
        allBases.push_back(b);
    }
    last = -1;
    for (int s = 0; s < side.size(); ++s) {
        if (p.SideBase[std::size_t(s)] >= 0) {
            last = s;
            continue;
        }
        gapSides[std::size_t(last + 1)].push_back(s);
        allSides.push_back(s);
    }
    if (allBases.empty() || allSides.empty())
        return p;
    std::vector<Candidate> candidates;
    for (std::size_t g = 0; g < gapBases.size(); ++g)
        Weigh(gapBases[g], gapSides[g], [&](int b, int s, int distance) {
            if (const int l = likeness(b, which, s); l > 0)
                candidates.push_back({l, true, distance, b, s});
        });
    auto strong = [&](int b, int s, int distance) {
        if (const int l = likeness(b, which, s); l >= kStrongLikeness)
            candidates.push_back({l, false, distance, b, s});
    };
    Weigh(allBases, allSides, strong);
    // Too many to weigh every pair: those that share a key are weighed
    // wherever they stand (in a crowded key, the nearest by rank).
    if (keys && static_cast<long long>(allBases.size()) * static_cast<long long>(allSides.size()) > kMostWeighed) {
        std::unordered_map<size_t, std::vector<int>> byKey; // key: ranks among allBases
        std::vector<size_t> found;
        for (std::size_t r = 0; r < allBases.size(); ++r) {
            found.clear();
            keys(MergeSide::Base, allBases[r], found);
            for (const size_t key : found)
                byKey[key].push_back(int(r));
        }
        for (std::size_t r = 0; r < allSides.size(); ++r) {
            found.clear();
            keys(which, allSides[r], found);
            const auto at = static_cast<long long>(r) * static_cast<long long>(allBases.size()) /
                            static_cast<long long>(allSides.size());
            for (const size_t key : found) {
                const auto bucket = byKey.find(key);
                if (bucket == byKey.end())
                    continue;
                const std::vector<int>& ranks = bucket->second;
                auto from = ranks.begin();
                auto to = ranks.end();
                if (ranks.size() > std::size_t(2 * kWindow)) {
                    const auto near = std::lower_bound(ranks.begin(), ranks.end(), int(at));
                    from = near - std::min<long long>(kWindow, near - ranks.begin());
                    to = near + std::min<long long>(kWindow, ranks.end() - near);
                }
                for (auto it = from; it != to; ++it)
                    strong(allBases[std::size_t(*it)], allSides[r], int(std::abs(*it - at)));
            }
        }
    }
    PairByLikeness(candidates, p);
    return p;
}

// Which of a side's paired entries it kept in place: the longest run in the
// order as read, preferring on a tie to keep the entries the other side
// touched (changed or removed), then the ones the side has later.
std::vector<bool> InPlace(const Pairing& p, const std::vector<bool>& touched)
{
    const int nb = int(p.BaseSide.size());
    const int ns = int(p.SideBase.size());
    struct Best {
        std::int64_t Weight = 0;
        int Side = -1;
        bool operator<(const Best& o) const { return Weight != o.Weight ? Weight < o.Weight : Side < o.Side; }
    };
    // A tree over base places for the best run ending below a place.
    std::vector<Best> tree(std::size_t(nb) + 1);
    auto query = [&](int b) { // best over base places < b
        Best best;
        for (int i = b; i > 0; i -= i & -i)
            best = std::max(best, tree[std::size_t(i)]);
        return best;
    };
    auto update = [&](int b, const Best& value) {
        for (int i = b + 1; i <= nb; i += i & -i)
            tree[std::size_t(i)] = std::max(tree[std::size_t(i)], value);
    };
    std::vector<int> previous(std::size_t(ns), -1);
    Best top;
    for (int s = 0; s < ns; ++s) {
        const int b = p.SideBase[std::size_t(s)];
        if (b < 0)
            continue;
        const Best before = query(b);
        previous[std::size_t(s)] = before.Side;
        const Best here{before.Weight + (std::int64_t(1) << 32) + (touched[std::size_t(b)] ? 1 : 0), s};
        update(b, here);
        top = std::max(top, here);
    }
    std::vector<bool> kept(std::size_t(nb), false);
    for (int s = top.Side; s >= 0; s = previous[std::size_t(s)])
        kept[std::size_t(p.SideBase[std::size_t(s)])] = true;
    return kept;
}

} // namespace

int TextLikeness(QStringView a, QStringView b)
{
    const qsizetype most = std::min(a.size(), b.size());
    qsizetype start = 0;
    while (start < most && a[start] == b[start])
        ++start;
    qsizetype end = 0;
    while (end < most - start && a[a.size() - 1 - end] == b[b.size() - 1 - end])
        ++end;
    return int(start + end);
}

MergeResult MergeEntries(const QStringList& base, const QStringList& ours, const QStringList& theirs,
                         const EntryLikeness& likeness, bool blnTextIsIdentity, const EntryKeys& keys)
{
    const int nb = int(base.size());
    const int no = int(ours.size());
    const int nt = int(theirs.size());
    const std::vector<size_t> baseHashes = Hashes(base);
    const Pairing po = Pair(base, baseHashes, ours, MergeSide::Ours, likeness, keys);
    const Pairing pt = Pair(base, baseHashes, theirs, MergeSide::Theirs, likeness, keys);

    // What each side did to each entry as read, moves aside.
    std::vector<unsigned> oursDid(std::size_t(nb), EntryKept);
    std::vector<unsigned> theirsDid(std::size_t(nb), EntryKept);
    for (int b = 0; b < nb; ++b) {
        const int o = po.BaseSide[std::size_t(b)];
        const int t = pt.BaseSide[std::size_t(b)];
        oursDid[std::size_t(b)] = o < 0 ? EntryRemoved : ours[o] != base[b] ? EntryChanged : EntryKept;
        theirsDid[std::size_t(b)] = t < 0 ? EntryRemoved : theirs[t] != base[b] ? EntryChanged : EntryKept;
    }
    {
        std::vector<bool> touchedByTheirs(static_cast<std::size_t>(nb), false);
        std::vector<bool> touchedByOurs(static_cast<std::size_t>(nb), false);
        for (int b = 0; b < nb; ++b) {
            touchedByTheirs[std::size_t(b)] = theirsDid[std::size_t(b)] != EntryKept;
            touchedByOurs[std::size_t(b)] = oursDid[std::size_t(b)] != EntryKept;
        }
        const std::vector<bool> oursKept = InPlace(po, touchedByTheirs);
        const std::vector<bool> theirsKept = InPlace(pt, touchedByOurs);
        for (int b = 0; b < nb; ++b) {
            if (po.BaseSide[std::size_t(b)] >= 0 && !oursKept[std::size_t(b)])
                oursDid[std::size_t(b)] |= EntryMoved;
            if (pt.BaseSide[std::size_t(b)] >= 0 && !theirsKept[std::size_t(b)])
                theirsDid[std::size_t(b)] |= EntryMoved;
        }
    }

    // The frame: entries as read that both hold and neither moved, in their
    // order (each side has them so); every other entry stands in a gap
    // between two of them.
    std::vector<int> frameRank(std::size_t(nb), -1);
    std::vector<int> frame;
    for (int b = 0; b < nb; ++b)
        if (!((oursDid[std::size_t(b)] | theirsDid[std::size_t(b)]) & (EntryMoved | EntryRemoved))) {
            frameRank[std::size_t(b)] = int(frame.size());
            frame.push_back(b);
        }
    auto gaps = [&](const Pairing& p) {
        std::vector<int> gap(p.SideBase.size(), -1);
        int g = 0;
        for (std::size_t s = 0; s < p.SideBase.size(); ++s) {
            const int b = p.SideBase[s];
            if (b >= 0 && frameRank[std::size_t(b)] >= 0)
                g = frameRank[std::size_t(b)] + 1;
            else
                gap[s] = g;
        }
        return gap;
    };
    const std::vector<int> oursGap = gaps(po);
    const std::vector<int> theirsGap = gaps(pt);

    // Entries both added with one text are one entry: where both put them
    // in one gap, or anywhere where the text is the entry.
    std::vector<int> oursTwin(std::size_t(no), -1);
    std::vector<int> theirsTwin(std::size_t(nt), -1);
    {
        auto key = [&](const QString& text, int gap) {
            return blnTextIsIdentity ? text : QString::number(gap) + QChar(0x1F) + text;
        };
        QHash<QString, std::vector<int>> added; // theirs' insertions, last first
        for (int t = nt - 1; t >= 0; --t)
            if (pt.SideBase[std::size_t(t)] < 0)
                added[key(theirs[t], theirsGap[std::size_t(t)])].push_back(t);
        if (!added.isEmpty())
            for (int o = 0; o < no; ++o) {
                if (po.SideBase[std::size_t(o)] >= 0)
                    continue;
                const auto it = added.find(key(ours[o], oursGap[std::size_t(o)]));
                if (it == added.end() || it->empty())
                    continue;
                oursTwin[std::size_t(o)] = it->back();
                theirsTwin[std::size_t(it->back())] = o;
                it->pop_back();
            }
    }

    // An entry's identity: its entry as read, else a side's insertion (a
    // twin as theirs').
    const int ids = nb + no + nt;
    auto oursId = [&](int o) {
        const int b = po.SideBase[std::size_t(o)];
        return b >= 0 ? b : oursTwin[std::size_t(o)] >= 0 ? nb + no + oursTwin[std::size_t(o)] : nb + o;
    };
    auto theirsId = [&](int t) {
        const int b = pt.SideBase[std::size_t(t)];
        return b >= 0 ? b : nb + no + t;
    };

    // For each identity: where each side's version stands (its gap; -1 not
    // in a gap of that side), and the clash it is part of.
    enum Placer : std::uint8_t { None, ByOurs, ByTheirs, ByBoth, Apart };
    std::vector<std::uint8_t> placer(std::size_t(ids), None);
    std::vector<int> placeGap(std::size_t(ids), -1); // the gap it stands in (Apart: each side's own)
    std::vector<int> clashOf(std::size_t(ids), -1);
    // The version written where nothing clashes.
    std::vector<MergeSlot> version(static_cast<std::size_t>(ids), MergeSlot{});
    MergeResult result;

    for (int b = 0; b < nb; ++b) {
        const int o = po.BaseSide[std::size_t(b)];
        const int t = pt.BaseSide[std::size_t(b)];
        const unsigned od = oursDid[std::size_t(b)];
        const unsigned td = theirsDid[std::size_t(b)];
        auto clash = [&] {
            clashOf[std::size_t(b)] = int(result.Clashes.size());
            result.Clashes.push_back({b, o, t, od, td});
        };
        if (o < 0 && t < 0)
            continue;
        if (o < 0 || t < 0) {
            // Removed on one side: gone, unless the other changed or moved it.
            if ((o < 0 ? td : od) == EntryKept)
                continue;
            clash();
            placer[std::size_t(b)] = o < 0 ? ByTheirs : ByOurs;
            placeGap[std::size_t(b)] = o < 0 ? theirsGap[std::size_t(t)] : oursGap[std::size_t(o)];
            continue;
        }
        const bool contentClash = (od & EntryChanged) && (td & EntryChanged) && ours[o] != theirs[t];
        version[std::size_t(b)] = (od & EntryChanged) && !(td & EntryChanged) ? MergeSlot{MergeSide::Ours, o, -1}
                                                                            : MergeSlot{MergeSide::Theirs, t, -1};
        bool placeClash = false;
        if (frameRank[std::size_t(b)] < 0) {
            const bool om = od & EntryMoved;
            const bool tm = td & EntryMoved;
            if (om && tm) {
                placeClash = oursGap[std::size_t(o)] != theirsGap[std::size_t(t)];
                placer[std::size_t(b)] = placeClash ? Apart : ByBoth;
            } else {
                placer[std::size_t(b)] = om ? ByOurs : ByTheirs;
            }
            placeGap[std::size_t(b)] = om ? oursGap[std::size_t(o)] : theirsGap[std::size_t(t)];
        }
        if (contentClash || placeClash) {
            clash();
            result.Clashes.back().PlaceClash = placeClash;
        }
    }
    for (int o = 0; o < no; ++o)
        if (po.SideBase[std::size_t(o)] < 0) {
            const int id = oursId(o);
            const int twin = oursTwin[std::size_t(o)];
            version[std::size_t(id)] = twin >= 0 ? MergeSlot{MergeSide::Theirs, twin, -1} : MergeSlot{MergeSide::Ours, o, -1};
            placer[std::size_t(id)] = twin < 0 ? ByOurs : oursGap[std::size_t(o)] == theirsGap[std::size_t(twin)] ? ByBoth : ByTheirs;
            placeGap[std::size_t(id)] = twin < 0 ? oursGap[std::size_t(o)] : theirsGap[std::size_t(twin)];
        }
    for (int t = 0; t < nt; ++t)
        if (pt.SideBase[std::size_t(t)] < 0 && theirsTwin[std::size_t(t)] < 0) {
            version[std::size_t(theirsId(t))] = {MergeSide::Theirs, t, -1};
            placer[std::size_t(theirsId(t))] = ByTheirs;
            placeGap[std::size_t(theirsId(t))] = theirsGap[std::size_t(t)];
        }

    // Whether a side's entry in gap `g` stands for its identity there: the
    // identity stands in that gap (its order there is the side's too), or
    // each side's version stands where that side put it.
    auto inList = [&](int id, int g) {
        const std::uint8_t by = placer[std::size_t(id)];
        return by == Apart || (by != None && placeGap[std::size_t(id)] == g);
    };
    auto place = [&](int id, bool blnOurs) {
        const int c = clashOf[std::size_t(id)];
        if (c < 0) {
            result.Slots.push_back(version[std::size_t(id)]);
            return;
        }
        const MergeClash& clash = result.Clashes[std::size_t(c)];
        const bool oneSide = clash.Ours < 0 || clash.Theirs < 0 || placer[std::size_t(id)] == Apart;
        if (oneSide) {
            // Where only one side has it here: that side's version.
            if (blnOurs ? clash.Ours >= 0 : clash.Theirs >= 0)
                result.Slots.push_back({blnOurs ? MergeSide::Ours : MergeSide::Theirs, blnOurs ? clash.Ours : clash.Theirs, c});
            return;
        }
        result.Slots.push_back({MergeSide::Ours, clash.Ours, c});
        result.Slots.push_back({MergeSide::Theirs, clash.Theirs, c});
    };

    // Each side's entries by gap, in its order.
    std::vector<std::vector<int>> oursIn(frame.size() + 1);
    std::vector<std::vector<int>> theirsIn(frame.size() + 1);
    for (int o = 0; o < no; ++o)
        if (const int g = oursGap[std::size_t(o)]; g >= 0 && inList(oursId(o), g))
            oursIn[std::size_t(g)].push_back(oursId(o));
    for (int t = 0; t < nt; ++t)
        if (const int g = theirsGap[std::size_t(t)]; g >= 0 && inList(theirsId(t), g))
            theirsIn[std::size_t(g)].push_back(theirsId(t));

    // Which identities each side lists in the gap being merged.
    std::vector<bool> listedByOurs(std::size_t(ids), false);
    std::vector<bool> listedByTheirs(std::size_t(ids), false);
    for (std::size_t g = 0; g <= frame.size(); ++g) {
        const std::vector<int>& a = oursIn[g];
        const std::vector<int>& t = theirsIn[g];
        if (!a.empty() || !t.empty()) {
            for (const int id : a)
                listedByOurs[std::size_t(id)] = true;
            for (const int id : t)
                listedByTheirs[std::size_t(id)] = true;
            // Where both list an entry in another order, it stands where its
            // placer put it (theirs, where both did).
            auto fromTheirs = [&](int id) {
                return !listedByOurs[std::size_t(id)] || placer[std::size_t(id)] != ByOurs;
            };
            std::vector<std::pair<int, int>> matched;
            if (!a.empty() && !t.empty()) {
                const std::vector<size_t> ha(a.begin(), a.end());
                const std::vector<size_t> ht(t.begin(), t.end());
                matched = MatchSequences(ha, ht, [&](int i, int j) { return a[std::size_t(i)] == t[std::size_t(j)]; });
            }
            matched.emplace_back(int(a.size()), int(t.size()));
            std::size_t i = 0;
            std::size_t j = 0;
            for (const auto& [mi, mj] : matched) {
                for (; j < std::size_t(mj); ++j)
                    if (fromTheirs(t[j]))
                        place(t[j], false);
                for (; i < std::size_t(mi); ++i)
                    if (!listedByTheirs[std::size_t(a[i])] || !fromTheirs(a[i]))
                        place(a[i], true);
                if (i < a.size()) {
                    place(a[i], placer[std::size_t(a[i])] == ByOurs);
                    ++i;
                    ++j;
                }
            }
            for (const int id : a)
                listedByOurs[std::size_t(id)] = false;
            for (const int id : t)
                listedByTheirs[std::size_t(id)] = false;
        }
        if (g < frame.size()) {
            const int b = frame[g];
            place(b, false);
        }
    }
    result.OursBase = po.SideBase;
    result.TheirsBase = pt.SideBase;
    return result;
}

std::vector<MergedEntry> MergedEntries(const MergeResult& merge, const std::function<bool(int clash)>& oursFor)
{
    std::vector<MergedEntry> out;
    out.reserve(merge.Slots.size());
    for (const MergeSlot& slot : merge.Slots) {
        if (slot.Clash >= 0 && oursFor(slot.Clash) != (slot.Side == MergeSide::Ours))
            continue;
        out.push_back({slot.Side, slot.Index});
    }
    return out;
}

std::vector<MergedEntry> MergedEntries(const MergeResult& merge, bool blnOurs)
{
    return MergedEntries(merge, [blnOurs](int) { return blnOurs; });
}

} // namespace legacymerge
