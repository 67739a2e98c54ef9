#pragma once

#include "platform/core/regtext.h"

#include <QString>
#include <QStringList>

#include <functional>

// The registry of the host's Wine prefix, read-only: user.reg holds
// HKEY_CURRENT_USER, system.reg HKEY_LOCAL_MACHINE. Each file is parsed once
// and again when its identity changes. Never written: Wine's server rewrites
// them while it runs. Internal to the registry (registry.cpp is the API).
namespace platform::registry::detail {

// Runs `read` on the prefix's key at `kp` as its file holds it now (symbolic
// links such as System\CurrentControlSet followed); nullptr when there is no
// prefix, no file for the root, or no such key.
void readPrefixKey(const KeyPath& kp, const std::function<void(const Key*)>& read);

// The first problem of each prefix file as it is now, naming the file;
// empty when both read cleanly or are absent.
QStringList prefixProblems();

} // namespace platform::registry::detail
