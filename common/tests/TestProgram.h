#pragma once

#include <QMap>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "common/ProgramServices.h"
#include "common/globals.h"

namespace orvane::test {

// A program for the library's tests: its section, title, built-in texts and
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

    QString section = QStringLiteral("Drusk");
    QString title = QStringLiteral("Drusk");
    QMap<int, QString> defaultStrings;
    QPointer<QWidget> mainWindow;
    QPointer<QWidget> optionsDialog;
};

} // namespace orvane::test
