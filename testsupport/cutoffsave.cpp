#include "testsupport/cutoffsave.h"

#include <QCoreApplication>
#include <QEvent>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace orvane::test {

namespace {

// A forked child has none of the parent's threads, among them those that
// help the raster engine paint: a paint there would wait for ever. The
// child's windows are never seen, so it paints nothing.
class NoPainting : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        return type == QEvent::Paint || type == QEvent::UpdateRequest || type == QEvent::UpdateLater
            || type == QEvent::Expose;
    }
};

} // namespace

bool cutOffAt(platform::WriteStep step, const std::function<void()>& save)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(new NoPainting);
        platform::killNextAtomicWriteAt(step);
        save();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

bool saveCutOffAt(platform::WriteStep step, const QString& hostPath, const QByteArray& bytes)
{
    return cutOffAt(step, [&] { (void)platform::writeFileAtomicHost(hostPath, bytes); });
}

} // namespace orvane::test
