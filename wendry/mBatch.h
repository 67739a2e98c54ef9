#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include "platform/core/result.h"

#include <functional>
#include <optional>

namespace wendry {

class cSectionsData;

// The batch mode: any command line makes Wendry empty chosen history
// sections into a dated backup file instead of opening its editor.
//
// The job never loses data: the paths and the backup folder are checked
// first, and a settings file whose last save was cut off stops the job with
// the file and its backup left as they are; with r the host is closed
// before any section is read, so that its last writes are in them; the
// backup is written atomically (the old bytes plus the new block, or a new
// file); only then are the sections deleted, and the files put on disk and
// checked. A backup that cannot be written stops the job before anything is
// cleared. With r the host is started again at the end, also after a
// failure.

// The switches of one command line; a later one of a name overrides an
// earlier one.
struct BatchCommandLine {
    std::optional<QString> wincmd;   // i=
    std::optional<QString> wcxftp;   // f=
    std::optional<QString> sections; // s=: "all" or numbers joined by ";"
    std::optional<QString> backup;   // b=
    qint64 sizeLimit = 67108864;     // m=, never below 65536
    bool restart = false;            // r
    bool overwrite = false;          // o
};

// The least size limit of the backup file.
inline constexpr qint64 MinimumBackupLimit = 65536;
// The stand-by FTP settings file's name and the filter of its open dialog.
inline const QString StandbyWcxftpName = QStringLiteral("wcx_ftp.ini");
inline constexpr int WcxftpDialogFilter = 1;

// Reads the program's arguments one element at a time, joined switches taken
// apart ("/s=all/b=C:\h.txt" is "/s=all" and "/b=C:\h.txt"): an element that
// begins with "/" is a switch when the text after it (blanks around it
// removed) is "r" or "o", or begins with "i=", "f=", "s=", "b=" or "m="
// (ignoring case); its value is the rest, blanks around it removed, quotes
// kept. Everything else is ignored.
BatchCommandLine ParseBatchCommandLine(const QStringList& arguments);

// Runs the job the arguments describe. False when there are none (the
// editor opens as usual); true when a job ran or stopped with a message.
bool ProcessCommandLine(const QStringList& arguments, const cSectionsData& sections);

// 0 when the last job did all it was asked; 1 when it stopped or failed
// (every such failure was shown and written to standard error).
int BatchExitStatus();

// The section's block for the backup file, from the file that holds it:
// "[name]", each line as the file holds it, an empty line; each line ended
// by CR LF. Empty text when the section has no lines.
QString GetSectionAsText(const QString& strSection, const QString& strFile);

// The whole block one job adds to the backup file: the dated header, the
// sections' text, the closing line.
QString BackupBlock(const QString& strText, const QDateTime& when);

// Adds the block to the backup file atomically: to its old bytes in their
// encoding (ANSI, UTF-8 after a UTF-8 mark, UTF-16 LE after its mark), or as
// a new file when blnReplace is set, the file is missing or empty, or its size has
// reached lngSizeLimit: ANSI when the code page holds the block, else UTF-8
// with its mark. A block an ANSI file cannot hold is refused, as is every
// failed read or write; the old file is then untouched.
platform::Result<> WriteBackupBlock(const QString& strPath, const QString& strBlock, bool blnReplace,
                                    qint64 lngSizeLimit);

// The clock of the backup's date; tests fix it. An empty function restores
// the system's local time.
void SetBatchClock(std::function<QDateTime()> clock);

} // namespace wendry
