// The main window and every Options page at their default size: nothing
// clipped, no visible "&"; screenshots for a reviewer.
#include "wendry/tests/WendryWindow.h"

#include "common/tests/printers.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/editor/LayoutCheck.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

using WendryLayoutTest = orvane::test::WendryWindow;

TEST_F(WendryLayoutTest, MainWindowAndOptionsShowEveryControlWhole)
{
    start();
    auto* window = w();
    ASSERT_NE(window, nullptr);
    platform::ui::ScriptedResponder script;
    const auto open = [&] { window->mnuViewOptions->trigger(); };
    EXPECT_EQ(orvane::test::CheckWindowAndOptions(*window, script, open, QStringLiteral("wendry")), QStringList());
}

// A layout that runs before the window shows (the toolbar not yet visible on
// screen) still leaves the toolbar's row free above the panes.
TEST_F(WendryLayoutTest, LayoutBeforeShowingKeepsTheToolbarRow)
{
    start();
    auto* window = w();
    ASSERT_TRUE(window->mnuViewToolbar->isChecked());
    const auto layout = [window] { window->Form_Resize(); };
    EXPECT_EQ(orvane::test::ToolbarRowProblemsAfterHiddenLayout(*window, *window->Toolbar1,
                                                                *window->picSpliterContainer, layout),
              QStringList());
}

} // namespace
