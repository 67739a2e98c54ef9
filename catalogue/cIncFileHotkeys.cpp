// The hotkey text forms of the command catalogue.
#include "catalogue/CatalogueOwner.h"
#include "catalogue/HotkeyForms.h"
#include "catalogue/HotkeySettings.h"
#include "catalogue/cIncFile.h"
#include "common/mLanguage.h"

namespace {

using namespace hotkeyforms;

} // namespace

// Has to run before display texts are made, and again after a change of language: the words are
// copies, and they are empty until the first call.
void cIncFile::UpdateLocalizedConstants()
{
    m_GrayKeys = GetResourceString(430);
    mstrCtrlWord = GetResourceString(404).trimmed();
    mstrAltWord = GetResourceString(405).trimmed();
    mstrShiftWord = GetResourceString(406).trimmed();
    mstrWinWord = GetResourceString(416).trimmed();
    mstrNumWord = GetResourceString(411).trimmed();
}

QString cIncFile::HostKeyToHotkey(const QString& strHostKey, bool blnWin) const
{
    return HostKeyToInternalHotkey(strHostKey, blnWin);
}

QString cIncFile::HotkeyToHostKey(const QString& strHotkey) const
{
    QString text = strHotkey;
    QString letters;
    // The order of this table is the order of the letters in the host key. Win has no letter,
    // because the section tells it.
    const std::pair<const QString*, const char*> words[] = {{&kCtrl, "C"}, {&kAlt, "A"}, {&kShift, "S"}, {&kWin, ""}};
    for (const auto& [word, letter] : words)
        if (Contains(text, *word)) {
            text.remove(*word, Qt::CaseInsensitive);
            letters += QLatin1String(letter);
        }
    // "Ctrl + Num +" has become "Num +" by now; without "Num " the sign "+" remains, and with its
    // letter the host key is "C++".
    if (Contains(text, kNum))
        text.remove(kNum + QLatin1Char(' '), Qt::CaseInsensitive);
    // The plus sign joins letters to a key, so "Win + F5", which yields no letter, becomes plain
    // "F5".
    if (!letters.isEmpty())
        text = letters + QLatin1Char('+') + text;
    return TrimSpaces(text);
}

QString cIncFile::CreateHotkey(const QString& strHotkey, int lngCtrl, int lngAlt, int lngShift, int lngWin) const
{
    // The modifiers are added in one fixed order, so the same ticks give the same text, which
    // comparisons of hotkeys rely on.
    QString result;
    if (lngCtrl == 1)
        result += kCtrl;
    if (lngAlt == 1)
        result += kAlt;
    if (lngShift == 1)
        result += kShift;
    if (lngWin == 1)
        result += kWin;
    // The "Num " prefix marks a sign as a keypad key; HotkeyToHostKey removes it again and
    // FormatHotkey looks for it.
    return result + (IsKeypadSign(strHotkey) ? kNum + QLatin1Char(' ') + strHotkey : strHotkey);
}

QString cIncFile::ReverseHotkey(const QString& strHotkey) const
{
    const QString& separator = m_Owner.DisplaySettings().MultiHotkeySeparator;
    // Unlike DisplayHotkeyText, this localizes only the modifier words; the key keeps its English
    // name.
    if (!Contains(strHotkey, separator))
        return FormatHotkey(strHotkey);
    QStringList values = strHotkey.split(separator, Qt::KeepEmptyParts, Qt::CaseInsensitive);
    for (QString& value : values)
        value = FormatHotkey(value);
    return values.join(separator);
}

QString cIncFile::DisplayHotkeyText(const QString& strHotkeys) const
{
    // Each value's key is localized by itself: localizing the whole formatted
    // text would find modifier words inside the localized ones ("Alt" inside
    // "Umschalt").
    const QString& separator = m_Owner.DisplaySettings().MultiHotkeySeparator;
    // A field with a single value splits into a list of one, so it needs no case of its own.
    QStringList values = strHotkeys.split(separator, Qt::KeepEmptyParts, Qt::CaseInsensitive);
    for (QString& value : values)
        value = FormatHotkey(value, true);
    return values.join(separator);
}

QString cIncFile::FormatHotkey(const QString& strHotkey, bool blnLocalizeKey) const
{
    const CatalogueDisplaySettings& settings = m_Owner.DisplaySettings();
    // The marker for no hotkey is not a key: it goes back untouched, without modifier search or
    // translation.
    if (strHotkey.compare(settings.UndefinedHotkey, Qt::CaseInsensitive) == 0)
        return strHotkey;
    auto [present, key] = SplitHotkeyModifiers(strHotkey);
    if (blnLocalizeKey) {
        // Only the word is exchanged: mid starts at the blank after "Num", so the blank and the
        // sign stay as they are.
        if (key.startsWith(kNum + QLatin1Char(' '), Qt::CaseInsensitive))
            key = mstrNumWord + key.mid(kNum.size());
        else
            key = TranslateGrayKeys(key);
    }
    const QString modifiers = OrderModifierWords(present);
    if (settings.ReverseOrderHotkey == 0)
        return modifiers + key;
    if (modifiers.isEmpty())
        return key;
    // The modifier text ends with a separator, which has to go when the key stands first: with " +
    // " as separator, "Ctrl + Shift + " and "F5" give "F5 + Ctrl + Shift". qMin keeps the count
    // within the text, as chopped requires.
    return key + settings.ModifiersSeparator + modifiers.chopped(qMin(modifiers.size(), settings.ModifiersSeparator.size()));
}

// The modifiers are kept as flags, not as localized words searched again in
// a text: a word inside another ("Alt" inside "Umschalt") would otherwise
// show a modifier the hotkey does not hold.
std::pair<cIncFile::ModifierSet, QString> cIncFile::SplitHotkeyModifiers(const QString& strHotkey) const
{
    QString key = strHotkey;
    ModifierSet modifiers{};
    // The positions 0 to 3 are shared with ModifierSet, the localized words in OrderModifierWords
    // and the numbers in ModifiersKeySequence; they must change together.
    const QString* english[] = {&kCtrl, &kAlt, &kShift, &kWin};
    for (int i = 0; i < 4; ++i)
        if (Contains(key, *english[i])) {
            modifiers[i] = true;
            key.remove(*english[i], Qt::CaseInsensitive);
        }
    return {modifiers, key};
}

QString cIncFile::OrderModifierWords(const ModifierSet& modifiers) const
{
    const QString& separator = m_Owner.DisplaySettings().ModifiersSeparator;
    const QString* localized[] = {&mstrCtrlWord, &mstrAltWord, &mstrShiftWord, &mstrWinWord};
    QString result;
    // The sequence decides both order and presence: with "3|0" a hotkey of Ctrl, Alt and Win shows
    // Win, then Ctrl, and no Alt. Entries that are not a number from 0 to 3 are skipped.
    for (const QString& entry : m_Owner.DisplaySettings().ModifiersKeySequence.split(QLatin1Char('|'))) {
        bool isNumber = false;
        const int index = entry.trimmed().toInt(&isNumber);
        if (isNumber && index >= 0 && index < 4 && modifiers[index])
            result += *localized[index] + separator;
    }
    return result;
}

QString cIncFile::LocalizeHotkeyText(const QString& strText) const
{
    QString text = TranslateGrayKeys(strText);
    text.replace(QStringLiteral("Ctrl"), mstrCtrlWord, Qt::CaseInsensitive);
    text.replace(QStringLiteral("Alt"), mstrAltWord, Qt::CaseInsensitive);
    text.replace(QStringLiteral("Shift"), mstrShiftWord, Qt::CaseInsensitive);
    text.replace(QStringLiteral("Win"), mstrWinWord, Qt::CaseInsensitive);
    text.replace(kNum, mstrNumWord, Qt::CaseInsensitive);
    return text;
}

QString cIncFile::TranslateGrayKeys(const QString& strKeys) const
{
    // The two lists correspond by position, so text 430 has to name the keys in the order of
    // EnglishGrayKeyList.
    return ReplaceKeyNames(strKeys, EnglishGrayKeyList.split(QLatin1Char('|')), m_GrayKeys.split(QLatin1Char('|')));
}

QString cIncFile::UntranslateGrayKeys(const QString& strKeys) const
{
    // The same lists with their roles exchanged; SetCommandUserHotkey relies on this to store
    // texts that do not depend on the language.
    return ReplaceKeyNames(strKeys, m_GrayKeys.split(QLatin1Char('|')), EnglishGrayKeyList.split(QLatin1Char('|')));
}
