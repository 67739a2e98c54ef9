#pragma once

#include <QString>

#include <optional>

// A save that writes a host file in place (a file with other names, one of
// another owner, one in a folder that takes no new file) keeps the file's old
// content in a backup until the new content is whole on the disk. A save cut
// off there (a crash, a kill, a logout, a power loss) leaves the backup, and
// the file may be torn. Every editor looks for such a backup where it opens a
// host file it may write, before it reads the file.

struct CutOffSave {
    QString File;   // the file, as the editor names it
    QString Backup; // the newest backup its cut-off saves left, in Windows form
};

// The backup the file's last save left when it was cut off; none when there is
// none (or a save of it is running now).
std::optional<CutOffSave> FindCutOffSave(const QString& strFile);

// What the user is told: the file, that its last save was cut off, and where
// its content from before that save is kept.
QString CutOffSaveText(const CutOffSave& found);

// For a window editor, before it reads the file: when its last save was cut
// off, says so, names the backup and asks whether to put it back. Yes puts it
// back (the backup goes once the file is whole again; a failure is told with
// its reason and the backup stays); No leaves the file and the backup as they
// are, and the next open asks again.
void OfferCutOffSaveRestore(const QString& strFile);
