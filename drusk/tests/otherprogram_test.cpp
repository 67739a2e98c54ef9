// Another program changes the menu file open in Drusk: the menu is one unit,
// the user picks a version, and after every save the window is the file.
#include "drusk/tests/DruskWindowFixture.h"

#include "common/tests/printers.h"
#include "drusk/mMenuFile.h"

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
                         "END_POPUP\r\n";

// The other program's version: a menu inserted at the top, "Go" deleted.
const QByteArray kTheirs = "POPUP \"&Theirs\"\r\n"
                           "    MENUITEM \"&Full\", cm_SrcLong\r\n"
                           "END_POPUP\r\n"
                           "POPUP \"&Files\"\r\n"
                           "    MENUITEM \"&Pack\", cm_PackFiles\r\n"
                           "    MENUITEM \"&Tree\", cm_SrcTree\r\n"
                           "  MenuItem   \"&Brief\" ,  cm_SrcShort\r\n"
                           "    MENUITEM SEPARATOR\r\n"
                           "END_POPUP\r\n"
                           "not a menu line\r\n"
                           "POPUP \"&Other\"\r\n"
                           "END_POPUP\r\n";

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
        click(QStringLiteral("&Pack"));
        window().mnuEditAddseparator_Click();
        ASSERT_TRUE(window().mnuFileSave_Click());
        QByteArray expected = before;
        const qsizetype at = expected.indexOf('\n', expected.indexOf("    MENUITEM \"&Pack\", cm_PackFiles")) + 1;
        expected.insert(at, before.contains("\r\n") ? "    MENUITEM SEPARATOR\r\n" : "    MENUITEM SEPARATOR\n");
        EXPECT_EQ(bytesOf(file), expected);
        expectWindowIsTheFile();
    }

    QString file;
    std::pair<QByteArray, QStringList> m_ours;
    QStringList m_theirsTree;
    ActingScript* m_acting = nullptr;
};

TEST_F(DruskOtherProgramTest, BothChangedTheMenuTheUserPicksOneVersion)
{
    struct Row {
        const char* what;
        Answer answer;
        bool saved;
    };
    for (const Row& row : {Row{"overwrite", Answer::Yes, true}, Row{"keep theirs", Answer::No, true},
                           Row{"cancel", Answer::Cancel, false}}) {
        SCOPED_TRACE(row.what);
        theyWrite(kMenu);
        open();
        edit();
        const QStringList ours = treeLines();
        theyWrite(kTheirs);
        // What they changed: their menu's three lines and "Go".
        script.expectMessage(QStringLiteral("changed (4):"),
                             row.answer);
        // Theirs kept is read again without telling of the line that is no
        // menu line once more: the user was told at the open.
        const size_t asked = script.messages().size() + 1;
        EXPECT_EQ(window().mnuFileSave_Click(), row.saved);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(script.messages().size(), asked);
        if (row.answer == Answer::Yes) {
            EXPECT_EQ(bytesOf(file), m_ours.first);
            EXPECT_EQ(treeLines(), m_ours.second);
        } else if (row.answer == Answer::No) {
            EXPECT_EQ(bytesOf(file), kTheirs);
            EXPECT_EQ(treeLines(), m_theirsTree);
        } else {
            EXPECT_EQ(bytesOf(file), kTheirs);
            EXPECT_EQ(treeLines(), ours);
            EXPECT_TRUE(window().Document->mblnDocumentChanged);
            continue;
        }
        expectWindowIsTheFile();
        expectSecondSaveAddsOnlyItsEdit();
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
    const std::vector<Row> rows = {
        {"deleted, OK", [this] { theyDelete(); }, "was deleted by another program", Answer::OK},
        {"deleted, cancel", [this] { theyDelete(); }, "was deleted by another program", Answer::Cancel},
        {"emptied, OK", [this] { theyWrite({}); }, "was emptied by another program", Answer::OK},
        {"cut short, OK", [&] { theyWrite(cut); }, "was cut short by another program", Answer::OK},
        {"cut short, cancel", [&] { theyWrite(cut); }, "was cut short by another program", Answer::Cancel},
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
    struct Row {
        const char* what;
        QByteArray first;  // the other program's change before the save
        QByteArray during; // and while the first question is open
        std::vector<std::pair<QString, Answer>> questions;
        QByteArray after;
    };
    QByteArray renamed = kTheirs;
    renamed.replace("&Full", "&Fuller");
    const std::vector<Row> rows = {
        {"their line ends only: overwritten in their form", kTheirs, Lf(kTheirs),
         {{QStringLiteral("was changed by another program"), Answer::Yes}}, Lf(m_ours.first)},
        {"more of theirs: asked again", kTheirs, renamed,
         {{QStringLiteral("was changed by another program"), Answer::Yes},
          {QStringLiteral("was changed by another program"), Answer::Yes}},
         m_ours.first},
        {"keep theirs: the newest", kTheirs, renamed,
         {{QStringLiteral("was changed by another program"), Answer::No}},
         renamed},
        {"deleted, then written: asked about the change", QByteArray(), kTheirs,
         {{QStringLiteral("was deleted by another program"), Answer::OK},
          {QStringLiteral("was changed by another program"), Answer::Yes}},
         m_ours.first},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ActingScript acting;
        m_acting = &acting;
        theyWrite(kMenu);
        open();
        edit();
        if (row.first.isNull())
            theyDelete();
        else
            theyWrite(row.first);
        acting.before = [&](const platform::ui::MessageRequest&) { theyWrite(row.during); };
        for (const auto& [text, answer] : row.questions)
            acting.expectMessage(text, answer);
        EXPECT_TRUE(window().mnuFileSave_Click());
        EXPECT_EQ(acting.pending(), 0);
        EXPECT_EQ(bytesOf(file), row.after);
        expectWindowIsTheFile();
        m_acting = nullptr;
    }
}

// The question tells what the other program did, not where the two versions
// differ: our rename of "&Pack" is not its change.
TEST_F(DruskOtherProgramTest, TheQuestionNamesTheOtherProgramsChange)
{
    const QByteArray menu = "POPUP \"&Files\"\r\n"
                            "    MENUITEM \"&Pack\", cm_PackFiles\r\n"
                            "    MENUITEM \"&Unpack\", cm_UnpackFiles\r\n"
                            "    MENUITEM \"E&xit\", cm_Exit\r\n"
                            "END_POPUP\r\n"
                            "POPUP \"&Mark\"\r\n"
                            "    MENUITEM \"Select &all\", cm_SelectAll\r\n"
                            "END_POPUP\r\n";
    const QByteArray invert = "    MENUITEM \"&Invert\", cm_ExchangeSelection";
    const QByteArray exit = "    MENUITEM \"E&xit\", cm_Exit";
    struct Row {
        const char* what;
        QByteArray theirs;
        QByteArray named; // in the question
        QString theirLine;
        QString ourLine;   // ours where their change is; null for none
    };
    const std::vector<Row> rows = {
        {"a line added", QByteArray(menu).insert(menu.lastIndexOf("END_POPUP"), invert + "\r\n"),
         "changed (1):\r\n[Line: 8] " + invert.trimmed() + ":",
         QString::fromLatin1(invert), QString()},
        {"a line deleted", QByteArray(menu).replace(exit + "\r\n", ""),
         "changed (1):\r\n[Line: 4] " + exit.trimmed() + ":",
         QString(), QString::fromLatin1(exit)},
        {"the line we renamed", QByteArray(menu).replace("\"&Pack\"", "\"&Packer\""),
         QByteArray("changed (1):\r\n[Line: 2] MENUITEM \"&Packer\""),
         QStringLiteral("    MENUITEM \"&Packer\", cm_PackFiles"), QStringLiteral("    MENUITEM \"&Pack...\", cm_PackFiles")},
    };
    std::vector<SectionClash> asked;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        theyWrite(menu);
        window().OpenMenuFile(false, file, false, true, false);
        click(QStringLiteral("&Pack"));
        bool cancel = false;
        emit window().TreeView1->beforeLabelEdit(cancel);
        ASSERT_FALSE(cancel);
        QString renamed = QStringLiteral("&Pack...");
        emit window().TreeView1->afterLabelEdit(cancel, renamed);
        ASSERT_TRUE(window().Document->mblnDocumentChanged);
        theyWrite(row.theirs);

        asked.clear();
        window().Document->AskClash = [&asked](const SectionClash& clash) {
            asked.push_back(clash);
            return AskAboutClash(clash);
        };
        script.expectMessage(QString::fromLatin1(row.named), Answer::No);
        EXPECT_TRUE(window().mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
        ASSERT_EQ(asked.size(), 1u);
        ASSERT_EQ(asked[0].Entries.size(), 1u);
        EXPECT_EQ(asked[0].Entries[0].Theirs.toStdString(), row.theirLine.toStdString());
        EXPECT_EQ(asked[0].Entries[0].Theirs.isNull(), row.theirLine.isNull());
        EXPECT_EQ(asked[0].Entries[0].Ours.toStdString(), row.ourLine.toStdString());
        EXPECT_EQ(asked[0].Entries[0].Ours.isNull(), row.ourLine.isNull());
        EXPECT_EQ(bytesOf(file), row.theirs);
        EXPECT_FALSE(find(QStringLiteral("&Pack...")));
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

} // namespace
} // namespace drusk::test
