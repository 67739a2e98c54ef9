/*
 * Reads numbers from settings texts without trusting their form: one reader accepts a number
 * followed by other text, the other needs the whole text to be a number, and the window position
 * reader combines the two.
 */
#include "common/NumberText.h"

#include <cmath>
#include <limits>

namespace {

bool IsAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

} // namespace

std::optional<double> LeadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t.at(end) == QLatin1Char('-') || t.at(end) == QLatin1Char('+')))
        ++end;
    qsizetype digits = 0;
    while (end < t.size() && IsAsciiDigit(t.at(end))) {
        ++end;
        ++digits;
    }
    if (end < t.size() && t.at(end) == QLatin1Char('.')) {
        ++end;
        while (end < t.size() && IsAsciiDigit(t.at(end))) {
            ++end;
            ++digits;
        }
    }
    // Digits on either side of the point count, so ".5" is a number but "-" and "." are not.
    // Exponents are not read: "1e3" gives 1.
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double n = t.left(end).toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

std::optional<int> WholeNumber(const QString& text)
{
    bool ok = false;
    const double n = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return WholeNumber(n);
}

std::optional<int> WholeNumber(double number)
{
    // NaN would slip through the range comparisons below, and converting it to int is undefined.
    if (!std::isfinite(number))
        return std::nullopt;
    const double rounded = std::nearbyint(number);
    if (rounded < std::numeric_limits<int>::min() || rounded > std::numeric_limits<int>::max())
        return std::nullopt;
    return static_cast<int>(rounded);
}

std::optional<double> StoredPositionTwips(const QString& piece)
{
    const std::optional<double> n = LeadingNumber(piece);
    // WholeNumber serves only as the range check; "12345" still gives 1234.5.
    if (!n || !WholeNumber(*n / 10))
        return std::nullopt;
    return *n / 10;
}
