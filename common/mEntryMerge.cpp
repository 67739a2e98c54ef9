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

// The side's hunks against base, in base order: the gaps between matched entries.
void AddHunks(const QStringList& base, const std::vector<size_t>& baseHashes, const QStringList& side,
              MergeSide which, std::vector<Hunk>& out)
{
    const std::vector<size_t> sideHashes = Hashes(side);
    const auto pairs = MatchSequences(baseHashes, sideHashes, [&](int i, int j) { return base[i] == side[j]; });
    int b = 0;
    int s = 0;
    auto gap = [&](int bi, int si) {
        if (bi > b || si > s)
            out.push_back({which, b, bi, s, si});
        b = bi + 1;
        s = si + 1;
    };
    for (const auto& [bi, si] : pairs)
        gap(bi, si);
    if (int(base.size()) > b || int(side.size()) > s)
        out.push_back({which, b, int(base.size()), s, int(side.size())});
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

std::vector<MergePiece> MergeEntries(const QStringList& base, const QStringList& ours, const QStringList& theirs)
{
    const std::vector<size_t> baseHashes = Hashes(base);
    std::vector<Hunk> hunks;
    AddHunks(base, baseHashes, ours, MergeSide::Ours, hunks);
    AddHunks(base, baseHashes, theirs, MergeSide::Theirs, hunks);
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
        if (!changes) {
            // Only insertions and removals: every entry either side removed
            // goes, every inserted one stands where it was put, theirs first
            // in a shared gap (once when both put the same there).
            std::vector<bool> removed(std::size_t(g1 - g0), false);
            std::vector<const Hunk*> at[2];
            for (std::size_t k = h; k < last; ++k) {
                const Hunk& x = hunks[k];
                for (int b = x.B0; b < x.B1; ++b)
                    removed[std::size_t(b - g0)] = true;
                if (x.Insertion())
                    at[x.Side == MergeSide::Ours ? 0 : 1].push_back(&x);
            }
            std::size_t next[2] = {0, 0};
            for (int b = g0; b <= g1; ++b) {
                const Hunk* in[2] = {nullptr, nullptr};
                for (int side = 0; side < 2; ++side)
                    if (next[side] < at[side].size() && at[side][next[side]]->B0 == b)
                        in[side] = at[side][next[side]++];
                if (in[1])
                    take(MergeSide::Theirs, in[1]->S0, in[1]->S1);
                if (in[0] && !(in[1] && SameEntries(ours, in[0]->S0, in[0]->S1, theirs, in[1]->S0, in[1]->S1)))
                    take(MergeSide::Ours, in[0]->S0, in[0]->S1);
                if (b < g1 && !removed[std::size_t(b - g0)])
                    take(MergeSide::Base, b, b + 1);
            }
        } else if (SameEntries(ours, o0, o1, theirs, t0, t1)) {
            take(MergeSide::Ours, o0, o1);
        } else {
            MergePiece clash;
            clash.Clash = true;
            clash.BaseBegin = g0;
            clash.BaseEnd = g1;
            clash.OursBegin = o0;
            clash.OursEnd = o1;
            clash.TheirsBegin = t0;
            clash.TheirsEnd = t1;
            pieces.push_back(clash);
        }
        h = last;
    }
    take(MergeSide::Base, done, int(base.size()));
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
