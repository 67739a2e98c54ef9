#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

// What the command list control and its dialogs (the Choose Command dialog,
// the parameter dialog) need of the program's main window. Velmot's main
// window offers its button items; Qorrin its menu items, with the sections
// of its current mode.
class CommandListOwner {
public:
    virtual ~CommandListOwner() = default;

    // The program's own section of the suite settings file, which keeps the
    // control's layout keys.
    virtual QString OwnerSection() const = 0;

    // The owner's item table, entries 0 to ItemLastIndex() (-1 when empty).
    virtual int ItemLastIndex() const = 0;
    // The entry's tree-node key; empty for a deleted entry.
    virtual QString ItemNodeKey(int index) const = 0;
    // The entry's command as stored: a cm_ or em_ name, a decimal or
    // "$"-hexadecimal number, a program path or command line, or
    // DataNotFoundString when the entry has no command.
    virtual QString ItemCommand(int index) const = 0;

    // The colour of header rows, as the owner holds it now.
    virtual QColor HeaderRowColor() const = 0;
    // Velmot's extended-command rows keep the file's button key, and a pick
    // hands it on as the icon reference. Qorrin's rows keep no button: a
    // pick always hands on the row's code, which is empty for them.
    virtual bool ExtendedRowsKeepButton() const { return true; }

    // --- The Choose Command dialog ---
    // Takes a picked command, its description and its icon reference (empty
    // when it has none) into the item being edited.
    virtual void AddInternalCommand(const QString& strCmdText, const QString& strCmdDescription,
                                    const QString& strIconFile) = 0;
    // Picture 1 to 3 of ilsCommandList: used command, command not in use, header.
    virtual QPixmap CommandListPicture(int lngIndex) const = 0;
    // The host's icon library as stored: "%Commander_Path%\wciconex.dll" or
    // "%Commander_Path%\wcmicons.dll".
    virtual QString IconLibraryPath() const = 0;

    // --- The parameter dialog ---
    // Puts the parameter at the caret of txtParameters, replacing the selection.
    virtual void InsertParam(const QString& strParam) = 0;
    // Rebuilds the parameter menu mnuParaList from the store.
    virtual void ReadParametersList() = 0;
    // Whether item lngIndex (from 1) of mnuParaList carries a check mark.
    virtual bool ParaListChecked(int lngIndex) const = 0;
    // Puts the main window above the others again (true) or lets it go back
    // among them (false), when its always-on-top setting is on.
    virtual void SetMePos(bool blnTopmost) = 0;
    // The section holding the user's parameter list and Default.
    virtual QString ParameterListSection() const = 0;
    // The ParamIDs default of the program (and mode).
    virtual QString ParamIDsDefault() const = 0;
    // The default of EditParametersPos and ParametersPos.
    virtual QString ParameterPositionDefault() const = 0;
};
