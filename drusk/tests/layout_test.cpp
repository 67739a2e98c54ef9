// The main window and every Options page at their default size: nothing
// clipped, no visible "&"; screenshots for a reviewer.
#include "drusk/tests/DruskWindowFixture.h"

#include "platform/ui/menus.h"
#include "testsupport/editor/LayoutCheck.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace drusk::test {
namespace {

using DruskLayoutTest = DruskWindowTest;

TEST_F(DruskLayoutTest, OptionsPagesShowEveryControlWhole)
{
    frmMain& frm = start();
    orvane::test::SaveScreenshot(frm, QStringLiteral("drusk-main"));
    bool shown = false;
    script.expectDialog(QStringLiteral("frmOptions"), [&](QDialog& dialog) {
        shown = true;
        EXPECT_EQ(orvane::test::CheckDialogPages(dialog, QStringLiteral("drusk-options")), QStringList());
        dialog.reject();
    });
    platform::ui::findMenuItem(&frm, QStringLiteral("mnuViewOptions"))->trigger();
    EXPECT_TRUE(shown);
}

} // namespace
} // namespace drusk::test
