#pragma once

#include "platform/core/result.h"

#include <QString>

// Qorrin's own settings, kept in the current mode's section of the suite
// settings file (Qorrin, Pashko, Lumbrel), a few in Common.
namespace qorrin {

// The settings section of a mode (1 start menu, 2 directory menu, 3 extended commands).
QString ModeSection(int mode);

struct ProgramSettings {
    int MenuTreeShowIcons = 1;
    int MenuTreeShowLines = 1;
    int ShowFileIcon = 0;
    QString SeparatorCaption = QString(32, QLatin1Char('-'));
    int UseDefaultIcons = 1;
    int IconsSize = 16;
    QString Icon[9]; // 1 to 8, stored form; DataNotFoundString when not set
    int CurrentMenuForecolor = 16776960;
    int CurrentMenuBackcolor = 10485760;
    int SeparatorLineForecolor = 255;
    int BrokenLinkForeColor = 8421504;
    int CommentForeColor = 32768;
    int ApplyFontToCmdProperty = 1;
    int AutoChangeTitle = 1;
    int RemoveExtension = 0;
    int AutoCreateCommand = 1;
    int SearchForNetworkPaths = 0;
    int SearchForRemovablePaths = 0;
    int AlwaysExport = 0;
    int AlwaysRemindMe = 1;
    QString UserCommandPrefix = QStringLiteral("cm_usermenu");
    QString UserCommandCategory = QStringLiteral("[________________User________________]");
    int UpdateMainHotkeys = 1;
    int RestrictEdit = 1;
    int IdentifyUsermenuByCode = 1;
    int AlwaysOnTop = 0;
    QString CmdWithSettingParam = QStringLiteral("ftpOpen,SyncOpen,LoadSearch,MultiRename");
    QString CmdWithPathParam = QStringLiteral("cd,OpenTabs,AppendTabs,OpenBar,cm_List");
};

extern ProgramSettings Settings;

// The common settings, then the keys above from the mode's section (or
// Common); an empty or non-numeric number takes its default.
void ReadProgramSettings(int mode);
// The common settings and the keys this program writes; a failure comes back.
platform::Result<> SaveProgramSettings(int mode);

} // namespace qorrin
