// Wendry as a user runs it on a copy of the example host, and its batch
// start on another copy; the files written are compared with expected files.
#include "platform/ui/testing/label_editor.h"
#include "platform/ui/testing/scripted_responder.h"
#include "wendry/frmDeleteAll.h"
#include "wendry/mBatch.h"
#include "wendry/tests/WendryWindow.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using namespace orvane::test;
using platform::ui::Answer;

// ORVANE_SOURCE_DIR, when set at run time, takes the place of the source path compiled in, so the
// test can run where that path does not exist. A file that cannot be opened is reported by name
// and gives an empty array; the test goes on to its comparison.
QByteArray Expected(const char* name)
{
    const QByteArray source = qgetenv("ORVANE_SOURCE_DIR");
    QFile file((source.isEmpty() ? QStringLiteral(ORVANE_SOURCE_TREE) : QString::fromLocal8Bit(source)) +
               QStringLiteral("/wendry/tests/expected/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll();
}

class WendryEndToEnd : public WendryWindow {
protected:
    QLineEdit* labelEditor() const { return platform::ui::openLabelEditor(*w()->HistoryList1->ListView1); }
};

TEST_F(WendryEndToEnd, EditsDeleteAllAndSaveGiveTheExpectedFile)
{
    start();
    // The bytes before the edits. None of the four sections edited below is kept in this file, so
    // the save has to leave it alone.
    const QByteArray wcxftpBefore = tcFile("wcx_ftp.ini");
    // An entry of LeftHistory deleted with the Delete key.
    showSection(QStringLiteral("LeftHistory"));
    clickRow(2);
    QTest::keyClick(w()->HistoryList1->ListView1, Qt::Key_Delete);
    ASSERT_EQ(w()->HistoryList1->ListView1->count(), 2);

    // One added to the command line history and typed in.
    showSection(QStringLiteral("Command line history"));
    QTest::keyClick(w()->HistoryList1->ListView1, Qt::Key_W, Qt::ControlModifier);
    QLineEdit* editor = labelEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("echo hello"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(w()->HistoryList1->ListView1->count(), 3);

    // The left panel's first tab locked and given a caption.
    showSection(QStringLiteral("LeftTabs"));
    clickRow(1);
    wendry::HistoryList* list = w()->HistoryList1;
    // The click lands six pixels from the left edge, on the box itself. The middle of a wide check
    // box can lie beyond its text, where Qt does not take the click.
    QTest::mouseClick(list->chkLockTab, Qt::LeftButton, {}, QPoint(6, list->chkLockTab->height() / 2));
    list->txtTabCaption->setFocus();
    QCoreApplication::processEvents();
    QTest::keyClicks(list->txtTabCaption, QStringLiteral("Work"));

    // Delete All on Selection.
    showSection(QStringLiteral("Selection"));
    {
        // The answer is lined up before the action is triggered, because trigger() does not return
        // until the handler is through with the dialog. The block ends the script before the save.
        platform::ui::ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmDeleteAll"), [](QDialog& d) {
            auto& dialog = static_cast<wendry::frmDeleteAll&>(d);
            QTest::mouseClick(dialog.cmdOK, Qt::LeftButton);
        });
        w()->mnuEditDeleteAll->trigger();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(w()->HistoryList1->ListView1->count(), 0);

    // Saved with Ctrl+S: only those sections differ from the example host.
    w()->activateWindow();
    // Ctrl+S is sent as a shortcut, which needs the window active again after the dialog.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w()));
    QTest::keyClick(w()->HistoryList1->ListView1, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(w()->Changed());
    EXPECT_EQ(tcFile("wincmd.ini"), Expected("edited-wincmd.ini"));
    EXPECT_EQ(tcFile("wcx_ftp.ini"), wcxftpBefore);
    platform::ui::ScriptedResponder none;
    EXPECT_TRUE(run->close());
}

TEST_F(WendryEndToEnd, TheBatchBacksUpAndClearsTheChosenSections)
{
    // The locale and the clock are fixed before the run, so that files compared byte for byte do
    // not depend on the machine or the day.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    wendry::SetBatchClock([] { return QDateTime(QDate(2026, 12, 14), QTime(1, 2, 3)); });
    // The destructor puts both back even when a failed ASSERT leaves the test early.
    struct Restore {
        ~Restore()
        {
            wendry::SetBatchClock({});
            QLocale::setDefault(QLocale::system());
        }
    } restore;
    put(QStringLiteral("B\\.keep"), {});
    // The arguments and the hooks have to be set before run.emplace: the batch has already run by
    // the time the window can be asked for BatchRan.
    wendryProgram.Arguments = {QStringLiteral("/s=1;13"), QStringLiteral("/b=C:\\B\\history.txt")};
    wendryProgram.BatchUnloadDelay = 100;
    int ended = 0;
    wendryProgram.ProgramEnded = [&] { ++ended; };
    run.emplace(wendryProgram);
    ASSERT_NE(w(), nullptr);
    EXPECT_TRUE(w()->BatchRan());
    QElapsedTimer clock;
    clock.start();
    // The program's end arrives later through the event loop. The wait is limited to ten seconds,
    // so a missing end fails the test instead of hanging it.
    while (ended == 0 && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/B/history.txt")), Expected("batch-history.txt"));
    EXPECT_EQ(tcFile("wincmd.ini"), Expected("batch-wincmd.ini"));
}

} // namespace
