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

// Characters as messages name them: "Ж (U+0416), 😀 (U+1F600)".
QString CodePointList(const QString& characters);

// Before characters the code page lacks are written as "?": names them and
// the file (strWhat) and asks; true for OK, and at once when none is
// missing.
bool ConfirmAnsiLoss(const QString& unencodable, const QString& strWhat, const QString& strTitle = QString());
