/*
 * Checks how command lines are split into arguments and how programs and documents are opened. The
 * first two tests compare tables of texts with their expected parts and start nothing. The others
 * link the fake host into the sandbox as the program, as wine or as xdg-open, start it through
 * startProgram or openDocument, and read back the arguments it recorded. The environment has to be
 * set before the start, because the child takes its copy then, and an old record has to be removed
 * before the same file is waited for again.
 */
#include "platform/host/process.h"
#include "platform/host/tests/fakehost.h"
#include "platform/core/fileio.h"
#include "platform/ini/profile.h"
#include "testsupport/sandbox.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace orvane::test;
namespace proc = platform::process;

// Backslashes are special just before a quote: 2n of them give n and leave the quote to group, 2n
// + 1 give n and a literal quote. Three before a quote, so n = 1, give one backslash and a quote
// character.
TEST(CommandLineSplit, ArgumentsFollowWindowsRules)
{
    struct Case { const char* text; QStringList args; };
    // Each backslash of the text is written as two here. In the case with the third quote, the
    // first quote opens a group, the next two give one literal quote and close it, so the blank
    // after b separates and c is an element of its own.
    const Case cases[] = {
        {"a b\t\tc", {"a", "b", "c"}},
        {"  lead and trail  ", {"lead", "and", "trail"}},
        {"\"a b\" c", {"a b", "c"}},
        {"a\"b c\"d", {"ab cd"}},                     // quotes group inside an element
        {"a\\\\b", {"a\\\\b"}},                       // backslashes alone are literal
        {"a\\\"b", {"a\"b"}},                         // odd backslashes: literal quote
        {"a\\\\\\\"b", {"a\\\"b"}},                   // three: one backslash and a quote
        {"a\\\\\"b c\"", {"a\\b c"}},                 // two: one backslash, quote groups
        {"\"C:\\dir\\\\\"", {"C:\\dir\\"}},           // folder ending in a backslash, escaped
        {"\"C:\\\"", {"C:\""}},                       // unescaped: the quote is literal
        {"x \"\" y", {"x", "", "y"}},                 // an empty element
        {"\"a\"\"b c\"", {"a\"b", "c"}},              // a third quote in a row is literal
        {"\"a\"\"\"b\"", {"a\"b"}},
        {"/i=\"C:\\My Files\\wincmd.ini\" /R=\"D:\\x\"", {"/i=C:\\My Files\\wincmd.ini", "/R=D:\\x"}},
        {"x;y $(id) `id` 'q' %PATH% &|<>", {"x;y", "$(id)", "`id`", "'q'", "%PATH%", "&|<>"}},
        {"", {}},
        {"   ", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proc::splitArguments(QString::fromUtf8(c.text)), c.args) << c.text;
}

TEST(CommandLineSplit, ProgramNameHasItsOwnRule)
{
    struct Case { const char* text; QStringList args; };
    // A closing quote ends the program even with no blank after it, so arg becomes the next
    // element; a missing one lets the name run to the end of the text.
    const Case cases[] = {
        {"\"C:\\Program Files\\tc\\TOTALCMD.EXE\" /O \"/i=a b\"",
         {"C:\\Program Files\\tc\\TOTALCMD.EXE", "/O", "/i=a b"}},
        {"C:\\tc\\x.exe", {"C:\\tc\\x.exe"}},
        {"\"C:\\tc\\\" rest", {"C:\\tc\\", "rest"}}, // backslash before the quote is not special here
        {"C:\\a\\\"b c", {"C:\\a\\\"b", "c"}},
        {"\"C:\\x.exe\"arg", {"C:\\x.exe", "arg"}},
        {"\"unclosed program", {"unclosed program"}},
        {"  notepad.exe  file.txt ", {"notepad.exe", "file.txt"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proc::splitCommandLine(QString::fromUtf8(c.text)), c.args) << c.text;
}

// Gives the tests a PATH of their own and one record file for the fake host.
class ProcessTest : public SandboxTest {
protected:
    // A folder that is the whole PATH, holding only what the test puts there.
    QString onlyOnPath(const char* folder)
    {
        QDir().mkpath(sandbox.path(QString::fromLatin1(folder)));
        // PATH is replaced, not extended, so a wine or xdg-open installed on the machine cannot be
        // picked up.
        env.set("PATH", sandbox.path(QString::fromLatin1(folder)));
        return sandbox.path(QString::fromLatin1(folder));
    }
    QString recordFile() const { return sandbox.path(QStringLiteral("record")); }
    void recordInto(const char* mode)
    {
        env.set("FAKE_HOST_RECORD", recordFile());
        env.set("FAKE_HOST_MODE", QString::fromLatin1(mode));
    }

    ScopedEnv env;
};

TEST_F(ProcessTest, StartedProgramGetsExactlyItsArgumentsWithoutAShell)
{
    const QString program = linkFakeHost(sandbox, QStringLiteral("My Programs"), QStringLiteral("tool"));
    recordInto("exit");
    // A shell or a second round of quoting would split or alter these. The null QString comes back
    // as an empty element: the record has nothing between two NULs there, and a null and an empty
    // QString compare equal.
    const QStringList args{QStringLiteral("/i=C:\\My Files\\wincmd.ini"), QStringLiteral("\"quoted\""),
                           QStringLiteral("a;b"), QStringLiteral("$(touch pwned)"), QStringLiteral("`id`"),
                           QStringLiteral("trailing\\"), QString(), QStringLiteral("x > y | z")};

    const auto result = proc::startProgram(windowsForm(program), args);
    ASSERT_TRUE(result.has_value()) << result.error().toStdString();

    const auto recorded = waitForRecord(recordFile());
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(*recorded, args);
    // A command run by a shell could leave its file in the working folder or beside the program,
    // so both are looked at.
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFile::exists(sandbox.path(QStringLiteral("My Programs/pwned"))));
}

TEST_F(ProcessTest, PendingSettingsReachTheDiskBeforeAProgramStarts)
{
    const QString program = linkFakeHost(sandbox, QStringLiteral("bin"), QStringLiteral("reader"));
    recordInto("exit");
    const QString ini = sandbox.writeFile(QStringLiteral("settings.ini"), "[Main]\r\nOld=1\r\n");
    // Queued in the cache: no event loop runs between this write and the start.
    ASSERT_TRUE(platform::profile::writeString(QStringLiteral("Main"), QStringLiteral("New"), QStringLiteral("2"),
                                               windowsForm(ini)).has_value());
    // Shows that the write is still only queued; without this the check after the start would
    // prove nothing.
    ASSERT_EQ(sandbox.readFile(QStringLiteral("settings.ini")), QByteArray("[Main]\r\nOld=1\r\n"));

    const auto result = proc::startProgram(windowsForm(program), {});
    ASSERT_TRUE(result.has_value()) << result.error().toStdString();
    // Read right after the return, with no event loop in between, so startProgram itself must have
    // written the queued value out.
    EXPECT_EQ(sandbox.readFile(QStringLiteral("settings.ini")), QByteArray("[Main]\r\nOld=1\r\nNew=2\r\n"));
    ASSERT_TRUE(waitForRecord(recordFile()).has_value());
}

TEST_F(ProcessTest, NoStartWhenTheSettingsCannotBeSaved)
{
    const QString program = linkFakeHost(sandbox, QStringLiteral("bin"), QStringLiteral("reader"));
    recordInto("exit");
    const QString ini = sandbox.writeFile(QStringLiteral("settings.ini"), "[Main]\r\n");
    ASSERT_TRUE(platform::profile::writeString(QStringLiteral("Main"), QStringLiteral("New"), QStringLiteral("2"),
                                               windowsForm(ini)).has_value());
    // Set after the value is queued, so the failure hits the write that startProgram makes before
    // it launches anything.
    platform::failNextAtomicWriteAt(platform::WriteStep::Rename);

    const auto result = proc::startProgram(windowsForm(program), {});
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().contains(QStringLiteral("settings.ini"))) << result.error().toStdString();
    // That nothing starts can be shown just by waiting, so a limit of 300 ms stands in for the
    // default 10 seconds.
    EXPECT_FALSE(waitForRecord(recordFile(), 300).has_value()) << "the program was started";
}

TEST_F(ProcessTest, ProgramPathIsFoundIgnoringCaseAndStartsInTheWorkingFolder)
{
    // Tools/Runner on the disk is asked for as TOOLS/runner, and Work Dir as work dir.
    linkFakeHost(sandbox, QStringLiteral("Tools"), QStringLiteral("Runner"));
    QDir().mkpath(sandbox.path(QStringLiteral("Work Dir")));
    // The record's relative name lands in the working folder.
    env.set("FAKE_HOST_RECORD", QStringLiteral("record"));
    env.set("FAKE_HOST_MODE", QStringLiteral("exit"));

    const auto result = proc::startProgram(windowsForm(sandbox.path(QStringLiteral("TOOLS/runner"))),
                                           {QStringLiteral("one")},
                                           windowsForm(sandbox.path(QStringLiteral("work dir"))));
    ASSERT_TRUE(result.has_value()) << result.error().toStdString();
    const auto recorded = waitForRecord(sandbox.path(QStringLiteral("Work Dir/record")));
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(*recorded, QStringList{QStringLiteral("one")});
}

TEST_F(ProcessTest, WindowsProgramsRunThroughWineWithTheirWindowsPath)
{
    // With the fake host as the one program on PATH, called wine, the record shows what Wine would
    // be given.
    linkFakeHost(sandbox, QStringLiteral("wine-bin"), QStringLiteral("wine"));
    onlyOnPath("wine-bin");
    recordInto("exit");
    // Told apart by the extension, or by the mark at the start of the file.
    const QString byExtension = sandbox.writeFile(QStringLiteral("tc/TOTALCMD.EXE"), "not really a program");
    const QString byMark = sandbox.writeFile(QStringLiteral("tc/setup"), QByteArray("MZ\x90\0", 4));

    for (const QString& program : {byExtension, byMark}) {
        QFile::remove(recordFile());
        const auto result = proc::startProgram(windowsForm(program), {QStringLiteral("/i=C:\\a b\\wincmd.ini")});
        ASSERT_TRUE(result.has_value()) << result.error().toStdString();
        const auto recorded = waitForRecord(recordFile());
        ASSERT_TRUE(recorded.has_value()) << program.toStdString();
        // The program comes first and in Windows form, followed by its arguments unchanged; the
        // fake host does not record its own name.
        EXPECT_EQ(*recorded, (QStringList{windowsForm(program), QStringLiteral("/i=C:\\a b\\wincmd.ini")}));
    }
}

// The program sees the Wine prefix the suite reads, also when that is the
// default ~/.wine; without a prefix nothing is set.
TEST_F(ProcessTest, WindowsProgramsGetTheSuitesWinePrefix)
{
    linkFakeHost(sandbox, QStringLiteral("wine-bin"), QStringLiteral("wine"));
    onlyOnPath("wine-bin");
    recordInto("exit");
    // Makes the fake host add the value of this variable as the last entry of its record, or a
    // fixed mark when it is not set.
    env.set("FAKE_HOST_RECORD_ENV", QStringLiteral("WINEPREFIX"));
    qunsetenv("WINEPREFIX"); // the sandbox restores it
    const QString program = sandbox.writeFile(QStringLiteral("tc/TOTALCMD.EXE"), "MZ");
    // The pass without a prefix has to come first: the system.reg written in the second pass turns
    // home/.wine into a prefix and stays there.
    for (const bool prefix : {false, true}) {
        if (prefix)
            sandbox.writeFile(QStringLiteral("home/.wine/system.reg"), "WINE REGISTRY Version 2\n");
        QFile::remove(recordFile());
        ASSERT_TRUE(proc::startProgram(windowsForm(program), {}).has_value());
        const auto recorded = waitForRecord(recordFile());
        ASSERT_TRUE(recorded.has_value());
        EXPECT_EQ(recorded->last(), prefix ? sandbox.path(QStringLiteral("home/.wine")) : QStringLiteral("<unset>"));
    }
}

TEST_F(ProcessTest, FailuresAreReportedWithAReason)
{
    // An empty PATH folder makes sure that no wine is found, so the first case fails for want of
    // it.
    onlyOnPath("empty-bin");
    recordInto("exit");
    const QString exe = sandbox.writeFile(QStringLiteral("tc/Totalcmd.exe"), "MZ");
    const QString text = sandbox.writeFile(QStringLiteral("tc/readme.txt"), "plain text");
    QDir().mkpath(sandbox.path(QStringLiteral("tc/folder")));
    const QString program = linkFakeHost(sandbox, QStringLiteral("bin"), QStringLiteral("tool"));

    struct Case { QString program; QString folder; const char* inReason; };
    const Case cases[] = {
        {windowsForm(exe), {}, "Wine"},
        {windowsForm(sandbox.path(QStringLiteral("tc/missing.exe"))), {}, "missing.exe"},
        {windowsForm(text), {}, "readme.txt"},
        {windowsForm(sandbox.path(QStringLiteral("tc/folder"))), {}, "folder"},
        {windowsForm(program), windowsForm(sandbox.path(QStringLiteral("no such folder"))), "no such folder"},
    };
    for (const Case& c : cases) {
        const auto result = proc::startProgram(c.program, {QStringLiteral("x")}, c.folder);
        EXPECT_FALSE(result.has_value()) << c.program.toStdString();
        EXPECT_TRUE(result.error().contains(QLatin1String(c.inReason))) << result.error().toStdString();
    }
    // The cases share one record file, so a single wait covers them all.
    EXPECT_FALSE(waitForRecord(recordFile(), 300).has_value());
}

TEST_F(ProcessTest, DocumentsOpenThroughTheDesktopOpener)
{
    const QString doc = sandbox.writeFile(QStringLiteral("docs/Read Me.txt"), "text");
    // Empty for the first call; xdg-open is linked into it afterwards, so the opener has to be
    // looked up again on the next call.
    onlyOnPath("open-bin");
    recordInto("exit");

    // No opener installed.
    auto result = proc::openDocument(windowsForm(doc));
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().contains(QLatin1String("xdg-open"))) << result.error().toStdString();

    linkFakeHost(sandbox, QStringLiteral("open-bin"), QStringLiteral("xdg-open"));
    result = proc::openDocument(windowsForm(sandbox.path(QStringLiteral("DOCS/read me.TXT"))));
    ASSERT_TRUE(result.has_value()) << result.error().toStdString();
    auto recorded = waitForRecord(recordFile());
    ASSERT_TRUE(recorded.has_value());
    // The opener gets the host path with the spelling on the disk, not the Windows form that was
    // passed in.
    EXPECT_EQ(*recorded, QStringList{doc});

    // Web addresses are passed on unchanged.
    QFile::remove(recordFile());
    ASSERT_TRUE(proc::openDocument(QStringLiteral("https://example.org/help?a=1&b=2")).has_value());
    recorded = waitForRecord(recordFile());
    ASSERT_TRUE(recorded.has_value());
    EXPECT_EQ(*recorded, QStringList{QStringLiteral("https://example.org/help?a=1&b=2")});

    // Nothing can open it: the opener says so by its exit code.
    env.set("FAKE_HOST_EXIT", QStringLiteral("3"));
    // openDocument can report this just if it learns the opener's exit code before it returns.
    result = proc::openDocument(windowsForm(doc));
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().contains(QLatin1String("Read Me.txt"))) << result.error().toStdString();

    result = proc::openDocument(windowsForm(sandbox.path(QStringLiteral("docs/gone.txt"))));
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().contains(QLatin1String("gone.txt"))) << result.error().toStdString();
}

} // namespace
