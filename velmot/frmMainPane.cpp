// The properties pane: showing the selected item, the fields' store rules,
// their keys, drops and browse buttons, the end of a rename in the tree, the
// tree's double click and Edit > Properties.
#include "velmot/frmMain.h"

#include "common/NumberText.h"
#include "common/ProgramServices.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "platform/core/paths.h"
#include "platform/host/properties.h"
#include "platform/ui/controls.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/responder.h"
#include "commandlist/frmChooseCommand.h"
#include "commandlist/frmChooseParameter.h"
#include "qorrin/shared/BrowseForFolder.h"
#include "qorrin/shared/frmChooseIcon.h"
#include "qorrin/shared/mHostPaths.h"
#include "velmot/mProgramSettings.h"

#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace velmot {

using platform::ui::Button;
using platform::ui::Node;

namespace {
// Character codes of Enter and Escape. The event filter translates Qt's key values into these
// before it calls TextField_KeyPress.
constexpr int kEnter = 13;
constexpr int kEscape = 27;

// Turns the marker for an absent value into an empty field. The change handlers for command,
// parameters, start path and tooltip do the reverse and store the marker for an empty field.
QString Shown(const QString& value)
{
    return IsDataNotFound(value) ? QString() : value;
}

// False for a null node. Case is ignored.
bool Is(const Node& node, const QString& tag)
{
    return node && node->tag().toString().compare(tag, Qt::CaseInsensitive) == 0;
}
} // namespace

namespace {
// What the icon chooser needs of the window.
class IconChooserLink : public qorrin::IconChooserOwner {
public:
    // Keeps only a reference, so the window has to outlive this object.
    explicit IconChooserLink(frmMain& window) : m_window(window) {}
    QString IconFileText() const override { return m_window.txtIconFile->text(); }
    // Setting the field's text fires txtIconFile_Change, so what the chooser picks reaches the
    // item's record by the same way as typed text.
    void SetIconFileText(const QString& strText) override { m_window.txtIconFile->setText(strText); }
    QString GetIconFile(const QString& strFile) const override { return m_window.Resolution.GetIconFile(strFile); }
    QString IconLibraryPath() const override { return m_window.HostIconLibrary; }
    QString SettingsSection() const override { return QStringLiteral("Velmot"); }
    platform::ui::ImageList* ToolbarImages() const override { return m_window.ImageList1; }
    QWidget* OwnerWindow() const override { return &m_window; }

private:
    frmMain& m_window;
};
} // namespace

// The choosers are deleted by hand because Qt would delete the window's children only in the base
// class destructor, after members such as m_IconChooserLink are already gone. Deleting one that
// was never made does nothing.
frmMain::~frmMain()
{
    // The choosers go before the links they hold.
    delete m_IconChooser;
    delete m_ChooseCommand;
    delete m_ChooseParameter;
}

// Made on first use and kept for later calls. The link has to exist first, since the chooser is
// given a reference to it.
qorrin::frmChooseIcon* frmMain::IconChooser()
{
    if (!m_IconChooser) {
        m_IconChooserLink = std::make_unique<IconChooserLink>(*this);
        m_IconChooser = new qorrin::frmChooseIcon(*m_IconChooserLink, qorrin::IconChooserVariant::Velmot, this);
    }
    return m_IconChooser;
}

// Connects the fields, lists and browse buttons to their handlers and installs the event filter
// that handles keys, focus and drops.
void frmMain::ConnectPaneEvents()
{
    connect(txtCommand, &QLineEdit::textChanged, this, &frmMain::txtCommand_Change);
    connect(txtParameters, &QLineEdit::textChanged, this, &frmMain::txtParameters_Change);
    connect(txtStartPath, &QLineEdit::textChanged, this, &frmMain::txtStartPath_Change);
    connect(txtIconFile, &QLineEdit::textChanged, this, &frmMain::txtIconFile_Change);
    connect(txtToolTip, &QLineEdit::textChanged, this, &frmMain::txtToolTip_Change);
    // QComboBox emits activated for a choice by the user, not when code changes the index, so
    // filling the list stores nothing.
    connect(cboWindowState, qOverload<int>(&QComboBox::activated), this, &frmMain::cboWindowState_Click);
    for (QLineEdit* field : {txtCommand, txtParameters, txtStartPath, txtIconFile, txtToolTip}) {
        field->installEventFilter(this);
        // The tooltip field is the only one that takes no drops. The filter below swallows its
        // drag events as well.
        field->setAcceptDrops(field != txtToolTip);
    }
    cboWindowState->installEventFilter(this);
    connect(Toolbar2, &platform::ui::Toolbar::buttonClick, this, &frmMain::Toolbar2_ButtonClick);
    connect(tlbBrowseForIcon, &platform::ui::Toolbar::buttonClick, this, &frmMain::tlbBrowseForIcon_ButtonClick);
    connect(tlbBrowseForFolder, &platform::ui::Toolbar::buttonClick, this, &frmMain::tlbBrowseForFolder_ButtonClick);
    connect(TreeView1, &platform::ui::TreeView::afterLabelEdit, this, &frmMain::TreeView1_AfterLabelEdit);
    connect(TreeView1, &platform::ui::TreeView::dblClick, this, &frmMain::TreeView1_DblClick);
}

bool frmMain::eventFilter(QObject* watched, QEvent* event)
{
    // The preview's wheel handling comes first and may consume the event, whichever object it was
    // meant for.
    if (PreviewWheelFilter(watched, event))
        return true;
    auto* field = qobject_cast<QLineEdit*>(watched);
    // Escape in the list is handed to UnloadOnEscape, yet the event still goes on to the base
    // class, like everything else sent to the list.
    if (watched == cboWindowState) {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            UnloadOnEscape(this, kEscape);
        return QMainWindow::eventFilter(watched, event);
    }
    if (!field)
        return QMainWindow::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // The field takes the focus first, then the selection is set.
        field->event(event);
        TextField_GotFocus(field);
        // The field has already been given this event by hand, so true keeps Qt from delivering it
        // a second time.
        return true;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        int ascii = 0;
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            ascii = kEnter;
        else if (key->key() == Qt::Key_Escape)
            ascii = kEscape;
        // For other keys ascii stays 0 and the result is false, so ordinary typing reaches the
        // field. Only Enter is consumed, as TextField_KeyPress returns false for Escape.
        return ascii != 0 && TextField_KeyPress(field, ascii);
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        if (field == txtToolTip)
            return true;
        // Qt's drag enter and drag move events both derive from QDropEvent, so one cast serves
        // both cases.
        auto* drag = static_cast<QDropEvent*>(event);
        platform::ui::applyEffect(drag, platform::ui::hasFiles(drag->mimeData()) ? platform::ui::DropEffectCopy
                                                                                 : platform::ui::DropEffectNone);
        // Consumed either way, so the line edit's own handling of dropped text never starts.
        return true;
    }
    case QEvent::Drop: {
        if (field == txtToolTip)
            return true;
        auto* drop = static_cast<QDropEvent*>(event);
        if (!platform::ui::hasFiles(drop->mimeData())) {
            platform::ui::applyEffect(drop, platform::ui::DropEffectNone);
            return true;
        }
        platform::ui::applyEffect(drop, platform::ui::DropEffectCopy);
        const bool ctrl = (platform::ui::dragInfo(drop).shift & platform::ui::CtrlMask) != 0;
        TextField_OLEDragDrop(field, platform::ui::droppedFiles(drop->mimeData()), ctrl);
        return true;
    }
    default:
        return QMainWindow::eventFilter(watched, event);
    }
}

// ---- Showing an item ------------------------------------------------------------

void frmMain::TreeView1_NodeClick(const Node& node)
{
    if (!node || !node->isValid())
        return;
    // While this is false Edited returns null, so filling the fields below fires their change
    // handlers without storing anything or marking the document changed. Every path past this
    // point has to reach the line that sets it back to true.
    mblnPaneFilled = false;
    // A copy is needed: callers pass mtvSelectedNode itself, which is overwritten below, and the
    // root is replaced by its first item.
    Node item = node;
    if (Is(item, TagRoot) && item->child()) {
        item = item->child();
        TreeView1->setSelectedItem(item);
    }
    // Edited uses this index to find the record, so it has to change together with the selected
    // node.
    mlngSelectedIndex = Bars.FindItemIndex(item->key());
    mtvSelectedNode = item;
    // A sub-bar or the root is its own current bar. Any other item belongs to the bar that holds
    // it.
    mtvCurrentBar = Is(item, TagSubBar) || Is(item, TagRoot) ? item : item->parent();

    const ButtonItem* record = Bars.Record(item);
    const bool editable = Is(item, TagButton) || Is(item, TagSubBar);
    if (editable && record) {
        // Properties and Open in host are switched off for an item whose picture is "i5", though
        // its fields can still be edited.
        const bool canOpen = item->image().toString().compare(QLatin1String("i5"), Qt::CaseInsensitive) != 0;
        mnuEditCopy->setEnabled(true);
        mnuEditCut->setEnabled(true);
        mnuEditProperties->setEnabled(canOpen);
        mnuEditOpenInTC->setEnabled(canOpen);
        EnablePane(true);
        ShowValueInField(txtIconFile, Shown(record->Button));
        ShowValueInField(txtCommand, Shown(record->Cmd));
        ShowValueInField(txtParameters, Shown(record->Param));
        ShowValueInField(txtStartPath, Shown(record->Path));
        ShowValueInField(txtToolTip, Shown(record->Menu));
        FillWindowStateList(*record);
    } else {
        // Separators, line breaks, an empty root and items without a record get an empty, disabled
        // pane.
        for (QAction* a : {mnuEditCopy, mnuEditCut, mnuEditProperties, mnuEditOpenInTC})
            a->setEnabled(false);
        EnablePane(false);
        for (QLineEdit* field : {txtCommand, txtParameters, txtStartPath, txtIconFile, txtToolTip})
            ShowValueInField(field, QString());
        // Shown for information only. The pane does not count as filled yet, so this text is not
        // stored as a command.
        if (Is(item, TagLineBreak))
            txtCommand->setText(QStringLiteral("-2"));
        if (cboWindowState->count() > 0)
            cboWindowState->setSelectedIndex(1);
    }

    // No parent (the root of an empty bar): title and preview stay.
    if (const Node bar = item->parent()) {
        // The title follows the file of the bar that holds the item, not the item itself, even if
        // that is a sub-bar.
        if (const ButtonItem* holder = Bars.Record(bar)) {
            mstrCurrentBarFile = holder->CmdExpanded;
            SetMainWindowTitle(mstrCurrentBarFile, Title());
        }
        // The preview is built again only when another bar comes on show. Code that needs a
        // rebuild for the same bar, such as the drop in the tree, first sets mstrPreviewBarKey to
        // a value that matches no bar.
        if (bar->key().compare(mstrPreviewBarKey, Qt::CaseInsensitive) != 0)
            BuildPreviewBar(bar);
    }
    if (!mblnPreviewPress)
        ScrollPreviewToItem(item->key());
    mblnPaneFilled = true;
}

// Switches all the pane's controls together and gives the toolbars their matching pictures.
void frmMain::EnablePane(bool blnEnabled)
{
    for (QWidget* control : {static_cast<QWidget*>(txtCommand), static_cast<QWidget*>(txtParameters),
                             static_cast<QWidget*>(txtStartPath), static_cast<QWidget*>(txtIconFile),
                             static_cast<QWidget*>(txtToolTip), static_cast<QWidget*>(Toolbar2),
                             static_cast<QWidget*>(tlbParamList), static_cast<QWidget*>(tlbBrowseForFolder),
                             static_cast<QWidget*>(tlbBrowseForIcon), static_cast<QWidget*>(cboWindowState)})
        control->setEnabled(blnEnabled);
    // For button n the enabled picture is 2n - 1 and the disabled one follows it: button 1 uses 1
    // or 2, button 2 uses 3 or 4, button 3 uses 5 or 6.
    const int off = blnEnabled ? 0 : 1;
    for (int n = 1; n <= Toolbar2->count() && n <= 3; ++n)
        Toolbar2->button(n)->setImage(2 * n - 1 + off);
    if (const Button b = tlbParamList->button(1))
        b->setImage(blnEnabled ? 1 : 3);
    for (platform::ui::Toolbar* browse : {tlbBrowseForFolder, tlbBrowseForIcon})
        if (const Button b = browse->button(1))
            b->setImage(blnEnabled ? 2 : 4);
}

// Rebuilds the list for the kind of command and selects the entry for the stored value.
// cboWindowState_Click reads entries by position, so the order here and the cases there have to
// agree.
void frmMain::FillWindowStateList(const ButtonItem& record)
{
    cboWindowState->clear();
    // A button that runs a bar file has two choices, any other command has three.
    if (IsBarFile(record.Cmd)) {
        cboWindowState->addItem(0, QString(), GetResourceString(2004), 4);
        cboWindowState->addItem(0, QString(), GetResourceString(2005), 5);
    } else {
        cboWindowState->addItem(0, QString(), GetResourceString(3068), 1);
        cboWindowState->addItem(0, QString(), GetResourceString(3069), 2);
        cboWindowState->addItem(0, QString(), GetResourceString(3070), 3);
    }
    // A value that begins with no number reads 0.
    const double value = LeadingNumber(record.Iconic).value_or(0);
    // Entries count from 1, and 0 means that none fits. So 0 selects the first entry, 1 the second
    // and -1 the third, but on a bar file, whose list has only two, -1 leaves 0.
    int entry = 0;
    if (value == 0)
        entry = 1;
    else if (value == 1)
        entry = 2;
    else if (value == -1 && cboWindowState->count() == 3)
        entry = 3;
    cboWindowState->setSelectedIndex(entry);
    cboWindowState->update();
}

// ---- Store rules ------------------------------------------------------------------

namespace {
// The record the pane edits, when the pane may store into it.
ButtonItem* Edited(frmMain& w)
{
    // Null while the pane is being filled or when the index lies outside the table, whose last
    // index is LastItemIndex itself. Every store handler starts here and gives up on null.
    if (!w.mblnPaneFilled || w.mlngSelectedIndex < 0 || w.mlngSelectedIndex > w.Bars.LastItemIndex)
        return nullptr;
    return &w.Bars.ItemTable[size_t(w.mlngSelectedIndex)];
}
} // namespace

// Stores the command together with its expanded form, which the icon lookup and the window title
// read later.
void frmMain::txtCommand_Change()
{
    ButtonItem* r = Edited(*this);
    if (!r)
        return;
    const QString text = txtCommand->text();
    if (text.isEmpty()) {
        // Both forms get the marker together, so the expanded path cannot outlive the command.
        // mstrCommandPath keeps its previous value.
        r->Cmd = r->CmdExpanded = DataNotFoundString;
    } else {
        r->Cmd = text;
        mstrCommandPath = text;
        // Cmd keeps the text as typed, but the path leaves out a leading "cd ". With two blanks
        // before "cd C:\Tools", lead is 2, the three characters from there match, and the path
        // starts at 5 with "C:\Tools".
        qsizetype lead = 0;
        while (lead < text.size() && text.at(lead) == QLatin1Char(' '))
            ++lead;
        if (text.mid(lead, 3).compare(QLatin1String("cd "), Qt::CaseInsensitive) == 0)
            mstrCommandPath = text.mid(lead + 3);
        r->CmdExpanded = ExpandItemPath(mstrCommandPath);
    }
    SetDocumentChanged(true);
    Bars.MarkBarChanged(mtvSelectedNode);
}

void frmMain::txtParameters_Change()
{
    ButtonItem* r = Edited(*this);
    if (!r)
        return;
    // An empty field is stored as the marker for an absent value, which Shown turns back into an
    // empty field.
    r->Param = txtParameters->text().isEmpty() ? DataNotFoundString : txtParameters->text();
    SetDocumentChanged(true);
    Bars.MarkBarChanged(mtvSelectedNode);
}

// Stores the start path as typed, with the marker for an empty field. Unlike command and icon, no
// expanded form is kept beside it.
void frmMain::txtStartPath_Change()
{
    ButtonItem* r = Edited(*this);
    if (!r)
        return;
    r->Path = txtStartPath->text().isEmpty() ? DataNotFoundString : txtStartPath->text();
    SetDocumentChanged(true);
    Bars.MarkBarChanged(mtvSelectedNode);
}

void frmMain::txtIconFile_Change()
{
    ButtonItem* r = Edited(*this);
    if (!r)
        return;
    // Emptied: an empty value, written as such.
    r->Button = txtIconFile->text();
    // The expanded form is renewed with every change, because tlbBrowseForIcon_ButtonClick reads
    // it straight after setting the field.
    r->ButtonExpanded = ExpandItemPath(r->Button);
    SetDocumentChanged(true);
    Bars.MarkBarChanged(mtvSelectedNode);
}

void frmMain::txtToolTip_Change()
{
    ButtonItem* r = Edited(*this);
    // The root's caption is not a button title, so it is left alone, and so is everything while
    // the field is disabled.
    if (!r || mtvSelectedNode == mtvRootNode || !txtToolTip->isEnabled() || !mtvSelectedNode)
        return;
    const QString text = txtToolTip->text();
    if (text.isEmpty()) {
        r->Menu = DataNotFoundString;
        // Without a title the tree shows the command's file name, or nothing if there is no
        // command either. Only the caption changes here, and the record holds the marker.
        mtvSelectedNode->setText(IsDataNotFound(r->Cmd) ? QString() : ShortCaption(GetFileNameFromPath(r->Cmd)));
    } else {
        r->Menu = text;
        // The record holds the whole title, while the tree shows it shortened.
        mtvSelectedNode->setText(ShortCaption(text));
    }
    SetDocumentChanged(true);
    Bars.MarkBarChanged(mtvSelectedNode);
}

void frmMain::cboWindowState_Click()
{
    ButtonItem* r = Edited(*this);
    if (!r)
        return;
    const int entry = cboWindowState->selectedIndex();
    // Bar files store "0" for the first entry, other commands store the marker for an absent
    // value. FillWindowStateList reads 0 in either list as the first entry.
    if (IsBarFile(r->Cmd)) {
        if (entry == 1)
            r->Iconic = QStringLiteral("0");
        else if (entry == 2)
            r->Iconic = QStringLiteral("1");
    } else if (entry == 1) {
        r->Iconic = DataNotFoundString;
    } else if (entry == 2) {
        r->Iconic = QStringLiteral("1");
    } else if (entry == 3) {
        r->Iconic = QStringLiteral("-1");
    }
    SetDocumentChanged(true);
    Bars.MarkBarChanged(mtvSelectedNode);
}

// ---- Keys and focus -------------------------------------------------------------

void frmMain::TextField_GotFocus(QLineEdit* field)
{
    // The flag lets the parameter field take the focus once without its text being selected. It is
    // used up here, so the next focus selects as usual.
    if (field == txtParameters && mblnParamMenuActive) {
        mblnParamMenuActive = false;
        return;
    }
    if (field == txtParameters)
        mblnParamMenuActive = false;
    // The caret at the start, the whole text selected.
    field->setSelection(int(field->text().size()), -int(field->text().size()));
}

// Returns true only if the key was used up. Enter moves on to the next button, while Escape goes
// to UnloadOnEscape and is still passed on to the field.
bool frmMain::TextField_KeyPress(QLineEdit* field, int lngKeyAscii)
{
    if (lngKeyAscii == kEscape) {
        UnloadOnEscape(this, kEscape);
        return false;
    }
    if (lngKeyAscii != kEnter)
        return false;
    SelectNextButton();
    // The fields now show another item. The focus stays in this field with its new text selected,
    // so repeated Enter and typing edits the same property down the bar.
    field->setSelection(int(field->text().size()), -int(field->text().size()));
    return true;
}

// Looks only at later items of the same bar and passes over separators and sub-bars. A line break
// is not passed over. If nothing suitable follows, the selection stays.
void frmMain::SelectNextButton()
{
    if (!mtvSelectedNode)
        return;
    for (Node next = mtvSelectedNode->next(); next; next = next->next()) {
        if (Is(next, TagSeparator) || Is(next, TagSubBar))
            continue;
        TreeView1_NodeClick(next);
        TreeView1->setSelectedItem(next);
        next->ensureVisible();
        return;
    }
}

// ---- Drops --------------------------------------------------------------------------

void frmMain::TextField_OLEDragDrop(QLineEdit* field, const QStringList& files, bool bCtrl)
{
    // Only the first of several dropped files is used, and a disabled field takes none.
    if (files.isEmpty() || !field->isEnabled())
        return;
    const QString path = files.first();
    // True only if the folder exists, since a missing path counts as not being a folder.
    const bool folder = !IsNotFolder(path);
    if (field == txtCommand) {
        if (folder)
            AddFolderItem(path, false);
        else
            AddFileItem(path, false, bCtrl);
    } else if (field == txtParameters) {
        // The parameter gets the path as dropped, while start path and icon are contracted first.
        // For the start path a file stands for its folder. The change handlers then store the
        // texts.
        txtParameters->setText(path);
    } else if (field == txtStartPath) {
        txtStartPath->setText(qorrin::ContractHostPath(folder ? path : GetFolderFromPath(path)));
    } else if (field == txtIconFile) {
        txtIconFile->setText(qorrin::ContractHostPath(path));
    }
}

// ---- Browse buttons ---------------------------------------------------------------

void frmMain::Toolbar2_ButtonClick(const Button& button)
{
    if (!button)
        return;
    // Any button after the second asks for the command chooser, through a signal and not by a
    // direct call.
    if (button->index() == 1)
        BrowseForCommandFile();
    else if (button->index() == 2)
        BrowseForCommandFolder();
    else
        emit ChooseCommandRequested();
}

void frmMain::tlbBrowseForIcon_ButtonClick()
{
    // The chooser writes into the field itself, so comparing with the earlier text shows whether
    // anything was picked. A difference in case alone counts as no change.
    const QString before = txtIconFile->text();
    SetMePos(-2);
    IconChooser()->ShowChooser();
    SetMePos(-1);
    if (txtIconFile->text().compare(before, Qt::CaseInsensitive) == 0)
        return;
    const QString contracted = qorrin::ContractHostPath(txtIconFile->text());
    if (contracted != txtIconFile->text())
        txtIconFile->setText(contracted);
    // The record is read after the field was set, because by then txtIconFile_Change has stored
    // the new path and its expanded form.
    const ButtonItem* r = Bars.Record(mtvSelectedNode);
    if (!r)
        return;
    (void)Icons->SetItemImage(mtvSelectedNode, r->ButtonExpanded, r->CmdExpanded); // a missing picture keeps the old one
    // Copies the node's picture and not the file's, so tree and preview agree even if the new
    // picture could not be loaded.
    SyncPreviewImage(mtvSelectedNode);
}

void frmMain::tlbBrowseForFolder_ButtonClick()
{
    QString start = txtStartPath->text();
    // Without a start path the search begins in the folder of the last command path, which has its
    // "cd " already taken off.
    if (start.isEmpty())
        start = GetFolderFromPath(mstrCommandPath);
    start = ExpandPath(start);
    const QString chosen = qorrin::ShowBrowseForFolder(start, this, start);
    // An empty result leaves the field as it was.
    if (!chosen.isEmpty())
        txtStartPath->setText(qorrin::ContractHostPath(chosen));
    // Focusing selects the whole text: the caret goes to the end after it.
    txtStartPath->setFocus();
    txtStartPath->setCursorPosition(int(txtStartPath->text().size()));
}

void frmMain::SyncPreviewImage(const Node& item)
{
    if (!item)
        return;
    // The preview shows one bar at a time, so an item of another bar has no button and nothing
    // happens.
    if (const Button b = tlbPreview->button(item->key()))
        b->setImage(item->image());
}

// ---- The tree -------------------------------------------------------------------------

void frmMain::TreeView1_AfterLabelEdit(bool& cancel, QString& newText)
{
    Q_UNUSED(cancel);
    // A caption left as it was keeps the title it may stand short for.
    if (mtvSelectedNode && newText == mtvSelectedNode->text())
        return;
    // Setting the field runs txtToolTip_Change, which stores the whole title. The tree is handed
    // back the short form, so label and caption agree. A name made of blanks only is dropped and
    // the former caption returns.
    if (!newText.trimmed().isEmpty()) {
        txtToolTip->setText(newText);
        newText = ShortCaption(newText);
    } else if (mtvSelectedNode) {
        newText = mtvSelectedNode->text();
    }
}

void frmMain::TreeView1_DblClick()
{
    const QString on = Profile->ReadValue(QStringLiteral("Velmot"), QStringLiteral("DoubleClickON"),
                                          QStringLiteral("1"), SuiteSettingsFile, 4096);
    // Only the value "0" switches the double click off. A missing entry reads as "1".
    if (on != QLatin1String("0"))
        emit OpenInHostRequested();
}

// ---- Edit > Properties ------------------------------------------------------------

int frmMain::PathArgumentStart(const QString& strText) const
{
    // Returns the position, counted from 1, of the text after a leading path command, or 0 if the
    // first word is none. If "cd" is one of these commands, "cd C:\Data" gives 2 + 2 = 4, and the
    // caller's mid(3) yields "C:\Data".
    const qsizetype blank = strText.indexOf(QLatin1Char(' '));
    const QString word = blank < 0 ? strText : strText.left(blank);
    for (const QString& command : PathCommands)
        if (word.compare(command, Qt::CaseInsensitive) == 0)
            return int(word.size()) + 2;
    return 0;
}

// True for an empty path and for one that does not exist, so it does not prove that there is a
// file.
bool frmMain::IsNotFolder(const QString& strPath)
{
    return strPath.isEmpty() || !platform::folderExists(strPath);
}

void frmMain::ShowShellProperties(const QString& strPath, bool blnIsFile)
{
    Q_UNUSED(blnIsFile); // the desktop's call takes files and folders alike
    platform::host::showItemProperties(strPath);
}

void frmMain::mnuEditProperties_Click()
{
    const ButtonItem* r = Bars.Record(mtvSelectedNode);
    if (!r)
        return;
    QString s = CutAtSlash(r->Cmd);
    // A command word without an argument leaves an empty text here, since the position then lies
    // past the end.
    if (const int p = PathArgumentStart(s); p > 0)
        s = s.mid(p - 1).trimmed();
    const bool isFile = IsNotFolder(s);
    // isFile only says that no such folder exists. Whether the target can be found is decided
    // here, and a path that does not resolve ends in the message below.
    const QString resolved = Resolution.ResolveCommandPath(s, isFile);
    if (IsDataNotFound(resolved)) {
        platform::ui::msgBox(GetResourceString(3056), platform::ui::Buttons::OK, platform::ui::MessageIcon::Critical,
                             1, Title());
        return;
    }
    ShowShellProperties(resolved, isFile);
}

} // namespace velmot
