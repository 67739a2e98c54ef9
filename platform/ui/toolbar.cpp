/*
 * Builds a QToolBar whose buttons are shared handles, found by a position counted from 1 or by
 * key. Toolbar::add creates a button's action and widget, connects its signals and inserts it at
 * the same place in the Qt toolbar and in m_buttons, so the two orders agree. A handle can outlive
 * its button, so remove and the destructor clear the handle's pointers into the toolbar. Changes
 * of caption, image or image list lead to refresh, which sets icon and text layout. Mouse events
 * from the bar and from the button widgets meet in reportMouse, which emits them in the bar's
 * twips.
 */
#include "platform/ui/toolbar.h"

#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolBar>

#include "platform/ui/dragdrop.h"
#include "platform/ui/screen.h"

namespace platform::ui {

namespace {

// A picture with at least one pixel that is not wholly transparent.
bool IsNotBlank(const QPixmap& picture)
{
    if (picture.isNull())
        return false;
    // The conversion gives every pixel the 32-bit layout of QRgb, which the cast of the scan line
    // below relies on.
    const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(line[x]) != 0)
                return true;
    }
    return false;
}

} // namespace

// ----------------------------------------------------------- ToolbarButton

QString ToolbarButton::caption() const { return m_button ? m_button->text() : QString(); }

// The caption also decides between icon only and icon with text, so the button's look is worked
// out again.
void ToolbarButton::setCaption(const QString& text)
{
    if (m_button) {
        m_button->setText(text);
        refresh();
    }
}

void ToolbarButton::setImage(const ImageRef& image)
{
    m_image = image;
    refresh();
}

// Drops each "&" and keeps the character after it: "Save &As" gives "Save As" and "A && B" gives
// "A & B". An "&" at the very end has nothing after it and is dropped.
QString withoutMnemonic(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && ++i == caption.size())
            break;
        plain += caption.at(i);
    }
    return plain;
}

QString ToolbarButton::toolTipText() const { return m_widget ? m_widget->toolTip() : QString(); }

void ToolbarButton::setToolTipText(const QString& text)
{
    if (m_widget)
        m_widget->setToolTip(withoutMnemonic(text));
}

bool ToolbarButton::visible() const { return m_action && m_action->isVisible(); }

void ToolbarButton::setVisible(bool on)
{
    if (m_action)
        m_action->setVisible(on);
}

bool ToolbarButton::enabled() const { return m_action && m_action->isEnabled(); }

void ToolbarButton::setEnabled(bool on)
{
    if (m_action)
        m_action->setEnabled(on);
}

bool ToolbarButton::value() const { return m_button && m_button->isChecked(); }

// setChecked does not emit clicked, so a value set by the program causes no buttonClick. For the
// same reason the neighbours of a group button are released here by hand. Setting a group button
// to false touches no neighbour and can leave the group with none down.
void ToolbarButton::setValue(bool pressed)
{
    if (!m_button || !m_button->isCheckable())
        return;
    m_button->setChecked(pressed);
    if (pressed && m_style == ButtonStyle::Group && m_bar)
        m_bar->groupPressed(m_self.lock());
}

void ToolbarButton::setPlaceholderWidth(int pixels)
{
    if (m_style == ButtonStyle::Placeholder && m_widget)
        m_widget->setFixedWidth(std::max(0, pixels));
}

// Counts from 1; 0 means the button is in no toolbar. The position is searched for each time, so
// it stays right after others are inserted or removed.
int ToolbarButton::index() const
{
    if (!m_bar)
        return 0;
    for (size_t i = 0; i < m_bar->m_buttons.size(); ++i)
        if (m_bar->m_buttons[i].get() == this)
            return int(i) + 1;
    return 0;
}

// In the toolbar's own pixels, as the widget is its child; an empty rectangle once the button has
// left the toolbar.
QRect ToolbarButton::rect() const
{
    QWidget* w = m_bar && m_action ? m_bar->widgetForAction(m_action) : nullptr;
    return w ? w->geometry() : QRect();
}

double ToolbarButton::leftTwips() const { return pixelsToTwipsX(rect().left()); }
double ToolbarButton::widthTwips() const { return pixelsToTwipsX(rect().width()); }

// Returns the new entry's position, counted from 1. The entry goes into m_menu first because
// addMenuAction reads it from there.
int ToolbarButton::addMenuEntry(const ButtonMenu& entry)
{
    m_menu.push_back(entry);
    addMenuAction(int(m_menu.size()));
    return int(m_menu.size());
}

void ToolbarButton::clearMenu()
{
    m_menu.clear();
    rebuildMenu();
}

// An index outside 1 to menuCount() gives a default entry, not an error.
ButtonMenu ToolbarButton::menuEntry(int index) const
{
    return index >= 1 && index <= menuCount() ? m_menu[size_t(index - 1)] : ButtonMenu();
}

void ToolbarButton::setMenuEntry(int index, const ButtonMenu& entry)
{
    if (index < 1 || index > menuCount())
        return;
    m_menu[size_t(index - 1)] = entry;
    // Only that entry's line changes: a list filled entry by entry stays linear.
    if (m_qmenu && index <= m_qmenu->actions().size())
        showMenuEntry(m_qmenu->actions().at(index - 1), entry);
    else
        rebuildMenu();
}

void ToolbarButton::showMenuEntry(QAction* a, const ButtonMenu& e)
{
    a->setText(e.text);
    a->setObjectName(e.key);
    // A "-" entry is a separator line, as in menus.
    a->setSeparator(e.text == QLatin1String("-"));
    a->setEnabled(e.enabled);
    a->setVisible(e.visible);
}

// Does nothing for a button without a drop-down menu; its entries are then held in m_menu alone.
void ToolbarButton::addMenuAction(int index)
{
    if (!m_qmenu)
        return;
    QAction* a = m_qmenu->addAction(QString());
    showMenuEntry(a, m_menu[size_t(index - 1)]);
    // The action keeps the position and not a copy of the entry, so a click reports the entry as
    // setMenuEntry last left it. This holds because entries are only appended, replaced in place
    // or cleared together.
    QObject::connect(a, &QAction::triggered, m_bar, [this, index] {
        if (m_bar && index <= menuCount())
            emit m_bar->buttonMenuClick(m_self.lock(), m_menu[size_t(index - 1)]);
    });
}

void ToolbarButton::rebuildMenu()
{
    if (!m_qmenu)
        return;
    m_qmenu->clear();
    for (int i = 1; i <= menuCount(); ++i)
        addMenuAction(i);
}

// Works out icon, text layout and icon size from the present state, so it can be called again
// after any change. Buttons without a QToolButton, such as separators and placeholders, are
// skipped.
void ToolbarButton::refresh()
{
    if (!m_button)
        return;
    QIcon icon = m_bar && m_bar->m_images ? m_bar->m_images->icon(m_image) : QIcon();
    // An icon that is not null can only have come from m_images, so that list is there to be asked
    // for the index. The disabled picture is the one at the same position: image 3 takes picture
    // 3, if the disabled list has at least 3.
    if (!icon.isNull() && m_bar->m_disabledImages) {
        const int index = m_bar->m_images->indexOf(m_image);
        if (index >= 1 && index <= m_bar->m_disabledImages->count()) {
            const QPixmap disabled = m_bar->m_disabledImages->picture(index);
            // A blank picture would make the disabled button look empty. Without one, Qt derives
            // the disabled look from the normal icon.
            if (IsNotBlank(disabled))
                icon.addPixmap(disabled, QIcon::Disabled);
        }
    }
    m_button->setIcon(icon);
    if (m_button->text().isEmpty())
        m_button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    else
        m_button->setToolButtonStyle(icon.isNull() ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextUnderIcon);
    if (m_bar && m_bar->m_images)
        m_button->setIconSize(QSize(m_bar->m_images->imageWidth(), m_bar->m_images->imageHeight()));
}

// ----------------------------------------------------------------- Toolbar

Toolbar::Toolbar(QWidget* parent) : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
}

// Callers may still hold handles. With these pointers cleared, a handle's visible(), enabled(),
// index() and rect() answer as for a button in no toolbar.
Toolbar::~Toolbar()
{
    for (const Button& b : m_buttons) {
        b->m_action = nullptr;
        b->m_bar = nullptr;
        b->m_qmenu = nullptr;
    }
}

// Index 0 appends; 1 to count() + 1 inserts at that position. An index outside that range, or a
// key already in use whatever its case, gives an empty handle and changes nothing. Any number of
// buttons may have an empty key.
Button Toolbar::add(int index, const QString& key, const QString& caption, ButtonStyle style,
                    const ImageRef& image)
{
    if (!key.isEmpty() && button(key))
        return {};
    if (index < 0 || index > count() + 1)
        return {};
    auto b = std::make_shared<ToolbarButton>();
    b->m_bar = this;
    b->m_self = b;
    b->m_key = key;
    b->m_style = style;
    b->m_image = image;
    // With three buttons, index 2 gives pos 1 and inserts before the second; index 0 or 4 gives
    // pos 3, where "before" is null and Qt appends.
    const size_t pos = index == 0 ? m_buttons.size() : size_t(index - 1);
    QAction* before = pos < m_buttons.size() ? m_buttons[pos]->m_action : nullptr;

    if (style == ButtonStyle::Separator) {
        b->m_action = new QAction(this);
        b->m_action->setSeparator(true);
        insertAction(before, b->m_action);
        // The toolbar makes the separator's widget while inserting the action, so it can be
        // fetched only afterwards.
        b->m_widget = widgetForAction(b->m_action);
    } else if (style == ButtonStyle::Placeholder) {
        auto* w = new QWidget;
        // Takes no room until setPlaceholderWidth gives it some.
        w->setFixedWidth(0);
        b->m_widget = w;
        b->m_action = insertWidget(before, w);
    } else {
        auto* tb = new QToolButton;
        tb->setAutoRaise(true);
        tb->setText(caption);
        tb->setCheckable(style == ButtonStyle::Check || style == ButtonStyle::Group);
        if (style == ButtonStyle::DropDown) {
            b->m_qmenu = new QMenu(tb);
            tb->setMenu(b->m_qmenu);
            tb->setPopupMode(QToolButton::MenuButtonPopup);
            // The menu sends aboutToShow before it appears, so a directly connected receiver of
            // buttonDropDown can still fill it. The weak handle keeps the connection from holding
            // the ToolbarButton alive.
            connect(b->m_qmenu, &QMenu::aboutToShow, this, [this, weak = b->m_self] {
                if (Button self = weak.lock())
                    emit buttonDropDown(self);
            });
        }
        b->m_button = tb;
        b->m_widget = tb;
        b->m_action = insertWidget(before, tb);
        connect(tb, &QToolButton::clicked, this, [this, weak = b->m_self] {
            Button self = weak.lock();
            if (!self)
                return;
            // Qt has already toggled the button: a click on the one that is down has just raised
            // it. groupPressed puts it down again, before buttonClick, so receivers see the group
            // settled.
            if (self->m_style == ButtonStyle::Group)
                groupPressed(self);
            emit buttonClick(self);
        });
        b->refresh();
    }
    // Mouse events over a button go to its widget first; the filter lets the toolbar report them
    // too.
    if (b->m_widget)
        b->m_widget->installEventFilter(this);
    m_buttons.insert(m_buttons.begin() + std::ptrdiff_t(pos), b);
    return b;
}

// Stops at the first button of another style on either side. With Group, Group, Separator, Group,
// pressing the second releases the first and leaves the fourth as it was. The casts to a checked
// state emit no clicked signal, so the released buttons report nothing.
void Toolbar::groupPressed(const Button& b)
{
    // A group is a run of neighbouring group buttons; one of them is down.
    const int i = b->index() - 1;
    if (i < 0)
        return;
    if (b->m_button)
        b->m_button->setChecked(true);
    for (int j = i - 1; j >= 0 && m_buttons[size_t(j)]->m_style == ButtonStyle::Group; --j)
        m_buttons[size_t(j)]->m_button->setChecked(false);
    for (int j = i + 1; j < count() && m_buttons[size_t(j)]->m_style == ButtonStyle::Group; ++j)
        m_buttons[size_t(j)]->m_button->setChecked(false);
}

bool Toolbar::remove(const Button& button)
{
    const Button b = button; // the caller's handle may be the one erased below
    if (!b || !b->isValid() || b->m_bar != this)
        return false;
    // Must come before m_bar is cleared, since index() finds the position through it.
    m_buttons.erase(m_buttons.begin() + (b->index() - 1));
    delete b->m_action; // takes the button's widget with it
    b->m_action = nullptr;
    b->m_qmenu = nullptr;
    b->m_bar = nullptr;
    return true;
}

void Toolbar::clear()
{
    // Each pass hands over a reference into m_buttons, which remove copies before it erases the
    // entry.
    while (!m_buttons.empty())
        remove(m_buttons.back());
}

Button Toolbar::button(int index) const
{
    return index >= 1 && index <= count() ? m_buttons[size_t(index - 1)] : Button();
}

// Ignores case. An empty key finds nothing, even when some buttons have no key.
Button Toolbar::button(const QString& key) const
{
    if (key.isEmpty())
        return {};
    for (const Button& b : m_buttons)
        if (b->m_key.compare(key, Qt::CaseInsensitive) == 0)
            return b;
    return {};
}

Button Toolbar::buttonOf(QObject* o) const
{
    for (const Button& b : m_buttons)
        if (o && (b->m_action == o || b->m_widget == o))
            return b;
    return {};
}

// Takes toolbar pixels, the coordinates rect() uses; hidden buttons are passed over.
Button Toolbar::buttonAtPixel(const QPoint& pos) const
{
    for (const Button& b : m_buttons)
        if (b->visible() && b->rect().contains(pos))
            return b;
    return {};
}

// Null is allowed and takes the separate disabled pictures away from the buttons.
void Toolbar::setDisabledImageList(ImageList* images)
{
    if (m_disabledImages)
        disconnect(m_disabledImages, nullptr, this, nullptr);
    // Stored before the refresh below, which reads the list from this member.
    m_disabledImages = images;
    if (images)
        connect(images, &ImageList::changed, this, [this] {
            for (const Button& b : m_buttons)
                b->refresh();
        });
    for (const Button& b : m_buttons)
        b->refresh();
}

void Toolbar::setImageList(ImageList* images)
{
    if (m_images)
        disconnect(m_images, nullptr, this, nullptr);
    m_images = images;
    if (images) {
        setIconSize(QSize(images->imageWidth(), images->imageHeight()));
        connect(images, &ImageList::changed, this, [this] {
            for (const Button& b : m_buttons)
                b->refresh();
        });
    }
    for (const Button& b : m_buttons)
        b->refresh();
}

// Maps the position from the widget that got the event to the toolbar, so a press 5 pixels into a
// button whose left edge is at 40 is reported from pixel 45, turned into twips.
void Toolbar::reportMouse(QWidget* from, QMouseEvent* e)
{
    const QPoint p = from->mapTo(this, e->position().toPoint());
    const int shift = shiftState(e->modifiers());
    const double x = pixelsToTwipsX(p.x()), y = pixelsToTwipsY(p.y());
    switch (e->type()) {
    case QEvent::MouseButtonPress:
        emit mouseDown(mouseButtons(e->button()), shift, x, y);
        break;
    case QEvent::MouseMove:
        // A move has no button of its own, so the buttons held down are reported; press and
        // release name the one that changed.
        emit mouseMove(mouseButtons(e->buttons()), shift, x, y);
        break;
    case QEvent::MouseButtonRelease:
        emit mouseUp(mouseButtons(e->button()), shift, x, y);
        break;
    default:
        break;
    }
}

bool Toolbar::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        if (auto* w = qobject_cast<QWidget*>(watched))
            reportMouse(w, static_cast<QMouseEvent*>(event));
        break;
    default:
        break;
    }
    // Reporting does not consume the event, so the button still gets its click.
    return QToolBar::eventFilter(watched, event);
}

void Toolbar::mousePressEvent(QMouseEvent* e)
{
    reportMouse(this, e);
    QToolBar::mousePressEvent(e);
}

void Toolbar::mouseMoveEvent(QMouseEvent* e)
{
    reportMouse(this, e);
    QToolBar::mouseMoveEvent(e);
}

void Toolbar::mouseReleaseEvent(QMouseEvent* e)
{
    reportMouse(this, e);
    QToolBar::mouseReleaseEvent(e);
}

void Toolbar::setBorder(ToolbarBorder border)
{
    if (border == m_border)
        return;
    // Set first, because applyBorderMargins and painting go by this member.
    m_border = border;
    if (border == ToolbarBorder::Standard) {
        // The style's own margins and look come back with its next polish.
        QEvent change(QEvent::StyleChange);
        // Calls the base class directly, as only QToolBar's own handling of the style is wanted
        // here.
        QToolBar::changeEvent(&change);
    } else {
        applyBorderMargins();
    }
    update();
}

// The style's item margin plus the line's width on every side, a box's line
// counting on all four and a bottom line on none, as a sheet's border does.
void Toolbar::applyBorderMargins()
{
    // With the standard border the margins belong to the style and are left alone.
    if (m_border == ToolbarBorder::Standard || !layout())
        return;
    QStyleOptionToolBar opt;
    initStyleOption(&opt);
    // With an item margin of 2, a box gets 3 on every side and a bottom line gets 2.
    const int margin = style()->pixelMetric(QStyle::PM_ToolBarItemMargin, &opt, this)
                       + (m_border == ToolbarBorder::Box ? 1 : 0);
    // Skips the new layout pass when the margins already fit.
    if (layout()->contentsMargins() != QMargins(margin, margin, margin, margin)) {
        layout()->setContentsMargins(margin, margin, margin, margin);
        updateGeometry();
    }
}

void Toolbar::changeEvent(QEvent* e)
{
    QToolBar::changeEvent(e);
    // A style change gives the layout the style's margins again.
    if (e->type() == QEvent::StyleChange)
        applyBorderMargins();
}

void Toolbar::paintEvent(QPaintEvent* e)
{
    if (m_border == ToolbarBorder::Standard) {
        QToolBar::paintEvent(e);
        return;
    }
    // Only the line: the style's panel is not drawn under a border.
    QPainter painter(this);
    const QColor line = palette().color(QPalette::Mid);
    const QRect r = rect();
    if (m_border == ToolbarBorder::Box) {
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), line);
        // QRect::bottom() and right() are the last row and column inside the rectangle, so these
        // one-pixel lines stay within the widget.
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), line);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), line);
    } else {
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), line);
    }
}

void Toolbar::setOleDropEnabled(bool on)
{
    setAcceptDrops(on);
}

void Toolbar::dragEnterEvent(QDragEnterEvent* e)
{
    reportDragEnter(e, overReport());
}

void Toolbar::dragMoveEvent(QDragMoveEvent* e)
{
    reportDragMove(e, overReport());
}

void Toolbar::dragLeaveEvent(QDragLeaveEvent* e)
{
    reportDragLeave(overReport());
    e->accept();
}

void Toolbar::dropEvent(QDropEvent* e)
{
    reportDrop(e, [this](const QMimeData* data, int& effect, int button, int shift, double x, double y) {
        emit oleDragDrop(data, effect, button, shift, x, y);
    });
}

// Shared by drag enter, move and leave, which differ in the state passed to oleDragOver. The
// function captures this toolbar and must not be kept beyond its life.
DragOverReport Toolbar::overReport()
{
    return [this](const QMimeData* data, int& effect, int button, int shift, double x, double y, int state) {
        emit oleDragOver(data, effect, button, shift, x, y, state);
    };
}

} // namespace platform::ui
