/*
 * Reads a user command file into a list of commands, lets each test edit that list as a user
 * would, and checks that the file written back differs only where the list was edited. The
 * ExtendedCommandFile keeps the text as it was read, and Commands() gives the list. Compose or
 * WriteExtendedCommands then compares the edited list with that text, so both have to come from
 * the same read. When the file has changed in the meantime, the two sets of changes are merged,
 * and a clash is put to the user. Answers are scripted before the write, because the questions
 * come up while it runs.
 */
#include "qorrin/tests/QorrinTest.h"

#include "common/globals.h"
#include "common/mEntryMerge.h"
#include "platform/core/fileio.h"
#include "platform/ui/testing/scripted_responder.h"
#include "qorrin/mExtendedCommands.h"
#include "qorrin/tests/FileForms.h"

#include <gtest/gtest.h>

namespace qorrin::test {
namespace {

using platform::ui::Answer;
using platform::ui::ScriptedResponder;

const QString kTitle = QStringLiteral("Orvane TC Lumbrel");

class ExtendedCommandsTest : public QorrinTest {
protected:
    // Gives the raw bytes, so line ends, encoding marks and blanks count in the comparisons.
    QByteArray disk(const QString& name) { return sandbox.readFile(QStringLiteral("c/TC/") + name); }
    ExtendedCommand command(const QString& name)
    {
        ExtendedCommand c;
        c.Name = name;
        // Marks the values as absent, so that a new command writes only the keys a test sets. With
        // just Cmd set, the result is a heading and a cmd line.
        for (QString* f : {&c.Cmd, &c.Param, &c.Path, &c.Iconic, &c.Menu, &c.Button})
            *f = DataNotFoundString;
        return c;
    }
};

TEST_F(ExtendedCommandsTest, NamingRules)
{
    // Blanks become underscores, and "em_" is put in front unless the name already starts with it
    // in either case. "em tool" starts with "em" but not with "em_", so it becomes em_em_tool.
    const std::pair<const char*, const char*> names[] = {
        {"my tool", "em_my_tool"}, {"EM_Tool", "EM_Tool"}, {"em tool", "em_em_tool"}, {"em_x", "em_x"}};
    for (const auto& [in, out] : names)
        EXPECT_EQ(MakeExtendedCommandName(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;

    auto item = [](const char* key, const char* caption, bool isCommand = true) {
        return NamedItem{QString::fromLatin1(key), QString::fromLatin1(caption), isCommand};
    };
    // A number is added only when the name itself is taken: em_a and em_a_(2) lead to em_a_(3),
    // but em_a_(2) alone leaves em_a free. The command's own key, compared without case, is passed
    // over so that it does not clash with itself, and an item that is no command does not count.
    // With 1 as the last argument the taken name comes back unchanged.
    const QString a = QStringLiteral("em_a");
    // Usercmd.ini's and the companion's commands share one walk.
    EXPECT_EQ(MakeUniqueCommandName(a, {}, {item("k1", "em_a"), item("k2", "em_a_(2)")}, 3), QStringLiteral("em_a_(3)"));
    EXPECT_EQ(MakeUniqueCommandName(a, {}, {item("k1", "EM_A_(2)")}, 3), a);
    EXPECT_EQ(MakeUniqueCommandName(a, QStringLiteral("K1"), {item("k1", "EM_A")}, 3), a);
    EXPECT_EQ(MakeUniqueCommandName(a, {}, {item("Usercmd.ini", "em_a", false)}, 3), a);
    EXPECT_EQ(MakeUniqueCommandName(a, {}, {item("k1", "em_a")}, 1), a);
}

TEST_F(ExtendedCommandsTest, NewCommandsInTheFilesLineEnd)
{
    ExtendedCommandFile file;
    // The last line has no line end, and the file uses LF, which the new sections must take over.
    file.ReadText(QStringLiteral("; top\n[em_old]\ncmd=x\n   ; indented between"));
    ExtendedCommand a = command(QStringLiteral("em_a"));
    a.Button = QStringLiteral("a.ico,2");
    // The leading blank would be lost on reading, so the value is written in quotes.
    a.Cmd = QStringLiteral(" lead.exe");
    a.Param = QString();
    // Reading strips one pair of quotes. A value that has its own is therefore written with a
    // second pair around it.
    a.Menu = QStringLiteral("\"tip\"");
    a.Iconic = QStringLiteral("-1");
    ExtendedCommand b = command(QStringLiteral("em_b"));
    // An empty value writes no key for a new command, just like an absent one, so only the heading
    // of em_b is left.
    b.Param = QString();
    // em_old is gone from the tree: its section goes with it, and its
    // comment with it; the new commands follow in the file's line end, set
    // apart by no blank line as the file's sections are not.
    EXPECT_EQ(file.Compose({a, b}),
              QStringLiteral("; top\n"
                             "[em_a]\ncmd=\" lead.exe\"\niconic=-1\nmenu=\"\"tip\"\"\nbutton=a.ico,2\n"
                             "[em_b]\n"));
    ExtendedCommandFile empty;
    // An empty text has no line end to follow, so CR LF is used.
    empty.ReadText(QString());
    EXPECT_EQ(empty.Compose({b}), QStringLiteral("[em_b]\r\n"));
}

TEST_F(ExtendedCommandsTest, WhatTheEditorDidNotChangeIsKept)
{
    // The file mixes what has to survive: a settings section, keys in odd case and spacing, keys
    // of the user's own, an empty button and a second [EM_KEEP]. Its last line has no line end,
    // and must not get one.
    const QString path = put(QStringLiteral("TC\\Usercmd.ini"),
                             "[Configuration]\r\nSetting=1\r\n\r\n"
                             "[em_keep]\r\nParam = /s\r\nCMD=\"keep.exe\"\r\nhotkey=F5\r\n\r\n"
                             "; about em_edit\r\n"
                             "[em_edit]\r\ncmd=old.exe\r\nplugin=yes\r\nmenu=tip\r\nbutton=\r\n"
                             "[em_gone]\r\ncmd=gone.exe\r\n"
                             "[EM_KEEP]\r\ncmd=second.exe");
    ExtendedCommandFile file;
    file.Read(path);
    std::vector<ExtendedCommand> commands = file.Commands();
    // em_keep, em_edit and em_gone. [EM_KEEP] is the same name in another case, and only the first
    // section of a name is read.
    ASSERT_EQ(commands.size(), 3u);
    // Values come without their quotes and the blanks around "=". The written file still has both,
    // because the lines of an unchanged value are not composed again.
    EXPECT_EQ(commands[0].Cmd, QStringLiteral("keep.exe"));
    EXPECT_EQ(commands[0].Param, QStringLiteral("/s"));
    commands[1].Cmd = QStringLiteral("new.exe");
    // em_edit has no param key yet, so the new one goes to the end of its section, after
    // "button=".
    commands[1].Param = QStringLiteral("-p");
    commands.erase(commands.begin() + 2);
    ExtendedCommand added = command(QStringLiteral("em_new"));
    added.Cmd = QStringLiteral("n.exe");
    // The new section follows the last command left in the list, em_edit, and not the end of the
    // file. A blank line is put before it, as this file has them between sections.
    commands.push_back(added);

    ASSERT_TRUE(WriteExtendedCommands(path, file, commands, kTitle));
    EXPECT_EQ(disk(QStringLiteral("Usercmd.ini")),
              QByteArray("[Configuration]\r\nSetting=1\r\n\r\n"
                         "[em_keep]\r\nParam = /s\r\nCMD=\"keep.exe\"\r\nhotkey=F5\r\n\r\n"
                         "; about em_edit\r\n"
                         "[em_edit]\r\ncmd=new.exe\r\nplugin=yes\r\nmenu=tip\r\nbutton=\r\nparam=-p\r\n\r\n"
                         "[em_new]\r\ncmd=n.exe\r\n"
                         "[EM_KEEP]\r\ncmd=second.exe"));
}

TEST_F(ExtendedCommandsTest, MarkedFilesKeepTheirEncoding)
{
    const QString u8 = put(QStringLiteral("TC\\u8.ini"), "\xEF\xBB\xBF[em_\xC3\xA9]\r\ncmd=\xE2\x82\xAC.exe\r\n");
    QByteArray u16("\xFF\xFE", 2);
    // A zero byte after each ASCII character gives UTF-16 in little-endian order.
    for (char ch : QByteArray("[em_a]\r\ncmd=x\r\n"))
        u16 += QByteArray(1, ch) + QByteArray(1, '\0');
    const QString w = put(QStringLiteral("TC\\u16.ini"), u16);
    for (const QString& path : {u8, w}) {
        ExtendedCommandFile file;
        file.Read(path);
        std::vector<ExtendedCommand> commands = file.Commands();
        ASSERT_EQ(commands.size(), 1u) << path.toStdString();
        // Both encodings can hold this letter, so the write goes through without a question about
        // lost characters.
        commands[0].Menu = QStringLiteral("\u0416");
        ASSERT_TRUE(WriteExtendedCommands(path, file, commands, kTitle));
        ExtendedCommandFile back;
        back.Read(path);
        EXPECT_EQ(back.Encoding, file.Encoding) << path.toStdString();
        ASSERT_EQ(back.Commands().size(), 1u);
        EXPECT_EQ(back.Commands()[0].Menu, QStringLiteral("\u0416"));
        EXPECT_EQ(back.Commands()[0].Name, file.Commands()[0].Name);
    }
    EXPECT_TRUE(disk(QStringLiteral("u8.ini")).startsWith("\xEF\xBB\xBF[em_\xC3\xA9]\r\ncmd=\xE2\x82\xAC.exe\r\nmenu=\xD0\x96\r\n"));
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    // Two bytes of mark and three characters of two bytes make 8.
    EXPECT_TRUE(disk(QStringLiteral("u16.ini")).startsWith(QByteArray("\xFF\xFE[\0e\0m\0", 8)));
}

TEST_F(ExtendedCommandsTest, AnsiLossIsAskedAboutFirst)
{
    const QByteArray old("[em_a]\r\ncmd=x\r\n");
    const QString path = put(QStringLiteral("TC\\Usercmd.ini"), old);
    ExtendedCommandFile file;
    file.Read(path);
    std::vector<ExtendedCommand> commands = file.Commands();
    commands[0].Menu = QStringLiteral("\u0416");
    {
        // The block ends the first responder before the second is made. The same file and commands
        // are used again, so a cancelled write must leave them usable.
        ScriptedResponder script;
        // The question names the character by its code. Cancel leaves the file untouched and
        // returns false; OK, further down, writes "?" for it.
        script.expectMessage(QStringLiteral("U+0416"), Answer::Cancel);
        EXPECT_FALSE(WriteExtendedCommands(path, file, commands, kTitle));
    }
    EXPECT_EQ(disk(QStringLiteral("Usercmd.ini")), old);
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("U+0416"), Answer::OK);
        EXPECT_TRUE(WriteExtendedCommands(path, file, commands, kTitle));
    }
    EXPECT_EQ(disk(QStringLiteral("Usercmd.ini")), QByteArray("[em_a]\r\ncmd=x\r\nmenu=?\r\n"));
}

TEST_F(ExtendedCommandsTest, FailedWriteKeepsTheOldFileAndIsReported)
{
    const QByteArray old("[em_a]\r\ncmd=x\r\n");
    const QString path = put(QStringLiteral("TC\\Usercmd.ini"), old);
    ExtendedCommandFile file;
    file.Read(path);
    std::vector<ExtendedCommand> commands = file.Commands();
    commands[0].Cmd = QStringLiteral("y");
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("I/O error!\r\n"), Answer::OK);
    // Makes the next atomic write fail at the step given. It is set directly before the write
    // under test, after the file has been put in place.
    platform::failNextAtomicWriteAt(platform::WriteStep::Write);
    EXPECT_FALSE(WriteExtendedCommands(path, file, commands, kTitle));
    EXPECT_EQ(disk(QStringLiteral("Usercmd.ini")), old);
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(script.messages()[0].text.endsWith(path));
    EXPECT_EQ(script.messages()[0].title, kTitle);
}


// A user-command file as users have it: a comment, a quoted value, an empty
// key, a key of the user's own, a blank line and a section of settings.
QString UserCommandFile(const QString& nonAscii)
{
    // arg replaces both places of %1, so the non-ASCII text stands in a comment as well as in a
    // value. The text uses LF throughout; Encode turns it into the bytes of a form.
    return QStringLiteral("; user commands %1\n[em_one]\ncmd=\"one.exe\"\nbutton=\nmyownkey=keep\n\n; two\n[em_two]\n"
                          "cmd=two.exe\nmenu=Two %1\n[em_three]\ncmd=three.exe\n[Settings]\nx=1\n")
        .arg(nonAscii);
}

TEST_F(ExtendedCommandsTest, EachEditWritesOnlyItsLines)
{
    using Commands = std::vector<ExtendedCommand>;
    struct Edit {
        const char* what;
        std::function<void(Commands&)> edit;
        // Applied in order to the whole text. An empty list means that the file must come back
        // byte for byte.
        std::vector<std::pair<const char*, const char*>> expected; // replacements in the file's text
    };
    // A rename touches only the heading. The changed cmd loses its quotes because uno.exe needs
    // none, whereas "one.exe" keeps its quotes in the other edits.
    const Edit edits[] = {
        {"nothing", [](Commands&) {}, {}},
        {"a value typed over and put back", [](Commands& c) { c[1].Cmd = QStringLiteral("two.exe"); }, {}},
        {"rename", [](Commands& c) { c[1].Name = QStringLiteral("em_deux"); }, {{"[em_two]\n", "[em_deux]\n"}}},
        {"change a value", [](Commands& c) { c[0].Cmd = QStringLiteral("uno.exe"); }, {{"cmd=\"one.exe\"\n", "cmd=uno.exe\n"}}},
        {"add",
         [this](Commands& c) {
             ExtendedCommand added = command(QStringLiteral("em_four"));
             added.Cmd = QStringLiteral("four.exe");
             c.push_back(added);
         },
         {{"cmd=three.exe\n", "cmd=three.exe\n[em_four]\ncmd=four.exe\n"}}},
        {"delete", [](Commands& c) { c.erase(c.begin() + 2); }, {{"[em_three]\ncmd=three.exe\n", ""}}},
        {"move", [](Commands& c) { std::rotate(c.begin(), c.begin() + 2, c.end()); },
         {{"[em_one]", "[em_three]\ncmd=three.exe\n[em_one]"}, {"\n[em_three]\ncmd=three.exe\n[Settings]", "\n[Settings]"}}},
    };
    // Runs the edits in each file form, so that an edit kept to its lines in one encoding or line
    // end is shown to be so in the others too.
    for (const FileForm& form : kFileForms) {
        // The code page is set before the text is encoded and read, since both depend on it.
        CodePageScope codePage(form.codePage);
        const QString text = UserCommandFile(QString::fromUtf8(form.nonAscii));
        for (const Edit& e : edits) {
            SCOPED_TRACE(testing::Message() << form.name << ": " << e.what);
            // Put anew for each edit, because the edit before has changed it.
            const QString path = put(QStringLiteral("TC\\Usercmd.ini"), Encode(form, text));
            ExtendedCommandFile file;
            file.Read(path);
            Commands commands = file.Commands();
            ASSERT_EQ(commands.size(), 3u);
            // UTF-8 read as ANSI gives other characters, so the value is not compared there. The
            // bytes still have to survive the write, which the last check covers.
            if (form.coding != FileForm::Utf8) // read as ANSI, as the host reads it
                EXPECT_EQ(commands[1].Menu, QStringLiteral("Two ") + QString::fromUtf8(form.nonAscii));
            e.edit(commands);
            ScriptedResponder none;
            ASSERT_TRUE(WriteExtendedCommands(path, file, commands, kTitle));
            QString expected = text;
            for (const auto& [from, to] : e.expected) {
                // Guards the table: a replacement whose text is not found would otherwise leave
                // the expected file unchanged without notice. For the move, the second pattern
                // includes [Settings], so it removes the old copy of em_three and not the one just
                // inserted.
                ASSERT_TRUE(expected.contains(QLatin1String(from)));
                expected.replace(QLatin1String(from), QLatin1String(to));
            }
            EXPECT_EQ(disk(QStringLiteral("Usercmd.ini")), Encode(form, expected));
        }
    }
}

TEST_F(ExtendedCommandsTest, AnotherProgramsChangeSinceTheRead)
{
    const FileForm& form = kFileForms[1]; // LF
    const QString text = UserCommandFile(QStringLiteral("x"));
    struct Case {
        const char* what;
        const char* theirs;               // their change of the file's text
        // Without a value no question may come up. Yes takes our value, No takes theirs and still
        // counts as saved, and Cancel writes nothing.
        std::optional<Answer> answer;     // the question and its answer, when asked
        bool saved;
        const char* result;               // our change where it lands
    };
    const Case cases[] = {
        {"another key: kept, nothing asked", "cmd=three-theirs.exe", {}, true, "cmd=uno.exe"},
        {"the same key, overwrite", "cmd=one-theirs.exe", Answer::Yes, true, "cmd=uno.exe"},
        {"the same key, keep theirs", "cmd=one-theirs.exe", Answer::No, true, "cmd=one-theirs.exe"},
        {"the same key, cancel", "cmd=one-theirs.exe", Answer::Cancel, false, "cmd=one-theirs.exe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = put(QStringLiteral("TC\\Usercmd.ini"), Encode(form, text));
        ExtendedCommandFile file;
        file.Read(path);
        std::vector<ExtendedCommand> commands = file.Commands();
        commands[0].Cmd = QStringLiteral("uno.exe");
        QString theirs = text;
        // Tells the two kinds of case apart by their text: the other program changed either the
        // line we change or that of em_three.
        const bool sameKey = QByteArray(c.theirs).startsWith("cmd=one");
        theirs.replace(sameKey ? QStringLiteral("cmd=\"one.exe\"") : QStringLiteral("cmd=three.exe"), QLatin1String(c.theirs));
        // The second put, between the read and the write, plays the other program.
        put(QStringLiteral("TC\\Usercmd.ini"), Encode(form, theirs));
        ScriptedResponder script;
        if (c.answer)
            script.expectMessage(QStringLiteral("em_one: mine \"em_one\", command \"uno.exe\", the other program's \"em_one\", "
                                                "command \"one-theirs.exe\""),
                                 *c.answer);
        EXPECT_EQ(WriteExtendedCommands(path, file, commands, kTitle), c.saved);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(script.messages().size(), c.answer ? 1u : 0u);
        // Starts from their file, since their changes elsewhere have to stay. With No or Cancel
        // the text replaced and the result are equal, so the whole file is expected as they left
        // it.
        QString expected = theirs;
        expected.replace(sameKey ? QLatin1String(c.theirs) : QLatin1String("cmd=\"one.exe\""), QLatin1String(c.result));
        EXPECT_EQ(disk(QStringLiteral("Usercmd.ini")), Encode(form, expected));
    }
}

// Hand-edited files hold a section or a key twice; the host reads the first,
// and the next one once the first is gone.
TEST_F(ExtendedCommandsTest, WhatGoesTakesItsSecondCopyWithIt)
{
    using Commands = std::vector<ExtendedCommand>;
    // em_a occurs twice, once in capitals, and so does its param key. Only the first copies are in
    // effect.
    const QByteArray text = "[em_a]\r\ncmd=a.exe\r\nparam=/one\r\nPARAM=/two\r\n"
                            "[em_b]\r\ncmd=b.exe\r\n"
                            "[EM_A]\r\ncmd=hidden.exe\r\n"
                            "[Settings]\r\nx=1\r\n";
    struct Case {
        const char* what;
        std::function<void(Commands&)> edit;
        QByteArray expected;
    };
    // A deleted or renamed em_a frees its name, so [EM_A] goes too; otherwise hidden.exe would
    // become the command. For the same reason an emptied param takes PARAM=/two with it. Where the
    // first copy stays in place, as after a change of case or of a value, the second is still
    // hidden and is left alone.
    const Case cases[] = {
        {"the command deleted", [](Commands& c) { c.erase(c.begin()); },
         "[em_b]\r\ncmd=b.exe\r\n[Settings]\r\nx=1\r\n"},
        {"the command renamed", [](Commands& c) { c[0].Name = QStringLiteral("em_c"); },
         "[em_c]\r\ncmd=a.exe\r\nparam=/one\r\nPARAM=/two\r\n[em_b]\r\ncmd=b.exe\r\n[Settings]\r\nx=1\r\n"},
        {"only its case renamed: the second stays unread", [](Commands& c) { c[0].Name = QStringLiteral("EM_a"); },
         "[EM_a]\r\ncmd=a.exe\r\nparam=/one\r\nPARAM=/two\r\n[em_b]\r\ncmd=b.exe\r\n[EM_A]\r\ncmd=hidden.exe\r\n[Settings]\r\nx=1\r\n"},
        {"a key emptied", [](Commands& c) { c[0].Param = QString(); },
         "[em_a]\r\ncmd=a.exe\r\n[em_b]\r\ncmd=b.exe\r\n[EM_A]\r\ncmd=hidden.exe\r\n[Settings]\r\nx=1\r\n"},
        {"a key changed: the first copy", [](Commands& c) { c[0].Param = QStringLiteral("/new"); },
         "[em_a]\r\ncmd=a.exe\r\nparam=/new\r\nPARAM=/two\r\n[em_b]\r\ncmd=b.exe\r\n[EM_A]\r\ncmd=hidden.exe\r\n[Settings]\r\nx=1\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = put(QStringLiteral("TC\\Usercmd.ini"), text);
        ExtendedCommandFile file;
        file.Read(path);
        Commands commands = file.Commands();
        // Two and not three, because the hidden [EM_A] is not listed.
        ASSERT_EQ(commands.size(), 2u);
        c.edit(commands);
        ScriptedResponder none;
        ASSERT_TRUE(WriteExtendedCommands(path, file, commands, kTitle));
        EXPECT_EQ(disk(QStringLiteral("Usercmd.ini")), c.expected);
    }
}

// Sections the user did not move stay in the order the other program left
// them: here it renamed the first of two [em_a], so the second (unread
// before) is the command now, further down the file.
TEST_F(ExtendedCommandsTest, TheOtherProgramsOrderStandsWhereTheUserMovedNothing)
{
    const QByteArray text = "[em_a]\r\ncmd=a.exe\r\n[em_b]\r\ncmd=b.exe\r\n[em_a]\r\ncmd=hidden.exe\r\n[em_c]\r\ncmd=c.exe\r\n";
    ExtendedCommandFile file;
    file.ReadBytes(text);
    ExtendedCommandFile now;
    // The pattern includes the cmd line, so only the first [em_a] is renamed and the one with
    // hidden.exe stays.
    now.ReadBytes(QByteArray(text).replace("[em_a]\r\ncmd=a.exe", "[em_x]\r\ncmd=a.exe"));
    std::vector<ExtendedCommand> commands = file.Commands();
    ASSERT_EQ(commands.size(), 3u);
    const auto never = [](const SectionClash&) { return ClashAnswer::Cancel; };
    // The user changed nothing, so the result has to be the other program's text exactly, with
    // em_a in its new place after em_b.
    EXPECT_EQ(file.Compose(commands, now, QStringLiteral("C:\\TC\\Usercmd.ini"), never), now.Text());
    // Index 2 is em_c, because the second em_a was not listed when the file was read. One change
    // of ours must not bring back the old order either.
    commands[2].Cmd = QStringLiteral("c2.exe");
    EXPECT_EQ(file.Compose(commands, now, QStringLiteral("C:\\TC\\Usercmd.ini"), never),
              QString(now.Text()).replace(QStringLiteral("cmd=c.exe"), QStringLiteral("cmd=c2.exe")));
}

// A command both sides changed merges key by key wherever either side
// moved it; what both changed otherwise is asked about, each with what
// tells the versions apart, and the answer decides that alone.
TEST_F(ExtendedCommandsTest, ACommandBothChangedMergesKeyByKeyWhereverItMoved)
{
    using Commands = std::vector<ExtendedCommand>;
    const QByteArray read = "[em_a]\r\ncmd=a.exe\r\n[em_b]\r\ncmd=b.exe\r\n[em_c]\r\ncmd=c.exe\r\nparam=/c\r\n";
    struct Row {
        const char* name;
        std::function<void(Commands&)> mine;
        QByteArray theirs;
        QStringList asked; // the entries of the one question, none: not asked
        // Used only when a question comes up, so it has no effect in the first row.
        ClashAnswer answer;
        QByteArray result;
    };
    // Turns a, b, c into c, a, b. After it em_c is at index 0, which is where the rows edit it.
    const auto cFirst = [](Commands& c) { std::rotate(c.begin(), c.begin() + 2, c.end()); };
    // Changes to unrelated keys combine: in the first row our cmd and their path both arrive in
    // the section we moved. An answer settles only what clashes, so in the row with /theirs their
    // value is taken while our move to the front stays. A section deleted there and kept by our
    // answer returns to its old place, between em_a and em_c.
    const Row rows[] = {
        {"moved and a key changed here, another key there",
         [&](Commands& c) {
             cFirst(c);
             c[0].Cmd = QStringLiteral("c2.exe");
         },
         "[em_a]\r\ncmd=a.exe\r\n[em_b]\r\ncmd=b.exe\r\n[em_c]\r\ncmd=c.exe\r\nparam=/c\r\npath=C:\\x\r\n", {},
         ClashAnswer::Overwrite,
         "[em_c]\r\ncmd=c2.exe\r\nparam=/c\r\npath=C:\\x\r\n[em_a]\r\ncmd=a.exe\r\n[em_b]\r\ncmd=b.exe\r\n"},
        // The host runs the command with its parameters: a change of each on
        // the two sides is one question, never a command neither side wrote.
        {"moved and the command changed here, the parameters there",
         [&](Commands& c) {
             cFirst(c);
             c[0].Cmd = QStringLiteral("c2.exe");
         },
         "[em_a]\r\ncmd=a.exe\r\n[em_b]\r\ncmd=b.exe\r\n[em_c]\r\ncmd=c.exe\r\nparam=/c2\r\n",
         {QStringLiteral("em_c: \"em_c\", command \"c2.exe\", parameters \"/c\" moved / \"em_c\", command \"c.exe\", "
                         "parameters \"/c2\"")},
         ClashAnswer::Overwrite, "[em_c]\r\ncmd=c2.exe\r\nparam=/c\r\n[em_a]\r\ncmd=a.exe\r\n[em_b]\r\ncmd=b.exe\r\n"},
        {"renamed here and there, mine", [](Commands& c) { c[2].Name = QStringLiteral("em_x"); },
         "[em_a]\r\ncmd=a.exe\r\n[em_b]\r\ncmd=b.exe\r\n[em_y]\r\ncmd=c.exe\r\nparam=/c\r\n",
         {QStringLiteral("em_c: \"em_x\" / \"em_y\"")}, ClashAnswer::Overwrite,
         "[em_a]\r\ncmd=a.exe\r\n[em_b]\r\ncmd=b.exe\r\n[em_x]\r\ncmd=c.exe\r\nparam=/c\r\n"},
        {"renamed here and there, theirs", [](Commands& c) { c[2].Name = QStringLiteral("em_x"); },
         "[em_a]\r\ncmd=a.exe\r\n[em_b]\r\ncmd=b.exe\r\n[em_y]\r\ncmd=c.exe\r\nparam=/c\r\n",
         {QStringLiteral("em_c: \"em_x\" / \"em_y\"")}, ClashAnswer::KeepTheirs,
         "[em_a]\r\ncmd=a.exe\r\n[em_b]\r\ncmd=b.exe\r\n[em_y]\r\ncmd=c.exe\r\nparam=/c\r\n"},
        {"moved here, one key changed on both, theirs",
         [&](Commands& c) {
             cFirst(c);
             c[0].Param = QStringLiteral("/mine");
         },
         "[em_a]\r\ncmd=a.exe\r\n[em_b]\r\ncmd=b.exe\r\n[em_c]\r\ncmd=c.exe\r\nparam=/theirs\r\n",
         {QStringLiteral("em_c: \"em_c\", parameters \"/mine\" moved / \"em_c\", parameters \"/theirs\"")},
         ClashAnswer::KeepTheirs,
         "[em_c]\r\ncmd=c.exe\r\nparam=/theirs\r\n[em_a]\r\ncmd=a.exe\r\n[em_b]\r\ncmd=b.exe\r\n"},
        {"changed here, deleted there, mine", [](Commands& c) { c[1].Cmd = QStringLiteral("b2.exe"); },
         "[em_a]\r\ncmd=a.exe\r\n[em_c]\r\ncmd=c.exe\r\nparam=/c\r\n",
         {QStringLiteral("em_b: \"em_b\", command \"b2.exe\" / deleted")}, ClashAnswer::Overwrite,
         "[em_a]\r\ncmd=a.exe\r\n[em_b]\r\ncmd=b2.exe\r\n[em_c]\r\ncmd=c.exe\r\nparam=/c\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ExtendedCommandFile file;
        file.ReadBytes(read);
        ExtendedCommandFile now;
        now.ReadBytes(row.theirs);
        Commands commands = file.Commands();
        row.mine(commands);
        QStringList asked;
        const QString text = file.Compose(commands, now, QStringLiteral("C:\\TC\\Usercmd.ini"), [&](const SectionClash& clash) {
            for (const ClashEntry& e : clash.Entries) {
                // Writes one side of a clash as the rows spell it, for example "em_x". A null
                // value stands for a deleted entry. "moved" comes from one bit of a set of flags,
                // so it can appear together with other changes.
                auto version = [](const QString& value, const QString& detail, unsigned did) {
                    return value.isNull() ? QStringLiteral("deleted")
                                          : QLatin1Char('"') + value + QLatin1Char('"') + detail
                                                + (did & EntryMoved ? QStringLiteral(" moved") : QString());
                };
                asked << e.Name + QStringLiteral(": ") + version(e.Ours, e.OursDetail, e.OursDid) + QStringLiteral(" / ")
                             + version(e.Theirs, e.TheirsDetail, e.TheirsDid);
            }
            return row.answer;
        });
        // Also fails when a question comes up in a row that expects none, as the list is then no
        // longer empty.
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(text, QString::fromLatin1(row.result));
    }
}

} // namespace
} // namespace qorrin::test
