#pragma once

#include <QMainWindow>

#include <memory>

namespace platform::ui {
class Timer;
}

namespace wendry {

class cSectionsData;
class cWendryProgram;

// Wendry's main window. Its load step reads the settings and, when the
// program has a command line, runs the batch job instead of the editor: the
// window then stays hidden, off screen, and Timer1 unloads it, which ends
// the program.
class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(cWendryProgram& program);
    ~frmMain() override;

    // The load step; run once, before the window is shown.
    void Form_Load();
    // Whether the load step ran a batch job.
    bool BatchRan() const { return m_batchRan; }
    // The history section table, made first in the load step.
    const cSectionsData& SectionsData() const { return *m_sections; }

    platform::ui::Timer* Timer1;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void Timer1_Timer();
    void Form_Unload();

    cWendryProgram& m_program;
    std::unique_ptr<cSectionsData> m_sections;
    bool m_batchRan = false;
    bool m_unloaded = false;
};

} // namespace wendry
