/*
 * Checks how the program's options travel between the INI file and the global variables that hold
 * them. A test puts INI text in place with putSettings and calls ReadProgramSettings, which fills
 * the globals. The first test then compares the globals with a table of expected values. The
 * second changes some of them, calls SaveProgramSettings and compares the whole file on disk.
 */
#include "common/cRegistry.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "drusk/mProgramSettings.h"
#include "drusk/tests/DruskTest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace drusk;

// Pins the global TwipsPerPixelX to 15 for the length of a test, so that an expected number that
// depends on it doesn't vary with the screen.
class ProgramSettings : public drusk::test::DruskTest {
protected:
    void SetUp() override
    {
        DruskTest::SetUp();
        m_twips = TwipsPerPixelX;
        TwipsPerPixelX = 15;
    }
    void TearDown() override
    {
        // Put back because the variable outlives the fixture, and a later test in the same process
        // would otherwise still see 15.
        TwipsPerPixelX = m_twips;
        DruskTest::TearDown();
    }

private:
    int m_twips = 0;
};

// One row of the table: the INI text to read and the checks to run on the globals afterwards. The
// name only labels failures.
struct SettingsCase {
    const char* name;
    QByteArray file;
    std::function<void(const QString& marker)> check;
};

// The rows share one SetUp, so globals set by one row are still there when the next begins. An
// expectation for a missing or bad key therefore relies on the reader assigning the default again.
TEST_F(ProgramSettings, ReadsEachKeyWithItsDefaultAndLimits)
{
    const QString dashes(32, QLatin1Char('-'));
    const SettingsCase cases[] = {
        {"no Drusk section", "[Common]\r\n",
         [&](const QString& marker) {
             EXPECT_EQ(MenuTreeShowIcons, 1);
             EXPECT_EQ(MenuTreeShowLines, 1);
             EXPECT_EQ(ShowSaveMode, 1);
             EXPECT_EQ(CommandListFullRowSelect, 1);
             EXPECT_EQ(SeparatorCaption, dashes);
             EXPECT_EQ(UseDefaultIcons, 1);
             EXPECT_EQ(IconsSize, 16);
             EXPECT_EQ(ShowInternalCommandIcon, 1);
             // The colours are in hex here and in decimal in the file: 0x008000 is the 32768 that
             // the save test expects.
             EXPECT_EQ(CommentForeColor, 0x008000);
             EXPECT_EQ(CheckedCommandColor, 0xA00000);
             EXPECT_EQ(InactiveCommandColor, 0xC0C0C0);
             EXPECT_EQ(CurrentMenuBackcolor, 0xA00000);
             EXPECT_EQ(CurrentMenuForecolor, 0xFFFF00);
             EXPECT_EQ(SeparatorLineForecolor, 0x0000FF);
             EXPECT_EQ(ReadOtherTCincFile, 0);
             // With no key in the file the path must equal the marker that the loop passes in; the
             // other rows ignore that argument.
             EXPECT_EQ(OtherTCincFilePath, marker);
             EXPECT_EQ(LoadLastFile, 0);
             EXPECT_EQ(AssociateFiles, 1);
             EXPECT_EQ(CommentsInGroup, 1);
             EXPECT_EQ(IndentSpaces, 4);
             EXPECT_EQ(OneClickToRenameItem, 0);
             EXPECT_EQ(AutoAppendHotkeys, 7);
             EXPECT_EQ(SplitPosition, 4000);
             EXPECT_EQ(SplitPosition2, 4000);
             EXPECT_EQ(ColumnHeadersPosition, QStringLiteral("1,2,3"));
             EXPECT_EQ(ColumnHeadersSize, QStringLiteral("5400,4500,1400"));
             EXPECT_EQ(SortOrder, 0);
             EXPECT_EQ(SortedColumn, 3);
             EXPECT_EQ(NewFileTemplate,
                       QStringLiteral("&Files |&Mark |&Commands |&Net |Sho&w |STARTMENU |HELP_BREAK |&Help"));
             EXPECT_EQ(StatusBarVisible, 1);
             EXPECT_EQ(CmmandListVisible, 1);
             EXPECT_EQ(CategoryListVisible, 1);
             EXPECT_EQ(VerticalPanels, 0);
             EXPECT_EQ(SwapPanel, 0);
             EXPECT_EQ(SortedList, 0);
             EXPECT_EQ(ModifiersSeparator, QStringLiteral(" + "));
             EXPECT_EQ(MultiHotkeySeparator, QStringLiteral(" = "));
             EXPECT_EQ(MainWindowMaximized, 1);
             EXPECT_EQ(FixedBorders, 1);
         }},
        {"a bad number in the middle",
         "[Drusk]\r\nIconsSize=big\r\nCommentForeColor=\r\nAssociateFiles=x\r\nIndentSpaces=7\r\nSortedList=1\r\n",
         [&](const QString&) {
             // "big", an empty value and "x" are not numbers, so these three take their defaults.
             // The keys after them must still be read, hence 7 and 1 below.
             EXPECT_EQ(IconsSize, 16);
             EXPECT_EQ(CommentForeColor, 0x008000);
             EXPECT_EQ(AssociateFiles, 1);
             EXPECT_EQ(IndentSpaces, 7);
             EXPECT_EQ(SortedList, 1);
             // The association was checked and written.
             EXPECT_EQ(cRegistry()
                           .ReadValue(QStringLiteral("HKEY_CLASSES_ROOT\\Orvane_TC_Drusk\\Shell\\Open\\Command"),
                                      QStringLiteral("Build"))
                           .toString(),
                       QStringLiteral("40"));
         }},
        // The INI engine, like the host's, ignores blanks around key names,
        // so the key with and without its trailing blank are one key.
        {"NewFileTemplate without its blank",
         "[Drusk]\r\nNewFileTemplate=&Only| STARTMENU \r\n",
         [&](const QString&) { EXPECT_EQ(NewFileTemplate, QStringLiteral("&Only| STARTMENU")); }},
        {"the misspelt names",
         "[Drusk]\r\nCommandListVisible=0\r\nMainWindowMaximized=0\r\nCmmandListVisible=0\r\nMainWindowMaxmized=0\r\n",
         [&](const QString&) {
             // Both default to 1, so a 0 can only come from the file.
             EXPECT_EQ(CmmandListVisible, 0);
             EXPECT_EQ(MainWindowMaximized, 0);
         }},
        {"split positions and hand-made values",
         "[Drusk]\r\nSplitPosition=0\r\nSplitPosition2=3999\r\nIndentSpaces=40\r\nMenuTreeShowIcons=2\r\n"
         "ForegroundColor=-2147483640\r\n",
         [&](const QString&) {
             // 0 is raised to 15, the pinned TwipsPerPixelX, while 3999 stays as it is although it
             // lies below the default of 4000.
             EXPECT_EQ(SplitPosition, 15);
             EXPECT_EQ(SplitPosition2, 3999);
             EXPECT_EQ(IndentSpaces, 40);
             // A number other than 0 or 1 is kept, not reduced to a flag.
             EXPECT_EQ(MenuTreeShowIcons, 2);
             EXPECT_EQ(ForegroundColor, -2147483640);
         }},
        {"Fennox separators present",
         "[Fennox]\r\nModifiersSeparator=\r\nMultiHotkeySeparator=\"   \"\r\n",
         [&](const QString&) {
             // A key that is present but empty gives an empty separator, not the default " + ".
             // Three quoted blanks for the other key do fall back to its default.
             EXPECT_EQ(ModifiersSeparator, QString());
             EXPECT_EQ(MultiHotkeySeparator, QStringLiteral(" = "));
         }},
        {"a semicolon joiner",
         "[Fennox]\r\nMultiHotkeySeparator= ; \r\n",
         [&](const QString&) { EXPECT_EQ(MultiHotkeySeparator, QStringLiteral(" ; ")); }},
        {"another command list in the program folder",
         "[Drusk]\r\nOtherTCincFilePath=kelvaro:\\Lists\\my.inc\r\nReadOtherTCincFile=1\r\n",
         [&](const QString&) {
             // The prefix is expanded on reading; the save test shows that the file keeps the
             // short form.
             EXPECT_EQ(OtherTCincFilePath, QStringLiteral("C:\\Program\\Lists\\my.inc"));
             EXPECT_EQ(ReadOtherTCincFile, 1);
         }},
    };
    for (const SettingsCase& c : cases) {
        // Names the row in a failure message, as a failed EXPECT doesn't stop the loop.
        SCOPED_TRACE(c.name);
        putSettings(c.file);
        ReadProgramSettings();
        c.check(kMarker);
    }
}

// Keys already in the file keep their places, missing ones follow at the end of their section, and
// a missing section such as [Common] is added last.
TEST_F(ProgramSettings, SaveWritesTheOptionsInTheirOrder)
{
    putSettings("[Drusk]\r\nOtherTCincFilePath=kelvaro:\\Lists\\my.inc\r\nNewFileTemplate =&A|&B\r\n"
                "AssociateFiles=0\r\nSplitPosition=1234\r\n[Fennox]\r\nModifiersSeparator=-\r\n");
    // Reading first gives each option its file value or default, which the save then writes out.
    ReadProgramSettings();
    IconsSize = 32;
    // The outer blanks make the saved value appear in quotes.
    SeparatorCaption = QStringLiteral(" -- ");
    CommandListShowLines = 1;
    SplitPosition = 99; // stored at close, not here
    // Not written by the save either: the file must still hold "-".
    ModifiersSeparator = QStringLiteral("*");
    ASSERT_TRUE(SaveProgramSettings());

    const QByteArray expected =
        "[Drusk]\r\n"
        "OtherTCincFilePath=kelvaro:\\Lists\\my.inc\r\n"
        "NewFileTemplate =&A|&B\r\n"
        "AssociateFiles=0\r\n"
        "SplitPosition=1234\r\n"
        "FixedBorders=1\r\n"
        "FlatUserInterface=1\r\n"
        "ForegroundColor=-2147483640\r\n"
        "BackgroundColor=-2147483643\r\n"
        "FontName=MS Sans Serif\r\n"
        "FontScript=1\r\n"
        "FontSize=10\r\n"
        "FontStyle=0\r\n"
        "UseDefaultLanguage=1\r\n"
        "MainWindowMaxmized=1\r\n"
        "ToolbarVisible=1\r\n"
        "AlwaysRestartTC=0\r\n"
        "CommandListShowLines=1\r\n"
        "CommandListFullRowSelect=1\r\n"
        "MenuTreeShowIcons=1\r\n"
        "MenuTreeShowLines=1\r\n"
        "ShowSaveMode=1\r\n"
        "ShowInternalCommandIcon=1\r\n"
        "SeparatorCaption=\" -- \"\r\n"
        "UseDefaultIcons=1\r\n"
        "IconsSize=32\r\n"
        "CommentForeColor=32768\r\n"
        "CheckedCommandColor=10485760\r\n"
        "InactiveCommandColor=12632256\r\n"
        "CurrentMenuBackcolor=10485760\r\n"
        "CurrentMenuForecolor=16776960\r\n"
        "SeparatorLineForecolor=255\r\n"
        "ReadOtherTCincFile=0\r\n"
        "LoadLastFile=0\r\n"
        "CommentsInGroup=1\r\n"
        "IndentSpaces=4\r\n"
        "AutoAppendHotkeys=7\r\n"
        "[Fennox]\r\n"
        "ModifiersSeparator=-\r\n"
        "[Common]\r\n"
        "NumberOfRecentFiles=9\r\n"
        "UnExpandPaths=3\r\n"
        "OneClickToRenameItem=0\r\n";
    // Comparing all the bytes also catches a wrong order, a changed line end or an extra key.
    EXPECT_EQ(settingsOnDisk(), expected);
}

} // namespace
