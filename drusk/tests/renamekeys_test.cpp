// The Edit menu's keys as a user presses them in the window: in the tree's
// open rename field a menu shortcut ends the rename with the typed caption
// and then runs on the item, and a top-level menu moved down and back up,
// saved each time, gives the file back. The same tests run once more on an
// X server, whose text fields would take Ctrl+U for themselves.
#include "drusk/tests/SmallMenuFixture.h"

#include "platform/ui/testing/label_editor.h"
#include "testsupport/xserver.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using drusk::frmMain;
using platform::ui::Node;

class DruskRenameKeys : public drusk::test::DruskSmallMenuTest {
protected:
    frmMain& startShown(const QString& file)
    {
        frmMain& frm = start(file);
        frm.resize(900, 700);
        frm.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&frm));
        return frm;
    }
    QPoint pointOf(const Node& node) const
    {
        platform::ui::TreeView& tree = *window().TreeView1;
        node->ensureVisible();
        for (int y = 1; y < tree.viewport()->height(); ++y)
            for (int x : {60, 40, 80})
                if (tree.nodeAtPixel({x, y}) == node)
                    return {x, y + 2};
        ADD_FAILURE() << "node not on screen";
        return {};
    }
    // The top-level items' captions.
    QStringList topLevel() const
    {
        QStringList out;
        for (const Node& node : window().Document->mtvRootNode->childNodes())
            out << node->text();
        return out;
    }
    void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    // Ctrl+S; the save's progress window gone, the main window is the
    // active one again (as a window manager makes it; offscreen none does).
    void save()
    {
        press(window().TreeView1, Qt::Key_S);
        window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
    }
};

TEST_F(DruskRenameKeys, MoveUpPressedInTheRenameFieldKeepsTheTypedCaption)
{
    frmMain& frm = startShown(m_menu);
    platform::ui::TreeView& tree = *frm.TreeView1;
    // A click selects the menu, a second click on it opens its rename field.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, pointOf(find(QStringLiteral("&Empty"))));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, pointOf(find(QStringLiteral("&Empty"))));
    QLineEdit* field = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (field = platform::ui::openLabelEditor(tree)) != nullptr; }, 5000));
    press(field, Qt::Key_A);
    QTest::keyClicks(field, QStringLiteral("&Tools"));
    // Move Up: the rename ends with "&Tools", then the menu moves.
    press(field, Qt::Key_U);
    EXPECT_EQ(platform::ui::openLabelEditor(tree), nullptr);
    EXPECT_EQ(topLevel(), QStringList({"&Tools", "&File\\tAlt+F", "&View"}));
    EXPECT_EQ(frm.Document->mtvSelectedNode->text(), QStringLiteral("&Tools"));
    // Save, from the tree that has the focus again.
    ASSERT_EQ(QApplication::focusWidget(), &tree);
    save();
    EXPECT_FALSE(frm.Document->mblnDocumentChanged);
    QByteArray expected = drusk::test::kMenu;
    expected.replace("POPUP \"&Empty\"\r\nEND_POPUP\r\n", "");
    EXPECT_EQ(bytesOf(m_menu), "POPUP \"&Tools\"\r\nEND_POPUP\r\n" + expected);
}

TEST_F(DruskRenameKeys, AMenuMovedDownAndBackUpWithTwoSavesGivesTheFileBack)
{
    const QByteArray bytes = "POPUP \"&File\"\r\n"
                             "    MENUITEM \"&Copy\", cm_Copy\r\n"
                             "END_POPUP\r\n"
                             "\r\n"
                             "POPUP \"&Net\"\r\n"
                             "    MENUITEM \"&Zip it\", cm_Zip\r\n"
                             "END_POPUP\r\n"
                             "\r\n"
                             "POPUP \"&View\"\r\n"
                             "    MENUITEM \"Two &panels\", cm_2Panels\r\n"
                             "END_POPUP\r\n";
    const QString file = put(QStringLiteral("Menus\\spaced.mnu"), bytes);
    frmMain& frm = startShown(file);
    platform::ui::TreeView& tree = *frm.TreeView1;
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, pointOf(find(QStringLiteral("&File"))));
    ASSERT_EQ(frm.Document->mtvSelectedNode, find(QStringLiteral("&File")));
    press(&tree, Qt::Key_Y); // Move Down
    EXPECT_EQ(topLevel(), QStringList({"&Net", "&File", "&View"}));
    save();
    EXPECT_EQ(bytesOf(file), "POPUP \"&Net\"\r\n"
                             "    MENUITEM \"&Zip it\", cm_Zip\r\n"
                             "END_POPUP\r\n"
                             "\r\n"
                             "POPUP \"&File\"\r\n"
                             "    MENUITEM \"&Copy\", cm_Copy\r\n"
                             "END_POPUP\r\n"
                             "\r\n"
                             "POPUP \"&View\"\r\n"
                             "    MENUITEM \"Two &panels\", cm_2Panels\r\n"
                             "END_POPUP\r\n");
    press(&tree, Qt::Key_U); // Move Up
    EXPECT_EQ(topLevel(), QStringList({"&File", "&Net", "&View"}));
    save();
    EXPECT_EQ(bytesOf(file), bytes);
    EXPECT_FALSE(frm.Document->mblnDocumentChanged);
}

TEST(DruskRenameKeysOnX, TheSameKeysOnAnXServer)
{
    if (orvane::test::runningOnX())
        GTEST_SKIP() << "this run is the one on X";
    if (!orvane::test::XServer::installed())
        GTEST_SKIP() << orvane::test::XServer::notInstalled;
    const orvane::test::TestsOnX run = orvane::test::runTestsOnX(QStringLiteral("DruskRenameKeys.*"));
    EXPECT_TRUE(run.passed) << run.output.toStdString();
    EXPECT_EQ(run.count, 2);
}

} // namespace
