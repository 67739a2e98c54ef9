/*
 * Checks the handling of line-based text files. The readers choose an encoding from a byte order
 * mark or a flag and split the text into lines; StringToAnsi finds characters the code page lacks,
 * and ConfirmAnsiLoss asks before they are lost. Other tests take a caption out of a line and
 * change key=value lines in a list. The last one writes a host settings file that names a language
 * file, and IsHostLanguageUtf8 follows that name to the code page line.
 */
#include "common/AnsiText.h"
#include "common/mCommonSubsLines.h"
#include "common/mTextLines.h"
#include "testsupport/editor/HostFixture.h"
#include "common/tests/printers.h"
#include "platform/core/paths.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/sandbox.h"

#include <gtest/gtest.h>

namespace {

using orvane::test::HostFixture;
using orvane::test::SandboxTest;

class TextLinesTest : public SandboxTest {};

TEST_F(TextLinesTest, ReadTextLinesUtf8AwareByEncodingAndLineEnds)
{
    const QByteArray bom("\xEF\xBB\xBF");
    const QByteArray utf16("\xFF\xFE", 2);
    struct Row {
        const char* what;
        QByteArray bytes;
        bool useUtf8;
        QStringList lines;
        // Tells of the UTF-8 mark only: the UTF-16 row begins with a mark of its own and still
        // expects false.
        bool hadMark;
    };
    // After a final line end the UTF-8 rows have one more, empty line, and the ANSI and UTF-16
    // rows do not: b with CR LF ends in "b", "" or in "b" alone. An empty file turns this round,
    // with one empty line as ANSI and none as UTF-8.
    const std::vector<Row> rows = {
        {"CR LF", "a\r\nb\r\n", false, {"a", "b"}, false},
        {"LF only", "a\nb\n", false, {"a", "b"}, false},
        {"lone CR", "a\rb", false, {"a", "b"}, false},
        {"mixed ends, blank lines kept", "a\r\nb\nc\rd\n\n\r\ne", false, {"a", "b", "c", "d", "", "", "e"}, false},
        {"LF then CR are two line ends", "a\n\rb", false, {"a", "", "b"}, false},
        {"ANSI in the code page", "\x80 caf\xE9", false, {QStringLiteral("\u20AC caf\u00E9")}, false},
        {"UTF-8 without the mark, flag off: ANSI", "caf\xC3\xA9", false, {QStringLiteral("caf\u00C3\u00A9")}, false},
        {"UTF-8 without the mark, flag on", "caf\xC3\xA9\nx\r\n", true, {QStringLiteral("caf\u00E9"), "x", ""}, false},
        {"UTF-8 with the mark, flag off", bom + "\xE2\x82\xAC\nb\r\n", false, {QStringLiteral("\u20AC"), "b", ""}, true},
        {"UTF-8 with the mark, flag on", bom + "a\rb", true, {"a", "b"}, true},
        {"the mark alone: no lines", bom, false, {}, true},
        {"empty file, flag off: one empty line", "", false, {""}, false},
        {"empty file, flag on: no lines", "", true, {}, false},
        {"two bytes of the mark: ANSI", "\xEF\xBB", false, {QStringLiteral("\u00EF\u00BB")}, false},
        {"UTF-16 LE", utf16 + QByteArray("a\0\r\0\n\0\xAC\x20\n\0", 10), false, {"a", QStringLiteral("\u20AC")}, false},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = platform::toWindowsPath(sandbox.writeFile(QStringLiteral("f%1.txt").arg(n++), row.bytes));
        // Starts as the opposite of the expected answer, so a call that does not write it fails.
        bool hadMark = !row.hadMark;
        EXPECT_EQ(ReadTextLinesUtf8Aware(path, row.useUtf8, &hadMark), row.lines);
        EXPECT_EQ(hadMark, row.hadMark);
        EXPECT_EQ(ReadTextLinesUtf8Aware(path, row.useUtf8), row.lines); // no answer asked for
    }
    bool hadMark = true;
    EXPECT_EQ(ReadTextLinesUtf8Aware(platform::toWindowsPath(sandbox.path("missing.txt")), true, &hadMark),
              QStringList());
    EXPECT_FALSE(hadMark);
    EXPECT_EQ(ReadTextLinesUtf8Aware(QString(), false), QStringList());
}

TEST_F(TextLinesTest, DetailedReadTellsTheEncodingAndWhyAFileCannotBeRead)
{
    struct Row {
        const char* what;
        QByteArray bytes;
        bool useUtf8;
        TextFileEncoding encoding;
    };
    // The mark and the "a" are separate literals because a hex escape takes in any hex digit that
    // follows, and \xBFa would be a single value too large for a byte. A mark outweighs the flag:
    // UTF-16 is found with the flag on, and the UTF-8 mark with it off.
    const std::vector<Row> rows = {
        {"no mark", "a\r\n", false, TextFileEncoding::Ansi},
        {"no mark, flag on", "a\r\n", true, TextFileEncoding::Utf8},
        {"UTF-8 mark", "\xEF\xBB\xBF" "a", false, TextFileEncoding::Utf8Bom},
        {"UTF-16 LE mark", QByteArray("\xFF\xFE" "a\0", 4), true, TextFileEncoding::Utf16LeBom},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = platform::toWindowsPath(sandbox.writeFile(QStringLiteral("e%1.txt").arg(n++), row.bytes));
        const auto read = ReadTextLinesDetailed(path, row.useUtf8);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->encoding, row.encoding);
        // value(0) gives an empty text for an empty list, so a read without lines is a failed
        // check and not an access out of range.
        EXPECT_EQ(read->lines.value(0), "a");
    }

    QString error;
    const QString missing = platform::toWindowsPath(sandbox.path("missing.txt"));
    EXPECT_FALSE(ReadTextLinesDetailed(missing, false, &error));
    EXPECT_TRUE(error.contains("missing.txt")) << error.toStdString();
}

TEST(AnsiTextTest, StringToAnsiNamesWhatTheCodePageCannotHold)
{
    // Not empty at the start, to show that a conversion without loss clears it.
    QString missing = QStringLiteral("stale");
    EXPECT_EQ(StringToAnsi(QStringLiteral("caf\u00E9 \u20AC"), &missing), QByteArray("caf\xE9 \x80"));
    EXPECT_TRUE(missing.isEmpty());
    // Each missing character once, a character beyond the BMP as one.
    EXPECT_EQ(StringToAnsi(QStringLiteral("a\u8000b\u8000\U0001F600c"), &missing), QByteArray("a?b??c"));
    EXPECT_EQ(missing, QStringLiteral("\u8000\U0001F600"));
    EXPECT_EQ(AnsiCodePageName(), "windows-1252");
}

TEST(AnsiTextTest, ALossIsNamedAndAskedBeforeWriting)
{
    EXPECT_EQ(CodePointList(QStringLiteral("\u0416\U0001F600")), QStringLiteral("\u0416 (U+0416), \U0001F600 (U+1F600)"));
    platform::ui::ScriptedResponder script; // fails the test at any message it does not expect
    EXPECT_TRUE(ConfirmAnsiLoss(QString(), QStringLiteral("C:\\a.inc")));
    // Cancel gives false and OK gives true. The two expectations look at different parts of the
    // message: the file and the character here, the code page below.
    script.expectMessage(QStringLiteral("of C:\\a.inc:\r\n\u0416 (U+0416)"), platform::ui::Answer::Cancel);
    EXPECT_FALSE(ConfirmAnsiLoss(QStringLiteral("\u0416"), QStringLiteral("C:\\a.inc")));
    script.expectMessage(QStringLiteral("windows-1252"), platform::ui::Answer::OK);
    EXPECT_TRUE(ConfirmAnsiLoss(QStringLiteral("\u0416"), QStringLiteral("C:\\a.inc")));
    EXPECT_EQ(script.pending(), 0);
}

// Decoded takes a line end as a separator, so the text after the last one counts as a line even
// when empty. LineByLine takes it as the end of a line, so a lone LF is one empty line and not
// two.
TEST(SplitTextLinesTest, FinalLineEndByRule)
{
    EXPECT_EQ(SplitTextLines("a\r\n", LineEndRule::Decoded), QStringList({"a", ""}));
    EXPECT_EQ(SplitTextLines("a\r\n", LineEndRule::LineByLine), QStringList({"a"}));
    EXPECT_EQ(SplitTextLines("\n", LineEndRule::LineByLine), QStringList({""}));
    EXPECT_EQ(SplitTextLines("\n", LineEndRule::Decoded), QStringList({"", ""}));
}

TEST(CategoryCaptionTest, CaptionBetweenTheBrackets)
{
    // Underscores are stripped at the ends only, so My_Cat keeps its inner one, and the blanks
    // inside them go too. The brackets are not treated alike: without "]" there is no caption,
    // without "[" the line is read from its start.
    const std::vector<std::pair<QString, QString>> rows = {
        {"[_________File_________]=0", "File"},
        {"[__My_Cat__]", "My_Cat"},
        {"[____ Net ____]", "Net"},
        {"  x[_Net_]_y]", "Net"},  // text before "[" is skipped; the first "]" ends it
        {"[____Usercmd.ini____]", "Usercmd.ini"},
        {"[________]=0", ""},
        {"[____File", ""},         // no "]"
        {"__File__]", "File"},     // no "[": from the start
        {"[]", ""},
        {"", ""},
    };
    for (const auto& [line, caption] : rows)
        EXPECT_EQ(GetCategoryCaption(line), caption) << line.toStdString();
}

TEST(LinesWithValuesTest, SetsAddsAndDropsKeysAndLeavesTheRest)
{
    // "A" and "a" count as the same name, " b " has blanks around it, and "x" has no "=" and must
    // pass through.
    const QStringList lines = {";note", "A=1", " b =2", "C=3", "a=shadowed", "x"};
    struct Row {
        const char* name;
        // A null text drops the key and an empty one sets an empty value, so QString() and "" must
        // not be exchanged.
        std::vector<std::pair<QString, QString>> values;
        QStringList result;
    };
    const Row rows[] = {
        {"nothing", {}, lines},
        {"set keeps the line's name", {{"B", "9"}}, {";note", "A=1", " b =9", "C=3", "a=shadowed", "x"}},
        {"set touches the first line only", {{"a", "7"}}, {";note", "A=7", " b =2", "C=3", "a=shadowed", "x"}},
        {"drop takes every line of the name", {{"A", QString()}}, {";note", " b =2", "C=3", "x"}},
        {"a new key goes last", {{"New", "n"}}, {";note", "A=1", " b =2", "C=3", "a=shadowed", "x", "New=n"}},
        {"dropping a missing key adds nothing", {{"Gone", QString()}}, lines},
        {"an empty value is a value", {{"C", ""}}, {";note", "A=1", " b =2", "C=", "a=shadowed", "x"}},
        {"several", {{"c", QString()}, {"b", "5"}, {"z", "1"}}, {";note", "A=1", " b =5", "a=shadowed", "x", "z=1"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(LinesWithValues(lines, row.values), row.result) << row.name;
    // Never the given list: the section writer tells an unchanged section by that.
    EXPECT_FALSE(LinesWithValues(lines, {}).isSharedWith(lines));
}

// The host settings file C:\TC\wincmd<n>.ini, each case a file of its own.
class HostLanguageTest : public HostFixture {
protected:
    // Points WincmdIni at the file it has just written, which is how IsHostLanguageUtf8 gets to
    // these lines, so it has to be called before that function.
    void useSettings(const QByteArray& configuration)
    {
        const QString name = QStringLiteral("TC\\wincmd%1.ini").arg(m_next++);
        WincmdIni = put(name, "[Configuration]\r\n" + configuration + "\r\n");
    }
    int m_next = 0;
};

TEST_F(HostLanguageTest, IsHostLanguageUtf8)
{
    // 65001 is the code page number of UTF-8, and $fde9 is the same number in hex. The name
    // codepage is found in either case, with blanks around the "=", and also in a file without a
    // section.
    put("TC\\Language\\u8.lng", "[Language]\r\ncodepage=65001\r\nName=x\r\n");
    put("TC\\Language\\hex.lng", "[Language]\r\nCODEPAGE = $fde9\r\n");
    put("TC\\Language\\quoted.lng", "[Language]\r\ncodepage=\"65001\"\r\n");
    put("TC\\Language\\none.lng", "[Language]\r\nName=x\r\n");
    put("TC\\Language\\lf.lng", "[Language]\nName=x\ncodepage=65001\n");
    put("TC\\Language\\first.lng", "codepage=1252\r\ncodepage=65001\r\n");
    put("TC\\lang\\full.lng", "codepage=65001\r\n");
    struct Row {
        const char* what;
        QByteArray configuration;
        bool utf8;
    };
    // A bare name is looked for in TC\Language, while the row with a path leads to TC\lang, which
    // the first way would not reach. When the key, the file or the codepage line is missing, the
    // answer is false.
    const std::vector<Row> rows = {
        {"no key", "MainMenu=WCMD_ENG.MNU", false},
        {"a bare name under Language\\, 65001", "LanguageIni=u8.lng", true},
        {"$fde9", "LanguageIni=hex.lng", true},
        {"a quoted value", "LanguageIni=quoted.lng", true},
        {"1252 (the example host's own file)", "LanguageIni=WCMD_ENG.LNG", false},
        {"no codepage line", "LanguageIni=none.lng", false},
        {"an LF-only language file", "LanguageIni=lf.lng", true},
        {"the first codepage line decides", "LanguageIni=first.lng", false},
        {"a path, expanded", "LanguageIni=%COMMANDER_PATH%\\lang\\full.lng", true},
        {"a missing file", "LanguageIni=gone.lng", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        useSettings(row.configuration);
        EXPECT_EQ(IsHostLanguageUtf8(), row.utf8);
    }
}

} // namespace
