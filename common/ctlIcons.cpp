/*
 * Draws or loads the pictures for trees and command lists and hands them out by key. ReadIcons
 * clears and refills the user list with the tree icons and publishes the three list pointers;
 * LoadWCMICONS then appends the command icons to that same list, so it has to run again after each
 * ReadIcons. GetIconKey answers from the command map that LoadWCMICONS read. The icon paths are
 * shared state: GetIcons overwrites them from the settings file and SaveIconPaths writes them
 * back, so a path given to SetIconPath must be saved before the icons are read again.
 */
#include "common/ctlIcons.h"

#include "common/MainWindowServices.h"
#include "common/ProgramServices.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "platform/icons/iconfile.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/screen.h"

#include <QPainter>
#include <QPainterPath>

using Images = platform::ui::ImageList;

namespace {

const QString kSection = QStringLiteral("Drusk");

struct Settings {
    int useDefault = 1;
    int size = 16;
    int showCommandIcons = 1;
};

Settings CurrentSettings()
{
    Settings s;
    // Without a linked program, or when it has no strip settings, the defaults above stand:
    // built-in icons, size 16, command icons shown.
    if (IconStripSettings* settings = LinkedProgram ? LinkedProgram->IconStrip() : nullptr) {
        s.useDefault = settings->UseDefaultIcons();
        s.size = settings->IconsSize();
        s.showCommandIcons = settings->ShowInternalCommandIcon();
    }
    return s;
}

int SideOf(int lngSize)
{
    // Just two sizes exist: 16 stays 16, while 17 or 24 becomes 32. GetIcons picks its built-in
    // list at the same limit, and the two must agree.
    return lngSize < 17 ? 16 : 32;
}

QColor Background()
{
    return platform::ui::colorFromValue(BackgroundColor);
}

// The built-in tree icon i (1 to 9), drawn on a transparent square.
QPixmap BuiltInIcon(int i, int side)
{
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // The shapes are given on a 16 by 16 grid. At side 32 the scale is 2, so 1.5 lands on 3 and a
    // pen 1 wide covers 2 pixels. The half coordinates centre a pen 1 wide on whole pixels at side
    // 16.
    p.scale(side / 16.0, side / 16.0);
    const QColor folder(230, 180, 60), dark(80, 80, 80);
    p.setPen(QPen(dark, 1));
    switch (i) {
    case 1: // the host: a window with a title bar
        p.setBrush(QColor(240, 240, 240));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.fillRect(QRectF(2, 3, 12, 3), QColor(40, 90, 180));
        p.drawLine(QPointF(8, 6), QPointF(8, 13));
        break;
    case 2: // a closed folder
        p.setBrush(folder);
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
        break;
    case 3: { // an opened folder
        // The darker back is drawn first, because the slanted flap must cover its lower part.
        p.setBrush(folder.darker(115));
        p.drawRect(QRectF(1.5, 3.5, 12, 10));
        QPainterPath flap;
        flap.moveTo(1.5, 13.5);
        flap.lineTo(4.5, 7.5);
        flap.lineTo(15.5, 7.5);
        flap.lineTo(12.5, 13.5);
        flap.closeSubpath();
        p.setBrush(folder);
        p.drawPath(flap);
        break;
    }
    case 4: // an active command: a green tick
        p.setPen(QPen(QColor(30, 150, 50), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    case 5: // an inactive command: an empty grey box
        p.setPen(QPen(QColor(140, 140, 140), 1.5));
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    case 6: // a separator
        p.setPen(QPen(dark, 1.5));
        p.drawLine(QPointF(1, 8), QPointF(15, 8));
        break;
    case 7: // the start menu: an arrow out of a bar
        p.fillRect(QRectF(1, 11, 14, 3), QColor(40, 90, 180));
        p.setPen(QPen(QColor(40, 90, 180), 2));
        p.drawLine(QPointF(8, 10), QPointF(8, 2));
        p.drawPolyline(QPolygonF({QPointF(4.5, 5.5), QPointF(8, 2), QPointF(11.5, 5.5)}));
        break;
    case 8: // a help break: two columns split
        p.setBrush(QColor(250, 250, 200));
        p.drawRect(QRectF(1.5, 2.5, 5, 11));
        p.drawRect(QRectF(9.5, 2.5, 5, 11));
        break;
    default: // a comment: a speech bubble
        p.setBrush(QColor(255, 250, 220));
        p.drawRoundedRect(QRectF(1.5, 2.5, 13, 8), 2, 2);
        p.drawPolygon(QPolygonF({QPointF(4, 10.5), QPointF(4, 14), QPointF(8, 10.5)}));
        break;
    }
    return picture;
}

QString TreeKey(int i)
{
    return QStringLiteral("a") + QString::number(i);
}

} // namespace

ctlIcons::ctlIcons(QObject* parent) : QObject(parent)
{
    // ImageList, Default16 and Default32 stay null until ReadIcons sets them; until then the lists
    // are reachable only inside the class.
    ilsDefault16 = new Images(this, 16);
    ilsDefault32 = new Images(this, 32);
    ilsUserIcons = new Images(this, 16);
    // The built-in lists hold their keys "a1" to "a9" from the start.
    for (int i = 1; i <= 9; ++i) {
        ilsDefault16->add(TreeKey(i), BuiltInIcon(i, 16));
        ilsDefault32->add(TreeKey(i), BuiltInIcon(i, 32));
    }
}

void ctlIcons::ReadIcons()
{
    const Settings settings = CurrentSettings();
    // The drawing surfaces are made per icon in LoadWCMICONS, on this colour.
    for (Images* list : {ilsDefault16, ilsDefault32}) {
        list->setMaskColor(Background());
        list->setUseMaskColor(true);
    }
    GetIcons(ilsUserIcons, settings.size, settings.useDefault != 0);
    ImageList = ilsUserIcons;
    Default16 = ilsDefault16;
    Default32 = ilsDefault32;
}

void ctlIcons::GetIcons(platform::ui::ImageList* target, int lngSize, bool blnUseDefault)
{
    if (!target)
        return;
    // This also drops any command icons "b0", "b1" and so on when the target is the user list.
    target->clear();
    target->setMaskColor(Background());
    target->setUseMaskColor(true);
    // Only the strip's own list changes its picture size here; a list passed in by a caller keeps
    // the size it was made with.
    if (target == ilsUserIcons)
        target->setImageSize(SideOf(lngSize), SideOf(lngSize));
    Images* builtIn = lngSize < 17 ? ilsDefault16 : ilsDefault32;

    // The stored paths are read in either case, so that a save while the
    // built-in icons are in use keeps them.
    cProfile& profile = ProgramProfile();
    for (int i = 1; i <= 9; ++i)
        m_IconPaths[i] = profile.ReadValue(kSection, QStringLiteral("Icon") + QString::number(i), DataNotFoundString,
                                           SuiteSettingsFile, 4096);

    for (int i = 1; i <= 9; ++i) {
        // The built-in picture is used when the setting asks for it, and also when no path is
        // stored or the stored file does not exist.
        if (blnUseDefault) {
            target->add(TreeKey(i), builtIn->picture(i));
            continue;
        }
        // The expanded path serves only for opening the file; m_IconPaths keeps the text as it was
        // read.
        const QString path = ExpandPath(m_IconPaths[i]);
        if (m_IconPaths[i] != DataNotFoundString && FileExists(path)) {
            // A file that is no picture leaves its key missing.
            QImage picture;
            if (platform::loadPicture(path, &picture))
                target->add(TreeKey(i), QPixmap::fromImage(picture));
        } else {
            target->add(TreeKey(i), builtIn->picture(i));
        }
    }
}

void ctlIcons::LoadWCMICONS()
{
    // Both arrays are emptied before the early returns, so that with command icons switched off or
    // no library found GetIconKey falls back to the checked and unchecked icons instead of naming
    // old pictures.
    m_Commands.Clear();
    m_IconKeys.Clear();
    const Settings settings = CurrentSettings();
    if (settings.showCommandIcons == 0 || CommanderPath == DataNotFoundString || CommanderPath.isEmpty())
        return;
    // The library wciconex.dll is preferred; wcmicons.dll is looked for only when the first does
    // not exist.
    QString library = AddBackslash(CommanderPath) + QStringLiteral("wciconex.dll");
    if (!FileExists(library))
        library = AddBackslash(CommanderPath) + QStringLiteral("wcmicons.dll");
    if (!FileExists(library))
        return;
    LoadCommandIconMap(library);

    platform::IconFile icons;
    if (!icons.open(library))
        return;
    const int side = SideOf(settings.size);
    // Icons are numbered from 0 without gaps, since n becomes the key that the map refers to. The
    // first number lacking either size ends the loop, though only one of the two pictures is
    // drawn.
    for (int n = 0;; ++n) {
        const auto large = icons.image(n, QSize(32, 32));
        const auto small = icons.image(n, QSize(16, 16));
        if (!large || !small || large->isNull() || small->isNull())
            break;
        // The icon drawn on a surface of the background colour.
        QPixmap surface(side, side);
        // Transparent parts of the icon show this colour, the same one GetIcons sets as the mask
        // colour of the list.
        surface.fill(Background());
        QPainter painter(&surface);
        painter.drawImage(QRect(0, 0, side, side), side == 16 ? *small : *large);
        // The painter has to let go of the pixmap before the pixmap is handed to the list.
        painter.end();
        ilsUserIcons->add(QStringLiteral("b") + QString::number(n), surface);
    }
}

void ctlIcons::LoadCommandIconMap(const QString& strLibrary)
{
    // The map lies beside the library under the same name with the extension .inc, so each library
    // brings its own map.
    const QString map = RemoveExtension(strLibrary) + QStringLiteral(".inc");
    cProfile& profile = ProgramProfile();
    profile.ReadSectionKeysNameAndValue(QStringLiteral("mappings"), map);
    // The count is used as a last index, hence the inclusive bound.
    for (int i = 0; i <= profile.SectionKeysNameAndValueCount; ++i) {
        const QString line = profile.SectionKeysNameAndValueList(i);
        // The two arrays run in parallel and must be filled together: a line with key 2000 and
        // value 17 puts "2000" and "b17" at the same index.
        m_Commands.AddItem(GetLineKey(line));
        m_IconKeys.AddItem(QStringLiteral("b") + GetLineValue(line));
    }
}

QString ctlIcons::GetIconKey(const QString& strCommand, bool blnChecked) const
{
    // The search ignores case and takes the first match, so of two map lines for one command the
    // earlier one wins.
    const int index = m_Commands.Find(strCommand, 0);
    if (index >= 0)
        return m_IconKeys.List(index);
    return blnChecked ? CheckedIconKey() : UnCheckedIconKey();
}

void ctlIcons::SaveIconPaths()
{
    cProfile& profile = ProgramProfile();
    for (int i = 1; i <= 9; ++i) {
        // The key is deleted first and written again only if there is a path, so clearing a path
        // removes its entry. For the same reason GetIcons must have run before a save: paths not
        // yet read are empty, and their entries would go.
        const QString key = QStringLiteral("Icon") + QString::number(i);
        (void)profile.DeleteValue(kSection, key, SuiteSettingsFile);
        // The not-found marker is never written, so an absent key stays absent.
        if (!m_IconPaths[i].isEmpty() && m_IconPaths[i] != DataNotFoundString)
            (void)profile.WriteValue(kSection, key, UnExpandPath(m_IconPaths[i]), SuiteSettingsFile);
    }
}

platform::Result<> ctlIcons::SetIconPath(int lngIndex, const QString& strPath)
{
    // Index 0 is accepted but lives in memory only, as reading and saving both run from 1 to 9.
    if (lngIndex < 0 || lngIndex > 9)
        return platform::Result<>::failure(QStringLiteral("Icon index %1 is outside 0 to 9").arg(lngIndex));
    m_IconPaths[lngIndex] = strPath;
    return platform::Result<>::success();
}

QString ctlIcons::IconPath(int lngIndex) const
{
    return lngIndex >= 0 && lngIndex <= 9 ? m_IconPaths[lngIndex] : QString();
}
