// The launcher with the built Qorrin in its folder: each mode's button or
// key starts Qorrin in that mode without asking for a program file (Shift
// with the key hides the mode switching), and a second press brings the
// running one forward.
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
// Qorrin is a real program starting up on a busy machine; waits end as soon as it answers.
constexpr int kWaitMs = 60000;

class LauncherStartsQorrin : public orvane::test::SandboxTest {
protected:
    void SetUp() override
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        sandbox.mapDrive('C', sandbox.path(QStringLiteral("c")));
        orvane::test::copyExampleHost(sandbox, QStringLiteral("c/TC"));
        launcher::SetProgramFolder(QStringLiteral("C:\\Tools\\Suite\\"));
        ASSERT_TRUE(cRegistry().WriteValue(kRegistryKey, QStringLiteral("IniFileName"),
                                           QStringLiteral("C:\\Tools\\Suite\\orvane tc editors.ini"), 1));
        sandbox.writeFile(QStringLiteral("c/Tools/Suite/orvane tc editors.ini"),
                          "[Common]\r\nTCInstallDir=C:\\TC\\\r\nUserDefinedWincmd=C:\\TC\\wincmd.ini\r\n");
        ASSERT_TRUE(QFile::link(QStringLiteral(ORVANE_QORRIN_PROGRAM), sandbox.path(QStringLiteral("c/Tools/Suite/Qorrin"))));
    }
    void TearDown() override
    {
        for (const qint64 pid : m_started)
            if (pid > 0)
                ::kill(pid_t(pid), SIGKILL);
        launcher::SetProgramFolder({});
    }

    static bool listening(qint64 pid)
    {
        return QTest::qWaitFor([&] { return QFile::exists(platform::instance::processSocketName(pid)); }, kWaitMs);
    }
    // Read once the child has its own command line: under load it can still
    // be between the fork and the exec when the launcher returns.
    static QStringList arguments(qint64 pid)
    {
        QStringList out;
        QTest::qWaitFor(
            [&] {
                QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
                if (!cmdline.open(QIODevice::ReadOnly))
                    return false;
                out.clear();
                for (const QByteArray& part : cmdline.readAll().split('\0'))
                    out << QString::fromLocal8Bit(part);
                out.removeLast();
                out = out.mid(1);
                return !out.isEmpty();
            },
            kWaitMs);
        return out;
    }

    QList<qint64> m_started;
    // Any dialog (a question for the program file among them) fails the test.
    platform::ui::ScriptedResponder script;
};

TEST_F(LauncherStartsQorrin, EachModeStartsItWithItsSwitch)
{
    struct Case {
        const char* button;
        Qt::Key key; // Key_unknown: the button is clicked
        Qt::KeyboardModifiers modifiers;
        const char* modeSwitch;
    };
    auto form = std::make_unique<launcher::frmMain>();
    ASSERT_TRUE(form->Form_Load());
    form->show();
    for (const Case c : {Case{"start", Qt::Key_unknown, {}, "/s"}, Case{"directory", Qt::Key_D, {}, "/d"},
                         Case{"extended", Qt::Key_E, Qt::ShiftModifier, "/eo"}}) {
        SCOPED_TRACE(c.button);
        const platform::ui::Button button = form->Toolbar1->button(QString::fromLatin1(c.button));
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->visible());
        const auto press = [&] {
            if (c.key == Qt::Key_unknown)
                emit form->Toolbar1->buttonClick(button);
            else
                QTest::keyClick(form.get(), c.key, c.modifiers);
        };
        press();
        const qint64 pid = form->TaskId(QString::fromLatin1(c.button));
        m_started << pid;
        ASSERT_GT(pid, 0);
        EXPECT_EQ(QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid)),
                  QFileInfo(QStringLiteral(ORVANE_QORRIN_PROGRAM)).canonicalFilePath());
        EXPECT_EQ(arguments(pid), QStringList{QString::fromLatin1(c.modeSwitch)});
        ASSERT_TRUE(listening(pid));
        // Pressed again: the running Qorrin of that mode comes forward.
        press();
        EXPECT_EQ(form->TaskId(QString::fromLatin1(c.button)), pid);
    }
    EXPECT_EQ(script.pending(), 0);
    form->close();
}

} // namespace
