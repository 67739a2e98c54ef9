#pragma once

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "catalogue/cCategoryList.h"
#include "common/mSectionWriter.h"

#include "platform/core/result.h"

class CatalogueOwner;

namespace platform::ui {
class ListItem;
class ListView;
class ModelListView;
} // namespace platform::ui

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

    // ---- Translation ----------------------------------------------------

    // Applies the host language's translation file (the language file with
    // the extension ".inc"): command descriptions by number, category
    // captions by their caption, the All caption by the key "all". A missing
    // file changes nothing.
    void TranslateTotalcmdIncFile(const QString& strWcmdEngInc);

    // ---- Shortcuts --------------------------------------------------------

    // DefaultHotkeys from section "TC Default Hotkeys" of the file that the
    // suite setting DefaultHotKeysDataFile names.
    void ReadDefaultShortcuts();
    // UserHotkeys and Aliases from [Alias], [Shortcuts] and [ShortcutsWin] of
    // the host settings file in use (WincmdIni). Of two lines for one key in
    // a section only the first counts, as for the host. Profile's line list
    // holds [ShortcutsWin] afterwards.
    void ReadCurrentShortcuts();
    // Writes [Shortcuts], [ShortcutsWin] and [Alias] of strFile from the
    // rows, each command named as lngSaveMode says (1 name, 2 code, 3 "$" and
    // hexadecimal code), as the difference from the lines ReadCurrentShortcuts
    // read of that file (of another file: from its lines now), through the
    // common section writer: a line whose hotkey and command the rows still
    // hold stays as it stands, whatever its spelling; a changed binding is
    // written in place, a new one after the section's last key, a dropped one
    // deleted; lines the catalogue did not take up (comments, unknown or
    // shadowed commands, other lines) stay, unless a catalogue line took
    // their key. Nothing differing, nothing is written. `ask` decides about
    // another program's change of the same keys since the read.
    // blnRespell: every binding the rows hold names its command in
    // lngSaveMode's form, also where the line stays otherwise (the user chose
    // the form). The first failed write comes back; the caller flushes, then
    // calls AcceptSavedHotkeys.
    platform::Result<SectionWriteOutcome> SaveHotkeys(const QString& strFile, int lngSaveMode,
                                                      const ClashQuestion& ask = AskAboutClash,
                                                      bool blnRespell = false);
    // The same in the caller's writer, which may hold sections of its own:
    // one question and one commit for them all.
    platform::Result<SectionWriteOutcome> SaveHotkeys(cSectionWriter& writer, const QString& strFile, int lngSaveMode,
                                                      bool blnRespell = false);
    // After the caller's flush put the last save on disk: its lines become
    // what the next save compares with. When the file's sections hold other
    // lines than the save gave (the other program's kept or merged in), the
    // rows' hotkeys and aliases are read again from the file instead, and
    // the answer is true: the caller shows its lists again.
    bool AcceptSavedHotkeys();

    enum : int { kShortcutsIndex = 0, kShortcutsWinIndex = 1, kAliasIndex = 2 };

    // ---- Command list -------------------------------------------------------

    // Fills the list from row lngStartIndex: every row to the end (with
    // category and comment rows while the list is unsorted), or only up to
    // the next category row. The list is kept for the edits below.
    void ShowCommands(int lngStartIndex, bool blnShowAllCategory, platform::ui::ListView* lvList);
    void ShowCommands(int lngStartIndex, bool blnShowAllCategory, platform::ui::ModelListView* lvList);
    // The display form of a hotkey field: every value with the localized
    // modifier words and key names.
    QString DisplayHotkeyText(const QString& strHotkeys) const;

    // ---- Hotkey edits and duplicate lookups -------------------------------

    void MarkUsedDefaultHotkey();
    // The first command row holding the value in the field; -1 when none.
    int IsHotkeyExistInDefaultHotkeysList(const QString& strHotkey) const;
    int IsHotkeyExistInUserHotkeysList(const QString& strHotkey) const;
    int IsHotkeyExistInAliasHotkeysList(const QString& strHotkey) const;
    // Remove the row's last alias / user hotkey.
    void DeleteAliasHotkey(int lngIndex);
    void DeleteAllAliasHotkey();
    void DeleteAllUserHotkey();
    // The bindings of the shortcut sections (blnAliases: of [Alias]) as
    // read that name a command the catalogue does not take up: a save keeps
    // them, so Delete All leaves their keys taken.
    int UnknownCommandBindings(bool blnAliases) const;
    void DeleteUserHotkey(int lngIndex);
    // Remove every value equal to strHotkey from the row's field; append
    // one as its last value. The row's list item changes when it is shown.
    void RemoveAliasHotkey(const QString& strHotkey, int lngIndex);
    void AppendAliasHotkey(const QString& strHotkey, int lngIndex);
    void RemoveUserHotkey(const QString& strHotkey, int lngIndex);
    void AppendUserHotkey(const QString& strHotkey, int lngIndex);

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
    // blnLocalizeKey: also the key's gray-key name and "Num" localized.
    QString FormatHotkey(const QString& strHotkey, bool blnLocalizeKey = false) const;
    // A display text with gray keys, modifier words and "Num" localized
    // (wherever the words stand, also inside another word).
    QString LocalizeHotkeyText(const QString& strText) const;
    // Which of Ctrl, Alt, Shift and Win a hotkey holds, and its key.
    using ModifierSet = std::array<bool, 4>;
    std::pair<ModifierSet, QString> SplitHotkeyModifiers(const QString& strHotkey) const;
    // The localized words of the modifiers, each followed by
    // ModifiersSeparator, in the ModifiersKeySequence order.
    QString OrderModifierWords(const ModifierSet& modifiers) const;

    void TranslateCommandDescription(const QString& strKey, const QString& strValue);
    void TranslateCategoryCaption(const QString& strKey, const QString& strValue);

    // One line of a shortcut section and whether the catalogue took it up.
    struct ShortcutLine {
        QString Text;          // as the section read gave it
        QString Key;           // trimmed; empty for a line without "="
        int Row = -1;          // its command's cm_/em_ row, when the catalogue takes it up
        bool Shadowed = false; // an earlier line of the section has its key
        bool Commented = false; // its key begins with ";"
    };
    // The section's lines, whole.
    QStringList ReadShortcutSection(const QString& strSection, const QString& strFile);
    std::vector<ShortcutLine> ClassifyShortcutLines(const QStringList& lines) const;
    QString ComparedShortcutKey(const QString& strKey, int lngSection) const;
    // Rows whose lines the catalogue writes (Type 0 and 1).
    int FindShortcutCommand(const QString& strReference) const;
    QString CommandReference(int lngIndex, int lngSaveMode) const;
    struct SectionLines;
    void WriteUserHotkeys(SectionLines& shortcuts, SectionLines& shortcutsWin, int lngIndex, int lngSaveMode) const;
    void WriteAliases(SectionLines& aliases, int lngIndex, int lngSaveMode, bool blnAsText) const;
    // The section's lines after a save: the read lines with the rows' changes.
    QStringList NewShortcutLines(const QStringList& read, const SectionLines& lines, int lngSection,
                                 bool blnRespell) const;

    // The shortcut sections as read from m_ShortcutsFile (by the indexes
    // above), and the lines of a save not yet accepted.
    QString m_ShortcutsFile;
    bool m_ShortcutsRead = false;
    std::array<QStringList, 3> m_ShortcutLines;
    std::optional<std::array<QStringList, 3>> m_SavedShortcutLines;
    bool m_SavedShortcutsDiffer = false; // the file holds other lines than those

    // Hotkey edits.
    enum class Field { Default, User, Alias };
    static QString& FieldOf(CommandRecord& row, Field field);
    static const QString& FieldOf(const CommandRecord& row, Field field)
    {
        return FieldOf(const_cast<CommandRecord&>(row), field);
    }
    int FindInField(Field field, const QString& strHotkey) const;
    bool RecomputeHasHotkey(CommandRecord& row) const;
    // The shown item of a row; none when the row is not in the list.
    std::shared_ptr<platform::ui::ListItem> ShownItem(int lngIndex) const;
    void ShowField(int lngIndex, Field field);
    void Recolor(int lngIndex);

    // Name and code lookups: the first row of each case-folded name and code,
    // built when first needed after the rows change.
    void InvalidateIndex() { m_NameIndexValid = m_CodeIndexValid = false; }
    void BuildIndex(bool blnNames) const;

    // While a translation runs: the category entries (from 1) of each
    // folded caption part, in order.
    QHash<QString, std::set<int>> m_CaptionEntries;

    CatalogueOwner& m_Owner;
    // The list last filled; one of the two.
    QPointer<platform::ui::ListView> m_List;
    QPointer<platform::ui::ModelListView> m_ModelList;
    template <class List>
    void FillCommandList(int lngStartIndex, bool blnShowAllCategory, List& lvList);
    // A translated category caption changes a name, never a code.
    mutable bool m_NameIndexValid = false;
    mutable bool m_CodeIndexValid = false;
    mutable QHash<QString, int> m_NameIndex;
    mutable QHash<QString, int> m_CodeIndex;
    std::vector<CommandRecord> m_Records;
    cCategoryList m_Categories;
    QString m_AllCaption = QStringLiteral("All");
    QString m_CategoryLeftString;
    QString m_CategoryRightString;
    QString m_GrayKeys; // text 430, "|"-separated
};
