// The Options pages at their default size: nothing clipped, no visible "&";
// screenshots of them and the main window for a reviewer.
#include "velmot/tests/VelmotFixture.h"

#include "common/tests/printers.h"
#include "testsupport/editor/LayoutCheck.h"

#include <gtest/gtest.h>

namespace velmot::test {
namespace {

using VelmotLayoutTest = VelmotWindowTest;

TEST_F(VelmotLayoutTest, OptionsPagesShowEveryControlWhole)
{
    frmMain& frm = start();
    orvane::test::SaveScreenshot(frm, QStringLiteral("velmot-main"));
    const auto open = [&] { frm.mnuViewOptions_Click(); };
    EXPECT_EQ(orvane::test::CheckOptionsDialog(script, open, QStringLiteral("velmot-options")), QStringList());
}

} // namespace
} // namespace velmot::test
