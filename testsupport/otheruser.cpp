/*
 * Runs a callback under another user id in a forked child and brings its verdict and text back to
 * the caller. The parent first opens its own folders for passage and prepares the runtime folder,
 * then forks; the child drops its privileges, runs the body, writes the text to a pipe and exits.
 * The exit code carries the yes or no, the pipe carries the text, and the folder modes go back at
 * the end.
 */
#include "testsupport/otheruser.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <utility>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvane::test {

std::optional<OtherUserOutcome> runAsOtherUser(const QString& reachable, const QString& runtime,
                                               const std::function<bool(QString* text)>& body)
{
    if (::geteuid() != 0)
        return std::nullopt;
    // Our private folders above the path let the other user through (x only).
    std::vector<std::pair<QByteArray, mode_t>> changed;
    // Walks up from the path itself: "/a/b" gives "/a/b", then "/a", then an empty string that
    // ends the loop.
    for (QString p = reachable; p.size() > 1; p = p.left(p.lastIndexOf(QLatin1Char('/')))) {
        const QByteArray native = QFile::encodeName(p);
        struct stat st {};
        // Only a mode that was really changed is remembered: 0700 becomes 0701 and is put back to
        // 0700 later.
        if (::stat(native.constData(), &st) == 0 && st.st_uid == ::geteuid() && !(st.st_mode & S_IXOTH)
            && ::chmod(native.constData(), (st.st_mode & 07777) | S_IXOTH) == 0)
            changed.emplace_back(native, st.st_mode & 07777);
    }
    const QByteArray runtimeNative = QFile::encodeName(runtime);
    if (!QFileInfo::exists(runtime)) {
        QDir().mkpath(runtime);
        (void)!::chown(runtimeNative.constData(), kOtherUid, kOtherGid);
        ::chmod(runtimeNative.constData(), 0700);
    }

    std::optional<OtherUserOutcome> outcome;
    int out[2];
    if (::pipe(out) == 0) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(out[0]);
            // The user id goes last: once root is given up, the process may no longer change its
            // groups.
            if (::setgroups(0, nullptr) != 0 || ::setresgid(kOtherGid, kOtherGid, kOtherGid) != 0
                || ::setresuid(kOtherUid, kOtherUid, kOtherUid) != 0)
                ::_exit(3);
            ::setenv("XDG_RUNTIME_DIR", runtimeNative.constData(), 1);
            // Its own persistent state folder too, as a user of its own has.
            ::setenv("XDG_STATE_HOME", (runtimeNative + "/state").constData(), 1);
            QString text;
            const bool ok = body(&text);
            const QByteArray bytes = text.toUtf8();
            (void)!::write(out[1], bytes.constData(), size_t(bytes.size()));
            ::_exit(ok ? 0 : 1);
        }
        ::close(out[1]);
        QByteArray text;
        char buf[1024];
        // Reads to the end of the pipe before waiting, since a child with more text than the pipe
        // holds would block in its write and never exit. The end comes only because the parent has
        // closed its own write end.
        for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;)
            text.append(buf, n);
        ::close(out[0]);
        int status = 0;
        // Codes 0 and 1 are the body's answer; 3 (the switch of user failed) or death by a signal
        // leaves the outcome empty.
        if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) <= 1)
            outcome = OtherUserOutcome{WEXITSTATUS(status) == 0, QString::fromUtf8(text)};
    }
    for (const auto& [p, mode] : changed)
        ::chmod(p.constData(), mode);
    return outcome;
}

} // namespace orvane::test
