// The property pane (the item click, the fields' edits, focus and keys),
// the item icons and the tree's look, the icon button, and Edit > Open in TC
// and Properties.

#include "qorrin/frmMain.h"

#include "common/NumberText.h"
#include "common/globals.h"
#include "common/mShortCaption.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "platform/host/hostcontrol.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "qorrin/mItemIcons.h"
#include "qorrin/mProgramSettings.h"
#include "qorrin/shared/IconChooserOwner.h"
#include "qorrin/shared/frmChooseIcon.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

namespace qorrin {

namespace {

using platform::ui::Node;

// Key of the node that NodeClick selects in place of a clicked t4 node while Mode is 3.
const QString kUsercmdKey = QStringLiteral("Usercmd.ini");

// A null node gives false, so callers may pass a parent or a selection without testing it first.
// Case is ignored.
bool HasTag(const Node& node, const char* tag)
{
    return node && node->tag().toString().compare(QLatin1String(tag), Qt::CaseInsensitive) == 0;
}

// Like HasTag, false for a null node. The image key doubles as state: NodeClick, the tree colours
// and Open in TC read from it whether an item is internal or broken.
bool HasImage(const Node& node, const QString& key)
{
    return node && node->image().toString().compare(key, Qt::CaseInsensitive) == 0;
}

// A value as a field shows it: the absent value as empty text.
QString Shown(const QString& value)
{
    return IsDataNotFound(value) ? QString() : value;
}

void ShowValue(QLineEdit* field, const QString& value)
{
    ShowValueInField(field, Shown(value));
}

// The last path a command gives: the folder of a "cd " command, else the command.
QString LastPathOf(const QString& strCommand)
{
    // Trimmed for the test and for the folder; any other command goes back with its spaces. "CD
    // c:\work" gives "c:\work", while a bare "cd" has no third character to match and comes back
    // as it is.
    const QString trimmed = strCommand.trimmed();
    if (trimmed.left(3).compare(QLatin1String("cd "), Qt::CaseInsensitive) == 0)
        return trimmed.mid(3).trimmed();
    return strCommand;
}

// The number a value begins with; 0 for none.
int LeadingWhole(const QString& value)
{
    // The absent value, a text without a leading number and a number that is not whole all end as
    // 0, so a caller cannot tell them from a stored 0.
    if (IsDataNotFound(value))
        return 0;
    return WholeNumber(LeadingNumber(value).value_or(0)).value_or(0);
}

// The pane's text fields: Change, GotFocus and KeyPress go to the window.
class FieldEvents : public QObject {
public:
    // The window is also the QObject parent, so it deletes the filter and m_window stays usable as
    // long as the filter is installed.
    explicit FieldEvents(frmMain* window) : QObject(window), m_window(window) {}

protected:
    // False lets the field handle the event as usual; true would keep it from the field. Focus is
    // therefore passed on in any case, and a key press is held back if PaneField_KeyPress says so.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* field = qobject_cast<QLineEdit*>(watched);
        if (!field)
            return false;
        if (event->type() == QEvent::FocusIn) {
            m_window->PaneField_GotFocus(field);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)
                return m_window->PaneField_KeyPress(field, key);
        }
        return false;
    }

private:
    frmMain* m_window;
};

// What the icon chooser asks of the main window.
class ChooserOwner : public IconChooserOwner {
public:
    explicit ChooserOwner(frmMain& window) : m_window(window) {}
    QString IconFileText() const override { return m_window.txtIconFile->text(); }
    // setText raises textChanged, so the chosen text reaches PaneField_Change and is stored in the
    // selected record like a typed one.
    void SetIconFileText(const QString& strText) override { m_window.txtIconFile->setText(strText); }
    QString GetIconFile(const QString& strFile) const override { return m_window.GetIconFile(strFile); }
    QString IconLibraryPath() const override { return m_window.IconLibraryPath; }
    QString SettingsSection() const override { return m_window.SettingsSection; }
    platform::ui::ImageList* ToolbarImages() const override { return m_window.ImageList1; }
    QWidget* OwnerWindow() const override { return &m_window; }

private:
    frmMain& m_window;
};

} // namespace

// The chooser stays loaded from its first showing to the window's end; its
// owner outlives it.
struct frmMain::PaneParts {
    // Members are destroyed in reverse order of declaration, so the chooser, declared last, goes
    // first and never holds a dangling reference to the owner. Keep that order.
    explicit PaneParts(frmMain& window) : owner(window) {}
    ChooserOwner owner;
    std::unique_ptr<frmChooseIcon> chooser;
};

// Needs the pane's fields, toolbars and menu actions to exist already, as it connects to them.
// ItemIcons, m_IconRefresh and m_Pane are null or unset before it, and the methods below use them
// unchecked.
void frmMain::BuildPane()
{
    m_Pane = std::make_shared<PaneParts>(*this);
    ItemIcons = new cItemIcons(Resolver, this);
    // One timer gathers a run of keystrokes: each edit starts it again, and the icon is refreshed
    // 300 ms after the last one. The node is read when the timer fires.
    m_IconRefresh = new QTimer(this);
    m_IconRefresh->setSingleShot(true);
    m_IconRefresh->setInterval(300);
    connect(m_IconRefresh, &QTimer::timeout, this, [this] { RefreshItemIcon(m_IconRefreshNode); });
    auto* events = new FieldEvents(this);
    // One handler serves all five fields; the captured pointer tells it which of them changed.
    for (QLineEdit* field : {txtCommand, txtParameters, txtStartPath, txtToolTip, txtIconFile}) {
        field->installEventFilter(events);
        connect(field, &QLineEdit::textChanged, this, [this, field] { PaneField_Change(field); });
    }
    connect(tlbBrowseForIcon, &platform::ui::Toolbar::buttonClick, this, [this] { tlbBrowseForIcon_ButtonClick(); });
    // These two commands are ready; the item click sets their state.
    for (QAction* entry : {mnuEditOpenInTC, mnuEditProperties})
        entry->setProperty("qorrinLater", false);
    connect(mnuEditOpenInTC, &QAction::triggered, this, &frmMain::mnuEditOpenInTC_Click);
    connect(mnuEditProperties, &QAction::triggered, this, &frmMain::mnuEditProperties_Click);
}

// Null without a document or with an index outside the items. The pointer goes straight into
// MenuItems, so fetch it afresh rather than keep it across anything that adds or removes items.
MenuItemRecord* frmMain::SelectedRecord() const
{
    // The size is cast to int because a signed index compared with an unsigned size would turn -1
    // into a huge number.
    if (!m_Document || mlngSelectedItemIndex < 0 || mlngSelectedItemIndex >= int(m_Document->MenuItems.size()))
        return nullptr;
    return &m_Document->MenuItems[size_t(mlngSelectedItemIndex)];
}

// ---- The item click --------------------------------------------------------------------

void frmMain::SetPaneEnabled(bool blnEnabled)
{
    for (QWidget* control : std::initializer_list<QWidget*>{txtCommand, txtParameters, txtStartPath, txtToolTip, txtIconFile,
                                                            cboShortcutKeys, cboWindowState, Toolbar2, tlbParamList,
                                                            tlbBrowseForFolder, tlbBrowseForIcon})
        control->setEnabled(blnEnabled);
}

// Makes the clicked node the selected one, marks its menu and fills the pane from its record. The
// old highlight goes before the new one is set, and the change flags are noted before the fields
// are filled and put back afterwards, so selecting an item does not count as an edit.
void frmMain::NodeClick(const platform::ui::Node& clicked)
{
    if (!m_Document || !clicked)
        return;
    MenuDocument& document = *m_Document;
    Node node = clicked;
    // 1.
    if (Mode == 3 && HasTag(node, "t4"))
        if (const Node usercmd = TreeView1->node(kUsercmdKey)) {
            // The tree's selection moves along with the node, so that what is highlighted and what
            // the pane shows stay the same item. If the tree has no such node, the click stands as
            // made.
            node = usercmd;
            TreeView1->setSelectedItem(node);
        }
    // 2.
    mlngSelectedItemIndex = document.FindItemIndex(node->key());
    // Comes before the new image, bold type and colours are set; run later, it could take them
    // away again.
    document.ResetTreeHighlight();
    // 3.
    const bool command = HasTag(node, "t2");
    const bool separator = HasTag(node, "t1");
    document.mtvSelectedNode = node;
    // An item's menu is its parent; a clicked menu is its own current menu. mlngNewItemRelation
    // follows the same split, 2 for an item and 4 for a menu.
    if (command || separator) {
        mtvCurrentMenu = node->parent();
        if (mtvCurrentMenu) {
            mtvCurrentMenu->setImage(QStringLiteral("i3"));
            mtvCurrentMenu->setBold(true);
        }
        mlngNewItemRelation = 2;
    } else {
        mtvCurrentMenu = node;
        if (HasTag(node, "t4"))
            node->setImage(QStringLiteral("i3"));
        else
            node->setBold(true);
        mlngNewItemRelation = 4;
    }
    // 4.
    const QColor fore = platform::ui::colorFromValue(Settings.CurrentMenuForecolor);
    const QColor back = platform::ui::colorFromValue(Settings.CurrentMenuBackcolor);
    // For a clicked menu both entries are the same node, painted twice to no effect. For an item
    // without a parent the second is null and skipped.
    for (const Node& shown : {node, mtvCurrentMenu})
        if (shown) {
            shown->setForeColor(fore);
            shown->setBackColor(back);
        }
    // 5.
    const bool changed = m_Changed, usercmdChanged = m_UsercmdChanged, companionChanged = m_CompanionChanged;
    // 6. and 7. Filling the fields is no edit.
    m_FillingPane = true;
    // The text fields are held off by m_FillingPane, the two boxes by blocked signals. The
    // blockers last until the method returns.
    const QSignalBlocker keys(cboShortcutKeys), states(cboWindowState);
    MenuItemRecord* record = SelectedRecord();
    if (!command) {
        // Properties stays available for a menu, where it tells the number of commands, but has
        // nothing to tell for a separator.
        mnuEditProperties->setEnabled(!separator);
        mnuEditOpenInTC->setEnabled(false);
        SetPaneEnabled(false);
        for (QLineEdit* field : {txtCommand, txtParameters, txtStartPath, txtToolTip, txtIconFile})
            ShowValue(field, QString());
        cboShortcutKeys->setSelectedIndex(1);
        cboWindowState->setSelectedIndex(1);
        // A menu or separator holds no command values, so these five are set to the absent marker.
        // Menu and Button keep their content although their fields are shown empty.
        if (record)
            for (QString* value : {&record->Cmd, &record->Param, &record->Path, &record->ShortcutKey, &record->Iconic})
                *value = DataNotFoundString;
    } else {
        const bool internal = HasImage(node, ImageInternalCommand);
        mnuEditProperties->setEnabled(!internal);
        mnuEditOpenInTC->setEnabled(!internal);
        SetPaneEnabled(true);
        // A copy, or a default record if the node has none, so the lines below need no null test.
        const MenuItemRecord shown = record ? *record : MenuItemRecord{};
        ShowValue(txtCommand, shown.Cmd);
        ShowValue(txtParameters, shown.Param);
        ShowValue(txtStartPath, shown.Path);
        ShowValue(txtToolTip, shown.Menu);
        ShowValue(txtIconFile, shown.Button);
        // A number the box has no entry for shows none, never the last item's.
        const int key = LeadingWhole(shown.ShortcutKey);
        // Entries count from 1 and the first stands for no key, hence the shift: a stored "3"
        // selects entry 4, and cboShortcutKeys_LostFocus takes the 1 off again.
        cboShortcutKeys->setSelectedIndex(key >= 0 && key < cboShortcutKeys->count() ? key + 1 : 0);
        const int state = LeadingWhole(shown.Iconic);
        // Absent or 0 selects entry 1, 1 selects entry 2 and -1 entry 3; another number, such as
        // 2, selects none. cboWindowState_Click writes the values back by the same pairs.
        cboWindowState->setSelectedIndex(state == 0 ? 1 : state == 1 ? 2 : state == -1 ? 3 : 0);
        if (!IsDataNotFound(shown.Cmd) && !shown.Cmd.isEmpty())
            mstrLastPath = LastPathOf(shown.Cmd);
    }
    m_FillingPane = false;
    // 8.
    SetDocumentChanged(changed, mtvCurrentMenu ? mtvCurrentMenu->key() : QString());
    // Set after SetDocumentChanged, as in Save, so that whatever that call does to these two flags
    // does not outlast the click.
    m_UsercmdChanged = usercmdChanged;
    m_CompanionChanged = companionChanged;
    // 9.
    mstrShownShortcutKey = cboShortcutKeys->currentText();
}

// ---- Field edits, focus and keys ---------------------------------------------------------

void frmMain::PaneField_Change(QLineEdit* field)
{
    // NodeClick is writing the fields; without this return the shown text would be stored back,
    // and the document marked as changed, at each selection.
    if (m_FillingPane)
        return;
    // Only code sets a field shown cut (a drop, the chooser): its text is whole again.
    if (field->isReadOnly()) {
        field->setReadOnly(false);
        field->setToolTip(QString());
    }
    // With no record there is nowhere to store the text, and the document is not marked as
    // changed.
    MenuItemRecord* record = SelectedRecord();
    if (!record)
        return;
    // 1. As typed; no way to store a present but empty value from here.
    const QString text = field->text();
    const QString value = text.isEmpty() ? DataNotFoundString : text;
    if (field == txtCommand) {
        record->Cmd = value;
        // 2.
        if (!text.isEmpty())
            mstrLastPath = LastPathOf(text);
    } else if (field == txtParameters) {
        record->Param = value;
    } else if (field == txtStartPath) {
        record->Path = value;
    } else if (field == txtToolTip) {
        record->Menu = value;
    } else if (field == txtIconFile) {
        record->Button = value;
    }
    // 3. The item shows the picture its command has elsewhere in the tree
    // (a new item would keep its broken-link picture otherwise).
    if (field == txtCommand || field == txtIconFile) {
        // The node is noted at the time of the edit, so choosing another item within the 300 ms
        // still refreshes the one that was edited.
        m_IconRefreshNode = m_Document ? m_Document->mtvSelectedNode : platform::ui::Node();
        m_IconRefresh->start();
    }
    SetDocumentChanged(true, mtvCurrentMenu ? mtvCurrentMenu->key() : QString());
}

// The zero timer runs once the current events are done. The field is its context object, so the
// call is dropped if the field is destroyed first.
void frmMain::SelectFieldText(QLineEdit* field)
{
    // After the click that gave the focus has placed the caret.
    QTimer::singleShot(0, field, [field] {
        // The focus may have moved on in the meantime; selecting then would mark text in a field
        // the user has left.
        if (field->hasFocus())
            field->selectAll();
    });
}

void frmMain::PaneField_GotFocus(QLineEdit* field)
{
    // Read before it is cleared. The flag spares a single focus change: the selection in
    // txtParameters is left alone this once, and the next focus selects the whole text again.
    const bool onParamList = field == txtParameters && mblnParamListMouseDown;
    if (field == txtParameters)
        mblnParamListMouseDown = false;
    if (!onParamList)
        SelectFieldText(field);
}

// The result goes back through the event filter: true keeps the key from the field, false lets the
// field have it too.
bool frmMain::PaneField_KeyPress(QLineEdit* field, int key)
{
    if (key == Qt::Key_Escape) {
        // 27 is the Escape code that the boxes' filter passes as well.
        UnloadOnEscape(this, 27);
        return false;
    }
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    SelectNextCommand();
    // Selects after SelectNextCommand, so the selection covers the text the field holds once that
    // step is done. The flag is read here but not cleared; PaneField_GotFocus does that.
    if (!(field == txtParameters && mblnParamListMouseDown))
        field->selectAll();
    return true;
}

// ---- Item icons and the tree's look ---------------------------------------------------------

void frmMain::ClearfrmMainIcons()
{
    ItemIcons->ClearfrmMainIcons(TreeView1);
}

QString frmMain::GetIconFile(const QString& strFile) const
{
    return Resolver.GetIconFile(strFile);
}

// The resolver works on copies, so a changed setting, word list or WincmdIni has no effect on it
// until this runs again. OpenChosenFile therefore calls it after setting the new path.
void frmMain::SyncResolver()
{
    Resolver.Settings.SearchForRemovablePaths = Settings.SearchForRemovablePaths;
    Resolver.Settings.SearchForNetworkPaths = Settings.SearchForNetworkPaths;
    // Taken from the value in force rather than from Settings, unlike its neighbours.
    Resolver.Settings.ShowFileIcon = ShowFileIconInForce;
    Resolver.Settings.BrokenLinkForeColor = Settings.BrokenLinkForeColor;
    Resolver.Words = CommandWords;
    Resolver.HostSettingsFile = WincmdIni;
}

void frmMain::tlbBrowseForIcon_ButtonClick()
{
    // 1.
    const QString kept = txtIconFile->text();
    // 2.
    SetMePos(false);
    // Made at the first click and kept in m_Pane, so later clicks show the same chooser again.
    if (!m_Pane->chooser)
        m_Pane->chooser = std::make_unique<frmChooseIcon>(m_Pane->owner, IconChooserVariant::Qorrin, this);
    m_Pane->chooser->ShowChooser();
    SetMePos(true);
    // 3.
    const QString chosen = txtIconFile->text();
    // By now the chooser has written its choice into the field. The comparison ignores case, so a
    // path differing just in case leaves the item's picture alone.
    if (Mode == 3 && chosen.compare(kept, Qt::CaseInsensitive) != 0)
        (void)ItemIcons->SetItemIconFromReference(m_Document->mtvSelectedNode, chosen, txtCommand->text()); // the key set, if held
}

void frmMain::ApplyFormLook()
{
    ApplyWindowLook();
    ApplyDocumentLook();
    // 6.
    ApplyFixedFieldFonts();
    // 7. The pane's height follows its fields; the layout places it.
    Form_Resize();
}

void frmMain::ApplyWindowLook()
{
    // 1.
    TreeView1->setFrameShape(FixedBorders == 1 ? QFrame::Box : QFrame::NoFrame);
    // FlatUserInterface 1 gives 2 % 2 = 0 and a plain frame; 0 gives 1 and a sunken one.
    TreeView1->setFrameShadow((FlatUserInterface + 1) % 2 == 0 ? QFrame::Plain : QFrame::Sunken);
    // 100 twips in whole pixels: at 15 twips a pixel that is 6. The lower bound keeps a coarse
    // scale from giving 0.
    TreeView1->setIndentation(std::max(1, 100 / platform::ui::twipsPerPixelX()));
    // 2 plus/minus and text, 6 with lines, 3 with pictures, 7 with both; any
    // other sum keeps the style.
    static const int kStyles[] = {2, 6, 3, 7};
    if (const int sum = 2 * Settings.MenuTreeShowIcons + Settings.MenuTreeShowLines; sum >= 0 && sum <= 3) {
        const int side = std::max(16, Settings.IconsSize);
        TreeView1->setProperty("Style", kStyles[sum]);
        // A zero size hides the pictures, but the nodes keep their image keys, on which HasImage
        // depends.
        TreeView1->setIconSize(Settings.MenuTreeShowIcons == 1 ? QSize(side, side) : QSize(0, 0));
        TreeView1->setLinesVisible(Settings.MenuTreeShowLines == 1);
    }
    // 2. The tree's colours.
    QPalette palette = TreeView1->palette();
    palette.setColor(QPalette::Text, platform::ui::colorFromValue(ForegroundColor));
    palette.setColor(QPalette::Base, platform::ui::colorFromValue(BackgroundColor));
    TreeView1->setPalette(palette);
    // 3.
    ApplyChooserLook();
    // 4. The toolbar pairs the two settings the other way round.
    Toolbar1->setProperty("BorderStyle", (FlatUserInterface + 1) % 2);
    Toolbar1->setProperty("Appearance", FixedBorders);
    Toolbar1->setBorder(MainToolbarBorder(FlatUserInterface, FixedBorders));
}

// An even flat, such as 0, gives the box whatever fixed is. With flat 1, fixed 0 gives the
// standard border and any other value the bottom one.
platform::ui::ToolbarBorder MainToolbarBorder(int flat, int fixed)
{
    using platform::ui::ToolbarBorder;
    if ((flat + 1) % 2 == 1)
        return ToolbarBorder::Box;
    return fixed == 0 ? ToolbarBorder::Standard : ToolbarBorder::Bottom;
}

void frmMain::ApplyDocumentLook()
{
    // The document's highlight reset takes the colours in force from now on.
    if (m_Document)
        SyncDocumentSettings();
    // 2. The items' colours.
    const QColor fore = platform::ui::colorFromValue(ForegroundColor);
    const QColor back = platform::ui::colorFromValue(BackgroundColor);
    const QColor broken = platform::ui::colorFromValue(Settings.BrokenLinkForeColor);
    const QColor separatorColour = platform::ui::colorFromValue(Settings.SeparatorLineForecolor);
    // Repaints the whole tree, the highlighted nodes included, which is why the current menu's
    // colours are put back after the loop.
    for (const Node& node : TreeView1->nodes()) {
        if (HasTag(node, "t1")) {
            node->setForeColor(separatorColour);
            if (m_Document)
                m_Document->SetCaption(node, Settings.SeparatorCaption);
        } else {
            // The broken state is read from the picture, so the colour is right only if the item's
            // icon has been set before.
            node->setForeColor(HasImage(node, ImageBrokenLink) ? broken : fore);
        }
        node->setBackColor(back);
    }
    // 5.
    const QColor currentFore = platform::ui::colorFromValue(Settings.CurrentMenuForecolor);
    const QColor currentBack = platform::ui::colorFromValue(Settings.CurrentMenuBackcolor);
    // The selected node can have left the tree since it was noted, hence isValid as well as the
    // null test.
    if (const Node selected = m_Document ? m_Document->mtvSelectedNode : Node(); selected && selected->isValid())
        for (const Node& shown : {selected, selected->parent()})
            if (shown) {
                shown->setForeColor(currentFore);
                shown->setBackColor(currentBack);
            }
}

// ---- Open in TC and Properties ----------------------------------------------------------------

QString frmMain::BuildOpenInHostSwitches(const QString& strSwitches)
{
    // Moves the panel switch to the end: "/O /R /T" becomes "/O /T /R". Without an L or R the
    // panel is L, so an empty text gives "/L"; if several are present, the last one counts.
    QStringList parts;
    QString panel = QStringLiteral("L");
    for (const QString& piece : strSwitches.split(QLatin1Char('/'))) {
        const QString part = piece.trimmed();
        if (part.compare(QLatin1String("R"), Qt::CaseInsensitive) == 0
            || part.compare(QLatin1String("L"), Qt::CaseInsensitive) == 0)
            panel = part;
        else if (!part.isEmpty())
            parts << part;
    }
    QString result;
    for (const QString& part : parts)
        result += QLatin1Char('/') + part + QLatin1Char(' ');
    // OpenInHostArguments relies on this place: it reads the panel from the end of the text and
    // adds the path to the last switch.
    return result + QLatin1Char('/') + panel;
}

// Builds the host's arguments; an empty list means do not start it. With "/O /T /R", the folder
// c:\work and the target d:\out, they are "/O", "/T", "/R=c:\work" and "/L=d:\out". The switch
// text is built at first use and reused while it is not empty.
QStringList frmMain::OpenInHostArguments(const QString& strCommand, const QString& strTargetPath)
{
    // 3.
    QString c = GetCommandBeforeSwitches(strCommand);
    if (c.isEmpty() || IsDataNotFound(c))
        return {};
    // 5.
    if (mstrOpenInHostSwitches.isEmpty())
        mstrOpenInHostSwitches = BuildOpenInHostSwitches(OpenInTCParam);
    // 6. The other panel gets the target path.
    QString other;
    if (mstrOpenInHostSwitches.endsWith(QLatin1Char('R'), Qt::CaseInsensitive))
        other = QStringLiteral("/L=") + StripQuoteMarks(strTargetPath);
    else if (mstrOpenInHostSwitches.endsWith(QLatin1Char('L'), Qt::CaseInsensitive))
        other = QStringLiteral("/R=") + StripQuoteMarks(strTargetPath);
    // 7.
    if (const int p = GetPathParamStart(c, CommandWords); p > 0)
        c = c.mid(p - 1).trimmed();
    // 8.
    const QString path = ExpandPath(StripQuoteMarks(c));
    // A quote would end the path's switch and start switches of its own on
    // the host's command line.
    if (path.contains(QLatin1Char('"')) || other.contains(QLatin1Char('"')))
        return {};
    // 9. Each switch one element; the last takes the path.
    QStringList arguments;
    for (const QString& part : mstrOpenInHostSwitches.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            arguments << QLatin1Char('/') + part.trimmed();
    if (arguments.isEmpty())
        return {};
    // The last element is the panel switch, so the path must be added before the other panel's
    // switch is appended.
    arguments.last() += QLatin1Char('=') + path;
    if (!other.isEmpty())
        arguments << other;
    return arguments;
}

void frmMain::mnuEditOpenInTC_Click()
{
    // 1.
    if (!txtCommand->isEnabled())
        return;
    // 2.
    if (m_Document && HasImage(m_Document->mtvSelectedNode, ImageInternalCommand)) {
        platform::ui::beep();
        return;
    }
    // 4.
    const QString target = Mode == 2 ? txtStartPath->text() : QString();
    const QStringList arguments = OpenInHostArguments(txtCommand->text(), target);
    // Without arguments or a known host folder the command ends silently.
    if (arguments.isEmpty() || IsDataNotFound(CommanderPath))
        return;
    // A host that cannot be started says nothing here.
    (void)platform::host::hostControl().start(AddBackslash(CommanderPath) + QStringLiteral("Totalcmd.exe"), arguments);
}

void frmMain::mnuEditProperties_Click()
{
    if (!m_Document)
        return;
    const Node node = m_Document->mtvSelectedNode;
    if (!node)
        return;
    // 1.
    if (HasTag(node, "t3") || HasTag(node, "t4")) {
        // Counts direct children tagged t2: a menu with three commands, a separator and a submenu
        // of five gives 3.
        int count = 0;
        for (Node child = node->child(); child; child = child->next())
            count += HasTag(child, "t2") ? 1 : 0;
        platform::ui::msgBox(InsertText(InsertNumber(GetResourceString(3024), count), node->text()),
                             platform::ui::Buttons::OK, platform::ui::MessageIcon::Information, 1, ModeTitle(1));
        return;
    }
    // 2.
    const MenuItemRecord* record = SelectedRecord();
    // A missing record or an absent command leaves c empty, which ends in the not-found message
    // below.
    QString c = record && !IsDataNotFound(record->Cmd) ? GetCommandBeforeSwitches(record->Cmd) : QString();
    // The position counts from 1 and 0 means none: for "cd c:\work" a result of 4 makes mid(3),
    // which leaves "c:\work".
    if (const int p = GetPathParamStart(c, CommandWords); p > 0)
        c = c.mid(p - 1).trimmed();
    // 3. and 4.
    const bool isFile = IsNotFolder(c);
    // An empty command goes straight to the absent marker without asking the resolver. isFile
    // steers both this search and the properties window, so the two agree on file or folder.
    const QString found = c.isEmpty() ? DataNotFoundString : Resolver.ResolveCommandPath(c, isFile);
    // 5.
    if (IsDataNotFound(found)) {
        platform::ui::msgBox(GetResourceString(3056), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical, 1,
                             WindowTitle);
        return;
    }
    ShowShellProperties(found, isFile);
}

} // namespace qorrin
