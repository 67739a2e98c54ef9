// The host's history formats: reading sections into the store and writing
// them back (members of cHistoryStore).
#include "wendry/cHistoryStore.h"

#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mSectionWriter.h"
#include "common/mSettings.h"
#include "platform/ini/profile.h"
#include "wendry/cSectionsData.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace wendry {

namespace {

const QString kActiveTabMark = QStringLiteral("_ActiveTabMark");
const QString kDash = QStringLiteral("-");
// col3 to col6 of a numbered entry, shared by all of them.
const QList<QString> kDashes{kDash, kDash, kDash, kDash};
// Reads take the whole section or value: a part read would be saved without the rest.
constexpr int kWhole = cProfile::WholeSectionRoom;
const QString kActiveTab = QStringLiteral("ActiveTab");
const QString kActiveCaption = QStringLiteral("ActiveCaption");
const QString kActiveLocked = QStringLiteral("ActiveLocked");

// The suffixes of a name-keyed section's entry keys, in the order of col2 to col6.
QStringList Suffixes(const QString& strSection)
{
    if (strSection.compare(QLatin1String("Searches"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("_SearchFor"), QStringLiteral("_SearchIn"), QStringLiteral("_SearchText"),
                QStringLiteral("_SearchFlags"), QStringLiteral("_Plugin")};
    if (strSection.compare(QLatin1String("Rename"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("_name"), QStringLiteral("_ext"), QStringLiteral("_search"),
                QStringLiteral("_replace"), QStringLiteral("_params")};
    if (strSection.compare(QLatin1String("SyncOptions"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("_L"), QStringLiteral("_R"), QStringLiteral("_Wcs"), QStringLiteral("_Flags")};
    return {};
}

// The leading number of a text, rounded to a whole number; nothing when the
// text begins with no number or it does not fit.
std::optional<int> RoundedLeadingNumber(const QString& strText)
{
    const std::optional<double> number = LeadingNumber(strText);
    if (!number)
        return std::nullopt;
    return WholeNumber(*number);
}

// The name of a "name=value" line as the engine reads it; empty for a line without "=".
QStringView LineName(const QString& strLine)
{
    const qsizetype equals = strLine.indexOf(QLatin1Char('='));
    return equals < 0 ? QStringView() : QStringView(strLine).left(equals).trimmed();
}

// The value of a section line as it holds it (quotes kept).
QString LineValue(const QString& strLine)
{
    return strLine.mid(strLine.indexOf(QLatin1Char('=')) + 1);
}

// The number a key is when the host asks for "0", "1", "2" ...
int HostNumber(QStringView name)
{
    return DecimalNumber(name);
}

// The number of a tab key the host reads (N_path, N_options, N_caption); -1 otherwise.
int TabKeyNumber(QStringView name)
{
    const qsizetype underscore = name.indexOf(QLatin1Char('_'));
    if (underscore < 0)
        return -1;
    const QStringView suffix = name.mid(underscore + 1);
    if (suffix.compare(QLatin1String("path"), Qt::CaseInsensitive) != 0 &&
        suffix.compare(QLatin1String("options"), Qt::CaseInsensitive) != 0 &&
        suffix.compare(QLatin1String("caption"), Qt::CaseInsensitive) != 0)
        return -1;
    return HostNumber(name.left(underscore));
}

// The lines of a numbered section the host reads as its entries: it asks for
// "0", "1", ... until a number is missing, and the first line of a number
// answers. Repeated numbers and numbers past a gap stay unread.
std::vector<int> HostEntries(const QStringList& lines)
{
    std::vector<int> first(std::size_t(lines.size()) + 1, -1);
    for (int i = 0; i < lines.size(); ++i) {
        const int number = HostNumber(LineName(lines.at(i)));
        if (number >= 0 && std::size_t(number) < first.size() && first[std::size_t(number)] < 0)
            first[std::size_t(number)] = i;
    }
    std::vector<int> read;
    for (const int line : first) {
        if (line < 0)
            break;
        read.push_back(line);
    }
    return read;
}

// A section's lines with the first line of each name, as the host reads them.
class ReadLines {
public:
    explicit ReadLines(const QStringList& lines)
        : m_lines(lines)
    {
        for (int i = 0; i < lines.size(); ++i) {
            const QString name = LineName(lines.at(i)).toString().toCaseFolded();
            if (!name.isEmpty() && !m_first.contains(name))
                m_first.insert(name, i);
        }
    }
    // The value of the name's first line as the line holds it; null when absent.
    QString raw(const QString& strName) const
    {
        const auto it = m_first.constFind(strName.toCaseFolded());
        return it == m_first.cend() ? QString() : LineValue(m_lines.at(*it));
    }
    // What the host reads for the name; DataNotFoundString when absent.
    QString value(const QString& strName) const
    {
        const QString line = raw(strName);
        return line.isNull() ? DataNotFoundString : platform::profile::unquotedValue(line).toString();
    }
    // The line for a key whose value the editor holds as the host reads it:
    // the line as read while that reading is the same, so its quotes and
    // blanks stay and the writer sees nothing to write.
    QString line(const QString& strName, const QString& strValue) const
    {
        const QString old = raw(strName);
        if (!old.isNull() && platform::profile::unquotedValue(old) == strValue)
            return strName + QLatin1Char('=') + old;
        return strName + QLatin1Char('=') + QuoteValueExactly(strValue);
    }
    // The key's name as its line spells it; one whose spelling does not
    // begin with strBase (an entry name the user respelled) takes strBase.
    QString name(const QString& strName, const QString& strBase) const
    {
        const auto it = m_first.constFind(strName.toCaseFolded());
        if (it == m_first.cend())
            return strName;
        const QString read = LineName(m_lines.at(*it)).toString();
        return read.startsWith(strBase) ? read : strBase + read.mid(strBase.size());
    }
    // The line for a number the editor derives from the key with a default:
    // the line as read (or none) while the number is the same.
    void number(QStringList& out, const QString& strName, const char* fallback, int lngNumber, bool blnWriteZero = true) const
    {
        const QString old = raw(strName);
        const QString read = old.isNull() ? QLatin1String(fallback) : platform::profile::unquotedValue(old).toString();
        if (RoundedLeadingNumber(read).value_or(0) == lngNumber) {
            if (!old.isNull())
                out << strName + QLatin1Char('=') + old;
        } else if (lngNumber != 0 || blnWriteZero) {
            out << strName + QLatin1Char('=') + QString::number(lngNumber);
        }
    }

private:
    QStringList m_lines;
    QHash<QString, int> m_first;
};

// Whether a key of a name-keyed section belongs to an entry.
bool IsEntryKey(QStringView name, bool blnPlain, const QStringList& suffixes)
{
    if (name.isEmpty())
        return false;
    if (blnPlain)
        return true;
    const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
    if (underscore < 0)
        return false;
    const QStringView suffix = name.mid(underscore);
    return std::any_of(suffixes.cbegin(), suffixes.cend(),
                       [&](const QString& known) { return suffix.compare(known, Qt::CaseInsensitive) == 0; });
}

// The panel section that holds the active tab of a tab section.
QString PanelOf(const cSectionsData& sections, const QString& strTabs)
{
    return strTabs.compare(sections.RightTabs(), Qt::CaseInsensitive) == 0 ? QStringLiteral("Right")
                                                                           : QStringLiteral("Left");
}

// The shape of a section's list, merged entry by entry.
ListShape ListOf(SectionKind kind)
{
    switch (kind) {
    case SectionKind::Numbered:
        return ListShape::History;
    case SectionKind::Tabs:
        return ListShape::Tabs;
    default:
        return ListShape::None;
    }
}

platform::Result<> NoFile(const QString& strSection)
{
    return platform::Result<>::failure(
        QStringLiteral("The section [%1] was not written: no settings file is given for it.").arg(strSection));
}

} // namespace

void cHistoryStore::KeptLines::keep(const QStringList& lines)
{
    QString text = lines.join(QLatin1Char('\n'));
    if (!text.isValidUtf16()) {
        joined.clear();
        text.squeeze();
        wide = std::move(text);
        return;
    }
    wide.clear();
    joined = text.toUtf8();
    // Without the room the conversion leaves (up to three bytes a character).
    joined.squeeze();
}

QStringList cHistoryStore::KeptLines::lines() const
{
    return (wide.isEmpty() ? QString::fromUtf8(joined) : wide).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

int DecimalNumber(QStringView text)
{
    if (text.isEmpty() || text.size() > 9 || (text.size() > 1 && text.front() == u'0'))
        return -1;
    int number = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

QString cHistoryStore::GetEntryBaseName(const QString& strKeyName)
{
    const qsizetype underscore = strKeyName.lastIndexOf(QLatin1Char('_'));
    if (underscore < 0)
        return DataNotFoundString;
    return strKeyName.left(underscore);
}

int cHistoryStore::GetTabOption(const QString& strOptions, int lngField)
{
    const QStringList fields = strOptions.split(QLatin1Char('|'));
    if (lngField < 0 || lngField >= fields.size())
        return 0;
    return RoundedLeadingNumber(fields.at(lngField)).value_or(0);
}

int cHistoryStore::InsertionPoint(const QString& strSection) const
{
    // Directly before the next slot's marker; none while the store has no markers.
    const int end = GetStartEnd(strSection).second;
    return end >= 1 ? end + 1 : 0;
}


QStringList cHistoryStore::SectionLines(const QString& strSection, const QString& strFile) const
{
    cProfile& profile = ProgramProfile();
    profile.ReadSectionKeysNameAndValue(strSection, strFile, kWhole);
    QStringList lines;
    lines.reserve(profile.SectionKeysNameAndValueCount + 1);
    for (int i = 0; i <= profile.SectionKeysNameAndValueCount; ++i)
        lines << profile.SectionKeysNameAndValueList(i);
    return lines;
}

QStringList cHistoryStore::ReadSection(const QString& strSection, const QString& strFile)
{
    QStringList lines = SectionLines(strSection, strFile);
    if (m_loading) {
        KeptLines& kept = m_asRead[strSection.toCaseFolded()];
        kept.file = strFile;
        kept.keep(lines);
    }
    return lines;
}

QStringList cHistoryStore::LinesAsRead(const QString& strSection, const QString& strFile) const
{
    // What the document's own file held when it was read; any other file
    // (an export) as it is now.
    const auto it = m_asRead.constFind(strSection.toCaseFolded());
    if (it != m_asRead.cend() && it->file.compare(strFile, Qt::CaseInsensitive) == 0)
        return it->lines();
    return SectionLines(strSection, strFile);
}

bool cHistoryStore::KeptFor(const QString& strSection, const QString& strFile) const
{
    const auto it = m_asRead.constFind(strSection.toCaseFolded());
    return it != m_asRead.cend() && it->file.compare(strFile, Qt::CaseInsensitive) == 0;
}

void cHistoryStore::KnowAsRead(const QString& strSection)
{
    const int index = m_sections.GetSectionIndex(strSection);
    if (index < 0 || index >= cSectionsData::SectionsCount)
        return;
    const bool named = m_sections.Kind(index) == SectionKind::NameKeyed || m_sections.Kind(index) == SectionKind::PlainNameKeyed;
    const auto [start, end] = GetStartEnd(strSection);
    for (int p = start; start > 0 && p <= end; ++p) {
        HistoryItem& entry = Item(p);
        entry.read = p - start;
        if (named)
            m_namesRead.insert(entry.key, entry.text);
    }
}

cHistoryStore::HeldEntries cHistoryStore::HeldBeforeImport(const QString& strSection) const
{
    HeldEntries held;
    const int index = m_sections.GetSectionIndex(strSection);
    if (index < 0 || index >= cSectionsData::SectionsCount || m_sections.Kind(index) == SectionKind::Root)
        return held;
    const bool named = m_sections.Kind(index) == SectionKind::NameKeyed || m_sections.Kind(index) == SectionKind::PlainNameKeyed;
    const auto [start, end] = GetStartEnd(strSection);
    for (int p = start; start > 0 && p <= end; ++p) {
        const HistoryItem& entry = Item(p);
        if (!named && entry.read >= 0)
            held.places[entry.col(2)].append(entry.read);
        else if (const auto read = m_namesRead.constFind(entry.key); named && read != m_namesRead.cend())
            held.names.insert(entry.text.toCaseFolded(), *read);
    }
    return held;
}

void cHistoryStore::KnowImportedAs(const QString& strSection, HeldEntries held)
{
    const auto [start, end] = GetStartEnd(strSection);
    for (int p = start; start > 0 && p <= end; ++p) {
        HistoryItem& entry = Item(p);
        if (const QString read = held.names.take(entry.text.toCaseFolded()); !read.isNull()) {
            m_namesRead.insert(entry.key, read);
            continue;
        }
        const auto it = held.places.find(entry.col(2));
        if (it == held.places.end())
            continue;
        entry.read = it->takeFirst();
        if (it->isEmpty())
            held.places.erase(it);
    }
}

void cHistoryStore::ReadHistorySection(const QString& strSectionName, const QString& strWincmdFileName,
                                       const QString& strWcxftpFileName)
{
    const int index = m_sections.GetSectionIndex(strSectionName);
    if (index >= 0 && index < cSectionsData::SectionsCount) {
        const QString section = m_sections.SectionsList(index);
        const QString file = m_sections.InFtpFile(index) ? strWcxftpFileName : strWincmdFileName;
        switch (m_sections.Kind(index)) {
        case SectionKind::Numbered:
            ReadNumberedSection(section, file);
            break;
        case SectionKind::NameKeyed:
        case SectionKind::PlainNameKeyed:
            ReadKeyedSection(section, file);
            break;
        case SectionKind::Tabs:
            ReadTabsSection(section, file);
            break;
        case SectionKind::Root:
            break;
        }
        // Entries read from the document's own file are the ones as read;
        // any other file's (an import) are new to it.
        if (m_loading)
            KnowAsRead(section);
    }
    CurrentSection = DataNotFoundString;
}

platform::Result<> cHistoryStore::SaveHistorySection(const QString& strSectionName, const QString& strWincmdFileName,
                                                     const QString& strWcxftpFileName)
{
    cSectionWriter writer(ProgramProfile(), m_ask);
    QList<LinesRead> planned;
    m_panels.clear();
    if (platform::Result<> plan = PlanSection(strSectionName, strWincmdFileName, strWcxftpFileName, writer, planned); !plan)
        return plan;
    PlanPanels(writer, planned);
    m_readAgain.clear();
    platform::Result<> written = CommitPlan(writer);
    if (written)
        TakeAsRead(planned, writer, strWincmdFileName, strWcxftpFileName);
    return written;
}

platform::Result<> cHistoryStore::PlanSection(const QString& strSectionName, const QString& strWincmdFileName,
                                              const QString& strWcxftpFileName, cSectionWriter& writer,
                                              QList<LinesRead>& planned)
{
    const int index = m_sections.GetSectionIndex(strSectionName);
    if (index < 0 || index >= cSectionsData::SectionsCount)
        return platform::Result<>::success();
    const QString section = m_sections.SectionsList(index);
    // A store that was never built would empty the section in the file.
    if (MarkerPosition(section) == 0)
        return platform::Result<>::failure(
            QStringLiteral("The section [%1] was not written: its entries were never read.").arg(section));
    const QString file = m_sections.InFtpFile(index) ? strWcxftpFileName : strWincmdFileName;
    if (file.isEmpty())
        return NoFile(section);
    // An entry's name is the keys' names: a change of its letter case is written.
    const bool names = m_sections.Kind(index) == SectionKind::NameKeyed || m_sections.Kind(index) == SectionKind::PlainNameKeyed;
    const auto add = [&](const QString& strSection, const QStringList& oldLines, const QStringList& newLines,
                         ListShape list, KeyUnits units, UnitNames unitNames) {
        const std::size_t added = writer.Add(strSection, oldLines, newLines, file, list, names, std::move(units));
        if (unitNames)
            writer.NameUnits(added, std::move(unitNames));
        // A history section emptied of every line goes with its header, as
        // the host drops an empty history; one that keeps a line stays.
        if (!oldLines.isEmpty() && newLines.isEmpty())
            writer.DropWhenEmptied(added);
        planned.append({file, newLines, strSection, oldLines != newLines, added});
        return added;
    };
    switch (m_sections.Kind(index)) {
    case SectionKind::Numbered:
        PlanNumberedSection(section, file, add, writer);
        break;
    case SectionKind::NameKeyed:
    case SectionKind::PlainNameKeyed:
        PlanKeyedSection(section, file, add, writer);
        break;
    case SectionKind::Tabs:
        PlanTabsSection(section, file, add, writer);
        break;
    case SectionKind::Root:
        break;
    }
    return platform::Result<>::success();
}

platform::Result<> cHistoryStore::CommitPlan(cSectionWriter& writer)
{
    cProfile& profile = ProgramProfile();
    const platform::Result<SectionWriteOutcome> outcome = writer.Commit();
    if (!outcome) {
        // All or nothing: what was queued before the refused write goes too.
        profile.Discard();
        return platform::Result<>::failure(outcome.error());
    }
    if (*outcome == SectionWriteOutcome::Cancelled)
        return platform::Result<>::failure(QString());
    return platform::Result<>::success();
}

void cHistoryStore::TakeAsRead(const QList<LinesRead>& planned, const cSectionWriter& writer,
                               const QString& strWincmdFileName, const QString& strWcxftpFileName)
{
    // What was written is what the next save compares with; only the
    // document's own sections have lines as read.
    QStringList files;
    for (const LinesRead& lines : planned) {
        if (lines.changed && !files.contains(lines.file, Qt::CaseInsensitive))
            files << lines.file;
        const auto it = m_asRead.find(lines.section.toCaseFolded());
        if (it == m_asRead.end() || it->file.compare(lines.file, Qt::CaseInsensitive) != 0)
            continue;
        // The window is the file: what the file holds besides our lines is shown.
        const int index = m_sections.GetSectionIndex(lines.section);
        const bool own = index >= 0 && index < cSectionsData::SectionsCount;
        if (!writer.FileDiffers(lines.added)) {
            it->keep(lines.lines);
            if (own)
                KnowAsRead(m_sections.SectionsList(index));
        } else if (own) {
            RereadSection(m_sections.SectionsList(index), strWincmdFileName, strWcxftpFileName);
        } else {
            // A panel: kept as the file holds it, shown through its tabs' active tab.
            it->keep(SectionLines(lines.section, lines.file));
            for (int i = 0; i < cSectionsData::SectionsCount; ++i) {
                const QString tabs = m_sections.SectionsList(i);
                if (m_sections.Kind(i) == SectionKind::Tabs &&
                    PanelOf(m_sections, tabs).compare(lines.section, Qt::CaseInsensitive) == 0 &&
                    !m_readAgain.contains(tabs, Qt::CaseInsensitive) && !IsSectionChanged(tabs))
                    RereadSection(tabs, strWincmdFileName, strWcxftpFileName);
            }
        }
    }
    // The writer looks only at what it changes: every other section of a
    // file this save changes that another program rewrote since the read is
    // read again, or the window and the next save's lines as read would be
    // the old ones. A tab section shows its panel's keys too.
    cProfile& profile = ProgramProfile();
    const auto differs = [&](const QString& strSection, const QString& strFile) {
        const auto it = m_asRead.constFind(strSection.toCaseFolded());
        return it != m_asRead.cend() && it->file.compare(strFile, Qt::CaseInsensitive) == 0 &&
               !profile.SectionLinesAre(strSection, strFile, LinesAsRead(strSection, strFile));
    };
    for (int i = 0; i < cSectionsData::SectionsCount; ++i) {
        const QString section = m_sections.SectionsList(i);
        const QString file = m_sections.InFtpFile(i) ? strWcxftpFileName : strWincmdFileName;
        // A section whose save failed keeps the user's edits.
        if (file.isEmpty() || !files.contains(file, Qt::CaseInsensitive) || IsSectionChanged(section) ||
            m_readAgain.contains(section, Qt::CaseInsensitive))
            continue;
        const bool tabs = m_sections.Kind(i) == SectionKind::Tabs;
        if (differs(section, file) || (tabs && differs(PanelOf(m_sections, section), file)))
            RereadSection(section, strWincmdFileName, strWcxftpFileName);
    }
}

void cHistoryStore::RereadSection(const QString& strSection, const QString& strWincmdFileName,
                                  const QString& strWcxftpFileName)
{
    const auto [start, end] = GetStartEnd(strSection);
    // An entry the file still holds keeps its key, so the window keeps it
    // selected: the key of an entry the same in every column before the
    // read, else of the first of its text (a folder, a name), the active
    // tab's where only its folder changed. Of two tabs of one folder, the
    // one the user captioned keeps its key where the file holds it so.
    const int index = m_sections.GetSectionIndex(strSection);
    const bool named = m_sections.Kind(index) == SectionKind::NameKeyed || m_sections.Kind(index) == SectionKind::PlainNameKeyed;
    const auto textOf = [named](const HistoryItem& entry) { return named ? entry.text : entry.col(2); };
    // A list entry's text is its number: not what it holds.
    const auto wholeOf = [named](const HistoryItem& entry) {
        QString whole = named ? entry.text : QString();
        for (int c = 2; c <= 6; ++c)
            whole += (entry.hasCol(c) ? QChar(1) : QChar(2)) + entry.col(c);
        return whole;
    };
    QHash<QString, QStringList> keys, wholes;
    QString activeKey; // the active tab: the same tab where its folder alone changed (the host's panel)
    for (int p = start; start > 0 && p <= end; ++p) {
        keys[textOf(Item(p))].append(Item(p).key);
        wholes[wholeOf(Item(p))].append(Item(p).key);
        if (Item(p).tag.endsWith(kActiveTabMark, Qt::CaseInsensitive))
            activeKey = Item(p).key;
    }
    if (start > 0)
        m_items.remove(start - 1, end - start + 1);
    m_indexValid = false;
    // The section shown stays shown.
    const QString shown = CurrentSection;
    m_loading = true;
    ReadHistorySection(strSection, strWincmdFileName, strWcxftpFileName);
    m_loading = false;
    CurrentSection = shown;
    const auto [first, last] = GetStartEnd(strSection);
    QSet<QString> taken;
    const auto take = [&](HistoryItem& entry, const QString key) {
        if (key == activeKey)
            activeKey.clear();
        taken.insert(key);
        if (m_namesRead.contains(entry.key))
            m_namesRead.insert(key, m_namesRead.take(entry.key));
        entry.key = key;
    };
    // The first key of a list not taken yet; each is passed over once.
    const auto next = [&](QStringList& list) {
        while (!list.isEmpty() && taken.contains(list.front()))
            list.removeFirst();
        return list.isEmpty() ? QString() : list.takeFirst();
    };
    QList<int> byText, unmatched;
    for (int p = first; first > 0 && p <= last; ++p) {
        const auto it = wholes.find(wholeOf(Item(p)));
        const QString key = it == wholes.end() ? QString() : next(*it);
        if (key.isNull())
            byText << p;
        else
            take(Item(p), key);
    }
    for (const int p : std::as_const(byText)) {
        const auto it = keys.find(textOf(Item(p)));
        const QString key = it == keys.end() ? QString() : next(*it);
        if (key.isNull())
            unmatched << p;
        else
            take(Item(p), key);
    }
    for (const int p : std::as_const(unmatched))
        if (!activeKey.isEmpty() && Item(p).tag.endsWith(kActiveTabMark, Qt::CaseInsensitive))
            take(Item(p), activeKey);
    m_indexValid = false;
    if (const int marker = MarkerPosition(strSection); marker > 0)
        Item(marker).setCol(2, QStringLiteral("0"));
    m_readAgain << strSection;
}

void cHistoryStore::AddUnchanged(cSectionWriter& writer, const QString& strWincmdFileName,
                                 const QString& strWcxftpFileName)
{
    const auto addAsRead = [&](const QString& section, const QString& file, ListShape list) {
        const auto it = m_asRead.constFind(section.toCaseFolded());
        if (file.isEmpty() || it == m_asRead.cend() || it->file.compare(file, Qt::CaseInsensitive) != 0 || it->isEmpty())
            return;
        const QStringList lines = LinesAsRead(section, file);
        writer.Add(section, lines, lines, file, list);
    };
    for (int i = 0; i < cSectionsData::SectionsCount; ++i) {
        const QString section = m_sections.SectionsList(i);
        const QString file = m_sections.InFtpFile(i) ? strWcxftpFileName : strWincmdFileName;
        if (!IsSectionChanged(section))
            addAsRead(section, file, ListOf(m_sections.Kind(i)));
        // The tabs' panel, whose keys the window shows as the active tab's.
        if (m_sections.Kind(i) != SectionKind::Tabs)
            continue;
        const QString panel = PanelOf(m_sections, section);
        if (std::none_of(m_panels.cbegin(), m_panels.cend(), [&](const PanelPlan& planned) {
                return planned.section.compare(panel, Qt::CaseInsensitive) == 0;
            }))
            addAsRead(panel, file, {});
    }
}

void cHistoryStore::ReadNumberedSection(const QString& strSection, const QString& strFile)
{
    // An empty path is a file without sections.
    if (strFile.isEmpty())
        return;
    int next = InsertionPoint(strSection);
    if (next == 0)
        return;
    // The entries are what the host reads; lines it leaves unread stay in
    // the file as they are and are not shown.
    const QStringList lines = ReadSection(strSection, strFile);
    const std::vector<int> read = HostEntries(lines);
    Reserve(qsizetype(read.size()));
    for (std::size_t n = 0; n < read.size(); ++n) {
        Step();
        HistoryItem& entry = AppendEntry(strSection, next);
        entry.text = QString::number(n);
        entry.setCol(2, LineValue(lines.at(read[n])));
        entry.setRestCols(kDashes);
    }
}

void cHistoryStore::PlanNumberedSection(const QString& strSection, const QString& strFile, const AddSection& add,
                                        cSectionWriter& writer)
{
    const QStringList old = LinesAsRead(strSection, strFile);
    // Another file's lines (an export) hold none of our entries.
    const bool kept = KeptFor(strSection, strFile);
    const auto [start, end] = GetStartEnd(strSection);
    QStringList lines;
    std::vector<int> known;
    int count = 0;
    for (int p = start; start > 0 && p <= end; ++p) {
        Step();
        // Values are kept as their lines hold them, quotes included.
        lines << QString::number(count++) + QLatin1Char('=') + Item(p).col(2);
        known.push_back(kept ? Item(p).read : -1);
    }
    // The numbers the host read are ours, and so is the one after our last
    // entry: it must stay missing, or the host would read on into lines it
    // did not read before. Every other line stays as it is.
    const int ours = std::max(int(HostEntries(old).size()), count + 1);
    for (const QString& line : old) {
        const int number = HostNumber(LineName(line));
        if (number < 0 || number >= ours)
            lines << line;
    }
    writer.KnownAs(add(strSection, old, lines, ListShape::History, {}, {}), known);

    if (count == 0 && strSection.compare(m_sections.Selection(), Qt::CaseInsensitive) == 0)
        for (const QString& panel : {QStringLiteral("Left"), QStringLiteral("Right")})
            PanelLines(panel, strFile).removeIf([](const QString& line) {
                return LineName(line).compare(QLatin1String("userspec"), Qt::CaseInsensitive) == 0;
            });
}

void cHistoryStore::ReadKeyedSection(const QString& strSection, const QString& strFile)
{
    int next = InsertionPoint(strSection);
    if (strFile.isEmpty() || next == 0)
        return;
    const QStringList lines = ReadSection(strSection, strFile);
    const ReadLines read(lines);
    const bool plain = strSection.compare(m_sections.AttrPlugin(), Qt::CaseInsensitive) == 0;
    const QStringList suffixes = Suffixes(strSection);
    // The keys that belong to an entry; other lines stay in the file as they are.
    QStringList names;
    for (const QString& line : lines) {
        const QStringView name = LineName(line);
        if (IsEntryKey(name, plain, suffixes))
            names << name.toString();
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

    QString previous = DataNotFoundString;
    for (const QString& name : std::as_const(names)) {
        Step();
        const QString entryName = plain ? name : GetEntryBaseName(name);
        if (entryName.compare(previous, Qt::CaseInsensitive) == 0)
            continue;
        previous = entryName;
        HistoryItem& entry = AppendEntry(strSection, next);
        entry.text = entryName;
        if (plain) {
            entry.setCol(2, read.value(name));
            continue;
        }
        for (int n = 0; n < suffixes.size(); ++n)
            entry.setCol(n + 2, read.value(entryName + suffixes.at(n)));
    }
}

void cHistoryStore::PlanKeyedSection(const QString& strSection, const QString& strFile, const AddSection& add,
                                        cSectionWriter& writer)
{
    const QStringList old = LinesAsRead(strSection, strFile);
    const ReadLines read(old);
    const auto [start, end] = GetStartEnd(strSection);
    const bool plain = strSection.compare(m_sections.AttrPlugin(), Qt::CaseInsensitive) == 0;
    const QStringList suffixes = Suffixes(strSection);
    QStringList lines;
    for (int p = start; start > 0 && p <= end; ++p) {
        Step();
        const HistoryItem& entry = Item(p);
        if (plain) {
            if (!IsDataNotFound(entry.col(2)))
                lines << read.line(read.name(entry.text, entry.text), entry.col(2));
            continue;
        }
        for (int n = 0; n < suffixes.size(); ++n)
            if (entry.hasCol(n + 2) && !IsDataNotFound(entry.col(n + 2)))
                lines << read.line(read.name(entry.text + suffixes.at(n), entry.text), entry.col(n + 2));
    }
    for (const QString& line : old)
        if (!IsEntryKey(LineName(line), plain, suffixes))
            lines << line;
    // A key of no entry is its own unit, kept as it is.
    const auto units = [plain](QStringView name) {
        return (plain ? name.toString() : GetEntryBaseName(name.toString())).toCaseFolded();
    };
    const std::size_t added = add(strSection, old, lines, {}, units, {});
    // An entry is one unit of its keys, merged as an entry whose name is one
    // of its fields: known through a rename by the name it was read by
    // (none: new; another file's lines, an export's, hold none of ours).
    const bool kept = KeptFor(strSection, strFile);
    auto readAs = std::make_shared<QHash<QString, QString>>();
    QSet<QString> claimed; // folded names as read
    QList<int> made;
    for (int p = start; start > 0 && p <= end; ++p) {
        const HistoryItem& entry = Item(p);
        const auto read = m_namesRead.constFind(entry.key);
        const QString as = kept && read != m_namesRead.cend() ? *read : QString();
        readAs->insert(entry.text.toCaseFolded(), as);
        if (as.isNull())
            made << p;
        else
            claimed.insert(as.toCaseFolded());
    }
    // An entry made anew (an import) just as one read that no entry is any
    // more, its name spelled as read and every key the same: the file cannot
    // tell it from that one left alone, so it is that one, and the other
    // program's change of it stands.
    if (kept && !made.isEmpty()) {
        QHash<QString, QString> spelled; // by folded name as read: as its first key spells it
        for (const QString& line : old)
            if (const QStringView name = LineName(line); IsEntryKey(name, plain, suffixes)) {
                const QString entryName = plain ? name.toString() : GetEntryBaseName(name.toString());
                if (!spelled.contains(entryName.toCaseFolded()))
                    spelled.insert(entryName.toCaseFolded(), entryName);
            }
        const auto sameAsRead = [&](const HistoryItem& entry) {
            for (int n = 0; n < (plain ? 1 : suffixes.size()); ++n) {
                const QString key = plain ? entry.text : entry.text + suffixes.at(n);
                const bool held = entry.hasCol(n + 2) && !IsDataNotFound(entry.col(n + 2));
                const QString value = read.value(key);
                if (held == IsDataNotFound(value) || (held && value != entry.col(n + 2)))
                    return false;
            }
            return true;
        };
        for (const int p : std::as_const(made)) {
            const HistoryItem& entry = Item(p);
            const QString folded = entry.text.toCaseFolded();
            if (spelled.value(folded) != entry.text || claimed.contains(folded) || !sameAsRead(entry))
                continue;
            claimed.insert(folded);
            readAs->insert(folded, entry.text);
        }
    }
    writer.UnitsKnownAs(
        added,
        [plain, suffixes](QStringView name) {
            if (!IsEntryKey(name, plain, suffixes))
                return UnitKeyShown{};
            if (plain)
                return UnitKeyShown{name.toString(), QString()};
            const qsizetype underscore = name.lastIndexOf(QLatin1Char('_'));
            return UnitKeyShown{name.left(underscore).toString(), name.sliced(underscore + 1).toString()};
        },
        [readAs](QStringView unit) { return readAs->value(unit.toString().toCaseFolded()); });
}

void cHistoryStore::ReadTabsSection(const QString& strSection, const QString& strFile)
{
    if (strFile.isEmpty())
        return;
    const QString panel = PanelOf(m_sections, strSection);
    const int first = InsertionPoint(strSection);
    if (first == 0)
        return;
    const ReadLines read(ReadSection(strSection, strFile));
    const ReadLines panelRead(ReadSection(panel, strFile));
    int next = first;
    int tabs = 0;
    for (;; ++tabs) {
        Step();
        const QString number = QString::number(tabs);
        const QString path = read.value(number + QStringLiteral("_path"));
        if (IsDataNotFound(path))
            break;
        HistoryItem& entry = AppendEntry(strSection, next);
        entry.text = number;
        entry.setCol(2, path);
        entry.setCol(3, read.value(number + QStringLiteral("_options")));
        entry.setCol(4, read.value(number + QStringLiteral("_caption")));
        entry.setCol(5, kDash);
        entry.setCol(6, kDash);
    }

    const QString activeTab = read.value(kActiveTab);
    if (IsDataNotFound(activeTab))
        return;
    // Out of range goes to the nearer end; not a number to the start. The
    // active index is where the entry then stands.
    const int position = std::clamp(RoundedLeadingNumber(activeTab).value_or(0), 0, tabs);
    const auto panelValue = [&](const char* key, const char* fallback) {
        const QString value = panelRead.value(QLatin1String(key));
        return IsDataNotFound(value) ? QString::fromLatin1(fallback) : value;
    };
    const QString locked = read.value(kActiveLocked);
    const QString options = QStringList{panelValue("ShowAllDetails", "1"),
                                        panelValue("SortOrder", "0"),
                                        panelValue("negative Sortorder", "0"),
                                        QStringLiteral("0"),
                                        QStringLiteral("0"),
                                        IsDataNotFound(locked) ? QStringLiteral("0") : locked,
                                        panelValue("customsortorder", "0")}
                                .join(QLatin1Char('|'));
    int at = first + position;
    HistoryItem& active = AppendEntry(strSection, at);
    active.text = activeTab;
    active.tag = strSection + kActiveTabMark;
    active.dimmed = true;
    active.setCol(2, panelRead.value(QStringLiteral("path")));
    active.setCol(3, options);
    active.setCol(4, read.value(kActiveCaption));
    active.setCol(5, QString::number(position));
    active.setCol(6, kDash);
}

void cHistoryStore::PlanTabsSection(const QString& strSection, const QString& strFile, const AddSection& add,
                                        cSectionWriter& writer)
{
    const QStringList old = LinesAsRead(strSection, strFile);
    const ReadLines read(old);
    const auto [start, end] = GetStartEnd(strSection);
    const QString panel = PanelOf(m_sections, strSection);
    const QString activeTag = strSection + kActiveTabMark;
    // Another file's lines (an export) hold none of our tabs.
    const bool kept = KeptFor(strSection, strFile);
    int active = 0;
    QStringList lines;
    // Each tab as read it is, in the order the host reads the new lines.
    std::vector<int> known;
    int tabs = 0;
    for (int p = start; start > 0 && p <= end; ++p) {
        Step();
        const HistoryItem& entry = Item(p);
        if (entry.tag.compare(activeTag, Qt::CaseInsensitive) == 0) {
            if (active == 0)
                active = p;
            continue;
        }
        if (entry.tag.compare(strSection, Qt::CaseInsensitive) != 0)
            continue;
        known.push_back(kept ? entry.read : -1);
        const QString number = QString::number(tabs++);
        const std::pair<const char*, int> keys[] = {{"_path", 2}, {"_options", 3}, {"_caption", 4}};
        for (const auto& [suffix, col] : keys)
            if (!IsDataNotFound(entry.col(col)))
                lines << read.line(number + QLatin1String(suffix), entry.col(col));
    }
    int tabsRead = 0;
    while (!IsDataNotFound(read.value(QString::number(tabsRead) + QStringLiteral("_path"))))
        ++tabsRead;

    if (active > 0) {
        const HistoryItem& entry = Item(active);
        // The active index as the read placed it: the line as read while
        // the tab stays where it was.
        const int position = RoundedLeadingNumber(entry.col(5)).value_or(0);
        // The host reads the active tab at its place among the numbered ones.
        known.insert(known.begin() + std::clamp(position, 0, tabs), kept ? entry.read : -1);
        const QString activeRead = read.raw(kActiveTab);
        if (!activeRead.isNull() &&
            std::clamp(RoundedLeadingNumber(platform::profile::unquotedValue(activeRead).toString()).value_or(0), 0,
                       tabsRead) == position)
            lines << kActiveTab + QLatin1Char('=') + activeRead;
        else
            lines << kActiveTab + QLatin1Char('=') + QString::number(position);
        if (!IsDataNotFound(entry.col(4)))
            lines << read.line(kActiveCaption, entry.col(4));
        const QString options = entry.col(3);
        if (IsDataNotFound(options)) {
            const QString lockedRead = read.raw(kActiveLocked);
            if (!lockedRead.isNull())
                lines << kActiveLocked + QLatin1Char('=') + lockedRead;
        } else {
            // Lock state 0 is written as no key.
            read.number(lines, kActiveLocked, "0", GetTabOption(options, 5), false);
        }
        PlanPanel(panel, strFile, entry);
    }
    // Tab numbers the host read are ours, and so is the one after our last
    // tab, which must stay missing; the active tab's keys are ours.
    const int ours = std::max(tabsRead, tabs + 1);
    for (const QString& line : old) {
        const QStringView name = LineName(line);
        const int number = TabKeyNumber(name);
        if (number >= 0 && number < ours)
            continue;
        if (name.compare(kActiveTab, Qt::CaseInsensitive) == 0 || name.compare(kActiveCaption, Qt::CaseInsensitive) == 0 ||
            name.compare(kActiveLocked, Qt::CaseInsensitive) == 0)
            continue;
        lines << line;
    }
    // The active tab's folder is the panel's path: the writer knows each
    // tab by its folder, active or not.
    const std::size_t added = add(strSection, old, lines, ListShape::Tabs, {}, {});
    writer.KnownAs(added, known);
    PanelLines(panel, strFile);
    for (PanelPlan& planned : m_panels)
        if (planned.section.compare(panel, Qt::CaseInsensitive) == 0 && planned.file.compare(strFile, Qt::CaseInsensitive) == 0)
            planned.tabs.push_back(added);
}

void cHistoryStore::PlanPanel(const QString& strPanel, const QString& strFile, const HistoryItem& active)
{
    // The panel keys the active tab's options came from; a key is written
    // only when its field changed, so no default is ever added.
    QStringList& planned = PanelLines(strPanel, strFile);
    const QStringList old = planned;
    const ReadLines read(old);
    QStringList lines;
    if (!IsDataNotFound(active.col(2)))
        lines << read.line(QStringLiteral("path"), active.col(2));
    else if (const QString path = read.raw(QStringLiteral("path")); !path.isNull())
        lines << QStringLiteral("path=") + path;
    const QString options = active.col(3);
    const std::tuple<const char*, const char*, int> fields[] = {
        {"ShowAllDetails", "1", 0}, {"SortOrder", "0", 1}, {"negative Sortorder", "0", 2}, {"customsortorder", "0", 6}};
    for (const auto& [key, fallback, field] : fields) {
        const QString name = QLatin1String(key);
        if (IsDataNotFound(options)) {
            if (const QString value = read.raw(name); !value.isNull())
                lines << name + QLatin1Char('=') + value;
            continue;
        }
        read.number(lines, name, fallback, GetTabOption(options, field));
    }
    static const QStringList ours{QStringLiteral("path"), QStringLiteral("ShowAllDetails"), QStringLiteral("SortOrder"),
                                  QStringLiteral("negative Sortorder"), QStringLiteral("customsortorder")};
    for (const QString& line : old) {
        const QStringView name = LineName(line);
        if (!std::any_of(ours.cbegin(), ours.cend(),
                         [&](const QString& key) { return name.compare(key, Qt::CaseInsensitive) == 0; }))
            lines << line;
    }
    planned = lines;
}

QStringList& cHistoryStore::PanelLines(const QString& strPanel, const QString& strFile)
{
    for (PanelPlan& panel : m_panels)
        if (panel.section.compare(strPanel, Qt::CaseInsensitive) == 0 && panel.file.compare(strFile, Qt::CaseInsensitive) == 0)
            return panel.lines;
    m_panels.append({strPanel, strFile, LinesAsRead(strPanel, strFile)});
    return m_panels.last().lines;
}

void cHistoryStore::PlanPanels(cSectionWriter& writer, QList<LinesRead>& planned)
{
    // Against the lines as read, so another program's change of a panel key
    // the user left alone is kept.
    for (const PanelPlan& panel : std::as_const(m_panels)) {
        const QStringList old = LinesAsRead(panel.section, panel.file);
        const std::size_t added = writer.Add(panel.section, old, panel.lines, panel.file);
        for (const std::size_t tabs : panel.tabs)
            writer.ActiveFolderIn(tabs, added, QStringLiteral("path"));
        planned.append({panel.file, panel.lines, panel.section, old != panel.lines, added});
    }
}

} // namespace wendry
