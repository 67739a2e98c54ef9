/*
 * Lets the user pick an icon from an icon file and gives the choice back to the owner as a file
 * with an optional index. Each showing goes through PrepareShowing to ShowIconsOfFile, which has
 * LoadIcons fill the picture cache when needed and ListIcons build the rows from it. ImageList1
 * and m_LoadedFiles form that cache and must be filled and cleared together. m_ListedFile is the
 * file on view, m_RequestedFile the one OK will give. The window is hidden rather than closed, so
 * the cache and the recent list last from one showing to the next.
 */
#include "qorrin/shared/frmChooseIcon.h"

#include "common/NumberText.h"
#include "common/cCommonDialog.h"
#include "common/cRecentFiles.h"
#include "common/cRegistry.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "platform/icons/iconfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "qorrin/shared/IconChooserOwner.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>

using platform::ui::twipsToPixelsX;
using platform::ui::twipsToPixelsY;

namespace qorrin {

namespace {

constexpr int kRecentPlaces = 20;
// Sizes both ImageList1 and the pictures LoadIcons extracts, which have to match.
constexpr int kIconSize = 32;
const QString kQuotaKey = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Windows");

// The numeric value of a text as the old number conversion reads it: the
// number it begins with, 0 when none.
int NumericValue(const QVariant& value)
{
    if (value.typeId() == QMetaType::Int)
        return value.toInt();
    // Text such as "12 x" gives 12; a number that does not fit a whole number gives 0.
    const std::optional<double> n = LeadingNumber(value.toString());
    return n ? WholeNumber(*n).value_or(0) : 0;
}

// The icon limit: 6000, or the system's handle quota less 4000 when that
// quota exceeds 10000. The registry store stands in for the system's value.
int ReadIconLimit()
{
    const int quota = NumericValue(cRegistry().ReadValue(kQuotaKey, QStringLiteral("GDIProcessHandleQuota")));
    // A quota of 12000 gives 8000. At 10000 or below, or with no readable number, the limit is
    // 6000.
    return quota > 10000 ? quota - 4000 : 6000;
}

// The hourglass while icons are extracted.
class WaitCursor {
public:
    // Qt stacks override cursors, so each set needs exactly one restore. The destructor does it
    // however the scope is left, and copying is barred because a copy would restore twice.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace

QString frmChooseIcon::CacheKey(const QString& strFile, int lngIndex)
{
    // "|" cannot stand in a Windows path, so the keys of "a.dll1" icon 2
    // and "a.dll" icon 12 stay apart.
    return strFile + QLatin1Char('|') + QString::number(lngIndex);
}

// Only builds and connects the controls. The icon limit, the translated texts and the recent list
// wait for FirstShowing.
frmChooseIcon::frmChooseIcon(IconChooserOwner& owner, IconChooserVariant variant, QWidget* parent)
    : QDialog(parent ? parent : owner.OwnerWindow()), m_Owner(owner), m_Variant(variant)
{
    setObjectName(QStringLiteral("frmChooseIcon"));
    // Fixed dialog border, no minimise or maximise button; a dialog with an
    // owner stays out of the task bar.
    platform::ui::setFixedDialog(this);
    setWindowTitle(QStringLiteral("Change Icon"));
    platform::ui::setTag(this, 311);
    setModal(true);

    ImageList1 = new platform::ui::ImageList(this, kIconSize);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));

    Toolbar1 = new platform::ui::Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setGeometry(twipsToPixelsX(60), twipsToPixelsY(60), twipsToPixelsX(900), twipsToPixelsY(420));
    m_BrowseButton = Toolbar1->add(0, QStringLiteral("Browse"), QString(), platform::ui::ButtonStyle::DropDown);

    ListView1 = new platform::ui::ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setGeometry(twipsToPixelsX(60), twipsToPixelsY(540), twipsToPixelsX(5280), twipsToPixelsY(4200));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    platform::ui::setTag(cmdOK, 1008);
    cmdOK->setDefault(true);
    cmdOK->setGeometry(twipsToPixelsX(2400), twipsToPixelsY(4860), twipsToPixelsX(1400), twipsToPixelsY(375));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    platform::ui::setTag(cmdCancel, 1009);
    // In a QDialog a push button is auto-default and would take the Enter key while it has the
    // focus; switched off here, Enter stays with OK.
    cmdCancel->setAutoDefault(false);
    cmdCancel->setGeometry(twipsToPixelsX(3940), twipsToPixelsY(4860), twipsToPixelsX(1400), twipsToPixelsY(375));
    setFixedSize(twipsToPixelsX(5400), twipsToPixelsY(5340));

    // The menu the recent list manages; it is never shown, its entries act
    // through the toolbar's drop-down.
    mnuRecent = new QMenu(QStringLiteral("&Recent Files"), this);
    mnuRecent->setObjectName(QStringLiteral("mnuRecent"));
    platform::ui::setTag(mnuRecent->menuAction(), 107);
    mnuRecentItems = new platform::ui::MenuArray(mnuRecent, QStringLiteral("mnuRecentItems"), QString(), this);

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(ListView1, &platform::ui::ListView::itemClick, this,
            [this](const platform::ui::Item& item) { ListView1_ItemClick(item); });
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, [this] { ListView1_DblClick(); });
    connect(Toolbar1, &platform::ui::Toolbar::buttonClick, this, [this] { Toolbar1_ButtonClick(); });
}

frmChooseIcon::~frmChooseIcon() = default;

void frmChooseIcon::ShowChooser()
{
    PrepareShowing();
    platform::ui::showModal(this);
}

void frmChooseIcon::PrepareShowing()
{
    // The setup must be done before any file is shown: LoadIcons uses m_IconLimit and m_Recent
    // without checking them.
    if (!m_Loaded) {
        m_Loaded = true;
        FirstShowing();
    }
    // Also sets m_PreselectedIndex, which ListIcons needs, so it must run before ShowIconsOfFile.
    m_RequestedFile = SplitIconReference(m_Owner.IconFileText());
    ShowIconsOfFile(m_Owner.IconFileText());
}

void frmChooseIcon::FirstShowing()
{
    m_IconLimit = ReadIconLimit();
    cmdOK->setEnabled(false);
    CenterForm(this);
    ApplyLanguageToForm(this);

    ListView1->setLabelEdit(platform::ui::ItemView::Manual);
    ListView1->setView(platform::ui::ListView::View::List);
    ListView1->setHideSelection(false);
    // FixedBorders 0 removes the frame whatever FlatUserInterface says; otherwise 1 gives a plain
    // box and other values a sunken panel.
    ListView1->setFrameShape(FixedBorders == 0 ? QFrame::NoFrame
                             : FlatUserInterface == 1 ? QFrame::Box
                                                      : QFrame::StyledPanel);
    ListView1->setFrameShadow(FlatUserInterface == 1 ? QFrame::Plain : QFrame::Sunken);

    m_LoadedFiles.Clear();

    Toolbar1->setImageList(m_Owner.ToolbarImages());
    m_BrowseButton->setImage(2);
    mnuRecent->menuAction()->setVisible(false);

    m_Recent = std::make_unique<cRecentFiles>();
    m_Recent->RestartClass();
    m_Recent->Setup(kRecentPlaces, mnuRecentItems, GetResourceString(108), GetResourceString(109),
                    GetResourceString(3009), m_BrowseButton, QStringLiteral("IconLib"));
    m_Recent->ReadList(SuiteSettingsFile, m_Owner.SettingsSection());
    // Connected last, so no click can reach RecentFiles_Click before the list is set up and read.
    connect(m_Recent.get(), &cRecentFiles::Click, this, [this](int n) { RecentFiles_Click(n); });
}

// Returns the file and, as a side effect, stores the index. Cutting at the last comma keeps
// earlier ones in the name: "C:\a,b.dll,12" gives "C:\a,b.dll" and 12. Without a comma, or without
// a number after it, the index is 0.
QString frmChooseIcon::SplitIconReference(const QString& strReference)
{
    const qsizetype comma = strReference.lastIndexOf(QLatin1Char(','));
    if (comma < 0) {
        m_PreselectedIndex = 0;
        return strReference;
    }
    m_PreselectedIndex = NumericValue(strReference.mid(comma + 1));
    return strReference.left(comma);
}

void frmChooseIcon::ShowIconsOfFile(const QString& strReference)
{
    // When the reference yields no file, the file already listed is taken, and the host's icon
    // library when nothing is listed yet.
    QString file = m_Owner.GetIconFile(ExpandPath(strReference));
    if (file.isEmpty())
        file = m_ListedFile.isEmpty() ? ExpandPath(m_Owner.IconLibraryPath()) : m_ListedFile;
    // A bare file name is looked for in the host's folder. The two are simply joined, so
    // CommanderPath has to end with a backslash.
    if (!file.isEmpty() && !file.contains(QLatin1Char('\\')) && !IsDataNotFound(CommanderPath))
        file = CommanderPath + file;

    if (!FileExists(file)) {
        if (!file.isEmpty())
            platform::ui::msgBox(GetResourceString(3021) + QStringLiteral("\r\n") + file, platform::ui::Buttons::OK,
                                 platform::ui::MessageIcon::Critical);
        // OK then gives the file still listed.
        m_RequestedFile.clear();
        return;
    }

    // Loading comes first because ListIcons finds its rows through the cached keys. LoadIcons may
    // also empty m_ListedFile, which makes the comparison below differ and forces a new list after
    // the cache was dropped.
    if (m_LoadedFiles.Find(file, 0) < 0)
        LoadIcons(file);
    if (file.compare(m_ListedFile, Qt::CaseInsensitive) != 0)
        ListIcons(file);
    DisableOkWithoutSelection();
    ListView1->setFocus();
}

// A file that cannot be opened counts 0 icons but is still entered in m_LoadedFiles, so it is not
// opened again until the cache is dropped.
void frmChooseIcon::LoadIcons(const QString& strFile)
{
    platform::IconFile icons;
    const int count = icons.open(strFile).has_value() ? icons.count() : 0;
    // With a limit of 6000 and 5900 pictures held, a file of 100 icons still fits, while one of
    // 101 empties the cache first.
    if (count + ImageList1->count() > m_IconLimit) {
        // Dropping the whole cache keeps memory bounded; a file above the
        // limit on its own is still loaded whole.
        ListView1->hide();
        ListView1->clear();
        // The rows and the list's link to the pictures go before the pictures themselves. The list
        // stays hidden until ListIcons shows it again.
        ListView1->setSmallIcons(nullptr);
        ImageList1->clear();
        m_LoadedFiles.Clear();
        m_ListedFile.clear();
    }
    m_LoadedFiles.AddItem(strFile);
    m_Recent->AddFile(strFile);
    SaveRecentList();

    // Starts after SaveRecentList, so a message about a failed save does not appear under the
    // hourglass.
    const WaitCursor wait;
    // Picture32: each icon drawn over the window's background.
    const QList<QImage> pictures =
        platform::iconPictures(icons, QSize(kIconSize, kIconSize), palette().color(QPalette::Window));
    // Keys run from 0 without a gap; ListIcons depends on it, since it stops at the first missing
    // key.
    for (int i = 0; i < pictures.size(); ++i)
        ImageList1->add(CacheKey(strFile, i), QPixmap::fromImage(pictures.at(i)));
}

void frmChooseIcon::ListIcons(const QString& strFile)
{
    m_ListedFile = strFile;
    // The keys are those of the file's entry in the loaded files.
    const QString loaded = m_LoadedFiles.List(m_LoadedFiles.Find(strFile, 0));
    ListView1->hide();
    ListView1->beginUpdate();
    ListView1->clear();
    ListView1->setSmallIcons(ImageList1);
    platform::ui::Item preselected;
    // A file's pictures went in one after another, so the next key is
    // looked for beside the last one before the whole list is asked.
    int picture = 0;
    for (int i = 0;; ++i) {
        const QString key = CacheKey(loaded, i);
        // Positions in ImageList1 count from 1. For three icons stored behind ten others, indexOf
        // finds the first at 11, the next two match at 12 and 13, and then 13 is no longer below
        // the count, so indexOf is asked once more, finds nothing and ends the loop.
        if (picture > 0 && picture < ImageList1->count() &&
            ImageList1->key(picture + 1).compare(key, Qt::CaseInsensitive) == 0)
            ++picture;
        else
            picture = ImageList1->indexOf(key);
        if (picture <= 0)
            break;
        // The row's text is the 0-based icon index; cmdOK_Click and ListView1_ItemClick read it
        // back from there.
        platform::ui::Item row = ListView1->add(0, QString(), QString::number(i), key);
        // An index beyond the file's icons matches no row, so nothing is selected and
        // ShowIconsOfFile disables OK.
        if (i == m_PreselectedIndex)
            preselected = row;
    }
    ListView1->endUpdate();
    if (preselected) {
        ListView1->setSelectedItem(preselected);
        // The item's index counts from 1, topLevelItem from 0.
        ListView1->setCurrentItem(ListView1->topLevelItem(preselected->index() - 1));
        preselected->ensureVisible();
    }
    ListView1->show();
}

void frmChooseIcon::DisableOkWithoutSelection()
{
    // Only ever disables: OK is enabled by a click on another icon or by browsing to a file.
    if (!ListView1->selectedItem())
        cmdOK->setEnabled(false);
}

void frmChooseIcon::SaveRecentList()
{
    // The list stays in memory; the user learns that the settings file did not take it.
    const platform::Result<> saved = m_Recent->SaveList(SuiteSettingsFile, m_Owner.SettingsSection());
    if (!saved)
        platform::ui::msgBox(saved.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
}

QString frmChooseIcon::LineEnd() const
{
    return m_Variant == IconChooserVariant::Velmot ? QStringLiteral("\n") : QStringLiteral("\r\n");
}

void frmChooseIcon::cmdOK_Click()
{
    const platform::ui::Item selected = ListView1->selectedItem();
    // Repeated here because the selection may be gone while the button is still enabled.
    if (!cmdOK->isEnabled() || !selected)
        return;
    // Empty after a file was not found; the rows on view then belong to the listed file.
    if (m_RequestedFile.isEmpty())
        m_RequestedFile = m_ListedFile;
    const int index = NumericValue(selected->text());
    QString reference = m_Variant == IconChooserVariant::Velmot ? m_RequestedFile : UnExpandPath(m_RequestedFile);
    // Index 0 is left out, as SplitIconReference reads a missing index as 0: the first icon gives
    // "x.dll", the fourth "x.dll,3".
    if (index != 0)
        reference += QLatin1Char(',') + QString::number(index);
    m_Owner.SetIconFileText(reference);
    hide();
}

void frmChooseIcon::cmdCancel_Click()
{
    // The owner's icon field is not touched, so the old reference stays.
    hide();
}

void frmChooseIcon::closeEvent(QCloseEvent* event)
{
    // The close box hides: only the program's end unloads the chooser.
    event->ignore();
    hide();
}

void frmChooseIcon::ListView1_ItemClick(const platform::ui::Item& item)
{
    // With icon 3 preselected, a click on 3 leaves OK as it is and a click on 5 enables it; going
    // back to 3 does not disable it again.
    if (item && NumericValue(item->text()) != m_PreselectedIndex)
        cmdOK->setEnabled(true);
}

void frmChooseIcon::ListView1_DblClick()
{
    if (cmdOK->isEnabled())
        cmdOK_Click();
}

void frmChooseIcon::Toolbar1_ButtonClick()
{
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, GetFolderFromPath(m_RequestedFile), QString(), 10, QString(), true);
    if (!dialog.Success)
        return;
    // Reset before the list is built, or the index of the previous file would be selected in the
    // new one.
    m_PreselectedIndex = 0;
    m_RequestedFile = dialog.FileName;
    ShowIconsOfFile(dialog.FileName);
    // The first icon of a newly listed file is preselected, so OK can be used at once without a
    // click.
    if (ListView1->count() > 0 && ListView1->selectedItem()) {
        cmdOK->setEnabled(true);
    } else {
        cmdOK->setEnabled(false);
        if (ListView1->count() == 0)
            platform::ui::msgBox(GetResourceString(312), platform::ui::Buttons::OK,
                                 platform::ui::MessageIcon::Exclamation);
    }
    ListView1->setFocus();
}

void frmChooseIcon::RecentFiles_Click(int lngIndex)
{
    if (!m_Recent)
        return;
    // This position stands for the command that clears the list, not for a file: 22 when Max() is
    // 20. The settings file is rewritten only if Clear reports true.
    if (lngIndex == m_Recent->Max() + 2) {
        if (m_Recent->Clear())
            SaveRecentList();
        return;
    }
    const QString entry = m_Recent->ListItems(lngIndex);
    if (IsDataNotFound(entry))
        return;
    m_RequestedFile = ExpandPath(entry);
    if (FileExists(m_RequestedFile)) {
        ShowIconsOfFile(m_RequestedFile);
        return;
    }
    platform::ui::msgBox(GetResourceString(3021) + QLatin1Char(' ') + entry + LineEnd() + LineEnd()
                             + GetResourceString(3022),
                         platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
    // OK goes on giving the file the list shows.
    m_RequestedFile = m_ListedFile;
    // Removed only after the message has named the entry, then saved so that the missing file is
    // gone from the settings file too.
    m_Recent->RemoveFile(lngIndex, true);
    SaveRecentList();
}

} // namespace qorrin
