/*
 * Builds the image list for the command rows and answers which picture key a row gets. ReadIcons
 * draws the built-in state pictures, reads the user's paths and has GetIcons fill ilsUserIcons.
 * LoadWCMICONS then appends the host's icons to that same list and fills m_Codes and m_IconKeys,
 * two parallel arrays that GetIconKey searches. The order matters: GetIcons empties the list it
 * fills, so running it on ilsUserIcons after LoadWCMICONS drops the host pictures. Path edits
 * through SetIconPath reach the pictures at the next GetIcons and the settings file at
 * SaveIconPaths.
 */
#include "fennox/ctlIcons.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "fennox/Module1.h"
#include "platform/icons/iconfile.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/screen.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace fennox {

namespace {

QColor Background()
{
    return platform::ui::colorFromValue(BackgroundColor);
}

// The built-in pictures: 1 a note (comment and category rows), 2 a key with
// a green mark (a command with a hotkey), 3 a grey key (one without).
QPixmap DrawStatePicture(int lngIndex, int size)
{
    QPixmap picture(size, size);
    picture.fill(Background());
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // Shapes are laid out on a 16-unit grid and scaled by u. At size 32, u is 2, so the note's 3,
    // 2, 10, 12 becomes a 20 by 24 rectangle at 6, 4.
    const double u = size / 16.0;
    if (lngIndex == 1) {
        p.setPen(QPen(QColor(0, 100, 0), u));
        p.setBrush(QColor(255, 255, 200));
        p.drawRect(QRectF(3 * u, 2 * u, 10 * u, 12 * u));
        for (int i = 0; i < 3; ++i)
            p.drawLine(QPointF(5 * u, (5 + 3 * i) * u), QPointF(11 * u, (5 + 3 * i) * u));
        return picture;
    }
    // Every index other than 1 draws the key; 2 alone gets the blue metal and the green mark.
    const QColor metal = lngIndex == 2 ? QColor(0, 0, 160) : QColor(150, 150, 150);
    p.setPen(QPen(metal, 1.5 * u));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(1.5 * u, 4 * u, 6 * u, 6 * u));
    p.drawLine(QPointF(7.5 * u, 7 * u), QPointF(14.5 * u, 7 * u));
    p.drawLine(QPointF(12 * u, 7 * u), QPointF(12 * u, 10 * u));
    p.drawLine(QPointF(14 * u, 7 * u), QPointF(14 * u, 9.5 * u));
    if (lngIndex == 2) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 160, 0));
        p.drawEllipse(QRectF(9 * u, 10 * u, 5 * u, 5 * u));
    }
    return picture;
}

// Gives "a1" to "a3", which must stay equal to the literals behind CommentIconKey,
// HasHotkeyIconKey and HasNotHotkeyIconKey.
QString StateKey(int i)
{
    return QStringLiteral("a") + QString::number(i);
}

} // namespace

ctlIcons::ctlIcons(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctlIcons1"));
    ilsUserIcons = new platform::ui::ImageList(this, 16);
    ilsDefault16 = new platform::ui::ImageList(this, 16);
    ilsDefault32 = new platform::ui::ImageList(this, 32);
    // The public pointers alias the private lists, so callers see each refill without fetching
    // them again.
    ImageList = ilsUserIcons;
    Default16 = ilsDefault16;
    Default32 = ilsDefault32;
    m_IconPaths.fill(QString());
    hide();
}

// The mask colour is the one the pictures are filled with, so both must come from Background().
// Pictures go in as 1, 2, 3 because GetIcons fetches them by that position.
void ctlIcons::FillDefaults(platform::ui::ImageList* list, int size)
{
    list->clear();
    list->setMaskColor(Background());
    list->setUseMaskColor(true);
    for (int i = 1; i <= 3; ++i)
        list->add(StateKey(i), DrawStatePicture(i, size));
}

void ctlIcons::ReadIcons()
{
    FillDefaults(ilsDefault16, 16);
    FillDefaults(ilsDefault32, 32);
    // An absent entry comes back as DataNotFoundString, which GetIcons and SaveIconPaths treat
    // like an empty path.
    for (int i = 1; i <= 3; ++i)
        m_IconPaths[i] = ProgramProfile().ReadValue(ProgramSectionName, QStringLiteral("Icon") + QString::number(i),
                                                    DataNotFoundString, SuiteSettingsFile, 4096);
    GetIcons(ilsUserIcons, IconsSize, UseDefaultIcons != 0);
    ImageList = ilsUserIcons;
    Default16 = ilsDefault16;
    Default32 = ilsDefault32;
}

void ctlIcons::GetIcons(platform::ui::ImageList* ilsImageList, int lngIconsSize, bool blnGetDefaultIcons)
{
    if (!ilsImageList)
        return;
    ilsImageList->clear();
    // Two sizes exist: 16 or less gives 16, while 17 or 24 gives 32.
    const int side = lngIconsSize <= 16 ? 16 : 32;
    (void)ilsImageList->setImageSize(side, side); // refused only while pictures are held; it was just emptied
    ilsImageList->setMaskColor(Background());
    ilsImageList->setUseMaskColor(true);
    // Lets GetIcons work before ReadIcons has run. FillDefaults fills both lists together, so
    // testing one is enough.
    if (ilsDefault16->count() == 0) {
        FillDefaults(ilsDefault16, 16);
        FillDefaults(ilsDefault32, 32);
    }
    platform::ui::ImageList* builtIn = side == 16 ? ilsDefault16 : ilsDefault32;
    for (int i = 1; i <= 3; ++i) {
        const QString key = StateKey(i);
        if (blnGetDefaultIcons || m_IconPaths[i].isEmpty() || IsDataNotFound(m_IconPaths[i])) {
            ilsImageList->add(key, builtIn->picture(i));
            continue;
        }
        // Paths are stored in the short form made by UnExpandPath in SaveIconPaths and have to be
        // expanded before the file test.
        const QString path = ExpandPath(m_IconPaths[i]);
        if (!FileExists(path)) {
            ilsImageList->add(key, builtIn->picture(i));
            continue;
        }
        // A file that is no picture leaves its key out: such rows show none.
        QImage picture;
        if (platform::loadPicture(path, &picture))
            ilsImageList->add(key, QPixmap::fromImage(picture));
    }
}

void ctlIcons::LoadWCMICONS()
{
    // Both arrays are emptied together because an index found in one is used in the other.
    m_Codes.Clear();
    m_IconKeys.Clear();
    if (ShowInternalCommandIcon == 0) {
        // No code can match the marker, so no command takes a host icon.
        m_Codes.AddItem(DataNotFoundString);
        m_IconKeys.AddItem(DataNotFoundString);
    } else if (!CommanderPath.isEmpty() && !IsDataNotFound(CommanderPath)) {
        QString library = AddBackslash(CommanderPath) + QStringLiteral("wciconex.dll");
        if (!FileExists(library))
            library = AddBackslash(CommanderPath) + QStringLiteral("wcmicons.dll");
        if (FileExists(library)) {
            LoadCommandIconMap(library);
            platform::IconFile icons;
            if (icons.open(library)) {
                const int side = IconsSize <= 16 ? 16 : 32;
                // The library does not state a count here, so the loop ends at the first number
                // lacking either size, even though one size is drawn. Icons 0 to 4 give "b0" to
                // "b4".
                for (int n = 0;; ++n) {
                    const auto large = icons.image(n, QSize(32, 32));
                    const auto small = icons.image(n, QSize(16, 16));
                    if (!large || !small || large->isNull() || small->isNull())
                        break;
                    QPixmap surface(side, side);
                    surface.fill(Background());
                    QPainter painter(&surface);
                    painter.drawImage(QRect(0, 0, side, side), side == 16 ? *small : *large);
                    // The painter must let go of the pixmap before it is handed to the list.
                    painter.end();
                    ilsUserIcons->add(QStringLiteral("b") + QString::number(n), surface);
                }
            }
        }
    }
    m_Codes.FreeExtraItems();
    m_IconKeys.FreeExtraItems();
}

// Reads the map beside the library, with the same name and the extension .inc. A line "540=3"
// stores code "540" and key "b3", the key LoadWCMICONS gives to icon number 3.
void ctlIcons::LoadCommandIconMap(const QString& strLibrary)
{
    const QString map = RemoveExtension(strLibrary) + QStringLiteral(".inc");
    cProfile& profile = ProgramProfile();
    profile.ReadSectionKeysNameAndValue(QStringLiteral("mappings"), map);
    for (int i = 0; i <= profile.SectionKeysNameAndValueCount; ++i) {
        const QString line = profile.SectionKeysNameAndValueList(i);
        m_Codes.AddItem(GetLineKey(line));
        m_IconKeys.AddItem(QStringLiteral("b") + GetLineValue(line));
    }
}

// A mapped code wins over the hotkey state, so such a row looks the same with or without a hotkey.
// A negative index means the code is not mapped.
QString ctlIcons::GetIconKey(const QString& strCode, bool blnGetHasHotkeyIcon) const
{
    const int index = m_Codes.Find(strCode, 0);
    if (index >= 0)
        return m_IconKeys.List(index);
    return blnGetHasHotkeyIcon ? HasHotkeyIconKey() : HasNotHotkeyIconKey();
}

void ctlIcons::SaveIconPaths()
{
    cProfile& profile = ProgramProfile();
    for (int i = 1; i <= 3; ++i) {
        const QString key = QStringLiteral("Icon") + QString::number(i);
        (void)profile.DeleteValue(ProgramSectionName, key, SuiteSettingsFile); // the write below reports the file's trouble
        // The marker is never written, so an unset path leaves no key.
        if (!m_IconPaths[i].isEmpty() && !IsDataNotFound(m_IconPaths[i]))
            (void)profile.WriteValue(ProgramSectionName, key, UnExpandPath(m_IconPaths[i]), SuiteSettingsFile); // the options store flushes and reports
    }
}

void ctlIcons::SetIconPath(int lngIndex, const QString& strPath)
{
    if (lngIndex >= 1 && lngIndex <= 3)
        m_IconPaths[lngIndex] = strPath;
}

// After ReadIcons an unset path may be returned as the DataNotFoundString marker, not as an empty
// string; an index outside 1 to 3 gives an empty one.
QString ctlIcons::IconPath(int lngIndex) const
{
    return lngIndex >= 1 && lngIndex <= 3 ? m_IconPaths[lngIndex] : QString();
}

} // namespace fennox
