#include "common/mSequenceMatch.h"

#include <algorithm>
#include <unordered_map>

namespace {

class Matcher {
public:
    Matcher(const std::vector<size_t>& a, const std::vector<size_t>& b, const std::function<bool(int, int)>& equal,
            int maxEdits)
        : m_A(a)
        , m_B(b)
        , m_Equal(equal)
        , m_MaxEdits(std::max(maxEdits, 0))
    {
    }

    std::vector<std::pair<int, int>> Run()
    {
        // Ranges still to match, taken one at a time: no recursion, however
        // the anchors split the sequences.
        std::vector<Range> todo{{0, int(m_A.size()), 0, int(m_B.size())}};
        while (!todo.empty()) {
            Range r = todo.back();
            todo.pop_back();
            while (r.a0 < r.a1 && r.b0 < r.b1 && Same(r.a0, r.b0))
                m_Out.emplace_back(r.a0++, r.b0++);
            while (r.a0 < r.a1 && r.b0 < r.b1 && Same(r.a1 - 1, r.b1 - 1))
                m_Out.emplace_back(--r.a1, --r.b1);
            if (r.a0 >= r.a1 || r.b0 >= r.b1)
                continue;
            if (Anchor(r, todo))
                continue;
            if (!Myers(r))
                Greedy(r);
        }
        std::sort(m_Out.begin(), m_Out.end());
        return std::move(m_Out);
    }

private:
    struct Range {
        int a0, a1, b0, b1;
    };

    bool Same(int i, int j) const { return m_A[size_t(i)] == m_B[size_t(j)] && m_Equal(i, j); }

    // Elements that occur once on each side are matched first, as many as
    // keep their order (a longest increasing run of their places); the
    // ranges between them are matched on their own.
    bool Anchor(const Range& r, std::vector<Range>& todo)
    {
        struct Seen {
            int inA = 0, inB = 0, atA = -1, atB = -1;
        };
        std::unordered_map<size_t, Seen> seen;
        seen.reserve(size_t(r.a1 - r.a0));
        for (int i = r.a0; i < r.a1; ++i) {
            Seen& s = seen[m_A[size_t(i)]];
            ++s.inA;
            s.atA = i;
        }
        for (int j = r.b0; j < r.b1; ++j) {
            const auto it = seen.find(m_B[size_t(j)]);
            if (it != seen.end()) {
                ++it->second.inB;
                it->second.atB = j;
            }
        }
        std::vector<std::pair<int, int>> unique;
        for (int i = r.a0; i < r.a1; ++i) {
            const Seen& s = seen[m_A[size_t(i)]];
            if (s.inA == 1 && s.inB == 1 && Same(i, s.atB))
                unique.emplace_back(i, s.atB);
        }
        if (unique.empty())
            return false;
        // Patience: piles by place in b, each element linked to the top of
        // the pile before it.
        std::vector<int> tops;
        std::vector<int> before(unique.size(), -1);
        for (size_t u = 0; u < unique.size(); ++u) {
            const auto pile = std::lower_bound(tops.begin(), tops.end(), unique[u].second,
                                               [&](int t, int j) { return unique[size_t(t)].second < j; });
            if (pile != tops.begin())
                before[u] = *(pile - 1);
            if (pile == tops.end())
                tops.push_back(int(u));
            else
                *pile = int(u);
        }
        std::vector<std::pair<int, int>> anchors;
        for (int u = tops.back(); u >= 0; u = before[size_t(u)])
            anchors.push_back(unique[size_t(u)]);
        std::reverse(anchors.begin(), anchors.end());
        int a = r.a0;
        int b = r.b0;
        for (const auto& [i, j] : anchors) {
            todo.push_back({a, i, b, j});
            m_Out.emplace_back(i, j);
            a = i + 1;
            b = j + 1;
        }
        todo.push_back({a, r.a1, b, r.b1});
        return true;
    }

    // Myers' greedy algorithm on the range: a shortest edit script when it
    // needs at most maxEdits insertions and deletions.
    bool Myers(const Range& r)
    {
        const int n = r.a1 - r.a0;
        const int m = r.b1 - r.b0;
        const int limit = std::min(n + m, m_MaxEdits);
        // trace[d] holds V for k in [-d-1, d+1] as it stood before step d.
        std::vector<std::vector<int>> trace;
        std::vector<int> v(size_t(2 * limit + 3), 0);
        const int zero = limit + 1;
        int found = -1;
        for (int d = 0; d <= limit && found < 0; ++d) {
            trace.emplace_back(v.begin() + (zero - d - 1), v.begin() + (zero + d + 2));
            for (int k = -d; k <= d; k += 2) {
                int x = (k == -d || (k != d && v[size_t(zero + k - 1)] < v[size_t(zero + k + 1)]))
                          ? v[size_t(zero + k + 1)]
                          : v[size_t(zero + k - 1)] + 1;
                int y = x - k;
                while (x < n && y < m && Same(r.a0 + x, r.b0 + y)) {
                    ++x;
                    ++y;
                }
                v[size_t(zero + k)] = x;
                if (x >= n && y >= m) {
                    found = d;
                    break;
                }
            }
        }
        if (found < 0)
            return false;
        int x = n;
        int y = m;
        for (int d = found; d >= 0; --d) {
            const std::vector<int>& t = trace[size_t(d)];
            const auto at = [&](int k) { return t[size_t(k + d + 1)]; };
            const int k = x - y;
            int prevK = 0;
            if (d > 0)
                prevK = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
            const int prevX = d == 0 ? 0 : at(prevK);
            const int prevY = prevX - prevK;
            while (x > prevX && y > prevY) {
                --x;
                --y;
                m_Out.emplace_back(r.a0 + x, r.b0 + y);
            }
            x = prevX;
            y = prevY;
        }
        return true;
    }

    // Past the bound: each element of a takes the next equal element of b,
    // so equal elements stay matched however much else changed.
    void Greedy(const Range& r)
    {
        std::unordered_map<size_t, std::vector<int>> places;
        for (int j = r.b0; j < r.b1; ++j)
            places[m_B[size_t(j)]].push_back(j);
        int after = r.b0 - 1;
        for (int i = r.a0; i < r.a1; ++i) {
            const auto it = places.find(m_A[size_t(i)]);
            if (it == places.end())
                continue;
            const std::vector<int>& js = it->second;
            for (auto j = std::upper_bound(js.begin(), js.end(), after); j != js.end(); ++j) {
                if (m_Equal(i, *j)) {
                    m_Out.emplace_back(i, *j);
                    after = *j;
                    break;
                }
            }
        }
    }

    const std::vector<size_t>& m_A;
    const std::vector<size_t>& m_B;
    const std::function<bool(int, int)>& m_Equal;
    const int m_MaxEdits;
    std::vector<std::pair<int, int>> m_Out;
};

} // namespace

std::vector<std::pair<int, int>> MatchSequences(const std::vector<size_t>& a, const std::vector<size_t>& b,
                                                const std::function<bool(int, int)>& equal, int maxEdits)
{
    return Matcher(a, b, equal, maxEdits).Run();
}

