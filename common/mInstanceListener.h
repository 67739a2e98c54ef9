#pragma once

#include <memory>

#include "platform/instance/instance.h"

class ProgramServices;

// The listener every editor makes at start-up, right after Main: the launcher
// asks the editor it started to come forward by its process id, so that a
// second click on its button shows the running editor instead of starting
// another on the same files. A request raises the program's main window.
// Null when the program ended before its main window showed. Keep it until
// the event loop ends.
std::unique_ptr<platform::instance::ProcessListener> ListenForLauncher(const ProgramServices& program);
