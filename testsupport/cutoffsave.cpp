#include "testsupport/cutoffsave.h"

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace orvane::test {

bool cutOffAt(platform::WriteStep step, const std::function<void()>& save)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        platform::killNextAtomicWriteAt(step);
        save();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool saveCutOffAt(platform::WriteStep step, const QString& hostPath, const QByteArray& bytes)
{
    return cutOffAt(step, [&] { (void)platform::writeFileAtomicHost(hostPath, bytes); });
}

} // namespace orvane::test
