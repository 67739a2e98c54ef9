#include <QApplication>

#include "common/mInstanceListener.h"
#include "common/mStartup.h"
#include "fennox/FennoxProgram.h"
#include "platform/instance/instance.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane TC Fennox"));
    // Fennox takes no command line.
    fennox::FennoxProgram program;
    Main(program);
    // The launcher's next click brings this Fennox forward instead of
    // starting a second one on the same settings file.
    const auto listener = ListenForLauncher(program);
    return QApplication::exec();
}
