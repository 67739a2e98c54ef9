#include "fennox/tests/FennoxFixture.h"

#include "common/cRegistry.h"
#include "common/mStartup.h"
#include "platform/instance/instance.h"

#include <QProcess>

namespace {

using namespace orvane::test;
namespace inst = platform::instance;

// The launcher's second click on Fennox's button (its process id and start
// time, as the launcher keeps them) reaches the running Fennox, which comes
// forward, so that no second Fennox saves over the first one's file.
TEST_F(FennoxFixture, ASecondStartBringsTheRunningFennoxForward)
{
    ASSERT_TRUE(cRegistry().WriteValue(SuiteRegistryKey, QStringLiteral("IniFileName"), SuiteSettingsFile, 1));
    QProcess fennox;
    fennox.start(QStringLiteral(ORVANE_FENNOX_PROGRAM), {});
    ASSERT_TRUE(fennox.waitForStarted(30000));
    const qint64 id = fennox.processId();
    const quint64 started = inst::processStartTime(id);
    // Clicked again while it starts up: the launcher waits for it to listen.
    EXPECT_EQ(inst::activateProcess(id, started, 30000), inst::ActivateResult::Activated);
    EXPECT_EQ(inst::activateProcess(id, started), inst::ActivateResult::Activated);
    EXPECT_EQ(fennox.state(), QProcess::Running);
    fennox.kill();
    fennox.waitForFinished(30000);
}

} // namespace
