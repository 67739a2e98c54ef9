/*
 * Takes "name=value" lines apart, puts them together again, and splits whole texts into lines.
 * SplitLine cuts at the "=" and leaves the trimming to TrimLineParts; GetLineKey and GetLineValue
 * copy one side of its result. The two quoting functions work the other way: they add the pair of
 * double quotes that TrimLineParts takes off. LinesWithValues edits a section's lines without
 * touching those it was not asked about.
 */
#include "common/mCommonSubsLines.h"

#include "platform/ini/profile.h"

#include <QHash>

namespace {

const QChar kQuote = QLatin1Char('"');

// What the INI read trims from the ends of names and values.
bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// What the host's command lists trim from their texts: spaces only.
QString TrimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    // For a text of spaces only, begin has reached end and the result is empty.
    return text.mid(begin, end - begin);
}

} // namespace

QString QuoteValueIfNeeded(const QString& strValue)
{
    // front() and back() below need at least one character.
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
    // The text "a" with its quotes becomes ""a"", from which a read takes one pair and gives "a"
    // with its quotes back.
    if (enclosed || blankAtEnd)
        return kQuote + strValue + kQuote;
    return strValue;
}

QString QuoteValueExactly(const QString& strValue)
{
    if (strValue.isEmpty())
        return strValue;
    // A lone quote is no pair, so it stays bare.
    const bool enclosed = strValue.size() >= 2 && strValue.front() == strValue.back()
        && (strValue.front() == kQuote || strValue.front() == QLatin1Char('\''));
    // The read trims the vertical tab as well.
    const auto blank = [](QChar c) { return IsBlank(c) || c == QLatin1Char('\v'); };
    if (enclosed || blank(strValue.front()) || blank(strValue.back()))
        return kQuote + strValue + kQuote;
    return strValue;
}

// On false neither output is touched. On true both are views into strLine's text, which must
// outlive them.
bool SplitLine(QStringView strLine, QStringView& strKey, QStringView& strValue)
{
    // Only the first "=" cuts: "a=b=c" gives "a" and "b=c".
    const qsizetype eq = strLine.indexOf(QLatin1Char('='));
    if (eq < 0)
        return false;
    strKey = strLine.left(eq);
    strValue = strLine.sliced(eq + 1);
    TrimLineParts(strKey, strValue);
    return true;
}

void TrimLineParts(QStringView& strKey, QStringView& strValue)
{
    const auto trim = [](QStringView text) {
        while (!text.isEmpty() && IsBlank(text.front()))
            text = text.sliced(1);
        while (!text.isEmpty() && IsBlank(text.back()))
            text.chop(1);
        return text;
    };
    strKey = trim(strKey);
    strValue = trim(strValue);
    // The quotes go after the trimming, so blanks outside them are lost and blanks inside them are
    // kept. Only one pair is taken off.
    if (strValue.size() >= 2 && strValue.front() == kQuote && strValue.back() == kQuote)
        strValue = strValue.sliced(1, strValue.size() - 2);
}

QStringList LinesWithValues(const QStringList& lines, const std::vector<std::pair<QString, QString>>& values)
{
    QHash<QString, qsizetype> wanted; // folded name -> its pair
    // Names are expected once each, ignoring case: the index holds a single pair for a folded
    // name.
    for (qsizetype i = 0; i < qsizetype(values.size()); ++i)
        wanted.insert(values[std::size_t(i)].first.toCaseFolded(), i);
    QStringList out;
    out.reserve(lines.size() + qsizetype(values.size()));
    std::vector<bool> placed(values.size(), false);
    for (const QString& line : lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QStringView name = equals < 0 ? QStringView() : platform::profile::withoutBlanks(QStringView(line).first(equals));
        // A line without "=" or with a blank name matches nothing and is copied as it is.
        const auto hit = name.isEmpty() ? wanted.constEnd() : wanted.constFind(name.toString().toCaseFolded());
        if (hit == wanted.constEnd()) {
            out << line;
            continue;
        }
        const std::pair<QString, QString>& value = values[std::size_t(*hit)];
        // Null and empty differ: null drops the line, while an empty value writes "name=".
        if (value.second.isNull())
            continue;
        // A later line of the name is no key the host reads: it stays.
        if (placed[std::size_t(*hit)]) {
            out << line;
            continue;
        }
        placed[std::size_t(*hit)] = true;
        // Everything up to the "=" is kept, blanks included: " Key =1" set to 2 becomes " Key =2".
        // The value goes in as given, so any quoting must be done before the call.
        out << line.left(equals + 1) + value.second;
    }
    // Pairs that found no line are appended in the order of `values`; a null one has nothing to
    // append.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (!placed[i] && !values[i].second.isNull())
            out << values[i].first + QLatin1Char('=') + values[i].second;
    return out;
}

QString GetLineKey(const QString& strLine)
{
    QStringView key, value;
    return SplitLine(strLine, key, value) ? key.toString() : QString();
}

QString GetLineValue(const QString& strLine)
{
    QStringView key, value;
    return SplitLine(strLine, key, value) ? value.toString() : QString();
}

QString RemoveQuotes(const QString& strText)
{
    if (strText.size() >= 2 && strText.startsWith(kQuote) && strText.endsWith(kQuote))
        return strText.mid(1, strText.size() - 2);
    return strText;
}

QStringList SplitTextLines(const QString& strText, LineEndRule rule)
{
    if (strText.isEmpty())
        return rule == LineEndRule::Decoded ? QStringList() : QStringList(QString());
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < strText.size(); ++i) {
        const QChar c = strText.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines << strText.mid(start, i - start);
        // Steps over the LF of a CR LF, which would otherwise end a second, empty line.
        if (c == QLatin1Char('\r') && i + 1 < strText.size() && strText.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // For "a" followed by CR LF, start is now 3, the text's size: Decoded adds an empty second
    // line, LineByLine stops at "a".
    if (start < strText.size() || rule == LineEndRule::Decoded)
        lines << strText.mid(start);
    return lines;
}

QString GetCategoryCaption(const QString& lineText)
{
    // Without a "[" indexOf gives -1, so the search starts at 0.
    qsizetype start = lineText.indexOf(QLatin1Char('[')) + 1;
    while (start < lineText.size() && lineText.at(start) == QLatin1Char('_'))
        ++start;
    const QString rest = lineText.mid(start);
    qsizetype end = rest.indexOf(QLatin1Char(']'));
    if (end < 0)
        return {};
    // In "[____File____]=0" the rest is "File____]=0" with end at 8, which moves back to 4 and
    // leaves "File". Between brackets that hold only "_", end is 0 at once and the caption is
    // empty.
    while (end > 0 && rest.at(end - 1) == QLatin1Char('_'))
        --end;
    return TrimSpaces(rest.left(end));
}
