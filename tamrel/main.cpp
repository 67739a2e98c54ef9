#include <QApplication>

#include "common/mStartup.h"
#include "platform/core/memory.h"
#include "platform/instance/instance.h"
#include "tamrel/TamrelProgram.h"

int main(int argc, char** argv)
{
    platform::prepareHeapForLargeDocuments();
    QApplication app(argc, argv);
    tamrel::TamrelProgram program(QApplication::arguments().mid(1));
    QApplication::setApplicationName(program.ProgramTitle());
    Main(program);
    // A script on the command line ended the program before its window showed.
    if (!program.MainWindow())
        return 0;
    platform::instance::ProcessListener listener(program.MainWindow());
    return QApplication::exec();
}
