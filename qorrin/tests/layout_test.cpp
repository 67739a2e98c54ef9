// The Options pages at their default size: nothing clipped, no visible "&";
// screenshots of them and the main window for a reviewer.
#include "qorrin/tests/QorrinFixture.h"

#include "common/tests/printers.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/editor/LayoutCheck.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

using QorrinLayoutTest = orvane::test::QorrinFixture;

TEST_F(QorrinLayoutTest, OptionsPagesShowEveryControlWhole)
{
    start();
    auto* w = window();
    ASSERT_NE(w, nullptr);
    orvane::test::SaveScreenshot(*w, QStringLiteral("qorrin-main"));
    platform::ui::ScriptedResponder script;
    const auto open = [&] { w->mnuViewOptions->trigger(); };
    EXPECT_EQ(orvane::test::CheckOptionsDialog(script, open, QStringLiteral("qorrin-options")), QStringList());
}

} // namespace
