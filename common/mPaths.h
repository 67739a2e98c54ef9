#pragma once

#include <QString>

// Helpers for Windows-form paths and files.

QString AddBackslash(const QString& strPath);
QString RemoveBackslash(const QString& strPath);
// The text after the last backslash; the whole text when it holds none.
QString GetFileNameFromPath(const QString& strPath);
// The text up to and including the last backslash; the whole text when it holds none.
QString GetFolderFromPath(const QString& strPath);
// Without the file name's extension; a dot in a folder name is no extension.
QString RemoveExtension(const QString& strPath);
// The file name's extension without its dot; empty text when it has none.
QString GetFileExtension(const QString& strPath);
// True when a file or folder of that name exists.
bool FileExists(const QString& strPath);
// The private temporary folder with a trailing backslash; empty text when it
// cannot be made.
QString GetTempFolder();
