#include "common/mShortCaption.h"

#include <gtest/gtest.h>

namespace {

TEST(ShortCaption, CutsOnlyPastTheRoom)
{
    const QString room(CaptionRoom, QLatin1Char('a'));
    EXPECT_EQ(ShortCaption(QString()), QString());
    EXPECT_EQ(ShortCaption(room), room);
    EXPECT_EQ(ShortCaption(room + QLatin1Char('b')), room + QChar(0x2026));
    // A text of megabytes costs one short copy, whatever its length.
    const QString huge(4 * 1024 * 1024, QLatin1Char('x'));
    const QString shown = ShortCaption(huge);
    EXPECT_EQ(shown.size(), CaptionRoom + 1);
    EXPECT_TRUE(huge.startsWith(shown.first(CaptionRoom)));
    EXPECT_EQ(shown.back(), QChar(0x2026));
}

} // namespace
