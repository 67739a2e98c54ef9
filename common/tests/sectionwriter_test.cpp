#include "common/mSectionWriter.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mShortCaption.h"
#include "platform/ini/profile.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/editor/SuiteSettingsTest.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>

namespace {

class SectionWriterTest : public orvane::test::SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        SuiteSettingsFile = put(QStringLiteral("Suite\\orvane tc editors.ini"), "[Common]\r\n");
    }

    QByteArray disk(const QString& name)
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        return sandbox.readFile(QStringLiteral("c/") + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }

    // The section's lines as an editor reads them before its save.
    QStringList read(cProfile& profile, const QString& section, const QString& file)
    {
        profile.ReadSectionKeysNameAndValue(section, file, cProfile::WholeSectionRoom);
        QStringList lines;
        for (int i = 0; i <= profile.SectionKeysNameAndValueCount; ++i)
            lines.append(profile.SectionKeysNameAndValueList(i));
        return lines;
    }

    // Another program writes the file while the editor holds its lines.
    void otherProgramWrites(const QString& name, const QByteArray& text)
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        put(name, text);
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

TEST_F(SectionWriterTest, WritesOnlyTheDifferingKeysInPlace)
{
    struct Row {
        const char* what;
        std::function<void(QStringList&)> edit;
        QByteArray expected; // null: the file as it was
    };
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
             l[1] = QStringLiteral("cmd1=wordpad.exe");
             l[l.indexOf(QStringLiteral("myownkey=keep"))] = QStringLiteral("myownkey=kept");
         },
         QByteArray(kMenu).replace("cmd1=notepad.exe  \n", "cmd1=wordpad.exe\n").replace("=keep\n", "=kept\n")},
        {"a key renamed in place is deleted and added",
         [](QStringList& l) { l[l.indexOf(QStringLiteral("myownkey=keep"))] = QStringLiteral("yourkey=keep"); },
         QByteArray(kMenu).replace("myownkey=keep\n", "yourkey=keep\n")},
    };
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
                                                    });
        ASSERT_TRUE(outcome.has_value()) << outcome.error().toStdString();
        EXPECT_EQ(*outcome, row.expected.isNull() ? SectionWriteOutcome::Unchanged : SectionWriteOutcome::Written);
        EXPECT_EQ(asked, 0);
        EXPECT_EQ(disk(QStringLiteral("Host\\wincmd.ini")), row.expected.isNull() ? kMenu : row.expected);
    }
}

TEST_F(SectionWriterTest, AnEditedKeyTheHostDoesNotReadIsNotWritten)
{
    // The host reads the first key of a name, whatever its case or blanks.
    for (const char* first : {"Key=a", "KEY=a", " key=a", "\tkey =a"}) {
        SCOPED_TRACE(first);
        const QByteArray text = "[s]\r\n" + QByteArray(first) + "\r\nx=1\r\nkey=b\r\n";
        const QString file = put(QStringLiteral("Host\\dup.ini"), text);
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, QStringLiteral("s"), file);
        QStringList after = before;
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
    for (const bool respell : {false, true}) {
        SCOPED_TRACE(respell);
        const QString file = put(QStringLiteral("Host\\names.ini"), text);
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, QStringLiteral("s"), file);
        QStringList after = before;
        after[0] = QStringLiteral("FOO_a=1");
        after[1] = QStringLiteral("bar=20");
        cSectionWriter writer(profile, [](const SectionClash&) { return ClashAnswer::Cancel; });
        writer.Add(QStringLiteral("s"), before, after, file, respell);
        const auto outcome = writer.Commit();
        ASSERT_TRUE(outcome.has_value()) << outcome.error().toStdString();
        EXPECT_EQ(*outcome, SectionWriteOutcome::Written);
        EXPECT_EQ(disk(QStringLiteral("Host\\names.ini")),
                  respell ? QByteArray("[s]\r\nbar=20\r\nkeep=3\r\nFOO_a=1\r\n")
                          : QByteArray("[s]\r\nFoo_a=1\r\nbar=20\r\nkeep=3\r\n"));
    }
}

TEST_F(SectionWriterTest, AnotherProgramsChangesAreKeptOrAskedAbout)
{
    const QByteArray original = "[user]\r\nmenu1=A\r\ncmd1=a.exe\r\nmenu2=B\r\ncmd2=b.exe\r\n";
    // Another program changed cmd2 (a key we leave alone) and, in some rows,
    // cmd1 (the key we change to c.exe).
    const QByteArray theirs = "[user]\r\nmenu1=A\r\ncmd1=THEIRS.exe\r\nmenu2=B\r\ncmd2=other.exe\r\n";
    const QByteArray theirsSame = "[user]\r\nmenu1=A\r\ncmd1=c.exe\r\nmenu2=B\r\ncmd2=other.exe\r\n";
    const QByteArray theirsElsewhere = "[user]\r\nmenu1=A\r\ncmd1=a.exe\r\nmenu2=B\r\ncmd2=other.exe\r\n";
    struct Row {
        const char* what;
        QByteArray onDisk;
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
        if (asked) {
            EXPECT_EQ(asked->File, file);
            EXPECT_EQ(asked->Section, QStringLiteral("user"));
            EXPECT_EQ(asked->Key, QStringLiteral("cmd1"));
            EXPECT_EQ(asked->Theirs, QStringLiteral("THEIRS.exe"));
            EXPECT_EQ(asked->Ours, QStringLiteral("c.exe"));
        }
        EXPECT_EQ(disk(QStringLiteral("Host\\wincmd.ini")), row.expected);
    }
}

TEST_F(SectionWriterTest, OneQuestionForAllSectionsOfASave)
{
    const QString file = put(QStringLiteral("Host\\wincmd.ini"), "[a]\r\nk=1\r\n[b]\r\nk=1\r\n");
    cProfile profile(QStringLiteral("Test"));
    const QStringList a = read(profile, QStringLiteral("a"), file);
    const QStringList b = read(profile, QStringLiteral("b"), file);
    otherProgramWrites(QStringLiteral("Host\\wincmd.ini"), "[a]\r\nk=2\r\n[b]\r\nk=2\r\n");

    int asked = 0;
    int count = 0;
    cSectionWriter writer(profile, [&](const SectionClash& clash) {
        ++asked;
        count = clash.Count;
        return ClashAnswer::Overwrite;
    });
    writer.Add(QStringLiteral("a"), a, {QStringLiteral("k=3")}, file);
    writer.Add(QStringLiteral("b"), b, {QStringLiteral("k=3")}, file);
    const auto outcome = writer.Commit();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, SectionWriteOutcome::Written);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(disk(QStringLiteral("Host\\wincmd.ini")), QByteArray("[a]\r\nk=3\r\n[b]\r\nk=3\r\n"));
}

TEST_F(SectionWriterTest, AnUnchangedSaveLeavesAnyEncodingByteIdentical)
{
    // UTF-16 LE with its mark and a cp1252 file: nothing differs, nothing is written.
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2) +
                             QByteArray(reinterpret_cast<const char*>(u"[user]\r\nmenu1=Ä  \r\n"), 38);
    const QByteArray ansi = "[user]\nmenu1=\xC4 x\n";
    for (const QByteArray& text : {utf16, ansi}) {
        const QString file = put(QStringLiteral("Host\\enc.ini"), text);
        cProfile profile(QStringLiteral("Test"));
        const QStringList before = read(profile, QStringLiteral("user"), file);
        ASSERT_EQ(before.size(), 1);
        const auto outcome = WriteSectionDifference(profile, QStringLiteral("user"), before, QStringList(before), file);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome, SectionWriteOutcome::Unchanged);
        EXPECT_EQ(disk(QStringLiteral("Host\\enc.ini")), text);
    }
}

// The question names the entry as the views show a long text: a key may
// be a whole line of megabytes.
TEST_F(SectionWriterTest, TheQuestionQuotesALongEntryShort)
{
    const QString key(100000, QLatin1Char('k'));
    platform::ui::ScriptedResponder script;
    script.expectMessage(QStringLiteral("[user] ") + ShortCaption(key), platform::ui::Answer::No);
    EXPECT_EQ(AskAboutClash({QStringLiteral("C:\\TC\\wincmd.ini"), QStringLiteral("user"), key, QStringLiteral("a"),
                             QStringLiteral("b"), 1}),
              ClashAnswer::KeepTheirs);
    ASSERT_EQ(script.messages().size(), 1U);
    EXPECT_LT(script.messages().front().text.size(), 1000);
}

TEST_F(SectionWriterTest, ARefusedWriteComesBackNamingTheFile)
{
    const QString file = put(QStringLiteral("Host\\ro.ini"), "[user]\r\nk=1\r\n");
    ASSERT_EQ(::chmod(sandbox.path(QStringLiteral("c/Host/ro.ini")).toLocal8Bit().constData(), 0444), 0);
    cProfile profile(QStringLiteral("Test"));
    const QStringList before = read(profile, QStringLiteral("user"), file);
    const auto outcome = WriteSectionDifference(profile, QStringLiteral("user"), before, {QStringLiteral("k=2")}, file);
    ASSERT_FALSE(outcome.has_value());
    EXPECT_TRUE(outcome.error().contains(QStringLiteral("ro.ini"))) << outcome.error().toStdString();
}

} // namespace
