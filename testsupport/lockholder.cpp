/*
 * Holds a file lock in a forked child, so that the test meets a lock owned by another process. The
 * child reports over one pipe and waits on the other until told to go.
 */
#include "testsupport/lockholder.h"

#include "platform/core/fileio.h"

#include <sys/wait.h>
#include <unistd.h>

namespace orvane::test {

LockHolder::LockHolder(const QString& hostPath)
{
    int ready[2];
    int go[2];
    if (::pipe(ready) != 0)
        return;
    if (::pipe(go) != 0) {
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        ::alarm(120); // a test that never lets go fails instead of leaving it behind
        ::close(ready[0]);
        ::close(go[1]);
        platform::FileLock lock(hostPath);
        (void)!::write(ready[1], lock.locked() ? "y" : "n", 1);
        char c = 0;
        (void)!::read(go[0], &c, 1);
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(go[0]);
    m_go = go[1];
    char c = 0;
    // Blocks until the child has tried the lock; if it dies first, the read meets end of file and
    // m_holds is false.
    m_holds = m_pid > 0 && ::read(ready[0], &c, 1) == 1 && c == 'y';
    ::close(ready[0]);
}

LockHolder::~LockHolder()
{
    letGo();
}

void LockHolder::letGo()
{
    if (m_go >= 0) {
        (void)!::write(m_go, "g", 1);
        ::close(m_go);
        m_go = -1;
    }
    // Waiting for the child's exit means it no longer holds the lock on return.
    if (m_pid > 0) {
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
    }
}

} // namespace orvane::test
