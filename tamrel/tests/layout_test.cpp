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
    platform::ui::ScriptedResponder script;
    const auto open = [&] { w->mnuViewOptions->trigger(); };
    EXPECT_EQ(orvane::test::CheckWindowAndOptions(*w, script, open, QStringLiteral("tamrel")), QStringList());
}

} // namespace
