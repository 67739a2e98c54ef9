/*
 * Shows a two-column list of parameters and descriptions that can be edited and stored, or from
 * which a row is handed to the owner. The constructor builds the controls and Form_Load runs once;
 * Init must then run before each showing, as it sets the mode, fills an empty list and restores
 * the window position. Toolbar, menu, keys and dragging lead to the same few commands, which work
 * on CurrentItem and report through Changed. cmdOK_Click writes the result and empties the list,
 * so that the next Init reads the store again. Rows left in the list are otherwise reused, so code
 * that wants fresh rows has to clear them and reset CurrentItem.
 */
#include "commandlist/frmChooseParameter.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include <cmath>
#include <memory>

#include "commandlist/CommandListOwner.h"
#include "commandlist/ParameterLists.h"
#include "commandlist/frmEditParam.h"
#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mHostRestart.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"

using platform::ui::Item;

namespace {

constexpr int kBuffer = 4096;
// Key codes of the system.
constexpr int kKeyEnter = 13, kKeyUp = 38, kKeyDown = 40, kKeyDelete = 46, kKeyL = 76, kKeyN = 78,
              kKeyApps = 93, kKeyF2 = 113;
// One text in three roles: the stored entry that marks a separator, the text of its row, and the
// caption given to the menu's dividing items.
const QString kSeparator = QStringLiteral("-");

// The row's text alone decides, so a parameter typed as a single dash counts as a separator too. A
// null row gives false, which is why the callers test for null themselves.
bool IsSeparatorRow(const Item& row)
{
    return row && row->text().compare(kSeparator, Qt::CaseInsensitive) == 0;
}

// The six toolbar pictures, 16 by 16: up, down, add, add separator, delete, rename.
QPixmap ToolPicture(int n)
{
    // Pictures 1 and 2 come from the current style and the others are drawn. A number outside 1 to
    // 5 ends in the default branch and gives the pencil.
    QStyle* style = QApplication::style();
    if (n == 1)
        return style->standardIcon(QStyle::SP_ArrowUp).pixmap(16, 16);
    if (n == 2)
        return style->standardIcon(QStyle::SP_ArrowDown).pixmap(16, 16);
    QPixmap picture(16, 16);
    // A new pixmap has undefined content, so it must be filled before the shapes are drawn over
    // it.
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor dark = QApplication::palette().color(QPalette::Dark);
    switch (n) {
    case 3: // a green plus
        painter.fillRect(7, 2, 3, 12, QColor(0, 140, 0));
        painter.fillRect(2, 7, 12, 3, QColor(0, 140, 0));
        break;
    case 4: // a bar between two lines
        painter.fillRect(2, 3, 12, 1, dark);
        painter.fillRect(2, 7, 12, 3, QColor(0, 90, 180));
        painter.fillRect(2, 13, 12, 1, dark);
        break;
    case 5: // a red cross
        painter.setPen(QPen(QColor(200, 0, 0), 2.5));
        painter.drawLine(3, 3, 13, 13);
        painter.drawLine(13, 3, 3, 13);
        break;
    default: // a pencil over a line
        painter.setPen(QPen(QColor(180, 120, 0), 3));
        painter.drawLine(4, 12, 12, 4);
        painter.fillRect(2, 14, 12, 1, dark);
        break;
    }
    return picture;
}

// The numbers of a stored list of twips; a piece that is no number ends it.
std::vector<double> Numbers(const QString& value)
{
    // Stopping at a bad piece, rather than skipping it, keeps the numbers before it in their
    // places; skipping would move later ones forward and a height could be taken for a left.
    // "1200,8000" gives 1200 and 8000. The result may be shorter than the caller wants, so callers
    // test its size.
    std::vector<double> out;
    for (const QString& piece : value.split(QLatin1Char(','))) {
        const std::optional<double> n = LeadingNumber(piece);
        if (!n)
            break;
        out.push_back(*n);
    }
    return out;
}

} // namespace

// Creates the controls, wires their signals and ends with Form_Load, which needs them all to
// exist. The mode is still open at this point; Init settles it.
frmChooseParameter::frmChooseParameter(CommandListOwner& owner, QWidget* parent) : QDialog(parent), m_owner(owner)
{
    using namespace platform::ui;
    setObjectName(QStringLiteral("frmChooseParameter"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Sizes are given in twips, 1440 to the inch. At 96 dpi that is 15 to a pixel, so 6240 by 4755
    // becomes 416 by 317 pixels.
    resize(twipsToPixelsX(6240), twipsToPixelsY(4755));

    ImageList1 = new ImageList(this, 16);
    ImageList1->setObjectName(QStringLiteral("ImageList1"));
    // The order of adding gives the pictures their numbers 1 to 6, which the commands table in
    // Form_Load refers to.
    for (int n = 1; n <= 6; ++n)
        ImageList1->add(QString(), ToolPicture(n));
    Toolbar1 = new platform::ui::Toolbar(this);
    Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
    Toolbar1->setIconSize(QSize(16, 16));
    chkDefault = new QCheckBox(QStringLiteral("De&fault"), this);
    chkDefault->setObjectName(QStringLiteral("chkDefault"));
    setTag(chkDefault, 1284);
    chkDefault->resize(twipsToPixelsX(1500), twipsToPixelsY(285));

    ListView1 = new ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    // Holds both buttons, so Init can show or hide them together and LayOut can move them as one
    // strip.
    Picture1 = new QWidget(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->resize(twipsToPixelsX(2625), twipsToPixelsY(465));
    cmdOK = new QPushButton(QStringLiteral("OK"), Picture1);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    setTag(cmdOK, 1008);
    cmdOK->setDefault(true);
    cmdOK->setGeometry(twipsToPixelsX(60), twipsToPixelsY(60), twipsToPixelsX(1200), twipsToPixelsY(345));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), Picture1);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    setTag(cmdCancel, 1009);
    // An auto-default button takes over the Enter key while it has the focus; with this off, OK
    // remains the default button.
    cmdCancel->setAutoDefault(false);
    cmdCancel->setGeometry(twipsToPixelsX(1350), twipsToPixelsY(60), twipsToPixelsX(1200), twipsToPixelsY(345));

    mnuContext = new QMenu(this);
    mnuContext->setObjectName(QStringLiteral("mnuContext"));
    // The tag holds the id of the caption's text. Form_Load reads it back to replace the English
    // caption with the one for the language in use.
    const auto item = [this](const char* name, int id, const char* caption) {
        QAction* a = addMenuItem(mnuContext, QString::fromLatin1(name), QString::fromLatin1(caption));
        setTag(a, id);
        return a;
    };
    mnuContextMoveUp = item("mnuContextMoveUp", 129, "Move &Up");
    mnuContextMoveDown = item("mnuContextMoveDown", 130, "Move Dow&n");
    addMenuItem(mnuContext, QStringLiteral("mnuContextSep1"), kSeparator);
    mnuContextAdd = item("mnuContextAdd", 1281, "&Add");
    mnuContextAddSeparator = item("mnuContextAddSeparator", 124, "Add Se&parator");
    addMenuItem(mnuContext, QStringLiteral("mnuContextSep2"), kSeparator);
    mnuContextDelete = item("mnuContextDelete", 132, "&Delete");
    mnuContextRename = item("mnuContextRename", 133, "&Rename");

    connect(Toolbar1, &platform::ui::Toolbar::buttonClick, this, &frmChooseParameter::Toolbar1_ButtonClick);
    // The clicked signal comes from the user and not from setChecked, so Init has to call
    // chkDefault_Click itself after it sets the box.
    connect(chkDefault, &QCheckBox::clicked, this, [this] { chkDefault_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
    // The menu actions call the commands without asking Editable. That holds because both places
    // that open the menu ask it first; a new place must do the same.
    connect(mnuContextMoveUp, &QAction::triggered, this, [this] { MoveUp(); });
    connect(mnuContextMoveDown, &QAction::triggered, this, [this] { MoveDown(); });
    connect(mnuContextAdd, &QAction::triggered, this, [this] { AddParameter(); });
    connect(mnuContextAddSeparator, &QAction::triggered, this, [this] { AddSeparator(); });
    connect(mnuContextDelete, &QAction::triggered, this, [this] { DeleteParameter(); });
    connect(mnuContextRename, &QAction::triggered, this, [this] { EditCurrentParameter(); });
    connect(ListView1, &ListView::itemClick, this, &frmChooseParameter::ListView1_ItemClick);
    connect(ListView1, &ListView::keyDown, this, &frmChooseParameter::ListView1_KeyDown);
    connect(ListView1, &ListView::dblClick, this, [this] { ListView1_DblClick(); });
    connect(ListView1, &ListView::mouseDown, this,
            [this](int button, int, double x, double y) { ListView1_MouseDown(button, x, y); });
    connect(ListView1, &ListView::mouseUp, this,
            [this](int button, int, double x, double y) { ListView1_MouseUp(button, x, y); });
    connect(ListView1, &ListView::oleStartDrag, this,
            [this](QMimeData*, int& allowed) { ListView1_OLEStartDrag(allowed); });
    // When the drag leaves the list there is no row under the pointer to work out, so the last
    // target and effect stay as they were.
    connect(ListView1, &ListView::oleDragOver, this,
            [this](const QMimeData*, int& effect, int, int, double x, double y, int state) {
                if (state != DragLeave)
                    ListView1_OLEDragOver(effect, x, y);
            });
    connect(ListView1, &ListView::oleDragDrop, this,
            [this](const QMimeData*, int& effect, int, int, double, double) { ListView1_OLEDragDrop(effect); });

    Form_Load();
}

// Runs once, from the constructor. It sets up what does not depend on the mode: toolbar buttons,
// columns, frame, texts and column widths.
void frmChooseParameter::Form_Load()
{
    using namespace platform::ui;
    // 1. The toolbar: separator, the Default box's place, separator, the commands.
    Toolbar1->setImageList(ImageList1);
    // This separator, the placeholder and the next separator are buttons 1 to 3. chkDefault_Click
    // shows or hides from button 4 on, so a button added among them means changing that number
    // too.
    Toolbar1->add(0, QString(), QString(), ButtonStyle::Separator);
    if (Button holder = Toolbar1->add(0, QStringLiteral("holder"), QString(), ButtonStyle::Placeholder)) {
        // At 96 dpi the box is 100 pixels wide and the place 112. The box starts 10 pixels in (150
        // twips), which leaves 2 on its right.
        holder->setPlaceholderWidth(chkDefault->width() + 12);
        if (QWidget* place = holder->widget()) {
            // Giving a widget a new parent hides it, hence the show after the move.
            chkDefault->setParent(place);
            chkDefault->move(twipsToPixelsX(150), twipsToPixelsY(15));
            chkDefault->show();
        }
    }
    Toolbar1->add(0, QString(), QString(), ButtonStyle::Separator);
    // An entry without a key stands for a separator. The keys are the ones Toolbar1_ButtonClick
    // compares, so a key changed here must be changed there as well.
    const struct {
        const char* key;
        int picture;
        int tag;
        const char* tip;
    } commands[] = {{"up", 1, 129, "Move &Up"},         {"down", 2, 130, "Move Dow&n"}, {nullptr, 0, 0, nullptr},
                    {"add", 3, 1281, "&Add"},           {"separator", 4, 124, "Add Se&parator"},
                    {nullptr, 0, 0, nullptr},           {"delete", 5, 132, "&Delete"},
                    {"rename", 6, 133, "&Rename"},      {nullptr, 0, 0, nullptr}};
    for (const auto& c : commands) {
        if (!c.key) {
            Toolbar1->add(0, QString(), QString(), ButtonStyle::Separator);
            continue;
        }
        if (Button b = Toolbar1->add(0, QString::fromLatin1(c.key), QString(), ButtonStyle::Default, c.picture)) {
            b->setToolTipText(QString::fromLatin1(c.tip));
            b->setTag(c.tag);
        }
    }

    // 2. The list.
    ListView1->addColumn(QStringLiteral("Parameter"));
    ListView1->addColumn(QStringLiteral("Description"));
    ListView1->setAllowColumnReorder(false);
    ListView1->setLabelEdit(ListView::Manual);
    ListView1->setFullRowSelect(true);
    // FixedBorders of 0 removes the frame whatever FlatUserInterface says; otherwise 1 in
    // FlatUserInterface picks the plain box.
    ListView1->setFrameShape(FixedBorders == 0 ? QFrame::NoFrame
                                               : FlatUserInterface == 1 ? QFrame::Box : QFrame::StyledPanel);
    ListView1->setFrameShadow(FlatUserInterface == 1 ? QFrame::Plain : QFrame::Sunken);
    ApplyFontToControl(ListView1, true, 0);

    // 3.
    ApplyLanguageToForm(this);
    ListView1->setColumnText(1, GetResourceString(1286));
    ListView1->setColumnText(2, GetResourceString(1287));

    // 4. A value with fewer numbers leaves the other widths as they are.
    const std::vector<double> widths = Numbers(ProgramProfile().ReadValue(
        m_owner.OwnerSection(), QStringLiteral("ParamHeadersSize"), QStringLiteral("1200,8000"), SuiteSettingsFile,
        kBuffer));
    // The numbers count from 0 and the columns from 1, so with the default "1200,8000" column 1
    // gets 1200 twips and column 2 gets 8000. Numbers after the second are ignored.
    for (size_t c = 0; c < widths.size() && c < 2; ++c)
        ListView1->setColumnWidthTwips(int(c) + 1, widths[c]);

    // 5.
    for (QAction* a : {mnuContextMoveUp, mnuContextMoveDown, mnuContextAdd, mnuContextAddSeparator,
                       mnuContextDelete, mnuContextRename})
        a->setText(GetResourceString(platform::ui::tag(a).toInt()));
}

// Each mode keeps its own window position. The answer follows EditMode, so that must be set before
// a position is read or written.
QString frmChooseParameter::PositionKey() const
{
    return EditMode ? QStringLiteral("EditParametersPos") : QStringLiteral("ParametersPos");
}

// The built-in list is for viewing only: rows may change just in edit mode with the Default box
// off.
bool frmChooseParameter::Editable() const
{
    return EditMode && !chkDefault->isChecked();
}

// The mode comes first because PositionKey, Editable, LayOut and chkDefault_Click all read
// EditMode. The caller shows the dialog afterwards.
void frmChooseParameter::Init(bool blnEdit)
{
    // 1.
    EditMode = blnEdit;
    Toolbar1->setVisible(blnEdit);
    Picture1->setVisible(blnEdit);
    // 2. and 3.
    const bool builtIn = BuiltInParametersInForce(m_owner.ParameterListSection());
    // If the box already agrees with the store, the rows of the last opening stay. If not,
    // chkDefault_Click clears the list and fills it for the new state.
    if (chkDefault->isChecked() != builtIn) {
        chkDefault->setChecked(builtIn);
        chkDefault_Click();
    }
    // cmdOK_Click compares the box with this value to see whether the other list has come into
    // force.
    m_defaultAtInit = builtIn;
    // 4.
    FillParameterList();
    // 5.
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    int i = 0;
    for (const Item& row : ListView1->items()) {
        ++i;
        // The owner is asked by row number, counted from 1. Both outcomes are written to the row,
        // since rows outlive a showing and one marked red and bold in pick mode has to turn plain
        // again in edit mode.
        const bool inUse = !blnEdit && m_owner.ParaListChecked(i);
        for (int c = 0; c <= 1; ++c) {
            row->setSubItemBold(c, inUse);
            row->setSubItemForeColor(c, inUse ? QColor(Qt::red) : text);
        }
    }
    // 6.
    setWindowTitle(GetResourceString(blnEdit ? 1280 : 1285));
    // 7. and 8.
    RestoreParameterWindowPosition();
    // Called outright, because a change of mode moves the list even when the window keeps its size
    // and no resize event comes.
    LayOut();
    // 9.
    ListView1->setOleDragEnabled(Editable());
    ListView1->setOleDropEnabled(Editable());
    // 10.
    ListChanged = false;
    // Has to stay at the end: chkDefault_Click, which may have run above, enables OK.
    cmdOK->setEnabled(false);
}

// Reads top, left, height and width in twips, the order in which Form_Deactivate writes them.
// "300,450,4755,6240" puts the window 300 down and 450 across; "300,450" moves it and keeps its
// size, as the rectangle starts from the present geometry.
void frmChooseParameter::RestoreParameterWindowPosition()
{
    const std::vector<double> p = Numbers(ProgramProfile().ReadValue(
        m_owner.OwnerSection(), PositionKey(), m_owner.ParameterPositionDefault(), SuiteSettingsFile, kBuffer));
    // Missing numbers leave those properties as they are.
    platform::ui::TwipsRect r = platform::ui::geometryTwips(this);
    if (p.size() > 0)
        r.top = p[0];
    if (p.size() > 1)
        r.left = p[1];
    if (p.size() > 2)
        r.height = p[2];
    if (p.size() > 3)
        r.width = p[3];
    platform::ui::setGeometryTwips(this, r);
}

void frmChooseParameter::FillParameterList()
{
    // This test is what keeps rows, unsaved edits included, from being overwritten. To read the
    // store again, clear the list first.
    if (ListView1->count() > 0)
        return;
    const QString listSection = m_owner.ParameterListSection();
    QStringList entries;
    if (!chkDefault->isChecked())
        entries = ReadUserParameters(listSection);
    // A user list without entries falls back to the default parameters, even with the Default box
    // off.
    if (entries.isEmpty())
        entries = ReadDefaultParameters(m_owner.OwnerSection(), m_owner.ParamIDsDefault());
    for (const QString& entry : entries) {
        if (entry == kSeparator) {
            AddRow(0, kSeparator, QString(), false);
            continue;
        }
        // An entry is parameter, tab, description: "abc", tab, "def" has its tab at 3, so left(3)
        // is "abc" and mid(4) is "def". Without a tab the index is -1, for which left returns the
        // whole text, and the description stays empty.
        const qsizetype tab = entry.indexOf(QLatin1Char('\t'));
        AddRow(0, entry.left(tab), tab < 0 ? QString() : entry.mid(tab + 1), true);
    }
    MakeCurrent(ListView1->item(1));
}

// Position 0 appends, as the filling of the list relies on; other positions count from 1. The
// returned row can be null, and MakeCurrent accepts that.
Item frmChooseParameter::AddRow(int index, const QString& parameter, const QString& description, bool withSubItem)
{
    Item row = ListView1->add(index, QString(), parameter);
    if (row && withSubItem)
        row->setSubItem(1, description);
    return row;
}

// In edit mode e is 1 and makes room for toolbar and buttons; in pick mode it is 0 and the list
// takes nearly the whole window. With a height of 317, a toolbar of 24 and a button strip of 31,
// the list starts at 25 and is 317 - 31 - 25 - 2 = 259 high. The strip goes to 25 + 259 + 8 - 6 =
// 286 and ends exactly at 317.
void frmChooseParameter::LayOut()
{
    const int e = EditMode ? 1 : 0;
    const int innerWidth = width(), innerHeight = height();
    // Must come before the list is placed, since the toolbar's height decides where the list
    // begins.
    if (e)
        Toolbar1->setGeometry(0, 0, innerWidth, Toolbar1->sizeHint().height());
    const int listTop = e * Toolbar1->height() + 1;
    const int listHeight = innerHeight - e * Picture1->height() - listTop - 2;
    const int listWidth = innerWidth - 4;
    // In a window too small for the strips the sizes turn negative; the list then keeps its last
    // geometry.
    if (listHeight >= 0 && listWidth >= 0)
        ListView1->setGeometry(2, listTop, listWidth, listHeight);
    Picture1->move(innerWidth - Picture1->width() - 2, listTop + std::max(0, listHeight) + 8 - e * 6);
}

void frmChooseParameter::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayOut();
}

// Keeps CurrentItem, the selection and the scroll position in step. A null row clears CurrentItem
// and leaves the selection alone.
void frmChooseParameter::MakeCurrent(const Item& item)
{
    CurrentItem = item;
    if (!item)
        return;
    ListView1->setSelectedItem(item);
    item->ensureVisible();
}

// For edits of rows. ListChanged tells cmdOK_Click to write the rows; switching the Default box
// enables OK without setting it.
void frmChooseParameter::Changed()
{
    cmdOK->setEnabled(true);
    ListChanged = true;
}

// Swaps the rows for those of the list the box now stands for; row edits not yet stored go with
// them. The buttons from the fourth on are hidden for the built-in list, which leaves the box
// itself within reach.
void frmChooseParameter::chkDefault_Click()
{
    const bool builtIn = chkDefault->isChecked();
    // 1.
    ListView1->setOleDragEnabled(EditMode && !builtIn);
    ListView1->setOleDropEnabled(EditMode && !builtIn);
    // 2.
    ListView1->clear();
    // The row it pointed to has just been removed; FillParameterList makes the first new row
    // current.
    CurrentItem.reset();
    FillParameterList();
    // 3.
    for (int n = 4; n <= Toolbar1->count(); ++n)
        Toolbar1->button(n)->setVisible(!builtIn);
    // 4.
    cmdOK->setEnabled(true);
    ListView1->setFocus();
}

// ---- Commands -------------------------------------------------------------------

void frmChooseParameter::MoveParameterItem(const Item& target, const Item& source)
{
    // Positions count from 1. Row 2 dropped on 3 is copied to 4 and, once the old row 2 is gone,
    // stands at 3. Row 2 dropped on 5 is copied to 5 and ends at 4, just before its target.
    // Dropped on itself, a row keeps its place but still counts as a change.
    const int t = target->index();
    const int s = source->index();
    // Dropped on the next row it lands after it, elsewhere before the target.
    const int at = t == s + 1 ? t + 1 : t;
    const QString parameter = source->text();
    const QString description = source->subItem(1);
    Item copy = AddRow(at, parameter, description, true);
    // The source may be a reference to CurrentItem, which MakeCurrent overwrites, so the old row
    // has to be removed before that call. Removing by row and not by number matters as well: the
    // insertion may have shifted the source.
    ListView1->remove(source);
    MakeCurrent(copy);
    ListView1->setDropHighlight({});
    Changed();
}

// An empty list beeps, while the first row simply stays where it is. The row above is the target,
// so the copy lands before it.
void frmChooseParameter::MoveUp()
{
    if (ListView1->count() == 0) {
        platform::ui::beep();
        return;
    }
    if (!CurrentItem || !CurrentItem->isValid() || CurrentItem->index() <= 1)
        return;
    MoveParameterItem(ListView1->item(CurrentItem->index() - 1), CurrentItem);
}

void frmChooseParameter::MoveDown()
{
    if (ListView1->count() == 0) {
        platform::ui::beep();
        return;
    }
    if (!CurrentItem || !CurrentItem->isValid() || CurrentItem->index() >= ListView1->count())
        return;
    // The target is always the next row, the case in which MoveParameterItem inserts after the
    // target instead of before it.
    MoveParameterItem(ListView1->item(CurrentItem->index() + 1), CurrentItem);
}

// Both texts go in as the starting values and come back changed only when the result is true.
bool frmChooseParameter::RunEditParam(int captionId, QString& parameter, QString& description)
{
    // Loaded afresh (centred) for each use, unloaded afterwards.
    auto editor = std::make_unique<frmEditParam>(this);
    editor->setWindowTitle(GetResourceString(captionId));
    editor->Text1->setText(parameter);
    editor->Text2->setText(description);
    editor->Text1->setCursorPosition(int(parameter.size()));
    editor->cmdOK->setEnabled(false);
    platform::ui::showModal(editor.get());
    // An empty parameter is the one sign that nothing is to be taken over, so a description alone
    // is dropped.
    if (editor->Text1->text().isEmpty())
        return false;
    parameter = editor->Text1->text();
    description = editor->Text2->text();
    return true;
}

// The new row goes below the current one, so with row 2 current it becomes row 3. Without a valid
// current row it becomes the first.
void frmChooseParameter::AddParameter()
{
    QString parameter, description;
    if (!RunEditParam(1290, parameter, description))
        return;
    // An empty list takes the new row as its first.
    const int at = CurrentItem && CurrentItem->isValid() ? CurrentItem->index() + 1 : 1;
    MakeCurrent(AddRow(at, parameter, description, true));
    Changed();
}

void frmChooseParameter::AddSeparator()
{
    const int at = CurrentItem && CurrentItem->isValid() ? CurrentItem->index() + 1 : 1;
    MakeCurrent(AddRow(at, kSeparator, QString(), true));
    Changed();
}

// The last remaining row cannot be deleted; the attempt only beeps.
void frmChooseParameter::DeleteParameter()
{
    if (ListView1->count() == 1) {
        platform::ui::beep();
        return;
    }
    if (CurrentItem && CurrentItem->isValid()) {
        // Taken before the removal, after which the row no longer has a place. Deleting row 2 of 5
        // makes the old row 3 current, and deleting row 5 of 5 gives min(5, 4), the new last row.
        const int place = CurrentItem->index();
        ListView1->remove(CurrentItem);
        MakeCurrent(ListView1->item(std::min(place, ListView1->count())));
    }
    Changed();
}

void frmChooseParameter::EditCurrentParameter()
{
    if (ListView1->count() == 0 || !CurrentItem || !CurrentItem->isValid() || IsSeparatorRow(CurrentItem)) {
        platform::ui::beep();
        return;
    }
    // Works on copies, so the row stays as it was when RunEditParam returns false.
    QString parameter = CurrentItem->text();
    QString description = CurrentItem->subItem(1);
    if (!RunEditParam(1289, parameter, description))
        return;
    CurrentItem->setText(parameter);
    CurrentItem->setSubItem(1, description);
    Changed();
}

// Does nothing for a separator. The row is marked as in use right away, because Init works out the
// marks only when the dialog is opened.
void frmChooseParameter::PickCurrentParameter(bool blnHide)
{
    if (!CurrentItem || !CurrentItem->isValid() || IsSeparatorRow(CurrentItem))
        return;
    m_owner.InsertParam(CurrentItem->text());
    for (int c = 0; c <= 1; ++c) {
        CurrentItem->setSubItemBold(c, true);
        CurrentItem->setSubItemForeColor(c, Qt::red);
    }
    if (blnHide)
        hide();
}

// ---- Events ---------------------------------------------------------------------

void frmChooseParameter::Toolbar1_ButtonClick(const platform::ui::Button& button)
{
    if (!Editable())
        return;
    const QString key = button->key();
    if (key == QStringLiteral("up"))
        MoveUp();
    else if (key == QStringLiteral("down"))
        MoveDown();
    else if (key == QStringLiteral("add"))
        AddParameter();
    else if (key == QStringLiteral("separator"))
        AddSeparator();
    else if (key == QStringLiteral("delete"))
        DeleteParameter();
    else if (key == QStringLiteral("rename"))
        EditCurrentParameter();
}

// The commands act on CurrentItem and not on the list's selection, so it has to follow the user's
// clicks.
void frmChooseParameter::ListView1_ItemClick(const Item& item)
{
    CurrentItem = item;
}

void frmChooseParameter::ListView1_KeyDown(int& KeyCode, int Shift)
{
    const bool ctrl = (Shift & platform::ui::CtrlMask) != 0;
    if (Editable()) {
        if (ctrl && (KeyCode == kKeyUp || KeyCode == kKeyDown || KeyCode == kKeyN || KeyCode == kKeyL)) {
            // Kept because KeyCode is cleared before the comparisons that choose the command.
            const int code = KeyCode;
            KeyCode = 0;
            if (code == kKeyUp)
                MoveUp();
            else if (code == kKeyDown)
                MoveDown();
            else if (code == kKeyN)
                AddParameter();
            else
                AddSeparator();
        } else if (KeyCode == kKeyDelete) {
            DeleteParameter();
        } else if (KeyCode == kKeyF2) {
            EditCurrentParameter();
        } else if (KeyCode == kKeyApps) {
            KeyCode = 0;
            platform::ui::popupMenu(mnuContext);
        }
        return;
    }
    if (KeyCode == kKeyEnter) {
        KeyCode = 0;
        // Ctrl alone keeps the list open for the next pick.
        PickCurrentParameter(Shift != platform::ui::CtrlMask);
    }
}

void frmChooseParameter::ListView1_DblClick()
{
    if (Editable())
        EditCurrentParameter();
}

// Any button makes the row under the pointer current, so the menu of a right click acts on that
// row. A press beside the rows keeps the previous one.
void frmChooseParameter::ListView1_MouseDown(int Button, double x, double y)
{
    (void)Button;
    if (Item row = ListView1->hitTest(x, y))
        CurrentItem = row;
}

void frmChooseParameter::ListView1_MouseUp(int Button, double x, double y)
{
    (void)y;
    if (EditMode) {
        // Takes away a drop mark that a drag may have left behind.
        ListView1->setDropHighlight({});
        if (Item selected = ListView1->selectedItem())
            ListView1->setSelectedItem(selected);
        if (Editable() && Button == platform::ui::RightButton)
            platform::ui::popupMenu(mnuContext);
        return;
    }
    if (!CurrentItem || !CurrentItem->isValid())
        return;
    // The row reaches as far as its columns.
    const double rowWidth = ListView1->columnWidthTwips(1) + ListView1->columnWidthTwips(2);
    // With columns of 1200 and 8000 twips a click at 9000 picks and one at 9500 does not. The
    // right button picks without hiding the dialog, so several parameters can be taken in turn.
    if (x < rowWidth)
        PickCurrentParameter(Button != platform::ui::RightButton);
}

// The dragged row is remembered here and not read from the drag data, which the over and drop
// handlers ignore. Without a selected row no drag is allowed.
void frmChooseParameter::ListView1_OLEStartDrag(int& AllowedEffects)
{
    DraggedItem = ListView1->selectedItem();
    AllowedEffects = DraggedItem ? platform::ui::DropEffectMove : platform::ui::DropEffectNone;
}

void frmChooseParameter::ListView1_OLEDragOver(int& Effect, double x, double y)
{
    using namespace platform::ui;
    // Without a valid row recorded by ListView1_OLEStartDrag there is nothing to move, so the drop
    // is refused.
    if (!DraggedItem || !DraggedItem->isValid()) {
        Effect = DropEffectNone;
        return;
    }
    if (!CurrentItem)
        return;
    DropTargetItem = ListView1->hitTest(x, y);
    if (!DropTargetItem) {
        Effect = DropEffectNone;
        return;
    }
    Effect = DropEffectMove;
    ListView1->setDropHighlight(DropTargetItem);
    // The list's own positions count from 1 and topLevelItem from 0, hence the minus one.
    const int index = DropTargetItem->index();
    const QRect rect = ListView1->visualItemRect(ListView1->topLevelItem(index - 1));
    const int rowHeight = std::max(1, rect.height());
    const int viewHeight = ListView1->viewport()->height();
    // Scrolls when the target is near an edge. With rows of 20 in a view of 200, a row whose top
    // is at 20 or less brings the one above into view, and a top beyond 160 the one below. The
    // delay slows the scrolling so that the user can follow it.
    if (index > 1 && rect.top() <= rowHeight) {
        if (!DropTargetItem->selected()) {
            Item above = ListView1->item(index - 1);
            ListView1->setSelectedItem(above);
            above->ensureVisible();
            Delay(50);
        }
    } else if (rect.top() > viewHeight - 2 * rowHeight && index < ListView1->count()) {
        Item below = ListView1->item(index + 1);
        ListView1->setSelectedItem(below);
        below->ensureVisible();
        Delay(50);
    }
    // The neighbour was selected only to scroll to it; the selection returns to the row on which
    // the drop would land.
    if (DropTargetItem && DropTargetItem->isValid()) {
        ListView1->setSelectedItem(DropTargetItem);
        DropTargetItem->ensureVisible();
    }
}

// Uses the target found by the last ListView1_OLEDragOver, not the place of the drop.
// MoveParameterItem does the whole move, so the effect handed back is none.
void frmChooseParameter::ListView1_OLEDragDrop(int& Effect)
{
    Effect = platform::ui::DropEffectNone;
    if (DraggedItem && DraggedItem->isValid() && DropTargetItem && DropTargetItem->isValid())
        MoveParameterItem(DropTargetItem, DraggedItem);
    DraggedItem.reset();
    DropTargetItem.reset();
}

// Takes the rows in the order shown, separators included; this is what WriteUserParameters
// receives.
std::vector<ParameterRow> frmChooseParameter::Rows() const
{
    std::vector<ParameterRow> rows;
    for (const Item& row : ListView1->items())
        rows.push_back({row->text(), row->subItem(1)});
    return rows;
}

// Stores the state of the box, and the rows only if the user's list is in force and was edited.
// The dialog closes only if no step failed.
void frmChooseParameter::cmdOK_Click()
{
    const QString listSection = m_owner.ParameterListSection();
    const bool builtIn = chkDefault->isChecked();
    cProfile& profile = ProgramProfile();
    platform::FirstFailure outcome;
    outcome.keep(profile.WriteValue(listSection, QStringLiteral("Default"),
                                    builtIn ? QStringLiteral("1") : QStringLiteral("0"), SuiteSettingsFile));
    bool readAgain = false;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!builtIn && ListChanged) {
        outcome.keep(WriteUserParameters(listSection, Rows()));
        // The owner has to read its list again after edits, and also when only the box changed,
        // for example on at Init and off now.
        readAgain = true;
    } else if (builtIn != m_defaultAtInit) {
        readAgain = true;
    }
    // The list counts as stored only once it is on disk.
    outcome.keep(profile.Flush());
    // Comes before the failure message, so that the message box does not appear under the wait
    // cursor.
    QApplication::restoreOverrideCursor();
    if (!outcome.result()) {
        // The rows stay, so that the user can try again or cancel.
        platform::ui::msgBox(outcome.result().error(), platform::ui::Buttons::OK,
                             platform::ui::MessageIcon::Critical);
        return;
    }
    if (readAgain) {
        m_owner.ReadParametersList();
        // The emptied list makes the next Init fill it from what was just stored.
        ListView1->clear();
        CurrentItem.reset();
    }
    // While this is set, reject returns at once, so closing that leads back to it cannot run the
    // cancel path a second time.
    m_closing = true;
    accept();
    m_closing = false;
}

// Also the way out for Esc and the close box, through reject and closeEvent. Without edits the
// rows stay for the next opening.
void frmChooseParameter::cmdCancel_Click()
{
    // Cancelled edits must not stay on show as if they were the list in force.
    if (EditMode && ListChanged) {
        ListView1->clear();
        CurrentItem.reset();
    }
    m_closing = true;
    QDialog::reject();
    m_closing = false;
}

void frmChooseParameter::reject()
{
    if (!m_closing)
        cmdCancel_Click();
}

void frmChooseParameter::closeEvent(QCloseEvent* event)
{
    // The close box only hides; the dialog stays loaded.
    event->ignore();
    cmdCancel_Click();
}

// Losing the focus while visible counts as leaving the dialog; the deactivation caused by hiding
// it ourselves does not.
bool frmChooseParameter::event(QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate && isVisible() && !m_hiding)
        Form_Deactivate();
    return QDialog::event(event);
}

void frmChooseParameter::setVisible(bool visible)
{
    // The earlier value is put back instead of false, so that a nested call does not end the guard
    // of the outer one.
    const bool wasHiding = m_hiding;
    m_hiding = !visible;
    QDialog::setVisible(visible);
    m_hiding = wasHiding;
}

// Writes the position for the current mode, rounded down to whole twips (450.7 becomes 450), in
// the order RestoreParameterWindowPosition expects. Only pick mode hides here: in edit mode the
// focus also goes to frmEditParam, and the dialog must still be there afterwards.
void frmChooseParameter::Form_Deactivate()
{
    const platform::ui::TwipsRect r = platform::ui::geometryTwips(this);
    const QString value = QStringList{QString::number(qint64(std::floor(r.top))), QString::number(qint64(std::floor(r.left))),
                                      QString::number(qint64(std::floor(r.height))),
                                      QString::number(qint64(std::floor(r.width)))}
                              .join(QLatin1Char(','));
    // A failure here reaches the user through the store's next flush.
    (void)ProgramProfile().WriteValue(m_owner.OwnerSection(), PositionKey(), value, SuiteSettingsFile);
    m_owner.SetMePos(true);
    if (!EditMode)
        hide();
}

// Writes the two widths in the form Form_Load reads, such as "1200,8000". It does not flush; the
// caller gets the result of the write alone.
platform::Result<> frmChooseParameter::Form_Unload()
{
    const QString value = QString::number(qint64(std::floor(ListView1->columnWidthTwips(1)))) + QLatin1Char(',')
                          + QString::number(qint64(std::floor(ListView1->columnWidthTwips(2))));
    return ProgramProfile().WriteValue(m_owner.OwnerSection(), QStringLiteral("ParamHeadersSize"), value,
                                       SuiteSettingsFile);
}
