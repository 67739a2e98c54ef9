#pragma once

#include <QString>
#include <QStringList>

class QLabel;

namespace qorrin {

// The two lists of host command words whose parameter is a path or a
// setting, made when a mode is set up from [Common] CmdWithPathParam and
// CmdWithSettingParam of the suite settings file (split at "," and trimmed).
struct CommandWordLists {
    QStringList PathParam;
    QStringList SettingParam;
};
inline const QString DefaultCmdWithPathParam = QStringLiteral("cd,OpenTabs,AppendTabs,OpenBar,cm_List");
inline const QString DefaultCmdWithSettingParam = QStringLiteral("ftpOpen,SyncOpen,LoadSearch,MultiRename");

// A settings text split at "," with every entry trimmed.
QStringList SplitCommandWords(const QString& strSetting);
// Both lists from the suite settings file through the program's cProfile.
CommandWordLists ReadCommandWordLists();

// Where the parameter after the command's first word begins (from 1: the
// word's length + 2) when that word is one of the list's entries (ignoring
// case); 0 otherwise. A command that is only the word gives one past its end.
int GetPathParamStart(const QString& strCommand, const CommandWordLists& lists);
int GetSettingParamStart(const QString& strCommand, const CommandWordLists& lists);

// False only for a path that exists and is a folder; a file, a missing or an
// empty path give true.
bool IsNotFolder(const QString& strPath);

// Labels 2 and 3 of the property pane's row of five labels (indexes 0 to 4)
// for the mode (1 start menu, 2 directory menu, 3 extended commands); in
// mode 2 label 3 keeps its text.
void SetModeFieldLabels(QLabel* const (&lblField)[5], int lngProgramMode);

} // namespace qorrin
