#pragma once

#include "qorrin/mMenuDocument.h"

#include <QString>
#include <QStringList>

#include <optional>

// The button clipboard text: the host's text form of one button bar button,
// by which command items travel between Qorrin, the host's button bars and
// the button-bar editor.
namespace qorrin {

inline const QString ButtonTextMarker = QStringLiteral("TOTALCMD#BAR#DATA");

// The icon line of a start-menu or directory-menu item, which keeps no icon
// of its own: a folder link shows the host's folder picture, any other
// command the program it names.
QString ButtonIconLine(const QString& cmd);

// The text of the record's command: the marker, command, parameters, icon,
// tooltip, start path, window state and "-1", each line ending in CR LF.
// nodeText is the caption the tree shows (the tooltip of modes 1 and 2).
QString ComposeButtonText(const MenuItemRecord& record, int mode, const QString& nodeText);

// The lines of a button text; none when the text does not begin with the
// marker line (letter case ignored).
std::optional<QStringList> SplitButtonText(const QString& text);

// Stores lines 1 to 6 that the text has into the record (command,
// parameters, icon, tooltip, start path, window state); a missing line
// leaves its value. A tooltip left absent or empty becomes the command's
// file name.
void ApplyButtonLines(MenuItemRecord& record, const QStringList& lines);

} // namespace qorrin
