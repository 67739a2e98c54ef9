#pragma once

#include <QColor>
#include <QString>
#include <QStringList>

#include "platform/ui/screen.h"

class QAction;
class QDialog;
class QFileDialog;
class QMenu;
class QWidget;

// Message boxes, input boxes and the common dialogs. Every one goes through
// the installed responder: real dialogs in the programs, a script in tests,
// so that nothing ever waits on a modal window nobody answers.
namespace platform::ui {

enum class Buttons { OK = 0, OKCancel = 1, AbortRetryIgnore = 2, YesNoCancel = 3, YesNo = 4, RetryCancel = 5 };
enum class MessageIcon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };
enum class Answer { OK = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

// Style flags of a message box as one number: buttons + icon + default
// button (0 first, 256 second, 512 third).
enum MessageStyle {
    DefaultButton1 = 0, DefaultButton2 = 256, DefaultButton3 = 512,
};

struct MessageRequest {
    QString text;
    QString title; // the program's title when empty
    Buttons buttons = Buttons::OK;
    MessageIcon icon = MessageIcon::None;
    int defaultButton = 1; // 1 to 3
};
// The buttons of a message box in their order, and the answer that closing it means.
QList<Answer> answersOf(Buttons buttons);
Answer cancelAnswerOf(Buttons buttons);

struct InputRequest {
    QString prompt;
    QString title;
    QString defaultText;
};
struct InputResult {
    bool accepted = false;
    QString text; // empty when cancelled
};

// Paths in requests and results are in Windows form; the dialogs show the host's files.
struct FileRequest {
    enum Kind { Open, Save };
    Kind kind = Open;
    QString title;
    // Pairs of description and patterns joined by "|": "Menus (*.mnu)|*.mnu|All files (*.*)|*.*".
    QString filter;
    int filterIndex = 1; // from 1
    QString initialFolder;
    QString fileName;
    QString defaultExtension;
    bool overwritePrompt = false;
    bool fileMustExist = false;
    bool pathMustExist = false;
    bool allowMultiSelect = false;
};
struct FileResult {
    bool accepted = false;
    QString fileName;      // the first file chosen
    QStringList fileNames; // all of them
    int filterIndex = 1;
};

struct ColorRequest {
    QColor initial;
    QString title;
};
struct ColorResult {
    bool accepted = false;
    QColor color;
};

struct FontRequest {
    FontSpec initial;
    QString title;
};
struct FontResult {
    bool accepted = false;
    FontSpec font;
};

struct FolderRequest {
    QString title;
    QString initialFolder;
};
struct FolderResult {
    bool accepted = false;
    QString folder;
};

class Responder {
public:
    virtual ~Responder() = default;
    virtual Answer message(const MessageRequest& request) = 0;
    virtual InputResult input(const InputRequest& request) = 0;
    virtual FileResult file(const FileRequest& request) = 0;
    virtual ColorResult color(const ColorRequest& request) = 0;
    virtual FontResult font(const FontRequest& request) = 0;
    virtual FolderResult folder(const FolderRequest& request) = 0;
    // A pop-up menu at a screen position; returns the chosen item (already
    // triggered, as a menu does), none when the menu was closed.
    virtual QAction* popup(QMenu* menu, const QPoint& globalPos) = 0;
    // One of the program's own dialogs shown modally: on screen it runs until
    // it hides (exec()); returns its result code (QDialog::Accepted or
    // Rejected, or what done() gave).
    virtual int modal(QDialog* dialog);
};

// Real Qt dialogs, parented to the active window.
class DialogResponder : public Responder {
public:
    Answer message(const MessageRequest& request) override;
    InputResult input(const InputRequest& request) override;
    FileResult file(const FileRequest& request) override;
    ColorResult color(const ColorRequest& request) override;
    FontResult font(const FontRequest& request) override;
    FolderResult folder(const FolderRequest& request) override;
    QAction* popup(QMenu* menu, const QPoint& globalPos) override;
};

// The responder in use (the dialog responder unless another is installed).
Responder& responder();
// Installs a responder (none: the dialog responder); returns the previous one.
Responder* setResponder(Responder* r);

// The program's title, used when a request names none.
QString programTitle();
void setProgramTitle(const QString& title);

// Shorthands through the responder.
Answer msgBox(const QString& text, int style = 0, const QString& title = {});
Answer msgBox(const QString& text, Buttons buttons, MessageIcon icon = MessageIcon::None,
              int defaultButton = 1, const QString& title = {});
InputResult inputBox(const QString& prompt, const QString& title = {},
                     const QString& defaultText = {});
FileResult showOpen(const FileRequest& request);
FileResult showSave(const FileRequest& request);
ColorResult showColor(const ColorRequest& request);
FontResult showFont(const FontRequest& request);
FolderResult browseForFolder(const FolderRequest& request);
int showModal(QDialog* dialog);

// Prepares the folder dialog the dialog responder shows: folders of the file
// system only, the request's title (the program's when empty), the start
// folder selected inside its parent when it exists.
void setUpFolderDialog(QFileDialog& dlg, const FolderRequest& request);

// Prepares the file dialog the dialog responder shows: the request's kind,
// title, filters, start folder and file name, names found ignoring case.
void setUpFileDialog(QFileDialog& dlg, const FileRequest& request);

// Converts a "description|patterns|..." filter to Qt's name filters, with the
// Windows meaning of "*.*" (every file, with a dot or without).
QStringList qtFilters(const QString& filter);

} // namespace platform::ui
