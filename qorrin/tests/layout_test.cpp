// The main window in each mode at its default size, larger and smaller, and
// the Options pages: nothing clipped or out of sight, no visible "&";
// screenshots of them for a reviewer.
#include "qorrin/tests/QorrinFixture.h"

#include "common/tests/printers.h"
#include "platform/ui/controls.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/editor/LayoutCheck.h"

#include <QAction>

#include <gtest/gtest.h>

namespace {

using QorrinLayoutTest = orvane::test::QorrinFixture;

TEST_F(QorrinLayoutTest, MainWindowShowsEveryControlWholeInEachMode)
{
    // Each mode has its own rows in the lower pane; the directory menu shows
    // its parameter row only when asked to.
    const struct {
        const char* mode;
        bool showParamList;
        const char* name;
    } cases[] = {{"/s", false, "qorrin-startmenu"},
                 {"/d", false, "qorrin-dirmenu"},
                 {"/d", true, "qorrin-dirmenu-params"},
                 {"/e", false, "qorrin-usercmd"}};
    // The toolbar as a user sees it, with the suite's icon library: its
    // buttons' widths place the mode box.
    const QString library = QStringLiteral("Z:") + QStringLiteral(ORVANE_TOOLBAR_ICON_LIBRARY).replace('/', '\\');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        putSettings(QByteArray("[Common]\r\nTCRestartDelay=20\r\nToolbarIconLib=") + library.toUtf8()
                    + (c.showParamList ? "\r\n[Pashko]\r\nShowParamList=1\r\n" : "\r\n[Pashko]\r\nShowParamList=0\r\n"));
        start({QString::fromLatin1(c.mode)});
        auto* w = window();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(orvane::test::CheckWindowSizes(*w, QString::fromLatin1(c.name)), QStringList());
        // Narrowed by the user far below the toolbar's row: the window keeps
        // the row whole, the mode box on it.
        const QSize first = w->size();
        w->resize(200, first.height());
        QCoreApplication::processEvents();
        EXPECT_LE(w->cboProgramMode->geometry().right(), w->Toolbar1->width()) << w->width();
        EXPECT_EQ(orvane::test::LayoutProblems(*w), QStringList());
        w->resize(first);
        stop();
    }
}

TEST_F(QorrinLayoutTest, OptionsPagesShowEveryControlWhole)
{
    start();
    auto* w = window();
    ASSERT_NE(w, nullptr);
    platform::ui::ScriptedResponder script;
    const auto open = [&] { w->mnuViewOptions->trigger(); };
    EXPECT_EQ(orvane::test::CheckOptionsDialog(script, open, QStringLiteral("qorrin-options")), QStringList());
}

} // namespace
