#pragma once

#include <QString>
#include <QStringList>

#include <memory>

#include "common/ProgramServices.h"

namespace velmot {

class cDefaultStrings;
class frmMain;

// The bar file a command line names: Velmot has no switches, so the first
// argument is the file (a host path beginning with "/" put in Windows form);
// further arguments are ignored.
QString CommandLineDocument(const QStringList& arguments);

// Velmot as the common library sees it: section "Velmot", title "Orvane TC
// Velmot", its built-in texts and its one main window.
class Program : public ProgramServices {
public:
    explicit Program(QString strCommandLine = QString());
    ~Program() override;
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    void CreateDefaultStrings() override;
    void ReleaseDefaultStrings() override;
    void ShowMainWindow() override;
    void UnloadOptionsDialog() override {}

    QString ProgramSection() const override { return QStringLiteral("Velmot"); }
    QString ProgramTitle() const override { return QStringLiteral("Orvane TC Velmot"); }
    QString GetDefaultString(int lngID) const override;
    QWidget* MainWindow() const override;
    QWidget* OptionsDialog() const override;
    void ShowControls(bool blnVisible) override;
    ToolbarServices* Toolbar() const override;
    FindServices* Find() const override;

    frmMain* Window() const { return m_Window.get(); }

private:
    QString m_CommandLine;
    std::unique_ptr<cDefaultStrings> m_Strings;
    std::unique_ptr<frmMain> m_Window;
};

} // namespace velmot
