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
// as "HKEY_CURRENT_USER\Software\Orvane_TC_Editors\Common"; names ignore case
// and keep the case first written. The file is written in UTF-8 (a file read
// with a UTF-16 LE or UTF-8 byte-order mark is written back in it); a file
// changed by another program is seen at the next call; every write re-reads
// the file under its lock, so two programs writing at once lose nothing.
//
// Reads of HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE fall through to the host's
// Wine prefix (platform::winePrefixHost(): its user.reg and system.reg) for
// what the store does not hold: the store wins, and every write goes to the
// store only; the prefix's files are never written. They are read again when
// they change; a file that cannot be read or parsed is reported once (a
// warning naming the file and the reason) and the store is used alone.
namespace platform::registry {

enum class ValueType : uint32_t { String = 1, ExpandString = 2, Binary = 3, Dword = 4 };

// Values of other types in the file (multi-strings, 64-bit numbers, ...)
// come back with their type number and their raw bytes in `bytes`, and are
// written back unchanged.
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
Result<> createKey(const QString& keyPath);
Result<> setValue(const QString& keyPath, const QString& valueName, const Value& value);
Result<> deleteValue(const QString& keyPath, const QString& valueName); // fails when missing
Result<> deleteKey(const QString& keyPath); // with its subkeys; fails when missing or a root
Result<> flush(); // writes are on disk when they return: nothing is pending

// The last load error of the store file (file and line), empty when none.
// A damaged file is read line by line: bad lines (and the values under a bad
// key line) are skipped, everything else is readable; a file that does not
// begin with the format's header gives nothing. Before the first rewrite of a
// damaged file its bytes are kept beside it as "<file>.damaged-<time>"; a file
// that cannot be read at all (not a file, no permission, over the size limit)
// is never written over. A read-only file is not written either: the write
// fails with the reason.
QString loadError();

// The store's load problem, for telling the user once at start-up.
struct LoadProblem {
    QString file;         // the store file (host form)
    QString reason;       // as loadError(): names the file and the problem
    bool damaged = false; // read with bad lines skipped: copied aside before the next write
};
std::optional<LoadProblem> loadProblem(); // none when the store loaded cleanly

// The problems of the Wine prefix's registry files as they are now, each
// naming its file; empty when they read cleanly or there is no prefix.
QStringList prefixLoadProblems();

} // namespace platform::registry
