// The preview's drag: a pressed button dragged past its neighbour moves its
// item one place within the bar, and the preview follows it.
#include "velmot/frmMain.h"

#include "common/globals.h"
#include "platform/ui/screen.h"

#include <QScrollBar>

namespace velmot {

using platform::ui::Button;
using platform::ui::Node;

void frmMain::tlbPreview_MouseMove(int button, int /*shift*/, double x, double /*y*/)
{
    if (button == platform::ui::RightButton || mblnPreviewDragStep || !mblnPreviewPress)
        return;
    const Button dragged = mbtnPreviewDragged;
    if (!dragged || !dragged->isValid())
        return;
    const Node item = TreeView1->node(dragged->key());
    if (!item)
        return;
    const QString key = dragged->key();
    const int px = int(x / platform::ui::twipsPerPixelX());
    const int left = dragged->rect().left();
    const int index = dragged->index();
    Button neighbour;
    Place place = Place::After;
    if (px > left + PreviewButtonWidth() + 16) {
        if (index >= tlbPreview->count())
            return;
        neighbour = tlbPreview->button(index + 1);
    } else if (px < left && index >= 2) {
        neighbour = tlbPreview->button(index - 1);
        place = Place::Before;
    } else {
        return;
    }
    const Node relative = neighbour ? TreeView1->node(neighbour->key()) : Node();
    if (!relative)
        return;
    // Mouse events that arrive inside the step do nothing until it ends.
    mblnPreviewDragStep = true;
    RecreateNodeAt(relative, item, place);
    SelectItemByKey(key, false);
    FollowDraggedButton(mbtnPreviewDragged);
    mblnPreviewDragStep = false;
}

void frmMain::FollowDraggedButton(const Button& button)
{
    if (!button || !button->isValid())
        return;
    mblnPreviewScrollSync = false;
    HScroll1->setValue(button->index()); // the toolbar does not move with it
    const int left = tlbPreview->x() + button->rect().left();
    const int width = button->rect().width();
    if (left > centralWidget()->width() - 3 * width)
        tlbPreview->move(tlbPreview->x() - width, tlbPreview->y());
    else if (left < 2 * width && button->index() > 2)
        tlbPreview->move(tlbPreview->x() + width, tlbPreview->y());
    mblnPreviewScrollSync = true;
}

} // namespace velmot
