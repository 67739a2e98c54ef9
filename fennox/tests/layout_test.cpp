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

} // namespace
