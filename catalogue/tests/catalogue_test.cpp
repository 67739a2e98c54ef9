/*
 * Checks how the catalogue reads command files and user-command files, builds its category list,
 * finds rows and gives them out. Input comes from the example host's files or from small files a
 * test writes, and goes through a cIncFile whose TestOwner supplies icon keys and display
 * settings. Rows and categories are flattened to texts, so one comparison covers a whole row. The
 * counts of rows and categories are the last valid index, not a size: -1 stands for none.
 */
#include "catalogue/cIncFile.h"
#include "catalogue/tests/TestOwner.h"
#include "common/frmProgress.h"
#include "testsupport/editor/HostFixture.h"
#include "common/tests/printers.h"

#include <gtest/gtest.h>

namespace {

using orvane::test::HostFixture;
using orvane::test::TestOwner;

// A row as one text: type, name, code, description, icon key and the three
// hotkey fields, so that a whole row compares at once.
QString RowText(const cIncFile& file, int index)
{
    // The ninth field reads "flag" when either hotkey flag is set, so a row text that ends in "|"
    // also proves that both are clear.
    const CommandRecord& r = cIncFileTestPeer::Record(file, index);
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(r.Type)
        .arg(r.Name, r.Code, r.Description, r.IconKey, r.DefaultHotkeys, r.UserHotkeys, r.Aliases)
        .arg(r.HasHotkey || r.DefaultHotkeyUsed ? QStringLiteral("flag") : QString());
}

QStringList AllRows(const cIncFile& file)
{
    QStringList rows;
    for (int i = 0; i <= file.LinesCount(); ++i)
        rows << RowText(file, i);
    return rows;
}

QStringList CategoryList(const cIncFile& file)
{
    QStringList entries;
    for (int i = 0; i <= file.CategoryListCount(); ++i)
        entries << file.GetCategoryIndex(i) + QLatin1Char(';') + file.GetCategoryName(i);
    return entries;
}

// The example host in C:\TC\, the program "Fennox" with its reading text.
class CatalogueTest : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        program.section = program.title = QStringLiteral("Fennox");
        program.defaultStrings.insert(3250, QStringLiteral("Reading... Please wait."));
    }
    void TearDown() override
    {
        // Reading leaves the progress window open, so it is closed here, before the host fixture
        // is taken down.
        UnloadProgressWindow();
        HostFixture::TearDown();
    }

    // A command file of these bytes, a new file each time.
    QString commandFile(const QByteArray& bytes)
    {
        // The running number gives test0.inc, test1.inc and so on, so a second file in one test
        // does not replace the first.
        return put(QStringLiteral("TC\\test%1.inc").arg(m_next++), bytes);
    }
    // The example host's file with its CR LF ends made LF only.
    QString lfCopy(const QString& relative)
    {
        QByteArray bytes = sandbox.readFile(QStringLiteral("c/TC/") + relative);
        // Without CR LF in the source the copy would equal it and the comparison would prove
        // nothing.
        EXPECT_TRUE(bytes.contains("\r\n"));
        bytes.replace("\r\n", "\n");
        // The copy keeps its file name, since the category row of a user-command file is named
        // after it; only the folder differs.
        return put(QStringLiteral("TC\\lf\\") + QString(relative).replace(QLatin1Char('/'), QLatin1Char('\\')), bytes);
    }

    // The load road's reading steps.
    void load(const QString& commands, const QStringList& userCommandFiles)
    {
        // The order matters: the removal drops the last category, so it must come before the
        // user-command files add theirs, and the category list holds row numbers, so it is built
        // when the rows are final.
        file.ReadTotalcmdInc(commands);
        file.RemoveCommandsWithParameters();
        for (const QString& userCommands : userCommandFiles)
            file.ReadExtendedCommand(userCommands);
        file.CreateCategoryList();
    }

    TestOwner owner;
    // The catalogue refers to the owner, so the owner is declared first and destroyed last.
    cIncFile file{owner};

private:
    int m_next = 0;
};

TEST_F(CatalogueTest, ExampleHostLoads)
{
    // The last index 56 means 57 rows: 49 from the command file, 1 + 4 from usercmd.ini (49 to 53)
    // and 1 + 2 from WCMD_ENG.INI (54 to 56).
    load("C:\\TC\\TOTALCMD.INC", {"C:\\TC\\usercmd.ini", "C:\\TC\\Language\\WCMD_ENG.INI"});

    // 49 rows of the command file before its last category, then each
    // user-command file's category and sections.
    ASSERT_EQ(file.LinesCount(), 56);
    EXPECT_EQ(RowText(file, 0), "3|||; Internal commands of the example host installation.|||||");
    EXPECT_EQ(RowText(file, 3), "4|File||[_____File_____]=0|||||");
    EXPECT_EQ(RowText(file, 4), "0|cm_SetAttrib|502|Change the attributes of the selected files|a3|---|---|---|");
    // TestOwner has an icon of its own for code 300 alone; the other commands get its key for no
    // hotkey, a3.
    EXPECT_EQ(RowText(file, file.FindCommand("cm_SrcComments")),
              "0|cm_SrcComments|300|Source panel: show file comments|b7|---|---|---|");
    EXPECT_EQ(RowText(file, 48), "3|||; The last category holds commands that take parameters.|||||");
    EXPECT_EQ(RowText(file, 49), "4|usercmd.ini||[____usercmd.ini____]|||||");
    EXPECT_EQ(RowText(file, 50), "1|em_notes||Open the file under the cursor in the text editor|a3|---|---|---|");
    EXPECT_EQ(RowText(file, 53), "1|em_compare||Compare the two marked files|a3|---|---|---|");
    EXPECT_EQ(RowText(file, 54), "4|WCMD_ENG.INI||[____WCMD_ENG.INI____]|||||");
    EXPECT_EQ(RowText(file, 56), "1|em_menu_settings||Open the folder of the settings files|a3|---|---|---|");
    EXPECT_EQ(file.FindCommand("cd .."), -1); // the commands with parameters are gone

    EXPECT_EQ(CategoryList(file),
              QStringList({";All", "3;File", "12;View", "21;Selection", "27;Commands", "34;Network",
                           "39;Configuration", "44;Help", "49;usercmd.ini", "54;WCMD_ENG.INI"}));
    EXPECT_EQ(file.CategoryListCount(), 9);
}

TEST_F(CatalogueTest, LfOnlyFilesGiveTheSameRows)
{
    load("C:\\TC\\TOTALCMD.INC", {"C:\\TC\\usercmd.ini"});
    const QStringList crlfRows = AllRows(file);
    ASSERT_EQ(crlfRows.size(), 54);
    const QStringList crlfCategories = CategoryList(file);

    cIncFile lfFile(owner);
    lfFile.ReadTotalcmdInc(lfCopy("TOTALCMD.INC"));
    lfFile.RemoveCommandsWithParameters();
    lfFile.ReadExtendedCommand(lfCopy("usercmd.ini"));
    lfFile.CreateCategoryList();

    const QStringList lfRows = AllRows(lfFile);
    ASSERT_EQ(lfRows.size(), crlfRows.size());
    EXPECT_EQ(lfRows, crlfRows);
    EXPECT_EQ(CategoryList(lfFile), crlfCategories);
}

TEST_F(CatalogueTest, ClassifiesCommandFileLines)
{
    struct Row {
        const char* line;
        const char* row; // type|name|code|description|icon|default|user|aliases|flags
    };
    // In this table a name beginning with cm_ in either case gives type 0, a leading ";" type 3, a
    // leading "[" type 4 and the rest type 2. In "cm_Foo;x=1" the "=" follows the ";", so the name
    // runs up to the "=", the description starts after the ";" and the code stays empty. A
    // category line without its closing part still makes a category row, with an empty name.
    const std::vector<Row> rows = {
        {"cm_Foo=300;Foo text", "0|cm_Foo|300|Foo text|b7|---|---|---|"},
        {"cm_Foo", "0|cm_Foo|||a3|---|---|---|"},
        {"cm_Foo=12", "0|cm_Foo|12||a3|---|---|---|"},
        {"cm_Foo;x=1", "0|cm_Foo;x||x=1|a3|---|---|---|"},
        {"CM_Foo=1;x", "0|CM_Foo|1|x|a3|---|---|---|"},
        {"   cm_Pad = 5 ;  spaced out  ", "0|cm_Pad|5|spaced out|a3|---|---|---|"},
        {"=5;x", "2||5|x|a3|---|---|---|"},
        {"cd ..=-2;Parent folder", "2|cd ..|-2|Parent folder|a3|---|---|---|"},
        {"-----", "2|-----|||a3|---|---|---|"},
        {"; a comment = 1", "3|||; a comment = 1|||||"},
        {"[____ Net ____]=0", "4|Net||[____ Net ____]=0|||||"},
        {"[____File", "4|||[____File|||||"},
    };
    QByteArray bytes = "   \r\n\r\n";
    for (const Row& row : rows)
        bytes += QByteArray(row.line) + "\r\n";
    file.ReadTotalcmdInc(commandFile(bytes));

    ASSERT_EQ(file.LinesCount(), static_cast<int>(rows.size()) - 1);
    for (int i = 0; i < static_cast<int>(rows.size()); ++i)
        EXPECT_EQ(RowText(file, i), rows[i].row) << rows[i].line;
}

TEST_F(CatalogueTest, BlankCommandFileGivesAnEmptyCatalogue)
{
    EXPECT_EQ(file.LinesCount(), -1); // before the first reading
    // CR LF, a lone LF and a lone CR all end lines here, and lines of blanks add no row.
    file.ReadTotalcmdInc(commandFile("  \r\n\n   \r"));
    EXPECT_EQ(file.LinesCount(), -1);
    file.RemoveCommandsWithParameters();
    EXPECT_EQ(file.LinesCount(), -1);
    file.ReadExtendedCommand("C:\\TC\\usercmd.ini");
    EXPECT_EQ(file.GetCommandType(0), CommandRecord::TypeCategory);

    file.ReadTotalcmdInc("C:\\TC\\missing.inc"); // unreadable: empty again
    EXPECT_EQ(file.LinesCount(), -1);
}

TEST_F(CatalogueTest, RemoveCommandsWithParametersDropsTheLastCategory)
{
    // Rows 2 to 4, from [_B_] to the end, go, which leaves 1 as the last index.
    file.ReadTotalcmdInc(commandFile("[_A_]=0\r\ncm_A=1;a\r\n[_B_]=0\r\ncm_B=2;b\r\ncd ..=-2;up\r\n"));
    file.RemoveCommandsWithParameters();
    EXPECT_EQ(file.LinesCount(), 1);
    EXPECT_EQ(file.GetCommandName(1), "cm_A");

    // Without any category line every row stays.
    file.ReadTotalcmdInc(commandFile("cm_A=1;a\r\ncm_B=2;b\r\n"));
    file.RemoveCommandsWithParameters();
    EXPECT_EQ(file.LinesCount(), 1);
}

TEST_F(CatalogueTest, UserCommandFiles)
{
    file.ReadTotalcmdInc(commandFile("cm_A=1;a\r\n"));
    file.ReadExtendedCommand("C:\\TC\\none\\missing.ini");
    const QString empty = put("TC\\empty.ini", "");
    file.ReadExtendedCommand(empty);
    // The description is the menu text if that key is there, even when empty; else the file name
    // from cmd, so C:\Tools\viewer.exe gives viewer.exe; else the section name.
    const QString odd = put("TC\\odd.ini",
                            "[em_blank]\r\nmenu=\r\ncmd=x.exe\r\n"
                            "[em_cmd]\r\ncmd=C:\\Tools\\viewer.exe\r\n"
                            "[nothing]\r\nparam=1\r\n");
    file.ReadExtendedCommand(odd);

    // mid(1) skips the cm_A row. A missing or empty file still adds its category row.
    EXPECT_EQ(AllRows(file).mid(1),
              QStringList({"4|missing.ini||[____missing.ini____]|||||", "4|empty.ini||[____empty.ini____]|||||",
                           "4|odd.ini||[____odd.ini____]|||||", "1|em_blank|||a3|---|---|---|",
                           "1|em_cmd||viewer.exe|a3|---|---|---|", "1|nothing||nothing|a3|---|---|---|"}));
    // The code field of a user command is empty in the row text, yet both code getters return its
    // name.
    EXPECT_EQ(file.GetCommandCode(5), "em_cmd");
    EXPECT_EQ(file.GetCommandHexCode(5), "em_cmd");
}

TEST_F(CatalogueTest, GrowsPastItsFirstRoom)
{
    QByteArray bytes;
    for (int i = 1; i <= 1002; ++i)
        bytes += QStringLiteral("cm_C%1=%1;command %1\r\n").arg(i).toLatin1();
    // 101 categories in the user-command files.
    file.ReadTotalcmdInc(commandFile(bytes));
    ASSERT_EQ(file.LinesCount(), 1001);
    EXPECT_EQ(file.GetCommandName(0), "cm_C1");
    EXPECT_EQ(file.GetCommandName(1000), "cm_C1001");
    EXPECT_EQ(file.GetCommandName(1001), "cm_C1002");
    EXPECT_EQ(file.FindCommand("1002"), 1001);

    // Each file adds just its category row, at 1002 to 1102, so category 101, cat100.ini, lies in
    // row 1102.
    for (int i = 0; i < 101; ++i)
        file.ReadExtendedCommand(QStringLiteral("C:\\TC\\cat%1.ini").arg(i));
    file.CreateCategoryList();
    ASSERT_EQ(file.CategoryListCount(), 101);
    EXPECT_EQ(file.GetCategoryIndex(101), "1102");
    EXPECT_EQ(file.GetCategoryName(101), "cat100.ini");
    EXPECT_EQ(file.GetCategoryName(1), "cat0.ini");
}

TEST_F(CatalogueTest, FindCommand)
{
    file.ReadTotalcmdInc(commandFile("; x\r\n"
                                     "[_Cat_]=0\r\n"
                                     "cm_Foo=300;foo\r\n"
                                     "cm_Big=32768;big\r\n"
                                     "cm_Foo=301;second of the name\r\n"
                                     "Foo=0;other row named Foo\r\n"
                                     "0=7;a row named 0\r\n"));
    file.ReadExtendedCommand(put("TC\\u.ini", "[em_x]\r\ncmd=a.exe\r\n"));
    // Hexadecimal $12c is 1*256 + 2*16 + 12 = 300 and finds row 2. Decimal codes compare as text,
    // so "0300" finds nothing. Of the two rows named cm_Foo the first wins. The text "0" finds row
    // 6 by its name, not row 5 by its code. A word after the name is ignored for "Foo bar" but not
    // for "cm_Foo bar".
    const std::vector<std::pair<QString, int>> rows = {
        {"$12c", 2},   {"$12C", 2}, {"$8000", 3}, {"300", 2},         {"300 x", -1},
        {"0300", -1},  {"em_x", 8}, {"EM_X", 8},  {"cm_foo", 2},      {"cm_Foo bar", -1},
        {"Foo bar", 5}, {"0", 6},   {"Cat", 1},   {"cm_Missing", -1}, {"999", -1},
        {"7", 6},      {"", -1},    {"  ", -1},
    };
    for (const auto& [text, row] : rows)
        EXPECT_EQ(file.FindCommand(text), row) << text.toStdString();
}

TEST_F(CatalogueTest, CodesAndHexCodes)
{
    file.ReadTotalcmdInc(commandFile("cm_A=300;a\r\ncm_B;b\r\ncm_C=2147483647;c\r\ncd ..=-2;d\r\n"));
    file.ReadExtendedCommand(put("TC\\u.ini", "[em_x]\r\ncmd=a.exe\r\n"));
    EXPECT_EQ(file.GetCommandCode(0), "300");
    EXPECT_EQ(file.GetCommandHexCode(0), "$12C");
    // A row without a code reads as $0, a value that stands in no row here, and the loop below
    // leaves it out.
    EXPECT_EQ(file.GetCommandHexCode(1), "$0");
    EXPECT_EQ(file.GetCommandHexCode(2), "$7FFFFFFF");
    // Negative codes show as 32-bit two's complement: 4294967296 - 2 = $FFFFFFFE.
    EXPECT_EQ(file.GetCommandHexCode(3), "$FFFFFFFE");
    EXPECT_EQ(file.GetCommandCode(5), "em_x");
    EXPECT_EQ(file.GetCommandHexCode(5), "em_x");
    // Every hexadecimal code is found again.
    for (int i : {0, 2, 3})
        EXPECT_EQ(file.FindCommand(file.GetCommandHexCode(i)), i);
}

TEST_F(CatalogueTest, CategoryListEntries)
{
    file.ReadTotalcmdInc(commandFile("[__A__]=0\r\ncm_A=1;a\r\n[____ Net ____]=0\r\n"));
    EXPECT_EQ(file.CategoryListCount(), -1); // not built yet
    file.CreateCategoryList();
    EXPECT_EQ(file.GetCategoryIndex(0), QString());
    EXPECT_EQ(file.GetCategoryName(0), "All");
    // The category in row 2 is read as "Net": brackets, underscores and blanks around the name
    // fall away.
    EXPECT_EQ(CategoryList(file), QStringList({";All", "0;A", "2;Net"}));
    EXPECT_EQ(file.GetCategoryCaption("[____ Net ____]"), "Net");
    EXPECT_EQ(file.GetCategoryCaption("[____ Net"), QString());
}

TEST_F(CatalogueTest, RowAccessorsAndSettings)
{
    // Without quotes the blank at the end of the value is lost; with quotes the one at the start
    // is kept.
    putSettings("[Fennox]\r\nCategoryLeftString=<< \r\nCategoryRightString=\" >>\"\r\n");
    file.ReadTotalcmdInc(commandFile("cm_A=1;a\r\n"));
    EXPECT_EQ(file.CategoryLeftString(), "<<");
    EXPECT_EQ(file.CategoryRightString(), " >>");

    file.SetCommandAliasHotkey(0, "pgup");
    file.SetCommandUserHotkey(0, "Ctrl + F5");
    file.SetCommandDefaultHotkeyUsed(0, true);
    file.SetCommandHasHotkey(0, true);
    EXPECT_EQ(file.GetCommandAliasHotkey(0), "pgup"); // aliases unchanged
    EXPECT_EQ(file.GetCommandUserHotkey(0), "Ctrl + F5");
    EXPECT_TRUE(file.GetCommandHasHotkey(0));
    EXPECT_TRUE(cIncFileTestPeer::Record(file, 0).DefaultHotkeyUsed);
    EXPECT_EQ(file.GetCommandDefaultHotkey(0), "---");

    // Outside the rows: empty reads, no writes.
    file.SetCommandUserHotkey(1, "x");
    file.SetCommandHasHotkey(-1, true);
    EXPECT_EQ(file.GetCommandUserHotkey(1), QString());
    EXPECT_FALSE(file.GetCommandHasHotkey(-1));
    EXPECT_EQ(file.GetCommandType(1), -1);
    EXPECT_EQ(file.LinesCount(), 0);

    // The undefined text in force at the reading.
    owner.settings.UndefinedHotkey = "none";
    file.ReadTotalcmdInc(commandFile("cm_A=1;a\r\n"));
    EXPECT_EQ(file.GetCommandUserHotkey(0), "none");
    EXPECT_FALSE(file.GetCommandHasHotkey(0));
}

TEST_F(CatalogueTest, ReadingShowsTheProgressWindow)
{
    // A QPointer becomes null when its window is deleted, so the check after the reading shows
    // that the window still exists.
    QPointer<frmProgress> progress = &ProgressWindow();
    file.ReadTotalcmdInc("C:\\TC\\TOTALCMD.INC");
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->isVisible()); // the caller closes it
    EXPECT_EQ(progress->windowTitle(), "Reading... Please wait.");
}

} // namespace
