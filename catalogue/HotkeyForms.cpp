/*
 * Rewrites hotkey text by plain string work, keeping nothing between calls. A host key is cut at
 * its first plus sign into modifier letters and a key, then rebuilt with the internal form's
 * modifier words in front. A separate function swaps key names between two lists, pairing them by
 * position.
 */
#include "catalogue/HotkeyForms.h"

namespace {

using namespace hotkeyforms;

// Stands for the "+" of the key name OEM_+ while the host form is taken apart.
const QString kOemPlus = QStringLiteral("OEM_+");
// Holds no "+", so the search for the separator passes over it: "C+OEM_+" becomes "C+OEM_cm_" and
// splits into "C" and "OEM_cm_".
const QString kOemPlusStandIn = QStringLiteral("OEM_cm_");

} // namespace

namespace hotkeyforms {

bool Contains(const QString& text, const QString& part)
{
    return text.contains(part, Qt::CaseInsensitive);
}

QString TrimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

bool IsKeypadSign(const QString& key)
{
    return key == QLatin1String("+") || key == QLatin1String("-") || key == QLatin1String("*")
        || key == QLatin1String("/");
}

} // namespace hotkeyforms

QString HostKeyToInternalHotkey(const QString& strHostKey, bool blnWin)
{
    QString text = strHostKey;
    const bool oemPlus = Contains(text, kOemPlus);
    if (oemPlus)
        text.replace(kOemPlus, kOemPlusStandIn, Qt::CaseInsensitive);

    QString modifiers;
    QString key;
    // The first plus separates, so "C++" gives "C" and "+" and ends as "Ctrl + Num +". A plus at
    // position 0 belongs to the key.
    const qsizetype plus = text.indexOf(QLatin1Char('+'));
    if (plus < 0) {
        key = text;
    } else if (plus == 0) {
        key = TrimSpaces(text);
    } else {
        modifiers = TrimSpaces(text.left(plus));
        key = TrimSpaces(text.mid(plus + 1));
    }
    if (blnWin)
        modifiers += QLatin1Char('W');
    if (IsKeypadSign(key))
        key = kNum + QLatin1Char(' ') + key;

    QString result;
    // Testing the letters in a set order makes "SC+F5" and "CS+F5" both give "Ctrl + Shift + F5".
    if (Contains(modifiers, QStringLiteral("C")))
        result += kCtrl;
    if (Contains(modifiers, QStringLiteral("A")))
        result += kAlt;
    if (Contains(modifiers, QStringLiteral("S")))
        result += kShift;
    if (Contains(modifiers, QStringLiteral("W")))
        result += kWin;
    result += key;
    if (oemPlus)
        result.replace(kOemPlusStandIn, kOemPlus, Qt::CaseInsensitive);
    return result;
}

QString ReplaceKeyNames(QString text, const QStringList& from, const QStringList& to)
{
    qsizetype searchStart = 0;
    for (qsizetype i = 0; i < from.size() && i < to.size(); ++i) {
        // An empty replacement would delete the key's name from the text.
        if (from[i].isEmpty() || to[i].isEmpty())
            continue;
        const qsizetype found = text.indexOf(from[i], searchStart, Qt::CaseInsensitive);
        if (found < 0)
            continue;
        text.replace(from[i], to[i], Qt::CaseInsensitive);
        // With PgUp found at 7 in "Ctrl + PgUp" and a four-letter replacement, the next search
        // starts at 11, the end of the text.
        searchStart = found + to[i].size();
    }
    return text;
}

