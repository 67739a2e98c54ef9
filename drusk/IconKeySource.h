#pragma once

#include <QString>

#include "common/ctlIcons.h"

namespace drusk {

// The fixed image keys of the icon strip (common's ctlIcons).
inline const QString& RootIconKey = IconStripKeys::Root;
inline const QString& FolderClosedIconKey = IconStripKeys::FolderClosed;
inline const QString& FolderOpenedIconKey = IconStripKeys::FolderOpened;
inline const QString& CheckedIconKey = IconStripKeys::Checked;
inline const QString& UnCheckedIconKey = IconStripKeys::UnChecked;
inline const QString& SeparatorIconKey = IconStripKeys::Separator;
inline const QString& StartMenuIconKey = IconStripKeys::StartMenu;
inline const QString& HelpBreakIconKey = IconStripKeys::HelpBreak;
inline const QString& CommentIconKey = IconStripKeys::Comment;

// The icon strip as the catalogue and the menu document ask it: the key of a
// command code's own icon when the host's icon map holds the code (ignoring
// case), else CheckedIconKey or UnCheckedIconKey as blnTicked says.
class IconKeySource {
public:
    virtual ~IconKeySource() = default;
    virtual QString GetIconKey(const QString& strCode, bool blnTicked) const = 0;
};

} // namespace drusk
