#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "common/MainWindowServices.h"
#include "common/ProgramServices.h"

namespace drusk {

class cDefaultStrings;
class frmMain;

// The start document a command line names: the arguments joined by one
// blank (a path with blanks may come as several), one pair of enclosing
// double quotes removed, and a host path ("/...") put in Windows form.
QString CommandLineDocument(const QStringList& arguments);

// Drusk as the common library sees it: section "Drusk", title "Orvane TC
// Drusk", its built-in texts and its one main window. main() hands it to
// common's Main, which shows the window.
class Program : public ProgramServices, public IconStripSettings {
public:
    explicit Program(QString strCommandLine = QString());
    ~Program() override;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void CreateDefaultStrings() override;
    void ReleaseDefaultStrings() override;
    // Makes the main window, runs its load step and shows it (the first
    // show is its first activation).
    void ShowMainWindow() override;
    void UnloadOptionsDialog() override {}

    QString ProgramSection() const override { return QStringLiteral("Drusk"); }
    QString ProgramTitle() const override { return QStringLiteral("Orvane TC Drusk"); }
    QString GetDefaultString(int lngID) const override;
    QWidget* MainWindow() const override;
    QWidget* OptionsDialog() const override;
    void ShowControls(bool blnVisible) override;
    ToolbarServices* Toolbar() const override;
    FindServices* Find() const override;
    MnemonicServices* Mnemonics() const override;
    IconStripSettings* IconStrip() const override { return const_cast<Program*>(this); }

    int UseDefaultIcons() const override;
    int IconsSize() const override;
    int ShowInternalCommandIcon() const override;

    frmMain* Window() const { return m_Window.get(); }

private:
    QString m_CommandLine;
    std::unique_ptr<cDefaultStrings> m_Strings;
    std::unique_ptr<frmMain> m_Window;
};

} // namespace drusk
