#include "platform/core/environment.h"
#include "testsupport/sandbox.h"

#include <QProcessEnvironment>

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

    // Setting a name in another case changes that one variable.
    platform::setEnvironmentValue(QStringLiteral("ORVANE_TEST_VAR"), QStringLiteral("changed"));
    for (const char* spelling : {"Orvane_Test_Var", "ORVANE_TEST_VAR", "orvane_test_var"})
        EXPECT_EQ(platform::environmentValue(QString::fromLatin1(spelling)), QStringLiteral("changed")) << spelling;
    EXPECT_EQ(QProcessEnvironment::systemEnvironment().keys().filter(QStringLiteral("orvane_test_var"), Qt::CaseInsensitive),
              QStringList{QStringLiteral("Orvane_Test_Var")});

    // A name never holds "=", whatever a value looks like.
    platform::setEnvironmentValue(QStringLiteral("ORVANE_EQ"), QStringLiteral("B=C"));
    EXPECT_FALSE(platform::environmentValue(QStringLiteral("ORVANE_EQ=B")).has_value());
    EXPECT_EQ(platform::expandEnvironmentStrings(QStringLiteral("%ORVANE_EQ=B%")), QStringLiteral("%ORVANE_EQ=B%"));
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
