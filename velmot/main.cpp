/*
 * Runs the program on the command line's document, then enters the event loop.
 */
#include <QApplication>

#include "common/mStartup.h"
#include "common/mInstanceListener.h"
#include "velmot/VelmotProgram.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane TC Velmot"));
    velmot::Program program(velmot::CommandLineDocument(QApplication::arguments().mid(1)));
    Main(program);
    // Held in a local, so it lives until exec returns.
    const auto listener = ListenForLauncher(program);
    return QApplication::exec();
}
