/*
 * Checks the built-in English table through its lookup by id: the number of entries, and the exact
 * text for a few ids, among them one that gives an empty text.
 */
#include "fennox/cDefaultStrings.h"

#include <gtest/gtest.h>

namespace {

TEST(FennoxDefaultStrings, TableLookups)
{
    const fennox::cDefaultStrings strings;
    EXPECT_EQ(strings.Count(), 171);
    // Ids 3060 and 3225 carry the same text, so a text alone does not tell which id it came from.
    const std::pair<int, const char*> cases[] = {
        {101, "&File"},
        {102, ""}, // not Fennox's
        {3060, "Do you want assign it to:"},
        {3225, "Do you want assign it to:"},
        {1001, "Options"},
        {150, "&Options..."},
        // The backslash sequences stay two characters here.
        {3351, "%s\\nThis file is UTF-8 encoded.\\n\\nExporting hotkeys to UTF-8 encoded file may be corrupting it. Continue?"},
        {430, "Ins|Del|Home|End|PgUp|PgDn|Space|Back|Tab|Enter|Esc|Left|Right|Up|Down"},
        {3210, "You must save the hotkeys before exporting to Main Menu file. This is important in order to not have "
               "any mismatch when you export unsaved hotkeys list."},
    };
    // The id is printed on a mismatch.
    for (const auto& [id, text] : cases)
        EXPECT_EQ(strings.GetDefaultString(id), QString::fromUtf8(text)) << id;
}

} // namespace
