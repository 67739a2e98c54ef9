#include "common/mInstanceListener.h"
#include "platform/instance/instance.h"
#include "testsupport/editor/TestProgram.h"
#include "testsupport/sandbox.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <future>

namespace {

namespace inst = platform::instance;
using namespace std::chrono_literals;

class InstanceListener : public orvane::test::SandboxTest {
protected:
    // What the launcher's second click does, from another thread while this
    // one runs its events as the editor's event loop would.
    inst::ActivateResult askForward()
    {
        auto asked = std::async(std::launch::async, [] {
            return inst::activateProcess(QCoreApplication::applicationPid(), 0, 10000);
        });
        while (asked.wait_for(10ms) != std::future_status::ready)
            QCoreApplication::processEvents();
        return asked.get();
    }

    orvane::test::TestProgram program;
};

TEST_F(InstanceListener, TheLauncherBringsTheRunningEditorsWindowForward)
{
    QWidget window;
    program.mainWindow = &window;
    {
        const auto listener = ListenForLauncher(program);
        ASSERT_NE(listener, nullptr);
        EXPECT_TRUE(listener->isListening());
        window.showMinimized();
        EXPECT_EQ(askForward(), inst::ActivateResult::Activated);
        EXPECT_TRUE(window.isVisible());
        EXPECT_FALSE(window.isMinimized());
    }
    // Once the editor ended, the launcher starts a new one.
    EXPECT_EQ(askForward(), inst::ActivateResult::NoSuchProcess);
}

TEST_F(InstanceListener, NoListenerForAProgramThatEndedBeforeItsWindow)
{
    EXPECT_EQ(ListenForLauncher(program), nullptr);
    EXPECT_EQ(askForward(), inst::ActivateResult::NoSuchProcess);
}

} // namespace
