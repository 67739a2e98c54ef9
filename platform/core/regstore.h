#pragma once

#include "platform/core/regtext.h"
#include "platform/core/result.h"

#include <QString>

#include <functional>

// The registry store: the parsed file, cached per process while the file's
// identity is unchanged, and the writes, each made under the file's lock on
// the file as it is then. Internal to the registry (registry.cpp is the API).
namespace platform::registry::detail {

// The store file in host form: ORVANE_REGISTRY_FILE, else registry.reg in the
// suite's config folder.
QString storePath();

// Runs `read` on the store as the file holds it now.
void readStore(const std::function<void(Store&)>& read);

// Applies a change under the file's lock to the file as it is now, and saves
// it atomically. `change` sets whether it changed anything; nothing changed
// saves nothing. An unreadable or read-only store is refused.
Result<> modifyStore(const std::function<Result<>(Store&, bool&)>& change);

struct LoadState {
    QString file;
    QString error;           // first problem, naming the file; "" when none
    bool damaged = false;    // parsed with bad lines skipped
    bool unreadable = false; // could not be read at all: never written over
};

// How the store file loaded, as it is now.
LoadState loadState();

} // namespace platform::registry::detail
