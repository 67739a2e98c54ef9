/*
 * Lists the main window's favourites as rows in a tool window, lets the user edit the list and
 * writes it back in its new order. Form_Load fills the rows; deleting, moving, renaming and
 * dropping change only these rows and enable Save, and cmdSave_Click replaces the stored section
 * and has the main window rebuild its list. The enabled state of Save is the one record of unsaved
 * changes, and closeEvent relies on it. Commands act on m_Current, which is kept apart from the
 * list's selection because a drag moves the selection along with the pointer. KeyDragActive of the
 * main window tells a key dragged in from a row being moved.
 */
#include "tamrel/frmOrganizeFavorites.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "tamrel/frmMain.h"
#include "tamrel/mFavorites.h"
#include "tamrel/mProgramSettings.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>

#include <cmath>

namespace tamrel {

namespace {

using platform::ui::Item;
using platform::ui::twipsToPixelsX;
using platform::ui::twipsToPixelsY;

constexpr int kSeparatorIcon = 9;
// Bits of the shift argument, which ListView1_KeyDown masks and compares as a whole, so that
// Ctrl+Up matches but Ctrl+Shift+Up does not.
constexpr int kShift = 1, kCtrl = 2, kAlt = 4;
constexpr int kMinHeightTwips = 4000;
constexpr int kMinWidthTwips = 2760;
// Room beside a caption for the title bar's icon and buttons, and beside a
// row's text for its icon and the list's frame, in pixels.
constexpr int kTitleBarRoom = 110;
constexpr int kRowRoom = 40;
const QString kSeparatorText = QStringLiteral("--------");
const QString kPositionKey = QStringLiteral("FavoriteWindowPosition");

// Stands between definition and name in a stored favourite. The fallback keeps the two apart when
// the setting is empty; joined without a mark they could not be split again.
QString Separator()
{
    return FavoriteSeparator.isEmpty() ? QStringLiteral("<>") : FavoriteSeparator;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const char* text, int lngTextId)
{
    auto* button = platform::ui::makeControl<QPushButton>(parent, name);
    button->setText(QString::fromUtf8(text));
    platform::ui::setTag(button, lngTextId);
    button->setAutoDefault(false);
    return button;
}

// Scale for the stored placement. A global of 0 or less counts as not set and gives way to the
// platform's value, since RestorePlacement divides by the result.
int TwipsPerPixel(bool blnX)
{
    const int stored = blnX ? TwipsPerPixelX : TwipsPerPixelY;
    if (stored > 0)
        return stored;
    return blnX ? platform::ui::twipsPerPixelX() : platform::ui::twipsPerPixelY();
}

} // namespace

// Only builds and connects the controls. Rows, colours, language and placement come from
// Form_Load, which has to run afterwards.
frmOrganizeFavorites::frmOrganizeFavorites(frmMain& owner)
    : QWidget(&owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_Main(owner)
{
    setObjectName(QStringLiteral("frmOrganizeFavorites"));
    // Closing also destroys the window, so a pointer to it must not be used after an accepted
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    platform::ui::setTag(this, 206);
    setWindowTitle(QStringLiteral("Organize Favorites"));
    setMinimumSize(twipsToPixelsX(kMinWidthTwips), twipsToPixelsY(kMinHeightTwips));

    ListView1 = new platform::ui::ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setView(platform::ui::ListView::View::Report);
    ListView1->addColumnTwips(QString(), 1000);
    ListView1->setHideColumnHeaders(true);
    ListView1->setFullRowSelect(true);
    // Keeps the chosen row visible while a button has the focus, so the user can see what the
    // button will act on.
    ListView1->setHideSelection(false);
    // Editing of a name starts through Rename, not through a click on a row that is already
    // selected.
    ListView1->setLabelEdit(platform::ui::ItemView::Manual);
    ListView1->setOleDragEnabled(true);
    ListView1->setOleDropEnabled(true);

    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    cmdDelete = MakeButton(Picture1, "cmdDelete", "&Delete", 132);
    cmdDefinition = MakeButton(Picture1, "cmdDefinition", "De&finition", 134);
    cmdAddSeparator = MakeButton(Picture1, "cmdAddSeparator", "Add Se&parator", 124);
    cmdUp = MakeButton(Picture1, "cmdUp", "&Up", 1282);
    cmdDown = MakeButton(Picture1, "cmdDown", "Dow&n", 1283);
    cmdSave = MakeButton(Picture1, "cmdSave", "&Save", 104);
    cmdClose = MakeButton(Picture1, "cmdClose", "Close", 1206);
    auto* grid = new QGridLayout(Picture1);
    grid->setContentsMargins(2, 2, 2, 2);
    grid->setSpacing(3);
    grid->addWidget(cmdDelete, 0, 0);
    grid->addWidget(cmdDefinition, 0, 1);
    grid->addWidget(cmdAddSeparator, 1, 0, 1, 2);
    grid->addWidget(cmdUp, 2, 0);
    grid->addWidget(cmdDown, 2, 1);
    grid->addWidget(cmdSave, 3, 0);
    grid->addWidget(cmdClose, 3, 1);

    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    connect(cmdDefinition, &QPushButton::clicked, this, [this] { cmdDefinition_Click(false); });
    connect(cmdAddSeparator, &QPushButton::clicked, this, [this] { cmdAddSeparator_Click(); });
    connect(cmdUp, &QPushButton::clicked, this, [this] { cmdUp_Click(); });
    connect(cmdDown, &QPushButton::clicked, this, [this] { cmdDown_Click(); });
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { cmdClose_Click(); });
    connect(ListView1, &platform::ui::ListView::itemClick, this, [this](const Item& row) { SetCurrentRow(row); });
    connect(ListView1, &platform::ui::ListView::dblClick, this, [this] { cmdDefinition_Click(false); });
    connect(ListView1, &platform::ui::ListView::keyDown, this, &frmOrganizeFavorites::ListView1_KeyDown);
    connect(ListView1, &platform::ui::ListView::mouseUp, this, &frmOrganizeFavorites::ListView1_MouseUp);
    connect(ListView1, &platform::ui::ListView::oleStartDrag, this, &frmOrganizeFavorites::ListView1_OLEStartDrag);
    connect(ListView1, &platform::ui::ListView::oleDragOver, this, &frmOrganizeFavorites::ListView1_OLEDragOver);
    connect(ListView1, &platform::ui::ListView::oleDragDrop, this, &frmOrganizeFavorites::ListView1_OLEDragDrop);
    // The new name arrives by reference, so the cleaned text replaces what was typed. A cancelled
    // edit returns early and does not mark the list as changed.
    connect(ListView1, &platform::ui::ListView::afterLabelEdit, this, [this](bool& cancel, QString& newText) {
        if (cancel)
            return;
        // A name holding the separator would be split at the wrong place when read.
        newText = CleanFavoriteName(newText);
        cmdSave->setEnabled(true);
    });
}

frmOrganizeFavorites::~frmOrganizeFavorites() = default;

// ---- Rows ----------------------------------------------------------------------------------

frmOrganizeFavorites::RowData frmOrganizeFavorites::ReadRow(const Item& row) const
{
    // Takes a copy of all that makes up a row: name, definition (or "-" for a separator), colours
    // and icon. The copy stays usable after the row is overwritten or removed, which swapping and
    // dragging depend on.
    RowData data;
    data.Text = row->text();
    data.Tag = row->tag().toString();
    data.Fore = row->foreColor();
    data.Grey = row->ghosted();
    data.Icon = row->smallIcon();
    return data;
}

// Counterpart of ReadRow. A field added to RowData has to be handled in both, or it is lost when
// rows change places.
void frmOrganizeFavorites::WriteRow(const Item& row, const RowData& data)
{
    row->setText(data.Text);
    row->setTag(data.Tag);
    row->setForeColor(data.Fore);
    row->setGhosted(data.Grey);
    row->setSmallIcon(data.Icon);
}

// Row positions count from 1; callers that add at the end pass 0. The result can be null when the
// list adds no row, and SetCurrentRow accepts that.
Item frmOrganizeFavorites::InsertRow(int lngPosition, const RowData& data)
{
    const Item row = ListView1->add(lngPosition, QString(), data.Text, data.Icon);
    if (row)
        WriteRow(row, data);
    return row;
}

// Makes a row current, selects it and scrolls to it. A null or dead row only clears m_Current and
// leaves the selection and the insert position as they were. With row 3 current, a key dropped
// next goes to position 4 unless the drag passes over other rows.
void frmOrganizeFavorites::SetCurrentRow(const Item& row)
{
    m_Current = row && row->isValid() ? row : Item();
    if (!m_Current)
        return;
    ListView1->setSelectedItem(m_Current);
    m_Current->ensureVisible();
    // A key dropped in goes after the row last passed or chosen.
    m_InsertPosition = m_Current->index() + 1;
}

// Switches the buttons that need a current row. ListView1_KeyDown reads the state of cmdDelete to
// decide whether its row commands may run, so these buttons have to change together.
void frmOrganizeFavorites::EnableRowButtons(bool blnEnabled)
{
    for (QPushButton* button : {cmdUp, cmdDown, cmdDelete, cmdDefinition, cmdAddSeparator})
        button->setEnabled(blnEnabled);
}

// Compares without regard to case, so two definitions that differ only in capitals count as the
// same favourite.
bool frmOrganizeFavorites::ListHasDefinition(const QString& strData) const
{
    for (const Item& row : ListView1->items())
        if (row->tag().toString().compare(strData, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Adds a row at the end and makes it current. The row buttons are enabled because the list may
// have been empty until now; the state of Save is left alone.
void frmOrganizeFavorites::AppendFavorite(const QString& strCaption, const QString& strData, int lngIcon, bool blnFound)
{
    RowData data;
    data.Text = strCaption;
    data.Tag = strData;
    data.Icon = platform::ui::ImageRef(lngIcon);
    data.Grey = !blnFound;
    data.Fore = blnFound ? ListView1->palette().color(QPalette::Text) : QColor(Qt::gray);
    const Item row = InsertRow(0, data);
    SetCurrentRow(row);
    EnableRowButtons(true);
}

// ---- Opening and placement -------------------------------------------------------------------

void frmOrganizeFavorites::Form_Load()
{
    // 1.
    ApplyLanguageToForm(this);
    // The layout settings are numbers here, and only the value 1 counts as on.
    ListView1->setGridLines(CommandListShowLines == 1);
    ListView1->setFrameShape(FixedBorders == 1 ? QFrame::StyledPanel : QFrame::NoFrame);
    ListView1->setFrameShadow(FlatUserInterface == 1 ? QFrame::Plain : QFrame::Sunken);
    QPalette palette = ListView1->palette();
    palette.setColor(QPalette::Text, platform::ui::colorFromValue(ForegroundColor));
    palette.setColor(QPalette::Base, platform::ui::colorFromValue(BackgroundColor));
    // Rows of missing keys are ghosted: grey text whatever the text colour.
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(Qt::gray));
    ListView1->setPalette(palette);
    ListView1->setSmallIcons(m_Main.ilsListView);
    ListView1->setColumnWidthPixels(1, qMax(0, ListView1->width() - 40));
    // 2. Each row takes its look from its own favourite.
    const QColor fore = palette.color(QPalette::Text);
    // Bounded by the count and by the size of the array, so a count that is too large cannot read
    // past the entries.
    for (int i = 0; i < m_Main.FavoritesCount && i < MaxFavoriteEntries; ++i) {
        const FavoriteEntry& entry = m_Main.FavoriteEntries[std::size_t(i)];
        RowData data;
        data.Text = entry.Caption;
        data.Tag = entry.Data;
        data.Icon = platform::ui::ImageRef(entry.Icon);
        // Whether a key is missing is taken from the favourites menu, where its item is disabled,
        // so that menu has to be built before this runs. Favourites start at menu position 3:
        // entry 0 is item 3, entry 4 is item 7. Separators are not greyed, nor is an entry without
        // a menu item.
        const bool separator = entry.Data == QLatin1String("-");
        const QAction* item = m_Main.mnuFavoritesItemList->item(i + 3);
        data.Grey = !separator && item && !item->isEnabled();
        data.Fore = data.Grey ? QColor(Qt::gray) : fore;
        InsertRow(0, data);
    }
    // 3.
    m_InsertPosition = 1;
    // With rows the first becomes current. With none there is nothing to act on, so the row
    // buttons stay off until a key is added.
    if (ListView1->count() > 0) {
        m_Current = ListView1->item(1);
        ListView1->setSelectedItem(m_Current);
        m_Current->ensureVisible();
    } else {
        EnableRowButtons(false);
    }
    // 4.
    ApplyFontToControl(ListView1, true, 0);
    // Comes after the rows are filled and the font is applied, because a first opening measures
    // each row's text in the list's font.
    RestorePlacement();
    // Nothing has been changed yet. Left enabled, Save would make closeEvent ask about changes the
    // user never made.
    cmdSave->setEnabled(false);
    FavoritesOrganizeVisible = 1;
    (void)ProgramProfile().WriteValue(QStringLiteral("Tamrel"), QStringLiteral("FavoritesOrganizeVisible"), QStringLiteral("1"),
                                      SuiteSettingsFile);
}

// Gives the largest of the widths needed by the caption, the button panel and each row. A row
// whose text takes 200 pixels, with a scroll bar of 17, asks for 200 + 40 + 17 = 257.
int frmOrganizeFavorites::NeededWidth() const
{
    // The caption beside the title bar's icon and buttons, the buttons' panel,
    // and every row's text beside its icon, frame and scroll bar.
    const QFontMetrics metrics = fontMetrics();
    int needed = qMax(metrics.horizontalAdvance(windowTitle()) + kTitleBarRoom, Picture1->sizeHint().width());
    const QFontMetrics rows = ListView1->fontMetrics();
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (const Item& row : ListView1->items())
        needed = qMax(needed, rows.horizontalAdvance(row->text()) + kRowRoom + scrollBar);
    return needed;
}

void frmOrganizeFavorites::RestorePlacement()
{
    // Raises the minimum so that the caption is not cut off. It has to be set before the sizes
    // below, which are held against minimumWidth().
    setMinimumWidth(qMax(twipsToPixelsX(kMinWidthTwips),
                         fontMetrics().horizontalAdvance(windowTitle()) + kTitleBarRoom));
    const QString stored = ProgramProfile().ReadValue(QStringLiteral("Tamrel"), kPositionKey, DataNotFoundString,
                                                      SuiteSettingsFile, 256);
    if (IsDataNotFound(stored)) {
        // First opening: over the editor, wide enough for its rows (up to
        // the editor's width), as high as the editor allows.
        const QRect owner = m_Main.frameGeometry();
        // The upper limit is itself raised to the minimum, because qBound needs its limits in
        // order even when the main window is very small. With a minimum of 250 and 400 needed, an
        // owner 300 wide gives 300 and one 900 wide gives 400.
        const int width = qBound(minimumWidth(), NeededWidth(), qMax(minimumWidth(), owner.width()));
        const int height = qBound(minimumHeight(), owner.height() * 2 / 3, qMax(minimumHeight(), owner.height()));
        resize(width, height);
        move(owner.center() - QPoint(width / 2, height / 2));
        // Laid out directly, since Qt holds back the resize event of a hidden window until it is
        // shown and sends none when the size stays the same.
        Form_Resize();
        return;
    }
    const QStringList parts = stored.split(QLatin1Char(','));
    // The order is top, left, height, width, in tenths of a twip. A part that is missing or not a
    // number keeps its default, so a short or damaged entry still gives a usable placement.
    double numbers[4] = {0, 0, 70200, 26000};
    for (int i = 0; i < 4 && i < parts.size(); ++i) {
        bool ok = false;
        const double value = parts.at(i).trimmed().toDouble(&ok);
        if (ok)
            numbers[i] = value;
    }
    // At 15 twips per pixel the default height of 70200 becomes 7020 twips and then 468 pixels.
    // Height and width are then raised to the minimum; top and left are taken as stored and may be
    // negative.
    const int top = int(std::round(numbers[0] / 10.0 / TwipsPerPixel(false)));
    const int left = int(std::round(numbers[1] / 10.0 / TwipsPerPixel(true)));
    const int height = qMax(int(std::round(numbers[2] / 10.0 / TwipsPerPixel(false))), minimumHeight());
    const int width = qMax(int(std::round(numbers[3] / 10.0 / TwipsPerPixel(true))), minimumWidth());
    resize(width, height);
    move(left, top);
    Form_Resize();
}

void frmOrganizeFavorites::StorePlacement()
{
    // Top and left include the frame while height and width do not, matching move(), which places
    // the frame, and resize(), which sets the inner size. Mixing them would make the window drift
    // or grow with each opening.
    const QRect frame = frameGeometry();
    // Appending a 0 turns twips into tenths of a twip: 100 pixels at 15 twips are 1500, stored as
    // 15000. A position of 0 becomes 00, which still reads as 0.
    const auto tenth = [](qint64 pixels, int perPixel) { return QString::number(pixels * perPixel) + QLatin1Char('0'); };
    const QString value = QStringList{tenth(frame.top(), TwipsPerPixel(false)), tenth(frame.left(), TwipsPerPixel(true)),
                                      tenth(height(), TwipsPerPixel(false)), tenth(width(), TwipsPerPixel(true))}
                              .join(QLatin1Char(','));
    (void)ProgramProfile().WriteValue(QStringLiteral("Tamrel"), kPositionKey, value, SuiteSettingsFile);
}

// The button panel keeps its natural height at the bottom and the list takes the rest. In a window
// of 300 by 400 with a panel 110 high, the panel starts at 290, the list is 298 by 286 and its
// column 273 wide. The qMax calls stop a tiny window from giving negative sizes.
void frmOrganizeFavorites::Form_Resize()
{
    const int panel = Picture1->sizeHint().height();
    Picture1->setGeometry(0, height() - panel, width(), panel);
    ListView1->setGeometry(0, 0, qMax(0, width() - 2), qMax(0, height() - panel - 4));
    ListView1->setColumnWidthPixels(1, qMax(0, ListView1->width() - 25));
}

void frmOrganizeFavorites::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

// ---- Commands ----------------------------------------------------------------------------------

void frmOrganizeFavorites::cmdDelete_Click()
{
    if (!m_Current || !m_Current->isValid())
        return;
    // Read before the removal, after which the row can no longer tell its place. Deleting row 3 of
    // 5 makes the old row 4 current, now at position 3; deleting row 5 falls back to row 4.
    const int position = m_Current->index();
    ListView1->remove(m_Current);
    m_Current.reset();
    const int count = ListView1->count();
    if (count > 0)
        SetCurrentRow(ListView1->item(qMin(position, count)));
    cmdSave->setEnabled(true);
    // Without rows SetCurrentRow was not called, so the insert position is put back to the start
    // here.
    if (count == 0) {
        EnableRowButtons(false);
        m_InsertPosition = 1;
    }
}

void frmOrganizeFavorites::cmdDefinition_Click(bool blnFromEnter)
{
    if (!m_Current || !m_Current->isValid())
        return;
    // A separator has no key behind it, so there is no definition to show.
    if (m_Current->tag().toString() == QLatin1String("-")) {
        platform::ui::beep();
        return;
    }
    m_Main.FavoriteDefinition(m_Current->tag().toString());
    // After Enter the window takes the focus back, so the user can go on through the list by
    // keyboard. A double click or the button leaves the focus as FavoriteDefinition left it.
    if (blnFromEnter) {
        activateWindow();
        ListView1->setFocus();
    }
}

void frmOrganizeFavorites::cmdAddSeparator_Click()
{
    // Separators count towards the limit just as keys do.
    if (ListView1->count() >= MaxFavorites) {
        platform::ui::msgBox(GetResourceString(207), platform::ui::Buttons::OK, platform::ui::MessageIcon::Information);
        return;
    }
    if (!m_Current || !m_Current->isValid())
        return;
    RowData data;
    data.Text = kSeparatorText;
    data.Tag = QStringLiteral("-");
    data.Icon = platform::ui::ImageRef(kSeparatorIcon);
    data.Fore = ListView1->palette().color(QPalette::Text);
    // Goes below the current row and becomes current itself, so the next separator or dropped key
    // follows it.
    SetCurrentRow(InsertRow(m_Current->index() + 1, data));
    cmdSave->setEnabled(true);
}

void frmOrganizeFavorites::cmdUp_Click()
{
    if (!m_Current || !m_Current->isValid() || m_Current->index() <= 1)
        return;
    // The rows stay in place and only their contents are exchanged, so m_Current has to move on to
    // the neighbour. With B in row 2 and A current in row 3, A ends up in row 2 and that row
    // becomes current.
    const Item neighbour = ListView1->item(m_Current->index() - 1);
    // Copied first, because the next line overwrites the current row.
    const RowData moved = ReadRow(m_Current);
    WriteRow(m_Current, ReadRow(neighbour));
    WriteRow(neighbour, moved);
    SetCurrentRow(neighbour);
    cmdSave->setEnabled(true);
}

void frmOrganizeFavorites::cmdDown_Click()
{
    if (!m_Current || !m_Current->isValid() || m_Current->index() >= ListView1->count())
        return;
    // Same exchange as in cmdUp_Click, with the row below; the last row has none and is refused
    // above.
    const Item neighbour = ListView1->item(m_Current->index() + 1);
    const RowData moved = ReadRow(m_Current);
    WriteRow(m_Current, ReadRow(neighbour));
    WriteRow(neighbour, moved);
    SetCurrentRow(neighbour);
    cmdSave->setEnabled(true);
}

void frmOrganizeFavorites::Rename()
{
    if (!m_Current || !m_Current->isValid())
        return;
    // A drag may have left the selection on another row. The typed name comes back through the
    // afterLabelEdit handler set in the constructor.
    ListView1->setSelectedItem(m_Current);
    ListView1->startLabelEdit();
}

void frmOrganizeFavorites::cmdSave_Click()
{
    cProfile& profile = ProgramProfile();
    // Collects the outcome of each write, so success is judged once, after Flush.
    platform::FirstFailure written;
    // 1. and 2.
    written.keep(profile.DeleteSection(FavoritesSection, SuiteSettingsFile));
    // Entries are numbered from 1 in list order. The section is emptied beforehand because with 5
    // favourites cut to 3, the old entries 4 and 5 would otherwise remain.
    int number = 0;
    for (const Item& row : ListView1->items()) {
        const QString tag = row->tag().toString();
        // A separator is stored as a dash followed by its text, so the usual eight dashes become
        // nine. Other rows are stored as definition, separator mark and name, in that order.
        const QString value = tag == QLatin1String("-") ? QStringLiteral("-") + row->text() : tag + Separator() + row->text();
        written.keep(profile.WriteValue(FavoritesSection, QString::number(++number), value, SuiteSettingsFile));
    }
    written.keep(profile.Flush());
    if (!written.result()) {
        // Unsaved: Save stays enabled and the user learns why.
        platform::ui::msgBox(written.result().error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
        return;
    }
    // 3. and 4.
    m_Main.CreateFavoritesList(false);
    // Done only after a successful write; closeEvent takes a Save that is still enabled as a sign
    // of failure.
    cmdSave->setEnabled(false);
}

void frmOrganizeFavorites::cmdClose_Click()
{
    close();
}

void frmOrganizeFavorites::closeEvent(QCloseEvent* event)
{
    // Cleared in advance, so both paths that keep the window open have to set it to 1 again.
    FavoritesOrganizeVisible = 0;
    // When the session is ending no question is asked and unsaved changes are dropped, as they are
    // after No.
    if (cmdSave->isEnabled() && !m_SessionEnding) {
        const platform::ui::Answer answer = platform::ui::msgBox(
            GetResourceString(3052), platform::ui::Buttons::YesNoCancel, platform::ui::MessageIcon::Exclamation, 1,
            GetResourceString(206));
        if (answer == platform::ui::Answer::Cancel) {
            FavoritesOrganizeVisible = 1;
            event->ignore();
            return;
        }
        if (answer == platform::ui::Answer::Yes) {
            cmdSave_Click();
            // A save that failed keeps the window and its list.
            if (cmdSave->isEnabled()) {
                FavoritesOrganizeVisible = 1;
                event->ignore();
                return;
            }
        }
    }
    // Reached only when the window really closes; a cancelled close leaves the stored placement
    // alone.
    StorePlacement();
    event->accept();
}

// ---- Keys ----------------------------------------------------------------------------------------

void frmOrganizeFavorites::ListView1_KeyDown(int& keyCode, int shift)
{
    namespace keys = platform::ui::keys;
    // Drops bits other than Shift, Ctrl and Alt, so that they cannot spoil the comparisons below.
    const int modifiers = shift & (kShift | kCtrl | kAlt);
    // With no current row the row commands are unavailable.
    const bool rows = cmdDelete->isEnabled();
    // A handled key is set to 0 even when its command is unavailable, so that the list does not
    // act on it too. Plain arrow keys keep their code: the list moves the selection itself, and
    // the timer picks up the new row afterwards.
    if (keyCode == keys::kKeyDelete && modifiers == 0) {
        if (rows)
            cmdDelete_Click();
        keyCode = 0;
    } else if (keyCode == keys::kKeyReturn && modifiers == 0) {
        if (rows)
            cmdDefinition_Click(true);
        keyCode = 0;
    } else if (keyCode == keys::kKeyUp && modifiers == kCtrl) {
        if (rows)
            cmdUp_Click();
        keyCode = 0;
    } else if (keyCode == keys::kKeyDown && modifiers == kCtrl) {
        if (rows)
            cmdDown_Click();
        keyCode = 0;
    } else if ((keyCode == keys::kKeyF2 && modifiers == 0) || (keyCode == 'R' && modifiers == kCtrl)) {
        // Needs no check of the row buttons, as Rename returns by itself when there is no current
        // row.
        Rename();
        keyCode = 0;
    } else if (keyCode == keys::kKeyEsc && modifiers == 0) {
        keyCode = 0;
        cmdClose_Click();
    } else if (modifiers == 0 && (keyCode == keys::kKeyUp || keyCode == keys::kKeyDown)) {
        // Arrow keys move the selection; it becomes the current row once moved.
        QTimer::singleShot(0, this, [this] { SetCurrentRow(ListView1->selectedItem()); });
    }
}

void frmOrganizeFavorites::keyPressEvent(QKeyEvent* event)
{
    // Covers Escape pressed outside the list; inside it ListView1_KeyDown handles the key.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        cmdClose_Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Dragging ----------------------------------------------------------------------------------

void frmOrganizeFavorites::ListView1_OLEStartDrag(QMimeData* data, int& allowedEffects)
{
    Q_UNUSED(data);
    // A move of the selected row, unless a key is being dragged in.
    const Item selected = ListView1->selectedItem();
    if (m_Main.KeyDragActive() || !selected) {
        allowedEffects = 0;
        return;
    }
    // Remembered here because ListView1_OLEDragOver changes the selection, which by the time of
    // the drop no longer shows where the drag began.
    m_Dragged = selected;
    allowedEffects = 2;
}

void frmOrganizeFavorites::ListView1_OLEDragOver(const QMimeData* data, int& effect, int button, int shift, double x, double y,
                                                 int state)
{
    Q_UNUSED(data);
    Q_UNUSED(button);
    Q_UNUSED(shift);
    Q_UNUSED(state);
    const Item over = ListView1->hitTest(x, y);
    if (m_Main.KeyDragActive()) {
        // A key from the key list goes after the row under the pointer, or after the last row.
        if (ListView1->count() == 0) {
            m_InsertPosition = 1;
        } else {
            // Below the last row hitTest finds nothing and the last row stands in: with 4 rows the
            // key will go to position 5.
            const Item target = over ? over : ListView1->item(ListView1->count());
            ListView1->setSelectedItem(target);
            m_InsertPosition = target->index() + 1;
        }
        effect = 1;
        return;
    }
    // A row can only be dropped onto another row, so over empty space the drop is refused and the
    // old highlight removed.
    if (!m_Dragged || !over) {
        effect = 0;
        ListView1->setDropHighlight({});
        return;
    }
    // The selection follows the pointer, but m_Current does not; ListView1_MouseUp uses it to put
    // the selection back.
    ListView1->setDropHighlight(over);
    ListView1->setSelectedItem(over);
    over->ensureVisible();
    effect = 2;
}

void frmOrganizeFavorites::MoveRowOnto(const Item& dragged, const Item& target)
{
    const int from = dragged->index();
    const int onto = target->index();
    Item moved = dragged;
    if (onto != from) {
        const RowData data = ReadRow(dragged);
        // The row right below: the two change places; further down: just above the target.
        const int position = onto == from + 1 ? from + 1 : onto > from ? onto - 1 : onto;
        // Removal closes the gap, and the position already allows for it. Dragging row 2 onto row
        // 5 moves the target up to 4, and inserting at 4 puts the row just above it. Dragging 2
        // onto 3 moves the target to 2, and inserting at 3 puts the row below it. Dragging 5 onto
        // 2 inserts at 2.
        ListView1->remove(dragged);
        moved = InsertRow(position, data);
    }
    ListView1->setDropHighlight({});
    SetCurrentRow(moved);
    cmdSave->setEnabled(true);
}

void frmOrganizeFavorites::ListView1_OLEDragDrop(const QMimeData* data, int& effect, int button, int shift, double x, double y)
{
    Q_UNUSED(data);
    Q_UNUSED(button);
    Q_UNUSED(shift);
    if (m_Main.KeyDragActive()) {
        // Ends the key drag before the checks, so no early return leaves it active. The effect
        // stays 0 until a row has really been added.
        m_Main.EndKeyDrag();
        effect = 0;
        // 2. The main window's selected row, when it is a key.
        const Item row = m_Main.SelectedRow();
        if (!row || !row->isValid() || !row->key().startsWith(QLatin1Char('d')))
            return;
        const pugi::xml_node key = m_Main.Document().GetXmlNodeByID(row->key());
        if (!key)
            return;
        const QString definition = m_Main.FavoriteDefinitionOf(key);
        // 3.
        if (ListView1->count() >= MaxFavorites) {
            platform::ui::msgBox(GetResourceString(207), platform::ui::Buttons::OK, platform::ui::MessageIcon::Information);
            return;
        }
        // 4. The stored list counts too: a favourite deleted here but not saved is still there.
        if (m_Main.IsFavoriteExist(definition) || ListHasDefinition(definition)) {
            platform::ui::msgBox(GetResourceString(208), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical);
            return;
        }
        // 5.
        RowData added;
        QString text = row->text();
        // The row's text may carry a value after the key's name: Width=120 becomes Width. Text
        // without an equals sign is kept whole.
        if (const qsizetype equals = text.indexOf(QLatin1Char('=')); equals >= 0)
            text.truncate(equals);
        added.Text = text;
        added.Tag = definition;
        added.Icon = platform::ui::ImageRef(GetCorrectIcon(m_Main.Document().GetAttributeValue(key, QStringLiteral("default")), false));
        added.Fore = ListView1->palette().color(QPalette::Text);
        // The position may date from a longer list, so it is held within the rows there are now: a
        // remembered 6 with 3 rows left becomes 4.
        const int position = qBound(1, m_InsertPosition, ListView1->count() + 1);
        SetCurrentRow(InsertRow(position, added));
        cmdSave->setEnabled(true);
        // The first key dropped into an empty list makes the row commands available again.
        EnableRowButtons(true);
        effect = 1;
        return;
    }
    const Item target = ListView1->hitTest(x, y);
    if (m_Dragged && m_Dragged->isValid() && target)
        MoveRowOnto(m_Dragged, target);
    // Forgotten whether or not the row was moved, so a later drag cannot move it by mistake.
    m_Dragged.reset();
    effect = 0;
}

void frmOrganizeFavorites::ListView1_MouseUp(int button, int shift, double x, double y)
{
    Q_UNUSED(button);
    Q_UNUSED(shift);
    Q_UNUSED(x);
    Q_UNUSED(y);
    // Clears up after a drag that ended without a drop: both kinds of drag are forgotten, the
    // highlight goes, and the selection returns to the current row.
    m_Main.EndKeyDrag();
    m_Dragged.reset();
    ListView1->setDropHighlight({});
    if (m_Current && m_Current->isValid())
        ListView1->setSelectedItem(m_Current);
}

} // namespace tamrel
