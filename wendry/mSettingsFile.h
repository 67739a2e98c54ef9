#pragma once

#include <QString>

#include "platform/core/result.h"

namespace wendry {

class cSectionsData;

// Whether a file can be Wendry's main settings file: it is there, a regular
// file, readable, and either empty or holding one of the host's settings
// sections ([Configuration], [Layout], [Left], [Right] or a history
// section). The failure names the file and says why, so that a wrong file
// (a bar, a pipe, garbage) is refused before it becomes the document.
platform::Result<> CheckSettingsFile(const QString& strPath, const cSectionsData& sections);

// The same for the FTP settings file, whose sections are the user's own
// connections: only that it is a readable regular file. An empty path
// (no FTP settings file) passes.
platform::Result<> CheckFtpSettingsFile(const QString& strPath);

} // namespace wendry
