#pragma once

#include <QString>

namespace drusk {

class cIncFile;
class MenuDocument;
class MenuWindow;

// The choice of command file among the settings of the section Drusk, as
// the main window holds them in memory.
struct CommandFileChoice {
    int ReadOtherTCincFile = 0;
    QString OtherTCincFilePath; // stored form
};

// Loads the whole catalogue: the command file (the chosen other file, else
// the host's Totalcmd.inc), less its commands with parameters; the host's
// Usercmd.ini beside its settings file; the companion file of the host's
// main-menu file; the category list; the translation of the host's language
// (its language file with the extension ".inc"); then the window fills its
// category list. With blnRefresh the open menu's command items are bound to
// their commands' new rows and the tree is decorated again. A command file
// that does not exist is reported (texts 3021, 3022), the choice falls back
// to the host's file (in memory and in the settings), and the catalogue
// stays as it was: false.
bool ReadTCinternalCommands(bool blnRefresh, cIncFile& catalogue, MenuDocument& document, MenuWindow& window,
                            CommandFileChoice& choice);

} // namespace drusk
