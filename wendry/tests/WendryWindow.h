#pragma once

#include "common/cProfile.h"
#include "common/mSettings.h"
#include "platform/ui/listview.h"
#include "platform/ui/testing/label_editor.h"
#include "testsupport/editor/ProgramRun.h"
#include "wendry/HistoryList.h"
#include "wendry/cWendryProgram.h"
#include "wendry/frmMain.h"
#include "wendry/tests/WendryTest.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <optional>

namespace orvane::test {

// Wendry started as its main does on a copy of the example host in C:\TC
// (found through Commander_INI; its wcx_ftp.ini is the user-defined one).
class WendryWindow : public WendryTest {
protected:
    void SetUp() override
    {
        WendryTest::SetUp();
        qputenv("Commander_Path", "C:\\TC");
        qputenv("Commander_INI", "C:\\TC\\wincmd.ini");
        put(QStringLiteral("TC\\Totalcmd.exe"), "MZ");
        putSettings("[Common]\r\nUserDefinedWcxftp=C:\\TC\\wcx_ftp.ini\r\nTCRestartDelay=20\r\n");
    }
    void TearDown() override
    {
        stop();
        WendryTest::TearDown();
    }

    void start()
    {
        program.section = QStringLiteral("Wendry");
        run.emplace(wendryProgram);
        ASSERT_NE(w(), nullptr);
        QElapsedTimer clock;
        clock.start();
        // The first activation builds the tree, then opens the pair it found.
        while (!w()->TreeView1->node(sections.RootNode()) && clock.elapsed() < 5000)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w()));
    }
    // The host's settings file put back as `wincmd` and opened afresh, the
    // last edits dropped unsaved.
    void openAgain(const QByteArray& wincmd)
    {
        put(QStringLiteral("TC\\wincmd.ini"), wincmd);
        w()->SetSaveButtonState(false);
        w()->OpenIniFiles(false, QStringLiteral("C:\\TC\\wincmd.ini"), QStringLiteral("C:\\TC\\wcx_ftp.ini"), false);
    }
    void stop()
    {
        if (!run)
            return;
        if (w())
            w()->SetSaveButtonState(false);
        run.reset();
        ASSERT_TRUE(platform::profile::flushAll().has_value());
    }

    wendry::frmMain* w() const { return wendryProgram.Main(); }

    // Shows a section as a click on its tree node does.
    void showSection(const QString& section)
    {
        const platform::ui::Node node = w()->TreeView1->node(section);
        ASSERT_TRUE(node);
        w()->TreeView1->setSelectedItem(node);
        w()->TreeView1_NodeClick(node);
    }
    void clickRow(int row)
    {
        platform::ui::ListView* list = w()->HistoryList1->ListView1;
        const platform::ui::Item it = list->item(row);
        ASSERT_TRUE(it);
        for (int y = 1; y < list->viewport()->height(); ++y)
            if (list->itemAtPixel({20, y}) == it) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, {20, y + 2});
                return;
            }
        FAIL() << "row not on screen";
    }
    // An edit of [SearchName]: its first entry deleted.
    void editWincmd()
    {
        showSection(QStringLiteral("SearchName"));
        clickRow(1);
        w()->mnuEditDelete->trigger();
        ASSERT_TRUE(w()->Changed());
    }
    void editWcxftp()
    {
        showSection(QStringLiteral("OldConnections"));
        clickRow(1);
        w()->mnuEditDelete->trigger();
        ASSERT_TRUE(w()->Changed());
    }
    // An entry added to the section as Add Item adds it; the label edit it
    // starts ends with Esc, which keeps the new entry's text.
    void addEntry(const QString& section)
    {
        showSection(section);
        w()->activateWindow();
        w()->mnuEditAddItem->trigger();
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (editor = platform::ui::openLabelEditor(*w()->HistoryList1->ListView1)) != nullptr; }, 3000));
        QTest::keyClick(editor, Qt::Key_Escape);
        QCoreApplication::processEvents();
    }
    // The texts of the visible list's rows.
    QStringList shownTexts() const
    {
        QStringList texts;
        const platform::ui::ListView* list = w()->HistoryList1->ListView1;
        for (int i = 1; i <= list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    QByteArray tcFile(const char* name)
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        return sandbox.readFile(QStringLiteral("c/TC/") + QLatin1String(name));
    }

    wendry::cWendryProgram wendryProgram;
    std::optional<ProgramRun> run;
};

} // namespace orvane::test
