#include "tamrel/cIniCache.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommonSubsLines.h"
#include "common/mSettings.h"
#include "tamrel/mProgramSettings.h"

namespace tamrel {

namespace {

constexpr int kRoom = 4096;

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
    m_Keys.Add(std::move(key));
}

void cIniCache::Read(const QString& strFileName)
{
    m_Sections.Clear();
    cProfile& profile = ProgramProfile();
    profile.ReadFileSectionsName(strFileName);
    // Later reads replace the profile's lists, so the names are taken first.
    QStringList names;
    for (int i = 0; i <= profile.FileSectionsNameCount; ++i)
        names << profile.FileSectionsNameList(i);
    m_Sections.Reserve(std::size_t(names.size()));

    const QStringList redirectionKeys = {QStringLiteral("RedirectSection")};
    const QStringList configurationKeys = {QStringLiteral("RedirectSection"), QStringLiteral("AlternateUserIni"),
                                           QStringLiteral("UseIniInProgramDir")};
    for (const QString& name : names) {
        if (m_Sections.Find(name))
            continue;
        cIniSection section;
        section.SetName(name);
        profile.ReadSectionKeysNameAndValue(name, strFileName);
        // The lines and the redirection keys.
        section.ReserveKeys(profile.SectionKeysNameAndValueCount + 4);
        for (int i = 0; i <= profile.SectionKeysNameAndValueCount; ++i)
            section.AddKey(profile.SectionKeysNameAndValueList(i));

        const bool configuration = name.compare(QStringLiteral("Configuration"), Qt::CaseInsensitive) == 0;
        for (const QString& key : configuration ? configurationKeys : redirectionKeys) {
            const QString value =
                profile.ReadValueOrComment(name, key, DataNotFoundString, strFileName, CommentString, kRoom);
            if (IsDataNotFound(value))
                continue;
            section.AddKey((profile.LastReadedKeyIsCommented ? CommentString : QString()) + key +
                           QLatin1Char('=') + value);
        }
        m_Sections.Add(std::move(section));
    }
}

} // namespace tamrel
