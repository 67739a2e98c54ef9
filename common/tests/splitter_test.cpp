#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include "common/cSplitter.h"
#include "common/globals.h"
#include "platform/ui/screen.h"

namespace {

// ---- Geometry, as a table -----------------------------------------------------

SplitterScene sceneOf(int direction, double W, double H, int L, int T, int R, int B, bool left,
                      bool right, double barEdge)
{
    SplitterScene s;
    s.direction = direction;
    s.width = W;
    s.height = H;
    s.marginLeft = L;
    s.marginTop = T;
    s.marginRight = R;
    s.marginBottom = B;
    s.barSize = 60;
    s.leftVisible = left;
    s.rightVisible = right;
    const SplitterBox old{7, 7, 7, 7};
    s.bar = s.pane1 = s.pane2 = old;
    if (direction == 1)
        s.bar.left = barEdge;
    else
        s.bar.top = barEdge;
    return s;
}

struct LayoutCase {
    const char* name;
    SplitterScene in;
    SplitterBox bar, pane1, pane2;
};

const SplitterBox kOld{7, 7, 7, 7};

TEST(SplitterGeometry, LayoutPanelsTable)
{
    const LayoutCase cases[] = {
        {"side by side", sceneOf(1, 6000, 3000, 0, 0, 0, 0, true, true, 1500),
         {1500, 0, 60, 3000}, {0, 0, 1500, 3000}, {1560, 0, 4440, 3000}},
        {"stacked", sceneOf(2, 6000, 3000, 0, 0, 0, 0, true, true, 1000),
         {0, 1000, 6000, 60}, {0, 0, 6000, 1000}, {0, 1060, 6000, 1940}},
        {"side by side, margins", sceneOf(1, 6000, 3000, 30, 45, 60, 90, true, true, 1500),
         {1500, 45, 60, 2865}, {30, 45, 1470, 2865}, {1560, 45, 4380, 2865}},
        {"stacked, margins", sceneOf(2, 6000, 3000, 30, 45, 60, 90, true, true, 1000),
         {30, 1000, 5910, 60}, {30, 45, 5910, 955}, {30, 1060, 5910, 1850}},
        {"left pane hidden", sceneOf(1, 6000, 3000, 30, 45, 60, 90, false, true, 1500),
         {1500, 7, 7, 7}, kOld, {30, 45, 5910, 2865}},
        {"right pane hidden", sceneOf(2, 6000, 3000, 30, 45, 60, 90, true, false, 1000),
         {7, 1000, 7, 7}, {30, 45, 5910, 2865}, kOld},
        {"both hidden", sceneOf(1, 6000, 3000, 0, 0, 0, 0, false, false, 1500),
         {1500, 7, 7, 7}, {0, 0, 6000, 3000}, kOld},
        // The bar lies beyond a narrow container: pane 2 keeps its old width.
        {"too narrow", sceneOf(1, 1000, 3000, 0, 0, 0, 0, true, true, 1500),
         {1500, 0, 60, 3000}, {0, 0, 1500, 3000}, {1560, 0, 7, 3000}},
        // Margins taller than the container: no height is set.
        {"too low", sceneOf(1, 6000, 100, 0, 60, 0, 60, true, true, 1500),
         {1500, 60, 60, 7}, {0, 60, 1500, 7}, {1560, 60, 4440, 7}},
    };
    for (const LayoutCase& c : cases) {
        const SplitterScene out = LayoutSplitterPanels(c.in);
        EXPECT_EQ(out.bar, c.bar) << c.name;
        EXPECT_EQ(out.pane1, c.pane1) << c.name;
        EXPECT_EQ(out.pane2, c.pane2) << c.name;
    }
}

TEST(SplitterGeometry, AfterMoveTable)
{
    // Laid out with the bar at 1500 (1000 stacked), then the bar moved to
    // 2000; the other axis (marked 5) is left alone.
    auto moved = [](int direction) {
        SplitterScene s =
            LayoutSplitterPanels(sceneOf(direction, 6000, 3000, 30, 45, 60, 90, true, true,
                                         direction == 1 ? 1500 : 1000));
        if (direction == 1) {
            s.bar.left = 2000;
            s.pane1.height = s.pane2.top = 5;
        } else {
            s.bar.top = 2000;
            s.pane1.width = s.pane2.left = 5;
        }
        return s;
    };
    const LayoutCase cases[] = {
        {"side by side", moved(1), {2000, 45, 60, 2865}, {30, 45, 1970, 5}, {2060, 5, 3880, 2865}},
        {"stacked", moved(2), {30, 2000, 5910, 60}, {30, 45, 5, 1955}, {5, 2060, 5910, 850}},
    };
    for (const LayoutCase& c : cases) {
        const SplitterScene out = LayoutSplitterAfterMove(c.in);
        EXPECT_EQ(out.bar, c.bar) << c.name;
        EXPECT_EQ(out.pane1, c.pane1) << c.name;
        EXPECT_EQ(out.pane2, c.pane2) << c.name;
    }
}

TEST(SplitterGeometry, DragLimits)
{
    struct Case {
        int direction;
        double p;
        int minLeft, minRight;
        bool accepted;
    } cases[] = {
        {1, 30, 0, 0, false},  {1, 31, 0, 0, true},    {1, 5999, 0, 0, true},
        {1, 6000, 0, 0, false}, {1, 3299, 0, 2700, true}, {1, 3300, 0, 2700, false},
        {1, 130, 100, 0, false}, {1, 131, 100, 0, true},
        // Stacked: the height counts, not the width.
        {2, 2999, 0, 0, true},  {2, 3000, 0, 0, false}, {2, 31, 0, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitterDragAccepted(c.direction, c.p, 6000, 3000, c.minLeft, c.minRight), c.accepted)
            << c.direction << " " << c.p << " " << c.minLeft << " " << c.minRight;
}

// ---- The splitter over real widgets -------------------------------------------

class SplitterWidgets : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(platform::ui::twipsPerPixelX(), 15);
        TwipsPerPixelX = TwipsPerPixelY = 15;
        container.resize(400, 200); // 6000 x 3000 twips
        container.setPalette(QPalette(QColor(10, 20, 30)));
    }

    void create(int direction, int start, int margins = 0)
    {
        sp.CreateSplitter(&container, bar, pane1, pane2, direction, start, 60, margins, margins,
                          margins, margins);
    }

    void mouse(QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, QPointF(x, y), bar->mapToGlobal(QPointF(x, y)), button, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    }
    void press(int x, int y, Qt::MouseButton b = Qt::LeftButton)
    {
        mouse(QEvent::MouseButtonPress, x, y, b, b);
    }
    // A move with the left button held; x in the bar's own pixels.
    void drag(int x, int y = 5) { mouse(QEvent::MouseMove, x, y, Qt::NoButton, Qt::LeftButton); }
    void release(Qt::MouseButton b = Qt::LeftButton) { mouse(QEvent::MouseButtonRelease, 1, 1, b, {}); }
    QColor barColour() const { return bar->palette().color(QPalette::Window); }

    QWidget container;
    QFrame* bar = new QFrame;
    QWidget* pane1 = new QWidget;
    QWidget* pane2 = new QWidget;
    cSplitter sp;
};

TEST_F(SplitterWidgets, CreateBindsAndLaysOut)
{
    create(1, 1500);
    EXPECT_EQ(bar->parentWidget(), &container);
    EXPECT_EQ(pane1->parentWidget(), &container);
    EXPECT_EQ(bar->geometry(), QRect(100, 0, 4, 200));
    EXPECT_EQ(pane1->geometry(), QRect(0, 0, 100, 200));
    EXPECT_EQ(pane2->geometry(), QRect(104, 0, 296, 200));
    EXPECT_EQ(bar->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(barColour(), QColor(10, 20, 30));
    EXPECT_EQ(sp.SplitPosition(), 1500);
}

TEST_F(SplitterWidgets, SecondCreateCentresABarOutOfRangeTheFirstDoesNot)
{
    create(1, 6000);
    EXPECT_EQ(bar->x(), 400);
    EXPECT_EQ(sp.SplitPosition(), 6000);
    create(1, 6000);
    EXPECT_EQ(bar->x(), 200);
    EXPECT_EQ(sp.SplitPosition(), 3000);
    EXPECT_EQ(pane1->width(), 200);
    // Re-created stacked: the height decides.
    create(2, 3000);
    EXPECT_EQ(bar->y(), 100);
    EXPECT_EQ(pane1->geometry(), QRect(0, 0, 400, 100));
    EXPECT_EQ(pane2->geometry(), QRect(0, 104, 400, 96));
}

TEST_F(SplitterWidgets, DragFollowsLimitsAndResumes)
{
    create(1, 1500);
    sp.MinRightPanelWidth = 2700;
    QSignalSpy resized(&sp, qOverload<>(&cSplitter::Resize));
    press(2, 5); // noted x: 30 twips
    EXPECT_EQ(barColour(), platform::ui::colorFromValue(platform::ui::systemColorValue(platform::ui::ButtonShadow)));
    EXPECT_EQ(bar->cursor().shape(), Qt::ArrowCursor);

    // P = mouse x - 30 + 1500 = 2400 twips: accepted, bar at P - 60 + 15.
    drag(62);
    EXPECT_EQ(bar->x(), 157);
    EXPECT_EQ(bar->cursor().shape(), Qt::SplitHCursor);
    EXPECT_EQ(pane1->width(), 157);
    EXPECT_EQ(pane2->geometry(), QRect(161, 0, 239, 200));
    EXPECT_EQ(resized.count(), 1);

    // Past the right limit (P must stay below 6000 - 2700): refused, not clamped.
    drag(64); // P = 960 - 30 + 2355 = 3285: accepted
    const int lastAccepted = bar->x();
    drag(100); // P well beyond 3300
    drag(300);
    EXPECT_EQ(bar->x(), lastAccepted);
    EXPECT_EQ(resized.count(), 2);
    // Back inside: the drag resumes from where the mouse is.
    drag(-20);
    EXPECT_LT(bar->x(), lastAccepted);
    EXPECT_EQ(resized.count(), 3);

    // The left limit: P of 30 twips or less is refused.
    const int edge = bar->x() * 15;
    drag((30 + 30 - edge) / 15);
    EXPECT_EQ(bar->x() * 15, edge);
    drag((45 + 30 - edge) / 15);
    EXPECT_EQ(bar->x() * 15, 45 - 60 + 15);

    release();
    EXPECT_EQ(sp.SplitPosition(), bar->x() * 15.0);
    EXPECT_EQ(barColour(), platform::ui::colorFromValue(platform::ui::systemColorValue(platform::ui::ButtonFace)));
    // Not dragging any more: moves change nothing.
    const int x = bar->x();
    drag(50);
    EXPECT_EQ(bar->x(), x);
}

TEST_F(SplitterWidgets, RightButtonDoesNotDragButShowsThePointer)
{
    create(2, 1500);
    press(5, 2, Qt::RightButton);
    EXPECT_EQ(barColour(), QColor(10, 20, 30));
    mouse(QEvent::MouseMove, 5, 40, Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(bar->y(), 100);
    EXPECT_EQ(bar->cursor().shape(), Qt::SplitVCursor);
    // Left held now, but no drag was started by a left press.
    drag(5, 40);
    EXPECT_EQ(bar->y(), 100);
}

TEST_F(SplitterWidgets, MouseUpWithoutDragStoresTheEdge)
{
    create(1, 1500);
    bar->move(120, 0); // moved by someone else
    EXPECT_EQ(sp.SplitPosition(), 1500);
    release(Qt::MiddleButton);
    EXPECT_EQ(sp.SplitPosition(), 1800);
    EXPECT_EQ(barColour(), platform::ui::colorFromValue(platform::ui::systemColorValue(platform::ui::ButtonFace)));
}

TEST_F(SplitterWidgets, VisibilityAndSwap)
{
    create(1, 1500, 30); // margins of 2 pixels
    sp.SetLeftPanelVisible(false);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_TRUE(pane1->isHidden());
    EXPECT_FALSE(container.isHidden());
    EXPECT_EQ(pane2->geometry(), QRect(2, 2, 396, 196));
    sp.SetRightPanelVisible(false);
    EXPECT_TRUE(container.isHidden());
    sp.SetLeftPanelVisible(true);
    sp.SetRightPanelVisible(true);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_FALSE(container.isHidden());
    EXPECT_EQ(pane1->geometry(), QRect(2, 2, 98, 196));

    sp.SwapPanels();
    EXPECT_TRUE(sp.Swapped);
    EXPECT_EQ(pane2->geometry(), QRect(2, 2, 98, 196));
    EXPECT_EQ(pane1->geometry(), QRect(104, 2, 294, 196));
    // The left flag now speaks of what was pane 2.
    sp.SetLeftPanelVisible(false);
    EXPECT_TRUE(pane2->isHidden());
    EXPECT_FALSE(pane1->isHidden());
    sp.SetLeftPanelVisible(true);
    sp.SwapPanels();
    EXPECT_FALSE(sp.Swapped);
    EXPECT_EQ(pane1->geometry(), QRect(2, 2, 98, 196));
    EXPECT_EQ(pane2->geometry(), QRect(104, 2, 294, 196));

    sp.SetVisible(false);
    EXPECT_TRUE(container.isHidden());
    EXPECT_FALSE(sp.Visible());
}

TEST_F(SplitterWidgets, SplitPositionWriteMovesAndRaisesResize)
{
    create(1, 1500);
    QSignalSpy resized(&sp, qOverload<>(&cSplitter::Resize));
    sp.SetSplitPosition(3000);
    EXPECT_EQ(bar->x(), 200);
    EXPECT_EQ(pane1->width(), 200);
    EXPECT_EQ(pane2->geometry(), QRect(204, 0, 196, 200));
    EXPECT_EQ(resized.count(), 1);
    sp.Move(150, 300);
    EXPECT_EQ(container.pos(), QPoint(10, 20));
}

TEST_F(SplitterWidgets, ResizePullsTheBarBackOnlyAbove120Pixels)
{
    create(1, 5400); // bar at 360 pixels
    sp.CheckSplitterPos = true;
    QSignalSpy resized(&sp, qOverload<>(&cSplitter::Resize));

    sp.Resize(3000, 120 * 15); // 120 pixels: not more than 120, the bar stays
    EXPECT_EQ(container.size(), QSize(120, 200));
    EXPECT_EQ(bar->x(), 360);
    EXPECT_EQ(resized.count(), 1); // only the width changed

    sp.Resize(2700, 300 * 15); // the bar lies beyond 300 pixels: 6 pixels inside
    EXPECT_EQ(container.size(), QSize(300, 180));
    EXPECT_EQ(bar->x(), 294);
    EXPECT_EQ(pane2->geometry(), QRect(298, 0, 2, 180));
    EXPECT_EQ(sp.SplitPosition(), 5400); // the next mouse up or write updates it
    EXPECT_EQ(resized.count(), 3);

    sp.CheckSplitterPos = false;
    sp.Resize(2700, 200 * 15);
    EXPECT_EQ(bar->x(), 294);
}

TEST_F(SplitterWidgets, ResizeToTheSameSizeStillBringsTheBarBackAndMovesThePanes)
{
    // Stacked in a 200 pixel high container that already has its size, as
    // when the window first shows and then turns the check on.
    struct Case {
        int start;    // twips
        int kept;     // twips
        int barTop;   // pixels
    };
    const Case cases[] = {
        {3600, 0, 194},   // beyond the container: 6 pixels inside
        {3600, 750, 150}, // the far pane keeps its 50 pixels
        {2700, 750, 150}, // inside, but the far pane would get less than 50
        {2700, 0, 180},   // inside and nothing asked: stays
        {1500, 750, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.kept);
        cSplitter splitter;
        QWidget box;
        box.resize(400, 200);
        auto* b = new QFrame;
        auto* top = new QWidget;
        auto* bottom = new QWidget;
        splitter.CreateSplitter(&box, b, top, bottom, 2, c.start, 60, 0, 0, 0, 0);
        splitter.FarPaneKeptOnResize = c.kept;
        // The drag limit is no part of it.
        splitter.MinRightPanelWidth = 2000;
        splitter.CheckSplitterPos = true;
        splitter.Resize(3000, 6000);
        EXPECT_EQ(b->geometry(), QRect(0, c.barTop, 400, 4));
        EXPECT_EQ(top->geometry(), QRect(0, 0, 400, c.barTop));
        EXPECT_EQ(bottom->geometry(), QRect(0, c.barTop + 4, 400, 200 - c.barTop - 4));
        // The user's position stays for the next start.
        EXPECT_EQ(splitter.SplitPosition(), c.start);
    }
}

} // namespace
