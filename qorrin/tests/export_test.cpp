/*
 * Turns start menu items into command list lines, puts such lines into a command list in place of
 * an older block, and renumbers the hotkey entries that refer to them. The menu tests write a
 * section to the sandbox, read it into a tree through MenuDocument and let BuildExportLines walk
 * that tree. The rewriting tests mostly pass bytes straight to RewriteCommandList through the
 * Rewrite helper; one also reads the result back with cIncFile. What ties the parts together is
 * the numbering: the code of an item is a base, 700 in most tests, plus the number of its menu
 * line.
 */
#include "qorrin/tests/QorrinTest.h"

#include "catalogue/cIncFile.h"
#include "catalogue/tests/TestOwner.h"

#include "common/globals.h"
#include "qorrin/mExport.h"
#include "qorrin/mMenuDocument.h"
#include "qorrin/tests/QuietHost.h"

#include <gtest/gtest.h>

namespace qorrin::test {
namespace {

using platform::ui::Node;

// The start menu of a [user] section, read as the window reads it.
class ExportTest : public QorrinTest {
protected:
    // Replaces the document with one read from a new file, so a test can call it with its own
    // section text. The tree is reset and the key counter set back before the section is read.
    // Text after the section may open another one, as the hotkey test does with [Shortcuts].
    MenuDocument& read(const QByteArray& section)
    {
        put(QStringLiteral("TC\\wincmd.ini"), "[user]\r\n" + section);
        document = std::make_unique<MenuDocument>(tree, host, MenuDocumentSettings());
        document->ResetTree();
        document->ResetNodeKeyCounter();
        document->ReadMenuSection(QStringLiteral("C:\\TC\\wincmd.ini"), false, 3027);
        return *document;
    }

    // The document is declared after the tree and the host it is built on, so it is destroyed
    // before them.
    platform::ui::TreeView tree;
    QuietHost host;
    std::unique_ptr<MenuDocument> document;
};

// A command, a submenu holding a command, an empty submenu, a separator, a command.
const QByteArray kMenu = "menu1=Editor\r\ncmd1=notepad.exe\r\nmenu2=-Tools\r\nmenu3=Calculator\r\ncmd3=calc.exe\r\n"
                         "menu4=--\r\nmenu5=-Empty\r\nmenu6=--\r\nmenu7=-\r\nmenu8=Shell\r\ncmd8=cmd.exe\r\n";

// The expected numbers rest on kMenu having eight menu lines. The cmd lines do not contain "menu",
// so the filter leaves just menu1 to menu8.
TEST_F(ExportTest, BlockLinesNumberAsTheMenuWriterDoes)
{
    MenuDocument& doc = read(kMenu);
    // The writer's own numbering is the one the codes follow.
    ASSERT_EQ(doc.MenuLines().filter(QStringLiteral("menu")).size(), 8);
    struct Case {
        // commandOnly drops the rows of submenus and separators but not their numbers; addCode
        // repeats the code after the caption, behind four spaces.
        bool commandOnly, addCode;
        QStringList rows;
    };
    // A submenu takes one number for its start and one for its end: Tools has 702 and 704, with
    // Calculator as 703 between them. The empty submenu gets the row 705 only, yet its end still
    // uses up 706, so the separator is 707 and Shell 708.
    const Case cases[] = {
        {false, false,
         {"cm_usermenu1=701;Editor", "cm_usermenu2=702;---------------- Tools", "cm_usermenu3=703;Calculator",
          "cm_usermenu4=704;---------------- Tools", "cm_usermenu5=705;---------------- Empty",
          "cm_usermenu7=707;---", "cm_usermenu8=708;Shell"}},
        {true, false, {"cm_usermenu1=701;Editor", "cm_usermenu3=703;Calculator", "cm_usermenu8=708;Shell"}},
        {true, true, {"cm_usermenu1=701;Editor    701", "cm_usermenu3=703;Calculator    703", "cm_usermenu8=708;Shell    708"}},
    };
    for (const Case& c : cases) {
        ExportLineOptions options;
        options.CommandOnly = c.commandOnly;
        options.AddCode = c.addCode;
        QList<int> numbered;
        // The callback gets the menu line number of a command, not its code, and is not called for
        // submenus or separators even when they have rows. That is why the same 1, 3 and 8 are
        // expected in the three cases.
        const QStringList rows = BuildExportLines(doc.mtvRootNode, options, [&](const Node&, int n) { numbered << n; });
        EXPECT_EQ(rows, c.rows) << c.commandOnly << c.addCode;
        EXPECT_EQ(numbered, (QList<int>{1, 3, 8}));
    }
    // Another prefix and code start.
    ExportLineOptions options;
    // 799 + 3 gives 802 for Calculator. It is the second row because the default options write
    // commands alone; with submenu rows the second would be Tools. An empty callback is accepted.
    options.Prefix = QStringLiteral("cm_mine");
    options.CodeBase = 799;
    EXPECT_EQ(BuildExportLines(doc.mtvRootNode, options, {}).value(1), QStringLiteral("cm_mine3=802;Calculator"));
}

TEST_F(ExportTest, LevelEndsKeptAtTheTopLevelCountAsTheHostCountsThem)
{
    // The host passes over the level ends on lines 1 and 4, but they take numbers.
    MenuDocument& doc = read("menu1=--\r\nmenu2=A\r\nmenu3=B\r\nmenu4=--\r\nmenu5=C\r\n");
    ASSERT_EQ(doc.MenuLines(), (QStringList{"menu1=--", "menu2=A", "menu3=B", "menu4=--", "menu5=C"}));
    ExportLineOptions options;
    options.LinesBefore = [&doc](const Node& node) { return doc.LinesBefore(node); };
    EXPECT_EQ(BuildExportLines(doc.mtvRootNode, options, {}),
              (QStringList{"cm_usermenu2=702;A", "cm_usermenu3=703;B", "cm_usermenu5=705;C"}));
}

TEST_F(ExportTest, ASubmenuCalledLikeTheRootIsStillASubmenu)
{
    MenuDocument& doc = read("menu1=-X\r\nmenu2=A\r\nmenu3=--\r\nmenu4=B\r\n");
    doc.mtvRootNode->child()->setText(doc.mtvRootNode->text());
    EXPECT_EQ(BuildExportLines(doc.mtvRootNode, ExportLineOptions(), {}),
              (QStringList{"cm_usermenu2=702;A", "cm_usermenu4=704;B"}));
}

TEST(ExportLines, StartMenuCodeLines)
{
    // A line counts when it starts with "cm_" in either case, with no blank before it, and the
    // number between "=" and ";" lies from 701 to 899, both included. Blanks before the number and
    // letters after it do no harm, so " 750abc" is 750, and 701.4 is rounded to 701.
    const std::pair<const char*, bool> cases[] = {
        {"cm_usermenu1=701;Editor", true},
        {"CM_Other=899;x", true},
        {"cm_usermenu1=700;x", false},
        {"cm_usermenu1=900;x", false},
        {"cm_usermenu5=705", true},         // no ";": the code runs to the end
        {"cm_x;701=702", false},            // ";" before "=": no code
        {"cm_x=701.4;x", true},             // rounded
        {"cm_x=898.5;x", true},             // a half goes to the even 898
        {"cm_x= 750abc;x", true},
        {"cm_x=;701", false},
        {"cm_x", false},
        {"em_x=701;x", false},
        {" cm_x=701;x", false},
        {"[____User____]=0", false},
    };
    for (const auto& [line, expected] : cases)
        EXPECT_EQ(IsStartMenuCodeLine(QString::fromLatin1(line), 701, 899), expected) << line;
    // The range comes from the arguments: 950 lies outside 701 to 899 but inside 900 to 999.
    EXPECT_TRUE(IsStartMenuCodeLine(QStringLiteral("cm_x=950;x"), 900, 999));
}

// The file with the old block replaced: kept lines as they were, the block
// as given.
QByteArray Rewrite(const QByteArray& file, const QStringList& rows, CommandListExport block = {})
{
    // Only null fields are filled in; a category of one blank is passed on as it is. LastCategory
    // falls back to Category, so Category has to be settled first.
    block.Category = block.Category.isNull() ? DefaultUserCommandCategory : block.Category;
    block.LastCategory = block.LastCategory.isNull() ? block.Category : block.LastCategory;
    block.LastPrefix = block.LastPrefix.isNull() ? DefaultUserCommandPrefix : block.LastPrefix;
    block.Rows = rows;
    return RewriteCommandList(file, block).Bytes;
}

const QStringList kRows = {"cm_usermenu1=701;Editor", "cm_usermenu3=703;Calculator"};
// What kRows look like once written: the default category line, then the rows, with CR LF after
// each line.
const QByteArray kBlock = "[________________User________________]=0\r\ncm_usermenu1=701;Editor\r\ncm_usermenu3=703;Calculator\r\n";

TEST(CommandListRewrite, WhereTheBlockGoesAndWhatIsRemoved)
{
    struct Case {
        const char* what;
        QByteArray file, expected;
    };
    // Besides the place of the block, the cases fix what survives. The old category line and the
    // lines with codes 701 to 899 go, while comments and blank lines between them stay, so ";
    // note" ends up behind the new block. LF and CR line ends come out as CR LF. From an old code
    // line the search goes back over comments and blank lines to a category line; in the look-back
    // case cm_A stands between, so [_File_] is not taken for the old heading and is kept.
    const Case cases[] = {
        {"no old block: just before the last category and the comments about it",
         "; head\r\n[_File_]=0\r\ncm_A=1;a\r\n\r\n; about View\r\n  [_View_]=0\r\ncm_B=2;b\r\n\r\n",
         "; head\r\n[_File_]=0\r\ncm_A=1;a\r\n\r\n" + kBlock + "; about View\r\n  [_View_]=0\r\ncm_B=2;b\r\n\r\n"},
        {"a line led by a tab is no category to the readers",
         "[_File_]=0\r\ncm_A=1;a\r\n\t[_View_]=0\r\n",
         kBlock + "[_File_]=0\r\ncm_A=1;a\r\n\t[_View_]=0\r\n"},
        {"no [ line: at the end", "; only\ncm_A=1;a\n", "; only\r\ncm_A=1;a\r\n" + kBlock},
        {"the old block in place",
         "[_File_]=0\ncm_A=1;a\n[________________User________________]=0\ncm_usermenu1=701;Old\ncm_usermenu2=702;Old2\n[_View_]=0\ncm_B=2;b\n",
         "[_File_]=0\r\ncm_A=1;a\r\n" + kBlock + "[_View_]=0\r\ncm_B=2;b\r\n"},
        {"a hand-edited category across comments and blank lines",
         "[_File_]=0\rcm_A=1;a\r[__Mine__]=0\r; note\r\rcm_usermenu1=701;Old\r[_View_]=0\r",
         "[_File_]=0\r\ncm_A=1;a\r\n" + kBlock + "; note\r\n\r\n[_View_]=0\r\n"},
        {"the look-back stops at a cm_ line",
         "[_File_]=0\r\ncm_A=1;a\r\ncm_usermenu1=701;Old\r\n",
         kBlock + "[_File_]=0\r\ncm_A=1;a\r\n"},
        {"an old block at line 1 stays there",
         "[________________User________________]=0\r\ncm_usermenu1=701;Old\r\n[_View_]=0\r\ncm_B=2;b\r\n",
         kBlock + "[_View_]=0\r\ncm_B=2;b\r\n"},
        {"start-menu codes under another name go too",
         "[_X_]=0\r\ncm_Keep=900;x\r\ncm_Other=705;x\r\n",
         kBlock + "[_X_]=0\r\ncm_Keep=900;x\r\n"},
        {"an old block standing last goes before the last category",
         "[_File_]=0\r\ncm_A=1;a\r\n[_Params_]=0\r\ncd ..=-2;up\r\n[________________User________________]=0\r\n"
         "cm_usermenu1=701;Old\r\n",
         "[_File_]=0\r\ncm_A=1;a\r\n" + kBlock + "[_Params_]=0\r\ncd ..=-2;up\r\n"},
        {"so does one that split the last category",
         "[_File_]=0\r\n[_Params_]=0\r\n[________________User________________]=0\r\ncm_usermenu1=701;Old\r\n"
         "cd ..=-2;up\r\n",
         "[_File_]=0\r\n" + kBlock + "[_Params_]=0\r\ncd ..=-2;up\r\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Rewrite(c.file, kRows), c.expected) << c.what;
}

// Each command of the command list with the category the catalogue reader
// puts it under ("" before the first category).
QMap<QString, QString> CategoriesOf(const QString& file, bool withoutParameters = false)
{
    // Reads the list with the catalogue's own reader instead of looking at the text, so a block
    // that splits a category shows up as commands filed under the wrong one. The last category
    // line met applies to the commands after it.
    orvane::test::TestOwner owner;
    cIncFile list(owner);
    list.ReadTotalcmdInc(file);
    if (withoutParameters)
        list.RemoveCommandsWithParameters();
    // Keyed by command name, so a name listed twice keeps the category of its later line.
    QMap<QString, QString> categories;
    QString category;
    for (int i = 0; i <= list.LinesCount(); ++i) {
        const int type = list.GetCommandType(i);
        if (type == CommandRecord::TypeCategory)
            category = list.GetCommandName(i);
        else if (type == CommandRecord::TypeCommand || type == CommandRecord::TypeOther)
            categories.insert(list.GetCommandName(i), category);
    }
    return categories;
}

// Shows why the block goes before the last category and not behind it. The reader sets the last
// category aside as the commands with parameters, so a block at the end would be set aside in its
// place, and one inside it would take over the commands that follow.
TEST_F(ExportTest, EveryCommandKeepsItsCategory)
{
    const std::pair<const char*, QByteArray> cases[] = {
        {"the last category has commands", "[_File_]=0\r\ncm_A=1;a\r\n[_With parameters_]=0\r\ncd \\=-1;root\r\ncd ..=-2;up\r\n"},
        {"the last category has none", "[_File_]=0\r\ncm_A=1;a\r\n[_Empty_]=0\r\n"},
        {"no category at all", "cm_A=1;a\r\ncm_B=2;b\r\n"},
    };
    for (const auto& [what, file] : cases) {
        SCOPED_TRACE(what);
        const QString before = put(QStringLiteral("TC\\before.inc"), file);
        const QString after = put(QStringLiteral("TC\\after.inc"), Rewrite(file, kRows));
        // The expected map is read from the file before the export. It must not be empty, or two
        // failed reads would compare as equal.
        QMap<QString, QString> expected = CategoriesOf(before);
        ASSERT_FALSE(expected.isEmpty());
        const QMap<QString, QString> read = CategoriesOf(after);
        // The category name is taken from the result and only checked for "User", because the
        // reader decides in what form it gives the name.
        const QString user = read.value(QStringLiteral("cm_usermenu1"));
        EXPECT_TRUE(user.contains(QStringLiteral("User"))) << user.toStdString();
        expected.insert(QStringLiteral("cm_usermenu1"), user);
        expected.insert(QStringLiteral("cm_usermenu3"), user);
        EXPECT_EQ(read, expected);
        // The last category, set aside as the commands with parameters, is
        // the same one, whole; the block stays in the catalogue.
        if (!QByteArray(file).startsWith("[")) // none to set aside
            continue;
        // The same comparison with the last category removed: the two exported commands must still
        // be there, and the commands of the original last category must be gone from both maps.
        QMap<QString, QString> shown = CategoriesOf(before, true);
        shown.insert(QStringLiteral("cm_usermenu1"), user);
        shown.insert(QStringLiteral("cm_usermenu3"), user);
        EXPECT_EQ(CategoriesOf(after, true), shown);
    }
}

TEST(CommandListRewrite, ExportingTwiceChangesNothingOutsideTheBlock)
{
    // The blanks after "cm_A=1;a" and before [_Tools_] are there to show that kept lines are not
    // trimmed. A category line led by a blank still counts as one, so the block goes before it.
    const QByteArray file = "; Commands\r\n[_File_]=0\r\ncm_A=1;a   \r\n [_Tools_]=0\r\n";
    const QByteArray once = Rewrite(file, kRows);
    EXPECT_EQ(once, "; Commands\r\n[_File_]=0\r\ncm_A=1;a   \r\n" + kBlock + " [_Tools_]=0\r\n");
    // The second export removes the block and writes the same one in the same place.
    EXPECT_EQ(Rewrite(once, kRows), once);
    // A menu without items: the old block goes, no new one comes.
    EXPECT_EQ(Rewrite(once, {}), "; Commands\r\n[_File_]=0\r\ncm_A=1;a   \r\n [_Tools_]=0\r\n");
}

TEST(CommandListRewrite, ACategoryChangedInTheDialogStillFindsTheOldBlock)
{
    CommandListExport block;
    block.Category = QStringLiteral("[____Mine____]");
    // The old heading is looked for under LastCategory and the new one written from Category, so a
    // changed name replaces the old heading instead of leaving it behind. The mid call cuts the
    // default heading off kBlock and keeps its rows.
    block.LastCategory = DefaultUserCommandCategory;
    block.IdentifyByCode = false;
    const QByteArray file = "[_A_]=0\r\n[________________User________________]=0\r\ncm_usermenu1=701;x\r\n[_B_]=0\r\n";
    EXPECT_EQ(Rewrite(file, kRows, block), "[_A_]=0\r\n[____Mine____]=0\r\n" + kBlock.mid(kBlock.indexOf("cm_")) + "[_B_]=0\r\n");
}

TEST(CommandListRewrite, ByPrefixWhenCodesDoNotIdentify)
{
    CommandListExport block;
    block.IdentifyByCode = false;
    block.LastPrefix = QStringLiteral("cm_old");
    // The old lines are chosen by the prefix cm_old alone. cm_old1 goes although 950 is out of
    // range, and cm_old2 although "foo" is no number, while cm_Other stays although 705 is a start
    // menu code.
    const QByteArray file = "[_A_]=0\r\n[________________User________________]=0\r\ncm_old1=950;x\r\ncm_old2=foo\r\n"
                            "cm_Other=705;kept\r\n[_B_]=0\r\n";
    EXPECT_EQ(Rewrite(file, kRows, block), "[_A_]=0\r\n" + kBlock + "cm_Other=705;kept\r\n[_B_]=0\r\n");
}

TEST(CommandListRewrite, AnEmptyStoredPrefixOrCategoryTakesNoLineForTheBlock)
{
    CommandListExport block;
    // A category of one blank gives no usable heading: no line of the file is taken for it, and
    // the new block comes out under the default category.
    block.Category = QString(QLatin1Char(' '));
    block.LastCategory = QString(QLatin1Char(' '));
    block.LastPrefix = QString();
    block.IdentifyByCode = false;
    const QByteArray file = "[_A_]=0\r\ncm_A=1;a\r\n";
    EXPECT_EQ(Rewrite(file, kRows, block), kBlock + "[_A_]=0\r\ncm_A=1;a\r\n");
}

TEST(CommandListRewrite, OnlyStartMenuCodesWithTheFirst199Switch)
{
    QStringList rows = kRows;
    rows << QStringLiteral("cm_usermenu200=900;Late");
    CommandListExport block;
    block.First199Only = false;
    EXPECT_TRUE(Rewrite("[_A_]=0\r\n", rows, block).contains("cm_usermenu200=900;Late\r\n"));
    EXPECT_EQ(Rewrite("[_A_]=0\r\n", rows), kBlock + "[_A_]=0\r\n");
}

TEST(CommandListRewrite, EncodingsAndBytesOfKeptLines)
{
    // ANSI: a kept line's bytes whatever they are, new lines in the code page.
    const QByteArray ansi = "[_\xC4nderung_]=0\r\ncm_A=1;\xE9t\xE9\r\n";
    // The new row is converted to the code page: é becomes the byte E9, while U+0416 has no place
    // there, becomes "?" and is reported in Unencodable. The bytes C4 and E9 of the kept lines
    // come through unchanged.
    const CommandListRewrite out = RewriteCommandList(ansi, {DefaultUserCommandCategory, DefaultUserCommandCategory,
                                                             DefaultUserCommandPrefix, true, 701, 899,
                                                             {QStringLiteral("cm_usermenu1=701;Caf\u00e9 \u0416")}, true});
    EXPECT_EQ(out.Bytes, "[________________User________________]=0\r\ncm_usermenu1=701;Caf\xE9 ?\r\n[_\xC4nderung_]=0\r\ncm_A=1;\xE9t\xE9\r\n");
    EXPECT_EQ(out.Unencodable, QStringLiteral("\u0416"));
    // UTF-8 after its mark: the mark stays first, new lines in UTF-8.
    const QByteArray utf8 = "\xEF\xBB\xBF; \xC3\xA9\r\ncm_usermenu1=701;Old\r\n";
    // With the mark in front the same letter can be written, as the bytes D0 96, and nothing is
    // reported lost. There is no category line, so the block goes to the end.
    const CommandListRewrite u = RewriteCommandList(utf8, {DefaultUserCommandCategory, DefaultUserCommandCategory,
                                                           DefaultUserCommandPrefix, true, 701, 899,
                                                           {QStringLiteral("cm_usermenu1=701;\u0416")}, true});
    EXPECT_EQ(u.Bytes, "\xEF\xBB\xBF; \xC3\xA9\r\n[________________User________________]=0\r\ncm_usermenu1=701;\xD0\x96\r\n");
    EXPECT_TRUE(u.Unencodable.isEmpty());
    // UTF-16 LE after its mark.
    const QString text = QStringLiteral("[_A_]=0\ncm_A=1;\u0416\n");
    QByteArray utf16("\xFF\xFE");
    // utf16() gives units of two bytes in the machine's own byte order, which fits the
    // little-endian mark on a little-endian machine.
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QByteArray written = RewriteCommandList(utf16, {DefaultUserCommandCategory, DefaultUserCommandCategory,
                                                         DefaultUserCommandPrefix, true, 701, 899, kRows, true}).Bytes;
    ASSERT_TRUE(written.startsWith("\xFF\xFE"));
    // Skips the two bytes of the mark and halves the remaining length, since fromUtf16 counts
    // units and not bytes.
    const QString back = QString::fromUtf16(reinterpret_cast<const char16_t*>(written.constData() + 2), (written.size() - 2) / 2);
    EXPECT_EQ(back, QString::fromLatin1(kBlock) + QStringLiteral("[_A_]=0\r\ncm_A=1;\u0416\r\n"));
}

TEST_F(ExportTest, HotkeyReferencesAsOneTable)
{
    read(kMenu
         + "[Shortcuts]\r\nC+1=$2BD\r\nC+2=701\r\nC+3=CM_USERMENU1\r\nC+4=cm_SrcTree\r\nC+5=900\r\nC+6=$384\r\n"
              "C+7=cm_usermenu3\r\nC+8=  $2c4  \r\nC+9=cm_usermenu50\r\n");
    HotkeyReferences refs;
    refs.ReadSection(QStringLiteral("Shortcuts"), QStringLiteral("C:\\TC\\wincmd.ini"), DefaultUserCommandPrefix, 701, 899,
                     document->MenuItemsCount);
    EXPECT_TRUE(refs.Found);
    EXPECT_EQ(refs.Form, 1); // of the last recognised, cm_usermenu50, which names no line read
    QStringList seen;
    for (const HotkeyReference& r : refs.References)
        seen << r.Key + QLatin1Char(':') + QString::number(r.Record);
    EXPECT_EQ(seen, (QStringList{"C+1:1", "C+2:1", "C+3:1", "C+7:3", "C+8:8"}));

    // The entries moved: line 1 is now line 3, line 3 is line 1, line 8 is 9.
    refs.Renumber(1, 3, DefaultUserCommandPrefix, 700);
    refs.Renumber(3, 1, QStringLiteral("cm_mine"), 700);
    refs.Renumber(8, 9, DefaultUserCommandPrefix, 700);
    QStringList values;
    for (const HotkeyReference& r : refs.References)
        values << r.NewValue;
    EXPECT_EQ(values, (QStringList{"$2BF", "703", "cm_usermenu3", "cm_mine1", "$2C5"}));
    // A value for a line without an entry of its own takes the form in Form, which is here the
    // name.
    EXPECT_EQ(refs.NewValue(3, DefaultUserCommandPrefix, 700), QStringLiteral("cm_usermenu3"));
}

} // namespace
} // namespace qorrin::test
