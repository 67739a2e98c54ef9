#include <QApplication>

#include "common/mStartup.h"
#include "platform/core/memory.h"
#include "common/mInstanceListener.h"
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
    const auto listener = ListenForLauncher(program);
    return QApplication::exec();
}
