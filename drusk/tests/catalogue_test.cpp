/*
 * Checks the command catalogue: how lines of a command file become rows, how rows are found,
 * translated, ticked and shown in a list, and how an open menu keeps its commands when the
 * catalogue is read again. Rows are numbered from 0, and a menu item bound to a row carries that
 * number after the semicolon in its key. Rows in turn hold the keys of the items using them. A
 * reload therefore concerns both sides, which the tests follow through the catalogue, the
 * document's tree and the calls the window recorded.
 */
#include "drusk/tests/DruskFixture.h"

#include "drusk/mCatalogueLoad.h"
#include "drusk/mHotkeyTexts.h"
#include "drusk/mProgramSettings.h"
#include "platform/ui/listview.h"

#include <gtest/gtest.h>

namespace {

using orvane::test::DruskFixture;

// Joins type, name, code, default description, menu description and icon key with bars, or gives
// "none" for an index without a row. The five strings go into one arg call, which fills its
// markers in one pass, so a %3 within a text is not taken for a marker.
QString RowText(const drusk::cIncFile& file, int index)
{
    const drusk::MenuCommandRecord* r = file.Record(index);
    if (!r)
        return QStringLiteral("none");
    return QStringLiteral("%1|%2|%3|%4|%5|%6")
        .arg(r->CommandType)
        .arg(r->CommandName, r->CommandCode, r->DefaultDescription, r->MenuDescription, r->IconKey);
}

class DruskCatalogueTest : public DruskFixture {
protected:
    QString commandFile(const QByteArray& bytes) { return put(QStringLiteral("TC\\c%1.inc").arg(m_n++), bytes); }
    int m_n = 0;
};

TEST_F(DruskCatalogueTest, LineForms)
{
    catalogue.ReadTotalcmdInc(commandFile("; note\r\n[____File____]=0\r\n  cm_SrcComments=300;Show comments  \r\n"
                                          "CM_Upper=5;up\r\ncm_Foo\r\ncm_Foo=12\r\ncm_A;b=c\r\n\r\nother=7;x\r\n"
                                          "[____Last____]=0\r\ncm_WithParam=9;p\r\n;tail\r\n"));
    // Blanks around a line go, and an empty line makes no row. In cm_A;b=c the name runs up to the
    // equals sign and the description starts after the first semicolon, so they overlap as cm_A;b
    // and b=c, with no code.
    const QStringList expected = {
        "3|||; note||",
        "4|File||[____File____]=0||",
        "0|cm_SrcComments|300|Show comments|Show comments|b7",
        "0|CM_Upper|5|up|up|a5",
        "0|cm_Foo||||a5",
        "0|cm_Foo|12|||a5",
        "0|cm_A;b||b=c|b=c|a5",
        "2|other|7|x||a5",
        "4|Last||[____Last____]=0||",
        "0|cm_WithParam|9|p|p|a5",
        "3|||;tail||",
    };
    // LinesCount is the index of the last row: 11 rows give 10.
    ASSERT_EQ(catalogue.LinesCount(), expected.size() - 1);
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(RowText(catalogue, i), expected[i]) << i;
    // Counts the cm_ rows, five before the last category and cm_WithParam in it; the row named
    // other, of type 2, is not counted.
    EXPECT_EQ(catalogue.CommandCount(), 6);

    // The last category goes with everything after it, rows 8 to 10, also the comment at the end.
    // Rows 0 to 7 stay, and CommandCount remains 6 as the reading left it.
    catalogue.RemoveCommandsWithParameters();
    EXPECT_EQ(catalogue.LinesCount(), 7);
    EXPECT_EQ(catalogue.CommandsWithParameters(), "[____Last____]=0\r\ncm_WithParam=9;p\r\n;tail\r\n");
    EXPECT_EQ(catalogue.CommandCount(), 6);
    EXPECT_EQ(catalogue.FindCommand("cm_WithParam"), -1);

    // Without categories nothing is set aside.
    catalogue.ReadTotalcmdInc(commandFile("cm_A=1;a\r\ncm_B=2;b\r\n"));
    catalogue.RemoveCommandsWithParameters();
    // The second reading has replaced the earlier rows, so there are two rows and the last index
    // is 1.
    EXPECT_EQ(catalogue.LinesCount(), 1);
    EXPECT_TRUE(catalogue.CommandsWithParameters().isEmpty());
}

TEST_F(DruskCatalogueTest, FindCommandAndCodes)
{
    catalogue.ReadTotalcmdInc(commandFile("cm_Copy=300;c\r\ncm_Other=300;dup\r\ncm_Neg=-5;n\r\ncd=0;x\r\n"
                                          "0=7;zero name\r\n"));
    catalogue.ReadExtendedCommand(put("TC\\u.ini", "[em_x]\r\ncmd=a.exe\r\n[em_Y]\r\nmenu=\r\n[em_z]\r\n"));
    // Names are tried before codes: 0 finds the row named 0, not cd, whose code is 0. Of two rows
    // with code 300 the first is found. Decimal codes compare as text, so 0300 finds nothing; a $
    // number is read as 32 bits, so $FFFFFFFB is -5, and one without hexadecimal digits counts as
    // 0. For "cd c:\" the part before the blank is enough.
    const std::vector<std::pair<QString, int>> rows = {
        {"cm_copy", 0}, {"CM_COPY", 0}, {"300", 0}, {"$12C", 0}, {"$12c", 0}, {"0300", -1}, {"$FFFFFFFB", 2},
        {"-5", 2}, {"cd c:\\", 3}, {"cd", 3}, {"0", 4}, {"$", 4}, {"$zz", 4}, {"em_x", 6}, {"EM_X", 6},
        {"em_none", -1}, {"", -1}, {"cm_", -1}, {"7", 4},
    };
    for (const auto& [name, row] : rows)
        EXPECT_EQ(catalogue.FindCommand(name), row) << name.toStdString();

    EXPECT_EQ(catalogue.GetCommandHexCode(0), "$12C");
    EXPECT_EQ(catalogue.GetCommandHexCode(2), "$FFFFFFFB");
    EXPECT_EQ(catalogue.GetCommandCode(0), "300");
    // A user command has no number, so both code getters give its name. It is row 6 because the
    // ini file's category took row 5.
    EXPECT_EQ(catalogue.GetCommandCode(6), "em_x");
    EXPECT_EQ(catalogue.GetCommandHexCode(6), "em_x");
    // menu present (also empty), else cmd's file name, else the section's.
    EXPECT_EQ(catalogue.GetCommandDefaultDescription(6), "a.exe");
    EXPECT_EQ(catalogue.GetCommandDefaultDescription(7), "");
    EXPECT_EQ(catalogue.GetCommandDefaultDescription(8), "em_z");
    EXPECT_EQ(catalogue.CommandCount(), 6);

    // Lookups follow appended rows and names a translation changes.
    catalogue.ReadExtendedCommand("C:\\TC\\missing.ini");
    // A file that is not there still adds its category row.
    EXPECT_EQ(RowText(catalogue, 9), "4|missing.ini||[____missing.ini____]||");
    EXPECT_EQ(catalogue.LinesCount(), 9);
}

TEST_F(DruskCatalogueTest, TranslationAndRemovingTheCompanionsCommands)
{
    const int before = catalogue.CommandCount();
    // Keys are category names, compared ignoring case, or command codes. The first of the two
    // lines for File wins. A blank after the equals sign is kept, quotes around a text are taken
    // off, and the byte E4 is read as ä.
    catalogue.TranslateTotalcmdIncFile(put("TC\\t.inc", "all=Alle\r\nfile=Datei\r\nFile=Zweite\r\n"
                                                         "300= Copy\r\n523=\"Alle w\xE4hlen\"\r\nno equals\r\n"
                                                         "99999=nothing\r\n"));
    EXPECT_EQ(catalogue.GetCategoryName(0), "Alle");
    EXPECT_EQ(catalogue.GetCategoryName(1), "Datei");
    EXPECT_EQ(catalogue.GetCommandName(catalogue.GetCategoryIndex(1).toInt()), "Datei");
    const int comments = catalogue.FindCommand("300");
    EXPECT_EQ(catalogue.GetCommandDefaultDescription(comments), " Copy");
    EXPECT_EQ(catalogue.GetCommandMenuDescription(comments), " Copy");
    EXPECT_EQ(catalogue.GetCommandDefaultDescription(catalogue.FindCommand("523")), QStringLiteral("Alle w\u00E4hlen"));
    catalogue.TranslateTotalcmdIncFile("C:\\TC\\none.inc"); // nothing

    // Drops only the commands of the menu's companion file, two here, and leaves an empty
    // Untitled.ini category in their place. em_notes of usercmd.ini stays.
    catalogue.RemoveExtendedCommands();
    const int last = catalogue.LinesCount();
    EXPECT_EQ(RowText(catalogue, last), "4|Untitled.ini||[____Untitled.ini____]||");
    EXPECT_EQ(catalogue.CommandCount(), before - 2);
    EXPECT_EQ(catalogue.FindCommand("em_menu_notes"), -1);
    EXPECT_NE(catalogue.FindCommand("em_notes"), -1);
}

TEST_F(DruskCatalogueTest, MarksAndIcons)
{
    const int row = catalogue.FindCommand("cm_SrcComments");
    catalogue.SetCommandExistInMenu(row, true);
    catalogue.SetCommandTreeNodeKey(row, "cm_5;x");
    catalogue.SetCommandMenuDescription(row, "&Comments");
    // While internal icons are hidden, the ticked row shows a4 in place of b7; showing them again
    // brings b7 back.
    catalogue.HideInternalCommandIcons();
    EXPECT_EQ(catalogue.GetCommandIconKey(row), "a4");
    catalogue.ShowInternalCommandIcons();
    EXPECT_EQ(catalogue.GetCommandIconKey(row), "b7");
    const int user = catalogue.FindCommand("em_notes");
    catalogue.SetCommandIconKey(user, "a4");
    // Clears the tick and the item key and puts the default description back; the user row's a4
    // returns to a5, but the host icon b7 stays.
    catalogue.UncheckAllCommandList();
    EXPECT_FALSE(catalogue.GetCommandExistInMenu(row));
    EXPECT_EQ(catalogue.GetCommandTreeNodeKey(row), "");
    EXPECT_EQ(catalogue.GetCommandMenuDescription(row), catalogue.GetCommandDefaultDescription(row));
    EXPECT_EQ(catalogue.GetCommandIconKey(user), "a5");
    EXPECT_EQ(catalogue.GetCommandIconKey(row), "b7");
}

TEST_F(DruskCatalogueTest, ShowCommandsFillsTheList)
{
    platform::ui::ListView list;
    list.setObjectName("ListView1");
    for (int c = 0; c < 4; ++c)
        list.addColumn(QString::number(c));
    const int comments = catalogue.FindCommand("cm_SrcComments");
    catalogue.SetCommandExistInMenu(comments, true);
    // The key has the form of a tree item's key, with the row after the semicolon. The list takes
    // it over as the key of its own item, by which it is looked up below.
    catalogue.SetCommandTreeNodeKey(comments, "cm_9;" + QString::number(comments));
    catalogue.SetCommandMenuDescription(comments, "&Comments");

    list.setSorted(true);
    catalogue.ShowCommands(0, true, list);
    EXPECT_FALSE(list.sorted());
    EXPECT_EQ(list.item(1)->text(), "; Internal commands of the example host installation.");
    EXPECT_EQ(list.item(1)->tag().toString(), "ci");
    EXPECT_TRUE(list.item(1)->bold());
    // List items count from 1 and rows from 0, so item 4 is row 3, which its key cm_3 names.
    const auto file = list.item(4);
    EXPECT_EQ(file->text(), "File");
    EXPECT_EQ(file->tag().toString(), "cb");
    EXPECT_EQ(file->key(), "cm_3");
    const auto attrib = list.item(5);
    EXPECT_EQ(attrib->text(), "Change the attributes of the selected files");
    EXPECT_EQ(attrib->subItem(1), "cm_SetAttrib");
    EXPECT_EQ(attrib->subItem(2), "502");
    // The code is padded with zeros to ten digits, so comparing as text puts 502 before 1000.
    EXPECT_EQ(attrib->subItem(3), "0000000502");
    EXPECT_EQ(attrib->tag().toInt(), 4);
    EXPECT_EQ(attrib->key(), "cm_4");
    // Grey marks a command that is not in the menu; one that is shows in dark blue with the menu's
    // caption.
    EXPECT_EQ(attrib->foreColor(), QColor(192, 192, 192));
    EXPECT_EQ(catalogue.GetCommandListItemKey(4), "cm_4");
    const auto inMenu = list.item("cm_9;" + QString::number(comments));
    ASSERT_TRUE(inMenu);
    EXPECT_EQ(inMenu->text(), "&Comments");
    EXPECT_EQ(inMenu->foreColor(), QColor(0, 0, 160));
    EXPECT_EQ(inMenu->smallIcon().toString(), "b7");
    const auto user = list.item("cm_" + QString::number(catalogue.FindCommand("em_notes")));
    ASSERT_TRUE(user);
    EXPECT_EQ(user->subItem(3), "em_notes");
    EXPECT_EQ(user->subItem(2), "");
    // Every row but the other lines (none here) shows.
    EXPECT_EQ(list.count(), catalogue.LinesCount() + 1);

    // One category: from the row after it up to the next category.
    const int view = catalogue.GetCategoryIndex(2).toInt();
    catalogue.ShowCommands(view + 1, false, list);
    EXPECT_EQ(list.count(), 8);
    EXPECT_EQ(list.item(1)->subItem(1), "cm_SrcThumbs");

    // Sorted: no comment and no category rows.
    catalogue.Look.SortedList = 1;
    catalogue.ShowCommands(0, true, list);
    EXPECT_EQ(list.count(), catalogue.CommandCount());
}

// The items holding a command: keys compare ignoring case, in the order
// they came; many items of one command stay cheap to add.
TEST_F(DruskCatalogueTest, CommandHolders)
{
    const int row = catalogue.FindCommand("cm_SrcTree");
    catalogue.AddCommandHolder(row, "cm_1;5");
    catalogue.AddCommandHolder(row, "CM_1;5");
    catalogue.AddCommandHolder(row, "cm_2;5");
    for (int i = 0; i < 50000; ++i)
        catalogue.AddCommandHolder(row, QStringLiteral("cm_%1;x").arg(i + 3));
    // RemoveCommandHolder returns the keys that remain. CM_1;5 was not added beside cm_1;5, so one
    // removal is enough, and cm_2;5 with the 50000 keys of the loop makes 50001.
    EXPECT_EQ(catalogue.RemoveCommandHolder(row, "Cm_1;5").mid(0, 2), QStringList({"cm_2;5", "cm_3;x"}));
    EXPECT_EQ(catalogue.RemoveCommandHolder(row, "cm_1;5").size(), 50001);
    catalogue.AddCommandHolder(row, "cm_1;5");
    // Removing a key that is not held is a way to read the list; a key added again stands at the
    // end.
    EXPECT_EQ(catalogue.RemoveCommandHolder(row, "nothing").back(), "cm_1;5");
    catalogue.UncheckAllCommandList();
    catalogue.AddCommandHolder(row, "cm_2;5");
    EXPECT_EQ(catalogue.RemoveCommandHolder(row, "nothing"), QStringList({"cm_2;5"}));
}

// Keys appended by a walk over the tree are compared like added ones as soon
// as a single item comes or goes; a row holding items before a second walk
// takes none of them twice.
TEST_F(DruskCatalogueTest, CommandHoldersAppendedByAWalk)
{
    const int row = catalogue.FindCommand("cm_SrcTree");
    EXPECT_FALSE(catalogue.HasCommandHolders(row));
    catalogue.AppendCommandHolder(row, "cm_1;5");
    catalogue.AppendCommandHolder(row, "cm_2;5");
    EXPECT_TRUE(catalogue.HasCommandHolders(row));
    catalogue.AddCommandHolder(row, "CM_2;5");
    catalogue.AddCommandHolder(row, "cm_3;5");
    EXPECT_EQ(catalogue.RemoveCommandHolder(row, "Cm_1;5"), QStringList({"cm_2;5", "cm_3;5"}));
    catalogue.AppendCommandHolder(row, "cm_4;5");
    EXPECT_EQ(catalogue.RemoveCommandHolder(row, "CM_4;5"), QStringList({"cm_2;5", "cm_3;5"}));

    // The whole-menu decoration run twice over one menu.
    ASSERT_TRUE(document.ParseMenuFile(menuFile("POPUP \"&A\"\r\nMENUITEM \"t\", cm_SrcTree\r\n"
                                                "MENUITEM \"u\", cm_SrcTree\r\nEND_POPUP\r\n")));
    catalogue.UncheckAllCommandList();
    document.DecorateMenuTree();
    document.DecorateMenuTree();
    const QStringList held = catalogue.RemoveCommandHolder(row, "nothing");
    // Two items use the command, so a second decoration must leave two keys and not four.
    ASSERT_EQ(held.size(), 2) << held.join(' ').toStdString();
    EXPECT_NE(held[0].compare(held[1], Qt::CaseInsensitive), 0);
}

TEST_F(DruskCatalogueTest, AReloadShiftingRowsRebindsTheOpenMenu)
{
    ASSERT_TRUE(document.ParseMenuFile(menuFile("POPUP \"&A\"\r\nMENUITEM \"t\", cm_SrcTree\r\n"
                                                "MENUITEM \"n\", em_notes\r\nMENUITEM \"g\", cm_Gone\r\nEND_POPUP\r\n")));
    document.DecorateMenuTree();
    const auto treeItem = document.mtvRootNode->child()->child();
    const QString oldKey = treeItem->key();

    // Taken before the reload, since the row numbers in the item keys mean the old catalogue.
    // RebindCommandItems needs the new rows in place, and decorating then works from the new keys.
    const auto noted = document.NoteCommandItems();
    // The new command file puts two rows in front and lacks em_notes' file.
    catalogue.ReadTotalcmdInc(commandFile("; new\r\n; file\r\n[__V__]=0\r\ncm_SrcTree=303;t\r\n[__P__]=0\r\n"));
    catalogue.RemoveCommandsWithParameters();
    catalogue.CreateCategoryList();
    document.RebindCommandItems(noted);
    catalogue.UncheckAllCommandList();
    document.DecorateMenuTree();

    // cm_SrcTree is row 3 after two comments and the category; the part of the key up to the
    // semicolon stays.
    EXPECT_EQ(treeItem->key(), oldKey.left(oldKey.indexOf(';') + 1) + "3");
    EXPECT_EQ(dump(), QStringList({"popup:&A", "  command:t =cm_SrcTree", "  command:n xem_notes", "  command:g xcm_Gone"}));
    EXPECT_TRUE(catalogue.GetCommandExistInMenu(3));
    // Only t still has a row; n and g are in the tree but not counted.
    EXPECT_EQ(document.mlngCommandsInMenu, 1);
    // The lines stay as the file has them.
    EXPECT_EQ(document.BuildLines(), QStringList({"POPUP \"&A\"", "MENUITEM \"t\", cm_SrcTree",
                                                  "MENUITEM \"n\", em_notes", "MENUITEM \"g\", cm_Gone",
                                                  "END_POPUP"}));
}

TEST_F(DruskCatalogueTest, LoadingTheWholeCatalogue)
{
    WincmdIni = put("TC\\wincmd2.ini", "[Configuration]\r\nMainMenu=WCMD_ENG.MNU\r\nLanguageIni=WCMD_DEU.LNG\r\n");
    drusk::CommandFileChoice choice;
    ASSERT_TRUE(drusk::ReadTCinternalCommands(false, catalogue, document, window, choice));
    EXPECT_EQ(catalogue.LinesCount(), 56);
    EXPECT_EQ(catalogue.CategoryListCount(), 9);
    EXPECT_EQ(catalogue.GetCategoryName(8), "Usercmd.ini");
    EXPECT_EQ(catalogue.GetCategoryName(9), "WCMD_ENG.ini");
    EXPECT_NE(catalogue.FindCommand("em_menu_notes"), -1);
    // The language's translation: WCMD_DEU.inc.
    EXPECT_EQ(catalogue.GetCategoryName(0), "Alle");
    EXPECT_EQ(catalogue.GetCategoryName(1), "Datei");
    EXPECT_EQ(catalogue.GetCommandDefaultDescription(catalogue.FindCommand("cm_PackFiles")),
              QStringLiteral("Ausgew\u00E4hlte Dateien packen"));
    EXPECT_EQ(window.calls, QStringList({"categories"}));

    // Another command file, reloaded under an open menu.
    ASSERT_TRUE(document.ParseMenuFile(menuFile("POPUP \"&A\"\r\nMENUITEM \"t\", cm_SrcTree\r\nEND_POPUP\r\n")));
    document.DecorateMenuTree();
    put("TC\\other.inc", "[__V__]=0\r\ncm_First=1;f\r\ncm_SrcTree=303;t\r\n[__P__]=0\r\n");
    choice = {1, "%Commander_Path%\\other.inc"};
    window.calls.clear();
    // With true, the open menu is bound to the new rows and ticked again, and the window is also
    // told to show all categories and the counts; with false, above, it only got the category
    // list.
    ASSERT_TRUE(drusk::ReadTCinternalCommands(true, catalogue, document, window, choice));
    EXPECT_EQ(catalogue.FindCommand("cm_SrcTree"), 2);
    EXPECT_EQ(dump(), QStringList({"popup:&A", "  command:t =cm_SrcTree"}));
    EXPECT_TRUE(catalogue.GetCommandExistInMenu(2));
    EXPECT_EQ(document.mlngCommandsInMenu, 1);
    EXPECT_EQ(window.calls, QStringList({"categories", "all", "counts"}));

    // A chosen file that does not exist: told, the choice falls back, nothing changes.
    choice = {1, "C:\\TC\\none.inc"};
    script.expectMessage("Cannot find this file C:\\TC\\none.inc\r\n\r\nPlease verify", platform::ui::Answer::OK);
    // The choice is set back to 0 in memory and in the settings, while the catalogue read before
    // stays, with cm_SrcTree still in row 2.
    EXPECT_FALSE(drusk::ReadTCinternalCommands(true, catalogue, document, window, choice));
    EXPECT_EQ(choice.ReadOtherTCincFile, 0);
    EXPECT_EQ(stored("Drusk", "ReadOtherTCincFile"), "0");
    EXPECT_EQ(catalogue.FindCommand("cm_SrcTree"), 2);
}

TEST_F(DruskCatalogueTest, TheHostsShortcutsReachTheRowsAndTheCaptions)
{
    WincmdIni = QStringLiteral("C:\\TC\\wincmd.ini");
    put(QStringLiteral("Program\\Data Files\\tc default hotkeys.hky"), "[TC Default Hotkeys]\r\n303=Ctrl + F8\r\n");
    drusk::AutoAppendHotkeys = 7;
    drusk::ModifiersSeparator = QStringLiteral(" + ");
    drusk::MultiHotkeySeparator = QStringLiteral(" = ");
    program.defaultStrings.insert(404, QStringLiteral("Ctrl"));
    program.defaultStrings.insert(405, QStringLiteral("Alt"));
    program.defaultStrings.insert(406, QStringLiteral("Shift"));
    program.defaultStrings.insert(411, QStringLiteral("Num"));
    program.defaultStrings.insert(416, QStringLiteral("Win"));
    drusk::cHotkeyTexts texts;
    texts.UpdateLocalizedConstants();
    // Fills the hotkey texts of the rows. GetHotkeyString then replaces an old part after \t:
    // first comes the default the hky file has for code 303, then the host's bindings, joined by
    // the separator set above.
    texts.ReadCurrentShortcuts(catalogue);

    // Bound by name, by decimal number, by "$" number, in [ShortcutsWin] and as aliases.
    EXPECT_EQ(texts.GetHotkeyString(catalogue, QStringLiteral("&Tree\\tOld"), QStringLiteral("cm_SrcTree")),
              QStringLiteral("&Tree\\tCtrl + F8 = Ctrl + D"));
    EXPECT_EQ(texts.GetHotkeyString(catalogue, QStringLiteral("&Search"), QStringLiteral("501")),
              QStringLiteral("&Search\\tAlt + F7 = Win + F = find"));
    EXPECT_EQ(texts.GetHotkeyString(catalogue, QStringLiteral("&Compare"), QStringLiteral("$215")),
              QStringLiteral("&Compare\\tCtrl + Alt + C = cmp"));

    // Forgetting the menu drops the host's texts and keeps the defaults.
    const int tree = catalogue.FindCommand(QStringLiteral("cm_SrcTree"));
    // FindCommand gives -1 for an unknown name, and Record would then have no row to point at in
    // the checks below.
    ASSERT_GE(tree, 0);
    catalogue.UncheckAllCommandList();
    EXPECT_EQ(catalogue.Record(tree)->Hotkeys.DefaultHotkeys, QStringLiteral("Ctrl + F8"));
    EXPECT_TRUE(catalogue.Record(tree)->Hotkeys.ShortcutsHotkeys.isEmpty());
    EXPECT_EQ(texts.GetHotkeyString(catalogue, QStringLiteral("&Tree"), QStringLiteral("cm_SrcTree")),
              QStringLiteral("&Tree\\tCtrl + F8"));
    // An index past the last row gives a null pointer.
    EXPECT_EQ(catalogue.Hotkeys(catalogue.LinesCount() + 1), nullptr);
}

} // namespace
