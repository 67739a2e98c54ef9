/*
 * Puts a fake host process in place of the real one for a test, by installing a control that
 * records starts and can redirect them to the fake program. Settings reach the fake host through
 * environment variables, so they must be set before the start they are meant for. Its answers come
 * back as files in the sandbox.
 */
#include "testsupport/editor/FakeHost.h"

#include <QFile>

#include <csignal>
#include <memory>

namespace orvane::test {

using platform::host::ProcessHostControl;

namespace {

ProcessHostControl::Options FakeHostOptions(const QString& name, FakeHostControl* control)
{
    ProcessHostControl::Options options;
    options.programNames = {name};
    // Only stored here: `control` is still under construction, so its members may be touched only
    // once a question is asked later.
    options.confirmEnd = [control](const QString& question) {
        control->endQuestions << question;
        return control->endAnswer;
    };
    return options;
}

} // namespace

FakeHostControl::FakeHostControl(const QString& name, QString fakeHostWindowsPath)
    : ProcessHostControl(FakeHostOptions(name, this)), m_fakeHost(std::move(fakeHostWindowsPath))
{
}

platform::Result<> FakeHostControl::start(const QString& windowsProgramPath, const QStringList& arguments)
{
    starts.emplace_back(windowsProgramPath, arguments);
    return launch ? launchFakeHost(arguments) : platform::Result<>::success();
}

platform::Result<> FakeHostControl::launchFakeHost(const QStringList& arguments)
{
    // The qualified call bypasses the override, which would record the start and call back here
    // without end.
    return ProcessHostControl::start(m_fakeHost, arguments);
}

FakeHost::FakeHost(const Sandbox& sandbox) : m_sandbox(sandbox)
{
    auto control = std::make_unique<FakeHostControl>(
        name, windowsForm(linkFakeHost(sandbox, QStringLiteral("fake host bin"), name)));
    // Keep the raw pointer before the move empties `control`; ownership passes to the program-wide
    // slot.
    m_control = control.get();
    platform::host::setHostControl(std::move(control));
}

FakeHost::~FakeHost()
{
    // Must come first, as killAll() still uses the installed control.
    killAll();
    platform::host::setHostControl(nullptr);
}

bool FakeHost::runAsUser(const char* mode)
{
    setMode(mode);
    static int run = 0;
    // A new name per run (1, 2, ...) keeps an earlier run's record from ending the wait early.
    const QString record = QStringLiteral("fake host run %1").arg(++run);
    recordNextStart(record);
    if (!m_control->launchFakeHost({QStringLiteral("/O")}))
        return false;
    return recorded(record).has_value() && m_control->isRunning();
}

void FakeHost::setMode(const char* mode)
{
    m_env.set("FAKE_HOST_MODE", QString::fromLatin1(mode));
}

void FakeHost::setWindow(const char* behaviour)
{
    m_env.set("FAKE_HOST_WINDOW", QString::fromLatin1(behaviour));
    m_env.set("FAKE_HOST_LOG", m_sandbox.path(QStringLiteral("fake host log")));
}

QStringList FakeHost::log() const
{
    QFile f(m_sandbox.path(QStringLiteral("fake host log")));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void FakeHost::recordNextStart(const QString& name)
{
    m_env.set("FAKE_HOST_RECORD", m_sandbox.path(name));
}

std::optional<QStringList> FakeHost::recorded(const QString& name, int timeoutMs) const
{
    return waitForRecord(m_sandbox.path(name), timeoutMs);
}

void FakeHost::killAll()
{
    for (const qint64 pid : m_control->hostProcesses())
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    (void)m_control->waitForExit(5000);
}

} // namespace orvane::test
