#pragma once

#include <QString>

class QWidget;
class FindServices;
class ToolbarServices;
class MnemonicServices;
class IconStripSettings;

// What the library calls in the program that links it. Each editor (and the
// launcher) implements this once; its objects live for the whole run.
class ProgramServices {
public:
    virtual ~ProgramServices() = default;

    // Creates the program's table of built-in texts; called once, before any window.
    virtual void CreateDefaultStrings() = 0;
    // Releases that table; called last at exit.
    virtual void ReleaseDefaultStrings() = 0;

    // Shows the main window, not modal; its load step runs here.
    virtual void ShowMainWindow() = 0;

    // Unloads the options dialog when it is loaded.
    virtual void UnloadOptionsDialog() = 0;

    // The program's own section of the suite settings file (Qorrin: the
    // section of its current mode), asked anew at every settings read and write.
    virtual QString ProgramSection() const = 0;
    // The program's title: the main window's caption and every message box.
    virtual QString ProgramTitle() const = 0;
    // The built-in English text of a text id from the program's table; empty
    // text when the table has no entry for it.
    virtual QString GetDefaultString(int lngID) const = 0;
    // The main window (frmMain) once it exists, else null.
    virtual QWidget* MainWindow() const = 0;
    // The options dialog (frmOptions) while it is loaded, else null. The
    // library finds its controls by name: tbsOptions (a platform::ui::TabStrip),
    // the pages picOptions (each named so and carrying its "index" from 0,
    // page i for tab i + 1) and cmdApply.
    virtual QWidget* OptionsDialog() const = 0;
    // Whether the program (in its current mode) keeps the setting
    // AlwaysRestartTC: false where the mode has no host restart of its own
    // (Qorrin's directory-menu mode), so SaveCommonSettings leaves it alone.
    virtual bool KeepsAlwaysRestartTC() const { return true; }
    // Whether the program reads [Common] OneClickToRenameItem (the tree
    // editors); SaveCommonSettings writes it only for those that do.
    virtual bool ReadsOneClickToRenameItem() const { return true; }
    // Hides (false) or shows (true) the main window's big controls while the
    // progress window runs; a program without such controls does nothing.
    virtual void ShowControls(bool blnVisible) { (void)blnVisible; }

    // The main window's pieces the shared windows call (MainWindowServices.h);
    // null where the program has none.
    virtual FindServices* Find() const { return nullptr; }
    virtual ToolbarServices* Toolbar() const { return nullptr; }
    virtual MnemonicServices* Mnemonics() const { return nullptr; }
    virtual IconStripSettings* IconStrip() const { return nullptr; }
};
