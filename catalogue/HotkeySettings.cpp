/*
 * Turns raw setting texts into the form used for display, with a default where a value cannot
 * serve. The separator is cut into words at blanks, and each word is checked against the parts a
 * hotkey can consist of. Only the word list is kept between calls.
 */
#include "catalogue/HotkeySettings.h"

namespace {

bool IsDigits(const QString& text)
{
    // The loop below would let an empty text pass as digits.
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// A word that can stand between blanks in a hotkey field: a part of one
// hotkey in the internal form, or a key name.
bool IsHotkeyWord(const QString& word)
{
    // Built at the first call and then kept; the gray key names come from the shared English list.
    static const QStringList parts = [] {
        QStringList list = {QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Shift"),
                            QStringLiteral("Win"), QStringLiteral("Num"), QStringLiteral("+"),
                            QStringLiteral("-"), QStringLiteral("*"), QStringLiteral("/"),
                            QStringLiteral("Pause")};
        list += EnglishGrayKeyList.split(QLatin1Char('|'));
        return list;
    }();
    if (parts.contains(word, Qt::CaseInsensitive))
        return true;
    // Letters and digits, F1 to F24 and the OEM_ keys.
    if (word.size() == 1 && word.at(0).isLetterOrNumber())
        return true;
    if (word.size() >= 2 && word.startsWith(QLatin1Char('F'), Qt::CaseInsensitive) && IsDigits(word.mid(1)))
        return true;
    return word.startsWith(QLatin1String("OEM_"), Qt::CaseInsensitive);
}

} // namespace

QString PaddedMultiHotkeySeparator(const QString& strValue)
{
    const QString fallback = QStringLiteral(" = ");
    const QString value = strValue.trimmed();
    if (value.isEmpty())
        return fallback;
    const QStringList words = value.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // One word foreign to hotkeys is enough to keep the value: "+ |" gives " + | ", while "+" or
    // "Ctrl +" falls back to " = ".
    bool allHotkeyWords = true;
    for (const QString& word : words)
        allHotkeyWords = allHotkeyWords && IsHotkeyWord(word);
    if (allHotkeyWords)
        return fallback;
    return QLatin1Char(' ') + value + QLatin1Char(' ');
}

QString UndefinedHotkeyFromSetting(const QString& strValue)
{
    // Trimming comes first, so a value of blanks alone counts as empty.
    const QString value = strValue.trimmed();
    return value.isEmpty() ? QStringLiteral("---") : value;
}
