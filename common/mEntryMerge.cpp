#include "common/mEntryMerge.h"

#include "common/mSequenceMatch.h"

#include <QHash>

#include <algorithm>

namespace {

// What one side did to a run of base entries: base [B0, B1) became the
// side's [S0, S1). An insertion has B0 == B1.
struct Hunk {
    MergeSide Side;
    int B0, B1, S0, S1;
    bool Insertion() const { return B0 == B1; }
};

std::vector<size_t> Hashes(const QStringList& entries)
{
    std::vector<size_t> hashes;
    hashes.reserve(std::size_t(entries.size()));
    for (const QString& entry : entries)
        hashes.push_back(qHash(entry));
    return hashes;
}

// The side's hunks against base, in base order: the gaps between matched
// entries. Matched entries are recorded in `baseSide` and `sideBase`.
void AddHunks(const QStringList& base, const std::vector<size_t>& baseHashes, const QStringList& side,
              MergeSide which, std::vector<Hunk>& out, std::vector<int>& baseSide, std::vector<int>& sideBase)
{
    const std::vector<size_t> sideHashes = Hashes(side);
    const auto pairs = MatchSequences(baseHashes, sideHashes, [&](int i, int j) { return base[i] == side[j]; });
    baseSide.assign(std::size_t(base.size()), -1);
    sideBase.assign(std::size_t(side.size()), -1);
    int b = 0;
    int s = 0;
    auto gap = [&](int bi, int si) {
        if (bi > b || si > s)
            out.push_back({which, b, bi, s, si});
        b = bi + 1;
        s = si + 1;
    };
    for (const auto& [bi, si] : pairs) {
        gap(bi, si);
        baseSide[std::size_t(bi)] = si;
        sideBase[std::size_t(si)] = bi;
    }
    if (int(base.size()) > b || int(side.size()) > s)
        out.push_back({which, b, int(base.size()), s, int(side.size())});
}

// Beyond this many pairs to weigh a run is paired by place, so that a merge
// stays about linear however many entries a side replaced at once.
constexpr long long kMostWeighed = 1 << 16;

// Within a hunk: which of the side's entries took the place of which entry
// as read. As many as the shorter run holds are paired, in order, the most
// alike in sum (on a tie the earlier ones); the longer run's others are the
// side's insertions or removals.
void PairHunk(const Hunk& x, const EntryLikeness& likeness, std::vector<int>& baseSide, std::vector<int>& sideBase)
{
    const int k = x.B1 - x.B0;
    const int m = x.S1 - x.S0;
    if (k == 0 || m == 0)
        return;
    auto pair = [&](int b, int s) {
        baseSide[std::size_t(b)] = s;
        sideBase[std::size_t(s)] = b;
    };
    const bool baseShorter = k <= m;
    const int n1 = std::min(k, m);
    const int n2 = std::max(k, m);
    if (k == m || (long long)k * m > kMostWeighed) {
        for (int i = 0; i < n1; ++i)
            pair(x.B0 + i, x.S0 + i);
        return;
    }
    auto score = [&](int i, int j) {
        return baseShorter ? likeness(x.B0 + i, x.Side, x.S0 + j) : likeness(x.B0 + j, x.Side, x.S0 + i);
    };
    // best[j]: the most likeness pairing the first i short entries within
    // the first j long ones; took[i][j]: entry j-1 of the long run paired.
    std::vector<long long> best(std::size_t(n2 + 1), 0);
    std::vector<long long> next(std::size_t(n2 + 1), 0);
    std::vector<std::vector<bool>> took(std::size_t(n1 + 1), std::vector<bool>(std::size_t(n2 + 1), false));
    for (int i = 1; i <= n1; ++i) {
        for (int j = i; j <= n2; ++j) {
            const long long paired = best[std::size_t(j - 1)] + score(i - 1, j - 1);
            if (j > i && next[std::size_t(j - 1)] >= paired) {
                next[std::size_t(j)] = next[std::size_t(j - 1)];
            } else {
                next[std::size_t(j)] = paired;
                took[std::size_t(i)][std::size_t(j)] = true;
            }
        }
        std::swap(best, next);
    }
    for (int i = n1, j = n2; i > 0; --j) {
        if (!took[std::size_t(i)][std::size_t(j)])
            continue;
        --i;
        if (baseShorter)
            pair(x.B0 + i, x.S0 + j - 1);
        else
            pair(x.B0 + j - 1, x.S0 + i);
    }
}

bool SameEntries(const QStringList& a, int a0, int a1, const QStringList& b, int b0, int b1)
{
    if (a1 - a0 != b1 - b0)
        return false;
    for (int k = 0; k < a1 - a0; ++k)
        if (a[a0 + k] != b[b0 + k])
            return false;
    return true;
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

std::vector<MergePiece> MergeEntries(const QStringList& base, const QStringList& ours, const QStringList& theirs,
                                     const EntryLikeness& likeness, MergeMap* map)
{
    const std::vector<size_t> baseHashes = Hashes(base);
    std::vector<Hunk> hunks;
    // Per side (ours, theirs): the side's entry for each base entry, and the
    // base entry for each of the side's entries; -1 where none.
    std::vector<int> baseSide[2];
    std::vector<int> sideBase[2];
    AddHunks(base, baseHashes, ours, MergeSide::Ours, hunks, baseSide[0], sideBase[0]);
    AddHunks(base, baseHashes, theirs, MergeSide::Theirs, hunks, baseSide[1], sideBase[1]);
    if (likeness)
        for (const Hunk& x : hunks) {
            const int side = x.Side == MergeSide::Ours ? 0 : 1;
            PairHunk(x, likeness, baseSide[side], sideBase[side]);
        }
    // By place in base; at one place an insertion comes before a change
    // that starts there, and theirs before ours.
    std::stable_sort(hunks.begin(), hunks.end(), [](const Hunk& x, const Hunk& y) {
        if (x.B0 != y.B0)
            return x.B0 < y.B0;
        if (x.Insertion() != y.Insertion())
            return x.Insertion();
        return x.Side == MergeSide::Theirs && y.Side == MergeSide::Ours;
    });

    std::vector<MergePiece> pieces;
    auto take = [&](MergeSide side, int begin, int end) {
        if (begin >= end)
            return;
        if (!pieces.empty() && !pieces.back().Clash && pieces.back().Side == side && pieces.back().End == begin) {
            pieces.back().End = end;
            return;
        }
        MergePiece piece;
        piece.Side = side;
        piece.Begin = begin;
        piece.End = end;
        pieces.push_back(piece);
    };

    int done = 0; // base entries before this are placed
    for (std::size_t h = 0; h < hunks.size();) {
        // A group: hunks that touch one another's entries. Hunks of one side
        // never do, so a group of more than one holds both sides.
        std::size_t last = h + 1;
        int g0 = hunks[h].B0;
        int g1 = hunks[h].B1;
        while (last < hunks.size()) {
            const Hunk& next = hunks[last];
            const bool touches = next.Insertion()
                                     ? (g0 < next.B0 && next.B0 < g1) ||
                                           (g0 == g1 && next.B0 == g0 && hunks[h].Side != next.Side)
                                     : next.B0 < g1;
            if (!touches)
                break;
            g1 = std::max(g1, next.B1);
            ++last;
        }
        take(MergeSide::Base, done, g0);
        done = g1;
        if (last == h + 1) {
            const Hunk& one = hunks[h];
            take(one.Side, one.S0, one.S1);
            h = last;
            continue;
        }
        // Both sides, over base [g0, g1): each side's run there.
        int range[2][2] = {{-1, -1}, {-1, -1}};
        bool changes = false; // a hunk that puts other entries in place of some
        for (std::size_t k = h; k < last; ++k) {
            const Hunk& x = hunks[k];
            int* r = range[x.Side == MergeSide::Ours ? 0 : 1];
            if (r[0] < 0)
                r[0] = x.S0 - (x.B0 - g0);
            r[1] = x.S1 + (g1 - x.B1);
            changes = changes || (x.B0 < x.B1 && x.S0 < x.S1);
        }
        const int o0 = range[0][0], o1 = range[0][1], t0 = range[1][0], t1 = range[1][1];
        if (changes && SameEntries(ours, o0, o1, theirs, t0, t1)) {
            take(MergeSide::Ours, o0, o1);
        } else if (changes && !likeness) {
            MergePiece clash;
            clash.Clash = true;
            clash.BaseBegin = g0;
            clash.BaseEnd = g1;
            clash.OursBegin = o0;
            clash.OursEnd = o1;
            clash.TheirsBegin = t0;
            clash.TheirsEnd = t1;
            pieces.push_back(clash);
        } else {
            // Entry by entry: every entry either side inserted stands where
            // it was put, theirs first in a shared gap (once where both put
            // the same there); an entry as read goes the way of the side that
            // changed or removed it, and is a clash where both did differently.
            int next[2] = {o0, t0}; // each side's entries before this are placed
            auto insertedBefore = [&](int side, int b) {
                // The side's insertions in front of its entry for base b (or of
                // the run's end).
                int to = next[side];
                const int end = side == 0 ? o1 : t1;
                while (to < end && sideBase[side][std::size_t(to)] < 0)
                    ++to;
                if (b < g1 && baseSide[side][std::size_t(b)] < 0)
                    return next[side]; // removed here: its insertions wait for the next entry it kept
                return to;
            };
            for (int b = g0; b <= g1; ++b) {
                const int to[2] = {insertedBefore(0, b), insertedBefore(1, b)};
                take(MergeSide::Theirs, next[1], to[1]);
                if (!SameEntries(ours, next[0], to[0], theirs, next[1], to[1]))
                    take(MergeSide::Ours, next[0], to[0]);
                next[0] = to[0];
                next[1] = to[1];
                if (b == g1)
                    break;
                const int o = baseSide[0][std::size_t(b)];
                const int t = baseSide[1][std::size_t(b)];
                if (o >= 0)
                    next[0] = o + 1;
                if (t >= 0)
                    next[1] = t + 1;
                const bool oursSame = o >= 0 && ours[o] == base[b];
                const bool theirsSame = t >= 0 && theirs[t] == base[b];
                if (oursSame && theirsSame) {
                    take(MergeSide::Base, b, b + 1);
                } else if (oursSame || theirsSame) {
                    const int side = oursSame ? 1 : 0;
                    const int at = oursSame ? t : o;
                    if (at >= 0)
                        take(side == 0 ? MergeSide::Ours : MergeSide::Theirs, at, at + 1);
                } else if (o < 0 && t < 0) {
                    // Both removed it.
                } else if (o >= 0 && t >= 0 && ours[o] == theirs[t]) {
                    take(MergeSide::Ours, o, o + 1);
                } else {
                    MergePiece clash;
                    clash.Clash = true;
                    clash.BaseBegin = b;
                    clash.BaseEnd = b + 1;
                    clash.OursBegin = o >= 0 ? o : next[0];
                    clash.OursEnd = o >= 0 ? o + 1 : next[0];
                    clash.TheirsBegin = t >= 0 ? t : next[1];
                    clash.TheirsEnd = t >= 0 ? t + 1 : next[1];
                    pieces.push_back(clash);
                }
            }
        }
        h = last;
    }
    take(MergeSide::Base, done, int(base.size()));
    if (map) {
        map->OursBase = std::move(sideBase[0]);
        map->TheirsBase = std::move(sideBase[1]);
    }
    return pieces;
}

std::vector<MergedEntry> MergedEntries(const std::vector<MergePiece>& pieces, bool blnOurs)
{
    std::vector<MergedEntry> out;
    for (const MergePiece& piece : pieces) {
        MergeSide side = piece.Side;
        int begin = piece.Begin;
        int end = piece.End;
        if (piece.Clash) {
            side = blnOurs ? MergeSide::Ours : MergeSide::Theirs;
            begin = blnOurs ? piece.OursBegin : piece.TheirsBegin;
            end = blnOurs ? piece.OursEnd : piece.TheirsEnd;
        }
        for (int i = begin; i < end; ++i)
            out.push_back({side, i});
    }
    return out;
}

int MergeClashCount(const std::vector<MergePiece>& pieces)
{
    return int(std::count_if(pieces.begin(), pieces.end(), [](const MergePiece& piece) { return piece.Clash; }));
}
