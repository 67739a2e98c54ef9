/*
 * Keeps the options in global variables and moves them between memory and the suite settings file.
 * ReadProgramSettings has to run before the options are used and before SaveProgramSettings, which
 * writes whatever the variables hold and would otherwise store their initial zeros. Both functions
 * handle the shared settings first and then this program's own keys. Reading replaces a bad number
 * by its default and goes on; saving also goes on after a failure but reports the first one.
 */
#include "velmot/mProgramSettings.h"

#include "common/NumberText.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"

namespace velmot {

// These zeros are not the options' defaults, which are given in ReadProgramSettings: IconsSize is
// 0 here and becomes 16 once a file without that key has been read.
int MenuTreeShowIcons = 0;
int MenuTreeShowLines = 0;
int ShowFileIcon = 0;
int UseDefaultIcons = 0;
int IconsSize = 0;
int ButtonBarIconsSize = 0;
std::array<QString, 8> UserIcons;
int BrokenLinkForeColor = 0;
int CommentForeColor = 0;
int ApplyFontToCmdProperty = 0;
int AutoChangeTitle = 0;
int RemoveExtension = 0;
int AutoCreateCommand = 0;
int SearchForNetworkPaths = 0;
int SearchForRemovablePaths = 0;
int AlwaysOnTop = 0;
int ButtonBarVisible = 0;
int ButtonBarTreeVisible = 0;
int ButtonBarOptionsVisible = 0;
QString CmdWithPathParam;

namespace {

const QString kVelmot = QStringLiteral("Velmot");
const QString kCommon = QStringLiteral("Common");
constexpr int kRoom = 4096;

constexpr int Rgb(int red, int green, int blue)
{
    // Red is the lowest byte: Rgb(0, 128, 0) is 32768 and Rgb(128, 128, 128) is 8421504. Each part
    // must lie within 0 to 255, or it spills into the next.
    return red + 256 * green + 65536 * blue;
}

QString ReadText(const QString& section, const QString& key, const QString& defaultValue)
{
    return ProgramProfile().ReadValue(section, key, defaultValue, SuiteSettingsFile, kRoom);
}

// A value that is no 32-bit whole number gives the default, so that one bad
// key neither stops the reading nor leaves stale values for the next save.
int ReadNumber(const QString& key, int defaultValue, const QString& section = kVelmot)
{
    // The default travels as text, so a key that is absent takes the same conversion as one that
    // is present.
    return WholeNumber(ReadText(section, key, QString::number(defaultValue))).value_or(defaultValue);
}

QString IconKey(int n)
{
    return QStringLiteral("Icon") + QString::number(n);
}

} // namespace

void ReadProgramSettings()
{
    ReadCommonSettings();

    MenuTreeShowIcons = ReadNumber(QStringLiteral("MenuTreeShowIcons"), 1);
    MenuTreeShowLines = ReadNumber(QStringLiteral("MenuTreeShowLines"), 0);
    ShowFileIcon = ReadNumber(QStringLiteral("ShowFileIcon"), 1);
    UseDefaultIcons = ReadNumber(QStringLiteral("UseDefaultIcons"), 1);
    IconsSize = ReadNumber(QStringLiteral("IconsSize"), 16);
    ButtonBarIconsSize = ReadNumber(QStringLiteral("ButtonBarIconsSize"), 32);
    // The paths are kept in stored form and expanded only when the pictures are loaded, so saving
    // can write them back in that form. The marker as default tells a kind without an icon from
    // one with a path.
    for (int n = 1; n <= 7; ++n)
        UserIcons[size_t(n)] = ReadText(kVelmot, IconKey(n), DataNotFoundString);
    BrokenLinkForeColor = ReadNumber(QStringLiteral("BrokenLinkForeColor"), Rgb(128, 128, 128));
    CommentForeColor = ReadNumber(QStringLiteral("CommentForeColor"), Rgb(0, 128, 0));
    ApplyFontToCmdProperty = ReadNumber(QStringLiteral("ApplyFontToCmdProperty"), 1);
    OneClickToRenameItem = ReadNumber(QStringLiteral("OneClickToRenameItem"), 0, kCommon);
    AutoChangeTitle = ReadNumber(QStringLiteral("AutoChangeTitle"), 1);
    RemoveExtension = ReadNumber(QStringLiteral("RemoveExtension"), 0);
    AutoCreateCommand = ReadNumber(QStringLiteral("AutoCreateCommand"), 1);
    SearchForNetworkPaths = ReadNumber(QStringLiteral("SearchForNetworkPaths"), 0);
    SearchForRemovablePaths = ReadNumber(QStringLiteral("SearchForRemovablePaths"), 0);
    AlwaysOnTop = ReadNumber(QStringLiteral("AlwaysOnTop"), 0);
    ButtonBarVisible = ReadNumber(QStringLiteral("ButtonBarVisible"), 1);
    ButtonBarTreeVisible = ReadNumber(QStringLiteral("ButtonBarTreeVisible"), 1);
    ButtonBarOptionsVisible = ReadNumber(QStringLiteral("ButtonBarOptionsVisible"), 1);
    CmdWithPathParam = ReadText(kCommon, QStringLiteral("CmdWithPathParam"),
                                QStringLiteral("cd,OpenTabs,AppendTabs,OpenBar,cm_List"));
}

platform::Result<> SaveProgramSettings()
{
    platform::Result<> result = SaveCommonSettings();
    // Remembers only the first failure. The writes after it are still carried out, so one failing
    // key does not hold back the others.
    const auto keep = [&result](platform::Result<> r) {
        if (!r && result)
            result = r;
    };
    const auto number = [&keep](const QString& key, int value) {
        keep(ProgramProfile().WriteValue(kVelmot, key, QString::number(value), SuiteSettingsFile));
    };

    // CommandListShowLines is not among the variables defined above, yet its value is stored in
    // the same section as theirs.
    number(QStringLiteral("CommandListShowLines"), CommandListShowLines);
    number(QStringLiteral("MenuTreeShowIcons"), MenuTreeShowIcons);
    number(QStringLiteral("MenuTreeShowLines"), MenuTreeShowLines);
    number(QStringLiteral("ShowFileIcon"), ShowFileIcon);
    number(QStringLiteral("UseDefaultIcons"), UseDefaultIcons);
    number(QStringLiteral("IconsSize"), IconsSize);
    number(QStringLiteral("ButtonBarIconsSize"), ButtonBarIconsSize);
    for (int n = 1; n <= 7; ++n) {
        // The old key has to go first: the write below is skipped for a kind without an icon, and
        // a key left behind would bring the removed icon back at the next reading.
        keep(ProgramProfile().DeleteValue(kVelmot, IconKey(n), SuiteSettingsFile));
        // The marker of a kind without a user icon is never written (cProfile skips it).
        keep(ProgramProfile().WriteValue(kVelmot, IconKey(n), UnExpandPath(UserIcons[size_t(n)]),
                                         SuiteSettingsFile));
    }
    number(QStringLiteral("BrokenLinkForeColor"), BrokenLinkForeColor);
    number(QStringLiteral("CommentForeColor"), CommentForeColor);
    number(QStringLiteral("ApplyFontToCmdProperty"), ApplyFontToCmdProperty);
    number(QStringLiteral("AutoChangeTitle"), AutoChangeTitle);
    number(QStringLiteral("RemoveExtension"), RemoveExtension);
    number(QStringLiteral("AutoCreateCommand"), AutoCreateCommand);
    number(QStringLiteral("SearchForNetworkPaths"), SearchForNetworkPaths);
    number(QStringLiteral("SearchForRemovablePaths"), SearchForRemovablePaths);

    // Comes after all the writes, since it puts them on disk together, and runs even when one of
    // them failed. Its own failure is returned only if nothing failed earlier.
    keep(ProgramProfile().Flush());
    return result;
}

} // namespace velmot
