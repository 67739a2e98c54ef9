/*
 * Finds widgets that stick out of their parent or cut their text, and returns each finding as one
 * line of text. LayoutProblems starts the recursive Walk, which appends to a single list passed
 * down by reference. The Check functions bring up a dialog page or a window size, measure it and
 * save a screenshot of the same state. Where they switch pages or sizes they let pending events
 * run before measuring, and put the first page or size back at the end.
 */
#include "testsupport/editor/LayoutCheck.h"

#include "platform/ui/controls.h"
#include "platform/ui/testing/scripted_responder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSize>
#include <QStatusBar>
#include <QWidget>

#include <algorithm>

namespace orvane::test {
namespace {

// Pixels forgiven in every comparison: text needing 102 in a width of 100 passes, 103 is reported.
constexpr int kSlack = 2;
constexpr int kPutAway = -10000;

QString NameOf(const QWidget& widget)
{
    const QString name = widget.objectName();
    return QStringLiteral("%1 '%2'").arg(QString::fromLatin1(widget.metaObject()->className()),
                                         name.isEmpty() ? QStringLiteral("?") : name);
}

// A single "&" shown as it is: one not doubled and not read as a mnemonic.
bool ShowsAmpersand(const QString& text, bool mnemonicShown)
{
    // With no mnemonic, "A & B" returns true at index 2, while "A && B" skips both characters and
    // returns false. Where mnemonics are read, a single "&" is passed over.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'&')
            continue;
        if (i + 1 < text.size() && text[i + 1] == u'&') {
            ++i; // "&&" shows one "&" as meant
            continue;
        }
        if (!mnemonicShown)
            return true;
    }
    return false;
}

// Inside a status bar the panels quote the document's own texts, "&"
// included, and a long one may run past its panel.
void Walk(const QWidget& parent, QStringList& problems, bool inStatusBar)
{
    const QRect area = parent.rect();
    for (QObject* object : parent.children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || child->isWindow() || !child->isVisible())
            continue;
        // A page put away far to the left or top is hidden the classic way.
        if (child->x() <= kPutAway || child->y() <= kPutAway)
            continue;
        // A child's geometry is in its parent's coordinates, as is rect(), so the two compare
        // directly. In a parent 100 wide, a child at x -2 may be 104 wide, not 105. An empty
        // geometry covers nothing and is skipped.
        const QRect geometry = child->geometry();
        if (!geometry.isEmpty() && !area.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(geometry))
            problems << QStringLiteral("%1 at (%2,%3 %4x%5) lies outside %6 (%7x%8)")
                            .arg(NameOf(*child))
                            .arg(geometry.x())
                            .arg(geometry.y())
                            .arg(geometry.width())
                            .arg(geometry.height())
                            .arg(NameOf(parent))
                            .arg(area.width())
                            .arg(area.height());
        QString text;
        bool mnemonicShown = false;
        // Leaving the text empty here skips the cut and "&" checks below; the bounds check above
        // has already run.
        if (inStatusBar) {
        } else if (auto* label = qobject_cast<QLabel*>(child)) {
            // Rich text is left out because its string holds markup, where "&" can begin an
            // entity. A QLabel reads "&" as a mnemonic only when it has a buddy.
            if (label->textFormat() != Qt::RichText && !Qt::mightBeRichText(label->text())) {
                text = label->text();
                mnemonicShown = label->buddy() != nullptr;
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            text = button->text();
            mnemonicShown = true;
        }
        if (!text.isEmpty()) {
            QSize hint = child->sizeHint();
            // A push button's hint holds the style's least width
            // and height (its frame margins); the text itself must fit.
            if (auto* push = qobject_cast<QPushButton*>(child)) {
                const QSize textSize = push->fontMetrics().size(Qt::TextShowMnemonic, text);
                // Text 40 wide beside a 16-pixel icon needs 40 + 16 + 4 + 6 = 66; without the
                // icon, 46.
                hint = {textSize.width() + (push->icon().isNull() ? 0 : push->iconSize().width() + 4) + 6,
                        std::max(textSize.height(), push->icon().isNull() ? 0 : push->iconSize().height()) + 2};
            }
            // A wrapping label breaks its lines to fit, so only its height can fall short, and
            // that is asked for at the width it has now.
            const bool wraps = qobject_cast<QLabel*>(child) && static_cast<QLabel*>(child)->wordWrap();
            if (hint.width() > child->width() + kSlack && !wraps)
                problems << QStringLiteral("%1 \"%2\" is cut: %3 wide, needs %4")
                                .arg(NameOf(*child), text)
                                .arg(child->width())
                                .arg(hint.width());
            const int needed = wraps ? child->heightForWidth(child->width()) : hint.height();
            if (needed > child->height() + kSlack)
                problems << QStringLiteral("%1 \"%2\" is cut: %3 high, needs %4")
                                .arg(NameOf(*child), text)
                                .arg(child->height())
                                .arg(needed);
            if (ShowsAmpersand(text, mnemonicShown))
                problems << QStringLiteral("%1 shows a literal \"&\": \"%2\"").arg(NameOf(*child), text);
        }
        // The flag stays set for everything below a status bar. A hidden or put-away child never
        // gets here, so its whole subtree is skipped.
        Walk(*child, problems, inStatusBar || qobject_cast<QStatusBar*>(child));
    }
}

} // namespace

QStringList LayoutProblems(const QWidget& top)
{
    QStringList problems;
    // Walk tests only children for being a status bar, so the top widget is tested here.
    Walk(top, problems, qobject_cast<const QStatusBar*>(&top) != nullptr);
    return problems;
}

QString ScreenshotFolder()
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    return folder;
}

void SaveScreenshot(QWidget& widget, const QString& name)
{
    widget.grab().save(ScreenshotFolder() + u'/' + name + QStringLiteral(".png"), "PNG");
}

QStringList CheckDialogPages(QWidget& dialog, const QString& name)
{
    QStringList problems;
    auto* tabs = dialog.findChild<platform::ui::TabStrip*>();
    // Pages count from 1. Without a tab strip the loop runs once, as page 1, and switches nothing.
    const int pages = tabs ? tabs->count() : 1;
    const int first = tabs ? tabs->selectedIndex() : 0;
    for (int page = 1; page <= pages; ++page) {
        if (tabs)
            tabs->setSelectedIndex(page);
        // Layout work posted by the page switch has to run first, or the walk would measure stale
        // geometry.
        QApplication::processEvents();
        for (const QString& problem : LayoutProblems(dialog))
            problems << QStringLiteral("page %1: %2").arg(page).arg(problem);
        SaveScreenshot(dialog, QStringLiteral("%1-%2").arg(name).arg(page));
    }
    // The dialog remembers its last page for the next opening: leave the first.
    if (tabs)
        tabs->setSelectedIndex(first);
    return problems;
}

QStringList CheckOptionsDialog(platform::ui::ScriptedResponder& script, const std::function<void()>& open,
                               const QString& name)
{
    // Starts out as the failure and is replaced by the handler, so this text is returned if the
    // handler never runs. The handler holds references to locals and must therefore run before
    // this function returns.
    QStringList problems{QStringLiteral("the Options dialog did not open")};
    script.expectDialog(QStringLiteral("frmOptions"), [&](QDialog& dialog) {
        problems = CheckDialogPages(dialog, name);
        dialog.reject();
    });
    open();
    return problems;
}

QStringList CheckWindowSizes(QWidget& window, const QString& name)
{
    QStringList problems;
    // A 1000x700 window shrinks to 800x560; with a minimum hint of 900x500 it becomes 900x560.
    const QSize first = window.size();
    // Smaller, yet not below what the window's own layout asks for.
    const QSize smaller = (first * 4 / 5).expandedTo(window.minimumSizeHint());
    const struct {
        QSize size;
        const char* suffix;
    } steps[] = {{first, "main"}, {first * 5 / 4, "larger"}, {smaller, "smaller"}};
    for (const auto& step : steps) {
        window.resize(step.size);
        QApplication::processEvents();
        // Read back from the window, which may not have taken the size asked for.
        const QString shown = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
        for (const QString& problem : LayoutProblems(window))
            problems << shown + QStringLiteral(": ") + problem;
        SaveScreenshot(window, name + u'-' + QLatin1String(step.suffix));
    }
    window.resize(first);
    QApplication::processEvents();
    return problems;
}

QStringList CheckWindowAndOptions(QWidget& window, platform::ui::ScriptedResponder& script,
                                  const std::function<void()>& openOptions, const QString& name)
{
    // Measures at once, without resizing or running events, so the caller must have the window
    // shown and settled.
    QStringList problems = LayoutProblems(window);
    SaveScreenshot(window, name + QStringLiteral("-main"));
    problems << CheckOptionsDialog(script, openOptions, name + QStringLiteral("-options"));
    return problems;
}

void LayOutWhileHidden(QWidget& window, const std::function<void()>& layout)
{
    window.hide();
    layout();
    window.show();
    QCoreApplication::processEvents();
}

} // namespace orvane::test
