// The catalogue's translation by the host language's ".inc" file.
#include "catalogue/CatalogueOwner.h"
#include "catalogue/cIncFile.h"
#include "common/mCommonSubsLines.h"
#include "common/mPaths.h"
#include "common/mTextLines.h"

namespace {

// Only the blank U+0020 goes, so tabs and other white space stay, unlike with trimmed(). A line of
// blanks alone ends with begin equal to end and gives an empty text.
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

// A whole number with optional blanks around it and an optional sign.
bool IsNumericKey(const QString& key)
{
    const QString text = key.trimmed();
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        ++i;
    // A blank key or a lone sign has no digit and counts as a caption key, not as a command code.
    if (i == text.size())
        return false;
    for (; i < text.size(); ++i)
        if (text.at(i) < QLatin1Char('0') || text.at(i) > QLatin1Char('9'))
            return false;
    return true;
}

// The text between the first and the second ";" of a category entry, folded.
QString CaptionPart(const QString& entry)
{
    return entry.section(QLatin1Char(';'), 1, 1).toCaseFolded();
}

} // namespace

void cIncFile::TranslateTotalcmdIncFile(const QString& strWcmdEngInc)
{
    // A missing file leaves the catalogue and the owner's flag as they were.
    if (!FileExists(strWcmdEngInc))
        return;
    bool hadMark = false;
    const QStringList lines = ReadTextLinesUtf8Aware(strWcmdEngInc, m_Owner.HostLanguageIsUtf8(), &hadMark);
    m_Owner.SetLastFileWasUtf8(hadMark);
    m_CaptionEntries.clear();
    // Counting starts at 1 because entry 0 is the one for all commands, which has the key "all" of
    // its own.
    for (int i = 1; i <= m_Categories.CategoryListCount(); ++i)
        m_CaptionEntries[CaptionPart(m_Categories.Entry(i))].insert(i);
    for (const QString& rawLine : lines) {
        const QString line = TrimSpaces(rawLine);
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || eq < 0)
            continue;
        // The cut is at the first "=", so a value may hold further ones.
        const QString key = line.left(eq);
        const QString value = line.mid(eq + 1);
        if (IsNumericKey(key))
            TranslateCommandDescription(key, value);
        else
            TranslateCategoryCaption(key, value);
    }
    m_CaptionEntries.clear();
}

void cIncFile::TranslateCommandDescription(const QString& strKey, const QString& strValue)
{
    const int row = FindCommandByCode(strKey);
    if (row >= 0)
        m_Records[row].Description = RemoveQuotes(strValue);
}

void cIncFile::TranslateCategoryCaption(const QString& strKey, const QString& strValue)
{
    const QString key = strKey.trimmed();
    const QString caption = RemoveQuotes(strValue);
    if (key.compare(QLatin1String("all"), Qt::CaseInsensitive) == 0) {
        m_Categories.SetEntry(0, QLatin1Char(';') + caption);
        m_AllCaption = caption;
        return;
    }
    // The first entry (from 1) whose caption part equals the key; the
    // index holds each caption part's entries in order.
    const auto found = m_CaptionEntries.find(key.toCaseFolded());
    // A set emptied by an earlier line stays in the index, so begin() must not be read before this
    // check.
    if (found == m_CaptionEntries.end() || found->empty())
        return;
    const int i = *found->begin();
    // With "3;File" as entry 1 and the line File=Datei, entry 1 leaves the set "file", becomes
    // "3;Datei" and joins the set "datei". A second File= line then takes the next entry of that
    // caption instead of this one again.
    found->erase(found->begin());
    const QString rowPart = m_Categories.Entry(i).section(QLatin1Char(';'), 0, 0);
    const QString entry = rowPart + QLatin1Char(';') + caption;
    m_Categories.SetEntry(i, entry);
    m_CaptionEntries[CaptionPart(entry)].insert(i);
    bool isNumber = false;
    const int row = rowPart.toInt(&isNumber);
    if (CommandRecord* record = isNumber ? Row(row) : nullptr) {
        record->Name = caption;
        // The row's name has changed, so an index built from the old names no longer fits.
        m_NameIndexValid = false;
    }
}
