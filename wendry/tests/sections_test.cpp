/*
 * Checks the fixed tables behind the history window: the sections with their kinds, captions and
 * images, and the default texts by number. Lookups by name ignore case, an index past the table
 * ends the program, and an unknown text number gives an empty string.
 */
#include "wendry/cDefaultStrings.h"
#include "wendry/cSectionsData.h"

#include <gtest/gtest.h>

namespace {

using wendry::cSectionsData;
using wendry::SectionKind;

TEST(SectionsData, LookupAndSlots)
{
    const cSectionsData data;
    EXPECT_EQ(data.GetSectionIndex(QStringLiteral("selection")), 1);
    EXPECT_EQ(data.GetSectionIndex(QStringLiteral("command LINE history")), 0);
    EXPECT_EQ(data.GetSectionIndex(QStringLiteral("RootNode")), 19);
    EXPECT_EQ(data.GetSectionIndex(QStringLiteral("Left")), -1);
    // SectionsCount is itself a valid index: the root follows the sections at 19.
    EXPECT_EQ(data.SectionsList(cSectionsData::SectionsCount), QStringLiteral("RootNode"));
    EXPECT_EQ(data.OldConnections(), QStringLiteral("OldConnections"));
    EXPECT_TRUE(data.InFtpFile(18));
    EXPECT_FALSE(data.InFtpFile(0));
    EXPECT_EQ(data.Kind(16), SectionKind::PlainNameKeyed);
    EXPECT_EQ(data.Kind(11), SectionKind::Tabs);
    EXPECT_EQ(data.CaptionId(7), 3097);
    EXPECT_EQ(data.ImageKey(17), QStringLiteral("splitperfile"));
    // One field for each section in index order, so field 17 belongs to SplitPerFile and field 18
    // to OldConnections.
    EXPECT_EQ(data.NewEntryTexts(),
              QStringLiteral("Line |*.|*.|Path |Text |^|[N]|?|?|^|^|^|Path |Path |Directory |^|^|1048576|http://www."));
}

TEST(SectionsDataDeathTest, IndexOutsideTheTableFails)
{
    const cSectionsData data;
    // Tests the first index beyond either end; 0 to 19 are valid.
    EXPECT_DEATH((void)data.SectionsList(20), "out of range");
    EXPECT_DEATH((void)data.SectionsList(-1), "out of range");
}

TEST(WendryDefaultStrings, Table)
{
    const wendry::cDefaultStrings strings;
    EXPECT_EQ(strings.Count(), 116);
    EXPECT_EQ(strings.GetDefaultString(3081), QStringLiteral("Total Commander History"));
    EXPECT_EQ(strings.GetDefaultString(3093), QStringLiteral("Only 20 items can be added to a section."));
    EXPECT_EQ(strings.GetDefaultString(1652), QStringLiteral("&Also delete locked tabs"));
    EXPECT_EQ(strings.GetDefaultString(3407), QString());
}

} // namespace
