#pragma once

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include "common/cCommonDialog.h"
#include "testsupport/editor/SuiteSettingsTest.h"

#include <utility>
#include <vector>

// The editors' test harness (target orvane_editor_harness, see
// docs/ARCHITECTURE.md), one header each:
//   TestProgram.h        a ProgramServices with plain members;
//   SuiteSettingsTest.h  the suite settings file in the sandbox, drive C: mapped;
//   HostFixture.h        that, plus the example host as C:\TC\ (this file);
//   FakeHost.h           the host process played by the fake host program;
//   ProgramRun.h         a program started in-process through common's Main.

namespace orvane::test {

// Copies examples/host of the source tree (ORVANE_SOURCE_DIR, else the tree
// the harness was built from) into the sandbox folder `relative`; a missing
// tree or an unreadable file fails the test.
void copyExampleHost(const Sandbox& sandbox, const QString& relative);

// Environment variables of one name in any case, unset while the guard lives.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(const QStringList& names)
    {
        for (const QString& name : QProcessEnvironment::systemEnvironment().keys())
            for (const QString& wanted : names)
                if (name.compare(wanted, Qt::CaseInsensitive) == 0) {
                    m_saved.emplace_back(name.toLocal8Bit(), qgetenv(name.toLocal8Bit().constData()));
                    qunsetenv(name.toLocal8Bit().constData());
                }
        m_names = names;
    }
    ~EnvironmentGuard()
    {
        for (const QString& name : m_names)
            qunsetenv(name.toLocal8Bit().constData());
        for (const auto& [name, value] : m_saved)
            qputenv(name.constData(), value);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    QStringList m_names;
    std::vector<std::pair<QByteArray, QByteArray>> m_saved;
};

// The suite's program in the sandbox with the example host installed as
// C:\TC\ (its files in the case the host writes them), no host settings file
// found yet and no user-defined one; the host's variables unset.
class HostFixture : public SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        m_savedWincmd = WincmdIni;
        WincmdIni.clear();
        UserDefinedWincmd = kMarker;
        copyExampleHost(QStringLiteral("c/TC"));
        CommanderPath = QStringLiteral("C:\\TC\\");
        CurrentCommanderPath = QStringLiteral("C:\\TC");
        program.defaultStrings = {
            {1605, QStringLiteral("Open")},
            {1606, QStringLiteral("Save")},
            {3046, QStringLiteral("Cannot find Total Commander settings file [Wincmd.ini]")},
            {3047, QStringLiteral("Cannot find your Totalcmd.inc file !")},
        };
    }
    void TearDown() override
    {
        ReleaseCommonDialog();
        WincmdIni = m_savedWincmd;
        SuiteSettingsTest::TearDown();
    }

    void copyExampleHost(const QString& relative) { orvane::test::copyExampleHost(sandbox, relative); }

    EnvironmentGuard environment{{QStringLiteral("Commander_INI"), QStringLiteral("windir")}};

private:
    QString m_savedWincmd;
};

} // namespace orvane::test
