#pragma once

#include <QString>

#include <functional>
#include <optional>

#include <sys/types.h>

namespace orvane::test {

// An unprivileged user and its group (nobody, nogroup) for what another user
// does to a test's files.
constexpr uid_t kOtherUid = 65534;
constexpr gid_t kOtherGid = 65534;

struct OtherUserOutcome {
    bool ok = false;
    // What the body put in its text (a reason, say).
    QString text;
};

// Runs `body` in a child process that has become kOtherUid/kOtherGid with
// no other groups, XDG_RUNTIME_DIR at `runtime` (made for that user when
// missing) and XDG_STATE_HOME in it. The folders above `reachable` (private
// ones of ours) are made passable for the call. Nothing when this process cannot become another
// user (it is not root).
std::optional<OtherUserOutcome> runAsOtherUser(const QString& reachable, const QString& runtime,
                                               const std::function<bool(QString* text)>& body);

} // namespace orvane::test
