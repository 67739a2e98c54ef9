#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace platform::ui {
class ProgressBar;
}

// The progress window shown while a long piece of work runs over a file, a
// list or a tree. It hides the main window's big controls meanwhile
// (ProgramServices::ShowControls), so work that calls Start must call Finish
// on every path. One at a time: take it from ProgressWindow().
class frmProgress : public QWidget {
    Q_OBJECT
public:
    // A fixed tool window owned by `owner` (the main window).
    explicit frmProgress(QWidget* owner = nullptr);
    ~frmProgress() override;

    // Hourglass pointer, caption, centred; the bar from 0 to lngMax (1 when
    // lngMax is 0 or less), counter 0; shows the window, lets pending events
    // run once so that it paints, then hides the main window's controls.
    // With lngShowAfterMs above 0 the window and the controls wait for the
    // first step that comes that long after the start: work that ends sooner
    // never shows it.
    void Start(const QString& strCaption, int lngMax, int lngShowAfterMs = 0);
    // Counts one step; past the maximum the maximum grows by 100. Lets no
    // events run but a waiting window's first paint: a caller that wants the
    // window alive does so itself.
    void Increase();
    // Default pointer, counter 0, shows the main window's controls again and
    // unloads the window.
    void Finish();

    int MaxValue() const;
    void setMaxValue(int lngValue);

    platform::ui::ProgressBar* ProgressBar1 = nullptr;

private:
    void ShowWindow(bool blnUserInput);

    int m_Count = 0;
    int m_ShowAfterMs = 0;
    bool m_Waiting = false;
    QElapsedTimer m_Started;
    QElapsedTimer m_Painted;
    bool m_OverrideCursor = false;
};

// The program's progress window, loaded (owned by the main window) when none
// is; Finish unloads it, and the next call loads a new one.
frmProgress& ProgressWindow();
// Unloads the progress window when it is loaded (at exit).
void UnloadProgressWindow();
