/*
 * Fills the picture list that the tree draws its items from and works out which key an item shows.
 * ClearfrmMainIcons comes first: it empties the list and puts the kind pictures in, and file
 * pictures then gather behind them as SetItemIconFromReference is called for items. That method
 * sends a reference to ExtractItemIcon or GetItemFileIcon, which return a key already held or load
 * a picture and add it. ReadProgramTypeNames has to run before GetItemFileIcon, which compares a
 * file's type with the two names it stores.
 */
#include "qorrin/mItemIcons.h"

#include "common/NumberText.h"
#include "common/cRegistry.h"
#include "common/globals.h"
#include "common/mPaths.h"
#include "common/mStoredPaths.h"
#include "common/mToolbar.h"
#include "platform/icons/iconfile.h"
#include "platform/ui/imagelist.h"
#include "qorrin/mProgramSettings.h"

#include <QGuiApplication>
#include <QPalette>

#include <optional>

namespace qorrin {

namespace {

using platform::ui::ImageList;

// The kind pictures' places in the suite's icon library, "i1" to "i8".
constexpr int kFirstKindIcon = 54;
constexpr int kKinds = 8;

QString KindKey(int k)
{
    return QStringLiteral("i") + QString::number(k);
}

// Positions in the list count from 1, so 0 or less means the key is absent; a null list holds
// nothing.
bool Holds(const ImageList* list, const QString& key)
{
    return list && list->indexOf(key) > 0;
}

// Pictures are made in two sizes only: an IconsSize of 24 gives 32-pixel pictures, while
// ilsTreeView itself is set to 24.
int SmallOrLarge()
{
    return Settings.IconsSize <= 16 ? 16 : 32;
}

// Icon lngIndex of a file at the size the tree draws; nothing when the file
// has no such icon.
std::optional<QIcon> OwnIcon(const QString& strFile, int lngIndex)
{
    platform::IconFile file;
    if (!file.open(strFile))
        return std::nullopt;
    const int side = SmallOrLarge();
    const platform::Result<QImage> image = file.image(lngIndex, QSize(side, side));
    if (!image || image->isNull())
        return std::nullopt;
    return QIcon(QPixmap::fromImage(*image));
}

} // namespace

// The three lists are made as children of this object; the resolver is held by reference and has
// to outlive it.
cItemIcons::cItemIcons(const cCommandResolver& resolver, QObject* parent) : QObject(parent), m_resolver(resolver)
{
    ilsTreeView = new ImageList(this, 16);
    ilsDefault16 = new ImageList(this, 16);
    ilsDefault32 = new ImageList(this, 32);
}

void cItemIcons::LoadDefaultPictures()
{
    LoadDefaultPictures(ToolbarIconLibrary());
}

void cItemIcons::LoadDefaultPictures(const ToolbarIconLibrary& library)
{
    // The library's loader draws every icon at 32 pixels on the button face,
    // which its list then shows transparent.
    ImageList drawn(nullptr, 32);
    QStringList places;
    for (int k = 1; k <= kKinds; ++k) {
        // A blank goes in first, so that place k exists even where the library has no icon for it.
        QPixmap blank(32, 32);
        blank.fill(Qt::transparent);
        drawn.add(QString(), blank);
        // k = 1 gives 54 and k = 8 gives 61, so the order asked for matches the places in `drawn`.
        places << QString::number(kFirstKindIcon + k - 1);
    }
    library.Load(&drawn, places.join(QLatin1Char(',')));
    // A key already held keeps its picture, so without clearing, a second load would leave the old
    // ones in place.
    ilsDefault16->clear();
    ilsDefault32->clear();
    for (int k = 1; k <= kKinds; ++k) {
        ilsDefault16->add(KindKey(k), drawn.picture(k));
        ilsDefault32->add(KindKey(k), drawn.picture(k));
    }
}

// The tree is unbound while the list changes. File pictures are dropped here too, so keys handed
// out earlier no longer name one and the items' icons have to be set again.
void cItemIcons::ClearfrmMainIcons(platform::ui::TreeView* tree)
{
    // 1. and 2.
    if (tree)
        tree->setImageList(nullptr);
    ilsTreeView->clear();
    ilsTreeView->setImageSize(Settings.IconsSize, Settings.IconsSize);
    ilsTreeView->setMaskColor(QGuiApplication::palette().color(QPalette::Base));
    // 3.
    if (ilsDefault16->count() == 0)
        LoadDefaultPictures();
    if (Settings.UseDefaultIcons == 1)
        SetProgramDefaultIcons();
    else
        SetProgramUserIcons();
    // 4.
    if (tree)
        tree->setImageList(ilsTreeView);
}

void cItemIcons::SetProgramDefaultIcons()
{
    const ImageList* source = Settings.IconsSize <= 16 ? ilsDefault16 : ilsDefault32;
    for (int k = 1; k <= kKinds; ++k)
        ilsTreeView->add(KindKey(k), source->picture(KindKey(k)));
}

void cItemIcons::SetProgramUserIcons()
{
    const ImageList* source = Settings.IconsSize <= 16 ? ilsDefault16 : ilsDefault32;
    // An unset or empty setting, or a file that does not exist, falls through to our own picture.
    for (int k = 1; k <= kKinds; ++k) {
        const QString stored = Settings.Icon[k];
        if (!IsDataNotFound(stored) && !stored.isEmpty()) {
            const QString file = ExpandPath(stored);
            if (FileExists(file)) {
                // A file that is no picture leaves its place out: items
                // asking for that key show none.
                QImage picture;
                if (platform::loadPicture(file, &picture) && !picture.isNull())
                    ilsTreeView->add(KindKey(k), QPixmap::fromImage(picture));
                continue;
            }
        }
        ilsTreeView->add(KindKey(k), source->picture(KindKey(k)));
    }
}

void cItemIcons::AddPicture(const QString& key, const QIcon& icon)
{
    // A key already held keeps its picture.
    const int side = SmallOrLarge();
    ilsTreeView->add(key, icon.pixmap(side, side));
}

// An ordinary file such as "notes.TXT" gets "ktxt", so the second text file returns at the first
// test. Icon files, programs and shortcuts have their key replaced further down, before anything
// is stored, so for them that test finds nothing and the work is done on each call.
QString cItemIcons::GetItemFileIcon(const QString& strPath)
{
    // 1. and 2.
    const QString name = GetFileNameFromPath(strPath);
    QString key = QStringLiteral("k") + GetFileExtension(name).toLower();
    if (Holds(ilsTreeView, key))
        return key;
    // 3. The type is known by the extension alone; the file is never opened for it.
    const platform::FileType type = platform::fileTypeByExtension(name);
    // Cut the same way as the names from the registry, so that the comparisons below can match.
    const QString typeName = CutAtNullChar(type.typeName);
    QIcon picture = type.icon;
    // 4.
    if (key == QLatin1String("kico") || key == QLatin1String("kcur")) {
        // The counter gives "kico1", then "kico2". If the file's own icon cannot be loaded, the
        // type's picture is stored under that key.
        key += QString::number(++mlngIconKeyCounter);
        if (const std::optional<QIcon> own = OwnIcon(strPath, 0))
            picture = *own;
    }
    // 5.
    const bool programType = typeName == mstrProgramTypeName;
    const bool shortcutType = typeName == mstrShortcutTypeName;
    if (programType || shortcutType || key == QLatin1String("kexe") || key == QLatin1String("klnk")) {
        // Stays 0 for a file that is not asked for its version, such as a shortcut, which then
        // keeps its type's picture.
        int w = 0;
        if (programType || key == QLatin1String("kexe"))
            w = platform::programWindowsVersion(strPath);
        // A program without a Windows version gets the shared key, where AddPicture keeps
        // whichever picture came first.
        if (!shortcutType && w <= 0 && key != QLatin1String("klnk")) {
            key = DataNotFoundString;
        } else {
            // With the counter at 4, "Tool.exe" becomes "k5tool.exe"; the number keeps apart files
            // of one name in different folders.
            key = (QStringLiteral("k") + QString::number(++mlngIconKeyCounter) + name).toLower();
            // A Windows program shows its first icon; a shortcut its type's.
            if (w > 0)
                if (const std::optional<QIcon> own = OwnIcon(strPath, 0))
                    picture = *own;
        }
    }
    // 6. and 7.
    AddPicture(key, picture);
    return key;
}

// Icon 3 of "Shell32.dll" is held as "kshell32.dll3": the key takes the name as given, before the
// host folder is added.
QString cItemIcons::ExtractItemIcon(const QString& strFile, int lngIndex)
{
    // 1. and 2.
    const QString key = (QStringLiteral("k") + strFile + QString::number(lngIndex)).toLower();
    if (Holds(ilsTreeView, key))
        return key;
    // 3.
    QString file = strFile;
    if (!file.isEmpty() && !file.contains(QLatin1Char('\\')) && !IsDataNotFound(CommanderPath))
        file = AddBackslash(CommanderPath) + file;
    // 4. to 7.
    const std::optional<QIcon> icon = file.isEmpty() ? std::nullopt : OwnIcon(file, lngIndex);
    // Nothing is stored for a failed icon, so the next request tries the file again.
    if (!icon)
        return QStringLiteral("i8");
    AddPicture(key, *icon);
    return key;
}

// "a.dll,-5" gives "-5"; "a.dll," gives an empty text, which is not the same as having no comma.
QString cItemIcons::GetIconIndex(const QString& strReference)
{
    const qsizetype comma = strReference.lastIndexOf(QLatin1Char(','));
    return comma < 0 ? DataNotFoundString : strReference.mid(comma + 1);
}

QString cItemIcons::SetItemIconFromReference(const platform::ui::Node& item, const QString& strReference,
                                             const QString& strCommand)
{
    QString key;
    if (Settings.ShowFileIcon != 0) {
        const QString file = m_resolver.GetIconFile(ExpandPath(strReference));
        const QString index = GetIconIndex(strReference);
        static const QStringList kIconFileExtensions = {QStringLiteral("dll"), QStringLiteral("exe"),
                                                        QStringLiteral("cpl"), QStringLiteral("wfx"),
                                                        QStringLiteral("icl")};
        // A comma in the reference decides before the extension does; text after it without a
        // leading number counts as index 0.
        if (!IsDataNotFound(index))
            key = ExtractItemIcon(file, WholeNumber(LeadingNumber(index).value_or(0)).value_or(0));
        else if (kIconFileExtensions.contains(GetFileExtension(strReference), Qt::CaseInsensitive))
            key = ExtractItemIcon(file, 0);
        else
            key = GetItemFileIcon(file);
    } else {
        // Three characters take in the blank of "cd ", so "cdplayer.exe" is still an external
        // command.
        const QString kind = strCommand.left(3);
        if (kind.compare(QLatin1String("cm_"), Qt::CaseInsensitive) == 0)
            key = ImageInternalCommand;
        else if (kind.compare(QLatin1String("cd "), Qt::CaseInsensitive) == 0)
            key = ImageFolderLink;
        else
            key = ImageExternalCommand;
    }
    // A key the list does not hold leaves the item's image as it was, but is returned all the
    // same.
    if (item && Holds(ilsTreeView, key))
        item->setImage(key);
    return key;
}

void cItemIcons::ReadProgramTypeNames()
{
    const cRegistry registry;
    const auto typeName = [&](const QString& extension) {
        // Two steps: the extension's key names a class, and the class's key holds the type name.
        const QString cls = registry.ReadValue(QStringLiteral("HKEY_CLASSES_ROOT\\") + extension, QString()).toString();
        if (IsDataNotFound(cls) || cls.isEmpty())
            return DataNotFoundString;
        return CutAtNullChar(registry.ReadValue(QStringLiteral("HKEY_CLASSES_ROOT\\") + cls, QString()).toString());
    };
    mstrProgramTypeName = typeName(QStringLiteral(".exe"));
    mstrShortcutTypeName = typeName(QStringLiteral(".lnk"));
}

QString cItemIcons::CutAtNullChar(const QString& strText)
{
    const qsizetype nul = strText.indexOf(QChar(0));
    return nul < 0 ? strText : strText.left(nul);
}

} // namespace qorrin
