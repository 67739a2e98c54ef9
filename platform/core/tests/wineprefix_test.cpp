/*
 * Tests that registry reads and drive letters fall back on a Wine prefix while registry writes
 * stay in the program's own store. The fixture builds a small prefix in a sandbox and points
 * WINEPREFIX at it; the tests then query through the public functions. Some change the files or
 * the environment between queries, and the next query must see the new state. The format cases
 * need no prefix and feed text straight to the parser.
 */
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/core/regtext.h"
#include "testsupport/sandbox.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using orvane::test::SandboxTest;
namespace reg = platform::registry;
namespace detail = platform::registry::detail;

const QString kHost = QStringLiteral("HKEY_CURRENT_USER\\Software\\Ghisler\\Total Commander");
const QString kCodePage = QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage");

// A REG_LINK target as Wine writes it: UTF-16 LE bytes in hex.
QByteArray linkHex(const QString& target)
{
    // Each character gives its low byte and a fixed 00, so the target must stay below U+0100. "AB"
    // becomes "41,00,42,00," in the loop, and the last comma is then cut.
    QByteArray out;
    for (QChar c : target)
        out += QByteArray::number(c.unicode() & 0xff, 16).rightJustified(2, '0') + ",00,";
    out.chop(1);
    return out;
}

// Backslashes are escaped twice, for C++ and for the file: four here are two in the file and one
// in the key path. The number of lines matters too, as a test appends a damaged line and expects
// its position.
const QByteArray kUserReg =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win64\n"
    "\n"
    "[Software\\\\Ghisler\\\\Total Commander] 1797198468\n"
    "#time=1da2b3c4d5e6f70\n"
    "\"IniFileName\"=\"C:\\\\totalcmd\\\\wincmd.ini\"\n"
    "\"InstallDir\"=\"C:\\\\totalcmd\"\n"
    "\n"
    "[Software\\\\Ghisler\\\\Total Commander\\\\Plugins] 1797198468\n"
    "\n";

// ACP stands only under ControlSet001. CurrentControlSet holds nothing but a link to that key, so
// a query for the code page through CurrentControlSet succeeds only if the reader follows the
// link.
QByteArray systemReg()
{
    return "WINE REGISTRY Version 2\n"
           ";; All keys relative to \\\\Machine\n"
           "\n"
           "#arch=win64\n"
           "\n"
           "[System\\\\ControlSet001\\\\Control\\\\Nls\\\\CodePage] 1797198468\n"
           "#time=1da2b3c4d5e6f70\n"
           "\"ACP\"=\"1251\"\n"
           "\"OEMCP\"=\"866\"\n"
           "\n"
           "[System\\\\CurrentControlSet] 1797198468\n"
           "#time=1da2b3c4d5e6f70\n"
           "#link\n"
           "\"SymbolicLinkValue\"=hex(6):"
        + linkHex(QStringLiteral("\\REGISTRY\\Machine\\System\\ControlSet001")) + "\n\n";
}

class WinePrefixTest : public SandboxTest {
protected:
    // A prefix as Wine leaves it: its two registry files and its drive links.
    void SetUp() override
    {
        prefix = sandbox.path(QStringLiteral("prefix"));
        sandbox.writeFile(QStringLiteral("prefix/user.reg"), kUserReg);
        sandbox.writeFile(QStringLiteral("prefix/system.reg"), systemReg());
        ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/drive_c/totalcmd")));
        ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/dosdevices")));
        ASSERT_TRUE(QDir().mkpath(sandbox.path(QStringLiteral("data"))));
        link("../drive_c", "c:");
        link(sandbox.path(QStringLiteral("data")), "d:");
        // This drive covers every absolute path, so a file in the data folder could be named by Z:
        // as well as D:; the tests expect the closer drive.
        link("/", "z:");
        link("/dev/ttyS0", "com1");
        // The double colon names a device, and it must not take the place of the d: folder link
        // above.
        link("/dev/sr0", "d::");
        qputenv("WINEPREFIX", QFile::encodeName(prefix)); // the sandbox restores it
        qputenv("ORVANE_DRIVE_MAP", "");
    }
    void link(const QString& target, const char* name)
    {
        // A failed assertion here leaves only this helper; the failure is recorded and the calling
        // code goes on.
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(),
                            QFile::encodeName(prefix + QStringLiteral("/dosdevices/") + QLatin1String(name)).constData()),
                  0);
    }
    QString text(const QString& key, const QString& name)
    {
        // An absent value becomes a visible marker, so a failed comparison shows what was missing
        // and no empty optional is dereferenced.
        const auto v = reg::queryValue(key, name);
        return v ? v->text : QStringLiteral("<missing>");
    }
    QString prefix;
};

TEST_F(WinePrefixTest, RegistryReadsFallThroughToThePrefixAndWritesNeverReachIt)
{
    EXPECT_EQ(platform::winePrefixHost(), prefix);
    EXPECT_EQ(text(kHost, QStringLiteral("inifilename")), QStringLiteral("C:\\totalcmd\\wincmd.ini"));
    EXPECT_EQ(text(kCodePage, QStringLiteral("ACP")), QStringLiteral("1251")); // through Wine's link key
    EXPECT_TRUE(reg::keyExists(kHost + QStringLiteral("\\plugins")));
    EXPECT_FALSE(reg::keyExists(kHost + QStringLiteral("\\Missing")));
    // The prefix's user keys are not offered below HKEY_USERS: the same path finds nothing there.
    EXPECT_FALSE(reg::queryValue(QStringLiteral("HKEY_USERS\\Software\\Ghisler\\Total Commander"), QStringLiteral("InstallDir")));

    // Our store wins; a write lands in it alone; names are merged, ours first.
    ASSERT_TRUE(reg::setValue(kHost, QStringLiteral("IniFileName"), {reg::ValueType::String, QStringLiteral("D:\\own.ini"), 0, {}}));
    ASSERT_TRUE(reg::setValue(kHost, QStringLiteral("Extra"), {reg::ValueType::Dword, {}, 5, {}}));
    EXPECT_EQ(text(kHost, QStringLiteral("IniFileName")), QStringLiteral("D:\\own.ini"));
    // IniFileName is in both places but listed once. Our names come first, in the order they were
    // set, then InstallDir, which only the prefix has.
    EXPECT_EQ(reg::valueNames(kHost), (QStringList{QStringLiteral("IniFileName"), QStringLiteral("Extra"), QStringLiteral("InstallDir")}));
    EXPECT_EQ(reg::subkeyNames(kHost), QStringList{QStringLiteral("Plugins")});
    EXPECT_TRUE(QFile(sandbox.registryFile()).exists());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("prefix/user.reg")), kUserReg);
    EXPECT_EQ(sandbox.readFile(QStringLiteral("prefix/system.reg")), systemReg());

    // Wine rewrites its file: seen at the next read.
    QByteArray changed = kUserReg;
    // The closing quote in the pattern limits the change to InstallDir: in IniFileName the folder
    // is followed by a backslash, not a quote.
    changed.replace("C:\\\\totalcmd\"", "E:\\\\tc\"");
    sandbox.writeFile(QStringLiteral("prefix/user.reg"), changed);
    EXPECT_EQ(text(kHost, QStringLiteral("InstallDir")), QStringLiteral("E:\\tc"));
    EXPECT_TRUE(reg::prefixLoadProblems().isEmpty());

    // No prefix: the store alone.
    qputenv("WINEPREFIX", QFile::encodeName(sandbox.path(QStringLiteral("nowhere"))));
    EXPECT_FALSE(reg::queryValue(kHost, QStringLiteral("InstallDir")));
    EXPECT_EQ(text(kHost, QStringLiteral("IniFileName")), QStringLiteral("D:\\own.ini"));
}

TEST_F(WinePrefixTest, ADamagedPrefixFileIsReportedAndTheRestRead)
{
    sandbox.writeFile(QStringLiteral("prefix/user.reg"), kUserReg + "[Software\\\\Broken\n[Software\\\\After] 1\n\"A\"=\"b\"\n");
    EXPECT_EQ(text(QStringLiteral("HKEY_CURRENT_USER\\Software\\After"), QStringLiteral("A")), QStringLiteral("b"));
    const QStringList problems = reg::prefixLoadProblems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(prefix + QStringLiteral("/user.reg")) && problems[0].contains(QStringLiteral("line 13")))
        << problems[0].toStdString();

    sandbox.writeFile(QStringLiteral("prefix/system.reg"), "not a registry at all");
    EXPECT_FALSE(reg::queryValue(kCodePage, QStringLiteral("ACP")));
    // The problem in user.reg is still counted beside the new one in system.reg.
    EXPECT_EQ(reg::prefixLoadProblems().size(), 2);
}

TEST_F(WinePrefixTest, DrivesComeFromTheDosDevicesLinksUnderOurOwnMap)
{
    EXPECT_EQ(platform::toHostPath(QStringLiteral("C:\\totalcmd\\wincmd.ini")), prefix + QStringLiteral("/drive_c/totalcmd/wincmd.ini"));
    EXPECT_EQ(platform::toHostPath(QStringLiteral("d:\\x")), sandbox.path(QStringLiteral("data/x")));
    EXPECT_EQ(platform::toWindowsPath(sandbox.path(QStringLiteral("data/y"))), QStringLiteral("D:\\y"));

    // A new link is seen; devices are not drives.
    link(sandbox.path(QStringLiteral("e-drive")), "e:");
    // This test does not create the e-drive folder, so the mapping has to work from the link
    // alone.
    EXPECT_EQ(platform::toHostPath(QStringLiteral("E:\\a")), sandbox.path(QStringLiteral("e-drive/a")));
    EXPECT_FALSE(platform::toHostPath(QStringLiteral("F:\\a")).has_value());

    // drives.ini and the environment win.
    sandbox.writeFile(QStringLiteral("config/orvane-tc-editors/drives.ini"), "[Drives]\nD=/mnt/fromfile\n");
    EXPECT_EQ(platform::toHostPath(QStringLiteral("D:\\x")), QStringLiteral("/mnt/fromfile/x"));
    qputenv("ORVANE_DRIVE_MAP", "C:=/mnt/fromenv");
    // C: has no entry in drives.ini, so this shows the environment winning over the c: link, not
    // over the file.
    EXPECT_EQ(platform::toHostPath(QStringLiteral("C:\\x")), QStringLiteral("/mnt/fromenv/x"));
}

// Wine's registry text, case by case, parsed into HKEY_CURRENT_USER.
TEST(WineRegistryText, FormatCases)
{
    const QByteArray head = "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1\n#arch=win32\n\n";
    struct Case {
        const char* name;
        QByteArray body;
        const char* key;   // below HKEY_CURRENT_USER
        const char* value; // its name
        reg::Value expected;
        bool problem;
    };
    auto str = [](const char* t) { return reg::Value{reg::ValueType::String, QString::fromUtf8(t), 0, {}}; };
    // The bytes expected for str(7) are UTF-16 LE with the closing NUL: a, NUL, b, NUL, NUL make
    // five units, or 10 bytes. Escapes take hex of differing lengths (\x43f, \x00e9) and octal:
    // \101 is 65, the letter A. Some keys and names are asked for in another case than stored,
    // since lookup ignores it.
    const std::vector<Case> cases = {
        {"continuation lines", "[K] 1\n\"Bin\"=hex:01,02,\\\n  03,\\\n  04\n", "K", "bin", {reg::ValueType::Binary, {}, 0, QByteArray("\1\2\3\4", 4)}, false},
        {"str(2)", "[K] 1\n\"Path\"=str(2):\"%SystemRoot%\\\\x\"\n", "K", "Path", {reg::ValueType::ExpandString, QStringLiteral("%SystemRoot%\\x"), 0, {}}, false},
        {"str(7)", "[K] 1\n\"M\"=str(7):\"a\\0b\\0\"\n", "K", "M", {static_cast<reg::ValueType>(7), {}, 0, QByteArray("a\0\0\0b\0\0\0\0\0", 10)}, false},
        {"escaped quote", "[K] 1\n\"Q\\\"n\"=\"say \\\"hi\\\"\"\n", "K", "Q\"n", str("say \"hi\""), false},
        {"unicode escapes", "[Caf\\x00e9] 1\n\"T\"=\"\\x43f\\x440\\x438\\t\\101\"\n", "Caf\xc3\xa9", "t", str("\xd0\xbf\xd1\x80\xd0\xb8\tA"), false},
        {"key header without the number", "[Software\\\\Ghisler]\n@=\"d\"\n", "software\\ghisler", "", str("d"), false},
        {"# lines", "[K] 1\n#time=1d9\n#class=\"x\"\n\"A\"=dword:0000001f\n", "K", "A", {reg::ValueType::Dword, {}, 0x1f, {}}, false},
        {"damaged line, rest read", "[K] 1\n\"Bad\"=junk\n\"A\"=\"ok\"\n", "K", "A", str("ok"), true},
        {"damaged key line, rest read", "[K] 1\n[Gone 1\n\"X\"=\"y\"\n[K] 1\n\"A\"=\"ok\"\n", "K", "A", str("ok"), true},
        {"bracket in a key name", "[K\\]x] 1\n\"A\"=\"ok\"\n", "K]x", "A", str("ok"), false},
    };
    for (const Case& c : cases) {
        detail::Store store;
        // The last argument is the index of the root that receives the keys; 1 is the one a
        // HKEY_CURRENT_USER path leads to.
        const QString error = detail::parseWineRegistryText(QStringLiteral("user.reg"), head + c.body, store, 1);
        EXPECT_EQ(!error.isEmpty(), c.problem) << c.name << ": " << error.toStdString();
        if (c.problem) {
            EXPECT_TRUE(error.contains(QStringLiteral("user.reg")) && error.contains(QStringLiteral("line 6"))) << c.name << ": " << error.toStdString();
        }
        const auto kp = detail::parseKeyPath(QStringLiteral("HKEY_CURRENT_USER\\") + QString::fromUtf8(c.key), nullptr);
        ASSERT_TRUE(kp) << c.name;
        const detail::Key* k = detail::findKey(store, *kp);
        ASSERT_TRUE(k) << c.name;
        const detail::NamedValue* nv = k->value(QString::fromUtf8(c.value));
        ASSERT_TRUE(nv) << c.name;
        EXPECT_EQ(nv->value.type, c.expected.type) << c.name;
        EXPECT_EQ(nv->value.text, c.expected.text) << c.name;
        EXPECT_EQ(nv->value.number, c.expected.number) << c.name;
        EXPECT_EQ(nv->value.bytes, c.expected.bytes) << c.name;
    }

    // Not Wine's format (an export, or nothing): nothing taken, reported.
    for (const QByteArray& other : {QByteArray("Windows Registry Editor Version 5.00\r\n[HKEY_CURRENT_USER\\K]\r\n"), QByteArray()}) {
        detail::Store store;
        const QString error = detail::parseWineRegistryText(QStringLiteral("user.reg"), other, store, 1);
        EXPECT_TRUE(store.roots[1].children().empty());
        // Only the export gives a message; empty text adds no keys and passes without one.
        EXPECT_EQ(error.isEmpty(), other.isEmpty()) << error.toStdString();
    }
}

TEST(WinePrefix, MissingPrefix)
{
    // The plain sandbox is used instead of the fixture, whose SetUp would already have made a
    // prefix.
    orvane::test::Sandbox sandbox; // WINEPREFIX names a folder that does not exist
    EXPECT_TRUE(platform::winePrefixHost().isEmpty());
    // With an empty variable the search goes to the default folder below HOME, which the rest of
    // this test fills one file at a time.
    qputenv("WINEPREFIX", "");
    EXPECT_TRUE(platform::winePrefixHost().isEmpty()); // ~/.wine of the sandbox's HOME: none
    EXPECT_FALSE(reg::keyExists(kHost));
    EXPECT_TRUE(reg::prefixLoadProblems().isEmpty());
    // A folder without system.reg is not a prefix, even with a user.reg.
    sandbox.writeFile(QStringLiteral("home/.wine/user.reg"), kUserReg);
    EXPECT_TRUE(platform::winePrefixHost().isEmpty());
    EXPECT_FALSE(reg::keyExists(kHost));
    sandbox.writeFile(QStringLiteral("home/.wine/system.reg"), systemReg());
    EXPECT_EQ(platform::winePrefixHost(), sandbox.path(QStringLiteral("home/.wine")));
    EXPECT_TRUE(reg::keyExists(kHost));
}

} // namespace
