// The main window at its default size, larger and smaller, and the Options
// pages: nothing clipped or out of sight, no visible "&"; screenshots of
// them for a reviewer.
#include "velmot/tests/VelmotFixture.h"

#include "common/tests/printers.h"
#include "testsupport/editor/LayoutCheck.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace velmot::test {
namespace {

using VelmotLayoutTest = VelmotWindowTest;

TEST_F(VelmotLayoutTest, MainWindowShowsEveryControlWholeAtEachSize)
{
    frmMain& frm = start();
    EXPECT_EQ(orvane::test::CheckWindowSizes(frm, QStringLiteral("velmot")), QStringList());
    // The tree hidden: the window shrinks to the preview and the properties
    // pane, which still show whole.
    frm.mnuViewShowTreeView_Click();
    QApplication::processEvents();
    EXPECT_EQ(orvane::test::LayoutProblems(frm), QStringList());
    orvane::test::SaveScreenshot(frm, QStringLiteral("velmot-no-tree"));
    frm.mnuViewShowTreeView_Click();
}

TEST_F(VelmotLayoutTest, OptionsPagesShowEveryControlWhole)
{
    frmMain& frm = start();
    const auto open = [&] { frm.mnuViewOptions_Click(); };
    EXPECT_EQ(orvane::test::CheckOptionsDialog(script, open, QStringLiteral("velmot-options")), QStringList());
}

} // namespace
} // namespace velmot::test
