// The command list fill and the hotkey edits with their duplicate lookups.
#include "catalogue/CatalogueOwner.h"
#include "catalogue/cIncFile.h"
#include "common/mCommonSubsLines.h"
#include "platform/ui/listview.h"
#include "platform/ui/modellistview.h"

#include <QStringTokenizer>
#include <QPalette>

#include <algorithm>

namespace {

// Fills a list view with catalogue rows and edits the hotkey and alias texts of single rows,
// updating the shown cell along with the record. A row keeps several hotkeys in one string joined
// by the configured separator, and the configured undefined text stands for none. List items are
// keyed by this prefix plus the row index, so an edit finds its item in whichever list view was
// filled last, and still changes the record when there is none. MarkUsedDefaultHotkey sets flags
// on the records alone, so it must run before a fill for the marks to show.
const QString kItemKeyPrefix = QStringLiteral("cm_");
const QColor kTakenDefaultColor(255, 0, 0);

// Sub-items of a command item.
enum : int {
    // The description is the item's own text, so the sub-items start at 1.
    SubName = 1,
    SubCode = 2,
    SubDefault = 3,
    SubUser = 4,
    SubAlias = 5,
    // Holds text only the sorting needs. Codes are padded with zeros to ten characters, so that
    // text order agrees with numeric order: 540 becomes 0000000540 and comes before 0000002001,
    // whereas plain "540" would come after "2001".
    SubSortKey = 6,
};

// Captions and comment rows share the record list with the commands; lookups and bulk edits use
// this test to pass over them.
bool IsCommandRow(const CommandRecord& row)
{
    return row.Type == CommandRecord::TypeCommand || row.Type == CommandRecord::TypeUserCommand;
}

} // namespace

// ---- Command list -----------------------------------------------------------

void cIncFile::ShowCommands(int lngStartIndex, bool blnShowAllCategory, platform::ui::ListView* lvList)
{
    // One pointer is set and the other cleared, so that ShownItem searches the list filled last. A
    // null list clears both, and later edits then change the records without showing anything.
    m_List = lvList;
    m_ModelList = nullptr;
    if (lvList)
        FillCommandList(lngStartIndex, blnShowAllCategory, *lvList);
}

void cIncFile::ShowCommands(int lngStartIndex, bool blnShowAllCategory, platform::ui::ModelListView* lvList)
{
    m_List = nullptr;
    m_ModelList = lvList;
    if (lvList)
        FillCommandList(lngStartIndex, blnShowAllCategory, *lvList);
}

// One body serves both kinds of list view, so whatever is called on the list here has to exist in
// both with the same meaning.
template <class List>
void cIncFile::FillCommandList(int lngStartIndex, bool blnShowAllCategory, List& list)
{
    List* lvList = &list;
    lvList->clear();
    // Sorting is off while the rows go in, in catalogue order; the owner sorts once, after the
    // loop.
    lvList->setSorted(false);

    const CatalogueDisplaySettings& settings = m_Owner.DisplaySettings();
    const bool sortedList = settings.SortedList != 0;
    const QColor background = lvList->palette().color(QPalette::Base);
    // LinesCount() serves as the index of the last row, not as a number of rows, hence the <= in
    // the loops over it.
    const int last = LinesCount();
    for (int i = qMax(lngStartIndex, 0); i <= last; ++i) {
        const CommandRecord& row = m_Records[i];
        // The key carries the row index rather than the position in the list, so it still leads to
        // the right record after sorting: row 12 is "cm_12" wherever it stands.
        const QString key = kItemKeyPrefix + QString::number(i);
        if (IsCommandRow(row)) {
            const platform::ui::Item item =
                lvList->add(0, key, row.Description, m_Owner.GetIconKey(row.Code, row.HasHotkey));
            if (!item)
                continue;
            const QColor color = row.HasHotkey ? settings.CommandWithHotkeyColor : settings.CommandWithoutHotkeyColor;
            item->setSubItem(SubName, row.Name);
            item->setSubItem(SubCode, row.Code);
            item->setSubItem(SubDefault, DisplayHotkeyText(row.DefaultHotkeys));
            item->setSubItem(SubUser, DisplayHotkeyText(row.UserHotkeys));
            item->setSubItem(SubAlias, row.Aliases);
            // Internal commands sort by number, user commands by name.
            item->setSubItem(SubSortKey, row.Type == CommandRecord::TypeCommand
                                             ? (QStringLiteral("0000000000") + row.Code).right(10)
                                             : row.Name);
            item->setForeColor(color);
            // The default hotkey's cell is left out because its colour depends on whether a user
            // hotkey has taken it.
            for (const int sub : {SubName, SubCode, SubUser, SubAlias})
                item->setSubItemForeColor(sub, color);
            if (row.DefaultHotkeyUsed) {
                item->setSubItemForeColor(SubDefault, kTakenDefaultColor);
                item->setSubItemBold(SubDefault, true);
                // The non-empty tag records the taken state beside the red and bold, because a
                // later recolouring goes by it.
                item->setSubItemTag(SubDefault, kItemKeyPrefix);
            } else {
                item->setSubItemForeColor(SubDefault, color);
                item->setSubItemTag(SubDefault, QString());
            }
            // Drawn in the background colour, the sort key stays unseen while still being there to
            // sort by.
            item->setSubItemForeColor(SubSortKey, background);
            // Command items carry their row index as tag, captions and comments the text "ci",
            // which tells the two apart.
            item->setTag(i);
            continue;
        }
        // A single category ends at the next caption, so the start index must lie behind its own
        // caption. With captions at rows 10 and 25, a start of 11 lists rows 11 to 24, while a
        // start of 10 stops at once with an empty list.
        if (row.Type == CommandRecord::TypeCategory && !blnShowAllCategory)
            break;
        // Captions and comments describe the rows that follow them, which means nothing once the
        // commands are sorted. The category check stands above this one so that a sorted list
        // still ends at its category.
        if (row.Type == CommandRecord::TypeOther || sortedList)
            continue;
        const QString text = row.Type == CommandRecord::TypeCategory
                                 ? m_CategoryLeftString + row.Name + m_CategoryRightString
                                 : row.Description;
        const platform::ui::Item item = lvList->add(0, key, text, m_Owner.CommentIconKey());
        if (!item)
            continue;
        item->setForeColor(settings.CommentForeColor);
        item->setBold(true);
        item->setTag(QStringLiteral("ci"));
    }
    m_Owner.SortCommandList();
}

// ---- Lookups and marks --------------------------------------------------------

QString& cIncFile::FieldOf(CommandRecord& row, Field field)
{
    switch (field) {
    case Field::Default:
        return row.DefaultHotkeys;
    case Field::User:
        return row.UserHotkeys;
    case Field::Alias:
        break;
    }
    return row.Aliases;
}

// Returns the first row holding the hotkey as one whole value, or -1. Row 0 is a valid hit, so
// callers must test for >= 0. Values are compared entire and without case: "f1" finds "F1" but not
// "Ctrl+F1".
int cIncFile::FindInField(Field field, const QString& strHotkey) const
{
    const CatalogueDisplaySettings& settings = m_Owner.DisplaySettings();
    // A separator of ASCII characters other than letters (" = ") is found
    // alike with or without case, and far faster without.
    const bool separatorHasCase = !std::all_of(settings.MultiHotkeySeparator.cbegin(), settings.MultiHotkeySeparator.cend(),
                                               [](QChar c) { return c.unicode() < 128 && !c.isLetter(); });
    // A separator such as " or " contains letters, so it must also split "F1 OR F2".
    const Qt::CaseSensitivity separatorCase = separatorHasCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    for (int i = 0; i <= LinesCount(); ++i) {
        const CommandRecord& row = m_Records[i];
        if (!IsCommandRow(row))
            continue;
        const QString& text = FieldOf(row, field);
        // Skipped so that a search for the undefined text does not hit rows that merely have no
        // hotkey.
        if (text.compare(settings.UndefinedHotkey, Qt::CaseInsensitive) == 0)
            continue;
        // Runs over every row for each hotkey asked for: the pieces are
        // looked at in place rather than split out.
        if (settings.MultiHotkeySeparator.isEmpty()) {
            // Uses the same split as the edits and MarkUsedDefaultHotkey, so that the lookup cuts
            // the text just as they do.
            for (const QString& value : text.split(settings.MultiHotkeySeparator, Qt::KeepEmptyParts, Qt::CaseInsensitive))
                if (value.compare(strHotkey, Qt::CaseInsensitive) == 0)
                    return i;
            continue;
        }
        for (const QStringView value :
             qTokenize(text, settings.MultiHotkeySeparator, Qt::KeepEmptyParts, separatorCase))
            if (value.compare(strHotkey, Qt::CaseInsensitive) == 0)
                return i;
    }
    return -1;
}

int cIncFile::IsHotkeyExistInDefaultHotkeysList(const QString& strHotkey) const
{
    return FindInField(Field::Default, strHotkey);
}

int cIncFile::IsHotkeyExistInUserHotkeysList(const QString& strHotkey) const
{
    return FindInField(Field::User, strHotkey);
}

int cIncFile::IsHotkeyExistInAliasHotkeysList(const QString& strHotkey) const
{
    return FindInField(Field::Alias, strHotkey);
}

// Sets DefaultHotkeyUsed on rows whose default hotkey some row has as a user hotkey. It never
// clears the flag, so before a repeated run the old flags have to be reset, as AcceptSavedHotkeys
// does. Shown items are not touched.
void cIncFile::MarkUsedDefaultHotkey()
{
    // One pass over the defaults, so that the marks cost no search per hotkey;
    // the first row holding a default is the one marked.
    const CatalogueDisplaySettings& settings = m_Owner.DisplaySettings();
    const auto isUndefined = [&settings](const QString& text) {
        return text.compare(settings.UndefinedHotkey, Qt::CaseInsensitive) == 0;
    };
    QHash<QString, int> defaults;
    for (int i = 0; i <= LinesCount(); ++i) {
        const CommandRecord& row = m_Records[i];
        if (!IsCommandRow(row) || isUndefined(row.DefaultHotkeys))
            continue;
        for (const QString& value :
             row.DefaultHotkeys.split(settings.MultiHotkeySeparator, Qt::KeepEmptyParts, Qt::CaseInsensitive)) {
            // Case folding makes the hash match what the lookups find with their comparison
            // without case.
            const QString key = value.toCaseFolded();
            // Keeping the first row matches FindInField, which also returns the first one;
            // DeleteUserHotkey therefore takes the mark from the same row that got it here.
            if (!defaults.contains(key))
                defaults.insert(key, i);
        }
    }
    if (defaults.isEmpty())
        return;
    for (const CommandRecord& row : m_Records) {
        if (!IsCommandRow(row) || isUndefined(row.UserHotkeys))
            continue;
        for (const QString& value :
             row.UserHotkeys.split(settings.MultiHotkeySeparator, Qt::KeepEmptyParts, Qt::CaseInsensitive)) {
            const auto found = defaults.constFind(value.toCaseFolded());
            if (found != defaults.constEnd())
                m_Records[*found].DefaultHotkeyUsed = true;
        }
    }
}

// ---- Edits ----------------------------------------------------------------------

bool cIncFile::RecomputeHasHotkey(CommandRecord& row) const
{
    const QString& undefined = m_Owner.DisplaySettings().UndefinedHotkey;
    // One of the three fields is enough: a row whose last user hotkey went still counts as having
    // a hotkey while it has a default or an alias.
    row.HasHotkey = row.DefaultHotkeys.compare(undefined, Qt::CaseInsensitive) != 0
                 || row.UserHotkeys.compare(undefined, Qt::CaseInsensitive) != 0
                 || row.Aliases.compare(undefined, Qt::CaseInsensitive) != 0;
    return row.HasHotkey;
}

// Gives an empty item when no list is attached, when the row was not listed, for instance because
// another category is shown, or when the item is no longer valid. Callers have to test the result.
platform::ui::Item cIncFile::ShownItem(int lngIndex) const
{
    const QString key = kItemKeyPrefix + QString::number(lngIndex);
    platform::ui::Item item = m_List ? m_List->item(key) : m_ModelList ? m_ModelList->item(key) : platform::ui::Item();
    return item && item->isValid() ? item : platform::ui::Item();
}

// Copies the record's field into its cell, so the record must be changed first. Hotkeys pass
// through DisplayHotkeyText on the way, aliases are shown as stored.
void cIncFile::ShowField(int lngIndex, Field field)
{
    const platform::ui::Item item = ShownItem(lngIndex);
    CommandRecord* row = Row(lngIndex);
    if (!item || !row)
        return;
    switch (field) {
    case Field::Default:
        item->setSubItem(SubDefault, DisplayHotkeyText(row->DefaultHotkeys));
        break;
    case Field::User:
        item->setSubItem(SubUser, DisplayHotkeyText(row->UserHotkeys));
        break;
    case Field::Alias:
        item->setSubItem(SubAlias, row->Aliases);
        break;
    }
}

void cIncFile::Recolor(int lngIndex)
{
    if (const platform::ui::Item item = ShownItem(lngIndex))
        m_Owner.SetSubItemsColor(item);
}

// Removes the field's last value and gives it back.
static QString RemoveLastValue(QString& field, const QString& separator, const QString& undefined)
{
    // With " - " as separator, "F1 - F2" gives p = 2: the value from position 5, "F2", is returned
    // and the field is cut to "F1".
    const qsizetype p = field.lastIndexOf(separator, -1, Qt::CaseInsensitive);
    // Without a separator the whole text is the last value, and the undefined text takes its place
    // so that the field reads as having none.
    if (p < 0) {
        QString removed = field;
        field = undefined;
        return removed;
    }
    QString removed = field.mid(p + separator.size());
    field.truncate(p);
    return removed;
}

// Takes away only the last user hotkey of the row, then releases the default hotkey it had taken,
// which may belong to another row.
void cIncFile::DeleteUserHotkey(int lngIndex)
{
    CommandRecord* row = Row(lngIndex);
    if (!row)
        return;
    const CatalogueDisplaySettings& settings = m_Owner.DisplaySettings();
    const QString removed = RemoveLastValue(row->UserHotkeys, settings.MultiHotkeySeparator, settings.UndefinedHotkey);
    ShowField(lngIndex, Field::User);

    const int taken = IsHotkeyExistInDefaultHotkeysList(removed);
    if (taken >= 0) {
        m_Records[taken].DefaultHotkeyUsed = false;
        if (const platform::ui::Item item = ShownItem(taken)) {
            // The row has a default hotkey, or the lookup would not have found it, so the colour
            // for commands with a hotkey applies.
            item->setSubItemForeColor(SubDefault, settings.CommandWithHotkeyColor);
            item->setSubItemBold(SubDefault, false);
            // The mark goes too, or the next recolouring shows it taken again.
            item->setSubItemTag(SubDefault, QString());
        }
    }
    // The flag is brought up to date before the recolouring, as in the other edits.
    RecomputeHasHotkey(*row);
    Recolor(lngIndex);
    m_Owner.RestoreStartMenuHotkey(removed);
}

// Needs no step for the default marks, since those arise from user hotkeys and never from aliases.
void cIncFile::DeleteAliasHotkey(int lngIndex)
{
    CommandRecord* row = Row(lngIndex);
    if (!row)
        return;
    const CatalogueDisplaySettings& settings = m_Owner.DisplaySettings();
    RemoveLastValue(row->Aliases, settings.MultiHotkeySeparator, settings.UndefinedHotkey);
    ShowField(lngIndex, Field::Alias);
    RecomputeHasHotkey(*row);
    Recolor(lngIndex);
}

// Goes through DeleteUserHotkey value by value, so that each removed hotkey releases its default
// and is handed to the owner. A row with three hotkeys takes three rounds; the last leaves the
// undefined text, which ends the loop.
void cIncFile::DeleteAllUserHotkey()
{
    const QString& undefined = m_Owner.DisplaySettings().UndefinedHotkey;
    for (int i = 0; i <= LinesCount(); ++i)
        if (IsCommandRow(m_Records[i]))
            while (m_Records[i].UserHotkeys.compare(undefined, Qt::CaseInsensitive) != 0)
                DeleteUserHotkey(i);
}

void cIncFile::DeleteAllAliasHotkey()
{
    const QString& undefined = m_Owner.DisplaySettings().UndefinedHotkey;
    for (int i = 0; i <= LinesCount(); ++i)
        if (IsCommandRow(m_Records[i]))
            while (m_Records[i].Aliases.compare(undefined, Qt::CaseInsensitive) != 0)
                DeleteAliasHotkey(i);
}

// Works on the section lines held in memory, not on the file as it is now. A negative Row alone
// does not mean an unknown command: ClassifyShortcutLines looks the command up just for lines with
// a key that are neither shadowed nor commented, so these conditions are tested with it.
int cIncFile::UnknownCommandBindings(bool blnAliases) const
{
    // The lines a save keeps whatever the rows hold: bindings the host
    // reads whose command the catalogue does not take up.
    int count = 0;
    for (const int section : blnAliases ? std::vector<int>{kAliasIndex} : std::vector<int>{kShortcutsIndex, kShortcutsWinIndex})
        for (const ShortcutLine& line : ClassifyShortcutLines(m_ShortcutLines[std::size_t(section)]))
            if (!line.Key.isEmpty() && !line.Shadowed && !line.Commented && line.Row < 0 &&
                !GetLineValue(line.Text).isEmpty())
                ++count;
    return count;
}

// Removes every value equal to strHotkey. A field without a separator is emptied without
// comparing, so the caller must know that the row holds the hotkey. Unlike DeleteUserHotkey, this
// leaves default marks alone and does not call the owner to restore anything.
void cIncFile::RemoveUserHotkey(const QString& strHotkey, int lngIndex)
{
    CommandRecord* row = Row(lngIndex);
    if (!row)
        return;
    const CatalogueDisplaySettings& settings = m_Owner.DisplaySettings();
    QString& field = row->UserHotkeys;
    bool emptied = true;
    if (field.contains(settings.MultiHotkeySeparator, Qt::CaseInsensitive)) {
        QStringList kept;
        for (const QString& value : field.split(settings.MultiHotkeySeparator, Qt::KeepEmptyParts, Qt::CaseInsensitive))
            if (value.compare(strHotkey, Qt::CaseInsensitive) != 0)
                kept << value;
        // Nothing is left when all values matched, as when "F1" is removed from "F1 - F1"; the
        // field then gets the undefined text rather than an empty string.
        emptied = kept.isEmpty();
        if (!emptied)
            field = kept.join(settings.MultiHotkeySeparator);
    }
    if (emptied)
        field = settings.UndefinedHotkey;
    ShowField(lngIndex, Field::User);
    // While a value remains the row still has a hotkey, so flag and colours can change only when
    // the field was emptied.
    if (emptied) {
        RecomputeHasHotkey(*row);
        Recolor(lngIndex);
    }
}

// Follows RemoveUserHotkey with the alias field, including the emptying of a single value without
// a comparison.
void cIncFile::RemoveAliasHotkey(const QString& strHotkey, int lngIndex)
{
    CommandRecord* row = Row(lngIndex);
    if (!row)
        return;
    const CatalogueDisplaySettings& settings = m_Owner.DisplaySettings();
    QString& field = row->Aliases;
    bool emptied = true;
    if (field.contains(settings.MultiHotkeySeparator, Qt::CaseInsensitive)) {
        QStringList kept;
        for (const QString& value : field.split(settings.MultiHotkeySeparator, Qt::KeepEmptyParts, Qt::CaseInsensitive))
            if (value.compare(strHotkey, Qt::CaseInsensitive) != 0)
                kept << value;
        emptied = kept.isEmpty();
        if (!emptied)
            field = kept.join(settings.MultiHotkeySeparator);
    }
    if (emptied)
        field = settings.UndefinedHotkey;
    ShowField(lngIndex, Field::Alias);
    if (emptied) {
        RecomputeHasHotkey(*row);
        Recolor(lngIndex);
    }
}

// Changes the field and its cell only: duplicates are not looked for, and HasHotkey, colours and
// default marks stay as they were.
void cIncFile::AppendUserHotkey(const QString& strHotkey, int lngIndex)
{
    CommandRecord* row = Row(lngIndex);
    if (!row)
        return;
    const CatalogueDisplaySettings& settings = m_Owner.DisplaySettings();
    const QString hotkey = UntranslateGrayKeys(strHotkey);
    // The undefined text is a placeholder and is replaced; appending to it would make it one of
    // the row's values.
    if (row->UserHotkeys.compare(settings.UndefinedHotkey, Qt::CaseInsensitive) == 0)
        row->UserHotkeys = hotkey;
    else
        row->UserHotkeys += settings.MultiHotkeySeparator + hotkey;
    ShowField(lngIndex, Field::User);
}

// Like AppendUserHotkey, but the alias is stored exactly as given, without key name conversion.
void cIncFile::AppendAliasHotkey(const QString& strHotkey, int lngIndex)
{
    CommandRecord* row = Row(lngIndex);
    if (!row)
        return;
    const CatalogueDisplaySettings& settings = m_Owner.DisplaySettings();
    if (row->Aliases.compare(settings.UndefinedHotkey, Qt::CaseInsensitive) == 0)
        row->Aliases = strHotkey;
    else
        row->Aliases += settings.MultiHotkeySeparator + strHotkey;
    ShowField(lngIndex, Field::Alias);
}
