// Save and Restart against the host as Wine shows it: a window on an X
// server of the test's own (Xvfb), closed through its close request.
#include "qorrin/tests/QorrinFixture.h"

#include "testsupport/xserver.h"

namespace {

using namespace orvane::test;

class QorrinRestartOnX : public QorrinFixture {
protected:
    QByteArray inc() const { return sandbox.readFile(QStringLiteral("c/TC/TOTALCMD.INC")); }
};

TEST_F(QorrinRestartOnX, TheHostsWindowClosesAndTheHostSavesBeforeTheEditorWrites)
{
    if (!XServer::installed())
        GTEST_SKIP() << XServer::notInstalled;
    XServer x;
    ASSERT_TRUE(x.start()) << x.error().toStdString();
    ScopedEnv env;
    env.set("DISPLAY", x.display());
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysExport=1\r\n");
    // The host, closing, leaves a line of the old block behind: only an
    // export after its close removes it. Ended by a signal it writes nothing.
    env.set("FAKE_HOST_CLOSE_FILE", sandbox.path(QStringLiteral("c/TC/TOTALCMD.INC")));
    env.set("FAKE_HOST_CLOSE_TEXT", QStringLiteral("cm_usermenu9=709;Left by the host\r\n"));
    host.setWindow("closes");
    ASSERT_TRUE(host.runAsUser());
    const QList<qint64> first = host.control().hostProcesses();
    ASSERT_EQ(first.size(), 1);

    start({QStringLiteral("/s")});
    window()->Document()->mtvRootNode->child()->setText(QStringLiteral("Notes renamed"));
    window()->SetDocumentChanged(true, QString());
    host.recordNextStart(QStringLiteral("restart"));
    EXPECT_TRUE(window()->mnuFileSavenRestartTC_Click());

    // Its window was asked, it wrote as it closed, and the export came after.
    EXPECT_EQ(host.log(), QStringList{QString::number(first[0]) + QStringLiteral(" close request")});
    EXPECT_TRUE(host.control().endQuestions.isEmpty()) << host.control().endQuestions.join(u'\n').toStdString();
    EXPECT_TRUE(inc().contains("cm_usermenu1=701;Notes renamed\r\n"));
    EXPECT_FALSE(inc().contains("Left by the host"));
    EXPECT_EQ(host.recorded(QStringLiteral("restart")), QStringList{QStringLiteral("/i=C:\\TC\\wincmd.ini")});
    const QList<qint64> second = host.control().hostProcesses();
    ASSERT_EQ(second.size(), 1);
    EXPECT_NE(second[0], first[0]);
    host.killAll();
}

} // namespace
