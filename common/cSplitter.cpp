/*
 * Divides a container between two panes with a draggable bar, side by side when the direction is 1
 * and stacked otherwise. The layout itself is plain arithmetic in twips on a SplitterScene:
 * scene() reads the widgets into one, a layout function returns a changed copy, and apply() moves
 * the widgets whose boxes differ. The bar's own position is the input that decides the split, so
 * it is set before a layout runs. Resizes of the container and mouse events on the bar arrive
 * through eventFilter. CreateSplitter has to run before the visibility setters and
 * SetSplitPosition, which use the widgets directly.
 */
#include "common/cSplitter.h"

#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

#include "common/globals.h"
#include "platform/ui/screen.h"

namespace {

using platform::ui::pixelsToTwipsX;
using platform::ui::pixelsToTwipsY;
using platform::ui::twipsToPixelsX;
using platform::ui::twipsToPixelsY;

// A size that would be negative is refused; the part keeps the old one.
void setWidth(SplitterBox& box, double width)
{
    if (width >= 0)
        box.width = width;
}

void setHeight(SplitterBox& box, double height)
{
    if (height >= 0)
        box.height = height;
}

// One pane fills the area inside the margins.
void fill(const SplitterScene& s, SplitterBox& pane)
{
    // The position is set even when the size is refused, so a container smaller than its margins
    // moves the pane but leaves its old size.
    pane.top = s.marginTop;
    pane.left = s.marginLeft;
    setHeight(pane, s.height - s.marginTop - s.marginBottom);
    setWidth(pane, s.width - s.marginLeft - s.marginRight);
}

SplitterBox boxOf(const QWidget* w)
{
    if (!w)
        return {};
    return {pixelsToTwipsX(w->x()), pixelsToTwipsY(w->y()), pixelsToTwipsX(w->width()),
            pixelsToTwipsY(w->height())};
}

void place(QWidget* w, const SplitterBox& before, const SplitterBox& after)
{
    // Equal boxes are skipped, so a widget the layout did not change gets no geometry call.
    if (!w || before == after)
        return;
    w->setGeometry(twipsToPixelsX(after.left), twipsToPixelsY(after.top), twipsToPixelsX(after.width),
                   twipsToPixelsY(after.height));
}

} // namespace

// Works on its own copy of the scene. Side by side, with width 6000, side margins of 60 and a bar
// 60 wide at 2000, pane 1 starts at 60 and is 1940 wide; pane 2 starts at 2060 and is 3880 wide,
// ending at 5940, just inside the right margin.
SplitterScene LayoutSplitterPanels(SplitterScene s)
{
    const double L = s.marginLeft, T = s.marginTop, R = s.marginRight, B = s.marginBottom;
    if (s.leftVisible && s.rightVisible) {
        if (s.direction == 1) {
            setWidth(s.bar, s.barSize);
            setHeight(s.bar, s.height - (T + B));
            s.bar.top = T;
            // The bar's place along the split is taken as given; only its thickness, length and
            // top are set here.
            const double X = s.bar.left;
            s.pane1.top = T;
            s.pane1.left = L;
            setHeight(s.pane1, s.height - T - B);
            setWidth(s.pane1, X - L);
            s.pane2.top = T;
            s.pane2.left = X + s.bar.width;
            setHeight(s.pane2, s.height - T - B);
            // Uses the width pane 1 really has, which is its old one if the new width was negative
            // and refused.
            setWidth(s.pane2, s.width - (L + s.pane1.width + s.bar.width + R));
        } else {
            setWidth(s.bar, s.width - (L + R));
            setHeight(s.bar, s.barSize);
            s.bar.left = L;
            const double Y = s.bar.top;
            s.pane1.top = T;
            s.pane1.left = L;
            setHeight(s.pane1, Y - T);
            setWidth(s.pane1, s.width - (L + R));
            s.pane2.top = Y + s.bar.height;
            s.pane2.left = L;
            setHeight(s.pane2, s.height - (T + s.pane1.height + s.bar.height + B));
            setWidth(s.pane2, s.width - (L + R));
        }
    } else if (s.rightVisible) {
        fill(s, s.pane2);
    } else {
        // Also reached when both panes are hidden; pane 1 then takes the area.
        fill(s, s.pane1);
    }
    return s;
}

// Changes only the edges that touch the bar and leaves the sizes across the split as the last full
// layout set them. Stacked, with height 4000, no margins and a bar 60 high at 1500, pane 1 becomes
// 1500 high and pane 2 starts at 1560 with a height of 2440.
SplitterScene LayoutSplitterAfterMove(SplitterScene s)
{
    const double L = s.marginLeft, T = s.marginTop, R = s.marginRight, B = s.marginBottom;
    if (s.direction == 1) {
        setWidth(s.pane1, s.bar.left - L);
        s.pane2.left = s.bar.left + s.bar.width;
        setWidth(s.pane2, s.width - (L + s.pane1.width + s.bar.width + R));
    } else {
        setHeight(s.pane1, s.bar.top - T);
        s.pane2.top = s.bar.top + s.bar.height;
        setHeight(s.pane2, s.height - (T + s.pane1.height + s.bar.height + B));
    }
    return s;
}

bool SplitterDragAccepted(int direction, double position, double containerWidth,
                          double containerHeight, int minLeft, int minRight)
{
    const double far = direction == 1 ? containerWidth : containerHeight;
    // Both limits are exclusive. In a container 6000 wide with minimums of 1000 and 1500,
    // positions above 1030 and below 4500 are accepted.
    return position > minLeft + 30 && position < far - minRight;
}

cSplitter::cSplitter(QObject* parent) : QObject(parent) {}

cSplitter::~cSplitter()
{
    if (m_container)
        m_container->removeEventFilter(this);
    if (m_bar)
        m_bar->removeEventFilter(this);
}

void cSplitter::CreateSplitter(QWidget* container, QFrame* bar, QWidget* pane1, QWidget* pane2,
                               int direction, int startPosition, int barSize, double leftMargin,
                               double topMargin, double rightMargin, double bottomMargin)
{
    // A repeated call may bring other widgets; the ones replaced must stop sending their events
    // here.
    if (m_container && m_container != container)
        m_container->removeEventFilter(this);
    if (m_bar && m_bar != bar)
        m_bar->removeEventFilter(this);
    m_container = container;
    m_bar = bar;
    m_pane2 = pane2;
    m_pane1 = pane1;
    m_container->installEventFilter(this);
    m_bar->installEventFilter(this);
    // Moves over the bar show the sizing pointer without a button held.
    m_bar->setMouseTracking(true);

    // Qt hides a widget and moves it to the origin when its parent changes, so the show calls and
    // the placing of the bar come after this.
    m_bar->setParent(m_container);
    m_pane2->setParent(m_container);
    m_pane1->setParent(m_container);

    mDirection = direction;
    m_marginLeft = int(std::lround(leftMargin));
    m_barSize = barSize;
    m_marginRight = int(std::lround(rightMargin));
    m_marginTop = int(std::lround(topMargin));
    m_marginBottom = int(std::lround(bottomMargin));

    bar->setFrameShape(QFrame::NoFrame);
    // Without this Qt would not paint the palette's Window colour, and the colour changes made
    // during a drag would not be seen.
    m_bar->setAutoFillBackground(true);
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Window, m_container->palette().color(m_container->backgroundRole()));
    m_bar->setPalette(palette);
    // Comes after the reparenting, which stacks new children on top, so that the bar lies above
    // both panes.
    m_bar->raise();
    if (auto* frame = qobject_cast<QFrame*>(m_container.data()))
        frame->setFrameShape(QFrame::NoFrame);
    m_bar->show();
    m_pane1->show();
    m_pane2->show();
    m_leftVisible = true;
    m_rightVisible = true;

    double position = startPosition;
    const SplitterBox area = boxOf(m_container);
    const double extent = mDirection == 1 ? area.width : area.height;
    // Applies only once an earlier call has completed: a start of 6000 in an extent of 5000 then
    // becomes 2500, while the first call keeps 6000.
    if (position >= extent && m_createdBefore)
        position = extent / 2;
    m_splitPosition = position;
    // Must precede LayoutPanels, which reads the split from the bar.
    setBarEdge(position);

    LayoutPanels();
    m_createdBefore = true;
}

void cSplitter::SetLeftPanelVisible(bool value)
{
    m_leftVisible = value;
    m_bar->setVisible(m_leftVisible && m_rightVisible);
    m_pane1->setVisible(value);
    // The container goes too when neither pane is left to show, and comes back with the first one
    // shown.
    m_container->setVisible(m_leftVisible || m_rightVisible);
    LayoutPanels();
}

void cSplitter::SetRightPanelVisible(bool value)
{
    m_rightVisible = value;
    m_bar->setVisible(m_leftVisible && m_rightVisible);
    m_container->setVisible(m_leftVisible || m_rightVisible);
    m_pane2->setVisible(value);
    LayoutPanels();
}

// Takes the position as given; the minimum pane sizes are tested only while dragging. Listeners
// get Resize once the panes are placed.
void cSplitter::SetSplitPosition(double position)
{
    m_splitPosition = position;
    setBarEdge(position);
    LayoutAfterSplitterMove();
}

void cSplitter::SetVisible(bool value)
{
    m_visible = value;
    m_container->setVisible(value);
}

void cSplitter::Resize(double height, double width)
{
    if (!m_container)
        return;
    bool barMoved = false;
    if (CheckSplitterPos && m_bar) {
        const bool across = mDirection == 1;
        const double extent = across ? width : height;
        const double pixel = across ? TwipsPerPixelX : TwipsPerPixelY;
        // Keeps a strip for the far pane when the container shrinks. At 15 twips a pixel, with
        // FarPaneKeptOnResize 500 and a new width of 3000, a bar at 2900 lies beyond 2500 and is
        // moved back to 2500. Extents of 120 pixels or less leave the bar alone. It moves before
        // the container does, so the layout that follows already uses the new place.
        if (barEdge() > extent - FarPaneKeptOnResize && extent > 120.0 * pixel) {
            setBarEdge(std::max(0.0, extent - std::max(6.0 * pixel, double(FarPaneKeptOnResize))));
            barMoved = true;
        }
    }
    // A hidden container gets its resize event only when shown; lay out now
    // all the same, as the owner expects the panes placed.
    bool laidOut = false;
    const auto resizeTo = [this, &laidOut](int w, int h) {
        if (w < 0 || h < 0 || (m_container->width() == w && m_container->height() == h))
            return;
        const int seen = m_resizeEvents;
        m_container->resize(w, h);
        // If the counter has not moved, no resize event reached eventFilter during the call and
        // the layout is done here; otherwise it has been done already and would run twice.
        if (m_resizeEvents == seen)
            containerResized();
        laidOut = true;
    };
    resizeTo(m_container->width(), twipsToPixelsY(height));
    // The height is read again after the first step, so this changes the width alone. When both
    // sizes change, the panes are laid out and Resize is raised twice.
    resizeTo(twipsToPixelsX(width), m_container->height());
    // A bar brought back into a container of the same size moves its panes too.
    if (barMoved && !laidOut)
        containerResized();
}

void cSplitter::SwapPanels()
{
    // Only the roles change hands: the bar stays where it is, and the layout gives each widget the
    // other's area. The visibility setters act on whichever widget holds the role now.
    std::swap(m_pane1, m_pane2);
    LayoutPanels();
    Swapped = !Swapped;
}

void cSplitter::Move(double left, double top)
{
    if (!m_container)
        return;
    m_container->move(twipsToPixelsX(left), m_container->y());
    m_container->move(m_container->x(), twipsToPixelsY(top));
}

bool cSplitter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_container && event->type() == QEvent::Resize) {
        // Counted before the layout, so that Resize(height, width) can tell the event was handled.
        // The event is then passed on, and the container still gets it.
        ++m_resizeEvents;
        containerResized();
    } else if (watched == m_bar) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (platform::ui::mouseButtons(e->buttons()) == platform::ui::LeftButton) {
                m_dragging = true;
                // The point where the bar was grabbed, measured from the bar's own corner.
                m_dragX = pixelsToTwipsX(int(e->position().x()));
                m_dragY = pixelsToTwipsY(int(e->position().y()));
                setBarColor(platform::ui::ButtonShadow);
            }
            return true;
        }
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            m_bar->setCursor(mDirection == 1 ? Qt::SplitHCursor : Qt::SplitVCursor);
            if (platform::ui::mouseButtons(e->buttons()) != platform::ui::LeftButton || !m_dragging)
                return true;
            const SplitterBox area = boxOf(m_container);
            // Mouse positions are relative to the bar, which itself moves, so its edge is added to
            // get a place in the container. A bar at 2000 grabbed at 30, with the pointer now at
            // 330, gives 2300.
            const double P = mDirection == 1
                                 ? pixelsToTwipsX(int(e->position().x())) - m_dragX + barEdge()
                                 : pixelsToTwipsY(int(e->position().y())) - m_dragY + barEdge();
            // A position outside the limits is ignored, not clamped: the bar waits at the last
            // accepted place until the pointer returns.
            if (SplitterDragAccepted(mDirection, P, area.width, area.height, MinLeftPanelWidth,
                                     MinRightPanelWidth)) {
                setBarEdge(P - m_barSize + 15);
                LayoutAfterSplitterMove();
            }
            return true;
        }
        case QEvent::MouseButtonRelease:
            m_dragging = false;
            // The stored position follows a drag only here, at its end, and not on every move.
            m_splitPosition = barEdge();
            setBarColor(platform::ui::ButtonFace);
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

SplitterScene cSplitter::scene() const
{
    SplitterScene s;
    s.direction = mDirection;
    const SplitterBox area = boxOf(m_container);
    s.width = area.width;
    s.height = area.height;
    s.marginLeft = m_marginLeft;
    s.marginTop = m_marginTop;
    s.marginRight = m_marginRight;
    s.marginBottom = m_marginBottom;
    s.barSize = m_barSize;
    // Taken from the flags and not from the widgets, since Qt reports a child of a hidden
    // container as not visible.
    s.leftVisible = m_leftVisible;
    s.rightVisible = m_rightVisible;
    s.bar = boxOf(m_bar);
    s.pane1 = boxOf(m_pane1);
    s.pane2 = boxOf(m_pane2);
    return s;
}

void cSplitter::apply(const SplitterScene& before, const SplitterScene& after)
{
    place(m_bar, before.bar, after.bar);
    place(m_pane1, before.pane1, after.pane1);
    place(m_pane2, before.pane2, after.pane2);
}

void cSplitter::LayoutPanels()
{
    // Until all four widgets are there, nothing is laid out.
    if (!m_container || !m_bar || !m_pane1 || !m_pane2)
        return;
    const SplitterScene before = scene();
    apply(before, LayoutSplitterPanels(before));
}

void cSplitter::LayoutAfterSplitterMove()
{
    if (m_container && m_bar && m_pane1 && m_pane2) {
        const SplitterScene before = scene();
        apply(before, LayoutSplitterAfterMove(before));
    }
    // Raised after the panes have moved, so listeners find them at their new sizes.
    emit Resize();
}

void cSplitter::containerResized()
{
    LayoutPanels();
    emit Resize();
}

double cSplitter::barEdge() const
{
    if (!m_bar)
        return 0;
    return mDirection == 1 ? pixelsToTwipsX(m_bar->x()) : pixelsToTwipsY(m_bar->y());
}

// Moves the bar along the split only. The widget sits on whole pixels, so barEdge() can return a
// slightly different number from the one set.
void cSplitter::setBarEdge(double twips)
{
    if (mDirection == 1)
        m_bar->move(twipsToPixelsX(twips), m_bar->y());
    else
        m_bar->move(m_bar->x(), twipsToPixelsY(twips));
}

void cSplitter::setBarColor(int systemColorIndex)
{
    QPalette palette = m_bar->palette();
    palette.setColor(QPalette::Window,
                     platform::ui::colorFromValue(platform::ui::systemColorValue(systemColorIndex)));
    m_bar->setPalette(palette);
}
