#include "tamrel/cIniCache.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mSettings.h"
#include "platform/ini/document.h"
#include "platform/ini/profile.h"
#include "tamrel/mProgramSettings.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tamrel {

namespace {

constexpr int kRoom = 4096;

// The redirection keys [Configuration] has: RedirectSection, AlternateUserIni
// and UseIniInProgramDir; other sections have the first.
constexpr int kConfigurationKeys = 3;

const QChar kNul(0);

// Whether a name holds a NUL or an "=", in one look at it, four characters
// at a time: names are short, and two library searches cost more.
bool HasNulOrEquals(QStringView name)
{
    constexpr uint64_t kOnes = 0x0001000100010001ull;
    constexpr uint64_t kHighs = 0x8000800080008000ull;
    constexpr uint64_t kEquals = kOnes * u'=';
    // Whether any 16-bit lane of w is 0.
    const auto anyZero = [](uint64_t w) { return ((w - kOnes) & ~w & kHighs) != 0; };
    const char16_t* c = name.utf16();
    const qsizetype size = name.size();
    qsizetype i = 0;
    for (; i + 4 <= size; i += 4) {
        uint64_t w;
        std::memcpy(&w, c + i, sizeof w);
        if (anyZero(w) || anyZero(w ^ kEquals))
            return true;
    }
    for (; i < size; ++i)
        if (c[i] == 0 || c[i] == u'=')
            return true;
    return false;
}

} // namespace

void cIniSection::AddKey(const QString& strSectionLine)
{
    QStringView name, value;
    if (!SplitLine(strSectionLine, name, value))
        return;
    cIniKey key;
    if (!CommentString.isEmpty() && name.startsWith(CommentString, Qt::CaseInsensitive)) {
        name = name.sliced(CommentString.size());
        key.Commented = true;
    }
    key.Name = name.toString();
    key.Value = value.toString();
    key.Quoted = QuotesTakenOff(strSectionLine, value);
    m_Keys.Add(std::move(key));
}

void cIniSection::AddKey(QString&& strName, QString&& strValue)
{
    QStringView name = strName, value = strValue;
    TrimLineParts(name, value);
    cIniKey key;
    if (!CommentString.isEmpty() && name.startsWith(CommentString, Qt::CaseInsensitive)) {
        name = name.sliced(CommentString.size());
        key.Commented = true;
    }
    key.Quoted = QuotesTakenOff(strValue, value);
    // Most names and values need no trimming: their texts are taken over.
    key.Name = name.size() == strName.size() ? std::move(strName) : name.toString();
    key.Value = value.size() == strValue.size() ? std::move(strValue) : value.toString();
    m_Keys.Add(std::move(key));
}

void cIniCache::AddLines(cIniSection& section, std::vector<Line>& lines, int room)
{
    // The lines and the redirection keys.
    section.ReserveKeys(int(lines.size()) + 4);
    // The whole line as the section list gives it, split at a NUL inside it
    // as that NUL-separated list is.
    const auto addJoined = [&](const Line& line, qsizetype cut) {
        QString text = line.Key ? line.Name + QLatin1Char('=') + line.Value : line.Name;
        if (cut >= 0)
            text.truncate(cut);
        for (const QString& part : text.split(kNul, Qt::SkipEmptyParts))
            section.AddKey(part);
    };
    if (room > 2) {
        qsizetype left = room - 1;
        for (Line& line : lines) {
            const qsizetype need = line.Name.size() + (line.Key ? 1 + line.Value.size() : 0) + 1;
            if (need >= left) {
                // Cut where the list would be: this line ends it.
                addJoined(line, left - 1);
                break;
            }
            left -= need;
            if (!line.Key)
                continue; // no "=": not a key
            if (HasNulOrEquals(line.Name) || line.Value.contains(kNul))
                addJoined(line, -1);
            else
                section.AddKey(std::move(line.Name), std::move(line.Value));
        }
    }
    lines.clear();
}

QStringView cIniCache::Trimmed(QStringView name)
{
    while (!name.isEmpty() && (name.front() == u' ' || name.front() == u'\t'))
        name = name.sliced(1);
    while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'\t'))
        name.chop(1);
    return name;
}

void cIniCache::FindKeyLines(const std::vector<Line>& lines, const QStringView* names, const Line** found, int count)
{
    // The first key line of each name, as the engine's read finds it; one
    // look at the lines serves all the names.
    std::fill(found, found + count, nullptr);
    int left = count;
    for (const Line& line : lines) {
        if (!line.Key)
            continue;
        for (int i = 0; i < count; ++i) {
            if (!found[i] && platform::ini::namesEqual(line.Name, names[i])) {
                found[i] = &line;
                if (--left == 0)
                    return;
            }
        }
    }
}

QString cIniCache::ValueOf(const Line* line, int lngRoom)
{
    if (!line)
        return DataNotFoundString;
    return platform::profile::unquotedValue(line->Value).left(lngRoom - 1).toString();
}

void cIniCache::Read(const QString& strFileName)
{
    m_Sections.Clear();
    const cProfile& profile = ProgramProfile();
    const int room = profile.SectionRoom();
    const QString configurationName = QStringLiteral("Configuration");
    const QString alternateKey = QStringLiteral("AlternateUserIni");
    const QString redirectKey = QStringLiteral("RedirectSection");
    const QStringList configurationKeys = {redirectKey, alternateKey, QStringLiteral("UseIniInProgramDir")};
    // The names looked for in a section's lines: each redirection key and
    // its commented form, as a read of them finds them.
    QString commentedKeys[kConfigurationKeys];
    QStringView wanted[2 * kConfigurationKeys];
    for (int i = 0; i < kConfigurationKeys; ++i) {
        commentedKeys[i] = CommentString + configurationKeys.at(i);
        wanted[2 * i] = Trimmed(configurationKeys.at(i));
        wanted[2 * i + 1] = Trimmed(commentedKeys[i]);
    }
    // Sections another file holds, read after this file: their place, that
    // file and their redirection keys.
    struct Elsewhere {
        int Index;
        QString File;
        QStringList Keys;
    };
    std::vector<Elsewhere> elsewhere;
    std::vector<Line> lines;
    const auto take = [&](QString&& name, QString&& value, bool key) {
        lines.push_back({std::move(name), std::move(value), key});
    };

    // One look at the file answers every section that lives in it, and its
    // redirection keys come from the lines read, not from a read of each.
    platform::profile::readFile(strFileName, [&](const platform::profile::FileView& file) {
        file.readSectionLines(configurationName, take);
        const QStringView alternateName = Trimmed(alternateKey);
        const Line* alternateLine = nullptr;
        FindKeyLines(lines, &alternateName, &alternateLine, 1);
        const QString alternate = ValueOf(alternateLine, cProfile::WholeSectionRoom);
        lines.clear();

        QStringList names = file.sectionNames();
        // As the NUL-separated list of names gives them.
        for (qsizetype i = 0; i < names.size(); ++i) {
            if (!names.at(i).contains(kNul))
                continue;
            const QStringList parts = names.at(i).split(kNul, Qt::SkipEmptyParts);
            names.remove(i);
            for (qsizetype j = 0; j < parts.size(); ++j)
                names.insert(i + j, parts.at(j));
            i += parts.size() - 1;
        }
        m_Sections.Reserve(std::size_t(names.size()));
        for (const QString& name : std::as_const(names)) {
            if (m_Sections.Find(name))
                continue;
            cIniSection section;
            section.SetName(name);
            file.readSectionLines(name, take);
            // The redirection keys of the file itself, or their commented forms.
            const bool configuration = name.compare(configurationName, Qt::CaseInsensitive) == 0;
            // Each redirection key, then its commented form; RedirectSection
            // comes first in both lists.
            const int count = configuration ? kConfigurationKeys : 1;
            const Line* found[2 * kConfigurationKeys];
            FindKeyLines(lines, wanted, found, 2 * count);
            QStringList keys;
            for (int i = 0; i < count; ++i) {
                QString value = ValueOf(found[2 * i], kRoom);
                bool commented = false;
                if (IsDataNotFound(value)) {
                    value = ValueOf(found[2 * i + 1], kRoom);
                    commented = !IsDataNotFound(value);
                }
                if (!IsDataNotFound(value))
                    keys << (commented ? CommentString : QString()) + configurationKeys.at(i) + QLatin1Char('=') + value;
            }
            const QString target =
                profile.RedirectedFileName(name, strFileName, alternate, ValueOf(found[0], cProfile::WholeSectionRoom));
            if (target == strFileName) {
                AddLines(section, lines, room);
                for (const QString& key : std::as_const(keys))
                    section.AddKey(key);
            } else {
                lines.clear();
                elsewhere.push_back({int(m_Sections.Count()), target, keys});
            }
            m_Sections.Add(std::move(section));
        }
    });

    for (const Elsewhere& moved : elsewhere) {
        cIniSection& section = m_Sections.Edit(moved.Index);
        platform::profile::readFile(moved.File, [&](const platform::profile::FileView& file) {
            file.readSectionLines(section.Name(), take);
        });
        AddLines(section, lines, room);
        for (const QString& key : moved.Keys)
            section.AddKey(key);
    }
}

} // namespace tamrel
