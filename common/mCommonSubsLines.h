#pragma once

#include <QString>

// Helpers for key=value lines and for values stored in INI files. A blank is
// a space or a tab: what the INI read trims from names and values.

// The value as WriteValue stores it: wrapped in double quotes when the INI
// read would otherwise strip something from it (a blank at either end, or an
// enclosing pair of double or single quotes). Empty values and values beginning with two
// double quotes are returned unchanged.
QString QuoteValueIfNeeded(const QString& strValue);

// The text before the first "=", blanks trimmed; empty text when the line
// holds no "=".
QString GetLineKey(const QString& strLine);

// The text after the first "=", blanks trimmed, then RemoveQuotes; empty text
// when the line holds no "=".
QString GetLineValue(const QString& strLine);

// The text without its first and last character when it has at least two
// characters and both are double quotes; else unchanged.
QString RemoveQuotes(const QString& strText);
