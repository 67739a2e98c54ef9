#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace platform::ui {
class ScriptedResponder;
}

namespace orvane::test {

// Walks every visible child of `top` and names what a user would see broken:
// a child outside its parent's area, a label or button whose text is cut
// (size hint against geometry, a pixel or two allowed), a visible "&" meant
// as a mnemonic ("&&" is a real ampersand). Empty when the window is sound.
QStringList LayoutProblems(const QWidget& top);

// Runs `layout` while `window` is hidden and shows it again at the same size,
// as at a first showing that brings no resize: what the window then shows
// is what that layout left.
void LayOutWhileHidden(QWidget& window, const std::function<void()>& layout);

// The folder the screenshots go to, under the test binary's folder.
QString ScreenshotFolder();
// Saves `widget` as it shows now to ScreenshotFolder()/`name`.png.
void SaveScreenshot(QWidget& widget, const QString& name);

// Walks the dialog (and each page of its tab strip, if it has one) and saves
// a screenshot of each page as `name`-N.png; the problems of all pages.
QStringList CheckDialogPages(QWidget& dialog, const QString& name);

// Opens the program's Options dialog through `open` (its menu item), checks
// and photographs its pages as `name`, then cancels it; a dialog that never
// opens is a problem too.
QStringList CheckOptionsDialog(platform::ui::ScriptedResponder& script, const std::function<void()>& open,
                               const QString& name);

// The main window as it shows (photographed as `name`-main) and then its
// Options dialog (as `name`-options-N): the problems of both.
QStringList CheckWindowAndOptions(QWidget& window, platform::ui::ScriptedResponder& script,
                                  const std::function<void()>& openOptions, const QString& name);

// Walks the main window at the size it shows now (photographed as
// `name`-main), then made larger and smaller (as `name`-larger and
// `name`-smaller), each problem prefixed by the size it showed at; the
// window gets its first size back.
QStringList CheckWindowSizes(QWidget& window, const QString& name);

} // namespace orvane::test
