#pragma once

#include <QWidget>

class ProgramServices;
class QListWidget;
class QProgressBar;
class QTreeWidget;

// The hidden start-up window: loaded once by Main, it shows the program's
// main window and hides itself, and stays loaded until the shared objects are
// released. It has no taskbar button and sits far outside every screen.
class frmXpStyleLoader : public QWidget {
public:
    // Loads the window (its load step runs) unless it is loaded already.
    static void Show(ProgramServices& program);
    // Unloads the window when it is loaded.
    static void Unload();
    // The loaded window, or null.
    static frmXpStyleLoader* Loaded();

    QProgressBar* ProgressBar1;
    QTreeWidget* TreeView1;
    QListWidget* ListView1;

private:
    explicit frmXpStyleLoader(ProgramServices& program);
    void Form_Load();

    ProgramServices& m_Program;
};
