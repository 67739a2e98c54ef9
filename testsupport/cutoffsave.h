#pragma once

#include <functional>

#include "platform/core/fileio.h"

namespace orvane::test {

// Runs `save` in a child process whose next save in place is killed at
// `step` (platform::killNextAtomicWriteAt), as a crash or a power loss would
// cut it off. True when the child died there; false when it ended otherwise
// (the save took another road, or failed before that step).
bool cutOffAt(platform::WriteStep step, const std::function<void()>& save);

// The same for a plain save of `bytes` over the file at `hostPath`.
bool saveCutOffAt(platform::WriteStep step, const QString& hostPath, const QByteArray& bytes);

} // namespace orvane::test
