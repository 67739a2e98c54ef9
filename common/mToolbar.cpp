/*
 * Turns a text layout into toolbar buttons and fills image lists from an icon file.
 * CreateToolbarButtons picks the layout, makes a button for each usable item and attaches the
 * image list last. Keys link the two halves: a button asks for its picture by its own key, and the
 * picture is given that key while the buttons are made. Load puts its icons in without a key, so
 * icons must be loaded before the buttons are built; done afterwards on the same list, it would
 * remove the keys the buttons name.
 */
#include "common/mToolbar.h"

#include "common/NumberText.h"
#include "common/ProgramServices.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "platform/icons/iconfile.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/toolbar.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <cmath>

namespace {

constexpr int kIconSize = 32;

QString ProgramSection()
{
    return LinkedProgram ? LinkedProgram->ProgramSection() : QString();
}

// The layout in force: the user's only when DefaultToolbar is exactly "0".
QString ToolbarLayout(const QString& strDefaultToolbar)
{
    cProfile& profile = ProgramProfile();
    const QString section = ProgramSection();
    // A missing entry reads as "1", so a program that has stored no choice gets its built-in
    // layout.
    const QString choice = profile.ReadValue(section, QStringLiteral("DefaultToolbar"), QStringLiteral("1"),
                                             SuiteSettingsFile, 4096);
    if (choice != QLatin1String("0"))
        return strDefaultToolbar;
    // The built-in layout is also the fallback when the choice is "0" but no ToolbarButtons entry
    // exists.
    return profile.ReadValue(section, QStringLiteral("ToolbarButtons"), strDefaultToolbar, SuiteSettingsFile, 4096);
}

std::optional<platform::ui::ButtonStyle> StyleOf(const QString& strField)
{
    const std::optional<int> n = WholeNumber(strField);
    // The cast below checks nothing, so the range is tested here; "6" gives no style and the
    // caller drops the item.
    if (!n || *n < 0 || *n > 5)
        return std::nullopt;
    return static_cast<platform::ui::ButtonStyle>(*n);
}

// Gives picture lngIndex the button's key, keeping its place in the list.
void NamePicture(platform::ui::ImageList* images, int lngIndex, const QString& strKey)
{
    // Places count from 1 and indexOf gives 0 for an absent key, so any other result means the key
    // is already taken and must not be given twice.
    if (!images || lngIndex < 1 || lngIndex > images->count() || images->indexOf(strKey) != 0)
        return;
    images->setKey(lngIndex, strKey);
}

QColor ButtonFace()
{
    return QGuiApplication::palette().color(QPalette::Active, QPalette::Button);
}

// Puts the picture at place lngIndex (from 1); appended when the list is shorter.
void ReplacePicture(platform::ui::ImageList* images, int lngIndex, const QPixmap& picture)
{
    if (lngIndex <= images->count()) {
        images->remove(lngIndex);
        // Inserting at the freed place keeps the numbers of the later pictures. The new picture
        // has an empty key.
        images->add(QString(), picture, lngIndex);
    } else {
        // The picture lands at the end, not at lngIndex: on an empty list, if entry 1 is skipped,
        // entry 2 becomes picture 1.
        images->add(QString(), picture);
    }
}

} // namespace

void CreateToolbarButtons(platform::ui::Toolbar* tbrToolbar, platform::ui::ImageList* ilsImageList,
                          const QString& strDefaultToolbar)
{
    using platform::ui::ButtonStyle;
    if (!tbrToolbar)
        return;
    const QStringList items = ToolbarLayout(strDefaultToolbar).split(QLatin1Char('|'));
    // The list is handed over once every button is made: held while
    // pictures are renamed, each change would redraw every button so far.
    tbrToolbar->setImageList(nullptr);

    for (const QString& item : items) {
        const QStringList field = item.split(QLatin1Char(','));
        // value() gives an empty string past the end, so items with fewer than five fields need no
        // length check here.
        const QString key = field.value(0);
        platform::ui::Button button;
        if (key == QLatin1String("-")) {
            bool isWidth = false;
            const double twips = field.value(1).trimmed().toDouble(&isWidth);
            if (isWidth) {
                button = tbrToolbar->add(0, QString(), QString(), ButtonStyle::Placeholder);
                // At 15 twips per pixel, 300 twips give 20 pixels and 310 give 21. The lower bound
                // of 1 prevents a division by zero.
                if (button)
                    button->setPlaceholderWidth(int(std::lround(twips / std::max(1, TwipsPerPixelX))));
            } else {
                button = tbrToolbar->add(0, QString(), QString(), ButtonStyle::Separator);
            }
        } else {
            const std::optional<ButtonStyle> style = StyleOf(field.value(1));
            if (!style)
                continue;
            button = tbrToolbar->add(0, key, QString(), *style);
            if (!button)
                continue;
            if (field.size() > 2) {
                if (const std::optional<int> picture = WholeNumber(field.at(2)))
                    NamePicture(ilsImageList, *picture, key);
                // The key names the picture whether or not the renaming took:
                // a picture that already bears it is the one shown.
                button->setImage(key);
            }
            if (field.size() > 3)
                button->setTag(field.at(3));
        }
        if (!button)
            continue;
        if (const std::optional<int> visible = WholeNumber(field.value(4)))
            button->setVisible(*visible != 0);
    }

    tbrToolbar->setImageList(ilsImageList);
    for (int i = 1; i <= tbrToolbar->count(); ++i)
        if (tbrToolbar->button(i)->visible())
            return;
    tbrToolbar->add(0, QString(), QString(), ButtonStyle::Separator);
}

void LoadToolbarIconLibrary(platform::ui::ImageList* ilsImageList, const QString& strIconList)
{
    if (!ilsImageList)
        return;
    ToolbarIconLibrary().Load(ilsImageList, strIconList);
}

ToolbarIconLibrary::ToolbarIconLibrary()
{
    const QString library = ExpandPath(ProgramProfile().ReadValue(
        QStringLiteral("Common"), QStringLiteral("ToolbarIconLib"),
        ProgramFolder + QStringLiteral("Orvane TC Editors.icl"), SuiteSettingsFile, 4096));
    // Opening refuses a missing file or a folder as a look beforehand would.
    auto icons = std::make_unique<platform::IconFile>();
    // m_Icons is set only after a successful open, so Load can take a null pointer to mean there
    // is nothing to draw from.
    if (!icons->open(library).has_value())
        return;
    m_Icons = std::move(icons);
}

ToolbarIconLibrary::~ToolbarIconLibrary() = default;

void ToolbarIconLibrary::Load(platform::ui::ImageList* ilsImageList, const QString& strIconList) const
{
    if (!ilsImageList || !m_Icons)
        return;
    const platform::IconFile& icons = *m_Icons;

    const QColor face = ButtonFace();
    // The mask must be the same colour the surfaces are filled with, or the area around each icon
    // would show as a solid square.
    ilsImageList->setMaskColor(face);
    ilsImageList->setUseMaskColor(true);

    const QStringList entries = strIconList.split(QLatin1Char(','));
    // A skipped entry still uses up its number: in "5,x,7", with three pictures present, 1 and 3
    // are replaced and 2 stays.
    for (int k = 1; k <= entries.size(); ++k) {
        const QString entry = entries.at(k - 1).trimmed();
        QImage surface(kIconSize, kIconSize, QImage::Format_ARGB32);
        surface.fill(face);
        if (entry != QLatin1String("-")) {
            const std::optional<int> index = WholeNumber(entry);
            if (!index || *index < 0)
                continue;
            const platform::Result<QImage> icon = icons.image(*index, QSize(kIconSize, kIconSize));
            if (!icon || icon->isNull())
                continue;
            // The painter lives only inside this block, so it has finished with the surface before
            // the pixmap is made from it.
            QPainter painter(&surface);
            painter.drawImage(QRect(0, 0, kIconSize, kIconSize), *icon);
        }
        ReplacePicture(ilsImageList, k, QPixmap::fromImage(surface));
    }
}
