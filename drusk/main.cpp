#include <QApplication>

#include "common/mStartup.h"
#include "drusk/DruskProgram.h"
#include "common/mInstanceListener.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane TC Drusk"));
    drusk::Program program(drusk::CommandLineDocument(QApplication::arguments().mid(1)));
    Main(program);
    const auto listener = ListenForLauncher(program);
    return QApplication::exec();
}
