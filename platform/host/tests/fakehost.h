#pragma once

// Helpers for tests that start the fake host program.

#include "testsupport/sandbox.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>
#include <QThread>

#include <map>
#include <optional>
#include <string>

namespace orvane::test {

// Sets environment variables for the life of the object, then restores them.
class ScopedEnv {
public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv()
    {
        for (auto& [name, old] : m_saved) {
            if (old)
                qputenv(name.c_str(), *old);
            else
                qunsetenv(name.c_str());
        }
    }
    void set(const char* name, const QString& value)
    {
        if (!m_saved.count(name))
            m_saved[name] = qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt;
        qputenv(name, value.toLocal8Bit());
    }

private:
    std::map<std::string, std::optional<QByteArray>> m_saved;
};

// A host path in Windows form under drive Z:.
inline QString windowsForm(const QString& hostPath)
{
    return QStringLiteral("Z:") + QString(hostPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

// A name no other test running at the same time uses. The kernel keeps only
// its first 15 characters as the process name; the host is found by the
// program path in its argument vector, which holds the whole name.
inline QString uniqueProgramName(const char* prefix)
{
    return QString::fromLatin1(prefix) +
           QString::number(QRandomGenerator::global()->generate(), 16).rightJustified(8, QLatin1Char('0'));
}

// Links the fake host into the sandbox folder under the given name and
// returns the link's host path.
inline QString linkFakeHost(const Sandbox& sandbox, const QString& folder, const QString& name)
{
    QDir().mkpath(sandbox.path(folder));
    const QString link = sandbox.path(folder + QLatin1Char('/') + name);
    QFile::link(QStringLiteral(ORVANE_FAKE_HOST), link);
    return link;
}

// The arguments the fake host recorded, once the record exists.
inline std::optional<QStringList> waitForRecord(const QString& recordPath, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(recordPath)) {
        if (clock.elapsed() > timeoutMs)
            return std::nullopt;
        QThread::msleep(10);
    }
    QFile f(recordPath);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QStringList args;
    QByteArray data = f.readAll();
    while (!data.isEmpty()) {
        const qsizetype end = data.indexOf('\0');
        args << QString::fromLocal8Bit(data.left(end));
        data = end < 0 ? QByteArray() : data.mid(end + 1);
    }
    return args;
}

} // namespace orvane::test
