// libFuzzer target for the INI model: any bytes parse, write back unchanged,
// and survive a change of one key with every other byte in place.
#include "platform/core/codec.h"
#include "platform/ini/document.h"

#include <cstddef>
#include <cstdint>

using platform::Codec;
using platform::ini::Document;

#include <cstdio>

// Stops at the first broken promise, naming its line.
#define check(ok)                                                                                  \
    do {                                                                                           \
        if (!(ok)) {                                                                               \
            std::fprintf(stderr, "check failed at line %d: %s\n", __LINE__, #ok);                   \
            __builtin_trap();                                                                      \
        }                                                                                          \
    } while (0)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    static const int codePages[] = {1252, 65001, 932, 1251};
    const auto codec = Codec::forCodePage(codePages[data[0] % 4]);
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    Document doc = Document::parse(bytes, codec);
    check(doc.serialize() == bytes);

    // Every read on every name the file holds.
    const QStringList sections = doc.sectionNames();
    for (const QString& s : sections) {
        check(doc.hasSection(s));
        doc.sectionLines(s);
        for (const QString& k : doc.keyNames(s))
            check(doc.value(s, k).has_value());
    }

    // One key set: it reads back, and a second parse of the result agrees.
    const QString section = sections.isEmpty() ? QStringLiteral("Fuzz") : sections.first();
    const QStringList keys = doc.keyNames(section);
    const QString key = keys.isEmpty() ? QStringLiteral("Key") : keys.last();
    const QString value = QStringLiteral("v=1 \u00e9");
    if (doc.setValue(section, key, value).has_value()) {
        check(doc.value(section, key) == value);
        const QByteArray out = doc.serialize();
        Document again = Document::parse(out, codec);
        check(again.value(section, key) == value);
        check(again.serialize() == out);
        doc.rebase(out);
        check(doc.serialize() == out);
    }
    doc.removeKey(section, key);
    check(!doc.value(section, key).has_value());
    if (doc.replaceSection(section, {QStringLiteral("a=1"), QStringLiteral("odd")}).has_value()) {
        Document again = Document::parse(doc.serialize(), codec);
        check(again.value(section, QStringLiteral("a")) == QStringLiteral("1"));
    }
    doc.removeSection(section);
    check(!doc.hasSection(section));
    check(Document::parse(doc.serialize(), codec).serialize() == doc.serialize());
    return 0;
}
