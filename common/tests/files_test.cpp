/*
 * Checks the path, text file and version helpers against small sets of inputs and expected
 * results. The pure string helpers need no setup, while the tests that write files use a sandbox
 * fixture and turn each host path into its Windows form first, because the helpers take Windows
 * paths. The line reader is fed raw bytes, with and without a UTF-8 byte order mark, and once more
 * after the code page in the registry has been set to another one.
 */
#include "common/mAppVersion.h"
#include "common/mPaths.h"
#include "common/mTextLines.h"
#include "common/tests/printers.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "testsupport/sandbox.h"


#include <functional>

#include <gtest/gtest.h>

namespace {

using orvane::test::SandboxTest;

TEST(PathHelpersTest, TakePathsApart)
{
    struct Row {
        const char* routine;
        // The helpers share one signature, so a single loop can call each of them through this
        // field, and routine only names the helper when a row fails.
        std::function<QString(const QString&)> f;
        QString input;
        QString expected;
    };
    const std::vector<Row> rows = {
        {"AddBackslash", AddBackslash, "", "\\"},
        {"AddBackslash", AddBackslash, "C:\\a", "C:\\a\\"},
        {"AddBackslash", AddBackslash, "C:\\a\\", "C:\\a\\"},
        {"RemoveBackslash", RemoveBackslash, "", ""},
        {"RemoveBackslash", RemoveBackslash, "C:\\a\\\\", "C:\\a\\"},
        {"RemoveBackslash", RemoveBackslash, "C:\\a", "C:\\a"},
        {"GetFileNameFromPath", GetFileNameFromPath, "menu.mnu", "menu.mnu"},
        {"GetFileNameFromPath", GetFileNameFromPath, "C:\\tc\\menu.mnu", "menu.mnu"},
        {"GetFileNameFromPath", GetFileNameFromPath, "C:\\tc\\", ""},
        {"GetFolderFromPath", GetFolderFromPath, "menu.mnu", "menu.mnu"},
        {"GetFolderFromPath", GetFolderFromPath, "C:\\", "C:\\"},
        {"GetFolderFromPath", GetFolderFromPath, "C:\\tc\\menu.mnu", "C:\\tc\\"},
        {"RemoveExtension", RemoveExtension, "C:\\tc\\menu.old.mnu", "C:\\tc\\menu.old"},
        {"RemoveExtension", RemoveExtension, "C:\\my.dir\\menu", "C:\\my.dir\\menu"},
        {"RemoveExtension", RemoveExtension, "menu.", "menu"},
        {"RemoveExtension", RemoveExtension, "menu", "menu"},
        {"GetFileExtension", GetFileExtension, "C:\\tc\\menu.old.mnu", "mnu"},
        {"GetFileExtension", GetFileExtension, "C:\\my.dir\\menu", ""},
        {"GetFileExtension", GetFileExtension, "menu", ""},
        {"GetFileExtension", GetFileExtension, "menu.", ""},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.f(row.input), row.expected) << row.routine << "(" << row.input.toStdString() << ")";
}

// Windows form of a sandbox file: drive Z: is the host's root.
QString WindowsPath(const QString& hostPath)
{
    return platform::toWindowsPath(hostPath);
}

class FilesTest : public SandboxTest {};

TEST_F(FilesTest, FileExistsFindsFilesAndFolders)
{
    const QString file = WindowsPath(sandbox.writeFile("data/Menu.mnu", "x"));
    const QString folder = WindowsPath(sandbox.path("data"));
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(folder));
    EXPECT_TRUE(FileExists(folder + "\\MENU.MNU")); // names ignore case
    EXPECT_FALSE(FileExists(folder + "\\other.mnu"));
    EXPECT_FALSE(FileExists(""));
    EXPECT_FALSE(FileExists("Q:\\unmapped\\menu.mnu"));
}

TEST_F(FilesTest, TempFolderIsThePrivateFolderWithABackslash)
{
    const QString temp = GetTempFolder();
    ASSERT_TRUE(temp.endsWith(QLatin1Char('\\'))) << temp.toStdString();
    EXPECT_TRUE(platform::folderExists(temp));
    // If no temp folder is available, the right side becomes an empty string, which cannot equal
    // temp because that ends with a backslash.
    EXPECT_EQ(temp, platform::tempFolder().value_or(QString()));
}

TEST(AppVersionTest, MinorAndRevisionRunTogether)
{
    // The build's version "major.minor.patch" shows as "major.minorpatch".
    const QStringList parts = QStringLiteral(ORVANE_PROJECT_VERSION).split(QLatin1Char('.'));
    // Keeps the three indexes below in range. Version 1.2.3, for example, has to show as 1.23.
    ASSERT_GE(parts.size(), 3);
    EXPECT_EQ(GetAppVersion(), parts[0] + "." + parts[1] + parts[2]);
}

TEST_F(FilesTest, ReadTextFileLines)
{
    const QByteArray bom("\xEF\xBB\xBF");
    struct Row {
        const char* what;
        QByteArray bytes;
        bool hasBom;
        QStringList lines;
    };
    // The mark decides more than the decoding. After it, a final line end opens one more empty
    // line, but in ANSI text it does not; a file with only the mark has no lines, yet an empty
    // file has one. In the row for blank lines, CR LF ends "a", the next CR LF and the lone CR
    // each end an empty line, and "b" remains.
    const std::vector<Row> rows = {
        {"BOM, ends with CR LF: one more, empty, line", bom + "a\r\nb\r\n", true, {"a", "b", ""}},
        {"BOM, no line end at the end", bom + "a\r\nb", true, {"a", "b"}},
        {"BOM only: no lines", bom, true, {}},
        {"BOM, lone CR and LF end lines too", bom + "x\ry\nz\r\nw", true, {"x", "y", "z", "w"}},
        {"BOM, UTF-8 text", bom + "caf\xC3\xA9 \xE2\x82\xAC", true, {QStringLiteral("caf\u00E9 \u20AC")}},
        {"empty file: one empty line", "", false, {""}},
        {"ANSI, ends with CR LF", "a\r\nb\r\n", false, {"a", "b"}},
        {"ANSI, lone CR ends a line", "a\rb\r", false, {"a", "b"}},
        {"ANSI, lone LF ends a line", "a\nb\nc\n", false, {"a", "b", "c"}},
        {"ANSI, blank lines kept", "a\r\n\r\n\rb", false, {"a", "", "", "b"}},
        {"ANSI, only a line end", "\r\n", false, {""}},
        {"ANSI code page", "\x80 caf\xE9", false, {QStringLiteral("\u20AC caf\u00E9")}},
        {"two bytes of a BOM: ANSI", "\xEF\xBB", false, {QStringLiteral("\u00EF\u00BB")}},
        {"a broken BOM: ANSI", "\xEF\xBB" "a\r\nb", false, {QStringLiteral("\u00EF\u00BB" "a"), "b"}},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString path = WindowsPath(sandbox.writeFile(QStringLiteral("f%1.txt").arg(n++), row.bytes));
        EXPECT_EQ(HasUtf8Bom(path), row.hasBom);
        EXPECT_EQ(ReadTextFileLines(path), row.lines);
    }
    // A missing file gives an empty list, which sets it apart from an empty file with its one
    // empty line.
    EXPECT_EQ(ReadTextFileLines(WindowsPath(sandbox.path("missing.txt"))), QStringList());
    EXPECT_FALSE(HasUtf8Bom(WindowsPath(sandbox.path("missing.txt"))));
}

TEST_F(FilesTest, ReadTextFileLinesDecodesAnsiInTheSystemCodePage)
{
    platform::registry::Value acp;
    acp.text = QStringLiteral("1251");
    ASSERT_TRUE(platform::registry::setValue(
        QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage"), QStringLiteral("ACP"),
        acp));
    // Byte 88 is the euro sign in code page 1251 but a circumflex in 1252, so the second line
    // shows which page was really used.
    const QString path = WindowsPath(sandbox.writeFile("menu.mnu", "\xCC\xE5\xED\xFE\r\n\x88")); // "Меню", "€"
    EXPECT_EQ(ReadTextFileLines(path), QStringList({QStringLiteral("Меню"), QStringLiteral("€")}));
}

TEST(Utf8ToStringTest, DecodesUtf8)
{
    // The mark stays in the result as U+FEFF, so a caller that doesn't want it must strip it
    // first. The literal is split after BF because the compiler would read the letter a as one
    // more hex digit.
    EXPECT_EQ(Utf8ToString(QByteArray("\xEF\xBB\xBF" "a\xC3\xA9")), QStringLiteral("\uFEFF" "a\u00E9"));
    EXPECT_EQ(Utf8ToString(QByteArray()), QString());
    EXPECT_EQ(Utf8ToString(QByteArray("a\xFF" "b")), QStringLiteral("a\uFFFD" "b")); // not UTF-8: replaced
}

} // namespace
