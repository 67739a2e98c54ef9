#pragma once

#include <QString>
#include <QVariant>

#include <optional>

#include "platform/core/result.h"

// Registry values named by one full key path such as
// "HKEY_CURRENT_USER\Software\Orvane_TC_Editors\Common". Keeps no state: a
// value that cannot be read is DataNotFoundString; a failed write or delete
// leaves the registry as it was and returns the reason.
class cRegistry {
public:
    // Deletes the key with everything below it. A root key is never deleted.
    platform::Result<> Deletekey(const QString& strKeyPath) const;

    // Text values (string and expandable string, nothing expanded) as a
    // QString, numbers as a signed 32-bit int; a missing key or value, any
    // other type or an unknown root name gives DataNotFoundString.
    // toString() gives the text of either kind.
    QVariant ReadValue(const QString& strValuePath, const QString& strValueName) const;

    // Creates the key when missing and sets the value (empty name: the key's
    // default value). uValueType 4 stores a 32-bit number (0 when vntValue is
    // not one); any other type stores text.
    platform::Result<> WriteValue(const QString& strValuePath, const QString& strValueName, const QVariant& vntValue,
                                  int uValueType) const;

private:
    // The root-key name before the first
    // backslash; nothing for any other name or a path without a backslash.
    static std::optional<QString> GetRootKey(const QString& strPath);
    // The text after the first backslash; nothing when there is none.
    static std::optional<QString> GetSubKeyPath(const QString& strPath);
    // Root and subkey joined again; nothing when the path has no root key.
    static std::optional<QString> KeyPath(const QString& strPath);
};

// Tells the user, once at a program's start, that the registry store could
// not be read cleanly (damaged, unreadable, not a file): which file, why, and
// what becomes of it; then, in a message of its own, what of the host's Wine
// prefix registry could not be read. Shows nothing when both loaded cleanly.
void ShowRegistryStoreProblem(const QString& title);
