/*
 * Builds a table of rows from a command file, adds the commands of a user-command file behind
 * them, and keeps the tick, caption, tree keys and icon the open menu gives each command. Names
 * and codes are found through two hashes built at the first lookup after a change, and
 * ShowCommands turns the rows into list items. Steps that cut work from the last category row, so
 * RemoveCommandsWithParameters belongs before ReadExtendedCommand. The category list stores row
 * numbers and is a snapshot: CreateCategoryList has to run again after rows move, and before a
 * translation file can rename categories.
 */
#include "drusk/cIncFile.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mPaths.h"
#include "common/mTextLines.h"
#include "drusk/IconKeySource.h"
#include "drusk/mGlobals.h"
#include "platform/ui/listview.h"

#include <limits>
#include <utility>

namespace drusk {

namespace {

const QString kSection = QStringLiteral("Drusk");

// Strips blanks at both ends and leaves tabs in place, unlike QString::trimmed(). A text of blanks
// alone gives an empty one.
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

bool SameText(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The value of the decimal number a text begins with (blanks before it
// skipped, an optional sign); 0 when there is none.
qint64 LeadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    // isDigit() also accepts the digits of other scripts, for which subtracting '0' would give
    // nonsense, hence the limit to codes below 128.
    for (; i < text.size() && text.at(i).isDigit() && text.at(i).unicode() < 128; ++i) {
        // Stops before the next digit could overflow 64 bits; the digits left over are dropped, so
        // a huge number gives its leading part.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        value = value * 10 + (text.at(i).unicode() - '0');
    }
    return negative ? -value : value;
}

// The decimal text of the hexadecimal number a text begins with; a number
// beyond 31 bits that fits 32 is the pattern of a negative code, as the host
// writes those.
QString HexToDecimalText(const QString& hex)
{
    quint64 value = 0;
    for (const QChar c : hex) {
        const char16_t u = c.unicode();
        int digit = -1;
        if (u >= '0' && u <= '9')
            digit = u - '0';
        else if (u >= 'a' && u <= 'f')
            digit = u - 'a' + 10;
        else if (u >= 'A' && u <= 'F')
            digit = u - 'A' + 10;
        if (digit < 0)
            break;
        // A further digit would push bits out at the top, so a number of more than 16 significant
        // hexadecimal digits becomes "0", which FindCommand does not take for a code.
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            return QStringLiteral("0");
        value = (value << 4) | static_cast<quint64>(digit);
    }
    // For example FFFFFFFF becomes "-1" and 80000000 becomes "-2147483648", while 1F5 stays below
    // the limit and becomes "501".
    if (value > 0x7FFFFFFFu && value <= 0xFFFFFFFFu)
        return QString::number(static_cast<qint32>(value));
    return QString::number(value);
}

// A whole text that is a decimal number (the keys of the translation file).
bool IsNumber(const QString& text)
{
    bool ok = false;
    text.toLongLong(&ok);
    return ok;
}

QString Unquoted(const QString& value)
{
    // The size test keeps a lone quote, which is both the first and the last character, from
    // counting as a pair.
    if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
        return value.mid(1, value.size() - 2);
    return value;
}

// The two kinds that carry menu marks. The passes over ticks and icons filter by this, so comment,
// category and other lines keep what the load gave them.
bool IsCommandRow(const MenuCommandRecord& row)
{
    return row.CommandType == InternalCommandRow || row.CommandType == UserCommandRow;
}

} // namespace

// Holds a reference, not a copy: the icon source must outlive the catalogue.
cIncFile::cIncFile(const IconKeySource& icons) : m_Icons(icons) {}

// ---- Reading ------------------------------------------------------------

void cIncFile::AppendRow(MenuCommandRecord row)
{
    // A full table gets room for 1001 more rows at once. Growth moves the rows, so pointers from
    // Row or Hotkeys do not survive an append.
    if (m_Rows.size() == m_Rows.capacity())
        m_Rows.reserve(m_Rows.size() + 1001);
    // Valid hashes are extended in place; invalid ones are left alone, as the next lookup builds
    // them from all rows anyway.
    if (m_LookupsValid) {
        // The new row is the highest: it only wins a name or code no row has.
        const int index = static_cast<int>(m_Rows.size());
        const QString name = row.CommandName.toCaseFolded();
        const QString code = row.CommandCode.toCaseFolded();
        if (!name.isEmpty() && !m_ByName.contains(name))
            m_ByName.insert(name, index);
        if (!code.isEmpty() && !m_ByCode.contains(code))
            m_ByCode.insert(code, index);
    }
    m_Rows.push_back(std::move(row));
}

void cIncFile::ReadTotalcmdInc(const QString& strFile)
{
    // Without a Profile the two texts put around category captions stay as they were.
    if (Profile) {
        m_CategoryLeftString = Profile->ReadValue(kSection, QStringLiteral("CategoryLeftString"), QString(),
                                                  SuiteSettingsFile, 4096);
        m_CategoryRightString = Profile->ReadValue(kSection, QStringLiteral("CategoryRightString"), QString(),
                                                   SuiteSettingsFile, 4096);
    }
    m_Rows.clear();
    m_Rows.reserve(1001);
    m_CommandCount = 0;
    m_AllCaption = QStringLiteral("All");
    m_CommandsWithParameters.clear();
    // Has to be cleared before the first append: the hashes still describe the old rows. It also
    // spares the load any hash work per row.
    m_LookupsValid = false;

    for (const QString& rawLine : ReadTextFileLines(strFile)) {
        const QString line = TrimSpaces(rawLine);
        if (line.isEmpty())
            continue;
        MenuCommandRecord row;
        if (line.startsWith(QLatin1String("cm_"), Qt::CaseInsensitive))
            row.CommandType = InternalCommandRow;
        else if (line.startsWith(QLatin1Char(';')))
            row.CommandType = CommentRow;
        else if (line.startsWith(QLatin1Char('[')))
            row.CommandType = CategoryRow;
        else
            row.CommandType = OtherLineRow;

        // Example: in "cm_Copy=501;Copy files" the '=' is at 7 and the ';' at 11, so the name is
        // "cm_Copy", the code the three characters from 8, "501", and the description what follows
        // 11. A missing sign counts as standing at the end of the line: without ';' the code runs
        // to the end and the description is empty, without '=' the whole line is the name and the
        // code stays empty.
        if (row.CommandType == InternalCommandRow || row.CommandType == OtherLineRow) {
            const qsizetype eq = line.indexOf(QLatin1Char('=')) < 0 ? line.size() : line.indexOf(QLatin1Char('='));
            const qsizetype semi = line.indexOf(QLatin1Char(';')) < 0 ? line.size() : line.indexOf(QLatin1Char(';'));
            row.CommandName = TrimSpaces(line.left(eq));
            if (semi > eq)
                row.CommandCode = TrimSpaces(line.mid(eq + 1, semi - eq - 1));
            row.DefaultDescription = TrimSpaces(line.mid(semi + 1));
            if (row.CommandType == InternalCommandRow) {
                row.MenuDescription = row.DefaultDescription;
                // Nothing is in a menu yet at load, so the key is asked for unticked: a code
                // without an icon of its own gets UnCheckedIconKey.
                row.IconKey = m_Icons.GetIconKey(row.CommandCode, false);
                ++m_CommandCount;
            } else {
                row.IconKey = UnCheckedIconKey;
            }
        } else {
            // Comment and category lines are kept whole, brackets and semicolon included, so that
            // RemoveCommandsWithParameters can write them back unchanged.
            row.DefaultDescription = line;
            if (row.CommandType == CategoryRow)
                row.CommandName = GetCategoryCaption(line);
        }
        AppendRow(std::move(row));
    }
}

void cIncFile::RemoveCommandsWithParameters()
{
    // Searches from the end, so the last category is the one cut off. If a user-command file had
    // been read already, its category would be taken instead.
    int category = -1;
    for (int i = LinesCount(); i >= 0 && category < 0; --i)
        if (m_Rows[i].CommandType == CategoryRow)
            category = i;
    if (category < 0)
        return;
    // Puts each row back into command file form with CR LF line ends. Blanks that were trimmed
    // around name, code and description do not come back.
    QString text;
    for (int i = category; i <= LinesCount(); ++i) {
        const MenuCommandRecord& row = m_Rows[i];
        if (row.CommandType == CommentRow || row.CommandType == CategoryRow)
            text += row.DefaultDescription;
        else
            text += row.CommandName + QLatin1Char('=') + row.CommandCode + QLatin1Char(';') + row.DefaultDescription;
        text += QLatin1String("\r\n");
    }
    m_CommandsWithParameters = text;
    m_Rows.resize(category);
    // The hashes may still point at rows beyond the new end.
    m_LookupsValid = false;
}

void cIncFile::CreateCategoryList()
{
    // Entry 0 is the caption for all commands; the categories follow from entry 1 in row order,
    // each with the number of its row.
    m_Categories.Reset(m_AllCaption);
    for (int i = 0; i <= LinesCount(); ++i)
        if (m_Rows[i].CommandType == CategoryRow)
            m_Categories.Add(i, m_Rows[i].CommandName);
}

QString cIncFile::GetCategoryCaption(const QString& strText) const
{
    // The leading "::" picks the common library's function; without it the method would call
    // itself.
    return ::GetCategoryCaption(strText);
}

void cIncFile::ReadExtendedCommand(const QString& strFileName)
{
    // The file name is wrapped as a category line of the command file would be, so the caption is
    // derived in the same way as for the host's categories.
    MenuCommandRecord category;
    category.CommandType = CategoryRow;
    category.DefaultDescription = QStringLiteral("[____") + GetFileNameFromPath(strFileName) + QStringLiteral("____]");
    category.CommandName = GetCategoryCaption(category.DefaultDescription);
    AppendRow(std::move(category));

    if (!FileExists(strFileName) || !Profile)
        return;
    Profile->ReadFileSectionsName(strFileName);
    for (int i = 0; i <= Profile->FileSectionsNameCount; ++i) {
        const QString section = Profile->FileSectionsNameList(i);
        // DataNotFoundString as the default reveals a missing "menu" entry. The description is
        // then the file name from "cmd", and failing that the section name.
        QString description = Profile->ReadValue(section, QStringLiteral("menu"), DataNotFoundString, strFileName, 4096);
        if (SameText(description, DataNotFoundString))
            description = GetFileNameFromPath(Profile->ReadValue(section, QStringLiteral("cmd"), section, strFileName, 4096));
        // CommandCode stays empty, so a user command is found by name alone and GetCommandCode
        // answers with the name. MenuDescription also stays empty until UncheckAllCommandList or
        // SetCommandMenuDescription fills it.
        MenuCommandRecord row;
        row.CommandType = UserCommandRow;
        row.CommandName = section;
        row.DefaultDescription = description;
        row.IconKey = UnCheckedIconKey;
        AppendRow(std::move(row));
        ++m_CommandCount;
    }
}

// Takes the last category row as that of the user-command file without checking it, so such a file
// must have been read before. The category row stays under its new name, ready as the heading of
// an empty file.
void cIncFile::RemoveExtendedCommands()
{
    int category = -1;
    for (int i = LinesCount(); i >= 0 && category < 0; --i)
        if (m_Rows[i].CommandType == CategoryRow)
            category = i;
    m_LookupsValid = false;
    if (category < 0) {
        m_Rows.clear();
        m_CommandCount = 0;
        return;
    }
    // Counts down before the rows go, since their type is needed for it.
    for (int i = category + 1; i <= LinesCount(); ++i)
        if (m_Rows[i].CommandType == UserCommandRow)
            --m_CommandCount;
    m_Rows.resize(category + 1);
    m_Rows[category].CommandName = QStringLiteral("Untitled.ini");
    m_Rows[category].DefaultDescription = QStringLiteral("[____Untitled.ini____]");
}

// The new category takes the place of the old one: with the old category at row 900 the new one is
// row 900 again, and rows 0 to 899 keep their indexes.
void cIncFile::ReplaceExtendedCommands(const QString& strFileName)
{
    RemoveExtendedCommands();
    if (!m_Rows.empty() && m_Rows.back().CommandType == CategoryRow) {
        // Only a user-command file's own category stands last once its rows are gone.
        m_Rows.pop_back();
        m_LookupsValid = false;
    }
    ReadExtendedCommand(strFileName);
}

// Takes lines of the form key=value, split at the first '=', so a value may itself contain that
// sign. A numeric key is a command code, any other key a category caption. A missing file leaves
// the catalogue as it is.
void cIncFile::TranslateTotalcmdIncFile(const QString& strWcmdEngInc)
{
    if (!FileExists(strWcmdEngInc))
        return;
    // The menu document's encoding state stays as the last menu read left it.
    for (const QString& raw : ReadTextLinesUtf8Aware(strWcmdEngInc, gblnUseUtf8)) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || eq < 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = Unquoted(line.mid(eq + 1));
        if (IsNumber(key))
            TranslateCommandDescription(key, value);
        else
            TranslateCategoryCaption(key, value);
    }
}

// Also overwrites the caption a command has from the open menu, so translate before menu captions
// are set. An unknown code changes nothing.
void cIncFile::TranslateCommandDescription(const QString& strCode, const QString& strValue)
{
    if (MenuCommandRecord* row = Row(FindCommandByCode(strCode))) {
        row->DefaultDescription = strValue;
        row->MenuDescription = strValue;
    }
}

// Compares the key with the captions as they stand now in the category list. After one translation
// a second file would have to name the translated captions, not the first ones.
void cIncFile::TranslateCategoryCaption(const QString& strKey, const QString& strValue)
{
    if (SameText(strKey, QLatin1String("all"))) {
        // Kept besides the list entry so that the next CreateCategoryList uses the translated
        // caption too; ReadTotalcmdInc sets it back to "All".
        m_AllCaption = strValue;
        m_Categories.SetEntry(0, QLatin1Char(';') + strValue);
        return;
    }
    for (int i = 1; i <= m_Categories.CategoryListCount(); ++i) {
        if (!SameText(m_Categories.GetCategoryName(i), strKey))
            continue;
        // An entry is row number, semicolon and caption: "120;File" translated to "Datei" becomes
        // "120;Datei", and row 120 gets the same name.
        const QString rowText = m_Categories.GetCategoryIndex(i);
        m_Categories.SetEntry(i, rowText + QLatin1Char(';') + strValue);
        if (MenuCommandRecord* row = Row(rowText.toInt())) {
            row->CommandName = strValue;
            // Category captions are in the name hash as well, so the old one has to leave it.
            m_LookupsValid = false;
        }
        return;
    }
}

// ---- Marks and icons ----------------------------------------------------

void cIncFile::UncheckAllCommandList()
{
    for (MenuCommandRecord& row : m_Rows) {
        if (!IsCommandRow(row))
            continue;
        // Holder list, holder set and stale flag are reset together; a set left filled would make
        // AddCommandHolder refuse keys the list no longer has.
        row.ExistInMenu = false;
        row.TreeNodeKey.clear();
        row.HolderKeys.clear();
        row.HolderSet.clear();
        row.HolderSetStale = false;
        row.MenuDescription = row.DefaultDescription;
        // Clears what belongs to shortcuts and aliases; the default hotkeys in the same field
        // group stay.
        row.Hotkeys.ShortcutsHotkeys.clear();
        row.Hotkeys.ShortcutsWinHotkeys.clear();
        row.Hotkeys.AliasNames.clear();
        // Swaps the tick mark alone, so a command shown with its own icon keeps it.
        if (row.IconKey == CheckedIconKey)
            row.IconKey = UnCheckedIconKey;
    }
}

void cIncFile::HideInternalCommandIcons()
{
    for (MenuCommandRecord& row : m_Rows)
        if (IsCommandRow(row))
            row.IconKey = row.ExistInMenu ? CheckedIconKey : UnCheckedIconKey;
}

void cIncFile::ShowInternalCommandIcons()
{
    // User commands have no code to look an icon up by, so they get the plain tick marks here too.
    for (MenuCommandRecord& row : m_Rows)
        if (IsCommandRow(row))
            row.IconKey = row.CommandType == UserCommandRow
                              ? (row.ExistInMenu ? CheckedIconKey : UnCheckedIconKey)
                              : m_Icons.GetIconKey(row.CommandCode, row.ExistInMenu);
}

// ---- Lookups ------------------------------------------------------------

void cIncFile::BuildLookups() const
{
    m_ByName.clear();
    m_ByCode.clear();
    m_ByName.reserve(static_cast<qsizetype>(m_Rows.size()));
    m_ByCode.reserve(static_cast<qsizetype>(m_Rows.size()));
    for (int i = LinesCount(); i >= 0; --i) { // from the end, so the lowest row stays
        const MenuCommandRecord& row = m_Rows[i];
        // Rows of any kind with a name go in, categories and other lines included, so a name
        // lookup can return a row that is no command.
        if (!row.CommandName.isEmpty())
            m_ByName.insert(row.CommandName.toCaseFolded(), i);
        if (!row.CommandCode.isEmpty())
            m_ByCode.insert(row.CommandCode.toCaseFolded(), i);
    }
    m_LookupsValid = true;
}

int cIncFile::FindByName(const QString& strName) const
{
    // An empty name is no command: it would find a comment row.
    if (strName.isEmpty())
        return -1;
    if (!m_LookupsValid)
        BuildLookups();
    return m_ByName.value(strName.toCaseFolded(), -1);
}

int cIncFile::FindCommandByCode(const QString& strCode) const
{
    // The match is on text, not on value: "0501" does not find a row with code "501".
    const QString code = TrimSpaces(strCode);
    if (code.isEmpty())
        return -1;
    if (!m_LookupsValid)
        BuildLookups();
    return m_ByCode.value(code.toCaseFolded(), -1);
}

int cIncFile::FindCommand(const QString& strName) const
{
    // Prefixed names are matched whole; cutting at the first blank is left to the names without a
    // prefix below.
    if (strName.startsWith(QLatin1String("em_"), Qt::CaseInsensitive)
        || strName.startsWith(QLatin1String("cm_"), Qt::CaseInsensitive))
        return FindByName(strName);
    QString text = strName;
    // Example: "$1F5" becomes "501" and goes on as a decimal code.
    if (text.startsWith(QLatin1Char('$')))
        text = HexToDecimalText(text.mid(1));
    // The number just decides the way: the whole text must then equal a code, so "501 x" finds
    // nothing. Zero, or no number at all, leads to the search by name.
    if (LeadingNumber(text) != 0) {
        if (!m_LookupsValid)
            BuildLookups();
        return m_ByCode.value(text.toCaseFolded(), -1);
    }
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    return FindByName(blank < 0 ? text : text.left(blank));
}

// The pointer leads into the row table: use it at once, and do not keep it across a load, append
// or removal. It is null for an index outside the table.
HotkeyFields* cIncFile::Hotkeys(int lngIndex)
{
    MenuCommandRecord* row = Row(lngIndex);
    return row ? &row->Hotkeys : nullptr;
}

const HotkeyFields* cIncFile::Hotkeys(int lngIndex) const
{
    const MenuCommandRecord* row = Row(lngIndex);
    return row ? &row->Hotkeys : nullptr;
}

// ---- Row accessors ------------------------------------------------------

const MenuCommandRecord* cIncFile::Row(int lngIndex) const
{
    // LinesCount() is the last index, not the number of rows; it is -1 for an empty table, so that
    // every index fails the test.
    return lngIndex >= 0 && lngIndex <= LinesCount() ? &m_Rows[lngIndex] : nullptr;
}

// Whoever changes CommandName or CommandCode through this pointer must also clear m_LookupsValid,
// or lookups go on answering with the old text.
MenuCommandRecord* cIncFile::Row(int lngIndex)
{
    return lngIndex >= 0 && lngIndex <= LinesCount() ? &m_Rows[lngIndex] : nullptr;
}

QString cIncFile::GetCommandName(int lngIndex) const
{
    const MenuCommandRecord* row = Row(lngIndex);
    return row ? row->CommandName : QString();
}

QString cIncFile::GetCommandCode(int lngIndex) const
{
    const MenuCommandRecord* row = Row(lngIndex);
    if (!row)
        return {};
    return row->CommandType == UserCommandRow ? row->CommandName : row->CommandCode;
}

QString cIncFile::GetCommandHexCode(int lngIndex) const
{
    const MenuCommandRecord* row = Row(lngIndex);
    if (!row)
        return {};
    if (row->CommandType == UserCommandRow)
        return row->CommandName;
    // A negative code is written as its 32-bit pattern, as the host does.
    const quint32 number = static_cast<quint32>(LeadingNumber(row->CommandCode));
    // Code "501" gives "$1F5" and "-1" gives "$FFFFFFFF"; a row without a code gives "$0".
    return QLatin1Char('$') + QString::number(number, 16).toUpper();
}

QString cIncFile::GetCommandDefaultDescription(int lngIndex) const
{
    const MenuCommandRecord* row = Row(lngIndex);
    return row ? row->DefaultDescription : QString();
}

QString cIncFile::GetCommandIconKey(int lngIndex) const
{
    const MenuCommandRecord* row = Row(lngIndex);
    return row ? row->IconKey : QString();
}

// Sets the mark alone. The icon follows through SetCommandIconKey or the next Hide or
// ShowInternalCommandIcons.
void cIncFile::SetCommandExistInMenu(int lngIndex, bool blnStatus)
{
    if (MenuCommandRecord* row = Row(lngIndex))
        row->ExistInMenu = blnStatus;
}

bool cIncFile::GetCommandExistInMenu(int lngIndex) const
{
    const MenuCommandRecord* row = Row(lngIndex);
    return row && row->ExistInMenu;
}

void cIncFile::SetCommandMenuDescription(int lngIndex, const QString& strDescription)
{
    if (MenuCommandRecord* row = Row(lngIndex))
        row->MenuDescription = strDescription;
}

QString cIncFile::GetCommandMenuDescription(int lngIndex) const
{
    const MenuCommandRecord* row = Row(lngIndex);
    return row ? row->MenuDescription : QString();
}

// Independent of the holder keys: neither updates the other. ShowCommands uses this key for the
// list item of a row marked as in the menu, so the two marks belong together.
void cIncFile::SetCommandTreeNodeKey(int lngIndex, const QString& strTreeNodeKey)
{
    if (MenuCommandRecord* row = Row(lngIndex))
        row->TreeNodeKey = strTreeNodeKey;
}

void cIncFile::MakeHolderSet(MenuCommandRecord& row)
{
    // Not stale means that set and list agree, as they do for a new row where both are empty.
    if (!row.HolderSetStale)
        return;
    row.HolderSet.clear();
    row.HolderSet.reserve(row.HolderKeys.size());
    for (const QString& key : std::as_const(row.HolderKeys))
        row.HolderSet.insert(key.toCaseFolded());
    row.HolderSetStale = false;
}

void cIncFile::AddCommandHolder(int lngIndex, const QString& strTreeNodeKey)
{
    // A menu may hold one command in many items: the look-up is hashed, not
    // a scan of the keys so far, and one probe of the set, not two.
    if (MenuCommandRecord* row = Row(lngIndex)) {
        MakeHolderSet(*row);
        const qsizetype before = row->HolderSet.size();
        row->HolderSet.insert(strTreeNodeKey.toCaseFolded());
        // The set grows only for a key it did not have, ignoring case, so the list takes each key
        // once and keeps the order of arrival.
        if (row->HolderSet.size() != before)
            row->HolderKeys << strTreeNodeKey;
    }
}

bool cIncFile::HasCommandHolders(int lngIndex) const
{
    const MenuCommandRecord* row = Row(lngIndex);
    return row && !row->HolderKeys.isEmpty();
}

// Does not look for duplicates; the caller must know the key is new to the row.
void cIncFile::AppendCommandHolder(int lngIndex, const QString& strTreeNodeKey)
{
    if (MenuCommandRecord* row = Row(lngIndex)) {
        row->HolderKeys << strTreeNodeKey;
        row->HolderSetStale = true;
    }
}

QStringList cIncFile::RemoveCommandHolder(int lngIndex, const QString& strTreeNodeKey)
{
    MenuCommandRecord* row = Row(lngIndex);
    if (!row)
        return {};
    const auto same = [&](const QString& key) { return key.compare(strTreeNodeKey, Qt::CaseInsensitive) == 0; };
    // The list is walked anyway: a set not made yet is left to the next item
    // that comes, so that letting go of many commands makes no set for each.
    if (row->HolderSetStale)
        row->HolderKeys.removeIf(same);
    else if (row->HolderSet.remove(strTreeNodeKey.toCaseFolded()))
        row->HolderKeys.removeIf(same);
    return row->HolderKeys;
}

QString cIncFile::GetCommandTreeNodeKey(int lngIndex) const
{
    const MenuCommandRecord* row = Row(lngIndex);
    return row ? row->TreeNodeKey : QString();
}

void cIncFile::SetCommandIconKey(int lngIndex, const QString& strIconKey)
{
    if (MenuCommandRecord* row = Row(lngIndex))
        row->IconKey = strIconKey;
}

// Outside the table the answer is -1, because 0 is already InternalCommandRow.
int cIncFile::GetCommandType(int lngIndex) const
{
    const MenuCommandRecord* row = Row(lngIndex);
    return row ? row->CommandType : -1;
}

// Set by ShowCommands and not cleared by a later fill that leaves the row out, so the item it
// names may be gone from the list.
QString cIncFile::GetCommandListItemKey(int lngIndex) const
{
    const MenuCommandRecord* row = Row(lngIndex);
    return row ? row->ListItemKey : QString();
}

// ---- The command list ---------------------------------------------------

void cIncFile::ShowCommands(int lngStartIndex, bool blnShowAllCategory, platform::ui::ListView& lvList)
{
    lvList.clear();
    // Rows are added in table order, and sorting is still off on return.
    lvList.setSorted(false);
    // Column 3 holds a sort key written in the list's background colour, so that it cannot be
    // seen.
    const QColor hidden = lvList.palette().color(QPalette::Base);
    const QString zeros(10, QLatin1Char('0'));
    for (int i = qMax(lngStartIndex, 0); i <= LinesCount(); ++i) {
        MenuCommandRecord& row = m_Rows[i];
        if (IsCommandRow(row)) {
            const bool inMenu = row.ExistInMenu;
            // A command in the menu shares the key of its tree item; the others get one from the
            // row number, such as "cm_17".
            const QString key = inMenu ? row.TreeNodeKey : QStringLiteral("cm_") + QString::number(i);
            const platform::ui::Item item =
                lvList.add(0, key, inMenu ? row.MenuDescription : row.DefaultDescription, row.IconKey);
            // Without an item the row keeps its earlier ListItemKey.
            if (!item)
                continue;
            row.ListItemKey = key;
            item->setSubItem(1, row.CommandName);
            // Padding to ten digits makes text order equal number order: "99" becomes "0000000099"
            // and comes before "0000000501". User commands sort by name.
            item->setSubItem(2, row.CommandCode);
            item->setSubItem(3, row.CommandType == InternalCommandRow ? (zeros + row.CommandCode).right(10)
                                                                      : row.CommandName);
            // The tag tells the items apart: a command carries its row index, a comment "ci" and a
            // category heading "cb".
            item->setTag(i);
            const QColor colour = inMenu ? Look.CheckedCommandColor : Look.InactiveCommandColor;
            for (int c = 0; c <= 2; ++c)
                item->setSubItemForeColor(c, colour);
            item->setSubItemForeColor(3, hidden);
        } else if (row.CommandType == CommentRow) {
            // Comments and headings mean something just by their place between the commands, which
            // a sorted list does not keep.
            if (Look.SortedList != 0)
                continue;
            const platform::ui::Item item = lvList.add(0, QString(), row.DefaultDescription, CommentIconKey);
            for (int c = 1; c <= 3; ++c)
                item->setSubItem(c, QString());
            item->setTag(QStringLiteral("ci"));
            item->setForeColor(Look.CommentForeColor);
            item->setBold(true);
        } else if (row.CommandType == CategoryRow) {
            // The next category ends a fill of a single one. Starting on the category row itself
            // would therefore end at once with an empty list.
            if (!blnShowAllCategory)
                return;
            if (Look.SortedList != 0)
                continue;
            const platform::ui::Item item =
                lvList.add(0, QStringLiteral("cm_") + QString::number(i),
                           m_CategoryLeftString + row.CommandName + m_CategoryRightString, CommentIconKey);
            if (!item)
                continue;
            for (int c = 1; c <= 3; ++c)
                item->setSubItem(c, QString());
            item->setTag(QStringLiteral("cb"));
            item->setForeColor(Look.CommentForeColor);
            item->setBold(true);
        }
    }
}

} // namespace drusk
