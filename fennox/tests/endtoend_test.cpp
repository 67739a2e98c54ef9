#include "fennox/tests/FennoxFixture.h"

#include "fennox/frmExportToClipboard.h"

#include <QPushButton>

namespace {

using namespace orvane::test;
using platform::ui::Answer;

class FennoxEndToEnd : public FennoxFixture {
protected:
    static QByteArray expectedFile(const char* name)
    {
        const QByteArray source = qgetenv("ORVANE_SOURCE_DIR");
        QFile file((source.isEmpty() ? QStringLiteral(ORVANE_SOURCE_TREE) : QString::fromLocal8Bit(source))
                   + QStringLiteral("/fennox/tests/expected/") + QString::fromLatin1(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        return file.readAll();
    }
};

// A user's session on the example host: a start-menu key given to a command,
// an alias added, saved with decimal codes while the host runs, the host
// back on the saved file, Fennox opened again on it, both exports written.
TEST_F(FennoxEndToEnd, EditSaveRestartReopenAndExport)
{
    stubDesktopOpen();
    ASSERT_TRUE(host.runAsUser());
    start();
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("Current hotkey for:  [Notes] in your Total Commander Start Menu\r\n\r\n"
                                            "Do you want assign it to:  cm_SrcLong"),
                             Answer::Yes);
        select("cm_SrcLong");
        enter(QStringLiteral("Ctrl + Alt + F1"));
        set();
        select("cm_SrcLong");
        enterAlias(QStringLiteral("full"));
        set();
        EXPECT_EQ(script.pending(), 0);
    }
    ASSERT_TRUE(window()->DocumentChanged());

    // Decimal codes from the Save button's menu, then Save and restart.
    const platform::ui::Button save = window()->Toolbar1->button(QStringLiteral("b"));
    platform::ui::ButtonMenu decimal;
    decimal.key = QStringLiteral("svd");
    window()->Toolbar1_ButtonMenuClick(save, decimal);
    EXPECT_EQ(window()->SaveMode, 2);
    host.recordNextStart(QStringLiteral("restart"));
    ASSERT_TRUE(window()->mnuFileSavenRestartTC_Click());
    EXPECT_EQ(host.recorded(QStringLiteral("restart")), QStringList{QStringLiteral("/i=C:\\TC\\wincmd.ini")});
    EXPECT_TRUE(host.isRunning());
    EXPECT_EQ(wincmdOnDisk().toStdString(), expectedFile("wincmd.ini").toStdString());

    // What was saved is what the next start reads.
    stop();
    start();
    const int srcLong = window()->IncFile()->FindCommand(QStringLiteral("cm_SrcLong"));
    EXPECT_EQ(window()->IncFile()->GetCommandUserHotkey(srcLong), QStringLiteral("Ctrl + Alt + F1"));
    EXPECT_EQ(window()->IncFile()->GetCommandAliasHotkey(srcLong), QStringLiteral("full"));
    EXPECT_FALSE(window()->DocumentChanged());

    // Into the host's own main menu: user hotkeys first, every value, redefined defaults dropped.
    fennox::ExportToMainMenuOptions = QStringLiteral("1,1,1,0,0,3, | ,0,1,0,1");
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("C:\\TC\\Language\\WCMD_ENG.MNU"), Answer::OK);
        window()->ExportToMainMenuFile(QString());
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/Language/WCMD_ENG.MNU")).toStdString(),
              expectedFile("WCMD_ENG.MNU").toStdString());

    // The list as an HTML page: description, command, both hotkeys, alias.
    window()->mnuFileExportToClipboard->trigger();
    fennox::frmExportToClipboard* list = window()->ExportListWindow();
    ASSERT_NE(list, nullptr);
    for (int i = 0; i < 9; ++i)
        list->chkColumn[size_t(i)]->setChecked(i == 0 || i == 1 || i == 3 || i == 4 || i == 7 || i == 8);
    {
        platform::ui::ScriptedResponder script;
        script.expectSave(QStringLiteral("C:\\TC\\hotkeys"));
        list->cmdSave->click();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/hotkeys.htm")).toStdString(), expectedFile("hotkeys.htm").toStdString());
    EXPECT_TRUE(sandbox.readFile(QStringLiteral("bin/opened")).trimmed().endsWith("c/TC/hotkeys.htm"));
}

} // namespace
