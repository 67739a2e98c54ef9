#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "common/ProgramServices.h"
#include "common/globals.h"

namespace orvane::test {

// A program of the suite for tests: its section, title, built-in texts and
// windows are plain members a test sets. While it lives it is the linked
// program. Tests derive from it to watch the calls they care about.
class TestProgram : public ProgramServices {
public:
    TestProgram() { LinkedProgram = this; }
    ~TestProgram() override
    {
        if (LinkedProgram == this)
            LinkedProgram = nullptr;
    }
    TestProgram(const TestProgram&) = delete;
    TestProgram& operator=(const TestProgram&) = delete;

    void CreateDefaultStrings() override {}
    void ReleaseDefaultStrings() override {}
    void ShowMainWindow() override {}
    void UnloadOptionsDialog() override {}

    QString ProgramSection() const override { return section; }
    QString ProgramTitle() const override { return title; }
    QString GetDefaultString(int lngID) const override { return defaultStrings.value(lngID); }
    QWidget* MainWindow() const override { return mainWindow; }
    QWidget* OptionsDialog() const override { return optionsDialog; }
    FindServices* Find() const override { return find; }
    ToolbarServices* Toolbar() const override { return toolbar; }
    MnemonicServices* Mnemonics() const override { return mnemonics; }
    IconStripSettings* IconStrip() const override { return iconStrip; }
    bool KeepsAlwaysRestartTC() const override { return keepsAlwaysRestartTC; }
    bool ReadsOneClickToRenameItem() const override { return readsOneClickToRenameItem; }

    QString section = QStringLiteral("Drusk");
    QString title = QStringLiteral("Drusk");
    QMap<int, QString> defaultStrings;
    QPointer<QWidget> mainWindow;
    QPointer<QWidget> optionsDialog;
    bool keepsAlwaysRestartTC = true;
    bool readsOneClickToRenameItem = true;
    // The main window's pieces; none unless a test gives them.
    FindServices* find = nullptr;
    ToolbarServices* toolbar = nullptr;
    MnemonicServices* mnemonics = nullptr;
    IconStripSettings* iconStrip = nullptr;
};

} // namespace orvane::test
