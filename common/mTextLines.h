#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Reading host text files: the plain reader, and the line reader of the
// editors that read files whose encoding the host's language decides
// (command translations, main-menu files).

// True when the file is at least 3 bytes long and begins with EF BB BF
// (false when it cannot be read).
bool HasUtf8Bom(const QString& strPath);
QString Utf8ToString(const QByteArray& bytes);
// The file's lines from index 0: ReadTextLinesUtf8Aware with the UTF-8 flag
// off, so a file without a byte-order mark is ANSI. CR LF, a lone LF and a
// lone CR each end a line. A missing or unreadable file gives no lines.
QStringList ReadTextFileLines(const QString& strPath);

// The file's lines from index 0:
//   - a file beginning with the UTF-8 byte-order mark is UTF-8 (the mark
//     dropped) and *hadUtf8Mark becomes true;
//   - a file beginning with the UTF-16 LE mark is UTF-16 LE;
//   - any other file is UTF-8 when useUtf8 is set (the caller's "the host
//     language is UTF-8" flag), else ANSI in the system's code page.
// CR LF, a lone LF and a lone CR each end a line. In UTF-8 a final line end
// opens an empty last line and an empty text has no lines; otherwise a final
// line end closes the last line and an empty file is one empty line. A missing
// or unreadable file gives no lines. hadUtf8Mark may be null; it is set to
// false for every file without the UTF-8 mark.
QStringList ReadTextLinesUtf8Aware(const QString& fileName, bool useUtf8, bool* hadUtf8Mark = nullptr);

// How a text file read by ReadTextLinesDetailed was encoded, so that an editor
// can write it back the same way.
enum class TextFileEncoding {
    Ansi,       // no mark, the system's code page
    Utf8,       // no mark, taken as UTF-8 because the caller asked for it
    Utf8Bom,    // EF BB BF
    Utf16LeBom, // FF FE
};

struct TextFileLines {
    QStringList lines;
    TextFileEncoding encoding = TextFileEncoding::Ansi;
};

// ReadTextLinesUtf8Aware with the file's encoding, and the reason when the
// file cannot be read (missing, not a file, no permission): nullopt and
// *error naming the file.
std::optional<TextFileLines> ReadTextLinesDetailed(const QString& fileName, bool useUtf8, QString* error = nullptr);

// True when the host's language file declares the UTF-8 code page: [Configuration]
// LanguageIni of the host settings file in use (through the program's Profile;
// a bare name lies in the host folder's "Language\", the path is expanded),
// whose first line beginning with "codepage" has the value 65001 or "$FDE9"
// (any case). False for every failure: no key, no file, no such line. The file
// is read anew at every call.
bool IsHostLanguageUtf8();
