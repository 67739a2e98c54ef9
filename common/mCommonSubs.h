#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class ProgramServices;

// The suite settings file's default name, in the program folder.
inline const QString DefaultSettingsFileName = QStringLiteral("orvane tc editors.ini");
// Where the suite keeps the settings file's location (value IniFileName).
inline const QString SuiteRegistryKey = QStringLiteral("HKEY_CURRENT_USER\\Software\\Orvane_TC_Editors\\Common");

// ---- Start-up and stored paths ----------------------------------------------

// The program's entry: notes the kind of system, creates the program's table
// of built-in texts and loads the hidden loader window, which shows the main
// window. Returns at once; the program then runs on its window events.
void Main(ProgramServices& program);

// First step of the main window's load: the not-found marker, screen metrics,
// quote texts and the suite settings file.
void InitializeGlobals();

void DetectWindowsNT();

// Sets the scroll-bar width, the program folder and the suite settings file
// path. Never fails: the fallback is the default file in the program folder.
void LocateSettingsFile();

// Stored path -> real path: "kelvaro:\" (any case) is the program folder;
// otherwise "%Commander_Path%" (any case) becomes the current host folder and
// environment variables are expanded.
QString ExpandPath(const QString& strPath);

// Real path -> stored path, as the UnExpandPaths flags ask.
QString UnExpandPath(const QString& strPath);

// Last step of the main window's unload: unloads the shared windows and
// releases the shared objects.
void UnloadCommonObjects();

// The screen's twips per pixel as a whole number (15 at 96 dots per inch).
int ScreenTwipsPerPixel(Qt::Orientation orientation);

// ---- Paths, files and text files --------------------------------------------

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
// Major, ".", then minor and revision run together: 1.2.3 gives "1.23".
QString GetAppVersion();
// True when the file is at least 3 bytes long and begins with EF BB BF
// (false when it cannot be read).
bool HasUtf8Bom(const QString& strPath);
QString Utf8ToString(const QByteArray& bytes);
// The file's lines from index 0: ReadTextLinesUtf8Aware (mTextLines.h) with
// the UTF-8 flag off, so a file without a byte-order mark is ANSI. CR LF, a
// lone LF and a lone CR each end a line. A missing or unreadable file gives
// no lines.
QStringList ReadTextFileLines(const QString& strPath);
