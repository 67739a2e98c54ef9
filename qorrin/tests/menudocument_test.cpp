#include "qorrin/tests/QorrinTest.h"

#include "common/globals.h"
#include "platform/core/fileio.h"
#include "platform/ui/testing/scripted_responder.h"
#include "qorrin/cDefaultStrings.h"
#include "qorrin/mMenuDocument.h"

#include <QFile>
#include <QMap>
#include "platform/ini/profile.h"
#include <gtest/gtest.h>

namespace qorrin::test {
namespace {

using platform::ui::Answer;
using platform::ui::Node;
using platform::ui::ScriptedResponder;

// What the main window would do, recorded.
class HostDouble : public MenuDocumentHost {
public:
    // A null node is recorded as an empty key, so a cleared selection can be told from a click on
    // an item.
    void NodeClick(const Node& node) override { clicked = node ? node->key() : QString(); }
    void SetDocumentChanged(bool changed, const QString&) override { documentChanged = changed; }
    void BeginProgress(const QString&, int) override {}
    void StepProgress() override {}
    void EndProgress() override {}
    bool CheckHostRestriction(const QString&) override { return restricted; }
    void MarkUsedShortcutKeys() override {}
    // The sections are kept in the order they are asked for, and ReaderRecords checks that order
    // as well as the names.
    void ReadStartMenuHotkeyRefs(const QString& section) override { refSections << section; }
    // Shows whether a read or a save put the file on the recent list. A read does so only when its
    // second argument is true, and a failed save must not.
    void AddRecentFile(const QString& file) override { recent << file; }

    QString clicked;
    // Starts as true, so that the false expected after the first read has to be reported by the
    // document.
    bool documentChanged = true;
    bool restricted = false;
    QStringList refSections, recent;
};

class MenuDocumentTest : public QorrinTest {
protected:
    void SetUp() override
    {
        // The texts go in after the base set-up and before any document is made. The messages
        // expected below are matched against these very words, so a change here must be made there
        // too.
        QorrinTest::SetUp();
        const std::pair<int, const char*> texts[] = {
            {510, "Total Commander Start Menu"}, {511, "Total Commander Directory Menu"},
            {3026, "Saving menu... Please wait."}, {3027, "Reading menu... Please wait."},
            {3053, "The Directory Menu cannot contain more than 199 items."},
            {3054, "The Start Menu cannot contain more than 199 items."},
            {3061, "This file does not contain Directory Menu entry!"},
            {3062, "This file does not contain Start Menu entry!"},
        };
        for (const auto& [id, text] : texts)
            program.defaultStrings.insert(id, QString::fromUtf8(text));
        program.defaultStrings.insert(3810, qorrin::cDefaultStrings().GetDefaultString(3810));
    }

    // The document keeps working on the fixture's tree and host. Two documents made this way
    // therefore do not have separate trees; a test that needs both alive at once makes a second
    // TreeView.
    std::unique_ptr<MenuDocument> document(int mode = 1, int maxItems = 200)
    {
        MenuDocumentSettings settings;
        settings.Mode = mode;
        settings.MaxItems = maxItems;
        auto doc = std::make_unique<MenuDocument>(tree, host, settings);
        // The root node has to exist before a section is read or a node is added under
        // mtvRootNode.
        doc->ResetTree();
        return doc;
    }
    std::unique_ptr<MenuDocument> read(const QByteArray& section, int mode = 1)
    {
        // The caller gives the lines without the header. Mode 2 reads [DirMenu] and the others
        // used here read [user], so the header must follow the mode or the document finds no menu.
        const QByteArray name = mode == 2 ? "DirMenu" : "user";
        wincmd = put(QStringLiteral("TC\\wincmd.ini"), "[" + name + "]\r\n" + section);
        auto doc = document(mode);
        // With the counter reset, keys and line numbers agree for the file just read. The tests
        // rely on this when they name nodes such as k6 directly.
        doc->ResetNodeKeyCounter();
        doc->ReadMenuSection(wincmd, false, 3027);
        return doc;
    }
    // The tree as text: commands by caption, separators "|", submenus [caption: items].
    static QString shape(const Node& first)
    {
        // Calls itself for each submenu, so "-S", "a", "--", "b" gives "[S:a];b" and an empty
        // submenu B gives "[B:]". Node text is used, which for these short captions is the whole
        // caption. The depth of the calls equals that of the menu, so it is meant for small trees.
        QStringList parts;
        for (Node n = first; n; n = n->next()) {
            const QString tag = n->tag().toString();
            if (tag == QLatin1String("t1"))
                parts << QStringLiteral("|");
            else if (tag == QLatin1String("t3"))
                parts << QLatin1Char('[') + n->text() + QLatin1Char(':') + shape(n->child()) + QLatin1Char(']');
            else
                parts << n->text();
        }
        return parts.join(QLatin1Char(';'));
    }
    // Reads the file's bytes directly, not through the profile functions, so it shows what a save
    // has really written.
    QByteArray disk() { return sandbox.readFile(QStringLiteral("c/TC/wincmd.ini")); }

    platform::ui::TreeView tree;
    HostDouble host;
    QString wincmd;
};

TEST_F(MenuDocumentTest, ReaderCases)
{
    struct Case {
        const char* section;
        const char* shape;
        bool message;
    };
    const Case cases[] = {
        {"menu1=--\r\n", "", true},
        {"menu1=--\r\nmenu2=A\r\nmenu3=B\r\n", "A;B", false},
        {"menu1=-S\r\nmenu2=a\r\nmenu3=---x\r\nmenu4=b\r\n", "[S:a];b", false},
        {"menu1=- x\r\nmenu2=-  \r\n", "[ x:|]", false},
        {"menu1=A\r\nmenu3=C\r\n", "A", false},
        {"menu1=\r\n", "", false},
        {"MENU1=\"  cap  \"\r\n", "  cap  ", false},
        {"menu1=-S\r\nmenu2=a\r\n", "[S:a]", false},
        {"menu2=A\r\n", "", true},
        {"menu1=-A\r\nmenu2=-B\r\nmenu3=--\r\nmenu4=--\r\nmenu5=--\r\nmenu6=c\r\n", "[A:[B:]];c", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        ScriptedResponder script;
        // The message comes when no usable entry is found: a lone level end, or a section without
        // menu1. An empty menu1 is also an empty menu, but nothing is said about it.
        if (c.message)
            script.expectMessage(QStringLiteral("This file does not contain Start Menu entry!"), Answer::OK);
        auto doc = read(c.section);
        EXPECT_EQ(shape(doc->mtvRootNode->child()), QString::fromUtf8(c.shape));
        EXPECT_FALSE(host.documentChanged);
    }
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("This file does not contain Directory Menu entry!"), Answer::OK);
        read("", 2);
    }
}

TEST_F(MenuDocumentTest, ReaderRecords)
{
    // Key names are mixed in case and the parameter is quoted, to show that names are matched
    // without case and that the blanks inside quotes reach the record.
    auto doc = read("menu1=--\r\nMenu2=A\r\nCMD2=a.exe\r\nparam2=\" p \"\r\nkey2=30\r\niconic2=7\r\n"
                    "menu3=-\r\ncmd3=sep.exe\r\n");
    // The level end on line 1 has a record but no node; line numbers are record indexes.
    EXPECT_EQ(doc->MenuItemsCount, 3);
    EXPECT_EQ(doc->MenuItems[1].Caption, QStringLiteral("--"));
    // The lookup ignores case: the node's key is k2.
    EXPECT_EQ(doc->FindItemIndex(QStringLiteral("K2")), 2);
    EXPECT_EQ(doc->MenuItems[2].Cmd, QStringLiteral("a.exe"));
    EXPECT_EQ(doc->MenuItems[2].Param, QStringLiteral(" p "));
    EXPECT_EQ(doc->MenuItems[2].ShortcutKey, QStringLiteral("30"));
    EXPECT_EQ(doc->MenuItems[2].Iconic, QStringLiteral("7"));
    EXPECT_EQ(doc->MenuItems[3].Cmd, QStringLiteral("sep.exe"));
    // An unknown key gives one more than the number of records, here 3 + 1, and not 0 or -1. A
    // caller has to compare the result with the count before it uses the record.
    EXPECT_EQ(doc->FindItemIndex(QStringLiteral("nope")), 4);
    // The counter holds the next free number: three lines were read, so a new node would be the
    // fourth.
    EXPECT_EQ(doc->mlngNodeKeyCounter, 4);
    EXPECT_EQ(doc->mlngMenuLineCount, 2);
    EXPECT_EQ(host.clicked, QStringLiteral("k2"));
    EXPECT_EQ(host.refSections, (QStringList{"Shortcuts", "ShortcutsWin", "Alias"}));
    EXPECT_TRUE(host.recent.isEmpty());
}

TEST_F(MenuDocumentTest, RoundTripKeepsTheExampleAndTheOtherSections)
{
    // Has an item with an extra key, a filled submenu, a separator and an empty submenu, so both
    // kinds of level end have to be produced again from the tree.
    const QByteArray example = "menu1=Editor\r\ncmd1=notepad.exe\r\niconic1=1\r\nmenu2=-Tools\r\nmenu3=Calculator\r\n"
                               "cmd3=calc.exe\r\nmenu4=--\r\nmenu5=-\r\nmenu6=-Empty\r\nmenu7=--\r\nmenu8=Explorer\r\n"
                               "cmd8=explorer.exe\r\n";
    const QByteArray before = "[Configuration]\r\nMainMenu=x.mnu\r\n\r\n";
    // This section also has a menu1 key, which must not be mistaken for the menu's own.
    const QByteArray after = "\r\n[Other]\r\nmenu1=keep\r\n";
    wincmd = put(QStringLiteral("TC\\wincmd.ini"), before + "[user]\r\n" + example + after);
    auto doc = document();
    doc->ResetNodeKeyCounter();
    doc->ReadMenuSection(wincmd, true, 3027);
    EXPECT_EQ(host.recent, QStringList{wincmd});
    EXPECT_EQ(doc->MenuLines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), QString::fromLatin1(example));
    EXPECT_EQ(doc->mlngMenuLineCount, 8);
    // Set by hand, because the read has cleared it; otherwise the false after the save would prove
    // nothing.
    host.documentChanged = true;
    ASSERT_TRUE(doc->SaveMenuSection(wincmd));
    EXPECT_FALSE(host.documentChanged);
    EXPECT_EQ(disk().toStdString(), (before + "[user]\r\n" + example + after).toStdString());
}

// The example host's own menus: read and saved, the host reads the same
// values, and every other section stays byte for byte.
TEST_F(MenuDocumentTest, TheExampleHostsMenusComeBackAsTheHostReadsThem)
{
    // The environment variable, when it is set, takes the place of the source path built into the
    // test.
    const QByteArray source = qgetenv("ORVANE_SOURCE_DIR");
    QFile example((source.isEmpty() ? QStringLiteral(ORVANE_SOURCE_TREE) : QString::fromLocal8Bit(source))
                  + QStringLiteral("/examples/host/wincmd.ini"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    const QByteArray original = example.readAll();
    wincmd = put(QStringLiteral("TC\\wincmd.ini"), original);
    // Each section's text, header included, by name.
    auto sections = [](const QByteArray& file) {
        QMap<QByteArray, QByteArray> map;
        QByteArray name;
        for (const QByteArray& line : file.split('\n')) {
            if (line.startsWith('['))
                name = line.mid(1, line.indexOf(']') - 1);
            map[name] += line + '\n';
        }
        return map;
    };
    struct Menu {
        int mode;
        const char* section;
    };
    // Every key of the section with the value a profile read gives.
    auto hostReads = [this](const QString& section) {
        QStringList values;
        for (const QString& key : platform::profile::readKeyNames(section, QString(), 1 << 20, wincmd).split(QChar(0), Qt::SkipEmptyParts))
            values << key + QLatin1Char('=') + platform::profile::readString(section, key, QString(), 4096, wincmd);
        return values;
    };
    for (const Menu& menu : {Menu{1, "user"}, Menu{2, "DirMenu"}}) {
        SCOPED_TRACE(menu.section);
        const QString name = QString::fromLatin1(menu.section);
        // Taken before the save, as the later call reads the same file after it has been written.
        const QStringList read = hostReads(name);
        // Guards against two empty lists, which would be equal and prove nothing.
        ASSERT_GT(read.size(), 8);
        auto doc = document(menu.mode);
        doc->ResetNodeKeyCounter();
        doc->ReadMenuSection(wincmd, false, 3027);
        host.documentChanged = true;
        // Both menus are saved into the same file in turn, so the second is read from a file that
        // the first save has already written.
        ASSERT_TRUE(doc->SaveMenuSection(wincmd));
        EXPECT_EQ(hostReads(name), read);
    }
    const auto before = sections(original);
    const auto after = sections(disk());
    // The names are compared first and must match, since looking up a missing name in a constant
    // map gives an empty value and not an error.
    ASSERT_EQ(after.keys(), before.keys());
    for (const QByteArray& name : before.keys()) {
        if (name == "user" || name == "DirMenu")
            continue;
        EXPECT_EQ(after[name], before[name]) << name.toStdString();
    }
}

TEST_F(MenuDocumentTest, WriterCases)
{
    struct Case {
        const char* section;
        const char* written;
    };
    const Case cases[] = {
        // Nested and empty submenus close innermost first.
        {"menu1=-A\r\nmenu2=-B\r\nmenu3=b\r\nmenu4=--\r\nmenu5=-E\r\nmenu6=--\r\nmenu7=--\r\nmenu8=c\r\n",
         "menu1=-A|menu2=-B|menu3=b|menu4=--|menu5=-E|menu6=--|menu7=--|menu8=c"},
        // A submenu captioned like the root is still closed.
        {"menu1=-Total Commander Start Menu\r\nmenu2=x\r\nmenu3=--\r\n",
         "menu1=-Total Commander Start Menu|menu2=x|menu3=--"},
        // Values with blanks at their ends or in quotes survive; so does a quoted caption.
        {"menu1=\"  cap \"\r\ncmd1=\" c.exe\"\r\nparam2=x\r\nparam1=\"\"q\"\"\r\npath1=\"p \"\r\nkey1=3\r\n",
         "menu1=\"  cap \"|cmd1=\" c.exe\"|param1=\"\"q\"\"|path1=\"p \"|key1=3"},
        {"menu1=\"-S \"\r\nmenu2=a\r\nmenu3=--\r\n", "menu1=\"-S \"|menu2=a|menu3=--"},
        // Attribute keys on a separator go; the top-level level end stays
        // where it was, and the submenu the section's end closed gains no
        // level end (the host reads the same).
        {"menu1=-\r\ncmd1=x\r\nmenu2=--\r\nmenu3=a\r\nmenu4=-S\r\nmenu5=b\r\n",
         "menu1=-|menu2=--|menu3=a|menu4=-S|menu5=b"},
        // A level end spelled with more than two dashes keeps its text.
        {"menu1=-S\r\nmenu2=a\r\nmenu3=--- end of S\r\nmenu4=b\r\n", "menu1=-S|menu2=a|menu3=--- end of S|menu4=b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        auto doc = read(c.section);
        EXPECT_EQ(doc->MenuLines().join(QLatin1Char('|')), QString::fromUtf8(c.written));
        // Must be taken now: the second read resets the tree that both documents use.
        const QString before = shape(doc->mtvRootNode->child());
        ASSERT_TRUE(doc->SaveMenuSection(wincmd));
        ASSERT_TRUE(disk().startsWith("[user]\r\n"));
        // read() puts its own header in front, so the one in the file is cut off first.
        auto again = read(disk().mid(int(strlen("[user]\r\n"))));
        EXPECT_EQ(shape(again->mtvRootNode->child()), before);
    }
}

TEST_F(MenuDocumentTest, RootOnlyDeletesTheSection)
{
    auto doc = read("menu1=a\r\n");
    // With its only item removed, the tree consists of the root, and the save has no line to
    // write.
    tree.remove(tree.node(QStringLiteral("k1")));
    ASSERT_TRUE(doc->SaveMenuSection(wincmd));
    EXPECT_FALSE(disk().contains("menu1"));
    EXPECT_FALSE(disk().contains("[user]"));

    // With PreserveSectionPosition the empty header keeps its place.
    putSettings("[Qorrin]\r\nPreserveSectionPosition=1\r\n");
    CreateProfile(QStringLiteral("Qorrin"));
    auto kept = read("menu1=a\r\n");
    tree.remove(tree.node(QStringLiteral("k1")));
    ASSERT_TRUE(kept->SaveMenuSection(wincmd));
    // Now the header has to remain while the item's lines go, in contrast to the first half, where
    // both disappear.
    EXPECT_TRUE(disk().startsWith("[user]\r\n"));
    EXPECT_FALSE(disk().contains("menu1"));
}

TEST_F(MenuDocumentTest, CaptionsTheFormatCannotCarryAreRefused)
{
    // Each of these would be read back as something else. A command called "-x" would become a
    // submenu, "--x" would end a level, and a submenu without a name would be written as "-",
    // which is a separator.
    for (const char* caption : {"-x", "--x", ""}) {
        SCOPED_TRACE(caption);
        auto doc = read("menu1=a\r\nmenu2=-S\r\nmenu3=b\r\nmenu4=--\r\n");
        const QByteArray old = disk();
        tree.node(QString::fromLatin1(*caption ? "k1" : "k2"))->setText(QString::fromLatin1(caption));
        // Gives the document a change that could be written, so the unchanged file shows that the
        // save is refused as a whole and not just for the bad item.
        if (!*caption)
            tree.node(QStringLiteral("k1"))->setText(QStringLiteral("fine"));
        host.documentChanged = true;
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("was not saved"), Answer::OK);
        EXPECT_FALSE(doc->SaveMenuSection(wincmd));
        EXPECT_TRUE(host.documentChanged);
        EXPECT_EQ(disk(), old);
        // The item at fault is selected, so the user lands on the caption that has to be changed.
        EXPECT_EQ(host.clicked, QString::fromLatin1(*caption ? "k1" : "k2"));
    }
    // A node that no line carries, under a command item: still refused.
    auto doc = read("menu1=a\r\nmenu2=-S\r\nmenu3=b\r\nmenu4=--\r\n");
    const QByteArray old = disk();
    // k1 is a command, and the lines written do not descend into a command's children. The caption
    // check still has to reach this node.
    tree.add(tree.node(QStringLiteral("k1")), platform::ui::Relation::Child, QStringLiteral("k99"), QStringLiteral("-x"))
        ->setTag(QStringLiteral("t2"));
    // An ordinary change beside the bad node, which would reach the file if the save were not
    // refused.
    tree.node(QStringLiteral("k3"))->setText(QStringLiteral("c"));
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("was not saved"), Answer::OK);
    EXPECT_FALSE(doc->SaveMenuSection(wincmd));
    EXPECT_EQ(disk(), old);
    EXPECT_EQ(host.clicked, QStringLiteral("k99"));
}

TEST_F(MenuDocumentTest, FailedFlushIsReportedAndTheDocumentStaysChanged)
{
    auto doc = read("menu1=a\r\n");
    const QByteArray old = disk();
    tree.node(QStringLiteral("k1"))->setText(QStringLiteral("b"));
    host.documentChanged = true;
    // The read and the test's own steps must not leave a name here, because the check below is
    // about what the failed save adds.
    host.recent.clear();
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("I/O error!\r\n"), Answer::OK);
    // Armed only now, after the menu file has been written and read, so the next atomic write is
    // the one the save makes. It fails at the rename, the step that would put the new file in
    // place of the old, so the old bytes must still be there.
    platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
    EXPECT_FALSE(doc->SaveMenuSection(wincmd));
    EXPECT_TRUE(host.documentChanged);
    EXPECT_TRUE(host.recent.isEmpty());
    EXPECT_EQ(disk(), old);
}

TEST_F(MenuDocumentTest, TableRoomAndCounts)
{
    auto doc = document();
    // A limit of 200 gives 201 places, since index 0 is not used for an item read or added.
    EXPECT_EQ(doc->Room(), 201);
    // Adds records 1 to 199, which leaves the table as it was. The 200th makes it grow by another
    // 200 places, from 201 to 401.
    for (int i = 1; i < 200; ++i)
        doc->NewItemRecord(QStringLiteral("k%1").arg(i), QStringLiteral("c%1").arg(i));
    EXPECT_EQ(doc->Room(), 201);
    doc->NewItemRecord(QStringLiteral("k200"), QStringLiteral("c200"));
    EXPECT_EQ(doc->Room(), 401);
    // Growing must keep the records already there, the last one before the step included, and new
    // ones must be found at their own index.
    EXPECT_EQ(doc->MenuItems[199].Caption, QStringLiteral("c199"));
    EXPECT_EQ(doc->MenuItems[0].NodeKey, QStringLiteral("i1"));
    EXPECT_EQ(doc->FindItemIndex(QStringLiteral("K200")), 200);

    // The submenu, its level end, the separator and a make four: the count is of lines, not of
    // nodes.
    auto menu = read("menu1=-S\r\nmenu2=--\r\nmenu3=-\r\nmenu4=a\r\n");
    EXPECT_EQ(menu->mlngMenuLineCount, 4);
    auto ext = document(3);
    const Node file = tree.add(ext->mtvRootNode, platform::ui::Relation::Child, QStringLiteral("Usercmd.ini"), QStringLiteral("Usercmd.ini"));
    file->setTag(QStringLiteral("t3"));
    tree.add(file, platform::ui::Relation::Child, QStringLiteral("k1"), QStringLiteral("em_a"))->setTag(QStringLiteral("t2"));
    // The nodes were added straight to the tree, so the count has to be taken anew. The file node
    // groups the commands and is not one itself, which leaves 1.
    ext->RecountItems();
    EXPECT_EQ(ext->mlngMenuLineCount, 1);
    // Extended commands have no limit. Five hundred calls asking for two each would go far past
    // 199 in the other modes.
    for (int i = 0; i < 500; ++i)
        EXPECT_FALSE(ext->CheckItemLimit(2));
}

TEST_F(MenuDocumentTest, ItemLimit)
{
    auto doc = document();
    // Set directly, which saves building 198 items; CheckItemLimit looks at this count and not at
    // the tree.
    doc->mlngMenuLineCount = 198;
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("The Start Menu cannot contain more than 199 items."), Answer::OK);
        // 198 + 2 is 200, one over, so true means refused and the count stays at 198. One more
        // item makes exactly 199, which is accepted, and the call itself raises the count. A
        // caller must therefore not add the items again.
        EXPECT_TRUE(doc->CheckItemLimit(2));
    }
    EXPECT_EQ(doc->mlngMenuLineCount, 198);
    EXPECT_FALSE(doc->CheckItemLimit(1));
    EXPECT_EQ(doc->mlngMenuLineCount, 199);
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("more than 199 items."), Answer::OK);
        EXPECT_TRUE(doc->CheckItemLimit(1));
    }
    // For the start menu the limit follows the setting: 300 gives 299 items, and that number
    // replaces the 199 in the text. The directory menu stays at 199 although its setting here is
    // 150.
    auto big = document(1, 300);
    big->mlngMenuLineCount = 299;
    auto dir = document(2, 150);
    dir->mlngMenuLineCount = 199;
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("The Start Menu cannot contain more than 299 items."), Answer::OK);
    script.expectMessage(QStringLiteral("The Directory Menu cannot contain more than 199 items."), Answer::OK);
    EXPECT_TRUE(big->CheckItemLimit(1));
    EXPECT_TRUE(dir->CheckItemLimit(1));
}

TEST_F(MenuDocumentTest, UnreadableFileIsSaidSoAndNotSavedOver)
{
    program.defaultStrings.insert(3800, QStringLiteral("The menu could not be read, so the file is left as it is:"));
    // Writing a file below folder.ini makes folder.ini a folder, so it exists but cannot be read
    // as a file.
    sandbox.writeFile(QStringLiteral("c/TC/folder.ini/.keep"), {});
    const QString folder = QStringLiteral("C:\\TC\\folder.ini");
    auto doc = document();
    ScriptedResponder script;
    // Which file and why, in the form the user knows it; never "does not contain".
    script.expectMessage(QStringLiteral("The menu could not be read, so the file is left as it is:\r\nCannot read \"") + folder
                             + QStringLiteral("\": "),
                         Answer::OK);
    doc->ReadMenuSection(folder, false, 3027);
    EXPECT_EQ(script.pending(), 0);
    script.expectMessage(QStringLiteral("The menu could not be read"), Answer::OK);
    // The save has to read the file before it can change it, so it meets the same failure and
    // gives a second message instead of replacing what is there.
    EXPECT_FALSE(doc->SaveMenuSection(folder));
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(script.messages().size(), 2u);
}

// Submenus nested deeper than the tree takes come only from a broken or
// hostile file: it is refused whole (the tree would be torn down level by
// level) and never saved over; at the limit it is read.
TEST_F(MenuDocumentTest, SubmenusNestedTooDeepRefuseTheFile)
{
    program.defaultStrings.insert(3800, QStringLiteral("The menu could not be read, so the file is left as it is:"));
    program.defaultStrings.insert(3812, QStringLiteral("Its submenus nest deeper than %s levels."));
    // Writes the given number of submenu lines with no level end between them, so each lies inside
    // the one before, and then one command at the bottom.
    const auto nested = [](int levels) {
        QByteArray text = "[user]\r\n";
        int n = 0;
        for (int i = 0; i < levels; ++i)
            text += "menu" + QByteArray::number(++n) + "=-s\r\n";
        return text + "menu" + QByteArray::number(++n) + "=x\r\ncmd" + QByteArray::number(n) + "=x.exe\r\n";
    };
    const QString file = QStringLiteral("C:\\TC\\deep.ini");
    // The limit itself, one more, and a depth far beyond it. The last shows that a refusal does
    // not depend on the file being only a little too deep.
    for (const int levels : {platform::ui::kMaxTreeDepth, platform::ui::kMaxTreeDepth + 1, 100000}) {
        SCOPED_TRACE(levels);
        const QByteArray bytes = nested(levels);
        sandbox.writeFile(QStringLiteral("c/TC/deep.ini"), bytes);
        auto doc = document();
        ScriptedResponder script;
        const bool refused = levels > platform::ui::kMaxTreeDepth;
        if (refused)
            script.expectMessage(QStringLiteral("The menu could not be read, so the file is left as it is:\r\n"
                                                "Its submenus nest deeper than 1000 levels."),
                                 Answer::OK);
        doc->ReadMenuSection(file, false, 3027);
        EXPECT_EQ(script.pending(), 0);
        // A file that is read gives the root, one node for each submenu and the command, hence
        // levels + 2. A refused one leaves just the root and no part of the menu.
        EXPECT_EQ(doc->Tree.count(), refused ? 1 : levels + 2);
        if (!refused)
            continue;
        // The refused file stays refused when it is saved to, though the tree now looks like an
        // empty menu. Without that, saving would remove the section.
        script.expectMessage(QStringLiteral("The menu could not be read"), Answer::OK);
        EXPECT_FALSE(doc->SaveMenuSection(file));
        EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/deep.ini")), bytes);
    }
}

TEST_F(MenuDocumentTest, TextHelpers)
{
    // Switches and the blanks around the command are cut off together. Without a switch the text
    // comes back exactly as it was, blanks included.
    EXPECT_EQ(GetCommandBeforeSwitches(QStringLiteral(" prog.exe /s /x")), QStringLiteral("prog.exe"));
    EXPECT_EQ(GetCommandBeforeSwitches(QStringLiteral(" prog.exe ")), QStringLiteral(" prog.exe "));
}

} // namespace
} // namespace qorrin::test

namespace qorrin::test {
namespace {

TEST_F(MenuDocumentTest, ExtendedCommandFilesUnderTheirNodes)
{
    program.defaultStrings.insert(512, QStringLiteral("Total Commander Extended Commands"));
    // WincmdIni is global. Its old value is put back by the destructor, so this also happens when
    // an ASSERT leaves the test early.
    struct Restore {
        QString saved = WincmdIni;
        ~Restore() { WincmdIni = saved; }
    } restore;
    // The companion file is found through this entry: WCMD_DEU.MNU leads to Language\WCMD_DEU.ini.
    WincmdIni = put(QStringLiteral("TC\\wincmd.ini"), "[Configuration]\r\nMainMenu=WCMD_DEU.MNU\r\n");
    put(QStringLiteral("TC\\Usercmd.ini"), "[em_a]\r\ncmd=a.exe\r\nx=1\r\n[em_b]\r\nmenu=b\r\n");
    put(QStringLiteral("TC\\Language\\WCMD_DEU.ini"), "[em_c]\r\ncmd=c.exe\r\n");
    for (bool autoExpand : {false, true}) {
        auto doc = document(3);
        doc->ResetNodeKeyCounter();
        doc->LoadExtendedCommandFiles(WincmdIni, false, autoExpand);
        // With autoExpand the first command is selected, without it the file's node.
        EXPECT_EQ(host.clicked, QString::fromLatin1(autoExpand ? "k1" : "Usercmd.ini"));
        // The companion's key is the same whatever the language, while its text shows the real
        // file name. Look it up by key.
        const Node companion = tree.node(QStringLiteral("Wcmd_Eng.ini"));
        ASSERT_TRUE(companion);
        EXPECT_EQ(companion->text(), QStringLiteral("WCMD_DEU.ini"));
        EXPECT_EQ(shape(doc->mtvRootNode->child()), QStringLiteral("[Usercmd.ini:em_a;em_b];[WCMD_DEU.ini:em_c]"));
        EXPECT_EQ(doc->mlngMenuLineCount, 3);
    }
    // A new document, since the loop's documents are gone. k1 is em_a and k2 is em_b.
    auto doc = document(3);
    doc->ResetNodeKeyCounter();
    doc->LoadExtendedCommandFiles(WincmdIni, false, false);
    const int b = doc->FindItemIndex(QStringLiteral("k2"));
    doc->MenuItems[b].Cmd = QStringLiteral("b.exe");
    tree.remove(tree.node(QStringLiteral("k1")));
    ASSERT_TRUE(doc->SaveExtendedCommands());
    // The removed command takes its whole section along, with the x=1 that is no command key. In
    // em_b the new cmd line comes after the menu line that was already there.
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/Usercmd.ini")), QByteArray("[em_b]\r\nmenu=b\r\ncmd=b.exe\r\n"));
    // An empty companion file gets no items, and an empty Usercmd.ini leaves the file node selected.
    put(QStringLiteral("TC\\Usercmd.ini"), "");
    doc->LoadExtendedCommandFiles(WincmdIni, false, true);
    EXPECT_EQ(host.clicked, QStringLiteral("Usercmd.ini"));
}

} // namespace
} // namespace qorrin::test

#include "qorrin/tests/FileForms.h"

namespace qorrin::test {
namespace {

// A menu section as users' files have it: a level end the host passes over,
// a quoted value, a key of the user's own, a comment, a submenu the
// section's end closes and keys after a gap in the numbering.
QString MenuFile(const QString& section, const QString& nonAscii)
{
    return QStringLiteral("; settings of %2\n[Configuration]\nx=1\n[%1]\n; tools first\nmenu1=--\nmenu2=Notes %2\n"
                          "cmd2=\"notepad.exe\"\nmyownkey=keep\nmenu3=-Tools\nmenu4=Calculator\ncmd4=calc.exe\nmenu5=--\n"
                          "menu6=Last\ncmd6=x.exe\nmenu7=-Open end\nmenu8=Inside\ncmd8=in.exe\nmenu12=After the gap\n"
                          "cmd12=y.exe\n[Other]\nk=v\n")
        .arg(section, nonAscii);
}

class MenuSaveDifference : public MenuDocumentTest {
protected:
    std::unique_ptr<MenuDocument> open(const FileForm& form, int mode, const QString& text)
    {
        // The file is written behind the profile functions' back again and again, so what they
        // hold of the previous case must go before the new one is read.
        EXPECT_TRUE(platform::profile::clearCache().has_value());
        wincmd = put(QStringLiteral("TC\\wincmd.ini"), Encode(form, text));
        auto doc = document(mode);
        doc->ResetNodeKeyCounter();
        doc->ReadMenuSection(wincmd, false, 3027);
        return doc;
    }
    bool save(MenuDocument& doc)
    {
        // The save's own answer is returned, while the flush is checked separately. The flush has
        // to come before disk() is called, which looks at the bytes in the file.
        const bool saved = doc.SaveMenuSection(wincmd);
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        return saved;
    }
};

TEST_F(MenuSaveDifference, EachEditWritesOnlyItsLines)
{
    struct Edit {
        const char* what;
        std::function<void(MenuDocument&, platform::ui::TreeView&)> edit;
        std::vector<std::pair<const char*, const char*>> expected; // replacements in the file's text
    };
    const Edit edits[] = {
        {"nothing", [](MenuDocument&, platform::ui::TreeView&) {}, {}},
        {"a caption typed over and put back",
         [](MenuDocument&, platform::ui::TreeView& t) {
             t.node(QStringLiteral("k6"))->setText(QStringLiteral("Other"));
             t.node(QStringLiteral("k6"))->setText(QStringLiteral("Last"));
         },
         {}},
        {"rename", [](MenuDocument&, platform::ui::TreeView& t) { t.node(QStringLiteral("k6"))->setText(QStringLiteral("Final")); },
         {{"menu6=Last\n", "menu6=Final\n"}}},
        {"change a value", [](MenuDocument& d, platform::ui::TreeView&) { d.MenuItems[4].Cmd = QStringLiteral("calc2.exe"); },
         {{"cmd4=calc.exe\n", "cmd4=calc2.exe\n"}}},
        {"add at the end of the open submenu",
         [](MenuDocument& d, platform::ui::TreeView& t) {
             const Node node = t.add(t.node(QStringLiteral("k7")), platform::ui::Relation::Child, QStringLiteral("k99"),
                                     QStringLiteral("New"));
             node->setTag(QStringLiteral("t2"));
             d.NewItemRecord(QStringLiteral("k99"), QStringLiteral("New"));
             // NewItemRecord puts the record at the end, so MenuItemsCount is its index once the
             // call is done. A node added to the tree alone would have no record to take a command
             // from.
             d.MenuItems[d.MenuItemsCount].Cmd = QStringLiteral("new.exe");
         },
         {{"cmd8=in.exe\n", "cmd8=in.exe\nmenu9=New\ncmd9=new.exe\n"}}},
        {"delete", [](MenuDocument&, platform::ui::TreeView& t) { t.remove(t.node(QStringLiteral("k8"))); },
         {{"menu8=Inside\ncmd8=in.exe\n", ""}}},
        {"move into the open submenu",
         [](MenuDocument&, platform::ui::TreeView& t) {
             t.move(t.node(QStringLiteral("k6")), t.node(QStringLiteral("k8")), platform::ui::Relation::Next);
         },
         {{"menu6=Last\ncmd6=x.exe\nmenu7=-Open end\nmenu8=Inside\ncmd8=in.exe\n",
           "menu6=-Open end\nmenu7=Inside\ncmd7=in.exe\nmenu8=Last\ncmd8=x.exe\n"}}},
    };
    for (const FileForm& form : kFileForms) {
        // Has to cover the read, the save and the read back, as all of them convert text with the
        // code page in force.
        CodePageScope codePage(form.codePage);
        for (int mode : {1, 2}) {
            const QString text = MenuFile(QLatin1String(mode == 1 ? "user" : "DirMenu"), QString::fromUtf8(form.nonAscii));
            for (const Edit& e : edits) {
                SCOPED_TRACE(testing::Message() << form.name << ", mode " << mode << ": " << e.what);
                auto doc = open(form, mode, text);
                const QString shapeBefore = shape(doc->mtvRootNode->child());
                e.edit(*doc, tree);
                ASSERT_TRUE(save(*doc));
                QString expected = text;
                for (const auto& [from, to] : e.expected) {
                    // A replacement that finds nothing would leave the expected text as the
                    // original and hide a mistake in the table.
                    ASSERT_TRUE(expected.contains(QLatin1String(from)));
                    expected.replace(QLatin1String(from), QLatin1String(to));
                }
                EXPECT_EQ(disk(), Encode(form, expected));
                // Read back, the file gives the tree that was saved.
                const QString shapeSaved = shape(doc->mtvRootNode->child());
                if (e.expected.empty())
                    EXPECT_EQ(shapeSaved, shapeBefore);
                // The saved tree's shape has been kept as text by now, because making this
                // document resets the tree.
                doc = document(mode);
                doc->ResetNodeKeyCounter();
                doc->ReadMenuSection(wincmd, false, 3027);
                EXPECT_EQ(shape(doc->mtvRootNode->child()), shapeSaved);
            }
        }
    }
}

// Spacing as hand-edited files have it: blanks and tabs around names and
// values, indented keys, a blank line inside the section. A save with
// nothing changed, or after a rename put back before saving, moves no byte.
TEST_F(MenuSaveDifference, HandSpacedSectionsComeBackByteForByte)
{
    // Has blanks before and after the equals sign, a tab after a value, indented keys and quotes
    // that protect a blank. None of this shows in the records, so it can only come back from the
    // old lines.
    const QString text = QStringLiteral("[user]\nmenu1 = Notes \n  cmd1=notepad.exe\t\nmenu2=-Tools\n\n"
                                        "menu3\t=Calc\ncmd3 =  calc.exe\nparam3=\"/x \"\nmenu4=--\n[Other]\nk = v\n");
    for (const FileForm& form : kFileForms) {
        CodePageScope codePage(form.codePage);
        for (bool renamed : {false, true}) {
            SCOPED_TRACE(testing::Message() << form.name << (renamed ? ", renamed and back" : ", nothing"));
            auto doc = open(form, 1, text);
            if (renamed) {
                const Node first = doc->mtvRootNode->child();
                const QString caption = doc->Caption(first);
                // Goes through the document's own SetCaption, whereas the table of edits above
                // sets the node's text. Both ways must end with nothing to write.
                doc->SetCaption(first, QStringLiteral("Other"));
                doc->SetCaption(first, caption);
            }
            ASSERT_TRUE(save(*doc));
            EXPECT_EQ(disk(), Encode(form, text));
        }
    }
}

TEST_F(MenuSaveDifference, EditsBetweenSavesOfOneDocumentGiveTheLinesOfAFreshOne)
{
    // One document saved after each edit against a document that never
    // saved, given the same edits: the lines an earlier save made must
    // not stand in for the item as it is now.
    using Edit = std::function<void(MenuDocument&, platform::ui::TreeView&)>;
    // Meant for keys that are in the file. For an unknown one FindItemIndex gives the place after
    // the last record.
    auto record = [](MenuDocument& d, const char* key) -> MenuItemRecord& {
        return d.MenuItems[d.FindItemIndex(QLatin1String(key))];
    };
    const std::vector<std::pair<const char*, Edit>> edits = {
        {"a command", [&](MenuDocument& d, platform::ui::TreeView&) { record(d, "k4").Cmd = QStringLiteral("calc2.exe"); }},
        {"a caption", [](MenuDocument&, platform::ui::TreeView& t) { t.node(QStringLiteral("k6"))->setText(QStringLiteral("Final")); }},
        {"an item before the others removed",
         [](MenuDocument&, platform::ui::TreeView& t) { t.remove(t.node(QStringLiteral("k2"))); }},
        {"a key added", [&](MenuDocument& d, platform::ui::TreeView&) { record(d, "k4").Param = QStringLiteral("/p"); }},
        {"a key dropped", [&](MenuDocument& d, platform::ui::TreeView&) { record(d, "k6").Cmd = DataNotFoundString; }},
        {"the caption back", [](MenuDocument&, platform::ui::TreeView& t) { t.node(QStringLiteral("k6"))->setText(QStringLiteral("Last")); }},
    };
    const FileForm& form = kFileForms[0];
    const QString text = MenuFile(QStringLiteral("user"), QStringLiteral("x"));
    // A copy that is not saved to, so each fresh document starts from the first state while
    // wincmd.ini changes from round to round.
    const QString original = put(QStringLiteral("TC\\original.ini"), Encode(form, text));
    auto doc = open(form, 1, text);
    ASSERT_TRUE(save(*doc));
    for (std::size_t i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE(edits[i].first);
        const QStringList before = doc->MenuLines();
        edits[i].second(*doc, tree);
        // The fresh document needs a tree of its own, as the long-lived one is still using the
        // fixture's.
        platform::ui::TreeView freshTree;
        MenuDocumentSettings settings;
        MenuDocument fresh(freshTree, host, settings);
        fresh.ResetTree();
        fresh.ResetNodeKeyCounter();
        fresh.ReadMenuSection(original, false, 3027);
        // Repeats all edits up to this one, so both documents have had the same changes and differ
        // only in the saves between them.
        for (std::size_t j = 0; j <= i; ++j)
            edits[j].second(fresh, freshTree);
        const QStringList lines = doc->MenuLines();
        // Makes sure that the edit has an effect on the lines; the comparison below would
        // otherwise pass without testing anything.
        EXPECT_NE(lines, before);
        EXPECT_EQ(lines, fresh.MenuLines());
        // Saved after the comparison, so the next round begins with lines that a save has made.
        ASSERT_TRUE(save(*doc));
    }
}

TEST_F(MenuSaveDifference, AnotherProgramsChangeSinceTheRead)
{
    const FileForm& form = kFileForms[0];
    const QString text = MenuFile(QStringLiteral("user"), QStringLiteral("x"));
    // A key of the section outside the menu's list: kept, nothing asked.
    // (The items merge item by item: another program's change of an item
    // while the user changed another is kept, see the window's tests.)
    {
        auto doc = open(form, 1, text);
        QString theirs = text;
        theirs.replace(QStringLiteral("myownkey=keep"), QStringLiteral("myownkey=theirs"));
        // Written after the document has read the file, so the document still holds the old state
        // and must find the difference when it saves.
        sandbox.writeFile(QStringLiteral("c/TC/wincmd.ini"), Encode(form, theirs));
        tree.node(QStringLiteral("k6"))->setText(QStringLiteral("Final"));
        ScriptedResponder script;
        ASSERT_TRUE(save(*doc));
        EXPECT_TRUE(script.messages().empty());
        // The expected file is the other program's version with our rename put in, so neither
        // change may push out the other.
        theirs.replace(QStringLiteral("menu6=Last"), QStringLiteral("menu6=Final"));
        EXPECT_EQ(disk(), Encode(form, theirs));
    }
    // The same item: one question naming it with both versions, and each
    // answer does what it says.
    struct Case {
        Answer answer;
        bool saved;
        const char* menu6;
    };
    // Keeping theirs still counts as a successful save, although our caption is given up. Cancel
    // alone returns false, and the file stays as the other program left it.
    for (const Case& c : {Case{Answer::Yes, true, "Final"}, Case{Answer::No, true, "Theirs"}, Case{Answer::Cancel, false, "Theirs"}}) {
        SCOPED_TRACE(c.menu6);
        auto doc = open(form, 1, text);
        QString theirs = text;
        theirs.replace(QStringLiteral("menu6=Last"), QStringLiteral("menu6=Theirs"));
        sandbox.writeFile(QStringLiteral("c/TC/wincmd.ini"), Encode(form, theirs));
        tree.node(QStringLiteral("k6"))->setText(QStringLiteral("Final"));
        ScriptedResponder script;
        // The item is called by the caption it had when it was read, since each side has a
        // different one now.
        script.expectMessage(QStringLiteral("[user] Last: mine \"Final\", the other program's \"Theirs\""),
                             c.answer);
        EXPECT_EQ(save(*doc), c.saved);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(script.messages().size(), 1u);
        theirs.replace(QStringLiteral("menu6=Theirs"), QStringLiteral("menu6=") + QLatin1String(c.menu6));
        EXPECT_EQ(disk(), Encode(form, theirs));
    }
}

TEST_F(MenuSaveDifference, GrowingMenuKeepsKeysAfterTheGapUnread)
{
    // Lines 1 and 2, a gap at 3, a line 4 the host does not read.
    const QStringList old = {QStringLiteral("menu1=a"), QStringLiteral("menu2=b"), QStringLiteral("menu4=hidden"),
                             QStringLiteral("cmd4=h.exe"), QStringLiteral("; note"), QStringLiteral("mine=1")};
    struct Case {
        QStringList tree;
        QStringList written;
    };
    const Case cases[] = {
        // Nothing changed: every line as it was.
        {{QStringLiteral("menu1=a"), QStringLiteral("menu2=b")}, old},
        // Line 3 filled: the unread keys move on past a gap of their own.
        {{QStringLiteral("menu1=a"), QStringLiteral("menu2=b"), QStringLiteral("menu3=c")},
         {QStringLiteral("menu1=a"), QStringLiteral("menu2=b"), QStringLiteral("menu3=c"), QStringLiteral("menu5=hidden"),
          QStringLiteral("cmd5=h.exe"), QStringLiteral("; note"), QStringLiteral("mine=1")}},
        // A shorter menu: its old lines go, the unread ones stay.
        {{QStringLiteral("menu1=a")},
         {QStringLiteral("menu1=a"), QStringLiteral("menu4=hidden"), QStringLiteral("cmd4=h.exe"), QStringLiteral("; note"),
          QStringLiteral("mine=1")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuSectionLines(c.tree, old), c.written);
}

TEST_F(MenuSaveDifference, OnlyNamesTheHostLooksUpAreTheMenusLines)
{
    // menu2 is read, so the menu owns line 2 though the tree has one line;
    // the Kelvin sign folds to "k", so its key is line 1's.
    const QStringList old = {"menu1=a",   "menu01=x",         "menu+2=x", "menu2 =b",       QStringLiteral("\u212Aey1=F1"),
                             "iconic1=1", "cmd99999999999=x", "mine=1",   "menu\uFF13=x", "param1 = \"a\"", "PATH1=C:\\"};
    EXPECT_EQ(MenuSectionLines({"menu1=a"}, old),
              (QStringList{"menu1=a", "menu01=x", "menu+2=x", "cmd99999999999=x", "mine=1", "menu\uFF13=x"}));
}

TEST_F(MenuSaveDifference, EachTreeLineMeetsTheFirstOldLineOfItsName)
{
    struct Case {
        const char* what;
        QStringList old, tree, written;
    };
    // Lines are paired by name, and the old spelling is kept if it reads as the same value:
    // menu1="a" stays for menu1=a. A value that has changed is written as the tree gives it. Moved
    // items show that the value plays no part in the pairing: menu1=b does not take over the
    // quotes menu2 had. A second line of the same name is dropped and lends its spelling to
    // nothing.
    const Case cases[] = {
        {"names in place: the user's spelling where it reads the same, the edit as given",
         {"menu1=\"a\"", "cmd1=x.exe", "menu2=b"},
         {"menu1=a", "cmd1=y.exe", "menu2=b"},
         {"menu1=\"a\"", "cmd1=y.exe", "menu2=b"}},
        {"names in place in another case",
         {"MENU1=a", "Cmd1=\"x\""},
         {"menu1=a", "cmd1=x"},
         {"MENU1=a", "Cmd1=\"x\""}},
        {"a name twice: only its first old line counts",
         {"menu1=a", "menu1=\"b\""},
         {"menu1=a", "menu1=b"},
         {"menu1=a", "menu1=b"}},
        {"a name met again later in the section",
         {"menu1=\"a\"", "menu2=b", "MENU1=c"},
         {"menu1=a", "menu2=b"},
         {"menu1=\"a\"", "menu2=b"}},
        {"a note between the lines",
         {"menu1=\"a\"", "; note", "menu2=\"b\""},
         {"menu1=a", "menu2=b"},
         {"menu1=\"a\"", "menu2=\"b\"", "; note"}},
        {"a name with blanks around it, given by the tree as read",
         {"menu1 =a", "cmd2=x"},
         {"menu1 =a"},
         {"menu1 =a", "cmd2=x"}},
        {"lines moved",
         {"menu1=\"a\"", "menu2=\"b\""},
         {"menu1=b", "menu2=a"},
         {"menu1=b", "menu2=a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(MenuSectionLines(c.tree, c.old), c.written);
    }
}

} // namespace
} // namespace qorrin::test

namespace qorrin::test {
namespace {

// Usercmd.ini saved from the document while another program writes it too.
class UserCommandSave : public MenuDocumentTest {
protected:
    void SetUp() override
    {
        MenuDocumentTest::SetUp();
        program.defaultStrings.insert(512, QStringLiteral("Total Commander Extended Commands"));
        // Kept before WincmdIni is pointed at the sandbox; TearDown puts it back before the base
        // class cleans up.
        saved = WincmdIni;
        WincmdIni = put(QStringLiteral("TC\\wincmd.ini"), "[Configuration]\r\nMainMenu=WCMD_DEU.MNU\r\n");
        put(QStringLiteral("TC\\Language\\WCMD_DEU.ini"), "[em_c]\r\ncmd=c.exe\r\n");
    }
    void TearDown() override
    {
        WincmdIni = saved;
        MenuDocumentTest::TearDown();
    }
    std::unique_ptr<MenuDocument> load(const QByteArray& usercmd)
    {
        // The command file is written before the load, which finds it beside the wincmd.ini named
        // by WincmdIni.
        put(QStringLiteral("TC\\Usercmd.ini"), usercmd);
        auto doc = document(3);
        doc->ResetNodeKeyCounter();
        doc->LoadExtendedCommandFiles(WincmdIni, false, false);
        return doc;
    }
    // The record of the command of that name under Usercmd.ini.
    static MenuItemRecord* record(MenuDocument& doc, const QString& name)
    {
        // Goes by caption because a command's key depends on its place in the file. An unknown
        // name gives a null pointer, so callers ask only for names they have loaded.
        for (Node n = doc.Tree.node(QStringLiteral("Usercmd.ini"))->child(); n; n = n->next())
            if (doc.Caption(n) == name)
                return &doc.MenuItems[doc.FindItemIndex(n->key())];
        return nullptr;
    }
    // The commands under Usercmd.ini as "name:cmd" in tree order.
    static QStringList shown(MenuDocument& doc)
    {
        QStringList out;
        // Shows order as well as content, so a command put back in the wrong place is noticed. A
        // command without a cmd line shows the not-found marker.
        for (Node n = doc.Tree.node(QStringLiteral("Usercmd.ini"))->child(); n; n = n->next())
            out << doc.Caption(n) + QLatin1Char(':') + doc.MenuItems[doc.FindItemIndex(n->key())].Cmd;
        return out;
    }
    QByteArray usercmd() { return sandbox.readFile(QStringLiteral("c/TC/Usercmd.ini")); }
    // Needed beside usercmd(), because a deleted file and an emptied one are separate cases.
    bool usercmdExists() { return QFile::exists(sandbox.path(QStringLiteral("c/TC/Usercmd.ini"))); }
    QString saved;
};

const QByteArray kUsercmd = "[em_a]\r\ncmd=a.exe\r\nparam=/p\r\n[em_b]\r\ncmd=b.exe\r\n";

TEST_F(UserCommandSave, AnotherProgramsChangeAsOneTable)
{
    struct Case {
        const char* what;
        std::function<void()> theirs; // before the save
        std::vector<Answer> answers;                  // to the questions, in order
        // Called while a question is open, with its number from 0, to change the file between the
        // question and the answer.
        std::function<void(int)> during; // at the question n
        bool saved;
        QByteArray file;      // after the save (empty: no file)
        QStringList document; // "name:cmd" under Usercmd.ini after the save
    };
    auto write = [this](const QByteArray& bytes) {
        // The bytes are copied into the function, which runs later, after the document has been
        // loaded and edited.
        return [this, bytes] { put(QStringLiteral("TC\\Usercmd.ini"), bytes); };
    };
    auto remove = [this] { ASSERT_TRUE(QFile::remove(sandbox.path(QStringLiteral("c/TC/Usercmd.ini")))); };
    QByteArray theirs = kUsercmd;
    theirs.replace("cmd=a.exe", "cmd=theirs.exe");
    QByteArray lf = kUsercmd;
    lf.replace("\r\n", "\n");
    // Our edit is the same each time: the command of em_a becomes mine.exe. A question comes only
    // if the other side changed that command or the file is gone or empty; new line ends alone ask
    // nothing, and our change is then written with those line ends. After a deletion OK writes
    // both commands, not just the edited one. Another command changed during the question is taken
    // over without asking, since we left it alone.
    const Case cases[] = {
        {"the same key, overwrite", write(theirs), {Answer::Yes}, {}, true,
         "[em_a]\r\ncmd=mine.exe\r\nparam=/p\r\n[em_b]\r\ncmd=b.exe\r\n", {"em_a:mine.exe", "em_b:b.exe"}},
        {"the same key, keep theirs: the window shows theirs", write(theirs), {Answer::No}, {}, true, theirs,
         {"em_a:theirs.exe", "em_b:b.exe"}},
        {"the same key, cancel", write(theirs), {Answer::Cancel}, {}, false, theirs, {"em_a:mine.exe", "em_b:b.exe"}},
        {"only line ends rewritten: no question, the file keeps its form", write(lf), {}, {}, true,
         "[em_a]\ncmd=mine.exe\nparam=/p\n[em_b]\ncmd=b.exe\n", {"em_a:mine.exe", "em_b:b.exe"}},
        {"deleted, OK writes the whole document",
         remove, {Answer::OK}, {},
         true, "[em_a]\r\ncmd=mine.exe\r\nparam=/p\r\n[em_b]\r\ncmd=b.exe\r\n", {"em_a:mine.exe", "em_b:b.exe"}},
        {"deleted, cancel", remove,
         {Answer::Cancel}, {}, false, {}, {"em_a:mine.exe", "em_b:b.exe"}},
        {"emptied, OK writes the whole document", write(""), {Answer::OK}, {}, true,
         "[em_a]\r\ncmd=mine.exe\r\nparam=/p\r\n[em_b]\r\ncmd=b.exe\r\n", {"em_a:mine.exe", "em_b:b.exe"}},
        {"another key changed during the question: kept, not asked again", write(theirs), {Answer::No},
         [this](int) {
             QByteArray late = kUsercmd;
             late.replace("cmd=a.exe", "cmd=theirs.exe").replace("cmd=b.exe", "cmd=late.exe");
             put(QStringLiteral("TC\\Usercmd.ini"), late);
         },
         true, "[em_a]\r\ncmd=theirs.exe\r\nparam=/p\r\n[em_b]\r\ncmd=late.exe\r\n", {"em_a:theirs.exe", "em_b:late.exe"}},
        {"the same key changed again during the question: asked again", write(theirs), {Answer::Yes, Answer::No},
         [this](int n) {
             // Only the first question brings a further change. The second answer then meets the
             // same file it was asked about, and the save can end.
             if (n == 0) {
                 QByteArray again = kUsercmd;
                 put(QStringLiteral("TC\\Usercmd.ini"), again.replace("cmd=a.exe", "cmd=again.exe"));
             }
         },
         true, "[em_a]\r\ncmd=again.exe\r\nparam=/p\r\n[em_b]\r\ncmd=b.exe\r\n", {"em_a:again.exe", "em_b:b.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = load(kUsercmd);
        record(*doc, QStringLiteral("em_a"))->Cmd = QStringLiteral("mine.exe");
        // Runs after our edit and before the save, so both sides have moved away from what was
        // read.
        c.theirs();
        std::vector<SectionClash> asked;
        doc->Ask = [&](const SectionClash& clash) {
            // The number is taken before the clash is stored, so it is 0 for the first question
            // and also picks the answer.
            const int n = int(asked.size());
            asked.push_back(clash);
            if (c.during)
                c.during(n);
            // Yes and OK both overwrite. A question beyond the listed answers is cancelled, so an
            // unexpected one ends the save and shows up in the counts.
            return n < int(c.answers.size()) ? (c.answers[size_t(n)] == Answer::Yes || c.answers[size_t(n)] == Answer::OK
                                                    ? ClashAnswer::Overwrite
                                                : c.answers[size_t(n)] == Answer::No ? ClashAnswer::KeepTheirs
                                                                                     : ClashAnswer::Cancel)
                                             : ClashAnswer::Cancel;
        };
        EXPECT_EQ(doc->SaveExtendedCommands(), c.saved);
        EXPECT_EQ(asked.size(), c.answers.size());
        if (!asked.empty()) {
            // The kind of change expected is read from the beginning of the case's text. A case
            // that deletes or empties the file must keep "deleted" or "emptied" as its first word.
            const bool gone = QByteArray(c.what).startsWith("deleted") || QByteArray(c.what).startsWith("emptied");
            EXPECT_EQ(asked[0].What, !gone                                     ? OtherChange::Entries
                                     : QByteArray(c.what).startsWith("deleted") ? OtherChange::FileDeleted
                                                                                : OtherChange::FileEmptied);
            // The command is asked about by its name, each version with the key that tells it apart.
            if (!gone) {
                EXPECT_EQ(asked[0].Entries.at(0).Name, QStringLiteral("em_a"));
                EXPECT_TRUE(asked[0].Entries.at(0).OursDetail.contains(QStringLiteral("command \"mine.exe\"")));
            }
        }
        if (c.file.isEmpty())
            EXPECT_FALSE(usercmdExists());
        else
            EXPECT_EQ(usercmd(), c.file);
        // The document must agree with the file after a save that kept theirs, and must still hold
        // our edit after a cancelled one.
        EXPECT_EQ(shown(*doc), c.document);
        if (!c.saved)
            continue;
        // A second save, after an edit elsewhere, keeps what the first one decided.
        const QByteArray before = usercmd();
        // em_b is the last section, so its new line is expected at the very end of the file, with
        // the line ends the file has by now.
        record(*doc, QStringLiteral("em_b"))->Menu = QStringLiteral("tip");
        asked.clear();
        EXPECT_TRUE(doc->SaveExtendedCommands());
        // The first answer has become the new common state. If the document still compared with
        // what it first read, it would ask about em_a again.
        EXPECT_TRUE(asked.empty());
        QByteArray expected = before;
        const QByteArray end = before.contains("\r\n") ? "\r\n" : "\n";
        expected.append("menu=tip" + end);
        EXPECT_EQ(usercmd(), expected);
    }
}

// The host knows a command by its name and reads the first section of a
// name: two commands the sides gave one name are one entry, whichever side
// added or renamed them.
TEST_F(UserCommandSave, OneNameFromBothSidesIsOneCommand)
{
    using Edit = std::function<void(MenuDocument&)>;
    auto add = [](const char* name, const char* cmd, bool first) -> Edit {
        // The record is made first and filled through its index, and then the node is added under
        // the same key. With first set, the node goes before the other commands, so its place
        // differs from the one the other program gave it.
        return [=](MenuDocument& doc) {
            const Node file = doc.Tree.node(QStringLiteral("Usercmd.ini"));
            const QString key = QStringLiteral("new_") + QLatin1String(name);
            doc.NewItemRecord(key, QLatin1String(name));
            MenuItemRecord& r = doc.MenuItems[doc.MenuItemsCount];
            r.Cmd = QLatin1String(cmd);
            // The name goes into the record as well as onto the node, so the new command has its
            // whole caption there.
            r.WholeCaption = QLatin1String(name);
            const Node node = first ? doc.Tree.add(file->child(), platform::ui::Relation::Previous, key, QLatin1String(name))
                                    : doc.Tree.add(file, platform::ui::Relation::Child, key, QLatin1String(name));
            node->setTag(QStringLiteral("t2"));
        };
    };
    auto rename = [](const char* from, const char* to) -> Edit {
        return [=](MenuDocument& doc) {
            for (Node n = doc.Tree.node(QStringLiteral("Usercmd.ini"))->child(); n; n = n->next())
                if (doc.Caption(n) == QLatin1String(from))
                    doc.SetCaption(n, QLatin1String(to));
        };
    };
    auto replace = [](const char* name, Edit add) -> Edit {
        return [=](MenuDocument& doc) {
            for (Node n = doc.Tree.node(QStringLiteral("Usercmd.ini"))->child(); n; n = n->next())
                if (doc.Caption(n) == QLatin1String(name)) {
                    doc.Tree.remove(n);
                    // The removed node must not be asked for its next one, so the loop ends here.
                    break;
                }
            add(doc);
        };
    };
    const QByteArray theirsAdd = kUsercmd + "[em_new]\r\ncmd=theirs.exe\r\nparam=/t\r\n";
    const QByteArray theirsRenameB = "[em_a]\r\ncmd=a.exe\r\nparam=/p\r\n[em_new]\r\ncmd=b.exe\r\n";
    const QByteArray theirsRenameBToX = "[em_a]\r\ncmd=a.exe\r\nparam=/p\r\n[em_x]\r\ncmd=b.exe\r\n";
    const QByteArray noCmd = "[em_a]\r\nmenu=tip a\r\n[em_b]\r\ncmd=b.exe\r\n";
    // For a command that has no cmd line at all.
    const QString absent = QStringLiteral("em_x:") + DataNotFoundString;
    // The name, then our version and theirs. The details name the keys in which the two differ,
    // with an empty value where one side has none; keys that agree are left out.
    const QString bothAdd = QStringLiteral("em_new: \"em_new\", command \"mine.exe\", parameters \"\" / \"em_new\", command "
                                           "\"theirs.exe\", parameters \"/t\"");
    struct Row {
        const char* what;
        QByteArray read;
        Edit mine;
        QByteArray theirs;
        QStringList asked; // the entries of the question (none: not asked)
        // Rows that expect no question have Cancel here. If one were asked after all, the save
        // would fail and so would the test.
        Answer answer;
        bool saved;
        QByteArray file;      // after the save
        QStringList document; // "name:cmd" under Usercmd.ini after the save
    };
    // Equal content under one name merges without a question, and the file's spelling and place
    // win, as with EM_NEW. With different content our answer leaves a single section. If a rename
    // loses, the renamed command is not lost: when theirs wins, our em_b keeps its old name beside
    // their em_new, and when ours wins, their renamed em_b gets its old name back. Deleting em_b
    // and adding it again counts as a deletion, so our side of that question is empty.
    const Row rows[] = {
        {"both add it with the same keys, each elsewhere and in another case: once, as the file has it", kUsercmd,
         add("em_new", "n.exe", true), kUsercmd + "[EM_NEW]\r\ncmd=n.exe\r\n", {}, Answer::Cancel, true,
         kUsercmd + "[EM_NEW]\r\ncmd=n.exe\r\n", {"em_a:a.exe", "em_b:b.exe", "EM_NEW:n.exe"}},
        {"both add it with other keys, ours", kUsercmd, add("em_new", "mine.exe", false), theirsAdd, {bothAdd},
         Answer::Yes, true, kUsercmd + "[em_new]\r\ncmd=mine.exe\r\n", {"em_a:a.exe", "em_b:b.exe", "em_new:mine.exe"}},
        {"both add it with other keys, theirs", kUsercmd, add("em_new", "mine.exe", false), theirsAdd, {bothAdd},
         Answer::No, true, theirsAdd, {"em_a:a.exe", "em_b:b.exe", "em_new:theirs.exe"}},
        {"both add it with other keys, cancel", kUsercmd, add("em_new", "mine.exe", false), theirsAdd, {bothAdd},
         Answer::Cancel, false, theirsAdd, {"em_a:a.exe", "em_b:b.exe", "em_new:mine.exe"}},
        {"we rename em_b to the name they added, ours: theirs goes", kUsercmd, rename("em_b", "em_new"), theirsAdd,
         {"em_new: \"em_new\", command \"b.exe\", parameters \"\" / \"em_new\", command \"theirs.exe\", parameters \"/t\""},
         Answer::Yes, true, "[em_a]\r\ncmd=a.exe\r\nparam=/p\r\n[em_new]\r\ncmd=b.exe\r\n", {"em_a:a.exe", "em_new:b.exe"}},
        {"we rename em_b to the name they added, theirs: em_b keeps its name", kUsercmd, rename("em_b", "em_new"), theirsAdd,
         {"em_new: \"em_new\", command \"b.exe\", parameters \"\" / \"em_new\", command \"theirs.exe\", parameters \"/t\""},
         Answer::No, true, theirsAdd, {"em_a:a.exe", "em_b:b.exe", "em_new:theirs.exe"}},
        {"they rename em_b to the name we added, ours: em_b gets its name back", kUsercmd, add("em_new", "mine.exe", false),
         theirsRenameB, {"em_new: \"em_new\", command \"mine.exe\" / \"em_new\", command \"b.exe\""}, Answer::Yes, true,
         kUsercmd + "[em_new]\r\ncmd=mine.exe\r\n", {"em_a:a.exe", "em_b:b.exe", "em_new:mine.exe"}},
        {"they rename em_b to the name we added, theirs: ours goes", kUsercmd, add("em_new", "mine.exe", false),
         theirsRenameB, {"em_new: \"em_new\", command \"mine.exe\" / \"em_new\", command \"b.exe\""}, Answer::No, true,
         theirsRenameB, {"em_a:a.exe", "em_new:b.exe"}},
        {"they rename em_b to the name we added, the same keys: once, nothing asked", kUsercmd,
         add("em_new", "b.exe", true), theirsRenameB, {}, Answer::Cancel, true, theirsRenameB,
         {"em_a:a.exe", "em_new:b.exe"}},
        // Our new em_b is new, not the one read: our deletion of that one
        // against their change is asked about, and either answer leaves
        // one em_b (theirs kept is one command with ours, as the file has it).
        {"we delete em_b and add it anew with the keys they gave it, mine: once", kUsercmd,
         replace("em_b", add("em_b", "b2.exe", true)), QByteArray(kUsercmd).replace("b.exe", "b2.exe"),
         {"em_b: \"\" / \"em_b\", command \"b2.exe\""}, Answer::Yes, true,
         "[em_b]\r\ncmd=b2.exe\r\n[em_a]\r\ncmd=a.exe\r\nparam=/p\r\n", {"em_b:b2.exe", "em_a:a.exe"}},
        {"we delete em_b and add it anew with the keys they gave it, theirs: once", kUsercmd,
         replace("em_b", add("em_b", "b2.exe", true)), QByteArray(kUsercmd).replace("b.exe", "b2.exe"),
         {"em_b: \"\" / \"em_b\", command \"b2.exe\""}, Answer::No, true,
         QByteArray(kUsercmd).replace("b.exe", "b2.exe"), {"em_a:a.exe", "em_b:b2.exe"}},
        {"each renames another command to one name, ours", kUsercmd, rename("em_a", "em_x"), theirsRenameBToX,
         {"em_x: \"em_x\", command \"a.exe\", parameters \"/p\" / \"em_x\", command \"b.exe\", parameters \"\""},
         Answer::Yes, true, "[em_x]\r\ncmd=a.exe\r\nparam=/p\r\n[em_b]\r\ncmd=b.exe\r\n", {"em_x:a.exe", "em_b:b.exe"}},
        {"each renames another command to one name, theirs", kUsercmd, rename("em_a", "em_x"), theirsRenameBToX,
         {"em_x: \"em_x\", command \"a.exe\", parameters \"/p\" / \"em_x\", command \"b.exe\", parameters \"\""},
         Answer::No, true, theirsRenameBToX, {"em_a:a.exe", "em_x:b.exe"}},
        {"both rename a command without cmd= alike: once, nothing asked", noCmd, rename("em_a", "em_x"),
         "[em_x]\r\nmenu=tip a\r\n[em_b]\r\ncmd=b.exe\r\n", {}, Answer::Cancel, true,
         "[em_x]\r\nmenu=tip a\r\n[em_b]\r\ncmd=b.exe\r\n", {absent, "em_b:b.exe"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto doc = load(row.read);
        // Our edit comes before the other program's file is written, so the document has not seen
        // that file when it saves.
        row.mine(*doc);
        put(QStringLiteral("TC\\Usercmd.ini"), row.theirs);
        QStringList asked;
        doc->Ask = [&](const SectionClash& clash) {
            EXPECT_EQ(clash.What, OtherChange::Entries);
            // One line for each entry of each question, so the comparison below also shows an
            // entry too many or a question asked twice.
            for (const ClashEntry& e : clash.Entries)
                asked << e.Name + QStringLiteral(": \"") + e.Ours + QLatin1Char('"') + e.OursDetail + QStringLiteral(" / \"")
                             + e.Theirs + QLatin1Char('"') + e.TheirsDetail;
            return row.answer == Answer::Yes  ? ClashAnswer::Overwrite
                   : row.answer == Answer::No ? ClashAnswer::KeepTheirs
                                              : ClashAnswer::Cancel;
        };
        EXPECT_EQ(doc->SaveExtendedCommands(), row.saved);
        EXPECT_EQ(asked, row.asked);
        EXPECT_EQ(usercmd(), row.file);
        EXPECT_EQ(shown(*doc), row.document);
        if (!row.saved)
            continue;
        // A second save, after an edit of the last command, keeps what the
        // first one decided and asks nothing.
        asked.clear();
        // Each table row that is saved leaves at least two commands, so there is a first one to
        // start from.
        Node last = doc->Tree.node(QStringLiteral("Usercmd.ini"))->child();
        while (last->next())
            last = last->next();
        doc->MenuItems[doc->FindItemIndex(last->key())].Menu = QStringLiteral("tip");
        EXPECT_TRUE(doc->SaveExtendedCommands());
        EXPECT_TRUE(asked.isEmpty());
        // The last command in the tree is also the last section in the file, so its new line
        // simply follows what the first save wrote. A difference here means that the second save
        // undid part of the answer.
        EXPECT_EQ(usercmd(), row.file + "menu=tip\r\n");
    }
}

} // namespace
} // namespace qorrin::test
