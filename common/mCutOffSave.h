#pragma once

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

// A save that writes a host file in place (a file with other names, one of
// another owner, one in a folder that takes no new file) keeps the file's old
// content in a backup until the new content is whole on the disk. A save cut
// off there (a crash, a kill, a logout, a power loss) leaves the backup, and
// the file may be torn. Every program that writes a file looks for such a
// backup where it opens the file, before it reads or judges it. Only the
// user's own backups that hold something the file lacks are found: a save
// that finished, or never touched the file, leaves nothing to put back, and
// a later save that succeeded retires the backups of earlier ones.

struct CutOffBackup {
    QString Path;   // Windows form
    QDateTime Made; // when its save began
};

struct CutOffSave {
    QString File;   // the file, as the editor names it
    QString Backup; // the newest backup, in Windows form
    // Every backup its cut-off saves left, the newest first.
    std::vector<CutOffBackup> Backups;
};

// The backups the file's last saves left when they were cut off; none when
// there is none (or a save of it is running now).
std::optional<CutOffSave> FindCutOffSave(const QString& strFile);

// What the user is told: the file, that its last save (or saves) was cut
// off, and where its content from before each one is kept, with the time
// each began.
QString CutOffSaveText(const CutOffSave& found);

// For a window editor, before it reads the file: when its last save was cut
// off, says so, names the backup and asks whether to put it back; with
// several backups, asks about each in turn, the newest first, until the user
// chooses one. Yes puts it back (the backups go once the file is whole again;
// a failure is told with its reason and the backups stay); No to every one
// leaves the file and the backups as they are: the next open asks again,
// and the next save of the file retires them, as the question says.
void OfferCutOffSaveRestore(const QString& strFile);
