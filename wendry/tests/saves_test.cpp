// What a save writes: only the lines of what the user changed, in every form
// a host file comes in; the host's own reading of a history stays; what
// another program wrote since the read is kept.
#include "platform/core/registry.h"
#include "platform/ini/profile.h"
#include "platform/ui/testing/scripted_responder.h"
#include "wendry/cHistoryStore.h"
#include "wendry/tests/WendryTest.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace {

using orvane::test::WendryTest;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;
using wendry::cHistoryStore;
using wendry::HistoryItem;

// Fixture for tests that share one cycle: put a settings file in place, read it into a
// cHistoryStore, edit the store and set the section's flag, save, then compare the file byte for
// byte or through the host's own reading. The helpers cover that reading, the making of a new
// entry and the finding of a section's first entry.
class WendrySaves : public WendryTest {
protected:
    void SetUp() override
    {
        WendryTest::SetUp();
        // Windows keeps the number of its ANSI code page as text under this key. The Cyrillic
        // bytes from Cp1251 read back as the fixture's letters only if the code page in force is
        // 1251, so it is set before a test reads a file. A fatal failure here keeps the test body
        // from running.
        platform::registry::Value acp;
        acp.text = QStringLiteral("1251");
        ASSERT_TRUE(platform::registry::setValue(
            QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage"),
            QStringLiteral("ACP"), acp));
    }

    // The entries of a numbered section as the host reads them: key "0",
    // "1", ... until one is missing.
    QStringList hostReading(const QString& section) const
    {
        // Counts up without a bound and leaves through the return at the first missing number, so
        // whatever stands after a gap is not seen: 0=a, 1=b, 3=c gives a and b.
        QStringList read;
        for (int i = 0;; ++i) {
            // The default handed in is a control character that no fixture uses as a value.
            // Getting it back means the key is missing, while a key with an empty value still
            // counts as an entry.
            const QString value =
                platform::profile::readString(section, QString::number(i), QStringLiteral("\x01"), 0x7FFFFFFF, wincmd);
            if (value == QStringLiteral("\x01"))
                return read;
            read << value;
        }
    }

    // Builds an entry that can go straight into the store's list; the caller chooses the position
    // and sets the section's flag.
    static HistoryItem entry(cHistoryStore& store, const QString& section, const QString& value)
    {
        HistoryItem item;
        // The key comes from the same store that will receive the entry, so an entry must not be
        // made with one store and inserted into another.
        item.key = store.NewKey();
        item.tag = section;
        item.text = QStringLiteral("new");
        // Column 2 holds the value that ends up behind the "=" of a numbered line. The dashes in
        // columns 3 to 6 do not reach the file: an entry added to SearchIn is expected as plain
        // "3=G:\new".
        item.setCol(2, value);
        for (int n = 3; n <= 6; ++n)
            item.setCol(n, QStringLiteral("-"));
        return item;
    }
    // Looks the position up afresh at each call, because inserting or removing entries moves the
    // ones behind them. Callers add 1 for the second entry; for a section without entries the
    // result is not a position and must not be passed to Item.
    static int first(const cHistoryStore& store, const char* section)
    {
        return store.GetStartEnd(QLatin1String(section)).first;
    }
};

// Encodes just what the fixtures need: ASCII as it is and the letters from U+0410 to U+044F, which
// lie in one unbroken run from 0xC0 to 0xFF in cp1251. For example Ж, U+0416, becomes 0xC0 + 6 =
// 0xC6.
QByteArray Cp1251(const QString& text)
{
    QByteArray bytes;
    // A character outside both ranges, such as Ё at U+0401, fails the test but does not stop it;
    // its byte is left out, so a byte comparison after it would fail too.
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            bytes += char(c.unicode());
        else if (c.unicode() >= 0x410 && c.unicode() <= 0x44F)
            bytes += char(0xC0 + (c.unicode() - 0x410));
        else
            ADD_FAILURE() << "no cp1251 byte for U+" << std::hex << int(c.unicode());
    }
    return bytes;
}

// The host's file in one of its forms.
using Form = orvane::test::HostFileForm;

// Each row gives a name for the trace, the line end and the encoder. The lone surrogate test takes
// its UTF-16 form from here by index 2, so a new row belongs at the end.
const Form kForms[] = {
    {"cp1251, CR LF", "\r\n", &Cp1251},
    {"cp1251, LF", "\n", &Cp1251},
    {"UTF-16 LE with mark, CR LF", "\r\n", &orvane::test::Utf16WithMark},
    {"UTF-8 with mark, CR LF", "\r\n", &orvane::test::Utf8WithMark},
    // Without a mark the engine takes the bytes as ANSI: they must still come back as they were.
    {"UTF-8 without mark, LF", "\n", [](const QString& text) { return text.toUtf8(); }},
};

// A settings file as users have them: a note, lower-case headers, a quoted
// value with a blank, a value with a trailing blank, a repeated number and a
// gap, a line without "=", panels the tabs use.
const QStringList kFixture = {
    QStringLiteral("; notes of the user"),
    QStringLiteral("[Configuration]"),
    QStringLiteral("x=1"),
    QString(),
    QStringLiteral("[left]"),
    QStringLiteral("path=C:\\"),
    QStringLiteral("ShowAllDetails=1"),
    QStringLiteral("[right]"),
    QStringLiteral("path=D:\\"),
    QStringLiteral("[searches]"),
    QStringLiteral("b_SearchFor=Жук"),
    QStringLiteral("a_SearchFor=*.txt"),
    QStringLiteral("a_SearchIn=\"C:\\x \""),
    QStringLiteral("[SearchIn]"),
    QStringLiteral("0=C:\\one"),
    QStringLiteral("note without equals"),
    QStringLiteral("1=D:\\два"),
    QStringLiteral("2=E:\\three"),
    QStringLiteral("[LeftTabs]"),
    QStringLiteral("0_path=C:\\t0\\"),
    QStringLiteral("0_options=1|0|0|0|0|0|0"),
    QStringLiteral("ActiveTab=1"),
    QStringLiteral("ActiveCaption=Act"),
    QStringLiteral("[RightTabs]"),
    QStringLiteral("ActiveTab=0"),
    QStringLiteral("[Command line history]"),
    QStringLiteral("0=dir "),
    QStringLiteral("1=ls"),
    QStringLiteral("1=shadow"),
    QStringLiteral("3=past the gap"),
};

// Runs seven edits against five forms of the file, 35 cases. The expected file is made by applying
// the edit to the fixture's lines and encoding them in the same form, so a lost note, quote,
// trailing blank or repeated key shows up as a difference in bytes.
TEST_F(WendrySaves, ASaveChangesExactlyTheLinesOfTheEditInEveryFormOfTheFile)
{
    // An edit is described twice, once on the store and once on the lines of the file. The two
    // must say the same thing, as they are the two sides of the comparison.
    struct Edit {
        const char* name;
        std::function<void(cHistoryStore&)> apply;
        std::function<void(QStringList&)> expected; // what the edit does to the fixture's lines
    };
    // Replaces the first line equal to the given text; the text is converted from UTF-8 because
    // some lines hold Cyrillic. The assertion leaves just this lambda, so after a failure the
    // caller goes on with its lines unchanged.
    const auto setLine = [](QStringList& l, const char* from, const QString& to) {
        const qsizetype at = l.indexOf(QString::fromUtf8(from));
        ASSERT_GE(at, 0) << from;
        l[at] = to;
    };
    const Edit edits[] = {
        {"nothing, every section flagged",
         [this](cHistoryStore& s) {
             // Stops before SectionsCount, since that index holds the root node and not a section.
             // With every flag set and no value changed the file must come back identical, which
             // shows that a flag alone causes no writing.
             for (int i = 0; i < wendry::cSectionsData::SectionsCount; ++i)
                 s.SetSaveFlag(sections.SectionsList(i));
         },
         [](QStringList&) {}},
        {"a value changed",
         [](cHistoryStore& s) {
             // The first entry is number 0, so one past it is number 1, the line with D:\два. The
             // note standing between numbers 0 and 1 in the file is not an entry and does not
             // shift this count.
             s.Item(first(s, "SearchIn") + 1).setCol(2, QStringLiteral("F:\\x"));
             s.SetSaveFlag(QStringLiteral("SearchIn"));
         },
         [&](QStringList& l) { setLine(l, "1=D:\\два", QStringLiteral("1=F:\\x")); }},
        {"an entry added at the end",
         [](cHistoryStore& s) {
             // The second half of the pair is the position of the last entry, so the new one goes
             // right behind it. Numbers 0 to 2 are taken, and the line is expected as number 3
             // directly below "2=E:\three", before the next header.
             s.Insert(s.GetStartEnd(QStringLiteral("SearchIn")).second + 1,
                      entry(s, QStringLiteral("SearchIn"), QStringLiteral("G:\\new")));
             s.SetSaveFlag(QStringLiteral("SearchIn"));
         },
         [](QStringList& l) { l.insert(l.indexOf(QStringLiteral("2=E:\\three")) + 1, QStringLiteral("3=G:\\new")); }},
        {"an entry deleted: the entries after it are renumbered",
         [](cHistoryStore& s) {
             // Removing number 1 moves E:\three up from 2 to 1. In the file this means a new value
             // for key 1 and no key 2 any more, while key 0 and the note stay untouched.
             s.Remove(first(s, "SearchIn") + 1);
             s.SetSaveFlag(QStringLiteral("SearchIn"));
         },
         [&](QStringList& l) {
             setLine(l, "1=D:\\два", QStringLiteral("1=E:\\three"));
             l.removeAll(QStringLiteral("2=E:\\three"));
         }},
        {"two entries swapped",
         [](cHistoryStore& s) {
             const int at = first(s, "SearchIn");
             // The item is copied before it is removed, as the store no longer holds it
             // afterwards. The former second entry then stands at this position, and inserting one
             // further on completes the swap.
             HistoryItem moved = s.Item(at);
             s.Remove(at);
             s.Insert(at + 1, moved);
             s.SetSaveFlag(QStringLiteral("SearchIn"));
         },
         [&](QStringList& l) {
             // The two replacements do not disturb each other: the first produces "0=D:\два",
             // which differs in its number from the "1=D:\два" that the second one looks for.
             setLine(l, "0=C:\\one", QStringLiteral("0=D:\\два"));
             setLine(l, "1=D:\\два", QStringLiteral("1=C:\\one"));
         }},
        {"a named entry renamed",
         [](cHistoryStore& s) {
             // The section is asked for as "Searches" although the fixture's header is in lower
             // case; the header line must keep its spelling after the save.
             const auto [start, end] = s.GetStartEnd(QStringLiteral("Searches"));
             // Named entries are found by their text, the part of the key before "_SearchFor", and
             // not by position, so the test does not depend on how the store orders them.
             for (int p = start; p <= end; ++p)
                 if (s.Item(p).text == QLatin1String("b"))
                     s.Item(p).text = QStringLiteral("c");
             s.SetSaveFlag(QStringLiteral("Searches"));
         },
         [](QStringList& l) {
             // A rename changes the key itself, so the old line goes and the new one is added
             // after the last line of the section, below a_SearchIn, instead of taking the old
             // line's place.
             l.removeAll(QStringLiteral("b_SearchFor=Жук"));
             l.insert(l.indexOf(QStringLiteral("a_SearchIn=\"C:\\x \"")) + 1, QStringLiteral("c_SearchFor=Жук"));
         }},
        {"the active tab's sort order",
         [](cHistoryStore& s) {
             // Tab 1 is the active one but has no "1_" lines in [LeftTabs], because its folder and
             // options live in [left]. The dimmed entry stands for it.
             const auto [start, end] = s.GetStartEnd(QStringLiteral("LeftTabs"));
             // The second field of the options changes to 3, which must arrive as SortOrder=3 in
             // the panel's section. The first field stays 1, in agreement with ShowAllDetails=1,
             // so that line is not rewritten.
             for (int p = start; p <= end; ++p)
                 if (s.Item(p).dimmed)
                     s.Item(p).setCol(3, QStringLiteral("1|3|0|0|0|0|0"));
             s.SetSaveFlag(QStringLiteral("LeftTabs"));
         },
         [](QStringList& l) { l.insert(l.indexOf(QStringLiteral("ShowAllDetails=1")) + 1, QStringLiteral("SortOrder=3")); }},
    };
    // The second file is read and saved along with the first, but no edit here changes an entry in
    // it, so its bytes must stay the same, even when its section is flagged.
    const QByteArray wcxText = "[OldConnections]\r\n0=ftp://a\r\n";
    for (const Form& form : kForms) {
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(form.name) + ": " + edit.name);
            // The files are put back and a new store is made for every case, so no edit sees the
            // result of the one before.
            putHost(form.bytes(kFixture), wcxText);
            cHistoryStore store(sections);
            store.ReadAllHistorySections(wincmd, wcxftp);
            edit.apply(store);
            ASSERT_TRUE(store.SaveAllHistorySections(wincmd, wcxftp).has_value());
            // Starts again from the untouched fixture; the edit's own function then makes its
            // changes on this copy.
            QStringList expected = kFixture;
            edit.expected(expected);
            EXPECT_EQ(hostFile("wincmd.ini"), form.bytes(expected));
            EXPECT_EQ(hostFile("wcx_ftp.ini"), wcxText);
            // A second save compares with what the first one wrote: nothing more.
            store.SetSaveFlag(QStringLiteral("SearchIn"));
            // Flagging sections again makes the second save compare them anew. If the store still
            // held the file as first read, the edits just saved would look like changes by another
            // program or be written twice.
            store.SetSaveFlag(QStringLiteral("Searches"));
            ASSERT_TRUE(store.SaveAllHistorySections(wincmd, wcxftp).has_value());
            EXPECT_EQ(hostFile("wincmd.ini"), form.bytes(expected));
        }
    }
}

TEST_F(WendrySaves, TheHostReadsTheSameHistoryAfterASaveAsWhatTheWindowShowed)
{
    const char* const fixtures[] = {
        "0=a\r\n1=b\r\n1=repeated\r\n2=c\r\n",
        "0=a\r\n1=b\r\n3=past a gap\r\n4=further\r\n",
        "0=a\r\n1=b\r\n2=past a gap\r\n",
        "1=b\r\n0=a\r\n2=c\r\n",
        "0=a\r\n01=not a number the host asks for\r\n1=b\r\n",
        "0=a\r\n0=repeated\r\n2=past a gap\r\n",
        "1=no entry 0\r\n",
    };
    // Here the expectation is a function of the reading before the edit, so one edit serves all
    // the fixtures, including the one whose reading is empty.
    struct Edit {
        const char* name;
        std::function<void(cHistoryStore&)> apply;
        std::function<QStringList(QStringList)> reading; // from the reading before
    };
    const QString section = QStringLiteral("SearchIn");
    const Edit edits[] = {
        {"none", [](cHistoryStore&) {}, [](QStringList r) { return r; }},
        {"one added at the end",
         [&](cHistoryStore& s) { s.Insert(s.GetStartEnd(section).second + 1, entry(s, section, QStringLiteral("new"))); },
         [](QStringList r) { return r << QStringLiteral("new"); }},
        {"two added at the start",
         [&](cHistoryStore& s) {
             const auto [start, end] = s.GetStartEnd(section);
             // A section without readable entries, such as one that starts at number 1, has no
             // positive start. The entries then go behind the end position, which remains usable
             // as a place to insert.
             const int at = start > 0 ? start : end + 1;
             // Both go in at the same position, so the one inserted last ends up in front: y
             // first, then x, gives x, y.
             s.Insert(at, entry(s, section, QStringLiteral("y")));
             s.Insert(at, entry(s, section, QStringLiteral("x")));
         },
         [](QStringList r) { return QStringList{QStringLiteral("x"), QStringLiteral("y")} + r; }},
        {"the first deleted",
         [&](cHistoryStore& s) {
             // With no entries there is nothing to remove, and this agrees with the expected
             // reading, since mid(1) of an empty list is empty as well.
             if (s.GetStartEnd(section).first > 0)
                 s.Remove(s.GetStartEnd(section).first);
         },
         [](QStringList r) { return r.mid(1); }},
    };
    for (const char* fixture : fixtures) {
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(fixture) + " / " + edit.name);
            // The section that follows is there to catch a save that runs past the end of the
            // edited one or swallows the next header.
            const QByteArray text = QByteArray("[SearchIn]\r\n") + fixture + "[Next]\r\n0=z\r\n";
            putHost(text);
            // Taken before the store is read, so it reflects the untouched file and can serve both
            // as the expected display and as the starting point of the edit.
            const QStringList before = hostReading(section);
            cHistoryStore store(sections);
            store.ReadAllHistorySections(wincmd, wcxftp);
            // The window shows what the host reads.
            QStringList shown;
            // The test for a positive position keeps the loop from starting when the section has
            // no entries.
            for (int p = store.GetStartEnd(section).first; p > 0 && p <= store.GetStartEnd(section).second; ++p)
                shown << store.Item(p).col(2);
            EXPECT_EQ(shown, before);
            edit.apply(store);
            store.SetSaveFlag(section);
            ASSERT_TRUE(store.SaveAllHistorySections(wincmd, wcxftp).has_value());
            EXPECT_EQ(hostReading(section), edit.reading(before));
            // Without an edit the same reading is not enough: repeated numbers, gaps and "01" must
            // stay byte for byte, even though the section was flagged.
            if (QLatin1String(edit.name) == QLatin1String("none")) {
                EXPECT_EQ(hostFile("wincmd.ini"), text);
            }
            // Lines past the point where the host stopped stay unless the
            // entries now reach them.
            EXPECT_TRUE(hostFile("wincmd.ini").endsWith("[Next]\r\n0=z\r\n"));
        }
    }
}

// Plays out a three-way comparison: the file as read, the file as another program left it, and the
// store with the user's edit. A question is due where both sides changed the same entry; all other
// changes are merged silently.
TEST_F(WendrySaves, WhatAnotherProgramWroteSinceTheReadIsKept)
{
    const QByteArray read = "[Command line history]\r\n0=dir\r\n1=ls\r\n[SearchIn]\r\n0=C:\\one\r\n1=D:\\two\r\n";
    // No answer means that no question is scripted. The last field is false just for Cancel, where
    // the file must stay as the other program left it and the edit stays pending.
    struct Row {
        const char* name;
        QByteArray theirs;                    // the file as the other program left it
        std::function<void(cHistoryStore&)> ours;
        std::optional<Answer> answer;         // the question and its answer; none: no question
        QByteArray expected;
        bool saved;                           // the section's flag cleared
    };
    // All rows share this edit, which turns C:\one into C:\mine, so what differs between them is
    // the other program's file and the answer.
    const auto changeFirst = [](cHistoryStore& s) {
        s.Item(s.GetStartEnd(QStringLiteral("SearchIn")).first).setCol(2, QStringLiteral("C:\\mine"));
        s.SetSaveFlag(QStringLiteral("SearchIn"));
    };
    const Row rows[] = {
        {"the host rewrote a history the user did not edit",
         "[Command line history]\r\n0=ping\r\n1=dir\r\n2=ls\r\n[SearchIn]\r\n0=C:\\one\r\n1=D:\\two\r\n", changeFirst,
         std::nullopt, "[Command line history]\r\n0=ping\r\n1=dir\r\n2=ls\r\n[SearchIn]\r\n0=C:\\mine\r\n1=D:\\two\r\n",
         true},
        // A history is merged entry by entry: an entry the host appended
        // and one the user changed are both kept, with no question; where
        // the host changed that entry too, the answer decides that entry only.
        {"an entry appended to the edited history, both kept",
         "[Command line history]\r\n0=dir\r\n1=ls\r\n[SearchIn]\r\n0=C:\\one\r\n1=D:\\two\r\n2=host\r\n", changeFirst,
         std::nullopt, "[Command line history]\r\n0=dir\r\n1=ls\r\n[SearchIn]\r\n0=C:\\mine\r\n1=D:\\two\r\n2=host\r\n",
         true},
        {"the edited entry changed there and one appended, overwritten: the appended one stays",
         "[Command line history]\r\n0=dir\r\n1=ls\r\n[SearchIn]\r\n0=C:\\host\r\n1=D:\\two\r\n2=host\r\n",
         changeFirst, Answer::Yes,
         "[Command line history]\r\n0=dir\r\n1=ls\r\n[SearchIn]\r\n0=C:\\mine\r\n1=D:\\two\r\n2=host\r\n", true},
        {"the edited entry changed there and one appended, theirs kept",
         "[Command line history]\r\n0=dir\r\n1=ls\r\n[SearchIn]\r\n0=C:\\host\r\n1=D:\\two\r\n2=host\r\n",
         changeFirst, Answer::No,
         "[Command line history]\r\n0=dir\r\n1=ls\r\n[SearchIn]\r\n0=C:\\host\r\n1=D:\\two\r\n2=host\r\n", true},
        {"the same key, overwritten",
         "[Command line history]\r\n0=dir\r\n1=ls\r\n[SearchIn]\r\n0=C:\\host\r\n1=D:\\two\r\n", changeFirst, Answer::Yes,
         "[Command line history]\r\n0=dir\r\n1=ls\r\n[SearchIn]\r\n0=C:\\mine\r\n1=D:\\two\r\n", true},
        {"the same key, theirs kept",
         "[Command line history]\r\n0=dir\r\n1=ls\r\n[SearchIn]\r\n0=C:\\host\r\n1=D:\\two\r\n", changeFirst, Answer::No,
         "[Command line history]\r\n0=dir\r\n1=ls\r\n[SearchIn]\r\n0=C:\\host\r\n1=D:\\two\r\n", true},
        {"the same key, cancelled",
         "[Command line history]\r\n0=dir\r\n1=ls\r\n[SearchIn]\r\n0=C:\\host\r\n1=D:\\two\r\n", changeFirst,
         Answer::Cancel, "[Command line history]\r\n0=dir\r\n1=ls\r\n[SearchIn]\r\n0=C:\\host\r\n1=D:\\two\r\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putHost(read);
        cHistoryStore store(sections);
        store.ReadAllHistorySections(wincmd, wcxftp);
        row.ours(store);
        // Replacing the file between the edit and the save plays the part of the other program.
        // The store still knows the text it read, and this is what lets the save tell the two
        // sides' changes apart.
        putHost(row.theirs);
        ScriptedResponder script;
        // The question is scripted before the save, which asks it while running.
        if (row.answer)
            script.expectMessage(QStringLiteral("C:\\H\\wincmd.ini was changed by another program"), *row.answer);
        const platform::Result<> saved = store.SaveAllHistorySections(wincmd, wcxftp);
        EXPECT_EQ(saved.has_value(), row.saved);
        // A cancelled save reports failure with an empty message, so a caller can tell the user's
        // own decision from a real error and has no text to display.
        if (!saved) {
            EXPECT_TRUE(saved.error().isEmpty()) << saved.error().toStdString();
        }
        // After Cancel the section stays flagged, so the edit is not lost and can be saved later.
        // With "theirs kept" the flag is cleared, since the conflict is settled.
        EXPECT_EQ(store.IsSectionChanged(QStringLiteral("SearchIn")), !row.saved);
        // Nothing pending means that the scripted question was really asked.
        EXPECT_EQ(script.pending(), 0);
        // The entry named as the user sees it, with both versions.
        if (row.answer) {
            // One conflict gives one question, even where the other program also appended an
            // entry. The entry is named by the value the user first saw, C:\one, and not by its
            // number 0.
            ASSERT_EQ(script.messages().size(), 1u);
            EXPECT_TRUE(script.messages().front().text.contains(
                QStringLiteral("C:\\one: mine \"C:\\mine\", the other program's \"C:\\host\"")))
                << script.messages().front().text.toStdString();
        }
        EXPECT_EQ(hostFile("wincmd.ini"), row.expected);
        // The store is the file after a save: theirs kept is shown.
        if (row.saved) {
            // Compares the store's entries with the values in the expected file. With "theirs
            // kept" the store must have taken over C:\host, and an entry appended by the other
            // program must show up too.
            QStringList entries, file;
            const auto [start, end] = store.GetStartEnd(QStringLiteral("SearchIn"));
            for (int p = start; start > 0 && p <= end; ++p)
                entries << store.Item(p).col(2);
            const QString text = QString::fromUtf8(row.expected);
            // Cuts the text from the [SearchIn] header on and drops that header line. This works
            // because [SearchIn] is the last section in every row; a section behind it would be
            // taken for entries.
            for (const QString& line : text.mid(text.indexOf(QStringLiteral("[SearchIn]"))).split(QStringLiteral("\r\n"),
                                                                                                   Qt::SkipEmptyParts)
                                           .mid(1))
                file << line.mid(line.indexOf(QLatin1Char('=')) + 1);
            EXPECT_EQ(entries, file);
        }
    }
}

// A UTF-16 file may hold a lone surrogate (a name cut in the middle of a
// pair): the save takes the history as the reader read it, so an edit of
// that history or another one asks nothing and the unit stays as it was.
TEST_F(WendrySaves, ALoneSurrogateInAUtf16FileIsNoChangeOfAnotherProgram)
{
    // A high surrogate followed by a plain letter, and below it a low one with nothing before it.
    // Neither forms a character, so a detour through UTF-8 would replace them and make the text
    // differ from the file.
    const QString lone = QStringLiteral("C:\\a") + QChar(0xD83D) + QStringLiteral("b");
    const QString loneLow = QStringLiteral("D:\\") + QChar(0xDE00);
    // The odd units stand in two numbered histories, a tab's path and a panel's path, so the
    // separate ways of reading and comparing these are all covered.
    const QStringList fixture = {
        QStringLiteral("[SearchIn]"),       QStringLiteral("0=") + lone, QStringLiteral("1=C:\\two"),
        QStringLiteral("[SearchName]"),     QStringLiteral("0=") + loneLow, QStringLiteral("1=*.txt"),
        QStringLiteral("[LeftTabs]"),       QStringLiteral("0_path=") + lone, QStringLiteral("ActiveTab=1"),
        QStringLiteral("[Left]"),           QStringLiteral("path=") + loneLow,
    };
    struct Edit {
        const char* name;
        std::function<void(cHistoryStore&)> apply;
        std::function<void(QStringList&)> expected;
    };
    const Edit edits[] = {
        {"the history holding it: another entry deleted",
         [](cHistoryStore& s) {
             // The removed entry is the last one, so no renumbering follows and the line with the
             // lone surrogate has no reason to be written again.
             s.Remove(first(s, "SearchIn") + 1);
             s.SetSaveFlag(QStringLiteral("SearchIn"));
         },
         [](QStringList& l) { l.removeAll(QStringLiteral("1=C:\\two")); }},
        {"another history",
         [](cHistoryStore& s) {
             s.Remove(first(s, "SearchName") + 1);
             s.SetSaveFlag(QStringLiteral("SearchName"));
         },
         [](QStringList& l) { l.removeAll(QStringLiteral("1=*.txt")); }},
        {"nothing, every section flagged",
         [this](cHistoryStore& s) {
             for (int i = 0; i < wendry::cSectionsData::SectionsCount; ++i)
                 s.SetSaveFlag(sections.SectionsList(i));
         },
         [](QStringList&) {}},
    };
    // UTF-16 is the form that can carry a lone surrogate unchanged; cp1251 has no byte for it and
    // UTF-8 no valid sequence.
    const Form& utf16 = kForms[2];
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        putHost(utf16.bytes(fixture));
        cHistoryStore store(sections);
        store.ReadAllHistorySections(wincmd, wcxftp);
        // Makes sure that the reader itself kept the unit. Otherwise the later checks would say
        // nothing about the comparison made by the save.
        EXPECT_EQ(store.Item(first(store, "SearchIn")).col(2), lone);
        edit.apply(store);
        // A responder without any scripted message, there to record: a question would mean that
        // the save took its own reading for another program's change.
        ScriptedResponder none;
        ASSERT_TRUE(store.SaveAllHistorySections(wincmd, wcxftp).has_value());
        EXPECT_TRUE(none.messages().empty());
        QStringList expected = fixture;
        edit.expected(expected);
        EXPECT_EQ(hostFile("wincmd.ini"), utf16.bytes(expected));
        // The next save compares with what this one wrote.
        store.SetSaveFlag(QStringLiteral("SearchIn"));
        // LeftTabs is flagged as well because its tab path and the panel's path hold the lone
        // units too.
        store.SetSaveFlag(QStringLiteral("LeftTabs"));
        ASSERT_TRUE(store.SaveAllHistorySections(wincmd, wcxftp).has_value());
        EXPECT_TRUE(none.messages().empty());
        EXPECT_EQ(hostFile("wincmd.ini"), utf16.bytes(expected));
    }
}

// The panel keys ([Left]/[Right]: the active tab's folder and sort keys, and
// userspec, which an emptied Selection takes along) go through the same
// rule as every other key: written only where the user changed them, what
// another program changed there kept, and the store then shows the file.
TEST_F(WendrySaves, ThePanelKeysAreWrittenOnlyWhereTheUserChangedThem)
{
    const QByteArray read = "[Left]\r\npath=C:\\act\\\r\nSortOrder=1\r\nuserspec=*.txt\r\n"
                            "[LeftTabs]\r\n0_path=C:\\t0\\\r\nActiveTab=1\r\nActiveCaption=\r\n"
                            "[Selection]\r\n0=*.txt\r\n";
    // The host moved the active tab to another folder and sort order.
    const QByteArray theirs = QByteArray(read).replace("path=C:\\act\\\r\nSortOrder=1", "path=C:\\host\\\r\nSortOrder=2");
    // Removes the one entry of the section. The rows expect the [Selection] header to vanish with
    // it, and userspec to leave [Left].
    const auto emptySelection = [](cHistoryStore& s) {
        s.Remove(first(s, "Selection"));
        s.SetSaveFlag(QStringLiteral("Selection"));
    };
    // Tab 0 is not the active one, so its caption goes to [LeftTabs] as a new 0_caption line and
    // gives no reason to touch path or SortOrder in [Left].
    const auto captionTab0 = [](cHistoryStore& s) {
        s.Item(first(s, "LeftTabs")).setCol(4, QStringLiteral("t0"));
        s.SetSaveFlag(QStringLiteral("LeftTabs"));
    };
    // The second entry is the active tab. Its folder has no line in [LeftTabs], so this edit must
    // come out as path in [Left].
    const auto activeFolder = [](cHistoryStore& s) {
        s.Item(first(s, "LeftTabs") + 1).setCol(2, QStringLiteral("C:\\mine\\"));
        s.SetSaveFlag(QStringLiteral("LeftTabs"));
    };
    struct Row {
        const char* name;
        QByteArray onDisk; // the file when the user saves
        std::vector<std::function<void(cHistoryStore&)>> saves; // one save after each edit
        QByteArray expected;
        QString activeFolder; // shown after the last save
    };
    const Row rows[] = {
        {"Selection emptied, then a tab's caption: the host's panel keys stay", theirs,
         {emptySelection, captionTab0},
         "[Left]\r\npath=C:\\host\\\r\nSortOrder=2\r\n"
         "[LeftTabs]\r\n0_path=C:\\t0\\\r\n0_caption=t0\r\nActiveTab=1\r\nActiveCaption=\r\n",
         QStringLiteral("C:\\host\\")},
        {"Selection emptied and the active folder changed in one save", read,
         {[&](cHistoryStore& s) {
             emptySelection(s);
             activeFolder(s);
         }},
         "[Left]\r\npath=C:\\mine\\\r\nSortOrder=1\r\n"
         "[LeftTabs]\r\n0_path=C:\\t0\\\r\nActiveTab=1\r\nActiveCaption=\r\n",
         QStringLiteral("C:\\mine\\")},
        {"the same, the host's sort order kept beside the user's folder",
         QByteArray(read).replace("SortOrder=1", "SortOrder=2"),
         {[&](cHistoryStore& s) {
             emptySelection(s);
             activeFolder(s);
         }},
         "[Left]\r\npath=C:\\mine\\\r\nSortOrder=2\r\n"
         "[LeftTabs]\r\n0_path=C:\\t0\\\r\nActiveTab=1\r\nActiveCaption=\r\n",
         QStringLiteral("C:\\mine\\")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putHost(read);
        cHistoryStore store(sections);
        store.ReadAllHistorySections(wincmd, wcxftp);
        // Put in place after the read, so for the first and third row the file has already moved
        // on when the first save starts.
        putHost(row.onDisk);
        ScriptedResponder none;
        for (const auto& edit : row.saves) {
            edit(store);
            ASSERT_TRUE(store.SaveAllHistorySections(wincmd, wcxftp).has_value());
        }
        EXPECT_TRUE(none.messages().empty());
        EXPECT_EQ(hostFile("wincmd.ini"), row.expected);
        // In the first row this is C:\host\, a folder the user never entered: the store must take
        // over what the save found in the file.
        EXPECT_EQ(store.Item(first(store, "LeftTabs") + 1).col(2), row.activeFolder);
        // A save with nothing changed writes nothing.
        store.SetSaveFlag(QStringLiteral("LeftTabs"));
        // Selection is flagged although it may have no entries left; the save must cope with that
        // and not bring its header back.
        store.SetSaveFlag(QStringLiteral("Selection"));
        ASSERT_TRUE(store.SaveAllHistorySections(wincmd, wcxftp).has_value());
        EXPECT_EQ(hostFile("wincmd.ini"), row.expected);
    }
}

// A settings file another program deleted gets the whole document on OK:
// with the tabs go their panels' keys, which the window shows as the active
// tab's folder and options.
TEST_F(WendrySaves, ADeletedFileGetsThePanelsWithTheTabs)
{
    // Holds one section the store has no entries for, [Configuration], and both panels with
    // different keys, to show what can be restored from memory and what cannot.
    const QByteArray read = "[Configuration]\r\nx=1\r\n"
                            "[Left]\r\npath=C:\\act\\\r\nShowAllDetails=1\r\nuserspec=*.txt\r\n"
                            "[Right]\r\npath=D:\\\r\n"
                            "[LeftTabs]\r\n0_path=C:\\t0\\\r\nActiveTab=1\r\n"
                            "[RightTabs]\r\nActiveTab=0\r\n"
                            "[SearchIn]\r\n0=C:\\one\r\n1=C:\\two\r\n";
    putHost(read);
    cHistoryStore store(sections);
    store.ReadAllHistorySections(wincmd, wcxftp);
    // One section is edited and flagged, yet the expected file holds the unflagged tabs as well,
    // since there is no file left to merge into.
    store.Remove(first(store, "SearchIn") + 1);
    store.SetSaveFlag(QStringLiteral("SearchIn"));
    // The sandbox keeps the host's C:\H\wincmd.ini under c/H, so this removes the very file the
    // store was read from.
    ASSERT_TRUE(QFile::remove(sandbox.path(QStringLiteral("c/H/wincmd.ini"))));
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("C:\\H\\wincmd.ini was deleted by another program"), Answer::OK);
    ASSERT_TRUE(store.SaveAllHistorySections(wincmd, wcxftp).has_value());
    EXPECT_EQ(script.pending(), 0);
    // Each panel's section follows its tabs, and sections start in the order SearchIn, LeftTabs,
    // RightTabs. [Configuration] does not return because it is no history section, while userspec
    // comes back with the other panel keys.
    EXPECT_EQ(hostFile("wincmd.ini"), QByteArray("[SearchIn]\r\n0=C:\\one\r\n"
                                                 "[LeftTabs]\r\n0_path=C:\\t0\\\r\nActiveTab=1\r\n"
                                                 "[Left]\r\npath=C:\\act\\\r\nShowAllDetails=1\r\nuserspec=*.txt\r\n"
                                                 "[RightTabs]\r\nActiveTab=0\r\n"
                                                 "[Right]\r\npath=D:\\\r\n"));
}

} // namespace
