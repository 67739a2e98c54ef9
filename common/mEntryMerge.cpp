#include "common/mEntryMerge.h"

#include "common/mSequenceMatch.h"

#include <QHash>

#include <algorithm>
#include <cstdint>
#include <unordered_map>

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
    bool SameContainer; // alike anywhere: one moved within its container before one from another
    int Distance;
    int Base;
    int Side;
};

// The candidates, most alike first.
void SortCandidates(std::vector<Candidate>& candidates)
{
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& x, const Candidate& y) {
        if (x.Likeness != y.Likeness)
            return x.Likeness > y.Likeness;
        if (x.SameGap != y.SameGap)
            return x.SameGap;
        if (x.SameContainer != y.SameContainer)
            return x.SameContainer;
        if (x.Distance != y.Distance)
            return x.Distance < y.Distance;
        if (x.Base != y.Base)
            return x.Base < y.Base;
        return x.Side < y.Side;
    });
}

// Pairs what is left by likeness, in the candidates' order; `chosen`: by
// base entry, the candidate that paired it (-1 none).
void PairByLikeness(const std::vector<Candidate>& candidates, Pairing& p, std::vector<int>& chosen)
{
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const Candidate& c = candidates[k];
        if (p.BaseSide[std::size_t(c.Base)] >= 0 || p.SideBase[std::size_t(c.Side)] >= 0)
            continue;
        p.BaseSide[std::size_t(c.Base)] = c.Side;
        p.SideBase[std::size_t(c.Side)] = c.Base;
        chosen[std::size_t(c.Base)] = int(k);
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

// A side's entries paired with the entries as read by content and likeness,
// over the whole document in its order. Parents: each version's containers
// (-1 the top; a container before what it holds). `alone`: by base entry,
// whether the other side left it as read (empty: all). `containers`: how
// the containers were paired by an earlier pass (null: by content in order
// alone); `guessed` gets the equal entries paired because their containers,
// not paired there, may be one.
Pairing PairOnce(const QStringList& base, const std::vector<size_t>& baseHashes, const std::vector<int>& baseParent,
                 const QStringList& side, const std::vector<int>& sideParent, MergeSide which,
                 const EntryLikeness& likeness, const EntryKeys& keys, const std::vector<bool>& alone,
                 const Pairing* containers, std::vector<std::pair<int, int>>& guessed)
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
    // ... then wherever the side moved them: within the same container
    // first, then one the other side left alone (each side's change stays
    // on its own entry), the nearest first, so that an equal copy the side
    // put in leaves the entry as read on the one that stands nearest its
    // place. A pair in order across containers is weighed again with them.
    {
        // Containers left unpaired here (what they hold changed) may be
        // one: 2 the same container, 1 may be, 0 not.
        const Pairing inOrder = p;
        const Pairing& known = containers ? *containers : inOrder;
        const auto sameContainer = [&](int b, int s) {
            const int pb = baseParent[std::size_t(b)];
            const int ps = sideParent[std::size_t(s)];
            if (pb < 0 || ps < 0)
                return pb == ps ? 2 : 0;
            if (known.BaseSide[std::size_t(pb)] == ps)
                return 2;
            return known.BaseSide[std::size_t(pb)] < 0 && known.SideBase[std::size_t(ps)] < 0 ? 1 : 0;
        };
        for (int b = 0; b < base.size(); ++b)
            if (const int s = p.BaseSide[std::size_t(b)]; s >= 0) {
                if (const int same = sameContainer(b, s); same == 0) {
                    p.BaseSide[std::size_t(b)] = -1;
                    p.SideBase[std::size_t(s)] = -1;
                } else if (same == 1) {
                    guessed.emplace_back(b, s);
                }
            }
        QHash<QString, std::pair<std::vector<int>, std::vector<int>>> left; // text: base and side entries not yet paired
        for (int b = 0; b < base.size(); ++b)
            if (p.BaseSide[std::size_t(b)] < 0)
                left[base[b]].first.push_back(b);
        if (!left.isEmpty()) {
            // Where a side entry stands, as a place among the entries as
            // read: twice the base index of the paired entry before it, plus one.
            std::vector<int> at(std::size_t(side.size()), 0);
            int before = -1;
            for (int s = 0; s < side.size(); ++s) {
                if (p.SideBase[std::size_t(s)] >= 0) {
                    before = p.SideBase[std::size_t(s)];
                    continue;
                }
                at[std::size_t(s)] = 2 * before + 1;
                if (const auto it = left.find(side[s]); it != left.end())
                    it->second.push_back(s);
            }
            std::vector<Candidate> candidates;
            for (auto it = left.cbegin(); it != left.cend(); ++it) {
                const auto& [bases, sides] = it.value();
                candidates.clear();
                Weigh(bases, sides, [&](int b, int s, int) {
                    const int rank = (sameContainer(b, s) ? 2 : 0) + (alone.empty() || alone[std::size_t(b)] ? 1 : 0);
                    candidates.push_back({rank, true, true, std::abs(2 * b - at[std::size_t(s)]), b, s});
                });
                SortCandidates(candidates);
                for (const Candidate& c : candidates) {
                    if (p.BaseSide[std::size_t(c.Base)] >= 0 || p.SideBase[std::size_t(c.Side)] >= 0)
                        continue;
                    p.BaseSide[std::size_t(c.Base)] = c.Side;
                    p.SideBase[std::size_t(c.Side)] = c.Base;
                    if (sameContainer(c.Base, c.Side) == 1)
                        guessed.emplace_back(c.Base, c.Side);
                }
                // Too many to weigh every pair: those left in their order.
                std::size_t k = 0;
                for (const int b : bases) {
                    if (p.BaseSide[std::size_t(b)] >= 0)
                        continue;
                    while (k < sides.size() && p.SideBase[std::size_t(sides[k])] >= 0)
                        ++k;
                    if (k == sides.size())
                        break;
                    p.BaseSide[std::size_t(b)] = sides[k];
                    p.SideBase[std::size_t(sides[k])] = b;
                }
            }
        }
    }
    if (!likeness)
        return p;

    // What is left: alike entries between the same neighbours (the nearest
    // paired entry before each), or very alike ones anywhere.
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
    // The document's order runs on from a container into the next: alike
    // alone, an entry is that entry changed only in the same container (an
    // entry the side removed from one submenu is not the one it put into the
    // next, or beside the first). Containers paired by content tell it now;
    // those left to likeness, once they are paired.
    const auto sameContainer = [&](const Pairing& q, int b, int s) {
        const int pb = baseParent[std::size_t(b)];
        const int ps = sideParent[std::size_t(s)];
        if (pb < 0 || ps < 0)
            return pb == ps;
        return q.BaseSide[std::size_t(pb)] == ps;
    };
    const auto mayShareContainer = [&](int b, int s) {
        const int pb = baseParent[std::size_t(b)];
        const int ps = sideParent[std::size_t(s)];
        if (pb >= 0 && ps >= 0 && p.BaseSide[std::size_t(pb)] < 0 && p.SideBase[std::size_t(ps)] < 0)
            return true;
        return sameContainer(p, b, s);
    };
    std::vector<Candidate> candidates;
    for (std::size_t g = 0; g < gapBases.size(); ++g)
        Weigh(gapBases[g], gapSides[g], [&](int b, int s, int distance) {
            if (const int l = likeness(b, which, s); l >= kStrongLikeness || (l > 0 && mayShareContainer(b, s)))
                candidates.push_back({l, true, true, distance, b, s});
        });
    auto strong = [&](int b, int s, int distance) {
        if (const int l = likeness(b, which, s); l >= kStrongLikeness)
            candidates.push_back({l, false, sameContainer(p, b, s), distance, b, s});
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
    SortCandidates(candidates);
    // A pair alike alone whose containers were not paired together is
    // none; the entries it held are weighed again against the others. Base
    // order: a container's pair is settled before what it holds.
    const Pairing byContent = p;
    std::vector<int> chosen(std::size_t(base.size()), -1);
    for (int round = 0;; ++round) {
        p = byContent;
        std::fill(chosen.begin(), chosen.end(), -1);
        PairByLikeness(candidates, p, chosen);
        std::vector<bool> apart(candidates.size(), false);
        bool any = false;
        for (int b = 0; b < base.size(); ++b) {
            const int c = chosen[std::size_t(b)];
            if (c < 0 || candidates[std::size_t(c)].Likeness >= kStrongLikeness)
                continue;
            const int s = p.BaseSide[std::size_t(b)];
            if (sameContainer(p, b, s))
                continue;
            p.BaseSide[std::size_t(b)] = -1;
            p.SideBase[std::size_t(s)] = -1;
            apart[std::size_t(c)] = true;
            any = true;
        }
        if (!any || round == 3)
            break;
        std::size_t kept = 0;
        for (std::size_t k = 0; k < candidates.size(); ++k)
            if (!apart[k])
                candidates[kept++] = candidates[k];
        candidates.resize(kept);
    }
    return p;
}

// PairOnce, weighed again while an equal entry paired because its
// container and the side's may be one stands in containers that were paired
// otherwise (each with another, or one with one and the other with none).
Pairing Pair(const QStringList& base, const std::vector<size_t>& baseHashes, const std::vector<int>& baseParent,
             const QStringList& side, const std::vector<int>& sideParent, MergeSide which,
             const EntryLikeness& likeness, const EntryKeys& keys, const std::vector<bool>& alone)
{
    std::vector<std::pair<int, int>> guessed;
    Pairing p = PairOnce(base, baseHashes, baseParent, side, sideParent, which, likeness, keys, alone, nullptr, guessed);
    for (int round = 0; round < 2; ++round) {
        const bool blnApart = std::any_of(guessed.begin(), guessed.end(), [&](const std::pair<int, int>& g) {
            const int pb = baseParent[std::size_t(g.first)];
            const int ps = sideParent[std::size_t(g.second)];
            return p.BaseSide[std::size_t(g.first)] == g.second && p.BaseSide[std::size_t(pb)] != ps &&
                   (p.BaseSide[std::size_t(pb)] >= 0 || p.SideBase[std::size_t(ps)] >= 0);
        });
        if (!blnApart)
            break;
        guessed.clear();
        const Pairing containers = p;
        p = PairOnce(base, baseHashes, baseParent, side, sideParent, which, likeness, keys, alone, &containers, guessed);
    }
    return p;
}

// Which entries of a run (base ranks within one container, in a side's
// order) the side kept in place: the longest run in the order as read,
// preferring on a tie to keep those the other side moved or removed, then
// the ones the side has later. Gives a flag by position in `ranks`.
std::vector<bool> InPlace(const std::vector<int>& ranks, const std::vector<bool>& touched, int rankCount)
{
    struct Best {
        std::int64_t Weight = 0;
        int At = -1;
        bool operator<(const Best& o) const { return Weight != o.Weight ? Weight < o.Weight : At < o.At; }
    };
    std::vector<Best> tree(std::size_t(rankCount) + 1);
    auto query = [&](int r) { // best over ranks < r
        Best best;
        for (int i = r; i > 0; i -= i & -i)
            best = std::max(best, tree[std::size_t(i)]);
        return best;
    };
    auto update = [&](int r, const Best& value) {
        for (int i = r + 1; i <= rankCount; i += i & -i)
            tree[std::size_t(i)] = std::max(tree[std::size_t(i)], value);
    };
    std::vector<int> previous(ranks.size(), -1);
    Best top;
    for (std::size_t k = 0; k < ranks.size(); ++k) {
        const Best before = query(ranks[k]);
        previous[k] = before.At;
        const Best here{before.Weight + (std::int64_t(1) << 32) + (touched[k] ? 1 : 0), int(k)};
        update(ranks[k], here);
        top = std::max(top, here);
    }
    std::vector<bool> kept(ranks.size(), false);
    for (int k = top.At; k >= 0; k = previous[std::size_t(k)])
        kept[std::size_t(k)] = true;
    return kept;
}

bool SameField(QStringView a, QStringView b)
{
    return a.isNull() == b.isNull() && a == b;
}

// A version as the merge reads it.
struct Version {
    const QStringList* Texts = nullptr;
    const std::vector<QStringList>* FieldLists = nullptr;
    std::vector<int> Parent; // -1 the top
    std::vector<int> Rank;   // place among the entries of its container
    int Size = 0;

    Version(const MergeVersion& v)
        : Texts(&v.Texts)
        , FieldLists(&v.Fields)
        , Size(int(v.Texts.size()))
    {
        Parent.assign(std::size_t(Size), -1);
        if (v.Parent.size() == std::size_t(Size))
            for (int k = 0; k < Size; ++k)
                if (const int p = v.Parent[std::size_t(k)]; p >= 0 && p < k)
                    Parent[std::size_t(k)] = p;
        Rank.assign(std::size_t(Size), 0);
        std::vector<int> count(std::size_t(Size) + 1, 0);
        for (int k = 0; k < Size; ++k)
            Rank[std::size_t(k)] = count[std::size_t(Parent[std::size_t(k)] + 1)]++;
    }

    bool HasFields() const { return FieldLists->size() == std::size_t(Size); }
    int FieldCount(int k) const { return HasFields() ? int((*FieldLists)[std::size_t(k)].size()) : 1; }
    QStringView Field(int k, int f) const
    {
        if (!HasFields())
            return f == 0 ? QStringView((*Texts)[k]) : QStringView();
        const QStringList& fields = (*FieldLists)[std::size_t(k)];
        return f < fields.size() ? QStringView(fields[f]) : QStringView();
    }
};

// The fields in which two entries differ (bit f, fields from 63 on in bit 63).
std::uint64_t FieldsDiffer(const Version& x, int i, const Version& y, int j)
{
    if ((*x.Texts)[i] == (*y.Texts)[j] && (!x.HasFields() || !y.HasFields()))
        return 0;
    std::uint64_t differ = 0;
    const int n = std::max(x.FieldCount(i), y.FieldCount(j));
    for (int f = 0; f < n; ++f)
        if (!SameField(x.Field(i, f), y.Field(j, f)))
            differ |= FieldBit(f);
    return differ;
}

} // namespace

// What the merge decided, for the merged document to be put together for
// any set of answers.
struct MergePlan {
    enum Placer : std::uint8_t { Frame, ByOurs, ByTheirs, ByBoth, Apart };
    enum Presence : std::uint8_t { Always, IfOurs, IfTheirs };
    struct Item {
        int Base = -1;
        int Ours = -1;
        int Theirs = -1;
        int Clash = -1; // the clash that decides it (its own, or its container's)
        Presence Present = Always;
        Placer Place = Frame;
        std::uint64_t OursFields = 0;   // fields taken from ours whatever the answer
        std::uint64_t TheirsFields = 0; // changed by theirs
        std::uint64_t ClashFields = 0;  // decided by the answer
    };
    int Nb = 0, No = 0, Nt = 0;
    std::vector<Item> Items;        // by identity
    std::vector<int> OursId;        // by our entry: its identity
    std::vector<int> TheirsId;      // by their entry
    std::vector<int> OursParentId;  // by our entry: its container's identity, -1 the top
    std::vector<int> TheirsParentId;
    std::vector<int> BaseParent;    // by entry as read: its container, -1 the top
    std::vector<int> FrameRank;     // by entry as read: its place among its container's frame, -1 not in it
    std::vector<int> FrameCount;    // by container identity + 1: entries in its frame
    std::vector<int> OursGap;       // by our entry: the gap of its container's frame it stands in
    std::vector<int> TheirsGap;
    bool TextIsIdentity = false;
    QHash<QString, int> MostCopies; // TextIsIdentity: a text at most as often as a side holds it
    QStringList OursTexts, TheirsTexts; // TextIsIdentity
};

namespace {

using Plan = MergePlan;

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

MergeResult MergeDocuments(const MergeInput& in)
{
    const Version base(in.Base);
    const Version ours(in.Ours);
    const Version theirs(in.Theirs);
    const int nb = base.Size;
    const int no = ours.Size;
    const int nt = theirs.Size;
    const std::vector<size_t> baseHashes = Hashes(in.Base.Texts);

    // Our entries are known.
    Pairing po;
    po.BaseSide.assign(std::size_t(nb), -1);
    po.SideBase.assign(std::size_t(no), -1);
    for (int o = 0; o < no; ++o) {
        const int b = in.Known == OursKnown::ByNumber ? (o < nb ? o : -1)
                      : std::size_t(o) < in.OursBase.size() ? in.OursBase[std::size_t(o)]
                                                            : -1;
        if (b < 0 || b >= nb || po.BaseSide[std::size_t(b)] >= 0)
            continue; // a second copy of an entry is a new one
        po.BaseSide[std::size_t(b)] = o;
        po.SideBase[std::size_t(o)] = b;
    }
    // The other program's are paired.
    std::vector<bool> oursAlone(std::size_t(nb), false);
    for (int b = 0; b < nb; ++b) {
        const int o = po.BaseSide[std::size_t(b)];
        const int parent = o < 0 ? -1 : ours.Parent[std::size_t(o)];
        oursAlone[std::size_t(b)] = o >= 0 && FieldsDiffer(base, b, ours, o) == 0 &&
                                    (parent < 0 ? -1 : po.SideBase[std::size_t(parent)] >= 0 ? po.SideBase[std::size_t(parent)] : -2) ==
                                        base.Parent[std::size_t(b)];
    }
    Pairing pt = Pair(in.Base.Texts, baseHashes, base.Parent, in.Theirs.Texts, theirs.Parent, MergeSide::Theirs,
                      in.Likeness, in.Keys, oursAlone);

    auto plan = std::make_shared<Plan>();
    Plan& P = *plan;
    P.Nb = nb;
    P.No = no;
    P.Nt = nt;
    P.BaseParent = base.Parent;
    P.TextIsIdentity = in.TextIsIdentity;

    // A side's entry's container as an entry as read (-1 the top, -2 one the side made).
    auto parentAsRead = [](const Version& v, const Pairing& p, int k) {
        const int parent = v.Parent[std::size_t(k)];
        return parent < 0 ? -1 : p.SideBase[std::size_t(parent)] >= 0 ? p.SideBase[std::size_t(parent)] : -2;
    };
    // What a side did to an entry, moves within its container aside.
    auto touched = [&](const Version& v, const Pairing& p, int b) {
        const int k = p.BaseSide[std::size_t(b)];
        return k < 0 || FieldsDiffer(base, b, v, k) != 0 || parentAsRead(v, p, k) != base.Parent[std::size_t(b)];
    };

    // Among equal entries as read in one container, the other program's
    // change goes to one we left alone rather than to one we changed: the
    // nearest such, where taking it puts no entry out of its order in the
    // other program's list (that would be a move nobody made).
    {
        // Containers aside: what they hold tells them apart.
        std::vector<bool> holds(std::size_t(nb), false);
        std::vector<std::vector<int>> members(std::size_t(nb) + 1); // by container (+1): its entries as read
        for (int b = 0; b < nb; ++b) {
            if (base.Parent[std::size_t(b)] >= 0)
                holds[std::size_t(base.Parent[std::size_t(b)])] = true;
            members[std::size_t(base.Parent[std::size_t(b)] + 1)].push_back(b);
        }
        QHash<QString, std::vector<int>> spare; // text + container: entries as read neither side touched
        for (int b = 0; b < nb; ++b) {
            if (!holds[std::size_t(b)] && !touched(ours, po, b) && !touched(theirs, pt, b) &&
                (*theirs.Texts)[pt.BaseSide[std::size_t(b)]] == (*base.Texts)[b])
                spare[QString::number(base.Parent[std::size_t(b)]) + QChar(0x1F) + (*base.Texts)[b]].push_back(b);
        }
        // Entries of the container standing out of their order as read
        // against b and other (the two aside), were b paired with tb and
        // other with to.
        auto outOfOrder = [&](int b, int tb, int other, int to) {
            const int container = base.Parent[std::size_t(b)];
            auto at = [&](int t) { return t >= 0 && parentAsRead(theirs, pt, t) == container ? t : -1; };
            const int pb = at(tb);
            const int po2 = at(to);
            int count = 0;
            for (const int y : members[std::size_t(container + 1)]) {
                const int py = y == b ? pb : y == other ? po2 : at(pt.BaseSide[std::size_t(y)]);
                if (py < 0)
                    continue;
                if (y != b && y != other && pb >= 0 && (base.Rank[std::size_t(y)] < base.Rank[std::size_t(b)]) != (py < pb))
                    ++count;
                if (y != other && y != b && po2 >= 0 && (base.Rank[std::size_t(y)] < base.Rank[std::size_t(other)]) != (py < po2))
                    ++count;
            }
            return count;
        };
        // A bound on the entries weighed, so that a merge stays about linear
        // however many equal entries both sides touched; past it, none is taken.
        long long weighed = 0;
        if (!spare.isEmpty())
            for (int b = 0; b < nb && weighed < 64 * kMostWeighed; ++b) {
                if (holds[std::size_t(b)] || !touched(ours, po, b) || !touched(theirs, pt, b))
                    continue;
                const auto it = spare.find(QString::number(base.Parent[std::size_t(b)]) + QChar(0x1F) + (*base.Texts)[b]);
                if (it == spare.end() || it->empty())
                    continue;
                const int t = pt.BaseSide[std::size_t(b)];
                // The few nearest in the order as read.
                const std::size_t near = std::size_t(std::lower_bound(it->begin(), it->end(), b) - it->begin());
                int best = -1;
                for (std::size_t k = near > 4 ? near - 4 : 0; k < std::min(it->size(), near + 4); ++k) {
                    const int other = (*it)[k];
                    const int t2 = pt.BaseSide[std::size_t(other)];
                    weighed += 2 * static_cast<long long>(members[std::size_t(base.Parent[std::size_t(b)] + 1)].size());
                    if (outOfOrder(b, t2, other, t) > outOfOrder(b, t, other, t2))
                        continue;
                    if (best < 0 || std::abs(other - b) < std::abs((*it)[std::size_t(best)] - b))
                        best = int(k);
                }
                if (best < 0)
                    continue;
                const int other = (*it)[std::size_t(best)];
                it->erase(it->begin() + best);
                const int t2 = pt.BaseSide[std::size_t(other)];
                pt.BaseSide[std::size_t(b)] = t2;
                pt.SideBase[std::size_t(t2)] = b;
                pt.BaseSide[std::size_t(other)] = t;
                if (t >= 0)
                    pt.SideBase[std::size_t(t)] = other;
            }
        // Of two equal entries side by side, one we removed and one we kept
        // (changed or not), the other program's removal is the one we
        // removed: each side took one out, one stays, and our change of it
        // is no clash with a removal.
        for (int b = 0; b < nb; ++b) {
            if (holds[std::size_t(b)] || po.BaseSide[std::size_t(b)] >= 0 || touched(theirs, pt, b))
                continue;
            for (const int other : {b - 1, b + 1}) {
                if (other < 0 || other >= nb || holds[std::size_t(other)] ||
                    base.Parent[std::size_t(other)] != base.Parent[std::size_t(b)] ||
                    (*base.Texts)[other] != (*base.Texts)[b] || pt.BaseSide[std::size_t(other)] >= 0 ||
                    po.BaseSide[std::size_t(other)] < 0)
                    continue;
                const int t = pt.BaseSide[std::size_t(b)];
                pt.BaseSide[std::size_t(b)] = -1;
                pt.BaseSide[std::size_t(other)] = t;
                pt.SideBase[std::size_t(t)] = other;
                break;
            }
        }
    }

    // Identities: an entry as read is its index; a side's insertion comes after.
    const int ids = nb + no + nt;
    P.Items.assign(std::size_t(ids), {});
    P.OursId.assign(std::size_t(no), -1);
    P.TheirsId.assign(std::size_t(nt), -1);
    for (int o = 0; o < no; ++o)
        P.OursId[std::size_t(o)] = po.SideBase[std::size_t(o)] >= 0 ? po.SideBase[std::size_t(o)] : nb + o;
    for (int t = 0; t < nt; ++t)
        P.TheirsId[std::size_t(t)] = pt.SideBase[std::size_t(t)] >= 0 ? pt.SideBase[std::size_t(t)] : nb + no + t;
    // Our insertions that are one of theirs (twins), found below.
    std::vector<int> twin(std::size_t(no), -1);
    auto oursIdOf = [&](int o) { return twin[std::size_t(o)] >= 0 ? P.TheirsId[std::size_t(twin[std::size_t(o)])] : P.OursId[std::size_t(o)]; };
    auto parentIdOf = [&](bool blnOurs, int k) {
        const Version& v = blnOurs ? ours : theirs;
        const int parent = v.Parent[std::size_t(k)];
        if (parent < 0)
            return -1;
        return blnOurs ? oursIdOf(parent) : P.TheirsId[std::size_t(parent)];
    };

    // What each side did, moves within a container aside.
    std::vector<unsigned> oursDid(std::size_t(nb), EntryKept);
    std::vector<unsigned> theirsDid(std::size_t(nb), EntryKept);
    std::vector<bool> oursMovedOut(std::size_t(nb), false), theirsMovedOut(std::size_t(nb), false);
    for (int b = 0; b < nb; ++b) {
        for (const bool blnOurs : {true, false}) {
            const Pairing& p = blnOurs ? po : pt;
            const Version& v = blnOurs ? ours : theirs;
            unsigned& did = (blnOurs ? oursDid : theirsDid)[std::size_t(b)];
            const int k = p.BaseSide[std::size_t(b)];
            if (k < 0) {
                did = EntryRemoved;
                continue;
            }
            if (FieldsDiffer(base, b, v, k))
                did |= EntryChanged;
            if (parentAsRead(v, p, k) != base.Parent[std::size_t(b)]) {
                did |= EntryMoved;
                (blnOurs ? oursMovedOut : theirsMovedOut)[std::size_t(b)] = true;
            }
        }
    }

    // Moves within a container: each side's run kept in place, the other
    // program's first (ties keep what we moved out or removed), then ours
    // (ties keep what it moved or removed). A field change decides no tie:
    // which of two swapped entries moved would then follow that change, and
    // the one taken as moved could pass an entry the other side put beside it.
    auto orderMoves = [&](const Version& v, const Pairing& p, const std::vector<unsigned>& otherDid,
                          std::vector<unsigned>& did, const std::vector<bool>& movedOut) {
        // By container as read (+1): the side's entries that stayed in it, in its order.
        std::unordered_map<int, std::vector<int>> runs;
        for (int k = 0; k < v.Size; ++k) {
            const int b = p.SideBase[std::size_t(k)];
            if (b >= 0 && !movedOut[std::size_t(b)])
                runs[base.Parent[std::size_t(b)]].push_back(b);
        }
        std::vector<int> ranks;
        std::vector<bool> otherTouched;
        for (const auto& [container, entries] : runs) {
            ranks.clear();
            otherTouched.clear();
            for (const int b : entries) {
                ranks.push_back(base.Rank[std::size_t(b)]);
                otherTouched.push_back((otherDid[std::size_t(b)] & (EntryMoved | EntryRemoved)) != 0);
            }
            const int rankCount = container < 0 ? int(std::count(base.Parent.begin(), base.Parent.end(), -1)) + 1
                                                : *std::max_element(ranks.begin(), ranks.end()) + 1;
            const std::vector<bool> kept = InPlace(ranks, otherTouched, rankCount);
            for (std::size_t k = 0; k < entries.size(); ++k)
                if (!kept[k])
                    did[std::size_t(entries[k])] |= EntryMoved;
        }
    };
    orderMoves(theirs, pt, oursDid, theirsDid, theirsMovedOut);
    orderMoves(ours, po, theirsDid, oursDid, oursMovedOut);

    // The frame: entries as read that both hold and neither moved, in their
    // order in each container; every other entry stands in a gap of it.
    P.FrameRank.assign(std::size_t(nb), -1);
    P.FrameCount.assign(std::size_t(ids) + 1, 0);
    for (int b = 0; b < nb; ++b)
        if (!((oursDid[std::size_t(b)] | theirsDid[std::size_t(b)]) & (EntryMoved | EntryRemoved)))
            P.FrameRank[std::size_t(b)] = P.FrameCount[std::size_t(base.Parent[std::size_t(b)] + 1)]++;
    auto gaps = [&](const Version& v, const Pairing& p) {
        std::vector<int> gap(std::size_t(v.Size), 0);
        std::vector<int> next(std::size_t(v.Size) + 1, 0); // by container (+1): the gap after its last frame entry
        for (int k = 0; k < v.Size; ++k) {
            const int b = p.SideBase[std::size_t(k)];
            int& at = next[std::size_t(v.Parent[std::size_t(k)] + 1)];
            if (b >= 0 && P.FrameRank[std::size_t(b)] >= 0)
                at = P.FrameRank[std::size_t(b)] + 1;
            gap[std::size_t(k)] = at;
        }
        return gap;
    };
    P.OursGap = gaps(ours, po);
    P.TheirsGap = gaps(theirs, pt);

    // Our insertions that the other program made too: one entry, where both
    // put it in one gap of one container, or anywhere where the text is the
    // entry. Containers first, so what a twin holds is in one container.
    {
        auto key = [&](const QString& text, int container, int gap) {
            return in.TextIsIdentity ? text : QString::number(container) + QChar(0x1F) + QString::number(gap) + QChar(0x1F) + text;
        };
        QHash<QString, std::vector<int>> added; // their insertions, last first
        for (int t = nt - 1; t >= 0; --t)
            if (pt.SideBase[std::size_t(t)] < 0)
                added[key((*theirs.Texts)[t], parentIdOf(false, t), P.TheirsGap[std::size_t(t)])].push_back(t);
        if (!added.isEmpty())
            for (int o = 0; o < no; ++o) {
                if (po.SideBase[std::size_t(o)] >= 0)
                    continue;
                const auto it = added.find(key((*ours.Texts)[o], parentIdOf(true, o), P.OursGap[std::size_t(o)]));
                if (it == added.end() || it->empty())
                    continue;
                twin[std::size_t(o)] = it->back();
                it->pop_back();
            }
    }
    for (int o = 0; o < no; ++o)
        P.OursId[std::size_t(o)] = oursIdOf(o);
    P.OursParentId.assign(std::size_t(no), -1);
    P.TheirsParentId.assign(std::size_t(nt), -1);
    for (int o = 0; o < no; ++o)
        P.OursParentId[std::size_t(o)] = parentIdOf(true, o);
    for (int t = 0; t < nt; ++t)
        P.TheirsParentId[std::size_t(t)] = parentIdOf(false, t);

    // A container one side removed that the other put something into, or
    // changed something in: that side touched it.
    std::vector<bool> oursInside(std::size_t(ids), false), theirsInside(std::size_t(ids), false);
    auto inside = [&](const Version& v, const Pairing& p, const std::vector<unsigned>& did, const std::vector<int>& parentId,
                      std::vector<bool>& into, const std::vector<int>& idOf) {
        for (int k = v.Size - 1; k >= 0; --k) {
            const int parent = parentId[std::size_t(k)];
            if (parent < 0)
                continue;
            const int b = p.SideBase[std::size_t(k)];
            if (b < 0 || did[std::size_t(b)] != EntryKept || into[std::size_t(idOf[std::size_t(k)])])
                into[std::size_t(parent)] = true;
        }
    };
    inside(ours, po, oursDid, P.OursParentId, oursInside, P.OursId);
    inside(theirs, pt, theirsDid, P.TheirsParentId, theirsInside, P.TheirsId);

    MergeResult result;
    auto addClash = [&](int b, bool blnPlace, std::uint64_t fields) {
        Plan::Item& item = P.Items[std::size_t(b)];
        if (item.Clash >= 0 && result.Clashes[std::size_t(item.Clash)].Base == b) {
            result.Clashes[std::size_t(item.Clash)].PlaceClash |= blnPlace;
            result.Clashes[std::size_t(item.Clash)].Fields |= fields;
            return;
        }
        MergeClash clash;
        clash.Base = b;
        clash.Ours = item.Ours;
        clash.Theirs = item.Theirs;
        clash.OursDid = oursDid[std::size_t(b)] | (oursInside[std::size_t(b)] && item.Theirs < 0 ? unsigned(EntryHolds) : 0u);
        clash.TheirsDid = theirsDid[std::size_t(b)] | (theirsInside[std::size_t(b)] && item.Ours < 0 ? unsigned(EntryHolds) : 0u);
        clash.PlaceClash = blnPlace;
        clash.Fields = fields;
        item.Clash = int(result.Clashes.size());
        result.Clashes.push_back(clash);
    };

    // The entries as read.
    for (int b = 0; b < nb; ++b) {
        Plan::Item& item = P.Items[std::size_t(b)];
        const int o = po.BaseSide[std::size_t(b)];
        const int t = pt.BaseSide[std::size_t(b)];
        item.Base = b;
        item.Ours = o;
        item.Theirs = t;
        const unsigned od = oursDid[std::size_t(b)];
        const unsigned td = theirsDid[std::size_t(b)];
        if (o < 0 && t < 0) {
            item.Present = Plan::IfOurs; // never: no clash decides it
            item.Clash = -2;
            continue;
        }
        if (o < 0 || t < 0) {
            const bool blnOursHolds = o >= 0;
            const bool blnTouched = (blnOursHolds ? od : td) != EntryKept ||
                                    (blnOursHolds ? oursInside : theirsInside)[std::size_t(b)];
            item.Place = blnOursHolds ? Plan::ByOurs : Plan::ByTheirs;
            if (!blnTouched) {
                // What the one side left alone goes with the other side's
                // removal, unless it stands in a container whose removal is asked
                // about: then it goes or stays with that container.
                const int parent = base.Parent[std::size_t(b)];
                const bool blnFollows = parent >= 0 && P.Items[std::size_t(parent)].Clash >= 0 &&
                                        (blnOursHolds ? po : pt).BaseSide[std::size_t(parent)] >= 0 &&
                                        (blnOursHolds ? po : pt).BaseSide[std::size_t(parent)] ==
                                            (blnOursHolds ? ours : theirs).Parent[std::size_t(blnOursHolds ? o : t)] &&
                                        (blnOursHolds ? P.Items[std::size_t(parent)].Theirs : P.Items[std::size_t(parent)].Ours) < 0;
                if (blnFollows) {
                    item.Clash = P.Items[std::size_t(parent)].Clash;
                    item.Present = blnOursHolds ? Plan::IfOurs : Plan::IfTheirs;
                    item.Place = P.FrameRank[std::size_t(b)] >= 0 ? Plan::Frame : item.Place;
                } else {
                    item.Present = Plan::IfOurs;
                    item.Clash = -2;
                }
                continue;
            }
            item.Present = blnOursHolds ? Plan::IfOurs : Plan::IfTheirs;
            addClash(b, false, 0);
            continue;
        }
        // Both hold it: field by field.
        std::uint64_t oursChanged = FieldsDiffer(base, b, ours, o);
        std::uint64_t theirsChanged = FieldsDiffer(base, b, theirs, t);
        // A group a side touched is wholly that side's change, so the host
        // never reads one side's command with the other's parameters.
        for (const std::uint64_t group : in.FieldGroups) {
            if (oursChanged & group)
                oursChanged |= group;
            if (theirsChanged & group)
                theirsChanged |= group;
        }
        std::uint64_t apart = (oursChanged & theirsChanged) ? FieldsDiffer(ours, o, theirs, t) & oursChanged & theirsChanged : 0;
        for (const std::uint64_t group : in.FieldGroups)
            if (apart & group)
                apart |= group & oursChanged & theirsChanged;
        item.OursFields = oursChanged & ~theirsChanged;
        item.TheirsFields = theirsChanged & ~apart;
        item.ClashFields = apart;
        bool blnPlaceClash = false;
        const bool om = od & EntryMoved;
        const bool tm = td & EntryMoved;
        if (om && tm) {
            blnPlaceClash = P.OursParentId[std::size_t(o)] != P.TheirsParentId[std::size_t(t)] ||
                            P.OursGap[std::size_t(o)] != P.TheirsGap[std::size_t(t)];
            item.Place = blnPlaceClash ? Plan::Apart : Plan::ByBoth;
        } else if (om || tm) {
            item.Place = om ? Plan::ByOurs : Plan::ByTheirs;
        }
        if (apart || blnPlaceClash)
            addClash(b, blnPlaceClash, apart);
    }
    // The insertions.
    for (int o = 0; o < no; ++o)
        if (po.SideBase[std::size_t(o)] < 0) {
            Plan::Item& item = P.Items[std::size_t(P.OursId[std::size_t(o)])];
            item.Ours = o;
            if (twin[std::size_t(o)] < 0) {
                item.Place = Plan::ByOurs;
                continue;
            }
            const int t = twin[std::size_t(o)];
            item.Place = P.OursParentId[std::size_t(o)] == P.TheirsParentId[std::size_t(t)] &&
                                 P.OursGap[std::size_t(o)] == P.TheirsGap[std::size_t(t)]
                             ? Plan::ByBoth
                             : Plan::ByTheirs;
        }
    for (int t = 0; t < nt; ++t)
        if (pt.SideBase[std::size_t(t)] < 0) {
            Plan::Item& item = P.Items[std::size_t(P.TheirsId[std::size_t(t)])];
            item.Theirs = t;
            if (item.Ours < 0)
                item.Place = Plan::ByTheirs;
        }
    // Identities nobody holds (an insertion that is a twin's) are never there.
    for (int id = nb; id < ids; ++id)
        if (P.Items[std::size_t(id)].Ours < 0 && P.Items[std::size_t(id)].Theirs < 0) {
            P.Items[std::size_t(id)].Clash = -2;
            P.Items[std::size_t(id)].Present = Plan::IfOurs;
        }

    // Moves into each other (a cycle) are a clash: under every answer taking
    // one side, an entry placed by the other side on a cycle is asked about.
    for (int round = 0; round < 2 * ids + 2; ++round) {
        bool blnFound = false;
        for (const bool blnOurs : {true, false}) {
            std::vector<int> parentOf(std::size_t(ids), -3); // -3 not there
            for (int id = 0; id < ids; ++id) {
                const Plan::Item& item = P.Items[std::size_t(id)];
                if (item.Clash == -2 || (item.Present == Plan::IfOurs && !blnOurs) || (item.Present == Plan::IfTheirs && blnOurs))
                    continue;
                Plan::Placer place = item.Place;
                if (place == Plan::Apart)
                    place = blnOurs ? Plan::ByOurs : Plan::ByTheirs;
                parentOf[std::size_t(id)] = place == Plan::Frame ? base.Parent[std::size_t(id)]
                                            : place == Plan::ByOurs ? P.OursParentId[std::size_t(item.Ours)]
                                                                    : P.TheirsParentId[std::size_t(item.Theirs)];
            }
            std::vector<std::uint8_t> state(std::size_t(ids), 0); // 1 on the walk, 2 done
            std::vector<int> walk;
            for (int start = 0; start < ids; ++start) {
                if (state[std::size_t(start)] || parentOf[std::size_t(start)] == -3)
                    continue;
                walk.clear();
                int at = start;
                while (at >= 0 && parentOf[std::size_t(at)] != -3 && state[std::size_t(at)] == 0) {
                    state[std::size_t(at)] = 1;
                    walk.push_back(at);
                    at = parentOf[std::size_t(at)];
                }
                if (at >= 0 && state[std::size_t(at)] == 1) {
                    // A cycle from `at` on: its entries the other side placed are asked about.
                    const auto from = std::find(walk.begin(), walk.end(), at);
                    for (auto it = from; it != walk.end(); ++it) {
                        Plan::Item& item = P.Items[std::size_t(*it)];
                        if (item.Place != (blnOurs ? Plan::ByTheirs : Plan::ByOurs) || item.Ours < 0 || item.Theirs < 0 || *it >= nb)
                            continue;
                        item.Place = Plan::Apart;
                        addClash(*it, true, 0);
                        blnFound = true;
                    }
                }
                for (const int k : walk)
                    state[std::size_t(k)] = 2;
            }
        }
        if (!blnFound)
            break;
    }

    if (in.TextIsIdentity) {
        QHash<QString, int> counts[2];
        for (const QString& text : in.Ours.Texts)
            ++counts[0][text];
        for (const QString& text : in.Theirs.Texts)
            ++counts[1][text];
        P.OursTexts = in.Ours.Texts;
        P.TheirsTexts = in.Theirs.Texts;
        P.MostCopies = counts[0];
        for (auto it = counts[1].cbegin(); it != counts[1].cend(); ++it)
            P.MostCopies[it.key()] = std::max(P.MostCopies.value(it.key()), it.value());
        // Entries the file as read held more often than either side: kept as read.
        QHash<QString, int> read;
        for (const QString& text : in.Base.Texts)
            ++read[text];
        for (auto it = read.cbegin(); it != read.cend(); ++it)
            P.MostCopies[it.key()] = std::max(P.MostCopies.value(it.key()), it.value());
    }

    result.OursBase = po.SideBase;
    result.TheirsBase = pt.SideBase;
    result.Plan = std::move(plan);
    return result;
}

MergeResult MergeEntries(const QStringList& base, const QStringList& ours, const QStringList& theirs,
                         const std::vector<int>& oursBase, const EntryLikeness& likeness, bool blnTextIsIdentity,
                         const EntryKeys& keys)
{
    MergeInput in;
    in.Base.Texts = base;
    in.Ours.Texts = ours;
    in.Theirs.Texts = theirs;
    in.Known = oursBase.empty() && !ours.isEmpty() ? OursKnown::ByNumber : OursKnown::Given;
    in.OursBase = oursBase;
    in.Likeness = likeness;
    in.Keys = keys;
    in.TextIsIdentity = blnTextIsIdentity;
    return MergeDocuments(in);
}

std::vector<MergedEntry> MergedEntries(const MergeResult& merge, const std::function<bool(int clash)>& oursFor)
{
    std::vector<MergedEntry> out;
    if (!merge.Plan)
        return out;
    const Plan& P = *merge.Plan;
    const int nb = P.Nb;
    const int ids = int(P.Items.size());
    std::vector<std::int8_t> answers(merge.Clashes.size(), -1);
    auto answer = [&](int clash) {
        std::int8_t& a = answers[std::size_t(clash)];
        if (a < 0)
            a = oursFor(clash) ? 1 : 0;
        return a == 1;
    };

    // Which entries stand, where each is placed by and in which container.
    std::vector<bool> present(std::size_t(ids), false);
    std::vector<Plan::Placer> placer(std::size_t(ids), Plan::Frame);
    std::vector<int> container(std::size_t(ids), -1);
    for (int id = 0; id < ids; ++id) {
        const Plan::Item& item = P.Items[std::size_t(id)];
        if (item.Clash == -2)
            continue;
        if (item.Present != Plan::Always) {
            if (item.Clash < 0 || answer(item.Clash) != (item.Present == Plan::IfOurs))
                continue;
        }
        present[std::size_t(id)] = true;
        Plan::Placer place = item.Place;
        if (place == Plan::Apart)
            place = answer(item.Clash) ? Plan::ByOurs : Plan::ByTheirs;
        placer[std::size_t(id)] = place;
        container[std::size_t(id)] = place == Plan::Frame    ? P.BaseParent[std::size_t(id)]
                                     : place == Plan::ByOurs ? P.OursParentId[std::size_t(item.Ours)]
                                                             : P.TheirsParentId[std::size_t(item.Theirs)];
    }
    // An entry whose container is gone (its removal answered so) or that
    // would stand inside itself (moves into each other answered apart):
    // where the other side has it, else where it was read, else at the top;
    // an insertion into a container that is gone goes with it.
    std::vector<bool> rehomed(std::size_t(ids), false);
    {
        std::vector<std::uint8_t> state(std::size_t(ids), 0); // 1 on the walk, 2 settled
        // Whether `c` stands (settled, or its chain reaches the top) without passing `self`.
        auto stands = [&](int c, int self) {
            for (int guard = 0; c >= 0; c = container[std::size_t(c)], ++guard) {
                if (c == self || !present[std::size_t(c)] || guard > ids)
                    return false;
                if (state[std::size_t(c)] == 2)
                    return true;
            }
            return true;
        };
        std::vector<int> walk;
        for (int start = 0; start < ids; ++start) {
            if (!present[std::size_t(start)] || state[std::size_t(start)])
                continue;
            walk.clear();
            for (int at = start; at >= 0 && present[std::size_t(at)] && state[std::size_t(at)] == 0; at = container[std::size_t(at)]) {
                state[std::size_t(at)] = 1;
                walk.push_back(at);
            }
            for (auto it = walk.rbegin(); it != walk.rend(); ++it) {
                const int id = *it;
                const int c = container[std::size_t(id)];
                state[std::size_t(id)] = 2;
                if (c < 0 || (present[std::size_t(c)] && state[std::size_t(c)] == 2 && c != id))
                    continue;
                const Plan::Item& item = P.Items[std::size_t(id)];
                const bool blnOursPlaced = placer[std::size_t(id)] == Plan::ByOurs;
                const bool blnOtherHolds = blnOursPlaced ? item.Theirs >= 0 : item.Ours >= 0;
                if (!blnOtherHolds && id >= nb && !present[std::size_t(c)]) {
                    present[std::size_t(id)] = false;
                    continue;
                }
                state[std::size_t(id)] = 1;
                int to = -1;
                if (blnOtherHolds) {
                    const int there = blnOursPlaced ? P.TheirsParentId[std::size_t(item.Theirs)] : P.OursParentId[std::size_t(item.Ours)];
                    if (stands(there, id)) {
                        container[std::size_t(id)] = there;
                        placer[std::size_t(id)] = blnOursPlaced ? Plan::ByTheirs : Plan::ByOurs;
                        state[std::size_t(id)] = 2;
                        continue;
                    }
                }
                for (int up = id < nb ? P.BaseParent[std::size_t(id)] : -1; up >= 0; up = up < nb ? P.BaseParent[std::size_t(up)] : -1)
                    if (stands(up, id)) {
                        to = up;
                        break;
                    }
                container[std::size_t(id)] = to;
                rehomed[std::size_t(id)] = true;
                state[std::size_t(id)] = 2;
            }
        }
        // What stood in an entry now gone goes with it.
        for (int id = 0; id < ids; ++id)
            for (int c = container[std::size_t(id)], guard = 0; present[std::size_t(id)] && c >= 0 && guard <= ids;
                 c = container[std::size_t(c)], ++guard)
                if (!present[std::size_t(c)])
                    present[std::size_t(id)] = false;
    }

    // Each container's entries, by gap, as each side lists them.
    struct Gaps {
        std::vector<std::vector<int>> Ours, Theirs;
    };
    std::unordered_map<int, Gaps> byContainer;
    auto gapsOf = [&](int c) -> Gaps& {
        Gaps& g = byContainer[c];
        if (g.Ours.empty()) {
            const std::size_t n = std::size_t(P.FrameCount[std::size_t(c + 1)]) + 1;
            g.Ours.resize(n);
            g.Theirs.resize(n);
        }
        return g;
    };
    // An entry stands in a side's list where that side's version stands in
    // the entry's container, in the gap it is placed in.
    auto placedGap = [&](int id) {
        const Plan::Item& item = P.Items[std::size_t(id)];
        if (rehomed[std::size_t(id)])
            return P.FrameCount[std::size_t(container[std::size_t(id)] + 1)];
        return placer[std::size_t(id)] == Plan::ByOurs ? P.OursGap[std::size_t(item.Ours)] : P.TheirsGap[std::size_t(item.Theirs)];
    };
    // A side lists an entry where its version stands in the entry's
    // container and gap; one put elsewhere than its placer has it, at the
    // end of that container, by its placer.
    for (const bool blnOurs : {true, false}) {
        const int n = blnOurs ? P.No : P.Nt;
        for (int k = 0; k < n; ++k) {
            const int id = (blnOurs ? P.OursId : P.TheirsId)[std::size_t(k)];
            const Plan::Item& item = P.Items[std::size_t(id)];
            if (!present[std::size_t(id)] || placer[std::size_t(id)] == Plan::Frame || (blnOurs ? item.Ours : item.Theirs) != k)
                continue;
            const bool blnPlacer = blnOurs ? placer[std::size_t(id)] == Plan::ByOurs : placer[std::size_t(id)] != Plan::ByOurs;
            if (rehomed[std::size_t(id)] && !blnPlacer)
                continue;
            if (!rehomed[std::size_t(id)] &&
                ((blnOurs ? P.OursParentId : P.TheirsParentId)[std::size_t(k)] != container[std::size_t(id)] ||
                 (blnOurs ? P.OursGap : P.TheirsGap)[std::size_t(k)] != placedGap(id)))
                continue;
            Gaps& g = gapsOf(container[std::size_t(id)]);
            (blnOurs ? g.Ours : g.Theirs)[std::size_t(placedGap(id))].push_back(id);
        }
    }
    // Frame entries by container, in their order.
    std::unordered_map<int, std::vector<int>> frames;
    for (int b = 0; b < nb; ++b)
        if (present[std::size_t(b)] && placer[std::size_t(b)] == Plan::Frame)
            frames[container[std::size_t(b)]].push_back(b);

    // Each container's entries in order.
    std::vector<bool> listedByOurs(std::size_t(ids), false), listedByTheirs(std::size_t(ids), false);
    auto orderOf = [&](int c) {
        std::vector<int> order;
        const auto fit = frames.find(c);
        const std::vector<int> none;
        const std::vector<int>& frame = fit == frames.end() ? none : fit->second;
        const auto git = byContainer.find(c);
        for (std::size_t g = 0; g <= frame.size(); ++g) {
            if (git != byContainer.end() && g < git->second.Ours.size()) {
                const std::vector<int>& a = git->second.Ours[g];
                const std::vector<int>& t = git->second.Theirs[g];
                for (const int id : a)
                    listedByOurs[std::size_t(id)] = true;
                for (const int id : t)
                    listedByTheirs[std::size_t(id)] = true;
                // Where both list an entry in another order, it stands where
                // its placer put it (theirs, where both did).
                auto fromTheirs = [&](int id) {
                    return !listedByOurs[std::size_t(id)] || placer[std::size_t(id)] != Plan::ByOurs;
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
                            order.push_back(t[j]);
                    for (; i < std::size_t(mi); ++i)
                        if (!listedByTheirs[std::size_t(a[i])] || !fromTheirs(a[i]))
                            order.push_back(a[i]);
                    if (i < a.size()) {
                        order.push_back(a[i]);
                        ++i;
                        ++j;
                    }
                }
                for (const int id : a)
                    listedByOurs[std::size_t(id)] = false;
                for (const int id : t)
                    listedByTheirs[std::size_t(id)] = false;
            }
            if (g < frame.size())
                order.push_back(frame[g]);
        }
        return order;
    };

    // The merged document, each container followed by what it holds.
    auto put = [&](int id, int parent) {
        const Plan::Item& item = P.Items[std::size_t(id)];
        MergedEntry e;
        e.Base = item.Base;
        e.Parent = parent;
        if (item.Ours >= 0 && item.Theirs >= 0) {
            const bool blnOursAnswer = item.ClashFields && item.Clash >= 0 && answer(item.Clash);
            const std::uint64_t fromOurs = item.OursFields | (blnOursAnswer ? item.ClashFields : 0);
            const std::uint64_t fromTheirs = item.TheirsFields | (blnOursAnswer ? 0 : item.ClashFields);
            if (fromTheirs || !fromOurs) {
                e.Side = MergeSide::Theirs;
                e.Index = item.Theirs;
                if (fromOurs) {
                    e.Other = item.Ours;
                    e.FromOther = fromOurs;
                }
            } else {
                e.Side = MergeSide::Ours;
                e.Index = item.Ours;
            }
        } else {
            e.Side = item.Ours >= 0 ? MergeSide::Ours : MergeSide::Theirs;
            e.Index = item.Ours >= 0 ? item.Ours : item.Theirs;
        }
        out.push_back(e);
        return int(out.size()) - 1;
    };
    // Depth first without recursion: a stack of (container's merged index, its order, next).
    struct Level {
        int At;
        std::vector<int> Order;
        std::size_t Next = 0;
    };
    std::vector<Level> stack;
    stack.push_back({-1, orderOf(-1)});
    std::vector<bool> done(std::size_t(ids), false);
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.Next == level.Order.size()) {
            stack.pop_back();
            continue;
        }
        const int id = level.Order[level.Next++];
        if (!present[std::size_t(id)] || done[std::size_t(id)])
            continue;
        done[std::size_t(id)] = true;
        const int at = put(id, level.At);
        if (byContainer.count(id) || frames.count(id))
            stack.push_back({at, orderOf(id)});
    }

    // Present entries no container holds any more (never expected): kept, at the end.
    for (int id = 0; id < ids; ++id)
        if (present[std::size_t(id)] && !done[std::size_t(id)]) {
            done[std::size_t(id)] = true;
            put(id, -1);
        }

    if (P.TextIsIdentity) {
        // A text no more often than a side holds it: the first ones stay.
        QHash<QString, int> seen;
        std::vector<MergedEntry> kept;
        kept.reserve(out.size());
        for (const MergedEntry& e : out) {
            const QString& text = (e.Side == MergeSide::Ours ? P.OursTexts : P.TheirsTexts)[e.Index];
            if (++seen[text] <= P.MostCopies.value(text, 1))
                kept.push_back(e);
        }
        out.swap(kept);
    }
    return out;
}

std::vector<MergedEntry> MergedEntries(const MergeResult& merge, bool blnOurs)
{
    return MergedEntries(merge, [blnOurs](int) { return blnOurs; });
}
