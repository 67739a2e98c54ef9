/*
 * Checks how the platform layer reads, writes and expands environment variables, and how its
 * generation number tells that the environment has changed. The tests act on the real process
 * environment, which the platform calls share with qputenv, setenv and qunsetenv, so a variable
 * set in one step is still there for the next. The generation tests take a reading, make a change
 * and compare, so the order of their steps matters.
 */
#include "platform/core/environment.h"
#include "testsupport/sandbox.h"

#include <QProcessEnvironment>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using orvane::test::SandboxTest;

class EnvironmentTest : public SandboxTest {};

TEST_F(EnvironmentTest, LookupIgnoresCaseOfNames)
{
    platform::setEnvironmentValue(QStringLiteral("Orvane_Test_Var"), QStringLiteral("x y"));
    EXPECT_EQ(platform::environmentValue(QStringLiteral("ORVANE_TEST_VAR")), QStringLiteral("x y"));
    EXPECT_EQ(platform::environmentValue(QStringLiteral("orvane_test_var")), QStringLiteral("x y"));
    EXPECT_FALSE(platform::environmentValue(QStringLiteral("ORVANE_NOT_SET_ANYWHERE")).has_value());
    // A null name finds no variable rather than failing.
    EXPECT_FALSE(platform::environmentValue(QString()).has_value());

    // Setting a name in another case changes that one variable.
    platform::setEnvironmentValue(QStringLiteral("ORVANE_TEST_VAR"), QStringLiteral("changed"));
    for (const char* spelling : {"Orvane_Test_Var", "ORVANE_TEST_VAR", "orvane_test_var"})
        EXPECT_EQ(platform::environmentValue(QString::fromLatin1(spelling)), QStringLiteral("changed")) << spelling;
    // Reads the process environment directly: a second variable differing only in case would show
    // as an extra key here. The spelling first set is the one that stays.
    EXPECT_EQ(QProcessEnvironment::systemEnvironment().keys().filter(QStringLiteral("orvane_test_var"), Qt::CaseInsensitive),
              QStringList{QStringLiteral("Orvane_Test_Var")});

    // A name never holds "=", whatever a value looks like.
    platform::setEnvironmentValue(QStringLiteral("ORVANE_EQ"), QStringLiteral("B=C"));
    // The entry reads ORVANE_EQ=B=C, so a lookup that split it at the last "=" would find the name
    // "ORVANE_EQ=B" with the value "C".
    EXPECT_FALSE(platform::environmentValue(QStringLiteral("ORVANE_EQ=B")).has_value());
    EXPECT_EQ(platform::expandEnvironmentStrings(QStringLiteral("%ORVANE_EQ=B%")), QStringLiteral("%ORVANE_EQ=B%"));
}

TEST_F(EnvironmentTest, ExpansionFollowsWindowsRules)
{
    platform::setEnvironmentValue(QStringLiteral("OrvaneA"), QStringLiteral("C:\\Apps"));
    platform::setEnvironmentValue(QStringLiteral("ORVANE_B"), QStringLiteral("b"));
    struct Case { const char* in; const char* out; };
    // An unknown name gives up only its opening %, and its closing % may open the next name. In
    // "100% %ORVANE_B%" the first pair encloses a single space, which names nothing, so the second
    // % starts %ORVANE_B% and the result is "100% b".
    const Case cases[] = {
        {"%OrvaneA%\\x.ini", "C:\\Apps\\x.ini"},
        {"%ORVANEA%\\x", "C:\\Apps\\x"},          // name in another case
        {"%orvanea%%orvane_b%", "C:\\Appsb"},     // two in a row
        {"%ORVANE_UNKNOWN%\\x", "%ORVANE_UNKNOWN%\\x"},
        {"50%", "50%"},                           // lone %
        {"a%%b", "a%%b"},                         // %% stays
        {"%ORVANE_UNKNOWN%ORVANE_B%", "%ORVANE_UNKNOWNb"}, // the second % opens a name
        {"100% %ORVANE_B%", "100% b"},
        {"", ""},
        {"no variables", "no variables"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::expandEnvironmentStrings(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(EnvironmentTest, GenerationChangesWithEveryChangeOfTheEnvironment)
{
    using platform::environmentGeneration;
    uint64_t seen = environmentGeneration();
    EXPECT_EQ(environmentGeneration(), seen) << "nothing changed";
    // Each road by which a program changes its environment.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"a new variable", [] { qputenv("ORVANE_GENERATION_TEST", "1"); }},
        {"a new value", [] { qputenv("ORVANE_GENERATION_TEST", "2"); }},
        {"through the platform", [] { platform::setEnvironmentValue(QStringLiteral("orvane_generation_test"), QStringLiteral("3")); }},
        {"setenv", [] { ::setenv("ORVANE_GENERATION_TEST", "4", 1); }},
        {"a removal", [] { qunsetenv("ORVANE_GENERATION_TEST"); }},
        {"a variable before others", [] { qputenv("HOME", "/elsewhere"); }},
    };
    // The rows build on each other: the new value and the removal need the variable that the first
    // row made, and each value differs from the one before.
    for (const auto& [what, change] : changes) {
        change();
        const uint64_t now = environmentGeneration();
        EXPECT_NE(now, seen) << what;
        // A second reading with no change between shows that asking does not itself move the
        // number.
        EXPECT_EQ(environmentGeneration(), now) << what << ": the same environment";
        seen = now;
    }
    qunsetenv("ORVANE_NEVER_SET_ANYWHERE");
    EXPECT_EQ(environmentGeneration(), seen) << "removing a variable that is not there changes nothing";
}

TEST_F(EnvironmentTest, GenerationFollowsALongEnvironment)
{
    // Hundreds of variables: a change far down the table, and the table
    // growing long and short again, are each seen once.
    using platform::environmentGeneration;
    // Returns a temporary that lives to the end of the calling statement, long enough for
    // constData() in each call below.
    auto name = [](int i) { return QByteArray("ORVANE_LONG_ENV_") + QByteArray::number(i); };
    uint64_t seen = environmentGeneration();
    for (int i = 0; i < 300; ++i)
        qputenv(name(i).constData(), "x");
    const uint64_t longer = environmentGeneration();
    EXPECT_NE(longer, seen);
    EXPECT_EQ(environmentGeneration(), longer);
    seen = longer;
    // The last and the first variable added; "x" to "y" keeps both the count and the lengths, so
    // only the content can give the change away.
    for (int i : {299, 0}) {
        ::setenv(name(i).constData(), "y", 1);
        const uint64_t now = environmentGeneration();
        EXPECT_NE(now, seen) << i;
        EXPECT_EQ(environmentGeneration(), now) << i;
        seen = now;
    }
    for (int i = 0; i < 300; ++i)
        qunsetenv(name(i).constData());
    const uint64_t shorter = environmentGeneration();
    EXPECT_NE(shorter, seen);
    EXPECT_EQ(environmentGeneration(), shorter);
    // Growth by a single variable must still show after the table has shrunk by 300.
    qputenv("ORVANE_LONG_ENV_AGAIN", "1");
    EXPECT_NE(environmentGeneration(), shorter);
    qunsetenv("ORVANE_LONG_ENV_AGAIN");
}

} // namespace
