/*
 * Asks the user through modal dialogs for messages, text, files, folders, colours, fonts and menu
 * choices. The free functions near the end build or adjust a request and hand it to responder(),
 * which is the installed Responder or else a built-in DialogResponder showing Qt dialogs. File and
 * folder paths are turned from Windows form into the host's before a dialog sees them, and back in
 * the result. The installed responder and the program title are plain globals, so calls belong on
 * the GUI thread.
 */
#include "platform/ui/responder.h"

#include <QDialog>

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>

#include "platform/core/paths.h"

namespace platform::ui {

namespace {

// Not owned: whoever installs a responder keeps it alive until another takes its place. Null means
// the built-in dialogs.
Responder* g_installed = nullptr;
QString g_title;

// Looked up anew for each dialog, so one opened from another dialog is parented to that one; null
// when no window of the program is active.
QWidget* dialogParent()
{
    return QApplication::activeWindow();
}

QString titleOr(const QString& title)
{
    return title.isEmpty() ? programTitle() : title;
}

QMessageBox::StandardButton standardButton(Answer a)
{
    switch (a) {
    case Answer::OK: return QMessageBox::Ok;
    case Answer::Cancel: return QMessageBox::Cancel;
    case Answer::Abort: return QMessageBox::Abort;
    case Answer::Retry: return QMessageBox::Retry;
    case Answer::Ignore: return QMessageBox::Ignore;
    case Answer::Yes: return QMessageBox::Yes;
    case Answer::No: return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// A Windows-form folder or file for a dialog; a bare file name stays as it is.
QString hostForm(const QString& windowsPath)
{
    if (windowsPath.isEmpty() || !(windowsPath.contains(QLatin1Char('\\')) || windowsPath.contains(QLatin1Char(':'))))
        return windowsPath;
    // A path that cannot be converted becomes an empty string, which setUpFileDialog treats as no
    // start folder.
    return platform::toHostPath(windowsPath).value_or(QString());
}

} // namespace

// MessageRequest::defaultButton counts along this list from 1, so 2 with YesNoCancel means No. The
// platform may lay the buttons out in another order on screen.
QList<Answer> answersOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::OK: return {Answer::OK};
    case Buttons::OKCancel: return {Answer::OK, Answer::Cancel};
    case Buttons::AbortRetryIgnore: return {Answer::Abort, Answer::Retry, Answer::Ignore};
    case Buttons::YesNoCancel: return {Answer::Yes, Answer::No, Answer::Cancel};
    case Buttons::YesNo: return {Answer::Yes, Answer::No};
    case Buttons::RetryCancel: return {Answer::Retry, Answer::Cancel};
    }
    return {Answer::OK};
}

// The result must be in answersOf() of the same set, because message() makes it the escape button
// and the box has to hold that button. The default case covers the three sets with a Cancel
// button.
Answer cancelAnswerOf(Buttons buttons)
{
    switch (buttons) {
    case Buttons::OK: return Answer::OK;
    case Buttons::YesNo: return Answer::No;
    case Buttons::AbortRetryIgnore: return Answer::Abort;
    default: return Answer::Cancel;
    }
}

Answer DialogResponder::message(const MessageRequest& request)
{
    QMessageBox box(dialogParent());
    box.setWindowTitle(titleOr(request.title));
    box.setText(request.text);
    switch (request.icon) {
    case MessageIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::None: break;
    }
    const QList<Answer> answers = answersOf(request.buttons);
    for (int i = 0; i < answers.size(); ++i) {
        QPushButton* b = box.addButton(standardButton(answers[i]));
        if (i + 1 == request.defaultButton)
            box.setDefaultButton(b);
    }
    box.setEscapeButton(standardButton(cancelAnswerOf(request.buttons)));
    box.exec();
    // The clicked button is turned back into an Answer by comparing standard buttons. If none
    // matches, the box counts as closed without a choice and gives the cancel answer.
    const auto clicked = box.standardButton(box.clickedButton());
    for (Answer a : answers)
        if (standardButton(a) == clicked)
            return a;
    return cancelAnswerOf(request.buttons);
}

InputResult DialogResponder::input(const InputRequest& request)
{
    bool ok = false;
    // Only ok tells cancelling from an empty entry: OK on an empty field gives accepted with empty
    // text.
    const QString text = QInputDialog::getText(dialogParent(), titleOr(request.title),
                                               request.prompt, QLineEdit::Normal,
                                               request.defaultText, &ok);
    return ok ? InputResult{true, text} : InputResult{};
}

// Takes the parts in pairs, so a last description without patterns is dropped and an empty filter
// gives an empty list. "Text|*.txt;*.ini" becomes "Text (*.txt *.ini)", and "All files (*.*)|*.*"
// becomes "All files (*)".
QStringList qtFilters(const QString& filter)
{
    auto spaced = [](QString patterns) { return patterns.replace(QLatin1Char(';'), QLatin1Char(' ')).simplified(); };
    QStringList out;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = spaced(parts[i + 1]).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // On Windows "*.*" matches every name, with a dot or without; Qt's
        // "*.*" would hide every file without one.
        for (QString& pattern : patterns) {
            if (pattern == QLatin1String("*.*"))
                pattern = QStringLiteral("*");
        }
        const QString qtPatterns = patterns.join(QLatin1Char(' '));
        // Qt takes the patterns from the description's last parentheses, split
        // at blanks: a description showing the patterns gets Qt's form of them,
        // any other gets them added.
        const QString& description = parts[i];
        // Only parentheses at the very end count as showing the patterns: "Menus (*.mnu)" gives
        // "*.mnu", while "Files (old) list" gives nothing and gets its patterns added.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        const QString shown = open >= 0 && description.endsWith(QLatin1Char(')'))
                                  ? description.mid(open + 1, description.size() - open - 2)
                                  : QString();
        if (!shown.isEmpty() && shown == qtPatterns)
            out << description;
        else if (!shown.isEmpty() && spaced(shown) == spaced(parts[i + 1]))
            out << description.left(open) + "(" + qtPatterns + ")";
        else
            out << description + " (" + qtPatterns + ")";
    }
    return out;
}

namespace {

// The host form of a path the file system holds in another case (Windows
// names ignore it); a path it does not hold at all stays as given.
QString foundHostForm(const QString& windowsPath)
{
    const QString found = platform::resolveHostPath(windowsPath).value_or(QString());
    return !found.isEmpty() && QFileInfo::exists(found) ? found : hostForm(windowsPath);
}

} // namespace

// Prepares the dialog but does not run it; file() does that. The start folder is set before the
// file name, since a bare name is looked up in the dialog's current directory.
void setUpFileDialog(QFileDialog& dlg, const FileRequest& request)
{
    dlg.setWindowTitle(titleOr(request.title));
    const QString folder = request.initialFolder.isEmpty() ? QString() : foundHostForm(request.initialFolder);
    if (!folder.isEmpty())
        dlg.setDirectory(folder);
    const QStringList filters = qtFilters(request.filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        dlg.selectNameFilter(filters.value(std::max(0, request.filterIndex - 1)));
    }
    if (request.kind == FileRequest::Save) {
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        if (!request.overwritePrompt)
            dlg.setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dlg.setAcceptMode(QFileDialog::AcceptOpen);
        // Multiple selection wins over fileMustExist, as ExistingFiles already takes only files
        // that exist. AnyFile lets the user type a new name.
        dlg.setFileMode(request.allowMultiSelect ? QFileDialog::ExistingFiles
                                                 : request.fileMustExist ? QFileDialog::ExistingFile
                                                                         : QFileDialog::AnyFile);
    }
    if (!request.defaultExtension.isEmpty())
        dlg.setDefaultSuffix(request.defaultExtension);
    if (request.fileName.isEmpty())
        return;
    // A bare name offered as "Wcx_ftp.ini" selects the folder's "wcx_ftp.ini",
    // so Open takes it as typed, as on Windows.
    const bool bare = !request.fileName.contains(QLatin1Char('\\')) && !request.fileName.contains(QLatin1Char(':'));
    if (bare && !request.initialFolder.isEmpty()) {
        QString inFolder = request.initialFolder;
        if (!inFolder.endsWith(QLatin1Char('\\')))
            inFolder += QLatin1Char('\\');
        const QString found = foundHostForm(inFolder + request.fileName);
        // Only the name is handed over, in the case the file system holds, as the directory is set
        // above. A file not found is offered as requested.
        dlg.selectFile(QFileInfo::exists(found) ? QFileInfo(found).fileName() : request.fileName);
        return;
    }
    dlg.selectFile(bare ? request.fileName : foundHostForm(request.fileName));
}

FileResult DialogResponder::file(const FileRequest& request)
{
    QFileDialog dlg(dialogParent());
    setUpFileDialog(dlg, request);
    FileResult r;
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return r;
    r.accepted = true;
    for (const QString& f : dlg.selectedFiles())
        r.fileNames << platform::toWindowsPath(f);
    r.fileName = r.fileNames.first();
    // The third filter is found at 2 and gives 3. One not in the list is found at -1, which is
    // raised to 0 and gives 1.
    r.filterIndex = std::max<qsizetype>(0, dlg.nameFilters().indexOf(dlg.selectedNameFilter())) + 1;
    return r;
}

ColorResult DialogResponder::color(const ColorRequest& request)
{
    const QColor c = QColorDialog::getColor(request.initial, dialogParent(), titleOr(request.title));
    return c.isValid() ? ColorResult{true, c} : ColorResult{};
}

FontResult DialogResponder::font(const FontRequest& request)
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, toQFont(request.initial), dialogParent(),
                                         titleOr(request.title));
    if (!ok)
        return {};
    // QFont holds no character set, so the requested one is carried over into the result.
    return {true, fromQFont(f, request.initial.charset)};
}

void setUpFolderDialog(QFileDialog& dlg, const FolderRequest& request)
{
    dlg.setWindowTitle(titleOr(request.title));
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::Directory);
    dlg.setOption(QFileDialog::ShowDirsOnly);
    // The start folder is shown selected inside its parent; one that does
    // not exist opens the dialog without a selection.
    if (request.initialFolder.isEmpty() || !platform::folderExists(request.initialFolder))
        return;
    const QString host = platform::resolveHostPath(request.initialFolder).value_or(QString());
    const QFileInfo info(host);
    if (host.isEmpty())
        return;
    if (info.isRoot()) {
        dlg.setDirectory(host);
        return;
    }
    // For /home/data the dialog opens /home with data selected.
    dlg.setDirectory(info.absolutePath());
    dlg.selectFile(info.fileName());
}

FolderResult DialogResponder::folder(const FolderRequest& request)
{
    QFileDialog dlg(dialogParent());
    setUpFolderDialog(dlg, request);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    const QString dir = dlg.selectedFiles().constFirst();
    return dir.isEmpty() ? FolderResult{} : FolderResult{true, platform::toWindowsPath(dir)};
}

QAction* DialogResponder::popup(QMenu* menu, const QPoint& globalPos)
{
    return menu->exec(globalPos);
}

// The one request with a default body: a responder that does not override it runs the dialog for
// real, so one that must not wait for a user has to override it.
int Responder::modal(QDialog* dialog)
{
    return dialog->exec();
}

int showModal(QDialog* dialog)
{
    return responder().modal(dialog);
}

Responder& responder()
{
    static DialogResponder dialogs;
    return g_installed ? *g_installed : dialogs;
}

// Returns null when the built-in dialogs were in use. Passing the returned pointer back restores
// the earlier state either way.
Responder* setResponder(Responder* r)
{
    Responder* old = g_installed;
    g_installed = r;
    return old;
}

QString programTitle()
{
    return g_title.isEmpty() ? QApplication::applicationName() : g_title;
}

void setProgramTitle(const QString& title)
{
    g_title = title;
}

// Style 292 is 4 + 32 + 256: the low four bits give 4, the Yes and No buttons; the bits of 0x70
// give 32, the question icon; the bits of 0x300 give 1, so the second button is the default.
Answer msgBox(const QString& text, int style, const QString& title)
{
    MessageRequest r;
    r.text = text;
    r.title = titleOr(title);
    const int b = style & 0xf;
    r.buttons = b <= 5 ? Buttons(b) : Buttons::OK;
    const int icon = style & 0x70;
    // Compared value by value, because the mask also lets through numbers such as 80 that name no
    // icon.
    r.icon = icon == 16 || icon == 32 || icon == 48 || icon == 64 ? MessageIcon(icon)
                                                                 : MessageIcon::None;
    r.defaultButton = ((style & 0x300) >> 8) + 1;
    return responder().message(r);
}

Answer msgBox(const QString& text, Buttons buttons, MessageIcon icon, int defaultButton,
              const QString& title)
{
    return responder().message({text, titleOr(title), buttons, icon, defaultButton});
}

InputResult inputBox(const QString& prompt, const QString& title, const QString& defaultText)
{
    return responder().input({prompt, titleOr(title), defaultText});
}

// The kind is set on a copy, so the caller's request stays unchanged and whatever kind it held is
// ignored.
FileResult showOpen(const FileRequest& request)
{
    FileRequest r = request;
    r.kind = FileRequest::Open;
    return responder().file(r);
}

FileResult showSave(const FileRequest& request)
{
    FileRequest r = request;
    r.kind = FileRequest::Save;
    return responder().file(r);
}

ColorResult showColor(const ColorRequest& request) { return responder().color(request); }
FontResult showFont(const FontRequest& request) { return responder().font(request); }
FolderResult browseForFolder(const FolderRequest& request) { return responder().folder(request); }

} // namespace platform::ui
