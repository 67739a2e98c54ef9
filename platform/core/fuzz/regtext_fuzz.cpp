// libFuzzer target for the registry store's text: any bytes parse without
// harm, what is written back parses cleanly to the same tree, and writing
// that again gives the same bytes. The same bytes are read as a Wine
// prefix's registry file too (behind its header, so that its lines are
// reached), with the same promises for what that gives.
#include "platform/core/regtext.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

using namespace platform::registry;
using namespace platform::registry::detail;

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
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    Store store;
    parseStoreText(QStringLiteral("fuzz.reg"), bytes, store);

    // Every name the tree holds is found again by name.
    for (const Key& root : store.roots) {
        for (const NamedValue& nv : root.values())
            check(root.value(nv.name) == &nv);
        for (const auto& child : root.children())
            check(root.child(child->name) == child.get());
    }

    const QByteArray out = serialiseStore(store);
    Store again;
    check(parseStoreText(QStringLiteral("fuzz.reg"), out, again).isEmpty());
    check(serialiseStore(again) == out);

    // A change and a removal on what was read survive a round trip.
    Key& user = store.roots[1];
    Value v;
    v.type = ValueType::Dword;
    v.number = 7;
    user.ensureChild(QStringLiteral("Fuzz"))->setValue(QStringLiteral("n"), v);
    if (!user.values().empty())
        user.removeValue(user.values().front().name);
    const QByteArray changed = serialiseStore(store);
    Store third;
    check(parseStoreText(QStringLiteral("fuzz.reg"), changed, third).isEmpty());
    const NamedValue* n = third.roots[1].child(QStringLiteral("fuzz"))->value(QStringLiteral("N"));
    check(n && n->value.type == ValueType::Dword && n->value.number == 7);

    Store wine;
    parseWineRegistryText(QStringLiteral("user.reg"), QByteArray("WINE REGISTRY Version 2\n") + bytes, wine, 1);
    check(wine.roots[0].children().empty() && wine.roots[2].children().empty()); // only its own root
    const QByteArray wineOut = serialiseStore(wine);
    Store wineAgain;
    check(parseStoreText(QStringLiteral("fuzz.reg"), wineOut, wineAgain).isEmpty());
    check(serialiseStore(wineAgain) == wineOut);
    return 0;
}
