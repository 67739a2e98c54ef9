#include "common/cProfile.h"

#include "common/NumberText.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mStoredPaths.h"
#include "platform/ini/profile.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace profile = platform::profile;

// The program's one INI access object (globals.h).
std::unique_ptr<cProfile> Profile;

namespace {

// Room for reads whose result is not the caller's to cut: the whole text.
constexpr int kWholeText = std::numeric_limits<int>::max();
// Room for the settings the object reads when it is created.
constexpr int kSettingRoom = 4096;
// Whole-section room on systems outside the NT family.
constexpr int kSmallSectionBufferSize = 32700;

const QString kDefaultSectionBufferSize = QStringLiteral("262143");
const QString kDefaultNotRedirected = QStringLiteral(
    "[Configuration],[Layout],[Packer],[Confirmation],[Extensions],[Associations],[Shortcuts],"
    "[ShortcutsWin],[PackerPlugins],[FileSystemPlugins],[ListerPlugins],[ContentPlugins]");

// The whole number a text begins with, rounded half to even; nothing when it
// begins with no number.
std::optional<double> LeadingWholeNumber(const QString& text)
{
    const std::optional<double> n = LeadingNumber(text);
    if (!n)
        return std::nullopt;
    return std::nearbyint(*n);
}

// Section buffer size from its setting. Anything that would give no room
// (no number, zero or less) takes the default: with no room every section
// would read empty, and a caller rewriting it would erase it.
int SectionBufferSize(const QString& setting)
{
    std::optional<double> n = LeadingWholeNumber(setting);
    if (!n || *n < 1)
        n = LeadingWholeNumber(kDefaultSectionBufferSize);
    return static_cast<int>(std::min<double>(*n, std::numeric_limits<int>::max()));
}

// A whole number, or 0 for any other text.
int WholeNumberOrZero(const QString& text)
{
    bool ok = false;
    const double n = text.trimmed().toDouble(&ok);
    if (!ok || n != std::floor(n) || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return 0;
    return static_cast<int>(n);
}

// "[A],[B],[C]" -> A, B, C. Only bracketed names joined by commas without
// blanks give clean names; this is the form the setting documents.
QStringList NotRedirectedList(const QString& setting)
{
    QStringList names = (setting + QStringLiteral(",[")).split(QStringLiteral("],["));
    names.removeLast();
    if (!names.isEmpty())
        names.first().remove(0, 1);
    return names;
}

// A NUL-separated list from the engine as its non-empty entries.
QStringList SplitAtNul(const QString& text)
{
    return text.split(QChar(0), Qt::SkipEmptyParts);
}

// What SplitAtNul makes of the section's lines packed into `room`
// characters (see profile::readSection), without packing them: the line
// that does not fit is shortened and ends the list, empty entries go, and a
// NUL inside a line splits it.
QStringList SectionEntries(QStringList lines, int room)
{
    if (room <= 2)
        return {};
    qsizetype left = room - 1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const qsizetype need = lines.at(i).size() + 1;
        if (need >= left) {
            lines[i].truncate(left - 1);
            lines.resize(i + 1);
            break;
        }
        left -= need;
    }
    QStringList entries;
    entries.reserve(lines.size());
    for (QString& line : lines) {
        if (line.contains(QChar(0)))
            entries += SplitAtNul(line);
        else if (!line.isEmpty())
            entries.append(std::move(line));
    }
    return entries;
}

int LastIndex(const QStringList& list)
{
    return static_cast<int>(list.size()) - 1;
}

QString EntryAt(const QStringList& list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

// A redirection setting of F from its value as read (DataNotFoundString when
// missing): expanded, or nothing when it is missing or empty (an empty name
// would lead to F's folder, not to a file).
std::optional<QString> RedirectionSetting(const QString& value)
{
    if (IsDataNotFound(value))
        return std::nullopt;
    const QString expanded = ExpandPath(value);
    if (expanded.isEmpty())
        return std::nullopt;
    return expanded;
}

// F's folder with its trailing backslash; empty when F holds no backslash.
QString FolderPart(const QString& file)
{
    const qsizetype slash = file.lastIndexOf(QLatin1Char('\\'));
    return slash < 0 ? QString() : file.left(slash + 1);
}

} // namespace

cProfile::cProfile(const QString& strProgramSection)
{
    const QString common = QStringLiteral("Common");
    if (WindowsNT)
        m_SectionBufferSize = SectionBufferSize(profile::readString(
            common, QStringLiteral("INISectionBufferSize"), kDefaultSectionBufferSize, kSettingRoom, SuiteSettingsFile));
    else
        m_SectionBufferSize = kSmallSectionBufferSize;

    m_PreserveSectionPosition = WholeNumberOrZero(profile::readString(
        strProgramSection, QStringLiteral("PreserveSectionPosition"), QStringLiteral("0"), kSettingRoom,
        SuiteSettingsFile));

    m_NotRedirected = NotRedirectedList(profile::readString(
        common, QStringLiteral("SectionsNotRedirectedByDefault"), kDefaultNotRedirected, kSettingRoom,
        SuiteSettingsFile));
}

namespace {

// The keys that set up redirection always live in the file that names them.
bool IsRedirectionKey(const QString& strKeyName)
{
    static const QStringList kOwnKeys = {QStringLiteral("AlternateUserIni"), QStringLiteral("RedirectSection"),
                                         QStringLiteral("UseIniInProgramDir")};
    return !strKeyName.isEmpty() && kOwnKeys.contains(strKeyName.trimmed(), Qt::CaseInsensitive);
}

} // namespace

QString cProfile::GetRedirectedFileName(const QString& strSectionName, const QString& strKeyName,
                                        const QString& strFileName) const
{
    if (IsRedirectionKey(strKeyName))
        return strFileName;
    QString target;
    profile::readFile(strFileName, [&](const profile::FileView& file) {
        target = RedirectedFileName(file, strSectionName, strFileName);
    });
    return target;
}

QString cProfile::RedirectedFileName(const profile::FileView& file, const QString& strSectionName,
                                     const QString& strFileName) const
{
    return RedirectedFileName(
        strSectionName, strFileName,
        file.readString(QStringLiteral("Configuration"), QStringLiteral("AlternateUserIni"), DataNotFoundString,
                        kWholeText),
        file.readString(strSectionName, QStringLiteral("RedirectSection"), DataNotFoundString, kWholeText));
}

QString cProfile::RedirectedFileName(const QString& strSectionName, const QString& strFileName,
                                     const QString& strAlternateUserIni, const QString& strRedirectSection) const
{
    const std::optional<QString> alternate = RedirectionSetting(strAlternateUserIni);
    const std::optional<QString> redirect = RedirectionSetting(strRedirectSection);

    QString target = strFileName;
    if (redirect) {
        if (*redirect == QLatin1String("1"))
            target = alternate.value_or(strFileName);
        else if (*redirect != QLatin1String("0"))
            target = *redirect;
    } else if (alternate && !m_NotRedirected.contains(strSectionName, Qt::CaseInsensitive)) {
        target = *alternate;
    }

    if (target.contains(QLatin1Char('\\')))
        return target;
    return FolderPart(strFileName) + target;
}

template <class Read>
QString cProfile::ReadRedirected(const QString& strSectionName, const QString& strKeyName, const QString& strFileName,
                                 Read&& read) const
{
    // One look at the given file answers both where the section lives and,
    // when it lives there, the read itself.
    if (IsRedirectionKey(strKeyName))
        return read([&](const QString& section, const QString& key, const QString& defaultValue, int room) {
            return profile::readString(section, key, defaultValue, room, strFileName);
        });
    QString target;
    QString value;
    profile::readFile(strFileName, [&](const profile::FileView& file) {
        target = RedirectedFileName(file, strSectionName, strFileName);
        if (target == strFileName)
            value = read([&](const QString& section, const QString& key, const QString& defaultValue, int room) {
                return file.readString(section, key, defaultValue, room);
            });
    });
    if (target == strFileName)
        return value;
    return read([&](const QString& section, const QString& key, const QString& defaultValue, int room) {
        return profile::readString(section, key, defaultValue, room, target);
    });
}

platform::Result<> cProfile::WriteSection(const QString& strSectionName, const QString& strSectionContents,
                                        const QString& strFileName)
{
    const QString file = GetRedirectedFileName(strSectionName, QString(), strFileName);
    QString text = strSectionContents;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return profile::writeSection(strSectionName, text.split(QLatin1Char('\n'), Qt::SkipEmptyParts), file);
}

platform::Result<> cProfile::DeleteSection(const QString& strSectionName, const QString& strFileName)
{
    const QString file = GetRedirectedFileName(strSectionName, QString(), strFileName);
    if (m_PreserveSectionPosition == 0)
        return profile::deleteSection(strSectionName, file);

    // Only the keys go, so the header keeps its place for the next write.
    m_KeysNames = SplitAtNul(profile::readKeyNames(strSectionName, QString(), kWholeText, file));
    SectionKeysNameOnlyCount = LastIndex(m_KeysNames);
    for (const QString& key : std::as_const(m_KeysNames)) {
        const platform::Result<> result = profile::deleteKey(strSectionName, key, file);
        if (!result)
            return result;
    }
    return platform::Result<>::success();
}

platform::Result<> cProfile::DeleteValue(const QString& strSectionName, const QString& strKeyName,
                                       const QString& strFileName)
{
    return profile::deleteKey(strSectionName, strKeyName,
                              GetRedirectedFileName(strSectionName, strKeyName, strFileName));
}

QString cProfile::FileSectionsNameList(int lngIndex) const
{
    return EntryAt(m_SectionsNames, lngIndex);
}

QString cProfile::SectionKeysNameAndValueList(int lngIndex) const
{
    return EntryAt(m_KeysNamesAndValues, lngIndex);
}

QString cProfile::SectionKeysNameOnlyList(int lngIndex) const
{
    return EntryAt(m_KeysNames, lngIndex);
}

void cProfile::ReadFileSectionsName(const QString& strFileName)
{
    // Room for every name: the list is the file's, no caller asked for a cut.
    m_SectionsNames = SplitAtNul(profile::readSectionNames(kWholeText, strFileName));
    FileSectionsNameCount = LastIndex(m_SectionsNames);
}

void cProfile::ReadSectionKeysNameAndValue(const QString& strSectionName, const QString& strFileName,
                                           int lngMaxBufferSize)
{
    const QString file = GetRedirectedFileName(strSectionName, QString(), strFileName);
    const int room = lngMaxBufferSize > 0 ? lngMaxBufferSize : m_SectionBufferSize;
    m_KeysNamesAndValues = SectionEntries(profile::readSectionLines(strSectionName, file), room);
    SectionKeysNameAndValueCount = LastIndex(m_KeysNamesAndValues);
}

QStringList cProfile::SectionLines(const QString& strSectionName, const QString& strFileName,
                                   QString* strHoldingFile) const
{
    const QString file = GetRedirectedFileName(strSectionName, QString(), strFileName);
    if (strHoldingFile)
        *strHoldingFile = file;
    return profile::readSectionLines(strSectionName, file);
}

bool cProfile::SectionLinesAre(const QString& strSectionName, const QString& strFileName, const QStringList& lines,
                               QString* strHoldingFile) const
{
    const QString file = GetRedirectedFileName(strSectionName, QString(), strFileName);
    if (strHoldingFile)
        *strHoldingFile = file;
    qsizetype i = 0;
    bool same = true;
    profile::readFile(file, [&](const profile::FileView& view) {
        view.readSectionLines(strSectionName, [&](QString&& name, QString&& value, bool key) {
            if (!same)
                return;
            if (i >= lines.size()) {
                same = false;
                return;
            }
            const QString& line = lines.at(i++);
            same = key ? line.size() == name.size() + 1 + value.size() && line.startsWith(name) &&
                             line.at(name.size()) == QLatin1Char('=') && QStringView(line).sliced(name.size() + 1) == value
                       : line == name;
        });
    });
    return same && i == lines.size();
}

void cProfile::ReadSectionKeysNameOnly(const QString& strSectionName, const QString& strFileName,
                                       int lngMaxBufferSize)
{
    const QString file = GetRedirectedFileName(strSectionName, QString(), strFileName);
    m_KeysNames = SplitAtNul(profile::readKeyNames(strSectionName, QString(), lngMaxBufferSize, file));
    SectionKeysNameOnlyCount = LastIndex(m_KeysNames);
}

QString cProfile::ReadValue(const QString& strSectionName, const QString& strKeyName,
                            const QString& strDefaultValue, const QString& strFileName, int lngMaxBufferSize) const
{
    return ReadRedirected(strSectionName, strKeyName, strFileName, [&](const auto& readString) {
        return readString(strSectionName, strKeyName, strDefaultValue, lngMaxBufferSize);
    });
}

QString cProfile::ReadValueOrComment(const QString& strSectionName, const QString& strKeyName,
                                     const QString& strDefaultValue, const QString& strFileName,
                                     const QString& strCommentString, int lngMaxBufferSize)
{
    bool commented = false;
    const QString value = ReadRedirected(strSectionName, strKeyName, strFileName, [&](const auto& readString) {
        commented = false;
        QString found = readString(strSectionName, strKeyName, strDefaultValue, lngMaxBufferSize);
        // Against the marker, not the default: callers that pass another
        // default do not look for the commented key.
        if (IsDataNotFound(found)) {
            found = readString(strSectionName, strCommentString + strKeyName, strDefaultValue, lngMaxBufferSize);
            commented = !IsDataNotFound(found);
        }
        return found;
    });
    LastReadedKeyIsCommented = commented;
    return value;
}

QString cProfile::ReadValueWithoutRedirection(const QString& strSectionName, const QString& strKeyName,
                                              const QString& strDefaultValue, const QString& strFileName,
                                              int lngMaxBufferSize) const
{
    return profile::readString(strSectionName, strKeyName, strDefaultValue, lngMaxBufferSize, strFileName);
}

void cProfile::SortKeysNameOnlyList()
{
    std::sort(m_KeysNames.begin(), m_KeysNames.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
}

platform::Result<> cProfile::WriteValue(const QString& strSectionName, const QString& strKeyName,
                                      const QString& strValue, const QString& strFileName)
{
    if (IsDataNotFound(strValue))
        return platform::Result<>::success();
    return Write(strSectionName, strKeyName, QuoteValueIfNeeded(strValue), strFileName);
}

platform::Result<> cProfile::WriteValueIfChanged(const QString& strSectionName, const QString& strKeyName,
                                                const QString& strValue, const QString& strFileName)
{
    // A value read from a line never holds a line feed: the default tells a
    // missing key. The room lets a longer stored value show it differs.
    const QString missing = QStringLiteral("\n");
    if (ReadValue(strSectionName, strKeyName, missing, strFileName, int(strValue.size()) + 2) == strValue)
        return platform::Result<>::success();
    return WriteValue(strSectionName, strKeyName, strValue, strFileName);
}

platform::Result<> cProfile::WriteValueAsItIs(const QString& strSectionName, const QString& strKeyName,
                                            const QString& strValue, const QString& strFileName)
{
    if (IsDataNotFound(strValue))
        return platform::Result<>::success();
    return Write(strSectionName, strKeyName, strValue, strFileName);
}

platform::Result<> cProfile::WriteValueAsItIs(const QString& strSectionName, const QString& strKeyName,
                                            const QString& strValue, const QString& strFileName,
                                            const QString& strAfterKey)
{
    if (IsDataNotFound(strValue))
        return platform::Result<>::success();
    return Write(strSectionName, strKeyName, strValue, strFileName, strAfterKey);
}

platform::Result<> cProfile::Flush()
{
    return profile::flushAll();
}

void cProfile::Discard()
{
    profile::discardAll();
}

platform::Result<> cProfile::Write(const QString& strSectionName, const QString& strKeyName, const QString& strValue,
                                 const QString& strFileName, const QString& strAfterKey)
{
    return profile::writeString(strSectionName, strKeyName, strValue,
                                GetRedirectedFileName(strSectionName, strKeyName, strFileName), strAfterKey);
}
