#include "qorrin/cDefaultStrings.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(QorrinDefaultStrings, TableLookups)
{
    const qorrin::cDefaultStrings strings;
    EXPECT_EQ(strings.Count(), 266);
    const std::pair<int, const char*> cases[] = {
        // 3022 stands after 3024 and is found all the same.
        {3024, "%i Command(s) in [%s] menu"},
        {3022, "Please verify that the correct path and file name are given."},
        // Not Qorrin's, or no id at all.
        {102, ""},
        {0, ""},
        {-1, ""},
        {3301, ""},
        // The backslash sequences stay two characters here.
        {3323, "Duplicate mnemonic found: '%s'\\nIt is already used in: '%s'\\n\\nThe following mnemonics are "
               "available for use: %s"},
        // Two blanks after the parameter, one in 3644.
        {3601, "?  as the first parameter: invokes dialog to enter parameters"},
        {3644, "%v Inserts virtual file name in case of file system plugins like 'Virtual Panel'"},
        {3054, "The Start Menu cannot contain more than 199 items."},
        {510, "Total Commander Start Menu"},
        {3178, "Orvane_TC_Lumbrel"},
        {1008, "OK"},
        {263, "&Find:"},
        {2113, "&Paste"},
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ(strings.GetDefaultString(id), QString::fromUtf8(text)) << id;
}

TEST(QorrinDefaultStrings, EveryRowHasItsOwnId)
{
    // 266 rows, 266 ids that answer: no id twice and no row without an id.
    const qorrin::cDefaultStrings strings;
    int defined = 0;
    for (int id = -10; id < 5000; ++id)
        if (!strings.GetDefaultString(id).isEmpty())
            ++defined;
    EXPECT_EQ(defined, 266);
}

} // namespace
