/*
 * Drives the editor's main window through adding, deleting, renaming and moving menu items, and
 * compares the resulting tree, records and change flags with expected values. Mode 1 edits the
 * start menu, mode 2 the directory menu and mode 3 the extended commands, which live in two files.
 * A test starts a mode, selects a node, runs a command and reads the tree back as one line of
 * text. Dialogs and messages are answered by a responder that must be scripted before the command
 * that opens them. Tests that loop over cases stop the window after each one, so every case begins
 * with the original menu.
 */
#include "qorrin/tests/EditFixture.h"

#include "common/globals.h"
#include "drusk/shared/frmMoveTo.h"
#include "platform/icons/iconfile.h"
#include "testsupport/result.h"
#include "platform/ui/testing/scripted_responder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::Node;
using platform::ui::ScriptedResponder;

// The start menu as mode 1 loads it. Brackets hold the children of a menu, bars part siblings and
// a lone dash is a separator. It takes 10 lines, because a menu needs one line to open and one to
// close: Alpha, Tools, Calc, Deep, Inner, end of Deep, Base, end of Tools, the dash and Zulu.
const QString kTools = QStringLiteral("Alpha | Tools[Calc | Deep[Inner] | Base] | - | Zulu");

class QorrinAdd : public QorrinEditFixture {};

TEST_F(QorrinAdd, MenusSubmenusSeparatorsAndCommands)
{
    // Each row names the item selected beforehand, the command to run and the tree expected
    // afterwards. The number in a new caption depends on the kind: a submenu counts nested menus
    // (Deep exists, so 2), a menu counts those of the top level (Tools exists, so 2), and a
    // command takes the line count plus one (10 lines, so 11).
    struct Case {
        const char* name;
        int mode;
        const char* selected;
        std::function<void(qorrin::frmMain&)> command;
        QString shape, selectedAfter;
        int linesAdded;
    };
    using F = qorrin::frmMain;
    // Adding a command goes through the menu action, while the other rows use pointers to member
    // functions. std::function accepts both because a member function can be invoked with the
    // window as its first argument.
    const auto addCommand = [](F& frm) { frm.mnuEditAddCommand->trigger(); };
    const Case cases[] = {
        {"submenu after a command, numbered among nested ones", 1, "Calc", &F::mnuEditAddSubMenu_Click,
         "Alpha | Tools[Calc | Submenu 2[] | Deep[Inner] | Base] | - | Zulu", "Submenu 2", 2},
        {"menu at the end of the top level", 1, "Calc", &F::mnuEditAddMenu_Click, kTools + " | Menu 2[]", "Menu 2", 2},
        {"separator into a menu", 1, "Tools", &F::mnuEditAddseparator_Click,
         "Alpha | Tools[Calc | Deep[Inner] | Base | -] | - | Zulu", "-", 1},
        {"command after a command, numbered with the lines", 1, "Alpha", addCommand,
         "Alpha | Start Menu Item 11 | Tools[Calc | Deep[Inner] | Base] | - | Zulu", "Start Menu Item 11", 1},
        {"command into a nested menu", 1, "Deep", addCommand,
         "Alpha | Tools[Calc | Deep[Inner | Start Menu Item 11] | Base] | - | Zulu", "Start Menu Item 11", 1},
        {"command into the root of the directory menu", 2, "root", addCommand, "Home | - | Directory Menu Item 3",
         "Directory Menu Item 3", 1},
        {"first nested submenu", 2, "Home", &F::mnuEditAddSubMenu_Click, "Home | Submenu 1[] | -", "Submenu 1", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startIn(c.mode);
        select(QString::fromLatin1(c.selected));
        const int before = lines();
        // Clears the flag first, so that the check for a changed document below can only be met by
        // the command under test.
        w->SetDocumentChanged(false, QString());
        c.command(*w);
        EXPECT_EQ(shape(), c.shape);
        EXPECT_EQ(selectedText(), c.selectedAfter);
        // The tree and the document each hold a selection, and later commands act on the
        // document's one, so the two must agree after every edit.
        EXPECT_EQ(w->TreeView1->selectedItem(), w->Document()->mtvSelectedNode);
        EXPECT_EQ(lines(), before + c.linesAdded);
        EXPECT_TRUE(w->DocumentChanged());
        // A record under the node's key, the caption as the file would hold it.
        const QString caption = selectedRecord().Caption;
        // A menu may be stored with a leading dash, so "Submenu 2" can appear as "-Submenu 2". A
        // command keeps its plain caption and a separator is just the dash.
        EXPECT_TRUE(caption == c.selectedAfter || caption == QLatin1Char('-') + c.selectedAfter || caption == QLatin1String("-"))
            << caption.toStdString();
        stop();
    }
}

TEST_F(QorrinAdd, ExtendedCommandsGetUniqueNamesAndATooltip)
{
    startIn(3);
    select(QStringLiteral("em_bravo"));
    // The new command would be number 4, as three exist across both files. WCMD_ENG.ini already
    // uses em_Extended_Command_4, so the name gets the suffix (2): names must be unique over both
    // files, not just within the one being edited. The tooltip keeps the plain number.
    ASSERT_TRUE(w->AddCommandItem(0));
    // Three commands and the new one; the companion already has the fourth name.
    EXPECT_EQ(shape(), QStringLiteral("Usercmd.ini[em_bravo | em_Extended_Command_4_(2) | em_alpha] | WCMD_ENG.ini[em_Extended_Command_4]"));
    EXPECT_EQ(selectedRecord().Menu, QStringLiteral("Usercmd 4"));
    EXPECT_EQ(selectedRecord().Caption, QStringLiteral("em_Extended_Command_4_(2)"));
    // Each file has its own change flag. Taking a name into account from the companion must not
    // mark the companion as changed.
    EXPECT_TRUE(w->UsercmdChanged());
    EXPECT_FALSE(w->CompanionChanged());
    // Menus cannot be added here; the root stands for the first file.
    EXPECT_FALSE(w->mnuEditAddMenu->isVisible());
    select(QStringLiteral("root"));
    ASSERT_TRUE(w->AddCommandItem(0));
    EXPECT_EQ(w->Document()->mtvSelectedNode->parent()->key(), QStringLiteral("Usercmd.ini"));
}

TEST_F(QorrinAdd, TheItemLimitRefusesAndKeepsTheCount)
{
    // Builds a menu of 197 plain commands, one line each, which leaves room for exactly two more
    // lines below the limit of 199.
    QByteArray many = "[user]\r\n";
    for (int i = 1; i <= 197; ++i)
        many += "menu" + QByteArray::number(i) + "=c" + QByteArray::number(i) + "\r\n";
    putHostFile(many);
    startIn(1);
    ASSERT_EQ(lines(), 197);
    ASSERT_TRUE(w->AddCommandItem(0));
    EXPECT_EQ(lines(), 198);
    {
        // A submenu would make 200 lines; a command still fits.
        ScriptedResponder script;
        // At 198 lines a submenu would need two more and reach 200, so it is refused. The command
        // added next needs one and lands exactly on 199, which is still allowed.
        script.expectMessage(QStringLiteral("The Start Menu cannot contain more than 199 items."), Answer::OK);
        w->mnuEditAddSubMenu_Click();
    }
    EXPECT_EQ(lines(), 198);
    ASSERT_TRUE(w->AddCommandItem(0));
    // Taken at the full 199 lines. The refused command must leave neither a node in the tree nor a
    // line in the count, so both are compared after the message.
    const int count = w->TreeView1->count();
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("cannot contain more than 199 items."), Answer::OK);
        EXPECT_FALSE(w->AddCommandItem(0));
    }
    EXPECT_EQ(lines(), 199);
    EXPECT_EQ(w->TreeView1->count(), count);
}

TEST_F(QorrinAdd, AddMeStartsThisProgramInItsMode)
{
    // A separator comes first unless the top level ends with one.
    startIn(1);
    // The start menu ends with Zulu, so a separator goes in before the new command. That makes two
    // added lines, 10 plus 2, which is the 12 checked below.
    w->mnuEditAddMe_Click();
    EXPECT_EQ(shape(), kTools + " | - | Change With Orvane TC Qorrin");
    EXPECT_EQ(selectedRecord().Cmd, QStringLiteral("C:\\Prog\\Qorrin /s"));
    EXPECT_EQ(shown(selectedRecord().Path), QStringLiteral("(absent)"));
    EXPECT_EQ(shown(selectedRecord().Button), QStringLiteral("(absent)"));
    EXPECT_EQ(lines(), 12);
    stop();

    startIn(2);
    // Home is selected, yet the new command is expected at the end of the top level and not after
    // Home. The directory menu already ends with a separator, so no second one appears.
    select(QStringLiteral("Home"));
    w->mnuEditAddMe_Click();
    EXPECT_EQ(shape(), QStringLiteral("Home | - | Change With Orvane TC Pashko"));
    EXPECT_EQ(selectedRecord().Cmd, QStringLiteral("C:\\Prog\\Qorrin /d"));
    stop();

    // Mode 3: at the end of the selected command's file; a second one is numbered.
    startIn(3);
    select(QStringLiteral("em_Extended_Command_4"));
    w->mnuEditAddMe_Click();
    w->mnuEditAddMe_Click();
    // The argument is the node's key, whose spelling differs from the caption WCMD_ENG.ini shown
    // in the tree. Only the children of that file are compared here.
    EXPECT_EQ(shape(w->TreeView1->node(QStringLiteral("Wcmd_Eng.ini"))),
              QStringLiteral("em_Extended_Command_4 | em_Orvane_TC_Lumbrel | em_Orvane_TC_Lumbrel_(2)"));
    const qorrin::MenuItemRecord& me = record(node(QStringLiteral("em_Orvane_TC_Lumbrel")));
    EXPECT_EQ(me.Cmd, QStringLiteral("C:\\Prog\\Qorrin /e"));
    EXPECT_EQ(me.Path, QStringLiteral("C:\\Prog\\"));
    EXPECT_EQ(me.Menu, QStringLiteral("Orvane TC Lumbrel"));
    // The number after the comma picks the icon within the library. The next test checks that the
    // library really holds the expected picture at index 3.
    EXPECT_EQ(me.Button, QStringLiteral("C:\\Prog\\Qorrin.icl,3"));
    EXPECT_TRUE(w->CompanionChanged());
    EXPECT_FALSE(w->UsercmdChanged());
}

TEST_F(QorrinAdd, TheItemsIconIsInTheLibraryBesideTheProgram)
{
    // Turns a path of the host into one on drive Z, so /a/b becomes Z:\\a\\b. ASSERT_TRUE inside a
    // lambda leaves only the lambda, so the test itself goes on after a failed open and relies on
    // the later checks to stop or fail.
    auto open = [](const char* hostPath, platform::IconFile& file) {
        const QString windows = QStringLiteral("Z:") + QString::fromLocal8Bit(hostPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
        const platform::Result<> r = file.open(windows);
        ASSERT_TRUE(r) << r.error().toStdString();
    };
    platform::IconFile own, toolbar;
    open(QORRIN_ICON_LIBRARY, own);
    open(ORVANE_TOOLBAR_ICON_LIBRARY, toolbar);
    ASSERT_EQ(own.count(), 4);
    // Icon 3, which Add Me names in extended-commands mode: the mode's window picture.
    const auto picture = [](platform::IconFile& file, int index) {
        QImage image;
        // The read has its own check because two images that both failed to load could otherwise
        // compare as equal.
        EXPECT_TRUE(takeValue(file.image(index, QSize(32, 32)), &image));
        return image;
    };
    EXPECT_EQ(picture(own, 3), picture(toolbar, 47));
    EXPECT_EQ(picture(own, 1), picture(toolbar, 45));
    EXPECT_EQ(picture(own, 2), picture(toolbar, 46));
}

TEST_F(QorrinAdd, FilesAndFoldersBecomeCommands)
{
    // Columns after the path give what the new item must hold. In these rows i6 is the picture of
    // a file and i7 that of a folder, and a file added as a folder link keeps i6 although its
    // command begins with cd.
    struct Case {
        const char* name;
        int mode;
        bool folder, asLink, autoTitle, removeExtension;
        const char* path;
        QString caption, cmd, image, button, startPath, tooltip;
    };
    const QString absent = QStringLiteral("(absent)");
    // A path below the host folder is stored relative to %Commander_Path%, whatever the case of
    // its letters: c:\\tc\\Tools\\y.exe becomes %Commander_Path%\\Tools\\y.exe. Dropping the
    // extension removes only the last one, so my.app.exe gives my.app. A trailing backslash stays
    // in the command but not in the caption. In mode 3 the caption must be a command name, so "z
    // z.exe" becomes em_z_z.exe and the readable form goes into the tooltip.
    const Case cases[] = {
        {"file", 1, false, false, true, false, "C:\\Apps\\my.app.exe", "my.app.exe", "C:\\Apps\\my.app.exe", "i6", absent, absent, absent},
        {"file without extension", 1, false, false, true, true, "C:\\Apps\\my.app.exe", "my.app", "C:\\Apps\\my.app.exe", "i6", absent, absent, absent},
        {"file in the host folder", 2, false, false, true, false, "c:\\tc\\Tools\\y.exe", "y.exe", "%Commander_Path%\\Tools\\y.exe", "i6", absent, absent, absent},
        {"file as a folder link", 1, false, true, true, false, "C:\\Apps\\a.txt", "a.txt", "cd C:\\Apps\\a.txt", "i6", absent, absent, absent},
        {"folder", 2, true, false, true, false, "C:\\Data\\", "Data", "cd C:\\Data\\", "i7", absent, absent, absent},
        {"drive", 2, true, false, true, false, "C:\\", "C:", "cd C:\\", "i7", absent, absent, absent},
        {"folder, title kept", 1, true, false, false, false, "C:\\Data", "Start Menu Item 11", "cd C:\\Data", "i7", absent, absent, absent},
        {"extended file", 3, false, false, true, false, "C:\\TC\\tools\\z z.exe", "em_z_z.exe", "%Commander_Path%\\tools\\z z.exe", "i6",
         "%Commander_Path%\\tools\\z z.exe", "%Commander_Path%\\tools\\", "z z.exe"},
        {"extended file, title kept", 3, false, false, false, false, "C:\\Apps\\q.exe", "em_Extended_Command_4_(2)", "C:\\Apps\\q.exe", "i6",
         absent, absent, "Usercmd 4"},
        {"extended folder, title kept", 3, true, false, false, false, "C:\\Data", "em_Extended_Command_4_(2)", "cd C:\\Data", "i7",
         "%Commander_Path%\\totalcmd.exe,1", absent, "em_Extended_Command_4_(2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startIn(c.mode);
        select(c.mode == 3 ? QStringLiteral("Usercmd.ini") : QStringLiteral("root"));
        // Both settings are set for every row, since they are global and would otherwise carry
        // over from the row before. With the title setting off, the item keeps its generated
        // caption, such as Start Menu Item 11.
        qorrin::Settings.AutoChangeTitle = c.autoTitle ? 1 : 0;
        qorrin::Settings.RemoveExtension = c.removeExtension ? 1 : 0;
        const int count = w->TreeView1->count();
        if (c.folder)
            w->AddFolderItem(QString::fromLatin1(c.path), true, 1);
        else
            w->AddFileItem(QString::fromLatin1(c.path), true, c.asLink, 1);
        EXPECT_EQ(w->TreeView1->count(), count + 1);
        const Node added = w->Document()->mtvSelectedNode;
        EXPECT_EQ(added->text(), c.caption);
        EXPECT_EQ(added->image().toString(), c.image);
        EXPECT_EQ(selectedRecord().Cmd, c.cmd);
        // The edit field must show the same command as the record, because the field is what the
        // user edits next.
        EXPECT_EQ(w->txtCommand->text(), c.cmd);
        EXPECT_EQ(shown(selectedRecord().Button), c.button);
        EXPECT_EQ(shown(selectedRecord().Path), c.startPath);
        EXPECT_EQ(shown(selectedRecord().Menu), c.tooltip);
        EXPECT_TRUE(w->DocumentChanged());
        stop();
    }
}

TEST_F(QorrinAdd, ADuplicateCommandIsAskedAbout)
{
    startIn(1);
    select(QStringLiteral("Alpha"));
    const int count = w->TreeView1->count();
    {
        // Base holds the host-folder form of this path.
        ScriptedResponder script;
        // The question quotes the stored form of the command and not the path passed in, which
        // shows that the comparison is made after the path has been shortened to %Commander_Path%.
        // The answer No must leave both the tree and the 10 lines as they were.
        script.expectMessage(QStringLiteral("%Commander_Path%\\tools\\x.exe\r\n\r\nalready exists in: [Tools]\r\n\r\n"
                                            "Do you want to add it again?"),
                             Answer::No);
        w->AddFileItem(QStringLiteral("C:\\TC\\tools\\x.exe"), true, false, 1);
    }
    EXPECT_EQ(w->TreeView1->count(), count);
    EXPECT_EQ(lines(), 10);
    {
        ScriptedResponder script;
        // Part of the message is enough for the match. With Yes the same path is added a second
        // time.
        script.expectMessage(QStringLiteral("already exists in: [Tools]"), Answer::Yes);
        w->AddFileItem(QStringLiteral("C:\\TC\\tools\\x.exe"), true, false, 1);
    }
    EXPECT_EQ(w->TreeView1->count(), count + 1);
    // A deleted item is no duplicate: no question.
    select(QStringLiteral("Calc"));
    w->mnuEditDelete_Click();
    // Nothing is scripted here, as adding the command again after its only holder was deleted
    // should ask no question.
    ScriptedResponder quiet;
    w->AddFileItem(QStringLiteral("calc.exe /x"), true, false, 1);
    EXPECT_EQ(selectedRecord().Cmd, QStringLiteral("calc.exe /x"));
}

TEST_F(QorrinAdd, FillingAnItemMovesOnOrAddsTheNext)
{
    startIn(1);
    // Filled in place, the next item of its menu is selected, whatever it is.
    select(QStringLiteral("Calc"));
    // With false as the second argument the selected item is filled instead of a new one being
    // added. Calc turns into new.exe and the selection moves to Deep, so the user can go on with
    // the next item.
    w->AddFileItem(QStringLiteral("C:\\Apps\\new.exe"), false, false, 0);
    EXPECT_EQ(selectedText(), QStringLiteral("Deep"));
    EXPECT_EQ(record(node(QStringLiteral("new.exe"))).Cmd, QStringLiteral("C:\\Apps\\new.exe"));
    // The last item of its menu gets a new one after it.
    select(QStringLiteral("Base"));
    // Base is the last child of Tools, so there is no next item to move to and a fresh one is
    // created. Filling changes no line count, which is why the new caption has the number 11.
    w->AddFolderItem(QStringLiteral("C:\\Data"), false, 0);
    EXPECT_EQ(shape(), QStringLiteral("Alpha | Tools[new.exe | Deep[Inner] | Data | Start Menu Item 11] | - | Zulu"));
    // Switched off: the filled item stays selected.
    qorrin::Settings.AutoCreateCommand = 0;
    select(QStringLiteral("Zulu"));
    w->AddFolderItem(QStringLiteral("C:\\Other"), false, 0);
    EXPECT_EQ(selectedText(), QStringLiteral("Other"));
    // Nine items and the root make 10. Filling Zulu with the setting off has added nothing.
    EXPECT_EQ(w->TreeView1->count(), 10);
}

TEST_F(QorrinAdd, DroppedFilesKeepTheirOrder)
{
    startIn(1);
    // Onto a menu: its last items; onto a command: after it.
    for (const char* target : {"Deep", "Alpha"}) {
        select(QString::fromLatin1(target));
        // The drop node tells where the files land, and the running position, starting at 1, tells
        // which file of the drop this is. Putting each file directly after Alpha would reverse
        // them to three, two, one, so later files have to follow the ones already placed.
        w->mtvDropNode = node(QString::fromLatin1(target));
        int position = 0;
        // The target's name is worked into each file name, as in oneDeep.exe. The second round
        // would otherwise repeat the commands of the first and raise the duplicate question.
        for (const char* file : {"C:\\A\\one.exe", "C:\\A\\two.exe", "C:\\A\\three.exe"})
            w->AddFileItem(QString::fromLatin1(file).replace(QLatin1String(".exe"), QLatin1String(target) + QLatin1String(".exe")),
                           true, false, ++position);
        w->mtvDropNode.reset();
    }
    EXPECT_EQ(shape(), QStringLiteral("Alpha | oneAlpha.exe | twoAlpha.exe | threeAlpha.exe | "
                                      "Tools[Calc | Deep[Inner | oneDeep.exe | twoDeep.exe | threeDeep.exe] | Base] | - | Zulu"));
}

TEST_F(QorrinAdd, BrowsingStartsWhereTheCommandPoints)
{
    // Writing a file into it makes the folder C:\\Zulu exist, which the folder link in the last
    // block needs as a starting point.
    sandbox.writeFile(QStringLiteral("c/Zulu/.keep"), {});
    startIn(1);
    {
        // Calc names nothing that can be found: the last path's folder.
        select(QStringLiteral("Calc"));
        w->txtCommand->setText(QStringLiteral("calc.exe /x"));
        w->mstrLastPath = QStringLiteral("C:\\Apps\\tool.exe");
        ScriptedResponder script;
        script.expectOpen(QStringLiteral("C:\\Apps\\new.exe"));
        w->BrowseForCommandFile();
        // Stops the test if no file dialog was opened, since the next line reads its first entry.
        ASSERT_EQ(script.files().size(), 1u);
        EXPECT_EQ(script.files()[0].initialFolder, QStringLiteral("C:\\Apps\\"));
        // The chosen file replaced Calc in place, so the node is still a child of Tools.
        EXPECT_EQ(node(QStringLiteral("new.exe"))->parent()->text(), QStringLiteral("Tools"));
    }
    {
        // An internal command: the folder above the Windows folder.
        select(QStringLiteral("Alpha"));
        // The picture i5 marks the item as an internal command, which has no file of its own to
        // start from.
        node(QStringLiteral("Alpha"))->setImage(QStringLiteral("i5"));
        ScriptedResponder script;
        // An empty answer stands for a cancelled dialog. The starting folder is still recorded and
        // the selection must stay on Alpha.
        script.expectOpen(std::nullopt);
        w->BrowseForCommandFile();
        ASSERT_EQ(script.files().size(), 1u);
        EXPECT_EQ(script.files()[0].initialFolder, QStringLiteral("C:\\"));
        EXPECT_EQ(selectedText(), QStringLiteral("Alpha"));
    }
    {
        // A folder link starts in its folder; the chosen folder fills the item.
        select(QStringLiteral("Zulu"));
        w->txtCommand->setText(QStringLiteral("cd C:\\Zulu"));
        ScriptedResponder script;
        script.expectFolder(QStringLiteral("C:\\Data"));
        w->BrowseForCommandFolder();
        ASSERT_EQ(script.folders().size(), 1u);
        // Compared in lower case, since only the folder matters here and not the spelling in which
        // it comes back.
        EXPECT_EQ(script.folders()[0].initialFolder.toLower(), QStringLiteral("c:\\zulu"));
        EXPECT_EQ(record(node(QStringLiteral("Data"))).Cmd, QStringLiteral("cd C:\\Data"));
    }
}

TEST_F(QorrinAdd, APickedInternalCommandFillsTheItem)
{
    startIn(1);
    select(QStringLiteral("Zulu"));
    ASSERT_TRUE(w->AddCommandItem(0));
    const Node item = w->Document()->mtvSelectedNode;
    // The arguments are the command's name, its title and its icon. In mode 1 the tree shows the
    // title, while the record's Cmd and Caption both hold cm_CopyFiles.
    w->AddInternalCommand(QStringLiteral("cm_CopyFiles"), QStringLiteral("Copy files"), QStringLiteral("wcmicons.dll,5"));
    EXPECT_EQ(item->text(), QStringLiteral("Copy files"));
    EXPECT_EQ(item->image().toString(), QStringLiteral("i5"));
    EXPECT_EQ(record(item).Cmd, QStringLiteral("cm_CopyFiles"));
    EXPECT_EQ(record(item).Caption, QStringLiteral("cm_CopyFiles"));
    EXPECT_EQ(record(item).Button, QStringLiteral("wcmicons.dll,5"));
    // It was the last item: the next one is there to be filled.
    EXPECT_EQ(item->next(), w->Document()->mtvSelectedNode);
    stop();

    startIn(3);
    select(QStringLiteral("em_alpha"));
    // In mode 3 the title is turned into a command name, em_Copy_files, and is kept unchanged as
    // the tooltip. The record is looked up by the new name after the call, because em_alpha no
    // longer exists.
    w->AddInternalCommand(QStringLiteral("cm_CopyFiles"), QStringLiteral("Copy files"), QStringLiteral("wcmicons.dll,5"));
    const qorrin::MenuItemRecord& filled = record(node(QStringLiteral("em_Copy_files")));
    EXPECT_EQ(filled.Menu, QStringLiteral("Copy files"));
    // Emptied through their fields, which store an empty text as none.
    EXPECT_EQ(shown(filled.Param), QStringLiteral("(absent)"));
    EXPECT_EQ(shown(filled.Path), QStringLiteral("(absent)"));
    EXPECT_EQ(filled.Button, QStringLiteral("wcmicons.dll,5"));
}

class QorrinDelete : public QorrinEditFixture {};

TEST_F(QorrinDelete, ItemsAndTheNextSelection)
{
    // After a delete the selection goes to the next sibling, else to the previous one, else to the
    // parent: Calc gives Deep, Base gives Deep before it, and Inner, an only child, gives its
    // menu. Only a menu with children asks first. The root is refused with a beep.
    struct Case {
        const char* selected;
        std::optional<Answer> answer;
        QString shape, selectedAfter;
        int beeps, lines;
    };
    // Deleting a command or a separator takes one line, from 10 to 9. Deleting Tools takes seven,
    // its own two, two for Deep and one each for Calc, Inner and Base, which leaves 3.
    const Case cases[] = {
        {"Calc", std::nullopt, "Alpha | Tools[Deep[Inner] | Base] | - | Zulu", "Deep", 0, 9},
        {"Base", std::nullopt, "Alpha | Tools[Calc | Deep[Inner]] | - | Zulu", "Deep", 0, 9},
        {"Inner", std::nullopt, "Alpha | Tools[Calc | Deep[] | Base] | - | Zulu", "Deep", 0, 9},
        {"-", std::nullopt, "Alpha | Tools[Calc | Deep[Inner] | Base] | Zulu", "Zulu", 0, 9},
        {"Tools", Answer::No, kTools, "Tools", 0, 10},
        {"Tools", Answer::Yes, "Alpha | - | Zulu", "-", 0, 3},
        {"root", std::nullopt, kTools, "Total Commander Start Menu", 1, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selected) + (c.answer ? " answered" : ""));
        startIn(1);
        beeps = 0;
        select(QString::fromLatin1(c.selected));
        // The keys are collected before the delete, while the nodes that are about to go can still
        // be listed.
        std::vector<QString> keys;
        for (const Node& n : w->TreeView1->nodes())
            keys.push_back(n->key());
        {
            ScriptedResponder script;
            if (c.answer)
                script.expectMessage(QStringLiteral("Tools  Menu is not empty\r\nAre you sure?"), *c.answer);
            w->mnuEditDelete_Click();
        }
        EXPECT_EQ(shape(), c.shape);
        EXPECT_EQ(selectedText(), c.selectedAfter);
        EXPECT_EQ(beeps, c.beeps);
        EXPECT_EQ(lines(), c.lines);
        // Every item gone from the tree has lost its record's key, at every depth.
        const qorrin::MenuDocument* doc = w->Document();
        for (const QString& key : keys) {
            const bool inTree = bool(w->TreeView1->node(key));
            // A key that belongs to no record answers an index above MenuItemsCount. Deleting
            // Tools must release Inner as well, two levels down, or a record would remain without
            // a node.
            EXPECT_EQ(doc->FindItemIndex(key) <= doc->MenuItemsCount, inTree) << key.toStdString();
        }
        stop();
    }
}

TEST_F(QorrinDelete, FileNodesStay)
{
    startIn(3);
    select(QStringLiteral("Usercmd.ini"));
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("Usercmd.ini  Menu is not empty"), Answer::Yes);
        // Confirming removes the commands but not the node, because it stands for a file. Only the
        // command in the companion is left, hence one line.
        w->mnuEditDelete_Click();
    }
    EXPECT_EQ(shape(), QStringLiteral("Usercmd.ini[] | WCMD_ENG.ini[em_Extended_Command_4]"));
    EXPECT_TRUE(w->UsercmdChanged());
    EXPECT_FALSE(w->CompanionChanged());
    EXPECT_EQ(lines(), 1);
    // Empty now: a beep.
    w->mnuEditDelete_Click();
    EXPECT_EQ(beeps, 1);
    EXPECT_TRUE(w->TreeView1->node(QStringLiteral("Usercmd.ini")));
}

TEST_F(QorrinDelete, RenameRefusesTheRootAndSeparators)
{
    startIn(1);
    for (const char* refused : {"root", "-"}) {
        select(QString::fromLatin1(refused));
        bool cancel = false;
        // The handler refuses by setting the flag it is given, and it beeps once for each refusal,
        // which makes the two beeps counted after the loop.
        w->TreeView1_BeforeLabelEdit(cancel);
        EXPECT_TRUE(cancel) << refused;
    }
    EXPECT_EQ(beeps, 2);
    select(QStringLiteral("Calc"));
    bool cancel = false;
    QString text = QStringLiteral("  ");
    // The text goes in as typed and comes back as accepted. Blanks alone are no caption, so the
    // old one is restored and the document counts as unchanged.
    w->TreeView1_AfterLabelEdit(cancel, text);
    EXPECT_EQ(text, QStringLiteral("Calc"));
    EXPECT_FALSE(w->DocumentChanged());
    text = QStringLiteral("Calculator");
    w->TreeView1_AfterLabelEdit(cancel, text);
    EXPECT_EQ(node(QStringLiteral("Calculator"))->key(), QStringLiteral("k3"));
    EXPECT_TRUE(w->DocumentChanged());
    stop();

    // Extended commands: the name as a unique command name, the tooltip from it.
    startIn(3);
    select(QStringLiteral("em_alpha"));
    // The tooltip is emptied first so that the rename can fill it from the typed text.
    w->txtToolTip->clear();
    text = QStringLiteral("my bravo");
    w->TreeView1_AfterLabelEdit(cancel, text);
    EXPECT_EQ(text, QStringLiteral("em_my_bravo"));
    EXPECT_EQ(w->txtToolTip->text(), QStringLiteral("my bravo"));
    // Another command already has this name, so the rename adds the suffix (2), as adding a
    // command does.
    text = QStringLiteral("em_bravo");
    w->TreeView1_AfterLabelEdit(cancel, text);
    EXPECT_EQ(text, QStringLiteral("em_bravo_(2)"));
}

class QorrinMove : public QorrinEditFixture {};

TEST_F(QorrinMove, UpAndDownWithinTheMenu)
{
    // The last column says whether the step is possible. At either end of a menu nothing moves,
    // and it does so without a beep. In mode 3 em_alpha is the last command of Usercmd.ini and
    // does not cross over into WCMD_ENG.ini, and a file node keeps its place.
    struct Case {
        int mode;
        const char* selected;
        bool down;
        QString shape;
        bool changed;
    };
    const Case cases[] = {
        {1, "Alpha", false, kTools, false},
        {1, "Zulu", true, kTools, false},
        {1, "Tools", true, "Alpha | - | Tools[Calc | Deep[Inner] | Base] | Zulu", true},
        {1, "Base", false, "Alpha | Tools[Calc | Base | Deep[Inner]] | - | Zulu", true},
        {3, "Usercmd.ini", true, "Usercmd.ini[em_bravo | em_alpha] | WCMD_ENG.ini[em_Extended_Command_4]", false},
        {3, "em_alpha", true, "Usercmd.ini[em_bravo | em_alpha] | WCMD_ENG.ini[em_Extended_Command_4]", false},
        {3, "em_alpha", false, "Usercmd.ini[em_alpha | em_bravo] | WCMD_ENG.ini[em_Extended_Command_4]", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.selected) + (c.down ? " down" : " up"));
        startIn(c.mode);
        select(QString::fromLatin1(c.selected));
        const Node moved = w->Document()->mtvSelectedNode;
        // Expanded beforehand, so that the check below can tell whether moving a menu has
        // collapsed it.
        moved->setExpanded(true);
        const QString key = moved->key();
        if (c.down)
            w->mnuEditMoveDown->trigger();
        else
            w->mnuEditMoveUp->trigger();
        EXPECT_EQ(shape(), c.shape);
        EXPECT_EQ(w->DocumentChanged(), c.changed);
        // The item is recognised by its key, which has to survive the move, since the key links
        // the node to its record.
        EXPECT_EQ(w->Document()->mtvSelectedNode->key(), key);
        EXPECT_EQ(w->TreeView1->selectedItem()->key(), key);
        if (c.changed && moved->children() > 0) {
            EXPECT_FALSE(moved->expanded());
        }
        EXPECT_EQ(beeps, 0);
        stop();
    }
}

TEST_F(QorrinMove, RecreatingKeepsTheRecordsAndRefusesTheImpossible)
{
    startIn(1);
    const Node tools = node(QStringLiteral("Tools"));
    const Node inner = node(QStringLiteral("Inner"));
    // Here the moved node comes first and the target second, while RecreateNodeAt takes the target
    // first. Tools into Inner is a move into its own submenu; Tools onto itself is not counted as
    // one by this function.
    EXPECT_TRUE(qorrin::frmMain::IsMoveIntoOwnSubmenu(tools, inner));
    EXPECT_FALSE(qorrin::frmMain::IsMoveIntoOwnSubmenu(tools, tools));
    EXPECT_FALSE(qorrin::frmMain::IsMoveIntoOwnSubmenu(inner, tools));
    EXPECT_FALSE(w->RecreateNodeAt(inner, tools, 2));
    EXPECT_EQ(beeps, 1);
    // The refused move must leave the tree repainting, or the window would stay frozen after the
    // beep.
    EXPECT_TRUE(w->TreeView1->updatesEnabled());
    // Dropped before the item below it: the two change places.
    ASSERT_TRUE(w->RecreateNodeAt(node(QStringLiteral("Zulu")), node(QStringLiteral("-")), 3));
    EXPECT_EQ(shape(), QStringLiteral("Alpha | Tools[Calc | Deep[Inner] | Base] | Zulu | -"));
    ASSERT_TRUE(w->RecreateNodeAt(node(QStringLiteral("Deep")), node(QStringLiteral("Zulu")), 4));
    EXPECT_EQ(shape(), QStringLiteral("Alpha | Tools[Calc | Deep[Inner | Zulu] | Base] | -"));
    EXPECT_EQ(record(node(QStringLiteral("Zulu"))).Cmd, QStringLiteral("cd C:\\Zulu"));
}

// Move To through the shared dialog: the user picks the menu of that caption.
class QorrinMoveTo : public QorrinEditFixture {
protected:
    // Runs one Move To from start to end. An empty caption cancels the dialog. The optional
    // pointers receive what the dialog offered, what it had chosen on opening and whether OK was
    // enabled with the root chosen.
    void moveTo(const QString& caption, bool ctrl = false, QStringList* offered = nullptr, QString* preselected = nullptr,
                bool* okOnRoot = nullptr)
    {
        ScriptedResponder script;
        // The lambda runs only when the menu command at the end opens the dialog. It may capture
        // by reference because that happens before this function returns.
        script.expectDialog(QStringLiteral("frmMoveTo"), [&](QDialog& dialog) {
            auto& frm = static_cast<drusk::frmMoveTo&>(dialog);
            if (offered)
                for (const Node& n : frm.TreeView1->nodes())
                    *offered << n->text();
            // Read before any click, as a click changes the chosen node.
            if (preselected)
                *preselected = frm.mtvChosenNode ? frm.mtvChosenNode->text() : QString();
            look = {frm.windowTitle(), frm.Label1->text(), QString::number(frm.TreeView1->font().pointSize())};
            if (okOnRoot) {
                // Node 1 is the root. This click comes before the real choice, which then replaces
                // it.
                frm.TreeView1_NodeClick(frm.TreeView1->node(1));
                *okOnRoot = frm.cmdOK->isEnabled();
            }
            if (caption.isEmpty()) {
                frm.cmdCancel_Click();
                return;
            }
            for (const Node& n : frm.TreeView1->nodes())
                if (n->text() == caption)
                    frm.TreeView1_NodeClick(n);
            // Simulates the Ctrl key for the moment in which OK is handled. The source is shared
            // by the whole program, so the previous one is put back at once.
            const auto previous = platform::ui::setShiftStateSource([ctrl] { return ctrl ? int(platform::ui::CtrlMask) : 0; });
            frm.cmdOK_Click();
            platform::ui::setShiftStateSource(previous);
        });
        w->mnuEditMoveTo_Click();
    }
    // Title, label text and font size of the dialog opened last, kept for checks after it has
    // closed.
    QStringList look;
};

TEST_F(QorrinMoveTo, IntoAnotherMenuAndBack)
{
    startIn(1);
    select(QStringLiteral("Calc"));
    QStringList offered;
    QString preselected;
    moveTo(QStringLiteral("Deep"), false, &offered, &preselected);
    // Only menus are offered as targets, with the root first; commands and separators are left
    // out. With no earlier move the root is the choice on opening.
    EXPECT_EQ(offered, QStringList({"Total Commander Start Menu", "Tools", "Deep"}));
    EXPECT_EQ(preselected, QStringLiteral("Total Commander Start Menu"));
    EXPECT_EQ(look, QStringList({"Move To", "Move [Calc] to...", "8"}));
    // The moved item becomes the first child of its new menu, ahead of Inner.
    EXPECT_EQ(shape(), QStringLiteral("Alpha | Tools[Deep[Calc | Inner] | Base] | - | Zulu"));
    // The item that followed it is the selection.
    EXPECT_EQ(selectedText(), QStringLiteral("Deep"));
    EXPECT_TRUE(w->DocumentChanged());
    // The next Move To offers the same menu first; into the menu that holds it: first there.
    select(QStringLiteral("Inner"));
    moveTo(QStringLiteral("Deep"), false, nullptr, &preselected);
    EXPECT_EQ(preselected, QStringLiteral("Deep"));
    EXPECT_EQ(shape(), QStringLiteral("Alpha | Tools[Deep[Inner | Calc] | Base] | - | Zulu"));
    // Cancelled: nothing moves.
    select(QStringLiteral("Base"));
    moveTo(QString());
    EXPECT_EQ(shape(), QStringLiteral("Alpha | Tools[Deep[Inner | Calc] | Base] | - | Zulu"));
    EXPECT_EQ(selectedText(), QStringLiteral("Base"));
}

TEST_F(QorrinMoveTo, NeverIntoItself)
{
    startIn(1);
    // Covers a menu moved into its child, into itself, and the root moved into itself and into a
    // menu below it.
    const std::pair<const char*, const char*> cases[] = {
        {"Tools", "Deep"}, {"Tools", "Tools"}, {"root", "Total Commander Start Menu"}, {"root", "Tools"}};
    for (const auto& [selected, into] : cases) {
        SCOPED_TRACE(std::string(selected) + " into " + into);
        select(QString::fromLatin1(selected));
        // The helper moveTo is not used because its responder has no message scripted, and here a
        // message follows the click on OK.
        ScriptedResponder outer;
        outer.expectDialog(QStringLiteral("frmMoveTo"), [into = QString::fromLatin1(into)](QDialog& dialog) {
            auto& frm = static_cast<drusk::frmMoveTo&>(dialog);
            for (const Node& n : frm.TreeView1->nodes())
                if (n->text() == into)
                    frm.TreeView1_NodeClick(n);
            frm.cmdOK_Click();
        });
        outer.expectMessage(QStringLiteral("You cannot move a Menu to its own subMenu !!!"), Answer::OK);
        w->mnuEditMoveTo_Click();
        EXPECT_EQ(shape(), kTools);
    }
    EXPECT_FALSE(w->DocumentChanged());
}

TEST_F(QorrinMoveTo, CtrlMovesOnlyTheChildren)
{
    startIn(1);
    select(QStringLiteral("Tools"));
    // With Ctrl held, Tools stays where it is and its three children go to the front of the top
    // level in their old order. Nothing is added or removed, so there are still 10 lines, and the
    // selection goes to the item after Tools.
    moveTo(QStringLiteral("Total Commander Start Menu"), true);
    EXPECT_EQ(shape(), QStringLiteral("Calc | Deep[Inner] | Base | Alpha | Tools[] | - | Zulu"));
    EXPECT_EQ(selectedText(), QStringLiteral("-"));
    EXPECT_EQ(lines(), 10);
}

TEST_F(QorrinMoveTo, ExtendedCommandsMoveBetweenTheFiles)
{
    startIn(3);
    // A file node cannot move: a beep and no dialog.
    select(QStringLiteral("Usercmd.ini"));
    {
        ScriptedResponder none;
        w->mnuEditMoveTo_Click();
    }
    EXPECT_EQ(beeps, 1);
    select(QStringLiteral("em_alpha"));
    QStringList offered;
    // Starts as true so that the false expected below must have come from the dialog. The root
    // holds the files and not commands, so it cannot be a target in this mode.
    bool okOnRoot = true;
    moveTo(QStringLiteral("WCMD_ENG.ini"), false, &offered, nullptr, &okOnRoot);
    EXPECT_EQ(offered, QStringList({"Total Commander Extended Commands", "Usercmd.ini", "WCMD_ENG.ini"}));
    EXPECT_FALSE(okOnRoot);
    EXPECT_EQ(shape(), QStringLiteral("Usercmd.ini[em_bravo] | WCMD_ENG.ini[em_alpha | em_Extended_Command_4]"));
    // One command left the first file and entered the second, so both have to be written.
    EXPECT_TRUE(w->UsercmdChanged());
    EXPECT_TRUE(w->CompanionChanged());
    // Still the command read from Usercmd.ini: the save moves it into the other file.
    EXPECT_EQ(record(node(QStringLiteral("em_alpha"))).SourceFile, 0);
    // Source counts from 0: em_bravo is 0 and em_alpha 1 in Usercmd.ini. Both values describe
    // where the command was read and do not follow the move.
    EXPECT_EQ(record(node(QStringLiteral("em_alpha"))).Source, 1);
}

TEST_F(QorrinMoveTo, TheSavedFilesHoldTheMovedCommandOnce)
{
    // The companion's second section has a key of its own, which em_alpha
    // (read as Usercmd.ini's second section) must not take over.
    put(QStringLiteral("TC\\Language\\WCMD_ENG.INI"), "[em_charlie]\r\ncmd=charlie.exe\r\n[em_delta]\r\ncmd=delta.exe\r\ndelta-only=1\r\n");
    startIn(3);
    select(QStringLiteral("em_alpha"));
    moveTo(QStringLiteral("WCMD_ENG.ini"));
    // The move so far exists only in memory. Saving has to remove the section from one file and
    // write it to the other.
    ASSERT_TRUE(w->Save());
    const QByteArray usercmd = sandbox.readFile(QStringLiteral("c/TC/usercmd.ini"));
    const QByteArray companion = sandbox.readFile(QStringLiteral("c/TC/Language/WCMD_ENG.INI"));
    EXPECT_FALSE(usercmd.contains("em_alpha")) << usercmd.constData();
    // The command that stayed behind keeps its section unchanged, including its menu line.
    EXPECT_TRUE(usercmd.contains("[em_bravo]\r\ncmd=bravo.exe\r\nmenu=Bravo tip\r\n")) << usercmd.constData();
    EXPECT_TRUE(companion.startsWith("[em_alpha]\r\ncmd=alpha.exe\r\n")) << companion.constData();
    // em_delta is section 1 of its file, just as em_alpha was of the other. Matching by number
    // alone would mix the two up, so the extra key must appear exactly once.
    EXPECT_EQ(companion.count("delta-only=1"), 1) << companion.constData();
    // The moved em_alpha joins em_charlie and em_delta, which makes three sections.
    EXPECT_EQ(companion.count("[em_"), 3) << companion.constData();
}

TEST_F(QorrinMoveTo, ButtonsAndKeysReachTheCommands)
{
    startIn(1);
    select(QStringLiteral("Base"));
    w->Toolbar1->button(QStringLiteral("k"))->setEnabled(true);
    // Emitting the signal stands for a click on the toolbar. Button k moves the selected item up,
    // so Base passes Deep.
    emit w->Toolbar1->buttonClick(w->Toolbar1->button(QStringLiteral("k")));
    EXPECT_EQ(shape(), QStringLiteral("Alpha | Tools[Calc | Base | Deep[Inner]] | - | Zulu"));
    int key = platform::ui::keys::kKeyUp;
    w->TreeView1_KeyDown(key, platform::ui::CtrlMask);
    // The handler sets the key to 0 once it has used it, so the tree does not act on the same key
    // again.
    EXPECT_EQ(key, 0);
    EXPECT_EQ(shape(), QStringLiteral("Alpha | Tools[Base | Calc | Deep[Inner]] | - | Zulu"));
    key = platform::ui::keys::kKeyDelete;
    w->TreeView1_KeyDown(key, 0);
    EXPECT_EQ(shape(), QStringLiteral("Alpha | Tools[Calc | Deep[Inner]] | - | Zulu"));
    // Deleting Base left 9 lines and Calc selected. Button f1 therefore adds a command after Calc
    // with the number 10.
    emit w->Toolbar1->buttonClick(w->Toolbar1->button(QStringLiteral("f1")));
    EXPECT_EQ(shape(), QStringLiteral("Alpha | Tools[Calc | Start Menu Item 10 | Deep[Inner]] | - | Zulu"));
    // Every editing button of the layout is available.
    for (const char* button : {"c", "d", "e", "f1", "g", "h", "k", "l", "m"})
        EXPECT_TRUE(w->Toolbar1->button(QLatin1String(button))->enabled()) << button;
    for (QAction* item : {w->mnuEditAddMenu, w->mnuEditMoveTo, w->mnuEditSortAllMenu, w->mnuEditRename})
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();
}

} // namespace
