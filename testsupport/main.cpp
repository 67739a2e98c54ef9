#include <QApplication>
#include <gtest/gtest.h>

#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/sandbox.h"

int main(int argc, char** argv)
{
    // No test may need a display or touch the real user's files: the whole
    // process starts inside a sandbox, and each test gets a fresh one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    orvane::test::Sandbox processSandbox;
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // No real dialog may open in a test: one a test did not script fails it at
    // once, naming its text, instead of waiting for a user who never comes.
    platform::ui::ScriptedResponder noUnexpectedDialogs;
    return RUN_ALL_TESTS();
}
