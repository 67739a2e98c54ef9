#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

// Helpers for key=value lines and for values stored in INI files. A blank is
// a space or a tab: what the INI read trims from names and values.

// The value as WriteValue stores it: wrapped in double quotes when the INI
// read would otherwise strip something from it (a blank at either end, or an
// enclosing pair of double or single quotes). Empty values and values beginning with two
// double quotes are returned unchanged.
QString QuoteValueIfNeeded(const QString& strValue);
// The value as a line must hold it for the INI read to give it back exactly:
// wrapped in one more pair of double quotes whenever the read would strip
// something (a blank at either end, an enclosing pair of double or single
// quotes), also when it begins with two double quotes. For a text the user
// typed, which no writer quoted before.
QString QuoteValueExactly(const QString& strValue);

// A section's "name=value" lines with some keys set or dropped, for a writer
// that hands the section writer its lines as read and as they should be:
// each pair's name (ignoring case) gets the value in the first line of that
// name, which keeps its own spelling of the name ("name=value" appended when
// no line holds it); a null value drops every line of the name, since the
// host would read the next. Every other line stays as it is. The result is
// always a list of its own, also when nothing changes: the section writer
// then looks whether the file's section still is as read.
QStringList LinesWithValues(const QStringList& lines, const std::vector<std::pair<QString, QString>>& values);

// GetLineKey and GetLineValue in one pass, as views of the line, for a
// reader of tens of thousands of lines; false when the line holds no "=".
bool SplitLine(QStringView strLine, QStringView& strKey, QStringView& strValue);
// What SplitLine makes of the two sides of a line already cut at its "=":
// for a reader handed names and values apart.
void TrimLineParts(QStringView& strKey, QStringView& strValue);

// The text before the first "=", blanks trimmed; empty text when the line
// holds no "=".
QString GetLineKey(const QString& strLine);

// The text after the first "=", blanks trimmed, then RemoveQuotes; empty text
// when the line holds no "=".
QString GetLineValue(const QString& strLine);

// The text without its first and last character when it has at least two
// characters and both are double quotes; else unchanged.
QString RemoveQuotes(const QString& strText);

// How a text's last line end counts, by the way its file was read.
enum class LineEndRule {
    // Decoded whole (UTF-8): a final line end opens an empty last line, and
    // an empty text has no lines.
    Decoded,
    // Read line by line (ANSI): a final line end closes the last line, and an
    // empty text is one empty line.
    LineByLine,
};

// The text's lines. CR LF, a lone LF and a lone CR each end a line, so files
// saved on any system read alike.
QStringList SplitTextLines(const QString& strText, LineEndRule rule);

// The caption of a category line: the text between "[" (the start when there
// is none) and the first "]" after it, without the runs of "_" inside the
// brackets and the spaces at its ends. "[____File____]=0" gives "File",
// "[__My_Cat__]" "My_Cat"; without a "]" the caption is empty.
QString GetCategoryCaption(const QString& lineText);
