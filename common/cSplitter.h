#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QFrame;
class QWidget;

// Where the parts of a splitter lie, in twips. The layout routines below are
// pure so the geometry can be checked without windows.
struct SplitterBox {
    double left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const SplitterBox&, const SplitterBox&) = default;
};

struct SplitterScene {
    int direction = 1;          // 1 side by side, other values one above the other
    double width = 0;           // the container, W and H
    double height = 0;
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    int barSize = 0;            // S
    bool leftVisible = true;
    bool rightVisible = true;
    SplitterBox bar, pane1, pane2;
    friend bool operator==(const SplitterScene&, const SplitterScene&) = default;
};

// Places the bar and the panes for the direction and the visibility flags.
// A width or height that would be negative is not set (the part keeps its
// old one), and later steps see the parts as they then stand.
SplitterScene LayoutSplitterPanels(SplitterScene scene);
// After the bar moved: the panes follow along the moving axis only.
SplitterScene LayoutSplitterAfterMove(SplitterScene scene);
// True when a drag may put the bar's edge at `position`: more than 30 twips
// past the left (top) minimum, and short of the right (bottom) minimum.
bool SplitterDragAccepted(int direction, double position, double containerWidth,
                          double containerHeight, int minLeft, int minRight);

// Two panes in a container with a bar the user drags between them. The
// container, bar and panes belong to the owning window; the splitter only
// places them. All positions are twips.
class cSplitter : public QObject {
    Q_OBJECT
public:
    explicit cSplitter(QObject* parent = nullptr);
    ~cSplitter() override;

    int mDirection = 0;
    int MinLeftPanelWidth = 0;
    int MinRightPanelWidth = 0;
    bool Swapped = false;
    bool CheckSplitterPos = false;
    // Twips a checked resize leaves the far pane, so that a window smaller
    // than the stored position still shows it; 0 leaves it the bar's 6 pixels.
    int FarPaneKeptOnResize = 0;

    // Binds the parts and lays them out. A start position at or beyond the
    // container's size puts the bar in the middle, except at the first call,
    // when the container may not have its final size yet.
    void CreateSplitter(QWidget* container, QFrame* bar, QWidget* pane1, QWidget* pane2,
                        int direction, int startPosition, int barSize, double leftMargin,
                        double topMargin, double rightMargin, double bottomMargin);

    bool LeftPanelVisible() const { return m_leftVisible; }
    bool RightPanelVisible() const { return m_rightVisible; }
    double SplitPosition() const { return m_splitPosition; }
    bool Visible() const { return m_visible; }
    void SetLeftPanelVisible(bool value);
    void SetRightPanelVisible(bool value);
    void SetSplitPosition(double position);
    void SetVisible(bool value);

    // Sizes the container (height first, then width); with CheckSplitterPos
    // a bar beyond the new size, or leaving the far pane less than
    // FarPaneKeptOnResize, comes back to leave it that much and at least 6
    // pixels, unless the new size is 120 pixels or less. The panes follow
    // even when the container keeps its size.
    void Resize(double height, double width);
    void SwapPanels();
    void Move(double left, double top);

signals:
    // After each accepted drag step, each write of SplitPosition and each
    // resize of the container.
    void Resize();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SplitterScene scene() const;
    void apply(const SplitterScene& before, const SplitterScene& after);
    void LayoutPanels();
    void LayoutAfterSplitterMove();
    void containerResized();
    double barEdge() const;
    void setBarEdge(double twips);
    void setBarColor(int systemColorIndex);

    QPointer<QWidget> m_container;
    // Held as plain widgets: events of a bar being destroyed still reach the
    // filter after its frame part is gone.
    QPointer<QWidget> m_bar;
    QPointer<QWidget> m_pane1;
    QPointer<QWidget> m_pane2;
    int m_barSize = 0;
    int m_marginLeft = 0, m_marginTop = 0, m_marginRight = 0, m_marginBottom = 0;
    bool m_visible = true;
    bool m_leftVisible = true;
    bool m_rightVisible = true;
    double m_splitPosition = 0;
    bool m_dragging = false;
    double m_dragX = 0, m_dragY = 0;
    bool m_createdBefore = false;
    int m_resizeEvents = 0;
};
