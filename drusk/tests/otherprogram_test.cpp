// Another program changes the menu file open in Drusk: the two versions are
// merged entry by entry, only entries both changed are asked about, and
// after every save the window is the file.
#include "drusk/tests/DruskWindowFixture.h"

#include "common/mEntryMerge.h"
#include "common/tests/printers.h"
#include "drusk/mMenuFile.h"
#include "drusk/shared/frmMoveTo.h"
#include "platform/core/fileio.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/label_editor.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace drusk::test {
namespace {

using platform::ui::Answer;
using platform::ui::Node;

// Hand spacing and a line the reader cannot use: a save keeps both.
const QByteArray kMenu = "POPUP \"&Files\"\r\n"
                         "    MENUITEM \"&Pack\", cm_PackFiles\r\n"
                         "    MENUITEM \"&Tree\", cm_SrcTree\r\n"
                         "  MenuItem   \"&Brief\" ,  cm_SrcShort\r\n"
                         "    MENUITEM SEPARATOR\r\n"
                         "END_POPUP\r\n"
                         "not a menu line\r\n"
                         "POPUP \"&Other\"\r\n"
                         "    MENUITEM \"Go\", cd c:\\\r\n"
                         "END_POPUP\r\n"
                         "\r\n"
                         "POPUP \"&Net\"\r\n"
                         "    MENUITEM \"&Connect\", cm_FtpConnect\r\n"
                         "END_POPUP\r\n"
                         "\r\n"
                         "POPUP \"&Show\"\r\n"
                         "    MENUITEM \"&Long\", cm_SrcLong\r\n"
                         "END_POPUP\r\n";

// The other program's version: a menu inserted at the top, "Go" deleted.
const QByteArray kTheirs = "POPUP \"&Theirs\"\r\n"
                           "    MENUITEM \"&Full\", cm_SrcLong\r\n"
                           "END_POPUP\r\n"
                           + QByteArray(kMenu).replace("    MENUITEM \"Go\", cd c:\\\r\n", "");

QByteArray Lf(QByteArray bytes)
{
    return bytes.replace("\r\n", "\n");
}

// A scripted responder whose `before` runs as a message comes, before the
// script answers it: the other program acting while a question is open.
class ActingScript : public platform::ui::ScriptedResponder {
public:
    Answer message(const platform::ui::MessageRequest& request) override
    {
        if (before) {
            auto act = std::move(before);
            before = nullptr;
            act(request);
        }
        return ScriptedResponder::message(request);
    }
    std::function<void(const platform::ui::MessageRequest&)> before;
};

class DruskOtherProgramTest : public DruskWindowTest {
protected:
    void SetUp() override
    {
        DruskWindowTest::SetUp();
        file = put(QStringLiteral("Menus\\menu.mnu"), kMenu);
        m_ours = oursFor(kMenu);
        m_theirsTree = treeOf(kTheirs);
        start();
        open();
    }

    void TearDown() override
    {
        // A save the test cancelled leaves the document changed.
        if (program)
            window().Document->mblnDocumentChanged = false;
        DruskWindowTest::TearDown();
    }

    void open()
    {
        if (program)
            window().Document->mblnDocumentChanged = false;
        scriptOf().expectMessage(QStringLiteral("not a menu line"), Answer::OK);
        window().OpenMenuFile(false, file, false, true, false);
    }
    platform::ui::ScriptedResponder& scriptOf() { return m_acting ? *m_acting : script; }

    // Our edit: "&Tree" deleted, a menu added after "&Other".
    void edit()
    {
        click(QStringLiteral("&Tree"));
        window().mnuEditDelete_Click();
        click(QStringLiteral("Go"));
        window().mnuEditAddMenu_Click();
        ASSERT_TRUE(window().Document->mblnDocumentChanged);
    }

    // The file and the tree our edit of `bytes` gives when nobody else
    // writes, worked out in a second window over a copy.
    std::pair<QByteArray, QStringList> oursFor(const QByteArray& bytes)
    {
        const QString copy = put(QStringLiteral("Menus\\copy.mnu"), bytes);
        const QString kept = file;
        file = copy;
        start();
        open();
        edit();
        EXPECT_TRUE(window().mnuFileSave_Click());
        std::pair<QByteArray, QStringList> out{bytesOf(copy), treeLines()};
        stop();
        file = kept;
        return out;
    }
    QStringList treeOf(const QByteArray& bytes)
    {
        const QString copy = put(QStringLiteral("Menus\\view.mnu"), bytes);
        start();
        if (bytes.contains("not a menu line"))
            script.expectMessage(QStringLiteral("not a menu line"), Answer::OK);
        window().OpenMenuFile(false, copy, false, true, false);
        const QStringList out = treeLines();
        stop();
        return out;
    }
    // Renames an item through the tree's label edit, as the user does.
    void rename(const QString& from, const QString& to)
    {
        click(from);
        bool cancel = false;
        emit window().TreeView1->beforeLabelEdit(cancel);
        ASSERT_FALSE(cancel);
        QString text = to;
        emit window().TreeView1->afterLabelEdit(cancel, text);
        ASSERT_TRUE(window().Document->mblnDocumentChanged);
    }
    void theyWrite(const QByteArray& bytes) { put(QStringLiteral("Menus\\menu.mnu"), bytes); }
    void theyDelete() { ASSERT_TRUE(QFile::remove(*platform::resolveHostPath(file))); }

    // The window shows the file: read again, the tree is the same; the
    // file's menus open and close in pairs.
    void expectWindowIsTheFile()
    {
        const QByteArray bytes = bytesOf(file);
        EXPECT_EQ(bytes.count("POPUP"), 2 * bytes.count("END_POPUP")) << bytes.toStdString();
        const QStringList shown = treeLines();
        EXPECT_FALSE(window().Document->mblnDocumentChanged);
        if (bytes.contains("not a menu line"))
            scriptOf().expectMessage(QStringLiteral("not a menu line"), Answer::OK);
        window().OpenMenuFile(false, file, false, true, false);
        EXPECT_EQ(treeLines(), shown);
    }

    // A second edit and save: no question, nothing the first save dropped
    // comes back, the separator added is all that changes.
    void expectSecondSaveAddsOnlyItsEdit()
    {
        const QByteArray before = bytesOf(file);
        click(QStringLiteral("&Connect"));
        window().mnuEditAddseparator_Click();
        ASSERT_TRUE(window().mnuFileSave_Click());
        QByteArray expected = before;
        const qsizetype at = expected.indexOf('\n', expected.indexOf("    MENUITEM \"&Connect\", cm_FtpConnect")) + 1;
        expected.insert(at, before.contains("\r\n") ? "    MENUITEM SEPARATOR\r\n" : "    MENUITEM SEPARATOR\n");
        EXPECT_EQ(bytesOf(file), expected);
        expectWindowIsTheFile();
    }

    QString file;
    std::pair<QByteArray, QStringList> m_ours;
    QStringList m_theirsTree;
    ActingScript* m_acting = nullptr;
};

QByteArray Replaced(QByteArray bytes, const QByteArray& from, const QByteArray& to)
{
    EXPECT_TRUE(bytes.contains(from)) << from.toStdString();
    return bytes.replace(from, to);
}

TEST_F(DruskOtherProgramTest, ChangesThatTouchDifferentEntriesAreAllKeptWithoutAQuestion)
{
    struct Row {
        const char* what;
        std::function<void()> ours;
        QByteArray theirs;
        QByteArray expected;
        QByteArray read = kMenu; // the file as the user opened it
    };
    const QByteArray packer = Replaced(kMenu, "\"&Pack\"", "\"P&acked\"");
    const std::vector<Row> rows = {
        {"we renamed &Net, they renamed &Show to &View", [this] { rename("&Net", "N&etwork"); },
         Replaced(kMenu, "\"&Show\"", "\"&View\""),
         Replaced(Replaced(kMenu, "\"&Net\"", "\"N&etwork\""), "\"&Show\"", "\"&View\"")},
        {"we deleted &Tree and added a menu, they added a menu and deleted Go", [this] { edit(); }, kTheirs,
         Replaced(kTheirs, "    MENUITEM \"&Tree\", cm_SrcTree\r\n", "") + "\r\nPOPUP \"New Menu 1\"\r\nEND_POPUP\r\n"},
        {"both inserted after &Pack: theirs first",
         [this] {
             click("&Pack");
             window().mnuEditAddseparator_Click();
         },
         Replaced(kMenu, "cm_PackFiles\r\n", "cm_PackFiles\r\n    MENUITEM \"&Full\", cm_SrcLong\r\n"),
         Replaced(kMenu, "cm_PackFiles\r\n",
                  "cm_PackFiles\r\n    MENUITEM \"&Full\", cm_SrcLong\r\n    MENUITEM SEPARATOR\r\n")},
        // An item's caption and command are two fields: each side's change kept.
        {"we renamed &Pack, they gave it another command", [this] { rename("&Pack", "P&acked"); },
         Replaced(kMenu, "cm_PackFiles", "cm_UnpackFiles"), Replaced(packer, "cm_PackFiles", "cm_UnpackFiles")},
        {"both changed &Files, different items", [this] { rename("&Pack", "P&acked"); },
         Replaced(kMenu, "\"&Brief\"", "\"B&riefer\""), Replaced(packer, "\"&Brief\"", "\"B&riefer\"")},
        {"they removed the last menu", [this] { rename("&Pack", "P&acked"); }, kMenu.left(kMenu.indexOf("POPUP \"&Show\"")),
         packer.left(packer.indexOf("POPUP \"&Show\""))},
        // As some editors write a file: its last line without a line end.
        {"they removed the last menu, the file ending in END_POPUP", [this] { rename("&Pack", "P&acked"); },
         kMenu.left(kMenu.indexOf("\r\n\r\nPOPUP \"&Show\"")), packer.left(packer.indexOf("\r\n\r\nPOPUP \"&Show\""))},
        {"they removed the last empty line", [this] { rename("&Pack", "P&acked"); }, kMenu, packer, kMenu + "\r\n"},
        {"they removed the lines after the last menu", [this] { rename("&Pack", "P&acked"); }, kMenu, packer,
         kMenu + "not a menu line\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        theyWrite(row.read);
        open();
        row.ours();
        theyWrite(row.theirs);
        const size_t asked = script.messages().size();
        ASSERT_TRUE(window().mnuFileSave_Click());
        EXPECT_EQ(script.messages().size(), asked);
        EXPECT_EQ(bytesOf(file).toStdString(), row.expected.toStdString());
        expectWindowIsTheFile();
        expectSecondSaveAddsOnlyItsEdit();
    }
}

// An entry both changed differently, or one changed and the other removed:
// one question naming it, whose answer decides that entry only; the other
// changes of both sides are kept whatever the answer.
TEST_F(DruskOtherProgramTest, EntriesBothChangedAreAskedAboutOnceAndTheAnswerDecidesOnlyThem)
{
    // Besides the clash, we rename &Net and they rename &Show.
    const QByteArray view = Replaced(kMenu, "\"&Show\"", "\"&View\"");
    const QByteArray theirOther = "POPUP \"&Other\"\r\n    MENUITEM \"G&o\", cd c:\\\r\nEND_POPUP\r\n";
    const auto ourNet = [](const QByteArray& bytes) { return Replaced(bytes, "\"&Net\"", "\"N&etwork\""); };
    struct Row {
        const char* what;
        std::function<void()> ours;
        QByteArray theirs;
        QString name, section, ourVersion, theirVersion; // in the question; null: removed
        QByteArray yes, no;
        QString ourDetail = {}, theirDetail = {}; // what else tells the versions apart
        int count = 1; // entries asked about
    };
    const QByteArray packer = Replaced(view, "\"&Pack\"", "\"&Packer\"");
    const QByteArray noBrief = Replaced(view, "  MenuItem   \"&Brief\" ,  cm_SrcShort\r\n", "");
    const QByteArray go = Replaced(view, "\"Go\"", "\"G&o\"");
    // The item they removed from one menu is not the one they added to the
    // next, however alike the two are and near in the file.
    const QByteArray goToRun = Replaced(Replaced(view, "    MENUITEM \"Go\", cd c:\\\r\n", ""), "POPUP \"&Net\"\r\n",
                                        "POPUP \"&Net\"\r\n    MENUITEM \"&Run\", cd d:\\\r\n");
    const std::vector<Row> rows = {
        {"both renamed &Pack", [this] { rename("&Pack", "P&acked"); }, packer, "&Pack", "&Files",
         "P&acked", "&Packer", ourNet(Replaced(packer, "\"&Packer\"", "\"P&acked\"")),
         ourNet(packer)},
        {"we renamed &Brief, they removed it", [this] { rename("&Brief", "B&riefer"); }, noBrief, "&Brief", "&Files",
         "B&riefer", QString(),
         ourNet(Replaced(noBrief, "cm_SrcTree\r\n", "cm_SrcTree\r\n    MENUITEM \"B&riefer\", cm_SrcShort\r\n")),
         ourNet(noBrief)},
        // Both renamed it, they also gave it another command: the caption is
        // asked about, the command (no clash) is theirs either way.
        {"both renamed &Pack, they also gave it another command", [this] { rename("&Pack", "P&acked"); },
         Replaced(packer, "cm_PackFiles", "cm_UnpackFiles"), "&Pack", "&Files", "P&acked", "&Packer",
         ourNet(Replaced(Replaced(view, "\"&Pack\"", "\"P&acked\""), "cm_PackFiles", "cm_UnpackFiles")),
         ourNet(Replaced(packer, "cm_PackFiles", "cm_UnpackFiles"))},
        {"we removed &Other, they changed it inside",
         [this] {
             click("&Other");
             script.expectMessage(QStringLiteral("Menu is not empty"), Answer::Yes);
             window().mnuEditDelete_Click();
         },
         go, "&Other", QString(), QString(), "&Other", ourNet(Replaced(go, theirOther + "\r\n", "")), ourNet(go), {}, {},
         2},
        {"we renamed Go, they removed it and added an item to the next menu", [this] { rename("Go", "G&o"); }, goToRun,
         "Go", "&Other", "G&o", QString(),
         ourNet(Replaced(goToRun, "POPUP \"&Other\"\r\n", "POPUP \"&Other\"\r\n    MENUITEM \"G&o\", cd c:\\\r\n")),
         ourNet(goToRun)},
    };
    for (const Row& row : rows) {
        for (const Answer answer : {Answer::Yes, Answer::No, Answer::Cancel}) {
            SCOPED_TRACE(std::string(row.what) + (answer == Answer::Yes ? ", yes" : answer == Answer::No ? ", no" : ", cancel"));
            theyWrite(kMenu);
            open();
            rename("&Net", "N&etwork");
            row.ours();
            const QStringList ours = treeLines();
            theyWrite(row.theirs);
            std::vector<SectionClash> asked;
            window().Document->AskClash = [&asked](const SectionClash& clash) {
                asked.push_back(clash);
                return AskAboutClash(clash);
            };
            script.expectMessage(QStringLiteral("was changed by another program"), answer);
            EXPECT_EQ(window().mnuFileSave_Click(), answer != Answer::Cancel);
            EXPECT_EQ(script.pending(), 0);
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0].Count, row.count);
            ASSERT_FALSE(asked[0].Entries.empty());
            EXPECT_EQ(asked[0].Entries.front().Name, row.name);
            EXPECT_EQ(asked[0].Section, row.section);
            EXPECT_EQ(asked[0].Entries.front().Ours, row.ourVersion);
            EXPECT_EQ(asked[0].Entries.front().Ours.isNull(), row.ourVersion.isNull());
            EXPECT_EQ(asked[0].Entries.front().Theirs, row.theirVersion);
            EXPECT_EQ(asked[0].Entries.front().Theirs.isNull(), row.theirVersion.isNull());
            EXPECT_EQ(asked[0].Entries.front().OursDetail, row.ourDetail);
            EXPECT_EQ(asked[0].Entries.front().TheirsDetail, row.theirDetail);
            window().Document->AskClash = AskAboutClash;
            if (answer == Answer::Cancel) {
                EXPECT_EQ(bytesOf(file), row.theirs);
                EXPECT_EQ(treeLines(), ours);
                EXPECT_TRUE(window().Document->mblnDocumentChanged);
                continue;
            }
            const QByteArray& expected = answer == Answer::Yes ? row.yes : row.no;
            EXPECT_EQ(bytesOf(file).toStdString(), expected.toStdString());
            expectWindowIsTheFile();
            expectSecondSaveAddsOnlyItsEdit();
        }
    }
}

// A version of the other program's that cannot be read as a menu (it nests
// deeper than any menu is read) cannot be merged: the menu is asked about as
// one unit, and nothing of a merge is written.
TEST_F(DruskOtherProgramTest, AVersionThatCannotBeMergedIsAskedAboutAsTheWholeMenu)
{
    QByteArray deep;
    for (int i = 0; i <= drusk::kMaxMenuDepth; ++i)
        deep += "POPUP \"d\"\r\n";
    for (int i = 0; i <= drusk::kMaxMenuDepth; ++i)
        deep += "END_POPUP\r\n";
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(answer == Answer::Yes ? "yes" : "no");
        theyWrite(kMenu);
        open();
        rename("&Pack", "P&acked");
        theyWrite(deep);
        std::vector<SectionClash> asked;
        window().Document->AskClash = [&asked](const SectionClash& clash) {
            asked.push_back(clash);
            return AskAboutClash(clash);
        };
        script.expectMessage(QStringLiteral("was changed by another program"), answer);
        if (answer == Answer::No)
            script.expectMessage(QStringLiteral("nest deeper than"), Answer::OK);
        EXPECT_TRUE(window().mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        window().Document->AskClash = AskAboutClash;
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0].What, OtherChange::Entries);
        ASSERT_FALSE(asked[0].Entries.empty());
        EXPECT_EQ(asked[0].Entries.front().Name, window().Document->mtvRootNode->text());
        EXPECT_EQ(bytesOf(file), answer == Answer::Yes ? Replaced(kMenu, "\"&Pack\"", "\"P&acked\"") : deep);
        if (answer == Answer::Yes)
            expectWindowIsTheFile();
    }
}

TEST_F(DruskOtherProgramTest, OnlyTheOtherProgramChangedItsFileStaysAndIsShown)
{
    click(QStringLiteral("&Brief"));
    theyWrite(kTheirs);
    window().Document->mblnDocumentChanged = true;
    const size_t asked = script.messages().size();
    ASSERT_TRUE(window().mnuFileSave_Click());
    EXPECT_EQ(script.messages().size(), asked);
    EXPECT_EQ(bytesOf(file), kTheirs);
    EXPECT_EQ(treeLines(), m_theirsTree);
    // What a reopen keeps: the selected item.
    EXPECT_EQ(window().Document->mtvSelectedNode->text(), QStringLiteral("&Brief"));
    EXPECT_TRUE(window().TreeView1->selectedItem() == window().Document->mtvSelectedNode);
    expectWindowIsTheFile();
    expectSecondSaveAddsOnlyItsEdit();
}

TEST_F(DruskOtherProgramTest, ADeletedEmptiedOrCutShortFileIsWrittenWholeOrNotAtAll)
{
    struct Row {
        const char* what;
        std::function<void()> other;
        const char* question;
        Answer answer;
    };
    const QByteArray cut = kMenu.left(kMenu.indexOf("\"&Brief\"") + 4);
    // At a line end, but inside a menu.
    const QByteArray cutAtLine = kMenu.left(kMenu.indexOf("    MENUITEM \"&Connect\""));
    const QByteArray wholeLineInMenu = kMenu.left(kMenu.indexOf("\r\n", kMenu.indexOf("    MENUITEM \"&Connect\"")));
    const std::vector<Row> rows = {
        {"deleted, OK", [this] { theyDelete(); }, "was deleted by another program", Answer::OK},
        {"deleted, cancel", [this] { theyDelete(); }, "was deleted by another program", Answer::Cancel},
        {"emptied, OK", [this] { theyWrite({}); }, "was emptied by another program", Answer::OK},
        {"cut short, OK", [&] { theyWrite(cut); }, "was cut short by another program", Answer::OK},
        {"cut short, cancel", [&] { theyWrite(cut); }, "was cut short by another program", Answer::Cancel},
        {"cut short inside a menu, OK", [&] { theyWrite(cutAtLine); }, "was cut short by another program", Answer::OK},
        {"cut short inside a menu after a whole line without its end, OK", [&] { theyWrite(wholeLineInMenu); },
         "was cut short by another program", Answer::OK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        theyWrite(kMenu);
        open();
        edit();
        const QStringList ours = treeLines();
        row.other();
        const QByteArray before = bytesOf(file);
        script.expectMessage(QString::fromLatin1(row.question), row.answer);
        EXPECT_EQ(window().mnuFileSave_Click(), row.answer == Answer::OK);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(treeLines(), ours);
        if (row.answer != Answer::OK) {
            EXPECT_EQ(bytesOf(file), before);
            EXPECT_TRUE(window().Document->mblnDocumentChanged);
            continue;
        }
        EXPECT_EQ(bytesOf(file), m_ours.first);
        expectWindowIsTheFile();
        expectSecondSaveAddsOnlyItsEdit();
    }
}

TEST_F(DruskOtherProgramTest, LineEndsRewrittenAreNoChange)
{
    edit();
    theyWrite(Lf(kMenu));
    const size_t asked = script.messages().size();
    ASSERT_TRUE(window().mnuFileSave_Click());
    EXPECT_EQ(script.messages().size(), asked);
    EXPECT_EQ(bytesOf(file), Lf(m_ours.first));
    EXPECT_EQ(treeLines(), m_ours.second);
    expectSecondSaveAddsOnlyItsEdit();
}

TEST_F(DruskOtherProgramTest, AChangeWhileTheQuestionIsOpenIsAskedAboutOnlyWhenNew)
{
    // We rename &Pack and &Net; they rename &Pack first, and more while the
    // question is open.
    const QByteArray packer = Replaced(kMenu, "\"&Pack\"", "\"&Packer\"");
    const auto ours = [](QByteArray bytes) {
        return Replaced(Replaced(bytes, "\"&Packer\"", "\"P&acked\""), "\"&Net\"", "\"N&etwork\"");
    };
    const QByteArray view = Replaced(packer, "\"&Show\"", "\"&View\"");
    const QByteArray internet = Replaced(packer, "\"&Net\"", "\"&Internet\"");
    const QString changed = QStringLiteral("was changed by another program");
    struct Row {
        const char* what;
        QByteArray first;  // the other program's change before the save
        QByteArray during; // and while the first question is open
        std::vector<std::pair<QString, Answer>> questions;
        QByteArray after;
    };
    const std::vector<Row> rows = {
        {"their line ends only: ours in their form", packer, Lf(packer), {{changed, Answer::Yes}}, Lf(ours(packer))},
        {"a change elsewhere: kept, no new question", packer, view, {{changed, Answer::Yes}}, ours(view)},
        {"keep theirs, a change elsewhere: kept", packer, view, {{changed, Answer::No}},
         Replaced(view, "\"&Net\"", "\"N&etwork\"")},
        {"another clash: asked again", packer, internet, {{changed, Answer::Yes}, {changed, Answer::Yes}},
         Replaced(internet, "\"&Packer\"", "\"P&acked\"").replace("\"&Internet\"", "\"N&etwork\"")},
        // The second question names the new clash alone; its answer decides
        // it alone.
        {"another clash: asked about alone, the first answer stays", packer, internet,
         {{QStringLiteral("(1):\r\n[&Files] &Pack: mine \"P&acked\""), Answer::Yes},
          {QStringLiteral("(1):\r\n&Net: mine \"N&etwork\", the other program's \"&Internet\"\r\n\r\n"), Answer::No}},
         Replaced(internet, "\"&Packer\"", "\"P&acked\"")},
        {"deleted, then written: asked about the clash", QByteArray(), packer,
         {{QStringLiteral("was deleted by another program"), Answer::OK}, {changed, Answer::Yes}}, ours(packer)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ActingScript acting;
        m_acting = &acting;
        theyWrite(kMenu);
        open();
        rename("&Pack", "P&acked");
        rename("&Net", "N&etwork");
        if (row.first.isNull())
            theyDelete();
        else
            theyWrite(row.first);
        acting.before = [&](const platform::ui::MessageRequest&) { theyWrite(row.during); };
        for (const auto& [text, answer] : row.questions)
            acting.expectMessage(text, answer);
        EXPECT_TRUE(window().mnuFileSave_Click());
        EXPECT_EQ(acting.pending(), 0);
        EXPECT_EQ(bytesOf(file).toStdString(), row.after.toStdString());
        expectWindowIsTheFile();
        m_acting = nullptr;
    }
}

// Thousands of items changed at once: the lines the user did not change keep
// their bytes, the line the reader could not use stays.
TEST_F(DruskOtherProgramTest, ALargeEditKeepsUnchangedLinesAndUnreadableOnes)
{
    QByteArray menu = "POPUP \"&Many\"\r\n";
    QByteArray expected = menu;
    for (int i = 0; i < 4500; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i % 3 == 1) {
            menu += "  MenuItem   \"Item " + n + "\" ,  cm_PackFiles\r\n";
            expected += "  MenuItem   \"Item " + n + "\" ,  cm_PackFiles\r\n";
        } else {
            menu += "    MENUITEM \"Item " + n + "\", cm_SrcTree\r\n";
            expected += "    MENUITEM \"Item " + n + "!\", cm_SrcTree\r\n";
        }
        if (i == 2002) {
            menu += "not a menu line\r\n";
            expected += "not a menu line\r\n";
        }
    }
    menu += "END_POPUP\r\n";
    expected += "END_POPUP\r\n";
    theyWrite(menu);
    open();
    // Every item not spaced by hand renamed: 3,000 lines change.
    for (const Node& node : window().TreeView1->nodes())
        if (node->text().startsWith(QLatin1String("Item ")) && node->text().mid(5).toInt() % 3 != 1)
            node->setText(node->text() + QLatin1Char('!'));
    window().Document->mblnDocumentChanged = true;
    ASSERT_TRUE(window().mnuFileSave_Click());
    // Compared whole: a failure printed byte by byte would be megabytes.
    EXPECT_TRUE(bytesOf(file) == expected);
}

// Hundreds of menus that both sides changed inside, one of them moved far by
// the user: it is still one menu, merged inside at its new place (a level
// too long to weigh every pair of entries still weighs those that share a
// caption).
TEST_F(DruskOtherProgramTest, AMenuMovedFarAmongHundredsBothChangedIsStillOneMenu)
{
    const int menus = 300;
    const auto menu = [](int i, const char* first, const char* second) {
        const QByteArray n = QByteArray::number(i);
        return "POPUP \"Menu " + n + "\"\r\n    MENUITEM \"One " + n + first + "\", cm_SrcTree\r\n"
             + "    MENUITEM \"Two " + n + second + "\", cm_SrcLong\r\nEND_POPUP\r\n";
    };
    QByteArray read, theirs, merged;
    for (int i = 0; i < menus; ++i) {
        read += menu(i, "", "");
        theirs += menu(i, "", "!");
        if (i != 5)
            merged += menu(i, "?", "!");
    }
    merged += menu(5, "?", "!");
    theyWrite(read);
    window().OpenMenuFile(false, file, false, true, false);
    // Ours: the first item of every menu renamed, menu 5 moved to the end.
    const Node moved = find(QStringLiteral("Menu 5"));
    ASSERT_TRUE(moved);
    for (const Node& node : window().Document->mtvRootNode->childNodes())
        node->child()->setText(node->child()->text() + QLatin1Char('?'));
    const Node last = window().Document->mtvRootNode->childNodes().back();
    ASSERT_TRUE(window().TreeView1->move(moved, last, platform::ui::Relation::Next));
    window().Document->mblnDocumentChanged = true;
    theyWrite(theirs);
    const size_t asked = script.messages().size();
    ASSERT_TRUE(window().mnuFileSave_Click());
    EXPECT_EQ(script.messages().size(), asked);
    EXPECT_TRUE(bytesOf(file) == merged);
    EXPECT_EQ(bytesOf(file).count("POPUP \"Menu 5\""), 1);
}

// Entries moved on one side or both, tried as a user does it: items chosen
// with the mouse, Move Up, rename, delete and save pressed as keys in the
// shown window, while another program writes the file between open and save.
// An entry stays one entry wherever either side moved it: a move and a
// change elsewhere are both kept without a question; a move against another
// move or a deletion of the same entry is one question naming it as the user
// sees it, and neither answer writes it twice; what the user only moved keeps
// its line's bytes. A second save then writes only its own edit.
class DruskMoveMergeTest : public DruskOtherProgramTest {
protected:
    void SetUp() override
    {
        DruskOtherProgramTest::SetUp();
        window().resize(900, 700);
        window().show();
        activate();
    }
    // The main window active again, as a window manager makes it after a
    // progress window closed (offscreen none does).
    void activate()
    {
        window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
    platform::ui::TreeView& tree() const { return *window().TreeView1; }
    QPoint pointOf(const Node& node) const
    {
        node->ensureVisible();
        for (int y = 1; y < tree().viewport()->height(); ++y)
            for (int x : {120, 100, 80, 60})
                if (tree().nodeAtPixel({x, y}) == node)
                    return {x, y + 2};
        ADD_FAILURE() << "node not on screen";
        return {};
    }
    void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    // A click on the item; one already chosen is left as it is (a second
    // click would open its rename field).
    void choose(const QString& caption)
    {
        const Node node = find(caption);
        ASSERT_TRUE(node) << caption.toStdString();
        if (window().Document->mtvSelectedNode != node)
            QTest::mouseClick(tree().viewport(), Qt::LeftButton, {}, pointOf(node));
        ASSERT_TRUE(window().Document->mtvSelectedNode == node) << caption.toStdString();
    }
    void moveUp(const QString& caption, int times = 1)
    {
        choose(caption);
        for (int i = 0; i < times; ++i)
            press(&tree(), Qt::Key_U);
    }
    // Ctrl+R, the caption typed over the old one, Enter.
    void renameTo(const QString& caption, const QString& to)
    {
        choose(caption);
        press(&tree(), Qt::Key_R);
        QLineEdit* field = platform::ui::openLabelEditor(tree());
        ASSERT_TRUE(field);
        field->selectAll();
        QTest::keyClicks(field, to);
        press(field, Qt::Key_Return, Qt::NoModifier);
        ASSERT_TRUE(find(to)) << to.toStdString();
    }
    void deleteItem(const QString& caption)
    {
        choose(caption);
        if (!window().Document->mtvSelectedNode->childNodes().empty())
            script.expectMessage(QStringLiteral("Menu is not empty"), Answer::Yes);
        press(&tree(), Qt::Key_Delete, Qt::NoModifier);
        ASSERT_FALSE(find(caption)) << caption.toStdString();
    }
    void addSeparatorAfter(const QString& caption)
    {
        choose(caption);
        press(&tree(), Qt::Key_L);
    }
    void save()
    {
        press(&tree(), Qt::Key_S);
        activate();
    }
    // Ctrl+M, the new menu's caption typed, Enter.
    void addMenu(const QString& caption)
    {
        press(&tree(), Qt::Key_M);
        QLineEdit* field = platform::ui::openLabelEditor(tree());
        ASSERT_TRUE(field);
        field->selectAll();
        QTest::keyClicks(field, caption);
        press(field, Qt::Key_Return, Qt::NoModifier);
        ASSERT_TRUE(find(caption)) << caption.toStdString();
    }
    // The item pressed with the mouse, dragged and dropped on another: it
    // goes before that one (into an empty menu: into it).
    void dragOnto(const QString& caption, const QString& target)
    {
        choose(caption);
        QWidget* viewport = tree().viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, pointOf(find(caption)));
        int allowed = 0;
        std::unique_ptr<QMimeData> data(tree().makeDragData(allowed));
        ASSERT_TRUE(data);
        const QPoint at = pointOf(find(target));
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &enter);
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(viewport, &drop);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, at);
        ASSERT_TRUE(find(caption)->next() == find(target)) << caption.toStdString();
        activate();
    }
    // Ctrl+T on the item, the menu chosen in the move-to dialog, OK.
    void moveInto(const QString& caption, const QString& menu)
    {
        choose(caption);
        const QString key = find(menu)->key();
        QTimer::singleShot(0, &window(), [this, key] {
            frmMoveTo* dialog = window().findChild<frmMoveTo*>();
            ASSERT_TRUE(dialog && dialog->isVisible());
            const Node choice = dialog->TreeView1->node(key);
            ASSERT_TRUE(choice);
            dialog->TreeView1_NodeClick(choice);
            // OK clicked with Ctrl let go: the menu moves with its items.
            const auto keys = platform::ui::setShiftStateSource([] { return 0; });
            dialog->cmdOK_Click();
            platform::ui::setShiftStateSource(keys);
        });
        press(&tree(), Qt::Key_T);
        ASSERT_TRUE(find(caption)->parent() == find(menu)) << caption.toStdString();
        activate();
    }
};

TEST_F(DruskMoveMergeTest, AnEntryStaysOneEntryWhereverEitherSideMovedIt)
{
    const QByteArray pack = "    MENUITEM \"&Pack\", cm_PackFiles\r\n";
    const QByteArray tree = "    MENUITEM \"&Tree\", cm_SrcTree\r\n";
    const QByteArray brief = "  MenuItem   \"&Brief\" ,  cm_SrcShort\r\n";
    const QByteArray net = "POPUP \"&Net\"\r\n    MENUITEM \"&Connect\", cm_FtpConnect\r\nEND_POPUP\r\n\r\n";
    const QByteArray show = "\r\nPOPUP \"&Show\"\r\n    MENUITEM \"&Long\", cm_SrcLong\r\nEND_POPUP\r\n";
    const QByteArray files = "POPUP \"&Files\"\r\n";
    const QByteArray treeFirst = Replaced(kMenu, pack + tree, tree + pack);
    const QByteArray noBrief = Replaced(kMenu, brief, "");
    const QByteArray briefFirst = Replaced(noBrief, files, files + brief);
    const QByteArray noNet = Replaced(kMenu, net, "");
    const QByteArray netFirst = net + noNet;
    const QByteArray noShow = Replaced(kMenu, show, "");
    // The other program's &Show after &Files, an item added to it.
    const QByteArray showSecond = Replaced(
        Replaced(noShow, "not a menu line\r\n", "not a menu line\r\n" + show.mid(2) + "\r\n"),
        "cm_SrcLong\r\n", "cm_SrcLong\r\n    MENUITEM \"&Full\", cm_SrcShort\r\n");
    // Ours renamed &Long in it.
    const QByteArray showMerged = "POPUP \"&Show\"\r\n    MENUITEM \"L&onger\", cm_SrcLong\r\n"
                                  "    MENUITEM \"&Full\", cm_SrcShort\r\nEND_POPUP\r\n";
    const auto with = [](QByteArray bytes, const QByteArray& from, const QByteArray& to) {
        return Replaced(std::move(bytes), from, to);
    };
    struct Asked {
        QString section, name, ours; // ours, theirs: the versions as the question names them
        unsigned oursDid;
        QString theirs;
        unsigned theirsDid;
        QString text; // in the message
    };
    struct Row {
        const char* what;
        std::function<void()> ours;
        QByteArray theirs;
        std::optional<Asked> asked; // none: no question, `yes` written
        QByteArray yes, no;
        QByteArray read = kMenu; // the file as the user opened it
    };
    // An empty menu holds nothing to know it by: the other program's new
    // empty menu elsewhere is no move of it.
    const QByteArray empty = "POPUP \"&Empty\"\r\nEND_POPUP\r\n";
    const QByteArray fresh = "POPUP \"&Fresh\"\r\nEND_POPUP\r\n";
    const QByteArray emptyUp = Replaced(kMenu, net, empty + "\r\n" + net);
    // A menu in a menu: the question names the menus an entry is in.
    const QByteArray sub = "    POPUP \"S&ub\"\r\n        MENUITEM \"&Up\", cm_GoToParent\r\n"
                           "        MENUITEM \"&Root\", cm_GoToRoot\r\n        MENUITEM \"&Drives\", cm_DriveSelect\r\n"
                           "    END_POPUP\r\n";
    const QByteArray drives = "        MENUITEM \"&Drives\", cm_DriveSelect\r\n";
    const QByteArray withSub = Replaced(kMenu, "cm_SrcLong\r\n", "cm_SrcLong\r\n" + sub);
    const QByteArray drivesFirst = Replaced(Replaced(withSub, drives, ""), "S&ub\"\r\n", "S&ub\"\r\n" + drives);
    // Two menus of one caption: the other program's is the one whose
    // entries it holds, not the first of that caption.
    const QByteArray up = "    MENUITEM \"&Up\", cm_GoToParent\r\n";
    const QByteArray root = "    MENUITEM \"&Root\", cm_GoToRoot\r\n";
    const QByteArray secondNet = "POPUP \"&Net\"\r\n" + drives.mid(4) + up + root + "END_POPUP\r\n\r\n";
    const QByteArray twoNets = Replaced(kMenu, net, net + secondNet);
    const QByteArray secondNetOnly = Replaced(Replaced(twoNets, net, ""), drives.mid(4), "");
    // Two equal items in a menu in a menu: the user deletes one, the other
    // program the other and puts a copy of the item after them below the
    // menu. One of the two stays, and the copy is a new item.
    const QByteArray subRoot = "        MENUITEM \"&Root\", cm_GoToRoot\r\n    END_POPUP\r\n";
    const QByteArray twoUps = Replaced(withSub, "        MENUITEM \"&Drives\", cm_DriveSelect\r\n", "");
    const QByteArray upTwice = Replaced(twoUps, "S&ub\"\r\n", "S&ub\"\r\n        MENUITEM \"&Up\", cm_GoToParent\r\n");
    const QByteArray rootCopied = Replaced(twoUps, subRoot, subRoot + root);
    const std::vector<Row> rows = {
        {"one Move Up of &Tree, they rename &Pack", [&] { moveUp("&Tree"); }, with(kMenu, "\"&Pack\"", "\"&Packer\""),
         std::nullopt, with(treeFirst, "\"&Pack\"", "\"&Packer\""), {}},
        {"one Move Up of &Tree and &Pack renamed, they rename &Pack otherwise",
         [&] {
             moveUp("&Tree");
             renameTo("&Pack", "P&acked");
         },
         with(kMenu, "\"&Pack\"", "\"&Packer\""),
         Asked{"&Files", "&Pack", "P&acked", EntryChanged, "&Packer", EntryChanged,
               "[&Files] &Pack: mine \"P&acked\", the other program's \"&Packer\""},
         with(treeFirst, "\"&Pack\"", "\"P&acked\""), with(treeFirst, "\"&Pack\"", "\"&Packer\"")},
        {"a rename in &Net, they move &Net to the top", [&] { renameTo("&Connect", "&Conn"); }, netFirst, std::nullopt,
         with(netFirst, "\"&Connect\"", "\"&Conn\""), {}},
        {"both rename &Connect, they also move &Net to the top", [&] { renameTo("&Connect", "&Conn"); },
         with(netFirst, "\"&Connect\"", "\"C&onnect\""),
         Asked{"&Net", "&Connect", "&Conn", EntryChanged, "C&onnect", EntryChanged,
               "[&Net] &Connect: mine \"&Conn\", the other program's \"C&onnect\""},
         with(netFirst, "\"&Connect\"", "\"&Conn\""), with(netFirst, "\"&Connect\"", "\"C&onnect\"")},
        {"both move &Brief to the top", [&] { moveUp("&Brief", 2); }, briefFirst, std::nullopt, briefFirst, {}},
        // Move Up of &Brief puts it before &Tree: the other program's move of
        // it to the top does too, so neither move is undone and nothing is asked.
        {"&Brief moved up one here, to the top there", [&] { moveUp("&Brief"); }, briefFirst, std::nullopt,
         briefFirst, {}},
        {"&Brief deleted here, moved to the top there", [&] { deleteItem("&Brief"); }, briefFirst,
         Asked{"&Files", "&Brief", QString(), EntryRemoved, "&Brief", EntryMoved,
               "[&Files] &Brief: mine deleted, the other program's moved"},
         noBrief, briefFirst},
        {"&Brief moved to the top here, deleted there", [&] { moveUp("&Brief", 2); }, noBrief,
         Asked{"&Files", "&Brief", "&Brief", EntryMoved, QString(), EntryRemoved,
               "[&Files] &Brief: mine moved to place 1, the other program's deleted"},
         briefFirst, noBrief},
        {"&Net deleted here, moved to the top there", [&] { deleteItem("&Net"); }, netFirst,
         Asked{QString(), "&Net", QString(), EntryRemoved, "&Net", EntryMoved,
               "\n&Net: mine deleted, the other program's moved"},
         noNet, netFirst},
        {"&Net moved to the top here, deleted there", [&] { moveUp("&Net", 2); }, noNet,
         Asked{QString(), "&Net", "&Net", EntryMoved, QString(), EntryRemoved,
               "\n&Net: mine moved to place 1, the other program's deleted"},
         netFirst, noNet},
        {"&Show moved to the top here, after &Files there, both changed inside",
         [&] {
             moveUp("&Show", 3);
             renameTo("&Long", "L&onger");
         },
         showSecond,
         Asked{QString(), "&Show", "&Show", EntryMoved, "&Show", EntryMoved,
               "\n&Show: mine moved to place 1, the other program's moved to place 2"},
         showMerged + "\r\n" + with(noShow, "not a menu line\r\n", "not a menu line\r\n\r\n"),
         with(showSecond, "\"&Long\"", "\"L&onger\"")},
        {"&Net moved to the top and a separator added in it here, &Connect renamed there",
         [&] {
             moveUp("&Net", 2);
             addSeparatorAfter("&Connect");
         },
         with(kMenu, "\"&Connect\"", "\"C&onnect\""), std::nullopt,
         with(netFirst, "\"&Connect\", cm_FtpConnect\r\n", "\"C&onnect\", cm_FtpConnect\r\n    MENUITEM SEPARATOR\r\n"),
         {}},
        {"an empty menu moved here, deleted there and another empty one added", [&] { moveUp("&Empty", 2); },
         fresh + kMenu,
         Asked{QString(), "&Empty", "&Empty", EntryMoved, QString(), EntryRemoved,
               "\n&Empty: mine moved to place 3, the other program's deleted"},
         fresh + emptyUp, fresh + kMenu, kMenu + empty},
        {"an item of a menu in a menu moved to its top here, deleted there", [&] { moveUp("&Drives", 2); },
         Replaced(withSub, drives, ""),
         Asked{"&Show > S&ub", "&Drives", "&Drives", EntryMoved, QString(), EntryRemoved,
               "[&Show > S&ub] &Drives: mine moved to place 1, the other program's deleted"},
         drivesFirst, Replaced(withSub, drives, ""), withSub},
        {"&Root moved up in the second &Net here, the first &Net and &Drives deleted there",
         [&] { moveUp("&Root"); }, secondNetOnly, std::nullopt, Replaced(secondNetOnly, up + root, root + up), {},
         twoNets},
        {"one of two equal items deleted here, the other there and a copy of the next put below their menu",
         [&] {
             choose("&Up");
             press(window().TreeView1, Qt::Key_Delete, Qt::NoModifier);
         },
         rootCopied, std::nullopt, rootCopied, {}, upTwice},
    };
    for (const Row& row : rows) {
        for (const Answer answer : {Answer::Yes, Answer::No}) {
            if (!row.asked && answer == Answer::No)
                continue;
            SCOPED_TRACE(std::string(row.what) + (row.asked ? answer == Answer::Yes ? ", yes" : ", no" : ""));
            theyWrite(row.read);
            open();
            activate();
            row.ours();
            ASSERT_TRUE(window().Document->mblnDocumentChanged);
            theyWrite(row.theirs);
            std::vector<SectionClash> asked;
            window().Document->AskClash = [&asked](const SectionClash& clash) {
                asked.push_back(clash);
                return AskAboutClash(clash);
            };
            if (row.asked)
                script.expectMessage(row.asked->text, answer);
            save();
            window().Document->AskClash = AskAboutClash;
            EXPECT_EQ(script.pending(), 0);
            EXPECT_FALSE(window().Document->mblnDocumentChanged);
            ASSERT_EQ(asked.size(), row.asked ? 1u : 0u);
            if (row.asked) {
                ASSERT_EQ(asked[0].Entries.size(), 1u);
                const ClashEntry& entry = asked[0].Entries[0];
                EXPECT_EQ(entry.Section, row.asked->section);
                EXPECT_EQ(entry.Name, row.asked->name);
                EXPECT_EQ(entry.Ours, row.asked->ours);
                EXPECT_EQ(entry.Ours.isNull(), row.asked->ours.isNull());
                EXPECT_EQ(entry.OursDid, row.asked->oursDid);
                EXPECT_EQ(entry.Theirs, row.asked->theirs);
                EXPECT_EQ(entry.Theirs.isNull(), row.asked->theirs.isNull());
                EXPECT_EQ(entry.TheirsDid, row.asked->theirsDid);
            }
            const QByteArray& expected = answer == Answer::Yes ? row.yes : row.no;
            EXPECT_EQ(bytesOf(file).toStdString(), expected.toStdString());
            expectWindowIsTheFile();

            // A second save: "Go" deleted, nothing else.
            activate();
            deleteItem(QStringLiteral("Go"));
            save();
            EXPECT_EQ(bytesOf(file).toStdString(),
                      Replaced(expected, "    MENUITEM \"Go\", cd c:\\\r\n", "").toStdString());
            expectWindowIsTheFile();
        }
    }
}

// An entry moved into another menu (Move To) is still that entry: a change
// of it by the other program goes with it, a removal of it is asked about
// as moved against deleted, both moving it is one move or a question where
// they put it apart, and no save writes it twice.
TEST_F(DruskMoveMergeTest, AnEntryMovedIntoAnotherMenuStaysOneEntry)
{
    const QByteArray tree = "    MENUITEM \"&Tree\", cm_SrcTree\r\n";
    const QByteArray longItem = "    MENUITEM \"&Long\", cm_SrcLong\r\n";
    const QByteArray connect = "    MENUITEM \"&Connect\", cm_FtpConnect\r\n";
    const QByteArray net = "POPUP \"&Net\"\r\n" + connect + "END_POPUP\r\n\r\n";
    const QByteArray filesEnd = "    MENUITEM SEPARATOR\r\nEND_POPUP\r\n";
    const QByteArray noTree = Replaced(kMenu, tree, "");
    const QByteArray treeInShow = Replaced(noTree, longItem, longItem + tree);
    const QByteArray treeInNet = Replaced(noTree, connect, connect + tree);
    const QByteArray treeLast = Replaced(noTree, filesEnd, "    MENUITEM SEPARATOR\r\n" + tree + "END_POPUP\r\n");
    const QByteArray noNet = Replaced(kMenu, net, "");
    const QByteArray netInFiles
        = Replaced(noNet, filesEnd,
                   "    MENUITEM SEPARATOR\r\n    POPUP \"&Net\"\r\n        MENUITEM \"&Connect\", cm_FtpConnect\r\n"
                   "    END_POPUP\r\nEND_POPUP\r\n");
    const QByteArray netInShow
        = Replaced(noNet, longItem,
                   longItem + "    POPUP \"&Net\"\r\n        MENUITEM \"&Connect\", cm_FtpConnect\r\n"
                              "    END_POPUP\r\n");
    const QByteArray treeInNetInShow
        = Replaced(Replaced(noNet, tree, ""), longItem,
                   longItem + "    POPUP \"&Net\"\r\n        MENUITEM \"&Connect\", cm_FtpConnect\r\n"
                              "        MENUITEM \"&Tree\", cm_SrcTree\r\n    END_POPUP\r\n");
    const QByteArray connectInFiles
        = "    MENUITEM SEPARATOR\r\n    MENUITEM \"C&onnect\", cm_FtpConnect\r\nEND_POPUP\r\n";
    const auto with = [](QByteArray bytes, const QByteArray& from, const QByteArray& to) {
        return Replaced(std::move(bytes), from, to);
    };
    struct Row {
        const char* what;
        std::function<void()> ours;
        QByteArray theirs;
        QString question; // null: none, `yes` written
        unsigned oursDid = EntryKept, theirsDid = EntryKept; // as the question names the entry
        QByteArray yes, no;
    };
    const auto moveAndRename = [&] {
        moveInto("&Tree", "&Show");
        renameTo("&Tree", "&Trees");
    };
    const std::vector<Row> rows = {
        {"&Tree moved into &Show here, renamed there", [&] { moveInto("&Tree", "&Show"); },
         with(kMenu, "\"&Tree\"", "\"&Trees\""), QString(), EntryKept, EntryKept,
         with(treeInShow, "\"&Tree\"", "\"&Trees\""), {}},
        {"&Tree dragged before &Long here, renamed there", [&] { dragOnto("&Tree", "&Long"); },
         with(kMenu, "\"&Tree\"", "\"&Trees\""), QString(), EntryKept, EntryKept,
         with(Replaced(noTree, longItem, tree + longItem), "\"&Tree\"", "\"&Trees\""), {}},
        {"&Tree renamed here, moved into &Show there", [&] { renameTo("&Tree", "&Trees"); }, treeInShow, QString(),
         EntryKept, EntryKept, with(treeInShow, "\"&Tree\"", "\"&Trees\""), {}},
        {"&Tree moved into &Show here, deleted there", [&] { moveInto("&Tree", "&Show"); }, noTree,
         QStringLiteral("[&Files] &Tree: mine moved into &Show, place 2, the other program's deleted"), EntryMoved,
         EntryRemoved, treeInShow, noTree},
        {"&Tree deleted here, moved into &Show there", [&] { deleteItem("&Tree"); }, treeInShow,
         QStringLiteral("[&Files] &Tree: mine deleted, the other program's moved into &Show, place 2"), EntryRemoved,
         EntryMoved, noTree, treeInShow},
        {"both move &Tree into &Show", [&] { moveInto("&Tree", "&Show"); }, treeInShow, QString(), EntryKept, EntryKept,
         treeInShow, {}},
        {"both move &Tree into &Show, renamed here",
         [&] {
             moveInto("&Tree", "&Show");
             renameTo("&Tree", "&Trees");
         },
         treeInShow, QString(), EntryKept, EntryKept, with(treeInShow, "\"&Tree\"", "\"&Trees\""), {}},
        // Moved and renamed here: the other program's change of the item
        // goes with it; only what both changed (its caption, its place, the
        // item itself against a deletion) is asked about, the rest kept; a
        // question of places names the moves alone.
        {"&Tree moved into &Show and renamed here, given another command there", moveAndRename,
         with(kMenu, "cm_SrcTree", "cm_SrcShort"), QString(), EntryKept, EntryKept,
         with(with(treeInShow, "\"&Tree\"", "\"&Trees\""), "cm_SrcTree", "cm_SrcShort"), {}},
        {"&Tree moved into &Show and renamed here, renamed otherwise there", moveAndRename,
         with(kMenu, "\"&Tree\"", "\"T&ree\""),
         QStringLiteral("[&Files] &Tree: mine \"&Trees\", moved into &Show, place 2, the other program's \"T&ree\""),
         EntryChanged | EntryMoved, EntryChanged,
         with(treeInShow, "\"&Tree\"", "\"&Trees\""), with(treeInShow, "\"&Tree\"", "\"T&ree\"")},
        {"&Tree moved into &Show and renamed here, deleted there", moveAndRename, noTree,
         QStringLiteral("[&Files] &Tree: mine \"&Trees\", moved into &Show, place 2, the other program's deleted"),
         EntryChanged | EntryMoved, EntryRemoved, with(treeInShow, "\"&Tree\"", "\"&Trees\""), noTree},
        {"&Tree moved into &Show and renamed here, into &Net with another command there", moveAndRename,
         with(treeInNet, "cm_SrcTree", "cm_SrcShort"),
         QStringLiteral("[&Files] &Tree: mine moved into &Show, place 2, the other program's moved into &Net, place 2"),
         EntryMoved, EntryMoved,
         with(with(treeInShow, "\"&Tree\"", "\"&Trees\""), "cm_SrcTree", "cm_SrcShort"),
         with(with(treeInNet, "\"&Tree\"", "\"&Trees\""), "cm_SrcTree", "cm_SrcShort")},
        {"&Tree moved into &Show here, into &Net there", [&] { moveInto("&Tree", "&Show"); }, treeInNet,
         QStringLiteral("[&Files] &Tree: mine moved into &Show, place 2, the other program's moved into &Net, place 2"),
         EntryMoved, EntryMoved, treeInShow, treeInNet},
        {"&Tree moved into &Show here, to the end of &Files there", [&] { moveInto("&Tree", "&Show"); }, treeLast,
         QStringLiteral("[&Files] &Tree: mine moved into &Show, place 2, the other program's moved to place 4"),
         EntryMoved, EntryMoved, treeInShow, treeLast},
        {"&Net moved into &Files here, &Connect renamed there", [&] { moveInto("&Net", "&Files"); },
         with(kMenu, "\"&Connect\"", "\"C&onnect\""), QString(), EntryKept, EntryKept,
         with(netInFiles, "\"&Connect\"", "\"C&onnect\""), {}},
        {"&Net moved into &Files here, deleted there", [&] { moveInto("&Net", "&Files"); }, noNet,
         QStringLiteral("\n&Net: mine moved into &Files, place 5, the other program's deleted"), EntryMoved,
         EntryRemoved, netInFiles, noNet},
        {"&Net moved into &Files here, into &Show there", [&] { moveInto("&Net", "&Files"); }, netInShow,
         QStringLiteral("\n&Net: mine moved into &Files, place 5, the other program's moved into &Show, place 2"),
         EntryMoved, EntryMoved, netInFiles, netInShow},
        // A menu in a menu: the other program's &Tree two levels deep.
        {"&Tree moved into &Show here, into &Net and &Net into &Show there", [&] { moveInto("&Tree", "&Show"); },
         treeInNetInShow,
         QStringLiteral("[&Files] &Tree: mine moved into &Show, place 2, the other program's moved into &Show > &Net, "
                        "place 2"),
         EntryMoved, EntryMoved,
         with(Replaced(netInShow, tree, ""), "    END_POPUP\r\nEND_POPUP", "    END_POPUP\r\n" + tree + "END_POPUP"),
         treeInNetInShow},
        // The other program's move out of the menu moved here: each move kept.
        {"&Net moved into &Files here, &Connect moved into &Show there", [&] { moveInto("&Net", "&Files"); },
         with(Replaced(kMenu, connect, ""), longItem, longItem + connect), QString(), EntryKept, EntryKept,
         with(with(noNet, filesEnd, "    MENUITEM SEPARATOR\r\n    POPUP \"&Net\"\r\n    END_POPUP\r\nEND_POPUP\r\n"),
              longItem, longItem + connect),
         {}},
        {"&Tree moved into a new menu here, renamed there",
         [&] {
             addMenu("&Tools");
             moveInto("&Tree", "&Tools");
         },
         with(kMenu, "\"&Tree\"", "\"&Trees\""), QString(), EntryKept, EntryKept,
         noTree + "\r\nPOPUP \"&Tools\"\r\n    MENUITEM \"&Trees\", cm_SrcTree\r\nEND_POPUP\r\n", {}},
        // The menu it went into deleted there: No keeps that deletion and
        // the item where the other program has it.
        {"&Tree moved into &Net here, &Net deleted there", [&] { moveInto("&Tree", "&Net"); }, noNet,
         QStringLiteral("\n&Net: mine \"&Net\" with other entries in it, the other program's deleted"), EntryHolds,
         EntryRemoved, treeInNet, noNet},
        // Moved out of a menu then deleted here, renamed there: the rename
        // goes with the item; No keeps the other program's menu, empty.
        {"&Connect moved into &Files and &Net deleted here, &Connect renamed there",
         [&] {
             moveInto("&Connect", "&Files");
             deleteItem("&Net");
         },
         with(kMenu, "\"&Connect\"", "\"C&onnect\""),
         QStringLiteral("\n&Net: mine deleted, the other program's \"&Net\" with other entries in it"), EntryRemoved,
         EntryHolds,
         with(noNet, filesEnd, connectInFiles), with(with(kMenu, connect, ""), filesEnd, connectInFiles)},
    };
    for (const Row& row : rows) {
        for (const Answer answer : {Answer::Yes, Answer::No}) {
            if (row.question.isNull() && answer == Answer::No)
                continue;
            SCOPED_TRACE(std::string(row.what)
                         + (row.question.isNull() ? "" : answer == Answer::Yes ? ", yes" : ", no"));
            theyWrite(kMenu);
            open();
            activate();
            row.ours();
            ASSERT_TRUE(window().Document->mblnDocumentChanged);
            theyWrite(row.theirs);
            std::vector<SectionClash> asked;
            window().Document->AskClash = [&asked](const SectionClash& clash) {
                asked.push_back(clash);
                return AskAboutClash(clash);
            };
            if (!row.question.isNull())
                script.expectMessage(row.question, answer);
            save();
            window().Document->AskClash = AskAboutClash;
            EXPECT_EQ(script.pending(), 0);
            EXPECT_FALSE(window().Document->mblnDocumentChanged);
            ASSERT_EQ(asked.size(), row.question.isNull() ? 0u : 1u);
            if (!asked.empty()) {
                ASSERT_EQ(asked[0].Entries.size(), 1u);
                EXPECT_EQ(asked[0].Entries[0].OursDid, row.oursDid);
                EXPECT_EQ(asked[0].Entries[0].TheirsDid, row.theirsDid);
            }
            const QByteArray& expected = answer == Answer::Yes ? row.yes : row.no;
            EXPECT_EQ(bytesOf(file).toStdString(), expected.toStdString());
            expectWindowIsTheFile();

            // A second save: "Go" deleted, nothing else.
            activate();
            deleteItem(QStringLiteral("Go"));
            save();
            EXPECT_EQ(bytesOf(file).toStdString(),
                      Replaced(expected, "    MENUITEM \"Go\", cd c:\\\r\n", "").toStdString());
            expectWindowIsTheFile();
        }
    }
}

} // namespace
} // namespace drusk::test

namespace drusk::test {
namespace {

// Moves across menus on both sides, as the user makes them in the window:
// a cycle of moves (each side moving one menu into the other) is asked
// about, each answer giving that side's nesting, the question saying where
// each side put the entry; a second save writes only its own edit.
TEST_F(DruskMoveMergeTest, MovesIntoEachOtherAreAskedAboutAndSayWhereEachSidePutIt)
{
    const QByteArray connect = "    MENUITEM \"&Connect\", cm_FtpConnect\r\n";
    const QByteArray longItem = "    MENUITEM \"&Long\", cm_SrcLong\r\n";
    // The menus before &Net, with the blank line after them.
    const QByteArray head = kMenu.left(kMenu.indexOf("POPUP \"&Net\""));
    // Ours: &Net into &Show. Theirs: &Show into &Net.
    const QByteArray netInShow = head + "POPUP \"&Show\"\r\n" + longItem
                               + "    POPUP \"&Net\"\r\n        MENUITEM \"&Connect\", cm_FtpConnect\r\n    END_POPUP\r\n"
                               + "END_POPUP\r\n";
    const QByteArray showInNet = head + "POPUP \"&Net\"\r\n" + connect
                               + "    POPUP \"&Show\"\r\n        MENUITEM \"&Long\", cm_SrcLong\r\n    END_POPUP\r\n"
                               + "END_POPUP\r\n";
    struct Row {
        const char* what;
        std::function<void()> ours;
        QByteArray theirs;
        QString question;
        QByteArray yes, no;
    };
    const std::vector<Row> rows = {
        {"&Net into &Show here, &Show into &Net there", [&] { moveInto("&Net", "&Show"); }, showInNet,
         QStringLiteral("(2):\r\n&Show: mine \"&Show\", the other program's moved into &Net, place 2\r\n"
                        "&Net: mine moved into &Show, place 2, the other program's \"&Net\"\r\n"),
         netInShow, showInNet},
        {"&Connect into &Show here, to the top of the menu bar there", [&] { moveInto("&Connect", "&Show"); },
         "MENUITEM \"&Connect\", cm_FtpConnect\r\n" + Replaced(kMenu, connect, ""),
         QStringLiteral("[&Net] &Connect: mine moved into &Show, place 2, the other program's moved into Total "
                        "Commander Main Menu, place 1"),
         Replaced(Replaced(kMenu, connect, ""), longItem, longItem + connect),
         "MENUITEM \"&Connect\", cm_FtpConnect\r\n" + Replaced(kMenu, connect, "")},
    };
    for (const Row& row : rows) {
        for (const Answer answer : {Answer::Yes, Answer::No}) {
            SCOPED_TRACE(std::string(row.what) + (answer == Answer::Yes ? ", yes" : ", no"));
            theyWrite(kMenu);
            open();
            activate();
            row.ours();
            theyWrite(row.theirs);
            std::vector<SectionClash> asked;
            window().Document->AskClash = [&asked](const SectionClash& clash) {
                asked.push_back(clash);
                return AskAboutClash(clash);
            };
            script.expectMessage(row.question, answer);
            save();
            window().Document->AskClash = AskAboutClash;
            EXPECT_EQ(script.pending(), 0);
            ASSERT_EQ(asked.size(), 1u);
            const QByteArray& expected = answer == Answer::Yes ? row.yes : row.no;
            EXPECT_EQ(bytesOf(file).toStdString(), expected.toStdString());
            expectWindowIsTheFile();
            activate();
            deleteItem(QStringLiteral("Go"));
            save();
            EXPECT_EQ(bytesOf(file).toStdString(),
                      Replaced(expected, "    MENUITEM \"Go\", cd c:\\\r\n", "").toStdString());
            expectWindowIsTheFile();
        }
    }
}

// A merged save reads the file again: the menus the user had open and the
// item chosen stay on the entries they were, wherever the other program
// moved them and however it renamed them.
TEST_F(DruskMoveMergeTest, AMergedSaveKeepsOpenMenusAndTheSelectionOnTheirEntries)
{
    const QByteArray net = "POPUP \"&Net\"\r\n    MENUITEM \"&Connect\", cm_FtpConnect\r\nEND_POPUP\r\n\r\n";
    // Theirs: &Net first and renamed &Network, &Connect renamed; ours: &Brief renamed.
    const QByteArray theirs = Replaced(Replaced(net, "\"&Net\"", "\"&Network\""), "\"&Connect\"", "\"C&onnect\"")
                            + Replaced(kMenu, net, "");
    const auto expandedCaptions = [this] {
        QStringList out;
        for (const Node& node : tree().nodes())
            if (node->children() > 0 && node->expanded() && node != window().Document->mtvRootNode)
                out << node->text();
        out.sort();
        return out;
    };
    find(QStringLiteral("&Net"))->setExpanded(true);
    find(QStringLiteral("&Files"))->setExpanded(true);
    find(QStringLiteral("&Show"))->setExpanded(false);
    renameTo(QStringLiteral("&Brief"), QStringLiteral("B&riefer"));
    choose(QStringLiteral("&Connect"));
    theyWrite(theirs);
    save();
    const QByteArray briefer = Replaced(theirs, "  MenuItem   \"&Brief\" ,  cm_SrcShort", "    MENUITEM \"B&riefer\", cm_SrcShort");
    EXPECT_EQ(bytesOf(file).toStdString(), briefer.toStdString());
    EXPECT_EQ(expandedCaptions(), (QStringList{"&Files", "&Network"}));
    ASSERT_TRUE(window().Document->mtvSelectedNode);
    EXPECT_EQ(window().Document->mtvSelectedNode->text(), QStringLiteral("C&onnect"));
    EXPECT_TRUE(tree().selectedItem() == window().Document->mtvSelectedNode);
    // A second save: only its own edit.
    renameTo(QStringLiteral("C&onnect"), QStringLiteral("&Connect"));
    save();
    EXPECT_EQ(bytesOf(file).toStdString(),
              Replaced(briefer, "\"C&onnect\"", "\"&Connect\"").toStdString());
    expectWindowIsTheFile();
}


// The window's entries stay known after every save, whatever came before
// it: a save written as the tree or merged and read again, a question
// cancelled or answered No, a write that failed, another file opened. Each session edits,
// the other program changes the file between the user's steps, and every
// save after the first puts each change on its own entry without a
// question; an item moved into a menu stays in the menu it was moved into
// last.
TEST_F(DruskMoveMergeTest, EntriesStayKnownAfterEverySaveCancelFailureAndOpen)
{
    const QByteArray tree = "    MENUITEM \"&Tree\", cm_SrcTree\r\n";
    const QByteArray treeShort = "    MENUITEM \"&Tree\", cm_SrcShort\r\n";
    const QByteArray longItem = "    MENUITEM \"&Long\", cm_SrcLong\r\n";
    const QByteArray connect = "    MENUITEM \"&Connect\", cm_FtpConnect\r\n";
    const QByteArray net = "POPUP \"&Net\"\r\n" + connect + "END_POPUP\r\n\r\n";
    const QByteArray go = "    MENUITEM \"Go\", cd c:\\\r\n";
    const QByteArray netFirst = net + Replaced(kMenu, net, "");
    const auto with = [](QByteArray bytes, const QByteArray& from, const QByteArray& to) {
        return Replaced(std::move(bytes), from, to);
    };
    // `line` taken out of `bytes` and put after `after`.
    const auto moved = [&](const QByteArray& bytes, const QByteArray& line, const QByteArray& after) {
        return with(with(bytes, line, ""), after, after + line);
    };
    const auto expectFile = [&](const QByteArray& expected) {
        EXPECT_EQ(script.pending(), 0);
        EXPECT_FALSE(window().Document->mblnDocumentChanged);
        EXPECT_EQ(bytesOf(file).toStdString(), expected.toStdString());
    };
    const auto fresh = [&] {
        theyWrite(kMenu);
        open();
        activate();
    };

    {
        SCOPED_TRACE("a merged save, then moves into menus against the other program's changes of the item");
        fresh();
        renameTo("&Connect", "&Conn");
        theyWrite(netFirst);
        save();
        const QByteArray first = with(netFirst, "\"&Connect\"", "\"&Conn\"");
        expectFile(first);
        moveInto("&Tree", "&Show");
        theyWrite(with(first, "cm_SrcTree", "cm_SrcShort"));
        save();
        const QByteArray second = moved(with(first, "cm_SrcTree", "cm_SrcShort"), treeShort, longItem);
        expectFile(second);
        moveInto("&Tree", "&Net");
        theyWrite(with(second, "\"&Tree\"", "\"T&ree\""));
        save();
        const QByteArray third = moved(with(second, "\"&Tree\"", "\"T&ree\""),
                                       with(treeShort, "\"&Tree\"", "\"T&ree\""),
                                       "    MENUITEM \"&Conn\", cm_FtpConnect\r\n");
        expectFile(third);
        expectWindowIsTheFile();
    }
    {
        SCOPED_TRACE("a menu moved into a menu across a merged save, then into another against a change inside it");
        fresh();
        moveInto("&Net", "&Files");
        const QByteArray packer = with(kMenu, "\"&Pack\"", "\"&Packer\"");
        theyWrite(packer);
        save();
        const QByteArray netIn = "    POPUP \"&Net\"\r\n        MENUITEM \"&Connect\", cm_FtpConnect\r\n    END_POPUP\r\n";
        const QByteArray separator = "    MENUITEM SEPARATOR\r\n";
        const QByteArray first = with(with(packer, net, ""), separator, separator + netIn);
        expectFile(first);
        moveInto("&Net", "&Show");
        const QByteArray theirs = with(first, "\"&Connect\"", "\"C&onnect\"");
        theyWrite(theirs);
        save();
        const QByteArray renamed = with(netIn, "\"&Connect\"", "\"C&onnect\"");
        expectFile(moved(theirs, renamed, longItem));
        expectWindowIsTheFile();
    }
    {
        SCOPED_TRACE("a save of the tree as it is, then the other program renames and renumbers");
        fresh();
        moveInto("&Tree", "&Show");
        save();
        const QByteArray first = moved(kMenu, tree, longItem);
        expectFile(first);
        const QByteArray theirs = with(net + with(first, net, ""), "\"&Tree\"", "\"&Trees\"");
        theyWrite(theirs);
        moveUp("&Tree");
        save();
        const QByteArray trees = with(tree, "\"&Tree\"", "\"&Trees\"");
        const QByteArray second = with(theirs, longItem + trees, trees + longItem);
        expectFile(second);
        deleteItem("Go");
        theyWrite(with(second, "\"&Pack\"", "\"&Packer\""));
        save();
        expectFile(with(with(second, "\"&Pack\"", "\"&Packer\""), go, ""));
        expectWindowIsTheFile();
    }
    {
        SCOPED_TRACE("a question cancelled, then Save again");
        fresh();
        renameTo("&Pack", "P&acked");
        moveInto("&Tree", "&Show");
        const QByteArray theirs = with(netFirst, "\"&Pack\"", "\"&Packer\"");
        theyWrite(theirs);
        const QString question = QStringLiteral("[&Files] &Pack: mine \"P&acked\", the other program's \"&Packer\"");
        script.expectMessage(question, Answer::Cancel);
        save();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_TRUE(window().Document->mblnDocumentChanged);
        EXPECT_EQ(bytesOf(file).toStdString(), theirs.toStdString());
        // Meanwhile the other program renames the menu the item went into.
        const QByteArray later = with(theirs, "\"&Show\"", "\"S&how\"");
        theyWrite(later);
        script.expectMessage(question, Answer::Yes);
        save();
        const QByteArray saved = moved(with(later, "\"&Packer\"", "\"P&acked\""), tree, longItem);
        expectFile(saved);
        deleteItem("Go");
        save();
        expectFile(with(saved, go, ""));
        expectWindowIsTheFile();
    }
    {
        SCOPED_TRACE("a question answered No, then the other program adds and renames, then Save again");
        fresh();
        renameTo("&Pack", "P&acked");
        moveInto("&Tree", "&Show");
        const QByteArray theirs = with(netFirst, "\"&Pack\"", "\"&Packer\"");
        theyWrite(theirs);
        script.expectMessage(QStringLiteral("[&Files] &Pack: mine \"P&acked\", the other program's \"&Packer\""), Answer::No);
        save();
        const QByteArray first = moved(theirs, tree, longItem);
        expectFile(first);
        // The item the answer gave the other program's caption is the one renamed now.
        renameTo("&Packer", "Pac&ked");
        const QByteArray later = with(with(first, "\"&Tree\"", "\"T&ree\""), "    MENUITEM \"&Packer\"",
                                      "    MENUITEM \"&Zip\", cd d:\\\r\n    MENUITEM \"&Packer\"");
        theyWrite(later);
        save();
        expectFile(with(later, "\"&Packer\"", "\"Pac&ked\""));
        expectWindowIsTheFile();
    }
    {
        SCOPED_TRACE("a failed write, then Save again, once before a merged save and once after it");
        fresh();
        moveInto("&Tree", "&Show");
        theyWrite(netFirst);
        platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
        script.expectMessage(QStringLiteral("Cannot save the file"), Answer::OK);
        save();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_TRUE(window().Document->mblnDocumentChanged);
        EXPECT_EQ(bytesOf(file).toStdString(), netFirst.toStdString());
        const QByteArray theirs = with(netFirst, "cm_SrcTree", "cm_SrcShort");
        theyWrite(theirs);
        save();
        const QByteArray first = moved(theirs, treeShort, longItem);
        expectFile(first);
        moveUp("&Tree");
        const QByteArray later = with(first, "\"&Long\"", "\"L&onger\"");
        theyWrite(later);
        platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
        script.expectMessage(QStringLiteral("Cannot save the file"), Answer::OK);
        save();
        EXPECT_EQ(bytesOf(file).toStdString(), later.toStdString());
        const QByteArray longer = with(longItem, "\"&Long\"", "\"L&onger\"");
        theyWrite(with(later, "\"&Pack\"", "\"&Packer\""));
        save();
        expectFile(with(with(later, "\"&Pack\"", "\"&Packer\""), longer + treeShort, treeShort + longer));
        expectWindowIsTheFile();
    }
    {
        SCOPED_TRACE("another file opened over unsaved edits, saved, then the first file opened again");
        fresh();
        moveInto("&Tree", "&Show");
        const QString other = put(QStringLiteral("Menus\\other.mnu"), kMenu);
        script.expectMessage(QStringLiteral("Save changes to"), Answer::No);
        script.expectMessage(QStringLiteral("not a menu line"), Answer::OK);
        window().OpenMenuFile(false, other, false, true, false);
        activate();
        renameTo("&Pack", "P&acked");
        put(QStringLiteral("Menus\\other.mnu"), netFirst);
        save();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(bytesOf(other).toStdString(), with(netFirst, "\"&Pack\"", "\"P&acked\"").toStdString());
        EXPECT_EQ(bytesOf(file).toStdString(), kMenu.toStdString());
        open();
        activate();
        moveInto("&Tree", "&Net");
        theyWrite(with(kMenu, "\"&Tree\"", "\"&Trees\""));
        save();
        expectFile(moved(kMenu, tree, connect).replace("\"&Tree\"", "\"&Trees\""));
        expectWindowIsTheFile();
    }
}

} // namespace
} // namespace drusk::test
