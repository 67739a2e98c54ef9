/*
 * Checks that menu files read into a node tree and write back byte for byte, and that bad lines,
 * unreadable files and failed saves are reported without losing data. A typical test encodes lines
 * into bytes, lets menuFile store them under a path, reads that path with ParseMenuFile and
 * compares dump(), which gives one row per node, indented two blanks per level. The way back is
 * checked through BuildLines for the text and SaveMenuFile with bytesOf for the bytes. The
 * fixture's window records the calls the document makes, and its script answers message boxes, so
 * an expected message must be queued before the call that shows it. SaveMode and the global
 * gblnUseUtf8 outlive a single read, so the table loops set them for each row.
 */
#include "drusk/tests/DruskFixture.h"

#include "common/mShortCaption.h"
#include "platform/core/codec.h"
#include "platform/core/fileio.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using orvane::test::DruskFixture;
using platform::ui::Answer;

// The two forms with a mark, Utf8Bom and Utf16, are recognised while gblnUseUtf8 is false. Utf8
// carries no mark, so a row with it and text beyond ASCII has to set that flag, or the bytes would
// be read as ANSI.
enum class Enc { Ansi, Utf8, Utf8Bom, Utf16 };

// Lines in the writer's form: each followed by CR LF, in the encoding.
QByteArray Encode(const QStringList& lines, Enc enc)
{
    // The last line gets its CR LF too, and an empty list gives an empty text. The byte order mark
    // is still added then, so only the Ansi and Utf8 forms turn an empty list into zero bytes.
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    switch (enc) {
    case Enc::Ansi: return *platform::Codec::systemAnsi()->encode(text, nullptr);
    case Enc::Utf8: return text.toUtf8();
    case Enc::Utf8Bom: return "\xEF\xBB\xBF" + text.toUtf8();
    // The length is given because the mark is two raw bytes, FF FE, and utf16le() supplies only
    // the text's own bytes, so the mark has to be put in front here.
    case Enc::Utf16: return QByteArray("\xFF\xFE", 2) + *platform::Codec::utf16le()->encode(text, nullptr);
    }
    // Every enumerator returns above; this only gives the function a value for an Enc outside the
    // enumeration.
    return {};
}

// The worked example: cm_SelectAll for a catalogue command, a command the
// catalogue does not hold, an empty menu, the markers and a comment block.
const QStringList kWorkedExample = {
    "POPUP \"&Files\"",
    "    MENUITEM \"&Mark\", cm_SelectAll",
    "    MENUITEM SEPARATOR",
    "    POPUP \"&Net\"",
    "        MENUITEM \"Sho&w\", cd c:\\; x",
    "    END_POPUP",
    "    POPUP \"&Commands\"",
    "    END_POPUP",
    "",
    "END_POPUP",
    "",
    "STARTMENU",
    "",
    "HELP_BREAK",
    "",
    "POPUP \"&Help\"",
    "END_POPUP",
    "",
    "",
    ";a comment",
};

TEST_F(DruskFixture, WorkedExampleReadsIntoItsTree)
{
    // Stored as ANSI, the example needs no flag set first: all its characters are ASCII.
    const QString file = menuFile(Encode(kWorkedExample, Enc::Ansi));
    ASSERT_TRUE(document.ParseMenuFile(file));
    // A catalogue command shows as "=" and its name, an unknown one as "x" and its text as read.
    // The blank lines and END_POPUP leave no node, and the plain comment at the end gets a block
    // node "Comments" made for it.
    EXPECT_EQ(dump(), QStringList({
                          "popup:&Files",
                          "  command:&Mark =cm_SelectAll",
                          "  MENUITEM SEPARATOR:--------------------------------",
                          "  popup:&Net",
                          "    command:Sho&w xcd c:\\; x",
                          "  popup:&Commands",
                          "STARTMENU:STARTMENU",
                          "HELP_BREAK:Help_Break",
                          "popup:&Help",
                          "cb:Comments",
                          "  ci:a comment",
                      }));
    // The root is made by the reader and stands for no line of the file, which is why BuildLines
    // never gives it back.
    EXPECT_EQ(document.mtvRootNode->text(), "Total Commander Main Menu");
    EXPECT_EQ(document.mtvRootNode->tag().toString(), "root");
    EXPECT_TRUE(document.mtvRootNode->expanded());
    // The first top-level menu is selected and clicked; counts follow; the
    // save mode comes from the first command.
    EXPECT_EQ(document.mtvSelectedNode->text(), "&Files");
    EXPECT_EQ(tree.selectedItem(), document.mtvSelectedNode);
    // The whole list is compared, so the order counts as well: the click on the selected menu
    // comes before the counts and the save button. The example has 20 lines; the progress is
    // opened with 19, the index of the last one counted from 0, and is stepped 20 times.
    EXPECT_EQ(window.calls, QStringList({"progress Reading menu... Please wait. 19", "click &Files", "counts",
                                         "save button", "finish"}));
    EXPECT_EQ(window.progressSteps, 20);
    EXPECT_EQ(document.SaveMode, 1);

    // Keys: "cm_", the counter, ";" and the row for commands, an "x" key with
    // the text as read; the counter skips one for every command item.
    const auto mark = document.mtvRootNode->child()->child();
    // Traced through the example: the root takes 1, "&Files" takes 2, "&Mark" skips 3 and takes 4.
    // The separator takes 5, "&Net" 6, and "Sho&w" skips 7 and takes 8, hence the "xcm_8" below.
    EXPECT_EQ(mark->key(), QStringLiteral("cm_4;%1").arg(catalogue.FindCommand("cm_SelectAll")));
    EXPECT_EQ(document.mtvRootNode->key(), "cm_1;");
    // Nodes are numbered from 1 in the order they were added, the root included: root, "&Files",
    // "&Mark", separator, "&Net", "Sho&w".
    EXPECT_EQ(tree.node(6)->key(), "xcm_8;cd c:\\; x");
    // What follows the semicolon in an "x" key is command text, not a row number, so -1 says there
    // is no catalogue row to look up.
    EXPECT_EQ(drusk::NodeKeyRow(tree.node(6)->key()), -1);
}

// One file and the settings it is read and written under. The rows fill the fields by position, so
// a new field belongs at the end; put in the middle, it would silently shift the values of the
// rows that go past it.
struct RoundTrip {
    const char* what;
    QStringList lines;
    Enc enc = Enc::Ansi;
    int commentsInGroup = 1;
    int indentSpaces = 4;
    int indentComments = 0;
    bool useUtf8 = false;
    // Compared after reading and then used for the save: 1 writes names, 2 decimal numbers, 3
    // hexadecimal numbers with a "$".
    int saveMode = 1; // what the reader detects
};

TEST_F(DruskFixture, FilesInTheWritersFormWriteBackByteForByte)
{
    // The tail "Enc::Ansi, 1, 4, 0, false, 2" reads as one comment group setting, indentation 4,
    // comments not indented, no UTF-8 flag, save mode 2. In the decimal row em_notes comes first
    // but does not decide the mode; 303 does, giving 2. The hexadecimal row holds the same command
    // as $12F, since 0x12F is 303, and gives 3.
    const std::vector<RoundTrip> rows = {
        {"worked example", kWorkedExample},
        {"empty file", {}},
        {"empty menus, indentation 2",
         {"POPUP \"&A\"", "END_POPUP", "", "", "POPUP \"&B\"", "  POPUP \"&Inner\"", "  END_POPUP", "",
          "  MENUITEM \"&T\", cm_SrcTree", "END_POPUP"},
         Enc::Ansi, 1, 2},
        {"markers",
         {"POPUP \"&Start\"", "", "    STARTMENU", "END_POPUP", "", "HELP_BREAK", "", "POPUP \"&Help\"",
          "    MENUITEM \"&About\", cm_About", "END_POPUP"}},
        {"a menu captioned like the root",
         {"POPUP \"Total Commander Main Menu\"", "    MENUITEM \"&About\", cm_About", "END_POPUP"}},
        {"comment blocks",
         {";... Header", ";first", ";...dots inside", "", "POPUP \"&Files\"", "    MENUITEM \"&Tree\", cm_SrcTree",
          ";plain run", ";second", "    MENUITEM SEPARATOR", "END_POPUP", "", ";last block", "", "POPUP \"&Z\"", "END_POPUP",
          "", "", ";... Comments", ";...a line with dots", "", "POPUP \"&Y\"", "END_POPUP", "", "", ";... Comments"}},
        {"comment blocks, comments indented",
         {";... Header", "    ;first", "", "POPUP \"&Files\"", "    MENUITEM \"&Tree\", cm_SrcTree",
          "        ;plain run", "END_POPUP", "", "    ;last block"},
         Enc::Ansi, 1, 4, 1},
        {"comment lines without blocks",
         {";top", ";...not a header", "", "POPUP \"&Files\"", ";inside", "    MENUITEM \"&Tree\", cm_SrcTree",
          "END_POPUP"},
         Enc::Ansi, 0},
        {"captions with commas, inner quotes and \\t",
         {"POPUP \"a, \"b\" c\"", "    MENUITEM \"x, \"y\"\\tCtrl+T\", cm_SrcTree", "    MENUITEM \"\", cm_SrcLong",
          "END_POPUP"}},
        {"commands the catalogue does not hold",
         {"POPUP \"&X\"", "    MENUITEM \"Go\", cd c:\\my dir;x", "    MENUITEM \"Num\", 99999",
          "    MENUITEM \"Hex\", $FFFFF", "    MENUITEM \"Em\", em_unknown", "    MENUITEM \"Tree\", 303",
          "END_POPUP"},
         Enc::Ansi, 1, 4, 0, false, 2},
        {"decimal mode",
         {"POPUP \"&X\"", "    MENUITEM \"u\", em_notes", "    MENUITEM \"a\", 303", "    MENUITEM \"b\", 300",
          "END_POPUP"},
         Enc::Ansi, 1, 4, 0, false, 2},
        {"hexadecimal mode",
         {"POPUP \"&X\"", "    MENUITEM \"a\", $12F", "    MENUITEM \"u\", em_notes", "    MENUITEM \"b\", $12C",
          "END_POPUP"},
         Enc::Ansi, 1, 4, 0, false, 3},
        {"ANSI beyond ASCII", {"POPUP \"Gr\u00F6\u00DFe \u20AC\"", "    MENUITEM \"\u00E9\", cm_SrcTree", "END_POPUP"}},
        {"UTF-8 with the mark",
         {"POPUP \"\u8000 \u00E9\"", "    MENUITEM \"\U0001F600\", cm_SrcTree", "END_POPUP"}, Enc::Utf8Bom},
        {"UTF-8 without the mark",
         {"POPUP \"\u8000 \u00E9\"", "    MENUITEM \"\U0001F600\", cm_SrcTree", "END_POPUP"}, Enc::Utf8, 1, 4, 0,
         true},
        {"UTF-16 LE", {"POPUP \"\u8000\"", "    MENUITEM \"\U0001F600\", cm_SrcTree", "END_POPUP"}, Enc::Utf16},
    };
    for (const RoundTrip& row : rows) {
        SCOPED_TRACE(row.what);
        // One document serves all the rows, so each setting is written for every row, defaults
        // included; otherwise a row would inherit the indentation or the flag of the row before
        // it.
        document.Settings.CommentsInGroup = row.commentsInGroup;
        document.Settings.IndentSpaces = row.indentSpaces;
        setIndentComments(row.indentComments);
        drusk::gblnUseUtf8 = row.useUtf8;
        // A file without a deciding command leaves SaveMode alone. Without this line the empty
        // file, which expects 1, would be judged by the mode the previous row left behind.
        document.SaveMode = 1;

        const QByteArray bytes = Encode(row.lines, row.enc);
        const QString file = menuFile(bytes);
        ASSERT_TRUE(document.ParseMenuFile(file));
        EXPECT_EQ(document.SaveMode, row.saveMode);
        // The flag has to go back to false as well: the plain UTF-8 row follows the one with the
        // mark, and would fail if the flag stuck.
        EXPECT_EQ(drusk::gblnHadUtf8Mark, row.enc == Enc::Utf8Bom);
        EXPECT_EQ(document.BuildLines(), row.lines);
        // A second, empty file takes the save, so the comparison below can't pass merely because
        // the source file was left untouched.
        const QString copy = menuFile({});
        ASSERT_EQ(document.SaveMenuFile(copy, document.SaveMode), drusk::SaveOutcome::Saved);
        EXPECT_EQ(bytesOf(copy), bytes);
    }
}

TEST_F(DruskFixture, EveryCatalogueCommandIsWrittenInTheOneSaveMode)
{
    // The five commands cover each spelling: a user command, a name in lower case, a decimal
    // number, a hexadecimal number and free text. cm_srctree is the first that decides, which
    // makes the mode 1 although numbers follow.
    const QString file = menuFile(Encode({"POPUP \"&X\"", "MENUITEM SEPARATOR", "MENUITEM \"u\", em_notes",
                                          "MENUITEM \"a\", cm_srctree", "MENUITEM \"b\", 301",
                                          "MENUITEM \"c\", $12E", "MENUITEM \"x\", cd ..", "END_POPUP"},
                                         Enc::Ansi));
    ASSERT_TRUE(document.ParseMenuFile(file));
    EXPECT_EQ(document.SaveMode, 1); // em_ and separators do not decide
    // In the file's own mode each command stays as written; another mode
    // spells every catalogue command anew.
    const std::vector<std::pair<int, QStringList>> modes = {
        {1, {"em_notes", "cm_srctree", "301", "$12E", "cd .."}},
        {2, {"em_notes", "303", "301", "302", "cd .."}},
        {3, {"em_notes", "$12F", "$12D", "$12E", "cd .."}},
    };
    // All three saves work on the one tree read above. In mode 2 cm_srctree becomes 303 and $12E
    // becomes 302, while 301 already fits; in mode 3 301 becomes $12D. The user command and the
    // free text have no other spelling and stay the same in each mode.
    for (const auto& [mode, commands] : modes) {
        const QString out = menuFile({});
        ASSERT_EQ(document.SaveMenuFile(out, mode), drusk::SaveOutcome::Saved);
        const QStringList expected = {"POPUP \"&X\"",
                                      "MENUITEM SEPARATOR",
                                      "MENUITEM \"u\", " + commands[0],
                                      "MENUITEM \"a\", " + commands[1],
                                      "MENUITEM \"b\", " + commands[2],
                                      "MENUITEM \"c\", " + commands[3],
                                      "MENUITEM \"x\", " + commands[4],
                                      "END_POPUP"};
        // The lines inside the menu come back without indentation, as they were read: saving in
        // another mode changes the commands and not the spacing.
        EXPECT_EQ(bytesOf(out), Encode(expected, Enc::Ansi)) << mode;
        EXPECT_EQ(document.SaveMode, mode);
    }
}

// One input, the tree it should give and the messages it should cause. An empty tree also makes
// the test check that the document holds nothing but its root.
struct ReaderCase {
    const char* what;
    QByteArray bytes;
    bool useUtf8 = false;
    QStringList tree;
    // The one message about the invalid lines: a part of it and the answer.
    std::vector<std::pair<QString, Answer>> invalid = {};
    // False where the answer is Cancel: ParseMenuFile then returns false and a new document takes
    // the place of the half-read one.
    bool completed = true;
};

TEST_F(DruskFixture, ReaderCases)
{
    const QStringList menuA = {"popup:&A", "  command:t =cm_SrcTree"};
    const std::vector<ReaderCase> rows = {
        {"keyword case",
         "popup \"&A\"\r\nMenuitem \"t\", CM_SRCTREE\r\nmenuitem separator\r\nstartmenu\r\nhelp_break\r\nEnd_Popup\r\n",
         false,
         {"popup:&A", "  command:t =cm_SrcTree", "  MENUITEM SEPARATOR:--------------------------------",
          "  STARTMENU:STARTMENU", "  HELP_BREAK:Help_Break"}},
        {"two blanks in MENUITEM  SEPARATOR",
         "POPUP \"&A\"\r\n  MENUITEM  SEPARATOR\r\nMENUITEM \"t\", cm_SrcTree\r\nEND_POPUP\r\n", false, menuA,
         {{"Line: 2\r\nMENUITEM  SEPARATOR\r\n", Answer::OK}}},
        {"MENUITEM without its opening quote",
         "POPUP \"&A\"\r\nMENUITEM Tree\", cm_SrcTree\r\nMENUITEM \"t\", cm_SrcTree\r\nEND_POPUP\r\n", false, menuA,
         {{"Line: 2\r\nMENUITEM Tree\", cm_SrcTree", Answer::OK}}},
        {"MENUITEM without a command after its caption",
         "POPUP \"&A\"\r\nMENUITEM \"a\"\r\nMENUITEM \"a, b\"\r\nMENUITEM \"t\", cm_SrcTree\r\nEND_POPUP\r\n", false, menuA,
         {{"Line: 2\r\nMENUITEM \"a\"\r\n\r\nLines that are not menu lines: 2.", Answer::OK}}},
        {"END_POPUP at the top level",
         "END_POPUP\r\nPOPUP \"&A\"\r\nMENUITEM \"t\", cm_SrcTree\r\nEND_POPUP\r\nEND_POPUP\r\nHELP_BREAK\r\n", false,
         {"popup:&A", "  command:t =cm_SrcTree", "HELP_BREAK:Help_Break"},
         {{"Line: 1\r\nEND_POPUP\r\n\r\nLines that are not menu lines: 2.", Answer::OK}}},
        {"unclosed POPUP", "POPUP \"&A\"\r\nPOPUP \"&B\"\r\nMENUITEM \"t\", cm_SrcTree", false,
         {"popup:&A", "  popup:&B", "    command:t =cm_SrcTree"}},
        {"headers with and without the blank", ";...x y\r\n;one\r\n\r\n;... z\r\n", false,
         {"cb:x y", "  ci:one", "  ci:... z"}},
        {"LF only", "POPUP \"&A\"\nMENUITEM \"t\", cm_SrcTree\nEND_POPUP\n", false, menuA},
        {"LF only, UTF-8", "POPUP \"&A\"\nMENUITEM \"t\", cm_SrcTree\nEND_POPUP\n", true, menuA},
        {"CR only", "POPUP \"&A\"\rMENUITEM \"t\", cm_SrcTree\rEND_POPUP\r", false, menuA},
        {"CR only, UTF-8 with the mark", "\xEF\xBB\xBFPOPUP \"&A\"\rMENUITEM \"t\", cm_SrcTree\rEND_POPUP", false,
         menuA},
        {"mixed ends", "POPUP \"&A\"\r\nMENUITEM \"t\", cm_SrcTree\rEND_POPUP\n", false, menuA},
        {"mixed ends, UTF-8", "POPUP \"&A\"\nMENUITEM \"t\", cm_SrcTree\r\nEND_POPUP\r", true, menuA},
        {"empty file", "", false, {}},
        {"blank lines only", "\r\n  \t\r\n\r\n", true, {}},
        {"not a menu file", "hello\r\n\r\nworld = 1\r\n", false, {},
         {{"Line: 1\r\nhello\r\n\r\nLines that are not menu lines: 2.", Answer::OK}}},
        {"Cancel at an invalid line", "POPUP \"&A\"\r\nwhat\r\nEND_POPUP\r\n", false, {"popup:&A"},
         {{"Line: 2\r\nwhat", Answer::Cancel}}, false},
    };
    for (const ReaderCase& row : rows) {
        SCOPED_TRACE(row.what);
        drusk::gblnUseUtf8 = row.useUtf8;
        // No row has a command that gives 3, so finding 3 after an empty file shows the mode was
        // left alone and not reset to 1.
        document.SaveMode = 3;
        // The check for "new" below looks at the whole list, so a call left from an earlier row
        // would count against this one.
        window.calls.clear();
        const QString file = menuFile(row.bytes);
        for (const auto& [part, answer] : row.invalid)
            script.expectMessage(part, answer);
        EXPECT_EQ(document.ParseMenuFile(file), row.completed);
        // A message that was expected and never shown stays pending, so this catches a bad line
        // that passed in silence.
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(window.progressOpen, 0);
        // After a Cancel the tree is not compared. The row for it still names a tree, and must:
        // with an empty one it would enter the check for the root alone below.
        if (row.completed) {
            EXPECT_EQ(dump(), row.tree);
        }
        EXPECT_EQ(window.calls.contains("new"), !row.completed);
        if (row.tree.isEmpty()) {
            // The root alone: nothing selected, the save mode as it was.
            EXPECT_EQ(document.mtvRootNode->children(), 0);
            EXPECT_EQ(document.mtvSelectedNode, nullptr);
            EXPECT_EQ(document.SaveMode, 3);
        }
        // Reading never writes the file.
        EXPECT_EQ(bytesOf(file), row.bytes);
    }
    // The first row with a bad line is the second in the table, and menuFile numbers its files
    // from 0, hence m1.mnu. The rows match only a part of each message; here one is compared
    // whole, with its opening, the path and the count.
    const auto& messages = script.messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().text, "Invalid menu file format!\r\n\r\nThere is an error in file C:\\Menus\\m1.mnu\r\n"
                                     "Line: 2\r\nMENUITEM  SEPARATOR\r\n\r\nLines that are not menu lines: 1.");
    EXPECT_EQ(messages.front().buttons, platform::ui::Buttons::OKCancel);
}

// A message box would lay a line of megabytes out whole: the bad line is
// quoted as the views show a long text, and kept whole in the file.
TEST_F(DruskFixture, ABadLineIsQuotedShort)
{
    // 100000 characters on one line, far over the 1000 that the whole message has to stay under.
    const QByteArray garbage(100000, 'g');
    const QString file = menuFile("POPUP \"&A\"\r\n" + garbage + "\r\nEND_POPUP\r\n");
    script.expectMessage(QStringLiteral("Line: 2\r\n") + ShortCaption(QString::fromLatin1(garbage))
                             + QStringLiteral("\r\n\r\n"),
                         platform::ui::Answer::OK);
    ASSERT_TRUE(document.ParseMenuFile(file));
    ASSERT_EQ(script.messages().size(), 1U);
    EXPECT_LT(script.messages().front().text.size(), 1000);
    // The edit makes the save write a changed menu over the file it came from, so the long line
    // survives only if the document carried it along uncut.
    document.mtvRootNode->child()->setText(QStringLiteral("&B"));
    ASSERT_EQ(document.SaveMenuFile(file, 1), drusk::SaveOutcome::Saved);
    EXPECT_TRUE(bytesOf(file).contains(garbage));
}

TEST_F(DruskFixture, AMenuTheFileLeftOpenIsClosedOnlyWhenAnItemFollowsIt)
{
    // The file ends with both menus open. That counts as no bad line: no message is queued, and
    // reading still succeeds.
    ASSERT_TRUE(document.ParseMenuFile(menuFile("POPUP \"&A\"\r\n  POPUP \"&B\"\r\n    MENUITEM \"t\", cm_SrcTree\r\n")));
    EXPECT_EQ(document.BuildLines(), QStringList({"POPUP \"&A\"", "  POPUP \"&B\"", "    MENUITEM \"t\", cm_SrcTree"}));
    // A menu added at the top level must not land inside them. With no
    // two menus of the file to learn its spacing from, the writer's blank
    // line goes between the menus, and none after the last.
    platform::ui::Node added = tree.add(document.mtvRootNode, platform::ui::Relation::Child, "new", "&C");
    added->setTag(drusk::TagPopup);
    EXPECT_EQ(document.BuildLines(),
              QStringList({"POPUP \"&A\"", "  POPUP \"&B\"", "    MENUITEM \"t\", cm_SrcTree", "  END_POPUP",
                           "END_POPUP", "", "POPUP \"&C\"", "END_POPUP"}));
}

// Nesting as deep as a file says: far beyond real menus the file is
// refused, up to the limit every walk copes without recursion.
TEST_F(DruskFixture, DeepNesting)
{
    // Gives 2 * depth + 1 lines: the openings, one command in the innermost menu and as many
    // closings. Nothing is indented, so the size grows only linearly with the depth.
    const auto nested = [](int depth) {
        QByteArray bytes;
        for (int i = 0; i < depth; ++i)
            bytes += "POPUP \"a\"\r\n";
        bytes += "MENUITEM \"t\", cm_SrcTree\r\n";
        for (int i = 0; i < depth; ++i)
            bytes += "END_POPUP\r\n";
        return bytes;
    };
    script.expectMessage("Cannot open the file C:\\Menus\\m0.mnu\r\n\r\nIts menus nest deeper than 1000 levels.",
                         Answer::OK);
    EXPECT_FALSE(document.ParseMenuFile(menuFile(nested(100000))));
    EXPECT_EQ(script.pending(), 0);
    // A refusal ends like a cancelled read: the tree is given up for a new document and the
    // progress is closed.
    EXPECT_TRUE(window.calls.contains("new"));
    EXPECT_EQ(window.progressOpen, 0);

    // The limit itself is still accepted; only a deeper file is refused.
    const QByteArray bytes = nested(drusk::kMaxMenuDepth);
    const QString file = menuFile(bytes);
    ASSERT_TRUE(document.ParseMenuFile(file));
    // One node for each menu, one for the command and one for the root.
    EXPECT_EQ(tree.count(), drusk::kMaxMenuDepth + 2);
    // The command was added last, so the highest index is its node, at the bottom of the nesting.
    // Changing it makes the save go through every level.
    tree.node(tree.count())->setText("u");
    ASSERT_EQ(document.SaveMenuFile(file, 1), drusk::SaveOutcome::Saved);
    QByteArray expected = bytes;
    expected.replace("MENUITEM \"t\"", "MENUITEM \"u\""); // the file indents nothing
    EXPECT_EQ(bytesOf(file), expected);
}

TEST_F(DruskFixture, AFileThatCannotBeReadIsReportedAndGivesANewDocument)
{
    script.expectMessage("Cannot open the file C:\\Menus\\none.mnu\r\n\r\n", Answer::OK);
    EXPECT_FALSE(document.ParseMenuFile("C:\\Menus\\none.mnu"));
    // The list holds "new" alone: the read fails before a progress is opened, so there is none to
    // finish.
    EXPECT_EQ(window.calls, QStringList({"new"}));
    EXPECT_TRUE(script.messages().back().text.contains("none.mnu"));

    // The reason names the file as the user gave it, not where it lies on
    // this system.
    put("Menus\\folder.mnu\\inside", "");
    // Storing a file below folder.mnu makes that name a folder. It exists but can't be read as a
    // file, which gives a different failure from the missing file above.
    script.expectMessage("Cannot open the file C:\\Menus\\folder.mnu\r\n\r\n", Answer::OK);
    EXPECT_FALSE(document.ParseMenuFile("C:\\Menus\\folder.mnu"));
    const QString text = script.messages().back().text;
    // The file's name also stands in the first line of the message, so only the text from the
    // blank line on is searched for it.
    EXPECT_TRUE(text.mid(text.indexOf("\r\n\r\n")).contains("C:\\Menus\\folder.mnu")) << text.toStdString();
    EXPECT_FALSE(text.contains(sandbox.path("c"))) << text.toStdString();
}

// Garbage gives one message with the count and the first bad line; the bad
// lines stay in the file through an edit and a save.
TEST_F(DruskFixture, BadLinesAreToldOnceAndKept)
{
    QByteArray bytes = "POPUP \"&A\"\r\n    MENUITEM \"t\", cm_SrcTree\r\nEND_POPUP\r\n";
    for (int i = 0; i < 3000; ++i)
        bytes += "garbage " + QByteArray::number(i) + "\r\n";
    const QString file = menuFile(bytes);
    script.expectMessage("Line: 4\r\ngarbage 0\r\n\r\nLines that are not menu lines: 3000.", Answer::OK);
    ASSERT_TRUE(document.ParseMenuFile(file));
    EXPECT_EQ(script.messages().size(), 1u);
    document.mtvRootNode->child()->child()->setText("u");
    ASSERT_EQ(document.SaveMenuFile(file, 1), drusk::SaveOutcome::Saved);
    QByteArray expected = bytes;
    expected.replace("\"t\"", "\"u\"");
    EXPECT_EQ(bytesOf(file), expected);
}

TEST_F(DruskFixture, ExampleHostMenuReadsDecoratesAndWrites)
{
    drusk::gblnUseUtf8 = false;
    ASSERT_TRUE(document.ParseMenuFile("C:\\TC\\Language\\WCMD_ENG.MNU"));
    const QStringList shown = dump();
    // Fixes the number of rows before the slices below rely on their positions; a changed example
    // file stops the test here.
    ASSERT_EQ(shown.size(), 48);
    // The blank after "ci:" belongs to the comment's text: only the semicolon is taken off, so the
    // line can be written back exactly.
    EXPECT_EQ(shown.mid(0, 4), QStringList({"cb:Comments", "  ci: Main menu of the example host installation",
                                          "popup:&Files", "  command:&Pack...\\tAlt+F5 =cm_PackFiles"}));
    EXPECT_EQ(shown.mid(21, 5), QStringList({"  popup:&More", "    cb:Comments",
                                           "      ci: Commands of this menu's own user-command file",
                                           "    command:&Notes =em_menu_notes",
                                           "    command:&Open the settings folder =em_menu_settings"}));
    EXPECT_EQ(shown.mid(41, 4), QStringList({"popup:&Start", "  STARTMENU:STARTMENU", "HELP_BREAK:Help_Break",
                                           "popup:&Help"}));

    // The first user command of the file takes icon 10000 of the strip,
    // the next one 10001.
    const int notes = catalogue.FindCommand("em_menu_notes");
    const int settings = catalogue.FindCommand("em_menu_settings");
    EXPECT_EQ(catalogue.GetCommandIconKey(notes), "b40");
    EXPECT_EQ(catalogue.GetCommandIconKey(settings), "a4");

    // Reading builds the nodes; this separate pass gives them icons and colours, counts the
    // commands and ties the catalogue to the tree. The checks from here on need it to have run.
    document.DecorateMenuTree();
    EXPECT_EQ(document.mlngCommandsInMenu, 28);
    EXPECT_TRUE(window.startMenuChecked);
    EXPECT_TRUE(window.helpBreakChecked);
    // The markers are remembered by node key, so the key has to lead back to the node with the
    // matching tag.
    EXPECT_EQ(tree.node(document.mstrStartMenuNodeKey)->tag().toString(), "STARTMENU");
    EXPECT_EQ(tree.node(document.mstrHelpBreakNodeKey)->tag().toString(), "HELP_BREAK");
    EXPECT_EQ(window.calls.mid(window.calls.size() - 2), QStringList({"all", "counts"}));
    const int tree1 = catalogue.FindCommand("cm_SrcTree");
    EXPECT_TRUE(catalogue.GetCommandExistInMenu(tree1));
    EXPECT_EQ(catalogue.GetCommandMenuDescription(tree1), "&Tree\\tCtrl+F8");
    EXPECT_EQ(catalogue.GetCommandIconKey(tree1), "a4");
    // The catalogue also keeps a node key, which leads from a command to its item in the tree. The
    // node is asserted before use because a lookup that finds nothing would leave it null.
    const auto treeNode = tree.node(catalogue.GetCommandTreeNodeKey(tree1));
    ASSERT_TRUE(treeNode);
    EXPECT_EQ(treeNode->text(), "&Tree\\tCtrl+F8");
    EXPECT_EQ(treeNode->image().toString(), "a4");
    EXPECT_EQ(tree.node(catalogue.GetCommandTreeNodeKey(notes))->image().toString(), "b40");
    EXPECT_FALSE(catalogue.GetCommandExistInMenu(catalogue.FindCommand("cm_SrcComments")));
    EXPECT_EQ(document.mtvRootNode->image().toString(), "a1");
    EXPECT_EQ(document.mtvRootNode->child()->image().toString(), "a9");
    EXPECT_EQ(document.mtvRootNode->child()->foreColor(), QColor(0, 128, 0));
    EXPECT_EQ(document.mtvRootNode->child()->next()->selectedImage().toString(), "a3"); // the menu &Files

    // Saved elsewhere without a change: the same bytes.
    const QString out = menuFile({});
    // Decoration must not reach the file: the tree now has icons and colours, yet the bytes have
    // to equal the source.
    ASSERT_EQ(document.SaveMenuFile(out, document.SaveMode), drusk::SaveOutcome::Saved);
    EXPECT_EQ(bytesOf(out), bytesOf("C:\\TC\\Language\\WCMD_ENG.MNU"));
    EXPECT_FALSE(document.mblnDocumentChanged);
    EXPECT_TRUE(document.mblnDocumentHasFile);
    // Only the saved file is listed, so reading the example through ParseMenuFile did not add it
    // to the recent files.
    EXPECT_EQ(window.recentFiles, QStringList({out}));
}

TEST_F(DruskFixture, AFailedWriteKeepsTheOldFileAndTheDocumentsState)
{
    const QByteArray original = Encode({"POPUP \"&A\"", "    MENUITEM \"t\", cm_SrcTree", "END_POPUP"}, Enc::Ansi);
    const QString file = menuFile(original);
    ASSERT_TRUE(document.ParseMenuFile(file));
    document.mtvRootNode->child()->setText("&B");
    // Set by hand, since changing a node's text directly does not go through the document. The
    // loop needs it true to see that a failed save leaves it so.
    document.mblnDocumentChanged = true;

    // The save writes a temporary file and then renames it over the old one. A failure at any of
    // the three steps must leave the old bytes, which is why the original is compared each time.
    for (const auto step : {platform::WriteStep::CreateTemp, platform::WriteStep::Write, platform::WriteStep::Rename}) {
        script.expectMessage("Cannot save the file C:\\Menus\\m0.mnu\r\n\r\n", Answer::OK);
        // Arms one failure, so it is repeated before every save.
        platform::failNextAtomicWriteAt(step);
        EXPECT_EQ(document.SaveMenuFile(file, 1), drusk::SaveOutcome::Failed);
        EXPECT_EQ(bytesOf(file), original);
        EXPECT_TRUE(document.mblnDocumentChanged);
        // Still false although the file was read: reading doesn't set this, a successful save
        // does.
        EXPECT_FALSE(document.mblnDocumentHasFile);
        EXPECT_TRUE(window.recentFiles.isEmpty());
        EXPECT_EQ(window.progressOpen, 0);
    }
    EXPECT_TRUE(script.messages().back().text.contains("m0.mnu"));
    // The reason follows the file.
    EXPECT_GT(script.messages().back().text.size(), QString("Cannot save the file C:\\Menus\\m0.mnu\r\n\r\n").size());

    // The text is the program's, as a language gives it.
    program.defaultStrings.insert(3752, QStringLiteral("Datei %s nicht gespeichert"));
    // The path takes the place of %s, and the reason still follows after a blank line whatever the
    // language's text is.
    script.expectMessage("Datei C:\\Menus\\m0.mnu nicht gespeichert\r\n\r\n", Answer::OK);
    platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
    EXPECT_EQ(document.SaveMenuFile(file, 1), drusk::SaveOutcome::Failed);
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(DruskFixture, AnAnsiSaveWarnsAboutCharactersTheCodePageLacks)
{
    const QByteArray original = Encode({"POPUP \"&A\"", "END_POPUP"}, Enc::Ansi);
    const QString file = menuFile(original);
    ASSERT_TRUE(document.ParseMenuFile(file));
    // Two of these are missing from the code page, U+8000 and U+1F600. U+00E9 is there as the byte
    // E9, so the message must not list it.
    document.mtvRootNode->child()->setText(QStringLiteral("\u8000&A\u00E9\U0001F600"));
    document.mblnDocumentChanged = true;

    script.expectMessage(QStringLiteral("\u8000 (U+8000), \U0001F600 (U+1F600)"), Answer::Cancel);
    // Cancel is an outcome of its own, apart from Failed, and stops before anything is written:
    // the bytes, the changed flag and the recent files all stay as they were.
    EXPECT_EQ(document.SaveMenuFile(file, 1), drusk::SaveOutcome::Cancelled);
    EXPECT_EQ(bytesOf(file), original);
    EXPECT_TRUE(document.mblnDocumentChanged);
    EXPECT_TRUE(window.recentFiles.isEmpty());
    EXPECT_TRUE(script.messages().back().text.contains("windows-1252"));

    script.expectMessage("U+8000", Answer::OK);
    EXPECT_EQ(document.SaveMenuFile(file, 1), drusk::SaveOutcome::Saved);
    // Each missing character becomes a single "?". That holds for U+1F600 too, although it takes
    // two UTF-16 units in a QString.
    EXPECT_EQ(bytesOf(file), QByteArray("POPUP \"?&A\xE9?\"\r\nEND_POPUP\r\n"));
    EXPECT_FALSE(document.mblnDocumentChanged);
}

TEST_F(DruskFixture, Utf8CharacterEncoding)
{
    // The values sit on both sides of the length limits: 0x7F is the last with one byte and 0x80
    // the first with two, 0x7FF the last with two and 0x800 the first with three. 0x7FF has eleven
    // bits set, split as five and six: C0 + 1F gives DF, 80 + 3F gives BF.
    const std::vector<std::pair<char32_t, QByteArray>> rows = {
        {0x41, "A"}, {0x7F, "\x7F"}, {0x80, "\xC2\x80"}, {0x7FF, "\xDF\xBF"}, {0x800, "\xE0\xA0\x80"},
        {0x8000, "\xE8\x80\x80"}, {0xFFFD, "\xEF\xBF\xBD"}, {0x1F600, "\xF0\x9F\x98\x80"},
    };
    for (const auto& [ch, bytes] : rows)
        EXPECT_EQ(drusk::EncodeUtf8Char(ch), bytes) << unsigned(ch);
}

TEST_F(DruskFixture, RestoringTheSelectionsLook)
{
    ASSERT_TRUE(document.ParseMenuFile(menuFile("POPUP \"&A\"\r\nMENUITEM SEPARATOR\r\nEND_POPUP\r\n;c\r\n")));
    document.DecorateMenuTree();
    const auto menu = document.mtvRootNode->child();
    const auto separator = menu->child();
    // The look of a selection is put on by hand: an opened, bold, coloured menu and a coloured
    // separator inside it. Only then do the restoring calls have something to take back.
    menu->setImage(drusk::FolderOpenedIconKey);
    menu->setBold(true);
    menu->setForeColor(document.Settings.CurrentMenuForecolor);
    separator->setBackColor(document.Settings.CurrentMenuBackcolor);
    // The restoring calls take no arguments and work from these two fields, so both must be set
    // before them.
    document.mtvCurrentMenuNode = menu;
    document.mtvSelectedNode = separator;
    document.mtvRootNode->setImage(drusk::FolderOpenedIconKey);

    document.RestoreNodeColours();
    document.RestoreFolderIcons();
    // A separator has a text colour of its own, while the menu below goes back to the common
    // foreground colour.
    EXPECT_EQ(separator->foreColor(), document.Settings.SeparatorLineForecolor);
    EXPECT_EQ(separator->backColor(), document.Settings.BackgroundColor);
    EXPECT_FALSE(menu->bold());
    EXPECT_EQ(menu->foreColor(), document.Settings.ForegroundColor);
    EXPECT_EQ(menu->image().toString(), "a2");
    EXPECT_EQ(document.mtvRootNode->image().toString(), "a1");

    // A comment changes no icon.
    menu->setImage(drusk::FolderOpenedIconKey);
    // The root has no siblings, so this picks the child of the block after "&A", the comment "c".
    // If the root ever had one, the result would be null and the assertion below would stop the
    // test.
    document.mtvSelectedNode = document.mtvRootNode->lastSibling() == document.mtvRootNode
                                   ? document.mtvRootNode->child()->next()->child()
                                   : nullptr;
    ASSERT_TRUE(document.mtvSelectedNode);
    document.RestoreFolderIcons();
    // The icon is still the opened folder set above. With the separator selected, the same call
    // had put back the closed one, a2.
    EXPECT_EQ(menu->image().toString(), "a3");
}

} // namespace
