#pragma once

#include <QString>

#include <sys/types.h>

namespace orvane::test {

// Another program of ours keeping a file's lock: a child process that takes
// it (platform::FileLock) and holds it until letGo() or the holder's end.
class LockHolder {
public:
    explicit LockHolder(const QString& hostPath);
    ~LockHolder();
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // The child holds the lock.
    bool holds() const { return m_holds; }
    // The child lets go and ends; waited for.
    void letGo();

private:
    pid_t m_pid = -1;
    int m_go = -1;
    bool m_holds = false;
};

} // namespace orvane::test
