#pragma once

#include <QString>
#include <QStringList>

#include "commandlist/CommandListOwner.h"

namespace qorrin {

class frmMain;

// The main window as the command chooser and the parameter dialogs see it:
// the current mode's sections and item table, the window's parameter menu
// and parameters field. Qorrin's command rows keep no button.
class QorrinCommandListOwner : public CommandListOwner {
public:
    explicit QorrinCommandListOwner(frmMain& window) : m_window(window) {}

    QString OwnerSection() const override;
    int ItemLastIndex() const override;
    QString ItemNodeKey(int index) const override;
    QString ItemCommand(int index) const override;
    QColor HeaderRowColor() const override;
    bool ExtendedRowsKeepButton() const override { return false; }
    void AddInternalCommand(const QString& strCmdText, const QString& strCmdDescription,
                            const QString& strIconFile) override;
    QPixmap CommandListPicture(int lngIndex) const override;
    QString IconLibraryPath() const override;
    void InsertParam(const QString& strParam) override;
    void ReadParametersList() override;
    bool ParaListChecked(int lngIndex) const override;
    void SetMePos(bool blnTopmost) override;
    QString ParameterListSection() const override;
    QString ParamIDsDefault() const override;
    QString ParameterPositionDefault() const override;

private:
    frmMain& m_window;
};

// The pictures of ilsCommandList, drawn here: 1 a used command (a tick),
// 2 a command not in use (an empty box), 3 a category header.
QPixmap DrawCommandListPicture(int lngIndex);

// The parameters a parameters field uses, as the marks of the parameter menu
// look for them: "%" and one character after each "%" (two after "%u" or
// "%w", any case); "%%" gives "%%" at the end of the text and "%" + TAB
// inside it. The text before the first "%" gives nothing.
QStringList UsedParameterTokens(const QString& strParameters);

} // namespace qorrin
