/*
 * Runs cHistoryStore against small settings files and compares both the entries it reads and the
 * lines it leaves in the files. The main test is a table: a row's files are written, read, saved
 * with no edit, read again, then edited and saved once more, so a save that disturbs untouched
 * lines shows up before the edit is tried. Sections have to be flagged before a save, and
 * positions come from GetStartEnd after the latest read. Two shorter tests cover the helpers that
 * split names and tab options, and a save whose FTP settings path is empty.
 */
#include "wendry/cHistoryStore.h"
#include "wendry/tests/WendryTest.h"
#include "common/tests/printers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using orvane::test::WendryTest;
using wendry::cHistoryStore;
using wendry::HistoryItem;

// The paths wincmd and wcxftp, the section list and the file helpers come from WendryTest. This
// class adds a printable form of a section, so that a row of the table can state its entries as
// plain strings.
class FormatsTest : public WendryTest {
protected:
    // The section's entries as "text / col2 / ... / col6": "~" for an absent
    // sub-text, "#" for an absent value, "*" before the active tab's entry.
    QStringList entries(const cHistoryStore& store, const QString& section) const
    {
        // GetStartEnd gives the first and last position, both inclusive, and a negative start for
        // a section without entries, which comes out as an empty list.
        QStringList out;
        const auto [start, end] = store.GetStartEnd(section);
        if (start < 0)
            return out;
        for (int p = start; p <= end; ++p) {
            const HistoryItem& item = store.Item(p);
            QStringList fields{item.text};
            // Columns run from 2, with the text as the first field. For Searches, x_y with
            // SearchFor and Plugin but nothing between gives "x_y / *.txt / # / # / # / p": the
            // columns exist, but three have no value in the file. AttrPlugin has one value column,
            // so its remaining four print as "~".
            for (int n = 2; n <= 6; ++n)
                fields << (!item.hasCol(n) ? QStringLiteral("~") : IsDataNotFound(item.col(n)) ? QStringLiteral("#")
                                                                                               : item.col(n));
            // The active tab carries its own tag, such as LeftTabs_ActiveTabMark, in place of the
            // section name. The two checks below hold the tag and the dimmed flag together: an
            // entry is dimmed exactly when it is the active tab.
            const bool active = item.tag == section + QStringLiteral("_ActiveTabMark");
            EXPECT_TRUE(active || item.tag == section) << item.tag.toStdString();
            EXPECT_EQ(active, item.dimmed);
            out << (active ? QStringLiteral("*") : QString()) + fields.join(QStringLiteral(" / "));
        }
        return out;
    }
    // The same path is spelled out in the RedirectSection line of the table and, relative to the
    // drive, where the test writes the file. The three have to agree.
    const QString user = QStringLiteral("C:\\H\\user.ini");
};

// What one section of one file must hold after a save. A row lists several of these when a save
// touches, or must not touch, more than one section or file.
struct Lines {
    QString section;
    // Used as an index into the files array of the test, so the order there has to stay the same.
    int file; // 0 the main settings file, 1 the FTP settings file, 2 C:\H\user.ini
    // Lines joined with \n and without the section header; an empty string stands for a section
    // with no lines.
    QString expected;
};

// One format case. The fields are filled by position in the table, so a new field belongs at the
// end with a default, as reread has.
struct Row {
    const char* name;
    QString section;
    // Numbered sections are read from 0 upwards until a number is missing: 0, 1, 1, 3 gives 0 and
    // the first 1, and a section starting at 1 gives nothing. Name-keyed sections build an entry
    // from the keys that share a base name, and the entries come out sorted by name, whatever the
    // order of the lines. What is not read stays in the file.
    QByteArray wincmd, wcxftp, user;
    // The active tab is put together from ActiveTab, ActiveCaption, ActiveLocked and the panel's
    // own section, and stands at the place ActiveTab names. Column 5 holds that place. With two
    // tabs and ActiveTab=7 it is 2, the end of the list, while the text stays 7; with ActiveTab=x
    // it is 0.
    QStringList entries;
    std::vector<Lines> saved;                          // after a save of the unchanged section
    // Receives the section's first position in the store as it was just read again. Left null, the
    // row ends after the first save.
    std::function<void(cHistoryStore&, int start)> change;
    std::vector<Lines> changed;                        // after the change and another save
    // Because an empty list means "same as entries", a row cannot use it to demand that nothing is
    // read back.
    QStringList reread = {};                           // read after the save; empty: the entries
};

// Each format read from a fixture, saved unchanged and saved after a change.
TEST_F(FormatsTest, ReadSaveAndChange)
{
    // The panel section that supplies the active tab's options. ShowAllDetails=0, SortOrder=2,
    // negative Sortorder=1 and customsortorder=3 become fields 0, 1, 2 and 6 of "0|2|1|0|0|0|3".
    // The key named other belongs to no field and has to survive a save.
    const QString tabsLeft =
        QStringLiteral("path=C:\\act\\\nShowAllDetails=0\nSortOrder=2\nnegative Sortorder=1\ncustomsortorder=3\nother=keep");
    // The saved lines equal the fixture's lines in order and spelling, junk and duplicates
    // included, because nothing was edited. The changed lines then show what one edit may touch.
    // In the first row, removing entry 0 moves b up to number 0 and drops the second 1 as well,
    // while junk, abc=x and 3=d stay.
    const std::vector<Row> rows = {
        {"numbered 0, 1, 1, 3: what the host reads (0 and the first 1); the rest stays as it is",
         QStringLiteral("SearchIn"), "[SearchIn]\r\n0=a\r\njunk\r\n1=b\r\n1=b2\r\nabc=x\r\n3=d\r\n", {}, {},
         {QStringLiteral("0 / a / - / - / - / -"), QStringLiteral("1 / b / - / - / - / -")},
         {{QStringLiteral("SearchIn"), 0, QStringLiteral("0=a\njunk\n1=b\n1=b2\nabc=x\n3=d")}},
         [](cHistoryStore& s, int start) { s.Remove(start); },
         {{QStringLiteral("SearchIn"), 0, QStringLiteral("0=b\njunk\nabc=x\n3=d")}}},
        {"numbered, an entry added up to a gap: the number after it is taken out, the rest stays unread",
         QStringLiteral("SearchIn"), "[SearchIn]\r\n0=a\r\n2=far\r\n3=farther\r\n", {}, {},
         {QStringLiteral("0 / a / - / - / - / -")},
         {{QStringLiteral("SearchIn"), 0, QStringLiteral("0=a\n2=far\n3=farther")}},
         [](cHistoryStore& s, int start) {
             // The file has 0, 2 and 3, so reading stopped after 0. With a new entry numbered 1,
             // the old 2=far would follow on and be read as an entry nobody added, so the save
             // takes it out. 3=farther again lies behind a gap and can stay.
             HistoryItem added;
             added.key = s.NewKey();
             // The tag decides which section the entry belongs to, and the position has to agree
             // with it: start + 1 places it right behind the section's existing entry, so the
             // range from GetStartEnd stays in one piece.
             added.tag = QStringLiteral("SearchIn");
             added.text = QStringLiteral("1");
             added.setCol(2, QStringLiteral("b"));
             s.Insert(start + 1, added);
         },
         {{QStringLiteral("SearchIn"), 0, QStringLiteral("0=a\n1=b\n3=farther")}}},
        {"numbered, emptied: lines the host does not read stay", QStringLiteral("SearchText"),
         "[SearchText]\r\n0=a\r\nnote\r\n5=far\r\n", {}, {}, {QStringLiteral("0 / a / - / - / - / -")},
         {{QStringLiteral("SearchText"), 0, QStringLiteral("0=a\nnote\n5=far")}},
         [](cHistoryStore& s, int start) { s.Remove(start); },
         {{QStringLiteral("SearchText"), 0, QStringLiteral("note\n5=far")}}},
        {"numbered, first key 1: the host reads nothing, and a save leaves it", QStringLiteral("SearchText"),
         "[SearchText]\r\n1=a\r\n2=b\r\n", {}, {}, {},
         {{QStringLiteral("SearchText"), 0, QStringLiteral("1=a\n2=b")}}, nullptr, {}},
        {"numbered, a value holding =", QStringLiteral("Command line history"),
         "[Command line history]\r\n0=a=b\r\n", {}, {}, {QStringLiteral("0 / a=b / - / - / - / -")},
         {{QStringLiteral("Command line history"), 0, QStringLiteral("0=a=b")}}, nullptr, {}},
        {"numbered, quoted values kept as the line holds them", QStringLiteral("MkDirHistory"),
         "[MkDirHistory]\r\n0=\" x \"\r\n1=\"\"\r\n", {}, {},
         {QStringLiteral("0 / \" x \" / - / - / - / -"), QStringLiteral("1 / \"\" / - / - / - / -")},
         {{QStringLiteral("MkDirHistory"), 0, QStringLiteral("0=\" x \"\n1=\"\"")}}, nullptr, {}},
        {"numbered, in the FTP settings file", QStringLiteral("OldConnections"), "[OldConnections]\r\n0=wrong\r\n",
         "[OldConnections]\r\n0=ftp://a\r\n", {}, {QStringLiteral("0 / ftp://a / - / - / - / -")},
         {{QStringLiteral("OldConnections"), 1, QStringLiteral("0=ftp://a")},
          {QStringLiteral("OldConnections"), 0, QStringLiteral("0=wrong")}},
         [](cHistoryStore& s, int start) { s.Item(start).setCol(2, QStringLiteral("ftp://b")); },
         {{QStringLiteral("OldConnections"), 1, QStringLiteral("0=ftp://b")}}},
        {"name-keyed: x_y_SearchFor with x_y_Plugin", QStringLiteral("Searches"),
         "[Searches]\r\nx_y_SearchFor=*.txt\r\nx_y_Plugin=p\r\n", {}, {},
         {QStringLiteral("x_y / *.txt / # / # / # / p")},
         {{QStringLiteral("Searches"), 0, QStringLiteral("x_y_SearchFor=*.txt\nx_y_Plugin=p")}},
         [](cHistoryStore& s, int start) { s.Item(start).setCol(3, QStringLiteral(" C:\\in ")); },
         {{QStringLiteral("Searches"), 0,
           QStringLiteral("x_y_SearchFor=*.txt\nx_y_Plugin=p\nx_y_SearchIn=\" C:\\in \"")}}},
        {"name-keyed: a key without _ or of another suffix in Rename stays where it is; a quoted blank stays",
         QStringLiteral("Rename"),
         "[Rename]\r\nz_ext=b\r\nabc=1\r\nt_name=*\r\nq_other=5\r\nt_ext=txt\r\nt_search=\" x \"\r\n", {}, {},
         {QStringLiteral("t / * / txt /  x  / # / #"), QStringLiteral("z / # / b / # / # / #")},
         {{QStringLiteral("Rename"), 0,
           QStringLiteral("z_ext=b\nabc=1\nt_name=*\nq_other=5\nt_ext=txt\nt_search=\" x \"")}},
         [](cHistoryStore& s, int start) { s.Remove(start); },
         {{QStringLiteral("Rename"), 0, QStringLiteral("z_ext=b\nabc=1\nq_other=5")}}},
        {"plain name-keyed: a key without _ in AttrPlugin is an entry", QStringLiteral("AttrPlugin"),
         "[AttrPlugin]\r\nzz=2\r\nabc=1\r\n", {}, {},
         {QStringLiteral("abc / 1 / ~ / ~ / ~ / ~"), QStringLiteral("zz / 2 / ~ / ~ / ~ / ~")},
         {{QStringLiteral("AttrPlugin"), 0, QStringLiteral("zz=2\nabc=1")}}, nullptr, {}},
        {"tabs: ActiveTab 1 between tabs 0 and 1", QStringLiteral("LeftTabs"),
         "[Left]\r\npath=C:\\act\\\r\nShowAllDetails=0\r\nSortOrder=2\r\nnegative Sortorder=1\r\ncustomsortorder=3\r\n"
         "other=keep\r\n[LeftTabs]\r\n0_path=C:\\a\\\r\n0_options=1|0|0|0|0|0|0\r\n0_caption=A\r\n1_path=C:\\b\\\r\n"
         "1_options=1|0|0|0|0|1|0\r\nActiveTab=1\r\nActiveCaption=Act\r\nstray=1\r\n",
         {}, {},
         {QStringLiteral("0 / C:\\a\\ / 1|0|0|0|0|0|0 / A / - / -"),
          QStringLiteral("*1 / C:\\act\\ / 0|2|1|0|0|0|3 / Act / 1 / -"),
          QStringLiteral("1 / C:\\b\\ / 1|0|0|0|0|1|0 / # / - / -")},
         {{QStringLiteral("LeftTabs"), 0,
           QStringLiteral("0_path=C:\\a\\\n0_options=1|0|0|0|0|0|0\n0_caption=A\n1_path=C:\\b\\\n"
                          "1_options=1|0|0|0|0|1|0\nActiveTab=1\nActiveCaption=Act\nstray=1")},
          {QStringLiteral("Left"), 0, tabsLeft}},
         [](cHistoryStore& s, int start) {
             // The active tab stands between the numbered ones, so start is tab 0, start + 1 the
             // active tab and start + 2 tab 1. Column 4 is the caption; tab 1 had none, and the
             // new line goes in behind its other keys.
             s.Item(start + 2).setCol(4, QStringLiteral("B"));
             // Column 3 holds the options. For the active tab they are not stored in LeftTabs:
             // changing field 1 from 2 to 5 has to appear as SortOrder=5 in the Left section.
             s.Item(start + 1).setCol(3, QStringLiteral("0|5|1|0|0|0|3"));
         },
         {{QStringLiteral("LeftTabs"), 0,
           QStringLiteral("0_path=C:\\a\\\n0_options=1|0|0|0|0|0|0\n0_caption=A\n1_path=C:\\b\\\n"
                          "1_options=1|0|0|0|0|1|0\n1_caption=B\nActiveTab=1\nActiveCaption=Act\nstray=1")},
          {QStringLiteral("Left"), 0, QString(tabsLeft).replace(QStringLiteral("SortOrder=2"), QStringLiteral("SortOrder=5"))}}},
        {"tabs: ActiveTab 0 alone", QStringLiteral("RightTabs"), "[RightTabs]\r\nActiveTab=0\r\nActiveCaption=Only\r\n",
         {}, {}, {QStringLiteral("*0 / # / 1|0|0|0|0|0|0 / Only / 0 / -")},
         {{QStringLiteral("RightTabs"), 0, QStringLiteral("ActiveTab=0\nActiveCaption=Only")},
          {QStringLiteral("Right"), 0, QString()}},
         [](cHistoryStore& s, int start) { s.Item(start).setCol(3, QStringLiteral("1|0|0|0|0|0|4")); },
         {{QStringLiteral("RightTabs"), 0, QStringLiteral("ActiveTab=0\nActiveCaption=Only")},
          {QStringLiteral("Right"), 0, QStringLiteral("customsortorder=4")}}},
        {"tabs: lock 2 is written", QStringLiteral("LeftTabs"), "[LeftTabs]\r\nActiveTab=0\r\nActiveLocked=2\r\n", {}, {},
         {QStringLiteral("*0 / # / 1|0|0|0|0|2|0 / # / 0 / -")},
         {{QStringLiteral("LeftTabs"), 0, QStringLiteral("ActiveTab=0\nActiveLocked=2")}},
         [](cHistoryStore& s, int start) { s.Item(start).setCol(3, QStringLiteral("1|0|0|0|0|0|0")); },
         {{QStringLiteral("LeftTabs"), 0, QStringLiteral("ActiveTab=0")}}},
        {"tabs: lock 0 as read stays; lock 1 set is written", QStringLiteral("LeftTabs"),
         "[LeftTabs]\r\nActiveTab=0\r\nActiveLocked=0\r\n", {}, {},
         {QStringLiteral("*0 / # / 1|0|0|0|0|0|0 / # / 0 / -")},
         {{QStringLiteral("LeftTabs"), 0, QStringLiteral("ActiveTab=0\nActiveLocked=0")}},
         [](cHistoryStore& s, int start) { s.Item(start).setCol(3, QStringLiteral("1|0|0|0|0|1|0")); },
         {{QStringLiteral("LeftTabs"), 0, QStringLiteral("ActiveTab=0\nActiveLocked=1")}}},
        {"tabs: ActiveTab 7 goes to the end and stays 7 until the tab moves", QStringLiteral("LeftTabs"),
         "[LeftTabs]\r\n0_path=C:\\a\\\r\n1_path=C:\\b\\\r\nActiveTab=7\r\n", {}, {},
         {QStringLiteral("0 / C:\\a\\ / # / # / - / -"), QStringLiteral("1 / C:\\b\\ / # / # / - / -"),
          QStringLiteral("*7 / # / 1|0|0|0|0|0|0 / # / 2 / -")},
         {{QStringLiteral("LeftTabs"), 0, QStringLiteral("0_path=C:\\a\\\n1_path=C:\\b\\\nActiveTab=7")}},
         [](cHistoryStore& s, int start) { s.Item(start + 2).setCol(5, QStringLiteral("1")); },
         {{QStringLiteral("LeftTabs"), 0, QStringLiteral("0_path=C:\\a\\\n1_path=C:\\b\\\nActiveTab=1")}}},
        {"tabs: ActiveTab x goes to the start", QStringLiteral("LeftTabs"),
         "[LeftTabs]\r\n0_path=C:\\a\\\r\nActiveTab=x\r\n", {}, {},
         {QStringLiteral("*x / # / 1|0|0|0|0|0|0 / # / 0 / -"), QStringLiteral("0 / C:\\a\\ / # / # / - / -")},
         {{QStringLiteral("LeftTabs"), 0, QStringLiteral("0_path=C:\\a\\\nActiveTab=x")}}, nullptr, {}},
        {"tabs: no ActiveTab keeps the tabs and leaves the panel", QStringLiteral("LeftTabs"),
         "[Left]\r\npath=C:\\keep\\\r\n[LeftTabs]\r\n0_path=C:\\a\\\r\n0_caption=A\r\n", {}, {},
         {QStringLiteral("0 / C:\\a\\ / # / A / - / -")},
         {{QStringLiteral("LeftTabs"), 0, QStringLiteral("0_path=C:\\a\\\n0_caption=A")},
          {QStringLiteral("Left"), 0, QStringLiteral("path=C:\\keep\\")}},
         nullptr, {}},
        {"Selection emptied drops userspec", QStringLiteral("Selection"),
         "[Left]\r\nuserspec=*.txt\r\npath=C:\\\r\n[Right]\r\nuserspec=*.doc\r\n[Selection]\r\n0=*.txt\r\n", {}, {},
         {QStringLiteral("0 / *.txt / - / - / - / -")},
         {{QStringLiteral("Selection"), 0, QStringLiteral("0=*.txt")},
          {QStringLiteral("Left"), 0, QStringLiteral("userspec=*.txt\npath=C:\\")}},
         [](cHistoryStore& s, int start) { s.Remove(start); },
         {{QStringLiteral("Selection"), 0, QString()},
          {QStringLiteral("Left"), 0, QStringLiteral("path=C:\\")},
          {QStringLiteral("Right"), 0, QString()}}},
        {"a redirected section is read and written where the host keeps it", QStringLiteral("Command line history"),
         "[Command line history]\r\nRedirectSection=C:\\H\\user.ini\r\n", {}, "[Command line history]\r\n0=dir\r\n",
         {QStringLiteral("0 / dir / - / - / - / -")},
         {{QStringLiteral("Command line history"), 2, QStringLiteral("0=dir")},
          {QStringLiteral("Command line history"), 0, QStringLiteral("RedirectSection=C:\\H\\user.ini")}},
         [](cHistoryStore& s, int start) { s.Item(start).setCol(2, QStringLiteral("ls")); },
         {{QStringLiteral("Command line history"), 2, QStringLiteral("0=ls")},
          {QStringLiteral("Command line history"), 0, QStringLiteral("RedirectSection=C:\\H\\user.ini")}}},
        // Reads take no room cut: a part read would be saved without the rest.
        {"values longer than any read buffer", QStringLiteral("Searches"),
         "[Searches]\r\nlong_SearchFor=" + QByteArray(5000, 'a') + "\r\n", {}, {},
         {QStringLiteral("long / %1 / # / # / # / #").arg(QString(5000, QLatin1Char('a')))},
         {{QStringLiteral("Searches"), 0, QStringLiteral("long_SearchFor=") + QString(5000, QLatin1Char('a'))}},
         nullptr, {}},
        {"a section longer than the section buffer", QStringLiteral("SplitPerFile"),
         "[SplitPerFile]\r\n0=" + QByteArray(300000, 'b') + "\r\n1=c\r\n", {}, {},
         {QStringLiteral("0 / %1 / - / - / - / -").arg(QString(300000, QLatin1Char('b'))),
          QStringLiteral("1 / c / - / - / - / -")},
         {{QStringLiteral("SplitPerFile"), 0, QStringLiteral("0=") + QString(300000, QLatin1Char('b')) +
                                                   QStringLiteral("\n1=c")}},
         nullptr, {}},
    };

    // In the order that Lines::file counts them.
    const QString files[] = {wincmd, wcxftp, user};
    const auto check = [&](const std::vector<Lines>& expected) {
        for (const Lines& l : expected)
            EXPECT_EQ(lines(l.section, files[l.file]), l.expected) << l.section.toStdString() << " in " << l.file;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The host files and user.ini are written afresh for the row, user.ini even when it is
        // empty, so no lines from the row before are left to be read.
        putHost(row.wincmd, row.wcxftp);
        put(QStringLiteral("H\\user.ini"), row.user);
        // A new store starts without entries or save flags from earlier rows.
        cHistoryStore store(sections);
        store.ReadAllHistorySections(wincmd, wcxftp);
        EXPECT_EQ(entries(store, row.section), row.entries);

        // Flags the section although nothing in it changed, so that it goes through the writing
        // code and a rewrite that alters lines is caught.
        store.SetSaveFlag(row.section);
        ASSERT_TRUE(store.SaveAllHistorySections(wincmd, wcxftp).has_value());
        check(row.saved);
        // What was saved reads back as it was read (out-of-range positions as they now stand).
        store.ReadAllHistorySections(wincmd, wcxftp);
        // This catches a save that leaves the expected lines yet gives different entries on the
        // next read.
        EXPECT_EQ(entries(store, row.section), row.reread.isEmpty() ? row.entries : row.reread);
        if (!row.change)
            continue;
        // The start is asked for after the second read, since the edits work on positions in the
        // store as it stands now. Rows with an edit have at least one entry, so it is not negative
        // here.
        row.change(store, store.GetStartEnd(row.section).first);
        store.SetSaveFlag(row.section);
        ASSERT_TRUE(store.SaveAllHistorySections(wincmd, wcxftp).has_value());
        check(row.changed);
    }
}

TEST_F(FormatsTest, EntryBaseNames)
{
    // The name is cut at the last underscore, so a base name may contain underscores itself.
    EXPECT_EQ(cHistoryStore::GetEntryBaseName(QStringLiteral("a_b_SearchFor")), QStringLiteral("a_b"));
    // An underscore at the very start gives an empty base name, which is different from the
    // not-found value for a key without an underscore.
    EXPECT_EQ(cHistoryStore::GetEntryBaseName(QStringLiteral("_L")), QString());
    EXPECT_TRUE(IsDataNotFound(cHistoryStore::GetEntryBaseName(QStringLiteral("plain"))));
    // Fields are counted from 0, so field 5 of this string is the sixth, the lock. A field that is
    // no number, or lies beyond the end, reads as 0.
    EXPECT_EQ(cHistoryStore::GetTabOption(QStringLiteral("1|0|0|0|0|2|5"), 5), 2);
    EXPECT_EQ(cHistoryStore::GetTabOption(QStringLiteral("1|x"), 1), 0);
    EXPECT_EQ(cHistoryStore::GetTabOption(QStringLiteral("1"), 6), 0);
}

// A section whose file path is empty reads as empty and is never written.
TEST_F(FormatsTest, EmptyFilePathIsNeverWritten)
{
    putHost("[Command line history]\r\n0=a\r\n", "[OldConnections]\r\n0=ftp://a\r\n");
    cHistoryStore store(sections);
    // The FTP settings file exists and has an entry; what is missing is its path. The section must
    // come out empty rather than be filled from some other file.
    store.ReadAllHistorySections(wincmd, QString());
    EXPECT_EQ(store.GetStartEnd(QStringLiteral("OldConnections")).first, -1);
    store.SetSaveFlag(QStringLiteral("OldConnections"));
    store.SetSaveFlag(QStringLiteral("Command line history"));
    // One save covers a section that can be written and one that cannot. The failure is returned
    // and names the section, but the other section is saved all the same.
    const platform::Result<> saved = store.SaveAllHistorySections(wincmd, QString());
    ASSERT_FALSE(saved.has_value());
    EXPECT_TRUE(saved.error().contains(QLatin1String("OldConnections"))) << saved.error().toStdString();
    // The section that failed keeps its flag, so the program still knows it as unsaved; the one
    // that was written has lost its flag.
    EXPECT_TRUE(store.IsSectionChanged(QStringLiteral("OldConnections")));
    EXPECT_FALSE(store.IsSectionChanged(QStringLiteral("Command line history")));
    EXPECT_EQ(hostFile("wcx_ftp.ini"), QByteArray("[OldConnections]\r\n0=ftp://a\r\n"));
}

} // namespace
