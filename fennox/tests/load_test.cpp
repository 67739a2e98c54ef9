#include "fennox/tests/FennoxFixture.h"

#include "common/mLanguage.h"

#include <QAction>

namespace {

using namespace orvane::test;
using platform::ui::Answer;

class FennoxLoad : public FennoxFixture {};

// The load road over host settings files of one folder each: the start-menu
// hotkeys of [user] and the save mode that [ShortcutsWin] gives.
TEST_F(FennoxLoad, StartMenuHotkeysAndSaveModeByFile)
{
    struct Entry {
        int n;
        const char* text;
        const char* title;
        const char* key;
    };
    struct Case {
        const char* name;
        QByteArray wincmd;
        std::vector<Entry> entries;
        int saveMode;
    };
    const Case cases[] = {
        // menu4 is absent, so item 5 is never read; 0, 25 and text give nothing.
        {"menu1-3 and 5", "[user]\r\nmenu1=A\r\nkey1=0\r\nmenu2=B\r\nkey2=25\r\nmenu3=C\r\nkey3=text\r\nmenu5=E\r\nkey5=3\r\n",
         {}, 1},
        // Too large for 32 bits: nothing; the later item of one number wins.
        {"numbers", "[user]\r\nmenu1=A\r\nkey1=99999999999\r\nmenu2=B\r\nkey2=2\r\nmenu3=C\r\nkey3=2\r\nmenu4=D\r\nkey4=14\r\n",
         {{2, "Ctrl + Alt + F2", "C", "key3"}, {14, "Ctrl + Alt + Shift + F2", "D", "key4"}}, 1},
        {"no ShortcutsWin", "[Shortcuts]\r\nF2=$215\r\n", {}, 1},
        {"empty ShortcutsWin", "[Shortcuts]\r\nF2=501\r\n[ShortcutsWin]\r\n", {}, 1},
        {"hexadecimal", "[ShortcutsWin]\r\nF=$1F5\r\nE=cm_SrcTree\r\n", {}, 3},
        {"decimal", "[ShortcutsWin]\r\nF= 501\r\n", {}, 2},
        {"name", "[ShortcutsWin]\r\nF=cm_SearchFor\r\nE=$1F5\r\n", {}, 1},
    };
    start();
    fennox::frmMain* w = window();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = put(QStringLiteral("Cases\\") + QString::fromLatin1(c.name) + QStringLiteral("\\wincmd.ini"), c.wincmd);
        w->SaveMode = 0;
        w->OpenHostSettingsFile(false, file, false);
        EXPECT_EQ(WincmdIni, file);
        EXPECT_TRUE(w->LoadComplete());
        for (int n = 1; n <= 24; ++n) {
            const fennox::StartMenuHotkey& entry = w->StartMenuHotkeys[n];
            auto wanted = std::find_if(c.entries.begin(), c.entries.end(), [n](const Entry& e) { return e.n == n; });
            if (wanted == c.entries.end()) {
                EXPECT_TRUE(entry.HotkeyText.isEmpty()) << n;
                continue;
            }
            EXPECT_EQ(entry.HotkeyText, QString::fromLatin1(wanted->text));
            EXPECT_EQ(entry.MenuTitle, QString::fromLatin1(wanted->title));
            EXPECT_EQ(entry.KeyName, QString::fromLatin1(wanted->key));
            EXPECT_FALSE(entry.Reassigned);
        }
        EXPECT_EQ(w->SaveMode, c.saveMode);
        EXPECT_EQ(w->Toolbar1->button(QStringLiteral("b"))->toolTipText(), GetResourceString(2999 + c.saveMode));
    }
}

TEST_F(FennoxLoad, WithoutACommandListNothingIsShownAndNothingCanBeSaved)
{
    ASSERT_TRUE(QFile::remove(sandbox.path(QStringLiteral("c/TC/TOTALCMD.INC"))));
    platform::ui::ScriptedResponder script;
    script.expectMessage(QStringLiteral("Cannot find your Totalcmd.inc file !"), Answer::OK);
    script.expectOpen(std::nullopt);
    program.section = fennox.ProgramSection();
    run.emplace(fennox);
    for (int i = 0; i < 20 && script.pending() > 0; ++i)
        QCoreApplication::processEvents();
    ASSERT_EQ(script.pending(), 0);
    fennox::frmMain* w = window();
    EXPECT_EQ(w->ListView1->count(), 0);
    EXPECT_EQ(w->ListView2->count(), 0);
    EXPECT_FALSE(w->LoadComplete());
    EXPECT_FALSE(w->mnuFileSave->isEnabled());
    EXPECT_FALSE(w->Toolbar1->button(QStringLiteral("b"))->enabled());
    EXPECT_FALSE(w->mnuFileSave_Click());
    // The opening itself went through.
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("C:\\TC\\wincmd.ini")));
    EXPECT_FALSE(w->DocumentChanged());
    const QByteArray before = sandbox.readFile(QStringLiteral("c/TC/wincmd.ini"));
    w->mnuFile_Click();
    EXPECT_FALSE(w->mnuFileSavenRestartTC->isEnabled());
    EXPECT_EQ(wincmdOnDisk(), before);
}

} // namespace
