#include "common/frmXpStyleLoader.h"
#include "wendry/cWendryProgram.h"
#include "wendry/frmMain.h"
#include "testsupport/editor/ProgramRun.h"
#include "wendry/tests/WendryTest.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using orvane::test::WendryTest;

// Counts the main window's Show events, whenever it is shown.
class ShowCounter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("frmMain"))
            ++shown;
        return false;
    }
    int shown = 0;
};

using ProgramTest = WendryTest;

// Wendry started with a batch command line: the job runs in the load step,
// no window is ever shown, and the program ends after its (shortened) wait.
TEST_F(ProgramTest, ABatchCommandLineRunsHiddenAndEndsAfterItsWait)
{
    putHost("[Configuration]\r\nfirstmnu=1\r\n[SearchIn]\r\n0=C:\\\r\n", "[OldConnections]\r\n0=ftp://a\r\n");
    put(QStringLiteral("B\\.keep"), {});

    wendry::cWendryProgram wendryProgram;
    wendryProgram.Arguments = {QStringLiteral("/i=") + wincmd, QStringLiteral("/f=") + wcxftp,
                               QStringLiteral("/s=4;19"), QStringLiteral("/b=C:\\B\\h.txt")};
    wendryProgram.BatchUnloadDelay = 300;
    int ended = 0;
    wendryProgram.ProgramEnded = [&] { ++ended; };
    ShowCounter counter;
    qApp->installEventFilter(&counter);
    struct Cleanup {
        ShowCounter* counter;
        ~Cleanup() { qApp->removeEventFilter(counter); }
    } cleanup{&counter};

    QElapsedTimer clock;
    clock.start();
    orvane::test::ProgramRun run(wendryProgram);
    QPointer<QWidget> window = run.mainWindow();
    ASSERT_FALSE(window.isNull());
    EXPECT_TRUE(wendryProgram.Main()->BatchRan());
    EXPECT_FALSE(window->isVisible());

    // The job is done already.
    const QByteArray backup = sandbox.readFile(QStringLiteral("c/B/h.txt"));
    EXPECT_TRUE(backup.contains("[SearchIn]\r\n0=C:\\\r\n\r\n[OldConnections]\r\n0=ftp://a\r\n")) << backup.constData();
    EXPECT_EQ(hostFile("wincmd.ini"), QByteArray("[Configuration]\r\nfirstmnu=1\r\n"));
    EXPECT_EQ(hostFile("wcx_ftp.ini"), QByteArray());

    while (ended == 0 && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_GE(clock.elapsed(), 300);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(run.mainWindow(), nullptr);
    EXPECT_EQ(counter.shown, 0);
    // The shared objects went with the window.
    EXPECT_EQ(Profile, nullptr);
    EXPECT_EQ(frmXpStyleLoader::Loaded(), nullptr);
}

} // namespace
