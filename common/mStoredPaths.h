#pragma once

#include <QString>

// Stored path -> real path: "kelvaro:\" (any case) is the program folder;
// otherwise "%Commander_Path%" (any case) becomes the current host folder and
// environment variables are expanded.
QString ExpandPath(const QString& strPath);

// Real path -> stored path, as the UnExpandPaths flags ask.
QString UnExpandPath(const QString& strPath);

// A path from the program's command line: stored-path forms expanded, a host
// path (one that begins with "/") put in Windows form.
QString CommandLinePath(const QString& strValue);
