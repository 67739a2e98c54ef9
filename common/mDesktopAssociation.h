#pragma once

#include <vector>

#include "platform/core/result.h"
#include "platform/desktop/association.h"

// The running program as the one that opens its file types on the desktop,
// beside the registry keys the programs keep for the host's own kind of
// association.

// The running program as the one that opens files of these types, a file
// given as its one argument (the form of its open command in the registry),
// named by the program's text nameId and shown with its picture in the
// suite's icon library (else the main window's icon, else none). `id` names
// its desktop entry.
platform::desktop::Association ProgramAssociation(const QString& id, int nameId, int picture,
                                                  std::vector<platform::desktop::FileType> types);

// Forced, makes the association; else only when its desktop entry is
// missing or starts another program (a default the user chose since stays).
// A note of the system (a tool it lacks) comes back as a failure after every
// file was written.
platform::Result<> AssociateOnDesktop(const platform::desktop::Association& association, bool blnForce);

// Takes out what AssociateOnDesktop added; notes as there.
platform::Result<> DissociateFromDesktop(const platform::desktop::Association& association);
