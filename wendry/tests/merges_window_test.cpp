// The host changes a list while the user edits it in the window: each entry
// stays one entry wherever the host moved it, the save merges or asks about
// that entry alone, and the window and a second save are the file after
// every answer.
#include "platform/core/fileio.h"
#include "platform/ui/testing/label_editor.h"
#include "platform/ui/testing/scripted_responder.h"
#include "platform/ui/screen.h"
#include "wendry/mModule1.h"
#include "wendry/HistoryList.h"
#include "wendry/frmMain.h"
#include "wendry/tests/WendryWindow.h"

#include <QAction>
#include <QCheckBox>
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
    void moveUp(int row)
    {
        clickRow(row);
        w()->mnuEditMoveUp->trigger();
    }
    // The row selected in the visible list, from 1; 0 for none.
    int selectedRow() const
    {
        const platform::ui::Item row = w()->HistoryList1->ListView1->selectedItem();
        return row ? row->index() : 0;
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
    // File > Import of the section shown from C:\X\wincmd.ini.
    void importShown()
    {
        ScriptedResponder script;
        script.expectOpen(QStringLiteral("C:\\X\\wincmd.ini"));
        w()->mnuTreeImport->trigger();
        EXPECT_EQ(script.pending(), 0);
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

// A saved search is one entry whose name is one of its keys: the user's
// rename and the host's change of another key are both kept; renamed on
// both sides it stays one search, asked about only where the names differ;
// a rename against the host's deletion is asked about, never undone unasked.
TEST_F(WendryMerges, ASavedSearchIsOneEntryMergedKeyByKeyWithItsName)
{
    const QByteArray read = "[Searches]\r\nExample_SearchFor=*.ini\r\nExample_SearchIn=C:\\Projects\r\n"
                            "Example_SearchText=\r\nExample_SearchFlags=0\r\nExample_Plugin=\r\n";
    // A second search that neither side touches keeps the section.
    const QByteArray keep = "Keep_SearchFor=*.txt\r\n";
    // The search's lines under a name, its text as given.
    const auto search = [](const char* name, const char* text) {
        const QByteArray n(name);
        return n + "_SearchFor=*.ini\r\n" + n + "_SearchIn=C:\\Projects\r\n" + n + "_SearchText=" + QByteArray(text) +
               "\r\n" + n + "_SearchFlags=0\r\n" + n + "_Plugin=\r\n";
    };
    struct Row {
        const char* name;
        QByteArray theirs; // the section's lines as the host left them
        const char* asked; // the question's text about the search; null: none
        Answer answer;
        QByteArray expected; // the section's lines after the save
        QString shown;       // the renamed search as the list shows it; null: gone
    };
    const Row rows[] = {
        // The old merge asked here, and either answer dropped one side's change.
        {"the host changed another key", search("Example", "TODO") + keep, nullptr, Answer::Yes,
         keep + search("Mine", "TODO"), QStringLiteral("Mine")},
        {"both renamed alike", search("Mine", "") + keep, nullptr, Answer::Yes, search("Mine", "") + keep,
         QStringLiteral("Mine")},
        {"both renamed, Yes: mine", search("Other", "") + keep,
         "[Searches] Example: mine \"Mine\", the other program's \"Other\"", Answer::Yes, keep + search("Mine", ""),
         QStringLiteral("Mine")},
        {"both renamed, No: the host's", search("Other", "") + keep,
         "[Searches] Example: mine \"Mine\", the other program's \"Other\"", Answer::No, search("Other", "") + keep,
         QStringLiteral("Other")},
        {"the host deleted it, Yes: mine", keep, "[Searches] Example: mine \"Mine\"", Answer::Yes,
         keep + search("Mine", ""), QStringLiteral("Mine")},
        {"the host deleted it, No: gone", keep, "the other program's deleted", Answer::No, keep, QString()},
        {"the host deleted it, Cancel: nothing written, the rename still shown", keep, "the other program's deleted",
         Answer::Cancel, keep, QStringLiteral("Mine")},
    };
    start();
    const QByteArray example = tcFile("wincmd.ini");
    ASSERT_TRUE(example.contains(read));
    const QByteArray original = with(example, {{read, read + keep}});
    const auto file = [&](const QByteArray& lines) { return with(original, {{read + keep, "[Searches]\r\n" + lines}}); };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        openAgain(original);
        showSection(QStringLiteral("Searches"));
        rename(1, QStringLiteral("Mine"));
        ASSERT_EQ(shownTexts(), (QStringList{QStringLiteral("Keep"), QStringLiteral("Mine")}));
        put(QStringLiteral("TC\\wincmd.ini"), file(row.theirs));
        if (row.asked)
            save(QString::fromUtf8(row.asked), row.answer);
        else
            save({}, std::nullopt);
        EXPECT_EQ(Text(tcFile("wincmd.ini")), Text(file(row.expected)));
        QStringList shown{QStringLiteral("Keep")};
        if (!row.shown.isNull())
            shown << row.shown;
        EXPECT_EQ(shownTexts(), shown);
        const bool cancelled = row.asked && row.answer == Answer::Cancel;
        EXPECT_EQ(w()->Changed(), cancelled);
        if (cancelled)
            continue;
        // A second save: Keep renamed, nothing asked.
        rename(1, QStringLiteral("Kept"));
        save({}, std::nullopt);
        EXPECT_EQ(Text(tcFile("wincmd.ini")),
                  Text(file(QByteArray(row.expected).replace(keep, QByteArray()) + "Kept_SearchFor=*.txt\r\n")));
        EXPECT_FALSE(w()->Changed());
    }
}

// An import of searches whose search of a name the list holds is that
// search with the imported keys: against the host's change of another of
// its keys both are kept, no question; against the host's deletion it is
// one question about that search, each answer giving that side's version.
// One the user renamed or deleted and then imported back exactly as read
// (its name spelled so, every key the same) is the search as read: the file
// cannot tell it from one the user never touched, so the host's change of it
// stands, no question, and nothing the host took out comes back.
TEST_F(WendryMerges, AnImportedSearchOfANameTheListHeldIsThatSearch)
{
    const QByteArray read = "[Searches]\r\nExample_SearchFor=*.ini\r\nExample_SearchIn=C:\\Projects\r\n"
                            "Example_SearchText=\r\nExample_SearchFlags=0\r\nExample_Plugin=\r\n";
    const QByteArray keep = "Keep_SearchFor=*.txt\r\n";
    // The imported file's Example searches for a text.
    const QByteArray todo = QByteArray(read).replace("SearchText=", "SearchText=TODO").mid(12);
    // Example as read, and a new search, so that the save writes the section.
    const QByteArray newer = "New_SearchFor=*.md\r\n";
    const QByteArray back = read.mid(12) + keep + newer;
    const QByteArray noFolder = QByteArray(read).replace("Example_SearchIn=C:\\Projects\r\n", "");
    const QByteArray work = QByteArray(read).replace("C:\\Projects", "D:\\Work");
    enum class Before { Nothing, Renamed, Deleted }; // what the user did to Example before the import
    struct Row {
        const char* name;
        Before before;
        QByteArray imported;
        QByteArray theirs; // the section as the host left it
        const char* asked; // null: no question
        Answer answer;
        QByteArray expected;
    };
    const Row rows[] = {
        // Taken as a new search, the imported Example was a deletion of the
        // host's changed one: asked about, and either answer lost a change.
        {"the host changed where it searches", Before::Nothing, todo + keep, work + keep, nullptr, Answer::Yes,
         "[Searches]\r\n" + QByteArray(todo).replace("C:\\Projects", "D:\\Work") + keep},
        {"the host deleted it, Yes: the imported one", Before::Nothing, todo + keep, "[Searches]\r\n" + keep,
         "[Searches] Example: mine", Answer::Yes, "[Searches]\r\n" + keep + todo},
        {"the host deleted it, No: gone", Before::Nothing, todo + keep, "[Searches]\r\n" + keep,
         "the other program's deleted", Answer::No, "[Searches]\r\n" + keep},
        // Taken as new, the one imported back wrote back the key the host
        // took out, or asked as if the user had deleted it.
        {"renamed, imported back; the host took out where it searches", Before::Renamed, back, noFolder + keep, nullptr,
         Answer::Yes, noFolder + keep + newer},
        {"deleted, imported back; the host took out where it searches", Before::Deleted, back, noFolder + keep, nullptr,
         Answer::Yes, noFolder + keep + newer},
        {"renamed, imported back; the host changed where it searches", Before::Renamed, back, work + keep, nullptr,
         Answer::Yes, work + keep + newer},
        {"deleted, imported back; the host changed where it searches", Before::Deleted, back, work + keep, nullptr,
         Answer::Yes, work + keep + newer},
    };
    start();
    const QByteArray example = tcFile("wincmd.ini");
    ASSERT_TRUE(example.contains(read));
    const QByteArray original = with(example, {{read, read + keep}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put(QStringLiteral("X\\wincmd.ini"), "[Searches]\r\n" + row.imported);
        openAgain(original);
        showSection(QStringLiteral("Searches"));
        if (row.before == Before::Renamed)
            rename(1, QStringLiteral("Mine"));
        else if (row.before == Before::Deleted)
            remove(1);
        importShown();
        ASSERT_EQ(shownTexts().mid(0, 2), (QStringList{QStringLiteral("Example"), QStringLiteral("Keep")}));
        put(QStringLiteral("TC\\wincmd.ini"), with(original, {{read + keep, row.theirs}}));
        if (row.asked)
            save(QString::fromUtf8(row.asked), row.answer);
        else
            save({}, std::nullopt);
        const QByteArray saved = with(original, {{read + keep, row.expected}});
        EXPECT_EQ(Text(tcFile("wincmd.ini")), Text(saved));
        EXPECT_FALSE(w()->Changed());
        // A second save: Keep renamed, nothing asked.
        rename(int(shownTexts().indexOf(QStringLiteral("Keep"))) + 1, QStringLiteral("Kept"));
        save({}, std::nullopt);
        EXPECT_EQ(Text(tcFile("wincmd.ini")),
                  Text(with(saved, {{row.expected, QByteArray(row.expected).replace(keep, "") + "Kept_SearchFor=*.txt\r\n"}})));
        EXPECT_FALSE(w()->Changed());
    }
}

// The user's own edits of a history are known, never guessed from the
// texts: a rename and a move of one entry against the host's move of it
// is one question about the places (the rename kept either way); a
// deletion and a rename beside the host's deletion of the same entry asks
// nothing; a rename to the folder the host just added leaves it once.
TEST_F(WendryMerges, AHistoryEntryIsKnownThroughTheUsersRenameMoveAndDeletion)
{
    const QByteArray read = "[LeftHistory]\r\n0=C:\\Projects\\src\\\r\n1=C:\\Projects\\\r\n2=C:\\\r\n";
    const QString src = QStringLiteral("C:\\Projects\\src\\"), projects = QStringLiteral("C:\\Projects\\"),
                  root = QStringLiteral("C:\\"), downloads = QStringLiteral("C:\\Downloads\\"),
                  music = QStringLiteral("D:\\Music\\"), mine = QStringLiteral("D:\\Mine\\");
    const QStringList five{src, projects, root, downloads, music};
    // The last entry renamed and moved up twice (or once: the same as its
    // neighbour moved down, which leaves the entry where the host put it).
    const auto renameAndMoveUp = [this](int times) {
        return [this, times] {
            rename(5, QStringLiteral("D:\\Mine\\"));
            for (int i = 0; i < times; ++i)
                moveUp(5 - i);
        };
    };
    const auto deleteAndRename = [this] {
        remove(1);
        rename(1, QStringLiteral("C:\\Projects\\src2\\"));
    };
    const auto renameToMine = [this] { rename(3, QStringLiteral("D:\\Mine\\")); };
    struct Row {
        const char* name;
        QStringList opened;
        std::function<void()> edit;
        QStringList theirs;
        const char* asked; // null: no question
        Answer answer;
        QStringList expected; // the history after the save; the window shows it
        QStringList shownAfterCancel;
        QString edited = QStringLiteral("D:\\Mine\\"); // the entry edited last
    };
    const QStringList musicFirst{music, src, projects, root, downloads};
    const char* moved = "[LeftHistory] D:\\Music\\: mine \"D:\\Mine\\\", moved to place 3, the other program's moved to "
                        "place 1";
    const Row rows[] = {
        {"renamed and moved up, the host put it first: Yes, my place", five, renameAndMoveUp(2), musicFirst, moved,
         Answer::Yes, {src, projects, mine, root, downloads}, {}},
        {"the same, No: the host's place, my rename", five, renameAndMoveUp(2), musicFirst, moved, Answer::No,
         {mine, src, projects, root, downloads}, {}},
        {"the same, Cancel: nothing written, my edits shown", five, renameAndMoveUp(2), musicFirst, moved,
         Answer::Cancel, musicFirst, {src, projects, mine, root, downloads}},
        {"renamed and moved up one, the host put it first", five, renameAndMoveUp(1), musicFirst, nullptr, Answer::Yes,
         {mine, src, projects, root, downloads}, {}},
        {"deleted one, renamed the next to it, the host dropped the first", {src, projects, root}, deleteAndRename,
         {projects, root}, nullptr, Answer::Yes, {QStringLiteral("C:\\Projects\\src2\\"), root}, {},
         QStringLiteral("C:\\Projects\\src2\\")},
        {"renamed to the folder the host just added first: once", {src, projects, root}, renameToMine,
         {mine, src, projects, root}, nullptr, Answer::Yes, {mine, src, projects}, {}},
    };
    const auto history = [](const QStringList& folders) {
        QByteArray out = "[LeftHistory]\r\n";
        for (qsizetype i = 0; i < folders.size(); ++i)
            out += QByteArray::number(i) + "=" + folders[i].toUtf8() + "\r\n";
        return out;
    };
    start();
    const QByteArray original = tcFile("wincmd.ini");
    ASSERT_TRUE(original.contains(read));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray opened = with(original, {{read, history(row.opened)}});
        openAgain(opened);
        showSection(QStringLiteral("LeftHistory"));
        row.edit();
        put(QStringLiteral("TC\\wincmd.ini"), with(opened, {{history(row.opened), history(row.theirs)}}));
        if (row.asked)
            save(QString::fromUtf8(row.asked), row.answer);
        else
            save({}, std::nullopt);
        EXPECT_EQ(Text(tcFile("wincmd.ini")), Text(with(original, {{read, history(row.expected)}})));
        const bool cancelled = row.asked && row.answer == Answer::Cancel;
        EXPECT_EQ(shownTexts(), cancelled ? row.shownAfterCancel : row.expected);
        EXPECT_EQ(w()->Changed(), cancelled);
        // The entry the user edited last stays selected.
        const platform::ui::Item selected = w()->HistoryList1->ListView1->selectedItem();
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->text(), row.edited);
        if (cancelled)
            continue;
        // A second save: the last entry goes, nothing is asked.
        remove(int(row.expected.size()));
        save({}, std::nullopt);
        EXPECT_EQ(Text(tcFile("wincmd.ini")), Text(with(original, {{read, history(row.expected.mid(0, row.expected.size() - 1))}})));
        EXPECT_FALSE(w()->Changed());
    }
}

// Folder tabs: two tabs of one folder are two entries, the one the user
// closed is not the one the host locked; the user's caption or lock of the
// active tab and the host's change of the panel's folder are both kept (the
// folder is the host's, never written back from the read). After the merged
// save a locked tab keeps its colour and the selection stays on its entry.
TEST_F(WendryMerges, ATabKeepsTheUsersCaptionOrLockBesideTheHostsChanges)
{
    const QByteArray tabs = "[LeftTabs]\r\n0_path=C:\\Projects\\\r\n0_options=1|0|0|0|0|0|0\r\nActiveTab=1\r\n"
                            "ActiveCaption=\r\n";
    const QByteArray panel = "[Left]\r\npath=C:\\Projects\\src\\\r\n";
    const QByteArray twins = "[LeftTabs]\r\n0_path=C:\\A\\\r\n0_options=1|0|0|0|0|0|0\r\n1_path=C:\\A\\\r\n"
                             "1_options=1|0|0|0|0|0|0\r\nActiveTab=2\r\nActiveCaption=\r\n";
    const QByteArray twinsAfterB = "[LeftTabs]\r\n0_path=C:\\B\\\r\n0_options=1|0|0|0|0|0|0\r\n1_path=C:\\A\\\r\n"
                                   "1_options=1|0|0|0|0|0|0\r\n2_path=C:\\A\\\r\n2_options=1|0|0|0|0|0|0\r\n"
                                   "ActiveTab=3\r\nActiveCaption=\r\n";
    const QByteArray elsewhere = "[Left]\r\npath=C:\\Other\\\r\n";
    const QString a = QStringLiteral("C:\\A\\"), b = QStringLiteral("C:\\B\\"), src = QStringLiteral("C:\\Projects\\src\\"),
                  projects = QStringLiteral("C:\\Projects\\"), other = QStringLiteral("C:\\Other\\");
    const auto closeFirst = [this] { remove(1); };
    const auto caption = [this] { w()->HistoryList1->txtTabCaption->setText(QStringLiteral("Src")); };
    const auto lock = [this] { w()->HistoryList1->chkLockTab->click(); };
    struct Row {
        const char* name;
        QByteArray read; // [LeftTabs] as opened
        int row;         // the row the user edits
        std::function<void()> edit;
        QByteArray theirs, theirsPanel; // what the host left
        QByteArray expected, expectedPanel;
        QStringList shown;
        int locked;   // the row shown locked, from 1; 0 none
        int selected; // the row selected after the save
    };
    const Row rows[] = {
        {"the user closed one of two tabs of a folder, the host locked the other", twins, 1, closeFirst,
         "[LeftTabs]\r\n0_path=C:\\A\\\r\n0_options=1|0|0|0|0|0|0\r\n1_path=C:\\A\\\r\n1_options=1|0|0|0|0|1|0\r\n"
         "ActiveTab=2\r\nActiveCaption=\r\n",
         panel,
         "[LeftTabs]\r\n0_path=C:\\A\\\r\n0_options=1|0|0|0|0|1|0\r\nActiveTab=1\r\nActiveCaption=\r\n", panel,
         {a, src}, 1, 1},
        {"the user closed the second of two tabs of a folder, the host locked the first", twins, 2,
         [this] { remove(2); },
         "[LeftTabs]\r\n0_path=C:\\A\\\r\n0_options=1|0|0|0|0|1|0\r\n1_path=C:\\A\\\r\n1_options=1|0|0|0|0|0|0\r\n"
         "ActiveTab=2\r\nActiveCaption=\r\n",
         panel,
         "[LeftTabs]\r\n0_path=C:\\A\\\r\n0_options=1|0|0|0|0|1|0\r\nActiveTab=1\r\nActiveCaption=\r\n", panel,
         {a, src}, 1, 2},
        // The host closed one of the two; the user's caption stays on the
        // one left, and so does the selection (not the list's first row).
        {"the user captioned the second of two tabs of a folder, the host closed one", twinsAfterB, 3, caption,
         "[LeftTabs]\r\n0_path=C:\\B\\\r\n0_options=1|0|0|0|0|0|0\r\n1_path=C:\\A\\\r\n1_options=1|0|0|0|0|0|0\r\n"
         "ActiveTab=2\r\nActiveCaption=\r\n",
         panel,
         "[LeftTabs]\r\n0_path=C:\\B\\\r\n0_options=1|0|0|0|0|0|0\r\n1_path=C:\\A\\\r\n1_options=1|0|0|0|0|0|0\r\n"
         "1_caption=Src\r\nActiveTab=2\r\nActiveCaption=\r\n",
         panel, {b, a, src}, 0, 2},
        {"the user captioned the active tab, the host changed the panel's folder", tabs, 2, caption, tabs, elsewhere,
         "[LeftTabs]\r\n0_path=C:\\Projects\\\r\n0_options=1|0|0|0|0|0|0\r\nActiveTab=1\r\nActiveCaption=Src\r\n",
         elsewhere, {projects, other}, 0, 2},
        {"the user locked the active tab, the host changed the panel's folder", tabs, 2, lock, tabs, elsewhere,
         "[LeftTabs]\r\n0_path=C:\\Projects\\\r\n0_options=1|0|0|0|0|0|0\r\nActiveTab=1\r\nActiveCaption=\r\n"
         "ActiveLocked=1\r\n",
         elsewhere, {projects, other}, 2, 2},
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
        const QColor lockedColor = platform::ui::colorFromValue(wendry::LockedTabForeColor);
        for (int r = 1; r <= int(row.shown.size()); ++r)
            EXPECT_EQ(w()->HistoryList1->ListView1->item(r)->foreColor() == lockedColor, r == row.locked) << r;
        EXPECT_EQ(selectedRow(), row.selected);
        EXPECT_FALSE(w()->Changed());
        // A second save writes exactly the next edit: the first tab captioned.
        clickRow(1);
        w()->HistoryList1->txtTabCaption->setText(QStringLiteral("First"));
        save({}, std::nullopt);
        QByteArray second = row.expected;
        second.insert(second.indexOf("0_options=") + second.mid(second.indexOf("0_options=")).indexOf("\r\n") + 2,
                      "0_caption=First\r\n");
        EXPECT_EQ(Text(tcFile("wincmd.ini")), Text(with(saved, {{row.expected, second}})));
        EXPECT_FALSE(w()->Changed());
    }
}

// An import of a list whose folders the list already held: each such folder
// is that entry, so the host's move of it asks nothing and it stays once;
// also through a save that fails as it writes (nothing written, the window
// keeping the import), the host adding a folder before the next save.
TEST_F(WendryMerges, AnImportedFolderTheListHeldIsThatEntry)
{
    const QByteArray read = "[LeftHistory]\r\n0=C:\\Projects\\src\\\r\n1=C:\\Projects\\\r\n2=C:\\\r\n";
    const QByteArray used = "[LeftHistory]\r\n0=C:\\\r\n1=C:\\Projects\\src\\\r\n2=C:\\Projects\\\r\n";
    put(QStringLiteral("X\\wincmd.ini"), "[LeftHistory]\r\n0=C:\\\r\n1=D:\\Other\\\r\n");
    const QString root = QStringLiteral("C:\\"), other = QStringLiteral("D:\\Other\\"), added = QStringLiteral("E:\\New\\");
    start();
    const QByteArray original = tcFile("wincmd.ini");
    ASSERT_TRUE(original.contains(read));
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "through a failed save" : "saved at once");
        openAgain(original);
        showSection(QStringLiteral("LeftHistory"));
        importShown();
        EXPECT_EQ(shownTexts(), (QStringList{root, other}));
        put(QStringLiteral("TC\\wincmd.ini"), with(original, {{read, used}}));
        if (failing) {
            platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("c/TC/wincmd.ini")), platform::WriteStep::Rename);
            save(QStringLiteral("C:\\TC\\wincmd.ini"), Answer::OK);
            EXPECT_EQ(Text(tcFile("wincmd.ini")), Text(with(original, {{read, used}})));
            EXPECT_EQ(shownTexts(), (QStringList{root, other}));
            EXPECT_TRUE(w()->Changed());
            put(QStringLiteral("TC\\wincmd.ini"),
                with(original, {{read, "[LeftHistory]\r\n0=E:\\New\\\r\n1=C:\\\r\n2=C:\\Projects\\src\\\r\n"
                                       "3=C:\\Projects\\\r\n"}}));
        }
        save({}, std::nullopt);
        const QStringList shown = failing ? QStringList{added, root, other} : QStringList{root, other};
        const auto lines = [](const QStringList& folders) {
            QByteArray out = "[LeftHistory]\r\n";
            for (qsizetype i = 0; i < folders.size(); ++i)
                out += QByteArray::number(i) + "=" + folders.at(i).toUtf8() + "\r\n";
            return out;
        };
        EXPECT_EQ(Text(tcFile("wincmd.ini")), Text(with(original, {{read, lines(shown)}})));
        EXPECT_EQ(shownTexts(), shown);
        EXPECT_FALSE(w()->Changed());
        // A second save: the last entry goes, nothing is asked.
        remove(int(shown.size()));
        save({}, std::nullopt);
        EXPECT_EQ(Text(tcFile("wincmd.ini")), Text(with(original, {{read, lines(shown.mid(0, shown.size() - 1))}})));
        EXPECT_FALSE(w()->Changed());
    }
}

// The user closed the active tab while the host went to another folder in
// it: No gives the host's tabs, its active tab and its panel folder; Yes
// closes it, the tab the user's list made active taking the panel.
TEST_F(WendryMerges, NoForTheActiveTabTheUserClosedGivesTheHostsTabsAndFolder)
{
    const QByteArray tabs = "[LeftTabs]\r\n0_path=C:\\Projects\\\r\n0_options=1|0|0|0|0|0|0\r\nActiveTab=1\r\n"
                            "ActiveCaption=\r\n";
    const QByteArray panel = "[Left]\r\npath=C:\\Projects\\src\\\r\n";
    const QByteArray three = "[LeftTabs]\r\n0_path=C:\\A\\\r\n0_options=1|0|0|0|0|0|0\r\n1_path=C:\\B\\\r\n"
                             "1_options=1|0|0|0|0|0|0\r\nActiveTab=2\r\nActiveCaption=\r\n";
    const QByteArray navigated = "[Left]\r\npath=C:\\Projects\\src\\sub\\\r\n";
    const QString a = QStringLiteral("C:\\A\\"), b = QStringLiteral("C:\\B\\"), sub = QStringLiteral("C:\\Projects\\src\\sub\\");
    struct Row {
        const char* name;
        Answer answer;
        QByteArray expected, expectedPanel;
        QStringList shown;
        int active;        // the row shown dimmed, from 1
        QByteArray second; // [LeftTabs] after a second save that captions the first row "First"
    };
    const Row rows[] = {
        {"No: the host's", Answer::No, three, navigated, {a, b, sub}, 3,
         "[LeftTabs]\r\n0_path=C:\\A\\\r\n0_options=1|0|0|0|0|0|0\r\n0_caption=First\r\n1_path=C:\\B\\\r\n"
         "1_options=1|0|0|0|0|0|0\r\nActiveTab=2\r\nActiveCaption=\r\n"},
        // The user's list made the first tab active when it closed the active one.
        {"Yes: closed", Answer::Yes, "[LeftTabs]\r\n0_path=C:\\B\\\r\n0_options=1|0|0|0|0|0|0\r\nActiveTab=0\r\n",
         "[Left]\r\npath=C:\\A\\\r\n", {a, b}, 1,
         "[LeftTabs]\r\n0_path=C:\\B\\\r\n0_options=1|0|0|0|0|0|0\r\nActiveTab=0\r\nActiveCaption=First\r\n"},
    };
    start();
    const QByteArray original = tcFile("wincmd.ini");
    ASSERT_TRUE(original.contains(tabs));
    ASSERT_TRUE(original.contains(panel));
    const QByteArray opened = with(original, {{tabs, three}});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        openAgain(opened);
        showSection(QStringLiteral("LeftTabs"));
        remove(3);
        ASSERT_TRUE(w()->Changed());
        put(QStringLiteral("TC\\wincmd.ini"), with(opened, {{panel, navigated}}));
        save(QStringLiteral("mine deleted"), row.answer);
        const QByteArray saved = with(opened, {{three, row.expected}, {panel, row.expectedPanel}});
        EXPECT_EQ(Text(tcFile("wincmd.ini")), Text(saved));
        EXPECT_EQ(shownTexts(), row.shown);
        for (int r = 1; r <= int(row.shown.size()); ++r)
            EXPECT_EQ(w()->HistoryList1->ListView1->item(r)->ghosted(), r == row.active) << r;
        EXPECT_FALSE(w()->Changed());
        // A second save writes exactly the next edit: the first tab captioned.
        clickRow(1);
        w()->HistoryList1->txtTabCaption->setText(QStringLiteral("First"));
        save({}, std::nullopt);
        EXPECT_EQ(Text(tcFile("wincmd.ini")), Text(with(saved, {{row.expected, row.second}})));
        EXPECT_FALSE(w()->Changed());
    }
}

} // namespace
