#pragma once

#include "platform/core/registry.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

// The registry store's text: the tree of keys and values, its parser from
// the "Windows Registry Editor Version 5.00" format and its writer. Internal
// to the registry; the store (regstore.h) and the fuzz target use it.
namespace platform::registry::detail {

extern const std::array<QLatin1String, 6> kRoots;

int rootIndex(const QString& name); // -1 when not a root name

struct NamedValue {
    QString name;
    Value value;
};

// A key: its values and subkeys in the order written, found by name
// (ignoring case) through a hash, so that loading a key of many values
// costs in proportion to their number.
class Key {
public:
    QString name;

    const std::deque<NamedValue>& values() const { return m_values; }
    const std::vector<std::unique_ptr<Key>>& children() const { return m_children; }

    Key* child(const QString& n) const;
    Key* ensureChild(const QString& n);
    bool removeChild(const QString& n);
    const NamedValue* value(const QString& n) const;
    void setValue(const QString& n, const Value& v); // the name keeps the case first written
    bool removeValue(const QString& n);
    // Room for `more` values to come, so that the index of a large key is
    // not rebuilt again and again while it fills.
    void reserveValues(qsizetype more) { m_valueIndex.reserve(m_valueIndex.size() + more); }

private:
    static QString fold(const QString& n) { return n.toCaseFolded(); }

    std::deque<NamedValue> m_values; // grows without moving what it holds
    QHash<QString, size_t> m_valueIndex;
    std::vector<std::unique_ptr<Key>> m_children;
    QHash<QString, size_t> m_childIndex;
};

enum class Encoding { Utf8, Utf8Bom, Utf16LeBom };

struct Store {
    std::array<Key, 6> roots;
    Encoding encoding = Encoding::Utf8;
};

struct KeyPath {
    int root = -1;
    QStringList parts;
};

// A name holds no line break and no character 0.
bool validName(const QString& n);

// "ROOT\sub\key": the root before the first backslash, the subkey path after
// it. One trailing backslash is allowed; empty names inside are not.
std::optional<KeyPath> parseKeyPath(const QString& path, QString* error);

Key* findKey(Store& store, const KeyPath& kp);
Key* ensureKey(Store& store, const KeyPath& kp, bool* created = nullptr);
bool removeKey(Store& store, const KeyPath& kp);

// Parses the bytes of a store file into `store` (which also takes the
// file's encoding). Returns the first problem, naming `file` and the line,
// with the count of further bad lines; "" when none. Bad lines are skipped
// (the values under a bad key line with them); a file that does not begin
// with the format's header gives nothing.
QString parseStoreText(const QString& file, const QByteArray& bytes, Store& store);

// Parses a registry file of a Wine prefix ("WINE REGISTRY Version 2": key
// paths relative to the hive, Wine's escapes, str(2)/str(7) texts, "#" lines)
// into the root `root` of `store`, the same way: the first problem naming
// `file` and the line, bad lines skipped.
QString parseWineRegistryText(const QString& file, const QByteArray& bytes, Store& store, int root);

// The store as file bytes, in its encoding, CR LF line ends. Comments are
// not kept.
QByteArray serialiseStore(const Store& store);

} // namespace platform::registry::detail
