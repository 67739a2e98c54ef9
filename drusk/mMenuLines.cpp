#include "drusk/mMenuLines.h"

#include "common/AnsiText.h"
#include "platform/core/codec.h"

#include <QHash>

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

// Myers' greedy algorithm over a[0..n) and b[0..m), the matches appended to
// `out` with the offsets added. False when more than maxEdits are needed.
bool MyersMatch(int n, int m, const std::function<bool(int, int)>& equal, int maxEdits, int offset,
                std::vector<std::pair<int, int>>& out)
{
    const int limit = std::min(n + m, maxEdits);
    // trace[d] holds V for k in [-d-1, d+1] as it stood before step d.
    std::vector<std::vector<int>> trace;
    std::vector<int> v(2 * limit + 3, 0);
    const int zero = limit + 1;
    int found = -1;
    for (int d = 0; d <= limit && found < 0; ++d) {
        trace.emplace_back(v.begin() + (zero - d - 1), v.begin() + (zero + d + 2));
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[zero + k - 1] < v[zero + k + 1])) ? v[zero + k + 1] : v[zero + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && equal(x + offset, y + offset)) {
                ++x;
                ++y;
            }
            v[zero + k] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0)
        return false;

    std::vector<std::pair<int, int>> matches;
    int x = n;
    int y = m;
    for (int d = found; d >= 0; --d) {
        const std::vector<int>& t = trace[d];
        const auto at = [&](int k) { return t[k + d + 1]; };
        const int k = x - y;
        int prevK;
        if (d == 0)
            prevK = 0;
        else
            prevK = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? k + 1 : k - 1;
        const int prevX = d == 0 ? 0 : at(prevK);
        const int prevY = prevX - prevK;
        while (x > prevX && y > prevY) {
            --x;
            --y;
            matches.emplace_back(x + offset, y + offset);
        }
        x = prevX;
        y = prevY;
    }
    out.insert(out.end(), matches.rbegin(), matches.rend());
    return true;
}

} // namespace

std::vector<std::pair<int, int>> MatchSequences(int n, int m, const std::function<bool(int, int)>& equal,
                                                int maxEdits)
{
    std::vector<std::pair<int, int>> out;
    int head = 0;
    while (head < n && head < m && equal(head, head)) {
        out.emplace_back(head, head);
        ++head;
    }
    int tail = 0;
    while (tail < n - head && tail < m - head && equal(n - 1 - tail, m - 1 - tail))
        ++tail;
    const int midN = n - head - tail;
    const int midM = m - head - tail;
    if (midN > 0 && midM > 0) {
        // The middle is matched on its own index range.
        const auto shifted = [&](int i, int j) { return equal(i, j); };
        (void)MyersMatch(midN, midM, shifted, maxEdits, head, out);
    }
    for (int t = tail; t > 0; --t)
        out.emplace_back(n - t, m - t);
    return out;
}

// ---- Merging ------------------------------------------------------------

namespace {

std::vector<int> MatchedOf(const std::vector<QByteArray>& base, const std::vector<QByteArray>& other)
{
    std::vector<size_t> hb(base.size());
    std::vector<size_t> ho(other.size());
    for (size_t i = 0; i < base.size(); ++i)
        hb[i] = qHash(base[i]);
    for (size_t i = 0; i < other.size(); ++i)
        ho[i] = qHash(other[i]);
    std::vector<int> of(base.size(), -1);
    const auto pairs = MatchSequences(int(base.size()), int(other.size()),
                                      [&](int i, int j) { return hb[i] == ho[j] && base[i] == other[j]; });
    for (const auto& [i, j] : pairs)
        of[i] = j;
    return of;
}

bool SameRun(const std::vector<QByteArray>& a, int aFrom, int aTo, const std::vector<QByteArray>& b, int bFrom,
             int bTo)
{
    if (aTo - aFrom != bTo - bFrom)
        return false;
    for (int i = 0; i < aTo - aFrom; ++i)
        if (a[aFrom + i] != b[bFrom + i])
            return false;
    return true;
}

} // namespace

MergeResult MergeLines(const std::vector<QByteArray>& base, const std::vector<QByteArray>& ours,
                       const std::vector<QByteArray>& theirs, MergeChoice choice)
{
    MergeResult result;
    result.OursAt.assign(ours.size(), -1);
    const std::vector<int> oursOf = MatchedOf(base, ours);
    const std::vector<int> theirsOf = MatchedOf(base, theirs);
    const int n = int(base.size());

    const auto takeOurs = [&](int from, int to) {
        for (int j = from; j < to; ++j) {
            result.OursAt[j] = int(result.Lines.size());
            result.Lines.push_back(ours[j]);
        }
    };
    const auto takeTheirs = [&](int from, int to) {
        for (int k = from; k < to; ++k)
            result.Lines.push_back(theirs[k]);
    };

    const auto clash = [&](int line, const QByteArray& o, const QByteArray& t) {
        if (result.Clashes++ == 0) {
            result.FirstClashLine = line;
            result.FirstOurs = o;
            result.FirstTheirs = t;
        }
    };

    int i = 0;
    int j = 0;
    int k = 0;
    for (;;) {
        // The next base line both sides kept ends the run of changes.
        int stable = i;
        while (stable < n && (oursOf[stable] < 0 || theirsOf[stable] < 0))
            ++stable;
        const int j2 = stable < n ? oursOf[stable] : int(ours.size());
        const int k2 = stable < n ? theirsOf[stable] : int(theirs.size());
        if (stable > i || j2 > j || k2 > k) {
            if (SameRun(base, i, stable, ours, j, j2)) {
                takeTheirs(k, k2);
            } else if (SameRun(base, i, stable, theirs, k, k2) || SameRun(ours, j, j2, theirs, k, k2)) {
                takeOurs(j, j2);
            } else if (stable - i == j2 - j && stable - i == k2 - k) {
                // Lines changed in place on both sides (neighbours, say):
                // line by line, so that only a line both changed clashes.
                for (int d = 0; d < stable - i; ++d) {
                    const QByteArray& b = base[i + d];
                    const QByteArray& o = ours[j + d];
                    const QByteArray& t = theirs[k + d];
                    if (o == b) {
                        takeTheirs(k + d, k + d + 1);
                        continue;
                    }
                    if (t != b && t != o) {
                        clash(i + d, o, t);
                        if (choice == MergeChoice::Theirs) {
                            takeTheirs(k + d, k + d + 1);
                            continue;
                        }
                    }
                    takeOurs(j + d, j + d + 1);
                }
            } else {
                clash(i, j < j2 ? ours[j] : QByteArray(), k < k2 ? theirs[k] : QByteArray());
                if (choice == MergeChoice::Ours)
                    takeOurs(j, j2);
                else
                    takeTheirs(k, k2);
            }
        }
        if (stable >= n)
            break;
        takeOurs(j2, j2 + 1);
        i = stable + 1;
        j = j2 + 1;
        k = k2 + 1;
    }
    return result;
}

} // namespace drusk
