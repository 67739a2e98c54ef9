#include "common/mCommonSubsLines.h"

namespace {

const QChar kQuote = QLatin1Char('"');

// What the INI read trims from the ends of names and values.
bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && IsBlank(text.at(begin)))
        ++begin;
    while (end > begin && IsBlank(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

} // namespace

QString QuoteValueIfNeeded(const QString& strValue)
{
    if (strValue.isEmpty())
        return strValue;
    // Already quoted by its writer: the read strips the outer pair, as intended.
    if (strValue.startsWith(QStringLiteral("\"\"")))
        return strValue;
    // The read strips a pair of single quotes as well; a pair of double
    // quotes around them keeps them.
    const bool enclosed = (strValue.startsWith(kQuote) && strValue.endsWith(kQuote))
        || (strValue.size() >= 2 && strValue.startsWith(QLatin1Char('\'')) && strValue.endsWith(QLatin1Char('\'')));
    const bool blankAtEnd = IsBlank(strValue.front()) || IsBlank(strValue.back());
    if (enclosed || blankAtEnd)
        return kQuote + strValue + kQuote;
    return strValue;
}

QString GetLineKey(const QString& strLine)
{
    const qsizetype eq = strLine.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {};
    return TrimBlanks(strLine.left(eq));
}

QString GetLineValue(const QString& strLine)
{
    const qsizetype eq = strLine.indexOf(QLatin1Char('='));
    if (eq < 0)
        return {};
    return RemoveQuotes(TrimBlanks(strLine.mid(eq + 1)));
}

QString RemoveQuotes(const QString& strText)
{
    if (strText.size() >= 2 && strText.startsWith(kQuote) && strText.endsWith(kQuote))
        return strText.mid(1, strText.size() - 2);
    return strText;
}
