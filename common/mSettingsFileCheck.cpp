#include "common/mSettingsFileCheck.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/core/fileio.h"
#include "platform/ui/responder.h"

#include <algorithm>

const QStringList& HostSettingsSections()
{
    static const QStringList sections{
        QStringLiteral("Configuration"),  QStringLiteral("Layout"),          QStringLiteral("Left"),
        QStringLiteral("Right"),          QStringLiteral("LeftTabs"),        QStringLiteral("RightTabs"),
        QStringLiteral("Colors"),         QStringLiteral("Lister"),          QStringLiteral("Packer"),
        QStringLiteral("Tabstops"),       QStringLiteral("user"),            QStringLiteral("DirMenu"),
        QStringLiteral("Shortcuts"),      QStringLiteral("ShortcutsWin"),    QStringLiteral("Alias"),
        QStringLiteral("Command line history"), QStringLiteral("CmdLineHistory"), QStringLiteral("Selection"),
        QStringLiteral("SearchName"),     QStringLiteral("SearchIn"),        QStringLiteral("SearchText"),
        QStringLiteral("Searches"),       QStringLiteral("RenameTemplates"), QStringLiteral("RenameSearchFind"),
        QStringLiteral("RenameSearchReplace"), QStringLiteral("Rename"),     QStringLiteral("LeftHistory"),
        QStringLiteral("RightHistory"),   QStringLiteral("MkDirHistory"),    QStringLiteral("SyncOptions"),
        QStringLiteral("AttrPlugin"),     QStringLiteral("SplitPerFile"),
    };
    return sections;
}

platform::Result<> CheckSettingsFileKind(const QString& strPath, const QStringList& sections,
                                         const QString& strNotOfKind)
{
    // Names the file and why: missing, not a regular file, not readable.
    const platform::Result<QByteArray> bytes = platform::readFile(strPath);
    if (!bytes)
        return platform::Result<>::failure(bytes.error());
    // A settings file not yet written, as the host starts one, is one;
    // anything else shows itself by a section of the host's.
    const bool blank = std::all_of(bytes->cbegin(), bytes->cend(), [](char c) {
        return QByteArrayView("\0\r\n\t \xEF\xBB\xBF\xFF\xFE", 10).contains(c);
    });
    if (blank)
        return platform::Result<>::success();
    cProfile& profile = ProgramProfile();
    profile.ReadFileSectionsName(strPath);
    for (int i = 0; i <= profile.FileSectionsNameCount; ++i)
        if (sections.contains(profile.FileSectionsNameList(i).trimmed(), Qt::CaseInsensitive))
            return platform::Result<>::success();
    return platform::Result<>::failure(InsertText(strNotOfKind, strPath));
}

platform::Result<> CheckHostSettingsFile(const QString& strPath, int lngNotOfKindId)
{
    return CheckSettingsFileKind(strPath, HostSettingsSections(), GetResourceString(lngNotOfKindId));
}

QString TakeFoundSettingsFile(const QString& strPath, int lngNotOfKindId)
{
    if (strPath.isEmpty())
        return strPath;
    const platform::Result<> usable = CheckHostSettingsFile(strPath, lngNotOfKindId);
    if (usable)
        return strPath;
    platform::ui::msgBox(usable.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1,
                         LinkedProgramTitle());
    if (WincmdIni.compare(strPath, Qt::CaseInsensitive) == 0)
        WincmdIni.clear();
    return QString();
}

platform::Result<> CheckFtpSettingsFileKind(const QString& strPath)
{
    if (strPath.isEmpty())
        return platform::Result<>::success();
    const platform::Result<QByteArray> bytes = platform::readFile(strPath);
    if (!bytes)
        return platform::Result<>::failure(bytes.error());
    return platform::Result<>::success();
}
