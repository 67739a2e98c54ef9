#pragma once

#include <QString>
#include <QStringList>

#include "platform/core/result.h"

// Tamrel's command line, read once by the main window's load step, and the
// host folder that follows the host settings file being edited.
namespace tamrel {

// The text of the question asked before a script named alone on the command
// line (the file association's form) runs; "%s" is the script's path.
inline constexpr int ScriptAssociationQuestionId = 3460;
// The text of the question before a script starts the host from a folder it
// chose itself.
inline constexpr int ScriptHostFolderQuestionId = 3461;

struct CommandLineResult {
    // The data file to open at the first activation.
    QString DataFile;
    // The command line named the data file: opening one then leaves
    // StartUpDataFile alone for the whole run.
    bool DataFileFromCommandLine = false;
    // A script ran (or its run was declined): the program ends without its window.
    bool ScriptExecuted = false;
};

// Reads the program's arguments (without its own name) one element at a
// time, joined switches taken apart ("/sf=a.quib/sn=Block/c" is three). An element is a switch when, after its "/", it begins with "sn=",
// "sf=", "df=", "tc=", "i=" or "f=", or is exactly "c" (any case); a later
// switch replaces an earlier one, and each value is expanded when it is met,
// so "tc=" changes "%Commander_Path%" only for the elements after it. Any
// other element is a path; one alone is a script (extension "quib") to run
// after the user agrees, else the data file. "i=" and "f=" replace the host
// settings files for the whole run. A file "i=" or "f=" names that
// CheckHostFilePair refuses is named to the user and not taken; then no
// script runs (the result says it ran, so the program ends). Runs the script,
// if any.
CommandLineResult ProcessCommandLine(const QStringList& arguments);

// Whether an existing pair of files may be opened as the host's settings
// files: the settings file holds one of the host's own sections (or
// nothing), the FTP settings file is a readable file. A path that names
// nothing passes (the files are made by a save). The failure names the file
// and what it lacks.
platform::Result<> CheckHostFilePair(const QString& strWincmd, const QString& strWcxftp);

// With [Common] OverrideCommanderPath 1, the host folder becomes the
// InstallDir of that very file (no redirection), when it has one.
void UseInstallDirOfIni(const QString& strIniFile);

// The host folder found at start-up comes back.
void RestoreCommanderPath();

} // namespace tamrel
