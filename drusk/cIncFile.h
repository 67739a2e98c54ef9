#pragma once

#include <QColor>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

#include "catalogue/cCategoryList.h"
#include "drusk/mHotkeyTexts.h"

namespace platform::ui {
class ListView;
}

namespace drusk {

class IconKeySource;

// One row of the menu editor's command catalogue.
struct MenuCommandRecord {
    QString DefaultDescription;
    QString MenuDescription; // the caption the command has in the open menu
    QString TreeNodeKey;     // the tree item holding the command; empty when none
    QStringList HolderKeys;  // every command item holding the command, in the order they came
    QSet<QString> HolderSet; // the same keys case-folded, as keys compare, once asked for
    bool HolderSetStale = false; // keys appended since HolderSet was made
    QString ListItemKey;     // the command-list item last built for the row
    QString CommandName;
    QString CommandCode;
    bool ExistInMenu = false;
    int CommandType = 0;
    QString IconKey;
    HotkeyFields Hotkeys; // DefaultHotkeys, ShortcutsHotkeys, ShortcutsWinHotkeys, AliasNames
};

// Row kinds.
enum MenuCommandType : int {
    InternalCommandRow = 0,
    UserCommandRow = 1,
    OtherLineRow = 2,
    CommentRow = 3,
    CategoryRow = 4,
};

// Looks of the command list as the program's settings give them.
struct CommandListLook {
    QColor CheckedCommandColor{0, 0, 160};
    QColor InactiveCommandColor{192, 192, 192};
    QColor CommentForeColor{0, 128, 0};
    int SortedList = 0;
};

// The menu editor's command catalogue: the host's internal commands (with
// their category and comment lines) and the user commands of the user-command
// files, rows from 0, each with its menu-side marks. Row indexes change with
// every load; callers hold indexes only. An index outside 0..LinesCount reads
// as an empty row and writes nothing. The category list is the suite's own
// (catalogue/cCategoryList.h), shared with the shortcut editor's catalogue.
//
// Lookups by name and by code go through indexes built at the first lookup
// after the rows changed, so a search costs a hash lookup and the lowest
// matching row still wins. The hotkey readers (mHotkeyTexts.h) fill and read
// the rows' hotkey fields through HotkeyCatalogue.
class cIncFile : public HotkeyCatalogue {
public:
    explicit cIncFile(const IconKeySource& icons);

    // Empties the table and reads a command file (UTF-8 with the mark, else ANSI).
    void ReadTotalcmdInc(const QString& strFile);
    // Sets the last category of the command file and the rows behind it
    // aside into CommandsWithParameters. A file without categories sets
    // nothing aside.
    void RemoveCommandsWithParameters();
    const QString& CommandsWithParameters() const { return m_CommandsWithParameters; }
    void CreateCategoryList();
    QString GetCategoryCaption(const QString& strText) const;
    // Appends a category row for the file and a user command per section; the
    // category row also when the file does not exist.
    void ReadExtendedCommand(const QString& strFileName);
    void UncheckAllCommandList();
    void HideInternalCommandIcons();
    void ShowInternalCommandIcons();
    // The row of a command by name, decimal code or "$" and hexadecimal code
    // (a command line by its first word); -1 when none.
    int FindCommand(const QString& strName) const override;
    // The lowest row whose code equals the trimmed text, ignoring case; -1 when none.
    int FindCommandByCode(const QString& strCode) const override;
    HotkeyFields* Hotkeys(int lngIndex) override;
    const HotkeyFields* Hotkeys(int lngIndex) const override;

    QString GetCommandName(int lngIndex) const;
    QString GetCommandCode(int lngIndex) const;
    QString GetCommandHexCode(int lngIndex) const;
    QString GetCommandDefaultDescription(int lngIndex) const;
    QString GetCommandIconKey(int lngIndex) const;
    int LinesCount() const { return static_cast<int>(m_Rows.size()) - 1; }
    int CommandCount() const { return m_CommandCount; }
    int CategoryListCount() const { return m_Categories.CategoryListCount(); }
    QString GetCategoryName(int lngIndex) const { return m_Categories.GetCategoryName(lngIndex); }
    QString GetCategoryIndex(int lngIndex) const { return m_Categories.GetCategoryIndex(lngIndex); }
    void SetCommandExistInMenu(int lngIndex, bool blnStatus);
    bool GetCommandExistInMenu(int lngIndex) const;
    void SetCommandMenuDescription(int lngIndex, const QString& strDescription);
    QString GetCommandMenuDescription(int lngIndex) const;
    void SetCommandTreeNodeKey(int lngIndex, const QString& strTreeNodeKey);
    QString GetCommandTreeNodeKey(int lngIndex) const;
    // The command items holding a row's command: an item that comes, one
    // that goes (the keys of those left), so no tree scan is needed.
    void AddCommandHolder(int lngIndex, const QString& strTreeNodeKey);
    QStringList RemoveCommandHolder(int lngIndex, const QString& strTreeNodeKey);
    // A walk over the whole tree meets each key once (the tree's keys differ
    // ignoring case): a row that held none before the walk takes its keys
    // without a look-up each; the set of its keys is made when first asked.
    bool HasCommandHolders(int lngIndex) const;
    void AppendCommandHolder(int lngIndex, const QString& strTreeNodeKey);
    void SetCommandIconKey(int lngIndex, const QString& strIconKey);
    int GetCommandType(int lngIndex) const;
    QString GetCommandListItemKey(int lngIndex) const;
    // Fills the command list: every row from lngStartIndex, or one category
    // (lngStartIndex the row after its category row) up to the next category.
    void ShowCommands(int lngStartIndex, bool blnShowAllCategory, platform::ui::ListView& lvList);
    // Drops the rows of the last user-command file; its category becomes "Untitled.ini".
    void RemoveExtendedCommands();
    // Drops the last user-command file's category row and rows, then reads
    // strFileName in their place (ReadExtendedCommand).
    void ReplaceExtendedCommands(const QString& strFileName);
    // Applies a translation file of descriptions and category captions.
    void TranslateTotalcmdIncFile(const QString& strWcmdEngInc);

    const QString& CategoryLeftString() const { return m_CategoryLeftString; }
    const QString& CategoryRightString() const { return m_CategoryRightString; }
    // The whole row, for the readers of the hotkey fields and for tests.
    const MenuCommandRecord* Record(int lngIndex) const { return Row(lngIndex); }

    // The icon strip the rows take their icon keys from.
    const IconKeySource& Icons() const { return m_Icons; }

    // Looks of ShowCommands; the main window keeps them in step with its settings.
    CommandListLook Look;

private:
    void AppendRow(MenuCommandRecord row);
    void TranslateCommandDescription(const QString& strCode, const QString& strValue);
    void TranslateCategoryCaption(const QString& strKey, const QString& strValue);
    const MenuCommandRecord* Row(int lngIndex) const;
    MenuCommandRecord* Row(int lngIndex);
    static void MakeHolderSet(MenuCommandRecord& row);
    void BuildLookups() const;
    int FindByName(const QString& strName) const;

    const IconKeySource& m_Icons;
    std::vector<MenuCommandRecord> m_Rows;
    int m_CommandCount = 0;
    cCategoryList m_Categories;
    QString m_AllCaption = QStringLiteral("All");
    QString m_CategoryLeftString;
    QString m_CategoryRightString;
    QString m_CommandsWithParameters;

    // Case-folded name and code -> lowest row; rebuilt when m_LookupsValid is false.
    mutable QHash<QString, int> m_ByName;
    mutable QHash<QString, int> m_ByCode;
    mutable bool m_LookupsValid = false;
};

} // namespace drusk
