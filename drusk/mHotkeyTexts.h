#pragma once

#include <QString>

// Hotkey texts in menu captions: when a command is put into the menu, its
// keyboard shortcuts follow its caption behind "\t", as the host shows them.
// Three sources, each switched by a bit of AutoAppendHotkeys: the default
// hotkeys of the suite's data file (*.hky, bit 1), the host's [Shortcuts] and
// [ShortcutsWin] (bit 2) and its [Alias] (bit 4). Drusk only reads them.
namespace drusk {

// The hotkey fields of a catalogue row, empty when nothing was found.
struct HotkeyFields {
    QString DefaultHotkeys;      // the *.hky value as stored (internal form)
    QString ShortcutsHotkeys;    // display texts of [Shortcuts], file order, joined
    QString ShortcutsWinHotkeys; // the same for [ShortcutsWin]
    QString AliasNames;          // [Alias] names, file order, joined
};

// What the hotkey readers need of the command catalogue.
class HotkeyCatalogue {
public:
    virtual ~HotkeyCatalogue() = default;
    // The row of a command as the catalogue finds it by name, number, "$"
    // number or command line; -1 when none.
    virtual int FindCommand(const QString& strName) const = 0;
    // The first row whose command code equals the text; -1 when none.
    virtual int FindCommandByCode(const QString& strCode) const = 0;
    // The hotkey fields of a row; null for a row that does not exist.
    virtual HotkeyFields* Hotkeys(int lngIndex) = 0;
    virtual const HotkeyFields* Hotkeys(int lngIndex) const = 0;
};

// The localised words and the readers and caption builder that use them.
// The joiner and the modifier separator are those of the settings
// (MultiHotkeySeparator, ModifiersSeparator, mProgramSettings.h) at each call.
class cHotkeyTexts {
public:
    // Takes the modifier words and the keypad word of the language (texts
    // 404, 405, 406, 416, 411, trimmed); empty until called.
    void UpdateLocalizedConstants();

    // Fills DefaultHotkeys from the data file named by [Fennox]
    // DefaultHotKeysDataFile (default the program folder's "Data Files\tc
    // default hotkeys.hky"): each line's key is a command number, found by its
    // code; a later line for one command replaces an earlier one. A missing
    // file changes nothing.
    void ReadDefaultShortcuts(HotkeyCatalogue& catalogue) const;
    // ReadDefaultShortcuts, then appends the host's [Shortcuts],
    // [ShortcutsWin] and [Alias] texts to the rows of their commands; those
    // three fields must be empty before.
    void ReadCurrentShortcuts(HotkeyCatalogue& catalogue) const;

    // The caption cut before its "\t" (any case), with "\t" and the command's
    // hotkey texts appended as AutoAppendHotkeys asks; without any text, or
    // for a command the catalogue lacks, only the cut caption.
    QString GetHotkeyString(const HotkeyCatalogue& catalogue, const QString& strText,
                            const QString& strCmdText) const;

    // A host key text in display form: the localised words of its modifiers
    // in the order Ctrl, Alt, Shift, Win, each followed by ModifiersSeparator,
    // then the key (a keypad sign after the Num word and a blank). blnWin:
    // the key comes from [ShortcutsWin]. Gray keys stay English.
    QString HostKeyToDisplayText(const QString& strKey, bool blnWin) const;
    // The English gray-key names replaced by those of text 430, asked anew at
    // each call; a position the language lacks keeps its English name.
    static QString TranslateGrayKeys(const QString& strText);

    QString mstrCtrlWord;
    QString mstrAltWord;
    QString mstrShiftWord;
    QString mstrWinWord;
    QString mstrNumWord;

private:
    void ReadHostSection(HotkeyCatalogue& catalogue, const QString& strSection, int lngField) const;
};

} // namespace drusk
