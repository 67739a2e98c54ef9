#include <QApplication>

#include "common/mStartup.h"
#include "drusk/DruskProgram.h"
#include "common/mInstanceListener.h"
#include "platform/core/memory.h"

int main(int argc, char** argv)
{
    // A menu of many items is many small pieces: measured, the heap set-up
    // halves the time to open one.
    platform::prepareHeapForLargeDocuments();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvane TC Drusk"));
    drusk::Program program(drusk::CommandLineDocument(QApplication::arguments().mid(1)));
    Main(program);
    const auto listener = ListenForLauncher(program);
    return QApplication::exec();
}
