#pragma once

#include <QString>

// The suite's version as the programs show it: major, ".", then minor and
// revision run together (1.2.3 gives "1.23").
QString GetAppVersion();
