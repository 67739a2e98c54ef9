/*
 * Runs the duplicate-mnemonics result window and the option dialog against a small menu tree held
 * by a TestMnemonics double. The fixture links the double and a main window into the program and
 * fills the tree. The tests then start a check, either through checkDuplicates or through the
 * modal option dialog, and compare the rows of the list with the colours and the selection in the
 * tree. The windows are reached through global accessor functions, so a test has to unload a
 * window and deliver its deferred deletion before it can count on a fresh one.
 */
#include "common/MainWindowServices.h"
#include "common/frmMnemonics.h"
#include "common/mSettings.h"
#include "common/tests/TestDoubles.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/scripted_responder.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using orvane::test::SuiteSettingsTest;
using orvane::test::TestMnemonics;
using platform::ui::Answer;
using platform::ui::Item;
using platform::ui::Node;
using platform::ui::Relation;
using platform::ui::ScriptedResponder;

// kText and kBack match the 0 and 0xFFFFFF that SetUp puts into ForegroundColor and
// BackgroundColor, so a change on one side needs the same change on the other.
const QColor kText(Qt::black);
const QColor kBack(Qt::white);
// The highlight colour expected when a test stores no SelectedMnemonic setting.
const QColor kRed(Qt::red);

class MnemonicsTest : public SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        // These three are globals that outlive the test, so TearDown puts them back. The braces
        // fill m_saved by position: fore, back, language.
        m_saved = {ForegroundColor, BackgroundColor, UseDefaultLanguage};
        ForegroundColor = 0;
        BackgroundColor = 0xFFFFFF;
        UseDefaultLanguage = 1;
        main = std::make_unique<QWidget>();
        menus = std::make_unique<TestMnemonics>(main.get());
        program.mainWindow = main.get();
        program.mnemonics = menus.get();
        program.title = QStringLiteral("Drusk");
        // The tests compare captions and messages with these entries, for instance 1008 for the OK
        // button and 3322 for the message after a fruitless check.
        program.defaultStrings = {{1008, QStringLiteral("OK")},
                                  {1009, QStringLiteral("Cancel")},
                                  {3322, QStringLiteral("No duplicate mnemonics have been found.")},
                                  {3325, QStringLiteral("Highlight &duplicated mnemonics.")},
                                  {3326, QStringLiteral("Highlight items not &containing mnemonics.")},
                                  {3327, QStringLiteral("All items contains mnemonic.")}};
        // Two groups of siblings sharing a mnemonic (O and S), one item
        // without any, and a separator item that is no menu item.
        platform::ui::TreeView& tree = menus->tree;
        tree.resize(300, 300);
        Node root = tree.add({}, Relation::Last, QStringLiteral("k0"), QStringLiteral("&File"));
        root->setTag(QStringLiteral("popup"));
        // Each entry is key, caption, tag. The capital in the tag of k3 is deliberate input: k3 is
        // still expected in the results, so the tag has to be matched without regard to case.
        const char* items[][3] = {{"k1", "&Open", "command"},  {"k2", "&Other", "command"},
                                  {"k3", "&Save", "Command"},  {"k4", "&Select", "command"},
                                  {"k5", "Exit", "command"},   {"k6", "-", "separator"}};
        for (const auto& item : items)
            tree.add(root, Relation::Child, QString::fromLatin1(item[0]), QString::fromLatin1(item[1]))
                ->setTag(QString::fromLatin1(item[2]));
        root->setExpanded(true);
        main->show();
    }
    void TearDown() override
    {
        // The windows go first, and their deferred deletions are delivered here because no event
        // loop runs between tests. The result window is a child of main, so main has to outlive
        // that step, and menus was built on main and is therefore reset before it.
        UnloadDuplicateMnemonics();
        UnloadMnemonicsOption();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        menus.reset();
        main.reset();
        ForegroundColor = m_saved.fore;
        BackgroundColor = m_saved.back;
        UseDefaultLanguage = m_saved.language;
        SuiteSettingsTest::TearDown();
    }

    // Runs the duplicate check as the option dialog's OK does.
    frmDuplicateMnemonics& checkDuplicates()
    {
        // DoMnemonicsCheck takes no argument, so the kind of check is chosen by setting the radio
        // button of the option dialog beforehand.
        MnemonicsOptionWindow().optDuplicate->setChecked(true);
        menus->DoMnemonicsCheck();
        // This has to be an EXPECT, because the ASSERT macros return without a value and cannot be
        // used in a function that returns a reference.
        EXPECT_TRUE(DuplicateMnemonicsLoaded());
        return DuplicateMnemonicsWindow();
    }
    // Clicks a row of the list (from 1) as a user does.
    static void clickRow(frmDuplicateMnemonics& frm, int index)
    {
        // Rows count from 1 here as in CurrentRow()->index(), while topLevelItem counts from 0:
        // row 3 is item 2.
        QTreeWidgetItem* row = frm.ListView1->topLevelItem(index - 1);
        // A failure here leaves just this helper; the calling test goes on.
        ASSERT_NE(row, nullptr);
        // visualItemRect answers in viewport coordinates, so the click has to go to the viewport
        // and not to the list widget itself.
        const QRect rect = frm.ListView1->visualItemRect(row);
        QTest::mouseClick(frm.ListView1->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // The rows as the tests compare them: the key of the menu item, or the tag for a row without a
    // key, which is how the row between two groups shows up.
    static QStringList rowKeys(const frmDuplicateMnemonics& frm)
    {
        QStringList keys;
        for (const Item& row : frm.ListView1->items())
            keys << (row->key().isEmpty() ? row->tag().toString() : row->key());
        return keys;
    }
    // The keys of the menu items that carry the highlight colour.
    QStringList highlighted() const
    {
        // Matches kRed alone and returns the keys in the order of tree.nodes(), so it finds
        // nothing once a test sets another highlight colour.
        QStringList keys;
        for (const Node& node : menus->tree.nodes())
            if (node->backColor() == kRed)
                keys << node->key();
        return keys;
    }

    std::unique_ptr<QWidget> main;
    std::unique_ptr<TestMnemonics> menus;
    ScriptedResponder script;

private:
    // SetUp assigns a braced list to this struct, so the order of the members matters.
    struct {
        int fore = 0, back = 0, language = 0;
    } m_saved;
};

// O and S each occur twice, which gives two groups with one tagged row between them and none after
// k4. Exit and the separator item must not be listed.
TEST_F(MnemonicsTest, ShowResultDropsTheTrailingGroupRowAndHighlightsRowOne)
{
    frmDuplicateMnemonics& frm = checkDuplicates();
    // Pictures are written only when ORVANE_RENDER_DIR is set; a normal run skips the block.
    if (const QByteArray dir = qgetenv("ORVANE_RENDER_DIR"); !dir.isEmpty()) {
        frm.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/frmDuplicateMnemonics.png"), "PNG");
        main->resize(320, 320);
        // From here on main is also the Qt parent of the tree. That makes the order of the resets
        // in TearDown matter, since main deletes the children it still has.
        menus->tree.setParent(main.get());
        menus->tree.show();
        main->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/frmDuplicateMnemonics-tree.png"), "PNG");
    }
    EXPECT_TRUE(frm.isVisible());
    EXPECT_EQ(frm.parentWidget(), main.get());
    EXPECT_EQ(frm.cmdOK->text(), QStringLiteral("OK"));
    EXPECT_EQ(rowKeys(frm), QStringList({"k1", "k2", "MENUITEM SEPARATOR", "k3", "k4"}));
    ASSERT_TRUE(frm.CurrentRow());
    EXPECT_EQ(frm.CurrentRow()->index(), 1);
    EXPECT_TRUE(frm.CurrentRow()->selected());
    EXPECT_EQ(highlighted(), QStringList{"k1"});
    EXPECT_EQ(menus->tree.selectedItem(), menus->tree.node(QStringLiteral("k1")));
    EXPECT_EQ(menus->selectedNode, menus->tree.node(QStringLiteral("k1")));
    // Without marking, the highlight changes the background and leaves the text colour alone.
    EXPECT_EQ(menus->tree.node(QStringLiteral("k1"))->foreColor(), kText);
}

TEST_F(MnemonicsTest, ClicksMoveTheHighlightAndStepOverGroupRows)
{
    frmDuplicateMnemonics& frm = checkDuplicates();
    struct Step {
        int clicked;
        const char* current; // key of the row that becomes current
    };
    // The steps depend on their order, as each starts from the row the last one left. The rows are
    // 1 k1, 2 k2, 3 the group row, 4 k3, 5 k4. Clicking 3 from row 1 goes on down to row 4, while
    // clicking 3 from row 5 goes on up to row 2.
    const Step steps[] = {
        {3, "k3"}, // the group row from above: the first row of the next group
        {5, "k4"},
        {3, "k2"}, // from below: the last row of the group above
        {4, "k3"}, // an ordinary row after row 2
        {1, "k1"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.clicked);
        clickRow(frm, step.clicked);
        ASSERT_TRUE(frm.CurrentRow());
        EXPECT_EQ(frm.CurrentRow()->key(), QString::fromLatin1(step.current));
        EXPECT_TRUE(frm.CurrentRow()->selected());
        EXPECT_EQ(highlighted(), QStringList{QString::fromLatin1(step.current)});
        EXPECT_EQ(menus->selectedNode->key(), QString::fromLatin1(step.current));
        // The other menu items must be back to the plain background, which also catches an earlier
        // highlight that was not undone.
        for (const Node& node : menus->tree.nodes()) {
            if (node->key() != QString::fromLatin1(step.current) && menus->isMenuItem(node)) {
                EXPECT_EQ(node->backColor(), kBack) << node->key().toStdString();
            }
        }
    }
}

// Drusk marks every listed item (colours swapped); the highlight sits on
// the current one, and an item it leaves keeps the mark.
TEST_F(MnemonicsTest, AProgramThatMarksListedItemsKeepsTheMarkBehindTheHighlight)
{
    // Set before the check, because the marking is expected as soon as the check has run.
    menus->marksListed = true;
    frmDuplicateMnemonics& frm = checkDuplicates();
    // Marked means swapped: the text has the background colour and the background has the text
    // colour.
    const auto expectMarked = [this](const QStringList& keys) {
        for (const QString& key : keys) {
            const Node node = menus->tree.node(key);
            EXPECT_EQ(node->foreColor(), kBack) << key.toStdString();
            EXPECT_EQ(node->backColor(), kText) << key.toStdString();
        }
    };
    EXPECT_EQ(highlighted(), QStringList{"k1"});
    expectMarked({"k2", "k3", "k4"});
    // The highlight replaces the background of a marked item, and its text keeps the swapped
    // colour.
    EXPECT_EQ(menus->tree.node(QStringLiteral("k1"))->foreColor(), kBack);
    // Row 4 is k3. The item left behind, k1, has to return to the swapped colours and not to the
    // plain ones.
    clickRow(frm, 4);
    EXPECT_EQ(highlighted(), QStringList{"k3"});
    expectMarked({"k1", "k2", "k4"});
    // Items not listed keep their colours; RemoveHighLight makes all plain.
    EXPECT_EQ(menus->tree.node(QStringLiteral("k5"))->backColor(), kBack);
    QTest::mouseClick(frm.cmdCancel, Qt::LeftButton);
    for (const char* key : {"k1", "k2", "k3", "k4"}) {
        EXPECT_EQ(menus->tree.node(QString::fromLatin1(key))->backColor(), kBack) << key;
    }
}

TEST_F(MnemonicsTest, ARowWhoseItemWasDeletedOnlyRestoresThePreviousItem)
{
    frmDuplicateMnemonics& frm = checkDuplicates();
    // The tree loses k3 while row 4 of the list still refers to it.
    menus->tree.remove(menus->tree.node(QStringLiteral("k3")));
    // Read after the removal, so that the comparison below shows the effect of the click alone.
    const Node before = menus->tree.selectedItem();
    clickRow(frm, 4);
    // The row still becomes current and k1 loses its highlight, but with no item to move to, the
    // tree selection and selectedNode stay as they were.
    EXPECT_EQ(frm.CurrentRow()->index(), 4);
    EXPECT_TRUE(highlighted().isEmpty());
    EXPECT_EQ(menus->tree.node(QStringLiteral("k1"))->backColor(), kBack);
    EXPECT_EQ(menus->tree.selectedItem(), before);
    EXPECT_EQ(menus->selectedNode->key(), QStringLiteral("k1"));
}

TEST_F(MnemonicsTest, OkKeepsTheHighlightCancelAndTheCloseBoxRestore)
{
    const std::pair<const char*, std::function<void(frmDuplicateMnemonics&)>> closings[] = {
        {"OK", [](frmDuplicateMnemonics& frm) { QTest::mouseClick(frm.cmdOK, Qt::LeftButton); }},
        {"Cancel", [](frmDuplicateMnemonics& frm) { QTest::mouseClick(frm.cmdCancel, Qt::LeftButton); }},
        {"Esc", [](frmDuplicateMnemonics& frm) { QTest::keyClick(frm.ListView1, Qt::Key_Escape); }},
        {"close box", [](frmDuplicateMnemonics& frm) { frm.close(); }},
    };
    for (const auto& [name, close] : closings) {
        SCOPED_TRACE(name);
        frmDuplicateMnemonics& frm = checkDuplicates();
        // Moves the highlight from k1 to k3, so that what remains after OK is the user's row and
        // not the one highlighted at the start.
        clickRow(frm, 4);
        // The counter runs on through all rounds, so only the difference across the closing says
        // whether RemoveHighLight was called for it.
        const int removals = menus->removeHighLightCalls;
        close(frm);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(DuplicateMnemonicsLoaded());
        const bool ok = QString::fromLatin1(name) == QStringLiteral("OK");
        EXPECT_EQ(menus->removeHighLightCalls - removals, ok ? 0 : 1);
        EXPECT_EQ(highlighted(), ok ? QStringList{"k3"} : QStringList{});
    }
}

TEST_F(MnemonicsTest, PositionIsReadAndStoredInPlainTwips)
{
    const int tx = platform::ui::twipsPerPixelX(), ty = platform::ui::twipsPerPixelY();
    // The setting lists top, left, height, width in twips. At 15 twips a pixel,
    // "300,450,3600,4500" is a window 20 pixels down, 30 across, 240 high and 300 wide. A value
    // with just two numbers is dropped whole, so even its top and left give way to the defaults.
    struct Row {
        const char* name;
        QByteArray stored; // empty: no key
        int top, left, height, width;
    } rows[] = {
        {"default", {}, 2000, 8000, 6000, 3000},
        {"stored", "300,450,3600,4500", 300, 450, 3600, 4500},
        {"short value takes the default", "300,450", 2000, 8000, 6000, 3000},
        {"below the minimum snaps to 2400", "300,450,900,600", 300, 450, 2400, 2400},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putSettings(row.stored.isEmpty() ? QByteArray("[Drusk]\r\n")
                                         : "[Drusk]\r\nCheckMnemonicsWindowPosition=" + row.stored + "\r\n");
        frmDuplicateMnemonics& frm = DuplicateMnemonicsWindow();
        frm.show();
        QCoreApplication::processEvents();
        // Twips need not be a whole number of pixels, so less than one pixel of difference is
        // accepted. At 15 twips a pixel, 2000 becomes 133 pixels, which is 1995 twips and 5 off.
        auto near = [](int pixels, int twips, int per) { return std::abs(pixels * per - twips) < per; };
        EXPECT_TRUE(near(frm.y(), row.top, ty)) << frm.y();
        EXPECT_TRUE(near(frm.x(), row.left, tx)) << frm.x();
        EXPECT_TRUE(near(frm.height(), row.height, ty)) << frm.height();
        EXPECT_TRUE(near(frm.width(), row.width, tx)) << frm.width();
        // The buttons sit under the list, centred, 6 pixels apart.
        EXPECT_EQ(frm.cmdCancel->x(), frm.cmdOK->x() + frm.cmdOK->width() + 6);
        EXPECT_EQ(frm.cmdOK->y(), frm.ListView1->y() + frm.ListView1->height() + 8);
        EXPECT_EQ(frm.ListView1->width(), frm.width() - 6);
        // Built from the actual pixels, because the stored text is the rounded position and not
        // the number first read. It has to be taken before the unload, which ends the life of frm.
        const QString expected = QStringLiteral("%1,%2,%3,%4")
                                     .arg(frm.y() * ty)
                                     .arg(frm.x() * tx)
                                     .arg(frm.height() * ty)
                                     .arg(frm.width() * tx);
        // Unloading is what stores the position, and it also makes the next row load a window that
        // reads its own setting.
        UnloadDuplicateMnemonics();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("CheckMnemonicsWindowPosition")), expected);
    }
}

TEST_F(MnemonicsTest, ShrinkingBelowTheMinimumSnapsBack)
{
    frmDuplicateMnemonics& frm = checkDuplicates();
    // Both sides are under the minimum of 2400 twips, which is 160 pixels at 15 twips a pixel.
    frm.resize(40, 30);
    QCoreApplication::processEvents();
    EXPECT_EQ(frm.width(), platform::ui::twipsToPixelsX(2400));
    EXPECT_EQ(frm.height(), platform::ui::twipsToPixelsY(2400));
}

TEST_F(MnemonicsTest, HighlightColourComesFromTheSettings)
{
    // 65280 is 0x00FF00. Green is the middle byte, so the value reads the same whether red or blue
    // comes first.
    putSettings("[Drusk]\r\nSelectedMnemonic=65280\r\n");
    frmDuplicateMnemonics& frm = checkDuplicates();
    EXPECT_EQ(frm.HighlightColor(), QColor(Qt::green));
    EXPECT_EQ(menus->tree.node(QStringLiteral("k1"))->backColor(), QColor(Qt::green));
}

TEST_F(MnemonicsTest, OptionDialogKeepsItsChoiceAfterOkNotAfterCancel)
{
    // Runs the modal dialog; act plays the user while it is open.
    auto run = [](const std::function<void(frmMnemonicsOption&)>& act) {
        // ShowMnemonicsOption blocks while the dialog is open, so act is queued first and runs
        // from the dialog's own event loop. Each act has to close the dialog, or run would never
        // return.
        QTimer::singleShot(0, [act] { act(MnemonicsOptionWindow()); });
        ShowMnemonicsOption();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    bool duplicateShown = false;
    run([&](frmMnemonicsOption& frm) {
        if (const QByteArray dir = qgetenv("ORVANE_RENDER_DIR"); !dir.isEmpty())
            frm.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/frmMnemonicsOption.png"), "PNG");
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("Drusk"));
        EXPECT_EQ(frm.optDoesNotContain->text(), QStringLiteral("Highlight items not &containing mnemonics."));
        duplicateShown = frm.optDuplicate->isChecked();
        // A radio button reacts to clicks on its indicator and text, not on its whole width, so
        // the click goes near the left edge and not to the centre.
        QTest::mouseClick(frm.optDoesNotContain, Qt::LeftButton, {}, QPoint(6, frm.optDoesNotContain->height() / 2));
        QTest::mouseClick(frm.cmdOK, Qt::LeftButton);
    });
    EXPECT_TRUE(duplicateShown);
    // After OK the dialog is hidden but still loaded, and that is how its choice lasts until the
    // next run.
    ASSERT_TRUE(MnemonicsOptionLoaded());
    EXPECT_FALSE(MnemonicsOptionWindow().isVisible());
    ASSERT_TRUE(DuplicateMnemonicsLoaded());
    // k6 has no mnemonic either, but its separator tag keeps it out of the list.
    EXPECT_EQ(rowKeys(DuplicateMnemonicsWindow()), QStringList{"k5"});
    EXPECT_EQ(highlighted(), QStringList{"k5"});

    bool notContainingShown = false;
    run([&](frmMnemonicsOption& frm) {
        notContainingShown = frm.optDoesNotContain->isChecked();
        QTest::mouseClick(frm.cmdCancel, Qt::LeftButton);
    });
    EXPECT_TRUE(notContainingShown);
    // Cancel unloads the dialog, so the next run starts again from the duplicate check, although
    // the previous OK had chosen the other one.
    EXPECT_FALSE(MnemonicsOptionLoaded());

    run([&](frmMnemonicsOption& frm) {
        duplicateShown = frm.optDuplicate->isChecked();
        QTest::keyClick(&frm, Qt::Key_Escape);
    });
    EXPECT_TRUE(duplicateShown);
    EXPECT_FALSE(MnemonicsOptionLoaded());
}

TEST_F(MnemonicsTest, ACheckThatFindsNothingUnloadsTheResultAndSaysSo)
{
    // Loads a result window and highlights k1, so that the second check has something to take
    // away.
    checkDuplicates();
    for (const char* key : {"k2", "k4"})
        menus->tree.remove(menus->tree.node(QString::fromLatin1(key)));
    // Removing k2 and k4 leaves O and S used once each. The answer has to be scripted beforehand,
    // because the message comes up inside DoMnemonicsCheck.
    script.expectMessage(QStringLiteral("No duplicate mnemonics have been found."), Answer::OK);
    menus->DoMnemonicsCheck();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Nothing pending means that the expected message did appear.
    EXPECT_EQ(script.pending(), 0);
    EXPECT_FALSE(DuplicateMnemonicsLoaded());
    EXPECT_TRUE(highlighted().isEmpty());
}

TEST_F(MnemonicsTest, QorrinsGroupRowsAreKnownByItsOwnTag)
{
    menus->groupTag = QStringLiteral("i4");
    menus->itemTags = {QStringLiteral("t2"), QStringLiteral("t3")};
    // Ignoring case lets this reach k3 with its "Command" tag as well; the root and the separator
    // keep their tags.
    for (const Node& node : menus->tree.nodes())
        if (node->tag().toString().compare(QStringLiteral("command"), Qt::CaseInsensitive) == 0)
            node->setTag(QStringLiteral("t2"));
    frmDuplicateMnemonics& frm = checkDuplicates();
    EXPECT_EQ(rowKeys(frm), QStringList({"k1", "k2", "i4", "k3", "k4"}));
    // Row 3 now carries the tag i4, and the click must still step over it to k3.
    clickRow(frm, 3);
    EXPECT_EQ(frm.CurrentRow()->key(), QStringLiteral("k3"));
    EXPECT_EQ(highlighted(), QStringList{"k3"});
}

} // namespace
