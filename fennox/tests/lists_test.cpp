/*
 * Exercises the main window's command list: sorting, category choice, searching, row colours and a
 * change of language. The fixture starts the program and keeps a pointer to its window. The tests
 * set the global sort settings or call the window's handlers directly, then read the rows back
 * from the list view. Sort settings and language choice are globals shared with the program, so
 * they must be set before the call that applies them.
 */
#include "fennox/tests/FennoxFixture.h"

#include "common/frmSearchFor.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"

#include <QComboBox>
#include <QPushButton>

namespace {

using namespace orvane::test;
using platform::ui::Answer;

class FennoxLists : public FennoxFixture {
protected:
    // The window is fetched after start(), which brings it up; every test reaches the program
    // through this pointer.
    void SetUp() override
    {
        FennoxFixture::SetUp();
        start();
        w = window();
    }
    // The language test switches this global off. Putting it back here keeps translated texts out
    // of later tests, even when an assertion ends that test early.
    void TearDown() override
    {
        UseDefaultLanguage = 1;
        FennoxFixture::TearDown();
    }
    // Gives the command's line in the command file, not its row in the list view. The two differ
    // as soon as the list is sorted or narrowed to a category.
    int row(const char* command) const { return w->IncFile()->FindCommand(QString::fromLatin1(command)); }
    // The texts of one column of the shown rows (column 1 is the row's text).
    QStringList column(int c) const
    {
        // Columns count from 1 but subitems from 0, so column 2, the command name, is subItem(1).
        QStringList texts;
        for (const platform::ui::Item& item : w->ListView1->items())
            texts << item->subItem(c - 1);
        return texts;
    }
    // Borrowed from the running program and not deleted here.
    fennox::frmMain* w = nullptr;
};

// Starts each case from stored settings, applies the header clicks in turn and checks the settings
// left behind as well as the actual order of the rows.
TEST_F(FennoxLists, SortTransitions)
{
    struct Case {
        const char* name;
        int sortedList, storedColumn, storedOrder;
        std::vector<int> clicks;
        int column, order; // afterwards
    };
    // Stored columns 0 and 7 are not accepted and become 4, and a stored order of 2 becomes 1. For
    // the clicks 2, 2, 6 from column 4, order 0: the first click sorts by 2, the second turns the
    // order to 1, and the third moves to 6 and keeps 1. Column 7 is the hidden one, and a click on
    // it leaves 5 and 0 as they were.
    const Case cases[] = {
        {"stored column 0", 1, 0, 0, {}, 4, 0},
        {"stored column 7", 1, 7, 0, {}, 4, 0},
        {"stored order 2", 1, 2, 2, {}, 2, 1},
        {"a header twice", 1, 4, 0, {2, 2}, 2, 1},
        {"then another header keeps the order", 1, 4, 0, {2, 2, 6}, 6, 1},
        {"the hidden column", 1, 5, 0, {7}, 5, 0},
        {"unsorted: clicks change nothing", 0, 5, 1, {2, 3}, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fennox::SortedList = c.sortedList;
        fennox::SortedColumn = c.storedColumn;
        fennox::SortOrder = c.storedOrder;
        // Clears what the previous case left, so a sorted list afterwards can be credited to
        // RefreshHotkeysList and not to the case before.
        w->ListView1->setSorted(false);
        w->RefreshHotkeysList();
        for (int click : c.clicks)
            w->ListView1_ColumnClick(click);
        EXPECT_EQ(fennox::SortedColumn, c.column);
        EXPECT_EQ(fennox::SortOrder, c.order);
        // With sorting off the clicks must leave column and order alone. The row order is then the
        // file's, so the comparison below does not apply.
        if (c.sortedList == 0) {
            EXPECT_FALSE(w->ListView1->sorted());
            continue;
        }
        // The rows stand in the order of that column, letter case ignored.
        const QStringList texts = column(c.column);
        // Comparing neighbours is enough to prove the whole order. Equal texts are allowed in both
        // directions, as several commands may share an empty or identical cell.
        for (int i = 1; i < texts.size(); ++i) {
            const int order = texts[i - 1].compare(texts[i], Qt::CaseInsensitive);
            EXPECT_TRUE(c.order == 0 ? order <= 0 : order >= 0) << texts[i - 1].toStdString() << " / " << texts[i].toStdString();
        }
        // The menu item and the toolbar button show the same state and must both follow the
        // setting.
        EXPECT_TRUE(w->mnuViewSortList->isChecked());
        EXPECT_TRUE(w->Toolbar1->button(QStringLiteral("e"))->value());
        // The fill's sort makes the first row the current one.
        if (c.clicks.empty()) {
            EXPECT_EQ(w->CurrentItem(), w->ListView1->item(1));
        }
    }
}

// Column 3 needs its own test because it is ordered by value, not by text as the columns checked
// above.
TEST_F(FennoxLists, CodesSortByNumberWithUserCommandsAfter)
{
    fennox::SortedList = 1;
    fennox::SortedColumn = 3;
    fennox::SortOrder = 0;
    w->RefreshHotkeysList();
    const QStringList names = column(2);
    const QStringList codes = column(3);
    const int firstUserCommand = static_cast<int>(
        std::find_if(names.begin(), names.end(), [](const QString& n) { return n.startsWith(QStringLiteral("em_")); })
        - names.begin());
    // At least one numbered command has to come first, otherwise the checks on the border between
    // the two groups would prove nothing.
    ASSERT_GT(firstUserCommand, 0);
    for (int i = 0; i < names.size(); ++i) {
        // Holds for every row on both sides of the border, so the user commands form one unbroken
        // block at the end.
        EXPECT_EQ(names[i].startsWith(QStringLiteral("em_")), i >= firstUserCommand) << names[i].toStdString();
        // The code of a user command is its name and has no number to compare, so the check stops
        // at the border. The strict comparison also demands that no code occurs twice.
        if (i > 0 && i < firstUserCommand) {
            EXPECT_LT(codes[i - 1].toInt(), codes[i].toInt()) << codes[i - 1].toStdString() << " / " << codes[i].toStdString();
        }
    }
    // 300 before 1003: by number, not by text.
    EXPECT_LT(codes.indexOf(QStringLiteral("300")), codes.indexOf(QStringLiteral("1003")));
}

// Comment and category rows have no place in a sorted list, so they disappear while sorting is on.
// The names shown before are kept to prove that the file's order returns exactly.
TEST_F(FennoxLists, SortedListShowsNoCommentRowsAndSortingOffBringsThemBack)
{
    const QStringList unsorted = shownNames();
    ASSERT_TRUE(unsorted.contains(QStringLiteral("ci:File")));
    w->mnuViewSortList_Click();
    EXPECT_EQ(fennox::SortedList, 1);
    EXPECT_TRUE(w->Toolbar1->button(QStringLiteral("e"))->value());
    for (const QString& name : shownNames())
        EXPECT_FALSE(name.startsWith(QStringLiteral("ci:"))) << name.toStdString();
    // A category keeps the sort.
    w->ListView1_ColumnClick(6);
    // Choosing a category fills the list again, and that fill must apply the sort instead of
    // dropping it.
    w->ListView2_ItemClick(w->ListView2->item(3));
    EXPECT_EQ(fennox::SortedColumn, 6);
    EXPECT_TRUE(w->ListView1->sorted());

    // Back to the first entry, which shows all commands; otherwise the final comparison would see
    // one category's rows.
    w->ListView2_ItemClick(w->ListView2->item(1));
    w->mnuViewSortList_Click();
    EXPECT_EQ(fennox::SortedList, 0);
    EXPECT_FALSE(w->Toolbar1->button(QStringLiteral("e"))->value());
    EXPECT_EQ(shownNames(), unsorted);
}

// With the category list hidden the user could no longer leave a chosen category, so hiding it
// selects the first entry and shows every row again.
TEST_F(FennoxLists, HidingTheCategoriesShowsAll)
{
    const int all = w->ListView1->count();
    w->ListView2_ItemClick(w->ListView2->item(3)); // View
    EXPECT_LT(w->ListView1->count(), all);
    EXPECT_EQ(w->ListView1->item(1)->subItem(1), QStringLiteral("cm_SrcThumbs"));
    w->mnuViewShowCategoryList_Click();
    EXPECT_EQ(fennox::CategoryListVisible, 0);
    EXPECT_FALSE(w->Splitter()->LeftPanelVisible());
    EXPECT_EQ(w->ListView2->selectedItem(), w->ListView2->item(1));
    EXPECT_EQ(w->ListView1->count(), all);
    // With the list sorted too, a right click opens no menu (none is scripted).
    w->mnuViewSortList_Click();
    w->ListView1_MouseUp(2);
}

// A hit returns the found line plus 1, ready to be the next start, and makes that row current. A
// miss returns the last line plus 2, so a hit on the last line, which gives last plus 1, can still
// be told apart.
TEST_F(FennoxLists, FindString)
{
    cIncFile* file = w->IncFile();
    // F10 stands before F1 in the file, so a search for F1 from the first of them shows whether
    // whole words are respected.
    file->SetCommandUserHotkey(row("cm_SrcShort"), QStringLiteral("Ctrl + F10"));
    file->SetCommandUserHotkey(row("cm_SrcLong"), QStringLiteral("Ctrl + F1"));
    const int last = file->LinesCount();
    struct Case {
        const char* name;
        const char* text;
        int start, column, wholeWord;
        int result; // -1: not found after a pass to the end
        const char* current;
    };
    // The column argument is the subitem index: 0 description, 1 name, 2 code, 4 user hotkey, 5
    // alias. The start line is searched too: from cm_SrcShort, F1 as part of a word hits that very
    // line, while the whole word passes on to cm_SrcLong.
    const Case cases[] = {
        {"F1 whole word skips F10", "F1", row("cm_SrcShort"), 4, 1, row("cm_SrcLong") + 1, "cm_SrcLong"},
        {"F1 as part of F10", "F1", row("cm_SrcShort"), 4, 0, row("cm_SrcShort") + 1, "cm_SrcShort"},
        {"hotkeys in their stored form", "Ctrl + D", 0, 4, 0, row("cm_SrcTree") + 1, "cm_SrcTree"},
        {"not the host's form", "C+D", 0, 4, 0, -1, nullptr},
        {"code of a user command is its name", "em_console", 0, 2, 0, row("em_console") + 1, "em_console"},
        {"alias", "cmp", 0, 5, 1, row("cm_CompareDirs") + 1, "cm_CompareDirs"},
        {"comment rows are never found", "A category line", 0, 0, 0, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int result = w->FindString(QString::fromLatin1(c.text), c.start, c.column, c.wholeWord);
        EXPECT_EQ(result, c.result < 0 ? last + 2 : c.result);
        // Misses have no expected row, so the current item is left unchecked for them.
        if (c.current) {
            EXPECT_EQ(w->CurrentItem()->subItem(1), QString::fromLatin1(c.current));
        }
    }
    // From past the end: the start + 1.
    EXPECT_EQ(w->FindString(QStringLiteral("x"), last + 5, 0, 0), last + 6);
    // The last row's hit is a hit, not a miss.
    ASSERT_EQ(file->GetCommandName(last), QStringLiteral("em_menu_settings"));
    EXPECT_EQ(w->FindString(QStringLiteral("em_menu_settings"), 0, 1, 0), last + 1);
}

TEST_F(FennoxLists, FindNextWidensToAllAndWrapsAround)
{
    // Opening the search window creates the state that Find Next works on; the start position
    // lives in that window and the tests set it there directly.
    w->mnuSearchFind_Click();
    frmSearchFor& find = SearchWindow();
    EXPECT_TRUE(w->FindWindowShown);
    EXPECT_EQ(find.mlngSearchStartPosition, 1); // until the text changes
    find.cboFindWhat->setEditText(QStringLiteral("Source panel"));
    EXPECT_EQ(find.mlngSearchStartPosition, 0);
    EXPECT_TRUE(w->mnuSearchFindNext->isEnabled());

    // Shown: File; the first hit lies in View, so All is shown and the first hit from the top taken.
    w->ListView2_ItemClick(w->ListView2->item(2));
    // The start lies beyond the shown category's hits and past the first hit in the file. The
    // result is cm_SrcThumbs, so widening to all commands also restarts from the top.
    find.mlngSearchStartPosition = row("cm_SrcShort");
    w->mnuSearchFindNext_Click();
    EXPECT_EQ(w->ShownCategories(), CommandListFindStep::CategoryShown::All);
    EXPECT_EQ(w->CurrentItem()->subItem(1), QStringLiteral("cm_SrcThumbs"));
    EXPECT_EQ(find.mlngSearchStartPosition, row("cm_SrcThumbs") + 1);

    // Nothing more after the last hit: told once, then from the top again.
    find.mlngSearchStartPosition = row("cm_RereadSource") + 1;
    {
        // The responder lives just for this search. The one after it finds a row again and has no
        // message to answer.
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("Cannot find \"Source panel\""), Answer::OK);
        w->mnuSearchFindNext_Click();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(find.mlngSearchStartPosition, 0);
    w->mnuSearchFindNext_Click();
    EXPECT_EQ(w->CurrentItem()->subItem(1), QStringLiteral("cm_SrcThumbs"));
}

TEST_F(FennoxLists, ColoursAndTheRedDefaultHotkeyStay)
{
    const platform::ui::Item thumbs = rowOf(QStringLiteral("cm_SrcThumbs"));
    ASSERT_TRUE(thumbs);
    EXPECT_EQ(thumbs->subItemForeColor(3), QColor(255, 0, 0));
    EXPECT_TRUE(thumbs->subItemBold(3));
    // Colouring the row a second time must not paint over the red of the default hotkey with the
    // row's own colour.
    w->SetSubItemsColor(thumbs);
    EXPECT_EQ(thumbs->subItemForeColor(3), QColor(255, 0, 0));
    EXPECT_EQ(thumbs->foreColor(), QColor(0, 0, 192));
    const platform::ui::Item split = rowOf(QStringLiteral("cm_SplitFile"));
    EXPECT_EQ(split->foreColor(), QColor(192, 192, 192));
    EXPECT_EQ(split->subItemForeColor(3), QColor(192, 192, 192));
    EXPECT_EQ(split->smallIcon().toString(), QStringLiteral("a3"));
    EXPECT_EQ(rowOf(QStringLiteral("cm_SrcTree"))->smallIcon().toString(), QStringLiteral("a2"));
}

// The hotkey texts are stored as words, so a new language has to rewrite them in the rows, the
// start menu entries and the command file's own word for Ctrl.
TEST_F(FennoxLists, ALanguageChangeRewritesHotkeyTexts)
{
    // The blank behind "Strg" is dropped on reading, or the hotkeys would come out with two blanks
    // before the plus sign. Alt has no entry here and keeps its word.
    put(QStringLiteral("Program\\Deutsch.lng"),
        "[UserLanguage]\r\n404=Strg \r\n406=Umschalt\r\n3003=Beschreibung\r\n3000=Als Text speichern\r\n");
    // Both globals must be set before ApplyLanguageChange, which reads the file they point to.
    UseDefaultLanguage = 0;
    LanguageFile = QStringLiteral("C:\\Program\\Deutsch.lng");
    w->ApplyLanguageChange();
    EXPECT_EQ(rowOf(QStringLiteral("cm_SrcTree"))->subItem(4), QStringLiteral("Strg + D"));
    EXPECT_EQ(rowOf(QStringLiteral("cm_SrcThumbs"))->subItem(3), QStringLiteral("Strg + Umschalt + F1"));
    // A cell without a real hotkey holds dashes and passes through the rewriting unchanged.
    EXPECT_EQ(rowOf(QStringLiteral("cm_SplitFile"))->subItem(4), QStringLiteral("---"));
    EXPECT_EQ(w->StartMenuHotkeys[1].HotkeyText, QStringLiteral("Strg + Alt + F1"));
    // Entries 13 and up are the Shift forms of the first twelve, so 13 is F1 with Shift.
    EXPECT_EQ(w->StartMenuHotkeys[13].HotkeyText, QStringLiteral("Strg + Alt + Umschalt + F1"));
    EXPECT_EQ(w->IncFile()->mstrCtrlWord, QStringLiteral("Strg"));
    EXPECT_EQ(w->ListView1->columnText(1), QStringLiteral("Beschreibung"));
    EXPECT_EQ(w->Toolbar1->button(QStringLiteral("b"))->menuEntry(1).text, QStringLiteral("Als Text speichern"));
}

} // namespace
