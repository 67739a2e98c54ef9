#pragma once

#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace orvane::test {

// A private world for one test: its own temporary folder, HOME, XDG folders,
// registry store file and drive map, set through the environment. The old
// environment comes back when the sandbox ends.
class Sandbox {
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Host-form root of the sandbox (no trailing slash).
    QString root() const { return m_dir.path(); }
    // Host-form path of a file or folder inside the sandbox.
    QString path(const QString& relative) const;
    // The registry store file the platform layer uses during this test.
    QString registryFile() const;
    // Maps a drive letter (e.g. 'C') to a host folder for this test, with
    // the drive's type when given ("cdrom", "removable", "network", ...).
    void mapDrive(QChar letter, const QString& hostFolder, const QString& type = {});
    // Writes bytes to a sandbox file (folders made as needed); returns its host path.
    QString writeFile(const QString& relative, const QByteArray& bytes) const;
    QByteArray readFile(const QString& relative) const;

private:
    void setEnv(const char* name, const QString& value);

    QTemporaryDir m_dir;
    std::map<std::string, std::pair<bool, QByteArray>> m_saved;
    QString m_driveMap;
};

// Fixture giving each test its own sandbox.
class SandboxTest : public ::testing::Test {
protected:
    Sandbox sandbox;
};

} // namespace orvane::test
