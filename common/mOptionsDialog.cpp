#include "common/mOptionsDialog.h"

#include "common/ProgramServices.h"
#include "common/cCommonDialog.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QMetaObject>
#include <QWidget>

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
    for (QWidget* page : dialog->findChildren<QWidget*>(QStringLiteral("picOptions")))
        pages.insert(page->property("index").toInt(), page);

    const int selected = tabs->selectedIndex() - 1;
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
    platform::ui::setTag(dialog, 1001);
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
}

platform::ui::TabStrip* BuildOptionsTabs(QDialog* dialog, std::array<QWidget*, 5>& pages, int pageHeight)
{
    const int w = dialog->width();
    auto* tabs = new platform::ui::TabStrip(dialog);
    tabs->setObjectName(QStringLiteral("tbsOptions"));
    tabs->setGeometry(8, 8, w - 16, 24);
    for (int i = 0; i < int(pages.size()); ++i) {
        const int text = 1002 + i;
        tabs->addTab(0, QString(), QString::number(text));
        tabs->setTabTag(i + 1, text);
        QWidget* page = new QWidget(dialog);
        page->setObjectName(QStringLiteral("picOptions"));
        page->setProperty("index", i);
        page->setGeometry(16, 40, w - 32, pageHeight);
        pages[size_t(i)] = page;
    }
    return tabs;
}

bool IsOptionsDialogEvent(const QDialog* dialog, QObject* watched)
{
    return watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == dialog;
}

bool OptionsTabKey(platform::ui::TabStrip* tabs, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() != Qt::Key_Tab || mods != Qt::ControlModifier)
        return false;
    tabs->setSelectedIndex(tabs->selectedIndex() % tabs->count() + 1);
    return true;
}

void SelectTextOnFocus(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::FocusIn)
        return;
    if (auto* box = qobject_cast<QLineEdit*>(watched))
        QMetaObject::invokeMethod(box, &QLineEdit::selectAll, Qt::QueuedConnection);
}

QGroupBox* OptionsFrame(QWidget* page, const char* name, int textId, const QRect& place)
{
    auto* box = new QGroupBox(page);
    box->setObjectName(QString::fromLatin1(name));
    if (textId > 0)
        platform::ui::setTag(box, textId);
    box->setGeometry(place);
    return box;
}

QCheckBox* OptionsCheck(QWidget* parent, const char* name, int textId, int top, int width)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    if (textId > 0)
        platform::ui::setTag(box, textId);
    box->setGeometry(12, top, width, 22);
    return box;
}

QLabel* OptionsSwatch(QWidget* parent, int index, const QRect& place)
{
    auto* swatch = new QLabel(parent);
    swatch->setObjectName(QStringLiteral("lblColorChange"));
    swatch->setProperty("index", index);
    swatch->setGeometry(place);
    swatch->setAutoFillBackground(true);
    swatch->setFrameShape(QFrame::Box);
    return swatch;
}
