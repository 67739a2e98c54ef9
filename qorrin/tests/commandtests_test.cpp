/*
 * Checks how a typed command line is split into a command word and its parameter, and how
 * neighbouring form helpers behave. The word lists come from defaults, from the [Common] settings
 * or from plain strings, and both start functions then look the first word up in them. The folder
 * test works on files put into the test's own drive, and the label test runs one set of labels
 * through the modes in turn, so its steps build on each other.
 */
#include "qorrin/mCommandTests.h"
#include "qorrin/tests/QorrinTest.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

using namespace qorrin;

class CommandTests : public qorrin::test::QorrinTest {};

TEST_F(CommandTests, ParameterStartsAfterTheCommandWordOfEitherList)
{
    const CommandWordLists defaults = ReadCommandWordLists();
    const CommandWordLists blanks{SplitCommandWords(" cd , OpenBar "), SplitCommandWords("")};
    struct Row {
        const char* command;
        const CommandWordLists* lists;
        int path;
        int setting;
    };
    // Positions count from 1, and 0 means the word is not in that list. For "cd c:\\temp" the word
    // has 2 characters and the blank is third, so the parameter starts at 4.
    const Row rows[] = {
        {"cd c:\\temp", &defaults, 4, 0},
        {"CD c:\\temp", &defaults, 4, 0},
        {"cdx c:\\temp", &defaults, 0, 0},
        {"cd", &defaults, 4, 0}, // one past the end: the parameter is empty
        {"OpenTabs C:\\tabs\\my.tab", &defaults, 10, 0},
        {"cm_list C:\\a.txt", &defaults, 9, 0},
        {"ftpOpen MyServer", &defaults, 0, 9},
        {"LOADSEARCH x", &defaults, 0, 12},
        {"MultiRename", &defaults, 0, 13},
        {"cm_Exit", &defaults, 0, 0},
        {" cd x", &defaults, 0, 0}, // the word ends at the first blank
        {"", &defaults, 0, 0},
        {"cd x", &blanks, 4, 0},    // entries of the setting are trimmed
        {"openbar my.bar", &blanks, 9, 0},
        {"OpenTabs x", &blanks, 0, 0},
    };
    // Both lookups run on every row, so a path word must also answer 0 as a setting word and the
    // other way round.
    for (const Row& row : rows) {
        EXPECT_EQ(GetPathParamStart(row.command, *row.lists), row.path) << row.command;
        EXPECT_EQ(GetSettingParamStart(row.command, *row.lists), row.setting) << row.command;
    }
}

TEST_F(CommandTests, WordListsComeFromTheCommonSection)
{
    // Only the path list is set, so the setting list keeps its defaults. The given list replaces
    // the default path words, which is why OpenBar answers 0 below.
    putSettings("[Common]\r\nCmdWithPathParam= cd ,  MyPathCmd\r\n");
    const CommandWordLists lists = ReadCommandWordLists();
    EXPECT_EQ(lists.PathParam, QStringList({"cd", "MyPathCmd"}));
    EXPECT_EQ(lists.SettingParam, QStringList({"ftpOpen", "SyncOpen", "LoadSearch", "MultiRename"}));
    EXPECT_EQ(GetPathParamStart("mypathcmd C:\\x", lists), 11);
    EXPECT_EQ(GetPathParamStart("OpenBar C:\\x", lists), 0);
}

TEST_F(CommandTests, IsNotFolderIsFalseOnlyForAnExistingFolder)
{
    // Writing the file also creates the Tools folder that the last two checks need.
    put("Tools\\run.exe", "MZ");
    EXPECT_TRUE(IsNotFolder("C:\\Tools\\run.exe"));
    EXPECT_TRUE(IsNotFolder("C:\\Tools\\missing"));
    EXPECT_TRUE(IsNotFolder(""));
    EXPECT_TRUE(IsNotFolder("Q:\\unmapped"));
    EXPECT_FALSE(IsNotFolder("C:\\Tools"));
    EXPECT_FALSE(IsNotFolder("c:\\TOOLS\\"));
}

TEST_F(CommandTests, FieldLabelsFollowTheMode)
{
    QLabel labels[5];
    QLabel* const lblField[5] = {&labels[0], &labels[1], &labels[2], &labels[3], &labels[4]};
    // Text left from another mode, which mode 1 must overwrite.
    labels[3].setText("&Icon file:");
    SetModeFieldLabels(lblField, 1);
    EXPECT_EQ(labels[2].text(), "&Start path:");
    EXPECT_EQ(labels[3].text(), "Shortcut &key:");
    SetModeFieldLabels(lblField, 3);
    EXPECT_EQ(labels[2].text(), "&Start path:");
    EXPECT_EQ(labels[3].text(), "&Tooltip:");
    // Mode 2 hides row 3 and leaves its label as it was.
    SetModeFieldLabels(lblField, 2);
    EXPECT_EQ(labels[2].text(), "&Target path:");
    EXPECT_EQ(labels[3].text(), "&Tooltip:");
    EXPECT_EQ(labels[0].text(), "");
}

} // namespace
