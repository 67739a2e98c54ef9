#include <QApplication>

#include "common/mStartup.h"
#include "fennox/FennoxProgram.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Fennox"));
    // Fennox takes no command line.
    fennox::FennoxProgram program;
    Main(program);
    return QApplication::exec();
}
