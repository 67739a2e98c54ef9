/*
 * Chooses a picture for each tree item, stores it under a text key in two image lists, and hands
 * the key to the item. SetItemImage is the entry point: it goes to ExtractItemIcon for an icon
 * inside a file, to GetFileTypeImageKey for a file's type, or picks a kind key from the command's
 * first letters. New pictures go through AddPictures, which fills both lists together, so looking
 * in ilsTreeView alone tells whether a key exists. ClearfrmMainIcons has to run before the first
 * item is set, since it puts in the kind pictures that the other paths fall back on.
 * ReadShellSettings supplies the type names by which GetFileTypeImageKey recognises programs and
 * shortcuts.
 */
#include "velmot/mItemIcons.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>

#include "common/NumberText.h"
#include "common/cRegistry.h"
#include "common/globals.h"
#include "common/mPaths.h"
#include "common/mStoredPaths.h"
#include "platform/icons/iconfile.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/toolbar.h"
#include "velmot/mCommandResolution.h"
#include "velmot/mProgramSettings.h"

namespace velmot {

namespace {

using platform::ui::ImageList;

// The kind keys in the order of the settings Icon1..Icon7.
const QString kKindKeys[] = {QStringLiteral("i1"), QStringLiteral("i4"), QStringLiteral("i9"), QStringLiteral("i5"),
                             QStringLiteral("i6"), QStringLiteral("i7"), QStringLiteral("i8")};

// Our kind pictures, drawn on a 16-unit grid at any size.
QPixmap KindPicture(const QString& key, int side)
{
    QPixmap picture(side, side);
    // A new pixmap's content is undefined, so it must be cleared before anything is painted over
    // it.
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The drawing code below uses grid units: at side 32 the factor is 2, so a pen of width 1
    // gives a line two pixels wide.
    p.scale(side / 16.0, side / 16.0);
    const QColor ink(60, 60, 60);
    p.setPen(QPen(ink, 1));
    if (key == QLatin1String("i1")) { // the host: a window of two panes
        p.setBrush(QColor(245, 245, 245));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.fillRect(QRectF(2, 3, 12, 2.5), QColor(40, 90, 180));
        p.drawLine(QPointF(8, 5.5), QPointF(8, 13));
    } else if (key == QLatin1String("i4")) { // separator: a dotted upright
        p.setPen(QPen(ink, 1.6, Qt::DotLine));
        p.drawLine(QPointF(8, 2), QPointF(8, 14));
    } else if (key == QLatin1String("i9")) { // line break: the return arrow
        p.setPen(QPen(QColor(30, 110, 170), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(13, 3), QPointF(13, 10), QPointF(3.5, 10)}));
        p.drawPolyline(QPolygonF({QPointF(6.5, 7), QPointF(3.5, 10), QPointF(6.5, 13)}));
    } else if (key == QLatin1String("i5")) { // internal command: a blue diamond
        p.setBrush(QColor(50, 110, 200));
        p.drawPolygon(QPolygonF({QPointF(8, 1.5), QPointF(14.5, 8), QPointF(8, 14.5), QPointF(1.5, 8)}));
    } else if (key == QLatin1String("i6")) { // external command: a program window with a start mark
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setBrush(QColor(40, 150, 60));
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF({QPointF(6, 5.5), QPointF(11, 8.5), QPointF(6, 11.5)}));
    } else if (key == QLatin1String("i7")) { // folder link: a folder
        p.setBrush(QColor(230, 180, 60));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
    } else { // broken link: a sheet struck through in red
        // "i8" has no test of its own, so a key unknown to the branches above would get this
        // picture too.
        p.setBrush(QColor(250, 250, 250));
        p.drawRect(QRectF(3.5, 1.5, 9, 13));
        p.setPen(QPen(QColor(200, 30, 30), 2, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3, 3), QPointF(13, 13));
        p.drawLine(QPointF(13, 3), QPointF(3, 13));
    }
    return picture;
}

QIcon IconOf(const QImage& image)
{
    return QIcon(QPixmap::fromImage(image));
}

// A key that compares equal to an added one finds it again.
bool Holds(const ImageList* list, const QString& key)
{
    // A null list holds nothing, and only a position above 0 counts as found.
    return list && list->indexOf(key) > 0;
}

} // namespace

// Only the two built-in lists are filled here; the working lists stay empty until
// ClearfrmMainIcons. The resolution is kept by reference, so it must outlive this object.
cItemIcons::cItemIcons(const cCommandResolution& resolution, QObject* parent) : QObject(parent), m_resolution(resolution)
{
    ilsTreeView = new ImageList(this, 16);
    ilsButtonBar = new ImageList(this, 32);
    ilsDefault16 = new ImageList(this, 16);
    ilsDefault32 = new ImageList(this, 32);
    for (const QString& key : kKindKeys) {
        ilsDefault16->add(key, KindPicture(key, 16));
        ilsDefault32->add(key, KindPicture(key, 32));
    }
}

void cItemIcons::ClearfrmMainIcons(platform::ui::TreeView* tree, platform::ui::Toolbar* preview)
{
    // The bar may change from one list to the other, so it lets go of its list before the lists
    // are emptied and gets the right one at the end.
    if (preview)
        preview->setImageList(nullptr);
    m_lastFile.reset();
    m_lastPath.clear();
    ilsTreeView->clear();
    // The size is set while the list is empty, before the kind pictures go in.
    ilsTreeView->setImageSize(IconsSize, IconsSize);
    ilsButtonBar->clear();
    ilsButtonBar->setImageSize(ButtonBarIconsSize, ButtonBarIconsSize);
    // Any value other than 1 selects the user icons, which still fall back to the built-in picture
    // kind by kind.
    if (UseDefaultIcons == 1)
        SetProgramDefaultIcons();
    else
        SetProgramUserIcons();
    if (tree)
        tree->setImageList(ilsTreeView);
    // Both lists receive the same keys, so either can serve the bar: a size of 16 takes the tree's
    // list, 24 or 32 the bar's own.
    if (preview)
        preview->setImageList(ButtonBarIconsSize > 16 ? ilsButtonBar : ilsTreeView);
}

void cItemIcons::SetProgramDefaultIcons()
{
    // A tree size of 24 starts from the 32-pixel drawing, so sizes from 17 to 32 are not made from
    // a smaller one.
    const ImageList* treeSource = IconsSize <= 16 ? ilsDefault16 : ilsDefault32;
    for (const QString& key : kKindKeys) {
        ilsTreeView->add(key, treeSource->picture(key));
        ilsButtonBar->add(key, ilsDefault32->picture(key));
    }
}

void cItemIcons::SetProgramUserIcons()
{
    const ImageList* treeSource = IconsSize <= 16 ? ilsDefault16 : ilsDefault32;
    for (int k = 1; k <= 7; ++k) {
        // The settings count from 1 and the keys from 0: k = 2 pairs UserIcons[2] with
        // kKindKeys[1], which is "i4".
        const QString& key = kKindKeys[k - 1];
        QString v = UserIcons[size_t(k)];
        QImage picture;
        if (!IsDataNotFound(v) && !v.isEmpty()) {
            v = ExpandPath(v);
            // A file that exists but is no picture shows the built-in one.
            if (!FileExists(v) || !platform::loadPicture(v, &picture))
                picture = QImage();
        }
        // A null picture is the one sign for all the fallback cases: no icon set, file missing, or
        // file not readable as a picture.
        if (!picture.isNull()) {
            const QPixmap pixmap = QPixmap::fromImage(picture);
            ilsTreeView->add(key, pixmap);
            ilsButtonBar->add(key, pixmap);
        } else {
            ilsTreeView->add(key, treeSource->picture(key));
            ilsButtonBar->add(key, ilsDefault32->picture(key));
        }
    }
}

// Icon lngIndex of the file at 16 and 32 pixels; false when it has none.
bool cItemIcons::OwnIcon(const QString& strFile, qint32 lngIndex, QIcon* small, QIcon* large)
{
    // Paths that differ only in case count as the same file, so the open one is used again.
    if (!m_lastFile || m_lastPath.compare(strFile, Qt::CaseInsensitive) != 0) {
        auto file = std::make_unique<platform::IconFile>();
        // The open file is replaced only after the new one has opened; a failure leaves the
        // previous one ready for use.
        if (!file->open(strFile))
            return false;
        m_lastFile = std::move(file);
        m_lastPath = strFile;
    }
    // The 32-pixel image decides success. Both outputs stay untouched on failure, which
    // GetFileTypeImageKey relies on: it passes in the type's icons and keeps them when the file
    // yields none.
    const platform::Result<QImage> big = m_lastFile->image(lngIndex, QSize(32, 32));
    if (!big)
        return false;
    *large = IconOf(*big);
    // A missing 16-pixel image is no failure; the large one stands in for it.
    const platform::Result<QImage> little = m_lastFile->image(lngIndex, QSize(16, 16));
    *small = little ? IconOf(*little) : *large;
    return true;
}

void cItemIcons::AddPictures(const QString& key, const QIcon& small, const QIcon& large)
{
    // A key already held keeps its first picture.
    ilsButtonBar->add(key, large.pixmap(32, 32));
    ilsTreeView->add(key, IconsSize <= 16 ? small.pixmap(16, 16) : large.pixmap(32, 32));
}

QString cItemIcons::ExtractItemIcon(const QString& strFile, qint32 lngIndex)
{
    // The file and the index apart: "a.dll1" icon 2 is not "a.dll" icon 12.
    const QString key = (QStringLiteral("k") + strFile + QLatin1Char('|') + QString::number(lngIndex)).toLower();
    // Lower case lets references that differ only in case share a picture: "C:\Icons\A.dll" with
    // index 12 has the key "kc:\icons\a.dll|12". A key already held is returned without opening
    // the file.
    if (Holds(ilsTreeView, key))
        return key;
    QString file = strFile;
    // A name without a backslash is one the search folders did not supply, so the host folder is
    // assumed. The key keeps the name as given.
    if (!file.isEmpty() && !file.contains(QLatin1Char('\\')) && !IsDataNotFound(CommanderPath))
        file = AddBackslash(CommanderPath) + file;
    QIcon small, large;
    // The failure is not stored under the key, so the next item with this reference tries the file
    // again.
    if (file.isEmpty() || !OwnIcon(file, lngIndex, &small, &large))
        return QStringLiteral("i8");
    AddPictures(key, small, large);
    return key;
}

QString cItemIcons::GetFileTypeImageKey(const QString& strPath)
{
    const QString name = GetFileNameFromPath(strPath);
    QString key = QStringLiteral("k") + GetFileExtension(name).toLower();
    // "report.doc" gives "kdoc", shared by all files of that extension. The plain keys "kico",
    // "kcur", "kexe" and "klnk" are never stored by this method, as they are replaced below, so
    // such files always get past this test.
    if (Holds(ilsTreeView, key))
        return key;
    const platform::FileType type = platform::fileTypeByExtension(name);
    QIcon small = type.icon, large = type.icon;

    if (key == QLatin1String("kico") || key == QLatin1String("kcur")) {
        // With the counter at 6 the key becomes "kico7". Every call takes a new number, so asking
        // twice for one file adds two pictures.
        key += QString::number(++mlngImageCounter);
        (void)OwnIcon(strPath, 0, &small, &large); // a file that does not read shows its type's picture
    }
    const bool programType = type.typeName.compare(mstrProgramTypeName, Qt::CaseInsensitive) == 0;
    const bool shortcutType = type.typeName.compare(mstrShortcutTypeName, Qt::CaseInsensitive) == 0;
    // Either the type name or the extension is enough, so programs and shortcuts are still
    // recognised by extension when the registry gave no usable name.
    if (programType || shortcutType || key == QLatin1String("kexe") || key == QLatin1String("klnk")) {
        int h = 0;
        if (programType || key == QLatin1String("kexe"))
            h = platform::programWindowsVersion(strPath);
        // For a shortcut h stays 0, yet it must not fall into the shared key, hence the two
        // shortcut tests. The first program that does land there supplies the picture for all
        // later ones, because an added key keeps its first picture.
        if (!shortcutType && h <= 0 && key != QLatin1String("klnk")) {
            key = DataNotFoundString;
        } else {
            key = (QStringLiteral("k") + QString::number(++mlngImageCounter) + name).toLower();
            // A Windows program shows its first icon; a shortcut is never followed.
            if (h > 0)
                (void)OwnIcon(strPath, 0, &small, &large);
        }
    }
    AddPictures(key, small, large);
    return key;
}

platform::Result<> cItemIcons::SetItemImage(const platform::ui::Node& item, const QString& strIconReference,
                                            const QString& strCommand)
{
    QString key;
    if (ShowFileIcon != 0) {
        const QString file = m_resolution.GetIconFile(strIconReference);
        const QString index = GetIconIndex(strIconReference);
        static const QStringList kIconFileExtensions = {QStringLiteral("dll"), QStringLiteral("exe"),
                                                        QStringLiteral("cpl"), QStringLiteral("wfx"),
                                                        QStringLiteral("icl")};
        if (!IsDataNotFound(index)) {
            // "x.dll,3" asks for icon 3. Index text that yields no whole number falls back to icon
            // 0.
            const double number = LeadingNumber(index).value_or(0);
            key = ExtractItemIcon(file, WholeNumber(number).value_or(0));
        } else if (kIconFileExtensions.contains(GetFileExtension(strIconReference), Qt::CaseInsensitive)) {
            // An icon library named without an index shows its first icon.
            key = ExtractItemIcon(file, 0);
        } else {
            key = GetFileTypeImageKey(file);
        }
    } else {
        // The blank in "cd " counts: "cd c:\docs" is a folder link, while "cdplay.exe" begins with
        // "cdp" and is an external command, as is an empty command.
        const QString kind = strCommand.left(3);
        if (kind.compare(QLatin1String("cm_"), Qt::CaseInsensitive) == 0)
            key = QStringLiteral("i5");
        else if (kind.compare(QLatin1String("cd "), Qt::CaseInsensitive) == 0)
            key = QStringLiteral("i7");
        else
            key = QStringLiteral("i6");
    }
    // The key is checked before the item is touched. Even a kind key can be absent here, namely
    // when ClearfrmMainIcons has not run yet.
    if (!item || !Holds(ilsTreeView, key))
        return platform::Result<>::failure(QStringLiteral("There is no picture \"%1\".").arg(key));
    item->setImage(key);
    return platform::Result<>::success();
}

void cItemIcons::ReadShellSettings()
{
    const cRegistry registry;
    // Takes two steps: the extension's key names a class, such as "exefile" for ".exe", and the
    // class's key holds the type name. No value at all means that a read gave nothing valid, and
    // the member then keeps what it had; a missing class gives DataNotFoundString.
    const auto typeName = [&](const QString& extension) -> std::optional<QString> {
        const QVariant cls = registry.ReadValue(QStringLiteral("HKEY_CLASSES_ROOT\\") + extension, QString());
        if (!cls.isValid())
            return std::nullopt;
        if (IsDataNotFound(cls.toString()))
            return DataNotFoundString;
        const QVariant name = registry.ReadValue(QStringLiteral("HKEY_CLASSES_ROOT\\") + cls.toString(), QString());
        if (!name.isValid())
            return std::nullopt;
        return name.toString();
    };
    if (const auto name = typeName(QStringLiteral(".exe")))
        mstrProgramTypeName = *name;
    if (const auto name = typeName(QStringLiteral(".lnk")))
        mstrShortcutTypeName = *name;

    const QString speed =
        registry.ReadValue(QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Mouse"), QStringLiteral("DoubleClickSpeed"))
            .toString();
    // The stored value is in milliseconds, so "500" becomes 0.5. Text that is present but no whole
    // number changes nothing.
    if (IsDataNotFound(speed)) {
        msngDoubleClickTime = float(QGuiApplication::styleHints()->mouseDoubleClickInterval()) / 1000.0f;
    } else if (const std::optional<int> ms = WholeNumber(speed)) {
        msngDoubleClickTime = float(*ms) / 1000.0f;
    }
}

} // namespace velmot
