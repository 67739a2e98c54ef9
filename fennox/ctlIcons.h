#pragma once

#include <QString>
#include <QWidget>

#include <array>

#include "common/cStringArray.h"

namespace platform::ui {
class ImageList;
}

namespace fennox {

// Fennox's icon strip, a hidden control of the main window: the image list
// of the command list, with three state pictures ("a1" comment and category
// rows, "a2" a command with a hotkey, "a3" one without) and the host's
// command icons ("b" and the icon's number in the host's icon library), and
// the answer to which picture a command row shows.
class ctlIcons : public QWidget {
    Q_OBJECT
public:
    explicit ctlIcons(QWidget* parent = nullptr);

    // Prepares the built-in lists, reads the three icon paths (Icon1 to
    // Icon3 of [Fennox]) and fills the strip with the state pictures.
    void ReadIcons();
    // Fills ilsImageList with "a1" to "a3" at lngIconsSize: the built-in
    // pictures, or the user's files (a missing file: the built-in picture; a
    // file that is no picture: no picture for that key).
    void GetIcons(platform::ui::ImageList* ilsImageList, int lngIconsSize, bool blnGetDefaultIcons);
    // Appends the host's command icons (wciconex.dll, else wcmicons.dll, of
    // the host folder) and reads the library's icon map.
    void LoadWCMICONS();
    // The host icon of a mapped code, else "a2" or "a3" by the hotkey state.
    QString GetIconKey(const QString& strCode, bool blnGetHasHotkeyIcon) const;
    // Writes the three icon paths in stored form; an unset one leaves no key.
    void SaveIconPaths();
    void SetIconPath(int lngIndex, const QString& strPath);
    QString IconPath(int lngIndex) const;

    QString HasHotkeyIconKey() const { return QStringLiteral("a2"); }
    QString HasNotHotkeyIconKey() const { return QStringLiteral("a3"); }
    QString CommentIconKey() const { return QStringLiteral("a1"); }

    // Pixels; up to 16 the 16-pixel pictures, else the 32-pixel ones.
    int IconsSize = 16;

    platform::ui::ImageList* ImageList = nullptr;
    platform::ui::ImageList* Default16 = nullptr;
    platform::ui::ImageList* Default32 = nullptr;

private:
    void LoadCommandIconMap(const QString& strLibrary);
    void FillDefaults(platform::ui::ImageList* list, int size);

    platform::ui::ImageList* ilsUserIcons = nullptr;
    platform::ui::ImageList* ilsDefault16 = nullptr;
    platform::ui::ImageList* ilsDefault32 = nullptr;
    std::array<QString, 4> m_IconPaths; // 1 to 3
    cStringArray m_Codes;
    cStringArray m_IconKeys;
};

} // namespace fennox
