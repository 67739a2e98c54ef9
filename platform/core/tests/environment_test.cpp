#include "platform/core/environment.h"
#include "testsupport/sandbox.h"

#include <gtest/gtest.h>

namespace {

using orvane::test::SandboxTest;

class EnvironmentTest : public SandboxTest {};

TEST_F(EnvironmentTest, LookupIgnoresCaseOfNames)
{
    platform::setEnvironmentValue(QStringLiteral("Orvane_Test_Var"), QStringLiteral("x y"));
    EXPECT_EQ(platform::environmentValue(QStringLiteral("ORVANE_TEST_VAR")), QStringLiteral("x y"));
    EXPECT_EQ(platform::environmentValue(QStringLiteral("orvane_test_var")), QStringLiteral("x y"));
    EXPECT_FALSE(platform::environmentValue(QStringLiteral("ORVANE_NOT_SET_ANYWHERE")).has_value());
    EXPECT_FALSE(platform::environmentValue(QString()).has_value());
}

TEST_F(EnvironmentTest, ExpansionFollowsWindowsRules)
{
    platform::setEnvironmentValue(QStringLiteral("OrvaneA"), QStringLiteral("C:\\Apps"));
    platform::setEnvironmentValue(QStringLiteral("ORVANE_B"), QStringLiteral("b"));
    struct Case { const char* in; const char* out; };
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

} // namespace
