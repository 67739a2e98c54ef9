/*
 * Turns the bytes of host files into QString text and back, with one Codec implementation for each
 * kind of encoding. Callers get shared, immutable-looking instances from the static functions at
 * the end: forCodePage() builds a codec on first request and keeps it in a process-wide map, and
 * systemAnsi() picks the number to ask for from the registry. Encoding is all or nothing: one
 * character that cannot be stored yields nullopt, and the offending characters are collected
 * through noteUnencodable(). The converter-backed codec holds a mutable decoder behind a mutex,
 * because one instance may serve several threads.
 */
#include "platform/core/codec.h"

#include "platform/core/registry.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>
#include <map>
#include <mutex>

namespace platform {

namespace {

// Adds c to the list unless it is there already. Callers pass their own out pointer straight
// through, so null means that nobody wants the list.
void noteUnencodable(QString* out, char32_t c)
{
    if (!out)
        return;
    const QString s = QString::fromUcs4(&c, 1);
    if (!out->contains(s))
        out->append(s);
}

// Windows-1252 by table: fast, available without ICU, and exact in both
// directions (the five bytes without a character map to the C1 controls of
// the same number, as the system does, so every byte survives).
class Cp1252 final : public Codec {
public:
    Cp1252()
    {
        // Characters for bytes 0x80 to 0x9F in byte order, the only range where this code page
        // differs from Latin-1: high[0] makes byte 0x80 U+20AC, while byte 0x81 stays U+0081.
        static const char16_t high[32] = {
            0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
            0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
            0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
        };
        for (int b = 0; b < 256; ++b)
            m_toUnicode[b] = (b >= 0x80 && b < 0xA0) ? high[b - 0x80] : char16_t(b);
        // The reverse of the table, so U+20AC gives 0x80 + 0 = 0x80. The 32 characters are all
        // different, so emplace() drops none and each byte gets its way back.
        for (int i = 0; i < 32; ++i)
            m_fromHigh.emplace(high[i], char(0x80 + i));
    }

    QString decode(const char* bytes, qsizetype size) const override
    {
        QString out(size, Qt::Uninitialized);
        char16_t* d = reinterpret_cast<char16_t*>(out.data());
        // The cast to unsigned char matters: where char is signed, byte 0x80 would otherwise index
        // the table at -128.
        for (qsizetype i = 0; i < size; ++i)
            d[i] = m_toUnicode[static_cast<unsigned char>(bytes[i])];
        return out;
    }

    std::optional<QByteArray> encode(QStringView text, QString* unencodable) const override
    {
        // One byte per UTF-16 unit is exact on success, since no surrogate pair can be encoded
        // here. Positions skipped on failure stay uninitialized, but then the buffer is never
        // returned.
        QByteArray out(text.size(), Qt::Uninitialized);
        bool ok = true;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            // These units equal their byte. 0x80 to 0x9F must go through the map instead: U+0080
            // has no byte, because byte 0x80 is U+20AC.
            if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
                out[i] = char(u);
                continue;
            }
            const auto it = m_fromHigh.find(u);
            if (it != m_fromHigh.end()) {
                out[i] = it->second;
                continue;
            }
            // The loop goes on after a failure so that the caller hears of all the unencodable
            // characters at once.
            ok = false;
            if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                noteUnencodable(unencodable, QChar::surrogateToUcs4(u, text[i + 1].unicode()));
                ++i;
            } else {
                noteUnencodable(unencodable, u);
            }
        }
        if (!ok)
            return std::nullopt;
        return out;
    }

    QString name() const override { return QStringLiteral("windows-1252"); }

private:
    std::array<char16_t, 256> m_toUnicode{};
    std::map<char16_t, char> m_fromHigh;
};

// Any other code page through Qt's converters (ICU).
class IcuCodePage final : public Codec {
public:
    IcuCodePage(int codePage, QByteArray icuName)
        : m_codePage(codePage)
        , m_icuName(std::move(icuName))
    {
    }

    bool valid() const { return QStringDecoder(m_icuName.constData()).isValid(); }

    // Decodes the 128 ASCII bytes and compares each result with its number. It writes
    // m_asciiTransparent without a lock, so it has to run before the codec is shared, as
    // forCodePage() does.
    void probeAscii()
    {
        QByteArray ascii(0x80, Qt::Uninitialized);
        for (int b = 0; b < 0x80; ++b)
            ascii[b] = char(b);
        const QString text = decode(ascii.constData(), ascii.size());
        // The length check comes first because a converter may return fewer characters, and
        // text.at(b) must stay in range.
        m_asciiTransparent = text.size() == 0x80;
        for (int b = 0; m_asciiTransparent && b < 0x80; ++b)
            m_asciiTransparent = text.at(b).unicode() == b;
    }
    bool asciiTransparent() const override { return m_asciiTransparent; }

    // For page 932, 0x83 starts a two-byte character but 0xB1 stands alone, since it falls in the
    // gap between the two ranges. Pages not listed are treated as having no lead bytes.
    bool isLeadByte(unsigned char b) const override
    {
        switch (m_codePage) {
        case 932:
            return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        case 936:
        case 949:
        case 950:
        case 1361:
            return b >= 0x81 && b <= 0xFE;
        default:
            return false;
        }
    }

    QString decode(const char* bytes, qsizetype size) const override
    {
        // Opening a converter costs more than decoding one line; keep one.
        std::lock_guard<std::mutex> guard(m_mutex);
        if (!m_decoder.isValid())
            m_decoder = QStringDecoder(m_icuName.constData(), QStringConverter::Flag::Stateless);
        // Input that ended in the middle of a character in an earlier call must not affect this
        // one.
        m_decoder.resetState();
        // Qt's decode() returns a proxy that converts only when it becomes a QString. That happens
        // while the return value is built, before the guard lets the mutex go.
        return m_decoder.decode(QByteArrayView(bytes, size));
    }

    std::optional<QByteArray> encode(QStringView text, QString* unencodable) const override
    {
        // The encoder is local, so encode() takes no lock itself. It must not hold m_mutex either:
        // decode() below locks it, and the mutex is not recursive.
        QStringEncoder e(m_icuName.constData(), QStringConverter::Flag::Stateless);
        QByteArray out = e.encode(text);
        // A converter may substitute or pick a look-alike; only a round trip
        // proves the text is stored as given.
        if (!e.hasError() && decode(out.constData(), out.size()) == text)
            return out;
        // Only a caller that wants the list pays for this second pass, which opens a new encoder
        // for each character and applies the same round-trip test to it.
        if (unencodable) {
            for (qsizetype i = 0; i < text.size(); ++i) {
                qsizetype len = 1;
                if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
                    len = 2;
                const QStringView one = text.mid(i, len);
                QStringEncoder e1(m_icuName.constData(), QStringConverter::Flag::Stateless);
                const QByteArray b = e1.encode(one);
                if (e1.hasError() || decode(b.constData(), b.size()) != one)
                    noteUnencodable(unencodable, len == 2 ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode());
                // The loop's own ++i covers one unit; this adds the second unit of a surrogate
                // pair.
                i += len - 1;
            }
        }
        return std::nullopt;
    }

    QString name() const override { return QString::fromLatin1(m_icuName); }

private:
    int m_codePage;
    QByteArray m_icuName;
    bool m_asciiTransparent = true;
    mutable std::mutex m_mutex;
    // Opened by the first decode() and reused afterwards; touch it only with m_mutex held.
    mutable QStringDecoder m_decoder;
};

class Utf8 final : public Codec {
public:
    QString decode(const char* bytes, qsizetype size) const override
    {
        // Malformed sequences become U+FFFD, so decoding and encoding again does not bring back
        // such bytes.
        return QString::fromUtf8(bytes, size);
    }
    std::optional<QByteArray> encode(QStringView text, QString* unencodable) const override
    {
        // Lone surrogates have no UTF-8 form.
        bool ok = true;
        // Checked beforehand because toUtf8() reports no error and would put a substitute in place
        // of a lone surrogate.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                ++i;
            } else if (c.isSurrogate()) {
                ok = false;
                noteUnencodable(unencodable, c.unicode());
            }
        }
        if (!ok)
            return std::nullopt;
        return text.toUtf8();
    }
    QString name() const override { return QStringLiteral("UTF-8"); }
};

class Utf16Le final : public Codec {
public:
    int unitSize() const override { return 2; }
    QString decode(const char* bytes, qsizetype size) const override
    {
        // An odd last byte is dropped: 5 bytes give 2 units.
        const qsizetype units = size / 2;
        QString out(units, Qt::Uninitialized);
        char16_t* d = reinterpret_cast<char16_t*>(out.data());
        // The low byte comes first, so bytes 0xAC 0x20 give 0x00AC | 0x2000 = U+20AC, whatever the
        // byte order of the machine.
        for (qsizetype i = 0; i < units; ++i)
            d[i] = char16_t(static_cast<unsigned char>(bytes[2 * i]) | (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        return out;
    }
    std::optional<QByteArray> encode(QStringView text, QString*) const override
    {
        // Every UTF-16 unit, paired or not, is stored as it is.
        QByteArray out(text.size() * 2, Qt::Uninitialized);
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            out[2 * i] = char(u & 0xFF);
            out[2 * i + 1] = char(u >> 8);
        }
        return out;
    }
    QString name() const override { return QStringLiteral("UTF-16 LE"); }
};

} // namespace

// The lock is held from lookup to insertion, so two threads asking for the same page get one
// codec, and it is fully probed before anyone else sees it.
std::shared_ptr<const Codec> Codec::forCodePage(int codePage)
{
    // Never destroyed: writes still flush at exit, after static objects are gone.
    static std::mutex& mutex = *new std::mutex;
    static std::map<int, std::shared_ptr<const Codec>>& codecs = *new std::map<int, std::shared_ptr<const Codec>>;
    std::lock_guard<std::mutex> guard(mutex);
    const auto it = codecs.find(codePage);
    if (it != codecs.end())
        return it->second;
    std::shared_ptr<const Codec> codec;
    if (codePage == 1252) {
        codec = std::make_shared<Cp1252>();
    } else if (codePage == 65001) {
        // Shares the instance of utf8(), which does not take this function's mutex and so can be
        // called under it.
        codec = utf8();
    } else if (codePage > 0) {
        auto icu = std::make_shared<IcuCodePage>(codePage, "windows-" + QByteArray::number(codePage));
        if (icu->valid()) {
            icu->probeAscii();
            codec = icu;
        }
    }
    // Null is stored too, so a page without a converter, or a number of 0 or below, is not tried
    // again.
    codecs.emplace(codePage, codec);
    return codec;
}

// Reads the registry at each call; only the codecs are cached.
std::shared_ptr<const Codec> Codec::systemAnsi()
{
    int codePage = 1252;
    const auto value = registry::queryValue(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage"), QStringLiteral("ACP"));
    if (value) {
        bool ok = false;
        // The value may be a number or text such as "1251". Text that does not parse leaves ok
        // false and keeps 1252.
        const int n = value->type == registry::ValueType::Dword ? int(value->number) : value->text.trimmed().toInt(&ok);
        if (value->type == registry::ValueType::Dword || ok)
            codePage = n;
    }
    if (auto codec = forCodePage(codePage))
        return codec;
    // Cannot be null, because 1252 is built from the table above and needs no converter.
    return forCodePage(1252);
}

std::shared_ptr<const Codec> Codec::utf8()
{
    static const auto& codec = *new std::shared_ptr<const Codec>(std::make_shared<Utf8>()); // see forCodePage
    return codec;
}

std::shared_ptr<const Codec> Codec::utf16le()
{
    static const auto& codec = *new std::shared_ptr<const Codec>(std::make_shared<Utf16Le>()); // see forCodePage
    return codec;
}

} // namespace platform
