#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"
#include "common/frmProgress.h"
#include "platform/core/fileio.h"
#include "platform/ui/controls.h"
#include "platform/ui/testing/scripted_responder.h"
#include "velmot/cDefaultStrings.h"
#include "velmot/mButtonBar.h"

#include "platform/core/registry.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <functional>
#include <optional>

#include <gtest/gtest.h>

namespace {

using platform::ui::Answer;
using platform::ui::Node;
using velmot::ButtonItem;
using velmot::cButtonBars;

class ButtonBarTest : public orvane::test::SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        const velmot::cDefaultStrings texts;
        for (int id = 3850; id <= 3855; ++id)
            program.defaultStrings[id] = texts.GetDefaultString(id);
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

// How many positions a bar has: the count, as the host reads it; a bar
// without one runs to its highest numbered line (users' bars without a count
// exist).
TEST_F(ButtonBarTest, PositionsRunToTheCountOrTheHighestNumberedLine)
{
    struct Row {
        const char* name;
        QByteArray section;
        int items;
    };
    const Row rows[] = {
        {"count below the lines", "Buttoncount=2\r\nbutton1=a.ico\r\nbutton3=c.ico\r\n", 2},
        {"no count", "button1=a.ico\r\ncmd2=x\r\nMENU4=d\r\n", 4},
        {"count above the lines", "Buttoncount=5\r\nbutton1=a.ico\r\n", 5},
        {"count with a tail", "Buttoncount=2 items\r\n", 2},
        {"count not a number", "Buttoncount=abc\r\nbutton1=a.ico\r\n", 0},
        {"a far line past the count", "Buttoncount=1\r\nbutton1=a.ico\r\nbutton999999999=x\r\n", 1},
        {"leading zeros are no position", "button01=a.ico\r\nbutton2=b.ico\r\n", 2},
        {"unnumbered keys and a count", "Buttoncount=0\r\nbuttonx=a.ico\r\nbutton=b\r\n", 0},
        {"an empty section", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Node root = load(put("bars\\count.bar", "[Buttonbar]\r\n" + row.section));
        EXPECT_EQ(root->children(), row.items);
    }

    // A bar without a count keeps every line on save and gains the count,
    // the one line the save adds.
    const QString file = put("bars\\nocount.bar", "[Buttonbar]\r\nbutton1=a.ico\r\nbutton3=c.ico\r\ncmd3=c.exe\r\n");
    const Node root = load(file);
    EXPECT_TRUE(bars.ReadWithoutCount(root));
    bars.ItemTable[0].Changed = -1;
    ASSERT_TRUE(bars.WriteButtonBar(root).has_value());
    EXPECT_EQ(onDisk("bars/nocount.bar"),
              "[Buttonbar]\r\nbutton1=a.ico\r\nbutton3=c.ico\r\ncmd3=c.exe\r\nButtoncount=3\r\n");
    EXPECT_FALSE(bars.ReadWithoutCount(load(file)));

    // Lines past the count stay as they are: the host does not read them either.
    const QString past = put("bars\\past.bar", "[Buttonbar]\r\nButtoncount=1\r\nbutton1=a.ico\r\nbutton3=c.ico\r\n");
    const Node pastRoot = load(past);
    bars.ItemTable[1].Menu = "A";
    bars.ItemTable[0].Changed = -1;
    ASSERT_TRUE(bars.WriteButtonBar(pastRoot).has_value());
    EXPECT_EQ(onDisk("bars/past.bar"), "[Buttonbar]\r\nButtoncount=1\r\nbutton1=a.ico\r\nmenu1=A\r\nbutton3=c.ico\r\n");
}

// Too many positions refuse the bar whole, with a message naming the file:
// nothing is read, and a save never writes it, so nothing unread is lost.
TEST_F(ButtonBarTest, TooManyPositionsRefuseTheBar)
{
    const QByteArray rows[] = {
        "[Buttonbar]\r\nButtoncount=4000000000\r\nbutton1=a.ico\r\n",
        "[Buttonbar]\r\nbutton99999999999=a.ico\r\n",
        "[Buttonbar]\r\nButtoncount=10001\r\n",
    };
    for (const QByteArray& text : rows) {
        SCOPED_TRACE(text.toStdString());
        const QString file = put("bars\\huge.bar", text);
        platform::ui::ScriptedResponder script;
        script.expectMessage("C:\\bars\\huge.bar holds more than 10000 items", Answer::OK);
        const Node root = load(file);
        EXPECT_EQ(root->children(), 0);
        EXPECT_TRUE(velmot::CheckBarFile(file).contains("more than 10000 items"));
    }
    // Items added to a refused bar are never written over it.
    const QString file = put("bars\\huge.bar", rows[0]);
    platform::ui::ScriptedResponder script;
    script.expectMessage("holds more than", Answer::OK);
    const Node root = load(file);
    tree.add(root, platform::ui::Relation::Child, "k1", "x");
    bars.NewItemRecord("k1");
    bars.ItemTable[0].Changed = -1;
    const auto written = bars.WriteButtonBar(root);
    ASSERT_FALSE(written.has_value());
    EXPECT_TRUE(written.error().contains("C:\\bars\\huge.bar")) << written.error().toStdString();
    EXPECT_EQ(onDisk("bars/huge.bar"), rows[0]);
    EXPECT_EQ(bars.ItemTable[0].Changed, -1);
}

// Files that are no bar are refused by name and reason; a missing or empty
// file is a new bar.
TEST_F(ButtonBarTest, AFileThatIsNoBarIsRefusedByName)
{
    put("bars\\folder.bar\\x.txt", "x");
    struct Row {
        const char* name;
        QString file;
        const char* says; // empty: no refusal
    };
    const Row rows[] = {
        {"settings file", put("TC\\wincmd.ini", "[Configuration]\r\nButtonbar=x\r\n"),
         "C:\\TC\\wincmd.ini is not a button bar: it has no [Buttonbar] section"},
        {"the host's settings file", put("TC\\wincmd2.ini", "[Configuration]\r\nx=1\r\n[Buttonbar]\r\nButtonbar=a.bar\r\n"),
         "C:\\TC\\wincmd2.ini is not a button bar: its [Buttonbar] section has neither Buttoncount nor buttons"},
        {"garbage", put("bars\\junk.bar", QByteArray("\x01\x02\xff\xfe garbage\x00\x7f", 13)),
         "C:\\bars\\junk.bar is not a button bar"},
        {"folder", "C:\\bars\\folder.bar", "\"C:\\bars\\folder.bar\": it is not a file"},
        {"missing", "C:\\bars\\missing.bar", ""},
        {"empty", put("bars\\empty.bar", ""), ""},
        {"a bar", put("bars\\ok.bar", "[buttonbar]\r\n"), ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(velmot::CheckBarFile(row.file).contains(QString::fromLatin1(row.says)))
            << velmot::CheckBarFile(row.file).toStdString();
        EXPECT_EQ(velmot::CheckBarFile(row.file).isEmpty(), *row.says == 0);
    }
}

// A changed bar is written as the difference to what was read: every line
// the edit did not touch stays byte for byte (comments, notes, unknown keys,
// quotes and blanks, other sections).
TEST_F(ButtonBarTest, WritesOnlyWhatChanged)
{
    const QByteArray before = "; my bar\r\n[Before]\r\nx = 1 \r\n\r\n";
    const QByteArray after = "[After]\r\ny=\"2\"\r\n";
    const QByteArray section = "[buttonbar]\r\n"
                               "buttoncount=4\r\n"
                               "; a comment\r\n"
                               "button1=a.ico\r\n"
                               "menu1=\" lead\"\r\n"
                               "cmd1=\"C:\\Program Files\\x.exe\"  \r\n"
                               "param1=\"\"q\"\"\r\n"
                               "a note between buttons\r\n"
                               "button2=\r\n"
                               "cmd2=-2\r\n"
                               "iconic2=0\r\n"
                               "cmd3=kept\r\n"
                               "button4=%COMMANDER_PATH%\\b.ico\r\n"
                               "path4=\"\"%COMMANDER_PATH%\\x\\\"\r\n"
                               "other=mine\r\n";
    const QString file = put("bars\\main.bar", before + section + after);
    const Node root = load(file);
    const QByteArray original = onDisk("bars/main.bar");

    ASSERT_TRUE(bars.WriteButtonBar(root).has_value()); // not marked
    EXPECT_EQ(onDisk("bars/main.bar"), original);
    bars.MarkBarChanged(root->child());
    EXPECT_EQ(bars.ItemTable[0].Changed, -1);
    ASSERT_EQ(*bars.WriteButtonBar(root), SectionWriteOutcome::Unchanged);
    EXPECT_EQ(bars.ItemTable[0].Changed, 0);
    EXPECT_EQ(onDisk("bars/main.bar"), original);

    // One value changed: its line only.
    bars.ItemTable[3].Cmd = "new";
    bars.ItemTable[0].Changed = -1;
    ASSERT_EQ(*bars.WriteButtonBar(root), SectionWriteOutcome::Written);
    QByteArray expected = original;
    expected.replace("cmd3=kept", "cmd3=new");
    EXPECT_EQ(onDisk("bars/main.bar"), expected);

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
    put("bars\\notabar.bar", "[Configuration]\r\nx=1\r\n");
    const QString main = put("bars\\main.bar", "[Buttonbar]\r\nButtoncount=5\r\n"
                                               "button1=x.ico\r\ncmd1=\"C:\\bars\\a.bar\"\r\n"
                                               "button2=x.ico\r\ncmd2=c:\\BARS\\A.bar\r\n"
                                               "button3=x.ico\r\ncmd3=C:\\bars\\missing.bar\r\n"
                                               "button4=x.ico\r\ncmd4=C:\\bars\\MAIN.bar\r\n"
                                               "button5=x.ico\r\ncmd5=C:\\bars\\notabar.bar\r\n");
    const Node root = load(main);
    {
        // A file that is no bar: said, and its button stays a button.
        platform::ui::ScriptedResponder script;
        script.expectMessage("C:\\bars\\notabar.bar is not a button bar", Answer::OK);
        bars.ReadSubBars(root);
    }
    const std::vector<Node> items = root->childNodes();
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0]->tag().toString(), "t3");
    ASSERT_EQ(items[0]->children(), 1);
    EXPECT_FALSE(bars.FindBarNode("C:\\bars\\notabar.bar"));
    for (int i = 1; i < 5; ++i) {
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

namespace {

// The bar every save row starts from, in each of the forms users' files
// have; W is a word the row's encoding can hold.
QString SampleBar(const QString& w, const QString& eol)
{
    return QStringLiteral("; my bar\n[Buttonbar]\nButtoncount=3\nbutton1=a.ico\ncmd1=C:\\%1\\a.exe\nmenu1=%1\n"
                          "a note between buttons\nbutton2=b.ico\ncmd2=b.exe  \nparam2=\"\" quoted \"\"\n"
                          "path2=\"\"%COMMANDER_PATH%\\x\\\"\nmine=keep\nbutton3=\niconic3=0\n"
                          "path38=\"\"%COMMANDER_PATH%\\x\\\"\n\n[Other]\nx=1\n")
        .arg(w)
        .replace(QLatin1String("\n"), eol);
}

struct Encoding {
    const char* name;
    const char* codec; // QStringConverter name
    bool bom;
    const char* eol;
    QString word;
};

const Encoding kEncodings[] = {
    {"LF, ANSI", "windows-1252", false, "\n", QStringLiteral("Premi\u00e8re")},
    {"CR LF, ANSI", "windows-1252", false, "\r\n", QStringLiteral("Premi\u00e8re")},
    {"UTF-16 LE with mark", "UTF-16LE", true, "\r\n", QStringLiteral("\u041f\u0435\u0440\u0432\u044b\u0439 \u20ac")},
    {"UTF-8 with mark", "UTF-8", true, "\r\n", QStringLiteral("\u041f\u0435\u0440\u0432\u044b\u0439 \u20ac")},
    {"UTF-8 without mark, LF", "UTF-8", false, "\n", QStringLiteral("Premi\u00e8re")},
    {"cp1251", "windows-1251", false, "\r\n", QStringLiteral("\u041f\u0435\u0440\u0432\u044b\u0439")},
};

QByteArray Encode(const Encoding& e, const QString& text)
{
    QStringEncoder encoder(e.codec, e.bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    return encoder.encode(text);
}

QString Decode(const Encoding& e, const QByteArray& bytes)
{
    QStringDecoder decoder(e.codec);
    return decoder.decode(bytes);
}

// The lines of a file whose key is none of `touched` (lower case), each
// with its line end: what an edit of those keys must leave as it was.
QStringList Untouched(const QString& text, const QStringList& touched)
{
    QStringList kept;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || !touched.contains(line.left(equals).trimmed().toLower()))
            kept << line;
    }
    return kept;
}

// The items of a bar as "field=value" per field present, position by position.
QStringList Items(cButtonBars& bars, const Node& root)
{
    QStringList out;
    for (const Node& child : root->childNodes()) {
        const velmot::ButtonItem& r = *bars.Record(child);
        QString item;
        for (const QString* field : {&r.Button, &r.Cmd, &r.Param, &r.Path, &r.Iconic, &r.Menu})
            item += (*field == DataNotFoundString ? QStringLiteral("-") : *field) + QLatin1Char('|');
        out << item;
    }
    return out;
}

} // namespace

// A save writes exactly the lines of the edit, in every encoding and line
// end; a save with nothing changed leaves the file byte for byte.
TEST_F(ButtonBarTest, ASaveChangesExactlyTheEditedLines)
{
    struct Edit {
        const char* name;
        QStringList touched; // the keys that may differ
        std::function<void(const Node& root)> apply;
    };
    const Edit edits[] = {
        {"nothing", {}, [](const Node&) {}},
        {"typed over and put back", {}, [&](const Node&) {
             const QString was = bars.ItemTable[2].Param;
             bars.ItemTable[2].Param = "x";
             bars.ItemTable[2].Param = was;
         }},
        {"rename", {"menu1"}, [&](const Node&) { bars.ItemTable[1].Menu = "Renamed"; }},
        {"change a value", {"cmd2"}, [&](const Node&) { bars.ItemTable[2].Cmd = "c.exe"; }},
        {"add", {"buttoncount", "button4", "cmd4"}, [&](const Node& root) {
             tree.add(root, platform::ui::Relation::Child, "k99", "d");
             bars.NewItemRecord("k99");
             bars.ItemTable[size_t(bars.LastItemIndex)].Button = "d.ico";
             bars.ItemTable[size_t(bars.LastItemIndex)].Cmd = "d.exe";
         }},
        {"delete", {"buttoncount", "button3", "iconic3"}, [&](const Node& root) { tree.remove(root->childNodes().back()); }},
        {"move", {"button1", "cmd1", "menu1", "button2", "cmd2", "param2", "path2", "param1", "path1", "menu2"},
         [&](const Node& root) {
             const Node second = root->childNodes().at(1);
             const Node moved = tree.add(root->child(), platform::ui::Relation::Previous, "k98", second->text());
             bars.NewItemRecord("k98");
             ButtonItem& copy = bars.ItemTable[size_t(bars.LastItemIndex)];
             const QString key = copy.Key;
             copy = *bars.Record(second);
             copy.Key = key;
             tree.remove(second);
             ASSERT_TRUE(moved);
         }},
    };
    platform::registry::Value acp;
    for (const Encoding& e : kEncodings) {
        const QString codec = QString::fromLatin1(e.codec);
        acp.text = codec.startsWith(QLatin1String("windows-")) ? codec.mid(8) : QStringLiteral("1252");
        ASSERT_TRUE(platform::registry::setValue(
            QStringLiteral("HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\Nls\\CodePage"),
            QStringLiteral("ACP"), acp));
        const QString original = SampleBar(e.word, QString::fromLatin1(e.eol));
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(e.name) + ", " + edit.name);
            const QString file = put("bars\\save.bar", Encode(e, original));
            const Node root = load(file);
            ASSERT_EQ(root->children(), 3);
            edit.apply(root);
            const QStringList meant = Items(bars, root);
            bars.ItemTable[0].Changed = -1;
            ASSERT_TRUE(bars.WriteButtonBar(root).has_value());
            const QByteArray saved = onDisk("bars/save.bar");
            if (edit.touched.isEmpty()) {
                EXPECT_EQ(saved, Encode(e, original));
                continue;
            }
            EXPECT_EQ(saved.startsWith("\xEF\xBB\xBF") || saved.startsWith("\xFF\xFE"), e.bom);
            const QString now = Decode(e, saved);
            EXPECT_NE(now, original);
            EXPECT_EQ(Untouched(now, edit.touched), Untouched(original, edit.touched));
            EXPECT_EQ(now.count(QLatin1String("\r\n")) == now.count(QLatin1Char('\n')), QByteArray(e.eol) == "\r\n");
            // And the file means what the items meant.
            EXPECT_EQ(Items(bars, load(file)), meant);
        }
    }
}

// Another program's change since the read: a key the save does not write is
// kept without a word; the same key brings the question, and each answer
// does what it says.
TEST_F(ButtonBarTest, AnotherProgramsChangeIsKeptOrAskedAbout)
{
    const QByteArray original = "[Buttonbar]\r\nButtoncount=1\r\nbutton1=a.ico\r\ncmd1=a.exe\r\nmine=keep\r\n";
    struct Row {
        const char* name;
        QByteArray theirs;              // what the other program made of the file
        std::optional<ClashAnswer> answer; // none: no question
        QByteArray result;
        bool saved;
    };
    const Row rows[] = {
        {"another key", "[Buttonbar]\r\nButtoncount=1\r\nbutton1=a.ico\r\ncmd1=a.exe\r\nmine=theirs!\r\n", std::nullopt,
         "[Buttonbar]\r\nButtoncount=1\r\nbutton1=a.ico\r\ncmd1=ours.exe\r\nmine=theirs!\r\n", true},
        {"same key, overwrite", "[Buttonbar]\r\nButtoncount=1\r\nbutton1=a.ico\r\ncmd1=theirs.exe\r\nmine=keep\r\n",
         ClashAnswer::Overwrite, "[Buttonbar]\r\nButtoncount=1\r\nbutton1=a.ico\r\ncmd1=ours.exe\r\nmine=keep\r\n", true},
        {"same key, keep theirs", "[Buttonbar]\r\nButtoncount=1\r\nbutton1=a.ico\r\ncmd1=theirs.exe\r\nmine=keep\r\n",
         ClashAnswer::KeepTheirs, "[Buttonbar]\r\nButtoncount=1\r\nbutton1=a.ico\r\ncmd1=theirs.exe\r\nmine=keep\r\n",
         true},
        {"same key, cancel", "[Buttonbar]\r\nButtoncount=1\r\nbutton1=a.ico\r\ncmd1=theirs.exe\r\nmine=keep\r\n",
         ClashAnswer::Cancel, "[Buttonbar]\r\nButtoncount=1\r\nbutton1=a.ico\r\ncmd1=theirs.exe\r\nmine=keep\r\n", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = put("bars\\shared.bar", original);
        const Node root = load(file);
        put("bars\\shared.bar", row.theirs);
        bars.ItemTable[1].Cmd = "ours.exe";
        bars.ItemTable[0].Changed = -1;
        int asked = 0;
        QString clashKey;
        const auto written = bars.WriteButtonBar(root, [&](const SectionClash& clash) {
            ++asked;
            clashKey = clash.Entries.empty() ? QString() : clash.Entries.front().Name;
            EXPECT_EQ(clash.File, file);
            return row.answer.value_or(ClashAnswer::Cancel);
        });
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(asked, row.answer ? 1 : 0);
        // The button, named by its command (it has no tooltip).
        if (row.answer)
            EXPECT_EQ(clashKey, "a.exe");
        EXPECT_EQ(onDisk("bars/shared.bar"), row.result);
        EXPECT_EQ(bars.ItemTable[0].Changed, row.saved ? 0 : -1);
    }
}
