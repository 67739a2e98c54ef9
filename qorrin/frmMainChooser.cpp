// The command chooser and the command parameters of the main window: the
// chooser's list over the current mode's files, the parameter menu with the
// marks of the parameters in use, the parameter dialog in its two modes and
// the insertion into the parameters field.
#include <QAction>
#include <QCursor>
#include <QLineEdit>
#include <QMenu>

#include "commandlist/ParameterLists.h"
#include "commandlist/TotalcmdInc.h"
#include "commandlist/frmChooseCommand.h"
#include "commandlist/frmChooseParameter.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/cProfile.h"
#include "common/frmMnemonics.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/responder.h"
#include "platform/ui/screen.h"
#include "qorrin/QorrinCommandList.h"
#include "qorrin/frmMain.h"
#include "qorrin/mProgramSettings.h"

namespace qorrin {

namespace {

// Storing a dialog's layout failed: the user hears why, the closing goes on.
void TellFailure(const platform::Result<>& result)
{
    if (!result)
        platform::ui::msgBox(result.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
}

} // namespace

void frmMain::ConnectChooserCommands()
{
    // Its pictures are drawn when the chooser first asks for them.
    ilsCommandList = new platform::ui::ImageList(this, 16);
    ilsCommandList->setObjectName(QStringLiteral("ilsCommandList"));
    CommandListOwnerPart = std::make_shared<QorrinCommandListOwner>(*this);

    // Entry 1 of the parameter menu is element 0 of the array.
    if (QAction* first = mnuParaList->item(0))
        first->setCheckable(true);
    connect(mnuParaList, &platform::ui::MenuArray::click, this, &frmMain::mnuParaList_Click);
    connect(tlbParamList, &platform::ui::Toolbar::buttonClick, this, [this] { tlbParamList_ButtonClick(); });
    connect(tlbParamList, &platform::ui::Toolbar::buttonDropDown, this,
            [this] { platform::ui::popupMenu(mnuParamContext); });
    connect(tlbParamList, &platform::ui::Toolbar::mouseDown, this, [this] { mblnParamListMouseDown = true; });
    connect(tlbParamList, &platform::ui::Toolbar::mouseUp, this, [this] { mblnParamListMouseDown = false; });
    connect(mnuParamContextEdit, &QAction::triggered, this, &frmMain::mnuParamContextEdit_Click);
    connect(Timer2, &platform::ui::Timer::timer, this, &frmMain::Timer2_Timer);
}

QPixmap frmMain::CommandListPicture(int lngIndex)
{
    if (ilsCommandList->count() == 0)
        for (int i = 1; i <= 3; ++i)
            ilsCommandList->add(QString(), DrawCommandListPicture(i));
    return ilsCommandList->picture(lngIndex);
}

frmChooseCommand* frmMain::ChooseCommandWindow()
{
    if (!ChooseCommand) {
        ChooseCommand = new frmChooseCommand(*CommandListOwnerPart, this);
        TcInc = ChooseCommand->TcInc;
        ApplyChooserLook();
        ApplyChooserFont();
    }
    return ChooseCommand;
}

frmChooseParameter* frmMain::ChooseParameterWindow()
{
    if (!ChooseParameter)
        ChooseParameter = new frmChooseParameter(*CommandListOwnerPart, this);
    return ChooseParameter;
}

void frmMain::ApplyChooserLook()
{
    if (!TcInc)
        return;
    TcInc->SetForeColor(platform::ui::colorFromValue(ForegroundColor));
    TcInc->SetBackColor(platform::ui::colorFromValue(BackgroundColor));
    TcInc->ShowGridLines(CommandListShowLines != 0);
}

void frmMain::ApplyChooserFont()
{
    if (!TcInc)
        return;
    ApplyFontToControl(TcInc->ListView1, true, 0);
    TcInc->SetFont(TcInc->ListView1->font());
}

void frmMain::ShowCommandChooser()
{
    // 1.
    SetMePos(false);
    frmChooseCommand* chooser = ChooseCommandWindow();
    // 2. The extended-commands mode edits the user-command files themselves.
    if (!TcInc->ListLoaded()) {
        TcInc->ReadIncFile(Mode != 3);
        TcInc->SetCategoryColumnWidth();
    }
    // 3.
    TcInc->CheckExistedCommands();
    TcInc->SetChanged(true);
    TcInc->RefreshView();
    // 4.
    platform::ui::showModal(chooser);
    // 5.
    SetMePos(true);
}

void frmMain::UnloadParameterDialog()
{
    if (!ChooseParameter)
        return;
    TellFailure(ChooseParameter->Form_Unload());
    delete ChooseParameter.data();
}

void frmMain::UnloadChooserWindows()
{
    if (ChooseCommand) {
        TellFailure(ChooseCommand->Form_Unload());
        TcInc = nullptr;
        delete ChooseCommand.data();
    }
    // The mnemonic windows store their places as they unload.
    UnloadDuplicateMnemonics();
    UnloadMnemonicsOption();
    UnloadParameterDialog();
    TellFailure(ProgramProfile().Flush());
}

// ---- Parameters -------------------------------------------------------------------------------

void frmMain::ReadParametersList()
{
    // 1.
    for (int i = mnuParaList->upperBound(); i >= 1; --i)
        mnuParaList->unload(i);
    // 2.
    const QStringList entries = ReadParametersInForce(ParamListSection, SettingsSection,
                                                      CommandListOwnerPart->ParamIDsDefault());
    // 3. Entry i is element i - 1; "-" is a separator line.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction* entry = i == 0 ? mnuParaList->item(0) : mnuParaList->load(int(i));
        if (!entry)
            continue;
        const bool separator = entries[i] == QLatin1String("-");
        entry->setSeparator(separator);
        entry->setText(separator ? QString() : entries[i]);
        entry->setChecked(false);
    }
    if (entries.isEmpty())
        if (QAction* first = mnuParaList->item(0))
            first->setText(QString());
    // 4.
    ParameterMenuReady = true;
}

void frmMain::tlbParamList_ButtonClick()
{
    // 1.
    if (!ParameterMenuReady)
        ReadParametersList();
    // 2.
    QList<QAction*> entries;
    for (int i = 0; i <= mnuParaList->upperBound(); ++i)
        if (QAction* entry = mnuParaList->item(i); entry && !entry->isSeparator()) {
            entry->setChecked(false);
            entries << entry;
        }
    // 3. Each parameter marks the first entry holding it.
    for (const QString& token : UsedParameterTokens(txtParameters->text()))
        for (QAction* entry : entries)
            if (entry->text().contains(token, Qt::CaseSensitive)) {
                entry->setChecked(true);
                break;
            }
    // 4. The field keeps its caret and selection: its focus handler takes
    // the flag back once the focus arrives.
    mblnParamListMouseDown = true;
    const bool focused = txtParameters->hasFocus();
    txtParameters->setFocus();
    if (focused)
        mblnParamListMouseDown = false;
    // 5.
    if (ShowParametersAsMenu != 0) {
        const QPoint inWindow(mapFromGlobal(QCursor::pos()).x(), Picture1->y() + tlbParamList->y() - 6);
        // A chosen entry runs its own click.
        platform::ui::popupMenu(mnuParameters, mapToGlobal(inWindow));
        return;
    }
    // 6.
    frmChooseParameter* dialog = ChooseParameterWindow();
    dialog->Init(false);
    SetMePos(false);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void frmMain::mnuParaList_Click(int Index)
{
    const QAction* entry = mnuParaList->item(Index);
    if (!entry)
        return;
    const QString caption = entry->text();
    InsertParam(caption.left(caption.indexOf(QLatin1Char('\t')) < 0 ? caption.size() : caption.indexOf(QLatin1Char('\t'))));
}

void frmMain::mnuParamContextEdit_Click()
{
    // The dialog opens once the pop-up menu has closed.
    Timer2->setInterval(50);
    Timer2->setEnabled(true);
}

void frmMain::Timer2_Timer()
{
    Timer2->setEnabled(false);
    if (!ParameterMenuReady)
        ReadParametersList();
    frmChooseParameter* dialog = ChooseParameterWindow();
    dialog->Init(true);
    SetMePos(false);
    platform::ui::showModal(dialog);
    SetMePos(true);
}

void frmMain::InsertParam(const QString& strParam)
{
    const QString text = txtParameters->text();
    const int start = txtParameters->hasSelectedText() ? txtParameters->selectionStart() : txtParameters->cursorPosition();
    const int length = int(txtParameters->selectedText().size());
    txtParameters->setText(text.left(start) + strParam + text.mid(start + length));
    txtParameters->setCursorPosition(start + int(strParam.size()));
}

} // namespace qorrin
