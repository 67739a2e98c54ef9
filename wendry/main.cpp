#include <QApplication>

#include "common/mStartup.h"
#include "wendry/frmMain.h"
#include "platform/instance/instance.h"
#include "wendry/cWendryProgram.h"
#include "wendry/mBatch.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    wendry::cWendryProgram program;
    QApplication::setApplicationName(program.ProgramTitle());
    program.Arguments = QApplication::arguments().mid(1);
    program.ProgramEnded = [] { QCoreApplication::quit(); };
    // The launcher brings the program it started forward by its process id.
    platform::instance::ProcessListener listener;
    Main(program);
    listener.setWindow(program.MainWindow());
    const int status = QApplication::exec();
    // A batch job that failed says so to the script that ran it.
    return status != 0 ? status : wendry::BatchExitStatus();
}
