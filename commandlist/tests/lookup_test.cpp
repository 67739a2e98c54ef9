/*
 * Checks how a text or code is resolved to a row of the loaded command list, how the quick search
 * moves the selection, and how rows are marked as used by the owner. The tests share one list of
 * ten rows, built in SetUp from a command file and a user command file. Row numbers are 1-based
 * and count the headers, so adding a line to that list shifts the numbers expected further down. A
 * result of 0 means that no row was found.
 */
#include <gtest/gtest.h>

#include "commandlist/tests/ControlFixture.h"

namespace {

using orvane::test::ControlFixture;

class Lookup : public ControlFixture {
protected:
    // A fatal failure in here makes gtest skip the test body, so the row numbers below are not
    // checked against a list that loaded differently.
    void SetUp() override
    {
        ControlFixture::SetUp();
        make();
        const QString usercmd = put("u\\Usercmd.ini", "[em_notes]\r\ncmd=notepad.exe\r\n[em_calc]\r\ncmd=calc.exe\r\n");
        // Rows: 1 header, 2 cm_Comments 300, 3 cm_Short 301, 4 Go -5, 5 header,
        // 6 cm_Dup 300, 7 Usercmd header, 8 em_notes, 9 em_calc, 10 menu header.
        control->ParseCommandList(put("cmds.inc", "[__View__]=0\r\n"
                                                  "cm_Comments=300;Show comments\r\n"
                                                  "cm_Short=301;Brief view\r\n"
                                                  "Go back=-5;Back\r\n"
                                                  "[__Other__]=0\r\n"
                                                  "cm_Dup=300;Same code\r\n"),
                                  usercmd, "C:\\none\\menu.ini", {}, true);
        // The menu file adds only its header row, which is why the count is 10 and not 9.
        ASSERT_EQ(control->CommandCount(), 10);
    }
};

TEST_F(Lookup, FindCommand)
{
    // $12C is hexadecimal for 300, which rows 2 and 6 share, and the lower row wins. "Go
    // somewhere" finds "Go back" by the first word alone, yet em_calc.exe does not find em_calc.
    // $0 finds nothing, although headers report that code.
    const std::pair<const char*, int> cases[] = {
        {"$12C", 2},      {"$12c", 2},          {"300", 2},        {"301", 3},
        {"CM_SHORT", 3},  {"Em_Calc", 9},       {"-5", 4},         {"Go", 4},
        {"Go somewhere", 4}, {"em_calc.exe", 0}, {"notepad.exe", 0}, {"999", 0},
        {"$0", 0},        {"cm_Nothing", 0},    {"C:\\Tools\\x.exe /a", 0},
    };
    for (const auto& [text, row] : cases)
        EXPECT_EQ(control->FindCommand(text), row) << text;
    // An empty text finds the first row with an empty name: a header.
    EXPECT_EQ(control->FindCommand(""), 1);
}

TEST_F(Lookup, FindsTheRowsOfTheLastReading)
{
    // These lookups come before the second reading so that a remembered row would show up:
    // cm_Short must go from row 3 to row 2.
    ASSERT_EQ(control->FindCommand("cm_Short"), 3);
    ASSERT_EQ(control->FindCommand("301"), 3);
    control->ParseCommandList(put("other.inc", "[__Files__]=0\r\n"
                                               "cm_Short=301;Brief view\r\n"
                                               "cm_New=302;New\r\n"),
                              {}, {}, {}, false);
    // No user command file is passed this time, so em_calc is gone as well. $12E is 302, the code
    // of cm_New.
    const std::pair<const char*, int> cases[] = {
        {"cm_Short", 2}, {"301", 2}, {"cm_new", 3}, {"$12E", 3}, {"cm_Comments", 0}, {"em_calc", 0},
    };
    for (const auto& [text, row] : cases)
        EXPECT_EQ(control->FindCommand(text), row) << text;
}

TEST_F(Lookup, AccessorsAndHexCodes)
{
    EXPECT_EQ(control->CommandHexCode(2), "$12C");
    EXPECT_EQ(control->CommandHexCode(1), "$0");
    EXPECT_EQ(control->CommandCode(3), "301");
    EXPECT_EQ(control->CommandText(8), "em_notes");
    // The status is kept as a plain number, even one that the marking of used commands does not
    // produce in these tests.
    control->SetCommandStatus(3, 7);
    EXPECT_EQ(control->CommandStatus(3), 7);
}

TEST_F(Lookup, QuickSearch)
{
    // A hit in the code only; the search begins at the given row.
    EXPECT_EQ(control->QuickSearch("30", 1), 2);
    // The starting row is itself searched: beginning at row 3 finds code 301 in row 3.
    EXPECT_EQ(control->QuickSearch("30", 3), 3);
    EXPECT_EQ(control->QuickSearch("BRIEF", 1), 3);
    EXPECT_EQ(control->ListView1->selectedItem()->key(), "i3");
    EXPECT_EQ(control->QuickSearch("nothing here", 1), 0);
    // A search without a hit leaves the earlier selection alone.
    EXPECT_EQ(control->ListView1->selectedItem()->key(), "i3");
    EXPECT_EQ(control->QuickSearch("30", 11), 0);

    // One category shown: the found row's own item, inside the category...
    click(control->ListView2, control->ListView2->item(2));
    // The category shows rows 2 to 4 without their header. QuickSearch still returns the row of
    // the whole list, 3, while the item stands at index 2.
    ASSERT_EQ(control->ListView1->count(), 3);
    EXPECT_EQ(control->QuickSearch("brief", 1), 3);
    EXPECT_EQ(control->ListView1->count(), 3);
    EXPECT_EQ(control->ListView1->selectedItem()->key(), "i3");
    EXPECT_EQ(control->ListView1->selectedItem()->index(), 2);
    // ... or, in another category, all rows shown again.
    EXPECT_EQ(control->QuickSearch("same", 1), 6);
    EXPECT_EQ(control->ListView1->count(), 10);
    EXPECT_EQ(control->ListView1->selectedItem()->key(), "i6");
}

TEST_F(Lookup, CheckExistedCommandsMarksWhatTheOwnerUses)
{
    // $fffffffb is the 32-bit pattern of -5, but it does not mark row 4, whose code is written as
    // -5.
    owner.items = {
        {"k1", "cm_Short"},   // by name
        {"", "cm_Comments"},  // a deleted entry: skipped
        {"k3", "$fffffffb"},  // no row of that code
        {"k4", "em_notes"},   // a user command
        {"k5", ""},           // an empty command: the first header
        {"k6", DataNotFoundString},
    };
    control->SetCommandStatus(2, StatusUsed); // used before: not any more
    control->CheckExistedCommands();
    std::vector<int> statuses;
    for (int i = 1; i <= control->CommandCount(); ++i)
        statuses.push_back(control->CommandStatus(i));
    // Here 1 is used, 2 is unused and 3 is a header; the empty command of k5 leaves the first
    // header at 3.
    EXPECT_EQ(statuses, (std::vector<int>{3, 2, 1, 2, 3, 2, 3, 1, 2, 3}));

    owner.items = {{"k1", "300"}};
    // Each check starts over: row 3, marked by the previous one, falls back to unused.
    control->CheckExistedCommands();
    EXPECT_EQ(control->CommandStatus(2), StatusUsed);
    EXPECT_EQ(control->CommandStatus(3), StatusUnused);
    EXPECT_EQ(control->CommandStatus(6), StatusUnused) << "the first of equal codes";
}

} // namespace
