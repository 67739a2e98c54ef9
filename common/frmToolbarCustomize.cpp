/*
 * Edits a toolbar layout as a list of rows, where each row's tag carries its raw layout entry and
 * the visible text is only derived from it. Loading splits the layout at "|" into rows, and
 * storing joins the tags again in row order. Edit commands from buttons, keys and drags act on
 * m_current or the dragged row, then pass through Changed(), which writes the settings and has the
 * main toolbar rebuilt. Because edits are live, the values read at load are the only way back, and
 * closing without OK goes through cmdCancel_Click().
 */
#include "common/frmToolbarCustomize.h"

#include "common/MainWindowServices.h"
#include "common/ProgramServices.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mHostRestart.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

namespace {

using platform::ui::Item;

// Null while no program is linked, so callers test it. Section() and BuiltInLayout() give an empty
// string in that case.
ToolbarServices* Services()
{
    return LinkedProgram ? LinkedProgram->Toolbar() : nullptr;
}

QString Section()
{
    return LinkedProgram ? LinkedProgram->ProgramSection() : QString();
}

QString BuiltInLayout()
{
    return Services() ? Services()->BuiltInToolbarLayout() : QString();
}

// The separator picture of the row icons: a thin raised bar.
QPixmap SeparatorPicture()
{
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    const QPalette palette = QApplication::palette();
    // The two strips are 2 pixels wide and meet at x = 16, the middle of the 32-pixel picture.
    painter.fillRect(14, 3, 2, 26, palette.color(QPalette::Dark));
    painter.fillRect(16, 3, 2, 26, palette.color(QPalette::Light));
    return picture;
}

// The four command pictures of the window's toolbar, 16 by 16.
QPixmap CommandPicture(int n)
{
    QStyle* style = QApplication::style();
    // The numbers must match the order in which the constructor fills ImageList2 and the picture
    // numbers Form_Load() gives its buttons: 1 up, 2 down, 3 separator, 4 delete.
    switch (n) {
    case 1:
        return style->standardIcon(QStyle::SP_ArrowUp).pixmap(16, 16);
    case 2:
        return style->standardIcon(QStyle::SP_ArrowDown).pixmap(16, 16);
    case 3: {
        QPixmap picture(16, 16);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.fillRect(7, 1, 2, 14, QApplication::palette().color(QPalette::Dark));
        painter.fillRect(11, 7, 5, 2, Qt::darkGreen);
        painter.fillRect(12, 6, 2, 4, Qt::darkGreen);
        return picture;
    }
    default:
        return style->standardIcon(QStyle::SP_DialogDiscardButton).pixmap(16, 16);
    }
}

} // namespace

frmToolbarCustomize::frmToolbarCustomize(QWidget* owner) : QDialog(owner)
{
    using namespace platform::ui;
    setObjectName(QStringLiteral("frmToolbarCustomize"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Customize Toolbar"));
    setTag(this, 602);
    setModal(true);

    ImageList2 = new ImageList(this, 16);
    for (int n = 1; n <= 4; ++n)
        ImageList2->add(QString(), CommandPicture(n));
    ImageList1 = new ImageList(this, 32);
    // The separator picture has to be first: separator rows ask for picture 1 by number, while the
    // main window's pictures are added behind it and are found by key.
    ImageList1->add(QString(), SeparatorPicture());

    Toolbar1 = new platform::ui::Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setImageList(ImageList2);
    Toolbar1->setIconSize(QSize(16, 16));
    chkDefault = new QCheckBox(QStringLiteral("De&fault"), this);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    setTag(chkDefault, 1284);

    ListView1 = new ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    setTag(cmdOK, 1008);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setTag(cmdCancel, 1009);
    // A focused auto-default button takes over the Enter key in a QDialog; without this, Cancel
    // could replace OK as the default.
    cmdCancel->setAutoDefault(false);

    connect(Toolbar1, &platform::ui::Toolbar::buttonClick, this, &frmToolbarCustomize::Toolbar1_ButtonClick);
    // clicked() is not emitted by setChecked(), so code that sets the box must call
    // chkDefault_Click() itself, as Form_Load() does.
    connect(chkDefault, &QCheckBox::clicked, this, [this] { chkDefault_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    connect(ListView1, &ListView::itemClick, this, &frmToolbarCustomize::ListView1_ItemClick);
    connect(ListView1, &ListView::keyDown, this, &frmToolbarCustomize::ListView1_KeyDown);
    connect(ListView1, &ListView::dblClick, this, [this] { ListView1_DblClick(); });
    connect(ListView1, &ListView::mouseUp, this, [this](int, int, double, double) { ListView1_MouseUp(); });
    connect(ListView1, &ListView::oleStartDrag, this,
            [this](QMimeData*, int& allowed) { ListView1_OLEStartDrag(allowed); });
    // DragLeave is dropped here, so leaving the list does not clear m_target or touch the effect.
    connect(ListView1, &ListView::oleDragOver, this,
            [this](const QMimeData*, int& effect, int, int, double x, double y, int state) {
                if (state != platform::ui::DragLeave)
                    ListView1_OLEDragOver(effect, x, y);
            });
    connect(ListView1, &ListView::oleDragDrop, this,
            [this](const QMimeData*, int& effect, int, int, double x, double y) { ListView1_OLEDragDrop(effect, x, y); });

    // Last, because loading uses the widgets and image lists made above.
    Form_Load();
}

void frmToolbarCustomize::Form_Load()
{
    using namespace platform::ui;
    // 1. The window's toolbar, translated; the main window's pictures; the list.
    Toolbar1->add(0, QString(), QString(), ButtonStyle::Separator);
    if (Button holder = Toolbar1->add(0, QStringLiteral("holder"), QString(), ButtonStyle::Placeholder)) {
        // The check box sits inside a placeholder button, which needs its width reserved by hand:
        // the box's own width plus 12 pixels, 6 of them on the left.
        holder->setPlaceholderWidth(chkDefault->sizeHint().width() + 12);
        if (QWidget* place = holder->widget()) {
            chkDefault->setParent(place);
            chkDefault->move(6, 0);
        }
    }
    Toolbar1->add(0, QString(), QString(), ButtonStyle::Separator);
    const struct {
        const char* key;
        int picture;
        int tip;
        const char* text;
    } commands[] = {{"up", 1, 129, "Move &Up"}, {"down", 2, 130, "Move Dow&n"}};
    for (const auto& c : commands)
        if (Button b = Toolbar1->add(0, QString::fromLatin1(c.key), QString(), ButtonStyle::Default, c.picture)) {
            b->setToolTipText(QString::fromLatin1(c.text));
            b->setTag(c.tip);
        }
    Toolbar1->add(0, QString(), QString(), ButtonStyle::Separator);
    if (Button b = Toolbar1->add(0, QStringLiteral("separator"), QString(), ButtonStyle::Default, 3)) {
        b->setToolTipText(QStringLiteral("Add Se&parator"));
        b->setTag(124);
    }
    if (Button b = Toolbar1->add(0, QStringLiteral("delete"), QString(), ButtonStyle::Default, 4)) {
        b->setToolTipText(QStringLiteral("&Delete"));
        b->setTag(132);
    }
    Toolbar1->add(0, QString(), QString(), ButtonStyle::Separator);
    // Runs after the buttons have been added and tagged, and before the toolbar's height is taken
    // from its size hint.
    ApplyLanguageToForm(this);

    if (ToolbarServices* services = Services())
        if (ImageList* pictures = services->ToolbarImages())
            for (int i = 1; i <= pictures->count(); ++i)
                ImageList1->add(pictures->key(i), pictures->picture(i));

    // Sizes are in twips, 1440 to the inch: at 96 dpi a pixel is 15 twips, so 4725 becomes 315
    // pixels.
    const int width = twipsToPixelsX(4725);
    Toolbar1->setGeometry(0, 0, width, Toolbar1->sizeHint().height());
    ListView1->addColumn(QString());
    ListView1->setHideColumnHeaders(true);
    ListView1->setSmallIcons(ImageList1);
    ListView1->setIconSize(QSize(32, 32));
    ListView1->setLabelEdit(ListView::Manual);
    ListView1->setFullRowSelect(true);
    ListView1->setOleDragEnabled(true);
    ListView1->setOleDropEnabled(true);
    ListView1->setFrameShape(FixedBorders == 0 ? QFrame::NoFrame : FlatUserInterface == 1 ? QFrame::Box : QFrame::StyledPanel);
    ListView1->setFrameShadow(FlatUserInterface == 1 ? QFrame::Plain : QFrame::Sunken);
    ListView1->setGeometry(0, Toolbar1->height() + 1, twipsToPixelsX(4665), twipsToPixelsY(5490));
    const int buttonsTop = ListView1->geometry().bottom() + twipsToPixelsY(90);
    cmdOK->setGeometry(twipsToPixelsX(1680), buttonsTop, twipsToPixelsX(1440), twipsToPixelsY(345));
    cmdCancel->setGeometry(twipsToPixelsX(3180), buttonsTop, twipsToPixelsX(1440), twipsToPixelsY(345));
    setFixedSize(width, buttonsTop + twipsToPixelsY(345) + twipsToPixelsY(105));

    // 2. What is stored now, for Cancel.
    cProfile& profile = ProgramProfile();
    // DataNotFoundString as the default tells an absent key from an empty one, so that Cancel can
    // delete the key again instead of writing a value.
    m_SavedLayout =
        profile.ReadValue(Section(), QStringLiteral("ToolbarButtons"), DataNotFoundString, SuiteSettingsFile, 4096);
    bool ok = false;
    m_SavedSwitch =
        profile.ReadValue(Section(), QStringLiteral("DefaultToolbar"), QStringLiteral("1"), SuiteSettingsFile, 4096)
            .trimmed()
            .toInt(&ok);
    // toInt() also returns 0 on failure, which would read as "own layout"; unreadable text
    // therefore counts as 1, the built-in toolbar.
    if (!ok)
        m_SavedSwitch = 1;

    // 3. and 4. The rows; the box's first value runs its click without a refill.
    FillButtonList(m_SavedSwitch != 0);
    m_Loading = true;
    // A new check box is unchecked, so only a non-zero stored switch gets here. With 0 the list
    // and buttons already have the right state and nothing is written during loading.
    if (chkDefault->isChecked() != (m_SavedSwitch != 0)) {
        chkDefault->setChecked(m_SavedSwitch != 0);
        chkDefault_Click();
    }
    m_Loading = false;

    // 5.
    SizeColumn();
    CenterForm(this);
    MakeCurrent(ListView1->item(1));
    // Must follow the click above, which enables OK; from here on it takes a change to enable it.
    cmdOK->setEnabled(false);
}

// Makes the single column fill the list, less the vertical scroll bar when the row count calls for
// one. Call it again whenever rows are added or removed.
void frmToolbarCustomize::SizeColumn()
{
    ListView1->setColumnWidthPixels(1, ListView1->width() - 8 - ScrollBarWidthIfNeeded(ListView1, ListView1->count()));
}

// Rebuilds the rows from the built-in layout or from the stored one, which falls back to the
// built-in layout when the key is absent. An entry is comma-separated: field 0 is the key, field 3
// the text's resource number and field 4 the visible switch. For example, "open,a,b,120,0" gives a
// row with key "open", the text of resource 120 and the hidden look.
void frmToolbarCustomize::FillButtonList(bool blnDefault)
{
    ListView1->clear();
    // The old rows are gone, so the current row must not outlive them; callers choose a new one
    // with MakeCurrent().
    m_current.reset();
    const QString layout = blnDefault ? BuiltInLayout()
                                      : ProgramProfile().ReadValue(Section(), QStringLiteral("ToolbarButtons"),
                                                                   BuiltInLayout(), SuiteSettingsFile, 4096);
    // Splitting an empty string still yields one empty entry, which would become a blank row.
    if (layout.isEmpty())
        return;
    for (const QString& entry : layout.split(QLatin1Char('|'))) {
        const QStringList fields = entry.split(QLatin1Char(','));
        const QString key = fields.at(0);
        Item row;
        if (key == QStringLiteral("-"))
            row = ListView1->add(0, QString(), QString(), 1);
        else if (key == QStringLiteral(">"))
            row = ListView1->add(0, QString(), QStringLiteral(","), 1);
        else {
            // value() gives an empty string for a short entry, so a missing field 3 becomes number
            // 0 instead of an out-of-range access. The "&" marks an access key and has no use in a
            // list row.
            const QString text = GetResourceString(fields.value(3).toInt()).remove(QLatin1Char('&'));
            // A key taken twice still gets its row, without the key.
            row = ListView1->add(0, key, text, key);
            if (!row)
                row = ListView1->add(0, QString(), text, key);
        }
        if (!row)
            continue;
        // The whole entry is kept, so fields this dialog does not use are written back unchanged.
        row->setTag(entry);
        SetHiddenLook(row, fields.size() >= 5 && fields.at(4) == QStringLiteral("0"));
    }
}

// Changes the look only; what gets stored is field 4 of the tag, so both have to be set together.
// MoveListItem() reads the ghosted state back to carry the look over.
void frmToolbarCustomize::SetHiddenLook(const Item& item, bool hidden)
{
    item->setGhosted(hidden);
    item->setForeColor(QApplication::palette().color(hidden ? QPalette::Disabled : QPalette::Active,
                                                     hidden ? QPalette::Text : QPalette::WindowText));
}

QString frmToolbarCustomize::BuildToolbarButtonsString() const
{
    QStringList items;
    for (const Item& row : ListView1->items())
        items << row->tag().toString();
    return items.join(QLatin1Char('|'));
}

void frmToolbarCustomize::ApplyToolbarSettings()
{
    cProfile& profile = ProgramProfile();
    const bool builtIn = chkDefault->isChecked();
    (void)profile.WriteValue(Section(), QStringLiteral("DefaultToolbar"), builtIn ? QStringLiteral("1") : QStringLiteral("0"),
                             SuiteSettingsFile);
    // With the box checked, the stored own layout is left alone, so unchecking the box later can
    // bring it back.
    if (!builtIn) {
        (void)profile.WriteValue(Section(), QStringLiteral("ToolbarButtons"), BuildToolbarButtonsString(),
                                 SuiteSettingsFile);
        m_LayoutWritten = true;
    }
    // CreateMainToolbar() is handed no layout, so the settings are written before it is called.
    if (ToolbarServices* services = Services())
        services->CreateMainToolbar(true);
}

void frmToolbarCustomize::Changed()
{
    cmdOK->setEnabled(true);
    ApplyToolbarSettings();
}

// An empty item is allowed and just leaves the dialog without a current row; the commands then do
// nothing.
void frmToolbarCustomize::MakeCurrent(const Item& item)
{
    m_current = item;
    if (!item)
        return;
    ListView1->setSelectedItem(item);
    item->ensureVisible();
}

// Moves a row by removing it and adding a copy, so handles to the old row are dead afterwards and
// only m_current is renewed. The row lands directly before the target, except when the target is
// the next row down: then it lands behind it, as it would otherwise stay where it is. Moving row 2
// onto 3 gives at = 4 and place = 3; row 2 onto 5 gives place = 4; row 5 onto 2 gives place = 2.
void frmToolbarCustomize::MoveListItem(const Item& target, const Item& moved)
{
    const int t = target->index();
    const int s = moved->index();
    const int at = t == s + 1 ? t + 1 : t;
    // Everything is copied before remove(), since the row cannot be asked afterwards. Removing
    // first also frees the key for the new row.
    const QString key = moved->key();
    const QString text = moved->text();
    const platform::ui::ImageRef icon = moved->smallIcon();
    const QVariant tag = moved->tag();
    const bool hidden = moved->ghosted();
    // Counted before the moved row goes: a row from above lands one place higher.
    const int place = at > s ? at - 1 : at;
    ListView1->remove(moved);
    Item row = ListView1->add(place, key, text, icon);
    row->setTag(tag);
    SetHiddenLook(row, hidden);
    MakeCurrent(row);
    ListView1->setDropHighlight({});
}

void frmToolbarCustomize::MoveItemUp()
{
    if (!m_current || m_current->index() <= 1)
        return;
    MoveListItem(ListView1->item(m_current->index() - 1), m_current);
    Changed();
}

void frmToolbarCustomize::MoveItemDown()
{
    if (!m_current || m_current->index() >= ListView1->count())
        return;
    // The row below as target is MoveListItem()'s special case, which makes the two rows change
    // places.
    MoveListItem(ListView1->item(m_current->index() + 1), m_current);
    Changed();
}

void frmToolbarCustomize::AddSeparatorItem()
{
    if (!m_current)
        return;
    Item row = ListView1->add(m_current->index() + 1, QString(), QString(), 1);
    // The tag needs all five fields: the leading "-" makes DeleteOrHideItem() remove the row, and
    // the final 1 is the switch HideOrShowItem() flips.
    row->setTag(QStringLiteral("-,-,-,-,1"));
    SetHiddenLook(row, false);
    MakeCurrent(row);
    SizeColumn();
    Changed();
}

void frmToolbarCustomize::HideOrShowItem()
{
    if (!m_current)
        return;
    QStringList fields = m_current->tag().toString().split(QLatin1Char(','));
    // An entry without field 4 has no switch to flip and is left as it is.
    if (fields.size() < 5)
        return;
    const bool hide = fields.at(4) != QStringLiteral("0");
    fields[4] = hide ? QStringLiteral("0") : QStringLiteral("1");
    m_current->setTag(fields.join(QLatin1Char(',')));
    SetHiddenLook(m_current, hide);
    Changed();
}

// Separators are really removed, while other entries are only hidden and so can be shown again. An
// entry that is hidden already stays hidden, and the selection moves on, so repeated calls work
// down the list.
void frmToolbarCustomize::DeleteOrHideItem()
{
    if (!m_current)
        return;
    if (m_current->tag().toString().startsWith(QLatin1Char('-'))) {
        const int place = m_current->index();
        ListView1->remove(m_current);
        // The row that moved up into the gap becomes current, or the new last row: removing row 5
        // of 5 gives min(5, 4) = 4.
        MakeCurrent(ListView1->item(std::min(place, ListView1->count())));
        SizeColumn();
        Changed();
        return;
    }
    const QStringList fields = m_current->tag().toString().split(QLatin1Char(','));
    const bool changes = fields.size() >= 5 && fields.at(4) != QStringLiteral("0");
    if (changes)
        HideOrShowItem();
    if (m_current->index() < ListView1->count())
        MakeCurrent(ListView1->item(m_current->index() + 1));
}

void frmToolbarCustomize::Toolbar1_ButtonClick(const platform::ui::Button& button)
{
    const QString key = button->key();
    if (key == QStringLiteral("up"))
        MoveItemUp();
    else if (key == QStringLiteral("down"))
        MoveItemDown();
    else if (key == QStringLiteral("separator"))
        AddSeparatorItem();
    else if (key == QStringLiteral("delete"))
        DeleteOrHideItem();
}

void frmToolbarCustomize::chkDefault_Click()
{
    const bool builtIn = chkDefault->isChecked();
    // The refill must come before ApplyToolbarSettings(): when the box is unchecked, that call
    // stores the rows in the list, and the built-in ones would overwrite the user's layout. During
    // loading the rows are already right.
    if (!m_Loading)
        FillButtonList(builtIn);
    // Buttons 1 to 3 are the separators around the check box's holder and stay visible. The
    // editing buttons start at 4, so together with the disabled list the built-in layout cannot be
    // edited by the user.
    for (int n = 4; n <= Toolbar1->count(); ++n)
        Toolbar1->button(n)->setVisible(!builtIn);
    ListView1->setEnabled(!builtIn);
    cmdOK->setEnabled(true);
    MakeCurrent(ListView1->item(1));
    SizeColumn();
    ApplyToolbarSettings();
    if (builtIn)
        cmdOK->setFocus();
    else
        ListView1->setFocus();
}

void frmToolbarCustomize::cmdOK_Click()
{
    ApplyToolbarSettings();
    // Set before accept(), so that a reject() or close event from then on does not run Cancel and
    // undo the stored settings. The flag is never cleared, and loading happens in the constructor,
    // so each showing needs a new dialog.
    m_Closing = true;
    accept();
}

void frmToolbarCustomize::cmdCancel_Click()
{
    cProfile& profile = ProgramProfile();
    (void)profile.WriteValue(Section(), QStringLiteral("DefaultToolbar"), QString::number(m_SavedSwitch),
                             SuiteSettingsFile);
    // The layout read at load comes back whenever this dialog wrote one, also
    // when the box is checked now: moves made before checking it were stored.
    if (m_LayoutWritten) {
        if (m_SavedLayout == DataNotFoundString)
            (void)profile.DeleteValue(Section(), QStringLiteral("ToolbarButtons"), SuiteSettingsFile);
        else
            (void)profile.WriteValue(Section(), QStringLiteral("ToolbarButtons"), m_SavedLayout, SuiteSettingsFile);
    }
    if (ToolbarServices* services = Services())
        services->CreateMainToolbar(true);
    m_Closing = true;
    // The base version is called directly, because this class's reject() leads back here and does
    // nothing once m_Closing is set.
    QDialog::reject();
}

// QDialog calls this for Esc, which thereby restores the stored settings just as the Cancel button
// does.
void frmToolbarCustomize::reject()
{
    if (!m_Closing)
        cmdCancel_Click();
}

void frmToolbarCustomize::closeEvent(QCloseEvent* event)
{
    if (!m_Closing) {
        // The event is refused because cmdCancel_Click() ends the dialog itself through
        // QDialog::reject().
        event->ignore();
        cmdCancel_Click();
        return;
    }
    QDialog::closeEvent(event);
}

void frmToolbarCustomize::ListView1_ItemClick(const Item& item)
{
    m_current = item;
}

void frmToolbarCustomize::ListView1_KeyDown(int& KeyCode, int Shift)
{
    // Key codes of the system: L, Delete, Up, Down.
    constexpr int kKeyL = 76, kKeyDelete = 46, kKeyUp = 38, kKeyDown = 40;
    // A bit test, so other modifiers may be held too: a Shift value of 3 still counts, as 3 & 2 is
    // 2. Up and Down without Ctrl are left to the list.
    const bool ctrl = (Shift & 2) != 0;
    if (KeyCode == kKeyL) {
        AddSeparatorItem();
        KeyCode = 0;
    } else if (KeyCode == kKeyDelete) {
        DeleteOrHideItem();
    } else if (KeyCode == kKeyUp && ctrl) {
        MoveItemUp();
        KeyCode = 0;
    } else if (KeyCode == kKeyDown && ctrl) {
        MoveItemDown();
        KeyCode = 0;
    }
}

void frmToolbarCustomize::ListView1_DblClick()
{
    HideOrShowItem();
}

void frmToolbarCustomize::ListView1_MouseUp()
{
    ListView1->setDropHighlight({});
    if (Item selected = ListView1->selectedItem())
        ListView1->setSelectedItem(selected);
}

void frmToolbarCustomize::ListView1_OLEStartDrag(int& AllowedEffects)
{
    // The row is remembered here and the drag's data is never read. A drag that did not start in
    // this list finds m_dragged empty and is refused in ListView1_OLEDragOver().
    m_dragged = ListView1->selectedItem();
    AllowedEffects = m_dragged ? platform::ui::DropEffectMove : platform::ui::DropEffectNone;
}

void frmToolbarCustomize::ListView1_OLEDragOver(int& Effect, double x, double y)
{
    using namespace platform::ui;
    if (!m_dragged || !m_dragged->isValid()) {
        Effect = DropEffectNone;
        return;
    }
    if (!m_current)
        return;
    m_target = ListView1->hitTest(x, y);
    if (!m_target) {
        Effect = DropEffectNone;
        return;
    }
    Effect = DropEffectMove;
    ListView1->setDropHighlight(m_target);
    const int index = m_target->index();
    if (index > 1) {
        // Item indexes count from 1, topLevelItem() from 0.
        const QRect rect = ListView1->visualItemRect(ListView1->topLevelItem(index - 1));
        const int rowHeight = std::max(1, rect.height());
        const int viewHeight = ListView1->viewport()->height();
        // Near an edge the neighbouring row is scrolled into view, with a pause to keep the pace
        // usable. The upper zone is the first row height, the lower one starts two row heights
        // above the bottom: with rows of 34 pixels in a view of 366, a row whose top is below 298
        // scrolls down.
        if (rect.top() < rowHeight) {
            if (!m_target->selected()) {
                Item above = ListView1->item(index - 1);
                above->ensureVisible();
                ListView1->setSelectedItem(above);
                Delay(50);
            }
        } else if (rect.top() > viewHeight - 2 * rowHeight && index < ListView1->count()) {
            Item below = ListView1->item(index + 1);
            below->ensureVisible();
            ListView1->setSelectedItem(below);
            Delay(50);
        }
    }
    if (m_target && m_target->isValid()) {
        // The selection ends on the target again, not on the neighbour selected while scrolling.
        ListView1->setSelectedItem(m_target);
        m_target->ensureVisible();
    }
}

void frmToolbarCustomize::ListView1_OLEDragDrop(int& Effect, double x, double y)
{
    // MoveListItem() does the whole move itself, so no effect is reported back to the drag.
    Effect = platform::ui::DropEffectNone;
    Item target = ListView1->hitTest(x, y);
    // A drop that hits no row uses the last row the drag passed over, if there is one.
    if (!target)
        target = m_target;
    if (m_dragged && m_dragged->isValid() && target && target->isValid() && m_current) {
        if (target != m_dragged) {
            MoveListItem(target, m_dragged);
            Changed();
        } else {
            ListView1->setDropHighlight({});
        }
    }
    // Cleared after each drop, so a later drag from elsewhere is not taken for this row.
    m_dragged.reset();
    m_target.reset();
}
