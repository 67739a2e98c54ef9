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
    if (!strSectionLine.contains(QLatin1Char('=')))
        return;
    cIniKey key;
    key.Name = GetLineKey(strSectionLine);
    key.Value = GetLineValue(strSectionLine);
    if (!CommentString.isEmpty() && key.Name.startsWith(CommentString, Qt::CaseInsensitive)) {
        key.Name = key.Name.mid(CommentString.size());
        key.Commented = true;
    }
    const QString name = key.Name;
    m_Keys.Add(name, std::move(key));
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

    const QStringList redirectionKeys = {QStringLiteral("RedirectSection")};
    const QStringList configurationKeys = {QStringLiteral("RedirectSection"), QStringLiteral("AlternateUserIni"),
                                           QStringLiteral("UseIniInProgramDir")};
    for (const QString& name : names) {
        if (m_Sections.Find(name))
            continue;
        cIniSection section;
        section.SetName(name);
        profile.ReadSectionKeysNameAndValue(name, strFileName);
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
        m_Sections.Add(name, std::move(section));
    }
}

} // namespace tamrel
