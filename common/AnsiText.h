#pragma once

#include <QByteArray>
#include <QString>

// Host files without a byte-order mark are ANSI text in the system's code
// page, the same one the INI access reads them in.
QString AnsiToString(const QByteArray& bytes);
