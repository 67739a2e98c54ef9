// Plays one of the editors for the launcher's tests. Appends to the file
// named by ORVANE_FAKE_EDITOR_LOG one line when it has started,
//   start <TAB> process id <TAB> program name <TAB> arguments, tab-separated
// and one line each time it is asked to come forward,
//   activate <TAB> process id
// then runs until it is ended.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include "platform/instance/instance.h"

namespace {

void record(const QStringList& fields)
{
    QFile log(qEnvironmentVariable("ORVANE_FAKE_EDITOR_LOG"));
    if (log.open(QIODevice::WriteOnly | QIODevice::Append))
        log.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString pid = QString::number(QCoreApplication::applicationPid());
    platform::instance::ProcessListener listener;
    if (!listener.isListening())
        return 1;
    QObject::connect(&listener, &platform::instance::Listener::activationRequested,
                     [&] { record({QStringLiteral("activate"), pid}); });
    QStringList fields{QStringLiteral("start"), pid, QFileInfo(app.arguments().at(0)).fileName()};
    fields += app.arguments().mid(1);
    record(fields);
    return app.exec();
}
