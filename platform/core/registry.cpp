/*
 * Answers registry queries and changes that name a key by its path text. The path is parsed first:
 * one that does not parse reads as absent, while a write returns the reason. Queries run a
 * callback on the store's tree and then on the prefix's, and copy what they need out of it,
 * because the key pointers are good only while the callback runs. Writes run inside modifyStore,
 * where `changed` decides whether the file is saved.
 */
#include "platform/core/registry.h"

#include "platform/core/regprefix.h"
#include "platform/core/regstore.h"
#include "platform/core/regtext.h"

// The public registry functions over the store (regstore.h), whose file is
// parsed and written by regtext.h. Reads fall through to the Wine prefix
// (regprefix.h) for what the store does not hold; writes go to the store.
namespace platform::registry {

using namespace detail;

namespace {

// Runs `f` on the store as the file holds it now and returns its result.
template<typename F>
auto withStore(F f)
{
    // The result is default-constructed and then assigned, so `f` must return a type that allows
    // both. `f` runs with the store's mutex held and must not call the registry again.
    decltype(f(std::declval<Store&>())) result{};
    readStore([&](Store& st) { result = f(st); });
    return result;
}

} // namespace

bool isRootName(const QString& name)
{
    return rootIndex(name) >= 0;
}

bool keyExists(const QString& keyPath)
{
    const auto kp = parseKeyPath(keyPath, nullptr);
    if (!kp)
        return false;
    if (withStore([&](Store& st) { return findKey(st, *kp) != nullptr; }))
        return true;
    bool found = false;
    readPrefixKey(*kp, [&](const Key* k) { found = k != nullptr; });
    return found;
}

std::optional<Value> queryValue(const QString& keyPath, const QString& valueName)
{
    const auto kp = parseKeyPath(keyPath, nullptr);
    if (!kp)
        return std::nullopt;
    // A missing key and a key without the value both give nullopt, so a store key that lacks the
    // value does not hide the prefix's.
    auto valueOf = [&](const Key* k) -> std::optional<Value> {
        const NamedValue* nv = k ? k->value(valueName) : nullptr;
        if (!nv)
            return std::nullopt;
        return nv->value;
    };
    std::optional<Value> v = withStore([&](Store& st) { return valueOf(findKey(st, *kp)); });
    if (!v)
        readPrefixKey(*kp, [&](const Key* k) { v = valueOf(k); });
    return v;
}

namespace {

// The names of a key's values or subkeys, in their stored order and case,
// then those only the Wine prefix holds.
template<typename Collect>
QStringList namesUnder(const QString& keyPath, Collect collect)
{
    const auto kp = parseKeyPath(keyPath, nullptr);
    if (!kp)
        return {};
    QStringList names = withStore([&](Store& st) {
        QStringList own;
        if (Key* k = findKey(st, *kp))
            collect(*k, own);
        return own;
    });
    readPrefixKey(*kp, [&](const Key* k) {
        if (!k)
            return;
        QStringList more;
        collect(*k, more);
        for (const QString& n : std::as_const(more)) {
            // Compared with the growing list: own names "Common", "Fonts" and prefix names
            // "common", "Tools" give "Common", "Fonts", "Tools".
            if (!names.contains(n, Qt::CaseInsensitive))
                names << n;
        }
    });
    return names;
}

} // namespace

QStringList valueNames(const QString& keyPath)
{
    return namesUnder(keyPath, [](const Key& k, QStringList& names) {
        for (const NamedValue& nv : k.values())
            names << nv.name;
    });
}

QStringList subkeyNames(const QString& keyPath)
{
    return namesUnder(keyPath, [](const Key& k, QStringList& names) {
        for (const auto& c : k.children())
            names << c->name;
    });
}

Result<> createKey(const QString& keyPath)
{
    QString why;
    const auto kp = parseKeyPath(keyPath, &why);
    if (!kp)
        return Result<>::failure(why);
    return modifyStore([&](Store& st, bool& changed) {
        // ensureKey reports through `changed`; while that stays false, modifyStore returns without
        // writing the file.
        ensureKey(st, *kp, &changed);
        return Result<>::success();
    });
}

Result<> setValue(const QString& keyPath, const QString& valueName, const Value& value)
{
    QString why;
    const auto kp = parseKeyPath(keyPath, &why);
    if (!kp)
        return Result<>::failure(why);
    // Checked before modifyStore, so a refused name neither takes the lock nor creates the key.
    if (!validName(valueName))
        return Result<>::failure(QStringLiteral("The registry value name \"%1\" holds a line break or a character 0.").arg(valueName));
    return modifyStore([&](Store& st, bool& changed) {
        ensureKey(st, *kp)->setValue(valueName, value);
        // Set without comparing with the old value, so storing an equal value rewrites the file
        // too.
        changed = true;
        return Result<>::success();
    });
}

// Works on the store alone: a value only the prefix holds fails as missing, and after one that
// both hold is deleted, queryValue returns the prefix's.
Result<> deleteValue(const QString& keyPath, const QString& valueName)
{
    QString why;
    const auto kp = parseKeyPath(keyPath, &why);
    if (!kp)
        return Result<>::failure(why);
    return modifyStore([&](Store& st, bool& changed) {
        Key* k = findKey(st, *kp);
        changed = k && k->removeValue(valueName);
        if (!changed)
            return Result<>::failure(QStringLiteral("The registry value \"%1\" of \"%2\" does not exist.").arg(valueName, keyPath));
        return Result<>::success();
    });
}

Result<> deleteKey(const QString& keyPath)
{
    QString why;
    const auto kp = parseKeyPath(keyPath, &why);
    if (!kp)
        return Result<>::failure(why);
    // A path without parts names the root itself, which has no parent to be removed from.
    if (kp->parts.isEmpty())
        return Result<>::failure(QStringLiteral("The registry root key \"%1\" cannot be deleted.").arg(keyPath));
    return modifyStore([&](Store& st, bool& changed) {
        changed = removeKey(st, *kp);
        if (!changed)
            return Result<>::failure(QStringLiteral("The registry key \"%1\" does not exist.").arg(keyPath));
        return Result<>::success();
    });
}

Result<> flush()
{
    // Every write is on disk (written, flushed, renamed) before it returns;
    // there is nothing pending to flush.
    return Result<>::success();
}

QString loadError()
{
    return loadState().error;
}

QStringList prefixLoadProblems()
{
    return prefixProblems();
}

std::optional<LoadProblem> loadProblem()
{
    // Taken once, so file, reason and damage come from the same load. A store that could not be
    // read at all has an error here but is not marked damaged.
    const LoadState l = loadState();
    if (l.error.isEmpty())
        return std::nullopt;
    return LoadProblem{l.file, l.error, l.damaged};
}

} // namespace platform::registry
