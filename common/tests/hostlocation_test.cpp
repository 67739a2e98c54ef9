/*
 * Checks how the suite locates the host program's settings file, its command list and its menu or
 * language file. Each test arranges the places a search can look at, namely environment variables,
 * registry values, stored settings and files in a sandbox, then runs the search and compares both
 * the returned path and what was recorded. A scripted responder stands in for the user's dialogs,
 * so a test can also show that no question was asked. The searches share globals such as
 * WincmdIni, UserDefinedWincmd and CommanderPath, so cases that run in one test must reset them
 * before the next search.
 */
#include "common/mHostLocation.h"
#include "common/mPaths.h"
#include "testsupport/editor/HostFixture.h"
#include "common/tests/printers.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/ini/profile.h"
#include "platform/ui/testing/scripted_responder.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace {

namespace reg = platform::registry;
using orvane::test::HostFixture;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;

const QString kHkcu = QStringLiteral("HKEY_CURRENT_USER\\Software\\Ghisler\\Total Commander");
const QString kHklm = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Ghisler\\Total Commander");
const QString kStandby = QStringLiteral("Orvane TC Editors Wincmd.ini");

// Adds to the host fixture the means to set or remove the registry value that names the settings
// file, and the path of the stand-by file in both its Windows and its host form.
class HostLocationTest : public HostFixture {
protected:
    // Passing no value leaves the whole key absent, which the search treats differently from a
    // value naming a missing file. A failed ASSERT in here leaves only this helper, not the test
    // that called it.
    void setIniFileName(const QString& key, const std::optional<QString>& value)
    {
        (void)reg::deleteKey(key); // the previous case's value, if any
        if (value) {
            ASSERT_TRUE(reg::setValue(key, QStringLiteral("IniFileName"), {reg::ValueType::String, *value, 0, {}}));
        }
    }
    QString standbyPath() const { return GetTempFolder() + kStandby; }
    QString standbyHostPath() const { return *platform::toHostPath(standbyPath()); }
};

// The sources of the host settings file in their order; the first existing file wins.
TEST_F(HostLocationTest, FindWincmdIniTakesTheSourcesInOrder)
{
    // These three files exist, each in a folder of its own, so the returned path tells which
    // source won. The path in gone is never created and plays the source that is set but useless.
    const QString env = put(QStringLiteral("Env\\wincmd.ini"), "[Configuration]\r\n");
    const QString machine = put(QStringLiteral("Machine\\wincmd.ini"), "[Configuration]\r\n");
    const QString user = put(QStringLiteral("User\\wincmd.ini"), "[Configuration]\r\n");
    const QString hostIni = QStringLiteral("C:\\TC\\wincmd.ini");
    const QString gone = QStringLiteral("C:\\Gone\\wincmd.ini");

    struct Row {
        const char* name;
        QString environment;             // Commander_INI, empty: unset
        std::optional<QString> currentUser, localMachine;
        QString userDefined;             // as stored; the marker when none
        std::optional<std::optional<QString>> prompt; // none: no question; inner none: cancelled
        QString expected;
        // Stays empty when the path came from the user's own setting or from the question; only
        // the environment and the registry make the search fill in WincmdIni.
        QString expectedWincmdIni;       // what the search itself recorded
        QString expectedStored;          // [Common] UserDefinedWincmd afterwards
    };
    // A registry value for the current user, even a wrong one, shuts out the machine's value: with
    // gone in the first and an existing file in the second, the result is the user's file or,
    // without one, the question. A picked file inside the host folder is stored relative to it, so
    // C:\TC\wincmd.ini is written as %Commander_Path%\wincmd.ini. Files found without a question
    // are not written to the settings.
    const std::vector<Row> rows = {
        {"environment first", env, QStringLiteral(".\\wincmd.ini"), machine, user, {}, env, env, kMarker},
        {"environment in host form", sandbox.path(QStringLiteral("c/Env/wincmd.ini")), {}, {}, kMarker, {}, env, env,
         kMarker},
        {"missing environment file: HKEY_CURRENT_USER", gone, QStringLiteral(".\\wincmd.ini"), machine, user, {},
         hostIni, hostIni, kMarker},
        {"environment names a folder: HKEY_CURRENT_USER", QStringLiteral("C:\\Env"), QStringLiteral(".\\wincmd.ini"),
         machine, user, {}, hostIni, hostIni, kMarker},
        {"HKEY_CURRENT_USER names a folder: the user's file", {}, QStringLiteral("C:\\Machine"), machine, user, {},
         user, {}, kMarker},
        {"HKEY_LOCAL_MACHINE only when HKEY_CURRENT_USER is absent", {}, {}, machine, user, {}, machine, machine,
         kMarker},
        {"invalid HKEY_CURRENT_USER skips HKEY_LOCAL_MACHINE: the user's file", {}, gone, machine, user, {}, user, {},
         kMarker},
        {"user's file as stored", {}, {}, {}, QStringLiteral("%Commander_Path%\\wincmd.ini"), {}, hostIni, {},
         kMarker},
        {"nothing found: the user picks a file", {}, gone, machine, kMarker, std::optional<QString>(hostIni), hostIni,
         {}, QStringLiteral("%Commander_Path%\\wincmd.ini")},
        {"nothing found, question cancelled: the stand-by file", {}, {}, {}, QStringLiteral("C:\\Gone\\x.ini"),
         std::optional<QString>(), standbyPath(), {}, standbyPath()},
    };

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The variable must really be removed for the rows without one, or the value of an earlier
        // row would win over the registry.
        if (row.environment.isEmpty())
            qunsetenv("Commander_INI");
        else
            qputenv("Commander_INI", row.environment.toLocal8Bit());
        setIniFileName(kHkcu, row.currentUser);
        setIniFileName(kHklm, row.localMachine);
        UserDefinedWincmd = row.userDefined;
        // Cleared so that an empty value after the search proves that the search recorded nothing,
        // rather than showing the path of the previous row.
        WincmdIni.clear();
        // Removes what an earlier row may have stored, so the marker read back later means that
        // this row wrote nothing.
        ASSERT_TRUE(Profile->DeleteValue(QStringLiteral("Common"), QStringLiteral("UserDefinedWincmd"), SuiteSettingsFile));

        ScriptedResponder script;
        // In rows without a prompt nothing is scripted, as the search should finish without the
        // user.
        if (row.prompt) {
            script.expectMessage(QStringLiteral("Cannot find Total Commander settings file [Wincmd.ini]"), Answer::OK);
            script.expectOpen(*row.prompt);
        }
        EXPECT_EQ(FindWincmdIni(), row.expected);
        EXPECT_EQ(WincmdIni, row.expectedWincmdIni);
        EXPECT_EQ(stored(QStringLiteral("Common"), QStringLiteral("UserDefinedWincmd")), row.expectedStored);
        // No scripted answer may be left over, which shows that the message and the file dialog
        // both really came up.
        EXPECT_EQ(script.pending(), 0);
        if (row.prompt) {
            // The size is asserted before the first element is used, since a missing message would
            // make the index invalid.
            ASSERT_EQ(script.messages().size(), 1u);
            EXPECT_EQ(script.messages()[0].icon, platform::ui::MessageIcon::Exclamation);
            EXPECT_EQ(script.messages()[0].title, program.title);
            ASSERT_EQ(script.files().size(), 1u);
            const platform::ui::FileRequest& open = script.files()[0];
            EXPECT_EQ(open.initialFolder, QStringLiteral("C:\\TC\\"));
            EXPECT_EQ(open.fileName, QStringLiteral("Wincmd.ini"));
            EXPECT_TRUE(open.filter.startsWith(QStringLiteral("Wincmd.ini (*.ini)|*.ini|"))) << open.filter.toStdString();
            EXPECT_TRUE(open.fileMustExist);
            // The global holds the full path at once, even where the stored setting keeps the form
            // with %Commander_Path%.
            EXPECT_EQ(UserDefinedWincmd, row.expected);
        }
    }
}

TEST_F(HostLocationTest, CancelledQuestionLeavesAStandbyFileFoundSilentlyNextTime)
{
    {
        ScriptedResponder script;
        // A file dialog answered with no value means the user cancelled it.
        script.expectMessage(QStringLiteral("Wincmd.ini"), Answer::OK).expectOpen(std::nullopt);
        EXPECT_EQ(FindWincmdIni(), standbyPath());
    }
    // The file is opened directly below, not through the profile layer, so the layer's pending
    // writes have to reach the disk first.
    EXPECT_TRUE(platform::profile::flushAll().has_value());
    QFile file(standbyHostPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.contains("[Configuration]")) << text.constData();
    EXPECT_TRUE(text.contains("firstmnu=512")) << text.constData();
    EXPECT_TRUE(text.contains("PanelsVertical=0")) << text.constData();

    // The next run reads its settings again and asks nothing.
    UserDefinedWincmd = stored(QStringLiteral("Common"), QStringLiteral("UserDefinedWincmd"));
    // The cancelled question stored the stand-by path, and that file exists now, so the search
    // accepts it like a file the user had chosen. Nothing is scripted, and the lists below must
    // stay empty.
    ScriptedResponder silent;
    EXPECT_EQ(FindWincmdIni(), standbyPath());
    EXPECT_TRUE(silent.messages().empty());
    EXPECT_TRUE(silent.files().empty());
}

TEST_F(HostLocationTest, StandbyFileKeepsItsKeysAndIsNeverWrittenThroughALink)
{
    const QString standby = standbyHostPath();
    // A file of an earlier run keeps the keys it holds.
    ASSERT_EQ(standby, sandbox.path(QStringLiteral("runtime/orvane-tc-editors/") + kStandby));
    // Holds a key but none of the defaults. After the search, ButtonBar=1 must still be there next
    // to the added firstmnu=512, so the file is completed and not written anew.
    sandbox.writeFile(QStringLiteral("runtime/orvane-tc-editors/") + kStandby, "[Layout]\r\nButtonBar=1\r\n");
    {
        ScriptedResponder script;
        script.expectMessage({}, Answer::OK).expectOpen(std::nullopt);
        EXPECT_EQ(FindWincmdIni(), standbyPath());
    }
    EXPECT_TRUE(platform::profile::flushAll().has_value());
    QByteArray text = sandbox.readFile(QStringLiteral("runtime/orvane-tc-editors/") + kStandby);
    EXPECT_TRUE(text.contains("ButtonBar=1")) << text.constData();
    EXPECT_TRUE(text.contains("firstmnu=512")) << text.constData();

    // A link in its place is replaced by a file of our own; its target stays untouched.
    const QString target = sandbox.writeFile(QStringLiteral("elsewhere.ini"), "[Secret]\r\nkey=1\r\n");
    // The old file has to go first, because a link cannot be created under a name that is already
    // taken.
    ASSERT_TRUE(QFile::remove(standby));
    ASSERT_TRUE(QFile::link(target, standby));
    // The first search left the stand-by path in this global. Without the reset the next search
    // could accept that path as the user's file and never reach the code that creates the stand-by
    // file.
    UserDefinedWincmd = kMarker;
    {
        ScriptedResponder script;
        script.expectMessage({}, Answer::OK).expectOpen(std::nullopt);
        EXPECT_EQ(FindWincmdIni(), standbyPath());
    }
    // Flushing comes before the checks, since a write that followed the link would show in the
    // target only once it is on disk.
    EXPECT_TRUE(platform::profile::flushAll().has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("elsewhere.ini")), QByteArray("[Secret]\r\nkey=1\r\n"));
    EXPECT_FALSE(QFileInfo(standby).isSymLink());
    text = sandbox.readFile(QStringLiteral("runtime/orvane-tc-editors/") + kStandby);
    EXPECT_FALSE(text.contains("Secret")) << text.constData();
    EXPECT_TRUE(text.contains("PanelsVertical=0")) << text.constData();
}

TEST_F(HostLocationTest, ResolveHostIniPath)
{
    put(QStringLiteral("Win\\wincmd.ini"), "");
    put(QStringLiteral("Win\\Sub\\wincmd.ini"), "");
    put(QStringLiteral("windows\\wincmd.ini"), "");
    put(QStringLiteral("Machine\\wincmd.ini"), "");
    // Where "\\server\share\wincmd.ini" would land if it were taken as relative.
    put(QStringLiteral("Win\\server\\share\\wincmd.ini"), "");
    // Proves that gluing the server path onto C:\Win would hit an existing file. The false result
    // for that row below therefore comes from refusing the path, not from a file that happens to
    // be absent.
    ASSERT_TRUE(FileExists(QStringLiteral("C:\\Win\\\\server\\share\\wincmd.ini")));

    struct Row {
        QString value;
        QString windir; // empty: unset
        bool expected;
        QString expectedWincmdIni; // unchanged ("before") when false
    };
    const std::vector<Row> rows = {
        {QStringLiteral(".\\wincmd.ini"), {}, true, QStringLiteral("C:\\TC\\wincmd.ini")},
        {QStringLiteral(".\\WINCMD.INI"), {}, true, QStringLiteral("C:\\TC\\WINCMD.INI")},
        {QStringLiteral("%Commander_Path%\\wincmd.ini"), {}, true, QStringLiteral("C:\\TC\\wincmd.ini")},
        {QStringLiteral("wincmd.ini"), QStringLiteral("C:\\Win"), true, QStringLiteral("C:\\Win\\wincmd.ini")},
        {QStringLiteral("Sub\\wincmd.ini"), QStringLiteral("C:\\Win\\"), true, QStringLiteral("C:\\Win\\Sub\\wincmd.ini")},
        {QStringLiteral("wincmd.ini"), {}, true, QStringLiteral("C:\\Windows\\wincmd.ini")},
        {QStringLiteral("C:\\Machine\\wincmd.ini"), QStringLiteral("C:\\Win"), true, QStringLiteral("C:\\Machine\\wincmd.ini")},
        {QStringLiteral("\\\\server\\share\\wincmd.ini"), QStringLiteral("C:\\Win"), false, {}},
        {QStringLiteral("C:\\Gone\\wincmd.ini"), {}, false, {}},
        {QStringLiteral("gone.ini"), QStringLiteral("C:\\Win"), false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value.toStdString() + " windir=" + row.windir.toStdString());
        if (row.windir.isEmpty())
            qunsetenv("windir");
        else
            qputenv("windir", row.windir.toLocal8Bit());
        // A recognizable old value shows that a failed lookup leaves the global alone instead of
        // clearing it.
        WincmdIni = QStringLiteral("before");
        EXPECT_EQ(ResolveHostIniPath(row.value), row.expected);
        EXPECT_EQ(WincmdIni, row.expected ? row.expectedWincmdIni : QStringLiteral("before"));
    }
}

TEST_F(HostLocationTest, FindTotalcmdInc)
{
    const QString key = QStringLiteral("TotalcmdIncFile");
    const QString other = put(QStringLiteral("Other\\my.inc"), "");

    // In the host folder, whatever case the file has there.
    ASSERT_TRUE(QFile::exists(sandbox.path(QStringLiteral("c/TC/TOTALCMD.INC"))));
    {
        ScriptedResponder silent;
        // The result carries the spelling Totalcmd.inc although the file on disk is TOTALCMD.INC.
        // It still works as a path because FileExists ignores case, which the next line confirms.
        EXPECT_EQ(FindTotalcmdInc(), QStringLiteral("C:\\TC\\Totalcmd.inc"));
        EXPECT_TRUE(FileExists(FindTotalcmdInc()));
    }

    // Elsewhere: the file stored earlier.
    CommanderPath = QStringLiteral("C:\\NoHost\\");
    // CommanderPath now names a folder without the file, so the stored path is the one left to
    // find.
    ASSERT_TRUE(Profile->WriteValue(QStringLiteral("Common"), key, other, SuiteSettingsFile));
    {
        ScriptedResponder silent;
        EXPECT_EQ(FindTotalcmdInc(), other);
    }

    // Nothing known: the user is asked; a pick is stored, a cancel gives nothing.
    ASSERT_TRUE(Profile->DeleteValue(QStringLiteral("Common"), key, SuiteSettingsFile));
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("Cannot find your Totalcmd.inc file !"), Answer::OK).expectOpen(other);
        EXPECT_EQ(FindTotalcmdInc(), other);
        // The picked file lies outside the host folder and is stored as its full path.
        EXPECT_EQ(stored(QStringLiteral("Common"), key), other);
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.messages()[0].icon, platform::ui::MessageIcon::Information);
        ASSERT_EQ(script.files().size(), 1u);
        EXPECT_EQ(script.files()[0].initialFolder, CommanderPath);
        EXPECT_EQ(script.files()[0].fileName, QStringLiteral("Totalcmd.inc"));
        EXPECT_TRUE(script.files()[0].filter.startsWith(QStringLiteral("TC Internal Command File (*.inc)|*.inc|")));
        EXPECT_TRUE(script.files()[0].fileMustExist);
    }
    // The pick from the block above was stored and would be found again, so it is removed to bring
    // the question back.
    ASSERT_TRUE(Profile->DeleteValue(QStringLiteral("Common"), key, SuiteSettingsFile));
    {
        ScriptedResponder script;
        script.expectMessage({}, Answer::OK).expectOpen(std::nullopt);
        EXPECT_EQ(FindTotalcmdInc(), QString());
        // Cancelling stores nothing here, unlike the question for the settings file, where a
        // cancel stores the stand-by path.
        EXPECT_EQ(stored(QStringLiteral("Common"), key), kMarker);
    }
}

TEST_F(HostLocationTest, MainMenuAndLanguageFiles)
{
    struct Row {
        QByteArray configuration; // the [Configuration] lines of the host settings file
        // The first flag asks for the same file name with the extension .ini, the second for the
        // file named by LanguageIni in place of MainMenu.
        bool withIni, language;
        QString expected;
        bool exists; // the example host holds that file (in its own case)
    };
    // A bare name is placed in the Language folder, while a value with a folder is used where it
    // points. An empty MainMenu falls back to WCMD_ENG.MNU. In the row with WCMD_DEU.MNU both
    // flags are set: MainMenu is ignored, LanguageIni is absent, so the English default is taken
    // and its extension becomes .ini. The last two rows name files that don't exist, and their
    // paths are returned all the same.
    const std::vector<Row> rows = {
        {"MainMenu=WCMD_ENG.MNU\r\n", false, false, QStringLiteral("C:\\TC\\Language\\WCMD_ENG.MNU"), true},
        {"MainMenu=wcmd_eng.mnu\r\n", false, false, QStringLiteral("C:\\TC\\Language\\wcmd_eng.mnu"), true},
        {"MainMenu=WCMD_ENG.MNU\r\n", true, false, QStringLiteral("C:\\TC\\Language\\WCMD_ENG.ini"), true},
        {"LanguageIni=wcmd_eng.lng\r\n", false, true, QStringLiteral("C:\\TC\\Language\\wcmd_eng.lng"), true},
        {"MainMenu=WCMD_DEU.MNU\r\n", true, true, QStringLiteral("C:\\TC\\Language\\WCMD_ENG.ini"), true},
        {"MainMenu=\r\n", false, false, QStringLiteral("C:\\TC\\Language\\WCMD_ENG.MNU"), true},
        {"MainMenu=%COMMANDER_PATH%\\Menus\\my.mnu\r\n", false, false, QStringLiteral("C:\\TC\\Menus\\my.mnu"), false},
        {"MainMenu=D:\\Menus\\my.mnu\r\n", true, false, QStringLiteral("D:\\Menus\\my.ini"), false},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.configuration.constData());
        // Every row gets a settings file of its own, wincmd1.ini, wincmd2.ini and so on, so keys
        // of an earlier row cannot show through.
        WincmdIni = put(QStringLiteral("Host\\wincmd%1.ini").arg(++n), "[Configuration]\r\n" + row.configuration);
        const QString file = GetHostMenuOrLanguageFile(row.withIni, row.language);
        EXPECT_EQ(file, row.expected);
        EXPECT_EQ(FileExists(file), row.exists);
    }
}

} // namespace

namespace {

// The host's Wine prefix as Wine leaves it: the host's key in user.reg, the
// code page in system.reg (under Wine's link CurrentControlSet ->
// ControlSet001), drive c: a dosdevices link. The suite finds the host's
// settings through it and reads them in that code page.
TEST_F(HostLocationTest, FindWincmdIniFindsTheHostOfTheWinePrefix)
{
    qunsetenv("Commander_INI");
    qputenv("ORVANE_DRIVE_MAP", ""); // the sandbox restores it
    const QString prefix = sandbox.path(QStringLiteral("wine"));
    // Wine doubles each backslash inside this file and the C++ literal doubles it again, which is
    // why four in the source stand for one in the key.
    const QByteArray userReg = "WINE REGISTRY Version 2\n;; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n#arch=win64\n\n"
                               "[Software\\\\Ghisler\\\\Total Commander] 1797198468\n#time=1da2b3c4d5e6f70\n"
                               "\"IniFileName\"=\"C:\\\\totalcmd\\\\wincmd.ini\"\n\n";
    // Wine writes the link's target as hex bytes of UTF-16 text, low byte first. The characters
    // are plain ASCII, so the high byte is always 00: a backslash becomes 5c,00 and R becomes
    // 52,00. The comma after the last pair is cut off below.
    QByteArray link;
    for (QChar c : QStringLiteral("\\REGISTRY\\Machine\\System\\ControlSet001"))
        link += QByteArray::number(c.unicode(), 16) + ",00,";
    link.chop(1);
    const QByteArray systemReg = "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
                                 "[System\\\\ControlSet001\\\\Control\\\\Nls\\\\CodePage] 1797198468\n\"ACP\"=\"1251\"\n\n"
                                 "[System\\\\CurrentControlSet] 1797198468\n#link\n\"SymbolicLinkValue\"=hex(6):" + link + "\n";
    sandbox.writeFile(QStringLiteral("wine/user.reg"), userReg);
    sandbox.writeFile(QStringLiteral("wine/system.reg"), systemReg);
    // The title's bytes spell the expected Russian word only in code page 1251; read as 1252 they
    // would give accented Latin letters.
    sandbox.writeFile(QStringLiteral("wine/drive_c/totalcmd/wincmd.ini"), "[Configuration]\r\nTitle=\xcf\xf0\xe8\xe2\xe5\xf2\r\n");
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/dosdevices")));
    // The target is relative to the dosdevices folder, so it leads to wine/drive_c. That folder
    // must exist before this call, which doesn't create parents.
    ASSERT_EQ(::symlink("../drive_c", QFile::encodeName(prefix + QStringLiteral("/dosdevices/c:")).constData()), 0);
    qputenv("WINEPREFIX", QFile::encodeName(prefix));

    ScriptedResponder silent;
    EXPECT_EQ(FindWincmdIni(), QStringLiteral("C:\\totalcmd\\wincmd.ini"));
    EXPECT_TRUE(silent.messages().empty());
    // This passes only if the code page was found, and system.reg holds it under ControlSet001
    // alone, so the link from CurrentControlSet must have been followed.
    EXPECT_EQ(platform::profile::readString(QStringLiteral("Configuration"), QStringLiteral("Title"), {}, 100,
                                            QStringLiteral("C:\\totalcmd\\wincmd.ini")),
              QStringLiteral(u"Привет"));
    // Finding and reading the settings must leave both registry files of the prefix byte for byte
    // as they were.
    EXPECT_EQ(sandbox.readFile(QStringLiteral("wine/user.reg")), userReg);
    EXPECT_EQ(sandbox.readFile(QStringLiteral("wine/system.reg")), systemReg);
}

} // namespace
