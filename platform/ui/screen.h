#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QRect>
#include <QString>

#include <functional>

class QWidget;

// Screen units, system colours, fonts, keyboard codes and other small
// services the windows share.
namespace platform::ui {

// --- Twips -----------------------------------------------------------------
// One inch is 1440 twips, so at 96 logical DPI a pixel is 15 twips.
int twipsPerPixelX();
int twipsPerPixelY();
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);
double pixelsToTwipsX(int pixels);
double pixelsToTwipsY(int pixels);

// Window geometry in twips (left, top, width, height of the frame).
struct TwipsRect {
    double left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const TwipsRect&, const TwipsRect&) = default;
};
TwipsRect geometryTwips(const QWidget* w);
void setGeometryTwips(QWidget* w, const TwipsRect& r);
// The screen's size in pixels and its logical pixels per inch across.
QSize screenSizePixels();
int logicalDpiX();

// --- Colours ---------------------------------------------------------------
// Settings files store colours as numbers: R + 256 G + 65536 B, or a system
// colour as 0x80000000 | index (negative as a 32-bit integer).
enum SystemColorIndex {
    ScrollBar = 0, Background = 1, ActiveCaption = 2, InactiveCaption = 3, Menu = 4,
    Window = 5, WindowFrame = 6, MenuText = 7, WindowText = 8, CaptionText = 9,
    ActiveBorder = 10, InactiveBorder = 11, AppWorkspace = 12, Highlight = 13,
    HighlightText = 14, ButtonFace = 15, ButtonShadow = 16, GrayText = 17,
    ButtonText = 18, InactiveCaptionText = 19, ButtonHighlight = 20,
    DarkShadow3D = 21, Light3D = 22, InfoText = 23, InfoBackground = 24,
};
constexpr qint32 systemColorValue(int index) { return qint32(0x80000000u | unsigned(index)); }
bool isSystemColorValue(qint64 value);
// The palette role a system colour index stands for.
QPalette::ColorRole systemColorRole(int index);
// Any stored number (system colour or RGB) to a colour of the application's palette.
QColor colorFromValue(qint64 value);
// A colour to R + 256 G + 65536 B.
qint32 colorToValue(const QColor& c);

// --- Fonts -----------------------------------------------------------------
struct FontSpec {
    QString name;
    double size = 8.25; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
    int charset = 0;    // kept for the settings files; the text is Unicode anyway
    // The exact weight (100 to 900) when it is neither 400 nor 700; 0 when
    // `bold` tells it. Settings files know bold only as weight 700.
    int weight = 0;
    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};
QFont toQFont(const FontSpec& f);
// The charset is not part of QFont; it is taken from `charset`.
FontSpec fromQFont(const QFont& f, int charset = 0);

// --- Keyboard and mouse ----------------------------------------------------
// Shift state bits of key and mouse events.
enum ShiftBits { ShiftMask = 1, CtrlMask = 2, AltMask = 4 };
// Mouse button bits.
enum MouseButtonBits { LeftButton = 1, RightButton = 2, MiddleButton = 4 };
int shiftState(Qt::KeyboardModifiers m);
int mouseButtons(Qt::MouseButtons b);
// The modifiers held at this moment.
int currentShiftState();
// Replaces where currentShiftState looks while a test runs (none: the
// keyboard again); returns the source that was in place. An offscreen test
// has no keyboard whose keys it could hold down.
std::function<int()> setShiftStateSource(std::function<int()> source);
// Virtual-key code (13 Enter, 27 Esc, 38 Up, 65 'A', 112 F1 ...) of a Qt key;
// 0 for keys without one.
int keyCodeFromQt(int qtKey);
int qtKeyFromKeyCode(int keyCode);
// The virtual-key codes the windows' key handlers name.
namespace keys {
constexpr int kKeyReturn = 13;
constexpr int kKeyEsc = 27;
constexpr int kKeySpace = 32;
constexpr int kKeyUp = 38;
constexpr int kKeyRight = 39;
constexpr int kKeyDown = 40;
constexpr int kKeyInsert = 45;
constexpr int kKeyDelete = 46;
constexpr int kKeyA = 65;
constexpr int kKeyC = 67;
constexpr int kKeyApps = 93;
constexpr int kKeyF2 = 113;
constexpr int kKeyF7 = 118;
constexpr int kKeyF8 = 119;
} // namespace keys

// --- Others ----------------------------------------------------------------
// Lets pending events run, as long loops do to keep the window alive.
void doEvents();
QString clipboardText();
void setClipboardText(const QString& text);
// Replaces the clipboard's writing while a test runs (none: the system's
// again), so that a clipboard that refuses text can be shown; returns the
// writer that was in place.
std::function<void(const QString&)> setClipboardWriter(std::function<void(const QString&)> writer);
void clearClipboard();
// The system beep.
void beep();
// Replaces the sound while a test runs (none: the system's again); returns
// the handler that was in place.
std::function<void()> setBeepHandler(std::function<void()> handler);

} // namespace platform::ui
