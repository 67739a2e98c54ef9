/*
 * Tests a list of strings that enlarges its store as items are added and can be shrunk, cleared,
 * searched and joined. ListCount gives the index of the last item and not the number of items, so
 * it is -1 for an empty list and 449 after 450 additions. Reading outside the items gives empty
 * text, so the tests need ListCount to tell an empty item from no item.
 */
#include "common/cStringArray.h"
#include "common/tests/printers.h"

#include <gtest/gtest.h>

namespace {

// Numbering starts at 0 on each call, so "item i" sits at index i only if the list was empty
// before.
void Fill(cStringArray& list, int count)
{
    for (int i = 0; i < count; ++i)
        list.AddItem(QStringLiteral("item %1").arg(i));
}

TEST(cStringArrayTest, GrowsPastItsFirstStoreKeepingItems)
{
    // 200 stands for the untouched default, for which InitialCount is not called.
    for (const int step : {200, 0, 7}) {
        SCOPED_TRACE(step);
        cStringArray list;
        EXPECT_EQ(list.ListCount(), -1);
        if (step != 200)
            list.InitialCount(step); // 0 becomes 1
        Fill(list, 450);
        EXPECT_EQ(list.ListCount(), 449);
        // Looks at both sides of 200 and 400, where a store growing by 200 places is extended.
        for (int i : {0, 199, 200, 201, 399, 400, 449})
            EXPECT_EQ(list.List(i), QStringLiteral("item %1").arg(i));
        EXPECT_EQ(list.List(450), QString()); // a spare place or outside: empty
        list.FreeExtraItems();
        EXPECT_EQ(list.ListCount(), 449);
        EXPECT_EQ(list.List(449), QStringLiteral("item 449"));
        // The spare places are gone, so this addition has to enlarge the store again.
        list.AddItem(QStringLiteral("after shrinking"));
        EXPECT_EQ(list.List(450), QStringLiteral("after shrinking"));
    }
}

TEST(cStringArrayTest, ClearEmptiesAndTheListIsUsableAgain)
{
    cStringArray list;
    list.Clear(); // empty: nothing happens
    list.FreeExtraItems();
    EXPECT_EQ(list.ListCount(), -1);
    Fill(list, 250);
    list.Clear();
    EXPECT_EQ(list.ListCount(), -1);
    EXPECT_EQ(list.List(0), QString());
    EXPECT_EQ(list.Find(QStringLiteral("item 0"), 0), -1);
    Fill(list, 300);
    EXPECT_EQ(list.ListCount(), 299);
    EXPECT_EQ(list.List(299), QStringLiteral("item 299"));
}

TEST(cStringArrayTest, FindIgnoresCaseFromTheStartIndex)
{
    cStringArray list;
    for (const char* text : {"cm_Copy", "em_mine", "CM_COPY", "", "cm_copy"})
        list.AddItem(QString::fromLatin1(text));
    struct Row {
        const char* value;
        int start;
        int expected;
    };
    // The start index is itself searched, and the whole text must match: "cm_cop" finds nothing,
    // and "" finds the empty item at 3. Starts at 5, just past the last item, and at 300 both give
    // -1.
    const Row rows[] = {
        {"CM_COPY", 0, 0}, {"cm_copy", 1, 2}, {"Cm_Copy", 3, 4}, {"EM_MINE", 0, 1},
        {"", 0, 3},        {"cm_cop", 0, -1}, {"cm_copy", 5, -1}, {"cm_copy", 300, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(list.Find(QString::fromLatin1(row.value), row.start), row.expected)
            << row.value << " from " << row.start;
}

// The menu writer joins its lines with it; 0, 1 and 3 items, and a list
// that keeps working after its store was shrunk.
TEST(cStringArrayTest, ToStringJoinsItemsWithCrLf)
{
    cStringArray list;
    EXPECT_EQ(list.ToString(), QString());
    list.AddItem(QStringLiteral("menu1=&Edit"));
    EXPECT_EQ(list.ToString(), QStringLiteral("menu1=&Edit"));
    // An empty item still gets its separator, which is why two line ends follow each other below.
    list.AddItem(QString());
    list.AddItem(QStringLiteral("cmd1=cm_Exit"));
    EXPECT_EQ(list.ToString(), QStringLiteral("menu1=&Edit\r\n\r\ncmd1=cm_Exit"));
    list.AddItem(QStringLiteral("x"));
    EXPECT_EQ(list.ListCount(), 3);
    EXPECT_EQ(list.ToString(), QStringLiteral("menu1=&Edit\r\n\r\ncmd1=cm_Exit\r\nx"));
}

} // namespace
