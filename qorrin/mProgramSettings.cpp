/*
 * Moves the settings of one mode between the suite settings file and the global Settings. Both
 * directions pick the section through ModeSection, so a save must be given the mode of the last
 * read, or one mode's values land in another's section. The common settings go first each way.
 * Saving writes fewer keys than reading takes: UserCommandPrefix and AlwaysOnTop, for example, are
 * read here but not written back here.
 */
#include "qorrin/mProgramSettings.h"

#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"

namespace qorrin {

// Holds one mode at a time: each ReadProgramSettings replaces the fields with those of its mode.
ProgramSettings Settings;

namespace {

const QString kCommon = QStringLiteral("Common");
constexpr int kRoom = 4096;

QString ReadText(const QString& section, const QString& key, const QString& defaultValue)
{
    return ProgramProfile().ReadValue(section, key, defaultValue, SuiteSettingsFile, kRoom);
}

// The default goes in as text and comes back through the same parsing. Text that is no whole
// number, such as "abc" for IconsSize, falls to value_or and gives 16. Ranges are left to the
// users of the value: a stored 7 for an on/off key stays 7.
int ReadNumber(const QString& section, const QString& key, int defaultValue)
{
    return WholeNumber(ReadText(section, key, QString::number(defaultValue))).value_or(defaultValue);
}

} // namespace

QString ModeSection(int mode)
{
    // A mode other than 2 and 3, 0 included, gets the Qorrin section.
    return mode == 2 ? QStringLiteral("Pashko") : mode == 3 ? QStringLiteral("Lumbrel") : QStringLiteral("Qorrin");
}

void ReadProgramSettings(int mode)
{
    ReadCommonSettings();
    const QString m = ModeSection(mode);
    ProgramSettings& s = Settings;
    s.MenuTreeShowIcons = ReadNumber(m, QStringLiteral("MenuTreeShowIcons"), 1);
    s.MenuTreeShowLines = ReadNumber(m, QStringLiteral("MenuTreeShowLines"), 1);
    s.ShowFileIcon = ReadNumber(m, QStringLiteral("ShowFileIcon"), 0);
    s.SeparatorCaption = ReadText(m, QStringLiteral("SeparatorCaption"), QString(32, QLatin1Char('-')));
    s.UseDefaultIcons = ReadNumber(m, QStringLiteral("UseDefaultIcons"), 1);
    s.IconsSize = ReadNumber(m, QStringLiteral("IconsSize"), 16);
    // Icon[0] is left alone so that the index equals the number in the key name: Icon[3] is
    // "Icon3". DataNotFoundString as the default marks an icon that is not set.
    for (int n = 1; n <= 8; ++n)
        s.Icon[n] = ReadText(m, QStringLiteral("Icon") + QString::number(n), DataNotFoundString);
    s.CurrentMenuForecolor = ReadNumber(m, QStringLiteral("CurrentMenuForecolor"), 16776960);
    s.CurrentMenuBackcolor = ReadNumber(m, QStringLiteral("CurrentMenuBackcolor"), 10485760);
    s.SeparatorLineForecolor = ReadNumber(m, QStringLiteral("SeparatorLineForecolor"), 255);
    s.BrokenLinkForeColor = ReadNumber(m, QStringLiteral("BrokenLinkForeColor"), 8421504);
    s.CommentForeColor = ReadNumber(m, QStringLiteral("CommentForeColor"), 32768);
    s.ApplyFontToCmdProperty = ReadNumber(m, QStringLiteral("ApplyFontToCmdProperty"), 1);
    // A global, not a field of Settings; it is set after ReadCommonSettings, so the value read
    // here is the one that stands.
    OneClickToRenameItem = ReadNumber(kCommon, QStringLiteral("OneClickToRenameItem"), 0);
    s.AutoChangeTitle = ReadNumber(m, QStringLiteral("AutoChangeTitle"), 1);
    s.RemoveExtension = ReadNumber(m, QStringLiteral("RemoveExtension"), 0);
    s.AutoCreateCommand = ReadNumber(m, QStringLiteral("AutoCreateCommand"), 1);
    s.SearchForNetworkPaths = ReadNumber(m, QStringLiteral("SearchForNetworkPaths"), 0);
    s.SearchForRemovablePaths = ReadNumber(m, QStringLiteral("SearchForRemovablePaths"), 0);
    s.AlwaysExport = ReadNumber(m, QStringLiteral("AlwaysExport"), 0);
    s.AlwaysRemindMe = ReadNumber(m, QStringLiteral("AlwaysRemindMe"), 1);
    // Stored empty, they would take every line of the command list for the
    // exported block: the defaults then.
    s.UserCommandPrefix = ReadText(m, QStringLiteral("UserCommandPrefix"), QStringLiteral("cm_usermenu"));
    // Trimming serves the test only: a prefix of blanks gives the default, while one with blanks
    // around other characters is kept as read.
    if (s.UserCommandPrefix.trimmed().isEmpty())
        s.UserCommandPrefix = QStringLiteral("cm_usermenu");
    s.UserCommandCategory = ReadText(m, QStringLiteral("UserCommandCategory"), QStringLiteral("[________________User________________]"));
    if (s.UserCommandCategory.trimmed().isEmpty())
        s.UserCommandCategory = QStringLiteral("[________________User________________]");
    s.UpdateMainHotkeys = ReadNumber(m, QStringLiteral("UpdateMainHotkeys"), 1);
    s.RestrictEdit = ReadNumber(kCommon, QStringLiteral("RestrictEdit"), 1);
    s.IdentifyUsermenuByCode = ReadNumber(m, QStringLiteral("IdentifyUsermenuByCode"), 1);
    s.AlwaysOnTop = ReadNumber(m, QStringLiteral("AlwaysOnTop"), 0);
    s.CmdWithSettingParam = ReadText(kCommon, QStringLiteral("CmdWithSettingParam"), QStringLiteral("ftpOpen,SyncOpen,LoadSearch,MultiRename"));
    s.CmdWithPathParam = ReadText(kCommon, QStringLiteral("CmdWithPathParam"), QStringLiteral("cd,OpenTabs,AppendTabs,OpenBar,cm_List"));
}

platform::Result<> SaveProgramSettings(int mode)
{
    const QString m = ModeSection(mode);
    platform::Result<> result = SaveCommonSettings();
    // Keeps the first failure and goes on, so later keys are still written. If IconsSize and then
    // CommentForeColor fail, the caller gets the error of IconsSize; a failed SaveCommonSettings
    // is in result already and outranks both.
    const auto keep = [&result](platform::Result<> r) {
        if (!r && result)
            result = r;
    };
    const auto text = [&](const QString& key, const QString& value) {
        keep(ProgramProfile().WriteValue(m, key, value, SuiteSettingsFile));
    };
    const auto number = [&text](const QString& key, int value) { text(key, QString::number(value)); };
    const ProgramSettings& s = Settings;

    number(QStringLiteral("CommandListShowLines"), CommandListShowLines);
    number(QStringLiteral("MenuTreeShowIcons"), s.MenuTreeShowIcons);
    number(QStringLiteral("MenuTreeShowLines"), s.MenuTreeShowLines);
    number(QStringLiteral("ShowFileIcon"), s.ShowFileIcon);
    number(QStringLiteral("UseDefaultIcons"), s.UseDefaultIcons);
    number(QStringLiteral("IconsSize"), s.IconsSize);
    for (int n = 1; n <= 8; ++n) {
        // A cleared icon file leaves the section; the marker is never written.
        const QString key = QStringLiteral("Icon") + QString::number(n);
        // Deleting must come before writing; the other way round the value just written would be
        // removed again.
        keep(ProgramProfile().DeleteValue(m, key, SuiteSettingsFile));
        text(key, UnExpandPath(s.Icon[n]));
    }
    number(QStringLiteral("CurrentMenuForecolor"), s.CurrentMenuForecolor);
    number(QStringLiteral("CurrentMenuBackcolor"), s.CurrentMenuBackcolor);
    number(QStringLiteral("BrokenLinkForeColor"), s.BrokenLinkForeColor);
    number(QStringLiteral("CommentForeColor"), s.CommentForeColor);
    number(QStringLiteral("ApplyFontToCmdProperty"), s.ApplyFontToCmdProperty);
    number(QStringLiteral("AutoChangeTitle"), s.AutoChangeTitle);
    number(QStringLiteral("RemoveExtension"), s.RemoveExtension);
    number(QStringLiteral("AutoCreateCommand"), s.AutoCreateCommand);
    number(QStringLiteral("SearchForNetworkPaths"), s.SearchForNetworkPaths);
    number(QStringLiteral("SearchForRemovablePaths"), s.SearchForRemovablePaths);
    // Only mode 1 writes these three, though ReadProgramSettings reads them in each mode; in the
    // other modes the stored keys stay as they are.
    if (mode == 1) {
        number(QStringLiteral("AlwaysExport"), s.AlwaysExport);
        number(QStringLiteral("AlwaysRemindMe"), s.AlwaysRemindMe);
        number(QStringLiteral("IdentifyUsermenuByCode"), s.IdentifyUsermenuByCode);
    }
    // Mode 3 leaves any separator keys in its section untouched.
    if (mode != 3) {
        text(QStringLiteral("SeparatorCaption"), s.SeparatorCaption);
        number(QStringLiteral("SeparatorLineForecolor"), s.SeparatorLineForecolor);
    }
    return result;
}

} // namespace qorrin
