/*
 * Drives the search window as a user does, with key strokes and mouse clicks, against a test
 * double holding four commands. A typical test writes the settings, shows the window, types a text
 * and presses Find Next, then reads the outcome from the list's recorded calls, the scripted
 * messages, the history in the box and the settings on disk. SearchWindow() hands back the same
 * window until it is unloaded, and stored texts and options are taken from the settings when it
 * opens, so the settings have to be written first.
 */
#include "common/MainWindowServices.h"
#include "common/frmSearchFor.h"
#include "common/mStartup.h"
#include "common/tests/TestDoubles.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"
#include "platform/ui/controls.h"
#include "platform/ui/testing/scripted_responder.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using orvane::test::SuiteSettingsTest;
using orvane::test::TestCommandList;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;

// Gives the search window its surroundings: a main window, a command list and the texts by number.
// The window reaches them through program, so it is unloaded before they go.
class SearchForTest : public SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        main = std::make_unique<QWidget>();
        list.focusList = new QWidget(main.get());
        list.focusList->setFocusPolicy(Qt::StrongFocus);
        list.findNextItem = new QAction(main.get());
        // Description, command, code and category of each line. Pack files is the one line in
        // category 2 and Close a file is the last line; the widening and last-line tests rest on
        // this.
        list.lines = {
            {QStringLiteral("Open a file"), QStringLiteral("cm_Open"), QStringLiteral("100"), 1},
            {QStringLiteral("Copy the file"), QStringLiteral("cm_Copy"), QStringLiteral("200"), 1},
            {QStringLiteral("Pack files"), QStringLiteral("cm_Pack"), QStringLiteral("300"), 2},
            {QStringLiteral("Close a file"), QStringLiteral("cm_Close"), QStringLiteral("400"), 1},
        };
        program.mainWindow = main.get();
        program.find = &list;
        // The captions and messages that the tests expect come from these numbers, for example 253
        // for the window title and 3243 for the third column. UseDefaultLanguage is set to 1 below
        // to go with them.
        program.defaultStrings = {
            {109, QStringLiteral("Clear List")}, {252, QStringLiteral("Find &Next")}, {253, QStringLiteral("Find")},
            {254, QStringLiteral("&Find what:")}, {255, QStringLiteral("Search in:")},
            {258, QStringLiteral("Match whole word &only")}, {259, QStringLiteral("Cannot find")},
            {1009, QStringLiteral("Cancel")}, {3009, QStringLiteral("Are you sure?")},
            {3241, QStringLiteral("&Description")}, {3242, QStringLiteral("Co&mmand")}, {3243, QStringLiteral("&Code")}};
        // A global that outlives the test, so TearDown puts the old value back.
        m_savedLanguage = UseDefaultLanguage;
        UseDefaultLanguage = 1;
        main->show();
        // Also a global. Several tests leave another column in it, and without the reset the next
        // test would start there.
        SearchColumn = 0;
    }
    void TearDown() override
    {
        // The window is a child of main and would be destroyed along with it, so it is unloaded
        // first, while main still exists.
        UnloadSearchWindow();
        main.reset();
        // Objects released with deleteLater wait for an event loop, and none is running here, so
        // their deletion is carried out now.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UseDefaultLanguage = m_savedLanguage;
        SuiteSettingsTest::TearDown();
    }
    // Types a text into the box as a user does.
    static void type(frmSearchFor& frm, const QString& text)
    {
        // The old text is selected and deleted, then the new one is sent key by key. Setting the
        // text directly would not send the line edit's textEdited signal.
        frm.cboFindWhat->lineEdit()->selectAll();
        QTest::keyClick(frm.cboFindWhat->lineEdit(), Qt::Key_Delete);
        QTest::keyClicks(frm.cboFindWhat->lineEdit(), text);
    }
    // Clicks a check box or option button on its box, as a user does.
    static void click(QAbstractButton* button)
    {
        // Six pixels from the left edge falls on the box. The default point is the middle of the
        // widget, which in a wide one can lie past the label, where a click does nothing.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    // Entries from top to bottom, which is newest first.
    static QStringList history(const frmSearchFor& frm)
    {
        QStringList items;
        for (int i = 0; i < frm.cboFindWhat->count(); ++i)
            items << frm.cboFindWhat->itemText(i);
        return items;
    }

    TestCommandList list;
    // Lives for the whole test and keeps earlier messages, so the tests look at messages().back()
    // for the latest one.
    ScriptedResponder script;
    std::unique_ptr<QWidget> main;
    int m_savedLanguage = 0;
};

TEST_F(SearchForTest, LoadsTranslatedWithTheProgramsColumns)
{
    frmSearchFor& frm = SearchWindow();
    // Saves a picture when the variable names a folder. The window is hidden again, because the
    // next check expects that loading alone does not show it.
    if (const QByteArray dir = qgetenv("ORVANE_RENDER_DIR"); !dir.isEmpty()) {
        frm.show();
        frm.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/frmSearchFor.png"), "PNG");
        frm.hide();
    }
    EXPECT_FALSE(frm.isVisible());
    // An ASSERT, since the third button is taken by index below.
    ASSERT_EQ(frm.optColumn.size(), 3);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Find"));
    EXPECT_EQ(frm.optColumn.at(2)->text(), QStringLiteral("&Code"));
    EXPECT_EQ(frm.cmdFindNext->text(), QStringLiteral("Find &Next"));
    EXPECT_EQ(frm.parentWidget(), main.get());
    // With nothing stored and nothing typed there is neither a list to clear nor a text to find.
    EXPECT_FALSE(frm.cmdClearList->isEnabled());
    EXPECT_FALSE(frm.cmdFindNext->isEnabled());
}

// A new text goes to Find1 and moves the others down, with twenty as the limit. A text already in
// the list, even in another case, changes neither the file nor the order.
TEST_F(SearchForTest, FindNextKeepsTwentyTextsNewestFirst)
{
    QByteArray twenty = "[Drusk]\r\n";
    for (int n = 1; n <= 20; ++n)
        twenty += "Find" + QByteArray::number(n) + "=text" + QByteArray::number(n) + "\r\n";
    struct Row {
        const char* name;
        QByteArray settings;
        QString typed;
        QStringList expected; // Find1 onwards; empty: the file must stay as it was
    };
    // The new text on top, then text1 to text19: text20, the oldest, is the one to go.
    QStringList dropped{QStringLiteral("new")};
    for (int n = 1; n <= 19; ++n)
        dropped << QStringLiteral("text%1").arg(n);
    const std::vector<Row> rows{
        {"first text", "", QStringLiteral("Pack"), {QStringLiteral("Pack")}},
        {"21st text drops Find20", twenty, QStringLiteral("new"), dropped},
        {"known text in another case", twenty, QStringLiteral("TEXT7"), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        putSettings(row.settings);
        ShowSearchWindow();
        frmSearchFor& frm = SearchWindow();
        type(frm, row.typed);
        // Taken after typing, so the comparison shows what the click alone did to the file.
        const QByteArray before = settingsOnDisk();
        // Only "Pack" is in the command list.
        if (row.typed != QStringLiteral("Pack"))
            script.expectMessage(QStringLiteral("Cannot find"), Answer::OK);
        QTest::mouseClick(frm.cmdFindNext, Qt::LeftButton);
        EXPECT_EQ(script.pending(), 0);
        if (row.expected.isEmpty()) {
            EXPECT_EQ(settingsOnDisk(), before);
            // Index 6 is the seventh entry: text7 keeps its place and its old case although TEXT7
            // was searched for.
            EXPECT_EQ(history(frm).value(6), QStringLiteral("text7"));
        } else {
            EXPECT_EQ(history(frm), row.expected);
            for (int n = 1; n <= row.expected.size(); ++n)
                EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("Find%1").arg(n)), row.expected.at(n - 1));
            // kMarker is what stored() gives for a key that is not there; a 21st key must not be
            // written.
            EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("Find21")), kMarker);
        }
        // The text stays in the box, selected for the next one.
        EXPECT_EQ(frm.cboFindWhat->currentText(), row.typed);
        EXPECT_EQ(frm.cboFindWhat->lineEdit()->selectedText(), row.typed);
        // Makes the next row load a new window, which then reads that row's settings.
        UnloadSearchWindow();
    }
}

// FindOptions holds the history entry counted from 0, the column and the whole word flag: 1,1,0
// means text2, Command and no whole word, and -1 leaves the box empty. Without the key the first
// entry is taken, whereas the unreadable entry number x leaves the box empty. Column 9 and flag 7
// are out of range and fall back to 0.
TEST_F(SearchForTest, StoredOptionsOpenTheWindow)
{
    struct Row {
        const char* name;
        QByteArray options;
        QString text;
        int column;
        int wholeWord;
    };
    for (const Row& row : std::vector<Row>{{"none selected, Code, whole word", "FindOptions=-1,2,1\r\n", {}, 2, 1},
                                           {"absent", "", QStringLiteral("text1"), 0, 0},
                                           {"second entry, Command", "FindOptions=1,1,0\r\n", QStringLiteral("text2"), 1, 0},
                                           {"unusable numbers", "FindOptions=x,9,7\r\n", {}, 0, 0}}) {
        SCOPED_TRACE(row.name);
        // The first row leaves column 2 here, which must not carry over into the next, where 0 is
        // expected.
        SearchColumn = 0;
        putSettings("[Drusk]\r\nFind1=text1\r\nFind2=text2\r\n" + row.options);
        ShowSearchWindow();
        frmSearchFor& frm = SearchWindow();
        EXPECT_EQ(frm.cboFindWhat->currentText(), row.text);
        EXPECT_EQ(frm.cmdFindNext->isEnabled(), !row.text.isEmpty());
        // The main window's own Find Next item goes on and off together with the button.
        EXPECT_EQ(list.findNextItem->isEnabled(), !row.text.isEmpty());
        EXPECT_TRUE(frm.optColumn.at(row.column)->isChecked() || row.column == 0);
        EXPECT_EQ(SearchColumn, row.column);
        EXPECT_EQ(platform::ui::checkValue(frm.chkWholeWord), row.wholeWord);
        // Depends on the history and not on the text, so it is on even in the rows that leave the
        // box empty.
        EXPECT_TRUE(frm.cmdClearList->isEnabled());
        UnloadSearchWindow();
    }
}

TEST_F(SearchForTest, ClearListAsksFirst)
{
    putSettings("[Drusk]\r\nFind1=text1\r\nFind2=text2\r\n");
    ShowSearchWindow();
    frmSearchFor& frm = SearchWindow();
    script.expectMessage(QStringLiteral("Are you sure?"), Answer::No);
    QTest::mouseClick(frm.cmdClearList, Qt::LeftButton);
    EXPECT_EQ(history(frm), (QStringList{QStringLiteral("text1"), QStringLiteral("text2")}));
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("Find2")), QStringLiteral("text2"));
    EXPECT_TRUE(frm.cmdFindNext->isEnabled());

    // The No above left the list full, so this second click has something to clear. Yes has to
    // empty the box, remove the keys on disk and switch off both ways to Find Next.
    script.expectMessage(QStringLiteral("Are you sure?"), Answer::Yes);
    QTest::mouseClick(frm.cmdClearList, Qt::LeftButton);
    EXPECT_EQ(frm.cboFindWhat->count(), 0);
    EXPECT_TRUE(frm.cboFindWhat->currentText().isEmpty());
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("Find1")), kMarker);
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("Find2")), kMarker);
    EXPECT_FALSE(frm.cmdFindNext->isEnabled());
    EXPECT_FALSE(frm.cmdClearList->isEnabled());
    EXPECT_FALSE(list.findNextItem->isEnabled());
    EXPECT_EQ(script.messages().back().icon, platform::ui::MessageIcon::Question);
}

TEST_F(SearchForTest, WidensToAllCategoriesThenReportsThenStartsOver)
{
    // Category 1 hides Pack files. A value of 0 means all categories, and -1 that there is no
    // category row.
    list.shown = 1;
    ShowSearchWindow();
    frmSearchFor& frm = SearchWindow();
    type(frm, QStringLiteral("pack"));
    // Only in category 2: the list widens to all and finds it there.
    QTest::mouseClick(frm.cmdFindNext, Qt::LeftButton);
    EXPECT_EQ(list.shown, 0);
    EXPECT_EQ(list.selected, 2);
    // One past the hit at index 2, where the next search begins.
    EXPECT_EQ(frm.mlngSearchStartPosition, 3);
    // The search within category 1 finds nothing, the list widens, and the same search runs again
    // from 0 before any message is due.
    EXPECT_EQ(list.calls, (QStringList{QStringLiteral("FindString 0 0 0"), QStringLiteral("ShowAllCategory"),
                                       QStringLiteral("FindString 0 0 0")}));
    // No further match: the message names the text, the next search starts at the top.
    script.expectMessage(QStringLiteral("Cannot find \"pack\""), Answer::OK);
    // Starts at 3, where just Close a file is left. All categories are shown already, so the miss
    // ends in the message.
    QTest::mouseClick(frm.cmdFindNext, Qt::LeftButton);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(script.messages().back().icon, platform::ui::MessageIcon::Information);
    EXPECT_EQ(frm.mlngSearchStartPosition, 0);
    // Wipes out the earlier hit, so that the 2 below can come from the new search alone.
    list.selected = -1;
    QTest::mouseClick(frm.cmdFindNext, Qt::LeftButton);
    EXPECT_EQ(list.selected, 2);
}

// The hit is at index 3 of four lines, so the next start, 4, equals the number of lines. The
// window must not take that for a miss.
TEST_F(SearchForTest, HitOnTheLastLineIsAHit)
{
    ShowSearchWindow();
    frmSearchFor& frm = SearchWindow();
    type(frm, QStringLiteral("close"));
    QTest::mouseClick(frm.cmdFindNext, Qt::LeftButton);
    EXPECT_EQ(list.selected, 3);
    EXPECT_EQ(frm.mlngSearchStartPosition, 4);
    EXPECT_TRUE(script.messages().empty());
}

// With no category row there is nothing to widen, so the miss goes straight to the message.
TEST_F(SearchForTest, NoCategoryRowEndsWithTheMessage)
{
    list.shown = -1;
    ShowSearchWindow();
    frmSearchFor& frm = SearchWindow();
    type(frm, QStringLiteral("pack"));
    script.expectMessage(QStringLiteral("Cannot find \"pack\""), Answer::OK);
    QTest::mouseClick(frm.cmdFindNext, Qt::LeftButton);
    EXPECT_FALSE(list.calls.contains(QStringLiteral("ShowAllCategory")));
}

TEST_F(SearchForTest, ChangedOptionsStartFromTheTop)
{
    // A value other than 0, so the checks show that the window asks the list where to start after
    // a change.
    list.startAfterChange = 1;
    ShowSearchWindow();
    frmSearchFor& frm = SearchWindow();
    type(frm, QStringLiteral("file"));
    EXPECT_EQ(frm.mlngSearchStartPosition, 1);
    struct Step {
        const char* name;
        std::function<void()> act;
        int column;
    };
    const std::vector<Step> steps{
        {"column", [&] { click(frm.optColumn.at(1)); }, 1},
        {"whole word", [&] { click(frm.chkWholeWord); }, 1},
        {"text", [&] { QTest::keyClick(frm.cboFindWhat->lineEdit(), Qt::Key_End);
                       // The End key has dropped any selection and put the cursor last, so the s
                       // turns file into files instead of replacing it.
                       QTest::keyClicks(frm.cboFindWhat->lineEdit(), QStringLiteral("s")); }, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // Moves the start away from 1, so that the step has to bring it back itself.
        frm.mlngSearchStartPosition = 3;
        step.act();
        EXPECT_EQ(frm.mlngSearchStartPosition, 1);
        EXPECT_EQ(SearchColumn, step.column);
    }
    // Whole word on column Command: the step gets both.
    script.expectMessage(QStringLiteral("Cannot find \"files\""), Answer::OK);
    frm.FindNextString();
    // Start 1, column 1 and whole word 1 all reach the list.
    EXPECT_EQ(list.calls.back(), QStringLiteral("FindString 1 1 1"));
}

// SearchWindow() loads the window with an empty box, and the search ends before it reaches the
// list.
TEST_F(SearchForTest, EmptyTextSearchesNothing)
{
    SearchWindow().FindNextString();
    EXPECT_TRUE(list.calls.isEmpty());
}

TEST_F(SearchForTest, CancelAndCloseBoxHideAndGiveTheListTheFocus)
{
    // 0 is the Cancel button, 1 the Escape key and 2 closing the window.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        ShowSearchWindow();
        frmSearchFor& frm = SearchWindow();
        ASSERT_TRUE(frm.isVisible());
        if (way == 0)
            QTest::mouseClick(frm.cmdCancel, Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(&frm, Qt::Key_Escape);
        else
            frm.close();
        EXPECT_FALSE(frm.isVisible());
        // Hidden and not unloaded: the next round shows the same window again.
        EXPECT_EQ(&frm, &SearchWindow());
        main->activateWindow();
        // Activating a window takes effect through events, and the focus goes with it, so they are
        // handled before the check.
        QApplication::processEvents();
        EXPECT_TRUE(list.focusList->hasFocus() || QApplication::focusWidget() == list.focusList);
    }
}

TEST_F(SearchForTest, OptionsAreWrittenAtUnload)
{
    putSettings("[Drusk]\r\nFind1=text1\r\nFind2=text2\r\n");
    ShowSearchWindow();
    frmSearchFor& frm = SearchWindow();
    frm.cboFindWhat->setCurrentIndex(1);
    click(frm.optColumn.at(2));
    click(frm.chkWholeWord);
    // The options are written here. TearDown calls UnloadSearchWindow afterwards, so that has to
    // work with the window already unloaded.
    UnloadCommonObjects();
    // Entry 1, column 2 and whole word on, in the same order in which StoredOptionsOpenTheWindow
    // has them read.
    EXPECT_TRUE(settingsOnDisk().contains("FindOptions=1,2,1"));
}

} // namespace
