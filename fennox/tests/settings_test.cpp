/*
 * Checks how the text of the suite settings file becomes Fennox's global settings, and how those
 * globals are written back. A test lays down ini text with putSettings, calls ReadProgramSettings
 * or SaveProgramSettings, then compares the globals or the bytes on disk. The settings are globals
 * that outlive a test, so a test either reads the file first or assigns the values it relies on.
 * The fixture has to link its own FennoxProgram before any of this runs.
 */
#include "common/globals.h"
#include "common/mSettings.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "fennox/FennoxProgram.h"
#include "fennox/Module1.h"

#include <gtest/gtest.h>

namespace {

using orvane::test::SuiteSettingsTest;

// Fennox's settings over the sandbox's suite settings file, Fennox linked.
class FennoxSettings : public SuiteSettingsTest {
protected:
    // The base fixture comes first because CreateProfile works on the sandbox it prepares.
    // TwipsPerPixelX is fixed so that results in twips don't depend on the screen; the split cases
    // below expect 15, the same number.
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        LinkedProgram = &fennoxProgram;
        CreateProfile(fennox::ProgramSectionName);
        TwipsPerPixelX = 15;
    }
    // LinkedProgram must leave fennoxProgram before the fixture goes, or the global would point at
    // a destroyed member.
    void TearDown() override
    {
        LinkedProgram = &program;
        SuiteSettingsTest::TearDown();
    }
    fennox::FennoxProgram fennoxProgram;
};

// A row names just the keys it changes and expects defaults for the rest, so a value left over
// from the row before fails the test.
TEST_F(FennoxSettings, ReadingGivesEachKeyItsValueOrDefault)
{
    struct Case {
        const char* name;
        QByteArray section; // lines of [Fennox]
        QString multi, undefined, modifiers;
        int split, sortedColumn, sortOrder, showSaveMode;
    };
    // The two separators treat missing text differently: MultiHotkeySeparator falls back to " = "
    // when it holds nothing but blanks, while an empty ModifiersSeparator stays empty. A lone ";"
    // comes back padded as " ; ". Splits of 0 and -40 are both raised to 15.
    const Case cases[] = {
        {"defaults", "", " = ", "---", " + ", 3000, 4, 0, 1},
        {"separator ;", "MultiHotkeySeparator=;\r\n", " ; ", "---", " + ", 3000, 4, 0, 1},
        {"separator of blanks", "MultiHotkeySeparator=\"   \"\r\n", " = ", "---", " + ", 3000, 4, 0, 1},
        {"undefined of blanks", "UndefinedHotkey=\"   \"\r\n", " = ", "---", " + ", 3000, 4, 0, 1},
        {"modifier separator empty", "ModifiersSeparator=\r\n", " = ", "---", "", 3000, 4, 0, 1},
        {"modifier separator kept", "ModifiersSeparator=\" - \"\r\n", " = ", "---", " - ", 3000, 4, 0, 1},
        {"split 0", "SplitPosition2=0\r\n", " = ", "---", " + ", 15, 4, 0, 1},
        {"split negative", "SplitPosition2=-40\r\n", " = ", "---", " + ", 15, 4, 0, 1},
        // A value that is no number gives its key's default; the keys after it are read.
        {"non-numbers", "SortedColumn=abc\r\nSortOrder=\r\nShowSaveMode=0\r\n", " = ", "---", " + ", 3000, 4, 0, 0},
        {"bounds left to sorting", "SortedColumn=7\r\nSortOrder=2\r\n", " = ", "---", " + ", 3000, 7, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        putSettings("[Fennox]\r\n" + c.section);
        fennox::ReadProgramSettings();
        EXPECT_EQ(fennox::MultiHotkeySeparator, c.multi);
        EXPECT_EQ(fennox::UndefinedHotkey, c.undefined);
        EXPECT_EQ(fennox::ModifiersSeparator, c.modifiers);
        EXPECT_EQ(fennox::SplitPosition2, c.split);
        EXPECT_EQ(fennox::SortedColumn, c.sortedColumn);
        EXPECT_EQ(fennox::SortOrder, c.sortOrder);
        EXPECT_EQ(fennox::ShowSaveMode, c.showSaveMode);
        EXPECT_EQ(fennox::CommandWithHotkeyColor, 12582912);
        EXPECT_EQ(fennox::SortedList, 0);
    }
}

// With true as argument the read must leave the view state in memory alone, although the file
// holds other values.
TEST_F(FennoxSettings, TheOptionsReReadKeepsTheWindowsViewState)
{
    putSettings("[Fennox]\r\nSortedList=0\r\nSortedColumn=2\r\nCategoryListVisible=1\r\nToolbarVisible=1\r\n");
    // These values differ from what a plain read would give: SortedColumn is 5 against 2 in the
    // file, and SortOrder, which the file lacks, is 1 against its default of 0.
    fennox::SortedList = 1;
    fennox::SortedColumn = 5;
    fennox::SortOrder = 1;
    fennox::CategoryListVisible = 0;
    ToolbarVisible = 0;
    fennox::ReadProgramSettings(true);
    EXPECT_EQ(fennox::SortedList, 1);
    EXPECT_EQ(fennox::SortedColumn, 5);
    EXPECT_EQ(fennox::SortOrder, 1);
    EXPECT_EQ(fennox::CategoryListVisible, 0);
    EXPECT_EQ(ToolbarVisible, 0);
}

TEST_F(FennoxSettings, WritingKeepsItsOrderAndLeavesTheTreeEditorsKey)
{
    putSettings("[Common]\r\nOneClickToRenameItem=1\r\n[Fennox]\r\nMultiHotkeySeparator=  ;  \r\n");
    fennox::ReadProgramSettings();
    // Changed in memory alone. The file must still say 1 after the save, which shows that the save
    // leaves this key out.
    OneClickToRenameItem = 0;
    ASSERT_TRUE(fennox::SaveProgramSettings().has_value());

    const QString file = QString::fromLatin1(settingsOnDisk());
    EXPECT_TRUE(file.contains(QStringLiteral("[Common]\r\nOneClickToRenameItem=1\r\n"))) << file.toStdString();
    // Cuts the text from the section's header to the end of the file; mid(1) below then drops the
    // header line itself.
    const QString fennoxPart = file.mid(file.indexOf(QStringLiteral("[Fennox]")));
    QStringList keys;
    for (const QString& line : fennoxPart.split(QStringLiteral("\r\n")).mid(1)) {
        // The next header ends the section, so keys of later sections don't mix in.
        if (line.startsWith(QLatin1Char('[')))
            break;
        if (line.contains(QLatin1Char('=')))
            keys << line.left(line.indexOf(QLatin1Char('=')));
    }
    // The hand-written key keeps its place; the program's own keys follow
    // the common writer's keys, the options in their fixed order.
    const QStringList options = {"CommandListShowLines", "ShowSaveMode", "CommandListFullRowSelect", "UseContextMenuKey",
                                 "UseAltKeyOldBehavior", "CommentForeColor", "CommandWithHotkeyColor",
                                 "CommandWithoutHotkeyColor", "UndefinedHotkey", "ReverseOrderHotkey", "AlwaysExport",
                                 "AlwaysRemindMe", "AutoSelectNextCommand", "ModifiersKeySequence", "ModifiersSeparator",
                                 "ShowInternalCommandIcon", "UseDefaultIcons"};
    // The filter keeps the order of the file and drops other keys, so the comparison catches a
    // wrong order, a missing option and one written twice.
    QStringList written;
    for (const QString& key : keys)
        if (options.contains(key))
            written << key;
    EXPECT_EQ(written, options);
    // Padded, quoted on disk, and read back the same.
    EXPECT_EQ(stored(QStringLiteral("Fennox"), QStringLiteral("MultiHotkeySeparator")), QStringLiteral(" ; "));
    // The quotes keep the outer blanks, which a profile read would otherwise strip.
    // ModifiersSeparator wasn't in the file at all, so its default is written out too.
    EXPECT_TRUE(file.contains(QStringLiteral("\" ; \""))) << file.toStdString();
    EXPECT_TRUE(file.contains(QStringLiteral("ModifiersSeparator=\" + \"")));
    fennox::ReadProgramSettings();
    EXPECT_EQ(fennox::MultiHotkeySeparator, QStringLiteral(" ; "));
    EXPECT_EQ(fennox::ModifiersSeparator, QStringLiteral(" + "));
}

} // namespace
