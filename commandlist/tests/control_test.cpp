/*
 * Tests the command list control itself, with real mouse and key events sent to its two lists.
 * Control reads a command file in its set-up and checks categories, picks, the category menu and
 * refreshing; Layout leaves building the control to each test, so that stored settings can be
 * written first. Picks are observed through the ItemAdding signal, and used marks through the
 * status numbers that the rows carry as icons. The global look settings changed here are put back
 * by the shared fixture, apart from ScrollBarWidth, which its test restores.
 */
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "commandlist/tests/ControlFixture.h"
#include "common/cSplitter.h"
#include "common/globals.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/scripted_responder.h"

namespace {

using platform::ui::Item;
using platform::ui::ScriptedResponder;

// The control over the example host's command file, user commands and
// main-menu commands, read as the Choose Command dialog reads them.
class Control : public orvane::test::ControlFixture {
protected:
    // make() has to come before ReadIncFile because it creates the control. The beep handler is
    // swapped for a counter, and the handler it replaces is kept for the tear-down.
    void SetUp() override
    {
        ControlFixture::SetUp();
        make();
        control->ReadIncFile(true);
        m_previousBeep = platform::ui::setBeepHandler([this] { ++beeps; });
    }
    // The counting handler captures this fixture, so it must be taken out before the fixture goes
    // away, or a later beep would reach a dead object.
    void TearDown() override
    {
        platform::ui::setBeepHandler(m_previousBeep);
        ControlFixture::TearDown();
    }
    Item category(const QString& caption) const
    {
        return control->ListView2->findItem(caption);
    }
    // Searches column index 1, the command name; index 0 is the description, which is what text()
    // returns, and index 2 is the code.
    Item commandItem(const QString& name) const
    {
        return control->ListView1->findItem(name, 1);
    }
    // Joins the three arguments of each signal with bars, as name, description, and code or
    // button, so that a whole series of picks can be compared at once.
    static QStringList picked(const QSignalSpy& adding)
    {
        QStringList out;
        for (const QList<QVariant>& call : adding)
            out << call[0].toString() + "|" + call[1].toString() + "|" + call[2].toString();
        return out;
    }

    int beeps = 0;

private:
    std::function<void()> m_previousBeep;
};

// Declares a local spy named adding. It is bound to the control that exists at that moment, so it
// must follow make() and would not see a control built later.
#define WATCH_ADDING() QSignalSpy adding(control.get(), &TotalcmdInc::ItemAdding)

TEST_F(Control, ReadShowsAllRowsAndTheCategories)
{
    EXPECT_TRUE(control->ListLoaded());
    // The header rows count as entries too: the first row is one, and the two totals still agree.
    EXPECT_EQ(control->ListView1->count(), control->CommandCount());
    QStringList captions;
    for (const Item& c : control->ListView2->items())
        captions << c->text();
    EXPECT_EQ(captions, (QStringList{"All", "File", "View", "Selection", "Commands", "Network", "Configuration",
                                     "Help", "Commands with parameters", "Usercmd.ini", "WCMD_ENG.ini"}));
    const Item header = control->ListView1->item(1);
    EXPECT_EQ(header->text(), "[____File____]");
    EXPECT_TRUE(header->bold());
    EXPECT_EQ(header->foreColor(), QColor(0, 128, 0));
    // A row's icon is its status number; rows of em_ commands have no icon value at all.
    EXPECT_EQ(header->smallIcon().toInt(), StatusHeader);
    const Item command = commandItem("cm_SrcComments");
    EXPECT_EQ(command->text(), "Source panel: show file comments");
    EXPECT_EQ(command->subItem(2), "300");
    EXPECT_EQ(command->smallIcon().toInt(), StatusUnused);
    EXPECT_FALSE(commandItem("em_notes")->smallIcon().isValid());
}

TEST_F(Control, CategoryClickAndPicksRaiseItemAdding)
{
    WATCH_ADDING();
    click(control->ListView2, category("View"));
    ASSERT_EQ(control->ListView1->count(), 8);
    // With a category chosen, row 1 is already a command, whereas under All it is the header.
    EXPECT_EQ(control->ListView1->item(1)->subItem(1), "cm_SrcThumbs");

    const Item comments = commandItem("cm_SrcComments");
    doubleClick(control->ListView1, comments);
    const int row = control->FindCommand("cm_SrcComments");
    EXPECT_EQ(control->CommandStatus(row), StatusUsed);
    // The row fetched before the pick shows the new mark, so a pick updates the existing row and
    // does not need the list to be filled again.
    EXPECT_EQ(comments->smallIcon().toInt(), 1);
    key(control->ListView1, Qt::Key_Space); // picked again; stays used
    EXPECT_EQ(control->CommandStatus(row), StatusUsed);

    click(control->ListView2, category("Usercmd.ini"));
    click(control->ListView1, commandItem("em_pack_zip"));
    key(control->ListView1, Qt::Key_Return);
    // Extended commands take no part in the used marks: their status stays StatusNone even after a
    // pick. They hand on their button in place of a code, and em_compare, which has none, hands on
    // an empty string.
    EXPECT_EQ(control->CommandStatus(control->FindCommand("em_pack_zip")), StatusNone);
    click(control->ListView1, commandItem("em_compare"));
    key(control->ListView1, Qt::Key_Enter);

    EXPECT_EQ(picked(adding), (QStringList{
                            "cm_SrcComments|Source panel: show file comments|300",
                            "cm_SrcComments|Source panel: show file comments|300",
                            "em_pack_zip|Pack the selected files|%COMMANDER_PATH%\\WCMICONS.DLL,18",
                            "em_compare|Compare the two marked files|",
                        }));
    EXPECT_EQ(beeps, 0);

    // A header row gives nothing; an empty list beeps.
    click(control->ListView2, category("All"));
    doubleClick(control->ListView1, control->ListView1->item(1));
    EXPECT_EQ(adding.count(), 4);
    // With no rows left there is no item to aim at, so the double click goes to a fixed point in
    // the viewport instead of through the helper.
    control->ParseCommandList({}, {}, {}, {}, false); // nothing to show
    ASSERT_EQ(control->ListView1->count(), 0);
    QTest::mouseDClick(control->ListView1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(adding.count(), 4);
}

// An owner whose rows keep no button (Qorrin): the file's button key is not
// read and every pick hands on the row's code, empty for an extended command.
TEST_F(Control, WithoutButtonsAPickHandsOnTheRowsCode)
{
    owner.keepButton = false;
    // The list is read again after the switch because the button is taken in, or left out, while
    // the file is read; changing the flag alone would leave the buttons from the set-up in place.
    control->ReadIncFile(true);
    WATCH_ADDING();
    const int zip = control->FindCommand("em_pack_zip");
    ASSERT_GT(zip, 0);
    EXPECT_EQ(control->Entry(zip).Button, "");
    EXPECT_EQ(control->Entry(zip).Description, "Pack the selected files");
    click(control->ListView2, category("Usercmd.ini"));
    click(control->ListView1, commandItem("em_pack_zip"));
    key(control->ListView1, Qt::Key_Return);
    click(control->ListView2, category("All"));
    doubleClick(control->ListView1, commandItem("cd"));
    doubleClick(control->ListView1, commandItem("cm_SrcComments"));
    EXPECT_EQ(picked(adding), (QStringList{"em_pack_zip|Pack the selected files|",
                                           "cd|Change to the root folder of the drive|-1",
                                           "cm_SrcComments|Source panel: show file comments|300"}));
}

TEST_F(Control, AppsKeyOpensTheCategoryMenuAndEnterAddsNothingUntilAnotherKey)
{
    WATCH_ADDING();
    ScriptedResponder script;
    click(control->ListView1, control->ListView1->item(3));
    // Menu item i stands for category item i: 3 is View.
    EXPECT_EQ(control->mnuCategoryItems->item(3)->text(), "View");
    // The answer must be queued before the key is sent, as the menu is opened and answered within
    // that key press. A pending count of 0 afterwards proves that the menu did appear.
    script.expectPopup("mnuCategory", QString("mnuCategoryItems(3)"));
    key(control->ListView1, Qt::Key_Menu);
    EXPECT_EQ(script.pending(), 0);
    const Item header = control->ListView1->selectedItem();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->text(), "[____View____]");
    // The header row comes to rest at the top, its commands below it.
    EXPECT_EQ(control->ListView1->itemAtPixel(QPoint(5, 2)), header);

    // Choosing from the menu blocks picks until another key arrives, so the Enter that confirms a
    // menu item cannot also add a command. Down lifts the block and moves from the header to
    // cm_SrcThumbs, which Return then picks.
    key(control->ListView1, Qt::Key_Return);
    key(control->ListView1, Qt::Key_Space);
    EXPECT_EQ(adding.count(), 0);
    key(control->ListView1, Qt::Key_Down);
    key(control->ListView1, Qt::Key_Return);
    EXPECT_EQ(picked(adding), QStringList{"cm_SrcThumbs|Source panel: thumbnails|269"});

    // A right click opens the menu only while All is shown.
    script.expectPopup("mnuCategory", std::nullopt);
    click(control->ListView1, control->ListView1->item(5), Qt::RightButton);
    EXPECT_EQ(script.pending(), 0);
    click(control->ListView2, category("Help"));
    click(control->ListView1, control->ListView1->item(1));
    click(control->ListView1, control->ListView1->item(1), Qt::RightButton);
    // Nothing is queued in the script for this key, since no menu may open in the Help category.
    // The Return after it must pick the clicked row at once.
    key(control->ListView1, Qt::Key_Menu); // no menu, and the flag is cleared
    key(control->ListView1, Qt::Key_Return);
    EXPECT_EQ(picked(adding).last(), "cm_HelpIndex|Show the contents of the help|610");
}

TEST_F(Control, RefreshViewKeepsCategoryAndPosition)
{
    click(control->ListView2, category("View"));
    click(control->ListView1, control->ListView1->item(3));
    owner.items = {{"k1", "cm_SrcShort"}, {"k2", "em_notes"}};
    // Matches the commands against the owner's new items, but the rows on screen keep their old
    // icons until RefreshView runs with the changed flag set. That is why row 3 still reads
    // StatusUnused in the first check and StatusUsed in the second.
    control->CheckExistedCommands();

    control->SetChanged(false);
    control->RefreshView();
    EXPECT_EQ(control->ListView1->item(3)->smallIcon().toInt(), StatusUnused) << "nothing while not changed";

    control->SetChanged(true);
    control->RefreshView();
    ASSERT_EQ(control->ListView1->count(), 8);
    EXPECT_EQ(control->ListView1->selectedItem(), control->ListView1->item(3));
    EXPECT_EQ(control->ListView1->item(3)->smallIcon().toInt(), StatusUsed);
    // The position is the current item's, also for a pick by keyboard.
    key(control->ListView1, Qt::Key_Down);
    control->SetChanged(true);
    control->RefreshView();
    EXPECT_EQ(control->ListView1->selectedItem()->index(), 4);
}

TEST_F(Control, CategoryColumnLeavesRoomForTheScrollBar)
{
    platform::ui::ListView* categories = control->ListView2;
    EXPECT_EQ(categories->columnWidthPixels(1), categories->width() - 8);
    const int saved = ScrollBarWidth;
    // The global is in twips, so 17 pixels are multiplied up; the column then gives up those 17
    // pixels besides the usual 8.
    ScrollBarWidth = 17 * TwipsPerPixelX;
    control->resize(600, 90); // the eleven categories no longer fit
    EXPECT_EQ(categories->columnWidthPixels(1), categories->width() - 8 - 17);
    // The value is shared by the whole program. The checks above use EXPECT, which goes on after a
    // failure, so this line is still reached.
    ScrollBarWidth = saved;
}

TEST_F(Control, ToggleFocusMovesBetweenTheLists)
{
    // The focus may sit on a child widget inside a list, so both the list and its descendants
    // count as holding it.
    const auto holds = [&](QWidget* part) {
        QWidget* active = control->focusWidget();
        return active && (active == part || part->isAncestorOf(active));
    };
    control->Picture1->setFocus(); // neither list
    control->ToggleFocus();
    EXPECT_TRUE(holds(control->ListView1));
    control->ToggleFocus();
    EXPECT_TRUE(holds(control->ListView2));
    control->ToggleFocus();
    EXPECT_TRUE(holds(control->ListView1));
}

// No SetUp of its own, so the control does not exist until a test calls make(). That call reads
// the stored layout, and settings written later would have no effect on it.
class Layout : public orvane::test::ControlFixture {};

TEST_F(Layout, ColumnLayoutIsRestoredAndStored)
{
    // The n-th number belongs to column n, not to place n: 3,1,2 puts column 1 third, column 2
    // first and column 3 second. The widths follow the same rule and are in twips.
    putSettings("[Velmot]\r\nSplitPosition2=0\r\nColumnHeadersPosition=3,1,2\r\nColumnHeadersSize=1500,1200,600\r\n");
    make();
    platform::ui::ListView* list = control->ListView1;
    EXPECT_EQ(control->Frame1->x(), 1) << "a bar at 0 starts one pixel from the left";
    EXPECT_EQ(list->columnPosition(1), 3);
    EXPECT_EQ(list->columnPosition(2), 1);
    EXPECT_EQ(list->columnPosition(3), 2);
    EXPECT_EQ(list->columnWidthTwips(1), 1500);
    EXPECT_EQ(list->columnWidthTwips(3), 600);

    // Moving one column shifts its neighbours as well, so the expected text below is built from
    // the list's own positions. The width is simple arithmetic: 123 pixels at 15 twips each are
    // stored as 1845.
    list->setColumnPosition(2, 3); // the user drags a header
    list->setColumnWidthPixels(1, 123);
    control->cSp->SetSplitPosition(2400);
    ASSERT_TRUE(control->SaveControlSetting().has_value());
    EXPECT_EQ(stored("Velmot", "SplitPosition2"), "2400");
    EXPECT_EQ(stored("Velmot", "ColumnHeadersPosition"), QString("%1,%2,%3")
                                                             .arg(list->columnPosition(1))
                                                             .arg(list->columnPosition(2))
                                                             .arg(list->columnPosition(3)));
    EXPECT_EQ(list->columnPosition(2), 3);
    EXPECT_EQ(stored("Velmot", "ColumnHeadersSize"), "1845,1200,600");
}

// One bad number spoils its whole key: the negative width in -5,10,10 also discards both tens, and
// the repeated 1 in 1,1,2 discards all three positions. Each pass writes new settings and builds a
// new control to read them.
TEST_F(Layout, BadStoredValuesGiveEachKeyItsDefault)
{
    const char* cases[][3] = {
        {"abc", "3,1", "1500,1200"},        // short
        {"", "1,1,2", "-5,10,10"},          // not positions 1 to 3; a negative width
        {"x", "a,b,c", "1,2,three"},        // not numbers
    };
    for (const auto& c : cases) {
        putSettings(QByteArray("[Velmot]\r\nSplitPosition2=") + c[0] + "\r\nColumnHeadersPosition=" + c[1] +
                    "\r\nColumnHeadersSize=" + c[2] + "\r\n");
        make();
        platform::ui::ListView* list = control->ListView1;
        EXPECT_EQ(control->cSp->SplitPosition(), 2500) << c[0];
        EXPECT_EQ(list->columnPosition(1), 1) << c[1];
        EXPECT_EQ(list->columnPosition(3), 3) << c[1];
        EXPECT_EQ(list->columnWidthTwips(1), 3000) << c[2];
        // 1000 twips are 66.7 pixels, rounded to 67, and 67 times 15 gives 1005.
        EXPECT_EQ(list->columnWidthTwips(3), 1005) << c[2]; // 1000 twips in whole pixels
        // The set-up went on to the border style and the category column.
        EXPECT_EQ(control->ListView2->frameShape(), QFrame::Box) << c[2];
        EXPECT_EQ(control->ListView2->columnWidthPixels(1), control->ListView2->width() - 8);
    }
}

TEST_F(Layout, BordersAndLooks)
{
    make();
    // The look settings are read when SetBorderStyle runs, so each change needs another call.
    // Fixed borders off gives no frame; on, the flat setting decides between a box and a sunken
    // panel.
    FixedBorders = 0;
    control->SetBorderStyle();
    EXPECT_EQ(control->ListView1->frameShape(), QFrame::NoFrame);
    FixedBorders = 1;
    FlatUserInterface = 0;
    control->SetBorderStyle();
    EXPECT_EQ(control->ListView2->frameShape(), QFrame::Panel);
    EXPECT_EQ(control->ListView2->frameShadow(), QFrame::Sunken);
    control->ShowGridLines(true);
    EXPECT_TRUE(control->ListView1->gridLines());
    EXPECT_FALSE(control->ListView2->gridLines());
    // The column heading comes from text 3003, and replacing that text shows nothing until
    // SwitchLanguage fetches it again.
    program.defaultStrings.insert(3003, "Beschreibung");
    control->SwitchLanguage();
    EXPECT_EQ(control->ListView1->columnText(1), "Beschreibung");
}

TEST_F(Control, DrawsOffscreen)
{
    owner.items = {{"k1", "cm_SrcComments"}, {"k2", "cm_Exit"}};
    control->CheckExistedCommands();
    control->SetChanged(true);
    control->RefreshView();
    control->ShowGridLines(true);
    // The clicked command is not among the owner's items, so the selection does not fall on a row
    // with a used mark and cannot tint the blue searched for below.
    click(control->ListView1, commandItem("cm_PackFiles"));
    const QImage img = control->grab().toImage();
    const QString png = sandbox.path("TotalcmdInc.png");
    ASSERT_TRUE(img.save(png, "PNG"));
    // If this environment variable names a file, a second copy of the picture is written there for
    // viewing; the test result does not depend on it.
    if (const QByteArray keep = qgetenv("ORVANE_KEEP_RENDER"); !keep.isEmpty())
        img.save(QString::fromLocal8Bit(keep), "PNG");
    EXPECT_GT(QFileInfo(png).size(), 0);
    // The used mark (blue) shows in the command list; the bar lies between the lists.
    const QRect icons(control->ListView1->viewport()->mapTo(control.get(), QPoint(0, 0)),
                      QSize(30, control->ListView1->viewport()->height()));
    // The image shows the whole control, so the searched strip is mapped from the viewport into
    // the control's coordinates. It covers the leftmost 30 pixels, where the icons are drawn, and
    // the search stops at the first pixel of the exact blue that make() gave to the used mark.
    bool blue = false;
    for (int y = icons.top(); y <= icons.bottom() && !blue; ++y)
        for (int x = icons.left(); x <= icons.right() && !blue; ++x)
            blue = img.pixelColor(x, y) == QColor(Qt::blue);
    EXPECT_TRUE(blue);
    EXPECT_LT(control->ListView2->geometry().right(), control->Frame1->x());
    EXPECT_GT(control->ListView1->x(), control->Frame1->x());
}

} // namespace
