#pragma once

#include <QByteArray>
#include <QString>

// Host files without a byte-order mark are ANSI text. The code page is the
// Western one (windows-1252) until the platform layer's code-page setting
// takes its place.
QString AnsiToString(const QByteArray& bytes);
