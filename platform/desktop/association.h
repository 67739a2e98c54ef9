#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

#include "platform/core/result.h"

// File associations on the freedesktop.org desktop: the running program
// becomes the one that opens files of some types. For each association:
//  - a shared-mime-info package $XDG_DATA_HOME/mime/packages/<id>.xml that
//    declares the types the system does not know a glob of yet (a glob the
//    system already gives a type keeps that type; only its default changes),
//    then update-mime-database on that folder;
//  - the desktop entry $XDG_DATA_HOME/applications/<id>.desktop that starts
//    the running program with the file, its icon as <id>.png beside it, then
//    update-desktop-database on that folder;
//  - the entry at the front of each type's list in [Default Applications] of
//    $XDG_CONFIG_HOME/mimeapps.list, changed in place (every other byte
//    stays) under the file's lock.
// The desktop entry keeps a record of what was added to mimeapps.list (the
// section, the file itself), so that removal takes out exactly that. The
// system tools run without a shell; a missing or failing one does not undo
// the files, it is named in the note that comes back.
namespace platform::desktop {

struct FileType {
    QString mimeType; // ours, e.g. "application/x-orvane-tc-menu"
    QString glob;     // "*.mnu"
    QString comment;  // the type's description
};

struct Association {
    QString id;            // the desktop entry's name without ".desktop"
    QString name;          // Name= of the entry
    QStringList arguments; // after the program; "%f" stands for the file
    // The picture written as <id>.png beside the entry, asked for only when
    // the entry is written; none, or a null picture: no Icon=.
    std::function<QImage()> icon;
    bool hidden = true;    // kept out of the desktop's menus (NoDisplay)
    std::vector<FileType> types;
};

// Makes or renews the association. The value is a note for the user, empty
// when everything was done; a failure leaves nothing of this call behind
// (a mimeapps.list that cannot be written is found before anything is).
Result<QString> associate(const Association& association);

// Takes out what associate added: our entry in each default list (the list
// as it was before), the section or the file when associate made them and
// nothing else is in them, the entry, its icon and the package. The value is
// a note as for associate.
Result<QString> dissociate(const Association& association);

// Whether the desktop entry is there and starts the running program as this
// association would; its picture and the user's choice of default are not
// looked at.
bool isAssociated(const Association& association);

// The type that the shared-mime-info databases in $XDG_DATA_DIRS (and
// $XDG_DATA_HOME) give a glob, other than `ours`; empty when none does.
QString systemTypeOfGlob(const QString& glob, const QString& ours);

} // namespace platform::desktop
