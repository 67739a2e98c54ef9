// The main window and every Options page at their default size: nothing
// clipped, no visible "&"; screenshots for a reviewer.
#include "fennox/tests/FennoxFixture.h"

#include "common/tests/printers.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/editor/LayoutCheck.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

using FennoxLayoutTest = orvane::test::FennoxFixture;

TEST_F(FennoxLayoutTest, MainWindowAndOptionsShowEveryControlWhole)
{
    start();
    fennox::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    platform::ui::ScriptedResponder script;
    const auto open = [&] { w->mnuViewOptions->trigger(); };
    EXPECT_EQ(orvane::test::CheckWindowAndOptions(*w, script, open, QStringLiteral("fennox")), QStringList());
}

// With the toolbar on, the lists begin below it, never under it, also where
// the layout ran while the window was not shown (the load step lays it out
// before the first showing, and a display that then sends no resize keeps it).
TEST_F(FennoxLayoutTest, TheToolbarStaysAboveTheListsWhenLaidOutBeforeShowing)
{
    start();
    fennox::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->mnuViewToolbar->isChecked());
    const int below = w->picSpliterContainer2->y();
    orvane::test::LayOutWhileHidden(*w, [w] { w->Form_Resize(); });
    EXPECT_TRUE(w->Toolbar1->isVisible());
    EXPECT_GT(w->Toolbar1->height(), 0);
    EXPECT_GT(w->picSpliterContainer2->y(), w->Toolbar1->geometry().bottom());
    EXPECT_EQ(w->picSpliterContainer2->y(), below);
}

} // namespace
