/*
 * Checks that a Result holds either a value or the reason there is none, and that FirstFailure
 * sums up several results. A small helper supplies both outcomes: text is split at commas, while
 * empty text fails with a fixed message that the checks compare against.
 */
#include "platform/core/result.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using platform::FirstFailure;
using platform::Result;

Result<QStringList> parts(const QString& text)
{
    if (text.isEmpty())
        return Result<QStringList>::failure(QStringLiteral("\"x.ini\": the text is empty"));
    return text.split(QLatin1Char(','));
}

TEST(ResultTest, AValueOrTheReason)
{
    const Result<QStringList> good = parts(QStringLiteral("a,b"));
    ASSERT_TRUE(good);
    EXPECT_EQ(good->size(), 2);
    EXPECT_EQ(*good, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_TRUE(good.error().isEmpty());
    EXPECT_EQ(good.value_or(QStringList{}), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));

    const Result<QStringList> bad = parts(QString());
    EXPECT_FALSE(bad);
    EXPECT_FALSE(bad.has_value());
    EXPECT_EQ(bad.error(), QStringLiteral("\"x.ini\": the text is empty"));
    EXPECT_EQ(bad.value_or(QStringList{QStringLiteral("none")}), QStringList{QStringLiteral("none")});
    EXPECT_NE(bad, good);
    EXPECT_EQ(bad, parts(QString()));

    EXPECT_TRUE(Result<>());
    EXPECT_TRUE(Result<>::success());
    EXPECT_EQ(Result<>::failure(QStringLiteral("why")).error(), QStringLiteral("why"));
}

TEST(ResultDeathTest, TheValueOfAFailureEndsTheProgramWithTheReason)
{
    // The threadsafe style runs the test binary anew for the dying statement instead of only
    // forking, so threads of this process cannot disturb it.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH((void)parts(QString()).value(), "the text is empty");
}

TEST(ResultTest, FirstFailureKeepsTheFirstAndRunsEveryStep)
{
    FirstFailure none;
    EXPECT_TRUE(none.keep(Result<>::success()));
    EXPECT_TRUE(none.keep(parts(QStringLiteral("a"))));
    EXPECT_TRUE(none.result());

    FirstFailure some;
    int steps = 0;
    auto step = [&](const char* why) {
        ++steps;
        return why ? Result<>::failure(QString::fromLatin1(why)) : Result<>::success();
    };
    EXPECT_TRUE(some.keep(step(nullptr)));
    EXPECT_FALSE(some.keep(step("first")));
    // keep answers for the step at hand, not for the sum so far, so a success after a failure
    // still gives true.
    EXPECT_TRUE(some.keep(step(nullptr)));
    EXPECT_FALSE(some.keep(parts(QString())));
    EXPECT_FALSE(some.keep(step("third")));
    // Of the five keep calls, four go through the counter. The parts call fails too, but neither
    // it nor "third" replaces the first reason.
    EXPECT_EQ(steps, 4);
    EXPECT_FALSE(some.result());
    EXPECT_EQ(some.result().error(), QStringLiteral("first"));
}

} // namespace
