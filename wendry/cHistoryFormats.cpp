// The host's history formats: reading sections into the store and writing
// them back (members of cHistoryStore).
#include "wendry/cHistoryStore.h"

#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "wendry/cSectionsData.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace wendry {

namespace {

const QString kActiveTabMark = QStringLiteral("_ActiveTabMark");
const QString kDash = QStringLiteral("-");
// Reads take the whole section or value: a part read would be saved without the rest.
constexpr int kWhole = cProfile::WholeSectionRoom;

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

// A numbered section's key: a whole decimal number, blanks around it allowed.
bool IsWholeNumberKey(const QString& strKey)
{
    const QString key = strKey.trimmed();
    return !key.isEmpty() && std::all_of(key.cbegin(), key.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; });
}

// A key the tab format reads: N_path, N_options, N_caption and the active tab's.
bool IsTabKey(const QString& strKey)
{
    static const QRegularExpression tabKey(QStringLiteral("^\\d+_(path|options|caption)$|^Active(Tab|Caption|Locked)$"),
                                           QRegularExpression::CaseInsensitiveOption);
    return tabKey.match(strKey.trimmed()).hasMatch();
}

QString Value(const QString& strSection, const QString& strKey, const QString& strFile)
{
    return ProgramProfile().ReadValue(strSection, strKey, DataNotFoundString, strFile, kWhole);
}

platform::Result<> NoFile(const QString& strSection)
{
    return platform::Result<>::failure(
        QStringLiteral("The section [%1] was not written: no settings file is given for it.").arg(strSection));
}

} // namespace

QStringList cHistoryStore::KeptLines(const QString& strSection) const
{
    return m_kept.value(strSection.toCaseFolded());
}

void cHistoryStore::Keep(const QString& strSection, const QString& strLine)
{
    // A section read again (an import) adds only lines not kept yet.
    QStringList& lines = m_kept[strSection.toCaseFolded()];
    if (!lines.contains(strLine))
        lines << strLine;
}

platform::Result<> cHistoryStore::WriteKeptLines(const QString& strSection, const QString& strFile)
{
    const QStringList kept = KeptLines(strSection);
    if (kept.isEmpty())
        return platform::Result<>::success();
    cProfile& profile = ProgramProfile();
    profile.ReadSectionKeysNameAndValue(strSection, strFile, kWhole);
    QStringList lines;
    for (int i = 0; i <= profile.SectionKeysNameAndValueCount; ++i)
        lines << profile.SectionKeysNameAndValueList(i);
    return profile.WriteSection(strSection, (lines + kept).join(QStringLiteral("\r\n")), strFile);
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
    }
    CurrentSection = DataNotFoundString;
}

platform::Result<> cHistoryStore::SaveHistorySection(const QString& strSectionName, const QString& strWincmdFileName,
                                                     const QString& strWcxftpFileName)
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
    switch (m_sections.Kind(index)) {
    case SectionKind::Numbered:
        return SaveNumberedSection(section, file);
    case SectionKind::NameKeyed:
    case SectionKind::PlainNameKeyed:
        return SaveKeyedSection(section, file);
    case SectionKind::Tabs:
        return SaveTabsSection(section, file);
    case SectionKind::Root:
        break;
    }
    return platform::Result<>::success();
}

void cHistoryStore::ReadNumberedSection(const QString& strSection, const QString& strFile)
{
    // An empty path is a file without sections.
    if (strFile.isEmpty())
        return;
    int next = InsertionPoint(strSection);
    if (next == 0)
        return;
    cProfile& profile = ProgramProfile();
    profile.ReadSectionKeysNameAndValue(strSection, strFile, kWhole);
    // Every numbered line is an entry in file order: a gap or a repeated
    // number in a user's file must not hide the lines after it, or the next
    // save would drop them. The save numbers the entries 0 to n-1 again.
    int number = 0;
    for (int i = 0; i <= profile.SectionKeysNameAndValueCount; ++i) {
        Step();
        const QString line = profile.SectionKeysNameAndValueList(i);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || !IsWholeNumberKey(line.left(equals))) {
            Keep(strSection, line);
            continue;
        }
        HistoryItem& entry = AppendEntry(strSection, next);
        entry.text = QString::number(number++);
        entry.setCol(2, line.mid(equals + 1));
        for (int n = 3; n <= 6; ++n)
            entry.setCol(n, kDash);
    }
}

platform::Result<> cHistoryStore::SaveNumberedSection(const QString& strSection, const QString& strFile)
{
    if (strFile.isEmpty())
        return NoFile(strSection);
    cProfile& profile = ProgramProfile();
    platform::FirstFailure written;
    written.keep(profile.DeleteSection(strSection, strFile));
    const auto [start, end] = GetStartEnd(strSection);
    if (start > 0) {
        // Values are kept as their lines hold them, quotes included.
        for (int p = start; p <= end; ++p) {
            Step();
            written.keep(profile.WriteValueAsItIs(strSection, QString::number(p - start), Item(p).col(2), strFile));
        }
    } else if (strSection.compare(m_sections.Selection(), Qt::CaseInsensitive) == 0) {
        written.keep(profile.DeleteValue(QStringLiteral("Left"), QStringLiteral("userspec"), strFile));
        written.keep(profile.DeleteValue(QStringLiteral("Right"), QStringLiteral("userspec"), strFile));
    }
    written.keep(WriteKeptLines(strSection, strFile));
    return written.result();
}

void cHistoryStore::ReadKeyedSection(const QString& strSection, const QString& strFile)
{
    int next = InsertionPoint(strSection);
    if (strFile.isEmpty() || next == 0)
        return;
    cProfile& profile = ProgramProfile();
    profile.ReadSectionKeysNameAndValue(strSection, strFile, kWhole);
    const bool plain = strSection.compare(m_sections.AttrPlugin(), Qt::CaseInsensitive) == 0;
    const QStringList suffixes = Suffixes(strSection);
    // The keys that belong to an entry; every other line is kept as it is.
    QStringList names;
    for (int i = 0; i <= profile.SectionKeysNameAndValueCount; ++i) {
        const QString line = profile.SectionKeysNameAndValueList(i);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? QString() : line.left(equals).trimmed();
        bool placed = !name.isEmpty();
        if (placed && !plain) {
            const QString base = GetEntryBaseName(name);
            placed = !IsDataNotFound(base) &&
                     std::any_of(suffixes.cbegin(), suffixes.cend(), [&](const QString& suffix) {
                         return name.mid(base.size()).compare(suffix, Qt::CaseInsensitive) == 0;
                     });
        }
        if (placed)
            names << name;
        else
            Keep(strSection, line);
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
            entry.setCol(2, Value(strSection, name, strFile));
            continue;
        }
        for (int n = 0; n < suffixes.size(); ++n)
            entry.setCol(n + 2, Value(strSection, entryName + suffixes.at(n), strFile));
    }
}

platform::Result<> cHistoryStore::SaveKeyedSection(const QString& strSection, const QString& strFile)
{
    if (strFile.isEmpty())
        return NoFile(strSection);
    cProfile& profile = ProgramProfile();
    platform::FirstFailure written;
    written.keep(profile.DeleteSection(strSection, strFile));
    const auto [start, end] = GetStartEnd(strSection);
    const bool plain = strSection.compare(m_sections.AttrPlugin(), Qt::CaseInsensitive) == 0;
    const QStringList suffixes = Suffixes(strSection);
    for (int p = start; start > 0 && p <= end; ++p) {
        Step();
        const HistoryItem& entry = Item(p);
        if (plain) {
            written.keep(profile.WriteValue(strSection, entry.text, entry.col(2), strFile));
            continue;
        }
        for (int n = 0; n < suffixes.size(); ++n)
            if (entry.hasCol(n + 2))
                written.keep(profile.WriteValue(strSection, entry.text + suffixes.at(n), entry.col(n + 2), strFile));
    }
    written.keep(WriteKeptLines(strSection, strFile));
    return written.result();
}

void cHistoryStore::ReadTabsSection(const QString& strSection, const QString& strFile)
{
    if (strFile.isEmpty())
        return;
    const QString panel =
        strSection.compare(m_sections.RightTabs(), Qt::CaseInsensitive) == 0 ? QStringLiteral("Right")
                                                                            : QStringLiteral("Left");
    const int first = InsertionPoint(strSection);
    if (first == 0)
        return;
    int next = first;
    int tabs = 0;
    for (;; ++tabs) {
        Step();
        const QString number = QString::number(tabs);
        const QString path = Value(strSection, number + QStringLiteral("_path"), strFile);
        if (IsDataNotFound(path))
            break;
        HistoryItem& entry = AppendEntry(strSection, next);
        entry.text = number;
        entry.setCol(2, path);
        entry.setCol(3, Value(strSection, number + QStringLiteral("_options"), strFile));
        entry.setCol(4, Value(strSection, number + QStringLiteral("_caption"), strFile));
        entry.setCol(5, kDash);
        entry.setCol(6, kDash);
    }

    // Keys of tabs beyond the first missing path are not kept: the save
    // numbers the tabs anew and such a key would then name one of them.
    cProfile& profile = ProgramProfile();
    profile.ReadSectionKeysNameAndValue(strSection, strFile, kWhole);
    for (int i = 0; i <= profile.SectionKeysNameAndValueCount; ++i) {
        const QString line = profile.SectionKeysNameAndValueList(i);
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || !IsTabKey(line.left(equals)))
            Keep(strSection, line);
    }

    const QString activeTab = Value(strSection, QStringLiteral("ActiveTab"), strFile);
    if (IsDataNotFound(activeTab))
        return;
    // Out of range goes to the nearer end; not a number to the start. The
    // active index is where the entry then stands, so it is written back so.
    const int position = std::clamp(RoundedLeadingNumber(activeTab).value_or(0), 0, tabs);
    const auto panelValue = [&](const char* key, const char* fallback) {
        return ProgramProfile().ReadValue(panel, QLatin1String(key), QLatin1String(fallback), strFile, kWhole);
    };
    const QString options = QStringList{panelValue("ShowAllDetails", "1"),
                                        panelValue("SortOrder", "0"),
                                        panelValue("negative Sortorder", "0"),
                                        QStringLiteral("0"),
                                        QStringLiteral("0"),
                                        ProgramProfile().ReadValue(strSection, QStringLiteral("ActiveLocked"),
                                                                   QStringLiteral("0"), strFile, kWhole),
                                        panelValue("customsortorder", "0")}
                                .join(QLatin1Char('|'));
    int at = first + position;
    HistoryItem& active = AppendEntry(strSection, at);
    active.text = activeTab;
    active.tag = strSection + kActiveTabMark;
    active.dimmed = true;
    active.setCol(2, Value(panel, QStringLiteral("path"), strFile));
    active.setCol(3, options);
    active.setCol(4, Value(strSection, QStringLiteral("ActiveCaption"), strFile));
    active.setCol(5, QString::number(position));
    active.setCol(6, kDash);
}

platform::Result<> cHistoryStore::SaveTabsSection(const QString& strSection, const QString& strFile)
{
    if (strFile.isEmpty())
        return NoFile(strSection);
    platform::FirstFailure written;
    written.keep(SaveTabEntries(strSection, strFile));
    written.keep(WriteKeptLines(strSection, strFile));
    return written.result();
}

platform::Result<> cHistoryStore::SaveTabEntries(const QString& strSection, const QString& strFile)
{
    cProfile& profile = ProgramProfile();
    platform::FirstFailure written;
    written.keep(profile.DeleteSection(strSection, strFile));
    const auto [start, end] = GetStartEnd(strSection);
    if (start < 0)
        return written.result();
    const QString panel =
        strSection.compare(m_sections.RightTabs(), Qt::CaseInsensitive) == 0 ? QStringLiteral("Right")
                                                                            : QStringLiteral("Left");
    const QString activeTag = strSection + kActiveTabMark;
    int active = 0;
    for (int p = start; p <= end && active == 0; ++p)
        if (Item(p).tag.compare(activeTag, Qt::CaseInsensitive) == 0)
            active = p;

    // Without an active tab the panel section is left alone and only the
    // ordinary tabs are written.
    if (active > 0) {
        const HistoryItem& entry = Item(active);
        const QString options = entry.col(3);
        written.keep(profile.WriteValue(panel, QStringLiteral("path"), entry.col(2), strFile));
        const std::pair<const char*, int> fields[] = {
            {"ShowAllDetails", 0}, {"SortOrder", 1}, {"negative Sortorder", 2}, {"customsortorder", 6}};
        for (const auto& [key, field] : fields)
            written.keep(profile.WriteValue(panel, QLatin1String(key), QString::number(GetTabOption(options, field)),
                                            strFile));
    }
    int number = 0;
    for (int p = start; p <= end; ++p) {
        Step();
        const HistoryItem& entry = Item(p);
        if (entry.tag.compare(strSection, Qt::CaseInsensitive) != 0)
            continue;
        const QString prefix = QString::number(number++);
        written.keep(profile.WriteValue(strSection, prefix + QStringLiteral("_path"), entry.col(2), strFile));
        written.keep(profile.WriteValue(strSection, prefix + QStringLiteral("_options"), entry.col(3), strFile));
        written.keep(profile.WriteValue(strSection, prefix + QStringLiteral("_caption"), entry.col(4), strFile));
    }
    if (active == 0)
        return written.result();

    const HistoryItem& entry = Item(active);
    written.keep(profile.WriteValue(strSection, QStringLiteral("ActiveTab"),
                                    QString::number(RoundedLeadingNumber(entry.col(5)).value_or(0)), strFile));
    written.keep(profile.WriteValue(strSection, QStringLiteral("ActiveCaption"), entry.col(4), strFile));
    if (!IsDataNotFound(entry.col(3))) {
        if (const int locked = GetTabOption(entry.col(3), 5); locked > 0)
            written.keep(profile.WriteValue(strSection, QStringLiteral("ActiveLocked"), QString::number(locked), strFile));
    }
    return written.result();
}

} // namespace wendry
