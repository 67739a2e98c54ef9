/*
 * Starts the Qt application, runs the program's startup with the arguments behind the executable
 * name, then listens for the launcher until the event loop ends.
 */
#include <QApplication>

#include "common/mStartup.h"
#include "common/mInstanceListener.h"
#include "qorrin/QorrinProgram.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane TC Qorrin"));
    qorrin::QorrinProgram program(QApplication::arguments().mid(1));
    Main(program);
    const auto listener = ListenForLauncher(program);
    return QApplication::exec();
}
