/*
 * Checks how a section of an ini file is saved when another program may have changed the file
 * since it was read. A typical case puts a file in the sandbox, reads a section through a
 * cProfile, lets the other program overwrite the file, and hands the lines as read and as edited
 * to WriteSectionDifference or to a cSectionWriter. With the writer the order is Add, then what is
 * known about the entries (KnownAs, UnitsKnownAs, OneDocument), then Commit. The callback plays
 * the user, recording questions and returning a chosen answer. Outcome, bytes on disk and
 * FileDiffers are then compared, often followed by a second save that must ask nothing. Profile
 * writes stay pending until a flush, so outside writes and byte comparisons flush first.
 */
#include "common/mSectionWriter.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mShortCaption.h"
#include "platform/core/fileio.h"
#include "platform/ini/profile.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/editor/SuiteSettingsTest.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>

namespace {

// Common ground for the cases: a sandbox whose files are named in the host's form ("Host\\v.ini")
// and helpers that play the three parties, the editor that reads and saves, the other program that
// writes in between, and the disk that is compared at the end. The helpers check their own
// flushes, so a flush that fails shows up in the case that caused it.
class SectionWriterTest : public orvane::test::SuiteSettingsTest {
protected:
    void SetUp() override
    {
        // The inherited put is called on the next line, so the base fixture's SetUp has to run
        // before it.
        SuiteSettingsTest::SetUp();
        // The global settings name is pointed at a file inside the sandbox, holding just an empty
        // [Common] section, so code that consults it during a case finds a file that belongs to
        // this case.
        SuiteSettingsFile = put(QStringLiteral("Suite\\orvane tc editors.ini"), "[Common]\r\n");
    }

    // Turns a host name into its place in the sandbox: "Host\\v.ini" becomes "c/Host/v.ini", with
    // the drive as a leading folder and the backslashes turned round. Use it where exact bytes
    // matter, such as line ends, blanks or order. SectionLines goes through the profile instead
    // and shows lines only.
    QByteArray disk(const QString& name)
    {
        // Saves may still be pending in the profile layer, so they are flushed before the bytes
        // are read. Without this the comparison could see the file as it was before the save.
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns one.
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        return sandbox.readFile(QStringLiteral("c/") + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }

    // The section's lines as an editor reads them before its save.
    QStringList read(cProfile& profile, const QString& section, const QString& file)
    {
        // SectionKeysNameAndValueCount is used as the highest index, not as a number of lines,
        // hence the "<=" in the loop below. For a section of three lines it is 2 and the loop
        // takes 0, 1 and 2. With "<" the last line would be missing from what the editor is
        // supposed to have read, and the save would see it as never known.
        profile.ReadSectionKeysNameAndValue(section, file, cProfile::WholeSectionRoom);
        QStringList lines;
        for (int i = 0; i <= profile.SectionKeysNameAndValueCount; ++i)
            lines.append(profile.SectionKeysNameAndValueList(i));
        return lines;
    }

    // Another program writes the file while the editor holds its lines.
    void otherProgramWrites(const QString& name, const QByteArray& text)
    {
        // Our own pending writes go out before the other program's text is put in place. Left
        // pending, they could reach the disk later and cover the very change the case is about.
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        put(name, text);
    }

    // A save that must ask nothing: its outcome, a question failing the test.
    SectionWriteOutcome writeUnasked(cProfile& profile, const QString& section, const QStringList& oldLines,
                                     const QStringList& newLines, const QString& file, ListShape list)
    {
        // The helper counts questions instead of failing inside the callback, and answers Cancel,
        // so a question that should not come also leaves the file unwritten. A save that fails
        // altogether is reported as Cancelled by value_or, which keeps the callers' comparison
        // with Written meaningful without reading a value that is not there.
        int asked = 0;
        const auto outcome = WriteSectionDifference(
            profile, section, oldLines, newLines, file,
            [&](const SectionClash&) {
                ++asked;
                return ClashAnswer::Cancel;
            },
            list);
        EXPECT_EQ(asked, 0);
        EXPECT_TRUE(outcome.has_value());
        return outcome.value_or(SectionWriteOutcome::Cancelled);
    }

    // Section [h] of `text` in a UTF-16 file (its mark lets it hold any code
    // unit), edited by us alone: a new first value, or (as a list) the last
    // entry deleted. No question may come, and the file ends with our lines.
    void expectOurEditWithoutAQuestion(const QString& text, bool list)
    {
        // The text is copied as raw UTF-16 code units behind the two mark bytes FF FE. The length
        // is passed explicitly as two bytes for each unit, because ASCII characters have a zero
        // high byte and a length found by searching for a terminator would stop after the first
        // one. Copying units, not characters, is also what lets an unpaired surrogate reach the
        // file unchanged.
        const QString file =
            put(QStringLiteral("Host\\v.ini"),
                QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, QStringLiteral("h"), file);
        // Each line of the text ends in CR LF, the header included, so the section must have one
        // line fewer than there are line ends: "[h]", "0=a", "1=b", "2=c" have four ends and three
        // lines. The check comes before the edit, since a value split or dropped on reading would
        // make the edit hit another line than intended.
        ASSERT_EQ(before.size(), text.count(QStringLiteral("\r\n")) - 1) << before.join(QLatin1Char('|')).toStdString();
        QStringList after = before;
        // A list loses its last entry, so the numbers that remain still run from 0 without a gap.
        // Otherwise the first line is replaced under its own key "0", which makes it a change of
        // one value and not a key added.
        if (list)
            after.removeLast();
        else
            after[0] = QStringLiteral("0=new");
        // A question is answered with Cancel, so it shows twice: in the counter and as an outcome
        // other than Written.
        int asked = 0;
        const auto outcome = WriteSectionDifference(
            profile, QStringLiteral("h"), before, after, file,
            [&](const SectionClash&) {
                ++asked;
                return ClashAnswer::Cancel;
            },
            list ? ListShape::History : ListShape::None);
        // Asserted before the outcome is dereferenced below. In a void helper an ASSERT leaves
        // only the helper, so a caller's loop goes on to its next value after a failure here.
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(*outcome, SectionWriteOutcome::Written);
        // The result is compared as lines through the profile, not as bytes, since the file is
        // UTF-16 and the edited lines are strings. Equality with our lines also means that the
        // lines we did not touch came back just as they were read.
        EXPECT_EQ(profile.SectionLines(QStringLiteral("h"), file), after);
        // Nothing may stay pending when the helper returns, because the callers run it several
        // times on the same file name.
        EXPECT_TRUE(platform::profile::flushAll().has_value());
    }
};

// The file every case starts from: blanks around "=", a comment, a note
// without "=", a quoted value, a duplicate key the host does not read, LF
// line ends, and a section the edits never touch.
const QByteArray kMenu = "; my start menu\n"
                         "[user]\n"
                         "menu1 = Notes\n"
                         "cmd1=notepad.exe  \n"
                         "  ; switched off: cmd9=x\n"
                         "a note between items\n"
                         "param1=\"\"%COMMANDER_PATH%\\x\\\"\n"
                         "menu1=second, unread\n"
                         "myownkey=keep\n"
                         "\n"
                         "[Other]\n"
                         "k=v\n";

// Each row edits a copy of the lines as read and names the bytes the file must then have. Together
// the rows pin down what a save may touch. A changed value is rewritten without its trailing
// blanks ("cmd1=notepad.exe  " becomes "cmd1=wordpad.exe"), while the spelling of the name and the
// blanks around "=" stay ("menu1 = Jots"), as do LF line ends, comments and the neighbouring
// section.
TEST_F(SectionWriterTest, WritesOnlyTheDifferingKeysInPlace)
{
    // The edit works on the list in place, by index or by search. As read, index 0 is the first
    // menu1 line and index 1 is cmd1, which the rows that use fixed indices rely on. A line added
    // to the front of the section in kMenu would shift them all.
    struct Row {
        const char* what;
        std::function<void(QStringList&)> edit;
        QByteArray expected; // null: the file as it was
    };
    // A default QByteArray is null, and null is what the loop tests to expect Unchanged with the
    // file as it was. An empty text would not do: QByteArray("") is empty but not null and would
    // mean a file emptied by the save.
    const QByteArray same;
    const std::vector<Row> rows = {
        {"nothing changed", [](QStringList&) {}, same},
        {"lines in another order", [](QStringList& l) { l.move(0, 3); }, same},
        {"a value typed over with the same text", [](QStringList& l) { l[1] = QStringLiteral("cmd1=notepad.exe"); },
         same},
        {"one value changed",
         [](QStringList& l) { l[1] = QStringLiteral("cmd1=wordpad.exe"); },
         QByteArray(kMenu).replace("cmd1=notepad.exe  \n", "cmd1=wordpad.exe\n")},
        {"a key added goes after the section's last key",
         [](QStringList& l) { l.append(QStringLiteral("menu2=-")); },
         QByteArray(kMenu).replace("myownkey=keep\n", "myownkey=keep\nmenu2=-\n")},
        {"keys added inside an item's block go after the key before them",
         [](QStringList& l) {
             // The first insertion goes to index 2, right behind cmd1, and the second to index 3,
             // behind the first, so the two new keys are in the order iconic1, key1. Both belong
             // to item 1 by their number, so they are written after cmd1 in that order and not at
             // the section's end.
             l.insert(2, QStringLiteral("iconic1=1"));
             l.insert(3, QStringLiteral("key1=F2"));
         },
         QByteArray(kMenu).replace("cmd1=notepad.exe  \n", "cmd1=notepad.exe  \niconic1=1\nkey1=F2\n")},
        {"a key of no list added inside an item's block goes after the section's last key, as the host adds it",
         [](QStringList& l) { l.insert(2, QStringLiteral("yourkey=new")); },
         QByteArray(kMenu).replace("myownkey=keep\n", "myownkey=keep\nyourkey=new\n")},
        {"a key deleted",
         [](QStringList& l) { l.removeIf([](const QString& s) { return s.startsWith(QStringLiteral("myownkey")); }); },
         QByteArray(kMenu).replace("myownkey=keep\n", "")},
        {"a comment dropped by the editor stays",
         [](QStringList& l) { l.removeIf([](const QString& s) { return s.startsWith(QLatin1Char(';')); }); }, same},
        {"a key's name in another case is the same key",
         [](QStringList& l) { l[0] = QStringLiteral("MENU1=Notes"); }, same},
        // Every name stays where it was in the rows below.
        {"a value changed under the name in another case",
         [](QStringList& l) { l[0] = QStringLiteral("MENU1=Jots"); },
         QByteArray(kMenu).replace("menu1 = Notes\n", "menu1 = Jots\n")},
        {"blanks around the name are no change", [](QStringList& l) { l[0] = QStringLiteral(" menu1 =Notes"); }, same},
        {"the unread second key of a name is not written",
         [](QStringList& l) { l[l.indexOf(QStringLiteral("menu1=second, unread"))] = QStringLiteral("menu1=other"); },
         same},
        {"two values changed, one line apart",
         [](QStringList& l) {
             // The first edit can use an index, since cmd1 is the second line. The other key is
             // looked up by its text, because comments, notes and the duplicate menu1 stand
             // between them. Both edits land in one save, and the lines in between must come
             // through untouched.
             l[1] = QStringLiteral("cmd1=wordpad.exe");
             l[l.indexOf(QStringLiteral("myownkey=keep"))] = QStringLiteral("myownkey=kept");
         },
         QByteArray(kMenu).replace("cmd1=notepad.exe  \n", "cmd1=wordpad.exe\n").replace("=keep\n", "=kept\n")},
        {"a key renamed in place is deleted and added",
         [](QStringList& l) { l[l.indexOf(QStringLiteral("myownkey=keep"))] = QStringLiteral("yourkey=keep"); },
         QByteArray(kMenu).replace("myownkey=keep\n", "yourkey=keep\n")},
    };
    // File and profile are made anew for each row, so no row sees an earlier row's edit. The
    // section is read before the edit, and after starts as a copy of before. The copy detaches
    // when it is edited, so before keeps the lines as read, which is what the writer compares
    // with.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString file = put(QStringLiteral("Host\\wincmd.ini"), kMenu);
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, QStringLiteral("user"), file);
        QStringList after = before;
        row.edit(after);
        int asked = 0;
        const auto outcome = WriteSectionDifference(profile, QStringLiteral("user"), before, after, file,
                                                    [&](const SectionClash&) {
                                                        ++asked;
                                                        return ClashAnswer::Cancel;
                                                    },
                                                    ListShape::Menu);
        // The error text is streamed only when the assertion fails, so calling error() here does
        // no harm on success.
        ASSERT_TRUE(outcome.has_value()) << outcome.error().toStdString();
        // A null expectation stands for two claims at once: the outcome is Unchanged, and the
        // bytes below are still those of kMenu. Checking the outcome alone would miss a save that
        // rewrites the file with equal values but other blanks.
        EXPECT_EQ(*outcome, row.expected.isNull() ? SectionWriteOutcome::Unchanged : SectionWriteOutcome::Written);
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(disk(QStringLiteral("Host\\wincmd.ini")), row.expected.isNull() ? kMenu : row.expected);
    }
}

TEST_F(SectionWriterTest, AnEditedKeyTheHostDoesNotReadIsNotWritten)
{
    // The host reads the first key of a name, whatever its case or blanks.
    for (const char* first : {"Key=a", "KEY=a", " key=a", "\tkey =a"}) {
        // The four spellings differ in letter case and in blanks before or after the name, yet
        // each one is the same name as the later "key". That makes the first line the one that
        // counts and "key=b" the one that is passed over.
        SCOPED_TRACE(first);
        const QByteArray text = "[s]\r\n" + QByteArray(first) + "\r\nx=1\r\nkey=b\r\n";
        const QString file = put(QStringLiteral("Host\\dup.ini"), text);
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, QStringLiteral("s"), file);
        QStringList after = before;
        // The search is exact, so it finds the second line "key=b" and never the first one, whose
        // value is a. Changing it to c is an edit to a line that has no effect for the host, so
        // the save has nothing to write and the file must stay as it is, byte for byte.
        after[after.indexOf(QStringLiteral("key=b"))] = QStringLiteral("key=c");
        const auto outcome = WriteSectionDifference(profile, QStringLiteral("s"), before, after, file,
                                                    [](const SectionClash&) { return ClashAnswer::Cancel; });
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome, SectionWriteOutcome::Unchanged);
        EXPECT_EQ(disk(QStringLiteral("Host\\dup.ini")), text);
    }
}

// A caller whose names are what the user edits asks for letter case to count.
TEST_F(SectionWriterTest, ANameRespelledInLetterCaseIsWrittenWhenAskedFor)
{
    const QByteArray text = "[s]\r\nFoo_a=1\r\nbar=2\r\nkeep=3\r\n";
    // The same two edits are saved twice, first with letter case ignored and then with it
    // counting. Without it only bar=20 is written and the line stays "Foo_a=1". With it the old
    // name is deleted and the new one is added as a new key, so "FOO_a=1" ends up behind keep=3
    // and not where the old line was.
    for (const bool respell : {false, true}) {
        SCOPED_TRACE(respell);
        const QString file = put(QStringLiteral("Host\\names.ini"), text);
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, QStringLiteral("s"), file);
        QStringList after = before;
        after[0] = QStringLiteral("FOO_a=1");
        // A second, ordinary change goes along with the respelling, so the outcome is Written in
        // both runs. What tells the runs apart is the file's text alone.
        after[1] = QStringLiteral("bar=20");
        cSectionWriter writer(profile, [](const SectionClash&) { return ClashAnswer::Cancel; });
        writer.Add(QStringLiteral("s"), before, after, file, {}, respell);
        const auto outcome = writer.Commit();
        ASSERT_TRUE(outcome.has_value()) << outcome.error().toStdString();
        EXPECT_EQ(*outcome, SectionWriteOutcome::Written);
        EXPECT_EQ(disk(QStringLiteral("Host\\names.ini")),
                  respell ? QByteArray("[s]\r\nbar=20\r\nkeep=3\r\nFOO_a=1\r\n")
                          : QByteArray("[s]\r\nFoo_a=1\r\nbar=20\r\nkeep=3\r\n"));
    }
}

// A caller that names its units: a key and its line under a comment mark
// are one unit (";" lines deleted like any key), asked about and kept whole.
TEST_F(SectionWriterTest, AKeyAndItsCommentedLineAreOneUnitWhenNamed)
{
    // Where asked is 0 the answer is Cancel, so a question that came after all would stop the save
    // and the expected text would not be reached.
    struct Case {
        bool units;
        QByteArray theirs; // empty: the other program wrote nothing
        ClashAnswer answer;
        QByteArray expected;
        int asked;
    };
    // Line ";a=1" is the switched-off form of a, and the edit switches it on. In each row that
    // ends as ours the new "a=1" is added after b=2. The unit decides what becomes of the ";a=1"
    // line: as a unit it goes, otherwise it stays beside the new key.
    const QByteArray text = "[s]\r\n;a=1\r\nb=2\r\n";
    const Case cases[] = {
        // Without units a ";" line is never deleted.
        {false, {}, ClashAnswer::Cancel, "[s]\r\n;a=1\r\nb=2\r\na=1\r\n", 0},
        {true, {}, ClashAnswer::Cancel, "[s]\r\nb=2\r\na=1\r\n", 0},
        // Another program changed the switched-off line: one question; No
        // keeps the key as theirs whole, Yes writes ours whole.
        {true, "[s]\r\n;a=7\r\nb=2\r\n", ClashAnswer::KeepTheirs, "[s]\r\n;a=7\r\nb=2\r\n", 1},
        {true, "[s]\r\n;a=7\r\nb=2\r\n", ClashAnswer::Overwrite, "[s]\r\nb=2\r\na=1\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.theirs.constData());
        const QString file = put(QStringLiteral("Host\\comments.ini"), text);
        cProfile profile(QStringLiteral("Test"));
        // The old lines passed to Add below are written out by hand, so this checks that reading
        // really shows the commented line, and shows it first.
        ASSERT_EQ(read(profile, QStringLiteral("s"), file).first(), QStringLiteral(";a=1"));
        if (!c.theirs.isEmpty())
            otherProgramWrites(QStringLiteral("Host\\comments.ini"), c.theirs);
        int asked = 0;
        // The question names the entry ";a", as the line was read, and not the unit "a" or our new
        // spelling. Although two lines are involved on our side, one taken out and one added, they
        // make one entry and count once.
        cSectionWriter writer(profile, [&](const SectionClash& clash) {
            ++asked;
            EXPECT_EQ(clash.Entries.size(), 1U);
            EXPECT_EQ(clash.Entries.front().Name, QStringLiteral(";a"));
            EXPECT_EQ(clash.Count, 1);
            return c.answer;
        });
        // Both ";a" and "a" map to "a", which is what makes them one unit. Any other name maps to
        // itself, so b stays a unit of its own. A default KeyUnits carries no mapping, which is
        // the first row's case.
        const KeyUnits units = [](QStringView name) { return name.startsWith(u';') ? name.sliced(1).toString() : name.toString(); };
        // Both lists leave out b=2. The writer goes by the difference between them, so a line that
        // is in neither is none of our edit and stays in the file in each row.
        writer.Add(QStringLiteral("s"), {QStringLiteral(";a=1")}, {QStringLiteral("a=1")}, file, {}, false,
                   c.units ? units : KeyUnits());
        ASSERT_TRUE(writer.Commit().has_value());
        EXPECT_EQ(disk(QStringLiteral("Host\\comments.ini")), c.expected);
        EXPECT_EQ(asked, c.asked);
    }
}

// Units that are entries the user renames (UnitsKnownAs): a unit merges as
// an entry whose name is one of its fields, ours known by the name it was
// read by, theirs paired by name or by its fields under another name.
// Tokens: "A=1,2" a unit A with keys A_F=1 and A_G=2 ("-": no key); in ours
// "M(A)=..." is unit M read as A, "N()=..." a new one.
TEST_F(SectionWriterTest, AUnitTheUserRenamesMergesAsAnEntryFieldByField)
{
    // Takes a token apart into the unit's name now, the name it was read by, and its field values.
    // "M(A)=1,2" has its "(" at 1, so the name read is the one character between the brackets,
    // "A", the name becomes "M" and the values are 1 and 2. "B=3,4" has no brackets and was read
    // by its own name.
    const auto parse = [](const QString& token) {
        const qsizetype eq = token.indexOf(QLatin1Char('='));
        QString name = token.left(eq);
        QString read = name;
        if (const qsizetype open = name.indexOf(QLatin1Char('(')); open >= 0) {
            read = name.mid(open + 1, name.size() - open - 2);
            // "N()" yields an empty text between the brackets. It is replaced by a null string,
            // the form in which this case reports a unit that was not read from the file.
            if (read.isEmpty())
                read = QString();
            name = name.left(open);
        }
        return std::tuple<QString, QString, QStringList>{name, read, token.mid(eq + 1).split(QLatin1Char(','))};
    };
    // Writes each token as the lines of its unit: "A=1,2" gives A_F=1 and A_G=2, and "A=5,-" gives
    // A_F=5 alone. The position of a value in the token decides its field, so a missing first
    // field needs its "-" as well.
    const auto lines = [&](const QStringList& tokens) {
        QStringList out;
        for (const QString& token : tokens) {
            const auto [name, read, values] = parse(token);
            const char* fields[] = {"_F", "_G"};
            for (int f = 0; f < 2; ++f)
                if (values.value(f) != QLatin1String("-"))
                    out << name + QLatin1String(fields[f]) + QLatin1Char('=') + values.value(f);
        }
        return out;
    };
    // Lines are compared in sorted order, so these checks say which keys and values a merge gives
    // and not where in the section a renamed unit's keys land.
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    // An empty no marks a row that is merged without a question, and the loop below reads it that
    // way. A row that does ask must therefore leave at least one unit in no, or it would be run as
    // one that does not.
    struct Row {
        const char* what;
        QStringList base, ours, theirs;
        QStringList yes, no; // no empty: no question, yes the merge
        const char* asked = nullptr; // the entry named in the question
    };
    // Name and fields are merged apart from each other. In "both renamed, each a field besides" we
    // turned A=1,2 into M=7,2 while the other side made it T=1,2. Only the names disagree, so the
    // answer picks M or T, and our first field, 7, is kept in both results. The unit B=0,0 that
    // they added is not part of the question and is there either way.
    const std::vector<Row> rows = {
        {"we renamed, they changed a field", {"A=1,2", "B=3,4"}, {"M(A)=1,2", "B=3,4"}, {"A=1,9", "B=3,4"},
         {"M=1,9", "B=3,4"}, {}},
        {"we changed a field, they renamed", {"A=1,2"}, {"A=7,2"}, {"T=1,2"}, {"T=7,2"}, {}},
        {"both renamed alike", {"A=1,2"}, {"M(A)=1,2"}, {"M=1,2"}, {"M=1,2"}, {}},
        {"both renamed, each a field besides", {"A=1,2"}, {"M(A)=7,2"}, {"T=1,2", "B=0,0"}, {"M=7,2", "B=0,0"},
         {"T=7,2", "B=0,0"}, "A"},
        {"we renamed, they deleted", {"A=1,2", "B=3,4"}, {"M(A)=1,2", "B=3,4"}, {"B=3,4"}, {"M=1,2", "B=3,4"},
         {"B=3,4"}, "A"},
        {"we deleted, they renamed", {"A=1,2", "B=3,4"}, {"B=3,4"}, {"T=1,2", "B=3,4"}, {"B=3,4"},
         {"T=1,2", "B=3,4"}, "A"},
        {"we renamed to the name they gave a new one", {"A=1,2"}, {"N(A)=1,2"}, {"A=1,2", "N=5,6"}, {"N=1,2"},
         {"A=1,2", "N=5,6"}, "N"},
        {"both made the same one", {"A=1,2"}, {"A=1,2", "N()=5,6"}, {"A=1,2", "N=5,6"}, {"A=1,2", "N=5,6"}, {}},
        {"we renamed one, they another, to one name", {"A=1,2", "B=3,4"}, {"M(A)=1,2", "B=3,4"}, {"A=1,2", "M=3,4"},
         {"M=1,2", "B=3,4"}, {"A=1,2", "M=3,4"}, "M"},
        {"we made a new one of a name as read and took the old one's place", {"A=1,2"}, {"A()=5,-"}, {"A=1,9"},
         {"A=5,-"}, {"A=1,9"}, "A"},
    };
    const QString name = QStringLiteral("Host\\units.ini");
    // Splits a key at its last underscore: "A_F" is field F of unit A. "note" has none and gets an
    // empty result, so that key belongs to no unit and is merged as a plain key. It must come out
    // as "note=kept" in each row.
    const auto fields = [](QStringView key) {
        const qsizetype underscore = key.lastIndexOf(u'_');
        return underscore < 0 ? UnitKeyShown{} : UnitKeyShown{key.left(underscore).toString(), key.sliced(underscore + 1).toString()};
    };
    for (const Row& row : rows)
        for (const ClashAnswer answer : {ClashAnswer::Overwrite, ClashAnswer::KeepTheirs, ClashAnswer::Cancel}) {
            // Without a question the answer is never used, so such a row is run once instead of
            // three times with the same result.
            if (row.no.isEmpty() && answer != ClashAnswer::Overwrite)
                continue;
            SCOPED_TRACE(std::string(row.what) + " / answer " + std::to_string(int(answer)));
            const QString file = put(name, "[s]\r\nnote=kept\r\n" + lines(row.base).join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
            cProfile profile(QStringLiteral("Test"));
            const QStringList before = read(profile, QStringLiteral("s"), file);
            otherProgramWrites(name, "[s]\r\nnote=kept\r\n" + lines(row.theirs).join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
            // The clashes are kept whole and not only counted, so that the entry named in the
            // question can be checked after Commit.
            std::vector<SectionClash> asked;
            cSectionWriter writer(profile, [&](const SectionClash& clash) {
                asked.push_back(clash);
                return answer;
            });
            // Maps each of our units to the name it was read by, for the lookup passed to
            // UnitsKnownAs. For "M(A)" it holds M with A, for an unrenamed B it holds B with B,
            // and for "N()" it holds a null name.
            QHash<QString, QString> readAs;
            for (const QString& token : row.ours) {
                const auto [unit, as, values] = parse(token);
                readAs.insert(unit, as);
            }
            // Add returns the index by which the writer knows this section, and both UnitsKnownAs
            // and FileDiffers need it, so it comes first. The last argument makes letter case
            // count in names, as for other names the user edits.
            const std::size_t s = writer.Add(QStringLiteral("s"), before, QStringList{QStringLiteral("note=kept")} + lines(row.ours),
                                             file, ListShape::None, true);
            // The lookup refers to readAs, which therefore has to live until Commit has run.
            writer.UnitsKnownAs(s, fields, [&](QStringView unit) { return readAs.value(unit.toString()); });
            ASSERT_TRUE(writer.Commit().has_value());
            const QStringList shown = profile.SectionLines(QStringLiteral("s"), file);
            if (row.no.isEmpty()) {
                EXPECT_TRUE(asked.empty());
                EXPECT_EQ(sorted(shown), sorted(QStringList{QStringLiteral("note=kept")} + lines(row.yes)));
                // With no question the file can still differ from our lines, namely when the other
                // side's change was merged in. For "we renamed, they changed a field" ours is
                // M=1,2 and the merge M=1,9, so it differs. For "both renamed alike" the two are
                // equal and it does not.
                EXPECT_EQ(writer.FileDiffers(s), sorted(lines(row.yes)) != sorted(lines(row.ours)));
                continue;
            }
            ASSERT_EQ(asked.size(), 1U);
            ASSERT_EQ(asked[0].Entries.size(), 1U);
            EXPECT_EQ(asked[0].Entries[0].Name, QString::fromLatin1(row.asked));
            // After Cancel the section must hold exactly the other program's lines, with nothing
            // of ours, not even the changes that were not in dispute.
            if (answer == ClashAnswer::Cancel) {
                EXPECT_EQ(sorted(shown), sorted(QStringList{QStringLiteral("note=kept")} + lines(row.theirs)));
                continue;
            }
            const QStringList& kept = answer == ClashAnswer::Overwrite ? row.yes : row.no;
            EXPECT_EQ(sorted(shown), sorted(QStringList{QStringLiteral("note=kept")} + lines(kept)));

            // A second save on what the file holds asks nothing: the first unit renamed.
            QStringList again;
            // The second edit renames the first unit of the kept list to Z. A line such as "M_F=1"
            // starts with "M_" and becomes "Z_F=1", since only the name in front of the underscore
            // is replaced. The underscore in the comparison keeps a unit whose name merely begins
            // alike from being renamed too.
            const QString first = std::get<0>(parse(kept.front()));
            for (const QString& line : shown)
                again << (line.startsWith(first + QLatin1Char('_')) ? QStringLiteral("Z") + line.mid(first.size()) : line);
            cSectionWriter second(profile, [&](const SectionClash&) {
                ADD_FAILURE() << "asked again";
                return ClashAnswer::Cancel;
            });
            const std::size_t s2 = second.Add(QStringLiteral("s"), shown, again, file, ListShape::None, true);
            // Z is declared as read by the name the first save left in the file, and the others by
            // their own names. What the window shows is now the base of the comparison, so the
            // answer given before must not be asked for again.
            second.UnitsKnownAs(s2, fields, [&](QStringView unit) { return unit == u"Z" ? first : unit.toString(); });
            ASSERT_TRUE(second.Commit().has_value());
            EXPECT_FALSE(second.FileDiffers(s2));
            EXPECT_EQ(sorted(profile.SectionLines(QStringLiteral("s"), file)), sorted(again));
        }
}

TEST_F(SectionWriterTest, AnotherProgramsChangesAreKeptOrAskedAbout)
{
    // Three versions of the file are set against our one edit, cmd1 from a.exe to c.exe. In each
    // of them cmd2 is other.exe. That change does not touch ours, so it must be in the file after
    // each save and must never be the reason for a question.
    const QByteArray original = "[user]\r\nmenu1=A\r\ncmd1=a.exe\r\nmenu2=B\r\ncmd2=b.exe\r\n";
    // Another program changed cmd2 (a key we leave alone) and, in some rows,
    // cmd1 (the key we change to c.exe).
    const QByteArray theirs = "[user]\r\nmenu1=A\r\ncmd1=THEIRS.exe\r\nmenu2=B\r\ncmd2=other.exe\r\n";
    // Here the other program made the very edit we make. The file already holds what we want, so
    // the save ends as Unchanged and not as Written.
    const QByteArray theirsSame = "[user]\r\nmenu1=A\r\ncmd1=c.exe\r\nmenu2=B\r\ncmd2=other.exe\r\n";
    const QByteArray theirsElsewhere = "[user]\r\nmenu1=A\r\ncmd1=a.exe\r\nmenu2=B\r\ncmd2=other.exe\r\n";
    struct Row {
        const char* what;
        QByteArray onDisk;
        // This also decides whether a question is expected at all: the check after the save
        // compares whether one came with whether the row has an answer.
        std::optional<ClashAnswer> answer; // none: no question expected
        SectionWriteOutcome outcome;
        QByteArray expected;
    };
    const std::vector<Row> rows = {
        {"a different key changed: kept, no question", theirsElsewhere, std::nullopt, SectionWriteOutcome::Written,
         "[user]\r\nmenu1=A\r\ncmd1=c.exe\r\nmenu2=B\r\ncmd2=other.exe\r\n"},
        {"the same change made there: nothing to write", theirsSame, std::nullopt, SectionWriteOutcome::Unchanged,
         theirsSame},
        {"the same key, overwrite", theirs, ClashAnswer::Overwrite, SectionWriteOutcome::Written,
         "[user]\r\nmenu1=A\r\ncmd1=c.exe\r\nmenu2=B\r\ncmd2=other.exe\r\n"},
        {"the same key, keep theirs", theirs, ClashAnswer::KeepTheirs, SectionWriteOutcome::Unchanged, theirs},
        {"the same key, cancel", theirs, ClashAnswer::Cancel, SectionWriteOutcome::Cancelled, theirs},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString file = put(QStringLiteral("Host\\wincmd.ini"), original);
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, QStringLiteral("user"), file);
        QStringList after = before;
        // As read, menu1 has index 0 and cmd1 index 1. The edit is made on the lines read before
        // the other program writes, so the save has to find out by itself that the file has moved
        // on.
        after[1] = QStringLiteral("cmd1=c.exe");
        otherProgramWrites(QStringLiteral("Host\\wincmd.ini"), row.onDisk);

        std::optional<SectionClash> asked;
        const auto outcome = WriteSectionDifference(profile, QStringLiteral("user"), before, after, file,
                                                    [&](const SectionClash& clash) {
                                                        asked = clash;
                                                        return *row.answer;
                                                    });
        ASSERT_TRUE(outcome.has_value()) << outcome.error().toStdString();
        EXPECT_EQ(*outcome, row.outcome);
        EXPECT_EQ(asked.has_value(), row.answer.has_value());
        // One entry is named, cmd1, although cmd2 differs from the lines as read too. The versions
        // are given as bare values, without the key, and the entry carries its section because a
        // key's name alone does not say where it stands.
        if (asked) {
            EXPECT_EQ(asked->File, file);
            EXPECT_EQ(asked->Section, QStringLiteral("user"));
            ASSERT_EQ(asked->Entries.size(), 1U);
            EXPECT_EQ(asked->Entries[0].Name, QStringLiteral("cmd1"));
            EXPECT_EQ(asked->Entries[0].Section, QStringLiteral("user"));
            EXPECT_EQ(asked->Entries[0].Theirs, QStringLiteral("THEIRS.exe"));
            EXPECT_EQ(asked->Entries[0].Ours, QStringLiteral("c.exe"));
        }
        EXPECT_EQ(disk(QStringLiteral("Host\\wincmd.ini")), row.expected);
    }
}

// The rule by entries: a plain key (keep) and a numbered list (0, 1, 2) in
// one section, against what another program did, for every answer.
TEST_F(SectionWriterTest, TheRuleByEntriesWhatTheOtherProgramDidAndTheAnswer)
{
    const QString name = QStringLiteral("Host\\wincmd.ini");
    const QByteArray original = "[h]\r\nmisc=a\r\nkeep=1\r\n0=x\r\n1=y\r\n2=z\r\n[o]\r\nk=v\r\n";
    // Builds a variant of the file by replacing text in a copy. QByteArray::replace changes each
    // occurrence, so the searched text must be one that stands only where it is meant, as "keep=1"
    // or the three list lines together do.
    auto with = [&](const char* from, const char* to) { return QByteArray(original).replace(from, to); };
    // Null and empty are two different things here. This null text means that the file is removed,
    // while the "" used in some rows is not null and means a file that is still there with nothing
    // in it. They lead to different kinds of question, FileDeleted and FileEmptied.
    const QByteArray gone; // null: the other program deleted the file
    // Deleting y also renumbers what follows: z moves from 2 to 1 and the key 2 disappears. A save
    // that only removed the line "1=y" would leave a gap at 1.
    const QByteArray oursList = with("0=x\r\n1=y\r\n2=z\r\n", "0=x\r\n1=z\r\n");
    const QByteArray renumbered = with("0=x\r\n1=y\r\n2=z\r\n", "0=new\r\n1=x\r\n2=y\r\n3=z\r\n");
    const QByteArray appended = with("2=z\r\n", "2=z\r\n3=w\r\n");
    // The entry we delete, changed there: a clash.
    const QByteArray theirsChanged = with("1=y", "1=y2");
    // What is written when the file is gone and the user confirms: the lines of [h] and nothing
    // else. The section [o] was never handed to the writer, so it does not come back.
    const QByteArray whole = "[h]\r\nmisc=a\r\nkeep=1\r\n0=x\r\n1=z\r\n";
    // List deletes the entry y, Key sets keep to 2, and Both does the two in one save.
    enum Edit { List, Key, Both };
    // The expected kind is that of the first question only. The outcome and the text are those
    // after the last one, so a row with two answers describes a save that merged twice.
    struct Row {
        const char* what;
        Edit edit;
        QByteArray theirs;                 // the file when the editor saves; null: deleted
        std::vector<ClashAnswer> answers;  // one per question expected
        SectionWriteOutcome outcome;
        QByteArray expected;               // null: no file
        bool differs = false;              // the file holds other than our lines
        OtherChange kind = OtherChange::Entries;
        QByteArray during = {};            // written while the first question is open
    };
    using A = ClashAnswer;
    using O = SectionWriteOutcome;
    // Merged lists are numbered anew. When the other program puts "new" first and we delete y, its
    // new, x, y, z becomes new, x, z with the numbers 0, 1, 2. In the first row with two answers,
    // Overwrite settles y. While that question is open keep turns from 1 to 3, against our 2, so a
    // second question comes, and its answer leaves keep=3 in the file without y being asked about
    // again.
    const std::vector<Row> rows = {
        // Only we changed the list: it ends as ours, stale numbers removed.
        {"list: nothing else", List, original, {}, O::Written, oursList},
        {"list: they changed another key", List, with("misc=a", "misc=b"), {}, O::Written,
         QByteArray(oursList).replace("misc=a", "misc=b"), true},
        {"list: they made the same deletion", List, oursList, {}, O::Unchanged, oursList},
        // Both changed the list: merged entry by entry, asked only about
        // the entry both changed.
        {"list: they inserted an entry first", List, renumbered, {}, O::Written,
         with("0=x\r\n1=y\r\n2=z\r\n", "0=new\r\n1=x\r\n2=z\r\n"), true},
        {"list: they appended", List, appended, {}, O::Written, with("0=x\r\n1=y\r\n2=z\r\n", "0=x\r\n1=z\r\n2=w\r\n"),
         true},
        {"list: they changed our deleted entry, overwrite", List, theirsChanged, {A::Overwrite}, O::Written, oursList},
        {"list: they changed our deleted entry, keep theirs", List, theirsChanged, {A::KeepTheirs}, O::Unchanged,
         theirsChanged, true},
        {"list: they changed our deleted entry, cancel", List, theirsChanged, {A::Cancel}, O::Cancelled, theirsChanged},
        // Key-value units, key by key.
        {"key: nothing else", Key, original, {}, O::Written, with("keep=1", "keep=2")},
        {"key: they renumbered the list", Key, renumbered, {}, O::Written, QByteArray(renumbered).replace("keep=1", "keep=2"),
         true},
        {"key: they changed it, overwrite", Key, with("keep=1", "keep=3"), {A::Overwrite}, O::Written,
         with("keep=1", "keep=2")},
        {"key: they changed it, keep theirs", Key, with("keep=1", "keep=3"), {A::KeepTheirs}, O::Unchanged,
         with("keep=1", "keep=3"), true},
        // A file or section gone: the whole document or nothing.
        // OK writes exactly our lines: the file differs from them no more.
        {"deleted file, OK", Both, gone, {A::Overwrite}, O::Written, QByteArray(whole).replace("keep=1", "keep=2"), false,
         OtherChange::FileDeleted},
        {"deleted file, cancel", Both, gone, {A::Cancel}, O::Cancelled, gone, false, OtherChange::FileDeleted},
        {"emptied file, OK", List, "", {A::Overwrite}, O::Written, whole, false, OtherChange::FileEmptied},
        {"emptied file, both edited, OK", Both, "", {A::Overwrite}, O::Written,
         QByteArray(whole).replace("keep=1", "keep=2"), false, OtherChange::FileEmptied},
        {"emptied file, cancel", List, "", {A::Cancel}, O::Cancelled, "", false, OtherChange::FileEmptied},
        {"removed section, OK", Key, "[o]\r\nk=v\r\n", {A::Overwrite}, O::Written,
         "[o]\r\nk=v\r\n" + QByteArray(whole).replace("keep=1", "keep=2").replace("1=z", "1=y\r\n2=z"), false,
         OtherChange::SectionRemoved},
        // Read, decide and write as one step.
        {"changed during the question: asked again only about the new clash", Both, theirsChanged,
         {A::Overwrite, A::KeepTheirs}, O::Written, QByteArray(oursList).replace("keep=1", "keep=3"), true,
         OtherChange::Entries, QByteArray(theirsChanged).replace("keep=1", "keep=3")},
        {"changed during the question: another key merged, no second question", List, theirsChanged, {A::Overwrite},
         O::Written, QByteArray(oursList).replace("misc=a", "misc=b"), true, OtherChange::Entries,
         QByteArray(theirsChanged).replace("misc=a", "misc=b")},
        {"deleted during the question", List, theirsChanged, {A::KeepTheirs, A::Overwrite}, O::Written, whole, false,
         OtherChange::Entries, gone},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString file = put(name, original);
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, QStringLiteral("h"), file);
        QStringList after = before;
        // The edited list is set as a whole, in the order as read, so keep is at index 1 in both
        // cases and the edit of the key below fits whether or not y was deleted.
        if (row.edit != Key)
            after = {QStringLiteral("misc=a"), QStringLiteral("keep=1"), QStringLiteral("0=x"), QStringLiteral("1=z")};
        if (row.edit != List)
            after[1] = QStringLiteral("keep=2");
        // Plays the other program both before the save and while a question is open. A null text
        // removes the file through its path in the sandbox, since put can only write one.
        auto otherProgram = [&](const QByteArray& text) {
            EXPECT_TRUE(platform::profile::flushAll().has_value());
            if (text.isNull())
                QFile::remove(sandbox.path(QStringLiteral("c/Host/wincmd.ini")));
            else
                put(name, text);
        };
        otherProgram(row.theirs);

        std::vector<SectionClash> asked;
        cSectionWriter writer(profile, [&](const SectionClash& clash) {
            asked.push_back(clash);
            // The write happens inside the callback, so it falls between the moment the clash was
            // found and the moment the answer is used. The deletion cannot be given through the
            // during field, because an empty value there means that nothing is written. That row
            // is recognised by its text instead, so its wording here and in the table has to stay
            // the same.
            if (asked.size() == 1 && !row.during.isEmpty())
                otherProgram(row.during);
            else if (asked.size() == 1 && std::string(row.what) == "deleted during the question")
                otherProgram(gone);
            // The clash has already been added, so size minus one is the index of the question
            // being answered. A question beyond the listed answers gets Cancel, and the comparison
            // of the two counts below then reports it.
            return asked.size() <= row.answers.size() ? row.answers[asked.size() - 1] : ClashAnswer::Cancel;
        });
        const std::size_t h = writer.Add(QStringLiteral("h"), before, after, file, ListShape::History);
        // Our two entries are the first and the third as read: x is 0 and z is 2, and 1 is missing
        // because y was deleted. Without this the writer would have only the texts to go by. A row
        // that edits the key alone leaves the list as it is and needs no such statement.
        if (row.edit != Key)
            writer.KnownAs(h, std::vector<int>{0, 2}); // y deleted
        const auto outcome = writer.Commit();
        ASSERT_TRUE(outcome.has_value()) << outcome.error().toStdString();
        EXPECT_EQ(*outcome, row.outcome);
        ASSERT_EQ(asked.size(), row.answers.size());
        if (!asked.empty()) {
            EXPECT_EQ(asked.front().What, row.kind);
            EXPECT_EQ(asked.front().Count, 1);
        }
        // After Cancel our edit is still unsaved in the window, and FileDiffers is not checked for
        // that case.
        if (row.outcome != O::Cancelled) {
            EXPECT_EQ(writer.FileDiffers(h), row.differs);
            // Exactly when the section on disk is not our lines.
            EXPECT_EQ(profile.SectionLines(QStringLiteral("h"), file) != after, row.differs);
        }
        EXPECT_EQ(disk(name), row.expected);
        // A null and an empty QByteArray compare equal, so the comparison above cannot tell a
        // missing file from an empty one. For the row in which the file stays deleted, its absence
        // is checked here.
        if (row.expected.isNull())
            EXPECT_FALSE(QFile::exists(sandbox.path(QStringLiteral("c/Host/wincmd.ini"))));
    }
}

// A list's entries as tokens: "B!" is B as we changed it, "B?" as the
// other program did; the letters are the caption the user sees. Each shape
// writes them in its keys, so one table of what each side did runs for all.
struct ListForm {
    // The shape goes to the writer and to IsListKey, and lines below must write keys of that same
    // shape. If the two do not match, the writer would treat the list's lines as plain keys.
    ListShape shape;
    const char* name;
    std::function<QStringList(const QStringList& tokens)> lines;
    QString firstKey; // the first entry's key a second save edits
};

// Takes the marks off a token: "B!", "B?" and "*B" all give "B". The token is passed by value, so
// removing characters does not touch the caller's list.
QString Letters(QString token)
{
    return token.remove(QLatin1Char('!')).remove(QLatin1Char('?')).remove(QLatin1Char('*')).remove(QLatin1Char('#'));
}

// Our entries as the window knows them, where a token's letters name one
// entry: each is the entry as read with its letters, -1 a new one.
std::vector<int> KnownByLetters(const QStringList& base, const QStringList& ours)
{
    // Each of our tokens takes the first entry as read that has its letters and is not taken yet.
    // For A, B, *C, D as read and our A, Y, B!, *C, D the result is 0, -1, 1, 2, 3. The taken
    // marks see to it that two of our entries with the same letters never claim one entry as read.
    std::vector<int> known;
    std::vector<bool> taken(std::size_t(base.size()), false);
    for (const QString& token : ours) {
        int at = -1;
        // The loop ends as soon as an entry is found. Taking the first one matters when two
        // entries have the same letters, since it pairs them in the order they stand.
        for (int k = 0; k < base.size() && at < 0; ++k)
            if (!taken[std::size_t(k)] && Letters(base[k]) == Letters(token))
                at = k;
        if (at >= 0)
            taken[std::size_t(at)] = true;
        known.push_back(at);
    }
    return known;
}

// One section saved, our list's entries known as the window holds them.
platform::Result<SectionWriteOutcome> WriteKnown(cProfile& profile, const QString& section, const QStringList& before,
                                                 const QStringList& after, const QString& file, ClashQuestion ask,
                                                 ListShape shape, const std::vector<int>& known)
{
    // Add and KnownAs are nested because KnownAs needs the index Add returns, and both have to be
    // done before Commit merges anything. This form suits a save of a single section; the index is
    // not handed out, so a case that wants FileDiffers or WrittenAs builds its own writer.
    cSectionWriter writer(profile, std::move(ask));
    writer.KnownAs(writer.Add(section, before, after, file, shape), known);
    return writer.Commit();
}

const std::vector<ListForm>& ListForms()
{
    // Built once, on the first call, and shared by the cases that loop over it. All forms take the
    // same tokens, so a table row says once what each side did and is then tried in four different
    // key layouts.
    static const std::vector<ListForm> forms = {
        {ListShape::History, "history",
         [](const QStringList& tokens) {
             // A history numbers its values from 0 and writes the whole token as the value, marks
             // included: "B!" at place 1 is "1=B!". A change therefore alters the only text the
             // entry has, and nothing else in the lines ties it to the entry as read.
             QStringList lines;
             for (int n = 0; n < tokens.size(); ++n)
                 lines << QStringLiteral("%1=%2").arg(n).arg(tokens[n]);
             return lines;
         },
         QStringLiteral("0")},
        {ListShape::Menu, "menu",
         [](const QStringList& tokens) {
             // A menu counts from 1. The caption is the letters alone and the mark goes into the
             // command, so "B!" at place 2 is menu2=B and cmd2=B!.exe. The unchanged caption shows
             // that it is still the same item.
             QStringList lines;
             for (int n = 1; n <= tokens.size(); ++n)
                 lines << QStringLiteral("menu%1=%2").arg(n).arg(Letters(tokens[n - 1]))
                       << QStringLiteral("cmd%1=%2.exe").arg(n).arg(tokens[n - 1]);
             return lines;
         },
         QStringLiteral("menu1")},
        {ListShape::Bar, "bar",
         [](const QStringList& tokens) {
             // A bar starts with its count, which has to follow when a merge adds or removes
             // buttons. Icon and tooltip are made of the letters and stay the same through a
             // change, and only the command carries the mark: "B!" at place 2 is b.ico, B!.exe and
             // B.
             QStringList lines{QStringLiteral("Buttoncount=%1").arg(tokens.size())};
             for (int n = 1; n <= tokens.size(); ++n)
                 lines << QStringLiteral("button%1=%2.ico").arg(n).arg(Letters(tokens[n - 1]).toLower())
                       << QStringLiteral("cmd%1=%2.exe").arg(n).arg(tokens[n - 1])
                       << QStringLiteral("menu%1=%2").arg(n).arg(Letters(tokens[n - 1]));
             return lines;
         },
         QStringLiteral("menu1")},
        {ListShape::Tabs, "tabs",
         [](const QStringList& tokens) {
             // The active tab has no number of its own, so two counters run: at counts all tabs, n
             // only the numbered ones. For A, B, *C, D the lines are 0 and 1 for A and B, 2 for D,
             // and ActiveTab=2 with ActiveCaption=C. The Active keys are put last, wherever the
             // tab stands in the row.
             QStringList lines;
             QStringList active;
             int n = 0;
             for (int at = 0; at < tokens.size(); ++at) {
                 if (tokens[at].startsWith(QLatin1Char('*'))) {
                     active << QStringLiteral("ActiveTab=%1").arg(at)
                            << QStringLiteral("ActiveCaption=%1").arg(Letters(tokens[at]));
                     continue;
                 }
                 lines << QStringLiteral("%1_path=c:\\%2").arg(n).arg(tokens[at])
                       << QStringLiteral("%1_caption=%2").arg(n).arg(Letters(tokens[at]));
                 ++n;
             }
             return lines + active;
         },
         QStringLiteral("0_caption")},
    };
    return forms;
}

// The merge entry by entry, for each list shape: what we did × what the
// other program did × the answer → the file's bytes; then a second save of
// one more edit, made on what the window shows after the first (the file
// read again where it differs from our lines), asks nothing and ends as it.
TEST_F(SectionWriterTest, AListIsMergedEntryByEntry)
{
    // Each side's changes stand an entry apart from each other, where
    // they are to be kept both.
    const QStringList base{"A", "B", "*C", "D", "E", "F", "G"};
    // The expected list is also what decides the outcome further down: if it equals theirs, there
    // was nothing left for us to write.
    struct Row {
        const char* what;
        QStringList ours;
        QStringList theirs;
        std::optional<ClashAnswer> answer; // none: no question
        QStringList expected;              // the file's list after the save
        QStringList clashing = {};         // the entries the question names
    };
    using A = ClashAnswer;
    // An answer reaches only the entry in dispute. Where both changed B, we also changed F and the
    // other program also changed D. With Yes the list is A, B!, *C, D?, E, F!, G and with No it
    // has B? in place of B!, while D? and F! are there both times. Only Cancel drops our F! as
    // well, since then nothing is written.
    const std::vector<Row> rows = {
        {"each changed another entry", {"A!", "B", "*C", "D", "E", "F", "G"}, {"A", "B", "*C", "D", "E", "F", "G?"}, {},
         {"A!", "B", "*C", "D", "E", "F", "G?"}},
        {"they inserted one first, we changed another", {"A", "B", "*C", "D!", "E", "F", "G"},
         {"X", "A", "B", "*C", "D", "E", "F", "G"}, {}, {"X", "A", "B", "*C", "D!", "E", "F", "G"}},
        {"we removed one, they inserted one", {"A", "*C", "D", "E", "F", "G"}, {"A", "B", "*C", "D", "E", "X", "F", "G"},
         {}, {"A", "*C", "D", "E", "X", "F", "G"}},
        {"both inserted first: theirs first", {"Y", "A", "B", "*C", "D", "E", "F", "G"},
         {"X", "A", "B", "*C", "D", "E", "F", "G"}, {}, {"X", "Y", "A", "B", "*C", "D", "E", "F", "G"}},
        {"we moved the last first, they changed another", {"G", "A", "B", "*C", "D", "E", "F"},
         {"A", "B", "*C", "D?", "E", "F", "G"}, {}, {"G", "A", "B", "*C", "D?", "E", "F"}},
        {"they moved the active tab last, we changed another", {"A!", "B", "*C", "D", "E", "F", "G"},
         {"A", "B", "D", "E", "F", "G", "*C"}, {}, {"A!", "B", "D", "E", "F", "G", "*C"}},
        // The entry they put after B is A (its caption, its folder): A moved,
        // never B, which we removed.
        {"we removed one, they moved the one before it after it and changed it", {"A", "*C", "D", "E", "F", "G"},
         {"B", "A?", "*C", "D", "E", "F", "G"}, {}, {"A?", "*C", "D", "E", "F", "G"}},
        {"we moved one, they swapped two others", {"A", "B", "*C", "D", "E", "G", "F"}, {"B", "A", "*C", "D", "E", "F", "G"},
         {}, {"B", "A", "*C", "D", "E", "G", "F"}},
        {"both made the same change and removal", {"A", "B!", "*C", "D", "F", "G"}, {"A", "B!", "*C", "D", "F", "G"}, {},
         {"A", "B!", "*C", "D", "F", "G"}},
        {"both changed one entry, Yes: ours for it, every other change kept", {"A", "B!", "*C", "D", "E", "F!", "G"},
         {"A", "B?", "*C", "D?", "E", "F", "G"}, A::Overwrite, {"A", "B!", "*C", "D?", "E", "F!", "G"}, {"B"}},
        {"both changed one entry, No: theirs for it, every other change kept", {"A", "B!", "*C", "D", "E", "F!", "G"},
         {"A", "B?", "*C", "D?", "E", "F", "G"}, A::KeepTheirs, {"A", "B?", "*C", "D?", "E", "F!", "G"}, {"B"}},
        {"both changed one entry, Cancel: nothing written", {"A", "B!", "*C", "D", "E", "F!", "G"},
         {"A", "B?", "*C", "D?", "E", "F", "G"}, A::Cancel, {"A", "B?", "*C", "D?", "E", "F", "G"}, {"B"}},
        {"we changed one they removed, Yes", {"A", "B", "*C", "D", "E!", "F", "G"}, {"A?", "B", "*C", "D", "F", "G"},
         A::Overwrite, {"A?", "B", "*C", "D", "E!", "F", "G"}, {"E"}},
        {"we changed one they removed, No", {"A", "B", "*C", "D", "E!", "F", "G"}, {"A?", "B", "*C", "D", "F", "G"},
         A::KeepTheirs, {"A?", "B", "*C", "D", "F", "G"}, {"E"}},
        {"we removed one they changed, Yes", {"A", "B", "*C", "D", "F", "G!"}, {"A", "B", "*C", "D", "E?", "F", "G"},
         A::Overwrite, {"A", "B", "*C", "D", "F", "G!"}, {"E"}},
        {"we removed one they changed, No", {"A", "B", "*C", "D", "F", "G!"}, {"A", "B", "*C", "D", "E?", "F", "G"},
         A::KeepTheirs, {"A", "B", "*C", "D", "E?", "F", "G!"}, {"E"}},
    };
    const QString name = QStringLiteral("Host\\list.ini");
    for (const ListForm& form : ListForms()) {
        // The list is framed by lines that are no part of it: a comment, a key with blanks around
        // "=", a key after the list and another section. They are in the expected bytes too, so a
        // save that reformats or moves them fails the row.
        auto bytes = [&](const QStringList& tokens) {
            return ("[s]\r\n; a comment\r\nmisc = 1\r\n" + form.lines(tokens).join(QStringLiteral("\r\n")) +
                    "\r\nafter=2\r\n[o]\r\nk=v\r\n")
                .toUtf8();
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(form.name) + ": " + row.what);
            const QString file = put(name, bytes(base));
            cProfile profile(QStringLiteral("Test"));
            const QStringList before = read(profile, QStringLiteral("s"), file);
            // Our lines: the list's keys replaced where they stood.
            QStringList after;
            // Builds our lines from those as read. The first list key is replaced by our whole
            // list, and the list keys after it are skipped, because the last line in after is then
            // itself a list key. In the history form "0=A" comes after "misc = 1" and brings in
            // our list, "1=B" finds a list line before it and adds nothing, and "after=2" is
            // copied.
            for (const QString& line : before) {
                const QString key = line.left(line.indexOf(QLatin1Char('='))).trimmed();
                if (!IsListKey(form.shape, key))
                    after << line;
                else if (after.isEmpty() || !IsListKey(form.shape, after.back().left(after.back().indexOf(QLatin1Char('=')))))
                    after << form.lines(row.ours);
            }
            after.removeDuplicates();
            otherProgramWrites(name, bytes(row.theirs));

            std::vector<SectionClash> asked;
            cSectionWriter writer(profile, [&](const SectionClash& clash) {
                asked.push_back(clash);
                return row.answer.value_or(ClashAnswer::Cancel);
            });
            const std::size_t s = writer.Add(QStringLiteral("s"), before, after, file, form.shape);
            // States which entry as read each of ours is, as an editor window would know it. In
            // the row where B is removed, the list is 0, 2, 3, 4, 5, 6.
            writer.KnownAs(s, KnownByLetters(base, row.ours));
            const auto outcome = writer.Commit();
            ASSERT_TRUE(outcome.has_value()) << outcome.error().toStdString();
            // Three outcomes follow from the row: Cancelled after that answer, Unchanged where the
            // merged list is just what the other program left, and Written otherwise. Comparing
            // the optional answer with Cancel is false when there is no answer, so rows without a
            // question go on to the other two.
            EXPECT_EQ(*outcome, row.answer == ClashAnswer::Cancel ? SectionWriteOutcome::Cancelled
                                : row.expected == row.theirs   ? SectionWriteOutcome::Unchanged
                                                               : SectionWriteOutcome::Written);
            ASSERT_EQ(asked.size(), row.answer ? 1U : 0U);
            if (!asked.empty()) {
                QStringList named;
                // A side that removed the entry shows "deleted" (no version).
                auto holds = [](const QStringList& tokens, const QString& letters) {
                    return std::any_of(tokens.begin(), tokens.end(), [&](const QString& t) { return Letters(t) == letters; });
                };
                for (const ClashEntry& entry : asked[0].Entries) {
                    named << entry.Name;
                    EXPECT_EQ(entry.Ours.isNull(), !holds(row.ours, entry.Name));
                    EXPECT_EQ(entry.Theirs.isNull(), !holds(row.theirs, entry.Name));
                }
                EXPECT_EQ(named, row.clashing);
                EXPECT_EQ(asked[0].Count, row.clashing.size());
                EXPECT_EQ(asked[0].File, file);
            }
            // This holds after Cancel as well, since the row's expected list is then the other
            // program's.
            EXPECT_EQ(disk(name), bytes(row.expected));
            if (row.answer == ClashAnswer::Cancel)
                continue;
            const QStringList now = profile.SectionLines(QStringLiteral("s"), file);
            // FileDiffers must be true exactly when the section in the file is not our list line
            // by line. A window relies on it to decide whether to read again, so both a missed
            // difference and a false alarm would count as failures here.
            EXPECT_EQ(writer.FileDiffers(s), now != after);

            // The second save: one more edit on what the window shows.
            QStringList shown = writer.FileDiffers(s) ? now : after;
            QStringList again = shown;
            // The key is compared together with its "=", so "menu1" does not match a line such as
            // "menu10=". Each form names a first key that its lines really contain, so the edit
            // always changes something and Written can be expected.
            for (QString& line : again)
                if (line.startsWith(form.firstKey + QLatin1Char('=')))
                    line = form.firstKey + QStringLiteral("=second");
            int askedAgain = 0;
            cSectionWriter second(profile, [&](const SectionClash&) {
                ++askedAgain;
                return ClashAnswer::Cancel;
            });
            // No KnownAs this time: the entries have to be paired from the lines alone. As the
            // file holds just what is shown, there is nothing of another program's to merge, and
            // the list must end as again.
            const std::size_t s2 = second.Add(QStringLiteral("s"), shown, again, file, form.shape);
            const auto outcome2 = second.Commit();
            ASSERT_TRUE(outcome2.has_value());
            EXPECT_EQ(*outcome2, SectionWriteOutcome::Written);
            EXPECT_EQ(askedAgain, 0);
            EXPECT_FALSE(second.FileDiffers(s2));
            EXPECT_EQ(profile.SectionLines(QStringLiteral("s"), file), again);
            EXPECT_TRUE(platform::profile::flushAll().has_value());
        }
    }
}

// An entry a side inserted beside the entry it changed is no part of the
// clash about that entry: kept whatever the answer. The changed entry is the
// one most like it as read: by the fields it kept (a menu item, a button, a
// tab), by its text (a history's value is all it has).
TEST_F(SectionWriterTest, AnInsertionBesideASidesOwnChangeIsKeptWhateverTheAnswer)
{
    // Shorter than the list above, since here the two changes are meant to stand right next to
    // each other, an inserted entry beside the changed or removed B.
    const QStringList base{"A", "B", "*C", "D"};
    // The question, where there is one, is about B in each row, so the entry's name is checked as
    // a constant below and has no field here.
    struct Row {
        const char* what;
        QStringList ours, theirs;
        std::optional<ClashAnswer> answer; // none: no question
        QStringList expected;
    };
    using A = ClashAnswer;
    // Take the row where we changed B and put Y after it while the other program removed B. The
    // answer is about B alone: Yes gives A, B!, Y, *C, D and No gives A, Y, *C, D. Y is in both.
    // Had the stretch between A and *C been treated as one change, No would have dropped Y along
    // with B.
    const std::vector<Row> rows = {
        {"we removed one they changed and put one before, Yes", {"A", "*C", "D"}, {"A", "X", "B?", "*C", "D"},
         A::Overwrite, {"A", "X", "*C", "D"}},
        {"we removed one they changed and put one before, No", {"A", "*C", "D"}, {"A", "X", "B?", "*C", "D"},
         A::KeepTheirs, {"A", "X", "B?", "*C", "D"}},
        {"we changed one and put one after, they removed it, Yes", {"A", "B!", "Y", "*C", "D"}, {"A", "*C", "D"},
         A::Overwrite, {"A", "B!", "Y", "*C", "D"}},
        {"we changed one and put one after, they removed it, No", {"A", "B!", "Y", "*C", "D"}, {"A", "*C", "D"},
         A::KeepTheirs, {"A", "Y", "*C", "D"}},
        {"both made one change, we also put one before it", {"A", "Y", "B!", "*C", "D"}, {"A", "B!", "*C", "D"}, {},
         {"A", "Y", "B!", "*C", "D"}},
    };
    const QString name = QStringLiteral("Host\\beside.ini");
    for (const ListForm& form : ListForms()) {
        auto bytes = [&](const QStringList& tokens) {
            return ("[s]\r\n" + form.lines(tokens).join(QStringLiteral("\r\n")) + "\r\n").toUtf8();
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(form.name) + ": " + row.what);
            const QString file = put(name, bytes(base));
            cProfile profile(QStringLiteral("Test"));
            const QStringList before = read(profile, QStringLiteral("s"), file);
            otherProgramWrites(name, bytes(row.theirs));
            std::vector<SectionClash> asked;
            // The section holds nothing but the list here, so the form's lines are our whole
            // section and no lines around them have to be carried over.
            const auto outcome = WriteKnown(
                profile, QStringLiteral("s"), before, form.lines(row.ours), file,
                [&](const SectionClash& clash) {
                    asked.push_back(clash);
                    return row.answer.value_or(ClashAnswer::Cancel);
                },
                form.shape, KnownByLetters(base, row.ours));
            ASSERT_TRUE(outcome.has_value());
            ASSERT_EQ(asked.size(), row.answer ? 1U : 0U);
            if (!asked.empty()) {
                // One entry and a count of 1 show that the insertion beside it was not drawn into
                // the question. The byte comparison below then shows that it was kept.
                ASSERT_EQ(asked[0].Entries.size(), 1U);
                EXPECT_EQ(asked[0].Entries[0].Name, QStringLiteral("B"));
                EXPECT_EQ(asked[0].Count, 1);
            }
            EXPECT_EQ(disk(name), bytes(row.expected));
        }
    }
}

// A history has nothing but its values: the entry a side changed is told
// from the one it put beside it by its text, so the user's new folder stays
// whatever the answer about the folder both renamed.
TEST_F(SectionWriterTest, AHistoryKeepsANewEntryBesideTheOneBothChanged)
{
    const QString name = QStringLiteral("Host\\history.ini");
    const QByteArray base = "[h]\r\n0=c:\\work\r\n1=d:\\music\\old\r\n2=g:\\games\r\n3=e:\\\r\n";
    // We renamed d:\music\old and put a folder after it; the host moved
    // e:\ first and renamed the same folder.
    const QStringList ours{"0=c:\\work", "1=d:\\music\\new", "2=f:\\mine", "3=g:\\games", "4=e:\\"};
    const QByteArray theirs = "[h]\r\n0=e:\\\r\n1=c:\\work\r\n2=d:\\music\\older\r\n3=g:\\games\r\n";
    struct Row {
        ClashAnswer answer;
        QByteArray expected;
    };
    const Row rows[] = {
        {ClashAnswer::Overwrite,
         "[h]\r\n0=e:\\\r\n1=c:\\work\r\n2=d:\\music\\new\r\n3=f:\\mine\r\n4=g:\\games\r\n"},
        {ClashAnswer::KeepTheirs,
         "[h]\r\n0=e:\\\r\n1=c:\\work\r\n2=d:\\music\\older\r\n3=f:\\mine\r\n4=g:\\games\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.answer));
        const QString file = put(name, base);
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, QStringLiteral("h"), file);
        otherProgramWrites(name, theirs);
        std::vector<SectionClash> asked;
        cSectionWriter writer(profile, [&](const SectionClash& clash) {
            asked.push_back(clash);
            return row.answer;
        });
        const std::size_t h = writer.Add(QStringLiteral("h"), before, ours, file, ListShape::History);
        writer.KnownAs(h, std::vector<int>{0, 1, -1, 2, 3});
        ASSERT_TRUE(writer.Commit().has_value());
        ASSERT_EQ(asked.size(), 1U);
        ASSERT_EQ(asked[0].Entries.size(), 1U);
        // The entry is named by its text as read, as neither of the two new texts would tell the
        // user which folder is meant.
        EXPECT_EQ(asked[0].Entries[0].Name, QStringLiteral("d:\\music\\old"));
        EXPECT_EQ(asked[0].Entries[0].Ours, QStringLiteral("d:\\music\\new"));
        EXPECT_EQ(asked[0].Entries[0].Theirs, QStringLiteral("d:\\music\\older"));
        EXPECT_EQ(disk(name), row.expected);
        ASSERT_TRUE(writer.FileDiffers(h));

        // A second save on what the window shows now asks nothing.
        const QStringList shown = profile.SectionLines(QStringLiteral("h"), file);
        QStringList again = shown;
        // The last line is 4=g:\games after either answer. Removing it leaves the numbers before
        // it as they are, so the file must end just before "4=", which is how the expected bytes
        // are cut below.
        again.removeLast();
        EXPECT_EQ(writeUnasked(profile, QStringLiteral("h"), shown, again, file, ListShape::History),
                  SectionWriteOutcome::Written);
        EXPECT_EQ(disk(name), row.expected.left(row.expected.lastIndexOf("4=")));
    }
}

// A start or directory menu merges as the tree the host reads: "-Name"
// opens a submenu that holds the entries up to its "--", which is no entry.
TEST_F(SectionWriterTest, AMenuMergesAsTheTreeTheHostReads)
{
    // Tokens: "-S" opens, "--" closes, others are commands.
    auto lines = [](const QStringList& tokens) {
        // Every token takes a number, the closing "--" included, so A, -S, x, --, B puts B at 5.
        // Submenu lines get a caption only, and a command line is written just for the tokens that
        // do not start with "-".
        QStringList out;
        for (int n = 1; n <= tokens.size(); ++n) {
            out << QStringLiteral("menu%1=%2").arg(n).arg(tokens[n - 1]);
            if (!tokens[n - 1].startsWith(QLatin1Char('-')))
                out << QStringLiteral("cmd%1=%2.exe").arg(n).arg(tokens[n - 1]);
        }
        return out;
    };
    auto bytes = [&](const QStringList& tokens) {
        return ("[user]\r\n" + lines(tokens).join(QStringLiteral("\r\n")) + "\r\n").toUtf8();
    };
    // Our entries as the window knows them: by the letter after any "-";
    // closing lines are no entries.
    auto known = [](const QStringList& base, const QStringList& ours) {
        // The letter that identifies an entry is the first one after a single "-": "-Sub" gives S,
        // "Aa" gives A. That way an entry keeps its identity when a row lengthens its text. A
        // closing line gives a null QChar, which the search below takes as matching nothing.
        auto key = [](const QString& t) { return t.startsWith(QLatin1String("--")) ? QChar() : t.at(t.startsWith(u'-') ? 1 : 0); };
        std::vector<int> out;
        std::vector<bool> used(std::size_t(base.size()), false);
        // For A, -S, x, --, B as read and our A, -S, xx, --, B the result is 0, 1, 2, -1, 4. The
        // closing line is no entry and gets -1, but it still takes up a place, so B is 4 and not
        // 3.
        for (const QString& t : ours) {
            int at = -1;
            for (int b = 0; b < base.size() && !key(t).isNull(); ++b)
                if (!used[std::size_t(b)] && key(base[b]) == key(t)) {
                    at = b;
                    used[std::size_t(b)] = true;
                    break;
                }
            out.push_back(at);
        }
        return out;
    };
    // The merge is given as tokens, and the numbers come from the position in the merged list, so
    // a row need not spell out how the keys shift.
    struct Row {
        const char* what;
        QStringList base, ours, theirs;
        QStringList yes, no; // no empty: no question, yes is the merge
    };
    // In "both changed items inside a submenu" we turn x into xx, and the other program adds y
    // behind it and changes B outside. The merge has xx and y between -S and "--" and then Bb. A
    // removed submenu is different: if the other side put something into it, the answer brings
    // back or drops the submenu together with its content, and there is one question for it.
    const std::vector<Row> rows = {
        {"they put an item into a submenu we removed", {"A", "-S", "x", "--", "B"}, {"A", "B"},
         {"A", "-S", "x", "y", "--", "B"}, {"A", "B"}, {"A", "-S", "x", "y", "--", "B"}},
        {"we put an item into a submenu they removed", {"A", "-S", "x", "--", "B"}, {"A", "-S", "x", "y", "--", "B"},
         {"A", "B"}, {"A", "-S", "x", "y", "--", "B"}, {"A", "B"}},
        {"we moved an item into the submenu beside it, they removed it", {"A", "C", "-S", "x", "--"},
         {"A", "-S", "C", "x", "--"}, {"A", "-S", "x", "--"}, {"A", "-S", "C", "x", "--"}, {"A", "-S", "x", "--"}},
        {"we moved an item into the submenu beside it, they added one beside it", {"A", "C", "-S", "x", "--"},
         {"A", "-S", "C", "x", "--"}, {"A", "N", "C", "-S", "x", "--"}, {"A", "N", "-S", "C", "x", "--"}, {}},
        {"we moved the submenu up, they removed the item it passed", {"C", "-S", "x", "--", "D"},
         {"-S", "x", "--", "C", "D"}, {"-S", "x", "--", "D"}, {"-S", "x", "--", "D"}, {}},
        {"we joined two submenus, they removed the second", {"-S", "x", "--", "-T", "z", "--"},
         {"-S", "x", "z", "--"}, {"-S", "x", "--"}, {"-S", "x", "z", "--"}, {"-S", "x", "--"}},
        {"both changed items inside a submenu", {"A", "-S", "x", "--", "B"}, {"A", "-S", "xx", "--", "B"},
         {"A", "-S", "x", "y", "--", "Bb"}, {"A", "-S", "xx", "y", "--", "Bb"}, {}},
        {"they renamed the submenu, we added an item in it", {"A", "-S", "x", "--"}, {"A", "-S", "x", "y", "--"},
         {"A", "-Sub", "x", "--"}, {"A", "-Sub", "x", "y", "--"}, {}},
        {"they added a submenu, we one after it", {"A", "B"}, {"A", "B", "-U", "u", "--"},
         {"A", "-T", "t", "--", "B"}, {"A", "-T", "t", "--", "B", "-U", "u", "--"}, {}},
        {"a level end the host passes over and a submenu the end closes, as both have them", {"--", "A", "-S", "x"},
         {"--", "Aa", "-S", "x"}, {"--", "A", "-S", "x", "y"}, {"--", "Aa", "-S", "x", "y"}, {}},
        // C and B swapped is one entry moved: our edit of C never decides which,
        // the later one stays (C went first), and the A we kept stays after it.
        {"they swapped two and removed the first, we changed it and one of the two", {"A", "B", "C", "D"},
         {"Aa", "B", "Cc", "D"}, {"C", "B", "D"}, {"Cc", "Aa", "B", "D"}, {"Cc", "B", "D"}},
    };
    const QString name = QStringLiteral("Host\\wincmd.ini");
    for (const Row& row : rows)
        for (const ClashAnswer answer : {ClashAnswer::Overwrite, ClashAnswer::KeepTheirs, ClashAnswer::Cancel}) {
            if (row.no.isEmpty() && answer != ClashAnswer::Overwrite)
                continue;
            SCOPED_TRACE(std::string(row.what) + " / answer " + std::to_string(int(answer)));
            const QString file = put(name, bytes(row.base));
            cProfile profile(QStringLiteral("Test"));
            const QStringList before = read(profile, QStringLiteral("user"), file);
            otherProgramWrites(name, bytes(row.theirs));
            std::vector<SectionClash> asked;
            cSectionWriter writer(profile, [&](const SectionClash& clash) {
                asked.push_back(clash);
                return answer;
            });
            const std::size_t s = writer.Add(QStringLiteral("user"), before, lines(row.ours), file, ListShape::Menu);
            writer.KnownAs(s, known(row.base, row.ours));
            const auto outcome = writer.Commit();
            ASSERT_TRUE(outcome.has_value());
            if (row.no.isEmpty()) {
                EXPECT_TRUE(asked.empty());
                EXPECT_EQ(disk(name), bytes(row.yes));
                continue;
            }
            ASSERT_EQ(asked.size(), 1U);
            ASSERT_EQ(asked[0].Entries.size(), 1U);
            // The question has to be about the one entry in dispute, not about the list as a
            // whole, even where that entry is a submenu with items in it.
            EXPECT_FALSE(asked[0].Entries[0].WholeList);
            if (answer == ClashAnswer::Cancel) {
                EXPECT_EQ(disk(name), bytes(row.theirs));
                continue;
            }
            const QStringList& kept = answer == ClashAnswer::Overwrite ? row.yes : row.no;
            EXPECT_EQ(disk(name), bytes(kept));

            // A second save on what the window shows asks nothing.
            const QStringList shown = profile.SectionLines(QStringLiteral("user"), file);
            EXPECT_EQ(shown, lines(kept));
            QStringList again = lines(kept);
            // The added item takes the number after the last token, closing lines included: after
            // A, B it is menu3, after A, -S, x, y, --, B it is menu7. It has a caption and no
            // command, so exactly one line is appended to the bytes.
            again.append(QStringLiteral("menu%1=last").arg(kept.size() + 1));
            EXPECT_EQ(writeUnasked(profile, QStringLiteral("user"), shown, again, file, ListShape::Menu),
                      SectionWriteOutcome::Written);
            EXPECT_EQ(disk(name), bytes(kept) + QStringLiteral("menu%1=last\r\n").arg(kept.size() + 1).toUtf8());
        }
}

// After a save, WrittenAs tells which of our entries each entry of the
// file's list is, so that a window reading the section again keeps its
// state on its own entries. Merged: ours by their version or by the entry
// as read, the other program's alone and the closing lines the merge made
// none. Our list written as it is: each entry at its place, closing lines
// counted. The other program's list kept whole (we changed nothing): not
// known.
TEST_F(SectionWriterTest, WrittenAsTellsWhichOfOurEntriesEachEntryOfTheFileIs)
{
    // The list as read has five numbered lines: A, the submenu S, x, the closing line and B. The
    // other program adds y inside the submenu and changes the command of B, which pushes the
    // closing line to 5 and B to 6.
    const QByteArray asRead = "[user]\r\nmenu1=A\r\ncmd1=a.exe\r\nmenu2=-S\r\nmenu3=x\r\nmenu4=--\r\n"
                              "menu5=B\r\ncmd5=b.exe\r\n";
    const QByteArray theirs = "[user]\r\nmenu1=A\r\ncmd1=a.exe\r\nmenu2=-S\r\nmenu3=x\r\nmenu4=y\r\nmenu5=--\r\n"
                              "menu6=B\r\ncmd6=b2.exe\r\n";
    const QStringList unchanged = {"menu1=A", "cmd1=a.exe", "menu2=-S", "menu3=x", "menu4=--", "menu5=B", "cmd5=b.exe"};
    // Our edit changes the caption of A and appends N. The numbers up to B stay, so the entries of
    // this list are, counting from 0: Aa, -S, x, the closing line, B at 4 and N at 5. The expected
    // results refer to these places.
    const QStringList edited = {"menu1=Aa", "cmd1=a.exe", "menu2=-S",   "menu3=x",
                                "menu4=--", "menu5=B",    "cmd5=b.exe", "menu6=N"};
    struct Row {
        const char* name;
        QByteArray there; // the other program's file, empty: left alone
        QStringList ours;
        std::vector<int> known;
        QByteArray written;
        bool differs;
        std::vector<int> entries;
    };
    // In the merged row the file holds Aa, -S, x, y, the closing line, B, N. The answer is 0, 1,
    // 2, -1, -1, 4, 5: y is the other program's and the closing line was made by the merge, while
    // B is ours at place 4 although its command comes from the other side. Written as it is, the
    // same list gives 0 to 5 with the closing line counted as 3.
    const Row rows[] = {
        {"merged", theirs, edited, {0, 1, 2, -1, 4, -1},
         "[user]\r\nmenu1=Aa\r\ncmd1=a.exe\r\nmenu2=-S\r\nmenu3=x\r\nmenu4=y\r\nmenu5=--\r\n"
         "menu6=B\r\ncmd6=b2.exe\r\nmenu7=N\r\n",
         true, {0, 1, 2, -1, -1, 4, 5}},
        {"ours as it is", {}, edited, {0, 1, 2, -1, 4, -1},
         "[user]\r\nmenu1=Aa\r\ncmd1=a.exe\r\nmenu2=-S\r\nmenu3=x\r\nmenu4=--\r\n"
         "menu5=B\r\ncmd5=b.exe\r\nmenu6=N\r\n",
         false, {0, 1, 2, 3, 4, 5}},
        {"theirs kept whole", theirs, unchanged, {0, 1, 2, 3, 4}, theirs, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QStringLiteral("Host\\from.ini");
        const QString file = put(name, asRead);
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, QStringLiteral("user"), file);
        // An empty text leaves the file as it was read, so the save meets no other change and
        // writes our list without merging.
        if (!row.there.isEmpty())
            otherProgramWrites(name, row.there);
        cSectionWriter writer(profile, [](const SectionClash&) {
            ADD_FAILURE() << "nothing to ask";
            return ClashAnswer::Cancel;
        });
        const std::size_t s = writer.Add(QStringLiteral("user"), before, row.ours, file, ListShape::Menu);
        writer.KnownAs(s, row.known);
        const auto outcome = writer.Commit();
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(disk(name), row.written);
        EXPECT_EQ(writer.FileDiffers(s), row.differs);
        std::vector<int> entries;
        for (const ListOrigin& origin : writer.WrittenAs(s)) {
            // The section in an origin is looked at only when the entry is one of ours. There is
            // one list in this writer, so it must then be the index Add returned.
            EXPECT_TRUE(origin.Entry < 0 || origin.Section == s);
            entries.push_back(origin.Entry);
        }
        EXPECT_EQ(entries, row.entries);
    }
}

// Keys of the list's names the host does not read (past a gap, past the
// count) are no entries: kept, and moved on when a merged list grows up to
// them, so that the host still does not read them.
TEST_F(SectionWriterTest, KeysTheHostDoesNotReadStayUnreadThroughAMerge)
{
    // All four texts leave out the header, which is put in front when the file is written, so that
    // ours can be split straight into the lines given to the writer.
    struct Row {
        const char* what;
        ListShape shape;
        QByteArray base, ours, theirs, expected; // the section's lines
    };
    // In the first row the list reads 0 and 1, and 4 stands behind a gap. Both sides add a value
    // at 2, so the merge has theirs at 2 and ours at 3. Now 4 would be the next number and "past"
    // would become a part of the list, so it is moved to 5. In the second row the merged list ends
    // at 2, the gap stays, and 9 keeps its number.
    const std::vector<Row> rows = {
        {"history: the list grows into a gap", ListShape::History, "0=a\r\n1=b\r\n4=past\r\n",
         "0=a\r\n1=b\r\n2=ours\r\n4=past\r\n", "0=a\r\n1=b\r\n2=theirs\r\n4=past\r\n",
         "0=a\r\n1=b\r\n2=theirs\r\n3=ours\r\n5=past\r\n"},
        {"history: the list stays short of the gap", ListShape::History, "0=a\r\n1=b\r\n2=c\r\n9=past\r\n",
         "0=a\r\n1=c\r\n9=past\r\n", "0=a\r\n1=b\r\n2=c\r\n3=d\r\n9=past\r\n", "0=a\r\n1=c\r\n2=d\r\n9=past\r\n"},
        {"menu: a command without its caption past the end", ListShape::Menu,
         "menu1=A\r\ncmd1=a.exe\r\nmenu2=B\r\ncmd2=b.exe\r\ncmd3=stray.exe\r\n",
         "menu1=A\r\ncmd1=a.exe\r\nmenu2=B\r\ncmd2=b.exe\r\nmenu3=O\r\ncmd5=stray.exe\r\n",
         "menu1=T\r\ncmd1=a.exe\r\nmenu2=B\r\ncmd2=b.exe\r\ncmd3=stray.exe\r\n",
         "menu1=T\r\ncmd1=a.exe\r\nmenu2=B\r\ncmd2=b.exe\r\nmenu3=O\r\ncmd5=stray.exe\r\n"},
        {"bar: the count grows over a button past it", ListShape::Bar,
         "Buttoncount=2\r\nbutton1=a.ico\r\nbutton2=b.ico\r\nbutton3=past.ico\r\n",
         "Buttoncount=3\r\nbutton1=a.ico\r\nbutton2=b.ico\r\nbutton3=o.ico\r\nbutton4=past.ico\r\n",
         "Buttoncount=2\r\nbutton1=t.ico\r\nbutton2=b.ico\r\nbutton3=past.ico\r\n",
         "Buttoncount=3\r\nbutton1=t.ico\r\nbutton2=b.ico\r\nbutton3=o.ico\r\nbutton4=past.ico\r\n"},
        // At the first number past the list only the key that would go on
        // reading (a path, a caption, a value) is read: the others stay put.
        {"tabs: a caption at the gap after the list", ListShape::Tabs,
         "0_path=c:\\a\r\n1_path=c:\\b\r\n2_caption=x\r\n", "0_path=c:\\A\r\n1_path=c:\\b\r\n2_caption=x\r\n",
         "0_path=c:\\a\r\n1_path=c:\\B\r\n2_caption=x\r\n", "0_path=c:\\A\r\n1_path=c:\\B\r\n2_caption=x\r\n"},
        {"menu: a command at the gap after the list", ListShape::Menu, "menu1=A\r\nmenu2=B\r\ncmd3=stray.exe\r\n",
         "menu1=Ao\r\nmenu2=B\r\ncmd3=stray.exe\r\n", "menu1=A\r\nmenu2=Bt\r\ncmd3=stray.exe\r\n",
         "menu1=Ao\r\nmenu2=Bt\r\ncmd3=stray.exe\r\n"},
    };
    const QString name = QStringLiteral("Host\\unread.ini");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString file = put(name, "[s]\r\n" + row.base);
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, QStringLiteral("s"), file);
        // The text ends in a line end, so splitting leaves an empty part behind it. It is skipped,
        // or the writer would be given an empty line that the section does not have.
        const QStringList after = QString::fromLatin1(row.ours).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        otherProgramWrites(name, "[s]\r\n" + row.theirs);
        int asked = 0;
        // Nothing is said about which entry is which, so they are paired from the three sets of
        // lines alone.
        const auto outcome = WriteSectionDifference(
            profile, QStringLiteral("s"), before, after, file,
            [&](const SectionClash&) {
                ++asked;
                return ClashAnswer::Cancel;
            },
            row.shape);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(disk(name), "[s]\r\n" + row.expected);
    }
}

// Folder tabs whose active tab's folder is a panel's path: a tab is one
// entry by its folder, active or not, and which tab is active is the other
// program's, unless only we switched. Tokens: "*B" the active tab (folder
// c:\B), "!" our caption, "?" theirs, "#" locked.
TEST_F(SectionWriterTest, ATabIsOneEntryByItsFolderActiveOrNot)
{
    // Writes the tokens as the [t] section. An inactive tab has a number and its own _path and
    // _options lines, and an active one has only the Active keys, without a folder, which stands
    // in the panel's section. So when the active tab changes, the same tab moves from one set of
    // keys to the other.
    const auto tabs = [](const QStringList& tokens) {
        QStringList lines, active;
        int n = 0;
        for (int at = 0; at < tokens.size(); ++at) {
            const QString& t = tokens[at];
            // An inactive tab without a mark gets no _caption line, while the active tab always
            // gets ActiveCaption, empty if need be. A caption of its own is thus told apart from
            // the mere presence of the key.
            const QString caption = t.contains(QLatin1Char('!')) ? QStringLiteral("mine")
                                    : t.contains(QLatin1Char('?')) ? QStringLiteral("theirs")
                                                                   : QString();
            // The lock is written in two ways: as one place in the _options text of an inactive
            // tab, where 0 is written out, and as ActiveLocked for the active one, where the key
            // is simply left out when the tab is not locked.
            const int lock = t.contains(QLatin1Char('#')) ? 1 : 0;
            if (t.startsWith(QLatin1Char('*'))) {
                active << QStringLiteral("ActiveTab=%1").arg(at) << QStringLiteral("ActiveCaption=") + caption;
                if (lock)
                    active << QStringLiteral("ActiveLocked=%1").arg(lock);
                continue;
            }
            lines << QStringLiteral("%1_path=c:\\%2").arg(n).arg(t.at(0))
                  << QStringLiteral("%1_options=1|0|0|0|0|%2|0").arg(n).arg(lock);
            if (!caption.isEmpty())
                lines << QStringLiteral("%1_caption=%2").arg(n).arg(caption);
            ++n;
        }
        return lines + active;
    };
    // The panel's path is the folder of the active tab. Without an active tab there is no path
    // line at all, and SortOrder keeps the section from being empty in that case.
    const auto panel = [](const QStringList& tokens) {
        for (const QString& t : tokens)
            if (t.startsWith(QLatin1Char('*')))
                return QStringList{QStringLiteral("path=c:\\") + t.at(1), QStringLiteral("SortOrder=0")};
        return QStringList{QStringLiteral("SortOrder=0")};
    };
    // Both sections are in one file, so one comparison of bytes covers the tabs and the panel's
    // path together. An empty list of tabs adds no line, or a blank one would stand under [t].
    const auto bytes = [&](const QStringList& tokens) {
        const QStringList lines = tabs(tokens);
        return ("[p]\r\n" + panel(tokens).join(QStringLiteral("\r\n")) + "\r\n[t]\r\n" +
                (lines.isEmpty() ? QString() : lines.join(QStringLiteral("\r\n")) + "\r\n"))
            .toUtf8();
    };
    struct Row {
        const char* what;
        QStringList base, ours, theirs;
        std::optional<ClashAnswer> answer; // none: no question
        QStringList expected;
        const char* asked = "c:\\B"; // the tab asked about
        // Needed where the letters do not tell who is who. *X is the tab A with another folder, so
        // by its letter it would be a new tab. With two tabs of the folder A, the first match may
        // be the wrong one of the two.
        std::optional<std::vector<int>> known = {}; // none: by the tokens' letters
    };
    using A = ClashAnswer;
    // In the first row we caption B while A is active, and our lines have 0_caption=mine, since B
    // is the first numbered tab. The other program then makes B active. The merge must carry the
    // caption over: A becomes 0_path, C 1_path, and B stands as ActiveTab=1 with
    // ActiveCaption=mine and path=c:\B in the panel's section.
    const std::vector<Row> rows = {
        {"they switched to the tab we captioned", {"*A", "B", "C"}, {"*A", "B!", "C"}, {"A", "*B", "C"}, {},
         {"A", "*B!", "C"}},
        {"they switched, we moved the tab they left", {"*A", "B", "C"}, {"B", "*A", "C"}, {"A", "*B", "C"}, {},
         {"*B", "A", "C"}},
        {"we switched, they locked another tab", {"*A", "B", "C"}, {"A", "*B", "C"}, {"*A", "B", "C#"}, {},
         {"A", "*B", "C#"}},
        {"both switched: theirs", {"*A", "B", "C"}, {"A", "*B", "C"}, {"A", "B", "*C"}, {}, {"A", "B", "*C"}},
        {"we removed the tab they switched to", {"*A", "B", "C"}, {"*A", "C"}, {"A", "*B", "C"}, {}, {"*A", "C"}},
        {"we changed the active tab's folder, they put a tab first", {"*A", "B"}, {"*X", "B"}, {"N", "*A", "B"}, {},
         {"N", "*X", "B"}, "c:\\B", std::vector<int>{0, 1}},
        {"we changed the active tab's folder to the one of the tab they opened: one tab", {"*A", "B"}, {"*X", "B"},
         {"*X", "A", "B"}, {}, {"*X", "B"}, "c:\\B", std::vector<int>{0, 1}},
        {"both captioned the tab they switched to, Yes", {"*A", "B"}, {"*A", "B!"}, {"A", "*B?"}, A::Overwrite,
         {"A", "*B!"}},
        {"both captioned the tab they switched to, No", {"*A", "B"}, {"*A", "B!"}, {"A", "*B?"}, A::KeepTheirs,
         {"A", "*B?"}},
        // Unlocked, the active tab loses its ActiveLocked key: a change, not a field taken out.
        {"we closed the active tab they unlocked", {"*A#", "B"}, {"*B"}, {"*A", "B"}, A::Overwrite, {"*B"}, "c:\\A"},
        // Closing the active tab makes another active: No brings the closed tab
        // back as the other program has it, active; Yes leaves ours active.
        {"we closed the active tab and went to another, they captioned it, No", {"*A", "B", "C"}, {"B", "*C"},
         {"*A?", "B", "C"}, A::KeepTheirs, {"*A?", "B", "C"}, "c:\\A"},
        {"we closed the active tab and went to another, they captioned it, Yes", {"*A", "B", "C"}, {"B", "*C"},
         {"*A?", "B", "C"}, A::Overwrite, {"B", "*C"}, "c:\\A"},
        {"we went to another tab, they captioned the one we left", {"*A", "B", "C"}, {"A", "*B", "C"},
         {"*A?", "B", "C"}, {}, {"A?", "*B", "C"}},
        // A tab the editor adds to an emptied list is not active: a list
        // without an active tab is written and merged as it stands.
        {"we added a tab to a list a save emptied", {}, {"B"}, {}, {}, {"B"}},
        {"we captioned a tab of a list without an active one, they opened one", {"B"}, {"B!"}, {"*A", "B"}, {},
         {"*A", "B!"}},
        {"we added a tab to a list without an active one, they captioned its tab", {"B"}, {"B", "C"}, {"B?"}, {},
         {"B?", "C"}},
        // Two tabs of one folder: which one they closed is not known, so it
        // is the one we closed too.
        {"two tabs of one folder, we captioned the active one and closed the other, they closed one", {"*A", "A"},
         {"*A!"}, {"*A"}, {}, {"*A!"}, "c:\\A", std::vector<int>{0}},
        {"two tabs of one folder, we closed the active one, they captioned the other", {"*A", "A"}, {"*A"},
         {"*A", "A?"}, {}, {"*A?"}, "c:\\A", std::vector<int>{1}},
    };
    const QString name = QStringLiteral("Host\\tabs.ini");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString file = put(name, bytes(row.base));
        cProfile profile(QStringLiteral("Test"));
        // Both sections are read before the other program writes, so that the panel's path and the
        // list of tabs belong to the same state of the file.
        const QStringList panelRead = read(profile, QStringLiteral("p"), file);
        const QStringList tabsRead = read(profile, QStringLiteral("t"), file);
        otherProgramWrites(name, bytes(row.theirs));
        std::vector<SectionClash> asked;
        cSectionWriter writer(profile, [&](const SectionClash& clash) {
            asked.push_back(clash);
            return row.answer.value_or(ClashAnswer::Cancel);
        });
        // The panel is added as a section without a list, and its index is needed by
        // ActiveFolderIn below. That call ties the two together: the folder of the active tab in t
        // is the value of the key path in p. Without it the active tab would have no folder to be
        // recognised by when it turns up as a numbered one.
        const std::size_t p = writer.Add(QStringLiteral("p"), panelRead, panel(row.ours), file);
        const std::size_t t = writer.Add(QStringLiteral("t"), tabsRead, tabs(row.ours), file, ListShape::Tabs);
        writer.KnownAs(t, row.known ? *row.known : KnownByLetters(row.base, row.ours));
        writer.ActiveFolderIn(t, p, QStringLiteral("path"));
        const auto outcome = writer.Commit();
        ASSERT_TRUE(outcome.has_value()) << outcome.error().toStdString();
        ASSERT_EQ(asked.size(), row.answer ? 1U : 0U);
        if (!asked.empty()) {
            ASSERT_EQ(asked[0].Entries.size(), 1U);
            EXPECT_EQ(asked[0].Entries[0].Name, QString::fromLatin1(row.asked));
        }
        EXPECT_EQ(disk(name), bytes(row.expected));

        // A second save, on what the window shows: the active tab captioned.
        QStringList shownPanel = writer.FileDiffers(p) ? profile.SectionLines(QStringLiteral("p"), file) : panel(row.ours);
        QStringList shownTabs = writer.FileDiffers(t) ? profile.SectionLines(QStringLiteral("t"), file) : tabs(row.ours);
        EXPECT_EQ(shownPanel, panel(row.expected));
        EXPECT_EQ(shownTabs, tabs(row.expected));
        QStringList again = shownTabs;
        // Where the row ends without an active tab there is no such line. The second save then
        // changes nothing, and the checks after it still hold.
        for (QString& line : again)
            if (line.startsWith(QLatin1String("ActiveCaption=")))
                line = QStringLiteral("ActiveCaption=second");
        int askedAgain = 0;
        cSectionWriter second(profile, [&](const SectionClash&) {
            ++askedAgain;
            return ClashAnswer::Cancel;
        });
        // The panel goes in with the same lines twice. It has no edit of its own, but it is still
        // needed as the place where the active tab's folder is found.
        const std::size_t p2 = second.Add(QStringLiteral("p"), shownPanel, shownPanel, file);
        const std::size_t t2 = second.Add(QStringLiteral("t"), shownTabs, again, file, ListShape::Tabs);
        second.ActiveFolderIn(t2, p2, QStringLiteral("path"));
        ASSERT_TRUE(second.Commit().has_value());
        EXPECT_EQ(askedAgain, 0);
        EXPECT_FALSE(second.FileDiffers(t2));
        EXPECT_EQ(profile.SectionLines(QStringLiteral("t"), file), again);
        EXPECT_EQ(profile.SectionLines(QStringLiteral("p"), file), shownPanel);
    }
}

// What both sides agree on needs no question: a section we emptied that
// the other program removed, or whose file it deleted, stays so.
TEST_F(SectionWriterTest, ASectionBothRemovedIsNoQuestion)
{
    const QByteArray text = "[h]\r\n0=a\r\n1=b\r\n[o]\r\nk=v\r\n";
    // Ours is the whole section after the edit. It is empty or holds a note without "=", so in
    // none of the rows is there a key of ours that the removal would take away.
    struct Row {
        const char* what;
        QByteArray theirs; // null: the file deleted
        QStringList ours;
    };
    const std::vector<Row> rows = {
        {"section removed, we emptied it", "[o]\r\nk=v\r\n", {}},
        {"file deleted, we emptied the section", QByteArray(), {}},
        {"section removed, we kept only a note", "[o]\r\nk=v\r\n", {QStringLiteral("a note")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString file = put(QStringLiteral("Host\\both.ini"), text);
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, QStringLiteral("h"), file);
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        // The literals in the other rows are not null, so this test picks out the one row in which
        // the file itself is deleted.
        if (row.theirs.isNull())
            QFile::remove(sandbox.path(QStringLiteral("c/Host/both.ini")));
        else
            put(QStringLiteral("Host\\both.ini"), row.theirs);
        int asked = 0;
        cSectionWriter writer(profile, [&](const SectionClash&) {
            ++asked;
            return ClashAnswer::Cancel;
        });
        const std::size_t h = writer.Add(QStringLiteral("h"), before, row.ours, file, ListShape::History);
        const auto outcome = writer.Commit();
        ASSERT_TRUE(outcome.has_value());
        // Unchanged is the point: our edit is a real one against the lines as read, but the file
        // already is what it would lead to. Accordingly FileDiffers is false although our lines
        // and the lines as read are not the same.
        EXPECT_EQ(*outcome, SectionWriteOutcome::Unchanged);
        EXPECT_EQ(asked, 0);
        EXPECT_FALSE(writer.FileDiffers(h));
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        // A file that the other program deleted must not be created again by a save with nothing
        // to put in it, so its existence is checked and not only its content.
        EXPECT_EQ(QFile::exists(sandbox.path(QStringLiteral("c/Host/both.ini"))), !row.theirs.isNull());
        if (!row.theirs.isNull())
            EXPECT_EQ(disk(QStringLiteral("Host\\both.ini")), row.theirs);
    }
}

// A name respelled in letter case, where the caller writes such a change,
// is a change: against the section's removal it is asked about, never taken
// for a key only taken out.
TEST_F(SectionWriterTest, ARespelledNameAgainstTheSectionsRemovalIsAsked)
{
    // Our edit deletes name_b and writes name_a as "Name_a". If letter case counts, there is a key
    // of ours that the removed section would lose, so a question comes. If it does not, all that
    // is left of the edit is the deletion of name_b, which agrees with the removal.
    for (const bool respell : {true, false}) {
        SCOPED_TRACE(respell);
        const QString file = put(QStringLiteral("Host\\respell.ini"), "[s]\r\nname_a=1\r\nname_b=2\r\n[o]\r\nk=v\r\n");
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, QStringLiteral("s"), file);
        otherProgramWrites(QStringLiteral("Host\\respell.ini"), "[o]\r\nk=v\r\n");
        std::vector<SectionClash> asked;
        cSectionWriter writer(profile, [&](const SectionClash& clash) {
            asked.push_back(clash);
            return ClashAnswer::Overwrite;
        });
        writer.Add(QStringLiteral("s"), before, {QStringLiteral("Name_a=1")}, file, ListShape::None, respell);
        ASSERT_TRUE(writer.Commit().has_value());
        if (!respell) {
            EXPECT_TRUE(asked.empty());
            EXPECT_EQ(disk(QStringLiteral("Host\\respell.ini")), "[o]\r\nk=v\r\n");
            continue;
        }
        ASSERT_EQ(asked.size(), 1U);
        EXPECT_EQ(asked[0].What, OtherChange::SectionRemoved);
        // After Overwrite the section is created again behind [o], as its old place in the file is
        // gone. It holds our line alone, without name_b.
        EXPECT_EQ(disk(QStringLiteral("Host\\respell.ini")), "[o]\r\nk=v\r\n[s]\r\nName_a=1\r\n");
    }
}

// The window is the file also after a save of no net change: a section
// whose lines are as read tells when another program changed it since.
// One added unchanged (the same list twice) is not looked at.
TEST_F(SectionWriterTest, ASaveOfNoNetChangeStillTellsWhatTheFileHolds)
{
    const QByteArray text = "[a]\r\nk=1\r\n[b]\r\nk=1\r\n[c]\r\nk=1\r\n";
    struct Row {
        const char* what;
        bool theirs;      // another program changed every section
        bool otherEdited; // our save changes [c]
    };
    // The rows separate what the file holds from what we write. In [a] and [b] the other program
    // changes the value of k, while in [c] it leaves k alone and adds x. Our edit of k in [c]
    // therefore meets no clash, and Cancel as the callback's answer never has to be given.
    for (const Row& row : {Row{"nothing changed anywhere", false, false}, Row{"they changed it, we nothing", true, false},
                           Row{"they changed it, we another section", true, true}}) {
        SCOPED_TRACE(row.what);
        const QString file = put(QStringLiteral("Host\\net.ini"), text);
        cProfile profile(QStringLiteral("Test"));
        const QStringList a = read(profile, QStringLiteral("a"), file);
        const QStringList b = read(profile, QStringLiteral("b"), file);
        const QStringList c = read(profile, QStringLiteral("c"), file);
        if (row.theirs)
            otherProgramWrites(QStringLiteral("Host\\net.ini"), "[a]\r\nk=2\r\n[b]\r\nk=2\r\n[c]\r\nk=1\r\nx=2\r\n");
        cSectionWriter writer(profile, [](const SectionClash&) { return ClashAnswer::Cancel; });
        // [a]: an edit undone by hand, lines made anew; [b]: added unchanged.
        const std::size_t ia = writer.Add(QStringLiteral("a"), a, QStringList{QStringLiteral("k=1")}, file);
        const std::size_t ib = writer.Add(QStringLiteral("b"), b, b, file);
        // In the rows without an edit this section goes in as the same lines twice, just as [b]
        // does. With the edit, k=3 is merged with the other program's x=2.
        const std::size_t ic =
            writer.Add(QStringLiteral("c"), c, row.otherEdited ? QStringList{QStringLiteral("k=3")} : c, file);
        const auto outcome = writer.Commit();
        ASSERT_TRUE(outcome.has_value());
        // Only the edit in [c] can cause a write. The other program's changes in [a] and [b] are
        // reported by FileDiffers or passed over, but they never turn into writes of ours.
        EXPECT_EQ(*outcome, row.otherEdited ? SectionWriteOutcome::Written : SectionWriteOutcome::Unchanged);
        EXPECT_EQ(writer.FileDiffers(ia), row.theirs);
        EXPECT_FALSE(writer.FileDiffers(ib));
        // With the edit the file ends with k=3 and x=2 if the other program wrote, which is more
        // than our one line. Without the edit the section is not looked at, so the answer is false
        // even though x=2 is in the file.
        EXPECT_EQ(writer.FileDiffers(ic), row.theirs && row.otherEdited);
        EXPECT_TRUE(platform::profile::flushAll().has_value());
    }
}

// Values that read the same are no change: the reader drops blanks (space,
// tab, vertical tab) and one pair of quotes, nothing else.
TEST_F(SectionWriterTest, WhatReadsTheSameIsNoClash)
{
    // The values end in characters that a Unicode-aware trim would remove, a no-break space, an
    // ideographic space and a form feed, or carry a blank inside quotes. If the lines as read and
    // the lines compared at the save were stripped by different rules, the value would differ from
    // itself and raise a question.
    for (const QString& value : {QStringLiteral("a\u00A0"), QStringLiteral("\u3000a\u3000"), QStringLiteral("a\f"),
                                 QStringLiteral("\"a \"")}) {
        // Once as plain keys, where the value itself is replaced, and once as a history, where the
        // value stays and the last entry is deleted. In the second run it must also come through
        // the save unchanged.
        for (const bool list : {false, true}) {
            SCOPED_TRACE(value.toStdString() + (list ? " in a list" : ""));
            expectOurEditWithoutAQuestion(QStringLiteral("[h]\r\n0=") + value + QStringLiteral("\r\n1=b\r\n2=c\r\n"), list);
        }
    }
}

// A lone surrogate is the same code unit in both reads: no clash with itself,
// as a key changed or as an entry of a list changed elsewhere.
TEST_F(SectionWriterTest, ALoneSurrogateIsNoClashWithItself)
{
    // One unit from each half of the surrogate range, a leading and a trailing one, each without
    // its partner. Such a unit has no valid UTF-8 form, so a comparison that sent just one of the
    // two sides through UTF-8 would find a difference where there is none.
    for (const char16_t lone : {u'\xD800', u'\xDC00'}) {
        for (const bool list : {false, true}) {
            SCOPED_TRACE(list ? "list" : "key");
            // The section has two lines. As a key, the value with the surrogate is the one we
            // replace. As a list, the entry 1=b is deleted and the surrogate has to survive in the
            // line that is left.
            expectOurEditWithoutAQuestion(QStringLiteral("[h]\r\n0=a") + QChar(lone) + QStringLiteral("\r\n1=b\r\n"), list);
        }
    }
}

TEST_F(SectionWriterTest, EachListShapeTakesItsKeys)
{
    // History keys are plain decimal numbers from 0, written without leading zeros or a sign. "01"
    // is refused, so it counts as an ordinary key and is not renumbered with the list.
    for (const char* yes : {"0", "1", "12"})
        EXPECT_TRUE(IsListKey(ListShape::History, QString::fromLatin1(yes))) << yes;
    for (const char* no : {"01", "", "1a", "-1", "x"})
        EXPECT_FALSE(IsListKey(ListShape::History, QString::fromLatin1(no))) << no;
    // Menu keys are one of a fixed set of names in any letter case with a number from 1 directly
    // behind it. So menu0, menu01 and menu1x are refused, and so are names that only contain a key
    // (mymenu1) or resemble one (icon1 beside iconic1).
    for (const char* yes : {"menu1", "CMD2", "param10", "path3", "key4", "iconic5"})
        EXPECT_TRUE(IsListKey(ListShape::Menu, QString::fromLatin1(yes))) << yes;
    for (const char* no : {"menu", "menu0", "menu01", "button1", "icon1", "mymenu1", "menu1x"})
        EXPECT_FALSE(IsListKey(ListShape::Menu, QString::fromLatin1(no))) << no;
    // A bar shares most names with a menu, but not all: button and the count belong to the bar,
    // and key1 belongs to the menu only. The count has no number, so Buttoncount1 is an ordinary
    // key.
    for (const char* yes : {"Buttoncount", "buttoncount", "button1", "cmd2", "param3", "path4", "iconic5", "menu6"})
        EXPECT_TRUE(IsListKey(ListShape::Bar, QString::fromLatin1(yes))) << yes;
    for (const char* no : {"button0", "key1", "Buttoncount1", "icon1"})
        EXPECT_FALSE(IsListKey(ListShape::Bar, QString::fromLatin1(no))) << no;
    // Tab keys have the number in front, from 0, then an underscore and a known field in any
    // letter case. The Active keys stand without a number. The refused ones show that the whole
    // name must match: a leading zero, a missing number or underscore, a longer field or something
    // after it all fail.
    for (const char* yes : {"0_path", "12_Options", "3_CAPTION", "ActiveTab", "activecaption", "ActiveLocked"})
        EXPECT_TRUE(IsListKey(ListShape::Tabs, QString::fromLatin1(yes))) << yes;
    for (const char* no : {"01_path", "_path", "1_paths", "1path", "a_path", "1_path_x", "ActiveTabs", "path"})
        EXPECT_FALSE(IsListKey(ListShape::Tabs, QString::fromLatin1(no))) << no;
}

// The pairing a save's merge makes, by number: where the other program
// renumbered the entries an editor edits in place, its pending edits follow.
TEST_F(SectionWriterTest, TheOtherProgramsEntriesArePairedByNumberAsTheMergePairsThem)
{
    // The lines are joined by "|" in the table to keep a row readable, so no line in it may
    // contain that character itself.
    const auto split = [](const char* text) { return QString::fromUtf8(text).split(QLatin1Char('|')); };
    struct Row {
        const char* what;
        ListShape shape;
        const char *base, *ours, *now;
        std::vector<int> read;
    };
    // The result has one number for each numbered entry in the file now: the number that entry had
    // as read, or -1. In the first row Clock is new, and Notes, Calculator and Paint had 1, 2 and
    // 3. In the second, Paint is now first and had 5, since the closing line took 3, and a closing
    // line itself gives -1. Histories and tabs count from 0, so "a" gives 0 there.
    const Row rows[] = {
        {"an item put first, the user's item changed by the other program too", ListShape::Menu,
         "menu1=Notes|cmd1=notepad.exe|menu2=Calculator|cmd2=calc.exe|menu3=Paint|cmd3=mspaint.exe",
         "menu1=Notes|cmd1=notepad.exe|menu2=Calculator|cmd2=calc2.exe|menu3=Paint|cmd3=mspaint.exe",
         "menu1=Clock|cmd1=clock.exe|menu2=Notes|cmd2=notepad.exe|menu3=Calculator|cmd3=calc64.exe|menu4=Paint|cmd4=mspaint.exe",
         {-1, 1, 2, 3}},
        {"an item removed and the last moved first; a submenu's closing line is no entry", ListShape::Menu,
         "menu1=-Tools|menu2=Notes|cmd2=notepad.exe|menu3=--|menu4=Calculator|cmd4=calc.exe|menu5=Paint|cmd5=mspaint.exe",
         "menu1=-Tools|menu2=Notes|cmd2=notepad.exe|menu3=--|menu4=Calculator|cmd4=calc.exe|menu5=Paint|cmd5=mspaint.exe",
         "menu1=Paint|cmd1=mspaint.exe|menu2=-Tools|menu3=Notes|cmd3=notepad.exe|menu4=--",
         {5, 1, 2, -1}},
        {"a history value put first, one dropped", ListShape::History, "0=a|1=b|2=c", "0=a|1=x|2=c", "0=new|1=a|2=b",
         {-1, 0, 1}},
        {"tabs: the active tab has no number", ListShape::Tabs,
         "0_path=C:\\a\\|1_path=C:\\b\\|ActiveTab=1|ActiveCaption=|ActiveLocked=0",
         "0_path=C:\\a\\|1_path=C:\\b\\|1_caption=B|ActiveTab=1|ActiveCaption=|ActiveLocked=0",
         "0_path=C:\\n\\|1_path=C:\\a\\|2_path=C:\\b\\|ActiveTab=0|ActiveCaption=|ActiveLocked=0", {-1, 0, 1}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ListNumbersAsRead(row.shape, split(row.base), split(row.ours), split(row.now)), row.read) << row.what;
}

TEST_F(SectionWriterTest, OneQuestionForAllSectionsOfASave)
{
    // Two sections with the same key and the same value, so that nothing but the section tells the
    // two clashes apart.
    const QString file = put(QStringLiteral("Host\\wincmd.ini"), "[a]\r\nk=1\r\n[b]\r\nk=1\r\n");
    cProfile profile(QStringLiteral("Test"));
    const QStringList a = read(profile, QStringLiteral("a"), file);
    const QStringList b = read(profile, QStringLiteral("b"), file);
    otherProgramWrites(QStringLiteral("Host\\wincmd.ini"), "[a]\r\nk=2\r\n[b]\r\nk=2\r\n");

    int asked = 0;
    int count = 0;
    // Both clashes must arrive in a single call, with Count 2. The one answer then applies to both
    // sections, which the file shows: k=3 in [a] and in [b]. A writer that asked section by
    // section would raise asked to 2 with a Count of 1 each time.
    cSectionWriter writer(profile, [&](const SectionClash& clash) {
        ++asked;
        count = clash.Count;
        return ClashAnswer::Overwrite;
    });
    // The sections are added one by one, but nothing is compared or written until Commit, which is
    // what makes one common question possible.
    writer.Add(QStringLiteral("a"), a, {QStringLiteral("k=3")}, file);
    writer.Add(QStringLiteral("b"), b, {QStringLiteral("k=3")}, file);
    const auto outcome = writer.Commit();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, SectionWriteOutcome::Written);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(disk(QStringLiteral("Host\\wincmd.ini")), QByteArray("[a]\r\nk=3\r\n[b]\r\nk=3\r\n"));
}

// A redirected section's own redirection key lives in the given file: read
// and written there, checked against another program's change there.
TEST_F(SectionWriterTest, AnUnredirectedSectionIsReadAndWrittenInTheGivenFile)
{
    // The answer in the first row is Cancel for the same reason as elsewhere: a question that
    // should not come would keep the expected text from being written.
    struct Case {
        const char* what;
        QByteArray theirs; // the given file as another program left it; empty: untouched
        ClashAnswer answer;
        QByteArray expected;
        int asked;
    };
    // The section has its key RedirectSection and a second line with a comma in front of the name.
    // The units function below maps both names to one unit, so they are changed, kept or dropped
    // together.
    const QByteArray text = "[s]\r\nRedirectSection=red.ini\r\n,RedirectSection=x\r\n";
    const Case cases[] = {
        {"ours alone", {}, ClashAnswer::Cancel, "[s]\r\nRedirectSection=other.ini\r\n", 0},
        {"theirs changed, No", "[s]\r\nRedirectSection=red.ini\r\n,RedirectSection=y\r\n", ClashAnswer::KeepTheirs,
         "[s]\r\nRedirectSection=red.ini\r\n,RedirectSection=y\r\n", 1},
        {"theirs changed, Yes", "[s]\r\nRedirectSection=red.ini\r\n,RedirectSection=y\r\n", ClashAnswer::Overwrite,
         "[s]\r\nRedirectSection=other.ini\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString file = put(QStringLiteral("Host\\wincmd.ini"), text);
        // The file the section points to has the same two keys with other values. If the writer
        // followed the redirection, it would compare with these values or write here. The bytes
        // are compared at the end of each case to show that it did neither.
        const QByteArray redirected = "[s]\r\nRedirectSection=elsewhere\r\n,RedirectSection=z\r\nk=1\r\n";
        put(QStringLiteral("Host\\red.ini"), redirected);
        cProfile profile(QStringLiteral("Test"));
        // The lines as read are spelled out and not fetched with read, so they are certain to be
        // those of the given file.
        const QStringList before = {QStringLiteral("RedirectSection=red.ini"), QStringLiteral(",RedirectSection=x")};
        if (!c.theirs.isEmpty())
            otherProgramWrites(QStringLiteral("Host\\wincmd.ini"), c.theirs);
        int asked = 0;
        cSectionWriter writer(profile, [&](const SectionClash& clash) {
            ++asked;
            EXPECT_EQ(clash.Entries.size(), 1U);
            // The other program changed only the line with the comma, and we changed only the
            // other one. They still clash because they are one unit, and the question names the
            // line that differs there. No leaves both lines as the other program has them, and Yes
            // writes our line and takes the one with the comma out.
            EXPECT_EQ(clash.Entries.front().Name, QStringLiteral(",RedirectSection"));
            return c.answer;
        });
        // Strips one leading comma, so ",RedirectSection" and "RedirectSection" give the same
        // unit.
        const KeyUnits units = [](QStringView name) { return name.startsWith(u',') ? name.sliced(1).toString() : name.toString(); };
        // The last argument is what the case is about: with it the section is taken from the given
        // file itself and its redirection is not followed. The false before the units leaves
        // letter case in names out of account.
        writer.Add(QStringLiteral("s"), before, {QStringLiteral("RedirectSection=other.ini")}, file, {}, false, units,
                   true);
        ASSERT_TRUE(writer.Commit().has_value());
        EXPECT_EQ(disk(QStringLiteral("Host\\wincmd.ini")), c.expected);
        EXPECT_EQ(disk(QStringLiteral("Host\\red.ini")), redirected);
        EXPECT_EQ(asked, c.asked);
    }
}

// A save without a difference must not even rewrite the file, since a rewrite could change the
// encoding, the mark, the line ends or the blanks after a value. The UTF-16 text is 19 code units
// long, hence the 38 bytes copied, which leaves out the literal's terminator.
TEST_F(SectionWriterTest, AnUnchangedSaveLeavesAnyEncodingByteIdentical)
{
    // UTF-16 LE with its mark and a cp1252 file: nothing differs, nothing is written.
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2) +
                             QByteArray(reinterpret_cast<const char*>(u"[user]\r\nmenu1=Ä  \r\n"), 38);
    // Byte C4 is "Ä" in cp1252, but followed by a blank it is no valid UTF-8. A file read as UTF-8
    // and written back would therefore not come out with the same bytes.
    const QByteArray ansi = "[user]\nmenu1=\xC4 x\n";
    for (const QByteArray& text : {utf16, ansi}) {
        const QString file = put(QStringLiteral("Host\\enc.ini"), text);
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, QStringLiteral("user"), file);
        ASSERT_EQ(before.size(), 1);
        // The new lines are an equal copy of the old ones. The question and the list shape are
        // left to their defaults, as neither can matter when nothing differs.
        const auto outcome = WriteSectionDifference(profile, QStringLiteral("user"), before, QStringList(before), file);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome, SectionWriteOutcome::Unchanged);
        EXPECT_EQ(disk(QStringLiteral("Host\\enc.ini")), text);
    }
}

// The question names the file and each clashing entry with both versions,
// a key with its section; a long text shown short (a key may be a whole
// line of megabytes), and a file name's "%s" is no place for a later text.
TEST_F(SectionWriterTest, TheQuestionNamesEachClashingEntryWithBothVersions)
{
    // A name of 100000 characters, far more than the 2000 that the whole message may have at the
    // end of the loop.
    const QString key(100000, QLatin1Char('k'));
    // Twelve entries are two more than the message names. It lists entry0 to entry9 and closes
    // with "... and 2 more", so entry10 must not appear.
    std::vector<ClashEntry> many;
    for (int i = 0; i < 12; ++i)
        many.push_back({QStringLiteral("entry%1").arg(i), QStringLiteral("o"), QStringLiteral("t")});
    struct Row {
        const char* what;
        SectionClash clash;
        platform::ui::Answer answer;
        ClashAnswer expected;
        QStringList shown;  // each in the text
        QStringList absent; // none in the text
    };
    using A = platform::ui::Answer;
    // A null version is shown as "deleted", on either side. An entry with a section gets "[user]"
    // in front, and one without it, as a list entry here, stands bare. The file name "50%s.ini"
    // checks how the text is put together: if the count were filled in after the name, it would
    // replace the name's own "%s" and the message would read "50(12)", which is listed as absent.
    const std::vector<Row> rows = {
        {"a key and a list entry, Yes",
         {QStringLiteral("C:\\TC\\wincmd.ini"), QStringLiteral("user"),
          {{QStringLiteral("cmd1"), QStringLiteral("c.exe"), QStringLiteral("t.exe"), QStringLiteral("user")},
           {QStringLiteral("make"), QString(), QStringLiteral("make -j4")}},
          2},
         A::Yes,
         ClashAnswer::Overwrite,
         {QStringLiteral("C:\\TC\\wincmd.ini"), QStringLiteral("(2)"),
          QStringLiteral("[user] cmd1: mine \"c.exe\", the other program's \"t.exe\""),
          QStringLiteral("make: mine deleted, the other program's \"make -j4\""),
          QStringLiteral("Yes: keep my version of these entries. No: keep the other program's version of these entries."),
          QStringLiteral("All other changes, mine and the other program's, are kept either way.")},
         {QStringLiteral("Overwrite")}},
        {"a long key shown short, No",
         {QStringLiteral("C:\\TC\\wincmd.ini"), QStringLiteral("user"), {{key, QStringLiteral("a"), QString(), QStringLiteral("user")}}, 1},
         A::No,
         ClashAnswer::KeepTheirs,
         {QStringLiteral("[user] ") + ShortCaption(key) + QStringLiteral(": mine \"a\", the other program's deleted")},
         {}},
        {"more entries than are named, Cancel",
         {QStringLiteral("C:\\TC\\50%s.ini"), QStringLiteral("h"), many, 12},
         A::Cancel,
         ClashAnswer::Cancel,
         {QStringLiteral("50%s.ini"), QStringLiteral("(12)"), QStringLiteral("entry9:"), QStringLiteral("... and 2 more")},
         {QStringLiteral("entry10:"), QStringLiteral("50(12)")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        platform::ui::ScriptedResponder script;
        // The first of the texts to be shown also serves to recognise the message, and the row's
        // answer is what the scripted user clicks. The responder is made before AskAboutClash is
        // called and goes away with the row.
        script.expectMessage(row.shown.front(), row.answer);
        EXPECT_EQ(AskAboutClash(row.clash), row.expected);
        ASSERT_EQ(script.messages().size(), 1U);
        const QString text = script.messages().front().text;
        for (const QString& shown : row.shown)
            EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
        for (const QString& absent : row.absent)
            EXPECT_FALSE(text.contains(absent)) << absent.toStdString();
        // The limit holds for each row, the one with the very long key included, so a long name
        // has to be shortened before it goes into the text.
        EXPECT_LT(text.size(), 2000);
    }
}

TEST_F(SectionWriterTest, ARefusedWriteComesBackNamingTheFile)
{
    const QString file = put(QStringLiteral("Host\\ro.ini"), "[user]\r\nk=1\r\n");
    // The file is made read-only after it was written, and it can still be read, so the save gets
    // as far as its write before it is refused.
    ASSERT_EQ(::chmod(sandbox.path(QStringLiteral("c/Host/ro.ini")).toLocal8Bit().constData(), 0444), 0);
    cProfile profile(QStringLiteral("Test"));
    const QStringList before = read(profile, QStringLiteral("user"), file);
    const auto outcome = WriteSectionDifference(profile, QStringLiteral("user"), before, {QStringLiteral("k=2")}, file);
    // Asserted, because the error text below may be taken only from a result that has no value.
    // The message has to name the file, as a save may cover several.
    ASSERT_FALSE(outcome.has_value());
    EXPECT_TRUE(outcome.error().contains(QStringLiteral("ro.ini"))) << outcome.error().toStdString();
}

// A commit of several files tells which it put on disk: all it changed; when
// one fails at its flush, those before it (the failure names both kinds);
// none when a write is refused before the flush.
TEST_F(SectionWriterTest, ACommitOfSeveralFilesTellsWhichItFlushed)
{
    const QStringList names{QStringLiteral("a.ini"), QStringLiteral("b.ini"), QStringLiteral("c.ini"),
                            QStringLiteral("alone.ini")};
    // The two kinds of failure come at different moments. A write that is refused stops the commit
    // before anything reaches the disk, while a fault at the flush strikes when files before it
    // are already written.
    struct Row {
        const char* what;
        const char* fault; // a file whose write fails at its flush
        const char* readOnly; // a file whose write is refused at once
        QStringList flushed;
    };
    // The files are put on disk in the order they were added. With the fault at b.ini, a.ini is
    // written and c.ini is not reached, so the list has a.ini alone. With c.ini refused, the list
    // is empty although a.ini and b.ini could have been written.
    const Row rows[] = {
        {"all written", nullptr, nullptr, {"a.ini", "b.ini", "c.ini"}},
        {"the second fails at its flush", "b.ini", nullptr, {"a.ini"}},
        {"a write refused", nullptr, "c.ini", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QStringList files;
        for (const QString& name : names)
            files << put(QStringLiteral("Host\\") + name, "[s]\r\nk=1\r\n");
        cProfile profile(QStringLiteral("Test"));
        cSectionWriter writer(profile);
        for (const QString& file : files) {
            // The file alone.ini is added with the same lines twice. It takes part in each commit
            // without a change, so it is never listed as flushed and still has k=1 at the end.
            const QStringList before = read(profile, QStringLiteral("s"), file);
            writer.Add(QStringLiteral("s"), before, file.endsWith(QStringLiteral("alone.ini")) ? before
                                                                                            : QStringList{"k=2"},
                       file);
        }
        // The fault is set after the files have been made and read and just before Commit, as it
        // is meant for the next write of that file and an earlier one would use it up.
        if (row.fault)
            platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/Host/") + row.fault),
                                            platform::WriteStep::Rename);
        // The bytes of the path are kept in a variable because they are needed twice, to take the
        // write permission away and to give it back, and because constData points into them.
        const QByteArray readOnlyPath =
            row.readOnly ? sandbox.path(QStringLiteral("c/Host/") + row.readOnly).toLocal8Bit() : QByteArray();
        if (row.readOnly)
            ASSERT_EQ(::chmod(readOnlyPath.constData(), 0444), 0);
        const auto outcome = writer.Commit();
        // The permission is given back before the results are checked, so the file is an ordinary
        // one again whatever the checks find.
        if (row.readOnly)
            ASSERT_EQ(::chmod(readOnlyPath.constData(), 0644), 0);
        QStringList flushed;
        // FilesFlushed names files in the host's form with the drive, not by their path in the
        // sandbox, so the short names of the table are completed here.
        for (const QString& name : row.flushed)
            flushed << QStringLiteral("C:\\Host\\") + name;
        EXPECT_EQ(writer.FilesFlushed(), flushed);
        EXPECT_EQ(outcome.has_value(), !row.fault && !row.readOnly);
        if (row.fault) {
            const QString why = outcome.error();
            // The message has to list both kinds, since after a failure halfway the user cannot
            // tell otherwise which files are new. The file that failed, b.ini, is named with those
            // that are as they were.
            EXPECT_TRUE(why.contains(QStringLiteral("These files were written: C:\\Host\\a.ini."))) << why.toStdString();
            EXPECT_TRUE(why.contains(QStringLiteral("not written and are as they were: C:\\Host\\b.ini, C:\\Host\\c.ini.")))
                << why.toStdString();
        }
        // After a failed commit changes may still be pending in the profile layer. The call to
        // disk below flushes, which would write them after all and change the very state to be
        // checked, so they are dropped first.
        if (!outcome)
            platform::profile::discardAll();
        // The disk is compared with the list for each file, alone.ini included: k=2 exactly where
        // a name is in the list and k=1 everywhere else.
        for (const QString& name : names)
            EXPECT_EQ(disk(QStringLiteral("Host\\") + name),
                      QByteArray(flushed.contains(QStringLiteral("C:\\Host\\") + name) ? "[s]\r\nk=2\r\n" : "[s]\r\nk=1\r\n"))
                << name.toStdString();
    }
}

} // namespace

namespace {

// Two writers of ours save one file at the same moment (two windows, each
// deleting another entry of a history): each reads, merges and writes under
// the file's lock, so neither loses the other's deletion.
TEST_F(SectionWriterTest, TwoWritersSavingOneFileAtOnceLoseNothing)
{
    const QString name = QStringLiteral("Host\race.ini");
    // A short and a long list, each ten times over. The long one makes reading, merging and
    // writing take longer, which gives the two saves more room to overlap, and the repetition
    // varies how they meet.
    for (const int entries : {6, 300})
        for (int round = 0; round < 10; ++round) {
            SCOPED_TRACE(std::to_string(entries) + " entries, round " + std::to_string(round));
            QByteArray text = "[h]\r\n";
            for (int i = 0; i < entries; ++i)
                text += QByteArray::number(i) + "=C:\\folder " + QByteArray::number(i) + "\\\r\n";
            const QString file = put(name, text);
            // The cache is emptied before the fork, so neither process starts out with the section
            // as it was in the round before.
            ASSERT_TRUE(platform::profile::clearCache().has_value());
            // Each writer deletes its own entry: the child the second, we the fourth.
            auto save = [&](int removed) {
                // Plays a window that has read the list and deleted one entry: the rest is
                // numbered anew, and known keeps each entry's index as read. With six entries and
                // the second removed, the new keys are 0 to 4 and known is 0, 2, 3, 4, 5. The
                // value is everything behind the first "=".
                cProfile profile(QStringLiteral("Test"));
                const QStringList before = read(profile, QStringLiteral("h"), file);
                QStringList after;
                std::vector<int> known;
                for (int i = 0, n = 0; i < before.size(); ++i)
                    if (i != removed) {
                        after << QString::number(n++) + QLatin1Char('=') + before[i].section(QLatin1Char('='), 1);
                        known.push_back(i);
                    }
                return std::make_tuple(before, after, known);
            };
            // The pipe is the starting signal. The child waits for one byte from it before it
            // saves, and the parent sends that byte when its own edit is ready.
            int go[2];
            ASSERT_EQ(::pipe(go), 0);
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            // The child is a copy of the whole test process, so it leaves with _exit on each path
            // and never returns into gtest. Its result travels in the exit status: 0 for a save
            // that wrote, 1 for any other outcome and 2 if no start signal came. It closes its
            // copy of the writing end, so that the read ends if the parent goes away without
            // sending.
            if (child == 0) {
                ::close(go[1]);
                const auto [before, after, known] = save(1);
                char c = 0;
                if (::read(go[0], &c, 1) != 1)
                    ::_exit(2);
                cProfile profile(QStringLiteral("Test"));
                // A question in the child is answered with Cancel, so it comes out as an outcome
                // other than Written and thus as exit status 1. The child has no other way to
                // report it.
                const auto outcome = WriteKnown(profile, QStringLiteral("h"), before, after, file,
                                                [](const SectionClash&) { return ClashAnswer::Cancel; },
                                                ListShape::History, known);
                ::_exit(outcome && *outcome == SectionWriteOutcome::Written ? 0 : 1);
            }
            ::close(go[0]);
            const auto [before, after, known] = save(3);
            cProfile profile(QStringLiteral("Test"));
            // From here on both processes save, and the order in which they get hold of the file
            // is left open. The result must be the same for either order.
            ASSERT_EQ(::write(go[1], "g", 1), 1);
            ::close(go[1]);
            int asked = 0;
            const auto outcome = WriteKnown(
                profile, QStringLiteral("h"), before, after, file,
                [&](const SectionClash&) {
                    ++asked;
                    return ClashAnswer::Cancel;
                },
                ListShape::History, known);
            int status = 0;
            // The child has to be finished before the file is looked at, or its deletion might not
            // be there yet. Its status is checked apart from our own outcome, so the output tells
            // which of the two writers failed.
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            ASSERT_TRUE(outcome.has_value());
            EXPECT_EQ(asked, 0);
            QByteArray expected = "[h]\r\n";
            // Both deletions must be in the file, and the numbers must run on without a gap. With
            // six entries the folders 0, 2, 4 and 5 are left as 0, 1, 2 and 3.
            for (int i = 0, n = 0; i < entries; ++i)
                if (i != 1 && i != 3)
                    expected += QByteArray::number(n++) + "=C:\\folder " + QByteArray::number(i) + "\\\r\n";
            // The child wrote in its own process, so what this one has cached may be older than
            // the file. The cache is emptied to make the comparison one with the disk.
            ASSERT_TRUE(platform::profile::clearCache().has_value());
            EXPECT_EQ(disk(name), expected);
        }
}

} // namespace

namespace {

// A side that only took fields out of an entry (a hotkey given away) agrees
// with the other side's removal of that entry or of the whole section: no
// question, and the entry never comes back. A move of it keeps it once.
TEST_F(SectionWriterTest, TakingAFieldOutAgreesWithARemoval)
{
    // The item has a caption, a command and a hotkey, and our edit takes only the hotkey away. A
    // second item and a second section show what else the other program's version leaves in place.
    const QByteArray base = "[user]\r\nmenu1=Compare folders\r\ncmd1=cm_Compare\r\nkey1=F5\r\nmenu2=Notes\r\ncmd2=notepad.exe\r\n"
                            "[Other]\r\nk=v\r\n";
    struct Row {
        const char* what;
        QByteArray theirs, expected;
    };
    // In the first two rows the item is gone on the other side and the file must stay as they left
    // it. In the third the item is still there at place 2, so our change has to follow it: key2=F5
    // goes, though the line we deleted was key1=F5.
    const Row rows[] = {
        {"they removed the item", "[user]\r\nmenu1=Notes\r\ncmd1=notepad.exe\r\n[Other]\r\nk=v\r\n",
         "[user]\r\nmenu1=Notes\r\ncmd1=notepad.exe\r\n[Other]\r\nk=v\r\n"},
        {"they removed the section", "[Other]\r\nk=v\r\n", "[Other]\r\nk=v\r\n"},
        {"they moved the item last",
         "[user]\r\nmenu1=Notes\r\ncmd1=notepad.exe\r\nmenu2=Compare folders\r\ncmd2=cm_Compare\r\nkey2=F5\r\n"
         "[Other]\r\nk=v\r\n",
         "[user]\r\nmenu1=Notes\r\ncmd1=notepad.exe\r\nmenu2=Compare folders\r\ncmd2=cm_Compare\r\n"
         "[Other]\r\nk=v\r\n"},
    };
    const QString name = QStringLiteral("Host\\agree.ini");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString file = put(name, base);
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, QStringLiteral("user"), file);
        QStringList after = before;
        after.removeAll(QStringLiteral("key1=F5"));
        otherProgramWrites(name, row.theirs);
        cSectionWriter writer(profile, [](const SectionClash&) {
            ADD_FAILURE() << "asked";
            return ClashAnswer::Cancel;
        });
        const std::size_t user = writer.Add(QStringLiteral("user"), before, after, file, ListShape::Menu);
        const auto outcome = writer.Commit();
        ASSERT_TRUE(outcome.has_value());
        // The outcome is not the same for all rows. Two leave the file as the other program wrote
        // it and one writes to it, so only Cancelled is ruled out here and the bytes decide the
        // rest.
        EXPECT_NE(*outcome, SectionWriteOutcome::Cancelled);
        EXPECT_EQ(disk(name), row.expected);
        // The window reads the section again: the file holds other than our lines.
        EXPECT_TRUE(writer.FileDiffers(user));
    }
}

} // namespace

namespace {

// A bar without a count gets one at a merged save as at a save of ours alone.
TEST_F(SectionWriterTest, AMergedBarWithoutACountGetsOne)
{
    const QString name = QStringLiteral("Host\\count.bar");
    const QString file = put(name, "[Buttonbar]\r\nbutton1=a.ico\r\ncmd1=cm_A\r\nbutton2=b.ico\r\ncmd2=cm_B\r\n");
    cProfile profile(QStringLiteral("Test"));
    const QStringList before = read(profile, QStringLiteral("Buttonbar"), file);
    // Our lines have the count in front, as an editor writes a bar, though none was read. We
    // change the command of button 1 and the other program that of button 2, so the save has to
    // merge and cannot just write our list.
    const QStringList after{QStringLiteral("Buttoncount=2"), QStringLiteral("button1=a.ico"), QStringLiteral("cmd1=cm_A2"),
                            QStringLiteral("button2=b.ico"), QStringLiteral("cmd2=cm_B")};
    otherProgramWrites(name, "[Buttonbar]\r\nbutton1=a.ico\r\ncmd1=cm_A\r\nbutton2=b.ico\r\ncmd2=cm_B3\r\n");
    EXPECT_EQ(writeUnasked(profile, QStringLiteral("Buttonbar"), before, after, file, ListShape::Bar),
              SectionWriteOutcome::Written);
    // Both commands are there, cm_A2 from us and cm_B3 from the other program. The count is a key
    // the section did not have, so it goes after the last key and not to the front, where our
    // lines have it.
    EXPECT_EQ(disk(name), "[Buttonbar]\r\nbutton1=a.ico\r\ncmd1=cm_A2\r\nbutton2=b.ico\r\ncmd2=cm_B3\r\nButtoncount=2\r\n");
}

} // namespace

namespace {

// The question names each clashing entry with its list as the user sees it:
// a caption and what tells the versions apart, "moved", "deleted".
TEST_F(SectionWriterTest, TheQuestionNamesEachEntryAsTheUserSeesIt)
{
    // The text in asked is the part of the message that is looked for, with both versions in it.
    // The list known is needed here since a moved entry has another number in each version.
    struct Row {
        const char* what;
        const char* section;
        ListShape shape;
        QStringList base, ours, theirs;
        const char* asked;
        std::vector<int> known; // our entries as read
    };
    // The common base for the menu rows. Only Alpha has a hotkey, so a version that lost it can be
    // told from one that still has it, and the message must say "no hotkey" for the former.
    const QStringList menu{QStringLiteral("menu1=Alpha"), QStringLiteral("cmd1=a.exe"), QStringLiteral("key1=F5"),
                           QStringLiteral("menu2=Bravo"), QStringLiteral("cmd2=b.exe"), QStringLiteral("menu3=Delta"),
                           QStringLiteral("cmd3=d.exe")};
    // In the first row known is 2, 0, 1: Delta, the third as read, is now our first. We moved it
    // and the other program removed it, so the message says "moved to place 1" against "deleted",
    // with places counted from 1. The texts of the versions are left out there because only the
    // place is in question.
    const Row rows[] = {
        {"a menu item moved against its removal", "user", ListShape::Menu, menu,
         {"menu1=Delta", "cmd1=d.exe", "menu2=Alpha", "cmd2=a.exe", "key2=F5", "menu3=Bravo", "cmd3=b.exe"},
         {"menu1=Alpha", "cmd1=a.exe", "key1=F5", "menu2=Bravo", "cmd2=b.exe"},
         "[user] Delta: mine moved to place 1, the other program's deleted", {2, 0, 1}},
        {"both changed a command, one took the hotkey out", "user", ListShape::Menu, menu,
         {"menu1=Alpha", "cmd1=a2.exe", "menu2=Bravo", "cmd2=b.exe", "menu3=Delta", "cmd3=d.exe"},
         {"menu1=Alpha", "cmd1=a3.exe", "key1=F5", "menu2=Bravo", "cmd2=b.exe", "menu3=Delta", "cmd3=d.exe"},
         "[user] Alpha: mine \"Alpha\", command \"a2.exe\", no hotkey, the other program's \"Alpha\", command "
         "\"a3.exe\", hotkey \"F5\"", {0, 1, 2}},
        {"a history entry the host put first against its removal", "LeftHistory", ListShape::History,
         {"0=C:\\a\\", "1=C:\\b\\", "2=C:\\c\\"}, {"0=C:\\a\\", "1=C:\\b\\"}, {"0=C:\\c\\", "1=C:\\a\\", "2=C:\\b\\"},
         "[LeftHistory] C:\\c\\: mine deleted, the other program's moved", {0, 1}},
        // The answer decides the place alone: each side's change of another field is kept either way.
        {"moved apart, each also changed another field", "user", ListShape::Menu,
         {"menu1=Alpha", "cmd1=a.exe", "menu2=Bravo", "cmd2=b.exe", "menu3=Charlie", "cmd3=c.exe", "menu4=Delta",
          "cmd4=d.exe"},
         {"menu1=Bravo", "cmd1=b.exe", "menu2=Charlie", "cmd2=c.exe", "menu3=Delta", "cmd3=d.exe", "menu4=Alpha",
          "cmd4=a2.exe"},
         {"menu1=Bravo", "cmd1=b.exe", "menu2=Charlie", "cmd2=c.exe", "menu3=Alpha", "cmd3=a.exe", "key3=F6",
          "menu4=Delta", "cmd4=d.exe"},
         "[user] Alpha: mine moved to place 4, the other program's moved to place 3", {1, 2, 3, 0}},
        // The host runs a command with its parameters: one side's command
        // never goes with the other side's parameters.
        {"a menu item's command against its parameters", "user", ListShape::Menu, menu,
         {"menu1=Alpha", "cmd1=mspaint.exe", "key1=F5", "menu2=Bravo", "cmd2=b.exe", "menu3=Delta", "cmd3=d.exe"},
         {"menu1=Alpha", "cmd1=a.exe", "param1=/scientific", "key1=F5", "menu2=Bravo", "cmd2=b.exe", "menu3=Delta",
          "cmd3=d.exe"},
         "[user] Alpha: mine \"Alpha\", command \"mspaint.exe\", no parameters, the other program's \"Alpha\", "
         "command \"a.exe\", parameters \"/scientific\"",
         {0, 1, 2}},
        {"a button's parameters against its command", "Buttonbar", ListShape::Bar,
         {"Buttoncount=2", "button1=a.ico", "cmd1=a.exe", "param1=/x", "button2=b.ico", "cmd2=b.exe"},
         {"Buttoncount=2", "button1=a.ico", "cmd1=a.exe", "param1=/y", "button2=b.ico", "cmd2=b.exe"},
         {"Buttoncount=2", "button1=a.ico", "cmd1=a2.exe", "param1=/x", "button2=b.ico", "cmd2=b.exe"},
         "[Buttonbar] a.exe: mine \"a.exe\", parameters \"/y\", the other program's \"a2.exe\", parameters \"/x\"",
         {0, 1}},
    };
    const QString name = QStringLiteral("Host\\named.ini");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString section = QString::fromLatin1(row.section);
        const QString file = put(name, ("[" + section + "]\r\n" + row.base.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, section, file);
        otherProgramWrites(name, ("[" + section + "]\r\n" + row.theirs.join(QStringLiteral("\r\n")) + "\r\n").toUtf8());
        platform::ui::ScriptedResponder script;
        script.expectMessage(QString::fromUtf8(row.asked), platform::ui::Answer::Cancel);
        // The real AskAboutClash is used as the callback here, so a row covers the whole way from
        // the merge, which finds the clash, to the sentence the user reads.
        const auto outcome = WriteKnown(profile, section, before, row.ours, file, AskAboutClash, row.shape, row.known);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome, SectionWriteOutcome::Cancelled);
        // Nothing may be left pending in the script. Otherwise the question never came, and the
        // outcome alone would not say why.
        EXPECT_EQ(script.pending(), 0);
    }
}

} // namespace

namespace {

// A bar and its sub-bar, each in its own file, are one document: the other
// program's entries are paired across both and a button moves between them.
// Tokens: a button's letter is its command; what follows is its tooltip's
// change. Each row: every answer the question takes, then a second save on
// what the window shows, which asks nothing.
TEST_F(SectionWriterTest, ABarAndItsSubBarAreOneDocument)
{
    using Bars = std::array<QStringList, 2>; // the main bar, the sub-bar
    // The token's first character gives icon and command, and the whole token the tooltip. A
    // button whose token grows behind its letter is thus the same button with another tooltip.
    auto lines = [](const QStringList& tokens) {
        QStringList out{QStringLiteral("Buttoncount=%1").arg(tokens.size())};
        for (int n = 1; n <= tokens.size(); ++n)
            out << QStringLiteral("button%1=%2.ico").arg(n).arg(tokens[n - 1].at(0).toLower())
                << QStringLiteral("cmd%1=%2.exe").arg(n).arg(tokens[n - 1].at(0)) << QStringLiteral("menu%1=%2").arg(n).arg(tokens[n - 1]);
        return out;
    };
    auto bytes = [&](const QStringList& tokens) {
        return ("[Buttonbar]\r\n" + lines(tokens).join(QStringLiteral("\r\n")) + "\r\n").toUtf8();
    };
    struct Row {
        const char* what;
        Bars base, ours, theirs;
        Bars yes, no; // no empty: no question, yes is the merge
    };
    // D is read in the sub-bar. We delete it there, while the other program moves it to the end of
    // the main bar. Looked at file by file, this would be an agreed removal and an insertion, and
    // D would come back without a question. As one document it is one button, removed here and
    // moved there. Yes leaves it in neither bar, and No leaves it in the main bar.
    const std::vector<Row> rows = {
        {"they moved a button into the bar we left alone, we removed it", {{{"A", "B"}, {"C", "D"}}},
         {{{"A", "B"}, {"C"}}}, {{{"A", "B", "D"}, {"C"}}}, {{{"A", "B"}, {"C"}}}, {{{"A", "B", "D"}, {"C"}}}},
    };
    const QString names[] = {QStringLiteral("Host\\main.bar"), QStringLiteral("Host\\sub.bar")};
    for (const Row& row : rows)
        for (const ClashAnswer answer : {ClashAnswer::Overwrite, ClashAnswer::KeepTheirs, ClashAnswer::Cancel}) {
            // Two bars make up a result, so a row counts as one without a question only if both
            // are empty in no.
            const bool asks = !row.no[0].isEmpty() || !row.no[1].isEmpty();
            if (!asks && answer != ClashAnswer::Overwrite)
                continue;
            SCOPED_TRACE(std::string(row.what) + " / answer " + std::to_string(int(answer)));
            std::array<QString, 2> files;
            for (std::size_t b = 0; b < 2; ++b)
                files[b] = put(names[b], bytes(row.base[b]));
            cProfile profile(QStringLiteral("Test"));
            std::array<QStringList, 2> before;
            for (std::size_t b = 0; b < 2; ++b)
                before[b] = read(profile, QStringLiteral("Buttonbar"), files[b]);
            for (std::size_t b = 0; b < 2; ++b)
                otherProgramWrites(names[b], bytes(row.theirs[b]));
            int asked = 0;
            cSectionWriter writer(profile, [&](const SectionClash&) {
                ++asked;
                return answer;
            });
            std::array<std::size_t, 2> index{};
            // Both bars are added before any origin is given, since a button of one bar may have
            // been read in the other and its origin then needs the other's index.
            for (std::size_t b = 0; b < 2; ++b)
                index[b] = writer.Add(QStringLiteral("Buttonbar"), before[b], lines(row.ours[b]), files[b], ListShape::Bar);
            // Our buttons as the window knows them: by their letter, in either bar.
            for (std::size_t b = 0; b < 2; ++b) {
                std::vector<ListOrigin> origins;
                for (const QString& token : row.ours[b]) {
                    // An origin is an entry's number together with the index of the section it was
                    // read in. It starts as -1, a new button, and is replaced when the letter is
                    // found in either bar. Here A and B give 0 and 1 of the main bar, and C gives
                    // 0 of the sub-bar.
                    ListOrigin origin{-1, index[0]};
                    for (std::size_t r = 0; r < 2; ++r)
                        for (int k = 0; k < row.base[r].size(); ++k)
                            if (row.base[r][k].at(0) == token.at(0))
                                origin = {k, index[r]};
                    origins.push_back(origin);
                }
                writer.KnownAs(index[b], std::move(origins));
            }
            // Joins the two sections for the merge. It has to be said before Commit, and it is
            // what lets a button be followed from one file into the other.
            writer.OneDocument({index[0], index[1]});
            const auto outcome = writer.Commit();
            ASSERT_TRUE(outcome.has_value());
            EXPECT_EQ(asked, asks ? 1 : 0);
            // After Cancel both files must hold the other program's version. An answer that
            // stopped only the bar in question and wrote the other one would fail here.
            const Bars& kept = answer == ClashAnswer::Cancel ? row.theirs : answer == ClashAnswer::KeepTheirs ? row.no : row.yes;
            for (std::size_t b = 0; b < 2; ++b)
                EXPECT_EQ(QString::fromUtf8(disk(names[b])), QString::fromUtf8(bytes(kept[b])));
            if (answer == ClashAnswer::Cancel)
                continue;
            // A second save on what the window shows asks nothing.
            cSectionWriter second(profile, [&](const SectionClash&) {
                ADD_FAILURE() << "asked again";
                return ClashAnswer::Cancel;
            });
            std::array<std::size_t, 2> again{};
            for (std::size_t b = 0; b < 2; ++b) {
                // The decision whether to read again is taken for each bar on its own, as one file
                // may differ from our lines while the other does not.
                const QStringList shown = writer.FileDiffers(index[b]) ? profile.SectionLines(QStringLiteral("Buttonbar"), files[b])
                                                                       : lines(row.ours[b]);
                EXPECT_EQ(shown, lines(kept[b]));
                // The second edit adds a button Z to the main bar alone. The sub-bar is saved with
                // the lines it already has, and its file must come out the same.
                QStringList next = kept[b];
                if (b == 0)
                    next << QStringLiteral("Z");
                again[b] = second.Add(QStringLiteral("Buttonbar"), shown, lines(next), files[b], ListShape::Bar);
                // The entries are where they were, so the numbers just count up, and Z at the end
                // of the main bar gets -1. Plain numbers suffice here because no button changes
                // bars.
                std::vector<int> known;
                for (int k = 0; k < kept[b].size(); ++k)
                    known.push_back(k);
                if (b == 0)
                    known.push_back(-1);
                second.KnownAs(again[b], known);
            }
            second.OneDocument({again[0], again[1]});
            ASSERT_TRUE(second.Commit().has_value());
            EXPECT_EQ(QString::fromUtf8(disk(names[0])), QString::fromUtf8(bytes(kept[0] + QStringList{QStringLiteral("Z")})));
            EXPECT_EQ(QString::fromUtf8(disk(names[1])), QString::fromUtf8(bytes(kept[1])));
        }
}

// A bar's lines: each token a button "name" (command cm_name, icon
// name.ico) or "name/icon".
QStringList BarOf(const QStringList& tokens)
{
    // "a" becomes a.ico with the command cm_a, and "a/mine.ico" becomes mine.ico with the same
    // cm_a. The command identifies the button and the icon is what a side changes. No tooltip is
    // written in these bars.
    QStringList out{QStringLiteral("Buttoncount=%1").arg(tokens.size())};
    for (int n = 1; n <= tokens.size(); ++n) {
        const QStringList parts = tokens[n - 1].split(QLatin1Char('/'));
        out << QStringLiteral("button%1=%2").arg(n).arg(parts.value(1, parts[0] + QStringLiteral(".ico")))
            << QStringLiteral("cmd%1=cm_%2").arg(n).arg(parts[0]);
    }
    return out;
}
QByteArray BarFile(const QStringList& tokens)
{
    // The whole content of a bar file, used both to put a file in place and as the expected bytes
    // after a save.
    return ("[Buttonbar]\r\n" + BarOf(tokens).join(QStringLiteral("\r\n")) + "\r\n").toUtf8();
}

// A bar and its sub-bar, each in its own file, are one document.
class OneDocumentTest : public SectionWriterTest {
protected:
    const QString mainName = QStringLiteral("Host\\main.bar");
    const QString subName = QStringLiteral("Host\\sub.bar");
    // These are filled by open and used by add, so open has to come first in each case. The lines
    // as read are kept here because the other program writes between the two calls.
    QString mainFile, subFile;
    QStringList mainRead, subRead;
    // Made by open and not with the fixture, so that it is created after the files are there.
    std::unique_ptr<cProfile> profile;

    // Puts both bars in place and reads them at once, before the case lets the other program
    // write. Both lists then describe the same state of the document.
    void open(const QStringList& main, const QStringList& sub)
    {
        mainFile = put(mainName, BarFile(main));
        subFile = put(subName, BarFile(sub));
        profile = std::make_unique<cProfile>(QStringLiteral("Test"));
        mainRead = read(*profile, QStringLiteral("Buttonbar"), mainFile);
        subRead = read(*profile, QStringLiteral("Buttonbar"), subFile);
    }
    // Our two bars with where each of their buttons was read: (bar, entry),
    // bar 0 the main bar, 1 the sub-bar, entry -1 new.
    struct Saved {
        std::size_t Main, Sub;
    };
    // Hands both bars to the writer as one document and returns their indices for FileDiffers and
    // WrittenAs. An empty list of buttons means that this bar was left alone: it goes in with the
    // lines as read on both sides. A bar emptied by the user therefore cannot be expressed with
    // this helper.
    Saved add(cSectionWriter& writer, const QStringList& main, const std::vector<std::pair<int, int>>& mainFrom,
              const QStringList& sub, const std::vector<std::pair<int, int>>& subFrom)
    {
        const QStringList mainLines = main.isEmpty() ? mainRead : BarOf(main);
        const QStringList subLines = sub.isEmpty() ? subRead : BarOf(sub);
        // Members in braces are initialised from left to right, so the main bar is added first and
        // the sub-bar second.
        const Saved s{writer.Add(QStringLiteral("Buttonbar"), mainRead, mainLines, mainFile, ListShape::Bar),
                      writer.Add(QStringLiteral("Buttonbar"), subRead, subLines, subFile, ListShape::Bar)};
        writer.OneDocument({s.Main, s.Sub});
        // Translates the short pairs used by the cases into origins. The bar number 0 or 1 is
        // replaced by the index the writer gave that bar, which is known only after both have been
        // added. For a new button the entry is -1 whichever bar is named with it.
        auto origins = [&](const std::vector<std::pair<int, int>>& from) {
            std::vector<ListOrigin> out;
            for (const auto& [bar, entry] : from)
                out.push_back({entry, bar == 0 ? s.Main : s.Sub});
            return out;
        };
        writer.KnownAs(s.Main, origins(mainFrom));
        writer.KnownAs(s.Sub, origins(subFrom));
        return s;
    }
};

// The other program changes the document while the question is open: the
// files are read and merged again after it, so its change stays.
TEST_F(OneDocumentTest, ItsFilesAreMergedAgainAfterTheQuestion)
{
    open({"a", "b"}, {"x"});
    otherProgramWrites(mainName, BarFile({"a/theirs.ico", "b"}));
    int asked = 0;
    // The icon of a is changed on both sides, which causes the question. While it is open, the
    // callback lets the other program put a new button n in front. The answer was given for a
    // state of the file that is then out of date, and n must be in the result all the same.
    cSectionWriter writer(*profile, [&](const SectionClash&) {
        ++asked;
        otherProgramWrites(mainName, BarFile({"n", "a/theirs.ico", "b"}));
        return ClashAnswer::Overwrite;
    });
    // We change the icon of a and move b into the sub-bar in front of x. So b is listed there with
    // the pair 0, 1, entry 1 of the main bar, and x with 1, 0, its own place.
    add(writer, {"a/mine.ico"}, {{0, 0}}, {"b", "x"}, {{0, 1}, {1, 0}});
    const auto outcome = writer.Commit();
    ASSERT_TRUE(outcome.has_value());
    // Merging again must not ask again: the clash about a is the same as before and has its
    // answer, and n is no clash. The result has n and our icon for a in the main bar, and b before
    // x in the sub-bar.
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(disk(mainName), BarFile({"n", "a/mine.ico"}));
    EXPECT_EQ(disk(subName), BarFile({"b", "x"}));
}

// The other program moved a button into the sub-bar, which we left alone,
// while we changed its icon in the main bar: no question, the button in
// the sub-bar with our icon. WrittenAs tells which of our buttons each
// written one is.
TEST_F(OneDocumentTest, AButtonTheOtherProgramMovedTakesOurChangeIntoTheFileWeLeftAlone)
{
    open({"a", "b"}, {"x"});
    otherProgramWrites(mainName, BarFile({"n", "a"}));
    otherProgramWrites(subName, BarFile({"b", "x"}));
    int asked = 0;
    cSectionWriter writer(*profile, [&](const SectionClash&) {
        ++asked;
        return ClashAnswer::Cancel;
    });
    // We change nothing but the icon of b, in the main bar. The sub-bar is passed as an empty
    // list, so it is left alone, yet its origins are still stated, since x has to be recognised
    // there.
    const Saved s = add(writer, {"a", "b/mine.ico"}, {{0, 0}, {0, 1}}, {}, {{1, 0}});
    const auto outcome = writer.Commit();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, SectionWriteOutcome::Written);
    EXPECT_EQ(asked, 0);
    // The main bar stays as the other program wrote it, with n first and without b. Our change
    // goes into the file we never edited, because that is where b is now.
    EXPECT_EQ(disk(mainName), BarFile({"n", "a"}));
    EXPECT_EQ(disk(subName), BarFile({"b/mine.ico", "x"}));
    // Both differ from our lines, the main bar because b left it and n came, the sub-bar because b
    // arrived there. A window that showed both would have to read both again.
    EXPECT_TRUE(writer.FileDiffers(s.Main));
    EXPECT_TRUE(writer.FileDiffers(s.Sub));
    // Makes origins comparable as pairs. Where an entry is none of ours its section means nothing,
    // so it is replaced by a fixed value and cannot make the comparison fail.
    auto pairs = [](const std::vector<ListOrigin>& origins) {
        std::vector<std::pair<int, std::size_t>> out;
        for (const ListOrigin& o : origins)
            out.emplace_back(o.Entry, o.Entry < 0 ? std::size_t(-1) : o.Section);
        return out;
    };
    using P = std::vector<std::pair<int, std::size_t>>;
    // In the main bar n is none of ours and a is entry 0 of our main bar. In the sub-bar b is
    // entry 1 of our main bar, not of the sub-bar, since the origin says where the button stands
    // in our lines and not in which file it was written.
    EXPECT_EQ(pairs(writer.WrittenAs(s.Main)), (P{{-1, std::size_t(-1)}, {0, s.Main}}));
    EXPECT_EQ(pairs(writer.WrittenAs(s.Sub)), (P{{1, s.Main}, {0, s.Sub}}));
}

} // namespace
