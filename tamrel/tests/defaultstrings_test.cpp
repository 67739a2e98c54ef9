/*
 * Checks the built-in string table through its lookup by id, which gives an empty string for an id
 * without a row, and through GetResourceString, which turns the stored escapes into line ends.
 */
#include "common/mLanguage.h"
#include "tamrel/cDefaultStrings.h"
#include "tamrel/tests/TamrelTest.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using Texts = tamrel::test::TamrelTest;

TEST_F(Texts, TableHoldsOneRowPerId)
{
    const tamrel::cDefaultStrings strings;
    EXPECT_EQ(strings.Count(), 198);
    QSet<int> ids;
    // Two rows sharing an id would give fewer ids than Count(), so equal totals rule out
    // duplicates.
    for (int id = 0; id < 10000; ++id)
        if (!strings.GetDefaultString(id).isEmpty())
            ids.insert(id);
    EXPECT_EQ(ids.size(), 198); // every row is found by its own id
    EXPECT_EQ(strings.GetDefaultString(3045), QStringLiteral("Cannot find Total Commander settings file [Wcx_ftp.ini]"));
    EXPECT_EQ(strings.GetDefaultString(102), QString());
    EXPECT_EQ(strings.GetDefaultString(0), QString());
}

TEST_F(Texts, EscapesStayInTheTableAndBecomeLineEndsInTheLookup)
{
    const tamrel::cDefaultStrings strings;
    EXPECT_EQ(strings.GetDefaultString(3149),
              QStringLiteral("The data file contains the following error:\\n\\nLine: %i\\nPosition: %i\\nReason: %s\\n"));
    EXPECT_EQ(GetResourceString(3149).count(QStringLiteral("\r\n")), 5);
}

} // namespace
