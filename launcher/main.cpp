/*
 * Sets up the Qt application and runs its event loop unless launcher::Main() returns null.
 */
#include <QApplication>

#include "launcher/Module1.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(launcher::AppTitle);
    if (!launcher::Main())
        return 0; // another instance runs
    return QApplication::exec();
}
