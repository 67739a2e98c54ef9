/*
 * Exercises the settings shared by the suite's programs: how they are read from the ini file and
 * written back, where the host folder comes from, and how window placement and caption follow from
 * them. The settings are global variables, so a test puts text into the file, calls a reading
 * routine, then looks at the globals; for saving it changes the globals, calls a save routine and
 * looks at the file. Reading has to come before a change to a global, because it sets the globals
 * anew. Keys common to the suite live in [Common], a program's own in the section named by
 * program.section. Placement tests add a real window, and SyncMainWindowPosition moves values
 * between it and the globals in either direction.
 */
#include "common/mAppVersion.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"
#include "platform/core/registry.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/cutoffsave.h"

#include <QWidget>

#include <cmath>
#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

namespace {

namespace reg = platform::registry;
using orvane::test::SuiteSettingsTest;

// The InstallDir value is looked for under these two keys, the current user's before the
// machine's.
const QString kHkcu = QStringLiteral("HKEY_CURRENT_USER\\Software\\Ghisler\\Total Commander");
const QString kHklm = QStringLiteral("HKEY_LOCAL_MACHINE\\Software\\Ghisler\\Total Commander");
const QString kCommon = QStringLiteral("Common");

class SettingsTest : public SuiteSettingsTest {};

TEST_F(SettingsTest, FirstStartCreatesTheFileAndReadsTheDefaults)
{
    // The file must be absent here, or the check after the reading would not show that the reading
    // itself created it.
    ASSERT_FALSE(FileExists(SuiteSettingsFile));
    ReadCommonSettings();

    // The file is on disk at once, holding nothing but an empty [Common].
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/Program/orvane tc editors.ini")).trimmed(), QByteArray("[Common]"));

    EXPECT_EQ(CommandListShowLines, 0);
    EXPECT_EQ(FixedBorders, 1);
    EXPECT_EQ(FlatUserInterface, 1);
    // System-style negative values: the number is held as a signed 32-bit int, so 0x80000008 reads
    // as -2147483640.
    EXPECT_EQ(ForegroundColor, -2147483640);
    EXPECT_EQ(BackgroundColor, -2147483643);
    EXPECT_EQ(FontName, QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(FontScript, 1);
    EXPECT_EQ(FontSize, 10);
    EXPECT_EQ(FontStyle, 0);
    EXPECT_EQ(UseDefaultLanguage, 1);
    // A path setting whose key is absent holds kMarker, not an empty text. Code that uses such a
    // path has to compare with the marker first.
    EXPECT_EQ(LanguageFileSetting, kMarker);
    EXPECT_EQ(LanguageFile, kMarker);
    EXPECT_EQ(MainWindowMaximized, 1);
    // Placement is held in twips, in doubles, and these defaults also stand in for a stored
    // position that cannot be used.
    EXPECT_EQ(MainWindowTop, 1980);
    EXPECT_EQ(MainWindowLeft, 240);
    EXPECT_EQ(MainWindowHeight, 4710);
    EXPECT_EQ(MainWindowWidth, 11500);
    EXPECT_EQ(ToolbarVisible, 1);
    EXPECT_EQ(AlwaysRestartTC, 0);
    EXPECT_EQ(CommanderPath, kMarker);
    EXPECT_EQ(CurrentCommanderPath, kMarker);
    EXPECT_EQ(OverrideCommanderPath, 1);
    EXPECT_EQ(UserDefinedWincmd, kMarker);
    EXPECT_EQ(RecentFilesSeparator, QStringLiteral(" <> "));
    EXPECT_EQ(NumberOfRecentFiles, 9);
    EXPECT_EQ(ShowBkColor, 0);
    EXPECT_EQ(UnExpandPaths, 3);
    EXPECT_EQ(FullPathInTitleBar, 2);
    EXPECT_EQ(CloseOnEsc, 0);

    // Reading writes nothing when no source gives the host folder.
    EXPECT_EQ(settingsOnDisk().trimmed(), QByteArray("[Common]"));
}

TEST_F(SettingsTest, ValuesAreReadRoundedAndClampedWhereTheyHaveARange)
{
    // One key per row, checked through a pointer to its global, so that the table can be built
    // before the reading and looked at after it.
    struct Row {
        const char* line; // in [Common] or [Drusk] as `section` says
        bool common;
        int* value;
        int expected;
    };
    // NumberOfRecentFiles is held to 2 through 16 and UnExpandPaths to 0 through 3, while other
    // numbers are taken as they come. Halves go to the even neighbour: 12.5 gives 12 and 13.5
    // gives 14, where plain rounding up would give 13 for the first.
    const std::vector<Row> rows = {
        {"NumberOfRecentFiles=1", true, &NumberOfRecentFiles, 2},
        {"NumberOfRecentFiles=40", true, &NumberOfRecentFiles, 16},
        {"NumberOfRecentFiles=16", true, &NumberOfRecentFiles, 16},
        {"UnExpandPaths=7", true, &UnExpandPaths, 3},
        {"UnExpandPaths=-1", true, &UnExpandPaths, 0},
        {"UnExpandPaths=2", true, &UnExpandPaths, 2},
        {"FullPathInTitleBar=7", true, &FullPathInTitleBar, 7}, // held as read
        {"FontSize= 12.5 ", false, &FontSize, 12},              // to the even neighbour
        {"FontSize=13.5", false, &FontSize, 14},
        {"ForegroundColor=255", false, &ForegroundColor, 255},
        {"UseDefaultLanguage=0", false, &UseDefaultLanguage, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        // The text replaces the whole file, so a row does not see the key of the row before it.
        putSettings(QByteArray(row.common ? "[Common]\r\n" : "[Drusk]\r\n") + row.line + "\r\n");
        ReadCommonSettings();
        EXPECT_EQ(*row.value, row.expected);
    }

    // Texts: an empty font name stays empty (the default is for a missing
    // key only); the separator keeps the blanks of its default.
    putSettings("[Drusk]\r\nFontName=\r\n[Common]\r\nLanguageFile=kelvaro:\\German.lng\r\n");
    ReadCommonSettings();
    EXPECT_EQ(FontName, QString());
    EXPECT_EQ(RecentFilesSeparator, QStringLiteral(" <> "));
    // The setting keeps the text as stored and LanguageFile the expanded path: "kelvaro:" stands
    // for the program folder, here C:\Program. Both are needed, since saving puts an unchanged
    // file back in its stored form.
    EXPECT_EQ(LanguageFileSetting, QStringLiteral("kelvaro:\\German.lng"));
    EXPECT_EQ(LanguageFile, QStringLiteral("C:\\Program\\German.lng"));
}

TEST_F(SettingsTest, OneBadValueLeavesTheOtherKeysRead)
{
    // Good and bad values alternate in both sections, so a reading that gave up at the first bad
    // one would leave later keys such as FontStyle=3 at their defaults.
    putSettings("[Drusk]\r\n"
                "FixedBorders=abc\r\n"
                "FlatUserInterface=0\r\n"
                "FontSize=\r\n"
                "FontStyle=3\r\n"
                "ToolbarVisible=yes\r\n"
                "AlwaysRestartTC=1\r\n"
                "[Common]\r\n"
                "NumberOfRecentFiles=many\r\n"
                "UnExpandPaths=1\r\n"
                "CloseOnEsc=1\r\n");
    ReadCommonSettings();
    EXPECT_EQ(FixedBorders, 1); // the key's default
    EXPECT_EQ(FlatUserInterface, 0);
    // An empty number counts as bad and gives the default 10, unlike an empty FontName, which is
    // kept as an empty text.
    EXPECT_EQ(FontSize, 10);
    EXPECT_EQ(FontStyle, 3);
    EXPECT_EQ(ToolbarVisible, 1);
    EXPECT_EQ(AlwaysRestartTC, 1);
    EXPECT_EQ(NumberOfRecentFiles, 9);
    EXPECT_EQ(UnExpandPaths, 1);
    EXPECT_EQ(CloseOnEsc, 1);
}

// The order is environment, current user, machine, then the TCInstallDir stored earlier. A path
// found in one of the first three is also written to TCInstallDir, replacing an older one; the
// last source is only read.
TEST_F(SettingsTest, HostFolderComesFromItsSourcesInOrder)
{
    struct Row {
        const char* what;
        // An unset variable and one set to an empty value are separate cases here, though both
        // make the search go on to the registry.
        std::optional<QByteArray> environment; // name Commander_Path unless `envName`
        const char* envName;
        std::optional<QString> currentUser, localMachine, stored;
        // The returned folder ends in exactly one backslash, added only where it is lacking:
        // "C:\TC" comes back as "C:\TC\", and "D:\Machine\" stays as it is.
        QString expected;
        // The stored text gets no backslash added. A registry path is stored expanded
        // ("kelvaro:\TC" as "C:\Program\TC"), while one from the environment keeps its "%Windir%".
        QString storedAfter; // TCInstallDir afterwards (the marker: absent)
    };
    const QString marker = kMarker;
    const std::vector<Row> rows = {
        {"environment first, not expanded", QByteArray("C:\\TC"), "Commander_Path", QStringLiteral("D:\\User"),
         QStringLiteral("D:\\Machine"), QStringLiteral("E:\\Old"), QStringLiteral("C:\\TC\\"),
         QStringLiteral("C:\\TC")},
        {"environment in host form, taken in Windows form", sandbox.path(QStringLiteral("c/TC")).toUtf8(),
         "Commander_Path", std::nullopt, std::nullopt, std::nullopt, QStringLiteral("C:\\TC\\"),
         QStringLiteral("C:\\TC")},
        {"environment name in any case", QByteArray("%Windir%\\TC\\"), "COMMANDER_PATH", std::nullopt, std::nullopt,
         std::nullopt, QStringLiteral("%Windir%\\TC\\"), QStringLiteral("%Windir%\\TC\\")},
        {"empty environment: the current user's value, expanded", QByteArray(), "Commander_Path",
         QStringLiteral("kelvaro:\\TC"), QStringLiteral("D:\\Machine"), std::nullopt,
         QStringLiteral("C:\\Program\\TC\\"), QStringLiteral("C:\\Program\\TC")},
        {"the machine's value", std::nullopt, "", std::nullopt, QStringLiteral("D:\\Machine\\"),
         QStringLiteral("E:\\Old"), QStringLiteral("D:\\Machine\\"), QStringLiteral("D:\\Machine\\")},
        {"last found, expanded, not written again", std::nullopt, "", std::nullopt, std::nullopt,
         QStringLiteral("kelvaro:\\Old"), QStringLiteral("C:\\Program\\Old\\"), QStringLiteral("kelvaro:\\Old")},
        {"no source", std::nullopt, "", std::nullopt, std::nullopt, std::nullopt, marker, marker},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Both spellings are cleared because environment names differ by case on this platform. A
        // COMMANDER_PATH left by an earlier row would win over the registry and stored values of
        // the next ones.
        qunsetenv("Commander_Path");
        qunsetenv("COMMANDER_PATH");
        if (row.environment)
            qputenv(row.envName, *row.environment);
        // The previous row's keys, if any.
        (void)reg::deleteKey(kHkcu);
        (void)reg::deleteKey(kHklm);
        if (row.currentUser) {
            ASSERT_TRUE(reg::setValue(kHkcu, QStringLiteral("InstallDir"), {reg::ValueType::String, *row.currentUser, 0, {}}));
        }
        if (row.localMachine) {
            ASSERT_TRUE(reg::setValue(kHklm, QStringLiteral("InstallDir"), {reg::ValueType::String, *row.localMachine, 0, {}}));
        }
        // A row without a stored path empties the file, so that the TCInstallDir written by the
        // row before cannot serve as the last source.
        putSettings(row.stored ? "[Common]\r\nTCInstallDir=" + row.stored->toUtf8() + "\r\n" : QByteArray());

        // This call does both the search and the writing of TCInstallDir, so it has to come before
        // the look at the file.
        EXPECT_EQ(GetCommanderPath(), row.expected);
        EXPECT_EQ(stored(kCommon, QStringLiteral("TCInstallDir")), row.storedAfter);
    }
    qunsetenv("COMMANDER_PATH");

    // The shared reading sets both host folders from it.
    qputenv("Commander_Path", "C:\\TC");
    ReadCommonSettings();
    // The two globals differ in form: CommanderPath carries the closing backslash and
    // CurrentCommanderPath does not. Code that appends a name has to know which one it holds.
    EXPECT_EQ(CommanderPath, QStringLiteral("C:\\TC\\"));
    EXPECT_EQ(CurrentCommanderPath, QStringLiteral("C:\\TC"));
}

TEST_F(SettingsTest, LanguageFileUnderTheHostFolderIsFoundAtStart)
{
    // SaveCommonSettings stores such a file with "%Commander_Path%"; it must
    // expand to the host folder found by the same reading.
    qputenv("Commander_Path", "C:\\TC");
    putSettings("[Common]\r\nLanguageFile=%Commander_Path%\\Language\\German.lng\r\n");
    ReadCommonSettings();
    // There is one backslash after C:\TC, so the name expands without the closing backslash that
    // CommanderPath has.
    EXPECT_EQ(LanguageFile, QStringLiteral("C:\\TC\\Language\\German.lng"));
}

// Three saves in a row: changed globals, a newly chosen language file, and a program with other
// rights to the shared keys.
TEST_F(SettingsTest, SavingWritesTheChangedSettingsInTheirStoredForms)
{
    putSettings("[Common]\r\nLanguageFile=kelvaro:\\German.lng\r\nRecentFilesSeparator=|\r\n");
    ReadCommonSettings();
    FontName = QStringLiteral("Tahoma");
    FontStyle = 5;
    AlwaysRestartTC = 1;
    NumberOfRecentFiles = 12;
    OneClickToRenameItem = 1;
    ASSERT_TRUE(SaveCommonSettings().has_value());
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("FontName")), QStringLiteral("Tahoma"));
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("FontStyle")), QStringLiteral("5"));
    // This key was not in the file: saving writes out the default held in the global as well, not
    // just values that were changed.
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("BackgroundColor")), QStringLiteral("-2147483643"));
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("AlwaysRestartTC")), QStringLiteral("1"));
    EXPECT_EQ(stored(kCommon, QStringLiteral("NumberOfRecentFiles")), QStringLiteral("12"));
    EXPECT_EQ(stored(kCommon, QStringLiteral("OneClickToRenameItem")), QStringLiteral("1"));
    // Unchanged: back in the form it was read.
    EXPECT_EQ(stored(kCommon, QStringLiteral("LanguageFile")), QStringLiteral("kelvaro:\\German.lng"));
    // Keys no routine writes stay as they are.
    EXPECT_EQ(stored(kCommon, QStringLiteral("RecentFilesSeparator")), QStringLiteral("|"));
    // CloseOnEsc was read as its default 0 but is not written, so the key is still absent after
    // the save.
    EXPECT_EQ(stored(kCommon, QStringLiteral("CloseOnEsc")), kMarker);

    // A file newly chosen under the program folder, with flag 1 of UnExpandPaths.
    LanguageFile = QStringLiteral("C:\\Program\\Lang\\French.lng");
    UnExpandPaths = 1;
    ASSERT_TRUE(SaveCommonSettings().has_value());
    // Saving turns the reading's expansion round: the C:\Program part goes back to "kelvaro:", so
    // the stored path still fits if the program folder moves.
    EXPECT_EQ(stored(kCommon, QStringLiteral("LanguageFile")), QStringLiteral("kelvaro:\\Lang\\French.lng"));
    EXPECT_EQ(stored(kCommon, QStringLiteral("UnExpandPaths")), QStringLiteral("1"));

    // Qorrin's directory-menu mode does not write AlwaysRestartTC; a program
    // without a tree leaves the tree editors' OneClickToRenameItem alone; an
    // absent language file stays absent.
    program.section = QStringLiteral("Pashko");
    // These two flags tell the save routine which keys this program may write, whatever the
    // globals hold.
    program.keepsAlwaysRestartTC = false;
    program.readsOneClickToRenameItem = false;
    putSettings("[Common]\r\nOneClickToRenameItem=1\r\n");
    ReadCommonSettings();
    // Both globals now differ from the file, so a forbidden write of either would show up in the
    // checks below.
    AlwaysRestartTC = 1;
    OneClickToRenameItem = 0;
    ASSERT_TRUE(SaveCommonSettings().has_value());
    EXPECT_EQ(stored(QStringLiteral("Pashko"), QStringLiteral("AlwaysRestartTC")), kMarker);
    EXPECT_EQ(stored(kCommon, QStringLiteral("OneClickToRenameItem")), QStringLiteral("1"));
    // FixedBorders shows that the save did write the program's section, so the missing
    // AlwaysRestartTC is a key left out and not a save that did nothing.
    EXPECT_EQ(stored(QStringLiteral("Pashko"), QStringLiteral("FixedBorders")), QStringLiteral("1"));
    EXPECT_EQ(stored(kCommon, QStringLiteral("LanguageFile")), kMarker);
    // The marker means "absent" in memory only. Written to the file, it would be read back as a
    // real path.
    EXPECT_FALSE(settingsOnDisk().contains(kMarker.toUtf8()));
}

TEST_F(SettingsTest, SavingReportsAFileThatCannotBeWritten)
{
    // The settings file's place is a folder: no write can succeed.
    sandbox.writeFile(QStringLiteral("c/Program/orvane tc editors.ini/.keep"), {});
    FontName = QStringLiteral("Tahoma");
    const platform::Result<> saved = SaveCommonSettings();
    EXPECT_FALSE(saved.has_value());
    // The failure carries a text, so a caller has something to show the user.
    EXPECT_FALSE(saved.error().isEmpty());
}

// Every program writes the suite settings file: a save of it cut off (here
// written in place, as a file with a second name is) is told of as the
// program makes its settings object, before anything reads or writes the
// file; put back, the settings are read from the whole file.
TEST_F(SettingsTest, ACutOffSaveOfTheSettingsFileIsToldOfBeforeItIsRead)
{
    putSettings("[Common]\r\nNumberOfRecentFiles=5\r\n[Drusk]\r\nFontSize=12\r\n");
    // Dropping the settings object lets CreateProfile below act as it does at a program's start.
    Profile.reset();
    const QString file = sandbox.path(QStringLiteral("c/Program/orvane tc editors.ini"));
    // The second name is a hard link, which is what makes the save write into the file itself. The
    // zero result matters, since without the link the cut-off would not be the in-place case.
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(file + QStringLiteral("-link")).constData()), 0);
    ASSERT_TRUE(orvane::test::saveCutOffAt(platform::WriteStep::Write, file, "[Drusk]\r\nFontSize=14\r\n[Common]\r\n"));
    // The damaged file has lost this key, so the 5 read later can come only from the copy put
    // back; a reading of the damaged file would give the default 9.
    ASSERT_FALSE(sandbox.readFile(QStringLiteral("c/Program/orvane tc editors.ini")).contains("NumberOfRecentFiles"));

    platform::ui::ScriptedResponder script;
    // The responder has to be in place before CreateProfile, which asks the question; Yes has the
    // earlier file put back.
    script.expectMessage(QStringLiteral("The last save of \"C:\\Program\\orvane tc editors.ini\" was cut off"),
                         platform::ui::Answer::Yes);
    CreateProfile(program.section);
    // Checked before the reading, so the question is known to have come from CreateProfile and not
    // from ReadCommonSettings.
    EXPECT_EQ(script.pending(), 0);
    ReadCommonSettings();
    EXPECT_EQ(NumberOfRecentFiles, 5);
    // The size from before the interrupted save, not the 14 it was writing.
    EXPECT_EQ(FontSize, 12);
}

// Adds a main window to the suite's fixture. The window is a member, so the plain pointer given to
// program stays valid for the whole test body, and program does not own it.
class PlacementTest : public SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        program.mainWindow = &window;
    }
    QWidget window;
};

TEST_F(PlacementTest, FirstStartOpensMaximisedAndRestoresToTheDefault)
{
    ReadCommonSettings();
    // Shown first: a hidden window's frame is not known yet.
    window.show();
    // True puts the globals onto the window; false, used in the tests below, takes the window's
    // state into the globals.
    SyncMainWindowPosition(true);
    EXPECT_TRUE(window.isMaximized());
    window.showNormal();
    const platform::ui::TwipsRect r = platform::ui::geometryTwips(&window);
    // To the nearest pixel (15 twips).
    EXPECT_NEAR(r.top, 1980, 7.5);
    EXPECT_NEAR(r.left, 240, 7.5);
    EXPECT_NEAR(r.height, 4710, 7.5);
    // Width shows why a tolerance is needed: 11500 twips are 766.67 pixels, so the window gets
    // 767, which is 11505 twips.
    EXPECT_NEAR(r.width, 11500, 7.5);
}

TEST_F(PlacementTest, NormalWindowIsStoredTimesTenAndReadBack)
{
    // The key in the file is spelled MainWindowMaxmized, unlike the global MainWindowMaximized.
    // The stored spelling has to stay as it is, or flags in existing files would no longer be
    // found.
    putSettings("[Drusk]\r\nMainWindowMaxmized=1\r\n");
    ReadCommonSettings();
    window.show();
    window.setGeometry(40, 66, 400, 300);
    SyncMainWindowPosition(false);
    const platform::ui::TwipsRect r = platform::ui::geometryTwips(&window);
    // The flag was 1 from the file and is now 0, since it is taken from the window as it stands.
    EXPECT_EQ(MainWindowMaximized, 0);
    EXPECT_EQ(MainWindowLeft, r.left);
    EXPECT_EQ(MainWindowTop, r.top);

    // A fraction of a twip is cut off before the digit is appended.
    MainWindowTop = 1000;
    // 500.6 is stored as 5000; multiplying by ten first would give 5006.
    MainWindowLeft = 500.6;
    MainWindowHeight = 4500;
    MainWindowWidth = 6000;
    ToolbarVisible = 0;
    ASSERT_TRUE(SaveMainWindowPosition().has_value());
    // The stored order is top, left, height, width.
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("MainWindowPosition")),
              QStringLiteral("10000,5000,45000,60000"));
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("MainWindowMaxmized")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("ToolbarVisible")), QStringLiteral("0"));

    ReadMainWindowPosition();
    EXPECT_EQ(MainWindowTop, 1000);
    // Reading divides by ten again, so the fraction cut off by the save is gone for good.
    EXPECT_EQ(MainWindowLeft, 500);
    EXPECT_EQ(MainWindowHeight, 4500);
    EXPECT_EQ(MainWindowWidth, 6000);
    EXPECT_EQ(MainWindowMaximized, 0);

    // Applied to the window, in twips.
    SyncMainWindowPosition(true);
    // TwipsRect goes left, top, width, height, unlike the stored order. Left 500 is 33.3 pixels,
    // placed at 33, or 495 twips; top 1000 is 66.7 pixels, placed at 67, or 1005.
    EXPECT_EQ(platform::ui::geometryTwips(&window), (platform::ui::TwipsRect{495, 1005, 6000, 4500}));
}

TEST_F(PlacementTest, MaximisedAndMinimisedWindowsKeepTheNormalPlacement)
{
    // In twips this is top 3000, left 1500, height 6000, width 9000.
    putSettings("[Drusk]\r\nMainWindowPosition=30000,15000,60000,90000\r\nMainWindowMaxmized=0\r\n");
    ReadCommonSettings();
    SyncMainWindowPosition(true);
    window.show();

    // Closed maximised: only the flag is written.
    window.showMaximized();
    SyncMainWindowPosition(false);
    EXPECT_EQ(MainWindowMaximized, 1);
    // The top is still the normal one. Taking over the maximised frame would lose the place the
    // window should be restored to.
    EXPECT_EQ(MainWindowTop, 3000);
    ASSERT_TRUE(SaveMainWindowPosition().has_value());
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("MainWindowMaxmized")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("MainWindowPosition")),
              QStringLiteral("30000,15000,60000,90000"));

    // Closed minimised: the placement remembered before, and not maximised.
    window.showNormal();
    window.setGeometry(20, 30, 300, 200);
    // This call remembers the normal placement; the one made while minimised must leave it alone.
    SyncMainWindowPosition(false);
    // Measured before minimising, as the expected values have to describe the normal window.
    const platform::ui::TwipsRect normal = platform::ui::geometryTwips(&window);
    window.showMinimized();
    SyncMainWindowPosition(false);
    ASSERT_TRUE(SaveMainWindowPosition().has_value());
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("MainWindowMaxmized")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("MainWindowPosition")),
              QStringLiteral("%1,%2,%3,%4")
                  .arg(normal.top * 10)
                  .arg(normal.left * 10)
                  .arg(normal.height * 10)
                  .arg(normal.width * 10));
}

TEST_F(PlacementTest, MalformedStoredPositionGivesTheDefault)
{
    struct Row {
        const char* stored;
        double top, left, height, width;
    };
    // A position is taken whole or not at all: one missing or unreadable number among the four
    // gives all four defaults. Blanks before a number, text after it and a fifth number are
    // ignored, and negative values are allowed. The last row is just out of range: -21474836490 is
    // -2147483649 twips, one below the smallest 32-bit number.
    const std::vector<Row> rows = {
        {"1000,2000,3000", 1980, 240, 4710, 11500},
        {"", 1980, 240, 4710, 11500},
        {"abc,2000,3000,4000", 1980, 240, 4710, 11500},
        {"1000,2000,,4000", 1980, 240, 4710, 11500},
        {"19805, 2400twips,47100,115000,7", 1980.5, 240, 4710, 11500},
        {"-5000,100,2000,3000", -500, 10, 200, 300},
        // Beyond 32-bit twips: could be neither placed nor written back.
        {"100000000000000000000000000,2000,3000,4000", 1980, 240, 4710, 11500},
        {"1000,2000,3000,-21474836490", 1980, 240, 4710, 11500},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        putSettings(QByteArray("[Drusk]\r\nMainWindowPosition=") + row.stored + "\r\n");
        // A value that no row expects, so a reading that leaves the globals untouched cannot pass
        // on what the row before left there.
        MainWindowTop = MainWindowLeft = MainWindowHeight = MainWindowWidth = -1;
        ReadMainWindowPosition();
        EXPECT_EQ(MainWindowTop, row.top);
        EXPECT_EQ(MainWindowLeft, row.left);
        EXPECT_EQ(MainWindowHeight, row.height);
        EXPECT_EQ(MainWindowWidth, row.width);
        // What was taken can be written back and read again.
        ASSERT_TRUE(SaveMainWindowPosition().has_value());
        ReadMainWindowPosition();
        // The save cuts fractions, so 1980.5 goes out as 19800 and comes back as 1980.
        EXPECT_EQ(MainWindowTop, std::trunc(row.top));
        EXPECT_EQ(MainWindowWidth, std::trunc(row.width));
    }
}

TEST_F(SettingsTest, PathsAreShortenedForTheCaption)
{
    // The caption routine splits its text at this global. No reading happens in this test, so it
    // is set by hand to match the paths below.
    RecentFilesSeparator = QStringLiteral(" <> ");
    const QString name16 = QStringLiteral("ABCDEFGHIJKLMNOP");
    const QString end16 = QStringLiteral("qrstuvwxyz012345");
    // A path of n characters with three backslashes: C:\Folder\Sub\<name>.
    auto threeBackslashes = [](int length) {
        const QString head = QStringLiteral("C:\\Folder\\Sub\\");
        // The head has 14 characters and ".mnu" has 4, so a length of 80 takes 62 filling letters.
        // The file name therefore starts at position 14, which the mid(14) calls below rely on.
        return head + QString(length - head.size() - 4, QLatin1Char('f')) + QStringLiteral(".mnu");
    };
    // 80 is the longest path left whole in mode 2 and 81 the shortest that is abbreviated.
    const QString at80 = threeBackslashes(80);
    const QString at81 = threeBackslashes(81);
    // 92 characters, with different letters at each end to show that the first 16 and the last 16
    // are the ones kept.
    const QString longName = name16 + QString(60, QLatin1Char('m')) + end16;
    const QString oneBackslash = QStringLiteral("C:\\") + longName;
    const QString twoBackslashes = QStringLiteral("C:\\") + longName + QStringLiteral("\\") + longName;
    const QString fiveBackslashes = QStringLiteral("C:\\Folder\\") + QString(60, QLatin1Char('d'))
                                    + QStringLiteral("\\Third\\Fourth\\file.mnu");
    const QString noBackslash = QString(81, QLatin1Char('n'));

    struct Row {
        const char* what;
        QString path;
        int mode;
        QString expected;
    };
    // In mode 2 the number of backslashes picks the form, not the length that results: at81 is
    // still 81 characters long, as "..." takes the place of "Sub". With five backslashes the last
    // folder is kept beside the file name, and with none there is nothing to cut at.
    const std::vector<Row> rows = {
        {"80 characters: whole", at80, 2, at80},
        {"81 characters, 3 backslashes", at81, 2, QStringLiteral("C:\\Folder\\...\\") + at81.mid(14)},
        {"1 backslash", oneBackslash, 2, QStringLiteral("C:\\") + name16 + QStringLiteral("......") + end16},
        {"2 backslashes", twoBackslashes, 2, QStringLiteral("C:\\") + name16 + QStringLiteral("\\...\\") + end16},
        {"5 backslashes", fiveBackslashes, 2, QStringLiteral("C:\\Folder\\...\\Fourth\\file.mnu")},
        {"no backslash", noBackslash, 2, noBackslash},
        {"mode 0: the file name", at81, 0, at81.mid(14)},
        {"mode 1: whole however long", fiveBackslashes, 1, fiveBackslashes},
        {"another mode: whole", fiveBackslashes, 3, fiveBackslashes},
        {"two paths, each by itself", oneBackslash + QStringLiteral(" <> ") + QStringLiteral("C:\\short.ini"), 2,
         QStringLiteral("C:\\") + name16 + QStringLiteral("......") + end16 + QStringLiteral(" <> C:\\short.ini")},
        {"a third path is dropped", QStringLiteral("C:\\a.ini <> D:\\b.ini <> E:\\c.ini"), 0,
         QStringLiteral("a.ini <> b.ini")},
        {"empty", QString(), 2, QString()},
    };
    // These two check the test's own inputs, since a path of another length or depth would take
    // another branch and the rows would prove nothing.
    ASSERT_EQ(at80.size(), 80);
    ASSERT_EQ(fiveBackslashes.count(QLatin1Char('\\')), 5);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(FormatPathsForTitle(row.path, row.mode), row.expected);
    }
}

TEST_F(PlacementTest, CaptionShowsTitleVersionAndPath)
{
    program.title = QStringLiteral("Drusk");
    RecentFilesSeparator = QStringLiteral(" <> ");
    FullPathInTitleBar = 0;
    SetMainWindowTitle(QStringLiteral("C:\\Menus\\main.mnu"));
    // With FullPathInTitleBar at 0 the caption shows the bare file name, as mode 0 does above.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Drusk ") + GetAppVersion() + QStringLiteral(" - main.mnu"));
    SetMainWindowTitle(QString(), QStringLiteral("Velmot"));
    // The second argument takes the place of program.title, and the " - " stays even when there is
    // no path.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Velmot ") + GetAppVersion() + QStringLiteral(" - "));
}

} // namespace
