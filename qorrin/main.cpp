#include <QApplication>

#include "common/mStartup.h"
#include "platform/instance/instance.h"
#include "qorrin/QorrinProgram.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane TC Qorrin"));
    qorrin::QorrinProgram program(QApplication::arguments().mid(1));
    Main(program);
    // The launcher brings this process forward by its id.
    platform::instance::ProcessListener listener(program.MainWindow());
    return QApplication::exec();
}
