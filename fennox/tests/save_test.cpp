/*
 * Saves the host's wincmd.ini through the main window and compares the file on disk with the bytes
 * read when the test began. Two helpers split the file into sections and keys, so changed sections
 * can be compared by key and the others byte for byte. The tests change a hotkey, an alias or a
 * start menu entry, mark the document as changed and save, then check the file together with the
 * window's own state. Failed writes, text that cannot be encoded and changes by another program
 * are brought about on purpose, with the answers to the messages scripted beforehand.
 */
#include "fennox/tests/FennoxFixture.h"

#include "common/mLanguage.h"
#include "platform/core/fileio.h"

#include <QMap>

namespace {

using namespace orvane::test;
using platform::ui::Answer;

// The file's sections in order: the header line's name and the section's
// text, header included; lines before the first section under "".
QList<std::pair<QString, QByteArray>> Sections(const QByteArray& file)
{
    // The nameless first section is there even when the file begins with a header, so every line
    // has a section to go to.
    QList<std::pair<QString, QByteArray>> sections{{QString(), QByteArray()}};
    for (const QByteArray& line : file.split('\n')) {
        if (line.startsWith('[')) {
            // For [user] the closing bracket is at 5, and the 4 characters from position 1 are the
            // name. The carriage return that split leaves at the line's end stays out of it.
            const QByteArray name = line.mid(1, line.indexOf(']') - 1);
            sections.append({QString::fromLatin1(name), QByteArray()});
        }
        sections.last().second += line + '\n';
    }
    // Split has no newline after its last piece, but the loop adds one there too. With it removed,
    // the texts put together give the file byte for byte.
    sections.last().second.chop(1);
    return sections;
}

// The key lines of one section, header skipped. The map drops their order, and a key that occurs
// twice keeps its last value; an empty section gives an empty map.
QMap<QString, QString> Keys(const QByteArray& section)
{
    QMap<QString, QString> keys;
    for (const QByteArray& line : section.split('\n').mid(1)) {
        const QString text = QString::fromLatin1(line).trimmed();
        // Cut at the first equals sign, so a value may hold more of them. Lines without one are
        // passed over.
        if (text.contains(QLatin1Char('=')))
            keys.insert(text.section(QLatin1Char('='), 0, 0), text.section(QLatin1Char('='), 1));
    }
    return keys;
}

// Starts the window on a host folder with a stand-alone program file in it and remembers the
// settings file as it was before any save.
class FennoxSave : public FennoxFixture {
protected:
    void SetUp() override
    {
        FennoxFixture::SetUp();
        // Put there before the start. The two bytes are the mark of a Windows program; nothing
        // here runs them as real code.
        put(QStringLiteral("TC\\Totalcmd.exe"), "MZ");
        start();
        // Taken after the start, so anything the start itself did to the file is part of the basis
        // for comparison.
        original = wincmdOnDisk();
    }

    // Outside the three shortcut sections the file is as it was, [user]
    // without the key given (when one is).
    void expectOtherLinesKept(const QByteArray& now, const QByteArray& removedUserLine = {})
    {
        const auto before = Sections(original);
        const auto after = Sections(now);
        // The counts have to agree before the loop uses one index for both lists. A failed ASSERT
        // leaves this helper, not the calling test.
        ASSERT_EQ(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i) {
            // Names are compared by position, so a section that was moved fails as well.
            ASSERT_EQ(after[i].first, before[i].first);
            const QString name = before[i].first;
            if (name == QLatin1String("Shortcuts") || name == QLatin1String("ShortcutsWin") || name == QLatin1String("Alias"))
                continue;
            QByteArray expected = before[i].second;
            // Removes the line from the expected text, so the saved section must lack exactly that
            // line and match in everything else.
            if (name == QLatin1String("user") && !removedUserLine.isEmpty())
                expected.replace(removedUserLine, "");
            EXPECT_EQ(after[i].second, expected) << name.toStdString();
        }
    }

    // The first section of that name, header included, or empty bytes when there is none.
    QByteArray section(const QByteArray& file, const char* name)
    {
        for (const auto& [sectionName, text] : Sections(file))
            if (sectionName == QLatin1String(name))
                return text;
        return {};
    }

    // The user moves cm_SrcTree from Ctrl+D to Ctrl+Q; before the save,
    // another program gives Ctrl+D to cm_SrcThumbs and leaves `theirs`.
    void moveTheTreeWhileAnotherProgramTakesItsKey(QByteArray& theirs)
    {
        fennox::frmMain* w = window();
        cIncFile* file = w->IncFile();
        const int tree = file->FindCommand(QStringLiteral("cm_SrcTree"));
        // ASSERT needs a function returning void, which is why the file comes back through
        // `theirs`. Callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop when this fails.
        ASSERT_EQ(file->GetCommandUserHotkey(tree), QStringLiteral("Ctrl + D"));
        file->SetCommandUserHotkey(tree, QStringLiteral("Ctrl + Q"));
        // The change above is made in the command data directly, so the window has to be told that
        // there is something to save.
        w->SetDocumentChanged(true);
        theirs = original;
        theirs.replace("C+D=cm_SrcTree", "C+D=cm_SrcThumbs");
        // Written past the window: its data still has Ctrl+D as read earlier, and the save finds a
        // different value on disk.
        put(QStringLiteral("TC\\wincmd.ini"), theirs);
    }

    QByteArray original;
};

TEST_F(FennoxSave, EachSaveModeRewritesTheThreeSections)
{
    using Map = QMap<QString, QString>;
    // One entry of the Save button's menu, the mode it sets and the keys expected in the three
    // sections.
    struct Case {
        const char* entry;
        int mode;
        Map shortcuts, shortcutsWin, alias;
    };
    // The same bindings written in three ways: by name, by number and by "$" with the number in
    // hexadecimal. cm_SrcTree is 303, and 303 is 256 + 47, so $12F. The em_ commands have no
    // number here and keep their names in every mode.
    const Case cases[] = {
        {"svt", 1,
         Map{{"C+D", "cm_SrcTree"}, {"CS+F1", "cm_SrcThumbs"}, {"A+F7", "cm_SearchFor"}, {"CA+C", "cm_CompareDirs"},
             {"AS+N", "em_notes"}, {"F2", "cm_MultiRenameFiles"}},
         Map{{"F", "cm_SearchFor"}, {"C+E", "em_console"}},
         Map{{"notes", "em_notes"}, {"cmp", "cm_CompareDirs"}, {"find", "cm_SearchFor"}}},
        {"svd", 2,
         Map{{"C+D", "303"}, {"CS+F1", "269"}, {"A+F7", "501"}, {"CA+C", "533"}, {"AS+N", "em_notes"}, {"F2", "2400"}},
         Map{{"F", "501"}, {"C+E", "em_console"}},
         Map{{"notes", "em_notes"}, {"cmp", "533"}, {"find", "501"}}},
        {"svh", 3,
         Map{{"C+D", "$12F"}, {"CS+F1", "$10D"}, {"A+F7", "$1F5"}, {"CA+C", "$215"}, {"AS+N", "em_notes"}, {"F2", "$960"}},
         Map{{"F", "$1F5"}, {"C+E", "em_console"}},
         Map{{"notes", "em_notes"}, {"cmp", "$215"}, {"find", "$1F5"}}},
    };
    fennox::frmMain* w = window();
    const platform::ui::Button save = w->Toolbar1->button(QStringLiteral("b"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // The previous round left the file in its own notation and without key1, so each round
        // puts the original back and reads it again before anything is marked.
        put(QStringLiteral("TC\\wincmd.ini"), original);
        w->OpenHostSettingsFile(false, WincmdIni, false);
        w->StartMenuHotkeys[1].Reassigned = true; // Notes gave Ctrl+Alt+F1 to a command
        w->SetDocumentChanged(true);
        // The handler is called directly with an entry that carries just the key, as a click in
        // the menu would.
        platform::ui::ButtonMenu entry;
        entry.key = QString::fromLatin1(c.entry);
        w->Toolbar1_ButtonMenuClick(save, entry);

        EXPECT_EQ(w->SaveMode, c.mode);
        EXPECT_FALSE(w->DocumentChanged());
        EXPECT_TRUE(w->StartMenuHotkeys[1].KeyName.isEmpty()); // the entry is emptied
        const QByteArray now = wincmdOnDisk();
        expectOtherLinesKept(now, "key1=1\r\n");
        EXPECT_EQ(Keys(section(now, "Shortcuts")), c.shortcuts);
        EXPECT_EQ(Keys(section(now, "ShortcutsWin")), c.shortcutsWin);
        EXPECT_EQ(Keys(section(now, "Alias")), c.alias);
        // key1 is gone without leaving a gap: menu2 follows cmd1 directly.
        EXPECT_TRUE(section(now, "user").contains("menu1=Notes\r\ncmd1=notepad.exe\r\nmenu2"));
    }
    // The mode chosen stays for the next plain save.
    EXPECT_TRUE(w->mnuFileSave_Click());
    EXPECT_EQ(w->SaveMode, 3);
    // Saving alone does not start the host, whichever mode was used.
    EXPECT_TRUE(host.control().starts.empty());
}

TEST_F(FennoxSave, SaveAndRestartClosesTheHostAndStartsItOnTheSavedFile)
{
    fennox::frmMain* w = window();
    ASSERT_TRUE(host.runAsUser());
    w->StartMenuHotkeys[13].Reassigned = true; // Compare folders: key4=13
    w->SetDocumentChanged(true);
    // Opening the File menu is what sets its entries to enabled or disabled, so it comes before
    // each check of them.
    w->mnuFile_Click();
    EXPECT_TRUE(w->mnuFileSavenRestartTC->isEnabled());
    // Has to be set before the save, since the start to be recorded happens inside it.
    host.recordNextStart(QStringLiteral("restart"));
    EXPECT_TRUE(w->mnuFileSavenRestartTC_Click());

    // The index below needs this one start. The host started by runAsUser is not counted.
    ASSERT_EQ(host.control().starts.size(), 1u);
    // Compared in lower case, as Windows paths do not depend on case.
    EXPECT_EQ(host.control().starts[0].first.toLower(), QStringLiteral("c:\\tc\\totalcmd.exe"));
    // The host is told which settings file to use, the one just saved.
    EXPECT_EQ(host.recorded(QStringLiteral("restart")), QStringList{QStringLiteral("/i=C:\\TC\\wincmd.ini")});
    EXPECT_TRUE(host.isRunning());
    const QByteArray saved = wincmdOnDisk();
    EXPECT_FALSE(saved.contains("key4=13"));
    EXPECT_TRUE(saved.contains("menu4=Compare folders\r\ncmd4=cm_CompareDirs\r\nmenu5"));
    expectOtherLinesKept(saved, "key4=13\r\n");
    // Restarting once from the menu does not switch on the option to do so after every save.
    EXPECT_EQ(AlwaysRestartTC, 0);
    EXPECT_FALSE(w->DocumentChanged());

    // Without the host running the entry is not offered.
    host.killAll();
    w->mnuFile_Click();
    EXPECT_FALSE(w->mnuFileSavenRestartTC->isEnabled());
    EXPECT_TRUE(w->mnuFileSave->isEnabled());
}

TEST_F(FennoxSave, AFailedWriteIsToldKeepsTheFileAndTheDocument)
{
    fennox::frmMain* w = window();
    w->StartMenuHotkeys[1].Reassigned = true;
    w->SetDocumentChanged(true);
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("C:\\TC\\wincmd.ini"), Answer::OK);
        // Holds for one write, so it is set again before each attempt that is to fail. The failure
        // comes at the last step, when the new file would take the old one's place.
        platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
        EXPECT_FALSE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(wincmdOnDisk(), original);
    EXPECT_TRUE(w->DocumentChanged());
    // The mark and the key name outlive the failure; without them a second attempt would not
    // remove key1.
    EXPECT_TRUE(w->StartMenuHotkeys[1].Reassigned);
    EXPECT_EQ(w->StartMenuHotkeys[1].KeyName, QStringLiteral("key1"));

    // Yes to the question saves; a save that fails answers Cancel, so the window stays.
    {
        platform::ui::ScriptedResponder script;
        // The messages are queued in the order they come: the question about saving, then the
        // report of the failed write.
        script.expectMessage(QStringLiteral("Save changes to  C:\\TC\\wincmd.ini"), Answer::Yes);
        script.expectMessage(QStringLiteral("C:\\TC\\wincmd.ini"), Answer::OK);
        platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
        EXPECT_FALSE(w->close());
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_NE(window(), nullptr);
    EXPECT_EQ(wincmdOnDisk(), original);

    // With the restart, the host comes back on its whole files.
    ASSERT_TRUE(host.runAsUser());
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("C:\\TC\\wincmd.ini"), Answer::OK);
        platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
        EXPECT_FALSE(w->mnuFileSavenRestartTC_Click());
    }
    // The host was closed for the save and is started again even though the save failed.
    ASSERT_EQ(host.control().starts.size(), 1u);
    EXPECT_TRUE(host.isRunning());
    EXPECT_EQ(wincmdOnDisk(), original);
    EXPECT_TRUE(w->DocumentChanged());

    // And once it works, the reassigned key goes.
    EXPECT_TRUE(w->mnuFileSave_Click());
    // After three failures the start menu entry was still marked, so this save removes its key
    // line.
    expectOtherLinesKept(wincmdOnDisk(), "key1=1\r\n");
}

// [Alias] comes after [Shortcuts]: a refused alias must not leave the
// shortcuts written alone.
TEST_F(FennoxSave, ASaveRefusedHalfwayLeavesTheWholeFile)
{
    fennox::frmMain* w = window();
    cIncFile* file = w->IncFile();
    const int tree = file->FindCommand(QStringLiteral("cm_SrcTree"));
    const int search = file->FindCommand(QStringLiteral("cm_SearchFor"));
    // A command that is not found gives a negative index, which must not be used below.
    ASSERT_GE(tree, 0);
    ASSERT_GE(search, 0);
    // A valid change in the section written first; it must not reach the disk when the alias after
    // it is refused.
    file->SetCommandUserHotkey(tree, QStringLiteral("Ctrl + Q"));
    file->SetCommandAliasHotkey(search, QStringLiteral("жук")); // windows-1252 has no such letters
    w->SetDocumentChanged(true);
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("C:\\TC\\wincmd.ini"), Answer::OK);
        EXPECT_FALSE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    QCoreApplication::processEvents(); // an automatic flush point
    EXPECT_EQ(wincmdOnDisk(), original);
    EXPECT_TRUE(w->DocumentChanged());

    // The alias is again what the file has, so the moved hotkey is the one change left to write.
    file->SetCommandAliasHotkey(search, QStringLiteral("find"));
    EXPECT_TRUE(w->mnuFileSave_Click());
    EXPECT_TRUE(section(wincmdOnDisk(), "Shortcuts").contains("C+Q=cm_SrcTree"));
}

// A plain save writes only what the user changed: the example host's
// commands by name, number and "$" code stay as written; another program's
// change of the same key is asked about, and Cancel saves nothing.
TEST_F(FennoxSave, APlainSaveWritesOnlyTheChangesAndAsksAboutAnotherProgramsChange)
{
    fennox::frmMain* w = window();
    // Marked as changed with nothing edited: the save succeeds and every byte stays.
    w->SetDocumentChanged(true);
    EXPECT_TRUE(w->mnuFileSave_Click());
    EXPECT_EQ(wincmdOnDisk(), original);

    QByteArray theirs;
    ASSERT_NO_FATAL_FAILURE(moveTheTreeWhileAnotherProgramTakesItsKey(theirs));
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("The file C:\\TC\\wincmd.ini was changed by another program"),
                             Answer::Cancel);
        EXPECT_FALSE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(wincmdOnDisk(), theirs);
    EXPECT_TRUE(w->DocumentChanged());
    {
        platform::ui::ScriptedResponder script;
        // Cancel settled nothing, so the same save asks again, naming the section and key. Yes
        // puts the user's change through over the other program's.
        script.expectMessage(QStringLiteral("[Shortcuts] C+D"), Answer::Yes);
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    // Built from the original, as the other program's only change was the C+D line and that line
    // goes. The new key is expected right after F2.
    QByteArray expected = original;
    expected.replace("C+D=cm_SrcTree\r\n", "").replace("F2=cm_MultiRenameFiles\r\n",
                                                          "F2=cm_MultiRenameFiles\r\nC+Q=cm_SrcTree\r\n");
    EXPECT_EQ(wincmdOnDisk(), expected);
    EXPECT_FALSE(w->DocumentChanged());
}

// "Keep theirs" keeps theirs and the window shows it: the rows are read
// again from the file, and the next save starts from it and undoes nothing.
TEST_F(FennoxSave, KeepTheirsShowsTheFileAndTheNextSaveKeepsIt)
{
    fennox::frmMain* w = window();
    cIncFile* file = w->IncFile();
    const int tree = file->FindCommand(QStringLiteral("cm_SrcTree"));
    const int thumbs = file->FindCommand(QStringLiteral("cm_SrcThumbs"));
    QByteArray theirs;
    ASSERT_NO_FATAL_FAILURE(moveTheTreeWhileAnotherProgramTakesItsKey(theirs));
    {
        platform::ui::ScriptedResponder script;
        // No leaves C+D to the other program, yet the save goes on and returns true, as Ctrl+Q
        // does not conflict.
        script.expectMessage(QStringLiteral("[Shortcuts] C+D"), Answer::No);
        EXPECT_TRUE(w->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    // Built from the other program's file this time: its C+D line stays and the user's C+Q is
    // added.
    QByteArray expected = theirs;
    expected.replace("F2=cm_MultiRenameFiles\r\n", "F2=cm_MultiRenameFiles\r\nC+Q=cm_SrcTree\r\n");
    EXPECT_EQ(wincmdOnDisk(), expected) << wincmdOnDisk().toStdString();
    EXPECT_FALSE(w->DocumentChanged());
    // The rows and the list show the file.
    EXPECT_EQ(file->GetCommandUserHotkey(tree), QStringLiteral("Ctrl + Q"));
    const QString thumbsKeys = file->GetCommandUserHotkey(thumbs);
    // cm_SrcThumbs had Ctrl+Shift+F1 already and now has two keys, so just the beginning is
    // compared.
    EXPECT_TRUE(thumbsKeys.startsWith(QStringLiteral("Ctrl + D"))) << thumbsKeys.toStdString();
    ASSERT_TRUE(rowOf(QStringLiteral("cm_SrcThumbs")));
    EXPECT_EQ(rowOf(QStringLiteral("cm_SrcThumbs"))->subItem(4), file->DisplayHotkeyText(thumbsKeys));

    // A second save of another change keeps the other program's binding.
    file->SetCommandAliasHotkey(tree, QStringLiteral("tree"));
    // This save must start from the file as read again; with the old data it would take C+D from
    // cm_SrcThumbs once more.
    w->SetDocumentChanged(true);
    EXPECT_TRUE(w->mnuFileSave_Click());
    EXPECT_TRUE(section(wincmdOnDisk(), "Shortcuts").contains("C+D=cm_SrcThumbs\r\n"));
    EXPECT_TRUE(section(wincmdOnDisk(), "Alias").contains("tree=cm_SrcTree\r\n"));
}

} // namespace
