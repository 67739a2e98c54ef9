// The main window and every Options page at their default size: nothing
// clipped, no visible "&"; screenshots for a reviewer.
#include "tamrel/tests/TamrelFixture.h"

#include "common/tests/printers.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/editor/LayoutCheck.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

using TamrelLayoutTest = orvane::test::TamrelFixture;

TEST_F(TamrelLayoutTest, MainWindowAndOptionsShowEveryControlWhole)
{
    start();
    auto* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(orvane::test::LayoutProblems(*w), QStringList());
    orvane::test::SaveScreenshot(*w, QStringLiteral("tamrel-main"));
    platform::ui::ScriptedResponder script;
    const auto open = [&] { w->mnuViewOptions->trigger(); };
    EXPECT_EQ(orvane::test::CheckOptionsDialog(script, open, QStringLiteral("tamrel-options")), QStringList());
}

} // namespace
