// The launcher with the built Tamrel in its folder: the C button starts
// Tamrel without asking for a program file, Tamrel opens the example host
// with the shipped data file without a question, and a second press brings
// it forward.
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
// Tamrel is a real program starting up on a busy machine; waits end as soon as it answers.
constexpr int kWaitMs = 60000;

class LauncherStartsTamrel : public orvane::test::SandboxTest {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        sandbox.mapDrive('C', sandbox.path(QStringLiteral("c")));
        orvane::test::copyExampleHost(sandbox, QStringLiteral("c/TC"));
        launcher::SetProgramFolder(QStringLiteral("C:\\Tools\\Suite\\"));
        ASSERT_TRUE(cRegistry().WriteValue(kRegistryKey, QStringLiteral("IniFileName"),
                                           QStringLiteral("C:\\Tools\\Suite\\orvane tc editors.ini"), 1));
        // The example's FTP settings file, as the README's run command names it:
        // Tamrel asks nothing before its window shows.
        sandbox.writeFile(QStringLiteral("c/Tools/Suite/orvane tc editors.ini"),
                          "[Common]\r\nTCInstallDir=C:\\TC\\\r\nUserDefinedWincmd=C:\\TC\\wincmd.ini\r\n"
                          "UserDefinedWcxftp=C:\\TC\\wcx_ftp.ini\r\n[Tamrel]\r\nMainWindowMaxmized=0\r\n");
        ASSERT_TRUE(QFile::link(QStringLiteral(ORVANE_TAMREL_PROGRAM), sandbox.path(QStringLiteral("c/Tools/Suite/Tamrel"))));
    }
    void TearDown() override
    {
        if (m_started > 0)
            ::kill(pid_t(m_started), SIGKILL);
        launcher::SetProgramFolder({});
    }

    qint64 m_started = 0;
    // Any dialog (a question for the program file among them) fails the test.
    platform::ui::ScriptedResponder script;
};

TEST_F(LauncherStartsTamrel, TheButtonStartsItAndASecondPressBringsItForward)
{
    auto form = std::make_unique<launcher::frmMain>();
    ASSERT_TRUE(form->Form_Load());
    form->show();
    const platform::ui::Button configuration = form->Toolbar1->button(QStringLiteral("configuration"));
    ASSERT_TRUE(configuration);
    emit form->Toolbar1->buttonClick(configuration);
    const qint64 pid = form->TaskId(QStringLiteral("configuration"));
    m_started = pid;
    ASSERT_GT(pid, 0);
    EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)),
              QFileInfo(QStringLiteral(ORVANE_TAMREL_PROGRAM)).canonicalFilePath());
    // Tamrel listens once its window is up, past every start-up question.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(platform::instance::processSocketName(pid)); }, kWaitMs));

    emit form->Toolbar1->buttonClick(configuration);
    EXPECT_EQ(form->TaskId(QStringLiteral("configuration")), pid);
    EXPECT_EQ(script.pending(), 0);
    form->close();
}

} // namespace
