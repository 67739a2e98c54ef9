/*
 * Drives the edits a user makes in Fennox's main window and checks what they leave in the
 * catalogue, the lists, the start-menu table and wincmd.ini. A test selects a command, enters a
 * hotkey or alias and uses Set, Add or Delete; the answers to expected questions are queued in a
 * scripted responder beforehand. Later tests rewrite wincmd.ini between the edit and the save, as
 * another program would, and compare the saved bytes. The cases of a test share one window, so the
 * file is reopened with the changed flag clear before a new scenario.
 */
#include "fennox/tests/FennoxFixture.h"

#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/core/fileio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>

#include <functional>

namespace {

using namespace orvane::test;
using platform::ui::Answer;

// Starts Fennox before each test and keeps its main window at hand. The short readers below go to
// the catalogue by command name, so a check on them sees the stored value and not the text of a
// list row, which can differ in words and separator.
class FennoxEdit : public FennoxFixture {
protected:
    void SetUp() override
    {
        // The base SetUp writes the settings files and sets the environment that the program
        // starts on, so it must run before start(). The window exists from start() on, which is
        // why w is taken last.
        FennoxFixture::SetUp();
        start();
        w = window();
    }

    int indexOf(const char* command) const { return w->IncFile()->FindCommand(QString::fromLatin1(command)); }
    // The stored text is "---" for a command without a user hotkey; several hotkeys stand in one
    // text joined by " = ", the newest last, as in "Ctrl + E = Ctrl + D".
    QString user(const char* command) const { return w->IncFile()->GetCommandUserHotkey(indexOf(command)); }
    // Follows the same convention as user(): "---" means the command has no alias.
    QString aliases(const char* command) const { return w->IncFile()->GetCommandAliasHotkey(indexOf(command)); }

    // Takes the Add entry in the drop-down menu of the Set button. The drop-down handler brings
    // the entry's enabled state up to date, so it has to run before that state is read. If the
    // entry is disabled, the ASSERT leaves this helper before the click.
    void add()
    {
        const platform::ui::Button button = w->Toolbar2->button(1);
        w->Toolbar2_ButtonDropDown(button);
        ASSERT_TRUE(button->menuEntry(1).enabled);
        w->Toolbar2_ButtonMenuClick(button, button->menuEntry(1));
    }
    // Takes the Delete All entry under the Delete button. Whether hotkeys or aliases go depends on
    // the mode last chosen with optHotkey_Click or optAlias_Click, so a caller has to set the mode
    // first; enter() does that for hotkeys.
    void deleteAll()
    {
        const platform::ui::Button button = w->Toolbar2->button(3);
        w->Toolbar2_ButtonMenuClick(button, button->menuEntry(1));
    }

    // The user gives Compare folders' start-menu hotkey (Ctrl+Alt+Shift+F1,
    // key4=13 of the example host) to cm_SrcLong, answering Yes.
    void giveCompareFoldersHotkey(platform::ui::ScriptedResponder& script)
    {
        // The answer is queued before the edit because the question comes up inside set(), which
        // does not return until it is answered.
        script.expectMessage(QStringLiteral("[Compare folders] in your Total Commander Start Menu"), Answer::Yes);
        select("cm_SrcLong");
        enter(QStringLiteral("Ctrl + Alt + Shift + F1"));
        set();
        // The table is indexed by the number in the item's key line, so key4=13 is entry 13, not
        // entry 4. A failed ASSERT leaves just this helper, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop the test too.
        ASSERT_TRUE(w->StartMenuHotkeys[13].Reassigned);
    }

    // Belongs to the program, not to the fixture class; it is gone once TearDown has stopped the
    // run.
    fennox::frmMain* w = nullptr;
};

// Ends right before the command's name, so a case can append the name to pin down who receives the
// hotkey, or use the text as it is when that does not matter.
const QString kStartMenuQuestion =
    QStringLiteral("Current hotkey for:  [Notes] in your Total Commander Start Menu\r\n\r\nDo you want assign it to:  ");

// Runs one edit per case against a freshly opened file and checks the questions asked, the result
// and the changed flag. The cases cover the places a hotkey can already be taken: the start menu,
// a user hotkey, a default hotkey, and for aliases another command's alias.
TEST_F(FennoxEdit, ConflictChecks)
{
    struct Case {
        const char* name;
        std::function<void()> act;
        // Questions in order: a part of the text and the answer.
        std::vector<std::pair<QString, Answer>> questions;
        // Runs after the edit, when the questions have been answered.
        std::function<void()> check;
        // The changed flag expected at the end. It is false where the edit was refused, even if an
        // earlier question of the same edit was answered Yes.
        bool changed;
    };
    const Case cases[] = {
        {"start menu, then a user hotkey answered No",
         [this] {
             // The clash is put straight into the catalogue, past the window, so it brings up no
             // question of its own and does not count as a change of the document.
             w->IncFile()->SetCommandUserHotkey(indexOf("cm_SrcShort"), QStringLiteral("Ctrl + Alt + F1"));
             select("cm_SrcLong");
             enter(QStringLiteral("Ctrl + Alt + F1"));
             set();
         },
         {{kStartMenuQuestion + QStringLiteral("cm_SrcLong"), Answer::Yes},
          {QStringLiteral("Current hotkey for:  cm_SrcShort\r\n\r\nDo you want assign it to:  cm_SrcLong"), Answer::No}},
         [this] {
             EXPECT_TRUE(w->StartMenuHotkeys[1].Reassigned); // the first Yes stays
             EXPECT_EQ(user("cm_SrcShort"), QStringLiteral("Ctrl + Alt + F1"));
             // One No is enough to drop the whole assignment: the new command gets nothing
             // although the start menu had already given the hotkey up.
             EXPECT_EQ(user("cm_SrcLong"), QStringLiteral("---"));
             // An edit that goes through moves the selection on to the next command, as the Add
             // case below shows. After a refused edit the selection has to stay on the command.
             EXPECT_EQ(w->CurrentItem()->subItem(1), QStringLiteral("cm_SrcLong"));
         },
         false},
        {"start menu answered No",
         [this] {
             select("cm_SrcLong");
             enter(QStringLiteral("Ctrl + Alt + F1"));
             set();
         },
         {{kStartMenuQuestion, Answer::No}},
         [this] {
             // The mark is set by the Yes, not by the question, so after No the start-menu item
             // still owns its hotkey.
             EXPECT_FALSE(w->StartMenuHotkeys[1].Reassigned);
             EXPECT_EQ(user("cm_SrcLong"), QStringLiteral("---"));
         },
         false},
        {"other words and separator still match entry 1",
         [this] {
             put(QStringLiteral("Program\\Deutsch.lng"), "[UserLanguage]\r\n404=Strg\r\n405=Alt\r\n406=Umschalt\r\n");
             // The language and separator are set before the file is opened below, because the
             // table's HotkeyText is made with them when the file is read. The loop puts both back
             // before the next case.
             UseDefaultLanguage = 0;
             LanguageFile = QStringLiteral("C:\\Program\\Deutsch.lng");
             fennox::ModifiersSeparator = QStringLiteral("+");
             w->SetDocumentChanged(false);
             w->OpenHostSettingsFile(false, WincmdIni, false);
             // Makes sure the table really holds a text that differs from the "Ctrl + Alt + F1"
             // entered next. Without this the case could pass on equal texts and say nothing about
             // the match.
             ASSERT_EQ(w->StartMenuHotkeys[1].HotkeyText, QStringLiteral("Strg+Alt+F1"));
             select("cm_SrcLong");
             enter(QStringLiteral("Ctrl + Alt + F1"));
             set();
         },
         {{kStartMenuQuestion + QStringLiteral("cm_SrcLong"), Answer::Yes}},
         [this] {
             EXPECT_TRUE(w->StartMenuHotkeys[1].Reassigned);
             // The catalogue keeps the English words and " + " whatever the language, while the
             // list row shows the user's words and separator. The two forms of the same hotkey are
             // checked side by side.
             EXPECT_EQ(user("cm_SrcLong"), QStringLiteral("Ctrl + Alt + F1"));
             EXPECT_EQ(rowOf(QStringLiteral("cm_SrcLong"))->subItem(4), QStringLiteral("Strg+Alt+F1"));
         },
         true},
        {"Ctrl+Alt+Shift+F1 is entry 13",
         [this] {
             select("cm_SrcLong");
             enter(QStringLiteral("Ctrl + Alt + Shift + F1"));
             set();
         },
         {{QStringLiteral("[Compare folders] in your Total Commander Start Menu"), Answer::Yes}},
         [this] {
             EXPECT_TRUE(w->StartMenuHotkeys[13].Reassigned);
             // The two hotkeys differ in Shift alone, so a match that ignored one modifier would
             // mark entry 1 as well.
             EXPECT_FALSE(w->StartMenuHotkeys[1].Reassigned);
         },
         true},
        {"the selected command's own hotkey with Set",
         [this] {
             // cm_SrcTree already has Ctrl + D from the example file, so it now holds two hotkeys.
             // Set replaces the whole list with the one entered, which leaves Ctrl + D and drops
             // Ctrl + E.
             w->IncFile()->AppendUserHotkey(QStringLiteral("Ctrl + E"), indexOf("cm_SrcTree"));
             select("cm_SrcTree");
             enter(QStringLiteral("Ctrl + D"));
             set();
         },
         {{QStringLiteral("Current hotkey for:  cm_SrcTree\r\n\r\nDo you want assign it to:  cm_SrcTree"), Answer::Yes}},
         [this] { EXPECT_EQ(user("cm_SrcTree"), QStringLiteral("Ctrl + D")); },
         true},
        {"the selected command's own hotkey with Add",
         [this] {
             // The list is now Ctrl + D, then Ctrl + E. Add first takes the clashing Ctrl + D away
             // after the Yes, then appends it at the end, which gives "Ctrl + E = Ctrl + D": no
             // duplicate, but a new order.
             w->IncFile()->AppendUserHotkey(QStringLiteral("Ctrl + E"), indexOf("cm_SrcTree"));
             select("cm_SrcTree");
             enter(QStringLiteral("Ctrl + D"));
             add();
         },
         {{QStringLiteral("Current hotkey for:  cm_SrcTree"), Answer::Yes}},
         [this] {
             EXPECT_EQ(user("cm_SrcTree"), QStringLiteral("Ctrl + E = Ctrl + D"));
             EXPECT_EQ(rowOf(QStringLiteral("cm_SrcTree"))->subItem(4), QStringLiteral("Ctrl + E = Ctrl + D"));
             // The selection moves on after Add as it does after Set.
             EXPECT_EQ(w->CurrentItem()->subItem(1), QStringLiteral("cm_SrcQuickview"));
         },
         true},
        {"a default hotkey turns red and bold",
         [this] {
             select("cm_SrcTree");
             enter(QStringLiteral("Ctrl + Q"));
             set();
         },
         {{QStringLiteral("Default hotkey for:  cm_SrcQuickview\r\n\r\nDo you want assign it to:  cm_SrcTree"),
           Answer::Yes}},
         [this] {
             // The row stays valid while the list is edited, so it is fetched once and read again
             // after the deletion. Column 3 shows the default hotkey, column 4 the user hotkeys
             // and column 5 the aliases.
             const platform::ui::Item quick = rowOf(QStringLiteral("cm_SrcQuickview"));
             EXPECT_EQ(quick->subItemForeColor(3), QColor(255, 0, 0));
             EXPECT_TRUE(quick->subItemBold(3));
             EXPECT_EQ(quick->subItem(3), QStringLiteral("Ctrl + Q")); // the default stays
             EXPECT_EQ(user("cm_SrcTree"), QStringLiteral("Ctrl + Q"));
             // Deleting the hotkey frees the default again.
             select("cm_SrcTree");
             // The command had to be selected again because the Set moved the selection on; a
             // deletion works on the selected command. Ctrl + Q is its one hotkey here, since Set
             // replaced Ctrl + D.
             w->DeleteLastHotkeyOrAlias();
             EXPECT_FALSE(quick->subItemBold(3));
         },
         true},
        {"a default hotkey answered No",
         [this] {
             select("cm_SrcTree");
             enter(QStringLiteral("Ctrl + Q"));
             set();
         },
         {{QStringLiteral("Default hotkey for:  cm_SrcQuickview"), Answer::No}},
         [this] {
             EXPECT_FALSE(rowOf(QStringLiteral("cm_SrcQuickview"))->subItemBold(3));
             // After No the command keeps the hotkey it had before, and the default's owner is not
             // marked.
             EXPECT_EQ(user("cm_SrcTree"), QStringLiteral("Ctrl + D"));
         },
         false},
        {"a user hotkey of a command not shown",
         [this] {
             // Narrows the command list to one category, so the command that holds Alt + F7 has no
             // row. The clash must then be found in the catalogue, not in the rows on show.
             w->ListView2_ItemClick(w->ListView2->item(3)); // View
             select("cm_SrcLong");
             enter(QStringLiteral("Alt + F7")); // cm_SearchFor's, under Commands
             set();
         },
         {{QStringLiteral("Current hotkey for:  cm_SearchFor"), Answer::Yes}},
         [this] {
             // cm_SearchFor had two hotkeys. Just the one given away leaves it; Win + F stays.
             EXPECT_EQ(user("cm_SearchFor"), QStringLiteral("Win + F"));
             EXPECT_EQ(user("cm_SrcLong"), QStringLiteral("Alt + F7"));
         },
         true},
        {"an alias of another command",
         [this] {
             select("cm_CompareDirs");
             // The blanks around the alias are typed on purpose: the clash with "find" is still
             // found, and the alias is stored without them.
             enterAlias(QStringLiteral(" find "));
             set();
         },
         {{QStringLiteral("Current alias for:  cm_SearchFor\r\n\r\nDo you want assign it to:  cm_CompareDirs"),
           Answer::Yes}},
         [this] {
             EXPECT_EQ(aliases("cm_SearchFor"), QStringLiteral("---"));
             EXPECT_EQ(aliases("cm_CompareDirs"), QStringLiteral("find"));
             QStringList known;
             for (int i = 0; i < w->cboAlias->count(); ++i)
                 known << w->cboAlias->itemText(i);
             // The box lists the aliases in use. "find" appears once although it changed owner,
             // and "cmp" is gone because Set replaced it on cm_CompareDirs.
             EXPECT_EQ(known, (QStringList{"find", "notes"}));
         },
         true},
        {"an alias answered No",
         [this] {
             select("cm_CompareDirs");
             enterAlias(QStringLiteral("find"));
             add();
         },
         {{QStringLiteral("Current alias for:  cm_SearchFor"), Answer::No}},
         [this] {
             EXPECT_EQ(aliases("cm_SearchFor"), QStringLiteral("find"));
             // The refused Add leaves both lists as they were, so cm_CompareDirs still has the
             // alias from the example file.
             EXPECT_EQ(aliases("cm_CompareDirs"), QStringLiteral("cmp"));
         },
         false},
        {"Delete All Hotkeys answered No",
         [this] {
             select("cm_SrcTree");
             // Chooses the hotkey mode, so that Delete All asks about hotkeys and not aliases.
             w->optHotkey_Click();
             deleteAll();
         },
         {{QStringLiteral("You are about to delete User-defined Hotkeys for ALL commands.\r\n\r\nAre you sure?"), Answer::No}},
         [this] { EXPECT_EQ(user("cm_SrcTree"), QStringLiteral("Ctrl + D")); },
         false},
        {"Delete All Hotkeys answered Yes",
         [this] {
             select("cm_SrcLong");
             enter(QStringLiteral("Ctrl + Alt + F1"));
             set();
             // Selecting another command before Delete All lets the check below see that the
             // selection stays where the user put it. The hotkey mode is still on from enter().
             select("cm_SrcTree");
             deleteAll();
         },
         {{kStartMenuQuestion, Answer::Yes}, {QStringLiteral("User-defined Hotkeys for ALL commands"), Answer::Yes}},
         [this] {
             // The commands include one whose hotkey was set in this case, and some whose hotkeys
             // came from the file.
             for (const char* command : {"cm_SrcTree", "cm_SrcThumbs", "cm_SearchFor", "em_notes", "cm_SrcLong"})
                 EXPECT_EQ(user(command), QStringLiteral("---")) << command;
             EXPECT_FALSE(w->StartMenuHotkeys[1].Reassigned); // freed on the way
             // With no user hotkey left, no default hotkey may still be marked as taken.
             EXPECT_FALSE(rowOf(QStringLiteral("cm_RereadSource"))->subItemBold(3));
             EXPECT_EQ(w->CurrentItem()->subItem(1), QStringLiteral("cm_SrcTree"));
         },
         true},
        {"Delete All Aliases answered Yes",
         [this] {
             select("cm_CompareDirs");
             w->optAlias_Click();
             deleteAll();
         },
         {{QStringLiteral("You are about to delete Aliases for ALL commands.\r\n\r\nAre you sure?"), Answer::Yes}},
         [this] {
             for (const char* command : {"cm_CompareDirs", "cm_SearchFor", "em_notes"})
                 EXPECT_EQ(aliases(command), QStringLiteral("---")) << command;
             // No alias is in use any more, so the box has nothing to offer.
             EXPECT_EQ(w->cboAlias->count(), 0);
         },
         true},
        {"a reassigned entry asks no second time",
         [this] {
             select("cm_SrcLong");
             enter(QStringLiteral("Ctrl + Alt + F1"));
             set();
             // Entry 1 is already given away, so the hotkey's owner is now cm_SrcLong. The second
             // assignment must ask about that command and not about the start-menu item again.
             select("cm_SrcShort");
             enter(QStringLiteral("Ctrl + Alt + F1"));
             set();
         },
         {{kStartMenuQuestion + QStringLiteral("cm_SrcLong"), Answer::Yes},
          {QStringLiteral("Current hotkey for:  cm_SrcLong\r\n\r\nDo you want assign it to:  cm_SrcShort"), Answer::Yes}},
         [this] {
             EXPECT_TRUE(w->StartMenuHotkeys[1].Reassigned);
             EXPECT_EQ(user("cm_SrcShort"), QStringLiteral("Ctrl + Alt + F1"));
             // Giving a hotkey to the next command takes it from the previous one, while the
             // start-menu entry stays marked, because a command still uses it.
             EXPECT_EQ(user("cm_SrcLong"), QStringLiteral("---"));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case with a language file changes these globals, so they are put back for each case,
        // and before the open, which makes the table's texts from them.
        fennox::ModifiersSeparator = QStringLiteral(" + ");
        UseDefaultLanguage = 1;
        // Cleared before the open, since opening a file over unsaved changes brings up a question
        // that no case expects.
        w->SetDocumentChanged(false);
        w->OpenHostSettingsFile(false, WincmdIni, false);
        platform::ui::ScriptedResponder script;
        // The questions are queued in the order in which the edit has to ask them.
        for (const auto& [text, answer] : c.questions)
            script.expectMessage(text, answer);
        c.act();
        // Nothing left over means that the expected questions did come up. A case that skips a
        // question would otherwise pass on its result alone.
        EXPECT_EQ(script.pending(), 0);
        for (const platform::ui::MessageRequest& asked : script.messages()) {
            EXPECT_EQ(asked.buttons, platform::ui::Buttons::YesNo);
            EXPECT_EQ(asked.icon, platform::ui::MessageIcon::Exclamation);
            // Button 2 of Yes and No is No, so pressing Enter without reading leaves the hotkey
            // with its owner.
            EXPECT_EQ(asked.defaultButton, 2);
        }
        c.check();
        EXPECT_EQ(w->DocumentChanged(), c.changed);
    }
}

// Follows the start-menu mark through to the file. A hotkey given and then deleted again must
// leave the item's key line in place; one that is given and still held when saving must take the
// line out.
TEST_F(FennoxEdit, DeletingTheHotkeyClearsTheMarkAndSaveKeepsTheStartMenuKey)
{
    platform::ui::ScriptedResponder script;
    script.expectMessage(kStartMenuQuestion, Answer::Yes);
    select("cm_SrcLong");
    enter(QStringLiteral("Ctrl + Alt + F1"));
    set();
    ASSERT_TRUE(w->StartMenuHotkeys[1].Reassigned);
    select("cm_SrcLong");
    // A real key press on the list, so the way from the Delete key to the deletion is tested along
    // with the deletion itself.
    QTest::keyClick(w->ListView1, Qt::Key_Delete);
    EXPECT_FALSE(w->StartMenuHotkeys[1].Reassigned);
    EXPECT_EQ(user("cm_SrcLong"), QStringLiteral("---"));
    EXPECT_TRUE(w->mnuFileSave_Click());
    // key1=1 is still there: the mark was cleared before the save, so the save had no reason to
    // touch the item.
    EXPECT_TRUE(wincmdOnDisk().contains("menu1=Notes\r\ncmd1=notepad.exe\r\nkey1=1\r\n"));

    // Given away and saved, the key goes.
    script.expectMessage(kStartMenuQuestion, Answer::Yes);
    select("cm_SrcLong");
    enter(QStringLiteral("Ctrl + Alt + F1"));
    set();
    EXPECT_TRUE(w->mnuFileSave_Click());
    const QByteArray saved = wincmdOnDisk();
    // menu2 follows cmd1 directly, which proves that the key line between them is gone and that
    // nothing else of the item went with it.
    EXPECT_TRUE(saved.contains("menu1=Notes\r\ncmd1=notepad.exe\r\nmenu2")) << saved.constData();
    // The binding is written with letters for the modifiers: CA+F1 is Ctrl+Alt+F1, and CAS+F1 in
    // the tests below is the same with Shift.
    EXPECT_TRUE(saved.contains("CA+F1=cm_SrcLong\r\n"));
}

// A start-menu hotkey given to a command leaves the item that had it, found
// by what the item is, also when another program renumbered the start menu
// since it was read: no other item loses its hotkey, and the table then
// shows the start menu as the file holds it.
TEST_F(FennoxEdit, AGivenStartMenuHotkeyLeavesItsItemAfterARenumbering)
{
    platform::ui::ScriptedResponder script;
    // The edit is made on the old numbering, where Compare folders is item 4; the file is changed
    // after this.
    ASSERT_NO_FATAL_FAILURE(giveCompareFoldersHotkey(script));
    // The other program puts an item first and gives Calculator a hotkey.
    const QByteArray read = "[user]\r\nmenu1=Notes\r\ncmd1=notepad.exe\r\nkey1=1\r\nmenu2=-Tools\r\nmenu3=Calculator\r\n"
                            "cmd3=calc.exe\r\niconic3=1\r\nmenu4=Compare folders\r\ncmd4=cm_CompareDirs\r\nkey4=13\r\n";
    // Compare folders moves from 4 to 5, and Calculator, now item 4, gets a key line of its own. A
    // save that went by the old number would take out Calculator's key4 and leave key5=13 behind.
    const QByteArray theirs = "[user]\r\nmenu1=New\r\ncmd1=new.exe\r\nmenu2=Notes\r\ncmd2=notepad.exe\r\nkey2=1\r\n"
                              "menu3=-Tools\r\nmenu4=Calculator\r\ncmd4=calc.exe\r\niconic4=1\r\nkey4=5\r\n"
                              "menu5=Compare folders\r\ncmd5=cm_CompareDirs\r\nkey5=13\r\n";
    // The items after Compare folders, each moved on by one. They are part of the comparison, so a
    // change to them would show.
    const QByteArray rest = "menu6=--\r\nmenu7=-\r\nmenu8=Command prompt here\r\ncmd8=cmd.exe\r\npath8=%P\r\n"
                            "iconic8=-1\r\nmenu9=Edit the file under the cursor\r\ncmd9=notepad.exe\r\nparam9=\"%P%N\"\r\n";
    QByteArray file = wincmdOnDisk();
    const qsizetype from = file.indexOf(read);
    const qsizetype to = file.indexOf("[DirMenu]");
    // Without both marks the replacement below would cut at a wrong place, so the test stops here
    // if the example file no longer has this shape.
    ASSERT_TRUE(from >= 0 && to > from);
    file.replace(from, to - from, theirs + rest);
    // Written behind Fennox's back: the window still holds the table it read before.
    put(QStringLiteral("TC\\wincmd.ini"), file);
    EXPECT_TRUE(w->mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    const QByteArray saved = wincmdOnDisk();
    // The whole section is compared byte for byte. The other program's text minus key5=13 is
    // expected, so both the renumbering and Calculator's new key line survive.
    EXPECT_EQ(saved.mid(from, saved.indexOf("[DirMenu]") - from), QByteArray(theirs).replace("key5=13\r\n", "") + rest);
    EXPECT_TRUE(saved.contains("CAS+F1=cm_SrcLong\r\n"));
    // The table is the file's start menu.
    EXPECT_TRUE(w->StartMenuHotkeys[13].HotkeyText.isEmpty());
    EXPECT_EQ(w->StartMenuHotkeys[1].MenuTitle, QStringLiteral("Notes"));
    // Entry 1 is still Notes, but its line is key2 now. A later save would aim at the wrong line
    // if the table kept the old key name.
    EXPECT_EQ(w->StartMenuHotkeys[1].KeyName, QStringLiteral("key2"));
    EXPECT_EQ(w->StartMenuHotkeys[5].MenuTitle, QStringLiteral("Calculator"));
    EXPECT_FALSE(w->DocumentChanged());

    // A second save starts from the file: nothing more leaves it.
    w->SetDocumentChanged(true);
    // The flag is set by hand above to make a save happen without an edit. Equal bytes afterwards
    // show that the first save left no work behind.
    EXPECT_TRUE(w->mnuFileSave_Click());
    EXPECT_EQ(wincmdOnDisk(), saved);
}

// The other program changed the hotkey of the very item whose hotkey the
// user gave away: one question about that item; Yes takes its key out, No
// keeps the other program's, Cancel saves nothing; a second save asks
// nothing more.
TEST_F(FennoxEdit, AStartMenuHotkeyAnotherProgramChangedIsAskedAbout)
{
    struct Row {
        const char* name;
        Answer answer;
        const char* key;   // Compare folders' key line after the save ("" none)
        // What the save returns. It also decides whether the new binding is in the file and
        // whether the changed flag is cleared.
        bool saved;
    };
    const Row rows[] = {
        {"mine", Answer::Yes, "", true},
        {"theirs", Answer::No, "key4=14\r\n", true},
        {"cancel", Answer::Cancel, "key4=14\r\n", false},
    };
    // Kept from before the loop, since each row overwrites the file.
    const QByteArray example = wincmdOnDisk();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The example host's file, opened afresh.
        put(QStringLiteral("TC\\wincmd.ini"), example);
        w->OpenHostSettingsFile(false, QStringLiteral("C:\\TC\\wincmd.ini"), false);
        platform::ui::ScriptedResponder script;
        ASSERT_NO_FATAL_FAILURE(giveCompareFoldersHotkey(script));
        // The other program's change comes after the hotkey was given away, so the save finds 14
        // where the window had read 13.
        put(QStringLiteral("TC\\wincmd.ini"), QByteArray(example).replace("key4=13\r\n", "key4=14\r\n"));
        script.expectMessage(QStringLiteral("Compare folders"), row.answer);
        EXPECT_EQ(w->mnuFileSave_Click(), row.saved);
        EXPECT_EQ(script.pending(), 0);
        const QByteArray saved = wincmdOnDisk();
        // menu5 has to follow straight after the expected key line. With an empty key text this
        // also proves that no key line is left on the item.
        EXPECT_TRUE(saved.contains("menu4=Compare folders\r\ncmd4=cm_CompareDirs\r\n" + QByteArray(row.key) + "menu5=--"))
            << saved.constData();
        // A cancelled save is cancelled as a whole: the binding must not reach the file while the
        // item's key is still undecided.
        EXPECT_EQ(saved.contains("CAS+F1=cm_SrcLong\r\n"), row.saved);
        EXPECT_EQ(w->DocumentChanged(), !row.saved);
        if (!row.saved) {
            // After Cancel the edit is still unsaved. Clearing the flag keeps the open in the next
            // row from asking about it.
            w->SetDocumentChanged(false);
            continue;
        }
        // The table is the file's: the item holds the other program's key after No.
        EXPECT_FALSE(w->StartMenuHotkeys[13].Reassigned);
        // Key number 14 means entry 14. After No the item shows up there; after Yes the item has
        // no key, so the entry has no title.
        EXPECT_EQ(w->StartMenuHotkeys[14].MenuTitle, row.answer == Answer::No ? QStringLiteral("Compare folders") : QString());
        w->SetDocumentChanged(true);
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(wincmdOnDisk(), saved);
    }
}

// The other program changed the hotkey of the item whose hotkey the user
// gave away, and put a new item right after it: the question is about that
// item alone, and the new item stays whatever the answer.
TEST_F(FennoxEdit, AnItemPutBesideTheAskedOneStaysWhateverTheAnswer)
{
    const QByteArray example = wincmdOnDisk();
    const QByteArray read = "menu4=Compare folders\r\ncmd4=cm_CompareDirs\r\nkey4=13\r\nmenu5=--\r\nmenu6=-\r\n"
                            "menu7=Command prompt here\r\ncmd7=cmd.exe\r\npath7=%P\r\niconic7=-1\r\n"
                            "menu8=Edit the file under the cursor\r\ncmd8=notepad.exe\r\nparam8=\"%P%N\"\r\n";
    // Compare folders keeps number 4 but has key 14, and Host item takes number 5, so the items
    // behind it move on to 6 to 9.
    const QByteArray theirs = "menu4=Compare folders\r\ncmd4=cm_CompareDirs\r\nkey4=14\r\nmenu5=Host item\r\n"
                              "cmd5=host.exe\r\nmenu6=--\r\nmenu7=-\r\nmenu8=Command prompt here\r\ncmd8=cmd.exe\r\n"
                              "path8=%P\r\niconic8=-1\r\nmenu9=Edit the file under the cursor\r\ncmd9=notepad.exe\r\n"
                              "param9=\"%P%N\"\r\n";
    // A replacement that finds nothing leaves the bytes unchanged without any error. The check
    // makes sure that the other program's change really takes place.
    ASSERT_TRUE(example.contains(read));
    const QByteArray other = QByteArray(example).replace(read, theirs);
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(answer == Answer::Yes ? "mine" : "theirs");
        put(QStringLiteral("TC\\wincmd.ini"), example);
        w->OpenHostSettingsFile(false, QStringLiteral("C:\\TC\\wincmd.ini"), false);
        platform::ui::ScriptedResponder script;
        ASSERT_NO_FATAL_FAILURE(giveCompareFoldersHotkey(script));
        put(QStringLiteral("TC\\wincmd.ini"), other);
        // The "(1)" is the number of differences asked about: the new item beside the changed one
        // must not be counted as a second one.
        script.expectMessage(QStringLiteral("(1):\r\n[user] Compare folders: mine"), answer);
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        const QByteArray saved = wincmdOnDisk();
        const QByteArray user = answer == Answer::Yes ? QByteArray(theirs).replace("key4=14\r\n", "") : theirs;
        // The text runs up to the next section, so nothing may be missing, doubled or added after
        // the last item.
        EXPECT_TRUE(saved.contains(user + "[DirMenu]")) << saved.constData();
        EXPECT_TRUE(saved.contains("CAS+F1=cm_SrcLong\r\n"));
        EXPECT_EQ(w->StartMenuHotkeys[14].MenuTitle, answer == Answer::No ? QStringLiteral("Compare folders") : QString());
        // A second save asks nothing and changes nothing.
        w->SetDocumentChanged(true);
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(wincmdOnDisk(), saved);
    }
}

// The other program moved the item whose hotkey the user gave away: the
// item is written once, at its new place, without its key (asked only
// where the other program also changed the key), and the hotkey is bound
// once. The table then shows the file; a second save changes nothing.
TEST_F(FennoxEdit, AGivenStartMenuHotkeyLeavesItsItemWhereAnotherProgramMovedIt)
{
    const QByteArray example = wincmdOnDisk();
    // The part of the start menu that the moves touch, down to menu5. The items behind it keep
    // their numbers, because the item moves within this part.
    const QByteArray read = "menu1=Notes\r\ncmd1=notepad.exe\r\nkey1=1\r\nmenu2=-Tools\r\nmenu3=Calculator\r\ncmd3=calc.exe\r\n"
                            "iconic3=1\r\nmenu4=Compare folders\r\ncmd4=cm_CompareDirs\r\nkey4=13\r\nmenu5=--\r\n";
    ASSERT_TRUE(example.contains(read));
    const QByteArray top = "menu1=Compare folders\r\ncmd1=cm_CompareDirs\r\nkey1=13\r\nmenu2=Notes\r\ncmd2=notepad.exe\r\n"
                           "key2=1\r\nmenu3=-Tools\r\nmenu4=Calculator\r\ncmd4=calc.exe\r\niconic4=1\r\nmenu5=--\r\n";
    const QByteArray up = "menu1=Notes\r\ncmd1=notepad.exe\r\nkey1=1\r\nmenu2=-Tools\r\nmenu3=Compare folders\r\n"
                          "cmd3=cm_CompareDirs\r\nkey3=13\r\nmenu4=Calculator\r\ncmd4=calc.exe\r\niconic4=1\r\nmenu5=--\r\n";
    struct Row {
        const char* name;
        QByteArray theirs;        // the other program's lines in place of `read`
        const char* asked;        // null: no question
        Answer answer;
        const char* from;         // in `theirs`, what the save takes out
        // Also the index at which the table should show the item, as the table is indexed by key
        // number.
        int key;                  // the item's hotkey in the table after the save (0: none)
    };
    // The first two rows move the item with its key unchanged, which needs no question. The last
    // two also change the key to 14, once with each answer.
    const Row rows[] = {
        {"to the top, out of its submenu", top, nullptr, Answer::Yes, "key1=13\r\n", 0},
        {"up inside its submenu", up, nullptr, Answer::Yes, "key3=13\r\n", 0},
        {"to the top, its key changed there, mine", QByteArray(top).replace("key1=13", "key1=14"),
         "[user] Compare folders: mine \"Compare folders\", no hotkey, the other program's \"Compare folders\", hotkey \"14\", moved",
         Answer::Yes, "key1=14\r\n", 0},
        {"to the top, its key changed there, theirs", QByteArray(top).replace("key1=13", "key1=14"),
         "[user] Compare folders: mine \"Compare folders\", no hotkey, the other program's \"Compare folders\", hotkey \"14\", moved",
         Answer::No, "", 14},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put(QStringLiteral("TC\\wincmd.ini"), example);
        w->OpenHostSettingsFile(false, QStringLiteral("C:\\TC\\wincmd.ini"), false);
        platform::ui::ScriptedResponder script;
        ASSERT_NO_FATAL_FAILURE(giveCompareFoldersHotkey(script));
        put(QStringLiteral("TC\\wincmd.ini"), QByteArray(example).replace(read, row.theirs));
        if (row.asked)
            script.expectMessage(QString::fromLatin1(row.asked), row.answer);
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        const QByteArray saved = wincmdOnDisk();
        // Starting at the section header and ending at menu6 pins the order of the items as well.
        // With an empty `from` nothing is taken out, so the other program's lines are expected
        // unchanged.
        EXPECT_TRUE(saved.contains("[user]\r\n" + QByteArray(row.theirs).replace(row.from, "") + "menu6=-\r\n"))
            << saved.constData();
        // A moved item could end up in the file twice, at the old place and at the new one. One
        // occurrence rules that out.
        EXPECT_EQ(saved.count("Compare folders"), 1);
        EXPECT_EQ(saved.count("=cm_SrcLong\r\n"), 1);
        EXPECT_TRUE(saved.contains("CAS+F1=cm_SrcLong\r\n"));
        EXPECT_FALSE(w->StartMenuHotkeys[13].Reassigned);
        // Entry 13 has to be empty in every row: the hotkey now belongs to cm_SrcLong, and after a
        // No the item sits in entry 14.
        EXPECT_EQ(w->StartMenuHotkeys[13].MenuTitle, QString());
        if (row.key)
            EXPECT_EQ(w->StartMenuHotkeys[row.key].MenuTitle, QStringLiteral("Compare folders"));
        EXPECT_FALSE(w->DocumentChanged());
        w->SetDocumentChanged(true);
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(wincmdOnDisk(), saved);
    }
}

// The other program changed another field of the item whose hotkey the
// user gave away (its caption, its window): both changes are kept with no
// question, and the hotkey is bound once.
TEST_F(FennoxEdit, AGivenStartMenuHotkeyAndAnotherFieldChangedThereAreBothKept)
{
    const QByteArray example = wincmdOnDisk();
    const QByteArray read = "menu4=Compare folders\r\ncmd4=cm_CompareDirs\r\nkey4=13\r\n";
    ASSERT_TRUE(example.contains(read));
    struct Row {
        const char* name;
        QByteArray theirs; // in place of `read`
    };
    // An empty text in the last row stands for a change too large for one replacement; the loop
    // then builds that file itself.
    const Row rows[] = {
        {"renamed there", "menu4=Compare dirs\r\ncmd4=cm_CompareDirs\r\nkey4=13\r\n"},
        {"its window set there", "menu4=Compare folders\r\ncmd4=cm_CompareDirs\r\nkey4=13\r\niconic4=1\r\n"},
        {"renamed and put first there", QByteArray()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put(QStringLiteral("TC\\wincmd.ini"), example);
        w->OpenHostSettingsFile(false, QStringLiteral("C:\\TC\\wincmd.ini"), false);
        platform::ui::ScriptedResponder script;
        ASSERT_NO_FATAL_FAILURE(giveCompareFoldersHotkey(script));
        QByteArray other = QByteArray(example).replace(read, row.theirs);
        if (row.theirs.isEmpty()) {
            // The item renamed and put first: the rest renumbered.
            const qsizetype user = example.indexOf("[user]\r\n") + 8;
            const qsizetype end = example.indexOf("[DirMenu]");
            QByteArray lines = example.mid(user, end - user);
            lines.replace(read, "");
            // Compare folders was item 4 and is taken out, so items 1 to 3 move on to 2 to 4 and
            // the rest keep their numbers. The loop has to go down: going up, menu1 would become
            // menu2 and then be moved again.
            for (int n = 3; n >= 1; --n)
                for (const char* field : {"menu", "cmd", "param", "path", "key", "iconic"})
                    lines.replace(QByteArray(field) + QByteArray::number(n) + "=", QByteArray(field) + QByteArray::number(n + 1) + "=");
            other = example.left(user) + "menu1=Compare dirs\r\ncmd1=cm_CompareDirs\r\nkey1=13\r\n" + lines + example.mid(end);
        }
        put(QStringLiteral("TC\\wincmd.ini"), other);
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        const QByteArray saved = wincmdOnDisk();
        // The item's key line is key1 where it was put first and key4 otherwise. Apart from that
        // line, the other program's file is expected back.
        const QByteArray expected = QByteArray(other).replace(row.theirs.isEmpty() ? QByteArray("key1=13\r\n") : QByteArray("key4=13\r\n"), "");
        const qsizetype user = saved.indexOf("[user]");
        // The offset found in the saved file is used for both texts, so the comparison also needs
        // everything before [user] to have kept its length.
        EXPECT_EQ(saved.mid(user, saved.indexOf("[DirMenu]") - user), expected.mid(user, expected.indexOf("[DirMenu]") - user));
        EXPECT_EQ(saved.count("=cm_SrcLong\r\n"), 1);
        EXPECT_TRUE(saved.contains("CAS+F1=cm_SrcLong\r\n"));
        EXPECT_EQ(w->StartMenuHotkeys[13].MenuTitle, QString());
        EXPECT_FALSE(w->DocumentChanged());
        w->SetDocumentChanged(true);
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(wincmdOnDisk(), saved);
    }
}

// The other program removed the item whose hotkey the user gave away, or
// the whole start menu: both agree the item has no hotkey, so nothing is
// asked, the item never comes back, and the hotkey is bound once. The
// table then shows the file; a second save changes nothing.
TEST_F(FennoxEdit, AGivenStartMenuHotkeyOfAnItemAnotherProgramRemovedAsksNothing)
{
    const QByteArray example = wincmdOnDisk();
    const QByteArray item = "menu4=Compare folders\r\ncmd4=cm_CompareDirs\r\nkey4=13\r\nmenu5=--\r\nmenu6=-\r\n"
                            "menu7=Command prompt here\r\ncmd7=cmd.exe\r\npath7=%P\r\niconic7=-1\r\n"
                            "menu8=Edit the file under the cursor\r\ncmd8=notepad.exe\r\nparam8=\"%P%N\"\r\n";
    // The same items without Compare folders, closed up: numbers 5 to 8 become 4 to 7.
    const QByteArray without = "menu4=--\r\nmenu5=-\r\nmenu6=Command prompt here\r\ncmd6=cmd.exe\r\npath6=%P\r\n"
                               "iconic6=-1\r\nmenu7=Edit the file under the cursor\r\ncmd7=notepad.exe\r\n"
                               "param7=\"%P%N\"\r\n";
    ASSERT_TRUE(example.contains(item));
    const qsizetype user = example.indexOf("[user]\r\n");
    const qsizetype dirMenu = example.indexOf("[DirMenu]");
    ASSERT_TRUE(user >= 0 && dirMenu > user);
    // The second row removes the section together with its header, so the save meets a file that
    // has no start menu.
    const std::pair<const char*, QByteArray> rows[] = {
        {"the item removed", QByteArray(example).replace(item, without)},
        {"the start menu removed", QByteArray(example).remove(user, dirMenu - user)},
    };
    for (const auto& [name, theirs] : rows) {
        SCOPED_TRACE(name);
        put(QStringLiteral("TC\\wincmd.ini"), example);
        w->OpenHostSettingsFile(false, QStringLiteral("C:\\TC\\wincmd.ini"), false);
        platform::ui::ScriptedResponder script;
        ASSERT_NO_FATAL_FAILURE(giveCompareFoldersHotkey(script));
        put(QStringLiteral("TC\\wincmd.ini"), theirs);
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        const QByteArray saved = wincmdOnDisk();
        EXPECT_FALSE(saved.contains("Compare folders")) << saved.constData();
        EXPECT_EQ(saved.count("=cm_SrcLong\r\n"), 1);
        EXPECT_TRUE(saved.contains("CAS+F1=cm_SrcLong\r\n"));
        // Beside the binding, the file is the other program's.
        QByteArray rest = saved;
        // With the new binding taken out, the whole file has to equal the other program's, not
        // just the start-menu part. A section header written back for an absent start menu would
        // show here.
        rest.replace("CAS+F1=cm_SrcLong\r\n", "");
        EXPECT_EQ(rest, theirs);
        EXPECT_FALSE(w->StartMenuHotkeys[13].Reassigned);
        EXPECT_EQ(w->StartMenuHotkeys[13].MenuTitle, QString());
        EXPECT_FALSE(w->DocumentChanged());
        w->SetDocumentChanged(true);
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(wincmdOnDisk(), saved);
    }
}

// Bindings of commands Fennox does not know stay in the file after Delete
// All; the user is told how many, so no key is thought free that is not.
TEST_F(FennoxEdit, DeleteAllSaysHowManyBindingsOfUnknownCommandsStay)
{
    QByteArray text = sandbox.readFile(QStringLiteral("c/TC/wincmd.ini"));
    // Adds a hotkey of an unknown command and a line that is commented out. Just the first of them
    // is a binding.
    text.replace("[Shortcuts]\r\n", "[Shortcuts]\r\nCS+U=cm_NoSuchCommand\r\n;C+Q=cm_Gone\r\n");
    // A second line for the same hotkey. The first one counts, so this one is shadowed and must
    // not be told as kept.
    text.replace("C+D=cm_SrcTree\r\n", "C+D=cm_SrcTree\r\nC+D=cm_Shadowed\r\n");
    text.replace("[ShortcutsWin]\r\n", "[ShortcutsWin]\r\nA+W=em_nowhere\r\n");
    text.replace("[Alias]\r\n", "[Alias]\r\nzz=cm_Unknown\r\n");
    put(QStringLiteral("TC\\wincmd.ini"), text);
    // The lines were added to the file after Fennox had read it, so it has to be opened again to
    // learn of them.
    w->OpenHostSettingsFile(false, WincmdIni, false);
    struct Case {
        const char* name;
        bool aliases;
        QString question, told;
    };
    // For hotkeys the two kept are CS+U and A+W, one from each shortcut section. For aliases it is
    // zz alone. Both cases run on the same open document, one after the other.
    const Case cases[] = {
        {"hotkeys: one in each section; a comment and a shadowed line are no binding", false,
         QStringLiteral("User-defined Hotkeys for ALL commands"), QStringLiteral("Bindings kept: 2")},
        {"aliases", true, QStringLiteral("Aliases for ALL commands"), QStringLiteral("Bindings kept: 1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select("cm_SrcTree");
        if (c.aliases)
            w->optAlias_Click();
        else
            w->optHotkey_Click();
        platform::ui::ScriptedResponder script;
        script.expectMessage(c.question, Answer::Yes);
        script.expectMessage(c.told, Answer::OK);
        deleteAll();
        EXPECT_EQ(script.pending(), 0);
        // Exactly the question and the notice, in this order: the notice can be counted only after
        // the deletion was agreed to.
        ASSERT_EQ(script.messages().size(), 2u);
        EXPECT_EQ(script.messages()[1].icon, platform::ui::MessageIcon::Information);
    }
    EXPECT_TRUE(w->mnuFileSave_Click());
    const QByteArray saved = wincmdOnDisk();
    for (const char* kept : {"CS+U=cm_NoSuchCommand\r\n", "A+W=em_nowhere\r\n", "zz=cm_Unknown\r\n"})
        EXPECT_TRUE(saved.contains(kept)) << kept;
    // The shadowed line goes as well. If it stayed, removing the line before it would bring it
    // into effect and Ctrl+D would be taken after all.
    EXPECT_FALSE(saved.contains("C+D=")) << saved.constData();
}

// Deletes aliases one at a time and watches the selection: it stays while the command still has an
// alias and moves on when the last one is gone. With automatic selection turned off it stays in
// either case.
TEST_F(FennoxEdit, DeleteInAliasModeAndWithoutAutoSelect)
{
    w->IncFile()->AppendAliasHotkey(QStringLiteral("b"), indexOf("cm_CompareDirs"));
    // The alias was appended past the window, so the box has to be filled again to match the
    // catalogue before the deletion is tried.
    w->FillAliasBox();
    select("cm_CompareDirs");
    w->optAlias_Click();
    // Button 3 takes off the last alias: "cmp" and "b" become "cmp". The command still has an
    // alias, so it stays selected.
    w->Toolbar2_ButtonClick(w->Toolbar2->button(3));
    EXPECT_EQ(aliases("cm_CompareDirs"), QStringLiteral("cmp"));
    EXPECT_EQ(w->CurrentItem()->subItem(1), QStringLiteral("cm_CompareDirs"));
    QStringList known;
    for (int i = 0; i < w->cboAlias->count(); ++i)
        known << w->cboAlias->itemText(i);
    // The deleted "b" has left the box, while the aliases of other commands are untouched.
    EXPECT_EQ(known, (QStringList{"find", "cmp", "notes"}));
    w->Toolbar2_ButtonClick(w->Toolbar2->button(3));
    EXPECT_EQ(rowOf(QStringLiteral("cm_CompareDirs"))->subItem(5), QStringLiteral("---"));
    // The second deletion empties the command's aliases, so the selection goes to the next command
    // in the list.
    EXPECT_EQ(w->CurrentItem()->subItem(1), QStringLiteral("cm_CompareFilesByContent"));
    EXPECT_TRUE(w->DocumentChanged());

    // From here on neither Set nor Delete may move the selection, which is why the deletion below
    // needs no new select().
    fennox::AutoSelectNextCommand = 0;
    select("cm_SrcTree");
    enter(QStringLiteral("Ctrl + E"));
    set();
    EXPECT_EQ(user("cm_SrcTree"), QStringLiteral("Ctrl + E"));
    EXPECT_EQ(w->CurrentItem()->subItem(1), QStringLiteral("cm_SrcTree"));
    w->DeleteLastHotkeyOrAlias();
    EXPECT_EQ(w->CurrentItem()->subItem(1), QStringLiteral("cm_SrcTree"));
}

// Checks when the edit buttons can be used. Set needs a key or a text that is not blank, its Add
// entry also needs the command to have something to add to, and a category row turns the lot off.
TEST_F(FennoxEdit, TheEditToolbarsButtonsAndAddEntry)
{
    select("cm_SrcComments");
    w->optHotkey_Click();
    // The handle is kept and asked again after each step, so the checks follow the state of one
    // and the same button.
    const platform::ui::Button setButton = w->Toolbar2->button(1);
    EXPECT_FALSE(setButton->enabled()); // no key chosen
    EXPECT_TRUE(w->Toolbar2->button(3)->enabled());
    w->Toolbar2_ButtonDropDown(setButton);
    EXPECT_FALSE(setButton->menuEntry(1).enabled); // no user hotkey yet
    enter(QStringLiteral("Ctrl + E"));
    EXPECT_TRUE(setButton->enabled());
    set();
    // Set moved the selection on, so the command is selected again before its Add entry is looked
    // at; it now has one user hotkey.
    select("cm_SrcComments");
    w->Toolbar2_ButtonDropDown(setButton);
    EXPECT_TRUE(setButton->menuEntry(1).enabled);
    // Alias mode: Set only with a text that is not all blanks.
    enterAlias(QStringLiteral("  "));
    EXPECT_FALSE(setButton->enabled());
    w->cboAlias->setEditText(QStringLiteral(" c "));
    EXPECT_TRUE(setButton->enabled());
    w->Toolbar2_ButtonDropDown(setButton);
    // Add goes by the current mode: the command has a hotkey by now but no alias, so in alias mode
    // there is nothing to add to.
    EXPECT_FALSE(setButton->menuEntry(1).enabled);
    // A category row disables the row of the mode and both option buttons.
    const platform::ui::Item category = w->ListView1->findItem(QStringLiteral("View"));
    w->ListView1_ItemClick(category);
    EXPECT_FALSE(w->cboAlias->isEnabled());
    EXPECT_FALSE(w->optHotkey->isEnabled());
    EXPECT_FALSE(setButton->enabled());
    // A category is no command, so there is nothing to delete on it either.
    EXPECT_FALSE(w->Toolbar2->button(3)->enabled());
}


// The start menu's items stay the items they are after every save, whatever
// came before it: a save that wrote only ours, a write that failed, a
// question cancelled or answered No, another file opened. The other program renumbers the
// start menu between the user's steps; every later save takes the hotkey
// given away out of the item that had it, asks nothing it need not, and
// leaves every other item as it is.
TEST_F(FennoxEdit, StartMenuItemsStayKnownAfterEverySaveFailureCancelAndOpen)
{
    const QByteArray example = wincmdOnDisk();
    const QString ini = QStringLiteral("C:\\TC\\wincmd.ini");
    // [user] of a file, its header and the next section's left out.
    const auto userOf = [](const QByteArray& file) {
        // Skips the 8 bytes of the header line, so that the sections of two files can be compared
        // item by item.
        const qsizetype from = file.indexOf("[user]\r\n") + 8;
        return file.mid(from, file.indexOf("[DirMenu]") - from);
    };
    // The other program puts an item first: every item after it moves one on.
    const auto itemFirst = [](const QByteArray& file, const QByteArray& caption) {
        const qsizetype from = file.indexOf("[user]\r\n") + 8;
        const qsizetype to = file.indexOf("[DirMenu]");
        // The caption also makes up the command, so "New" gives cmd1=new.exe and two items put in
        // one after the other stay apart.
        QByteArray user = "menu1=" + caption + "\r\ncmd1=" + caption.toLower() + ".exe\r\n";
        static const QRegularExpression numbered(QStringLiteral("^([a-z]+)(\\d+)=(.*)$"));
        // Splitting at the line feed leaves the carriage return at the end of each line, which
        // chopped(1) takes off below, and one empty piece after the last line, which is skipped.
        for (const QByteArray& line : file.mid(from, to - from).split('\n')) {
            if (line.isEmpty())
                continue;
            const QRegularExpressionMatch m = numbered.match(QString::fromLatin1(line.chopped(1)));
            EXPECT_TRUE(m.hasMatch()) << line.constData();
            // The field name and value are kept and the number goes up by one, so key4=13 becomes
            // key5=13.
            user += m.captured(1).toLatin1() + QByteArray::number(m.captured(2).toInt() + 1) + '='
                  + m.captured(3).toLatin1() + "\r\n";
        }
        return file.left(from) + user + file.mid(to);
    };
    // Ties three results together: what the save returns, that the queued questions were used up,
    // and that the changed flag is cleared exactly when the save went through.
    const auto saveAsking = [&](platform::ui::ScriptedResponder& script, bool saved) {
        EXPECT_EQ(w->mnuFileSave_Click(), saved);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(w->DocumentChanged(), !saved);
    };
    // Notes' hotkey (Ctrl+Alt+F1, entry 1) given to cm_SrcShort.
    const auto giveNotesHotkey = [&](platform::ui::ScriptedResponder& script) {
        script.expectMessage(kStartMenuQuestion + QStringLiteral("cm_SrcShort"), Answer::Yes);
        select("cm_SrcShort");
        enter(QStringLiteral("Ctrl + Alt + F1"));
        set();
        ASSERT_TRUE(w->StartMenuHotkeys[1].Reassigned);
    };
    const auto reopen = [&](const QByteArray& bytes) {
        put(QStringLiteral("TC\\wincmd.ini"), bytes);
        // The flag is cleared first because the scenario before may have left unsaved changes, and
        // the open would ask about them.
        w->SetDocumentChanged(false);
        w->OpenHostSettingsFile(false, ini, false);
    };
    // A last save with nothing changed writes nothing.
    const auto expectLastSaveKeeps = [&](platform::ui::ScriptedResponder& script) {
        const QByteArray before = wincmdOnDisk();
        w->SetDocumentChanged(true);
        saveAsking(script, true);
        EXPECT_EQ(wincmdOnDisk(), before);
    };
    // Compare folders' hotkey given away while the other program gives the
    // item key 14: the save asks about it.
    const QByteArray changed = QByteArray(example).replace("key4=13\r\n", "key4=14\r\n");
    // After Cancel the hotkey is still given away but unsaved; after Yes or No the save has gone
    // through. The scenarios below go on from either state.
    const auto answerTheirKey = [&](platform::ui::ScriptedResponder& script, Answer answer) {
        reopen(example);
        ASSERT_NO_FATAL_FAILURE(giveCompareFoldersHotkey(script));
        put(QStringLiteral("TC\\wincmd.ini"), changed);
        script.expectMessage(QStringLiteral("(1):\r\n[user] Compare folders: mine"), answer);
        saveAsking(script, answer != Answer::Cancel);
    };

    {
        SCOPED_TRACE("a save of ours alone, then the other program renumbers");
        reopen(example);
        platform::ui::ScriptedResponder script;
        ASSERT_NO_FATAL_FAILURE(giveCompareFoldersHotkey(script));
        saveAsking(script, true);
        const QByteArray first = wincmdOnDisk();
        EXPECT_EQ(userOf(first), QByteArray(userOf(example)).replace("key4=13\r\n", ""));
        EXPECT_TRUE(w->StartMenuHotkeys[13].MenuTitle.isEmpty());
        // Built on the file just saved, so Notes moves from item 1 to item 2 and its key line
        // becomes key2=1.
        const QByteArray theirs = itemFirst(first, "New");
        put(QStringLiteral("TC\\wincmd.ini"), theirs);
        ASSERT_NO_FATAL_FAILURE(giveNotesHotkey(script));
        saveAsking(script, true);
        const QByteArray second = wincmdOnDisk();
        EXPECT_EQ(userOf(second), QByteArray(userOf(theirs)).replace("key2=1\r\n", ""));
        EXPECT_TRUE(second.contains("CA+F1=cm_SrcShort\r\n"));
        // The binding from the first save has to outlive the second one.
        EXPECT_TRUE(second.contains("CAS+F1=cm_SrcLong\r\n"));
        EXPECT_FALSE(w->StartMenuHotkeys[1].Reassigned);
        EXPECT_TRUE(w->StartMenuHotkeys[1].MenuTitle.isEmpty());
        expectLastSaveKeeps(script);
    }
    {
        SCOPED_TRACE("a failed write, then the other program renumbers twice around a second save");
        reopen(example);
        platform::ui::ScriptedResponder script;
        ASSERT_NO_FATAL_FAILURE(giveCompareFoldersHotkey(script));
        script.expectMessage(ini, Answer::OK);
        // Makes the next write fail at its last step, the rename. The old file must then still be
        // whole, as the new content had not taken its place.
        platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
        saveAsking(script, false);
        EXPECT_EQ(wincmdOnDisk(), example);
        // The edit outlives the failed save, so the user can save again without giving the hotkey
        // away a second time.
        EXPECT_TRUE(w->StartMenuHotkeys[13].Reassigned);
        const QByteArray theirs = itemFirst(example, "New");
        put(QStringLiteral("TC\\wincmd.ini"), theirs);
        saveAsking(script, true);
        const QByteArray first = wincmdOnDisk();
        EXPECT_EQ(userOf(first), QByteArray(userOf(theirs)).replace("key5=13\r\n", ""));
        // The table is the file's again; the next renumbering comes after it.
        EXPECT_EQ(w->StartMenuHotkeys[1].KeyName, QStringLiteral("key2"));
        // Notes has moved twice by now, from 1 to 2 and then to 3, which is why key3=1 is the line
        // that has to go in the end.
        const QByteArray later = itemFirst(first, "Newer");
        put(QStringLiteral("TC\\wincmd.ini"), later);
        ASSERT_NO_FATAL_FAILURE(giveNotesHotkey(script));
        script.expectMessage(ini, Answer::OK);
        platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
        saveAsking(script, false);
        EXPECT_EQ(wincmdOnDisk(), later);
        // The failure was for one write, so the same save goes through when repeated.
        saveAsking(script, true);
        EXPECT_EQ(userOf(wincmdOnDisk()), QByteArray(userOf(later)).replace("key3=1\r\n", ""));
        expectLastSaveKeeps(script);
    }
    {
        SCOPED_TRACE("a question cancelled, then the other program renumbers, then Save again");
        platform::ui::ScriptedResponder script;
        ASSERT_NO_FATAL_FAILURE(answerTheirKey(script, Answer::Cancel));
        // Cancel wrote nothing: the file is still exactly what the other program left.
        EXPECT_EQ(wincmdOnDisk(), changed);
        const QByteArray theirs = itemFirst(changed, "New");
        put(QStringLiteral("TC\\wincmd.ini"), theirs);
        // The cancelled question settled nothing, so it comes again, now about an item that has
        // moved from 4 to 5 with its key 14.
        script.expectMessage(QStringLiteral("(1):\r\n[user] Compare folders: mine"), Answer::Yes);
        saveAsking(script, true);
        EXPECT_EQ(userOf(wincmdOnDisk()), QByteArray(userOf(theirs)).replace("key5=14\r\n", ""));
        EXPECT_TRUE(wincmdOnDisk().contains("CAS+F1=cm_SrcLong\r\n"));
        expectLastSaveKeeps(script);
    }
    {
        SCOPED_TRACE("a question answered No, then the other program renumbers, then Save again");
        platform::ui::ScriptedResponder script;
        ASSERT_NO_FATAL_FAILURE(answerTheirKey(script, Answer::No));
        EXPECT_EQ(userOf(wincmdOnDisk()), userOf(changed));
        EXPECT_EQ(w->StartMenuHotkeys[14].MenuTitle, QStringLiteral("Compare folders"));
        // Taken from the disk and not from the example, so that it carries the binding and the key
        // 14 that the save with No left there.
        const QByteArray theirs = itemFirst(wincmdOnDisk(), "New");
        put(QStringLiteral("TC\\wincmd.ini"), theirs);
        ASSERT_NO_FATAL_FAILURE(giveNotesHotkey(script));
        saveAsking(script, true);
        EXPECT_EQ(userOf(wincmdOnDisk()), QByteArray(userOf(theirs)).replace("key2=1\r\n", ""));
        EXPECT_TRUE(wincmdOnDisk().contains("CA+F1=cm_SrcShort\r\n"));
        EXPECT_TRUE(wincmdOnDisk().contains("CAS+F1=cm_SrcLong\r\n"));
        // The answer No holds for good: a later save for another item neither asks about this one
        // nor takes its key out.
        EXPECT_EQ(w->StartMenuHotkeys[14].MenuTitle, QStringLiteral("Compare folders"));
        expectLastSaveKeeps(script);
    }
    {
        SCOPED_TRACE("another settings file opened over a hotkey given away, then saved");
        reopen(example);
        platform::ui::ScriptedResponder script;
        ASSERT_NO_FATAL_FAILURE(giveCompareFoldersHotkey(script));
        const QString other = put(QStringLiteral("TC\\other.ini"), example);
        // The hotkey given away is unsaved, so the open asks first. No drops the edit, and the
        // table must then be read afresh from the other file.
        script.expectMessage(QStringLiteral("Save changes to"), Answer::No);
        w->OpenHostSettingsFile(false, other, false);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_FALSE(w->StartMenuHotkeys[13].Reassigned);
        // The new file has the same items, so entry 13 is Compare folders again, unmarked and with
        // its own key line.
        EXPECT_EQ(w->StartMenuHotkeys[13].KeyName, QStringLiteral("key4"));
        ASSERT_NO_FATAL_FAILURE(giveNotesHotkey(script));
        const QByteArray theirs = itemFirst(example, "New");
        put(QStringLiteral("TC\\other.ini"), theirs);
        saveAsking(script, true);
        const QByteArray saved = sandbox.readFile(QStringLiteral("c/TC/other.ini"));
        EXPECT_EQ(userOf(saved), QByteArray(userOf(theirs)).replace("key2=1\r\n", ""));
        EXPECT_TRUE(saved.contains("CA+F1=cm_SrcShort\r\n"));
        // The dropped assignment belonged to the first file. It must not show up in the second
        // one, nor, as checked next, in the file it was made on.
        EXPECT_FALSE(saved.contains("CAS+F1=cm_SrcLong"));
        EXPECT_EQ(wincmdOnDisk(), example);
        w->OpenHostSettingsFile(false, ini, false);
    }
}

} // namespace
