/*
 * Common parts for building and running an options dialog: tabs and pages, the font choice,
 * control builders and event helpers. BuildOptionsTabs makes one page per tab and numbers it in
 * the property "index"; ShowSelectedOptionsPage later finds strip and pages by object name and
 * that number, so the two must agree on both. RegisterOptionsDialog installs the dialog as a
 * filter on the whole application, and the helpers after it sort out the events such a filter
 * receives.
 */
#include "common/mOptionsDialog.h"

#include "common/ProgramServices.h"
#include "common/cCommonDialog.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

// Page number counted from 0, set whenever ShowSelectedOptionsPage has placed the pages.
int SelectedOptionsPage = 0;

void ShowSelectedOptionsPage()
{
    QWidget* dialog = LinkedProgram ? LinkedProgram->OptionsDialog() : nullptr;
    if (!dialog)
        return;
    auto* tabs = dialog->findChild<platform::ui::TabStrip*>(QStringLiteral("tbsOptions"));
    if (!tabs)
        return;
    QMap<int, QWidget*> pages;
    // Keyed by the "index" property, so the order in which findChildren returns the pages does not
    // matter.
    for (QWidget* page : dialog->findChildren<QWidget*>(QStringLiteral("picOptions")))
        pages.insert(page->property("index").toInt(), page);

    // The strip counts tabs from 1 and the pages count from 0: tab 3 shows page 2.
    const int selected = tabs->selectedIndex() - 1;
    // With the strip at x = 8 this gives 16, the left edge BuildOptionsTabs gives each page.
    const int shownLeft = tabs->x() + 8;
    const int hiddenLeft = platform::ui::twipsToPixelsX(-2000000);
    for (int i = 0; i < tabs->count(); ++i) {
        QWidget* page = pages.value(i);
        if (!page)
            continue;
        if (i == selected) {
            page->move(shownLeft, page->y());
            page->setEnabled(true);
            page->raise();
        } else {
            page->move(hiddenLeft, page->y());
            // A page moved out of sight is still shown as far as Qt knows; disabling it keeps the
            // keyboard focus out of its controls.
            page->setEnabled(false);
        }
    }
    SelectedOptionsPage = selected;
}

void ShowOptionsFontDialog()
{
    QWidget* dialog = LinkedProgram ? LinkedProgram->OptionsDialog() : nullptr;
    // The common dialog object keeps the suite's rules for what comes back:
    // sizes within 8 to 72 points, and bold only at a weight of exactly 700.
    cCommonDialog& common = ProgramCommonDialog();
    common.FontName = FontName;
    common.FontScript = FontScript;
    common.FontSize = FontSize;
    common.FontStyle = FontStyle;
    common.ShowFontDialog(dialog);
    // Up to here only the dialog object has changed, so without success the font globals and
    // cmdApply stay as they were.
    if (!common.Success)
        return;
    if (dialog)
        if (QWidget* apply = dialog->findChild<QWidget*>(QStringLiteral("cmdApply")))
            apply->setEnabled(true);
    FontName = common.FontName;
    FontScript = common.FontScript;
    FontSize = common.FontSize;
    FontStyle = common.FontStyle;
}

void SetUpOptionsDialog(QDialog* dialog)
{
    dialog->setObjectName(QStringLiteral("frmOptions"));
    // No caption is set here; ApplyLanguageToForm takes it from this text id.
    platform::ui::setTag(dialog, 1001);
    platform::ui::setFixedDialog(dialog);
}

platform::ui::TabStrip* BuildOptionsTabs(QDialog* dialog, std::span<const OptionsTab> tabs, std::span<QWidget*> pages,
                                         int pageHeight)
{
    Q_ASSERT(tabs.size() == pages.size());
    // The dialog must have its width by now, as strip and pages are sized from it once: 400 gives
    // a strip of 384 and pages of 368.
    const int w = dialog->width();
    auto* strip = new platform::ui::TabStrip(dialog);
    strip->setObjectName(QStringLiteral("tbsOptions"));
    strip->setGeometry(8, 8, w - 16, 24);
    for (size_t i = 0; i < tabs.size(); ++i) {
        const int text = tabs[i].textId;
        // The caption is the text id in digits until the window is translated from the tab's tag.
        strip->addTab(0, tabs[i].key ? QString::fromLatin1(tabs[i].key) : QString(), QString::number(text));
        strip->setTabTag(int(i) + 1, text);
        QWidget* page = new QWidget(dialog);
        page->setObjectName(QStringLiteral("picOptions"));
        page->setProperty("index", int(i));
        page->setGeometry(16, 40, w - 32, pageHeight);
        pages[i] = page;
    }
    return strip;
}

platform::ui::TabStrip* BuildOptionsTabs(QDialog* dialog, std::array<QWidget*, 5>& pages, int pageHeight)
{
    // Tabs 1 to 5 carry the text ids 1002 to 1006 in turn.
    static constexpr OptionsTab kTabs[5] = {{1002}, {1003}, {1004}, {1005}, {1006}};
    return BuildOptionsTabs(dialog, kTabs, pages, pageHeight);
}

void RegisterOptionsDialog(QDialog* dialog, QPointer<QWidget>& slot)
{
    slot = dialog;
    // The dialog now sees the events of every object in the program, so its filter has to pick out
    // its own with IsOptionsDialogEvent.
    qApp->installEventFilter(dialog);
}

void UnregisterOptionsDialog(QDialog* dialog, QPointer<QWidget>& slot)
{
    qApp->removeEventFilter(dialog);
    // Cleared only while it still points to this dialog, so another one registered in the same
    // slot since then stays.
    if (slot == dialog)
        slot = nullptr;
}

bool IsOptionsDialogEvent(const QDialog* dialog, QObject* watched)
{
    // The type test comes first because it makes the cast valid. window() is the top-level window,
    // so a message box opened over the dialog does not match.
    return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == dialog;
}

bool OptionsTabKey(platform::ui::TabStrip* tabs, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is ignored, but otherwise Ctrl must be the only modifier, so Ctrl+Shift+Tab
    // is not handled here.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() != Qt::Key_Tab || mods != Qt::ControlModifier)
        return false;
    // Wraps from the last tab to the first: with 5 tabs, 2 goes to 3 and 5 goes to 1. The strip
    // needs at least one tab, as its count is the divisor.
    tabs->setSelectedIndex(tabs->selectedIndex() % tabs->count() + 1);
    return true;
}

void SelectTextOnFocus(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn)
        return;
    // Queued so that it runs after the current event: a mouse press that brought the focus would
    // otherwise place the cursor and undo the selection.
    if (auto* box = qobject_cast<QLineEdit*>(watched))
        QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
}

void NameOptionsControl(QWidget* control, const char* name, int textId)
{
    control->setObjectName(QString::fromLatin1(name));
    // An id of 0 or less leaves the control without a tag, so translating the window does not
    // touch its text.
    if (textId > 0)
        platform::ui::setTag(control, textId);
}

QGroupBox* OptionsFrame(QWidget* page, const char* name, int textId, const QRect& place)
{
    auto* box = OptionsControl<QGroupBox>(page, name, textId);
    box->setGeometry(place);
    return box;
}

QCheckBox* OptionsCheck(QWidget* parent, const char* name, int textId, int top, int width)
{
    auto* box = OptionsControl<QCheckBox>(parent, name, textId);
    box->setGeometry(12, top, width, 22);
    return box;
}

QLabel* OptionsSwatch(QWidget* parent, int index, const QRect& place)
{
    auto* swatch = new QLabel(parent);
    // Swatches share this name, which ClickedOptionsSwatch looks for; the "index" property tells
    // them apart.
    swatch->setObjectName(QStringLiteral("lblColorChange"));
    swatch->setProperty("index", index);
    swatch->setGeometry(place);
    // Without this the label would let its parent's background show through instead of filling in
    // its own palette colour.
    swatch->setAutoFillBackground(true);
    swatch->setFrameShape(QFrame::Box);
    return swatch;
}

int ClickedOptionsSwatch(QObject* watched, const QEvent* event)
{
    if (event->type() != QEvent::MouseButtonRelease || !qobject_cast<QLabel*>(watched) ||
        watched->objectName() != QLatin1String("lblColorChange"))
        return -1;
    // Tells a label without a number from swatch 0, since toInt gives 0 for both.
    bool numbered = false;
    const int index = watched->property("index").toInt(&numbered);
    return numbered ? index : -1;
}
