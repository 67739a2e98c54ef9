#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "testsupport/editor/TestProgram.h"
#include "platform/ini/profile.h"
#include "testsupport/sandbox.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace orvane::test {

// A program "Drusk" in the sandbox: drive C: is the sandbox folder "c", the
// program folder C:\Program\ holds the suite settings file (not made yet),
// no host folder is known and no Commander_Path is set. The shared state
// comes back as it was after each test.
class SuiteSettingsTest : public SandboxTest {
protected:
    static inline const QString kMarker = QStringLiteral("QzXwTr004217mnbvcx");

    void SetUp() override
    {
        m_saved = {DataNotFoundString, WindowsNT, ProgramFolder, SuiteSettingsFile, CommanderPath,
                   CurrentCommanderPath, UnExpandPaths, UserDefinedWincmd};
        DataNotFoundString = kMarker;
        WindowsNT = true;
        sandbox.writeFile(QStringLiteral("c/Program/.keep"), {});
        sandbox.mapDrive(QLatin1Char('C'), sandbox.path(QStringLiteral("c")));
        ProgramFolder = QStringLiteral("C:\\Program\\");
        SuiteSettingsFile = ProgramFolder + QStringLiteral("orvane tc editors.ini");
        CommanderPath = CurrentCommanderPath = QString();
        UnExpandPaths = 3;
        // The host's own variable, in whatever case this machine spells it.
        for (const QString& name : QProcessEnvironment::systemEnvironment().keys())
            if (name.compare(QLatin1String("Commander_Path"), Qt::CaseInsensitive) == 0) {
                m_env.emplace_back(name.toLocal8Bit(), qgetenv(name.toLocal8Bit().constData()));
                qunsetenv(name.toLocal8Bit().constData());
            }
        CreateProfile(program.section);
    }

    void TearDown() override
    {
        // Nothing may stay queued for a folder the sandbox is about to remove.
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        Profile.reset();
        for (const auto& [name, value] : m_env)
            qputenv(name.constData(), value);
        qunsetenv("Commander_Path");
        DataNotFoundString = m_saved.marker;
        WindowsNT = m_saved.nt;
        ProgramFolder = m_saved.programFolder;
        SuiteSettingsFile = m_saved.suite;
        CommanderPath = m_saved.commander;
        CurrentCommanderPath = m_saved.currentCommander;
        UnExpandPaths = m_saved.unExpand;
        UserDefinedWincmd = m_saved.userWincmd;
    }

    // Writes a file under C:\ ("Program\x.ini") and returns its Windows path.
    QString put(const QString& name, const QByteArray& text)
    {
        sandbox.writeFile(QStringLiteral("c/") + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')), text);
        return QStringLiteral("C:\\") + name;
    }
    // Replaces the suite settings file; earlier writes go to disk first so
    // that none of them lands on the new file.
    void putSettings(const QByteArray& text)
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        put(QStringLiteral("Program\\orvane tc editors.ini"), text);
    }
    // The suite settings file as the disk holds it, pending writes included.
    QByteArray settingsOnDisk()
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        return sandbox.readFile(QStringLiteral("c/Program/orvane tc editors.ini"));
    }
    // A key of the suite settings file; the marker when it is absent.
    QString stored(const QString& section, const QString& key) const
    {
        return Profile->ReadValueWithoutRedirection(section, key, kMarker, SuiteSettingsFile, 4096);
    }

    TestProgram program;

private:
    struct Saved {
        QString marker;
        bool nt = false;
        QString programFolder, suite, commander, currentCommander;
        int unExpand = 0;
        QString userWincmd;
    } m_saved;
    std::vector<std::pair<QByteArray, QByteArray>> m_env;
};

} // namespace orvane::test
