/*
 * Keeps the registration of .mnu files current: it reads the build mark and the open command
 * stored under kCommandKey, settles from them and from blnForce whether writing is due, and then
 * writes the keys, removes them or leaves them. AssociateFiles chooses between writing and
 * removing. The text from OpenCommand is both compared and written, so a completed registration
 * matches at the next unforced call and is not written again.
 */
#include "drusk/mAssociation.h"

#include "common/cRegistry.h"
#include "common/globals.h"
#include "common/mAppVersion.h"
#include "common/mDesktopAssociation.h"
#include "common/mLanguage.h"
#include "drusk/mProgramSettings.h"

namespace drusk {

namespace {

const QString kExtensionKey = QStringLiteral("HKEY_CLASSES_ROOT\\.mnu");
const QString kTypeName = QStringLiteral("Orvane_TC_Drusk");
const QString kTypeKey = QStringLiteral("HKEY_CLASSES_ROOT\\Orvane_TC_Drusk");
const QString kCommandKey = QStringLiteral("HKEY_CLASSES_ROOT\\Orvane_TC_Drusk\\Shell\\Open\\Command");
const QString kIconKey = QStringLiteral("HKEY_CLASSES_ROOT\\Orvane_TC_Drusk\\DefaultIcon");
// A new mark must sort after the old one as text: "41" sorts after "40", but "100" sorts before it
// and would count as an earlier build.
const QString kBuild = QStringLiteral("40");
constexpr int kText = 1;
constexpr int kDesktopNameId = 4000;
// Drusk's picture in the suite's icon library.
constexpr int kSuitePicture = 23;

// The running program in Windows form; the programs have no ".exe" here.
QString ProgramPath()
{
    // ProgramFolder has to end with its separator, as none is put in here.
    return ProgramFolder + QStringLiteral("Drusk");
}

QString OpenCommand()
{
    const QChar quote = QLatin1Char('"');
    // The quotes keep a path with blanks together as one argument, both for the program and for
    // the menu file that replaces %1.
    return quote + ProgramPath() + quote + QLatin1Char(' ') + quote + QStringLiteral("%1") + quote;
}

// The same on the desktop: menu files open with the running program.
platform::desktop::Association DesktopAssociation()
{
    return ProgramAssociation(QStringLiteral("orvane-tc-drusk"), kDesktopNameId, kSuitePicture,
                              {{QStringLiteral("application/x-orvane-tc-menu"), QStringLiteral("*.mnu"),
                                GetResourceString(500)}});
}

bool Same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

platform::Result<> RegisterMnuAssociation(bool blnForce)
{
    const cRegistry registry;
    const QString build = registry.ReadValue(kCommandKey, QStringLiteral("Build")).toString();
    const QString command = OpenCommand();

    bool rewrite = blnForce;
    // The not-found mark has to be tested first: it is no build number, and the text comparison
    // further down would place it before or after "40" by its characters alone.
    if (Same(build, DataNotFoundString))
        rewrite = true;
    else if (Same(build, kBuild))
        rewrite = rewrite || !Same(registry.ReadValue(kCommandKey, QString()).toString(), command);
    else if (build.compare(kBuild, Qt::CaseInsensitive) < 0)
        rewrite = true;

    if (AssociateFiles != 0) {
        platform::FirstFailure outcome;
        if (rewrite) {
            // With an equal build mark only the open command is compared, so a change to one of
            // the other values reaches existing registrations through a new kBuild or a forced
            // call.
            outcome.keep(registry.WriteValue(kExtensionKey, QString(), kTypeName, kText));
            outcome.keep(registry.WriteValue(kTypeKey, QString(), QStringLiteral("Total Commander Main Menu"), kText));
            outcome.keep(registry.WriteValue(kCommandKey, QStringLiteral("CurrentVersion"),
                                             QStringLiteral("Version ") + GetAppVersion(), kText));
            outcome.keep(registry.WriteValue(kCommandKey, QStringLiteral("Build"), kBuild, kText));
            outcome.keep(registry.WriteValue(kCommandKey, QString(), command, kText));
            outcome.keep(registry.WriteValue(kIconKey, QString(), ProgramPath(), kText));
        }
        outcome.keep(AssociateOnDesktop(DesktopAssociation(), rewrite));
        return outcome.result();
    }
    if (blnForce) {
        platform::FirstFailure outcome;
        outcome.keep(registry.Deletekey(kExtensionKey));
        outcome.keep(registry.Deletekey(kTypeKey));
        outcome.keep(DissociateFromDesktop(DesktopAssociation()));
        return outcome.result();
    }
    return {};
}

} // namespace drusk
