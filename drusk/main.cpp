#include <QApplication>

#include "common/mStartup.h"
#include "drusk/DruskProgram.h"
#include "platform/instance/instance.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane TC Drusk"));
    drusk::Program program(drusk::CommandLineDocument(QApplication::arguments().mid(1)));
    Main(program);
    // The launcher brings this process forward by its id.
    platform::instance::ProcessListener listener(program.MainWindow());
    return QApplication::exec();
}
