/*
 * Builds the catalogue as one vector of rows and finds rows in it by name or code through two hash
 * indexes that are filled at the first lookup. ReadTotalcmdInc empties the catalogue before it
 * reads, so it comes first; ReadExtendedCommand only appends. RemoveCommandsWithParameters cuts at
 * the last category row and therefore has to run before a user-command file adds a category of its
 * own. CreateCategoryList stores row numbers and belongs after the last change to the rows. Steps
 * that add or drop rows also invalidate both indexes.
 */
#include "catalogue/cIncFile.h"

#include "catalogue/CatalogueOwner.h"
#include "common/cProfile.h"
#include "common/frmProgress.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mTextLines.h"

#include <limits>

namespace {

const QString kSettingsSection = QStringLiteral("Fennox");
constexpr int kReadingText = 3250; // "Reading... Please wait."

// The command file's texts are trimmed of spaces only.
QString TrimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == QLatin1Char(' '))
        ++begin;
    // A text of spaces alone has already moved begin up to end, so this loop does not run and the
    // result is empty.
    while (end > begin && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(begin, end - begin);
}

bool StartsWithCommandPrefix(const QString& text)
{
    return text.startsWith(QLatin1String("cm_"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("em_"), Qt::CaseInsensitive);
}

// The value of the number a text begins with (blanks before it skipped, an
// optional sign); 0 when it begins with none.
qint64 LeadingNumber(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        // The limit leaves room for one more digit, as ten times the value plus 9 still fits. A
        // longer number keeps the digits read so far, unlike LeadingHexNumber, which gives 0.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10)
            break;
        value = value * 10 + (text.at(i).unicode() - '0');
    }
    return negative ? -value : value;
}

// The hexadecimal number a text begins with; 0 when it begins with none or
// the number does not fit.
quint64 LeadingHexNumber(const QString& text)
{
    quint64 value = 0;
    for (const QChar c : text) {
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
        // From 2^60 on, the shift by four bits would push the top digit out. Sixteen significant
        // digits fit, a seventeenth gives 0; leading zeros do not count.
        if (value > (std::numeric_limits<quint64>::max() >> 4))
            return 0;
        value = (value << 4) | static_cast<quint64>(digit);
    }
    return value;
}

} // namespace

cIncFile::cIncFile(CatalogueOwner& owner) : m_Owner(owner) {}

// ---- Reading ------------------------------------------------------------

void cIncFile::Reset()
{
    // Without a Profile the prefix and suffix of the previous reset stay in force.
    if (Profile) {
        m_CategoryLeftString = Profile->ReadValue(kSettingsSection, QStringLiteral("CategoryLeftString"), QString(),
                                                  SuiteSettingsFile, 4096);
        m_CategoryRightString = Profile->ReadValue(kSettingsSection, QStringLiteral("CategoryRightString"),
                                                   QString(), SuiteSettingsFile, 4096);
    }
    // m_Categories is not cleared here: its entries hold row numbers of the former catalogue until
    // CreateCategoryList runs.
    m_Records.clear();
    m_Records.reserve(1001);
    // The shortcut lines read belong to the rows they filled.
    m_ShortcutsRead = false;
    m_SavedShortcutLines.reset();
    InvalidateIndex();
    // Back to the English caption, so that a translation of the former catalogue does not carry
    // over.
    m_AllCaption = QStringLiteral("All");
}

void cIncFile::AppendRecord(const CommandRecord& record)
{
    // The vector's own growth: a fixed step would copy every row again at
    // each step, so that reading cost the square of the rows.
    m_Records.push_back(record);
    InvalidateIndex();
}

void cIncFile::BuildIndex(bool blnNames) const
{
    // The indexes are mutable caches, which lets the const lookups fill them. Each has its own
    // flag, so a search by name does not pay for the code index.
    bool& valid = blnNames ? m_NameIndexValid : m_CodeIndexValid;
    if (valid)
        return;
    QHash<QString, int>& index = blnNames ? m_NameIndex : m_CodeIndex;
    QString CommandRecord::*field = blnNames ? &CommandRecord::Name : &CommandRecord::Code;
    index.clear();
    index.reserve(static_cast<qsizetype>(m_Records.size()));
    // The first row of a name or code wins, as a search in row order finds it.
    for (int i = 0; i <= LinesCount(); ++i)
        if (const QString& text = m_Records[i].*field; !text.isEmpty()) {
            // FindCommand and FindCommandByCode fold their search text the same way; a different
            // folding on one side would miss rows.
            const QString key = text.toCaseFolded();
            // QHash::insert replaces the value of a key it already has, so without the test the
            // last row would win: of rows 3 and 9 with one name, 3 has to stay.
            if (!index.contains(key))
                index.insert(key, i);
        }
    valid = true;
}

void cIncFile::ReadTotalcmdInc(const QString& strFile)
{
    Reset();
    const QStringList lines = ReadTextLinesUtf8Aware(strFile, false);
    frmProgress& progress = ProgressWindow();
    progress.Start(GetResourceString(kReadingText), static_cast<int>(lines.size()) - 1);

    const QString undefined = m_Owner.DisplaySettings().UndefinedHotkey;
    for (const QString& rawLine : lines) {
        progress.Increase();
        const QString line = TrimSpaces(rawLine);
        if (line.isEmpty())
            continue;

        CommandRecord row;
        // Only cm_ is tested here. An em_ line of this file becomes TypeOther; TypeUserCommand
        // rows come from ReadExtendedCommand.
        if (line.startsWith(QLatin1String("cm_"), Qt::CaseInsensitive))
            row.Type = CommandRecord::TypeCommand;
        else if (line.startsWith(QLatin1Char(';')))
            row.Type = CommandRecord::TypeComment;
        else if (line.startsWith(QLatin1Char('[')))
            row.Type = CommandRecord::TypeCategory;
        else
            row.Type = CommandRecord::TypeOther;

        if (row.Type == CommandRecord::TypeCommand || row.Type == CommandRecord::TypeOther) {
            // Positions from 0; a missing sign counts as the end of the line.
            const qsizetype eq = line.indexOf(QLatin1Char('=')) < 0 ? line.size() : line.indexOf(QLatin1Char('='));
            // For "cm_List=903;View file" eq is 7 and semi is 11: Name is "cm_List", Code the
            // three characters from 8, "903", and Description the text from 12.
            const qsizetype semi = line.indexOf(QLatin1Char(';')) < 0 ? line.size() : line.indexOf(QLatin1Char(';'));
            row.Name = TrimSpaces(line.left(eq));
            // With the semicolon before the equals sign the length given to mid would be negative,
            // which does not mean an empty text; Code stays empty instead.
            if (semi > eq)
                row.Code = TrimSpaces(line.mid(eq + 1, semi - eq - 1));
            // Without a semicolon semi is the line's length, so mid starts past the end and gives
            // an empty description.
            row.Description = TrimSpaces(line.mid(semi + 1));
            row.DefaultHotkeys = row.UserHotkeys = row.Aliases = undefined;
            row.IconKey = row.Type == CommandRecord::TypeCommand ? m_Owner.GetIconKey(row.Code, false)
                                                                 : m_Owner.HasNotHotkeyIconKey();
        } else {
            // Comment and category rows keep the whole line, its first sign included. Their Code
            // stays empty, so the code index passes over them, but a category's Name does enter
            // the name index.
            row.Description = line;
            if (row.Type == CommandRecord::TypeCategory)
                row.Name = GetCategoryCaption(line);
        }
        AppendRecord(row);
    }
}

void cIncFile::RemoveCommandsWithParameters()
{
    // The search runs from the end so that it meets the last category first: with categories at
    // rows 0 and 2 of four rows, rows 0 and 1 remain.
    for (int i = LinesCount(); i >= 0; --i)
        if (m_Records[i].Type == CommandRecord::TypeCategory) {
            m_Records.resize(i);
            // The indexes may still point to rows that are now gone.
            InvalidateIndex();
            return;
        }
}

void cIncFile::CreateCategoryList()
{
    // Entry numbers and row numbers differ: categories at rows 0 and 40 become entries 1 and 2,
    // with "0" and "40" before their semicolons.
    m_Categories.Reset(m_AllCaption);
    for (int i = 0; i <= LinesCount(); ++i)
        if (m_Records[i].Type == CommandRecord::TypeCategory)
            m_Categories.Add(i, m_Records[i].Name);
}

QString cIncFile::GetCategoryCaption(const QString& strText) const
{
    // The leading :: selects the free function; without it the method would call itself endlessly.
    return ::GetCategoryCaption(strText);
}

void cIncFile::ReadExtendedCommand(const QString& strFileName)
{
    CommandRecord category;
    category.Type = CommandRecord::TypeCategory;
    // The file name is dressed up as a category line, so that GetCategoryCaption derives Name from
    // it just as for the command file.
    category.Description = QStringLiteral("[____") + GetFileNameFromPath(strFileName) + QStringLiteral("____]");
    category.Name = GetCategoryCaption(category.Description);
    AppendRecord(category);

    if (!FileExists(strFileName) || !Profile)
        return;
    Profile->ReadFileSectionsName(strFileName);
    // Used as the last index, not as a number of sections, hence the <= in the loop below.
    const int lastSection = Profile->FileSectionsNameCount;
    frmProgress& progress = ProgressWindow();
    progress.Start(GetResourceString(kReadingText), lastSection + 1);

    const QString undefined = m_Owner.DisplaySettings().UndefinedHotkey;
    for (int i = 0; i <= lastSection; ++i) {
        progress.Increase();
        const QString section = Profile->FileSectionsNameList(i);
        // The description is the menu text, else the file name in cmd. The section name is the
        // default for cmd, so a section with neither key is described by its own name.
        QString description =
            Profile->ReadValue(section, QStringLiteral("menu"), DataNotFoundString, strFileName, 4096);
        if (IsDataNotFound(description))
            description = GetFileNameFromPath(
                Profile->ReadValue(section, QStringLiteral("cmd"), section, strFileName, 4096));
        CommandRecord row;
        row.Type = CommandRecord::TypeUserCommand;
        // Code stays empty for user commands: GetCommandCode and GetCommandHexCode answer with
        // Name, and only the name index can find the row.
        row.Name = section;
        row.Description = description;
        row.DefaultHotkeys = row.UserHotkeys = row.Aliases = undefined;
        row.IconKey = m_Owner.HasNotHotkeyIconKey();
        AppendRecord(row);
    }
}

// ---- Lookups ------------------------------------------------------------

int cIncFile::FindCommand(const QString& strName) const
{
    const auto findName = [this](const QString& name) {
        // An empty name is no command: it would find a comment row.
        if (name.isEmpty())
            return -1;
        BuildIndex(true);
        return m_NameIndex.value(name.toCaseFolded(), -1);
    };

    // A text with a cm_ or em_ prefix is looked up whole; it is not cut at a blank as the last
    // case below does.
    if (StartsWithCommandPrefix(strName))
        return findName(strName);
    QString text = strName;
    if (text.startsWith(QLatin1Char('$'))) {
        // The hexadecimal code of a negative number is its 32-bit pattern.
        const quint64 number = LeadingHexNumber(text.mid(1));
        // The code index is keyed by decimal text, so the number is turned into that form: "$12C"
        // becomes "300" and "$FFFFFFFF" becomes "-1".
        text = number > 0x7FFFFFFFu && number <= 0xFFFFFFFFu ? QString::number(static_cast<qint32>(number))
                                                             : QString::number(number);
    }
    // The number only selects the index; the search itself compares the whole text, so "0300" does
    // not find the code "300". A text with the value 0 goes on to the name search.
    if (LeadingNumber(text) != 0) {
        BuildIndex(false);
        return m_CodeIndex.value(text.toCaseFolded(), -1);
    }
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    // A text that begins with a blank leaves an empty name here, for which findName gives -1.
    return findName(blank < 0 ? text : text.left(blank));
}

int cIncFile::FindCommandByCode(const QString& strCode) const
{
    // Takes the code only as it is written in the row: no "$" form, no name and no comparison by
    // value.
    const QString code = TrimSpaces(strCode);
    if (code.isEmpty())
        return -1;
    BuildIndex(false);
    return m_CodeIndex.value(code.toCaseFolded(), -1);
}

// ---- Row accessors ------------------------------------------------------

const CommandRecord* cIncFile::Row(int lngIndex) const
{
    // The pointer leads into m_Records and must not be kept across AppendRecord or a resize, which
    // may move or remove the row.
    return lngIndex >= 0 && lngIndex <= LinesCount() ? &m_Records[lngIndex] : nullptr;
}

CommandRecord* cIncFile::Row(int lngIndex)
{
    return lngIndex >= 0 && lngIndex <= LinesCount() ? &m_Records[lngIndex] : nullptr;
}

QString cIncFile::GetCommandDefaultDescription(int lngIndex) const
{
    const CommandRecord* row = Row(lngIndex);
    return row ? row->Description : QString();
}

QString cIncFile::GetCommandName(int lngIndex) const
{
    const CommandRecord* row = Row(lngIndex);
    return row ? row->Name : QString();
}

QString cIncFile::GetCommandCode(int lngIndex) const
{
    const CommandRecord* row = Row(lngIndex);
    if (!row)
        return {};
    return row->Type == CommandRecord::TypeUserCommand ? row->Name : row->Code;
}

QString cIncFile::GetCommandHexCode(int lngIndex) const
{
    const CommandRecord* row = Row(lngIndex);
    if (!row)
        return {};
    if (row->Type == CommandRecord::TypeUserCommand)
        return row->Name;
    // A negative number shows as its 32-bit pattern, as the host writes it.
    const quint32 number = static_cast<quint32>(LeadingNumber(row->Code));
    // Code "300" gives "$12C" and "-1" gives "$FFFFFFFF"; FindCommand turns both back into the
    // decimal text.
    return QLatin1Char('$') + QString::number(number, 16).toUpper();
}

QString cIncFile::GetCommandDefaultHotkey(int lngIndex) const
{
    const CommandRecord* row = Row(lngIndex);
    return row ? row->DefaultHotkeys : QString();
}

QString cIncFile::GetCommandUserHotkey(int lngIndex) const
{
    const CommandRecord* row = Row(lngIndex);
    return row ? row->UserHotkeys : QString();
}

void cIncFile::SetCommandUserHotkey(int lngIndex, const QString& strValue)
{
    if (CommandRecord* row = Row(lngIndex))
        row->UserHotkeys = UntranslateGrayKeys(strValue);
}

QString cIncFile::GetCommandAliasHotkey(int lngIndex) const
{
    const CommandRecord* row = Row(lngIndex);
    return row ? row->Aliases : QString();
}

void cIncFile::SetCommandAliasHotkey(int lngIndex, const QString& strValue)
{
    // Stored as given: the gray-key replacement used for user hotkeys could alter part of an alias
    // name.
    if (CommandRecord* row = Row(lngIndex))
        row->Aliases = strValue;
}

void cIncFile::SetCommandDefaultHotkeyUsed(int lngIndex, bool blnValue)
{
    if (CommandRecord* row = Row(lngIndex))
        row->DefaultHotkeyUsed = blnValue;
}

void cIncFile::SetCommandHasHotkey(int lngIndex, bool blnStatus)
{
    // Sets the flag alone; it is not derived here from the row's hotkey fields.
    if (CommandRecord* row = Row(lngIndex))
        row->HasHotkey = blnStatus;
}

bool cIncFile::GetCommandHasHotkey(int lngIndex) const
{
    const CommandRecord* row = Row(lngIndex);
    return row && row->HasHotkey;
}

int cIncFile::GetCommandType(int lngIndex) const
{
    const CommandRecord* row = Row(lngIndex);
    // -1 is none of the Type values, whereas 0 would make an index outside the rows look like a
    // TypeCommand row.
    return row ? row->Type : -1;
}
