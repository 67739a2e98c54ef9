#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <variant>

#include "platform/core/result.h"

// The registry: a file-backed store in the "Windows Registry Editor Version
// 5.00" export format, one file per user ($XDG_CONFIG_HOME/orvane-tc-editors/
// registry.reg; ORVANE_REGISTRY_FILE overrides). Key paths are full texts such
// as "HKEY_CURRENT_USER\Software\Orvane_TC_Editors\Common"; names ignore case.
namespace platform::registry {

enum class ValueType : uint32_t { String = 1, ExpandString = 2, Binary = 3, Dword = 4 };

struct Value {
    ValueType type = ValueType::String;
    QString text;        // String, ExpandString
    uint32_t number = 0; // Dword
    QByteArray bytes;    // Binary
};

// The accepted root names: HKEY_CLASSES_ROOT, HKEY_CURRENT_USER,
// HKEY_LOCAL_MACHINE, HKEY_USERS, HKEY_CURRENT_CONFIG, HKEY_DYN_DATA.
bool isRootName(const QString& name);

bool keyExists(const QString& keyPath);
std::optional<Value> queryValue(const QString& keyPath, const QString& valueName);
QStringList valueNames(const QString& keyPath);
QStringList subkeyNames(const QString& keyPath);

// Writes are saved to the store file atomically before they return.
Result createKey(const QString& keyPath);
Result setValue(const QString& keyPath, const QString& valueName, const Value& value);
Result deleteValue(const QString& keyPath, const QString& valueName);
Result deleteKey(const QString& keyPath); // with its subkeys
Result flush();

// The last load error of the store file (file and line), empty when none.
QString loadError();

} // namespace platform::registry
