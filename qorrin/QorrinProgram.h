#pragma once

#include <QPointer>
#include <QStringList>

#include <memory>

#include "common/ProgramServices.h"
#include "qorrin/frmMain.h"

namespace qorrin {

class cDefaultStrings;

// What the common library asks of Qorrin: the section and title of the
// current mode, the built-in texts, the main window and its toolbar.
class QorrinProgram : public ProgramServices {
public:
    // The command line's arguments, the program's name left out.
    explicit QorrinProgram(QStringList arguments = {});
    ~QorrinProgram() override;

    void CreateDefaultStrings() override;
    void ReleaseDefaultStrings() override;
    // Makes the main window, runs its load step and shows it.
    void ShowMainWindow() override;
    void UnloadOptionsDialog() override {}
    QString ProgramSection() const override;
    QString ProgramTitle() const override;
    QString GetDefaultString(int lngID) const override;
    QWidget* MainWindow() const override;
    QWidget* OptionsDialog() const override { return m_Main ? m_Main->OptionsWindow.data() : nullptr; }
    // The directory-menu mode has no host restart of its own.
    bool KeepsAlwaysRestartTC() const override;
    void ShowControls(bool blnVisible) override;
    ToolbarServices* Toolbar() const override;
    FindServices* Find() const override;
    MnemonicServices* Mnemonics() const override;

    frmMain* Main() const { return m_Main; }

private:
    int CurrentMode() const;
    QStringList m_Arguments;
    std::unique_ptr<cDefaultStrings> m_Strings;
    QPointer<frmMain> m_Main;
};

} // namespace qorrin
