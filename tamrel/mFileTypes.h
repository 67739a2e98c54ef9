#pragma once

#include "platform/core/result.h"

namespace tamrel {

// Registers Tamrel as the program that opens its data files (.vorq) and
// script files (.quib) under HKEY_CLASSES_ROOT of the registry store, when
// needed: no registration yet, one of an earlier build (build marks compare
// as text ignoring case, so "100" is earlier than "40" and "5" later), or one
// of this build whose open command names another program. Every write is
// tried; the first failure comes back, and the start-up goes on without a
// word (the check runs again at the next start).
[[nodiscard]] platform::Result<> RegisterFileTypes();

} // namespace tamrel
