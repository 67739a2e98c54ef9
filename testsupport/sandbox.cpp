/*
 * Builds a temporary folder tree and points the process environment at it, so code that asks the
 * environment for its paths lands inside. Every change goes through setEnv, which remembers the
 * earlier value for the destructor to restore. Sandboxes may nest if they end in reverse order: an
 * inner one is created under the outer one's TMPDIR and hands the outer one's variables back.
 */
#include "testsupport/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvane::test {

Sandbox::Sandbox()
    : m_dir(QDir::tempPath() + QStringLiteral("/orvane-test-XXXXXX"))
{
    if (!m_dir.isValid())
        throw std::runtime_error("cannot create the test sandbox");
    const QString r = m_dir.path();
    for (const char* sub : {"home", "config", "data", "cache", "state", "runtime", "tmp"})
        QDir().mkpath(r + QLatin1Char('/') + QLatin1String(sub));
    // Owner-only access, as the XDG rules ask of a runtime folder.
    QFile::setPermissions(r + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    setEnv("HOME", r + QStringLiteral("/home"));
    setEnv("XDG_CONFIG_HOME", r + QStringLiteral("/config"));
    setEnv("XDG_DATA_HOME", r + QStringLiteral("/data"));
    setEnv("XDG_CACHE_HOME", r + QStringLiteral("/cache"));
    setEnv("XDG_STATE_HOME", r + QStringLiteral("/state"));
    setEnv("XDG_RUNTIME_DIR", r + QStringLiteral("/runtime"));
    setEnv("TMPDIR", r + QStringLiteral("/tmp"));
    setEnv("ORVANE_REGISTRY_FILE", r + QStringLiteral("/config/registry.reg"));
    // Set to empty so that no mapping from outside reaches the test; mapDrive fills it.
    setEnv("ORVANE_DRIVE_MAP", QString());
    setEnv("WINEPREFIX", r + QStringLiteral("/no-wine-prefix"));
}

Sandbox::~Sandbox()
{
    // Runs before m_dir is destroyed, so the environment no longer names the folder when it is
    // removed. A variable that was set but empty comes back empty, not unset.
    for (auto& [name, old] : m_saved) {
        if (old.first)
            qputenv(name.c_str(), old.second);
        else
            qunsetenv(name.c_str());
    }
}

void Sandbox::setEnv(const char* name, const QString& value)
{
    // Only the first change saves the old value; otherwise a second mapDrive would save the
    // sandbox's own map as the one to restore.
    if (!m_saved.count(name))
        m_saved[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
    qputenv(name, value.toLocal8Bit());
}

QString Sandbox::path(const QString& relative) const
{
    return m_dir.path() + QLatin1Char('/') + relative;
}

QString Sandbox::registryFile() const
{
    // Read from the environment, so a test that sets the variable itself gets its own value here.
    return qEnvironmentVariable("ORVANE_REGISTRY_FILE");
}

void Sandbox::mapDrive(QChar letter, const QString& hostFolder, const QString& type)
{
    if (!m_driveMap.isEmpty())
        m_driveMap += QLatin1Char(';');
    // Mapping 'c' to /x as "cdrom" and then 'd' to /y without a type gives "C:cdrom=/x;D:=/y".
    m_driveMap += QString(letter.toUpper()) + QStringLiteral(":") + type + QStringLiteral("=") + hostFolder;
    setEnv("ORVANE_DRIVE_MAP", m_driveMap);
}

QString Sandbox::writeFile(const QString& relative, const QByteArray& bytes) const
{
    const QString p = path(relative);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write sandbox file " + p.toStdString());
    return p;
}

QByteArray Sandbox::readFile(const QString& relative) const
{
    QFile f(path(relative));
    // A file that cannot be opened reads as empty, just like an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace orvane::test
