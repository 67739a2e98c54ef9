/*
 * Checks cProfile against real ini files in a sandbox, by what its calls return and by the bytes
 * left on disk. A test typically writes its files with put, creates a cProfile for the program
 * "Drusk", calls it, and runs Flush before it compares written files. Settings of the suite file
 * are put in place with suite() before the cProfile that should follow them is created. kMarker
 * serves as the default that tells a missing key from an empty one. The Count members of the lists
 * hold the last index, so -1 means no entries.
 */
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"
#include "platform/ini/profile.h"
#include "testsupport/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

// The suite-settings world, with the suite settings file in C:\Suite\;
// files are named in Windows form.
class cProfileTest : public orvane::test::SuiteSettingsTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first so that the suite file name assigned next is the one that
        // stays in force.
        SuiteSettingsTest::SetUp();
        SuiteSettingsFile = QStringLiteral("C:\\Suite\\orvane tc editors.ini");
        sandbox.writeFile(QStringLiteral("c/Suite/.keep"), {});
    }

    // Takes a name below drive C, such as "TC\q.ini", and reads "c/TC/q.ini" straight from the
    // sandbox without going through cProfile. The name is copied because replace() changes the
    // string it is called on.
    QByteArray disk(const QString& name) const
    {
        return sandbox.readFile(QStringLiteral("c/") + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')));
    }

    bool onDisk(const QString& name) const
    {
        return QFileInfo::exists(sandbox.path(QStringLiteral("c/") + QString(name).replace(QLatin1Char('\\'), QLatin1Char('/'))));
    }

    // Suite settings for the next cProfile created (a new file each time).
    void suite(const QByteArray& text)
    {
        SuiteSettingsFile = put(QStringLiteral("Suite\\s%1.ini").arg(m_suites++), text);
    }

private:
    // GoogleTest builds a new fixture for each test, so the numbering starts again at s0.ini every
    // time.
    int m_suites = 0;
};

// The last line gets its line end too, so the result can be compared byte for byte with a whole
// file.
QByteArray Lines(const QList<QByteArray>& lines)
{
    QByteArray out;
    for (const QByteArray& line : lines)
        out += line + "\r\n";
    return out;
}

// Section text of exactly `length` characters: two lines that a key-by-key
// write would change ("a= x " and "b="q""), then filler lines.
QString SectionText(int length)
{
    // These two lines take 12 characters and "last=" with its line end 7 more, so length must be
    // at least 19; below that the count of filling characters would be negative.
    QString text = QStringLiteral("a= x \r\nb=\"q\"");
    // The margin of 40 leaves room for the closing line. A filler line has at most 12 characters
    // at the lengths used here, so the loop ends 29 to 40 short of the goal and the last value
    // gets 22 to 33 characters, which makes the total exact.
    for (int i = 0; text.size() + 40 < length; ++i)
        text += QStringLiteral("\r\nf%1=%1").arg(i);
    text += QStringLiteral("\r\nlast=");
    text += QString(length - text.size(), QLatin1Char('v'));
    return text;
}

// The section holds "Where=<tag>" in each file, so a read tells which file
// answered, and a write is then looked for in all three.
TEST_F(cProfileTest, RedirectionRulesChooseTheFileForReadsAndWrites)
{
    struct Row {
        const char* what;
        // For both optionals, no value leaves the key out of the file, while an empty string
        // writes the key with nothing after the equals sign. The rows expect the same result from
        // both.
        std::optional<QString> alternate; // [Configuration] AlternateUserIni of wincmd.ini
        std::optional<QString> redirect;  // RedirectSection of the section
        QString section;
        QString expected; // main, alt or redir
    };
    // Read together, the rows give the order of the rules. A file named in RedirectSection wins
    // over everything, 0 keeps the section in the given file, and 1 sends it to the alternate file
    // even if the section is listed, or to the given file when there is no alternate. Without
    // RedirectSection, the alternate file is used unless the section is on the list of those not
    // redirected.
    const std::vector<Row> rows = {
        {"nothing set", {}, {}, "Buttonbar", "main"},
        {"no alternate, RedirectSection 0", {}, QString("0"), "Buttonbar", "main"},
        {"no alternate, RedirectSection 1", {}, QString("1"), "Buttonbar", "main"},
        {"no alternate, RedirectSection names a file", {}, QString("red.ini"), "Buttonbar", "redir"},
        {"alternate, section not listed", QString("user.ini"), {}, "Buttonbar", "alt"},
        {"alternate, listed section", QString("user.ini"), {}, "Shortcuts", "main"},
        {"alternate, listed section in other case", QString("user.ini"), {}, "SHORTCUTSWIN", "main"},
        {"alternate, RedirectSection 0", QString("user.ini"), QString("0"), "Buttonbar", "main"},
        {"alternate, RedirectSection 1", QString("user.ini"), QString("1"), "Buttonbar", "alt"},
        {"alternate, RedirectSection 1 on a listed section", QString("user.ini"), QString("1"), "Shortcuts", "alt"},
        {"alternate, RedirectSection names a file", QString("user.ini"), QString("red.ini"), "Buttonbar", "redir"},
        {"a named file beats the list", QString("user.ini"), QString("red.ini"), "Configuration", "redir"},
        {"empty alternate counts as absent", QString(""), {}, "Buttonbar", "main"},
        {"empty RedirectSection counts as absent", QString("user.ini"), QString(""), "Buttonbar", "alt"},
        {"full path after expansion", {}, QString("%Commander_Path%\\red.ini"), "Buttonbar", "redir"},
    };

    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString folder = QStringLiteral("Row%1").arg(n++);
        // Each row has its own folder, so no file of an earlier row can answer. The last row runs
        // in C:\Row14, and its %Commander_Path%\red.ini must expand to the red.ini there.
        CurrentCommanderPath = QStringLiteral("C:\\") + folder;

        QByteArray configuration = "[Configuration]\r\n";
        if (row.alternate)
            configuration += "AlternateUserIni=" + row.alternate->toUtf8() + "\r\n";
        QByteArray section = "[" + row.section.toUtf8() + "]\r\n";
        if (row.redirect)
            section += "RedirectSection=" + row.redirect->toUtf8() + "\r\n";
        section += "Where=main\r\n";
        const bool sameSection = row.section.compare("Configuration", Qt::CaseInsensitive) == 0;
        // When the tested section is Configuration itself, its header line is cut off and the
        // remaining lines join the existing block. Otherwise the file would hold [Configuration]
        // twice, and the keys under the second header could go unseen.
        const QString main = put(folder + "\\wincmd.ini",
                                 sameSection ? configuration + section.mid(section.indexOf('\n') + 1)
                                             : configuration + section);
        put(folder + "\\user.ini", "[" + row.section.toUtf8() + "]\r\nWhere=alt\r\n");
        put(folder + "\\red.ini", "[" + row.section.toUtf8() + "]\r\nWhere=redir\r\n");

        cProfile profile(QStringLiteral("Drusk"));
        // The file spells the key "Where" and the read asks for "where", so each row also checks
        // that case does not matter.
        EXPECT_EQ(profile.ReadValue(row.section, "where", kMarker, main, 4096), row.expected);

        ASSERT_TRUE(profile.WriteValue(row.section, "Written", row.what, main).has_value());
        ASSERT_TRUE(profile.Flush().has_value());
        // The comparison works both ways: the text must be in the expected file and must be absent
        // from the other two, so a write that lands in two files fails as well.
        for (const auto& [tag, file] : {std::pair{"main", "wincmd.ini"}, {"alt", "user.ini"}, {"redir", "red.ini"}})
            EXPECT_EQ(disk(folder + "\\" + file).contains("Written=" + QByteArray(row.what)), row.expected == tag)
                << file;
    }
}

TEST_F(cProfileTest, RedirectionKeysAlwaysUseTheGivenFile)
{
    // Each redirection key has a different value in the two files, so the result shows which file
    // was read. Had RedirectSection been looked up in red.ini, it would come back as "0".
    const QString main = put("TC\\wincmd.ini", Lines({"[Configuration]", "AlternateUserIni=user.ini", "[Buttonbar]",
                                                      "RedirectSection=red.ini", "AlternateUserIni=main",
                                                      "UseIniInProgramDir=main", "Where=main"}));
    put("TC\\red.ini", Lines({"[Buttonbar]", "RedirectSection=0", "AlternateUserIni=redir", "UseIniInProgramDir=redir",
                              "Where=redir"}));
    cProfile profile(QStringLiteral("Drusk"));

    // An ordinary key must be redirected first; without that, the checks below would pass even if
    // no redirection were in force.
    EXPECT_EQ(profile.ReadValue("Buttonbar", "Where", kMarker, main, 4096), "redir");
    const std::vector<std::pair<QString, QString>> keys = {{"RedirectSection", "red.ini"},
                                                           {"REDIRECTSECTION", "red.ini"},
                                                           {"alternateuserini", "main"},
                                                           {"UseIniInProgramDir", "main"},
                                                           {"useINIinprogramdir", "main"}};
    for (const auto& [key, expected] : keys)
        EXPECT_EQ(profile.ReadValue("Buttonbar", key, kMarker, main, 4096), expected) << key.toStdString();

    // Written back to the given file too, the redirection itself stays put.
    ASSERT_TRUE(profile.WriteValue("Buttonbar", "useiniinprogramdir", "written", main).has_value());
    // Each file is now read by name with redirection off: the new value is in the given file, and
    // red.ini still has its old one.
    EXPECT_EQ(profile.ReadValueWithoutRedirection("Buttonbar", "UseIniInProgramDir", kMarker, main, 4096), "written");
    EXPECT_EQ(profile.ReadValueWithoutRedirection("Buttonbar", "UseIniInProgramDir", kMarker, "C:\\TC\\red.ini", 4096),
              "redir");
}

TEST_F(cProfileTest, NotRedirectedListFromTheSuiteSetting)
{
    // The same sections exist in both files with different values, so a wrong choice of file shows
    // up as "alt" or "main" and not as a missing key.
    const QString main = put("TC\\wincmd.ini", Lines({"[Configuration]", "AlternateUserIni=user.ini", "Where=main",
                                                      "[Layout]", "Where=main", "[ContentPlugins]", "Where=main",
                                                      "[Shortcuts]", "Where=main", "[Buttonbar]", "Where=main",
                                                      "[Tabs]", "Where=main"}));
    put("TC\\user.ini", Lines({"[Configuration]", "Where=alt", "[Layout]", "Where=alt", "[ContentPlugins]", "Where=alt",
                               "[Shortcuts]", "Where=alt", "[Buttonbar]", "Where=alt", "[Tabs]", "Where=alt"}));

    struct Row {
        const char* what;
        std::optional<QByteArray> setting;
        QString section;
        QString expected;
    };
    // The setting replaces the built-in list and does not add to it, which is why Shortcuts moves
    // to the alternate file under a custom list. Names count only in the exact form "[A],[B]": a
    // blank after the comma makes both names miss, and a name without brackets leaves an empty
    // list, so even Configuration is redirected.
    const std::vector<Row> rows = {
        {"default, first name", {}, "Configuration", "main"},
        {"default, a middle name", {}, "layout", "main"},
        {"default, last name", {}, "ContentPlugins", "main"},
        {"default, not listed", {}, "Buttonbar", "alt"},
        {"custom list", QByteArray("[Buttonbar],[Tabs]"), "Buttonbar", "main"},
        {"custom list, last name", QByteArray("[Buttonbar],[Tabs]"), "tabs", "main"},
        {"custom list replaces the default", QByteArray("[Buttonbar],[Tabs]"), "Shortcuts", "alt"},
        {"one name", QByteArray("[Tabs]"), "Tabs", "main"},
        {"blank after the comma joins the names", QByteArray("[Buttonbar], [Tabs]"), "Buttonbar", "alt"},
        {"blank after the comma joins the names", QByteArray("[Buttonbar], [Tabs]"), "Tabs", "alt"},
        {"no brackets gives no list", QByteArray("Buttonbar"), "Buttonbar", "alt"},
        {"no brackets gives no list", QByteArray("Buttonbar"), "Configuration", "alt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The settings file must be in place before the profile is created, so both are made anew
        // for each row. A row without a setting gets an empty file and thus the built-in list.
        suite(row.setting ? "[Common]\r\nSectionsNotRedirectedByDefault=" + *row.setting + "\r\n" : QByteArray());
        cProfile profile(QStringLiteral("Drusk"));
        EXPECT_EQ(profile.ReadValue(row.section, "Where", kMarker, main, 4096), row.expected) << row.section.toStdString();
    }
}

TEST_F(cProfileTest, LineHelpers)
{
    struct Row {
        QString line, key, value;
    };
    // The line is split at its first equals sign, so "a=b=c" has the value "b=c". Blanks and tabs
    // around both parts go, then one enclosing pair of quotes: the value "one" "two" loses just
    // its outermost quotes. A single quote is no pair and stays. A line with no equals sign has
    // neither key nor value.
    const std::vector<Row> rows = {
        {" a = \"b c\" ", "a", "b c"}, {"\tk\t=\tv\t", "k", "v"}, {"a=b=c", "a", "b=c"},
        {"k=\"\"", "k", ""},           {"k=\"", "k", "\""},       {"=v", "", "v"},
        {"no equals sign", "", ""},    {"k=\"one\" \"two\"", "k", "one\" \"two"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(GetLineKey(row.line), row.key) << row.line.toStdString();
        EXPECT_EQ(GetLineValue(row.line), row.value) << row.line.toStdString();
    }
    // RemoveQuotes needs a quote at both ends and trims nothing itself, so a blank before the
    // first quote leaves the text as it was.
    EXPECT_EQ(RemoveQuotes("\"x\""), "x");
    EXPECT_EQ(RemoveQuotes("\"x"), "\"x");
    EXPECT_EQ(RemoveQuotes(" \"x\""), " \"x\"");
}

TEST_F(cProfileTest, QuotingRuleRoundTrip)
{
    // stored is the exact text expected after the equals sign on disk. asItIs picks
    // WriteValueAsItIs, which adds no quotes.
    struct Row {
        QString value;
        QByteArray stored;
        QString readBack;
        bool asItIs = false;
    };
    // WriteValue adds a pair of double quotes where the read would otherwise strip something:
    // blanks or tabs at an end, or an enclosing pair of quotes. So "q" is stored with two quotes
    // on each side and the read takes one pair off again. An opening quote alone is stored
    // unchanged. Text that begins with two quotes is not quoted again, so one that also ends in a
    // quote comes back a pair shorter.
    const std::vector<Row> rows = {
        {"plain", "plain", "plain"},
        {"a b", "a b", "a b"},
        {"", "", ""},
        {" lead", "\" lead\"", " lead"},
        {"trail ", "\"trail \"", "trail "},
        {"\ttab", "\"\ttab\"", "\ttab"},
        {"\"q\"", "\"\"q\"\"", "\"q\""},
        {"\"", "\"\"\"", "\""},
        {"\"open", "\"open", "\"open"},
        // The read strips enclosing single quotes too.
        {"'sq'", "\"'sq'\"", "'sq'"},
        {"'", "'", "'"},
        // Begins with two quotes: the writer quoted it already, the read drops one pair.
        {"\"\"x\"", "\"\"x\"", "\"x"},
        {"\"\"x", "\"\"x", "\"\"x"},
        // Without the rule the read trims it.
        {" lead", " lead", "lead", true},
    };
    cProfile profile(QStringLiteral("Drusk"));
    const QString file = put("TC\\q.ini", "[S]\r\n");
    for (int i = 0; i < int(rows.size()); ++i) {
        const Row& row = rows[i];
        const QString key = QStringLiteral("K%1").arg(i);
        ASSERT_TRUE((row.asItIs ? profile.WriteValueAsItIs("S", key, row.value, file)
                                : profile.WriteValue("S", key, row.value, file))
                        .has_value());
        // This read comes before Flush, so a written value must be visible at once through the
        // same profile.
        EXPECT_EQ(profile.ReadValue("S", key, kMarker, file, 4096), row.readBack) << i;
    }
    ASSERT_TRUE(profile.Flush().has_value());
    // In the search below, the line end in front ties the match to the start of a line and the one
    // behind it makes the value match as a whole, so extra quotes or blanks on disk are caught.
    const QByteArray text = disk("TC\\q.ini");
    for (int i = 0; i < int(rows.size()); ++i)
        EXPECT_TRUE(text.contains("\r\nK" + QByteArray::number(i) + "=" + rows[i].stored + "\r\n"))
            << i << ": " << text.toStdString();
}

// A text the user typed reads back exactly, whatever quotes or blanks it has.
TEST_F(cProfileTest, ExactQuotingReadsBackEveryTypedText)
{
    // The list includes texts that begin with two quotes, which WriteValue does not always bring
    // back unchanged.
    const QStringList typed = {"plain", "", " lead", "trail ", "\vtab", "\"q\"", "\"", "\"open", "'sq'",
                               "\"\"x\"", "\"\"x", "\"\"x ", "\"\"", "\"\"\"", "a \"b\" c"};
    cProfile profile(QStringLiteral("Drusk"));
    const QString file = put("TC\\e.ini", "[S]\r\n");
    for (int i = 0; i < typed.size(); ++i) {
        const QString key = QStringLiteral("K%1").arg(i);
        // QuoteValueExactly has already added the quotes, so the value goes through
        // WriteValueAsItIs; WriteValue could add a second pair.
        ASSERT_TRUE(profile.WriteValueAsItIs("S", key, QuoteValueExactly(typed[i]), file).has_value());
        EXPECT_EQ(profile.ReadValue("S", key, kMarker, file, 4096), typed[i]) << i;
    }
    // Nothing is added where the read strips nothing.
    EXPECT_EQ(QuoteValueExactly(QStringLiteral("a \"b\" c")), QStringLiteral("a \"b\" c"));
    EXPECT_EQ(QuoteValueExactly(QStringLiteral("\"open")), QStringLiteral("\"open"));
}

TEST_F(cProfileTest, MarkerIsNeverWritten)
{
    const QByteArray before = Lines({"[S]", "k=old"});
    const QString file = put("TC\\m.ini", before);
    cProfile profile(QStringLiteral("Drusk"));

    // The marker is refused in any letter case, yet the call reports success, so a caller can pass
    // on an unset value without handling an error.
    EXPECT_TRUE(profile.WriteValue("S", "k", kMarker.toLower(), file).has_value());
    EXPECT_TRUE(profile.WriteValueAsItIs("S", "k", kMarker.toUpper(), file).has_value());
    EXPECT_TRUE(profile.WriteValue("S", "new", kMarker, file).has_value());
    // A refused write must not create the file either, which the last check of this test confirms.
    EXPECT_TRUE(profile.WriteValueAsItIs("T", "new", kMarker, "C:\\TC\\none.ini").has_value());
    ASSERT_TRUE(profile.Flush().has_value());

    EXPECT_EQ(disk("TC\\m.ini"), before);
    EXPECT_FALSE(onDisk("TC\\none.ini"));
}

// The redirection keys are read with the key, at every call: another
// program's change to them is followed at once.
TEST_F(cProfileTest, RedirectionChangedByAnotherProgramIsFollowedAtTheNextRead)
{
    const QString main = put("TC\\w.ini", Lines({"[Configuration]", "[S]", "Where=main", ";Far=main"}));
    put("TC\\alt.ini", Lines({"[S]", "Where=alt", ";Far=alt"}));
    put("TC\\red.ini", Lines({"[S]", "Where=redir"}));
    cProfile profile(QStringLiteral("Drusk"));
    // Each state is a complete new text for w.ini. In the last one the section points to red.ini,
    // which has no commented Far line, so that lookup must give the marker and must not fall back
    // to another file.
    const std::pair<QByteArray, const char*> states[] = {
        {Lines({"[Configuration]", "[S]", "Where=main", ";Far=main"}), "main"},
        {Lines({"[Configuration]", "AlternateUserIni=alt.ini", "[S]", "Where=main", ";Far=main"}), "alt"},
        {Lines({"[Configuration]", "AlternateUserIni=alt.ini", "[S]", "RedirectSection=0", "Where=main", ";Far=main"}),
         "main"},
        {Lines({"[Configuration]", "[S]", "RedirectSection=red.ini", "Where=main"}), "redir"},
    };
    for (const auto& [text, where] : states) {
        // The file is changed directly on disk while the same profile object stays in use, so a
        // redirection remembered from the previous state would send the read to the wrong file.
        sandbox.writeFile(QStringLiteral("c/TC/w.ini"), text);
        EXPECT_EQ(profile.ReadValue("S", "Where", kMarker, main, 4096), where) << text.toStdString();
        const QString far = profile.ReadValueOrComment("S", "Far", kMarker, main, ";", 4096);
        EXPECT_EQ(far, QByteArray(where) == "redir" ? kMarker : QString::fromLatin1(where)) << text.toStdString();
        EXPECT_EQ(profile.LastReadedKeyIsCommented, QByteArray(where) != "redir");
    }
}

TEST_F(cProfileTest, ReadValueOrCommentFallsBackToTheCommentedKey)
{
    // The file pairs a live Real with a commented one, to show that the live line wins, and has a
    // commented Empty without a value, to show that an empty result still counts as found.
    const QString main = put("TC\\c.ini", Lines({"[S]", ";Comm=commented", "Real=real", ";Real=old", ";Empty=",
                                                 "[T]", "RedirectSection=red.ini", ";Far=main"}));
    put("TC\\red.ini", Lines({"[T]", ";Far=redir"}));
    cProfile profile(QStringLiteral("Drusk"));

    struct Row {
        QString section, key, defaultValue, value;
        bool commented;
    };
    // The rows share one profile, and their order matters: a commented hit, a miss and another
    // commented hit in turn show that LastReadedKeyIsCommented is set anew by each call. The last
    // row finds its commented key in the redirected file, not in the given one.
    const std::vector<Row> rows = {
        {"S", "comm", kMarker, "commented", true},
        {"S", "Missing", kMarker, kMarker, false},
        {"S", "Comm", kMarker, "commented", true},
        {"S", "Real", kMarker, "real", false},
        {"S", "Empty", kMarker, "", true},
        // The fallback is tied to the marker, not to the default given.
        {"S", "Comm", "dflt", "dflt", false},
        {"T", "Far", kMarker, "redir", true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(profile.ReadValueOrComment(row.section, row.key, row.defaultValue, main, ";", 4096), row.value)
            << row.key.toStdString();
        EXPECT_EQ(profile.LastReadedKeyIsCommented, row.commented) << row.key.toStdString();
    }
}

TEST_F(cProfileTest, ListsAndCounts)
{
    const QString file = put("TC\\l.ini", Lines({"; head", "[One]", "alpha=1", "beta = \"two\" ", "odd line", "",
                                                 "[Two]", "[Three]", "c=3", "[Four]", "RedirectSection=red.ini",
                                                 "[Sort]", "B=", "a=", "C="}));
    put("TC\\red.ini", Lines({"[Four]", "r=1"}));
    cProfile profile(QStringLiteral("Drusk"));

    profile.ReadFileSectionsName(file);
    // The file has five sections, so the last index is 4.
    ASSERT_EQ(profile.FileSectionsNameCount, 4);
    QStringList names;
    for (int i = 0; i <= profile.FileSectionsNameCount; ++i)
        names << profile.FileSectionsNameList(i);
    EXPECT_EQ(names, QStringList({"One", "Two", "Three", "Four", "Sort"}));
    // An index beyond either end gives an empty string, so callers may read past the list without
    // a failure.
    EXPECT_EQ(profile.FileSectionsNameList(5), "");
    EXPECT_EQ(profile.FileSectionsNameList(-1), "");

    profile.ReadSectionKeysNameAndValue("one", file);
    // Three entries remain: the empty line is dropped, "odd line" is kept although it has no
    // equals sign, and the blanks around key and value are removed while the quotes stay.
    ASSERT_EQ(profile.SectionKeysNameAndValueCount, 2);
    EXPECT_EQ(profile.SectionKeysNameAndValueList(0), "alpha=1");
    EXPECT_EQ(profile.SectionKeysNameAndValueList(1), "beta=\"two\"");
    EXPECT_EQ(profile.SectionKeysNameAndValueList(2), "odd line");
    profile.ReadSectionKeysNameAndValue("Four", file);
    ASSERT_EQ(profile.SectionKeysNameAndValueCount, 0);
    // Section Four holds a redirection in this file, so the entry comes from red.ini and the
    // RedirectSection line is not listed.
    EXPECT_EQ(profile.SectionKeysNameAndValueList(0), "r=1");

    profile.ReadSectionKeysNameOnly("One", file, 4096);
    // Only lines with an equals sign have a key name, so "odd line" is missing here and two names
    // are left.
    ASSERT_EQ(profile.SectionKeysNameOnlyCount, 1);
    EXPECT_EQ(profile.SectionKeysNameOnlyList(0), "alpha");
    EXPECT_EQ(profile.SectionKeysNameOnlyList(1), "beta");
    // The caller's room cuts the list.
    profile.ReadSectionKeysNameOnly("One", file, 8);
    // With room for 8 characters, "alpha" and its separator use 6, so "beta" does not fit and is
    // left out whole, not cut short.
    EXPECT_EQ(profile.SectionKeysNameOnlyCount, 0);
    EXPECT_EQ(profile.SectionKeysNameOnlyList(0), "alpha");

    profile.ReadSectionKeysNameOnly("Sort", file, 4096);
    profile.SortKeysNameOnlyList();
    // The sort ignores case: by character code the order would be B, C, a.
    ASSERT_EQ(profile.SectionKeysNameOnlyCount, 2);
    EXPECT_EQ(QStringList({profile.SectionKeysNameOnlyList(0), profile.SectionKeysNameOnlyList(1),
                           profile.SectionKeysNameOnlyList(2)}),
              QStringList({"a", "B", "C"}));

    // Empty, missing sections and a missing file give no entries.
    for (const auto& [section, name] : {std::pair{"Two", file}, {"Nowhere", file}, {"One", "C:\\TC\\missing.ini"}}) {
        profile.ReadSectionKeysNameOnly(section, name, 4096);
        // -1 is the last index of an empty list, so a loop from 0 up to the count runs zero times.
        EXPECT_EQ(profile.SectionKeysNameOnlyCount, -1) << section;
        profile.ReadSectionKeysNameAndValue(section, name);
        EXPECT_EQ(profile.SectionKeysNameAndValueCount, -1) << section;
    }
    profile.ReadFileSectionsName("C:\\TC\\missing.ini");
    EXPECT_EQ(profile.FileSectionsNameCount, -1);
    EXPECT_EQ(profile.ReadValue("One", "alpha", "dflt", "C:\\TC\\missing.ini", 4096), "dflt");
}

TEST_F(cProfileTest, SectionBufferSizeSetting)
{
    // 2000 lines of 18 characters each with their separators: more than the
    // 32700 characters of the small buffer, less than the default.
    QByteArray big = "[Big]\r\n";
    // The number is padded to four digits so that all lines have the same length, 17 characters
    // and a separator, and the total is 36000.
    for (int i = 0; i < 2000; ++i)
        big += QStringLiteral("key%1=value%1\r\n").arg(i, 4, 10, QLatin1Char('0')).toUtf8();
    const QString file = put("TC\\big.ini", big);

    struct Row {
        const char* what;
        bool nt;
        std::optional<QByteArray> setting;
        bool whole;
    };
    // A setting that gives no positive number falls back to the default room. "19.6 chars" counts
    // by its leading number, which leaves room for little more than the first line. Without
    // WindowsNT the setting is ignored, even one that would be large enough.
    const std::vector<Row> rows = {
        {"default", true, {}, true},
        {"small number", true, QByteArray("20"), false},
        {"no number gives the default", true, QByteArray("abc"), true},
        {"zero gives the default", true, QByteArray("0"), true},
        {"negative gives the default", true, QByteArray("-5"), true},
        {"leading number", true, QByteArray("19.6 chars"), false},
        {"not NT: small buffer whatever the setting", false, QByteArray("500000"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        WindowsNT = row.nt;
        suite(row.setting ? "[Common]\r\nINISectionBufferSize=" + *row.setting + "\r\n" : QByteArray());
        cProfile profile(QStringLiteral("Drusk"));
        profile.ReadSectionKeysNameAndValue("Big", file);
        if (row.whole) {
            EXPECT_EQ(profile.SectionKeysNameAndValueCount, 1999);
            EXPECT_EQ(profile.SectionKeysNameAndValueList(1999), "key1999=value1999");
        } else {
            // A cut read still has to deliver the first line complete, so the list must be shorter
            // than the section but not empty.
            EXPECT_GE(profile.SectionKeysNameAndValueCount, 0);
            EXPECT_LT(profile.SectionKeysNameAndValueCount, 1999);
            EXPECT_EQ(profile.SectionKeysNameAndValueList(0), "key0000=value0000");
        }
        // 32700 characters hold about 1816 of the 18-character lines. The bound of 1000 tells this
        // buffer from the tiny ones of the other rows without fixing the exact cut.
        if (!row.nt) {
            EXPECT_GT(profile.SectionKeysNameAndValueCount, 1000);
        }
        // A caller's room wins over the setting, both ways.
        profile.ReadSectionKeysNameAndValue("Big", file, cProfile::WholeSectionRoom);
        EXPECT_EQ(profile.SectionKeysNameAndValueCount, 1999);
        EXPECT_EQ(profile.SectionKeysNameAndValueList(1999), "key1999=value1999");
        // Of the 30 characters, 2 go to the closing NULs. The first line takes 18 with its
        // separator, and the 10 that remain hold "key0001=va", so here the last entry is cut and
        // not dropped.
        profile.ReadSectionKeysNameAndValue("Big", file, 30);
        EXPECT_EQ(profile.SectionKeysNameAndValueCount, 1);
        EXPECT_EQ(profile.SectionKeysNameAndValueList(1), "key0001=va");
    }
}

TEST_F(cProfileTest, SectionEntriesAreTheCutTextSplitAtItsNuls)
{
    // Every room against the engine's packed text split again: the line cut
    // by the room, an empty cut, a NUL inside a line.
    const QString file = put("TC\\cut.ini", QByteArray("[S]\r\nalpha=1\r\n\r\nodd line\r\nnul=a") + QByteArray(1, '\0') +
                                               "b\r\nlast=\"quoted\"\r\n");
    cProfile profile(QStringLiteral("Drusk"));
    // The packed section is 39 characters long with its separators, so rooms up to 60 put the cut
    // at every position and go on past the end.
    for (int room = 1; room <= 60; ++room) { // 0 is the setting's room
        SCOPED_TRACE(room);
        // Empty parts are skipped because a cut just behind a separator leaves nothing after it,
        // and such a remnant must not become an entry.
        const QStringList expected = platform::profile::readSection("S", room, file).split(QChar(0), Qt::SkipEmptyParts);
        profile.ReadSectionKeysNameAndValue("S", file, room);
        QStringList got;
        for (int i = 0; i <= profile.SectionKeysNameAndValueCount; ++i)
            got << profile.SectionKeysNameAndValueList(i);
        EXPECT_EQ(got, expected);
    }
    profile.ReadSectionKeysNameAndValue("S", file, 4096);
    // The section has four lines with text but gives five entries, as the NUL splits "nul=a" from
    // "b".
    ASSERT_EQ(profile.SectionKeysNameAndValueCount, 4);
    EXPECT_EQ(profile.SectionKeysNameAndValueList(2), "nul=a");
    EXPECT_EQ(profile.SectionKeysNameAndValueList(3), "b");
}

TEST_F(cProfileTest, PreservingDeleteSectionKeepsTheHeaderForTheNextWrite)
{
    // The section lies between two others, so its position after the delete and the next write can
    // be seen. The commented key shows whether commented lines are removed as well.
    const QByteArray text = Lines({"[A]", "x=1", "[S]", "k1=1", ";k2=2", "k3 = 3", "[B]", "y=2"});

    struct Row {
        const char* what;
        QByteArray setting; // of the suite file
        bool preserve;
    };
    // Any whole number other than 0 in the program's own section turns preserving on. "1.5" and
    // "yes" count as not set, and the setting of another program has no effect.
    const std::vector<Row> rows = {
        {"1 preserves", "[Drusk]\r\nPreserveSectionPosition=1\r\n", true},
        {"-1 preserves", "[Drusk]\r\nPreserveSectionPosition=-1\r\n", true},
        {"not set", "", false},
        {"0", "[Drusk]\r\nPreserveSectionPosition=0\r\n", false},
        {"not a whole number", "[Drusk]\r\nPreserveSectionPosition=1.5\r\n", false},
        {"not a number", "[Drusk]\r\nPreserveSectionPosition=yes\r\n", false},
        {"another program's section", "[Velmot]\r\nPreserveSectionPosition=1\r\n", false},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString name = QStringLiteral("TC\\d%1.ini").arg(n++);
        const QString file = put(name, text);
        suite(row.setting);
        cProfile profile(QStringLiteral("Drusk"));

        // The name is given in lower case although the header is [S], so the delete must ignore
        // case too.
        ASSERT_TRUE(profile.DeleteSection("s", file).has_value());
        ASSERT_TRUE(profile.WriteValue("S", "new", "v", file).has_value());
        ASSERT_TRUE(profile.Flush().has_value());
        if (row.preserve) {
            // The header stayed between [A] and [B], so the new key lands in the old position.
            EXPECT_EQ(disk(name), Lines({"[A]", "x=1", "[S]", "new=v", "[B]", "y=2"}));
            // The delete leaves the names of the removed keys in the name list: k1, ;k2 and k3,
            // the commented one with its semicolon. A caller that still needs an earlier name list
            // must read it before the delete.
            ASSERT_EQ(profile.SectionKeysNameOnlyCount, 2);
            EXPECT_EQ(profile.SectionKeysNameOnlyList(1), ";k2");
        } else {
            // Without preserving, the header goes too, and the next write creates the section
            // again at the end of the file.
            EXPECT_EQ(disk(name), Lines({"[A]", "x=1", "[B]", "y=2", "[S]", "new=v"}));
        }
    }
}

TEST_F(cProfileTest, PreservingDeleteSectionEmptiesTheRedirectedSectionWhole)
{
    suite("[Drusk]\r\nPreserveSectionPosition=1\r\n");
    const QByteArray mainText = Lines({"[R]", "RedirectSection=red.ini", "keep=1"});
    const QString main = put("TC\\wincmd.ini", mainText);
    // More key names than any fixed room of 32700 characters holds.
    QByteArray red = "[R]\r\n";
    // Each name takes 12 characters and a separator, so 3000 of them need 39000. If the names were
    // read with a smaller room, some keys would survive the delete.
    for (int i = 0; i < 3000; ++i)
        red += QStringLiteral("key%1name=%1\r\n").arg(i, 5, 10, QLatin1Char('0')).toUtf8();
    red += "[After]\r\nz=1\r\n";
    put("TC\\red.ini", red);

    cProfile profile(QStringLiteral("Drusk"));
    ASSERT_TRUE(profile.DeleteSection("R", main).has_value());
    ASSERT_TRUE(profile.Flush().has_value());

    EXPECT_EQ(profile.SectionKeysNameOnlyCount, 2999);
    // Only the header is left in the redirected file. The given file, which holds the redirection
    // and a key of its own, must stay unchanged.
    EXPECT_EQ(disk("TC\\red.ini"), Lines({"[R]", "[After]", "z=1"}));
    EXPECT_EQ(disk("TC\\wincmd.ini"), mainText);
}

TEST_F(cProfileTest, WriteSectionReplacesTheWholeSectionInPlace)
{
    cProfile profile(QStringLiteral("Drusk"));
    struct Row {
        const char* what;
        QString contents;
    };
    // The text must arrive character for character whatever its length, with the blanks and quotes
    // of the first two lines intact. The two middle rows lie on either side of the 16-bit limit.
    const std::vector<Row> rows = {
        {"short, trailing line end", "a= x \r\nb=\"q\"\r\n"},
        {"65535 characters", SectionText(65535)},
        {"65536 characters", SectionText(65536)},
        {"longer", SectionText(100000)},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString name = QStringLiteral("TC\\w%1.ini").arg(n);
        // n is raised here and not in the line above, so w0.ini goes with r0.ini and each row has
        // a fresh pair.
        const QByteArray red = QStringLiteral("r%1.ini").arg(n++).toLatin1();
        const QByteArray tail = Lines({"[B]", "y=2", "[R]", "RedirectSection=" + red});
        const QString file = put(name, Lines({"[A]", "x=1", "[S]", "old=1", "a=2"}) + tail);
        ASSERT_TRUE(profile.WriteSection("S", row.contents, file).has_value());
        // Section R is redirected, so its text must go to a file that does not exist yet, and the
        // RedirectSection line in the given file must survive.
        ASSERT_TRUE(profile.WriteSection("R", row.contents, file).has_value());
        ASSERT_TRUE(profile.Flush().has_value());

        QByteArray lines = row.contents.toUtf8();
        // A text without a final line end gets one on disk, and a text that has one must not get a
        // second.
        if (!lines.endsWith("\r\n"))
            lines += "\r\n";
        EXPECT_EQ(disk(name), Lines({"[A]", "x=1", "[S]"}) + lines + tail);
        EXPECT_EQ(disk("TC\\" + red), "[R]\r\n" + lines);
        // The old key is gone after the write, so the section is replaced and not merged with its
        // former keys.
        EXPECT_EQ(profile.ReadValue("S", "old", kMarker, file, 4096), kMarker);
    }
}

TEST_F(cProfileTest, WriteValueIfChangedLeavesAFileThatHoldsTheValueAlone)
{
    const QByteArray before = Lines({"[S]", "same=1", "quoted=\" x\"", "longer=12", "empty="});
    const QString file = put("TC\\c.ini", before);
    // Equal bytes alone would not show that the file was left alone, since a rewrite with the same
    // content looks the same. A file replaced by a new one gets another inode. The check inside is
    // an EXPECT because an ASSERT cannot be used in a function that returns a value.
    const auto inode = [this] {
        struct stat st{};
        EXPECT_EQ(::stat(QFile::encodeName(sandbox.path("c/TC/c.ini")).constData(), &st), 0);
        return st.st_ino;
    };
    cProfile profile(QStringLiteral("Drusk"));
    const auto inodeBefore = inode();
    // Values the file reads back as given, quoting and emptiness included.
    for (const auto& [key, value] : std::vector<std::pair<QString, QString>>{{"same", "1"}, {"quoted", " x"}, {"empty", ""}})
        EXPECT_TRUE(profile.WriteValueIfChanged("S", key, value, file).has_value()) << key.toStdString();
    ASSERT_TRUE(profile.Flush().has_value());
    EXPECT_EQ(disk("TC\\c.ini"), before);
    EXPECT_EQ(inode(), inodeBefore) << "the file was replaced";

    // A different value, a longer stored one, a missing key: written.
    ASSERT_TRUE(profile.WriteValueIfChanged("S", "same", "2", file).has_value());
    // The stored "12" begins with the new value "1", so a comparison that read only as many
    // characters as the new value has would wrongly find them equal.
    ASSERT_TRUE(profile.WriteValueIfChanged("S", "longer", "1", file).has_value());
    // A missing key must not be taken for one with an empty value, so "new=" has to be written.
    ASSERT_TRUE(profile.WriteValueIfChanged("S", "new", "", file).has_value());
    ASSERT_TRUE(profile.Flush().has_value());
    EXPECT_EQ(disk("TC\\c.ini"), Lines({"[S]", "same=2", "quoted=\" x\"", "longer=1", "empty=", "new="}));
}

TEST_F(cProfileTest, WritesReportFailure)
{
    cProfile profile(QStringLiteral("Drusk"));
    // The folder does not exist, so these writes must fail in the call itself, without waiting for
    // Flush.
    const QString nowhere = QStringLiteral("C:\\No folder\\x.ini");
    const std::vector<std::pair<const char*, platform::Result<>>> results = {
        {"WriteValue", profile.WriteValue("S", "k", "v", nowhere)},
        {"WriteValueAsItIs", profile.WriteValueAsItIs("S", "k", "v", nowhere)},
        {"WriteSection", profile.WriteSection("S", "k=v", nowhere)},
    };
    for (const auto& [what, result] : results) {
        EXPECT_FALSE(result.has_value()) << what;
        // A failure must also carry a message.
        EXPECT_FALSE(result.error().isEmpty()) << what;
    }

    // A failure on the way to the disk comes back from Flush.
    const QString gone = put("Gone\\g.ini", Lines({"[S]", "k=old"}));
    // This write is accepted while the folder still exists; its data is still waiting when the
    // folder is removed, so the error can only come up in Flush.
    ASSERT_TRUE(profile.WriteValue("S", "k", "new", gone).has_value());
    ASSERT_TRUE(QDir(sandbox.path("c/Gone")).removeRecursively());
    const platform::Result<> flushed = profile.Flush();
    EXPECT_FALSE(flushed.has_value());
    // Flush is called without a file name, so the message must say which file failed.
    EXPECT_TRUE(flushed.error().contains("g.ini", Qt::CaseInsensitive)) << flushed.error().toStdString();

    // A character the ANSI file cannot hold is refused, not stored mangled.
    const QString file = put("TC\\ansi.ini", Lines({"[S]", "k=old"}));
    EXPECT_FALSE(profile.WriteValue("S", "k", QStringLiteral("\u65e5\u672c"), file).has_value());
    // The refused write must leave the stored value readable as before.
    EXPECT_EQ(profile.ReadValue("S", "k", kMarker, file, 4096), "old");
}

} // namespace
