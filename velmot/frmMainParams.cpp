// The parameter button beside txtParameters (its menu, its pick and edit
// dialogs) and the command chooser, both from the command list library.
#include "velmot/frmMain.h"

#include "commandlist/CommandListOwner.h"
#include "commandlist/ParameterLists.h"
#include "commandlist/TotalcmdInc.h"
#include "commandlist/frmChooseCommand.h"
#include "commandlist/frmChooseParameter.h"
#include "common/ProgramServices.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "velmot/mProgramSettings.h"

#include <QCursor>
#include <QLineEdit>
#include <QPainter>

namespace velmot {

using platform::ui::Node;

namespace {
const QString kProgramSection = QStringLiteral("Velmot");
const QString kParameterSection = QStringLiteral("BbParametersList");

// Stays silent on success, so callers hand over each result unchecked and a message box appears
// for a failed one alone.
void Report(const platform::Result<>& result)
{
    if (!result)
        platform::ui::msgBox(result.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1,
                             Title());
}

// What the command list, its chooser and the parameter dialogs see of the window.
class CommandListLink : public CommandListOwner {
public:
    // Keeps a plain reference to the window. The window owns this link through m_CommandListLink,
    // and one link serves both dialogs.
    explicit CommandListLink(frmMain& window) : m_window(window) {}
    QString OwnerSection() const override { return kProgramSection; }
    int ItemLastIndex() const override
    {
        // LastItemIndex is capped at the last slot the table really has, so a loop up to this
        // index stays inside ItemTable. An empty table gives at most -1, and such a loop does not
        // run at all.
        return std::min(m_window.Bars.LastItemIndex, int(m_window.Bars.ItemTable.size()) - 1);
    }
    // The index is not checked here or in ItemCommand: callers must keep it from 0 to
    // ItemLastIndex().
    QString ItemNodeKey(int index) const override { return m_window.Bars.ItemTable[size_t(index)].Key; }
    QString ItemCommand(int index) const override { return m_window.Bars.ItemTable[size_t(index)].Cmd; }
    QColor HeaderRowColor() const override { return platform::ui::colorFromValue(CommentForeColor); }
    void AddInternalCommand(const QString& strCmdText, const QString& strCmdDescription,
                            const QString& strIconFile) override
    {
        m_window.AddInternalCommand(strCmdText, strCmdDescription, strIconFile);
    }
    QPixmap CommandListPicture(int lngIndex) const override { return m_window.ilsCommandList->picture(lngIndex); }
    QString IconLibraryPath() const override { return m_window.HostIconLibrary; }
    void InsertParam(const QString& strParam) override { m_window.InsertParam(strParam); }
    void ReadParametersList() override { m_window.ReadParametersList(); }
    bool ParaListChecked(int lngIndex) const override
    {
        // An index without a menu item counts as unchecked, so the caller can ask beyond the
        // loaded entries.
        const QAction* item = m_window.mnuParaList->item(lngIndex);
        return item && item->isChecked();
    }
    // Turns the flag into the codes SetMePos takes in this window: -1 for topmost, -2 for not
    // topmost.
    void SetMePos(bool blnTopmost) override { m_window.SetMePos(blnTopmost ? -1 : -2); }
    QString ParameterListSection() const override { return kParameterSection; }
    QString ParamIDsDefault() const override { return BaseParamIDs; }
    QString ParameterPositionDefault() const override { return QStringLiteral("555,555,5550,10935"); }

private:
    frmMain& m_window;
};

// The command list's three pictures, drawn: a used command, one not in use,
// a header row.
QPixmap CommandPicture(int kind)
{
    QPixmap pixmap(16, 16);
    // A new pixmap holds undefined pixels, so it is cleared before the shapes are drawn, which
    // leave part of it uncovered.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (kind) {
    case 1:
        p.setPen(QPen(QColor(30, 140, 60), 2.5));
        p.drawPolyline(QPolygonF({QPointF(3, 8.5), QPointF(6.5, 12), QPointF(13, 4)}));
        break;
    case 2:
        p.setPen(QPen(QColor(120, 120, 120), 1));
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(QRectF(3.5, 3.5, 9, 9));
        break;
    default:
        p.setPen(QPen(QColor(150, 110, 30), 1));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 6, 2));
        break;
    }
    return pixmap;
}

bool IsSeparatorCaption(const QAction* item)
{
    // Both tests are needed to catch an item that carries the dash caption without having been
    // turned into a real separator.
    return item->isSeparator() || item->text() == QLatin1String("-");
}
} // namespace

// Builds the picture list and both menus, then wires the toolbar, the timer and the chooser
// request to their handlers. It is meant to run once: another call would create a second set of
// objects and connect the signals again, so handlers would run twice. ReadParametersList and the
// command list link rely on the objects made here.
void frmMain::CreateParameterMenus()
{
    using platform::ui::addMenuItem;
    ilsCommandList = new platform::ui::ImageList(this, 16);
    ilsCommandList->setObjectName(QStringLiteral("ilsCommandList"));
    for (int kind = 1; kind <= 3; ++kind)
        ilsCommandList->add(QString(), CommandPicture(kind));

    mnuParameters = new QMenu(this);
    mnuParameters->setObjectName(QStringLiteral("mnuParameters"));
    mnuParaList = new platform::ui::MenuArray(mnuParameters, QStringLiteral("mnuParaList"), QString(), this);
    // The array counts from 1: element 0 is never shown.
    mnuParaList->item(0)->setVisible(false);
    // Element 1 is loaded here and stays for good. ReadParametersList refills it and loads or
    // unloads just the elements from 2 up.
    if (QAction* first = mnuParaList->load(1)) {
        first->setVisible(true);
        first->setCheckable(true);
    }
    connect(mnuParaList, &platform::ui::MenuArray::click, this, &frmMain::mnuParaList_Click);

    mnuParamContext = new QMenu(this);
    mnuParamContext->setObjectName(QStringLiteral("mnuParamContext"));
    mnuParamContextShowAsMenu = addMenuItem(mnuParamContext, QStringLiteral("mnuParamContextShowAsMenu"),
                                            QStringLiteral("1288"));
    mnuParamContextShowAsMenu->setCheckable(true);
    addMenuItem(mnuParamContext, QStringLiteral("mnuParamContextSep"), QStringLiteral("-"));
    mnuParamContextEdit = addMenuItem(mnuParamContext, QStringLiteral("mnuParamContextEdit"), QStringLiteral("121"));
    connect(mnuParamContextShowAsMenu, &QAction::triggered, this, &frmMain::mnuParamContextShowAsMenu_Click);
    connect(mnuParamContextEdit, &QAction::triggered, this, &frmMain::mnuParamContextEdit_Click);

    connect(tlbParamList, &platform::ui::Toolbar::buttonClick, this, &frmMain::tlbParamList_ButtonClick);
    connect(tlbParamList, &platform::ui::Toolbar::buttonDropDown, this, &frmMain::tlbParamList_ButtonDropDown);
    connect(tlbParamList, &platform::ui::Toolbar::mouseDown, this, [this] { mblnParamMenuActive = true; });
    connect(tlbParamList, &platform::ui::Toolbar::mouseUp, this, [this] { mblnParamMenuActive = false; });
    connect(Timer2, &platform::ui::Timer::timer, this, &frmMain::Timer2_Timer);
    connect(this, &frmMain::ChooseCommandRequested, this, &frmMain::ShowCommandChooser);
}

// Creates the dialog on first use and returns the same one until UnloadChooserDialogs clears the
// pointer. The link must exist first, because the dialog's constructor takes a reference to it.
frmChooseCommand* frmMain::ChooseCommandDialog()
{
    if (!m_CommandListLink)
        m_CommandListLink = std::make_unique<CommandListLink>(*this);
    if (!m_ChooseCommand)
        m_ChooseCommand = new frmChooseCommand(*m_CommandListLink, this);
    return m_ChooseCommand;
}

frmChooseParameter* frmMain::ChooseParameterDialog()
{
    // Whichever dialog is asked for first creates the link; the other then finds it and shares it.
    if (!m_CommandListLink)
        m_CommandListLink = std::make_unique<CommandListLink>(*this);
    if (!m_ChooseParameter)
        m_ChooseParameter = new frmChooseParameter(*m_CommandListLink, this);
    return m_ChooseParameter;
}

// Both unloads run before either delete, since they need live dialogs. A failed unload is reported
// but does not stop the rest. The pointers are cleared so that a later request builds a new dialog
// instead of using a deleted one.
void frmMain::UnloadChooserDialogs()
{
    // Their unload stores their placement and layout.
    if (m_ChooseCommand)
        Report(m_ChooseCommand->Form_Unload());
    if (m_ChooseParameter)
        Report(m_ChooseParameter->Form_Unload());
    delete m_ChooseCommand;
    delete m_ChooseParameter;
    m_ChooseCommand = nullptr;
    m_ChooseParameter = nullptr;
}

// ---- The parameter list -----------------------------------------------------------

void frmMain::ReadParametersList()
{
    // Unloads from the top down so that the indexes still to be visited stay valid, and stops at 2
    // because element 1 is reused.
    for (int index = mnuParaList->upperBound(); index >= 2; --index)
        mnuParaList->unload(index);
    const QStringList entries = ReadParametersInForce(kParameterSection, kProgramSection, BaseParamIDs);
    // Menu elements count from 1 and the entries from 0, hence the i - 1 below: entry 0 goes into
    // the existing element 1, entry 1 into a newly loaded element 2.
    for (int i = 1; i <= entries.size(); ++i) {
        QAction* item = i == 1 ? mnuParaList->item(1) : mnuParaList->load(i);
        if (!item)
            continue;
        const QString& entry = entries.at(i - 1);
        item->setText(entry);
        // A dash entry becomes a separator that cannot be checked. Each property is set in both
        // directions because element 1 still carries the state of the list read before.
        item->setSeparator(entry == QLatin1String("-"));
        item->setCheckable(entry != QLatin1String("-"));
        item->setChecked(false);
        item->setVisible(true);
        item->setEnabled(true);
    }
    // Lets the button and the edit timer skip the reading next time. A dialog can still force a
    // new reading through the link.
    mblnParamListLoaded = true;
}

// Turns a parameter line into the texts to look for in the menu captions. For "%UL %P" the split
// gives an empty piece, "UL " and "P", and the result is "\r", "%UL" and "%P". A text without a
// percent sign gives an empty list.
QStringList frmMain::ParameterSearchTexts(const QString& strText)
{
    QStringList searches;
    if (!strText.contains(QLatin1Char('%')))
        return searches;
    QString text = strText;
    // A doubled percent sign would be lost in the split, so its second half becomes a tab first.
    // "%%" then splits into an empty piece and a tab, and the tab is turned back below to give the
    // search "%%".
    text.replace(QStringLiteral("%%"), QStringLiteral("%\t"));
    for (QString piece : text.split(QLatin1Char('%'))) {
        if (piece.isEmpty()) {
            searches << QStringLiteral("\r"); // no caption holds it
            continue;
        }
        if (piece == QLatin1String("\t"))
            piece = QStringLiteral("%");
        const QChar first = piece.at(0).toLower();
        // Parameters that begin with u or w, in either case, are two letters long and the others
        // one. The letters keep their case in the search, as the comparison with the captions is
        // case-sensitive.
        const int length = (first == QLatin1Char('u') || first == QLatin1Char('w')) ? 2 : 1;
        searches << QLatin1Char('%') + piece.left(length);
    }
    return searches;
}

// Rebuilds the check marks from the text in txtParameters, then offers the list either in the
// dialog or as a menu. The old marks are cleared first, so a parameter deleted from the text does
// not stay marked.
void frmMain::tlbParamList_ButtonClick()
{
    if (!mblnParamListLoaded)
        ReadParametersList();
    for (int index = 1; index <= mnuParaList->upperBound(); ++index)
        if (QAction* item = mnuParaList->item(index); item && !IsSeparatorCaption(item))
            item->setChecked(false);
    for (const QString& search : ParameterSearchTexts(txtParameters->text()))
        for (int index = 1; index <= mnuParaList->upperBound(); ++index) {
            QAction* item = mnuParaList->item(index);
            if (item && !IsSeparatorCaption(item) && item->text().contains(search, Qt::CaseSensitive)) {
                item->setChecked(true);
                // One search marks one entry, the first whose caption holds it, even if later
                // captions hold it too.
                break;
            }
        }
    mblnParamMenuActive = true;
    txtParameters->setFocus();
    if (mlngShowParametersAsMenu == 0) {
        frmChooseParameter* dialog = ChooseParameterDialog();
        dialog->Init(false);
        // The window gives up its topmost place before the dialog shows. As show() returns at
        // once, the place cannot be restored here; the dialog can ask for it through the link.
        SetMePos(-2);
        dialog->show();
        return;
    }
    const int top = tlbParamList->mapToGlobal(QPoint(0, 0)).y() - 6;
    platform::ui::popupMenu(mnuParameters, QPoint(QCursor::pos().x(), top));
}

void frmMain::tlbParamList_ButtonDropDown()
{
    platform::ui::popupMenu(mnuParamContext);
}

void frmMain::mnuParaList_Click(int lngIndex)
{
    // The part of the caption before the first tab is the parameter itself: "%P\ttext" inserts
    // "%P". A caption without a tab is inserted whole.
    if (const QAction* item = mnuParaList->item(lngIndex))
        InsertParam(item->text().section(QLatin1Char('\t'), 0, 0));
}

void frmMain::InsertParam(const QString& strParam)
{
    const QString text = txtParameters->text();
    // The cursor may stand at either end of a selection, so the start is taken from the selection
    // if there is one. Start and length are read before setText, which drops the selection and
    // moves the cursor. With "ab", the cursor at 1 and "%P" to insert, the text becomes "a%Pb" and
    // the cursor goes to 3.
    const int start = txtParameters->hasSelectedText() ? txtParameters->selectionStart()
                                                       : txtParameters->cursorPosition();
    const int length = int(txtParameters->selectedText().size());
    txtParameters->setText(text.left(start) + strParam + text.mid(start + length));
    txtParameters->setCursorPosition(start + int(strParam.size()));
}

void frmMain::mnuParamContextShowAsMenu_Click()
{
    // Zero means the dialog and 1 the menu; a nonzero value other than 1 also goes back to zero.
    // The check mark is then set from the number, so the two agree whatever the click did to the
    // mark.
    mlngShowParametersAsMenu = mlngShowParametersAsMenu == 0 ? 1 : 0;
    mnuParamContextShowAsMenu->setChecked(mlngShowParametersAsMenu == 1);
    platform::Result<> written = Profile->WriteValue(kProgramSection, QStringLiteral("ShowParametersAsMenu"),
                                                     QString::number(mlngShowParametersAsMenu), SuiteSettingsFile);
    // Flushes only after a successful write, so that the first error is the one reported. The new
    // choice holds for this run even if it could not be stored.
    if (written)
        written = Profile->Flush();
    Report(written);
}

void frmMain::mnuParamContextEdit_Click()
{
    // The dialog opens after the menu has closed.
    Timer2->setInterval(50);
    Timer2->setEnabled(true);
}

void frmMain::Timer2_Timer()
{
    // Stopped before anything else: the modal dialog runs an event loop, in which a running timer
    // would fire again and open the dialog a second time.
    Timer2->setEnabled(false);
    if (!mblnParamListLoaded)
        ReadParametersList();
    frmChooseParameter* dialog = ChooseParameterDialog();
    dialog->Init(true);
    SetMePos(-2);
    platform::ui::showModal(dialog);
    SetMePos(-1);
}

// ---- The command chooser ----------------------------------------------------------

void frmMain::ShowCommandChooser()
{
    // Topmost is given up while the chooser is open and taken back after showModal returns, which
    // is when the user has closed it.
    SetMePos(-2);
    frmChooseCommand* dialog = ChooseCommandDialog();
    TotalcmdInc* list = dialog->TcInc;
    // Read once a run; the marks of used commands at every opening.
    if (!list->ListLoaded()) {
        list->ReadIncFile(true);
        list->SetCategoryColumnWidth();
    }
    list->CheckExistedCommands();
    list->SetChanged(true);
    list->RefreshView();
    platform::ui::showModal(dialog);
    SetMePos(-1);
}

void frmMain::AddInternalCommand(const QString& strCmdText, const QString& /*strCmdDescription*/,
                                 const QString& strIconFile)
{
    // A true answer means the command is not to be added, and nothing has been changed up to this
    // point.
    if (ConfirmDuplicateCommand(strCmdText))
        return;
    ButtonItem* r = Bars.Record(mtvSelectedNode);
    if (!r)
        return;
    r->Cmd = strCmdText;
    r->CmdExpanded = strCmdText;
    // Each field's store rule writes it into the record.
    txtCommand->setText(strCmdText);
    txtParameters->clear();
    txtStartPath->clear();
    txtIconFile->setText(strIconFile);
    txtToolTip->clear();
    // The record is looked up again because the field changes above write to it. The picture has
    // to come after them, as it is chosen from the stored icon and command.
    if (const ButtonItem* stored = Bars.Record(mtvSelectedNode))
        (void)Icons->SetItemImage(mtvSelectedNode, stored->ButtonExpanded, stored->CmdExpanded); // a missing picture keeps the old one
    SyncPreviewImage(mtvSelectedNode);
    // This can move the selection to another button, so all work on the record and picture of the
    // item just filled must be done before it.
    SelectNextOrAddButton();
    SetDocumentChanged(true);
    Bars.MarkBarChanged(mtvSelectedNode);
}

} // namespace velmot
