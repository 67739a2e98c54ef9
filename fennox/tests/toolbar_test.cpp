/*
 * Drives the main window's toolbar by calling its event handlers the way clicks would, and checks
 * the commands, menus and customizing behind it. Where a handler opens a dialog or pop-up menu, a
 * ScriptedResponder is told beforehand what to expect and how to answer. Afterwards pending() must
 * be 0, which proves that what was expected really opened. The tables run their rows against one
 * window, so the loops reset the state that a row may have changed.
 */
#include "fennox/tests/FennoxFixture.h"

#include "common/cRecentFiles.h"
#include "common/frmSearchFor.h"
#include "common/frmToolbarCustomize.h"
#include "common/mSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <functional>

namespace {

using namespace orvane::test;
using platform::ui::Answer;

class FennoxToolbar : public FennoxFixture {
protected:
    // start() has to come before window(): w is null until the program has its window.
    void SetUp() override
    {
        FennoxFixture::SetUp();
        start();
        w = window();
    }

    // Looks the button up by key at each call, so a test gets the present button even after
    // customizing has built the toolbar again.
    platform::ui::Button button(const char* key) const { return w->Toolbar1->button(QString::fromLatin1(key)); }

    // Passes 2 for the right button and 0 for no shift keys. x is in twips, like leftTwips and
    // widthTwips.
    void rightClickAt(double x) { w->Toolbar1_MouseUp(2, 0, x, 30); }

    fennox::frmMain* w = nullptr;
};

TEST_F(FennoxToolbar, EveryButtonAndEntryReachesItsCommand)
{
    // expect runs before the press and queues the answers; check runs after it. entry is the start
    // of a menu entry's key, compared without regard to case.
    struct Case {
        const char* name;
        const char* button;
        const char* entry; // none: the button itself
        std::function<void(platform::ui::ScriptedResponder&)> expect;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"open", "a", nullptr, [](auto& s) { s.expectOpen(std::nullopt); }, [] {}},
        {"save", "b", nullptr, [](auto&) {}, [this] { EXPECT_FALSE(w->DocumentChanged()); }},
        {"find", "g", nullptr, [](auto&) {}, [this] { EXPECT_TRUE(w->FindWindowShown); }},
        {"sorted list", "e", nullptr, [](auto&) {},
         [this] {
             EXPECT_EQ(fennox::SortedList, 1);
             EXPECT_TRUE(button("e")->value());
         }},
        {"options", "f", nullptr,
         [](auto& s) { s.expectDialog(QStringLiteral("frmOptions"), [](QDialog& dialog) { dialog.reject(); }); }, [] {}},
        {"save as text", "b", "svt", [](auto&) {}, [this] { EXPECT_EQ(w->SaveMode, 1); }},
        {"save as decimal", "b", "svd", [](auto&) {},
         [this] {
             // The decimal and hexadecimal rows store the same command number: $12F is 1 * 256 + 2
             // * 16 + 15 = 303.
             EXPECT_EQ(w->SaveMode, 2);
             EXPECT_FALSE(w->DocumentChanged());
             EXPECT_TRUE(wincmdOnDisk().contains("C+D=303\r\n"));
         }},
        {"save as hexadecimal", "b", "svh", [](auto&) {},
         [this] { EXPECT_TRUE(wincmdOnDisk().contains("C+D=$12F\r\n")); }},
        {"a recent file", "a", "RecentFiles1", [](auto&) {},
         [] { EXPECT_EQ(WincmdIni, QStringLiteral("C:\\TC\\Other.ini")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sorting starts switched off in every row, so a value of 1 after the click on "e" can
        // only come from that click.
        fennox::SortedList = 0;
        put(QStringLiteral("TC\\Other.ini"), "[Shortcuts]\r\n");
        w->RecentFiles()->AddFile(QStringLiteral("C:\\TC\\Other.ini"));
        // The rows of the save button need a changed document, otherwise DocumentChanged() being
        // false afterwards would prove nothing. The QByteArray makes this a comparison of text
        // rather than of pointers.
        w->SetDocumentChanged(QByteArray(c.button) == "b");
        // A new script for each row, in place before the handler runs, because the dialog is
        // answered while the handler is still busy.
        platform::ui::ScriptedResponder script;
        c.expect(script);
        const platform::ui::Button pressed = button(c.button);
        ASSERT_TRUE(pressed);
        if (!c.entry) {
            w->Toolbar1_ButtonClick(pressed);
        } else {
            int found = 0;
            // Menu entries count from 1, so 0 is free to mean not found. The recent file is also
            // looked for by its text, since its place in the list isn't fixed; if several entries
            // match, the last one wins.
            for (int i = 1; i <= pressed->menuCount(); ++i)
                if (pressed->menuEntry(i).key.startsWith(QString::fromLatin1(c.entry), Qt::CaseInsensitive)
                    || (QByteArray(c.entry) == "RecentFiles1" && pressed->menuEntry(i).text.contains(QStringLiteral("Other.ini"))))
                    found = i;
            ASSERT_GT(found, 0);
            // The drop-down handler runs before the choice, in the order a user's click on the
            // arrow would cause.
            w->Toolbar1_ButtonDropDown(pressed);
            emit w->Toolbar1->buttonMenuClick(pressed, pressed->menuEntry(found));
        }
        c.check();
        EXPECT_EQ(script.pending(), 0);
        if (w->FindWindowShown)
            SearchWindow().hide();
        // Goes back to the usual file after a row that opened another, or later rows would save to
        // the wrong one. The changed mark is cleared first so that no unsaved changes are pending
        // when the file is switched.
        if (WincmdIni != QStringLiteral("C:\\TC\\wincmd.ini")) {
            w->SetDocumentChanged(false);
            w->OpenHostSettingsFile(false, QStringLiteral("C:\\TC\\wincmd.ini"), false);
        }
    }
}

TEST_F(FennoxToolbar, SaveAndRestartOnlyWhileTheHostRuns)
{
    const platform::ui::Button save = button("b");
    // The drop-down of "a" is enough to bring the entries of the save button up to date; the two
    // buttons share the handler.
    w->Toolbar1_ButtonDropDown(button("a"));
    EXPECT_FALSE(save->menuEntry(5).enabled);
    // Entry 1 stays enabled, so it is the restart entry that depends on the host and not the whole
    // menu.
    EXPECT_TRUE(save->menuEntry(1).enabled);
    EXPECT_FALSE(w->mnuFileSavenRestartTC->isEnabled());
    ASSERT_TRUE(host.runAsUser());
    // The host is running by now, and another drop-down gives the handler the occasion to notice
    // it. The entry in the File menu must follow along with the toolbar's.
    w->Toolbar1_ButtonDropDown(save);
    EXPECT_TRUE(save->menuEntry(5).enabled);
    EXPECT_TRUE(w->mnuFileSavenRestartTC->isEnabled());
}

TEST_F(FennoxToolbar, RightClicks)
{
    // The button's edges are taken from the toolbar, so the cases hold for any layout. With left
    // at 600, a width of 360 and 15 twips to the pixel, clicks at 615 and 945 open the menu while
    // 630 already searches.
    const platform::ui::Button find = button("g");
    const double left = find->leftTwips();
    const double right = left + find->widthTwips();
    const double pixel = platform::ui::twipsPerPixelX();
    // Find Next with a text to find selects its command.
    SearchWindow().cboFindWhat->setEditText(QStringLiteral("folder tree"));
    // Enabled by hand because the search text was put straight into the box. The end of the test
    // shows that a disabled item stops the search.
    w->mnuSearchFindNext->setEnabled(true);
    struct Case {
        const char* name;
        double x;
        int ignore;
        bool findNext; // else the pop-up menu
    };
    const Case cases[] = {
        {"inside Find", (left + right) / 2, 0, true},
        {"one pixel inside the left edge", left + pixel, 0, false},
        {"one pixel inside the right edge", right - pixel, 0, false},
        {"two pixels inside the left edge", left + 2 * pixel, 0, true},
        {"elsewhere", right + 20 * pixel, 0, false},
        {"inside with ToolbarIgnoreRightClick", (left + right) / 2, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written to the file with no re-read of the settings, so the click itself must pick up
        // the new value.
        ASSERT_TRUE(ProgramProfile()
                        .WriteValue(QStringLiteral("Fennox"), QStringLiteral("ToolbarIgnoreRightClick"),
                                    QString::number(c.ignore), SuiteSettingsFile)
                        .has_value());
        // Starts from the first command, cm_SetAttrib. If the row is cm_SrcTree afterwards, Find
        // Next has moved it; if it's unchanged, no search took place.
        w->SelectFirstCommand();
        SearchWindow().mlngSearchStartPosition = 0; // each case searches from the top
        platform::ui::ScriptedResponder script;
        // The nullopt closes the menu without a choice. For a search no pop-up is scripted at all.
        if (!c.findNext)
            script.expectPopup(QStringLiteral("mnuToolbar"), std::nullopt);
        rightClickAt(c.x);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(w->CurrentItem()->subItem(1), c.findNext ? QStringLiteral("cm_SrcTree") : QStringLiteral("cm_SetAttrib"));
    }
    // Without a search Find Next is disabled and nothing happens.
    ASSERT_TRUE(ProgramProfile()
                    .WriteValue(QStringLiteral("Fennox"), QStringLiteral("ToolbarIgnoreRightClick"), QStringLiteral("0"),
                                SuiteSettingsFile)
                    .has_value());
    w->mnuSearchFindNext->setEnabled(false);
    platform::ui::ScriptedResponder script;
    rightClickAt((left + right) / 2);
    EXPECT_TRUE(script.messages().empty());
}

TEST_F(FennoxToolbar, CustomizeWithOkAndCancelAndTheViewSwitch)
{
    // OK keeps the change: the Find button hidden.
    {
        platform::ui::ScriptedResponder script;
        script.expectPopup(QStringLiteral("mnuToolbar"), QStringLiteral("mnuToolbarCustomize"));
        script.expectDialog(QStringLiteral("frmToolbarCustomize"), [](QDialog& dialog) {
            auto& customize = static_cast<frmToolbarCustomize&>(dialog);
            // setChecked() doesn't emit clicked(), so the click handler is called by hand after
            // the box is cleared.
            if (customize.chkDefault->isChecked()) {
                customize.chkDefault->setChecked(false);
                customize.chkDefault_Click();
            }
            const platform::ui::Item row = customize.ListView1->item(QStringLiteral("g"));
            ASSERT_TRUE(row);
            // HideOrShowItem takes no argument, so the row has to be clicked first to tell it
            // which one is meant.
            customize.ListView1_ItemClick(row);
            customize.HideOrShowItem();
            customize.cmdOK->click();
        });
        // A negative x lies left of all buttons, where a right click opens the menu.
        rightClickAt(-100);
        EXPECT_EQ(script.pending(), 0);
    }
    // Fetched again by key, since OK may have replaced the buttons.
    ASSERT_TRUE(button("g"));
    EXPECT_FALSE(button("g")->visible());
    EXPECT_TRUE(button("b")->menuCount() == 5); // the save drop-down is built again
    // Cancel puts back what was stored when it opened.
    {
        platform::ui::ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmToolbarCustomize"), [](QDialog& dialog) {
            auto& customize = static_cast<frmToolbarCustomize&>(dialog);
            customize.ListView1_ItemClick(customize.ListView1->item(QStringLiteral("g")));
            // Find is hidden at this point, so the same call now shows it. If Cancel failed to
            // undo that, the check after this block would see a visible button.
            customize.HideOrShowItem();
            customize.cmdCancel->click();
        });
        w->mnuToolbarCustomize_Click();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_FALSE(button("g")->visible());

    // View > Toolbar hides and shows it.
    w->show();
    // A child widget counts as visible only while its window is shown, hence the show() before
    // this check.
    ASSERT_TRUE(w->Toolbar1->isVisible());
    w->mnuViewToolbar->trigger();
    EXPECT_FALSE(w->Toolbar1->isVisible());
    EXPECT_FALSE(w->mnuViewToolbar->isChecked());
    EXPECT_EQ(ToolbarVisible, 0);
    w->mnuViewToolbar->trigger();
    EXPECT_TRUE(w->Toolbar1->isVisible());
    EXPECT_TRUE(w->mnuViewToolbar->isChecked());
    EXPECT_EQ(ToolbarVisible, 1);
}

} // namespace
