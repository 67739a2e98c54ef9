#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"
#include "qorrin/shared/cIniSection.h"

#include <gtest/gtest.h>

namespace {

using qorrin::cIniSection;

class cIniSectionTest : public orvane::test::SuiteSettingsTest {};

// One section read from a file, then looked up as the menu reader does.
TEST_F(cIniSectionTest, ReadsOneSectionIntoKeysLookedUpIgnoringCase)
{
    const QString file = put("TC\\wincmd.ini",
                             "[user]\r\n"
                             "cmd=a\r\n"
                             "CMD=b\r\n"
                             "  spaced  =  \"quoted value\" \r\n"
                             "twice=\"\"two\"\"\r\n"
                             "param=a=b\r\n"
                             "a line without an equals sign\r\n"
                             "lone=\"\r\n"
                             "empty=\r\n"
                             "[other]\r\n"
                             "cmd=other\r\n");
    cIniSection section;
    EXPECT_EQ(section.GetKeyValue("cmd"), kMarker); // never read
    EXPECT_EQ(section.Keys().Count(), 0);
    section.Read("USER", file);

    struct Row {
        const char* key;
        QString expected;
    };
    const Row rows[] = {
        {"cmd", "a"},           {"Cmd", "a"},      // the first of a repeated key wins, in any case
        {"spaced", "quoted value"},                // blanks round "=" and the quotes go
        {"SPACED", "quoted value"},
        {"twice", "\"two\""},                      // two pairs of quotes keep one
        {"param", "a=b"},                          // only the first "=" divides
        {"lone", ""},                              // a lone quote is no value
        {"empty", ""},                             // present but empty
        {"missing", kMarker},                      // absent
        {"a line without an equals sign", kMarker},
    };
    for (const Row& row : rows)
        EXPECT_EQ(section.GetKeyValue(row.key), row.expected) << row.key;
    ASSERT_EQ(section.Keys().Count(), 6);
    EXPECT_EQ(section.Keys().Item(0)->Name, "cmd");
    EXPECT_EQ(section.Keys().Item(1)->Name, "spaced");
    EXPECT_EQ(section.Keys().Item(5)->Name, "empty");
    EXPECT_EQ(section.Keys().Item(6), nullptr);

    // A second read leaves nothing of the first section behind.
    section.Read("other", file);
    EXPECT_EQ(section.Keys().Count(), 1);
    EXPECT_EQ(section.GetKeyValue("cmd"), "other");
    EXPECT_EQ(section.GetKeyValue("param"), kMarker);
    section.Read("nosuchsection", file);
    EXPECT_EQ(section.Keys().Count(), 0);
    section.Read("user", "C:\\nosuchfile.ini");
    EXPECT_EQ(section.GetKeyValue("cmd"), kMarker);
}

// The read goes through cProfile, so the host's redirection of a section
// to another file applies.
TEST_F(cIniSectionTest, ARedirectedSectionIsReadFromItsFile)
{
    const QString file = put("TC\\wincmd.ini", "[user]\r\nRedirectSection=red.ini\r\nmenu1=in main\r\n");
    put("TC\\red.ini", "[user]\r\nmenu1=in red\r\ncmd1=cm_Exit\r\n");
    cIniSection section;
    section.Read("user", file);
    EXPECT_EQ(section.GetKeyValue("menu1"), "in red");
    EXPECT_EQ(section.GetKeyValue("cmd1"), "cm_Exit");
    EXPECT_EQ(section.Keys().Count(), 2);
}

} // namespace
