#include "drusk/tests/DruskWindowFixture.h"

#include "common/cRecentFiles.h"
#include "common/cSplitter.h"
#include "common/globals.h"
#include "common/tests/printers.h"
#include "drusk/mGlobals.h"
#include "drusk/mProgramSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"

#include <QAction>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace drusk::test {
namespace {

using platform::ui::Answer;

TEST_F(DruskWindowTest, StartsOnTheExampleHostsMainMenu)
{
    frmMain& frm = start();
    EXPECT_EQ(frm.gstrCurrentFile.toUpper(), QStringLiteral("C:\\TC\\LANGUAGE\\WCMD_ENG.MNU"));
    EXPECT_TRUE(frm.Document->mblnDocumentHasFile);
    EXPECT_FALSE(frm.Document->mblnDocumentChanged);
    // The host's own menu is no recent file.
    EXPECT_TRUE(IsDataNotFound(frm.RecentFiles->ListItems(1)));
    EXPECT_TRUE(frm.windowTitle().startsWith(QStringLiteral("Orvane TC Drusk "))) << frm.windowTitle().toStdString();
    EXPECT_TRUE(frm.windowTitle().endsWith(QStringLiteral("WCMD_ENG.MNU"), Qt::CaseInsensitive));

    const QStringList tree = treeLines();
    ASSERT_FALSE(tree.isEmpty());
    EXPECT_EQ(tree.first(), QStringLiteral("cb:Comments"));
    EXPECT_TRUE(tree.contains(QStringLiteral("popup:&Files")));
    EXPECT_TRUE(tree.contains(QStringLiteral("  command:&Pack...\\tAlt+F5"))) << tree.join('\n').toStdString();

    // Every command the menu holds is marked in the command list: its colour
    // and the command counts in panel 1.
    const int inMenu = frm.Document->mlngCommandsInMenu;
    EXPECT_GT(inMenu, 10);
    EXPECT_EQ(frm.StatusBar1->panel(1)->text(),
              QStringLiteral("  %1 / %2    ").arg(inMenu).arg(frm.Catalogue.CommandCount()));
    const platform::ui::Item pack = frm.ListView1->findItem(QStringLiteral("cm_PackFiles"), 1);
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->foreColor(), QColor(0, 0, 160));
    const platform::ui::Item other = frm.ListView1->findItem(QStringLiteral("cm_SplitFile"), 1);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->foreColor(), QColor(192, 192, 192));

    // Seventeen buttons and the save button's drop-down.
    int buttons = 0;
    for (int n = 1; n <= frm.Toolbar1->count(); ++n)
        buttons += frm.Toolbar1->button(n)->style() != platform::ui::ButtonStyle::Separator ? 1 : 0;
    EXPECT_EQ(buttons, 17);
    const platform::ui::Button save = frm.Toolbar1->button(QStringLiteral("c"));
    ASSERT_TRUE(save);
    ASSERT_EQ(save->menuCount(), 5);
    EXPECT_EQ(save->menuEntry(1).text, QStringLiteral("Save Command As Text"));
    EXPECT_EQ(save->menuEntry(5).key, QStringLiteral("sr"));
    EXPECT_EQ(save->toolTipText(), QStringLiteral("Save Command As Text"));
    EXPECT_EQ(frm.Toolbar1->button(QStringLiteral("a"))->toolTipText(), QStringLiteral("&New"));
}

} // namespace
} // namespace drusk::test
