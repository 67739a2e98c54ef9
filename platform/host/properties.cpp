/*
 * Hands a Windows-form path to the installed handler or, without one, sends it as a file URL to
 * the desktop's file manager over the session D-Bus.
 */
#include "platform/host/properties.h"

#include "platform/core/paths.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QUrl>

namespace platform::host {

namespace {

std::function<void(const QString&)>& Handler()
{
    // Built on the first call and returned by reference, so the setter and the sender share one
    // object.
    static std::function<void(const QString&)> handler;
    return handler;
}

} // namespace

void showItemProperties(const QString& windowsPath)
{
    if (Handler()) {
        // The handler gets the path unconverted, before any step that could drop the request.
        Handler()(windowsPath);
        return;
    }
    const Result<QString> host = platform::toHostPath(windowsPath);
    if (!host)
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItemProperties"));
    call << QStringList{QUrl::fromLocalFile(*host).toString()} << QString();
    // Sent without waiting for the answer.
    (void)bus.send(call); // the result is ignored: the desktop may have no file manager
}

void setItemPropertiesHandler(std::function<void(const QString& windowsPath)> handler)
{
    Handler() = std::move(handler);
}

} // namespace platform::host
