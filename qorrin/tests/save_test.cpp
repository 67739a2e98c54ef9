#include "qorrin/tests/EditFixture.h"
#include "qorrin/tests/QorrinFixture.h"

#include "commandlist/tests/ControlFixture.h"
#include "drusk/shared/frmMoveTo.h"
#include "common/cRecentFiles.h"
#include "common/mSettings.h"
#include "platform/core/fileio.h"
#include "platform/ui/controls.h"
#include "platform/ui/dragdrop.h"
#include "qorrin/frmExport.h"
#include "qorrin/mProgramSettings.h"
#include "testsupport/editor/WrongSettingsFiles.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>

#include <optional>

#include <sys/stat.h>

#include <optional>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::Node;
using platform::ui::ScriptedResponder;

const QByteArray kUserBlock = "[________________User________________]=0\r\n";
const QString kReminder = QStringLiteral("Export changes to Totalcmd.inc file?");

class QorrinSave : public QorrinFixture {
protected:
    QByteArray wincmd() const
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        return sandbox.readFile(QStringLiteral("c/TC/wincmd.ini"));
    }
    QByteArray inc() const { return sandbox.readFile(QStringLiteral("c/TC/TOTALCMD.INC")); }
    // Renames the first item, as the user would, and marks the change.
    void change(const QString& caption = QStringLiteral("Notes renamed"))
    {
        window()->Document()->mtvRootNode->child()->setText(caption);
        window()->SetDocumentChanged(true, QString());
    }
    // The section of a file as text: its lines up to the next header.
    static QByteArray section(const QByteArray& file, const QByteArray& name)
    {
        const qsizetype at = file.indexOf("[" + name + "]\r\n");
        if (at < 0)
            return {};
        const qsizetype from = at + name.size() + 4;
        const qsizetype end = file.indexOf("\r\n[", from);
        return file.mid(from, end < 0 ? -1 : end + 2 - from);
    }
};

TEST_F(QorrinSave, SaveAsOneTable)
{
    const QByteArray exampleInc = inc();
    const QByteArray exampleWincmd = sandbox.readFile(QStringLiteral("c/TC/wincmd.ini"));
    struct Case {
        const char* what;
        const char* mode;
        bool changed;
        QByteArray settings;
        std::optional<Answer> reminder; // the question and its answer, when asked
        bool written, exported;
    };
    const Case cases[] = {
        {"unchanged, restart on: nothing at all", "/s", false, "[Qorrin]\r\nAlwaysRestartTC=1\r\nAlwaysExport=1\r\n", {}, false, false},
        {"AlwaysExport wins over the reminder", "/s", true, "[Qorrin]\r\nAlwaysExport=1\r\nAlwaysRemindMe=1\r\n", {}, true, true},
        {"the reminder answered Yes", "/s", true, "[Qorrin]\r\nAlwaysExport=0\r\n", Answer::Yes, true, true},
        {"the reminder answered No", "/s", true, "[Qorrin]\r\nAlwaysExport=0\r\n", Answer::No, true, false},
        {"neither", "/s", true, "[Qorrin]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n", {}, true, false},
        {"the directory menu never exports", "/d", true, "[Pashko]\r\nAlwaysExport=1\r\nAlwaysRemindMe=1\r\n", {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        putSettings("[Common]\r\nTCRestartDelay=20\r\n" + c.settings);
        sandbox.writeFile(QStringLiteral("c/TC/TOTALCMD.INC"), exampleInc);
        sandbox.writeFile(QStringLiteral("c/TC/wincmd.ini"), exampleWincmd);
        start({QString::fromLatin1(c.mode)});
        const QByteArray before = wincmd();
        if (c.changed)
            change();
        {
            ScriptedResponder script;
            if (c.reminder)
                script.expectMessage(kReminder, *c.reminder);
            EXPECT_TRUE(window()->mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_EQ(wincmd() != before, c.written);
        EXPECT_EQ(wincmd().contains("menu1=Notes renamed\r\n"), c.written);
        EXPECT_EQ(inc().contains(kUserBlock + "cm_usermenu1=701;Notes renamed\r\ncm_usermenu3=703;Calculator\r\n"), c.exported);
        if (!c.exported) {
            EXPECT_EQ(inc(), exampleInc);
        }
        EXPECT_FALSE(window()->DocumentChanged());
        EXPECT_TRUE(host.control().starts.empty());
        stop();
    }
}

TEST_F(QorrinSave, RestartClosesTheHostBeforeWritingAndStartsItAfterTheExport)
{
    for (const bool viaCommand : {false, true}) {
        SCOPED_TRACE(viaCommand);
        putSettings(QByteArray("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysExport=1\r\nAlwaysRestartTC=")
                    + (viaCommand ? "0" : "1") + "\r\n");
        // The host, closing, leaves a line of the old block behind: only an
        // export after the close removes it.
        ScopedEnv env;
        env.set("FAKE_HOST_CLOSE_FILE", sandbox.path(QStringLiteral("c/TC/TOTALCMD.INC")));
        env.set("FAKE_HOST_CLOSE_TEXT", QStringLiteral("cm_usermenu9=709;Left by the host\r\n"));
        ASSERT_TRUE(host.runAsUser());
        start({QStringLiteral("/s")});
        change();
        host.recordNextStart(QStringLiteral("restart"));
        host.control().starts.clear();
        EXPECT_TRUE(viaCommand ? window()->mnuFileSavenRestartTC_Click() : window()->mnuFileSave_Click());
        EXPECT_TRUE(wincmd().contains("menu1=Notes renamed\r\n"));
        EXPECT_TRUE(inc().contains(kUserBlock + "cm_usermenu1=701;Notes renamed\r\n"));
        EXPECT_FALSE(inc().contains("Left by the host"));
        EXPECT_EQ(host.recorded(QStringLiteral("restart")), QStringList{QStringLiteral("/i=C:\\TC\\wincmd.ini")});
        ASSERT_EQ(host.control().starts.size(), 1u);
        EXPECT_TRUE(host.isRunning());
        EXPECT_EQ(AlwaysRestartTC, viaCommand ? 0 : 1);
        host.killAll();
        stop();
    }
}

TEST_F(QorrinSave, ACloseTheUserCallsOffWritesNothing)
{
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysExport=1\r\n");
    ASSERT_TRUE(host.runAsUser("stubborn"));
    start({QStringLiteral("/s")});
    const QByteArray before = wincmd();
    const QByteArray incBefore = inc();
    change();
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("still running"), Answer::No);
        EXPECT_FALSE(window()->mnuFileSavenRestartTC_Click());
    }
    EXPECT_EQ(wincmd(), before);
    EXPECT_EQ(inc(), incBefore);
    EXPECT_TRUE(window()->DocumentChanged());
    EXPECT_TRUE(host.control().starts.empty());
    host.killAll();
}

TEST_F(QorrinSave, AFailedWriteIsToldStaysChangedAndTheHostComesBack)
{
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysExport=1\r\n");
    ASSERT_TRUE(host.runAsUser());
    start({QStringLiteral("/s")});
    const QByteArray before = wincmd();
    const QByteArray incBefore = inc();
    change();
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("I/O error!"), Answer::OK);
        platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
        EXPECT_FALSE(window()->mnuFileSavenRestartTC_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(wincmd(), before);
    EXPECT_EQ(inc(), incBefore); // no export of a menu the host does not have
    EXPECT_TRUE(window()->DocumentChanged());
    EXPECT_EQ(host.control().starts.size(), 1u);
    EXPECT_TRUE(host.isRunning());
    host.killAll();
}

TEST_F(QorrinSave, ARestrictedSectionIsNeverWritten)
{
    sandbox.writeFile(QStringLiteral("c/TC/wincmd.ini"),
                      sandbox.readFile(QStringLiteral("c/TC/wincmd.ini")).replace("RestrictInterface=0", "RestrictInterface=1"));
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral(""), Answer::OK);
        start({QStringLiteral("/s")});
    }
    ASSERT_FALSE(window()->EditingEnabled());
    const QByteArray before = wincmd();
    window()->SetDocumentChanged(true, QString());
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral(""), Answer::OK);
        EXPECT_TRUE(window()->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(wincmd(), before);
}

TEST_F(QorrinSave, ExtendedCommandsWriteOnlyTheChangedFileAndNeverOneThatCouldNotBeRead)
{
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Lumbrel]\r\nAlwaysExport=1\r\n");
    start({QStringLiteral("/e")});
    qorrin::frmMain* w = window();
    const QByteArray usercmd = sandbox.readFile(QStringLiteral("c/TC/usercmd.ini"));
    const QByteArray incBefore = inc();
    Node companion = w->TreeView1->node(QStringLiteral("Wcmd_Eng.ini"));
    ASSERT_TRUE(companion && companion->child());
    companion->child()->setText(QStringLiteral("em_renamed"));
    w->SetDocumentChanged(true, QStringLiteral("Wcmd_Eng.ini"));
    EXPECT_TRUE(w->mnuFileSave_Click());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/usercmd.ini")), usercmd);
    EXPECT_TRUE(sandbox.readFile(QStringLiteral("c/TC/Language/WCMD_ENG.INI")).contains("[em_renamed]"));
    EXPECT_EQ(inc(), incBefore);
    EXPECT_FALSE(w->DocumentChanged());
    stop();

    // A Usercmd.ini that is there but could not be read showed no commands:
    // saving would empty it.
    start({QStringLiteral("/e")});
    w = window();
    w->Document()->UsercmdFile.ReadError = QStringLiteral("C:\\TC\\usercmd.ini: permission denied");
    w->SetDocumentChanged(true, QStringLiteral("Usercmd.ini"));
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("could not be read"), Answer::OK);
        EXPECT_FALSE(w->mnuFileSave_Click());
    }
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/usercmd.ini")), usercmd);
    EXPECT_TRUE(w->UsercmdChanged());
    EXPECT_TRUE(w->DocumentChanged());
}

TEST_F(QorrinSave, FilesOfAnotherKindOrUnreadableAreRefused)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    const QStringList captions = topCaptions();
    const QString bar = put(QStringLiteral("Other\\tools.bar"), "[Buttonbar]\r\nButtoncount=1\r\nbutton1=x.exe\r\ncmd1=x.exe\r\n");
    const QString menu = put(QStringLiteral("Other\\menu.mnu"), "POPUP \"&Files\"\r\nEND_POPUP\r\n");
    sandbox.writeFile(QStringLiteral("c/Other/folder.ini/.keep"), {});
    const QString folder = QStringLiteral("C:\\Other\\folder.ini");
    struct Case {
        QString file;
        QString message; // a part of the one message shown
    };
    const Case cases[] = {
        {bar, bar + QStringLiteral(" is not a settings file of Total Commander")},
        {menu, menu + QStringLiteral(" is not a settings file of Total Commander")},
        {folder, QStringLiteral("The menu could not be read, so the file is left as it is:\r\nCannot read \"") + folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        ScriptedResponder script;
        script.expectOpen(c.file);
        script.expectMessage(c.message, Answer::OK);
        w->mnuFileOpen_Click();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(script.messages().size(), 1u);
        // The document stays the one it was.
        EXPECT_EQ(WincmdIni, QStringLiteral("C:\\TC\\wincmd.ini"));
        EXPECT_EQ(topCaptions(), captions);
        EXPECT_NE(w->RecentFiles()->ListItems(1), c.file);
    }
    // Imported, the unreadable file leaves the document too.
    ScriptedResponder script;
    script.expectOpen(folder);
    script.expectMessage(QStringLiteral("Cannot read \"") + folder, Answer::OK);
    w->mnuFileImportMenu_Click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(topCaptions(), captions);
    EXPECT_FALSE(w->DocumentChanged());
}

// The settings file found at start is checked as one the user names: told,
// never the document, and no menu is written into it.
TEST_F(QorrinSave, AWrongFileFoundAtStartIsRefusedAndNothingIsWrittenIntoIt)
{
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
    ForEachWrongSettingsFileFoundAtStart(sandbox, [this](const QString& path) {
        {
            ScriptedResponder script;
            script.expectMessage(path + QStringLiteral(" is not a settings file"), Answer::OK);
            start({QStringLiteral("/s")});
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_TRUE(topCaptions().isEmpty());
        EXPECT_FALSE(window()->mnuFileSave->isEnabled());
        // A menu made anew has no file to go to: Save, Save and Restart and
        // the export's save say so plainly (not a failure about a path), and
        // the edit stays for File > Export Menu.
        window()->mnuEditAddseparator->trigger();
        const QString nowhere = QStringLiteral("The menu cannot be saved: no settings file of Total Commander is open");
        {
            ScriptedResponder script;
            script.expectMessage(nowhere, Answer::OK);
            EXPECT_FALSE(window()->mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
        }
        {
            ScriptedResponder script;
            script.expectMessage(nowhere, Answer::OK);
            EXPECT_FALSE(window()->mnuFileSavenRestartTC_Click());
            EXPECT_EQ(script.pending(), 0);
        }
        {
            ScriptedResponder script;
            script.expectMessage(QStringLiteral("You must save the Start Menu before exporting it"), Answer::Yes);
            script.expectMessage(nowhere, Answer::OK);
            window()->mnuFileExportToTotalcmdinc_Click();
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_TRUE(window()->DocumentChanged());
        // As the message says, Export Menu writes the edit into a file the user names.
        const QString other = put(QStringLiteral("Other\\other.ini"), "[Layout]\r\nx=1\r\n");
        {
            ScriptedResponder script;
            script.expectOpen(other, QStringLiteral("Export"));
            window()->mnuFileExportMenu_Click();
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_EQ(sandbox.readFile(QStringLiteral("c/Other/other.ini")), "[Layout]\r\nx=1\r\n[user]\r\nmenu1=-\r\n");
        stop();
    });
}

TEST_F(QorrinSave, OpenAndTheRecentFiles)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    const QString other = put(QStringLiteral("Other\\other.ini"), "[user]\r\nmenu1=Elsewhere\r\ncmd1=x.exe\r\n");
    {
        ScriptedResponder script;
        script.expectOpen(other, QStringLiteral("Open"));
        w->mnuFileOpen_Click();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(WincmdIni, other);
    EXPECT_EQ(topCaptions(), QStringList{QStringLiteral("Elsewhere")});
    EXPECT_EQ(w->Document()->MenuItems[1].NodeKey, QStringLiteral("k1")); // numbering starts again
    EXPECT_TRUE(w->windowTitle().endsWith(other));
    EXPECT_EQ(w->RecentFiles()->ListItems(1), other);

    // A recent file that has gone is said and removed.
    {
        ScriptedResponder script;
        script.expectOpen(QStringLiteral("C:\\TC\\wincmd.ini"));
        w->mnuFileOpen_Click();
    }
    ASSERT_EQ(w->RecentFiles()->ListItems(2), other);
    QFile::remove(sandbox.path(QStringLiteral("c/Other/other.ini")));
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("Cannot find this file ") + other
                                 + QStringLiteral("\r\n\r\nPlease verify that the correct path and file name are given."),
                             Answer::OK);
        w->mnuFileRecentFiles_Click(2);
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_NE(w->RecentFiles()->ListItems(2), other);
    EXPECT_EQ(WincmdIni, QStringLiteral("C:\\TC\\wincmd.ini"));
    EXPECT_EQ(stored(QStringLiteral("Qorrin"), QStringLiteral("RecentFiles2")), kMarker);

    // Clear List answered No keeps the list.
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("Are you sure?"), Answer::No);
        w->mnuFileRecentFiles_Click(w->RecentFiles()->Max() + 2);
    }
    EXPECT_EQ(w->RecentFiles()->ListItems(1), QStringLiteral("C:\\TC\\wincmd.ini"));
}

TEST_F(QorrinSave, ExportTheMenuIntoAnotherFile)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    const QString other = put(QStringLiteral("Other\\other.ini"), "[Layout]\r\nx=1\r\n[user]\r\nmenu1=Old\r\n[Tail]\r\ny=2\r\n");
    change();
    {
        ScriptedResponder script;
        script.expectOpen(other, QStringLiteral("Export"));
        w->mnuFileExportMenu_Click();
        EXPECT_EQ(script.pending(), 0);
    }
    const QByteArray written = sandbox.readFile(QStringLiteral("c/Other/other.ini"));
    EXPECT_TRUE(written.startsWith("[Layout]\r\nx=1\r\n[user]\r\nmenu1=Notes renamed\r\ncmd1=notepad.exe\r\nkey1=1\r\n"));
    EXPECT_TRUE(written.endsWith("[Tail]\r\ny=2\r\n"));
    // The document stays the host's, and changed.
    EXPECT_TRUE(w->DocumentChanged());
    EXPECT_EQ(WincmdIni, QStringLiteral("C:\\TC\\wincmd.ini"));
    EXPECT_FALSE(wincmd().contains("Notes renamed"));

    // An empty tree deletes the section.
    while (const Node first = w->Document()->mtvRootNode->child())
        w->TreeView1->remove(first);
    {
        ScriptedResponder script;
        script.expectOpen(other);
        w->mnuFileExportMenu_Click();
    }
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/Other/other.ini")), "[Layout]\r\nx=1\r\n[Tail]\r\ny=2\r\n");

    // A file that forbids the menu is not written.
    const QString locked = put(QStringLiteral("Other\\locked.ini"), "[Configuration]\r\nRestrictInterface=1\r\n[user]\r\nmenu1=Kept\r\n");
    {
        ScriptedResponder script;
        script.expectOpen(locked).expectMessage(QString(), Answer::OK);
        w->mnuFileExportMenu_Click();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_TRUE(sandbox.readFile(QStringLiteral("c/Other/locked.ini")).contains("menu1=Kept"));
}

// Exported into the settings file the window edits: the export is the
// editor's own, so the next Save neither asks about it nor writes it again.
TEST_F(QorrinSave, ExportIntoTheOpenFileIsNoOtherProgramsChange)
{
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysRemindMe=0\r\n[Pashko]\r\nAlwaysRemindMe=0\r\n");
    for (const char* mode : {"/s", "/d"}) {
        SCOPED_TRACE(mode);
        start({QString::fromLatin1(mode)});
        qorrin::frmMain* w = window();
        const QByteArray name = w->Document()->HostSection().toLatin1();
        change(QStringLiteral("Exported"));
        {
            ScriptedResponder script;
            script.expectOpen(QStringLiteral("C:\\TC\\wincmd.ini"), QStringLiteral("Export"));
            w->mnuFileExportMenu_Click();
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_TRUE(section(wincmd(), name).startsWith("menu1=Exported\r\n"));
        change(QStringLiteral("Saved after"));
        {
            ScriptedResponder none;
            EXPECT_TRUE(w->mnuFileSave_Click());
        }
        EXPECT_TRUE(section(wincmd(), name).startsWith("menu1=Saved after\r\n"));
        EXPECT_FALSE(w->DocumentChanged());
        stop();
    }
}

TEST_F(QorrinSave, ImportReplacesTheTreeAndTheNextSaveWritesIt)
{
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysRemindMe=0\r\n");
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    const QString locked = put(QStringLiteral("Other\\locked.ini"), "[Configuration]\r\nRestrictInterface=1\r\n[user]\r\nmenu1=Kept\r\n");
    {
        ScriptedResponder script;
        script.expectOpen(locked, QStringLiteral("Import")).expectMessage(QString(), Answer::OK);
        w->mnuFileImportMenu_Click();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(topCaptions().value(0), QStringLiteral("Notes"));
    EXPECT_FALSE(w->DocumentChanged());

    const QString other = put(QStringLiteral("Other\\other.ini"), "[user]\r\nmenu1=Imported\r\ncmd1=x.exe\r\n");
    {
        ScriptedResponder script;
        script.expectOpen(other);
        w->mnuFileImportMenu_Click();
    }
    EXPECT_EQ(topCaptions(), QStringList{QStringLiteral("Imported")});
    EXPECT_TRUE(w->DocumentChanged());
    EXPECT_EQ(WincmdIni, QStringLiteral("C:\\TC\\wincmd.ini"));
    EXPECT_TRUE(IsDataNotFound(w->RecentFiles()->ListItems(1)));
    EXPECT_TRUE(w->mnuFileSave_Click());
    EXPECT_EQ(section(wincmd(), "user"), "menu1=Imported\r\ncmd1=x.exe\r\n");

    // A file without the menu: said, the empty tree changed, saved as no section.
    const QString empty = put(QStringLiteral("Other\\empty.ini"), "[Layout]\r\nx=1\r\n");
    {
        ScriptedResponder script;
        script.expectOpen(empty).expectMessage(QStringLiteral("This file does not contain Start Menu entry!"), Answer::OK);
        w->mnuFileImportMenu_Click();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_TRUE(topCaptions().isEmpty());
    EXPECT_TRUE(w->DocumentChanged());
    EXPECT_TRUE(w->mnuFileSave_Click());
    EXPECT_FALSE(wincmd().contains("[user]"));
    EXPECT_TRUE(wincmd().contains("[DirMenu]\r\nmenu1=Projects\r\n"));
}

// ---- Export to the command list -------------------------------------------------------------

class QorrinExport : public QorrinSave {};

TEST_F(QorrinExport, TheDialogBoxesAsOneTypingTable)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    qorrin::frmExport dialog(*w);
    dialog.show();
    ASSERT_EQ(dialog.List1->count(), 6);
    EXPECT_EQ(dialog.List1->item(0)->text(), QStringLiteral("[________________User________________]"));
    EXPECT_EQ(dialog.List1->item(1)->text(), QStringLiteral("cm_usermenu1=701;Notes"));
    struct Case {
        QLineEdit* box;
        const char* start;
        const char* typed;
        QString shown;
        int row;
        QString preview;
    };
    const Case cases[] = {
        {dialog.txtCmdPrefix, "cm_", "my tools", "cm_my_tools", 1, "cm_my_tools1=701;Notes"},
        {dialog.txtCmdPrefix, "cm_", "a1b2=c.", "cm_abc", 1, "cm_abc1=701;Notes"},
        {dialog.txtCmdPrefix, "", "Tools", "cm_usermenuTools", 1, "cm_usermenuTools1=701;Notes"},
        {dialog.txtCmdPrefix, "x", "", "x", 1, "cm_x1=701;Notes"},
        {dialog.txtCmdCategory, "", "My tools", "My_tools", 0, "[____My_tools____]"},
        {dialog.txtCmdCategory, "", "[x=y]", "[xy]", 0, "[xy]"},
        {dialog.txtCmdCategory, "  ", "", "  ", 0, "[________________User________________]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        c.box->setText(QString::fromLatin1(c.start));
        c.box->end(false);
        QTest::keyClicks(c.box, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.box->text(), c.shown);
        EXPECT_EQ(dialog.List1->item(c.row)->text(), c.preview);
    }
    dialog.txtCmdCategory->setText(QStringLiteral("[xy]"));
    // Emptying the prefix box brings back the default.
    dialog.txtCmdPrefix->setText(QString());
    EXPECT_EQ(dialog.txtCmdPrefix->text(), QStringLiteral("cm_usermenu"));
    // An option ticked after the category was edited keeps the category row.
    dialog.chkExportCommandOnly->click();
    EXPECT_EQ(dialog.List1->item(0)->text(), QStringLiteral("[xy]"));
    EXPECT_EQ(dialog.List1->item(2)->text(), QStringLiteral("cm_usermenu2=702;---------------- Tools"));
    // The hotkey box is offered only when the menu is referred to.
    EXPECT_FALSE(dialog.chkUpdateMainHotkeys->isEnabled());
}

TEST_F(QorrinExport, CancelLeavesEverythingAndOkStoresTheOptions)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    const QByteArray incBefore = inc();
    {
        ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmExport"), [](QDialog& d) {
            auto& dialog = static_cast<qorrin::frmExport&>(d);
            dialog.txtCmdPrefix->setText(QStringLiteral("cm_typed"));
            dialog.txtCmdCategory->setText(QStringLiteral("Typed"));
            dialog.cmdCancel->click();
        });
        EXPECT_FALSE(w->ExportToCommandList(true));
    }
    EXPECT_EQ(inc(), incBefore);
    EXPECT_EQ(qorrin::Settings.UserCommandPrefix, QStringLiteral("cm_usermenu"));
    EXPECT_EQ(w->PreviousUserCommandPrefix, QStringLiteral("cm_usermenu"));
    EXPECT_EQ(stored(QStringLiteral("Qorrin"), QStringLiteral("UserCommandPrefix")), kMarker);

    {
        ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmExport"), [](QDialog& d) {
            auto& dialog = static_cast<qorrin::frmExport&>(d);
            dialog.txtCmdPrefix->setText(QStringLiteral("cm_typed"));
            dialog.txtCmdCategory->setText(QStringLiteral("Typed"));
            dialog.chkAddCodeToDescription->click();
            dialog.cmdOk->click();
        });
        EXPECT_TRUE(w->ExportToCommandList(true));
    }
    EXPECT_TRUE(inc().contains("[____Typed____]=0\r\ncm_typed1=701;Notes    701\r\ncm_typed3=703;Calculator    703\r\n"));
    EXPECT_EQ(stored(QStringLiteral("Qorrin"), QStringLiteral("UserCommandPrefix")), QStringLiteral("cm_typed"));
    EXPECT_EQ(stored(QStringLiteral("Qorrin"), QStringLiteral("UserCommandCategory")), QStringLiteral("[____Typed____]"));
    EXPECT_EQ(stored(QStringLiteral("Qorrin"), QStringLiteral("AddCodeToDescription")), QStringLiteral("1"));
    EXPECT_EQ(w->PreviousUserCommandPrefix, QStringLiteral("cm_typed"));

    // Unsaved changes: the question, No exports nothing.
    change();
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("Save changes now?"), Answer::No);
        w->mnuFileExportToTotalcmdinc_Click();
        EXPECT_EQ(script.messages().at(0).defaultButton, 2);
    }
    EXPECT_FALSE(inc().contains("Notes renamed"));
}

TEST_F(QorrinExport, AReadOnlyFileStaysSoAndAFailureChangesNothing)
{
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysExport=1\r\n");
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    FakeOwner owner;
    TotalcmdInc list(owner);
    list.SetListLoaded(true);
    w->TcInc = &list;
    const QByteArray host = sandbox.path(QStringLiteral("c/TC/TOTALCMD.INC")).toLocal8Bit();
    ASSERT_EQ(::chmod(host.constData(), 0444), 0);
    EXPECT_TRUE(w->ExportToCommandList(false));
    struct stat info {};
    ASSERT_EQ(::stat(host.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0444u);
    EXPECT_TRUE(inc().contains(kUserBlock));
    EXPECT_FALSE(list.ListLoaded());

    // A failed write: told, the file whole, nothing else changed.
    ASSERT_EQ(::chmod(host.constData(), 0644), 0);
    list.SetListLoaded(true);
    const QByteArray before = inc();
    qorrin::Settings.UserCommandPrefix = QStringLiteral("cm_next");
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("I/O error!"), Answer::OK);
        platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
        EXPECT_FALSE(w->ExportToCommandList(false));
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(inc(), before);
    EXPECT_TRUE(list.ListLoaded());
    EXPECT_EQ(w->PreviousUserCommandPrefix, QStringLiteral("cm_usermenu"));
    w->TcInc = nullptr;
}

TEST_F(QorrinExport, NoCommandListFileIsToldAndNothingHappens)
{
    QFile::remove(sandbox.path(QStringLiteral("c/TC/TOTALCMD.INC")));
    start({QStringLiteral("/s")});
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("Totalcmd.inc"), Answer::OK) // where is it?
        .expectOpen(std::nullopt)
        .expectMessage(QStringLiteral("Cannot find your Totalcmd.inc file !"), Answer::OK);
    EXPECT_FALSE(window()->ExportToCommandList(false));
    EXPECT_EQ(script.pending(), 0);
}

// ---- Hotkey references and the shortcut box ---------------------------------------------------

TEST_F(QorrinExport, ReferencesFollowTheirEntriesAndARemovedOnesKeysGo)
{
    QByteArray ini = sandbox.readFile(QStringLiteral("c/TC/wincmd.ini"));
    ini.replace("[Shortcuts]\r\n", "[Shortcuts]\r\nCA+1=$2BD\r\nCA+2=701\r\nCA+3=cm_usermenu8\r\nCA+9=$2BF\r\n");
    ini.replace("[Alias]\r\n", "[Alias]\r\nnote=CM_USERMENU1\r\ncalc=cm_usermenu3\r\n");
    sandbox.writeFile(QStringLiteral("c/TC/wincmd.ini"), ini);
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    EXPECT_TRUE(w->HotkeyRefs.Found);
    EXPECT_EQ(w->HotkeyRefs.References.size(), 6u);
    // Notes moves below Compare folders (line 1 becomes line 3); Calculator is removed.
    qorrin::MenuDocument* doc = w->Document();
    const Node notes = w->TreeView1->node(QStringLiteral("k1"));
    const Node calculator = w->TreeView1->node(QStringLiteral("k3"));
    w->TreeView1->move(notes, w->TreeView1->node(QStringLiteral("k4")), platform::ui::Relation::Next);
    doc->MenuItems[3].NodeKey.clear();
    w->TreeView1->remove(calculator);
    EXPECT_TRUE(w->ExportToCommandList(false));
    const QByteArray now = wincmd();
    EXPECT_EQ(section(now, "Shortcuts"),
              "CA+1=$2BF\r\nCA+2=703\r\nCA+3=cm_usermenu7\r\nC+D=cm_SrcTree\r\nCS+F1=cm_SrcThumbs\r\nA+F7=501\r\nCA+C=$215\r\n"
              "AS+N=em_notes\r\nF2=cm_MultiRenameFiles\r\n");
    EXPECT_EQ(section(now, "Alias"), "note=cm_usermenu3\r\nnotes=em_notes\r\ncmp=cm_CompareDirs\r\nfind=cm_SearchFor\r\n");
    EXPECT_TRUE(inc().contains(kUserBlock + "cm_usermenu2=702;Compare folders\r\ncm_usermenu3=703;Notes\r\n"));
}

// The references are written against [Shortcuts] as read: a binding
// another program changed or deleted since is asked about (Yes ours, No
// theirs, Cancel nothing), its other changes stay, and a second export
// starts from the file.
TEST_F(QorrinExport, ReferencesAnotherProgramChangedAreAskedAbout)
{
    // Notes (line 1) moves below Compare folders (line 4); Calculator
    // (line 3) becomes line 2.
    const QByteArray read = "[Shortcuts]\r\nCA+1=cm_usermenu1\r\nCA+2=cm_usermenu3\r\n";
    struct Row {
        const char* name;
        QByteArray theirs;            // [Shortcuts] lines as the other program left them
        std::optional<Answer> answer; // none: no question
        QByteArray after;             // the section's lines after the export
    };
    const Row rows[] = {
        {"rebound, mine", "CA+1=cm_SrcTree\r\nCA+2=cm_usermenu3\r\n", Answer::Yes,
         "CA+1=cm_usermenu4\r\nCA+2=cm_usermenu2\r\n"},
        {"rebound, theirs", "CA+1=cm_SrcTree\r\nCA+2=cm_usermenu3\r\n", Answer::No,
         "CA+1=cm_SrcTree\r\nCA+2=cm_usermenu2\r\n"},
        {"rebound, cancel", "CA+1=cm_SrcTree\r\nCA+2=cm_usermenu3\r\n", Answer::Cancel,
         "CA+1=cm_SrcTree\r\nCA+2=cm_usermenu3\r\n"},
        {"deleted, theirs", "CA+2=cm_usermenu3\r\n", Answer::No, "CA+2=cm_usermenu2\r\n"},
        {"another key", "CA+1=cm_usermenu1\r\nCA+2=cm_usermenu3\r\nCA+7=cm_SrcTree\r\n", std::nullopt,
         "CA+1=cm_usermenu4\r\nCA+2=cm_usermenu2\r\nCA+7=cm_SrcTree\r\n"},
    };
    const QByteArray example = sandbox.readFile(QStringLiteral("c/TC/wincmd.ini"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        sandbox.writeFile(QStringLiteral("c/TC/wincmd.ini"), QByteArray(example).replace("[Shortcuts]\r\n", read));
        start({QStringLiteral("/s")});
        qorrin::frmMain* w = window();
        w->TreeView1->move(w->TreeView1->node(QStringLiteral("k1")), w->TreeView1->node(QStringLiteral("k4")),
                           platform::ui::Relation::Next);
        const auto shortcuts = [&](const QByteArray& lines) { return QByteArray(example).replace("[Shortcuts]\r\n", "[Shortcuts]\r\n" + lines); };
        sandbox.writeFile(QStringLiteral("c/TC/wincmd.ini"), shortcuts(row.theirs));
        {
            ScriptedResponder script;
            if (row.answer)
                script.expectMessage(QStringLiteral("CA+1"), *row.answer);
            EXPECT_TRUE(w->ExportToCommandList(false));
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_EQ(QString::fromLatin1(wincmd()), QString::fromLatin1(shortcuts(row.after)));
        if (row.answer != Answer::Cancel) {
            // Nothing left to ask: the second export changes nothing.
            ScriptedResponder script;
            EXPECT_TRUE(w->ExportToCommandList(false));
            EXPECT_EQ(QString::fromLatin1(wincmd()), QString::fromLatin1(shortcuts(row.after)));
        }
        stop();
    }
}

TEST_F(QorrinExport, TheUpdateHotkeysBoxOffAndOn)
{
    QByteArray ini = sandbox.readFile(QStringLiteral("c/TC/wincmd.ini"));
    ini.replace("[Shortcuts]\r\n", "[Shortcuts]\r\nCA+1=$2C4\r\n");
    sandbox.writeFile(QStringLiteral("c/TC/wincmd.ini"), ini);
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    w->TreeView1->move(w->TreeView1->node(QStringLiteral("k8")), w->TreeView1->node(QStringLiteral("k1")), platform::ui::Relation::Previous);
    {
        ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmExport"), [](QDialog& d) {
            auto& dialog = static_cast<qorrin::frmExport&>(d);
            EXPECT_TRUE(dialog.chkUpdateMainHotkeys->isEnabled());
            EXPECT_TRUE(dialog.chkUpdateMainHotkeys->isChecked());
            dialog.chkUpdateMainHotkeys->click();
            dialog.cmdOk->click();
        });
        EXPECT_TRUE(w->ExportToCommandList(true));
    }
    EXPECT_TRUE(wincmd().contains("CA+1=$2C4\r\n"));
    EXPECT_EQ(stored(QStringLiteral("Qorrin"), QStringLiteral("UpdateMainHotkeys")), QStringLiteral("0"));
    qorrin::Settings.UpdateMainHotkeys = 1;
    EXPECT_TRUE(w->ExportToCommandList(false));
    EXPECT_TRUE(wincmd().contains("CA+1=$2BD\r\n"));
}

TEST_F(QorrinExport, TheShortcutKeyBox)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    qorrin::MenuDocument* doc = w->Document();
    // key1=1 (Notes), key4=13 (Compare folders) are marked as used.
    EXPECT_EQ(w->cboShortcutKeys->image(2).toInt(), 1);
    EXPECT_EQ(w->cboShortcutKeys->image(14).toInt(), 1);
    EXPECT_EQ(w->cboShortcutKeys->image(3).toInt(), 3);
    EXPECT_EQ(w->cboShortcutKeys->image(1).toInt(), 2);
    const auto choose = [&](const char* key, int entry) {
        w->NodeClick(w->TreeView1->node(QString::fromLatin1(key)));
        w->cboShortcutKeys->setSelectedIndex(entry);
        w->cboShortcutKeys_LostFocus();
    };
    // Yes moves Notes' Ctrl+Alt+F1 to Calculator.
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("This shortcut is already assigned to:\r\nNotes\r\n\r\nDo you want assign it to:\r\nCalculator"),
                             Answer::Yes);
        choose("k3", 2);
        EXPECT_EQ(script.messages().at(0).defaultButton, 2);
    }
    EXPECT_EQ(doc->MenuItems[3].ShortcutKey, QStringLiteral("1"));
    EXPECT_TRUE(IsDataNotFound(doc->MenuItems[1].ShortcutKey));
    EXPECT_TRUE(w->DocumentChanged());
    // No leaves the edited item without a key, at once a change.
    w->SetDocumentChanged(false, QString());
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("Compare folders"), Answer::No);
        choose("k7", 14);
    }
    EXPECT_EQ(w->cboShortcutKeys->selectedIndex(), 1);
    EXPECT_TRUE(IsDataNotFound(doc->MenuItems[7].ShortcutKey));
    EXPECT_EQ(doc->MenuItems[4].ShortcutKey, QStringLiteral("13"));
    EXPECT_TRUE(w->DocumentChanged());
    // "(none)" never asks; a removed item's key is neither marked nor asked about.
    {
        ScriptedResponder script;
        choose("k4", 1);
        EXPECT_TRUE(IsDataNotFound(doc->MenuItems[4].ShortcutKey));
        doc->MenuItems[3].NodeKey.clear();
        w->MarkUsedShortcutKeys();
        EXPECT_EQ(w->cboShortcutKeys->image(2).toInt(), 3);
        choose("k8", 2);
        EXPECT_TRUE(script.messages().empty());
    }
    EXPECT_EQ(doc->MenuItems[8].ShortcutKey, QStringLiteral("1"));
    EXPECT_EQ(w->cboShortcutKeys->image(2).toInt(), 1);

    // The window state box.
    w->NodeClick(w->TreeView1->node(QStringLiteral("k8")));
    for (const auto& [entry, iconic] : {std::pair{2, "1"}, std::pair{3, "-1"}}) {
        w->cboWindowState->setSelectedIndex(entry);
        emit w->cboWindowState->activated(entry - 1);
        EXPECT_EQ(doc->MenuItems[8].Iconic, QString::fromLatin1(iconic));
    }
    w->cboWindowState->setSelectedIndex(1);
    emit w->cboWindowState->activated(0);
    EXPECT_TRUE(IsDataNotFound(doc->MenuItems[8].Iconic));
}

// ---- End to end -------------------------------------------------------------------------------

TEST_F(QorrinExport, EndToEndOnTheExampleHost)
{
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysExport=1\r\n");
    const QByteArray wincmdBefore = sandbox.readFile(QStringLiteral("c/TC/wincmd.ini"));
    const QByteArray incBefore = inc();
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    qorrin::MenuDocument* doc = w->Document();
    // The first command: its command field and its key.
    w->NodeClick(doc->mtvRootNode->child());
    w->txtCommand->selectAll();
    QTest::keyClicks(w->txtCommand, QStringLiteral("gedit.exe"));
    EXPECT_TRUE(w->DocumentChanged());
    w->cboShortcutKeys->setSelectedIndex(3);
    w->cboShortcutKeys_LostFocus();
    EXPECT_TRUE(w->mnuFileSave_Click());

    QByteArray expectedWincmd = wincmdBefore;
    expectedWincmd.replace("menu1=Notes\r\ncmd1=notepad.exe\r\nkey1=1\r\n", "menu1=Notes\r\ncmd1=gedit.exe\r\nkey1=2\r\n");
    EXPECT_EQ(QString::fromLatin1(wincmd()), QString::fromLatin1(expectedWincmd));
    // The block goes before the last category and the comment about it:
    // that category holds the commands with parameters.
    const QByteArray last = "; The last category holds commands that take parameters.\r\n";
    ASSERT_TRUE(incBefore.contains(last));
    QByteArray expectedInc = incBefore;
    expectedInc.insert(incBefore.indexOf(last),
                       kUserBlock
                           + "cm_usermenu1=701;Notes\r\ncm_usermenu3=703;Calculator\r\ncm_usermenu4=704;Compare folders\r\n"
                             "cm_usermenu7=707;Command prompt here\r\ncm_usermenu8=708;Edit the file under the cursor\r\n");
    EXPECT_EQ(QString::fromLatin1(inc()), QString::fromLatin1(expectedInc));
    EXPECT_FALSE(w->DocumentChanged());
}

// Another program changed the start menu since it was read. Its items are
// merged item by item: a question only for an item both changed, and after
// every answer the tree is the file.
class QorrinAnotherProgram : public QorrinEditFixture {
protected:
    static constexpr const char* kMenu = "[user]\r\nmine=keep\r\nmenu1=Alpha\r\ncmd1=alpha.exe\r\n"
                                         "menu2=Bravo\r\ncmd2=bravo.exe\r\nparam2=\"%P%N\"\r\n";
    void open(const QByteArray& menu = kMenu)
    {
        putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
        putHostFile(menu);
        startIn(1);
    }
    void remove(const char* caption)
    {
        select(QString::fromLatin1(caption));
        w->mnuEditDelete_Click();
    }
    QString user() const
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        const QByteArray file = sandbox.readFile(QStringLiteral("c/TC/wincmd.ini"));
        const qsizetype at = file.indexOf("[user]\r\n");
        return at < 0 ? QString() : QString::fromLatin1(file.mid(at));
    }
    void theirs(const QByteArray& menu) { putHostFile(menu); }
};

TEST_F(QorrinAnotherProgram, BothChangedTheMenuEachAnswer)
{
    // The user deletes Alpha; the other program appends an item, and in
    // some rows changes Alpha's command too.
    const QByteArray appended = QByteArray(kMenu) + "menu3=Host\r\ncmd3=host.exe\r\n";
    const QByteArray alphaChanged = QByteArray(appended).replace("cmd1=alpha.exe", "cmd1=alpha2.exe");
    const QByteArray merged =
        "[user]\r\nmine=keep\r\nmenu1=Bravo\r\ncmd1=bravo.exe\r\nparam1=\"%P%N\"\r\nmenu2=Host\r\ncmd2=host.exe\r\n";
    struct Row {
        const char* name;
        QByteArray other;
        std::optional<Answer> answer; // none: no question
        QByteArray file;
        QString tree;
        bool saved;
    };
    const Row rows[] = {
        {"an item appended: both kept", appended, std::nullopt, merged, "Bravo | Host", true},
        {"the deleted item changed there, mine: the appended one stays", alphaChanged, Answer::Yes, merged,
         "Bravo | Host", true},
        {"the deleted item changed there, theirs", alphaChanged, Answer::No, alphaChanged, "Alpha | Bravo | Host", true},
        {"the deleted item changed there, cancel", alphaChanged, Answer::Cancel, alphaChanged, "Bravo", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        open();
        remove("Alpha");
        theirs(row.other);
        {
            ScriptedResponder script;
            if (row.answer)
                script.expectMessage(QStringLiteral("Alpha: mine deleted, the other program's \"Alpha\", command \"alpha2.exe\""),
                                     *row.answer);
            EXPECT_EQ(w->mnuFileSave_Click(), row.saved);
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_EQ(user(), QString::fromLatin1(row.file));
        EXPECT_EQ(shape(), row.tree);
        EXPECT_EQ(w->DocumentChanged(), !row.saved);
        stop();
    }
}

// The user deletes a submenu; the other program put an item into it. The
// submenu is asked about once, by its name: Yes deletes it with what it
// holds, No keeps it as the other program has it; a change of a key beside
// the menu is kept either way. The tree shows the file, and a second save
// asks nothing.
TEST_F(QorrinAnotherProgram, ASubmenuDeletedAgainstAnItemPutIntoItIsAsked)
{
    const QByteArray menu = "[user]\r\nnote=mine\r\nmenu1=Alpha\r\ncmd1=alpha.exe\r\nmenu2=-Tools\r\nmenu3=Calc\r\n"
                            "cmd3=calc.exe\r\nmenu4=--\r\nmenu5=Bravo\r\ncmd5=bravo.exe\r\n";
    const QByteArray other = QByteArray(menu)
                                 .replace("menu4=--\r\nmenu5=Bravo\r\ncmd5=bravo.exe\r\n",
                                          "menu4=Paint\r\ncmd4=paint.exe\r\nmenu5=--\r\nmenu6=Bravo\r\ncmd6=bravo.exe\r\n")
                                 .replace("note=mine", "note=theirs");
    const QByteArray mine = "[user]\r\nnote=theirs\r\nmenu1=Alpha\r\ncmd1=alpha.exe\r\nmenu2=Bravo\r\ncmd2=bravo.exe\r\n";
    struct Row {
        Answer answer;
        QByteArray file;
        QString tree;
        QByteArray second; // after deleting Alpha and saving again
    };
    const Row rows[] = {
        {Answer::Yes, mine, "Alpha | Bravo", "[user]\r\nnote=theirs\r\nmenu1=Bravo\r\ncmd1=bravo.exe\r\n"},
        {Answer::No, other, "Alpha | Tools[Calc | Paint] | Bravo",
         "[user]\r\nnote=theirs\r\nmenu1=-Tools\r\nmenu2=Calc\r\ncmd2=calc.exe\r\nmenu3=Paint\r\ncmd3=paint.exe\r\n"
         "menu4=--\r\nmenu5=Bravo\r\ncmd5=bravo.exe\r\n"},
        {Answer::Cancel, other, "Alpha | Bravo", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.answer));
        open(menu);
        {
            ScriptedResponder script;
            script.expectMessage(QStringLiteral("Menu is not empty"), Answer::Yes);
            remove("Tools");
        }
        ASSERT_EQ(shape(), QStringLiteral("Alpha | Bravo"));
        theirs(other);
        {
            ScriptedResponder script;
            script.expectMessage(QStringLiteral("changed (1):\r\n[user] Tools: mine deleted, the other program's \"Tools\" "
                                                "with other entries in it"),
                                 row.answer);
            EXPECT_EQ(w->mnuFileSave_Click(), row.answer != Answer::Cancel);
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_EQ(user(), QString::fromLatin1(row.file));
        EXPECT_EQ(shape(), row.tree);
        if (row.answer != Answer::Cancel) {
            EXPECT_FALSE(w->DocumentChanged());
            remove("Alpha");
            ScriptedResponder script;
            EXPECT_TRUE(w->mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
            EXPECT_EQ(user(), QString::fromLatin1(row.second));
        }
        stop();
    }
}

// After "keep theirs" the next save starts from the file: nothing of theirs
// undone, no stale numbered key, the user's quotes kept.
TEST_F(QorrinAnotherProgram, KeepTheirsThenASecondSave)
{
    open();
    remove("Alpha");
    const QByteArray alphaChanged = QByteArray(kMenu).replace("cmd1=alpha.exe", "cmd1=alpha2.exe");
    theirs(alphaChanged + "menu3=Host\r\ncmd3=host.exe\r\n");
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("was changed by another program"), Answer::No);
        ASSERT_TRUE(w->mnuFileSave_Click());
    }
    remove("Host");
    {
        ScriptedResponder script;
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(user(), QString::fromLatin1(alphaChanged));
    EXPECT_EQ(shape(), QStringLiteral("Alpha | Bravo"));
    EXPECT_FALSE(w->DocumentChanged());
}

// A section another program removed is written whole on OK, not at all on
// Cancel.
TEST_F(QorrinAnotherProgram, ARemovedSectionIsWrittenWholeOrNotAtAll)
{
    for (const Answer answer : {Answer::Cancel, Answer::OK}) {
        SCOPED_TRACE(answer == Answer::OK ? "OK" : "Cancel");
        open();
        remove("Alpha");
        theirs("[DirMenu]\r\nmenu1=Home\r\n");
        {
            ScriptedResponder script;
            script.expectMessage(QStringLiteral("was removed from the file"), answer);
            EXPECT_EQ(w->mnuFileSave_Click(), answer == Answer::OK);
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_EQ(user(), answer == Answer::OK
                              ? QStringLiteral("[user]\r\nmenu1=Bravo\r\ncmd1=bravo.exe\r\nparam1=\"%P%N\"\r\nmine=keep\r\n")
                              : QString());
        EXPECT_EQ(shape(), QStringLiteral("Bravo"));
        EXPECT_EQ(w->DocumentChanged(), answer != Answer::OK);
        stop();
    }
}

// A renumbering moves an item's keys: they keep the user's quotes.
TEST_F(QorrinAnotherProgram, MovedKeysKeepTheirQuotes)
{
    open();
    remove("Alpha");
    {
        ScriptedResponder script;
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(user(), QStringLiteral("[user]\r\nmine=keep\r\nmenu1=Bravo\r\ncmd1=bravo.exe\r\nparam1=\"%P%N\"\r\n"));
}

// The reminder to export follows what the save wrote: after No kept the
// other program's version of the item and nothing of the user's was
// written, or when the user's edit was undone by hand, there is nothing to
// export and nothing is asked.
TEST_F(QorrinAnotherProgram, TheExportReminderOnlyAfterASaveThatWrote)
{
    struct Row {
        const char* name;
        bool theirs;                  // the other program changed Alpha's command
        bool undone;                  // the user's edit undone by hand before the save
        std::optional<Answer> clash;  // the answer to the question about Alpha
        bool reminded;
    };
    const Row rows[] = {
        {"both changed, theirs", true, false, Answer::No, false},
        {"both changed, mine", true, false, Answer::Yes, true},
        {"undone", false, true, std::nullopt, false},
        {"mine only", false, false, std::nullopt, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysExport=0\r\nAlwaysRemindMe=1\r\n");
        putHostFile(kMenu);
        startIn(1);
        select(QStringLiteral("Alpha"));
        w->txtCommand->selectAll();
        QTest::keyClicks(w->txtCommand, QStringLiteral("ours.exe"));
        if (row.undone) {
            w->txtCommand->selectAll();
            QTest::keyClicks(w->txtCommand, QStringLiteral("alpha.exe"));
        }
        if (row.theirs)
            theirs(QByteArray(kMenu).replace("cmd1=alpha.exe", "cmd1=theirs.exe"));
        ASSERT_TRUE(w->DocumentChanged());
        {
            ScriptedResponder script;
            if (row.clash)
                script.expectMessage(QStringLiteral("C:\\TC\\wincmd.ini"), *row.clash);
            if (row.reminded)
                script.expectMessage(kReminder, Answer::No);
            EXPECT_TRUE(w->mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_FALSE(w->DocumentChanged());
        stop();
    }
}

// A save that read the menu again (another program changed a key of it)
// renumbers the items by the file: the hotkey references follow their
// items there, so the export points each binding at the entry it ran.
TEST_F(QorrinAnotherProgram, ReferencesFollowTheirItemsThroughAReadingAgain)
{
    const QByteArray shortcuts = "[Shortcuts]\r\nCA+1=cm_usermenu2\r\n";
    open(QByteArray(kMenu) + shortcuts);
    ASSERT_EQ(w->HotkeyRefs.References.size(), 1u);
    // Bravo goes first; the other program changes a key of the section.
    select(QStringLiteral("Bravo"));
    w->mnuEditMoveUp->trigger();
    ASSERT_EQ(shape(), QStringLiteral("Bravo | Alpha"));
    theirs(QByteArray(kMenu).replace("mine=keep", "mine=theirs") + shortcuts);
    {
        ScriptedResponder script;
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(user(), QStringLiteral("[user]\r\nmine=theirs\r\nmenu1=Bravo\r\ncmd1=bravo.exe\r\nparam1=\"%P%N\"\r\n"
                                     "menu2=Alpha\r\ncmd2=alpha.exe\r\n[Shortcuts]\r\nCA+1=cm_usermenu2\r\n"));
    EXPECT_EQ(shape(), QStringLiteral("Bravo | Alpha"));
    EXPECT_TRUE(w->ExportToCommandList(false));
    EXPECT_TRUE(user().endsWith(QStringLiteral("[Shortcuts]\r\nCA+1=cm_usermenu1\r\n")));
    EXPECT_TRUE(sandbox.readFile(QStringLiteral("c/TC/TOTALCMD.INC")).contains("cm_usermenu1=701;Bravo\r\n"));
}

// An edit undone by hand, then another program's change: the save asks
// nothing and writes nothing, the file keeps theirs, and the tree shows it,
// so the next save neither asks about it nor takes it back.
TEST_F(QorrinAnotherProgram, ASaveWithNoNetChangeShowsTheOtherProgramsChange)
{
    open();
    const auto type = [this](const char* command) {
        w->txtCommand->selectAll();
        QTest::keyClicks(w->txtCommand, QString::fromLatin1(command));
    };
    select(QStringLiteral("Alpha"));
    type("ours.exe");
    type("alpha.exe");
    ASSERT_TRUE(w->DocumentChanged());
    const QByteArray theirs = QByteArray(kMenu).replace("cmd2=bravo.exe", "cmd2=bravo2.exe");
    this->theirs(theirs);
    {
        ScriptedResponder script;
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(user(), QString::fromLatin1(theirs));
    EXPECT_EQ(record(node(QStringLiteral("Bravo"))).Cmd, QStringLiteral("bravo2.exe"));
    EXPECT_FALSE(w->DocumentChanged());

    select(QStringLiteral("Alpha"));
    type("ours.exe");
    {
        ScriptedResponder script;
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(user(), QString::fromLatin1(QByteArray(theirs).replace("cmd1=alpha.exe", "cmd1=ours.exe")));
}


// Both sides changed a menu, one of them by a move: an item stays one item
// wherever either side put it. Each row: the menu as read, the user's edit,
// the other program's menu, the question (none, or a part of its text and
// the answer), the menu in the file and the tree after; then a second save
// (Bravo renamed) asks nothing and changes that line alone. In the start
// menu and the directory menu alike.
class QorrinMoves : public QorrinAnotherProgram {
protected:
    using Items = std::vector<const char*>;
    QByteArray m_section = "user";
    // A menu of these items: "Delta" runs delta.exe, "Delta=delta2.exe"
    // that command; "-Tools" opens a submenu, "--" closes it.
    QByteArray menu(const Items& items) const
    {
        QByteArray out = "[" + m_section + "]\r\n";
        int n = 0;
        for (const char* item : items) {
            const QByteArray text(item);
            const QByteArray number = QByteArray::number(++n);
            if (text.startsWith('-')) {
                out += "menu" + number + "=" + text + "\r\n";
                continue;
            }
            const qsizetype eq = text.indexOf('=');
            const QByteArray caption = eq < 0 ? text : text.left(eq);
            const QByteArray command = eq < 0 ? caption.toLower() + ".exe" : text.mid(eq + 1);
            out += "menu" + number + "=" + caption + "\r\ncmd" + number + "=" + command + "\r\n";
        }
        return out;
    }
    // The tree the items make, as shape() shows it.
    static QString tree(const Items& items)
    {
        QString out;
        bool first = true;
        for (const char* item : items) {
            const QString text = QString::fromLatin1(item);
            if (text == QLatin1String("--")) {
                out += QLatin1Char(']');
                first = false;
                continue;
            }
            if (!first)
                out += QStringLiteral(" | ");
            first = text.startsWith(QLatin1Char('-'));
            out += first ? text.mid(1) + QLatin1Char('[') : text.section(QLatin1Char('='), 0, 0);
        }
        return out;
    }
    // The menu's section of the file, to its end.
    QString menuNow() const
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        const QByteArray file = sandbox.readFile(QStringLiteral("c/TC/wincmd.ini"));
        const qsizetype at = file.indexOf("[" + m_section + "]\r\n");
        return at < 0 ? QString() : QString::fromLatin1(file.mid(at));
    }
    void up(const char* caption, int times = 1)
    {
        select(QString::fromLatin1(caption));
        for (int i = 0; i < times; ++i)
            w->mnuEditMoveUp->trigger();
    }
    void rename(const char* caption, const char* to)
    {
        select(QString::fromLatin1(caption));
        bool cancel = false;
        QString text = QString::fromLatin1(to);
        w->TreeView1_AfterLabelEdit(cancel, text);
    }
};

TEST_F(QorrinMoves, AnItemStaysOneItemWhereverEitherSideMovedIt)
{
    struct Row {
        const char* name;
        Items base;
        std::function<void()> mine;
        Items theirs;
        const char* asked; // null: no question
        Answer answer;
        Items file;
    };
    const Items four = {"Alpha", "Bravo", "Gamma", "Delta"};
    const Items tools = {"Alpha", "-Tools", "Calc", "Paint", "--", "Bravo"};
    const auto deltaUp = [this] { up("Delta", 3); };
    const auto gammaRenamed = [this] { rename("Gamma", "Gamma2"); };
    const auto deltaDeleted = [this] { remove("Delta"); };
    const char* const twoPlaces = "] Delta: mine moved to place 1, the other program's moved to place 2";
    const Items goMenus = {"Alpha", "-Other", "Go=cd c:\\", "--", "-Net", "Connect", "--", "Bravo"};
    const auto goRenamed = [this] { rename("Go", "Going"); };
    const Items runAfterOther = {"Alpha", "-Other", "--", "Run=cd d:\\", "-Net", "Connect", "--", "Bravo"};
    const Items runInNetwork = {"Alpha", "-Other", "--", "-Network", "Run=cd d:\\", "Connect", "--", "Bravo"};
    const char* const goGone = "] Go: mine \"Going\", the other program's deleted";
    const Row rows[] = {
        {"Delta to the top, its command changed there", four, deltaUp, {"Alpha", "Bravo", "Gamma", "Delta=delta2.exe"},
         nullptr, Answer::Yes, {"Delta=delta2.exe", "Alpha", "Bravo", "Gamma"}},
        {"Bravo up once, Alpha's command changed there", four, [this] { up("Bravo"); },
         {"Alpha=alpha2.exe", "Bravo", "Gamma", "Delta"}, nullptr, Answer::Yes,
         {"Bravo", "Alpha=alpha2.exe", "Gamma", "Delta"}},
        {"both moved Delta to the top", four, deltaUp, {"Delta", "Alpha", "Bravo", "Gamma"}, nullptr, Answer::Yes,
         {"Delta", "Alpha", "Bravo", "Gamma"}},
        {"Delta moved to two places, mine", four, deltaUp, {"Alpha", "Delta", "Bravo", "Gamma"}, twoPlaces, Answer::Yes,
         {"Delta", "Alpha", "Bravo", "Gamma"}},
        {"Delta moved to two places, theirs", four, deltaUp, {"Alpha", "Delta", "Bravo", "Gamma"}, twoPlaces, Answer::No,
         {"Alpha", "Delta", "Bravo", "Gamma"}},
        {"Gamma renamed, Delta's command changed there", four, gammaRenamed, {"Alpha", "Bravo", "Gamma", "Delta=delta2.exe"},
         nullptr, Answer::Yes, {"Alpha", "Bravo", "Gamma2=gamma.exe", "Delta=delta2.exe"}},
        {"Gamma renamed, Delta renamed there", four, gammaRenamed, {"Alpha", "Bravo", "Gamma", "Echo=delta.exe"}, nullptr,
         Answer::Yes, {"Alpha", "Bravo", "Gamma2=gamma.exe", "Echo=delta.exe"}},
        {"Gamma renamed, Delta replaced there", four, gammaRenamed, {"Alpha", "Bravo", "Gamma", "Echo"}, nullptr,
         Answer::Yes, {"Alpha", "Bravo", "Gamma2=gamma.exe", "Echo"}},
        {"Delta deleted, moved to the top there, mine", four, deltaDeleted, {"Delta", "Alpha", "Bravo", "Gamma"},
         "] Delta: mine deleted, the other program's moved to place 1", Answer::Yes, {"Alpha", "Bravo", "Gamma"}},
        {"Delta deleted, moved to the top there, theirs", four, deltaDeleted, {"Delta", "Alpha", "Bravo", "Gamma"},
         "] Delta: mine deleted, the other program's moved to place 1", Answer::No, {"Delta", "Alpha", "Bravo", "Gamma"}},
        {"Delta to the top, deleted there, mine", four, deltaUp, {"Alpha", "Bravo", "Gamma"},
         "] Delta: mine moved to place 1, the other program's deleted", Answer::Yes, {"Delta", "Alpha", "Bravo", "Gamma"}},
        {"Delta to the top, deleted there, theirs", four, deltaUp, {"Alpha", "Bravo", "Gamma"},
         "] Delta: mine moved to place 1, the other program's deleted", Answer::No, {"Alpha", "Bravo", "Gamma"}},
        {"the submenu up, an item inside it renamed there", tools, [this] { up("Tools"); },
         {"Alpha", "-Tools", "Calculator=calc.exe", "Paint", "--", "Bravo"}, nullptr, Answer::Yes,
         {"-Tools", "Calculator=calc.exe", "Paint", "--", "Alpha", "Bravo"}},
        {"Bravo up over the submenu, an item inside it changed there", tools, [this] { up("Bravo"); },
         {"Alpha", "-Tools", "Calc=calc2.exe", "Paint", "--", "Bravo"}, nullptr, Answer::Yes,
         {"Alpha", "Bravo", "-Tools", "Calc=calc2.exe", "Paint", "--"}},
        {"an item up inside the submenu, the submenu moved there", tools, [this] { up("Paint"); },
         {"-Tools", "Calc", "Paint", "--", "Alpha", "Bravo"}, nullptr, Answer::Yes,
         {"-Tools", "Paint", "Calc", "--", "Alpha", "Bravo"}},
        // Cmd stays before Notes: nobody moved it past Notes.
        {"Edit up once and renamed, its command changed there and Notes put last",
         {"Notes", "Bravo", "-Tools", "Calc", "--", "Cmd", "Edit"},
         [this] {
             up("Edit");
             rename("Edit", "Edit it");
         },
         {"Bravo", "-Tools", "Calc", "--", "Cmd", "Edit=edit2.exe", "Notes"}, nullptr, Answer::Yes,
         {"Bravo", "-Tools", "Calc", "--", "Edit it=edit2.exe", "Cmd", "Notes"}},
        {"Edit up once, Cmd's command changed there and Notes put last", {"Notes", "Bravo", "Cmd", "Edit"},
         [this] { up("Edit"); }, {"Bravo", "Cmd=cmd2.exe", "Edit", "Notes"}, nullptr, Answer::Yes,
         {"Bravo", "Edit", "Cmd=cmd2.exe", "Notes"}},
        // The item the other program deleted from one submenu is not the
        // look-alike it put in another place right after it, nor the first
        // of the next submenu (renamed there too).
        {"Go renamed, deleted there and Run put after its submenu, mine", goMenus, goRenamed, runAfterOther, goGone,
         Answer::Yes, {"Alpha", "-Other", "Going=cd c:\\", "--", "Run=cd d:\\", "-Net", "Connect", "--", "Bravo"}},
        {"Go renamed, deleted there and Run put after its submenu, theirs", goMenus, goRenamed, runAfterOther, goGone,
         Answer::No, runAfterOther},
        {"Go renamed, deleted there and Run put first in the renamed next submenu, mine", goMenus, goRenamed,
         runInNetwork, goGone, Answer::Yes,
         {"Alpha", "-Other", "Going=cd c:\\", "--", "-Network", "Run=cd d:\\", "Connect", "--", "Bravo"}},
        {"Go renamed, deleted there and Run put first in the renamed next submenu, theirs", goMenus, goRenamed,
         runInNetwork, goGone, Answer::No, runInNetwork},
        // A look-alike in the same submenu is that item changed.
        {"Go renamed, its command changed there", goMenus, goRenamed,
         {"Alpha", "-Other", "Go=cd d:\\", "--", "-Net", "Connect", "--", "Bravo"}, nullptr, Answer::Yes,
         {"Alpha", "-Other", "Going=cd d:\\", "--", "-Net", "Connect", "--", "Bravo"}},
        // Moved into the next submenu and given another command: known by its caption.
        {"Go renamed, moved into the next submenu there with another command", goMenus, goRenamed,
         {"Alpha", "-Other", "--", "-Net", "Go=cd d:\\", "Connect", "--", "Bravo"}, nullptr, Answer::Yes,
         {"Alpha", "-Other", "--", "-Net", "Going=cd d:\\", "Connect", "--", "Bravo"}},
    };
    for (const int mode : {1, 2}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (mode == 1 ? " (start menu)" : " (directory menu)"));
            m_section = mode == 1 ? "user" : "DirMenu";
            putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
            putHostFile(menu(row.base));
            startIn(mode);
            row.mine();
            theirs(menu(row.theirs));
            {
                ScriptedResponder script;
                if (row.asked)
                    script.expectMessage(QStringLiteral("[") + QString::fromLatin1(m_section) + QString::fromLatin1(row.asked),
                                         row.answer);
                EXPECT_TRUE(w->mnuFileSave_Click());
                EXPECT_EQ(script.pending(), 0);
            }
            const QByteArray file = menu(row.file);
            EXPECT_EQ(menuNow(), QString::fromLatin1(file));
            EXPECT_EQ(shape(), tree(row.file));
            EXPECT_FALSE(w->DocumentChanged());
            rename("Bravo", "Bravo2");
            {
                ScriptedResponder script;
                EXPECT_TRUE(w->mnuFileSave_Click());
                EXPECT_EQ(script.pending(), 0);
            }
            EXPECT_EQ(menuNow(), QString::fromLatin1(QByteArray(file).replace("=Bravo\r\n", "=Bravo2\r\n")));
            stop();
        }
    }
}


// Export into the open settings file after the other program changed the
// menu: the same merge and questions as Save, never every item as new. The
// tree then shows the file and stays changed; a second save (Bravo renamed)
// asks nothing and changes that line alone. Cancel writes nothing. In both
// menus.
TEST_F(QorrinMoves, ExportIntoTheOpenFileMergesAsSaveDoes)
{
    struct Row {
        const char* name;
        std::function<void()> mine;
        Items theirs;
        std::optional<Answer> answer; // none: no question
        Items file;
    };
    const Items four = {"Alpha", "Bravo", "Gamma", "Delta"};
    const auto gammaRenamed = [this] { rename("Gamma", "Gamma2"); };
    const Items gammaRenamedThere = {"Alpha", "Bravo", "Gamma3=gamma.exe", "Delta"};
    const Row rows[] = {
        {"Alpha renamed, Delta's command changed there", [this] { rename("Alpha", "Alpha2"); },
         {"Alpha", "Bravo", "Gamma", "Delta=delta2.exe"}, std::nullopt,
         {"Alpha2=alpha.exe", "Bravo", "Gamma", "Delta=delta2.exe"}},
        {"Delta to the top, its command changed there", [this] { up("Delta", 3); },
         {"Alpha", "Bravo", "Gamma", "Delta=delta2.exe"}, std::nullopt, {"Delta=delta2.exe", "Alpha", "Bravo", "Gamma"}},
        {"Gamma renamed, renamed there, mine", gammaRenamed, gammaRenamedThere, Answer::Yes,
         {"Alpha", "Bravo", "Gamma2=gamma.exe", "Delta"}},
        {"Gamma renamed, renamed there, theirs", gammaRenamed, gammaRenamedThere, Answer::No, gammaRenamedThere},
        {"Gamma renamed, renamed there, cancel", gammaRenamed, gammaRenamedThere, Answer::Cancel, gammaRenamedThere},
    };
    for (const int mode : {1, 2}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (mode == 1 ? " (start menu)" : " (directory menu)"));
            m_section = mode == 1 ? "user" : "DirMenu";
            putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n"
                        "[Pashko]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
            putHostFile(menu(four));
            startIn(mode);
            row.mine();
            const QString before = shape();
            theirs(menu(row.theirs));
            {
                ScriptedResponder script;
                script.expectOpen(QStringLiteral("C:\\TC\\wincmd.ini"), QStringLiteral("Export"));
                if (row.answer)
                    script.expectMessage(QStringLiteral("was changed by another program"), *row.answer);
                w->mnuFileExportMenu_Click();
                EXPECT_EQ(script.pending(), 0);
            }
            const QByteArray file = menu(row.file);
            EXPECT_EQ(menuNow(), QString::fromLatin1(file));
            EXPECT_TRUE(w->DocumentChanged());
            if (row.answer == Answer::Cancel) {
                EXPECT_EQ(shape(), before);
                stop();
                continue;
            }
            EXPECT_EQ(shape(), tree(row.file));
            rename("Bravo", "Bravo2");
            {
                ScriptedResponder script;
                EXPECT_TRUE(w->mnuFileSave_Click());
                EXPECT_EQ(script.pending(), 0);
            }
            EXPECT_EQ(menuNow(), QString::fromLatin1(QByteArray(file).replace("=Bravo\r\n", "=Bravo2\r\n")));
            EXPECT_FALSE(w->DocumentChanged());
            stop();
        }
    }
}

// Each item is the entry it was read as, whatever the user did to it (a
// move, Move To into a submenu, a drag, a cut and its paste; a copy or a new
// item is new): the other program's change is merged against those, never
// against a guess. Each row: the menu as read, the user's edit, the other
// program's menu, the question (none, or a part of its text and the
// answer) and the menu after; then a second save (the first item renamed)
// asks nothing and changes that line alone. In both menus.
class QorrinKnownEntries : public QorrinMoves {
protected:
    void moveTo(const char* menu)
    {
        ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmMoveTo"), [&](QDialog& dialog) {
            auto& frm = static_cast<drusk::frmMoveTo&>(dialog);
            for (const Node& n : frm.TreeView1->nodes())
                if (n->text() == QString::fromLatin1(menu))
                    frm.TreeView1_NodeClick(n);
            frm.cmdOK_Click();
        });
        w->mnuEditMoveTo_Click();
    }
    void down(const char* caption)
    {
        select(QString::fromLatin1(caption));
        w->mnuEditMoveDown->trigger();
    }
    // A new command item after the selected one, named and given its command.
    void add(const char* after, const char* caption)
    {
        select(QString::fromLatin1(after));
        w->mnuEditAddCommand->trigger();
        bool cancel = false;
        QString text = QString::fromLatin1(caption);
        w->TreeView1_AfterLabelEdit(cancel, text);
        w->txtCommand->selectAll();
        QTest::keyClicks(w->txtCommand, QString::fromLatin1(caption).toLower() + QStringLiteral(".exe"));
    }
    void paste(const char* after)
    {
        select(QString::fromLatin1(after));
        w->mnuEditPaste_Click();
    }
    void drag(const char* caption, const char* onto)
    {
        w->mtvDragNode = node(QString::fromLatin1(caption));
        w->mtvDropNode = node(QString::fromLatin1(onto));
        QMimeData data;
        int effect = platform::ui::DropEffectMove;
        emit w->TreeView1->oleDragDrop(&data, effect, 1, 0, 0, 0);
    }
};

TEST_F(QorrinKnownEntries, TheOtherProgramsChangeLandsOnTheEntryItWasMadeTo)
{
    struct Row {
        const char* name;
        Items base;
        std::function<void()> mine;
        Items theirs;
        const char* asked; // null: no question
        Answer answer;
        Items file;
        const char* tail = ""; // lines after the last item's
    };
    const Items four = {"Alpha", "Bravo", "Charlie", "Delta"};
    const Items beside = {"Alpha", "Calc", "-Tools", "Xray", "--"};
    // Calc to the top is a move of Calc where more items keep their order.
    const Items longer = {"Alpha", "Bravo", "Calc", "-Tools", "Xray", "--"};
    const auto bravoDown = [this] { down("Bravo"); };
    const auto bravoReplaced = [this] {
        remove("Bravo");
        add("Alpha", "Echo");
    };
    const auto calcIntoTools = [this] {
        select(QStringLiteral("Calc"));
        moveTo("Tools");
    };
    const char* const replacedAsked = "] Bravo: mine deleted, the other program's \"Bravo\", command \"bravo2.exe\"";
    const char* const calcGone = "] Calc: mine moved into Tools, place 1, the other program's deleted";
    const char* const calcTwoPlaces = "] Calc: mine moved into Tools, place 1, the other program's moved to place 1";
    const Row rows[] = {
        {"Bravo down, Charlie first there", four, bravoDown, {"Charlie", "Alpha", "Bravo", "Delta"}, nullptr, Answer::Yes,
         {"Charlie", "Alpha", "Bravo", "Delta"}},
        {"Bravo replaced by a new item, Bravo changed there, mine", four, bravoReplaced,
         {"Alpha", "Bravo=bravo2.exe", "Charlie", "Delta"}, replacedAsked, Answer::Yes, {"Alpha", "Echo", "Charlie", "Delta"}},
        {"Bravo replaced by a new item, Bravo changed there, theirs", four, bravoReplaced,
         {"Alpha", "Bravo=bravo2.exe", "Charlie", "Delta"}, replacedAsked, Answer::No,
         {"Alpha", "Bravo=bravo2.exe", "Echo", "Charlie", "Delta"}},
        {"Calc into the submenu beside it, deleted there, mine", beside, calcIntoTools, {"Alpha", "-Tools", "Xray", "--"},
         calcGone, Answer::Yes, {"Alpha", "-Tools", "Calc", "Xray", "--"}},
        {"Calc into the submenu beside it, deleted there, theirs", beside, calcIntoTools, {"Alpha", "-Tools", "Xray", "--"},
         calcGone, Answer::No, {"Alpha", "-Tools", "Xray", "--"}},
        {"Calc into the submenu beside it, to the top there, mine", longer, calcIntoTools,
         {"Calc", "Alpha", "Bravo", "-Tools", "Xray", "--"}, calcTwoPlaces, Answer::Yes,
         {"Alpha", "Bravo", "-Tools", "Calc", "Xray", "--"}},
        {"Calc into the submenu beside it, to the top there, theirs", longer, calcIntoTools,
         {"Calc", "Alpha", "Bravo", "-Tools", "Xray", "--"}, calcTwoPlaces, Answer::No,
         {"Calc", "Alpha", "Bravo", "-Tools", "Xray", "--"}},
        {"Calc into the submenu beside it, an item put beside it there", beside, calcIntoTools,
         {"Alpha", "Nova", "Calc", "-Tools", "Xray", "--"}, nullptr, Answer::Yes,
         {"Alpha", "Nova", "-Tools", "Calc", "Xray", "--"}},
        {"the submenu up, the item it passed deleted there", {"Calc", "-Tools", "Xray", "--", "Delta"},
         [this] { up("Tools"); }, {"-Tools", "Xray", "--", "Delta"}, nullptr, Answer::Yes, {"-Tools", "Xray", "--", "Delta"}},
        {"Calc cut and pasted into the submenu, its command changed there", beside,
         [this] {
             select(QStringLiteral("Calc"));
             w->mnuEditCut_Click();
             paste("Xray");
         },
         {"Alpha", "Calc=calc2.exe", "-Tools", "Xray", "--"}, nullptr, Answer::Yes,
         {"Alpha", "-Tools", "Xray", "Calc=calc2.exe", "--"}},
        {"Charlie copied and pasted, deleted there: the copy is new", four,
         [this] {
             select(QStringLiteral("Charlie"));
             w->mnuEditCopy_Click();
             paste("Delta");
         },
         // The clipboard's form gives a new item its empty keys.
         {"Alpha", "Bravo", "Delta"}, nullptr, Answer::Yes, {"Alpha", "Bravo", "Delta", "Charlie"},
         "param4=\r\npath4=\r\niconic4=\r\n"},
        {"Delta dragged to the top, its command changed there", four, [this] { drag("Delta", "Alpha"); },
         {"Alpha", "Bravo", "Charlie", "Delta=delta2.exe"}, nullptr, Answer::Yes,
         {"Delta=delta2.exe", "Alpha", "Bravo", "Charlie"}},
    };
    for (const int mode : {1, 2}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (mode == 1 ? " (start menu)" : " (directory menu)"));
            m_section = mode == 1 ? "user" : "DirMenu";
            putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n"
                        "[Pashko]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
            putHostFile(menu(row.base));
            startIn(mode);
            row.mine();
            theirs(menu(row.theirs));
            {
                ScriptedResponder script;
                if (row.asked)
                    script.expectMessage(QStringLiteral("[") + QString::fromLatin1(m_section) + QString::fromLatin1(row.asked),
                                         row.answer);
                EXPECT_TRUE(w->mnuFileSave_Click());
                EXPECT_EQ(script.pending(), 0);
            }
            const QByteArray file = menu(row.file) + row.tail;
            EXPECT_EQ(menuNow(), QString::fromLatin1(file));
            EXPECT_EQ(shape(), tree(row.file));
            EXPECT_FALSE(w->DocumentChanged());
            // A second save: the first item renamed, that line alone changed.
            const QString first = textOf(w->Document()->mtvRootNode->child());
            rename(qPrintable(first), qPrintable(first + QLatin1Char('2')));
            {
                ScriptedResponder script;
                EXPECT_TRUE(w->mnuFileSave_Click());
                EXPECT_EQ(script.pending(), 0);
            }
            QByteArray second = file;
            const qsizetype at = second.indexOf("\r\n", second.indexOf("\r\nmenu1=") + 2);
            ASSERT_GE(at, 0);
            second.insert(at, '2');
            EXPECT_EQ(menuNow(), QString::fromLatin1(second));
            stop();
        }
    }
}

// An item's identity lasts as long as the window. What Cut took out is the
// item again only while the file holds the section it was read from: after
// a save or Open its paste is a new item (never the entry another item now
// has), after a Cancel or a failed write it is the item still. Each row: the
// user's steps up to a save, the other program's menu, the question (none,
// or a part of its text and the answer), the file and the tree after; then
// a second save (the first item renamed) asks nothing and changes that line
// alone. In both menus.
TEST_F(QorrinKnownEntries, ACutKeptAcrossASaveOrOpenIsPastedAsNew)
{
    struct Row {
        const char* name;
        std::function<void()> mine;
        Items theirs;
        const char* asked; // null: no question
        Answer answer;
        Items file;
        int pasted; // the number of the pasted item when it is new (its empty keys), else 0
    };
    const Items four = {"Alpha", "Bravo", "Charlie", "Delta"};
    const auto cut = [this](const char* caption) {
        select(QString::fromLatin1(caption));
        w->mnuEditCut_Click();
    };
    const auto save = [this](std::optional<Answer> asked, bool saved) {
        ScriptedResponder script;
        if (asked)
            script.expectMessage(QStringLiteral("was changed by another program"), *asked);
        EXPECT_EQ(w->mnuFileSave_Click(), saved);
        EXPECT_EQ(script.pending(), 0);
    };
    const auto bravoCutSavedPasted = [=, this] {
        cut("Bravo");
        save(std::nullopt, true);
        paste("Alpha");
    };
    const Items charlieRenamedThere = {"Alpha", "Bravo", "Charlie3=charlie.exe", "Delta=delta2.exe"};
    const Row rows[] = {
        {"Bravo cut, saved, pasted; Charlie's command changed there", bravoCutSavedPasted,
         {"Alpha", "Charlie=charlie2.exe", "Delta"}, nullptr, Answer::Yes,
         {"Alpha", "Bravo", "Charlie=charlie2.exe", "Delta"}, 2},
        {"Bravo cut, saved, pasted; Charlie deleted there", bravoCutSavedPasted, {"Alpha", "Delta"}, nullptr,
         Answer::Yes, {"Alpha", "Bravo", "Delta"}, 2},
        {"Bravo cut, the file opened again unsaved, pasted; Bravo's command changed there",
         [=, this] {
             cut("Bravo");
             ScriptedResponder script;
             script.expectMessage(QString(), Answer::No).expectOpen(QStringLiteral("C:\\TC\\wincmd.ini"));
             w->mnuFileOpen_Click();
             EXPECT_EQ(script.pending(), 0);
             paste("Alpha");
         },
         {"Alpha", "Bravo=bravo2.exe", "Charlie", "Delta"}, nullptr, Answer::Yes,
         {"Alpha", "Bravo", "Bravo=bravo2.exe", "Charlie", "Delta"}, 2},
        {"Delta cut, the save cancelled at a question, pasted: still Delta", [=, this] {
             rename("Charlie", "Charlie2");
             theirs(menu(charlieRenamedThere));
             cut("Delta");
             save(Answer::Cancel, false);
             paste("Alpha");
         },
         charlieRenamedThere, "] Charlie:", Answer::Yes, {"Alpha", "Delta=delta2.exe", "Bravo", "Charlie2=charlie.exe"}, 0},
        {"Delta cut, the save failed, pasted: still Delta", [=, this] {
             cut("Delta");
             ScriptedResponder script;
             script.expectMessage(QStringLiteral("I/O error!"), Answer::OK);
             platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
             EXPECT_FALSE(w->mnuFileSave_Click());
             EXPECT_EQ(script.pending(), 0);
             paste("Alpha");
         },
         {"Alpha", "Bravo", "Charlie", "Delta=delta2.exe"}, nullptr, Answer::Yes,
         {"Alpha", "Delta=delta2.exe", "Bravo", "Charlie"}, 0},
    };
    for (const int mode : {1, 2}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + (mode == 1 ? " (start menu)" : " (directory menu)"));
            m_section = mode == 1 ? "user" : "DirMenu";
            putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n"
                        "[Pashko]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
            putHostFile(menu(four));
            startIn(mode);
            row.mine();
            theirs(menu(row.theirs));
            {
                ScriptedResponder script;
                if (row.asked)
                    script.expectMessage(QStringLiteral("[") + QString::fromLatin1(m_section) + QString::fromLatin1(row.asked),
                                         row.answer);
                EXPECT_TRUE(w->mnuFileSave_Click());
                EXPECT_EQ(script.pending(), 0);
            }
            QByteArray file = menu(row.file);
            if (row.pasted) {
                // The clipboard's form gives a new item its empty keys.
                const QByteArray n = QByteArray::number(row.pasted);
                const qsizetype at = file.indexOf("\r\n", file.indexOf("\r\ncmd" + n + "=") + 2) + 2;
                file.insert(at, "param" + n + "=\r\npath" + n + "=\r\niconic" + n + "=\r\n");
            }
            EXPECT_EQ(menuNow(), QString::fromLatin1(file));
            EXPECT_EQ(shape(), tree(row.file));
            EXPECT_FALSE(w->DocumentChanged());
            const QString first = textOf(w->Document()->mtvRootNode->child());
            rename(qPrintable(first), qPrintable(first + QLatin1Char('2')));
            {
                ScriptedResponder script;
                EXPECT_TRUE(w->mnuFileSave_Click());
                EXPECT_EQ(script.pending(), 0);
            }
            QByteArray second = file;
            second.insert(second.indexOf("\r\n", second.indexOf("\r\nmenu1=") + 2), '2');
            EXPECT_EQ(menuNow(), QString::fromLatin1(second));
            stop();
        }
    }
}

// A start menu of 300 items: the other program gives every item another
// command and puts the last one first while the user renames that item.
// Every caller passes the keys that pair the other program's items, so the
// item is known at any length: no question, the item once.
TEST_F(QorrinKnownEntries, ALongMenuMergesWithoutAQuestion)
{
    Items base, theirs, merged;
    std::vector<QByteArray> texts;
    texts.reserve(900);
    for (int n = 1; n <= 300; ++n) {
        texts.push_back("Item" + QByteArray::number(n));
        texts.push_back("Item" + QByteArray::number(n) + "=item" + QByteArray::number(n) + "b.exe");
    }
    texts.push_back("Renamed=item300b.exe");
    for (int n = 0; n < 300; ++n)
        base.push_back(texts[std::size_t(2 * n)].constData());
    theirs.push_back(texts[std::size_t(2 * 299 + 1)].constData());
    merged.push_back(texts.back().constData());
    for (int n = 0; n < 299; ++n) {
        theirs.push_back(texts[std::size_t(2 * n + 1)].constData());
        merged.push_back(texts[std::size_t(2 * n + 1)].constData());
    }
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
    putHostFile(menu(base));
    startIn(1);
    rename("Item300", "Renamed");
    this->theirs(menu(theirs));
    {
        ScriptedResponder script;
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(menuNow(), QString::fromLatin1(menu(merged)));
    EXPECT_EQ(menuNow().count(QStringLiteral("item300b.exe")), 1);
}

// A merged save reads the menu again: open submenus stay open and the
// selection stays on its item, wherever they stand now; a second save
// changes the renamed line alone. In both menus.
TEST_F(QorrinKnownEntries, AMergedSaveKeepsOpenSubmenusAndTheSelection)
{
    for (const int mode : {1, 2}) {
        SCOPED_TRACE(mode == 1 ? "start menu" : "directory menu");
        m_section = mode == 1 ? "user" : "DirMenu";
        putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
        putHostFile(menu({"Alpha", "-Tools", "Calc", "Xray", "--", "Delta"}));
        startIn(mode);
        node(QStringLiteral("Tools"))->setExpanded(true);
        rename("Delta", "Delta2");
        select(QStringLiteral("Xray"));
        theirs(menu({"Nova", "Alpha=alpha2.exe", "-Tools", "Calc", "Xray", "--", "Delta"}));
        {
            ScriptedResponder script;
            EXPECT_TRUE(w->mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
        }
        const QByteArray merged = menu({"Nova", "Alpha=alpha2.exe", "-Tools", "Calc", "Xray", "--", "Delta2=delta.exe"});
        EXPECT_EQ(menuNow(), QString::fromLatin1(merged));
        EXPECT_TRUE(node(QStringLiteral("Tools"))->expanded());
        EXPECT_EQ(selectedText(), QStringLiteral("Xray"));
        EXPECT_EQ(w->TreeView1->selectedItem(), node(QStringLiteral("Xray")));
        EXPECT_EQ(w->txtCommand->text(), QStringLiteral("xray.exe"));
        // The pane edits the selected item, not the one at its old record.
        w->txtCommand->selectAll();
        QTest::keyClicks(w->txtCommand, QStringLiteral("xray2.exe"));
        {
            ScriptedResponder script;
            EXPECT_TRUE(w->mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_EQ(menuNow(), QString::fromLatin1(QByteArray(merged).replace("=xray.exe\r\n", "=xray2.exe\r\n")));
        stop();
    }
}

// Usercmd.ini: both sides changed the file, one of them by a move. A
// command stays one command wherever either side put it, and a move
// against a deletion is asked about. Each row: the user's edit, the other
// program's commands, the question (none, or a part of its text and the
// answer), the file after; then a second save (em_bravo renamed) asks
// nothing and changes that header alone.
class QorrinCommandMoves : public QorrinEditFixture {
protected:
    using Commands = std::vector<const char*>;
    // "delta" is [em_delta] running delta.exe; "delta=delta2.exe" that
    // command; "echo:delta" [em_echo] with delta's keys.
    static QByteArray file(const Commands& commands)
    {
        QByteArray out;
        for (const char* command : commands) {
            QByteArray text(command);
            QByteArray cmd;
            if (const qsizetype eq = text.indexOf('='); eq >= 0) {
                cmd = text.mid(eq + 1);
                text = text.left(eq);
            }
            QByteArray keys = text;
            if (const qsizetype colon = text.indexOf(':'); colon >= 0) {
                keys = text.mid(colon + 1);
                text = text.left(colon);
            }
            if (cmd.isEmpty())
                cmd = keys + ".exe";
            out += "[em_" + text + "]\r\ncmd=" + cmd + "\r\nmenu=" + keys + " tip\r\n";
        }
        return out;
    }
    QString usercmd() const { return QString::fromLatin1(sandbox.readFile(QStringLiteral("c/TC/usercmd.ini"))); }
    void up(const char* name, int times = 1)
    {
        select(QString::fromLatin1(name));
        for (int i = 0; i < times; ++i)
            w->mnuEditMoveUp->trigger();
    }
    void command(const char* name, const char* cmd)
    {
        select(QString::fromLatin1(name));
        w->txtCommand->selectAll();
        QTest::keyClicks(w->txtCommand, QString::fromLatin1(cmd));
    }
};

TEST_F(QorrinCommandMoves, ACommandStaysOneCommandWhereverEitherSideMovedIt)
{
    struct Row {
        const char* name;
        std::function<void()> mine;
        Commands theirs;
        const char* asked; // null: no question
        Answer answer;
        Commands file;
    };
    const auto deltaUp = [this] { up("em_delta", 3); };
    const auto deltaDeleted = [this] {
        select(QStringLiteral("em_delta"));
        w->mnuEditDelete_Click();
    };
    const Row rows[] = {
        {"em_delta to the top, its command changed there", deltaUp, {"alpha", "bravo", "gamma", "delta=delta2.exe"},
         nullptr, Answer::Yes, {"delta=delta2.exe", "alpha", "bravo", "gamma"}},
        {"em_delta's command changed, moved to the top there", [this] { command("em_delta", "delta2.exe"); },
         {"delta", "alpha", "bravo", "gamma"}, nullptr, Answer::Yes, {"delta=delta2.exe", "alpha", "bravo", "gamma"}},
        {"em_bravo up once, em_alpha's command changed there", [this] { up("em_bravo"); },
         {"alpha=alpha2.exe", "bravo", "gamma", "delta"}, nullptr, Answer::Yes,
         {"bravo", "alpha=alpha2.exe", "gamma", "delta"}},
        {"em_delta to the top, em_gamma to the top there", deltaUp, {"gamma", "alpha", "bravo", "delta"}, nullptr,
         Answer::Yes, {"gamma", "delta", "alpha", "bravo"}},
        {"both moved em_delta to the top", deltaUp, {"delta", "alpha", "bravo", "gamma"}, nullptr, Answer::Yes,
         {"delta", "alpha", "bravo", "gamma"}},
        {"em_delta moved to two places, mine", deltaUp, {"alpha", "delta", "bravo", "gamma"},
         "em_delta: mine moved to place 1, the other program's moved to place 2", Answer::Yes, {"delta", "alpha", "bravo", "gamma"}},
        {"em_delta moved to two places, theirs", deltaUp, {"alpha", "delta", "bravo", "gamma"},
         "em_delta: mine moved to place 1, the other program's moved to place 2", Answer::No, {"alpha", "delta", "bravo", "gamma"}},
        {"em_delta to the top, deleted there, mine", deltaUp, {"alpha", "bravo", "gamma"},
         "em_delta: mine moved to place 1, the other program's deleted", Answer::Yes, {"delta", "alpha", "bravo", "gamma"}},
        {"em_delta to the top, deleted there, theirs", deltaUp, {"alpha", "bravo", "gamma"},
         "em_delta: mine moved to place 1, the other program's deleted", Answer::No, {"alpha", "bravo", "gamma"}},
        {"em_delta deleted, moved to the top there, mine", deltaDeleted, {"delta", "alpha", "bravo", "gamma"},
         "em_delta: mine deleted, the other program's moved to place 1", Answer::Yes, {"alpha", "bravo", "gamma"}},
        {"em_delta deleted, moved to the top there, theirs", deltaDeleted, {"delta", "alpha", "bravo", "gamma"},
         "em_delta: mine deleted, the other program's moved to place 1", Answer::No, {"delta", "alpha", "bravo", "gamma"}},
        {"em_delta to the top, renamed there", deltaUp, {"alpha", "bravo", "gamma", "echo:delta"}, nullptr, Answer::Yes,
         {"echo:delta", "alpha", "bravo", "gamma"}},
        {"em_delta's command changed, renamed there", [this] { command("em_delta", "delta2.exe"); },
         {"alpha", "bravo", "gamma", "echo:delta"}, nullptr, Answer::Yes,
         {"alpha", "bravo", "gamma", "echo:delta=delta2.exe"}},
        // em_gamma stays before em_alpha: nobody moved it past em_alpha.
        {"em_delta up once and renamed, its command changed there and em_alpha put last",
         [this] {
             up("em_delta");
             bool cancel = false;
             QString text = QStringLiteral("em_echo");
             w->TreeView1_AfterLabelEdit(cancel, text);
         },
         {"bravo", "gamma", "delta=delta2.exe", "alpha"}, nullptr, Answer::Yes,
         {"bravo", "echo:delta=delta2.exe", "gamma", "alpha"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put(QStringLiteral("TC\\usercmd.ini"), file({"alpha", "bravo", "gamma", "delta"}));
        startIn(3);
        row.mine();
        put(QStringLiteral("TC\\usercmd.ini"), file(row.theirs));
        {
            ScriptedResponder script;
            if (row.asked)
                script.expectMessage(QString::fromLatin1(row.asked), row.answer);
            EXPECT_TRUE(w->mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
        }
        const QString after = QString::fromLatin1(file(row.file));
        EXPECT_EQ(usercmd(), after);
        EXPECT_FALSE(w->DocumentChanged());
        select(QStringLiteral("em_bravo"));
        bool cancel = false;
        QString text = QStringLiteral("em_bravo2");
        w->TreeView1_AfterLabelEdit(cancel, text);
        {
            ScriptedResponder script;
            EXPECT_TRUE(w->mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_EQ(usercmd(), QString(after).replace(QStringLiteral("[em_bravo]"), QStringLiteral("[em_bravo2]")));
        stop();
    }
}

// A command Cut took out is that command again only while its file holds
// what it was read from: after a save or Open its paste is a new command,
// never the one that now stands at its old place; after a Cancel it is the
// command still. Each row: the user's steps, the other program's commands,
// the file after; then a second save (em_alpha renamed) asks nothing and
// changes that header alone.
TEST_F(QorrinCommandMoves, ACutKeptAcrossASaveOrOpenIsPastedAsNew)
{
    struct Row {
        const char* name;
        std::function<void()> mine;
        Commands theirs;
        QByteArray file;
    };
    const auto cut = [this](const char* name) {
        select(QString::fromLatin1(name));
        w->mnuEditCut_Click();
    };
    const auto paste = [this](const char* after) {
        select(QString::fromLatin1(after));
        w->mnuEditPaste_Click();
    };
    // A pasted command that is new is named after its tooltip.
    const Row rows[] = {
        {"em_bravo cut, saved, pasted; em_gamma's command changed there",
         [=, this] {
             cut("em_bravo");
             ScriptedResponder script;
             EXPECT_TRUE(w->mnuFileSave_Click());
             paste("em_alpha");
         },
         {"alpha", "gamma=gamma2.exe", "delta"}, file({"alpha", "bravo_tip:bravo", "gamma=gamma2.exe", "delta"})},
        {"em_bravo cut, the files opened again unsaved, pasted; em_bravo's command changed there",
         [=, this] {
             cut("em_bravo");
             ScriptedResponder script;
             script.expectMessage(QString(), Answer::No).expectOpen(QStringLiteral("C:\\TC\\wincmd.ini"));
             w->mnuFileOpen_Click();
             EXPECT_EQ(script.pending(), 0);
             paste("em_delta");
         },
         {"alpha", "bravo=bravo2.exe", "gamma", "delta"},
         file({"alpha", "bravo=bravo2.exe", "gamma", "delta", "bravo_tip:bravo"})},
        {"em_delta cut, the save cancelled at a question, pasted: still em_delta",
         [=, this] {
             command("em_gamma", "gamma2.exe");
             put(QStringLiteral("TC\\usercmd.ini"), file({"alpha", "bravo", "gamma=gamma3.exe", "delta=delta2.exe"}));
             cut("em_delta");
             {
                 ScriptedResponder script;
                 script.expectMessage(QStringLiteral("was changed by another program"), Answer::Cancel);
                 EXPECT_FALSE(w->mnuFileSave_Click());
                 EXPECT_EQ(script.pending(), 0);
             }
             paste("em_alpha");
             ScriptedResponder script;
             script.expectMessage(QStringLiteral("em_gamma"), Answer::Yes);
             EXPECT_TRUE(w->mnuFileSave_Click());
             EXPECT_EQ(script.pending(), 0);
         },
         {}, file({"alpha", "delta=delta2.exe", "bravo", "gamma=gamma2.exe"})},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put(QStringLiteral("TC\\usercmd.ini"), file({"alpha", "bravo", "gamma", "delta"}));
        startIn(3);
        row.mine();
        if (!row.theirs.empty()) {
            put(QStringLiteral("TC\\usercmd.ini"), file(row.theirs));
            ScriptedResponder script;
            EXPECT_TRUE(w->mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
        }
        const QString after = QString::fromLatin1(row.file);
        EXPECT_EQ(usercmd(), after);
        EXPECT_FALSE(w->DocumentChanged());
        select(QStringLiteral("em_alpha"));
        bool cancel = false;
        QString text = QStringLiteral("em_alpha2");
        w->TreeView1_AfterLabelEdit(cancel, text);
        {
            ScriptedResponder script;
            EXPECT_TRUE(w->mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_EQ(usercmd(), QString(after).replace(QStringLiteral("[em_alpha]"), QStringLiteral("[em_alpha2]")));
        stop();
    }
}

// Usercmd.ini and the companion file are one document: a command moved
// into the other file is moved, the other program's change of it lands on
// it there, and a name stays one command in one file. Each row: the user's
// edit, the other program's two files, the question (none, or a part of its
// text and the answer), the files after; then a second save (em_bravo
// renamed) asks nothing and changes that header alone.
class QorrinTwoCommandFiles : public QorrinEditFixture {
protected:
    static constexpr const char* kUsercmd = "[em_bravo]\r\ncmd=bravo.exe\r\nmenu=Bravo tip\r\n"
                                            "[em_alpha]\r\ncmd=alpha.exe\r\nmenu=\r\nx-kept=1\r\n";
    static constexpr const char* kCompanion = "[em_Extended_Command_4]\r\ncmd=charlie.exe\r\n";
    QByteArray usercmd() const { return sandbox.readFile(QStringLiteral("c/TC/usercmd.ini")); }
    // The companion under either spelling: a save that makes it anew names it as the window does.
    QByteArray companion() const
    {
        const QString made = QStringLiteral("c/TC/Language/WCMD_ENG.ini");
        return sandbox.readFile(QFile::exists(sandbox.path(made)) ? made : QStringLiteral("c/TC/Language/WCMD_ENG.INI"));
    }
    void theirs(const QByteArray& usercmd, const QByteArray& companion)
    {
        if (usercmd.isNull())
            QFile::remove(sandbox.path(QStringLiteral("c/TC/usercmd.ini")));
        else
            put(QStringLiteral("TC\\usercmd.ini"), usercmd);
        QFile::remove(sandbox.path(QStringLiteral("c/TC/Language/WCMD_ENG.ini")));
        QFile::remove(sandbox.path(QStringLiteral("c/TC/Language/WCMD_ENG.INI")));
        if (!companion.isNull())
            put(QStringLiteral("TC\\Language\\WCMD_ENG.INI"), companion);
    }
    void moveToCompanion(const char* name, const char* into = "WCMD_ENG.ini")
    {
        select(QString::fromLatin1(name));
        ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmMoveTo"), [&](QDialog& dialog) {
            auto& frm = static_cast<drusk::frmMoveTo&>(dialog);
            for (const Node& n : frm.TreeView1->nodes())
                if (n->text() == QLatin1String(into))
                    frm.TreeView1_NodeClick(n);
            frm.cmdOK_Click();
        });
        w->mnuEditMoveTo_Click();
    }
    void rename(const char* name, const char* to)
    {
        select(QString::fromLatin1(name));
        bool cancel = false;
        QString text = QString::fromLatin1(to);
        w->TreeView1_AfterLabelEdit(cancel, text);
    }
    // The files as a save left them; then a second save (em_bravo renamed)
    // asks nothing and changes that header alone.
    void savedThenAgain(const QByteArray& usercmdAfter, const QByteArray& companionAfter)
    {
        EXPECT_EQ(QString::fromLatin1(usercmd()), QString::fromLatin1(usercmdAfter));
        EXPECT_EQ(QString::fromLatin1(companion()), QString::fromLatin1(companionAfter));
        EXPECT_FALSE(w->DocumentChanged());
        rename("em_bravo", "em_bravo2");
        {
            ScriptedResponder script;
            EXPECT_TRUE(w->mnuFileSave_Click());
            EXPECT_EQ(script.messages().size(), 0u);
        }
        EXPECT_EQ(QString::fromLatin1(usercmd()), QString::fromLatin1(QByteArray(usercmdAfter).replace("[em_bravo]", "[em_bravo2]")));
        EXPECT_EQ(QString::fromLatin1(companion()), QString::fromLatin1(companionAfter));
    }
    void type(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClicks(field, text);
    }
};

TEST_F(QorrinTwoCommandFiles, ACommandIsOneCommandInOneFile)
{
    struct Row {
        const char* name;
        std::function<void()> mine;
        QByteArray theirsUsercmd, theirsCompanion;
        const char* asked; // null: no question
        Answer answer;
        QByteArray usercmd, companion;
    };
    const QByteArray alphaChanged = QByteArray(kUsercmd).replace("cmd=alpha.exe", "cmd=alpha2.exe");
    const QByteArray bravoOnly = "[em_bravo]\r\ncmd=bravo.exe\r\nmenu=Bravo tip\r\n";
    const QByteArray alphaSection = "[em_alpha]\r\ncmd=alpha.exe\r\nmenu=\r\nx-kept=1\r\n";
    const auto alphaMoved = [this] { moveToCompanion("em_alpha"); };
    const auto newCommand = [this] {
        select(QStringLiteral("em_bravo"));
        w->mnuEditAddCommand->trigger();
        bool cancel = false;
        QString text = QStringLiteral("em_new");
        w->TreeView1_AfterLabelEdit(cancel, text);
        type(w->txtCommand, QStringLiteral("mine.exe"));
    };
    const QByteArray theirNew = QByteArray(kCompanion) + "[em_new]\r\ncmd=theirs.exe\r\n";
    const char* const newAsked = "em_new: mine \"em_new\", command \"mine.exe\"";
    const Row rows[] = {
        {"moved into the companion, its command changed there", alphaMoved, alphaChanged, kCompanion, nullptr, Answer::Yes,
         bravoOnly, QByteArray(alphaSection).replace("alpha.exe", "alpha2.exe") + kCompanion},
        {"moved into the companion, deleted there, mine", alphaMoved, bravoOnly, kCompanion,
         ", place 1, the other program's deleted", Answer::Yes, bravoOnly, alphaSection + kCompanion},
        {"moved into the companion, deleted there, theirs", alphaMoved, bravoOnly, kCompanion,
         ", place 1, the other program's deleted", Answer::No, bravoOnly, kCompanion},
        // A command renamed takes its name as its tooltip where it had none.
        {"renamed, moved into the companion there", [this] { rename("em_alpha", "em_alpha2"); }, bravoOnly,
         alphaSection + kCompanion, nullptr, Answer::Yes, bravoOnly,
         "[em_alpha2]\r\ncmd=alpha.exe\r\nmenu=alpha2\r\nx-kept=1\r\n" + QByteArray(kCompanion)},
        {"a key of one command on each side", [this] {
             select(QStringLiteral("em_bravo"));
             type(w->txtParameters, QStringLiteral("/p"));
         },
         QByteArray(kUsercmd).replace("Bravo tip", "Their tip"), kCompanion, nullptr, Answer::Yes,
         "[em_bravo]\r\ncmd=bravo.exe\r\nmenu=Their tip\r\nparam=/p\r\n" + alphaSection, kCompanion},
        {"one new name in each file, mine", newCommand, kUsercmd, theirNew, newAsked, Answer::Yes,
         bravoOnly + "[em_new]\r\ncmd=mine.exe\r\nmenu=Usercmd 4\r\n" + alphaSection, kCompanion},
        {"one new name in each file, theirs", newCommand, kUsercmd, theirNew, newAsked, Answer::No, kUsercmd, theirNew},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putSettings("[Common]\r\nTCRestartDelay=20\r\n[Lumbrel]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
        theirs(kUsercmd, kCompanion);
        startIn(3);
        row.mine();
        theirs(row.theirsUsercmd, row.theirsCompanion);
        {
            ScriptedResponder script;
            if (row.asked)
                script.expectMessage(QString::fromLatin1(row.asked), row.answer);
            EXPECT_TRUE(w->mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
        }
        savedThenAgain(row.usercmd, row.companion);
        stop();
    }
}

// A save of the two files asks every question before it writes either:
// Cancel at any of them (also at the second file's question after the
// first file's was answered) leaves both files byte for byte as they were,
// and the window keeps the user's edits; Yes or OK writes both.
TEST_F(QorrinTwoCommandFiles, CancelAtEitherFilesQuestionWritesNeither)
{
    struct Row {
        const char* name;
        std::function<void()> mine; // after em_alpha was moved into the companion
        QByteArray theirsUsercmd, theirsCompanion;
        const char* asked;
        const char* then = nullptr; // a second question, about the other file
    };
    const QByteArray bravoChanged = QByteArray(kUsercmd).replace("cmd=bravo.exe", "cmd=theirs.exe");
    const auto bravoCommand = [this] {
        select(QStringLiteral("em_bravo"));
        type(w->txtCommand, QStringLiteral("mine.exe"));
    };
    const auto tip = [this](const char* name) {
        select(QString::fromLatin1(name));
        w->txtToolTip->setText(QStringLiteral("\u0416")); // typed as the pane takes it
    };
    const Row rows[] = {
        {"a command both changed", bravoCommand, bravoChanged, kCompanion, "em_bravo: mine \"em_bravo\", command \"mine.exe\""},
        {"the companion deleted there", [] {}, kUsercmd, QByteArray(), "was deleted by another program"},
        {"Usercmd.ini emptied there", bravoCommand, "", kCompanion, "was emptied by another program"},
        {"a character Usercmd.ini cannot hold", [&] { tip("em_bravo"); }, kUsercmd, kCompanion, "U+0416"},
        {"a character the companion cannot hold", [&] { tip("em_alpha"); }, kUsercmd, kCompanion, "U+0416"},
        // The files are asked about in the order their locks are taken: the companion first.
        {"a character neither file can hold",
         [&] {
             tip("em_alpha");
             tip("em_bravo");
         },
         kUsercmd, kCompanion, "characters of C:\\TC\\Language\\WCMD_ENG", "characters of C:\\TC\\Usercmd.ini"},
        {"the companion deleted there, a character Usercmd.ini cannot hold", [&] { tip("em_bravo"); }, kUsercmd,
         QByteArray(), "was deleted by another program", "characters of C:\\TC\\Usercmd.ini"},
    };
    for (const Row& row : rows) {
        for (const Answer answer : {Answer::Cancel, Answer::Yes}) {
            SCOPED_TRACE(std::string(row.name) + (answer == Answer::Cancel ? ", Cancel" : ", Yes"));
            putSettings("[Common]\r\nTCRestartDelay=20\r\n[Lumbrel]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
            theirs(kUsercmd, kCompanion);
            startIn(3);
            moveToCompanion("em_alpha");
            row.mine();
            const QString shown = shape();
            theirs(row.theirsUsercmd, row.theirsCompanion);
            const QByteArray usercmdBefore = usercmd(), companionBefore = companion();
            {
                // Yes where the box asks Yes/No/Cancel, else OK.
                const auto go = [](const char* asked) {
                    return QByteArray(asked).startsWith("em_") ? Answer::Yes : Answer::OK;
                };
                ScriptedResponder script;
                if (row.then) {
                    script.expectMessage(QString::fromLatin1(row.asked), go(row.asked));
                    script.expectMessage(QString::fromLatin1(row.then), answer == Answer::Cancel ? Answer::Cancel : go(row.then));
                } else {
                    script.expectMessage(QString::fromLatin1(row.asked), answer == Answer::Cancel ? Answer::Cancel : go(row.asked));
                }
                EXPECT_EQ(w->mnuFileSave_Click(), answer != Answer::Cancel);
                EXPECT_EQ(script.pending(), 0);
            }
            if (answer == Answer::Cancel) {
                EXPECT_EQ(usercmd(), usercmdBefore);
                EXPECT_EQ(companion(), companionBefore);
                EXPECT_TRUE(w->DocumentChanged());
                EXPECT_EQ(shape(), shown);
            } else {
                // Both written: em_alpha once, in the companion.
                EXPECT_FALSE(usercmd().contains("em_alpha")) << usercmd().constData();
                EXPECT_EQ(companion().count("[em_alpha]"), 1) << companion().constData();
                EXPECT_FALSE(w->DocumentChanged());
            }
            stop();
        }
    }
}

// A save that moves em_alpha into the companion, its write failing at
// either file at each step or refused as read-only; then the other program
// changes the files; then a second save. A file that cannot be written is
// found before any is written; after a failed write each file is whole, as
// it was or as the save meant it; the message names what was written and
// what was not, and the window keeps the rest changed. The second save takes
// the file the failed one wrote as its own write and the command moved as
// one command, whichever copy the other program changed: it asks nothing,
// leaves em_alpha once, in the companion, with the other program's changes.
TEST_F(QorrinTwoCommandFiles, AFailedWriteLeavesOneCommandAndTheNextSaveFinishesIt)
{
    const QString usercmdPath = sandbox.path(QStringLiteral("c/TC/usercmd.ini"));
    const QString companionPath = sandbox.path(QStringLiteral("c/TC/Language/WCMD_ENG.INI"));
    const char* const usercmdName = "C:\\TC\\Usercmd.ini";
    const char* const companionName = "C:\\TC\\Language\\WCMD_ENG.ini";
    const QByteArray alphaSection = "[em_alpha]\r\ncmd=alpha.exe\r\nmenu=\r\nx-kept=1\r\n";
    using platform::WriteStep;
    struct Failure {
        bool usercmd; // the file that fails
        WriteStep step; // None: made read-only (a new companion: its folder)
        bool companionNew = false; // the move makes the companion
        bool back = false; // the companion's command moved into Usercmd.ini instead
    };
    const Failure failures[] = {
        {true, WriteStep::None},        {false, WriteStep::None},      {true, WriteStep::CreateTemp},
        {false, WriteStep::CreateTemp}, {true, WriteStep::Write},      {false, WriteStep::Write},
        {true, WriteStep::Rename},      {false, WriteStep::Rename},
        {true, WriteStep::None, true},  {false, WriteStep::None, true}, {false, WriteStep::CreateTemp, true},
        {false, WriteStep::Write, true}, {true, WriteStep::Rename, true}, {false, WriteStep::Rename, true},
        {true, WriteStep::None, false, true}, {false, WriteStep::None, false, true},
        {true, WriteStep::Rename, false, true}, {false, WriteStep::Write, false, true},
    };
    // The other program's change between the saves, on the files as they
    // are (the command moved back: em_Extended_Command_4 where it was, in
    // Usercmd.ini, other commands).
    struct Theirs {
        const char* name;
        bool usercmdAlpha, companionAlpha, others;
    };
    const Theirs changes[] = {
        {"nothing", false, false, false},
        {"em_alpha where it was", true, false, false},
        {"em_alpha's copy in the companion", false, true, false},
        {"other commands", false, false, true},
    };
    for (const Failure& failure : failures) {
        for (const Theirs& change : changes) {
            SCOPED_TRACE(std::string(failure.back ? "moved back, " : "") + (failure.usercmd ? "usercmd.ini" : "companion") +
                         (failure.companionNew ? " (new)" : "") +
                         " fails at " + std::to_string(int(failure.step)) + ", then they change " + change.name);
            const QByteArray companionAsRead = failure.companionNew ? QByteArray() : QByteArray(kCompanion);
            const QString failing = failure.usercmd ? usercmdPath
                                    : failure.companionNew ? sandbox.path(QStringLiteral("c/TC/Language/WCMD_ENG.ini"))
                                                           : companionPath;
            // Read-only: the file, or the folder a new file would go in.
            const QString closed = failure.companionNew && !failure.usercmd ? sandbox.path(QStringLiteral("c/TC/Language"))
                                                                             : failing;
            theirs(kUsercmd, failure.companionNew ? QByteArray() : companionAsRead);
            startIn(3);
            if (failure.back)
                moveToCompanion("em_Extended_Command_4", "Usercmd.ini");
            else
                moveToCompanion("em_alpha");
            if (failure.step == WriteStep::None)
                ::chmod(QFile::encodeName(closed).constData(), closed == failing ? 0444 : 0555);
            else
                platform::failNextAtomicWriteOf(failing, failure.step);
            // The companion is written first (the files go in the order of
            // their paths): only a write that fails at usercmd.ini leaves it written.
            const bool companionWritten = failure.usercmd && failure.step != WriteStep::None;
            {
                ScriptedResponder script;
                script.expectMessage(QString::fromLatin1(failure.usercmd ? usercmdName : companionName), Answer::OK);
                EXPECT_FALSE(w->mnuFileSave_Click());
                EXPECT_EQ(script.pending(), 0);
                ASSERT_EQ(script.messages().size(), 1u);
                const QString told = script.messages().front().text;
                EXPECT_EQ(told.contains(QStringLiteral("These files were written: ") + QLatin1String(companionName)),
                          companionWritten) << told.toStdString();
                EXPECT_TRUE(told.contains(QStringLiteral("These files were not written and are as they were: ") +
                                          QLatin1String(failure.usercmd ? usercmdName : companionName)))
                    << told.toStdString();
            }
            if (failure.step == WriteStep::None)
                ::chmod(QFile::encodeName(closed).constData(), closed == failing ? 0644 : 0755);
            EXPECT_EQ(usercmd(), QByteArray(kUsercmd));
            if (failure.back)
                EXPECT_EQ(companion().contains("em_Extended_Command_4"), !companionWritten) << companion().constData();
            else
                EXPECT_EQ(companion(), companionWritten ? alphaSection + companionAsRead : companionAsRead);
            EXPECT_EQ(QFile::exists(sandbox.path(QStringLiteral("c/TC/Language/WCMD_ENG.ini"))) ||
                          QFile::exists(companionPath),
                      companionWritten || !failure.companionNew);
            EXPECT_TRUE(w->DocumentChanged());
            EXPECT_TRUE(w->UsercmdChanged());
            EXPECT_EQ(w->CompanionChanged(), !companionWritten);

            QByteArray theirUsercmd = usercmd(), theirCompanion = companion();
            if (failure.back) {
                if (change.usercmdAlpha)
                    theirCompanion.replace("cmd=charlie.exe", "cmd=charlie2.exe");
                if (change.companionAlpha)
                    theirUsercmd.replace("cmd=charlie.exe", "cmd=charlie3.exe");
                if (change.others)
                    theirUsercmd.replace("Bravo tip", "Their tip").replace("cmd=alpha.exe", "cmd=alpha4.exe");
            } else {
                if (change.usercmdAlpha)
                    theirUsercmd.replace("cmd=alpha.exe", "cmd=alpha2.exe");
                if (change.companionAlpha)
                    theirCompanion.replace("cmd=alpha.exe", "cmd=alpha3.exe");
                if (change.others) {
                    theirUsercmd.replace("Bravo tip", "Their tip");
                    theirCompanion.replace("cmd=charlie.exe", "cmd=charlie2.exe");
                }
            }
            put(QStringLiteral("TC\\usercmd.ini"), theirUsercmd);
            if (!theirCompanion.isEmpty())
                put(QFile::exists(companionPath) ? QStringLiteral("TC\\Language\\WCMD_ENG.INI")
                                                 : QStringLiteral("TC\\Language\\WCMD_ENG.ini"),
                    theirCompanion);
            {
                ScriptedResponder script;
                EXPECT_TRUE(w->mnuFileSave_Click());
                EXPECT_EQ(script.messages().size(), 0u);
            }
            if (failure.back) {
                EXPECT_EQ(usercmd().count("[em_Extended_Command_4]"), 1) << usercmd().constData();
                EXPECT_FALSE(companion().contains("em_Extended_Command_4")) << companion().constData();
                const bool theirsKept = change.usercmdAlpha && !companionWritten;
                EXPECT_TRUE(usercmd().contains(theirsKept ? "cmd=charlie2.exe" : "cmd=charlie.exe")) << usercmd().constData();
                EXPECT_EQ(usercmd().contains("Their tip") && usercmd().contains("cmd=alpha4.exe"), change.others)
                    << usercmd().constData();
                EXPECT_FALSE(w->DocumentChanged());
                stop();
                continue;
            }
            EXPECT_FALSE(usercmd().contains("em_alpha")) << usercmd().constData();
            EXPECT_EQ(companion().count("[em_alpha]"), 1) << companion().constData();
            const char* alpha = "cmd=alpha.exe";
            if (change.usercmdAlpha)
                alpha = "cmd=alpha2.exe";
            else if (change.companionAlpha && companionWritten)
                alpha = "cmd=alpha3.exe";
            EXPECT_TRUE(companion().contains(alpha)) << alpha << "\n" << companion().constData();
            EXPECT_EQ(usercmd().contains("Their tip"), change.others) << usercmd().constData();
            EXPECT_EQ(companion().contains("cmd=charlie2.exe"), change.others && !failure.companionNew)
                << companion().constData();
            EXPECT_FALSE(w->DocumentChanged());
            stop();
        }
    }
}

// A save that wrote the companion and failed at Usercmd.ini, after a
// question: the window holds what that save meant for Usercmd.ini, read as
// the other program left it, so the next save asks nothing again and writes
// the answer given, and a command the user deleted that the other program
// had moved into Usercmd.ini stays deleted. A command moved back into the
// file it came from is still one command with the copy the save wrote.
TEST_F(QorrinTwoCommandFiles, ASaveAfterAPartlyFailedOneFinishesItAskingNothingAgain)
{
    struct Row {
        const char* name;
        std::function<void()> mine;
        QByteArray theirsUsercmd, theirsCompanion;
        const char* asked;
        Answer answer;
        QByteArray usercmd, companion; // after the second save
    };
    const QByteArray bravoTheirs = QByteArray(kUsercmd).replace("cmd=bravo.exe", "cmd=theirs.exe");
    const QByteArray alphaSection = "[em_alpha]\r\ncmd=alpha.exe\r\nmenu=\r\nx-kept=1\r\n";
    const auto bravoAndAlpha = [this] {
        select(QStringLiteral("em_bravo"));
        type(w->txtCommand, QStringLiteral("mine.exe"));
        moveToCompanion("em_alpha");
    };
    const QByteArray delta = "[em_delta]\r\ncmd=delta.exe\r\n";
    const Row rows[] = {
        {"a key both changed, theirs", bravoAndAlpha, bravoTheirs, kCompanion, "em_bravo", Answer::No,
         "[em_bravo]\r\ncmd=theirs.exe\r\nmenu=Bravo tip\r\n", alphaSection + kCompanion},
        {"a key both changed, mine", bravoAndAlpha, bravoTheirs, kCompanion, "em_bravo", Answer::Yes,
         "[em_bravo]\r\ncmd=mine.exe\r\nmenu=Bravo tip\r\n", alphaSection + kCompanion},
        {"deleted here, moved into Usercmd.ini there, mine",
         [this] {
             select(QStringLiteral("em_Extended_Command_4"));
             w->mnuEditDelete_Click();
         },
         QByteArray(kUsercmd) + "[em_Extended_Command_4]\r\ncmd=charlie.exe\r\n", delta, "em_Extended_Command_4",
         Answer::Yes, kUsercmd, delta},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putSettings("[Common]\r\nTCRestartDelay=20\r\n[Lumbrel]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
        theirs(kUsercmd, kCompanion);
        startIn(3);
        row.mine();
        theirs(row.theirsUsercmd, row.theirsCompanion);
        platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/TC/usercmd.ini")), platform::WriteStep::Rename);
        {
            ScriptedResponder script;
            script.expectMessage(QString::fromLatin1(row.asked), row.answer);
            script.expectMessage(QStringLiteral("C:\\TC\\Usercmd.ini"), Answer::OK);
            EXPECT_FALSE(w->mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_EQ(usercmd(), row.theirsUsercmd);
        {
            ScriptedResponder script;
            EXPECT_TRUE(w->mnuFileSave_Click());
            EXPECT_EQ(script.messages().size(), 0u);
        }
        EXPECT_EQ(usercmd(), row.usercmd);
        EXPECT_EQ(companion(), row.companion);
        stop();
    }
    // em_alpha moved into the companion, Usercmd.ini failing; then the
    // other program changes the companion's copy, which the user moved back
    // or left: one em_alpha, where the user has it, with that change.
    struct Copy {
        const char* name;
        bool back;
        const char* from;
        const char* to;
        QByteArray usercmd, companion; // after the second save
        bool down = false;             // em_alpha below em_Extended_Command_4 before the first save
        QByteArray theirUsercmd, theirCompanion; // else as written, the copy changed
    };
    const QByteArray bravo = "[em_bravo]\r\ncmd=bravo.exe\r\nmenu=Bravo tip\r\n";
    const QByteArray alpha3 = QByteArray(alphaSection).replace("alpha.exe", "alpha3.exe");
    const Copy copies[] = {
        {"moved back while the copy's command changed", true, "cmd=alpha.exe", "cmd=alpha3.exe", alpha3 + bravo,
         kCompanion},
        {"left there while the copy is renamed", false, "[em_alpha]", "[em_alpha2]", bravo,
         QByteArray(alphaSection).replace("[em_alpha]", "[em_alpha2]") + kCompanion},
        // The copy left in Usercmd.ini is that file's, though the command
        // the other program moved in before it stood before the other copy.
        {"moved back while the copy changed and the command before it moved over", true, nullptr, nullptr,
         alpha3 + bravo + kCompanion, delta, true, bravo + kCompanion + alphaSection, alpha3 + delta},
        // Its old name is still the copy's in the companion: the command
        // is renamed, not deleted against a new one.
        {"left there while the copy left in Usercmd.ini is renamed and put first", false, nullptr, nullptr, bravo,
         QByteArray(alphaSection).replace("[em_alpha]", "[em_alpha2]") + kCompanion, false,
         QByteArray(alphaSection).replace("[em_alpha]", "[em_alpha2]") + bravo, alphaSection + kCompanion},
    };
    for (const Copy& copy : copies) {
        SCOPED_TRACE(copy.name);
        putSettings("[Common]\r\nTCRestartDelay=20\r\n[Lumbrel]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
        theirs(kUsercmd, kCompanion);
        startIn(3);
        moveToCompanion("em_alpha");
        if (copy.down) {
            select(QStringLiteral("em_alpha"));
            w->MoveItem(true);
        }
        platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/TC/usercmd.ini")), platform::WriteStep::Rename);
        {
            ScriptedResponder script;
            script.expectMessage(QStringLiteral("C:\\TC\\Usercmd.ini"), Answer::OK);
            EXPECT_FALSE(w->mnuFileSave_Click());
        }
        ASSERT_EQ(companion(), copy.down ? kCompanion + alphaSection : alphaSection + kCompanion);
        if (copy.back)
            moveToCompanion("em_alpha", "Usercmd.ini");
        if (copy.from)
            put(QStringLiteral("TC\\Language\\WCMD_ENG.INI"), QByteArray(alphaSection + kCompanion).replace(copy.from, copy.to));
        else {
            put(QStringLiteral("TC\\usercmd.ini"), copy.theirUsercmd);
            put(QStringLiteral("TC\\Language\\WCMD_ENG.INI"), copy.theirCompanion);
        }
        {
            ScriptedResponder script;
            EXPECT_TRUE(w->mnuFileSave_Click());
            EXPECT_EQ(script.messages().size(), 0u);
        }
        EXPECT_EQ(usercmd(), copy.usercmd);
        EXPECT_EQ(companion(), copy.companion);
        stop();
    }
}

// The other program deletes the companion; the save that moves em_alpha
// into it is answered OK and fails writing it, so neither file is written.
// That OK stands: the next save does not ask about the companion again, and
// asks about Usercmd.ini alone where the other program deleted that too
// since (Cancel there writes neither). It stands where the user has since
// moved every command out of the companion: those are moved, not asked
// about as commands the other program deleted.
TEST_F(QorrinTwoCommandFiles, AnOkToADeletedFileStandsAfterAFailedSave)
{
    struct Row {
        const char* name;
        bool usercmdDeleted;
        Answer answer;
        bool movedOut = false;
    };
    const Row rows[] = {
        {"nothing changed since", false, Answer::OK},
        {"Usercmd.ini deleted since, OK", true, Answer::OK},
        {"Usercmd.ini deleted since, Cancel", true, Answer::Cancel},
        {"every command moved out of the companion since", false, Answer::OK, true},
    };
    const QString made = sandbox.path(QStringLiteral("c/TC/Language/WCMD_ENG.ini"));
    // Made anew, Usercmd.ini is named as the window names it.
    const QString usercmdMade = sandbox.path(QStringLiteral("c/TC/Usercmd.ini"));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putSettings("[Common]\r\nTCRestartDelay=20\r\n[Lumbrel]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
        theirs(kUsercmd, kCompanion);
        startIn(3);
        moveToCompanion("em_alpha");
        theirs(kUsercmd, QByteArray());
        platform::failNextAtomicWriteOf(made, platform::WriteStep::Rename);
        {
            ScriptedResponder script;
            script.expectMessage(QStringLiteral("Language\\WCMD_ENG.ini was deleted by another program"), Answer::OK);
            script.expectMessage(QStringLiteral("I/O error!"), Answer::OK);
            EXPECT_FALSE(w->mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_EQ(usercmd(), QByteArray(kUsercmd));
        EXPECT_FALSE(QFile::exists(made));
        if (row.usercmdDeleted)
            theirs(QByteArray(), QByteArray());
        if (row.movedOut) {
            moveToCompanion("em_alpha", "Usercmd.ini");
            moveToCompanion("em_Extended_Command_4", "Usercmd.ini");
        }
        {
            ScriptedResponder script;
            if (row.usercmdDeleted)
                script.expectMessage(QStringLiteral("C:\\TC\\Usercmd.ini was deleted by another program"), row.answer);
            EXPECT_EQ(w->mnuFileSave_Click(), row.answer != Answer::Cancel);
            EXPECT_EQ(script.pending(), 0);
            EXPECT_EQ(script.messages().size(), row.usercmdDeleted ? 1u : 0u);
        }
        if (row.answer == Answer::Cancel) {
            EXPECT_FALSE(QFile::exists(sandbox.path(QStringLiteral("c/TC/usercmd.ini"))));
            EXPECT_FALSE(QFile::exists(usercmdMade));
            EXPECT_FALSE(QFile::exists(made));
            EXPECT_TRUE(w->DocumentChanged());
        } else if (row.movedOut) {
            // Move To puts a command first in its file.
            EXPECT_EQ(QString::fromLatin1(usercmd()),
                      QStringLiteral("[em_Extended_Command_4]\r\ncmd=charlie.exe\r\n[em_alpha]\r\ncmd=alpha.exe\r\nmenu=\r\n"
                                     "x-kept=1\r\n[em_bravo]\r\ncmd=bravo.exe\r\nmenu=Bravo tip\r\n"));
            EXPECT_FALSE(QFile::exists(made));
            EXPECT_FALSE(QFile::exists(sandbox.path(QStringLiteral("c/TC/Language/WCMD_ENG.INI"))));
            EXPECT_FALSE(w->DocumentChanged());
        } else {
            EXPECT_EQ(QString::fromLatin1(row.usercmdDeleted ? sandbox.readFile(QStringLiteral("c/TC/Usercmd.ini")) : usercmd()),
                      QStringLiteral("[em_bravo]\r\ncmd=bravo.exe\r\nmenu=Bravo tip\r\n"));
            EXPECT_EQ(QString::fromLatin1(companion()),
                      QString::fromLatin1("[em_alpha]\r\ncmd=alpha.exe\r\nmenu=\r\nx-kept=1\r\n") + QLatin1String(kCompanion));
            EXPECT_FALSE(w->DocumentChanged());
        }
        stop();
        QFile::remove(usercmdMade);
    }
}

// The other program deletes the companion and gives em_alpha the name of
// the companion's command: OK writes the companion whole, and the name is
// asked about; each answer leaves that name once, the other command taking
// the answer's side's other name for it, or going where that side has none.
TEST_F(QorrinTwoCommandFiles, ANameTheOtherProgramTookFromADeletedFileIsOneCommand)
{
    const QByteArray bravo = "[em_bravo]\r\ncmd=mine.exe\r\nmenu=Bravo tip\r\n";
    const QByteArray alpha = "[em_alpha]\r\ncmd=alpha.exe\r\nmenu=\r\nx-kept=1\r\n";
    const QByteArray alphaRenamed = QByteArray(alpha).replace("[em_alpha]", "[em_Extended_Command_4]");
    struct Row {
        Answer answer;
        QByteArray usercmd, companion;
    };
    const Row rows[] = {
        {Answer::Yes, bravo + alpha, kCompanion},
        {Answer::No, bravo + alphaRenamed, QByteArray()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer == Answer::Yes ? "mine" : "theirs");
        putSettings("[Common]\r\nTCRestartDelay=20\r\n[Lumbrel]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
        theirs(kUsercmd, kCompanion);
        startIn(3);
        select(QStringLiteral("em_bravo"));
        type(w->txtCommand, QStringLiteral("mine.exe"));
        theirs(QByteArray(kUsercmd).replace("[em_alpha]", "[em_Extended_Command_4]"), QByteArray());
        {
            ScriptedResponder script;
            script.expectMessage(QStringLiteral("was deleted by another program"), Answer::OK);
            script.expectMessage(QStringLiteral("em_Extended_Command_4: mine \"em_Extended_Command_4\""), row.answer);
            EXPECT_TRUE(w->mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
        }
        savedThenAgain(row.usercmd, row.companion);
        stop();
    }
}

// em_alpha moved into the companion, Usercmd.ini failing; then the other
// program moves the companion's copy to its end, which the user moved back
// or left. The copy it moved is the command: left, it is where the other
// program put it, once, with no question; moved back, both moved it, asked
// as such, and each answer leaves it once where that side has it. A second
// save asks nothing and changes only what the user changes.
TEST_F(QorrinTwoCommandFiles, TheCopyTheOtherProgramMovedAfterAPartlyFailedSaveIsTheCommand)
{
    const QByteArray alphaSection = "[em_alpha]\r\ncmd=alpha.exe\r\nmenu=\r\nx-kept=1\r\n";
    const QByteArray bravo = "[em_bravo]\r\ncmd=bravo.exe\r\nmenu=Bravo tip\r\n";
    const QByteArray companionAsRead = kCompanion + QByteArray("[em_delta]\r\ncmd=delta.exe\r\n");
    const char* const asked = "em_alpha: mine moved into Usercmd.ini, place 1, the other program's moved to place 3";
    struct Row {
        const char* name;
        bool back;
        Answer answer; // Yes where nothing is asked
        QByteArray usercmd, companion;
    };
    const Row rows[] = {
        {"left there", false, Answer::Yes, bravo, companionAsRead + alphaSection},
        {"moved back, mine", true, Answer::Yes, alphaSection + bravo, companionAsRead},
        {"moved back, theirs", true, Answer::No, bravo, companionAsRead + alphaSection},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putSettings("[Common]\r\nTCRestartDelay=20\r\n[Lumbrel]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
        theirs(kUsercmd, companionAsRead);
        startIn(3);
        moveToCompanion("em_alpha");
        platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/TC/usercmd.ini")), platform::WriteStep::Rename);
        {
            ScriptedResponder script;
            script.expectMessage(QStringLiteral("C:\\TC\\Usercmd.ini"), Answer::OK);
            EXPECT_FALSE(w->mnuFileSave_Click());
        }
        ASSERT_EQ(companion(), alphaSection + companionAsRead);
        if (row.back)
            moveToCompanion("em_alpha", "Usercmd.ini");
        put(QStringLiteral("TC\\Language\\WCMD_ENG.INI"), companionAsRead + alphaSection);
        {
            ScriptedResponder script;
            if (row.back)
                script.expectMessage(QString::fromLatin1(asked), row.answer);
            EXPECT_TRUE(w->mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
            EXPECT_EQ(script.messages().size(), row.back ? 1u : 0u);
        }
        savedThenAgain(row.usercmd, row.companion);
        stop();
    }
}

// The user moves a command to the end of the companion while the other program
// moves it into Usercmd.ini; Yes keeps it where the user has it: the
// companion is written, Usercmd.ini fails and keeps the other program's
// copy. That copy is the command too: the other program's rename of it
// comes into the command with no question, and the copy goes (before, the
// next save asked "mine deleted" about a command nobody deleted).
TEST_F(QorrinTwoCommandFiles, TheOtherProgramsCopyOfACommandLeftInAFileNotWrittenIsTheCommand)
{
    const QByteArray delta = "[em_delta]\r\ncmd=delta.exe\r\n[em_echo]\r\ncmd=echo.exe\r\n";
    const QByteArray charlie = kCompanion;
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Lumbrel]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
    theirs(kUsercmd, charlie + delta);
    startIn(3);
    select(QStringLiteral("em_Extended_Command_4"));
    w->mnuEditMoveDown->trigger();
    w->mnuEditMoveDown->trigger();
    put(QStringLiteral("TC\\usercmd.ini"), QByteArray(kUsercmd) + charlie);
    put(QStringLiteral("TC\\Language\\WCMD_ENG.INI"), delta);
    platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/TC/usercmd.ini")), platform::WriteStep::Rename);
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("em_Extended_Command_4: mine moved"), Answer::Yes);
        script.expectMessage(QStringLiteral("C:\\TC\\Usercmd.ini"), Answer::OK);
        EXPECT_FALSE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(companion(), delta + charlie);
    EXPECT_EQ(usercmd(), QByteArray(kUsercmd) + charlie);
    // The other program renames its copy.
    put(QStringLiteral("TC\\usercmd.ini"), QByteArray(kUsercmd) + QByteArray(charlie).replace("em_Extended_Command_4", "em_t2"));
    {
        ScriptedResponder script;
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.messages().size(), 0u);
    }
    savedThenAgain(kUsercmd, delta + QByteArray(charlie).replace("em_Extended_Command_4", "em_t2"));
    stop();
}

} // namespace

// A save that reads a user-command file back (another program changed
// another command) makes that file's nodes anew: the selection and the
// pane stay on the command the user edits, and the next typing edits it,
// never the command that now holds the old record.
// The save reads the file again: the selection stays on its command, and each
// command shows its own picture again, as at its first showing.
TEST_F(QorrinSave, TheCommandBeingEditedStaysSelectedWhenTheSaveReadsItsFileAgain)
{
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Lumbrel]\r\nAlwaysExport=0\r\nAlwaysRemindMe=0\r\n");
    start({QStringLiteral("/e")});
    qorrin::frmMain* w = window();
    const auto named = [w](const char* text) {
        for (const Node& node : w->TreeView1->nodes())
            if (node->text() == QLatin1String(text))
                return node;
        return Node();
    };
    const Node console = named("em_console");
    ASSERT_TRUE(console);
    console->parent()->setExpanded(true);
    const QString packPicture = named("em_pack_zip")->image().toString();
    const QString consolePicture = console->image().toString();
    EXPECT_EQ(packPicture, qorrin::ImageInternalCommand);
    EXPECT_NE(consolePicture, packPicture);
    emit w->TreeView1->nodeClick(console);
    w->txtParameters->setText(QStringLiteral("X"));
    QByteArray text = sandbox.readFile(QStringLiteral("c/TC/usercmd.ini"));
    text.replace("[em_notes]\r\ncmd=notepad.exe\r\n", "[em_notes]\r\ncmd=theirs.exe\r\n");
    sandbox.writeFile(QStringLiteral("c/TC/usercmd.ini"), text);
    ASSERT_TRUE(w->mnuFileSave_Click());
    const Node selected = w->Document()->mtvSelectedNode;
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->text(), QStringLiteral("em_console"));
    EXPECT_EQ(w->TreeView1->selectedItem(), selected);
    EXPECT_EQ(w->txtParameters->text(), QStringLiteral("X"));
    EXPECT_EQ(named("em_pack_zip")->image().toString(), packPicture);
    EXPECT_EQ(named("em_console")->image().toString(), consolePicture);
    w->txtParameters->setText(QStringLiteral("XY"));
    ASSERT_TRUE(w->mnuFileSave_Click());
    const QByteArray written = sandbox.readFile(QStringLiteral("c/TC/usercmd.ini"));
    EXPECT_TRUE(written.contains("[em_notes]\r\ncmd=theirs.exe\r\nparam=\"%P%N\"\r\n")) << written.constData();
    EXPECT_TRUE(written.contains("button=cmd.exe,0\r\nparam=XY\r\n[em_pack_zip]")) << written.constData();
}
