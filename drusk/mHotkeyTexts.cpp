/*
 * Collects the hotkeys of commands in their catalogue rows and builds menu captions from them.
 * ReadCurrentShortcuts fills the rows from the default hotkey file, then from the host's three
 * sections; GetHotkeyString only looks a row up and joins the sources AutoAppendHotkeys selects.
 * UpdateLocalizedConstants has to run before the read, because the [Shortcuts] and [ShortcutsWin]
 * texts are stored already localised and joined, while default hotkeys keep their stored form
 * until a caption is built. A change of language or separators therefore needs a fresh read.
 */
#include "drusk/mHotkeyTexts.h"

#include "catalogue/HotkeyForms.h"
#include "catalogue/HotkeySettings.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "drusk/mProgramSettings.h"

#include <QStringList>

namespace drusk {

namespace {

constexpr int kRoom = 4096;
constexpr int kKeyNamesRoom = 32700;

// Tells ReadHostSection which field to fill; passed as an int because the header does not know
// this enum.
enum Field { Shortcuts, ShortcutsWin, Alias };

void Append(QString& field, const QString& text)
{
    field = field.isEmpty() ? text : field + MultiHotkeySeparator + text;
}

} // namespace

void cHotkeyTexts::UpdateLocalizedConstants()
{
    mstrCtrlWord = GetResourceString(404).trimmed();
    mstrAltWord = GetResourceString(405).trimmed();
    mstrShiftWord = GetResourceString(406).trimmed();
    mstrWinWord = GetResourceString(416).trimmed();
    mstrNumWord = GetResourceString(411).trimmed();
}

QString cHotkeyTexts::TranslateGrayKeys(const QString& strText)
{
    return ReplaceKeyNames(strText, EnglishGrayKeyList.split(QLatin1Char('|')),
                           GetResourceString(430).split(QLatin1Char('|')));
}

QString cHotkeyTexts::HostKeyToDisplayText(const QString& strKey, bool blnWin) const
{
    // The internal form puts the modifiers first, in the fixed order, each
    // as its English word and " + ".
    QString rest = HostKeyToInternalHotkey(strKey, blnWin);
    const std::pair<QString, const QString*> words[] = {{QStringLiteral("Ctrl + "), &mstrCtrlWord},
                                                        {QStringLiteral("Alt + "), &mstrAltWord},
                                                        {QStringLiteral("Shift + "), &mstrShiftWord},
                                                        {QStringLiteral("Win + "), &mstrWinWord}};
    QString result;
    // One pass is enough, since the internal form has its modifiers in this same order: "Ctrl +
    // Shift + F5" loses "Ctrl + ", fails on Alt, loses "Shift + " and leaves "F5".
    for (const auto& [english, localized] : words)
        if (rest.startsWith(english)) {
            result += *localized + ModifiersSeparator;
            rest = rest.mid(english.size());
        }
    const QString num = QStringLiteral("Num ");
    // Only "Num " plus exactly one character counts as a keypad key; longer names stay as they
    // are. The cut at 3 keeps the blank: "Num +" becomes the localised word and " +".
    if (rest.size() == num.size() + 1 && rest.startsWith(num))
        rest = mstrNumWord + rest.mid(num.size() - 1);
    return result + rest;
}

void cHotkeyTexts::ReadDefaultShortcuts(HotkeyCatalogue& catalogue) const
{
    cProfile& profile = ProgramProfile();
    const QString file = ExpandPath(profile.ReadValue(
        QStringLiteral("Fennox"), QStringLiteral("DefaultHotKeysDataFile"),
        ProgramFolder + QStringLiteral("Data Files\\tc default hotkeys.hky"), SuiteSettingsFile, kRoom));
    if (!FileExists(file))
        return;
    profile.ReadSectionKeysNameAndValue(QStringLiteral("TC Default Hotkeys"), file);
    for (int i = 0; i <= profile.SectionKeysNameAndValueCount; ++i) {
        const QString line = profile.SectionKeysNameAndValueList(i);
        // An unknown code gives row -1, for which Hotkeys returns null, so the line is passed
        // over.
        if (HotkeyFields* fields = catalogue.Hotkeys(catalogue.FindCommandByCode(GetLineKey(line))))
            fields->DefaultHotkeys = GetLineValue(line);
    }
}

void cHotkeyTexts::ReadCurrentShortcuts(HotkeyCatalogue& catalogue) const
{
    ReadDefaultShortcuts(catalogue);
    ReadHostSection(catalogue, QStringLiteral("Shortcuts"), Shortcuts);
    ReadHostSection(catalogue, QStringLiteral("ShortcutsWin"), ShortcutsWin);
    ReadHostSection(catalogue, QStringLiteral("Alias"), Alias);
}

void cHotkeyTexts::ReadHostSection(HotkeyCatalogue& catalogue, const QString& strSection, int lngField) const
{
    cProfile& profile = ProgramProfile();
    profile.ReadSectionKeysNameOnly(strSection, WincmdIni, kKeyNamesRoom);
    // The names are copied first, so that the loop below does not depend on the profile's list
    // while it reads values through the same object.
    QStringList names;
    for (int i = 0; i <= profile.SectionKeysNameOnlyCount; ++i)
        names << profile.SectionKeysNameOnlyList(i).trimmed();
    for (const QString& name : names) {
        QString value = profile.ReadValue(strSection, name, DataNotFoundString, WincmdIni, kRoom);
        if (value.compare(DataNotFoundString, Qt::CaseInsensitive) == 0)
            continue;
        // A "$" value is a hexadecimal command number, looked up by its decimal text: "$1F4"
        // becomes "500". Digits that do not parse leave an empty text.
        if (value.startsWith(QLatin1Char('$'))) {
            bool ok = false;
            const qlonglong number = value.mid(1).toLongLong(&ok, 16);
            value = ok ? QString::number(number) : QString();
        }
        HotkeyFields* fields = catalogue.Hotkeys(catalogue.FindCommand(value));
        if (!fields)
            continue;
        switch (lngField) {
        case Shortcuts:
            Append(fields->ShortcutsHotkeys, TranslateGrayKeys(HostKeyToDisplayText(name, false)));
            break;
        case ShortcutsWin:
            Append(fields->ShortcutsWinHotkeys, TranslateGrayKeys(HostKeyToDisplayText(name, true)));
            break;
        default:
            Append(fields->AliasNames, name);
            break;
        }
    }
}

QString cHotkeyTexts::GetHotkeyString(const HotkeyCatalogue& catalogue, const QString& strText,
                                      const QString& strCmdText) const
{
    QString caption = strText;
    // This looks for a backslash and a "t", two characters, not a TAB. Cutting there drops hotkey
    // texts added earlier, so repeated calls replace them instead of piling them up.
    const qsizetype tab = caption.indexOf(QStringLiteral("\\t"), 0, Qt::CaseInsensitive);
    if (tab >= 0)
        caption.truncate(tab);

    const HotkeyFields* fields = catalogue.Hotkeys(catalogue.FindCommand(strCmdText));
    if (!fields)
        return caption;

    const QString& joiner = MultiHotkeySeparator;
    QString texts;
    if ((AutoAppendHotkeys & 1) && !fields->DefaultHotkeys.isEmpty()) {
        QString d = fields->DefaultHotkeys;
        d.replace(QStringLiteral("Ctrl"), mstrCtrlWord, Qt::CaseInsensitive);
        d.replace(QStringLiteral("Alt"), mstrAltWord, Qt::CaseInsensitive);
        d.replace(QStringLiteral("Shift"), mstrShiftWord, Qt::CaseInsensitive);
        d.replace(QStringLiteral("Win"), mstrWinWord, Qt::CaseInsensitive);
        d.replace(QStringLiteral("Num"), mstrNumWord, Qt::CaseInsensitive);
        // The joiner goes in after this step, so a " + " within it is not taken for a modifier
        // separator.
        d.replace(QStringLiteral(" + "), ModifiersSeparator);
        d.replace(QStringLiteral(" = "), joiner);
        texts += TranslateGrayKeys(d) + joiner;
    }
    if (AutoAppendHotkeys & 2) {
        if (!fields->ShortcutsHotkeys.isEmpty())
            texts += fields->ShortcutsHotkeys + joiner;
        if (!fields->ShortcutsWinHotkeys.isEmpty())
            texts += fields->ShortcutsWinHotkeys + joiner;
    }
    if ((AutoAppendHotkeys & 4) && !fields->AliasNames.isEmpty())
        texts += fields->AliasNames + joiner;
    if (texts.isEmpty())
        return caption;
    // Each source added ends with a joiner, so exactly one is left over to cut.
    texts.chop(joiner.size());
    return caption + QStringLiteral("\\t") + texts;
}

} // namespace drusk
