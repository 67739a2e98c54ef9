/*
 * Lists the icon libraries of one folder in a combo box and draws the icons of the chosen one in a
 * grid, with the shared IconLibraryFile as both input and result. The constructor restores the
 * window's place and calls FillLibraryList, which goes on through Combo1_Click to ListLibraryIcons
 * when the file is in the folder; browsing enters the same path with another file. Leaving by any
 * button goes through done, where Form_Unload stores the place and empties the grid before the
 * window closes.
 */
#include "tamrel/frmChooseIcon.h"

#include "common/NumberText.h"
#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "platform/icons/iconfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "tamrel/frmMain.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

#include <cmath>

namespace tamrel {

namespace {

const QString kSection = QStringLiteral("Tamrel");
const QString kPositionKey = QStringLiteral("IconPreviewPosition");
const QString kDefaultPosition = QStringLiteral("13950,17620,62100,84750");
constexpr int kIconSize = 32;
constexpr int kIconLibraryFilter = 13;

// The hourglass while icons are read.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each one set needs one restore. Tying the pair to a
    // scope ensures that, and copying is barred because a copy would restore a second time.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// A stored number: the whole number written, followed by "0".
QString StoredTwips(double pixels, bool vertical)
{
    const double twips = vertical ? platform::ui::pixelsToTwipsY(pixels) : platform::ui::pixelsToTwipsX(pixels);
    // The added "0" multiplies by ten: 1395.6 twips are cut to 1395 and stored as "13950", which
    // the constructor reads back as 1395.
    return QString::number(qint64(std::trunc(twips))) + QLatin1Char('0');
}

} // namespace

frmChooseIcon::frmChooseIcon(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmChooseIcon"));
    // A sizeable tool window without minimise and maximise boxes; owned, so
    // it stays out of the task bar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    setSizeGripEnabled(true);
    platform::ui::setTag(this, 3146);
    setWindowTitle(QStringLiteral("Icon Library Preview"));

    Label2 = new QLabel(QStringLiteral("&Library File:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    platform::ui::setTag(Label2, 3147);
    Label2->setGeometry(5, 8, 90, 21);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(100, 8, 200, 21);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    Combo1->setEditable(false);
    Combo1->resize(200, 24);
    Label2->setBuddy(Combo1);

    ListView1 = new QListWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewMode(QListView::IconMode);
    ListView1->setFlow(QListView::LeftToRight);
    ListView1->setWrapping(true);
    ListView1->setResizeMode(QListView::Adjust);
    ListView1->setMovement(QListView::Static);
    ListView1->setIconSize(QSize(kIconSize, kIconSize));
    ListView1->setGridSize(QSize(kIconSize + 16, kIconSize + 12));
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->move(5, 38);
    ImageList1 = new platform::ui::ImageList(this, kIconSize);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));

    File1 = new platform::ui::FileListBox(this);
    File1->setObjectName(QStringLiteral("File1"));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    platform::ui::setTag(cmdOK, 1008);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    platform::ui::setTag(cmdCancel, 1009);
    cmdCancel->setAutoDefault(false);
    cmdBrowse = new QPushButton(QStringLiteral("&Browse..."), this);
    cmdBrowse->setObjectName(QStringLiteral("cmdBrowse"));
    platform::ui::setTag(cmdBrowse, 426);
    cmdBrowse->setAutoDefault(false);
    for (QPushButton* button : {cmdOK, cmdCancel, cmdBrowse})
        button->resize(81, 25);

    // activated is sent for a choice made by the user, not for setCurrentIndex, so FillLibraryList
    // has to call Combo1_Click itself.
    connect(Combo1, &QComboBox::activated, this, [this] { Combo1_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, &frmChooseIcon::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmChooseIcon::cmdCancel_Click);
    connect(cmdBrowse, &QPushButton::clicked, this, &frmChooseIcon::cmdBrowse_Click);

    // Form_Load.
    // 1. The place: top, left, height and width in tenths of stored twips.
    m_ReadPosition = ProgramProfile().ReadValue(kSection, kPositionKey, kDefaultPosition, SuiteSettingsFile, 256);
    const QStringList parts = m_ReadPosition.split(QLatin1Char(','));
    // Top, left, height and width in twips, the same place as kDefaultPosition. Each stands in on
    // its own for a stored part that is missing or is no number.
    double place[4] = {1395, 1762, 6210, 8475};
    bool whole = parts.size() == 4;
    // Three good numbers still place the window as far as they go, but whole is false then, so
    // Form_Unload writes a fresh place of four.
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        const std::optional<double> twips = StoredPositionTwips(parts.at(i));
        whole = whole && twips;
        place[i] = twips.value_or(place[i]);
    }
    // Only a place of four numbers is written back as read.
    if (!whole)
        m_ReadPosition.clear();
    resize(qMax(1, platform::ui::twipsToPixelsX(place[3])), qMax(1, platform::ui::twipsToPixelsY(place[2])));
    move(platform::ui::twipsToPixelsX(place[1]), platform::ui::twipsToPixelsY(place[0]));
    // Taken back from the window and not from the stored numbers, so that Form_Unload compares
    // pixels with pixels.
    m_PlacedGeometry = QRect(pos(), size());
    // 2.
    ApplyLanguageToForm(this);
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // 3. The grid's border as the settings ask.
    ListView1->setFrameShape(FixedBorders == 0 ? QFrame::NoFrame : FlatUserInterface == 1 ? QFrame::Box : QFrame::StyledPanel);
    ListView1->setFrameShadow(FlatUserInterface == 1 ? QFrame::Plain : QFrame::Sunken);
    // 4.
    File1->setPattern(QStringLiteral("*.dll;*.icl;*.exe"));
    File1->hide();
    // 5.
    Form_Resize();
    // Can show a message box while the constructor is still running, namely when the library is
    // listed but yields no icons.
    FillLibraryList();
}

frmChooseIcon::~frmChooseIcon()
{
    Form_Unload();
}

void frmChooseIcon::FillLibraryList()
{
    // 1. A folder that cannot be read leaves the list on the one it showed;
    // at first that is the program's folder.
    if (!File1->setPath(GetFolderFromPath(IconLibraryFile)) && File1->path().isEmpty())
        (void)File1->setPath(ProgramFolder);
    // 2.
    Label1->setText(AddBackslash(File1->path()));
    // 3.
    Combo1->clear();
    for (int i = 0; i < File1->count(); ++i)
        Combo1->addItem(File1->fileName(i));
    // 4.
    const int chosen = Combo1->findText(GetFileNameFromPath(IconLibraryFile), Qt::MatchFixedString);
    // MatchFixedString ignores case, so "ICONS.ICL" finds "icons.icl". A file not in the list
    // gives -1: no entry is selected and IconLibraryFile keeps its value.
    Combo1->setCurrentIndex(chosen);
    if (chosen >= 0)
        Combo1_Click();
}

void frmChooseIcon::Combo1_Click()
{
    if (Combo1->currentIndex() < 0)
        return;
    // Label1 holds the folder with its closing backslash, so the two texts join to a full path.
    // The shared variable changes with each choice, which is why cmdOK_Click has nothing left to
    // store.
    IconLibraryFile = Label1->text() + Combo1->currentText();
    ListLibraryIcons();
}

void frmChooseIcon::ClearIconList()
{
    // The grid stays hidden after this; ListLibraryIcons shows it again once it is filled, so the
    // items are not drawn one by one.
    ListView1->hide();
    ListView1->clear();
    ImageList1->clear();
}

void frmChooseIcon::ListLibraryIcons()
{
    // 1.
    ClearIconList();
    // 2. The background picture starts the list, without a key.
    QPixmap picture32(kIconSize, kIconSize);
    picture32.fill(palette().color(QPalette::Window));
    ImageList1->add(QString(), picture32);
    // 3. - 5.
    {
        // The block ends before the message below, so the hourglass is gone by the time the user
        // has to answer it.
        const WaitCursor wait;
        platform::IconFile icons;
        // A file that cannot be read has no icons to show.
        if (icons.open(IconLibraryFile)) {
            const QList<QImage> pictures =
                platform::iconPictures(icons, QSize(kIconSize, kIconSize), palette().color(QPalette::Window));
            for (int i = 0; i < pictures.size(); ++i) {
                const QString key = QStringLiteral("k") + QString::number(i);
                ImageList1->add(key, QPixmap::fromImage(pictures.at(i)));
                // Passing the grid as parent appends the item and hands over its ownership;
                // clearing the grid deletes it.
                auto* item = new QListWidgetItem(ImageList1->icon(key), QString(), ListView1);
                item->setData(Qt::UserRole, key);
            }
        }
        ListView1->show();
    }
    // 6.
    if (ListView1->count() > 0) {
        ListView1->setCurrentRow(0);
        ListView1->scrollToItem(ListView1->item(0));
        return;
    }
    // Reached both when the file could not be opened and when it holds no icons. The test above
    // counts grid items, so the background picture does not hide an empty result.
    platform::ui::msgBox(GetResourceString(312), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
}

void frmChooseIcon::cmdBrowse_Click()
{
    cCommonDialog& dialog = ProgramCommonDialog();
    dialog.ShowOpenDialog(this, GetFolderFromPath(IconLibraryFile), QString(), kIconLibraryFilter, QString(), true);
    if (!dialog.Success)
        return;
    IconLibraryFile = dialog.FileName;
    FillLibraryList();
    Combo1->setFocus();
}

void frmChooseIcon::cmdOK_Click()
{
    ClearIconList();
    accept();
}

void frmChooseIcon::cmdCancel_Click()
{
    IconLibraryFile.clear();
    ClearIconList();
    // Must name the base class: this class's reject calls cmdCancel_Click, so a plain reject()
    // here would recurse without end.
    QDialog::reject();
}

void frmChooseIcon::reject()
{
    // Esc and the close box act as Cancel.
    cmdCancel_Click();
}

void frmChooseIcon::done(int result)
{
    // QDialog's accept and reject both end in done, so this covers OK and Cancel. It comes before
    // the base call so that position and size are read before the window is hidden.
    Form_Unload();
    QDialog::done(result);
}

void frmChooseIcon::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Combo1->setFocus();
}

void frmChooseIcon::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    Form_Resize();
}

void frmChooseIcon::Form_Resize()
{
    const int w = width(), h = height();
    const int top = h - cmdBrowse->height() - 8;
    // The buttons are placed from right to left, each measured from the one before, so the order
    // of these three moves matters.
    cmdBrowse->move(w - cmdBrowse->width() - 5, top);
    cmdCancel->move(cmdBrowse->x() - cmdCancel->width() - 4, top);
    cmdOK->move(cmdCancel->x() - cmdOK->width() - 4, top);
    // The lower bound of 0 keeps a very small window from giving a negative size.
    ListView1->resize(qMax(0, w - 10), qMax(0, top - 8 - ListView1->y()));
    Combo1->move(w - Combo1->width() - 5, Combo1->y());
    // Needs the combo box already moved, as the label fills the space left of it: at a width of
    // 565 the combo box starts at 360 and the label gets 360 - 5 - 100 = 255 pixels.
    Label1->resize(qMax(0, Combo1->x() - 5 - Label1->x()), Label1->height());
}

void frmChooseIcon::Form_Unload()
{
    if (m_Unloaded)
        return;
    // Set before the work, so that the destructor neither writes again nor repeats the message
    // after a failed write.
    m_Unloaded = true;
    // An unmoved, unsized window writes back what it read, so the place
    // does not creep by the rounding of twips to pixels.
    QString place = m_ReadPosition;
    // At 15 twips to the pixel, a stored left of 1762 twips becomes pixel 117, which converts back
    // to only 1755. Writing the text as read avoids that loss as long as the geometry is
    // unchanged.
    if (place.isEmpty() || QRect(pos(), size()) != m_PlacedGeometry)
        place = StoredTwips(y(), true) + QLatin1Char(',') + StoredTwips(x(), false) + QLatin1Char(',') +
                StoredTwips(height(), true) + QLatin1Char(',') + StoredTwips(width(), false);
    if (const platform::Result<> written = ProgramProfile().WriteValue(kSection, kPositionKey, place, SuiteSettingsFile);
        !written)
        platform::ui::msgBox(written.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
    ClearIconList();
}

} // namespace tamrel
