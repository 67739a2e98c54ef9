#include "fennox/tests/FennoxFixture.h"

#include "common/mLanguage.h"

#include <QAction>

#include <sys/stat.h>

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

// A file Fennox cannot take as the host settings file is named with the
// reason and never becomes the document: the one open stays, and nothing is
// written to the refused file.
TEST_F(FennoxLoad, AFileThatIsNoReadableSettingsFileIsRefusedAndNamed)
{
    struct Case {
        const char* what;
        QString file;   // Windows form
        const char* why; // part of the message after the file's name
    };
    const QByteArray bar = "[Buttonbar]\r\nButtoncount=1\r\nbutton1=cmd.exe\r\ncmd1=cm_SrcShort\r\n";
    static const char kGarbage[] = "\x7F" "ELF\x02\x01\x01\0\0\0\x89PNG\r\n\x1A\n[\xFF\xFE";
    const QByteArray garbage(kGarbage, sizeof kGarbage - 1);
    put(QStringLiteral("Bad\\default.bar"), bar);
    put(QStringLiteral("Bad\\garbage.ini"), garbage);
    ASSERT_EQ(::mkfifo(sandbox.path(QStringLiteral("c/Bad/fifo.ini")).toLocal8Bit().constData(), 0600), 0);
    const Case cases[] = {
        {"missing", QStringLiteral("C:\\Bad\\gone.ini"), "No such file"},
        {"a pipe", QStringLiteral("C:\\Bad\\fifo.ini"), "it is not a file"},
        {"a folder", QStringLiteral("C:\\Bad"), "it is not a file"},
        {"garbage", QStringLiteral("C:\\Bad\\garbage.ini"), "is not a Total Commander settings file"},
        {"a button bar", QStringLiteral("C:\\Bad\\default.bar"), "it has none of the settings sections"},
    };
    start();
    fennox::frmMain* w = window();
    ASSERT_TRUE(w->LoadComplete());
    const int rows = IncFileRows();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            platform::ui::ScriptedResponder script;
            script.expectMessage(c.file, Answer::OK);
            w->OpenHostSettingsFile(false, c.file, true);
            EXPECT_EQ(script.pending(), 0);
            ASSERT_EQ(script.messages().size(), 1u);
            EXPECT_TRUE(script.messages().front().text.contains(QString::fromLatin1(c.why)))
                << script.messages().front().text.toStdString();
        }
        EXPECT_EQ(WincmdIni, QStringLiteral("C:\\TC\\wincmd.ini"));
        EXPECT_TRUE(w->LoadComplete());
        EXPECT_EQ(IncFileRows(), rows);
    }
    // A save now goes to the open file only.
    w->SetDocumentChanged(true);
    EXPECT_TRUE(w->mnuFileSave_Click());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/Bad/default.bar")), bar);
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/Bad/garbage.ini")), garbage);

    // An empty file is a settings file not yet written.
    const QString empty = put(QStringLiteral("New\\wincmd.ini"), "");
    w->OpenHostSettingsFile(false, empty, false);
    EXPECT_EQ(WincmdIni, empty);
    EXPECT_TRUE(w->LoadComplete());
}

// The same at start-up, where the host's own setting names the file: told,
// and nothing can be saved or exported.
TEST_F(FennoxLoad, ABarNamedAsTheHostSettingsFileAtStartUpIsRefused)
{
    const QByteArray bar = "[Buttonbar]\r\nButtoncount=0\r\n";
    put(QStringLiteral("TC\\default.bar"), bar);
    qputenv("Commander_INI", "C:\\TC\\default.bar");
    platform::ui::ScriptedResponder script;
    script.expectMessage(QStringLiteral("C:\\TC\\default.bar is not a Total Commander settings file"), Answer::OK);
    start();
    EXPECT_EQ(script.pending(), 0);
    fennox::frmMain* w = window();
    EXPECT_FALSE(w->LoadComplete());
    EXPECT_FALSE(w->mnuFileSave->isEnabled());
    EXPECT_FALSE(w->mnuFileExportToMainMenu->isEnabled());
    EXPECT_FALSE(w->mnuFileSave_Click());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/default.bar")), bar);
}

} // namespace
