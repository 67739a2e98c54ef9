#pragma once

#include <QObject>
#include <QString>

#include "platform/ui/treeview.h"
#include "qorrin/mCommandResolution.h"

namespace platform::ui {
class ImageList;
} // namespace platform::ui

class ToolbarIconLibrary;

namespace qorrin {

// The pictures of the tree's items. ilsTreeView holds first the eight kind
// pictures "i1" to "i8" (root, menu, current menu, separator, internal
// command, external command, folder link, broken link), then the pictures of
// files in the order of their first use, each made once per key until the
// next ClearfrmMainIcons. The kind pictures come from our own sets at 16 and
// 32 pixels (packed into the suite's icon library at build time) or from
// the user's icon files.
class cItemIcons : public QObject, public ItemFileIcons {
    Q_OBJECT
public:
    explicit cItemIcons(const cCommandResolver& resolver, QObject* parent = nullptr);

    platform::ui::ImageList* ilsTreeView = nullptr;
    platform::ui::ImageList* ilsDefault16 = nullptr;
    platform::ui::ImageList* ilsDefault32 = nullptr;

    // Raised before each key that belongs to one file; never reset during a
    // run, so such keys stay unique.
    int mlngIconKeyCounter = 0;
    // The shell's type names of programs and shortcuts (ReadProgramTypeNames).
    QString mstrProgramTypeName;
    QString mstrShortcutTypeName;

    // Loads our kind pictures from the suite's icon library; a picture the
    // library lacks stays blank.
    void LoadDefaultPictures();
    // The same from a library the caller opened already.
    void LoadDefaultPictures(const ToolbarIconLibrary& library);
    // Empties ilsTreeView, sizes it by IconsSize, puts the kind pictures in
    // (ours or the user's by UseDefaultIcons) and binds it to the tree.
    void ClearfrmMainIcons(platform::ui::TreeView* tree);
    void SetProgramDefaultIcons();
    // Icon1..Icon8 where the file exists and loads; ours otherwise.
    void SetProgramUserIcons();

    // The picture of a file as the shell shows it: its type's, shared per
    // extension; an icon or cursor file's own and a Windows program's first
    // icon and a shortcut's type picture, each under a key of its own; one
    // picture shared by every other program under DataNotFoundString.
    QString GetItemFileIcon(const QString& strPath) override;
    // Icon lngIndex of the file (negative: a resource id); a name without a
    // folder is taken from the host folder; "i8" when there is no such icon.
    QString ExtractItemIcon(const QString& strFile, int lngIndex);
    // The text after the reference's last comma; DataNotFoundString without one.
    static QString GetIconIndex(const QString& strReference);
    // The picture key an icon reference gives (with ShowFileIcon 0: the kind
    // of the command), and sets it on the item when the list holds it.
    QString SetItemIconFromReference(const platform::ui::Node& item, const QString& strReference,
                                     const QString& strCommand);
    // The type names of ".exe" and ".lnk" from the classes of the registry
    // store; an absent value leaves DataNotFoundString.
    void ReadProgramTypeNames();
    // The text before its first NUL character.
    static QString CutAtNullChar(const QString& strText);

private:
    void AddPicture(const QString& key, const QIcon& icon);
    const cCommandResolver& m_resolver;
};

} // namespace qorrin
