// The main window and every Options page at their default size: nothing
// clipped, no visible "&"; screenshots for a reviewer.
#include "tamrel/tests/TamrelFixture.h"

#include "common/tests/printers.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/editor/LayoutCheck.h"

#include <QAction>
#include <QPlainTextEdit>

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

namespace {

// At the first start's window size the description the View menu shows is
// there: its stored place below a smaller window comes back inside it.
TEST_F(TamrelLayoutTest, TheDescriptionShowsInTheFirstStartsWindow)
{
    start();
    auto* w = window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->mnuViewDescription->isChecked());
    // The first start's size on a screen of 15 twips a pixel, smaller than
    // the description's stored place.
    w->resize(767, 314);
    QCoreApplication::processEvents();
    ASSERT_LT(w->height(), 330);
    const QRect box(w->txtDescriptionBox->mapTo(w, QPoint(0, 0)), w->txtDescriptionBox->size());
    const QRect shown = box.intersected(w->rect());
    EXPECT_TRUE(w->txtDescriptionBox->isVisible());
    EXPECT_GE(shown.height(), 40) << "box " << box.y() << "+" << box.height() << " in " << w->height();
}

} // namespace
