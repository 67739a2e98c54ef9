#include "drusk/mMenuLines.h"

#include "common/AnsiText.h"
#include "platform/core/codec.h"

#include <unordered_map>

#include <algorithm>

namespace drusk {

MenuFileLines SplitMenuFile(const QByteArray& bytes, bool useUtf8)
{
    MenuFileLines out;
    qsizetype begin = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        out.Encoding = TextFileEncoding::Utf8Bom;
        begin = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        out.Encoding = TextFileEncoding::Utf16LeBom;
        begin = 2;
    } else if (useUtf8) {
        out.Encoding = TextFileEncoding::Utf8;
    }
    out.Mark = bytes.left(begin);

    const qsizetype unit = out.Encoding == TextFileEncoding::Utf16LeBom ? 2 : 1;
    const qsizetype size = bytes.size();
    const auto at = [&](qsizetype pos) -> int {
        if (pos + unit > size)
            return -1;
        if (unit == 2 && bytes.at(pos + 1) != 0)
            return -1;
        return static_cast<unsigned char>(bytes.at(pos));
    };
    // The common line ends are shared, not one small block per line.
    static const QByteArray kEnds[2][3] = {
        {QByteArrayLiteral("\r\n"), QByteArrayLiteral("\r"), QByteArrayLiteral("\n")},
        {QByteArrayLiteral("\r\0\n\0"), QByteArrayLiteral("\r\0"), QByteArrayLiteral("\n\0")},
    };
    out.Lines.reserve(size_t(std::count(bytes.cbegin() + begin, bytes.cend(), '\n')) + 1);
    qsizetype start = begin;
    qsizetype pos = begin;
    while (pos + unit <= size) {
        const int c = at(pos);
        if (c != '\r' && c != '\n') {
            pos += unit;
            continue;
        }
        qsizetype endSize = unit;
        if (c == '\r' && at(pos + unit) == '\n')
            endSize = 2 * unit;
        out.Lines.push_back({bytes.mid(start, pos - start), kEnds[unit - 1][endSize == 2 * unit ? 0 : c == '\r' ? 1 : 2]});
        pos += endSize;
        start = pos;
    }
    if (start < size)
        out.Lines.push_back({bytes.mid(start), QByteArray()});
    return out;
}

QByteArray JoinMenuFile(const MenuFileLines& file)
{
    qsizetype size = file.Mark.size();
    for (const RawLine& line : file.Lines)
        size += line.Bytes.size() + line.End.size();
    QByteArray out;
    out.reserve(size);
    out += file.Mark;
    for (const RawLine& line : file.Lines) {
        out += line.Bytes;
        out += line.End;
    }
    return out;
}

QString DecodeMenuText(const QByteArray& bytes, TextFileEncoding encoding)
{
    switch (encoding) {
    case TextFileEncoding::Ansi: return AnsiToString(bytes);
    case TextFileEncoding::Utf16LeBom: return platform::Codec::utf16le()->decode(bytes.constData(), bytes.size());
    case TextFileEncoding::Utf8:
    case TextFileEncoding::Utf8Bom: return Utf8ToString(bytes);
    }
    return {};
}

std::function<QString(const QByteArray&)> MenuLineDecoder(TextFileEncoding encoding)
{
    if (encoding != TextFileEncoding::Ansi)
        return [encoding](const QByteArray& bytes) { return DecodeMenuText(bytes, encoding); };
    return [codec = platform::Codec::systemAnsi()](const QByteArray& bytes) {
        return codec->decode(bytes.constData(), bytes.size());
    };
}

QByteArray EncodeMenuText(const QString& text, TextFileEncoding encoding, QString* unencodable)
{
    switch (encoding) {
    case TextFileEncoding::Ansi: {
        QString missing;
        QByteArray bytes = StringToAnsi(text, &missing);
        if (unencodable)
            for (const QChar ch : std::as_const(missing))
                if (!unencodable->contains(ch))
                    *unencodable += ch;
        return bytes;
    }
    case TextFileEncoding::Utf16LeBom: {
        QByteArray out(text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text.at(i).unicode();
            out[2 * i] = char(u & 0xFF);
            out[2 * i + 1] = char(u >> 8);
        }
        return out;
    }
    case TextFileEncoding::Utf8:
    case TextFileEncoding::Utf8Bom: break;
    }
    return text.toUtf8();
}

QString MostUsedLineEnd(const MenuFileLines& file)
{
    const qsizetype unit = file.Encoding == TextFileEncoding::Utf16LeBom ? 2 : 1;
    int crlf = 0;
    int lf = 0;
    int cr = 0;
    for (const RawLine& line : file.Lines) {
        if (line.End.size() == 2 * unit)
            ++crlf;
        else if (!line.End.isEmpty() && line.End.at(0) == '\n')
            ++lf;
        else if (!line.End.isEmpty())
            ++cr;
    }
    if (lf > crlf && lf >= cr)
        return QStringLiteral("\n");
    if (cr > crlf && cr > lf)
        return QStringLiteral("\r");
    return QStringLiteral("\r\n");
}

// ---- Matching -----------------------------------------------------------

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

} // namespace drusk
