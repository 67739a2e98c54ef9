/*
 * Keeps two parallel sets of slot pictures, the built-in one filled once in the constructor and
 * the user one rebuilt from the profile, and shows one of them on a toolbar with a button per
 * slot. ReadUserIcons fills a slot that has no usable file from the built-in set, so both lists
 * use the same slot numbers and GetIcons can copy from either. A button click stores the chosen
 * path first and then reads the whole user set back through Init, so the picture shown comes from
 * the stored setting.
 */
#include "tamrel/ctlIcons.h"

#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "platform/icons/iconfile.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/responder.h"
#include "platform/ui/toolbar.h"
#include "tamrel/mProgramSettings.h"

#include <QImage>
#include <QPixmap>
#include <QVBoxLayout>

namespace tamrel {

namespace {

const QString kSection = QStringLiteral("Tamrel");
constexpr int kPictureFilter = 8;

QString SlotKey(int slot)
{
    return QStringLiteral("Icon") + QString::number(slot);
}

} // namespace

ctlIcons::ctlIcons(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ctlIcons1"));
    ilsDefaultIcons = new platform::ui::ImageList(this, 16);
    ilsUserIcons = new platform::ui::ImageList(this, 16);
    // Built into the program from the icon theme at build time.
    for (int slot = 1; slot <= SlotCount; ++slot)
        ilsDefaultIcons->add(QString(), QPixmap(QStringLiteral(":/tamrel/icons/%1.png").arg(slot)));
    Toolbar1 = new platform::ui::Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Toolbar1);
    connect(Toolbar1, &platform::ui::Toolbar::buttonClick, this,
            [this](const platform::ui::Button& button) { Toolbar1_ButtonClick(button->index()); });
}

void ctlIcons::Init(int lngDefault)
{
    ReadUserIcons();
    FillIconToolbar(lngDefault != 0 ? ilsDefaultIcons : ilsUserIcons);
}

void ctlIcons::ReadUserIcons()
{
    ilsUserIcons->clear();
    QString paths[SlotCount + 1];
    for (int slot = 1; slot <= SlotCount; ++slot)
        paths[slot] = ProgramProfile().ReadValue(kSection, SlotKey(slot), DataNotFoundString, SuiteSettingsFile, 4096);
    for (int slot = 1; slot <= SlotCount; ++slot) {
        QImage picture;
        const QString path = IsDataNotFound(paths[slot]) ? QString() : ExpandPath(paths[slot]);
        // Each slot adds one picture whichever branch runs, because slots are found by position:
        // skipping an unreadable Icon4 would move slot 5 and those after it down by one.
        if (!path.isEmpty() && FileExists(path) && platform::loadPicture(path, &picture).has_value() && !picture.isNull())
            ilsUserIcons->add(QString(), QPixmap::fromImage(picture));
        else
            ilsUserIcons->add(QString(), ilsDefaultIcons->picture(slot));
    }
}

void ctlIcons::FillIconToolbar(platform::ui::ImageList* images)
{
    Toolbar1->clear();
    Toolbar1->setImageList(images);
    // The bar was just cleared and the buttons go in by slot order, which is why
    // Toolbar1_ButtonClick can take a button's index as its slot number.
    for (int slot = 1; slot <= SlotCount; ++slot)
        Toolbar1->add(0, QString(), QString(), platform::ui::ButtonStyle::Default, slot);
    ToolbarHeight = Toolbar1->sizeHint().height();
}

void ctlIcons::GetIcons(platform::ui::ImageList* ilsTargetImageList, const QString& strIndex) const
{
    ilsTargetImageList->clear();
    const platform::ui::ImageList* from = UseDefaultIcons != 0 ? ilsDefaultIcons : ilsUserIcons;
    // For "3, 5,x,13" the target gets slots 3, 5 and 13: blanks are trimmed, and a part that is no
    // number or is out of range is skipped without leaving a gap.
    for (const QString& number : strIndex.split(QLatin1Char(','))) {
        bool ok = false;
        const int slot = number.trimmed().toInt(&ok);
        if (ok && slot >= 1 && slot <= from->count())
            ilsTargetImageList->add(QString(), from->picture(slot));
    }
}

void ctlIcons::Toolbar1_ButtonClick(int lngIndex)
{
    if (lngIndex < 1 || lngIndex > SlotCount)
        return;
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(window(), m_LastFolder, QString(), kPictureFilter, QString(), true);
    if (!dialog.Success)
        return;
    const QString chosen = dialog.FileName;
    // The folder is remembered even when the picture is refused below, so the next choice starts
    // there.
    m_LastFolder = GetFolderFromPath(chosen);
    QImage picture;
    if (!platform::loadPicture(chosen, &picture) || picture.isNull()) {
        platform::ui::msgBox(GetResourceString(3040), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        return;
    }
    // Nothing has been stored yet, so a refused picture leaves the slot as it was. 16 x 16 passes,
    // 17 x 16 does not.
    if (picture.width() > MaxPictureSize || picture.height() > MaxPictureSize) {
        platform::ui::msgBox(GetResourceString(3039), platform::ui::Buttons::OK, platform::ui::MessageIcon::Information);
        return;
    }
    // The bar lets go of its list before that list is rebuilt. Both ways on from here, the failed
    // write and Init, end in FillIconToolbar, which attaches a list again.
    Toolbar1->setImageList(nullptr);
    if (const platform::Result<> written = ProgramProfile().WriteValue(kSection, SlotKey(lngIndex), chosen, SuiteSettingsFile);
        !written) {
        platform::ui::msgBox(written.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
        FillIconToolbar(ilsUserIcons);
        return;
    }
    Init(0);
    IconsChanged = true;
}

bool ctlIcons::Enabled() const
{
    return Toolbar1->isEnabled();
}

void ctlIcons::SetEnabled(bool value)
{
    Toolbar1->setEnabled(value);
}

} // namespace tamrel
