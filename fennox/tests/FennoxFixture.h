#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include "catalogue/cIncFile.h"
#include "common/globals.h"
#include "fennox/FennoxProgram.h"
#include "fennox/Module1.h"
#include "fennox/frmMain.h"
#include "platform/ini/profile.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/editor/FakeHost.h"
#include "testsupport/editor/HostFixture.h"
#include "testsupport/editor/ProgramRun.h"

#include <gtest/gtest.h>

#include <optional>

namespace orvane::test {

// Fennox started in-process through Main on a copy of the example host in
// C:\TC\ (Commander_Path and Commander_INI name it, C:\TC\Totalcmd.exe is the
// fake host), the suite settings file of the sandbox and the default-hotkeys
// file of the build in C:\Program\Data Files\.
class FennoxFixture : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // Both put back after the test (HostFixture, SuiteSettingsTest).
        qputenv("Commander_Path", "C:\\TC");
        qputenv("Commander_INI", "C:\\TC\\wincmd.ini");
        QFile hky(QStringLiteral(ORVANE_FENNOX_DATA) + QStringLiteral("/tc default hotkeys.hky"));
        ASSERT_TRUE(hky.open(QIODevice::ReadOnly));
        put(QStringLiteral("Program\\Data Files\\tc default hotkeys.hky"), hky.readAll());
        put(QStringLiteral("TC\\Totalcmd.exe"), "MZ");
        putSettings("[Fennox]\r\nDefaultHotKeysDataFile=C:\\Program\\Data Files\\tc default hotkeys.hky\r\nAlwaysRemindMe=0\r\n"
                    "[Common]\r\nTCRestartDelay=20\r\n");
    }

    void TearDown() override
    {
        stop();
        if (m_desktopOpenStubbed)
            qputenv("PATH", m_path);
        HostFixture::TearDown();
    }

    // The desktop's open command: notes in bin/opened what it was given.
    void stubDesktopOpen()
    {
        m_path = qgetenv("PATH");
        m_desktopOpenStubbed = true;
        sandbox.writeFile(QStringLiteral("bin/xdg-open"), "#!/bin/sh\necho \"$1\" > \"$(dirname \"$0\")/opened\"\n");
        QFile::setPermissions(sandbox.path(QStringLiteral("bin/xdg-open")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", sandbox.path(QStringLiteral("bin")).toLocal8Bit() + ":" + m_path);
    }

    // Starts Fennox as its main does and waits for the first activation.
    void start()
    {
        program.section = fennox.ProgramSection();
        run.emplace(fennox);
        ASSERT_NE(window(), nullptr);
        QElapsedTimer clock;
        clock.start();
        while (IncFileRows() < 0 && clock.elapsed() < 5000)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Closes the window as the user does (nothing changed, so nothing is asked).
    void stop()
    {
        if (!run)
            return;
        if (window())
            window()->SetDocumentChanged(false);
        run.reset();
        ASSERT_EQ(window(), nullptr);
        // The next start makes its own profile for the same files.
        ASSERT_TRUE(platform::profile::flushAll().has_value());
    }

    fennox::frmMain* window() const { return fennox.Main(); }
    int IncFileRows() const { return window() && window()->IncFile() ? window()->IncFile()->LinesCount() : -1; }

    // The row of the command list that shows the catalogue row of a command.
    platform::ui::Item rowOf(const QString& command) const
    {
        const int index = window()->IncFile()->FindCommand(command);
        return window()->ListView1->item(QStringLiteral("cm_") + QString::number(index));
    }

    // Names of the shown command rows in list order.
    QStringList shownNames() const
    {
        QStringList names;
        for (const platform::ui::Item& row : window()->ListView1->items())
            names << (row->tag().toString() == QLatin1String("ci") ? QStringLiteral("ci:") + row->text() : row->subItem(1));
        return names;
    }

    // The user's steps of an edit: the row clicked, a hotkey given as its
    // boxes and key ("Ctrl + Alt + F1"), an alias typed, the Set button.
    void select(const char* command)
    {
        const platform::ui::Item row = rowOf(QString::fromLatin1(command));
        ASSERT_TRUE(row) << command;
        window()->ListView1->setSelectedItem(row);
        window()->ListView1_ItemClick(row);
    }

    void enter(const QString& hotkey)
    {
        fennox::frmMain* w = window();
        w->optHotkey_Click();
        QStringList parts = hotkey.split(QStringLiteral(" + "));
        const QString key = parts.takeLast();
        const char* words[] = {"Ctrl", "Alt", "Shift", "Win"};
        for (int i = 0; i < 4; ++i)
            w->chkCtrlAlt[i]->setChecked(parts.contains(QString::fromLatin1(words[i])));
        const int index = w->cboKeys->findText(key);
        ASSERT_GE(index, 0) << key.toStdString();
        w->cboKeys->setCurrentIndex(index);
        w->cboKeys_Click();
    }

    void enterAlias(const QString& alias)
    {
        window()->optAlias_Click();
        window()->cboAlias->setEditText(alias);
    }

    void set() { window()->Toolbar2_ButtonClick(window()->Toolbar2->button(1)); }

    QByteArray wincmdOnDisk()
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        return sandbox.readFile(QStringLiteral("c/TC/wincmd.ini"));
    }

    fennox::FennoxProgram fennox;
    FakeHost host{sandbox};
    std::optional<ProgramRun> run;

private:
    QByteArray m_path;
    bool m_desktopOpenStubbed = false;
};

} // namespace orvane::test
