#pragma once

#include <QImage>

#include "platform/core/result.h"
#include "platform/desktop/association.h"

// The running program as the one that opens its file types on the desktop,
// beside the registry keys the programs keep for the host's own kind of
// association.

// A picture of the suite's icon library beside the program, else the main
// window's icon; null when there is neither.
QImage ProgramPicture(int picture);

// Forced, makes the association; else only when its desktop entry is
// missing or starts another program (a default the user chose since stays).
// A note of the system (a tool it lacks) comes back as a failure after every
// file was written.
platform::Result<> AssociateOnDesktop(const platform::desktop::Association& association, bool blnForce);

// Takes out what AssociateOnDesktop added; notes as there.
platform::Result<> DissociateFromDesktop(const platform::desktop::Association& association);
