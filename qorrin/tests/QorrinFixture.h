#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

#include "common/globals.h"
#include "platform/ini/profile.h"
#include "platform/ui/testing/scripted_responder.h"
#include "qorrin/QorrinProgram.h"
#include "qorrin/frmMain.h"
#include "testsupport/editor/FakeHost.h"
#include "testsupport/editor/HostFixture.h"
#include "testsupport/editor/ProgramRun.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace orvane::test {

// Qorrin started in-process through Main on a copy of the example host in
// C:\TC\ (Commander_Path and Commander_INI name it, C:\TC\Totalcmd.exe is
// the fake host) and the suite settings file of the sandbox.
class QorrinFixture : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        // Both put back after the test (HostFixture, SuiteSettingsTest).
        qputenv("Commander_Path", "C:\\TC");
        qputenv("Commander_INI", "C:\\TC\\wincmd.ini");
        put(QStringLiteral("TC\\Totalcmd.exe"), "MZ");
        putSettings("[Common]\r\nTCRestartDelay=20\r\n");
    }

    void TearDown() override
    {
        stop();
        HostFixture::TearDown();
    }

    // Starts Qorrin with these arguments as its main does and waits for the
    // first activation.
    void start(const QStringList& arguments = {})
    {
        qorrin = std::make_unique<qorrin::QorrinProgram>(arguments);
        run.emplace(*qorrin);
        ASSERT_NE(window(), nullptr);
        program.section = qorrin->ProgramSection();
        QElapsedTimer clock;
        clock.start();
        while (!window()->Activated() && clock.elapsed() < 5000)
            QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }

    // Closes the window as the user does, nothing asked.
    void stop()
    {
        if (!run)
            return;
        if (window())
            window()->SetDocumentChanged(false, QString());
        run.reset();
        ASSERT_EQ(window(), nullptr);
        qorrin.reset();
        // The next start makes its own profile for the same files.
        ASSERT_TRUE(platform::profile::flushAll().has_value());
    }

    qorrin::frmMain* window() const { return qorrin ? qorrin->Main() : nullptr; }

    // The captions of the root's children.
    QStringList topCaptions() const
    {
        QStringList captions;
        const qorrin::MenuDocument* document = window()->Document();
        if (!document->mtvRootNode)
            return captions;
        for (platform::ui::Node node = document->mtvRootNode->child(); node; node = node->next())
            captions << node->text();
        return captions;
    }

    QStringList buttonKeys() const
    {
        QStringList keys;
        for (int i = 1; i <= window()->Toolbar1->count(); ++i)
            keys << window()->Toolbar1->button(i)->key();
        return keys;
    }

    std::unique_ptr<qorrin::QorrinProgram> qorrin;
    FakeHost host{sandbox};
    std::optional<ProgramRun> run;
};

} // namespace orvane::test
