// The main window at its default size, larger and smaller, and the Options
// pages: nothing clipped or out of sight, no visible "&"; screenshots of
// them for a reviewer.
#include "drusk/tests/DruskWindowFixture.h"

#include "platform/ui/menus.h"
#include "testsupport/editor/LayoutCheck.h"

#include <QAction>

#include <gtest/gtest.h>

namespace drusk::test {
namespace {

using DruskLayoutTest = DruskWindowTest;

TEST_F(DruskLayoutTest, MainWindowShowsEveryControlWholeAtEachSize)
{
    frmMain& frm = start();
    EXPECT_EQ(orvane::test::CheckWindowSizes(frm, QStringLiteral("drusk")), QStringList());
    // The panes side by side lay out the same way.
    frm.mnuViewVerticalPanels_Click();
    EXPECT_EQ(orvane::test::CheckWindowSizes(frm, QStringLiteral("drusk-side-by-side")), QStringList());
}

TEST_F(DruskLayoutTest, OptionsPagesShowEveryControlWhole)
{
    frmMain& frm = start();
    const auto open = [&] { platform::ui::findMenuItem(&frm, QStringLiteral("mnuViewOptions"))->trigger(); };
    EXPECT_EQ(orvane::test::CheckOptionsDialog(script, open, QStringLiteral("drusk-options")), QStringList());
}

} // namespace
} // namespace drusk::test
