/*
 * Translates between twips and pixels, and between plain numbers and Qt's colours, fonts, keys,
 * modifiers and mouse buttons. Twips depend on the primary screen's logical dpi, read at each
 * call. setGeometryTwips places a window by its outer size and, while the frame is still unknown,
 * leaves a keeper object on it that corrects the size later. Modifier state, clipboard writing and
 * beeping first look for a replaceable function; an empty one means the real system.
 */
#include "platform/ui/screen.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <utility>

namespace platform::ui {

namespace {

QScreen* primary()
{
    return QGuiApplication::primaryScreen();
}

// There are 1440 twips to the inch, so a pixel is 15 twips at 96 dpi and 12 at 120. Above 2880 dpi
// rounding would give 0, and the conversions to pixels would divide by it; hence the limit of 1.
int tppFromDpi(double dpi)
{
    if (dpi <= 0)
        return 15;
    return std::max(1, int(std::lround(1440.0 / dpi)));
}

} // namespace

int twipsPerPixelX()
{
    QScreen* s = primary();
    return tppFromDpi(s ? s->logicalDotsPerInchX() : 96.0);
}

int twipsPerPixelY()
{
    QScreen* s = primary();
    return tppFromDpi(s ? s->logicalDotsPerInchY() : 96.0);
}

// Rounds to the nearest pixel: at 15 twips per pixel, 100 twips make 7 pixels, which convert back
// to 105. Starting from whole pixels the round trip is exact.
int twipsToPixelsX(double twips) { return int(std::lround(twips / twipsPerPixelX())); }
int twipsToPixelsY(double twips) { return int(std::lround(twips / twipsPerPixelY())); }
double pixelsToTwipsX(int pixels) { return double(pixels) * twipsPerPixelX(); }
double pixelsToTwipsY(int pixels) { return double(pixels) * twipsPerPixelY(); }

TwipsRect geometryTwips(const QWidget* w)
{
    // Top-level windows count with their frame, child controls with their own rectangle.
    const QRect r = w->isWindow() ? w->frameGeometry() : w->geometry();
    return {pixelsToTwipsX(r.x()), pixelsToTwipsY(r.y()), pixelsToTwipsX(r.width()),
            pixelsToTwipsY(r.height())};
}

namespace {

const char* const kOuterSizeKeeper = "orvane_outer_size_keeper";

// A window placed before its frame is known gets its size for the client
// area; it would open larger by the frame, and grow by it on every save and
// restore. Once the frame is known, the asked-for outer size is applied again,
// unless the window was sized otherwise in between (by code or its state).
class OuterSizeKeeper : public QObject {
public:
    OuterSizeKeeper(QWidget* window, QSize outer)
        : QObject(window), m_window(window), m_outer(outer), m_placed(window->size())
    {
        setObjectName(kOuterSizeKeeper);
        window->installEventFilter(this);
    }

protected:
    // Returns false in every case, so the window still handles the event. Equal frame and inner
    // sizes mean the frame is not known yet, and the keeper goes on waiting.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched == m_window
            && (e->type() == QEvent::Show || e->type() == QEvent::Move || e->type() == QEvent::Resize)
            && m_window->isVisible()) {
            const QRect frame = m_window->frameGeometry(), inner = m_window->geometry();
            // A maximized window gets its placement once it is restored.
            const bool normal = !(m_window->windowState()
                                  & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
            if (frame.size() != inner.size() && normal) {
                // Removed before resizing, as the resize can send events that would enter this
                // filter again.
                m_window->removeEventFilter(this);
                // With 400 by 300 asked for and a frame adding 8 and 31, the client area becomes
                // 392 by 269.
                if (inner.size() == m_placed)
                    m_window->resize(std::max(0, m_outer.width() - (frame.width() - inner.width())),
                                     std::max(0, m_outer.height() - (frame.height() - inner.height())));
                // Not deleted at once, because its own event filter is still running.
                deleteLater();
            }
        }
        return false;
    }

private:
    QWidget* m_window;
    QSize m_outer;
    QSize m_placed; // the size given for the client area
};

} // namespace

void setGeometryTwips(QWidget* w, const TwipsRect& r)
{
    const int x = twipsToPixelsX(r.left), y = twipsToPixelsY(r.top);
    const int width = std::max(0, twipsToPixelsX(r.width));
    const int height = std::max(0, twipsToPixelsY(r.height));
    if (w->isWindow()) {
        // A newer placement replaces one still waiting for the frame.
        delete w->findChild<QObject*>(kOuterSizeKeeper, Qt::FindDirectChildrenOnly);
        // Subtract the frame so that it lands where asked.
        const QRect frame = w->frameGeometry(), inner = w->geometry();
        const int dw = frame.width() - inner.width(), dh = frame.height() - inner.height();
        w->move(x, y);
        w->resize(std::max(0, width - dw), std::max(0, height - dh));
        // A hidden window without a measurable frame is taken as not framed yet; a frameless one
        // has nothing to wait for. The keeper must be made after the resize, since it records the
        // window's size at that moment. The window owns it as its child.
        if (dw == 0 && dh == 0 && !w->isVisible() && !(w->windowFlags() & Qt::FramelessWindowHint))
            new OuterSizeKeeper(w, QSize(width, height));
    } else {
        w->setGeometry(x, y, width, height);
    }
}

QSize screenSizePixels()
{
    QScreen* s = primary();
    return s ? s->size() : QSize(1024, 768);
}

int logicalDpiX()
{
    QScreen* s = primary();
    return s ? int(std::lround(s->logicalDotsPerInchX())) : 96;
}

// The top bit must be set and the bits between it and the low byte clear: 0x80000005 passes,
// 0x80000105 does not. The cast to 32 bits lets the negative form of such a number pass too.
bool isSystemColorValue(qint64 value)
{
    const quint32 bits = quint32(value);
    return (bits & 0x80000000u) && (bits & 0x7fffff00u) == 0;
}

QPalette::ColorRole systemColorRole(int index)
{
    switch (index) {
    case ScrollBar: return QPalette::Button;
    case Background: return QPalette::Window;
    case ActiveCaption: return QPalette::Highlight;
    case InactiveCaption: return QPalette::Mid;
    case Menu: return QPalette::Window;
    case Window: return QPalette::Base;
    case WindowFrame: return QPalette::Shadow;
    case MenuText: return QPalette::WindowText;
    case WindowText: return QPalette::Text;
    case CaptionText: return QPalette::HighlightedText;
    case ActiveBorder: return QPalette::Window;
    case InactiveBorder: return QPalette::Window;
    case AppWorkspace: return QPalette::Dark;
    case Highlight: return QPalette::Highlight;
    case HighlightText: return QPalette::HighlightedText;
    case ButtonFace: return QPalette::Button;
    case ButtonShadow: return QPalette::Mid;
    case GrayText: return QPalette::Text; // taken from the disabled group
    case ButtonText: return QPalette::ButtonText;
    case InactiveCaptionText: return QPalette::WindowText;
    case ButtonHighlight: return QPalette::Light;
    case DarkShadow3D: return QPalette::Shadow;
    case Light3D: return QPalette::Midlight;
    case InfoText: return QPalette::ToolTipText;
    case InfoBackground: return QPalette::ToolTipBase;
    default: return QPalette::Window;
    }
}

// Red sits in the low byte: 0x00FF8040 gives red 64, green 128 and blue 255. The system test comes
// first, since the mask for plain colours would strip the top bit and read the index as red.
QColor colorFromValue(qint64 value)
{
    if (isSystemColorValue(value)) {
        const int index = int(quint32(value) & 0xffu);
        const QPalette pal = QApplication::palette();
        const QPalette::ColorGroup group = index == GrayText ? QPalette::Disabled : QPalette::Active;
        return pal.color(group, systemColorRole(index));
    }
    const quint32 v = quint32(value) & 0xffffffu;
    return QColor(int(v & 0xff), int((v >> 8) & 0xff), int((v >> 16) & 0xff));
}

// Writes plain RGB: a colour obtained from a system index comes back as its current value, not as
// the index, and alpha is lost.
qint32 colorToValue(const QColor& c)
{
    return qint32(c.red() + 256 * c.green() + 65536 * c.blue());
}

// A weight above 0 wins over bold. An empty name or a size of 0 or less leaves that part of the
// default font; the character set is not passed on.
QFont toQFont(const FontSpec& f)
{
    QFont font;
    if (!f.name.isEmpty())
        font.setFamily(f.name);
    if (f.size > 0)
        font.setPointSizeF(f.size);
    if (f.weight > 0)
        font.setWeight(QFont::Weight(f.weight));
    else
        font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    font.setStrikeOut(f.strikeout);
    return font;
}

FontSpec fromQFont(const QFont& font, int charset)
{
    FontSpec f;
    f.name = font.family();
    // This is -1 for a font sized in pixels; toQFont() skips such a size.
    f.size = font.pointSizeF();
    f.bold = font.bold();
    // The bold flag alone tells normal from bold. Other weights are stored as well, so that
    // DemiBold, which also reports bold, survives toQFont().
    if (font.weight() != QFont::Normal && font.weight() != QFont::Bold)
        f.weight = font.weight();
    f.italic = font.italic();
    f.underline = font.underline();
    f.strikeout = font.strikeOut();
    f.charset = charset;
    return f;
}

int shiftState(Qt::KeyboardModifiers m)
{
    int s = 0;
    if (m & Qt::ShiftModifier) s |= ShiftMask;
    if (m & Qt::ControlModifier) s |= CtrlMask;
    if (m & Qt::AltModifier) s |= AltMask;
    return s;
}

int mouseButtons(Qt::MouseButtons b)
{
    int s = 0;
    if (b & Qt::LeftButton) s |= LeftButton;
    if (b & Qt::RightButton) s |= RightButton;
    if (b & Qt::MiddleButton) s |= MiddleButton;
    return s;
}

namespace {
std::function<int()>& shiftStateSource()
{
    static std::function<int()> source;
    return source;
}
} // namespace

int currentShiftState()
{
    if (const auto& source = shiftStateSource())
        return source();
    // Asks for the keyboard's state at this moment, not as of the last event handled.
    return shiftState(QGuiApplication::queryKeyboardModifiers());
}

std::function<int()> setShiftStateSource(std::function<int()> source)
{
    return std::exchange(shiftStateSource(), std::move(source));
}

namespace {

struct KeyPair {
    int qt;
    int vk;
};

// Searched from the top in both directions, so order matters where codes repeat: Tab stands before
// Backtab and Return before Enter, hence 9 gives Tab and 13 gives Return.
constexpr KeyPair kKeys[] = {
    {Qt::Key_Backspace, 8}, {Qt::Key_Tab, 9}, {Qt::Key_Backtab, 9}, {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13}, {Qt::Key_Enter, 13}, {Qt::Key_Shift, 16}, {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18}, {Qt::Key_Pause, 19}, {Qt::Key_CapsLock, 20}, {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32}, {Qt::Key_PageUp, 33}, {Qt::Key_PageDown, 34}, {Qt::Key_End, 35},
    {Qt::Key_Home, 36}, {Qt::Key_Left, 37}, {Qt::Key_Up, 38}, {Qt::Key_Right, 39},
    {Qt::Key_Down, 40}, {Qt::Key_Print, 44}, {Qt::Key_Insert, 45}, {Qt::Key_Delete, 46},
    {Qt::Key_Help, 47}, {Qt::Key_Menu, 93}, {Qt::Key_Asterisk, 106}, {Qt::Key_Plus, 107},
    {Qt::Key_Minus, 109}, {Qt::Key_Slash, 111}, {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186}, {Qt::Key_Equal, 187},
    {Qt::Key_Comma, 188}, {Qt::Key_Period, 190}, {Qt::Key_QuoteLeft, 192},
    {Qt::Key_BracketLeft, 219}, {Qt::Key_Backslash, 220}, {Qt::Key_BracketRight, 221},
    {Qt::Key_Apostrophe, 222},
};

} // namespace

// Function keys run in step from 112 for F1 to 135 for F24, so F5 gives 116. A key without a code
// gives 0.
int keyCodeFromQt(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // same codes
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 112 + (qtKey - Qt::Key_F1);
    for (const KeyPair& k : kKeys)
        if (k.qt == qtKey)
            return k.vk;
    return 0;
}

int qtKeyFromKeyCode(int keyCode)
{
    if ((keyCode >= 'A' && keyCode <= 'Z') || (keyCode >= '0' && keyCode <= '9'))
        return keyCode;
    if (keyCode >= 112 && keyCode <= 135)
        return Qt::Key_F1 + (keyCode - 112);
    for (const KeyPair& k : kKeys)
        if (k.vk == keyCode)
            return k.qt;
    return 0;
}

// Handlers of pending events run before this returns and may call back into the caller's code, so
// state read before the call can be out of date after it.
void doEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

namespace {
std::function<void(const QString&)>& clipboardWriter()
{
    static std::function<void(const QString&)> writer;
    return writer;
}
} // namespace

// The text goes either to the installed writer or to the system clipboard, not to both.
void setClipboardText(const QString& text)
{
    if (clipboardWriter())
        clipboardWriter()(text);
    else
        QGuiApplication::clipboard()->setText(text);
}

std::function<void(const QString&)> setClipboardWriter(std::function<void(const QString&)> writer)
{
    return std::exchange(clipboardWriter(), std::move(writer));
}

void clearClipboard()
{
    QGuiApplication::clipboard()->clear();
}

namespace {
std::function<void()>& beepHandler()
{
    static std::function<void()> handler;
    return handler;
}
} // namespace

void beep()
{
    if (beepHandler())
        beepHandler()();
    else
        QApplication::beep();
}

// Returns the previous handler so that it can be put back; an empty one restores the system beep.
std::function<void()> setBeepHandler(std::function<void()> handler)
{
    return std::exchange(beepHandler(), std::move(handler));
}

} // namespace platform::ui
