#pragma once

#include <QString>
#include <QStringList>

#include "platform/core/result.h"

// Starting programs and opening documents. A program is always given as a
// path and an argument list and started without a shell, so no path or value
// can add switches or commands of its own.
namespace platform::process {

// Splits a Windows command text (as host files store them) into its
// elements by the rules Windows programs apply to their command line:
// blanks and tabs separate, double quotes group, 2n backslashes before a
// quote give n backslashes and a grouping quote, 2n+1 give n backslashes and
// a literal quote, other backslashes are literal. The first element is the
// program and follows the program-name rule: quoted up to the next quote, or
// up to the first blank, backslashes never special. Blanks before it are
// skipped; an empty text gives no elements.
QStringList splitCommandLine(const QString& commandLine);

// The same rules for a text of arguments only (no program name in front).
QStringList splitArguments(const QString& arguments);

// True for a Windows program: the extension .exe, .com, .bat or .cmd (any case),
// or a file that begins with the "MZ" mark of Windows executables.
bool isWindowsExecutable(const QString& hostPath);

// Starts the program at a Windows-form path with exactly these arguments and
// does not wait for it. A Windows program runs through Wine (found on PATH)
// and gets its own path in Windows form; when Wine is missing the result
// says so. The working folder (Windows form) is optional. On success
// *processId (when given) is the started process's id.
Result<> startProgram(const QString& windowsProgramPath, const QStringList& arguments,
                    const QString& windowsWorkingFolder = QString(), qint64* processId = nullptr);

// Opens a document (Windows-form path) or a web address with the desktop's
// associated program (xdg-open). Fails when the document is missing or
// nothing can open it.
Result<> openDocument(const QString& windowsPathOrUrl);

} // namespace platform::process
