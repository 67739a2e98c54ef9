/*
 * Checks the code that carries settings between the settings file, the global variables and the
 * window. Tests put a settings text in place, let the module read it into globals or tree check
 * marks, and compare; others go the opposite way and look at what was stored. The tree is built
 * from the section table, and its node order is also the numbering used for stored selections. As
 * the settings are globals, a test must set or read them before it calls the code that uses them.
 */
#include "wendry/HistoryList.h"
#include "wendry/cDefaultStrings.h"
#include "wendry/mModule1.h"
#include "wendry/tests/WendryTest.h"
#include "common/globals.h"
#include "common/tests/printers.h"
#include "platform/ui/treeview.h"

#include <QFrame>

#include <gtest/gtest.h>

#include <vector>

namespace {

using orvane::test::WendryTest;
using namespace wendry;

class ModuleTest : public WendryTest {
protected:
    void SetUp() override
    {
        WendryTest::SetUp();
        const cDefaultStrings texts;
        // Loads the built-in texts that the tree's captions are looked up from, among them 3081,
        // the root's caption. Numbers without a text are skipped, so they stay absent instead of
        // being stored as empty.
        for (int id = 3000; id < 3300; ++id)
            if (const QString text = texts.GetDefaultString(id); !text.isEmpty())
                program.defaultStrings.insert(id, text);
    }
};

// Wendry's keys as one table: defaults, limits, and values that are no number.
TEST_F(ModuleTest, SettingsAreReadWithTheirDefaultsAndLimits)
{
    struct Row {
        const char* name;
        QByteArray wendry;
        int maxItems, lockedColor, splitPosition, useSectionIcon, verticalPanels;
    };
    // MaxItems is held between 20 and 99, and SplitPosition has a lower limit of one pixel in
    // twips: a stored 3 becomes TwipsPerPixelX. Text that is no number gives the default and not
    // 0, which for MaxItems could not be told apart, as 0 would be raised to 20 as well; the
    // colour and the split position show the difference.
    const std::vector<Row> rows = {
        {"nothing stored: the defaults", "", 20, 255, 4000, 1, 1},
        {"MaxItems 5 is raised to 20", "MaxItems=5\r\n", 20, 255, 4000, 1, 1},
        {"MaxItems 150 is lowered to 99", "MaxItems=150\r\n", 99, 255, 4000, 1, 1},
        {"MaxItems 99 stays", "MaxItems=99\r\nLockedTabForeColor=65280\r\nUseSectionIcon=0\r\n", 99, 65280, 4000, 0, 1},
        {"SplitPosition below one pixel becomes one pixel", "SplitPosition=3\r\nVerticalPanels=0\r\n", 20, 255,
         TwipsPerPixelX, 1, 0},
        {"a non-number and an empty value give the default", "MaxItems=lots\r\nLockedTabForeColor=\r\nSplitPosition=x1\r\n",
         20, 255, 4000, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putSettings("[Wendry]\r\n" + row.wendry);
        // The globals still hold the values of the row before, so the read must set every one of
        // them, also where its key is missing.
        ReadProgramSettings();
        EXPECT_EQ(MaxItems, row.maxItems);
        EXPECT_EQ(LockedTabForeColor, row.lockedColor);
        EXPECT_EQ(SplitPosition, row.splitPosition);
        EXPECT_EQ(UseSectionIcon, row.useSectionIcon);
        EXPECT_EQ(VerticalPanels, row.verticalPanels);
    }
}

// The writer's five keys in their order; the tree editors' OneClickToRenameItem untouched.
TEST_F(ModuleTest, SavingWritesTheFiveKeysInOrderAndLeavesOneClickAlone)
{
    program.readsOneClickToRenameItem = false;
    putSettings("[Common]\r\nOneClickToRenameItem=1\r\n[Wendry]\r\nSplitPosition=2000\r\n");
    // Reading first gives the globals their stored values, among them SplitPosition 2000; the
    // assignments below then differ from the file.
    ReadProgramSettings();
    MaxItems = 42;
    UseSectionIcon = 0;
    CommandListFullRowSelect = 1;
    LockedTabForeColor = 128;
    CommandListShowLines = 1;
    // Memory now says 0 while the file says 1. If the save wrote this setting, the last check
    // would find 0.
    OneClickToRenameItem = 0;
    SaveProgramSettings();
    QStringList ours;
    // Reduces the section to the keys of interest in their file order, so other keys in it do not
    // matter. SplitPosition is kept in the list to show that its line stays first and unchanged
    // while the five keys follow it.
    for (const QString& line : lines(QStringLiteral("Wendry"), SuiteSettingsFile).split(QLatin1Char('\n'))) {
        const QString key = line.section(QLatin1Char('='), 0, 0);
        if (QStringList{"CommandListShowLines", "CommandListFullRowSelect", "LockedTabForeColor", "MaxItems",
                        "UseSectionIcon", "SplitPosition"}
                .contains(key))
            ours << line;
    }
    EXPECT_EQ(ours, (QStringList{"SplitPosition=2000", "CommandListShowLines=1", "CommandListFullRowSelect=1",
                                 "LockedTabForeColor=128", "MaxItems=42", "UseSectionIcon=0"}));
    EXPECT_EQ(stored(QStringLiteral("Common"), QStringLiteral("OneClickToRenameItem")), QStringLiteral("1"));
}

TEST_F(ModuleTest, TheSectionTreeHasTheRootAndTheNineteenSections)
{
    platform::ui::TreeView tree;
    BuildSectionsTree(tree, sections);
    ASSERT_EQ(tree.count(), 20);
    // Nodes are numbered from 1, and the root is the first.
    const platform::ui::Node root = tree.node(1);
    EXPECT_EQ(root->key(), QStringLiteral("RootNode"));
    EXPECT_EQ(root->text(), QStringLiteral("Total Commander History"));
    EXPECT_EQ(root->image().toString(), QStringLiteral("root"));
    EXPECT_TRUE(root->expanded());
    EXPECT_EQ(root->children(), 19);
    const std::vector<std::array<const char*, 3>> expected = {
        {"Command line history", "Command Line", "cmdline"}, {"Selection", "Selection", "selection"},
        {"SearchName", "Search for:", "search"}, {"SearchIn", "Search in:", "search"},
        {"SearchText", "Find text:", "search"}, {"Searches", "Load/Save", "search"},
        {"RenameTemplates", "Rename mask:", "rename"}, {"RenameSearchFind", "Rename Search for:", "rename"},
        {"RenameSearchReplace", "Rename Replace with:", "rename"}, {"Rename", "F2 Load/Save", "rename"},
        {"LeftTabs", "Left Tabs", "left"}, {"RightTabs", "Right Tabs", "right"},
        {"LeftHistory", "Left history", "lefthistory"}, {"RightHistory", "Right history", "righthistory"},
        {"MkDirHistory", "New Directory", "mkdirhistory"}, {"SyncOptions", "Synchronize Options", "syncoptions"},
        {"AttrPlugin", "Plugin Attributes", "attrplugin"}, {"SplitPerFile", "Split Sizes", "splitperfile"},
        {"OldConnections", "FTP Old Connections", "oldconnections"}};
    // Section i is node i + 2: one for counting from 1 and one for the root, so section 0 is node
    // 2 and section 18 is node 20.
    for (int i = 0; i < 19; ++i) {
        const platform::ui::Node node = tree.node(i + 2);
        SCOPED_TRACE(expected[i][0]);
        EXPECT_EQ(node->parent(), root);
        EXPECT_EQ(node->key(), QLatin1String(expected[i][0]));
        EXPECT_EQ(node->text(), QLatin1String(expected[i][1]));
        EXPECT_EQ(node->image().toString(), QLatin1String(expected[i][2]));
    }
}

// Stored selections restored and stored again, as one table.
TEST_F(ModuleTest, StoredSelections)
{
    // The stored numbers count from 0 at the root, so number n is tree node n + 1 and 11 means
    // node 12.
    struct Row {
        const char* name;
        QByteArray stored;
        std::vector<int> checkedAfterRestore; // node numbers
        std::vector<int> check;               // checked by the user before the save
        QString storedAfter;
    };
    // The saved list is in tree order, whatever the order of checking: 3 and then 0 is stored as
    // "0,3". With nothing checked the old "4,5" stays, so an empty choice does not overwrite the
    // last one, and a key that was missing is still missing.
    const std::vector<Row> rows = {
        {"0 checks only the root", "DelAllSelection=0\r\n", {0}, {0}, QStringLiteral("0")},
        {"0,2,11", "DelAllSelection=0,2,11\r\n", {0, 2, 11}, {1, 19}, QStringLiteral("1,19")},
        {"3,x,25: x is the root, 25 is no node", "DelAllSelection=3,x,25\r\n", {0, 3}, {3, 0}, QStringLiteral("0,3")},
        {"nothing checked leaves the key as it was", "DelAllSelection=4,5\r\n", {4, 5}, {}, QStringLiteral("4,5")},
        {"no key checks nothing", "", {}, {}, kMarker},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putSettings("[Wendry]\r\n" + row.stored);
        platform::ui::TreeView tree;
        tree.setCheckboxes(true);
        BuildSectionsTree(tree, sections);
        // Node 7 is number 6, which no row expects to be checked. It shows that the restore clears
        // old marks first, even when there is no key to read.
        tree.node(7)->setChecked(true); // cleared by the restore
        RestoreCheckedSections(QStringLiteral("DelAllSelection"), tree);
        std::vector<int> checked;
        for (int i = 1; i <= tree.count(); ++i)
            if (tree.node(i)->checked())
                checked.push_back(i - 1);
        EXPECT_EQ(checked, row.checkedAfterRestore);
        EXPECT_EQ(tree.selectedItem(), tree.node(1));
        // Wipes the restored marks, so that the save sees just the ones from the row's own list.
        for (int i = 1; i <= tree.count(); ++i)
            tree.node(i)->setChecked(false);
        for (int n : row.check)
            tree.node(n + 1)->setChecked(true);
        SaveCheckedSections(QStringLiteral("DelAllSelection"), tree);
        EXPECT_EQ(stored(QStringLiteral("Wendry"), QStringLiteral("DelAllSelection")), row.storedAfter);
    }
}

// The look follows the border and flat settings; the list takes its own settings.
TEST_F(ModuleTest, FormLook)
{
    struct Row {
        int fixed, flat;
        QFrame::Shape tree, container;
        QFrame::Shadow treeShadow, containerShadow;
    };
    // The tree and the container get opposite looks: fixed borders frame the tree and leave the
    // container bare, and the flat setting makes the tree plain and the container sunken.
    const std::vector<Row> rows = {
        {1, 1, QFrame::StyledPanel, QFrame::NoFrame, QFrame::Plain, QFrame::Sunken},
        {0, 0, QFrame::NoFrame, QFrame::StyledPanel, QFrame::Sunken, QFrame::Plain},
    };
    for (const Row& row : rows) {
        // These globals are set before the call because ApplyFormLook receives the widgets alone
        // and takes the settings from there.
        FixedBorders = row.fixed;
        FlatUserInterface = row.flat;
        CommandListShowLines = row.fixed;
        platform::ui::TreeView tree;
        QFrame container;
        HistoryList list(sections);
        ApplyFormLook(&tree, &container, &list);
        EXPECT_EQ(tree.frameShape(), row.tree);
        EXPECT_EQ(tree.frameShadow(), row.treeShadow);
        EXPECT_EQ(container.frameShape(), row.container);
        EXPECT_EQ(container.frameShadow(), row.containerShadow);
        // The grid lines follow CommandListShowLines, which was set to the same value as the
        // border setting above.
        EXPECT_EQ(list.ListView1->gridLines(), row.fixed == 1);
        EXPECT_EQ(tree.font().pointSizeF(), 10.0);
        EXPECT_FALSE(tree.font().bold());
    }
}

} // namespace
