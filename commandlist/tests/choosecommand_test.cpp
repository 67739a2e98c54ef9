/*
 * Tests the Choose Command dialog against a fake owner window: what a pick hands to the owner, how
 * Find Next moves through the list, what the keys do, and how the window position is stored. The
 * fixture builds the dialog in two ways. load() only constructs it, which is enough for the pick
 * and position tests, while loadAndShow() also reads the command list and waits for an active
 * window, which the search and focus tests need.
 */
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "commandlist/frmChooseCommand.h"
#include "commandlist/tests/ControlFixture.h"
#include "commandlist/tests/ParameterTexts.h"
#include "common/tests/printers.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/scripted_responder.h"

namespace {

using platform::ui::Item;
using platform::ui::ScriptedResponder;

// The dialog over the example host, loaded as the main window loads it at
// its start-up, the list read as the first opening reads it.
class ChooseCommand : public orvane::test::ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        orvane::test::AddParameterTexts(program.defaultStrings);
        // The icon library's own list of command icons, beside it.
        sandbox.writeFile("c/TC/WCMICONS.INC", "[mappings]\r\n533=41\r\n2022=43\r\n");
    }
    // The dialog goes first, while the owner, the settings and the global values it was built on
    // are still in place.
    void TearDown() override
    {
        dialog.reset();
        ControlFixture::TearDown();
    }
    frmChooseCommand& load()
    {
        dialog = std::make_unique<frmChooseCommand>(owner);
        return *dialog;
    }
    // The wait matters for the focus tests: QApplication::focusWidget() is null unless a window of
    // the program is active.
    frmChooseCommand& loadAndShow()
    {
        load();
        dialog->TcInc->ReadIncFile(true);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return *dialog;
    }
    // LastFoundIndex counts from 1, and 0 means no hit, so it must be tested before it is used as
    // an entry number.
    QString hitName() const
    {
        return dialog->LastFoundIndex ? dialog->TcInc->Entry(dialog->LastFoundIndex).Name : QString();
    }
    QString selectedName() const
    {
        const Item row = dialog->TcInc->ListView1->selectedItem();
        return row ? row->subItem(1) : QString();
    }

    ScriptedResponder script;
    std::unique_ptr<frmChooseCommand> dialog;
};

// Emits the control's signal directly, so no command list has to be read. A cm_ code is looked up
// in the map file beside the icon library: 533 has the entry 533=41 and gives "wcmicons.dll,41",
// while 269 has none and gives index 0. For em_ commands the third argument is already the icon
// reference and passes unchanged, even when empty. Text without either prefix gets no icon.
TEST_F(ChooseCommand, PicksReachTheMainWindowWithTheirIconReference)
{
    struct Case {
        const char* name;
        QString library;
        QString text, code;
        QString icon;
    };
    const QString wcm = "%Commander_Path%\\wcmicons.dll";
    const Case cases[] = {
        {"capital prefix, with an entry", wcm, "CM_CompareDirs", "533", "wcmicons.dll,41"},
        {"cm_ without an entry", wcm, "cm_SrcThumbs", "269", "wcmicons.dll,0"},
        {"no map file", "%Commander_Path%\\wciconex.dll", "cm_CompareDirs", "533", "wciconex.dll,0"},
        {"em_ with a button", wcm, "em_pack_zip", "%COMMANDER_PATH%\\WCMICONS.DLL,18",
         "%COMMANDER_PATH%\\WCMICONS.DLL,18"},
        {"em_ with an empty button", wcm, "EM_compare", "", ""},
        {"no prefix", wcm, "notepad.exe", "notepad.exe", ""},
    };
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One dialog serves all the cases, so the library path has to be fetched from the owner at
        // each pick and not kept from construction.
        owner.iconLibrary = c.library;
        owner.added.clear();
        dialog->show();
        emit dialog->TcInc->ItemAdding(c.text, "described", c.code);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(owner.added, QStringList{c.text + "|described|" + c.icon});
    }
}

TEST_F(ChooseCommand, FindNextWalksTheHitsAndStartsAgain)
{
    loadAndShow();
    EXPECT_FALSE(dialog->cmdFindNext->isEnabled());
    QTest::keyClicks(dialog->Text1, "compare");
    EXPECT_TRUE(dialog->cmdFindNext->isEnabled());
    QStringList walk;
    // Five clicks cover three hits, one miss that resets the index to 0, and the first hit again.
    for (int i = 0; i < 5; ++i) {
        QTest::mouseClick(dialog->cmdFindNext, Qt::LeftButton);
        walk << hitName();
        if (dialog->LastFoundIndex) {
            EXPECT_EQ(selectedName(), hitName());
        }
    }
    EXPECT_EQ(walk, (QStringList{"cm_CompareDirs", "cm_CompareFilesByContent", "em_compare", "", "cm_CompareDirs"}));

    // A change of the text starts at row 1 again; Enter in the box finds next.
    QTest::mouseClick(dialog->cmdFindNext, Qt::LeftButton);
    ASSERT_EQ(hitName(), "cm_CompareFilesByContent");
    // Only the case of the text differs, yet it counts as a change and drops the position of the
    // last hit.
    dialog->Text1->setText("Compare");
    EXPECT_EQ(dialog->LastFoundIndex, 0);
    QTest::keyClick(dialog->Text1, Qt::Key_Return);
    EXPECT_EQ(hitName(), "cm_CompareDirs");
    QTest::keyClick(dialog->Text1, Qt::Key_Enter);
    EXPECT_EQ(hitName(), "cm_CompareFilesByContent");
    EXPECT_TRUE(dialog->isVisible());
    dialog->Text1->clear();
    EXPECT_FALSE(dialog->cmdFindNext->isEnabled());
}

// Escape and the close box only hide the dialog. The same object is shown again, so the search
// text, the last hit and the selected row must all survive.
TEST_F(ChooseCommand, KeysCloseBoxAndReopening)
{
    loadAndShow();
    EXPECT_EQ(dialog->windowTitle(), "Choose Command");
    EXPECT_EQ(dialog->Label2->text(), "&Find:");
    EXPECT_EQ(dialog->cmdFindNext->text(), "Find &Next");
    // Tab goes between the control's two lists, from whichever control has the focus.
    dialog->Text1->setFocus();
    QTest::keyClick(dialog->Text1, Qt::Key_Tab);
    QWidget* first = QApplication::focusWidget();
    ASSERT_TRUE(first == dialog->TcInc->ListView1 || first == dialog->TcInc->ListView2);
    QWidget* other = first == dialog->TcInc->ListView1 ? static_cast<QWidget*>(dialog->TcInc->ListView2)
                                                         : dialog->TcInc->ListView1;
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), other);
    QTest::keyClick(other, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), first);

    QTest::keyClicks(dialog->Text1, "compare");
    QTest::keyClick(dialog->Text1, Qt::Key_Return);
    const int hit = dialog->LastFoundIndex;
    ASSERT_GT(hit, 0);
    QTest::keyClick(dialog->TcInc->ListView1, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    dialog->show();
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    dialog->show();
    EXPECT_EQ(dialog->Text1->text(), "compare");
    EXPECT_EQ(dialog->LastFoundIndex, hit);
    EXPECT_EQ(selectedName(), "cm_CompareDirs");
    // The find box selects its whole text when it gets the focus.
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    dialog->TcInc->ListView1->setFocus();
    // The focus is first moved away so that a real focus change takes place. QLineEdit selects its
    // text by itself on Tab but not for a mouse reason, so the selection seen here has to come
    // from the dialog.
    dialog->Text1->setFocus(Qt::MouseFocusReason);
    QApplication::processEvents();
    EXPECT_EQ(dialog->Text1->selectedText(), "compare");
    // Nothing is stored before the unload.
    EXPECT_EQ(stored("Velmot", "ChooseCmdWindowPosition"), kMarker);
}

TEST_F(ChooseCommand, WindowPositionCodec)
{
    using Four = std::array<int, 4>;
    EXPECT_EQ(ParseChooseCmdWindowPosition(DefaultChooseCmdWindowPosition), (Four{1695, 1650, 5040, 9135}));
    // Each stored number carries one extra last digit that parsing drops, so 30003 gives 3000 and
    // 90008 gives 9000. A fifth number is ignored; fewer than four, or one that is not a number,
    // gives no result.
    EXPECT_EQ(ParseChooseCmdWindowPosition("30003,45007,60001,90008,1"), (Four{3000, 4500, 6000, 9000}));
    EXPECT_EQ(ParseChooseCmdWindowPosition("30003,45007,60001"), std::nullopt);
    EXPECT_EQ(ParseChooseCmdWindowPosition("30003,45007,60001,wide"), std::nullopt);
    int next = 0;
    // Formatting asks for one digit per number, in order: 1650 with the digit 8 becomes 16508. The
    // array holds exactly the four digits needed.
    const int digits[] = {0, 8, 3, 5};
    EXPECT_EQ(FormatChooseCmdWindowPosition({1695, 1650, 5040, 9135}, [&] { return digits[next++]; }),
              "16950,16508,50403,91355");

    struct Case {
        QByteArray stored;
        platform::ui::TwipsRect placed; // left, top, width, height
    };
    // The stored order is top, left, height, width, while the rectangle has left and width first,
    // so 30003,45007 must come out as left 4500 and top 3000.
    const Case cases[] = {
        {"ChooseCmdWindowPosition=30003,45007,60001,90008\r\n", {4500, 3000, 9000, 6000}},
        {"ChooseCmdWindowPosition=30003,45007,60001\r\n", {1650, 1695, 9135, 5040}},
        {"", {1650, 1695, 9135, 5040}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        putSettings("[Velmot]\r\n" + c.stored);
        load();
        const platform::ui::TwipsRect r = platform::ui::geometryTwips(dialog.get());
        // Whole pixels: within one pixel of the twips asked for.
        EXPECT_NEAR(r.left, c.placed.left, 15);
        EXPECT_NEAR(r.top, c.placed.top, 15);
        EXPECT_NEAR(r.width, c.placed.width, 15);
        EXPECT_NEAR(r.height, c.placed.height, 15);
    }

    // The unload writes each number with a digit from 0 to 8 after it.
    const platform::ui::TwipsRect r = platform::ui::geometryTwips(dialog.get());
    // The dialog is still the one from the last case, placed by the defaults. Its rectangle is put
    // back into the stored order for comparison.
    const Four shown = {int(r.top), int(r.left), int(r.height), int(r.width)};
    // Repeated because the appended digit may differ between unloads; the parsed position must
    // stay the same whatever the digit is.
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(dialog->Form_Unload().has_value());
        const QString value = stored("Velmot", "ChooseCmdWindowPosition");
        EXPECT_TRUE(QRegularExpression("^\\d+[0-8],\\d+[0-8],\\d+[0-8],\\d+[0-8]$").match(value).hasMatch())
            << value.toStdString();
        EXPECT_EQ(ParseChooseCmdWindowPosition(value), shown);
    }
    EXPECT_NE(stored("Velmot", "SplitPosition2"), kMarker);
}

} // namespace
