/*
 * Checks that settings read from the settings file land in the program's global variables with
 * their defaults and limits, that the options survive a save, and that file types get registered.
 * The usual path is to write a file through the fixture, call one free function such as
 * ReadProgramSettings, and compare the globals it fills. Those globals outlive a single case, so
 * the tests overwrite or re-read them to prove where a value came from. Registration is tested
 * twice: by the keys written to the registry, and by the files written to the desktop's data and
 * config folders inside the sandbox.
 */
#include "common/cProfile.h"
#include "common/cRegistry.h"
#include "common/globals.h"
#include "common/mAppVersion.h"
#include "platform/desktop/tests/desktopworld.h"
#include "platform/ui/testing/scripted_responder.h"
#include "tamrel/mFileTypes.h"
#include "tamrel/mProgramSettings.h"
#include "tamrel/tests/TamrelTest.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

using namespace tamrel;

// Replaces the source of the screen metrics for the length of a test, so that names built from the
// resolution do not depend on the machine that runs it.
class Settings : public test::TamrelTest {
protected:
    void SetUp() override
    {
        TamrelTest::SetUp();
        // The lambda reads the member when it is called, not now, so a test can assign a new
        // screen at any point. The call hands back the former source, which is kept for TearDown.
        m_previous = SetScreenMetricsSource([this] { return screen; });
    }
    void TearDown() override
    {
        // The installed lambda points to this fixture object, which is destroyed after the test.
        // Without this step a later query of the metrics would read a dead object.
        SetScreenMetricsSource(m_previous);
        TamrelTest::TearDown();
    }
    // Width and height come second and third. The first number decides the pair in brackets in the
    // resolution section's name: 96 gives 8x16 and 120 gives 10x20 in the cases further down.
    ScreenMetrics screen{96, 1280, 1024};

private:
    std::function<ScreenMetrics()> m_previous;
};

TEST_F(Settings, MissingKeysGiveTheirDefaults)
{
    // Two keys are present, to show that values from the file and defaults mix within one reading;
    // the rest of the expected values below are the defaults.
    putSettings("[Tamrel]\r\nForegroundColor=123\r\nBackgroundColor=456\r\n");
    ReadProgramSettings();
    EXPECT_EQ(DescriptionForeColor, 123);
    EXPECT_EQ(DescriptionBackColor, 456);
    // Colours are single numbers with red in the low byte and blue in the third: 16711680 is
    // 0xFF0000, pure blue, 255 is pure red and 8421504 is 0x808080, a middle grey.
    EXPECT_EQ(WincmdActiveKeyColor, 16711680);
    EXPECT_EQ(WcxftpActiveKeyColor, 255);
    EXPECT_EQ(InactiveKeyColor, 8421504);
    EXPECT_EQ(ValueAligned, 1);
    EXPECT_EQ(ShowTotalCommanderVersion, 1);
    // The default of this path is the marker text, not an empty string. The same marker is
    // expected for a registry value that is not there.
    EXPECT_EQ(UserDefinedWcxftp, kMarker);
    EXPECT_EQ(DescriptionPanelHeight, 4000);
    EXPECT_EQ(SplitPosition, 4000);
    EXPECT_EQ(DescriptionTabWidth, 4);
    EXPECT_EQ(DescriptionFontName, QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(DescriptionFontSize, 10);
    EXPECT_EQ(ColumnHeadersSize, QStringLiteral("4000,1400"));
    EXPECT_EQ(ColumnHeadersPosition, QStringLiteral("1,2"));
    EXPECT_EQ(SortedColumn, 1);
    EXPECT_EQ(RememberLastKey, 1);
    EXPECT_EQ(ShowKeyTitle, 1);
    EXPECT_EQ(FavoriteSeparator, QStringLiteral("<>"));
    EXPECT_EQ(UseDefaultIcons, 1);
    EXPECT_EQ(CommentString, QStringLiteral(","));
}

TEST_F(Settings, ANumberThatDoesNotReadGivesItsDefaultAndTheReadingGoesOn)
{
    // One value is text and one is empty, where numbers are wanted; they give 1 and 10, the same
    // as missing keys. SortOrder shows that a good number beside them is still taken.
    putSettings("[Tamrel]\r\nValueAligned=yes\r\nDescriptionFontSize=\r\nSortOrder=1\r\n");
    ReadProgramSettings();
    EXPECT_EQ(ValueAligned, 1);
    EXPECT_EQ(DescriptionFontSize, 10);
    EXPECT_EQ(SortOrder, 1);
}

TEST_F(Settings, LimitsHoldAfterTheReading)
{
    struct Case {
        const char* key;
        const char* value;
        // Points at the global itself, so one table can cover several settings and the value is
        // fetched after the reading has filled it.
        int* setting;
        int expected;
    };
    // The tab width is held between 2 and 32, so 1 becomes 2 and 40 becomes 32. A split position
    // below one pixel, 15 units here, is not raised to the limit but becomes 0. The panel height
    // has a floor of 19 pixels, 19 * 15 = 285, so 100 becomes 285 and 285 itself stays.
    const Case cases[] = {
        {"DescriptionTabWidth", "1", &DescriptionTabWidth, 2},
        {"DescriptionTabWidth", "40", &DescriptionTabWidth, 32},
        {"DescriptionTabWidth", "32", &DescriptionTabWidth, 32},
        {"SplitPosition", "14", &SplitPosition, 0},
        {"SplitPosition", "15", &SplitPosition, 15},
        {"DescriptionPanelHeight", "100", &DescriptionPanelHeight, 19 * 15},
        {"DescriptionPanelHeight", "285", &DescriptionPanelHeight, 285},
    };
    // The limits on positions are counted in pixels, so this factor has to be fixed before the
    // reading for the expected numbers to hold.
    TwipsPerPixelX = TwipsPerPixelY = 15;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        putSettings(QByteArray("[Tamrel]\r\n") + c.key + "=" + c.value + "\r\n");
        ReadProgramSettings();
        EXPECT_EQ(*c.setting, c.expected);
    }
}

TEST_F(Settings, OptionsRoundTripThroughTheSettingsFile)
{
    putSettings("[Tamrel]\r\nWincmdActiveKeyColor=1\r\nDescriptionFontName=Courier New\r\nDescriptionFontStyle=12\r\n"
                "ReadOnlyListedKeys=1\r\nCommandListShowLines=1\r\nSortOrder=1\r\n");
    ReadProgramSettings();
    EXPECT_EQ(DescriptionFontStyle, 12); // strikeout and underline
    // From here the globals differ from the file, and saving has to carry the new values over.
    InactiveKeyColor = 77;
    DescriptionTabWidth = 8;
    UseDefaultIcons = 0;
    SortOrder = 0; // view state: not written by the options
    ASSERT_TRUE(SaveProgramSettings().has_value());
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("InactiveKeyColor")), QStringLiteral("77"));
    // The global is 0 by now; the 1 is what putSettings wrote, left alone by the save.
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("SortOrder")), QStringLiteral("1"));

    // None of the values expected below is -5 or an empty name, so a setting that the second
    // reading skipped would show up as a mismatch.
    InactiveKeyColor = DescriptionTabWidth = UseDefaultIcons = WincmdActiveKeyColor = ReadOnlyListedKeys = -5;
    DescriptionFontName.clear();
    ReadProgramSettings();
    EXPECT_EQ(InactiveKeyColor, 77);
    EXPECT_EQ(DescriptionTabWidth, 8);
    EXPECT_EQ(UseDefaultIcons, 0);
    // This one was not changed between reading and saving, so the 1 shows that the save keeps
    // untouched options as they were read.
    EXPECT_EQ(WincmdActiveKeyColor, 1);
    EXPECT_EQ(ReadOnlyListedKeys, 1);
    EXPECT_EQ(DescriptionFontName, QStringLiteral("Courier New"));
    EXPECT_EQ(CommandListShowLines, 1);
}

TEST_F(Settings, CommentStringIsTrimmedAndNeverEmpty)
{
    // Blanks around the text go, so " ; " becomes ";". Quoted blanks, an empty value and a missing
    // key all end as the default comma, because an empty prefix is not allowed.
    const std::pair<QByteArray, QString> cases[] = {
        {"CommentString= ; \r\n", QStringLiteral(";")},
        {"CommentString=\"   \"\r\n", QStringLiteral(",")},
        {"CommentString=\r\n", QStringLiteral(",")},
        {"", QStringLiteral(",")},
        {"CommentString=rem \r\n", QStringLiteral("rem")},
    };
    for (const auto& [line, prefix] : cases) {
        SCOPED_TRACE(line.toStdString());
        putSettings("[Tamrel]\r\n" + line);
        ReadCommentString();
        EXPECT_EQ(CommentString, prefix);
        // The length lives in a global of its own and has to change together with the text: 3 for
        // "rem", 1 for the comma.
        EXPECT_EQ(CommentStringLength, prefix.size());
    }
}

TEST_F(Settings, ResolutionSectionNameFollowsTheScreenAndTheHostFile)
{
    struct Case {
        const char* configuration;
        ScreenMetrics screen;
        QString expected;
    };
    // Without the key, or with 1, the name is built from the screen. A 0 gives the common name,
    // even when quoted with blanks around it, and then the metrics do not matter, as the 0x0
    // screen shows. When the screen is needed but has no size, the result is the marker.
    const Case cases[] = {
        {"", {96, 1280, 1024}, QStringLiteral("1280x1024 (8x16)")},
        {"ResolutionSpecific=1\r\n", {108, 1920, 1080}, QStringLiteral("1920x1080 (8x16)")},
        {"ResolutionSpecific=1\r\n", {120, 1920, 1080}, QStringLiteral("1920x1080 (10x20)")},
        {"ResolutionSpecific=\" 0 \"\r\n", {120, 1920, 1080}, QStringLiteral("AllResolutions")},
        {"ResolutionSpecific=0\r\n", {0, 0, 0}, QStringLiteral("AllResolutions")},
        {"", {96, 0, 0}, kMarker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        const QString ini = put(QStringLiteral("TC\\wincmd.ini"), QByteArray("[Configuration]\r\n") + c.configuration);
        // Takes effect through the lambda installed in SetUp, so it must come before the call
        // below.
        screen = c.screen;
        EXPECT_EQ(GetResolutionSectionName(ini), c.expected);
    }
}

// A value may itself contain "=", so the cut is at the first one. A row without "=" is a name as a
// whole, and a row that starts with it has an empty name.
TEST_F(Settings, KeyNameOfRowIsTheTextBeforeTheFirstEquals)
{
    EXPECT_EQ(KeyNameOfRow(QStringLiteral("ButtonBar=1=2")), QStringLiteral("ButtonBar"));
    EXPECT_EQ(KeyNameOfRow(QStringLiteral("Button bar")), QStringLiteral("Button bar"));
    EXPECT_EQ(KeyNameOfRow(QStringLiteral("=x")), QString());
}

// The locator's sources, dialog and stand-by file are tamrel_shared's tests;
// here the program's own call: the file stored by the settings reading, or
// Tamrel's stand-by file after a cancelled dialog, becomes the file in use.
TEST_F(Settings, TheFtpSettingsFileFoundBecomesTheOneInUse)
{
    const QString mine = put(QStringLiteral("FTP\\mine.ini"), "[General]\r\n");
    putSettings("[Common]\r\nUserDefinedWcxftp=C:\\FTP\\mine.ini\r\n");
    ReadProgramSettings();
    {
        // No answers are scripted, because a stored path that leads to an existing file is taken
        // without asking.
        platform::ui::ScriptedResponder silent;
        EXPECT_EQ(LocateProgramWcxFtpIni(), mine);
        EXPECT_EQ(WcxftpIni, mine);
    }

    // No file is put at this path, so the search falls through to the message and then to the open
    // dialog, which the script cancels with nullopt.
    putSettings("[Common]\r\nUserDefinedWcxftp=C:\\FTP\\gone.ini\r\n");
    ReadProgramSettings();
    platform::ui::ScriptedResponder script;
    script.expectMessage(QStringLiteral("Cannot find Total Commander settings file [Wcx_ftp.ini]"),
                         platform::ui::Answer::OK)
        .expectOpen(std::nullopt);
    const QString standby = LocateProgramWcxFtpIni();
    // Only the end of the path is compared, which leaves the folder of the stand-by file open.
    EXPECT_TRUE(standby.endsWith(QStringLiteral("\\Orvane TC Editors Wcx_ftp.ini"))) << standby.toStdString();
    EXPECT_EQ(WcxftpIni, standby);
    // Must stop the test on failure, since the lines below index the first entry.
    ASSERT_EQ(script.files().size(), 1u);
    EXPECT_TRUE(script.files()[0].filter.startsWith(QStringLiteral("Wcx_ftp.ini (*.ini)|")));
    EXPECT_EQ(script.files()[0].fileName, QStringLiteral("Wcx_ftp.ini"));
}

// ---- File types --------------------------------------------------------------

const QString kCommand = QStringLiteral("HKEY_CLASSES_ROOT\\Orvane_TC_Tamrel_Data_File\\Shell\\Open\\Command");
// The fixture's program folder is C:\Program\.
const QString kOurCommand = QStringLiteral("\"C:\\Program\\Tamrel\" \"%1\"");

TEST_F(Settings, FileTypesAreRegisteredWhenTheBuildOrTheCommandAsks)
{
    struct Case {
        const char* name;
        const char* build; // nullptr: never registered
        QString command;
        bool written;
    };
    // Builds are compared as text against the running build 40: "100" is older because "1" sorts
    // before "4", and "5" is newer. An older or missing build is written anew. At the same build
    // the stored command decides, compared without regard to case, and a missing command counts as
    // different.
    const Case cases[] = {
        {"first start", nullptr, {}, true},
        {"build 100 sorts before 40", "100", kOurCommand, true},
        {"build 5 sorts after 40", "5", kOurCommand, false},
        {"build 40, same command in other case", "40", kOurCommand.toLower(), false},
        {"build 40, another program folder", "40", QStringLiteral("\"D:\\Old\\Tamrel\" \"%1\""), true},
        {"build 40 without a command", "40", {}, true},
    };
    // The cases share one registry, so both keys are deleted before each; otherwise the result of
    // one case would be the starting state of the next.
    const cRegistry registry;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        (void)registry.Deletekey(QStringLiteral("HKEY_CLASSES_ROOT\\Orvane_TC_Tamrel_Data_File")); // may be absent
        (void)registry.Deletekey(QStringLiteral("HKEY_CLASSES_ROOT\\.quib"));
        // A null build leaves the keys deleted, which is the state of a first start. An empty
        // command writes the build alone.
        if (c.build) {
            ASSERT_TRUE(registry.WriteValue(kCommand, QStringLiteral("Build"), QString::fromLatin1(c.build), 1).has_value());
            if (!c.command.isEmpty()) {
                ASSERT_TRUE(registry.WriteValue(kCommand, {}, c.command, 1).has_value());
            }
        }
        ASSERT_TRUE(RegisterFileTypes().has_value());
        // Without a name this reads the key's default value, which is where the type, its title
        // and its command are stored.
        const auto value = [&](const QString& key, const QString& name = {}) {
            return registry.ReadValue(QStringLiteral("HKEY_CLASSES_ROOT\\") + key, name).toString();
        };
        if (c.written) {
            EXPECT_EQ(value(QStringLiteral("Orvane_TC_Tamrel_Data_File\\Shell\\Open\\Command"), QStringLiteral("Build")),
                      QStringLiteral("40"));
            EXPECT_EQ(value(QStringLiteral("Orvane_TC_Tamrel_Data_File\\Shell\\Open\\Command"),
                            QStringLiteral("CurrentVersion")),
                      QStringLiteral("Version ") + GetAppVersion());
            EXPECT_EQ(value(QStringLiteral(".vorq")), QStringLiteral("Orvane_TC_Tamrel_Data_File"));
            EXPECT_EQ(value(QStringLiteral("Orvane_TC_Tamrel_Data_File")), QStringLiteral("Orvane TC Tamrel Data File"));
            EXPECT_EQ(value(QStringLiteral("Orvane_TC_Tamrel_Data_File\\Shell\\Open\\Command")), kOurCommand);
            EXPECT_EQ(value(QStringLiteral("Orvane_TC_Tamrel_Data_File\\DefaultIcon")),
                      QStringLiteral("C:\\Program\\Tamrel,1"));
            EXPECT_EQ(value(QStringLiteral(".quib")), QStringLiteral("Orvane_TC_Tamrel_Script_File"));
            EXPECT_EQ(value(QStringLiteral("Orvane_TC_Tamrel_Script_File")), QStringLiteral("Orvane TC Tamrel Script File"));
            EXPECT_EQ(value(QStringLiteral("Orvane_TC_Tamrel_Script_File\\Shell\\Open\\Command")), kOurCommand);
            EXPECT_EQ(value(QStringLiteral("Orvane_TC_Tamrel_Script_File\\DefaultIcon")),
                      QStringLiteral("C:\\Program\\Tamrel,2"));
        } else {
            // The key was deleted at the start of the case, so the marker proves that nothing was
            // written; the stored build must likewise be the one put there.
            EXPECT_EQ(value(QStringLiteral(".quib")), kMarker);
            EXPECT_EQ(value(QStringLiteral("Orvane_TC_Tamrel_Data_File\\Shell\\Open\\Command"), QStringLiteral("Build")),
                      QString::fromLatin1(c.build));
        }
    }
}

// On the desktop, data files and script files are of our types and open in
// Tamrel; the user's other defaults and comments stay.
TEST_F(Settings, FileTypesOpenInTamrelOnTheDesktop)
{
    orvane::test::DesktopWorld world(sandbox.path(QStringLiteral("system")));
    const QByteArray before = "[Default Applications]\n# mine\ntext/html=firefox.desktop;\n";
    sandbox.writeFile(QStringLiteral("config/mimeapps.list"), before);

    ASSERT_TRUE(RegisterFileTypes().has_value());
    // The second name is in capitals to show that the ending is matched without regard to case.
    const struct {
        const char* file;
        QString type;
    } kinds[] = {{"c/Data/settings.vorq", QStringLiteral("application/x-orvane-tc-tamrel-data")},
                 {"c/Data/Setup.QUIB", QStringLiteral("application/x-orvane-tc-tamrel-script")}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.file);
        EXPECT_EQ(orvane::test::DesktopWorld::filetype(sandbox.writeFile(QString::fromLatin1(kind.file), "x\n")), kind.type);
        EXPECT_EQ(orvane::test::DesktopWorld::defaultFor(kind.type), QStringLiteral("orvane-tc-tamrel.desktop"));
    }
    const QString entry = sandbox.path(QStringLiteral("data/applications/orvane-tc-tamrel.desktop"));
    EXPECT_TRUE(orvane::test::DesktopWorld::valid(entry));
    const QByteArray text = sandbox.readFile(QStringLiteral("data/applications/orvane-tc-tamrel.desktop"));
    EXPECT_TRUE(text.contains("\nName=Orvane TC Tamrel\n")) << text.constData();
    // The entry starts the running executable, here the test program itself, and %f stands for the
    // one file to open.
    EXPECT_TRUE(text.contains("\nExec=" + QCoreApplication::applicationFilePath().toUtf8() + " %f\n")) << text.constData();
    const QByteArray after = sandbox.readFile(QStringLiteral("config/mimeapps.list"));
    // New defaults may only be added behind the user's own lines, so the old text, comment
    // included, has to be an exact beginning of the new one.
    EXPECT_TRUE(after.startsWith(before)) << after.constData();

    // A later start with everything in place writes nothing.
    sandbox.writeFile(QStringLiteral("config/mimeapps.list"), before);
    ASSERT_TRUE(RegisterFileTypes().has_value());
    // The list was put back without the added defaults, so a second write would show as a
    // difference.
    EXPECT_EQ(sandbox.readFile(QStringLiteral("config/mimeapps.list")), before);
}

} // namespace
