/*
 * Tells from a command's first word, looked up in two configurable lists, whether a path or a
 * setting follows and where it begins. It also tests for folders and sets the property pane labels
 * that depend on the mode.
 */
#include "qorrin/mCommandTests.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "platform/core/paths.h"

#include <QLabel>

namespace qorrin {

namespace {

int ParamStart(const QString& strCommand, const QStringList& words)
{
    // Only one blank is skipped: "cd C:\Work" gives 2 + 2 = 4, the place of "C" counted from 1. A
    // command beginning with a blank has an empty first word.
    const qsizetype blank = strCommand.indexOf(QLatin1Char(' '));
    const QString word = blank < 0 ? strCommand : strCommand.left(blank);
    for (const QString& entry : words)
        if (word.compare(entry, Qt::CaseInsensitive) == 0)
            return int(word.size()) + 2;
    return 0;
}

} // namespace

QStringList SplitCommandWords(const QString& strSetting)
{
    QStringList words;
    // Empty parts are kept, so "a,,b" yields an empty entry, which matches a command with an empty
    // first word.
    for (const QString& entry : strSetting.split(QLatin1Char(',')))
        words << entry.trimmed();
    return words;
}

CommandWordLists ReadCommandWordLists()
{
    // The defaults are filled in first, so a call made without a Profile still returns usable
    // lists.
    CommandWordLists lists{SplitCommandWords(DefaultCmdWithPathParam), SplitCommandWords(DefaultCmdWithSettingParam)};
    if (!Profile)
        return lists;
    const QString common = QStringLiteral("Common");
    lists.PathParam = SplitCommandWords(Profile->ReadValue(common, QStringLiteral("CmdWithPathParam"),
                                                           DefaultCmdWithPathParam, SuiteSettingsFile, 32767));
    lists.SettingParam = SplitCommandWords(Profile->ReadValue(common, QStringLiteral("CmdWithSettingParam"),
                                                              DefaultCmdWithSettingParam, SuiteSettingsFile, 32767));
    return lists;
}

int GetPathParamStart(const QString& strCommand, const CommandWordLists& lists)
{
    return ParamStart(strCommand, lists.PathParam);
}

int GetSettingParamStart(const QString& strCommand, const CommandWordLists& lists)
{
    return ParamStart(strCommand, lists.SettingParam);
}

bool IsNotFolder(const QString& strPath)
{
    return strPath.isEmpty() || !platform::folderExists(strPath);
}

void SetModeFieldLabels(QLabel* const (&lblField)[5], int lngProgramMode)
{
    QLabel* label2 = lblField[2];
    QLabel* label3 = lblField[3];
    // Both labels must exist before either is written, also in mode 2, which sets only label 2.
    if (!label2 || !label3)
        return;
    switch (lngProgramMode) {
    case 1:
        label2->setText(GetResourceString(303));
        label3->setText(GetResourceString(305));
        break;
    case 2:
        label2->setText(GetResourceString(304));
        break;
    case 3:
        label2->setText(GetResourceString(303));
        label3->setText(GetResourceString(308));
        break;
    default:
        break;
    }
}

} // namespace qorrin
