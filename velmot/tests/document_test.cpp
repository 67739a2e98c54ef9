#include "velmot/tests/VelmotFixture.h"

#include "common/cRecentFiles.h"
#include "common/mSettings.h"
#include "platform/core/fileio.h"
#include "platform/ui/screen.h"

#include "platform/ui/controls.h"
#include "platform/ui/testing/scripted_responder.h"
#include "platform/ui/testing/label_editor.h"
#include "common/mSettingsFileCheck.h"
#include "testsupport/cutoffsave.h"
#include "testsupport/editor/WatchingResponder.h"
#include "testsupport/editor/WrongSettingsFiles.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

#include <optional>

#include <sys/stat.h>

#include <functional>

namespace {

using platform::ui::Answer;
using velmot::frmMain;
using velmot::test::VelmotWindowTest;

class VelmotDocument : public VelmotWindowTest {};

TEST_F(VelmotDocument, OpenAnExistingBarAndANewOne)
{
    put("Bars\\two.bar", "[Buttonbar]\r\nButtoncount=2\r\nbutton1=a.ico\r\ncmd1=cm_A\r\nbutton2=\r\n");
    frmMain& w = start();
    // An existing bar, the question asked (ShowMainBarMsg 1), answered No.
    script.expectOpen(QStringLiteral("C:\\Bars\\two.bar")).expectMessage("new main button bar", Answer::No);
    w.mnuFileOpen_Click();
    EXPECT_EQ(children(w.mtvRootNode), (QStringList{"t2:cm_A", "t1:"}));
    EXPECT_EQ(window().RecentFiles->ListItems(1), QStringLiteral("C:\\Bars\\two.bar"));
    EXPECT_EQ(script.pending(), 0);

    // A new name: a bar of one separator, only its two keys written; Yes
    // makes it the host's main bar in stored form.
    script.expectOpen(QStringLiteral("C:\\TC\\new.bar")).expectMessage("new main button bar", Answer::Yes);
    w.mnuFileOpen_Click();
    EXPECT_EQ(bytesOf("C:\\TC\\new.bar"), QByteArray("[Buttonbar]\r\nButtoncount=1\r\niconic1=0\r\n"));
    EXPECT_EQ(children(w.mtvRootNode), QStringList{"t1:"});
    EXPECT_FALSE(w.mblnChanged);
    EXPECT_TRUE(bytesOf("C:\\TC\\wincmd.ini").contains("Buttonbar=%Commander_Path%\\new.bar\r\n"));

    // Now the main bar itself: no question.
    script.expectOpen(QStringLiteral("C:\\TC\\new.bar"));
    w.mnuFileOpen_Click();
    EXPECT_EQ(script.pending(), 0);
}

// A bar whose name the suite settings file cannot hold opens, and that its
// name cannot go into the recent files is told over the bar shown.
TEST_F(VelmotDocument, ARecentFileTheSettingsCannotHoldIsToldOverTheBar)
{
    put("Bars\\кнопки.bar", "[Buttonbar]\r\nButtoncount=1\r\nbutton1=a.ico\r\ncmd1=cm_A\r\n");
    frmMain& w = start();
    std::vector<bool> treeShown;
    orvane::test::WatchingResponder watching{[&] { treeShown.push_back(w.TreeView1->isVisible()); }};
    watching.expectOpen(QStringLiteral("C:\\Bars\\кнопки.bar"))
        .expectMessage(QStringLiteral("cannot hold"), Answer::OK)
        .expectMessage(QStringLiteral("new main button bar"), Answer::No);
    w.mnuFileOpen_Click();
    EXPECT_EQ(watching.pending(), 0);
    EXPECT_EQ(treeShown, (std::vector<bool>{true, true}));
    EXPECT_EQ(children(w.mtvRootNode), QStringList{"t2:cm_A"});
}

TEST_F(VelmotDocument, TheMainBarQuestionFollowsShowMainBarMsgAndShift)
{
    put("Bars\\two.bar", "[Buttonbar]\r\nButtoncount=1\r\nbutton1=a.ico\r\ncmd1=cm_A\r\n");
    putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\nShowMainBarMsg=0\r\n");
    frmMain& w = start();
    script.expectOpen(QStringLiteral("C:\\Bars\\two.bar"));
    w.mnuFileOpen_Click(); // no question
    EXPECT_EQ(script.pending(), 0);
    const auto previous = platform::ui::setShiftStateSource([] { return int(platform::ui::ShiftMask); });
    script.expectOpen(QStringLiteral("C:\\Bars\\two.bar")).expectMessage("new main button bar", Answer::No);
    w.mnuFileOpen_Click();
    platform::ui::setShiftStateSource(previous);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(bytesOf("C:\\TC\\wincmd.ini").contains("Buttonbar=%COMMANDER_PATH%\\default.bar"));
}

TEST_F(VelmotDocument, AMissingRecentFileIsDroppedAndTheListSaved)
{
    putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\nRecentFiles1=C:\\Bars\\gone.bar\r\n");
    frmMain& w = start();
    ASSERT_EQ(w.RecentFiles->ListItems(2), QStringLiteral("C:\\Bars\\gone.bar"));
    script.expectMessage(QStringLiteral("Cannot find this file C:\\Bars\\gone.bar\n\nPlease verify"), Answer::OK);
    w.OpenRecentFile(2);
    EXPECT_TRUE(IsDataNotFound(w.RecentFiles->ListItems(2)));
    EXPECT_FALSE(bytesOf("C:\\Program\\orvane tc editors.ini").contains("gone.bar"));
}

TEST_F(VelmotDocument, ImportWritesOnlyTheReceivingBar)
{
    put("Bars\\more.bar", "[Buttonbar]\r\nButtoncount=1\r\nbutton1=b.ico\r\ncmd1=cm_B\r\nmenu1=More\r\n");
    frmMain& w = start();
    const QByteArray tools = bytesOf("C:\\TC\\tools.bar");
    const QByteArray more = bytesOf("C:\\Bars\\more.bar");
    script.expectOpen(QStringLiteral("C:\\Bars\\more.bar"), "Import");
    w.mnuFileImport_Click();
    EXPECT_EQ(w.mtvRootNode->children(), 10);
    EXPECT_EQ(w.mtvSelectedNode->text(), QStringLiteral("More"));
    EXPECT_TRUE(w.mblnChanged);
    EXPECT_EQ(w.ChangedFilesList(), QStringLiteral("C:\\TC\\default.bar\r\n"));
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_TRUE(bytesOf("C:\\TC\\default.bar").contains("Buttoncount=10\r\n"));
    EXPECT_TRUE(bytesOf("C:\\TC\\default.bar").contains("menu10=More\r\n"));
    EXPECT_EQ(bytesOf("C:\\TC\\tools.bar"), tools);
    EXPECT_EQ(bytesOf("C:\\Bars\\more.bar"), more);
    EXPECT_FALSE(w.mblnChanged);
}

// The question names one file on its line, two each on a line of their own,
// the host settings file alone when only the appearance changed.
TEST_F(VelmotDocument, TheSaveQuestionListsTheChangedFiles)
{
    frmMain& w = start();
    changeMainBar();
    EXPECT_EQ(w.ChangedFilesList(), QStringLiteral("C:\\TC\\default.bar\r\n"));
    const platform::ui::Node tools = w.mtvRootNode->childNodes().at(6); // after the new separator
    w.mtvSelectedNode = tools->child();
    w.mnuEditAddseparator_Click();
    EXPECT_EQ(w.ChangedFilesList(), QStringLiteral("\r\nC:\\TC\\default.bar\r\nC:\\TC\\tools.bar\r\n"));
    script.expectMessage(QStringLiteral("Save changes to \r\nC:\\TC\\default.bar\r\nC:\\TC\\tools.bar\r\n"), Answer::No);
    EXPECT_EQ(w.AskSaveChanges(), frmMain::SaveAnswer::No);

    // Only the appearance: the host settings file.
    script.expectMessage(QStringLiteral("Save changes to"), Answer::No);
    stop();
    frmMain& again = start();
    again.chkXP->setCheckState(Qt::Unchecked);
    EXPECT_EQ(again.ChangedFilesList(), QStringLiteral("C:\\TC\\wincmd.ini\r\n"));
    const QByteArray bar = bytesOf("C:\\TC\\default.bar");
    script.expectMessage(QStringLiteral("Save changes to C:\\TC\\wincmd.ini\r\n"), Answer::Yes);
    EXPECT_TRUE(run->close());
    EXPECT_TRUE(bytesOf("C:\\TC\\wincmd.ini").contains("XPstyle=0\r\n"));
    EXPECT_EQ(bytesOf("C:\\TC\\default.bar"), bar);
}

TEST_F(VelmotDocument, SaveWritesOnlyMarkedBarsAndNothingWhenUnchanged)
{
    frmMain& w = start();
    const QByteArray bar = bytesOf("C:\\TC\\default.bar");
    const QByteArray tools = bytesOf("C:\\TC\\tools.bar");
    const QByteArray ini = bytesOf("C:\\TC\\wincmd.ini");
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(bytesOf("C:\\TC\\default.bar"), bar);

    const platform::ui::Node tools_ = w.mtvRootNode->childNodes().at(5);
    w.mtvSelectedNode = tools_->child();
    w.mnuEditAddseparator_Click();
    EXPECT_TRUE(w.mnuFileSave->isEnabled());
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(bytesOf("C:\\TC\\default.bar"), bar);
    EXPECT_NE(bytesOf("C:\\TC\\tools.bar"), tools);
    EXPECT_TRUE(bytesOf("C:\\TC\\tools.bar").startsWith("[Buttonbar]\r\nButtoncount=5\r\n"));
    EXPECT_EQ(bytesOf("C:\\TC\\wincmd.ini"), ini); // no appearance change: none of its keys
    EXPECT_FALSE(w.mnuFileSave->isEnabled());
}

TEST_F(VelmotDocument, AFailedWriteKeepsTheMarksAndSaysWhy)
{
    frmMain& w = start();
    const QByteArray bar = bytesOf("C:\\TC\\default.bar");
    changeMainBar();
    platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
    script.expectMessage(QStringLiteral("Cannot save \"C:\\TC\\default.bar\""), Answer::OK);
    EXPECT_FALSE(w.mnuFileSave_Click());
    EXPECT_TRUE(w.mblnChanged);
    EXPECT_EQ(w.Bars.ItemTable[0].Changed, -1);
    EXPECT_EQ(bytesOf("C:\\TC\\default.bar"), bar);
    // A Yes to the question whose save fails counts as Cancel.
    platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
    script.expectMessage(QStringLiteral("Save changes to"), Answer::Yes).expectMessage("default.bar\": ", Answer::OK);
    EXPECT_FALSE(run->close());
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_TRUE(bytesOf("C:\\TC\\default.bar").contains("Buttoncount=10\r\n"));
}

TEST_F(VelmotDocument, SaveAndRestartTheHost)
{
    orvane::test::FakeHost host{sandbox};
    put("TC\\Totalcmd.exe", "MZ");
    ASSERT_TRUE(host.runAsUser());
    frmMain& w = start();
    changeMainBar();
    host.recordNextStart("restart");
    w.mnuFileSavenRestartTC_Click();
    EXPECT_TRUE(bytesOf("C:\\TC\\default.bar").contains("Buttoncount=10\r\n"));
    EXPECT_EQ(host.recorded("restart"), QStringList{"/i=C:\\TC\\wincmd.ini"});
    EXPECT_EQ(AlwaysRestartTC, 0);
    // Nothing changed: the host is left alone.
    host.recordNextStart("again");
    w.mnuFileSavenRestartTC_Click();
    EXPECT_FALSE(host.recorded("again", 500).has_value());
}

// The six keys as the pane shows them and as a save writes them back.
TEST_F(VelmotDocument, AppearanceKeys)
{
    struct Row {
        const char* keys;   // the host's [Buttonbar] keys besides the main bar
        const char* size, *popup, *small;
        Qt::CheckState xp, flat, smallIcons;
    } rows[] = {
        {"", "24", "24", "16", Qt::Checked, Qt::Checked, Qt::Checked},
        {"Buttonheight=40\r\n", "35", "35", "16", Qt::Checked, Qt::Checked, Qt::Checked},
        {"Buttonheight=\r\n", "-5", "-5", "16", Qt::Checked, Qt::Checked, Qt::Checked},
        {"XPstyle=2\r\nSmallIcons=0\r\nPopupIconSize=48\r\n", "24", "48", "16", Qt::PartiallyChecked, Qt::Checked,
         Qt::Unchecked},
        {"XPstyle=7\r\nFlatIcons=0\r\n", "24", "24", "16", Qt::Unchecked, Qt::Unchecked, Qt::Checked},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.keys);
        put("TC\\wincmd.ini", QByteArray("[Configuration]\r\n[Buttonbar]\r\nButtonbar=%COMMANDER_PATH%\\default.bar\r\n")
                                  + row.keys);
        frmMain& w = start();
        EXPECT_EQ(w.cboIconSize->currentText(), row.size);
        EXPECT_EQ(w.cboPopupIconSize->currentText(), row.popup);
        EXPECT_EQ(w.cboIconSizeSmall->currentText(), row.small);
        EXPECT_EQ(w.chkXP->checkState(), row.xp);
        EXPECT_EQ(w.chkFlatIcons->checkState(), row.flat);
        EXPECT_EQ(w.chkSmallIcons->checkState(), row.smallIcons);
        EXPECT_EQ(w.cboIconSizeSmall->isEnabled(), row.smallIcons == Qt::Checked);
        EXPECT_FALSE(w.mblnChanged);
        EXPECT_FALSE(w.mblnAppearanceChanged);
        stop();
    }

    // Typed sizes are written plus 5, a text without a number as 5, and the
    // pane shows what the host reads of it; the keys the user left alone
    // stay as the file has them (XPstyle=7, which the box cannot show,
    // included) or absent, but for the popup size, which without its key
    // would follow the new size: the 24 the pane showed is written.
    struct Typed {
        const char* typed;
        const char* stored;
        const char* shown;
    };
    for (const Typed& t : {Typed{"32", "Buttonheight=37", "32"}, Typed{"abc", "Buttonheight=5", "0"},
                           Typed{"32.4", "Buttonheight=37", "32"}}) {
        SCOPED_TRACE(t.typed);
        const QByteArray before = "[Buttonbar]\r\nButtonbar=%COMMANDER_PATH%\\default.bar\r\nXPstyle=7\r\n";
        put("TC\\wincmd.ini", before);
        frmMain& w = start();
        w.cboIconSize->setEditText(QString::fromLatin1(t.typed));
        EXPECT_TRUE(w.mnuFileSave->isEnabled());
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(bytesOf("C:\\TC\\wincmd.ini").toStdString(),
                  (before + t.stored + "\r\nPopupIconSize=24\r\n").toStdString());
        EXPECT_EQ(w.cboIconSize->currentText(), QString::fromLatin1(t.shown));
        EXPECT_EQ(w.cboPopupIconSize->currentText(), QStringLiteral("24"));
        stop();
    }

    // Clearing Small icons disables its size box; the pane toggle is no change.
    frmMain& w = start();
    w.chkSmallIcons->setCheckState(Qt::Unchecked);
    EXPECT_FALSE(w.cboIconSizeSmall->isEnabled());
    w.SetDocumentChanged(false);
    w.mblnAppearanceChanged = false;
    w.mnuViewShowBarOptions_Click();
    EXPECT_FALSE(w.picBarOptions->isVisible());
    EXPECT_FALSE(w.mnuFileSave->isEnabled());
    EXPECT_TRUE(bytesOf("C:\\Program\\orvane tc editors.ini").contains("ButtonBarOptionsVisible=0\r\n"));
}

} // namespace

namespace {

// Files that are no bar, chosen in Open, in the recent files or on the
// command line: refused with a message naming the file (Windows form) and
// why; the loaded bar stays, nothing is written, no main-bar question.
// The settings file found at start is checked as one the user names: told,
// and no appearance key is ever written into it.
TEST_F(VelmotDocument, AWrongFileFoundAtStartIsRefusedAndNothingIsWrittenIntoIt)
{
    orvane::test::ForEachWrongSettingsFileFoundAtStart(sandbox, [this](const QString& path) {
        script.expectMessage(path + QStringLiteral("\r\n\r\nis not a settings file"), Answer::OK);
        frmMain& w = start();
        EXPECT_EQ(script.pending(), 0);
        // The appearance has no file to go to: shown, not offered, and said why.
        EXPECT_FALSE(w.cboIconSize->isEnabled());
        EXPECT_FALSE(w.chkXP->isEnabled());
        EXPECT_TRUE(w.Frame1->toolTip().contains(QStringLiteral("none is in use")));
        QTest::mouseClick(w.chkFlatIcons, Qt::LeftButton);
        EXPECT_FALSE(w.mblnChanged);
        // A bar's change is saved without a word about the appearance.
        const QString bar = QStringLiteral("C:\\TC\\default.bar");
        const QByteArray before = bytesOf(bar);
        changeMainBar();
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_FALSE(w.mblnChanged);
        EXPECT_NE(bytesOf(bar), before);
        put("TC\\default.bar", before);
        // Another bar opens without the main-bar question: that key has no file either.
        script.expectOpen(QStringLiteral("C:\\TC\\tools.bar"));
        w.mnuFileOpen_Click();
        EXPECT_EQ(script.pending(), 0); // an unexpected question fails the test
        EXPECT_EQ(w.mstrCurrentBarFile, QStringLiteral("C:\\TC\\tools.bar"));
        stop();
    });
}

TEST_F(VelmotDocument, FilesThatAreNoBarAreRefusedByName)
{
    put("Bars\\junk.bar", QByteArray("\x7f" "ELF\x02\x01\x01\x00 garbage \xff\xfe\x00", 20));
    put("Bars\\folder.bar\\x.txt", "x");
    ASSERT_EQ(::mkfifo(sandbox.path("c/Bars/pipe.bar").toLocal8Bit().constData(), 0600), 0);
    frmMain& w = start();
    const QStringList loaded = children(w.mtvRootNode);
    const QByteArray ini = bytesOf("C:\\TC\\wincmd.ini");
    struct Row {
        const char* file;
        const char* says;
    };
    const Row rows[] = {
        {"C:\\TC\\wincmd.ini", "C:\\TC\\wincmd.ini is not a button bar: its [Buttonbar] section has neither"},
        {"C:\\TC\\usercmd.ini", "C:\\TC\\usercmd.ini is not a button bar: it has no [Buttonbar] section"},
        {"C:\\Bars\\junk.bar", "C:\\Bars\\junk.bar is not a button bar"},
        {"C:\\Bars\\folder.bar", "\"C:\\Bars\\folder.bar\": it is not a file"},
        {"C:\\Bars\\pipe.bar", "\"C:\\Bars\\pipe.bar\": it is not a file"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        script.expectOpen(QString::fromLatin1(row.file)).expectMessage(QString::fromLatin1(row.says), Answer::OK);
        w.mnuFileOpen_Click();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(children(w.mtvRootNode), loaded);
        EXPECT_EQ(bytesOf("C:\\TC\\wincmd.ini"), ini);
    }
    stop();

    // On the command line: the message, then the host's main bar.
    script.expectMessage("C:\\TC\\wincmd.ini is not a button bar", Answer::OK);
    frmMain& again = start(QStringLiteral("C:\\TC\\wincmd.ini"));
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(children(again.mtvRootNode), loaded);
    EXPECT_EQ(bytesOf("C:\\TC\\wincmd.ini"), ini);
}

// The stray far line of a small bar counts as nothing: the bar reads its
// one button, and a save adds its own lines and keeps the stray one.
TEST_F(VelmotDocument, AFarNumberedLineIsNoItem)
{
    const QByteArray text = "[Buttonbar]\r\nButtoncount=1\r\nbutton1=cmd.exe\r\ncmd1=cm_SrcShort\r\nbutton999999999=x\r\n";
    put("Bars\\stray.bar", text);
    frmMain& w = start(QStringLiteral("C:\\Bars\\stray.bar"));
    EXPECT_EQ(children(w.mtvRootNode), QStringList{"t2:cm_SrcShort"});
    changeMainBar();
    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(bytesOf("C:\\Bars\\stray.bar"),
              "[Buttonbar]\r\nButtoncount=2\r\nbutton1=cmd.exe\r\ncmd1=cm_SrcShort\r\nbutton2=\r\niconic2=0\r\n"
              "button999999999=x\r\n");
}

// A main bar of more items than the editor reads is not opened: no item
// is shown or made, the status bar says so, and no save writes it.
TEST_F(VelmotDocument, ABarOverTheItemLimitIsNotOpened)
{
    const QByteArray text = "[Buttonbar]\r\nButtoncount=20000\r\nbutton1=a.ico\r\ncmd1=cm_A\r\n";
    put("TC\\default.bar", text);
    script.expectMessage("C:\\TC\\default.bar holds more than 10000 items", Answer::OK);
    frmMain& w = start();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(w.mtvRootNode->children(), 0);
    EXPECT_FALSE(w.mblnChanged);
    EXPECT_TRUE(w.StatusBar1->isVisible());
    EXPECT_TRUE(w.StatusBar1->panel(1)->text().contains("C:\\TC\\default.bar")) << w.StatusBar1->panel(1)->text().toStdString();
    w.mtvSelectedNode = w.mtvRootNode;
    w.mnuEditAddseparator_Click();
    w.Bars.ItemTable[0].Changed = -1;
    w.SetDocumentChanged(true);
    script.expectMessage("C:\\TC\\default.bar was not opened as a button bar", Answer::OK);
    EXPECT_FALSE(w.mnuFileSave_Click());
    EXPECT_EQ(bytesOf("C:\\TC\\default.bar"), text);
    script.expectMessage("Save changes to", Answer::No);
}

// A bar without Buttoncount: the status bar says its first save adds the
// line; a bar with one shows no note.
TEST_F(VelmotDocument, ABarWithoutCountIsNoted)
{
    put("Bars\\nocount.bar", "[Buttonbar]\r\nbutton1=a.ico\r\ncmd1=cm_A\r\n");
    frmMain& w = start(QStringLiteral("C:\\Bars\\nocount.bar"));
    EXPECT_TRUE(w.StatusBar1->isVisible());
    EXPECT_TRUE(w.StatusBar1->panel(1)->text().contains("no Buttoncount"));
    changeMainBar();
    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(bytesOf("C:\\Bars\\nocount.bar"),
              "[Buttonbar]\r\nbutton1=a.ico\r\ncmd1=cm_A\r\nbutton2=\r\niconic2=0\r\nButtoncount=2\r\n");
    stop();
    frmMain& again = start(QStringLiteral("C:\\Bars\\nocount.bar"));
    EXPECT_FALSE(again.StatusBar1->isVisible());
}

} // namespace

namespace {

// A title or command of megabytes: the tree shows a short caption, the
// record keeps the whole text, and a rename left as it was or a save with
// nothing changed loses none of it.
TEST_F(VelmotDocument, LongTextsShowShortCaptions)
{
    const QByteArray big(1024 * 1024, 'x');
    const QByteArray text = "[Buttonbar]\r\nButtoncount=2\r\nbutton1=a.ico\r\ncmd1=cm_A\r\nmenu1=" + big
        + "\r\nbutton2=b.ico\r\ncmd2=C:\\" + big + ".exe\r\n";
    put("Bars\\long.bar", text);
    frmMain& w = start(QStringLiteral("C:\\Bars\\long.bar"));
    const std::vector<platform::ui::Node> items = w.mtvRootNode->childNodes();
    ASSERT_EQ(items.size(), 2u);
    for (const platform::ui::Node& item : items) {
        EXPECT_EQ(item->text().size(), CaptionRoom + 1);
    }
    EXPECT_EQ(w.Bars.Record(items[0])->Menu.size(), big.size());

    // A rename that leaves the caption as it was keeps the title.
    w.TreeView1->setSelectedItem(items[0]);
    w.TreeView1_NodeClick(items[0]);
    bool cancel = false;
    QString same = items[0]->text();
    w.TreeView1_AfterLabelEdit(cancel, same);
    EXPECT_EQ(w.Bars.Record(items[0])->Menu.size(), big.size());
    EXPECT_FALSE(w.mblnChanged);
    // The field shows the title cut and takes no typing, which would store the cut text.
    EXPECT_TRUE(w.txtToolTip->isReadOnly());
    EXPECT_LE(w.txtToolTip->text().size(), 4097);
    EXPECT_TRUE(w.txtToolTip->toolTip().contains(QString::number(big.size())));
    EXPECT_EQ(w.txtToolTip->cursorPosition(), 0);
    w.txtToolTip->setFocus();
    QTest::keyClicks(w.txtToolTip, QStringLiteral("typed"));
    EXPECT_EQ(w.Bars.Record(items[0])->Menu.size(), big.size());
    EXPECT_FALSE(w.mblnChanged);
    // A typed title shows short too, and is saved whole.
    const QString typed = QStringLiteral("y").repeated(20000);
    w.txtToolTip->setText(typed);
    EXPECT_EQ(items[0]->text().size(), CaptionRoom + 1);
    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_TRUE(bytesOf("C:\\Bars\\long.bar").contains("\r\nmenu1=" + typed.toLatin1() + "\r\n"));
    EXPECT_TRUE(bytesOf("C:\\Bars\\long.bar").contains("\r\ncmd2=C:\\" + big + ".exe\r\n"));
}

// Renaming in place edits the whole title, never the shortened one shown.
TEST_F(VelmotDocument, RenamingALongTitleEditsItWhole)
{
    const QString whole = QString(1000, QLatin1Char('m')) + QLatin1Char('b');
    const QByteArray huge(40000, 'z');
    put("Bars\\rename.bar", "[Buttonbar]\r\nButtoncount=2\r\nbutton1=a.ico\r\ncmd1=cm_A\r\nmenu1=" + whole.toLatin1()
                             + "\r\nbutton2=b.ico\r\ncmd2=cm_B\r\nmenu2=" + huge + "\r\n");
    frmMain& w = start(QStringLiteral("C:\\Bars\\rename.bar"));
    const std::vector<platform::ui::Node> items = w.mtvRootNode->childNodes();
    ASSERT_EQ(items.size(), 2u);
    const auto edit = [&w](const platform::ui::Node& n) -> QLineEdit* {
        w.TreeView1->setSelectedItem(n);
        w.TreeView1_NodeClick(n);
        w.TreeView1->startLabelEdit();
        return platform::ui::openLabelEditor(*w.TreeView1);
    };
    const auto close = [](QLineEdit* editor, Qt::Key key) {
        QTest::keyClick(editor, key);
        QApplication::processEvents(); // the delegate commits and closes on a queued call
    };

    QLineEdit* editor = edit(items[0]);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), whole);
    close(editor, Qt::Key_Escape);
    EXPECT_EQ(items[0]->text(), ShortCaption(whole));
    EXPECT_EQ(w.Bars.Record(items[0])->Menu, whole);
    EXPECT_FALSE(w.mblnChanged);

    editor = edit(items[0]);
    ASSERT_NE(editor, nullptr);
    editor->end(false);
    editor->insert(QStringLiteral("z"));
    close(editor, Qt::Key_Return);
    EXPECT_EQ(w.Bars.Record(items[0])->Menu, whole + QLatin1Char('z'));
    EXPECT_EQ(items[0]->text(), ShortCaption(whole + QLatin1Char('z')));
    EXPECT_TRUE(w.mblnChanged);

    // Longer than an editor holds: refused and said why; the title stays whole.
    w.TreeView1->setSelectedItem(items[1]);
    w.TreeView1_NodeClick(items[1]);
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("40000 characters long"), platform::ui::Answer::OK);
        bool cancel = false;
        emit w.TreeView1->beforeLabelEdit(cancel);
        EXPECT_TRUE(cancel);
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(items[1]->text(), ShortCaption(QString::fromLatin1(huge)));

    ASSERT_TRUE(w.mnuFileSave_Click());
    const QByteArray saved = bytesOf("C:\\Bars\\rename.bar");
    EXPECT_TRUE(saved.contains("\r\nmenu1=" + whole.toLatin1() + "z\r\n"));
    EXPECT_TRUE(saved.contains("\r\nmenu2=" + huge + "\r\n"));
}

} // namespace

namespace {

// A bar the user and another program both changed since it was read: the
// user deleted its first button, the other program put one in front (or,
// in kTheirsChanged, changed the deleted one and added one at the end). The buttons merge button by
// button: a question only for the button both changed; each answer leaves
// the file as it promised and the tree as the file.
const QByteArray kShared = "[Buttonbar]\r\nButtoncount=3\r\n"
                           "button1=a.ico\r\ncmd1=cm_A\r\nbutton2=b.ico\r\ncmd2=cm_B\r\nbutton3=c.ico\r\ncmd3=cm_C\r\n"
                           "mine=keep\r\n";
const QByteArray kTheirs = "[Buttonbar]\r\nButtoncount=4\r\n"
                           "button1=x.ico\r\ncmd1=cm_X\r\nbutton2=a.ico\r\ncmd2=cm_A\r\nbutton3=b.ico\r\ncmd3=cm_B\r\n"
                           "mine=keep\r\nbutton4=c.ico\r\ncmd4=cm_C\r\n";
const QByteArray kTheirsChanged = "[Buttonbar]\r\nButtoncount=4\r\n"
                                  "button1=a.ico\r\ncmd1=cm_A2\r\nbutton2=b.ico\r\ncmd2=cm_B\r\nbutton3=c.ico\r\ncmd3=cm_C\r\n"
                                  "mine=keep\r\nbutton4=x.ico\r\ncmd4=cm_X\r\n";

class VelmotAnotherProgram : public VelmotWindowTest {
protected:
    frmMain& open(const QByteArray& bar)
    {
        put("Bars\\shared.bar", bar);
        putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\nShowFileIcon=0\r\n");
        return start(QStringLiteral("C:\\Bars\\shared.bar"));
    }
    void deleteFirst()
    {
        frmMain& w = window();
        w.mtvSelectedNode = w.mtvRootNode->child();
        w.TreeView1->setSelectedItem(w.mtvSelectedNode);
        w.DeleteSelectedItem();
    }
    QString bar() const { return QString::fromLatin1(bytesOf(QStringLiteral("C:\\Bars\\shared.bar"))); }
    // Closes the window without its question about unsaved changes.
    void close()
    {
        window().SetDocumentChanged(false);
        stop();
    }
};

TEST_F(VelmotAnotherProgram, BothChangedTheButtonsEachAnswer)
{
    const QByteArray merged = "[Buttonbar]\r\nButtoncount=3\r\nbutton1=x.ico\r\ncmd1=cm_X\r\n"
                              "button2=b.ico\r\ncmd2=cm_B\r\nbutton3=c.ico\r\ncmd3=cm_C\r\nmine=keep\r\n";
    struct Row {
        const char* name;
        QByteArray theirs;
        std::optional<Answer> answer; // none: no question
        QByteArray file;
        QStringList tree;
        bool saved;
    };
    const Row rows[] = {
        {"a button put in front: both kept", kTheirs, std::nullopt, merged, {"t2:cm_X", "t2:cm_B", "t2:cm_C"}, true},
        {"the deleted button changed there, mine: the new one stays", kTheirsChanged, Answer::Yes,
         "[Buttonbar]\r\nButtoncount=3\r\nbutton1=b.ico\r\ncmd1=cm_B\r\nbutton2=c.ico\r\ncmd2=cm_C\r\n"
         "button3=x.ico\r\ncmd3=cm_X\r\nmine=keep\r\n",
         {"t2:cm_B", "t2:cm_C", "t2:cm_X"}, true},
        {"the deleted button changed there, theirs", kTheirsChanged, Answer::No, kTheirsChanged,
         {"t2:cm_A2", "t2:cm_B", "t2:cm_C", "t2:cm_X"}, true},
        {"the deleted button changed there, cancel", kTheirsChanged, Answer::Cancel, kTheirsChanged,
         {"t2:cm_B", "t2:cm_C"}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        frmMain& w = open(kShared);
        deleteFirst();
        put("Bars\\shared.bar", row.theirs);
        if (row.answer)
            script.expectMessage(QStringLiteral("cm_A: mine deleted, the other program's \"cm_A2\""),
                                 *row.answer);
        EXPECT_EQ(w.mnuFileSave_Click(), row.saved);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(bar(), QString::fromLatin1(row.file));
        EXPECT_EQ(children(w.mtvRootNode), row.tree);
        EXPECT_EQ(w.mblnChanged, !row.saved);
        close();
    }
}

// A save that reads the bar again keeps the item the user had selected, found
// by its content where the other program's button moved it.
TEST_F(VelmotAnotherProgram, TheSelectionStaysOnItsItemWhenTheBarIsReadAgain)
{
    for (const char* cmd : {"cm_B", "cm_C"}) {
        SCOPED_TRACE(cmd);
        frmMain& w = open(kShared);
        deleteFirst();
        platform::ui::Node pick;
        for (const platform::ui::Node& child : w.mtvRootNode->childNodes())
            if (child->text().trimmed() == QLatin1String(cmd))
                pick = child;
        ASSERT_TRUE(pick);
        w.mtvSelectedNode = pick;
        w.TreeView1->setSelectedItem(pick);
        put("Bars\\shared.bar", kTheirs);
        ASSERT_TRUE(w.mnuFileSave_Click());
        ASSERT_EQ(children(w.mtvRootNode), (QStringList{"t2:cm_X", "t2:cm_B", "t2:cm_C"}));
        ASSERT_TRUE(w.mtvSelectedNode && w.mtvSelectedNode->isValid());
        EXPECT_EQ(w.mtvSelectedNode->text().trimmed(), QLatin1String(cmd));
        ASSERT_TRUE(w.TreeView1->selectedItem());
        EXPECT_EQ(w.TreeView1->selectedItem()->text().trimmed(), QLatin1String(cmd));
        EXPECT_EQ(w.txtCommand->text(), QLatin1String(cmd));
        close();
    }
}

// After "keep theirs" the window is the file: the next save starts from it,
// undoes nothing of theirs and leaves no stale numbered key behind.
TEST_F(VelmotAnotherProgram, KeepTheirsThenASecondSave)
{
    frmMain& w = open(kShared);
    deleteFirst();
    put("Bars\\shared.bar", kTheirsChanged);
    script.expectMessage(QStringLiteral("was changed by another program"), Answer::No);
    ASSERT_TRUE(w.mnuFileSave_Click());
    // Now the user deletes the other program's first button.
    deleteFirst();
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(bar(), QString::fromLatin1("[Buttonbar]\r\nButtoncount=3\r\n"
                                "button1=b.ico\r\ncmd1=cm_B\r\nbutton2=c.ico\r\ncmd2=cm_C\r\nbutton3=x.ico\r\ncmd3=cm_X\r\n"
                                "mine=keep\r\n"));
    EXPECT_EQ(children(w.mtvRootNode), (QStringList{"t2:cm_B", "t2:cm_C", "t2:cm_X"}));
    EXPECT_FALSE(w.mblnChanged);
}

// Keys a renumbering brings to a position that had none stand in its
// item's block, not after the user's own keys at the section's end.
TEST_F(VelmotAnotherProgram, KeysARenumberingMovesStayInTheirItemsBlock)
{
    frmMain& w = open("[Buttonbar]\r\nButtoncount=2\r\nbutton1=a.ico\r\ncmd1=cm_A\r\n"
                      "button2=b.ico\r\ncmd2=\"C:\\Tools\\b.exe\"\r\niconic2=1\r\nmenu2=B\r\nmine=keep\r\n");
    deleteFirst();
    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(bar(), QString::fromLatin1("[Buttonbar]\r\nButtoncount=1\r\nbutton1=b.ico\r\ncmd1=\"C:\\Tools\\b.exe\"\r\n"
                                         "iconic1=1\r\nmenu1=B\r\nmine=keep\r\n"));
    EXPECT_FALSE(w.mblnChanged);
}

// A bar file another program deleted is no key clash: OK writes the whole
// bar, Cancel nothing.
TEST_F(VelmotAnotherProgram, ADeletedBarFileIsWrittenWholeOrNotAtAll)
{
    for (const Answer answer : {Answer::Cancel, Answer::OK}) {
        SCOPED_TRACE(answer == Answer::OK ? "OK" : "Cancel");
        frmMain& w = open(kShared);
        deleteFirst();
        ASSERT_TRUE(QFile::remove(*platform::resolveHostPath(QStringLiteral("C:\\Bars\\shared.bar"))));
        script.expectMessage(QStringLiteral("was deleted by another program"), answer);
        EXPECT_EQ(w.mnuFileSave_Click(), answer == Answer::OK);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(QFile::exists(*platform::resolveHostPath(QStringLiteral("C:\\Bars\\shared.bar"))),
                  answer == Answer::OK);
        if (answer == Answer::OK)
            EXPECT_EQ(bar(), QString::fromLatin1("[Buttonbar]\r\nButtoncount=2\r\n"
                                                 "button1=b.ico\r\ncmd1=cm_B\r\nbutton2=c.ico\r\ncmd2=cm_C\r\nmine=keep\r\n"));
        EXPECT_EQ(children(w.mtvRootNode), (QStringList{"t2:cm_B", "t2:cm_C"}));
        EXPECT_EQ(w.mblnChanged, answer != Answer::OK);
        close();
    }
}

} // namespace

namespace {

// A sub-bar both changed: after "keep theirs" its items are the file's, its
// record and preview follow, and the main bar is left as it was.
TEST_F(VelmotAnotherProgram, KeepTheirsInASubBarShowsItsFile)
{
    frmMain& w = start();
    const QByteArray main = bytesOf(QStringLiteral("C:\\TC\\default.bar"));
    const platform::ui::Node tools = w.mtvRootNode->childNodes().at(5);
    ASSERT_EQ(tools->tag().toString(), velmot::TagSubBar);
    tools->setExpanded(true);
    w.TreeView1_Expand(tools);
    ASSERT_EQ(tools->children(), 4);
    w.mtvSelectedNode = tools->child();
    w.TreeView1->setSelectedItem(w.mtvSelectedNode);
    w.TreeView1_NodeClick(w.mtvSelectedNode);
    w.DeleteSelectedItem();
    const QByteArray theirs = "[Buttonbar]\r\nButtoncount=2\r\nbutton1=x.ico\r\ncmd1=cm_X\r\nmenu1=X\r\n"
                              "button2=y.ico\r\ncmd2=cm_Y\r\nmenu2=Y\r\n";
    put("TC\\tools.bar", theirs);
    script.expectMessage(QStringLiteral("was changed by another program"), Answer::No);
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(bytesOf(QStringLiteral("C:\\TC\\tools.bar")), theirs);
    EXPECT_EQ(bytesOf(QStringLiteral("C:\\TC\\default.bar")), main);
    ASSERT_TRUE(tools->isValid());
    EXPECT_EQ(children(tools), (QStringList{"t2:X", "t2:Y"}));
    EXPECT_EQ(w.Bars.Record(tools->child())->Cmd, QStringLiteral("cm_X"));
    // The pane stands on an item of the bar, the preview shows that bar.
    ASSERT_TRUE(w.mtvSelectedNode && w.mtvSelectedNode->isValid());
    EXPECT_EQ(w.mtvSelectedNode->parent(), tools);
    EXPECT_EQ(w.tlbPreview->count(), 2);
    EXPECT_FALSE(w.mblnChanged);
}

} // namespace

namespace {

// The host's appearance keys go with the bars, against [Buttonbar] of the
// host settings file as read: a save writes the keys the user changed and
// no other, another program's value of any other key stays, one of the
// same key is asked about, and after each answer the pane shows the file.
class VelmotAppearance : public VelmotWindowTest {
protected:
    static constexpr const char* kRead = "[Configuration]\r\n[Buttonbar]\r\nButtonbar=%COMMANDER_PATH%\\default.bar\r\n"
                                         "Buttonheight=29\r\nXPstyle=1\r\nFlatIcons=1\r\n";
    frmMain& open()
    {
        put("TC\\wincmd.ini", kRead);
        return start();
    }
    QByteArray ini() const { return bytesOf("C:\\TC\\wincmd.ini"); }
    // The file as read with these keys' lines replaced.
    static QByteArray with(std::initializer_list<std::pair<const char*, const char*>> lines)
    {
        QByteArray file = kRead;
        for (const auto& [from, to] : lines)
            file.replace(from, to);
        return file;
    }
};

TEST_F(VelmotAppearance, OnlyTheChangedKeyIsWrittenAndTheHostsOtherChangeStays)
{
    frmMain& w = open();
    w.cboIconSize->setEditText(QStringLiteral("32"));
    // The host turns its flat icons off meanwhile.
    put("TC\\wincmd.ini", with({{"FlatIcons=1", "FlatIcons=0"}}));
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    // Without its key the popup size would follow the new size: the 24 the
    // pane showed is written after the section's keys.
    EXPECT_EQ(ini().toStdString(),
              with({{"FlatIcons=1", "FlatIcons=0\r\nPopupIconSize=24"}, {"Buttonheight=29", "Buttonheight=37"}}).toStdString());
    // The pane is the file.
    EXPECT_EQ(w.chkFlatIcons->checkState(), Qt::Unchecked);
    EXPECT_EQ(w.cboIconSize->currentText(), QStringLiteral("32"));
    EXPECT_FALSE(w.mblnAppearanceChanged);
    EXPECT_FALSE(w.mblnChanged);

    // A second save writes only its own change and keeps the host's.
    w.chkXP->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(ini().toStdString(), with({{"FlatIcons=1", "FlatIcons=0\r\nPopupIconSize=24"},
                                         {"Buttonheight=29", "Buttonheight=37"},
                                         {"XPstyle=1", "XPstyle=0"}})
                                       .toStdString());
}

TEST_F(VelmotAppearance, BothChangedOneKeyEachAnswerThenASecondSave)
{
    struct Row {
        const char* name;
        Answer answer;
        const char* flat;       // FlatIcons in the file after the save
        Qt::CheckState shown;   // and the box
        bool saved;
    };
    const Row rows[] = {
        {"mine", Answer::Yes, "FlatIcons=0", Qt::Unchecked, true},
        {"theirs", Answer::No, "FlatIcons=2", Qt::PartiallyChecked, true},
        {"cancel", Answer::Cancel, "FlatIcons=2", Qt::Unchecked, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        frmMain& w = open();
        w.chkFlatIcons->setCheckState(Qt::Unchecked);
        put("TC\\wincmd.ini", with({{"FlatIcons=1", "FlatIcons=2"}}));
        script.expectMessage(QStringLiteral("FlatIcons"), row.answer);
        EXPECT_EQ(w.mnuFileSave_Click(), row.saved);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(ini(), with({{"FlatIcons=1", row.flat}}));
        EXPECT_EQ(w.chkFlatIcons->checkState(), row.shown);
        EXPECT_EQ(w.mblnChanged, !row.saved);
        EXPECT_EQ(w.mblnAppearanceChanged, !row.saved);
        if (row.saved) {
            // The next save starts from the file: nothing asked, nothing of it undone.
            w.chkXP->setCheckState(Qt::Unchecked);
            EXPECT_TRUE(w.mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
            EXPECT_EQ(ini(), with({{"FlatIcons=1", row.flat}, {"XPstyle=1", "XPstyle=0"}}));
        }
        w.SetDocumentChanged(false);
        stop();
    }
}

// Notes what the window shows each time a question comes.
class WatchingResponder : public platform::ui::ScriptedResponder {
public:
    std::function<void()> onMessage;
    Answer message(const platform::ui::MessageRequest& request) override
    {
        if (onMessage)
            onMessage();
        return ScriptedResponder::message(request);
    }
};

// The user decides looking at the document: behind the question (and the
// "Saving..." window under it) the tree, the preview and the panes stay
// shown and hold the bar.
TEST_F(VelmotAnotherProgram, TheWindowStaysShownBehindTheQuestion)
{
    frmMain& w = open(kShared);
    deleteFirst();
    // The other program changed the button the user deleted.
    put("Bars\\shared.bar", QByteArray(kShared).replace("cmd1=cm_A", "cmd1=cm_Q"));
    WatchingResponder watch;
    int asked = 0;
    watch.onMessage = [&] {
        ++asked;
        const QWidget* progress = nullptr;
        for (const QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == QLatin1String("frmProgress") && top->isVisible())
                progress = top;
        EXPECT_NE(progress, nullptr); // asked while the save runs
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.TreeView1->isVisible());
        EXPECT_TRUE(w.picBarFrame->isVisible());
        EXPECT_TRUE(w.Picture1->isVisible());
        EXPECT_TRUE(w.picBarOptions->isVisible());
        EXPECT_EQ(children(w.mtvRootNode), (QStringList{"t2:cm_B", "t2:cm_C"}));
        EXPECT_EQ(w.tlbPreview->count(), 2);
    };
    watch.expectMessage(QStringLiteral("C:\\Bars\\shared.bar"), Answer::Yes);
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(watch.pending(), 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(w.TreeView1->isVisible());
    EXPECT_TRUE(w.Picture1->isVisible());
}

// An edit undone by hand, then another program's change: the save asks
// nothing and writes nothing of the bar, the file keeps theirs, and the
// window shows it, so the next save neither asks about it nor takes it back.
TEST_F(VelmotAnotherProgram, ASaveWithNoNetChangeShowsTheOtherProgramsChange)
{
    frmMain& w = open(kShared);
    const platform::ui::Node first = w.mtvRootNode->child();
    w.mtvSelectedNode = first;
    w.TreeView1->setSelectedItem(first);
    w.TreeView1_NodeClick(first);
    w.txtCommand->setText(QStringLiteral("cm_Z"));
    w.txtCommand->setText(QStringLiteral("cm_A"));
    ASSERT_TRUE(w.mblnChanged);
    const QByteArray theirs = QByteArray(kShared).replace("cmd2=cm_B", "cmd2=cm_Q");
    put("Bars\\shared.bar", theirs);
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(bar(), QString::fromLatin1(theirs));
    EXPECT_EQ(children(w.mtvRootNode), (QStringList{"t2:cm_A", "t2:cm_Q", "t2:cm_C"}));
    EXPECT_FALSE(w.mblnChanged);

    deleteFirst();
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(bar(), QString::fromLatin1("[Buttonbar]\r\nButtoncount=2\r\n"
                                         "button1=b.ico\r\ncmd1=cm_Q\r\nbutton2=c.ico\r\ncmd2=cm_C\r\nmine=keep\r\n"));
}

// The same for the appearance: a size typed and put back, the host's
// change of another key: the pane shows the host's value after the save.
TEST_F(VelmotAppearance, ASaveWithNoNetChangeShowsTheHostsValues)
{
    frmMain& w = open();
    w.cboIconSize->setEditText(QStringLiteral("32"));
    w.cboIconSize->setEditText(QStringLiteral("24"));
    ASSERT_TRUE(w.mblnChanged);
    put("TC\\wincmd.ini", with({{"FlatIcons=1", "FlatIcons=0"}}));
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(ini(), with({{"FlatIcons=1", "FlatIcons=0"}}));
    EXPECT_EQ(w.chkFlatIcons->checkState(), Qt::Unchecked);
    EXPECT_FALSE(w.mblnChanged);

    w.chkXP->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(ini(), with({{"FlatIcons=1", "FlatIcons=0"}, {"XPstyle=1", "XPstyle=0"}}));
}

// After a save the host reads every value the pane showed: a popup size the
// file lacks follows the button size, so where the save changes that size
// the popup size shown is written too; a restart shows what the save showed.
TEST_F(VelmotAppearance, TheHostReadsThePopupSizeThePaneShowed)
{
    struct Row {
        const char* name;
        const char* popupKey; // the file's PopupIconSize line, if any
        std::function<void(frmMain&)> user;
        const char* popupLine; // what the save leaves in the file; none: no such line
        const char* popupShown;
    };
    const Row rows[] = {
        {"the size changed, no popup key", "", [](frmMain& w) { w.cboIconSize->setEditText(QStringLiteral("32")); },
         "PopupIconSize=24", "24"},
        {"the size and the popup size changed alike", "",
         [](frmMain& w) {
             w.cboIconSize->setEditText(QStringLiteral("32"));
             w.cboPopupIconSize->setEditText(QStringLiteral("32"));
         },
         "PopupIconSize=32", "32"},
        {"the size changed, the popup key there", "PopupIconSize=16\r\n",
         [](frmMain& w) { w.cboIconSize->setEditText(QStringLiteral("32")); }, "PopupIconSize=16", "16"},
        {"another key changed, no popup key", "", [](frmMain& w) { w.chkXP->setCheckState(Qt::Unchecked); }, nullptr,
         "24"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put("TC\\wincmd.ini", QByteArray(kRead) + row.popupKey);
        frmMain& w = start();
        ASSERT_EQ(w.cboPopupIconSize->currentText(), QString::fromLatin1(*row.popupKey ? "16" : "24"));
        row.user(w);
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        const QByteArray saved = ini();
        if (row.popupLine)
            EXPECT_EQ(saved.count(QByteArray(row.popupLine) + "\r\n"), 1) << saved.toStdString();
        else
            EXPECT_FALSE(saved.contains("PopupIconSize")) << saved.toStdString();
        EXPECT_EQ(w.cboPopupIconSize->currentText(), QString::fromLatin1(row.popupShown));
        const QString size = w.cboIconSize->currentText();
        stop();
        frmMain& again = start();
        EXPECT_EQ(again.cboPopupIconSize->currentText(), QString::fromLatin1(row.popupShown));
        EXPECT_EQ(again.cboIconSize->currentText(), size);
        stop();
    }
}

// A blank host settings file: what Velmot's save writes into it ([Buttonbar]
// with the button height) keeps it a settings file for every editor.
TEST_F(VelmotAppearance, AnAppearanceSavedIntoABlankSettingsFileKeepsItOne)
{
    put("TC\\wincmd.ini", "");
    frmMain& w = start();
    w.cboIconSize->setEditText(QStringLiteral("32"));
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(ini().startsWith("[Buttonbar]\r\nButtonheight=37\r\n")) << ini().toStdString();
    EXPECT_TRUE(CheckHostSettingsFile(QStringLiteral("C:\\TC\\wincmd.ini")).has_value());
    stop();
    start();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(window().cboIconSize->isEnabled());
    EXPECT_EQ(window().cboIconSize->currentText(), QStringLiteral("32"));
}

// Velmot writes its appearance keys into the host settings file: a save of
// it cut off (it has a second name, so it is written in place) is told of at
// the start, before the pane reads it. Put back, the pane shows the whole
// file and a save writes into it; kept torn, the user's save writes into the
// file as it is, and no later start asks again.
TEST_F(VelmotAppearance, ACutOffSaveOfTheSettingsFileIsToldOfBeforeThePaneReadsIt)
{
    const QString host = *platform::resolveHostPath(QStringLiteral("C:\\TC\\wincmd.ini"));
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(answer == Answer::Yes ? "put back" : "kept");
        put("TC\\wincmd.ini", kRead);
        QFile::remove(host + QStringLiteral("-link"));
        ASSERT_EQ(::link(QFile::encodeName(host).constData(), QFile::encodeName(host + QStringLiteral("-link")).constData()), 0);
        // Another program's save, killed before it cut the file to its length.
        ASSERT_TRUE(orvane::test::saveCutOffAt(platform::WriteStep::Rename, host,
                                               "[Configuration]\r\n[Buttonbar]\r\nButtonheight=53\r\n"));
        const QByteArray torn = ini();
        ASSERT_NE(torn, QByteArray(kRead));
        script.expectMessage(QStringLiteral("The last save of \"C:\\TC\\wincmd.ini\" was cut off"), answer);
        frmMain& w = start();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(ini(), answer == Answer::Yes ? QByteArray(kRead) : torn);
        EXPECT_EQ(w.cboIconSize->currentText(), QStringLiteral("%1").arg(answer == Answer::Yes ? 24 : 48));
        w.chkXP->setCheckState(Qt::Unchecked);
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_TRUE(ini().contains("XPstyle=0\r\n")) << ini().toStdString();
        if (answer == Answer::Yes)
            EXPECT_EQ(ini(), with({{"XPstyle=1", "XPstyle=0"}}));
        stop();
        // Nothing is left to tell of: the file's last save succeeded.
        const std::size_t asked = script.messages().size();
        start();
        EXPECT_EQ(script.messages().size(), asked);
        stop();
        EXPECT_EQ(QDir(sandbox.path(QStringLiteral("c/TC"))).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".bak-")),
                  QStringList());
    }
}

} // namespace

namespace {

// Both sides changed a bar, one of them by a move: a button stays one
// button wherever either side put it, the count the number of buttons.
// Each row: the user's edit, the other program's buttons, the question
// (none, or a part of its text and the answer), the bar after; then a
// second save (cm_B's command changed) asks nothing and changes that line
// alone.
class VelmotMoves : public VelmotAnotherProgram {
protected:
    using Buttons = std::vector<const char*>;
    // "D" is button d.ico running cm_D; "D=cm_D2" that command.
    static QByteArray buttons(const Buttons& items)
    {
        QByteArray out = "[Buttonbar]\r\nButtoncount=" + QByteArray::number(qsizetype(items.size())) + "\r\n";
        int n = 0;
        for (const char* item : items) {
            const QByteArray text(item);
            const QByteArray name = text.left(1);
            const QByteArray cmd = text.size() > 2 ? text.mid(2) : "cm_" + name;
            const QByteArray number = QByteArray::number(++n);
            out += "button" + number + "=" + name.toLower() + ".ico\r\ncmd" + number + "=" + cmd + "\r\n";
        }
        return out;
    }
    void select(const char* cmd)
    {
        frmMain& w = window();
        for (const platform::ui::Node& child : w.mtvRootNode->childNodes())
            if (child->text().trimmed() == QLatin1String(cmd)) {
                w.mtvSelectedNode = child;
                w.TreeView1->setSelectedItem(child);
                w.TreeView1_NodeClick(child);
                return;
            }
        ADD_FAILURE() << "no button " << cmd;
    }
    void up(const char* cmd, int times = 1)
    {
        select(cmd);
        for (int i = 0; i < times; ++i)
            window().MoveItem(false);
    }
};

TEST_F(VelmotMoves, AButtonStaysOneButtonWhereverEitherSideMovedIt)
{
    struct Row {
        const char* name;
        std::function<void()> mine;
        Buttons theirs;
        const char* asked; // null: no question
        Answer answer;
        Buttons file;
    };
    const Buttons four = {"A", "B", "C", "D"};
    const auto dUp = [this] { up("cm_D", 3); };
    const auto dDeleted = [this] {
        select("cm_D");
        window().DeleteSelectedItem();
    };
    const char* const twoPlaces = "[Buttonbar] cm_D: mine moved to place 1, the other program's moved to place 2";
    const Row rows[] = {
        {"D to the front, its command changed there", dUp, {"A", "B", "C", "D=cm_D2"}, nullptr, Answer::Yes,
         {"D=cm_D2", "A", "B", "C"}},
        {"B forward once, A's command changed there", [this] { up("cm_B"); }, {"A=cm_A2", "B", "C", "D"}, nullptr,
         Answer::Yes, {"B", "A=cm_A2", "C", "D"}},
        {"both moved D to the front", dUp, {"D", "A", "B", "C"}, nullptr, Answer::Yes, {"D", "A", "B", "C"}},
        {"D moved to two places, mine", dUp, {"A", "D", "B", "C"}, twoPlaces, Answer::Yes, {"D", "A", "B", "C"}},
        {"D moved to two places, theirs", dUp, {"A", "D", "B", "C"}, twoPlaces, Answer::No, {"A", "D", "B", "C"}},
        {"D deleted, moved to the front there, mine", dDeleted, {"D", "A", "B", "C"},
         "[Buttonbar] cm_D: mine deleted, the other program's moved to place 1", Answer::Yes, {"A", "B", "C"}},
        {"D deleted, moved to the front there, theirs", dDeleted, {"D", "A", "B", "C"},
         "[Buttonbar] cm_D: mine deleted, the other program's moved to place 1", Answer::No, {"D", "A", "B", "C"}},
        {"D to the front, deleted there, mine", dUp, {"A", "B", "C"},
         "[Buttonbar] cm_D: mine moved to place 1, the other program's deleted", Answer::Yes, {"D", "A", "B", "C"}},
        {"D to the front, deleted there, theirs", dUp, {"A", "B", "C"},
         "[Buttonbar] cm_D: mine moved to place 1, the other program's deleted", Answer::No, {"A", "B", "C"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        frmMain& w = open(buttons(four));
        row.mine();
        put("Bars\\shared.bar", buttons(row.theirs));
        if (row.asked)
            script.expectMessage(QString::fromLatin1(row.asked), row.answer);
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        const QByteArray file = buttons(row.file);
        EXPECT_EQ(bar(), QString::fromLatin1(file));
        QStringList tree;
        for (const char* item : row.file)
            tree << QStringLiteral("t2:") + QString::fromLatin1(QByteArray(item).size() > 2 ? QByteArray(item).mid(2)
                                                                                         : "cm_" + QByteArray(item));
        EXPECT_EQ(children(w.mtvRootNode), tree);
        EXPECT_FALSE(w.mblnChanged);
        select("cm_B");
        w.txtCommand->setText(QStringLiteral("cm_B2"));
        EXPECT_TRUE(w.mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(bar(), QString::fromLatin1(QByteArray(file).replace("=cm_B\r\n", "=cm_B2\r\n")));
        close();
    }
}

} // namespace

namespace {

// One bar reached by two names is one bar: read once (the first button
// leads to it, the other is a button that links it), and a save writes its
// file once, in place. The same for the main bar reached from a sub-bar.
TEST_F(VelmotAnotherProgram, OneBarReachedByTwoNamesIsOneBar)
{
    const QByteArray tools = "[Buttonbar]\r\nButtoncount=2\r\nbutton1=a.ico\r\ncmd1=cm_A\r\nmenu1=Alpha\r\n"
                             "button2=b.ico\r\ncmd2=%s\r\nmenu2=Back\r\n";
    auto onDrive = [](const char* windowsPath) {
        // The file's other name: its host path under Z:.
        return "Z:" + platform::resolveHostPath(QString::fromLatin1(windowsPath))->replace(QLatin1Char('/'), QLatin1Char('\\')).toLatin1();
    };
    struct Row {
        const char* name;
        QByteArray toolsAgain; // the main bar's second button to tools.bar
        QByteArray mainAgain;  // tools.bar's button back to the main bar
    };
    const Row rows[] = {
        {"the host folder's name", "%COMMANDER_PATH%\\tools.bar", "C:\\Bars\\main.bar"},
        {"another letter case", "c:\\tc\\TOOLS.BAR", "C:\\BARS\\Main.Bar"},
        {"a dot", "C:\\TC\\.\\tools.bar", "C:\\Bars\\.\\main.bar"},
        {"a folder up", "C:\\TC\\x\\..\\tools.bar", "C:\\TC\\..\\Bars\\main.bar"},
        {"another drive", onDrive("C:\\TC\\tools.bar"), onDrive("C:\\Bars\\main.bar")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put("TC\\tools.bar", QByteArray(tools).replace("%s", row.mainAgain));
        put("Bars\\main.bar", "[Buttonbar]\r\nButtoncount=2\r\nbutton1=t.ico\r\ncmd1=C:\\TC\\tools.bar\r\nmenu1=Tools\r\n"
                              "button2=t.ico\r\ncmd2=" + row.toolsAgain + "\r\nmenu2=Tools again\r\n");
        putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\nShowFileIcon=0\r\n");
        frmMain& w = start(QStringLiteral("C:\\Bars\\main.bar"));
        const QByteArray main = bytesOf(QStringLiteral("C:\\Bars\\main.bar"));
        EXPECT_EQ(children(w.mtvRootNode), (QStringList{"t3:Tools", "t2:Tools again"}));
        const platform::ui::Node bar = w.mtvRootNode->child();
        bar->setExpanded(true);
        w.TreeView1_Expand(bar);
        EXPECT_EQ(children(bar), (QStringList{"t2:Alpha", "t2:Back"}));
        // Renamed in the one bar; the file changes in that line alone.
        for (const char* title : {"Alpha2", "Alpha3"}) {
            w.mtvSelectedNode = bar->child();
            w.TreeView1->setSelectedItem(w.mtvSelectedNode);
            w.TreeView1_NodeClick(w.mtvSelectedNode);
            w.txtToolTip->setText(QString::fromLatin1(title));
            EXPECT_TRUE(w.mnuFileSave_Click());
            EXPECT_EQ(script.pending(), 0);
            EXPECT_EQ(bytesOf(QStringLiteral("C:\\TC\\tools.bar")),
                      QByteArray(tools).replace("%s", row.mainAgain).replace("menu1=Alpha", "menu1=" + QByteArray(title)));
            EXPECT_EQ(bytesOf(QStringLiteral("C:\\Bars\\main.bar")), main);
            EXPECT_FALSE(w.mblnChanged);
        }
        close();
    }
}

// One save of a bar and the host settings file's appearance keys asks one
// question, each entry named with its own file.
TEST_F(VelmotAppearance, OneQuestionNamesEachEntryWithItsFile)
{
    frmMain& w = open();
    w.chkFlatIcons->setCheckState(Qt::Unchecked);
    w.mtvSelectedNode = w.mtvRootNode->child();
    w.TreeView1->setSelectedItem(w.mtvSelectedNode);
    w.DeleteSelectedItem();
    put("TC\\wincmd.ini", with({{"FlatIcons=1", "FlatIcons=2"}}));
    put("TC\\default.bar", bytesOf(QStringLiteral("C:\\TC\\default.bar")).replace("cmd1=cm_SrcShort", "cmd1=cm_SrcThumbs"));
    script.expectMessage(QStringLiteral("The file C:\\TC\\default.bar, C:\\TC\\wincmd.ini was changed by another program "
                                        "since it was read. Entries that both this save and the other program changed (2):"
                                        "\r\nC:\\TC\\default.bar [Buttonbar] Brief view: mine deleted, the other program's "
                                        "\"Brief view\", command \"cm_SrcThumbs\""
                                        "\r\nC:\\TC\\wincmd.ini [Buttonbar] FlatIcons: mine \"0\", the other program's \"2\""),
                         Answer::Yes);
    EXPECT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(ini(), with({{"FlatIcons=1", "FlatIcons=0"}}));
    EXPECT_FALSE(bytesOf(QStringLiteral("C:\\TC\\default.bar")).contains("cm_SrcThumbs"));
}

} // namespace
