/*
 * Cuts a menu file's bytes into lines that keep their own line ends, and joins them back to the
 * same bytes. Splitting settles the encoding first, and that choice then sets the unit size for
 * finding line ends and the codec for decoding and encoding text. Lines stay raw bytes, so text is
 * decoded only when a caller asks for it, and an untouched line never passes through a codec.
 */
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
    // Gives the character at pos only if it fits in one byte, else -1. In UTF-16 LE the high byte
    // must be zero, so U+0A0D (bytes 0D 0A) is not taken for a line end. Past the end it is also
    // -1, which makes the look-ahead after a final CR harmless.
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
    // Only an estimate: lone CRs are not counted, and the vector then grows as needed.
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
        // CR LF must be taken as one end, or it would yield an extra empty line. For "a\r\nb" in
        // ANSI, pos is 1, endSize 2, and the next line starts at 3.
        if (c == '\r' && at(pos + unit) == '\n')
            endSize = 2 * unit;
        out.Lines.push_back({bytes.mid(start, pos - start), kEnds[unit - 1][endSize == 2 * unit ? 0 : c == '\r' ? 1 : 2]});
        pos += endSize;
        start = pos;
    }
    // Keeps a last line without an end, including an odd trailing byte in UTF-16. A file that ends
    // in a line end gets no extra empty line.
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
    // The codec is looked up when the lambda is made and captured, so calls per line reuse it.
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
        // Adds to what earlier calls collected, each character once, so one string can serve many
        // lines.
        if (unencodable)
            for (const QChar ch : std::as_const(missing))
                if (!unencodable->contains(ch))
                    *unencodable += ch;
        return bytes;
    }
    case TextFileEncoding::Utf16LeBom: {
        // Writes the low byte first whatever the host's byte order: U+20AC becomes AC 20. No mark
        // is added, since that is held in MenuFileLines::Mark.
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
        // Sizes are in bytes, so CR LF is 2 in ANSI or UTF-8 but 4 in UTF-16 LE, where 2 is a lone
        // end.
        if (line.End.size() == 2 * unit)
            ++crlf;
        else if (!line.End.isEmpty() && line.End.at(0) == '\n')
            ++lf;
        else if (!line.End.isEmpty())
            ++cr;
    }
    // LF also wins a tie with CR when both beat CR LF: 3 LF, 3 CR and 1 CR LF give "\n".
    if (lf > crlf && lf >= cr)
        return QStringLiteral("\n");
    if (cr > crlf && cr > lf)
        return QStringLiteral("\r");
    return QStringLiteral("\r\n");
}

} // namespace drusk
