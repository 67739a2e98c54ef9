// The Options pages at their default size: nothing clipped, no visible "&";
// screenshots of them and the main window for a reviewer.
#include "drusk/tests/DruskWindowFixture.h"

#include "platform/ui/menus.h"
#include "testsupport/editor/LayoutCheck.h"

#include <QAction>

#include <gtest/gtest.h>

namespace drusk::test {
namespace {

using DruskLayoutTest = DruskWindowTest;

TEST_F(DruskLayoutTest, OptionsPagesShowEveryControlWhole)
{
    frmMain& frm = start();
    orvane::test::SaveScreenshot(frm, QStringLiteral("drusk-main"));
    const auto open = [&] { platform::ui::findMenuItem(&frm, QStringLiteral("mnuViewOptions"))->trigger(); };
    EXPECT_EQ(orvane::test::CheckOptionsDialog(script, open, QStringLiteral("drusk-options")), QStringList());
}

} // namespace
} // namespace drusk::test
