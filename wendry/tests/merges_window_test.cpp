// The host changes a list while the user edits it in the window: each entry
// stays one entry wherever the host moved it, the save merges or asks about
// that entry alone, and the window and a second save are the file after
// every answer.
#include "platform/ui/testing/label_editor.h"
#include "platform/ui/testing/scripted_responder.h"
#include "wendry/HistoryList.h"
#include "wendry/frmMain.h"
#include "wendry/tests/WendryWindow.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;

// A file's bytes shown readably when a check fails.
std::string Text(const QByteArray& bytes)
{
    return bytes.toStdString();
}

class WendryMerges : public WendryWindow {
protected:
    // Renames the row as the user does: F2's label editor, a typed text, Enter.
    void rename(int row, const QString& text)
    {
        clickRow(row);
        w()->activateWindow();
        w()->HistoryList1->ListView1->setFocus();
        w()->mnuEditRename->trigger();
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (editor = platform::ui::openLabelEditor(*w()->HistoryList1->ListView1)) != nullptr; }, 3000));
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    }
    void remove(int row)
    {
        clickRow(row);
        w()->mnuEditDelete->trigger();
    }
    // Saves through the menu; the question, when one is expected, must hold
    // `asked` and gets the answer; no other comes.
    void save(const QString& asked, std::optional<Answer> answer)
    {
        ScriptedResponder script;
        if (answer)
            script.expectMessage(asked, *answer);
        (void)w()->mnuFileSave_Click();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(script.messages().size(), answer ? 1u : 0u);
    }
    // The file with each `from` replaced by its `to`, in turn; each must be there.
    static QByteArray with(QByteArray file, std::initializer_list<std::pair<QByteArray, QByteArray>> replaced)
    {
        for (const auto& [from, to] : replaced) {
            EXPECT_TRUE(file.contains(from)) << from.constData();
            file.replace(from, to);
        }
        return file;
    }
};

// The host puts a history entry it used again first, while the user renamed
// or deleted that entry: a rename lands on the entry at its new place, no
// question; a deletion against the move is asked about as such.
TEST_F(WendryMerges, TheHostsMoveToTheTopOfAnEntryTheUserRenamedOrDeleted)
{
    const QByteArray read = "[LeftHistory]\r\n0=C:\\Projects\\src\\\r\n1=C:\\Projects\\\r\n2=C:\\\r\n";
    const QByteArray used = "[LeftHistory]\r\n0=C:\\\r\n1=C:\\Projects\\src\\\r\n2=C:\\Projects\\\r\n";
    const QByteArray deleted = "[LeftHistory]\r\n0=C:\\Projects\\src\\\r\n1=C:\\Projects\\\r\n";
    const QString src = QStringLiteral("C:\\Projects\\src\\"), projects = QStringLiteral("C:\\Projects\\");
    struct Row {
        const char* name;
        bool renamed; // else deleted
        std::optional<Answer> answer;
        QByteArray expected; // the history in the file after the save
        QStringList shown;
        bool changed; // Save still enabled
    };
    const Row rows[] = {
        {"renamed: at the top, renamed", true, std::nullopt,
         "[LeftHistory]\r\n0=D:\\Mine\\\r\n1=C:\\Projects\\src\\\r\n2=C:\\Projects\\\r\n",
         {QStringLiteral("D:\\Mine\\"), src, projects}, false},
        {"deleted, Yes: gone", false, Answer::Yes, deleted, {src, projects}, false},
        {"deleted, No: at the top", false, Answer::No, used, {QStringLiteral("C:\\"), src, projects}, false},
        {"deleted, Cancel: nothing written", false, Answer::Cancel, used, {src, projects}, true},
    };
    start();
    const QByteArray original = tcFile("wincmd.ini");
    ASSERT_TRUE(original.contains(read));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        openAgain(original);
        showSection(QStringLiteral("LeftHistory"));
        if (row.renamed)
            rename(3, QStringLiteral("D:\\Mine\\"));
        else
            remove(3);
        put(QStringLiteral("TC\\wincmd.ini"), with(original, {{read, used}}));
        save(QStringLiteral("[LeftHistory] C:\\: mine deleted, the other program's moved"), row.answer);
        EXPECT_EQ(Text(tcFile("wincmd.ini")), Text(with(original, {{read, row.expected}})));
        EXPECT_EQ(shownTexts(), row.shown);
        EXPECT_EQ(w()->Changed(), row.changed);
        if (row.changed)
            continue;
        // A second save: the last entry shown goes, nothing is asked.
        remove(int(row.shown.size()));
        save({}, std::nullopt);
        QByteArray rest = "[LeftHistory]\r\n";
        for (qsizetype i = 0; i + 1 < row.shown.size(); ++i)
            rest += QByteArray::number(i) + "=" + row.shown[i].toUtf8() + "\r\n";
        EXPECT_EQ(Text(tcFile("wincmd.ini")), Text(with(original, {{read, rest}})));
        EXPECT_EQ(shownTexts(), row.shown.mid(0, row.shown.size() - 1));
        EXPECT_FALSE(w()->Changed());
    }
}

// The folder tabs: a tab is one entry by its folder wherever it stands,
// the active one too; which tab is active is the host's.
TEST_F(WendryMerges, ATabIsOneEntryByItsFolderAndTheActiveTabIsTheHosts)
{
    const QByteArray tabs = "[LeftTabs]\r\n0_path=C:\\Projects\\\r\n0_options=1|0|0|0|0|0|0\r\nActiveTab=1\r\n"
                            "ActiveCaption=\r\n";
    const QByteArray panel = "[Left]\r\npath=C:\\Projects\\src\\\r\n";
    const QByteArray toProjects = "[Left]\r\npath=C:\\Projects\\\r\n";
    // Three tabs: A, B and the active src.
    const QByteArray three = "[LeftTabs]\r\n0_path=C:\\A\\\r\n0_options=1|0|0|0|0|0|0\r\n1_path=C:\\B\\\r\n"
                             "1_options=1|0|0|0|0|0|0\r\nActiveTab=2\r\nActiveCaption=\r\n";
    const QString a = QStringLiteral("C:\\A\\"), b = QStringLiteral("C:\\B\\"), src = QStringLiteral("C:\\Projects\\src\\"),
                  projects = QStringLiteral("C:\\Projects\\");
    const auto caption = [this](const char* text) {
        return [this, text] { w()->HistoryList1->txtTabCaption->setText(QString::fromUtf8(text)); };
    };
    const auto moveDown = [this] { w()->mnuEditMoveDown->trigger(); };
    const auto moveUp = [this] { w()->mnuEditMoveUp->trigger(); };
    struct Row {
        const char* name;
        QByteArray read; // [LeftTabs] as opened
        int row;         // the row the user edits
        std::function<void()> edit;
        QByteArray theirs, theirsPanel; // what the host left
        QByteArray expected, expectedPanel;
        QStringList shown;
        int active;        // the row shown dimmed, from 1
        QByteArray second; // [LeftTabs] after a second save that captions the last tab "Last"
    };
    const Row rows[] = {
        {"the host switched to the tab the user captioned", tabs, 1, caption("Proj"),
         "[LeftTabs]\r\n0_path=C:\\Projects\\src\\\r\n0_options=1|0|0|0|0|0|0\r\nActiveTab=0\r\nActiveCaption=\r\n",
         toProjects,
         "[LeftTabs]\r\n0_path=C:\\Projects\\src\\\r\n0_options=1|0|0|0|0|0|0\r\nActiveTab=0\r\nActiveCaption=Proj\r\n",
         toProjects, {projects, src}, 1,
         "[LeftTabs]\r\n0_path=C:\\Projects\\src\\\r\n0_options=1|0|0|0|0|0|0\r\n0_caption=Last\r\nActiveTab=0\r\n"
         "ActiveCaption=Proj\r\n"},
        {"the user captioned the active tab the host switched from", tabs, 2, caption("Src"),
         "[LeftTabs]\r\n0_path=C:\\Projects\\src\\\r\n0_options=1|2|0|0|0|0|0\r\nActiveTab=0\r\nActiveCaption=\r\n",
         toProjects,
         "[LeftTabs]\r\n0_path=C:\\Projects\\src\\\r\n0_options=1|2|0|0|0|0|0\r\n0_caption=Src\r\nActiveTab=0\r\n"
         "ActiveCaption=\r\n",
         toProjects, {projects, src}, 1,
         "[LeftTabs]\r\n0_path=C:\\Projects\\src\\\r\n0_options=1|2|0|0|0|0|0\r\n0_caption=Last\r\nActiveTab=0\r\n"
         "ActiveCaption=\r\n"},
        {"the user moved a tab the host locked", three, 1, moveDown,
         "[LeftTabs]\r\n0_path=C:\\A\\\r\n0_options=1|0|0|0|0|1|0\r\n1_path=C:\\B\\\r\n1_options=1|0|0|0|0|0|0\r\n"
         "ActiveTab=2\r\nActiveCaption=\r\n",
         panel,
         "[LeftTabs]\r\n0_path=C:\\B\\\r\n0_options=1|0|0|0|0|0|0\r\n1_path=C:\\A\\\r\n1_options=1|0|0|0|0|1|0\r\n"
         "ActiveTab=2\r\nActiveCaption=\r\n",
         panel, {b, a, src}, 3,
         "[LeftTabs]\r\n0_path=C:\\B\\\r\n0_options=1|0|0|0|0|0|0\r\n1_path=C:\\A\\\r\n1_options=1|0|0|0|0|1|0\r\n"
         "ActiveTab=2\r\nActiveCaption=Last\r\n"},
        {"the user moved the active tab the host locked", three, 3, moveUp,
         "[LeftTabs]\r\n0_path=C:\\A\\\r\n0_options=1|0|0|0|0|0|0\r\n1_path=C:\\B\\\r\n1_options=1|0|0|0|0|0|0\r\n"
         "ActiveTab=2\r\nActiveCaption=\r\nActiveLocked=1\r\n",
         panel,
         "[LeftTabs]\r\n0_path=C:\\A\\\r\n0_options=1|0|0|0|0|0|0\r\n1_path=C:\\B\\\r\n1_options=1|0|0|0|0|0|0\r\n"
         "ActiveTab=1\r\nActiveCaption=\r\nActiveLocked=1\r\n",
         panel, {a, src, b}, 2,
         "[LeftTabs]\r\n0_path=C:\\A\\\r\n0_options=1|0|0|0|0|0|0\r\n1_path=C:\\B\\\r\n1_options=1|0|0|0|0|0|0\r\n"
         "1_caption=Last\r\nActiveTab=1\r\nActiveCaption=\r\nActiveLocked=1\r\n"},
        {"the host switched tabs while the user moved the one it left", three, 3,
         moveUp,
         "[LeftTabs]\r\n0_path=C:\\B\\\r\n0_options=1|0|0|0|0|0|0\r\n1_path=C:\\Projects\\src\\\r\n"
         "1_options=1|0|0|0|0|0|0\r\nActiveTab=0\r\nActiveCaption=\r\n",
         "[Left]\r\npath=C:\\A\\\r\n",
         "[LeftTabs]\r\n0_path=C:\\Projects\\src\\\r\n0_options=1|0|0|0|0|0|0\r\n1_path=C:\\B\\\r\n"
         "1_options=1|0|0|0|0|0|0\r\nActiveTab=0\r\nActiveCaption=\r\n",
         "[Left]\r\npath=C:\\A\\\r\n", {a, src, b}, 1,
         "[LeftTabs]\r\n0_path=C:\\Projects\\src\\\r\n0_options=1|0|0|0|0|0|0\r\n1_path=C:\\B\\\r\n"
         "1_options=1|0|0|0|0|0|0\r\n1_caption=Last\r\nActiveTab=0\r\nActiveCaption=\r\n"},
    };
    start();
    const QByteArray original = tcFile("wincmd.ini");
    ASSERT_TRUE(original.contains(tabs));
    ASSERT_TRUE(original.contains(panel));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray opened = with(original, {{tabs, row.read}});
        openAgain(opened);
        showSection(QStringLiteral("LeftTabs"));
        clickRow(row.row);
        row.edit();
        ASSERT_TRUE(w()->Changed());
        put(QStringLiteral("TC\\wincmd.ini"), with(opened, {{row.read, row.theirs}, {panel, row.theirsPanel}}));
        save({}, std::nullopt);
        const QByteArray saved = with(opened, {{row.read, row.expected}, {panel, row.expectedPanel}});
        EXPECT_EQ(Text(tcFile("wincmd.ini")), Text(saved));
        EXPECT_EQ(shownTexts(), row.shown);
        for (int r = 1; r <= int(row.shown.size()); ++r)
            EXPECT_EQ(w()->HistoryList1->ListView1->item(r)->ghosted(), r == row.active) << r;
        EXPECT_FALSE(w()->Changed());
        // A second save writes exactly the next edit.
        clickRow(int(row.shown.size()));
        w()->HistoryList1->txtTabCaption->setText(QStringLiteral("Last"));
        save({}, std::nullopt);
        EXPECT_EQ(Text(tcFile("wincmd.ini")), Text(with(saved, {{row.expected, row.second}})));
        EXPECT_FALSE(w()->Changed());
    }
}

// A saved search is one entry: renamed by the user while the host changed
// one of its keys, it is asked about once, and either answer leaves one
// whole search: the renamed one, or the host's under its old name.
TEST_F(WendryMerges, ASavedSearchIsOneEntryAgainstTheHostsChangeOfOneOfItsKeys)
{
    const QByteArray read = "[Searches]\r\nExample_SearchFor=*.ini\r\nExample_SearchIn=C:\\Projects\r\n"
                            "Example_SearchText=\r\nExample_SearchFlags=0\r\nExample_Plugin=\r\n";
    const QByteArray theirs = QByteArray(read).replace("Example_SearchText=\r\n", "Example_SearchText=TODO\r\n");
    const QByteArray renamed = "[Searches]\r\nMine_SearchFor=*.ini\r\nMine_SearchIn=C:\\Projects\r\nMine_SearchText=\r\n"
                               "Mine_SearchFlags=0\r\nMine_Plugin=\r\n";
    struct Row {
        const char* name;
        Answer answer;
        QByteArray expected;
        QString shown;
        bool changed;
    };
    const Row rows[] = {
        {"Yes: the renamed search", Answer::Yes, renamed, QStringLiteral("Mine"), false},
        {"No: the host's search", Answer::No, theirs, QStringLiteral("Example"), false},
        {"Cancel: nothing", Answer::Cancel, theirs, QStringLiteral("Mine"), true},
    };
    start();
    const QByteArray original = tcFile("wincmd.ini");
    ASSERT_TRUE(original.contains(read));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        openAgain(original);
        showSection(QStringLiteral("Searches"));
        rename(1, QStringLiteral("Mine"));
        ASSERT_EQ(shownTexts(), QStringList{QStringLiteral("Mine")});
        put(QStringLiteral("TC\\wincmd.ini"), with(original, {{read, theirs}}));
        // Named as the list shows it, with the fields that tell the versions apart.
        save(QStringLiteral("[Searches] Example: mine \"Mine\", SearchText \"\", the other program's \"Example\", "
                            "SearchText \"TODO\""),
             row.answer);
        EXPECT_EQ(Text(tcFile("wincmd.ini")), Text(with(original, {{read, row.expected}})));
        EXPECT_EQ(shownTexts(), QStringList{row.shown});
        EXPECT_EQ(w()->Changed(), row.changed);
        if (row.changed)
            continue;
        // A second save: the search renamed again, nothing asked.
        rename(1, QStringLiteral("Again"));
        save({}, std::nullopt);
        EXPECT_EQ(Text(tcFile("wincmd.ini")),
                  Text(with(original, {{read, QByteArray(row.expected).replace(row.shown.toUtf8() + "_", "Again_")}})));
        EXPECT_FALSE(w()->Changed());
    }
}

} // namespace
