#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include "common/globals.h"
#include "common/mSettings.h"
#include "platform/ini/profile.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/scripted_responder.h"
#include "tamrel/TamrelProgram.h"
#include "tamrel/frmMain.h"
#include "tamrel/mProgramSettings.h"
#include "testsupport/editor/HostFixture.h"
#include "testsupport/editor/ProgramRun.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <optional>

// Host files in failure messages: their text, line ends shown.
inline void PrintTo(const QByteArray& bytes, std::ostream* os)
{
    *os << '"' << QByteArray(bytes).replace("\r", "\\r").replace("\n", "\\n\n").toStdString() << '"';
}

namespace orvane::test {

// Tamrel started in-process through Main on a copy of the example host in
// C:\TC\ (Commander_Path and Commander_INI name it), the suite settings file
// of the sandbox and the shipped data file in C:\Program\data files\.
class TamrelFixture : public HostFixture {
protected:
    // The data file and the FTP settings file, named as a user's settings
    // would (the program's own folder is the test program's).
    static constexpr const char* kSettings =
        "[Tamrel]\r\nStartUpDataFile=C:\\Program\\data files\\English.vorq\r\n"
        "[Common]\r\nUserDefinedWcxftp=C:\\TC\\wcx_ftp.ini\r\n";

    void SetUp() override
    {
        HostFixture::SetUp();
        qputenv("Commander_Path", "C:\\TC");
        qputenv("Commander_INI", "C:\\TC\\wincmd.ini");
        QFile data(QStringLiteral(ORVANE_SOURCE_TREE "/tamrel/data files/English.vorq"));
        ASSERT_TRUE(data.open(QIODevice::ReadOnly));
        dataFile = data.readAll();
        put(QStringLiteral("Program\\data files\\English.vorq"), dataFile);
        putSettings(kSettings);
        // Start-up goes to the key the clipboard names; one left by an
        // earlier test would move the list.
        platform::ui::clearClipboard();
        m_saved = std::array<int, 6>{tamrel::BranchView, tamrel::AdvancedKeysMode, tamrel::ValueAligned, tamrel::ShowDefaultValue,
                   tamrel::ReadOnlyListedKeys, ToolbarVisible};
    }

    void TearDown() override
    {
        stop();
        tamrel::BranchView = m_saved[0];
        tamrel::AdvancedKeysMode = m_saved[1];
        tamrel::ValueAligned = m_saved[2];
        tamrel::ShowDefaultValue = m_saved[3];
        tamrel::ReadOnlyListedKeys = m_saved[4];
        ToolbarVisible = m_saved[5];
        tamrel::WcxftpIni.clear();
        HostFixture::TearDown();
    }

    // Starts Tamrel as its main does with these arguments and waits for the
    // first activation to end.
    void start(const QStringList& arguments = {})
    {
        program.section = QStringLiteral("Tamrel");
        tamrel.emplace(arguments);
        run.emplace(*tamrel);
        QElapsedTimer clock;
        clock.start();
        while (window() && !window()->isEnabled() && clock.elapsed() < 100)
            QCoreApplication::processEvents();
        while (window() && window()->DataFile().isEmpty() && clock.elapsed() < 5000)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Closes the window as the user does, nothing changed.
    void stop()
    {
        if (!run)
            return;
        if (window()) {
            window()->SetModified(false);
            window()->ClearDataFileModified();
        }
        run.reset();
        ASSERT_EQ(window(), nullptr);
        ASSERT_TRUE(platform::profile::flushAll().has_value());
        tamrel.reset();
    }

    tamrel::frmMain* window() const { return tamrel ? tamrel->Main() : nullptr; }

    // Tamrel started afresh on these host files (wcx_ftp.ini left as it is
    // when null).
    tamrel::frmMain* restartOn(const QByteArray& wincmd, const QByteArray& wcxftp = QByteArray())
    {
        stop();
        put(QStringLiteral("TC\\wincmd.ini"), wincmd);
        if (!wcxftp.isNull())
            put(QStringLiteral("TC\\wcx_ftp.ini"), wcxftp);
        start();
        return window();
    }

    // The texts of the key list's rows in order.
    QStringList rows() const
    {
        QStringList texts;
        for (const platform::ui::Item& row : window()->ListView1->items())
            texts << row->text();
        return texts;
    }

    QByteArray dataFile;
    std::optional<tamrel::TamrelProgram> tamrel;
    std::optional<ProgramRun> run;

private:
    std::array<int, 6> m_saved{};
};

} // namespace orvane::test
