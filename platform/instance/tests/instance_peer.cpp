// Another process of ours for the tests:
//   instance_peer process          listens by its process id
//   instance_peer claim <program>  claims the program's single instance
// It prints "ready" (or "second" when the claim fails, and ends), then
// "activated" for every request it is sent.
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

#include "platform/instance/instance.h"

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    auto say = [](const char* line) {
        std::fputs(line, stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    };

    platform::instance::Listener* listener = nullptr;
    if (args.value(0) == QLatin1String("process")) {
        listener = new platform::instance::ProcessListener(nullptr, &app);
    } else if (args.value(0) == QLatin1String("claim") && args.size() == 2) {
        auto* instance = new platform::instance::SingleInstance(args.at(1), &app);
        if (!instance->claim()) {
            say("second");
            return 3;
        }
        listener = instance;
    } else {
        return 2;
    }
    if (!listener->isListening())
        return 1;
    QObject::connect(listener, &platform::instance::Listener::activationRequested, [&] { say("activated"); });
    say("ready");
    return app.exec();
}
