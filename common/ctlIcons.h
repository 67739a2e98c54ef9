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
// The keys of the nine tree icons, for code that names them without an
// icon strip at hand (Drusk's catalogue and menu document).
struct IconStripKeys {
    static inline const QString Root = QStringLiteral("a1");
    static inline const QString FolderClosed = QStringLiteral("a2");
    static inline const QString FolderOpened = QStringLiteral("a3");
    static inline const QString Checked = QStringLiteral("a4");
    static inline const QString UnChecked = QStringLiteral("a5");
    static inline const QString Separator = QStringLiteral("a6");
    static inline const QString StartMenu = QStringLiteral("a7");
    static inline const QString HelpBreak = QStringLiteral("a8");
    static inline const QString Comment = QStringLiteral("a9");
};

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

    QString RootIconKey() const { return IconStripKeys::Root; }
    QString FolderOpenedIconKey() const { return IconStripKeys::FolderOpened; }
    QString FolderClosedIconKey() const { return IconStripKeys::FolderClosed; }
    QString CheckedIconKey() const { return IconStripKeys::Checked; }
    QString UnCheckedIconKey() const { return IconStripKeys::UnChecked; }
    QString SeparatorIconKey() const { return IconStripKeys::Separator; }
    QString StartMenuIconKey() const { return IconStripKeys::StartMenu; }
    QString HelpBreakIconKey() const { return IconStripKeys::HelpBreak; }
    QString CommentIconKey() const { return IconStripKeys::Comment; }

private:
    void LoadCommandIconMap(const QString& strLibrary);

    platform::ui::ImageList* ilsDefault16 = nullptr;
    platform::ui::ImageList* ilsDefault32 = nullptr;
    platform::ui::ImageList* ilsUserIcons = nullptr;
    QString m_IconPaths[10];
    cStringArray m_Commands;
    cStringArray m_IconKeys;
};
