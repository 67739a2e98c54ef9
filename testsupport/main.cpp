#include <QApplication>
#include <gtest/gtest.h>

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
    return RUN_ALL_TESTS();
}
