// The launcher with the built Drusk and Velmot in its folder: their buttons
// and keys start them without asking for a program file, and a second press
// brings the running one forward instead of starting another one.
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
                          "[Drusk]\r\nMainWindowMaxmized=0\r\n[Velmot]\r\nMainWindowMaxmized=0\r\n");
        ASSERT_TRUE(QFile::link(QStringLiteral(ORVANE_DRUSK_PROGRAM), sandbox.path(QStringLiteral("c/Tools/Suite/Drusk"))));
        ASSERT_TRUE(QFile::link(QStringLiteral(ORVANE_VELMOT_PROGRAM), sandbox.path(QStringLiteral("c/Tools/Suite/Velmot"))));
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

    // Presses the editor's button, then its key: it starts, listens, and a
    // second press brings it forward.
    void startsAndBringsForward(const QString& key, Qt::Key letter, const QString& program);

    QList<qint64> m_started;
    // Any dialog (a question for the program file among them) fails the test.
    platform::ui::ScriptedResponder script;
};

void LauncherStartsDrusk::startsAndBringsForward(const QString& key, Qt::Key letter, const QString& program)
{
    struct Case {
        const char* name;
        bool key;
    };
    for (const Case c : {Case{"button", false}, Case{"its key", true}}) {
        SCOPED_TRACE(c.name);
        auto form = std::make_unique<launcher::frmMain>();
        ASSERT_TRUE(form->Form_Load());
        form->show();
        const platform::ui::Button button = form->Toolbar1->button(key);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->visible());
        const auto press = [&] {
            if (c.key)
                QTest::keyClick(form.get(), letter);
            else
                emit form->Toolbar1->buttonClick(button);
        };
        press();
        const qint64 pid = form->TaskId(key);
        m_started << pid;
        ASSERT_GT(pid, 0);
        // The process is the editor itself.
        EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)),
                  QFileInfo(program).canonicalFilePath());
        ASSERT_TRUE(listening(pid));

        // Pressed again: the editor answers and comes forward; nothing new starts.
        press();
        EXPECT_EQ(form->TaskId(key), pid);
        EXPECT_EQ(script.pending(), 0);
        form->close();
        ::kill(pid_t(pid), SIGKILL);
        (void)QTest::qWaitFor([&] { return platform::instance::processStartTime(pid) == 0; }, kWaitMs);
    }
}

TEST_F(LauncherStartsDrusk, TheButtonAndTheKeyStartItAndASecondPressBringsItForward)
{
    startsAndBringsForward(QStringLiteral("main"), Qt::Key_M, QStringLiteral(ORVANE_DRUSK_PROGRAM));
}

TEST_F(LauncherStartsDrusk, VelmotsButtonAndKeyStartTheBuiltVelmot)
{
    startsAndBringsForward(QStringLiteral("velmot"), Qt::Key_B, QStringLiteral(ORVANE_VELMOT_PROGRAM));
}

} // namespace
