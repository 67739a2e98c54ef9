/*
 * Turns numeric ids into texts and puts them on a window together with colours and reading
 * direction; smaller helpers deal with fonts, help, position and the clipboard. Windows, controls,
 * menu items, toolbar buttons and tabs carry their id in a tag. ApplyLanguageToForm walks the
 * window, reads these tags and gets each text from GetResourceString. UseDefaultLanguage chooses
 * between the language file and the built-in texts, and is set to 1 here when that file is
 * missing. StoreMenuCaptionsInTags overwrites the ids of menu items with their captions, so it
 * belongs after the translation.
 */
#include "common/mLanguage.h"

#include "common/mCommonStrings.h"

#include "common/NumberText.h"
#include "common/ProgramServices.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "platform/host/process.h"
#include "platform/ui/controls.h"
#include "platform/ui/listview.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSet>
#include <QTextEdit>

#include <cmath>
#include <limits>

namespace {

const QString kLanguageSection = QStringLiteral("UserLanguage");
constexpr int kTextRoom = 4096;

QString DefaultString(int lngID)
{
    // The program's own text comes first, so it can replace a common one with the same id. An
    // empty text, or no linked program, leads to the common texts.
    QString text = LinkedProgram ? LinkedProgram->GetDefaultString(lngID) : QString();
    return text.isEmpty() ? CommonDefaultString(lngID) : text;
}

// A tag that holds a 16-bit number (the window, menu items, toolbar buttons, tabs).
std::optional<int> SmallNumberTag(const QVariant& tag)
{
    const std::optional<int> n = WholeNumber(tag.toString());
    // Accepts -32768 to 32767: "40000" gives nothing, while "0" is a valid id here, unlike in
    // PositiveTag.
    if (!n || *n < std::numeric_limits<qint16>::min() || *n > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return n;
}

// A tag that holds a number above 0 (every other control).
std::optional<int> PositiveTag(const QVariant& tag)
{
    const std::optional<int> n = WholeNumber(tag.toString());
    // A control tagged 0 or below keeps the text it already has.
    if (!n || *n <= 0)
        return std::nullopt;
    return n;
}

// The window's named controls, its own order; Qt's inner widgets have no
// name or a "qt_" one.
QList<QObject*> ControlsOf(const QWidget* frm)
{
    QList<QObject*> controls;
    // The search goes through all levels, so controls inside frames are found too. It also returns
    // objects that are no widgets, which is why callers cast what they get.
    for (QObject* o : frm->findChildren<QObject*>()) {
        const QString name = o->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            controls << o;
    }
    return controls;
}

// Menu items of a menu in order: its own caption (menuAction) first, then its
// plain items; submenus come with their own menu.
QList<QAction*> MenuItemsOf(QMenu* menu)
{
    QList<QAction*> items{menu->menuAction()};
    for (QAction* a : menu->actions())
        if (!a->menu())
            items << a;
    return items;
}

QList<QAction*> MenuItemsOfWindow(const QWidget* frm)
{
    QList<QAction*> items;
    QSet<QAction*> seen;
    for (QObject* o : ControlsOf(frm)) {
        if (auto* menu = qobject_cast<QMenu*>(o)) {
            // One action can sit in several menus; the set keeps its first place and drops
            // repeats.
            for (QAction* a : MenuItemsOf(menu))
                if (!seen.contains(a)) {
                    seen.insert(a);
                    items << a;
                }
        }
    }
    return items;
}

bool IsSeparator(const QAction* a)
{
    // A caption of a lone "-" also counts, so neither translation nor the storing of captions
    // touches it.
    return a->isSeparator() || a->text() == QLatin1String("-");
}

// A label that shows a picture, or a plain frame holding other controls.
bool IsPictureBox(const QWidget* w)
{
    if (const auto* label = qobject_cast<const QLabel*>(w))
        return !label->pixmap().isNull();
    // The exact class is compared because QLabel, QTextEdit and others derive from QFrame, and
    // qobject_cast would take them for plain frames.
    return w->metaObject() == &QFrame::staticMetaObject;
}

bool IsLabel(const QWidget* w)
{
    return qobject_cast<const QLabel*>(w) && !IsPictureBox(w);
}

bool IsTextBox(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
           || qobject_cast<const QTextEdit*>(w);
}

void SetBackground(QWidget* w, const QColor& colour)
{
    QPalette palette = w->palette();
    // Text boxes paint their field with Base, other widgets their background with Window. The
    // latter need autoFillBackground below, or the colour might not show.
    palette.setColor(IsTextBox(w) ? QPalette::Base : QPalette::Window, colour);
    w->setPalette(palette);
    if (!IsTextBox(w))
        w->setAutoFillBackground(true);
}

Qt::Alignment Horizontal(Qt::Alignment current, bool right)
{
    // Absolute: in a right-to-left widget a plain AlignRight would mean the left edge.
    return (current & ~(Qt::AlignHorizontal_Mask | Qt::AlignAbsolute)) | Qt::AlignAbsolute
           | (right ? Qt::AlignRight : Qt::AlignLeft);
}

void SetReadingOrder(QWidget* w, bool rightToLeft)
{
    w->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setAlignment(Horizontal(label->alignment(), rightToLeft));
    else if (auto* frame = qobject_cast<QGroupBox*>(w))
        frame->setAlignment(Horizontal(frame->alignment(), rightToLeft));
}

void TranslateControl(QObject* o)
{
    // Buttons get their text as a tooltip only; their captions stay. The bar's own tag is not
    // looked at.
    if (auto* bar = qobject_cast<platform::ui::Toolbar*>(o)) {
        for (int i = 1; i <= bar->count(); ++i) {
            const platform::ui::Button button = bar->button(i);
            if (const std::optional<int> id = SmallNumberTag(button->tag()))
                button->setToolTipText(GetResourceString(*id));
        }
        return;
    }
    if (auto* tabs = qobject_cast<platform::ui::TabStrip*>(o)) {
        // Tags count from 1 but setTabText counts from 0, so tab 1 is set as index 0.
        for (int i = 1; i <= tabs->count(); ++i)
            if (const std::optional<int> id = SmallNumberTag(tabs->tabTag(i)))
                tabs->setTabText(i - 1, GetResourceString(*id));
        return;
    }
    auto* w = qobject_cast<QWidget*>(o);
    // A menu is a widget too, but its caption belongs to its action, which ApplyLanguageToForm
    // translates in a pass of its own.
    if (!w || qobject_cast<QMenu*>(w))
        return;
    const std::optional<int> id = PositiveTag(platform::ui::tag(w));
    if (!id)
        return;
    // QAbstractButton covers push buttons, check boxes and radio buttons. Text boxes and picture
    // boxes match no branch, so a tag on them changes nothing. The static_cast holds because
    // IsLabel has already checked the type.
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(GetResourceString(*id));
    else if (auto* frame = qobject_cast<QGroupBox*>(w))
        frame->setTitle(GetResourceString(*id));
    else if (IsLabel(w))
        static_cast<QLabel*>(w)->setText(GetResourceString(*id));
}

// Whether the language reads right to left; a missing language file turns
// the language off for good, once told.
bool LanguageIsRightToLeft()
{
    if (UseDefaultLanguage != 0)
        return false;
    if (FileExists(LanguageFile))
        return WholeNumber(ProgramProfile().ReadValue(kLanguageSection, QStringLiteral("RightToLeftLanguage"),
                                                  QStringLiteral("0"), LanguageFile, kTextRoom))
                   .value_or(0)
               != 0;
    // Not translated: without the file there is nothing to translate it with.
    platform::ui::msgBox(QStringLiteral("Cannot find language file!"), platform::ui::Buttons::OK,
                         platform::ui::MessageIcon::Critical, 1, LinkedProgramTitle());
    // Set before the window is translated, so all its texts come from the built-in ones and the
    // message is not shown again for the next window.
    UseDefaultLanguage = 1;
    // The program goes on in its own language either way; unstored, the
    // missing file is only reported again at the next start.
    (void)ProgramProfile().WriteValue(LinkedProgram ? LinkedProgram->ProgramSection() : QString(),
                            QStringLiteral("UseDefaultLanguage"), QStringLiteral("1"), SuiteSettingsFile);
    return false;
}

} // namespace

QString GetResourceString(int lngID)
{
    QString text;
    if (UseDefaultLanguage != 0) {
        text = DefaultString(lngID);
    } else {
        text = ProgramProfile().ReadValue(kLanguageSection, QString::number(lngID), QString(), LanguageFile, kTextRoom);
        // An empty entry and "/e", in any case and with blanks around it, both mean the built-in
        // text: " /E " falls back as well.
        if (text.isEmpty() || text.trimmed().compare(QLatin1String("/e"), Qt::CaseInsensitive) == 0)
            text = DefaultString(lngID);
    }
    // Built-in texts pass through here too. No text can show a literal \n or \t, not even inside a
    // path such as C:\temp; put such a path in afterwards with InsertText, which leaves it as it
    // is.
    text.replace(QLatin1String("\\n"), QLatin1String("\r\n"), Qt::CaseInsensitive);
    text.replace(QLatin1String("\\t"), QLatin1String("\t"), Qt::CaseInsensitive);
    return text;
}

// LanguageIsRightToLeft has to run before the first GetResourceString, because it may switch
// UseDefaultLanguage; later, part of the window would already have been looked up in a missing
// file.
void ApplyLanguageToForm(QWidget* frm)
{
    if (!frm)
        return;
    // Qt text is Unicode: FontScript (a character set) has nothing to set.
    const bool rightToLeft = LanguageIsRightToLeft();
    frm->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    if (const std::optional<int> id = SmallNumberTag(platform::ui::tag(frm)))
        frm->setWindowTitle(GetResourceString(*id));

    const QColor background = platform::ui::colorFromValue(BackgroundColor);
    for (QObject* o : ControlsOf(frm)) {
        if (auto* w = qobject_cast<QWidget*>(o)) {
            // Push buttons and group boxes are left out of the colouring, though they do get a
            // reading order below.
            if (ShowBkColor != 0
                && (IsPictureBox(w) || IsLabel(w) || qobject_cast<QCheckBox*>(w) || IsTextBox(w)
                    || qobject_cast<QRadioButton*>(w)))
                SetBackground(w, background);
            if (IsLabel(w) || qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)
                || qobject_cast<QPushButton*>(w) || qobject_cast<QGroupBox*>(w))
                SetReadingOrder(w, rightToLeft);
        }
        TranslateControl(o);
    }
    // Actions also turn up in the loop above, but TranslateControl skips them because they are no
    // widgets.
    for (QAction* item : MenuItemsOfWindow(frm)) {
        if (IsSeparator(item))
            continue;
        if (const std::optional<int> id = SmallNumberTag(platform::ui::tag(item)))
            item->setText(GetResourceString(*id));
    }
}

void StoreMenuCaptionsInTags()
{
    const QWidget* window = LinkedProgram ? LinkedProgram->MainWindow() : nullptr;
    if (!window)
        return;
    // This replaces the numeric id. A caption such as "Save" is no number, so a later
    // ApplyLanguageToForm would leave that item untranslated.
    for (QAction* item : MenuItemsOfWindow(window))
        if (!IsSeparator(item))
            platform::ui::setTag(item, item->text());
}

void ShowHelpFile(QWidget* frm)
{
    Q_UNUSED(frm); // the desktop's handler opens its own window
    QString help = ProgramFolder + QStringLiteral("Readme.chm");
    if (UseDefaultLanguage == 0) {
        // With a LanguageFile named German.lng this looks for "Readme German.chm"; if there is
        // none, Readme.chm stays the choice.
        const QString own = ProgramFolder + QStringLiteral("Readme ")
                            + RemoveExtension(GetFileNameFromPath(LanguageFile)) + QStringLiteral(".chm");
        if (FileExists(own))
            help = own;
    }
    if (!FileExists(help)) {
        // Which file was looked for, and where: the user can put it there.
        platform::ui::msgBox(GetResourceString(3056) + QStringLiteral("\r\n") + help, platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical,
                             1, LinkedProgramTitle());
        return;
    }
    const platform::Result<> opened = platform::process::openDocument(help);
    if (!opened)
        platform::ui::msgBox(opened.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1, LinkedProgramTitle());
}

int ScrollBarWidthIfNeeded(const QAbstractItemView* list, int lngCount)
{
    if (!list)
        return 0;
    int rowHeight = 0;
    const QAbstractItemModel* model = list->model();
    if (model && model->rowCount() > 0)
        rowHeight = list->visualRect(model->index(0, 0)).height();
    // An empty list has no row to measure, so the height of its font stands in.
    if (rowHeight <= 0)
        rowHeight = list->fontMetrics().height();
    // Rounded down, so a row that is only partly visible does not count. A viewport of 210 pixels
    // with rows of 20 holds 10: a count of 10 returns 0, a count of 11 the bar's width.
    const int perPage = rowHeight > 0 ? list->viewport()->height() / rowHeight : 0;
    if (perPage >= lngCount)
        return 0;
    // ScrollBarWidth is in twips: 255 at 15 twips per pixel would give 17. The division is done in
    // double so that the result is rounded, not cut off.
    return static_cast<int>(std::lround(static_cast<double>(ScrollBarWidth) / TwipsPerPixelX));
}

QString InsertNumber(const QString& strText, int lngNumber)
{
    QString text = strText;
    // Only the first marker is filled: "%i of %i" with 3 gives "3 of %i", and a second call fills
    // the next.
    const qsizetype at = text.indexOf(QLatin1String("%i"), 0, Qt::CaseInsensitive);
    return at < 0 ? text : text.replace(at, 2, QString::number(lngNumber));
}

QString InsertText(const QString& strText, const QString& strInsert)
{
    QString text = strText;
    // Each call searches from the start, inserted text included, so a value that may itself hold
    // "%s" has to go in last.
    const qsizetype at = text.indexOf(QLatin1String("%s"), 0, Qt::CaseInsensitive);
    return at < 0 ? text : text.replace(at, 2, strInsert);
}

void CenterForm(QWidget* frm)
{
    if (!frm)
        return;
    const QSize screen = platform::ui::screenSizePixels();
    platform::ui::TwipsRect r = platform::ui::geometryTwips(frm);
    // Screen and window are both in twips here: a window 9600 wide on a screen of 28800 gets left
    // 9600. One larger than the screen gets a negative position, equally cut on both sides.
    r.left = (platform::ui::pixelsToTwipsX(screen.width()) - r.width) / 2;
    r.top = (platform::ui::pixelsToTwipsY(screen.height()) - r.height) / 2;
    platform::ui::setGeometryTwips(frm, r);
}

void ApplyFontToControl(QWidget* ctl, bool blnUserSizeAndStyle, double sngSize)
{
    if (!ctl)
        return;
    platform::ui::FontSpec font;
    font.name = FontName;
    font.charset = FontScript;
    if (blnUserSizeAndStyle) {
        font.size = FontSize;
        // FontStyle is a set of bits: 5 is 1 + 4, bold and strikeout. Without the user's style
        // these fields keep the defaults of FontSpec.
        font.bold = FontStyle & 1;
        font.italic = FontStyle & 2;
        font.strikeout = FontStyle & 4;
        font.underline = FontStyle & 8;
    } else {
        font.size = sngSize;
    }
    ctl->setFont(platform::ui::toQFont(font));
}

void UnloadOnEscape(QWidget* frm, int KeyCode)
{
    // KeyCode is the Windows virtual-key code, where Escape is 27; Qt::Key_Escape has another
    // value and would not match. close() still lets the window's close event refuse.
    if (frm && KeyCode == 27 && CloseOnEsc != 0)
        frm->close();
}

void CopyListItemToClipboard(const platform::ui::Item& row, int lngSubItems)
{
    // Cleared before the row is checked, so an invalid row leaves the clipboard empty instead of
    // holding an older copy.
    platform::ui::clearClipboard();
    if (!row || !row->isValid())
        return;
    const QString lineEnd = QStringLiteral("\r\n");
    QString text = row->text() + lineEnd;
    // With 3 columns and lngSubItems 5, the loop adds sub-items 1 and 2 after the row's own text.
    const int columns = row->listView()->columnCountShown();
    // Sub-item i is the list's column i + 1; one it does not have is left out.
    for (int i = 1; i <= lngSubItems && i < columns; ++i)
        text += row->subItem(i) + lineEnd;
    platform::ui::setClipboardText(text);
}
