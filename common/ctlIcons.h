#pragma once

#include <QObject>
#include <QString>

#include "common/cStringArray.h"
#include "platform/core/result.h"

namespace platform::ui {
class ImageList;
} // namespace platform::ui

// Drusk's icon strip: the image list its menu tree and command list take
// their pictures from. Nine tree icons "a1" to "a9" (built in, or pictures
// the user chose, Icon1 to Icon9 of the section "Drusk") and the host's
// command icons "b0", "b1", ... from its icon library, with the map from a
// command number to its icon key. Its settings come from the program
// (ProgramServices::IconStrip). Detach ImageList from every tree and list
// before ReadIcons, LoadWCMICONS or GetIcons, and attach it again after.
class ctlIcons : public QObject {
    Q_OBJECT
public:
    explicit ctlIcons(QObject* parent = nullptr);

    platform::ui::ImageList* ImageList = nullptr;
    platform::ui::ImageList* Default16 = nullptr;
    platform::ui::ImageList* Default32 = nullptr;

    // Fills ImageList with the nine tree icons of the size in use.
    void ReadIcons();
    // Clears the target and fills it with the nine tree icons of that size.
    void GetIcons(platform::ui::ImageList* target, int lngSize, bool blnUseDefault);
    // Reads the host's icon map and adds its command icons to ImageList.
    void LoadWCMICONS();
    // The picture key of a command: its icon from the map, else "a4"
    // (checked) or "a5".
    QString GetIconKey(const QString& strCommand, bool blnChecked) const;
    // Writes Icon1 to Icon9 in their stored form.
    void SaveIconPaths();
    // Keeps a picture path for tree icon lngIndex (0 to 9).
    platform::Result<> SetIconPath(int lngIndex, const QString& strPath);
    // The path kept for tree icon lngIndex (0 to 9); empty outside.
    QString IconPath(int lngIndex) const;

    QString RootIconKey() const { return QStringLiteral("a1"); }
    QString FolderOpenedIconKey() const { return QStringLiteral("a3"); }
    QString FolderClosedIconKey() const { return QStringLiteral("a2"); }
    QString CheckedIconKey() const { return QStringLiteral("a4"); }
    QString UnCheckedIconKey() const { return QStringLiteral("a5"); }
    QString SeparatorIconKey() const { return QStringLiteral("a6"); }
    QString StartMenuIconKey() const { return QStringLiteral("a7"); }
    QString HelpBreakIconKey() const { return QStringLiteral("a8"); }
    QString CommentIconKey() const { return QStringLiteral("a9"); }

private:
    void LoadCommandIconMap(const QString& strLibrary);

    platform::ui::ImageList* ilsDefault16 = nullptr;
    platform::ui::ImageList* ilsDefault32 = nullptr;
    platform::ui::ImageList* ilsUserIcons = nullptr;
    QString m_IconPaths[10];
    cStringArray m_Commands;
    cStringArray m_IconKeys;
};
