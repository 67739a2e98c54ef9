/*
 * Turns the program's arguments into the data file to open, the host files and folder for the run,
 * and possibly a script run. One pass over the elements gathers the switches; the named host files
 * are checked next, then put into WincmdIni and WcxftpIni, and a script starts last, so it runs
 * with those files in place. CheckHostFilePair serves that check, and the last two functions move
 * CurrentCommanderPath to a settings file's InstallDir and back to CommanderPath.
 */
#include "tamrel/mCommandLine.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mCommandLineSwitches.h"
#include "common/mCommonSubsLines.h"
#include "common/mLanguage.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "common/mSettingsFileCheck.h"
#include "common/mStoredPaths.h"
#include "platform/ui/responder.h"
#include "tamrel/cScriptParser.h"
#include "tamrel/mProgramSettings.h"

namespace tamrel {

namespace {

// Compares what follows the last dot without regard to case: "x.QUIB" passes, "x.quib.bak" and a
// plain "quib" do not.
bool HasScriptExtension(const QString& strPath)
{
    const qsizetype dot = strPath.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && strPath.mid(dot + 1).compare(QLatin1String("quib"), Qt::CaseInsensitive) == 0;
}

} // namespace

CommandLineResult ProcessCommandLine(const QStringList& arguments)
{
    CommandLineResult result;
    // The stored start-up file is the fallback; "df=" or a lone path overwrites it below.
    result.DataFile = Profile->ReadValue(QStringLiteral("Tamrel"), QStringLiteral("StartUpDataFile"),
                                         ProgramFolder + QStringLiteral("data files\\English.vorq"), SuiteSettingsFile,
                                         4096);

    QString scriptName, scriptFile, keep, wincmd, wcxftp;
    bool askFirst = false;
    const QStringList elements =
        SplitJoinedSwitches(arguments, {{"sn="}, {"sf="}, {"df="}, {"tc="}, {"i="}, {"f="}, {"c"}});
    for (const QString& element : elements) {
        // An element without a leading "/" leaves this empty, so no switch matches and it can
        // count as a path alone.
        const QString part = element.startsWith(QLatin1Char('/')) ? element.mid(1) : QString();
        const QString name3 = part.left(3).toLower();
        const QString name2 = part.left(2).toLower();
        if (name3 == QLatin1String("sn="))
            scriptName = GetLineValue(part);
        else if (name3 == QLatin1String("sf="))
            scriptFile = CommandLinePath(GetLineValue(part));
        else if (name3 == QLatin1String("df=")) {
            result.DataFile = CommandLinePath(GetLineValue(part));
            result.DataFileFromCommandLine = true;
        } else if (name3 == QLatin1String("tc="))
            CurrentCommanderPath = CommandLinePath(RemoveBackslash(GetLineValue(part)));
        else if (name2 == QLatin1String("i="))
            wincmd = CommandLinePath(GetLineValue(part));
        else if (name2 == QLatin1String("f="))
            wcxftp = CommandLinePath(GetLineValue(part));
        else if (part.compare(QLatin1String("c"), Qt::CaseInsensitive) == 0)
            keep = QStringLiteral("c");
        else if (elements.size() == 1) {
            // The size is taken after joined switches are split, so a path standing beside a
            // switch is ignored.
            const QString path = CommandLinePath(RemoveQuotes(element));
            if (path.isEmpty())
                continue;
            if (HasScriptExtension(path)) {
                scriptFile = path;
                // Set for the lone form alone: a script given with "sf=" runs without the
                // question.
                askFirst = true;
            } else {
                result.DataFile = path;
                result.DataFileFromCommandLine = true;
            }
        }
    }

    // A refused file is not opened, and a script meant for it runs on no other.
    for (QString* named : {&wincmd, &wcxftp}) {
        // One side is passed empty, so each file is judged by itself and its message concerns that
        // file.
        const platform::Result<> usable =
            named == &wincmd ? CheckHostFilePair(wincmd, QString()) : CheckHostFilePair(QString(), wcxftp);
        if (usable)
            continue;
        platform::ui::msgBox(usable.error(), platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation);
        named->clear();
        // Leaves before either global is replaced, and reports the script as run so that the
        // program ends.
        if (!scriptFile.isEmpty()) {
            result.ScriptExecuted = true;
            return result;
        }
    }
    if (!wincmd.isEmpty()) {
        WincmdIni = wincmd;
        // The resolution section belongs to the settings file, so both change together.
        ResolutionSectionName = GetResolutionSectionName(wincmd);
    }
    if (!wcxftp.isEmpty())
        WcxftpIni = wcxftp;

    if (scriptFile.isEmpty())
        return result;
    // A script opened from the file manager changes the host's files at
    // once: the user says so first. Declined, the program ends as after it.
    if (askFirst && FileExists(scriptFile) &&
        platform::ui::msgBox(GetResourceString(ScriptAssociationQuestionId).replace(QLatin1String("%s"), scriptFile),
                             platform::ui::Buttons::YesNo, platform::ui::MessageIcon::Question) !=
            platform::ui::Answer::Yes) {
        result.ScriptExecuted = true;
        return result;
    }
    cScriptParser parser;
    parser.RunScript(scriptFile, scriptName, keep);
    result.ScriptExecuted = parser.ScriptExecuted;
    return result;
}

platform::Result<> CheckHostFilePair(const QString& strWincmd, const QString& strWcxftp)
{
    // The settings file is judged first; its failure is returned without looking at the FTP file.
    if (FileExists(strWincmd))
        if (platform::Result<> usable = CheckHostSettingsFile(strWincmd, 3953); !usable)
            return usable;
    if (FileExists(strWcxftp))
        return CheckFtpSettingsFileKind(strWcxftp);
    return platform::Result<>::success();
}

void UseInstallDirOfIni(const QString& strIniFile)
{
    if (OverrideCommanderPath != 1)
        return;
    const QString installDir = Profile->ReadValueWithoutRedirection(
        QStringLiteral("Configuration"), QStringLiteral("InstallDir"), DataNotFoundString, strIniFile, 4096);
    // A file without InstallDir yields the not-found text given as default, and the current folder
    // stays.
    if (!IsDataNotFound(installDir))
        CurrentCommanderPath = RemoveBackslash(installDir);
}

void RestoreCommanderPath()
{
    CurrentCommanderPath = RemoveBackslash(CommanderPath);
}

} // namespace tamrel
