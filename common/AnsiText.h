#pragma once

#include <QByteArray>
#include <QString>

// Host files without a byte-order mark are ANSI text in the system's code
// page, the same one the INI access reads them in.
QString AnsiToString(const QByteArray& bytes);

// The text in the system's code page. Characters the code page cannot hold
// become "?" and are named, each once, in *unencodable (empty when every
// character fits), so that a caller can warn before it writes them.
QByteArray StringToAnsi(const QString& text, QString* unencodable);

// The name of the system's code page for messages ("windows-1252").
QString AnsiCodePageName();
