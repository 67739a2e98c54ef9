/*
 * Decides whether the registry entries that open Tamrel's two kinds of file need writing, writes
 * them, and passes the same decision on to the desktop association. RegisterFileTypes reads the
 * build mark and open command stored under the data file type. If they call for it,
 * WriteRegistration rewrites the entries of both types. Failures from the registry and the desktop
 * go into one FirstFailure, whose result is returned.
 */
#include "tamrel/mFileTypes.h"

#include "common/cRegistry.h"
#include "common/globals.h"
#include "common/mAppVersion.h"
#include "common/mDesktopAssociation.h"
#include "common/mLanguage.h"

namespace tamrel {

namespace {

const QString kRoot = QStringLiteral("HKEY_CLASSES_ROOT\\");
const QString kDataType = QStringLiteral("Orvane_TC_Tamrel_Data_File");
const QString kScriptType = QStringLiteral("Orvane_TC_Tamrel_Script_File");
const QString kCommandKey = kRoot + kDataType + QStringLiteral("\\Shell\\Open\\Command");
// Change this mark whenever the registered texts or icons change: with an equal mark and an
// unchanged command nothing is rewritten. The new mark must sort after the old one as text, as
// "41" does after "40".
const QString kBuild = QStringLiteral("40");
constexpr int kText = 1;
constexpr int kDesktopNameId = 4001;
constexpr int kDataTypeTextId = 4002;
constexpr int kScriptTypeTextId = 4003;
// Tamrel's picture in the suite's icon library.
constexpr int kSuitePicture = 24;

// The running program in Windows form; the programs carry no ".exe" here.
QString ProgramPath()
{
    // No separator is inserted, so ProgramFolder has to end with one.
    return ProgramFolder + QStringLiteral("Tamrel");
}

QString OpenCommand()
{
    const QChar quote = QLatin1Char('"');
    // Both parts are quoted so that a blank in the program's or the file's path does not split the
    // argument; the shell puts the file's path in place of %1.
    return quote + ProgramPath() + quote + QLatin1Char(' ') + quote + QStringLiteral("%1") + quote;
}

// The same on the desktop: both kinds of file open with the running program.
platform::desktop::Association DesktopAssociation()
{
    return ProgramAssociation(QStringLiteral("orvane-tc-tamrel"), kDesktopNameId, kSuitePicture,
                              {{QStringLiteral("application/x-orvane-tc-tamrel-data"), QStringLiteral("*.vorq"),
                                GetResourceString(kDataTypeTextId)},
                               {QStringLiteral("application/x-orvane-tc-tamrel-script"), QStringLiteral("*.quib"),
                                GetResourceString(kScriptTypeTextId)}});
}

bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

void WriteRegistration(const cRegistry& registry, const QString& command, platform::FirstFailure& outcome)
{
    const auto write = [&](const QString& key, const QString& name, const QString& value) {
        outcome.keep(registry.WriteValue(kRoot + key, name, value, kText));
    };
    const QString dataKey = kDataType;
    const QString scriptKey = kScriptType;
    write(dataKey + QStringLiteral("\\Shell\\Open\\Command"), QStringLiteral("CurrentVersion"),
          QStringLiteral("Version ") + GetAppVersion());
    write(dataKey + QStringLiteral("\\Shell\\Open\\Command"), QStringLiteral("Build"), kBuild);
    // An empty value name writes the key's default value, which links the extension to its type.
    write(QStringLiteral(".vorq"), QString(), kDataType);
    write(dataKey, QString(), QStringLiteral("Orvane TC Tamrel Data File"));
    write(dataKey + QStringLiteral("\\Shell\\Open\\Command"), QString(), command);
    write(dataKey + QStringLiteral("\\DefaultIcon"), QString(), ProgramPath() + QStringLiteral(",1"));
    write(QStringLiteral(".quib"), QString(), kScriptType);
    write(scriptKey, QString(), QStringLiteral("Orvane TC Tamrel Script File"));
    write(scriptKey + QStringLiteral("\\Shell\\Open\\Command"), QString(), command);
    write(scriptKey + QStringLiteral("\\DefaultIcon"), QString(), ProgramPath() + QStringLiteral(",2"));
}

} // namespace

platform::Result<> RegisterFileTypes()
{
    const cRegistry registry;
    // Only the data type's key is read; it stands for the script type too, since both are written
    // together.
    const QString build = registry.ReadValue(kCommandKey, QStringLiteral("Build")).toString();
    const QString command = OpenCommand();

    bool needed = false;
    if (Same(build, kBuild)) {
        const QString current = registry.ReadValue(kCommandKey, QString()).toString();
        needed = IsDataNotFound(current) || !Same(current, command);
    } else {
        // A missing mark is tested first, as its marker text would otherwise be compared like a
        // build. "39" sorts before "40" and is replaced; "41" stays, whatever program its command
        // names.
        needed = IsDataNotFound(build) || build.compare(kBuild, Qt::CaseInsensitive) < 0;
    }
    platform::FirstFailure outcome;
    if (needed)
        WriteRegistration(registry, command, outcome);
    outcome.keep(AssociateOnDesktop(DesktopAssociation(), needed));
    return outcome.result();
}


} // namespace tamrel
