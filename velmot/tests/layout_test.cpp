// The main window at its default size, larger and smaller, and the Options
// pages: nothing clipped or out of sight, no visible "&"; screenshots of
// them for a reviewer.
#include "velmot/tests/VelmotFixture.h"

#include "common/tests/printers.h"
#include "testsupport/editor/LayoutCheck.h"

#include <QApplication>
#include <QTreeWidget>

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

// In a window that is not maximised the tree opens with its root row in
// sight, and the selected first item below it, at the start and after a bar
// is opened.
TEST_F(VelmotLayoutTest, TheTreeOpensWithItsRootRowInSight)
{
    QByteArray bar = "[Buttonbar]\r\nButtoncount=40\r\n";
    for (int n = 1; n <= 40; ++n)
        bar += "button" + QByteArray::number(n) + "=a.ico\r\ncmd" + QByteArray::number(n) + "=cm_" +
               QByteArray::number(n) + "\r\n";
    put("Bars\\long.bar", bar);
    frmMain& frm = start(QStringLiteral("C:\\Bars\\long.bar"));
    QApplication::processEvents();
    ASSERT_FALSE(frm.isMaximized());
    auto rootInSight = [&] {
        QTreeWidget& tree = *frm.TreeView1;
        const QRect root = tree.visualItemRect(tree.topLevelItem(0));
        const QRect selected = tree.visualItemRect(tree.currentItem());
        return tree.isVisible() && !root.isEmpty() && tree.viewport()->rect().contains(root.topLeft()) &&
               tree.currentItem() == tree.topLevelItem(0)->child(0) &&
               tree.viewport()->rect().contains(selected.bottomLeft());
    };
    EXPECT_TRUE(rootInSight());
    frm.LoadBarFile(QStringLiteral("C:\\Bars\\long.bar"), false);
    QApplication::processEvents();
    EXPECT_TRUE(rootInSight());
}

// A layout that runs before the window shows leaves the toolbar's row free
// above the panes, as in the other editors.
TEST_F(VelmotLayoutTest, LayoutBeforeShowingKeepsTheToolbarRow)
{
    frmMain& frm = start();
    QApplication::processEvents();
    ASSERT_TRUE(frm.Toolbar1->isVisible());
    const auto layout = [&frm] { frm.Form_Resize(); };
    EXPECT_EQ(orvane::test::ToolbarRowProblemsAfterHiddenLayout(frm, *frm.Toolbar1, *frm.centralWidget(), layout),
              QStringList());
}

TEST_F(VelmotLayoutTest, OptionsPagesShowEveryControlWhole)
{
    frmMain& frm = start();
    const auto open = [&] { frm.mnuViewOptions_Click(); };
    EXPECT_EQ(orvane::test::CheckOptionsDialog(script, open, QStringLiteral("velmot-options")), QStringList());
}

} // namespace
} // namespace velmot::test
