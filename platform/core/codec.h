#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>

// Text encodings of host files: the ANSI code page (no byte-order mark),
// UTF-8 and UTF-16 LE with a byte-order mark.
namespace platform {

enum class Encoding : unsigned char { Ansi, Utf8Bom, Utf16LeBom };

class Codec {
public:
    virtual ~Codec() = default;

    // The codec for an ANSI code page (1252, 1251, 932, 65001, ...); null
    // when the system has no converter for it.
    static std::shared_ptr<const Codec> forCodePage(int codePage);
    // The code page of the ANSI files: the system setting in the registry
    // store, 1252 when it is missing or has no converter here.
    static std::shared_ptr<const Codec> systemAnsi();
    static std::shared_ptr<const Codec> utf8();
    static std::shared_ptr<const Codec> utf16le();

    // Bytes per code unit: 1, or 2 for UTF-16.
    virtual int unitSize() const { return 1; }
    // Code units of a double-byte code page begin with a lead byte whose
    // second byte may look like "[" or "]".
    virtual bool isLeadByte(unsigned char) const { return false; }

    // Whether every byte below 0x80 is the character of that number, so that
    // ASCII names can be compared without decoding. (Some converters swap a
    // few control characters.)
    virtual bool asciiTransparent() const { return true; }

    virtual QString decode(const char* bytes, qsizetype size) const = 0;
    // Encodes text; characters the encoding cannot hold make it fail, with
    // those characters in *unencodable (each once).
    virtual std::optional<QByteArray> encode(QStringView text, QString* unencodable) const = 0;

    // A name for messages ("windows-1252", "UTF-8").
    virtual QString name() const = 0;
};

} // namespace platform
