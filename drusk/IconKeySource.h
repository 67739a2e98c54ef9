#pragma once

#include <QString>

namespace drusk {

// The fixed image keys of the icon strip.
inline const QString RootIconKey = QStringLiteral("a1");
inline const QString FolderClosedIconKey = QStringLiteral("a2");
inline const QString FolderOpenedIconKey = QStringLiteral("a3");
inline const QString CheckedIconKey = QStringLiteral("a4");
inline const QString UnCheckedIconKey = QStringLiteral("a5");
inline const QString SeparatorIconKey = QStringLiteral("a6");
inline const QString StartMenuIconKey = QStringLiteral("a7");
inline const QString HelpBreakIconKey = QStringLiteral("a8");
inline const QString CommentIconKey = QStringLiteral("a9");

// The icon strip as the catalogue and the menu document ask it: the key of a
// command code's own icon when the host's icon map holds the code (ignoring
// case), else CheckedIconKey or UnCheckedIconKey as blnTicked says.
class IconKeySource {
public:
    virtual ~IconKeySource() = default;
    virtual QString GetIconKey(const QString& strCode, bool blnTicked) const = 0;
};

} // namespace drusk
