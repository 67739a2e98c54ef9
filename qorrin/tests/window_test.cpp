/*
 * Drives the editor's main window through its three modes, start menu (/s, mode 1), directory menu
 * (/d, mode 2) and extended commands (/e, mode 3), and checks what it shows, asks and stores. A
 * typical test writes settings or host files, calls start with the switches, works on window() by
 * calling its handlers directly, and calls stop before it starts again. Questions and dialogs are
 * answered by a ScriptedResponder, which has to exist with its expectations before the call that
 * asks. Results are read from the controls, from Document() and, through stored(), from the
 * settings, where kMarker stands for a key that is not there.
 */
#include "qorrin/tests/QorrinFixture.h"
#include "testsupport/editor/LayoutCheck.h"

#include "common/cRecentFiles.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/testing/scripted_responder.h"
#include "qorrin/mProgramSettings.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "platform/host/properties.h"

#include <sys/stat.h>

#include <cmath>

namespace {

using namespace orvane::test;

// Adds nothing to QorrinFixture. The empty class gives its tests a suite name of their own, as the
// other classes like it below do.
class QorrinWindow : public QorrinFixture {};

// Starts once per row and compares title, root, first entry and mode box with it. The stop() at
// the end of each round lets the next one begin with a new window.
TEST_F(QorrinWindow, StartsInEachModeWithItsDocument)
{
    struct Case {
        const char* argument;
        QString title, root, first;
        // The expected selectedIndex of the mode box, equal to the mode number. It counts from 1,
        // while itemText, used in later tests, counts from 0.
        int box;
    };
    const Case cases[] = {
        {"/s", "Orvane TC Qorrin", "Total Commander Start Menu", "Notes", 1},
        {"/d", "Orvane TC Pashko", "Total Commander Directory Menu", "Projects", 2},
        {"/e", "Orvane TC Lumbrel", "Total Commander Extended Commands", "Usercmd.ini", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        start({QString::fromLatin1(c.argument)});
        qorrin::frmMain* w = window();
        EXPECT_TRUE(w->windowTitle().startsWith(c.title)) << w->windowTitle().toStdString();
        EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral("C:\\TC\\wincmd.ini"))) << w->windowTitle().toStdString();
        EXPECT_FALSE(w->windowIcon().isNull());
        EXPECT_EQ(w->Document()->mtvRootNode->text(), c.root);
        // Ends the test here when the tree is empty, as first() must not be called on an empty
        // list.
        ASSERT_FALSE(topCaptions().isEmpty());
        EXPECT_EQ(topCaptions().first(), c.first);
        EXPECT_EQ(w->cboProgramMode->selectedIndex(), c.box);
        // One load exactly: a start that loaded the document twice would end with the same tree,
        // so the counter is what tells.
        EXPECT_EQ(w->DocumentLoads, 1);
        // A later activation reloads nothing.
        w->Form_Activate();
        EXPECT_EQ(w->DocumentLoads, 1);
        // The icon library: neither file in the host folder gives wcmicons.dll.
        EXPECT_EQ(w->IconLibraryPath, QStringLiteral("%Commander_Path%\\wcmicons.dll"));
        const QImage shot = w->grab().toImage();
        // A window painted in one flat colour would give the same pixel near the corner and in the
        // middle.
        EXPECT_NE(shot.pixelColor(5, 5), shot.pixelColor(shot.width() / 2, shot.height() / 2));
        stop();
    }
}

// What the look sets, to compare the window as started with the window
// given its whole look again.
struct Look {
    platform::ui::ToolbarBorder toolbarBorder = platform::ui::ToolbarBorder::Standard;
    bool treeLines = false;
    int frame = 0;
    QColor text, base;
    // Compared by position, so the order in which LookOf collects the controls is part of the
    // value.
    QList<QFont> fonts;
    // Two entries for each tree node, the text colour and then the background.
    QList<QColor> items;
    QRect pane, tree;
    // Compares member by member, so a field added to the struct joins the comparison by itself,
    // provided that LookOf fills it.
    bool operator==(const Look&) const = default;
};

// Copies the values out of the controls. The result does not follow the window afterwards, so a
// look taken earlier can be compared with a later one.
Look LookOf(const qorrin::frmMain& w)
{
    Look look;
    look.toolbarBorder = w.Toolbar1->border();
    look.treeLines = w.TreeView1->linesVisible();
    look.frame = w.TreeView1->frameShape();
    look.text = w.TreeView1->palette().color(QPalette::Text);
    look.base = w.TreeView1->palette().color(QPalette::Base);
    // The list type is written out because the controls are of different classes, and a plain
    // braced list of such pointers has no common type for the loop to deduce.
    for (const QWidget* control : std::initializer_list<const QWidget*>{w.txtCommand, w.txtParameters, w.txtStartPath, w.txtToolTip,
                                                                        w.txtIconFile, w.cboShortcutKeys, w.cboWindowState, w.TreeView1})
        look.fonts << control->font();
    // Colours are gathered in the tree's node order, so a missing or additional node makes two
    // looks differ as well.
    for (const platform::ui::Node& node : w.TreeView1->nodes())
        look.items << node->foreColor() << node->backColor();
    look.pane = w.Picture1->geometry();
    look.tree = w.TreeView1->geometry();
    return look;
}

// The start applies the look once, before the document loads: the window
// the user sees then is the one the whole look gives.
TEST_F(QorrinWindow, TheStartShowsTheWholeLook)
{
    struct Case {
        const char* argument;
        // Appended to a [Common] section, so a text that is not empty has to begin with its own
        // section header, or its keys would land in [Common].
        QByteArray settings;
        platform::ui::ToolbarBorder toolbarBorder;
        // The expected point size of the three path fields: 10 with nothing stored, 8 when
        // ApplyFontToCmdProperty=0 keeps the chosen font from them, and 12 from FontSize=12.
        double fieldPoints;
    };
    const Case cases[] = {
        {"/s", "", platform::ui::ToolbarBorder::Bottom, 10},
        {"/e", "", platform::ui::ToolbarBorder::Bottom, 10},
        {"/s", "[Qorrin]\r\nFlatUserInterface=0\r\nFixedBorders=0\r\nApplyFontToCmdProperty=0\r\nMenuTreeShowLines=0\r\n",
         platform::ui::ToolbarBorder::Box, 8},
        {"/d", "[Pashko]\r\nFlatUserInterface=1\r\nFixedBorders=0\r\nFontSize=12\r\n", platform::ui::ToolbarBorder::Standard, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.argument) + " " + c.settings.toStdString());
        putSettings("[Common]\r\nTCRestartDelay=20\r\n" + c.settings);
        start({QString::fromLatin1(c.argument)});
        qorrin::frmMain* w = window();
        // Has to be taken before ApplyFormLook runs below, or the comparison would set the full
        // look against itself.
        const Look started = LookOf(*w);
        EXPECT_EQ(started.toolbarBorder, c.toolbarBorder);
        for (QLineEdit* field : {w->txtCommand, w->txtParameters, w->txtStartPath})
            EXPECT_EQ(field->font().pointSizeF(), c.fieldPoints) << field->objectName().toStdString();
        // The height is given in twips and does not follow the font size of the row. At 15 twips
        // per pixel, 330 twips are 22 pixels.
        EXPECT_EQ(w->txtCommand->height(), int(std::lround(330.0 / TwipsPerPixelY)));
        // Applying the look a second time must change nothing. A difference means that the start
        // left out a part, or that a repeated call does not give the same result.
        w->ApplyFormLook();
        EXPECT_TRUE(LookOf(*w) == started);
        stop();
    }
}

} // namespace

namespace {

class QorrinStart : public QorrinFixture {};

TEST_F(QorrinStart, AFileGivenButMissingIsLookedForAsWithoutIt)
{
    // Cleared so that the search cannot take a path from the environment and has to come to the
    // message and the open dialog.
    qunsetenv("Commander_INI");
    platform::ui::ScriptedResponder script;
    // The expectations stand in the order in which the start asks: first the message that no
    // settings file was found, then the dialog, which is answered with an existing file.
    script.expectMessage(QStringLiteral("Cannot find Total Commander settings file"), platform::ui::Answer::OK)
        .expectOpen(QStringLiteral("C:\\TC\\wincmd.ini"));
    start({QStringLiteral("/i=C:\\none.ini"), QStringLiteral("/s")});
    // The path chosen in the dialog has replaced the one given with /i.
    EXPECT_EQ(WincmdIni, QStringLiteral("C:\\TC\\wincmd.ini"));
    // value(0) gives an empty string for an empty list, so a failed load shows up as a failed
    // comparison and not as an invalid access.
    EXPECT_EQ(topCaptions().value(0), QStringLiteral("Notes"));
}

TEST_F(QorrinStart, TheIconLibraryPrefersWciconex)
{
    // The presence of this file in the host folder decides. Without it,
    // StartsInEachModeWithItsDocument expects wcmicons.dll.
    put(QStringLiteral("TC\\wciconex.dll"), "MZ");
    start({QStringLiteral("/s")});
    EXPECT_EQ(window()->IconLibraryPath, QStringLiteral("%Commander_Path%\\wciconex.dll"));
}

TEST_F(QorrinStart, StoredModeWhenTheCommandLineNamesNone)
{
    // Pairs of the stored text and the mode it leads to. 2 and 3 are taken as they are, while 7,
    // which is no mode, and x, which is no number, both give mode 1.
    const std::pair<const char*, int> cases[] = {{"2", 2}, {"3", 3}, {"7", 1}, {"x", 1}};
    for (const auto& [stored, mode] : cases) {
        putSettings(QByteArray("[Common]\r\nProgramMode=") + stored + "\r\n");
        // The argument names the host file but no mode, so the stored value gets its say.
        start({QStringLiteral("/i=C:\\TC\\wincmd.ini")});
        EXPECT_EQ(window()->Mode, mode) << stored;
        EXPECT_EQ(window()->SettingsSection, qorrin::ModeSection(mode)) << stored;
        stop();
    }
}

TEST_F(QorrinStart, AnOSwitchHidesTheModeSwitching)
{
    // Several switch letters share one argument: the s chooses mode 1, and the o takes away the
    // mode box and the menu command.
    start({QStringLiteral("/sox")});
    qorrin::frmMain* w = window();
    EXPECT_EQ(w->Mode, 1);
    EXPECT_FALSE(w->cboProgramMode->isVisible());
    EXPECT_FALSE(w->mnuViewDirectoryMenu->isVisible());
    // Showing the toolbar again keeps the box hidden.
    w->mnuViewToolbar_Click();
    w->mnuViewToolbar_Click();
    EXPECT_TRUE(w->Toolbar1->isVisible());
    EXPECT_FALSE(w->cboProgramMode->isVisible());
}

class QorrinModes : public QorrinFixture {};

// Goes through the ways a mode change can end: no question for the current mode, Cancel, No, and a
// change with nothing to save.
TEST_F(QorrinModes, ChangingModeAsksOnlyWhenChanged)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    // The current mode asks nothing, changed or not.
    w->SetDocumentChanged(true, QString());
    w->mnuViewStartMenu_Click();
    EXPECT_EQ(w->Mode, 1);
    {
        // Each responder lives in a block of its own, so it is gone before the next one is set up
        // with other answers.
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("Save changes to  C:\\TC\\wincmd.ini"), platform::ui::Answer::Cancel);
        // The box already stands on 2 when its handler runs, as after a user's choice. Cancel
        // therefore has to put it back to 1, besides leaving mode, tree and changed state alone.
        w->cboProgramMode->setSelectedIndex(2);
        w->cboProgramMode_Click();
    }
    EXPECT_EQ(w->Mode, 1);
    EXPECT_EQ(w->cboProgramMode->selectedIndex(), 1);
    EXPECT_EQ(topCaptions().value(0), QStringLiteral("Notes"));
    EXPECT_TRUE(w->DocumentChanged());
    // A cancelled change must not reach the settings either, so the key is still absent.
    EXPECT_EQ(stored(QStringLiteral("Common"), QStringLiteral("ProgramMode")), kMarker);
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("Save changes to"), platform::ui::Answer::No);
        // This time the change comes from the menu, so the box has to follow the mode, and not the
        // other way round.
        w->mnuViewDirectoryMenu_Click();
    }
    EXPECT_EQ(w->Mode, 2);
    EXPECT_EQ(w->cboProgramMode->selectedIndex(), 2);
    EXPECT_EQ(topCaptions().value(0), QStringLiteral("Projects"));
    EXPECT_EQ(w->Document()->mtvRootNode->text(), QStringLiteral("Total Commander Directory Menu"));
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Orvane TC Pashko")));
    EXPECT_TRUE(w->mnuViewDirectoryMenu->isChecked());
    EXPECT_FALSE(w->mnuViewStartMenu->isChecked());
    EXPECT_EQ(stored(QStringLiteral("Common"), QStringLiteral("ProgramMode")), QStringLiteral("2"));
    // Nothing changed: the box changes mode without a question.
    w->cboProgramMode->setSelectedIndex(3);
    // No responder is set up here: answering No above threw the changes away, and the newly loaded
    // document counts as unchanged.
    w->cboProgramMode_Click();
    EXPECT_EQ(w->Mode, 3);
    EXPECT_EQ(topCaptions().value(0), QStringLiteral("Usercmd.ini"));
    EXPECT_EQ(stored(QStringLiteral("Common"), QStringLiteral("ProgramMode")), QStringLiteral("3"));
}

// Checks the key bindings and then uses trigger(), which also proves that the actions are
// connected. Most tests here call the handlers directly and would not notice a lost connection.
TEST_F(QorrinModes, FunctionKeysFiveToSevenChooseTheMode)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    const std::pair<QAction*, Qt::Key> keys[] = {
        {w->mnuViewStartMenu, Qt::Key_F5}, {w->mnuViewDirectoryMenu, Qt::Key_F6}, {w->mnuViewExtendedCommands, Qt::Key_F7}};
    for (const auto& [action, key] : keys)
        EXPECT_EQ(action->shortcut(), QKeySequence(key));
    w->mnuViewExtendedCommands->trigger();
    EXPECT_EQ(w->Mode, 3);
    w->mnuViewStartMenu->trigger();
    EXPECT_EQ(w->Mode, 1);
}

TEST_F(QorrinModes, EachModeKeepsItsOwnSettings)
{
    // Several values lie outside what the program accepts and come out changed: 50 items become
    // 200, and icon sizes 100 and 8 become 64 and 16. Only [Pashko] has a toolbar of its own, the
    // buttons a and j, so the start menu must show the default one.
    putSettings("[Common]\r\nTCRestartDelay=20\r\n"
                "[Qorrin]\r\nStartMenuMaxItems=50\r\nIconsSize=100\r\nRecentFiles1=C:\\TC\\one.ini\r\n"
                "[Pashko]\r\nDirectoryMenuMaxItems=50\r\nIconsSize=8\r\nDefaultToolbar=0\r\n"
                "ToolbarButtons=a,5,1,103,1|j,0,7,251,1\r\nRecentFiles1=C:\\TC\\two.ini\r\n");
    // Both recent files are really there, so the lists do not depend on how a missing file would
    // be treated.
    put(QStringLiteral("TC\\one.ini"), "[user]\r\nmenu1=x\r\n");
    put(QStringLiteral("TC\\two.ini"), "[DirMenu]\r\nmenu1=y\r\n");
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    EXPECT_EQ(w->MaxItems, 200);
    EXPECT_EQ(qorrin::Settings.IconsSize, 64);
    // List items count from 1. The start has opened wincmd.ini but has not put it in the list,
    // unlike the change of mode further down.
    EXPECT_EQ(w->RecentFiles()->ListItems(1), QStringLiteral("C:\\TC\\one.ini"));
    EXPECT_TRUE(buttonKeys().contains(QStringLiteral("f1")));
    w->mnuViewDirectoryMenu_Click();
    EXPECT_EQ(w->MaxItems, 200);
    EXPECT_EQ(qorrin::Settings.IconsSize, 16);
    EXPECT_EQ(buttonKeys(), (QStringList{"a", "j"}));
    // The mode's change opened the host file and so put it first.
    EXPECT_EQ(w->RecentFiles()->ListItems(1), QStringLiteral("C:\\TC\\wincmd.ini"));
    EXPECT_EQ(w->RecentFiles()->ListItems(2), QStringLiteral("C:\\TC\\two.ini"));
    // The longer list belongs to the directory menu. A second entry in [Qorrin] would mean that
    // the new list was written to the section of the mode just left.
    EXPECT_EQ(stored(QStringLiteral("Qorrin"), QStringLiteral("RecentFiles2")), kMarker);
    // Closing stores the placement in the mode's own section.
    stop();
    EXPECT_NE(stored(QStringLiteral("Pashko"), QStringLiteral("MainWindowMaxmized")), kMarker);
    // The run began in the start menu, yet closing writes nothing about the placement there: the
    // mode at closing decides. The spelling of the key is the one used in the settings.
    EXPECT_EQ(stored(QStringLiteral("Qorrin"), QStringLiteral("MainWindowMaxmized")), kMarker);
}

// Tries the bits of RestrictInterface against the modes. Bit 1 covers modes 1 and 3, bit 32 covers
// mode 2, and RestrictEdit=0 switches the check off. For example, mode 2 with the value 1 is free,
// as 1 & 32 is 0, while 33 holds both bits and restricts modes 1 and 2 alike.
TEST_F(QorrinModes, HostRestrictionAsOneTable)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    struct Case {
        int mode, restrictEdit, bits;
        bool restricted;
    };
    const Case cases[] = {
        {1, 1, 1, true},   {2, 1, 1, false}, {2, 1, 32, true}, {1, 1, 32, false},
        {3, 1, 1, true},   {1, 1, 33, true}, {2, 1, 33, true}, {1, 0, 1, false},
        {2, 0, 32, false}, {1, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.restrictEdit << " " << c.bits);
        // The file is written again for each row, as the check reads the bits from the file it is
        // given and not from the open document.
        const QString file = put(QStringLiteral("TC\\restricted.ini"),
                                 "[Configuration]\r\nRestrictInterface=" + QByteArray::number(c.bits) + "\r\n");
        // Assigned directly, without a real change of mode, so no document is loaded and no
        // question comes up between the rows.
        w->Mode = c.mode;
        qorrin::Settings.RestrictEdit = c.restrictEdit;
        platform::ui::ScriptedResponder script;
        // Mode 3 gets the start menu's wording, since the two share a bit. An unrestricted row
        // sets no expectation, because then no message is due.
        if (c.restricted)
            script.expectMessage(QStringLiteral("Access to ") + (c.mode == 2 ? "Directory Menu" : "Start Menu")
                                     + " in this file has been restricted.",
                                 platform::ui::Answer::OK);
        // With true as second argument the result is also applied to the window, which the next
        // checks read. With false, below, the call only reports.
        EXPECT_EQ(w->CheckHostRestriction(file, true), c.restricted);
        EXPECT_EQ(w->EditingEnabled(), !c.restricted);
        EXPECT_EQ(w->Toolbar1->isEnabled(), !c.restricted);
        // The tree carries the editing state in its tag, compared here as the text True or False.
        EXPECT_EQ(platform::ui::tag(w->TreeView1).toString(), c.restricted ? "False" : "True");
        EXPECT_EQ(w->mnuEdit->isEnabled(), !c.restricted);
        // Without applying, editing stays as it is.
        w->EnableEditing(true);
        // The message is expected a second time, as the check shows it also when it does not apply
        // the result.
        if (c.restricted)
            script.expectMessage(QStringLiteral("Access to"), platform::ui::Answer::OK);
        EXPECT_EQ(w->CheckHostRestriction(file, false), c.restricted);
        EXPECT_TRUE(w->EditingEnabled());
    }
    // Puts back the mode the window was started in, whatever row comes last in the table.
    w->Mode = 1;
}

TEST_F(QorrinModes, ARestrictedStartMenuIsEditableAsDirectoryMenu)
{
    const QByteArray wincmd = sandbox.readFile(QStringLiteral("c/TC/wincmd.ini"));
    // The section is put in front of the old content, which stays whole. Both menus are therefore
    // still in the file, and an empty tree can only come from the restriction.
    put(QStringLiteral("TC\\wincmd.ini"), "[Configuration]\r\nRestrictInterface=1\r\n" + wincmd);
    {
        // The message appears during the start itself, so the responder has to be ready before it.
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("Access to Start Menu in this file has been restricted."), platform::ui::Answer::OK);
        start({QStringLiteral("/s")});
    }
    qorrin::frmMain* w = window();
    EXPECT_TRUE(topCaptions().isEmpty());
    EXPECT_FALSE(w->EditingEnabled());
    // Value 1 does not cover the directory menu, so the change of mode must enable editing again
    // and load the entries.
    w->mnuViewDirectoryMenu_Click();
    EXPECT_TRUE(w->EditingEnabled());
    EXPECT_EQ(topCaptions().value(0), QStringLiteral("Projects"));
}

class QorrinClosing : public QorrinFixture {};

TEST_F(QorrinClosing, TheQuestionInTheMenuModes)
{
    for (const char* mode : {"/s", "/d"}) {
        SCOPED_TRACE(mode);
        start({QString::fromLatin1(mode)});
        window()->SetDocumentChanged(true, QString());
        platform::ui::ScriptedResponder script;
        // The expectation gives a part of the message: the same question is matched below by its
        // first words alone.
        script.expectMessage(QStringLiteral("Save changes to  C:\\TC\\wincmd.ini\r\n"), platform::ui::Answer::Cancel);
        // Cancel must make the close fail and leave the window there with its changes still
        // marked. The second attempt, answered No, then goes through.
        EXPECT_FALSE(run->close());
        ASSERT_NE(window(), nullptr);
        EXPECT_TRUE(window()->DocumentChanged());
        script.expectMessage(QStringLiteral("Save changes to"), platform::ui::Answer::No);
        EXPECT_TRUE(run->close());
        EXPECT_EQ(script.pending(), 0);
        stop();
    }
}

// Two files stand behind this mode, Usercmd.ini and a companion file. The question has to list the
// ones that changed, and each one's changed state is set through its file name.
TEST_F(QorrinClosing, TheQuestionNamesTheChangedFilesOfExtendedCommands)
{
    start({QStringLiteral("/e")});
    qorrin::frmMain* w = window();
    const QString usercmd = QStringLiteral("C:\\TC\\Usercmd.ini");
    const QString companion = w->Document()->CompanionPath;
    ASSERT_FALSE(companion.isEmpty());
    const QString ask = QStringLiteral("Save changes to\r\n\r\n");
    struct Case {
        QStringList keys;
        QString text; // empty: nothing is asked
    };
    // File names are compared without regard to case: wcmd_eng.ini and Wcmd_Eng.ini both mean the
    // companion. With both files changed, a blank line stands between the paths. Other.ini is
    // neither of them, so the document counts as changed but there is nothing to ask.
    const Case cases[] = {
        {{"Usercmd.ini"}, ask + usercmd + "\r\n"},
        {{"wcmd_eng.ini"}, ask + companion + "\r\n"},
        {{"Usercmd.ini", "Wcmd_Eng.ini"}, ask + usercmd + "\r\n\r\n" + companion + "\r\n"},
        {{"Other.ini"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.join(' ').toStdString());
        for (const QString& key : c.keys)
            w->SetDocumentChanged(true, key);
        EXPECT_TRUE(w->DocumentChanged());
        platform::ui::ScriptedResponder script;
        if (!c.text.isEmpty()) {
            script.expectMessage(c.text, platform::ui::Answer::Cancel);
            // 2 is the result for Cancel, and 0, below, the result when no question was needed.
            EXPECT_EQ(w->AskSaveChanges(), 2);
            // The whole text is compared here, as the expectation would also accept a message that
            // merely contains it, such as one that lists a further file.
            EXPECT_EQ(script.messages().back().text, c.text);
        } else {
            EXPECT_EQ(w->AskSaveChanges(), 0);
        }
        // Clears the marks of both files, so the next row starts without changes from this one.
        w->SetDocumentChanged(false, QString());
        EXPECT_FALSE(w->UsercmdChanged());
        EXPECT_FALSE(w->CompanionChanged());
    }
    // A changed file answered No closes without writing it.
    const QByteArray before = sandbox.readFile(QStringLiteral("c/TC/usercmd.ini"));
    // The mark is set without any real edit, so a file that was written anyway could show up only
    // through the comparison of its bytes.
    w->SetDocumentChanged(true, QStringLiteral("Usercmd.ini"));
    platform::ui::ScriptedResponder script;
    script.expectMessage(QStringLiteral("Save changes to"), platform::ui::Answer::No);
    EXPECT_TRUE(run->close());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/usercmd.ini")), before);
}

TEST_F(QorrinClosing, YesSavesBeforeClosing)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    w->Document()->mtvRootNode->child()->setText(QStringLiteral("Notes renamed"));
    // The node was renamed in code, so the document is marked as changed explicitly and the
    // closing question does not depend on the rename.
    w->SetDocumentChanged(true, QString());
    platform::ui::ScriptedResponder script;
    // Saving brings a second question, about the export, and it has to be answered too before the
    // window can close.
    script.expectMessage(QStringLiteral("Save changes to"), platform::ui::Answer::Yes)
        .expectMessage(QStringLiteral("Export changes to Totalcmd.inc file?"), platform::ui::Answer::No);
    EXPECT_TRUE(run->close());
    // Writes that are still held back go to disk first, since the next line reads the file itself
    // and not the settings layer.
    EXPECT_TRUE(platform::profile::flushAll().has_value());
    EXPECT_TRUE(sandbox.readFile(QStringLiteral("c/TC/wincmd.ini")).contains("menu1=Notes renamed\r\n"));
}

TEST_F(QorrinClosing, ShowAsMenuIsStoredExceptInTheDirectoryMenu)
{
    putSettings("[Qorrin]\r\nShowParametersAsMenu=1\r\n[Pashko]\r\nShowParametersAsMenu=1\r\n");
    start({QStringLiteral("/d")});
    qorrin::frmMain* w = window();
    EXPECT_TRUE(w->mnuParamContextShowAsMenu->isChecked());
    // In the directory menu the click changes the check mark for the moment and leaves the stored
    // 1 as it was.
    w->mnuParamContextShowAsMenu_Click();
    EXPECT_FALSE(w->mnuParamContextShowAsMenu->isChecked());
    EXPECT_EQ(stored(QStringLiteral("Pashko"), QStringLiteral("ShowParametersAsMenu")), QStringLiteral("1"));
    // The next set-up reads the stored value again.
    w->mnuViewStartMenu_Click();
    w->mnuViewDirectoryMenu_Click();
    EXPECT_TRUE(w->mnuParamContextShowAsMenu->isChecked());
    w->mnuViewStartMenu_Click();
    // The same click in the start menu is stored at once.
    w->mnuParamContextShowAsMenu_Click();
    EXPECT_EQ(stored(QStringLiteral("Qorrin"), QStringLiteral("ShowParametersAsMenu")), QStringLiteral("0"));
}

TEST_F(QorrinClosing, AStartThatFindsItsStatesStoredLeavesTheSettingsFileAlone)
{
    const QString file = sandbox.path(QStringLiteral("c/Program/orvane tc editors.ini"));
    // Equal content cannot show that a file was written again with the same bytes. A save that
    // replaces the file by a new one gives it another inode, and that is what is compared.
    const auto inode = [&file] {
        struct stat st{};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        return st.st_ino;
    };
    struct Case {
        const char* mode;
        QByteArray settings;
    };
    // Each row already holds the states a start would otherwise store: the install folder, the
    // toolbar and the parameter menu. The second row has the opposite values, so a start that
    // merely wrote its defaults would be noticed.
    for (const Case& c : {Case{"/s", "[Common]\r\nTCRestartDelay=20\r\nTCInstallDir=C:\\TC\r\n[Qorrin]\r\nToolbarVisible=1\r\nShowParametersAsMenu=0\r\n"},
                          Case{"/e", "[Common]\r\nTCRestartDelay=20\r\nTCInstallDir=C:\\TC\r\n[Lumbrel]\r\nToolbarVisible=0\r\nShowParametersAsMenu=1\r\n"}}) {
        SCOPED_TRACE(c.mode);
        putSettings(c.settings);
        const auto before = inode();
        start({QString::fromLatin1(c.mode)});
        // Checked before stop(), because closing writes the window's placement and would change
        // the file.
        EXPECT_EQ(settingsOnDisk(), c.settings);
        EXPECT_EQ(inode(), before) << "the file was written again";
        stop();
    }
    // Nothing stored: the start stores what it found, as before.
    putSettings("[Common]\r\nTCRestartDelay=20\r\n");
    start({QStringLiteral("/s")});
    EXPECT_EQ(stored(QStringLiteral("Common"), QStringLiteral("TCInstallDir")), QStringLiteral("C:\\TC"));
    EXPECT_EQ(stored(QStringLiteral("Qorrin"), QStringLiteral("ToolbarVisible")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("Qorrin"), QStringLiteral("ShowParametersAsMenu")), QStringLiteral("0"));
}

TEST_F(QorrinClosing, ClosingWritesPlacementToolbarAndAlwaysOnTopOnly)
{
    start({QStringLiteral("/d")});
    qorrin::frmMain* w = window();
    w->mnuViewAlwaysOnTop_Click();
    EXPECT_TRUE(w->mnuViewAlwaysOnTop->isChecked());
    // The click changes the window but stores nothing yet. The value gets to the settings on
    // closing.
    EXPECT_EQ(stored(QStringLiteral("Pashko"), QStringLiteral("AlwaysOnTop")), kMarker);
    stop();
    EXPECT_EQ(stored(QStringLiteral("Pashko"), QStringLiteral("AlwaysOnTop")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("Pashko"), QStringLiteral("ToolbarVisible")), QStringLiteral("1"));
    EXPECT_NE(stored(QStringLiteral("Pashko"), QStringLiteral("MainWindowMaxmized")), kMarker);
    // Settings that nobody changed must stay absent after closing, or the defaults of this run
    // would turn into stored values.
    for (const char* key : {"MenuTreeShowIcons", "SeparatorCaption", "IconsSize", "CurrentMenuForecolor", "AutoChangeTitle"})
        EXPECT_EQ(stored(QStringLiteral("Pashko"), QString::fromLatin1(key)), kMarker) << key;
    // The next start applies the stored state.
    start({QStringLiteral("/d")});
    EXPECT_TRUE(window()->mnuViewAlwaysOnTop->isChecked());
}

class QorrinLayout : public QorrinFixture {};

// Works out the expected layout of the pane from the heights of its controls and compares it for
// each mode, with and without the parameter list.
TEST_F(QorrinLayout, PaneRowsByMode)
{
    struct Case {
        const char* mode;
        bool showParamList;
    };
    for (const Case& c : {Case{"/s", false}, Case{"/d", false}, Case{"/d", true}, Case{"/e", false}}) {
        SCOPED_TRACE(testing::Message() << c.mode << " " << c.showParamList);
        // The setting belongs to the directory menu's section, so its value matters in the /d rows
        // alone.
        putSettings(c.showParamList ? "[Pashko]\r\nShowParamList=1\r\n" : "[Pashko]\r\nShowParamList=0\r\n");
        start({QString::fromLatin1(c.mode)});
        qorrin::frmMain* w = window();
        w->resize(700, 520);
        QCoreApplication::processEvents();
        // Called directly as well, so the layout is up to date even if the display sends no resize
        // event.
        w->Form_Resize();
        const int hC = w->txtCommand->height(), hP = w->txtParameters->height(), hS = w->txtStartPath->height(),
                  hI = w->txtIconFile->height(), hK = w->cboShortcutKeys->height();
        // The parameter row is missing in just one case: the directory menu with its parameter
        // list switched off.
        const bool noParams = w->Mode == 2 && !c.showParamList;
        // The pane is as high as its rows plus fixed gaps. With rows of 22 pixels that gives 4 *
        // 22 + 29 = 117 here, 2 * 22 + 22 = 66 without the parameters, and 5 * 22 + 32 = 142 with
        // the icon file row of mode 3.
        int H = hC + hP + hS + hK + 29;
        if (noParams)
            H = hC + hS + 22;
        else if (w->Mode == 3)
            H = hC + hP + hS + hI + hK + 32;
        EXPECT_EQ(w->Picture1->height(), H);
        // The pane ends at the client area's bottom edge.
        EXPECT_EQ(w->Picture1->y(), w->Client->height() - H);
        EXPECT_EQ(w->TreeView1->y(), w->Toolbar1->height() + 1);
        // The tree runs 6 pixels past the pane's top edge. With a toolbar 30 high and the pane at
        // 300, it starts at 31, is 275 high and ends at 306.
        EXPECT_EQ(w->TreeView1->height(), w->Picture1->y() - w->Toolbar1->height() + 5);
        EXPECT_EQ(w->txtCommand->y(), 12);
        // Without the parameter row the start path moves up into its place, directly under the
        // command.
        EXPECT_EQ(w->txtStartPath->y(), noParams ? 12 + hC + 3 : 12 + hC + 3 + hP + 3);
        EXPECT_EQ(w->txtParameters->isVisibleTo(w), !noParams);
        EXPECT_EQ(w->cboShortcutKeys->isVisibleTo(w), w->Mode == 1);
        EXPECT_EQ(w->txtIconFile->isVisibleTo(w), w->Mode == 3);
        EXPECT_EQ(w->txtToolTip->isVisibleTo(w), w->Mode == 3);
        const int L = w->txtCommand->x();
        EXPECT_EQ(w->cboWindowState->y(), H - w->cboWindowState->height() - 8);
        // The room for a field: the pane's width without the left edge, the button beside the
        // field and a margin of 6. In the directory menu with its parameter list the state box
        // takes all of it. Otherwise it starts 3 pixels past the middle, so L = 80 and W = 400
        // give 283.
        const int W = w->Picture1->width() - L - w->tlbParamList->width() - 6;
        if (w->Mode == 2 && c.showParamList) {
            EXPECT_EQ(w->cboWindowState->x(), L);
            EXPECT_EQ(w->cboWindowState->width(), W);
        } else {
            EXPECT_EQ(w->cboWindowState->x(), L + W / 2 + 3);
        }
        EXPECT_EQ(w->Label2[2]->text(), w->Mode == 2 ? QStringLiteral("&Target path:") : QStringLiteral("&Start path:"));
        // With the toolbar hidden the tree starts one pixel down; the command stores it at once.
        w->mnuViewToolbar_Click();
        EXPECT_EQ(w->TreeView1->y(), 1);
        EXPECT_EQ(stored(w->SettingsSection, QStringLiteral("ToolbarVisible")), QStringLiteral("0"));
        w->mnuViewToolbar_Click();
        EXPECT_EQ(w->TreeView1->y(), w->Toolbar1->height() + 1);
        EXPECT_EQ(stored(w->SettingsSection, QStringLiteral("ToolbarVisible")), QStringLiteral("1"));
        stop();
    }
}

// With the toolbar on, the tree begins below it, never over it, also where
// the layout ran while the window was not shown (the load step lays it out
// before the first showing, and a display that then sends no resize keeps it).
TEST_F(QorrinLayout, TheToolbarStaysAboveTheTreeWhenLaidOutBeforeShowing)
{
    for (const char* mode : {"/s", "/d", "/e"}) {
        SCOPED_TRACE(mode);
        start({QString::fromLatin1(mode)});
        qorrin::frmMain* w = window();
        ASSERT_TRUE(w->mnuViewToolbar->isChecked());
        // The position from the normal start serves as the measure for the layout done while
        // hidden.
        const int below = w->TreeView1->y();
        // In a hidden window isVisible() is false for every child. A layout that relied on it
        // would take the toolbar for switched off and move the tree up over it.
        orvane::test::LayOutWhileHidden(*w, [w] { w->Form_Resize(); });
        EXPECT_TRUE(w->Toolbar1->isVisible());
        EXPECT_GT(w->Toolbar1->height(), 0);
        // In Qt bottom() is the last row inside the rectangle, so a larger y means that the two do
        // not overlap.
        EXPECT_GT(w->TreeView1->y(), w->Toolbar1->geometry().bottom());
        EXPECT_EQ(w->TreeView1->y(), below);
        stop();
    }
}

TEST_F(QorrinLayout, FunctionKeysOnlyWhileTheCommandButtonsAreEnabled)
{
    putSettings("[Pashko]\r\nShowParamList=0\r\n");
    start({QStringLiteral("/d")});
    qorrin::frmMain* w = window();
    QSignalSpy paramButton(w->tlbParamList, &platform::ui::Toolbar::buttonClick);
    // Sends the key straight to the control and returns once it has been handled, so the counts
    // can be read right after it and no keyboard focus is needed.
    auto press = [&](QWidget* target, Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
        return event.isAccepted();
    };
    // F12 is silent in the directory menu without parameters.
    press(w->txtCommand, Qt::Key_F12);
    EXPECT_EQ(paramButton.count(), 0);
    // The start menu has parameters, so its button is enabled again and F12 gets through.
    w->mnuViewStartMenu_Click();
    press(w->txtCommand, Qt::Key_F12);
    EXPECT_EQ(paramButton.count(), 1);
    // F10 in the start-path field browses for a folder; the key is consumed.
    w->txtStartPath->setFocus();
    QApplication::setActiveWindow(w);
    {
        platform::ui::ScriptedResponder script;
        // Whether the field really gets the focus depends on the display, so the folder dialog is
        // expected only where it did. It is answered as cancelled.
        if (w->txtStartPath->hasFocus())
            script.expectFolder(std::nullopt);
        press(w->txtStartPath, Qt::Key_F10);
        EXPECT_EQ(script.pending(), 0);
    }
    // Disabled command buttons: the keys pass on.
    w->Toolbar2->setEnabled(false);
    press(w->txtCommand, Qt::Key_F12);
    // The spy counts from the start of the test, so an unchanged 1 means that this press did not
    // reach the button.
    EXPECT_EQ(paramButton.count(), 1);
}

class QorrinToolbar : public QorrinFixture {};

TEST_F(QorrinToolbar, DefaultLayoutsOfTheModes)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    const QString separator;
    // The part of the toolbar that follows the mode's own buttons and is the same in all three
    // modes.
    const QStringList common = {"-", "j", "g", "h", "-", "k", "l", "m", "-", "i", "-"};
    // Separators have an empty key. They are turned into a dash so that the expected lists can
    // show where they stand.
    auto keys = [&] {
        QStringList found = buttonKeys();
        for (QString& key : found)
            if (key.isEmpty())
                key = QStringLiteral("-");
        return found;
    };
    EXPECT_EQ(keys(), QStringList({"a", "b", "-", "c", "d", "e", "f1"}) + common);
    w->mnuViewDirectoryMenu_Click();
    EXPECT_EQ(keys(), QStringList({"a", "b", "-", "c", "d", "e", "f2"}) + common);
    EXPECT_EQ(w->Toolbar1->button(QStringLiteral("f2"))->image().toString(), QStringLiteral("f2"));
    EXPECT_EQ(w->ilsToolBar->indexOf(QStringLiteral("f2")), 14);
    w->mnuViewExtendedCommands_Click();
    // The extended commands go without the buttons c, d and e, and their mode button is f3.
    EXPECT_EQ(keys(), QStringList({"a", "b", "-", "f3"}) + common);
    EXPECT_EQ(w->ilsToolBar->indexOf(QStringLiteral("f3")), 15);
    // Tooltips from the texts.
    EXPECT_EQ(w->Toolbar1->button(QStringLiteral("j"))->toolTipText(), QStringLiteral("Find..."));
}

TEST_F(QorrinToolbar, StoredLayoutOnlyWithItsKey)
{
    putSettings("[Qorrin]\r\nDefaultToolbar=0\r\n");
    start({QStringLiteral("/s")});
    EXPECT_TRUE(buttonKeys().contains(QStringLiteral("f1")));
    // DefaultToolbar=0 without a stored button list falls back to the default layout: 7 entries of
    // the start menu and 11 common ones make 18.
    EXPECT_EQ(buttonKeys().size(), 18);
}

// The entry with the key sr hangs in the menu of the save button. A rebuild that added it without
// a fresh button would show it twice, and one that forgot it not at all.
TEST_F(QorrinToolbar, TheRestartEntryStandsOnceAfterEveryRebuild)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    auto restartEntries = [&] {
        int count = 0;
        const platform::ui::Button save = w->Toolbar1->button(QStringLiteral("b"));
        // Menu entries count from 1. If the toolbar has no button b, the loop does not run and the
        // count stays 0.
        for (int i = 1; save && i <= save->menuCount(); ++i)
            count += save->menuEntry(i).key == QLatin1String("sr") ? 1 : 0;
        return count;
    };
    EXPECT_EQ(restartEntries(), 1);
    w->CreateMainToolbar(true);
    EXPECT_EQ(restartEntries(), 1);
    // Sets a layout of two buttons in place of the default one. Entries are separated by a bar,
    // and the first field of each is the button's key.
    w->ApplyToolbarSettings(false, QStringLiteral("a,5,1,103,1|b,5,2,104,1"));
    EXPECT_EQ(restartEntries(), 1);
    EXPECT_EQ(buttonKeys(), (QStringList{"a", "b"}));
    EXPECT_EQ(stored(QStringLiteral("Qorrin"), QStringLiteral("DefaultToolbar")), QStringLiteral("0"));
    w->mnuViewDirectoryMenu_Click();
    EXPECT_EQ(restartEntries(), 1);
    w->mnuViewStartMenu_Click();
    EXPECT_EQ(restartEntries(), 1);
    // The two buttons are back after the visit to the directory menu, as each mode keeps its
    // layout in its own section.
    EXPECT_EQ(buttonKeys(), (QStringList{"a", "b"}));
}

TEST_F(QorrinToolbar, RightClicksOnTheFindButton)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    const platform::ui::Button find = w->Toolbar1->button(QStringLiteral("j"));
    // Mouse positions are passed in twips, so a step of one pixel has to be converted.
    const double onePixel = TwipsPerPixelX;
    {
        // One pixel inside the edge is outside: the Customize menu.
        platform::ui::ScriptedResponder script;
        script.expectPopup(QStringLiteral("mnuToolbar"), std::nullopt);
        // The first argument is the mouse button: 2 for the right one and 1 for the left one.
        w->Toolbar1_MouseUp(2, 0, find->leftTwips() + onePixel, 30);
        EXPECT_EQ(script.pending(), 0);
    }
    {
        // Well inside with Find Next disabled: nothing.
        platform::ui::ScriptedResponder script;
        w->Toolbar1_MouseUp(2, 0, find->leftTwips() + find->widthTwips() / 2, 30);
        EXPECT_TRUE(script.messages().empty());
        // A left click does nothing either.
        w->Toolbar1_MouseUp(1, 0, find->leftTwips() + onePixel, 30);
        EXPECT_TRUE(script.messages().empty());
    }
    // Written while the window is open and effective without a new start. The click in the middle
    // of the button, which did nothing before, now opens the toolbar's menu.
    putSettings("[Qorrin]\r\nToolbarIgnoreRightClick=1\r\n");
    platform::ui::ScriptedResponder script;
    script.expectPopup(QStringLiteral("mnuToolbar"), std::nullopt);
    w->Toolbar1_MouseUp(2, 0, find->leftTwips() + find->widthTwips() / 2, 30);
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(QorrinToolbar, EditingSwitchedOffKeepsOpenAndSave)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    // Marked as changed, so Save is tested with something to save.
    w->SetDocumentChanged(true, QString());
    w->EnableEditing(false);
    EXPECT_FALSE(w->Toolbar1->isEnabled());
    EXPECT_FALSE(w->mnuEdit->isEnabled());
    EXPECT_FALSE(w->mnuSearch->isEnabled());
    EXPECT_FALSE(w->mnuViewExpandAll->isEnabled());
    EXPECT_TRUE(w->mnuFileOpen->isEnabled());
    EXPECT_TRUE(w->mnuFileSave->isEnabled());
    EXPECT_EQ(platform::ui::tag(w->TreeView1).toString(), QStringLiteral("False"));
    w->EnableEditing(true);
    EXPECT_TRUE(w->Toolbar1->isEnabled());
    EXPECT_TRUE(w->mnuViewExpandAll->isEnabled());
}

TEST_F(QorrinToolbar, TheRestartCaptionStaysInTheDirectoryMenuAfterALanguageChange)
{
    // Only two texts are given: 116 is the caption of the restart entry and 3071 the name of the
    // first mode.
    put(QStringLiteral("Program\\Test.lng"), "[UserLanguage]\r\n116=Sichern und &Neustart\r\n3071=Startmenue\r\n");
    for (int mode : {1, 2}) {
        start({mode == 1 ? QStringLiteral("/s") : QStringLiteral("/d")});
        qorrin::frmMain* w = window();
        // Both values are global and outlive the window, so they are kept here and put back before
        // the round ends. Otherwise the next start would run with the test's language file.
        const int savedLanguage = UseDefaultLanguage;
        const QString savedFile = LanguageFile;
        UseDefaultLanguage = 0;
        LanguageFile = QStringLiteral("C:\\Program\\Test.lng");
        w->RefreshLanguageTexts();
        const platform::ui::Button save = w->Toolbar1->button(QStringLiteral("b"));
        QString caption;
        for (int i = 1; i <= save->menuCount(); ++i)
            if (save->menuEntry(i).key == QLatin1String("sr"))
                caption = save->menuEntry(i).text;
        EXPECT_EQ(caption, mode == 1 ? QStringLiteral("Sichern und &Neustart") : QStringLiteral("Save and Restart Total &Commander"));
        // The mode box takes the new text in both modes. This shows that the language file was
        // read in the directory menu too, and that its English restart caption is no failed load.
        EXPECT_EQ(w->cboProgramMode->itemText(0), QStringLiteral("Startmenue"));
        UseDefaultLanguage = savedLanguage;
        LanguageFile = savedFile;
        stop();
    }
}

class QorrinServices : public QorrinFixture {};

TEST_F(QorrinServices, PropertiesNextCommandAndHighWord)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    QStringList asked;
    // The handler collects the paths in a local list instead of opening a dialog. It is taken out
    // again below, before the list goes out of scope.
    platform::host::setItemPropertiesHandler([&](const QString& path) { asked << path; });
    w->ShowShellProperties(QStringLiteral("C:\\TC\\wincmd.ini"), true);
    w->ShowShellProperties(QStringLiteral("C:\\TC"), false);
    platform::host::setItemPropertiesHandler({});
    EXPECT_EQ(asked, (QStringList{"C:\\TC\\wincmd.ini", "C:\\TC"}));

    // Notes, then the submenu and the separator are passed over.
    const platform::ui::Node notes = w->Document()->mtvRootNode->child();
    w->TreeView1->setSelectedItem(notes);
    w->SelectNextCommand();
    EXPECT_EQ(w->TreeView1->selectedItem()->text(), QStringLiteral("Command prompt here"));
    // The document keeps a selected node of its own, which has to move along with the tree's.
    EXPECT_EQ(w->Document()->mtvSelectedNode, w->TreeView1->selectedItem());
    w->SelectNextCommand();
    EXPECT_EQ(w->TreeView1->selectedItem()->text(), QStringLiteral("Edit the file under the cursor"));
    // No further command follows, so the selection stays where it is and does not wrap round to
    // the top.
    w->SelectNextCommand();
    EXPECT_EQ(w->TreeView1->selectedItem()->text(), QStringLiteral("Edit the file under the cursor"));

    qint32 high = 0;
    qorrin::frmMain::GetHighWord(0x12345678, high);
    EXPECT_EQ(high, 0x1234);
    // The upper 16 bits come back without a sign: -1 gives 0xFFFF, where a plain signed shift
    // would give -1 again.
    qorrin::frmMain::GetHighWord(-1, high);
    EXPECT_EQ(high, 0xFFFF);
}

} // namespace

namespace {

using namespace orvane::test;

class QorrinLook : public QorrinFixture {};

TEST_F(QorrinLook, LabelsShowTheirMnemonicsAndTheModeBoxItsWholeText)
{
    for (const char* mode : {"/s", "/d", "/e"}) {
        SCOPED_TRACE(mode);
        start({QString::fromLatin1(mode)});
        qorrin::frmMain* w = window();
        int marked = 0;
        for (QLabel* label : w->findChildren<QLabel*>()) {
            const QString text = label->text();
            // Passes over labels without a mnemonic. A doubled ampersand stands for the character
            // itself, so it is removed first, and only a single one left after that counts.
            if (label->textFormat() == Qt::RichText || !text.contains(QLatin1Char('&'))
                || QString(text).remove(QStringLiteral("&&")).indexOf(QLatin1Char('&')) < 0)
                continue;
            ++marked;
            // Without a buddy QLabel shows the "&" itself.
            EXPECT_NE(label->buddy(), nullptr) << label->objectName().toStdString() << ": " << text.toStdString();
        }
        // Makes sure that the loop really tested something, as it would also pass if no label had
        // a mnemonic.
        EXPECT_GE(marked, 4);
        // Every mode's name fits the box.
        const QFontMetrics metrics(w->cboProgramMode->font());
        for (int i = 0; i < w->cboProgramMode->count(); ++i)
            EXPECT_GT(w->cboProgramMode->width(),
                      metrics.horizontalAdvance(w->cboProgramMode->itemText(i)) + w->cboProgramMode->iconSize().width())
                << w->cboProgramMode->itemText(i).toStdString();
        // The size hint also covers the frame and the arrow, which the sum of text and icon leaves
        // out.
        EXPECT_GE(w->cboProgramMode->width(), w->cboProgramMode->sizeHint().width());
        stop();
    }
}

TEST_F(QorrinLook, ASecondClickOnTheSelectedItemLeavesDelToDelete)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    const platform::ui::Node first = w->Document()->mtvRootNode->child();
    ASSERT_TRUE(first);
    // Kept now, because the node cannot be asked for its text once it has been deleted.
    const QString caption = first->text();
    QPoint at;
    // Looks down the rows of pixels at x = 40 for the first one that belongs to the node. A point
    // with that x is never null, so the first hit ends the loop.
    for (int y = 0; y < w->TreeView1->viewport()->height() && at.isNull(); ++y)
        if (w->TreeView1->nodeAtPixel(QPoint(40, y)) == first)
            at = QPoint(40, y);
    ASSERT_FALSE(at.isNull());
    QSignalSpy editing(w->TreeView1, &platform::ui::TreeView::beforeLabelEdit);
    w->activateWindow();
    w->TreeView1->setFocus();
    QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {}, at);
    // Waits longer than the double-click time, so the next click counts as a second single click,
    // the kind that can start a label edit.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(w->TreeView1->viewport(), Qt::LeftButton, {}, at);
    // An edit started by a click may come with a delay, so there is time for it before the count
    // is checked.
    QTest::qWait(2 * QApplication::doubleClickInterval() + 50);
    EXPECT_EQ(editing.count(), 0) << "a label edit started";
    platform::ui::ScriptedResponder script;
    QTest::keyClick(w->TreeView1, Qt::Key_Delete);
    // The handle turns invalid with the deletion. Had an edit field been open, Del would have gone
    // to its text and the item would still be there.
    EXPECT_FALSE(first->isValid());
    EXPECT_NE(w->Document()->mtvRootNode->child()->text(), caption);
}

TEST_F(QorrinLook, ANewItemShowsThePictureOfItsCommand)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    // An existing item's picture (an internal command of the host), shown as its menu is opened.
    const platform::ui::Node existing = w->TreeView1->node(QStringLiteral("k4"));
    ASSERT_TRUE(existing);
    // The tree node and the item's data are separate: the node's key leads to the index in
    // MenuItems, which holds the command.
    const int index = w->Document()->FindItemIndex(existing->key());
    const QString command = w->Document()->MenuItems[index].Cmd;
    ASSERT_FALSE(command.isEmpty());
    w->RefreshItemIcon(existing);
    const QString picture = existing->image().toString();
    // The picture has to differ from the one for a broken link, or the last check would also pass
    // if nothing had changed.
    ASSERT_NE(picture, QStringLiteral("i8"));
    w->mnuEditAddCommand->trigger();
    const platform::ui::Node added = w->Document()->mtvSelectedNode;
    ASSERT_NE(added, existing);
    EXPECT_EQ(added->image().toString(), QStringLiteral("i8")); // no command yet: a broken link
    QTest::keyClicks(w->txtCommand, command);
    // The picture follows the typed command with a delay, so the check has to wait for it.
    QTest::qWait(500);
    EXPECT_EQ(added->image().toString(), picture);
}

} // namespace

#include "common/frmMnemonics.h"

namespace {

using namespace orvane::test;

// Uses the fixture class from further up: all unnamed namespace blocks of one source file are the
// same namespace.
TEST_F(QorrinClosing, TheMnemonicResultWindowKeepsItsPlace)
{
    start({QStringLiteral("/s")});
    frmDuplicateMnemonics& result = DuplicateMnemonicsWindow();
    result.show();
    result.move(345, 123);
    QCoreApplication::processEvents();
    // Read back rather than taken as 345, 123, since the window system may place the window a
    // little differently.
    const QPoint place = result.pos();
    // The origin is where a window that had lost its place might also appear, so the comparison at
    // the end would prove nothing there.
    ASSERT_NE(place, QPoint(0, 0));
    stop(); // closed as the user closes it, the result window still open
    // The result window goes with the main window, so the reference taken above must not be used
    // from here on.
    EXPECT_FALSE(DuplicateMnemonicsLoaded());
    start({QStringLiteral("/s")});
    EXPECT_EQ(DuplicateMnemonicsWindow().pos(), place);
}

} // namespace
