/*
 * Drives the HistoryList widget with real mouse and key events in a small window and checks the
 * rows shown, the store behind them and the change signals together. SetUp writes the host files,
 * builds the section tree and the list, and reads the sections; the tests then show a section, act
 * on a row and compare. Rows and store entries share keys, which is how the helpers get from one
 * to the other. Store edits made directly, or settings changed, need a forced rebuild before the
 * rows can be trusted to match. Reading the files again drops unsaved edits, and the table tests
 * use that to start their rows from the same state.
 */
#include "wendry/HistoryList.h"
#include "wendry/cDefaultStrings.h"
#include "wendry/mModule1.h"
#include "wendry/tests/WendryTest.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "common/mShortCaption.h"
#include "common/tests/printers.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/label_editor.h"
#include "platform/ui/testing/scripted_responder.h"
#include "platform/ui/treeview.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using orvane::test::WendryTest;
using platform::ui::Item;
using namespace wendry;

const QByteArray kHost =
    "[Command line history]\r\n0=dir\r\n1=cd \\\r\n2=copy a b\r\n"
    "[Selection]\r\n0=*.txt\r\n"
    "[Searches]\r\nzeta_SearchFor=*.z\r\nalpha_SearchFor=*.a\r\nbeta_SearchFor=*.b\r\nbeta_SearchIn=C:\\\r\n"
    "[Left]\r\npath=C:\\act\\x\\\r\n"
    "[LeftTabs]\r\n0_path=C:\\a\\\r\n0_options=1|0|0|0|0|1|0\r\n1_path=D:\\\r\n1_caption=Dee\r\n"
    "1_options=1|0|0|0|0|0|0\r\nActiveTab=1\r\nActiveCaption=Act\r\n"
    "[SplitPerFile]\r\n0=1\r\n1=2\r\n2=3\r\n";

// The history list in a test window beside the section tree, shown offscreen.
class HistoryListTest : public WendryTest {
protected:
    // The order matters: texts and settings are loaded before the list is made, and the host files
    // exist before the list reads them.
    void SetUp() override
    {
        WendryTest::SetUp();
        const cDefaultStrings texts;
        // Numbers without a text are skipped. The messages and the default entry texts compared in
        // the tests come from this table.
        for (int id = 3000; id < 3300; ++id)
            if (const QString text = texts.GetDefaultString(id); !text.isEmpty())
                program.defaultStrings.insert(id, text);
        // A settings file with nothing but its section header, so the program's settings come from
        // its defaults and not from an earlier test.
        putSettings("[Wendry]\r\n");
        ReadProgramSettings();
        putHost(kHost, "[OldConnections]\r\n0=ftp://a\r\n");
        // The call returns the handler that was in place, kept for TearDown. Beeps are counted
        // because several refused actions have no other visible sign.
        restoreBeep = platform::ui::setBeepHandler([this] { ++beeps; });

        window = std::make_unique<QWidget>();
        auto* layout = new QHBoxLayout(window.get());
        tree = new platform::ui::TreeView(window.get());
        BuildSectionsTree(*tree, sections);
        list = new HistoryList(sections, window.get());
        // The list needs the tree so that a double click in the overview can move the tree's
        // selection as well.
        list->SetSectionsTree(tree);
        layout->addWidget(tree);
        layout->addWidget(list, 2);
        list->ChangeLanguage();
        list->SetNewSettings();
        list->ReadAllHistorySections(wincmd, wcxftp);
        // The spy is made after the first read, so its count starts with what the test itself
        // does.
        changes = std::make_unique<QSignalSpy>(list, &HistoryList::ListChange);
        window->resize(560, 360);
        window->show();
        // Mouse positions need a window that has been laid out, and focus, typing and label edits
        // need one that is active.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        // Deleting the window also deletes the tree and the list, its children. It goes first,
        // while the beep handler, which points at this fixture, and the base class's files are
        // still there.
        window.reset();
        platform::ui::setBeepHandler(restoreBeep);
        WendryTest::TearDown();
    }

    // The rows as shown: "*" before the active tab's tag, "~" before a dimmed
    // row, "B" before a bold one.
    QStringList rows() const
    {
        QStringList out;
        // The marks always come in the order "*", "~", "B". The active tab in its own section
        // reads "*~C:\act\x\", an empty section's header in the overview "~BSearch for:".
        for (const Item& row : list->ListView1->items())
            out << (row->tag().toString().endsWith(QLatin1String("_ActiveTabMark")) ? QStringLiteral("*") : QString()) +
                       (row->ghosted() ? QStringLiteral("~") : QString()) + (row->bold() ? QStringLiteral("B") : QString()) +
                       row->text();
        return out;
    }
    // The section's entries in store order: the value (name for name-keyed
    // sections), "*" and the active index for the active tab.
    QStringList store(const QString& section, bool names = false) const
    {
        QStringList out;
        // In spite of its name, ListView2() hands out the store and not a widget.
        const cHistoryStore& s = list->ListView2();
        const auto [start, end] = s.GetStartEnd(section);
        // An empty section has the start -1; the test for start > 0 keeps the loop from running on
        // it.
        for (int p = start; start > 0 && p <= end; ++p) {
            const HistoryItem& e = s.Item(p);
            const bool active = e.tag.endsWith(QLatin1String("_ActiveTabMark"));
            // The active tab prints as "*1:C:\act\x\", with its place among the tabs from column
            // 5, so a test sees both which tab is active and whether its index followed a move.
            out << (active ? QStringLiteral("*") + e.col(5) + QStringLiteral(":") : QString()) + (names ? e.text : e.col(2));
        }
        return out;
    }
    // The list's order is the store's.
    void expectSameOrder(const QString& section)
    {
        // Compares keys and not texts, so two entries with the same value cannot hide a wrong
        // order. It holds for a single shown section; the overview has header rows as well.
        QStringList keys;
        for (const Item& row : list->ListView1->items())
            keys << row->key();
        QStringList storeKeys;
        const auto [start, end] = list->ListView2().GetStartEnd(section);
        for (int p = start; start > 0 && p <= end; ++p)
            storeKeys << list->ListView2().Item(p).key;
        EXPECT_EQ(keys, storeKeys);
    }
    QPoint pointOf(const Item& it)
    {
        // Walks down the viewport until the row is hit and goes two pixels further, to be inside
        // the row and not on its border. The row has to be scrolled into view beforehand;
        // otherwise the failure is recorded and the point is (0, 0).
        for (int y = 1; y < list->ListView1->viewport()->height(); ++y)
            if (list->ListView1->itemAtPixel({20, y}) == it)
                return {20, y + 2};
        ADD_FAILURE() << "row not on screen";
        return {};
    }
    // Clicks the row; a click on the selected row would start its label edit.
    void select(int row)
    {
        const Item it = list->ListView1->item(row);
        // Rows count from 1 here, as in the list itself. A row that is both selected and current
        // needs no click.
        if (it->selected() && list->CurrentItem() == it)
            return;
        QTest::mouseClick(list->ListView1->viewport(), Qt::LeftButton, {}, pointOf(it));
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(list->CurrentItem(), it);
    }
    // The label editor once it is open; none when it does not open.
    QLineEdit* labelEditor()
    {
        QLineEdit* editor = nullptr;
        // The editor does not open at once, so the helper keeps events running for up to three
        // seconds. It has to be visible too: an editor that exists but is hidden counts as none.
        const bool open = QTest::qWaitFor(
            [&] {
                editor = list->ListView1->viewport()->findChild<QLineEdit*>();
                return editor != nullptr && editor->isVisible();
            },
            3000);
        return open ? editor : nullptr;
    }
    HistoryItem& storeEntry(const Item& row)
    {
        // The position is looked up by key, so this also finds the right entry after rows have
        // moved or been sorted.
        return list->ListView2().Item(list->ListView2().PositionOfKey(row->key()));
    }

    // Owns the tree and the list through Qt's parent relation; the two plain pointers below are
    // valid while it lives.
    std::unique_ptr<QWidget> window;
    platform::ui::TreeView* tree = nullptr;
    HistoryList* list = nullptr;
    std::unique_ptr<QSignalSpy> changes;
    // The count runs on through a test; table rows that compare it set it back to 0 first.
    int beeps = 0;
    std::function<void()> restoreBeep;
};

TEST_F(HistoryListTest, Views)
{
    // The two flags at the end stand for the caption panel under the list and the notice for an
    // empty section. An empty tab section shows both.
    struct Row {
        const char* name;
        QString section;
        int useSectionIcon;
        QStringList rows;
        QString icon;
        bool panel, empty;
    };
    const QString blanks(8, QLatin1Char(' '));
    const std::vector<Row> table = {
        {"numbered", QStringLiteral("Command line history"), 1, {"dir", "cd \\", "copy a b"}, "cmdline", false, false},
        {"tabs: the paths, the active tab dimmed", QStringLiteral("LeftTabs"), 1, {"C:\\a\\", "*~C:\\act\\x\\", "D:\\"},
         "left", true, false},
        {"name-keyed: the names", QStringLiteral("Searches"), 1, {"alpha", "beta", "zeta"}, "search", false, false},
        {"section icons off", QStringLiteral("SplitPerFile"), 0, {"1", "2", "3"}, "item", false, false},
        {"an empty section shows the notice", QStringLiteral("SearchIn"), 1, {}, {}, false, true},
        {"an empty tab section disables the panel", QStringLiteral("RightTabs"), 1, {}, {}, true, true},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // The icons are chosen while the rows are filled, so the setting comes first and the
        // forced rebuild after it.
        UseSectionIcon = row.useSectionIcon;
        list->ShowSelectedSection(row.section, true);
        EXPECT_EQ(rows(), row.rows);
        EXPECT_EQ(list->mlngListCount, row.rows.size());
        for (const Item& it : list->ListView1->items())
            EXPECT_EQ(it->smallIcon().toString(), row.icon);
        EXPECT_EQ(list->Picture1->isVisible(), row.panel);
        EXPECT_EQ(list->picEmpty->isVisible(), row.empty);
        // The caption box follows whether there are entries, not whether its panel is visible: it
        // is enabled for the numbered sections too.
        EXPECT_EQ(list->txtTabCaption->isEnabled(), !row.empty);
        if (!row.rows.isEmpty()) {
            // A section shown afresh has its first row current, and item(1) is that row.
            EXPECT_EQ(list->CurrentItem(), list->ListView1->item(1));
        }
    }

    // The overview: bold headers with the tree's pictures, dimmed when empty,
    // entries indented by eight blanks.
    UseSectionIcon = 0;
    // Section icons are switched off here, yet the headers keep their pictures, as the check on
    // SearchIn shows.
    list->ShowSelectedSection(QStringLiteral("RootNode"), false);
    const QStringList overview = rows();
    ASSERT_GE(overview.size(), 19);
    EXPECT_EQ(overview.mid(0, 6), (QStringList{"BCommand Line", "        dir", "        cd \\", "        copy a b",
                                               "BSelection", "        *.txt"}));
    EXPECT_EQ(overview.at(6), QStringLiteral("~BSearch for:"));
    // In the overview the active tab is marked but not dimmed: there is no "~" after the star,
    // unlike in its own section.
    EXPECT_TRUE(overview.contains(QStringLiteral("*        C:\\act\\x\\")));
    EXPECT_EQ(list->ListView1->item(QStringLiteral("SearchIn"))->smallIcon().toString(), QStringLiteral("search"));
    EXPECT_FALSE(list->picEmpty->isVisible());
    EXPECT_FALSE(list->Picture1->isVisible());
    EXPECT_EQ(overview.last(), blanks + QStringLiteral("ftp://a"));
    // Dimmed rows are drawn apart from the others.
    const QModelIndex dimmed = list->ListView1->model()->index(6, 0);
    const QModelIndex plain = list->ListView1->model()->index(0, 0);
    EXPECT_NE(dimmed.data(Qt::ForegroundRole).value<QBrush>().color(),
              list->ListView1->palette().color(QPalette::Active, QPalette::Text));
    // A plain row sets no colour of its own and leaves the choice to the palette.
    EXPECT_FALSE(plain.data(Qt::ForegroundRole).isValid());
}

// A panel without a path key leaves its active tab without a folder: the
// row shows no text, in the section and in the overview.
TEST_F(HistoryListTest, AnActiveTabWithoutAPanelPathShowsNoText)
{
    // There is no Right section, so the store has only the not-found value for the active tab's
    // path. That value is an internal mark and must not reach the screen, either in the section
    // or, indented, in the overview.
    putHost("[RightTabs]\r\n0_path=E:\\\r\n0_options=1|0|0|0|0|0|0\r\nActiveTab=1\r\n", "[OldConnections]\r\n0=ftp://a\r\n");
    list->ReadAllHistorySections(wincmd, wcxftp);
    list->ShowSelectedSection(QStringLiteral("RightTabs"), true);
    EXPECT_EQ(rows(), (QStringList{"E:\\", "*~"}));
    list->ShowSelectedSection(QStringLiteral("RootNode"), false);
    for (const QString& row : rows())
        EXPECT_FALSE(row.contains(DataNotFoundString)) << row.toStdString();
}

TEST_F(HistoryListTest, TheShownSectionIsRebuiltOnlyWhenAskedOrReadAgain)
{
    list->ShowSelectedSection(QStringLiteral("Selection"), false);
    // Written to the row alone and not to the store, so it lasts until the rows are built again
    // and shows whether that happened.
    list->ListView1->item(1)->setText(QStringLiteral("marked"));
    // The name differs in case only and still counts as the section being shown, so nothing is
    // rebuilt.
    list->ShowSelectedSection(QStringLiteral("selection"), false);
    EXPECT_EQ(rows(), QStringList{"marked"});
    list->ShowSelectedSection(QStringLiteral("Selection"), true);
    EXPECT_EQ(rows(), QStringList{"*.txt"});
    list->ListView1->item(1)->setText(QStringLiteral("marked"));
    // Another section is read, not the one shown. The next call rebuilds all the same, even
    // without being asked to.
    list->ReadHistorySection(QStringLiteral("SearchIn"), wincmd, wcxftp);
    list->ShowSelectedSection(QStringLiteral("Selection"), false);
    EXPECT_EQ(rows(), QStringList{"*.txt"});
}

// The overview keeps the entry current before; a double click on a header
// shows its section with the first row current, on an entry that entry.
TEST_F(HistoryListTest, DoubleClicksInTheOverview)
{
    QSignalSpy switched(list, &HistoryList::SectionSwitched);
    list->ShowSelectedSection(QStringLiteral("Command line history"), false);
    select(2);
    // Keys stay the same between a section and the overview, which is how the same entry is
    // recognised in the longer list.
    const QString second = list->CurrentItem()->key();
    list->ShowSelectedSection(QStringLiteral("RootNode"), false);
    ASSERT_TRUE(list->CurrentItem());
    EXPECT_EQ(list->CurrentItem()->key(), second);
    EXPECT_EQ(list->ListView1->selectedItem()->key(), second);

    // A header's key is its section's name. It may lie below the visible part, so it is scrolled
    // into view before its point is looked up.
    const Item header = list->ListView1->item(QStringLiteral("SplitPerFile"));
    header->ensureVisible();
    QTest::mouseClick(list->ListView1->viewport(), Qt::LeftButton, {}, pointOf(header));
    QTest::mouseDClick(list->ListView1->viewport(), Qt::LeftButton, {}, pointOf(header));
    EXPECT_EQ(list->CurrentSection(), QStringLiteral("SplitPerFile"));
    EXPECT_EQ(rows(), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(list->CurrentItem(), list->ListView1->item(1));
    EXPECT_EQ(tree->selectedItem()->key(), QStringLiteral("SplitPerFile"));

    list->ShowSelectedSection(QStringLiteral("RootNode"), false);
    // The header is followed by alpha and then beta, hence two rows further. Beta is the second
    // entry, so landing on the section's first row by default would be noticed.
    const Item entry = list->ListView1->item(list->ListView1->item(QStringLiteral("Searches"))->index() + 2);
    ASSERT_EQ(entry->text().trimmed(), QStringLiteral("beta"));
    entry->ensureVisible();
    QTest::mouseClick(list->ListView1->viewport(), Qt::LeftButton, {}, pointOf(entry));
    QTest::mouseDClick(list->ListView1->viewport(), Qt::LeftButton, {}, pointOf(entry));
    EXPECT_EQ(list->CurrentSection(), QStringLiteral("Searches"));
    EXPECT_EQ(list->CurrentItem()->text(), QStringLiteral("beta"));
    EXPECT_TRUE(list->CurrentItem()->selected());
    // One signal for each of the two double clicks; showing the overview or a section from code
    // sends none. Looking around is no change either, so the change count stays 0.
    EXPECT_EQ(switched.count(), 2);
    EXPECT_EQ(changes->count(), 0);
}

TEST_F(HistoryListTest, AddHonoursTheLimitAndNumbersTheNewEntry)
{
    // A row with a message expects the entry to be refused; a row without one gives the text the
    // new entry starts with.
    struct Row {
        const char* name;
        QString section;
        int maxItems, existing;
        QString message, added;
    };
    const std::vector<Row> table = {
        {"limit 20", QStringLiteral("MkDirHistory"), 20, 20, QStringLiteral("Only 20 items can be added to a section."), {}},
        {"limit 30", QStringLiteral("MkDirHistory"), 30, 30, QStringLiteral("Only 30 items can be added to a section."), {}},
        {"the fourth of a section", QStringLiteral("Command line history"), 20, 3, {}, QStringLiteral("Line 4")},
        {"SplitPerFile", QStringLiteral("SplitPerFile"), 20, 3, {}, QStringLiteral("10485764")},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        MaxItems = row.maxItems;
        cHistoryStore& s = list->ListView2();
        // Fills the section up to the wanted number directly in the store. Entries stay from row
        // to row: the second row finds the 20 of the first and adds 10, and the last two rows
        // already have their three.
        for (int i = int(store(row.section).size()); i < row.existing; ++i) {
            HistoryItem e;
            e.key = s.NewKey();
            e.tag = row.section;
            e.setCol(2, QString::number(i));
            s.Insert(s.GetStartEnd(row.section).second + 1, e);
        }
        // The entries were put in behind the list's back, so it has to be rebuilt before the count
        // in it means anything.
        list->ShowSelectedSection(row.section, true);
        const QStringList before = store(row.section);
        changes->clear();
        platform::ui::ScriptedResponder script;
        // Set up before the call, which asks its question while it runs.
        if (!row.message.isEmpty())
            script.expectMessage(row.message, platform::ui::Answer::OK);
        list->AddNewItem(row.section);
        if (!row.message.isEmpty()) {
            EXPECT_EQ(store(row.section), before);
            EXPECT_EQ(list->ListView1->count(), row.existing);
            EXPECT_EQ(changes->count(), 0);
            continue;
        }
        EXPECT_EQ(store(row.section), before + QStringList{row.added});
        EXPECT_EQ(rows().last(), row.added);
        EXPECT_EQ(list->mlngListCount, row.existing + 1);
        EXPECT_EQ(list->CurrentItem(), list->ListView1->item(row.existing + 1));
        // The one signal comes from the adding itself, before the user has typed a value.
        EXPECT_EQ(changes->count(), 1);
        expectSameOrder(row.section);
        // The user types the value at once.
        QLineEdit* editor = labelEditor();
        ASSERT_NE(editor, nullptr);
        editor->setText(QStringLiteral("typed"));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(store(row.section).last(), QStringLiteral("typed"));
    }
}

TEST_F(HistoryListTest, RenamesThroughTheLabelEdit)
{
    // The field names tells which column is compared: a name-keyed entry is renamed by its name,
    // and the others by their value.
    struct Row {
        const char* name;
        QString section;
        int row;
        QString typed;
        bool escape;
        QStringList store;
        bool names;
        int changes, beeps;
    };
    const std::vector<Row> table = {
        {"a tab path gains a backslash", QStringLiteral("LeftTabs"), 1, QStringLiteral("E:\\new"), false,
         {"E:\\new\\", "*1:C:\\act\\x\\", "D:\\"}, false, 1, 0},
        {"an empty tab path becomes a backslash", QStringLiteral("LeftTabs"), 3, QString(), false,
         {"C:\\a\\", "*1:C:\\act\\x\\", "\\"}, false, 1, 0},
        {"a numbered value", QStringLiteral("Command line history"), 2, QStringLiteral("cd /d"), false,
         {"dir", "cd /d", "copy a b"}, false, 1, 0},
        {"unchanged text still counts as a change", QStringLiteral("Selection"), 1, QStringLiteral("*.txt"), false,
         {"*.txt"}, false, 1, 0},
        {"a name-keyed entry: the name", QStringLiteral("Searches"), 1, QStringLiteral("omega"), false,
         {"omega", "beta", "zeta"}, true, 1, 0},
        {"a name-keyed empty name is refused", QStringLiteral("Searches"), 1, QString(), false,
         {"alpha", "beta", "zeta"}, true, 0, 1},
        {"a name-keyed duplicate (case ignored) is refused", QStringLiteral("Searches"), 1, QStringLiteral("ZETA"), false,
         {"alpha", "beta", "zeta"}, true, 0, 1},
        {"Esc stores nothing", QStringLiteral("Command line history"), 1, QStringLiteral("gone"), true,
         {"dir", "cd \\", "copy a b"}, false, 0, 0},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Nothing has been saved, so reading again undoes the rename of the row before. It also
        // makes the next call rebuild the list without being forced.
        list->ReadAllHistorySections(wincmd, wcxftp);
        list->ShowSelectedSection(row.section, false);
        select(row.row);
        changes->clear();
        beeps = 0;
        list->RenameSelectedItem();
        QLineEdit* editor = labelEditor();
        ASSERT_NE(editor, nullptr);
        editor->setText(row.typed);
        QTest::keyClick(editor, row.escape ? Qt::Key_Escape : Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(store(row.section, row.names), row.store);
        EXPECT_EQ(changes->count(), row.changes);
        EXPECT_EQ(beeps, row.beeps);
    }
    // The name-keyed rows are shown sorted; the store keeps its order.
    list->ShowSelectedSection(QStringLiteral("Searches"), true);
    // Row 1 is alpha. Renamed to omega, it keeps the first place in the store but moves between
    // beta and zeta when the section is shown again.
    select(1);
    list->RenameSelectedItem();
    QLineEdit* editor = labelEditor();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("omega"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    list->ShowSelectedSection(QStringLiteral("Searches"), true);
    EXPECT_EQ(rows(), (QStringList{"beta", "omega", "zeta"}));
    EXPECT_EQ(store(QStringLiteral("Searches"), true), (QStringList{"omega", "beta", "zeta"}));
}

// An entry or tab caption longer than a line editor holds: a rename is
// refused with a message rather than cutting it, and the caption field
// shows a long caption cut and read-only.
TEST_F(HistoryListTest, LongEntriesAreNotCutByAnEditor)
{
    // A Qt line edit holds 32767 characters by default, so 40000 would be cut. The caption's 5000
    // would fit, but it is longer than LongestShownValue, the limit for showing one.
    const QByteArray entry(40000, 'e');
    const QByteArray caption(5000, 'c');
    putHost("[Command line history]\r\n0=" + entry + "\r\n1=dir\r\n"
            "[LeftTabs]\r\n0_path=C:\\a\\\r\n0_caption=" + caption + "\r\n0_options=1|0|0|0|0|0|0\r\n"
            "1_path=D:\\\r\n1_caption=Dee\r\n1_options=1|0|0|0|0|0|0\r\nActiveTab=1\r\n");
    list->ReadAllHistorySections(wincmd, wcxftp);
    list->ShowSelectedSection(QStringLiteral("Command line history"), false);
    select(1);
    changes->clear();
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("This caption is 40000 characters long"), platform::ui::Answer::OK);
        // The rename ends with the message and no editor opens, so there is nothing that could
        // write a shortened text back to the store.
        list->RenameSelectedItem();
        QApplication::processEvents();
        EXPECT_EQ(platform::ui::openLabelEditor(*list->ListView1), nullptr);
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(store(QStringLiteral("Command line history")), (QStringList{QString::fromLatin1(entry), "dir"}));
    EXPECT_EQ(changes->count(), 0);

    list->ShowSelectedSection(QStringLiteral("LeftTabs"), false);
    select(1);
    EXPECT_TRUE(list->txtTabCaption->isReadOnly());
    // The field holds one character more than the limit and is read-only, so this shortened form
    // cannot be typed into and stored.
    EXPECT_EQ(list->txtTabCaption->text().size(), LongestShownValue + 1);
    ASSERT_EQ(rows().last(), QStringLiteral("D:\\"));
    // Rows count from 1, so the count is the last row. Coming to a short caption has to lift the
    // read-only state again.
    select(list->ListView1->count());
    EXPECT_FALSE(list->txtTabCaption->isReadOnly());
    EXPECT_EQ(list->txtTabCaption->text(), QStringLiteral("Dee"));
    // Filling the field from code must not pass for typing; otherwise looking at the tab would
    // store the cut caption.
    EXPECT_EQ(changes->count(), 0);
}

TEST_F(HistoryListTest, DeletesAndMoves)
{
    struct Row {
        const char* name;
        QString section;
        // The edit selects its row itself, because the section has just been shown and stands on
        // row 1.
        std::function<void(HistoryList&)> edit;
        QStringList rows, store;
        int changes, beeps;
    };
    // Builds the edit for the deletion rows. The row number is copied into the returned function,
    // which runs long after this call is over.
    const auto at = [this](int row) {
        return [this, row](HistoryList& l) {
            select(row);
            l.DeleteSelectedItem();
        };
    };
    const std::vector<Row> table = {
        {"delete the active tab: the first becomes active", QStringLiteral("LeftTabs"), at(2),
         {"*~C:\\a\\", "D:\\"}, {"*0:C:\\a\\", "D:\\"}, 1, 0},
        {"delete a tab above the active one", QStringLiteral("LeftTabs"), at(1),
         {"*~C:\\act\\x\\", "D:\\"}, {"*0:C:\\act\\x\\", "D:\\"}, 1, 0},
        {"delete the only entry", QStringLiteral("Selection"), at(1), {}, {}, 1, 1},
        {"move up", QStringLiteral("Command line history"),
         [this](HistoryList& l) { select(2); l.MoveSelectedItemUp(); }, {"cd \\", "dir", "copy a b"},
         {"cd \\", "dir", "copy a b"}, 1, 0},
        {"move the first up only beeps", QStringLiteral("Command line history"),
         [this](HistoryList& l) { select(1); l.MoveSelectedItemUp(); }, {"dir", "cd \\", "copy a b"},
         {"dir", "cd \\", "copy a b"}, 0, 1},
        {"move down", QStringLiteral("LeftTabs"), [this](HistoryList& l) { select(1); l.MoveSelectedItemDown(); },
         {"*~C:\\act\\x\\", "C:\\a\\", "D:\\"}, {"*0:C:\\act\\x\\", "C:\\a\\", "D:\\"}, 1, 0},
        {"the second-to-last down", QStringLiteral("Command line history"),
         [this](HistoryList& l) { select(2); l.MoveSelectedItemDown(); }, {"dir", "copy a b", "cd \\"},
         {"dir", "copy a b", "cd \\"}, 1, 0},
        {"the last down only beeps", QStringLiteral("Command line history"),
         [this](HistoryList& l) { select(3); l.MoveSelectedItemDown(); }, {"dir", "cd \\", "copy a b"},
         {"dir", "cd \\", "copy a b"}, 0, 1},
        {"name-keyed entries do not move", QStringLiteral("Searches"),
         [this](HistoryList& l) { select(2); l.MoveSelectedItemUp(); }, {"alpha", "beta", "zeta"},
         {"*.a", "*.b", "*.z"}, 0, 1},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Gives the row the sections as the files have them, free of the deletions and moves
        // before it.
        list->ReadAllHistorySections(wincmd, wcxftp);
        list->ShowSelectedSection(row.section, false);
        changes->clear();
        beeps = 0;
        row.edit(*list);
        EXPECT_EQ(rows(), row.rows);
        EXPECT_EQ(store(row.section), row.store);
        EXPECT_EQ(changes->count(), row.changes);
        EXPECT_EQ(beeps, row.beeps);
        // Comparing texts alone would miss a row whose store entry had moved differently.
        expectSameOrder(row.section);
        EXPECT_EQ(list->mlngListCount, list->ListView1->count());
    }
    EXPECT_TRUE(list->picEmpty->isVisible() || list->CurrentSection() != QStringLiteral("Selection"));
}

TEST_F(HistoryListTest, RowsDroppedOnTheNextRowSwapAndFurtherDownLandAbove)
{
    struct Row {
        const char* name;
        int dragged, target;
        QStringList rows;
    };
    // Dropping row 1 on row 2 has to swap them: landing above the next row would mean not moving
    // at all. Dropped on row 3 it lands above that one, which gives the same order. Upwards, row 3
    // dropped on row 1 lands above it.
    const std::vector<Row> table = {
        {"on the next row", 1, 2, {"cd \\", "dir", "copy a b"}},
        {"further down", 1, 3, {"cd \\", "dir", "copy a b"}},
        {"upwards", 3, 1, {"copy a b", "dir", "cd \\"}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        list->ReadAllHistorySections(wincmd, wcxftp);
        list->ShowSelectedSection(QStringLiteral("Command line history"), false);
        changes->clear();
        platform::ui::ListView& view = *list->ListView1;
        const QString key = view.item(row.dragged)->key();
        // A real drag would run its own event loop and wait for the mouse. The test presses the
        // button, asks the view for its drag data and then sends the enter and drop events itself.
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, pointOf(view.item(row.dragged)));
        int allowed = 0;
        // The events below hold a plain pointer to the data, so it has to live until both have
        // been sent.
        std::unique_ptr<QMimeData> data(view.makeDragData(allowed));
        ASSERT_NE(data, nullptr);
        const QPoint target = pointOf(view.item(row.target));
        // The view is told of the drag before the drop, as it would be in a real one.
        QDragEnterEvent enter(target, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.viewport(), &enter);
        QDropEvent drop(target, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(view.viewport(), &drop);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, target);
        EXPECT_EQ(rows(), row.rows);
        EXPECT_EQ(store(QStringLiteral("Command line history")), row.rows);
        // The dragged entry stays current at its new place, recognised by its key.
        EXPECT_EQ(list->CurrentItem()->key(), key);
        EXPECT_EQ(changes->count(), 1);
        // The mark on the target row must not be left behind after the drop.
        EXPECT_EQ(view.dropHighlight(), nullptr);
    }
    // Name-keyed rows are not dragged.
    list->ShowSelectedSection(QStringLiteral("Searches"), false);
    int allowed = 0;
    // The press comes first here as well, so the missing data is due to the kind of section and
    // not to the lack of a pressed row.
    QTest::mousePress(list->ListView1->viewport(), Qt::LeftButton, {}, pointOf(list->ListView1->item(1)));
    std::unique_ptr<QMimeData> data(list->ListView1->makeDragData(allowed));
    EXPECT_EQ(data, nullptr);
    QTest::mouseRelease(list->ListView1->viewport(), Qt::LeftButton, {}, pointOf(list->ListView1->item(1)));
}

TEST_F(HistoryListTest, DeleteSelectedSectionKeepsLockedTabsAndPromotesTheFirstKept)
{
    // Tab 0 is locked, the active tab and tab 1 are not.
    list->DeleteSelectedSection(QStringLiteral("LeftTabs"), 0);
    EXPECT_EQ(store(QStringLiteral("LeftTabs")), QStringList{"*0:C:\\a\\"});
    list->DeleteSelectedSection(QStringLiteral("Command line history"));
    EXPECT_EQ(store(QStringLiteral("Command line history")), QStringList());
    // Without the argument the lock does not protect, and the last tab goes too.
    list->DeleteSelectedSection(QStringLiteral("LeftTabs"));
    EXPECT_EQ(store(QStringLiteral("LeftTabs")), QStringList());
    // The deletion neither signals a change nor flags the section for saving; a caller that wants
    // the result saved has to see to that itself.
    EXPECT_EQ(changes->count(), 0);
    EXPECT_FALSE(list->ListView2().IsSectionChanged(QStringLiteral("LeftTabs")));
}

TEST_F(HistoryListTest, FolderTabs)
{
    // The backslash at the end is not taken for an empty last folder. For a drive's root the drive
    // itself is the name.
    EXPECT_EQ(HistoryList::GetLastFolderName(QStringLiteral("C:\\Users\\me\\")), QStringLiteral("me"));
    EXPECT_EQ(HistoryList::GetLastFolderName(QStringLiteral("C:\\")), QStringLiteral("C:"));
    EXPECT_EQ(HistoryList::GetLastFolderName(QString()), QString());
    // The lock is the sixth field, and the others are passed through. A string with too few fields
    // comes back as it was; it is not padded.
    EXPECT_EQ(HistoryList::SetTabLockOption(QStringLiteral("1|2|3|4|5|0|7"), QStringLiteral("2")),
              QStringLiteral("1|2|3|4|5|2|7"));
    EXPECT_EQ(HistoryList::SetTabLockOption(QStringLiteral("1|2"), QStringLiteral("2")), QStringLiteral("1|2"));

    const QColor locked = platform::ui::colorFromValue(255);
    list->ShowSelectedSection(QStringLiteral("LeftTabs"), false);
    // Tab 0: no caption, locked; shown in the locked colour with its box ticked.
    EXPECT_EQ(list->txtTabCaption->text(), QStringLiteral("a"));
    EXPECT_TRUE(list->chkLockTab->isChecked());
    EXPECT_FALSE(list->chkLockButTab->isChecked());
    EXPECT_EQ(list->ListView1->item(1)->foreColor(), locked);
    select(2);
    EXPECT_EQ(list->txtTabCaption->text(), QStringLiteral("Act"));
    EXPECT_FALSE(list->chkLockTab->isChecked());
    select(3);
    EXPECT_EQ(list->txtTabCaption->text(), QStringLiteral("Dee"));
    // Going from tab to tab fills the box and both check boxes from code, which must not be taken
    // for edits.
    EXPECT_EQ(changes->count(), 0);

    // Ticking the other box clears the first and stores 2; the other fields stay.
    select(1);
    // The two boxes exclude each other but may both be off. The lock field goes from 1 to 2 here,
    // to 0 when the same box is clicked again and to 1 with the first box.
    QTest::mouseClick(list->chkLockButTab, Qt::LeftButton, {}, QPoint(6, list->chkLockButTab->height() / 2));
    EXPECT_FALSE(list->chkLockTab->isChecked());
    EXPECT_EQ(storeEntry(list->ListView1->item(1)).col(3), QStringLiteral("1|0|0|0|0|2|0"));
    EXPECT_EQ(changes->count(), 1);
    QTest::mouseClick(list->chkLockButTab, Qt::LeftButton, {}, QPoint(6, list->chkLockButTab->height() / 2));
    EXPECT_EQ(storeEntry(list->ListView1->item(1)).col(3), QStringLiteral("1|0|0|0|0|0|0"));
    // With the lock gone, the row returns to the ordinary text colour at once, without the section
    // being shown again.
    EXPECT_EQ(list->ListView1->item(1)->foreColor(), platform::ui::colorFromValue(ForegroundColor));
    QTest::mouseClick(list->chkLockTab, Qt::LeftButton, {}, QPoint(6, list->chkLockTab->height() / 2));
    EXPECT_EQ(storeEntry(list->ListView1->item(1)).col(3), QStringLiteral("1|0|0|0|0|1|0"));
    EXPECT_EQ(list->ListView1->item(1)->foreColor(), locked);

    // A changed colour setting reaches the locked tabs.
    LockedTabForeColor = 65280;
    list->SetNewSettings();
    EXPECT_EQ(list->ListView1->item(1)->foreColor(), platform::ui::colorFromValue(65280));
    EXPECT_EQ(storeEntry(list->ListView1->item(1)).foreColor, 65280);

    // Typing marks the change; Enter goes on to the next tab, after the last to the first.
    changes->clear();
    select(3);
    list->txtTabCaption->setFocus();
    QApplication::processEvents(); // the box selects its text when it gets the focus
    // The old caption Dee is selected when the box gets the focus, so a single key replaces it and
    // the stored caption is just x. One key gives one change.
    QTest::keyClick(list->txtTabCaption, Qt::Key_X);
    EXPECT_EQ(storeEntry(list->ListView1->item(3)).col(4), QStringLiteral("x"));
    EXPECT_EQ(changes->count(), 1);
    // From the last tab the move wraps round to the first. It is no edit, so the change count
    // stays where the typing left it.
    QTest::keyClick(list->txtTabCaption, Qt::Key_Return);
    EXPECT_EQ(list->CurrentItem(), list->ListView1->item(1));
    EXPECT_EQ(list->txtTabCaption->text(), QStringLiteral("a"));
    EXPECT_EQ(changes->count(), 1);
}

TEST_F(HistoryListTest, FindString)
{
    list->ShowSelectedSection(QStringLiteral("Command line history"), false);
    struct Row {
        const char* name;
        QString text;
        int start, whole, result;
    };
    // A hit returns its row plus one, the place to go on searching from: CD is found in row 2 and
    // gives 3, whatever its case. A miss in three rows gives 5, two more than the count, so it
    // cannot be mistaken for a hit in the last row, which gives 4. A start of 9 comes back as 10.
    const std::vector<Row> table = {
        {"a hit on row 2", QStringLiteral("CD"), 1, 0, 3},
        {"whole word at the start", QStringLiteral("copy"), 1, 1, 4},
        {"whole word at the end", QStringLiteral("b"), 1, 1, 4},
        {"a part of a word is no whole word", QStringLiteral("op"), 1, 1, 5},
        {"from a later row", QStringLiteral("d"), 2, 0, 3},
        {"beyond the last row", QStringLiteral("d"), 9, 0, 10},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(list->FindString(row.text, row.start, row.whole), row.result);
    }
    // Five rows without a hit give 7; the overview's entries are found as words.
    list->ShowSelectedSection(QStringLiteral("RootNode"), false);
    // The entry stands in row 2 below its header, so the result is 3. Its eight leading blanks
    // count as the edge of a word, and the hit is selected.
    EXPECT_EQ(list->FindString(QStringLiteral("dir"), 1, 1), 3);
    EXPECT_EQ(list->ListView1->selectedItem()->text(), QStringLiteral("        dir"));
    list->ShowSelectedSection(QStringLiteral("Selection"), false);
    // One entry from the file and four added make five rows. A miss gives two more than that,
    // which shows that the result follows the count.
    for (int i = 0; i < 4; ++i)
        list->AddNewItem(QStringLiteral("Selection"));
    QApplication::processEvents();
    ASSERT_EQ(list->ListView1->count(), 5);
    EXPECT_EQ(list->FindString(QStringLiteral("nowhere"), 1, 0), 7);
}

TEST_F(HistoryListTest, FilesChanged)
{
    struct Row {
        const char* name;
        QStringList changed;
        QString files;
    };
    // The paths come main file first, whichever section was flagged first: the last row flags
    // OldConnections before Selection. A path is followed by a line break even when it is the only
    // one.
    const std::vector<Row> table = {
        {"nothing", {}, QString()},
        {"Selection", {"Selection"}, wincmd + "\r\n"},
        {"OldConnections", {"OldConnections"}, wcxftp + "\r\n"},
        {"both", {"OldConnections", "Selection"}, wincmd + "\r\n" + wcxftp + "\r\n"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        // Reading again also clears the flags set for the row before; otherwise the third row
        // would name both files.
        list->ReadAllHistorySections(wincmd, wcxftp);
        for (const QString& section : row.changed)
            list->SetSaveFlag(section);
        EXPECT_EQ(list->GetFilesChanged(), row.files);
    }
}

TEST_F(HistoryListTest, LayoutWithTheTabPanelShownAndHidden)
{
    list->ShowSelectedSection(QStringLiteral("Selection"), false);
    // Without the caption panel the list takes the whole widget, and its single column leaves
    // eight pixels of the width free.
    EXPECT_EQ(list->ListView1->geometry(), list->rect());
    EXPECT_EQ(list->ListView1->columnWidthPixels(1), list->ListView1->width() - 8);
    list->ShowSelectedSection(QStringLiteral("LeftTabs"), false);
    // QRect::bottom() is the last pixel inside, so adding 1 gives the row where the panel has to
    // begin, with neither gap nor overlap.
    EXPECT_EQ(list->ListView1->geometry().bottom() + 1, list->Picture1->geometry().top());
    EXPECT_EQ(list->Picture1->geometry().bottom(), list->rect().bottom());
    EXPECT_GT(list->txtTabCaption->width(), 0);
    // The caption box and the two check boxes stand below one another without overlapping.
    EXPECT_GT(list->chkLockTab->y(), list->txtTabCaption->geometry().bottom());
    EXPECT_GT(list->chkLockButTab->y(), list->chkLockTab->geometry().bottom());
    EXPECT_EQ(list->lblTabCaption->text(), QStringLiteral("&Caption:"));

    // Pictures for looking at by eye. They are written when the variable names a folder and take
    // no part in the result of the test.
    if (const QByteArray dir = qgetenv("ORVANE_RENDER_DIR"); !dir.isEmpty()) {
        window->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/HistoryList-tabs.png"), "PNG");
        list->ShowSelectedSection(QStringLiteral("SearchIn"), false);
        window->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/HistoryList-empty.png"), "PNG");
        list->ShowSelectedSection(QStringLiteral("RootNode"), false);
        window->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/HistoryList-overview.png"), "PNG");
    }
}

} // namespace
