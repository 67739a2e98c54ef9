/*
 * Two windows work together here: a modal dialog that picks the mnemonic check, and a tool window
 * that lists what the check found. The dialog only hands over to the linked program's
 * MnemonicServices; the result list must then be filled from outside before ShowResult makes its
 * first row current. Each list row shares its key with a node of the program's menu tree, and that
 * key is how a click moves the highlight from one node to the next. Both windows exist at most
 * once, held by file-level pointers that are cleared on unloading, so the next request builds a
 * new window.
 */
#include "common/frmMnemonics.h"

#include "common/MainWindowServices.h"
#include "common/ProgramServices.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"
#include "platform/ui/treeview.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

using platform::ui::Item;
using platform::ui::twipsToPixelsX;
using platform::ui::twipsToPixelsY;

namespace {

// QPointer turns null by itself when the main window, as parent, destroys the dialog, so the
// Loaded tests and the next opening never meet a dangling pointer.
QPointer<frmMnemonicsOption> g_Option;
QPointer<frmDuplicateMnemonics> g_Result;

// Applies to width and height alike in resizeEvent; at 96 dpi 2400 twips are 160 pixels.
constexpr int kMinimumTwips = 2400;
const QString kPositionKey = QStringLiteral("CheckMnemonicsWindowPosition");
// Top, left, height, width in twips, the order SavePosition writes. The text doubles as a marker:
// a stored value equal to it makes FitContents place the window over its owner.
const QString kDefaultPosition = QStringLiteral("2000,8000,6000,3000");

// Null while no program is linked, so callers test the result before using it.
MnemonicServices* Mnemonics()
{
    return LinkedProgram ? LinkedProgram->Mnemonics() : nullptr;
}

QWidget* Owner()
{
    return LinkedProgram ? LinkedProgram->MainWindow() : nullptr;
}

QString Section()
{
    return LinkedProgram ? LinkedProgram->ProgramSection() : QString();
}

template <class W>
W* Make(QWidget* parent, const char* name, const QString& text, int lngTextId)
{
    auto* w = new W(text, parent);
    w->setObjectName(QString::fromLatin1(name));
    platform::ui::setTag(w, lngTextId);
    return w;
}

// The four whole numbers of a stored position; the default when the value
// does not hold four.
QList<int> PositionNumbers(const QString& strValue)
{
    // Reading stops at the first part that is no whole number: "100,200,x,400" yields two numbers
    // and so falls back to the default. Numbers beyond the fourth are kept but not used.
    QList<int> numbers;
    for (const QString& part : strValue.split(QLatin1Char(','))) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok)
            break;
        numbers << n;
    }
    // The second condition ends the recursion: a default that was itself too short would otherwise
    // call this function forever.
    if (numbers.size() < 4 && strValue != kDefaultPosition)
        return PositionNumbers(kDefaultPosition);
    return numbers;
}

// Gives the tree item of a row the colours of a listed item the highlight
// has left: the program's mark (normal colours swapped) or its normal ones.
void RestoreColours(const Item& row)
{
    MnemonicServices* services = Mnemonics();
    if (!row || !services || !services->TreeView1())
        return;
    // The node is looked up by key each time instead of being remembered, so a row whose item has
    // left the tree is simply passed over.
    if (platform::ui::Node node = services->TreeView1()->node(row->key())) {
        const QColor fore = platform::ui::colorFromValue(ForegroundColor);
        const QColor back = platform::ui::colorFromValue(BackgroundColor);
        const bool mark = services->MarksListedItems();
        node->setForeColor(mark ? back : fore);
        node->setBackColor(mark ? fore : back);
    }
}

bool IsGroupRow(const Item& row)
{
    MnemonicServices* services = Mnemonics();
    // Without services no row counts as a group row.
    return row && services && row->tag().toString() == services->GroupRowTag();
}

} // namespace

// ---------------------------------------------------------------------------

frmMnemonicsOption::frmMnemonicsOption(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmMnemonicsOption"));
    platform::ui::setFixedDialog(this);
    setModal(true);

    // Both radio buttons have the dialog as parent, which makes Qt treat them as one exclusive
    // group.
    optDuplicate = Make<QRadioButton>(this, "optDuplicate", QStringLiteral("Highlight &duplicated mnemonics."), 3325);
    optDuplicate->setGeometry(twipsToPixelsX(240), twipsToPixelsY(240), twipsToPixelsX(4200), twipsToPixelsY(285));
    optDoesNotContain = Make<QRadioButton>(this, "optDoesNotContain",
                                           QStringLiteral("Highlight items not &containing mnemonics."), 3326);
    optDoesNotContain->setGeometry(twipsToPixelsX(240), twipsToPixelsY(600), twipsToPixelsX(4200),
                                   twipsToPixelsY(285));
    cmdOK = Make<QPushButton>(this, "cmdOK", QStringLiteral("OK"), 1008);
    cmdOK->setGeometry(twipsToPixelsX(1320), twipsToPixelsY(1080), twipsToPixelsX(1440), twipsToPixelsY(345));
    cmdOK->setDefault(true);
    cmdCancel = Make<QPushButton>(this, "cmdCancel", QStringLiteral("Cancel"), 1009);
    cmdCancel->setGeometry(twipsToPixelsX(2880), twipsToPixelsY(1080), twipsToPixelsX(1440), twipsToPixelsY(345));
    cmdCancel->setAutoDefault(false);
    setFixedSize(twipsToPixelsX(4560), twipsToPixelsY(1560));

    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    ApplyLanguageToForm(this);
    CenterForm(this);
    if (LinkedProgram)
        setWindowTitle(LinkedProgram->ProgramTitle());
    // Only a newly built dialog starts with this choice; one that OK merely hid keeps its own.
    optDuplicate->setChecked(true);
}

void frmMnemonicsOption::cmdOK_Click()
{
    // The check hides this dialog; it stays loaded with its choice.
    if (MnemonicServices* services = Mnemonics())
        services->DoMnemonicsCheck();
    else
        hide();
}

// Hiding the dialog also ends the exec() loop that ShowMnemonicsOption waits in. Deletion is
// deferred because this runs inside the click signal of a child button, and the pointer is cleared
// at once so that MnemonicsOptionLoaded is false before the object is really gone.
void frmMnemonicsOption::cmdCancel_Click()
{
    hide();
    deleteLater();
    g_Option = nullptr;
}

void frmMnemonicsOption::reject()
{
    cmdCancel_Click();
}

void frmMnemonicsOption::closeEvent(QCloseEvent* event)
{
    // The event is refused because cmdCancel_Click does the hiding and deleting itself; the close
    // box and Esc thus take the same path as the button.
    event->ignore();
    cmdCancel_Click();
}

frmMnemonicsOption& MnemonicsOptionWindow()
{
    if (!g_Option)
        g_Option = new frmMnemonicsOption(Owner());
    return *g_Option;
}

bool MnemonicsOptionLoaded()
{
    return !g_Option.isNull();
}

void ShowMnemonicsOption()
{
    MnemonicsOptionWindow().exec();
}

void UnloadMnemonicsOption()
{
    // Deletes at once, unlike Cancel, so it must not be called from one of the dialog's own
    // handlers. With no dialog loaded it does nothing.
    delete g_Option.data();
    g_Option = nullptr;
}

// ---------------------------------------------------------------------------

frmDuplicateMnemonics::frmDuplicateMnemonics(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("frmDuplicateMnemonics"));
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(false);
    setSizeGripEnabled(true);

    ListView1 = new platform::ui::ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->addColumn(QString());
    ListView1->setHideColumnHeaders(true);
    cmdOK = Make<QPushButton>(this, "cmdOK", QStringLiteral("OK"), 1008);
    cmdOK->resize(twipsToPixelsX(1215), twipsToPixelsY(345));
    cmdOK->setDefault(true);
    cmdCancel = Make<QPushButton>(this, "cmdCancel", QStringLiteral("Cancel"), 1009);
    cmdCancel->resize(twipsToPixelsX(1215), twipsToPixelsY(345));
    cmdCancel->setAutoDefault(false);

    connect(ListView1, &platform::ui::ListView::itemClick, this,
            [this](const Item& item) { ListView1_ItemClick(item); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // Must come last: the resize it makes leads to resizeEvent, which uses the list and both
    // buttons.
    Form_Load();
}

void frmDuplicateMnemonics::Form_Load()
{
    ApplyLanguageToForm(this);
    if (LinkedProgram)
        setWindowTitle(LinkedProgram->ProgramTitle());

    cProfile& profile = ProgramProfile();
    const QString stored = profile.ReadValue(Section(), kPositionKey, kDefaultPosition, SuiteSettingsFile, 4096);
    // Compared as text, before parsing, so an unreadable stored value gets the default numbers but
    // does not count as the default place.
    m_defaultPlace = stored == kDefaultPosition;
    const QList<int> pos = PositionNumbers(stored);
    // The stored order is top, left, height, width, hence the crossed indexes. PositionNumbers
    // guarantees the four entries.
    move(twipsToPixelsX(pos.at(1)), twipsToPixelsY(pos.at(0)));
    resize(twipsToPixelsX(pos.at(3)), twipsToPixelsY(pos.at(2)));

    ApplyFontToControl(ListView1, true, 0);
    ListView1->setFrameShape(FixedBorders == 1 ? QFrame::Box : QFrame::NoFrame);
    // An odd FlatUserInterface gives the plain frame, an even one the sunken: 1 + 1 = 2 divides by
    // two, 0 + 1 = 1 does not.
    ListView1->setFrameShadow((FlatUserInterface + 1) % 2 == 0 ? QFrame::Plain : QFrame::Sunken);
    QPalette palette = ListView1->palette();
    palette.setColor(QPalette::Base, platform::ui::colorFromValue(BackgroundColor));
    palette.setColor(QPalette::Text, platform::ui::colorFromValue(ForegroundColor));
    // The selection stays visible without the focus.
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    ListView1->setPalette(palette);
    ListView1->setFullRowSelect(true);
    // This margin of 3 pixels on the left and the same on the right are the 6 taken off the list's
    // width in FitContents and resizeEvent.
    ListView1->move(3, 3);

    bool ok = false;
    const int colour =
        profile.ReadValue(Section(), QStringLiteral("SelectedMnemonic"), QStringLiteral("255"), SuiteSettingsFile, 4096)
            .trimmed()
            .toInt(&ok);
    // Text that is no number gets the same 255 that a missing entry gets.
    m_highlight = platform::ui::colorFromValue(ok ? colour : 255);
}

void frmDuplicateMnemonics::ShowResult(bool blnRemoveLastRow)
{
    // List positions start at 1, so item(count()) is the last row. The removal comes before row 1
    // is fetched: a list holding only that one row is then empty, and nothing becomes current.
    if (blnRemoveLastRow && ListView1->count() > 0)
        ListView1->remove(ListView1->item(ListView1->count()));
    const Item first = ListView1->item(1);
    if (!first)
        return;
    // Marks the nodes of all found rows before the highlight is set; done afterwards, it would
    // paint over the highlight of row 1.
    MnemonicServices* services = Mnemonics();
    if (services && services->MarksListedItems())
        for (const Item& row : ListView1->items())
            if (!IsGroupRow(row))
                RestoreColours(row);
    FitContents();
    // Row 1 is clicked from the start: nothing before it carries a highlight.
    m_current.reset();
    ListView1_ItemClick(first);
    first->ensureVisible();
}

void frmDuplicateMnemonics::FitContents()
{
    // The title bar's buttons and icon, and the list's frame, icon column
    // and scroll bar, beside the texts themselves.
    constexpr int kTitleExtra = 120;
    constexpr int kRowExtra = 56;
    int wanted = QFontMetrics(font()).horizontalAdvance(windowTitle()) + kTitleExtra;
    const QFontMetrics rowMetrics(ListView1->font());
    for (const Item& row : ListView1->items())
        wanted = std::max(wanted, rowMetrics.horizontalAdvance(row->text()) + kRowExtra);
    const QSize screen = platform::ui::screenSizePixels();
    if (screen.width() > 0)
        wanted = std::min(wanted, screen.width());
    // The window only grows here; a wider size stored by the user stays.
    if (width() < wanted)
        resize(wanted, height());
    // A hidden window gets its resize event only when it is shown, so the list and its column are
    // fitted by hand here.
    ListView1->resize(width() - 6, ListView1->height());
    ListView1->setColumnWidthPixels(1, ListView1->width() - 24);

    QWidget* owner = parentWidget();
    if (!m_defaultPlace || !owner)
        return;
    // Over the owner, as a tool window of it, and on the screen.
    QPoint place = owner->frameGeometry().center() - QPoint(width() / 2, height() / 2);
    if (screen.width() > 0 && screen.height() > 0) {
        // The inner max keeps the upper bound from falling below 0 when the window is wider than
        // the screen, since std::clamp needs ordered bounds. With a screen of 1920 and a width of
        // 400, x stays between 0 and 1520.
        place.setX(std::clamp(place.x(), 0, std::max(0, screen.width() - width())));
        place.setY(std::clamp(place.y(), 0, std::max(0, screen.height() - height())));
    }
    move(place);
}

void frmDuplicateMnemonics::ListView1_ItemClick(const Item& item)
{
    if (!item)
        return;
    // The old node is restored before the new one is coloured; in the other order a second click
    // on the current row would wipe its highlight.
    RestoreColours(m_current);

    Item next = item;
    if (IsGroupRow(item)) {
        // Step over the group row in the direction of travel.
        const int step = m_current && m_current->index() < item->index() ? 1 : -1;
        next = ListView1->item(item->index() + step);
        while (next && IsGroupRow(next))
            next = ListView1->item(next->index() + step);
        if (!next)
            next = m_current;
    }
    m_current = next;
    // The list has to be told, because after a click on a group row the current row is another one
    // than the row clicked.
    ListView1->setSelectedItem(m_current);
    if (!m_current)
        return;

    MnemonicServices* services = Mnemonics();
    if (!services || !services->TreeView1())
        return;
    platform::ui::TreeView* tree = services->TreeView1();
    const platform::ui::Node node = tree->node(m_current->key());
    if (!node || !node->isValid())
        return;
    node->setBackColor(m_highlight);
    tree->setSelectedItem(node);
    node->ensureVisible();
    // Hands the node to the main window's side as its selected node, so both agree on the item.
    services->mtvSelectedNode() = node;
}

void frmDuplicateMnemonics::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // When the window is too small, resize() sends a second event through this method; that one
    // finds the sizes sufficient, so the nesting ends there.
    const int w = std::max(width(), twipsToPixelsX(kMinimumTwips));
    const int h = std::max(height(), twipsToPixelsY(kMinimumTwips));
    if (w != width() || h != height())
        resize(w, h);
    // Of the 20 pixels, 3 lie above the list, 8 between list and buttons, and 9 below the buttons.
    ListView1->resize(w - 6, h - cmdOK->height() - 20);
    ListView1->setColumnWidthPixels(1, ListView1->width() - 24);
    // OK ends 3 pixels left of the middle and Cancel starts 3 pixels right of it, so the pair is
    // centred with a gap of 6.
    cmdOK->move(w / 2 - cmdOK->width() - 3, ListView1->y() + ListView1->height() + 8);
    cmdCancel->move(cmdOK->x() + cmdOK->width() + 6, cmdOK->y());
}

void frmDuplicateMnemonics::cmdOK_Click()
{
    // The highlight stays, for the user to go on with that item.
    Unload();
}

void frmDuplicateMnemonics::cmdCancel_Click()
{
    // Removing the highlight is the one difference from OK; both then unload in the same way.
    if (MnemonicServices* services = Mnemonics())
        services->RemoveHighLight();
    Unload();
}

void frmDuplicateMnemonics::reject()
{
    cmdCancel_Click();
}

void frmDuplicateMnemonics::closeEvent(QCloseEvent* event)
{
    event->ignore();
    if (m_unloading)
        return;
    // The title bar's close box or system menu; the library's own unloads go
    // through Unload and leave the colours as they are.
    cmdCancel_Click();
}

void frmDuplicateMnemonics::SavePosition()
{
    // x() and y() include the window frame as move() does, while width() and height() leave it out
    // as resize() does, so a window reopened from these values keeps its place and size. The order
    // must match kDefaultPosition and Form_Load.
    const QString value = QString::number(int(platform::ui::pixelsToTwipsY(y()))) + QLatin1Char(',') +
                          QString::number(int(platform::ui::pixelsToTwipsX(x()))) + QLatin1Char(',') +
                          QString::number(int(platform::ui::pixelsToTwipsY(height()))) + QLatin1Char(',') +
                          QString::number(int(platform::ui::pixelsToTwipsX(width())));
    (void)ProgramProfile().WriteValue(Section(), kPositionKey, value, SuiteSettingsFile);
}

void frmDuplicateMnemonics::Unload()
{
    if (m_unloading)
        return;
    // Set first, so that a close event or a second Unload arriving before the deferred deletion
    // neither stores the position again nor touches the colours.
    m_unloading = true;
    SavePosition();
    hide();
    // Cleared before the object is gone, so DuplicateMnemonicsWindow can build a new window
    // straight away.
    if (g_Result == this)
        g_Result = nullptr;
    deleteLater();
}

frmDuplicateMnemonics& DuplicateMnemonicsWindow()
{
    if (!g_Result)
        g_Result = new frmDuplicateMnemonics(Owner());
    return *g_Result;
}

bool DuplicateMnemonicsLoaded()
{
    return !g_Result.isNull();
}

void UnloadDuplicateMnemonics()
{
    if (g_Result)
        g_Result->Unload();
}
