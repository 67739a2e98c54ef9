#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <vector>

#include "common/mSequenceMatch.h"
#include "common/mTextLines.h"

// A menu file as the lines of bytes it holds, so that a save can keep every
// line the user did not change exactly as it was, and the line-level
// matching the save builds on.
namespace drusk {

// One line: its bytes without the line end, and the end as it stood
// (CR LF, LF, CR, or nothing for a last line without one), in the file's
// encoding.
struct RawLine {
    QByteArray Bytes;
    QByteArray End;
    QByteArray Whole() const { return Bytes + End; }
};

struct MenuFileLines {
    TextFileEncoding Encoding = TextFileEncoding::Ansi;
    QByteArray Mark; // the byte-order mark as it stood, empty without one
    std::vector<RawLine> Lines;
};

// Splits a file's bytes: a UTF-8 or UTF-16 LE mark decides the encoding,
// else UTF-8 when useUtf8 is set, else ANSI. CR LF, a lone LF and a lone CR
// each end a line (in UTF-16 LE by code units).
MenuFileLines SplitMenuFile(const QByteArray& bytes, bool useUtf8);
// The bytes again: the mark and every line with its end.
QByteArray JoinMenuFile(const MenuFileLines& file);

QString DecodeMenuText(const QByteArray& bytes, TextFileEncoding encoding);
// A line's text in the file's encoding, the code page looked up once: a
// reader decodes line by line instead of holding every line's text at once.
std::function<QString(const QByteArray&)> MenuLineDecoder(TextFileEncoding encoding);
// Text in the encoding; for ANSI the characters the code page lacks become
// "?" and are added to *unencodable.
QByteArray EncodeMenuText(const QString& text, TextFileEncoding encoding, QString* unencodable);

// The line end most used in the lines ("\r\n", "\n" or "\r"); CR LF on a tie
// and when no line has an end.
QString MostUsedLineEnd(const MenuFileLines& file);

// The matcher lives in common; the menu file reader keeps its name here.
using ::MatchSequences;

} // namespace drusk
