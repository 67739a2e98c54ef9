#pragma once

#include <QObject>
#include <QString>

#include <memory>

#include "platform/core/result.h"
#include "platform/icons/iconfile.h"
#include "platform/ui/treeview.h"

namespace platform::ui {
class ImageList;
class Toolbar;
} // namespace platform::ui

namespace velmot {

class cCommandResolution;

// The pictures of the tree's items and of the preview bar's buttons. Two
// working lists under text keys: ilsTreeView at IconsSize, ilsButtonBar at
// ButtonBarIconsSize (drawn from 32-pixel sources). The seven kind pictures
// ("i1" root, "i4" separator, "i9" line break, "i5" internal command, "i6"
// external command, "i7" folder link, "i8" broken link) come first; item
// pictures are made once per key and kept until the next ClearfrmMainIcons.
// Pictures keep their alpha; no mask colour is used.
class cItemIcons : public QObject {
    Q_OBJECT
public:
    explicit cItemIcons(const cCommandResolution& resolution, QObject* parent = nullptr);

    platform::ui::ImageList* ilsTreeView = nullptr;
    platform::ui::ImageList* ilsButtonBar = nullptr;
    // Our built-in kind pictures at 16 and 32 pixels; fixed content.
    platform::ui::ImageList* ilsDefault16 = nullptr;
    platform::ui::ImageList* ilsDefault32 = nullptr;

    // Counts the keys of pictures that belong to one file; never reset, so
    // such keys stay unique for the whole run.
    qint32 mlngImageCounter = 0;

    // Read once at start-up by ReadShellSettings.
    QString mstrProgramTypeName;
    QString mstrShortcutTypeName;
    float msngDoubleClickTime = 0;

    // Empties both working lists, sizes them from the settings, puts the kind
    // pictures in and attaches them: the tree takes ilsTreeView, the preview
    // bar ilsButtonBar above 16 pixels, else ilsTreeView. Either control may
    // be absent.
    void ClearfrmMainIcons(platform::ui::TreeView* tree, platform::ui::Toolbar* preview);
    void SetProgramDefaultIcons();
    // Icon1..Icon7 in place of the built-in pictures where the file exists and
    // loads; the built-in picture otherwise.
    void SetProgramUserIcons();

    // Chooses and sets the item's picture from its icon reference, or from the
    // command's kind when ShowFileIcon is 0. Fails, naming the key, when the
    // tree's list holds no picture under it; the item is left as it was.
    [[nodiscard]] platform::Result<> SetItemImage(const platform::ui::Node& item, const QString& strIconReference,
                                                  const QString& strCommand);
    // Icon lngIndex of the file (a negative index names a resource id);
    // "i8" when there is none.
    QString ExtractItemIcon(const QString& strFile, qint32 lngIndex);
    // The picture of a file as the shell shows it: its type's, shared per
    // extension; an icon or cursor file's own; a Windows program's first icon
    // and a shortcut's type picture, each under a key of its own; one picture
    // shared by every other program under DataNotFoundString.
    QString GetFileTypeImageKey(const QString& strPath);

    // The type names of programs and shortcuts from the classes of the
    // registry store, and the double-click time in seconds: the store's
    // DoubleClickSpeed, else the toolkit's interval.
    void ReadShellSettings();

private:
    void AddPictures(const QString& key, const QIcon& small, const QIcon& large);
    bool OwnIcon(const QString& strFile, qint32 lngIndex, QIcon* small, QIcon* large);

    // The last icon file opened, kept open: a bar's buttons mostly take
    // their pictures from one library, whose index is read once. Dropped by
    // ClearfrmMainIcons, so a load sees the file as it is then.
    std::unique_ptr<platform::IconFile> m_lastFile;
    QString m_lastPath;

    const cCommandResolution& m_resolution;
};

} // namespace velmot
