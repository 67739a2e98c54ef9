/*
 * Checks a list of parameters with descriptions in three steps: the user's list is read from its
 * settings section and written back, a built-in list is put together from ids, and the Default key
 * decides which of the two applies. Each case writes a whole settings text with putSettings, calls
 * the functions under test and compares entries of the form parameter, tab, description. The
 * fixture supplies the program section, the description texts and the default language that the
 * expected English wording relies on.
 */
#include <gtest/gtest.h>

#include "commandlist/ParameterLists.h"
#include "commandlist/tests/ParameterTexts.h"
#include "common/mSettings.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"

namespace {

using orvane::test::SuiteSettingsTest;

// The last test spells this section name out in its settings text, so a change here has to be made
// there too.
const QString kList = QStringLiteral("BbParametersList");

class ParameterLists : public SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        program.section = QStringLiteral("Velmot");
        orvane::test::AddParameterTexts(program.defaultStrings);
        // The language switch is a global that outlives the test, so its old value is kept for
        // TearDown; otherwise later tests in the same process would run with 1.
        m_savedLanguage = UseDefaultLanguage;
        UseDefaultLanguage = 1;
    }
    void TearDown() override
    {
        UseDefaultLanguage = m_savedLanguage;
        SuiteSettingsTest::TearDown();
    }
    static std::vector<ParameterRow> rowsOf(const QStringList& entries)
    {
        std::vector<ParameterRow> rows;
        // Splits at the first tab only, so a later tab would stay in the description. "%P\ta"
        // gives the row {"%P", "a"}, and "-" without a tab gives an empty description.
        for (const QString& e : entries)
            rows.push_back({e.section(QLatin1Char('\t'), 0, 0), e.section(QLatin1Char('\t'), 1)});
        return rows;
    }

private:
    int m_savedLanguage = 0;
};

// The stored user list, the entries it reads as, and the section that
// writing those entries back leaves (CR LF kept, quotes where a blank ends
// the value).
TEST_F(ParameterLists, UserListReadsAndWritesBack)
{
    // The entries serve twice, as the expected reading and as the input of the write; written
    // differs from stored where the same entries have another spelling.
    struct Case {
        const char* name;
        QByteArray stored;
        QStringList entries;
        QByteArray written;
    };
    // In the case with the empty 3d key the entry is "%T", a tab and one blank. It is written back
    // as "%T  " in quotes: one blank separates, the second is the description, and no 3d key is
    // needed. Only a parameter that itself holds a blank gets the separate key, as 2d shows.
    const Case cases[] = {
        {"parameter, blank, description", "1=%P inserts actual source path\r\n",
         {"%P\tinserts actual source path"}, "1=%P inserts actual source path\r\n"},
        {"two blanks: the description keeps one", "1=%P  source path\r\n", {"%P\t source path"},
         "1=%P  source path\r\n"},
        {"a blank inside the parameter: key 2d", "1=-\r\n2=\"C:\\My Tools\\x.exe\" %N\r\n2d=two words\r\n",
         {"-", "\"C:\\My Tools\\x.exe\" %N\ttwo words"},
         "1=-\r\n2=\"C:\\My Tools\\x.exe\" %N\r\n2d=two words\r\n"},
        {"an empty 3d is a blank", "1=%P a\r\n2=%N b\r\n3=%T\r\n3d=\r\n", {"%P\ta", "%N\tb", "%T\t "},
         "1=%P a\r\n2=%N b\r\n3=\"%T  \"\r\n"},
        {"a gap at 3 ends the list", "1=%P a\r\n2=%N b\r\n4=%T c\r\n", {"%P\ta", "%N\tb"},
         "1=%P a\r\n2=%N b\r\n"},
        {"no blank, no description", "1=%P\r\n", {"%P\t"}, "1=\"%P \"\r\n"},
        {"no key 1: empty", "2=%P a\r\n", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The sections before and after the list show that the write leaves foreign lines as they
        // were, and Default=0 shows that the list's own other key survives.
        putSettings("[Velmot]\r\nx=1\r\n[" + kList.toUtf8() + "]\r\nDefault=0\r\n" + c.stored + "[Other]\r\ny=2\r\n");
        EXPECT_EQ(ReadUserParameters(kList), c.entries);
        ASSERT_TRUE(WriteUserParameters(kList, rowsOf(c.entries)).has_value());
        // The section is made anew, so it moves to the end of the file.
        EXPECT_EQ(settingsOnDisk(),
                  "[Velmot]\r\nx=1\r\n[Other]\r\ny=2\r\n[" + kList.toUtf8() + "]\r\nDefault=0\r\n" + c.written);
        // The new spelling must give the same entries as the old one, or a list would change with
        // each save.
        EXPECT_EQ(ReadUserParameters(kList), c.entries) << "read back";
    }
}

TEST_F(ParameterLists, BuiltInListFromParamIDs)
{
    struct Case {
        const char* name;
        QByteArray stored; // the [Velmot] lines
        QString idsDefault;
        QStringList entries;
    };
    // The five entries that have texts at the start of both default id lists; the dash among them
    // is a separator and needs no text.
    const QStringList base = {"?\tas the first parameter: invokes dialog to enter parameters",
                              "%%\tinserts the percent-sign", "-", "%P\tinserts actual source path",
                              "%N\tinserts file name under the cursor"};
    // A ParamIDs key that is present but empty means an empty list, while only an absent key
    // brings in the default ids. In the last case 3602.4 rounds to 3602, x has no leading number
    // and is skipped, 3603abc counts as 3603, and 9999 is dropped for want of a text.
    const Case cases[] = {
        {"two ids and a dash", "ParamIDs=3602,-,3603\r\n", BaseParamIDs,
         {"%P\tinserts actual source path", "-", "%N\tinserts file name under the cursor"}},
        {"present but empty", "ParamIDs=\r\n", BaseParamIDs, {}},
        // The ids without a text in the table are left out, also the dashes stay.
        {"absent: the base list", "", BaseParamIDs, base + QStringList{"-", "-", "-", "-", "-", "-"}},
        {"absent in the extended mode", "", ExtendedParamIDs,
         base + QStringList{"-", "-", "-", "-", "-", "-", "-", "%A\tinserts the rest of the entered command line",
                            "%A0\tsame as %A, used when the parameter must be followed by a digit",
                            "%A1\tto %A9 inserts the first until the ninth parameter"}},
        {"rounded, blanks before, unreadable, unknown", "ParamIDs= 3602.4,x,3603abc,9999\r\n", BaseParamIDs,
         {"%P\tinserts actual source path", "%N\tinserts file name under the cursor"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putSettings("[Velmot]\r\n" + c.stored);
        EXPECT_EQ(ReadDefaultParameters(QStringLiteral("Velmot"), c.idsDefault), c.entries);
    }

    // The text form puts two blanks between parameter and description and CR LF between the lines,
    // with none after the last.
    putSettings("[Velmot]\r\nParamIDs=3602,-,3603\r\n");
    EXPECT_EQ(BuildDefaultParameterText(QStringLiteral("Velmot"), BaseParamIDs),
              "%P  inserts actual source path\r\n-\r\n%N  inserts file name under the cursor");
}

TEST_F(ParameterLists, DefaultChoosesTheListInForce)
{
    const QByteArray user = "1=%T target\r\n";
    struct Case {
        QByteArray defaultLine;
        QByteArray entries;
        bool builtIn;
        QString first;
    };
    // Only a stored 0 selects the user list; an absent key, 1 and 2 all mean the built-in one. In
    // the last row the two checks part: the built-in list is not chosen, yet its entries are
    // returned because the user list is empty.
    const Case cases[] = {
        {"", user, true, "%P\tinserts actual source path"},
        {"Default=1\r\n", user, true, "%P\tinserts actual source path"},
        {"Default=2\r\n", user, true, "%P\tinserts actual source path"},
        {"Default=0\r\n", user, false, "%T\ttarget"},
        {"Default=0\r\n", "", false, "%P\tinserts actual source path"}, // an empty user list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.defaultLine.toStdString() + "|" + c.entries.toStdString());
        putSettings("[Velmot]\r\nParamIDs=3602,-,3603\r\n[BbParametersList]\r\n" + c.defaultLine + c.entries);
        EXPECT_EQ(BuiltInParametersInForce(kList), c.builtIn);
        // value(0) gives an empty text for an empty list, so such a result fails the comparison
        // instead of reading past the end.
        EXPECT_EQ(ReadParametersInForce(kList, QStringLiteral("Velmot"), BaseParamIDs).value(0), c.first);
    }
}

} // namespace
