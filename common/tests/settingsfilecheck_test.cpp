#include "common/mSettingsFileCheck.h"
#include "common/tests/printers.h"
#include "platform/core/paths.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/editor/HostFixture.h"
#include "testsupport/editor/WrongSettingsFiles.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using orvane::test::HostFixture;

class SettingsFileCheckTest : public HostFixture {};

QByteArray utf16(const char* text)
{
    const QString s = QString::fromLatin1(text);
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
}

TEST_F(SettingsFileCheckTest, OnlyAReadableFileWithAHostSectionOrNothingIsASettingsFile)
{
    const QString notOfKind = QStringLiteral("%s lacks the host's sections");
    const QString pipe = QStringLiteral("C:\\pipe.ini");
    ASSERT_EQ(mkfifo(QFile::encodeName(sandbox.path(QStringLiteral("c/pipe.ini"))).constData(), 0600), 0);
    struct Row {
        const char* name;
        QByteArray bytes; // none: the file is not written
        QString path;
        bool settingsFile;
        bool ftpFile;
        QString reason; // a piece of the failure's text
    };
    const std::vector<Row> rows = {
        {"empty", "", "C:\\empty.ini", true, true, {}},
        {"only a byte-order mark", "\xEF\xBB\xBF", "C:\\bom.ini", true, true, {}},
        {"blank lines of a UTF-16 file", "\xFF\xFE\r\0\n\0 \0", "C:\\blank16.ini", true, true, {}},
        {"a host section, any case and blanks", "; x\r\n[ layout ]\r\nA=1\r\n", "C:\\wincmd.ini", true, true, {}},
        {"a section the caller adds", "[Shortcuts]\r\nF2=cm_x\r\n", "C:\\keys.ini", true, true, {}},
        {"a button bar", "[Buttonbar]\r\nButtoncount=1\r\nbutton1=x.exe\r\n", "C:\\some.bar", false, true,
         "C:\\some.bar lacks the host's sections"},
        {"no sections at all", "just text\r\n", "C:\\text.ini", false, true, "C:\\text.ini lacks"},
        {"a UTF-16 file with a host section", QByteArray("\xFF\xFE", 2) + utf16("[Layout]\r\nA=1\r\n"), "C:\\wide.ini", true,
         true, {}},
        {"two byte-order marks and blanks", "\xEF\xBB\xBF\xEF\xBB\xBF\r\n", "C:\\twice.ini", true, true, {}},
        // What a crash or a full disk leaves: zeros, alone or after the text.
        {"NUL bytes only", QByteArray(4096, '\0'), "C:\\zeros.ini", false, false,
         "C:\\zeros.ini lacks the host's sections\r\n\r\nIt holds NUL bytes"},
        {"NUL bytes after a host section", "[Layout]\r\nA=1\r\n" + QByteArray(4096, '\0'), "C:\\tail.ini", false,
         false, "C:\\tail.ini\r\n\r\nis not a settings file of Total Commander: it holds NUL bytes"},
        {"a NUL character in a UTF-16 file", QByteArray("\xFF\xFE", 2) + utf16("[Layout]\r\n") + QByteArray(8, '\0'),
         "C:\\wide0.ini", false, false, "holds NUL bytes"},
        {"missing", {}, "C:\\gone.ini", false, false, "gone.ini"},
        {"a pipe", {}, pipe, false, false, "pipe.ini"},
    };
    QStringList sections = HostSettingsSections();
    sections << QStringLiteral("Shortcuts");
    for (const Row& row : rows) {
        if (!row.bytes.isNull())
            put(row.path.mid(3), row.bytes);
        const platform::Result<> settings = CheckSettingsFileKind(row.path, sections, notOfKind);
        EXPECT_EQ(settings.has_value(), row.settingsFile) << row.name;
        if (!settings)
            EXPECT_TRUE(settings.error().contains(row.reason)) << row.name << ": " << settings.error().toStdString();
        EXPECT_EQ(CheckFtpSettingsFileKind(row.path).has_value(), row.ftpFile) << row.name;
    }
    EXPECT_TRUE(CheckFtpSettingsFileKind(QString()));
}

// One check for every editor: a file holding any section the host or an
// editor writes into the main settings file is one, whichever editor looks;
// the host's other files are not.
TEST_F(SettingsFileCheckTest, EveryEditorKnowsTheMainSettingsFileByTheSameSections)
{
    program.defaultStrings.insert(3953, QStringLiteral("%s: not one of this program's files"));
    struct Row {
        const char* name;
        QByteArray bytes;
        bool settingsFile;
    };
    std::vector<Row> rows = {
        {"settings", "[Configuration]\r\nfirstmnu=1\r\n", true},
        {"a panel", "[left]\r\npath=C:\\\r\n", true},
        {"only shortcuts", "[Shortcuts]\r\nF2=cm_RenameOnly\r\n", true},
        {"only the start menu", "[user]\r\nmenu1=Notes\r\n", true},
        {"only a history", "[Command line history]\r\n0=dir\r\n", true},
        {"only folder tabs", "[RightTabs]\r\nActiveTab=0\r\n", true},
        {"FTP connections", "[connections]\r\n1=site\r\n[site]\r\nhost=example\r\n", false},
        // What an editor writes into a blank settings file keeps it one.
        {"only the bar's look, as Velmot writes it", "[Buttonbar]\r\nButtonheight=37\r\n", true},
        {"only the main bar", "[Buttonbar]\r\nButtonbar=%COMMANDER_PATH%\\default.bar\r\n", true},
        {"only a font", "[Font]\r\nFontName=Tahoma\r\n", true},
        {"only a resolution's section", "[1920x1080 (8x16)]\r\nmaximized=1\r\n", true},
        {"for every resolution", "[AllResolutions]\r\nmaximized=1\r\n", true},
        // A bar keeps its own keys beside a look: a bar.
        {"a bar with a look", "[Buttonbar]\r\nButtonheight=37\r\nbutton1=x.exe\r\ncmd1=x.exe\r\n", false},
        {"a bar's count only", "[Buttonbar]\r\nButtoncount=0\r\nFlatIcons=1\r\n", false},
        {"no resolution", "[1920 by 1080]\r\nmaximized=1\r\n", false},
    };
    for (const orvane::test::WrongSettingsFile& wrong : orvane::test::WrongSettingsFiles())
        rows.push_back({wrong.name, wrong.bytes, false});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString path = put(QStringLiteral("TC\\check.ini"), row.bytes);
        const platform::Result<> suite = CheckHostSettingsFile(path);
        EXPECT_EQ(suite.has_value(), row.settingsFile);
        if (!suite)
            EXPECT_TRUE(suite.error().startsWith(path + QStringLiteral("\r\n\r\nis not a settings file")))
                << suite.error().toStdString();
        // A program's own text says the same of the same files.
        const platform::Result<> own = CheckHostSettingsFile(path, 3953);
        EXPECT_EQ(own.has_value(), row.settingsFile);
        if (!own)
            EXPECT_EQ(own.error(), path + QStringLiteral(": not one of this program's files"));
    }
}

// A file of zeros as large as a crash can leave (sparse here): refused for
// its NUL bytes from a look at its start, not a read of the whole.
TEST_F(SettingsFileCheckTest, AHugeFileOfZerosIsRefusedFromItsStart)
{
    const QString path = put(QStringLiteral("TC\\huge.ini"), "[Layout]\r\n");
    ASSERT_TRUE(QFile::resize(sandbox.path(QStringLiteral("c/TC/huge.ini")), qint64(100) * 1024 * 1024));
    const platform::Result<> checked = CheckHostSettingsFile(path);
    ASSERT_FALSE(checked.has_value());
    EXPECT_TRUE(checked.error().contains(QStringLiteral("holds NUL bytes"))) << checked.error().toStdString();
    EXPECT_FALSE(CheckFtpSettingsFileKind(path).has_value());
}

// The file an editor found at start: taken when it is one; else the user is
// told which and why, and the program no longer names it as its settings file.
TEST_F(SettingsFileCheckTest, AFileFoundAtStartIsTakenOrRefusedAndForgotten)
{
    const QString good = put(QStringLiteral("TC\\wincmd.ini"), "[Configuration]\r\nx=1\r\n");
    const QString bar = put(QStringLiteral("TC\\main.bar"), "[Buttonbar]\r\nButtoncount=0\r\n");
    {
        platform::ui::ScriptedResponder none;
        WincmdIni = good;
        EXPECT_EQ(TakeFoundSettingsFile(good), good);
        EXPECT_EQ(WincmdIni, good);
        EXPECT_EQ(TakeFoundSettingsFile(QString()), QString());
    }
    platform::ui::ScriptedResponder script;
    script.expectMessage(bar + QStringLiteral("\r\n\r\nis not a settings file"), platform::ui::Answer::OK);
    WincmdIni = bar;
    EXPECT_EQ(TakeFoundSettingsFile(bar), QString());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(WincmdIni.isEmpty());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/main.bar")), QByteArray("[Buttonbar]\r\nButtoncount=0\r\n"));
}

} // namespace
