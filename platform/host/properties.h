#pragma once

#include <QString>

#include <functional>

namespace platform::host {

// Asks the desktop's file manager to show the properties of a file or folder
// (Windows form) through its freedesktop interface. Nothing is awaited or
// reported: without a file manager that answers, nothing shows.
void showItemProperties(const QString& windowsPath);

// Tests see the requests here instead; an empty handler restores the desktop.
void setItemPropertiesHandler(std::function<void(const QString& windowsPath)> handler);

} // namespace platform::host
