/*
 * Builds the listener on the program's main window and hands ownership to the caller; no window
 * gives null.
 */
#include "common/mInstanceListener.h"

#include "common/ProgramServices.h"
#include "platform/instance/instance.h"

std::unique_ptr<platform::instance::ProcessListener> ListenForLauncher(const ProgramServices& program)
{
    QWidget* window = program.MainWindow();
    if (!window)
        return nullptr;
    return std::make_unique<platform::instance::ProcessListener>(window);
}
