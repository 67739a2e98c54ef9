#pragma once

#include <QString>

#include <optional>

// Numbers read from settings texts.

// The number a text begins with (blanks before it skipped; a sign, ASCII
// digits and decimals), unrounded; nothing when it begins with no digit.
std::optional<double> LeadingNumber(const QString& text);

// The whole text (blanks at its ends allowed) as a 32-bit whole number,
// rounded to the nearest with a half to the even one; nothing when it is not
// a number or lies outside the 32-bit range.
std::optional<int> WholeNumber(const QString& text);
// The same for a number.
std::optional<int> WholeNumber(double number);

// A piece of a stored window position (the twips with one digit appended) as
// twips, unrounded; nothing when it begins with no number or its twips do not
// fit 32 bits, which would put the window nowhere.
std::optional<double> StoredPositionTwips(const QString& piece);
