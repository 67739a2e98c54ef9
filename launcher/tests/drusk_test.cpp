// The launcher with the built Drusk in its folder: its button and its key
// start Drusk without asking for a program file, and a second press brings
// the running Drusk forward instead of starting another one.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>

#include "common/cRegistry.h"
#include "launcher/Module1.h"
#include "launcher/frmMain.h"
#include "platform/instance/instance.h"
#include "platform/ui/testing/scripted_responder.h"
#include "platform/ui/toolbar.h"
#include "testsupport/editor/HostFixture.h"
#include "testsupport/sandbox.h"

namespace {

const QString kRegistryKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Orvane_TC_Editors\\Common");
// Drusk is a real program starting up on a busy machine; waits end as soon as it answers.
constexpr int kWaitMs = 60000;

class LauncherStartsDrusk : public orvane::test::SandboxTest {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        sandbox.mapDrive('C', sandbox.path(QStringLiteral("c")));
        orvane::test::copyExampleHost(sandbox, QStringLiteral("c/TC"));
        launcher::SetProgramFolder(QStringLiteral("C:\\Tools\\Suite\\"));
        // The settings file named in full, so that Drusk, whose own folder is
        // the build folder, reads the same one as the launcher.
        ASSERT_TRUE(cRegistry().WriteValue(kRegistryKey, QStringLiteral("IniFileName"),
                                           QStringLiteral("C:\\Tools\\Suite\\orvane tc editors.ini"), 1));
        sandbox.writeFile(QStringLiteral("c/Tools/Suite/orvane tc editors.ini"),
                          "[Common]\r\nTCInstallDir=C:\\TC\\\r\nUserDefinedWincmd=C:\\TC\\wincmd.ini\r\n"
                          "[Drusk]\r\nMainWindowMaxmized=0\r\n");
        ASSERT_TRUE(QFile::link(QStringLiteral(ORVANE_DRUSK_PROGRAM), sandbox.path(QStringLiteral("c/Tools/Suite/Drusk"))));
    }
    void TearDown() override
    {
        for (const qint64 pid : m_started)
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        launcher::SetProgramFolder({});
    }

    // Drusk has come up once it listens for the launcher's requests.
    static bool listening(qint64 pid)
    {
        return QTest::qWaitFor([&] { return QFile::exists(platform::instance::processSocketName(pid)); }, kWaitMs);
    }

    QList<qint64> m_started;
    // Any dialog (a question for the program file among them) fails the test.
    platform::ui::ScriptedResponder script;
};

TEST_F(LauncherStartsDrusk, TheButtonAndTheKeyStartItAndASecondPressBringsItForward)
{
    struct Case {
        const char* name;
        bool key;
    };
    for (const Case c : {Case{"button", false}, Case{"key M", true}}) {
        SCOPED_TRACE(c.name);
        auto form = std::make_unique<launcher::frmMain>();
        ASSERT_TRUE(form->Form_Load());
        form->show();
        const platform::ui::Button main = form->Toolbar1->button(QStringLiteral("main"));
        ASSERT_TRUE(main);
        EXPECT_TRUE(main->visible());
        const auto press = [&] {
            if (c.key)
                QTest::keyClick(form.get(), Qt::Key_M);
            else
                emit form->Toolbar1->buttonClick(main);
        };
        press();
        const qint64 pid = form->TaskId(QStringLiteral("main"));
        m_started << pid;
        ASSERT_GT(pid, 0);
        // The process is Drusk itself.
        EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)),
                  QFileInfo(QStringLiteral(ORVANE_DRUSK_PROGRAM)).canonicalFilePath());
        ASSERT_TRUE(listening(pid));

        // Pressed again: Drusk answers and comes forward; nothing new starts.
        press();
        EXPECT_EQ(form->TaskId(QStringLiteral("main")), pid);
        EXPECT_EQ(script.pending(), 0);
        form->close();
        ::kill(pid_t(pid), SIGKILL);
        (void)QTest::qWaitFor([&] { return platform::instance::processStartTime(pid) == 0; }, kWaitMs);
    }
}

} // namespace
