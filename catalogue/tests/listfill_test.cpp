/*
 * Checks how the command catalogue fills a list view and how edits to hotkeys and aliases travel
 * from a record to the visible cells and to the owner. The fixtures build on each other: the first
 * adds the columns, the second also loads a fixed nine-row catalogue whose row numbers the tests
 * use directly. A test changes records through the catalogue's methods or the test peer, calls
 * ShowCommands, and then reads the items back as text. The list keys, "cm_" plus the row index,
 * tie an item to its record. The last test runs reading, marking, editing and saving in sequence
 * and compares the saved host file byte for byte.
 */
#include "catalogue/tests/CatalogueFixture.h"
#include "common/tests/printers.h"
#include "platform/ui/listview.h"

#include <QPalette>

#include <functional>

#include <gtest/gtest.h>

namespace {

using orvane::test::CatalogueFixture;
using platform::ui::Item;

// Expected colour of a default-hotkey cell whose hotkey counts as taken. It is a fixed value here,
// while the other text colours are compared with the owner's settings.
const QColor kRed(255, 0, 0);

// Holds the list view beside the catalogue, so that one test can fill it several times. Each fill
// replaces the rows of the one before.
class ListFillTest : public CatalogueFixture {
protected:
    void SetUp() override
    {
        CatalogueFixture::SetUp();
        // The seven columns of the program's command list.
        for (const char* header : {"Description", "Command", "Code", "Default Hotkey", "User-defined Hotkey", "Alias", ""})
            list.addColumn(header);
    }

    // Rows: 0 comment, 1 File, 2 cm_Foo, 3 cm_Long, 4 another line, 5 View,
    // 6 cm_Bar, 7 the category of tools.ini, 8 em_tool.
    void loadList()
    {
        // Row numbers follow the lines of list.inc, so a line added here shifts the indexes used
        // in the tests. "x=5;other" keeps its number 4 although the list leaves it out, and
        // "[__Params__]" has no row of its own: number 7 belongs to the category of tools.ini.
        load(put("TC\\list.inc", "; comment line\r\n[__File__]=0\r\ncm_Foo=300;Foo\r\n"
                                 "cm_Long=123456789012;Long code\r\nx=5;other\r\n[__View__]=0\r\ncm_Bar=7;Bar\r\n"
                                 "[__Params__]=0\r\n"),
             {put("TC\\tools.ini", "[em_tool]\r\ncmd=notepad.exe\r\n")});
    }

    // Every item: key, text, the six sub-items and the tag.
    QStringList items() const
    {
        // One string per item, with nine parts: key, text, sub-items 1 to 6, tag. Empty cells keep
        // their place, which is why a category reads as "cm_1|<<File >>|||||||ci".
        QStringList result;
        for (const Item& item : list.items()) {
            QStringList cells = {item->key(), item->text()};
            for (int i = 1; i <= 6; ++i)
                cells << item->subItem(i);
            cells << item->tag().toString();
            result << cells.join(QLatin1Char('|'));
        }
        return result;
    }

    platform::ui::ListView list;
};

TEST_F(ListFillTest, ColumnsSortKeysAndLooks)
{
    // The unquoted left string loses its trailing blank, while the quotes keep the leading blank
    // of the right one. File therefore becomes "<<File >>", not "<< File >>".
    putSettings("[Fennox]\r\nCategoryLeftString=<< \r\nCategoryRightString=\" >>\"\r\n");
    loadList();
    file.SetCommandUserHotkey(2, "Alt + Num +");
    file.SetCommandAliasHotkey(2, "foo");
    file.SetCommandHasHotkey(2, true);
    // No user hotkey in the catalogue equals row 6's default. The red cell expected below thus
    // shows that the fill goes by this flag and does not compare the hotkeys itself.
    file.SetCommandDefaultHotkeyUsed(6, true);
    file.SetCommandHasHotkey(6, true);
    cIncFileTestPeer::MutableRecord(file, 6).DefaultHotkeys = "Ctrl + Del";

    // Start 0 with true lists the whole catalogue except row 4. The last sub-item is a sort key of
    // ten digits: 300 is padded to 0000000300, 123456789012 keeps its last ten digits, 3456789012,
    // and a command without a code uses its name. The tag is the row index for a command and "ci"
    // for comments and categories.
    file.ShowCommands(0, true, &list);
    EXPECT_EQ(items(), QStringList({
                           "cm_0|; comment line|||||||ci",
                           "cm_1|<<File >>|||||||ci",
                           "cm_2|Foo|cm_Foo|300|---|Alt + Num +|foo|0000000300|2",
                           "cm_3|Long code|cm_Long|123456789012|---|---|---|3456789012|3",
                           "cm_5|<<View >>|||||||ci",
                           "cm_6|Bar|cm_Bar|7|Ctrl + Del|---|---|0000000007|6",
                           "cm_7|<<tools.ini >>|||||||ci",
                           "cm_8|notepad.exe|em_tool||---|---|---|em_tool|8",
                       }));
    // A fill asks the owner to sort once and leaves the list's own sorting off.
    EXPECT_EQ(owner.sortCalls, 1);
    EXPECT_FALSE(list.sorted());

    const CatalogueDisplaySettings& s = owner.settings;
    const Item foo = list.item("cm_2");
    EXPECT_EQ(foo->smallIcon().toString(), "b7");
    EXPECT_FALSE(foo->bold());
    for (int i : {0, 1, 2, 3, 4, 5})
        EXPECT_EQ(foo->subItemForeColor(i), s.CommandWithHotkeyColor) << i;
    EXPECT_EQ(foo->subItemTag(3).toString(), "");
    // The sort key takes the list's background colour, which keeps its text from showing beside
    // the real columns.
    EXPECT_EQ(foo->subItemForeColor(6), list.palette().color(QPalette::Base));

    const Item longCode = list.item("cm_3");
    EXPECT_EQ(longCode->smallIcon().toString(), "a3");
    EXPECT_EQ(longCode->foreColor(), s.CommandWithoutHotkeyColor);

    // A default a user hotkey took over: bold red with the tag, whatever the row's colour.
    const Item bar = list.item("cm_6");
    EXPECT_EQ(bar->smallIcon().toString(), "a2");
    EXPECT_EQ(bar->subItemForeColor(3), kRed);
    EXPECT_TRUE(bar->subItemBold(3));
    EXPECT_EQ(bar->subItemTag(3).toString(), "cm_");
    EXPECT_EQ(bar->foreColor(), s.CommandWithHotkeyColor);

    const Item comment = list.item("cm_0");
    EXPECT_EQ(comment->smallIcon().toString(), "a1");
    EXPECT_TRUE(comment->bold());
    EXPECT_EQ(comment->foreColor(), s.CommentForeColor);
}

// Covers which rows a fill picks. With the second argument false it runs from the start row up to
// the next category row; with SortedList set, comments and categories are left out but still end
// such a range.
TEST_F(ListFillTest, CategoriesAndSortedList)
{
    loadList();
    struct Row {
        const char* what;
        int sorted;
        int start;
        bool all;
        QStringList keys;
    };
    // Start 2 lists rows 2 and 3, passes over 4 and stops at the category in row 5. Start 7 is
    // itself a category, so the fill stops before it adds anything.
    const std::vector<Row> rows = {
        {"sorted: commands only", 1, 0, true, {"cm_2", "cm_3", "cm_6", "cm_8"}},
        {"one category", 0, 2, false, {"cm_2", "cm_3"}},
        {"sorted, one category: the next category still ends it", 1, 6, false, {"cm_6"}},
        {"the last category runs to the end", 0, 8, false, {"cm_8"}},
        {"a start on a category row lists nothing", 0, 7, false, {}},
        {"a start beyond the rows", 0, 100, true, {}},
    };
    // The owner is asked to sort after each fill, even one that lists nothing, so the count rises
    // by one per case.
    int calls = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        owner.settings.SortedList = row.sorted;
        file.ShowCommands(row.start, row.all, &list);
        QStringList keys;
        for (const Item& item : list.items())
            keys << item->key();
        EXPECT_EQ(keys, row.keys);
        EXPECT_EQ(owner.sortCalls, ++calls);
    }
}

TEST_F(ListFillTest, DisplayFormIsLocalizedOnce)
{
    loadList();
    // The strings must be in place before UpdateLocalizedConstants takes them over. String 430 is
    // split at "|" and goes by position: the second name, Entf, replaces Del and the fifth,
    // BildHoch, replaces PgUp. Alt gets no string here and stays as it is.
    program.defaultStrings.insert(404, "Strg");
    program.defaultStrings.insert(406, "Umschalt");
    program.defaultStrings.insert(411, "Zehner");
    program.defaultStrings.insert(430, "Einfg|Entf|Pos1|Ende|BildHoch|BildRunter|Leer|Rueck|Tab|Eingabe|Esc|Links|"
                                       "Rechts|Hoch|Runter");
    file.UpdateLocalizedConstants();
    cIncFileTestPeer::MutableRecord(file, 2).DefaultHotkeys = "Shift + F1 = Ctrl + Shift + Del";
    file.SetCommandUserHotkey(2, "Alt + Num + = Shift + PgUp");
    file.ShowCommands(0, true, &list);
    const Item item = list.item("cm_2");
    // The Alt inside Umschalt stays as it is.
    EXPECT_EQ(item->subItem(3), "Umschalt + F1 = Strg + Umschalt + Entf");
    EXPECT_EQ(item->subItem(4), "Alt + Zehner + = Umschalt + BildHoch");
}

// ---- Hotkey edits ---------------------------------------------------------

class EditTest : public ListFillTest {
protected:
    // Loads the catalogue but does not fill the list, so a test that looks at cells has to call
    // ShowCommands itself.
    void SetUp() override
    {
        ListFillTest::SetUp();
        loadList();
    }
    // Writes the record through the test peer, so the texts go in exactly as given. "---" means no
    // value, and HasHotkey is derived from the three texts to keep the record consistent.
    // DefaultHotkeyUsed is not touched; tests that need it call MarkUsedDefaultHotkey afterwards.
    void setRow(int index, const QString& defaults, const QString& user, const QString& aliases)
    {
        CommandRecord& r = cIncFileTestPeer::MutableRecord(file, index);
        r.DefaultHotkeys = defaults;
        r.UserHotkeys = user;
        r.Aliases = aliases;
        r.HasHotkey = defaults != "---" || user != "---" || aliases != "---";
    }
    // Reads the shown cells, not the record. "none" means that the row has no item in the list, as
    // distinct from an item with three "---" cells.
    QString cells(int index) const
    {
        const Item item = list.item(QStringLiteral("cm_%1").arg(index));
        return item ? item->subItem(3) + "|" + item->subItem(4) + "|" + item->subItem(5) : QStringLiteral("none");
    }
    QString fields(int index) const
    {
        const CommandRecord& r = cIncFileTestPeer::Record(file, index);
        return r.DefaultHotkeys + "|" + r.UserHotkeys + "|" + r.Aliases + (r.HasHotkey ? "|has" : "")
             + (r.DefaultHotkeyUsed ? "|used" : "");
    }
    // Keeps the order and the repeats of the owner's log, so three deletions on one row give
    // "cm_2" three times.
    QStringList colored() const
    {
        QStringList keys;
        for (const Item& item : owner.coloredItems)
            keys << item->key();
        return keys;
    }
};

TEST_F(EditTest, Edits)
{
    struct Row {
        const char* what;
        const char* user;    // of row 2 (cm_Foo) before
        const char* aliases; // of row 2 before
        std::function<void(cIncFile&)> edit;
        const char* after;       // fields of row 2
        const char* cellsAfter;  // its cells 3, 4, 5
        QStringList restored;    // RestoreStartMenuHotkey
        QStringList recolored;   // SetSubItemsColor
    };
    // Delete takes the last value, hands it to the owner for restoring, even a "---", and
    // recolours the row each time. Aliases are recoloured but not restored. Remove looks for a
    // given value without regard to case and recolours only when no value is left; a single value
    // goes whatever was asked for. Append does neither.
    const std::vector<Row> rows = {
        {"delete the last of two", "Ctrl + F5 = Alt + F3", "---", [](cIncFile& f) { f.DeleteUserHotkey(2); },
         "---|Ctrl + F5|---|has", "---|Ctrl + F5|---", {"Alt + F3"}, {"cm_2"}},
        {"delete the only one", "Ctrl + F5", "---", [](cIncFile& f) { f.DeleteUserHotkey(2); }, "---|---|---",
         "---|---|---", {"Ctrl + F5"}, {"cm_2"}},
        {"delete from none", "---", "x", [](cIncFile& f) { f.DeleteUserHotkey(2); }, "---|---|x|has", "---|---|x",
         {"---"}, {"cm_2"}},
        {"delete all: last first", "Ctrl + A = Ctrl + B = Ctrl + C", "---", [](cIncFile& f) { f.DeleteAllUserHotkey(); },
         "---|---|---", "---|---|---", {"Ctrl + C", "Ctrl + B", "Ctrl + A"}, {"cm_2", "cm_2", "cm_2"}},
        {"delete an alias", "---", "a = b", [](cIncFile& f) { f.DeleteAliasHotkey(2); }, "---|---|a|has", "---|---|a",
         {}, {"cm_2"}},
        {"delete all aliases", "F1", "a = b", [](cIncFile& f) { f.DeleteAllAliasHotkey(); }, "---|F1|---|has",
         "---|F1|---", {}, {"cm_2", "cm_2"}},
        {"remove from three", "Ctrl + F5 = Alt + F3 = Shift + F3", "---",
         [](cIncFile& f) { f.RemoveUserHotkey("alt + f3", 2); }, "---|Ctrl + F5 = Shift + F3|---|has",
         "---|Ctrl + F5 = Shift + F3|---", {}, {}},
        {"remove from one, whatever it holds", "Ctrl + F5", "---", [](cIncFile& f) { f.RemoveUserHotkey("F9", 2); },
         "---|---|---", "---|---|---", {}, {"cm_2"}},
        {"remove a value held twice", "F9 = f9", "a", [](cIncFile& f) { f.RemoveUserHotkey("F9", 2); },
         "---|---|a|has", "---|---|a", {}, {"cm_2"}},
        {"remove the last alias", "---", "foo", [](cIncFile& f) { f.RemoveAliasHotkey("foo", 2); }, "---|---|---",
         "---|---|---", {}, {"cm_2"}},
        {"append", "Alt + F3", "---", [](cIncFile& f) { f.AppendUserHotkey("Ctrl + Num +", 2); },
         "---|Alt + F3 = Ctrl + Num +|---|has", "---|Alt + F3 = Ctrl + Num +|---", {}, {}},
        {"append to none", "---", "a", [](cIncFile& f) { f.AppendUserHotkey("Ctrl + F5", 2); },
         "---|Ctrl + F5|a|has", "---|Ctrl + F5|a", {}, {}},
        {"append an alias", "---", "a", [](cIncFile& f) { f.AppendAliasHotkey("B", 2); }, "---|---|a = B|has",
         "---|---|a = B", {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        setRow(2, "---", row.user, row.aliases);
        file.ShowCommands(0, true, &list);
        // The logs are emptied after the fill and just before the edit, so they hold what the edit
        // alone caused.
        owner.restoredStartMenuHotkeys.clear();
        owner.coloredItems.clear();
        row.edit(file);
        EXPECT_EQ(fields(2), row.after);
        EXPECT_EQ(cells(2), row.cellsAfter);
        EXPECT_EQ(owner.restoredStartMenuHotkeys, row.restored);
        EXPECT_EQ(colored(), row.recolored);
    }
}

TEST_F(EditTest, TakenDefaultsAreMarkedAndFreed)
{
    // Two rows hold the default Ctrl + F5: only the first is marked.
    setRow(2, "---", "ctrl + f5 = F8", "---");
    // The comparison ignores case: "ctrl + f5" of row 2 matches the second default of row 3. Row 6
    // holds the same default but comes later and stays unmarked.
    setRow(3, "Alt + F1 = Ctrl + F5", "---", "---");
    setRow(6, "Ctrl + F5", "---", "---");
    setRow(8, "---", "---", "---");
    file.MarkUsedDefaultHotkey();
    EXPECT_EQ(fields(3), "Alt + F1 = Ctrl + F5|---|---|has|used");
    EXPECT_EQ(fields(6), "Ctrl + F5|---|---|has");

    file.ShowCommands(0, true, &list);
    ASSERT_EQ(list.item("cm_3")->subItemTag(3).toString(), "cm_");
    // Deleting a hotkey no default holds frees nothing.
    file.DeleteUserHotkey(2);
    EXPECT_EQ(fields(3), "Alt + F1 = Ctrl + F5|---|---|has|used");
    // The first deletion took F8, the last value of row 2. This one takes "ctrl + f5", the hotkey
    // that kept row 3 marked, so the mark goes.
    file.DeleteUserHotkey(2);
    EXPECT_EQ(fields(3), "Alt + F1 = Ctrl + F5|---|---|has");
    // The item changes in place: there was no new fill since the deletion, yet colour, weight and
    // tag are back to normal.
    const Item freed = list.item("cm_3");
    EXPECT_EQ(freed->subItemForeColor(3), owner.settings.CommandWithHotkeyColor);
    EXPECT_FALSE(freed->subItemBold(3));
    EXPECT_EQ(freed->subItemTag(3).toString(), "");
}

TEST_F(EditTest, RowNotShownChangesWithoutCells)
{
    setRow(2, "---", "Ctrl + F5 = Alt + F3", "foo");
    setRow(6, "Alt + F3", "---", "---");
    // Marks row 6, because its default Alt + F3 is also the last user hotkey of row 2.
    file.MarkUsedDefaultHotkey();
    file.ShowCommands(6, false, &list); // the View category: cm_Bar only
    file.DeleteUserHotkey(2);
    file.AppendAliasHotkey("bar", 2);
    EXPECT_EQ(fields(2), "---|Ctrl + F5|foo = bar|has");
    EXPECT_EQ(fields(6), "Alt + F3|---|---|has");
    // Row 2 has no item, so its edits reach the record alone. Freeing Alt + F3 still updates the
    // shown cell of row 6, and the owner still gets the hotkey to restore.
    EXPECT_EQ(cells(2), "none");
    EXPECT_FALSE(list.item("cm_6")->subItemBold(3));
    EXPECT_EQ(owner.restoredStartMenuHotkeys, QStringList({"Alt + F3"}));
    EXPECT_TRUE(owner.coloredItems.isEmpty());
}

TEST_F(EditTest, LookupsAndLocalizedGrayKeys)
{
    setRow(2, "Ctrl + F5", "Alt + F3 = Ctrl + F6", "foo");
    setRow(3, "F2", "Alt + F3", "bar");
    // A lookup compares whole values without regard to case and returns the index of the first
    // matching row, or -1. Alt + F3 stands in rows 2 and 3, so 2 is the answer, and "Ctrl" alone
    // matches nothing.
    EXPECT_EQ(file.IsHotkeyExistInDefaultHotkeysList("ctrl + f5"), 2);
    EXPECT_EQ(file.IsHotkeyExistInUserHotkeysList("Alt + F3"), 2);
    EXPECT_EQ(file.IsHotkeyExistInUserHotkeysList("CTRL + F6"), 2);
    EXPECT_EQ(file.IsHotkeyExistInAliasHotkeysList("BAR"), 3);
    EXPECT_EQ(file.IsHotkeyExistInDefaultHotkeysList("Ctrl"), -1);
    // Rows of other kinds hold nothing a lookup finds.
    cIncFileTestPeer::MutableRecord(file, 4).DefaultHotkeys = "F12";
    cIncFileTestPeer::MutableRecord(file, 1).UserHotkeys = "F11";
    EXPECT_EQ(file.IsHotkeyExistInDefaultHotkeysList("F12"), -1);
    EXPECT_EQ(file.IsHotkeyExistInUserHotkeysList("F11"), -1);
    // A separator of letters divides the values in any case; an empty value
    // is one too.
    owner.settings.MultiHotkeySeparator = " or ";
    // With " or " as separator this text holds three values: "Alt + F4", "Ctrl + F7" and an empty
    // one at the end. The empty value is what the lookup of "" finds in row 3.
    setRow(3, "F2", "Alt + F4 OR Ctrl + F7 or ", "bar");
    EXPECT_EQ(file.IsHotkeyExistInUserHotkeysList("ctrl + f7"), 3);
    EXPECT_EQ(file.IsHotkeyExistInUserHotkeysList("Alt + F4 OR Ctrl + F7"), -1);
    EXPECT_EQ(file.IsHotkeyExistInUserHotkeysList(""), 3);
    EXPECT_EQ(file.IsHotkeyExistInUserHotkeysList("Alt + F3"), -1); // " = " divides nothing now
    // The separator is read at each lookup, so going back to " = " divides row 2 again without a
    // reload.
    owner.settings.MultiHotkeySeparator = " = ";
    EXPECT_EQ(file.IsHotkeyExistInUserHotkeysList("Ctrl + F6"), 2);
    setRow(3, "F2", "Alt + F3", "bar");

    // A hotkey built from a localized gray-key name is stored in English.
    program.defaultStrings.insert(430, "Einfg|Entf|Pos1|Ende|BildHoch|BildRunter|Leer|Rueck|Tab|Eingabe|Esc|Links|"
                                       "Rechts|Hoch|Runter");
    file.UpdateLocalizedConstants();
    file.ShowCommands(0, true, &list);
    // Both ways of storing translate Entf to Del. The record stays independent of the language,
    // and the cell turns Del back into Entf for display.
    file.AppendUserHotkey("Ctrl + Entf", 3);
    file.SetCommandUserHotkey(6, "Shift + Entf");
    EXPECT_EQ(file.GetCommandUserHotkey(3), "Alt + F3 = Ctrl + Del");
    EXPECT_EQ(file.GetCommandUserHotkey(6), "Shift + Del");
    EXPECT_EQ(list.item("cm_3")->subItem(4), "Alt + F3 = Ctrl + Entf");
}

} // namespace

namespace {

// The whole load road over the example host, two edits, a save in mode 2.
TEST_F(ListFillTest, ExampleHostEditedAndSavedByCode)
{
    // Written before ReadDefaultShortcuts so that cm_SrcTree gets the default Ctrl + D. The cell
    // tag checked below shows that this default counts as taken once the host's own hotkeys are
    // read.
    put("Program\\Data Files\\tc default hotkeys.hky", "[TC Default Hotkeys]\r\ncm_SrcTree=Ctrl + D\r\n");
    load("C:\\TC\\TOTALCMD.INC", {"C:\\TC\\usercmd.ini", "C:\\TC\\Language\\WCMD_ENG.INI"});
    // Both reads must come before the marking, which compares defaults with user hotkeys, and the
    // marking before the fill, which shows its result.
    file.ReadDefaultShortcuts();
    file.ReadCurrentShortcuts();
    file.MarkUsedDefaultHotkey();
    file.ShowCommands(0, true, &list);
    // FindCommand returns the row index, which serves both as part of the list key and as the
    // argument of the edits.
    const int tree = file.FindCommand("cm_SrcTree");
    EXPECT_EQ(list.item(QStringLiteral("cm_%1").arg(tree))->subItemTag(3).toString(), "cm_");

    file.AppendUserHotkey("Ctrl + Shift + D", tree);
    file.RemoveAliasHotkey("cmp", file.FindCommand("cm_CompareDirs"));
    ASSERT_TRUE(file.SaveHotkeys(WincmdIni, 2).has_value());
    ASSERT_TRUE(Profile->Flush().has_value());

    // The environment variable names the source folder when it is set; otherwise the path compiled
    // in through ORVANE_SOURCE_TREE is used.
    const QByteArray source = qgetenv("ORVANE_SOURCE_DIR");
    QFile expected((source.isEmpty() ? QStringLiteral(ORVANE_SOURCE_TREE) : QString::fromLocal8Bit(source))
                   + QStringLiteral("/catalogue/tests/data/wincmd-saved-mode2.ini"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    EXPECT_EQ(sandbox.readFile("c/TC/wincmd.ini"), expected.readAll());
}

} // namespace
