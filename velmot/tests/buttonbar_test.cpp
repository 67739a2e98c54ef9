#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"
#include "common/frmProgress.h"
#include "platform/core/fileio.h"
#include "platform/ui/controls.h"
#include "platform/ui/testing/scripted_responder.h"
#include "velmot/mButtonBar.h"

#include <gtest/gtest.h>

namespace {

using platform::ui::Answer;
using platform::ui::Node;
using velmot::cButtonBars;

class ButtonBarTest : public orvane::test::SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        bars.ResetItemTable();
    }

    // Loads a main bar as the load step does: the root "i1", then its items.
    Node load(const QString& file)
    {
        tree.clear();
        bars.ResetItemTable();
        bars.mstrMainBarFile = file;
        Node root = tree.add({}, platform::ui::Relation::Last, "i1", "Main", QStringLiteral("i1"));
        root->setTag(velmot::TagRoot);
        bars.NewItemRecord("i1");
        bars.ItemTable[0].Cmd = bars.ItemTable[0].CmdExpanded = file;
        bars.ReadButtonBar(file, root);
        return root;
    }
    QByteArray onDisk(const QString& name)
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        return sandbox.readFile(QStringLiteral("c/") + name);
    }
    const velmot::ButtonItem& rec(const Node& node) { return *bars.Record(node); }

    platform::ui::TreeView tree;
    cButtonBars bars{tree};
};

// How each item kind and value form reads, and what the tree shows.
TEST_F(ButtonBarTest, ReadsItemKindsTextsAndValueForms)
{
    const QString file = put("bars\\main.bar",
                             "[Buttonbar]\r\n"
                             "Buttoncount=8\r\n"
                             "button1=wcmicons.dll,3\r\n"
                             "cmd1=\"C:\\Program Files\\x.exe\"\r\n"
                             "param1=\" /a\"\r\n"
                             "button2=\r\n"
                             "cmd2=-2\r\n"
                             "cmd3=whatever\r\n"
                             "iconic3=0\r\n"
                             "button4=x.ico\r\n"
                             "cmd4=-2\r\n"
                             "button5=y.ico\r\n"
                             "button6=z.ico\r\n"
                             "menu6=\r\n"
                             "cmd6=%COMMANDER_PATH%\\TOTALCMD.EXE /O\r\n"
                             "button7=a.ico\r\n"
                             "menu7=My title\r\n"
                             "CMD7=first\r\n"
                             "cmd7=second\r\n");
    const Node root = load(file);
    const std::vector<Node> items = root->childNodes();
    ASSERT_EQ(items.size(), 8u);
    const QString blanks(32, QLatin1Char(' '));
    struct Row {
        QString tag, text, image;
    };
    const Row rows[] = {
        {"t2", "x.exe", "i6"},        // quotes go from the derived title
        {"t5", blanks, "i9"},         // empty button with cmd -2: line break
        {"t1", blanks, "i4"},         // absent button: separator, keys kept
        {"t2", "-2", "i6"},           // a button whose command is -2
        {"t2", "", "i6"},             // neither menu nor cmd
        {"t2", "TOTALCMD.EXE /O", "i6"}, // empty menu: the command's file name
        {"t2", "My title", "i6"},
        {"t1", blanks, "i4"},         // past the lines: an empty position
    };
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(items[i]->tag().toString(), rows[i].tag);
        EXPECT_EQ(items[i]->text(), rows[i].text);
        EXPECT_EQ(items[i]->image().toString(), rows[i].image);
        EXPECT_EQ(items[i]->key(), QStringLiteral("k%1").arg(i + 1));
    }
    EXPECT_EQ(rec(items[0]).Cmd, "C:\\Program Files\\x.exe");
    EXPECT_EQ(rec(items[0]).Param, " /a");
    EXPECT_EQ(rec(items[0]).Menu, kMarker);
    EXPECT_EQ(rec(items[2]).Iconic, "0");
    EXPECT_EQ(rec(items[2]).Button, kMarker);
    EXPECT_EQ(rec(items[5]).Menu, "");
    EXPECT_EQ(rec(items[6]).Cmd, "first"); // the first copy of a key wins
    EXPECT_EQ(rec(items[7]).Cmd, kMarker);
    EXPECT_EQ(bars.FindItemIndex("K3"), 3);
    EXPECT_EQ(bars.FindItemIndex("k99"), bars.LastItemIndex + 1);

    // Keys start again at k1 on the next load.
    const Node again = load(file);
    EXPECT_EQ(again->child()->key(), "k1");
}

// How many positions a bar has: the count, unless the file numbers lines
// beyond it (users' bars without a count exist).
TEST_F(ButtonBarTest, PositionsRunToTheCountOrTheHighestNumberedLine)
{
    struct Row {
        const char* name;
        QByteArray section;
        int items;
    };
    const Row rows[] = {
        {"count below the lines", "Buttoncount=2\r\nbutton1=a.ico\r\nbutton3=c.ico\r\n", 3},
        {"no count", "button1=a.ico\r\ncmd2=x\r\nMENU4=d\r\n", 4},
        {"count above the lines", "Buttoncount=5\r\nbutton1=a.ico\r\n", 5},
        {"count with a tail", "Buttoncount=2 items\r\n", 2},
        {"count not a number", "Buttoncount=abc\r\nbutton1=a.ico\r\n", 1},
        {"unnumbered keys only", "buttonx=a.ico\r\nbutton=b\r\n", 0},
        {"no section", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray text = row.section.isEmpty() ? QByteArray("[Other]\r\na=1\r\n")
                                                      : "[Buttonbar]\r\n" + row.section;
        const Node root = load(put("bars\\count.bar", text));
        EXPECT_EQ(root->children(), row.items);
    }

    // A bar without a count keeps every button on save, with the right count.
    const QString file = put("bars\\nocount.bar", "[Buttonbar]\r\nbutton1=a.ico\r\nbutton3=c.ico\r\ncmd3=c.exe\r\n");
    const Node root = load(file);
    bars.ItemTable[0].Changed = -1;
    ASSERT_TRUE(bars.WriteButtonBar(root).has_value());
    EXPECT_EQ(onDisk("bars/nocount.bar"),
              "[Buttonbar]\r\nButtoncount=3\r\nbutton1=a.ico\r\nbutton3=c.ico\r\ncmd3=c.exe\r\n");
}

// A huge count reads the first positions only, after telling the user; Cancel stops.
TEST_F(ButtonBarTest, AHugeCountIsCappedAfterAnErrorBox)
{
    const QString file = put("bars\\huge.bar", "[Buttonbar]\r\nButtoncount=4000000000\r\nbutton1=a.ico\r\n");
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage("Error in ReadButtonBar", Answer::OK);
        EXPECT_EQ(load(file)->children(), velmot::MaxBarItems);
    }
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage("only the first 10000", Answer::Cancel);
        EXPECT_EQ(load(file)->children(), 0);
    }
    // A numbered line far out counts the same way.
    platform::ui::ScriptedResponder script;
    script.expectMessage("Error in ReadButtonBar", Answer::OK);
    EXPECT_EQ(load(put("bars\\far.bar", "[Buttonbar]\r\nbutton99999999999=a.ico\r\n"))->children(),
              velmot::MaxBarItems);
}

// A changed bar is written in the host's form, its other sections kept as
// they were; unchanged and childless bars are not written.
TEST_F(ButtonBarTest, WritesAChangedBarAndLeavesTheRestOfTheFile)
{
    const QByteArray before = "; my bar\r\n[Before]\r\nx = 1 \r\n\r\n";
    const QByteArray after = "[After]\r\ny=\"2\"\r\n";
    const QString file = put("bars\\main.bar", before +
                                                   "[buttonbar]\r\n"
                                                   "buttoncount=4\r\n"
                                                   "; a comment\r\n"
                                                   "button1=a.ico\r\n"
                                                   "menu1=\" lead\"\r\n"
                                                   "cmd1=\"C:\\Program Files\\x.exe\"\r\n"
                                                   "param1=\"\"q\"\"\r\n"
                                                   "button2=\r\n"
                                                   "cmd2=-2\r\n"
                                                   "iconic2=0\r\n"
                                                   "cmd3=kept\r\n"
                                                   "button4=%COMMANDER_PATH%\\b.ico\r\n"
                                                   "path4=\r\n"
                                                   "other=lost\r\n" +
                                                   after);
    const Node root = load(file);
    const QByteArray original = onDisk("bars/main.bar");

    ASSERT_TRUE(bars.WriteButtonBar(root).has_value()); // not marked
    EXPECT_EQ(onDisk("bars/main.bar"), original);

    bars.MarkBarChanged(root->child());
    EXPECT_EQ(bars.ItemTable[0].Changed, -1);
    ASSERT_TRUE(bars.WriteButtonBar(root).has_value());
    EXPECT_EQ(bars.ItemTable[0].Changed, 0);
    EXPECT_EQ(onDisk("bars/main.bar").toStdString(), (before +
                                           "[buttonbar]\r\n"
                                           "Buttoncount=4\r\n"
                                           "button1=a.ico\r\n"
                                           "cmd1=C:\\Program Files\\x.exe\r\n"
                                           "param1=\"\"q\"\"\r\n" // reads back as "q"
                                           "menu1=\" lead\"\r\n"
                                           "button2=\r\n"
                                           "cmd2=-2\r\n"
                                           "iconic2=0\r\n"
                                           "cmd3=kept\r\n"
                                           "button4=%COMMANDER_PATH%\\b.ico\r\n"
                                           "path4=\r\n" +
                                           after).toStdString());

    // A marked bar item without children writes nothing.
    const QString lone = put("bars\\lone.bar", "[Buttonbar]\r\nButtoncount=0\r\nkeep=1\r\n");
    const Node loneRoot = load(lone);
    bars.ItemTable[0].Changed = -1;
    ASSERT_TRUE(bars.WriteButtonBar(loneRoot).has_value());
    EXPECT_EQ(onDisk("bars/lone.bar"), "[Buttonbar]\r\nButtoncount=0\r\nkeep=1\r\n");
}

// A write that fails leaves the old file whole, the bar marked and the reason.
TEST_F(ButtonBarTest, AFailedWriteKeepsTheOldFileAndTheMark)
{
    const QByteArray text = "[Buttonbar]\r\nButtoncount=1\r\nbutton1=a.ico\r\n";
    const QString file = put("bars\\main.bar", text);
    const Node root = load(file);
    bars.ItemTable[0].Changed = -1;
    tree.node("k1")->setText("x");
    bars.ItemTable[1].Menu = "new title";
    platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
    const auto result = bars.WriteButtonBar(root);
    ASSERT_FALSE(result.has_value());
    EXPECT_TRUE(result.error().contains("main.bar")) << result.error().toStdString();
    EXPECT_EQ(sandbox.readFile("c/bars/main.bar"), text);
    EXPECT_EQ(bars.ItemTable[0].Changed, -1);

    // The next save gets it there.
    ASSERT_TRUE(bars.WriteButtonBar(root).has_value());
    EXPECT_EQ(onDisk("bars/main.bar"), "[Buttonbar]\r\nButtoncount=1\r\nbutton1=a.ico\r\nmenu1=new title\r\n");
}

// Sub-bars: a bar file is loaded once, under the first button reaching it;
// missing files and the main bar stay plain buttons; cycles end.
TEST_F(ButtonBarTest, ReadSubBarsLoadsEachBarOnce)
{
    put("bars\\a.bar", "[Buttonbar]\r\nButtoncount=1\r\nbutton1=x.ico\r\ncmd1=C:\\bars\\B.BAR\r\n");
    put("bars\\b.bar", "[Buttonbar]\r\nButtoncount=1\r\nbutton1=x.ico\r\ncmd1=C:\\bars\\a.bar\r\n");
    const QString main = put("bars\\main.bar", "[Buttonbar]\r\nButtoncount=4\r\n"
                                               "button1=x.ico\r\ncmd1=\"C:\\bars\\a.bar\"\r\n"
                                               "button2=x.ico\r\ncmd2=c:\\BARS\\A.bar\r\n"
                                               "button3=x.ico\r\ncmd3=C:\\bars\\missing.bar\r\n"
                                               "button4=x.ico\r\ncmd4=C:\\bars\\MAIN.bar\r\n");
    const Node root = load(main);
    bars.ReadSubBars(root);
    const std::vector<Node> items = root->childNodes();
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->tag().toString(), "t3");
    ASSERT_EQ(items[0]->children(), 1);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(items[size_t(i)]->tag().toString(), "t2") << i;
        EXPECT_EQ(items[size_t(i)]->children(), 0) << i;
    }
    const Node toB = items[0]->child();
    bars.ReadSubBars(items[0]);
    EXPECT_EQ(toB->tag().toString(), "t3");
    ASSERT_EQ(toB->children(), 1);
    bars.ReadSubBars(toB); // b leads back to a: already loaded
    EXPECT_EQ(toB->child()->tag().toString(), "t2");
    EXPECT_EQ(toB->child()->children(), 0);

    // A change inside b marks b's button, the bar that holds it.
    bars.MarkBarChanged(toB->child());
    EXPECT_EQ(rec(toB).Changed, -1);
    EXPECT_EQ(rec(items[0]).Changed, 0);
}

// Reading the bars of a whole tree under one lookup scope: a bar read by an
// inner ReadSubBars is still known to the outer scope, and a sub-bar item
// removed or given another file under the open scope is not answered.
TEST_F(ButtonBarTest, TheLookupScopeKnowsEveryBarReadUnderIt)
{
    put("bars\\a.bar", "[Buttonbar]\r\nButtoncount=1\r\nbutton1=x.ico\r\ncmd1=C:\\bars\\b.bar\r\n");
    put("bars\\b.bar", "[Buttonbar]\r\nButtoncount=1\r\nbutton1=x.ico\r\ncmd1=C:\\x.exe\r\n");
    const QString main = put("bars\\main.bar", "[Buttonbar]\r\nButtoncount=2\r\n"
                                               "button1=x.ico\r\ncmd1=C:\\bars\\a.bar\r\n"
                                               "button2=x.ico\r\ncmd2=C:\\bars\\b.bar\r\n");
    const Node root = load(main);
    const std::vector<Node> items = root->childNodes();
    ASSERT_EQ(items.size(), 2u);
    {
        const cButtonBars::BarLookupScope scope(bars);
        bars.ReadSubBars(root);
        ASSERT_EQ(items[1]->tag().toString(), "t3");
        ASSERT_EQ(items[0]->children(), 1);
        bars.ReadSubBars(items[0]); // b was read under the second button
        EXPECT_EQ(items[0]->child()->tag().toString(), "t2");
        EXPECT_EQ(items[0]->child()->children(), 0);
        EXPECT_EQ(bars.FindBarNode("C:\\BARS\\B.BAR"), items[1]);

        bars.Record(items[1])->CmdExpanded = "C:\\bars\\c.bar";
        EXPECT_FALSE(bars.FindBarNode("C:\\bars\\b.bar"));
        tree.remove(items[0]);
        EXPECT_FALSE(bars.FindBarNode("C:\\bars\\a.bar"));
    }
    EXPECT_EQ(bars.FindBarNode("C:\\bars\\c.bar"), items[1]);
}

TEST(ButtonBarPaths, CutExpandAndRecognise)
{
    struct Row {
        const char* text;
        const char* cut;
    };
    const Row cuts[] = {
        {"Totalcmd.exe /O", "Totalcmd.exe"}, {" a.exe ", " a.exe "}, {"/x", ""}, {"", ""},
    };
    for (const Row& row : cuts)
        EXPECT_EQ(velmot::CutAtSlash(row.text), row.cut) << row.text;
    EXPECT_TRUE(velmot::IsBarFile("C:\\x\\A.BAR"));
    EXPECT_FALSE(velmot::IsBarFile("C:\\x.bar\\a"));
    EXPECT_FALSE(velmot::IsBarFile("C:\\bar"));
}

TEST_F(ButtonBarTest, ExpandItemPathUsesTheHostFolder)
{
    CommanderPath = "C:\\TC\\";
    CurrentCommanderPath = "C:\\TC";
    EXPECT_EQ(velmot::ExpandItemPath("\"%COMMANDER_PATH%\\x y.exe\""), "C:\\TC\\x y.exe");
    EXPECT_EQ(velmot::ExpandItemPath("%commander_path%\\tc.exe /o"), "C:\\TC\\tc.exe");
    EXPECT_EQ(velmot::ExpandItemPath(kMarker), kMarker);
}

// The table holds 201 slots, then grows by 200 when index 200 is taken.
TEST_F(ButtonBarTest, TheTableGrowsInStepsOf200)
{
    for (int i = 0; i < 200; ++i)
        bars.NewItemRecord(bars.NewItemKey());
    EXPECT_EQ(bars.ItemTable.size(), 201u);
    bars.NewItemRecord(bars.NewItemKey());
    EXPECT_EQ(bars.LastItemIndex, 200);
    EXPECT_EQ(bars.ItemTable.size(), 401u);
    EXPECT_EQ(bars.ItemTable[200].Key, "k201");
    EXPECT_EQ(bars.ItemTable[200].Cmd, kMarker);
    EXPECT_EQ(bars.FindItemIndex("K201"), 200);
}

// A command is a duplicate of the first keyed record running it; a deleted
// item's record keeps its texts but is no duplicate.
TEST_F(ButtonBarTest, FindItemByCommandPassesOverDeletedItems)
{
    for (const char* command : {"C:\\a.exe", "C:\\b.exe", "c:\\B.EXE"}) {
        bars.NewItemRecord(bars.NewItemKey());
        bars.ItemTable[size_t(bars.LastItemIndex)].CmdExpanded = command;
    }
    EXPECT_EQ(bars.FindItemByCommand("C:\\B.exe"), 1);
    bars.ItemTable[1].Key.clear();
    EXPECT_EQ(bars.FindItemByCommand("C:\\B.exe"), 2);
    EXPECT_EQ(bars.FindItemByCommand("C:\\x.exe"), -1);
}


// A load or save under a progress window: each bar read raises its maximum
// by the bar's count, and every item read or written counts one step.
TEST_F(ButtonBarTest, ReadingAndWritingStepTheProgressWindow)
{
    const QString file = put("bars\\main.bar", "[Buttonbar]\r\nButtoncount=3\r\nbutton1=a.ico\r\ncmd1=a\r\n");
    frmProgress progress;
    progress.Start("Reading", 50);
    bars.Progress = &progress;
    const Node root = load(file);
    EXPECT_EQ(progress.MaxValue(), 53);
    EXPECT_EQ(progress.ProgressBar1->value(), 3);
    bars.ItemTable[0].Changed = -1;
    ASSERT_TRUE(bars.WriteButtonBar(root).has_value());
    EXPECT_EQ(progress.ProgressBar1->value(), 6);
    progress.Finish();
    bars.Progress = nullptr;
}

} // namespace
