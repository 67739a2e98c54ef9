#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <utility>
#include <vector>

#include "catalogue/cCategoryList.h"

class CatalogueOwner;

// One row of the command catalogue.
struct CommandRecord {
    // Values of Type.
    enum : int {
        TypeCommand = 0,     // a cm_ line of the command file
        TypeUserCommand = 1, // a section (em_) of a user-command file
        TypeOther = 2,       // any other line of the command file
        TypeComment = 3,     // a ";" line
        TypeCategory = 4,    // a "[" line, or the category of a user-command file
    };

    QString Description;
    QString Name;
    QString Code;
    // The three hotkey fields hold internal hotkey texts (or alias names)
    // joined by the padded MultiHotkeySeparator; UndefinedHotkey when empty.
    QString DefaultHotkeys;
    QString UserHotkeys;
    QString Aliases;
    int Type = TypeCommand;
    bool DefaultHotkeyUsed = false;
    bool HasHotkey = false;
    QString IconKey;
};

// The command catalogue: every internal command of the host's command file
// (with its category and comment lines) and the user commands of the
// user-command files, in file order, each row with its hotkeys and aliases.
// Rows count from 0; LinesCount is the last index, -1 when empty.
//
// It converts between the three forms of a hotkey text:
//   - host form (the keys of [Shortcuts]/[ShortcutsWin]): modifier letters
//     C, A, S, "+", the key; a keypad sign alone; Win told by the section;
//   - internal form (every hotkey field): "Ctrl + ", "Alt + ", "Shift + ",
//     "Win + " in this order, then the key; keypad keys "Num " and the sign;
//     gray keys by their English names;
//   - display form: the localized words in the ModifiersKeySequence order,
//     each followed by ModifiersSeparator, then the key (or the key first).
//
// The owner gives the icon keys and the display settings in force at each
// call; the suite settings file (through Profile) gives the category prefix
// and suffix. Row accessors take an index from 0 to LinesCount; an index
// outside reads as an empty row and writes nothing.
class cIncFile {
public:
    explicit cIncFile(CatalogueOwner& owner);

    // Resets the catalogue and reads the host's command file (UTF-8 with the
    // byte-order mark, else ANSI); shows the progress window, which the
    // caller closes.
    void ReadTotalcmdInc(const QString& strFile);
    // Drops the last category row and every row after it: the command file's
    // last category holds the commands that take parameters. A catalogue
    // without category rows keeps all its rows.
    void RemoveCommandsWithParameters();
    // Rebuilds the category list from the rows.
    void CreateCategoryList();
    // The caption of a category line (GetCategoryCaption of mCommonSubsLines.h).
    QString GetCategoryCaption(const QString& strText) const;
    // Appends a category row for the file and one user-command row per
    // section of it; the category row also when the file does not exist.
    void ReadExtendedCommand(const QString& strFileName);
    // The row of a command given by its cm_/em_ name, its decimal number, "$"
    // and its hexadecimal number, or a command line whose first word is a
    // name; -1 when none. The first match in row order wins.
    int FindCommand(const QString& strName) const;

    QString GetCommandDefaultDescription(int lngIndex) const;
    QString GetCommandName(int lngIndex) const;
    // The Name of a user-command row, else the Code.
    QString GetCommandCode(int lngIndex) const;
    // The Name of a user-command row, else "$" and the Code's number in
    // upper-case hexadecimal ("$12C"; an empty Code gives "$0").
    QString GetCommandHexCode(int lngIndex) const;
    QString GetCommandDefaultHotkey(int lngIndex) const;
    QString GetCommandUserHotkey(int lngIndex) const;
    // Stores the text with localized gray-key names turned into English ones.
    void SetCommandUserHotkey(int lngIndex, const QString& strValue);
    QString GetCommandAliasHotkey(int lngIndex) const;
    void SetCommandAliasHotkey(int lngIndex, const QString& strValue);
    void SetCommandDefaultHotkeyUsed(int lngIndex, bool blnValue);
    void SetCommandHasHotkey(int lngIndex, bool blnStatus);
    bool GetCommandHasHotkey(int lngIndex) const;
    int LinesCount() const { return static_cast<int>(m_Records.size()) - 1; }
    int CategoryListCount() const { return m_Categories.CategoryListCount(); }
    QString GetCategoryName(int lngIndex) const { return m_Categories.GetCategoryName(lngIndex); }
    QString GetCategoryIndex(int lngIndex) const { return m_Categories.GetCategoryIndex(lngIndex); }
    int GetCommandType(int lngIndex) const;

    // ---- Hotkey text forms ----------------------------------------------

    // Loads the localized modifier words (texts 404, 405, 406, 416, 411,
    // trimmed) and the gray-key names (text 430).
    void UpdateLocalizedConstants();
    // A field (one value, several joined, or UndefinedHotkey) in display form,
    // each value formatted by itself.
    QString ReverseHotkey(const QString& strHotkey) const;
    // English gray-key names replaced by the localized ones.
    QString TranslateGrayKeys(const QString& strKeys) const;
    // Localized gray-key names replaced by the English ones.
    QString UntranslateGrayKeys(const QString& strKeys) const;
    // The internal form of the key box's key and the four modifier boxes
    // (1 = ticked; a grayed box, 2, is not).
    QString CreateHotkey(const QString& strHotkey, int lngCtrl, int lngAlt, int lngShift, int lngWin) const;

    QString mstrCtrlWord;
    QString mstrAltWord;
    QString mstrShiftWord;
    QString mstrWinWord;
    QString mstrNumWord;

    // The category prefix and suffix of the list fill, read at each reset.
    const QString& CategoryLeftString() const { return m_CategoryLeftString; }
    const QString& CategoryRightString() const { return m_CategoryRightString; }

private:
    friend struct cIncFileTestPeer;

    void Reset();
    void AppendRecord(const CommandRecord& record);
    int FindCommandByCode(const QString& strCode) const;
    const CommandRecord* Row(int lngIndex) const;
    CommandRecord* Row(int lngIndex);

    // Host form -> internal form; blnWin: the key comes from [ShortcutsWin].
    QString HostKeyToHotkey(const QString& strHostKey, bool blnWin) const;
    // Internal form -> host form (Win dropped).
    QString HotkeyToHostKey(const QString& strHotkey) const;
    QString FormatHotkey(const QString& strHotkey) const;
    // A display text with gray keys, modifier words and "Num" localized
    // (wherever the words stand, also inside another word).
    QString LocalizeHotkeyText(const QString& strText) const;
    // Which of Ctrl, Alt, Shift and Win a hotkey holds, and its key.
    using ModifierSet = std::array<bool, 4>;
    std::pair<ModifierSet, QString> SplitHotkeyModifiers(const QString& strHotkey) const;
    // The localized words of the modifiers, each followed by
    // ModifiersSeparator, in the ModifiersKeySequence order.
    QString OrderModifierWords(const ModifierSet& modifiers) const;

    CatalogueOwner& m_Owner;
    std::vector<CommandRecord> m_Records;
    cCategoryList m_Categories;
    QString m_AllCaption = QStringLiteral("All");
    QString m_CategoryLeftString;
    QString m_CategoryRightString;
    QString m_GrayKeys; // text 430, "|"-separated
};
