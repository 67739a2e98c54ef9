#include "common/frmProgress.h"

#include "common/ProgramServices.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace {

QPointer<frmProgress> g_Progress;

void ShowMainControls(bool blnVisible)
{
    if (LinkedProgram)
        LinkedProgram->ShowControls(blnVisible);
}

} // namespace

frmProgress::frmProgress(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    using namespace platform::ui;
    setObjectName(QStringLiteral("frmProgress"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(twipsToPixelsX(5295), twipsToPixelsY(510));

    ProgressBar1 = new ProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(twipsToPixelsX(165), twipsToPixelsY(105), twipsToPixelsX(4965), twipsToPixelsY(315));
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
}

frmProgress::~frmProgress()
{
    // Unloaded some other way than Finish (its owner went): no hourglass stays behind.
    if (m_OverrideCursor)
        QApplication::restoreOverrideCursor();
}

void frmProgress::Start(const QString& strCaption, int lngMax, int lngShowAfterMs)
{
    // One hourglass however often Start runs before Finish.
    if (!m_OverrideCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_OverrideCursor = true;
    }
    setWindowTitle(strCaption);
    ProgressBar1->setRange(0, lngMax > 0 ? lngMax : 1);
    ProgressBar1->setValue(0);
    m_Count = 0;
    ProgressBar1->setUpdatesEnabled(true);
    m_ShowAfterMs = std::max(0, lngShowAfterMs);
    m_Started.start();
    m_Waiting = m_ShowAfterMs > 0 && !isVisible();
    if (!m_Waiting)
        ShowWindow(true);
}

void frmProgress::ShowWindow(bool blnUserInput)
{
    m_Waiting = false;
    CenterForm(this);
    show();
    // Shown in the middle of the work, the window paints but takes no
    // clicks or keys that would act on half-done work.
    if (blnUserInput)
        platform::ui::doEvents();
    else
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_Painted.start();
    ShowMainControls(false);
}

void frmProgress::Increase()
{
    ++m_Count;
    // The bar repaints at once on every visible change, which in a quick run
    // of steps costs more than the work: it paints at most every 30 ms.
    const bool paint = !m_Painted.isValid() || m_Painted.elapsed() >= 30;
    ProgressBar1->setUpdatesEnabled(paint);
    if (paint)
        m_Painted.start();
    // A rough maximum is fine: the bar grows instead of overflowing.
    if (m_Count > ProgressBar1->maximum())
        ProgressBar1->setMaximum(ProgressBar1->maximum() + 100);
    ProgressBar1->setValue(m_Count);
    if (m_Waiting && m_Started.elapsed() >= m_ShowAfterMs) {
        ProgressBar1->setUpdatesEnabled(true);
        ShowWindow(false);
    }
}

void frmProgress::Finish()
{
    if (m_OverrideCursor) {
        QApplication::restoreOverrideCursor();
        m_OverrideCursor = false;
    }
    m_Count = 0;
    // A window that never showed hid nothing.
    if (!m_Waiting)
        ShowMainControls(true);
    m_Waiting = false;
    // The next ProgressWindow() loads a new window even before this one is gone.
    if (g_Progress == this)
        g_Progress = nullptr;
    close();
}

int frmProgress::MaxValue() const
{
    return ProgressBar1->maximum();
}

void frmProgress::setMaxValue(int lngValue)
{
    ProgressBar1->setMaximum(lngValue);
}

frmProgress& ProgressWindow()
{
    if (!g_Progress)
        g_Progress = new frmProgress(LinkedProgram ? LinkedProgram->MainWindow() : nullptr);
    return *g_Progress;
}

void UnloadProgressWindow()
{
    delete g_Progress.data();
    g_Progress = nullptr;
}
